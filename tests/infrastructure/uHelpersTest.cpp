/*
 * Checks the helpers for single bits, file extensions and application data folders; the folder
 * test points XDG_DATA_HOME at a temporary directory, so the folders are made there.
 */
#include "infrastructure/uHelpers.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include "platform/Exception.h"

#include <cstdlib>
#include <fstream>

using namespace cvp;

TEST(uHelpers, BitsAreTakenModulo32) {
    // 33 modulo 32 is bit 1, whose value is 2.
    EXPECT_EQ(SetBitState(0, 33, true), 2u);
    EXPECT_EQ(SetBitState(0xFFFFFFFF, 0, false), 0xFFFFFFFEu);
    EXPECT_EQ(SetBitState(5, 2, true), 5u);
    // -1 wraps round to bit 31, the highest.
    EXPECT_EQ(SetBitState(0, -1, true), 0x80000000u);
    EXPECT_TRUE(IsBitSet(0x80000000u, 31));
    EXPECT_TRUE(IsBitSet(2, 33));
    EXPECT_FALSE(IsBitSet(2, 0));
}

TEST(uHelpers, ExtensionWithoutDot) {
    EXPECT_EQ(ExtractFileExtNoDot("a.docx"), "docx");
    // Only the part after the last dot counts.
    EXPECT_EQ(ExtractFileExtNoDot("a.b.txt"), "txt");
    EXPECT_EQ(ExtractFileExtNoDot("noext"), "");
    // A dot in a directory name starts no extension.
    EXPECT_EQ(ExtractFileExtNoDot("dir.d/noext"), "");
    EXPECT_EQ(ExtractFileExtNoDot("a."), "");
}

TEST(uHelpers, AppDataFolderOfEachKindIsCreated) {
    test::TempDir dir;
    setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
    EXPECT_EQ(GetAppDataFolder("CV_Common", 0), (dir / "CV_Common").string());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "CV_Common"));
    // A kind outside 1 to 9 gives the base folder, just as 0 does.
    EXPECT_EQ(GetAppDataFolder("CV_Common", 42), (dir / "CV_Common").string());
    const char* names[] = {"Import",  "Export",  "Sessions", "Settings", "Cashes",
                           "Reports", "Backups", "Images",   "Temp"};
    for (int kind = 1; kind <= 9; ++kind) {
        // Kinds count from 1 and the array from 0: kind 9 is names[8], "Temp".
        auto want = dir / "CV_Common" / names[kind - 1];
        EXPECT_EQ(GetAppDataFolder("CV_Common", kind), want.string());
        EXPECT_TRUE(std::filesystem::is_directory(want)) << want;
    }
    // A file in the way is a clear error.
    std::filesystem::create_directories(dir / "Blocked");
    { std::ofstream(dir / "Blocked" / "Temp") << "x"; }
    // Kind 9 needs the folder "Temp", but a regular file of that name already stands there.
    EXPECT_THROW(GetAppDataFolder("Blocked", 9), Exception);
    unsetenv("XDG_DATA_HOME");
}
