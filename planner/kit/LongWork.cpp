/*
 * Keeps a process-wide list of running works, and the calls waiting for it to become empty, behind
 * one mutex. A constructor adds an entry and the destructor removes it; the one that empties the
 * list posts the waiting calls. Callbacks are posted or called only after the lock is released.
 */
#include "planner/kit/LongWork.h"

#include "platform/Dispatcher.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace cvp {

namespace {

struct TRunning {
    const TLongWork* Work;
    std::string What;
    std::function<void()> Cancel;
};

struct TWorks {
    std::mutex Lock;
    std::vector<TRunning> Running;  // oldest first
    std::vector<std::function<void()>> WhenIdle;
};

// Never freed: a pool thread may end its work while the process exits.
TWorks& Works() {
    static auto* works = new TWorks;
    return *works;
}

void PostAll(std::vector<std::function<void()>> calls) {
    for (auto& call : calls) Dispatcher().Post(std::move(call));
}

}  // namespace

TLongWork::TLongWork(std::string what, std::function<void()> cancel) {
    TWorks& w = Works();
    const std::lock_guard lock(w.Lock);
    w.Running.push_back({this, std::move(what), std::move(cancel)});
}

TLongWork::~TLongWork() {
    TWorks& w = Works();
    std::vector<std::function<void()>> idle;
    {
        const std::lock_guard lock(w.Lock);
        const auto mine = [this](const TRunning& r) { return r.Work == this; };
        w.Running.erase(std::remove_if(w.Running.begin(), w.Running.end(), mine), w.Running.end());
        // Swapping under the lock hands each waiting call to a single destructor, so it is posted
        // once.
        if (w.Running.empty()) idle.swap(w.WhenIdle);
    }
    PostAll(std::move(idle));
}

std::string TLongWork::Running() {
    TWorks& w = Works();
    const std::lock_guard lock(w.Lock);
    return w.Running.empty() ? std::string() : w.Running.front().What;
}

void TLongWork::CancelAll() {
    // Copied under the lock but called without it: a cancel that ends its work at once enters the
    // destructor, which takes the same mutex. A copy may run after its work has ended, so its
    // captures must still be valid then.
    std::vector<std::function<void()>> cancels;
    {
        TWorks& w = Works();
        const std::lock_guard lock(w.Lock);
        for (const TRunning& r : w.Running)
            if (r.Cancel) cancels.push_back(r.Cancel);
    }
    for (const auto& cancel : cancels) cancel();
}

void TLongWork::WhenNoneRuns(std::function<void()> call) {
    TWorks& w = Works();
    {
        // The check and the push share one lock; otherwise the last work could end between them
        // and leave the call waiting.
        const std::lock_guard lock(w.Lock);
        if (!w.Running.empty()) {
            w.WhenIdle.push_back(std::move(call));
            return;
        }
    }
    Dispatcher().Post(std::move(call));
}

}  // namespace cvp
