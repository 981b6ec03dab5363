// The planner against the furnished demo facility with the larger building (bin/ostrand-facility-large,
// as `make run` serves it), the Ostrand stand-in serving in this process on loopback with an added
// latency per request (the case's argument, milliseconds: a network's round trip). Run under Xvfb.
// BM_OpenLargestRoom/<latency>: the first opening of the larger building's largest room (by its
// model's size) after a login: its model exported and opened in the room workspace, sorted onto its
// levels, the axes fitted, and the room's objects bound to its cells; "open_s" the mean wall seconds
// of an opening, "requests" the requests it sent.
// BM_FirstOpenLargeProject/<latency>: CvP from its start, through the login of the demo user and the
// larger building's project chosen on its project page, with the project's check, to the project's
// tree filled, on a store fresh from the demo each time (so that each is the project's first open);
// "open_s" the mean wall seconds from the start to the filled tree, "requests" the requests sent,
// "store_load_s" the mean wall seconds of the stand-in's load of the demo into its fresh store before
// (no part of the open: what a first `make run` waits for before it serves).
#include <benchmark/benchmark.h>

#include "bench/planner/BenchStandin.h"
#include "bench/planner/PlannerDrive.h"

#include "infosystem/uOstrand.h"
#include "infosystem/uQsAuth.h"
#include "planner/main/CvP.h"
#include "standins/ostrand/DemoLoader.h"
#include "workspace/uCustomRoom.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace cvp {
namespace {

[[noreturn]] void Fail(const char* what) { bench::BenchFail("bench_planner_large", what); }

constexpr const char* kLargeProject = "Проект ВЭ КП-3 (большое здание)";
const char* const kMarks[] = {"mark301_m4", "mark301_0", "mark301_5"};

std::filesystem::path DemoFolder() { return std::filesystem::path(CVP_BIN_DIR) / "ostrand-facility-large"; }

// Per-user folders, the Qt application and the stand-in with the facility, once for the program.
struct TEnvironment {
    bench::TBenchStandin Standin{"bench-planner-large"};

    TEnvironment() {
        bench::MakeQtApplication();
        Standin.Start(DemoFolder());
    }
    ~TEnvironment() { TQsAuth::GetInstance().Disconnect(); }
    // The stand-in again on a store fresh from the demo: nothing a run wrote is left. Wall seconds
    // of the stand-in's load of the demo.
    double FreshStore() {
        const auto started = std::chrono::steady_clock::now();
        TQsAuth::GetInstance().Disconnect();
        Standin.Stop();
        Standin.Server.reset();
        Standin.Store.reset();
        for (const char* tail : {"", "-wal", "-shm"}) {
            std::error_code ec;
            std::filesystem::remove(Standin.Dir / (std::string("ostrand.db") + tail), ec);
        }
        Standin.Start(DemoFolder());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    std::string Base() const { return Standin.Server->BaseUrl(); }
    void SetLatency(int ms) { Standin.Server->SetLatencyMs(ms); }
    void ConnectForRooms() { bench::ConnectForRooms(Base()); }
};

std::unique_ptr<TEnvironment>& EnvHolder() {
    static std::unique_ptr<TEnvironment> env;
    return env;
}

TEnvironment& Env() {
    if (!EnvHolder()) EnvHolder() = std::make_unique<TEnvironment>();
    return *EnvHolder();
}

// The GUID of the larger building's room whose model file is the largest.
const std::string& LargestRoom() {
    static const std::string guid = [] {
        Env().ConnectForRooms();
        std::string best;
        std::uintmax_t bestSize = 0;
        for (const char* key : kMarks) {
            TQsObject* mark = Ostrand().QsGetQsObject(standin::DemoObjectId(key));
            if (!mark) Fail("a floor mark of the larger building is missing");
            for (TQsObject* room : mark->childrens()) {
                std::error_code ec;
                const std::uintmax_t size =
                    std::filesystem::file_size(DemoFolder() / "models" / (room->guidText() + ".k3mb"), ec);
                if (!ec && size > bestSize) {
                    bestSize = size;
                    best = room->guidText();
                }
            }
        }
        if (best.empty()) Fail("no room of the larger building has a model");
        return best;
    }();
    return guid;
}

void BM_OpenLargestRoom(benchmark::State& state) {
    const std::string& room = LargestRoom();
    Env().SetLatency(static_cast<int>(state.range(0)));
    double seconds = 0;
    std::uint64_t requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Env().ConnectForRooms();  // each opening is the first one after a login
        auto opening = std::make_unique<bench::TRoomOpening>(Ostrand().QsGetQsObject(room));
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        requests = opening->Open();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.PauseTiming();
        opening.reset();
        state.ResumeTiming();
    }
    Env().SetLatency(0);
    state.counters["open_s"] = seconds / static_cast<double>(state.iterations());
    state.counters["requests"] = static_cast<double>(requests);
}

void BM_FirstOpenLargeProject(benchmark::State& state) {
    TEnvironment& env = Env();
    double seconds = 0, loads = 0;
    std::size_t requests = 0;
    for (auto _ : state) {
        loads += env.FreshStore();
        env.SetLatency(static_cast<int>(state.range(0)));
        bench::TRequestLog log;
        const double run = bench::StartToTree(env.Standin.Dir / "cvp.lock", env.Base(), kLargeProject, &log).Seconds;
        state.SetIterationTime(run);
        seconds += run;
        requests = log.Requests.size();
        env.SetLatency(0);
    }
    state.counters["open_s"] = seconds / static_cast<double>(state.iterations());
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["store_load_s"] = loads / static_cast<double>(state.iterations());
}

BENCHMARK(BM_OpenLargestRoom)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstOpenLargeProject)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace

// The server stopped and its folder removed, then the program's end as CvP's main has it.
void EndBench() {
    EnvHolder().reset();
    EndCvPProcess();
}

}  // namespace cvp

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    cvp::EndBench();
    return 0;
}
