// The navigation cube's drawing as recorded GL calls: what a selection pass leaves out.
#include "engine/views/ViewRenderer.h"

#include "platform/gl/GLRecorder.h"

#include <gtest/gtest.h>

namespace cvp {
namespace {

int QuadsDrawn(const GLRecorder& gl) {
    int n = 0;
    for (const GLCall& c : gl.CallsNamed("Begin")) n += c.Args.at(0) == GL_QUADS ? 1 : 0;
    return n;
}

TEST(NaviCubeDrawing, LettersAreDrawnOverTheFacesButNotWhenSelecting) {
    TViewCamera cam;
    cam.Resize({0, 0, 200, 150}, 200, 150);
    cam.IsReady = true;
    GLRecorder gl;
    TViewRenderer renderer(cam, gl);
    // Seen from the top only the top face shows: nine cells, then its letter.
    renderer.DrawNaviCube(false);
    EXPECT_EQ(QuadsDrawn(gl), 9 + 1);
    const std::vector<GLCall> offsets = gl.CallsNamed("PolygonOffset");
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_EQ(offsets[0].Args, (std::vector<double>{-1, -1}));
    bool blue = false;
    for (const GLCall& c : gl.CallsNamed("Color4f")) blue = blue || c.Args == std::vector<double>{0, 0, 1, 1};
    EXPECT_TRUE(blue);
    // A selection pass draws the cells under their names and nothing of the letters.
    gl.InitNames();
    gl.PushName(0);
    gl.ClearCalls();
    renderer.DrawNaviCube(true);
    EXPECT_EQ(QuadsDrawn(gl), 9);
    EXPECT_EQ(gl.Count("PolygonOffset"), 0);
    EXPECT_EQ(gl.Count("Color4f"), 0);
    for (const GLCall& c : gl.CallsNamed("Begin")) {
        ASSERT_EQ(c.Names.size(), 1u);
        EXPECT_GE(c.Names[0], 111u);
    }
    // Turned a little off the top, a side face gets its letter though it is shown as tabs.
    cam.Angley = -0.5f;
    cam.FViewOrientation = voCustom;
    cam.UpdateView();
    gl.ClearCalls();
    renderer.DrawNaviCube(false);
    EXPECT_EQ(QuadsDrawn(gl), 9 + 2);
}

}  // namespace
}  // namespace cvp
