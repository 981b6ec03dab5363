// TPT_RevolvedSurface: the face a profile sweeps turning about an axis (the torus mantle,
// the lateral faces of a revolved profile). V0 is the profile at angle 0, V1 the profile
// at the end of the sweep (V0 itself, as a seam, for a full turn), U0 and U1 the arcs the
// profile's ends trace (one seam for a closed profile). u runs along the profile, v is the
// fraction of the sweep. The axis has the solid's Z direction and passes through the zero
// point of the edges' frame (relative to the solid's origin, like every edge, ray and
// patch); the axes are read through pointers to the solid's own.
//
// Built: rules, the grid of points and normals with drawing steps, strip drawing, range,
// export vertices, area by Pappus's rule, surface data, edge frames, curvature,
// classification, transforms, and the visibility for a view: axial and side views of
// curved profiles in closed form, oblique views of circular profiles by sampling the
// outline along the path (TraceTorusSilhouettes), of other profiles by tracing the
// outline over parameter cells, straight profiles through the arc-pair routine.
#pragma once

#include "engine/brep/PT_RegularSurface.h"

namespace cvp {

class TPT_RevolvedSurface : public TPT_RegularSurface {
public:
    // pt, z, x: the solid's origin, Z axis (the axis of revolution) and X axis; angle the
    // sweep (up to 2 pi).
    TPT_RevolvedSurface(TPT_WEdge* v_0, TPT_WEdge* v_1, TPT_WEdge* u_0, TPT_WEdge* u_1, const TVector3D* pt,
                        const TVector3F* z, const TVector3F* x, double angle);

    TSurfaceData GetSurfaceData(double u, double v) const override;
    double GetArea() const override;
    TEdgeFrame CalcEdgeFrame(const TPT_Edge& Edge, double t, const TVector3F& ViewDir) const override;
    double CalcCurvature(const TPT_Edge& Edge, double t, const TVector3F& ViewDir, TVector3F& K) const override;
    TBOIntersectionStatus ClassifyFace(const TPT_Face& Other) const override;
    // RowCount rows (sweep positions) of PointCount profile points, row after row; an open
    // sweep includes its end position, close repeats a closed profile's first point.
    TVector3DArray CalcVertices(double tlr, double min_da, double max_da, bool close, int& RowCount,
                                int& PointCount) const;
    TVector3DArray CalcVertices(double tlr, double min_da, double max_da) const override;
    // The edges' range after tm, replaced by the grid's when there is one.
    TRange3D CalcRealRange(const TMatrix4x4D& tm, const TRange3D& range) override;
    void CalcSegments(double Tol) override;
    void Draw(double Tol) const override;
    void Translate(const TVector3D& V) override;
    void Rotate(double Angle, const TVector3F& Axis, const TVector3D& P) override;
    void ScaleUniform(double Factor, const TVector3D& Center) override;
    void Transform(const TMatrix4x4D& M) override;
    // Silhouettes and edge marks for the view (the previous view's silhouettes freed).
    void CalcVisibility(const TVector3D& ViewDir, bool Solid, double Tol) override;
    double SweepAngle() const override { return FAngle; }

    // Count >= 2 sweep positions; rows are profile points (two for a straight profile).
    void BuildGrid(int Count);
    // The unit normal at the profile point Q with tangent T, before turning.
    TVector3F ProfileNormal(const TVector3D& Q, const TVector3F& T) const;
    // Point and normal at (u, v) by the grid's normal rule.
    void Sample(double u, double v, TVector3D& P, TVector3F& N) const;

    const TVector3D* FPoint;
    const TVector3F* FAxe;
    const TVector3F* FXAxe;
    double FAngle;
    double MaxRad = -1;
    int step_U = 1, step_V = 1;
    TVector3DArray2 FVertices;
    std::vector<TVector3FArray> FNormals;

private:
    bool Oriented() const;
    bool CurvedProfile() const { return V0->IsCurved(); }
    TMatrix4x4D Turn(double angle) const;
    double SilhouetteAt(double u, double v, const TVector3D& ViewDir) const;
    void AxialView(const TVector3D& ViewDir);
    // Seen along the axis, hides each of the last Points.size() outline circles that a part
    // of the surface at the same radius nearer to the viewer covers.
    void HideCoveredCircles(const TVector3DArray& Points, const TVector3D& ViewDir);
    void SideView(const TVector3D& ViewDir);
    // Zeros of N(u, 0).D along the profile; Mark cuts or hides V0 there, Collect records.
    void ProfileSearch(const TVector3D& D, bool Mark, bool Collect, TVector3DArray& Points, TDoubleArray& Params,
                       std::vector<bool>& Sides);
    // Silhouette arcs by Angle from the points, between St and End.
    void AddParallelArcs(const TVector3DArray& Points, const TDoubleArray& Params, const std::vector<bool>& Sides,
                         double Angle, TPT_Edge* St, TPT_Edge* End, bool Flip);
    // A silhouette on Of's curve turned by Angle, taking Of's visible parts.
    TPT_SEdge* AddMeridianCopy(const TPT_Edge& Of, double Angle, const TVector3D& SideDir, bool Invert,
                               const TVector3D& ViewDir);
    void TraceCells(const TVector3D& ViewDir, bool Solid, int& nU, int& nV);
};

}  // namespace cvp
