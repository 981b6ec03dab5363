// A search answer of 10 000 objects (100 pages of 100, about 28 MB) converted into client
// objects, beside a plain `nlohmann::json::parse` of the same page texts. The conversion is
// what the facade does with the answer texts of a search: each page parsed as the client
// parses answers, merged into the paged result, then the objects built (a fresh store) or
// updated (the store holds them already). The structure (one class of 17 value
// attributes of every scalar type) is built in-process, as a connection would build it.
#include <benchmark/benchmark.h>

#include "infosystem/QsJson.h"
#include "infosystem/uEntities.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsApi.h"
#include "infosystem/uQsCustomTypes.h"
#include "infrastructure/MessageBus2.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace cvp;

// Keep this a multiple of kPageSize: Pages() writes whole pages, so 10050 would give 101 pages
// with 10100 objects, and the searches would no longer count kObjects.
constexpr int kObjects = 10000;
constexpr int kPageSize = 100;
const char* kClassGuid = "3f2a1b00-0000-4000-8000-000000000001";

// Makes a repeatable id from a kind and a number: Guid(1, 255) is
// 5a000001-00ff-4001-8000-0000000000ff. The second group wraps at 65535, but the last one holds
// the whole n, so ids of one kind stay distinct. The text is 36 characters and its end mark,
// within the 40 of the buffer, as long as kind stays below 4096.
std::string Guid(int kind, int n) {
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-4%03x-8000-%012x", 0x5a000000 + kind, n % 0xffff, kind, n);
    return text;
}

struct TAttDef {
    std::string Guid;
    int Type;
};

// BuildStructure and Pages both read this list, so the attribute ids in the answer are the ones
// declared for the class. The ids number from 1 in the order of the types; the last, of type 7, is
// Guid(2, 17).
const std::vector<TAttDef>& Atts() {
    static const std::vector<TAttDef> atts = [] {
        const int types[] = {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 5, 5, 6, 8, 7};
        std::vector<TAttDef> list;
        int n = 0;
        for (int type : types) list.push_back({Guid(2, ++n), type});
        return list;
    }();
    return atts;
}

// The structure a connection reads: the attribute types, one class and its attributes.
void BuildStructure() {
    // BM_SearchToNewObjects comes here before each conversion; with the objects of the last one
    // still held, it would time updates instead.
    MessageBus().Send(TQsAuthDisconnectNotify{1});  // empties the facade's stores
    for (const auto& row : ApiGetAttributeTypes())
        TQsAttType::Create(row["Type"].get<int32_t>(), row["Caption"].get<std::string>(),
                           row.value("SupportsUnits", false), row.value("IsScalar", false));
    TQsAttGroup::Create(-1, "Without group");
    TQsAttUnitMeasure::Create(-1, "");
    TQsCls::Create(kClassGuid, "Помещение", "", "", 1, TQsJson::array());
    int n = 0;
    // Attributes come last because each names the class and an attribute type created above.
    for (const auto& att : Atts())
        TQsAtt::Create(att.Guid, "Атрибут " + std::to_string(++n), kClassGuid, att.Type, -1, -1, nullptr);
}

// Each value follows from its arguments alone, so every run converts the same texts. The index is
// the attribute's place in Atts(), counted from 1.
nlohmann::json Value(int type, int object, int index) {
    switch (type) {
        // Odd places give integers and even ones floating-point numbers, so both kinds are parsed:
        // object 8 gives 57 at place 1 and 3.0 at place 2.
        case 1: return index % 2 ? nlohmann::json(object * 7 + index) : nlohmann::json(object * 0.125 + index);
        case 2: return "Отметка " + std::to_string(object % 977) + ".300, помещение " + std::to_string(index);
        // The month stays within 01 to 09 and the day within 10 to 19, so the date is a real one:
        // object 7 at place 11 gives 2023-03-17.
        case 3: return "2023-0" + std::to_string(1 + index % 9) + "-1" + std::to_string(object % 10) + "T00:00:00";
        case 5:
            // Months run from 10 to 12, days from 20 to 27 and minutes from 20 to 29: object 9 at
            // place 13 gives 2024-11-21T10:29:33.
            return "2024-1" + std::to_string(index % 3) + "-2" + std::to_string(object % 8) + "T10:2" +
                   std::to_string(object % 10) + ":33";
        case 6: {
            return "Демонтаж оборудования помещения выполняется после дезактивации, очередь " +
                   std::to_string(object % 7);
        }
        case 7:
            return {{"Id", Guid(4, object)},
                    {"Name", "план-" + std::to_string(object) + ".pdf"},
                    {"Version", 1},
                    {"Hash", "9b74c9897bac770ffc029102a200c5de"}};
        // Refers to another object of the same answer. The remainder keeps the last ones in range:
        // object 9990 at place 16 points to object 6, which is on the first page.
        case 8: return {{"Id", Guid(1, (object + index) % kObjects)}, {"Name", "Помещение " + std::to_string(object)}};
        default: return nullptr;
    }
}

// The page texts of the answer, as the server sends them.
const std::vector<std::string>& Pages() {
    static const std::vector<std::string> pages = [] {
        std::vector<std::string> list;
        for (int first = 0; first < kObjects; first += kPageSize) {
            // The ordered type writes members in the order given here, where plain json would sort
            // the keys. Total is the count of the whole answer, on each page alike.
            nlohmann::ordered_json page = {{"Result", nlohmann::ordered_json::array()}, {"Total", kObjects}};
            for (int i = first; i < first + kPageSize; ++i) {
                nlohmann::ordered_json attributes = nlohmann::ordered_json::object();
                int index = 0;
                for (const auto& att : Atts())
                    attributes[att.Guid] = {
                        {"Id", att.Guid}, {"Type", att.Type}, {"Value", Value(att.Type, i, ++index)}};
                nlohmann::ordered_json object = {{"Id", Guid(1, i)},
                                                 {"Name", "Помещение " + std::to_string(i)},
                                                 {"Entity", {{"Id", kClassGuid}, {"Name", "Помещение"}}},
                                                 {"Attributes", std::move(attributes)},
                                                 {"Owner", {{"Id", 1}, {"Name", "Администратор"}}},
                                                 {"CreationDate", "2024-03-01T10:20:30.123Z"},
                                                 {"ModificationDate", "2024-05-02T11:22:33"}};
                page["Result"].push_back({{"Id", Guid(1, i)}, {"Object", std::move(object)}});
            }
            list.push_back(page.dump());
        }
        return list;
    }();
    return pages;
}

// Bytes of UTF-8 text, not characters: a Cyrillic letter counts as two. The benchmarks ask for it
// after their timed loops.
int64_t PageBytes() {
    int64_t bytes = 0;
    for (const auto& page : Pages()) bytes += static_cast<int64_t>(page.size());
    return bytes;
}

// A search list that is handed a merged answer directly, so filling it can be timed without a
// server.
class TBenchSearchList : public TOstrand::TLocalQsObjectListSearch {
public:
    TBenchSearchList() : TLocalQsObjectListSearch(TQsSearchListArgs{}) {}
    void Take(const TQsJson& merged) {
        // The qualified name calls the TQsObjList version even if the search list overrides it.
        TQsObjList::QsRefresh();
        TakeResult(merged);
    }
};

// The conversion of one search answer: pages parsed and merged, then the list filled.
int32_t Convert() {
    // MergePage adds each page to this one value, so the empty arrays and the zero total are set
    // before the first page; total is carried from page to page beside it.
    TQsJson merged = TQsJson::object();
    merged["Result"] = TQsJson::array();
    merged["Ids"] = TQsJson::array();
    merged["Total"] = 0;
    int64_t total = 0;
    for (const auto& page : Pages()) {
        TQsJson answer = ApiParseAnswer(page, "api/objects/search");
        TOstrand::MergePage(merged, answer, false, total);
    }
    TBenchSearchList list;
    list.Take(merged);
    // The callers compare this with kObjects, so a conversion that loses objects is reported as an
    // error, not as a fast run.
    return list.count();
}

void Prepare() {
    // The static's initialiser runs once, whichever benchmark comes first. The folders are set
    // before Ostrand() is first called, and the process id keeps two runs apart. Pages() is called
    // here so that building the texts falls outside every timed loop.
    static bool once = [] {
        std::string home = "/tmp/cvp-bench-infosystem-" + std::to_string(getpid());
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        Ostrand();
        Pages();
        return true;
    }();
    (void)once;
}

void BM_PlainParse(benchmark::State& state) {
    Prepare();
    for (auto _ : state)
        for (const auto& page : Pages()) {
            // The value lives for one page, so freeing it is part of the time, here and in the two
            // parses below.
            nlohmann::json value = nlohmann::json::parse(page);
            benchmark::DoNotOptimize(value);
        }
    // One iteration goes through all the pages, so it counts as the bytes of the whole answer.
    state.SetBytesProcessed(state.iterations() * PageBytes());
    state.counters["answer_bytes"] = static_cast<double>(PageBytes());
}
BENCHMARK(BM_PlainParse)->Unit(benchmark::kMillisecond);

// The same parse into ordered_json, which keeps members in a vector in the order read instead of a
// sorted map; beside BM_PlainParse it shows what that choice costs.
void BM_OrderedParse(benchmark::State& state) {
    Prepare();
    for (auto _ : state)
        for (const auto& page : Pages()) {
            nlohmann::ordered_json value = nlohmann::ordered_json::parse(page);
            benchmark::DoNotOptimize(value);
        }
    state.SetBytesProcessed(state.iterations() * PageBytes());
}
BENCHMARK(BM_OrderedParse)->Unit(benchmark::kMillisecond);

// QsParseJson alone on the same texts, with no merging and no objects built.
void BM_QsParseJson(benchmark::State& state) {
    Prepare();
    for (auto _ : state)
        for (const auto& page : Pages()) {
            TQsJson value;
            QsParseJson(page, value);
            benchmark::DoNotOptimize(value);
        }
    state.SetBytesProcessed(state.iterations() * PageBytes());
}
BENCHMARK(BM_QsParseJson)->Unit(benchmark::kMillisecond);

void BM_SearchToNewObjects(benchmark::State& state) {
    Prepare();
    for (auto _ : state) {
        // Emptying and rebuilding the structure is needed before each pass but is no part of the
        // conversion, so the clock stands still meanwhile.
        state.PauseTiming();
        BuildStructure();
        state.ResumeTiming();
        if (Convert() != kObjects) state.SkipWithError("objects missing");
    }
    state.SetBytesProcessed(state.iterations() * PageBytes());
}
BENCHMARK(BM_SearchToNewObjects)->Unit(benchmark::kMillisecond);

void BM_SearchUpdatingObjects(benchmark::State& state) {
    Prepare();
    BuildStructure();
    // This untimed pass fills the store, so already the first timed one finds the objects there
    // and updates them. The structure is not rebuilt in the loop, as that would empty the store.
    Convert();
    for (auto _ : state)
        if (Convert() != kObjects) state.SkipWithError("objects missing");
    state.SetBytesProcessed(state.iterations() * PageBytes());
}
BENCHMARK(BM_SearchUpdatingObjects)->Unit(benchmark::kMillisecond);

}  // namespace
