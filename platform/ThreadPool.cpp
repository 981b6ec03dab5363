/*
 * Runs queued jobs on a fixed set of threads. Enqueue adds a job under FLock and wakes one Worker,
 * which takes the oldest, runs it outside the lock and is counted in FBusy meanwhile. Wait sleeps
 * on FIdle until the queue is empty and FBusy is zero.
 */
#include "platform/ThreadPool.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace cvp {

TThreadPool::TThreadPool(unsigned threads) {
    if (threads == 0) threads = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < threads; ++i) FThreads.emplace_back([this] { Worker(); });
}

TThreadPool::~TThreadPool() {
    {
        std::lock_guard lock(FLock);
        FStop = true;
        // Queued jobs are destroyed unrun, so a future that Run returned for one of them throws
        // broken_promise from get.
        FQueue.clear();
    }
    FWork.notify_all();
    for (auto& t : FThreads) t.join();
}

void TThreadPool::Post(std::function<void()> task) {
    Enqueue([task = std::move(task)] {
        try {
            task();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Unhandled exception in a pool task: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "Unhandled exception in a pool task\n");
        }
    });
}

void TThreadPool::Enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(FLock);
        FQueue.push_back(std::move(job));
    }
    FWork.notify_one();
}

// Called from inside a job it would never return, because that job itself keeps FBusy above zero.
void TThreadPool::Wait() {
    std::unique_lock lock(FLock);
    FIdle.wait(lock, [this] { return FQueue.empty() && FBusy == 0; });
}

void TThreadPool::Worker() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(FLock);
            FWork.wait(lock, [this] { return FStop || !FQueue.empty(); });
            if (FStop) return;
            job = std::move(FQueue.front());
            FQueue.pop_front();
            // Raised under the same lock as the pop, so that Wait cannot see an empty queue and no
            // busy worker while a job is in hand.
            ++FBusy;
        }
        job();
        {
            std::lock_guard lock(FLock);
            --FBusy;
        }
        FIdle.notify_all();
    }
}

TThreadPool& ThreadPool() {
    // Never destroyed: the end of the process neither waits for a task that blocks nor lets a
    // singleton's teardown find the pool gone.
    static TThreadPool* pool = new TThreadPool;
    return *pool;
}

}  // namespace cvp
