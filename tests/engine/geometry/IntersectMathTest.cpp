/*
 * Checks the line, plane, segment, bilinear patch and box side routines against inputs whose
 * answers can be worked out by hand. Most routines return a success flag and write the result
 * through reference arguments; IntersectSegments3D instead returns a record with the points and
 * their parameters on both segments. Many cases come in pairs on either side of a limit, so that a
 * changed tolerance or a changed rule for end points shows up. No state is shared between the
 * tests.
 */
#include <gtest/gtest.h>

#include "tests/support/EngineExpect.h"

#include <cmath>

#include "engine/geometry/IntersectMath.h"

namespace cvp {
namespace {

using test::ExpectNear;

TEST(IntersectLines3D, CrossingLinesMeetAtTheClosedFormPoint) {
    TVector3D I;
    // Each line is a point followed by a direction. The last argument chooses between infinite
    // lines (true) and rays (false).
    ASSERT_TRUE(IntersectLines3D({0, 0, 0}, {1, 0, 0}, {3, -2, 0}, {0, 1, 0}, I, true));
    ExpectNear(I, {3, 0, 0});
    // As rays: the second ray points away from the crossing.
    EXPECT_FALSE(IntersectLines3D({0, 0, 0}, {1, 0, 0}, {3, -2, 0}, {0, -1, 0}, I, false));
    EXPECT_FALSE(IntersectLines3D({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, I, true));  // parallel
}

TEST(IntersectLines3D, SharedStartPointIsTheAnswerWhateverTheRayDirections) {
    TVector3D I;
    // The shared start is returned as it stands, before any question of ray direction.
    ASSERT_TRUE(IntersectLines3D({1, 2, 3}, {1, 0, 0}, {1, 2, 3}, {0, -1, 0}, I, false));
    ExpectNear(I, {1, 2, 3});
    // Parallel directions still fail, even though both lines start at the same point.
    EXPECT_FALSE(IntersectLines3D({1, 2, 3}, {1, 0, 0}, {1, 2, 3}, {-2, 0, 0}, I, true));
}

TEST(IntersectLines3D, SkewThresholdIsAbsolute) {
    TVector3D I;
    // |(D1 x D2).(P2 - P1)| = 0.02: skew.
    EXPECT_FALSE(IntersectLines3D({0, 0, 0}, {1, 0, 0}, {0, 0, 0.02}, {0, 1, 0}, I, true));
    // The same geometry with directions of length 0.1: 0.0002, accepted.
    EXPECT_TRUE(IntersectLines3D({0, 0, 0}, {0.1, 0, 0}, {0, 0, 0.02}, {0, 0.1, 0}, I, true));
}

TEST(IntersectLines3D, RayToleranceBehindTheStart) {
    TVector3D I;
    // The lines cross at x = 0, just behind the start of the first ray. A distance of 5e-8 behind
    // it is still accepted, while 2e-7 is not.
    EXPECT_TRUE(IntersectLines3D({5e-8, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, I, false));
    EXPECT_FALSE(IntersectLines3D({2e-7, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, I, false));
}

TEST(IntersectSegmentLine3D, PointMustLieOnTheSegment) {
    TVector3D I;
    EXPECT_TRUE(IntersectSegmentLine3D({0, 0, 0}, {4, 0, 0}, {0, 1, 0}, {2, -1, 0}, I, true));
    ExpectNear(I, {2, 0, 0});
    // This line crosses the x axis at 5, past the segment's end at 4, so there is no answer; the
    // crossing at 2 above lies within it.
    EXPECT_FALSE(IntersectSegmentLine3D({0, 0, 0}, {4, 0, 0}, {0, 1, 0}, {5, -1, 0}, I, true));
}

TEST(IntersectLinePlane, AllFormsAgreeAndParallelLinesFail) {
    const TVector3D D{1, 1, 1}, Q{0, 0, 0}, N{0, 0, 1};
    TVector3D I1, I2, I3;
    // All three calls describe the plane z = 2: by a point on it, by a normal with constant -2,
    // and by the packed equation. The constant is d in N.P + d = 0, so it is the height with its
    // sign reversed. The equation form also takes the line's point before its direction.
    ASSERT_TRUE(IntersectLinePlane(D, Q, N, {5, 5, 2}, I1));
    ASSERT_TRUE(IntersectLinePlaneND(D, Q, N, -2, I2));
    ASSERT_TRUE(IntersectLinePlaneEq({0, 0, 1, -2}, Q, D, I3));
    ExpectNear(I1, {2, 2, 2});
    ExpectNear(I2, {2, 2, 2});
    ExpectNear(I3, {2, 2, 2});
    TVector3F IF;
    ASSERT_TRUE(IntersectLinePlane3F({1, 1, 1}, {0, 0, 0}, {0, 0, 1}, {5, 5, 2}, IF));
    EXPECT_FLOAT_EQ(IF.x, 2);
    EXPECT_FALSE(IntersectLinePlane({1, 0, 0}, Q, N, {0, 0, 2}, I1));
}

TEST(IntersectLinePlane, NaNPointIsReportedAsFailureButWritten) {
    TVector3D I;
    // The NaN spreads into the result, and the output is overwritten although the call returns
    // false. A caller must look at the flag before using I.
    EXPECT_FALSE(IntersectLinePlane({0, 0, 1}, {NAN, 0, 0}, {0, 0, 1}, {0, 0, 0}, I));
    EXPECT_TRUE(std::isnan(I.x));
}

TEST(IntersectPlanes, LineLiesOnBothPlanesForEveryEliminationAxis) {
    struct Case {
        TVector3D N1, N2;
        double d1, d2;
    };
    const Case cases[] = {{{2, 1, 0}, {0, 1, 1}, -3, 1},     // x eliminated
                          {{0, 3, 1}, {1, 0, 1}, 2, -5},     // y
                          {{1, 0, 4}, {0, 1, -1}, -1, 0.5},  // z
                          {{1, 1, 0}, {1, -1, 0}, 0, -2}};   // h*l on both sides
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << (&c - cases));
        TVector3D Dir, P;
        ASSERT_TRUE(IntersectPlanes(c.N1, c.N2, c.d1, c.d2, Dir, P));
        // Any point of the common line would be right, so P is put into both plane equations
        // instead of being compared with a fixed point.
        EXPECT_NEAR(c.N1.x * P.x + c.N1.y * P.y + c.N1.z * P.z + c.d1, 0, 1e-9);
        EXPECT_NEAR(c.N2.x * P.x + c.N2.y * P.y + c.N2.z * P.z + c.d2, 0, 1e-9);
        EXPECT_NEAR(std::sqrt(Dir.x * Dir.x + Dir.y * Dir.y + Dir.z * Dir.z), 1, 1e-12);
        EXPECT_NEAR(Dir.x * c.N1.x + Dir.y * c.N1.y + Dir.z * c.N1.z, 0, 1e-12);
    }
    TVector3D Dir, P;
    // The normals differ in length but are parallel, so there is no common line.
    EXPECT_FALSE(IntersectPlanes({0, 0, 1}, {0, 0, 2}, 0, 1, Dir, P));
    // The arguments are both normals, then a point of each plane. The planes are z = 3 and x = 2,
    // which leaves y free and therefore unchecked.
    ASSERT_TRUE(IntersectPlanesPointNormal({0, 0, 1}, {1, 0, 0}, {0, 0, 3}, {2, 0, 0}, Dir, P));
    EXPECT_NEAR(P.z, 3, 1e-12);
    EXPECT_NEAR(P.x, 2, 1e-12);
}

TEST(IntersectSegmentPlane, EndPointCountsAndParallelSegmentsDoNot) {
    TVector3D I;
    EXPECT_TRUE(IntersectSegmentPlane({0, 0, 1}, {0, 0, 1}, {0, 0, 0}, {0, 0, 1}, I));
    ExpectNear(I, {0, 0, 1});
    // The segment stops at z = 0.5, short of the plane at z = 1; ending exactly on it, as above,
    // counts as a hit.
    EXPECT_FALSE(IntersectSegmentPlane({0, 0, 1}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0.5}, I));
    EXPECT_FALSE(IntersectSegmentPlane({0, 0, 1}, {0, 0, 1}, {0, 0, 2}, {1, 0, 2}, I));
    EXPECT_FALSE(IntersectSegmentPlane({0, 0, 1}, {0, 0, 1}, {0, 0, 2}, {0, 0, 2}, I));  // zero length
}

TEST(IntersectSegments3D, OverlapAndSharedEnds) {
    T3DIntersection r = IntersectSegments3D({0, 0, 0}, {10, 0, 0}, {2, 0, 0}, {5, 0, 0});
    ASSERT_EQ(r.IPoints.size(), 2u);
    EXPECT_TRUE(r.Coincident);
    ExpectNear(r.IPoints[0], {2, 0, 0});
    // Parameters are fractions of each segment's own length: x = 2 is 0.2 of the first segment and
    // the very start of the second.
    EXPECT_DOUBLE_EQ(r.Params1[0], 0.2);
    EXPECT_DOUBLE_EQ(r.Params2[0], 0);
    ExpectNear(r.IPoints[1], {5, 0, 0});
    EXPECT_DOUBLE_EQ(r.Params1[1], 0.5);
    EXPECT_DOUBLE_EQ(r.Params2[1], 1);

    // A shared start point wins over the overlap: the segments coincide from 0 to 5, yet one point
    // comes back and Coincident is false. That flag alone does not rule out an overlap.
    r = IntersectSegments3D({0, 0, 0}, {10, 0, 0}, {0, 0, 0}, {5, 0, 0});
    ASSERT_EQ(r.IPoints.size(), 1u);
    EXPECT_FALSE(r.Coincident);
    EXPECT_EQ(r.Params1[0], 0);
    EXPECT_EQ(r.Params2[0], 0);

    // The first segment lies within the second.
    r = IntersectSegments3D({2, 0, 0}, {4, 0, 0}, {0, 0, 0}, {10, 0, 0});
    ASSERT_EQ(r.IPoints.size(), 2u);
    EXPECT_TRUE(r.Coincident);
    EXPECT_DOUBLE_EQ(r.Params2[0], 0.2);
    EXPECT_DOUBLE_EQ(r.Params2[1], 0.4);

    // Parallel and apart: nothing.
    EXPECT_FALSE(IntersectSegments3D({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}).Intersect);
}

TEST(IntersectSegments3D, CrossingAndSkewSegments) {
    T3DIntersection r = IntersectSegments3D({0, 0, 0}, {4, 0, 0}, {1, -1, 0}, {1, 3, 0});
    ASSERT_EQ(r.IPoints.size(), 1u);
    ExpectNear(r.IPoints[0], {1, 0, 0});
    EXPECT_DOUBLE_EQ(r.Params1[0], 0.25);
    EXPECT_DOUBLE_EQ(r.Params2[0], 0.25);
    // In parallel planes one apart: the point of the first segment.
    r = IntersectSegments3D({0, 0, 0}, {4, 0, 0}, {1, -1, 1}, {1, 3, 1});
    ASSERT_EQ(r.IPoints.size(), 1u);
    ExpectNear(r.IPoints[0], {1, 0, 0});
    EXPECT_FALSE(IntersectSegments3D({0, 0, 0}, {4, 0, 0}, {5, -1, 0}, {5, 3, 0}).Intersect);
}

TEST(BilinearPatchParams, SquareParallelogramAndGeneralPatch) {
    // The start values lie outside 0..1, so outputs left unwritten could not pass.
    double u = -1, v = -1;
    // u runs from the first corner to the second and v from the first to the fourth, so on the
    // unit square they equal x and y.
    ASSERT_TRUE(BilinearPatchParams({0.25, 0.5, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, u, v));
    EXPECT_NEAR(u, 0.25, 1e-12);
    EXPECT_NEAR(v, 0.5, 1e-12);
    ASSERT_TRUE(BilinearPatchParams({1, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, u, v));
    // At a corner the parameters must be exactly 1, without a rounding error.
    EXPECT_EQ(u, 1);
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(BilinearPatchParams({1.5, 0.5, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, u, v));

    // A trapezoid: P(u, v) = (1-u)(1-v)C0 + u(1-v)C1 + uv C2 + (1-u)v C3.
    // One edge ratio 1 (a trapezoid), then a general quadrilateral (the quadratic case).
    const TVector3D C0{0, 0, 0}, C1{4, 0, 0}, C3{1, 2, 0};
    // With (3, 2, 0) the upper edge is parallel to the lower one; with (3, 3, 0) no two edges are
    // parallel. Each point is built from known parameters, which the routine has to recover.
    for (const TVector3D& C2 : {TVector3D{3, 2, 0}, TVector3D{3, 3, 0}})
        for (auto [pu, pv] : {std::pair{0.3, 0.6}, std::pair{0.8, 0.1}, std::pair{0.5, 0.9}}) {
            TVector3D P;
            for (int k = 0; k < 3; ++k)
                P[k] = (1 - pu) * (1 - pv) * C0[k] + pu * (1 - pv) * C1[k] + pu * pv * C2[k] + (1 - pu) * pv * C3[k];
            ASSERT_TRUE(BilinearPatchParams(P, C0, C1, C2, C3, u, v));
            EXPECT_NEAR(u, pu, 1e-9);
            EXPECT_NEAR(v, pv, 1e-9);
        }
}

TEST(BilinearPatchParams, CollapsedEdgeAnswersInTheCallersCornerRoles) {
    // C0 = C1: a triangle; P(u, v) over the given corners.
    const TVector3D C0{0, 0, 0}, C1{0, 0, 0}, C2{2, 2, 0}, C3{0, 2, 0};
    const double pu = 0.5, pv = 0.5;
    TVector3D P;
    for (int k = 0; k < 3; ++k)
        P[k] = (1 - pu) * (1 - pv) * C0[k] + pu * (1 - pv) * C1[k] + pu * pv * C2[k] + (1 - pu) * pv * C3[k];
    double u, v;
    // The point is (0.5, 1, 0). With the first two corners equal, u still has to be measured in
    // the order in which the caller gave the corners.
    ASSERT_TRUE(BilinearPatchParams(P, C0, C1, C2, C3, u, v));
    EXPECT_NEAR(u, pu, 1e-9);
    EXPECT_NEAR(v, pv, 1e-9);
    // Three equal corners leave only a line, on which u and v cannot be determined.
    EXPECT_FALSE(BilinearPatchParams({1, 1, 0}, C0, C0, C2, C0, u, v));
}

TEST(BoxSides, PlaneAndCylinder) {
    const TRange3D box{0, 0, 0, 1, 1, 1};
    // Inside means the side opposite the normal: the box lies below the plane z = 2, whose normal
    // points up.
    EXPECT_EQ(PlaneRangeSide({0, 0, 2}, {0, 0, 1}, box, 1e-4), BoxSideInside);
    EXPECT_EQ(PlaneRangeSide({0, 0, -2}, {0, 0, 1}, box, 1e-4), BoxSideOutside);
    EXPECT_EQ(PlaneRangeSide({0, 0, 0.5}, {0, 0, 1}, box, 1e-4), BoxSideIntersect);
    EXPECT_EQ(PlaneRangeSide({0, 0, 1}, {0, 0, 1}, box, 1e-4), BoxSideIntersect);  // touching face

    EXPECT_EQ(Range3DCylinderSide(box, {0.5, 0.5, 0}, {0, 0, 1}, 5, 1e-4), BoxSideInside);
    // The axis runs along one edge of the box: the corners on it are at distance 0 and the others
    // at 1 or more, so a radius of 0.6 separates them.
    EXPECT_EQ(Range3DCylinderSide(box, {0, 0, 0}, {0, 0, 1}, 0.6, 1e-4), BoxSideIntersect);
    // All corners are sqrt(0.5), about 0.707, from the axis and so beyond 0.6, although the
    // cylinder runs through the middle of the box.
    EXPECT_EQ(Range3DCylinderSide(box, {0.5, 0.5, 0}, {0, 0, 1}, 0.6, 1e-4), BoxSideOutside);  // corners only
    // Corners only: a thin cylinder through a large box counts as outside.
    EXPECT_EQ(Range3DCylinderSide({-10, -10, -10, 10, 10, 10}, {0, 0, 0}, {0, 0, 1}, 0.1, 1e-4), BoxSideOutside);
}

}  // namespace
}  // namespace cvp
