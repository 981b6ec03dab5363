// Costs of the calls every module makes often: a bus send, a log line through the file output
// (written through to disk), a filtered-out log call and a Format.
#include "infrastructure/CvLogs.h"
#include "infrastructure/MessageBus2.h"
#include "platform/Format.h"

#include <benchmark/benchmark.h>

#include <filesystem>

using namespace cvp;

namespace {

struct TNotify {
    int Value = 0;
};

struct TSubscriber {
    int Sum = 0;
    // Adds to a sum that the benchmark reads at its end, so the handler has a result to deliver.
    void On(TMessageBus2&, TNotify& n) { Sum += n.Value; }
};

void BM_BusSendToTenHandlers(benchmark::State& state) {
    TMessageBus2 bus;
    TSubscriber subs[10];
    // The third argument cycles through -1, 0 and 1, so the handlers are not subscribed in its
    // order: -1 is given four times, 0 and 1 three times each.
    for (int i = 0; i < 10; ++i) bus.Subscribe(&subs[i], &TSubscriber::On, i % 3 - 1);
    TNotify n{1};
    for (auto _ : state) bus.Send(n);
    benchmark::DoNotOptimize(subs[0].Sum);
}
BENCHMARK(BM_BusSendToTenHandlers);

// The two log benchmarks differ in the verbosity passed here and the level they log at. The caller
// owns the options and hands them to Init.
std::unique_ptr<TLoggerOptions> FileOptions(const std::filesystem::path& file, TLogVerbosity v) {
    auto o = std::make_unique<TLoggerOptions>();
    o->Server = "file://";
    o->Verbosity = v;
    o->Log = std::make_unique<TLogFilePlainTextOptions>(file.string());
    return o;
}

void BM_LogLineToFile(benchmark::State& state) {
    auto file = std::filesystem::temp_directory_path() / "bench_infrastructure_log.txt";
    TLogger logger;
    logger.Init(FileOptions(file, lvDebug), ldoInternalFile);
    for (auto _ : state) logger.Log("TBench.Run a typical line of about sixty characters of text", ulogINFO);
    // The logger itself lives until the function returns, so its options are taken away before the
    // file is removed.
    logger.Init(nullptr);
    std::filesystem::remove(file);
}
BENCHMARK(BM_LogLineToFile);

void BM_LogLineFilteredOut(benchmark::State& state) {
    auto file = std::filesystem::temp_directory_path() / "bench_infrastructure_filtered.txt";
    TLogger logger;
    logger.Init(FileOptions(file, lvError), ldoInternalFile);
    // A debug line against lvError: the time is that of a call whose text is dropped.
    for (auto _ : state) logger.Log("TBench.Run dropped", ulogDEBUG);
    logger.Init(nullptr);
    std::filesystem::remove(file);
}
BENCHMARK(BM_LogLineFilteredOut);

void BM_Format(benchmark::State& state) {
    // Gives "Rooms: 17 of 40 (42.5%)", covering text, integers, a rounded fraction and an escaped
    // percent sign.
    for (auto _ : state) benchmark::DoNotOptimize(Format("%s: %d of %d (%.1f%%)", "Rooms", 17, 40, 42.5));
}
BENCHMARK(BM_Format);

}  // namespace
