// TPT_RegularSurface: the base of the curved faces (extruded, revolved, spherical and
// lofted surfaces): a four-sided patch over (u, v) in [0, 1] x [0, 1] bounded by the
// winged edges V0 (v = 0) and V1 (v = 1), whose curves run along u, and U0 (u = 0) and
// U1 (u = 1). The contour runs V0, U1, V1, U0. A closed surface has a seam: one edge of
// type etSeam stands as both V0 and V1 (or U0 and U1).
//
// The base links its edges, answers the contour queries and ranges, gives the frame at a
// silhouette edge, tests facing planes, and hides foreign edges behind the surface by
// ray tests; it intersects rays, curves and edges with the surface through patches
// (SurfacePatch.h). The
// kinds supply GetSurfaceData, area, classification, tessellation and drawing. The edges belong to the solid's edge
// list; the surface only detaches itself from them.
#pragma once

#include "engine/brep/PT_Face.h"

namespace cvp {

class TPT_RegularSurface : public TPT_Face {
public:
    ~TPT_RegularSurface() override;

    int GetContoursCount() const override { return 1; }
    int GetContourCount(int) const override { return 4; }
    // e_ind mod 4 with the sign of e_ind: 0 V0, 1 U1, 2 V1, anything else U0.
    TPT_WEdge* GetEdge(int l_ind, int e_ind) const override;

    TRange3D CalcRange() override;
    // V0's range after tm, widened by the unprocessed other edges and the rules.
    TRange3D CalcRealRange(const TMatrix4x4D& tm, const TRange3D& range) override;
    bool GetPlanar() const override { return IsPlanar; }
    // The frame at a silhouette edge (the kinds give their own at boundary edges).
    TEdgeFrame CalcEdgeFrame(const TPT_Edge& Edge, double t, const TVector3F& ViewDir) const override;
    // One of this surface's end planes lies against a flat part of Other, facing it.
    bool IsFacing(const TPT_Face& Other, bool OwnPlaneFirst, bool OtherPlaneFirst) const override;
    TRange3D GetProjectedRange() const override;
    // Hits of the ray by halving enclosing patches of cells of at most a quarter turn
    // (Coarse: the looser tolerances of edge hiding); a hit on a boundary that is neither a
    // seam nor degenerate is left to the neighbouring face.
    void IntersectRay(TRaySurfaceIntersection& R, const TVector3D& P, const TVector3D& Dir, bool FirstOnly,
                      bool Coarse) const override;
    bool IsEdgePointHidden(const TPT_Edge& Edge, const TVector3D& P, const TVector3D& R, double t,
                           bool IgnoreTouch) const override;
    // The crossings of a foreign curve (each segment of a straight one) with the surface, by
    // the same patches, on its record in Objects; curves lying along the surface or unable to
    // meet it are skipped.
    void IntersectCurve(TP_Geometry* Geometry, int Mode, TParametricObjectList& Objects) const override;
    // The same for a foreign edge: its projection cut (or hidden, HideMode) at the crossings
    // inside its visible-before parts.
    void IntersectEdge(TPT_Edge& Edge, bool HideMode) const override;
    void CutEdge(TPT_Edge& Edge, TPT_Face* EdgeFace, const TVector3D& ViewDir) override;
    void HideEdge(TPT_Edge& Edge, const TVector3D& ViewDir, bool IgnoreTouch) const override;
    void ClearEdges() override;
    void CalcSegments(double Tol) override;
    void RemoveEdge(TPT_WEdge* Edge) override;
    void CreateProjections() override;
    void Project(const TMatrix4x4D& tm) override;

    // The axis of a spherical surface (its end planes' normal); zero for the other kinds.
    virtual TVector3F PolarAxis() const { return {}; }
    // The sweep of a revolved surface; 0 for the other kinds.
    virtual double SweepAngle() const { return 0; }
    // The normal of an end plane of the kind at (0, v): vv, for a lofted surface its part
    // along the normal of the end curve, made unit.
    TVector3F EndPlaneNormal(const TSurfaceData& S, const TPT_WEdge* end) const;

    // Visibility and straight silhouettes of a face between two parallel arcs of one aspect
    // ratio (V0 and V1, else U0 and U1) in closed form; false when the face has no such
    // pair (the caller's own rule then decides). SilEdges is filled, not replaced.
    bool CalcArcPairVisibility(const TVector3D& ViewDir, bool Solid);
    // Silhouettes of a torus patch (a circular profile V0 in a plane through the axis,
    // turned along the path arc U0) seen obliquely: the outline sampled every 2 degrees of
    // the path and joined into Catmull-Rom chains that start and end on boundary edges or
    // where the outline turns back. False, with nothing changed, for another face.
    bool TraceTorusSilhouettes(const TVector3D& ViewDir, bool Solid);

    TPT_WEdge *V0 = nullptr, *V1 = nullptr, *U0 = nullptr, *U1 = nullptr;
    bool IsPlanar = false;

protected:
    // Stores the four edges, links them (as the right face of V0 when V0 already has a
    // left face) and sets rng.
    TPT_RegularSurface(TSurfaceType kind, TPT_WEdge* v0, TPT_WEdge* v1, TPT_WEdge* u0, TPT_WEdge* u1);
    void LinkEdges(bool Reversed);
    // The point P of a foreign edge at t is hidden by the surface, seen along -R.
    bool Occludes(const TPT_Edge& Edge, const TVector3D& P, const TVector3D& R, double t, bool IgnoreTouch) const;
    template <class F>
    void ForEachEdge(F f) const {
        TPT_WEdge* const e[4] = {V0, V1, U0, U1};
        for (int i = 0; i < 4; ++i) {
            if (!e[i]) continue;
            bool repeated = false;
            for (int k = 0; k < i; ++k) repeated = repeated || e[k] == e[i];
            if (!repeated) f(*e[i]);
        }
    }
    void ForEachBoundaryEdge(const std::function<void(TPT_WEdge&)>& f) const override {
        ForEachEdge([&f](TPT_WEdge& e) { f(e); });
    }
};

// The plane (Q, N) touches a flat part of Other that faces it.
bool PlaneTouchesFace(const TVector3D& Q, const TVector3D& N, const TPT_Face& Other, bool OtherPlaneFirst);

}  // namespace cvp
