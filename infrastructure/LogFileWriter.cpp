/*
 * Gathers log records in one memory buffer and hands them to the file as a group, so most calls to
 * Append cost only a copy under FLock. FEnds runs alongside the buffer and marks where each record
 * stops, which lets a failed write be counted in records, not bytes. Open starts one thread per
 * file; Run flushes and syncs from it until Close stops and joins it. A registry of open writers
 * serves the flush at exit.
 */
#include "infrastructure/LogFileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace cvp {

namespace {

// The open writers, flushed at a normal exit of the process.
struct TOpenWriters {
    std::mutex Lock;
    std::set<TLogFileWriter*> Items;
};

TOpenWriters& OpenWriters() {
    // Allocated and never freed, so the exit handler can still use the registry. The handler takes
    // FLock while holding the registry lock; Open and Close never hold both, which rules out a
    // deadlock.
    static auto* w = [] {
        auto* writers = new TOpenWriters;
        std::atexit([] {
            auto& all = OpenWriters();
            std::lock_guard lock(all.Lock);
            for (TLogFileWriter* writer : all.Items) writer->Flush();
        });
        return writers;
    }();
    return *w;
}

}  // namespace

TLogFileWriter::TLogFileWriter(int flushIntervalMs) : FFlushIntervalMs(flushIntervalMs) {}

TLogFileWriter::~TLogFileWriter() { Close(); }

bool TLogFileWriter::Open(const std::string& fileName, bool truncate) {
    Close();
    std::error_code ec;
    std::filesystem::path path(fileName);
    // An error here is ignored, because the open below then fails and reports it.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    int fd = open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : 0), 0644);
    if (fd < 0) return false;
    {
        std::lock_guard lock(FLock);
        FFd = fd;
        FStop = false;
    }
    FBuffer.reserve(kFlushBytes + 16 * 1024);
    {
        auto& all = OpenWriters();
        std::lock_guard lock(all.Lock);
        all.Items.insert(this);
    }
    FThread = std::thread([this] { Run(); });
    return true;
}

bool TLogFileWriter::IsOpen() const {
    std::lock_guard lock(FLock);
    return FFd >= 0;
}

void TLogFileWriter::Append(std::string_view text) {
    std::lock_guard lock(FLock);
    if (FFd < 0) {
        FLost.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    FBuffer.append(text);
    FEnds.push_back(static_cast<uint32_t>(FBuffer.size()));
    // Tested after the append, so the buffer can pass the limit by one record; the reserve in Open
    // leaves 16 KiB for that.
    if (FBuffer.size() >= kFlushBytes) FlushLocked();
}

void TLogFileWriter::Flush() {
    std::lock_guard lock(FLock);
    FlushLocked();
}

void TLogFileWriter::FlushLocked() {
    if (FBuffer.empty() || FFd < 0) return;
    const char* p = FBuffer.data();
    std::size_t left = FBuffer.size();
    while (left > 0) {
        ssize_t n = write(FFd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The records of this group that did not reach the file whole.
            std::size_t done = FBuffer.size() - left;
            // With records ending at 100, 150 and 230 and a write that stops after 160 bytes, two
            // are whole and one is lost.
            std::size_t whole = 0;
            while (whole < FEnds.size() && FEnds[whole] <= done) ++whole;
            FLost.fetch_add(FEnds.size() - whole, std::memory_order_relaxed);
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // Cleared after a failure too: a failed group is not tried again.
    FBuffer.clear();
    FEnds.clear();
    FDirty.store(true, std::memory_order_release);
}

void TLogFileWriter::Run() {
    using namespace std::chrono;
    const int tick = FFlushIntervalMs > 0 && FFlushIntervalMs < kSyncIntervalMs ? FFlushIntervalMs : kSyncIntervalMs;
    auto lastSync = steady_clock::now();
    std::unique_lock lock(FLock);
    while (!FStop) {
        FWake.wait_for(lock, milliseconds(tick));
        if (FStop) break;
        if (FFlushIntervalMs > 0) FlushLocked();
        // The flag is cleared before the sync, so a flush during it sets the flag again for the
        // next round.
        if (steady_clock::now() - lastSync >= milliseconds(kSyncIntervalMs) && FDirty.exchange(false)) {
            int fd = FFd;
            // Appends go on while the disk syncs; Close waits for this thread before closing fd.
            lock.unlock();
            fdatasync(fd);
            lock.lock();
            lastSync = steady_clock::now();
        }
    }
}

void TLogFileWriter::Close() {
    {
        std::lock_guard lock(FLock);
        if (FFd < 0) return;
        FlushLocked();
        FStop = true;
    }
    FWake.notify_all();
    // Joined without FLock, which Run needs to leave its wait.
    if (FThread.joinable()) FThread.join();
    {
        auto& all = OpenWriters();
        std::lock_guard lock(all.Lock);
        all.Items.erase(this);
    }
    std::lock_guard lock(FLock);
    fdatasync(FFd);
    close(FFd);
    FFd = -1;
}

}  // namespace cvp
