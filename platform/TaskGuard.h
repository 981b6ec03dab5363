#pragma once
// A window's hold on the pool tasks that reach back into it (a dialog's walk, a wizard's run, a
// tree's fills, a project check). `Run` queues work on the pool and hands it a token: the work asks
// the token whether to stop and reaches the main thread only through it. `CancelAndWait` tells
// the work to stop, refuses its later calls to the main thread (a call still waiting for its turn
// returns false and never runs) and waits for the work to end; the destructor does the same.
// A window calls it on each of its ways out and holds the guard as its last member, so that the
// work has ended before anything it uses goes.
// On the main thread the wait runs the dispatcher's posted calls (nothing else: no input, no
// deferred deletion), so that work waiting in a plain `Synchronize` further down still ends. Called from inside one of its own work's calls to
// the main thread it cannot wait: the work then sees `Cancelled` once that call returns.
#include <functional>
#include <future>
#include <memory>

namespace cvp {

class IDispatcher;
class TThreadPool;

class TTaskToken {
public:
    bool Cancelled() const;
    // Runs call on the main thread and waits for it; false, without running it, once the guard
    // has been cancelled. An exception of call reaches the caller.
    bool Synchronize(const std::function<void()>& call);
    // Queues call for the main thread; it is dropped when the guard has been cancelled by then.
    void Post(std::function<void()> call);

    struct TState;

private:
    friend class TTaskGuard;
    TTaskToken(std::shared_ptr<TState> state, unsigned epoch) : FState(std::move(state)), FEpoch(epoch) {}
    std::shared_ptr<TState> FState;
    unsigned FEpoch;
};

class TTaskGuard {
public:
    // The process's dispatcher and pool unless others are given (tests).
    explicit TTaskGuard(IDispatcher* dispatcher = nullptr, TThreadPool* pool = nullptr);
    ~TTaskGuard();
    TTaskGuard(const TTaskGuard&) = delete;
    TTaskGuard& operator=(const TTaskGuard&) = delete;

    // Queues work; its exception reaches the future's `get`. After a cancel, new work runs again.
    std::future<void> Run(std::function<void(TTaskToken&)> work);
    // Tells the running work to stop and returns at once.
    void Cancel();
    void CancelAndWait();
    // Waits for the work without stopping it.
    void Wait();
    // Work queued or running.
    bool Running() const;
    bool Cancelled() const;

private:
    void WaitIdle();
    std::shared_ptr<TTaskToken::TState> FState;
};

}  // namespace cvp
