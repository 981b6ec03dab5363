// The memory of CvLogger's "pack": the peak resident growth of packing one 256 MiB log, against
// the log's size (the archive is written piece by piece, so it stays a small fraction).
#include "logserver/uServer.Zip.h"
#include "platform/Paths.h"

#include <benchmark/benchmark.h>

#include "bench/support/ProcessStatus.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void BM_PackPeakMemory(benchmark::State& state) {
    constexpr std::size_t kSize = std::size_t{256} << 20;
    std::string tmpl = (cvp::ProgramFolder() / "cvp-pack-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
        state.SkipWithError("mkdtemp");
        return;
    }
    const std::filesystem::path folder(tmpl);
    {
        // The inner block closes the stream, so the whole log is written out before the child
        // packs it.
        std::ofstream out(folder / "big.txt", std::ios::binary);
        std::string line;
        // The record number varies from line to line, so the log is not one repeated text: record
        // 1 gives 7919, record 127 gives 5710. The file ends less than one line past kSize.
        for (std::size_t written = 0, i = 0; written < kSize; written += line.size(), ++i) {
            line = "18.12.2026 07:00:00.000 INFO TPlanner record " + std::to_string(i * 7919 % 1000003) + "\r\n";
            out << line;
        }
    }
    long grown = 0;
    for (auto _ : state) {
        int fd[2];
        if (::pipe(fd) != 0) state.SkipWithError("pipe");
        // Packing in a child keeps its memory apart from the benchmark's own; the result comes
        // back through the pipe.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("PATH", (folder / "no-programs").c_str(), 1);  // no file manager is shown
            ::malloc_trim(0);
            // Resets the peak (VmHWM) to the present resident size; otherwise an earlier peak
            // could hide the pack's. The trim before it returns freed heap first, so the start
            // value is not inflated.
            std::ofstream("/proc/self/clear_refs") << "5";
            const long start = cvp::ProcessStatusKb("VmRSS:");
            cvp::TServerZip zip(folder.string(), (folder / "arch").string(), "big.txt");
            const bool packed = !zip.Pack().empty();
            // Kilobytes grown since start; -1 tells the parent that nothing was packed.
            const long peak = packed ? cvp::ProcessStatusKb("VmHWM:") - start : -1;
            (void)!::write(fd[1], &peak, sizeof peak);
            ::_exit(0);
        }
        (void)!::read(fd[0], &grown, sizeof grown);
        ::waitpid(pid, nullptr, 0);
        ::close(fd[0]);
        ::close(fd[1]);
        if (grown < 0) state.SkipWithError("the pack failed");
    }
    std::filesystem::remove_all(folder);
    // From kilobytes: 8192 would show as 8 MiB, and as 0.03125 of the file below.
    state.counters["peak_MiB"] = static_cast<double>(grown) / 1024;
    state.counters["peak_per_file"] = static_cast<double>(grown) * 1024 / static_cast<double>(kSize);
}
BENCHMARK(BM_PackPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
