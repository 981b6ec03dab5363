// The front's reading of requests from arbitrary bytes (heads, bodies, chunked, pipelined, cut):
// the bytes reach a connection over a socket pair in pieces, the connection is pumped after each
// as the front's thread pumps it, and a request it finds ready is read and answered by the
// library's request processing as a worker does, the connection then waiting for the next one.
// Byte 0 gives the size of the pieces (1 to 256 bytes), bit 0 of byte 1 whether the client
// closes its side after the last piece (else it stays silent, as a slow client does); the rest is
// what the client sends. No read waits: a read that finds no byte fails at once. At the end the
// connection is drained as after an answer that left a body unread.
// A fault: a crash or hang, or a request the front took as complete (no body, or a small body
// wholly buffered) whose reading by the library still asks the socket for bytes: such a request
// would hold a worker while its client trickles, outside the bound on body readers; or a head the
// front reads for the server's question who sent it whose Authorization differs from the one the
// library's handler is given (the front would wait for a body the handler then refuses to read,
// or send a request to a worker whose handler reads its body).
#include "standins/ostrand/FrontConnection.h"

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace cvp::standin;
using namespace cvp::standin::front;

namespace {

// The library's processing of one request on a stream, as the front runs it.
class Library : public httplib::Server {
public:
    Library() {
        set_payload_max_length(1 << 20);
        auto answer = [this](const httplib::Request& req, httplib::Response& res) {
            Handled = true;
            Authorization = req.get_header_value("Authorization");
            res.set_content(std::to_string(req.body.size()), "text/plain");
        };
        Get(".*", answer);
        Post(".*", answer);
        Put(".*", answer);
        Patch(".*", answer);
        Delete(".*", answer);
        Options(".*", answer);
    }
    bool Process(httplib::Stream& strm, bool& closed) {
        Handled = false;
        return process_request(strm, false, closed, [](httplib::Request&) {});
    }
    // what the last request's handler was given, if it was called
    bool Handled = false;
    std::string Authorization;
};

// The connection as the library sees it, telling a read that finds nothing buffered.
class Probe : public httplib::Stream {
public:
    explicit Probe(Connection& c) : FConnection(c) {}
    bool Starved = false;

    bool is_readable() const override { return FConnection.is_readable(); }
    bool is_writable() const override { return FConnection.is_writable(); }
    ssize_t read(char* ptr, size_t size) override {
        if (size > 0 && !FConnection.is_readable()) Starved = true;
        return FConnection.read(ptr, size);
    }
    ssize_t write(const char* ptr, size_t size) override { return FConnection.write(ptr, size); }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        FConnection.get_remote_ip_and_port(ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        FConnection.get_local_ip_and_port(ip, port);
    }
    socket_t socket() const override { return FConnection.socket(); }

private:
    Connection& FConnection;
};

// The client's end: sends pieces of the input, reads the answers away.
class Client {
public:
    Client(int sock, const uint8_t* data, size_t size) : FSock(sock), FData(data), FSize(size) {}
    ~Client() { ::close(FSock); }
    bool Sent() const { return FSent == FSize; }
    void Send(size_t n) {
        n = std::min(n, FSize - FSent);
        while (n > 0) {
            const ssize_t k = ::send(FSock, FData + FSent, n, MSG_NOSIGNAL);
            if (k <= 0) std::abort();  // the socket's buffer holds any input libFuzzer makes
            FSent += static_cast<size_t>(k);
            n -= static_cast<size_t>(k);
        }
    }
    void Close() { ::shutdown(FSock, SHUT_WR); }
    void Drain() {
        char sink[4096];
        while (::recv(FSock, sink, sizeof sink, MSG_DONTWAIT) > 0) {}
    }

private:
    int FSock;
    const uint8_t* FData;
    size_t FSize;
    size_t FSent = 0;
};

constexpr int kMaxRequests = 32;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (256u << 10)) return 0;
    static Library library;
    const size_t piece = size_t{data[0]} + 1;
    const bool closes = data[1] & 1;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) std::abort();
    const int room = 1 << 20;
    ::setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    ::setsockopt(fds[0], SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    ConnectionLimits limits;
    limits.ReadSeconds = 0;
    limits.WriteSeconds = 0;
    limits.DrainBytes = 4096;
    const std::atomic<bool> stopping{false};
    Connection connection(fds[0], nullptr, stopping, limits);
    Client client(fds[1], data + 2, size - 2);
    bool closed = false;
    // The client's next step while the connection waits: a piece more, or its close; false when
    // it stays silent (the front's deadline would close it).
    auto feed = [&] {
        if (!client.Sent()) {
            client.Send(piece);
        } else if (closes && !closed) {
            client.Close();
            closed = true;
        } else {
            return false;
        }
        return true;
    };
    for (int requests = 0; requests < kMaxRequests;) {
        const Connection::Step step = connection.Pump();
        if (step == Connection::Step::Closed) break;
        if (step != Connection::Step::Ready) {
            if (!feed()) break;
            continue;
        }
        // A request that is not complete in the buffer is read by its worker as it arrives: here
        // the rest of the input, then the client's close or silence.
        const Connection::Body body = connection.BodyState();
        const bool complete = body == Connection::Body::None || body == Connection::Body::Whole;
        if (!complete) {
            client.Send(size);
            if (closes && !closed) {
                client.Close();
                closed = true;
            }
        }
        // the head as the front reads it for the server's question who sent it
        httplib::Request head;
        const bool whole = connection.Head(head);
        Probe probe(connection);
        bool libraryClosed = false;
        const bool ok = library.Process(probe, libraryClosed);
        client.Drain();
        if (complete && probe.Starved) std::abort();
        if (whole && library.Handled && head.get_header_value("Authorization") != library.Authorization) std::abort();
        ++requests;
        if (!ok || libraryClosed) break;
    }
    // The end of the connection as after an answer that left a body unread: what the client
    // still sends is read away up to the bound, and the reading ends.
    connection.CloseWrites();
    for (int rounds = 0;; ++rounds) {
        if (rounds > 1 << 16) std::abort();  // the draining never ends
        if (connection.Drain() == Connection::Step::Closed || !feed()) break;
    }
    return 0;
}
