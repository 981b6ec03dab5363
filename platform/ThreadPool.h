#pragma once
// The shared thread pool in place of the `TTask` pool: `Run` queues a task and returns its future
// (the task's exception is rethrown by `get`); `Post` queues a task without a result (an exception
// that leaves it is written to stderr; wrap the body in `RunLogged` to log it). `Wait` blocks until
// every queued and running task has finished. The destructor waits for the running tasks and drops
// the queued ones.
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace cvp {

class TThreadPool {
public:
    // 0 threads: the number of cores, at least 2.
    explicit TThreadPool(unsigned threads = 0);
    ~TThreadPool();
    TThreadPool(const TThreadPool&) = delete;
    TThreadPool& operator=(const TThreadPool&) = delete;

    template <class F>
    auto Run(F&& task) -> std::future<std::invoke_result_t<std::decay_t<F>>> {
        using R = std::invoke_result_t<std::decay_t<F>>;
        auto job = std::make_shared<std::packaged_task<R()>>(std::forward<F>(task));
        std::future<R> result = job->get_future();
        Enqueue([job] { (*job)(); });
        return result;
    }

    void Post(std::function<void()> task);
    void Wait();
    unsigned ThreadCount() const { return static_cast<unsigned>(FThreads.size()); }

private:
    void Enqueue(std::function<void()> job);
    void Worker();

    std::mutex FLock;
    std::condition_variable FWork;
    std::condition_variable FIdle;
    std::deque<std::function<void()>> FQueue;
    std::vector<std::thread> FThreads;
    unsigned FBusy = 0;
    bool FStop = false;
};

// The pool shared by the whole process; it lives until the process ends (wait for your tasks
// before leaving main).
TThreadPool& ThreadPool();

}  // namespace cvp
