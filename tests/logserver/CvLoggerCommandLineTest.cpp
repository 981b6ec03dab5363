// CvLogger started by hand: an unknown transport, and a server without an owner fed by a buffer
// this test makes itself (records, then a damaged record, then SIGTERM).
#include "infrastructure/LogBuffer.h"
#include "infrastructure/SharedMemory.h"
#include "platform/NamedObjects.h"
#include "platform/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

using namespace cvp;
namespace fs = std::filesystem;

namespace {

const std::string kServer = std::string(CVP_BIN_DIR) + "/CvLogger";

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The server reads no user folder; they point into a fresh folder all the same.
class CvLoggerCommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) setenv(v, FHome.Path().c_str(), 1);
    }
    test::TempDir FHome;
};

}  // namespace

TEST_F(CvLoggerCommandLine, UnknownTransportEndsTheProgram) {
    test::TempDir dir;
    int err = open((dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    TSpawnOptions opts;
    opts.StdErr = err;
    int error = 0;
    pid_t pid = SpawnProcess(kServer, {kServer, "-transport", "pipe", "-server", "x"}, error, opts);
    close(err);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitChild(pid, 10000), 1);
    EXPECT_EQ(ReadFile(dir / "stderr.txt"), "CvLogger: Transport not defined\n");
}

// Without "-pid" nothing watches an owner: the server runs until it is closed, then notes the
// missing "success". A damaged record stops the reading with an error line.
TEST_F(CvLoggerCommandLine, ServerWithoutOwnerRunsUntilClosed) {
    test::TempDir dir;
    std::string stem = "mmf://CvLoggerCmdTest_" + std::to_string(getpid());
    TSharedMemory share(stem + "_data", kLogBufferSize);
    ASSERT_TRUE(share.CreateMemory());
    TNamedSemaphore event;
    ASSERT_TRUE(event.Create(stem + "_event"));
    uint8_t* buffer = share.MapMemory(true);
    ASSERT_NE(buffer, nullptr);
    TLogBufferWriter writer(buffer);
    TLogFilePlainTextOptions options((dir / "log.txt").string());
    ASSERT_TRUE(writer.WriteOptions(options, 0));

    int error = 0;
    pid_t pid = SpawnProcess(kServer, {kServer, "-transport", "mmf", "-server", stem}, error);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitFor([&] { return TNamedMutex::IsHeld(stem + "_0"); }, 5000));
    TLogInfo info;
    info.Level = ulogWARNING;
    info.Value = "first";
    info.Time = 46000.5;
    ASSERT_TRUE(writer.WriteRecord(info, 1000));
    // A record whose text count runs past the buffer end.
    uint32_t damaged = writer.Position();
    info.Value = "second";
    ASSERT_TRUE(writer.WriteRecord(info, 1000));
    int32_t huge = 0x7FFFFFF0;
    std::memcpy(buffer + damaged + 16, &huge, 4);
    event.Post();
    ASSERT_TRUE(WaitFor([&] { return ReadFile(dir / "log.txt").find("Damaged") != std::string::npos; }, 5000));
    EXPECT_EQ(WaitChild(pid, 300), -1) << "still running without an owner";

    kill(pid, SIGTERM);
    EXPECT_EQ(WaitChild(pid, 10000), 0);
    std::string text = ReadFile(dir / "log.txt");
    std::string damagedLine = " ERROR CVLOGGER,Damaged log record at offset " + std::to_string(damaged);
    auto first = text.find("09.12.2025 12:00:00.000 WARNING first\r\n");
    auto bad = text.find(damagedLine);
    auto end = text.find(" ERROR CVLOGGER,Owner process terminated unexpectedly\r\n");
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_NE(bad, std::string::npos) << text;
    EXPECT_NE(end, std::string::npos) << text;
    EXPECT_LT(first, bad);
    EXPECT_LT(bad, end);
    EXPECT_EQ(text.find("second"), std::string::npos);
    // The server removed the names at its end.
    EXPECT_FALSE(TNamedMutex::IsHeld(stem + "_0"));
    TSharedMemory again(stem + "_data", kLogBufferSize);
    EXPECT_FALSE(again.OpenMemory());
}
