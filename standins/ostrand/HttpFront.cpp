#include "standins/ostrand/HttpFront.h"

#include "standins/ostrand/FrontConnection.h"

#include <openssl/ssl.h>

#include <fcntl.h>
#include <malloc.h>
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
#include <list>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace cvp::standin {

namespace front {  // the connections of ConnectionFront::Impl

thread_local bool tCloseAfterAnswer = false;

// How long a worker waits after an answer for the client's next request before it gives the
// connection back to the front's thread (a client that asks again at once keeps its worker).
constexpr int kGraceMs = 20;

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
    std::atomic<size_t> HeldCount{0};      // its size, for the statistics
    std::atomic<size_t> BodyReaders{0};    // workers reading a body the front could not wait for
    std::atomic<size_t> Draining{0};       // answered connections the front reads away
    std::atomic<size_t> Serving{0};        // workers serving a connection now
    std::atomic<bool> ServedSinceTrim{false};
    std::atomic<Clock::rep> LastServed{0};  // when a worker last ended, on the steady clock
    std::atomic<uint64_t> Trims{0};
    std::atomic<uint64_t> GaveWay{0};
    std::atomic<uint64_t> Admitted{0};
    Admission Admit;
    // the held connections by peer, each list oldest first: those that give way to new ones
    std::unordered_map<std::string, std::list<Connection*>> ByPeer;

    // A worker's time on a connection, noted for the trim once the workers are quiet.
    struct Serve {
        explicit Serve(Impl& f) : F(f) { ++F.Serving; }
        ~Serve() {
            F.LastServed = Clock::now().time_since_epoch().count();
            F.ServedSinceTrim = true;
            --F.Serving;
        }
        Impl& F;
    };

    // After a burst, the arenas keep what its requests freed (each its pad and what lies between
    // blocks still in use): given back once no worker has served for QuietTrimMs.
    void TrimWhenQuiet() {
        if (Limits.QuietTrimMs <= 0 || Serving > 0 || !ServedSinceTrim) return;
        const Clock::time_point last{Clock::duration(LastServed.load())};
        if (Clock::now() - last < std::chrono::milliseconds(Limits.QuietTrimMs)) return;
        ServedSinceTrim = false;
        malloc_trim(0);
        ++Trims;
    }

    void Signal() {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(Wake, &one, sizeof one);
    }

    void Close(Connection* c) {
        if (c->Draining) --Draining;
        delete c;
        --Open;
    }

    // A worker's connection whose answer left a body unread: the worker gives it to the front's
    // thread, which reads the rest away and closes it.
    void GiveForDraining(Connection* c) {
        if (Draining >= Limits.MaxDraining) {
            Close(c);
            return;
        }
        c->CloseWrites();
        ++Draining;
        c->SetDeadline(After(Limits.DrainSeconds));
        GiveBack(c);
    }

    void GiveBack(Connection* c) {
        {
            std::lock_guard lock(ReturnLock);
            Returned.push_back(c);
        }
        Signal();
    }

    void Accept(int listening) {
        for (;;) {
            sockaddr_storage peer{};
            socklen_t peerLength = sizeof peer;
            int sock =
                ::accept4(listening, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (sock < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                // out of descriptors: the backlog keeps the rest for a later round
                if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return;
            }
            ++Accepted;
            if (Open >= Limits.MaxConnections && !GiveWay()) {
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
            c->Peer = AddressOf(peer);
            c->SetDeadline(After(Tls ? Limits.HeaderSeconds : Limits.IdleSeconds));
            Hold(c);
        }
    }

    // The address of a peer without its port, as bytes.
    static std::string AddressOf(const sockaddr_storage& peer) {
        if (peer.ss_family == AF_INET) {
            const auto& in = reinterpret_cast<const sockaddr_in&>(peer).sin_addr;
            return std::string(reinterpret_cast<const char*>(&in), sizeof in);
        }
        if (peer.ss_family == AF_INET6) {
            const auto& in = reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr;
            return std::string(reinterpret_cast<const char*>(&in), sizeof in);
        }
        return {};
    }

    // The table is full: the oldest held connection of the peer that holds most of them is
    // closed, whatever it waits for; false when the front's thread holds none. Whatever state
    // one peer keeps its connections in, those of others find places.
    bool GiveWay() {
        auto most = ByPeer.end();
        for (auto it = ByPeer.begin(); it != ByPeer.end(); ++it)
            if (most == ByPeer.end() || it->second.size() > most->second.size()) most = it;
        if (most == ByPeer.end()) return false;
        Connection* c = most->second.front();
        Release(c);
        Close(c);
        ++GaveWay;
        return true;
    }

    // Takes a connection into the wait for its next request's headers.
    void Hold(Connection* c) {
        if (!c->Waiting) {
            c->Waiting = true;
            Held.insert(c);
            ++HeldCount;
            auto& list = ByPeer[c->Peer];
            c->HeldAt = list.insert(list.end(), c);
        }
        Advance(c);
    }

    void Release(Connection* c) {
        epoll_ctl(Epoll, EPOLL_CTL_DEL, c->socket(), nullptr);
        if (c->Waiting) {
            auto list = ByPeer.find(c->Peer);
            list->second.erase(c->HeldAt);
            if (list->second.empty()) ByPeer.erase(list);
            --HeldCount;
        }
        Held.erase(c);
        c->Waiting = false;
    }

    void Advance(Connection* c) {
        if (c->Draining) {
            if (c->Drain() == Connection::Step::Closed) {
                Release(c);
                Close(c);
            } else {
                Watch(c, EPOLLIN);
            }
            return;
        }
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
        if (Admit && c->HeadArrived() && !c->HeadChecked) {
            Release(c);
            Check(c);
            return;
        }
        Watch(c, step == Connection::Step::WantWrite ? EPOLLOUT : EPOLLIN);
    }

    // A worker asks the server whether the body of the request whose head has come is to be
    // waited for: the connection then goes back to the front's thread, else the worker serves
    // the request at once (its answer reads no body).
    void Check(Connection* c) {
        c->HeadChecked = true;
        Workers->enqueue([this, c] {
            bool admitted = false;
            try {
                httplib::Request head;
                admitted = c->Head(head) && Admit(head);
            } catch (const std::exception&) {
                // a question that failed admits nothing
            }
            if (admitted && !Stopping) {
                ++Admitted;
                GiveBack(c);
            } else {
                Work(c);
            }
        });
    }

    // Waits for the connection's socket to be ready for events.
    void Watch(Connection* c, uint32_t events) {
        epoll_event ev{};
        ev.events = events | EPOLLRDHUP;
        ev.data.ptr = c;
        if (epoll_ctl(Epoll, EPOLL_CTL_MOD, c->socket(), &ev) != 0 &&
            epoll_ctl(Epoll, EPOLL_CTL_ADD, c->socket(), &ev) != 0) {
            Release(c);
            Close(c);
        }
    }

    // A worker takes the connection.
    void Dispatch(Connection* c) {
        Workers->enqueue([this, c] { Work(c); });
    }

    // A worker serves the request and, for a moment after its answer, the next ones the client
    // sends at once on the kept-alive connection; then it gives the connection back.
    void Work(Connection* c) {
        Serve serving(*this);
        for (;;) {
            tCloseAfterAnswer = false;
            bool closed = false;
            ++c->Requests;
            // workers left for requests without large bodies, however many clients send one slowly
            const bool reader = c->BodyState() == Connection::Body::ForWorker;
            if (reader && BodyReaders.fetch_add(1) >= Limits.MaxBodyReaders) {
                --BodyReaders;
                if (c->Busy() && !Stopping)
                    GiveForDraining(c);
                else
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
            if (linger && !Stopping) {
                GiveForDraining(c);
                return;
            }
            if (!ok || closed || linger || last || Stopping) {
                Close(c);
                return;
            }
            c->SetDeadline(After(Limits.IdleSeconds));
            c->HeadBegun = c->BodyBegun = c->HeadChecked = false;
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
        GiveBack(c);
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

    // Connections whose wait ran out: an idle or draining one closes, one inside its headers goes
    // to a worker, whose reading then fails at the deadline and answers as the library does.
    void Expire() {
        auto now = Clock::now();
        std::vector<Connection*> due;
        for (Connection* c : Held)
            if (c->Deadline() <= now) due.push_back(c);
        for (Connection* c : due) {
            Release(c);
            if (c->HeadBegun && !c->Draining)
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
                TrimWhenQuiet();
                nextSweep = Clock::now() + std::chrono::milliseconds(100);
            }
        }
        return true;
    }
};

ConnectionFront::ConnectionFront(ConnectionLimits limits) : F(std::make_unique<Impl>(limits)) {}

ConnectionFront::~ConnectionFront() { Stop(); }

void ConnectionFront::SetAdmission(Admission admit) { F->Admit = std::move(admit); }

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

FrontStats ConnectionFront::Stats() const {
    FrontStats s;
    s.Accepted = F->Accepted.load();
    s.Open = F->Open.load();
    s.Held = F->HeldCount.load();
    s.BodyReaders = F->BodyReaders.load();
    s.Draining = F->Draining.load();
    s.Trims = F->Trims.load();
    s.GaveWay = F->GaveWay.load();
    s.Admitted = F->Admitted.load();
    return s;
}

}  // namespace cvp::standin
