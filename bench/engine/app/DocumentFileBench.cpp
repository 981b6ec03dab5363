// Loading and saving a drawing of lines and complex elements (chains of four lines each), ten lines
// to a chain: the whole path: inflate, block parse, store checks, display list build; and back:
// block refresh, deflate, and the file written beside (behind the deflate), flushed and renamed.
// The load is measured at 11 000, 110 000 and 1 100 000 top-level elements, the save at 110 000.
// The load's baseline is the file read as the load reads it and inflated as the load does, with
// its own inflater (libdeflate) into a fresh mapping; the save's is plain zlib deflate of the same
// decompressed bytes at the same level, in the same run. A last benchmark loads the file once in a
// child process and reports its peak resident memory against the decompressed size.
#include "engine/app/document/PLFile.h"
#include "engine/app/document/USERDEF.h"
#include "engine/elements/PLComplexChain.h"
#include "engine/elements/PLLine.h"
#include "engine/foundation/ObjectPool.h"
#include "engine/foundation/Stream.h"

#include <benchmark/benchmark.h>

#include "bench/support/ProcessStatus.h"
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

namespace cvp {
namespace {

struct TFixture {
    std::string Path;
    std::vector<std::uint8_t> Compressed;
    std::vector<std::uint8_t> Image;  // the decompressed blocks

    // elements: the top-level elements, ten lines to a chain.
    explicit TFixture(int elements) {
        Path = (std::filesystem::temp_directory_path() /
                ("cvp_bench_" + std::to_string(::getpid()) + "_" + std::to_string(elements) + ".qvdr"))
                   .string();
        const int chains = elements / 11;
        TPLFile doc(ft3D);
        for (int i = 0; i < elements - chains; ++i) {
            std::unique_ptr<TPLElement> l = std::make_unique<TPLLine>(i, 0, 0, i + 0.5, 1, 0);
            doc.RegisterElement(l);
        }
        for (int i = 0; i < chains; ++i) {
            auto c = std::make_unique<TPLComplexChain>();
            std::vector<std::unique_ptr<TPLElement>> parts;
            for (int k = 0; k < 4; ++k)
                parts.push_back(std::make_unique<TPLLine>(k, i + k % 2, 0, k + 1, i + (k + 1) % 2, 0));
            c->AddContour(parts);
            std::unique_ptr<TPLElement> e = std::move(c);
            doc.RegisterElement(e);
        }
        doc.SaveToFile(Path);
        std::ifstream f(Path, std::ios::binary);
        Compressed.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        Image = Inflate(Compressed);
    }
    ~TFixture() { std::remove(Path.c_str()); }

    static std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& in) {
        std::vector<std::uint8_t> out(in.size() * 4);
        z_stream z{};
        inflateInit(&z);
        z.next_in = const_cast<Bytef*>(in.data());
        z.avail_in = static_cast<uInt>(in.size());
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            if (z.total_out == out.size()) out.resize(out.size() * 2);
            z.next_out = out.data() + z.total_out;
            z.avail_out = static_cast<uInt>(out.size() - z.total_out);
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END) break;
        }
        out.resize(z.total_out);
        inflateEnd(&z);
        return out;
    }
};

constexpr int SaveElements = 110000;

TFixture& Fixture(int elements = SaveElements) {
    static std::map<int, std::unique_ptr<TFixture>> made;
    std::unique_ptr<TFixture>& f = made[elements];
    if (!f) f = std::make_unique<TFixture>(elements);
    return *f;
}

void LoadSizes(benchmark::internal::Benchmark* b) {
    for (int n : {11000, 110000, 1100000}) b->Arg(n);
}

void BM_Inflate(benchmark::State& state) {
    TFixture& f = Fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Read the file as the load does (its size, then one read into a buffer of that size),
        // then inflate it as the load's first step does: libdeflate in one call into a fresh
        // mapping with the load's large-page preference (the load's own InflateWhole). Memory the
        // heap recycles from the last pass would spare the baseline the page faults the load meets.
        TFileStream in(f.Path, TFileStream::fmOpenRead);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.Size()));
        bytes.resize(in.Read(bytes.data(), bytes.size()));
        TInflatedImage image;
        if (!InflateWhole(bytes, image) || static_cast<std::size_t>(image.Size()) != f.Image.size())
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(image.Size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.Image.size()));
}
BENCHMARK(BM_Inflate)->Apply(LoadSizes)->Unit(benchmark::kMillisecond);

void BM_LoadDocument(benchmark::State& state) {
    TFixture& f = Fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto doc = std::make_unique<TPLFile>(ft3D);
        if (!doc->LoadFromFile(f.Path, false, false)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(doc->Count());
        state.PauseTiming();  // freeing the document is not part of the load
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.Image.size()));
}
BENCHMARK(BM_LoadDocument)->Apply(LoadSizes)->Unit(benchmark::kMillisecond);

void BM_ZlibDeflate(benchmark::State& state) {
    TFixture& f = Fixture();
    std::vector<std::uint8_t> out(compressBound(f.Image.size()));
    for (auto _ : state) {
        z_stream z{};
        deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
        z.next_in = f.Image.data();
        z.avail_in = static_cast<uInt>(f.Image.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, Z_FINISH);
        deflateEnd(&z);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.Image.size()));
}
BENCHMARK(BM_ZlibDeflate)->Unit(benchmark::kMillisecond);

void BM_SaveDocument(benchmark::State& state) {
    TFixture& f = Fixture();
    TPLFile doc(ft3D);
    doc.LoadFromFile(f.Path, false, false);
    const std::string target = f.Path + ".save.qvdr";
    for (auto _ : state)
        if (!doc.SaveToFile(target)) state.SkipWithError("save failed");
    std::remove(target.c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.Image.size()));
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);

// A small drawing saved and opened again in a folder beside range(0) other files: the clean-up of
// abandoned temporaries looks at the drawing's own temporaries, not at the folder's files.
void BM_SaveAndOpenBesideFiles(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("cvp_bench_folder_" + std::to_string(::getpid()) + "_" + std::to_string(state.range(0)));
    std::filesystem::create_directories(folder);
    for (std::int64_t i = 0; i < state.range(0); ++i) std::ofstream(folder / ("other" + std::to_string(i) + ".qvdr"));
    const std::string target = (folder / "small.qvdr").string();
    TPLFile doc(ft3D);
    for (int i = 0; i < 10; ++i) {
        std::unique_ptr<TPLElement> l = std::make_unique<TPLLine>(i, 0, 0, i + 0.5, 1, 0);
        doc.RegisterElement(l);
    }
    for (auto _ : state) {
        if (!doc.SaveToFile(target)) state.SkipWithError("save failed");
        TPLFile back(ft3D);
        if (!back.LoadFromFile(target, true, false)) state.SkipWithError("open failed");
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveAndOpenBesideFiles)->Arg(0)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_LoadPeakMemory(benchmark::State& state) {
    TFixture& f = Fixture(static_cast<int>(state.range(0)));
    long grown = 0;
    for (auto _ : state) {
        int fd[2];
        if (::pipe(fd) != 0) state.SkipWithError("pipe");
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Only the load's own growth counts: memory the parent's heap and object pool kept is
            // handed back, and the peak is reset to what the child starts with.
            PoolTrim();
            ::malloc_trim(0);
            std::ofstream("/proc/self/clear_refs") << "5";
            const long start = ProcessStatusKb("VmRSS:");
            {
                TPLFile doc(ft3D);
                doc.LoadFromFile(f.Path, false, false);
                const long peak = ProcessStatusKb("VmHWM:") - start;
                (void)!::write(fd[1], &peak, sizeof peak);
            }
            ::_exit(0);
        }
        (void)!::read(fd[0], &grown, sizeof grown);
        ::waitpid(pid, nullptr, 0);
        ::close(fd[0]);
        ::close(fd[1]);
    }
    state.counters["peak_MiB"] = static_cast<double>(grown) / 1024;
    state.counters["image_MiB"] = static_cast<double>(f.Image.size()) / (1 << 20);
    state.counters["peak_per_image"] = static_cast<double>(grown) * 1024 / static_cast<double>(f.Image.size());
}
BENCHMARK(BM_LoadPeakMemory)->Apply(LoadSizes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace cvp
