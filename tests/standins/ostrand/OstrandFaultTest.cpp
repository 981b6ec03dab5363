// The stand-in's deliberate failures and its HTTPS mode, through HTTP.
#include "standins/ostrand/Crypto.h"
#include "standins/ostrand/DemoLoader.h"
#include "tests/standins/ostrand/HttpClient.h"
#include "tests/support/OstrandDemoFolder.h"
#include "tests/support/OstrandStandin.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using cvp::standin::DemoClassId;
using cvp::test::HttpAnswer;
using cvp::test::HttpClient;
using cvp::test::OstrandFault;
using cvp::test::OstrandStandin;
using Json = nlohmann::json;

namespace {

// A failed login is recorded with EXPECT because ASSERT cannot be used in a function that returns
// a value; the test goes on with a client that has no token.
HttpClient LoggedIn(const OstrandStandin& s, const std::string& ca = {}) {
    HttpClient c(s.BaseUrl(), ca);
    EXPECT_FALSE(c.Login(s.User(), s.Password(), s.ClientId(), s.ClientSecret()).empty());
    return c;
}

const Json kAllObjects = {{"Mode", 0}, {"Filters", Json::array()}, {"Conditions", Json::array()}};

}  // namespace

TEST(OstrandStandinFaults, StatusFaultsHitOnlyMatchingPathsAndOnlyAsOftenAsAsked) {
    // The last number limits how often a fault strikes: with 1 the first search gets 500 and the
    // second 200, while with 0 there is no limit, so both settings requests get 405.
    OstrandStandin s({.Faults = {{"500", "/api/objects/search", 1}, {"405", "/api/settings", 0}}});
    HttpClient c = LoggedIn(s);
    HttpAnswer failed = c.Search(kAllObjects, 0, 10);
    EXPECT_EQ(failed.Status, 500);
    EXPECT_TRUE(failed.Json().contains("Message"));
    EXPECT_EQ(c.Search(kAllObjects, 0, 10).Status, 200);
    EXPECT_EQ(c.Get("settings/branding").Status, 405);
    EXPECT_EQ(c.Get("settings/branding").Status, 405);
    EXPECT_EQ(c.Get("structure/entities").Status, 200);
}

TEST(OstrandStandinFaults, NonJsonBodyAndShortPages) {
    // The path is a prefix that can cover several resources: "/api/" shortens the search pages,
    // while "/api/structure" leaves the search answers readable as JSON.
    OstrandStandin s({.Faults = {{"non-json", "/api/structure", 0}, {"short-pages", "/api/", 0}}});
    HttpClient c = LoggedIn(s);
    HttpAnswer html = c.Get("structure/entities");
    EXPECT_EQ(html.Status, 200);
    EXPECT_THROW((void)html.Json(), Json::parse_error);
    Json page = c.Search(kAllObjects, 0, 100).Json();
    EXPECT_GT(page["Total"].get<int>(), 100);
    EXPECT_EQ(page["Result"].size(), 50u);
    // a reader that advances by what came back still gets every object once
    std::vector<std::string> ids = c.SearchIds(kAllObjects);
    EXPECT_EQ(ids.size(), page["Total"].get<size_t>());
    // The count alone would also fit one object sent twice and another left out; comparing with
    // the set rules out repeats.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
}

TEST(OstrandStandinHttps, ServesOverTlsVerifiedByTheTestAuthority) {
    cvp::test::OstrandStandinOptions tls;
    tls.Https = true;
    OstrandStandin s(tls);
    // rfind with position 0 can match at the start alone, so this is a "starts with" test.
    ASSERT_EQ(s.BaseUrl().rfind("https://127.0.0.1:", 0), 0u) << s.BaseUrl();
    HttpClient verified = LoggedIn(s, s.CaFile().string());
    HttpAnswer b = verified.Get("settings/branding");
    EXPECT_EQ(b.Status, 200) << b.Error;
    // without the authority the certificate is not trusted
    HttpClient untrusted(s.BaseUrl());
    // Status 0 means that no HTTP answer arrived: the connection fails at the certificate, before
    // the incomplete form could be judged.
    HttpAnswer refused = untrusted.Request("POST", "connect/token", "grant_type=password");
    EXPECT_EQ(refused.Status, 0);
    EXPECT_FALSE(refused.Error.empty());
    // and the name must match: "localhost" is in the certificate, another name is not
    std::string port = std::to_string(s.Port());
    // No login is needed, as the check concerns the transport error and not the HTTP status.
    HttpClient byName("https://localhost:" + port, s.CaFile().string());
    EXPECT_TRUE(byName.Request("GET", "api/settings/branding").Error.empty());
}

namespace {

// The built stand-in started as its starters start it (stdin a pipe they hold, --stop-on-stdin-eof),
// its stderr kept in a file of the folder; the constructor waits until it says where it listens.
class SpawnedStandin {
public:
    explicit SpawnedStandin(const cvp::test::TempDir& dir) : FErr(dir / "stderr.txt") {
        // An existing configuration is kept, so a test that starts several servers in one folder
        // reuses it along with the database.
        if (!std::filesystem::exists(dir / "config.json")) {
            Json config = {
                {"Clients", {{{"Id", "quorvelcv"}, {"SecretHash", cvp::standin::HashSecret("123abc", 1000)}}}},
                {"Users", {{{"Name", "u"}, {"PasswordHash", cvp::standin::HashSecret("p", 1000)}}}}};
            // The temporary stream is destroyed at the end of this statement, which flushes and
            // closes the file before the child opens it.
            std::ofstream(dir / "config.json") << config.dump();
        }
        std::vector<std::string> args = {std::string(CVP_BIN_DIR) + "/ostrand-standin",
                                         "--db",
                                         (dir / "s.db").string(),
                                         "--config",
                                         (dir / "config.json").string(),
                                         "--port",
                                         "0",
                                         "--stop-on-stdin-eof"};
        // These pointers lead into the strings of args, which must stay unchanged until
        // posix_spawn returns; the null pointer ends the list.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2], in[2];
        // Close-on-exec keeps the parent's pipe ends out of the child. If the child inherited
        // in[1], it would hold its own input open and never see it end. The copies made by dup2
        // below do not carry the flag, so the child's standard streams survive.
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        // O_TRUNC empties the file at each start, so Stderr returns the output of this process and
        // not of an earlier one in the same folder.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, FErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int spawned = posix_spawn(&FPid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(in[0]);
        FStdin = in[1];
        // posix_spawn returns an error number instead of setting errno, so anything but 0 is a
        // failure.
        if (spawned != 0) {
            close(out[0]);
            throw std::runtime_error("cannot start " + args[0]);
        }
        char c = 0;
        const auto bound = cvp::test::ReadinessBound(std::chrono::seconds(20));
        // Reads byte by byte up to the first newline. The 100 ms poll keeps a silent child from
        // blocking the deadline check. Running out of time does not throw: FSaid keeps what came,
        // and Listens tells the test.
        for (const auto until = std::chrono::steady_clock::now() + bound;
             FSaid.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until;) {
            pollfd p{out[0], POLLIN, 0};
            if (poll(&p, 1, 100) > 0 && read(out[0], &c, 1) == 1) FSaid += c;
        }
        close(out[0]);
        FBound = bound;
    }
    // Kills and reaps a process that Ended has not already collected, so a test that stops early
    // leaves neither a server nor a zombie.
    ~SpawnedStandin() {
        CloseStdin();
        if (FPid > 0) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
    }
    SpawnedStandin(const SpawnedStandin&) = delete;
    SpawnedStandin& operator=(const SpawnedStandin&) = delete;

    bool Listens() const { return FSaid.find("listening on http://127.0.0.1:") != std::string::npos; }
    std::string Said() const { return FSaid; }
    std::chrono::seconds Bound() const { return FBound; }
    pid_t Pid() const { return FPid; }
    // May be called repeatedly: the destructor calls it again after a test has, and the -1
    // prevents closing a descriptor number that has since been reused.
    void CloseStdin() {
        if (FStdin >= 0) close(FStdin);
        FStdin = -1;
    }
    // Waits for the process to end (killing it after the bound); true with its status when it ended by itself.
    bool Ended(int& status) {
        // With WNOHANG waitpid returns 0 while the child runs and its id once it has ended,
        // filling status at that moment. The bound is in milliseconds, 5 s times the build's
        // slowness.
        const bool ended = cvp::test::WaitFor([&] { return waitpid(FPid, &status, WNOHANG) == FPid; },
                                              5000 * cvp::test::kBuildSlowness, 50);
        if (!ended) {
            kill(FPid, SIGKILL);
            waitpid(FPid, &status, 0);
        }
        // The process is reaped on both paths and its id may be reused, so the destructor must not
        // signal it.
        FPid = -1;
        return ended;
    }
    std::string Stderr() const {
        std::ifstream f(FErr);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

private:
    std::filesystem::path FErr;
    pid_t FPid = -1;
    int FStdin = -1;
    std::string FSaid;
    std::chrono::seconds FBound{0};
};

}  // namespace

// A server whose starter ends without stopping it (a crashed test) ends by itself.
TEST(OstrandStandinLifetime, ServerEndsWhenItsStandardInputCloses) {
    cvp::test::TempDir dir;
    SpawnedStandin s(dir);
    EXPECT_TRUE(s.Listens()) << "the stand-in did not say where it listens within " << s.Bound().count()
                             << " s; it said \"" << s.Said() << "\"";

    s.CloseStdin();  // the starter is gone
    int status = 0;
    EXPECT_TRUE(s.Ended(status)) << "the stand-in still ran " << 5 * cvp::test::kBuildSlowness
                                 << " s after its standard input closed";
    // WEXITSTATUS has a meaning only after a normal exit, hence the order; a server killed by
    // Ended fails here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << s.Stderr();
}

// A starter stops the stand-in by closing its input and sending SIGTERM at once (OstrandStandin::Stop):
// either may come first, the end of the input also after the server is gone, and the process
// ends cleanly every time (a sanitizer's report ends it with a failure status).
TEST(OstrandStandinLifetime, ServerStopsCleanlyWhenItsInputEndsBesideSigterm) {
    cvp::test::TempDir dir;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        SpawnedStandin s(dir);
        ASSERT_TRUE(s.Listens()) << "it said \"" << s.Said() << "\"";
        // Even rounds close the input first, odd rounds send the signal first; repeating both
        // gives the race between them several chances to show.
        if (round % 2 == 0) {
            s.CloseStdin();
            kill(s.Pid(), SIGTERM);
        } else {
            kill(s.Pid(), SIGTERM);
            s.CloseStdin();
        }
        int status = 0;
        EXPECT_TRUE(s.Ended(status));
        const std::string err = s.Stderr();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
        // The text is searched besides the status because some sanitizers, such as the undefined
        // behaviour one by default, report and let the process exit with 0.
        EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
        EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
    }
}

// A stand-in that never listens (its demo folder is missing) is said with what was waited for.
TEST(OstrandStandinLifetime, AStandInThatDoesNotListenIsSaidWithWhatWasAwaited) {
    cvp::test::OstrandDemoFolderScope missing{"no-such-demo-folder"};
    try {
        OstrandStandin s;
        FAIL() << "a stand-in without its demo folder started";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("demo folder no-such-demo-folder"), std::string::npos) << message;
        EXPECT_NE(message.find("did not say \"listening on <url>\" before its output ended"), std::string::npos)
            << message;
    }
}

TEST(OstrandStandinBasePath, ResourcesLiveBelowTheBasePathOnly) {
    cvp::test::OstrandStandinOptions options;
    options.BasePath = "/ostrand/v1";
    OstrandStandin s(options);
    ASSERT_EQ(s.BaseUrl(), "http://127.0.0.1:" + std::to_string(s.Port()) + "/ostrand/v1");
    HttpClient c = LoggedIn(s);
    EXPECT_EQ(c.Get("settings/branding").Status, 200);
    HttpClient root("http://127.0.0.1:" + std::to_string(s.Port()));
    // With a valid token, the 404 answers below come from the path and not from a missing login.
    root.SetToken(c.Token());
    EXPECT_EQ(root.Get("settings/branding").Status, 404);
    // "/ostrand/v1x" begins with the base path as text, so this shows that the match has to end at
    // a segment boundary.
    EXPECT_EQ(root.Request("GET", "ostrand/v1x/api/settings/branding").Status, 404);
}
