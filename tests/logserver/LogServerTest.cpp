// CvLogger in two processes: logtransport_client logs through Log with the log server, and the
// tests read what the server wrote.
#include "platform/NamedObjects.h"
#include "platform/Process.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

using namespace cvp;
using cvp::test::WaitFor;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> Split(const std::string& text, const std::string& eol) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto end = text.find(eol, pos);
        if (end == std::string::npos) {
            out.push_back("UNTERMINATED:" + text.substr(pos));
            break;
        }
        out.push_back(text.substr(pos, end - pos));
        pos = end + eol.size();
    }
    return out;
}

// The line after its time stamp (which must be there).
std::string Body(const std::string& line) {
    static const std::regex stamp(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\.\d{3})");
    EXPECT_TRUE(std::regex_search(line, stamp)) << line;
    return line.size() > 23 ? line.substr(23) : line;
}

std::string Record(int i, std::size_t size) {
    std::string text = "record " + std::to_string(i) + " ";
    if (text.size() < size) text.append(size - text.size(), 'x');
    return " INFO Client " + text;
}

const char* const kStarted = "  ----- Started [x64] ----------------------------------------------------------";
const char* const kFinished = "  ----- Finished ---------------------------------------------------------------";
const char* const kUnexpected = " ERROR CVLOGGER,Owner process terminated unexpectedly";

// One run of the client in a home folder of its own.
class LogServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        FHomeDir = std::make_unique<test::TempDir>();
        FHome = FHomeDir->Path();
        setenv("HOME", FHome.c_str(), 1);
        setenv("XDG_DATA_HOME", (FHome / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (FHome / "config").c_str(), 1);
        fs::create_directories(FHome / "bin");
        std::string path = (FHome / "bin").string() + ":/usr/bin:/bin";
        setenv("PATH", path.c_str(), 1);
    }
    void TearDown() override {
        if (FPid > 0 && WaitChild(FPid, 0) < 0) {
            kill(FPid, SIGKILL);
            WaitChild(FPid, -1);
        }
    }

    fs::path Logs() const { return FHome / "logtransport_client" / "Logs"; }
    fs::path Stdout() const { return FHome / "stdout.txt"; }

    void Start(const std::vector<std::string>& steps) {
        std::string program = std::string(CVP_BIN_DIR) + "/logtransport_client";
        std::vector<std::string> args = {program};
        args.insert(args.end(), steps.begin(), steps.end());
        int out = open(Stdout().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(out, 0);
        TSpawnOptions opts;
        opts.StdOut = out;
        int error = 0;
        FPid = SpawnProcess(program, args, error, opts);
        close(out);
        ASSERT_GT(FPid, 0) << error;
    }

    // The shared name the server holds while it runs.
    fs::path AliveName() const {
        std::string stem = "mmf://CvLogger_" + std::to_string(FPid);
        return "/dev/shm" + PosixObjectName(stem + "_" + std::to_string(FPid));
    }
    fs::path DataName() const {
        return "/dev/shm" + PosixObjectName("mmf://CvLogger_" + std::to_string(FPid) + "_data");
    }

    // Waits for the client to end normally and the server after it.
    void WaitEnd() {
        ASSERT_EQ(WaitChild(FPid, 60000), 0);
        WaitServerEnded();
    }
    void WaitServerEnded() {
        EXPECT_TRUE(WaitFor([&] { return !fs::exists(AliveName()) && !fs::exists(DataName()); }, 20000))
            << "the server did not end and remove its names";
    }

    fs::path LogFile() const {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(Logs(), ec))
            if (e.path().filename().string().rfind("LOG_logtransport_client_", 0) == 0) return e.path();
        return {};
    }

    std::unique_ptr<test::TempDir> FHomeDir;
    fs::path FHome;
    pid_t FPid = -1;
};

std::vector<std::string> Bodies(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(Body(l));
    return out;
}

}  // namespace

// Modes 3 (file) and 4 (console): the command line, "Started", every record in order, "Finished",
// and nothing else: the AUX "success" is not written and the end is not taken as unexpected.
TEST_F(LogServerTest, FileAndConsoleModesWriteEveryRecordInOrder) {
    struct TCase {
        const char* Switch;
        bool Console;
    };
    for (TCase c : {TCase{"-log", false}, TCase{"-log2", true}}) {
        SCOPED_TRACE(c.Switch);
        SetUp();
        Start({c.Switch, "n:300:40", "finish"});
        WaitEnd();
        std::vector<std::string> lines =
            c.Console ? Split(test::ReadFileText(Stdout()), "\n") : Split(test::ReadFileText(LogFile()), "\r\n");
        ASSERT_EQ(lines.size(), 303u);
        std::vector<std::string> b = Bodies(lines);
        EXPECT_EQ(b[0], "  " + std::string(CVP_BIN_DIR) + "/logtransport_client " + c.Switch);
        EXPECT_EQ(b[1], kStarted);
        for (int i = 0; i < 300; ++i) ASSERT_EQ(b[2 + i], Record(i, 40));
        EXPECT_EQ(b[302], kFinished);
        if (c.Console) {
            EXPECT_TRUE(LogFile().empty()) << "the console mode writes no file";
        }
        TearDown();
    }
}

// A record carries at most 8192 bytes of text with its source; a long source is cut first, so that
// it leaves the text all but 512 bytes.
TEST_F(LogServerTest, ALongTextIsCutWithinTheRecordAndALongSourceFirst) {
    Start({"-log", "n:1:8185", "n:1:9000", "s:9000:100", "s:9000:9000", "finish"});
    WaitEnd();
    std::vector<std::string> b = Bodies(Split(test::ReadFileText(LogFile()), "\r\n"));
    ASSERT_EQ(b.size(), 7u);
    const std::string longSource = " INFO " + std::string(511, 's') + " ";
    EXPECT_EQ(b[2], Record(0, 8185)) << "a text that fills the record with its source is written whole";
    EXPECT_EQ(b[3], Record(0, 9000).substr(0, std::string(" INFO ").size() + 8192))
        << "a longer text is cut with its source to 8192 bytes";
    EXPECT_EQ(b[4], longSource + Record(0, 100).substr(std::string(" INFO Client ").size()))
        << "a long source is cut, the text written whole";
    EXPECT_EQ(b[5], longSource + Record(0, 9000).substr(std::string(" INFO Client ").size(), 8192 - 512))
        << "a long source leaves the text 8192 - 512 bytes";
}

// 6 MB through the 2 MiB buffer, faster than the server writes them through to the disk.
TEST_F(LogServerTest, RingBufferWrapsWithoutLosingRecords) {
    Start({"-log", "n:3000:2000", "finish"});
    WaitEnd();
    std::vector<std::string> b = Bodies(Split(test::ReadFileText(LogFile()), "\r\n"));
    ASSERT_EQ(b.size(), 3003u);
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(b[2 + i], Record(i, 2000)) << i;
    EXPECT_EQ(b.back(), kFinished);
}

// A program that logs a million records and ends at once loses none of them: the server writes
// everything out before it stops.
TEST_F(LogServerTest, MillionRecordsOfAProgramThatExitsAtOnceAllArrive) {
    const int count = 1000000;
    Start({"-log", "n:" + std::to_string(count) + ":64", "exit"});
    ASSERT_EQ(WaitChild(FPid, 60000), 0);
    WaitServerEnded();
    std::string text = test::ReadFileText(LogFile());
    std::size_t pos = 0;
    int found = 0;
    for (int i = 0; i < count; ++i) {
        std::string r = Record(i, 64) + "\r\n";
        std::size_t at = text.find(r, pos);
        if (at == std::string::npos) break;
        pos = at + r.size();
        ++found;
    }
    EXPECT_EQ(found, count);
    EXPECT_NE(text.find(kUnexpected, pos), std::string::npos) << "the end without \"success\" is noted after them";
    EXPECT_EQ(text.find("lost"), std::string::npos);
}

TEST_F(LogServerTest, KilledOwnerIsReportedAfterItsRecords) {
    Start({"-log", "n:10:0", "hang"});
    ASSERT_TRUE(WaitFor([&] { return test::ReadFileText(LogFile()).find("record 9 ") != std::string::npos; }, 20000));
    kill(FPid, SIGKILL);
    WaitChild(FPid, -1);
    WaitServerEnded();
    std::vector<std::string> b = Bodies(Split(test::ReadFileText(LogFile()), "\r\n"));
    ASSERT_EQ(b.size(), 13u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(b[2 + i], Record(i, 0));
    EXPECT_EQ(b[12], kUnexpected);
}

// Mode 2: nothing is written while the owner runs; "save" writes the kept records (a target outside
// the log folder is refused); a normal end drops the rest, an unexpected one saves the last 1000
// records and every level-0 record to the log file.
TEST_F(LogServerTest, MemoryModeSavesOnCommandAndOnUnexpectedEnd) {
    fs::path saved = Logs() / "saved.txt";
    test::TempDir elsewhere;
    fs::path outside = elsewhere / "outside.txt";
    Start({"memory", "n:5:0", "aux:{\"save\":\"" + saved.string() + "\"}", "n:3:0",
           "aux:{\"save\":\"" + outside.string() + "\"}", "finish"});
    WaitEnd();
    std::vector<std::string> b = Bodies(Split(test::ReadFileText(saved), "\r\n"));
    ASSERT_EQ(b.size(), 6u);
    EXPECT_EQ(b[0], kStarted);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(b[1 + i], Record(i, 0));
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_TRUE(LogFile().empty()) << "a normal end saves nothing";

    SetUp();
    Start({"memory", "w:2", "n:1005:0", "exit"});
    ASSERT_EQ(WaitChild(FPid, 60000), 0);
    WaitServerEnded();
    b = Bodies(Split(test::ReadFileText(LogFile()), "\r\n"));
    ASSERT_EQ(b.size(), 1003u);
    EXPECT_EQ(b[0], kStarted);
    EXPECT_EQ(b[1], "  plain 0");
    EXPECT_EQ(b[2], "  plain 1");
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(b[3 + i], Record(i + 5, 0));
}

// A second connection to the running server (Log::MoveToPath) goes on where the first stopped:
// every record arrives once, the later ones in the new file, in order.
TEST_F(LogServerTest, MoveToPathKeepsTheServerReadingInStep) {
    fs::path moved = Logs() / "moved.txt";
    Start({"-log", "n:400:100", "move:" + moved.string(), "w:400", "finish"});
    WaitEnd();
    std::string before = test::ReadFileText(LogFile());
    std::vector<std::string> b = Bodies(Split(test::ReadFileText(moved), "\r\n"));
    ASSERT_GE(b.size(), 401u);
    for (int i = 0; i < 400; ++i) ASSERT_EQ(b[b.size() - 401 + i], "  plain " + std::to_string(i));
    EXPECT_EQ(b.back(), kFinished);
    std::string after = test::ReadFileText(moved);
    for (int i = 0; i < 400; ++i) {
        std::string r = Record(i, 100) + "\r\n";
        EXPECT_TRUE(before.find(r) != std::string::npos || after.find(r) != std::string::npos) << i;
    }
    EXPECT_EQ(after.find(kUnexpected), std::string::npos);
}

// "pack" zips the listed files of the log folder at the server's end and shows the archive in the
// file manager; names and targets outside the log folder are refused.
TEST_F(LogServerTest, PackZipsLogFilesAndRevealsTheArchive) {
    fs::create_directories(Logs());
    std::ofstream(Logs() / "a.txt") << "alpha";
    std::ofstream(FHome / "escape.txt") << "secret";
    fs::path reveal = FHome / "reveal.txt";
    fs::path fake = FHome / "bin" / "dbus-send";
    std::ofstream(fake) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << reveal.string() << "'\n";
    fs::permissions(fake, fs::perms::owner_all);

    std::string logs = Logs().string();
    Start({"-log",
           "aux:{\"pack\":{\"folder\":\"" + logs + "\",\"files\":[\"a.txt\",\"missing.txt\",\"../../escape.txt\"]," +
               "\"destination\":\"" + logs + "/arch\"}}",
           "finish"});
    WaitEnd();
    fs::path archive;
    for (const auto& e : fs::directory_iterator(Logs()))
        if (e.path().extension() == ".zip") archive = e.path();
    ASSERT_FALSE(archive.empty());
    EXPECT_TRUE(
        std::regex_match(archive.filename().string(), std::regex(R"(arch_\d\d \d\d \d\d \d\d \d\d \d\d \d+\.zip)")))
        << archive;
    int err = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &err);
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(zip_get_num_entries(z, 0), 1);
    EXPECT_STREQ(zip_get_name(z, 0, 0), "a.txt");
    zip_file_t* f = zip_fopen_index(z, 0, 0);
    char buf[16] = {};
    EXPECT_EQ(zip_fread(f, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "alpha");
    zip_fclose(f);
    zip_close(z);
    std::string shown = test::ReadFileText(reveal);
    EXPECT_NE(shown.find("org.freedesktop.FileManager1.ShowItems"), std::string::npos);
    EXPECT_NE(shown.find("array:string:file://"), std::string::npos) << shown;
    EXPECT_NE(shown.find("arch_"), std::string::npos) << shown;

    // Packing into a folder outside the log folder does nothing.
    test::TempDir elsewhere;
    SetUp();
    fs::create_directories(Logs());
    std::ofstream(Logs() / "a.txt") << "alpha";
    logs = Logs().string();
    Start({"-log",
           "aux:{\"pack\":{\"folder\":\"" + logs + "\",\"files\":[\"a.txt\"],\"destination\":\"" +
               (elsewhere / "arch").string() + "\"}}",
           "finish"});
    WaitEnd();
    EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
}

// AUX records are commands, never lines: {"success":false} marks a normal end too, a "pack"
// without "files" cancels the pending one, and text that is no JSON is dropped.
TEST_F(LogServerTest, AuxCommandEdgeCases) {
    fs::create_directories(Logs());
    std::ofstream(Logs() / "a.txt") << "alpha";
    std::string logs = Logs().string();
    Start({"-log", "aux:{\"success\":false}",
           "aux:{\"pack\":{\"folder\":\"" + logs + "\",\"files\":[\"a.txt\"],\"destination\":\"" + logs + "/arch\"}}",
           "aux:{\"pack\":{}}", "aux:not json {", "n:1:0", "exit"});
    ASSERT_EQ(WaitChild(FPid, 60000), 0);
    WaitServerEnded();
    std::vector<std::string> b = Bodies(Split(test::ReadFileText(LogFile()), "\r\n"));
    ASSERT_EQ(b.size(), 3u);  // command line, "Started", the record: no AUX line, no "unexpected"
    EXPECT_EQ(b[1], kStarted);
    EXPECT_EQ(b[2], Record(0, 0));
    for (const auto& e : fs::directory_iterator(Logs())) EXPECT_NE(e.path().extension(), ".zip") << e.path();
}
