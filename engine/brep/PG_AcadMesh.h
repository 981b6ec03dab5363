// TPG_AcadMesh: the plain mesh form in which a solid hands out its surface: a polyface
// (vertices and faces of four one-based vertex numbers; a triangle repeats one number)
// or a grid (RowsNumber x ColumnsNumber vertices row by row, the cells implied). Vertices
// are in model coordinates. The helpers write the layout every solid shares.
#pragma once

#include <memory>
#include <vector>

#include "engine/foundation/Types3D.h"

namespace cvp {

class TPG_AcadMesh {
public:
    explicit TPG_AcadMesh(bool is_pf) : IsPolyFace(is_pf) {}

    // Faces (r*C + c + 1, r*C + c + 2, (r + 1)*C + c + 2, (r + 1)*C + c + 1) for every cell
    // of a rows x cols grid whose first vertex is Vertices[first], rows outer.
    void AddGridFaces(int rows, int cols, int first = 0);
    // The fan (1, k, k + 1, 1) over the n vertices from Vertices[first] on: n - 2 faces
    // around the first of them.
    void AddCapFan(int first, int n);
    // A separate polyface of one end cap over a ring of vertices (without the ring's
    // closing duplicate), fanned around its first vertex.
    static std::unique_ptr<TPG_AcadMesh> CapMesh(TVector3DArray ring);
    int FaceCount() const { return static_cast<int>(Indices.size() / 4); }

    bool IsPolyFace;
    int RowsNumber = 0;
    int ColumnsNumber = 0;
    TNativeIntArray Indices;
    TVector3DArray Vertices;
};

// What CalcAcadMesh of a solid answers: the caller owns the meshes.
using TAcadMeshList = std::vector<std::unique_ptr<TPG_AcadMesh>>;

}  // namespace cvp
