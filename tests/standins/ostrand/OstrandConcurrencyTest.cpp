// The store under several threads: reads beside a change in progress, and the statement cache.
#include "standins/ostrand/Crypto.h"
#include "standins/ostrand/OstrandStore.h"
#include "standins/ostrand/SqliteDb.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"
#include "tests/standins/ostrand/TestNames.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

using namespace cvp::standin;
using namespace cvp::test;

namespace {

// The default file system of SQLite, counting the savepoint journals it opens, while it lives.
class CountingVfs {
public:
    CountingVfs() {
        SqliteDb configured(":memory:");  // the store's memory settings come before SQLite starts
        sBase = sqlite3_vfs_find(nullptr);
        FVfs = *sBase;
        FVfs.zName = "counting";
        FVfs.xOpen = &Open;
        sqlite3_vfs_register(&FVfs, 1);
    }
    ~CountingVfs() { sqlite3_vfs_unregister(&FVfs); }
    static int SavepointJournals() { return sJournals.load(); }

private:
    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out) {
        if (flags & SQLITE_OPEN_SUBJOURNAL) ++sJournals;
        return sBase->xOpen(sBase, name, file, flags, out);
    }
    static inline sqlite3_vfs* sBase = nullptr;
    static inline std::atomic<int> sJournals{0};
    sqlite3_vfs FVfs{};
};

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

// Writes from many threads share transactions: a write the store refuses half-way undoes its own
// changes only, and every write that was answered is in the file when a fresh store opens it.
TEST(OstrandStoreThreads, ARefusedWriteAmongConcurrentOnesUndoesOnlyItsOwnChanges) {
    cvp::test::TempDir dir;
    const std::string path = (dir / "store.db").string();
    const std::string mass = NameGuid("test:att:mass");
    std::mutex lock;
    std::vector<std::pair<std::string, int>> kept;  // object, the mass its answered write set
    std::atomic<int> refused{0}, failures{0};
    {
        OstrandStore store(path);
        store.AddClass({kRoomClass, "Помещение", "icon-room", "", 1, Json::array()});
        store.AddAttribute({mass, "Масса", 1, std::nullopt, std::nullopt, "", "", Json::array()});
        store.AddClassAttribute(kRoomClass, mass);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < 40; ++i) {
                    const int value = t * 1000 + i;
                    try {
                        const std::string id = store.CreateObject(
                            kZeroGuid, {{"Name", std::to_string(value)}, {"Entity", {{"Id", kRoomClass}}}},
                            {1, "admin"})["Id"];
                        store.PutAttributes(id, Json::array({{{"Id", mass}, {"Value", value}}}));
                        {
                            std::lock_guard guard(lock);
                            kept.emplace_back(id, value);
                        }
                        // the first value is written before the second is refused
                        store.PutAttributes(id, Json::array({{{"Id", mass}, {"Value", -1}},
                                                             {{"Id", NameGuid("test:att:none")}, {"Value", 1}}}));
                        ++failures;
                    } catch (const RequestError& e) {
                        if (e.Status() == 400) ++refused;
                    } catch (...) {
                        ++failures;
                    }
                }
            });
        for (auto& thread : threads) thread.join();
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(refused, 8 * 40);
    ASSERT_EQ(kept.size(), 8u * 40u);
    OstrandStore fresh(path);
    for (const auto& [id, value] : kept) {
        Json object = fresh.ObjectJson(id);
        ASSERT_TRUE(object["Attributes"].contains(mass)) << id;
        EXPECT_EQ(object["Attributes"][mass]["Value"], value) << id;
    }
}

// Uploads are written in transactions of their own among writes that share theirs: an upload that
// finds a group open commits it first; every answered write and upload is in the file after.
TEST(OstrandStoreThreads, UploadsAmongGroupedWritesKeepEveryAnsweredChange) {
    cvp::test::TempDir dir;
    const std::string path = (dir / "store.db").string();
    std::mutex lock;
    std::vector<std::string> objects;
    std::vector<std::pair<std::string, std::string>> uploads;  // token, data
    std::atomic<int> failures{0};
    {
        OstrandStore store(path);
        store.AddClass({kRoomClass, "Помещение", "icon-room", "", 1, Json::array()});
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] {
                try {
                    for (int i = 0; i < 30; ++i) {
                        if (t < 2) {
                            // now and then a file larger than the writer's cache while uploading
                            std::string data((i % 10 == 0 ? 6u << 20 : 3000u) + i, static_cast<char>('a' + t + i));
                            const std::string token = store.Upload("f" + std::to_string(i) + ".bin", data)["TempToken"];
                            std::lock_guard guard(lock);
                            uploads.emplace_back(token, std::move(data));
                        } else {
                            const std::string id =
                                store.AddObject("", "r" + std::to_string(t * 100 + i), kRoomClass, "", {1, "a"});
                            std::lock_guard guard(lock);
                            objects.push_back(id);
                        }
                    }
                } catch (const std::exception&) {
                    ++failures;
                }
            });
        for (auto& thread : threads) thread.join();
    }
    EXPECT_EQ(failures, 0);
    ASSERT_EQ(objects.size(), 6u * 30u);
    ASSERT_EQ(uploads.size(), 2u * 30u);
    OstrandStore fresh(path);
    for (const std::string& id : objects) EXPECT_FALSE(fresh.ObjectJson(id).is_null()) << id;
    for (const auto& [token, data] : uploads) {
        auto kept = fresh.Content(token);
        ASSERT_TRUE(kept.has_value()) << token;
        EXPECT_TRUE(*kept == data) << token;
    }
}

// The log is checkpointed into the file by a thread of its own once it holds the given pages:
// the file grows while the writer only appends to the log.
TEST(OstrandSqlite, TheLogIsCheckpointedBesideTheWriter) {
    cvp::test::TempDir dir;
    const std::string path = (dir / "log.db").string();
    SqliteDb writer(path);
    writer.Exec("CREATE TABLE t(x BLOB)");
    WalCheckpointer checkpoints(writer, path, 8);
    const auto before = std::filesystem::file_size(path);
    for (int i = 0; i < 40; ++i) writer.Exec("INSERT INTO t VALUES(zeroblob(4096))");
    // A run may copy only part of the log (the writer appending meanwhile); the commits after it
    // ask again, so the file grows by what the log held at the mark.
    const auto grown = [&] { return std::filesystem::file_size(path) >= before + 8 * 4096 && checkpoints.Runs() > 0; };
    EXPECT_TRUE(WaitFor(grown, 10000 * kBuildSlowness)) << "the file holds " << std::filesystem::file_size(path)
                                                        << " bytes after " << checkpoints.Runs() << " checkpoints";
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

// A write of the store runs in a savepoint of the group's transaction; the journal of the pages it
// changes stays in memory however many pages they are, where it went to a file created and
// removed for that write once it outgrew 64 KiB.
TEST(OstrandStoreThreads, AWriteThatChangesManyPagesOpensNoFileForItsSavepoint) {
    cvp::test::TempDir dir;
    CountingVfs files;
    OstrandStore store((dir / "store.db").string());
    store.AddClass({kRoomClass, "Помещение", "icon-room", "", 1, Json::array()});
    const std::string building = store.AddObject("", "Здание", kRoomClass, "", {1, "admin"});
    store.InTransaction([&] {
        for (int i = 0; i < 2000; ++i)
            store.AddObject("", "Помещение " + std::to_string(i) + std::string(200, 'x'), kRoomClass, building,
                            {1, "admin"});
    });
    const int before = CountingVfs::SavepointJournals();
    store.Delete(building);  // every page of the objects' table and its indexes changes
    EXPECT_EQ(CountingVfs::SavepointJournals(), before);
    EXPECT_TRUE(store.ChildrenJson(kZeroGuid).empty());
}
