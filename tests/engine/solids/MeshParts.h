// Mesh parts for the solid tests: a part from its arrays, a closed unit cube, a closed
// right prism over a polygon with its bottom and top fanned from one vertex, and a
// flat-shaded sphere of separate triangles; the largest value of an index array.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/VectorArithmetic.h"
#include "engine/solids/PG_MeshData.h"
#include "platform/gl/GLApi.h"

namespace cvp::test {

// The largest index value of an index array.
inline std::uint32_t MaxIndex(const TSimpleArray& a) {
    std::uint32_t m = 0;
    for (std::int32_t i = 0; i < a.Count(); ++i) {
        const std::uint32_t v = a.Mode() == GL_UNSIGNED_SHORT ? static_cast<const std::uint16_t*>(a.Data())[i]
                                                              : static_cast<const std::uint32_t*>(a.Data())[i];
        m = std::max(m, v);
    }
    return m;
}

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

// A right prism of height h over the counter-clockwise polygon p in z = 0, as a closed mesh
// part: own vertices per side, the bottom and top fanned from the polygon's vertex fan
// (which must see every other vertex).
inline std::unique_ptr<TPG_MeshData> Prism(const std::vector<TVector2D>& p, double h, std::size_t fan) {
    std::vector<float> v, n;
    std::vector<std::uint16_t> idx;
    auto put = [&](const TVector3D& q, const TVector3D& nn) {
        v.insert(v.end(), {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z)});
        n.insert(n.end(), {static_cast<float>(nn.x), static_cast<float>(nn.y), static_cast<float>(nn.z)});
        return static_cast<std::uint16_t>(v.size() / 3 - 1);
    };
    const std::size_t c = p.size();
    for (int cap = 0; cap < 2; ++cap) {
        const double z = cap * h;
        const TVector3D nn{0, 0, cap ? 1.0 : -1.0};
        std::vector<std::uint16_t> at;
        for (const TVector2D& q : p) at.push_back(put({q.x, q.y, z}, nn));
        for (std::size_t k = 1; k + 1 < c; ++k) {
            const std::uint16_t a = at[fan], b = at[(fan + k) % c], d = at[(fan + k + 1) % c];
            if (cap)
                idx.insert(idx.end(), {a, b, d});
            else
                idx.insert(idx.end(), {a, d, b});
        }
    }
    for (std::size_t k = 0; k < c; ++k) {
        const TVector2D a = p[k], b = p[(k + 1) % c];
        const TVector3D nn = Vec3DNormalize({b.y - a.y, a.x - b.x, 0});
        const std::uint16_t i0 = put({a.x, a.y, 0}, nn), i1 = put({b.x, b.y, 0}, nn), i2 = put({b.x, b.y, h}, nn),
                            i3 = put({a.x, a.y, h}, nn);
        idx.insert(idx.end(), {i0, i1, i2, i0, i2, i3});
    }
    return Part(v, idx, false, n);
}

// A sphere of radius r about c in `slices` × `stacks` cells, every triangle with its own three
// vertices and its face normal (as exported meshes come): closed, convex, all faces planar.
// With shrink below 1 each triangle is shrunk about its centre: loose faces, none sharing a side.
inline std::unique_ptr<TPG_MeshData> FlatSphere(int slices, int stacks, double r, const TVector3D& c = {0, 0, 0},
                                                double shrink = 1) {
    const double pi = 3.14159265358979323846;
    auto at = [&](int i, int j) {
        const double u = 2 * pi * i / slices, w = pi * j / stacks - pi / 2;
        return TVector3D{c.x + r * std::cos(w) * std::cos(u), c.y + r * std::cos(w) * std::sin(u),
                         c.z + r * std::sin(w)};
    };
    std::vector<float> v, n;
    std::vector<std::uint16_t> idx;
    auto triangle = [&](const TVector3D& a, const TVector3D& b, const TVector3D& d) {
        const TVector3D nn = Vec3DNormalize(Vec3DCross(Vec3DAdd(b, Vec3DNegate(a)), Vec3DAdd(d, Vec3DNegate(a))));
        const TVector3D m = Vec3DScale(Vec3DAdd(Vec3DAdd(a, b), d), 1.0 / 3);
        for (TVector3D q : {a, b, d}) {
            q = Vec3DAdd(m, Vec3DScale(Vec3DAdd(q, Vec3DNegate(m)), shrink));
            idx.push_back(static_cast<std::uint16_t>(v.size() / 3));
            v.insert(v.end(), {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z)});
            n.insert(n.end(), {static_cast<float>(nn.x), static_cast<float>(nn.y), static_cast<float>(nn.z)});
        }
    };
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            const TVector3D p00 = at(i, j), p10 = at(i + 1, j), p01 = at(i, j + 1), p11 = at(i + 1, j + 1);
            if (j > 0) triangle(p00, p10, p11);           // the south pole cells have one triangle
            if (j + 1 < stacks) triangle(p00, p11, p01);  // and so have the north pole ones
        }
    return Part(v, idx, false, n);
}

}  // namespace cvp::test
