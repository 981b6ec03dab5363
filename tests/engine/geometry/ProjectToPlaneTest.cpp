// Curves projected onto a plane.
#include "tests/support/EngineExpect.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/P_ComplexLinearGeometry.h"
#include "engine/geometry/PG_BSplineCurve.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/PG_Polyline.h"

namespace cvp {
namespace {

using test::Near;

// Normal and point of the target plane, in the order in which the projection takes them.
const TVector3D Z{0, 0, 1}, O{0, 0, 0};

// Near points within the tolerance of this file unless a case names its own.
constexpr double ProjectTol = 1e-6;

TEST(ProjectToPlane, Conics) {
    // The axes are stored in single precision, which is why the radii are compared to 1e-5. A
    // circle of radius 2 tilted by 60 degrees keeps 2 along the tilt axis and shrinks to 2 *
    // cos(60) = 1 across it.
    const float s = static_cast<float>(std::sin(Pi / 3)), c = static_cast<float>(std::cos(Pi / 3));
    const float k = static_cast<float>(1 / std::sqrt(2.0));
    // Tilted 60 degrees, with its X axis between the principal directions (Rytz).
    auto tilted = TPG_ConicCurve::Ellipse({1, 2, 3}, {0, s, c}, {k, k * c, -k * s}, 2, 2, false);
    // The typed pointers below refer to the object held by r, so each must be read before r is
    // assigned again.
    auto r = ProjectCurveToPlane(Z, O, *tilted, false);
    auto* e = dynamic_cast<TPG_ConicCurve*>(r.get());
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(std::max(e->Radius1(), e->Radius2()), 2, 1e-5);
    EXPECT_NEAR(std::min(e->Radius1(), e->Radius2()), 1, 1e-5);
    EXPECT_TRUE(Near(e->Center(), {1, 2, 0}, ProjectTol));
    for (double t : {0.0, 0.25, 0.6}) EXPECT_NEAR(e->PointAtParameter(t).z, 0, 1e-6);

    // The circle stands upright on the target plane and collapses into a segment as long as its
    // diameter, 2 * 2 = 4, so the result changes its type to a line.
    auto standing = TPG_ConicCurve::Circle({0, 0, 5}, {1, 0, 0}, 2, false);
    r = ProjectCurveToPlane(Z, O, *standing, false);
    auto* line = dynamic_cast<TPG_Line*>(r.get());
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->GetLength(), 4, 1e-6);
    EXPECT_NEAR(line->GetStartPoint().z, 0, 1e-9);

    auto parallel = TPG_ConicCurve::Ellipse({1, 1, 3}, {0, 0, 1}, {1, 0, 0}, 3, 1, false);
    r = ProjectCurveToPlane(Z, O, *parallel, false);
    e = dynamic_cast<TPG_ConicCurve*>(r.get());
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(Near(e->Center(), {1, 1, 0}, ProjectTol));
    EXPECT_NEAR(e->Radius1(), 3, 1e-9);
    EXPECT_NEAR(e->Radius2(), 1, 1e-9);

    // The first argument is the direction of projection. This one lies in the target plane and
    // never reaches it, so the centre keeps z = 3.
    r = ProjectConicToPlane({1, 0, 0}, Z, O, *parallel, false);  // along the plane: a copy
    e = dynamic_cast<TPG_ConicCurve*>(r.get());
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(Near(e->Center(), {1, 1, 3}, ProjectTol));

    // An arc keeps its end points' images.
    auto arc = TPG_ConicCurve::Arc({0, 0, 2}, {1, 0, 0}, {0, s, c}, 1, 1, 0.2, 1.8);
    r = ProjectCurveToPlane(Z, O, *arc, false);
    e = dynamic_cast<TPG_ConicCurve*>(r.get());
    ASSERT_NE(e, nullptr);
    // Projecting along Z only drops z, so the expected images can be written down directly. Start
    // must stay start: swapped ends would fail.
    const TVector3D S = arc->GetStartPoint(), E = arc->GetEndPoint();
    EXPECT_TRUE(Near(e->GetStartPoint(), {S.x, S.y, 0}, 1e-5));
    EXPECT_TRUE(Near(e->GetEndPoint(), {E.x, E.y, 0}, 1e-5));
}

TEST(ProjectToPlane, StraightCurvesSplinesAndRegions) {
    auto poly = TPG_Polyline::Polygon({{0, 0, 1}, {2, 0, 2}, {2, 2, 3}}, false);
    auto r = ProjectCurveToPlane(Z, O, *poly, false);
    auto* pl = dynamic_cast<TPG_Polyline*>(r.get());
    ASSERT_NE(pl, nullptr);
    EXPECT_EQ(pl->VertsCount(), 3);
    EXPECT_TRUE(pl->Closed());
    EXPECT_TRUE(Near(pl->GetVertex(2), {2, 2, 0}, ProjectTol));
    EXPECT_TRUE(Near(poly->GetVertex(2), {2, 2, 3}, ProjectTol));  // the source stays

    // A parallel projection is an affine map, so moving the control points alone is exact. Knots
    // and weights must be carried over unchanged, or the curve would take another shape.
    auto sp = TPG_BSplineCurve::NURBSCurve({{0, 0, 1}, {1, 1, 2}, {2, 0, 3}, {3, 1, 4}}, {1, 2, 1, 1}, 3, false, false);
    r = ProjectCurveToPlane(Z, O, *sp, false);
    auto* b = dynamic_cast<TPG_BSplineCurve*>(r.get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->KnotVector(), sp->KnotVector());
    EXPECT_EQ(b->GetWeights(), sp->GetWeights());
    EXPECT_TRUE(Near(b->GetControlPoint(3), {3, 1, 0}, ProjectTol));

    auto outer = TPG_Polyline::Polygon({{0, 0, 4}, {10, 0, 4}, {10, 10, 4}, {0, 10, 4}}, false);
    auto hole = TPG_Polyline::Polygon({{3, 3, 4}, {7, 3, 4}, {7, 7, 4}, {3, 7, 4}}, false);
    auto region = TP_ComplexLinearGeometry::Region();
    ASSERT_TRUE(region->AddContour({outer.get()}, true));
    ASSERT_TRUE(region->AddContour({hole.get()}, true));
    // Both contours move from z = 4 to z = 1, and the second must remain a hole: (5, 5, 1) lies
    // outside the region, and the area is 100 - 16 = 84.
    r = ProjectCurveToPlane(Z, {0, 0, 1}, *region, false);
    auto* g = dynamic_cast<TP_ComplexLinearGeometry*>(r.get());
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->Contours().size(), 2u);
    EXPECT_EQ(g->Contours()[1].size(), 1u);
    EXPECT_NEAR(g->Distance(), -1, 1e-9);  // the target plane z = 1
    EXPECT_TRUE(g->IsPointInside({1, 1, 1}));
    EXPECT_FALSE(g->IsPointInside({5, 5, 1}));
    EXPECT_NEAR(g->GetArea(false), 84, 1e-6);

    const TPG_Line line({0, 0, 1}, {1, 0, 3});
    // The line is neither parallel nor perpendicular to the plane, so its image is a shorter line
    // from (0, 0, 0) to (1, 0, 0).
    r = ProjectCurveToPlane(Z, O, line, false);
    ASSERT_NE(dynamic_cast<TPG_Line*>(r.get()), nullptr);
    EXPECT_TRUE(Near(r->GetEndPoint(), {1, 0, 0}, ProjectTol));
}

}  // namespace
}  // namespace cvp
