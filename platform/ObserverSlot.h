#pragma once
// One process-wide observer of a kind of event, set and taken away from any thread; calling it
// costs one atomic load while none is set. For measurements that record what a run did.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace cvp {

template <class... Args>
class TObserverSlot {
public:
    using TObserver = std::function<void(Args...)>;

    // An empty observer takes the set one away.
    void Set(TObserver observer) {
        std::lock_guard lock(FLock);
        FObserver = observer ? std::make_shared<const TObserver>(std::move(observer)) : nullptr;
        FSet.store(FObserver != nullptr, std::memory_order_release);
    }

    // Calls the set observer, if any, on the calling thread.
    template <class... A>
    void Notify(A&&... args) const {
        if (!FSet.load(std::memory_order_acquire)) return;
        std::shared_ptr<const TObserver> observer;
        {
            std::lock_guard lock(FLock);
            observer = FObserver;
        }
        if (observer) (*observer)(std::forward<A>(args)...);
    }

    bool IsSet() const { return FSet.load(std::memory_order_acquire); }

private:
    mutable std::mutex FLock;
    std::shared_ptr<const TObserver> FObserver;
    std::atomic<bool> FSet{false};
};

}  // namespace cvp
