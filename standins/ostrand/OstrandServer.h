#pragma once
// The REST front of the stand-in: the token endpoint "connect/token" (password grant
// with HTTP Basic client credentials) and the "api" resources the information-system
// client uses, each answered only for an unexpired bearer token this server issued (kept
// by its hash in the store, so a restart keeps sessions). Optional TLS
// and deliberate faults for the client's failure tests.
#include "standins/ostrand/Accounts.h"
#include "standins/ostrand/HttpFront.h"
#include "standins/ostrand/OstrandStore.h"
#include "standins/ostrand/RequestBody.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cvp::standin {

// A deliberate failure: Kind "500" (status 500), "503" (busy, as when the memory for bodies
// is spent), "405" (status 405), "non-json" (a body that
// is not JSON) or "short-pages" (pages shorter than asked, totals intact), for requests whose
// path contains PathPart; Times such requests are hit (0: every one).
struct Fault {
    std::string Kind;
    std::string PathPart = "/api/";
    int Times = 0;
};

struct ServerOptions {
    int Port = 0;          // 0: a free port
    std::string BasePath;  // a path prefix of every resource ("/ostrand"); empty: none
    std::string CertFile;  // PEM; with KeyFile the server speaks HTTPS
    std::string KeyFile;
    int TokenLifetime = 36000;  // seconds
    std::vector<Fault> Faults;
    bool Verbose = false;  // one line per request on stderr
    // added to every request before it is handled, as a round trip over a network would add it;
    // requests on different connections wait at the same time
    int LatencyMs = 0;
    ConnectionLimits Connections;
    size_t MaxJsonBody = 8u << 20;  // bytes of a JSON body, after inflating
    size_t MaxUpload = 256u << 20;  // bytes of an upload body, after inflating
    int MaxJsonDepth = 64;          // nesting of arrays and objects in a JSON body
    // memory for the bodies of all requests in flight at once (their bytes and what is built
    // from them); a request that finds it spent is answered 503 with Retry-After
    size_t BodyBudget = 512u << 20;
};

class OstrandServer {
public:
    OstrandServer(OstrandStore& store, Accounts accounts, ServerOptions options);
    ~OstrandServer();

    // Binds 127.0.0.1 and returns the port; throws when the port is taken.
    int Bind();
    // Serves until Stop; returns false when serving failed.
    bool Listen();
    // Ends Listen, also when called before Listen has started (it then returns at once).
    void Stop();
    std::string BaseUrl() const;
    // Connections accepted since the start and open now.
    FrontStats Connections() const;
    // The latency added to each request from now on (the options' LatencyMs at the start).
    void SetLatencyMs(int milliseconds) { FLatencyMs = milliseconds; }
    const BodyBudget& Budget() const { return FBudget; }

private:
    // A request's body (empty for requests without one) with the request's share of the budget.
    struct Body {
        std::string Text;
        BodyLease* Lease = nullptr;
    };
    // request, response, the token's user, the body
    using Handler = std::function<void(const httplib::Request&, httplib::Response&, const UserRef&, const Body&)>;
    void Routes();
    std::function<void(const httplib::Request&, httplib::Response&)> Api(Handler handler);
    // A route that takes a body of at most cap bytes, which the handler uses as need tells
    // (JsonParseNeed for the JSON routes).
    httplib::Server::HandlerWithContentReader ApiBody(Handler handler, size_t cap,
                                                      size_t (*need)(size_t) = JsonParseNeed);
    static void Guard(const httplib::Request& req, httplib::Response& res, const std::function<void()>& fn);
    bool Refuse401(const httplib::Request& req, httplib::Response& res, UserRef& user);
    Json JsonBody(const Body& body) const;
    // The request's HTTP Basic credentials name a known client.
    bool KnownClient(const httplib::Request& req) const;
    // The token request of a known client.
    void Token(const httplib::Request& req, httplib::Response& res, const std::string& body);
    bool Authorise(const httplib::Request& req, UserRef& user);
    // The request comes from a client this server knows: it carries an unexpired token of this
    // server or a known client's credentials. Asked by the front as soon as a head is whole:
    // a small body is waited for only then, and any other request is answered without its body.
    bool Known(const httplib::Request& req);
    bool TakeFault(const std::string& kind, const std::string& path);
    Page PageOf(const httplib::Request& req);
    void UploadContent(const httplib::Request& req, httplib::Response& res, const Body& body);

    OstrandStore& FStore;
    Accounts FAccounts;
    ServerOptions FOptions;
    BodyBudget FBudget;
    std::unique_ptr<httplib::Server> FServer;
    ConnectionFront* FFront = nullptr;  // FServer's
    std::function<bool()> FServe;
    int FPort = 0;
    std::atomic<int> FLatencyMs;

    std::mutex FLock;  // guards the fault counters
    std::vector<int> FFaultHits;
};

}  // namespace cvp::standin
