// CvLogger started by hand: an unknown transport, and a server without an owner fed by a buffer
// this test makes itself (records, then a damaged record, then SIGTERM).
#include "infrastructure/LogBuffer.h"
#include "infrastructure/SharedMemory.h"
#include "platform/NamedObjects.h"
#include "platform/Process.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

using namespace cvp;
using cvp::test::ReadinessBound;
using cvp::test::WaitFor;
namespace fs = std::filesystem;

namespace {

const std::string kServer = std::string(CVP_BIN_DIR) + "/CvLogger";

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
    EXPECT_EQ(test::ReadFileText(dir / "stderr.txt"), "CvLogger: Transport not defined\n");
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
    const auto bound = ReadinessBound(std::chrono::seconds(30));
    ASSERT_TRUE(WaitFor([&] { return TNamedMutex::IsHeld(stem + "_0"); },
                        static_cast<int>(std::chrono::milliseconds(bound).count())))
        << "CvLogger did not hold its mutex " << stem << "_0 within " << bound.count() << " s";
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
    ASSERT_TRUE(
        WaitFor([&] { return test::ReadFileText(dir / "log.txt").find("Damaged") != std::string::npos; }, 5000));
    EXPECT_EQ(WaitChild(pid, 300), -1) << "still running without an owner";

    kill(pid, SIGTERM);
    EXPECT_EQ(WaitChild(pid, 10000), 0);
    std::string text = test::ReadFileText(dir / "log.txt");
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

namespace {

// A buffer and event made by the test, as the client makes them, and servers started on it.
class HandFedServer : public CvLoggerCommandLine {
public:
    void SetUp() override {
        CvLoggerCommandLine::SetUp();
        FStem = "mmf://CvLoggerHandFed_" + std::to_string(getpid()) + "_" + std::to_string(++Serial());
        FShare = std::make_unique<TSharedMemory>(FStem + "_data", kLogBufferSize);
        ASSERT_TRUE(FShare->CreateMemory());
        ASSERT_TRUE(FEvent.Create(FStem + "_event"));
        FBuffer = FShare->MapMemory(true);
        ASSERT_NE(FBuffer, nullptr);
        FWriter = std::make_unique<TLogBufferWriter>(FBuffer);
    }
    void TearDown() override {
        for (pid_t pid : FPids)
            if (WaitChild(pid, 0) < 0) {
                kill(pid, SIGKILL);
                WaitChild(pid, -1);
            }
        FWriter.reset();
        FShare->Unlink();
        FShare.reset();
        FEvent.Close();
        TNamedSemaphore::Unlink(FStem + "_event");
        TNamedMutex::Unlink(FStem + "_0");
    }
    static int& Serial() {
        static int n = 0;
        return n;
    }

    // Starts CvLogger on the buffer (through sh when a shell prefix is given); stderr goes to a file.
    pid_t StartServer(const std::string& errFile, const std::string& shellPrefix = {}) {
        int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        TSpawnOptions opts;
        opts.StdErr = err;
        int error = 0;
        std::vector<std::string> args = {kServer, "-transport", "mmf", "-server", FStem};
        pid_t pid;
        if (shellPrefix.empty()) {
            pid = SpawnProcess(kServer, args, error, opts);
        } else {
            std::string line = shellPrefix + " exec \"$0\" \"$@\"";
            std::vector<std::string> sh = {"/bin/sh", "-c", line};
            sh.insert(sh.end(), args.begin(), args.end());
            pid = SpawnProcess("/bin/sh", sh, error, opts);
        }
        close(err);
        if (pid > 0) FPids.push_back(pid);
        return pid;
    }
    ::testing::AssertionResult WaitRunning() {
        const auto bound = ReadinessBound(std::chrono::seconds(30));
        if (WaitFor([&] { return TNamedMutex::IsHeld(FStem + "_0"); },
                    static_cast<int>(std::chrono::milliseconds(bound).count())))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "CvLogger did not hold its mutex " << FStem << "_0 within " << bound.count() << " s";
    }
    void Options(const std::string& file) {
        TLogFilePlainTextOptions options(file);
        ASSERT_TRUE(FWriter->WriteOptions(options, 0));
        FEvent.Post();
    }
    void Record(const std::string& text) {
        TLogInfo info;
        info.Level = ulogINFO;
        info.Value = text;
        info.Time = 46000.5;
        ASSERT_TRUE(FWriter->WriteRecord(info, 1000));
        FEvent.Post();
    }
    // An options record written by hand: class name and one text entry.
    void RawOptions(const std::string& className, int32_t kind, const std::string& name, int32_t ordinal) {
        uint32_t at = FWriter->Position();
        std::vector<uint8_t> bytes;
        auto putInt = [&](int32_t v) {
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        };
        auto putText = [&](const std::string& s) {
            putInt(static_cast<int32_t>(s.size()));
            bytes.insert(bytes.end(), s.begin(), s.end());
        };
        putInt(0);
        putInt(-1);
        putText(className);
        putInt(kind);
        putText(name);
        putInt(ordinal);
        putInt(0);
        std::memcpy(FBuffer + at, bytes.data(), bytes.size());
        // The writer goes on behind it: a record after it, then the state byte of this one last.
        FWriter = std::make_unique<TLogBufferWriter>(FBuffer, at + static_cast<uint32_t>(bytes.size()));
        FBuffer[at] = lrsComplete;
        FEvent.Post();
    }
    void Stop(pid_t pid) {
        kill(pid, SIGTERM);
        EXPECT_EQ(WaitChild(pid, 20000), 0);
        std::erase(FPids, pid);
    }

    std::string FStem;
    std::unique_ptr<TSharedMemory> FShare;
    TNamedSemaphore FEvent;
    uint8_t* FBuffer = nullptr;
    std::unique_ptr<TLogBufferWriter> FWriter;
    std::vector<pid_t> FPids;
};

}  // namespace

// A second server for a stem that has one ends at once with an error and leaves the buffer to the
// first, which goes on reading.
TEST_F(HandFedServer, SecondServerForATakenStemEndsAtOnce) {
    test::TempDir dir;
    Options((dir / "log.txt").string());
    pid_t first = StartServer((dir / "first.txt").string());
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitRunning());
    auto start = std::chrono::steady_clock::now();
    pid_t second = StartServer((dir / "second.txt").string());
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitChild(second, 5000), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(test::ReadFileText(dir / "second.txt"), "CvLogger: A log server runs already for " + FStem + "\n");
    for (int i = 0; i < 50; ++i) Record("after " + std::to_string(i));
    ASSERT_TRUE(
        WaitFor([&] { return test::ReadFileText(dir / "log.txt").find("after 49") != std::string::npos; }, 5000));
    EXPECT_TRUE(TNamedMutex::IsHeld(FStem + "_0")) << "the first server still runs";
    Stop(first);
    std::string text = test::ReadFileText(dir / "log.txt");
    for (int i = 0; i < 50; ++i)
        EXPECT_NE(text.find("INFO after " + std::to_string(i) + "\r\n"), std::string::npos) << i;
}

// Every kind of bad buffer content gets an ERROR line of the server. Options records that cannot
// be used are skipped (the records after them go on into the log); damage stops the reading.
TEST_F(HandFedServer, BadBufferContentGetsAnErrorLine) {
    struct TCase {
        const char* Name;
        std::function<void(HandFedServer&)> Spoil;
        const char* Error;
        bool ReadsOn;
    };
    const TCase cases[] = {
        {"unknown options class",
         [](HandFedServer& s) { s.RawOptions("TLogFileFancyOptions", TLogOptionProperty::tkInteger, "Count", 5); },
         " ERROR CVLOGGER,Unknown log options class \"TLogFileFancyOptions\"; the options record is ignored\r\n", true},
        {"FileName of the wrong type",
         [](HandFedServer& s) {
             s.RawOptions("TLogFilePlainTextOptions", TLogOptionProperty::tkInteger, "FileName", 5);
         },
         " ERROR CVLOGGER,Log options TLogFilePlainTextOptions: the property \"FileName\" as an integer is not known; "
         "the options record is ignored\r\n",
         true},
        {"wrap marker in the middle",
         [](HandFedServer& s) {
             s.FBuffer[s.FWriter->Position()] = lrsWrap;
             s.FEvent.Post();
         },
         " ERROR CVLOGGER,Damaged log record at offset", false},
        {"buffer cut shorter",
         [](HandFedServer& s) {
             // The server's reader must not touch the pages that are gone.
             int fd = open(("/dev/shm" + PosixObjectName(s.FStem + "_data")).c_str(), O_RDWR | O_CLOEXEC);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(ftruncate(fd, 4096), 0);
             close(fd);
             s.FEvent.Post();
         },
         " ERROR CVLOGGER,The log buffer has shrunk to 4096 bytes; the rest of the buffer is not read\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (&c != &cases[0]) {
            TearDown();
            SetUp();
        }
        test::TempDir dir;
        Options((dir / "log.txt").string());
        pid_t pid = StartServer((dir / "err.txt").string());
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitRunning());
        Record("before");
        ASSERT_TRUE(
            WaitFor([&] { return test::ReadFileText(dir / "log.txt").find("before") != std::string::npos; }, 5000));
        c.Spoil(*this);
        ASSERT_TRUE(WaitFor(
            [&] { return test::ReadFileText(dir / "log.txt").find("ERROR CVLOGGER") != std::string::npos; }, 5000))
            << test::ReadFileText(dir / "log.txt");
        // a server that reads on writes the next record; one that stopped reading still runs
        if (c.ReadsOn) {
            Record("after");
            EXPECT_TRUE(WaitFor(
                [&] { return test::ReadFileText(dir / "log.txt").find("INFO after\r\n") != std::string::npos; }, 5000))
                << "the record after the error was not written";
        }
        EXPECT_EQ(WaitChild(pid, 0), -1) << "the server still runs";
        Stop(pid);
        std::string text = test::ReadFileText(dir / "log.txt");
        auto error = text.find(c.Error);
        EXPECT_NE(error, std::string::npos) << text;
        EXPECT_LT(text.find("INFO before"), error);
        if (c.ReadsOn) {
            EXPECT_GT(text.find("INFO after\r\n"), error) << text;
            EXPECT_NE(text.find("INFO after\r\n"), std::string::npos) << text;
        }
    }
}

// The buffer cut shorter while the server is in the middle of a read pass (and made whole again at
// once): the server does not die of the pages that went away; it says the buffer was cut and ends
// normally when closed, removing its names. The record the reader is in at the cut (records of
// 8 000 bytes lie over two or three pages) is not written torn, its text and time zeros where its
// pages went: the error line says how many were left out.
TEST_F(HandFedServer, ABufferCutDuringAReadPassEndsTheReadingWithAnErrorLine) {
    for (const std::size_t size : {std::size_t{1}, std::size_t{8000}}) {
        SCOPED_TRACE(size);
        // A loaded machine may run the reader's whole pass before this thread sees it start: then
        // the pass is taken again with a new server.
        for (int attempt = 0;; ++attempt) {
            if (size != 1 || attempt > 0) {
                TearDown();
                SetUp();
            }
            test::TempDir dir;
            Options((dir / "log.txt").string());
            pid_t pid = StartServer((dir / "err.txt").string());
            ASSERT_GT(pid, 0);
            ASSERT_TRUE(WaitRunning());
            // A long pass: the buffer filled with records at once.
            TLogInfo info;
            info.Level = ulogINFO;
            info.Value = std::string(size, 'r');
            info.Time = 46000.5;
            const uint32_t start = FWriter->Position();
            while (FWriter->Position() < kLogBufferEnd - 64 - size && FWriter->WriteRecord(info, 0)) {}
            const uint32_t end = FWriter->Position();
            auto readerAt = [&] { return __atomic_load_n(reinterpret_cast<uint32_t*>(FBuffer), __ATOMIC_ACQUIRE); };
            FEvent.Post();
            // Cut as soon as the reader is under way (its offset, the buffer's first word, has moved on).
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (readerAt() <= start && std::chrono::steady_clock::now() < until) {}
            if (readerAt() >= end && attempt < 9) {
                Stop(pid);
                continue;
            }
            EXPECT_LT(readerAt(), end) << "the pass ended before the cut";
            const std::string path = "/dev/shm" + PosixObjectName(FStem + "_data");
            int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(ftruncate(fd, 4096), 0);
            auto errorLine = [&] {
                return test::ReadFileText(dir / "log.txt").find("ERROR CVLOGGER") != std::string::npos;
            };
            WaitFor([&] { return errorLine() || WaitChild(pid, 0) >= 0; }, 5000);
            ASSERT_EQ(ftruncate(fd, kLogBufferSize), 0);
            close(fd);
            ASSERT_EQ(WaitChild(pid, 0), -1) << "the server ended: " << test::ReadFileText(dir / "err.txt");
            Stop(pid);
            const std::string text = test::ReadFileText(dir / "log.txt");
            std::size_t records = 0;
            for (std::size_t at = 0, eol; (eol = text.find("\r\n", at)) != std::string::npos; at = eol + 2) {
                const std::string line = text.substr(at, eol - at);
                if (line.find(" INFO ") == std::string::npos) continue;
                ++records;
                EXPECT_EQ(line.substr(0, 23), "09.12.2025 12:00:00.000") << "a record with a torn time";
                EXPECT_EQ(line.size() - line.find_last_not_of('r') - 1, size) << "a record with a torn text";
            }
            EXPECT_GT(records, 0u) << "the cut came before any record was read";
            const std::size_t error = text.find(" ERROR CVLOGGER,The log buffer ");
            ASSERT_NE(error, std::string::npos) << text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
            const std::string line = text.substr(error, text.find("\r\n", error) - error);
            EXPECT_TRUE(
                std::regex_search(line, std::regex(" ERROR CVLOGGER,The log buffer was cut shorter while it was "
                                                   "read; (1 record read at the cut, not whole, is not written; )?"
                                                   "the rest of the buffer is not read$")) ||
                line.find(" ERROR CVLOGGER,The log buffer has shrunk to 4096 bytes") != std::string::npos)
                << line;
            EXPECT_FALSE(TNamedMutex::IsHeld(FStem + "_0"));
            break;
        }
    }
}

// A buffer of the wrong size is refused with what is wrong with it.
TEST_F(HandFedServer, BufferOfTheWrongSizeIsRefusedSayingWhy) {
    test::TempDir dir;
    std::string stem = FStem + "_small";
    TNamedSharedMemory small;
    ASSERT_TRUE(small.Create(stem + "_data", 4096));
    TNamedSemaphore event;
    ASSERT_TRUE(event.Create(stem + "_event"));
    int err = open((dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    TSpawnOptions opts;
    opts.StdErr = err;
    int error = 0;
    pid_t pid = SpawnProcess(kServer, {kServer, "-transport", "mmf", "-server", stem}, error, opts);
    close(err);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitChild(pid, 10000), 1);
    EXPECT_EQ(test::ReadFileText(dir / "err.txt"),
              "CvLogger: Can not open the log buffer " + stem + "_data: it has 4096 bytes instead of 2097152\n");
    TNamedSharedMemory::Unlink(stem + "_data");
    TNamedSemaphore::Unlink(stem + "_event");
}

// Records that cannot be written (here the file may not grow past 2 KiB) are counted, and the
// count is said at the end.
TEST_F(HandFedServer, RecordsThatCannotBeWrittenAreCounted) {
    test::TempDir dir;
    Options((dir / "log.txt").string());
    pid_t pid = StartServer((dir / "err.txt").string(), "trap '' XFSZ; ulimit -f 4;");
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitRunning());
    const int count = 200;
    for (int i = 0; i < count; ++i) Record("record " + std::to_string(i) + " " + std::string(40, 'x'));
    Stop(pid);  // the server's end reads the buffer out
    std::string text = test::ReadFileText(dir / "log.txt");
    EXPECT_EQ(text.size(), 2048u);
    // Whole lines in the file: the records written, the rest (and the end's lines) lost.
    int lines = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
    int lost = count + 2 - lines;  // + "Owner process terminated unexpectedly" + the count itself
    EXPECT_EQ(test::ReadFileText(dir / "err.txt"),
              "CvLogger: " + std::to_string(lost - 1) + " log records could not be written and are lost\n");
}
