/*
 * Checks TRegistry, which keeps a registry-like tree of typed values in one ini file per root key,
 * by comparing what it reads back with the text on disk. Full key paths serve as section names,
 * and each value carries a type tag in front of its data. Value access goes through the key opened
 * last, so OpenKey has to succeed before values are written. Writes go to disk at once unless an
 * update is open.
 */
#include "platform/Registry.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace cvp {
namespace {

TEST(RegistryTest, TypedValuesPersistPerHive) {
    test::TempDir dir;
    {
        // The inner scope destroys this object, so the reads further down have to come from the
        // file.
        TRegistry reg(dir.Path());
        // With false as the second argument a missing key is not created, and the call reports
        // failure.
        EXPECT_FALSE(reg.OpenKey("Software\\Tavrel\\RuZovovez", false));
        ASSERT_TRUE(reg.OpenKey("\\Software\\Tavrel\\RuZovovez\\Settings\\", true));
        // The outer backslashes are dropped, so both ways of writing a path name the same section.
        EXPECT_EQ(reg.CurrentPath(), "Software\\Tavrel\\RuZovovez\\Settings");
        // A value with a line break would split an ini line if it were stored as it is; it has to
        // come back unchanged below.
        reg.WriteString("Path", "C:\\Данные\nline2");
        reg.WriteInteger("Count", -17);
        reg.WriteBool("Flag", true);
        reg.WriteFloat("Scale", 0.1);
        reg.WriteString("", "default");
        reg.WriteBinaryData("Blob", {0x00, 0xff, 0x10});
    }
    const std::string text = test::ReadFileText(dir / "HKEY_CURRENT_USER.ini");
    EXPECT_NE(text.find("[Software\\Tavrel\\RuZovovez\\Settings]"), std::string::npos);
    EXPECT_NE(text.find("Count=dword:-17"), std::string::npos);
    EXPECT_NE(text.find("Blob=hex:00ff10"), std::string::npos);
    // The unnamed default value is stored under @, because an ini line needs a key.
    EXPECT_NE(text.find("@=sz:default"), std::string::npos);

    TRegistry reg(dir.Path());
    // Parents count as existing although just the deepest key was opened for creation.
    EXPECT_TRUE(reg.KeyExists("software\\tavrel"));
    ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Tavrel\\RuZovovez\\settings", false));
    EXPECT_EQ(reg.ReadString("path"), "C:\\Данные\nline2");
    EXPECT_EQ(reg.ReadInteger("Count"), -17);
    EXPECT_TRUE(reg.ReadBool("Flag"));
    // Compared exactly: the stored form must give back the same double, not a rounded decimal.
    EXPECT_EQ(reg.ReadFloat("Scale"), 0.1);
    EXPECT_EQ(reg.ReadString(""), "default");
    EXPECT_EQ(reg.ReadBinaryData("Blob"), (std::vector<std::uint8_t>{0x00, 0xff, 0x10}));
    // A missing string reads as empty, whereas a missing integer raises, as the type test below
    // shows.
    EXPECT_EQ(reg.ReadString("Missing"), "");
    EXPECT_EQ(reg.GetValueNames().size(), 6u);

    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.KeyExists("\\Software\\Tavrel"));
}

TEST(RegistryTest, WritesOfAnUpdateReachTheDiskTogetherAtItsEnd) {
    test::TempDir dir;
    const std::filesystem::path hive = dir / "HKEY_CURRENT_USER.ini";
    TRegistry reg(dir.Path());
    ASSERT_TRUE(reg.OpenKey("\\Software\\A", true));
    reg.WriteInteger("Before", 1);
    // Updates nest. The first EndUpdate closes the inner one and writes nothing; the second closes
    // the outer one and saves the values of both keys together.
    reg.BeginUpdate();
    reg.BeginUpdate();
    reg.WriteInteger("First", 2);
    ASSERT_TRUE(reg.OpenKey("\\Software\\A\\Sub", true));
    reg.WriteString("Second", "x");
    reg.EndUpdate();
    // Still held by the outer update; the registry itself reads its own writes.
    EXPECT_EQ(test::ReadFileText(hive).find("First"), std::string::npos);
    EXPECT_EQ(reg.ReadString("Second"), "x");
    reg.EndUpdate();
    const std::string text = test::ReadFileText(hive);
    EXPECT_NE(text.find("First=dword:2"), std::string::npos);
    EXPECT_NE(text.find("Second=sz:x"), std::string::npos);
    // After the update every write is on disk again at once.
    reg.WriteInteger("Third", 3);
    EXPECT_NE(test::ReadFileText(hive).find("Third=dword:3"), std::string::npos);
}

TEST(RegistryTest, WrongTypeAndMissingValuesRaise) {
    test::TempDir dir;
    TRegistry reg(dir.Path());
    EXPECT_THROW(reg.WriteString("x", "y"), ERegistryException);  // no key open
    ASSERT_TRUE(reg.OpenKey("A\\B", true));
    reg.WriteString("s", "12");
    reg.WriteInteger("i", 3);
    // Types are not converted, even where the text "12" would make a valid number.
    EXPECT_THROW(reg.ReadInteger("s"), ERegistryException);
    EXPECT_THROW(reg.ReadString("i"), ERegistryException);
    EXPECT_THROW(reg.ReadFloat("i"), ERegistryException);
    EXPECT_THROW(reg.ReadInteger("none"), ERegistryException);
    reg.WriteBinaryData("b", {1, 2});
    EXPECT_THROW(reg.ReadFloat("b"), ERegistryException);  // not 8 bytes
    EXPECT_TRUE(reg.DeleteValue("s"));
    EXPECT_FALSE(reg.ValueExists("s"));
    // a relative key opens below the current one
    ASSERT_TRUE(reg.OpenKey("C", true));
    EXPECT_EQ(reg.CurrentPath(), "A\\B\\C");
    reg.CloseKey();
    // With no key open the name is taken from the root, and the keys below A go with it.
    EXPECT_TRUE(reg.DeleteKey("A"));
    EXPECT_FALSE(reg.KeyExists("A\\B"));
}

TEST(RegistryTest, KeyNamesListDirectSubkeysOnceInHiveOrder) {
    test::TempDir dir;
    TRegistry reg(dir.Path());
    // Deep is created before its parent 3, so 3 is first known through its child. It must still be
    // listed once, in that position, and Deep itself must not appear.
    for (const char* key : {"\\S\\Keys\\20", "\\S\\Keys\\3\\Deep", "\\S\\Keys\\3", "\\S\\Keys\\100", "\\S\\Other"}) {
        ASSERT_TRUE(reg.OpenKey(key, true));
        reg.WriteString("Command", key);
    }
    ASSERT_TRUE(reg.OpenKey("\\s\\KEYS", false));
    // The order is that of creation; sorting would put 100 first by text or 3 first by number.
    EXPECT_EQ(reg.GetKeyNames(), (std::vector<std::string>{"20", "3", "100"}));
    ASSERT_TRUE(reg.OpenKey("\\S\\Keys\\20", false));
    EXPECT_TRUE(reg.GetKeyNames().empty());
    reg.CloseKey();
    // With no key open the list is empty and nothing is raised, unlike a write in that state.
    EXPECT_TRUE(reg.GetKeyNames().empty());
}

}  // namespace
}  // namespace cvp
