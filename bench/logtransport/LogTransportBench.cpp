// Records per second through the shared-memory transport to a running CvLogger (which writes a plain
// file), against the in-process file output; both files are written through to the disk.
// BM_TransportToCvLogger / BM_InProcessFile: what the logging thread sees per record (the server's
// reader empties the buffer into its queue, and its output thread writes behind it).
// *WrittenOut: batches of 1000 records, each timed until it is in the file.
#include "infrastructure/CvLogs.h"
#include "platform/Paths.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <memory>
#include <string>

using namespace cvp;

namespace {

const std::filesystem::path& Folder() {
    static std::filesystem::path folder = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "cvp-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        return std::filesystem::path(tmpl);
    }();
    return folder;
}

std::shared_ptr<TLogger> MakeLogger(bool server, const std::string& file) {
    auto o = std::make_unique<TLoggerOptions>();
    o->Verbosity = lvDebug;
    if (server) {
        o->ServerApp = (ProgramFolder() / "CvLogger").string();
        o->Server = "mmf://CvLoggerBench_" + file + "_" + std::to_string(getpid());
        o->Log = std::make_unique<TLogFilePlainTextOptions>((Folder() / file).string());
    } else {
        o->Server = "file://";
        o->Log = std::make_unique<TLogFilePlainTextOptions>((Folder() / file).string());
    }
    auto logger = std::make_shared<TLogger>();
    logger->Init(std::move(o), server ? ldoFile : ldoInternalFile);
    return logger;
}

// The loggers for the whole run, each with a file (and a server) of its own; the servers are told
// of the normal end.
struct TLoggers {
    std::shared_ptr<TLogger> Server = MakeLogger(true, "server.txt");
    std::shared_ptr<TLogger> Local = MakeLogger(false, "local.txt");
    std::shared_ptr<TLogger> ServerOut = MakeLogger(true, "server-out.txt");
    std::shared_ptr<TLogger> LocalOut = MakeLogger(false, "local-out.txt");
    ~TLoggers() {
        for (auto& s : {Server, ServerOut}) s->Log("{\"success\":true}", ulogAUXILIARY);
        for (auto& l : {Server, Local, ServerOut, LocalOut}) l->Init(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(Folder(), ec);
    }
};

TLoggers& Loggers() {
    static TLoggers loggers;
    return loggers;
}

void Run(benchmark::State& state, TLogger& logger) {
    std::string text(static_cast<std::size_t>(state.range(0)), 'r');
    for (auto _ : state) logger.Log(text, ulogINFO);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Batches of 1000 records, each until it is in the file: what the server writes out per second.
void RunWrittenOut(benchmark::State& state, TLogger& logger, const std::filesystem::path& file) {
    const int batch = 1000;
    std::string text(static_cast<std::size_t>(state.range(0)), 'w');
    const uintmax_t line = 23 + 6 + text.size() + 2;  // "dd.mm.yyyy hh:nn:ss.zzz INFO <text>\r\n"
    std::error_code ec;
    for (auto _ : state) {
        uintmax_t target = std::filesystem::file_size(file, ec) + batch * line;
        for (int i = 0; i < batch; ++i) logger.Log(text, ulogINFO);
        auto start = std::chrono::steady_clock::now();
        while (std::filesystem::file_size(file, ec) < target) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) {
                state.SkipWithError("the records did not reach the file");
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
    state.SetItemsProcessed(state.iterations() * batch);
}

void BM_TransportToCvLogger(benchmark::State& state) { Run(state, *Loggers().Server); }
void BM_InProcessFile(benchmark::State& state) { Run(state, *Loggers().Local); }
void BM_TransportWrittenOut(benchmark::State& state) {
    RunWrittenOut(state, *Loggers().ServerOut, Folder() / "server-out.txt");
}
void BM_InProcessFileWrittenOut(benchmark::State& state) {
    RunWrittenOut(state, *Loggers().LocalOut, Folder() / "local-out.txt");
}

}  // namespace

BENCHMARK(BM_TransportToCvLogger)->Arg(64)->Arg(1024)->UseRealTime();
BENCHMARK(BM_InProcessFile)->Arg(64)->Arg(1024)->UseRealTime();
BENCHMARK(BM_TransportWrittenOut)->Arg(64)->Arg(1024)->UseRealTime();
BENCHMARK(BM_InProcessFileWrittenOut)->Arg(64)->Arg(1024)->UseRealTime();
