#include "engine/foundation/RangeUtils.h"

#include <gtest/gtest.h>

#include "tests/support/EngineExpect.h"

#include <cmath>

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"

namespace cvp {
namespace {

using test::ExpectNear;

TEST(RangeUtils, BuildersStartFromAPoint) {
    EXPECT_EQ(Range3DOfPoints({}), TRange3D{});
    EXPECT_EQ(Range3DOfPointsTransformed({}, MatTranslation({5, 5, 5})), TRange3D{});
    EXPECT_EQ(Range3DOfPointArrays({{}, {}}), TRange3D{});
    // A point far from the origin gives a range of zero extent there, not one reaching 0.
    EXPECT_EQ(Range3DOfPoints({{5, 6, 7}}), (TRange3D{5, 6, 7, 5, 6, 7}));
    EXPECT_EQ(Range3DOfPoints({{1, 5, -2}, {3, -1, 0}, {2, 2, 4}}), (TRange3D{1, -1, -2, 3, 5, 4}));
    EXPECT_EQ(Range3DOfPointArrays({{{1, 5, -2}}, {}, {{3, -1, 0}, {2, 2, 4}}}), (TRange3D{1, -1, -2, 3, 5, 4}));
    EXPECT_EQ(Range3DOfPointsTransformed({{0, 0, 0}, {1, 1, 1}}, MatTranslation({10, 0, 0})),
              (TRange3D{10, 0, 0, 11, 1, 1}));

    TRange3D r;
    Range3DClear(r);
    Range3DAddPoint(r, {2, -3, 4});
    EXPECT_EQ(r, (TRange3D{0, -3, 0, 2, 0, 4}));  // a cleared range includes the origin
    TRange2D r2 = Range2DFromPoint({1, 2});
    Range2DAddPoint(r2, {-1, 5});
    EXPECT_EQ(r2, (TRange2D{-1, 2, 1, 5}));
    Range2DClear(r2);
    EXPECT_EQ(r2, TRange2D{});
    EXPECT_EQ(Range3DSymmetric(2), (TRange3D{-2, -2, -2, 2, 2, 2}));
}

TEST(RangeUtils, CombineAndMeasure) {
    const TRange3D a{0, 0, 0, 2, 2, 2}, b{1, 5, -1, 3, 6, 1};
    EXPECT_EQ(Range3DUnion(a, b), (TRange3D{0, 0, -1, 3, 6, 2}));
    // Disjoint on Y only: that axis becomes 0..0, the others keep the true overlap.
    EXPECT_EQ(Range3DIntersection(a, b), (TRange3D{1, 0, 0, 2, 0, 1}));
    // Touching boxes keep the common value.
    EXPECT_EQ(Range3DIntersection(a, {2, 0, 0, 4, 2, 2}), (TRange3D{2, 0, 0, 2, 2, 2}));
    EXPECT_EQ(Range2DUnion({0, 0, 1, 1}, {-1, 2, 0, 3}), (TRange2D{-1, 0, 1, 3}));
    EXPECT_EQ(Range3DTo2D(b), (TRange2D{1, 5, 3, 6}));
    EXPECT_EQ(Range3DCenter(b), (TVector3D{2, 5.5, 0}));
    TRange3D t = a;
    Range3DTranslate(t, {1, -1, 0.5});
    EXPECT_EQ(t, (TRange3D{1, -1, 0.5, 3, 1, 2.5}));

    EXPECT_EQ(Range3DVolume({0, 0, 0, 2, 3, 4}), 24);
    EXPECT_EQ(Range3DVolume({0, 0, 0, 10, 10, 0}), 0.001);  // a flat box
    EXPECT_EQ(Range3DVolume(Range3DFromPoint({1, 2, 3})), 0);
    EXPECT_DOUBLE_EQ(Range3DVolume({0, 0, 0, 1e-8, 1e-8, 1e-8}), 1e-24);  // all extents tiny
    EXPECT_EQ(Range3DSurfaceArea({0, 0, 0, 2, 3, 4}), 2 * (6 + 8 + 12));
}

TEST(RangeUtils, Inflate) {
    const TRange3D p = Range3DFromPoint({1, 1, 1});
    const TRange3D grown = Range3DInflate(p, 2);
    EXPECT_DOUBLE_EQ(grown.Xmin, 0.999);
    EXPECT_DOUBLE_EQ(grown.Zmin, 0.999);
    EXPECT_DOUBLE_EQ(grown.Ymax, 1.001);
    EXPECT_EQ(Range3DInflate(p, 1), p);
    const TRange3D box{0, 0, 0, 10, 2, 4};
    EXPECT_EQ(Range3DInflate(box, 1.5), (TRange3D{-5, -1, -2, 15, 3, 6}));
    EXPECT_EQ(Range3DInflate(box, 0.75), (TRange3D{2.5, 0.5, 1, 7.5, 1.5, 3}));
}

TEST(RangeUtils, TransformUsesAllCorners) {
    const TRange3D box{0, 0, 0, 2, 1, 1};
    const TVector3DArray corners = Range3DCorners(box);
    ASSERT_EQ(corners.size(), 8u);
    EXPECT_EQ(corners[2], (TVector3D{2, 1, 0}));
    EXPECT_EQ(corners[4], (TVector3D{0, 0, 1}));
    EXPECT_EQ(corners[7], (TVector3D{0, 1, 1}));
    TRange3D r = box;
    Range3DTransform(r, MatRotation({0, 0, 1}, Pi / 4));
    const double h = std::sqrt(0.5);
    EXPECT_NEAR(r.Xmin, -h, 1e-15);
    EXPECT_NEAR(r.Xmax, 2 * h, 1e-15);
    EXPECT_NEAR(r.Ymin, 0, 1e-15);
    EXPECT_NEAR(r.Ymax, 3 * h, 1e-15);
    EXPECT_NEAR(r.Zmax, 1, 1e-15);
}

TEST(RangeUtils, Overlap) {
    const TRange3D a{0, 0, 0, 1, 1, 1}, b{1.5, 0, 0, 2, 1, 1};
    EXPECT_TRUE(Range3DOverlap(a, b, 0.5));
    EXPECT_FALSE(Range3DOverlap(a, b, 0.4));
    EXPECT_TRUE(Range3DOverlap(b, a, 0.5));
    EXPECT_TRUE(Range3DOverlap(a, {1, 1, 1, 2, 2, 2}, 0));  // touching
    EXPECT_FALSE(Range3DOverlap(a, {0, 0, 1.1, 1, 1, 2}, 0));
    EXPECT_TRUE(Range2DOverlap({0, 0, 1, 1}, {0.5, 1.25, 2, 2}, 0.25));
    EXPECT_FALSE(Range2DOverlap({0, 0, 1, 1}, {0.5, 1.25, 2, 2}, 0.2));
}

// The fence over the square -1..1 in X and Y, extended along Z.
TFenceVolume SquareFence() { return {{{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}}}; }

TEST(RangeUtils, FenceModes) {
    const TFenceVolume f = SquareFence();
    struct Case {
        TRange3D r;
        bool inside, outside, crossInside, crossOutside;
    };
    const Case cases[] = {
        {{-0.5, -0.5, -9, 0.5, 0.5, 9}, true, false, true, false},  // wholly inside
        {{-1, -1, 0, 1, 1, 0}, true, false, true, false},           // on the border counts as inside
        {{2, 2, 0, 3, 3, 1}, false, true, false, true},             // wholly outside
        {{0.5, -0.5, 0, 3, 0.5, 1}, false, false, true, true},      // crossing one side
        {{-3, -3, 0, 3, 3, 1}, false, true, true, true},            // around the fence
        {{1.5, -3, 0, 3, 3, 1}, false, true, false, true},          // beside it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Range3DInFence(c.r, f, fmInside), c.inside) << c.r.Xmin << " " << c.r.Xmax;
        EXPECT_EQ(Range3DInFence(c.r, f, fmOutside), c.outside) << c.r.Xmin << " " << c.r.Xmax;
        EXPECT_EQ(Range3DInFence(c.r, f, fmCrossInside), c.crossInside) << c.r.Xmin << " " << c.r.Xmax;
        EXPECT_EQ(Range3DInFence(c.r, f, fmCrossOutside), c.crossOutside) << c.r.Xmin << " " << c.r.Xmax;
    }
}

// An orthographic view of -1..1 in X and Y looking along -Z from the origin, with the
// near plane at z = -1 and the far plane at z = -11: plane-5 values are -z - 1 and the
// depth is 10.
TFrustumVolume BoxFrustum() {
    return {{{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, 1, 11}, {0, 0, -1, -1}}};
}

// The same frustum as the views build it, from the rows of projection x model-view.
TFrustumVolume FrustumFromClipMatrix(const TMatrix4x4D& C) {
    auto row = [&C](int k) { return TPlane{C[k], C[k + 4], C[k + 8], C[k + 12]}; };
    const TPlane r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    auto add = [](const TPlane& a, const TPlane& b, double s) {
        TPlane p{a.a + s * b.a, a.b + s * b.b, a.c + s * b.c, a.d + s * b.d};
        PlaneNormalize(p);
        return p;
    };
    return {add(r3, r0, 1), add(r3, r0, -1), add(r3, r1, 1), add(r3, r1, -1), add(r3, r2, -1), add(r3, r2, 1)};
}

TEST(RangeUtils, FrustumFromGLOrthoMatchesTheBoxFrustum) {
    // glOrtho(-1, 1, -1, 1, 1, 11).
    TMatrix4x4D P = IdentityMatrix;
    P[10] = -2.0 / 10;
    P[14] = -12.0 / 10;
    const TFrustumVolume f = FrustumFromClipMatrix(P), g = BoxFrustum();
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(f[i].a, g[i].a, 1e-15) << i;
        EXPECT_NEAR(f[i].b, g[i].b, 1e-15) << i;
        EXPECT_NEAR(f[i].c, g[i].c, 1e-15) << i;
        EXPECT_NEAR(f[i].d, g[i].d, 1e-14) << i;
    }
}

TEST(RangeUtils, PointInFrustum) {
    const TFrustumVolume f = BoxFrustum();
    double dist = -1;
    EXPECT_TRUE(PointInFrustum({0.5, 0, -4}, dist, f));
    EXPECT_DOUBLE_EQ(dist, 3);
    EXPECT_FALSE(PointInFrustum({0, 0, 0}, dist, f));  // behind the near plane
    EXPECT_EQ(dist, 0);
    EXPECT_FALSE(PointInFrustum({2, 0, -4}, dist, f));
    EXPECT_EQ(dist, 0);
    EXPECT_TRUE(PointInFrustum({1, 1, -11}, dist, f));  // on the corner of the volume
    EXPECT_DOUBLE_EQ(dist, 10);
}

TEST(RangeUtils, RangeInFrustum) {
    const TFrustumVolume f = BoxFrustum();
    struct Case {
        TRange3D r;
        bool visible;
        double dist;
    };
    const Case cases[] = {
        {{-0.5, -0.5, -6, 0.5, 0.5, -3}, true, 2},         // inside: depth of the nearest corner
        {{-0.5, -0.5, 0, 0.5, 0.5, 2}, false, 0},          // behind the near plane
        {{-0.5, -0.5, -1 - 5e-8, 0.5, 0.5, 0}, false, 0},  // less than 1e-7 in front of it
        {{-0.5, -0.5, -30, 0.5, 0.5, -11}, false, 0},      // on and beyond the far plane
        {{0.5, -0.5, -6, 3, 0.5, -3}, true, 2},            // crossing a side plane
        {{1.5, -0.5, -6, 3, 0.5, -3}, false, 2},           // beside the view
        {{-0.5, -0.5, -6, 0.5, 0.5, 3}, true, 5},          // from behind the near plane into the view
        // Spanning the whole depth with no corner between near and far: the camera is
        // inside the box, which is in view.
        {{-5, -5, -30, 5, 5, 5}, true, 0},
        {{3, -5, -30, 5, 5, 5}, false, 0},  // spanning the depth, beside the view
    };
    for (const Case& c : cases) {
        double dist = -1;
        EXPECT_EQ(Range3DInFrustum(c.r, dist, f), c.visible) << c.r.Xmin << " " << c.r.Zmin << " " << c.r.Zmax;
        EXPECT_DOUBLE_EQ(dist, c.dist) << c.r.Xmin << " " << c.r.Zmin << " " << c.r.Zmax;
    }
}

TEST(RangeUtils, RangeInFrustumScanStopsAfterTheFirstQualifyingRun) {
    // A frustum whose near-plane value -y - z depends on y, so that corners at the same
    // z differ. Scan order: (Ymin, Zmin) qualifies with 8, (Ymin, Zmax) does not and ends
    // the scan, so the nearer (Ymax, Zmin) corner with 4 is not looked at.
    TFrustumVolume f = BoxFrustum();
    f[4] = {0, 1, 1, 10};
    f[5] = {0, -1, -1, 0};
    const TRange3D box{-0.5, 0, -8, 0.5, 4, 0};
    double dist = -1;
    EXPECT_TRUE(Range3DInFrustum(box, dist, f));
    EXPECT_DOUBLE_EQ(dist, 8);
    // The all-corner form looks at every corner.
    EXPECT_TRUE(Range3DInFrustumAll(box, dist, f));
    EXPECT_DOUBLE_EQ(dist, 4);
}

TEST(RangeUtils, RangeInFrustumAll) {
    const TFrustumVolume f = BoxFrustum();
    struct Case {
        TRange3D r;
        bool visible;
        double dist;
    };
    const Case cases[] = {
        {{-0.5, -0.5, -6, 0.5, 0.5, -3}, true, 2},
        {{-0.5, -0.5, 0, 0.5, 0.5, 2}, false, 0},
        {{-0.5, -0.5, -30, 0.5, 0.5, -11}, false, 0},
        {{1.5, -0.5, -6, 3, 0.5, -3}, false, 2},
        {{-5, -5, -30, 5, 5, 5}, true, 0},
        {{3, -5, -30, 5, 5, 5}, false, 0},
    };
    for (const Case& c : cases) {
        double dist = -1;
        EXPECT_EQ(Range3DInFrustumAll(c.r, dist, f), c.visible) << c.r.Xmin << " " << c.r.Zmin;
        EXPECT_DOUBLE_EQ(dist, c.dist) << c.r.Xmin << " " << c.r.Zmin;
    }
}

TEST(RangeUtils, PointSets) {
    const TVector3F U{1, 0, 0}, V{0, 1, 0};
    const TVector3DArray rect = RectanglePoints({1, 1, 0}, U, V, 4, 2, false);
    EXPECT_EQ(rect, (TVector3DArray{{1, 1, 0}, {5, 1, 0}, {5, 3, 0}, {1, 3, 0}}));
    EXPECT_EQ(RectanglePoints({1, 1, 0}, U, V, 4, 2, true),
              (TVector3DArray{{-1, 0, 0}, {3, 0, 0}, {3, 2, 0}, {-1, 2, 0}}));
    EXPECT_EQ(RhombusPoints({0, 0, 5}, U, V, 4, 2), (TVector3DArray{{2, 0, 5}, {0, 1, 5}, {-2, 0, 5}, {0, -1, 5}}));
    // Lengths times directions are formed in single precision.
    const TVector3DArray r01 = RectanglePoints({0, 0, 0}, U, V, 0.1, 0.1, false);
    EXPECT_EQ(r01[1].x, static_cast<double>(0.1f));

    const TVector3DArray sq = RegularPolygonPoints({0, 0, 0}, U, V, 4, 1, 0, true);
    ASSERT_EQ(sq.size(), 4u);
    ExpectNear(sq[0], {0, 1, 0}, 1e-7);
    ExpectNear(sq[1], {-1, 0, 0}, 1e-7);
    ExpectNear(sq[2], {0, -1, 0}, 1e-7);
    ExpectNear(sq[3], {1, 0, 0}, 1e-7);
    const TVector3DArray big = RegularPolygonPoints({0, 0, 0}, U, V, 4, 1, 0, false);
    EXPECT_NEAR(Vec3DLength(big[0]), 1 / std::cos(Pi / 4), 1e-6);
    const TVector3DArray hex = RegularPolygonPoints({1, 2, 3}, U, V, 6, 2, Pi / 6, true);
    ASSERT_EQ(hex.size(), 6u);
    for (const TVector3D& p : hex) EXPECT_NEAR(Vec3DDistance(p, {1, 2, 3}), 2, 1e-6);
    ExpectNear(hex[0], {1 + 2 * std::cos(Pi / 2), 2 + 2 * std::sin(Pi / 2), 3}, 1e-6);
    EXPECT_TRUE(RegularPolygonPoints({0, 0, 0}, U, V, 0, 1, 0, true).empty());
    EXPECT_TRUE(RegularPolygonPoints({0, 0, 0}, U, V, -3, 1, 0, true).empty());
}

TEST(RangeUtils, PointText) {
    struct Case {
        TVector3D v;
        int decimals;
        char separator;
        const char* text;
    };
    const Case cases[] = {
        {{1.234, -5.678, 0}, 1, '.', "1.2,-5.7,0"},
        {{1.234, -5.678, 0}, 1, ',', "1,2,-5,7,0"},
        {{2.5, -2.5, 0.49}, 0, '.', "3,-3,0"},  // halves away from zero
        {{1234.5678, 0.125, -0.004}, 2, '.', "1234.57,0.13,0"},
        {{1e20, 1e-5, 123456789012345678.0}, 6, '.', "1E20,1E-5,1.23456789012346E17"},
        {{0.0001, 100000000000000.0, 1.5e-7}, 8, '.', "0.0001,100000000000000,1.5E-7"},
        {{1234, 0, 0}, -2, '.', "1200,0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << (&c - cases));
        EXPECT_EQ(Vec3DToText(c.v, c.decimals, c.separator), c.text);
    }
    EXPECT_EQ(Vec3DToText({std::nan(""), INFINITY, -INFINITY}, 2), "NAN,INF,-INF");
}

}  // namespace
}  // namespace cvp
