/*
 * Evaluates circles, ellipses and their arcs in 3D as centre + X·FR1·cos(angle) +
 * Y·FR2·sin(angle), with the angle running from FStartAngle to FEndAngle. The factories fill in a
 * centre, a normal, an X axis, radii and angles, then call Rebuild, which checks them, derives the
 * Y axis and the plane distance, and samples the vertex cache FVertices. Rigid moves carry that
 * cache along, while changes of radius or angle sample it again. Linear maps and projections can
 * leave the two axes skewed, so they pass through ConjugateToPrincipal to regain perpendicular
 * ones. Drawing reads the cache, and ranges are computed from the formula.
 */
#include "engine/geometry/PG_ConicCurve.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/EquationSolvers.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/VectorOperators.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_2DCurve.h"
#include "engine/geometry/Tessellation.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

// One tolerance serves for lengths, for components of unit vectors and for angles in radians.
constexpr double Tol = LengthTolerance;

TVector3F F3(const TVector3D& v) { return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }
// Ceil of q rounded to four decimals first (4.00000001 counts as 4), at least 1.
int SegmentsFor(double q) {
    // A sweep of many turns (from damaged data) is held to a count that can be sampled.
    constexpr double MaxSegments = 65536;
    // Rounding to four decimals first keeps noise from adding a segment, while a real excess still
    // counts: 4.3 gives 5.
    const double r = std::round(q * 1e4) / 1e4;
    // NaN and infinity must leave here, because converting them to int is undefined. Both give one
    // segment, not MaxSegments.
    if (!std::isfinite(r) || r < 1) return 1;
    return static_cast<int>(std::min(std::ceil(r), MaxSegments));
}
// The X axis a normal implies: unit(Z x N), or (1, 0, 0) along the Z axis.
TVector3F XAxisForNormal(const TVector3F& N) {
    // The cross product vanishes when N runs along Z, and the length test then picks the fixed
    // axis instead.
    const TVector3F x = Vec3FNormalize(Vec3FCross(ZAxis3F, N));
    return Vec3FLength(x) < Tol ? XAxis3F : x;
}
// theta shifted by whole turns into [from, from + 2pi).
double IntoTurn(double theta, double from) {
    if (!std::isfinite(theta) || !std::isfinite(from)) return theta;
    // floor rounds down for negative differences too: theta = -pi/2 with from = 0 gives
    // floor(-0.25) = -1 and so 3pi/2.
    return theta - TwoPi * std::floor((theta - from) / TwoPi);
}

}  // namespace

// Turns two conjugate semi-diameters, which may be skewed, into perpendicular ones of the same
// ellipse. A cos t + B sin t equals X cos(t - shift) + Y sin(t - shift), so a caller must subtract
// shift from its angles to keep the same points. For A = (1, 0) and B = (1, 1), shift is about
// 1.017 and the lengths of X and Y become about 1.618 and 0.618.
void ConjugateToPrincipal(const TVector3D& A, const TVector3D& B, TVector3D& X, TVector3D& Y, double& shift) {
    const double ab = Vec3DDot(A, B);
    const double aa = Vec3DDot(A, A);
    const double bb = Vec3DDot(B, B);
    // Axes that are already perpendicular keep shift 0 even when B is the longer one. Without this
    // case atan2(0, negative) would give pi, and the axes would swap with a shift of pi/2. Two
    // zero vectors also end up here.
    shift = std::fabs(ab) <= RoundoffTolerance * std::max(aa, bb) ? 0.0 : 0.5 * std::atan2(2 * ab, aa - bb);
    const double c = std::cos(shift), s = std::sin(shift);
    X = A * c + B * s;
    Y = A * -s + B * c;
}

// Gives the exact box of the arc C + A cos + B sin, one coordinate at a time: the end points give
// first limits, and an extreme replaces one when its angle lies within the sweep. A and B need not
// be perpendicular, so mapped axes can be passed directly. It expects a1 <= a2.
TRange3D ConicArcRange(const TVector3D& C, const TVector3D& A, const TVector3D& B, double a1, double a2) {
    auto point = [&](double th) { return C + (A * std::cos(th) + B * std::sin(th)); };
    const bool full = TwoPi - (a2 - a1) < Tol;
    TRange3D r = Range3DFromPoint(point(a1));
    Range3DAddPoint(r, point(a2));
    double lo[3], hi[3];
    for (int i = 0; i < 3; ++i) {
        lo[i] = std::min(point(a1)[i], point(a2)[i]);
        hi[i] = std::max(point(a1)[i], point(a2)[i]);
        const double h = std::hypot(A[i], B[i]);
        // With both components zero this coordinate is C[i] all along the arc, and the end points
        // have already given it.
        if (h == 0) continue;
        // A_i cos + B_i sin = h cos(theta - top): the largest at top, the smallest at top + pi.
        const double top = std::atan2(B[i], A[i]);
        // Shifting the extreme into the turn that begins at a1 leaves one comparison with a2. On a
        // unit circle from pi/4 to 3pi/4, y has its top at pi/2, inside, so its limit becomes 1; x
        // has its top at 0, which shifts to 2pi, outside, so its limit stays at the end point's
        // 0.707.
        if (full || IntoTurn(top, a1) <= a2) hi[i] = C[i] + h;
        if (full || IntoTurn(top + Pi, a1) <= a2) lo[i] = C[i] - h;
    }
    r.Xmin = lo[0], r.Ymin = lo[1], r.Zmin = lo[2];
    r.Xmax = hi[0], r.Ymax = hi[1], r.Zmax = hi[2];
    return r;
}

// The centre passed on is the origin, so the box is relative to the centre, and S and E have to be
// relative to it as well.
TRange2D EllipticArcRange2D(const TVector2D& A, const TVector2D& B, const TVector2D& S, const TVector2D& E, double a1,
                            double a2) {
    const TRange3D r = ConicArcRange({}, {A.x, A.y, 0}, {B.x, B.y, 0}, a1, a2);
    TRange2D out{r.Xmin, r.Ymin, r.Xmax, r.Ymax};
    // The given end points may differ slightly from those computed from the angles, so an open
    // arc's box is widened to hold them. A full turn has no ends to include.
    if (TwoPi - (a2 - a1) >= Tol) {
        Range2DAddPoint(out, S);
        Range2DAddPoint(out, E);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

TPG_ConicCurve::TPG_ConicCurve() {
    // The cache starts with a single vertex at the origin, so it is not empty before the first
    // Rebuild.
    FVertices.assign(1, TVector3D{});
    FCurved = true;
    FPlanar = true;
}

// Both axes are normalized here and Y is left to Rebuild. FClosed is not touched, even for a sweep
// of a whole turn; Circle and Ellipse set it.
std::unique_ptr<TPG_ConicCurve> TPG_ConicCurve::Arc(const TVector3D& center, const TVector3F& x_axe,
                                                    const TVector3F& z_axe, double rad1, double rad2, double st_angle,
                                                    double end_angle) {
    auto c = std::make_unique<TPG_ConicCurve>();
    c->FCenter = center;
    c->FNormal = Vec3FNormalize(z_axe);
    c->FX_Axe = Vec3FNormalize(x_axe);
    c->FR1 = rad1;
    c->FR2 = rad2;
    c->FStartAngle = st_angle;
    c->FEndAngle = end_angle;
    // CalcSegmentCount divides this tolerance by the larger radius, so the ratio is 0.3 at any
    // size and the first cache's segment count depends on the sweep alone.
    c->etlr = 0.3 * std::max(rad1, rad2);
    c->Rebuild();
    return c;
}

std::unique_ptr<TPG_ConicCurve> TPG_ConicCurve::Circle(const TVector3D& Center, const TVector3F& Norm, double Radius,
                                                       bool fill) {
    auto c = std::make_unique<TPG_ConicCurve>();
    c->FCenter = Center;
    c->FNormal = Vec3FNormalize(Norm);
    // Z x normal vanishes for a normal along Z in either direction, so that case takes the fixed X
    // axis.
    c->FX_Axe =
        std::fabs(std::fabs(c->FNormal.z) - 1) < Tol ? XAxis3F : Vec3FNormalize(Vec3FCross(ZAxis3F, c->FNormal));
    c->FR1 = c->FR2 = Radius;
    c->FStartAngle = 0;
    c->FEndAngle = TwoPi;
    c->FClosed = true;
    c->Filled = fill;
    c->etlr = 0.3 * Radius;
    c->Rebuild();
    return c;
}

std::unique_ptr<TPG_ConicCurve> TPG_ConicCurve::Ellipse(const TVector3D& Center, const TVector3F& Norm,
                                                        const TVector3F& VectX, double R1, double R2, bool fill) {
    auto c = std::make_unique<TPG_ConicCurve>();
    c->FCenter = Center;
    c->FNormal = Vec3FNormalize(Norm);
    c->FX_Axe = Vec3FNormalize(VectX);
    c->FR1 = R1;
    c->FR2 = R2;
    c->FStartAngle = 0;
    c->FEndAngle = TwoPi;
    c->FClosed = true;
    c->Filled = fill;
    c->etlr = 0.3 * std::max(R1, R2);
    c->Rebuild();
    return c;
}

// Builds the circle through three points, or the arc from P1 through P2 to P3. The centre comes
// from the cross product form of the circumcentre: for (0, 0, 0), (2, 0, 0) and (0, 2, 0), N is
// (0, 0, 4), num is (-8, 8, 0), and the centre is (1, 1, 0).
std::unique_ptr<TPG_ConicCurve> TPG_ConicCurve::By3Points(const TVector3D& P1, const TVector3D& P2, const TVector3D& P3,
                                                          bool is_circle, bool fill) {
    auto c = std::make_unique<TPG_ConicCurve>();
    c->FClosed = is_circle;
    const TVector3D U = P2 - P1;
    const TVector3D W = P3 - P1;
    const TVector3F N = F3(Vec3DCross(U, W));
    const double l = Vec3FLengthSqr(N);
    // l is the squared length of U x W and nears zero when the points coincide or lie on one line.
    // No circle is then computed, and centre, axes, radii and angles keep their initial values.
    if (l > Tol) {
        const TVector3D num = W * Vec3DLengthSqr(U) - U * Vec3DLengthSqr(W);
        c->FCenter = P1 + Vec3DCross(num, Vector3FTo3D(N)) * (0.5 / l);
        c->FNormal = F3(Vector3FTo3D(N) * std::sqrt(1 / l));
        c->FX_Axe = Vec3DNormalizeTo3F(P1 - c->FCenter);
        c->FR1 = c->FR2 = Vec3DDistance(c->FCenter, P1);
        c->FStartAngle = 0;
        // P1 sits at angle 0. As the normal is U x W, growing angles meet P2 before P3, so the
        // angle of P3 is the sweep of the arc through P2.
        c->FEndAngle = is_circle ? TwoPi : Vec3FAngle2Pi(c->FX_Axe, Vec3DNormalizeTo3F(P3 - c->FCenter), c->FNormal);
    }
    c->Filled = fill;
    c->etlr = 0.3 * std::max(c->FR1, c->FR2);
    c->Rebuild();
    return c;
}

std::unique_ptr<TPG_ConicCurve> TPG_ConicCurve::ByPointRotation(const TVector3D& startPoint, const TVector3D& center,
                                                                const TVector3F& axe, double rot_angle) {
    auto c = std::make_unique<TPG_ConicCurve>();
    // The given centre may be anywhere on the axis. Sliding it along the axis to the level of
    // startPoint puts the start into the circle's plane, so the radius below is the true distance
    // from the axis.
    c->FCenter = center + Vec3DProjection(Vector3FTo3D(axe), startPoint - center);
    c->FNormal = Vec3FNormalize(axe);
    const TVector3D V = startPoint - c->FCenter;
    // A start point on the axis gives no direction for X, so one is chosen from the normal alone.
    if (Vec3DLength(V) >= Tol)
        c->FX_Axe = Vec3DNormalizeTo3F(V);
    else
        c->FX_Axe = Vec3FParallel(c->FNormal, ZAxis3F, Tol) ? XAxis3F : Vec3FNormalize(Vec3FCross(ZAxis3F, c->FNormal));
    c->FR1 = c->FR2 = Vec3DDistance(c->FCenter, startPoint);
    c->FStartAngle = 0;
    c->FEndAngle = rot_angle;
    // A rotation of a whole turn or more also counts as closed.
    c->FClosed = TwoPi - rot_angle < AngleTolerance;
    c->etlr = 0.3 * c->FR1;
    c->Rebuild();
    return c;
}

// Builds the fillet that touches both sides of a corner. The arc starts on the side to End1,
// heading for the corner, and turns by pi minus the corner angle. For sides along +X and +Y from
// the origin and radius 1, the sweep is pi/2, the centre (1, 1, 0), the start (1, 0, 0) and the
// end (0, 1, 0).
std::unique_ptr<TPG_ConicCurve> TPG_ConicCurve::FitToCorner(const TVector3D& Corner, const TVector3D& End1,
                                                            const TVector3D& End2, double radius) {
    auto c = std::make_unique<TPG_ConicCurve>();
    c->FR1 = c->FR2 = radius;
    const TVector3D A = End1 - Corner;
    const TVector3D B = End2 - Corner;
    c->FStartAngle = 0;
    c->FEndAngle = Pi - Vec3DAngle(A, B);
    c->FNormal = Vec3DNormalizeTo3F(Vec3DCross(B, A));
    c->FY_Axe = Vec3DNormalizeTo3F(Vec3DNegate(A));
    // X is taken as Y x normal so that Rebuild, which computes normal x X, arrives at this same Y
    // again.
    c->FX_Axe = Vec3FCross(c->FY_Axe, c->FNormal);
    // Distance from the corner to each point of contact. It grows without bound as the corner gets
    // sharper, and the sides' own lengths are not consulted.
    const double along = radius * std::tan(c->FEndAngle / 2);
    c->FCenter = Corner - Vector3FTo3D(c->FX_Axe) * radius - Vector3FTo3D(c->FY_Axe) * along;
    c->etlr = 0.3 * radius;
    c->Rebuild();
    return c;
}

// Fits an ellipse in the plane of the first three points: the points are moved into a local frame,
// FitToFivePoints solves there in x and y, and the result is moved back.
std::unique_ptr<TPG_ConicCurve> TPG_ConicCurve::EllipseBy5Points(const TVector3D& P1, const TVector3D& P2,
                                                                 const TVector3D& P3, const TVector3D& P4,
                                                                 const TVector3D& P5, bool fill) {
    auto c = std::make_unique<TPG_ConicCurve>();
    TVector3DArray pts{P1, P2, P3, P4, P5};
    if (!Vec3DEqualTol(P1, P2, Tol)) {
        c->FX_Axe = Vec3DNormalizeTo3F(P2 - P1);
        if (!Vec3DEqualTol(P1, P3, Tol)) c->FY_Axe = Vec3DNormalizeTo3F(P3 - P1);
        c->FNormal = Vec3FNormalize(Vec3FCross(c->FX_Axe, c->FY_Axe));
        if (Vec3FLength(c->FNormal) >= Tol) {
            const TMatrix4x4D F = MatFrameXZ3F(c->FCenter, c->FX_Axe, c->FNormal);
            const TMatrix4x4D Inv = MatInverse(F);
            for (TVector3D& p : pts) p = MatTransformPoint(Inv, p);
            if (c->FitToFivePoints(pts, false)) {
                c->FStartAngle = 0;
                c->FEndAngle = TwoPi;
                // The fit ignores z, so the plane's height in the local frame is restored from the
                // first point before the centre is mapped back.
                c->FCenter.z = pts[0].z;
                c->FCenter = MatTransformPoint(F, c->FCenter);
                // The fitted axes may form a left-handed pair, so the normal is taken from the
                // frame's own Z, and Rebuild derives Y from it again.
                c->FNormal = MatTransformVector3F(F, ZAxis3F);
                c->FX_Axe = MatTransformVector3F(F, c->FX_Axe);
                c->FY_Axe = MatTransformVector3F(F, c->FY_Axe);
                c->FClosed = true;
            } else {
                // Zero radii make Validate mark the curve invalid, so a failed fit ends with an
                // empty cache.
                c->FR1 = c->FR2 = 0;
            }
        }
    }
    c->Filled = fill;
    c->etlr = 0.3 * std::max(c->FR1, c->FR2);
    c->Rebuild();
    return c;
}

// Uses x and y of the first five points. Members are written after the last check, so a failed fit
// leaves the curve as it was. With centred set, FCenter is left alone.
bool TPG_ConicCurve::FitToFivePoints(const TVector3DArray& points, bool centred) {
    if (points.size() < 5) return false;
    TVector2DArray p2;
    for (std::size_t i = 0; i < 5; ++i) p2.push_back({points[i].x, points[i].y});
    double r1 = 0, r2 = 0;
    TVector2D ax1, ax2, centre;
    if (!EllipseFrom5Points(p2, centred, r1, r2, ax1, ax2, centre)) return false;
    // Points on a hyperbola or a parabola give no real radii.
    if (!std::isfinite(r1) || !std::isfinite(r2) || !std::isfinite(centre.x) || !std::isfinite(centre.y)) return false;
    FR1 = r1;
    FR2 = r2;
    FX_Axe = {static_cast<float>(ax1.x), static_cast<float>(ax1.y), 0};
    FY_Axe = {static_cast<float>(ax2.x), static_cast<float>(ax2.y), 0};
    FNormal = Vec3FCross(FX_Axe, FY_Axe);
    if (!centred) FCenter = {centre.x, centre.y, 0};
    return true;
}

// Stores the values as given, without normalizing the axes. With needRebuild false, FY_Axe,
// FDistance and FVertices keep their old state until the next Rebuild.
void TPG_ConicCurve::SetData(const TVector3D& center, const TVector3F& normal, const TVector3F& x_axe, double r1,
                             double r2, double a1, double a2, bool cl, bool f, bool needRebuild) {
    FCenter = center;
    FNormal = normal;
    FX_Axe = x_axe;
    FR1 = r1;
    FR2 = r2;
    FStartAngle = a1;
    FEndAngle = a2;
    FClosed = cl;
    Filled = f;
    FCurved = true;
    FInvalid = false;
    // A tolerance already in use, such as one set by Draw, survives; a new one is derived when
    // none worth using is there.
    if (etlr < PointTolerance) etlr = 0.3 * std::max(r1, r2);
    if (needRebuild) Rebuild();
}

// ---------------------------------------------------------------------------
// Setters
// ---------------------------------------------------------------------------

void TPG_ConicCurve::SetRadius1(double value) {
    if (std::fabs(value - FR1) < Tol) return;
    FR1 = value;
    Rebuild();
}

void TPG_ConicCurve::SetRadius2(double value) {
    if (std::fabs(value - FR2) < Tol) return;
    FR2 = value;
    Rebuild();
}

void TPG_ConicCurve::SetStartAngle(double a) {
    // The start may not pass the end, so such a request is ignored.
    if (std::fabs(FStartAngle - a) < Tol || a > FEndAngle) return;
    // Limits the sweep to one turn: with the end at pi, a request for -2pi becomes -pi, and the
    // curve counts as closed on the next line.
    FStartAngle = std::max(a, FEndAngle - TwoPi);
    FClosed = std::fabs(TwoPi - Sweep()) < Tol;
    Rebuild();
}

void TPG_ConicCurve::SetEndAngle(double a) {
    if (std::fabs(FEndAngle - a) < Tol || a < FStartAngle) return;
    // The same limit from the other side: the end stays within one turn of the start.
    FEndAngle = std::min(a, FStartAngle + TwoPi);
    FClosed = std::fabs(TwoPi - Sweep()) < Tol;
    Rebuild();
}

void TPG_ConicCurve::SetCenter(const TVector3D& value) {
    // The tolerance test is already done here, so Translate is told to move unconditionally. The
    // cache is shifted, not sampled again.
    if (!Vec3DEqualTol(value, FCenter, Tol)) Translate(value - FCenter, true);
}

void TPG_ConicCurve::SetNormal(const TVector3F& value) {
    // The field alone changes. FY_Axe, FDistance and FVertices follow at the next Rebuild, unlike
    // with the radius and angle setters.
    if (!Vec3FEqualTol(value, FNormal, Tol)) FNormal = value;
}

void TPG_ConicCurve::SetX_Axe(const TVector3F& value) {
    if (!Vec3FEqualTol(value, FX_Axe, Tol)) FX_Axe = value;
}

void TPG_ConicCurve::SetY_Axe(const TVector3F& value) {
    // A value set here lasts until the next Rebuild, which replaces it with normal x X.
    if (!Vec3FEqualTol(value, FY_Axe, Tol)) FY_Axe = value;
}

void TPG_ConicCurve::SetFill(bool Value) {
    // An open curve encloses nothing, so a request to fill it leaves Filled false.
    if (Value != Filled) Filled = Value && FClosed;
}

// ---------------------------------------------------------------------------
// Evaluation and measures
// ---------------------------------------------------------------------------

TVector3D TPG_ConicCurve::AngleToPoint(double Angle) const {
    // Angle is the ellipse parameter, not the direction seen from the centre: with radii 2 and 1,
    // an Angle of 45 degrees gives (1.414, 0.707), seen at about 26.6 degrees.
    // AngleToStandardParameter converts a seen direction into this parameter.
    return FCenter + (Vector3FTo3D(FX_Axe) * (FR1 * std::cos(Angle)) + Vector3FTo3D(FY_Axe) * (FR2 * std::sin(Angle)));
}

// The result is not of unit length; TangentAtParameter gives the normalized direction.
TVector3D TPG_ConicCurve::Derivative(double theta) const {
    return Vector3FTo3D(FX_Axe) * (-FR1 * std::sin(theta)) + Vector3FTo3D(FY_Axe) * (FR2 * std::cos(theta));
}

// Converts a polar angle around the centre into the ellipse parameter AngleToPoint takes. With
// radii 2 and 1, 45 degrees gives a = 1.581 and acos(0.447), about 63.4 degrees, whose point
// (0.894, 0.894) does lie at 45 degrees.
double TPG_ConicCurve::AngleToStandardParameter(double Ang) const {
    if (FInvalid) return Ang;
    const double s = std::sin(Ang), c = std::cos(Ang);
    const double a = std::sqrt(FR2 * FR2 * c * c + FR1 * FR1 * s * s);
    // Along a zero radius the polar angle is the parameter.
    if (a < RoundoffTolerance) return Ang;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    const double e = std::acos(std::clamp(FR2 * c / a, -1.0, 1.0));
    // acos covers the upper half alone. In the lower half the result is mirrored, and it stays
    // negative for a negative input instead of jumping by a turn.
    if (FR1 * s / a < 0) return Ang < 0 ? -e : TwoPi - e;
    return e;
}

// Sums chords of a thousandth of a turn, so the result falls slightly short of the true length on
// a curved arc. A sweep that is not finite gives 0.
double EllipseArcLength(double r1, double r2, double a1, double a2) {
    const double step = TwoPi / 1000;
    const double q = (a2 - a1) / step;
    if (!std::isfinite(q)) return 0;
    const int F = std::max(0, static_cast<int>(std::floor(q)));
    auto at = [&](double th) { return TVector2D{r1 * std::cos(th), r2 * std::sin(th)}; };
    // The chords always start at a1, also for a sweep below one step.
    TVector2D prev = at(a1);
    double len = 0;
    // The loop stops one step early and the closing chord reaches a2 from there. A sweep of 2.5
    // steps gives F = 2: one full chord, then one of 1.5 steps. With F = 0 or 1 the single chord
    // from a1 to a2 remains.
    for (int i = 1; i < F; ++i) {
        const TVector2D p = at(a1 + step * i);
        len += Vec2DDistance(prev, p);
        prev = p;
    }
    return len + Vec2DDistance(prev, at(a2));
}

double EllipsePerimeter(double r1, double r2) {
    // This exponent, about 1.535, makes the formula exact at both extremes: equal radii give 2 pi
    // r, and a zero radius gives 4 times the other, the flat ellipse traced there and back. In
    // between it is an approximation.
    const double s = std::log(2.0) / std::log(Pi / 2);
    return 4 * std::pow(std::pow(r1, s) + std::pow(r2, s), 1 / s);
}

double TPG_ConicCurve::ArcLength(double st_angle, double end_angle) const {
    return EllipseArcLength(FR1, FR2, st_angle, end_angle);
}

bool TPG_ConicCurve::IsCircle() const { return std::fabs(FR1 - FR2) < Tol; }

// Goes by the sweep and not by FClosed, so the two can differ on a curve from Arc with a full
// turn.
bool TPG_ConicCurve::IsArc() const { return std::fabs(TwoPi - Sweep()) > Tol; }

void TPG_ConicCurve::Validate() {
    // One radius may be zero, because a flat ellipse is still valid; both may not. The negated
    // form also rejects axes whose length is NaN.
    FInvalid = !(std::max(FR1, FR2) >= Tol && Vec3FLength(FNormal) >= Tol && Vec3FLength(FX_Axe) >= Tol);
}

std::unique_ptr<TP_Geometry> TPG_ConicCurve::Clone() const {
    // A closed copy runs from 0 to 2pi. Both factories build a fresh cache, so nothing is shared
    // with this curve.
    if (FClosed) return Ellipse(FCenter, FNormal, FX_Axe, FR1, FR2, Filled);
    return Arc(FCenter, FX_Axe, FNormal, FR1, FR2, FStartAngle, FEndAngle);
}

double TPG_ConicCurve::GetArea(bool /*only_lateral*/) const { return FClosed ? Pi * FR1 * FR2 : 0; }

double TPG_ConicCurve::GetLength() const {
    // Circles are exact, open elliptic arcs use the chord sum, and a full ellipse uses the closed
    // formula.
    if (IsCircle()) return FClosed ? FR1 * TwoPi : FR1 * Sweep();
    if (!FClosed) return ArcLength(FStartAngle, FEndAngle);
    return EllipsePerimeter(FR1, FR2);
}

// glength is set on each path, garea for a closed curve only, so a caller should initialize garea.
TVector3D TPG_ConicCurve::GetCentroid(double& glength, double& garea) {
    if (FClosed) {
        glength = GetLength();
        garea = GetArea(false);
        return FCenter;
    }
    if (IsCircle()) {
        const double h = Sweep() / 2;
        glength = FR1 * Sweep();
        // The centroid of a circular arc lies on its bisector at R sin(h) / h from the centre, h
        // being half the sweep: 0.637 R for a half circle. As h goes to 0 this tends to R, which
        // is used directly to avoid dividing by zero.
        const double k = std::fabs(h) > 0 ? FR1 * std::sin(h) / h : FR1;
        const double m = FStartAngle + h;
        return FCenter + (Vector3FTo3D(FX_Axe) * std::cos(m) + Vector3FTo3D(FY_Axe) * std::sin(m)) * k;
    }
    // The chord polygon of ArcLength, each chord weighted at its midpoint.
    const double step = TwoPi / 1000;
    const int F = std::max(0, static_cast<int>(std::floor(Sweep() / step)));
    auto at = [&](double th) { return TVector2D{FR1 * std::cos(th), FR2 * std::sin(th)}; };
    double len = 0, sx = 0, sy = 0;
    TVector2D prev = at(FStartAngle);
    auto chord = [&](const TVector2D& p) {
        const double l = Vec2DDistance(prev, p);
        len += l;
        sx += l * (prev.x + p.x) / 2;
        sy += l * (prev.y + p.y) / 2;
        prev = p;
    };
    for (int i = 1; i < F; ++i) chord(at(FStartAngle + step * i));
    chord(at(FEndAngle));
    glength = len;
    // Without any length there are no weights to divide by.
    if (len <= Tol) return FCenter;
    return FCenter + (Vector3FTo3D(FX_Axe) * sx + Vector3FTo3D(FY_Axe) * sy) * (1 / len);
}

// t runs from 0 at the start to 1 at the end, evenly in angle and not in arc length, except on a
// circle where the two agree.
TVector3D TPG_ConicCurve::PointAtParameter(double t) const { return AngleToPoint(FStartAngle + Sweep() * t); }

TVector3F TPG_ConicCurve::TangentAtParameter(double t) const {
    const double th = FStartAngle + Sweep() * t;
    // An invalid curve is treated as having unit radii, so its axes can still yield a direction.
    const double r1 = FInvalid ? 1 : FR1, r2 = FInvalid ? 1 : FR2;
    return Vec3DNormalizeTo3F(
        (Vector3FTo3D(FX_Axe) * (-r1 * std::sin(th)) + Vector3FTo3D(FY_Axe) * (r2 * std::cos(th))));
}

// The vector points from the curve towards the centre, and its length is the radius of curvature,
// not its inverse. For a circle the plain second derivative already has length R.
TVector3F TPG_ConicCurve::CurvVectorAtParameter(double t) const {
    const double th = FStartAngle + Sweep() * t;
    const double s = std::sin(th), c = std::cos(th);
    TVector3D K = Vector3FTo3D(FX_Axe) * (-FR1 * c) + Vector3FTo3D(FY_Axe) * (-FR2 * s);
    if (FR1 > Tol && FR2 > Tol && std::fabs(FR1 - FR2) > Tol)
        K = Vec3DNormalize(K) * (std::pow(FR1 * FR1 * s * s + FR2 * FR2 * c * c, 1.5) / (FR1 * FR2));
    return F3(K);
}

// Inverse of PointAtParameter for points near the curve: the point is projected into the plane,
// its direction becomes an ellipse parameter, and that is divided by the sweep. Results below 0 or
// above 1 mean a point beyond an end of the arc.
double TPG_ConicCurve::ParameterAtPoint(const TVector3D& pt) const {
    const TVector3D V = pt - FCenter;
    const TVector3D W = Vec3DProjection(Vector3FTo3D(FX_Axe), V) + Vec3DProjection(Vector3FTo3D(FY_Axe), V);
    // The centre has no direction, so it gets the start's parameter.
    if (Vec3DLength(W) < PointTolerance) return 0;
    const double sweep = Sweep();
    if (sweep == 0) return 0;
    const double phi = Vec3FAngle2Pi(FX_Axe, Vec3DNormalizeTo3F(W), FNormal);
    // The parameter of the turn that starts at StartAngle; past the end of an arc, the
    // nearer of its two ends decides.
    double th = IntoTurn(AngleToStandardParameter(phi), FStartAngle);
    // For a circular arc from 0 to 90 degrees, a point at 350 degrees is 260 past the end but 10
    // before the start, so it becomes -10 and t is about -0.11. A point at 100 degrees stays and
    // gives about 1.11.
    if (th - FStartAngle > sweep && th - FStartAngle - sweep > FStartAngle + TwoPi - th) th -= TwoPi;
    return (th - FStartAngle) / sweep;
}

bool TPG_ConicCurve::IsPointInside(const TVector3D& p) {
    if (!FClosed || FInvalid) return false;
    const TVector3D V = p - FCenter;
    double dist = 0;
    // V is relative to the centre, so the plane being tested passes through the origin and its
    // distance is 0.
    if (!PointOnPlaneTol(Vector3FTo3D(FNormal), V, 0, dist, LooseTolerance)) return false;
    if (IsCircle()) return Vec3DLength(V) < FR1;
    if (FR1 < Tol || FR2 < Tol) return false;
    // Dividing by the axis lengths allows for axes that were stored without being normalized, as
    // SetData and SetX_Axe do.
    const double x = Vec3DDot(V, Vector3FTo3D(FX_Axe)) / Vec3FLength(FX_Axe);
    const double y = Vec3DDot(V, Vector3FTo3D(FY_Axe)) / std::max(Vec3FLength(FY_Axe), DivisorFloor);
    return (x / FR1) * (x / FR1) + (y / FR2) * (y / FR2) <= 1;
}

// Builds a flat polygon around the curve with points relative to FCenter, which is the object's
// origin: a rectangle for a full turn, otherwise a chain of arc points and tangent corners.
std::unique_ptr<TBoundingObject> TPG_ConicCurve::GetBoundingObject() const {
    auto bo = std::make_unique<TBoundingObject>(true);
    bo->SetOrigin(FCenter);
    const TVector3D X = Vector3FTo3D(FX_Axe), Y = Vector3FTo3D(FY_Axe);
    bo->Points.clear();
    if (TwoPi - Sweep() < AngleTolerance) {
        const TVector3D p0 = X * -FR1 - Y * FR2;
        const TVector3D p1 = p0 + X * (2 * FR1);
        bo->Points = {p0, p1, p1 + Y * (2 * FR2), p0 + (Y * (2 * FR2))};
    } else {
        // Points of the arc with the corners of their tangent lines between them.
        auto rel = [&](double th) { return AngleToPoint(th) - FCenter; };
        TVector3D prevP = rel(FStartAngle), prevT = Derivative(FStartAngle);
        bo->Points.push_back(prevP);
        auto step = [&](double th) {
            const TVector3D P = rel(th), T = Derivative(th);
            TVector3D I;
            // Where the tangents at two neighbouring points meet lies outside the arc, so adding
            // it makes the polygon enclose the bulge. Steps of at most a quarter turn keep the
            // meeting point near: a half circle gives the corners (R, R) and (-R, R).
            if (IntersectLines3D(prevP, prevT, P, T, I, true)) bo->Points.push_back(I);
            bo->Points.push_back(P);
            prevP = P;
            prevT = T;
        };
        // Every quarter parameter strictly inside the arc, whatever turn it starts in.
        const double first = std::ceil((FStartAngle + Tol) / (Pi / 2));
        for (double k = first; k * (Pi / 2) <= FEndAngle - Tol; k += 1) step(k * (Pi / 2));
        step(FEndAngle);
    }
    const TVector3D N = Vector3FTo3D(FNormal);
    bo->Normals = {N};
    // The points are relative to the origin, so this distance is too, and it differs from
    // FDistance.
    bo->Distances = {-Vec3DDot(N, bo->Points.front())};
    return bo;
}

// ---------------------------------------------------------------------------
// Transforms
// ---------------------------------------------------------------------------

void TPG_ConicCurve::UpdateDistance() { FDistance = -Vec3DDot(Vector3FTo3D(FNormal), FCenter); }

void TPG_ConicCurve::TransformCache(const TMatrix4x4D& m) {
    for (TVector3D& v : FVertices) v = MatTransformPoint(m, v);
}

void TPG_ConicCurve::Translate(const TVector3D& value, bool Unconditional) {
    if (Vec3DLength(value) < Tol && !Unconditional) return;
    FCenter = FCenter + value;
    for (TVector3D& v : FVertices) v = v + value;
    UpdateDistance();
}

// A rotation keeps radii and angles, so the frame and the cached vertices are turned without
// sampling again.
void TPG_ConicCurve::Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool Unconditional) {
    if (std::fabs(angle) < Tol && !Unconditional) return;
    // The matrix is formed before anything moves, because point may refer to an element of
    // FVertices, as it does when SetStartPoint or SetEndPoint calls.
    const TMatrix4x4D M = MatRotationAtPoint(axe, point, angle);
    FCenter = MatTransformPoint(M, FCenter);
    TransformCache(M);
    FNormal = MatTransformVector3F(M, FNormal);
    FX_Axe = MatTransformVector3F(M, FX_Axe);
    FY_Axe = MatTransformVector3F(M, FY_Axe);
    UpdateDistance();
}

// Takes the images A and B of the two semi-axes under a linear map and restores perpendicular
// axes, radii and matching angles. xdir and ydir are the images of the bare axes and give a
// direction where a radius has collapsed. The caller still has to move the centre and the cache.
void TPG_ConicCurve::TakeSemiDiameters(const TVector3D& A, const TVector3D& B, const TVector3D& xdir,
                                       const TVector3D& ydir) {
    TVector3D X, Y;
    double shift = 0;
    ConjugateToPrincipal(A, B, X, Y, shift);
    const double r1 = Vec3DLength(X), r2 = Vec3DLength(Y);
    if (std::max(r1, r2) < Tol) {
        FR1 = FR2 = 0;  // the whole conic went to a point
        return;
    }
    TVector3D ux = r1 >= Tol ? X * (1 / r1) : TVector3D{};
    TVector3D uy = r2 >= Tol ? Y * (1 / r2) : TVector3D{};
    // A flat result keeps the image of the other axis, made perpendicular, as its direction.
    if (r1 < Tol) ux = Vec3DNormalize(xdir - Vec3DProjection(uy, xdir));
    if (r2 < Tol) uy = Vec3DNormalize(ydir - Vec3DProjection(ux, ydir));
    // Taking the normal from the mapped axes lets it flip under a reflection, so growing angles
    // still run the same way along the curve. If the cross product vanishes, the former normal
    // stays.
    const TVector3D n = Vec3DNormalize(Vec3DCross(ux, uy));
    if (Vec3DLength(n) >= Tol) FNormal = F3(n);
    FX_Axe = F3(ux);
    FY_Axe = Vec3FCross(FNormal, FX_Axe);
    FR1 = r1;
    FR2 = r2;
    // Subtracting shift from both angles keeps the end points and the sweep, as the new axes
    // measure angles from a turned zero.
    FStartAngle -= shift;
    FEndAngle -= shift;
}

void TPG_ConicCurve::Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) {
    if (FInvalid) return;
    auto lin = [&](const TVector3D& v) { return Vec3DScaleXYZ(v, x_scale, y_scale, z_scale); };
    // Directions are scaled without the fixed point, which matters for the centre and the vertices
    // below. The bare axes are passed too because a zero radius would wipe out the direction.
    TakeSemiDiameters(lin(Vector3FTo3D(FX_Axe) * FR1), lin(Vector3FTo3D(FY_Axe) * FR2), lin(Vector3FTo3D(FX_Axe)),
                      lin(Vector3FTo3D(FY_Axe)));
    FCenter = ScalePoint3D(FCenter, point, x_scale, y_scale, z_scale);
    for (TVector3D& v : FVertices) v = ScalePoint3D(v, point, x_scale, y_scale, z_scale);
    UpdateDistance();
}

void TPG_ConicCurve::ScaleUniform(double value, const TVector3D& point) {
    // A negative factor is a point reflection: positive radii, reversed axes.
    FR1 *= std::fabs(value);
    FR2 *= std::fabs(value);
    if (value < 0) {
        // Reversing both axes leaves their cross product, and so the normal and the angles,
        // unchanged.
        FX_Axe = Vec3FNegate(FX_Axe);
        FY_Axe = Vec3FNegate(FY_Axe);
    }
    FCenter = ScalePointUniform3D(FCenter, point, value);
    for (TVector3D& v : FVertices) v = ScalePointUniform3D(v, point, value);
    UpdateDistance();
}

void TPG_ConicCurve::Transform(const TMatrix4x4D& mat) {
    auto lin = [&](const TVector3D& v) { return MatTransformVector(mat, v); };
    // Semi-axes are mapped as vectors, without the matrix's translation; the centre is mapped as a
    // point.
    TakeSemiDiameters(lin(Vector3FTo3D(FX_Axe) * FR1), lin(Vector3FTo3D(FY_Axe) * FR2), lin(Vector3FTo3D(FX_Axe)),
                      lin(Vector3FTo3D(FY_Axe)));
    FCenter = MatTransformPoint(mat, FCenter);
    if (!FInvalid) TransformCache(mat);
    UpdateDistance();
}

// Radii and angles are kept while the frame is replaced. z and x are stored as given, and Rebuild
// derives Y from them.
void TPG_ConicCurve::SetTransformation(const TVector3D& orgn, const TVector3F& z, const TVector3F& x) {
    if (Vec3FLength(z) < Tol || Vec3FLength(x) < Tol) return;
    if (Vec3DEqualTol(orgn, FCenter, Tol) && Vec3FEqualTol(z, FNormal, Tol) && Vec3FEqualTol(x, FX_Axe, Tol)) return;
    FCenter = orgn;
    FNormal = z;
    FX_Axe = x;
    Rebuild();
}

void TPG_ConicCurve::OrientZAxe(const TVector3F& axe) {
    if (Vec3FLength(axe) < Tol) return;
    const TVector3F n = Vec3FNormalize(axe);
    if (Vec3FEqualTol(n, FNormal, Tol)) return;
    FNormal = n;
    // X is chosen anew from the normal, so the start angle refers to a new direction. When the
    // normal already matches, the return above keeps the old X.
    FX_Axe = XAxisForNormal(FNormal);
    FY_Axe = Vec3FCross(FNormal, FX_Axe);
    Rebuild();
}

void TPG_ConicCurve::Mirror(const TVector3D& point, const TVector3D& direction) {
    const TVector3D d = Vec3DNormalize(direction);
    const TMatrix4x4D M = MatMirror(point, d);
    if (!Vec3DParallel(d, Vector3FTo3D(FNormal), PointTolerance)) {
        FX_Axe = MatTransformVector3F(M, FX_Axe);
        FY_Axe = MatTransformVector3F(M, FY_Axe);
        // The normal is recomputed from the mirrored axes instead of being mirrored itself. That
        // keeps Y equal to normal x X, so the angles still describe the mirrored arc.
        FNormal = Vec3FNormalize(Vec3FCross(FX_Axe, FY_Axe));
    }
    FCenter = MatTransformPoint(M, FCenter);
    TransformCache(M);
    UpdateDistance();
}

// ---------------------------------------------------------------------------
// Cache, tessellation and drawing
// ---------------------------------------------------------------------------

void TPG_ConicCurve::Rebuild() {
    Validate();
    // Y is a derived value: whatever was set before is replaced, and this must come before the
    // sampling below, which uses it.
    FY_Axe = Vec3FCross(FNormal, FX_Axe);
    UpdateDistance();
    if (FInvalid) {
        // An invalid curve keeps no vertices, so code that reads the first or last one has to
        // check for that.
        FVertices.clear();
        return;
    }
    BuildVertices(CalcSegmentCount(etlr, MinTessellationAngle, MaxTessellationAngle));
}

// The tolerance is taken relative to the larger radius to get a step angle, and the sweep divided
// by that step, rounded up, is the count. A full turn at a step of pi/8 gives 16.
int TPG_ConicCurve::CalcSegmentCount(double tlr, double min_da, double max_da) const {
    if (FInvalid) return 1;
    const double step = TessellationStepAngle(tlr / std::max(FR1, FR2), min_da, max_da);
    return SegmentsFor(Sweep() / step);
}

void TPG_ConicCurve::BuildVertices(int count) {
    count = std::max(count, 1);
    // A closed curve does not store its first point again at the end: count 4 over a full turn
    // gives 0, 90, 180 and 270 degrees. An open arc needs count + 1 points to include its end.
    const int n = FClosed ? count : count + 1;
    FVertices.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) FVertices[i] = AngleToPoint(FStartAngle + Sweep() / count * i);
    FStep = 1;
}

// Samples like BuildVertices but into a new array, leaving the cache alone. A positive sc sets the
// segment count directly and the tolerances are ignored.
TVector3DArray TPG_ConicCurve::CalcVertices(double tlr, double min_da, double max_da, int sc) const {
    if (sc <= 0) sc = SegmentsFor(Sweep() / TessellationStepAngle(tlr / std::max(FR1, FR2), min_da, max_da));
    const int n = FClosed ? sc : sc + 1;
    TVector3DArray out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out[i] = AngleToPoint(FStartAngle + Sweep() / sc * i);
    return out;
}

TVector3FArray TPG_ConicCurve::CalcTangents(int dyn_LOD) const {
    if (dyn_LOD <= 0) return {};
    const double step = TwoPi / dyn_LOD;
    // dyn_LOD counts steps per whole turn, so an arc gets its share: 16 steps and a sweep of pi/2
    // give 4 steps and 5 tangents.
    const int k = FClosed ? dyn_LOD : static_cast<int>(std::nearbyint(Sweep() / step)) + 1;
    TVector3FArray out;
    if (k <= 0) return out;
    out.reserve(static_cast<std::size_t>(k));
    auto tangent = [&](double th) {
        return Vec3FNormalize(
            F3(Vector3FTo3D(FX_Axe) * (-FR1 * std::sin(th)) + Vector3FTo3D(FY_Axe) * (FR2 * std::cos(th))));
    };
    for (int i = 0; i + 1 < k; ++i) out.push_back(tangent(FStartAngle + step * i));
    // The last tangent of an arc is taken at the exact end, since the rounded number of steps
    // seldom lands there.
    out.push_back(tangent(FClosed ? FStartAngle + step * (k - 1) : FEndAngle));
    return out;
}

TVector3D TPG_ConicCurve::GetStartPoint() const { return FInvalid ? FCenter : AngleToPoint(FStartAngle); }

TVector3D TPG_ConicCurve::GetEndPoint() const {
    if (FInvalid) return FCenter;
    // Returning the start avoids a gap from rounding between the angles 0 and 2pi.
    return FClosed ? GetStartPoint() : AngleToPoint(FEndAngle);
}

void TPG_ConicCurve::SetStartPoint(const TVector3D& Value) {
    // A closed curve has no end to move, and the chord needs cached vertices.
    if (FInvalid || FClosed || FVertices.empty() || Vec3DEqualTol(Value, FVertices.front(), Tol)) return;
    const TVector3D E = FVertices.back();
    const TVector3D D1 = FVertices.front() - E;
    const TVector3D D2 = Value - E;
    if (Vec3DLength(D2) < Tol || Vec3DLength(D1) < Tol) return;
    // The arc keeps its shape: it is scaled about its fixed end by the ratio of the new chord to
    // the old one, then turned until the chords align. With the end at the origin, moving the
    // start from (1, 0) to (0, 2) gives k = 2 and a turn of 90 degrees.
    const double k = Vec3DLength(D2) / Vec3DLength(D1);
    if (std::fabs(1 - k) > Tol) {
        FCenter = ScalePoint3D(FCenter, E, k, k, k);
        FR1 *= k;
        FR2 *= k;
    }
    // The cache must reflect the new radii before the turn, as Rotate moves the cached vertices
    // and takes its pivot from them.
    Rebuild();
    const TVector3D A = Vec3DCross(Vec3DNormalize(D1), Vec3DNormalize(D2));
    if (Vec3DLength(A) > Tol)
        Rotate(Vec3DSignedAngle(Vec3DNormalize(D1), Vec3DNormalize(D2), A), Vec3DNormalizeTo3F(A), FVertices.back(),
               true);
}

void TPG_ConicCurve::SetEndPoint(const TVector3D& Value) {
    if (FInvalid || FClosed || FVertices.empty() || Vec3DEqualTol(Value, FVertices.back(), Tol)) return;
    // The counterpart of SetStartPoint: here the start stays fixed and serves as the centre of
    // both the scaling and the turn.
    const TVector3D S = FVertices.front();
    const TVector3D D1 = FVertices.back() - S;
    const TVector3D D2 = Value - S;
    if (Vec3DLength(D2) < Tol || Vec3DLength(D1) < Tol) return;
    const double k = Vec3DLength(D2) / Vec3DLength(D1);
    if (std::fabs(1 - k) > Tol) {
        FCenter = ScalePoint3D(FCenter, S, k, k, k);
        FR1 *= k;
        FR2 *= k;
    }
    Rebuild();
    const TVector3D A = Vec3DCross(D1, D2);
    if (Vec3DLength(A) > Tol) Rotate(Vec3DSignedAngle(D1, D2, A), Vec3DNormalizeTo3F(A), FVertices.front(), true);
}

void TPG_ConicCurve::Draw(bool Wireframe, bool FillMode, bool Construction, double tlr, bool /*DynLOD*/) const {
    if (FInvalid) return;
    // The cache and its stride are not part of the curve's value: drawing refines them.
    auto& self = const_cast<TPG_ConicCurve&>(*this);
    // The tolerance is remembered, so a later Rebuild samples as finely as the last drawing asked
    // for.
    self.etlr = tlr;
    self.FStep = 1;
    const int n = CalcSegmentCount(tlr, MinTessellationAngle, MaxTessellationAngle);
    // Sampling happens only when the cache is too coarse. A finer one is kept and thinned by the
    // stride below, so zooming out costs no rebuild.
    if (SCount() < n) self.BuildVertices(n);
    // A closed cache of 64 vertices drawn with n = 16 gives 64 / 17 = 3, so every third vertex is
    // used.
    self.FStep = std::max(1, VertsCount() / (n + 1));
    DrawVertices(Wireframe, FillMode, Construction);
}

void TPG_ConicCurve::DrawVertices(bool Wireframe, bool FillMode, bool Construction) const {
    if (FVertices.empty()) return;
    GLApi& gl = CurrentGL();
    if (Construction) LoadName(NameOf(&CData));
    const int n = VertsCount();
    const int stride = std::max(1, FStep);
    if (FClosed) {
        if (FillMode && Filled) {
            gl.Begin(GL_TRIANGLE_FAN);
            if (!Wireframe) gl.Normal3fv(&FNormal.x);
        } else {
            gl.Begin(GL_LINE_LOOP);
        }
        for (int i = 0; i < n; i += stride) gl.Vertex3dv(&FVertices[i].x);
        // The stride may stop short of the start, so the first vertex is sent again. This closes
        // the fan, whose hub lies on the rim, which works because the ellipse is convex.
        gl.Vertex3dv(&FVertices[0].x);
        gl.End();
    } else {
        gl.Begin(GL_LINE_STRIP);
        // The last vertex is left to the line after the loop, so no stride can skip the arc's end:
        // 10 vertices with a stride of 3 give 0, 3, 6 and then 9.
        for (int i = 0; i < n - 1; i += stride) gl.Vertex3dv(&FVertices[i].x);
        gl.Vertex3dv(&FVertices[n - 1].x);
        gl.End();
    }
    if (Construction) PopName();
}

// ---------------------------------------------------------------------------
// Ranges, projection, trimming, reversal
// ---------------------------------------------------------------------------

TRange3D TPG_ConicCurve::GetRange() const {
    if (FInvalid) return Range3DFromPoint(FCenter);
    // Without a sweep the arc is a single point, its start.
    if (std::fabs(Sweep()) < AngleTolerance) return Range3DFromPoint(GetStartPoint());
    return ConicArcRange(FCenter, Vector3FTo3D(FX_Axe) * FR1, Vector3FTo3D(FY_Axe) * FR2, FStartAngle, FEndAngle);
}

TRange3D TPG_ConicCurve::CalcRealRange(const TMatrix4x4D& tm) const {
    if (FInvalid) return Range3DFromPoint(MatTransformPoint(tm, FCenter));
    if (std::fabs(Sweep()) < AngleTolerance) return Range3DFromPoint(MatTransformPoint(tm, GetStartPoint()));
    // Mapping the semi-axes and bounding the result gives a tight box, where mapping the corners
    // of GetRange could give a larger one. The mapped axes may be skewed, which ConicArcRange
    // accepts.
    return ConicArcRange(MatTransformPoint(tm, FCenter), MatTransformVector(tm, Vector3FTo3D(FX_Axe) * FR1),
                         MatTransformVector(tm, Vector3FTo3D(FY_Axe) * FR2), FStartAngle, FEndAngle);
}

// Drops z from both semi-axes and finds the principal axes of the shadow, with unit directions,
// radii and angles shifted to match.
void TPG_ConicCurve::Projected2D(TVector2D& X, TVector2D& Y, double& r1, double& r2, double& a1, double& a2) const {
    const TVector3D A{FX_Axe.x * FR1, FX_Axe.y * FR1, 0};
    const TVector3D B{FY_Axe.x * FR2, FY_Axe.y * FR2, 0};
    TVector3D PX, PY;
    double shift = 0;
    ConjugateToPrincipal(A, B, PX, PY, shift);
    r1 = Vec3DLength(PX);
    r2 = Vec3DLength(PY);
    // Seen from above, a curve whose normal points down runs clockwise, so an axis that has to be
    // made up is turned the other way.
    const double sign = FNormal.z < 0 ? -1 : 1;
    if (r1 >= Tol) {
        X = {PX.x / r1, PX.y / r1};
        Y = r2 >= Tol ? TVector2D{PY.x / r2, PY.y / r2} : TVector2D{-X.y * sign, X.x * sign};
    } else if (r2 >= Tol) {
        Y = {PY.x / r2, PY.y / r2};
        X = {Y.y * sign, -Y.x * sign};
    } else {
        X = {1, 0};
        Y = {0, sign};
    }
    a1 = FStartAngle - shift;
    a2 = FEndAngle - shift;
    // Both angles move by the same number of turns, which keeps the sweep: 1.5 pi becomes -0.5 pi.
    // Without a shift they pass through unchanged.
    if (shift != 0) {
        // The start angle in (-pi, pi].
        const double turns = std::ceil((a1 - Pi) / TwoPi);
        a1 -= turns * TwoPi;
        a2 -= turns * TwoPi;
    }
}

std::unique_ptr<TP_2DLinearGeometry> TPG_ConicCurve::Generate2DGeometry() const {
    TVector2D X, Y;
    double r1, r2, a1, a2;
    Projected2D(X, Y, r1, r2, a1, a2);
    return std::make_unique<TPG_2DCurve>(TVector2D{FCenter.x, FCenter.y}, X, Y, r1, r2, a1, a2);
}

void TPG_ConicCurve::ProjectToXYPlane() {
    FCenter.z = 0;
    // A curve already parallel to the XY plane keeps its shape, and dropping the centre's z is
    // enough.
    if (!Vec3FParallel(FNormal, ZAxis3F, PointTolerance)) {
        TVector2D X, Y;
        double r1, r2, a1, a2;
        Projected2D(X, Y, r1, r2, a1, a2);
        FX_Axe = {static_cast<float>(X.x), static_cast<float>(X.y), 0};
        if (!Vec3FPerpendicular(FNormal, ZAxis3F, Tol)) {
            // Keeping the sign of the normal keeps the sense in which the arc is run through.
            FNormal = FNormal.z > 0 ? ZAxis3F : NegZAxis3F;
        } else {
            r2 = 0;  // seen edge-on: a flat ellipse in the former plane
        }
        FR1 = r1;
        FR2 = r2;
        FStartAngle = a1;
        FEndAngle = a2;
    }
    Rebuild();
}

// t1 and t2 are fractions of the sweep, as in PointAtParameter. An invalid curve yields a null
// pointer.
std::unique_ptr<TP_LinearGeometry> TPG_ConicCurve::GetTrimmed(double t1, double t2, bool reverse) const {
    if (FInvalid) return nullptr;
    const double sw = Sweep();
    if (!reverse) return Arc(FCenter, FX_Axe, FNormal, FR1, FR2, FStartAngle + sw * t1, FStartAngle + sw * t2);
    // Negating the normal flips Y, so a point at angle th is found at -th and the old end becomes
    // the start. A quarter arc from 0 to pi/2 becomes -pi/2 to 0.
    const double a = -(FStartAngle + sw * t2);
    if (a >= -Pi) return Arc(FCenter, FX_Axe, Vec3FNegate(FNormal), FR1, FR2, a, -(FStartAngle + sw * t1));
    // A start below -pi is raised by a turn: an arc from 0 to 3pi/2 reversed gives pi/2 to 2pi
    // instead of -3pi/2 to 0.
    return Arc(FCenter, FX_Axe, Vec3FNegate(FNormal), FR1, FR2, a + TwoPi, TwoPi - FStartAngle - sw * t1);
}

// Reverses the direction in place. With the normal negated, angle th becomes 2pi - th, so the ends
// swap: 0 to pi/2 turns into 3pi/2 to 2pi. The points are the same, so the cache is reversed, not
// sampled again.
void TPG_ConicCurve::Inverse() {
    FNormal = Vec3FNegate(FNormal);
    FY_Axe = Vec3FCross(FNormal, FX_Axe);
    const double s = FStartAngle;
    FStartAngle = TwoPi - FEndAngle;
    FEndAngle = TwoPi - s;
    // A closed cache keeps its first point, which is still the start.
    std::reverse(FVertices.begin() + (FClosed && !FVertices.empty() ? 1 : 0), FVertices.end());
}

}  // namespace cvp
