/*
 * Checks the free functions for vectors, angles, planes, projections and polygons, with the weight
 * on degenerate input and on values exactly at a tolerance. Functions return their result
 * directly, and some also report through a reference argument, such as a parallel flag, a line
 * parameter or a plane distance. Zero-length vectors, collinear points and empty polygons have
 * defined results, often zero, which a caller may be unable to tell from a real one. Exact
 * comparison is used for results without rounding, and near comparison where square roots or
 * trigonometry enter.
 */
#include "engine/foundation/VectorArithmetic.h"

#include <gtest/gtest.h>

#include "tests/support/EngineExpect.h"

#include <cmath>
#include <limits>

namespace cvp {
namespace {

using test::ExpectNear;

// A vector must be longer than 1e-7 to be scaled to unit length. Otherwise the result is the zero
// vector, not the short input, so a caller can recognise a missing direction by comparing with
// zero.
TEST(VectorArithmetic, NormalizeAtTheLengthTolerance) {
    EXPECT_EQ(Vec3DNormalize({1e-8, 0, 0}), (TVector3D{0, 0, 0}));
    EXPECT_EQ(Vec3DNormalize({2e-7, 0, 0}), (TVector3D{1, 0, 0}));
    EXPECT_EQ(Vec3DNormalize({1e-7, 0, 0}), (TVector3D{0, 0, 0}));  // not longer than the tolerance
    EXPECT_EQ(Vec3DNormalize({0, 0, 0}), (TVector3D{0, 0, 0}));
    ExpectNear(Vec3DNormalize({3, 0, 4}), {0.6, 0, 0.8});
    EXPECT_EQ(Vec2DNormalize({0, -5}), (TVector2D{0, -1}));
    EXPECT_EQ(Vec3FNormalize({0, 0, 1e-8f}), (TVector3F{0, 0, 0}));
    const TVector3F f = Vec3DNormalizeTo3F({1, 1, 0});
    EXPECT_EQ(f.x, static_cast<float>(1 / std::sqrt(2.0)));
}

TEST(VectorArithmetic, SingleFunctionsComputeInDouble) {
    // (1 + 2^-12)^2 - 1 is 2^-11 + 2^-24 exactly; in single arithmetic the square would
    // lose its last bit and give 2^-11.
    const float a = 1.0f + std::ldexp(1.0f, -12);
    // With these inputs the x component is a*a - 1*1, the expression worked out above. Its exact
    // value still fits in a single, so the final narrowing changes nothing.
    const TVector3F c = Vec3FCross({0, a, 1}, {0, 1, a});
    EXPECT_EQ(c.x, std::ldexp(1.0f, -11) + std::ldexp(1.0f, -24));
    // The dot product comes back as a double: a*a needs 25 significant bits, one more than a
    // single holds.
    EXPECT_EQ(Vec3FDot({a, 0, 0}, {a, 0, 0}), static_cast<double>(a) * a);
    EXPECT_EQ(Vec3FDistance({0, 0, 0}, {3, 4, 0}), 5.0f);
}

TEST(VectorArithmetic, BasicArithmetic) {
    EXPECT_EQ(Vec3DCross({1, 0, 0}, {0, 1, 0}), (TVector3D{0, 0, 1}));
    // Worked by component: 3*7 - 4*6 = -3, 4*5 - 2*7 = 6 and 2*6 - 3*5 = -3.
    EXPECT_EQ(Vec3DCross({2, 3, 4}, {5, 6, 7}), (TVector3D{-3, 6, -3}));
    EXPECT_EQ(Vec3DDot({1, 2, 3}, {4, -5, 6}), 12);
    EXPECT_EQ(Vec3DMidPoint({0, 2, 4}, {2, 4, 6}), (TVector3D{1, 3, 5}));
    // The second point is the fixed centre and each axis scales its offset of 2: 1 + 2*2 = 5, 1 +
    // 2*3 = 7 and 1 + 2*0 = 1. A factor of 0 flattens the point onto the centre's coordinate.
    EXPECT_EQ(ScalePoint3D({3, 3, 3}, {1, 1, 1}, 2, 3, 0), (TVector3D{5, 7, 1}));
    EXPECT_EQ(ScalePoint2D({3, 3}, {1, 1}, -1, 0.5), (TVector2D{-1, 2}));
    EXPECT_EQ(ScalePointUniform3D({3, 1, 1}, {1, 1, 1}, 2), (TVector3D{5, 1, 1}));
    EXPECT_EQ(TriangleCentroid({0, 0, 0}, {3, 0, 0}, {0, 3, 3}), (TVector3D{1, 1, 1}));
    EXPECT_EQ(Vec3DScaleXYZ({1, 2, 3}, 2, 3, 4), (TVector3D{2, 6, 12}));
    // The first argument is the direction and the second the vector being projected. The
    // direction's length cancels out, and a zero direction gives the zero vector instead of a
    // division by zero.
    EXPECT_EQ(Vec3DProjection({2, 0, 0}, {5, 7, 1}), (TVector3D{5, 0, 0}));
    EXPECT_EQ(Vec3DProjection({0, 0, 0}, {5, 7, 1}), (TVector3D{0, 0, 0}));
    EXPECT_EQ(Vec2DProjection({0, 3}, {4, -2}), (TVector2D{0, -2}));
}

TEST(VectorArithmetic, ComparisonsAreStrict) {
    // The tolerance applies to each component, not to the distance: this offset is 0.75 long, yet
    // it passes with 0.6 because no component differs by more than 0.5.
    EXPECT_TRUE(Vec3DEqualTol({0, 0, 0}, {0.5, -0.5, 0.25}, 0.6));
    EXPECT_FALSE(Vec3DEqualTol({0, 0, 0}, {0.5, 0, 0}, 0.5));
    EXPECT_FALSE(Vec2DEqualTol({0, 0}, {0, 0.25}, 0.25));
    EXPECT_TRUE(Vec4FEqualTol({1, 2, 3, 4}, {1, 2, 3, 4.5f}, 0.75));
    EXPECT_FALSE(Vec4FEqualTol({1, 2, 3, 4}, {1, 2, 3, 4.5f}, 0.5));
    EXPECT_TRUE(Vec3DIsZeroTol({1e-9, -1e-9, 0}, 1e-8));
    EXPECT_FALSE(Vec3DIsZeroTol({0, 0, 1e-8}, 1e-8));
    // A comparison with NaN is false, so a NaN component makes vectors unequal whatever the
    // tolerance.
    EXPECT_FALSE(Vec3DEqualTol({std::nan(""), 0, 0}, {0, 0, 0}, 1));
    // Two planes equal up to the sign of normal and distance.
    EXPECT_TRUE(Vec3FEqualAbsTol({0, 0, 1}, {0, 0, -1}, 5, -5, 1e-4));
    // An opposite normal is accepted only when the distances agree in size as well; 5 against 6 is
    // a different plane.
    EXPECT_FALSE(Vec3FEqualAbsTol({0, 0, 1}, {0, 0, -1}, 5, 6, 1e-4));
    EXPECT_FALSE(Vec3FEqualAbsTol({0, 1, 0}, {0, 0, 1}, 5, 5, 1e-4));
}

TEST(VectorArithmetic, Distances) {
    // The line has no ends: the foot of the perpendicular is at x = 5, past the second point at 2,
    // and the distance is sqrt(3*3 + 4*4) = 5.
    EXPECT_DOUBLE_EQ(PointLineDistanceAB({0, 0, 0}, {2, 0, 0}, {5, 3, 4}), 5);
    EXPECT_EQ(PointLineDistanceAB({1, 1, 1}, {1, 1, 1}, {5, 3, 4}), 0);  // degenerate line
    EXPECT_DOUBLE_EQ(PointLineDistance3D({0, 0, 1}, {0, 0, 1}, {3, 4, 10}), 5);
    // A zero direction yields 0, the same value as for a point on the line, so callers have to
    // rule it out themselves if the difference matters.
    EXPECT_EQ(PointLineDistance3D({0, 0, 1}, {0, 0, 0}, {3, 4, 10}), 0);
    // The sign tells the side of the plane: -3 lies 4 below the plane point's height of 1 along
    // the normal.
    EXPECT_DOUBLE_EQ(PointPlaneDistance3D({1, 2, -3}, {0, 0, 1}, {7, 7, 1}), -4);
    EXPECT_DOUBLE_EQ(PointPlaneDistance3F({1, 2, 5}, {0, 0, 1}, {7, 7, 1}), 4);
    // The normal is used at its given length: 2*3 - 1 = 5, while the true distance would be half
    // that. The result is a length only for a normalised plane.
    EXPECT_EQ(PlaneSignedDistance({0, 0, 2, -1}, {9, 9, 3}), 5);
    EXPECT_DOUBLE_EQ(Vec3DDistance({1, 1, 1}, {4, 5, 1}), 5);
    EXPECT_DOUBLE_EQ(Vec2DDistance({1, 1}, {4, 5}), 5);
}

TEST(VectorArithmetic, Angles) {
    const TVector3D x{1, 0, 0}, negY{0, -1, 0}, z{0, 0, 1};
    // The axis decides which way is counted. Seen from +z, the turn from x to -y is three quarters
    // counter-clockwise; with the axis reversed it is one quarter. The signed form reports the
    // first case as -Pi/2.
    EXPECT_DOUBLE_EQ(Vec3DAngle2Pi(x, negY, z), 3 * Pi / 2);
    EXPECT_DOUBLE_EQ(Vec3DAngle2Pi(x, negY, {0, 0, -1}), Pi / 2);
    EXPECT_DOUBLE_EQ(Vec3DAngle2Pi(x, negY, {0, 0, -7}), Pi / 2);  // only the sign of R matters
    EXPECT_DOUBLE_EQ(Vec3DSignedAngle(x, negY, z), -Pi / 2);
    EXPECT_DOUBLE_EQ(Vec3DSignedAngleF(x, negY, ZAxis3F), -Pi / 2);
    EXPECT_EQ(Vec3DAngle2Pi(x, {-2, 0, 0}, z), Pi);
    EXPECT_EQ(Vec3DAngle2Pi(x, x, z), 0);
    EXPECT_EQ(Vec3DAngle2Pi(x, {0, 0, 0}, z), 0);
    // Opposite vectors have a zero cross product and therefore no side; the signed form settles on
    // +Pi, never -Pi, for this input.
    EXPECT_EQ(Vec3DSignedAngle(x, {-1, 0, 0}, z), Pi);
    EXPECT_DOUBLE_EQ(Vec3FAngle2Pi({1, 0, 0}, {0, -1, 0}, {0, 0, 1}), 3 * Pi / 2);
    EXPECT_DOUBLE_EQ(Vec2DAngle2Pi({1, 0}, {0, -1}), 3 * Pi / 2);
    EXPECT_DOUBLE_EQ(Vec2DAngle2Pi({1, 0}, {-1, 1}), 3 * Pi / 4);
    EXPECT_DOUBLE_EQ(Vec3DAngle({1, 0, 0}, {1, 1, 0}), Pi / 4);
    EXPECT_EQ(Vec3DAngle({0, 0, 0}, {1, 1, 0}), 0);
    EXPECT_DOUBLE_EQ(Vec2DAngle({2, 0}, {-1, 0}), Pi);
    // The cosine is clamped, so equal vectors never give NaN whatever the rounding.
    for (double v : {0.1, 0.3, 1.7, 3.3, 1e-3, 123.456}) {
        // The bound is 1e-7 and not 0 because acos magnifies rounding near 1: a cosine short by
        // 1e-16 already gives an angle of about 1.4e-8. A NaN would fail the test a >= 0.
        const double a = Vec3DAngle({v, v, v}, {v, v, v});
        EXPECT_TRUE(a >= 0 && a < 1e-7) << v;
        // The full-circle form must also stay near 0 here; a stray sign in the axis test would
        // otherwise give an angle just under 2 Pi.
        const double b = Vec3DAngle2Pi({v, 2 * v, v}, {v, 2 * v, v}, {0, 0, 1});
        EXPECT_TRUE(b >= 0 && b < 1e-7) << v;
    }
}

// Directions 1e-9 off the x axis show why a bare arc cosine is not enough: their cosine rounds to
// 1 and the small angle would vanish. Below the axis the result wraps to just under 2 Pi instead
// of going negative.
TEST(VectorArithmetic, PolarAngle) {
    struct Case {
        TVector2D u;
        double expected;
    };
    const Case cases[] = {
        {{1, -1e-9}, TwoPi - 1e-9},
        {{-1, 1e-9}, Pi - 1e-9},
        {{1, 1e-9}, 1e-9},
        {{1, 0}, 0},
        {{0, 1}, Pi / 2},
        {{0, -1}, 3 * Pi / 2},
        {{-1, 0}, Pi},
        {{std::sqrt(0.5), -std::sqrt(0.5)}, 7 * Pi / 4},
    };
    for (const Case& c : cases) EXPECT_NEAR(Vec2DPolarAngle(c.u), c.expected, 1e-15) << c.u.x << "," << c.u.y;
}

TEST(VectorArithmetic, SignedAngleChecked) {
    bool parallel = true;
    // The flag reports whether the cross product of the two vectors runs along the given axis, and
    // the angle has meaning only when it is true. Swapping the vectors flips the sign of the angle
    // but leaves the flag true.
    EXPECT_DOUBLE_EQ(Vec3DSignedAngleChecked({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, parallel), Pi / 2);
    EXPECT_TRUE(parallel);
    EXPECT_DOUBLE_EQ(Vec3DSignedAngleChecked({0, 1, 0}, {1, 0, 0}, {0, 0, 1}, parallel), -Pi / 2);
    EXPECT_TRUE(parallel);
    EXPECT_EQ(Vec3DSignedAngleChecked({1, 0, 0}, {0, 1, 0}, {1, 0, 0}, parallel), 0);
    EXPECT_FALSE(parallel);
    // Set back to true so that the false below must come from the call. A zero vector is rejected,
    // even though its cross product is zero just like that of the parallel pair accepted further
    // down.
    parallel = true;
    EXPECT_EQ(Vec3DSignedAngleChecked({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, parallel), 0);
    EXPECT_FALSE(parallel);
    // Parallel vectors have a zero cross product, which is parallel to every axis.
    EXPECT_EQ(Vec3DSignedAngleChecked({1, 0, 0}, {-3, 0, 0}, {0, 1, 0}, parallel), Pi);
    EXPECT_TRUE(parallel);
}

TEST(VectorArithmetic, DirectionRelations) {
    // Parallel ignores orientation, so -5 along x passes, while the same-direction functions
    // refuse an opposed vector.
    EXPECT_TRUE(Vec3DParallel({1, 0, 0}, {-5, 0, 0}, 1e-7));
    EXPECT_FALSE(Vec3DParallel({1, 0, 0}, {1, 1e-3, 0}, 1e-7));
    EXPECT_TRUE(Vec2DParallel({2, 2}, {-1, -1}, 1e-7));
    EXPECT_TRUE(Vec3DSameDirection({1, 0, 0}, {5, 0, 0}, 1e-7));
    EXPECT_FALSE(Vec3DSameDirection({1, 0, 0}, {-5, 0, 0}, 1e-7));
    EXPECT_TRUE(Vec3DSameDirection({0, 0, 0}, {-5, 0, 0}, 1e-7));  // a zero vector goes any way
    EXPECT_FALSE(Vec2DSameDirection({1, 0}, {-1, 0}, 1e-7));
    EXPECT_TRUE(Vec3FSameDirection({0, 2, 0}, {0, 1, 0}, 1e-7));
    EXPECT_TRUE(Vec3FParallel({0, 2, 0}, {0, -1, 0}, 1e-7));
    EXPECT_TRUE(Vec3DPerpendicular({1, 0, 0}, {0, 3, 0}, 1e-7));
    EXPECT_FALSE(Vec3DPerpendicular({1, 0, 0}, {1, 1, 0}, 1e-7));
    EXPECT_FALSE(Vec3DPerpendicular({1, 0, 0}, {2, 0, 0}, 1e-7));  // parallel
    // A zero vector is perpendicular to nothing here, although its dot product is 0; the
    // same-direction test treats it the other way round and accepts it.
    EXPECT_FALSE(Vec3DPerpendicular({0, 0, 0}, {0, 1, 0}, 1e-7));
    EXPECT_TRUE(Vec3FPerpendicular({0, 0, 1}, {1, 0, 0}, 1e-7));
    EXPECT_TRUE(SegmentPerpendicular3D({1, 1, 1}, {1, 3, 1}, {0, 0, 1}));
    EXPECT_FALSE(SegmentPerpendicular3D({1, 1, 1}, {1, 3, 2}, {0, 0, 1}));
}

TEST(VectorArithmetic, PointInRange) {
    const TRange3D unit{0, 0, 0, 1, 1, 1};
    // The tolerance widens the box and its limit is included: 1 + 0.25 equals 1.25 exactly in
    // binary. This differs from the strict vector comparisons above.
    EXPECT_TRUE(PointInRange3D({1.25, 0, 0}, unit, 0.25));
    EXPECT_FALSE(PointInRange3D({1.5, 0, 0}, unit, 0.25));
    EXPECT_TRUE(PointInRange3D({0.5, 0.5, -0.25}, unit, 0.25));
    EXPECT_FALSE(PointInRange3D({0.5, 0.5, -0.3}, unit, 0.25));
    EXPECT_TRUE(PointInRange2D({-0.125, 1.125}, {0, 0, 1, 1}, 0.125));
    EXPECT_FALSE(PointInRange2D({-0.25, 0.5}, {0, 0, 1, 1}, 0.125));
}

TEST(VectorArithmetic, PointInPolygon) {
    const TVector3DArray ccw{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const TVector3DArray cw{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    const TVector3D z{0, 0, 1};
    // The vertex order has to run counter-clockwise as seen from the tip of the normal. The same
    // inner point counts as outside when the order is reversed, and as inside again once the
    // normal is reversed too.
    EXPECT_TRUE(PointInPolygon3D({0.5, 0.5, 0}, z, ccw));
    EXPECT_FALSE(PointInPolygon3D({0.5, 0.5, 0}, z, cw));
    EXPECT_TRUE(PointInPolygon3D({0.5, 0.5, 0}, {0, 0, -1}, cw));
    EXPECT_FALSE(PointInPolygon3D({1.5, 0.5, 0}, z, ccw));
    // Concave L-shape: the notch is outside.
    const TVector3DArray l{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    EXPECT_TRUE(PointInPolygon3D({0.5, 1.5, 0}, z, l));
    EXPECT_FALSE(PointInPolygon3D({1.5, 1.5, 0}, z, l));
    EXPECT_FALSE(PointInPolygon3D({0.5, 0.5, 0}, z, {}));
}

TEST(VectorArithmetic, PointOnLine) {
    const TVector3D o{0, 0, 0}, x{1, 0, 0};
    // The last argument chooses between the whole line and the half that starts at o and runs
    // towards x. The point at 2 passes in both modes, so x at 1 is not an end.
    EXPECT_TRUE(PointOnLine3D({-1, 0, 0}, o, x, 1e-7, true));
    EXPECT_FALSE(PointOnLine3D({-1, 0, 0}, o, x, 1e-7, false));
    EXPECT_TRUE(PointOnLine3D({2, 0, 0}, o, x, 1e-7, true));
    EXPECT_TRUE(PointOnLine3D({2, 0, 0}, o, x, 1e-7, false));
    EXPECT_FALSE(PointOnLine3D({2, 1, 0}, o, x, 1e-7, true));
    EXPECT_TRUE(PointOnLine3D({1e-8, 0, 5e-8}, o, {0, 1, 0}, 1e-7, true));  // coincident points
    double dist = 0;
    EXPECT_TRUE(PointOnPlaneTol({0, 0, 1}, {3, 3, 2}, -2, dist, 1e-7));
    EXPECT_EQ(dist, 0);
    // The distance is 2.5 - 2 = 0.5, equal to the tolerance and therefore refused, but it is still
    // written out, so callers can read it after a false result.
    EXPECT_FALSE(PointOnPlaneTol({0, 0, 1}, {3, 3, 2.5}, -2, dist, 0.5));
    EXPECT_EQ(dist, 0.5);
}

TEST(VectorArithmetic, Planes) {
    const TPlane collinear = PlaneFrom3Points({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
    EXPECT_EQ(collinear, (TPlane{0, 0, 0, 0}));
    // n = (P3 - P2) x (P3 - P1)
    const TPlane p = PlaneFrom3Points({0, 0, 5}, {1, 0, 5}, {0, 1, 5});
    // The absolute value leaves the orientation open. Multiplying by p.c below does the same for
    // the point one unit above the plane: its signed distance is p.c, and p.c squared is 1.
    EXPECT_NEAR(std::fabs(p.c), 1, 1e-15);
    EXPECT_NEAR(PlaneSignedDistance(p, {3, -2, 5}), 0, 1e-14);
    EXPECT_NEAR(PlaneSignedDistance(p, {0, 0, 6}) * p.c, 1, 1e-14);
    // The constant term is minus the dot product of normal and point, -(2*3) = -6, and the normal
    // keeps its length of 2.
    EXPECT_EQ(PlaneFromPointNormal({1, 2, 3}, {0, 0, 2}), (TPlane{0, 0, 2, -6}));
    TPlane tiny{1e-41, 0, 0, 3};
    PlaneNormalize(tiny);
    // A normal this short is not divided by, and the plane comes back unchanged, including its
    // constant term.
    EXPECT_EQ(tiny, (TPlane{1e-41, 0, 0, 3}));
    TPlane big{0, 3, 4, 10};
    PlaneNormalize(big);
    EXPECT_DOUBLE_EQ(big.b, 0.6);
    EXPECT_DOUBLE_EQ(big.c, 0.8);
    // The constant term is divided by the normal's length as well, 10 / 5 = 2; otherwise the plane
    // would shift.
    EXPECT_DOUBLE_EQ(big.d, 2);
}

TEST(VectorArithmetic, Projections) {
    ExpectNear(ProjectPointOnLine3D({1, 1, 0}, {0, 0, 2}, {4, 5, 7}), {1, 1, 7});
    double t = -99;
    ExpectNear(ProjectPointOnSegment3D({0, 0, 0}, {4, 0, 0}, {1, 5, 0}, t), {1, 0, 0});
    // The parameter is the fraction of the way from the first end to the second: 1*4 / (4*4) =
    // 0.25.
    EXPECT_DOUBLE_EQ(t, 0.25);
    ProjectPointOnSegment3D({0, 0, 0}, {0, 2, 0}, {1, 5, 0}, t);
    EXPECT_DOUBLE_EQ(t, 2.5);  // not clamped
    // For a segment of zero length the first end is returned and t is not written, as the
    // surviving -99 shows. Callers need to give t a value beforehand.
    t = -99;
    EXPECT_EQ(ProjectPointOnSegment3D({1, 1, 1}, {1, 1, 1}, {5, 5, 5}, t), (TVector3D{1, 1, 1}));
    EXPECT_EQ(t, -99);
    ExpectNear(Vec3DProjectOnPlane({1, 2, 3}, {0, 0, 1}), {1, 2, 0});
    // Only the normal part of the plane counts here. The constant 100 is ignored, so the point
    // lands on the parallel plane through the origin, unlike the next function, which uses the
    // constant.
    ExpectNear(ProjectPointToPlaneNormal({1, 2, 3}, {0, 1, 0, 100}), {1, 0, 3});
    ExpectNear(ProjectPointToPlane({1, 2, 3}, {0, 0, 1, -1}), {1, 2, 1});
    EXPECT_EQ(ProjectPointToPlane({1, 2, 3}, {0, 0, 0, 5}), (TVector3D{1, 2, 3}));
    ExpectNear(ProjectPointToPlaneAt({1, 2, 3}, {1, 0, 0}, {-4, 0, 0}), {-4, 2, 3});
    const TVector3F f = Vec3FProjectOnPlane({1, 2, 3}, {0, 1, 0});
    EXPECT_EQ(f, (TVector3F{1, 0, 3}));
}

TEST(VectorArithmetic, TrianglesAndPolygons) {
    // The edges (4, 0, 0) and (0, 3, 7) are perpendicular, so the area is half the product of
    // their lengths, 4 and sqrt(58).
    EXPECT_DOUBLE_EQ(TriangleArea3D({0, 0, 0}, {4, 0, 0}, {0, 3, 7}), 0.5 * 4 * std::sqrt(9.0 + 49.0));
    // Three times the volume of the tetrahedron, signed by the side of D.
    EXPECT_DOUBLE_EQ(TriangleHeightVolume({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 3}), 1.5);
    // The base area is 0.5 and D is 3 above it, giving 1.5 in size; exchanging two base vertices
    // turns the normal over and with it the sign.
    EXPECT_DOUBLE_EQ(TriangleHeightVolume({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {5, 5, 3}), -1.5);
    EXPECT_DOUBLE_EQ(PolygonArea3D({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}), 3);
    // Fewer than three vertices enclose no area, and the result is 0.
    EXPECT_EQ(PolygonArea3D({{0, 0, 0}, {2, 0, 0}}), 0);
    EXPECT_EQ(PolygonArea3D({}), 0);
    // Concave with collinear leading vertices: shoelace area 2.5 (a fan signed against the
    // degenerate first triangle gives 3.5).
    EXPECT_DOUBLE_EQ(PolygonArea3D({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 0.5, 0}, {0, 2, 0}}), 2.5);
    // A right triangle in the YZ plane with legs 4 and 3: its projection onto XY has no area, so
    // the sum must be taken along the polygon's own normal.
    EXPECT_DOUBLE_EQ(PolygonArea3D({{0, 0, 0}, {0, 4, 0}, {0, 4, 3}}), 6);
    // A concave arrow whose fan from V[0] has a triangle turning the other way.
    const TVector3DArray arrow{{0, 0, 0}, {4, 2, 0}, {0, 4, 0}, {1, 2, 0}};
    // The fan triangles contribute with their signs: the second turns the other way and has to be
    // subtracted, since adding sizes alone would give 10.
    EXPECT_DOUBLE_EQ(PolygonArea3D(arrow), 6);  // 8 - 2 by the shoelace formula
    // Clockwise order gives the same area; the plane need not be XY.
    EXPECT_DOUBLE_EQ(PolygonArea3D({{0, 0, 1}, {0, 2, 3}, {2, 2, 3}, {2, 0, 1}}), 4 * std::sqrt(2.0));
}

}  // namespace
}  // namespace cvp
