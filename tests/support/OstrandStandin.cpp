#include "tests/support/OstrandStandin.h"
#include "tests/support/OstrandDemoFolder.h"
#include "tests/support/WaitFor.h"

#include "platform/ScopeGuard.h"
#include "standins/ostrand/Crypto.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace cvp::test {

namespace {

pid_t Spawn(const std::vector<std::string>& args, int stdoutFd, int stdinFd = -1) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copy, so the pipe ends made in Start reach the child just
    // as its stdin and stdout.
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    if (stdinFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number instead of setting errno.
    if (rc != 0) throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(rc));
    return pid;
}

// Needs at least two arguments, as the message names args[1]. Death by a signal counts as failure,
// like a non-zero exit code.
void RunChecked(const std::vector<std::string>& args) {
    int devnull = open("/dev/null", O_WRONLY);
    pid_t pid = Spawn(args, devnull);
    close(devnull);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("command failed: " + args[0] + " " + args[1]);
}

std::string RandomText(const char* alphabet, size_t n) {
    std::string bytes = cvp::standin::RandomBytes(n);
    std::string out;
    size_t size = std::strlen(alphabet);
    // Each random byte picks a character by its remainder: with the ten digits, byte 57 gives
    // index 7.
    for (unsigned char c : bytes) out += alphabet[c % size];
    return out;
}

}  // namespace

OstrandStandin::OstrandStandin(OstrandStandinOptions options) : FOptions(std::move(options)) {
    FPassword = RandomText("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789", 16);
    FClientSecret = RandomText("0123456789", 3) + RandomText("abcdefghijklmnopqrstuvwxyz", 3);
    // The file gets hashes; the plain secrets stay in the members, where tests read them to log
    // in.
    nlohmann::json config = {
        {"Clients", {{{"Id", FClientId}, {"SecretHash", cvp::standin::HashSecret(FClientSecret, 2000)}}}},
        {"Users", {{{"Id", 7}, {"Name", FUser}, {"PasswordHash", cvp::standin::HashSecret(FPassword, 2000)}}}}};
    std::ofstream(FDir / "config.json") << config.dump(2);
    if (FOptions.Https) MakeCertificates();
    Start();
}

OstrandStandin::~OstrandStandin() { Stop(); }

std::filesystem::path OstrandStandin::CaFile() const {
    return FOptions.Https ? FDir / "ca.pem" : std::filesystem::path();
}

void OstrandStandin::MakeCertificates() {
    const std::string d = FDir.Path().string() + "/";
    std::ofstream(FDir / "server.ext") << "basicConstraints=CA:FALSE\n"
                                          "keyUsage=digitalSignature,keyEncipherment\n"
                                          "extendedKeyUsage=serverAuth\n"
                                          "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
    // Three steps, each using files of those before: a self-signed authority, the server's key and
    // signing request, and the server certificate signed by the authority. -nodes leaves the keys
    // unencrypted, so openssl asks for no passphrase.
    RunChecked({"openssl",
                "req",
                "-x509",
                "-newkey",
                "ec",
                "-pkeyopt",
                "ec_paramgen_curve:prime256v1",
                "-nodes",
                "-keyout",
                d + "ca.key",
                "-out",
                d + "ca.pem",
                "-days",
                "2",
                "-subj",
                "/CN=CvP test CA",
                "-addext",
                "basicConstraints=critical,CA:TRUE",
                "-addext",
                "keyUsage=critical,keyCertSign,cRLSign"});
    RunChecked({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                d + "server.key", "-out", d + "server.csr", "-subj", "/CN=127.0.0.1"});
    RunChecked({"openssl", "x509", "-req", "-in", d + "server.csr", "-CA", d + "ca.pem", "-CAkey", d + "ca.key",
                "-CAcreateserial", "-out", d + "server.pem", "-days", "2", "-extfile", d + "server.ext"});
}

namespace {
std::string& DemoFolder() {
    static std::string folder = "ostrand-demo";
    return folder;
}
}  // namespace

// Scopes nest like a stack: each keeps the folder it found and puts it back, so they must end in
// the reverse order of their creation.
OstrandDemoFolderScope::OstrandDemoFolderScope(std::string folder) : FPrevious(std::move(DemoFolder())) {
    DemoFolder() = std::move(folder);
}
OstrandDemoFolderScope::~OstrandDemoFolderScope() { DemoFolder() = std::move(FPrevious); }
const std::string& OstrandDemoFolderScope::Current() { return DemoFolder(); }

void OstrandStandin::Start() {
    // FPort is 0 at the first start, which leaves the choice of port to the server. Later starts
    // pass the port parsed below, so a restart keeps the same URL.
    std::vector<std::string> args = {std::string(CVP_BIN_DIR) + "/ostrand-standin",
                                     "--db",
                                     DbFile().string(),
                                     "--config",
                                     (FDir / "config.json").string(),
                                     "--demo",
                                     std::string(CVP_BIN_DIR) + "/" + OstrandDemoFolderScope::Current(),
                                     "--port",
                                     std::to_string(FPort),
                                     "--stop-on-stdin-eof"};
    if (FOptions.Https) {
        args.insert(args.end(),
                    {"--tls-cert", (FDir / "server.pem").string(), "--tls-key", (FDir / "server.key").string()});
    }
    if (!FOptions.BasePath.empty()) args.insert(args.end(), {"--base-path", FOptions.BasePath});
    if (FOptions.BodyBudgetMiB > 0) args.insert(args.end(), {"--body-budget", std::to_string(FOptions.BodyBudgetMiB)});
    if (FOptions.LatencyMs > 0) args.insert(args.end(), {"--latency-ms", std::to_string(FOptions.LatencyMs)});
    for (const auto& f : FOptions.Faults)
        args.insert(args.end(),
                    {"--fault", f.Kind, "--fault-path", f.PathPart, "--fault-times", std::to_string(f.Times)});

    // stdout tells when it listens; stdin stays open while we live, so the server
    // ends by itself should this process die without stopping it
    int fds[2], in[2];
    // Both pipes are close-on-exec: a server that inherited in[1] would hold its own stdin open,
    // and the end of file it is to stop on would never come.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (pipe2(in, O_CLOEXEC) != 0) {
        close(fds[0]);
        close(fds[1]);
        throw std::runtime_error("pipe failed");
    }
    {
        ScopeFail closeAll([&] {
            for (int fd : {fds[0], fds[1], in[0], in[1]}) close(fd);
        });
        FPid = Spawn(args, fds[1], in[0]);
    }
    // While the parent held a copy of this write end, the loop below could not see the output end
    // when the server dies.
    close(fds[1]);
    close(in[0]);
    FStdin = in[1];

    // wait for "ostrand-standin listening on <url>": it loads the demo folder first, which takes
    // long for a larger building in the sanitizer build
    std::string out;
    const auto bound = ReadinessBound();
    const auto deadline = std::chrono::steady_clock::now() + bound;
    const std::string marker = "listening on ";
    bool ended = false;
    while (out.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        // Waiting at most 100 ms at a time keeps the deadline checked while the server is silent.
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[512];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) {
            ended = true;
            break;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    size_t pos = out.find(marker);
    size_t end = out.find('\n');
    if (pos == std::string::npos || end == std::string::npos) {
        // Must come before the throw: when the constructor fails here, the destructor does not run
        // and nothing else would end the server.
        Stop();
        const std::string said = out.empty() ? "nothing" : "\"" + out + "\"";
        throw std::runtime_error(
            "ostrand-standin (demo folder " + OstrandDemoFolderScope::Current() + ") did not say \"" + marker +
            "<url>\" " +
            (ended
                 ? "before its output ended"
                 : "within " + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(bound).count()) + " s") +
            "; it said " + said);
    }
    FBaseUrl = out.substr(pos + marker.size(), end - pos - marker.size());
    // For a URL ending in ":4711/ostrand" the number lies between the last colon and the next
    // slash, giving 4711. Without a base path find returns npos, and substr then runs to the end
    // of the text.
    size_t portStart = FBaseUrl.rfind(':') + 1;
    FPort = std::stoi(FBaseUrl.substr(portStart, FBaseUrl.find('/', portStart) - portStart));
}

// Closing stdin already asks the server to end, through --stop-on-stdin-eof; SIGTERM asks again,
// and SIGKILL follows once the bound has passed. A second call finds both members at -1 and does
// nothing.
void OstrandStandin::Stop() {
    if (FStdin >= 0) {
        close(FStdin);
        FStdin = -1;
    }
    if (FPid <= 0) return;
    kill(FPid, SIGTERM);
    int status = 0;
    if (WaitFor([&] { return waitpid(FPid, &status, WNOHANG) == FPid; }, ReadinessBound(), 50)) {
        FPid = -1;
        return;
    }
    kill(FPid, SIGKILL);
    waitpid(FPid, &status, 0);
    FPid = -1;
}

void OstrandStandin::Kill() {
    if (FPid > 0) {
        kill(FPid, SIGKILL);
        int status = 0;
        waitpid(FPid, &status, 0);
        FPid = -1;
    }
    // The pid is -1 by now, so this just closes the stdin pipe.
    Stop();
}

void OstrandStandin::Restart() {
    Stop();
    Start();
}

void OstrandStandin::RestartWithLatency(int ms) {
    // Kept in the options, so later plain restarts have the same delay; 0 drops the argument
    // again.
    FOptions.LatencyMs = ms;
    Restart();
}

}  // namespace cvp::test
