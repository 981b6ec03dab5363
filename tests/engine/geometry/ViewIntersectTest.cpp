// Apparent intersections of lines and conics seen along a view.
#include "tests/support/EngineExpect.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_BSplineCurve.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Line.h"

namespace cvp {
namespace {

using test::Near;

const TVector3D Top{0, 0, -1}, TopX{1, 0, 0};

// Near points within the tolerance of this file unless a case names its own.
constexpr double ViewTol = 1e-6;

TEST(ViewIntersect, Lines) {
    const TPG_Line a({0, 0, 0}, {4, 4, 0}), b({0, 4, 5}, {4, 0, 5}), shortA({0, 0, 0}, {1, 1, 0});
    TVector3DArray pts;
    ASSERT_TRUE(IntersectCurvesInView(a, b, {}, Top, TopX, false, false, pts));
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_TRUE(Near(pts[0], {2, 2, 0}, ViewTol));
    pts = {{9, 9, 9}};
    EXPECT_FALSE(IntersectCurvesInView(shortA, b, {}, Top, TopX, false, false, pts));
    EXPECT_EQ(pts.size(), 1u);
    ASSERT_TRUE(IntersectCurvesInView(shortA, b, {}, Top, TopX, false, true, pts));
    EXPECT_TRUE(Near(pts[0], {2, 2, 0}, ViewTol));
    // End-on against a segment passing its position: the nearer end of the end-on line.
    const TPG_Line up({1, 1, 0}, {1, 1, 3}), across({0, 1, 2}, {2, 1, 2}), up2({3, 3, 0}, {3, 3, 1});
    ASSERT_TRUE(IntersectCurvesInView(up, across, {}, Top, TopX, false, false, pts));
    EXPECT_TRUE(Near(pts[0], {1, 1, 3}, ViewTol));
    EXPECT_FALSE(IntersectCurvesInView(up, up2, {}, Top, TopX, false, false, pts));
}

TEST(ViewIntersect, LineAndConic) {
    auto circle = TPG_ConicCurve::Circle({0, 0, 0}, {0, 0, 1}, 1, false);
    const TPG_Line line({-2, 0.5, 3}, {2, 0.5, 3});
    const double h = std::sqrt(0.75);
    TVector3DArray pts;
    ASSERT_TRUE(IntersectCurvesInView(line, *circle, {}, Top, TopX, false, false, pts));
    ASSERT_EQ(pts.size(), 2u);
    for (const TVector3D& p : pts) EXPECT_TRUE(Near(TVector3D{std::fabs(p.x), p.y, p.z}, {h, 0.5, 3}, ViewTol));
    ASSERT_TRUE(IntersectCurvesInView(*circle, line, {}, Top, TopX, false, false, pts));
    ASSERT_EQ(pts.size(), 2u);
    for (const TVector3D& p : pts) EXPECT_TRUE(Near(TVector3D{std::fabs(p.x), p.y, p.z}, {h, 0.5, 0}, ViewTol));
    ASSERT_TRUE(IntersectCurvesInView(*circle, line, {0.9, 0.4, 7}, Top, TopX, true, false, pts));
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_TRUE(Near(pts[0], {h, 0.5, 0}, ViewTol));
}

TEST(ViewIntersect, Conics) {
    auto flat = TPG_ConicCurve::Circle({0, 0, 0}, {0, 0, 1}, 1, false);
    auto flat2 = TPG_ConicCurve::Circle({1.6, 0, 4}, {0, 0, 1}, 1, false);
    auto standing = TPG_ConicCurve::Circle({0.5, 0, 0}, {1, 0, 0}, 2, false);
    const double h = std::sqrt(0.75);
    TVector3DArray pts;
    // Both facing the view, at different depths: the plane points, on the first.
    ASSERT_TRUE(IntersectCurvesInView(*flat, *flat2, {}, Top, TopX, false, false, pts));
    ASSERT_EQ(pts.size(), 2u);
    for (const TVector3D& p : pts) EXPECT_TRUE(Near(TVector3D{p.x, std::fabs(p.y), p.z}, {0.8, 0.6, 0}, ViewTol));
    ASSERT_TRUE(IntersectCurvesInView(*flat, *flat2, {0.8, 0.5, 3}, Top, TopX, true, false, pts));
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_TRUE(Near(pts[0], {0.8, 0.6, 0}, ViewTol));
    // A standing circle is seen as the segment x = 0.5, |y| <= 2.
    ASSERT_TRUE(IntersectCurvesInView(*flat, *standing, {}, Top, TopX, false, false, pts));
    ASSERT_EQ(pts.size(), 2u);
    for (const TVector3D& p : pts) EXPECT_TRUE(Near(TVector3D{p.x, std::fabs(p.y), p.z}, {0.5, h, 0}, ViewTol));
    ASSERT_TRUE(IntersectCurvesInView(*standing, *flat, {}, Top, TopX, false, false, pts));
    ASSERT_EQ(pts.size(), 4u);
    for (const TVector3D& p : pts) {
        EXPECT_NEAR(p.x, 0.5, 1e-6);
        EXPECT_NEAR(std::fabs(p.y), h, 1e-6);
        EXPECT_NEAR(p.y * p.y + p.z * p.z, 4, 1e-6);  // on the standing circle
    }
    auto spline = TPG_BSplineCurve::BSplineCurve({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}, 3, false, false);
    pts = {{9, 9, 9}};
    EXPECT_FALSE(IntersectCurvesInView(*flat, *spline, {}, Top, TopX, false, false, pts));
    EXPECT_EQ(pts.size(), 1u);
}

TEST(ViewIntersect, ProjectedCircleAndSilhouette) {
    // A unit circle whose normal is 60 degrees off the view, seen on a plane facing the view,
    // with its X axis between the principal directions: Rytz gives radii 1 and 0.5.
    const float s = static_cast<float>(std::sin(Pi / 3)), c = static_cast<float>(std::cos(Pi / 3));
    const TVector3F n{0, s, c};
    const float k = static_cast<float>(1 / std::sqrt(2.0));
    const TVector3F x{k, k * c, -k * s};
    auto tilted = TPG_ConicCurve::Ellipse({0, 0, 0}, n, x, 1, 1, false);
    auto facing = TPG_ConicCurve::Circle({0, 0, -2}, {0, 0, 1}, 1, false);
    const TMatrix4x4D Minv = MatInverse(MatFrameXZ3F(facing->Center(), facing->X_Axe(), facing->Normal()));
    const TConic2D r = ProjectConicToConic2D(Minv, {0, 0, -1}, facing->Normal(), facing->Center(), *tilted);
    EXPECT_NEAR(std::max(r.R1, r.R2), 1, 1e-5);
    EXPECT_NEAR(std::min(r.R1, r.R2), 0.5, 1e-5);
    EXPECT_NEAR(r.XAxis.x * r.YAxis.x + r.XAxis.y * r.YAxis.y, 0, 1e-5);

    auto standing = TPG_ConicCurve::Circle({0.5, 0, 0}, {1, 0, 0}, 2, false);
    TVector3D P1, P2;
    ConicSilhouetteEnds({0, 0, -1}, *standing, P1, P2);
    EXPECT_NEAR(std::fabs(P1.y), 2, 1e-6);
    EXPECT_NEAR(P1.y, -P2.y, 1e-6);
    EXPECT_NEAR(P1.x, 0.5, 1e-6);
}

}  // namespace
}  // namespace cvp
