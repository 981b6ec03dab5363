/*
 * Supplies vector, angle, plane, projection and area calculations in two and three dimensions.
 * Many single-precision versions widen their arguments, call the double version and round the
 * result once at the end. The full-circle and signed angles share AngleFromParts, and the
 * point-in-polygon test is built on the signed angle. Planes hold a, b, c, d with a*x + b*y + c*z
 * + d = 0. Several functions skip normalisation, so their results are true distances or
 * projections only for unit directions and normals, and their tolerances scale with the lengths
 * passed in. No state is kept between calls.
 */
#include "engine/foundation/VectorArithmetic.h"

#include <algorithm>
#include <cmath>

namespace cvp {

namespace {

inline float S(double v) { return static_cast<float>(v); }
inline TVector3F F3(const TVector3D& v) { return {S(v.x), S(v.y), S(v.z)}; }
inline TVector3D Sub(const TVector3D& A, const TVector3D& B) { return {A.x - B.x, A.y - B.y, A.z - B.z}; }
// Rounding can push a cosine just past 1, where std::acos returns no number.
inline double Clamp1(double c) { return std::clamp(c, -1.0, 1.0); }

// The angle of kinds 2 to 4: p the product of the lengths, d the dot product and s
// the sign component; Signed selects -pi..pi instead of 0..2pi.
double AngleFromParts(double p, double d, double s, bool Signed) {
    // Vectors too short to have a direction give the angle 0.
    if (!(p > LengthTolerance)) return 0;
    const double c = Clamp1(d / p);
    // std::acos covers only 0 to pi, so the sign component picks the half turn. From (1, 0) to (0,
    // -1), d = 0 and s = -1: the result is 3*pi/2, or -pi/2 when Signed.
    if (s > LengthTolerance) return std::acos(c);
    if (s < -LengthTolerance) return Signed ? -std::acos(c) : TwoPi - std::acos(c);
    // Without a usable sign the vectors are taken as collinear, and the dot product chooses
    // between the same and the opposite direction.
    return d > 0 ? 0 : Pi;
}

}  // namespace

// --- basic arithmetic ---------------------------------------------------------

TVector3F Vec3FAdd(const TVector3F& A, const TVector3F& B) { return F3(Vec3DAdd(Vector3FTo3D(A), Vector3FTo3D(B))); }
TVector3F Vec3FScale(const TVector3F& V, double s) { return F3(Vec3DScale(Vector3FTo3D(V), s)); }

TVector3D Vec3DScaleXYZ(const TVector3D& V, double fx, double fy, double fz) { return {fx * V.x, fy * V.y, fz * V.z}; }

TVector3F Vec3FScaleXYZ(const TVector3F& V, double fx, double fy, double fz) {
    return F3(Vec3DScaleXYZ(Vector3FTo3D(V), fx, fy, fz));
}

TVector3F Vec3FNegate(const TVector3F& V) { return {-V.x, -V.y, -V.z}; }
double Vec3FDot(const TVector3F& A, const TVector3F& B) { return Vec3DDot(Vector3FTo3D(A), Vector3FTo3D(B)); }

TVector3F Vec3FCross(const TVector3F& A, const TVector3F& B) {
    return F3(Vec3DCross(Vector3FTo3D(A), Vector3FTo3D(B)));
}

TVector3D Vec3DMidPoint(const TVector3D& A, const TVector3D& B) {
    return {(A.x + B.x) * 0.5, (A.y + B.y) * 0.5, (A.z + B.z) * 0.5};
}

TVector3F Vec3FMidPoint(const TVector3F& A, const TVector3F& B) {
    return F3(Vec3DMidPoint(Vector3FTo3D(A), Vector3FTo3D(B)));
}

// The offset from B is scaled and B itself stays fixed. With B = (1, 2) and fx = 2, the point (3,
// 2) moves to x = 5; a factor of 0 collapses that axis onto B.
TVector2D ScalePoint2D(const TVector2D& P, const TVector2D& B, double fx, double fy) {
    return {B.x + (P.x - B.x) * fx, B.y + (P.y - B.y) * fy};
}

TVector3D ScalePoint3D(const TVector3D& P, const TVector3D& B, double fx, double fy, double fz) {
    return {B.x + (P.x - B.x) * fx, B.y + (P.y - B.y) * fy, B.z + (P.z - B.z) * fz};
}

TVector3D ScalePointUniform3D(const TVector3D& P, const TVector3D& B, double s) { return ScalePoint3D(P, B, s, s, s); }

TVector3D TriangleCentroid(const TVector3D& A, const TVector3D& B, const TVector3D& C) {
    return {(A.x + B.x + C.x) / 3, (A.y + B.y + C.y) / 3, (A.z + B.z + C.z) / 3};
}

// D may have any length because the division by its squared length cancels it. For D = (2, 0) and
// V = (3, 4) the factor is 6 / 4 = 1.5, giving (3, 0). A zero D is returned unchanged, which
// avoids dividing by zero.
TVector2D Vec2DProjection(const TVector2D& D, const TVector2D& V) {
    const double n = Vec2DDot(D, D);
    if (!(n > 0)) return D;
    return Vec2DScale(D, Vec2DDot(D, V) / n);
}

TVector3D Vec3DProjection(const TVector3D& D, const TVector3D& V) {
    const double n = Vec3DDot(D, D);
    if (!(n > 0)) return D;
    return Vec3DScale(D, Vec3DDot(D, V) / n);
}

TVector3F Vec3FProjection(const TVector3F& D, const TVector3F& V) {
    return F3(Vec3DProjection(Vector3FTo3D(D), Vector3FTo3D(V)));
}

// --- comparisons ------------------------------------------------------------------

bool Vec2DEqualTol(const TVector2D& A, const TVector2D& B, double Tol) {
    // The comparison is strict and per axis, so a tolerance of 0 makes even identical points
    // unequal.
    return std::fabs(A.x - B.x) < Tol && std::fabs(A.y - B.y) < Tol;
}

bool Vec3DEqualTol(const TVector3D& A, const TVector3D& B, double Tol) {
    return std::fabs(A.x - B.x) < Tol && std::fabs(A.y - B.y) < Tol && std::fabs(A.z - B.z) < Tol;
}

bool Vec3FEqualTol(const TVector3F& A, const TVector3F& B, double Tol) {
    return Vec3DEqualTol(Vector3FTo3D(A), Vector3FTo3D(B), Tol);
}

bool Vec4FEqualTol(const TVector4F& A, const TVector4F& B, double Tol) {
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(static_cast<double>(A[i]) - B[i]) < Tol)) return false;
    return true;
}

bool Vec3DIsZeroTol(const TVector3D& V, double Tol) {
    return std::fabs(V.x) < Tol && std::fabs(V.y) < Tol && std::fabs(V.z) < Tol;
}

// Compares magnitudes only, so a plane and the same plane with all signs flipped match. Signs are
// dropped separately for each component, so (1, -1, 0) also matches (1, 1, 0).
bool Vec3FEqualAbsTol(const TVector3F& A, const TVector3F& B, double DA, double DB, double Tol) {
    for (int i = 0; i < 3; ++i) {
        const double a = std::fabs(static_cast<double>(A[i]));
        const double b = std::fabs(static_cast<double>(B[i]));
        if (!(std::fabs(a - b) < Tol)) return false;
    }
    return std::fabs(std::fabs(DA) - std::fabs(DB)) < Tol;
}

// --- lengths and distances -------------------------------------------------------------

double Vec3FLengthSqr(const TVector3F& V) { return Vec3DLengthSqr(Vector3FTo3D(V)); }
double Vec2DLength(const TVector2D& V) { return std::sqrt(V.x * V.x + V.y * V.y); }
double Vec3FLength(const TVector3F& V) { return Vec3DLength(Vector3FTo3D(V)); }
double Vec2DDistance(const TVector2D& A, const TVector2D& B) { return Vec2DLength({A.x - B.x, A.y - B.y}); }
double Vec3DDistance(const TVector3D& A, const TVector3D& B) { return Vec3DLength(Sub(A, B)); }
float Vec3FDistance(const TVector3F& A, const TVector3F& B) {
    return S(Vec3DLength(Sub(Vector3FTo3D(A), Vector3FTo3D(B))));
}

// The cross product is the area of the parallelogram over AB; dividing by the base leaves its
// height. If A and B nearly coincide the result is 0, not the distance to A.
double PointLineDistanceAB(const TVector3D& A, const TVector3D& B, const TVector3D& P) {
    const TVector3D E = Sub(B, A);
    const double L = Vec3DLength(E);
    if (!(L > LengthTolerance)) return 0;
    return Vec3DLength(Vec3DCross(E, Sub(P, A))) / L;
}

// There is no division by the length of D, so D must be a unit vector; a D of length 2 doubles the
// result.
double PointLineDistance3D(const TVector3D& L, const TVector3D& D, const TVector3D& P) {
    return Vec3DLength(Vec3DCross(D, Sub(P, L)));
}

// Signed: positive on the side N points to. It is a true distance only when N has length 1.
double PointPlaneDistance3D(const TVector3D& P, const TVector3D& N, const TVector3D& Q) {
    return Vec3DDot(N, Sub(P, Q));
}

double PointPlaneDistance3F(const TVector3F& P, const TVector3F& N, const TVector3F& Q) {
    // The difference is formed in double and then rounded to float before the dot product, so a
    // small offset between large coordinates is not lost early.
    return Vec3FDot(N, F3(Sub(Vector3FTo3D(P), Vector3FTo3D(Q))));
}

// A distance only after PlaneNormalize; otherwise the value is scaled by the length of the normal.
double PlaneSignedDistance(const TPlane& Plane, const TVector3D& P) {
    return Plane.a * P.x + Plane.b * P.y + Plane.c * P.z + Plane.d;
}

// --- normalisation ---------------------------------------------------------------------------

TVector2D Vec2DNormalize(const TVector2D& V) {
    const double L = Vec2DLength(V);
    // Short vectors become exactly zero instead of being blown up by the division; callers can
    // recognise that result.
    if (!(L > LengthTolerance)) return {0, 0};
    return {V.x / L, V.y / L};
}

TVector3F Vec3FNormalize(const TVector3F& V) { return F3(Vec3DNormalize(Vector3FTo3D(V))); }
TVector3F Vec3DNormalizeTo3F(const TVector3D& V) { return F3(Vec3DNormalize(V)); }

// --- angles ------------------------------------------------------------------------------------

double Vec2DAngle(const TVector2D& A, const TVector2D& B) {
    const double p = Vec2DLength(A) * Vec2DLength(B);
    // Guards only against dividing by zero; very short vectors still get an angle. The result is
    // unsigned, from 0 to pi.
    if (p == 0) return 0;
    return std::acos(Clamp1(Vec2DDot(A, B) / p));
}

double Vec3DAngle(const TVector3D& A, const TVector3D& B) {
    const double p = Vec3DLength(A) * Vec3DLength(B);
    if (p == 0) return 0;
    return std::acos(Clamp1(Vec3DDot(A, B) / p));
}

double Vec3FAngle(const TVector3F& A, const TVector3F& B) { return Vec3DAngle(Vector3FTo3D(A), Vector3FTo3D(B)); }

// R tells which way round is positive: the angle stays below pi when V1 x V2 points along R and
// exceeds pi when it points against it. The length of R scales the sign component that is held
// against the tolerance.
double Vec3DAngle2Pi(const TVector3D& V1, const TVector3D& V2, const TVector3D& R) {
    const double p = Vec3DLength(V1) * Vec3DLength(V2);
    if (!(p > LengthTolerance)) return 0;
    return AngleFromParts(p, Vec3DDot(V1, V2), Vec3DDot(R, Vec3DCross(V1, V2)), false);
}

double Vec3FAngle2Pi(const TVector3F& V1, const TVector3F& V2, const TVector3F& R) {
    return Vec3DAngle2Pi(Vector3FTo3D(V1), Vector3FTo3D(V2), Vector3FTo3D(R));
}

double Vec2DAngle2Pi(const TVector2D& V1, const TVector2D& V2) {
    const double p = Vec2DLength(V1) * Vec2DLength(V2);
    if (!(p > LengthTolerance)) return 0;
    // The last argument is the z component of the cross product, positive for a counter-clockwise
    // turn.
    return AngleFromParts(p, Vec2DDot(V1, V2), V1.x * V2.y - V1.y * V2.x, false);
}

// Works like the full-circle version, but turns against A come out negative, so angles of
// successive edges can be summed.
double Vec3DSignedAngle(const TVector3D& V1, const TVector3D& V2, const TVector3D& A) {
    const double p = Vec3DLength(V1) * Vec3DLength(V2);
    if (!(p > LengthTolerance)) return 0;
    return AngleFromParts(p, Vec3DDot(V1, V2), Vec3DDot(A, Vec3DCross(V1, V2)), true);
}

double Vec3DSignedAngleF(const TVector3D& V1, const TVector3D& V2, const TVector3F& A) {
    return Vec3DSignedAngle(V1, V2, Vector3FTo3D(A));
}

// Parallel tells a real angle of 0 from a refusal. It stays false for vectors that are too short
// or when A is not along V1 x V2. Collinear V1 and V2 have a zero cross product, which passes the
// test, so they report true with 0 or pi.
double Vec3DSignedAngleChecked(const TVector3D& V1, const TVector3D& V2, const TVector3F& A, bool& Parallel) {
    Parallel = false;
    const double p = Vec3DLength(V1) * Vec3DLength(V2);
    if (!(p > LengthTolerance)) return 0;
    const TVector3D X = Vec3DCross(V1, V2);
    const TVector3D AD = Vector3FTo3D(A);
    if (!Vec3DIsZeroTol(Vec3DCross(AD, X), PointTolerance)) return 0;
    Parallel = true;
    return AngleFromParts(p, Vec3DDot(V1, V2), Vec3DDot(AD, X), true);
}

double Vec2DPolarAngle(const TVector2D& U) {
    // U must be a unit vector. Close to the x axis U.x can round to exactly 1 while U.y still
    // holds a small angle; std::acos would return 0 there, so the angle is taken from U.y.
    if (U.x == 1 && U.y != 0) {
        const double a = std::asin(U.y);
        return U.y >= 0 ? a : TwoPi + a;
    }
    // The same case near the negative x axis: a small positive U.y gives slightly less than pi, a
    // negative one slightly more.
    if (U.x == -1 && U.y != 0) return Pi - std::asin(U.y);
    const double a = std::acos(U.x);
    // std::acos cannot tell the upper half from the lower, so a negative U.y mirrors the angle:
    // (0, -1) gives 2*pi - pi/2 = 3*pi/2.
    return U.y < 0 ? TwoPi - a : a;
}

// --- relations between directions ----------------------------------------------------------

bool Vec2DParallel(const TVector2D& A, const TVector2D& B, double Tol) {
    // The cross product is not divided by the lengths, so Tol bounds their product times the sine,
    // and a zero vector counts as parallel to everything.
    return std::fabs(A.x * B.y - A.y * B.x) < Tol;
}

bool Vec3DParallel(const TVector3D& A, const TVector3D& B, double Tol) { return Vec3DLength(Vec3DCross(A, B)) < Tol; }

bool Vec3FParallel(const TVector3F& A, const TVector3F& B, double Tol) { return Vec3FLength(Vec3FCross(A, B)) < Tol; }

// Parallel vectors may still be opposed. The sum of the unit vectors has length 2 when they agree
// and 0 when they oppose: (2, 0) with (3, 0) passes, with (-3, 0) it fails.
bool Vec2DSameDirection(const TVector2D& A, const TVector2D& B, double Tol) {
    return Vec2DParallel(A, B, Tol) && Vec2DLength(Vec2DAdd(Vec2DNormalize(A), Vec2DNormalize(B))) > Tol;
}

bool Vec3DSameDirection(const TVector3D& A, const TVector3D& B, double Tol) {
    return Vec3DParallel(A, B, Tol) && Vec3DLength(Vec3DAdd(Vec3DNormalize(A), Vec3DNormalize(B))) > Tol;
}

bool Vec3FSameDirection(const TVector3F& A, const TVector3F& B, double Tol) {
    return Vec3FParallel(A, B, Tol) && Vec3FLength(Vec3FAdd(Vec3FNormalize(A), Vec3FNormalize(B))) > Tol;
}

bool Vec3DPerpendicular(const TVector3D& A, const TVector3D& B, double Tol) {
    const TVector3D BA = Vec3DCross(B, A);
    // Parallel or zero vectors would also make the product below vanish, so they must be turned
    // away first.
    if (!(Vec3DLength(BA) >= Tol)) return false;
    // For perpendicular vectors B x (B x A) points straight against A, so crossing it with A gives
    // zero. In general the length equals |A.B| * |A x B|, so the tolerance is not a pure angle.
    // With A = (1, 0, 0) and B = (0, 1, 0) the inner product is (-1, 0, 0).
    return Vec3DLength(Vec3DCross(A, Vec3DCross(B, BA))) < Tol;
}

bool Vec3FPerpendicular(const TVector3F& A, const TVector3F& B, double Tol) {
    const TVector3F BA = Vec3FCross(B, A);
    if (!(Vec3FLength(BA) >= Tol)) return false;
    return Vec3FLength(Vec3FCross(A, Vec3FCross(B, BA))) < Tol;
}

// A segment of zero length has no direction and yields false.
bool SegmentPerpendicular3D(const TVector3D& A, const TVector3D& B, const TVector3D& D) {
    return Vec3DPerpendicular(Sub(B, A), D, LengthTolerance);
}

// --- points against boxes, polygons, lines and planes ------------------------------------------

bool PointInRange2D(const TVector2D& P, const TRange2D& R, double Tol) {
    // The box grows by Tol on each side, and a point exactly Tol outside still counts as inside.
    return !(P.x - R.Xmax > Tol || R.Xmin - P.x > Tol || P.y - R.Ymax > Tol || R.Ymin - P.y > Tol);
}

bool PointInRange3D(const TVector3D& P, const TRange3D& R, double Tol) {
    return !(P.x - R.Xmax > Tol || R.Xmin - P.x > Tol || P.y - R.Ymax > Tol || R.Ymin - P.y > Tol ||
             P.z - R.Zmax > Tol || R.Zmin - P.z > Tol);
}

// Adds up the angles under which P sees each edge. They make a full turn when P is inside and the
// vertices run counter-clockwise about N; the centre of a square sees four quarter turns. Outside
// points sum to about 0. Clockwise vertices give -2*pi and are refused, so the order of V must
// agree with N.
bool PointInPolygon3D(const TVector3D& P, const TVector3D& N, TVector3DSpan V) {
    if (V.empty()) return false;
    double sum = 0;
    const std::size_t n = V.size();
    for (std::size_t i = 0; i + 1 < n; ++i) sum += Vec3DSignedAngle(Sub(V[i], P), Sub(V[i + 1], P), N);
    // The loop stops at the last vertex, so the closing edge back to V[0] is added here.
    sum += Vec3DSignedAngle(Sub(V[n - 1], P), Sub(V[0], P), N);
    return std::fabs(TwoPi - sum) < PointTolerance;
}

// The line runs through P2 along D. D should be a unit vector: the cross product is then the sine
// of the angle between D and the direction from P2 to P1, which makes Tol angular rather than a
// distance.
bool PointOnLine3D(const TVector3D& P1, const TVector3D& P2, const TVector3D& D, double Tol, bool WholeLine) {
    if (Vec3DEqualTol(P1, P2, Tol)) return true;
    const TVector3D U = Vec3DNormalize(Sub(P1, P2));
    if (Vec3DLength(Vec3DCross(D, U)) > Tol) return false;
    if (WholeLine) return true;
    // Keeps only the ray from P2 along D; when P1 lies behind P2 the sum of the two unit vectors
    // is close to zero.
    return Vec3DLength(Vec3DAdd(D, U)) > Tol;
}

bool PointOnPlaneTol(const TVector3D& N, const TVector3D& P, double d, double& Dist, double Tol) {
    // Dist is filled in even when the answer is false, and it keeps its sign.
    Dist = Vec3DDot(N, P) + d;
    return std::fabs(Dist) < Tol;
}

// --- planes ------------------------------------------------------------------------------------

TPlane MakePlane(double a, double b, double c, double d) { return {a, b, c, d}; }

// N is stored as given, so a normal that is not of unit length makes an unnormalised plane.
TPlane PlaneFromPointNormal(const TVector3D& P, const TVector3D& N) {
    return {N.x, N.y, N.z, -(N.x * P.x + N.y * P.y + N.z * P.z)};
}

// The order of the points sets the side of the normal: (0, 0, 0), (1, 0, 0), (0, 1, 0) give (0, 0,
// -1). Collinear points leave a normal close to zero, which PlaneNormalize does not touch.
TPlane PlaneFrom3Points(const TVector3D& P1, const TVector3D& P2, const TVector3D& P3) {
    const TVector3D n = Vec3DCross(Sub(P3, P2), Sub(P3, P1));
    TPlane plane{n.x, n.y, n.z, -Vec3DDot(n, P1)};
    PlaneNormalize(plane);
    return plane;
}

void PlaneNormalize(TPlane& Plane) {
    const double L = std::sqrt(Plane.a * Plane.a + Plane.b * Plane.b + Plane.c * Plane.c);
    if (!(L > static_cast<double>(PlaneNormalTolerance))) return;
    const double k = 1 / L;
    Plane.a *= k;
    Plane.b *= k;
    Plane.c *= k;
    // d has to be scaled together with the normal or the plane would move: (0, 0, 2, -6) becomes
    // (0, 0, 1, -3), still z = 3.
    Plane.d *= k;
}

// --- projections of points ---------------------------------------------------------------------

TVector3D ProjectPointOnLine3D(const TVector3D& A, const TVector3D& D, const TVector3D& P) {
    return Vec3DAdd(A, Vec3DProjection(D, Sub(P, A)));
}

// F is the foot of the perpendicular on the whole line, and t is its position with A at 0 and B at
// 1. Neither is clamped, so t below 0 or above 1 means the foot lies beyond an end. From A = (0,
// 0, 0) to B = (4, 0, 0), P = (1, 5, 0) gives t = 0.25.
TVector3D ProjectPointOnSegment3D(const TVector3D& A, const TVector3D& B, const TVector3D& P, double& t) {
    const TVector3D E = Sub(B, A);
    const TVector3D F = Vec3DAdd(A, Vec3DProjection(E, Sub(P, A)));
    const TVector3D G = Sub(F, A);
    // Any axis along which the segment extends gives the same ratio, so the first non-zero one is
    // used. If A equals B, t keeps the caller's value.
    if (E.x != 0)
        t = G.x / E.x;
    else if (E.y != 0)
        t = G.y / E.y;
    else if (E.z != 0)
        t = G.z / E.z;
    return F;
}

// Subtracts the part of V along N, which is exact only for a unit N.
TVector3D Vec3DProjectOnPlane(const TVector3D& V, const TVector3D& N) { return Sub(V, Vec3DScale(N, Vec3DDot(N, V))); }

TVector3F Vec3FProjectOnPlane(const TVector3F& V, const TVector3F& N) {
    return F3(Vec3DProjectOnPlane(Vector3FTo3D(V), Vector3FTo3D(N)));
}

// Plane.d plays no part, so the result lies in the parallel plane through the origin;
// ProjectPointToPlane takes the offset into account.
TVector3D ProjectPointToPlaneNormal(const TVector3D& V, const TPlane& Plane) {
    return Vec3DProjectOnPlane(V, {Plane.a, Plane.b, Plane.c});
}

TVector3D ProjectPointToPlane(const TVector3D& P, const TPlane& Plane) {
    const TVector3D N{Plane.a, Plane.b, Plane.c};
    // Moves P back along the normal by its signed distance, so the plane must be normalised. For
    // (0, 0, 1, -3) and z = 5 the step is -5 + 3 = -2, ending at z = 3.
    return Vec3DAdd(P, Vec3DScale(N, -Vec3DDot(N, P) - Plane.d));
}

TVector3D ProjectPointToPlaneAt(const TVector3D& P, const TVector3D& N, const TVector3D& Q) {
    return Vec3DAdd(P, Vec3DScale(N, Vec3DDot(N, Sub(Q, P))));
}

// --- triangles and polygons ------------------------------------------------------------------------

double TriangleArea3D(const TVector3D& A, const TVector3D& B, const TVector3D& C) {
    return Vec3DLength(Vec3DCross(Sub(B, A), Sub(C, A))) / 2;
}

// Base area times the signed height of D, which is the volume of a prism and three times that of
// the tetrahedron. It is negative when D lies on the side away from the triangle's normal.
double TriangleHeightVolume(const TVector3D& A, const TVector3D& B, const TVector3D& C, const TVector3D& D) {
    const TVector3D n = Vec3DCross(Sub(B, A), Sub(C, A));
    return Vec3DLength(n) / 2 * Vec3DDot(Sub(D, A), Vec3DNormalize(n));
}

double PolygonArea3D(TVector3DSpan V) {
    const std::size_t count = V.size();
    if (count < 3) return 0;
    // Fan from V[0]; each triangle is signed by its turn against the first triangle that has
    // an area, so that collinear leading vertices do not make every triangle count positive.
    TVector3D W{};
    double area = 0;
    for (std::size_t i = 1; i + 1 < count; ++i) {
        const TVector3D Wi = Vec3DCross(Sub(V[i], V[0]), Sub(V[i + 1], V[0]));
        const double half = Vec3DLength(Wi) / 2;
        // Triangles without area have no direction to compare and would add nothing.
        if (half == 0) continue;
        if (Vec3DLength(W) == 0) W = Wi;
        if (Vec3DSameDirection(W, Wi, LengthTolerance))
            area += half;
        else
            area -= half;
    }
    // The first triangle may lie outside a concave outline, which makes the sum negative. For (4,
    // 0), (1, 1), (0, 4), (0, 0) the triangles give 4 and then -8, so the area is 4.
    return std::fabs(area);
}

}  // namespace cvp
