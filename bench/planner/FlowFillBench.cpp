// The flow fill of a room with many facility elements against the Ostrand stand-in's demo, served
// in this process on loopback. Rooms 102, 101 and 002 of the demo get 2 500, 5 000 and 10 000
// pipelines (a specific activity and a primary waste category each; by turns a material that the
// morphology handbook knows, a morphology of their own, a category no flow holds, and no activity)
// and a room solution each; a TK variant of each solution holds the demo's four waste flows.
// BM_FlowFill10000: one re-fill of the 10 000 room's TK variant (the previous fill's assignment
// cleared, the walk, the rows written). Baseline BM_FlowFillRequestsAlone: the requests of the last
// measured fill sent again, as they stand, by the client's JSON request routine (each answer read and
// parsed): the same kinds, bodies and numbers of reads, searches and writes, so the server's work
// is in both, in the same order, and the writes the fill sends concurrently go concurrently over
// as many connections (the rows one after the other, as the fill creates them). Only the rows differ: the replay deletes the rows that are there
// (the last run's) where the fill deleted the previous ones, creates each row the fill created
// again and sends the requests on it to the new one; so the TK variant ends as a fill leaves it,
// and the next run, fill or replay, clears as many rows. Both report the requests ("requests"); the fill's
// own share is 1 - baseline / fill. The stand-in serves on threads of its own, so the CPU time is
// the client thread's: the fill's code and the client's requests.
// The last argument is the stand-in's added latency per request in milliseconds (0: plain
// loopback; 20: a network's round trip); BM_FlowFillSeconds/<elements>/<latency> reports one
// re-fill's wall seconds ("fill_s").
#include <benchmark/benchmark.h>

#include "bench/planner/BenchStandin.h"

#include "infosystem/QsHttp.h"
#include "infosystem/QsJson.h"
#include "infosystem/QsSettings.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsApi.h"
#include "infosystem/uQsAuth.h"
#include "infosystem/uQsObjectList.h"
#include "planner/model/CvP.App.FlowFill.Journals.h"
#include "planner/views/CvP.APP.Room.h"
#include "platform/IniFile.h"
#include "standins/ostrand/Accounts.h"
#include "standins/ostrand/Crypto.h"
#include "standins/ostrand/DemoLoader.h"
#include "standins/ostrand/OstrandServer.h"
#include "standins/ostrand/OstrandStore.h"
#include "workspace/uCustomRoom.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace cvp {
namespace {

[[noreturn]] void Fail(const char* what) { bench::BenchFail("bench_planner_flowfill", what); }

// The rooms that get the bench's pipelines, by their number of pipelines.
struct TBenchRoom {
    int Elements;
    const char* Room;
};
constexpr TBenchRoom kRooms[] = {{2500, "room101_102"}, {5000, "room101_101"}, {10000, "room101_002"}};

const char* RoomOf(int elements) {
    for (const TBenchRoom& room : kRooms)
        if (room.Elements == elements) return room.Room;
    Fail("no bench room of that size");
}

using standin::DemoAttributeId;
using standin::DemoClassId;
using standin::DemoObjectId;
using standin::Json;

// A room with its pipelines and a room solution of the demo project's building 101.
void AddBenchRoom(standin::OstrandStore& store, const TBenchRoom& bench) {
    const std::string room = DemoObjectId(bench.Room);
    const standin::UserRef owner{1, "Администратор"};
    store.InTransaction([&] {
        const std::string solution =
            store.AddObject("", std::string(bench.Room) + ": решение", DemoClassId("roomDesignSolutions"),
                            DemoObjectId("prjBld101"), owner);
        store.SetValue(solution, DemoAttributeId("site"), Json{{"Id", room}});
        store.SetValue(solution, DemoAttributeId("buildingDesignSolutionsAtt"),
                       Json{{"Id", DemoObjectId("prjBld101")}});
        const char* categories[] = {"catVLLW", "catLLW", "catVLLW", "catILW"};
        for (int i = 0; i < bench.Elements; ++i) {
            const std::string id =
                store.AddObject("", "Трубопровод Т-" + std::to_string(i + 1), DemoClassId("Pipeline"), room, owner);
            if (i % 50 != 49) store.SetValue(id, DemoAttributeId("calculatedSpecificActivity"), 1.0 + i % 7);
            store.SetValue(id, DemoAttributeId("estimatedPrimaryWasteCategory"),
                           Json{{"Id", DemoObjectId(categories[i % 4])}});
            if (i % 2 == 0)
                store.SetValue(id, DemoAttributeId("anMaterial"), Json{{"Id", DemoObjectId("matSteel")}});
            else
                store.SetValue(id, DemoAttributeId("morphologyWaste"), Json{{"Id", DemoObjectId("morphMetal")}});
            store.SetValue(id, DemoAttributeId("Unmounted"), Json{{"Id", DemoObjectId("oiaeNo")}});
        }
    });
}

// Per-user folders and the stand-in with the demo and the bench room, once for the program.
struct TEnvironment {
    bench::TBenchStandin Standin{"bench-flowfill"};

    TEnvironment() {
        Standin.Start(std::filesystem::path(CVP_BIN_DIR) / "ostrand-demo", [](standin::OstrandStore& store) {
            for (const TBenchRoom& room : kRooms) AddBenchRoom(store, room);
        });
        std::vector<std::string> consts{"oVEProject"};
        for (const TBenchRoom& room : kRooms) consts.push_back(room.Room);
        Ostrand().AddRequiredConsts({"Room"}, {}, consts);
        TQsAuth::GetInstance().SetParamsAndConnect("Демо", Standin.Server->BaseUrl(), bench::kBenchUser,
                                                   bench::kBenchPassword);
        if (!TQsAuth::GetInstance().Connected()) Fail("the demo user is not connected");
        Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TDesignRoom>(), "Room", {}, {});
        RegisterPlannerWorkClasses();
    }
};

TEnvironment& Env() {
    static TEnvironment env;
    return env;
}

// A request of a fill, with the collection item and link it created (empty when none).
struct TRecorded {
    TApiRequestRecord Request;
    std::string CreatedItem, CreatedLink;
};

// "api/objects/{owner}/collections?..." adds an item; "api/objects/{owner}/collections/{link}"
// names one.
constexpr std::string_view kObjects = "api/objects/";
constexpr std::string_view kCollections = "/collections";
bool IsCollectionItemPath(const std::string& path) {
    const std::size_t at = path.find(kCollections);
    return path.rfind(kObjects, 0) == 0 && at != std::string::npos &&
           (at + kCollections.size() == path.size() || path[at + kCollections.size()] == '?');
}
bool IsCollectionLinkPath(const std::string& path) {
    const std::size_t at = path.find(std::string(kCollections) + "/");
    return path.rfind(kObjects, 0) == 0 && at != std::string::npos && path.find('?') == std::string::npos;
}

// The path with every identifier of `replaced` put for its replacement (counted in `count`);
// identifiers stand after a '/', '=' or '&'.
std::string Substituted(const std::string& path, const std::unordered_map<std::string, std::string>& replaced,
                        std::size_t& count) {
    constexpr std::size_t kGuidLength = 36;
    std::string result;
    std::size_t from = 0;
    for (std::size_t at = 1; at + kGuidLength <= path.size(); ++at) {
        const char before = path[at - 1];
        if (before != '/' && before != '=' && before != '&') continue;
        auto found = replaced.find(path.substr(at, kGuidLength));
        if (found == replaced.end()) continue;
        result.append(path, from, at - from).append(found->second);
        ++count;
        from = at + kGuidLength;
        at = from;
    }
    return result.append(path, from, std::string::npos);
}

std::string LinkPath(const std::string& addPath, const std::string& link) {
    return addPath.substr(0, addPath.find(kCollections)) + std::string(kCollections) + "/" + link;
}

// Link paths ("api/objects/{owner}/collections/{link}") of the rows the last run (fill or replay)
// created: the rows the TK variant holds now.
using TRows = std::vector<std::string>;

// Requests sent by a bounded set of threads, as many as the client's concurrent writes use.
class TReplayPool {
public:
    ~TReplayPool() { Flush(); }
    void Send(const TApiRequestRecord& request, std::string path) {
        {
            std::lock_guard guard(FLock);
            FQueue.push_back({&request, std::move(path)});
            if (FThreads.size() < TOstrand::kConcurrentRequests) FThreads.emplace_back([this] { Work(); });
        }
        FQueued.notify_one();
    }
    // Waits for every request sent.
    void Flush() {
        {
            std::lock_guard guard(FLock);
            FClosing = true;
        }
        FQueued.notify_all();
        for (std::thread& thread : FThreads) thread.join();
        FThreads.clear();
        FClosing = false;
        if (FFailed) Fail("a replayed request failed");
    }

private:
    void Work() {
        std::unique_lock guard(FLock);
        for (;;) {
            FQueued.wait(guard, [&] { return FClosing || !FQueue.empty(); });
            if (FQueue.empty()) return;
            auto [request, path] = std::move(FQueue.front());
            FQueue.pop_front();
            guard.unlock();
            bool answered = false;
            try {
                answered = ApiRequest(path, request->Method, request->ContentType, request->Body, request->Headers)
                               .has_value();
            } catch (...) {}
            guard.lock();
            if (!answered) FFailed = true;
        }
    }
    std::mutex FLock;
    std::condition_variable FQueued;
    std::deque<std::pair<const TApiRequestRecord*, std::string>> FQueue;
    std::vector<std::thread> FThreads;
    bool FClosing = false, FFailed = false;
};

// Sends a fill's requests again (see the top of the file) on the TK variant that holds `currentRows`,
// which become the replay's rows; the requests sent. As the fill sends them, the removals of rows
// and the links of elements into rows go concurrently over a bounded pool, while the rows are
// created one after the other; any other request waits for those before it.
std::uint64_t Replay(const std::vector<TRecorded>& requests, TRows& currentRows) {
    const std::uint64_t before = HttpRequestCount();
    std::unordered_map<std::string, std::string> rows;  // the fill's item GUIDs and links -> the replay's
    std::vector<std::string> created;                   // the replay's new rows, as paths of their links
    std::size_t deleted = 0;
    std::size_t redirected = 0;  // requests sent to a new row in place of the fill's
    TReplayPool pool;
    auto send = [](const TApiRequestRecord& r, const std::string& path) {
        std::optional<TQsJson> answer = ApiRequest(path, r.Method, r.ContentType, r.Body, r.Headers);
        if (!answer) Fail("a replayed request failed");
        return *answer;
    };
    for (const TRecorded& recorded : requests) {
        const TApiRequestRecord& r = recorded.Request;
        if (r.Method == "DELETE" && IsCollectionLinkPath(r.Path)) {
            if (deleted == currentRows.size()) Fail("the fill deleted more rows than the TK variant holds");
            pool.Send(r, currentRows[deleted++]);
            continue;
        }
        const std::string path = Substituted(r.Path, rows, redirected);
        if (r.Method == "POST" && r.Path.find("/refCollections?") != std::string::npos) {
            pool.Send(r, path);
            continue;
        }
        if (recorded.CreatedItem.empty()) {
            pool.Flush();
            send(r, path);
            continue;
        }
        TQsJson answer = send(r, path);
        const std::string item = QsJsonText(answer.value("Object", TQsJson::object()), "Id");
        const std::string link = QsJsonText(answer, "Id");
        if (item.empty() || link.empty()) Fail("a replayed row was not created");
        rows[recorded.CreatedItem] = item;
        rows[recorded.CreatedLink] = link;
        created.push_back(LinkPath(path, link));
    }
    pool.Flush();
    if (deleted != currentRows.size()) Fail("the fill deleted fewer rows than the TK variant holds");
    if (redirected < created.size()) Fail("the requests on the fill's rows did not go to the new ones");
    currentRows = std::move(created);
    return HttpRequestCount() - before;
}

// A bench room's solution with a TK variant that holds the demo's four waste flows.
struct TBenchVariant {
    std::unique_ptr<TCvPRoomWork> Room;
    TCvPTKFlow* Flow = nullptr;
    TRows CurrentRows;

    explicit TBenchVariant(int elements) {
        Env();
        auto solutions = TQsCache::SearchUnderByLink(ModelObject("oVEProject")->guidText(), "roomDesignSolutions",
                                                     "site", DemoObjectId(RoomOf(elements)));
        if (!solutions || !solutions->first()) Fail("the bench room has no solution");
        Room = std::make_unique<TCvPRoomWork>(nullptr, solutions->first());
        TTKFlowProperties properties;
        properties.Name = "Потоки РАО: " + std::to_string(elements) + " элементов";
        Flow = Room->NewTKFlow(properties);
        if (!Flow) Fail("no TK variant");
        TQsObject* obj = Flow->Obj();
        obj->SetQsObjectLink(ModelAttGuid("wasteStreamSolutionVariantAtt"), obj);
        for (const char* flow : {"wfMetalVLLW", "wfCablesLLW", "wfOtherVLLW", "wfMetalLLW"}) {
            TQsObjCollectionObjects* items = obj->GetObjectsCollection(ModelAttGuid("wasteFlowCollection"));
            items->newItem()->SetQsObjectLink(ModelAttGuid("wasteStream"), ModelObject(flow));
            if (!items->CreateNewItem()) Fail("no waste flow in the TK variant");
        }
    }
    // One fill; the requests it sent, each with what it created (a collection item and its link).
    std::vector<TRecorded> Fill() {
        TFlowfillSummary summary;
        TCvPTKFlowFillProperties properties;
        std::vector<TRecorded> sent;
        std::mutex lock;  // the clearing runs on the thread pool
        ApiObserveRequests([&](const TApiRequestRecord& request, const std::optional<TQsJson>& answer) {
            TRecorded recorded{request, {}, {}};
            if (request.Method == "POST" && IsCollectionItemPath(request.Path) && answer && answer->is_object()) {
                recorded.CreatedItem = QsJsonText(answer->value("Object", TQsJson::object()), "Id");
                recorded.CreatedLink = QsJsonText(*answer, "Id");
            }
            std::lock_guard guard(lock);
            sent.push_back(std::move(recorded));
        });
        const std::uint64_t before = HttpRequestCount();
        Flow->Autofill(properties, nullptr, &summary);
        const std::uint64_t count = HttpRequestCount() - before;
        ApiObserveRequests({});
        if (summary.GetSummary(TFlowfillSummaryType::fstDistributed).empty()) Fail("the fill distributed nothing");
        if (count != sent.size()) Fail("the fill sent requests past the JSON request routine");
        CurrentRows.clear();
        for (const TRecorded& recorded : sent)
            if (!recorded.CreatedItem.empty())
                CurrentRows.push_back(LinkPath(recorded.Request.Path, recorded.CreatedLink));
        return sent;
    }
};

// The variant of a bench room with a first fill done, so that every measured fill clears an
// assignment as big as the one it writes (a re-fill, as users run it).
TBenchVariant& Variant(int elements) {
    static std::map<int, std::unique_ptr<TBenchVariant>> variants;
    std::unique_ptr<TBenchVariant>& variant = variants[elements];
    if (!variant) {
        variant = std::make_unique<TBenchVariant>(elements);
        variant->Fill();
    }
    return *variant;
}

constexpr int kLargest = 10000;
std::vector<TRecorded> gRefill;  // the requests of the last measured fill of the largest room

// The stand-in's latency for a case, back to none when the case ends.
struct TLatency {
    explicit TLatency(int64_t ms) { Env().Standin.Server->SetLatencyMs(int(ms)); }
    ~TLatency() { Env().Standin.Server->SetLatencyMs(0); }
};

void BM_FlowFill10000(benchmark::State& state) {
    TBenchVariant& variant = Variant(kLargest);
    TLatency latency(state.range(0));
    for (auto _ : state) gRefill = variant.Fill();
    state.counters["requests"] = static_cast<double>(gRefill.size());
}

void BM_FlowFillRequestsAlone(benchmark::State& state) {
    TBenchVariant& variant = Variant(kLargest);
    if (gRefill.empty()) gRefill = variant.Fill();  // run alone
    TLatency latency(state.range(0));
    std::uint64_t sent = 0;
    for (auto _ : state) sent = Replay(gRefill, variant.CurrentRows);
    if (sent != gRefill.size()) Fail("the replay sent not as many requests as the fill");
    state.counters["requests"] = static_cast<double>(sent);
}

// One re-fill's wall seconds of the room of the first argument's elements, at the latency of the
// second.
void BM_FlowFillSeconds(benchmark::State& state) {
    TBenchVariant& variant = Variant(int(state.range(0)));
    TLatency latency(state.range(1));
    double seconds = 0;
    std::size_t requests = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        requests = variant.Fill().size();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["fill_s"] = seconds;
    state.counters["requests"] = static_cast<double>(requests);
}

BENCHMARK(BM_FlowFill10000)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_FlowFillRequestsAlone)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_FlowFillSeconds)
    ->ArgsProduct({{2500, 5000, kLargest}, {0, 20}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

// The server stopped and the folder removed, then the process ends without running the destructors
// of the client's singletons.
void EndBench() {
    TQsAuth::GetInstance().Disconnect();
    TEnvironment& env = Env();
    env.Standin.Stop();
    std::error_code ec;
    std::filesystem::remove_all(env.Standin.Dir, ec);
}

}  // namespace cvp

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    cvp::EndBench();
    std::fflush(nullptr);
    std::_Exit(0);
}
