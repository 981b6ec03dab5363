#pragma once
// What the planner's benchmarks share: per-user folders of their own and the Ostrand stand-in with
// the demo project and a bench client and user, serving on loopback from a thread of its own.
#include "infosystem/QsSettings.h"
#include "platform/IniFile.h"
#include "standins/ostrand/Accounts.h"
#include "standins/ostrand/Crypto.h"
#include "standins/ostrand/DemoLoader.h"
#include "standins/ostrand/OstrandServer.h"
#include "standins/ostrand/OstrandStore.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace cvp::bench {

constexpr const char* kBenchUser = "demo";
constexpr const char* kBenchPassword = "demo-bench";
constexpr const char* kBenchSecret = "bench-client-secret";

[[noreturn]] inline void BenchFail(const char* program, const char* what) {
    std::fprintf(stderr, "%s: %s\n", program, what);
    std::abort();
}

struct TBenchStandin {
    std::filesystem::path Dir;
    std::unique_ptr<standin::OstrandStore> Store;
    std::unique_ptr<standin::OstrandServer> Server;
    std::thread Thread;

    // program names the temporary folder and the failure lines.
    explicit TBenchStandin(const char* program) {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / (std::string("cvp-") + program + "-XXXXXX")).string();
        if (!mkdtemp(tmpl.data())) BenchFail(program, "no temporary folder");
        Dir = tmpl;
        setenv("HOME", Dir.c_str(), 1);
        setenv("XDG_DATA_HOME", (Dir / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (Dir / "config").c_str(), 1);
    }
    // Starts the stand-in; after the process's own set-up (a Qt application) where a program needs one.
    void Start(const std::filesystem::path& demo, const std::function<void(standin::OstrandStore&)>& extend = {}) {
        Store = std::make_unique<standin::OstrandStore>((Dir / "ostrand.db").string());
        standin::LoadDemo(*Store, demo);
        if (extend) extend(*Store);
        standin::Json config = {
            {"Clients", {{{"Id", "quorvelcv"}, {"SecretHash", standin::HashSecret(kBenchSecret, 1000)}}}},
            {"Users", {{{"Name", kBenchUser}, {"PasswordHash", standin::HashSecret(kBenchPassword, 1000)}}}}};
        Server = std::make_unique<standin::OstrandServer>(*Store, standin::Accounts::FromJson(config),
                                                          standin::ServerOptions{});
        Server->Bind();
        Thread = std::thread([this] { Server->Listen(); });
        TIniFile(QsUserSettingsFile()).WriteString("Connection", "ClientSecret", kBenchSecret);
    }
    void Stop() {
        if (Server) Server->Stop();
        if (Thread.joinable()) Thread.join();
    }
    ~TBenchStandin() {
        Stop();
        std::error_code ec;
        std::filesystem::remove_all(Dir, ec);
    }
};

}  // namespace cvp::bench
