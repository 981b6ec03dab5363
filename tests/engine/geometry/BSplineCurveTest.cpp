/*
 * Exercises the spline curve class from construction to drawing: validity, closing, derivatives,
 * knot edits, transforms, interpolation, cutting and the 2D form. Curves are built through static
 * factories or SetData, edited, then sampled by parameter and compared with an independent answer
 * such as de Casteljau's algorithm, finite differences, a circle or an untouched twin curve.
 * Parameters run from 0 to 1, and a piece cut from a curve is expected to run from 0 to 1 again.
 * The drawing tests put a GL recorder in scope and read back the recorded calls. Tolerances widen
 * where single-precision knots or weights enter the result.
 */
#include <gtest/gtest.h>

#include "tests/support/EngineExpect.h"

#include <cmath>
#include <functional>

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_2DSpline.h"
#include "engine/geometry/PG_BSplineCurve.h"
#include "engine/geometry/Tessellation.h"
#include "platform/gl/GLRecorder.h"

#include "tests/engine/geometry/GeometryTestShapes.h"

namespace cvp {
namespace {

using test::ExpectNear;

using test::V;

// Six points whose x grows from 0 to 7, so a curve controlled by them cannot cross itself. The
// last point alone has z = 1, which makes the curve non-planar. At degree 3 the uniform inner
// knots are 1/3 and 2/3.
TVector3DArray Wave() { return {V(0, 0), V(1, 2), V(3, 3), V(4, 1), V(6, 0), V(7, 2, 1)}; }

void ExpectCurveKnots(const TSingleArray& got, const std::vector<double>& want, double tol = 1e-6) {
    // A failed ASSERT leaves this helper but not the calling test. It is still needed here,
    // because the loop would otherwise index past the end of the shorter array.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << "knot " << i;
}

// The curve's points at a spread of parameters.
TVector3DArray Samples(const TPG_BSplineCurve& c, int n = 40) {
    TVector3DArray out;
    // The loop includes both ends: n = 40 gives 41 points, at 0, 0.025 and so on up to exactly 1.
    for (int i = 0; i <= n; ++i) out.push_back(c.PointAtParameter(static_cast<double>(i) / n));
    return out;
}

// Points are paired by equal parameter, so two curves of the same shape but different speed along
// it fail. That is intended: knot insertion and conversion must keep the parametrisation too.
void ExpectSameCurve(const TPG_BSplineCurve& a, const TPG_BSplineCurve& b, double tol = 1e-5) {
    const TVector3DArray pa = Samples(a), pb = Samples(b);
    for (std::size_t i = 0; i < pa.size(); ++i) ExpectNear(pa[i], pb[i], tol);
}

// de Casteljau's point of a Bezier polygon.
TVector3D Bezier(TVector3DArray P, double t) {
    // P is a by-value copy, overwritten in place; going upwards in i is safe because P[i + 1]
    // still holds the previous round's value. P must not be empty. For (0,0), (1,2), (3,2), (4,0)
    // at t = 0.5 the x values go 0.5, 2, 3.5, then 1.25, 2.75, then 2, and the point is (2, 1.5).
    for (std::size_t r = 1; r < P.size(); ++r)
        for (std::size_t i = 0; i + r < P.size(); ++i)
            P[i] = V(P[i].x + (P[i + 1].x - P[i].x) * t, P[i].y + (P[i + 1].y - P[i].y) * t,
                     P[i].z + (P[i + 1].z - P[i].z) * t);
    return P[0];
}

TEST(BSplineCurve, ValidOnceTheDegreeIsBelowTheControlPointCount) {
    // Degree 3 needs at least four control points. With three the curve must stay harmless: no
    // vertices, no GL calls and a null trim result. The fourth point, added below, makes it valid
    // without any other call.
    auto c = TPG_BSplineCurve::BSplineCurve({V(0, 0), V(1, 1), V(2, 0)}, 3, false, false);
    EXPECT_TRUE(c->IsInvalid());
    EXPECT_EQ(c->VertsCount(), 0);
    GLRecorder gl;
    {
        GLScope scope(gl);
        c->Draw(false, false, false, 0.01, false);
    }
    EXPECT_TRUE(gl.Calls().empty());
    EXPECT_EQ(c->GetTrimmed(0, 1, false), nullptr);
    c->AddControlPoint(V(3, 1));
    EXPECT_FALSE(c->IsInvalid());
    EXPECT_GT(c->VertsCount(), 0);
}

TEST(BSplineCurve, SingleSegmentIsTheBezierCurveOfItsPolygon) {
    const TVector3DArray P{V(0, 0), V(1, 2), V(3, 2), V(4, 0)};
    auto c = TPG_BSplineCurve::BSplineCurve(P, 3, false, false);
    // Four points at degree 3 need 4 + 3 + 1 = 8 knots. The two ends take four each, so no inner
    // knot remains and the curve is one polynomial piece.
    ExpectCurveKnots(c->KnotVector(), {0, 0, 0, 0, 1, 1, 1, 1});
    for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) ExpectNear(c->PointAtParameter(t), Bezier(P, t), 1e-12);
    // The arc length, not the control polygon's length.
    const double h = 1e-4;
    // The reference length is the sum of 10000 short chords.
    double len = 0;
    // The bound is 1 - h / 2 rather than 1 because t gathers rounding error; a value just under 1
    // would otherwise add an extra chord beyond the end.
    for (double t = 0; t < 1 - h / 2; t += h) len += Vec3DDistance(Bezier(P, t), Bezier(P, t + h));
    EXPECT_NEAR(c->GetLength(), len, 1e-6);
    // Degree 1 with two points is a valid segment of length 1.
    EXPECT_NEAR(TPG_BSplineCurve::BSplineCurve({V(0, 0), V(1, 0)}, 1, false, false)->GetLength(), 1, 1e-12);
}

TEST(BSplineCurve, ClosingWrapsTheFirstControlPoints) {
    auto c = TPG_BSplineCurve::BSplineCurve({V(0, 0), V(2, 0), V(2, 2), V(0, 2)}, 3, false, false);
    c->SetClosed(true);
    // Closing a cubic repeats its first three control points after the last: 4 + 3 = 7. This is
    // what makes position and tangent agree at parameters 0 and 1.
    EXPECT_EQ(c->Basis().FCPCount, 7);
    ExpectNear(c->PointAtParameter(0), c->PointAtParameter(1), 1e-6);
    ExpectNear(c->TangentAtParameter(0), c->TangentAtParameter(1), 1e-5);
    // A symmetric closed curve: centred, enclosing a positive area.
    double len = 0, area = 0;
    ExpectNear(c->GetCentroid(len, area), V(1, 1), 1e-4);
    // The control square is 2 by 2, and the curve stays inside its control points' hull, so the
    // area must be below 4.
    EXPECT_GT(area, 1);
    EXPECT_LT(area, 4);
    EXPECT_NEAR(len, c->GetLength(), 1e-12);
}

TEST(BSplineCurve, DerivativesAgainstFiniteDifferences) {
    for (bool rational : {false, true}) {
        SCOPED_TRACE(rational ? "rational" : "plain");
        auto c = rational ? TPG_BSplineCurve::NURBSCurve(Wave(), {1, 2, 0.5f, 1, 3, 1}, 3, false, false)
                          : TPG_BSplineCurve::BSplineCurve(Wave(), 3, false, false);
        // Both differences must stay inside one polynomial piece, so the parameters below keep
        // well away from the knots 1/3 and 2/3. A much smaller h would let rounding, which is
        // divided by h * h, swamp d2.
        const double h = 1e-5;
        for (double t : {0.1, 0.37, 0.62, 0.9}) {
            const TVector3D a = c->PointAtParameter(t - h), b = c->PointAtParameter(t + h), p = c->PointAtParameter(t);
            const TVector3D d1{(b.x - a.x) / (2 * h), (b.y - a.y) / (2 * h), (b.z - a.z) / (2 * h)};
            const TVector3D d2{(b.x - 2 * p.x + a.x) / (h * h), (b.y - 2 * p.y + a.y) / (h * h),
                               (b.z - 2 * p.z + a.z) / (h * h)};
            ExpectNear(c->TangentAtParameter(t), Vec3DNormalizeTo3F(d1), 1e-5);
            // The curvature vector: towards the centre, as long as the radius of curvature.
            const double sp = Vec3DLength(d1);
            // This k has the curvature as its length. Dividing by its squared length on the next
            // line turns that into the radius: on a circle of radius 2, k has length 0.5, and 0.5
            // / 0.25 = 2.
            const TVector3D k = Vec3DScale(Vec3DCross(Vec3DCross(d1, d2), d1), 1 / std::pow(sp, 4));
            const TVector3D toCentre = Vec3DScale(k, 1 / Vec3DLengthSqr(k));
            const TVector3F got = c->CurvVectorAtParameter(t);
            // The tolerance is relative to the radius of curvature, since nearly straight
            // stretches give very long vectors: a radius of 10 allows 0.02.
            ExpectNear(got,
                       {static_cast<float>(toCentre.x), static_cast<float>(toCentre.y), static_cast<float>(toCentre.z)},
                       2e-3 * Vec3DLength(toCentre));
        }
    }
}

TEST(BSplineCurve, RationalQuarterCircleIsExact) {
    // A middle weight of cos 45° turns the quadratic into a true circular arc, which no plain
    // polynomial curve can be. The weight is rounded to single precision, hence tolerances far
    // above double rounding.
    const float w = static_cast<float>(std::sqrt(0.5));
    auto c = TPG_BSplineCurve::NURBSCurve({V(1, 0), V(1, 1), V(0, 1)}, {1, w, 1}, 2, false, false);
    for (double t = 0; t <= 1; t += 0.1) EXPECT_NEAR(Vec3DLength(c->PointAtParameter(t)), 1, 1e-6);
    EXPECT_NEAR(c->GetLength(), Pi / 2, 1e-5);
    // The curvature vector is as long as the radius, so on the unit circle its length is 1 at
    // whatever parameter is picked.
    EXPECT_NEAR(Vec3FLength(c->CurvVectorAtParameter(0.3)), 1, 1e-4);
}

TEST(BSplineCurve, EditsKeepANonUniformKnotVector) {
    auto c = std::make_unique<TPG_BSplineCurve>();
    c->SetData(Wave(), {0, 0, 0, 0, 0.2f, 0.7f, 1, 1, 1, 1}, {}, 3, false, false, false, false, true);
    ExpectCurveKnots(c->KnotVector(), {0, 0, 0, 0, 0.2, 0.7, 1, 1, 1, 1});
    // Moving a control point must not rebuild the knots, which would replace 0.2 and 0.7 by the
    // uniform 1/3 and 2/3.
    c->SetControlPoint(2, V(3, 4));
    ExpectCurveKnots(c->KnotVector(), {0, 0, 0, 0, 0.2, 0.7, 1, 1, 1, 1});
    const TVertexList before = c->GetVertices();
    c->SetControlPoint(2, V(3, 4 + 1e-8));  // within tolerance: nothing
    // The lists are compared exactly, so even a change of 1e-8 carried into the vertices would
    // show.
    EXPECT_EQ(c->GetVertices(), before);

    // Reversing keeps the shape.
    auto r = c->Clone();
    auto& rc = dynamic_cast<TPG_BSplineCurve&>(*r);
    rc.Inverse();
    // Reversal maps t to 1 - t, so the inner knots 0.2 and 0.7 have to become 0.3 and 0.8. Keeping
    // them unmirrored would change the shape.
    for (double t = 0; t <= 1; t += 0.1) ExpectNear(rc.PointAtParameter(1 - t), c->PointAtParameter(t), 1e-5);

    // Damaged knot vectors from elsewhere fall back to the uniform one.
    for (TSingleArray bad : {TSingleArray{0, 0, 1, 0.5f, 0.2f, 1, 1}, TSingleArray{0, 0, 0, 0, 0, 0.5f, 1, 1, 1, 1},
                             TSingleArray{0, 0, 0, 0, NAN, 0.7f, 1, 1, 1, 1}}) {
        // Six points at degree 3 need ten knots. The first vector has seven and also decreases;
        // the second starts with five zeros where four are the limit; the third holds a NaN, which
        // a plain "greater than" order check would let through because comparisons with NaN are
        // false.
        auto d = std::make_unique<TPG_BSplineCurve>();
        d->SetData(Wave(), bad, {}, 3, false, false, false, false, true);
        ExpectCurveKnots(d->KnotVector(), {0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1});
        for (const TVector3D& v : d->GetVertices()) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    }
}

TEST(BSplineCurve, ParameterAtPointFindsTheNearestCurvePoint) {
    auto c = TPG_BSplineCurve::BSplineCurve(Wave(), 3, false, false);
    // The round trip has one right answer here because x keeps growing along the curve, so no two
    // parameters share a point.
    for (double t : {0.0, 0.13, 0.5, 0.77, 1.0}) EXPECT_NEAR(c->ParameterAtPoint(c->PointAtParameter(t)), t, 1e-6);
}

TEST(BSplineCurve, DrawRefinesAndStrides) {
    auto c = TPG_BSplineCurve::BSplineCurve(Wave(), 3, false, false);
    EXPECT_EQ(c->SCount(), 6);  // m segments after a rebuild
    GLRecorder gl;
    GLScope scope(gl);
    c->Draw(false, false, true, 0.001, false);
    const int fine = c->VertsCount();
    // Six segments have seven vertices, so more than seven proves that the fine tolerance
    // subdivided the curve.
    EXPECT_GT(fine, 7);
    EXPECT_EQ(gl.Count("LoadName"), 1);
    EXPECT_EQ(gl.Count("PopName"), 1);
    gl.ClearCalls();
    // A coarser tolerance keeps the stored vertices and may skip some of them by a stride when
    // drawing.
    c->Draw(false, false, false, 0.5, false);
    EXPECT_EQ(c->VertsCount(), fine);  // never coarsened
    EXPECT_GE(c->VStep(), 1);
    const auto verts = gl.CallsNamed("Vertex3dv");
    // The end point must be drawn whatever the stride. With 10 segments and a stride of 3, for
    // example, indices 0, 3, 6 and 9 would stop short of the end.
    ExpectNear(V(verts.back().Args[0], verts.back().Args[1], verts.back().Args[2]), c->PointAtParameter(1), 1e-12);
    // A straight polygon of m points: m - 2 segments.
    auto line = TPG_BSplineCurve::BSplineCurve({V(0, 0), V(1, 0), V(2, 0), V(3, 0), V(4, 0)}, 3, false, false);
    EXPECT_EQ(line->CalcSegmentCount(0.01, MinTessellationAngle, MaxTessellationAngle), 3);
}

TEST(BSplineCurve, ClosedFilledCurveDrawsItsFillThatSurvivesTransforms) {
    auto c = TPG_BSplineCurve::BSplineCurve({V(0, 0), V(4, 0), V(4, 3), V(2, 5), V(0, 3)}, 3, true, true);
    // Without a tessellation the counts and areas below would compare nothing with nothing, so the
    // test stops here if it is empty.
    ASSERT_FALSE(c->Modes().empty());
    GLRecorder gl;
    GLScope scope(gl);
    c->Draw(false, true, false, 0.01, false);
    EXPECT_EQ(gl.Count("Normal3fv"), 1);
    // One Begin per tessellated primitive also shows that this call draws the fill without an
    // outline.
    EXPECT_EQ(gl.Count("Begin"), static_cast<int>(c->Modes().size()));
    gl.ClearCalls();
    c->Draw(false, false, false, 0.01, false);
    // A line loop joins the last vertex to the first by itself, so the outline closes.
    EXPECT_EQ(gl.CallsNamed("Begin")[0].Args[0], GL_LINE_LOOP);

    // Taken before the transform as the reference. Scaling x by -2 and y by 1.5 multiplies the
    // area by 3 in size; the mirror turns the winding round, yet the result must be 3 times the
    // old area, not -3 times.
    const double area = TessellationArea(c->Modes(), c->Addresses());
    double len = 0, a0 = 0, a = 0;
    c->GetCentroid(len, a0);
    TMatrix4x4D m = MatIdentity();
    m[0] = -2;  // a mirror with a scale
    m[5] = 1.5;
    c->Transform(m);
    EXPECT_NEAR(TessellationArea(c->Modes(), c->Addresses()), 3 * area, 1e-9 * area);
    // The normal must be brought back to unit length after the scaling.
    EXPECT_NEAR(Vec3FLength(c->Normal()), 1, 1e-6);
    c->GetCentroid(len, a);
    EXPECT_NEAR(a, 3 * a0, 1e-6 * a0);
}

TEST(BSplineCurve, TransformsMoveEveryPointSet) {
    auto ip = TPG_BSplineCurve::InterpolationCurve(Wave(), false, false);
    // An untouched twin of the curve, from which the expected positions are computed after the
    // other one has moved.
    auto before = TPG_BSplineCurve::InterpolationCurve(Wave(), false, false);
    const TMatrix4x4D R = MatRotationAtPoint({0, 0, 1}, V(1, 1, 1), 0.8);
    ip->Rotate(0.8, {0, 0, 1}, V(1, 1, 1), false);
    for (double t = 0; t <= 1; t += 0.125)
        ExpectNear(ip->PointAtParameter(t), MatTransformPoint(R, before->PointAtParameter(t)), 1e-9);
    // The interpolation points have to move along with the control points, because a later edit
    // solves the curve again from them.
    for (int i = 0; i < ip->IntPointsCount(); ++i)
        ExpectNear(ip->InterpolationPoints()[i], MatTransformPoint(R, before->InterpolationPoints()[i]), 1e-9);
    // The mirror normal has length 3 on purpose. Used without normalising, the reflection z - 2 *
    // (3z) * 3 would give -17z instead of -z.
    ip->Mirror(V(0, 0, 0), V(0, 0, 3));
    ExpectNear(
        ip->PointAtParameter(0.3),
        [&] {
            TVector3D p = MatTransformPoint(R, before->PointAtParameter(0.3));
            p.z = -p.z;
            return p;
        }(),
        1e-9);
}

// --- interpolating and Catmull-Rom curves ---

TEST(InterpolationCurve, PassesThroughItsPointsAtTheirChordParameters) {
    auto two = TPG_BSplineCurve::InterpolationCurve({V(0, 0), V(10, 0)}, false, false);
    ExpectCurveKnots(two->KnotVector(), {0, 0, 0, 0, 1, 1, 1, 1});
    // With two points the inner control points sit 0.3 of the chord from their ends, not a third:
    // 3 and 7 on a chord of 10.
    ExpectNear(two->ControlPoints()[1], V(3, 0), 1e-12);
    ExpectNear(two->ControlPoints()[2], V(7, 0), 1e-12);

    auto three = TPG_BSplineCurve::InterpolationCurve({V(0, 0), V(1, 0), V(1, 3)}, false, false);
    // Parameters follow the chord lengths. The chords are 1 and 3, so the middle point lies at 1 /
    // 4.
    ExpectCurveKnots(three->KnotVector(), {0, 0, 0, 0, 0.25, 1, 1, 1, 1});
    ExpectNear(three->PointAtParameter(0.25), V(1, 0), 1e-6);

    const TVector3DArray Q = Wave();
    auto c = TPG_BSplineCurve::InterpolationCurve(Q, true, false);  // closed is taken as open
    EXPECT_FALSE(c->Closed());
    // Interpolating n points takes n + 2 control points, here 8, and so 12 knots.
    EXPECT_EQ(c->CPointsCount(), static_cast<int>(Q.size()) + 2);
    const TSingleArray& U = c->KnotVector();
    // The first three knots are extra copies of 0, so point i belongs to knot i + 3: point 0 to
    // U[3] = 0 and point 5 to U[8] = 1.
    for (std::size_t i = 0; i < Q.size(); ++i) ExpectNear(c->PointAtParameter(U[i + 3]), Q[i], 1e-5);

    // Points along a line give control points on that line.
    auto line = TPG_BSplineCurve::InterpolationCurve({V(0, 0), V(1, 1), V(3, 3), V(4, 4), V(7, 7)}, false, false);
    for (const TVector3D& p : line->ControlPoints()) EXPECT_NEAR(p.x, p.y, 1e-9);

    // Both end directions lie along the line of points, so solving with them must not push a
    // control point off it.
    auto given = TPG_BSplineCurve::InterpolationCurve2({V(0, 0), V(2, 0), V(5, 0)}, V(1, 0), V(-1, 0), false, false);
    for (const TVector3D& p : given->ControlPoints()) EXPECT_NEAR(p.y, 0, 1e-12);
}

TEST(InterpolationCurve, EditingRe_solvesAndCoincidentPointsStayDefined) {
    auto c = TPG_BSplineCurve::InterpolationCurve({V(0, 0), V(2, 1), V(4, 0)}, false, false);
    c->AddPoint(V(6, 2));
    EXPECT_EQ(c->IntPointsCount(), 4);
    ExpectNear(c->PointAtParameter(1), V(6, 2), 1e-9);
    // After this insertion and the removal of index 3 the points are (0,0), (1,1), (2,1), (6,2).
    c->InsertPoint(1, V(1, 1));
    c->RemovePoint(3);
    EXPECT_EQ(c->IntPointsCount(), 4);
    // Indices wrap round by one: -1 gives the last point, and 4, one past the end, gives the
    // first.
    ExpectNear(c->GetInterpolationPoint(-1), V(6, 2));
    ExpectNear(c->GetInterpolationPoint(4), V(0, 0));
    // Knots and points are read afresh, since the edits changed the chord lengths and with them
    // the parameters.
    for (std::size_t i = 0; i < 4; ++i)
        ExpectNear(c->PointAtParameter(c->KnotVector()[i + 3]), c->InterpolationPoints()[i], 1e-5);
    c->SetEndPoint(V(8, 0));
    ExpectNear(c->GetEndPoint(), V(8, 0), 1e-9);

    // All points in one place: stored, nothing else changes.
    auto d = TPG_BSplineCurve::InterpolationCurve({V(1, 1), V(1, 1.00001)}, false, false);
    // Held by value rather than by reference, so the comparison below is with the state before the
    // edit.
    const TVertexList cps = d->ControlPoints();
    d->SetInterpolationPoint(1, V(1, 1));
    ExpectNear(d->InterpolationPoints()[1], V(1, 1));
    EXPECT_EQ(d->ControlPoints(), cps);
    // Built from coincident points (a double click): finite and drawable.
    auto e = TPG_BSplineCurve::InterpolationCurve({V(2, 2), V(2, 2), V(2, 2)}, false, false);
    // Three equal points have a total chord length of 0, and dividing by that would give NaN
    // vertices.
    for (const TVector3D& v : e->GetVertices()) ExpectNear(v, V(2, 2), 1e-12);
    // A zero first chord puts the second parameter at 0, on top of the first, which the solver has
    // to survive.
    auto f = TPG_BSplineCurve::InterpolationCurve({V(0, 0), V(0, 0), V(3, 1)}, false, false);
    for (const TVector3D& v : f->GetVertices()) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));

    auto plain = TPG_BSplineCurve::BSplineCurve(Wave(), 3, false, false);
    // AddPoint serves curves built from points to pass through or handles; a plain B-spline
    // ignores it and keeps its six control points.
    plain->AddPoint(V(9, 9));
    EXPECT_EQ(plain->CPointsCount(), 6);
}

TEST(CatmullRomCurve, HandlePolygon) {
    auto two = TPG_BSplineCurve::CRSplineCurve({V(0, 0), V(3, 0)});
    // n points give 3n - 2 control points, the points themselves plus the handles between them: 2
    // give 4, 3 give 7, 4 give 10.
    EXPECT_EQ(two->CPointsCount(), 4);
    auto c = TPG_BSplineCurve::CRSplineCurve({V(0, 0), V(2, 2), V(5, 1)});
    ASSERT_EQ(c->CPointsCount(), 7);
    ExpectNear(c->ControlPoints()[3], V(2, 2));
    // Control points 2 and 4 are the handles on either side of the middle point; the line joining
    // them shows the tangent there.
    const TVector3D h = Vec3DNormalize(
        {c->ControlPoints()[4].x - c->ControlPoints()[2].x, c->ControlPoints()[4].y - c->ControlPoints()[2].y, 0});
    ExpectNear(h, Vec3DNormalize(V(5, 1)), 1e-12);  // along Q2 - Q0
    ExpectNear(c->PointAtParameter(0), V(0, 0), 1e-9);
    ExpectNear(c->PointAtParameter(1), V(5, 1), 1e-9);
    c->AddPoint(V(7, 3));
    EXPECT_EQ(c->CPointsCount(), 10);
    ExpectNear(c->PointAtParameter(1), V(7, 3), 1e-9);
    // Removing a point takes two handles with it, so the count drops by three and the 3n - 2
    // pattern holds, for an end point here and an inner one below.
    c->RemoveControlPoint(9);
    EXPECT_EQ(c->CPointsCount(), 7);
    c->RemoveControlPoint(3);
    EXPECT_EQ(c->CPointsCount(), 4);
}

// --- knot insertion, splitting, trimming ---

TEST(BSplineKnots, RefineKeepsTheCurve) {
    const TVector3DArray P{V(0, 0), V(1, 2), V(3, 2), V(4, 0)};
    auto c = TPG_BSplineCurve::BSplineCurve(P, 3, false, false);
    auto before = TPG_BSplineCurve::BSplineCurve(P, 3, false, false);
    c->Refine({0.5f});
    // One inserted knot adds one control point, keeping the knot count equal to points + degree +
    // 1: 5 + 3 + 1 = 9.
    EXPECT_EQ(c->CPointsCount(), 5);
    ExpectCurveKnots(c->KnotVector(), {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
    ExpectSameCurve(*c, *before, 1e-9);

    auto w = TPG_BSplineCurve::BSplineCurve(Wave(), 3, false, false);
    auto wb = TPG_BSplineCurve::BSplineCurve(Wave(), 3, false, false);
    // Inserting 0.5 twice in one call is allowed, as two copies stay within the degree. Four new
    // knots raise the count from 6 to 10.
    w->Refine({0.1f, 0.5f, 0.5f, 0.9f});
    EXPECT_EQ(w->Basis().FCPCount, 10);
    EXPECT_TRUE(w->Basis().KnotsValid());
    ExpectSameCurve(*w, *wb, 1e-6);
}

TEST(BSplineKnots, ConvertToBezierSegments) {
    auto c = TPG_BSplineCurve::BSplineCurve(Wave(), 3, false, false);
    auto before = TPG_BSplineCurve::BSplineCurve(Wave(), 3, false, false);
    c->ConvertToCR();
    ExpectCurveKnots(c->KnotVector(), {0, 0, 0, 0, 1.0 / 3, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, 2.0 / 3, 1, 1, 1, 1});
    // Raising the inner knots to multiplicity 3 leaves three cubic segments that share their end
    // points: 3 * 3 + 1 = 10.
    EXPECT_EQ(c->CPointsCount(), 10);
    ExpectSameCurve(*c, *before, 1e-6);
    ExpectNear(c->ControlPoints()[3], c->PointAtParameter(1.0 / 3), 1e-6);
    ExpectNear(c->ControlPoints()[6], c->PointAtParameter(2.0 / 3), 1e-6);

    auto ip = TPG_BSplineCurve::InterpolationCurve(Wave(), false, false);
    ip->ConvertToCR();
    // The new control points no longer come from solving through points, so the curve must drop
    // that state along with its stored points.
    EXPECT_FALSE(ip->Interpolation());
    EXPECT_EQ(ip->IntPointsCount(), 0);

    auto quartic = TPG_BSplineCurve::BSplineCurve(Wave(), 4, false, false);
    const TSingleArray k4 = quartic->KnotVector();
    quartic->ConvertToCR();
    // The conversion applies up to degree 3 here; a quartic curve must come back with its knots
    // unchanged.
    EXPECT_EQ(quartic->KnotVector(), k4);

    // Degree 1 stays a valid vector (multiplicity 1 is already its Bezier form).
    auto lin = TPG_BSplineCurve::BSplineCurve(Wave(), 1, false, false);
    auto linb = TPG_BSplineCurve::BSplineCurve(Wave(), 1, false, false);
    lin->ConvertToCR();
    EXPECT_TRUE(lin->Basis().KnotsValid());
    ExpectSameCurve(*lin, *linb, 1e-9);
}

TEST(BSplineKnots, SplitAndTrim) {
    const TVector3DArray P{V(0, 0), V(1, 2), V(3, 2), V(4, 0)};
    auto c = TPG_BSplineCurve::BSplineCurve(P, 3, false, false);
    std::unique_ptr<TPG_BSplineCurve> a, b;
    c->SplitCurve(0.5, a, b);
    ASSERT_EQ(a->CPointsCount(), 4);
    ASSERT_EQ(b->CPointsCount(), 4);
    // Both halves have their knots stretched back to 0..1, so parameter s of the first half is 0.5
    // * s of the whole, and of the second 0.5 + 0.5 * s.
    ExpectCurveKnots(a->KnotVector(), {0, 0, 0, 0, 1, 1, 1, 1});
    ExpectCurveKnots(b->KnotVector(), {0, 0, 0, 0, 1, 1, 1, 1});
    ExpectNear(a->ControlPoints().back(), Bezier(P, 0.5), 1e-12);
    ExpectNear(b->ControlPoints().front(), Bezier(P, 0.5), 1e-12);
    for (double s = 0; s <= 1; s += 0.25) {
        ExpectNear(a->PointAtParameter(s), Bezier(P, 0.5 * s), 1e-12);
        ExpectNear(b->PointAtParameter(s), Bezier(P, 0.5 + 0.5 * s), 1e-12);
    }

    auto copy = c->GetTrimmed(0, 1, false);
    ExpectSameCurve(dynamic_cast<TPG_BSplineCurve&>(*copy), *c, 1e-12);
    auto mid = c->GetTrimmed(0.25, 0.75, false);
    auto& m = dynamic_cast<TPG_BSplineCurve&>(*mid);
    ASSERT_EQ(m.CPointsCount(), 4);
    ExpectCurveKnots(m.KnotVector(), {0, 0, 0, 0, 1, 1, 1, 1});
    for (double s = 0; s <= 1; s += 0.25) ExpectNear(m.PointAtParameter(s), Bezier(P, 0.25 + 0.5 * s), 1e-9);
    // Bounds given in descending order, with the last argument true, yield the same stretch run
    // backwards, so control point i must match 3 - i of the forward piece.
    auto rev = c->GetTrimmed(0.75, 0.25, true);
    auto& r = dynamic_cast<TPG_BSplineCurve&>(*rev);
    for (int i = 0; i < 4; ++i) ExpectNear(r.ControlPoints()[i], m.ControlPoints()[3 - i], 1e-9);

    // A longer non-uniform curve: pieces reproduce their stretch.
    auto w = std::make_unique<TPG_BSplineCurve>();
    w->SetData(Wave(), {0, 0, 0, 0, 0.2f, 0.7f, 1, 1, 1, 1}, {}, 3, false, false, false, false, true);
    // Neither bound is a knot, while 0.2 and 0.7 fall inside the piece. There they have to become
    // 0.1 / 0.7 = 1/7 and 0.6 / 0.7 = 6/7.
    auto piece = w->GetTrimmed(0.1, 0.8, false);
    auto& pw = dynamic_cast<TPG_BSplineCurve&>(*piece);
    for (double s = 0; s <= 1; s += 0.1) ExpectNear(pw.PointAtParameter(s), w->PointAtParameter(0.1 + 0.7 * s), 1e-5);
    // A cut at a knot of multiplicity p inserts nothing.
    auto cr = TPG_BSplineCurve::BSplineCurve(Wave(), 3, false, false);
    cr->ConvertToCR();
    std::unique_ptr<TPG_BSplineCurve> lo, hi;
    // The double 1.0 / 3 lies about 1e-8 below the stored single-precision knot and must still be
    // taken for it. The pieces then get 4 and 7 points, one more than 10 because both hold the cut
    // point.
    cr->SplitCurve(1.0 / 3, lo, hi);
    EXPECT_EQ(lo->CPointsCount() + hi->CPointsCount(), cr->CPointsCount() + 1);
}

TEST(BSplineKnots, ClosedCurvesAreCutInTheirOpenForm) {
    const TVector3DArray P{V(0, 0), V(4, 0), V(5, 3), V(2, 5), V(-1, 3)};
    auto c = TPG_BSplineCurve::BSplineCurve(P, 3, true, false);
    // A closed curve's knots run on past 0 and 1 without repeating, so a piece needs repeated end
    // knots of its own and must come back as open.
    auto piece = c->GetTrimmed(0.2, 0.9, false);
    auto& pc = dynamic_cast<TPG_BSplineCurve&>(*piece);
    EXPECT_FALSE(pc.Closed());
    EXPECT_TRUE(pc.Basis().KnotsValid());
    for (double s = 0; s <= 1; s += 0.1) ExpectNear(pc.PointAtParameter(s), c->PointAtParameter(0.2 + 0.7 * s), 1e-5);
    auto whole = c->GetTrimmed(0, 1, false);
    ExpectSameCurve(dynamic_cast<TPG_BSplineCurve&>(*whole), *c, 1e-5);

    auto conv = TPG_BSplineCurve::BSplineCurve(P, 3, true, false);
    conv->ConvertToCR();
    EXPECT_TRUE(conv->Basis().KnotsValid());
    ExpectSameCurve(*conv, *c, 1e-5);
    // With triple inner knots, control point i pairs with knot i + 3: point 0 with U[3] and point
    // 3 with U[6], the last of the first triple.
    for (int i = 0; i + 3 < conv->CPointsCount(); i += 3)  // every third control point is on the curve
        ExpectNear(conv->ControlPoints()[i], conv->PointAtParameter(conv->KnotVector()[i + 3]), 1e-5);
}

TEST(BSplineCurve, CloneAndTwoDimensionalForm) {
    auto given = TPG_BSplineCurve::InterpolationCurve2({V(0, 0), V(2, 1), V(5, 0)}, V(0, 1), V(0, 1), false, false);
    auto copy = given->Clone();
    auto& gc = dynamic_cast<TPG_BSplineCurve&>(*copy);
    EXPECT_TRUE(gc.Interpolation());
    ExpectSameCurve(gc, *given, 1e-12);  // the given end directions survive the copy

    auto n = TPG_BSplineCurve::NURBSCurve(Wave(), {1, 2, 1, 1, 1, 1}, 3, false, false);
    auto two = n->Generate2DGeometry();
    auto* s2 = dynamic_cast<TPG_2DSpline*>(two.get());
    ASSERT_NE(s2, nullptr);
    EXPECT_EQ(s2->GetDegree(), 3);
    EXPECT_EQ(s2->GetCPointsCount(), 6);
    EXPECT_EQ(s2->GetKnotVector(), n->KnotVector());
    EXPECT_TRUE(s2->IsRational());
    // The range is that of the control points with z dropped, not of the curve, which stays below
    // y = 3.
    EXPECT_EQ(s2->GetRange2D(), (TRange2D{0, 0, 7, 3}));
}

TEST(GeometryKindName, NamesSplines) {
    std::string name;
    // The temporary curve lives until the end of this full expression, so the raw pointer is valid
    // during the call but must not be kept.
    GeometryKindName(name, TPG_BSplineCurve::BSplineCurve(Wave(), 3, false, false).get());
    EXPECT_EQ(name, "Сплайн");
}

}  // namespace
}  // namespace cvp
