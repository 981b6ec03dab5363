#pragma once
// Starts the built ostrand-standin on a free loopback port with a fresh database and a
// configuration of its own (a demo user and the client "quorvelcv" with random secrets),
// waits until it listens (up to ReadinessBound(), WaitFor.h; the error says what it waited for),
// and stops it when the object goes out of scope. Optionally
// speaks HTTPS with a certificate authority made for the test, or fails on purpose.
#include "tests/support/TempDir.h"

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace cvp::test {

// Kind: "500", "503", "405", "non-json" or "short-pages"; applies to request paths containing
// PathPart, Times times (0: every time).
struct OstrandFault {
    std::string Kind;
    std::string PathPart = "/api/";
    int Times = 0;
};

struct OstrandStandinOptions {
    bool Https = false;
    std::string BasePath = {};  // a path prefix of every resource, such as "/ostrand"; empty: none
    std::vector<OstrandFault> Faults = {};
    int BodyBudgetMiB = 0;  // memory for the bodies of requests in flight; 0: the server's default
    int LatencyMs = 0;      // added to every request's answer
};

class OstrandStandin {
public:
    explicit OstrandStandin(OstrandStandinOptions options = {});
    ~OstrandStandin();
    OstrandStandin(const OstrandStandin&) = delete;
    OstrandStandin& operator=(const OstrandStandin&) = delete;

    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>", then the base path; no trailing slash.
    const std::string& BaseUrl() const { return FBaseUrl; }
    int Port() const { return FPort; }
    const std::string& User() const { return FUser; }
    const std::string& Password() const { return FPassword; }
    const std::string& ClientId() const { return FClientId; }
    const std::string& ClientSecret() const { return FClientSecret; }
    // The PEM of the test certificate authority (HTTPS only; empty otherwise).
    std::filesystem::path CaFile() const;
    std::filesystem::path DbFile() const { return FDir / "ostrand.db"; }

    // Stops the server and starts it again on the same port and database.
    void Restart();
    // Restarts the server answering each request that much later.
    void RestartWithLatency(int ms);
    void Stop();
    // Ends the server at once (SIGKILL), whatever it is doing.
    void Kill();
    bool Running() const { return FPid > 0; }
    // The server's process (its /proc entry shows its memory).
    pid_t Pid() const { return FPid; }

private:
    void Start();
    void MakeCertificates();

    OstrandStandinOptions FOptions;
    TempDir FDir;
    pid_t FPid = -1;
    int FStdin = -1;  // our end of the server's standard input
    int FPort = 0;
    std::string FBaseUrl;
    std::string FUser = "demo";
    std::string FPassword, FClientId = "quorvelcv", FClientSecret;
};

}  // namespace cvp::test
