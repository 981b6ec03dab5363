#include "platform/Codepage.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace cvp;

TEST(Codepage, ConvertsCyrillicBothWays) {
    const std::string cp1251 = "\xC2\xE8\xE4 \xB8\xA8 abc";  // "Вид ёЁ abc"
    EXPECT_EQ(Cp1251ToUtf8(cp1251), "Вид ёЁ abc");
    EXPECT_EQ(Utf8ToCp1251("Вид ёЁ abc"), cp1251);
    EXPECT_EQ(Cp1251ToUtf8(""), "");
}

TEST(Codepage, ReplacesWhatWindows1251CannotHold) {
    EXPECT_EQ(Utf8ToCp1251("a中b"), "a?b");
    EXPECT_EQ(Utf8ToCp1251("a\xFF"
                           "b"),
              "a?b");
    // 0x98 is the one unassigned byte of the code page.
    EXPECT_EQ(Cp1251ToUtf8("x\x98y"), "x?y");
}

// Each thread keeps its converters between texts: a text cut short or refused leaves nothing
// behind for the next one, and threads converting at once do not disturb each other.
TEST(Codepage, ConvertersKeptBetweenTextsAndThreads) {
    EXPECT_EQ(Utf8ToCp1251("\xD0"), "?");  // the start of a two-byte sequence, cut short
    EXPECT_EQ(Utf8ToCp1251("Вид"), "\xC2\xE8\xE4");
    EXPECT_EQ(Cp1251ToUtf8("\x98"), "?");
    EXPECT_EQ(Cp1251ToUtf8("\xC2\xE8\xE4"), "Вид");

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&wrong, t] {
            const std::string text = "Помещение " + std::to_string(t) + " ёЁ";
            for (int i = 0; i < 2000; ++i)
                if (Cp1251ToUtf8(Utf8ToCp1251(text)) != text) ++wrong;
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong, 0);
}

// What a Russian drafter types: the signs Windows-1251 holds come back whole, the others are
// named (each once), so that the editor can say which of them a drawing cannot keep.
TEST(Codepage, NamesTheCharactersWindows1251CannotHold) {
    struct TCase {
        const char* text;
        bool stored;
    };
    const TCase cases[] = {{"°", true},  {"±", true},  {"№", true},  {"«", true},  {"»", true},
                           {"ё", true},  {"Ё", true},  {"²", false}, {"³", false}, {"Ø", false},
                           {"×", false}, {"≤", false}, {"≥", false}};
    for (const TCase& c : cases) {
        EXPECT_EQ(Cp1251ToUtf8(Utf8ToCp1251(c.text)) == c.text, c.stored) << c.text;
        EXPECT_EQ(Cp1251Unstorable(std::string("м") + c.text + " 12"), c.stored ? "" : c.text) << c.text;
    }
    std::string alphabet;
    for (char32_t ch = U'А'; ch <= U'я'; ++ch) alphabet += utf8::FromCodePoint(ch);
    alphabet += "ёЁ";
    EXPECT_EQ(Cp1251ToUtf8(Utf8ToCp1251(alphabet)), alphabet);
    EXPECT_EQ(Cp1251Unstorable(alphabet), "");
    EXPECT_EQ(Cp1251Unstorable("12,5 м² и 3 м³, ещё м²"), "², ³");
    EXPECT_EQ(Cp1251Unstorable("plain ASCII ?"), "");
}
