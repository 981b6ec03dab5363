/*
 * Builds planar lines, polylines, conic arcs and splines with known geometry and compares their
 * points, tangents, curvature vectors, lengths and ranges with values worked out by hand. Lines,
 * conic arcs and splines run over a parameter from 0 to 1, while a polyline's parameter counts
 * segments, so 1.2 means a fifth of the way along its second segment. Several tests edit a curve
 * and query it again, which checks that derived data follows the edit. Others pass it through
 * ConvertTo3D and examine the resulting space curve. No state is shared between tests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_2DCurve.h"
#include "engine/geometry/PG_2DLine.h"
#include "engine/geometry/PG_2DPolyline.h"
#include "engine/geometry/PG_2DSpline.h"
#include "engine/geometry/PG_BSplineCurve.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/PG_Polyline.h"
#include "tests/support/EngineExpect.h"

namespace cvp {
namespace {

using test::ExpectNear;

TEST(Line2D, ParameterRangeAndTangent) {
    TPG_2DLine l({2, 0}, {0, 1});
    EXPECT_EQ(l.GetRange2D(), (TRange2D{0, 0, 2, 1}));
    // The line is (2 - 2t, t), so (3, -0.5) gives t = -0.5: parameters are not clamped to 0..1.
    EXPECT_NEAR(l.ParameterAtPoint2D({3, -0.5}), -0.5, 1e-12);
    EXPECT_NEAR(l.ParameterAtPoint2D({-1, 1.5}), 1.5, 1e-12);
    ExpectNear(l.PointAtParameter2D(1.5), {-1, 1.5});
    ExpectNear(l.TangentAtParameter2D(0.3), {-2 / std::sqrt(5.0), 1 / std::sqrt(5.0)});
    ExpectNear(l.CurvVectorAtParameter2D(0.3), {0, 0});
    // Start and end coincide, so there is no direction to project on; the parameter falls back to
    // 0.
    EXPECT_EQ(TPG_2DLine({1, 1}, {1, 1}).ParameterAtPoint2D({5, 5}), 0);
    l.Translate2D({1, 1});
    ExpectNear(l.sp, {3, 1});
    auto c = l.ConvertTo3D();
    auto* line = dynamic_cast<TPG_Line*>(c.get());
    ASSERT_NE(line, nullptr);
    // The end (0, 1) was moved by (1, 1) before the conversion, and z is filled with 0.
    ExpectNear(line->GetEndPoint(), {1, 2, 0});
}

TEST(Polyline2D, ParametersOverTheSegments) {
    TPG_2DPolyline p({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_DOUBLE_EQ(p.GetLength(), 3);
    // Open: segments 0 and 2 tie at distance 0.5; the first one found wins.
    EXPECT_NEAR(p.ParameterAtPoint2D({0, 0.5}), 0, 1e-12);
    // Closing adds a fourth segment from (0, 1) back to (0, 0). The point that tied before now
    // lies exactly on it, halfway along, hence 3.5.
    p.Closed = true;
    EXPECT_DOUBLE_EQ(p.GetLength(), 4);
    ExpectNear(p.PointAtParameter2D(3.5), {0, 0.5});
    EXPECT_NEAR(p.ParameterAtPoint2D({0, 0.5}), 3.5, 1e-12);
    ExpectNear(p.TangentAtParameter2D(1.2), {0, 1});
    ExpectNear(p.CurvVectorAtParameter2D(1.2), {0, 0});
    // The end of an open polyline lies on its last segment, and beyond it stays there.
    TPG_2DPolyline open({{0, 0}, {2, 0}, {2, 2}});
    ExpectNear(open.PointAtParameter2D(2), {2, 2});
    ExpectNear(open.TangentAtParameter2D(2), {0, 1});
    // Beyond the end the last segment is extended: local parameter 1.5 from (2, 0) along (0, 2)
    // gives (2, 3).
    ExpectNear(open.PointAtParameter2D(2.5), {2, 3});
    auto c = open.ConvertTo3D();
    auto* poly = dynamic_cast<TPG_Polyline*>(c.get());
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->VertsCount(), 3);
    EXPECT_FALSE(poly->Closed());
    // With no vertices there is nothing to interpolate, and the origin comes back.
    EXPECT_EQ(TPG_2DPolyline({}).PointAtParameter2D(0.5), (TVector2D{0, 0}));
}

TEST(Curve2D, CircleAndArcMeasures) {
    const TPG_2DCurve quarter({0, 0}, {1, 0}, {0, 1}, 1, 1, 0, Pi / 2);
    EXPECT_NEAR(quarter.GetLength(), Pi / 2, 1e-12);
    // Starts outside 0..1, so the check below proves that IsPointOn wrote it.
    double t = -1;
    EXPECT_TRUE(quarter.IsPointOn({0, 1}, t, 1e-4));
    EXPECT_NEAR(t, 1, 1e-9);
    EXPECT_FALSE(quarter.IsPointOn({0.5, 0.5}, t, 1e-4));

    const TPG_2DCurve full({0, 0}, {1, 0}, {0, 1}, 2, 2, 0, TwoPi);
    EXPECT_TRUE(full.IsClosed());
    EXPECT_TRUE(full.IsPointOn({2, 0}, t, 1e-4));
    // On a full circle the start and end are the same point; 0 is expected, not 1.
    EXPECT_NEAR(t, 0, 1e-12);

    // This exponent makes 4(a^s + b^s)^(1/s) exact for a circle, since 2^(1/s) = Pi / 2. For radii
    // 2 and 1 it gives 9.70448, while four true quarters add up to about 9.68844, so these checks
    // pin the closed formula and not the exact perimeter.
    const double s = std::log(2.0) / std::log(Pi / 2);
    const TPG_2DCurve ellipse({0, 0}, {1, 0}, {0, 1}, 2, 1, 0, TwoPi);
    EXPECT_NEAR(ellipse.GetLength(), 4 * std::pow(std::pow(2.0, s) + 1, 1 / s), 1e-12);
    EXPECT_NEAR(ellipse.GetLength(), 9.70448, 1e-5);
    // An elliptic arc: the chord sum is within 1e-5 of the true quarter perimeter.
    const TPG_2DCurve qe({0, 0}, {1, 0}, {0, 1}, 2, 1, 0, Pi / 2);
    EXPECT_NEAR(qe.GetLength(), 2.4221102, 1e-5);
}

TEST(Curve2D, ArcRangeReachesTheAxisExtremes) {
    // 80 to 100 degrees on the unit circle passes the top at y = 1.
    const TPG_2DCurve arc({1, 2}, {1, 0}, {0, 1}, 1, 1, 80 * Pi / 180, 100 * Pi / 180);
    const TRange2D r = arc.GetRange2D();
    // The end points alone would give 2 + sin(80 degrees), about 2.985, so the range must also
    // test the axis extremes inside the sweep.
    EXPECT_NEAR(r.Ymax, 3, 1e-12);
    EXPECT_NEAR(r.Ymin, 2 + std::sin(80 * Pi / 180), 1e-12);
    EXPECT_NEAR(r.Xmin, 1 + std::cos(100 * Pi / 180), 1e-12);
    EXPECT_NEAR(r.Xmax, 1 + std::cos(80 * Pi / 180), 1e-12);
    const TPG_2DCurve e({0, 0}, {1, 0}, {0, 1}, 2, 1, 0, TwoPi);
    EXPECT_EQ(e.GetRange2D(), (TRange2D{-2, -1, 2, 1}));
}

TEST(Curve2D, ParameterAnglesAndCurvature) {
    const TPG_2DCurve e({0, 0}, {1, 0}, {0, 1}, 2, 1, 0, TwoPi);
    EXPECT_NEAR(e.GetCAngle(0), 0, 1e-12);
    EXPECT_NEAR(e.GetCAngle(Pi / 2), Pi / 2, 1e-12);
    // GetCAngle turns the angle of a ray into the ellipse's own parameter angle. The 45-degree ray
    // meets the ellipse at x = 2/sqrt5, so the cosine is x/2 = 1/sqrt5, about 63.4 degrees.
    EXPECT_NEAR(e.GetCAngle(Pi / 4), std::acos(1 / std::sqrt(5.0)), 1e-12);
    // The point on the 45-degree ray.
    EXPECT_NEAR(e.ParameterAtPoint2D({1, 1}), std::acos(1 / std::sqrt(5.0)) / TwoPi, 1e-12);
    // Too close to the centre to have a usable direction: the result is 0, although the ray itself
    // would give 0.25.
    EXPECT_EQ(e.ParameterAtPoint2D({0, 5e-5}), 0);
    // In a left-handed frame the angle runs the other way.
    const TPG_2DCurve lh({0, 0}, {1, 0}, {0, -1}, 1, 1, 0, TwoPi);
    EXPECT_NEAR(lh.ParameterAtPoint2D({0, -1}), 0.25, 1e-12);
    // Curvature at the ends of the axes: b^2/a at the major vertex, a^2/b at the minor one.
    ExpectNear(e.CurvVectorAtParameter2D(0), {-0.5, 0}, 1e-12);
    ExpectNear(e.CurvVectorAtParameter2D(0.25), {0, -4}, 1e-12);
    const TPG_2DCurve c({1, 1}, {1, 0}, {0, 1}, 3, 3, 0, TwoPi);
    // The vector points to the centre and its length is the radius of curvature, not the
    // reciprocal: radius 3 gives 3.
    ExpectNear(c.CurvVectorAtParameter2D(0.25), {0, -3}, 1e-12);
}

TEST(Curve2D, ScaleKeepsPrincipalAxes) {
    TPG_2DCurve e({1, 1}, {1, 0}, {0, 1}, 2, 1, 0, TwoPi);
    e.Scale2D(2, 3, {0, 0});
    ExpectNear(e.center, {2, 3});
    // Only the pair of radii is checked, so either one may hold the larger value after scaling.
    EXPECT_NEAR(std::max(e.rad1, e.rad2), 4, 1e-12);
    EXPECT_NEAR(std::min(e.rad1, e.rad2), 3, 1e-12);
    // X along y: the factors swap roles.
    TPG_2DCurve f({0, 0}, {0, 1}, {-1, 0}, 2, 1, 0, TwoPi);
    f.Scale2D(2, 3, {0, 0});
    // Parameter 0 was at (0, 2), and the y factor 3 takes it to (0, 6).
    ExpectNear(f.PointAtParameter2D(0), {0, 6}, 1e-9);
    ExpectNear(f.PointAtParameter2D(0.25), {-2, 0}, 1e-9);
}

TEST(Curve2D, ConvertTo3DKeepsTheArc) {
    const TPG_2DCurve arc({1, 0}, {0, 1}, {-1, 0}, 2, 1, 0.5, 2.0);
    auto g = arc.ConvertTo3D();
    auto* c = dynamic_cast<TPG_ConicCurve*>(g.get());
    ASSERT_NE(c, nullptr);
    // Both ends and one inner point; t = 0.4 is the angle 0.5 + 0.4 * 1.5 = 1.1.
    for (double t : {0.0, 0.4, 1.0}) {
        SCOPED_TRACE(t);
        const TVector2D p = arc.PointAtParameter2D(t);
        ExpectNear(c->PointAtParameter(t), {p.x, p.y, 0}, 1e-9);
    }
    // Left-handed: the normal points down and the curve runs clockwise.
    const TPG_2DCurve lh({0, 0}, {1, 0}, {0, -1}, 1, 1, 0, Pi / 2);
    auto h = lh.ConvertTo3D();
    ExpectNear(static_cast<TP_LinearGeometry*>(h.get())->PointAtParameter(1), {0, -1, 0}, 1e-9);
}

TEST(Spline2D, EvaluationAgainstTheBasis) {
    // A clamped quadratic Bezier (0,0), (1,2), (2,0): C(t) = (2t, 4t(1 - t)).
    TPG_2DSpline s(2, {{0, 0}, {1, 2}, {2, 0}}, {}, false);
    ExpectNear(s.PointAtParameter2D(0.25), {0.5, 0.75});
    ExpectNear(s.TangentAtParameter2D(0.5), {1, 0});
    // For splines this is the plain second derivative, (0, -8) at every t of this curve.
    ExpectNear(s.CurvVectorAtParameter2D(0.3), {0, -8});
    // The length is that of the control polygon, two legs of sqrt5, which is longer than the curve
    // itself.
    EXPECT_NEAR(s.GetLength(), 2 * std::sqrt(5.0), 1e-12);
    // The range also comes from the control points: y reaches 2 although the curve peaks at 1.
    EXPECT_EQ(s.GetRange2D(), (TRange2D{0, 0, 2, 2}));
    s.Translate2D({1, 0});
    ExpectNear(s.PointAtParameter2D(0.25), {1.5, 0.75});
}

TEST(Spline2D, WeightsGiveTheRationalCurve) {
    // The quarter circle as a rational quadratic: weights 1, 1/sqrt2, 1.
    const float w = static_cast<float>(1 / std::sqrt(2.0));
    const TPG_2DSpline q(2, {{1, 0}, {1, 1}, {0, 1}}, {1, w, 1}, false);
    EXPECT_TRUE(q.IsRational());
    for (double t : {0.1, 0.5, 0.8}) {
        SCOPED_TRACE(t);
        EXPECT_NEAR(Vec2DLength(q.PointAtParameter2D(t)), 1, 1e-6);
        const TVector2D p = q.PointAtParameter2D(t);
        EXPECT_NEAR(Vec2DDot(p, q.TangentAtParameter2D(t)), 0, 1e-6);
        // The second derivative's normal part points to the centre.
        const TVector2D k = q.CurvVectorAtParameter2D(t);
        EXPECT_LT(Vec2DDot(k, p), 0);
    }
    auto g = q.ConvertTo3D();
    auto* c = dynamic_cast<TPG_BSplineCurve*>(g.get());
    ASSERT_NE(c, nullptr);
    // Shows that the weights survive the conversion: without them the midpoint would be (0.75,
    // 0.75), at distance 1.06.
    EXPECT_NEAR(Vec3DLength(c->PointAtParameter(0.5)), 1, 1e-6);
}

TEST(Spline2D, DegreeAndControlPointEditsRebuildKnots) {
    TPG_2DSpline s(2, {{0, 0}, {1, 1}, {2, 0}, {3, 1}}, {}, false);
    // GetKnotVector gives write access. Four points of degree 2 need 4 + 2 + 1 = 7 knots, and the
    // uneven 0.25 makes a rebuild visible, because a uniform vector has 0.5 there.
    s.GetKnotVector() = {0, 0, 0, 0.25f, 1, 1, 1};
    s.SetDegree(2);  // the same degree keeps a copied vector
    EXPECT_FLOAT_EQ(s.GetKnotVector()[3], 0.25f);
    s.SetControlPoint(1, {1, 2});
    EXPECT_FLOAT_EQ(s.GetKnotVector()[3], 0.5f);
    ExpectNear(s.GetControlPoint(1), {1, 2});
    s.SetDegree(3);
    EXPECT_EQ(s.GetKnotVector().size(), 8u);
    ExpectNear(s.PointAtParameter2D(1), {3, 1}, 1e-9);
}

TEST(Spline2D, ClosedSplineWrapsItsControlPoints) {
    const TVector2DArray sq{{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    const TPG_2DSpline s(3, sq, {}, true);
    ExpectNear(s.PointAtParameter2D(0), s.PointAtParameter2D(1), 1e-6);
    // Symmetric control points: the closed uniform cubic stays symmetric about the origin.
    const TVector2D a = s.PointAtParameter2D(0.1), b = s.PointAtParameter2D(0.6);
    ExpectNear(a, {-b.x, -b.y}, 1e-6);
    // The closed control polygon counts its last edge too: four sides of sqrt2.
    EXPECT_NEAR(s.GetLength(), 4 * std::sqrt(2.0), 1e-12);
}

}  // namespace
}  // namespace cvp
