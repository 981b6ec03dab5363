/*
 * Evaluates an elliptical arc in the plane from its centre, two axis directions, two radii and a
 * start and end angle. Angles are those of the cosine and sine formula, not polar angles, and
 * callers use a parameter t running 0..1 linearly over them. PointAtAngle turns an angle into a
 * point; GetCAngle serves the inverse lookups by converting a polar angle. The axes may form a
 * mirrored frame, so lookups test the sign of their cross product.
 */
#include "engine/geometry/PG_2DCurve.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_ConicCurve.h"

namespace cvp {

TPG_2DCurve::TPG_2DCurve(const TVector2D& c, const TVector2D& ax, const TVector2D& ay, double a, double b, double a1,
                         double a2)
    : center(c), X(ax), Y(ay), rad1(a), rad2(b), st_ang(a1), e_ang(a2) {
    // One radius below the tolerance is still valid: the conic is then flat, a segment, which
    // IsPointOn treats separately.
    FInvalid = !(std::max(rad1, rad2) >= LengthTolerance);
}

double TPG_2DCurve::GetLength() const {
    const double sweep = e_ang - st_ang;
    if (std::fabs(rad1 - rad2) < LengthTolerance) return rad1 * sweep;
    if (TwoPi - sweep > LengthTolerance) return EllipseArcLength(rad1, rad2, st_ang, e_ang);
    return EllipsePerimeter(rad1, rad2);
}

std::unique_ptr<TP_Geometry> TPG_2DCurve::ConvertTo3D() const {
    const float z = X.x * Y.y - X.y * Y.x < 0 ? -1.0f : 1.0f;
    return TPG_ConicCurve::Arc({center.x, center.y, 0}, Vector3F(static_cast<float>(X.x), static_cast<float>(X.y), 0),
                               Vector3F(0, 0, z), rad1, rad2, st_ang, e_ang);
}

// For two distinct nonzero radii the result has the length of the radius of curvature, not its
// reciprocal: radii 2 and 1 at angle 0 give 1 / 2 = 0.5. Otherwise it simply reaches from the
// point to the centre.
TVector2D TPG_2DCurve::CurvVectorAtParameter2D(double t) const {
    const double a = st_ang + (e_ang - st_ang) * t;
    const double c = rad1 * std::cos(a), s = rad2 * std::sin(a);
    TVector2D k{-(X.x * c + Y.x * s), -(X.y * c + Y.y * s)};
    if (rad1 > LengthTolerance && rad2 > LengthTolerance && std::fabs(rad1 - rad2) > LengthTolerance) {
        const double sn = std::sin(a), cs = std::cos(a);
        const double rho = std::pow(rad1 * rad1 * sn * sn + rad2 * rad2 * cs * cs, 1.5) / (rad1 * rad2);
        k = Vec2DScale(Vec2DNormalize(k), rho);
    }
    return k;
}

// The result is not limited to 0..1: on an arc from 0 to pi, a point at angle 3pi/2 gives 1.5.
double TPG_2DCurve::ParameterAtPoint2D(const TVector2D& pt) const {
    const TVector2D d = Vector2DFromTo(center, pt);
    if (Vec2DLength(d) < PointTolerance) return 0;
    const double sweep = e_ang - st_ang;
    if (sweep == 0) return 0;
    double phi = Vec2DAngle2Pi(X, d);
    if (X.x * Y.y - X.y * Y.x < 0) phi = phi > LengthTolerance ? TwoPi - phi : 0;
    return (GetCAngle(phi) - st_ang) / sweep;
}

// With radii 2 and 1, a polar angle of 45 degrees gives cos e = 0.447, so e is about 63.4 degrees.
double TPG_2DCurve::GetCAngle(double ang) const {
    const double s = std::sin(ang), c = std::cos(ang);
    const double v = std::sqrt(rad2 * rad2 * c * c + rad1 * rad1 * s * s);
    if (v < LengthTolerance) return ang;
    const double e = std::acos(std::clamp(rad2 * c / v, -1.0, 1.0));
    // acos covers only the upper half, so a negative sine selects the mirrored angle, keeping the
    // sign of a negative input.
    if (rad1 * s / v < 0) return ang < 0 ? -e : TwoPi - e;
    return e;
}

bool TPG_2DCurve::IsClosed() const { return std::fabs(TwoPi - e_ang + st_ang) < ParameterTolerance; }

TVector2D TPG_2DCurve::PointAtAngle(double ang) const {
    const double c = rad1 * std::cos(ang), s = rad2 * std::sin(ang);
    return {center.x + X.x * c + Y.x * s, center.y + X.y * c + Y.y * s};
}

TRange2D TPG_2DCurve::GetRange2D() const {
    const TVector2D A = Vec2DScale(X, rad1), B = Vec2DScale(Y, rad2);
    const TRange3D r = ConicArcRange({center.x, center.y, 0}, {A.x, A.y, 0}, {B.x, B.y, 0}, st_ang, e_ang);
    return {r.Xmin, r.Ymin, r.Xmax, r.Ymax};
}

TVector2D TPG_2DCurve::PointAtParameter2D(double t) const { return PointAtAngle(st_ang + (e_ang - st_ang) * t); }

TVector2D TPG_2DCurve::TangentAtParameter2D(double t) const {
    const double a = st_ang + (e_ang - st_ang) * t;
    const double s = -rad1 * std::sin(a), c = rad2 * std::cos(a);
    const TVector2D d{X.x * s + Y.x * c, X.y * s + Y.y * c};
    // The derivative vanishes at the tips of a flat ellipse; the zero vector is returned there.
    return Vec2DLength(d) > LengthTolerance ? Vec2DNormalize(d) : TVector2D{};
}

bool TPG_2DCurve::IsPointOn(const TVector2D& pt, double& t, double precision) const {
    const TVector2D v{pt.x - center.x, pt.y - center.y};
    const double d = Vec2DLength(v);
    if (d - std::max(rad1, rad2) > precision || std::min(rad1, rad2) - d > precision) return false;
    const double sweep = e_ang - st_ang;
    // Candidate parameters: one from the polar angle; a flat ellipse (a segment) has two
    // parameters per point, a and -a (or a and pi - a).
    double cand[2];
    int count = 1;
    if (rad2 < LengthTolerance && rad1 >= LengthTolerance) {
        cand[0] = std::acos(std::clamp(Vec2DDot(v, X) / (rad1 * Vec2DDot(X, X)), -1.0, 1.0));
        cand[1] = TwoPi - cand[0];
        count = 2;
    } else if (rad1 < LengthTolerance && rad2 >= LengthTolerance) {
        cand[0] = std::asin(std::clamp(Vec2DDot(v, Y) / (rad2 * Vec2DDot(Y, Y)), -1.0, 1.0));
        cand[1] = Pi - cand[0];
        count = 2;
    } else {
        cand[0] = GetCAngle(d > 0 ? Vec2DAngle2Pi(X, v) : 0);
        if (X.x * Y.y - X.y * Y.x < 0) cand[0] = TwoPi - cand[0];
    }
    for (int k = 0; k < count; ++k) {
        double ang = cand[k];
        // For an arc from -pi/2 to pi/2, candidate 5.5 becomes -0.783 and t about 0.25. The
        // tolerance inside floor keeps a point just before the start from jumping a whole turn and
        // being rejected.
        if (TwoPi - sweep > ParameterTolerance) {
            // An arc may start below 0 or end beyond 2pi.
            ang -= TwoPi * std::floor((ang - st_ang + ParameterTolerance) / TwoPi);
            if (ang > e_ang + ParameterTolerance) continue;
        }
        // The angle fixes only a direction from the centre, so the distance decides; t is written
        // only on success.
        if (Vec2DDistance(PointAtAngle(ang), pt) >= precision) continue;
        t = sweep != 0 ? (ang - st_ang) / sweep : 0;
        return true;
    }
    return false;
}

void TPG_2DCurve::Translate2D(const TVector2D& value) { center = Vec2DAdd(center, value); }

void TPG_2DCurve::Scale2D(double Sx, double Sy, const TVector2D& P) {
    if (!(std::max(rad1, rad2) >= LengthTolerance)) return;
    // Unequal factors can leave the scaled half-axes no longer perpendicular, so principal axes
    // are recomputed, and both angles move by the same shift to keep the sweep.
    const TVector3D A{X.x * rad1 * Sx, X.y * rad1 * Sy, 0}, B{Y.x * rad2 * Sx, Y.y * rad2 * Sy, 0};
    TVector3D U, V;
    double shift = 0;
    ConjugateToPrincipal(A, B, U, V, shift);
    const double a = std::hypot(U.x, U.y), b = std::hypot(V.x, V.y);
    if (a > 0) X = {U.x / a, U.y / a};
    if (b > 0) Y = {V.x / b, V.y / b};
    rad1 = a;
    rad2 = b;
    st_ang -= shift;
    e_ang -= shift;
    center = {P.x + (center.x - P.x) * Sx, P.y + (center.y - P.y) * Sy};
}

}  // namespace cvp
