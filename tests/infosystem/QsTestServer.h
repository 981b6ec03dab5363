#pragma once
// A small HTTP server on 127.0.0.1 (or another loopback address; a free port) for the transport tests: it records
// every request it receives and answers with the test's handler. The default handler
// speaks the two requests of a login: "connect/token" and "api/settings/branding".
#include "tests/support/WaitFor.h"

#include <httplib.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cvp::test {

struct TRecordedRequest {
    std::string Method;
    std::string Target;  // path and query as sent
    std::string Path;    // decoded path
    httplib::Params Params;
    httplib::Headers Headers;
    std::string Body;

    std::string Header(const std::string& name) const {
        auto it = Headers.find(name);
        return it == Headers.end() ? std::string() : it->second;
    }
    bool HasHeader(const std::string& name) const { return Headers.count(name) != 0; }
};

class TQsTestServer {
public:
    // Returns false to leave the request to the default answers.
    using THandler = std::function<bool(const httplib::Request&, httplib::Response&)>;

    static constexpr const char* kToken = "token-0123456789";

    explicit TQsTestServer(std::string host = "127.0.0.1") : fHost(std::move(host)) {
        auto route = [this](const httplib::Request& req, httplib::Response& res) {
            THandler handler;
            {
                std::lock_guard lock(fLock);
                fRequests.push_back(
                    TRecordedRequest{req.method, req.target, req.path, req.params, req.headers, req.body});
                handler = fHandler;
            }
            if (!handler || !handler(req, res)) Default(req, res);
        };
        fServer.Get(".*", route);
        fServer.Post(".*", route);
        fServer.Put(".*", route);
        fServer.Delete(".*", route);
        // stop() waits for the connections a client keeps open until they time out
        fServer.set_keep_alive_timeout(1);
        fPort = fServer.bind_to_any_port(fHost);
        fThread = std::thread([this] { fServer.listen_after_bind(); });
        // stop() only ends a running loop: wait (bounded) until it runs.
        WaitFor([this] { return fServer.is_running(); }, ReadinessBound(), 1);
    }
    ~TQsTestServer() {
        fServer.stop();
        fThread.join();
    }

    std::string BaseUrl() const { return "http://" + fHost + ":" + std::to_string(fPort); }
    int Port() const { return fPort; }

    // Answers the requests it takes; nullptr restores the default answers.
    void SetHandler(THandler handler) {
        std::lock_guard lock(fLock);
        fHandler = std::move(handler);
    }
    std::vector<TRecordedRequest> Requests() const {
        std::lock_guard lock(fLock);
        return fRequests;
    }
    TRecordedRequest Last() const {
        std::lock_guard lock(fLock);
        return fRequests.empty() ? TRecordedRequest{} : fRequests.back();
    }
    void ClearRequests() {
        std::lock_guard lock(fLock);
        fRequests.clear();
    }

    // The login's answers; other paths answer {"Path": path}.
    static void Default(const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/connect/token")
            res.set_content(std::string(R"({"access_token":")") + kToken +
                                R"(","expires_in":3600,"token_type":"Bearer","refresh_token":"r","scope":"api"})",
                            "application/json");
        else if (req.path == "/api/settings/branding")
            res.set_content(R"({"Name":"Тестовый ЦИМ"})", "application/json");
        else
            res.set_content(R"({"Path":")" + req.path + "\"}", "application/json");
    }

private:
    std::string fHost;
    httplib::Server fServer;
    std::thread fThread;
    int fPort = 0;
    mutable std::mutex fLock;
    THandler fHandler;
    std::vector<TRecordedRequest> fRequests;
};

}  // namespace cvp::test
