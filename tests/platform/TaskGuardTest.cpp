/*
 * Checks how TTaskGuard ties background work to the life of its owner. Run puts work on the pool
 * and hands it a token, through which the work sees a cancel and sends calls to the main thread.
 * The test thread plays the main thread, and queued calls run there while it processes the
 * dispatcher or waits on the guard. After a cancel the token refuses calls, work still queued is
 * skipped, and the wait returns once running work has ended.
 */
#include "platform/TaskGuard.h"

#include "platform/Dispatcher.h"
#include "platform/ThreadPool.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

using namespace cvp;

namespace {

// Work that waits until it is told to stop, then tries to reach the main thread once more.
struct TLateWork {
    std::atomic<bool> Started{false};
    std::atomic<bool> Ended{false};
    std::atomic<int> CallsRun{0};
    std::atomic<int> Refused{0};
    void operator()(TTaskToken& token) {
        Started = true;
        while (!token.Cancelled()) std::this_thread::yield();
        // By now the token is cancelled, so Synchronize should return false at once. Post returns
        // nothing to check, and CallsRun shows whether its call ran.
        if (!token.Synchronize([this] { ++CallsRun; })) ++Refused;
        token.Post([this] { ++CallsRun; });
        Ended = true;
    }
};

// Runs the main thread's calls until the work has started (false after the readiness bound).
bool WaitStarted(TQueueDispatcher& d, const std::atomic<bool>& started) {
    return cvp::test::WaitFor(
        [&] {
            // Processing between the checks lets work that needs the main thread get on instead of
            // blocking the start.
            d.WaitAndProcess(1);
            return started.load();
        },
        cvp::test::ReadinessBound(), 0);
}

}  // namespace

TEST(TaskGuard, CancelAndWaitEndsTheWorkAndRefusesItsLaterCalls) {
    TQueueDispatcher d;
    TThreadPool pool(2);
    // The guard holds pointers to the dispatcher and the pool, so it is declared after them and
    // destroyed first.
    TTaskGuard guard(&d, &pool);
    TLateWork work;
    guard.Run([&](TTaskToken& t) { work(t); });
    ASSERT_TRUE(WaitStarted(d, work.Started)) << "the work did not start";
    EXPECT_TRUE(guard.Running());
    guard.CancelAndWait();
    EXPECT_TRUE(work.Ended) << "the work has ended when the wait returns";
    EXPECT_FALSE(guard.Running());
    EXPECT_EQ(work.Refused, 1);
    // Gives a wrongly queued call its chance to run; without this a CallsRun of 0 would prove
    // nothing.
    d.ProcessMessages();
    EXPECT_EQ(work.CallsRun, 0) << "neither the refused call nor the post ran";
}

TEST(TaskGuard, TheDestructorWaitsAndQueuedWorkOfACancelledGuardNeverStarts) {
    TQueueDispatcher d;
    TThreadPool pool(1);
    TLateWork work;
    std::atomic<bool> second{false};
    {
        // This scope's end is the cancel under test: no CancelAndWait is called, and the
        // destructor must end the first work and drop the second.
        TTaskGuard guard(&d, &pool);
        guard.Run([&](TTaskToken& t) { work(t); });
        guard.Run([&](TTaskToken&) { second = true; });  // queued behind the first on the one thread
        ASSERT_TRUE(WaitStarted(d, work.Started)) << "the work did not start";
    }
    EXPECT_TRUE(work.Ended);
    // Waits until the pool has dealt with the queued entry as well; before that, second could be
    // false merely because its turn had not come.
    pool.Wait();
    EXPECT_FALSE(second);
}

TEST(TaskGuard, CallsBeforeACancelRunOnTheMainThreadAndCarryExceptions) {
    TQueueDispatcher d;
    TThreadPool pool(2);
    TTaskGuard guard(&d, &pool);
    std::thread::id ranOn;
    int posted = 0;
    bool caught = false;
    std::future<void> done = guard.Run([&](TTaskToken& t) {
        EXPECT_TRUE(t.Synchronize([&] { ranOn = std::this_thread::get_id(); }));
        try {
            // The exception is thrown on the main thread and carried back to the worker, where the
            // surrounding catch sees it.
            t.Synchronize([] { throw std::runtime_error("on main"); });
        } catch (const std::runtime_error&) {
            caught = true;
        }
        t.Post([&] { ++posted; });
        throw std::runtime_error("work failed");
    });
    // The worker blocks in Synchronize until the main thread runs its call, so this wait has to
    // process the queue. It does not throw the work's own exception, which stays in the future
    // until get.
    guard.Wait();
    d.ProcessMessages();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(caught);
    EXPECT_EQ(posted, 1);
    EXPECT_THROW(done.get(), std::runtime_error);
    EXPECT_FALSE(guard.Cancelled());
}

TEST(TaskGuard, AWaitOnTheMainThreadAnswersAPlainSynchronizeAndNewWorkRunsAfterACancel) {
    TQueueDispatcher d;
    TThreadPool pool(2);
    TTaskGuard guard(&d, &pool);
    std::atomic<bool> started{false};
    int answered = 0;
    guard.Run([&](TTaskToken& t) {
        started = true;
        while (!t.Cancelled()) std::this_thread::yield();
        // This call bypasses the token and so is not refused after the cancel. The worker blocks
        // until it is answered, and CancelAndWait must keep serving the queue or the two threads
        // would wait for each other.
        d.Synchronize([&] { ++answered; });  // below the work, past the token
    });
    ASSERT_TRUE(WaitStarted(d, started)) << "the work did not start";
    guard.CancelAndWait();
    EXPECT_EQ(answered, 1);
    EXPECT_TRUE(guard.Cancelled());
    bool again = false;
    // Run after a cancel starts afresh: the new token accepts calls, and Cancelled is false again.
    guard.Run([&](TTaskToken& t) { again = t.Synchronize([] {}); });
    guard.Wait();
    EXPECT_TRUE(again);
    EXPECT_FALSE(guard.Cancelled());
}

TEST(TaskGuard, ACancelFromInsideTheWorksOwnCallDoesNotWaitForItself) {
    TQueueDispatcher d;
    TThreadPool pool(2);
    TTaskGuard guard(&d, &pool);
    std::atomic<bool> ended{false};
    bool refused = false;
    guard.Run([&](TTaskToken& t) {
        // The cancel runs on the main thread while the work waits for this very call to return.
        // Waiting for the work here would deadlock, so CancelAndWait marks the cancel and returns,
        // and the next Synchronize is refused.
        t.Synchronize([&] { guard.CancelAndWait(); });  // as a window closed from a dialog the work shows
        refused = !t.Synchronize([] {});
        ended = true;
    });
    // The outer wait is what runs the call above, and it still lasts until the work has really
    // ended.
    guard.Wait();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(refused);
}
