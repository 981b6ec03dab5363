// Logging against spdlog, measured in one run on the same disk:
// - HotPath: what the logging thread pays per record, through CvLogger (the shared buffer to the
//   server) against spdlog's asynchronous logger (a queue to its worker thread, file sink);
// - Million: 1 000 000 records until every one is in the file, CvLogger (written by the server)
//   against spdlog's asynchronous logger;
// - InProcessFile: the process's own file output against spdlog's synchronous file sink.
// All wall-clock; texts of 64 bytes and 1 KiB.
#include "infrastructure/CvLogs.h"
#include "platform/Paths.h"

#include <benchmark/benchmark.h>
#include <spdlog/async.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

using namespace cvp;

namespace {

const std::filesystem::path& Folder() {
    static std::filesystem::path folder = [] {
        // Beside the program, on the disk the build lives on (not a memory file system).
        std::string tmpl = (ProgramFolder() / "cvp-bench-XXXXXX").string();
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
    } else {
        o->Server = "file://";
    }
    o->Log = std::make_unique<TLogFilePlainTextOptions>((Folder() / file).string());
    auto logger = std::make_shared<TLogger>();
    logger->Init(std::move(o), server ? ldoFile : ldoInternalFile);
    return logger;
}

std::shared_ptr<spdlog::logger> MakeSpdlog(bool async, const std::string& file) {
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>((Folder() / file).string(), true);
    std::shared_ptr<spdlog::logger> logger;
    if (async) {
        static auto pool = std::make_shared<spdlog::details::thread_pool>(8192, 1);
        logger = std::make_shared<spdlog::async_logger>(file, sink, pool, spdlog::async_overflow_policy::block);
    } else {
        logger = std::make_shared<spdlog::logger>(file, sink);
    }
    // The same line as ours: date, time with milliseconds, level, thread, text.
    logger->set_pattern("%d.%m.%Y %H:%M:%S.%e %l [%t]: %v");
    return logger;
}

// The loggers of the whole run, each with a file (and a server) of its own.
struct TLoggers {
    std::shared_ptr<TLogger> Server = MakeLogger(true, "server.txt");
    std::shared_ptr<TLogger> Local = MakeLogger(false, "local.txt");
    std::shared_ptr<TLogger> ServerMillion = MakeLogger(true, "server-million.txt");
    std::shared_ptr<spdlog::logger> Async = MakeSpdlog(true, "spdlog-async.txt");
    std::shared_ptr<spdlog::logger> AsyncMillion = MakeSpdlog(true, "spdlog-async-million.txt");
    std::shared_ptr<spdlog::logger> Sync = MakeSpdlog(false, "spdlog-file.txt");
    ~TLoggers() {
        for (auto& s : {Server, ServerMillion}) s->Log("{\"success\":true}", ulogAUXILIARY);
        for (auto& l : {Server, Local, ServerMillion}) l->Init(nullptr);
        for (auto& l : {Async, AsyncMillion, Sync}) l->flush();
        std::error_code ec;
        std::filesystem::remove_all(Folder(), ec);
    }
};

TLoggers& Loggers() {
    static TLoggers loggers;
    return loggers;
}

void Count(benchmark::State& state, int64_t perIteration) {
    state.SetItemsProcessed(state.iterations() * perIteration);
    state.SetBytesProcessed(state.iterations() * perIteration * state.range(0));
}

void BM_HotPath_CvLogger(benchmark::State& state) {
    std::string text(static_cast<std::size_t>(state.range(0)), 'r');
    TLogger& logger = *Loggers().Server;
    for (auto _ : state) logger.Log(text, ulogINFO);
    Count(state, 1);
}

void BM_HotPath_SpdlogAsync(benchmark::State& state) {
    std::string text(static_cast<std::size_t>(state.range(0)), 'r');
    spdlog::logger& logger = *Loggers().Async;
    for (auto _ : state) logger.info(text);
    Count(state, 1);
}

void BM_InProcessFile_CvP(benchmark::State& state) {
    std::string text(static_cast<std::size_t>(state.range(0)), 'r');
    TLogger& logger = *Loggers().Local;
    for (auto _ : state) logger.Log(text, ulogINFO);
    Count(state, 1);
}

void BM_InProcessFile_SpdlogFileSink(benchmark::State& state) {
    std::string text(static_cast<std::size_t>(state.range(0)), 'r');
    spdlog::logger& logger = *Loggers().Sync;
    for (auto _ : state) logger.info(text);
    Count(state, 1);
}

constexpr int kMillion = 1000000;

// Waits until the file has grown by at least bytes.
bool WaitGrown(const std::filesystem::path& file, uintmax_t from, uintmax_t bytes) {
    std::error_code ec;
    auto start = std::chrono::steady_clock::now();
    while (std::filesystem::file_size(file, ec) < from + bytes) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(120)) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

void BM_Million_CvLogger(benchmark::State& state) {
    std::string text(static_cast<std::size_t>(state.range(0)), 'm');
    TLogger& logger = *Loggers().ServerMillion;
    const auto file = Folder() / "server-million.txt";
    const uintmax_t line = 23 + 6 + text.size() + 2;  // "dd.mm.yyyy hh:nn:ss.zzz INFO <text>\r\n"
    std::error_code ec;
    for (auto _ : state) {
        uintmax_t from = std::filesystem::file_size(file, ec);
        for (int i = 0; i < kMillion; ++i) logger.Log(text, ulogINFO);
        if (!WaitGrown(file, from, kMillion * line)) state.SkipWithError("the records did not reach the file");
    }
    Count(state, kMillion);
}

void BM_Million_SpdlogAsync(benchmark::State& state) {
    std::string text(static_cast<std::size_t>(state.range(0)), 'm');
    spdlog::logger& logger = *Loggers().AsyncMillion;
    const auto file = Folder() / "spdlog-async-million.txt";
    std::error_code ec;
    for (auto _ : state) {
        uintmax_t from = std::filesystem::file_size(file, ec);
        for (int i = 0; i < kMillion; ++i) logger.info(text);
        logger.flush();
        // The flush is queued behind the records: wait for the last of them (at least the texts).
        if (!WaitGrown(file, from, kMillion * (text.size() + 30)))
            state.SkipWithError("the records did not reach the file");
    }
    Count(state, kMillion);
}

}  // namespace

BENCHMARK(BM_HotPath_CvLogger)->Arg(64)->Arg(1024)->UseRealTime();
BENCHMARK(BM_HotPath_SpdlogAsync)->Arg(64)->Arg(1024)->UseRealTime();
BENCHMARK(BM_InProcessFile_CvP)->Arg(64)->Arg(1024)->UseRealTime();
BENCHMARK(BM_InProcessFile_SpdlogFileSink)->Arg(64)->Arg(1024)->UseRealTime();
BENCHMARK(BM_Million_CvLogger)->Arg(64)->Arg(1024)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Million_SpdlogAsync)->Arg(64)->Arg(1024)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
