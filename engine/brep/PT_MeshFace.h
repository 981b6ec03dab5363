// The faces of a polygon mesh solid, bounded by mesh edges (TPT_MEdge) between the mesh's
// vertices:
//
//   TMeshSource          what the faces read of the mesh: its placement and its first part
//   TPT_MeshPlanarFace   a flat region; its plane is kept in the mesh's own coordinates
//   TPT_MeshFace         a curved region: a run of the first part's polygons, from corner
//                        position st_ind to e_ind, with per-polygon visibility and the
//                        silhouette edges between polygons facing the viewer and away
//
// Edge points, frames and the hidden-line tests are in the solid's coordinates (the
// placement applied); normals and polygons are read in the mesh's own coordinates. The
// faces neither own the mesh nor the edges; the solid frees both.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/brep/PT_PlanarFace.h"

namespace cvp {

// The mesh's first part as the faces read it: three floats per vertex and normal, the
// index words (WordsPerCorner per corner, the vertex second in the tuple layout).
struct TMeshPartView {
    const std::vector<float>* Vertices = nullptr;
    const std::vector<float>* Normals = nullptr;
    const std::vector<std::uint16_t>* Indexes = nullptr;
    int Corners = 0;  // corner entries
    int PCount = 3;   // corners per polygon
    int WordsPerCorner = 1;
    bool SimpleIndex = true;

    int VertexCount() const { return Vertices ? static_cast<int>(Vertices->size() / 3) : 0; }
    // Vertex and normal i (zero when out of range).
    TVector3F Vertex(int i) const;
    TVector3F Normal(int i) const;
    int CornerVertex(int k) const;
    int CornerNormal(int k) const;
};

class TMeshSource : public TMeshPlacement {
public:
    // The first part; false without one.
    virtual bool Part0(TMeshPartView& view) const = 0;
};

class TPT_MeshPlanarFace : public TPT_PlanarFace {
public:
    TPT_MeshPlanarFace();

    // FNormal turned by the placement; the plane constant in the solid's coordinates.
    TVector3F GetNormal() const override;
    double GetDist() const override;
    bool GetSolid() const override { return true; }
    // The area of the outer loop's polygon less its holes.
    double GetArea() const override;
    const TMeshPlacement* MeshPlacement() const override { return mo; }
    // The side is found from the mesh vertex numbers, not from AsRightFace.
    void AddEdge(TPT_WEdge* Edge, bool AsRightFace, bool CloseLoop) override;
    // ViewDir in the mesh's own coordinates (compared with the stored normal).
    void CalcVisibility(const TVector3D& ViewDir, bool Solid, double Tol) override;
    // A hit inside the loops, in the solid's coordinates.
    void IntersectRay(TRaySurfaceIntersection& R, const TVector3D& P, const TVector3D& Dir, bool FirstOnly,
                      bool IgnoreTouch) const override;
    // Where a foreign edge pierces the face (inside its loops, or on one of its own edges
    // when the edge passes into or out of the solid there): the projection cut, or hidden
    // behind the face (HideMode). Worked in the mesh's own coordinates.
    void IntersectEdge(TPT_Edge& Edge, bool HideMode) const override;
    void Transform(const TMatrix4x4D& M) override { TPT_Face::Transform(M); }

    const TMeshPlacement* mo = nullptr;  // not owned
    TVector3F FNormal;
    double FDist = 0;

private:
    // The point lies inside the outer loop and outside its holes (in the plane).
    bool InsideLoops(const TVector3D& P) const;
};

// One polygon of a curved mesh face for the current view.
struct TMeshTriangle {
    std::array<bool, 4> epr{};
    std::array<int, 4> vi{};
    bool Processed = false;
    bool Visible = false;
    double dp = 0;
    TVector3F n;
};

class TPT_MeshFace : public TPT_Face {
public:
    using TLoop = std::vector<TPT_WEdge*>;
    TPT_MeshFace();
    ~TPT_MeshFace() override;

    const TMeshPlacement* MeshPlacement() const override { return mo; }
    TRange3D CalcRange() override;
    TEdgeFrame CalcEdgeFrame(const TPT_Edge& Edge, double t, const TVector3F& ViewDir) const override;
    TBOIntersectionStatus ClassifyFace(const TPT_Face& Other) const override;
    TRange3D GetProjectedRange() const override;
    // Polygon by polygon (of the last visibility pass), in the solid's coordinates;
    // FirstOnly counts only visible polygons and stops at the first hit.
    void IntersectRay(TRaySurfaceIntersection& R, const TVector3D& P, const TVector3D& Dir, bool FirstOnly,
                      bool IgnoreTouch) const override;
    bool IsEdgePointHidden(const TPT_Edge& Edge, const TVector3D& P, const TVector3D& R, double t,
                           bool IgnoreTouch) const override;
    void IntersectEdge(TPT_Edge& Edge, bool HideMode) const override;
    void CutEdge(TPT_Edge& Edge, TPT_Face* EdgeFace, const TVector3D& ViewDir) override;
    void HideEdge(TPT_Edge& Edge, const TVector3D& ViewDir, bool IgnoreTouch) const override;
    void AddEdge(TPT_WEdge* Edge, bool AsRightFace, bool CloseLoop) override;
    void RemoveEdge(TPT_WEdge* Edge) override;
    void ClearEdges() override;
    // ViewDir in the mesh's own coordinates.
    void CalcVisibility(const TVector3D& ViewDir, bool Solid, double Tol) override;
    void CreateProjections() override;
    void Project(const TMatrix4x4D& tm) override;
    int GetContoursCount() const override { return static_cast<int>(Loops.size()); }
    int GetContourCount(int c_ind) const override;
    TPT_WEdge* GetEdge(int l_ind, int e_ind) const override;
    // The sum of its polygons' areas in the solid's coordinates.
    double GetArea() const override;

    const TMeshSource* mo = nullptr;  // not owned
    std::int32_t st_ind = 2147483647;
    std::int32_t e_ind = -1;
    std::vector<TLoop> Loops;
    std::vector<TMeshTriangle> mta;

private:
    template <class F>
    void ForEachEdge(F f) const {
        for (const TLoop& l : Loops)
            for (TPT_WEdge* e : l) f(*e);
    }
    void ForEachBoundaryEdge(const std::function<void(TPT_WEdge&)>& f) const override {
        ForEachEdge([&f](TPT_WEdge& e) { f(e); });
    }
    TVector3D Place(const TVector3F& v) const;
    TVector3F PlaceVector(const TVector3F& v) const;
    // Whether X (solid's coordinates) lies inside polygon m.
    bool InsidePolygon(const TMeshTriangle& m, const TMeshPartView& part, const TVector3D& X, const TVector3D& N) const;
};

}  // namespace cvp
