#include "platform/CrashHandler.h"

#include "platform/Exception.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

using namespace cvp;

namespace cvp {
CVP_DECLARE_EXCEPTION(ECrashTest, Exception);
}

// External linkage, so that the frames carry the names.
[[gnu::noinline]] void ThrowUncaught() { throw cvp::ECrashTest("nobody catches this"); }
[[gnu::noinline]] void RaiseFatalSignal() {
    if (std::raise(SIGSEGV) != 0)  // checked, so the call is no tail call and keeps its frame
        std::abort();
}

namespace {

// The report of a child process that died: its file is named by the child's pid, so look for it.
std::string OnlyReportIn(const std::filesystem::path& folder) {
    std::string text;
    int count = 0;
    if (std::filesystem::exists(folder))
        for (auto& e : std::filesystem::directory_iterator(folder)) {
            ++count;
            text = test::ReadFileText(e.path());
            EXPECT_EQ(e.path().filename().string().rfind("CRASH_test_platform_", 0), 0u) << e.path();
        }
    EXPECT_EQ(count, 1);
    return text;
}

}  // namespace

// The death tests fork: the child writes into the folder that the parent made and then reads.
TEST(CrashHandlerDeathTest, AFatalSignalWritesTheStackIntoTheReportFolder) {
    test::TempDir dir;
    auto folder = dir / "made" / "on" / "crash";
    EXPECT_EXIT(
        {
            InstallCrashHandler(folder);
            RaiseFatalSignal();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    std::string report = OnlyReportIn(folder);
    EXPECT_NE(report.find("Fatal signal SIGSEGV"), std::string::npos) << report;
    EXPECT_NE(report.find("RaiseFatalSignal"), std::string::npos) << report;
}

TEST(CrashHandlerDeathTest, AnUncaughtExceptionIsReportedWithTheStackOfItsOrigin) {
    test::TempDir dir;
    EXPECT_EXIT(
        {
            InstallCrashHandler(dir.Path());
            std::thread(ThrowUncaught).join();  // nothing catches at the top of the thread
        },
        ::testing::KilledBySignal(SIGABRT), "");
    std::string report = OnlyReportIn(dir.Path());
    EXPECT_NE(report.find("Uncaught exception ECrashTest: nobody catches this"), std::string::npos) << report;
    EXPECT_NE(report.find("ThrowUncaught"), std::string::npos) << report;
    EXPECT_EQ(report.find("Fatal signal"), std::string::npos) << "reported twice: " << report;
}
