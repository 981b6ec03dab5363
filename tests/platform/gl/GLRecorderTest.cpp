/*
 * Checks GLRecorder, which logs GL calls with their arguments and the selection names in force,
 * and answers queries from values set beforehand. The recorder then serves to observe two scoped
 * helpers: GLScope, which makes an interface current until the end of its block, and GLCapsOff,
 * which switches capabilities off for its lifetime.
 */
#include <gtest/gtest.h>

#include "platform/gl/GLRecorder.h"

namespace cvp {
namespace {

TEST(GLRecorder, KeepsCallsWithTheNameStackInForce) {
    GLRecorder gl;
    gl.InitNames();
    gl.PushName(7);
    // Replaces the top name, 7 by 9; the next push puts 3 above it. The vertex is thus recorded
    // under {9, 3}, bottom first.
    gl.LoadName(9);
    gl.PushName(3);
    const double v[3] = {1, 2, 3};
    gl.Begin(GL_LINES);
    gl.Vertex3dv(v);
    gl.End();
    gl.PopName();
    gl.PopName();

    EXPECT_EQ(gl.Sequence(), (std::vector<std::string>{"InitNames", "PushName", "LoadName", "PushName", "Begin",
                                                       "Vertex3dv", "End", "PopName", "PopName"}));
    const GLCall vertex = gl.CallsNamed("Vertex3dv").at(0);
    // The values behind the pointer are recorded, not the pointer.
    EXPECT_EQ(vertex.Args, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(vertex.Names, (std::vector<GLuint>{9, 3}));
    EXPECT_TRUE(gl.NameStack().empty());
    EXPECT_EQ(gl.NameStackUnderflows(), 0);
    EXPECT_EQ(gl.CallsNamed("Begin").at(0).Args.at(0), GL_LINES);
}

TEST(GLRecorder, CountsUnbalancedNameCalls) {
    GLRecorder gl;
    gl.PopName();
    // LoadName replaces the top name, so on an empty stack it counts as an underflow just like
    // PopName.
    gl.LoadName(1);
    EXPECT_EQ(gl.NameStackUnderflows(), 2);
}

TEST(CurrentGL, ScopeMakesAnInterfaceCurrentAndRestoresThePrevious) {
    GLRecorder outer, inner;
    CurrentGL().Begin(GL_POINTS);  // the sink: ignored
    {
        GLScope a(outer);
        CurrentGL().Begin(GL_POINTS);
        {
            GLScope b(inner);
            CurrentGL().End();
        }
        // The inner scope has ended, so this call goes to outer again; the one after the outer
        // block reaches neither recorder.
        CurrentGL().End();
    }
    CurrentGL().End();
    EXPECT_EQ(outer.Sequence(), (std::vector<std::string>{"Begin", "End"}));
    EXPECT_EQ(inner.Sequence(), (std::vector<std::string>{"End"}));
}

// An overlay switches depth test and lighting off and, on every way out, on again only what was on.
TEST(GLCapsOff, SwitchesOnAgainOnlyTheCapabilitiesThatWereOn) {
    struct TCase {
        GLint Depth, Lighting;
        std::vector<std::string> After;
    };
    for (const TCase& c :
         {TCase{1, 1, {"Enable", "Enable"}}, TCase{1, 0, {"Enable"}}, TCase{0, 1, {"Enable"}}, TCase{0, 0, {}}}) {
        GLRecorder gl;
        // Sets what GetIntegerv will answer, which is how the overlay learns what was on.
        gl.SetInteger(GL_DEPTH_TEST, {c.Depth});
        gl.SetInteger(GL_LIGHTING, {c.Lighting});
        // A lambda, so that the overlay's destructor runs on the early return as well as at the
        // normal end.
        auto drawn = [&](bool early) {
            GLCapsOff overlay(gl, {GL_DEPTH_TEST, GL_LIGHTING});
            if (early) return;
            gl.Begin(GL_LINES);
            gl.End();
        };
        for (const bool early : {false, true}) {
            gl.ClearCalls();
            drawn(early);
            // Both capabilities are queried before either is switched off, and Disable is called
            // even for one that was off already.
            std::vector<std::string> expected{"GetIntegerv", "GetIntegerv", "Disable", "Disable"};
            if (!early) expected.insert(expected.end(), {"Begin", "End"});
            expected.insert(expected.end(), c.After.begin(), c.After.end());
            EXPECT_EQ(gl.Sequence(), expected) << c.Depth << c.Lighting << early;
            // The sequence holds only call names; the arguments show that the right capabilities
            // came back, depth test first.
            std::vector<double> enabled;
            for (const GLCall& e : gl.CallsNamed("Enable")) enabled.push_back(e.Args.at(0));
            std::vector<double> wasOn;
            if (c.Depth) wasOn.push_back(GL_DEPTH_TEST);
            if (c.Lighting) wasOn.push_back(GL_LIGHTING);
            EXPECT_EQ(enabled, wasOn);
            const auto disabled = gl.CallsNamed("Disable");
            EXPECT_EQ(disabled.at(0).Args.at(0), GL_DEPTH_TEST);
            EXPECT_EQ(disabled.at(1).Args.at(0), GL_LIGHTING);
        }
    }
}

TEST(GLRecorder, AnswersShaderResultsPerKindAndLogsLikeGL) {
    GLRecorder gl;
    gl.SetCompileResult(GL_FRAGMENT_SHADER, false, "0:1: error");
    const GLuint vs = gl.CreateShader(GL_VERTEX_SHADER);
    const GLuint fs = gl.CreateShader(GL_FRAGMENT_SHADER);
    const GLuint program = gl.CreateProgram();
    // Shaders and programs are numbered by one common counter.
    EXPECT_EQ(vs, 1u);
    EXPECT_EQ(fs, 2u);
    EXPECT_EQ(program, 3u);

    GLint status = -1, length = -1;
    gl.GetShaderiv(vs, GL_COMPILE_STATUS, &status);
    gl.GetShaderiv(vs, GL_INFO_LOG_LENGTH, &length);
    EXPECT_EQ(status, GL_TRUE);
    // Without a log the length is 0, not 1 for a lone terminating zero.
    EXPECT_EQ(length, 0);
    gl.GetShaderiv(fs, GL_COMPILE_STATUS, &status);
    gl.GetShaderiv(fs, GL_INFO_LOG_LENGTH, &length);
    EXPECT_EQ(status, GL_FALSE);
    EXPECT_EQ(length, 11);  // the text and its terminating zero

    // A short buffer takes what fits and a zero, as GL does.
    char buffer[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    GLsizei written = -1;
    gl.GetShaderInfoLog(fs, 6, &written, buffer);
    // The count leaves out the terminating zero: five characters and the zero fill the six bytes.
    EXPECT_EQ(written, 5);
    EXPECT_STREQ(buffer, "0:1: ");

    // Set after the program was created, and still used by the query that follows.
    gl.SetLinkResult(false, "no main");
    gl.GetProgramiv(program, GL_LINK_STATUS, &status);
    EXPECT_EQ(status, GL_FALSE);
    const char source[] = "void main() {}trailing";
    // The length decides, not the terminating zero: the first 14 characters end at the closing
    // brace.
    gl.ShaderSource(vs, source, 14);
    EXPECT_EQ(gl.CallsNamed("ShaderSource")[0].Text, "void main() {}");
}

}  // namespace
}  // namespace cvp
