/*
 * Exercises shared memory, mutexes and semaphores that processes find by name, using two handles
 * in one process or a forked child as the other side. Arbitrary names are first encoded into POSIX
 * object names. Create claims a name and fails while it is in use, Open attaches to an existing
 * object, and Unlink removes the name, so each test that leaves a name behind has to unlink it at
 * its end.
 */
#include "platform/NamedObjects.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

using namespace cvp;

namespace {

// The process id keeps parallel test runs apart, since these names are shared by the whole system.
// The slashes and the space also put the encoding to work.
std::string UniqueName(const char* what) {
    return std::string("test://named objects/") + what + "_" + std::to_string(getpid());
}

}  // namespace

TEST(NamedObjects, PosixNamesAreSingleComponentsAndDistinct) {
    EXPECT_EQ(PosixObjectName("mmf://CvLogger_12_data"), "/cvp.mmf%3A%2F%2FCvLogger_12_data");
    EXPECT_NE(PosixObjectName("a/b"), PosixObjectName("a_b"));
    // The percent sign itself has to be encoded. Otherwise a%2Fb would pass through unchanged and
    // collide with the encoded form of a/b.
    EXPECT_NE(PosixObjectName("a%2Fb"), PosixObjectName("a/b"));
}

TEST(NamedObjects, SharedMemoryIsExclusiveAndPrivate) {
    std::string name = UniqueName("memory");
    TNamedSharedMemory a;
    ASSERT_TRUE(a.Create(name, 4096));
    struct stat st {};
    ASSERT_EQ(stat(("/dev/shm" + PosixObjectName(name)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    TNamedSharedMemory again;
    EXPECT_FALSE(again.Create(name, 4096));
    // Checked right after the failed Create, before another system call can change errno.
    EXPECT_EQ(errno, EEXIST);

    TNamedSharedMemory b;
    ASSERT_TRUE(b.Open(name));
    EXPECT_EQ(b.Size(), 4096u);
    static_cast<char*>(a.Map())[100] = 'x';
    // The two handles map the same pages, so a byte written through a is visible through b without
    // a copy.
    EXPECT_EQ(static_cast<char*>(b.Map())[100], 'x');
    EXPECT_TRUE(TNamedSharedMemory::Unlink(name));
    TNamedSharedMemory gone;
    EXPECT_FALSE(gone.Open(name));
}

// "Held" follows the life of the holding process, as a named mutex does.
TEST(NamedObjects, MutexIsHeldWhileItsHolderLives) {
    std::string name = UniqueName("mutex");
    EXPECT_FALSE(TNamedMutex::IsHeld(name));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TNamedMutex m;
        char ok = m.Create(name, true) ? 1 : 0;
        // The byte tells the parent that the mutex exists. Without it the parent could ask before
        // the child has created anything.
        [[maybe_unused]] ssize_t n = write(ready[1], &ok, 1);
        // The child must stay alive as the holder until it is killed. SIGKILL runs no destructors,
        // so the name is left behind as after a crash.
        pause();
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);
    EXPECT_TRUE(TNamedMutex::IsHeld(name));
    kill(child, SIGKILL);
    // The wait makes sure the child is really gone, since kill returns before the signal has taken
    // effect.
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(TNamedMutex::IsHeld(name)) << "a dead holder holds nothing";
    // The leftover of the dead holder is replaced by a new one.
    TNamedMutex m;
    EXPECT_TRUE(m.Create(name, true));
    EXPECT_TRUE(TNamedMutex::IsHeld(name));
    m.Close();
    EXPECT_FALSE(TNamedMutex::IsHeld(name));
    TNamedMutex::Unlink(name);
    close(ready[0]);
    close(ready[1]);
}

TEST(NamedObjects, SemaphoreWakesAcrossHandlesAndTimesOut) {
    std::string name = UniqueName("event");
    TNamedSemaphore a, b;
    ASSERT_TRUE(a.Create(name));
    TNamedSemaphore again;
    EXPECT_FALSE(again.Create(name));
    ASSERT_TRUE(b.Open(name));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(b.Wait(50), TNamedSemaphore::wrTimeout);
    // The bound is 5 ms under the timeout, to allow for differences between clocks and rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
    a.Post();
    a.Post();
    EXPECT_EQ(b.Wait(1000), TNamedSemaphore::wrSignaled);
    // Two posts and one wait leave a count of 1. Drain takes it, so the following wait of 0 ms
    // finds nothing.
    b.Drain();
    EXPECT_EQ(b.Wait(0), TNamedSemaphore::wrTimeout);
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        a.Post();
    });
    EXPECT_EQ(b.Wait(-1), TNamedSemaphore::wrSignaled);
    poster.join();
    EXPECT_TRUE(TNamedSemaphore::Unlink(name));
}
