// Bounding ranges: clearing, building from points (also through a matrix), growing,
// union, intersection, translation, transformation, centre, volume, surface, overlap,
// the fence test and the two view-frustum tests run before an element is drawn; the
// planar point sets of outlines (rectangle, rhombus, regular polygon) and the text
// form of a point. A cleared range is all zeros; builders start from a point range.
#pragma once

#include <string>

#include "engine/foundation/Types3D.h"

namespace cvp {

void Range3DClear(TRange3D& R);
void Range2DClear(TRange2D& R);
// -a..a on every axis.
TRange3D Range3DSymmetric(double a);
TRange3D Range3DFromPoint(const TVector3D& P);
TRange2D Range2DFromPoint(const TVector2D& P);
void Range3DAddPoint(TRange3D& R, const TVector3D& P);
void Range2DAddPoint(TRange2D& R, const TVector2D& P);
// The all-zero range for no points.
TRange3D Range3DOfPoints(TVector3DSpan Points);
inline TRange3D Range3DOfPoints(std::initializer_list<TVector3D> Points) {
    return Range3DOfPoints(TVector3DSpan(Points.begin(), Points.size()));
}
TRange3D Range3DOfPointArrays(const TVector3DArray2& Arrays);
TRange3D Range3DOfPointsTransformed(TVector3DSpan Points, const TMatrix4x4D& M);
inline TRange3D Range3DOfPointsTransformed(std::initializer_list<TVector3D> Points, const TMatrix4x4D& M) {
    return Range3DOfPointsTransformed(TVector3DSpan(Points.begin(), Points.size()), M);
}
void Range3DTranslate(TRange3D& R, const TVector3D& V);
// Replaces R by the range of its eight corners transformed by M.
void Range3DTransform(TRange3D& R, const TMatrix4x4D& M);
TRange3D Range3DUnion(const TRange3D& A, const TRange3D& B);
TRange2D Range2DUnion(const TRange2D& A, const TRange2D& B);
// An axis on which the boxes do not overlap becomes 0..0.
TRange3D Range3DIntersection(const TRange3D& A, const TRange3D& B);
TRange2D Range3DTo2D(const TRange3D& R);
// Per axis e = max(|extent|, 0.001)*(Factor - 1) is added on both sides.
TRange3D Range3DInflate(const TRange3D& R, double Factor);
TVector3D Range3DCenter(const TRange3D& R);
// dx*dy*dz; 0.001 for a flat box (a planar element).
double Range3DVolume(const TRange3D& R);
double Range3DSurfaceArea(const TRange3D& R);
// Corners in the order (Xmin,Ymin,Zmin), (Xmax,Ymin,Zmin), (Xmax,Ymax,Zmin),
// (Xmin,Ymax,Zmin), then the same four at Zmax.
TVector3DArray Range3DCorners(const TRange3D& R);

// Boxes that overlap, touch or lie at most Tol apart on every axis.
bool Range3DOverlap(const TRange3D& A, const TRange3D& B, double Tol);
bool Range2DOverlap(const TRange2D& A, const TRange2D& B, double Tol);
bool Range3DInFence(const TRange3D& R, const TFenceVolume& Planes, TFenceMode Mode);
// True when P is on the inner side of all six planes; Dist then holds its value for
// the near plane, else 0.
bool PointInFrustum(const TVector3D& P, double& Dist, const TFrustumVolume& Frustum);
// The visibility test of an element's range; Dist receives the range's depth in the
// view (the smallest near-plane value among the corners between near and far). A box
// reaching from behind the near plane to beyond the far plane is in view at depth 0
// when the side planes keep it.
bool Range3DInFrustum(const TRange3D& R, double& Dist, const TFrustumVolume& Frustum);
// The same, with every corner taken into account for the depth.
bool Range3DInFrustumAll(const TRange3D& R, double& Dist, const TFrustumVolume& Frustum);

// Point sets; U and V are unit perpendicular directions, their products with lengths
// formed in single precision.
TVector3DArray RectanglePoints(const TVector3D& O, const TVector3F& U, const TVector3F& V, double W, double H,
                               bool Centred);
TVector3DArray RhombusPoints(const TVector3D& C, const TVector3F& U, const TVector3F& V, double W, double H);
// N points, the first one step past StartAngle; with OnCircle clear R is the radius of
// the inscribed circle. No points for N < 1.
TVector3DArray RegularPolygonPoints(const TVector3D& C, const TVector3F& U, const TVector3F& V, int N, double R,
                                    double StartAngle, bool OnCircle);
// "x,y,z", each coordinate rounded half away from zero to Decimals places and written
// with DecimalSeparator (the process's number format).
std::string Vec3DToText(const TVector3D& V, int Decimals, char DecimalSeparator = '.');

}  // namespace cvp
