// The store under several threads: reads beside a change in progress, and the statement cache.
#include "standins/ostrand/Crypto.h"
#include "standins/ostrand/OstrandStore.h"
#include "standins/ostrand/SqliteDb.h"
#include "tests/support/TempDir.h"
#include "tests/standins/ostrand/TestNames.h"

#include <gtest/gtest.h>

#include <future>

using namespace cvp::standin;
using namespace cvp::test;

namespace {

Json RoomSearch() { return {{"Filters", {{{"Type", 5}, {"Value", kRoomClass}}}}}; }

}  // namespace

TEST(OstrandStoreThreads, ReadsRunBesideAChangeInProgressAndSeeOnlyCommittedState) {
    cvp::test::TempDir dir;
    OstrandStore store((dir / "store.db").string());
    store.AddClass({kRoomClass, "Помещение", "icon-room", "", 1, Json::array()});
    const std::string room = store.AddObject("", "101", kRoomClass, "", {1, "admin"});

    std::promise<void> changing, release;
    std::shared_future<void> released = release.get_future().share();
    std::thread writer([&] {
        store.InTransaction([&] {
            store.Rename(room, "101-new");
            store.AddObject("", "102", kRoomClass, "", {1, "admin"});
            changing.set_value();
            released.wait();
        });
    });
    changing.get_future().wait();
    // while the change holds the writing connection, reads answer from the last committed state
    auto read = std::async(std::launch::async, [&] {
        return std::make_pair(store.ObjectJson(room)["Name"].get<std::string>(),
                              store.SearchPage(RoomSearch(), {0, 100})["Total"].get<int>());
    });
    bool answered = read.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    release.set_value();
    writer.join();
    ASSERT_TRUE(answered) << "a read waited for a change in progress";
    EXPECT_EQ(read.get(), std::make_pair(std::string("101"), 1));
    // and once it is committed, they see it
    EXPECT_EQ(store.ObjectJson(room)["Name"], "101-new");
    EXPECT_EQ(store.SearchPage(RoomSearch(), {0, 100})["Total"], 2);
}

TEST(OstrandStoreThreads, ManyThreadsReadAndWriteWithoutLosingAChange) {
    cvp::test::TempDir dir;
    OstrandStore store((dir / "store.db").string());
    store.AddClass({kRoomClass, "Помещение", "icon-room", "", 1, Json::array()});
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            try {
                for (int i = 0; i < 25; ++i) {
                    std::string id = store.AddObject("", "r" + std::to_string(t * 100 + i), kRoomClass, "", {1, "a"});
                    if (store.ObjectJson(id)["Name"] != "r" + std::to_string(t * 100 + i)) ++failures;
                    store.SearchPage(RoomSearch(), {0, 10});
                }
            } catch (const std::exception&) {
                ++failures;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(store.SearchPage(RoomSearch(), {0, 0})["Total"], 200);
}

TEST(OstrandSqlite, OneStatementTextInUseTwiceAtOnceIteratesIndependently) {
    cvp::test::TempDir dir;
    SqliteDb db((dir / "t.db").string());
    db.Exec("CREATE TABLE t(v INTEGER); INSERT INTO t VALUES (1), (2), (3)");
    const std::string sql = "SELECT v FROM t WHERE v >= ?1 ORDER BY v";
    std::vector<std::pair<int64_t, int64_t>> pairs;
    for (int round = 0; round < 2; ++round) {  // the second round runs on the cached statements
        pairs.clear();
        Statement outer(db, sql);
        outer.Bind(1, int64_t{2});
        while (outer.Step()) {
            Statement inner(db, sql);
            inner.Bind(1, outer.Int(0));
            while (inner.Step()) pairs.emplace_back(outer.Int(0), inner.Int(0));
        }
        EXPECT_EQ(pairs, (std::vector<std::pair<int64_t, int64_t>>{{2, 2}, {2, 3}, {3, 3}}));
    }
}
