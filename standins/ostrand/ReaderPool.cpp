/*
 * Lends out read-only database connections, opened on demand up to a limit, and blocks callers
 * while none is free. FOpen counts lent and idle connections alike, and FMutex guards it with the
 * idle list. A background thread closes connections that nobody has taken for a while.
 */
#include "standins/ostrand/ReaderPool.h"

#include <malloc.h>

#include <algorithm>

namespace cvp::standin {

ReaderPool::ReaderPool(std::string path, ReaderLimits limits)
    : FPath(std::move(path)), FLimits(limits), FSweeper([this] { Sweep(); }) {
    if (FLimits.MaxReaders == 0) throw std::invalid_argument("a reader pool needs at least one connection");
}

ReaderPool::~ReaderPool() {
    {
        std::lock_guard lock(FMutex);
        FStop = true;
    }
    FWake.notify_all();
    FSweeper.join();
}

std::unique_ptr<SqliteDb> ReaderPool::Take() {
    std::unique_lock lock(FMutex);
    const auto free = [&] { return !FIdle.empty() || FOpen < FLimits.MaxReaders; };
    if (!free()) {
        ++FWaiting;
        FFree.wait(lock, free);
        --FWaiting;
    }
    if (!FIdle.empty()) {
        // the most recently used connection, whose cache is the warmest
        std::unique_ptr<SqliteDb> db = std::move(FIdle.back().Db);
        FIdle.pop_back();
        return db;
    }
    // Counted before the lock is released, so that callers arriving during the slow open cannot
    // pass MaxReaders.
    ++FOpen;
    lock.unlock();
    try {
        auto db = std::make_unique<SqliteDb>(FPath, true);
        // With the default limits this is 256 MiB / 4 * 3 / 8 = 24 MiB.
        db->LimitCache(FLimits.CacheBytes());
        return db;
    } catch (...) {
        // Takes back the count made above and wakes a waiter, which may try to open its own.
        Give(nullptr);
        throw;
    }
}

void ReaderPool::Give(std::unique_ptr<SqliteDb> db) {
    {
        std::lock_guard lock(FMutex);
        if (db)
            FIdle.push_back({std::move(db), Clock::now()});
        else
            --FOpen;
    }
    FFree.notify_one();
}

size_t ReaderPool::Open() const {
    std::lock_guard lock(FMutex);
    return FOpen;
}

size_t ReaderPool::Waiting() const {
    std::lock_guard lock(FMutex);
    return FWaiting;
}

void ReaderPool::Sweep() {
    std::unique_lock lock(FMutex);
    while (!FStop) {
        FWake.wait_for(lock, std::chrono::seconds(1));
        // With IdleSeconds at 10 and a look about every second, a connection closes some 10 to 11
        // seconds after its return.
        const auto due = Clock::now() - std::chrono::seconds(FLimits.IdleSeconds);
        std::vector<std::unique_ptr<SqliteDb>> closing;
        // the idle list is ordered by the time of giving back: the oldest come first
        while (!FIdle.empty() && FIdle.front().Since <= due) {
            closing.push_back(std::move(FIdle.front().Db));
            FIdle.erase(FIdle.begin());
            --FOpen;
        }
        if (closing.empty()) continue;
        // Closing and trimming run unlocked, so Take and Give are not held up.
        lock.unlock();
        closing.clear();
        malloc_trim(0);
        FFree.notify_all();
        lock.lock();
    }
    FIdle.clear();
}

}  // namespace cvp::standin
