#pragma once
// The connection side of the stand-in's HTTP server: each accepted connection is served by
// our own loop over the library's request processing, with a deadline for the request line
// and headers, another for the body, a time limit on idle keep-alive connections,
// TCP_NODELAY, and a worker pool that grows with the connections, so that slow or idle
// clients cannot hold every worker. Plain TCP or TLS (OpenSSL).
#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace cvp::standin {

struct ConnectionLimits {
    int HeaderSeconds = 10;  // from a request's first byte to the end of its headers
    int BodySeconds = 120;   // from the end of the headers to the end of the body
    int IdleSeconds = 5;     // a keep-alive connection waiting for its next request
    int RequestsPerConnection = 1000;
    size_t MaxWorkers = 256;  // connections served at once; more wait for a worker
};

// Marks the connection of the request being handled on this thread for closing after its
// answer: the rest of its body was not read.
void CloseConnectionAfterAnswer();

// A task queue whose threads are started as work arrives, up to a maximum.
class GrowingPool : public httplib::TaskQueue {
public:
    explicit GrowingPool(size_t maxThreads) : FMax(maxThreads) {}
    ~GrowingPool() override;
    void enqueue(std::function<void()> fn) override;
    void shutdown() override;

private:
    void Work();
    size_t FMax;
    std::mutex FLock;
    std::condition_variable FWake;
    std::deque<std::function<void()>> FJobs;
    std::vector<std::thread> FThreads;
    size_t FIdle = 0;
    bool FShutdown = false;
};

class HttpFront : public httplib::Server {
public:
    explicit HttpFront(ConnectionLimits limits);

private:
    bool process_and_close_socket(socket_t sock) override;
    ConnectionLimits FLimits;
};

class HttpsFront : public httplib::SSLServer {
public:
    HttpsFront(const char* certFile, const char* keyFile, ConnectionLimits limits);

private:
    bool process_and_close_socket(socket_t sock) override;
    ConnectionLimits FLimits;
};

}  // namespace cvp::standin
