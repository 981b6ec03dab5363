#include "platform/AtomicFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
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
