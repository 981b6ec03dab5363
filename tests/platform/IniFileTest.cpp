/*
 * Drives the ini classes through lookups, edits and saves, comparing whole file texts so that
 * stray changes to comments, order or line ends show up. TMemIniFile works on a copy in memory
 * that reaches the disk on UpdateFile, while TIniFile saves at every write and takes up outside
 * changes before it reads or writes. Names of sections and keys match without regard to case,
 * Cyrillic letters included. Texts that could not be read back as written are refused with
 * EIniFileError, as are saves that fail.
 */
#include "platform/IniFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace cvp;

// The text mixes a byte-order mark, padding around names and values, a duplicate key and a
// reopened section, so one parse covers the tolerant side of the reader.
TEST(IniFile, ReadsWithWindowsProfileRules) {
    TMemIniFile ini;
    ini.SetText(
        "\xEF\xBB\xBF; comment\r\n"
        "[Forms]\r\n"
        "  Окно = Главное  \r\n"
        "Size=$10\r\n"
        "Count=12\r\n"
        "Bad=12a\r\n"
        "count=99\r\n"
        "Flag=1\r\n"
        "Ratio=2.5\r\n"
        "[другой]\r\n"
        "a=1\r\n"
        "[FORMS]\r\n"
        "Late=yes\r\n");
    EXPECT_EQ(ini.ReadString("forms", "окно", "-"), "Главное");
    EXPECT_EQ(ini.ReadString("forms", "missing", "-"), "-");
    EXPECT_EQ(ini.ReadInteger("Forms", "Count", 0), 12);  // the first of duplicate keys answers
    EXPECT_EQ(ini.ReadInteger("Forms", "Size", 0), 16);
    // Trailing text makes the whole number invalid; 12a yields the default and not 12.
    EXPECT_EQ(ini.ReadInteger("Forms", "Bad", -1), -1);
    EXPECT_TRUE(ini.ReadBool("Forms", "Flag", false));
    EXPECT_TRUE(ini.ReadBool("Forms", "Nothing", true));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Forms", "Ratio", 0), 2.5);
    EXPECT_EQ(ini.ReadString("Forms", "Late", ""), "yes");  // a repeated section continues the first
    EXPECT_TRUE(ini.SectionExists("ДРУГОЙ"));
    EXPECT_TRUE(ini.ValueExists("другой", "A"));
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Forms", "другой"}));
    // Listing differs from lookup: both Count and count appear, in file order, although a read by
    // name reaches just the first. The key from the reopened section comes last.
    EXPECT_EQ(ini.ReadSection("forms"),
              (std::vector<std::string>{"Окно", "Size", "Count", "Bad", "count", "Flag", "Ratio", "Late"}));
    auto values = ini.ReadSectionValues("Forms");
    ASSERT_EQ(values.size(), 8u);
    EXPECT_EQ(values[0], "Окно=Главное");
    EXPECT_EQ(values[4], "count=99");
}

TEST(IniFile, WriteThroughKeepsCommentsOrderAndLineEnds) {
    test::TempDir dir;
    auto path = dir / "settings.ini";
    test::WriteFileText(path, "; top\r\n[A]\r\nx=1\r\n; note\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
    TIniFile ini(path);
    ini.WriteString("a", "X", "10");
    ini.WriteString("A", "new", "v");
    ini.WriteInteger("C", "n", -5);
    // Key X changes the existing line and keeps its spelling x. A new key goes after the last key
    // of its section, before the blank line, so that it does not drift towards the next header. A
    // new section is appended at the end, and added lines use the file's CRLF.
    EXPECT_EQ(test::ReadFileText(path),
              "; top\r\n[A]\r\nx=10\r\n; note\r\ny=2\r\nnew=v\r\n\r\n[B]\r\nz=3\r\n[C]\r\nn=-5\r\n");
    ini.DeleteKey("A", "Y");
    ini.EraseSection("b");
    TIniFile again(path);
    EXPECT_EQ(again.ReadSection("A"), (std::vector<std::string>{"x", "new"}));
    EXPECT_FALSE(again.SectionExists("B"));
    EXPECT_EQ(again.ReadInteger("C", "n", 0), -5);
    // Only the file itself is left in the folder: the save went through a renamed new file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(IniFile, TwoWriteThroughObjectsOnOneFileLoseNothing) {
    test::TempDir dir;
    auto path = dir / "shared.ini";
    // Both objects load before either writes. If b saved its own first view, the key written by a
    // would be lost.
    TIniFile a(path), b(path);
    a.WriteString("S", "fromA", "1");
    b.WriteString("S", "fromB", "2");  // b takes up a's change before writing
    EXPECT_EQ(a.ReadString("S", "fromB", "-"), "2");
    // A change made by another program is picked up as well, here one that rewrites the whole file
    // with other line ends.
    test::WriteFileText(path, "[S]\nfromA=1\nfromB=2\nbyHand=3\n");
    EXPECT_EQ(a.ReadInteger("S", "byHand", 0), 3);
    TMemIniFile snapshot(path);
    a.DeleteKey("S", "byHand");
    EXPECT_EQ(snapshot.ReadInteger("S", "byHand", 0), 3);  // a memory ini keeps what it read
    EXPECT_EQ(TIniFile(path).ReadSection("S"), (std::vector<std::string>{"fromA", "fromB"}));
}

TEST(IniFile, MemIniSavesOnlyOnUpdateAndCreatesTheFolder) {
    test::TempDir dir;
    auto path = dir / "sub" / "deep" / "m.ini";
    TMemIniFile ini(path);
    ini.WriteBool("S", "On", true);
    ini.WriteFloat("S", "F", 0.5);
    // Neither the file nor its folders may appear before UpdateFile, which creates both missing
    // levels.
    EXPECT_FALSE(std::filesystem::exists(path));
    ini.UpdateFile();
    EXPECT_EQ(test::ReadFileText(path), "[S]\nOn=1\nF=0.5\n");
}

TEST(IniFile, RefusesTextsThatWouldBreakTheFileAndReportsFailedSaves) {
    TMemIniFile ini;
    // Each text would change meaning once in the file: a line break would start a new line, a
    // bracket would end the section name early, and an equals sign in a key would move part of it
    // into the value.
    EXPECT_THROW(ini.WriteString("S", "k", "two\nlines"), EIniFileError);
    EXPECT_THROW(ini.WriteString("S]", "k", "v"), EIniFileError);
    EXPECT_THROW(ini.WriteString("S", "k=1", "v"), EIniFileError);
    test::TempDir dir;
    std::filesystem::create_directories(dir / "blocked");
    TMemIniFile blocked(dir / "blocked");  // a folder stands where the file should go
    blocked.WriteString("S", "k", "v");
    // The failed save must raise and must leave the folder that stands in its way untouched.
    EXPECT_THROW(blocked.UpdateFile(), EIniFileError);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "blocked"));
}

TEST(IniFile, RawSectionLinesKeepWhatFollowsTheFirstEquals) {
    TMemIniFile ini;
    ini.SetText("[F.TXT]\n1=#1042#1080#1076\n2=View=Вид\n\n; c\nnokey\n");
    // Raw lines drop blanks and comments but keep a line without an equals sign. In 2=View=Вид
    // just the first equals sign splits, so the value is View=Вид.
    EXPECT_EQ(ini.ReadSectionLines("f.txt"), (std::vector<std::string>{"1=#1042#1080#1076", "2=View=Вид", "nokey"}));
    EXPECT_EQ(ini.ReadString("F.TXT", "2", ""), "View=Вид");
}

TEST(IniFile, ReadIntegerIsStrictAboutSignsAndRange) {
    // One sign is allowed, and it stands before the $ or 0x prefix. Unsigned hex may fill all 32
    // bits and is read as a bit pattern, so $FFFFFFFF is -1, while 0x100000000 needs a 33rd bit
    // and gives the default. With a minus, the magnitude may reach 80000000 hex, which is
    // INT32_MIN. The rows near 2^63 guard against overflow while the text is still being parsed.
    struct {
        const char* text;
        int32_t expected;  // -7 is the default: not a number
    } const rows[] = {
        {"5", 5},
        {"+5", 5},
        {"-5", -5},
        {"--5", -7},
        {"+-5", -7},
        {"-+5", -7},
        {"0x-5", -7},
        {"$-5", -7},
        {"-0x-8000000000000000", -7},
        {"-0x8000000000000000", -7},
        {"-9223372036854775808", -7},
        {"2147483647", INT32_MAX},
        {"2147483648", -7},
        {"-2147483648", INT32_MIN},
        {"-2147483649", -7},
        {"$FFFFFFFF", -1},
        {"0x100000000", -7},
        {"-$80000000", INT32_MIN},
        {"-$80000001", -7},
        {"", -7},
        {"-", -7},
        {"0x", -7},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        TMemIniFile ini;
        ini.SetText(std::string("[S]\nk=") + row.text + "\n");
        EXPECT_EQ(ini.ReadInteger("S", "k", -7), row.expected);
    }
}

// Found by the fuzz target: a text that starts with two byte-order marks read differently once
// written back.
TEST(IniFile, RepeatedByteOrderMarksAreAllSkipped) {
    TMemIniFile ini;
    ini.SetText("\xEF\xBB\xBF\xEF\xBB\xBF[S]\nk=1\n");
    EXPECT_EQ(ini.ReadString("S", "k", "-"), "1");
    // Reading the written text back must give the same content; a leftover mark before [S] would
    // hide the section header.
    TMemIniFile again;
    again.SetText(ini.GetText());
    EXPECT_EQ(again.ReadSections(), ini.ReadSections());
    EXPECT_EQ(again.ReadSectionValues("S"), ini.ReadSectionValues("S"));
}
