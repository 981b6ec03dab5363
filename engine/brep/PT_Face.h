// TPT_Face: the abstract base of every face of a solid's boundary representation, the
// edge frame record of hidden-line cutting, and the classification of a face against a
// plane. A face is bounded by winged edges (TPT_WEdge) that it shares with its
// neighbours and never frees; it owns its silhouette edges (with their curves) and its
// ruling lines. The solid owns its faces and, through TPT_EdgeList, its winged edges;
// faces must be destroyed before the edges they refer to (TBoundary does this).
//
// Operations a kind does not provide raise EAbstractError. The per-view bookkeeping
// (SetProcessed, ClearHiddenParts, ResetIntersected, CopyEnableParts, CopyVBParts) works
// on the kind's boundary edges (ForEachBoundaryEdge) first, then on the silhouette edges.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/brep/PT_Edge.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/ParametricObject.h"

namespace cvp {

enum class TSurfaceType { st2DRegion, stExtruded, stRevolved, stLofted, stSpherical, stBSpline, stPatch, stMesh };
using enum TSurfaceType;

// The frame of a face at a point of one of its edges.
struct TEdgeFrame {
    TVector3D Point;
    TVector3F Normal;       // face normal there
    TVector3F Tangent;      // edge tangent
    TVector3F Inward;       // from the edge into the face
    TVector3F ViewTangent;  // Tangent without its view component, unit (or zero)
    TVector3F ViewInward;   // Inward along ViewDir x Tangent, unit (or zero)
};

using TParametricObjectList = std::vector<std::unique_ptr<TParametricObject>>;

class TPT_Face {
public:
    TPT_Face() = default;
    virtual ~TPT_Face() = default;
    TPT_Face(const TPT_Face&) = delete;
    TPT_Face& operator=(const TPT_Face&) = delete;

    TSurfaceType FaceType() const { return SType; }
    bool Planar() const { return GetPlanar(); }
    const std::vector<std::unique_ptr<TP_LinearGeometry>>& SRules() const { return Rules; }

    // rng := the union of the boundary edges' ranges (Processed edges give their stored rng;
    // the others are asked and marked).
    virtual TRange3D CalcRange();
    // The range of the still unprocessed boundary edges after tm, which marks them; range
    // is the range so far (planar kinds only widen it unless their first edge is new).
    virtual TRange3D CalcRealRange(const TMatrix4x4D& tm, const TRange3D& range);
    virtual double GetArea() const;
    virtual bool GetPlanar() const { return false; }
    virtual TEdgeFrame CalcEdgeFrame(const TPT_Edge& Edge, double t, const TVector3F& ViewDir) const;
    // The curvature across Edge at t seen along ViewDir: K its unit direction, the result
    // cos^2(ViewDir, tangent) / curvature length; 0 and zero K in the base.
    virtual double CalcCurvature(const TPT_Edge& Edge, double t, const TVector3F& ViewDir, TVector3F& K) const;
    // A plane of Other lies against this face's plane, facing it.
    virtual bool IsFacing(const TPT_Face& Other, bool OwnPlaneFirst, bool OtherPlaneFirst) const;
    virtual TBOIntersectionStatus ClassifyFace(const TPT_Face& Other) const;
    virtual TRange3D GetProjectedRange() const;
    // Hits of the ray from P along Dir: a hit within 0.001 of P is a touch, any other in
    // front of P adds its distance. R starts empty.
    virtual void IntersectRay(TRaySurfaceIntersection& R, const TVector3D& P, const TVector3D& Dir, bool FirstOnly,
                              bool IgnoreTouch) const;
    virtual TVector3DArray CalcVertices(double tlr, double min_da, double max_da) const;
    // The point P of a foreign edge at t is hidden by this face; R points to the viewer.
    virtual bool IsEdgePointHidden(const TPT_Edge& Edge, const TVector3D& P, const TVector3D& R, double t,
                                   bool IgnoreTouch) const;
    // Marks on the record of a foreign curve (found in Objects, or added) where it crosses
    // the face: Mode 0 crossing, 2 and 6 hides by side, 4 cuts.
    virtual void IntersectCurve(TP_Geometry* Geometry, int Mode, TParametricObjectList& Objects) const;
    virtual void IntersectEdge(TPT_Edge& Edge, bool HideMode) const;
    virtual void CutEdge(TPT_Edge& Edge, TPT_Face* EdgeFace, const TVector3D& ViewDir);
    virtual void HideEdge(TPT_Edge& Edge, const TVector3D& ViewDir, bool IgnoreTouch) const;
    // Detaches the face from its boundary edges without freeing them.
    virtual void ClearEdges();
    virtual void CalcSegments(double Tol);
    virtual void Draw(double Tol) const;
    // Rules, rng and silhouette curves.
    virtual void Translate(const TVector3D& V);
    virtual void Rotate(double /*Angle*/, const TVector3F& /*Axis*/, const TVector3D& /*P*/) {}
    // Rules only.
    virtual void ScaleUniform(double Factor, const TVector3D& Center);
    virtual void Transform(const TMatrix4x4D& M);
    virtual void AddEdge(TPT_WEdge* Edge, bool AsRightFace, bool CloseLoop);
    virtual void RemoveEdge(TPT_WEdge* Edge);
    virtual void CalcVisibility(const TVector3D& /*ViewDir*/, bool /*Solid*/, double /*Tol*/) {}
    void SetProcessed(bool Value);
    void ClearHiddenParts(bool JoinCuts);
    void ResetIntersected();
    void CopyEnableParts();
    void CopyVBParts();
    virtual void CreateProjections();
    virtual void Project(const TMatrix4x4D& tm);
    virtual int GetContoursCount() const;
    virtual int GetContourCount(int c_ind) const;
    virtual TPT_WEdge* GetEdge(int l_ind, int e_ind) const;
    virtual TSurfaceData GetSurfaceData(double u, double v) const;
    // The placement of the mesh a mesh face stands on; null for other faces.
    virtual const TMeshPlacement* MeshPlacement() const { return nullptr; }

    bool IsVisible = false;
    bool IsDegenerate = false;
    TSurfaceType SType = st2DRegion;
    std::vector<std::unique_ptr<TPT_SEdge>> SilEdges;
    std::vector<std::unique_ptr<TP_LinearGeometry>> Rules;
    TRange3D rng;

protected:
    [[noreturn]] void Abstract(const char* operation) const;
    // Calls f once for each boundary edge, in the kind's order; the base has none.
    virtual void ForEachBoundaryEdge(const std::function<void(TPT_WEdge&)>& f) const;

private:
    // f on the projection of every boundary edge, then of every silhouette edge, that has one.
    void ForEachProjection(const std::function<void(TEdge2D&)>& f) const;
};

// How Other lies against the plane through P0 with unit normal N of a face with range
// Range and flag Outward.
TBOIntersectionStatus ClassifyFaceToPlane(const TPT_Face& Other, const TVector3D& P0, const TVector3D& N,
                                          const TRange3D& Range, bool Outward);

// How Other lies against this face taken as a surface about the axis through L with unit
// direction D (W a further direction of this face, R1 and R2 its smallest and largest
// radius, Range its range).
TBOIntersectionStatus ClassifyFaceToAxis(const TPT_Face& Other, const TVector3D& L, const TVector3D& D,
                                         const TVector3D& W, double R1, double R2, const TRange3D& Range);

// The faces and winged edges of one solid: faces go first, so that no face outlives the
// edges it refers to.
struct TBoundary {
    TPT_EdgeList WEdges;
    std::vector<std::unique_ptr<TPT_Face>> Faces;

    ~TBoundary() { Clear(); }
    void Clear() {
        Faces.clear();
        WEdges.Clear();
    }
};

}  // namespace cvp
