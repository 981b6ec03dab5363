// A search page costs the same in a store ten times larger, for filters the store keeps an index
// of: every statement the page runs searches an index (its query plan scans no table), and the
// statements take as many steps. Pages of several classes come merged in creation order.
#include "standins/ostrand/Crypto.h"
#include "standins/ostrand/OstrandStore.h"
#include "standins/ostrand/SqliteDb.h"
#include "tests/standins/ostrand/TestNames.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cvp::standin;
using namespace cvp::test;

namespace {

// NameGuid gives the same id for the same name, so one search object can be put to the small and
// the large store alike.
const std::string kSizedElementClass = NameGuid("test:class:Element");
const std::string kSizedMassAtt = NameGuid("test:att:mass");
const std::string kSizedRoomAtt = NameGuid("test:att:room");
const std::string kSizedPartsAtt = NameGuid("test:att:parts");
const UserRef kSizedOwner{1, "admin"};

// A store of rooms of elements, each with a number, a link and a collection; every tenth object a room.
struct SizedStore {
    // With 2000 objects this makes 200 rooms and 1800 elements. The proportions hold at every
    // size, so only the row counts differ between two stores.
    explicit SizedStore(int objects) : Store((Dir / "store.db").string()) {
        Store.AddClass({kRoomClass, "Помещение", "icon-room", "", 1, Json::array()});
        Store.AddClass({kSizedElementClass, "Элемент", "icon-element", "", 1, Json::array()});
        Store.AddAttribute({kSizedMassAtt, "Масса", 1, std::nullopt, std::nullopt, "", "", Json::array()});
        Store.AddAttribute({kSizedRoomAtt, "Помещение", 8, std::nullopt, std::nullopt, "", "", Json::array()});
        Store.AddAttribute({kSizedPartsAtt, "Состав", 10, std::nullopt, std::nullopt, "", "", Json::array()});
        for (const auto& att : {kSizedMassAtt, kSizedRoomAtt, kSizedPartsAtt})
            Store.AddClassAttribute(kSizedElementClass, att);
        // One transaction round the whole load spares a commit for each insert, which counts with
        // 20000 objects.
        Store.InTransaction([&] {
            std::string room;
            for (int i = 0; i < objects; ++i) {
                // Object 0 is a room, so `room` is set before the first element uses it; objects 1
                // to 9 then refer to room 0, 11 to 19 to room 10.
                if (i % 10 == 0) {
                    room = Store.AddObject("", "Помещение " + std::to_string(i), kRoomClass, "", kSizedOwner);
                    Ids.push_back(room);
                    continue;
                }
                std::string id =
                    Store.AddObject("", "Элемент " + std::to_string(i), kSizedElementClass, room, kSizedOwner);
                Ids.push_back(id);
                Store.SetValue(id, kSizedMassAtt, 12.5 + i);
                Store.SetValue(id, kSizedRoomAtt, Json{{"Id", room}});
                Store.AddCollectionLink(id, kSizedPartsAtt, room);
                Store.AddModelLink(id, 1, {1, 2});
            }
        });
        Store.AddModel(1, "Модель", 1, "Модель", {});
    }
    // Must stay declared before Store: the store's path is built from it, and members are
    // destroyed in reverse, so the store is gone before its directory.
    TempDir Dir;
    OstrandStore Store;
    std::vector<std::string> Ids;  // in creation order
};

// Each class becomes a filter of its own, and an object matches if it is of any of them: both
// classes together find every object of a SizedStore.
Json SizedClassSearch(const std::vector<std::string>& classes) {
    Json filters = Json::array();
    for (const auto& c : classes) filters.push_back({{"Type", 5}, {"Value", c}});
    return {{"Filters", filters}, {"Conditions", Json::array()}};
}

// Statements is a set, so repeats and order of execution don't count in a comparison; Steps is
// where repeated work shows.
struct PageCost {
    std::set<std::string> Statements;
    int64_t Steps = 0;
};

PageCost SizedCostOf(SizedStore& s, const Json& search, const Page& page) {
    s.Store.SearchPage(search, {0, 1});  // the tree of objects is built once, outside the page
    // Created after the warm-up search, so that search's statements stay out of the cost.
    StatementRecorder recorder;
    Json answer = s.Store.SearchPage(search, page);
    // A short page would make the costs incomparable, so the caller must pick a page that lies
    // wholly within the matches.
    EXPECT_EQ(answer["Result"].size(), static_cast<size_t>(page.Take));
    return {recorder.Texts(), recorder.Steps()};
}

}  // namespace

TEST(OstrandStoreSize, APageCostsTheSameInAStoreTenTimesLarger) {
    SizedStore small(2000), large(20000);
    struct Row {
        const char* Name;
        Json Search;
        double Middle;  // where the page starts, as a share of the matches
    } rows[] = {
        {"one class, the first page", SizedClassSearch({kSizedElementClass}), 0},
        {"one class, a page in the middle", SizedClassSearch({kSizedElementClass}), 0.5},
        {"two classes, a page in the middle", SizedClassSearch({kSizedElementClass, kRoomClass}), 0.5},
        {"no filter, the last page", {{"Filters", Json::array()}, {"Conditions", Json::array()}}, 0.99},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        auto pageOf = [&](SizedStore& s) {
            // A page of zero items still reports the total.
            const int64_t total = s.Store.SearchPage(row.Search, {0, 0})["Total"].get<int64_t>();
            // The start is capped so that 100 items remain: with 2000 matches, 0.99 gives 1980 and
            // the cap moves it back to 1900. A total under 100 would give a negative start.
            return Page{std::min<int64_t>(static_cast<int64_t>(row.Middle * static_cast<double>(total)), total - 100),
                        100};
        };
        // pageOf runs before SizedCostOf is entered, so its counting search is not recorded.
        const PageCost a = SizedCostOf(small, row.Search, pageOf(small)),
                       b = SizedCostOf(large, row.Search, pageOf(large));
        EXPECT_EQ(a.Statements, b.Statements);
        // Without this, a recorder that caught nothing would pass the comparison below with 0
        // against 0.
        EXPECT_GT(a.Steps, 0);
        // A tenth is allowed on top, in whole numbers: 1000 steps permit 1100, while fewer than 10
        // permit no growth.
        EXPECT_LE(b.Steps, a.Steps + a.Steps / 10) << "the page took " << a.Steps << " steps of the statements in "
                                                   << "the small store, " << b.Steps << " in the large one";
        SqliteDb db((large.Dir / "store.db").string(), true);
        for (const std::string& sql : b.Statements) {
            // EXPLAIN QUERY PLAN reports how SQLite would run the statement without running it, so
            // its parameters need no values. The plan is taken on the large store.
            Statement plan(db, "EXPLAIN QUERY PLAN " + sql);
            while (plan.Step()) {
                // Column 3 of a plan row is the readable detail.
                const std::string detail = plan.Text(3);
                // Only the start of the text is tested: "SEARCH ..." passes, and a "SCAN" of a
                // table fails even when it walks an index. "SCAN CONSTANT ROW" reads no table.
                EXPECT_TRUE(detail.rfind("SCAN", 0) != 0 || detail == "SCAN CONSTANT ROW") << sql << "\n  " << detail;
            }
        }
    }
}

TEST(OstrandStoreSize, PagesOfSeveralClassesComeInCreationOrder) {
    SizedStore s(300);
    const Json search = SizedClassSearch({kSizedElementClass, kRoomClass});
    // The pages cover the start, the middle, one running over the end (290 + 25 gives 10 items),
    // one starting just past the last item, and one that takes nothing.
    for (const Page page : {Page{0, 25}, Page{140, 30}, Page{290, 25}, Page{300, 5}, Page{5, 0}}) {
        SCOPED_TRACE(page.Skip);
        Json answer = s.Store.SearchPage(search, page);
        EXPECT_EQ(answer["Total"], 300);
        std::vector<std::string> got;
        for (const auto& r : answer["Result"]) got.push_back(r["Id"]);
        // Both bounds are clamped, since moving an iterator beyond end() is undefined.
        const auto from = s.Ids.begin() + std::min<int64_t>(page.Skip, 300);
        EXPECT_EQ(got, std::vector<std::string>(from, from + std::min<int64_t>(page.Take, s.Ids.end() - from)));
    }
}

// A write into a link collection costs the same beside a collection ten times longer: the
// collection is never read whole.
TEST(OstrandStoreSize, AReferenceWriteCostsTheSameInACollectionTenTimesLonger) {
    SizedStore s(2200);
    struct Owner {
        std::string Id;
        std::vector<std::string> Held;  // link ids, in order
    };
    // The linked objects are Ids[1] onwards, without repeats up to 2000 links. The owner itself is
    // not added to s.Ids, so these indexes stay put.
    auto ownerOf = [&](int links) {
        Owner owner{s.Store.AddObject("", "Владелец " + std::to_string(links), kSizedElementClass, "", kSizedOwner),
                    {}};
        s.Store.InTransaction([&] {
            for (int i = 0; i < links; ++i)
                owner.Held.push_back(s.Store.AddCollectionLink(owner.Id, kSizedPartsAtt, s.Ids[1 + i % 2000]));
        });
        return owner;
    };
    Owner shorter = ownerOf(150), longer = ownerOf(1500);
    // Index 2100 lies beyond the 2000 objects ownerOf draws from, so neither collection holds it
    // yet.
    const std::string newcomer = s.Ids[2100];
    // The rows run in order on the same two owners and each write stays in place. Held is not
    // updated, so it keeps 150 and 1500 ids; the second row names the object of the last link, the
    // third removes link 75 or 750 by its link id.
    struct Row {
        const char* Name;
        std::function<void(const Owner&)> Write;
    } rows[] = {
        {"a new reference", [&](const Owner& o) { s.Store.AddReferences(o.Id, kSizedPartsAtt, {newcomer}); }},
        {"a reference held already, near the end",
         [&](const Owner& o) { s.Store.AddReferences(o.Id, kSizedPartsAtt, {s.Ids[1 + (o.Held.size() - 1) % 2000]}); }},
        {"a reference removed", [&](const Owner& o) { s.Store.RemoveCollectionLink(o.Id, o.Held[o.Held.size() / 2]); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        auto cost = [&](const Owner& o) {
            StatementRecorder recorder;
            row.Write(o);
            return recorder.Steps();
        };
        const int64_t a = cost(shorter), b = cost(longer);
        EXPECT_GT(a, 0);
        // Reading the collection whole would cost about ten times as much, far beyond the tenth
        // allowed.
        EXPECT_LE(b, a + a / 10) << "the write took " << a << " steps beside " << shorter.Held.size() << " items, " << b
                                 << " beside " << longer.Held.size();
    }
}
