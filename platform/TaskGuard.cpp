#include "platform/TaskGuard.h"

#include "platform/Dispatcher.h"
#include "platform/ThreadPool.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace cvp {

struct TTaskToken::TState {
    IDispatcher* Dispatcher = nullptr;
    TThreadPool* Pool = nullptr;
    std::mutex Lock;
    std::condition_variable Changed;
    unsigned Epoch = 1;          // the work queued now gets this one
    unsigned CancelledUpTo = 0;  // work of this epoch and older is cancelled
    int Running = 0;
    int InCalls = 0;  // calls of the work running on the main thread now

    bool IsCancelled(unsigned epoch) const { return epoch <= CancelledUpTo; }
};

namespace {

struct TCall {
    bool Started = false;
    bool Done = false;
    std::exception_ptr Error;
};

}  // namespace

bool TTaskToken::Cancelled() const {
    std::lock_guard lock(FState->Lock);
    return FState->IsCancelled(FEpoch);
}

bool TTaskToken::Synchronize(const std::function<void()>& call) {
    TState& s = *FState;
    if (s.Dispatcher->IsMainThread()) {
        if (Cancelled()) return false;
        call();
        return true;
    }
    auto c = std::make_shared<TCall>();
    s.Dispatcher->Post([state = FState, c, epoch = FEpoch, &call] {
        {
            std::lock_guard lock(state->Lock);
            if (state->IsCancelled(epoch)) {
                c->Done = true;
                state->Changed.notify_all();
                return;  // the caller has gone on without it: call is not touched
            }
            c->Started = true;
            ++state->InCalls;
        }
        try {
            call();
        } catch (...) {
            c->Error = std::current_exception();
        }
        std::lock_guard lock(state->Lock);
        --state->InCalls;
        c->Done = true;
        state->Changed.notify_all();
    });
    std::unique_lock lock(s.Lock);
    s.Changed.wait(lock, [&] { return c->Done || (!c->Started && s.IsCancelled(FEpoch)); });
    if (!c->Started) return false;
    if (c->Error) std::rethrow_exception(c->Error);
    return true;
}

void TTaskToken::Post(std::function<void()> call) {
    FState->Dispatcher->Post([state = FState, epoch = FEpoch, call = std::move(call)] {
        {
            std::lock_guard lock(state->Lock);
            if (state->IsCancelled(epoch)) return;
        }
        call();
    });
}

TTaskGuard::TTaskGuard(IDispatcher* dispatcher, TThreadPool* pool) : FState(std::make_shared<TTaskToken::TState>()) {
    FState->Dispatcher = dispatcher ? dispatcher : &cvp::Dispatcher();
    FState->Pool = pool ? pool : &ThreadPool();
}

TTaskGuard::~TTaskGuard() { CancelAndWait(); }

std::future<void> TTaskGuard::Run(std::function<void(TTaskToken&)> work) {
    unsigned epoch;
    {
        std::lock_guard lock(FState->Lock);
        if (FState->IsCancelled(FState->Epoch)) ++FState->Epoch;
        epoch = FState->Epoch;
        ++FState->Running;
    }
    return FState->Pool->Run([state = FState, epoch, work = std::move(work)] {
        struct TEnd {
            TTaskToken::TState& S;
            ~TEnd() {
                std::lock_guard lock(S.Lock);
                --S.Running;
                S.Changed.notify_all();
            }
        } end{*state};
        TTaskToken token(state, epoch);
        if (token.Cancelled()) return;
        work(token);
    });
}

void TTaskGuard::Cancel() {
    std::lock_guard lock(FState->Lock);
    FState->CancelledUpTo = FState->Epoch;
    FState->Changed.notify_all();
}

void TTaskGuard::CancelAndWait() {
    Cancel();
    WaitIdle();
}

void TTaskGuard::Wait() { WaitIdle(); }

void TTaskGuard::WaitIdle() {
    TTaskToken::TState& s = *FState;
    const bool main = s.Dispatcher->IsMainThread();
    std::unique_lock lock(s.Lock);
    if (main && s.InCalls > 0) return;  // the work waits for this very call: it cannot end first
    while (s.Running > 0) {
        if (!main) {
            s.Changed.wait(lock);
            continue;
        }
        lock.unlock();
        s.Dispatcher->ProcessPosted();
        lock.lock();
        if (s.Running > 0) s.Changed.wait_for(lock, std::chrono::milliseconds(5));
    }
}

bool TTaskGuard::Running() const {
    std::lock_guard lock(FState->Lock);
    return FState->Running > 0;
}

bool TTaskGuard::Cancelled() const {
    std::lock_guard lock(FState->Lock);
    return FState->IsCancelled(FState->Epoch);
}

}  // namespace cvp
