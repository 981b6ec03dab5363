// Element record throughput: 100 000 line-string records of 10 vertices written and read
// through the factory, against a plain memcpy of the same bytes (the ceiling); and factory
// reads of a stream of mixed kinds.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/elements/ElementFactory.h"
#include "engine/elements/PLBSpline.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLLineString.h"
#include "engine/elements/PLShape.h"

namespace cvp {
namespace {

// The number of records written into the stream and the number read back both come from this
// constant, so a pass of BM_ReadLineStrings ends exactly at the end of its input.
constexpr int Records = 100000;

// Ten vertices on one straight line, from (0, 0, 3) to (13.5, 2.25, 3).
TPLLineString MakeLineString() {
    TVector3DArray v;
    for (int i = 0; i < 10; ++i) v.push_back({i * 1.5, i * 0.25, 3.0});
    return TPLLineString(v);
}

std::vector<std::uint8_t> LineStringStream() {
    TPLLineString ls = MakeLineString();
    TMemoryStream s;
    for (int i = 0; i < Records; ++i) ls.WriteToStream(s, 0);
    return s.Bytes();
}

void BM_MemcpyCeiling(benchmark::State& state) {
    const std::vector<std::uint8_t> src = LineStringStream();
    std::vector<std::uint8_t> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        // The escaped pointer and the clobber together make the copied bytes count as observed;
        // without them the compiler could drop the memcpy, as nothing reads dst.
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * src.size()));
}
BENCHMARK(BM_MemcpyCeiling)->Unit(benchmark::kMillisecond);

void BM_WriteLineStrings(benchmark::State& state) {
    TPLLineString ls = MakeLineString();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A fresh stream for each pass, so whatever it allocates while filling, and its release,
        // are in the time; the memcpy case allocates its destination before the loop.
        TMemoryStream s;
        for (int i = 0; i < Records; ++i) ls.WriteToStream(s, 0);
        bytes = static_cast<std::size_t>(s.Size());
        benchmark::DoNotOptimize(s.Bytes().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteLineStrings)->Unit(benchmark::kMillisecond);

void BM_ReadLineStrings(benchmark::State& state) {
    const std::vector<std::uint8_t> src = LineStringStream();
    for (auto _ : state) {
        // Reading uses the stream up, so each pass needs a new one; the pause keeps copying src
        // into it out of the time.
        state.PauseTiming();
        TMemoryStream s(src);
        state.ResumeTiming();
        for (int i = 0; i < Records; ++i) {
            // The element is destroyed at the end of each turn, so the time covers building and
            // freeing it as well as decoding.
            std::unique_ptr<TPLElement> e = ReadElement(s, 0, nullptr);
            benchmark::DoNotOptimize(e.get());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * src.size()));
}
BENCHMARK(BM_ReadLineStrings)->Unit(benchmark::kMillisecond);

void BM_ReadMixedKinds(benchmark::State& state) {
    std::vector<std::unique_ptr<TPLElement>> kinds;
    kinds.push_back(std::make_unique<TPLPoint>(1, 2, 3));
    kinds.push_back(std::make_unique<TPLLine>(TVector3D{0, 0, 0}, TVector3D{1, 2, 3}));
    kinds.push_back(std::make_unique<TPLLineString>(TVector3DArray{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}}));
    kinds.push_back(TPLShape::Rectangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 4, 2, TFillType::Opaque));
    kinds.push_back(TPLCurve::Circle({0, 0, 0}, {0, 0, 1}, 2));
    kinds.push_back(TPLBSpline::BSpline({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}, 4, false));
    TMemoryStream s;
    const int rounds = 10000;
    // The kinds are interleaved, so the factory meets a different kind at each record instead of
    // long runs of one.
    for (int i = 0; i < rounds; ++i)
        for (auto& k : kinds) k->WriteToStream(s, 0);
    const std::vector<std::uint8_t> src = s.Bytes();
    // 10 000 rounds of 6 kinds give 60 000 records, the exact content of src.
    const std::int64_t count = rounds * static_cast<std::int64_t>(kinds.size());
    for (auto _ : state) {
        state.PauseTiming();
        TMemoryStream in(src);
        state.ResumeTiming();
        for (std::int64_t i = 0; i < count; ++i) {
            std::unique_ptr<TPLElement> e = ReadElement(in, 0, nullptr);
            benchmark::DoNotOptimize(e.get());
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * src.size()));
}
BENCHMARK(BM_ReadMixedKinds)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cvp
