/*
 * Checks logging from the text of one record up to the process-wide facade. The file tests share
 * one path: they write through a TLogger or Log, close it with Init(nullptr), Log::Finalize or the
 * end of a TLogSession, then split the file with Lines and compare Body, which drops the time
 * stamp. Closing comes before reading, so that records still on their way have reached the file.
 * The facade keeps its state for the whole process and its folder lies below a temporary HOME, so
 * FacadeTest clears that folder before a test and finalizes the log after it.
 */
#include "infrastructure/CvLogs.h"

#include "platform/DateTime.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <limits>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <thread>

#include <unistd.h>

using namespace cvp;

namespace {

// Splits the file at CRLF. A tail without CRLF comes back marked, so that a record cut short fails
// the comparison instead of passing as a line. A file that is absent or empty gives no lines.
std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto end = text.find("\r\n", pos);
        if (end == std::string::npos) {
            out.push_back("UNTERMINATED:" + text.substr(pos));
            break;
        }
        out.push_back(text.substr(pos, end - pos));
        // Steps over both bytes of the CRLF: for "a\r\nb" the first line ends at 1 and the search
        // goes on at 3, where "b" is then reported as unterminated.
        pos = end + 2;
    }
    return out;
}

// The line without its time stamp "dd.mm.yyyy hh:nn:ss.zzz" (checked).
std::string Body(const std::string& line) {
    static const std::regex stamp(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\.\d{3})");
    EXPECT_TRUE(std::regex_search(line, stamp)) << line;
    // The stamp takes 10 + 1 + 12 = 23 characters. The blank after it stays, so expected bodies
    // begin with one space, or with two when the record has no level name. A shorter line is
    // returned whole, because substr would throw on a start beyond its end.
    return line.size() > 23 ? line.substr(23) : line;
}

// Options for a logger that writes plain text to the given file. The default verbosity lets debug
// and trace records through; tests of the filter pass their own.
std::unique_ptr<TLoggerOptions> FileOptions(const std::filesystem::path& file, TLogVerbosity v = lvDebug) {
    auto o = std::make_unique<TLoggerOptions>();
    o->Server = "file://";
    o->Verbosity = v;
    o->Log = std::make_unique<TLogFilePlainTextOptions>(file.string());
    return o;
}

// One home folder for the whole test program: the log folder is computed once per process.
const std::filesystem::path& Home() {
    // Function-local statics are initialised once and in this order, so the folder exists before
    // its path goes into HOME, and later calls only return the path.
    static test::TempDir home;
    static bool set = (setenv("HOME", home.Path().c_str(), 1), true);
    (void)set;
    return home.Path();
}
// Before any test runs, so that no test writes into the real home folder.
const bool kHomeSet = !Home().empty();

class FacadeTest : public ::testing::Test {
protected:
    // The folder is named after the test program and shared by the facade tests. Removing it first
    // lets a test conclude from a file's existence that it made the file itself.
    void SetUp() override { std::filesystem::remove_all(Home() / "test_infrastructure"); }
    // Also closes the log when an ASSERT left the test early. Tests that finalize themselves come
    // through here a second time.
    void TearDown() override { Log::Finalize(); }
    std::filesystem::path Folder() const { return Home() / "test_infrastructure" / "Logs"; }
};

}  // namespace

TEST(TLogInfo, LineForms) {
    TLogInfo info;
    info.Time = EncodeDateTime({2024, 3, 9, 14, 5, 7, 45});
    info.Value = "text";
    // With neither level nor thread the two separators remain, which gives the two spaces before
    // the text. The 45 milliseconds are padded to 045.
    EXPECT_EQ(info.AsString(), "09.03.2024 14:05:07.045  text");
    info.Level = ulogINFO;
    info.ThreadID = 77;
    EXPECT_EQ(info.AsString(), "09.03.2024 14:05:07.045 INFO [77]: text");
    info.ThreadName = "Worker";
    info.Level = ulogAUXILIARY;
    // A named thread puts its name before the id inside the same brackets.
    EXPECT_EQ(info.AsString(), "09.03.2024 14:05:07.045 AUX [Worker,77]: text");
    const char* names[] = {"", "AUX", "TRACE", "DEBUG", "INFO", "WARNING", "ERROR", "FATAL"};
    for (uint8_t l = 0; l <= 7; ++l) EXPECT_STREQ(LogLevelName(l), names[l]);
}

// A record time from outside that is no date is marked, never decoded.
TEST(TLogInfo, TimeThatIsNoDateIsMarked) {
    TLogInfo info;
    // No thread id is set, so these lines have neither brackets nor a colon after the level.
    info.Level = ulogINFO;
    info.Value = "text";
    // The rows meet at both edges of the calendar. 2958465.5 is noon of the last day of 9999, and
    // 2958466.0, the midnight after it, is already marked. Below zero the whole part still names
    // the day and the fraction counts forward from it: -693593.5 is noon of day -693593, the first
    // day of year 1.
    struct {
        const char* Name;
        double Time;
        const char* Line;
    } const rows[] = {
        {"NaN", std::numeric_limits<double>::quiet_NaN(), "??.??.???? ??:??:??.??? INFO text"},
        {"infinity", std::numeric_limits<double>::infinity(), "??.??.???? ??:??:??.??? INFO text"},
        {"minus infinity", -std::numeric_limits<double>::infinity(), "??.??.???? ??:??:??.??? INFO text"},
        {"huge", 1e300, "??.??.???? ??:??:??.??? INFO text"},
        {"beyond 9999", 2958466.0, "??.??.???? ??:??:??.??? INFO text"},
        {"before year 1", -693594.5, "??.??.???? ??:??:??.??? INFO text"},
        {"last day of 9999", 2958465.5, "31.12.9999 12:00:00.000 INFO text"},
        {"first day of year 1", -693593.5, "01.01.0001 12:00:00.000 INFO text"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        info.Time = row.Time;
        EXPECT_EQ(info.AsString(), row.Line);
    }
}

namespace {
// A record told apart by its text alone; time and thread keep their defaults.
TLogInfo Rec(const std::string& text) {
    TLogInfo v;
    v.Level = ulogINFO;
    v.Value = text;
    return v;
}
// Looks at the first count entries only: the count from TakeAll, not the vector's size, says how
// much of the batch is valid.
std::vector<std::string> Texts(const std::vector<TLogInfo>& batch, std::size_t count) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < count; ++i) out.push_back(batch[i].Value);
    return out;
}
}  // namespace

TEST(TLoggerQueue, BatchesHandedBackKeepOrderAndShowNoOldRecords) {
    TLoggerQueue q;
    std::vector<TLogInfo> batch;
    // Starts with a wrong value, so that a TakeAll that forgets to set the count is noticed.
    std::size_t count = 99;
    EXPECT_TRUE(q.Enqueue(Rec(std::string(300, 'x'))));  // into the empty queue: wake the reader
    EXPECT_FALSE(q.Enqueue(Rec("x2")));
    for (const char* t : {"x3", "x4", "x5"}) q.Enqueue(Rec(t));
    TLogInfo one;
    // Takes the oldest record singly, so the TakeAll that follows has to begin at "x2" and must
    // not deliver the long text again.
    ASSERT_TRUE(q.Dequeue(one));
    EXPECT_EQ(one.Value, std::string(300, 'x'));
    q.TakeAll(batch, count);
    EXPECT_EQ(Texts(batch, count), (std::vector<std::string>{"x2", "x3", "x4", "x5"}));
    // The written batch goes back as room: the next records land in its slots.
    EXPECT_TRUE(q.Enqueue(Rec("y1")));
    q.Enqueue(Rec("y2"));
    EXPECT_EQ(q.Count(), 2u);
    q.TakeAll(batch, count);
    EXPECT_EQ(Texts(batch, count), (std::vector<std::string>{"y1", "y2"}));
    // Taking from an empty queue must report 0, although the vector was filled by the call before.
    q.TakeAll(batch, count);
    EXPECT_EQ(count, 0u);
    // Single and batched reading are mixed once more, now after an empty batch: no slot of an
    // earlier batch may come out before "z".
    q.Enqueue(Rec("z"));
    ASSERT_TRUE(q.Dequeue(one));
    EXPECT_EQ(one.Value, "z");
    EXPECT_FALSE(q.Dequeue(one));
    EXPECT_EQ(q.Count(), 0u);
}

TEST(TLoggerQueue, ABurstDoesNotKeepItsMemory) {
    TLoggerQueue q;
    // More records than the queue may keep room for, so the storage has to grow beyond the limit.
    const std::size_t burst = TLoggerQueue::kKeptSlots + 1000;
    for (std::size_t i = 0; i < burst; ++i) q.Enqueue(Rec(std::to_string(i)));
    std::vector<TLogInfo> batch, other;
    std::size_t count = 0;
    q.TakeAll(batch, count);
    ASSERT_EQ(count, burst);
    EXPECT_EQ(batch[burst - 1].Value, std::to_string(burst - 1));
    q.TakeAll(batch, count);  // hands the burst's slots back
    q.Enqueue(Rec("after"));
    // Receives the storage the queue used after the burst's slots came back. Its capacity
    // therefore shows whether the queue held on to the oversized vector.
    q.TakeAll(other, count);
    EXPECT_EQ(Texts(other, count), std::vector<std::string>{"after"});
    EXPECT_LE(other.capacity(), TLoggerQueue::kKeptSlots);
}

TEST(TLogger, VerbosityFiltersByLevelMask) {
    test::TempDir dir;
    auto file = dir / "a" / "log.txt";  // the folder is created on connect
    TLogger logger;
    logger.Init(FileOptions(file, lvError), ldoInternalFile);
    ASSERT_TRUE(logger.Active());
    logger.Log("info", ulogINFO);
    logger.Log("debug", ulogDEBUG);
    logger.Log("warning", ulogWARNING);
    logger.Log("write", ulogINDIRECT);
    logger.Log("aux", ulogAUXILIARY);
    logger.Log("error", ulogERROR);
    // Level 8 lies beyond the eight bits of the mask and must be dropped, not wrapped round to a
    // level that passes.
    logger.Log("beyond", static_cast<TuLogLevel>(8));
    // Init without options closes the logger, which puts the waiting records into the file before
    // it is read.
    logger.Init(nullptr);
    auto lines = Lines(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Body(lines[0]), "  write");
    EXPECT_EQ(Body(lines[1]), " AUX aux");
    EXPECT_EQ(Body(lines[2]), " ERROR error");
    // Bit n stands for level n. 0xE3 sets bits 0, 1, 5, 6 and 7: plain writes, AUX, WARNING, ERROR
    // and FATAL. 0xF3 adds bit 4, INFO. Bits 0 and 1 are set in each of these masks, which is why
    // "write" and "aux" also passed at lvError above.
    EXPECT_EQ(VerbosityMask(lvWarning), 0xE3);
    EXPECT_EQ(VerbosityMask(lvDetail), 0xF3);
    EXPECT_EQ(VerbosityMask(lvPanic), 0xFF);
}

TEST(TLogger, AFileThatCannotBeOpenedLeavesLoggingReportedOff) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "taken");  // a folder where the file should be
    TLogger logger;
    logger.Init(FileOptions(dir / "taken"), ldoInternalFile);
    EXPECT_FALSE(logger.Active());
    logger.Log("lost", ulogERROR);  // harmless
    auto options = FileOptions(dir / "taken");
    // The same failure seen at the output itself: Connect and a later Send answer false, they do
    // not throw.
    TLogOutputLocal output(*options);
    EXPECT_FALSE(output.Connect());
    EXPECT_FALSE(output.Send(TLogInfo{}));
}

TEST(TLogger, WorkerThreadRecordsCarryTheirIdAndTracesTheirTime) {
    test::TempDir dir;
    auto logger = std::make_shared<TLogger>();
    logger->Init(FileOptions(dir / "log.txt"), ldoInternalFile);
    uint32_t workerId = 0;
    // Joined at once, so the worker's record is the first in the file and workerId can be read
    // without a lock.
    std::thread([&] {
        workerId = LogThreadId();
        logger->Log("from worker", ulogINFO);
    }).join();
    {
        // Both results are named objects that log their end when destroyed. Destruction runs in
        // reverse order, so the thread's "finished" line comes before the method's "leaved" line;
        // an unnamed result would log its end immediately.
        auto trace = logger->TraceMethod("TUnit.Run");
        auto thread = logger->TraceThread("TLoadTask", 12);
    }
    logger->Init(nullptr);
    auto lines = Lines(dir / "log.txt");
    ASSERT_EQ(lines.size(), 5u);
    ASSERT_NE(workerId, 0u);
    EXPECT_EQ(Body(lines[0]), " INFO [" + std::to_string(workerId) + "]: from worker");
    // Records from the test's own thread carry no id, unlike the worker's record above.
    EXPECT_EQ(Body(lines[1]), " TRACE TUnit.Run Method entered");
    EXPECT_EQ(Body(lines[2]), " TRACE TLoadTask Thread(#12) execution started");
    EXPECT_TRUE(
        std::regex_match(Body(lines[3]), std::regex(R"( TRACE TLoadTask Thread\(#12\) execution finished \(\d+\))")))
        << lines[3];
    EXPECT_TRUE(std::regex_match(Body(lines[4]), std::regex(R"( TRACE TUnit\.Run Method leaved \(\d+\))"))) << lines[4];
}

TEST(LogSwitches, OrderAndFallBacks) {
    test::TempDir dir;
    auto server = dir / "CvLogger";
    // Creates an empty file. That it exists is enough to count as a server here; it is never
    // started.
    std::ofstream(server) << "";
    auto missing = dir / "absent";
    struct Case {
        std::vector<std::string> args;
        TLogDataOutput withServer;
        TLogDataOutput withoutServer;
    };
    // A switch starts with one dash or a slash and matches in any letter case, but as a whole:
    // "--log" and "-logx" do nothing. In the rows with two switches the second one decides.
    // Without a server each mode that needs one becomes ldoInternalFile.
    const Case cases[] = {
        {{}, ldoNoLog, ldoNoLog},
        {{"file.dwg"}, ldoNoLog, ldoNoLog},
        {{"/log"}, ldoFile, ldoInternalFile},
        {{"-LOG"}, ldoFile, ldoInternalFile},
        {{"--log"}, ldoNoLog, ldoNoLog},
        {{"-logx"}, ldoNoLog, ldoNoLog},
        {{"-infolog"}, ldoFile, ldoInternalFile},
        {{"-log2"}, ldoConsole, ldoInternalFile},
        {{"-log", "-internallog"}, ldoInternalFile, ldoInternalFile},
        {{"-internallog", "-nolog"}, ldoNoLog, ldoNoLog},
        {{"-log2", "/Log"}, ldoFile, ldoInternalFile},
    };
    for (const auto& c : cases) {
        std::string name = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(LogModeFromSwitches(c.args, server), c.withServer) << name;
        EXPECT_EQ(LogModeFromSwitches(c.args, missing), c.withoutServer) << name;
    }
}

TEST(TLogger, AFailingServerOutputFallsBackToTheInternalFile) {
    struct TFailingOutput : TLogOutput {
        using TLogOutput::TLogOutput;
        // Connecting succeeds and only sending fails, so the fall-back has to happen while a
        // record is being written, not at the start.
        bool Connect() override { return true; }
        bool IsConnected() override { return true; }
        bool Send(const TLogInfo&) override { return false; }
    };
    // The registered name is the part of Server before "://", here "failing".
    TLogOutput::RegisterOutput("failing", [](const TLoggerOptions& o) { return std::make_unique<TFailingOutput>(o); });
    test::TempDir dir;
    // The fall-back file is named after the facade's log file.
    Log::Initialize(ldoNoLog);
    // The name is known even with ldoNoLog. Replacing the extension turns "x.txt" into
    // "x.internal.txt".
    std::filesystem::path internal = Log::FileName();
    internal.replace_extension(".internal.txt");
    auto options = std::make_unique<TLoggerOptions>();
    options->Server = "failing://x";
    options->Verbosity = lvDebug;
    TLogger logger;
    logger.Init(std::move(options), ldoFile);
    ASSERT_TRUE(logger.Active());
    logger.Log("first", ulogINFO);
    logger.Log("second", ulogDEBUG);
    logger.Init(nullptr);
    auto lines = Lines(internal);
    // Both records are expected: the one whose sending failed must be written again to the
    // fall-back file, not lost with the output.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Body(lines[0]), " INFO first");
    EXPECT_EQ(Body(lines[1]), " DEBUG second");
    // This test does not use FacadeTest, so it removes its file itself.
    std::filesystem::remove(internal);
}

TEST(LogOptions, PropertiesInDeclarationOrderAndBackByClassName) {
    TLogFilePlainTextOptions plain("/tmp/x.txt");
    auto props = plain.Save();
    // The order matters because the properties are written to the log server one after another as
    // Save returns them.
    ASSERT_EQ(props.size(), 3u);
    EXPECT_EQ(props[0].Name, "FileName");
    EXPECT_EQ(props[0].Kind, TLogOptionProperty::tkUString);
    EXPECT_EQ(props[1].Name, "Mode");
    EXPECT_EQ(props[1].Ordinal, 1);  // lfmAppend
    EXPECT_EQ(props[2].Name, "OpenFolder");
    EXPECT_EQ(props[2].Ordinal, 0);
    TLogFileMemoryOptions memory(1000, "m.txt");
    auto restored = CreateLogFileOptions(memory.ClassName());
    ASSERT_TRUE(restored);
    // What Save gives, Load must take back on an object made from the class name alone. Load
    // answers false for a name it does not know.
    for (const auto& p : memory.Save()) EXPECT_TRUE(restored->Load(p)) << p.Name;
    EXPECT_EQ(dynamic_cast<TLogFileMemoryOptions&>(*restored).Count, 1000);
    EXPECT_FALSE(restored->Load({TLogOptionProperty::tkInteger, "Unknown", 1, {}}));
    EXPECT_EQ(CreateLogFileOptions("TNoSuchOptions"), nullptr);
    EXPECT_EQ(TLogFileConsoleOptions().Save()[0].Name, "KeepOpen");
}

TEST_F(FacadeTest, NoSwitchLogsNothingAndCreatesNoFile) {
    const char* argv[] = {"CvP"};
    {
        TLogSession session(1, argv);
        Log::Error("TUnit", "not written");
        EXPECT_FALSE(Log::Active());
    }
    EXPECT_FALSE(std::filesystem::exists(Folder()));
}

TEST_F(FacadeTest, InternalLogWritesTheSessionIntoTheNamedFile) {
    const char* argv[] = {"/opt/cvp/CvP", "-internallog", "drawing.dwg"};
    // Lives outside the session's block, because the file is read after the session has ended and
    // written its last lines.
    std::string file;
    {
        TLogSession session(3, argv);
        file = Log::FileName();
        EXPECT_TRUE(Log::Active());
        EXPECT_EQ(Log::Mode(), ldoInternalFile);
        Log::Info("TUnit", "hello");
        Log::Exception("TUnit", nullptr);
    }
    EXPECT_EQ(Log::LogFolder(), Folder().string() + "/");
    // The name comes from the running test program, not from the argv[0] passed above, which
    // appears only in the first log line. The last number is not padded, hence one to three
    // digits.
    EXPECT_TRUE(std::regex_match(std::filesystem::path(file).filename().string(),
                                 std::regex(R"(LOG_test_infrastructure_\d\d \d\d \d\d \d\d \d\d \d\d \d{1,3}\.txt)")))
        << file;
    auto lines = Lines(file);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(Body(lines[0]), "  /opt/cvp/CvP -internallog drawing.dwg");
    EXPECT_EQ(Body(lines[1]), "  ----- Started [x64] ----------------------------------------------------------");
    EXPECT_EQ(Body(lines[2]), " INFO TUnit hello");
    EXPECT_EQ(Body(lines[3]), " FATAL EXCEPTION TUnit nil");
    EXPECT_EQ(Body(lines[4]), "  ----- Finished ---------------------------------------------------------------");
    EXPECT_EQ(Body(lines[5]), " AUX {\"success\":true}");
}

// A Russian source and text that run past the record's room are cut before the letter that does
// not fit whole: the log line stays UTF-8.
TEST_F(FacadeTest, LongRussianTextsAreCutBetweenLetters) {
    const char* argv[] = {"/opt/cvp/CvP", "-internallog", "drawing.dwg"};
    auto letters = [](const char* letter, size_t times) {
        std::string out;
        for (size_t i = 0; i < times; ++i) out += letter;
        return out;
    };
    std::string file;
    {
        TLogSession session(3, argv);
        file = Log::FileName();
        // a source of 600 bytes cut to 511 would end in half a letter; so would the text after it
        Log::Info(letters("И", 300), letters("я", 5000));
        // The single "a" moves the two-byte letters to odd offsets, so the limit of 8192 falls
        // inside a letter.
        Log::Write("a" + letters("я", 5000));
    }
    auto lines = Lines(file);
    ASSERT_EQ(lines.size(), 6u);
    // Of the 511 bytes for the source 255 letters use 510. The text gets 8192 - 511 = 7681 bytes,
    // an odd number, so 3840 letters fit. With the space between them the record has 510 + 1 +
    // 7680 = 8191 bytes.
    EXPECT_EQ(Body(lines[2]), " INFO " + letters("И", 255) + " " + letters("я", (8192 - 511) / 2));
    EXPECT_EQ(Body(lines[3]), "  a" + letters("я", 8191 / 2));
}

// Two programs started in the same millisecond compute the same name: the first claims it, the
// second takes its own with its process id, and neither writes into the other's log.
TEST_F(FacadeTest, ALogNameTakenByAnotherProgramGetsTheProcessId) {
    const std::string stem = (Folder() / "LOG_CvP_26 12 19 18 58 01 7").string();
    EXPECT_EQ(Log::ClaimFileName(stem), stem + ".txt");
    // Claiming creates the file, and its folder too, since SetUp removed it. The existing file is
    // what tells the next program that the name is taken.
    EXPECT_TRUE(std::filesystem::exists(stem + ".txt"));
    std::ofstream(stem + ".txt") << "the other program's record\n";
    const std::string second = Log::ClaimFileName(stem);
    EXPECT_EQ(second, stem + "_" + std::to_string(getpid()) + ".txt");
    EXPECT_TRUE(std::filesystem::exists(second));
    std::ifstream first(stem + ".txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}), "the other program's record\n")
        << "left as it was";
}

namespace cvp {
// Logged as "ETestFailure" without its namespace, whereas std::runtime_error below keeps its
// "std::".
CVP_DECLARE_EXCEPTION(ETestFailure, Exception);
}

// External linkage, so that the frame carries the function's name.
[[gnu::noinline]] void FailDeepInside() { throw cvp::ETestFailure("disk full"); }

TEST_F(FacadeTest, ACaughtExceptionIsLoggedOnceWithItsStack) {
    Log::Initialize(ldoInternalFile);
    // The same exception object passes two handlers and then RunLogged, because "throw;" rethrows
    // it and makes no copy. Only the first report may reach the log; RunLogged stops the exception
    // and returns false.
    bool ok = RunLogged("TCommand.Run", [] {
        try {
            try {
                FailDeepInside();
            } catch (const std::exception& e) {
                Log::CaughtException("inner", e);
                throw;
            }
        } catch (const std::exception& e) {
            Log::CaughtException("middle", e);
            throw;
        }
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(RunLogged("TCommand.Run", [] {}));
    RunLogged("TOther", [] { throw std::runtime_error("plain"); });
    std::string file = Log::FileName();
    Log::Finalize();
    auto lines = Lines(file);
    // Also keeps the index lines.size() - 2 below from wrapping round on a short log.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(Body(lines[0]), " FATAL EXCEPTION inner ETestFailure: disk full");
    EXPECT_NE(Body(lines[1]).find("FailDeepInside"), std::string::npos) << lines[1];
    int exceptionLines = 0;
    for (const auto& l : lines) exceptionLines += l.find("EXCEPTION") != std::string::npos;
    // One line for the exception that was caught three times, one for the new exception from
    // "TOther".
    EXPECT_EQ(exceptionLines, 2);
    // The one line behind it is written by Finalize, so this std::runtime_error brought no stack
    // lines.
    EXPECT_EQ(Body(lines[lines.size() - 2]), " FATAL EXCEPTION TOther std::runtime_error: plain");
}

TEST_F(FacadeTest, MoveToPathCopiesTheLogAndContinuesThere) {
    test::TempDir dir;
    Log::Initialize(ldoInternalFile);
    Log::Info("TUnit", "before");
    // The folder "saved" does not exist yet; the move has to create it.
    auto target = dir / "saved" / "moved.txt";
    Log::MoveToPath(target.string());
    Log::Info("TUnit", "after");
    EXPECT_EQ(Log::FileName(), target.string());
    Log::Finalize();
    auto lines = Lines(target);
    // The two records and the closing line that Finalize adds.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Body(lines[0]), " INFO TUnit before");
    EXPECT_EQ(Body(lines[1]), " INFO TUnit after");
}

// The log server may be seen in the middle of writing a record when the log is copied: the copy
// ends with the last whole line, the old file keeps the rest.
TEST_F(FacadeTest, MoveToPathCutsARecordTheCopyCaughtHalfWritten) {
    test::TempDir dir;
    Log::Initialize(ldoInternalFile);
    Log::Info("TUnit", "before");
    const auto first = dir / "first.txt";
    Log::MoveToPath(first.string());  // "before" is on the disk now
    // Adds a record without its CRLF, as a copy made during a write would find it.
    test::WriteFileText(first, test::ReadFileText(first) + "17.12.2026 10:00:00.000  INFO TUnit half wr");
    const auto second = dir / "second.txt";
    Log::MoveToPath(second.string());
    Log::Info("TUnit", "after");
    Log::Finalize();
    auto lines = Lines(second);
    // Had the half record been copied, "after" would continue its line and the second body would
    // differ.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Body(lines[0]), " INFO TUnit before");
    EXPECT_EQ(Body(lines[1]), " INFO TUnit after");
    EXPECT_NE(test::ReadFileText(first).find("half wr"), std::string::npos);
}
