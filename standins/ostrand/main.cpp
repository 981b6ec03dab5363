// ostrand-standin: a local server that speaks the Ostrand REST API of the information-system
// client, with its data in SQLite and a demo project loaded into a new database.
#include "standins/ostrand/Accounts.h"
#include "standins/ostrand/Crypto.h"
#include "standins/ostrand/DemoLoader.h"
#include "standins/ostrand/OstrandServer.h"
#include "standins/ostrand/OstrandStore.h"

#include <csignal>
#include <filesystem>
#include <iostream>
#include <pthread.h>
#include <sys/resource.h>
#include <string>
#include <thread>
#include <unistd.h>

using namespace cvp::standin;

namespace {

// Printed to stdout with exit code 0 for --help, and to stderr with exit code 2 after a bad
// argument or a missing required option.
const char* const kUsage =
    "usage: ostrand-standin --db FILE --config FILE [--port N] [--base-path /PATH] [--demo DIR]\n"
    "                       [--tls-cert PEM --tls-key PEM] [--fault KIND [--fault-path TEXT] [--fault-times N]]...\n"
    "                       [--body-budget MIB] [--latency-ms N] [--verbose] [--stop-on-stdin-eof]\n"
    "       ostrand-standin --hash-secret      (reads a secret from stdin, prints its salted hash)\n"
    "  --port 0 picks a free port; the server listens on 127.0.0.1 only and prints\n"
    "  \"ostrand-standin listening on <url>\" when ready. Fault kinds: 500, 503, 405, non-json, short-pages.\n"
    "  --body-budget: memory for the bodies of all requests in flight (default 512 MiB); when it is\n"
    "  spent, requests are answered 503 with Retry-After.\n"
    "  --latency-ms: milliseconds added to every request (a network's round trip; default 0).\n"
    "  --stop-on-stdin-eof stops the server when its standard input closes (its starter has ended).\n";

// Follows the /proc/self/exe link, so the default demo folder is looked for beside the program
// whatever the working directory is; the working directory serves only when the link cannot be
// read.
std::filesystem::path ExeDir() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : p.parent_path();
}

// Returns the exit code, so that main can end with "return Fail(...)". Code 1 is kept for a Listen
// that reports failure.
int Fail(const std::string& message) {
    std::cerr << "ostrand-standin: " << message << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string db, config, cert, key;
    std::filesystem::path demo = ExeDir() / "ostrand-demo";
    ServerOptions options;
    // -1 means that no port was given, since 0 is a valid choice; the check after the loop rejects
    // it.
    options.Port = -1;
    bool hashSecret = false;
    bool stopOnEof = false;
    // Order matters for faults: --fault-path and --fault-times change the last --fault before
    // them, and with none before them they end as unknown arguments.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument and moves i past it: for "--port 8080" at i = 1 it returns
        // argv[2] and leaves i at 2, so the loop goes on at 3.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
            return argv[++i];
        };
        // Also catches what std::stoi and std::stoul throw for text that is no number or is out of
        // range.
        try {
            if (a == "--db")
                db = next();
            else if (a == "--config")
                config = next();
            else if (a == "--port")
                options.Port = std::stoi(next());
            else if (a == "--base-path")
                options.BasePath = next();
            else if (a == "--demo")
                demo = next();
            else if (a == "--tls-cert")
                options.CertFile = next();
            else if (a == "--tls-key")
                options.KeyFile = next();
            else if (a == "--fault")
                options.Faults.push_back({next()});
            else if (a == "--fault-path" && !options.Faults.empty())
                options.Faults.back().PathPart = next();
            else if (a == "--fault-times" && !options.Faults.empty())
                options.Faults.back().Times = std::stoi(next());
            else if (a == "--body-budget")
                options.BodyBudget = static_cast<size_t>(std::stoul(next())) << 20;
            else if (a == "--latency-ms") {
                options.LatencyMs = std::stoi(next());
                if (options.LatencyMs < 0 || options.LatencyMs > 60000)
                    throw std::invalid_argument("--latency-ms takes 0 to 60000 milliseconds");
            } else if (a == "--verbose")
                options.Verbose = true;
            else if (a == "--stop-on-stdin-eof")
                stopOnEof = true;
            else if (a == "--hash-secret")
                hashSecret = true;
            else if (a == "--help" || a == "-h") {
                std::cout << kUsage;
                return 0;
            } else
                throw std::invalid_argument("unknown argument " + a);
        } catch (const std::exception& e) {
            std::cerr << "ostrand-standin: " << e.what() << "\n" << kUsage;
            return 2;
        }
    }

    // Handled before the required options are checked, so hashing needs no database, config or
    // port.
    if (hashSecret) {
        std::string secret;
        // Reads one line without its newline, so the newline does not become part of the hashed
        // secret.
        std::getline(std::cin, secret);
        if (secret.empty()) return Fail("no secret on stdin");
        std::cout << HashSecret(secret) << "\n";
        return 0;
    }
    if (db.empty() || config.empty() || options.Port < 0 || options.Port > 65535)
        return Fail(std::string("--db, --config and --port are required\n") + kUsage);
    for (const auto& f : options.Faults)
        if (f.Kind != "500" && f.Kind != "503" && f.Kind != "405" && f.Kind != "non-json" && f.Kind != "short-pages")
            return Fail("unknown fault kind " + f.Kind);
    // The two differ in emptiness exactly when one was given without the other.
    if (options.CertFile.empty() != options.KeyFile.empty()) return Fail("--tls-cert and --tls-key go together");

    // SIGINT and SIGTERM are taken by one thread that stops the server cleanly
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before any thread is started, because new threads inherit the mask. A thread with
    // these signals unblocked could take one by its default action, ending the process before
    // sigwait sees it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the peer has closed then fails with an error instead of killing the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    // every connection is a descriptor: take what the system allows
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    try {
        OstrandStore store(db);
        // Only an empty store gets the demo, so a restart on the same file keeps its data.
        if (store.IsEmpty()) {
            LoadDemo(store, demo);
            std::cerr << "ostrand-standin: demo project loaded from " << demo.string() << " into " << db << "\n";
        }
        OstrandServer server(store, Accounts::Load(config), options);
        // Comes before the stopper starts: an exception here reaches the catch below with no
        // joinable thread left to destroy.
        server.Bind();
        std::thread stopper([&] {
            int sig = 0;
            sigwait(&stopSignals, &sig);
            server.Stop();
        });
        // The watcher is detached and may see the end of its input after the server is gone:
        // it stops the server through the stopper's signal, never touching the server itself.
        if (stopOnEof)
            std::thread([] {
                char buf[256];
                while (read(STDIN_FILENO, buf, sizeof buf) > 0) {}
                // Sent to the whole process, where the signal stays blocked until the stopper's
                // sigwait takes it.
                kill(getpid(), SIGTERM);
            }).detach();
        // std::endl flushes, so a starter reading through a pipe sees the line before Listen
        // blocks.
        std::cout << "ostrand-standin listening on " << server.BaseUrl() << std::endl;
        bool ok = server.Listen();
        // wake the stopper if serving ended on its own
        pthread_kill(stopper.native_handle(), SIGTERM);
        // The stopper uses server and stopSignals by reference, so it must end before they are
        // destroyed.
        stopper.join();
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}
