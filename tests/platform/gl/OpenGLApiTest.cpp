// Smoke tests of the real interface on a software context (Mesa under Xvfb).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "GLTestContext.h"
#include "platform/gl/OpenGLApi.h"

namespace cvp {
namespace {

constexpr int W = 64, H = 64;

// Gives each test a fresh context, cleared to black, with a projection in which one unit is one
// pixel and the origin is at the lower left. Pixel can therefore be asked at the coordinates that
// were drawn.
class OpenGLApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctx = std::make_unique<test::GLTestContext>(W, H);
        // A fatal failure here also keeps the test body from running, so no GL call is made
        // without a context.
        ASSERT_TRUE(ctx->Valid()) << ctx->Error();
        gl.Viewport(0, 0, W, H);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.Ortho(0, W, 0, H, -1, 1);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }
    std::array<std::uint8_t, 4> Pixel(int x, int y) {
        std::array<std::uint8_t, 4> p{};
        gl.ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return p;
    }

    std::unique_ptr<test::GLTestContext> ctx;
    OpenGLApi gl;
};

TEST_F(OpenGLApiTest, ImmediateModeFillsWhatItDraws) {
    gl.Color3f(1, 0, 0);
    gl.Begin(GL_TRIANGLES);
    gl.Vertex3d(0, 0, 0);
    gl.Vertex3d(32, 0, 0);
    gl.Vertex3d(0, 32, 0);
    gl.End();
    gl.Finish();
    // (4, 4) lies inside the triangle, as 4 + 4 is below 32; (40, 40) lies outside and keeps the
    // clear colour.
    EXPECT_EQ(Pixel(4, 4)[0], 255);
    EXPECT_EQ(Pixel(4, 4)[1], 0);
    EXPECT_EQ(Pixel(40, 40)[0], 0);
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OpenGLApiTest, ClientArraysDrawIndexedQuad) {
    const std::vector<float> vertices = {32, 32, 0, 64, 32, 0, 64, 64, 0, 32, 64, 0};
    const std::vector<std::uint16_t> indices = {0, 1, 2, 0, 2, 3};
    gl.Color3f(0, 1, 0);
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.VertexPointer(3, GL_FLOAT, 0, vertices.data());
    gl.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices.data());
    gl.DisableClientState(GL_VERTEX_ARRAY);
    gl.Finish();
    // (48, 48) lies on the diagonal the two triangles share, so a gap between them would show.
    EXPECT_EQ(Pixel(48, 48)[1], 255);
    EXPECT_EQ(Pixel(8, 8)[1], 0);
}

TEST_F(OpenGLApiTest, SelectModeReportsTheNamesOfWhatWasHit) {
    std::array<GLuint, 64> buffer{};
    // The buffer must be given before select mode is entered.
    gl.SelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
    gl.RenderMode(GL_SELECT);
    gl.InitNames();
    // LoadName replaces the top name, so the stack needs one first.
    gl.PushName(0);
    gl.LoadName(5);
    gl.PushName(6);
    gl.Begin(GL_TRIANGLES);
    gl.Vertex3d(0, 0, 0);
    gl.Vertex3d(10, 0, 0);
    gl.Vertex3d(0, 10, 0);
    gl.End();
    gl.PopName();
    // Leaving select mode returns the number of hit records.
    const GLint hits = gl.RenderMode(GL_RENDER);
    ASSERT_EQ(hits, 1);
    // A record holds the number of names, the least and greatest depth, then the names from the
    // bottom up, hence 5 at position 3.
    ASSERT_EQ(buffer[0], 2u);  // two names on the stack
    EXPECT_EQ(buffer[3], 5u);
    EXPECT_EQ(buffer[4], 6u);
}

}  // namespace
}  // namespace cvp
