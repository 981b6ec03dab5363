// Building a filled polygon (normal, flags, pick records, triangulation) against moving
// one that is already filled, which never triangulates again; and the polygon normal
// alone. The polygons are stars, so the fill is concave.
#include <benchmark/benchmark.h>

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

}  // namespace
