// Vector arithmetic of the CAD engine: 2D and 3D vectors in double and single
// precision, comparisons with tolerances, lengths and distances, angles, tests of
// parallelism, direction and perpendicularity, point-in-box, point-in-polygon and
// point-on-line tests, planes, projections, triangle and polygon measures.
//
// Functions on TVector3F compute in double precision and round each stored component
// to single; their scalar results are doubles unless stated. No function fails:
// degenerate input has the result stated with it. unit(V) below is the result of the
// normalisation, the zero vector for |V| <= LengthTolerance.
//
// The small routines of the hot paths are inline here; like the rest they contract no
// multiply-add (ISO C++ mode), so their results are the same wherever they are compiled.
#pragma once

#include <cmath>
#include <cstring>

#include "engine/foundation/Types3D.h"

namespace cvp {

// --- basic arithmetic --------------------------------------------------------

inline TVector2D Vec2DAdd(const TVector2D& A, const TVector2D& B) { return {A.x + B.x, A.y + B.y}; }
inline TVector3D Vec3DAdd(const TVector3D& A, const TVector3D& B) { return {A.x + B.x, A.y + B.y, A.z + B.z}; }
TVector3F Vec3FAdd(const TVector3F& A, const TVector3F& B);
inline TVector2D Vec2DScale(const TVector2D& V, double s) { return {V.x * s, V.y * s}; }
inline TVector3D Vec3DScale(const TVector3D& V, double s) { return {V.x * s, V.y * s, V.z * s}; }
TVector3F Vec3FScale(const TVector3F& V, double s);
TVector3D Vec3DScaleXYZ(const TVector3D& V, double fx, double fy, double fz);
TVector3F Vec3FScaleXYZ(const TVector3F& V, double fx, double fy, double fz);
inline TVector2D Vec2DNegate(const TVector2D& V) { return {-V.x, -V.y}; }
inline TVector3D Vec3DNegate(const TVector3D& V) { return {-V.x, -V.y, -V.z}; }
TVector3F Vec3FNegate(const TVector3F& V);
inline double Vec2DDot(const TVector2D& A, const TVector2D& B) { return A.x * B.x + A.y * B.y; }
// x and y multiplied as one pair (two loads fewer), then summed in the plain order.
inline double Vec3DDot(const TVector3D& A, const TVector3D& B) {
    using TPair = double __attribute__((vector_size(16)));
    TPair a, b;
    std::memcpy(&a, &A, sizeof a);
    std::memcpy(&b, &B, sizeof b);
    const TPair xy = a * b;
    return xy[0] + xy[1] + A.z * B.z;
}
double Vec3FDot(const TVector3F& A, const TVector3F& B);
inline TVector3D Vec3DCross(const TVector3D& A, const TVector3D& B) {
    return {A.y * B.z - A.z * B.y, A.z * B.x - A.x * B.z, A.x * B.y - A.y * B.x};
}
TVector3F Vec3FCross(const TVector3F& A, const TVector3F& B);
TVector3D Vec3DMidPoint(const TVector3D& A, const TVector3D& B);
TVector3F Vec3FMidPoint(const TVector3F& A, const TVector3F& B);
// P scaled about the base point B, per axis.
TVector2D ScalePoint2D(const TVector2D& P, const TVector2D& B, double fx, double fy);
TVector3D ScalePoint3D(const TVector3D& P, const TVector3D& B, double fx, double fy, double fz);
TVector3D ScalePointUniform3D(const TVector3D& P, const TVector3D& B, double s);
TVector3D TriangleCentroid(const TVector3D& A, const TVector3D& B, const TVector3D& C);

// D*((D.V)/(D.D)); D itself when D is the zero vector.
TVector2D Vec2DProjection(const TVector2D& D, const TVector2D& V);
TVector3D Vec3DProjection(const TVector3D& D, const TVector3D& V);
TVector3F Vec3FProjection(const TVector3F& D, const TVector3F& V);

// --- comparisons (strict: a difference equal to Tol fails) ------------------

bool Vec2DEqualTol(const TVector2D& A, const TVector2D& B, double Tol);
// Every coordinate of A and B differs by less than Tol.
bool Vec3DEqualTol(const TVector3D& A, const TVector3D& B, double Tol = LengthTolerance);
bool Vec3FEqualTol(const TVector3F& A, const TVector3F& B, double Tol);
bool Vec4FEqualTol(const TVector4F& A, const TVector4F& B, double Tol);
bool Vec3DIsZeroTol(const TVector3D& V, double Tol);
// Two planes (normal, distance) equal up to the sign of each value.
bool Vec3FEqualAbsTol(const TVector3F& A, const TVector3F& B, double DA, double DB, double Tol);

// --- lengths and distances ---------------------------------------------------

inline double Vec3DLengthSqr(const TVector3D& V) { return V.x * V.x + V.y * V.y + V.z * V.z; }
double Vec3FLengthSqr(const TVector3F& V);
double Vec2DLength(const TVector2D& V);
inline double Vec3DLength(const TVector3D& V) { return std::sqrt(Vec3DLengthSqr(V)); }
double Vec3FLength(const TVector3F& V);
double Vec2DDistance(const TVector2D& A, const TVector2D& B);
double Vec3DDistance(const TVector3D& A, const TVector3D& B);
float Vec3FDistance(const TVector3F& A, const TVector3F& B);
// Distance of P from the line through A and B; 0 when |B - A| <= LengthTolerance.
double PointLineDistanceAB(const TVector3D& A, const TVector3D& B, const TVector3D& P);
// |D x (P - L)|: the distance from the line through L when D is a unit vector.
double PointLineDistance3D(const TVector3D& L, const TVector3D& D, const TVector3D& P);
// N.(P - Q): signed distance of P from the plane through Q with unit normal N.
double PointPlaneDistance3D(const TVector3D& P, const TVector3D& N, const TVector3D& Q);
double PointPlaneDistance3F(const TVector3F& P, const TVector3F& N, const TVector3F& Q);
double PlaneSignedDistance(const TPlane& Plane, const TVector3D& P);

// --- normalisation -------------------------------------------------------------

TVector2D Vec2DNormalize(const TVector2D& V);
inline TVector3D Vec3DNormalize(const TVector3D& V) {
    const double L = Vec3DLength(V);
    if (!(L > LengthTolerance)) return {0, 0, 0};
    return {V.x / L, V.y / L, V.z / L};
}
TVector3F Vec3FNormalize(const TVector3F& V);
TVector3F Vec3DNormalizeTo3F(const TVector3D& V);

// --- angles --------------------------------------------------------------------

// Unsigned angle in 0..pi; 0 when a vector is zero.
double Vec2DAngle(const TVector2D& A, const TVector2D& B);
double Vec3DAngle(const TVector3D& A, const TVector3D& B);
double Vec3FAngle(const TVector3F& A, const TVector3F& B);
// Angle from V1 to V2 in 0..2pi, counter-clockwise about the reference axis R.
double Vec3DAngle2Pi(const TVector3D& V1, const TVector3D& V2, const TVector3D& R);
double Vec3FAngle2Pi(const TVector3F& V1, const TVector3F& V2, const TVector3F& R);
// Angle from V1 to V2 in 0..2pi in the plane, counter-clockwise.
double Vec2DAngle2Pi(const TVector2D& V1, const TVector2D& V2);
// Signed angle from V1 to V2 in -pi..pi about the axis A.
double Vec3DSignedAngle(const TVector3D& V1, const TVector3D& V2, const TVector3D& A);
double Vec3DSignedAngleF(const TVector3D& V1, const TVector3D& V2, const TVector3F& A);
// The signed angle when V1 x V2 is parallel to A (Parallel set), else 0.
double Vec3DSignedAngleChecked(const TVector3D& V1, const TVector3D& V2, const TVector3F& A, bool& Parallel);
// Polar angle in 0..2pi of the unit vector U = (cos t, sin t).
double Vec2DPolarAngle(const TVector2D& U);

// --- relations between directions ------------------------------------------------

bool Vec2DParallel(const TVector2D& A, const TVector2D& B, double Tol);
bool Vec3DParallel(const TVector3D& A, const TVector3D& B, double Tol);
bool Vec3FParallel(const TVector3F& A, const TVector3F& B, double Tol);
// Parallel and not opposite.
bool Vec2DSameDirection(const TVector2D& A, const TVector2D& B, double Tol);
bool Vec3DSameDirection(const TVector3D& A, const TVector3D& B, double Tol);
bool Vec3FSameDirection(const TVector3F& A, const TVector3F& B, double Tol);
// |B x A| >= Tol and |A x B|*|A.B| < Tol.
bool Vec3DPerpendicular(const TVector3D& A, const TVector3D& B, double Tol);
bool Vec3FPerpendicular(const TVector3F& A, const TVector3F& B, double Tol);
// The segment from A to B is perpendicular to the direction D.
bool SegmentPerpendicular3D(const TVector3D& A, const TVector3D& B, const TVector3D& D);

// --- points against boxes, polygons, lines and planes -------------------------------

// A point exactly Tol outside a face counts as inside.
bool PointInRange2D(const TVector2D& P, const TRange2D& R, double Tol);
bool PointInRange3D(const TVector3D& P, const TRange3D& R, double Tol);
// Winding-angle test against a closed polygon (no repeated first vertex) that runs
// counter-clockwise seen from the tip of N. False for an empty vertex list.
bool PointInPolygon3D(const TVector3D& P, const TVector3D& N, TVector3DSpan V);
inline bool PointInPolygon3D(const TVector3D& P, const TVector3D& N, std::initializer_list<TVector3D> V) {
    return PointInPolygon3D(P, N, TVector3DSpan(V.begin(), V.size()));
}
// P1 lies on the line through P2 with direction D (with WholeLine clear: on the ray).
bool PointOnLine3D(const TVector3D& P1, const TVector3D& P2, const TVector3D& D, double Tol, bool WholeLine);
// Dist := N.P + d; True when |Dist| < Tol.
bool PointOnPlaneTol(const TVector3D& N, const TVector3D& P, double d, double& Dist, double Tol);

// --- planes ----------------------------------------------------------------------

TPlane MakePlane(double a, double b, double c, double d);
TPlane PlaneFromPointNormal(const TVector3D& P, const TVector3D& N);
// Normalised; three collinear points give (0, 0, 0, 0).
TPlane PlaneFrom3Points(const TVector3D& P1, const TVector3D& P2, const TVector3D& P3);
// In place; unchanged unless the normal is longer than PlaneNormalTolerance.
void PlaneNormalize(TPlane& Plane);

// --- projections of points ----------------------------------------------------------

TVector3D ProjectPointOnLine3D(const TVector3D& A, const TVector3D& D, const TVector3D& P);
// The foot F on the line AB; t := its parameter (0 at A, 1 at B, not clamped),
// left unchanged when A = B.
TVector3D ProjectPointOnSegment3D(const TVector3D& A, const TVector3D& B, const TVector3D& P, double& t);
// V without its component along the unit normal N.
TVector3D Vec3DProjectOnPlane(const TVector3D& V, const TVector3D& N);
TVector3F Vec3FProjectOnPlane(const TVector3F& V, const TVector3F& N);
// The same with N = (a, b, c) of the plane; d is not used.
TVector3D ProjectPointToPlaneNormal(const TVector3D& V, const TPlane& Plane);
// The foot of the perpendicular on a normalised plane.
TVector3D ProjectPointToPlane(const TVector3D& P, const TPlane& Plane);
// The foot of the perpendicular from P on the plane through Q with unit normal N.
TVector3D ProjectPointToPlaneAt(const TVector3D& P, const TVector3D& N, const TVector3D& Q);

// --- triangles and polygons -----------------------------------------------------------

double TriangleArea3D(const TVector3D& A, const TVector3D& B, const TVector3D& C);
// The area of ABC times the signed height of D above its plane.
double TriangleHeightVolume(const TVector3D& A, const TVector3D& B, const TVector3D& C, const TVector3D& D);
// Area of a planar polygon by a fan from V[0]; 0 for fewer than three vertices.
double PolygonArea3D(TVector3DSpan V);
inline double PolygonArea3D(std::initializer_list<TVector3D> V) {
    return PolygonArea3D(TVector3DSpan(V.begin(), V.size()));
}

}  // namespace cvp
