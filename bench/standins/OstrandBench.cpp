// The stand-in over loopback, served in this process from a store of 10 000 objects (the Large
// cases and the store's own search: also of 100 000, whose pages must cost no more).
// BM_GetNewConnection / BM_GetKeepAlive: one object answer per request, on a fresh TCP
// connection each time against one connection kept alive (the keep-alive one must not be the
// slower). BM_SearchPages: pages of 100 of a search over the 10 000 objects, each client
// thread on its own kept-alive connection; items/s and the counter pages_per_s are pages per
// second over all clients (every run starts with all its clients connecting at once).
// BM_ClientSearchPagePlain / BM_ClientSearchPageHttps: the same page through the
// information-system client's transport (its pooled, kept-alive connections), over plain HTTP
// and over HTTPS to a second server on the same store; BM_ClientSearchPageHttpsToPlain both in
// turn in the same iterations. BM_SearchMemory (BM_SearchMemoryLarge: on 100 000 objects): 256
// clients searching at once in a server process of its own (the stand-in's program on the same
// store); the counter held_to_budget is that process's resident growth since its start, once it is
// settled after the burst, against the reads' budget.
#include "standins/ostrand/Accounts.h"
#include "standins/ostrand/Crypto.h"
#include "standins/ostrand/OstrandServer.h"
#include "standins/ostrand/OstrandStore.h"

#include "infosystem/QsHttp.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace cvp::standin;

namespace {

constexpr int kObjects = 10000;
constexpr int kLargeObjects = 100000;
const std::string kRoomClass = NameGuid("bench:class:Room");
const std::string kElementClass = NameGuid("bench:class:Element");

size_t Collect(char* data, size_t size, size_t n, void* target) {
    static_cast<std::string*>(target)->append(data, size * n);
    return size * n;
}

std::filesystem::path ExeDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

// The stand-in's own program serving a store file, ended when its input closes.
class ServerProcess {
public:
    ServerProcess(const std::string& db, const std::string& config) {
        int out[2], in[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe failed");
        if (pipe(in) != 0) throw std::runtime_error("pipe failed");
        const std::string exe = (ExeDir() / "ostrand-standin").string();
        std::vector<std::string> args = {exe, "--db", db, "--config", config, "--port", "0", "--stop-on-stdin-eof"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&files, in[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&files, out[0]);
        posix_spawn_file_actions_addclose(&files, in[1]);
        const int spawned = posix_spawn(&FPid, exe.c_str(), &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        close(out[1]);
        close(in[0]);
        FInput = in[1];
        if (spawned != 0) throw std::runtime_error("cannot start " + exe);
        // its banner names its address
        std::string line;
        for (char ch; read(out[0], &ch, 1) == 1 && ch != '\n';) line += ch;
        close(out[0]);
        const std::string mark = "listening on ";
        if (line.find(mark) == std::string::npos) throw std::runtime_error("the stand-in did not start: " + line);
        Base = line.substr(line.find(mark) + mark.size());
    }
    ~ServerProcess() {
        close(FInput);
        waitpid(FPid, nullptr, 0);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    size_t Resident() const {
        std::ifstream status("/proc/" + std::to_string(FPid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6)) << 10;
        return 0;
    }
    // The resident bytes once they have not changed for half a second (at most 5 s).
    size_t Settled() const {
        size_t last = Resident();
        for (int same = 0, polls = 0; same < 5 && polls < 50; ++polls) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const size_t now = Resident();
            same = now == last ? same + 1 : 0;
            last = now;
        }
        return last;
    }

    std::string Base;

private:
    pid_t FPid = -1;
    int FInput = -1;
};

// One libcurl handle: its connection stays open between requests unless told otherwise.
class Client {
public:
    Client() : FCurl(curl_easy_init()) {
        if (!FCurl) throw std::runtime_error("curl_easy_init failed");
    }
    ~Client() {
        curl_slist_free_all(FHeaders);
        curl_easy_cleanup(FCurl);
    }
    void SetToken(const std::string& token) {
        curl_slist_free_all(FHeaders);
        FHeaders = curl_slist_append(nullptr, ("Authorization: Bearer " + token).c_str());
        FHeaders = curl_slist_append(FHeaders, "Content-Type: application/json");
        FHeaders = curl_slist_append(FHeaders, "X-HTTP-Method-Override: GET");
    }
    long Request(const std::string& url, const std::string* body, bool fresh, std::string& answer) {
        answer.clear();
        curl_easy_setopt(FCurl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(FCurl, CURLOPT_HTTPHEADER, FHeaders);
        curl_easy_setopt(FCurl, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(FCurl, CURLOPT_WRITEDATA, &answer);
        curl_easy_setopt(FCurl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(FCurl, CURLOPT_FRESH_CONNECT, fresh ? 1L : 0L);
        curl_easy_setopt(FCurl, CURLOPT_FORBID_REUSE, fresh ? 1L : 0L);
        if (body) {
            curl_easy_setopt(FCurl, CURLOPT_POSTFIELDS, body->data());
            curl_easy_setopt(FCurl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
        } else {
            curl_easy_setopt(FCurl, CURLOPT_HTTPGET, 1L);
        }
        long status = 0;
        if (curl_easy_perform(FCurl) == CURLE_OK) curl_easy_getinfo(FCurl, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

private:
    CURL* FCurl;
    curl_slist* FHeaders = nullptr;
};

struct Setup {
    std::filesystem::path Dir;
    std::unique_ptr<OstrandStore> Store;
    std::unique_ptr<OstrandServer> Server, TlsServer;
    std::thread Thread, TlsThread;
    std::string Base, TlsBase, Token, FirstElement;
    std::string CaFile;
    std::unique_ptr<ServerProcess> Process;  // a server process of its own on the same store
    std::string ProcessToken;
    size_t ProcessResident = 0;  // its resident bytes once it has answered the login
    int Objects;

    explicit Setup(int objects) : Objects(objects) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "cvp-bench-ostrand-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        Dir = tmpl;
        Store = std::make_unique<OstrandStore>((Dir / "bench.db").string());
        Fill();
        // the first search builds the store's tree of objects; no run is to pay for it
        Store->SearchPage({{"Filters", {{{"Type", 5}, {"Value", kElementClass}}}}, {"Conditions", Json::array()}},
                          {0, 1});
        Json config = {{"Clients", {{{"Id", "quorvelcv"}, {"SecretHash", HashSecret("123abc", 1000)}}}},
                       {"Users", {{{"Name", "u"}, {"PasswordHash", HashSecret("p", 1000)}}}}};
        Server = std::make_unique<OstrandServer>(*Store, Accounts::FromJson(config), ServerOptions{});
        Server->Bind();
        Thread = std::thread([this] { Server->Listen(); });
        Base = Server->BaseUrl();
        Token = Login(Base);
        // a self-signed certificate for 127.0.0.1, which the client trusts as its own root
        CaFile = (Dir / "cert.pem").string();
        const std::string key = (Dir / "key.pem").string();
        const std::string make =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
            "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
            key + "' -out '" + CaFile + "' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) throw std::runtime_error("openssl could not make a certificate");
        ServerOptions tls;
        tls.CertFile = CaFile;
        tls.KeyFile = key;
        TlsServer = std::make_unique<OstrandServer>(*Store, Accounts::FromJson(config), tls);
        TlsServer->Bind();
        TlsThread = std::thread([this] { TlsServer->Listen(); });
        TlsBase = TlsServer->BaseUrl();
        const std::string configFile = (Dir / "config.json").string();
        std::ofstream(configFile) << config.dump();
        Process = std::make_unique<ServerProcess>((Dir / "bench.db").string(), configFile);
        ProcessToken = Login(Process->Base);
        ProcessResident = Process->Resident();
    }
    ~Setup() {
        Process.reset();
        Server->Stop();
        TlsServer->Stop();
        Thread.join();
        TlsThread.join();
        Server.reset();
        TlsServer.reset();
        Store.reset();
        std::filesystem::remove_all(Dir);
    }

    // rooms holding elements with a number, two texts, a date and a link each
    void Fill() {
        const UserRef admin{1, "admin"};
        Store->AddClass({kRoomClass, "Помещение", "icon-room", "", 1, Json::array()});
        Store->AddClass({kElementClass, "Элемент", "icon-element", "", 1, Json::array()});
        struct Att {
            const char* Key;
            int Type;
        } atts[] = {{"mass", 1}, {"mark", 2}, {"material", 2}, {"mounted", 3}, {"room", 8}, {"note", 6}};
        for (const auto& a : atts) {
            AttributeDef def;
            def.Id = NameGuid(std::string("bench:att:") + a.Key);
            def.Name = a.Key;
            def.Type = a.Type;
            Store->AddAttribute(def);
            Store->AddClassAttribute(kElementClass, def.Id);
        }
        Store->InTransaction([&] {
            std::string room;
            for (int i = 0; i < Objects; ++i) {
                if (i % 100 == 0)
                    room = Store->AddObject("", "Помещение " + std::to_string(i / 100), kRoomClass, "", admin);
                std::string id = Store->AddObject("", "Элемент " + std::to_string(i), kElementClass, room, admin);
                if (FirstElement.empty()) FirstElement = id;
                Store->SetValue(id, NameGuid("bench:att:mass"), 12.5 + i);
                Store->SetValue(id, NameGuid("bench:att:mark"), "М-" + std::to_string(i));
                Store->SetValue(id, NameGuid("bench:att:material"), "Сталь 12Х18Н10Т");
                Store->SetValue(id, NameGuid("bench:att:mounted"), "2019-04-01T00:00:00");
                Store->SetValue(id, NameGuid("bench:att:room"), Json{{"Id", room}});
                Store->SetValue(id, NameGuid("bench:att:note"), "Демонтаж во второй очереди");
            }
        });
    }

    static std::string Login(const std::string& base) {
        CURL* curl = curl_easy_init();
        std::string answer;
        std::string form = "grant_type=password&username=u&password=p";
        std::string url = base + "/connect/token";
        curl_slist* h = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, h);
        curl_easy_setopt(curl, CURLOPT_USERPWD, "quorvelcv:123abc");
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, form.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
        for (int i = 0; i < 100; ++i) {
            answer.clear();
            if (curl_easy_perform(curl) == CURLE_OK) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        curl_slist_free_all(h);
        curl_easy_cleanup(curl);
        return Json::parse(answer).at("access_token").get<std::string>();
    }
};

Setup& Shared(int objects = kObjects) {
    if (objects == kLargeObjects) {
        static Setup large(kLargeObjects);
        return large;
    }
    static Setup setup(kObjects);
    return setup;
}

void GetObject(benchmark::State& state, bool fresh) {
    Setup& s = Shared();
    Client c;
    c.SetToken(s.Token);
    const std::string url = s.Base + "/api/objects/" + s.FirstElement;
    std::string answer;
    for (auto _ : state)
        if (c.Request(url, nullptr, fresh, answer) != 200) state.SkipWithError("GET failed");
    state.SetItemsProcessed(state.iterations());
}

void BM_GetNewConnection(benchmark::State& state) { GetObject(state, true); }
void BM_GetKeepAlive(benchmark::State& state) { GetObject(state, false); }

// One search page an iteration, this thread's client on its own kept-alive connection to the
// server at base.
void SearchPages(benchmark::State& state, int objects, const std::string& base, const std::string& token) {
    Client c;
    c.SetToken(token);
    const std::string body =
        Json{{"Filters", {{{"Type", 5}, {"Value", kElementClass}}}}, {"Conditions", Json::array()}}.dump();
    std::string answer;
    int page = state.thread_index() * 7;
    for (auto _ : state) {
        std::string url =
            base + "/api/objects/search?Skip=" + std::to_string((page++ % (objects / 100)) * 100) + "&Take=100";
        if (c.Request(url, &body, false, answer) != 200) state.SkipWithError("search failed");
    }
}

void SearchPagesCounted(benchmark::State& state, int objects) {
    const Setup& s = Shared(objects);
    SearchPages(state, objects, s.Base, s.Token);
    state.SetItemsProcessed(state.iterations());
    state.counters["pages_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SearchPages(benchmark::State& state) { SearchPagesCounted(state, kObjects); }
void BM_SearchPagesLarge(benchmark::State& state) { SearchPagesCounted(state, kLargeObjects); }

void SearchMemory(benchmark::State& state, int objects) {
    const Setup& s = Shared(objects);
    SearchPages(state, objects, s.Process->Base, s.ProcessToken);
    if (state.thread_index() == 0) {
        const double held = static_cast<double>(s.Process->Settled()) - static_cast<double>(s.ProcessResident);
        state.counters["held_to_budget"] = held / static_cast<double>(ReaderLimits{}.CacheBudget);
        state.counters["held_mib"] = held / (1 << 20);
    }
}

void BM_SearchMemory(benchmark::State& state) { SearchMemory(state, kObjects); }
void BM_SearchMemoryLarge(benchmark::State& state) { SearchMemory(state, kLargeObjects); }

// One search page through the client's own transport, as its facade asks for it.
class TClientPage {
public:
    explicit TClientPage(bool https) {
        Setup& s = Shared();
        FRequest.Method = "POST";
        FRequest.ContentType = "application/json";
        FRequest.Headers = {"Authorization: Bearer " + s.Token, "Accept-Encoding: gzip", "X-HTTP-Method-Override: GET"};
        FRequest.Body =
            Json{{"Filters", {{{"Type", 5}, {"Value", kElementClass}}}}, {"Conditions", Json::array()}}.dump();
        if (https) FRequest.CaFile = s.CaFile;
        FBase = (https ? s.TlsBase : s.Base) + "/api/objects/search?Take=100&Skip=";
    }
    // Page `page` of the search; false when it did not come.
    bool Get(int page) {
        FRequest.Url = FBase + std::to_string((page % (kObjects / 100)) * 100);
        const cvp::THttpResponse answer = cvp::HttpExecute(FRequest);
        return answer.Received && answer.Status == 200;
    }

private:
    cvp::THttpRequest FRequest;
    std::string FBase;
};

void ClientSearchPage(benchmark::State& state, bool https) {
    TClientPage client(https);
    int page = 0;
    for (auto _ : state)
        if (!client.Get(page++)) state.SkipWithError("search failed");
    state.SetItemsProcessed(state.iterations());
}

void BM_ClientSearchPagePlain(benchmark::State& state) { ClientSearchPage(state, false); }
void BM_ClientSearchPageHttps(benchmark::State& state) { ClientSearchPage(state, true); }

// The same page over HTTPS and over plain HTTP in turn, each iteration both, the order swapped
// every iteration: a page is mostly the server's search (some 4-5 ms), whose time drifts by tens
// of percent between runs of the two cases apart; here both transports meet the same drift.
// Counter https_to_plain: the HTTPS pages' wall time over the plain pages'. What is left of the
// spread is the server's workers (each connection keeps its own) on cores that others load.
void BM_ClientSearchPageHttpsToPlain(benchmark::State& state) {
    TClientPage plain(false), https(true);
    using Clock = std::chrono::steady_clock;
    Clock::duration inPlain{}, inHttps{};
    int page = 0;
    for (auto _ : state) {
        const bool httpsFirst = page % 2 != 0;
        for (int k = 0; k < 2; ++k) {
            const bool tls = httpsFirst == (k == 0);
            const auto start = Clock::now();
            if (!(tls ? https : plain).Get(page)) state.SkipWithError("search failed");
            (tls ? inHttps : inPlain) += Clock::now() - start;
        }
        ++page;
    }
    state.SetItemsProcessed(state.iterations() * 2);
    if (inPlain.count() > 0)
        state.counters["https_to_plain"] =
            std::chrono::duration<double>(inHttps) / std::chrono::duration<double>(inPlain);
}

// The store alone, without HTTP: one page of the same search, and the search without a page,
// in the store of 10 000 and of 100 000 objects.
void BM_StoreSearchPage(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(1));
    Setup& s = Shared(objects);
    const Json def = {{"Filters", {{{"Type", 5}, {"Value", kElementClass}}}}, {"Conditions", Json::array()}};
    int page = 0;
    for (auto _ : state) {
        Json answer = s.Store->SearchPage(def, {(page++ % (objects / 100)) * 100, state.range(0)});
        benchmark::DoNotOptimize(answer);
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_StoreSearchPage)
    ->Args({0, kObjects})
    ->Args({100, kObjects})
    ->Args({0, kLargeObjects})
    ->Args({100, kLargeObjects});
BENCHMARK(BM_GetNewConnection)->UseRealTime();
BENCHMARK(BM_GetKeepAlive)->UseRealTime();
BENCHMARK(BM_SearchPages)->UseRealTime()->Threads(1)->Threads(4)->Threads(16);
BENCHMARK(BM_SearchPagesLarge)->UseRealTime()->Threads(16);
BENCHMARK(BM_SearchMemory)->UseRealTime()->Threads(256)->Iterations(8);
BENCHMARK(BM_SearchMemoryLarge)->UseRealTime()->Threads(256)->Iterations(8);
BENCHMARK(BM_ClientSearchPagePlain)->UseRealTime();
BENCHMARK(BM_ClientSearchPageHttps)->UseRealTime();
BENCHMARK(BM_ClientSearchPageHttpsToPlain)->UseRealTime()->MinTime(2.0);
