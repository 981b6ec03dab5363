// Render-mesh preparation at level of detail 256: the first solid of a shape fills the
// shared arrays (vertices per second), a second solid of the same shape only takes them
// from the pool. The baseline copies a vertex array of the same size, the least any
// preparation must do. Inside tests of points around each solid.
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "engine/solids/PG_Box.h"
#include "engine/solids/PG_Conic3D.h"
#include "engine/solids/PG_Sphere.h"
#include "engine/solids/PG_Torus.h"

namespace cvp {
namespace {

constexpr int LOD = 256;

using TMaker = std::function<std::unique_ptr<TP_3DGeometry>()>;

std::unique_ptr<TP_3DGeometry> MakeSphere() { return TPG_Sphere::Sphere({1, 2, 3}, 2, true); }
std::unique_ptr<TP_3DGeometry> MakeBand() {
    return TPG_Sphere::SphereBand({1, 2, 3}, XAxis3F, ZAxis3F, 1, 2, 3, -0.7, 0.9, true);
}
std::unique_ptr<TP_3DGeometry> MakeBox() {
    return TPG_Box::Pyramid({0, 0, 0}, ZAxis3F, XAxis3F, 3, 2, 2, 1, 1.5, 0.2, 0.1, true);
}

// The vertices of the first primitive (the surface).
std::unique_ptr<TP_3DGeometry> MakeCylinder() { return TPG_Conic3D::Cone({0, 0, 0}, {0, 0, 5}, 1, 1, true); }
std::unique_ptr<TP_3DGeometry> MakeCutCone() {
    auto c = std::make_unique<TPG_Conic3D>();
    c->SetData({0, 0, 0}, ZAxis3F, XAxis3F, 1, 2, 3, 0.5, 0.2, 0.3, -0.2, true, true);
    return c;
}

std::unique_ptr<TP_3DGeometry> MakeRing() { return TPG_Torus::Torus({0, 0, 0}, ZAxis3F, XAxis3F, 2, 0.5, TwoPi, true); }
std::unique_ptr<TP_3DGeometry> MakeElbow() {
    return TPG_Torus::Torus({0, 0, 0}, ZAxis3F, XAxis3F, 2, 0.5, Pi / 2, true);
}

int VertexCount(const TP_RenderMesh& m) { return m.rpa.empty() ? 0 : m.rpa[0]->va->Count() / 3; }

// A new pool each time: every array is computed.
void FirstMesh(benchmark::State& state, const TMaker& make) {
    auto s = make();
    int vertices = 0;
    for (auto _ : state) {
        TVOManager pool;
        pool.rms = {rmWireframe, rmShaded};
        auto m = s->PrepareRenderMesh(pool, LOD, 0, 0, 0, true);
        vertices = VertexCount(*m);
        benchmark::DoNotOptimize(m);
    }
    state.counters["vertices/s"] =
        benchmark::Counter(static_cast<double>(vertices), benchmark::Counter::kIsIterationInvariantRate);
}

// A second solid of the same shape while the first one holds the arrays.
void SecondMesh(benchmark::State& state, const TMaker& make) {
    TVOManager pool;
    pool.rms = {rmWireframe, rmShaded};
    auto first = make();
    auto kept = first->PrepareRenderMesh(pool, LOD, 0, 0, 0, false);
    auto second = make();
    second->Translate({5, 0, 0}, false);
    for (auto _ : state) benchmark::DoNotOptimize(second->PrepareRenderMesh(pool, LOD, 0, 0, 0, false));
}

void CopyVertexArray(benchmark::State& state) {
    const std::size_t n = 3u * 129u * LOD;
    std::vector<float> src(n, 0.5f), dst(n);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), n * sizeof(float));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.counters["vertices/s"] =
        benchmark::Counter(static_cast<double>(n / 3), benchmark::Counter::kIsIterationInvariantRate);
}

void Inside(benchmark::State& state, const TMaker& make) {
    auto s = make();
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> d(-4, 6);
    std::vector<TVector3D> pts(1024);
    for (auto& p : pts) p = {d(rng), d(rng), d(rng)};
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(s->IsPointInside(pts[i++ & 1023]));
}

BENCHMARK(CopyVertexArray);
BENCHMARK_CAPTURE(FirstMesh, Sphere, MakeSphere);
BENCHMARK_CAPTURE(SecondMesh, Sphere, MakeSphere);
BENCHMARK_CAPTURE(FirstMesh, Band, MakeBand);
BENCHMARK_CAPTURE(SecondMesh, Band, MakeBand);
BENCHMARK_CAPTURE(FirstMesh, Pyramid, MakeBox);
BENCHMARK_CAPTURE(SecondMesh, Pyramid, MakeBox);
BENCHMARK_CAPTURE(FirstMesh, Cylinder, MakeCylinder);
BENCHMARK_CAPTURE(SecondMesh, Cylinder, MakeCylinder);
BENCHMARK_CAPTURE(FirstMesh, CutCone, MakeCutCone);
BENCHMARK_CAPTURE(SecondMesh, CutCone, MakeCutCone);
BENCHMARK_CAPTURE(FirstMesh, Ring, MakeRing);
BENCHMARK_CAPTURE(SecondMesh, Ring, MakeRing);
BENCHMARK_CAPTURE(FirstMesh, Elbow, MakeElbow);
BENCHMARK_CAPTURE(SecondMesh, Elbow, MakeElbow);
BENCHMARK_CAPTURE(Inside, Sphere, MakeSphere);
BENCHMARK_CAPTURE(Inside, Elbow, MakeElbow);
BENCHMARK_CAPTURE(Inside, CutCone, MakeCutCone);
BENCHMARK_CAPTURE(Inside, Pyramid, MakeBox);

}  // namespace
}  // namespace cvp
