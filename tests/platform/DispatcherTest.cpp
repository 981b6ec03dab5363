/*
 * Exercises handing work between threads: messages and calls queued for the main thread, and tasks
 * run by a pool. In the dispatcher tests a worker queues the work and the test's own thread,
 * acting as the main one, has to process it before any effect shows. The pool tests get results
 * back through futures, or wait for the whole pool when tasks are posted without one.
 */
#include "platform/Dispatcher.h"
#include "platform/ThreadPool.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace cvp;

TEST(Dispatcher, PostedMessagesRunOnTheMainThreadInOrderAndSkipGoneReceivers) {
    TQueueDispatcher d;
    std::vector<uint32_t> got;
    auto receiver = std::make_shared<TMessageReceiver>([&](const TPostedMessage& m) {
        EXPECT_TRUE(d.IsMainThread());
        // Packs message and parameter into one number, so 2025 with LParam 1 gives 2025001 and one
        // comparison checks content and order.
        got.push_back(m.Msg * 1000 + static_cast<uint32_t>(m.LParam));
    });
    auto gone = std::make_shared<TMessageReceiver>([&](const TPostedMessage&) { ADD_FAILURE() << "delivered"; });
    std::thread([&] {
        EXPECT_FALSE(d.IsMainThread());
        d.PostMessage(receiver, 2025, 0, 1);
        d.PostMessage(gone, 2026);
        d.PostMessage(receiver, 2027, 0, 2);
    }).join();
    // The receiver dies after its message was queued but before processing, so delivery has to
    // check that it still exists.
    gone.reset();
    EXPECT_TRUE(got.empty());  // nothing runs before the main thread processes
    d.ProcessMessages();
    EXPECT_EQ(got, (std::vector<uint32_t>{2025001, 2027002}));
}

TEST(Dispatcher, TheProcessDispatcherStaysWithTheMainThreadWhenAWorkerReachesItFirst) {
    SetDispatcher(nullptr);  // the next call makes it anew
    bool ran = false;
    std::thread([&] {
        EXPECT_FALSE(Dispatcher().IsMainThread());
        Dispatcher().Post([&] { ran = true; });
        Dispatcher().ProcessMessages();  // not the main thread: runs nothing
    }).join();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(Dispatcher().IsMainThread());
    Dispatcher().ProcessMessages();
    EXPECT_TRUE(ran);
}

TEST(Dispatcher, SynchronizeWaitsForTheMainThreadAndCarriesExceptions) {
    TQueueDispatcher d;
    std::atomic<bool> finished{false};
    std::thread::id ranOn;
    bool caught = false;
    std::thread worker([&] {
        d.Synchronize([&] { ranOn = std::this_thread::get_id(); });
        try {
            d.Synchronize([] { throw std::runtime_error("on main"); });
        } catch (const std::runtime_error&) {
            caught = true;
        }
        finished = true;
    });
    // The worker blocks in Synchronize until this thread processes its call, so the polling
    // condition itself pumps the queue; joining first would deadlock.
    EXPECT_TRUE(cvp::test::WaitFor(
        [&] {
            d.WaitAndProcess(10);
            return finished.load();
        },
        cvp::test::ReadinessBound(), 0));
    worker.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(caught);
    int direct = 0;
    d.Synchronize([&] { ++direct; });  // on the main thread: at once
    EXPECT_EQ(direct, 1);
}

TEST(ThreadPool, RunsTasksInParallelAndCarriesResultsAndExceptions) {
    TThreadPool pool(3);
    EXPECT_EQ(pool.ThreadCount(), 3u);
    auto answer = pool.Run([] { return 6 * 7; });
    auto failing = pool.Run([]() -> int { throw std::runtime_error("task failed"); });
    EXPECT_EQ(answer.get(), 42);
    EXPECT_THROW(failing.get(), std::runtime_error);
    // Three tasks that wait for each other finish only when they run at the same time.
    std::atomic<int> arrived{0};
    std::vector<std::future<bool>> all;
    for (int i = 0; i < 3; ++i)
        all.push_back(pool.Run([&] {
            // With fewer than three threads at work, the first tasks would never see arrived reach
            // 3 and would return false once the time bound ran out.
            ++arrived;
            return cvp::test::WaitFor([&] { return arrived == 3; }, cvp::test::ReadinessBound(), 1);
        }));
    for (auto& f : all) EXPECT_TRUE(f.get());
    std::atomic<int> posted{0};
    for (int i = 0; i < 20; ++i) pool.Post([&] { ++posted; });
    // No future carries this exception, so it must neither stop the pool nor keep Wait from
    // returning.
    pool.Post([] { throw std::runtime_error("logged to stderr, pool goes on"); });
    pool.Wait();
    EXPECT_EQ(posted, 20);
}
