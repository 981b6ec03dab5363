// A fragment's clip planes on a real software context: a bar drawn through a box over its left
// half shows its left half only; what lies outside the box on any side is cut away.
#include "engine/elements/PLSlab.h"
#include "platform/gl/OpenGLApi.h"
#include "tests/platform/gl/GLTestContext.h"
#include "workspace/uFacilityFragment.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace cvp {
namespace {

constexpr int W = 64, H = 64;

TEST(FragmentClipGL, OnlyWhatLiesInTheBoxIsDrawn) {
    test::GLTestContext ctx(W, H);
    ASSERT_TRUE(ctx.Valid()) << ctx.Error();
    OpenGLApi gl;
    GLScope scope(gl);
    TRenderSettings rs;
    rs.Aspects = 1;
    rs.Scale = 1;
    rs.GeometryTolerance = 0.01f;
    rs.DrawType = dtViewing;
    TViewOptions vo;
    vo.Mode = true;
    // the bar from x -3 to 3, y -1 to 1, z -1 to 1, seen from above over -4..4
    std::unique_ptr<TPLElement> bar = TPLSlab::Slab({-3, -1, -1}, {1, 0, 0}, {0, 0, 1}, 6, 2, 2, true);
    TVOManager pool;
    pool.rms = {rmWireframe, rmShaded};
    bar->PrepareRenderMesh(pool);
    bar->SetColorValue({0, 0, 1, 0});
    bar->SetAlphaValue(0.5f);
    const std::vector<TPLElement*> leaves{bar.get()};
    auto redAt = [&](double x, double y) {
        std::array<std::uint8_t, 4> p{};
        gl.ReadPixels(static_cast<int>((x + 4) / 8 * W), static_cast<int>((y + 4) / 8 * H), 1, 1, GL_RGBA,
                      GL_UNSIGNED_BYTE, p.data());
        return static_cast<int>(p[0]);
    };
    struct Row {
        const char* what;
        TVector3D o, x, y, z;  // the box
        std::vector<std::pair<double, double>> shown, cut;
    };
    const Row rows[] = {
        {"left half",
         {-3.5, -2, -2},
         {0, -2, -2},
         {-3.5, 2, -2},
         {-3.5, -2, 2},
         {{-2, 0}, {-0.5, 0.5}},
         {{1, 0}, {2.5, -0.5}}},
        {"a band across",
         {-4, -0.5, -2},
         {4, -0.5, -2},
         {-4, 0.5, -2},
         {-4, -0.5, 2},
         {{-2.5, 0}, {2.5, 0}},
         {{0, 0.8}, {0, -0.8}}},
        {"holding all", {-5, -5, -5}, {5, -5, -5}, {-5, 5, -5}, {-5, -5, 5}, {{-2.5, 0.8}, {2.5, -0.8}}, {}},
        {"apart", {10, 10, 10}, {11, 10, 10}, {10, 11, 10}, {10, 10, 11}, {}, {{0, 0}, {-2, 0}, {2, 0}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        gl.Viewport(0, 0, W, H);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.Ortho(-4, 4, -4, 4, -10, 10);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.Enable(GL_DEPTH_TEST);
        TFacilityFragment::DrawClipped(TFacilityFragment::ClipPlanes(r.o, r.x, r.y, r.z), leaves, {1, 0, 0, 0}, rs, vo,
                                       /*checkVisibility=*/false);
        gl.Finish();
        for (auto [x, y] : r.shown) EXPECT_GT(redAt(x, y), 100) << "shown at " << x << ", " << y;
        for (auto [x, y] : r.cut) EXPECT_EQ(redAt(x, y), 0) << "cut at " << x << ", " << y;
        EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // the bar keeps its own colour and opacity
    EXPECT_EQ(bar->ColorValue(), (TVector4F{0, 0, 1, 0}));
    EXPECT_FLOAT_EQ(bar->AlphaValue(), 0.5f);
}

}  // namespace
}  // namespace cvp
