/*
 * Appends one-based, four-index faces to a mesh's index list, for a grid of vertices or for a fan
 * closing a ring.
 */
#include "engine/brep/PG_AcadMesh.h"

namespace cvp {

void TPG_AcadMesh::AddGridFaces(int rows, int cols, int first) {
    if (rows < 2 || cols < 2) return;
    Indices.reserve(Indices.size() + static_cast<std::size_t>(4 * (rows - 1) * (cols - 1)));
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < cols; ++c) {
            // With cols 3 and first 0, the cell at r 1, c 0 has a = 4 and b = 7, giving the face
            // 4, 5, 8, 7.
            const std::intptr_t a = first + r * cols + c + 1, b = first + (r + 1) * cols + c + 1;
            Indices.insert(Indices.end(), {a, a + 1, b + 1, b});
        }
}

void TPG_AcadMesh::AddCapFan(int first, int n) {
    const std::intptr_t o = first + 1;
    for (int k = 1; k + 1 < n; ++k) Indices.insert(Indices.end(), {o, o + k, o + k + 1, o});
}

std::unique_ptr<TPG_AcadMesh> TPG_AcadMesh::CapMesh(TVector3DArray ring) {
    auto m = std::make_unique<TPG_AcadMesh>(true);
    m->Vertices = std::move(ring);
    m->AddCapFan(0, static_cast<int>(m->Vertices.size()));
    return m;
}

}  // namespace cvp
