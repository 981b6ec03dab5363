// The store's reading connections: bounded in number, waited for when all are busy, closed when
// idle, their page caches within their part of the budget.
#include "standins/ostrand/OstrandStore.h"
#include "standins/ostrand/ReaderPool.h"
#include "tests/standins/ostrand/TestNames.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace cvp::standin;
using namespace cvp::test;

namespace {

class ReaderPoolTest : public ::testing::Test {
protected:
    void SetUp() override { SqliteDb(Path(), false).Exec("CREATE TABLE t(x)"); }
    std::string Path() const { return (Dir / "pool.db").string(); }
    TempDir Dir;
};

TEST_F(ReaderPoolTest, AReadBeyondTheBoundWaitsForAConnection) {
    ReaderPool pool(Path(), {2, 1u << 20, 60});
    auto a = pool.Take();
    auto b = pool.Take();
    EXPECT_EQ(pool.Open(), 2u);
    std::atomic<bool> got{false};
    auto third = std::async(std::launch::async, [&] {
        auto c = pool.Take();
        got = true;
        return c;
    });
    ASSERT_TRUE(WaitFor([&] { return got || pool.Waiting() == 1; }, ReadinessBound(std::chrono::seconds(10))))
        << "the third read neither waited nor got a connection";
    EXPECT_FALSE(got) << "a third connection was opened beyond the bound of two";
    EXPECT_EQ(pool.Waiting(), 1u);
    pool.Give(std::move(a));
    auto c = third.get();
    EXPECT_TRUE(got);
    EXPECT_EQ(pool.Open(), 2u) << "the connection given back was not the one taken";
    // a dropped connection makes room for a new one
    pool.Give(nullptr);
    EXPECT_EQ(pool.Open(), 1u);
    EXPECT_NE(pool.Take(), nullptr);
    pool.Give(std::move(b));
    pool.Give(std::move(c));
}

TEST_F(ReaderPoolTest, IdleConnectionsAreClosed) {
    ReaderPool pool(Path(), {4, 1u << 20, 1});
    std::vector<std::unique_ptr<SqliteDb>> taken;
    for (int i = 0; i < 3; ++i) taken.push_back(pool.Take());
    for (auto& db : taken) pool.Give(std::move(db));
    EXPECT_EQ(pool.Open(), 3u);
    EXPECT_TRUE(WaitFor([&] { return pool.Open() == 0; }, 5000, 50)) << pool.Open() << " idle connections kept";
    EXPECT_NE(pool.Take(), nullptr) << "no connection after the idle ones were closed";
}

// Two connections that each read a table four times the budget: their caches together, the
// records of their pages included, hold three quarters of the budget and no more (they had held
// the whole budget and the records beyond it).
TEST_F(ReaderPoolTest, ThePageCachesFillTheirPartOfTheBudgetAndNoMore) {
    {
        SqliteDb db(Path(), false);
        db.Exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
            "INSERT INTO t SELECT printf('%0400d', i) FROM n");
    }
    const size_t budget = 4u << 20;
    ReaderPool pool(Path(), {2, budget, 60});
    auto a = pool.Take();
    auto b = pool.Take();
    size_t used = 0;
    for (SqliteDb* db : {a.get(), b.get()}) {
        Statement scan(*db, "SELECT sum(length(x)) FROM t");
        ASSERT_TRUE(scan.Step());
        EXPECT_EQ(scan.Int(0), 40000 * 400);
        used += db->CacheUsed();
    }
    EXPECT_LE(used, budget / 4 * 3) << used;
    EXPECT_GE(used, budget / 2) << "the caches did not fill";
    pool.Give(std::move(a));
    pool.Give(std::move(b));
}

TEST_F(ReaderPoolTest, ManyConcurrentReadsOfTheStoreStayWithinTheBound) {
    OstrandStore store(Path() + ".store", {3, 1u << 20, 60});
    store.AddClass({kRoomClass, "Помещение", "icon-room", "", 1, Json::array()});
    store.AddObject(kRoom, "101", kRoomClass, "", {1, "admin"});
    std::atomic<size_t> most{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 32; ++i)
        readers.emplace_back([&] {
            for (int k = 0; k < 20; ++k) {
                EXPECT_EQ(store.ObjectJson(kRoom)["Name"], "101");
                size_t open = store.OpenReaders();
                for (size_t m = most; open > m && !most.compare_exchange_weak(m, open);) {}
            }
        });
    for (auto& t : readers) t.join();
    EXPECT_GE(most.load(), 1u);
    EXPECT_LE(most.load(), 3u);
}

}  // namespace
