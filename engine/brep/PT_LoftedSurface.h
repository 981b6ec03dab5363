// TPT_LoftedSurface: the ruled patch between two curves joined point by point (box and
// pyramid sides, the lateral face of cones and cylinders, transition pieces). V0 (v = 0)
// and V1 (v = 1) carry the curves with the same parameter u; U0 and U1 are the straight
// rules that close the patch. The point at (u, v) is V0(u) + v*(V1(u) - V0(u)).
//
// Built: interior rules, per-vertex normals and strip drawing, area (cone and frustum in
// closed form, otherwise a 1000-step triangle sum), surface data, edge frames, curvature,
// classification by end planes and the axis, vertex rows, transforms and visibility with
// silhouettes by a depth-limited bisection of the rule normal's facing.
#pragma once

#include "engine/brep/PT_RegularSurface.h"

namespace cvp {

class TPT_LoftedSurface : public TPT_RegularSurface {
public:
    TPT_LoftedSurface(TPT_WEdge* v_0, TPT_WEdge* v_1, TPT_WEdge* u_0, TPT_WEdge* u_1);

    TSurfaceData GetSurfaceData(double u, double v) const override;
    double GetArea() const override;
    TEdgeFrame CalcEdgeFrame(const TPT_Edge& Edge, double t, const TVector3F& ViewDir) const override;
    double CalcCurvature(const TPT_Edge& Edge, double t, const TVector3F& ViewDir, TVector3F& K) const override;
    TBOIntersectionStatus ClassifyFace(const TPT_Face& Other) const override;
    // The V0 row followed by the V1 row.
    TVector3DArray CalcVertices(double tlr, double min_da, double max_da) const override;
    // The same; with close a closed V0 curve repeats the first vertex of both rows. cols
    // gets 2, rows the row length.
    TVector3DArray CalcVertices(double tlr, double min_da, double max_da, bool close, int& cols, int& rows) const;
    void CalcSegments(double Tol) override;
    // One triangle strip between the V1 and V0 vertices with the per-vertex normals.
    void Draw(double Tol) const override;
    void Rotate(double Angle, const TVector3F& Axis, const TVector3D& P) override;
    // The rules and the normals (turned as directions).
    void Transform(const TMatrix4x4D& M) override;
    void CalcVisibility(const TVector3D& ViewDir, bool Solid, double Tol) override;

    const TVector3FArray& Normals1() const { return FNormals1; }
    const TVector3FArray& Normals2() const { return FNormals2; }
    int Step() const { return step; }

private:
    struct SilSearch;
    // Both edges subdivided into at least n segments, the normal arrays refilled.
    void PrepareNormals(int n);
    // unit(T x unit(Q - P)) at t along V0 (alongV1: the tangent of V1), always V0 to V1.
    TVector3F RuleNormal(double t, bool alongV1) const;
    bool FacesViewer(const TVector3D& N, const TVector3D& ViewDir, bool Solid) const;
    void FlatVisibility(const TVector3D& ViewDir, bool Solid);
    bool SearchSpan(SilSearch& s, bool alongV1, double a, double b, double fa, double fb, int depth);
    void MakeSilhouette(SilSearch& s);

    TVector3FArray FNormals1, FNormals2;
    int step = 1;
};

}  // namespace cvp
