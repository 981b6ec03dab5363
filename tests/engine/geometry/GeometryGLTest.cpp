// Geometry drawn on a real software context: a concave fill rasterises where the
// polygon is, and a picked segment leads back to its pick record; filled conics and
// splines cover their inside.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "tests/platform/gl/GLTestContext.h"
#include "engine/geometry/PG_BSplineCurve.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Polyline.h"
#include "platform/gl/OpenGLApi.h"

namespace cvp {
namespace {

constexpr int W = 40, H = 40;

class GeometryGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctx = std::make_unique<test::GLTestContext>(W, H);
        ASSERT_TRUE(ctx->Valid()) << ctx->Error();
        scope = std::make_unique<GLScope>(gl);
        Project(0, 2, 0, 2);
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override { scope.reset(); }
    // Model units (l..r, b..t) onto the whole viewport.
    void Project(double l, double r, double b, double t) {
        gl.Viewport(0, 0, W, H);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.Ortho(l, r, b, t, -1, 1);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
    }
    // The red channel at model point (x, y) of the 0..2 square.
    int RedAt(double x, double y) {
        std::array<std::uint8_t, 4> p{};
        gl.ReadPixels(static_cast<int>(x / 2 * W), static_cast<int>(y / 2 * H), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                      p.data());
        return p[0];
    }

    std::unique_ptr<test::GLTestContext> ctx;
    OpenGLApi gl;
    std::unique_ptr<GLScope> scope;
};

TEST_F(GeometryGLTest, ConcaveFillCoversThePolygonAndLeavesTheNotch) {
    auto ell = TPG_Polyline::Polygon({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, true);
    ell->Translate({0.05, 0.05, 0}, false);  // moves the kept fill too
    ell->ScaleUniform(0.9, {0.05, 0.05, 0});
    gl.Color3f(1, 0, 0);
    ell->Draw(true, true, false, 0, false);
    gl.Finish();
    EXPECT_EQ(RedAt(0.5, 0.5), 255);
    EXPECT_EQ(RedAt(1.5, 0.5), 255);
    EXPECT_EQ(RedAt(0.5, 1.5), 255);
    EXPECT_EQ(RedAt(1.6, 1.6), 0);  // the notch
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GeometryGLTest, PickingASegmentFindsItsRecord) {
    auto square = TPG_Polyline::Polygon({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, false);
    // A pick box around (2, 1), on segment 1 only.
    Project(1.9, 2.1, 0.9, 1.1);
    std::array<GLuint, 256> buffer{};
    gl.SelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
    gl.RenderMode(GL_SELECT);
    gl.InitNames();
    gl.PushName(0);
    square->Draw(false, false, true, 0, false);
    const GLint hits = gl.RenderMode(GL_RENDER);
    ASSERT_EQ(hits, 1);
    ASSERT_EQ(buffer[0], 2u);
    const TConstructData* record = TP_Geometry::RecordOfName(buffer[3], buffer[4]);
    EXPECT_EQ(square->SegmentOfRecord(record), 1);
    EXPECT_EQ(record->Obj, square.get());
}

TEST_F(GeometryGLTest, FilledEllipseAndSplineCoverTheirInside) {
    auto e = TPG_ConicCurve::Ellipse({1, 1, 0}, ZAxis3F, XAxis3F, 0.9, 0.4, true);
    gl.Color3f(1, 0, 0);
    e->Draw(true, true, false, 0.001, false);
    gl.Finish();
    EXPECT_EQ(RedAt(1.7, 1.0), 255);
    EXPECT_EQ(RedAt(1.0, 1.3), 255);
    EXPECT_EQ(RedAt(1.0, 1.6), 0);  // above the minor radius
    EXPECT_EQ(RedAt(1.8, 1.3), 0);  // inside the enclosing rectangle only

    gl.Clear(GL_COLOR_BUFFER_BIT);
    auto s =
        TPG_BSplineCurve::BSplineCurve({{0.2, 0.2, 0}, {1.8, 0.2, 0}, {1.8, 1.8, 0}, {0.2, 1.8, 0}}, 3, true, true);
    s->Draw(true, true, false, 0.001, false);
    gl.Finish();
    EXPECT_EQ(RedAt(1.0, 1.0), 255);
    EXPECT_EQ(RedAt(0.25, 0.25), 0);  // the curve cuts the corners of its control square
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace cvp
