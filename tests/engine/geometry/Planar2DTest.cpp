// Planar lines, segments, polylines and splines against each other, and the point
// routines of conic records.
#include "tests/support/EngineExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_2DLine.h"
#include "engine/geometry/PG_2DPolyline.h"
#include "engine/geometry/PG_2DSpline.h"

namespace cvp {
namespace {

using test::Near;

// Near points within the tolerance of this file unless a case names its own.
constexpr double NearTol = 1e-9;

// Two cubic spans: an arch up to y = 1.5 over x in 0..3, then a dip down to -1.5 over 3..6,
// over the knots 0..0.5 and 0.5..1.
std::unique_ptr<TPG_2DSpline> ArchAndDip() {
    auto s = std::make_unique<TPG_2DSpline>(3, TVector2DArray{{0, 0}, {1, 2}, {2, 2}, {3, 0}, {4, -2}, {5, -2}, {6, 0}},
                                            TSingleArray{}, false);
    s->GetKnotVector() = {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1};
    return s;
}

TEST(Planar2D, Lines) {
    TVector2D I;
    EXPECT_FALSE(IntersectLines2D({0, 0}, {1, 0}, {0, 0}, {-1, 0}, I, true));  // parallel first
    ASSERT_TRUE(IntersectLines2D({0, 0}, {1, 0}, {2, -1}, {0, 1}, I, true));
    EXPECT_TRUE(Near(I, {2, 0}, NearTol));
    EXPECT_FALSE(IntersectLines2D({0, 0}, {1, 0}, {2, 1}, {0, 1}, I, false));    // behind the second ray
    EXPECT_FALSE(IntersectLines2D({0, 0}, {-1, 0}, {2, -1}, {0, 1}, I, false));  // behind the first
    EXPECT_TRUE(IntersectSegmentLine2D({0, -1}, {0, 1}, {1, 0}, {-5, 0.5}, I, false));
    EXPECT_TRUE(Near(I, {0, 0.5}, NearTol));
    EXPECT_FALSE(IntersectSegmentLine2D({0, -1}, {0, 1}, {1, 0}, {-5, 1.5}, I, true));  // past the end
}

TEST(Planar2D, LineAgainstLineAndPolyline) {
    const TPG_2DLine seg({-3, -1}, {-3, 1});
    T2DIntersection r = IntersectLine2DLine({0, 0}, {-1, 0}, seg, false, true);
    ASSERT_EQ(r.ICount, 1);
    EXPECT_TRUE(Near(r.IPoints[0], {-3, 0}, NearTol));
    EXPECT_NEAR(r.Params1[0], 3, 1e-12);
    EXPECT_NEAR(r.Params2[0], 0.5, 1e-12);
    EXPECT_EQ(IntersectLine2DLine({0, 0}, {1, 0}, seg, false, true).ICount, 0);
    // Unbounded, the line beyond the segment's end is met.
    r = IntersectLine2DLine({0, 3}, {-1, 0}, seg, true, false);
    ASSERT_EQ(r.ICount, 1);
    EXPECT_NEAR(r.Params2[0], 2, 1e-12);

    TPG_2DPolyline square({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    square.Closed = true;
    struct Case {
        TVector2D p, d;
        bool closed;
        int count;
    } cases[] = {
        {{-1, 0.5}, {1, 0}, true, 2},   // through both sides
        {{-1, 0.5}, {1, 0}, false, 1},  // the open polyline lacks the left side
        {{-1, -1}, {1, 1}, true, 4},    // the diagonal: each corner for both of its edges
        {{-1, 5}, {1, 0}, true, 0},
    };
    for (const Case& c : cases) {
        square.Closed = c.closed;
        r = IntersectLine2DPolyline(c.p, c.d, square, true, true);
        EXPECT_EQ(r.ICount, c.count) << c.p.y << " " << c.closed;
    }
    square.Closed = true;
    r = IntersectLine2DPolyline({-1, 0.5}, {1, 0}, square, true, true);
    ASSERT_EQ(r.ICount, 2);
    EXPECT_TRUE(Near(r.IPoints[0], {2, 0.5}, NearTol));
    EXPECT_NEAR(r.Params1[0], 3, 1e-12);
    EXPECT_NEAR(r.Params2[0], 0.25, 1e-12);  // within the right edge
    EXPECT_NEAR(r.Params2[1], 0.75, 1e-12);  // within the left edge, from (0, 2) down
}

TEST(Planar2D, Segments) {
    struct Case {
        TVector2D a1, a2, b1, b2;
        bool coincident;
        std::vector<std::pair<TVector2D, std::pair<double, double>>> pts;
    } cases[] = {
        {{0, 0}, {10, 0}, {2, 0}, {5, 0}, true, {{{2, 0}, {0.2, 0}}, {{5, 0}, {0.5, 1}}}},
        {{0, 0}, {10, 0}, {0, 0}, {5, 0}, true, {{{0, 0}, {0, 0}}, {{5, 0}, {0.5, 1}}}},
        {{0, 0}, {10, 0}, {8, 0}, {12, 0}, true, {{{8, 0}, {0.8, 0}}, {{10, 0}, {1, 0.5}}}},
        {{2, 0}, {4, 0}, {0, 0}, {10, 0}, true, {{{2, 0}, {0, 0.2}}, {{4, 0}, {1, 0.4}}}},
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, false, {{{1, 1}, {0.5, 0.5}}}},
        {{0, 0}, {1, 0}, {1, 0}, {1, 1}, false, {{{1, 0}, {1, 0}}}},
        {{0, 0}, {1, 0}, {2, -1}, {2, 1}, false, {}},
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}, false, {}},
        // Crossing at 1 - 5e-8 along the first: snapped to its end.
        {{0, 0}, {1, 0}, {1 - 5e-8, -1}, {1 - 5e-8, 1}, false, {{{1, 0}, {1, 0.5}}}},
    };
    for (const Case& c : cases) {
        const T2DIntersection r = Intersect2DSegments(TPG_2DLine(c.a1, c.a2), TPG_2DLine(c.b1, c.b2));
        ASSERT_EQ(r.ICount, static_cast<int>(c.pts.size())) << c.b1.x << "," << c.b1.y;
        EXPECT_EQ(r.Coincident, c.coincident);
        for (std::size_t i = 0; i < c.pts.size(); ++i) {
            EXPECT_TRUE(Near(r.IPoints[i], c.pts[i].first, 1e-7)) << i;
            EXPECT_NEAR(r.Params1[i], c.pts[i].second.first, 1e-12) << i;
            EXPECT_NEAR(r.Params2[i], c.pts[i].second.second, 1e-12) << i;
        }
    }
}

TEST(Planar2D, LineAndSegmentAgainstSpline) {
    auto s = ArchAndDip();
    // y = 6t(1 - t) on the arch and -6t(1 - t) on the dip, x = 3t and 3 + 3t.
    const double w = std::sqrt(1.0 / 3);
    struct Case {
        double y;
        std::vector<double> knots;
    } cases[] = {{1, {(1 - w) / 4, (1 + w) / 4}}, {-1, {0.5 + (1 - w) / 4, 0.5 + (1 + w) / 4}}, {2, {}}};
    for (const Case& c : cases) {
        T2DIntersection r = IntersectLine2DSpline({0, c.y}, {1, 0}, *s, true);
        if (r.ICount == 2 && r.Params2[0] > r.Params2[1]) {
            std::swap(r.Params1[0], r.Params1[1]);
            std::swap(r.Params2[0], r.Params2[1]);
            std::swap(r.IPoints[0], r.IPoints[1]);
        }
        ASSERT_EQ(r.ICount, static_cast<int>(c.knots.size())) << c.y;
        for (std::size_t i = 0; i < c.knots.size(); ++i) {
            EXPECT_NEAR(r.Params2[i], c.knots[i], 1e-7);
            EXPECT_NEAR(r.IPoints[i].y, c.y, 1e-9);
            EXPECT_NEAR(r.Params1[i], r.IPoints[i].x, 1e-9);
        }
    }
    // A segment ending before the spline meets nothing, though its ray would.
    EXPECT_EQ(IntersectSegment2DSpline(TPG_2DLine({0, 1}, {0.5, 1}), *s).ICount, 0);
    const T2DIntersection r = IntersectSegment2DSpline(TPG_2DLine({0, 1}, {1, 1}), *s);
    ASSERT_EQ(r.ICount, 1);
    EXPECT_NEAR(r.Params1[0], 3 * (1 - w) / 2, 1e-7);
    EXPECT_NEAR(r.Params2[0], (1 - w) / 4, 1e-7);
}

TEST(Planar2D, SplinesAgainstSplines) {
    auto s = ArchAndDip();
    // Against itself: the shared control point of the two spans is no crossing.
    EXPECT_EQ(Intersect2DSplines(*s, *s).ICount, 0);
    // A straight spline at y = 0.5 crosses the arch twice.
    TPG_2DSpline line(3, {{-1, 0.5}, {1, 0.5}, {3, 0.5}, {5, 0.5}}, {}, false);
    line.GetKnotVector() = {0, 0, 0, 0, 1, 1, 1, 1};
    const T2DIntersection r = Intersect2DSplines(*s, line);
    const double w = std::sqrt(2.0 / 3);
    ASSERT_EQ(r.ICount, 2);
    for (int i = 0; i < 2; ++i) {
        const double t = (1 + (i == 0 ? -w : w)) / 2;
        EXPECT_NEAR(r.Params1[i], t / 2, 1e-6);
        EXPECT_NEAR(r.IPoints[i].x, 3 * t, 1e-6);
        EXPECT_NEAR(r.IPoints[i].y, 0.5, 1e-9);
        EXPECT_NEAR(r.Params2[i], (3 * t + 1) / 6, 1e-6);
    }
    // A loop in one span is found when the spline meets itself.
    TPG_2DSpline loop(3, {{0, 0}, {-3, -3}, {-2, 0}, {4, 0}}, {}, false);
    loop.GetKnotVector() = {0, 0, 0, 0, 1, 1, 1, 1};
    const T2DIntersection l = Intersect2DSplines(loop, loop);
    ASSERT_EQ(l.ICount, 1);
    EXPECT_NEAR(l.Params1[0], 1.0 / 7, 1e-7);
    EXPECT_NEAR(l.Params2[0], 4.0 / 7, 1e-7);
}

TEST(Planar2D, ConicRecordPoints) {
    const TConic2D circle{1, 1, 0, TwoPi, {0, 0}, {1, 0}, {0, 1}};
    const TConic2D half{1, 1, 0, Pi, {0, 0}, {1, 0}, {0, 1}};
    const TConic2D ellipse{2, 1, 0, TwoPi, {0, 0}, {1, 0}, {0, 1}};
    struct Case {
        TVector2D d, p;
        const TConic2D* c;
        TVector2DArray pts;
    } cases[] = {
        {{1, 0}, {-5, 1}, &circle, {{0, 1}}},  // tangent
        {{1, 0}, {-5, 0}, &half, {{-1, 0}, {1, 0}}},
        {{1, 0}, {-5, -0.5}, &half, {}},
        {{0, 1}, {1, -3}, &ellipse, {{1, -std::sqrt(0.75)}, {1, std::sqrt(0.75)}}},
    };
    for (const Case& c : cases) {
        TVector2DArray pts{{99, 99}};
        const bool hit = LineConic2DPoints(c.d, c.p, *c.c, pts);
        EXPECT_EQ(hit, !c.pts.empty());
        if (!hit) {
            ASSERT_EQ(pts.size(), 1u);  // untouched
            continue;
        }
        ASSERT_EQ(pts.size(), c.pts.size());
        for (std::size_t i = 0; i < pts.size(); ++i) EXPECT_TRUE(Near(pts[i], c.pts[i], 1e-9)) << i;
    }
    TVector2DArray seg;
    EXPECT_TRUE(SegmentConic2DPoints({0, 0}, {2, 0}, circle, seg));
    ASSERT_EQ(seg.size(), 1u);
    EXPECT_TRUE(Near(seg[0], {1, 0}, NearTol));
    EXPECT_FALSE(SegmentConic2DPoints({0, 0}, {0.5, 0}, circle, seg));

    TVector2DArray pair;
    ASSERT_TRUE(Conic2DPairPoints(circle, {1, 1, 0, TwoPi, {1.6, 0}, {1, 0}, {0, 1}}, pair));
    ASSERT_EQ(pair.size(), 2u);
    std::sort(pair.begin(), pair.end(), [](auto& a, auto& b) { return a.y < b.y; });
    EXPECT_TRUE(Near(pair[0], {0.8, -0.6}, 1e-9));
    EXPECT_TRUE(Near(pair[1], {0.8, 0.6}, 1e-9));
    TVector2DArray apart;
    EXPECT_FALSE(Conic2DPairPoints(circle, {1, 1, 0, TwoPi, {3, 0}, {1, 0}, {0, 1}}, apart));
    EXPECT_TRUE(apart.empty());
}

}  // namespace
}  // namespace cvp
