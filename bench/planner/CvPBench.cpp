// The planner against the Ostrand stand-in's demo, served in this process on loopback, and the
// model-store stand-in. Run under Xvfb.
// BM_StartToProjectTree: the program's start (RunCvP: the window, the OpenGL check, the application
// object, every command registered, the window shown) through the login of the demo user, the
// check of the demo project and the project tree's first level filled (the login dialog filled and
// confirmed as a user does it); timed until the tree is filled and the window bears the project's
// name. The close after it is reported apart ("close_ms", each iteration's mean).
// Baseline BM_StartRequestsAlone: the very requests such a start sends (recorded from one, the
// login's included), sent again one after another on their own, each getting the answer it got.
// BM_StartFromProcess: the same start from a process's start: a fresh child process of this program
// (--child-start) runs CvP as its main does (no Qt application, fonts or connection before, empty
// shader caches) to the tree filled; wall seconds from its spawn ("start_s"), and beside them the
// requests that child sent, sent again alone in it once the program had ended ("alone_s";
// "to_requests" is the ratio). A start that finds the project lacking its folders makes them; one
// start before the measured ones does that, as for BM_StartToProjectTree.
// BM_OpenDemoRoom3D: the first opening of room 001's model in the room workspace (the export with
// the building's axes, the drawing opened, sorted onto its levels, the axes fitted, saved, and
// the room's objects bound to its cells). Baseline BM_RoomRequestsAndModelLoad: as many plain
// requests as the opening sends and the exported drawing loaded alone.
// Each case reports the requests it sends ("requests"); the planner's own share of a case is
// 1 - baseline / case.
#include <benchmark/benchmark.h>

#include "bench/planner/BenchStandin.h"
#include "bench/planner/PlannerDrive.h"
#include "bench/support/FreshCaches.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/Clock.h"
#include "engine/app/seams/SettingsStore.h"
#include "infosystem/QsHttp.h"
#include "infosystem/QsSettings.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsApi.h"
#include "infosystem/uQsAuth.h"
#include "infosystem/uQsK3mb.h"
#include "infrastructure/MessageBus2.h"
#include "planner/main/CvP.GUI.Main.h"
#include "planner/main/CvP.h"
#include "planner/main/PlannerAppUi.h"
#include "planner/model/gui/CvP.Dialog.ValidateErrorTable.h"
#include "planner/model/gui/CvP.GUI.LoginForm.h"
#include "planner/views/uCvAxies.h"
#include "planner/kit/CvP.Common.BaseForm.h"
#include "platform/Dispatcher.h"
#include "platform/IniFile.h"
#include "platform/Process.h"
#include "platform/QtDispatcher.h"
#include "standins/ostrand/Accounts.h"
#include "standins/ostrand/Crypto.h"
#include "standins/ostrand/DemoLoader.h"
#include "standins/ostrand/OstrandServer.h"
#include "standins/ostrand/OstrandStore.h"
#include "workspace/FacilityElementClasses.h"
#include "workspace/uCustomRoom.h"
#include "workspace/uCvWorkspace.h"

#include <QApplication>
#include <QComboBox>
#include <QTreeWidget>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace cvp {
namespace {

[[noreturn]] void Fail(const char* what) { bench::BenchFail("bench_planner", what); }

constexpr const char* kUser = bench::kBenchUser;
constexpr const char* kPassword = bench::kBenchPassword;

// Per-user folders, the Qt application and the stand-in with the demo, once for the program.
struct TEnvironment {
    bench::TBenchStandin Standin{"bench-planner"};
    std::string Base;
    // The connection has the planner's room classes (another case's connection has not).
    bool RoomClasses = false;

    TEnvironment() {
        bench::MakeQtApplication();
        Standin.Start(std::filesystem::path(CVP_BIN_DIR) / "ostrand-demo");
        Base = Standin.Server->BaseUrl();
    }
    ~TEnvironment() { TQsAuth::GetInstance().Disconnect(); }
    // No connection, so no room classes either: the room cases connect again after this.
    void Disconnect() {
        RoomClasses = false;
        TQsAuth::GetInstance().Disconnect();
    }
    void Connect() {
        Disconnect();
        TQsAuth::GetInstance().SetParamsAndConnect("Демо", Base, kUser, kPassword);
        if (!TQsAuth::GetInstance().Connected()) Fail("the demo user is not connected");
    }
    static TQsObject* Object(const char* key) { return Ostrand().QsGetQsObject(standin::DemoObjectId(key)); }
};

std::unique_ptr<TEnvironment>& EnvHolder() {
    static std::unique_ptr<TEnvironment> env;
    return env;
}

TEnvironment& Env() {
    if (!EnvHolder()) EnvHolder() = std::make_unique<TEnvironment>();
    return *EnvHolder();
}

// --- the start ------------------------------------------------------------------------------------

constexpr const char* kProjectName = "Проект ВЭ ИР-50 (демонстрационный)";

// One start of the program: the time to the filled tree, the close after it, and the requests
// sent until the tree was filled (with the status each got).
struct TStartRun {
    double Seconds = 0;
    double CloseSeconds = 0;
    std::vector<THttpRequest> Requests;
    std::vector<int32_t> Statuses;
};

using bench::DriveLoginToTree;
using bench::TRequestLog;

// A request that changes nothing on the server: a read, a search (a POST read as a GET) or the login.
bool ChangesNothing(const THttpRequest& request) {
    if (request.Method == "GET" || request.Url.ends_with("/connect/token")) return true;
    return request.Method == "POST" && std::find(request.Headers.begin(), request.Headers.end(),
                                                 "X-HTTP-Method-Override: GET") != request.Headers.end();
}

// The recorded requests sent again, one after another, on a connection of their own; each must get
// the status it got in the start. Wall seconds. A start that changed the project (the check makes
// the folders a project lacks, the first time) is not sent again: its changes would be made twice.
double SendAlone(const std::vector<THttpRequest>& requests, const std::vector<int32_t>& statuses) {
    if (!std::all_of(requests.begin(), requests.end(), ChangesNothing))
        Fail("the recorded start changed the project: its requests are not sent again");
    const auto started = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < requests.size(); ++i)
        if (HttpExecute(requests[i]).Status != statuses[i]) Fail("a request of the start got another answer alone");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// Runs the program from its start until the demo project's tree is filled, then lets it close. The
// login dialog is filled and confirmed as the user does it, and its project page confirmed.
TStartRun StartToProjectTree(bool record) {
    TEnvironment& env = Env();
    env.Disconnect();
    TRequestLog log;
    const bench::TDrivenStart start =
        bench::StartToTree(env.Standin.Dir / "cvp.lock", env.Base, kProjectName, record ? &log : nullptr);
    TStartRun run;
    run.Seconds = start.Seconds;
    run.CloseSeconds = start.CloseSeconds;
    run.Requests = std::move(log.Requests);
    run.Statuses = std::move(log.Statuses);
    return run;
}

// The requests of a start after a first one (whose caches the later starts find filled).
const TStartRun& RecordedStart() {
    static const TStartRun run = [] {
        StartToProjectTree(false);
        return StartToProjectTree(true);
    }();
    return run;
}

void BM_StartToProjectTree(benchmark::State& state) {
    const std::size_t requests = RecordedStart().Requests.size();
    double closing = 0;
    for (auto _ : state) {
        const TStartRun run = StartToProjectTree(false);
        state.SetIterationTime(run.Seconds);
        closing += run.CloseSeconds;
    }
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["close_ms"] = 1000 * closing / static_cast<double>(state.iterations());
}

// The recorded requests of a start sent again, one after another, on a connection of their own;
// each must get the status it got in the start.
void BM_StartRequestsAlone(benchmark::State& state) {
    const TStartRun& recorded = RecordedStart();
    Env().Disconnect();
    for (auto _ : state) state.SetIterationTime(SendAlone(recorded.Requests, recorded.Statuses));
    state.counters["requests"] = static_cast<double>(recorded.Requests.size());
}

// --- the start from a process's start --------------------------------------------------------------

// What a child says on its standard output: kFilledLine once the tree is filled, then "alone <seconds>
// <requests>" once the requests it sent until then were sent again alone.
constexpr char kFilledLine[] = "filled\n";

void Say(const std::string& line) {
    if (::write(STDOUT_FILENO, line.data(), line.size()) < 0) std::_Exit(1);
}

// A child's start: CvP as its main runs it, in a process where nothing ran before (no Qt application,
// no connection, no fonts), through the login of the demo user to the tree filled; then, with the
// program ended, the requests it sent until the tree was filled sent again alone. Ends the process.
[[noreturn]] void RunStartChild(const std::string& base, const std::string& lockFile) {
    TRequestLog log;
    log.Record();
    TCvPStartOptions options;
    options.LockFile = lockFile;
    options.OnStarted = DriveLoginToTree(base, kProjectName, [&log] {
        log.Stop();
        Say(kFilledLine);
    });
    int argc = 1;
    char name[] = "CvP";
    char* argv[] = {name, nullptr};
    const int result = RunCvP(argc, argv, options);
    SetHttpObserver(nullptr);
    if (result != 0 || !log.Filled) Fail("CvP did not start");
    TQsAuth::GetInstance().Disconnect();
    const double alone = SendAlone(log.Requests, log.Statuses);
    char line[64];
    std::snprintf(line, sizeof line, "alone %.6f %zu\n", alone, log.Requests.size());
    Say(line);
    std::_Exit(0);
}

struct TChildStart {
    double Seconds = -1;  // from the spawn to the tree filled
    double Alone = -1;    // its requests sent alone
    double Requests = 0;
};

// One child started on the stand-in: wall seconds from its spawn until it says the tree is filled,
// and what its requests took alone. The child begins with empty caches of its own (the driver's
// compiled shaders, Qt's): what an earlier start left on the disk is no part of a later one.
TChildStart StartChild() {
    TEnvironment& env = Env();
    static int n = 0;
    const TFreshCaches caches(env.Standin.Dir / ("cache" + std::to_string(++n)));
    TChildStart result;
    int fds[2];
    if (::pipe(fds) != 0) Fail("no pipe");
    std::string said;
    pid_t pid = -1;
    {
        TSpawnOptions spawn;
        spawn.StdOut = fds[1];
        int error = 0;
        const auto started = std::chrono::steady_clock::now();
        pid = SpawnProcess("/proc/self/exe",
                           {"bench_planner", "--child-start", env.Base, (env.Standin.Dir / "cvp.lock").string()}, error,
                           spawn);
        ::close(fds[1]);
        char buf[128];
        bool filled = false;
        // A child that hangs is ended after a minute.
        const auto deadline = started + std::chrono::seconds(60);
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd wait{fds[0], POLLIN, 0};
            if (pid < 0 || left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
                if (pid > 0) ::kill(pid, SIGKILL);
                break;
            }
            const ssize_t got = ::read(fds[0], buf, sizeof buf);
            if (got <= 0) break;
            said.append(buf, static_cast<std::size_t>(got));
            if (!filled && said.find(kFilledLine) != std::string::npos) {
                result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
                filled = true;
            }
        }
        ::close(fds[0]);
    }
    const int code = pid < 0 ? -1 : WaitChild(pid, 60000);
    std::size_t requests = 0;
    const std::size_t at = said.find("alone ");
    if (code != 0 || result.Seconds < 0 || at == std::string::npos ||
        std::sscanf(said.c_str() + at, "alone %lf %zu", &result.Alone, &requests) != 2)
        Fail("the child's start did not reach the filled tree");
    result.Requests = static_cast<double>(requests);
    return result;
}

void BM_StartFromProcess(benchmark::State& state) {
    // A first start checks the demo project and makes the folders it lacks; the starts measured find
    // them, as in BM_StartToProjectTree.
    static const bool prepared = (StartToProjectTree(false), true);
    static_cast<void>(prepared);
    double seconds = 0, alone = 0, requests = 0;
    for (auto _ : state) {
        const TChildStart child = StartChild();
        state.SetIterationTime(child.Seconds);
        seconds += child.Seconds;
        alone += child.Alone;
        requests = child.Requests;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["start_s"] = seconds / n;
    state.counters["alone_s"] = alone / n;
    state.counters["to_requests"] = alone > 0 ? seconds / alone : 0;
    state.counters["requests"] = requests;
}

// --- the room in 3D -------------------------------------------------------------------------------

// The demo room 001 before its first opening.
struct TRoomOpening : bench::TRoomOpening {
    TRoomOpening() : bench::TRoomOpening(TEnvironment::Object("room101_001")) {}
};

// A fresh connection with the planner's room and facility-element classes.
void ConnectForRooms() {
    Env().Disconnect();
    bench::ConnectForRooms(Env().Base);
    Env().RoomClasses = true;
}

// The cases run in any order: a case that connected in between leaves no room classes.
void KeepRoomConnection() {
    if (!Env().RoomClasses) ConnectForRooms();
}

struct TRoomCounts {
    std::uint64_t Requests = 0;
    std::filesystem::path Exported;  // a copy of the drawing as exported
};

const TRoomCounts& RoomCounts() {
    static const TRoomCounts counts = [] {
        TRoomCounts c;
        ConnectForRooms();
        {
            TRoomOpening opening;
            c.Requests = opening.Open();
        }
        // The drawing as the export writes it: exported once more, not opened.
        TRoomOpening again;
        again.Ws->SetRoom(again.Room);
        c.Exported = Env().Standin.Dir / "exported.qvdr";
        std::filesystem::copy_file(again.Drawing, c.Exported, std::filesystem::copy_options::overwrite_existing);
        return c;
    }();
    return counts;
}

void BM_OpenDemoRoom3D(benchmark::State& state) {
    const TRoomCounts& counts = RoomCounts();
    KeepRoomConnection();
    for (auto _ : state) {
        state.PauseTiming();
        auto opening = std::make_unique<TRoomOpening>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(opening->Open());
        state.PauseTiming();
        opening.reset();
        state.ResumeTiming();
    }
    state.counters["requests"] = static_cast<double>(counts.Requests);
}

void BM_RoomRequestsAndModelLoad(benchmark::State& state) {
    const TRoomCounts& counts = RoomCounts();
    KeepRoomConnection();
    const std::string room = standin::DemoObjectId("room101_001");
    for (auto _ : state) {
        for (std::uint64_t i = 0; i < counts.Requests; ++i) benchmark::DoNotOptimize(ApiGetObject(QsApiTail::Id(room)));
        TPLFile model(ft3D);
        if (!model.LoadFromFile(counts.Exported.string(), false, false)) Fail("the exported drawing does not load");
        benchmark::DoNotOptimize(model.Count());
    }
    state.counters["requests"] = static_cast<double>(counts.Requests);
}

BENCHMARK(BM_StartToProjectTree)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_StartRequestsAlone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_StartFromProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_OpenDemoRoom3D)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RoomRequestsAndModelLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

// The server stopped and its folder removed, then the program's end as CvP's main has it.
void EndBench() {
    EnvHolder().reset();
    EndCvPProcess();
}

}  // namespace cvp

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--child-start") == 0) cvp::RunStartChild(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    cvp::EndBench();
    return 0;
}
