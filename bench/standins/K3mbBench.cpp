// The model-store stand-in on a store file of 100 000 nodes (a box and two attributes each, in
// rooms of 100): reading it, and exporting it as a drawing, against a plain pass over the same
// bytes measured in the same run.
#include "bench/standins/PlainPass.h"
#include "standins/k3mb/K3mbExport.h"
#include "standins/k3mb/K3mbModel.h"
#include "standins/k3mb/K3mbSnapshot.h"
#include "standins/k3mb/K3mbStore.h"

#include "engine/app/document/PLFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <cstring>
#include <numeric>
#include <unistd.h>

namespace {

using namespace cvp::k3mb;

constexpr int kNodes = 100000;
constexpr int kPerRoom = 100;

// Node i of a model: a room or a pump with its name, and a box on a grid of 300 columns.
TNode ElementNode(int i, int parent, bool room) {
    TNode n;
    n.Id = i;
    n.Parent = parent;
    n.Attributes = {{"CLASS", room ? "Room" : "PumpEquipment"}, {"NAME", "Элемент " + std::to_string(i)}};
    const double x = (i % 300) * 1000.0, y = (i / 300) * 1000.0;
    n.Meshes.push_back(BoxMesh({x, y, 0}, {x + 800, y + 600, 900}));
    return n;
}

const std::vector<std::uint8_t>& Bytes() {
    static const std::vector<std::uint8_t> bytes = [] {
        TStoreFile f;
        f.Nodes.reserve(kNodes);
        for (int i = 1; i <= kNodes; ++i) {
            const bool room = (i - 1) % kPerRoom == 0;
            f.Nodes.push_back(ElementNode(i, room ? 0 : i - (i - 1) % kPerRoom, room));
        }
        return WriteStore(f);
    }();
    return bytes;
}

// Baseline: one pass over the bytes, summing them in 8-byte words.
void BM_PlainReadLoop(benchmark::State& state) {
    const auto& b = Bytes();
    for (auto _ : state) benchmark::DoNotOptimize(cvp::bench::SumWords(b.data(), b.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.size()));
}

void BM_ReadStore(benchmark::State& state) {
    const auto& b = Bytes();
    for (auto _ : state) {
        TStoreFile f = ReadStore(b.data(), b.size());
        benchmark::DoNotOptimize(f.Nodes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.size()));
}

void BM_ReadIntoModel(benchmark::State& state) {
    const auto& b = Bytes();
    for (auto _ : state) {
        TModel m;
        m.Add(ReadStore(b.data(), b.size()));
        benchmark::DoNotOptimize(m.Size());
    }
}

void BM_ExportDrawing(benchmark::State& state) {
    const auto& b = Bytes();
    TModel m;
    m.Add(ReadStore(b.data(), b.size()));
    // the rooms, each with its elements as cells inside it: every node once
    const std::vector<const TNode*> all = m.Roots();
    const auto path = std::filesystem::temp_directory_path() / ("k3mb_bench_" + std::to_string(getpid()) + ".qvdr");
    double seconds = 0;
    for (auto _ : state) {
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        if (!ExportDrawing(m, all, path, error)) state.SkipWithError(error.c_str());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // the wall time of one export in seconds, beside the ratios to the plain pass
    state.counters["export_s"] = seconds / static_cast<double>(state.iterations());
    std::filesystem::remove(path);
}

// One room of 20 000 elements, against the same elements as rooms of their own: exporting them,
// and loading the drawing back, where each room is read with all its parts.
constexpr int kRoomElements = 20000;

const TModel& OneRoom(bool asRoots) {
    auto make = [](bool roots) {
        TStoreFile f;
        for (int i = 1; i <= kRoomElements + 1; ++i) f.Nodes.push_back(ElementNode(i, roots || i == 1 ? 0 : 1, i == 1));
        TModel m;
        m.Add(std::move(f));
        return m;
    };
    static const TModel room = make(false), flat = make(true);
    return asRoots ? flat : room;
}

std::filesystem::path RoomPath(bool asRoots) {
    return std::filesystem::temp_directory_path() /
           ("k3mb_bench_room_" + std::to_string(getpid()) + (asRoots ? "_flat" : "") + ".qvdr");
}

void BM_ExportOneRoom(benchmark::State& state) {
    const bool flat = state.range(0) != 0;
    const TModel& m = OneRoom(flat);
    for (auto _ : state) {
        std::string error;
        if (!ExportDrawing(m, m.Roots(), RoomPath(flat), error)) state.SkipWithError(error.c_str());
    }
}

void BM_LoadOneRoom(benchmark::State& state) {
    const bool flat = state.range(0) != 0;
    const auto path = RoomPath(flat);
    std::string error;
    if (!std::filesystem::exists(path) && !ExportDrawing(OneRoom(flat), OneRoom(flat).Roots(), path, error))
        state.SkipWithError(error.c_str());
    for (auto _ : state) {
        cvp::TPLFile f(cvp::ft3D);
        if (!f.LoadFromFile(path.string(), true, false)) state.SkipWithError("the drawing did not load");
        benchmark::DoNotOptimize(f.Count());
    }
    std::filesystem::remove(path);
}

// A picture of a model whose nodes form one chain (each node the child of the one before), the
// chain's start coloured: every node's colour comes down the chain.
constexpr int kChain = 20000;

const TModel& Chain() {
    static const TModel model = [] {
        TStoreFile f;
        for (int i = 1; i <= kChain; ++i) {
            TNode n;
            n.Id = i;
            n.Parent = i - 1;
            const double x = (i % 100) * 10.0, y = (i / 100) * 10.0;
            n.Meshes.push_back(BoxMesh({x, y, 0}, {x + 8, y + 6, 9}));
            f.Nodes.push_back(std::move(n));
        }
        TModel m;
        m.Add(std::move(f));
        return m;
    }();
    return model;
}

void BM_SnapshotChain(benchmark::State& state) {
    const TModel& m = Chain();
    TSnapshotSettings s;
    s.Colors[1] = 0x000000FFu;
    for (auto _ : state) benchmark::DoNotOptimize(RenderSnapshot(m, m.Roots(), s, 64, 64).Pixels.data());
}

// Baseline: the same picture of the same boxes as roots of their own.
void BM_SnapshotFlat(benchmark::State& state) {
    static const TModel flat = [] {
        TStoreFile f;
        for (const TNode* n : [] {
                 std::vector<const TNode*> all;
                 VisitTree(Chain(), Chain().Roots(), [&](const TNode& n) { all.push_back(&n); });
                 return all;
             }()) {
            TNode c = *n;
            c.Parent = 0;
            f.Nodes.push_back(std::move(c));
        }
        TModel m;
        m.Add(std::move(f));
        return m;
    }();
    TSnapshotSettings s;
    for (const TNode* n : flat.Roots()) s.Colors[n->Id] = 0x000000FFu;
    for (auto _ : state) benchmark::DoNotOptimize(RenderSnapshot(flat, flat.Roots(), s, 64, 64).Pixels.data());
}

}  // namespace

BENCHMARK(BM_SnapshotChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotFlat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadIntoModel)->Unit(benchmark::kMillisecond);
// The export runs on several threads: its CPU time is the process's, beside the wall time.
BENCHMARK(BM_ExportDrawing)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime();
// 0: one room of all elements, 1: each element a room of its own
BENCHMARK(BM_ExportOneRoom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_LoadOneRoom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
