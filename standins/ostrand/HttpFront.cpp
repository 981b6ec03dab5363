#include "standins/ostrand/HttpFront.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

namespace cvp::standin {

namespace front {  // the connections of ConnectionFront::Impl

using Clock = std::chrono::steady_clock;

thread_local bool tCloseAfterAnswer = false;

// Waits in short slices so that a stopping server is noticed.
constexpr int kSliceMs = 200;
// How long a worker waits after an answer for the client's next request before it gives the
// connection back to the front's thread (a client that asks again at once keeps its worker).
constexpr int kGraceMs = 20;

Clock::time_point After(int seconds) { return Clock::now() + std::chrono::seconds(seconds); }

// One accepted connection with its read buffer. The front's thread fills the buffer until a
// request's headers are complete; a worker then reads the request through the stream
// interface, starting from what is buffered.
class Connection : public httplib::Stream {
public:
    Connection(int sock, SSL* ssl, const std::atomic<bool>& stopping, const ConnectionLimits& limits)
        : FSock(sock), FSsl(ssl), FStopping(stopping), FLimits(limits) {}
    ~Connection() override {
        if (FSsl) {
            if (FHandshaken) SSL_shutdown(FSsl);
            SSL_free(FSsl);
            ERR_clear_error();
        }
        ::shutdown(FSock, SHUT_RDWR);
        ::close(FSock);
    }

    void SetDeadline(Clock::time_point deadline) { FDeadline = deadline; }
    Clock::time_point Deadline() const { return FDeadline; }

    bool is_readable() const override { return Buffered() || Wait(POLLIN, ReadLimit()); }
    bool is_writable() const override { return Wait(POLLOUT, After(FLimits.WriteSeconds)); }

    ssize_t read(char* ptr, size_t size) override {
        if (size == 0) return 0;
        if (FPos == FEnd) {
            FPos = FEnd = 0;
            if (size >= sizeof FBuffer) return Receive(ptr, size);
            ssize_t got = Receive(FBuffer, sizeof FBuffer);
            if (got <= 0) return got;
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
            if (!Wait(wanted, After(FLimits.WriteSeconds))) return -1;
        }
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(false, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Address(true, ip, port); }
    socket_t socket() const override { return FSock; }

    // --- the front's side: nothing here blocks ---
    enum class Step { Ready, WantRead, WantWrite, Closed };

    // Carries the TLS handshake on and then reads what has arrived, until the headers of the
    // next request are complete (Ready; also when the buffer is full without their end, or
    // the peer closed after sending something) or no more bytes are there.
    Step Pump() {
        if (FSsl && !FHandshaken) {
            int rc = SSL_accept(FSsl);
            if (rc != 1) {
                int e = SSL_get_error(FSsl, rc);
                ERR_clear_error();
                if (e == SSL_ERROR_WANT_READ) return Step::WantRead;
                if (e == SSL_ERROR_WANT_WRITE) return Step::WantWrite;
                return Step::Closed;
            }
            FHandshaken = true;
        }
        for (;;) {
            if (HeadComplete() && BodyArrived()) return Step::Ready;
            if (FPos > 0) {
                std::memmove(FBuffer, FBuffer + FPos, FEnd - FPos);
                FEnd -= FPos;
                FPos = 0;
            }
            if (FEnd == sizeof FBuffer) return Step::Ready;  // long headers: the worker reads on
            size_t room = sizeof FBuffer - FEnd;
            if (FSsl) {
                int n = SSL_read(FSsl, FBuffer + FEnd, static_cast<int>(room));
                if (n > 0) {
                    FEnd += static_cast<size_t>(n);
                    continue;
                }
                int e = SSL_get_error(FSsl, n);
                ERR_clear_error();
                if (e == SSL_ERROR_WANT_READ) return Step::WantRead;
                if (e == SSL_ERROR_WANT_WRITE) return Step::WantWrite;
            } else {
                ssize_t n = ::recv(FSock, FBuffer + FEnd, room, 0);
                if (n > 0) {
                    FEnd += static_cast<size_t>(n);
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Step::WantRead;
            }
            // the peer closed or the connection failed: what was sent goes to a worker (its
            // answer says what was wrong), an empty connection just closes
            return FEnd > FPos ? Step::Ready : Step::Closed;
        }
    }
    bool Started() const { return FEnd > FPos; }
    bool HeadArrived() const { return HeadComplete(); }
    // What the request's body asks of the front: none; one that fits the buffer beside the
    // headers and is sent without waiting for a 100 answer, still arriving or whole; or one
    // that a worker reads (chunked, waiting for 100, larger than the buffer, or malformed).
    enum class Body { None, Arriving, Whole, ForWorker };
    Body BodyState() const {
        const char* head = FBuffer + FPos;
        const char* end = static_cast<const char*>(memmem(head, FEnd - FPos, "\r\n\r\n", 4));
        if (!end) return Body::Arriving;
        const size_t headLength = static_cast<size_t>(end - head) + 4;
        size_t length = 0;
        for (const char* line = static_cast<const char*>(memchr(head, '\n', headLength)); line && line + 1 < end;) {
            ++line;
            const char* eol = static_cast<const char*>(memchr(line, '\n', static_cast<size_t>(end + 2 - line)));
            if (!eol) break;
            std::string_view field(line, static_cast<size_t>(eol - line));
            if (!field.empty() && field.back() == '\r') field.remove_suffix(1);
            const size_t colon = field.find(':');
            if (colon != std::string_view::npos) {
                std::string_view name = field.substr(0, colon), value = field.substr(colon + 1);
                while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
                while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
                if (NameIs(name, "transfer-encoding") || NameIs(name, "expect")) return Body::ForWorker;
                if (NameIs(name, "content-length")) {
                    if (value.empty() || value.size() > 9 ||
                        !std::all_of(value.begin(), value.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
                        return Body::ForWorker;  // the worker answers what is wrong with it
                    length = std::stoul(std::string(value));
                }
            }
            line = eol;
        }
        if (length == 0) return Body::None;
        if (headLength + length > sizeof FBuffer) return Body::ForWorker;
        return FEnd - FPos >= headLength + length ? Body::Whole : Body::Arriving;
    }
    bool BodyArrived() const { return BodyState() != Body::Arriving; }
    int Requests = 0;
    bool Waiting = false;  // the front's thread holds it (not a worker)
    bool HeadBegun = false;
    bool BodyBegun = false;  // the headers are in and the front waits for a small body

    // Answers 503 without reading the request's body, which the connection then leaves unread.
    void Busy() {
        static const std::string body =
            R"({"Message":"Сервер занят: слишком много запросов передают тела, повторите запрос позже"})";
        const std::string answer =
            "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 1\r\n"
            "Content-Type: application/json\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        if (write(answer.data(), answer.size()) == static_cast<ssize_t>(answer.size())) Linger();
    }

    // After an answer that left a body unread: the peer gets our end of the stream, and what
    // it still sends is read away for a moment, so that closing does not reset the
    // connection before the peer has read the answer.
    void Linger() {
        ::shutdown(FSock, SHUT_WR);
        char sink[16384];
        auto until = After(2);
        for (size_t total = 0; total < (16u << 20) && Wait(POLLIN, until);) {
            ssize_t n = ::recv(FSock, sink, sizeof sink, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            total += static_cast<size_t>(n);
        }
    }

private:
    bool Buffered() const { return FPos < FEnd || (FSsl && SSL_pending(FSsl) > 0); }

    static bool NameIs(std::string_view name, std::string_view lower) {
        return name.size() == lower.size() && std::equal(name.begin(), name.end(), lower.begin(), [](char a, char b) {
                   return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
               });
    }

    bool HeadComplete() const {
        static const char kEnd[] = "\r\n\r\n";
        return FEnd - FPos >= 4 && memmem(FBuffer + FPos, FEnd - FPos, kEnd, 4) != nullptr;
    }

    Clock::time_point ReadLimit() const { return std::min(FDeadline, After(FLimits.ReadSeconds)); }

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
            if (FStopping) return false;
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
    bool FHandshaken = false;
    const std::atomic<bool>& FStopping;
    const ConnectionLimits& FLimits;
    Clock::time_point FDeadline = Clock::time_point::max();
    char FBuffer[16384];
    size_t FPos = 0, FEnd = 0;
};

}  // namespace front
using namespace front;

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

struct ConnectionFront::Impl {
    explicit Impl(ConnectionLimits limits) : Limits(limits) {}

    ConnectionLimits Limits;
    std::atomic<bool> Stopping{false};
    std::atomic<uint64_t> Accepted{0};
    std::atomic<size_t> Open{0};
    int Wake = -1;  // eventfd: connections given back, or stop
    int Epoll = -1;
    SSL_CTX* Tls = nullptr;
    Process Run;
    std::unique_ptr<GrowingPool> Workers;
    std::mutex ReturnLock;
    std::vector<Connection*> Returned;
    std::unordered_set<Connection*> Held;  // waited on by the front's thread
    std::atomic<size_t> BodyReaders{0};    // workers reading a body the front could not wait for

    void Signal() {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(Wake, &one, sizeof one);
    }

    void Close(Connection* c) {
        delete c;
        --Open;
    }

    void Accept(int listening) {
        for (;;) {
            int sock = ::accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (sock < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                // out of descriptors: the backlog keeps the rest for a later round
                if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return;
            }
            ++Accepted;
            if (Open >= Limits.MaxConnections) {
                ::close(sock);
                continue;
            }
            int one = 1;
            setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            SSL* ssl = nullptr;
            if (Tls) {
                ssl = SSL_new(Tls);
                if (!ssl || SSL_set_fd(ssl, sock) != 1) {
                    if (ssl) SSL_free(ssl);
                    ::close(sock);
                    continue;
                }
            }
            ++Open;
            auto* c = new Connection(sock, ssl, Stopping, Limits);
            c->SetDeadline(After(Tls ? Limits.HeaderSeconds : Limits.IdleSeconds));
            Hold(c);
        }
    }

    // Takes a connection into the wait for its next request's headers.
    void Hold(Connection* c) {
        if (!c->Waiting) {
            c->Waiting = true;
            Held.insert(c);
        }
        Advance(c);
    }

    void Release(Connection* c) {
        epoll_ctl(Epoll, EPOLL_CTL_DEL, c->socket(), nullptr);
        Held.erase(c);
        c->Waiting = false;
    }

    void Advance(Connection* c) {
        Connection::Step step = c->Pump();
        if (!c->HeadBegun && c->Started()) {
            c->HeadBegun = true;
            c->SetDeadline(After(Limits.HeaderSeconds));
        }
        if (step != Connection::Step::Ready && !c->BodyBegun && c->HeadArrived()) {
            c->BodyBegun = true;
            c->SetDeadline(After(Limits.BodySeconds));
        }
        if (step == Connection::Step::Closed) {
            Release(c);
            Close(c);
            return;
        }
        if (step == Connection::Step::Ready) {
            Release(c);
            Dispatch(c);
            return;
        }
        epoll_event ev{};
        ev.events = (step == Connection::Step::WantWrite ? EPOLLOUT : EPOLLIN) | EPOLLRDHUP;
        ev.data.ptr = c;
        if (epoll_ctl(Epoll, EPOLL_CTL_MOD, c->socket(), &ev) != 0 &&
            epoll_ctl(Epoll, EPOLL_CTL_ADD, c->socket(), &ev) != 0) {
            Release(c);
            Close(c);
        }
    }

    // A worker serves the request and, for a moment after its answer, the next ones the client
    // sends at once on the kept-alive connection; then it gives the connection back.
    void Dispatch(Connection* c) {
        Workers->enqueue([this, c] {
            for (;;) {
                tCloseAfterAnswer = false;
                bool closed = false;
                ++c->Requests;
                // workers left for requests without large bodies, however many clients send one slowly
                const bool reader = c->BodyState() == Connection::Body::ForWorker;
                if (reader && BodyReaders.fetch_add(1) >= Limits.MaxBodyReaders) {
                    --BodyReaders;
                    c->Busy();
                    Close(c);
                    return;
                }
                bool last = c->Requests >= Limits.RequestsPerConnection;
                // a body the front waited for keeps the deadline it had from the end of the headers
                bool ok = Run(*c, last, closed, [this, c](httplib::Request&) {
                    if (!c->BodyBegun) c->SetDeadline(After(Limits.BodySeconds));
                });
                if (reader) --BodyReaders;
                bool linger = tCloseAfterAnswer;
                if (!ok || closed || linger || last || Stopping) {
                    if (linger) c->Linger();
                    Close(c);
                    return;
                }
                c->SetDeadline(After(Limits.IdleSeconds));
                c->HeadBegun = c->BodyBegun = false;
                Connection::Step step = NextHead(*c);
                if (step == Connection::Step::Ready) continue;
                if (step == Connection::Step::Closed) {
                    Close(c);
                    return;
                }
                break;
            }
            if (c->Started()) {
                c->HeadBegun = true;
                c->SetDeadline(After(Limits.HeaderSeconds));
            }
            {
                std::lock_guard lock(ReturnLock);
                Returned.push_back(c);
            }
            Signal();
        });
    }

    // Waits a short grace for the next request's headers to be complete, without ever
    // blocking on a partial one beyond it.
    static Connection::Step NextHead(Connection& c) {
        auto until = Clock::now() + std::chrono::milliseconds(kGraceMs);
        for (;;) {
            Connection::Step step = c.Pump();
            if (step == Connection::Step::Ready || step == Connection::Step::Closed) return step;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) return step;
            pollfd p{c.socket(), static_cast<short>(step == Connection::Step::WantWrite ? POLLOUT : POLLIN), 0};
            if (::poll(&p, 1, static_cast<int>(left)) == 0) return step;
        }
    }

    // Connections whose wait ran out: an idle one closes, one inside its headers goes to a
    // worker, whose reading then fails at the deadline and answers as the library does.
    void Expire() {
        auto now = Clock::now();
        std::vector<Connection*> due;
        for (Connection* c : Held)
            if (c->Deadline() <= now) due.push_back(c);
        for (Connection* c : due) {
            Release(c);
            if (c->HeadBegun)
                Dispatch(c);
            else
                Close(c);
        }
    }

    bool Loop(int listening) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.ptr = nullptr;
        if (epoll_ctl(Epoll, EPOLL_CTL_ADD, listening, &ev) != 0) return false;
        epoll_event wakeEv{};
        wakeEv.events = EPOLLIN;
        wakeEv.data.ptr = &Wake;
        if (epoll_ctl(Epoll, EPOLL_CTL_ADD, Wake, &wakeEv) != 0) return false;
        auto nextSweep = Clock::now();
        epoll_event events[256];
        while (!Stopping) {
            int n = epoll_wait(Epoll, events, 256, 100);
            if (n < 0 && errno != EINTR) return false;
            for (int i = 0; i < n; ++i) {
                void* p = events[i].data.ptr;
                if (p == nullptr) {
                    Accept(listening);
                } else if (p == &Wake) {
                    uint64_t count;
                    [[maybe_unused]] ssize_t r = ::read(Wake, &count, sizeof count);
                    std::vector<Connection*> back;
                    {
                        std::lock_guard lock(ReturnLock);
                        back.swap(Returned);
                    }
                    for (Connection* c : back) Hold(c);
                } else {
                    auto* c = static_cast<Connection*>(p);
                    if (Held.count(c)) Advance(c);
                }
            }
            if (Clock::now() >= nextSweep) {
                Expire();
                nextSweep = Clock::now() + std::chrono::milliseconds(100);
            }
        }
        return true;
    }
};

ConnectionFront::ConnectionFront(ConnectionLimits limits) : F(std::make_unique<Impl>(limits)) {}

ConnectionFront::~ConnectionFront() { Stop(); }

bool ConnectionFront::Serve(int listening, SSL_CTX* tls, Process process) {
    Impl& f = *F;
    if (f.Stopping || listening == INVALID_SOCKET) return f.Stopping.load();
    // the library listens with a backlog of 5; a burst of new connections needs more
    ::listen(listening, f.Limits.Backlog);
    fcntl(listening, F_SETFL, fcntl(listening, F_GETFL) | O_NONBLOCK);
    f.Tls = tls;
    f.Run = std::move(process);
    f.Workers = std::make_unique<GrowingPool>(f.Limits.MaxWorkers);
    f.Wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    f.Epoll = epoll_create1(EPOLL_CLOEXEC);
    bool ok = f.Wake >= 0 && f.Epoll >= 0 && f.Loop(listening);
    f.Stopping = true;
    for (Connection* c : std::vector<Connection*>(f.Held.begin(), f.Held.end())) {
        f.Release(c);
        f.Close(c);
    }
    // workers end their requests (their waits see the stop) and close what they serve
    f.Workers->shutdown();
    for (Connection* c : f.Returned) f.Close(c);
    f.Returned.clear();
    if (f.Epoll >= 0) ::close(f.Epoll);
    if (f.Wake >= 0) ::close(f.Wake);
    f.Epoll = f.Wake = -1;
    return ok;
}

// The front's loop sees the flag within its wait of 100 ms.
void ConnectionFront::Stop() { F->Stopping = true; }

FrontStats ConnectionFront::Stats() const { return {F->Accepted.load(), F->Open.load()}; }

}  // namespace cvp::standin
