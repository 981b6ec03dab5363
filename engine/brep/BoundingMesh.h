// TBoundingMeshObject: the coarse boundary a solid hands out: its bounding box (eight
// corners, six outward planes), the parameters of an exact inside test of its kind and a
// polygon mesh of faces (TBMFace) and edges (TBMEdge). Offers the box and exact point
// tests, the clipping of segments by the box, and the intersection of two meshes with its
// contours (TBOIntersection). Crossing points are addressed by 32-bit indices.
//
// Box layout: BPoints[0..3] one end in order, BPoints[k + 4] opposite BPoints[k]; planes
// 0 (3, 0, 4, 7), 1 (1, 2, 6, 5), 2 (0, 1, 5, 4), 3 (2, 3, 7, 6), 4 (3, 2, 1, 0), 5 (4, 5,
// 6, 7); planes 0, 2, 4 pass through corner 0, planes 1, 3, 5 through corner 6.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/P_LinearGeometry.h"

namespace cvp {

enum TBoundingObjectType : std::uint8_t {
    boSphere,
    boBox,
    boCylinder,
    boConic,
    boExConic,
    boTorus,
    boExtruded,
    boRevolved,
    boRing,
    boTransition,
    boMesh
};

class TBMFace;
class TBMFaceGrid;

// What the faces from a polygon mesh read of one mesh part: three values per vertex, the
// index list (with CC entries per corner, the vertex index second, unless SimpleIndex),
// quadrilaterals or triangles.
struct TBMMeshPart {
    std::vector<float> Vertices;
    std::vector<std::uint32_t> Indexes;
    bool SimpleIndex = true;
    bool QuadMode = false;
    int CC = 1;
};

struct TBMIntersection {
    bool lf_proc = false;
    bool rf_proc = false;
    std::uint32_t PIndex = 0;  // into TBOIntersection::IPoints
    TBMFace* f = nullptr;
    TBMFace* f2 = nullptr;
};

class TBMEdge {
public:
    TBMEdge(int si, int ei) : spi(si), epi(ei) {}
    bool real = false;
    int spi, epi;
    TBMFace* lf = nullptr;            // the face whose loop runs along the edge
    TBMFace* rf = nullptr;            // the face whose loop runs against it; null at an open border
    std::vector<TBMIntersection> ia;  // ordered along the edge
};

class TBMFace {
public:
    explicit TBMFace(int find) : ind(find), Contours(1) {}
    void AddEdge(TBMEdge* e) { Contours.back().push_back(e); }
    int ind;
    TVector3D N;
    int FP = 0;  // index of a vertex of the face in BMPoints
    double D = 0;
    // The outer loop first, then holes; the edges belong to the mesh.
    std::vector<std::vector<TBMEdge*>> Contours;
};

class TBOIntersection {
public:
    void AddIPoint(const TVector3D& cp) {
        IPoints.push_back(cp);
        ++ipcount;
    }
    void AddCPoint(std::uint32_t pind) {
        if (fcontours.empty()) fcontours.emplace_back();
        fcontours.back().push_back(pind);
        if (ccount == 0) ccount = 1;
    }
    void CloseContour() {
        fcontours.emplace_back();
        ++ccount;
    }
    void AddIndex(std::uint32_t ind) { Indices.push_back(ind); }

    TBOIntersectionStatus Status = boisUnknown;
    TVector3DArray IPoints;
    std::vector<std::uint32_t> Indices;
    std::vector<std::vector<std::uint32_t>> fcontours;
    int ccount = 0;
    int ipcount = 0;
};

class TBoundingMeshObject {
public:
    TBoundingMeshObject() = default;
    TBoundingMeshObject(const TBoundingMeshObject&) = delete;
    TBoundingMeshObject& operator=(const TBoundingMeshObject&) = delete;

    // Faces and edges of section_count cross-sections of BMPoints (contours_count points per
    // contour): quadrilaterals between consecutive sections (the last joined to the first
    // when c_closed), closed contours when r_closed, two end faces when not c_closed.
    void CreateFaces(int fe_count, int section_count, bool c_closed, bool r_closed);
    // Vertices, faces and edges from the polygons of a mesh part: equal vertices welded,
    // neighbouring polygons of one plane merged into one face (holes as further loops).
    // Polygons with a vertex index outside the part are left out.
    void CreateFacesFromMesh(const TBMMeshPart& m);
    // Points, directions and planes carried by tm; planes stay exact for any invertible
    // matrix (normals by the inverse transpose, renormalised).
    void Transform(const TMatrix4x4D& tm);
    void ClearFlag();
    // The corners of bo's box inside this mesh's planes (and its exact shape for spheres and
    // cylinders).
    bool IsInside(const TBoundingMeshObject& bo, bool bplanes_only) const;
    bool IsPointInsideBPlanes(const TVector3D& pt) const;
    bool IsPointInsideGeom(const TVector3D& pt) const;
    // Crossings of the segment with the six box faces, in plane order.
    bool IsLineIntersectBPlanes(const TVector3D& pt1, const TVector3D& pt2, TVector3DArray& ipts) const;
    // indexed: each edge meets only the faces near it (a grid over the face boxes); the
    // result is the same as pairing every edge with every face.
    TBOIntersection CalcIntersection(TBoundingMeshObject& bo, bool bplanes_only, bool indexed = true);
    // The faces of bo's box clipped by this box, as closed filled polygons appended to
    // igeom; the status of bo's corners and edges against this box.
    TBOIntersectionStatus CalcIntersection2(const TBoundingMeshObject& bo,
                                            std::vector<std::unique_ptr<TP_LinearGeometry>>& igeom) const;
    // The crossings of bo's edge e with this mesh's faces, recorded on e; with grid (over
    // this mesh's faces) only the faces near e are tried, in the same order.
    void IntersectEdge(TBMEdge& e, const TBoundingMeshObject& bo, TBOIntersection& boi, bool edge_intersect,
                       const TBMFaceGrid* grid = nullptr);
    // Inserts a crossing record into the list of e (starting at start) in order along e.
    static void AddEdgeIPoint(TBMEdge& e, const TVector3D& start, std::uint32_t pind, TBMFace* iface, TBMFace* iface2,
                              const TBOIntersection& boi);

    TBoundingObjectType BOType = boSphere;
    std::vector<int> ip_indices;
    std::vector<int> contours_count;
    TVector3DArray BPNormals;
    TDoubleArray BPDistances;
    TVector3DArray BPoints;
    TVector3DArray ObjPoints;
    TVector3DArray ObjAxes;
    TDoubleArray ObjParameters;
    TVector3DArray BMPoints;
    std::vector<std::unique_ptr<TBMEdge>> BMEdges;
    std::vector<std::unique_ptr<TBMFace>> BMFaces;

private:
    void Trace(TBMEdge* e, TBMFace* F, TBMFace* G, TBOIntersection& boi) const;
};

// A uniform grid over the boxes of a mesh's faces, so that a segment meets only the faces
// near it. Boxes are widened by more than the tolerances of the crossing tests, so the
// faces left out could not have given a crossing; candidates come in BMFaces order.
class TBMFaceGrid {
public:
    explicit TBMFaceGrid(const TBoundingMeshObject& m);
    // Positions in m.BMFaces of the faces whose widened box meets the segment's box, ascending.
    void Candidates(const TVector3D& S, const TVector3D& E, std::vector<std::uint32_t>& out) const;

private:
    TRange3D FBox;
    double FCell = 1;
    int FN[3] = {1, 1, 1};
    std::vector<TRange3D> FBoxes;
    std::vector<std::uint32_t> FStart, FItems;
    mutable std::vector<std::uint32_t> FStamp;
    mutable std::uint32_t FPass = 0;
};

}  // namespace cvp
