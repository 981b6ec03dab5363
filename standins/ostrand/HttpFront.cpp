#include "standins/ostrand/HttpFront.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>

namespace cvp::standin {

namespace {

using Clock = std::chrono::steady_clock;

thread_local bool tCloseAfterAnswer = false;

// Waits in short slices so that a stopping server is noticed.
constexpr int kSliceMs = 200;

class Connection : public httplib::Stream {
public:
    Connection(int sock, SSL* ssl, const std::atomic<socket_t>& listening, int readSeconds, int writeSeconds)
        : FSock(sock), FSsl(ssl), FListening(listening), FReadSeconds(readSeconds), FWriteSeconds(writeSeconds) {}

    void SetDeadline(Clock::time_point deadline) { FDeadline = deadline; }

    bool is_readable() const override { return Buffered() || Wait(POLLIN, ReadLimit()); }
    bool is_writable() const override { return Wait(POLLOUT, Clock::now() + std::chrono::seconds(FWriteSeconds)); }

    ssize_t read(char* ptr, size_t size) override {
        if (size == 0) return 0;
        if (FPos == FEnd) {
            if (size >= sizeof FBuffer) return Receive(ptr, size);
            ssize_t got = Receive(FBuffer, sizeof FBuffer);
            if (got <= 0) return got;
            FPos = 0;
            FEnd = static_cast<size_t>(got);
        }
        size_t n = std::min(size, FEnd - FPos);
        std::memcpy(ptr, FBuffer + FPos, n);
        FPos += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        size_t done = 0;
        while (done < size) {
            short wanted = POLLOUT;
            if (FSsl) {
                int n = SSL_write(FSsl, ptr + done, static_cast<int>(std::min<size_t>(size - done, 1 << 30)));
                if (n > 0) {
                    done += static_cast<size_t>(n);
                    continue;
                }
                int e = SSL_get_error(FSsl, n);
                if (e == SSL_ERROR_WANT_READ)
                    wanted = POLLIN;
                else if (e != SSL_ERROR_WANT_WRITE)
                    return -1;
            } else {
                ssize_t n = ::send(FSock, ptr + done, size - done, MSG_NOSIGNAL);
                if (n > 0) {
                    done += static_cast<size_t>(n);
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return -1;
            }
            if (!Wait(wanted, Clock::now() + std::chrono::seconds(FWriteSeconds))) return -1;
        }
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(false, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Address(true, ip, port); }
    socket_t socket() const override { return FSock; }

    // The TLS handshake, within the current deadline.
    bool Handshake() {
        for (;;) {
            int rc = SSL_accept(FSsl);
            if (rc == 1) return true;
            int e = SSL_get_error(FSsl, rc);
            short wanted = e == SSL_ERROR_WANT_READ ? POLLIN : e == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
            if (!wanted || !Wait(wanted, FDeadline)) return false;
        }
    }

    // True once the next request has begun to arrive (or the peer closed); false when the
    // connection stayed idle too long or the server stops.
    bool WaitForRequest(int idleSeconds) {
        if (Buffered()) return true;
        return Wait(POLLIN, Clock::now() + std::chrono::seconds(idleSeconds));
    }

    // After an answer that left a body unread: the peer gets our end of the stream, and what
    // it still sends is read away for a moment, so that closing does not reset the
    // connection before the peer has read the answer.
    void Linger() {
        ::shutdown(FSock, SHUT_WR);
        char sink[16384];
        auto until = Clock::now() + std::chrono::seconds(2);
        for (size_t total = 0; total < (16u << 20) && Wait(POLLIN, until);) {
            ssize_t n = ::recv(FSock, sink, sizeof sink, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            total += static_cast<size_t>(n);
        }
    }

private:
    bool Buffered() const { return FPos < FEnd || (FSsl && SSL_pending(FSsl) > 0); }

    Clock::time_point ReadLimit() const {
        return std::min(FDeadline, Clock::now() + std::chrono::seconds(FReadSeconds));
    }

    ssize_t Receive(char* ptr, size_t size) {
        for (;;) {
            short wanted = POLLIN;
            if (FSsl) {
                int n = SSL_read(FSsl, ptr, static_cast<int>(std::min<size_t>(size, 1 << 30)));
                if (n > 0) return n;
                int e = SSL_get_error(FSsl, n);
                if (e == SSL_ERROR_ZERO_RETURN) return 0;
                if (e == SSL_ERROR_WANT_WRITE)
                    wanted = POLLOUT;
                else if (e != SSL_ERROR_WANT_READ)
                    return -1;
            } else {
                ssize_t n = ::recv(FSock, ptr, size, 0);
                if (n >= 0) return n;
                if (errno == EINTR) continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
            }
            if (!Wait(wanted, ReadLimit())) return -1;
        }
    }

    bool Wait(short events, Clock::time_point until) const {
        for (;;) {
            if (FListening == INVALID_SOCKET) return false;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{FSock, events, 0};
            int rc = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, kSliceMs)));
            if (rc > 0) return true;
            if (rc < 0 && errno != EINTR) return false;
        }
    }

    void Address(bool local, std::string& ip, int& port) const {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        auto* sa = reinterpret_cast<sockaddr*>(&addr);
        ip.clear();
        port = 0;
        if ((local ? getsockname(FSock, sa, &len) : getpeername(FSock, sa, &len)) != 0) return;
        char text[INET6_ADDRSTRLEN] = "";
        if (addr.ss_family == AF_INET) {
            auto* in = reinterpret_cast<sockaddr_in*>(&addr);
            inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
            port = ntohs(in->sin_port);
        } else if (addr.ss_family == AF_INET6) {
            auto* in = reinterpret_cast<sockaddr_in6*>(&addr);
            inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
            port = ntohs(in->sin6_port);
        }
        ip = text;
    }

    int FSock;
    SSL* FSsl;
    const std::atomic<socket_t>& FListening;
    int FReadSeconds, FWriteSeconds;
    Clock::time_point FDeadline = Clock::time_point::max();
    char FBuffer[16384];
    size_t FPos = 0, FEnd = 0;
};

using Process = std::function<bool(httplib::Stream&, bool lastRequest, bool& closed,
                                   const std::function<void(httplib::Request&)>& headersRead)>;

bool Serve(socket_t sock, SSL_CTX* ctx, const std::atomic<socket_t>& listening, const ConnectionLimits& limits,
           int readSeconds, int writeSeconds, const Process& process) {
    int one = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fcntl(sock, F_SETFL, fcntl(sock, F_GETFL) | O_NONBLOCK);
    std::unique_ptr<SSL, decltype(&SSL_free)> ssl(nullptr, SSL_free);
    bool ok = true;
    if (ctx) {
        ssl.reset(SSL_new(ctx));
        ok = ssl && SSL_set_fd(ssl.get(), sock) == 1;
    }
    Connection c(sock, ssl.get(), listening, readSeconds, writeSeconds);
    auto after = [](int seconds) { return Clock::now() + std::chrono::seconds(seconds); };
    bool linger = false;
    if (ok && ssl) {
        c.SetDeadline(after(limits.HeaderSeconds));
        ok = c.Handshake();
    }
    for (int n = 0; ok && n < limits.RequestsPerConnection; ++n) {
        if (!c.WaitForRequest(limits.IdleSeconds)) break;
        c.SetDeadline(after(limits.HeaderSeconds));
        tCloseAfterAnswer = false;
        bool closed = false;
        ok = process(c, n + 1 == limits.RequestsPerConnection, closed,
                     [&](httplib::Request&) { c.SetDeadline(after(limits.BodySeconds)); });
        linger = tCloseAfterAnswer;
        if (closed || linger) break;
    }
    if (ssl) {
        SSL_shutdown(ssl.get());
        ERR_clear_error();
    }
    if (linger) c.Linger();
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

}  // namespace

void CloseConnectionAfterAnswer() { tCloseAfterAnswer = true; }

GrowingPool::~GrowingPool() { shutdown(); }

void GrowingPool::enqueue(std::function<void()> fn) {
    std::lock_guard lock(FLock);
    FJobs.push_back(std::move(fn));
    if (FIdle < FJobs.size() && FThreads.size() < FMax) FThreads.emplace_back([this] { Work(); });
    FWake.notify_one();
}

void GrowingPool::shutdown() {
    {
        std::lock_guard lock(FLock);
        if (FShutdown) return;
        FShutdown = true;
    }
    FWake.notify_all();
    for (auto& t : FThreads) t.join();
}

void GrowingPool::Work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(FLock);
            ++FIdle;
            FWake.wait(lock, [&] { return FShutdown || !FJobs.empty(); });
            --FIdle;
            if (FJobs.empty()) return;
            job = std::move(FJobs.front());
            FJobs.pop_front();
        }
        job();
    }
}

HttpFront::HttpFront(ConnectionLimits limits) : FLimits(limits) {
    set_tcp_nodelay(true);
    new_task_queue = [max = FLimits.MaxWorkers] { return new GrowingPool(max); };
}

bool HttpFront::process_and_close_socket(socket_t sock) {
    return Serve(sock, nullptr, svr_sock_, FLimits, static_cast<int>(read_timeout_sec_),
                 static_cast<int>(write_timeout_sec_), [this](auto& strm, bool last, bool& closed, const auto& setup) {
                     return process_request(strm, last, closed, setup);
                 });
}

HttpsFront::HttpsFront(const char* certFile, const char* keyFile, ConnectionLimits limits)
    : httplib::SSLServer(certFile, keyFile), FLimits(limits) {
    set_tcp_nodelay(true);
    new_task_queue = [max = FLimits.MaxWorkers] { return new GrowingPool(max); };
}

bool HttpsFront::process_and_close_socket(socket_t sock) {
    return Serve(sock, ssl_context(), svr_sock_, FLimits, static_cast<int>(read_timeout_sec_),
                 static_cast<int>(write_timeout_sec_), [this](auto& strm, bool last, bool& closed, const auto& setup) {
                     return process_request(strm, last, closed, setup);
                 });
}

}  // namespace cvp::standin
