// The furnished demo facility with the larger building (about a hundred rooms over three floor
// marks, some 22 000 elements), made once in a temporary folder: making it, loading it into a fresh
// store of the Ostrand stand-in (as `make run` does on its first start), reading every room's model,
// and exporting the largest room's model as the drawing the workspace opens.
#include "bench/standins/PlainPass.h"
#include "standins/k3mb/K3mbDemoFacility.h"
#include "standins/k3mb/K3mbExport.h"
#include "standins/k3mb/K3mbModel.h"
#include "standins/k3mb/K3mbStore.h"
#include "standins/ostrand/DemoLoader.h"
#include "standins/ostrand/OstrandStore.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Fixtures built on first use feed the benchmarks, each resting on the one before: the facility's
// files on disk, the list of room models picked from its models.json, and those models' bytes in
// memory. Reading is timed from memory against a plain pass over the same bytes. Whatever is
// written goes under one folder named after the process id, so parallel runs stay apart, and a
// static object removes it at exit. The path helper here only forms a path and creates nothing.
fs::path Scratch(const std::string& name) {
    return fs::temp_directory_path() / ("facility_bench_" + std::to_string(getpid())) / name;
}

// A file that can't be opened gives an empty string, not an exception; for models.json the JSON
// parser then throws on the empty text.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Made once, by whichever caller comes first. Callers only read the folder, since the other
// fixtures and benchmarks share it.
const fs::path& Facility() {
    static const fs::path folder = [] {
        const fs::path out = Scratch("facility");
        cvp::k3mb::TFacilityOptions options;
        options.LargeBuilding = true;
        cvp::k3mb::MakeFacilityDemo(fs::path(CVP_SOURCE_DIR) / "resources/ostrand-demo", out, options);
        return out;
    }();
    return folder;
}

// The room models' files, and their elements in all (the nodes below the rooms' own).
struct TRooms {
    // Full paths, in the order of models.json.
    std::vector<fs::path> Files;
    std::size_t Elements = 0;
};
const TRooms& Rooms() {
    static const TRooms rooms = [] {
        TRooms r;
        const Json models = Json::parse(ReadAll(Facility() / "models.json"));
        for (const Json& m : models.at("Models"))
            if (m.at("ContentType") == 1) {
                // A model's first file is the one taken; its path is relative to the facility's
                // folder.
                r.Files.push_back(Facility() / m.at("Files")[0].get<std::string>());
                const std::string bytes = ReadAll(r.Files.back());
                // A node with parent 0 is the room itself and is left out: a room with 100 nodes
                // below it adds 100, not 101.
                for (const cvp::k3mb::TNode& n : cvp::k3mb::ReadStore(bytes.data(), bytes.size()).Nodes)
                    if (n.Parent != 0) ++r.Elements;
            }
        // Stops a run that would otherwise report times for no rooms at all. Later code may thus
        // count on at least one file.
        if (r.Files.empty()) throw std::runtime_error("no room model in " + (Facility() / "models.json").string());
        return r;
    }();
    return rooms;
}

// Writes to a folder of its own, so the shared facility stays as it is while this one is made over
// and over.
void BM_MakeLargeFacility(benchmark::State& state) {
    cvp::k3mb::TFacilityOptions options;
    options.LargeBuilding = true;
    for (auto _ : state)
        cvp::k3mb::MakeFacilityDemo(fs::path(CVP_SOURCE_DIR) / "resources/ostrand-demo", Scratch("made"), options);
    // Counted on the shared facility, which is made with the same options. Asking after the loop
    // keeps that extra making and reading off the clock.
    state.counters["rooms"] = static_cast<double>(Rooms().Files.size());
    state.counters["elements"] = static_cast<double>(Rooms().Elements);
}

void BM_LoadLargeFacilityIntoStore(benchmark::State& state) {
    const fs::path& folder = Facility();
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new name for each pass (store1.db, then store2.db), so each load starts with an empty
        // store.
        const fs::path db = Scratch("store" + std::to_string(++run) + ".db");
        state.ResumeTiming();
        {
            // The inner block closes the store while the clock runs, so closing is part of the
            // figure, and the files are free to be removed afterwards.
            cvp::standin::OstrandStore store(db.string());
            cvp::standin::LoadDemo(store, folder);
        }
        state.PauseTiming();
        // SQLite may leave its write-ahead log and shared-memory file beside the database.
        // Removing a file that isn't there is no error.
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db.string() + suffix);
        state.ResumeTiming();
    }
    state.counters["elements"] = static_cast<double>(Rooms().Elements);
}

// The room models' bytes, read once.
const std::vector<std::string>& RoomBytes() {
    // Held in memory so that the reading benchmarks measure parsing, not the disk.
    static const std::vector<std::string> files = [] {
        std::vector<std::string> out;
        for (const fs::path& f : Rooms().Files) out.push_back(ReadAll(f));
        return out;
    }();
    return files;
}
std::size_t RoomBytesSize() {
    std::size_t bytes = 0;
    for (const std::string& f : RoomBytes()) bytes += f.size();
    return bytes;
}

// Baseline: one plain pass over the room models' bytes.
void BM_PlainPassOverRoomModels(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& f : RoomBytes()) benchmark::DoNotOptimize(cvp::bench::SumWords(f.data(), f.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * RoomBytesSize()));
}

void BM_ReadLargeFacilityModels(benchmark::State& state) {
    const std::vector<std::string>& files = RoomBytes();
    const std::size_t bytes = RoomBytesSize();
    for (auto _ : state) {
        // A new model for each pass; one kept across passes would go on growing.
        cvp::k3mb::TModel model;
        for (const std::string& f : files) model.Add(cvp::k3mb::ReadStore(f.data(), f.size()));
        benchmark::DoNotOptimize(model.Size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// The largest room's model as the drawing the workspace opens.
void BM_ExportLargestRoom(benchmark::State& state) {
    fs::path largest;
    // Judged by file size, not by element count. Of equal files the first one stays.
    for (const fs::path& f : Rooms().Files)
        if (largest.empty() || fs::file_size(f) > fs::file_size(largest)) largest = f;
    const std::string bytes = ReadAll(largest);
    cvp::k3mb::TModel model;
    model.Add(cvp::k3mb::ReadStore(bytes.data(), bytes.size()));
    // Pointers into the model, which must therefore stay alive and unchanged until the loop ends.
    std::vector<const cvp::k3mb::TNode*> elements;
    // The list takes the nodes directly below each root, without the room's own node. The counter
    // below counts this list, so nodes deeper down are not in it.
    for (const cvp::k3mb::TNode* root : model.Roots())
        for (const cvp::k3mb::TNode* n : model.Children(root->Id)) elements.push_back(n);
    for (auto _ : state) {
        std::string error;
        // Each pass writes the same file again. A failed export marks the run as an error, so it
        // isn't reported as a fast time.
        if (!cvp::k3mb::ExportDrawing(model, elements, Scratch("room.qvdr"), error)) state.SkipWithError(error.c_str());
    }
    state.counters["elements"] = static_cast<double>(elements.size());
}

// Runs at normal program exit. It forms the path anew and so needs no other static to be still
// alive. The error code keeps remove_all from throwing, which in a destructor would end the
// program.
struct TCleanup {
    ~TCleanup() {
        std::error_code ec;
        fs::remove_all(Scratch("").parent_path(), ec);
    }
} cleanup;

}  // namespace

// The pass count is fixed, as it is for the load below, because one pass is long and the library
// would otherwise choose the count itself.
BENCHMARK(BM_MakeLargeFacility)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadLargeFacilityIntoStore)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainPassOverRoomModels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLargeFacilityModels)->Unit(benchmark::kMillisecond);
// CPU time is taken over all the process's threads, and wall time decides how many passes are run.
BENCHMARK(BM_ExportLargestRoom)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
