// Lines and planes against curves in space, and coplanar pairs of curves.
#include "tests/support/EngineExpect.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/GeometryOwner.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_BSplineCurve.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/PG_Point.h"
#include "engine/geometry/PG_Polyline.h"

namespace cvp {
namespace {

using test::Near;

// Near points within the tolerance of this file unless a case names its own.
constexpr double Curve3DTol = 1e-6;

// An element placed 5 above the model origin.
struct Lifted : TGeometryOwner {
    // The model matrix is left at its default; the lift exists only in RecalcVertex3D.
    TMatrix4x4D GetModelTM() const override { return {}; }
    // Only points are shifted. The axis functions return their input, since a translation does not
    // turn directions.
    TVector3D RecalcVertex3D(const TVector3D& V, const TP_Geometry*) const override { return {V.x, V.y, V.z + 5}; }
    TVector3D RecalcAxe3D(const TVector3D& V) const override { return V; }
    TVector3F RecalcAxe3F(const TVector3F& V) const override { return V; }
    bool IsLinearElement() const override { return true; }
};

TEST(CurveIntersect3D, LineAgainstCircleInItsPlane) {
    // A circle of radius 2 about (1, 1, 1) in the plane x + z = 2 (normal (1, 0, 1)/sqrt2).
    const float h = static_cast<float>(1 / std::sqrt(2.0));
    auto c = TPG_ConicCurve::Circle({1, 1, 1}, {h, 0, h}, 2, false);
    const TVector3D D{0, 1, 0};
    // The line runs through the centre and leaves the circle's disc at y = -1 and y = 3, which are
    // 3 and 7 along D.
    T3DIntersection r = IntersectLineWithConic3D({1, -4, 1}, D, *c, true, false, false);
    ASSERT_EQ(r.ICount, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(std::fabs(r.IPoints[i].y - 1), 2, 1e-6);
        EXPECT_TRUE(Near(c->PointAtParameter(r.Params2[i]), r.IPoints[i], Curve3DTol));
    }
    EXPECT_NEAR(r.Params1[0], 3, 1e-6);  // along D from the line's point in the frame
    // Tilted by 0.01 out of the plane: nothing.
    r = IntersectLineWithConic3D({1, -4, 1}, {0.01, std::cos(0.01), 0}, *c, true, false, false);
    EXPECT_EQ(r.ICount, 0);
    // Global: the owned circle is 5 higher, so the same line misses and the raised one hits.
    Lifted owner;
    // The second flag selects global coordinates, in which the owner moves the circle. The last
    // check leaves it off and still finds both hits in the circle's own frame, owner or not.
    c->SetOwner(&owner);
    EXPECT_EQ(IntersectLineWithConic3D({1, -4, 1}, D, *c, true, true, false).ICount, 0);
    EXPECT_EQ(IntersectLineWithConic3D({1, -4, 6}, D, *c, true, true, false).ICount, 2);
    EXPECT_EQ(IntersectLineWithConic3D({1, -4, 1}, D, *c, true, false, false).ICount, 2);
}

TEST(CurveIntersect3D, LineAgainstLinesAndPolylines) {
    auto pl = TPG_Polyline::Polyline({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
    T3DIntersection r;
    // Each edge reports its own hit, so a shared vertex appears twice. Params2 is local to the
    // edge: 1 at the end of the first and 0 at the start of the second. The distance from (3, -1)
    // to (2, 0) is sqrt2.
    r = IntersectLineWithPolyline3D({3, -1, 0}, Vec3DNormalize({-1, 1, 0}), *pl, true, false, true);
    ASSERT_EQ(r.ICount, 2);  // the vertex (2, 0, 0) for both edges
    EXPECT_TRUE(Near(r.IPoints[0], {2, 0, 0}, Curve3DTol));
    EXPECT_TRUE(Near(r.IPoints[1], {2, 0, 0}, Curve3DTol));
    EXPECT_NEAR(r.Params2[0], 1, 1e-9);
    EXPECT_NEAR(r.Params2[1], 0, 1e-9);
    EXPECT_NEAR(r.Params1[0], std::sqrt(2.0), 1e-9);

    const TPG_Line line({0, 0, 0}, {4, 0, 0});
    r = IntersectLineWithLine3D({1, -2, 0}, {0, 1, 0}, line, true, false, true);
    ASSERT_EQ(r.ICount, 1);
    EXPECT_NEAR(r.Params1[0], 2, 1e-9);
    // The hit at x = 1 is a quarter of the segment's length of 4.
    EXPECT_NEAR(r.Params2[0], 0.25, 1e-9);
    // Another kind leaves the record as passed.
    const TPG_Point point;
    T3DIntersection kept;
    // A recognisable entry that must still be there after the call with a point, which is not a
    // curve.
    kept.Add(7, 8, {1, 2, 3}, false);
    IntersectLineCurve3D({0, 0, 0}, {1, 0, 0}, point, true, false, true, kept);
    // r still holds the single hit from the line above; ending with exactly 2 shows that earlier
    // results are replaced, not added to.
    IntersectLineCurve3D({-1, -1, 0}, Vec3DNormalize({1, 1, 0}), *pl, true, false, true, r);
    EXPECT_EQ(r.ICount, 2);  // the start (0, 0, 0) and the end (2, 2, 0)
    EXPECT_EQ(kept.ICount, 1);
    EXPECT_EQ(kept.Params1[0], 7);
}

TEST(CurveIntersect3D, PlaneAgainstCurves) {
    auto c = TPG_ConicCurve::Circle({0, 0, 0}, {0, 0, 1}, 1, false);
    // The plane x = 0.5 cuts; x = 1 touches.
    T3DIntersection r;
    IntersectPlaneCurve3D({0.5, 0, 0}, {1, 0, 0}, *c, r);
    ASSERT_EQ(r.ICount, 2);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(r.IPoints[i].x, 0.5, 1e-9);
    // A touch is reported through the flag alone, with no points stored. The two hits left in r
    // from the previous call must be gone as well.
    IntersectPlaneCurve3D({1, 0, 0}, {1, 0, 0}, *c, r);
    EXPECT_TRUE(r.Touch);
    EXPECT_FALSE(r.Intersect);
    EXPECT_EQ(r.ICount, 0);
    TVector3DArray pts;
    // Unlike the call above, this one does return the touching point, as a single entry.
    ASSERT_TRUE(IntersectPlaneConic({1, 0, 0}, {1, 0, 0}, *c, pts));
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_TRUE(Near(pts[0], {1, 0, 0}, Curve3DTol));
    TVector3DArray untouched{{9, 9, 9}};
    // Here the normal comes first and the plane's point second, the reverse of
    // IntersectPlaneCurve3D. The plane is therefore x = 3, which misses the unit circle; on
    // failure the array keeps its old entry.
    EXPECT_FALSE(IntersectPlaneConic({1, 0, 0}, {3, 0, 0}, *c, untouched));
    EXPECT_EQ(untouched.size(), 1u);

    auto poly = TPG_Polyline::Polyline({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
    IntersectPlaneCurve3D({1, 0, 0}, {1, 0, 0}, *poly, r);
    ASSERT_EQ(r.ICount, 1);
    // Only the first edge crosses x = 1, at its middle; the second runs parallel to the plane at x
    // = 2.
    EXPECT_NEAR(r.Params2[0], 0.5, 1e-9);
    const TPG_Line line({0, 0, -1}, {0, 0, 3});
    IntersectPlaneCurve3D({0, 0, 0}, {0, 0, 1}, line, r);
    ASSERT_EQ(r.ICount, 1);
    // From z = -1 to 3, the plane z = 0 is reached after 1 of 4 units.
    EXPECT_NEAR(r.Params2[0], 0.25, 1e-9);
}

TEST(CurveIntersect3D, PlaneAgainstBSplineLeavesTheCurve) {
    for (int degree : {1, 2, 3}) {
        // The control points rise steadily in x, so the plane x = 2.3 cuts the curve exactly once
        // for every degree tried.
        auto s = TPG_BSplineCurve::BSplineCurve({{0, 0, 0}, {1, 2, 0}, {2, -1, 0}, {3, 2, 0}, {4, 0, 0}, {5, 1, 0}},
                                                degree, false, false);
        // Copied before the calls, so that any knots or control points inserted during the search
        // would show up as a difference.
        const TSingleArray knots = s->KnotVector();
        const int count = s->CPointsCount();
        T3DIntersection first, second;
        IntersectPlaneCurve3D({2.3, 0, 0}, {1, 0, 0}, *s, first);
        // The same query again: if the first call had altered the curve, the parameters could
        // drift apart.
        IntersectPlaneCurve3D({2.3, 0, 0}, {1, 0, 0}, *s, second);
        EXPECT_EQ(s->CPointsCount(), count) << degree;
        EXPECT_EQ(s->KnotVector(), knots) << degree;
        ASSERT_EQ(first.ICount, 1) << degree;
        ASSERT_EQ(second.ICount, 1);
        EXPECT_NEAR(first.Params2[0], second.Params2[0], 1e-12);
        EXPECT_NEAR(first.IPoints[0].x, 2.3, 1e-6) << degree;
        EXPECT_TRUE(Near(s->PointAtParameter(first.Params2[0]), first.IPoints[0], 1e-4)) << degree;
    }
}

TEST(CurveIntersect3D, CoplanarPairs) {
    auto circle = TPG_ConicCurve::Circle({0, 0, 0}, {0, 0, 1}, 1, false);
    // Segment in the plane across the circle, and the same 10 above it.
    const TPG_Line in({-2, 0.5, 0}, {2, 0.5, 0}), above({-2, 0.5, 10}, {2, 0.5, 10});
    T3DIntersection r = IntersectLineConic3D(in, *circle, false);
    ASSERT_EQ(r.ICount, 2);
    EXPECT_NEAR(r.IPoints[0].y, 0.5, 1e-9);
    EXPECT_EQ(IntersectLineConic3D(above, *circle, false).ICount, 0);

    // Concentric ellipses crossed at 90 degrees: four points; concentric circles: none.
    auto e1 = TPG_ConicCurve::Ellipse({1, 1, 2}, {0, 0, 1}, {1, 0, 0}, 2, 1, false);
    auto e2 = TPG_ConicCurve::Ellipse({1, 1, 2}, {0, 0, 1}, {0, 1, 0}, 2, 1, false);
    r = IntersectConics3D(*e1, *e2, false);
    // The same point may be recorded more than once, so distinct points are counted instead of
    // ICount. The four lie 2/sqrt5, about 0.894, from the centre in both x and y.
    int distinct = 0;
    for (int i = 0; i < r.ICount; ++i) {
        bool again = false;
        for (int j = 0; j < i; ++j) again = again || Near(r.IPoints[i], r.IPoints[j], Curve3DTol);
        distinct += again ? 0 : 1;
        EXPECT_TRUE(Near(e1->PointAtParameter(r.Params1[i]), r.IPoints[i], 1e-5));
        EXPECT_TRUE(Near(e2->PointAtParameter(r.Params2[i]), r.IPoints[i], 1e-5));
    }
    EXPECT_EQ(distinct, 4);
    auto c2 = TPG_ConicCurve::Circle({0, 0, 0}, {0, 0, 1}, 2, false);
    EXPECT_EQ(IntersectConics3D(*circle, *c2, false).ICount, 0);
    auto c3 = TPG_ConicCurve::Circle({1.6, 0, 0}, {0, 0, 1}, 1, false);
    r = IntersectConics3D(*circle, *c3, false);
    ASSERT_EQ(r.ICount, 2);
    // Equal circles 1.6 apart meet on the line halfway between them, at x = 0.8 and y = +-0.6.
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(r.IPoints[i].x, 0.8, 1e-9);
    auto lifted = TPG_ConicCurve::Circle({1.6, 0, 1}, {0, 0, 1}, 1, false);
    // Same outline one unit higher: the planes are parallel, so there is no common point.
    EXPECT_EQ(IntersectConics3D(*circle, *lifted, false).ICount, 0);

    // An open polyline whose closing edge crosses the circle.
    auto pl = TPG_Polyline::Polyline({{-2, 0.5, 0}, {-2, 3, 0}, {2, 3, 0}, {2, 0.5, 0}});
    // The three drawn edges stay at x = -2, y = 3 and x = 2, clear of the unit circle. Both hits
    // come from the edge joining the last vertex to the first, which is thus included although the
    // polyline is open.
    r = IntersectConicPolyline3D(*circle, *pl, false);
    ASSERT_EQ(r.ICount, 2);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(r.IPoints[i].y, 0.5, 1e-9);
    const TPG_Line a({0, 0, 0}, {2, 2, 0}), b({0, 2, 0}, {2, 0, 0});
    r = IntersectLineSegments3D(a, b, false);
    ASSERT_EQ(r.ICount, 1);
    // The segments are the diagonals of a square of side 2 and cross at its middle.
    EXPECT_TRUE(Near(r.IPoints[0], {1, 1, 0}, Curve3DTol));
}

}  // namespace
}  // namespace cvp
