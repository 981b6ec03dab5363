// TPT_PlanarFace: a flat face of a solid on the plane of one planar boundary curve or
// region (BaseGeometry, the solid's), bounded by loops of winged edges built from it: the
// first loop the outer boundary, the others holes. The face is the left face of the
// edges of a loop that runs with BaseGeometry and the right face of a loop that runs
// against it; Normal and Dist follow: the plane is Normal.X + Dist = 0 and the front side
// is the side the normal points to.
//
// The face neither owns its curve nor its edges: Create1 puts the edges it makes into the
// solid's edge list, and the destructor only detaches the face from its edges.
#pragma once

#include "engine/brep/PT_Face.h"

namespace cvp {

class TPT_PlanarFace : public TPT_Face {
public:
    using TLoop = std::vector<TPT_WEdge*>;

    // An empty face (for kinds that add their own loops).
    TPT_PlanarFace();
    // The face on geom with its loops; inv makes it the right face of its outer boundary
    // (normal against the curve's). The new winged edges go into edges.
    TPT_PlanarFace(TP_LinearGeometry* geom, bool inv, TPT_EdgeList& edges);
    ~TPT_PlanarFace() override;

    // The plane by the orientation rule; zero and 0 without a first edge.
    virtual TVector3F GetNormal() const;
    virtual double GetDist() const;
    // The base geometry is filled.
    virtual bool GetSolid() const;
    TVector3F Normal() const { return GetNormal(); }
    double Dist() const { return GetDist(); }

    TRange3D CalcRange() override;
    TRange3D CalcRealRange(const TMatrix4x4D& tm, const TRange3D& range) override;
    double GetArea() const override;
    bool GetPlanar() const override { return true; }
    // The face's normal at a boundary edge, Inward in the plane across the edge towards the
    // face, and their directions across the view.
    TEdgeFrame CalcEdgeFrame(const TPT_Edge& Edge, double t, const TVector3F& ViewDir) const override;
    bool IsFacing(const TPT_Face& Other, bool OwnPlaneFirst, bool OtherPlaneFirst) const override;
    TBOIntersectionStatus ClassifyFace(const TPT_Face& Other) const override;
    TRange3D GetProjectedRange() const override;
    void IntersectRay(TRaySurfaceIntersection& R, const TVector3D& P, const TVector3D& Dir, bool FirstOnly,
                      bool IgnoreTouch) const override;
    // The loops one after the other, each edge from its start to its end in loop order,
    // points shared by consecutive edges given once.
    TVector3DArray CalcVertices(double tlr, double min_da, double max_da) const override;
    bool IsEdgePointHidden(const TPT_Edge& Edge, const TVector3D& P, const TVector3D& R, double t,
                           bool IgnoreTouch) const override;
    void IntersectCurve(TP_Geometry* Geometry, int Mode, TParametricObjectList& Objects) const override;
    void IntersectEdge(TPT_Edge& Edge, bool HideMode) const override;
    void CutEdge(TPT_Edge& Edge, TPT_Face* EdgeFace, const TVector3D& ViewDir) override;
    void HideEdge(TPT_Edge& Edge, const TVector3D& ViewDir, bool IgnoreTouch) const override;
    void ClearEdges() override;
    void CalcSegments(double Tol) override;
    void Draw(double Tol) const override;
    void AddEdge(TPT_WEdge* Edge, bool AsRightFace, bool CloseLoop) override;
    void RemoveEdge(TPT_WEdge* Edge) override;
    void CalcVisibility(const TVector3D& ViewDir, bool Solid, double Tol) override;
    void CreateProjections() override;
    void Project(const TMatrix4x4D& tm) override;
    int GetContoursCount() const override { return static_cast<int>(Loops.size()); }
    int GetContourCount(int c_ind) const override;
    // Both indices taken modulo the counts; null without a loop or on an empty loop.
    TPT_WEdge* GetEdge(int l_ind, int e_ind) const override;
    TSurfaceData GetSurfaceData(double u, double v) const override;

    TP_LinearGeometry* BaseGeometry = nullptr;  // not owned
    std::vector<TLoop> Loops;
    bool IsReal = false;
    bool Outward = false;

protected:
    // How the ray test counts 2D crossings of the projected face boundary.
    enum class TCrossingCount { AllEdgesTogether, PerEdge };
    // The ray from the point P of a foreign edge at t towards the viewer (R) against the
    // face: a touch, a hit at a distance, or nothing when the point's projection lies
    // outside the projected face.
    TRaySurfaceIntersection PointInFace(const TPT_Edge& Edge, const TVector3D& P, const TVector3D& R, double t,
                                        TCrossingCount mode) const;
    // A touching edge leaves the plane towards the back at t (seen along ViewDir).
    bool LeavesPlane(const TPT_Edge& Edge, double t, const TVector3D& ViewDir) const;
    bool Borders(const TPT_Edge& Edge) const;
    template <class F>
    void ForEachEdge(F f) const {
        for (const TLoop& l : Loops)
            for (TPT_WEdge* e : l) f(*e);
    }
    void ForEachBoundaryEdge(const std::function<void(TPT_WEdge&)>& f) const override {
        ForEachEdge([&f](TPT_WEdge& e) { f(e); });
    }

private:
    void AddCurveEdges(TP_LinearGeometry* curve, bool Reversed, bool Close, TPT_EdgeList& edges);
};

}  // namespace cvp
