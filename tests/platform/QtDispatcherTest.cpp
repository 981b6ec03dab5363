/*
 * Checks that TQtDispatcher carries calls and messages from worker threads to the thread of the Qt
 * event loop. The first test runs a real loop that the worker itself ends. The second has no
 * running loop and pumps by hand, to show that ProcessPosted leaves other Qt events queued while
 * ProcessMessages delivers them.
 */
#include "platform/QtDispatcher.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using namespace cvp;

namespace {

// A core application of its own for each test.
struct TTestApp {
    // QCoreApplication keeps references to argc and argv, so they must outlive it. Members are
    // built in order and destroyed in reverse, which is why App comes last.
    int Argc = 1;
    char Name[5] = "test";
    char* Argv[2] = {Name, nullptr};
    QCoreApplication App{Argc, Argv};
};

}  // namespace

TEST(QtDispatcher, WorkersReachTheEventLoopThread) {
    TTestApp test;
    QCoreApplication& app = test.App;
    TQtDispatcher d;
    std::exception_ptr escaped;
    d.OnException = [&](std::exception_ptr e) { escaped = e; };
    std::thread::id mainId = std::this_thread::get_id(), ranOn;
    int message = 0;
    auto receiver = std::make_shared<TMessageReceiver>([&](const TPostedMessage& m) { message = m.Msg; });
    std::thread worker([&] {
        EXPECT_FALSE(d.IsMainThread());
        d.Synchronize([&] { ranOn = std::this_thread::get_id(); });
        d.PostMessage(receiver, 2028);
        // The exception must reach OnException without ending the loop; the quit posted after it
        // still has to run.
        d.Post([] { throw std::runtime_error("kept out of the loop"); });
        d.Post([] { QCoreApplication::quit(); });
    });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });  // bounded
    // Zero means the worker's quit ended the loop. The timer would end it with 1, so a lost call
    // fails the test instead of hanging it.
    EXPECT_EQ(app.exec(), 0);
    worker.join();
    EXPECT_EQ(ranOn, mainId);
    EXPECT_EQ(message, 2028);
    EXPECT_TRUE(escaped);
}

TEST(QtDispatcher, ProcessPostedRunsOnlyThePostedCalls) {
    TTestApp test;
    TQtDispatcher d;
    int ran = 0;
    // The join guarantees that the call is queued before ProcessPosted looks for it.
    std::thread([&] { d.Post([&] { ++ran; }); }).join();
    bool deleted = false;
    auto* later = new QObject;
    QObject::connect(later, &QObject::destroyed, [&] { deleted = true; });
    later->deleteLater();
    bool other = false;
    QMetaObject::invokeMethod(
        later, [&] { other = true; }, Qt::QueuedConnection);  // not the dispatcher's
    d.ProcessPosted();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(deleted) << "a deferred deletion ran inside the wait";
    EXPECT_FALSE(other);
    d.ProcessMessages();
    // No event loop is running that would carry out the deletion by itself, so that event type is
    // sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(deleted);
}
