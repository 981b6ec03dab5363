// TPT_ExtrudedSurface: the side face swept by one profile curve (the curve of V0) along a
// straight translation E = V1.StartPoint - V0.StartPoint: the point at (u, v) is
// V0.CalcVertex(u) + v*E. U0 and U1 are the generators at the profile's ends. A straight
// profile makes a flat face (IsPlanar, no rules); a curved one gets rules along E.
//
// Built: evaluation, normals, rules, area, tessellation and strip drawing, edge frames,
// curvature, plane classification, visibility with the silhouettes of B-spline profiles
// (and of arc profiles through the arc-pair routine of the regular surface).
#pragma once

#include "engine/brep/PT_RegularSurface.h"

namespace cvp {

class TPT_ExtrudedSurface : public TPT_RegularSurface {
public:
    // The face on the four edges; tr is the translation the rules are drawn along.
    TPT_ExtrudedSurface(TPT_WEdge* v_0, TPT_WEdge* v_1, TPT_WEdge* u_0, TPT_WEdge* u_1, const TVector3D& tr);

    TSurfaceData GetSurfaceData(double u, double v) const override;
    double GetArea() const override;
    TEdgeFrame CalcEdgeFrame(const TPT_Edge& Edge, double t, const TVector3F& ViewDir) const override;
    double CalcCurvature(const TPT_Edge& Edge, double t, const TVector3F& ViewDir, TVector3F& K) const override;
    TBOIntersectionStatus ClassifyFace(const TPT_Face& Other) const override;
    // The V0 row followed by the V1 row.
    TVector3DArray CalcVertices(double tlr, double min_da, double max_da) const override;
    // The same; with close a closed profile's rows repeat their first vertex. cols gets the
    // row length, rows 2.
    TVector3DArray CalcVertices(double tlr, double min_da, double max_da, bool close, int& cols, int& rows) const;
    void CalcSegments(double Tol) override;
    // One triangle strip between the V1 and V0 vertices with the profile normals.
    void Draw(double Tol) const override;
    void Rotate(double Angle, const TVector3F& Axis, const TVector3D& P) override;
    // The rules and the normals (turned as directions).
    void Transform(const TMatrix4x4D& M) override;
    void CalcVisibility(const TVector3D& ViewDir, bool Solid, double Tol) override;

    // Unit normals along the profile, one per vertex of V0 (one for a straight profile).
    void CalcNormals();
    const TVector3FArray& Normals() const { return FNormals; }
    TVector3D Extrusion() const { return Vector3DFromTo(V0->StartPoint(), V1->StartPoint()); }

private:
    // The outward normal used by the visibility test at u.
    TVector3F FaceNormalAt(double u) const;
    bool FrontOfV0() const { return V0->LFace == this; }
    // Silhouettes of a B-spline profile on [a, b] (depth-limited bisection).
    bool SearchSpan(double a, double b, double fa, double fb, const TVector3D& ViewDir, bool Solid, bool v0Open,
                    bool v1Open, int depth);
    void AddSilhouette(double u, const TVector3D& ViewDir, bool Solid, bool v0Open, bool v1Open);
    double FacingAt(double u, const TVector3D& ViewDir) const;

    TVector3FArray FNormals;
};

}  // namespace cvp
