// The log server's pieces in one process: command line, bounded queue, plain and memory outputs,
// zip packing.
#include "logserver/uServer.Options.h"
#include "logserver/uServer.Output.Memory.h"
#include "logserver/uServer.Output.Plain.h"
#include "logserver/uServer.Output.h"
#include "logserver/uServer.Zip.h"
#include "platform/Utf8.h"
#include "support/OutsidePrograms.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/time.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

using namespace cvp;
namespace fs = std::filesystem;

namespace {

// Builds the record that the output tests write. Time counts days from 30.12.1899, so 46000.5 is
// day 46000 (09.12.2025) plus half a day, which gives the "09.12.2025 12:00:00.000" in the
// expected lines. Changing it means changing each of those texts.
TLogInfo Info(TuLogLevel level, std::string text) {
    TLogInfo i;
    i.Level = level;
    i.Value = std::move(text);
    i.Time = 46000.5;
    return i;
}

}  // namespace

TEST(ServerOptions, LoadCmdTakesSwitchValuesInAnyForm) {
    struct TCase {
        std::vector<std::string> Args;
        uint64_t Pid;
        std::string Server, Transport;
    };
    // Each row passes the arguments without a program name. The second shows that "/" works like
    // "-" and that case does not matter; the last shows that a double dash is no switch, so the
    // Pid stays 0 although a number follows.
    const TCase cases[] = {
        {{"-pid", "42", "-transport", "mmf", "-server", "mmf://CvLogger_42"}, 42, "mmf://CvLogger_42", "mmf"},
        {{"/PID", "7", "-Server", "s"}, 7, "s", ""},
        {{"-pid", "x7", "-transport"}, 0, "", ""},  // a non-number and a switch without value are ignored
        {{"--pid", "9"}, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << (&c - cases));
        // A fresh object for each row, so a value loaded by one row cannot satisfy the next, which
        // may expect the defaults.
        TServerOptions o;
        o.LoadCmd(c.Args);
        EXPECT_EQ(o.OwnerHandle, c.Pid);
        EXPECT_EQ(o.ServerName, c.Server);
        EXPECT_EQ(o.Transport, c.Transport);
    }
}

TEST(ServerOutputRegistry, FindsEachOutputByOptionClassWithoutRegardToCase) {
    for (const char* name : {"TLogFilePlainTextOptions", "tlogfilememoryoptions", "TLOGFILECONSOLEOPTIONS"}) {
        const TServerOutput::TRegistration* r = TServerOutput::Get(name);
        // Has to be an ASSERT, because the next line dereferences the pointer.
        ASSERT_NE(r, nullptr) << name;
        // Goes the whole way round: the options object made by the registration must name the
        // class that was looked up, so an entry filed under the wrong class fails here.
        EXPECT_TRUE(utf8::SameText(r->CreateOptions()->ClassName(), name));
    }
    EXPECT_EQ(TServerOutput::Get("TLogFileOtherOptions"), nullptr);
}

TEST(BoundsQueue, KeepsImportantItemsAndTheLastCountOthers) {
    // The bound of 3 counts only items enqueued with false. i1, i2 and i3 fill it, i4 then pushes
    // out i1, the oldest of them; "plain" is not counted, so four items remain in a queue of bound
    // 3.
    TBoundsQueue<std::string> q(3);
    q.Enqueue("i1", false);
    q.Enqueue("i2", false);
    q.Enqueue("plain", true);
    q.Enqueue("i3", false);
    q.Enqueue("i4", false);
    std::vector<std::string> out;
    std::string v;
    while (q.Dequeue(v)) out.push_back(v);
    EXPECT_EQ(out, (std::vector<std::string>{"i2", "plain", "i3", "i4"}));  // in arrival order
    // Dequeued items are counted off: three new ones fit again.
    for (const char* s : {"a", "b", "c"}) q.Enqueue(s, false);
    // The four items taken out must no longer count against the bound; if they did, adding these
    // three would push some of them out and the size would be below 3.
    EXPECT_EQ(q.Size(), 3u);
}

TEST(ServerOutputPlain, OverwriteStartsEmptyAndAppendAppends) {
    test::TempDir dir;
    // The test does not create "sub", so the output has to make the missing folder itself.
    fs::path file = dir / "sub" / "log.txt";
    for (TLogFileMode mode : {lfmAppend, lfmAppend, lfmOverwrite}) {
        TLogFilePlainTextOptions o(file.string());
        o.Mode = mode;
        // The output is destroyed at the end of each pass, so each mode meets the file its
        // predecessor left: two appends make two lines, then the overwrite leaves just its own.
        TServerOutputPlain out(o);
        out.Write(Info(ulogINFO, "x"));
    }
    EXPECT_EQ(test::ReadFileText(file), "09.12.2025 12:00:00.000 INFO x\r\n");

    fs::create_directories(dir / "sub2");
    TLogFilePlainTextOptions o((dir / "sub2" / "log.txt").string());
    {
        // Mode keeps its default here. The block ends the first output before the second opens the
        // same file, and both lines surviving shows that the default appends.
        TServerOutputPlain out(o);
        out.Write(Info(ulogINFO, "a"));
    }
    {
        TServerOutputPlain out(o);
        out.Write(Info(ulogINFO, "b"));
    }
    EXPECT_EQ(test::ReadFileText(dir / "sub2" / "log.txt"),
              "09.12.2025 12:00:00.000 INFO a\r\n09.12.2025 12:00:00.000 INFO b\r\n");
}

TEST(ServerOutputMemory, SaveWritesTheKeptRecordsAndEmptiesTheQueue) {
    test::TempDir dir;
    std::ofstream(dir / "own.txt") << "old content\r\n";
    // Room for two records: of "1", "2" and "3" the first is dropped, and the save below writes 2
    // and 3.
    TLogFileMemoryOptions o(2, (dir / "own.txt").string());
    TServerOutputMemory out(o);
    for (const char* s : {"1", "2", "3"}) out.Write(Info(ulogINFO, s));
    out.SaveToFile((dir / "named.txt").string());
    EXPECT_EQ(test::ReadFileText(dir / "named.txt"),
              "09.12.2025 12:00:00.000 INFO 2\r\n09.12.2025 12:00:00.000 INFO 3\r\n");
    // The first save emptied the queue, so this record stands alone in the second file. Its level
    // prints as no word, which leaves two spaces before "late".
    out.Write(Info(ulogINDIRECT, "late"));
    out.SaveToFile("");
    EXPECT_EQ(test::ReadFileText(dir / "own.txt"), "09.12.2025 12:00:00.000  late\r\n") << "the own file is replaced";
}

// Files whose time a zip entry cannot hold (before 1980, after 2107) get the nearest time it can,
// and the pack names them and that time; data that deflating does not shrink is stored, the
// rest deflated. Read as Info-ZIP lists and tests it.
TEST(ServerZip, TimesOutsideTheZipRangeAreClampedAndIncompressibleDataIsStored) {
    test::TempDir dir;
    // "YYYY-MM-DD hh:mm:ss" of the local time zone
    auto local = [](const char* text) {
        std::tm tm{};
        ::strptime(text, "%Y-%m-%d %H:%M:%S", &tm);
        // Lets mktime work out whether summer time applies. The zero from the initialiser would
        // mean standard time and shift a June date by an hour in zones that have summer time.
        tm.tm_isdst = -1;
        return std::mktime(&tm);
    };
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "09.12.2025 12:00:00.000 INFO record " + std::to_string(i) + "\r\n";
    std::string noise(3u << 20, '\0');
    // The fixed seed gives the same 3 MiB of noise on every run, so whether it shrinks does not
    // vary between runs.
    std::mt19937_64 random(7);
    for (std::size_t i = 0; i + 8 <= noise.size(); i += 8) {
        const uint64_t v = random();
        std::memcpy(noise.data() + i, &v, 8);
    }
    struct Case {
        const char* Name;
        const std::string* Content;
        // Zip times cover 1980 to 2107 in steps of two seconds, hence 23:59:58 as the latest. The
        // rows within the range use even seconds, so they come back unchanged.
        std::time_t Time;
        const char* Listed;  // the time zipinfo -T shows
        const char* Method;  // as zipinfo shows it
        const char* Note;    // in the pack's note, or none
    } cases[] = {
        {"old.log", &text, local("1975-06-01 10:00:00"), "19800101.000000", "def", "1975-06-01 10:00:00"},
        {"far.log", &text, local("2150-01-02 03:04:06"), "21071231.235958", "def", "2150-01-02 03:04:06"},
        {"now.log", &text, local("2025-12-09 12:00:00"), "20251209.120000", "def", nullptr},
        {"noise.bin", &noise, local("2025-12-09 12:00:02"), "20251209.120002", "stor", nullptr},
    };
    std::string listed;
    for (const Case& c : cases) {
        test::WriteFileText(dir / c.Name, *c.Content);
        const struct timeval times[2] = {{c.Time, 0}, {c.Time, 0}};
        // Set after the file is written, since writing would move the modification time to now.
        ASSERT_EQ(::utimes((dir / c.Name).c_str(), times), 0);
        listed += std::string(listed.empty() ? "" : ":") + c.Name;
    }
    TServerZip zip(dir.Path().string(), (dir / "arch").string(), listed);
    const std::vector<std::string> notes = zip.TimeNotes();
    const fs::path archive = zip.Pack();
    ASSERT_FALSE(archive.empty());
    std::string out;
    ASSERT_EQ(test::RunProgram({"unzip", "-tq", archive.string()}, out), 0) << out;
    ASSERT_EQ(test::RunProgram({"zipinfo", "-T", archive.string()}, out), 0) << out;
    std::size_t noted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Matches one whole line of the listing. The method may carry a suffix, as in "defN", so
        // only its beginning is fixed; the size is not compared.
        const std::regex line(std::string(R"((^|\n)\S+ +\S+ unx +\d+ \S+ )") + c.Method + R"(\S* )" + c.Listed + " " +
                              c.Name + "(\n|$)");
        EXPECT_TRUE(std::regex_search(out, line)) << out;
        std::string bytes;
        ASSERT_EQ(test::RunProgram({"unzip", "-p", archive.string(), c.Name}, bytes), 0);
        EXPECT_TRUE(bytes == *c.Content) << "the bytes come back whole";
        if (!c.Note) continue;
        ++noted;
        const std::string* note = nullptr;
        for (const auto& n : notes)
            if (n.find(c.Name) != std::string::npos) note = &n;
        ASSERT_NE(note, nullptr) << "the pack does not say that the time of " << c.Name << " was changed";
        EXPECT_NE(note->find(c.Note), std::string::npos) << *note;
        // The first digit of the listed time tells which end was used: "1980..." is the lower
        // limit, "2107..." the upper.
        EXPECT_NE(note->find(c.Listed[0] == '1' ? "1980-01-01 00:00:00" : "2107-12-31 23:59:58"), std::string::npos)
            << *note;
    }
    // Two rows expect a note, so a note about now.log or noise.bin would make the counts differ.
    EXPECT_EQ(notes.size(), noted);
    // Once the noise is stored at its 3 MiB, all three deflated logs and the zip headers must fit
    // into the size of one plain log, 848890 bytes.
    EXPECT_LT(fs::file_size(archive), noise.size() + text.size()) << "the noise is stored at its size";
}

TEST(ServerZip, PacksNothingWhenNoListedFileExists) {
    test::TempDir dir;
    TServerZip zip(dir.Path().string(), (dir / "arch").string(), "missing1.txt:missing2.txt");
    EXPECT_EQ(zip.Files(), (std::vector<std::string>{"missing1.txt", "missing2.txt"}));
    EXPECT_EQ(zip.ParentFolder(), dir.Path().string() + "/");
    EXPECT_TRUE(zip.Pack().empty());
    // The archive path lies inside this folder, so an empty folder proves that neither an archive
    // nor a leftover of one was made.
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// The archive as Info-ZIP reads it: each entry with its file's time and permissions cut to
// rw-r--r--, and the bytes whole.
TEST(ServerZip, EntriesKeepTheirFilesTimesAndReadOnlyModes) {
    test::TempDir dir;
    struct Case {
        const char* Name;
        // The entry's mode is this one masked with 0644: 0666 and 0755 both become 0644, while
        // 0600 stays as it is and gains no read rights.
        fs::perms Mode;
        std::time_t Time;    // even seconds: a zip's time counts in two
        const char* Listed;  // as zipinfo lists it
    };
    const Case cases[] = {
        {"a.txt", fs::perms(0666), 1709634030, "-rw-r--r--"},
        {"b.log", fs::perms(0600), 1546300800, "-rw-------"},
        {"c.sh", fs::perms(0755), 1700000000, "-rw-r--r--"},
    };
    std::string content;
    for (int i = 0; i < 20000; ++i) content += "09.12.2025 12:00:00.000 INFO record " + std::to_string(i) + "\r\n";
    for (const Case& c : cases) {
        // Each file starts with its own name, so entries whose contents were swapped would fail
        // the comparison at the end.
        test::WriteFileText(dir / c.Name, std::string(c.Name) + "\n" + content);
        // Sets the mode outright, so the umask in force when the file was created has no
        // influence.
        fs::permissions(dir / c.Name, c.Mode);
        const struct timeval times[2] = {{c.Time, 0}, {c.Time, 0}};
        ASSERT_EQ(::utimes((dir / c.Name).c_str(), times), 0);
    }
    TServerZip zip(dir.Path().string(), (dir / "arch").string(), "a.txt:b.log:c.sh");
    const fs::path archive = zip.Pack();
    ASSERT_FALSE(archive.empty());

    std::string out;
    ASSERT_EQ(test::RunProgram({"unzip", "-tq", archive.string()}, out), 0) << out;
    ASSERT_EQ(test::RunProgram({"zipinfo", "-T", archive.string()}, out), 0) << out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        char stamp[32];
        std::tm local{};
        ::localtime_r(&c.Time, &local);
        // The expected stamp is made in the local time zone, as zipinfo shows it, so the test
        // holds in any zone.
        std::strftime(stamp, sizeof stamp, "%Y%m%d.%H%M%S", &local);
        const std::regex line(std::string("(^|\n)") + c.Listed + R"( +\S+ unx +\d+ \S+ def\S )" + stamp + " " + c.Name +
                              "(\n|$)");
        EXPECT_TRUE(std::regex_search(out, line)) << out;
        std::string bytes;
        ASSERT_EQ(test::RunProgram({"unzip", "-p", archive.string(), c.Name}, bytes), 0);
        EXPECT_TRUE(bytes == std::string(c.Name) + "\n" + content) << "the bytes come back whole";
    }
}
