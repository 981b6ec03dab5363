// The stand-in under hostile or careless peers: nested and oversized bodies, gzip bombs,
// requests without a token, slow clients, malformed requests and upload names.
#include "standins/ostrand/Accounts.h"
#include "standins/ostrand/Crypto.h"
#include "standins/ostrand/DemoLoader.h"
#include "standins/ostrand/OstrandServer.h"
#include "standins/ostrand/OstrandStore.h"
#include "tests/standins/ostrand/HttpClient.h"
#include "tests/support/OstrandStandin.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"
#include "tests/standins/ostrand/TestNames.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

using namespace cvp::standin;
using namespace cvp::test;
using cvp::test::HttpAnswer;
using cvp::test::HttpClient;
using cvp::test::OstrandStandin;
using Clock = std::chrono::steady_clock;

namespace {

std::string Gzip(const std::string& in) {
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    std::string out(deflateBound(&z, in.size()), '\0');
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate failed");
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// A process's resident memory now and at its peak, from its own /proc entry.
struct ProcessMemory {
    size_t Resident = 0, Peak = 0;
};
ProcessMemory MemoryOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    ProcessMemory m;
    for (std::string line; std::getline(status, line);) {
        auto kib = [&](const char* key) { return std::stoull(line.substr(std::strlen(key))) << 10; };
        if (line.rfind("VmRSS:", 0) == 0) m.Resident = kib("VmRSS:");
        if (line.rfind("VmHWM:", 0) == 0) m.Peak = kib("VmHWM:");
    }
    return m;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Lets this process hold that many open files, as far as its hard limit allows.
void AllowOpenFiles(rlim_t count) {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < count && files.rlim_max >= count) {
        files.rlim_cur = count;
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

// A plain TCP connection to the server, for requests no HTTP library would send.
class RawConnection {
public:
    // from: the loopback address the connection comes from (a peer of its own); none: the kernel's choice
    explicit RawConnection(int port, const char* from = nullptr) : FSock(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        if (from) {
            inet_pton(AF_INET, from, &addr.sin_addr);
            if (FSock < 0 || bind(FSock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
                throw std::runtime_error(std::string("cannot bind to ") + from);
        }
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (FSock < 0 || connect(FSock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            throw std::runtime_error("cannot connect to the server");
    }
    ~RawConnection() { close(FSock); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Send(const std::string& bytes) {
        return ::send(FSock, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // What arrives within the time, up to the peer's end of stream; ended tells which.
    std::string Receive(std::chrono::milliseconds within, bool* ended = nullptr) {
        std::string got;
        auto until = Clock::now() + within;
        if (ended) *ended = false;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            pollfd p{FSock, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
            char buf[4096];
            ssize_t n = recv(FSock, buf, sizeof buf, 0);
            if (n <= 0) {
                if (ended) *ended = true;
                break;
            }
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }
    // What arrives until an answer's head is in or the peer ends the stream, within the readiness bound.
    std::string ReceiveHead() {
        std::string got;
        bool ended = false;
        WaitFor(
            [&] {
                got += Receive(std::chrono::milliseconds(100), &ended);
                return ended || got.find("\r\n\r\n") != std::string::npos;
            },
            ReadinessBound(), 0);
        return got;
    }

    // True when the peer ends the stream within the time, having sent nothing.
    bool EndedBySilentPeer(std::chrono::milliseconds within) {
        pollfd p{FSock, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(within.count())) <= 0) return false;
        char byte;
        return recv(FSock, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
    }

    // Sends a byte every 20 ms for the time: true as soon as the peer has reset the connection
    // (it closed its socket), false while it reads what is sent.
    bool ResetWhileSending(std::chrono::milliseconds within) {
        for (auto until = Clock::now() + within; Clock::now() < until;) {
            if (::send(FSock, " ", 1, MSG_NOSIGNAL) != 1) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    int FSock;
};

// The body of an HTTP answer as JSON (null when it is none).
nlohmann::json AnswerJson(const std::string& raw) {
    size_t at = raw.find("\r\n\r\n");
    return at == std::string::npos ? nlohmann::json() : nlohmann::json::parse(raw.substr(at + 4), nullptr, false);
}

// The backlog of the loopback TCP socket listening on a port, as the kernel reports it
// (sock_diag); -1 when none is found.
int ListenBacklog(int port) {
    int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0) return -1;
    struct {
        nlmsghdr Header;
        inet_diag_req_v2 Request;
    } query{};
    query.Header.nlmsg_len = sizeof query;
    query.Header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    query.Header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    query.Request.sdiag_family = AF_INET;
    query.Request.sdiag_protocol = IPPROTO_TCP;
    query.Request.idiag_states = 1u << 10;  // TCP_LISTEN
    int backlog = -1;
    if (send(fd, &query, sizeof query, 0) == static_cast<ssize_t>(sizeof query)) {
        alignas(nlmsghdr) char buffer[32768];
        for (bool done = false; !done;) {
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, static_cast<unsigned>(n));
                 h = NLMSG_NEXT(h, n)) {
                if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
                    done = true;
                    break;
                }
                auto* m = static_cast<inet_diag_msg*>(NLMSG_DATA(h));
                if (ntohs(m->id.idiag_sport) == port) backlog = static_cast<int>(m->idiag_wqueue);
            }
        }
    }
    close(fd);
    return backlog;
}

class OstrandLaunched : public ::testing::Test {
protected:
    void SetUp() override {
        Api = std::make_unique<HttpClient>(Server.BaseUrl());
        ASSERT_FALSE(Api->Login(Server.User(), Server.Password(), Server.ClientId(), Server.ClientSecret()).empty());
    }
    void ExpectAlive() { EXPECT_EQ(Api->Get("settings/branding").Status, 200) << "the server no longer answers"; }
    std::vector<std::string> ApiHeaders(std::vector<std::string> more = {}) const {
        std::vector<std::string> h = {"Authorization: Bearer " + Api->Token(), "Content-Type: application/json"};
        h.insert(h.end(), more.begin(), more.end());
        return h;
    }

    OstrandStandin Server;
    std::unique_ptr<HttpClient> Api;
};

// A server in this process over a store of one room, with limits set by the test.
class OstrandLimited : public ::testing::Test {
protected:
    void Start(ServerOptions options) {
        // a fresh store for each start
        Store = std::make_unique<OstrandStore>((Dir / ("store" + std::to_string(++Starts) + ".db")).string());
        Store->AddClass({kRoomClass, "Помещение", "icon-room", "", 1, Json::array()});
        Store->AddObject(kRoom, "101", kRoomClass, "", {1, "admin"});
        Json config = {{"Clients", {{{"Id", "quorvelcv"}, {"SecretHash", HashSecret("123abc", 1000)}}}},
                       {"Users", {{{"Name", "u"}, {"PasswordHash", HashSecret("p", 1000)}}}}};
        Server = std::make_unique<cvp::standin::OstrandServer>(*Store, Accounts::FromJson(config), options);
        Port = Server->Bind();
        Thread = std::thread([this] { Server->Listen(); });
        Api = std::make_unique<HttpClient>(Server->BaseUrl());
        WaitFor([this] { return !Api->Login("u", "p", "quorvelcv", "123abc").empty(); }, ReadinessBound(), 20);
        ASSERT_FALSE(Api->Token().empty());
    }
    void TearDown() override {
        if (!Server) return;
        Server->Stop();
        Thread.join();
    }
    HttpAnswer Search(const std::string& body, std::vector<std::string> headers, bool withToken = true) {
        headers.push_back("Content-Type: application/json");
        if (withToken) headers.push_back("Authorization: Bearer " + Api->Token());
        return Api->Request("POST", "api/objects/search", body, headers);
    }

    cvp::test::TempDir Dir;
    std::unique_ptr<OstrandStore> Store;
    std::unique_ptr<cvp::standin::OstrandServer> Server;
    std::thread Thread;
    std::unique_ptr<HttpClient> Api;
    int Port = 0;
    int Starts = 0;
};

}  // namespace

TEST_F(OstrandLaunched, DeeplyNestedJsonIsRefusedOnEveryJsonRoute) {
    const std::string nested = std::string(60000, '[') + std::string(60000, ']');
    struct Row {
        const char* Method;
        std::string Path;
    } rows[] = {{"POST", "api/objects/search"},
                {"POST", "api/objects?parent=" + kZeroGuid},
                {"PUT", "api/objects/" + NameGuid("any") + "/attributes"},
                {"POST", "api/objects/" + NameGuid("any") + "/collections?attributeId=" + NameGuid("att")}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Path);
        HttpAnswer a = Api->Request(row.Method, row.Path, nested, ApiHeaders());
        EXPECT_EQ(a.Status, 400) << a.Error;
        ASSERT_EQ(a.Header("content-type"), "application/json");
        EXPECT_TRUE(Has(a.Json().value("Message", ""), "Вложенность")) << a.Body;
        ExpectAlive();
    }
}

TEST_F(OstrandLaunched, SlowClientsDoNotDelayOthers) {
    // connections that send their headers, or a small body after whole headers, one byte every three seconds
    AllowOpenFiles(1400);
    const std::string search = R"({"Take": 1})";
    struct Row {
        const char* Name;
        int Clients;
        std::string Start, Trickle;
        const char* Answer;
    } rows[] = {
        {"slow headers", 1000, "",
         "GET /api/settings/branding HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(20, 'x') + "\r\n\r\n",
         "HTTP/1.1 401"},
        {"slow bodies", 300,
         "POST /api/objects/search HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + Api->Token() +
             "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(search.size()) + "\r\n\r\n",
         search, "HTTP/1.1 200"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        std::vector<std::unique_ptr<RawConnection>> slow;
        for (int i = 0; i < row.Clients; ++i) {
            slow.push_back(std::make_unique<RawConnection>(Server.Port()));
            if (!row.Start.empty()) {
                ASSERT_TRUE(slow.back()->Send(row.Start));
            }
        }
        auto ordinary = [&](const char* when) {
            SCOPED_TRACE(when);
            auto started = Clock::now();
            auto answer = std::async(std::launch::async, [&] { return Api->Get("settings/branding"); });
            ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready)
                << "an ordinary request waited behind slow clients";
            double seconds = std::chrono::duration<double>(Clock::now() - started).count();
            EXPECT_EQ(answer.get().Status, 200);
            EXPECT_LT(seconds, 1.0) << "an ordinary request took " << seconds << " s";
        };
        for (size_t k = 0; k < 3; ++k) {
            for (auto& c : slow) ASSERT_TRUE(c->Send(row.Trickle.substr(k, 1)));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            ordinary(k == 0 ? "after the first byte" : "after a later byte");
            if (k < 2) std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        }
        // the slow ones are still served when their requests end
        ASSERT_TRUE(slow.front()->Send(row.Trickle.substr(3)));
        std::string raw = slow.front()->Receive(std::chrono::seconds(3));
        EXPECT_EQ(raw.substr(0, 12), row.Answer) << raw.substr(0, 80);
    }
}

// One client without a token that holds the whole table of 4 096 connections, sending nothing,
// shuts no one out: each ordinary request takes the place of one of them.
TEST_F(OstrandLaunched, SilentConnectionsFillingTheTableShutNoOneOut) {
    AllowOpenFiles(4400);
    std::vector<std::unique_ptr<RawConnection>> silent;
    for (int i = 0; i < 4096; ++i) silent.push_back(std::make_unique<RawConnection>(Server.Port()));
    int answered = 0;
    for (int i = 0; i < 30; ++i) {
        HttpAnswer a = Api->Get("settings/branding");
        if (a.Status == 200) ++answered;
    }
    EXPECT_EQ(answered, 30) << "ordinary requests were refused beside a full table of silent connections";
}

// The same client's 4 096 connections that each send a whole head with a small body to come and
// then nothing: each is answered at once, before its body, and no ordinary request is refused (they
// had waited for their bodies up to 120 s, holding the whole table).
TEST_F(OstrandLaunched, HeadsWithPendingBodiesFillingTheTableShutNoOneOut) {
    AllowOpenFiles(4400);
    struct Row {
        const char* Name;
        std::string Head;
        const char* Answer;
    } rows[] = {
        {"searches without a token",
         "POST /api/objects/search HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
         "Content-Length: 4000\r\n\r\n{",
         "HTTP/1.1 401"},
        {"token requests without the client's credentials",
         "POST /connect/token HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "Content-Length: 60\r\n\r\ng",
         "HTTP/1.1 400"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        std::vector<std::unique_ptr<RawConnection>> held;
        for (int i = 0; i < 4096; ++i) {
            held.push_back(std::make_unique<RawConnection>(Server.Port()));
            ASSERT_TRUE(held.back()->Send(row.Head)) << i;
        }
        for (size_t i = 0; i < held.size(); ++i)
            ASSERT_EQ(held[i]->ReceiveHead().substr(0, 12), row.Answer)
                << "connection " << i << " was not answered before its body";
        int answered = 0;
        for (int i = 0; i < 100; ++i)
            if (Api->Get("settings/branding").Status == 200) ++answered;
        EXPECT_EQ(answered, 100) << "ordinary requests were refused beside a table of heads with pending bodies";
    }
}

TEST_F(OstrandLaunched, ABurstOfNewConnectionsFitsTheListenBacklog) {
    // sixteen clients connecting at once overflowed a backlog of five
    EXPECT_GE(ListenBacklog(Server.Port()), 512);
}

TEST_F(OstrandLaunched, ErrorsOfTheHttpLayerCarryAMessage) {
    struct Row {
        const char* Name;
        std::string Request;
        std::vector<int> Statuses;
    } rows[] = {
        {"over-long header line",
         "GET /api/settings/branding HTTP/1.1\r\nHost: x\r\nX-Long: " + std::string(10000, 'a') + "\r\n\r\n",
         {400, 431}},
        {"over-long address", "GET /api/" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", {414}},
        {"malformed request line", "NONSENSE\r\n\r\n", {400}},
        {"body over the limit",
         "POST /api/objects/search HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + Api->Token() +
             "\r\nContent-Type: application/json\r\nContent-Length: 999999999999\r\n\r\n{",
         {413}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        RawConnection c(Server.Port());
        ASSERT_TRUE(c.Send(row.Request));
        bool ended = false;
        std::string raw = c.Receive(std::chrono::seconds(5), &ended);
        ASSERT_GE(raw.size(), 12u) << "no answer";
        int status = std::stoi(raw.substr(9, 3));
        EXPECT_NE(std::find(row.Statuses.begin(), row.Statuses.end(), status), row.Statuses.end()) << raw.substr(0, 80);
        EXPECT_TRUE(AnswerJson(raw).contains("Message")) << raw.substr(0, 300);
        EXPECT_TRUE(ended) << "the connection stays open after an error of the HTTP layer";
    }
    ExpectAlive();
}

TEST_F(OstrandLaunched, UploadNamesThatNameNoFileAreRefused) {
    auto upload = [&](const std::string& name) {
        std::string b = "cvb0undary";
        std::string body = "--" + b + "\r\nContent-disposition: form-data; filename=\"" + name +
                           "\"\r\nContent-Type: application/octet-stream\r\n\r\ndata\r\n--" + b + "--\r\n";
        return Api->Request(
            "POST", "api/content", body,
            {"Authorization: Bearer " + Api->Token(), "Content-Type: multipart/form-data; boundary=" + b});
    };
    for (const std::string& name :
         {std::string("."), std::string(".."), std::string("dir/.."), std::string("a\0b.txt", 7)}) {
        SCOPED_TRACE(name);
        HttpAnswer a = upload(name);
        EXPECT_EQ(a.Status, 400) << a.Body;
        EXPECT_TRUE(a.Json().contains("Message")) << a.Body;
    }
    HttpAnswer ok = upload("dir/plan.txt");
    ASSERT_EQ(ok.Status, 200) << ok.Body;
    EXPECT_EQ(ok.Json()["Name"], "plan.txt");
}

// Names that are not UTF-8 (as a client writing its code page sends them) are refused with the
// server's own message and stored nowhere, where they had made answers the JSON library could
// not write.
TEST_F(OstrandLaunched, NamesThatAreNotUtf8AreRefusedSayingSo) {
    // "отчёт.txt" in cp1251, then forms no UTF-8 decoder takes
    const std::string cp1251 = "\xEE\xF2\xF7\xB8\xF2.txt";
    for (const std::string& name : {cp1251, std::string("\xC0\xAF.txt"), std::string("\xED\xA0\x80.txt"),
                                    std::string("\xF4\x90\x80\x80.txt"), std::string("a\xE2\x82")}) {
        SCOPED_TRACE(Json(name).dump(-1, ' ', false, Json::error_handler_t::replace));
        const std::string b = "cvb0undary";
        HttpAnswer a =
            Api->Request("POST", "api/content",
                         "--" + b + "\r\nContent-disposition: form-data; filename=\"" + name +
                             "\"\r\nContent-Type: application/octet-stream\r\n\r\ndata\r\n--" + b + "--\r\n",
                         {"Authorization: Bearer " + Api->Token(), "Content-Type: multipart/form-data; boundary=" + b});
        EXPECT_EQ(a.Status, 400) << a.Body;
        const std::string message = a.Json().value("Message", "");
        EXPECT_TRUE(Has(message, "не в кодировке UTF-8")) << message;
        EXPECT_FALSE(Has(message, "json.exception")) << message;
    }
    // a new name of an object, and a parameter quoted in a refusal
    HttpAnswer renamed = Api->Request("PUT", "api/objects/" + DemoObjectId("room101_001") + "/name?new=%EE%F2%F7%B8%F2",
                                      {}, ApiHeaders());
    EXPECT_EQ(renamed.Status, 400) << renamed.Body;
    EXPECT_TRUE(Has(renamed.Json().value("Message", ""), "не в кодировке UTF-8")) << renamed.Body;
    HttpAnswer object = Api->Get("objects/" + DemoObjectId("room101_001"));
    EXPECT_EQ(object.Status, 200) << object.Body;
    HttpAnswer page = Api->Request(
        "GET", "api/objects/" + DemoObjectId("room101_001") + "/collections?attributeId=x&Skip=%EE", {}, ApiHeaders());
    EXPECT_EQ(page.Status, 400) << page.Body;
    EXPECT_TRUE(Has(page.Json().value("Message", ""), "Неверный параметр Skip")) << page.Body;
    ExpectAlive();
}

TEST(OstrandMemory, ThirtyTwoLargeRequestsAtOnceStayWithinTheBudget) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow and quarantine are no part of the budget";
#endif
    constexpr int kBudgetMiB = 256;
    OstrandStandin server({.BodyBudgetMiB = kBudgetMiB});
    HttpClient api(server.BaseUrl());
    ASSERT_FALSE(api.Login(server.User(), server.Password(), server.ClientId(), server.ClientSecret()).empty());
    // about 8 KB on the wire, 8 MiB inflated: a tree of empty objects (it took 21 bytes a byte of
    // body) and a search that carries a long text (its tree is about its size)
    const size_t kInflated = 8u << 20;
    std::string objects = "[";
    while (objects.size() + 6 < kInflated) objects += "{},";
    objects += "{}]";
    const std::string head = R"({"Filters":[],"Conditions":[],"Note":")";
    const std::string padded = head + std::string(kInflated - head.size() - 2, 'x') + "\"}";
    const std::string bodies[] = {Gzip(objects), Gzip(padded)};
    ASSERT_LT(bodies[0].size() + bodies[1].size(), 64u << 10);

    ASSERT_EQ(api.Get("settings/branding").Status, 200);
    const ProcessMemory before = MemoryOf(server.Pid());
    // all at once; a client told to wait sends again after Retry-After (and a little more, so
    // that the clients do not all come back at the same moment), up to thirty times
    std::atomic<int> ready{0}, busy{0}, waitedWithoutRetryAfter{0};
    std::vector<HttpAnswer> answers(32);
    std::vector<std::thread> clients;
    for (int i = 0; i < 32; ++i)
        clients.emplace_back([&, i] {
            ++ready;
            while (ready < 32) std::this_thread::yield();
            for (int attempt = 0; attempt < 30; ++attempt) {
                answers[i] = api.Request("POST", "api/objects/search?Take=1", bodies[i % 2],
                                         {"Authorization: Bearer " + api.Token(), "Content-Type: application/json",
                                          "Content-Encoding: gzip"});
                if (answers[i].Status != 503) break;
                ++busy;
                if (answers[i].Header("retry-after") != "1") ++waitedWithoutRetryAfter;
                std::this_thread::sleep_for(std::chrono::milliseconds(1000 + (i * 97 + attempt * 31) % 600));
            }
        });
    for (auto& t : clients) t.join();
    const ProcessMemory after = MemoryOf(server.Pid());

    EXPECT_EQ(waitedWithoutRetryAfter, 0);
    for (int i = 0; i < 32; ++i) {
        SCOPED_TRACE(i);
        const HttpAnswer& a = answers[i];
        if (i % 2 == 0) {
            EXPECT_EQ(a.Status, 413) << "a tree many times its body was built: " << a.Body.substr(0, 200);
            EXPECT_TRUE(a.Json().contains("Message")) << a.Body.substr(0, 200);
        } else {
            EXPECT_EQ(a.Status, 200) << a.Error << a.Body.substr(0, 200);
        }
    }
    EXPECT_LT(after.Peak, before.Resident + (size_t(kBudgetMiB + 48) << 20))
        << "the server grew from " << (before.Resident >> 20) << " MiB to a peak of " << (after.Peak >> 20)
        << " MiB with a budget of " << kBudgetMiB << " MiB (" << busy << " times a request was told to wait)";
    // a request's memory is given back as its handler ends, which may be just after its answer was sent;
    // what the trims leave depends on how the handlers' frees interleave with them
    constexpr size_t kKept = 48u << 20;
    ProcessMemory settled = after;
    WaitFor([&] { return (settled = MemoryOf(server.Pid())).Resident < before.Resident + kKept; }, 5000);
    EXPECT_LT(settled.Resident, before.Resident + kKept)
        << "the server kept " << ((settled.Resident - before.Resident) >> 20) << " MiB after the requests ended";
    EXPECT_EQ(api.Get("settings/branding").Status, 200);
}

TEST_F(OstrandLimited, BodiesOverTheLimitAreRefusedAndInflatedNoFurther) {
    ServerOptions options;
    options.MaxJsonBody = 64 << 10;
    Start(options);
    const std::string search = R"({"Filters":[],"Conditions":[]})";
    struct Row {
        const char* Name;
        std::string Body;
        bool Gzipped;
        int Status;
    } rows[] = {
        {"plain body within the limit", search, false, 200},
        {"plain body over the limit", std::string(100 << 10, ' ') + search, false, 413},
        {"gzip body within the limit", Gzip(search), true, 200},
        {"gzip body inflating past the limit", Gzip(std::string(50 << 20, ' ') + search), true, 413},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        HttpAnswer a = Search(
            row.Body, row.Gzipped ? std::vector<std::string>{"Content-Encoding: gzip"} : std::vector<std::string>{});
        EXPECT_EQ(a.Status, row.Status) << a.Error << a.Body.substr(0, 200);
        if (row.Status == 200) {
            EXPECT_EQ(a.Json()["Total"], 1);
        } else {
            EXPECT_TRUE(a.Json().contains("Message"));
        }
        EXPECT_EQ(Api->Get("settings/branding").Status, 200);
    }
}

TEST_F(OstrandLimited, ASearchNamingTenThousandObjectsByGuidIsAnswered) {
    // What a client sends to read the children of a room of 10 000 elements: one condition a GUID.
    Start({});
    Json search = {{"Mode", 0}, {"Filters", Json::array()}, {"Conditions", Json::array()}};
    for (int i = 0; i < 10000; ++i)
        search["Conditions"].push_back({{"Type", 15},
                                        {"Direction", 0},
                                        {"Operator", 1},
                                        {"Logic", i == 0 ? 0 : 1},
                                        {"Value", i == 5000 ? kRoom : NameGuid("child " + std::to_string(i))}});
    HttpAnswer a = Search(search.dump(), {});
    ASSERT_EQ(a.Status, 200) << a.Body.substr(0, 300);
    EXPECT_EQ(a.Json()["Total"], 1) << "the one that exists";
}

TEST_F(OstrandLimited, TheTokenIsCheckedBeforeTheBodyIsReadOrInflated) {
    ServerOptions options;
    options.MaxJsonBody = 64 << 10;
    Start(options);
    struct Row {
        const char* Name;
        std::string Body;
    } rows[] = {
        {"damaged gzip", "this is no gzip stream"},
        {"gzip bomb", Gzip(std::string(50 << 20, '['))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        HttpAnswer a = Search(row.Body, {"Content-Encoding: gzip"}, false);
        EXPECT_EQ(a.Status, 401) << a.Body;
    }
    // the answer comes before the announced body has arrived
    RawConnection c(Port);
    ASSERT_TRUE(
        c.Send("POST /api/objects/search HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
               "Content-Encoding: gzip\r\nContent-Length: 1000000\r\n\r\n\x1f\x8b"));
    std::string raw = c.Receive(std::chrono::seconds(2));
    EXPECT_EQ(raw.substr(0, 12), "HTTP/1.1 401") << raw.substr(0, 80);
}

TEST_F(OstrandLimited, MemoryStaysBoundedAndReturnsAfterRefusedBodies) {
    Start(ServerOptions{});
    const std::string nested(6 << 20, '[');
    const std::string bomb = Gzip(std::string(50 << 20, '['));
    const std::string oversized(10 << 20, '[');
    const size_t before = ResidentBytes();
    EXPECT_EQ(Search(nested, {}).Status, 400);
    EXPECT_EQ(Search(bomb, {"Content-Encoding: gzip"}).Status, 413);
    EXPECT_EQ(Search(oversized, {}).Status, 413);
    const size_t after = ResidentBytes();
    EXPECT_LT(after, before + (64u << 20))
        << "resident memory grew from " << (before >> 20) << " MiB to " << (after >> 20) << " MiB";
    EXPECT_EQ(Api->Get("settings/branding").Status, 200);
}

// What a burst of searches with large answers freed is given back once the workers are quiet: the
// allocator's arenas had kept it (each its pad and what lay between blocks in use).
TEST_F(OstrandLimited, WhatABurstFreedIsGivenBackOnceTheWorkersAreQuiet) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps freed memory in its quarantine";
#endif
    ServerOptions options;
    options.Connections.QuietTrimMs = 2000;  // the burst's growth is measured before the trim
    Start(options);
    Store->InTransaction([&] {
        for (int i = 0; i < 3000; ++i)
            Store->AddObject("", "Помещение " + std::to_string(i) + std::string(200, 'x'), kRoomClass, kRoom,
                             {1, "admin"});
    });
    const std::string body =
        Json{{"Filters", {{{"Type", 5}, {"Value", kRoomClass}}}}, {"Conditions", Json::array()}}.dump();
    ASSERT_TRUE(WaitFor([&] { return Server->Connections().Trims > 0; }, 5000, 20)) << "no trim after the login";
    const uint64_t trims = Server->Connections().Trims;
    const size_t before = ResidentBytes();
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 32; ++i)
        clients.emplace_back([&] {
            HttpClient api(Server->BaseUrl());
            for (int k = 0; k < 2; ++k)
                if (api.Request("POST", "api/objects/search?Take=3001", body,
                                {"Content-Type: application/json", "Authorization: Bearer " + Api->Token()})
                        .Status == 200)
                    ++answered;
        });
    for (auto& t : clients) t.join();
    const size_t burst = ResidentBytes();
    ASSERT_EQ(Server->Connections().Trims, trims) << "trimmed before the workers were quiet";
    EXPECT_EQ(answered, 64);
    ASSERT_GT(burst, before + (32u << 20)) << "the burst took too little to show what is given back";
    ASSERT_TRUE(WaitFor([&] { return Server->Connections().Trims > trims; }, 10000, 20))
        << "the allocator was not trimmed after the burst";
    // what stays is in use: the caches, the workers' stacks and their per-thread free lists
    const size_t after = ResidentBytes();
    EXPECT_GT(burst - std::min(after, burst), (burst - before) / 4)
        << "resident memory grew from " << (before >> 20) << " MiB to " << (burst >> 20) << " MiB in the burst and "
        << (after >> 20) << " MiB were left after it";
}

TEST_F(OstrandLimited, LargeBodiesSentSlowlyLeaveWorkersForOthers) {
    ServerOptions options;
    options.Connections.MaxWorkers = 4;
    options.Connections.MaxBodyReaders = 2;
    Start(options);
    // Bodies the front cannot wait for: each holds the worker that reads it. The library reads the
    // body of a request without a length to the connection's end (skipping blanks before the
    // method), takes the first of two lengths and ends a head at the first line that is CR LF alone.
    const std::string start = "POST /api/objects/search HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + Api->Token() +
                              "\r\nContent-Type: application/json\r\n";
    struct Row {
        const char* Name;
        std::string Head;
    } rows[] = {
        {"larger than the front's buffer", start + "Content-Length: 100000\r\n\r\n["},
        {"without a length", start + "\r\n["},
        {"without a length, its method after a tab", "\t" + start + "\r\n["},
        {"with a second, smaller length", start + "Content-Length: 100000\r\nContent-Length: 1\r\n\r\n["},
        {"whose head ends before the front's CR LF CR LF",
         start + "X-Note: a\n\r\nX-More: b\r\nContent-Length: 1\r\n\r\n["},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // the last row's large search may still hold its reader's place a moment after its answer
        ASSERT_TRUE(WaitFor([&] { return Server->Connections().BodyReaders == 0; }, 5000, 20));
        size_t others = 0;  // connections open beside the row's three
        {
            std::vector<std::unique_ptr<RawConnection>> readers;
            for (int i = 0; i < 2; ++i) {
                readers.push_back(std::make_unique<RawConnection>(Port));
                ASSERT_TRUE(readers.back()->Send(row.Head));
            }
            ASSERT_TRUE(WaitFor([&] { return Server->Connections().BodyReaders == 2; }, 5000, 20));
            RawConnection third(Port);
            ASSERT_TRUE(third.Send(row.Head));
            bool ended = false;
            std::string raw = third.Receive(std::chrono::seconds(2), &ended);
            EXPECT_EQ(raw.substr(0, 12), "HTTP/1.1 503") << raw.substr(0, 80);
            EXPECT_TRUE(Has(raw, "Retry-After: 1")) << raw.substr(0, 200);
            EXPECT_TRUE(Has(raw, "\"Message\"")) << raw;
            // the workers left serve ordinary requests at once
            auto started = Clock::now();
            EXPECT_EQ(Api->Get("settings/branding").Status, 200);
            EXPECT_LT(std::chrono::duration<double>(Clock::now() - started).count(), 1.0);
            others = Server->Connections().Open - 3;
        }
        // the row's workers end with their connections; a body reader's place is free again
        EXPECT_TRUE(WaitFor(
            [&] { return Server->Connections().BodyReaders == 0 && Server->Connections().Open <= others; }, 5000, 20));
        const std::string large = "{\"Take\": 1}" + std::string(100000, ' ');
        EXPECT_TRUE(WaitFor([&] { return Search(large, {}).Status == 200; }, 5000, 100));
    }
}

TEST_F(OstrandLimited, ASlowRequestIsCutAtItsDeadline) {
    ServerOptions options;
    options.Connections.HeaderSeconds = 1;
    options.Connections.BodySeconds = 1;
    Start(options);
    struct Row {
        const char* Name;
        std::string Start, Trickle;
    } rows[] = {
        {"slow headers", "GET /api/settings/branding HTTP/1.1\r\nHost: x\r\n",
         "X-Slow: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        {"slow body",
         "POST /api/objects/search HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + Api->Token() +
             "\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n",
         std::string(100, ' ')},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        RawConnection c(Port);
        ASSERT_TRUE(c.Send(row.Start));
        auto started = Clock::now();
        bool ended = false;
        std::string raw;
        for (size_t k = 0; k < row.Trickle.size() && !ended; ++k) {
            c.Send(row.Trickle.substr(k, 1));
            raw += c.Receive(std::chrono::milliseconds(150), &ended);
        }
        if (!ended) raw += c.Receive(std::chrono::seconds(3), &ended);
        double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        EXPECT_TRUE(ended) << "the server kept a slow request open";
        EXPECT_LT(seconds, 3.0);
        EXPECT_EQ(raw.substr(0, 12), "HTTP/1.1 400") << raw.substr(0, 80);
    }
    EXPECT_EQ(Api->Get("settings/branding").Status, 200);
}

// Clients that keep their sockets open after an error answer, each with a body left unread, hold
// no worker: the front reads their rest away while the workers serve others. With two workers and
// four such clients, an ordinary request is answered while all four are still connected (a worker
// that read their rest itself was free again only once it had closed one of them).
TEST_F(OstrandLimited, ClientsLeftWithAnErrorAnswerHoldNoWorker) {
    struct Row {
        const char* Name;
        size_t MaxBodyReaders;
        std::string Request;  // the head and the start of a body of 20 000 bytes
        const char* Answer;
    } rows[] = {
        {"401 before the body", 192,
         "PUT /api/objects/" + kRoom +
             "/attributes HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer bogus\r\n"
             "Content-Type: application/json\r\nContent-Length: 20000\r\n\r\n[",
         "HTTP/1.1 401"},
        {"400 to a body on another method", 192,
         "DELETE /api/objects/" + kRoom + " HTTP/1.1\r\nHost: x\r\nContent-Length: 20000\r\n\r\n[", "HTTP/1.1 400"},
        {"503 from the limit on body readers", 0,
         "POST /api/objects/search HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer bogus\r\n"
         "Content-Type: application/json\r\nContent-Length: 20000\r\n\r\n[",
         "HTTP/1.1 503"},
        {"401 to a token request of an unknown client", 192,
         "POST /connect/token HTTP/1.1\r\nHost: x\r\nAuthorization: Basic bm9ib2R5Om5vbmU=\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 20000\r\n\r\ng",
         "HTTP/1.1 400"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        Server.reset();
        ServerOptions options;
        options.Connections.MaxWorkers = 2;
        options.Connections.MaxBodyReaders = row.MaxBodyReaders;
        options.Connections.DrainSeconds = 60;
        Start(options);
        std::vector<std::unique_ptr<RawConnection>> clients;
        for (int i = 0; i < 4; ++i) {
            clients.push_back(std::make_unique<RawConnection>(Port));
            ASSERT_TRUE(clients.back()->Send(row.Request));
        }
        for (auto& c : clients) {
            const std::string raw = c->ReceiveHead();
            EXPECT_EQ(raw.substr(0, 12), row.Answer) << raw.substr(0, 200);
        }
        HttpAnswer ordinary = Api->Get("settings/branding");
        EXPECT_EQ(ordinary.Status, 200) << ordinary.Error;
        // (the server ends its side of each at once, so only a reset tells a closed one)
        for (size_t i = 0; i < clients.size(); ++i)
            EXPECT_FALSE(clients[i]->ResetWhileSending(std::chrono::milliseconds(60)))
                << "client " << i << " was closed before the ordinary request could be answered";
        // each worker hands its connection over just after its answer is sent
        EXPECT_TRUE(WaitFor([&] { return Server->Connections().Draining == 4; }, 10000, 20))
            << Server->Connections().Draining << " of 4 connections are read away";
        // the rest they send is read away; a client that ends its side is closed at once
        for (auto& c : clients) c->Send(std::string(19999, ' '));
        clients.clear();
        EXPECT_TRUE(WaitFor([&] { return Server->Connections().Draining == 0; }, 10000, 20));
    }
}

// At most 1 024 answered connections are read away at once: the 1 025th client left with an error
// answer is closed at once, the others stay, an ordinary request is still answered, and once one of
// them has gone the place is taken by the next such client.
TEST_F(OstrandLimited, AtMostTheBoundOfAnsweredConnectionsIsReadAway) {
    ServerOptions options;
    options.Connections.DrainSeconds = 60;
    Start(options);
    const size_t bound = options.Connections.MaxDraining;
    ASSERT_EQ(bound, 1024u);
    const std::string request = "PUT /api/objects/" + kRoom +
                                "/attributes HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer bogus\r\n"
                                "Content-Type: application/json\r\nContent-Length: 20000\r\n\r\n[";
    // a client that sends the request and reads its answer, its body left unsent
    auto answered = [&](RawConnection& c) {
        if (!c.Send(request)) return std::string("not sent");
        return c.ReceiveHead().substr(0, 12);
    };
    std::vector<std::unique_ptr<RawConnection>> kept;
    for (size_t i = 0; i < bound; ++i) {
        kept.push_back(std::make_unique<RawConnection>(Port));
        ASSERT_EQ(answered(*kept.back()), "HTTP/1.1 401") << "client " << i;
    }
    ASSERT_TRUE(WaitFor([&] { return Server->Connections().Draining == bound; }, 10000, 20))
        << Server->Connections().Draining << " of " << bound << " connections are read away";

    // one beyond the bound: its connection is closed at once, not read away for the minute
    {
        RawConnection beyond(Port);
        ASSERT_TRUE(beyond.Send(request));
        EXPECT_TRUE(beyond.ResetWhileSending(std::chrono::seconds(5))) << "a connection beyond the bound is read away";
        EXPECT_EQ(Server->Connections().Draining, bound);
    }
    HttpAnswer ordinary = Api->Get("settings/branding");
    EXPECT_EQ(ordinary.Status, 200) << ordinary.Error;
    EXPECT_EQ(Server->Connections().Draining, bound) << "connections within the bound were closed";
    EXPECT_FALSE(kept.back()->ResetWhileSending(std::chrono::milliseconds(300)));

    // one of them ends its side: it is closed, and the next client left with an error is read away
    kept.front().reset();
    EXPECT_TRUE(WaitFor([&] { return Server->Connections().Draining == bound - 1; }, 10000, 20));
    RawConnection next(Port);
    EXPECT_EQ(answered(next), "HTTP/1.1 401");
    EXPECT_TRUE(WaitFor([&] { return Server->Connections().Draining == bound; }, 10000, 20));
    EXPECT_FALSE(next.ResetWhileSending(std::chrono::milliseconds(300)))
        << "a client within the bound again was closed";
}

// A full table of connections gives way to new clients at the cost of the connections the front
// holds, the oldest of the peer that holds most of them first; a peer's silent connections had
// kept every other client out, and so had a table of connections answered and read away.
TEST_F(OstrandLimited, AFullTableOfConnectionsGivesWayToNewClients) {
    ServerOptions options;
    options.Connections.MaxConnections = 48;
    options.Connections.DrainSeconds = 60;
    Start(options);
    // answered, with a body left to read away
    const std::string unread = "PUT /api/objects/" + kRoom +
                               "/attributes HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer bogus\r\n"
                               "Content-Type: application/json\r\nContent-Length: 20000\r\n\r\n[";
    auto answered = [&](RawConnection& c) {
        if (!c.Send(unread)) return std::string("not sent");
        return c.ReceiveHead().substr(0, 12);
    };
    std::vector<std::unique_ptr<RawConnection>> heads, few, many;
    for (int i = 0; i < 16; ++i) {
        heads.push_back(std::make_unique<RawConnection>(Port, "127.0.0.2"));
        ASSERT_EQ(answered(*heads.back()), "HTTP/1.1 401") << i;
    }
    ASSERT_TRUE(WaitFor([&] { return Server->Connections().Draining == 16; }, 10000, 20));
    // the older silent connections of a peer that holds fewer, then one peer's many
    for (int i = 0; i < 8; ++i) few.push_back(std::make_unique<RawConnection>(Port, "127.0.0.3"));
    ASSERT_TRUE(WaitFor([&] { return Server->Connections().Open == 24; }, 10000, 20));
    for (int i = 0; i < 24; ++i) many.push_back(std::make_unique<RawConnection>(Port, "127.0.0.4"));
    ASSERT_TRUE(WaitFor([&] { return Server->Connections().Open == 48; }, 10000, 20));

    // each ordinary request finds the table full again: that peer connects once more after it
    for (int i = 0; i < 20; ++i) {
        HttpAnswer a = Api->Get("settings/branding");
        ASSERT_EQ(a.Status, 200) << "ordinary request " << i << " was shut out: " << a.Error;
        ASSERT_TRUE(WaitFor([&] { return Server->Connections().Open == 47; }, 10000, 20));
        many.push_back(std::make_unique<RawConnection>(Port, "127.0.0.4"));
        ASSERT_TRUE(WaitFor([&] { return Server->Connections().Open == 48; }, 10000, 20));
    }
    EXPECT_EQ(Server->Connections().GaveWay, 20u);
    for (size_t i = 0; i < many.size(); ++i)
        EXPECT_EQ(many[i]->EndedBySilentPeer(std::chrono::milliseconds(i < 20 ? 2000 : 0)), i < 20)
            << "silent connection " << i << " of the peer that held most";
    for (auto& c : few) EXPECT_FALSE(c->EndedBySilentPeer(std::chrono::milliseconds(0))) << "of the peer with fewer";
    EXPECT_EQ(Server->Connections().Draining, 16u);

    // a table of one peer's answered connections, read away: the oldest of them gives way
    few.clear();
    many.clear();
    ASSERT_TRUE(WaitFor([&] { return Server->Connections().Open == 16; }, 10000, 20));
    for (int i = 16; i < 48; ++i) {
        heads.push_back(std::make_unique<RawConnection>(Port, "127.0.0.2"));
        ASSERT_EQ(answered(*heads.back()), "HTTP/1.1 401") << i;
    }
    ASSERT_TRUE(WaitFor([&] { return Server->Connections().Draining == 48; }, 10000, 20));
    HttpAnswer again = Api->Get("settings/branding");
    EXPECT_EQ(again.Status, 200) << "shut out by a table of answered connections: " << again.Error;
    EXPECT_EQ(Server->Connections().GaveWay, 21u);
    EXPECT_EQ(Server->Connections().Draining, 47u);
    EXPECT_TRUE(heads.front()->ResetWhileSending(std::chrono::seconds(5))) << "the oldest is still read away";
    EXPECT_FALSE(heads.back()->ResetWhileSending(std::chrono::milliseconds(100))) << "the newest was closed";
}

// Connections that send a whole head and the start of a small body, and then nothing or a byte now
// and then, shut no one out. A request whose sender is unknown is answered at once, before its body
// (it had waited for the body up to its deadline of 120 s); one of a known client waits for its
// body without a worker, and gives way to new connections when the table is full as a silent one
// does (it had kept its place, so that such connections of one peer shut every other client out).
TEST_F(OstrandLimited, HeadsWhoseBodiesDoNotComeShutNoOneOut) {
    const std::string search = "POST /api/objects/search HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n";
    const std::string form =
        "POST /connect/token HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n";
    const std::string body = "Content-Length: 4000\r\n\r\n";
    struct Row {
        const char* Name;
        std::string Head;    // the head and the first byte of its body, given the token
        const char* Answer;  // what it is answered at once; none for a known client's
    };
    const std::function<Row(const std::string&)> rows[] = {
        [&](const std::string& token) {
            return Row{"a search of a known client", search + "Authorization: Bearer " + token + "\r\n" + body + "{",
                       nullptr};
        },
        [&](const std::string&) {
            return Row{"a token request of a known client",
                       form + "Authorization: Basic " + Base64Encode("quorvelcv:123abc") + "\r\n" + body + "g",
                       nullptr};
        },
        [&](const std::string&) {
            return Row{"a search without a token", search + body + "{", "HTTP/1.1 401"};
        },
        [&](const std::string&) {
            return Row{"a search with a token of no one", search + "Authorization: Bearer bogus\r\n" + body + "{",
                       "HTTP/1.1 401"};
        },
        [&](const std::string&) {
            return Row{"a token request without the client's credentials", form + body + "g", "HTTP/1.1 400"};
        },
        [&](const std::string&) {
            return Row{"a token request of an unknown client",
                       form + "Authorization: Basic bm9ib2R5Om5vbmU=\r\n" + body + "g", "HTTP/1.1 400"};
        },
    };
    const size_t table = 64;
    for (const auto& make : rows) {
        TearDown();
        Server.reset();
        ServerOptions options;
        options.Connections.MaxConnections = table;
        options.Connections.DrainSeconds = 60;
        Start(options);
        const Row row = make(Api->Token());
        SCOPED_TRACE(row.Name);
        ASSERT_TRUE(WaitFor([&] { return Server->Connections().Open == 0; }, 10000, 20));
        std::vector<std::unique_ptr<RawConnection>> clients;
        for (size_t i = 0; i < table; ++i) {
            clients.push_back(std::make_unique<RawConnection>(Port, "127.0.0.2"));
            ASSERT_TRUE(clients.back()->Send(row.Head)) << i;
        }
        if (row.Answer) {
            // answered before the body has come, and read away
            for (size_t i = 0; i < clients.size(); ++i) {
                const std::string raw = clients[i]->ReceiveHead();
                ASSERT_EQ(raw.substr(0, 12), row.Answer) << "client " << i << ": " << raw.substr(0, 80);
            }
            ASSERT_TRUE(WaitFor([&] { return Server->Connections().Draining == table; }, 10000, 20));
            EXPECT_EQ(Server->Connections().Admitted, 0u);
            HttpAnswer a = Api->Get("settings/branding");
            EXPECT_EQ(a.Status, 200) << "shut out by answered connections: " << a.Error;
            EXPECT_EQ(Server->Connections().GaveWay, 1u);
            continue;
        }
        // each waits for its body, held by the front; the table is full
        auto waiting = [&](size_t admitted) {
            return WaitFor(
                [&] {
                    const FrontStats s = Server->Connections();
                    return s.Admitted == admitted && s.Held == table;
                },
                10000, 20);
        };
        ASSERT_TRUE(waiting(table)) << Server->Connections().Held << " of " << table
                                    << " connections wait for their bodies";
        for (size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            // a byte more of each body, far slower than any useful pace
            for (auto& c : clients) c->Send(" ");
            HttpAnswer a = Api->Get("settings/branding");
            ASSERT_EQ(a.Status, 200) << "shut out by connections whose bodies do not come: " << a.Error;
            ASSERT_TRUE(WaitFor([&] { return Server->Connections().Open == table - 1; }, 10000, 20));
            // the peer connects once more and fills the table again
            clients.push_back(std::make_unique<RawConnection>(Port, "127.0.0.2"));
            ASSERT_TRUE(clients.back()->Send(row.Head));
            ASSERT_TRUE(waiting(table + k + 1));
        }
        EXPECT_EQ(Server->Connections().GaveWay, 3u);
    }
}

// A refused upload is readable by a client that sends its whole body before it reads: the server
// reads the rest away (up to a bound) instead of resetting the connection under the client.
TEST_F(OstrandLimited, ARefusedUploadIsReadByAClientThatSendsItsWholeBody) {
    ServerOptions options;
    options.MaxUpload = 4u << 20;
    options.BodyBudget = 3u << 20;
    Start(options);
    const std::string boundary = "cvb0undary";
    auto upload = [&](size_t bytes, const std::string& token) {
        const std::string head = "--" + boundary +
                                 "\r\nContent-Disposition: form-data; filename=\"big.bin\"\r\n"
                                 "Content-Type: application/octet-stream\r\n\r\n";
        const std::string tail = "\r\n--" + boundary + "--\r\n";
        const size_t length = head.size() + bytes + tail.size();
        return "POST /api/content HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token +
               "\r\nContent-Type: multipart/form-data; boundary=" + boundary +
               "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n" + head + std::string(bytes, 'u') + tail;
    };
    struct Row {
        const char* Name;
        std::string Request;
        const char* Answer;
    } rows[] = {
        {"over the stated length", upload(40u << 20, Api->Token()), "HTTP/1.1 413"},
        {"over the budget", upload(3u << 20, Api->Token()), "HTTP/1.1 413"},
        {"without a token", upload(40u << 20, "bogus"), "HTTP/1.1 401"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        RawConnection c(Port);
        EXPECT_TRUE(c.Send(row.Request)) << "the connection was reset while the body was sent: " << strerror(errno);
        bool ended = false;
        const std::string raw = c.Receive(std::chrono::seconds(10), &ended);
        EXPECT_EQ(raw.substr(0, 12), row.Answer) << raw.substr(0, 200);
        EXPECT_TRUE(AnswerJson(raw).contains("Message")) << raw.substr(0, 300);
        EXPECT_TRUE(ended);
    }
    EXPECT_EQ(Api->Get("settings/branding").Status, 200);
}

namespace {

std::string Multipart(const std::string& boundary, const std::string& data) {
    return "--" + boundary +
           "\r\nContent-Disposition: form-data; filename=\"plan.bin\"\r\nContent-Type: "
           "application/octet-stream\r\n\r\n" +
           data + "\r\n--" + boundary + "--\r\n";
}

}  // namespace

// An upload takes about its body from the budget (the file is written into the store out of the
// body, not copied), so one of three quarters of the budget is taken and the server's peak stays
// within the budget; gzip uploads are taken too (they had all been refused, even of a few bytes).
TEST(OstrandUploads, AnUploadStaysWithinTheBudgetAndGzipUploadsAreTaken) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow and quarantine are no part of the budget";
#endif
    for (const int budget : {64, 0}) {
        SCOPED_TRACE(budget);
        OstrandStandin server({.BodyBudgetMiB = budget});
        HttpClient api(server.BaseUrl());
        ASSERT_FALSE(api.Login(server.User(), server.Password(), server.ClientId(), server.ClientSecret()).empty());
        const std::string boundary = "cvb0undary";
        std::string data(budget ? 48u << 20 : 5u, '\0');
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 2654435761u) >> 13);
        const std::string body = Multipart(boundary, data);
        std::vector<std::string> headers = {"Authorization: Bearer " + api.Token(),
                                            "Content-Type: multipart/form-data; boundary=" + boundary};
        const ProcessMemory before = MemoryOf(server.Pid());
        HttpAnswer a;
        if (budget) {
            a = api.Request("POST", "api/content", body, headers);
        } else {
            headers.push_back("Content-Encoding: gzip");
            a = api.Request("POST", "api/content", Gzip(body), headers);
        }
        const ProcessMemory after = MemoryOf(server.Pid());
        ASSERT_EQ(a.Status, 200) << a.Error << a.Body.substr(0, 200);
        HttpAnswer back = api.Get("content/" + a.Json()["TempToken"].get<std::string>());
        ASSERT_EQ(back.Status, 200);
        EXPECT_TRUE(back.Body == data) << "the upload comes back as it was sent";
        if (budget) {
            EXPECT_LT(after.Peak, before.Resident + (size_t(budget + 48) << 20))
                << "a " << (data.size() >> 20) << " MiB upload took the server from " << (before.Resident >> 20)
                << " MiB to a peak of " << (after.Peak >> 20) << " MiB with a budget of " << budget << " MiB";
        }
    }
}

// Uploads that take the whole budget at once: the server grows by no more than the budget. What an
// upload held beside its body (the writer's whole cache as the file's pages passed through it, and
// the copy of the cache a write in the group's transaction made) had taken it a tenth and more
// beyond.
TEST(OstrandUploads, ConcurrentUploadsOfAFullBudgetStayWithinIt) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow and quarantine are no part of the budget";
#endif
    constexpr int kBudgetMiB = 512;
    struct Row {
        int Uploads;
        size_t MiB;
    } rows[] = {{2, 250}, {3, 170}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.Uploads) + " uploads of " + std::to_string(row.MiB) + " MiB");
        OstrandStandin server({.BodyBudgetMiB = kBudgetMiB});
        HttpClient api(server.BaseUrl());
        ASSERT_FALSE(api.Login(server.User(), server.Password(), server.ClientId(), server.ClientSecret()).empty());
        const std::string boundary = "cvb0undary";
        std::string data(row.MiB << 20, '\0');
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 2654435761u) >> 13);
        const std::string body = Multipart(boundary, data);
        data = std::string();
        const std::vector<std::string> headers = {"Authorization: Bearer " + api.Token(),
                                                  "Content-Type: multipart/form-data; boundary=" + boundary};
        const ProcessMemory before = MemoryOf(server.Pid());
        std::vector<HttpAnswer> answers(row.Uploads);
        std::atomic<int> busy{0};
        {
            std::vector<std::thread> clients;
            for (int i = 0; i < row.Uploads; ++i)
                clients.emplace_back([&, i] {
                    // a client told to wait sends again after Retry-After, within the readiness bound
                    const auto until = std::chrono::steady_clock::now() + ReadinessBound();
                    for (;;) {
                        answers[i] = api.Request("POST", "api/content", body, headers);
                        if (answers[i].Status != 503 || std::chrono::steady_clock::now() > until) break;
                        ++busy;
                        std::this_thread::sleep_for(std::chrono::milliseconds(1000 + i * 150));
                    }
                });
            for (auto& t : clients) t.join();
        }
        const ProcessMemory after = MemoryOf(server.Pid());
        for (int i = 0; i < row.Uploads; ++i) EXPECT_EQ(answers[i].Status, 200) << answers[i].Error << answers[i].Body;
        EXPECT_LE(after.Peak, before.Resident + (size_t(kBudgetMiB) << 20))
            << "the server grew from " << (before.Resident >> 20) << " MiB to a peak of " << (after.Peak >> 20)
            << " MiB with a budget of " << kBudgetMiB << " MiB (" << busy << " times an upload was told to wait)";
    }
}
