#pragma once
// One connection of the stand-in's HTTP front (HttpFront.h) with its read buffer: the front's
// epoll thread fills the buffer without blocking until a request's head (and a small body) has
// arrived; a worker then reads the request through the library's stream interface, starting
// from what is buffered. Internal to the front; the fuzz target of its request reading drives it
// directly.
#include "standins/ostrand/HttpFront.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <list>
#include <string>
#include <string_view>

namespace cvp::standin::front {

using Clock = std::chrono::steady_clock;

// Waits in short slices so that a stopping server is noticed.
constexpr int kSliceMs = 200;

inline Clock::time_point After(int seconds) { return Clock::now() + std::chrono::seconds(seconds); }

class Connection : public httplib::Stream {
public:
    Connection(int sock, SSL* ssl, const std::atomic<bool>& stopping, const ConnectionLimits& limits)
        : FSock(sock), FSsl(ssl), FStopping(stopping), FLimits(limits) {}
    ~Connection() override {
        if (FSsl) {
            if (FHandshaken && !FWritesClosed) SSL_shutdown(FSsl);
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
    // that a worker reads (chunked, waiting for 100, larger than the buffer, a malformed or
    // repeated length, or none where the library reads a body up to the connection's end).
    enum class Body { None, Arriving, Whole, ForWorker };
    Body BodyState() const {
        const char* head = FBuffer + FPos;
        const size_t headLength = HeadLength();
        if (headLength == 0) return Body::Arriving;
        size_t length = 0;
        bool lengthGiven = false, worker = false;
        ForEachField([&](std::string_view name, std::string_view value) {
            if (NameIs(name, "transfer-encoding") || NameIs(name, "expect")) return !(worker = true);
            if (NameIs(name, "content-length")) {
                // a malformed length, or a second one (the library takes the first): the worker
                // reads the request and answers what is wrong with it
                if (lengthGiven || value.empty() || value.size() > 9 ||
                    !std::all_of(value.begin(), value.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
                    return !(worker = true);
                length = std::stoul(std::string(value));
                lengthGiven = true;
            }
            return true;
        });
        if (worker) return Body::ForWorker;
        if (!lengthGiven && ReadsToTheEnd(std::string_view(head, headLength))) return Body::ForWorker;
        if (length == 0) return Body::None;
        if (headLength + length > sizeof FBuffer) return Body::ForWorker;
        return FEnd - FPos >= headLength + length ? Body::Whole : Body::Arriving;
    }
    bool BodyArrived() const { return BodyState() != Body::Arriving; }
    // The buffered head as a request of the library: its method, target, path (the target without
    // its query, not decoded) and fields, the fields read as the library reads them. False while
    // the head is not whole.
    bool Head(httplib::Request& req) const {
        const size_t headLength = HeadLength();
        if (headLength == 0) return false;
        std::string_view line(FBuffer + FPos, headLength);
        line = line.substr(0, line.find('\n'));
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        const size_t space = line.find(' ');
        req.method = std::string(line.substr(0, space));
        line.remove_prefix(std::min(space, line.size()));
        line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
        req.target = std::string(line.substr(0, line.find(' ')));
        req.path = req.target.substr(0, req.target.find('?'));
        req.headers.clear();
        ForEachField([&](std::string_view name, std::string_view value) {
            req.headers.emplace(std::string(name), std::string(value));
            return true;
        });
        return true;
    }
    int Requests = 0;
    bool Waiting = false;  // the front's thread holds it (not a worker)
    bool HeadBegun = false;
    bool BodyBegun = false;    // the headers are in and the front waits for a small body
    bool HeadChecked = false;  // the server has been asked whether the body is waited for

    // Answers 503 without reading the request's body, which the connection then leaves unread;
    // false when the answer could not be sent.
    bool Busy() {
        static const std::string body =
            R"({"Message":"Сервер занят: слишком много запросов передают тела, повторите запрос позже"})";
        const std::string answer =
            "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 1\r\n"
            "Content-Type: application/json\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        return write(answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
    }

    // After an answer that left a body unread: the peer gets our end of the stream (TLS: the
    // close alert first), and what it still sends is then read away (Drain) up to a bound, so
    // that closing does not reset the connection before the peer has read the answer, also a
    // peer that sends its whole body before it reads.
    void CloseWrites() {
        if (FSsl && FHandshaken && !FWritesClosed) SSL_shutdown(FSsl);
        ERR_clear_error();
        FWritesClosed = true;
        ::shutdown(FSock, SHUT_WR);
        Draining = true;
    }
    // Reads away what has arrived, without blocking: Closed once the peer ended its stream or
    // the bound is read, WantRead while it may send more. The bytes are discarded unread (for
    // TLS, the records are not decrypted).
    Step Drain() {
        char sink[16384];
        // a share of the front's time: a peer that sends fast is read on at its next event
        for (size_t round = 0; round < 16; ++round) {
            if (FDrained >= FLimits.DrainBytes) return Step::Closed;
            ssize_t n = ::recv(FSock, sink, std::min(sizeof sink, FLimits.DrainBytes - FDrained), 0);
            if (n > 0) {
                FDrained += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Step::WantRead;
            return Step::Closed;
        }
        return Step::WantRead;
    }
    bool Draining = false;  // its answer is sent: the front reads the rest away, then closes it
    std::string Peer;       // the peer's address without its port
    // its place in the front's list of the connections it holds of this peer, oldest first
    std::list<Connection*>::iterator HeldAt;

private:
    // Calls f(name, value) for each field of the buffered whole head, from the line after the
    // request line to the empty one, until f returns false. As the library reads fields: only
    // lines that end with CR LF and hold a colon; the value without the blanks around it.
    template <class F>
    void ForEachField(F f) const {
        const char* head = FBuffer + FPos;
        const size_t headLength = HeadLength();
        const char* end = head + headLength;
        for (const char* line = static_cast<const char*>(memchr(head, '\n', headLength)) + 1; line < end;) {
            const char* eol = static_cast<const char*>(memchr(line, '\n', static_cast<size_t>(end - line)));
            std::string_view field(line, static_cast<size_t>(eol - line));
            const bool crlf = !field.empty() && field.back() == '\r';
            field.remove_suffix(crlf ? 1 : 0);
            const size_t colon = field.find(':');
            if (crlf && colon != std::string_view::npos) {
                std::string_view name = field.substr(0, colon), value = field.substr(colon + 1);
                while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
                while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
                if (!f(name, value)) return;
            }
            line = eol + 1;
        }
    }

    bool Buffered() const { return FPos < FEnd || (FSsl && SSL_pending(FSsl) > 0); }

    static bool NameIs(std::string_view name, std::string_view lower) {
        return name.size() == lower.size() && std::equal(name.begin(), name.end(), lower.begin(), [](char a, char b) {
                   return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
               });
    }

    // The methods whose body the library reads up to the connection's end when the request
    // gives no length; the library skips spaces and tabs before the method.
    static bool ReadsToTheEnd(std::string_view head) {
        head.remove_prefix(std::min(head.find_first_not_of(" \t"), head.size()));
        const std::string_view method = head.substr(0, head.find(' '));
        for (std::string_view m : {"POST", "PUT", "PATCH", "DELETE", "PRI"})
            if (method == m) return true;
        return false;
    }

    bool HeadComplete() const { return HeadLength() != 0; }

    // The length of the buffered request's head up to and with its empty line, 0 while it is
    // not complete. As the library reads a head, a line ends with LF and the head with a line
    // that is CR LF alone (a bare LF line does not end it).
    size_t HeadLength() const {
        const char* head = FBuffer + FPos;
        const size_t n = FEnd - FPos;
        const char* end = n >= 3 ? static_cast<const char*>(memmem(head, n, "\n\r\n", 3)) : nullptr;
        return end ? static_cast<size_t>(end - head) + 3 : 0;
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
    bool FWritesClosed = false;
    size_t FDrained = 0;
    const std::atomic<bool>& FStopping;
    const ConnectionLimits& FLimits;
    Clock::time_point FDeadline = Clock::time_point::max();
    char FBuffer[16384];
    size_t FPos = 0, FEnd = 0;
};

}  // namespace cvp::standin::front
