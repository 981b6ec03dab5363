/*
 * The tests check how a mesh numbers its faces: four 1-based vertex indices per face, with
 * triangles padded by repeating their first vertex. Grid cells, cap fans and standalone cap meshes
 * all append to or fill that one index list.
 */
#include <gtest/gtest.h>

#include "engine/brep/PG_AcadMesh.h"

namespace cvp {
namespace {

TEST(AcadMesh, GridCellsBecomeQuadrilaterals) {
    TPG_AcadMesh m(true);
    m.RowsNumber = 3;
    m.ColumnsNumber = 4;
    m.Vertices.resize(12);
    m.AddGridFaces(3, 4);
    // Three rows of four vertices give (3 - 1) * (4 - 1) = 6 cells.
    ASSERT_EQ(m.FaceCount(), 6);
    EXPECT_EQ(m.Indices.size() % 4, 0u);
    EXPECT_EQ((TNativeIntArray(m.Indices.begin(), m.Indices.begin() + 4)), (TNativeIntArray{1, 2, 6, 5}));
    EXPECT_EQ((TNativeIntArray(m.Indices.end() - 4, m.Indices.end())), (TNativeIntArray{7, 8, 12, 11}));
    for (std::intptr_t i : m.Indices) {
        EXPECT_GE(i, 1);
        EXPECT_LE(i, 12);
    }
    // A cap over the last ring of four, fanned around the ring's first vertex.
    m.AddCapFan(8, 4);
    ASSERT_EQ(m.FaceCount(), 8);
    EXPECT_EQ((TNativeIntArray(m.Indices.end() - 8, m.Indices.end())), (TNativeIntArray{9, 10, 11, 9, 9, 11, 12, 9}));
}

TEST(AcadMesh, CapMeshesAndGrids) {
    const auto tri = TPG_AcadMesh::CapMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_TRUE(tri->IsPolyFace);
    EXPECT_EQ(tri->Indices, (TNativeIntArray{1, 2, 3, 1}));
    // A fan over n points has n - 2 triangles, and two points give none.
    EXPECT_EQ(TPG_AcadMesh::CapMesh(TVector3DArray(7))->FaceCount(), 5);
    EXPECT_EQ(TPG_AcadMesh::CapMesh(TVector3DArray(2))->FaceCount(), 0);
    TPG_AcadMesh grid(false);
    EXPECT_FALSE(grid.IsPolyFace);
    EXPECT_TRUE(grid.Indices.empty());
    EXPECT_EQ(grid.RowsNumber, 0);
    grid.AddGridFaces(1, 5);  // a single row has no cells
    EXPECT_TRUE(grid.Indices.empty());
}

}  // namespace
}  // namespace cvp
