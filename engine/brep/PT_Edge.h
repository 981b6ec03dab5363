// Boundary edges of the boundary representation. An edge points at one 3D curve of its
// solid (the whole curve, or one straight segment of a polyline), keeps its range and
// owns its projection (TEdge2D). Every edge is parameterised over 0..1.
//
//   TPT_Edge    the abstract base
//   TPT_WEdge   a winged edge: boundary edge of solids and surfaces, linked to its left
//               and right face and to its neighbours around both
//   TPT_MEdge   a winged edge of a polygon mesh, by mesh vertex indices
//   TPT_SEdge   a silhouette edge of a curved face for one view; owns its curve
//   TPT_MSEdge  the silhouette edge of a mesh face
//
// Ownership: the solid's TPT_EdgeList owns its winged edges (stable addresses); faces
// refer to them and never free them. A winged edge never owns its curve. A silhouette
// edge owns its curve and belongs to the face that made it.
#pragma once

#include <memory>
#include <vector>

#include "engine/brep/Edge2D.h"
#include "engine/geometry/P_LinearGeometry.h"

namespace cvp {

class TPT_Face;

enum class TEdgeType { etBoundary, etSeam, etSilhouette, etIntersection };
using enum TEdgeType;

// What mesh edges need of the mesh that a mesh face stands on: its placement, the matrix
// that carries mesh coordinates into the solid's.
class TMeshPlacement {
public:
    virtual ~TMeshPlacement() = default;
    virtual TMatrix4x4D PlacementMatrix() const = 0;
    TVector3D TransformVertex(const TVector3D& v) const;
    // A direction turned by the placement (no translation).
    TVector3F TransformVector(const TVector3F& v) const;
};

class TPT_Edge {
public:
    explicit TPT_Edge(TP_LinearGeometry* geom) : GObj(geom) {}
    virtual ~TPT_Edge() = default;
    TPT_Edge(const TPT_Edge&) = delete;
    TPT_Edge& operator=(const TPT_Edge&) = delete;

    TEdgeType EdgeType() const { return EType; }
    TP_LinearGeometry* EGeometry() const { return GObj; }

    virtual TRange3D CalcRange() = 0;
    // The range after tm; marks the edge Processed (winged kinds).
    virtual TRange3D CalcRealRange(const TMatrix4x4D& tm) = 0;
    // Fills pe->PGeom (and pe->rng) from the curve transformed by tm, once: nothing while
    // PGeom is set. pe must exist.
    virtual void Project(const TMatrix4x4D& tm);
    virtual TVector3D StartPoint() const;
    virtual TVector3D EndPoint() const;
    // The start (end) point exactly within 1e-7 of 0 (1); else the curve's point.
    virtual TVector3D CalcVertex(double p) const;
    virtual TVector3F CalcTangent(double p) const;
    // The curve's length when curved, else the distance of the end points.
    double GetLength() const;
    // The edge's curve as the projection sees it (in the solid's coordinates), carried by tm.
    std::unique_ptr<TP_LinearGeometry> CurveIn(const TMatrix4x4D& tm) const { return ProjectionCurve(tm); }
    // One GL line from StartPoint to EndPoint, or the curve itself when curved.
    void Draw(double tlr) const;

    TEdgeType EType = etBoundary;
    bool Processed = false;
    TP_LinearGeometry* GObj;  // not owned by winged edges
    std::unique_ptr<TEdge2D> pe;
    TRange3D rng;

protected:
    // The curve to project: a transformed clone, or for a segment edge the segment alone.
    virtual std::unique_ptr<TP_LinearGeometry> ProjectionCurve(const TMatrix4x4D& tm) const;
};

class TPT_WEdge : public TPT_Edge {
public:
    // The edge on the curve geom (segment ind of a straight curve); rng computed.
    TPT_WEdge(TP_LinearGeometry* geom, int ind);

    TRange3D CalcRange() override;
    TRange3D CalcRealRange(const TMatrix4x4D& tm) override;
    TVector3D StartPoint() const override;
    TVector3D EndPoint() const override;
    TVector3D CalcVertex(double p) const override;
    TVector3F CalcTangent(double p) const override;

    bool IsCurved() const { return GObj->Curved(); }
    // prSCount := the curve's segment count for the chord tolerance tlr; marks Processed.
    void CalcSegmentCount(double tlr);
    // Point-by-point walking: the edge's own subdivision when made, else the segment's
    // two points, else the curve's vertex cache.
    int GetVertexCount() const;
    int GetSegmentCount() const;
    const TVector3D& GetVertexPtr(int i) const;
    // At least count segments: a curve re-tessellates, a segment gets its own points.
    void Subdivide(int count);
    // The edge turned about the axis through O with direction A into the half plane of
    // the radial direction R (a new curve the caller owns); null for a line curve and
    // other kinds without a meridian form.
    std::unique_ptr<TP_LinearGeometry> ProjectToMeridian(const TVector3D& A, const TVector3D& R,
                                                         const TVector3D& O) const;

    TPT_WEdge* RightFacePrevious() const { return RFPrev; }
    TPT_WEdge* RightFaceNext() const { return RFNext; }
    TPT_WEdge* LeftFacePrevious() const { return LFPrev; }
    TPT_WEdge* LeftFaceNext() const { return LFNext; }
    TPT_Face* LeftFace() const { return LFace; }
    TPT_Face* RightFace() const { return RFace; }
    // The face on the other side of f (null when f borders on neither side, or alone).
    TPT_Face* OtherFace(const TPT_Face* f) const { return f == LFace ? RFace : LFace; }
    bool HasTwoFaces() const { return LFace && RFace; }

    int SegInd;
    int prSCount = 0;
    TVector3DArray FVertices;
    // Links set and cleared by the faces (not owned).
    TPT_WEdge *RFPrev = nullptr, *RFNext = nullptr, *LFPrev = nullptr, *LFNext = nullptr;
    TPT_Face *LFace = nullptr, *RFace = nullptr;

protected:
    std::unique_ptr<TP_LinearGeometry> ProjectionCurve(const TMatrix4x4D& tm) const override;
    TVector3D V0() const;
    TVector3D V1() const;
};

// A mesh edge: a TPG_Line between two mesh vertices in the mesh's own coordinates. All its
// points and tangents are carried into the solid's coordinates by the placement of the
// mesh under its left face, else its right face (as stored when neither is a mesh face).
class TPT_MEdge : public TPT_WEdge {
public:
    TPT_MEdge(TP_LinearGeometry* geom, int lsi, int lei, int rsi, int rei);

    TRange3D CalcRange() override;
    TRange3D CalcRealRange(const TMatrix4x4D& tm) override;
    TVector3D StartPoint() const override;
    TVector3D EndPoint() const override;
    TVector3D CalcVertex(double p) const override;
    TVector3F CalcTangent(double p) const override;

    int LF_svi, LF_evi, RF_svi, RF_evi;

protected:
    std::unique_ptr<TP_LinearGeometry> ProjectionCurve(const TMatrix4x4D& tm) const override;

private:
    const TMeshPlacement* Placement() const;
};

// A silhouette edge: runs between points on StEdge and EndEdge (parameters spar, epar),
// or starts or ends inside the face when they are null. Visible from its creation on.
class TPT_SEdge : public TPT_Edge {
public:
    explicit TPT_SEdge(std::unique_ptr<TP_LinearGeometry> geom);

    TRange3D CalcRange() override { return rng = GObj->GetRange(); }
    TRange3D CalcRealRange(const TMatrix4x4D& tm) override { return GObj->CalcRealRange(tm); }

    bool fl = false;  // orientation mark of the surface that built it
    double spar = 0, epar = 0;
    TPT_Edge* StEdge = nullptr;
    TPT_Edge* EndEdge = nullptr;

private:
    std::unique_ptr<TP_LinearGeometry> FCurve;
};

// The silhouette of a mesh face: its curve lies in mesh coordinates and is carried by the
// placement of MFace's mesh.
class TPT_MSEdge : public TPT_SEdge {
public:
    TPT_MSEdge(std::unique_ptr<TP_LinearGeometry> geom, const TMeshPlacement* mesh);

    TVector3D StartPoint() const override;
    TVector3D EndPoint() const override;
    TVector3D CalcVertex(double p) const override;
    TVector3F CalcTangent(double p) const override;

    int st_vi = 0, e_vi = 0;
    const TVector3F* v_norm = nullptr;
    const TVector3F* i_norm = nullptr;
    TPT_Edge* StEdge2 = nullptr;
    TPT_Edge* EndEdge2 = nullptr;
    TPT_Face* MFace = nullptr;

protected:
    std::unique_ptr<TP_LinearGeometry> ProjectionCurve(const TMatrix4x4D& tm) const override;

private:
    const TMeshPlacement* FMesh;
};

// The owner of a solid's winged edges: addresses stay valid until Clear.
class TPT_EdgeList {
public:
    TPT_WEdge* Add(std::unique_ptr<TPT_WEdge> e) {
        FEdges.push_back(std::move(e));
        return FEdges.back().get();
    }
    TPT_WEdge* NewWEdge(TP_LinearGeometry* geom, int ind) { return Add(std::make_unique<TPT_WEdge>(geom, ind)); }
    int Count() const { return static_cast<int>(FEdges.size()); }
    TPT_WEdge* operator[](int i) const { return FEdges[static_cast<std::size_t>(i)].get(); }
    void Clear() { FEdges.clear(); }

private:
    std::vector<std::unique_ptr<TPT_WEdge>> FEdges;
};

}  // namespace cvp
