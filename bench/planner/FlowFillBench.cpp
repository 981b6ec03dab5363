// The flow fill of a room with 10 000 facility elements against the Ostrand stand-in's demo, served
// in this process on loopback. Room 002 of the demo gets 10 000 pipelines (a specific activity and a
// primary waste category each; by turns a material that the morphology handbook knows, a morphology
// of their own, a category no flow holds, and no activity) and a room solution; a TK variant of it
// holds the demo's four waste flows.
// BM_FlowFill10000: one re-fill of that TK variant (the previous fill's assignment cleared, the
// walk, the rows written). Baseline BM_FlowFillRequestsAlone: as many plain requests of the client
// (one object each, on the connection made before) as one re-fill sends. Both report the requests
// ("requests"); the fill's own share is 1 - baseline / fill. The stand-in serves on threads of its
// own, so the CPU time is the client thread's: the fill's code and the client's requests.
#include <benchmark/benchmark.h>

#include "bench/planner/BenchStandin.h"

#include "infosystem/QsHttp.h"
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

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace cvp {
namespace {

[[noreturn]] void Fail(const char* what) { bench::BenchFail("bench_planner_flowfill", what); }

constexpr int kElements = 10000;

using standin::DemoAttributeId;
using standin::DemoClassId;
using standin::DemoObjectId;
using standin::Json;

// Room 002 with its pipelines and a room solution of the demo project's building 101.
void AddBenchRoom(standin::OstrandStore& store) {
    const std::string room = DemoObjectId("room101_002");
    const standin::UserRef owner{1, "Администратор"};
    store.InTransaction([&] {
        const std::string solution = store.AddObject(
            "", "002 Помещение теплообменников", DemoClassId("roomDesignSolutions"), DemoObjectId("prjBld101"), owner);
        store.SetValue(solution, DemoAttributeId("site"), Json{{"Id", room}});
        store.SetValue(solution, DemoAttributeId("buildingDesignSolutionsAtt"),
                       Json{{"Id", DemoObjectId("prjBld101")}});
        const char* categories[] = {"catVLLW", "catLLW", "catVLLW", "catILW"};
        for (int i = 0; i < kElements; ++i) {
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
        Standin.Start(std::filesystem::path(CVP_BIN_DIR) / "ostrand-demo", AddBenchRoom);
        Ostrand().AddRequiredConsts({"Room"}, {}, {"oVEProject", "room101_002"});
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

// The bench room's solution with a TK variant that holds the demo's four waste flows.
struct TBenchVariant {
    std::unique_ptr<TCvPRoomWork> Room;
    TCvPTKFlow* Flow = nullptr;

    TBenchVariant() {
        Env();
        auto solutions = TQsCache::SearchUnderByLink(ModelObject("oVEProject")->guidText(), "roomDesignSolutions",
                                                     "site", DemoObjectId("room101_002"));
        if (!solutions || !solutions->first()) Fail("the bench room has no solution");
        Room = std::make_unique<TCvPRoomWork>(nullptr, solutions->first());
        TTKFlowProperties properties;
        properties.Name = "Потоки РАО: 10 000 элементов";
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
    // One fill; the requests it sent.
    std::uint64_t Fill() const {
        TFlowfillSummary summary;
        TCvPTKFlowFillProperties properties;
        const std::uint64_t before = HttpRequestCount();
        Flow->Autofill(properties, nullptr, &summary);
        const std::uint64_t sent = HttpRequestCount() - before;
        if (summary.GetSummary(TFlowfillSummaryType::fstDistributed).empty()) Fail("the fill distributed nothing");
        return sent;
    }
};

// The variant with a first fill done, so that every measured fill clears an assignment as big as
// the one it writes (a re-fill, as users run it).
TBenchVariant& Variant() {
    static TBenchVariant variant = [] {
        TBenchVariant v;
        v.Fill();
        return v;
    }();
    return variant;
}

std::uint64_t gRefillRequests = 0;  // the requests of the last measured fill

void BM_FlowFill10000(benchmark::State& state) {
    Variant();
    for (auto _ : state) gRefillRequests = Variant().Fill();
    state.counters["requests"] = static_cast<double>(gRefillRequests);
}

void BM_FlowFillRequestsAlone(benchmark::State& state) {
    if (gRefillRequests == 0) gRefillRequests = Variant().Fill();  // run alone
    const std::string room = DemoObjectId("room101_002");
    for (auto _ : state)
        for (std::uint64_t i = 0; i < gRefillRequests; ++i) benchmark::DoNotOptimize(ApiGetObject(QsApiTail::Id(room)));
    state.counters["requests"] = static_cast<double>(gRefillRequests);
}

BENCHMARK(BM_FlowFill10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_FlowFillRequestsAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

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
