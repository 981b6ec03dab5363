/*
 * Carries calls from any thread to the main thread through a locked queue. PostMessage and
 * Synchronize are built on the virtual Post, so they work with any dispatcher. The main thread
 * takes the queue out in ProcessMessages and runs it unlocked; WaitAndProcess sleeps first until
 * something is posted.
 */
#include "platform/Dispatcher.h"

#include "platform/ScopeGuard.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace cvp {

void IDispatcher::PostMessage(const std::weak_ptr<TMessageReceiver>& to, uint32_t msg, intptr_t wParam,
                              intptr_t lParam) {
    // Only a weak reference is queued, so a message does not keep its receiver alive; lock() holds
    // it just for the delivery.
    Post([to, m = TPostedMessage{msg, wParam, lParam}] {
        if (auto receiver = to.lock()) receiver->Deliver(m);
    });
}

void IDispatcher::Synchronize(const std::function<void()>& call) {
    if (IsMainThread()) {
        call();
        return;
    }
    // Shared because std::function needs a copyable callable and a promise can only be moved.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> result = done->get_future();
    // Taking call by reference is sound because result.get() blocks until it has run; get() also
    // rethrows its exception here.
    Post([done, &call] {
        try {
            call();
            done->set_value();
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    });
    result.get();
}

struct TQueueDispatcher::TState {
    std::thread::id Main = std::this_thread::get_id();
    bool ProcessMain = false;  // Main is the process's initial thread instead
    std::mutex Lock;
    std::condition_variable Posted;
    std::deque<std::function<void()>> Queue;
};

TQueueDispatcher::TQueueDispatcher() : FState(std::make_unique<TState>()) {}
TQueueDispatcher::~TQueueDispatcher() = default;

std::unique_ptr<TQueueDispatcher> TQueueDispatcher::OfProcessMainThread() {
    auto d = std::make_unique<TQueueDispatcher>();
    d->FState->ProcessMain = true;
    return d;
}

void TQueueDispatcher::Post(std::function<void()> call) {
    {
        std::lock_guard lock(FState->Lock);
        FState->Queue.push_back(std::move(call));
    }
    FState->Posted.notify_all();
}

bool TQueueDispatcher::IsMainThread() const {
    // The initial thread's id is the process's.
    if (FState->ProcessMain) return gettid() == getpid();
    return std::this_thread::get_id() == FState->Main;
}

void TQueueDispatcher::ProcessMessages() {
    if (!IsMainThread()) return;
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(FState->Lock);
        // The swap lets calls run without the lock, so they may post. What they post waits for the
        // next round, so a call that reposts itself cannot loop here forever.
        batch.swap(FState->Queue);
    }
    while (!batch.empty()) {
        auto call = std::move(batch.front());
        // Popped before it runs, so a call that throws is not repeated. With A, B, C queued and B
        // throwing, C goes back ahead of anything posted meanwhile.
        batch.pop_front();
        // On a failure what did not run goes back, in order, and the caller sees the failure.
        ScopeFail putBack([&] {
            std::lock_guard lock(FState->Lock);
            FState->Queue.insert(FState->Queue.begin(), std::make_move_iterator(batch.begin()),
                                 std::make_move_iterator(batch.end()));
        });
        call();
    }
}

bool TQueueDispatcher::WaitAndProcess(int timeoutMs) {
    {
        // The lock must be released before ProcessMessages, which takes the same non-recursive
        // mutex.
        std::unique_lock lock(FState->Lock);
        if (!FState->Posted.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                     [this] { return !FState->Queue.empty(); }))
            return false;
    }
    ProcessMessages();
    return true;
}

namespace {
std::unique_ptr<IDispatcher>& Slot() {
    // Never deleted, so the slot remains usable while static objects are being destroyed.
    static auto* slot = new std::unique_ptr<IDispatcher>();
    return *slot;
}
std::mutex gSlotLock;
}  // namespace

IDispatcher& Dispatcher() {
    std::lock_guard lock(gSlotLock);
    auto& slot = Slot();
    if (!slot) slot = TQueueDispatcher::OfProcessMainThread();
    return *slot;
}

void SetDispatcher(std::unique_ptr<IDispatcher> dispatcher) {
    std::lock_guard lock(gSlotLock);
    // Destroys the previous dispatcher, so references obtained from Dispatcher() earlier end here.
    // After a null pointer the next Dispatcher() makes the default queue again.
    Slot() = std::move(dispatcher);
}

}  // namespace cvp
