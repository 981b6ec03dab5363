// Planar conics against lines, segments, polylines, conics and splines, and the two
// dispatchers.
#include "tests/support/EngineExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_2DCurve.h"
#include "engine/geometry/PG_2DLine.h"
#include "engine/geometry/PG_2DPolyline.h"
#include "engine/geometry/PG_2DSpline.h"

namespace cvp {
namespace {

using test::Near;

// Near points within the tolerance of this file unless a case names its own.
constexpr double ConicTol = 1e-9;

TPG_2DCurve Circle(TVector2D c, double r, double st = 0, double e = TwoPi) {
    return TPG_2DCurve(c, {1, 0}, {0, 1}, r, r, st, e);
}

// Every reported point lies on both curves at its parameters.
void ExpectOnBoth(const T2DIntersection& r, const TPG_2DCurve& a, const TPG_2DCurve& b, double tol) {
    for (int i = 0; i < r.ICount; ++i) {
        EXPECT_TRUE(Near(a.PointAtParameter2D(r.Params1[i]), r.IPoints[i], tol)) << i;
        EXPECT_TRUE(Near(b.PointAtParameter2D(r.Params2[i]), r.IPoints[i], tol)) << i;
    }
}

TEST(Conic2D, LineAgainstConic) {
    const TPG_2DCurve unit = Circle({0, 0}, 1), upper = Circle({0, 0}, 1, 0, Pi);
    struct Case {
        TVector2D p, d;
        const TPG_2DCurve* c;
        bool lines, bounded, touch;
        std::vector<std::pair<double, double>> params;  // on the line, on the conic
    } cases[] = {
        {{-2, 0}, {1, 0}, &unit, true, true, false, {{1, 0.5}, {3, 0}}},
        {{-2, 1}, {1, 0}, &unit, true, true, true, {{2, 0.25}}},
        {{-2, 1}, {1, 0}, &unit, false, true, true, {{2, 0.25}}},
        {{2, 1}, {1, 0}, &unit, false, true, false, {}},  // touching point behind P
        {{-2, -0.5}, {1, 0}, &upper, true, true, false, {}},
        {{3, 0.5},
         {-1, 0},
         &unit,
         false,
         true,
         false,
         {{3 - std::sqrt(0.75), 1.0 / 12}, {3 + std::sqrt(0.75), 5.0 / 12}}},
    };
    for (const Case& c : cases) {
        const T2DIntersection r = IntersectLine2DConic(c.p, c.d, *c.c, c.lines, c.bounded);
        ASSERT_EQ(r.ICount, static_cast<int>(c.params.size())) << c.p.x << "," << c.p.y;
        EXPECT_EQ(r.Touch, c.touch);
        for (std::size_t i = 0; i < c.params.size(); ++i) {
            EXPECT_NEAR(r.Params1[i], c.params[i].first, 1e-9);
            EXPECT_NEAR(r.Params2[i], c.params[i].second, 1e-9);
        }
    }
    // Unbounded, the lower half of the arc counts.
    EXPECT_EQ(IntersectLine2DConic({-2, -0.5}, {1, 0}, upper, true, false).ICount, 2);
    // A rotated, clockwise ellipse: points on both.
    const double a = 0.3;
    const TPG_2DCurve ell({1, 2}, {std::cos(a), std::sin(a)}, {std::sin(a), -std::cos(a)}, 3, 1, 0, TwoPi);
    const T2DIntersection r = IntersectLine2DConic({-5, 2.2}, {1, 0}, ell, true, true);
    ASSERT_EQ(r.ICount, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(r.IPoints[i].y, 2.2, 1e-9);
        EXPECT_TRUE(Near(ell.PointAtParameter2D(r.Params2[i]), r.IPoints[i], ConicTol));
    }
}

TEST(Conic2D, SegmentAgainstConic) {
    const TPG_2DCurve unit = Circle({0, 0}, 1);
    // Through the start point of a closed circle: that point with conic parameters 0 and 1.
    T2DIntersection r = IntersectSegment2DConic(TPG_2DLine({0, 0}, {2, 0}), unit);
    ASSERT_EQ(r.ICount, 2);
    EXPECT_TRUE(Near(r.IPoints[0], {1, 0}, ConicTol));
    EXPECT_NEAR(r.Params1[0], 0.5, 1e-9);
    EXPECT_NEAR(r.Params2[0], 0, 1e-12);
    EXPECT_NEAR(r.Params2[1], 1, 1e-12);
    // Ending 3e-5 short of the circle: still the crossing, at the segment's end.
    r = IntersectSegment2DConic(TPG_2DLine({0, 0}, {0.99997, 0}), unit);
    ASSERT_EQ(r.ICount, 2);
    EXPECT_NEAR(r.Params1[0], 1, 1e-12);
    EXPECT_NEAR(r.Params2[0], 0, 1e-12);
    EXPECT_NEAR(r.Params2[1], 1, 1e-12);
    // Across, away from the seam, and a tangent.
    r = IntersectSegment2DConic(TPG_2DLine({-2, 0.5}, {2, 0.5}), unit);
    ASSERT_EQ(r.ICount, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(Near(unit.PointAtParameter2D(r.Params2[i]), r.IPoints[i], ConicTol));
        EXPECT_NEAR(r.IPoints[i].x, -2 + 4 * r.Params1[i], 1e-9);
    }
    EXPECT_NEAR(r.Params2[0], 5.0 / 12, 1e-9);
    r = IntersectSegment2DConic(TPG_2DLine({-2, -1}, {2, -1}), unit);
    ASSERT_EQ(r.ICount, 1);
    EXPECT_TRUE(r.Touch);
    EXPECT_NEAR(r.Params2[0], 0.75, 1e-9);
    EXPECT_EQ(IntersectSegment2DConic(TPG_2DLine({-0.5, 0}, {0.5, 0}), unit).ICount, 0);

    // A flat ellipse is its segment: an interior hit lies at two angles.
    const TPG_2DCurve flat({0, 0}, {1, 0}, {0, 1}, 2, 0, 0, TwoPi);
    r = IntersectSegment2DConic(TPG_2DLine({1, -1}, {1, 1}), flat);
    ASSERT_EQ(r.ICount, 2);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(Near(flat.PointAtParameter2D(r.Params2[i]), {1, 0}, 1e-9));

    // Polyline: the fraction of its length.
    TPG_2DPolyline pl({{-2, 0.5}, {2, 0.5}, {2, 4}});
    r = IntersectConic2DPolyline(unit, pl);
    ASSERT_EQ(r.ICount, 2);
    EXPECT_NEAR(r.Params2[0], (2 - std::sqrt(0.75)) / 7.5, 1e-9);
    EXPECT_NEAR(r.Params1[0], 5.0 / 12, 1e-9);
}

TEST(Conic2D, CoincidentArcs) {
    const TPG_2DCurve c1 = Circle({0, 0}, 2, 0, Pi), c2 = Circle({0, 0}, 2, Pi / 2, 3 * Pi / 2);
    const T2DIntersection r = Intersect2DConics(c1, c2);
    EXPECT_TRUE(r.Coincident);
    ASSERT_EQ(r.ICount, 2);
    EXPECT_TRUE(Near(r.IPoints[0], {-2, 0}, ConicTol));
    EXPECT_NEAR(r.Params1[0], 1, 1e-12);
    EXPECT_NEAR(r.Params2[0], 0.5, 1e-12);
    EXPECT_TRUE(Near(r.IPoints[1], {0, 2}, ConicTol));
    EXPECT_NEAR(r.Params1[1], 0.5, 1e-12);
    EXPECT_NEAR(r.Params2[1], 0, 1e-12);
    // A circle and a concentric ellipse sharing one radius only touch: no coincidence, in
    // either order.
    const TPG_2DCurve circle = Circle({0, 0}, 2);
    const TPG_2DCurve ell({0, 0}, {1, 0}, {0, 1}, 2, 1, 0, TwoPi);
    for (const auto& [a, b] : {std::pair{&circle, &ell}, std::pair{&ell, &circle}}) {
        const T2DIntersection t = Intersect2DConics(*a, *b);
        EXPECT_FALSE(t.Coincident);
        EXPECT_GE(t.ICount, 2);
        for (int i = 0; i < t.ICount; ++i) EXPECT_NEAR(std::fabs(t.IPoints[i].x), 2, 1e-3);
    }
}

TEST(Conic2D, CrossingConics) {
    const double s = 2 / std::sqrt(5.0);
    struct Case {
        TPG_2DCurve a, b;
        int count;
        bool touch;
    } cases[] = {
        {Circle({0, 0}, 1), Circle({1.6, 0}, 1), 2, false},
        {Circle({0, 0}, 1), Circle({3, 0}, 2), 1, true},  // touching from outside
        {Circle({0, 0}, 1), Circle({5, 0}, 1), 0, false},
        {Circle({0, 0}, 3), Circle({0.5, 0}, 1), 0, false},  // one inside the other
        {{{0, 0}, {1, 0}, {0, 1}, 2, 1, 0, TwoPi}, {{0, 0}, {1, 0}, {0, 1}, 1, 2, 0, TwoPi}, 4, false},
        {{{1, 1}, {0.6, 0.8}, {-0.8, 0.6}, 2, 1, 0, TwoPi}, Circle({2, 1}, 1.5), 2, false},
        {{{0, 0}, {1, 0}, {0, 1}, 2, 1, 0, TwoPi}, Circle({0.5, 0}, 1), 4, false},
        // Both ellipses alike: the second becomes a circle once the first is.
        {{{0, 0}, {1, 0}, {0, 1}, 2, 1, 0, TwoPi}, {{1, 0}, {1, 0}, {0, 1}, 2, 1, 0, TwoPi}, 2, false},
        // Closed conics starting below 0 that cross at their seam.
        {Circle({0, 0}, 1, -Pi / 2, 3 * Pi / 2), Circle({1, -1}, 1), 2, false},
        {{{0, 0.8}, {0, -1}, {1, 0}, 0.6, 1, -Pi / 4, 7 * Pi / 4},
         {{0, 0}, {0, -1}, {1, 0}, 0.6, 1, -Pi / 4, 7 * Pi / 4},
         2,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        const T2DIntersection r = Intersect2DConics(c.a, c.b);
        // Points at the seam of a closed conic come twice.
        int distinct = 0;
        for (int i = 0; i < r.ICount; ++i) {
            bool again = false;
            for (int j = 0; j < i; ++j) again = again || Near(r.IPoints[i], r.IPoints[j], 1e-6);
            distinct += again ? 0 : 1;
        }
        EXPECT_EQ(distinct, c.count) << c.b.center.x;
        EXPECT_EQ(r.Touch, c.touch) << c.b.center.x;
        ExpectOnBoth(r, c.a, c.b, 1e-5);
    }
    const T2DIntersection four = Intersect2DConics(cases[4].a, cases[4].b);
    for (int i = 0; i < four.ICount; ++i)
        EXPECT_TRUE(Near(TVector2D{std::fabs(four.IPoints[i].x), std::fabs(four.IPoints[i].y)}, {s, s}, 1e-6));
}

TEST(Conic2D, ConicAgainstSplineAndDispatchers) {
    const TPG_2DCurve unit = Circle({0, 0}, 1);
    // A straight span through the circle whose control points all lie outside its box.
    TPG_2DSpline line(3, {{-10, 0.5}, {-10.0 / 3, 0.5}, {10.0 / 3, 0.5}, {10, 0.5}}, {}, false);
    line.spl.FKnots = {0, 0, 0, 0, 1, 1, 1, 1};
    T2DIntersection r = Intersect2DConicSpline(unit, line);
    ASSERT_EQ(r.ICount, 2);
    EXPECT_NEAR(r.Params2[0], (10 - std::sqrt(0.75)) / 20, 1e-6);
    EXPECT_NEAR(r.Params1[0], 5.0 / 12, 1e-6);

    const TPG_2DLine seg({-2, 0.5}, {2, 0.5});
    r = Intersect2DCurves(unit, seg);  // conic first: its parameter in Params1
    ASSERT_EQ(r.ICount, 2);
    EXPECT_NEAR(r.Params1[0], 5.0 / 12, 1e-9);
    EXPECT_NEAR(r.Params2[0], (2 - std::sqrt(0.75)) / 4, 1e-9);
    r = Intersect2DCurves(seg, unit);
    ASSERT_EQ(r.ICount, 2);
    EXPECT_NEAR(r.Params2[0], 5.0 / 12, 1e-9);
    r = Intersect2DCurves(line, unit);
    ASSERT_EQ(r.ICount, 2);
    EXPECT_NEAR(r.Params2[0], 5.0 / 12, 1e-6);
    TPG_2DPolyline pl({{-2, 0.5}, {2, 0.5}});
    EXPECT_EQ(Intersect2DCurves(pl, unit).ICount, 0);
    EXPECT_EQ(IntersectLine2DCurve({0, -5}, {0, 1}, pl, true, true).ICount, 1);
    EXPECT_EQ(IntersectLine2DCurve({-5, 0.5}, {1, 0}, unit, true, true).ICount, 2);
    EXPECT_EQ(IntersectLine2DCurve({0, -5}, {0, 1}, line, true, true).ICount, 1);
}

TEST(Conic2D, ScaleKeepsParameters) {
    TPG_2DCurve c({1, 1}, {0.6, 0.8}, {-0.8, 0.6}, 2, 1, 0.3, 2.5);
    const TPG_2DCurve before({1, 1}, {0.6, 0.8}, {-0.8, 0.6}, 2, 1, 0.3, 2.5);
    c.Scale2D(0.5, 2, {1, 0});
    for (double t : {0.0, 0.3, 0.7, 1.0}) {
        const TVector2D p = before.PointAtParameter2D(t), q = c.PointAtParameter2D(t);
        EXPECT_TRUE(Near(q, {1 + (p.x - 1) * 0.5, p.y * 2}, 1e-9)) << t;
    }
    EXPECT_NEAR(c.X.x * c.Y.x + c.X.y * c.Y.y, 0, 1e-12);
    EXPECT_NEAR(c.e_ang - c.st_ang, 2.2, 1e-12);
}

}  // namespace
}  // namespace cvp
