#pragma once
// Expects a mesh's topology to be another's: as many faces and edges, the same solidity, and each
// planar face facing the same way (and, with areaTol, of the same area within it).
#include <gtest/gtest.h>

#include <cstddef>

#include "engine/brep/PT_MeshFace.h"
#include "engine/solids/PG_Mesh.h"

namespace cvp::test {

inline void ExpectSameTopology(const TPG_Mesh& got, const TPG_Mesh& want, double areaTol = -1) {
    ASSERT_EQ(got.GFaces().size(), want.GFaces().size());
    EXPECT_EQ(got.GEdges().size(), want.GEdges().size());
    EXPECT_EQ(got.Solid(), want.Solid());
    for (std::size_t f = 0; f < want.GFaces().size(); ++f) {
        const auto* w = dynamic_cast<const TPT_MeshPlanarFace*>(want.GFaces()[f].get());
        const auto* g = dynamic_cast<const TPT_MeshPlanarFace*>(got.GFaces()[f].get());
        ASSERT_EQ(g == nullptr, w == nullptr) << "face " << f;
        if (w) {
            EXPECT_EQ(g->Outward, w->Outward) << "face " << f;
            if (areaTol >= 0) {
                EXPECT_NEAR(g->GetArea(), w->GetArea(), areaTol) << "face " << f;
            }
        }
    }
}

}  // namespace cvp::test
