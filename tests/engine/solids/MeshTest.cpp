// Mesh parts and the mesh solid: part records and sizes, windings, areas; mesh record round
// trips for every version (the topology section from 14 on), damaged records refused;
// topology recognition of seams, creases and a closed cube; planar faces piercing foreign
// edges (box, L-shape, sheared placement); ray picks; transforms that keep
// the scale through the record; levels of detail, drawing and the render mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "engine/brep/PT_MeshFace.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Line.h"
#include "engine/solids/PG_Mesh.h"
#include "platform/gl/GLRecorder.h"
#include "tests/engine/solids/MeshParts.h"
#include "tests/engine/solids/MeshTopologyExpect.h"
#include "tests/support/EngineExpect.h"

namespace cvp {
namespace {

using test::Cube;
using test::ExpectNear;
using test::FlatSphere;
using test::Part;
using test::Prism;

std::vector<std::uint8_t> Bytes(const TPG_Mesh& m, int version) {
    TMemoryStream s;
    const int n = m.WriteToStream(s, version);
    EXPECT_EQ(n, m.GetSize(version));
    EXPECT_EQ(static_cast<std::size_t>(n), s.Bytes().size());
    return s.Bytes();
}

TEST(MeshData, RecordSizesWindingsAndAreas) {
    TPG_MeshData t;
    t.FCC = 3;
    t.FSimpleIndex = false;
    t.FIC = 6;
    t.Indexes.assign(18, 0);
    EXPECT_EQ(t.GetSize(), 27 + 36);
    t.FSimpleIndex = true;
    EXPECT_EQ(t.GetSize(), 27 + 12);

    auto quad = Part({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 3}, true);
    EXPECT_DOUBLE_EQ(quad->GetArea(), 1);
    auto tris = Part({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3});
    EXPECT_DOUBLE_EQ(tris->GetArea(), 1);
    const auto before = tris->Indexes;
    tris->InvertFaces();
    EXPECT_EQ(tris->Indexes, (std::vector<std::uint16_t>{1, 0, 2, 2, 0, 3}));
    tris->InvertFaces();
    EXPECT_EQ(tris->Indexes, before);
    quad->InvertFaces();
    EXPECT_EQ(quad->Indexes, (std::vector<std::uint16_t>{1, 0, 3, 2}));

    // A part without normals has no normal bytes; a clone shares nothing.
    TMemoryStream s;
    EXPECT_EQ(tris->WriteToStream(s), tris->GetSize());
    EXPECT_EQ(tris->GetSize(), 27 + 48 + 12);
    s.SetPosition(0);
    TPG_MeshData back;
    EXPECT_EQ(back.ReadFromStream(s), tris->GetSize());
    EXPECT_EQ(back.Vertices, tris->Vertices);
    EXPECT_EQ(back.Indexes, tris->Indexes);
    EXPECT_EQ(back.PCount, 3);
    auto c = tris->Clone();
    c->Vertices[0] = 7;
    EXPECT_EQ(tris->Vertices[0], 0);
}

TEST(Mesh, RecordRoundTripsForEveryVersion) {
    TPG_Mesh m;
    m.AddMesh(Cube());
    m.AddMesh(Part({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}));
    m.GetMeshData(1)->FTT = 0.5f;
    m.SetWire({0, 0, 0, 1, 1, 1, 2, 2, 2}, {0x2003});
    m.Translate({1, 2, 3}, false);
    m.RecognizeTopology();
    ASSERT_FALSE(m.GFaces().empty());
    for (int version : {1, 9, 13, 14, 0}) {
        SCOPED_TRACE(version);
        const std::vector<std::uint8_t> b = Bytes(m, version);
        TMemoryStream s(b);
        TPG_Mesh r;
        EXPECT_EQ(r.ReadFromStream(s, version), static_cast<int>(b.size()));
        EXPECT_EQ(r.GetMeshCount(), 2);
        ExpectNear(r.Origin(), {1, 2, 3});
        EXPECT_EQ(r.WireStrips(), m.WireStrips());
        EXPECT_EQ(r.WireVertices(), m.WireVertices());
        EXPECT_FLOAT_EQ(r.GetMeshData(1)->FTT, 0.5f);
        const bool topo = version == 0 || version >= 14;
        EXPECT_EQ(r.GFaces().size(), topo ? m.GFaces().size() : 0u);
        EXPECT_EQ(r.GEdges().size(), topo ? m.GEdges().size() : 0u);
        // Written again it gives the same bytes.
        EXPECT_EQ(Bytes(r, version), b);
    }
    // Version 14 without topology still has the face count.
    TPG_Mesh plain;
    plain.AddMesh(Part({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}));
    EXPECT_EQ(plain.GetSize(14), plain.GetSize(13) + 4);
    TPG_Mesh empty;
    TMemoryStream es(Bytes(empty, 14));
    TPG_Mesh er;
    er.ReadFromStream(es, 14);
    EXPECT_TRUE(er.IsInvalid());
}

TEST(Mesh, TwoHundredFiftyFivePartsRoundTrip) {
    TPG_Mesh m;
    for (int i = 0; i < 255; ++i) m.AddMesh(Part({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}));
    const std::vector<std::uint8_t> b = Bytes(m, 0);
    EXPECT_EQ(b[60 + 2 + 2], 255);
    TMemoryStream s(b);
    TPG_Mesh r;
    r.ReadFromStream(s, 0);
    EXPECT_EQ(r.GetMeshCount(), 255);
}

// Offsets into a record of one triangle part without wire data, version 14, with topology.
struct TDamage {
    const char* name;
    std::size_t at;      // byte offset to overwrite
    std::int64_t value;  // little-endian value
    int size;            // bytes of the value
};

TEST(Mesh, DamagedRecordsAreRefused) {
    TPG_Mesh m;
    m.AddMesh(Part({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}));
    m.RecognizeTopology();
    const std::vector<std::uint8_t> good = Bytes(m, 14);
    // Layout: head 60, wire count 2, strip count 2, part count 1 (at 64), part at 65:
    // FCC, simple, quad, FTT (4), FNC (4) at 72, FVC at 76, 36 vertex bytes, FTC at 116,
    // FClC at 120, FIC at 124, 6 index bytes at 128; topology at 134: faces, edges at 138,
    // edge records from 142.
    const std::size_t part = 65, fvc = part + 11, fic = fvc + 4 + 36 + 8, idx = fic + 4, topo = idx + 6;
    const TDamage cases[] = {
        {"vertex count past the end", fvc, 0x7FFFFFF0, 4}, {"normal count past the end", part + 7, 100000, 4},
        {"index count past the end", fic, 1 << 30, 4},     {"index not whole faces", fic, 2, 4},
        {"index word out of range", idx + 2, 9, 2},        {"wire vertices past the end", 60, 0xFFFF, 2},
        {"wire strips past the end", 62, 0xFFFF, 2},       {"negative face count", topo, -1, 4},
        {"face count past the end", topo, 1 << 28, 4},     {"edge count past the end", topo + 4, 1 << 28, 4},
        {"edge vertex out of range", topo + 8, 3, 4},      {"edge side out of range", topo + 16, 70000, 4},
    };
    for (const TDamage& d : cases) {
        SCOPED_TRACE(d.name);
        std::vector<std::uint8_t> b = good;
        ASSERT_LE(d.at + static_cast<std::size_t>(d.size), b.size());
        for (int i = 0; i < d.size; ++i)
            b[d.at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(d.value >> (8 * i));
        TMemoryStream s(b);
        TPG_Mesh r;
        EXPECT_THROW(r.ReadFromStream(s, 14), EMeshRecordError);
        EXPECT_TRUE(r.IsInvalid());
        EXPECT_EQ(r.GetMeshCount(), 0);
        EXPECT_TRUE(r.GFaces().empty());
    }
    // Edge numbers and corner ranges of the face records, found from the end.
    const std::size_t faceRec = good.size() - (4 + 4 + 4 + 4 + 4 + 3 * 4);
    const TDamage tail[] = {
        {"face corner range out of the part", faceRec + 8, 99, 4},
        {"loop edge count past the end", faceRec + 16, 1 << 27, 4},
        {"edge number out of range", good.size() - 4, 5, 4},
    };
    for (const TDamage& d : tail) {
        SCOPED_TRACE(d.name);
        std::vector<std::uint8_t> b = good;
        for (int i = 0; i < d.size; ++i)
            b[d.at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(d.value >> (8 * i));
        TMemoryStream s(b);
        TPG_Mesh r;
        EXPECT_THROW(r.ReadFromStream(s, 14), EMeshRecordError);
        EXPECT_TRUE(r.GFaces().empty());
    }
    // Every truncation is refused, never read past.
    for (std::size_t n = 0; n < good.size(); n += 7) {
        SCOPED_TRACE(n);
        TMemoryStream s(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));
        TPG_Mesh r;
        EXPECT_THROW(r.ReadFromStream(s, 14), EReadError);
    }
    // A strip group without wire vertices runs past its words.
    TPG_Mesh w;
    w.AddMesh(Part({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}));
    w.SetWire({}, {3, 0, 1});
    TMemoryStream ws(Bytes(w, 13));
    TPG_Mesh wr;
    EXPECT_THROW(wr.ReadFromStream(ws, 13), EMeshRecordError);
}

TEST(Mesh, TopologyOfSeamsCreasesAndACube) {
    struct Case {
        const char* name;
        std::unique_ptr<TPG_MeshData> part;
        std::size_t edges;
        int twoSided;
        bool solid;
    };
    std::vector<Case> cases;
    // (0, 1, 2) and (2, 1, 3) sharing vertices 1 and 2 by number: a smooth seam.
    cases.push_back({"shared numbers", Part({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 2, 1, 3}), 4, 0, false});
    // The same with the shared vertices duplicated and equal normals: still four.
    const std::vector<float> dup = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0};
    cases.push_back(
        {"duplicated, smooth", Part(dup, {0, 1, 2, 3, 4, 5}, false, std::vector<float>(18, 0)), 4, 0, false});
    // Normals that differ at both ends of the shared line: a crease with two sides.
    std::vector<float> n(18, 0);
    for (int i = 0; i < 3; ++i) n[3 * i + 2] = 1;
    for (int i = 3; i < 6; ++i) n[3 * i] = 1;
    cases.push_back({"crease", Part(dup, {0, 1, 2, 3, 4, 5}, false, n), 5, 1, false});
    cases.push_back({"cube", Cube(), 12, 12, true});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPG_Mesh m;
        m.AddMesh(std::move(c.part));
        m.RecognizeTopology();
        EXPECT_EQ(m.GEdges().size(), c.edges);
        int two = 0;
        for (int i = 0; i < m.WEdges().Count(); ++i) {
            const auto* e = static_cast<const TPT_MEdge*>(m.WEdges()[i]);
            two += e->RF_svi >= 0 ? 1 : 0;
            EXPECT_TRUE(e->LFace != nullptr);
            EXPECT_EQ(e->RF_svi >= 0, e->RFace != nullptr);
        }
        EXPECT_EQ(two, c.twoSided);
        EXPECT_EQ(m.Solid(), c.solid);
    }
    // A part with index words but no vertices names none: no edges, and its record reads back.
    TPG_Mesh hollow;
    hollow.AddMesh(Part({}, {0, 1, 2}));
    hollow.RecognizeTopology();
    EXPECT_TRUE(hollow.GEdges().empty());
    TMemoryStream hs(Bytes(hollow, 14));
    TPG_Mesh hr;
    EXPECT_NO_THROW(hr.ReadFromStream(hs, 14));
    TPG_Mesh cube;
    cube.AddMesh(Cube());
    cube.RecognizeTopology();
    ASSERT_EQ(cube.GFaces().size(), 6u);
    for (const auto& f : cube.GFaces()) {
        const auto* p = dynamic_cast<const TPT_MeshPlanarFace*>(f.get());
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->Loops.size(), 1u);
        EXPECT_EQ(p->Loops[0].size(), 4u);
        EXPECT_TRUE(p->Outward);
        EXPECT_NEAR(p->GetArea(), 1, 1e-6);
    }
    // A second recognition gives the same topology.
    cube.RecognizeTopology();
    EXPECT_EQ(cube.GFaces().size(), 6u);
    EXPECT_EQ(cube.GEdges().size(), 12u);
}

// A mesh that takes the topology of another with the same part writes the record, and keeps the
// faces, edges, sides and closure, that recognising its own part gives; a part that does not fit
// the topology is refused and leaves no topology behind.
TEST(Mesh, ACopiedTopologyIsTheRecognisedOne) {
    const std::vector<float> dup = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0};
    std::vector<float> crease(18, 0);
    for (int i = 0; i < 3; ++i) crease[3 * i + 2] = 1;
    for (int i = 3; i < 6; ++i) crease[3 * i] = 1;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TPG_MeshData>()> part;
    };
    const Case cases[] = {
        {"an open pair sharing numbers",
         [] {
             return Part({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 2, 1, 3});
         }},
        {"a crease",
         [&] {
             return Part(dup, {0, 1, 2, 3, 4, 5}, false, crease);
         }},
        {"a cube", [] { return Cube(); }},
        {"an L-shaped prism",
         [] {
             return Prism({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 3, 0);
         }},
        {"a sphere of loose triangles",
         [] {
             return FlatSphere(8, 5, 2, {1, 1, 1}, 0.8);
         }},
        {"index words without vertices",
         [] {
             return Part({}, {0, 1, 2});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPG_Mesh recognised, copied;
        recognised.AddMesh(c.part());
        recognised.RecognizeTopology();
        copied.AddMesh(c.part());
        copied.Translate({10, -20, 30}, false);  // placed elsewhere: the topology is the part's
        copied.CopyTopology(recognised);
        copied.Translate({-10, 20, -30}, false);
        EXPECT_EQ(Bytes(copied, 14), Bytes(recognised, 14));
        ASSERT_NO_FATAL_FAILURE(test::ExpectSameTopology(copied, recognised, 1e-9));
    }
    TPG_Mesh cube, small;
    cube.AddMesh(Cube());
    cube.RecognizeTopology();
    small.AddMesh(Part({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}));
    small.RecognizeTopology();
    EXPECT_THROW(small.CopyTopology(cube), EMeshRecordError);
    EXPECT_TRUE(small.GFaces().empty());
    EXPECT_TRUE(small.GEdges().empty());
    EXPECT_EQ(small.WEdges().Count(), 0);
    EXPECT_FALSE(small.Solid());
}

// A planar face faces out unless some vertex of the part lies more than PointTolerance in
// front of it: checked against a scan of every vertex, on convex and non-convex parts, near the
// tolerance and far from the origin.
TEST(Mesh, PlanarFacesFaceOutUnlessAVertexLiesInFront) {
    auto withTriangleAbove = [](double d) {
        // A unit cube and a loose triangle d above its top, facing down.
        auto md = Cube();
        const float z = static_cast<float>(1 + d);
        const auto base = static_cast<std::uint16_t>(md->Vertices.size() / 3);
        md->Vertices.insert(md->Vertices.end(), {0.2f, 0.2f, z, 0.4f, 0.2f, z, 0.2f, 0.4f, z});
        md->Normals.insert(md->Normals.end(), {0, 0, -1, 0, 0, -1, 0, 0, -1});
        md->Indexes.insert(md->Indexes.end(),
                           {base, static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 1)});
        md->UpdateCounts();
        return md;
    };
    enum Outward { All, NotAll, Either };  // Either: single precision at 1e5 leaves vertices off their planes
    struct Case {
        const char* name;
        std::unique_ptr<TPG_MeshData> part;
        Outward outward;
    };
    Case cases[] = {
        {"flat sphere", FlatSphere(32, 16, 2.0), All},
        {"loose flat triangles", FlatSphere(16, 8, 1.0, {0, 0, 0}, 0.8), All},
        {"flat sphere far out", FlatSphere(24, 12, 0.5, {1e5, -2e5, 3e4}), Either},
        {"L prism", Prism({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 1.0, 0), NotAll},
        {"triangle just within the tolerance", withTriangleAbove(0.9 * PointTolerance), NotAll},
        {"triangle just beyond the tolerance", withTriangleAbove(1.1 * PointTolerance), NotAll},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPG_Mesh m;
        const TPG_MeshData& md = *c.part;
        m.AddMesh(std::move(c.part));
        m.RecognizeTopology();
        int planar = 0, outward = 0;
        for (const auto& f : m.GFaces()) {
            const auto* p = dynamic_cast<const TPT_MeshPlanarFace*>(f.get());
            if (!p) continue;
            ++planar;
            const TVector3F q = Vec3FScale(p->FNormal, -p->FDist);
            bool front = false;
            for (int v = 0; v < md.FVC; ++v)
                front = front || PointPlaneDistance3F(md.GetVertex(v), p->FNormal, q) > PointTolerance;
            EXPECT_EQ(p->Outward, !front);
            outward += p->Outward;
        }
        EXPECT_GT(planar, 0);
        if (c.outward == All) {
            EXPECT_EQ(outward, planar);
        } else if (c.outward == NotAll) {
            EXPECT_LT(outward, planar);
        }
    }
}

TEST(Mesh, RayPicks) {
    TPG_Mesh m;
    m.AddMesh(Part({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}));
    TVector3D s1, s2, np;
    EXPECT_FALSE(m.GetNearestSegment({0.5, -0.1, 5}, {0, 0, -1}, s1, s2, np));  // no model matrix
    m.OnGetModelTM = [] { return MatTranslation({10, 0, 0}); };
    m.Translate({0, 0, 1}, false);
    // Straight down close to the side from (0, 0) to (1, 0).
    ASSERT_TRUE(m.GetNearestSegment({10.5, -0.01, 5}, {0, 0, -1}, s1, s2, np));
    ExpectNear(s1, {10, 0, 1});
    ExpectNear(s2, {11, 0, 1});
    ExpectNear(np, {10.5, 0, 1}, 1e-9);
    // Along a side: its ends, the nearer along the ray.
    ASSERT_TRUE(m.GetNearestSegment({8, 0, 1}, {1, 0, 0}, s1, s2, np));
    ExpectNear(np, {10, 0, 1});
    // Beside a corner the nearer end is reported.
    ASSERT_TRUE(m.GetNearestSegment({9.8, -0.3, 5}, {0, 0, -1}, s1, s2, np));
    ExpectNear(np, {10, 0, 1});
    // Of two segments nearly as near, the later wins.
    TPG_Mesh w;
    w.AddMesh(Part({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}));
    w.SetWire({0, 0, 0, 1, 0, 0, 0, 0.00001f, 0, 1, 0.00001f, 0}, {2, 2});
    w.OnGetModelTM = [] { return IdentityMatrix; };
    ASSERT_TRUE(w.GetNearestSegment({0.5, 0.5, 5}, {0, 0, -1}, s1, s2, np));
    EXPECT_FLOAT_EQ(static_cast<float>(s1.y), 0.00001f);
}

TEST(Mesh, TransformsKeepTheScaleThroughTheRecord) {
    TPG_Mesh m;
    m.AddMesh(Cube());
    m.ScaleUniform(2, {0, 0, 0});
    const std::vector<std::uint8_t> b = Bytes(m, 0);
    TMemoryStream s(b);
    TPG_Mesh r;
    r.ReadFromStream(s, 0);
    ExpectNear(r.MeshMatrix(), m.MeshMatrix());
    EXPECT_NEAR(r.CalcRealRange(IdentityMatrix).Xmax, 2, 1e-6);
    // A new frame and a stretch go into the matrix, and the record keeps them.
    m.SetTransformation({5, 0, 0}, ZAxis3F, YAxis3F);
    m.Scale(1, 3, 1, {5, 0, 0});
    const TRange3D moved = m.CalcRealRange(IdentityMatrix);
    EXPECT_NEAR(moved.Xmin, 3, 1e-5);
    EXPECT_NEAR(moved.Xmax, 5, 1e-5);
    EXPECT_NEAR(moved.Ymax, 6, 1e-5);
    TMemoryStream ms(Bytes(m, 0));
    TPG_Mesh mr;
    mr.ReadFromStream(ms, 0);
    EXPECT_TRUE(test::Near(mr.CalcRealRange(IdentityMatrix), moved, 1e-5));
    // A mirror keeps a right-handed frame with Y = Z x X and reverses the windings.
    TPG_Mesh t;
    t.AddMesh(Part({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}));
    t.Mirror({0, 0, 0}, {1, 0, 0});
    ExpectNear(Vec3FCross(t.Z_Axe(), t.X_Axe()), t.Y_Axe());
    EXPECT_EQ(t.GetMeshData(0)->Indexes, (std::vector<std::uint16_t>{1, 0, 2}));
    const TRange3D rr = t.CalcRealRange(IdentityMatrix);
    EXPECT_NEAR(rr.Xmin, -1, 1e-6);
    EXPECT_NEAR(rr.Xmax, 0, 1e-6);
    EXPECT_NEAR(rr.Ymax, 1, 1e-6);
    EXPECT_EQ(t.GetMeshData(-1), nullptr);
    EXPECT_EQ(t.GetMeshData(1), nullptr);
}

TEST(Mesh, LevelsOfDetailDrawingAndRenderMesh) {
    TPG_Mesh m;
    m.AddMesh(Part({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}));
    m.AddMesh(Part({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}));
    m.AddMesh(Part({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}));
    m.AddMesh(Part({}, {}));
    m.GetMeshData(1)->FTT = 1.0f;
    m.GetMeshData(2)->FTT = 0.1f;
    m.GetMeshData(3)->FTT = 5.0f;
    EXPECT_EQ(m.LevelOfDetail(0.5), 1);
    EXPECT_EQ(m.LevelOfDetail(0.05), 2);
    EXPECT_EQ(m.LevelOfDetail(2), 0);
    // Without normals the normal array stays off.
    GLRecorder rec;
    {
        GLScope scope(rec);
        m.Draw(false, true, false, 2, false);
    }
    EXPECT_EQ(rec.Count("DrawElements"), 1);
    for (const GLCall& c : rec.CallsNamed("EnableClientState")) EXPECT_NE(c.Args.at(0), GL_NORMAL_ARRAY);
    // The render mesh holds the reference part once, its sides as lines.
    TVOManager pool;
    pool.rms = {rmShaded, rmWireframe};
    auto rm = m.PrepareRenderMesh(pool, 32, 0, 0, 0, true);
    ASSERT_EQ(rm->rpa.size(), 2u);
    EXPECT_EQ(rm->rpa[0]->pmode, GL_TRIANGLES);
    EXPECT_EQ(rm->rpa[1]->pmode, GL_LINES);
    EXPECT_EQ(rm->rpa[1]->ia->Count(), 6);
    // A tuple part of three words per corner gets no primitives.
    TPG_Mesh t;
    auto md = std::make_unique<TPG_MeshData>();
    md->FCC = 3;
    md->Vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    md->Indexes = {0, 0, 0, 0, 1, 0, 0, 2, 0};
    md->UpdateCounts();
    t.AddMesh(std::move(md));
    EXPECT_TRUE(t.PrepareRenderMesh(pool, 32, 0, 0, 0, true)->rpa.empty());
}

// The visible parts of the projection of an edge on curve after every face of m has cut
// it (or hidden it behind itself).
TSingleArray Pierced(const TPG_Mesh& m, TP_LinearGeometry& curve, bool hide) {
    TPT_WEdge e(&curve, 0);
    e.pe = std::make_unique<TEdge2D>();
    e.pe->SetVisible();
    for (const auto& f : m.GFaces()) f->IntersectEdge(e, hide);
    e.pe->ClearHiddenParts(false);
    return e.pe->VisibleParts;
}

TSingleArray Pierced(const TPG_Mesh& m, const TVector3D& a, const TVector3D& b, bool hide) {
    TPG_Line line(a, b);
    return Pierced(m, line, hide);
}

TEST(Mesh, PlanarFacesPierceForeignEdges) {
    const std::vector<TVector2D> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // An L of the square (0..2) x (0..1) and the square (0..1) x (1..2), its notch at (1, 1).
    const std::vector<TVector2D> ell = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    TPG_Mesh box, L;
    box.AddMesh(Prism(square, 1, 0));
    box.RecognizeTopology();
    L.AddMesh(Prism(ell, 1, 3));
    L.RecognizeTopology();
    ASSERT_EQ(box.GFaces().size(), 6u);
    ASSERT_EQ(L.GFaces().size(), 8u);
    // The box sheared by its mesh matrix (x + z): the planes are kept in the mesh's frame.
    TPG_Mesh skew;
    skew.AddMesh(Prism(square, 1, 0));
    skew.RecognizeTopology();
    TMatrix4x4D shear = IdentityMatrix;
    shear[2 * 4 + 0] = 1;
    skew.SetMeshMatrix(shear);
    struct Row {
        const char* name;
        const TPG_Mesh* mesh;
        TVector3D a, b;
        TSingleArray cut;   // visible parts after cutting
        TSingleArray hide;  // after hiding one crossing, the part inside gone (empty: two crossings)
    };
    const TSingleArray whole{0, 1};
    const Row rows[] = {
        {"down through the box's top", &box, {0.5, 0.5, 2}, {0.5, 0.5, 0.5}, {0, 2.f / 3, 2.f / 3, 1}, {0, 2.f / 3}},
        {"up out of the box", &box, {0.25, 0.5, 0.5}, {0.25, 0.5, 1.5}, {0, 0.5, 0.5, 1}, {0.5, 1}},
        {"right through the box", &box, {-1, 0.5, 0.5}, {2, 0.5, 0.5}, {0, 1.f / 3, 1.f / 3, 2.f / 3, 2.f / 3, 1}, {}},
        {"beside the box", &box, {1.5, 0.5, 2}, {1.5, 0.5, -1}, whole, whole},
        {"above the box", &box, {-1, 0.5, 1.5}, {2, 0.5, 1.5}, whole, whole},
        {"in the plane of the top", &box, {-1, 0.5, 1}, {2, 0.5, 1}, whole, whole},
        {"into the box across an edge", &box, {1.5, 0.5, 1.5}, {0.5, 0.5, 0.5}, {0, 0.5, 0.5, 1}, {0, 0.5}},
        {"touching an edge from outside", &box, {1.5, 0.5, 0.5}, {0.5, 0.5, 1.5}, whole, whole},
        {"into the box at a top corner", &box, {1.5, 1.5, 1.5}, {0.5, 0.5, 0.5}, {0, 0.5, 0.5, 1}, {0, 0.5}},
        {"into the box at another corner", &box, {-0.5, 1.5, 1.5}, {0.5, 0.5, 0.5}, {0, 0.5, 0.5, 1}, {0, 0.5}},
        {"out of the box at a bottom corner", &box, {0.5, 0.5, 0.5}, {1.5, -0.5, -0.5}, {0, 0.5, 0.5, 1}, {0.5, 1}},
        {"touching a corner from outside", &box, {2, 0.5, 1}, {0, 1.5, 1}, whole, whole},
        {"down through the sheared box", &skew, {1.5, 0.5, 2}, {1.5, 0.5, 0}, {0, 0.5, 0.5, 0.75, 0.75, 1}, {}},
        {"beside the sheared top, into its side",
         &skew,
         {0.5, 0.5, 2},
         {0.5, 0.5, 0.25},
         {0, 6.f / 7, 6.f / 7, 1},
         {0, 6.f / 7}},
        {"down through the notch", &L, {1.5, 1.5, 2}, {1.5, 1.5, -1}, whole, whole},
        {"down through the L's long arm",
         &L,
         {1.5, 0.5, 2},
         {1.5, 0.5, -1},
         {0, 1.f / 3, 1.f / 3, 2.f / 3, 2.f / 3, 1},
         {}},
        {"from the notch through a notch wall", &L, {1.5, 1.5, 0.5}, {0.5, 1.5, 0.5}, {0, 0.5, 0.5, 1}, {0, 0.5}},
        {"from the notch across the inner corner", &L, {1.5, 1.5, 0.5}, {0.5, 0.5, 0.5}, {0, 0.5, 0.5, 1}, {0, 0.5}},
    };
    // An edge entering the box through a corner is cut there by each of the three faces
    // meeting at it, alone (each face checks both of its edges at the corner).
    for (int k = 0; k < 8; ++k) {
        const TVector3D c{static_cast<double>(k & 1), static_cast<double>((k >> 1) & 1),
                          static_cast<double>((k >> 2) & 1)};
        const TVector3D out = Vec3DAdd(c, Vec3DScale(Vector3DFromTo({0.5, 0.5, 0.5}, c), 1));
        const TVector3D in = Vec3DAdd(c, Vec3DScale(Vector3DFromTo(c, {0.5, 0.5, 0.5}), 1));
        SCOPED_TRACE(test::Printed(c));
        int faces = 0;
        for (const auto& f : box.GFaces()) {
            const auto& p = static_cast<const TPT_MeshPlanarFace&>(*f);
            if (std::fabs(Vec3DDot(Vector3FTo3D(p.FNormal), c) + p.FDist) > 1e-9) continue;
            ++faces;
            TPG_Line line(out, in);
            TPT_WEdge e(&line, 0);
            e.pe = std::make_unique<TEdge2D>();
            e.pe->SetVisible();
            f->IntersectEdge(e, true);
            e.pe->ClearHiddenParts(false);
            EXPECT_EQ(e.pe->VisibleParts, (TSingleArray{0, 0.5})) << test::Printed(p.FNormal);
        }
        EXPECT_EQ(faces, 3);
    }
    // An upright circle about a point of the top is cut where it passes through the top
    // (a quarter and three quarters on from its top), and through the sheared top likewise.
    for (const TPG_Mesh* m : {&box, &skew}) {
        const double x = m == &box ? 0.5 : 1.5;
        auto circle = TPG_ConicCurve::Ellipse({x, 0.5, 1}, YAxis3F, ZAxis3F, 0.3, 0.3, false);
        const TSingleArray v = Pierced(*m, *circle, false);
        SCOPED_TRACE(x);
        ASSERT_EQ(v.size(), 6u) << test::Printed(v);
        EXPECT_NEAR(v[1], 0.25, 1e-6);
        EXPECT_NEAR(v[3], 0.75, 1e-6);
        for (double t : {v[1], v[3]}) EXPECT_NEAR(circle->PointAtParameter(t).z, 1, 1e-6);
    }
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const TSingleArray cut = Pierced(*r.mesh, r.a, r.b, false);
        ASSERT_EQ(cut.size(), r.cut.size()) << test::Printed(cut);
        for (std::size_t i = 0; i < cut.size(); ++i) EXPECT_NEAR(cut[i], r.cut[i], 1e-6) << i;
        if (r.hide.empty()) continue;
        const TSingleArray hidden = Pierced(*r.mesh, r.a, r.b, true);
        ASSERT_EQ(hidden.size(), r.hide.size()) << test::Printed(hidden);
        for (std::size_t i = 0; i < hidden.size(); ++i) EXPECT_NEAR(hidden[i], r.hide[i], 1e-6) << i;
    }
}

TEST(Mesh, VisibleEdgesOfACube) {
    TPG_Mesh m;
    m.AddMesh(Cube());
    m.RecognizeTopology();
    const TVector3D d = Vec3DNormalize({1, 2, -3});
    m.CalcVisibleEdges(d, IdentityMatrix, 1e-3);
    int visibleFaces = 0;
    for (const auto& f : m.GFaces()) visibleFaces += f->IsVisible ? 1 : 0;
    EXPECT_EQ(visibleFaces, 3);
}

}  // namespace
}  // namespace cvp
