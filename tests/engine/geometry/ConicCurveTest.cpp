/*
 * Checks circles, ellipses and elliptic arcs in space, from construction and measuring to drawing,
 * transforms, trimming and bounds. Expected values come from independent sources: closed formulas,
 * numeric integration, dense sampling, or a second curve built from the same numbers. For
 * transforms, one copy of a tilted arc is changed while a fresh copy serves as the reference, and
 * the two are compared at equal parameters, so a map must keep the parametrisation as well as the
 * shape. The tests share helpers but no state, and can run in any order.
 */
#include <gtest/gtest.h>

#include "tests/support/EngineExpect.h"

#include <cmath>
#include <functional>

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_2DCurve.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/Tessellation.h"
#include "platform/gl/GLRecorder.h"

#include "tests/engine/geometry/GeometryTestShapes.h"

namespace cvp {
namespace {

using test::ExpectNear;

using test::V;
// Axes and normals are single precision while points are double, which is why checks that pass
// through an axis use tolerances near 1e-6 and pure angle checks can use 1e-12.
TVector3F F(double x, double y, double z) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

TVector3F F3(const TVector3D& v) { return F(v.x, v.y, v.z); }

// Simpson's rule over n (even) intervals.
double Integrate(const std::function<double(double)>& f, double a, double b, int n = 20000) {
    const double h = (b - a) / n;
    double s = f(a) + f(b);
    // Interior points weigh 4 and 2 in turn, starting and ending with 4, which is why n must be
    // even. For x * x over 0 to 1 with n = 2: h = 0.5, s = 0 + 1 + 4 * 0.25 = 2, and 2 * 0.5 / 3 =
    // 1/3.
    for (int i = 1; i < n; ++i) s += f(a + i * h) * (i % 2 ? 4 : 2);
    return s * h / 3;
}

// The length of the derivative of (r1 cos th, r2 sin th). Its integral over an angle range is the
// arc length, and it also serves as the weight for centroids.
double EllipseSpeed(double r1, double r2, double th) { return std::hypot(r1 * std::sin(th), r2 * std::cos(th)); }

// An ellipse with radii 3 and 1.5 on a tilted plane, as an arc from 0.4 to 4.
std::unique_ptr<TPG_ConicCurve> TiltedArc() {
    // Nothing here lines up with a world axis, so a mixed-up axis or sign shows in the results.
    // The cross product makes x perpendicular to n. Each call builds a new curve, so a test can
    // change one and compare it with another.
    const TVector3F n = Vec3FNormalize(F(0.3, -0.5, 0.8));
    const TVector3F x = Vec3FNormalize(Vec3FCross(n, F(0.2, 1, 0.1)));
    return TPG_ConicCurve::Arc(V(1, -2, 3), x, n, 3, 1.5, 0.4, 4.0);
}

// Every point of b at t is the image of a's point at t.
void ExpectImage(const TPG_ConicCurve& before, const TPG_ConicCurve& after,
                 const std::function<TVector3D(const TVector3D&)>& map, double tol = 1e-5) {
    // Steps of 0.125 add up without rounding, so the ninth sample is exactly t = 1, the end point.
    for (double t = 0; t <= 1.0001; t += 0.125)
        ExpectNear(after.PointAtParameter(t), map(before.PointAtParameter(t)), tol);
    // The cache follows the curve (a flat ellipse has no parameter for its inner points).
    if (std::min(after.Radius1(), after.Radius2()) < 1e-7) return;
    // Each cached vertex is turned into a parameter and back. A cache that a transform left behind
    // would hold points off the new curve, and they would not come back to themselves.
    for (const TVector3D& v : after.Vertices()) ExpectNear(after.PointAtParameter(after.ParameterAtPoint(v)), v, 1e-4);
}

TEST(ConicCurve, ConstructorsAndTheirDegenerateInput) {
    auto c = TPG_ConicCurve::Circle(V(0, 0, 0), ZAxis3F, 2, false);
    EXPECT_FALSE(c->IsInvalid());
    EXPECT_TRUE(c->Closed() && c->Curved() && c->Planar());
    EXPECT_EQ(c->VertsCount(), 4);  // the coarse cache before the first draw
    ExpectNear(c->X_Axe(), XAxis3F);

    // The three points lie on the unit circle, and the arc has to run from the first through the
    // second to the third. That fixes the normal as +z and the sweep as half a turn, with the
    // middle point at parameter 0.5.
    auto arc = TPG_ConicCurve::By3Points(V(1, 0, 0), V(0, 1, 0), V(-1, 0, 0), false, false);
    ExpectNear(arc->Center(), V(0, 0, 0), 1e-9);
    EXPECT_NEAR(arc->Radius1(), 1, 1e-9);
    ExpectNear(arc->Normal(), ZAxis3F);
    EXPECT_NEAR(arc->StartAngle(), 0, 1e-12);
    EXPECT_NEAR(arc->EndAngle(), Pi, 1e-6);
    ExpectNear(arc->PointAtParameter(0.5), V(0, 1, 0), 1e-6);

    // Points on one straight line define no circle. The result is an invalid curve rather than a
    // null pointer, and its methods still answer: no vertices, one segment, the centre as start
    // point, and null from trimming.
    auto line = TPG_ConicCurve::By3Points(V(0, 0, 0), V(1, 1, 1), V(2, 2, 2), true, false);
    EXPECT_TRUE(line->IsInvalid());
    EXPECT_EQ(line->VertsCount(), 0);
    EXPECT_EQ(line->CalcSegmentCount(0.01, MinTessellationAngle, MaxTessellationAngle), 1);
    ExpectNear(line->GetStartPoint(), line->Center());
    EXPECT_EQ(line->GetTrimmed(0, 1, false), nullptr);

    // Radius 1 in a right-angled corner puts the centre one unit from both sides, at (1, 1). The
    // arc touches the sides at (1, 0) and (0, 1) and sweeps a quarter turn.
    auto fillet = TPG_ConicCurve::FitToCorner(V(0, 0, 0), V(10, 0, 0), V(0, 10, 0), 1);
    EXPECT_NEAR(fillet->EndAngle(), Pi / 2, 1e-9);
    ExpectNear(fillet->Center(), V(1, 1, 0), 1e-6);
    ExpectNear(fillet->GetStartPoint(), V(1, 0, 0), 1e-6);
    ExpectNear(fillet->GetEndPoint(), V(0, 1, 0), 1e-6);

    // The two rotations bracket the closing tolerance: 5e-5 short of a full turn counts as closed,
    // 2e-4 short does not.
    EXPECT_TRUE(TPG_ConicCurve::ByPointRotation(V(1, 0, 0), V(0, 0, 5), ZAxis3F, TwoPi - 5e-5)->Closed());
    auto turned = TPG_ConicCurve::ByPointRotation(V(1, 0, 0), V(0, 0, 5), ZAxis3F, TwoPi - 2e-4);
    EXPECT_FALSE(turned->Closed());
    ExpectNear(turned->Center(), V(0, 0, 0));  // the foot of the point on the axis

    // One zero radius is a flat ellipse, still valid.
    auto flat = TPG_ConicCurve::Ellipse(V(0, 0, 0), ZAxis3F, XAxis3F, 1, 0, false);
    EXPECT_FALSE(flat->IsInvalid());
    EXPECT_EQ(flat->GetArea(false), 0);
}

TEST(ConicCurve, AngleSettersKeepTheSweepWithinOneTurn) {
    auto a = TPG_ConicCurve::Arc(V(0, 0, 0), XAxis3F, ZAxis3F, 1, 1, 0, 1);
    // The end is held to one turn past the start: with start 0, the value 10 becomes 2 pi.
    a->SetEndAngle(10);
    EXPECT_NEAR(a->EndAngle(), TwoPi, 1e-12);
    EXPECT_TRUE(a->Closed());
    a->SetEndAngle(3);
    EXPECT_FALSE(a->Closed());
    a->SetStartAngle(5);  // past the end: ignored
    EXPECT_EQ(a->StartAngle(), 0);
    // From -10 to the end at 3 would be 13 radians, more than a turn, so the start is held at 3 -
    // 2 pi, about -3.28, and the arc becomes closed.
    a->SetStartAngle(-10);
    EXPECT_NEAR(a->StartAngle(), 3 - TwoPi, 1e-12);
    EXPECT_TRUE(a->Closed());
}

TEST(ConicCurve, LengthsAgainstIntegration) {
    EXPECT_NEAR(TPG_ConicCurve::Ellipse(V(0, 0, 0), ZAxis3F, XAxis3F, 2, 1, false)->GetLength(), 9.7044816306435, 1e-9);
    EXPECT_NEAR(TPG_ConicCurve::Arc(V(0, 0, 0), XAxis3F, ZAxis3F, 2, 2, 0, Pi / 2)->GetLength(), Pi, 1e-12);
    struct Case {
        double a1, a2;
    };
    // A quarter, almost a full turn, a range that starts below 0, and a sweep of just 0.003. The
    // small absolute term in the tolerance keeps the last one from being judged on a vanishing
    // relative error alone.
    for (const Case c : {Case{0, Pi / 2}, Case{0.3, 5.9}, Case{-1.2, 0.7}, Case{1.0, 1.003}}) {
        auto e = TPG_ConicCurve::Arc(V(4, 5, 6), XAxis3F, ZAxis3F, 3, 1.25, c.a1, c.a2);
        const double exact = Integrate([](double th) { return EllipseSpeed(3, 1.25, th); }, c.a1, c.a2);
        EXPECT_NEAR(e->GetLength(), exact, 1e-5 * exact + 1e-9) << c.a1 << ".." << c.a2;
    }
}

TEST(ConicCurve, CentroidsOfArcs) {
    // A circular arc: r sin(h)/h from the centre along its middle.
    auto arc = TPG_ConicCurve::Arc(V(1, 1, 0), XAxis3F, ZAxis3F, 2, 2, 0.5, 2.5);
    // The area starts at -1, a value no real area has, so that an untouched output can be told
    // from a computed zero.
    double len = 0, area = -1;
    const TVector3D c = arc->GetCentroid(len, area);
    EXPECT_NEAR(len, 4, 1e-12);
    EXPECT_EQ(area, -1);  // an open curve leaves the area alone
    // Sweep 2 gives h = 1 and the middle angle 1.5. The centroid is 2 * sin(1) / 1, about 1.68,
    // from the centre (1, 1) in that direction.
    ExpectNear(c, V(1 + 2 * std::sin(1.0) * std::cos(1.5), 1 + 2 * std::sin(1.0) * std::sin(1.5), 0), 1e-12);

    // An elliptic arc against the integrated centroid of the curve.
    auto e = TPG_ConicCurve::Arc(V(0, 0, 0), XAxis3F, ZAxis3F, 3, 1, 0.2, 2.9);
    const auto speed = [](double th) { return EllipseSpeed(3, 1, th); };
    const double L = Integrate(speed, 0.2, 2.9);
    // Points are weighted by speed because equal angle steps cover unequal lengths on an ellipse.
    // Without the weight this would be the mean over angles, not the centroid of the curve.
    const double mx = Integrate([&](double th) { return 3 * std::cos(th) * speed(th); }, 0.2, 2.9) / L;
    const double my = Integrate([&](double th) { return std::sin(th) * speed(th); }, 0.2, 2.9) / L;
    const TVector3D g = e->GetCentroid(len, area);
    EXPECT_NEAR(len, L, 1e-5);
    ExpectNear(g, V(mx, my, 0), 1e-5);

    auto closed = TPG_ConicCurve::Ellipse(V(1, 2, 3), ZAxis3F, XAxis3F, 2, 1, true);
    ExpectNear(closed->GetCentroid(len, area), V(1, 2, 3));
    EXPECT_NEAR(area, 2 * Pi, 1e-12);
}

TEST(ConicCurve, ParameterOfPointsReturnsTheirParameter) {
    std::vector<std::unique_ptr<TPG_ConicCurve>> curves;
    curves.push_back(TPG_ConicCurve::Arc(V(0, 0, 0), XAxis3F, ZAxis3F, 2, 2, 0, 2));
    curves.push_back(TPG_ConicCurve::Arc(V(0, 0, 0), XAxis3F, ZAxis3F, 2, 1, -2.5, 1.0));  // starts below 0
    // An angle recovered from a point is known only up to whole turns. The middle of this arc is
    // at 6.5, which may come back as 0.217; it must be moved into the range 5 to 8 before (6.5 -
    // 5) / 3 = 0.5 comes out.
    curves.push_back(TPG_ConicCurve::Arc(V(0, 0, 0), XAxis3F, ZAxis3F, 2, 1, 5.0, 8.0));   // ends past 2pi
    curves.push_back(TiltedArc());
    curves.push_back(TPG_ConicCurve::Ellipse(V(0, 0, 0), ZAxis3F, XAxis3F, 2, 1, false));
    for (const auto& c : curves) {
        for (double t = 0; t <= 1.0; t += 0.1) {
            // On a closed curve the end point is also the start point, and the answer is then 0.
            // The repeated 0.1 steps stop a hair below 1, hence the comparison with 0.999.
            EXPECT_NEAR(c->ParameterAtPoint(c->PointAtParameter(t)), c->Closed() && t > 0.999 ? 0 : t, 1e-6)
                << c->StartAngle() << " t " << t;
        }
    }
}

TEST(ConicCurve, TangentAndCurvature) {
    auto e = TiltedArc();
    // A central difference gives the reference direction. Normalising makes the division by 2h
    // unnecessary, and the chosen parameters keep t - h and t + h within the arc.
    const double h = 1e-6;
    for (double t : {0.1, 0.5, 0.8}) {
        const TVector3D d = Vec3DNormalize({(e->PointAtParameter(t + h).x - e->PointAtParameter(t - h).x),
                                            (e->PointAtParameter(t + h).y - e->PointAtParameter(t - h).y),
                                            (e->PointAtParameter(t + h).z - e->PointAtParameter(t - h).z)});
        ExpectNear(e->TangentAtParameter(t), F(d.x, d.y, d.z), 1e-5);
    }
    // At parameter 0 of an ellipse with radii 2 and 1: towards the centre, radius 1/2.
    auto flat = TPG_ConicCurve::Ellipse(V(0, 0, 0), ZAxis3F, XAxis3F, 2, 1, false);
    ExpectNear(flat->CurvVectorAtParameter(0), F(-0.5, 0, 0), 1e-6);
    // The vector points to the centre of curvature and its length is the radius of curvature, not
    // its inverse. At the end of the short axis that is 2 * 2 / 1 = 4, and for a circle it reaches
    // the centre, as the next check shows.
    ExpectNear(flat->CurvVectorAtParameter(0.25), F(0, -4, 0), 1e-5);
    auto circle = TPG_ConicCurve::Circle(V(0, 0, 0), ZAxis3F, 3, false);
    ExpectNear(circle->CurvVectorAtParameter(0.5), F(3, 0, 0), 1e-5);
}

// With radii 2 and 1, the point (1.9, 0.9) gives 0.9025 + 0.81 = 1.71, above 1 and so outside,
// while (1, 0.5) gives 0.5. A height of 0.005 off the plane is tolerated and 0.02 is not. Being
// filled is not required, but being closed is.
TEST(ConicCurve, InsideMeansInsideTheClosedEllipse) {
    auto e = TPG_ConicCurve::Ellipse(V(0, 0, 0), ZAxis3F, XAxis3F, 2, 1, true);
    EXPECT_FALSE(e->IsPointInside(V(1.9, 0.9, 0)));  // inside the enclosing rectangle only
    EXPECT_TRUE(e->IsPointInside(V(1.0, 0.5, 0.005)));
    EXPECT_FALSE(e->IsPointInside(V(0, 0, 0.02)));  // off the plane
    EXPECT_TRUE(TPG_ConicCurve::Circle(V(0, 0, 0), ZAxis3F, 1, false)->IsPointInside(V(0.6, 0.6, 0)));
    EXPECT_FALSE(TPG_ConicCurve::Arc(V(0, 0, 0), XAxis3F, ZAxis3F, 1, 1, 0, 3)->IsPointInside(V(0, 0, 0)));
}

TEST(ConicCurve, DrawRefinesTheCacheAndStepsThroughIt) {
    auto c = TPG_ConicCurve::Circle(V(0, 0, 0), ZAxis3F, 10, true);
    GLRecorder gl;
    GLScope scope(gl);
    c->Draw(false, false, false, 0.01, false);
    // At radius 10, 64 segments would stray 0.012 from the circle, over the allowed 0.01; 128
    // stray about 0.003.
    EXPECT_EQ(c->VertsCount(), 128);
    EXPECT_EQ(gl.Count("Vertex3dv"), 129);  // the loop repeats its first point
    EXPECT_EQ(gl.CallsNamed("Begin")[0].Args[0], GL_LINE_LOOP);
    gl.ClearCalls();
    c->Draw(false, true, true, 1.0, false);  // coarser: steps of pi/4, 8 segments
    EXPECT_EQ(c->CalcSegmentCount(1.0, MinTessellationAngle, MaxTessellationAngle), 8);
    EXPECT_EQ(c->VertsCount(), 128);
    // A coarser draw keeps the fine cache and walks it in strides. The integer division gives 14,
    // so about every fourteenth point is sent.
    EXPECT_EQ(c->VStep(), 128 / 9);
    EXPECT_EQ(gl.CallsNamed("Begin")[0].Args[0], GL_TRIANGLE_FAN);
    EXPECT_EQ(gl.Count("Normal3fv"), 1);
    EXPECT_EQ(gl.Count("LoadName"), 1);
    EXPECT_EQ(gl.Count("PopName"), 1);
    // The vertices of the fan are all at radius 10, its first one included, so the fan starts on
    // the rim and not at the centre.
    for (const GLCall& v : gl.CallsNamed("Vertex3dv")) EXPECT_NEAR(std::hypot(v.Args[0], v.Args[1]), 10, 1e-9);

    gl.ClearCalls();
    auto arc = TPG_ConicCurve::Arc(V(0, 0, 0), XAxis3F, ZAxis3F, 1, 1, 0, Pi / 2);
    arc->Draw(false, false, false, 0.001, false);
    const auto verts = gl.CallsNamed("Vertex3dv");
    ASSERT_GE(verts.size(), 2u);
    // The stride through the cache need not land on the last point, yet the drawn arc must reach
    // its true end, or it would show a gap to whatever joins it there.
    EXPECT_NEAR(verts.back().Args[0], 0, 1e-12);  // ends exactly at the end point
    EXPECT_NEAR(verts.back().Args[1], 1, 1e-12);
    gl.ClearCalls();
    TPG_ConicCurve::By3Points(V(0, 0, 0), V(1, 1, 1), V(2, 2, 2), true, false)->Draw(false, false, false, 0.01, false);
    EXPECT_TRUE(gl.Calls().empty());
}

TEST(ConicCurve, RigidMovesCarryCurveAndCache) {
    auto c = TiltedArc();
    auto before = TiltedArc();
    c->Translate(V(1, 2, 3), false);
    ExpectImage(*before, *c, [](const TVector3D& p) { return V(p.x + 1, p.y + 2, p.z + 3); });
    // The matrix helper takes axis, point, angle, while Rotate below takes angle, axis, point.
    // Both describe the same turn about a vertical line through (1, 0, 0).
    const TMatrix4x4D R = MatRotationAtPoint(F(0, 0, 1), V(1, 0, 0), 0.7);
    auto r = TiltedArc();
    r->Rotate(0.7, F(0, 0, 1), V(1, 0, 0), false);
    ExpectImage(*before, *r, [&](const TVector3D& p) { return MatTransformPoint(R, p); });
    double d;
    TVector3F n;
    r->GetPlane(d, n);
    // The plane is n · p + d = 0, so the centre must satisfy it after the rotation.
    EXPECT_NEAR(Vec3FDot(n, F3(r->Center())) + d, 0, 1e-5);
}

TEST(ConicCurve, AffineMapsFoldTheScaleIntoUnitAxes) {
    struct Case {
        const char* name;
        TMatrix4x4D m;
    };
    TMatrix4x4D scale = MatIdentity();
    // Elements 0, 5 and 10 are the axis scales and 12 is the shift along x, the same layout in
    // which element 4 adds a share of y to x.
    scale[0] = 2, scale[5] = 3, scale[10] = 0.5, scale[12] = 1;
    TMatrix4x4D shear = MatIdentity();
    shear[4] = 0.8;  // x += 0.8 y
    TMatrix4x4D flip = MatIdentity();
    flip[0] = -1;
    const Case cases[] = {
        {"non-uniform scale", scale},
        {"shear", shear},
        {"reflection", flip},
        {"mirror", MatMirror(V(1, 1, 1), Vec3DNormalize(V(1, 2, 3)))},
        {"scaled rotation", MatMultiply(MatRotation(Vec3DNormalize(V(1, 1, 0)), 0.9), scale)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto before = TiltedArc();
        auto c = TiltedArc();
        c->Transform(k.m);
        // After a shear the images of the two axes are no longer perpendicular, so the curve needs
        // new axes and radii. Its angles must shift along with them, or equal parameters would no
        // longer give matching points.
        ExpectImage(*before, *c, [&](const TVector3D& p) { return MatTransformPoint(k.m, p); });
        EXPECT_NEAR(Vec3FLength(c->X_Axe()), 1, 1e-6);
        EXPECT_NEAR(Vec3FLength(c->Normal()), 1, 1e-6);
        EXPECT_NEAR(Vec3FDot(c->X_Axe(), c->Y_Axe()), 0, 1e-6);
        EXPECT_GT(c->Radius1(), 0);
        EXPECT_GT(c->Radius2(), 0);
        // Area of a closed ellipse scales with the in-plane determinant.
        auto e = TPG_ConicCurve::Circle(V(0, 0, 0), ZAxis3F, 1, false);
        e->Transform(k.m);
        const TVector3D ix = MatTransformVector(k.m, XAxis3D), iy = MatTransformVector(k.m, YAxis3D);
        // The unit circle has area pi, and the images of the x and y axes span the scaling of its
        // plane. For the first case they are (2, 0, 0) and (0, 3, 0), so the area is 6 pi; the z
        // scale plays no part.
        EXPECT_NEAR(e->GetArea(false), Pi * Vec3DLength(Vec3DCross(ix, iy)), 1e-9);
    }

    // Mirror keeps the curve's points and gives a unit normal.
    auto m = TiltedArc();
    auto before = TiltedArc();
    // The plane goes through z = 1, so z becomes 2 - z. The second argument is its normal, given
    // with length 5 on purpose of the check below: the curve's own normal must still come out with
    // length 1.
    m->Mirror(V(0, 0, 1), V(0, 0, 5));
    ExpectImage(*before, *m, [](const TVector3D& p) { return V(p.x, p.y, 2 - p.z); });
    EXPECT_NEAR(Vec3FLength(m->Normal()), 1, 1e-6);

    // A point reflection keeps the conic valid.
    auto u = TiltedArc();
    u->ScaleUniform(-2, V(1, 1, 1));
    EXPECT_FALSE(u->IsInvalid());
    // The radius is 3 * 2, kept positive although the factor is negative; the reversal has to be
    // carried by the axes or angles instead.
    EXPECT_NEAR(u->Radius1(), 6, 1e-12);
    ExpectImage(*before, *u,
                [](const TVector3D& p) { return V(1 - 2 * (p.x - 1), 1 - 2 * (p.y - 1), 1 - 2 * (p.z - 1)); });
}

TEST(ConicCurve, PerAxisScaleOfACircleIsAnEllipse) {
    auto c = TPG_ConicCurve::Circle(V(1, 1, 0), ZAxis3F, 1, false);
    c->Scale(2, 1, 1, V(0, 0, 0));
    ExpectNear(c->Center(), V(2, 1, 0), 1e-12);
    // Which radius is the larger one is left open, hence max and min. The centre moves from (1, 1)
    // to (2, 1) because the scaling is about the origin.
    EXPECT_NEAR(std::max(c->Radius1(), c->Radius2()), 2, 1e-9);
    EXPECT_NEAR(std::min(c->Radius1(), c->Radius2()), 1, 1e-9);
    auto arc = TiltedArc();
    auto before = TiltedArc();
    arc->Scale(1.5, 0.5, 2, V(1, 1, 1));
    ExpectImage(*before, *arc, [](const TVector3D& p) { return ScalePoint3D(p, V(1, 1, 1), 1.5, 0.5, 2); });
    // A segment (one zero radius) stays a segment along the scaled direction.
    auto seg = TPG_ConicCurve::Ellipse(V(0, 0, 0), ZAxis3F, Vec3FNormalize(F(1, 1, 0)), 2, 0, false);
    auto seg0 = TPG_ConicCurve::Ellipse(V(0, 0, 0), ZAxis3F, Vec3FNormalize(F(1, 1, 0)), 2, 0, false);
    seg->Scale(3, 1, 1, V(0, 0, 0));
    EXPECT_FALSE(seg->IsInvalid());
    // The direction (1, 1) becomes (3, 1). With one radius near zero the helper compares points at
    // equal parameters and leaves out the cache.
    ExpectImage(*seg0, *seg, [](const TVector3D& p) { return V(3 * p.x, p.y, p.z); });
}

TEST(ConicCurve, InverseAndTrimming) {
    auto c = TiltedArc();
    auto before = TiltedArc();
    c->Inverse();
    for (double t = 0; t <= 1; t += 0.25) ExpectNear(c->PointAtParameter(1 - t), before->PointAtParameter(t), 1e-9);
    // Reversing twice must restore the curve fully: the normal, the start angle and the order of
    // the cached points.
    c->Inverse();
    ExpectNear(c->Normal(), before->Normal());
    EXPECT_NEAR(c->StartAngle(), before->StartAngle(), 1e-12);
    ExpectNear(c->Vertices().front(), before->Vertices().front(), 1e-12);

    auto fwd = c->GetTrimmed(0.2, 0.7, false);
    auto rev = c->GetTrimmed(0.2, 0.7, true);
    for (double s = 0; s <= 1; s += 0.25) {
        // The trimmed piece gets its own 0 to 1 range. Its middle, s = 0.5, is 0.2 + 0.25 = 0.45
        // on the source; reversed, it starts at 0.7 and runs down to 0.2.
        ExpectNear(fwd->PointAtParameter(s), c->PointAtParameter(0.2 + 0.5 * s), 1e-9);
        ExpectNear(rev->PointAtParameter(s), c->PointAtParameter(0.7 - 0.5 * s), 1e-9);
    }
    EXPECT_GE(dynamic_cast<TPG_ConicCurve&>(*rev).StartAngle(), -Pi - 1e-12);
}

TEST(ConicCurve, MovingAnEndKeepsTheOther) {
    auto a = TPG_ConicCurve::Arc(V(0, 0, 0), XAxis3F, ZAxis3F, 1, 1, 0, Pi / 2);
    // Moving one end changes the curve's shape, since (2, 0) and (0, 1) are not equally far from
    // the old centre. The other end must stay put, and this must hold again when the second end is
    // moved next.
    a->SetStartPoint(V(2, 0, 0));
    ExpectNear(a->GetStartPoint(), V(2, 0, 0), 1e-5);
    ExpectNear(a->GetEndPoint(), V(0, 1, 0), 1e-5);
    a->SetEndPoint(V(0, 3, 0));
    ExpectNear(a->GetStartPoint(), V(2, 0, 0), 1e-5);
    ExpectNear(a->GetEndPoint(), V(0, 3, 0), 1e-5);
}

TEST(ConicCurve, EllipseThroughFivePoints) {
    auto ref = TPG_ConicCurve::Ellipse(V(1, 2, 5), ZAxis3F, Vec3FNormalize(F(1, 0.4, 0)), 3, 1, false);
    const double th[5] = {0.1, 1.3, 2.2, 3.9, 5.1};
    auto e =
        TPG_ConicCurve::EllipseBy5Points(ref->AngleToPoint(th[0]), ref->AngleToPoint(th[1]), ref->AngleToPoint(th[2]),
                                         ref->AngleToPoint(th[3]), ref->AngleToPoint(th[4]), false);
    ASSERT_FALSE(e->IsInvalid());
    EXPECT_TRUE(e->Closed());
    ExpectNear(e->Center(), V(1, 2, 5), 1e-6);
    EXPECT_NEAR(std::max(e->Radius1(), e->Radius2()), 3, 1e-6);
    EXPECT_NEAR(std::min(e->Radius1(), e->Radius2()), 1, 1e-6);
    for (double t = 0; t < 1; t += 0.1) {  // every point of the fit lies on the reference
        const TVector3D p = e->PointAtParameter(t);
        // The fitted ellipse may start at another angle or run the other way, so parameters can't
        // be compared directly. Each fitted point is projected to a parameter of the reference and
        // back, and must return to itself.
        ExpectNear(ref->PointAtParameter(ref->ParameterAtPoint(p)), p, 1e-5);
    }
    const TVector3D P = V(1, 1, 0);
    // A repeated point leaves four distinct ones, too few to fix a conic. The hyperbola below does
    // fix one, but of the wrong kind; both cases give an invalid curve.
    EXPECT_TRUE(TPG_ConicCurve::EllipseBy5Points(P, P, V(0, 1, 0), V(2, 3, 0), V(4, 1, 0), false)->IsInvalid());
    // Five points of a hyperbola x y = 1.
    EXPECT_TRUE(
        TPG_ConicCurve::EllipseBy5Points(V(1, 1, 0), V(2, 0.5, 0), V(4, 0.25, 0), V(0.5, 2, 0), V(-1, -1, 0), false)
            ->IsInvalid());
}

TEST(ConicCurve, ProjectionToTheXYPlane) {
    auto c = TPG_ConicCurve::Circle(V(0, 0, 2), F(0, 0.6, 0.8), 1, false);
    c->ProjectToXYPlane();
    EXPECT_NEAR(std::max(c->Radius1(), c->Radius2()), 1, 1e-6);
    // The short radius is the cosine of the tilt, the z part 0.8 of the unit normal. A normal that
    // points down projects to -z, which keeps the running direction as seen from above.
    EXPECT_NEAR(std::min(c->Radius1(), c->Radius2()), 0.8, 1e-6);
    ExpectNear(c->Normal(), ZAxis3F);
    auto d = TPG_ConicCurve::Circle(V(0, 0, 0), F(0, 0.6, -0.8), 1, false);
    d->ProjectToXYPlane();
    ExpectNear(d->Normal(), NegZAxis3F);

    // An arc keeps its points and direction as seen from above; so does its 2D curve.
    for (const TVector3F n : {Vec3FNormalize(F(0.3, -0.5, 0.8)), Vec3FNormalize(F(0.3, -0.5, -0.8)), F(1, 0, 0)}) {
        auto arc = TPG_ConicCurve::Arc(V(1, -2, 3), Vec3FNormalize(Vec3FCross(n, F(0.2, 1, 0.1))), n, 3, 1.5, 0.4, 4.0);
        auto curve2d = arc->Generate2DGeometry();
        auto* c2 = dynamic_cast<TPG_2DCurve*>(curve2d.get());
        ASSERT_NE(c2, nullptr);
        auto flat = TPG_ConicCurve::Arc(V(1, -2, 3), arc->X_Axe(), n, 3, 1.5, 0.4, 4.0);
        flat->ProjectToXYPlane();
        EXPECT_GT(c2->st_ang, -Pi - 1e-12);
        EXPECT_LE(c2->st_ang, Pi + 1e-12);
        for (double t = 0; t <= 1.0001; t += 0.125) {
            const TVector3D p = arc->PointAtParameter(t);
            ExpectNear(flat->PointAtParameter(t), V(p.x, p.y, 0), 1e-5);
            ExpectNear(c2->PointAtParameter2D(t), TVector2D{p.x, p.y}, 1e-5);
            double u = -1;
            EXPECT_TRUE(c2->IsPointOn({p.x, p.y}, u, 1e-4));
        }
    }
}

TEST(ConicCurve, RangesAreExact) {
    auto c = TPG_ConicCurve::Circle(V(0, 0, 0), ZAxis3F, 1, false);
    // Compared for exact equality: the bounds of a full circle must carry no rounding from sines
    // and cosines.
    EXPECT_EQ(c->GetRange(), (TRange3D{-1, -1, 0, 1, 1, 0}));
    auto q = TPG_ConicCurve::Arc(V(0, 0, 0), XAxis3F, ZAxis3F, 1, 1, 0, Pi / 2);
    const TRange3D rq = q->GetRange();
    EXPECT_NEAR(rq.Xmin, 0, 1e-12);
    EXPECT_NEAR(rq.Ymin, 0, 1e-12);
    EXPECT_NEAR(rq.Xmax, 1, 1e-12);
    EXPECT_NEAR(rq.Ymax, 1, 1e-12);
    // The range 4 to 7 passes 3 pi / 2, about 4.71, where y is -1. Neither end is that low (sin 4
    // is about -0.76), so the extreme inside the sweep must be found. The quarter arc above is the
    // opposite case, where extremes outside the sweep must not count.
    EXPECT_NEAR(TPG_ConicCurve::Arc(V(0, 0, 0), XAxis3F, ZAxis3F, 1, 1, 4, 7)->GetRange().Ymin, -1, 1e-12);
    const TRange3D xz = TPG_ConicCurve::Circle(V(0, 3, 0), YAxis3F, 2, false)->GetRange();
    EXPECT_EQ(xz.Ymin, 3);
    EXPECT_EQ(xz.Ymax, 3);

    // A tilted arc against dense sampling, also through a matrix.
    auto arc = TiltedArc();
    const TMatrix4x4D m = MatMultiply(MatRotation(Vec3DNormalize(V(1, 2, 0)), 0.6), MatTranslation(V(3, 0, 1)));
    const TRange3D r = arc->GetRange();
    // The range is that of the transformed curve itself. Transforming the corners of the first box
    // would give a larger one and miss the tolerance.
    const TRange3D rr = arc->CalcRealRange(m);
    TRange3D s = Range3DFromPoint(arc->PointAtParameter(0));
    TRange3D sm = Range3DFromPoint(MatTransformPoint(m, arc->PointAtParameter(0)));
    for (int i = 1; i <= 20000; ++i) {
        // With a sweep of 3.6 over 20000 steps, the samples miss a true extreme by about 1e-8 at
        // most, well under the 1e-6 allowed.
        Range3DAddPoint(s, arc->PointAtParameter(i / 20000.0));
        Range3DAddPoint(sm, MatTransformPoint(m, arc->PointAtParameter(i / 20000.0)));
    }
    for (auto [a, b] : {std::pair{r, s}, std::pair{rr, sm}}) {
        EXPECT_NEAR(a.Xmin, b.Xmin, 1e-6);
        EXPECT_NEAR(a.Ymin, b.Ymin, 1e-6);
        EXPECT_NEAR(a.Zmin, b.Zmin, 1e-6);
        EXPECT_NEAR(a.Xmax, b.Xmax, 1e-6);
        EXPECT_NEAR(a.Ymax, b.Ymax, 1e-6);
        EXPECT_NEAR(a.Zmax, b.Zmax, 1e-6);
    }
    const TRange2D r2 = EllipticArcRange2D({2, 0}, {0, 1}, {2, 0}, {0, 1}, 0, Pi / 2);
    EXPECT_EQ(r2, (TRange2D{0, 0, 2, 1}));
}

TEST(ConicCurve, BoundingPolygonOfTangentCorners) {
    auto q = TPG_ConicCurve::Arc(V(5, 5, 0), XAxis3F, ZAxis3F, 1, 1, 0, Pi / 2);
    auto bo = q->GetBoundingObject();
    ASSERT_TRUE(bo->IsPlanar());
    ExpectNear(bo->Origin(), V(5, 5, 0));
    // Points are relative to the origin, the arc's centre. Between the two ends stands the corner
    // where their tangents meet, (1, 1), so the polygon encloses the arc.
    ASSERT_EQ(bo->Points.size(), 3u);
    ExpectNear(bo->Points[0], V(1, 0, 0), 1e-6);
    ExpectNear(bo->Points[1], V(1, 1, 0), 1e-6);
    ExpectNear(bo->Points[2], V(0, 1, 0), 1e-6);
    // An arc over more than a turn of quarter points: corners stay outside the arc.
    auto wide = TPG_ConicCurve::Arc(V(0, 0, 0), XAxis3F, ZAxis3F, 2, 1, 5.0, 10.5);
    auto wbo = wide->GetBoundingObject();
    EXPECT_EQ(wbo->Points.size(), 2u * 3 + 1 + 2);  // start, 2pi, 5pi/2, 3pi, end, each after a corner
    // The points at odd indices are the corners. They must be no nearer to the centre than the
    // short radius 1, or the polygon would cut into the arc.
    for (std::size_t i = 1; i + 1 < wbo->Points.size(); i += 2) EXPECT_GE(Vec3DLength(wbo->Points[i]), 1.0 - 1e-9);
    auto full = TPG_ConicCurve::Ellipse(V(0, 0, 0), ZAxis3F, XAxis3F, 2, 1, false)->GetBoundingObject();
    ASSERT_EQ(full->Points.size(), 4u);
    ExpectNear(full->Points[0], V(-2, -1, 0), 1e-6);
    ExpectNear(full->Points[2], V(2, 1, 0), 1e-6);
}

TEST(ConicCurve, KindNames) {
    std::string name = "x";
    // The radii differ by 1e-8 and still count as equal, so the ellipse is named a circle. The
    // name starts as "x" and is reused, which shows that it is replaced and not appended to.
    GeometryKindName(name, TPG_ConicCurve::Ellipse(V(0, 0, 0), ZAxis3F, XAxis3F, 5, 5.00000001, false).get());
    EXPECT_EQ(name, "Окружность");
    GeometryKindName(name, TPG_ConicCurve::Ellipse(V(0, 0, 0), ZAxis3F, XAxis3F, 5, 4, false).get());
    EXPECT_EQ(name, "Эллипс");
    GeometryKindName(name, TPG_ConicCurve::Arc(V(0, 0, 0), XAxis3F, ZAxis3F, 5, 5, 0, 1).get());
    EXPECT_EQ(name, "Дуга");
}

TEST(ConicCurve, CloneIsIndependent) {
    auto a = TiltedArc();
    auto copy = a->Clone();
    a->Translate(V(10, 0, 0), true);
    auto& c = dynamic_cast<TPG_ConicCurve&>(*copy);
    // The original has moved by 10 along x, so the clone is compared with a freshly built arc. The
    // fill flag must be copied as well.
    ExpectNear(c.PointAtParameter(0.3), TiltedArc()->PointAtParameter(0.3), 1e-9);
    auto closed = TPG_ConicCurve::Circle(V(0, 0, 0), ZAxis3F, 1, true);
    EXPECT_TRUE(dynamic_cast<TPG_ConicCurve&>(*closed->Clone()).Fill());
}

}  // namespace
}  // namespace cvp
