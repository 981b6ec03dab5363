// The render arrays of the cone family and the torus, byte for byte: a digest of every
// primitive (modes, array types, counts and contents, the mesh matrix) for a table of
// shapes, modes and levels of detail, against the digests of the arrays as these solids
// built them when their render steps were first written, so that a change of the shared
// building steps cannot change what is drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/solids/PG_Conic3D.h"
#include "engine/solids/PG_Torus.h"

namespace cvp {
namespace {

// Running 64-bit hash over raw bytes. Each byte is xored in before the multiply, which wraps
// modulo 2^64, so the result depends on the order of the bytes as well as their values. A change
// to the constants or to the order of the calls invalidates the expected digests in the table.
struct Digest {
    std::uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    // Hashes the object's own bytes, so T must have no padding and its size counts: 0.0 and -0.0
    // give different digests, and so does one number held in types of different width.
    template <class T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
    // The presence flag goes in first, so a missing array differs from an empty one. Count is in
    // elements, not vertices, and ElementSize turns it into a byte length.
    void Array(const ISimpleArray& a) {
        Value(static_cast<bool>(a));
        if (!a) return;
        Value(a->Mode());
        Value(a->Count());
        if (a->Data()) Bytes(a->Data(), static_cast<std::size_t>(a->Count()) * TSimpleArray::ElementSize(a->Mode()));
    }
};

// A null mesh still gives a digest, that of a single false. Primitives enter in list order, so the
// same ones in another order count as a change.
std::uint64_t MeshDigest(TP_3DGeometry& g, int lod, bool wire, bool shaded) {
    TVOManager pool;
    pool.rms = {};
    if (wire) pool.rms.Include(rmWireframe);
    if (shaded) pool.rms.Include(rmShaded);
    const std::shared_ptr<TP_RenderMesh> m = g.PrepareRenderMesh(pool, lod, 0.01, 0, 0, true);
    Digest d;
    d.Value(static_cast<bool>(m));
    if (!m) return d.h;
    for (double x : m->tm.m) d.Value(x);
    for (const auto& p : m->rpa) {
        d.Value(p->rmode);
        d.Value(p->pmode);
        d.Array(p->va);
        d.Array(p->na);
        d.Array(p->ia);
    }
    return d.h;
}

TEST(RenderArrays, ConesAndToriAreBuiltAsBefore) {
    // The owning pointer makes a row move-only, so rows are pushed one by one: a vector's
    // initializer list would have to copy them.
    struct Row {
        const char* name;
        std::unique_ptr<TP_3DGeometry> g;
        int lod;
        std::uint64_t wire, shaded, both;
    };
    std::vector<Row> rows;
    auto cut = TPG_Conic3D::Cone({1, 2, 3}, {1, 2, 9}, 2, 1.5, true);
    cut->SetBaseCutAngle(0.3);
    cut->SetTopCutAngle(-0.2);
    rows.push_back({"cylinder", TPG_Conic3D::Cone({0, 0, 0}, {0, 0, 10}, 2, 2, true), 32, 13974033458954502490ull,
                    4406556634004856807ull, 9535589041118343877ull});
    rows.push_back({"cone shell", TPG_Conic3D::Cone({0, 0, 0}, {3, 0, 4}, 2, 1, false), 32, 4675136360919669910ull,
                    3888999100858008875ull, 17703911364590175701ull});
    rows.push_back({"pointed cone", TPG_Conic3D::Cone({0, 0, 0}, {0, 0, 5}, 2, 0, true), 7, 6609292925433196203ull,
                    6603938039604544983ull, 8661768665180257271ull});
    rows.push_back({"cone on its point", TPG_Conic3D::Cone({0, 0, 0}, {0, 0, 5}, 0, 2, true), 16,
                    13927690319890139986ull, 13860967242776715945ull, 3147197671106248005ull});
    rows.push_back({"oblique cone", TPG_Conic3D::ExcentricCone({1, 2, 3}, XAxis3F, 2, 1, 4, 0.5, 1, true), 24,
                    13010496352319068474ull, 6084673720977369879ull, 10107770477332390597ull});
    rows.push_back(
        {"cut cone", std::move(cut), 20, 5929097303658169602ull, 8983256154316560907ull, 8076525107767348049ull});
    // The ring and the elbow shell give the same digest for both modes together as for wireframe
    // alone, while the solid elbow has three different ones.
    rows.push_back({"ring", TPG_Torus::Torus({0, 0, 0}, ZAxis3F, XAxis3F, 5, 1, TwoPi, true), 32,
                    15115115007862289569ull, 12226748996838919730ull, 15115115007862289569ull});
    rows.push_back({"solid elbow", TPG_Torus::Torus({1, 0, 0}, YAxis3F, XAxis3F, 4, 0.5, Pi / 2, true), 9,
                    10811502791537729099ull, 16942541867484500583ull, 17880144166011485110ull});
    rows.push_back({"elbow shell", TPG_Torus::Torus({0, 0, 0}, ZAxis3F, XAxis3F, 3, 1, 4, false), 12,
                    4051974670117135138ull, 14766173302491918482ull, 4051974670117135138ull});
    // One solid serves the three mode sets in turn, so a mesh kept from an earlier call and
    // returned for the wrong modes shows up as a wrong digest.
    for (Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(MeshDigest(*r.g, r.lod, true, false), r.wire);
        EXPECT_EQ(MeshDigest(*r.g, r.lod, false, true), r.shaded);
        EXPECT_EQ(MeshDigest(*r.g, r.lod, true, true), r.both);
    }
}

}  // namespace
}  // namespace cvp
