// An in-process server over a store built for the test: models and model links, token
// lifetime, and many clients at once.
#include "standins/ostrand/Accounts.h"
#include "standins/ostrand/Crypto.h"
#include "standins/ostrand/OstrandServer.h"
#include "standins/ostrand/OstrandStore.h"
#include "tests/standins/ostrand/HttpClient.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"
#include "tests/standins/ostrand/TestNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>
#include <cctype>
#include <thread>

using namespace cvp::standin;
using namespace cvp::test;
using cvp::test::HttpClient;

namespace {

// The one object that Start gives no model link, so tests can check what an object without models
// looks like next to kRoom, which has two.
const std::string kPlain = NameGuid("test:object:plain");

// Fixture that runs a real HTTP server on its own thread and talks to it through Api. A test that
// needs other options calls Stop, then Start again. The order of the members matters too: they are
// destroyed in reverse, so Server goes before Store, and Dir with the database files goes last.
class OstrandInProcess : public ::testing::Test {
protected:
    void SetUp() override { Start(ServerOptions{}); }
    // Needs a stopped server: assigning to Thread while it is still joinable would end the
    // program. The number from Starts gives a new database file on each call, store1.db and then
    // store2.db, so the same fixed GUIDs and model numbers can be added again without meeting the
    // earlier rows.
    void Start(ServerOptions options) {
        Store = std::make_unique<OstrandStore>((Dir / ("store" + std::to_string(++Starts) + ".db")).string());
        Store->AddClass({kRoomClass, "Помещение", "icon-room", "", 1, Json::array()});
        Store->AddObject(kRoom, "101", kRoomClass, "", {1, "admin"});
        Store->AddObject(kPlain, "102", kRoomClass, "", {1, "admin"});
        std::string a = Store->AddFile("", "room101.k3mb", "store file A");
        std::string b = Store->AddFile("", "room101-2.k3mb", "store file B");
        std::string c = Store->AddFile("", "room101.plan.k3mb", "plan file");
        // Model 12 is added and linked before model 7, so a test can tell the order of linking
        // from the order of numbers. Model 12 has two files and model 7 has one of another content
        // type.
        Store->AddModel(12, "Здание 101", 1, "3D", {a, b});
        Store->AddModel(7, "Здание 101, план", 2, "2D", {c});
        Store->AddModelLink(kRoom, 12, {5, 6, 7});
        Store->AddModelLink(kRoom, 7, {9});
        Json config = {{"Clients", {{{"Id", "quorvelcv"}, {"SecretHash", HashSecret("123abc", 1000)}}}},
                       {"Users", {{{"Name", "u"}, {"PasswordHash", HashSecret("p", 1000)}}}}};
        Server = std::make_unique<cvp::standin::OstrandServer>(*Store, Accounts::FromJson(config), options);
        // Binding is done here, before the thread starts and before BaseUrl is read for the
        // client. Only the serving itself runs on the other thread.
        Server->Bind();
        Thread = std::thread([this] { Server->Listen(); });
        Api = std::make_unique<HttpClient>(Server->BaseUrl());
        // The new thread may not be serving yet, so the login is repeated until it yields a token
        // or the bound runs out. The result of the wait is not used: the token asserted next
        // decides. A fatal failure here, when called from SetUp, keeps the test body from running.
        WaitFor([this] { return !Api->Login("u", "p", "quorvelcv", "123abc").empty(); }, ReadinessBound(), 20);
        ASSERT_FALSE(Api->Token().empty());
    }
    void TearDown() override { Stop(); }
    // May be called twice, as happens when a test stops the server itself and TearDown follows:
    // the null check ends the second call. The server is told to stop before the join, because the
    // thread sits in Listen until then, and is freed only after it, because the thread uses it.
    void Stop() {
        if (!Server) return;
        Server->Stop();
        Thread.join();
        Server.reset();
    }

    cvp::test::TempDir Dir;
    int Starts = 0;
    std::unique_ptr<OstrandStore> Store;
    std::unique_ptr<cvp::standin::OstrandServer> Server;
    std::thread Thread;
    std::unique_ptr<HttpClient> Api;
};

}  // namespace

TEST_F(OstrandInProcess, ObjectCarriesItsModelLinksAndModelsListTheirFiles) {
    Json room = Api->Get("objects/" + kRoom).Json();
    ASSERT_EQ(room["ModelLinks"].size(), 2u);
    EXPECT_EQ(
        room["ModelLinks"][0],
        (Json{{"Id", 12}, {"Name", "Здание 101"}, {"ContentType", {{"Id", 1}, {"Name", "3D"}}}, {"Ids", {5, 6, 7}}}));
    EXPECT_EQ(room["ModelLinks"][1]["ContentType"]["Id"], 2);
    // An object with no linked model leaves the key out instead of sending an empty list.
    EXPECT_FALSE(Api->Get("objects/" + kPlain).Json().contains("ModelLinks"));

    Json files = Api->Get("models/12/content").Json();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0]["Name"], "room101.k3mb");
    EXPECT_EQ(files[0]["Version"], 1);
    // Different contents must give different hashes. The second file is then fetched by the id
    // from this listing, so an answer that mixed up the two files would show.
    EXPECT_NE(files[0]["Hash"], files[1]["Hash"]);
    cvp::test::HttpAnswer data = Api->Get("content/" + files[1]["Id"].get<std::string>());
    EXPECT_EQ(data.Body, "store file B");
    EXPECT_EQ(data.Header("content-type"), "application/octet-stream");

    // Start adds only models 12 and 7, so 99 is a well-formed number with no model behind it.
    cvp::test::HttpAnswer unknown = Api->Get("models/99/content");
    EXPECT_EQ(unknown.Status, 404);
    EXPECT_FALSE(unknown.Json()["Message"].get<std::string>().empty());
}

TEST_F(OstrandInProcess, ModelLinkConditionSelectsObjectsWithModels) {
    // Only the operator changes between calls. The class filter leaves kRoom and kPlain as
    // candidates, and the two operators must split them: 7 finds the object with links, 8 the one
    // without.
    auto search = [&](int op) {
        Json def = {{"Mode", 0},
                    {"Filters", {{{"Type", 5}, {"Value", kRoomClass}}}},
                    {"Conditions", {{{"Type", 11}, {"Direction", 0}, {"Operator", op}, {"Logic", 0}}}}};
        return Api->SearchIds(def);
    };
    EXPECT_EQ(search(7), std::vector<std::string>{kRoom});
    EXPECT_EQ(search(8), std::vector<std::string>{kPlain});
}

TEST_F(OstrandInProcess, ObjectsNamedByTheirGuidsComeInCreationOrder) {
    // Builds one condition per pair of GUID and logic. The first condition carries logic 0; after
    // it, 1 joins by "or" and 2 by "and".
    auto byGuids = [&](const std::vector<std::pair<std::string, int>>& conditions) {
        Json list = Json::array();
        for (const auto& [guid, logic] : conditions)
            list.push_back({{"Type", 15}, {"Direction", 0}, {"Operator", 1}, {"Logic", logic}, {"Value", guid}});
        return Api->SearchIds({{"Mode", 0}, {"Filters", Json::array()}, {"Conditions", list}});
    };
    std::string upper = kRoom;
    // The character is taken as unsigned because toupper is undefined for negative values other
    // than EOF.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    const std::string unknown = NameGuid("test:object:none");
    // named in any order and case, once or twice, with an unknown one: each object once, as made
    EXPECT_EQ(byGuids({{kPlain, 0}, {unknown, 1}, {upper, 1}, {kPlain, 1}}), (std::vector<std::string>{kRoom, kPlain}));
    // A GUID that no object has gives an empty answer, not an error.
    EXPECT_EQ(byGuids({{unknown, 0}}), std::vector<std::string>{});
    // joined by "and": no object is both
    EXPECT_EQ(byGuids({{kRoom, 0}, {kPlain, 2}}), std::vector<std::string>{});
    EXPECT_EQ(byGuids({{kRoom, 0}, {kRoom, 2}}), std::vector<std::string>{kRoom});
}

TEST_F(OstrandInProcess, AnExpiredTokenIsRefused) {
    // The server from SetUp must be gone before Start replaces the store, the server and the
    // thread.
    Stop();
    ServerOptions instant;
    // With a lifetime of zero the login in Start still gets a token, but it has run out by the
    // time the next request brings it.
    instant.TokenLifetime = 0;
    Start(instant);
    EXPECT_EQ(Api->Get("settings/branding").Status, 401);
}

TEST_F(OstrandInProcess, ManyClientsCreateObjectsAtOnceWithoutLosingOne) {
    // Eight threads creating 15 objects each must leave 120 children. kRoom starts with none, so
    // the count at the end is exact.
    constexpr int kThreads = 8, kEach = 15;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    // The loop counter is captured by value, since it changes while the threads run and is part of
    // each object's name.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            HttpClient c(Server->BaseUrl());
            c.SetToken(Api->Token());
            for (int i = 0; i < kEach; ++i) {
                Json body = {{"Name", "r" + std::to_string(t) + "-" + std::to_string(i)},
                             {"Entity", {{"Id", kRoomClass}}}};
                // Each creation is followed by a listing, so reads run alongside the writes of
                // other threads. Failures are counted in an atomic and checked once after the
                // join.
                if (c.Send("POST", "objects?parent=" + kRoom, body).Status != 200) ++failures;
                if (c.Get("objects/" + kRoom + "/children").Status != 200) ++failures;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    Json children = Api->Get("objects/" + kRoom + "/children").Json();
    EXPECT_EQ(children.size(), static_cast<size_t>(kThreads * kEach));
}

// Each request waits out the latency before it is handled; requests on different connections wait
// at the same time, and a latency set while serving holds from the next request.
TEST_F(OstrandInProcess, TheLatencyDelaysEveryRequestAndConcurrentOnesTogether) {
    using Clock = std::chrono::steady_clock;
    // Served one after another, eight requests would take 8 * 150 = 1200 ms; served together,
    // about 150 ms. The limit checked below is half the serial time, 600 ms, which leaves room for
    // a slow machine.
    constexpr int kLatencyMs = 150, kClients = 8;
    ServerOptions options;
    options.LatencyMs = kLatencyMs;
    Stop();
    Start(options);
    auto elapsedMs = [](Clock::time_point from) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count();
    };

    Clock::time_point start = Clock::now();
    ASSERT_EQ(Api->Get("objects/" + kRoom).Status, 200);
    EXPECT_GE(elapsedMs(start), kLatencyMs);

    std::vector<std::unique_ptr<HttpClient>> clients;
    // The clients are made before the clock is started, so that their construction is not part of
    // the measured time.
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<HttpClient>(Server->BaseUrl()));
        clients.back()->SetToken(Api->Token());
    }
    std::atomic<int> answered{0};
    start = Clock::now();
    std::vector<std::thread> threads;
    for (auto& client : clients)
        threads.emplace_back([&, c = client.get()] {
            if (c->Get("objects/" + kRoom).Status == 200) ++answered;
        });
    for (auto& t : threads) t.join();
    // Taken after the last join, so this is the time until the slowest client had its answer.
    const auto together = elapsedMs(start);
    EXPECT_EQ(answered.load(), kClients);
    EXPECT_GE(together, kLatencyMs);
    EXPECT_LT(together, kClients * kLatencyMs / 2) << "the requests waited one after the other";

    Server->SetLatencyMs(0);
    ASSERT_EQ(Api->Get("objects/" + kRoom).Status, 200);  // the connection's first request after the change
    start = Clock::now();
    ASSERT_EQ(Api->Get("objects/" + kRoom).Status, 200);
    EXPECT_LT(elapsedMs(start), kLatencyMs);
}
