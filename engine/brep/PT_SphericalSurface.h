// TPT_SphericalSurface: the curved face of the sphere family: the zone of the ellipsoid
// with semi-axes r1 (along the solid's X axis), r2 (along Y = Z x X) and r3 (along Z)
// between the latitudes lat1 < lat2. V0 = V1 is the seam meridian, U0 the circle at lat2
// and U1 the circle at lat1. u runs from lat2 (u = 0) to lat1 (u = 1), v is the longitude
// fraction. All points, the grid and GetSurfaceData are relative to the solid's origin,
// like its edges. The axes are read through pointers to the solid's own (the face lives no
// longer than its solid).
//
// Built: rules, grid, strip drawing, area, surface data, edge frames, seam curvature,
// vertices, transforms, the closed-form silhouettes and the classification.
#pragma once

#include "engine/brep/PT_RegularSurface.h"

namespace cvp {

class TPT_SphericalSurface : public TPT_RegularSurface {
public:
    TPT_SphericalSurface(TPT_WEdge* v_0, TPT_WEdge* v_1, TPT_WEdge* u_0, TPT_WEdge* u_1, const TVector3D* pt,
                         const TVector3F* x, const TVector3F* z, double r1, double r2, double r3, double lat1,
                         double lat2);

    TSurfaceData GetSurfaceData(double u, double v) const override;
    double GetArea() const override;
    TEdgeFrame CalcEdgeFrame(const TPT_Edge& Edge, double t, const TVector3F& ViewDir) const override;
    double CalcCurvature(const TPT_Edge& Edge, double t, const TVector3F& ViewDir, TVector3F& K) const override;
    // Rows latitude steps + 1 by columns longitude steps + 1, point (i, j) at i + j*Rows.
    TVector3DArray CalcVertices(double tlr, double min_da, double max_da, int& Columns, int& Rows) const;
    TVector3DArray CalcVertices(double tlr, double min_da, double max_da) const override;
    TRange3D CalcRealRange(const TMatrix4x4D& tm, const TRange3D& range) override;
    void CalcSegments(double Tol) override;
    void Draw(double Tol) const override;
    void Translate(const TVector3D& V) override;
    void Rotate(double Angle, const TVector3F& Axis, const TVector3D& P) override;
    void ScaleUniform(double Factor, const TVector3D& Center) override;
    void Transform(const TMatrix4x4D& M) override;
    TVector3F PolarAxis() const override { return *FZAxe; }
    // By the planes of the latitude circles, the polar axis and the ranges.
    TBOIntersectionStatus ClassifyFace(const TPT_Face& Other) const override;
    // The closed-form silhouettes for the view: the great circle of the unit sphere scaled to
    // the ellipsoid, cut by the latitude limits; the latitude circles marked visible and
    // hidden where the silhouette meets them. A great circle that misses the zone gives no
    // silhouette.
    void CalcVisibility(const TVector3D& ViewDir, bool Solid, double Tol) override;

    // The grid of latitudes (rows) by longitudes (columns, the last repeating the first).
    void BuildGrid(int rows, int cols);
    TVector3D PointAt(double lat, double lon) const;
    TVector3F NormalAt(double lat, double lon) const;

    const TVector3D* FPoint;
    const TVector3F* FXAxe;
    const TVector3F* FZAxe;
    double FR1, FR2, FR3, FLat1, FLat2;
    double MaxRad1 = 0, MaxRad2 = 0;
    int step_U = 1, step_V = 1;
    TVector3DArray2 FVertices;
    std::vector<TVector3FArray> FNormals;
};

}  // namespace cvp
