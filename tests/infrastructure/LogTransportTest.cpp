// The shared log buffer in one process (writer and reader on two threads), and the start of the
// "mmf" output when no log server comes up.
#include "infrastructure/LogBuffer.h"
#include "infrastructure/LogOutputMMF.h"
#include "infrastructure/SharedMemory.h"
#include "platform/NamedObjects.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

using namespace cvp;

namespace {

// Stands in for the shared mapping: a zeroed buffer on the heap with bytes of 0xEE behind it that
// must stay untouched.
struct TBuffer {
    // The 64 extra bytes serve the alignment and the guard. Data skips at most 63 of them, so at
    // least one 0xEE byte remains behind the buffer: a start at 16 modulo 64 skips 48 and leaves
    // 16.
    std::vector<uint8_t> Bytes = std::vector<uint8_t>(kLogBufferSize + 64, 0xEE);
    TBuffer() { std::memset(Data(), 0, kLogBufferSize); }
    // Aligned like a mapping.
    uint8_t* Data() { return Bytes.data() + (64 - reinterpret_cast<uintptr_t>(Bytes.data()) % 64) % 64; }
    // Copies the bytes, because records follow each other without padding and an int may stand at
    // an odd offset.
    int32_t Int(uint32_t at) {
        int32_t v;
        std::memcpy(&v, Data() + at, 4);
        return v;
    }
    void SetInt(uint32_t at, int32_t v) { std::memcpy(Data() + at, &v, 4); }
};

// A record with fixed thread id and time. 46000.25 is exact in binary, so the tests may compare
// the time with ==; the quarter of a day is 06:00.
TLogInfo Info(std::string value, std::string thread = {}) {
    TLogInfo i;
    i.Level = ulogINFO;
    i.ThreadName = std::move(thread);
    i.ThreadID = 77;
    i.Value = std::move(value);
    i.Time = 46000.25;
    return i;
}

// One ReadAvailable call has to deliver all waiting records; the handler copies each one, in the
// order of arrival.
std::vector<TLogInfo> ReadAll(TLogBufferReader& r) {
    std::vector<TLogInfo> out;
    r.OnValue = [&](const TLogInfo& i) { out.push_back(i); };
    EXPECT_TRUE(r.ReadAvailable()) << r.Error();
    return out;
}

}  // namespace

TEST(LogBuffer, ConsoleOptionsRecordByteForByte) {
    TBuffer b;
    TLogBufferWriter w(b.Data());
    TLogFileConsoleOptions o;
    o.KeepOpen = true;
    // The second argument is how many milliseconds to wait for room. With 0 the record must fit at
    // once.
    ASSERT_TRUE(w.WriteOptions(o, 0));
    // State 1, then -1 where a text record has its level, which marks an options record, then the
    // 22 bytes of the class name with their count in front. Ints are stored with the low byte
    // first. The entry that follows has kind 3, the name's count 8, the name and the ordinal 1 for
    // true.
    std::vector<uint8_t> expected = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 22, 0, 0, 0};
    for (char c : std::string("TLogFileConsoleOptions")) expected.push_back(static_cast<uint8_t>(c));
    for (uint8_t v : {3, 0, 0, 0, 8, 0, 0, 0}) expected.push_back(v);
    for (char c : std::string("KeepOpen")) expected.push_back(static_cast<uint8_t>(c));
    for (uint8_t v : {1, 0, 0, 0, 0, 0, 0, 0}) expected.push_back(v);
    // The comparison starts at 4, because the first four bytes of the buffer hold the reader's
    // offset.
    EXPECT_EQ(std::vector<uint8_t>(b.Data() + 4, b.Data() + 4 + expected.size()), expected);
    // 12 + 22 + 8 + 8 + 8 = 58 bytes, so the writer stands at 62.
    EXPECT_EQ(w.Position(), 4 + expected.size());

    TLogBufferReader r(b.Data());
    TLogOptionsRecord got;
    r.OnSettings = [&](const TLogOptionsRecord& rec) { got = rec; };
    ASSERT_TRUE(r.ReadAvailable());
    EXPECT_EQ(got.ClassName, "TLogFileConsoleOptions");
    ASSERT_EQ(got.Properties.size(), 1u);
    EXPECT_EQ(got.Properties[0].Name, "KeepOpen");
    EXPECT_EQ(got.Properties[0].Ordinal, 1);
    // Consumed: zeroed, and the reader offset points behind it.
    EXPECT_EQ(b.Int(0), static_cast<int32_t>(4 + expected.size()));
    // State 0 means that no record is there. Text left behind could be taken for a state when a
    // later lap puts its records at other offsets.
    EXPECT_TRUE(std::all_of(b.Data() + 4, b.Data() + 4 + expected.size(), [](uint8_t v) { return v == 0; }));
}

TEST(LogBuffer, RecordLayoutCutsLongTexts) {
    // no field carries more than 8192 bytes of text, the facade's source included
    TBuffer b;
    TLogBufferWriter w(b.Data());
    ASSERT_TRUE(w.WriteRecord(Info(std::string(9000, 'v'), ""), 0));
    EXPECT_EQ(b.Int(4), 1);         // complete
    EXPECT_EQ(b.Int(8), ulogINFO);  // level
    EXPECT_EQ(b.Int(12), 0);        // empty thread name: a count of 0 and no bytes
    EXPECT_EQ(b.Int(16), 77);       // thread id
    EXPECT_EQ(b.Int(20), 8192);     // the text cut to 8192 bytes
    double t;
    // The time follows the text directly, so its offset moves with the text's length.
    std::memcpy(&t, b.Data() + 24 + 8192, 8);
    EXPECT_EQ(t, 46000.25);
    // The fixed part is five ints and one double, 28 bytes, behind the four bytes of the reader's
    // offset.
    EXPECT_EQ(w.Position(), 4 + 28 + 8192u);

    TLogBufferReader r(b.Data());
    auto got = ReadAll(r);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Value, std::string(8192, 'v'));
    EXPECT_EQ(got[0].ThreadID, 77u);
    EXPECT_EQ(got[0].Time, 46000.25);
}

// A text cut at the limit keeps whole characters: the cut goes before a character that does not
// fit, so that the record stays valid UTF-8; bytes that are no UTF-8 are cut where they stand.
TEST(LogBuffer, ALongTextIsCutAtACharactersBoundary) {
    // Characters of two, three and four bytes in UTF-8.
    const std::string ya = "\xD1\x8F", euro = "\xE2\x82\xAC", clef = "\xF0\x9D\x84\x9E";
    auto repeat = [](const std::string& piece, size_t times) {
        std::string out;
        for (size_t i = 0; i < times; ++i) out += piece;
        return out;
    };
    // Kept is the length of the whole characters within 8192 bytes. "a" and two-byte letters give
    // 1 + 2 * 4095 = 8191, three-byte signs 3 * 2730 = 8190, "a" and four-byte signs 1 + 4 * 2047
    // = 8189. Each text is longer than the limit, so each one is cut.
    struct TCase {
        const char* Name;
        std::string Text;
        uint32_t Kept;
    } cases[] = {
        {"two-byte letters ending on the limit", repeat(ya, 4500), 8192},
        {"two-byte letters across the limit", "a" + repeat(ya, 4500), 8191},
        {"three-byte signs, one byte of the last within", "a" + repeat(euro, 3000), 8191},
        {"three-byte signs, two bytes of the last within", repeat(euro, 3000), 8190},
        {"four-byte signs, one byte of the last within", "abc" + repeat(clef, 2100), 8191},
        {"four-byte signs, two bytes of the last within", "ab" + repeat(clef, 2100), 8190},
        {"four-byte signs, three bytes of the last within", "a" + repeat(clef, 2100), 8189},
        {"four-byte signs ending on the limit", repeat(clef, 2100), 8192},
        {"continuation bytes without a lead", std::string(9000, '\x80'), 8192},
        {"a lead byte at the limit", std::string(8192, 'a') + ya, 8192},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(LogFieldLength(c.Text, kLogMaxText), c.Kept);
        TBuffer b;
        TLogBufferWriter w(b.Data());
        ASSERT_TRUE(w.WriteRecord(Info(c.Text), 0));
        // The count in the record must agree with LogFieldLength, or the reader would look for the
        // time at the wrong place.
        EXPECT_EQ(b.Int(20), static_cast<int32_t>(c.Kept));
        TLogBufferReader r(b.Data());
        auto got = ReadAll(r);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].Value, c.Text.substr(0, c.Kept));
        // The way through UTF-32 and back changes bytes that are no UTF-8, so equality shows a
        // valid text. Only what was valid before the cut has to be valid after it.
        const bool sentUtf8 = utf8::FromU32(utf8::ToU32(c.Text)) == c.Text;
        if (sentUtf8) {
            EXPECT_EQ(utf8::FromU32(utf8::ToU32(got[0].Value)), got[0].Value) << "no longer UTF-8";
        }
    }
    EXPECT_EQ(LogFieldLength(ya, 1), 0u) << "a letter that does not fit at all";
    EXPECT_EQ(LogFieldLength("short", kLogMaxText), 5u);
}

TEST(LogBuffer, RecordPassingTheEndIsFollowedByAWrapMarker) {
    TBuffer b;
    // The record starts 10 bytes before the end offset and runs past it. That is allowed, since
    // the buffer has room behind kLogBufferEnd for a record begun in front of it.
    uint32_t start = kLogBufferEnd - 10;
    TLogBufferWriter w(b.Data(), start);
    b.SetInt(0, static_cast<int32_t>(start));  // the reader has consumed everything before
    ASSERT_TRUE(w.WriteRecord(Info("past the end"), 0));
    uint32_t end = start + TLogBufferWriter::Need(Info("past the end"));
    // The marker stands right behind the record and tells the reader to go on at the front, where
    // the writer now stands too.
    EXPECT_EQ(b.Int(end), 2);
    EXPECT_EQ(w.Position(), kLogFirstRecord);
    ASSERT_TRUE(w.WriteRecord(Info("at the front"), 0));

    // The reader must begin where the writer began; from the front it would meet the second record
    // first.
    TLogBufferReader r(b.Data(), start);
    // A single call follows the marker and returns both records.
    auto got = ReadAll(r);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].Value, "past the end");
    EXPECT_EQ(got[1].Value, "at the front");
    EXPECT_EQ(b.Int(end), 0) << "the marker is consumed";
}

// A writer much faster than the reader laps the buffer several times; every record arrives once, in order.
TEST(LogBuffer, SlowReaderGetsEveryRecordInOrder) {
    TBuffer b;
    // Records average about 1370 bytes with their fixed part, so 6000 of them make about 8 MB,
    // close to four laps of the 2 MiB buffer.
    const int count = 6000;
    std::atomic<bool> done{false};
    // Touched by the reader thread alone until the join; the checks come after it.
    std::vector<std::string> got;
    std::thread reader([&] {
        TLogBufferReader r(b.Data());
        r.OnValue = [&](const TLogInfo& i) {
            got.push_back(i.Value);
            // The pauses let the buffer fill up, so the writer has to wait for room instead of
            // overwriting unread records.
            if (got.size() % 500 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
        while (!done || got.size() < static_cast<std::size_t>(count)) {
            // Damage ends the thread, so that the join below returns and the count check reports
            // the failure.
            if (!r.ReadAvailable()) break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    TLogBufferWriter w(b.Data());
    // The number in front makes each text unique, and lengths that change from record to record
    // let the laps end at different offsets.
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(w.WriteRecord(Info(std::to_string(i) + std::string(1000 + i % 700, 'p')), 10000)) << i;
    done = true;
    reader.join();
    ASSERT_EQ(got.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) ASSERT_EQ(got[i], std::to_string(i) + std::string(1000 + i % 700, 'p'));
}

TEST(LogBuffer, WriterGivesUpWhenTheReaderStops) {
    TBuffer b;
    TLogBufferWriter w(b.Data());
    int written = 0;
    auto start = std::chrono::steady_clock::now();
    while (w.WriteRecord(Info(std::string(4000, 'f')), 200)) ++written;
    auto elapsed = std::chrono::steady_clock::now() - start;
    // No reader frees any room. A record takes 4000 + 28 bytes, so about 520 of them fill the 2
    // MiB.
    EXPECT_GT(written, 500);
    EXPECT_LT(written, 530);  // 2 MiB / 4 KiB
    // Only the last call, which finds the buffer full, waits its 200 milliseconds before it gives
    // up.
    EXPECT_GE(elapsed, std::chrono::milliseconds(200));
}

// A count or offset that leaves the buffer stops the reading; nothing beyond the buffer is read.
TEST(LogBuffer, DamagedRecordsStopTheReader) {
    struct TCase {
        const char* Name;
        uint32_t At;  // the int to damage, from the record start
        int32_t Value;
        uint32_t Start;    // where the record is written
        const char* Said;  // what the error says is wrong
    };
    // A record with the text "abc" has 31 bytes and fits into the last 40, but a text of 100 bytes
    // starting 20 bytes into it does not.
    uint32_t nearEnd = kLogBufferSize - 40;
    // With an empty thread name the ints of a record lie at 0 (state), 4 (level), 8 (name count),
    // 12 (thread id) and 16 (text count). A wrap marker is accepted only once the end offset has
    // been passed, so 40 bytes before it is still an error.
    const TCase cases[] = {
        {"negative thread name count", 8, -5, 4, "the thread name has a negative byte count (-5)"},
        {"huge thread name count", 8, 0x7FFFFFF0, 4,
         "the thread name has a byte count of 2147483632, above the limit of 8192"},
        {"text count above the limit", 16, 9000, 4, "the text has a byte count of 9000, above the limit of 8192"},
        {"text count one above the limit", 16, 8193, 4, "the text has a byte count of 8193, above the limit of 8192"},
        {"text count past the buffer end", 16, 100, nearEnd, "the text of 100 bytes runs past the buffer end"},
        {"wrap marker in the middle of the buffer", 0, lrsWrap, 4, "a wrap marker in the middle of the buffer"},
        {"wrap marker just before the end offset", 0, lrsWrap, kLogBufferEnd - 40,
         "a wrap marker in the middle of the buffer"},
        {"unknown record state", 0, 7, 4, "the record state is not known"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TBuffer b;
        TLogBufferWriter w(b.Data(), 4);
        ASSERT_TRUE(w.WriteRecord(Info("abc"), 0));
        std::memmove(b.Data() + c.Start, b.Data() + 4, 40);
        // Clears the state of the original, so that the moved record is the only one in the
        // buffer.
        if (c.Start != 4) std::memset(b.Data() + 4, 0, 4);
        b.SetInt(c.Start + c.At, c.Value);
        TLogBufferReader r(b.Data(), c.Start);
        int values = 0;
        r.OnValue = [&](const TLogInfo&) { ++values; };
        EXPECT_FALSE(r.ReadAvailable());
        EXPECT_TRUE(r.Damaged());
        EXPECT_EQ(r.Error(), "Damaged log record at offset " + std::to_string(c.Start) + ": " + c.Said);
        // Nothing of a damaged record is handed on, not even the fields read before the fault.
        EXPECT_EQ(values, 0);
        EXPECT_FALSE(r.ReadAvailable()) << "a damaged buffer is not read again";
        // The last byte lies behind the buffer for every alignment, so it shows a reader that
        // clears bytes beyond the end.
        EXPECT_EQ(b.Bytes.back(), 0xEE);
    }
}

// An options entry of a kind the writer never writes would shift every later field.
TEST(LogBuffer, OptionEntryOfUnknownKindIsDamage) {
    TBuffer b;
    TLogBufferWriter w(b.Data(), 4);
    TLogFileConsoleOptions console;
    ASSERT_TRUE(w.WriteOptions(console, 0));
    // state, level -1, class name (4 + 22 bytes), then the first entry's kind.
    uint32_t kindAt = 4 + 8 + 4 + static_cast<uint32_t>(std::strlen(console.ClassName()));
    // Checks the computed offset, 4 + 8 + 4 + 22 = 38, before the damage is done there; otherwise
    // the test could spoil another field and still see an error.
    ASSERT_EQ(b.Int(kindAt), TLogOptionProperty::tkEnumeration);
    b.SetInt(kindAt, 4);
    TLogBufferReader r(b.Data(), 4);
    int settings = 0;
    r.OnSettings = [&](const TLogOptionsRecord&) { ++settings; };
    EXPECT_FALSE(r.ReadAvailable());
    EXPECT_NE(r.Error().find("unknown kind"), std::string::npos) << r.Error();
    // The settings handler must not run with the entries read so far.
    EXPECT_EQ(settings, 0);
}

TEST(LogOutputMMF, ServerThatNeverComesUpFailsTheStart) {
    struct TCase {
        const char* App;
        const char* Message;
        int MinMs;
    };
    // The first program starts but exits without opening the buffer, so the full wait of five
    // seconds passes. The second cannot be started at all and fails without that wait, with the
    // system's message in the second line.
    const TCase cases[] = {
        {"/bin/true", "Can not await logger start", 5000},
        {"/nonexistent/CvLogger", "Can not start logger\r\nNo such file or directory", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.App);
        TLoggerOptions o;
        o.ServerApp = c.App;
        // The process id keeps test programs running at the same time from sharing names.
        o.Server = "mmf://CvLoggerTest_" + std::to_string(getpid());
        o.Log = std::make_unique<TLogFileConsoleOptions>();
        TLogOutputMMF out(o);
        auto start = std::chrono::steady_clock::now();
        try {
            out.Connect();
            // Reached only when Connect returns normally, which would be wrong for both programs.
            ADD_FAILURE() << "no error";
        } catch (const ELoggerStartError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(c.MinMs));
        // A failed start must also remove the names it created. Linux shows shared memory under
        // /dev/shm and a semaphore there as "sem." and its name without the leading slash, hence
        // substr(1).
        EXPECT_FALSE(std::filesystem::exists("/dev/shm" + PosixObjectName(o.Server + "_data")));
        EXPECT_FALSE(std::filesystem::exists("/dev/shm/sem." + PosixObjectName(o.Server + "_event").substr(1)));
    }
}

// Names left over by a planner and a server that died with the same process id (a buffer of the
// right size with garbage, or of another size) are replaced by new ones, and a real CvLogger is
// started on them.
TEST(LogOutputMMF, LeftoverNamesOfADeadServerAreReplaced) {
    // The right size tests that old contents are discarded, the other size that the object itself
    // is replaced.
    for (uint32_t size : {kLogBufferSize, 4096u}) {
        SCOPED_TRACE(size);
        // mkdtemp writes the final name into this array, so it cannot be a string literal.
        char tmpl[] = "/tmp/cvp-mmf-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        std::filesystem::path dir(tmpl);
        TLoggerOptions o;
        o.ServerApp = std::string(CVP_BIN_DIR) + "/CvLogger";
        o.Server = "mmf://CvLoggerLeftover_" + std::to_string(size) + "_" + std::to_string(getpid());
        o.Log = std::make_unique<TLogFilePlainTextOptions>((dir / "log.txt").string());
        {
            TSharedMemory leftover(o.Server + "_data", size);
            ASSERT_TRUE(leftover.CreateMemory());
            // 4096 bytes fit into both sizes and cover the reader's offset and the place of the
            // first record.
            std::memset(leftover.MapMemory(false), 0x55, 4096);  // garbage that must not be read
            TNamedSemaphore event;
            ASSERT_TRUE(event.Create(o.Server + "_event"));
        }
        TLogOutputMMF out(o);
        ASSERT_TRUE(out.Connect());
        EXPECT_TRUE(out.IsConnected());
        ASSERT_TRUE(out.Send(Info("after the leftovers")));
        // Sent after the text as the closing record; the expected file content has no line for it.
        TLogInfo success = Info("{\"success\":true}");
        success.Level = ulogAUXILIARY;
        ASSERT_TRUE(out.Send(success));
        auto start = std::chrono::steady_clock::now();
        std::string text;
        // The file is written by another process, so the test reads it anew every 10 milliseconds
        // until the text appears or ten seconds are over. A file not there yet reads as empty.
        while (text.find("after the leftovers") == std::string::npos &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::ifstream in(dir / "log.txt", std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        // Comparing the whole file also proves that nothing of the garbage was logged. The stamp
        // is the time 46000.25 set by Info.
        EXPECT_EQ(text, "09.12.2025 06:00:00.000 INFO [77]: after the leftovers\r\n");
        std::filesystem::remove_all(dir);
    }
}
