#pragma once
// `TLogFileWriter`: a log file written in groups instead of one synchronous write per record.
// Records gather in memory and go to the file on `Flush`, when 64 KiB have gathered, and (with a
// flush interval) from the writer's own thread; that thread also syncs the file to the disk
// (fdatasync) at short intervals, and `Close` flushes and syncs. Records that could not be written
// (the file did not open, or a write failed) are counted in `Lost`. Every open writer is flushed
// when the process exits through exit() or the end of main.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace cvp {

class TLogFileWriter {
public:
    static constexpr std::size_t kFlushBytes = 64 * 1024;
    static constexpr int kSyncIntervalMs = 100;

    // flushIntervalMs: how often the writer's thread hands gathered records to the file; 0 leaves
    // that to `Flush` (and to a full buffer).
    explicit TLogFileWriter(int flushIntervalMs = 0);
    ~TLogFileWriter();
    TLogFileWriter(const TLogFileWriter&) = delete;
    TLogFileWriter& operator=(const TLogFileWriter&) = delete;

    // Creates the folder and opens the file for appending (emptied first with truncate).
    bool Open(const std::string& fileName, bool truncate);
    bool IsOpen() const;
    // Adds one record's text, its line end included. Safe from any thread.
    void Append(std::string_view text);
    // Hands every gathered record to the file.
    void Flush();
    // Flush, sync, close. Called by the destructor.
    void Close();
    uint64_t Lost() const { return FLost.load(std::memory_order_relaxed); }

private:
    void FlushLocked();
    void Run();

    const int FFlushIntervalMs;
    mutable std::mutex FLock;
    int FFd = -1;
    std::string FBuffer;
    std::vector<uint32_t> FEnds;  // where each record in FBuffer ends
    std::atomic<bool> FDirty{false};
    std::atomic<uint64_t> FLost{0};
    std::condition_variable FWake;
    bool FStop = false;
    std::thread FThread;
};

}  // namespace cvp
