#include "platform/AtomicFile.h"

#include "support/FolderWatch.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>
#include <cstring>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

using namespace cvp;
namespace fs = std::filesystem;

namespace {

std::size_t Entries(const fs::path& folder) {
    std::size_t n = 0;
    for (auto it = fs::directory_iterator(folder); it != fs::directory_iterator(); ++it) ++n;
    return n;
}

mode_t Mode(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

}  // namespace

TEST(AtomicFile, ReplacesTheWholeFileKeepingItsModeAndLeavesNoTemporary) {
    test::TempDir dir;
    const fs::path file = dir / "a.ini";
    test::WriteFileText(file, "old content that is longer than the new");
    ::chmod(file.c_str(), 0600);
    WriteFileAtomically(file, "new");
    EXPECT_EQ(test::ReadFileText(file), "new");
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_EQ(Entries(dir.Path()), 1u);

    // A new file: 0644 whatever the umask; its folder must exist.
    const fs::path fresh = dir / "x" / "b.bin";
    EXPECT_THROW(WriteFileAtomically(fresh, "no folder"), EAtomicFileError);
    fs::create_directory(dir / "x");
    TAtomicFile f(fresh);
    f.Write("12");
    f.Write(
        std::string_view("\0"
                         "34",
                         3));
    f.Commit(false);
    EXPECT_EQ(test::ReadFileText(fresh), std::string("12\0"
                                                     "34",
                                                     5));
    EXPECT_EQ(Mode(fresh), 0644u);
    EXPECT_EQ(Entries(fresh.parent_path()), 1u);
    WriteFileAtomically(dir / "c", "c", true, 0640);
    EXPECT_EQ(Mode(dir / "c"), 0640u);
}

TEST(AtomicFile, AnAbandonedOrFailedWriteLeavesTheTargetAsItWas) {
    test::TempDir dir;
    const fs::path file = dir / "keep.txt";
    test::WriteFileText(file, "kept");
    {
        TAtomicFile f(file);
        f.Write("half of a new ");
    }  // not committed
    EXPECT_EQ(test::ReadFileText(file), "kept");
    EXPECT_EQ(Entries(dir.Path()), 1u);

    // The rename fails: the target is a folder.
    const fs::path folder = dir / "folder";
    fs::create_directory(folder);
    test::WriteFileText(folder / "inside", "x");
    try {
        WriteFileAtomically(folder, "bytes");
        FAIL() << "no error";
    } catch (const EAtomicFileError& e) {
        EXPECT_NE(std::string(e.what()).find(folder.string()), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(Entries(dir.Path()), 2u);

    // No temporary can be made: the folder is a file.
    EXPECT_THROW(WriteFileAtomically(file / "sub", "x"), EAtomicFileError);
    EXPECT_EQ(test::ReadFileText(file), "kept");
    EXPECT_EQ(Entries(dir.Path()), 2u);
}

TEST(AtomicFile, AWriteOfTheSameBytesLeavesTheFileUntouched) {
    test::TempDir dir;
    const fs::path file = dir / "same.ini";
    EXPECT_TRUE(WriteFileAtomicallyIfChanged(file, "[A]\nk=1\n")) << "a new file is written";
    const fs::file_time_type written = fs::last_write_time(file);
    fs::last_write_time(file, written - std::chrono::hours(1));
    const fs::file_time_type before = fs::last_write_time(file);
    struct TCase {
        const char* name;
        std::string bytes;
        std::optional<mode_t> mode;
        bool written;
    };
    const TCase cases[] = {
        {"the same bytes", "[A]\nk=1\n", std::nullopt, false},
        {"the same bytes and mode", "[A]\nk=1\n", 0644, false},
        {"another mode", "[A]\nk=1\n", 0600, true},
        {"a byte changed, same length", "[A]\nk=2\n", std::nullopt, true},
        {"a prefix of the file", "[A]\n", std::nullopt, true},
        {"longer than the file", "[A]\nk=1\nm=2\n", std::nullopt, true},
        {"empty", "", std::nullopt, true},
    };
    for (const TCase& c : cases) {
        WriteFileAtomically(file, "[A]\nk=1\n", true, 0644);
        fs::last_write_time(file, before);
        EXPECT_EQ(WriteFileAtomicallyIfChanged(file, c.bytes, true, c.mode), c.written) << c.name;
        EXPECT_EQ(test::ReadFileText(file), c.bytes) << c.name;
        EXPECT_EQ(fs::last_write_time(file) != before, c.written) << c.name;
        if (c.mode) {
            EXPECT_EQ(Mode(file), *c.mode) << c.name;
        }
        EXPECT_EQ(Entries(dir.Path()), 1u) << c.name;
    }
    // A folder in the target's place is not "the same": the write fails as a plain write does.
    fs::create_directory(dir / "folder");
    EXPECT_THROW(WriteFileAtomicallyIfChanged(dir / "folder", ""), EAtomicFileError);
}

namespace {

void Age(const fs::path& file, std::chrono::seconds age) {
    fs::last_write_time(file, fs::file_time_type::clock::now() - age);
}

// A child process that runs body and then ends through exit, as the program ends; true when it
// ended with status 0.
template <class F>
bool EndsThroughExit(F body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        std::exit(0);
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// The temporaries beside a file carry a mark of their own; the clean-up of abandoned ones takes
// only names of exactly that mark, never a copy the user named after the file, however old.
TEST(AtomicFile, TheCleanUpTakesOnlyMarkedTemporariesAndNoCopyOfTheUsers) {
    test::TempDir dir;
    const fs::path target = dir / "plan.qvdr";
    test::WriteFileText(target, "drawing");
    struct TCopy {
        const char* name;
        std::chrono::hours age;
    };
    const TCopy copies[] = {
        {"plan.qvdr.backup", std::chrono::hours(1)},
        {"plan.qvdr.BACKUP", std::chrono::hours(24)},
        {"plan.qvdr.copy01", std::chrono::hours(48)},
        {"plan.qvdr.123456", std::chrono::hours(24 * 7)},
        {"plan.qvdr.old001", std::chrono::hours(720)},
        {"plan.qvdr.XXXXXX", std::chrono::hours(2)},
        {"plan.qvdr.tmp", std::chrono::hours(2)},
        {"plan.qvdr.~cvp-abc12.tmp", std::chrono::hours(2)},
        {"plan.qvdr.~cvp-abcdefg.tmp", std::chrono::hours(2)},
        {"plan.qvdr.~cvp-ab_def.tmp", std::chrono::hours(2)},
        {"plan.qvdr.~cvp-abcdef.tmp.bak", std::chrono::hours(2)},
        {"plan.qvdr.~cvp-abcdef", std::chrono::hours(2)},
        {"plan.qvdr.~CVP-abcdef.tmp", std::chrono::hours(2)},
        {"plan.qvdr~cvp-abcdef.tmp", std::chrono::hours(2)},
        {"other.qvdr.~cvp-abcdef.tmp", std::chrono::hours(2)},
        {"xplan.qvdr.~cvp-abcdef.tmp", std::chrono::hours(2)},
    };
    for (const TCopy& c : copies) {
        test::WriteFileText(dir / c.name, "the user's");
        Age(dir / c.name, c.age);
        EXPECT_FALSE(IsMarkedTemporaryOf(target, c.name)) << c.name;
    }
    // One that a killed write left (made as a write makes it, never ended), and a fresh one.
    std::string abandoned, fresh;
    for (std::string* name : {&abandoned, &fresh}) {
        const int fd = CreateMarkedTemporary(target, *name);
        ASSERT_GE(fd, 0);
        ::close(fd);
        EXPECT_TRUE(IsMarkedTemporaryOf(target, fs::path(*name).filename().string())) << *name;
    }
    Age(abandoned, std::chrono::hours(1));
    EXPECT_EQ(RemoveStaleTemporaries(target, std::chrono::seconds(10)), 1u);
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(fresh)) << "too fresh to tell from a write starting";
    for (const TCopy& c : copies) EXPECT_EQ(test::ReadFileText(dir / c.name), "the user's") << c.name;
    EXPECT_EQ(test::ReadFileText(target), "drawing");
}

// A write or a piece of work that the end of the program leaves off (exit from another place
// while it still runs) leaves none of its temporaries; a child's end leaves its parent's alone.
TEST(AtomicFile, TheProgramsEndRemovesTheTemporariesOfWorkLeftOff) {
    test::TempDir dir;
    const fs::path target = dir / "r.docx";
    test::WriteFileText(target, "old");
    TOwnedTemporary parents(dir / "parents");
    fs::create_directory(parents.Path());
    EXPECT_TRUE(EndsThroughExit([&] {
        auto* write = new TAtomicFile(target);  // never ended
        write->Write("half of it");
        auto* work = new TOwnedTemporary(ReserveMarkedTemporary(target));
        test::WriteFileText(work->Path(), "a copy being filled");
        auto* folder = new TOwnedTemporary(dir / "pictures");
        fs::create_directory(folder->Path());
        test::WriteFileText(folder->Path() / "plan.jpg", "picture");
        if (Entries(dir.Path()) != 5u) std::_Exit(2);
    }));
    EXPECT_EQ(Entries(dir.Path()), 2u) << "the target and the parent's own";
    EXPECT_EQ(test::ReadFileText(target), "old");
    EXPECT_TRUE(fs::is_directory(parents.Path()));

    // Renamed over its target, it is kept at the end; removed, it is gone at once.
    EXPECT_TRUE(EndsThroughExit([&] {
        TOwnedTemporary* work = new TOwnedTemporary(ReserveMarkedTemporary(target));
        test::WriteFileText(work->Path(), "new");
        if (work->RenameTo(target) != 0 || !work->Empty()) std::_Exit(2);
    }));
    EXPECT_EQ(test::ReadFileText(target), "new");
    EXPECT_EQ(Entries(dir.Path()), 2u);
    const fs::path gone = parents.Path();
    parents.Remove();
    EXPECT_FALSE(fs::exists(gone));
}

// Looking for abandoned temporaries costs what the program's own temporaries cost: their names are
// tried one by one and the folder, however many files it holds, is never listed.
TEST(AtomicFile, TheCleanUpNeverListsTheFolder) {
    test::TempDir dir;
    const fs::path target = dir / "plan.qvdr";
    for (int i = 0; i < 50; ++i) test::WriteFileText(dir / ("other" + std::to_string(i) + ".qvdr"), "x");
    std::string abandoned;
    const int fd = CreateMarkedTemporary(target, abandoned);
    ASSERT_GE(fd, 0);
    ::close(fd);
    Age(abandoned, std::chrono::hours(1));
    test::TFolderWatch watch(dir.Path());
    ASSERT_TRUE(watch.Watching());
    EXPECT_EQ(RemoveStaleTemporaries(target, std::chrono::seconds(10)), 1u);
    EXPECT_FALSE(fs::exists(abandoned));
    WriteFileAtomically(target, "drawing");
    EXPECT_EQ(watch.FolderOpened(), 0) << "the folder was listed";
}

// A file name near the system's limit of 255 bytes still gets its temporary: the target's name is
// cut (at a whole letter) to leave the mark room, and the clean-up knows the cut name.
TEST(AtomicFile, ALongNameIsWrittenThroughATemporaryWithinTheLimit) {
    test::TempDir dir;
    for (std::size_t letters : {110u, 118u, 121u, 125u}) {
        std::string name;
        for (std::size_t i = 0; i < letters; ++i) name += "ж";
        name += ".qvdr";
        SCOPED_TRACE(std::to_string(name.size()) + " bytes");
        const fs::path target = dir / name;
        ASSERT_NO_THROW(WriteFileAtomically(target, "drawing"));
        EXPECT_EQ(test::ReadFileText(target), "drawing");
        std::string temporary;
        const int fd = CreateMarkedTemporary(target, temporary);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        ::close(fd);
        const std::string made = fs::path(temporary).filename().string();
        EXPECT_LE(made.size(), 255u);
        EXPECT_TRUE(IsMarkedTemporaryOf(target, made)) << made;
        // the letters cut whole: "ж" is two bytes, the mark's dot follows a whole one
        const std::size_t mark = made.find(".~cvp-");
        ASSERT_NE(mark, std::string::npos);
        EXPECT_TRUE(made.compare(0, mark, name, 0, mark) == 0 && (mark % 2 == 0 || mark > name.size() - 5)) << made;
        Age(temporary, std::chrono::hours(1));
        EXPECT_EQ(RemoveStaleTemporaries(target, std::chrono::seconds(10)), 1u);
        EXPECT_FALSE(fs::exists(temporary));
        fs::remove(target);
    }
}

// The temporary of a file that is itself a temporary (a writer filling a copy through its own
// atomic write) is one of the first target's: its clean-up finds it, and no mark follows a mark.
TEST(AtomicFile, ATemporaryOfATemporaryIsOneOfItsTargets) {
    test::TempDir dir;
    const fs::path target = dir / "r.docx";
    std::string copy;
    const int fd = CreateMarkedTemporary(target, copy);
    ASSERT_GE(fd, 0);
    ::close(fd);
    std::string inner;
    const int innerFd = CreateMarkedTemporary(copy, inner);
    ASSERT_GE(innerFd, 0);
    ::close(innerFd);
    const std::string innerName = fs::path(inner).filename().string();
    EXPECT_TRUE(IsMarkedTemporaryOf(target, innerName)) << innerName;
    EXPECT_EQ(innerName.find(".~cvp-"), innerName.rfind(".~cvp-")) << innerName;
    // the copy filled through an atomic write, then killed: both go at the next clean-up
    WriteFileAtomically(copy, "filled");
    Age(copy, std::chrono::hours(1));
    Age(inner, std::chrono::hours(1));
    EXPECT_EQ(RemoveStaleTemporaries(target, std::chrono::seconds(10)), 2u);
    EXPECT_EQ(Entries(dir.Path()), 0u);
}

// A folder for work under way (a report's pictures) is locked while it is held: a clean-up passes
// over it; one that a killed process left goes at the next clean-up, with what it holds.
TEST(AtomicFile, ALockedFolderIsKeptWhileHeldAndCleanedUpWhenLeft) {
    test::TempDir dir;
    const fs::path target = dir / "cvp-report";
    {
        TLockedFolder held(target);
        EXPECT_TRUE(IsMarkedTemporaryOf(target, held.Path().filename().string()));
        test::WriteFileText(held.Path() / "plan.jpg", "picture");
        Age(held.Path(), std::chrono::hours(1));
        EXPECT_EQ(RemoveStaleTemporaries(target, std::chrono::seconds(10)), 0u);
        EXPECT_TRUE(fs::exists(held.Path() / "plan.jpg"));
    }
    EXPECT_EQ(Entries(dir.Path()), 0u) << "removed when it goes";
    int tell[2];
    ASSERT_EQ(::pipe(tell), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        auto* left = new TLockedFolder(target);
        test::WriteFileText(left->Path() / "plan.jpg", "picture");
        if (::write(tell[1], "x", 1) != 1) std::_Exit(3);
        for (;;) ::pause();
    }
    char c = 0;
    ASSERT_EQ(::read(tell[0], &c, 1), 1);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(tell[0]);
    ::close(tell[1]);
    ASSERT_EQ(Entries(dir.Path()), 1u) << "a kill leaves the folder";
    const fs::path left = fs::directory_iterator(dir.Path())->path();
    Age(left, std::chrono::hours(1));
    EXPECT_EQ(RemoveStaleTemporaries(target, std::chrono::seconds(10)), 1u);
    EXPECT_EQ(Entries(dir.Path()), 0u);
}
