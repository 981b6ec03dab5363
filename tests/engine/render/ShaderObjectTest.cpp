// The shader program against the recorder: the GL calls in order, skipped stages, and the
// errors of files that do not read, compile or link.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/render/ShaderObject.h"
#include "platform/gl/GLRecorder.h"
#include "support/TempDir.h"

namespace cvp {
namespace {

// Runs TShaderObject against a recorder instead of a driver, so no context is needed and compile
// or link results can be chosen per test. ShadersEnabled is global: it is set before each test
// here and cleared after it, or the test of its default at the end of the file could see it set.
class ShaderObjectTest : public ::testing::Test {
protected:
    void SetUp() override { ShadersEnabled = true; }
    void TearDown() override { ShadersEnabled = false; }

    std::string Write(const std::string& name, const std::string& text) {
        const auto path = dir / name;
        // Binary mode keeps the line ends exactly as given, which the carriage return case depends
        // on. The temporary stream closes at the end of this statement, so the text is on disk
        // before the path is handed out.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    std::string Missing() const { return (dir / "missing.glsl").string(); }

    test::TempDir dir;
    GLRecorder gl;
    GLScope scope{gl};
};

TEST_F(ShaderObjectTest, CompilesAttachesAndLinksBothStages) {
    // Carriage returns and a missing final line end are deliberate: both must be evened out in the
    // source handed to GL.
    const std::string vs = Write("v.glsl", "void main() {\r\n  gl_Position = ftransform();\r\n}");
    const std::string fs = Write("f.glsl", "void main() { gl_FragColor = vec4(1.0); }\n");
    TShaderObject shader(vs, fs);

    EXPECT_TRUE(shader.UseVS());
    EXPECT_TRUE(shader.UseFS());
    // The recorder numbers programs and shaders in one series, so 1, 2, 3 also shows that the
    // program is created before the two shaders.
    EXPECT_EQ(shader.SP(), 1u);
    EXPECT_EQ(shader.VS(), 2u);
    EXPECT_EQ(shader.FS(), 3u);
    // Each stage is finished and attached before the next is created. Its two queries ask for the
    // compile status and the log length; with no log to fetch, GetShaderInfoLog does not appear.
    const std::vector<std::string> expected = {"CreateProgram", "CreateShader",  "ShaderSource", "CompileShader",
                                               "GetShaderiv",   "GetShaderiv",   "AttachShader", "CreateShader",
                                               "ShaderSource",  "CompileShader", "GetShaderiv",  "GetShaderiv",
                                               "AttachShader",  "LinkProgram",   "GetProgramiv"};
    EXPECT_EQ(gl.Sequence(), expected);

    const auto created = gl.CallsNamed("CreateShader");
    EXPECT_EQ(created[0].Args[0], GL_VERTEX_SHADER_ARB);
    EXPECT_EQ(created[1].Args[0], GL_FRAGMENT_SHADER_ARB);
    // The file's lines, each ended by one line feed, in one string of its own length.
    const auto sources = gl.CallsNamed("ShaderSource");
    EXPECT_EQ(sources[0].Text, "void main() {\n  gl_Position = ftransform();\n}\n");
    // The file holds 47 bytes. Dropping two carriage returns and adding the last line feed gives
    // 14 + 30 + 2 = 46, the length GL must be told.
    EXPECT_EQ(sources[0].Args[1], static_cast<double>(sources[0].Text.size()));
    EXPECT_EQ(sources[1].Text, "void main() { gl_FragColor = vec4(1.0); }\n");
    const auto attached = gl.CallsNamed("AttachShader");
    EXPECT_EQ(attached[0].Args, (std::vector<double>{1, 2}));
    EXPECT_EQ(attached[1].Args, (std::vector<double>{1, 3}));
    const auto queries = gl.CallsNamed("GetShaderiv");
    EXPECT_EQ(queries[0].Args[1], GL_OBJECT_COMPILE_STATUS_ARB);
    EXPECT_EQ(queries[1].Args[1], GL_OBJECT_INFO_LOG_LENGTH_ARB);

    // Drops the calls made while building, so that indexes 0 and 1 below are those of SetShader
    // and ResetShader.
    gl.ClearCalls();
    shader.SetShader();
    shader.ResetShader();
    ASSERT_EQ(gl.Count("UseProgram"), 2);
    EXPECT_EQ(gl.Calls()[0].Args[0], 1.0);
    EXPECT_EQ(gl.Calls()[1].Args[0], 0.0);
}

TEST_F(ShaderObjectTest, AMissingOrUnnamedFileSkipsItsStage) {
    const std::string fs = Write("f.glsl", "void main() {}\n");
    {
        // The inner block ends this object's life before the record is cleared, so nothing its
        // destructor might call can mix into the sequence checked for the second object.
        TShaderObject shader(Missing(), fs);
        EXPECT_FALSE(shader.UseVS());
        EXPECT_TRUE(shader.UseFS());
        EXPECT_EQ(shader.VS(), 0u);
        EXPECT_EQ(gl.Count("CreateShader"), 1);
        EXPECT_EQ(gl.Count("AttachShader"), 1);
        EXPECT_EQ(gl.Count("LinkProgram"), 1);
    }
    gl.ClearCalls();
    TShaderObject none("", Missing());
    EXPECT_FALSE(none.UseVS());
    EXPECT_FALSE(none.UseFS());
    // Even with both stages skipped, a program is still created and linked.
    EXPECT_EQ(gl.Sequence(), (std::vector<std::string>{"CreateProgram", "LinkProgram"}));
}

TEST_F(ShaderObjectTest, WithTheSwitchClearNothingReachesGL) {
    // Undoes what SetUp did, and has to come before the constructor. Both files exist, so the
    // empty record is due to the switch and not to missing files.
    ShadersEnabled = false;
    TShaderObject shader(Write("v.glsl", "x"), Write("f.glsl", "y"));
    shader.SetShader();
    shader.ResetShader();
    EXPECT_TRUE(gl.Calls().empty());
    EXPECT_EQ(shader.SP(), 0u);
    EXPECT_FALSE(shader.UseVS());
    EXPECT_FALSE(shader.UseFS());
}

TEST_F(ShaderObjectTest, ACompileErrorRaisesTheFileNameAndTheDriversLog) {
    const std::string vs = Write("v.glsl", "void main() {}\n");
    const std::string fs = Write("bad.glsl", "void main() { oops }\n");
    // Must be set before the object is built, because the constructor compiles. The result applies
    // to the fragment type only, so the vertex stage still succeeds.
    gl.SetCompileResult(GL_FRAGMENT_SHADER_ARB, false, "0:1(15): error: syntax error");
    try {
        TShaderObject shader(vs, fs);
        FAIL() << "no error raised";
    } catch (const EShaderError& e) {
        EXPECT_EQ(e.Message(), fs + " contains errors!\n0:1(15): error: syntax error");
    }
    // The vertex stage was attached, the failed one was not, and nothing was linked.
    EXPECT_EQ(gl.Count("AttachShader"), 1);
    // One read means that the log was fetched for the failing stage and not for the vertex stage,
    // which had none.
    EXPECT_EQ(gl.Count("GetShaderInfoLog"), 1);
    EXPECT_EQ(gl.Count("LinkProgram"), 0);
}

TEST_F(ShaderObjectTest, ACompileErrorWithoutALogStillFails) {
    const std::string vs = Write("v.glsl", "x\n");
    // Failure with no log text: the message must then end right after its first line, and the log
    // is not asked for.
    gl.SetCompileResult(GL_VERTEX_SHADER_ARB, false);
    try {
        TShaderObject shader(vs, "");
        FAIL() << "no error raised";
    } catch (const EShaderError& e) {
        EXPECT_EQ(e.Message(), vs + " contains errors!\n");
    }
    EXPECT_EQ(gl.Count("GetShaderInfoLog"), 0);
}

TEST_F(ShaderObjectTest, AFileThatCannotBeReadRaisesWithItsName) {
    const auto folder = dir / "folder.glsl";
    // A directory of that name exists, so the stage is not skipped as a missing file would be, yet
    // it cannot be read as text. The error comes before any shader is created.
    std::filesystem::create_directory(folder);
    try {
        TShaderObject shader(folder.string(), "");
        FAIL() << "no error raised";
    } catch (const EShaderError& e) {
        EXPECT_EQ(e.Message().rfind(folder.string() + " contains errors!\n", 0), 0u) << e.Message();
    }
    EXPECT_EQ(gl.Count("CreateShader"), 0);
}

TEST_F(ShaderObjectTest, ALinkErrorRaisesTheProgramsLog) {
    // Both stages compile, so the failure arises at the link step. Its message has a head of its
    // own and names no file.
    gl.SetLinkResult(false, "error: vertex shader lacks `main'");
    try {
        TShaderObject shader(Write("v.glsl", "x\n"), Write("f.glsl", "y\n"));
        FAIL() << "no error raised";
    } catch (const EShaderError& e) {
        EXPECT_EQ(e.Message(), "Shader program does not link!\nerror: vertex shader lacks `main'");
    }
}

TEST_F(ShaderObjectTest, InfoLogIsReadUpToItsTerminatingZero) {
    // A log can accompany a successful compile. The text has 15 characters, so the reported length
    // is 16 with the zero, which must not end up in the returned string.
    gl.SetCompileResult(GL_VERTEX_SHADER_ARB, true, "warning: unused");
    const GLuint handle = CompileShaderSource("void main() {}", GL_VERTEX_SHADER_ARB);
    EXPECT_EQ(GetShaderInfoLog(handle), "warning: unused");
    // The last read is the one made by the direct call above, whatever the compile step itself may
    // have read.
    const auto reads = gl.CallsNamed("GetShaderInfoLog");
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(reads.back().Args[1], 16.0);  // the length the driver reported, zero included
}

// Uses no fixture, so no SetUp turns the switch on first. The absolute path means that finding the
// file does not depend on the working directory.
TEST(ShaderDefaults, TheSwitchStartsClearAndTheFilesLieBesideTheProgram) {
    EXPECT_FALSE(ShadersEnabled);
    EXPECT_EQ(std::filesystem::path(VertexShaderFile).filename(), "vertex2.glsl");
    EXPECT_EQ(std::filesystem::path(FragmentShaderFile).filename(), "thinplastic.glsl");
    EXPECT_TRUE(std::filesystem::path(VertexShaderFile).is_absolute());
}

}  // namespace
}  // namespace cvp
