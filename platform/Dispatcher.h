#pragma once
// The main-thread dispatcher in place of posted window messages and `TThread.Synchronize`:
// - `Post` queues a call for the main thread and returns at once (from any thread);
// - `PostMessage` delivers a numbered message (with two parameters) to a receiver on the main
//   thread, and drops it when the receiver is gone by then;
// - `Synchronize` runs a call on the main thread and waits for it; an exception it raises reaches
//   the caller. On the main thread itself it runs at once. The main thread must not be waiting for
//   the calling thread meanwhile.
// `Dispatcher()` is the process's dispatcher: a plain queue that the main thread drains with
// `ProcessMessages` until the GUI installs the Qt event loop's (cvp_platform_gui).
#include <cstdint>
#include <functional>
#include <memory>

namespace cvp {

struct TPostedMessage {
    uint32_t Msg = 0;
    intptr_t WParam = 0;
    intptr_t LParam = 0;
};

// What a window's message handler is: it lives as long as the window holds it.
class TMessageReceiver {
public:
    using THandler = std::function<void(const TPostedMessage&)>;
    explicit TMessageReceiver(THandler handler) : FHandler(std::move(handler)) {}
    void Deliver(const TPostedMessage& m) const { FHandler(m); }

private:
    THandler FHandler;
};

class IDispatcher {
public:
    virtual ~IDispatcher() = default;
    virtual void Post(std::function<void()> call) = 0;
    virtual bool IsMainThread() const = 0;
    // Runs what has been posted so far (on the main thread; elsewhere it does nothing).
    virtual void ProcessMessages() = 0;
    // Runs only the calls posted through this dispatcher (no input, no deferred deletions), for a
    // wait that must answer them from anywhere, a destructor included. By default ProcessMessages.
    virtual void ProcessPosted() { ProcessMessages(); }

    void PostMessage(const std::weak_ptr<TMessageReceiver>& to, uint32_t msg, intptr_t wParam = 0, intptr_t lParam = 0);
    void Synchronize(const std::function<void()>& call);
};

// A plain queue; the thread that creates it is the main thread.
class TQueueDispatcher : public IDispatcher {
public:
    TQueueDispatcher();
    // A queue whose main thread is the process's initial thread, whichever thread makes it.
    static std::unique_ptr<TQueueDispatcher> OfProcessMainThread();
    ~TQueueDispatcher() override;
    void Post(std::function<void()> call) override;
    bool IsMainThread() const override;
    void ProcessMessages() override;
    // Waits up to timeoutMs for something posted, then runs what is there; false when nothing came.
    bool WaitAndProcess(int timeoutMs);

private:
    struct TState;
    std::unique_ptr<TState> FState;
};

// The process's dispatcher; unless one was set, a TQueueDispatcher of the process's initial thread
// (a worker that reaches it first does not become the main thread).
IDispatcher& Dispatcher();
// Installs the dispatcher (the GUI does this at start, on the main thread). Not thread-safe.
void SetDispatcher(std::unique_ptr<IDispatcher> dispatcher);

}  // namespace cvp
