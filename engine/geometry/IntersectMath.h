// Elementary intersections of the CAD engine: lines, rays and segments in space, lines
// against planes (point-normal, normal-offset, TPlane and single-precision forms), two
// planes, segments with overlap detection, the parameters of a point on a bilinear
// patch, and the side of an axis-aligned box against a plane and a cylinder.
//
// Free functions without state; none fails: degenerate input gives False or an empty
// result. Lines, flag of the line routines: True for infinite lines, False for rays
// from P1 along D1 and from P2 along D2.
#pragma once

#include "engine/foundation/Types3D.h"

namespace cvp {

// The boundary-representation intersection state that faces keep.
enum TBOIntersectionStatus : uint8_t { boisUnknown, boisIntersect, boisNonIntersect, boisInside, boisOutside };

// Box-position codes: the ordinals of three of those states.
inline constexpr int BoxSideIntersect = boisIntersect;  // corners on both sides (or in the band)
inline constexpr int BoxSideInside = boisInside;        // all below the plane / inside the cylinder
inline constexpr int BoxSideOutside = boisOutside;      // all above the plane / outside the cylinder

bool IntersectLines3D(const TVector3D& P1, const TVector3D& D1, const TVector3D& P2, const TVector3D& D2,
                      TVector3D& I, bool Lines);
// The segment A1A2 against the line (P2, D2).
bool IntersectSegmentLine3D(const TVector3D& A1, const TVector3D& A2, const TVector3D& D2, const TVector3D& P2,
                            TVector3D& I, bool Lines);
// The line through Q along D against the plane through P0 with normal N; I is written
// also when it has a NaN coordinate (the answer is then False).
bool IntersectLinePlane(const TVector3D& D, const TVector3D& Q, const TVector3D& N, const TVector3D& P0,
                        TVector3D& I);
// Against the plane N.X + d = 0 with a unit normal N.
bool IntersectLinePlaneND(const TVector3D& D, const TVector3D& Q, const TVector3D& N, double d, TVector3D& I);
// Against a normalised plane.
bool IntersectLinePlaneEq(const TPlane& Plane, const TVector3D& Q, const TVector3D& D, TVector3D& I);
bool IntersectLinePlane3F(const TVector3F& D, const TVector3F& Q, const TVector3F& N, const TVector3F& P0,
                          TVector3F& I);
// The line common to N1.X + d1 = 0 and N2.X + d2 = 0: unit direction Dir and a point P.
bool IntersectPlanes(const TVector3D& N1, const TVector3D& N2, double d1, double d2, TVector3D& Dir,
                     TVector3D& P);
bool IntersectPlanesPointNormal(const TVector3D& N1, const TVector3D& N2, const TVector3D& P1,
                                const TVector3D& P2, TVector3D& Dir, TVector3D& P);
// The segment AB against the plane through P0 with normal N, its ends included.
bool IntersectSegmentPlane(const TVector3D& P0, const TVector3D& N, const TVector3D& A, const TVector3D& B,
                           TVector3D& I);
// Params1 along A1A2, Params2 along B1B2; overlapping parallel segments are Coincident
// with the two ends of the overlap. Skew segments give the point of A1A2 nearest to the
// other segment's line when both parameters lie in 0..1.
T3DIntersection IntersectSegments3D(const TVector3D& A1, const TVector3D& A2, const TVector3D& B1,
                                    const TVector3D& B2);
// (u, v) of P on the patch with C0 at (0, 0), C1 at (1, 0), C2 at (1, 1), C3 at (0, 1).
bool BilinearPatchParams(const TVector3D& P, const TVector3D& C0, const TVector3D& C1, const TVector3D& C2,
                         const TVector3D& C3, double& u, double& v);
// The side of the box against the plane through P0 with unit normal N, with a band of Tol.
int PlaneRangeSide(const TVector3D& P0, const TVector3D& N, const TRange3D& Range, double Tol);
// The side of the box against the cylinder of radius R about the line (L, unit D); only
// corners are tested.
int Range3DCylinderSide(const TRange3D& Range, const TVector3D& L, const TVector3D& D, double R, double Tol);

}  // namespace cvp
