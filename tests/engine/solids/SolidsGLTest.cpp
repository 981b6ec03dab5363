// Each primitive drawn shaded and lit on a real software context from its shared render
// arrays (or, for the spline surface, its own strips): the body covers the middle of the
// view, lit from the front by outward normals, and leaves the corners empty.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cmath>
#include <functional>

#include "engine/solids/PG_BSplineSurface.h"
#include "engine/solids/PG_Box.h"
#include "engine/solids/PG_Conic3D.h"
#include "engine/solids/PG_Sphere.h"
#include "engine/solids/PG_Torus.h"
#include "platform/gl/OpenGLApi.h"
#include "tests/platform/gl/GLTestContext.h"

namespace cvp {
namespace {

constexpr int W = 48, H = 48;

// Draw takes no GL argument, so the solids reach the context through the GLScope that SetUp opens
// on gl. A test prepares its mesh from pool, passes the draw call to Render and then probes pixels
// with RedAt.
class SolidsGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctx = std::make_unique<test::GLTestContext>(W, H);
        ASSERT_TRUE(ctx->Valid()) << ctx->Error();
        // The scope comes after the context check: a failed ASSERT leaves SetUp early with scope
        // still empty, and TearDown's reset of an empty pointer does nothing.
        scope = std::make_unique<GLScope>(gl);
        pool.rms = {rmWireframe, rmShaded};
    }
    void TearDown() override { scope.reset(); }

    // Clears, sets a view of -3..3 looking down -Z with the default front light, and draws.
    void Render(const std::function<void()>& draw) {
        gl.Viewport(0, 0, W, H);
        gl.MatrixMode(GL_PROJECTION);
        // Ortho multiplies into the current matrix, so without this reset a second Render in one
        // test would compound the projection of the first.
        gl.LoadIdentity();
        gl.Ortho(-3, 3, -3, 3, -10, 10);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.Enable(GL_DEPTH_TEST);
        gl.Enable(GL_LIGHTING);
        // Light 0 starts out as a white directional light shining from +Z, and the identity
        // modelview keeps it there, so surfaces whose normals point to the viewer are brightest.
        gl.Enable(GL_LIGHT0);
        draw();
        gl.Disable(GL_LIGHTING);
        gl.Finish();
    }
    // The red channel at model point (x, y).
    int RedAt(double x, double y) {
        std::array<std::uint8_t, 4> p{};
        // Model -3..3 maps to pixels 0..48: 0 gives 24, -2.9 gives 0 and 2.9 gives 47. A
        // coordinate of exactly 3 would give 48, just outside the window. GL counts rows from the
        // bottom, so y needs no flip.
        gl.ReadPixels(static_cast<int>((x + 3) / 6 * W), static_cast<int>((y + 3) / 6 * H), 1, 1, GL_RGBA,
                      GL_UNSIGNED_BYTE, p.data());
        return p[0];
    }
    void ExpectLitBody(const char* what) {
        SCOPED_TRACE(what);
        // A normal turned away from the light has its diffuse term clamped to zero, so reversed
        // normals would fall short of this threshold.
        EXPECT_GT(RedAt(0, 0), 120) << "the middle is lit from the front";
        EXPECT_EQ(RedAt(-2.9, -2.9), 0);
        EXPECT_EQ(RedAt(2.9, 2.9), 0);
        EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // Members are destroyed in reverse order, so the context, declared first, outlives the pool,
    // the scope and the API object.
    std::unique_ptr<test::GLTestContext> ctx;
    OpenGLApi gl;
    std::unique_ptr<GLScope> scope;
    TVOManager pool;
};

TEST_F(SolidsGLTest, Sphere) {
    // 256 points a circle draws with 16-bit indices, 512 with 32-bit ones.
    for (int lod : {256, 512}) {
        SCOPED_TRACE(lod);
        auto s = TPG_Sphere::Sphere({0, 0, 0}, 2, true);
        ASSERT_NE(s->PrepareRenderMesh(pool, lod, 0, 0, 0, false), nullptr);
        Render([&] { s->Draw(false, true, false, 0.01, false); });
        ExpectLitBody("sphere");
        // The sphere ends at y = 2, and 2.3 falls on pixel row 42, which starts at 2.25.
        EXPECT_EQ(RedAt(0, 2.3), 0);
    }
}

TEST_F(SolidsGLTest, Box) {
    auto b = TPG_Box::Slab({-1, -1, -1}, XAxis3F, ZAxis3F, 2, 2, 2, true);
    ASSERT_NE(b->PrepareRenderMesh(pool, 256, 0, 0, 0, false), nullptr);
    Render([&] { b->Draw(false, true, false, 0.01, false); });
    ExpectLitBody("box");
    EXPECT_EQ(RedAt(1.3, 0), 0);
}

TEST_F(SolidsGLTest, ConeAndCylinderSeenAlongTheirAxis) {
    // Equal radii make the cylinder, 1.5 to 0.5 the cone. Seen along the axis both have an outline
    // of radius 1.5, so one outside probe at 1.8 serves both.
    for (double r2 : {1.5, 0.5}) {
        SCOPED_TRACE(r2);
        auto c = TPG_Conic3D::Cone({0, 0, -1}, {0, 0, 1}, 1.5, r2, true);
        ASSERT_NE(c->PrepareRenderMesh(pool, 256, 0, 0, 0, false), nullptr);
        Render([&] { c->Draw(false, true, false, 0.01, false); });
        ExpectLitBody("cone");
        EXPECT_EQ(RedAt(1.8, 0), 0);
    }
}

TEST_F(SolidsGLTest, FullRingWithThirtyTwoBitIndicesAndAnElbow) {
    auto ring = TPG_Torus::Torus({0, 0, 0}, ZAxis3F, XAxis3F, 2, 0.7, TwoPi, true);
    auto m = ring->PrepareRenderMesh(pool, 256, 0, 0, 0, false);
    ASSERT_NE(m, nullptr);
    // A full turn at level 256 has 257 rows of 256 points, 65792 vertices, more than the 65536
    // that 16-bit indices can address.
    ASSERT_EQ(m->rpa[0]->ia->Mode(), static_cast<std::uint32_t>(GL_UNSIGNED_INT));
    Render([&] { ring->Draw(false, true, false, 0.01, false); });
    for (double a = 0; a < TwoPi; a += Pi / 4) {
        SCOPED_TRACE(a);
        EXPECT_GT(RedAt(2 * std::cos(a), 2 * std::sin(a)), 120) << "the top of the tube all round";
    }
    // The hole has radius 2 - 0.7 = 1.3, so the middle must stay empty and ExpectLitBody does not
    // fit this shape.
    EXPECT_EQ(RedAt(0, 0), 0);
    EXPECT_EQ(RedAt(-2.9, -2.9), 0);
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));

    auto elbow = TPG_Torus::Torus({0, 0, 0}, ZAxis3F, XAxis3F, 2, 0.7, Pi / 2, true);
    ASSERT_NE(elbow->PrepareRenderMesh(pool, 256, 0, 0, 0, false), nullptr);
    Render([&] { elbow->Draw(false, true, false, 0.01, false); });
    // The quarter runs from +X to +Y, so its middle lies at 45 degrees, while (-2, 0) lies on the
    // part of the ring it leaves out.
    EXPECT_GT(RedAt(2 * std::cos(Pi / 4), 2 * std::sin(Pi / 4)), 120);
    EXPECT_EQ(RedAt(-2, 0), 0);
}

TEST_F(SolidsGLTest, SplineSurface) {
    TVector3DArray2 net(4);
    // Rows run along x and columns along y, both at -2, -0.67, 0.67 and 2, with the two middle
    // rows raised by 0.5. A B-spline stays within the hull of its control points, so the corners
    // at 2.9 remain empty.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            net[r].push_back({-2 + 4.0 * r / 3, -2 + 4.0 * c / 3, (r == 1 || r == 2) ? 0.5 : 0});
    auto s = TPG_BSplineSurface::BSpline(net, 4, 4, false);
    s->Rebuild();
    Render([&] { s->Draw(false, true, false, 0.01, false); });
    ExpectLitBody("spline surface");
}

}  // namespace
}  // namespace cvp
