#pragma once
// A forward proxy on 127.0.0.1 (a free port) for the proxy tests: it records the first line of
// every request it is sent ("CONNECT host:port HTTP/1.1", "POST http://host:port/path HTTP/1.1")
// and answers each with the test's status, without passing anything on: by default after the
// whole request, with an empty body; or as the test's `TProxyAnswer` says (a body of a type, or
// a page sent as soon as the head is read and ended by closing, as a filtering proxy does, which
// leaves the request's body unread, so the close resets the connection).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cvp::test {

struct TProxyAnswer {
    std::string ContentType;  // none when empty
    std::string Body;
    bool AfterHead = false;  // answered once the head is read, without a length, ended by closing
};

class TProxyTestServer {
public:
    explicit TProxyTestServer(int status = 403, std::string reason = "Forbidden", TProxyAnswer answer = {})
        : fStatus(status), fReason(std::move(reason)), fAnswer(std::move(answer)) {
        fSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fSocket < 0 || ::bind(fSocket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(fSocket, 8) != 0 || ::getsockname(fSocket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            std::abort();
        fPort = ntohs(address.sin_port);
        fThread = std::thread([this] { Serve(); });
    }
    ~TProxyTestServer() {
        fStop = true;
        fThread.join();
        ::close(fSocket);
    }

    // "http://127.0.0.1:<port>", as the user's http_proxy would say it.
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(fPort); }
    int Port() const { return fPort; }
    std::vector<std::string> Requests() const {
        std::lock_guard lock(fLock);
        return fRequests;
    }

private:
    void Serve() {
        while (!fStop) {
            pollfd waiting{fSocket, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0) continue;
            const int client = ::accept(fSocket, nullptr, nullptr);
            if (client < 0) continue;
            Answer(client);
            ::close(client);
        }
    }
    // Reads the head and a body of the length it names (bounded in time), or the head alone, then
    // answers.
    void Answer(int client) {
        std::string text;
        std::size_t wanted = std::string::npos;
        char buffer[4096];
        while (text.size() < (wanted == std::string::npos ? text.size() + 1 : wanted)) {
            pollfd readable{client, POLLIN, 0};
            if (::poll(&readable, 1, 5000) <= 0) return;
            // after the head alone: read a byte at a time, so that the body stays unread
            const ssize_t got = ::recv(client, buffer, fAnswer.AfterHead ? 1 : sizeof buffer, 0);
            if (got <= 0) return;
            text.append(buffer, static_cast<std::size_t>(got));
            const std::size_t head = text.find("\r\n\r\n");
            if (fAnswer.AfterHead && head != std::string::npos) break;
            if (wanted == std::string::npos && head != std::string::npos) {
                std::size_t length = 0;
                const std::size_t at = Lower(text.substr(0, head)).find("\r\ncontent-length:");
                if (at != std::string::npos) length = std::strtoul(text.c_str() + at + 17, nullptr, 10);
                wanted = head + 4 + length;
            }
        }
        {
            std::lock_guard lock(fLock);
            fRequests.push_back(text.substr(0, text.find("\r\n")));
        }
        std::string answer = "HTTP/1.1 " + std::to_string(fStatus) + " " + fReason + "\r\n";
        if (!fAnswer.ContentType.empty()) answer += "Content-Type: " + fAnswer.ContentType + "\r\n";
        if (!fAnswer.AfterHead) answer += "Content-Length: " + std::to_string(fAnswer.Body.size()) + "\r\n";
        answer += "Connection: close\r\n\r\n" + fAnswer.Body;
        ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
    }
    static std::string Lower(std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return text;
    }

    int fStatus;
    std::string fReason;
    TProxyAnswer fAnswer;
    int fSocket = -1;
    int fPort = 0;
    std::atomic<bool> fStop{false};
    std::thread fThread;
    mutable std::mutex fLock;
    std::vector<std::string> fRequests;
};

}  // namespace cvp::test
