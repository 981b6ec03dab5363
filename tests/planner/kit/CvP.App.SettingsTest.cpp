/*
 * Checks settings kept in an ini file, window positions stored there as text, and the folder
 * helpers. Each settings test works on its own temporary file, and a second settings object on the
 * same file shows what really reached the disk. The folder test redirects XDG_DATA_HOME for a
 * moment, which affects the whole process until it is put back.
 */
#include "planner/kit/CvP.App.Constant.h"
#include "planner/kit/CvP.App.Settings.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace cvp {
namespace {

TEST(CvPAppSettings, FreshProfileReadsDefaultsAndFirstWriteCreatesTheFile) {
    test::TempDir dir;
    const auto file = dir / "RuZovovez" / "Settings.ini";
    std::filesystem::create_directories(file.parent_path());
    TCvPAppSettings settings(file);
    EXPECT_EQ(settings.Browser(), "Internet Explorer");
    EXPECT_EQ(settings.LastExportDir(), "");
    EXPECT_EQ(settings.LastOpenedProject(), "");
    EXPECT_EQ(settings.LastProjectNode(), "");
    // Reading defaults must not write them: the file appears with the first Set call below.
    EXPECT_FALSE(std::filesystem::exists(file));

    settings.SetLastOpenedProject("Проект 1");
    ASSERT_TRUE(std::filesystem::exists(file));
    settings.SetBrowser("Firefox");
    settings.SetLastExportDir("/tmp/export");
    settings.SetLastProjectNode("Корень\\Здание 1");

    TCvPAppSettings again(file);  // every write is already on disk
    EXPECT_EQ(again.Browser(), "Firefox");
    EXPECT_EQ(again.LastExportDir(), "/tmp/export");
    EXPECT_EQ(again.LastOpenedProject(), "Проект 1");
    EXPECT_EQ(again.LastProjectNode(), "Корень\\Здание 1");
    EXPECT_EQ(again.ReadString("Desktop", "LastExportDirS", "?"), "/tmp/export");
    EXPECT_EQ(again.ReadString("System", "Browser", "?"), "Firefox");
}

TEST(CvPAppSettings, PositionRoundTripAndPartialValues) {
    test::TempDir dir;
    TCvPAppSettings settings(dir / "Settings.ini");
    const TFormBounds current{10, 20, 300, 400};
    settings.SaveBounds("TMainForm", {-5, 7, 1024, 768});
    EXPECT_EQ(settings.ReadString("TMainForm", "Position", ""), "-5,7,1024,768");
    // A negative left edge is kept, as a window may stand partly off the screen or on a monitor to
    // the left.
    EXPECT_EQ(settings.LoadBounds("TMainForm", current), (TFormBounds{-5, 7, 1024, 768}));

    struct TCase {
        const char* value;
        TFormBounds expected;
    };
    const TCase cases[] = {
        {"50,60", {50, 60, 300, 400}},       // two parts move the form and keep its size
        {"x,60,y,500", {10, 60, 300, 500}},  // only valid parts change
        {"1,2,3,4,5", {1, 2, 3, 4}},         // parts beyond four are ignored
        {"", {10, 20, 300, 400}},           {"1.5,,7", {10, 20, 7, 400}},
    };
    // Parts are left, top, width and height, and each falls back to the current value on its own.
    // In "1.5,,7" the first is not an integer and the second is empty, so 10 and 20 stay, the
    // width becomes 7 and the height stays 400.
    for (const auto& c : cases) {
        settings.WriteString("Pos", "Position", c.value);
        EXPECT_EQ(settings.LoadBounds("Pos", current), c.expected) << c.value;
    }
    EXPECT_EQ(settings.LoadBounds("Missing", current), current);
}

TEST(CvPAppConstant, FoldersEndWithSlashAndUserFolderIsCreated) {
    test::TempDir dir;
    const char* old = std::getenv("XDG_DATA_HOME");
    // The value is copied because setenv may invalidate the pointer from getenv. The pointer
    // itself is used later just to tell an unset variable from an empty one.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const std::string user = GetUserDataFolder();
    // Restored before the checks, so the rest of the process sees the former environment whatever
    // they report.
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(user, (dir / "data" / "RuZovovez").string() + "/");
    EXPECT_TRUE(std::filesystem::is_directory(user));
    EXPECT_EQ(GetApplicationFolder().back(), '/');
    EXPECT_EQ(GetTemplatesFolder(), GetApplicationFolder() + "Templates/");
}

}  // namespace
}  // namespace cvp
