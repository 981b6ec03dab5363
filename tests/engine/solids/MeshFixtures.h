#pragma once
// Mesh parts built in code for the mesh tests: a part from flat arrays, and a closed cube.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/VectorArithmetic.h"
#include "engine/solids/PG_MeshData.h"

namespace cvp::test {

inline std::unique_ptr<TPG_MeshData> Part(std::vector<float> v, std::vector<std::uint16_t> idx, bool quads = false,
                                          std::vector<float> n = {}) {
    auto md = std::make_unique<TPG_MeshData>();
    md->FSimpleIndex = true;
    md->FQuadMode = quads;
    md->Vertices = std::move(v);
    md->Normals = std::move(n);
    md->Indexes = std::move(idx);
    md->UpdateCounts();
    return md;
}

// A closed unit cube: four own vertices and one normal per side, two triangles per side
// sharing the side's diagonal by number.
inline std::unique_ptr<TPG_MeshData> Cube() {
    struct Side {
        TVector3F o, u, v, n;
    } sides[] = {
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
    };
    std::vector<float> v, n;
    std::vector<std::uint16_t> idx;
    for (const Side& s : sides) {
        const auto base = static_cast<std::uint16_t>(v.size() / 3);
        const TVector3F c[4] = {s.o, Vec3FAdd(s.o, s.u), Vec3FAdd(Vec3FAdd(s.o, s.u), s.v), Vec3FAdd(s.o, s.v)};
        for (const TVector3F& p : c) {
            v.insert(v.end(), {p.x, p.y, p.z});
            n.insert(n.end(), {s.n.x, s.n.y, s.n.z});
        }
        idx.insert(idx.end(), {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2), base,
                               static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3)});
    }
    return Part(v, idx, false, n);
}

}  // namespace cvp::test
