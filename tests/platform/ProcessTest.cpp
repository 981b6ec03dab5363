/*
 * Starts real child processes and checks their exit codes, the waits that an event can cancel, and
 * the choice among several events.
 */
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

using namespace cvp;

TEST(Process, SpawnPassesArgumentsWithoutAShellAndReportsTheExitCode) {
    int error = 0;
    // With sh -c the argument x becomes $0, so $# counts the other three and the exit code is 3. A
    // shell in between would split "a b" and act on the semicolon and the $(false).
    pid_t pid = SpawnProcess("/bin/sh", {"/bin/sh", "-c", "exit $#", "x", "a b", ";", "$(false)"}, error);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitChild(pid, 5000), 3);
    EXPECT_LT(SpawnProcess("/nonexistent/program", {"p"}, error), 0);
    // The failed start is reported to the caller through error, not as an exit code of a child.
    EXPECT_EQ(error, ENOENT);
}

TEST(Process, WatchEndsWithTheProcessOrOnCancel) {
    int error = 0;
    pid_t pid = SpawnProcess("/bin/sleep", {"/bin/sleep", "30"}, error);
    ASSERT_GT(pid, 0);
    TProcessWatch watch(pid);
    ASSERT_TRUE(watch.Valid());
    TWaitEvent cancel;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        cancel.Set();
    });
    EXPECT_FALSE(watch.WaitExit(cancel));
    canceller.join();
    // The event stays set after a wait, so without the reset the next WaitExit could end as
    // cancelled.
    cancel.Reset();
    EXPECT_FALSE(cancel.IsSet());
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        kill(pid, SIGKILL);
    });
    EXPECT_TRUE(watch.WaitExit(cancel));
    killer.join();
    // Death by a signal is reported as 128 plus its number, 137 for SIGKILL.
    EXPECT_EQ(WaitChild(pid, 5000), 128 + SIGKILL);
}

TEST(Process, WaitAnyTellsWhichEventIsSet) {
    TWaitEvent a, b;
    // A timeout gives -1; otherwise the result is the zero-based position of the set event.
    EXPECT_EQ(WaitAny({&a, &b}, 10), -1);
    b.Set();
    EXPECT_EQ(WaitAny({&a, &b}, 10), 1);
}

TEST(Process, AMissingFileIsNotShownInTheFileManager) {
    EXPECT_FALSE(ShowInFileManager("/nonexistent/folder/report.docx"));
    EXPECT_FALSE(ShowInFileManager(""));
}
