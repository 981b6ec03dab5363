// Building a filled polygon (normal, flags, pick records, triangulation) against moving
// one that is already filled, which never triangulates again; and the polygon normal
// alone. The polygons are stars, so the fill is concave. Then the tessellation of convex
// polygons, stars and plates with holes in triangles per second, by the fast path and by
// GLU; earcut_peer.py beside this file gives earcut's rate on the same polygons.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "engine/geometry/PG_Polyline.h"
#include "engine/geometry/Tessellation.h"

namespace {

using namespace cvp;

TVector3DArray Star(int n) {
    TVector3DArray v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double a = TwoPi * i / n, r = i % 2 ? 0.5 : 1.0;
        v[static_cast<std::size_t>(i)] = {r * std::cos(a), r * std::sin(a), 0};
    }
    return v;
}

void BM_FilledPolygonBuild(benchmark::State& state) {
    const TVector3DArray star = Star(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto p = TPG_Polyline::Polygon(star, true);
        benchmark::DoNotOptimize(p->Modes().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FilledPolygonBuild)->RangeMultiplier(4)->Range(16, 4096);

void BM_FilledPolygonTranslate(benchmark::State& state) {
    auto p = TPG_Polyline::Polygon(Star(static_cast<int>(state.range(0))), true);
    double dx = 1e-3;
    for (auto _ : state) {
        p->Translate({dx, 0, 0}, true);
        dx = -dx;
        benchmark::DoNotOptimize(p->Vertices().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FilledPolygonTranslate)->RangeMultiplier(4)->Range(16, 4096);

void BM_PolygonNormal(benchmark::State& state) {
    const TVector3DArray star = Star(static_cast<int>(state.range(0)));
    bool linear, planar, self;
    for (auto _ : state) benchmark::DoNotOptimize(PolygonNormal3F(star, linear, planar, self));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PolygonNormal)->RangeMultiplier(4)->Range(16, 4096);

// The polygons of earcut_peer.py: a regular n-gon, a star of n points (radii 1 and 0.5),
// and a circle of n/2 points with ceil(sqrt(n)/4) round holes sharing the other n/2.
TVector3DArray Circle(int n, double r, double cx, double cy, bool clockwise) {
    TVector3DArray v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double a = (clockwise ? -TwoPi : TwoPi) * i / n;
        v[static_cast<std::size_t>(i)] = {cx + r * std::cos(a), cy + r * std::sin(a), 0};
    }
    return v;
}

TVector3DArray2 Shape(int kind, int n) {
    if (kind == 0) return {Circle(n, 1, 0, 0, false)};
    if (kind == 1) return {Star(n)};
    const int holes = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)) / 4)));
    TVector3DArray2 c = {Circle(n / 2, 1, 0, 0, false)};
    const int per = std::max(3, (n - n / 2) / holes);
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(holes))));
    const double cell = 1.2 / side;
    for (int k = 0; k < holes; ++k)
        c.push_back(Circle(per, cell * 0.35, -0.6 + cell * (k % side + 0.5), -0.6 + cell * (k / side + 0.5), true));
    return c;
}

void Tessellate(benchmark::State& state, int kind, bool fast) {
    const TVector3DArray2 contours = Shape(kind, static_cast<int>(state.range(0)));
    SetTessellationFastPath(fast);
    std::size_t triangles = 0;
    for (auto _ : state) {
        SetTessellationMode(false);
        TessBeginPolygon();
        for (const TVector3DArray& c : contours) {
            TessBeginContour();
            for (const TVector3D& v : c) TessVertex(v, &v);
            TessEndContour();
        }
        TessEndPolygon();
        triangles = 0;
        for (const auto& mode : TessModes()) triangles += mode[0] == 4 ? mode[1] / 3 : mode[1] - 2;  // 4: GL_TRIANGLES
        benchmark::DoNotOptimize(triangles);
    }
    SetTessellationFastPath(true);
    state.counters["triangles/s"] =
        benchmark::Counter(static_cast<double>(triangles * state.iterations()), benchmark::Counter::kIsRate);
}

void BM_TessellateConvex(benchmark::State& state) { Tessellate(state, 0, true); }
void BM_TessellateStar(benchmark::State& state) { Tessellate(state, 1, true); }
void BM_TessellateHoles(benchmark::State& state) { Tessellate(state, 2, true); }
void BM_GluConvex(benchmark::State& state) { Tessellate(state, 0, false); }
void BM_GluStar(benchmark::State& state) { Tessellate(state, 1, false); }
void BM_GluHoles(benchmark::State& state) { Tessellate(state, 2, false); }
BENCHMARK(BM_TessellateConvex)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TessellateStar)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TessellateHoles)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMicrosecond);
// GLU's cost grows faster than quadratically on the stars: up to 10 000 vertices.
BENCHMARK(BM_GluConvex)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GluStar)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GluHoles)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMicrosecond);

}  // namespace
