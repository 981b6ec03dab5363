// The shader program on a real software context (Mesa llvmpipe under Xvfb).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "tests/platform/gl/GLTestContext.h"
#include "engine/render/ShaderObject.h"
#include "platform/gl/OpenGLApi.h"
#include "support/TempDir.h"

namespace cvp {
namespace {

// The projection set below maps one unit to one pixel of this target, so a quad from 0 to 16 on
// both axes fills it and the pixel read at (8, 8) lies well away from its edges.
constexpr int W = 16, H = 16;

class ShaderObjectGLTest : public ::testing::Test {
protected:
    // The context has to exist before the first GL call. If it is not valid, the assertion leaves
    // here before any of those calls is made; TearDown still runs and clears the switch.
    void SetUp() override {
        ctx = std::make_unique<test::GLTestContext>(W, H);
        ASSERT_TRUE(ctx->Valid()) << ctx->Error();
        ShadersEnabled = true;
        gl.Viewport(0, 0, W, H);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.Ortho(0, W, 0, H, -1, 1);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
    }
    void TearDown() override { ShadersEnabled = false; }

    std::string Write(const std::string& name, const std::string& text) {
        const auto path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // Clears to black, draws a red quad over the whole target and answers the centre pixel.
    std::array<std::uint8_t, 4> DrawRedQuad() {
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        // Red is the current colour for both draws. A shader that ignores it and writes blue
        // therefore shows in channels 0 and 2 which path drew the quad.
        gl.Color3f(1, 0, 0);
        gl.Begin(GL_QUADS);
        gl.Vertex3d(0, 0, 0);
        gl.Vertex3d(W, 0, 0);
        gl.Vertex3d(W, H, 0);
        gl.Vertex3d(0, H, 0);
        gl.End();
        gl.Finish();
        std::array<std::uint8_t, 4> p{};
        gl.ReadPixels(W / 2, H / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return p;
    }

    // Members are destroyed in reverse order, so the context outlives scope and gl. The scope is
    // built from gl and must stay declared after it.
    std::unique_ptr<test::GLTestContext> ctx;
    OpenGLApi gl;
    GLScope scope{gl};
    test::TempDir dir;
};

TEST_F(ShaderObjectGLTest, TheProgramDrawsWhileSetAndFixedFunctionAfterReset) {
    const std::string vs = Write("vertex.glsl", "#version 110\nvoid main() {\n  gl_Position = ftransform();\n}\n");
    const std::string fs =
        Write("fragment.glsl", "#version 110\nvoid main() {\n  gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0);\n}\n");
    TShaderObject shader(vs, fs);
    EXPECT_NE(shader.SP(), 0u);
    EXPECT_NE(shader.VS(), 0u);
    EXPECT_NE(shader.FS(), 0u);

    shader.SetShader();
    const auto shaded = DrawRedQuad();
    EXPECT_EQ(shaded[0], 0);
    EXPECT_EQ(shaded[2], 255);

    shader.ResetShader();
    const auto plain = DrawRedQuad();
    EXPECT_EQ(plain[0], 255);
    EXPECT_EQ(plain[2], 0);
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderObjectGLTest, ACompileErrorReportsTheDriversLog) {
    const std::string fs = Write("broken.glsl", "#version 110\nvoid main() { gl_FragColor = ; }\n");
    try {
        // The empty vertex name skips that stage, so the error can only come from the fragment
        // file.
        TShaderObject shader("", fs);
        FAIL() << "no error raised";
    } catch (const EShaderError& e) {
        const std::string head = fs + " contains errors!\n";
        // The log's wording belongs to the driver, so only the head is compared: rfind with
        // position 0 matches at the start of the message alone. The size check below then shows
        // that some log text follows it.
        ASSERT_EQ(e.Message().rfind(head, 0), 0u) << e.Message();
        EXPECT_GT(e.Message().size(), head.size()) << "the driver's log is missing";
    }
}

}  // namespace
}  // namespace cvp
