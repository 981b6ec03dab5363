// The swept and mesh solids: render-mesh preparation of an extrusion of a 1 000-vertex
// profile and of a revolution at level of detail 256, topology recognition of a
// 100 000-triangle mesh and of a sphere of 20 000 loose flat triangles (against the scan of
// every vertex for every planar face, which the box tree of vertices avoids), and the mesh
// record's write and read throughput. Each has a
// baseline of the same data in the same run: a copy of the arrays the preparation fills,
// the triangulation of the same profile, one pass over the mesh's corners, a copy of the
// record's bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/brep/PT_MeshFace.h"
#include "engine/geometry/PG_Polyline.h"
#include "engine/geometry/Tessellation.h"
#include "engine/solids/PG_ExtrudedElement.h"
#include "engine/solids/PG_Mesh.h"
#include "engine/solids/PG_RevolvedElement.h"
#include "tests/engine/solids/MeshParts.h"

namespace cvp {
namespace {

constexpr int LOD = 256;

// A star-shaped closed profile of n vertices (not convex: the cap takes the full tessellator).
std::unique_ptr<TPG_Polyline> Star(int n) {
    TVector3DArray v;
    for (int k = 0; k < n; ++k) {
        const double a = TwoPi * k / n, r = k % 2 == 0 ? 10 : 9;
        v.push_back({r * std::cos(a), r * std::sin(a), 0});
    }
    return TPG_Polyline::Polygon(std::move(v), false);
}

std::size_t Floats(const TP_RenderMesh& m) {
    std::size_t n = 0;
    for (const auto& p : m.rpa) {
        if (p->va) n += static_cast<std::size_t>(p->va->Count());
        if (p->na) n += static_cast<std::size_t>(p->na->Count());
    }
    return n;
}

void ExtrusionRenderMesh(benchmark::State& state) {
    auto p = Star(1000);
    auto e = TPG_ExtrudedElement::Create2(p.get(), {0, 0, 0}, ZAxis3F, XAxis3F, 5, 0, 0, true);
    for (auto _ : state) {
        TVOManager pool;
        pool.rms = {rmWireframe, rmShaded};
        benchmark::DoNotOptimize(
            e->PrepareRenderMesh(pool, LOD, 0.01, MinTessellationAngle, MaxTessellationAngle, true));
    }
}

// Baseline: the triangulation of the same profile, which the caps need once.
void ExtrusionProfileTriangulation(benchmark::State& state) {
    auto p = Star(1000);
    const TVector3DArray2 c = {p->Vertices().ToArray()};
    for (auto _ : state) {
        TNativeIntArray faces;
        TessellateContours(faces, c);
        benchmark::DoNotOptimize(faces.data());
    }
}

// Baseline: copying as many floats as the extrusion's arrays hold.
void CopyOfExtrusionArrays(benchmark::State& state) {
    auto p = Star(1000);
    auto e = TPG_ExtrudedElement::Create2(p.get(), {0, 0, 0}, ZAxis3F, XAxis3F, 5, 0, 0, true);
    TVOManager pool;
    pool.rms = {rmWireframe, rmShaded};
    const std::vector<float> src(
        Floats(*e->PrepareRenderMesh(pool, LOD, 0.01, MinTessellationAngle, MaxTessellationAngle, true)), 1.0f);
    std::vector<float> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * sizeof(float));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}

std::unique_ptr<TPG_Polyline> Section() {
    return TPG_Polyline::Polygon({{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1.5, 0, 1.5}, {1, 0, 1}}, false);
}

void RevolutionRenderMesh(benchmark::State& state) {
    auto p = Section();
    auto r = TPG_RevolvedElement::Create2(p.get(), {0, 0, 0}, ZAxis3F, 1.5 * Pi, true);
    for (auto _ : state) {
        TVOManager pool;
        pool.rms = {rmWireframe, rmShaded};
        benchmark::DoNotOptimize(
            r->PrepareRenderMesh(pool, LOD, 0.01, MinTessellationAngle, MaxTessellationAngle, true));
    }
}

void CopyOfRevolutionArrays(benchmark::State& state) {
    auto p = Section();
    auto r = TPG_RevolvedElement::Create2(p.get(), {0, 0, 0}, ZAxis3F, 1.5 * Pi, true);
    TVOManager pool;
    pool.rms = {rmWireframe, rmShaded};
    const std::vector<float> src(
        Floats(*r->PrepareRenderMesh(pool, LOD, 0.01, MinTessellationAngle, MaxTessellationAngle, true)), 1.0f);
    std::vector<float> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * sizeof(float));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}

// A wavy open sheet of 2 x 224 x 224 = 100 352 triangles sharing its vertices by number:
// the smooth inside gives no edges, the border does.
std::unique_ptr<TPG_MeshData> Sheet(int n) {
    auto md = std::make_unique<TPG_MeshData>();
    md->FSimpleIndex = true;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float x = static_cast<float>(i), y = static_cast<float>(j);
            md->Vertices.insert(md->Vertices.end(), {x, y, std::sin(x / 9) * std::cos(y / 7)});
            md->Normals.insert(md->Normals.end(), {0, 0, 1});
        }
    auto at = [n](int i, int j) { return static_cast<std::uint16_t>(j * (n + 1) + i); };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            md->Indexes.insert(md->Indexes.end(),
                               {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    md->UpdateCounts();
    return md;
}

void MeshTopologyRecognition(benchmark::State& state) {
    TPG_Mesh m;
    m.AddMesh(Sheet(224));
    for (auto _ : state) {
        m.RecognizeTopology();
        benchmark::DoNotOptimize(m.GEdges().size());
    }
    state.counters["triangles"] = static_cast<double>(m.GetMeshData(0)->FIC / 3);
}

// Baseline: one pass over the same corners (the area sums every triangle once).
void MeshCornerPass(benchmark::State& state) {
    TPG_Mesh m;
    m.AddMesh(Sheet(224));
    for (auto _ : state) benchmark::DoNotOptimize(m.GetArea(false));
}

// 20 224 loose flat triangles over a sphere, each its own planar face, as an exported mesh of
// many separate parts comes.
std::unique_ptr<TPG_MeshData> ExportedSphere() { return test::FlatSphere(128, 80, 5.0, {0, 0, 0}, 0.8); }

void MeshTopologyFlatSphere(benchmark::State& state) {
    TPG_Mesh m;
    m.AddMesh(ExportedSphere());
    for (auto _ : state) {
        m.RecognizeTopology();
        benchmark::DoNotOptimize(m.GFaces().size());
    }
    state.counters["triangles"] = static_cast<double>(m.GetMeshData(0)->FIC / 3);
    state.counters["faces"] = static_cast<double>(m.GFaces().size());
}

// Baseline: the outward test of the same faces as a scan of every vertex for every face.
void MeshOutwardScan(benchmark::State& state) {
    TPG_Mesh m;
    m.AddMesh(ExportedSphere());
    m.RecognizeTopology();
    const TPG_MeshData& md = *m.GetMeshData(0);
    for (auto _ : state) {
        int outward = 0;
        for (const auto& f : m.GFaces())
            if (const auto* p = dynamic_cast<const TPT_MeshPlanarFace*>(f.get())) {
                const TVector3F q = Vec3FScale(p->FNormal, -p->FDist);
                bool front = false;
                for (int v = 0; v < md.FVC && !front; ++v)
                    front = PointPlaneDistance3F(md.GetVertex(v), p->FNormal, q) > PointTolerance;
                outward += !front;
            }
        benchmark::DoNotOptimize(outward);
    }
}

std::vector<std::uint8_t> Record(TPG_Mesh& m) {
    m.AddMesh(Sheet(224));
    TMemoryStream s;
    m.WriteToStream(s, 0);
    return s.Bytes();
}

void MeshRecordWrite(benchmark::State& state) {
    TPG_Mesh m;
    const std::size_t bytes = Record(m).size();
    for (auto _ : state) {
        TMemoryStream s;
        m.WriteToStream(s, 0);
        benchmark::DoNotOptimize(s.Bytes().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void MeshRecordRead(benchmark::State& state) {
    TPG_Mesh m;
    const std::vector<std::uint8_t> b = Record(m);
    for (auto _ : state) {
        TMemoryStream s(b);
        TPG_Mesh r;
        r.ReadFromStream(s, 0);
        benchmark::DoNotOptimize(r.GetMeshCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.size()));
}

// Baseline: copying the record's bytes.
void MeshRecordCopy(benchmark::State& state) {
    TPG_Mesh m;
    const std::vector<std::uint8_t> b = Record(m);
    std::vector<std::uint8_t> d(b.size());
    for (auto _ : state) {
        std::memcpy(d.data(), b.data(), b.size());
        benchmark::DoNotOptimize(d.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.size()));
}

BENCHMARK(CopyOfExtrusionArrays);
BENCHMARK(ExtrusionProfileTriangulation);
BENCHMARK(ExtrusionRenderMesh);
BENCHMARK(CopyOfRevolutionArrays);
BENCHMARK(RevolutionRenderMesh);
BENCHMARK(MeshCornerPass);
BENCHMARK(MeshTopologyRecognition)->Unit(benchmark::kMillisecond);
BENCHMARK(MeshOutwardScan)->Unit(benchmark::kMillisecond);
BENCHMARK(MeshTopologyFlatSphere)->Unit(benchmark::kMillisecond);
BENCHMARK(MeshRecordCopy);
BENCHMARK(MeshRecordWrite);
BENCHMARK(MeshRecordRead);

}  // namespace
}  // namespace cvp

BENCHMARK_MAIN();
