#pragma once
// The connection side of the stand-in's HTTP server. One thread accepts connections and
// waits, with epoll, for each request's line and headers to arrive complete; only then does
// a worker take the connection, run the library's request processing on it and give it
// back for its next request. A client that sends its headers slowly, or keeps an idle
// connection open, therefore holds no worker. A small body is waited for there too, once the
// server has found, as soon as the head is whole, that it will read it (the sender is known);
// a request it will not read the body of is answered at once. Deadlines for the headers, the
// body and idle keep-alive connections, a cap on open connections (a full table gives way to
// new clients at the cost of the connections the front's thread holds: idle, inside a head,
// waiting for a body or read away after their answer), TCP_NODELAY, a listen backlog of its
// own. Plain TCP or TLS (OpenSSL, the handshake done without a worker too).
#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace cvp::standin {

struct ConnectionLimits {
    int HeaderSeconds = 10;  // from a request's first byte to the end of its headers
    int BodySeconds = 120;   // from the end of the headers to the end of the body
    int IdleSeconds = 5;     // a keep-alive connection waiting for its next request
    int ReadSeconds = 5;     // one read of a body, once a worker serves the request
    int WriteSeconds = 5;    // one write of an answer
    int RequestsPerConnection = 1000;
    size_t MaxWorkers = 256;  // requests served at once; complete heads beyond wait for a worker
    // Requests whose body a worker reads (larger than what the front buffers, chunked, or sent after
    // a 100 answer) served at once; one beyond is answered 503 with Retry-After. Smaller bodies
    // arrive whole before a worker takes the request.
    size_t MaxBodyReaders = 192;
    // After an answer that leaves a body unread (an error, a refusal), the front's thread reads
    // what the client still sends, up to these bounds, before it closes the connection; no worker
    // waits for it.
    int DrainSeconds = 10;
    size_t DrainBytes = size_t(1) << 30;
    // connections read away at once; one beyond closes at once, so that clients that come back
    // after each such answer do not take the places of other connections
    size_t MaxDraining = 1024;
    // Once no worker has served a request for so long after serving, the front's thread has the
    // allocator give back what the requests freed (the arenas keep it otherwise); 0: never.
    int QuietTrimMs = 200;
    // Open connections. A connection beyond takes the place of one that the front's thread holds
    // (new, idle, inside its head, waiting for a body, or read away after its answer), the oldest
    // of the peer that holds most of them; when there is none (every one is served by a worker
    // or waits for one), it is closed at once.
    size_t MaxConnections = 4096;
    int Backlog = 1024;  // connections the kernel holds until they are accepted
};

struct FrontStats {
    uint64_t Accepted = 0;  // connections accepted since the start
    size_t Open = 0;        // connections open now
    // connections the front's thread holds now (idle, inside a head, waiting for a body, read away):
    // the ones that give way to new connections when the table is full
    size_t Held = 0;
    size_t BodyReaders = 0;  // workers reading a body the front could not wait for, now
    size_t Draining = 0;     // connections answered whose unread rest the front reads away, now
    uint64_t Trims = 0;      // times the allocator gave memory back after the workers fell quiet
    uint64_t GaveWay = 0;    // connections closed to make room for new ones, since the start
    // requests whose small body the front's thread waited for, the server having known their
    // sender as soon as their head was whole, since the start
    uint64_t Admitted = 0;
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

// The accepting and waiting side, shared by the plain and the TLS server.
class ConnectionFront {
public:
    // Runs one request on a connection: the library's processing (stream, last request of
    // the connection, set when the connection is to close, called once the headers are read).
    using Process = std::function<bool(httplib::Stream&, bool lastRequest, bool& closed,
                                       const std::function<void(httplib::Request&)>& headersRead)>;

    explicit ConnectionFront(ConnectionLimits limits);
    ~ConnectionFront();
    ConnectionFront(const ConnectionFront&) = delete;
    ConnectionFront& operator=(const ConnectionFront&) = delete;

    // Whether the body of a request, whose head has come whole while its small body is still on
    // the way, is waited for by the front's thread: asked of the server on a worker (it may look
    // up a token or check a password) once per request. False: the request goes to a worker at
    // once, whose answer reads no body (a refusal). Without it every such body is waited for.
    // Set before Serve.
    using Admission = std::function<bool(const httplib::Request& head)>;
    void SetAdmission(Admission admit);
    // Serves a bound socket until Stop (also when Stop came first: it then returns at once);
    // false when the socket could not be served.
    bool Serve(int listening, SSL_CTX* tls, Process process);
    void Stop();
    FrontStats Stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> F;
};

// A library server whose connections go through a ConnectionFront.
template <class Base>
class Front : public Base {
public:
    template <class... Args>
    explicit Front(ConnectionLimits limits, Args&&... args) : Base(std::forward<Args>(args)...), FFront(limits) {
        this->set_tcp_nodelay(true);
    }
    // Serves the socket bound with bind_to_port / bind_to_any_port until Stop.
    bool Serve() {
        SSL_CTX* tls = nullptr;
        if constexpr (std::is_base_of_v<httplib::SSLServer, Base>) tls = this->ssl_context();
        bool ok = FFront.Serve(this->svr_sock_, tls,
                               [this](httplib::Stream& strm, bool last, bool& closed,
                                      const std::function<void(httplib::Request&)>& setup) {
                                   return this->process_request(strm, last, closed, setup);
                               });
        int sock = this->svr_sock_.exchange(INVALID_SOCKET);
        if (sock != INVALID_SOCKET) ::close(sock);
        return ok;
    }
    ConnectionFront& Connections() { return FFront; }

private:
    ConnectionFront FFront;
};

using HttpFront = Front<httplib::Server>;
using HttpsFront = Front<httplib::SSLServer>;

}  // namespace cvp::standin
