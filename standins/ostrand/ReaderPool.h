#pragma once
// The store's reading connections: at most MaxReaders open at once, sharing one memory budget
// (each connection's page cache is its share of the caches' part of it); a read that finds every
// connection busy waits for one. Connections left idle for IdleSeconds are closed and their memory
// given back.
#include "standins/ostrand/SqliteDb.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cvp::standin {

struct ReaderLimits {
    size_t MaxReaders = 8;
    // What the reads hold after a burst: the connections' page caches, their records of the pages
    // included, take three quarters; the last quarter is left for what the requests served beside
    // them keep in the allocator until it gives their memory back.
    size_t CacheBudget = 256u << 20;
    int IdleSeconds = 10;
    // One connection's page cache.
    size_t CacheBytes() const { return CacheBudget / 4 * 3 / MaxReaders; }
};

class ReaderPool {
public:
    ReaderPool(std::string path, ReaderLimits limits);
    ~ReaderPool();
    ReaderPool(const ReaderPool&) = delete;
    ReaderPool& operator=(const ReaderPool&) = delete;

    // A reading connection, waiting while MaxReaders are in use; throws when one cannot be opened.
    std::unique_ptr<SqliteDb> Take();
    // Gives a connection back; nullptr for one that was dropped.
    void Give(std::unique_ptr<SqliteDb> db);
    // Connections open now, busy or idle.
    size_t Open() const;
    // Reads waiting for a connection now.
    size_t Waiting() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Idle {
        std::unique_ptr<SqliteDb> Db;
        Clock::time_point Since;
    };
    void Sweep();

    const std::string FPath;
    const ReaderLimits FLimits;
    mutable std::mutex FMutex;
    std::condition_variable FFree, FWake;
    std::vector<Idle> FIdle;
    size_t FOpen = 0;
    size_t FWaiting = 0;
    bool FStop = false;
    std::thread FSweeper;
};

}  // namespace cvp::standin
