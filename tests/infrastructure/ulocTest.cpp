/*
 * Checks how TLocStrings encodes texts, loads translation pairs from a fixture file and looks them
 * up, either generally or for one window. A text without a translation comes back unchanged, so
 * many checks expect the input itself.
 */
#include "infrastructure/uloc.h"

#include <gtest/gtest.h>

using namespace cvp;

namespace {
const std::filesystem::path kFixture = std::filesystem::path(CVP_TEST_DATA_DIR) / "infrastructure" / "localization.dat";
}

TEST(TLocStrings, EncodesEveryUtf16CodeUnit) {
    EXPECT_EQ(EncodeLocText("Вид"), "#1042#1080#1076");
    EXPECT_EQ(EncodeLocText(""), "");
    // The clef lies above U+FFFF and takes two UTF-16 units, 55348 and 56606, so two characters
    // give three numbers.
    EXPECT_EQ(EncodeLocText("a𝄞"), "#97#55348#56606");
}

TEST(TLocStrings, LoadsPairsReportsDuplicatesAndIgnoresAnOddLastLine) {
    TLocStrings loc;
    std::vector<std::string> messages;
    // Set before the load, because the messages come while the file is read.
    loc.OnMessage = [&](const std::string& m) { messages.push_back(m); };
    loc.loadStrings(kFixture);
    EXPECT_EQ(loc.L("Вид"), "View");  // the first of two pairs for one text stays
    EXPECT_EQ(loc.L("Файл"), "File");
    EXPECT_EQ(loc.L("Один"), "Один");  // a single trailing line is no pair
    EXPECT_EQ(loc.L("Нет такого"), "Нет такого");
    EXPECT_EQ(loc.strdict("TLF").size(), 2u);
    // The duplicate is reported with its text encoded: the three numbers are "Вид", and "Look" is
    // the translation that was not taken.
    EXPECT_EQ(messages, (std::vector<std::string>{"#1042#1080#1076 , Look", "Label1.Caption , Translated label"}));
    EXPECT_EQ(loc.compdict("TLocTestForm").at("Spin.value"), "7");
}

TEST(TLocStrings, WindowTextsDoNotFallBackAndUnknownWindowsGetAnEmptyEntry) {
    TLocStrings loc;
    loc.OnMessage = [](const std::string&) {};
    loc.loadStrings(kFixture);
    EXPECT_EQ(loc.L("TLocTestForm", "Строка"), "Line");
    EXPECT_EQ(loc.L("TLocTestForm", "Вид"), "Вид");  // only the window's own texts
    // An empty window name looks among the general texts.
    EXPECT_EQ(loc.L("", "Вид"), "View");
    // Taken before the lookup, since asking for an unknown window itself adds an entry.
    std::size_t before = loc.LocForms.size();
    EXPECT_EQ(loc.L("TUnknownForm", "Вид"), "Вид");
    EXPECT_EQ(loc.LocForms.size(), before + 1);
    EXPECT_TRUE(loc.strdict("TUnknownForm").empty());
    // Loading again starts from nothing; a missing file leaves no translations.
    loc.loadStrings(kFixture.parent_path() / "absent.dat");
    EXPECT_TRUE(loc.LocForms.empty());
    EXPECT_EQ(loc.L("Вид"), "Вид");
}
