/*
 * Checks the utf8 helpers on text of one- to four-byte characters: lengths and positions count
 * characters, the way to UTF-16 and back uses surrogate pairs, and case folding covers Latin and
 * Cyrillic.
 */
#include "platform/Utf8.h"

#include <gtest/gtest.h>

using namespace cvp;

TEST(Utf8, CountsAndCutsByCharacters) {
    EXPECT_EQ(utf8::Length("Вид"), 3u);
    // One, three and four bytes: eight bytes in all, but three characters.
    EXPECT_EQ(utf8::Length("a€𝄞"), 3u);
    EXPECT_EQ(utf8::Substr("Привет, мир", 8, 3), "мир");
    EXPECT_EQ(utf8::Substr("Привет", 4, 100), "ет");
    EXPECT_EQ(utf8::Substr("Привет", 10, 2), "");
    // A malformed byte counts as one character and never makes a helper fail.
    EXPECT_EQ(utf8::Length("a\xFF"
                           "b"),
              3u);
    // A two-byte character cut off after its first byte becomes one replacement character.
    EXPECT_EQ(utf8::ToU32("a\xD0"), (std::u32string{U'a', 0xFFFD}));
}

TEST(Utf8, RoundTripsThroughUtf16WithSurrogates) {
    std::string s = "Вид 𝄞 x";
    std::u16string u = utf8::ToU16(s);
    EXPECT_EQ(u[0], 1042);
    EXPECT_EQ(u.size(), 8u);  // the clef takes two code units
    EXPECT_EQ(utf8::FromU16(u), s);
}

TEST(Utf8, FoldsLatinAndCyrillicCase) {
    EXPECT_EQ(utf8::Upper("abc привет ёж äö"), "ABC ПРИВЕТ ЁЖ ÄÖ");
    EXPECT_EQ(utf8::Lower("ABC ПРИВЕТ ЁЖ ÄÖ"), "abc привет ёж äö");
    EXPECT_TRUE(utf8::SameText("Раздел", "рАЗДЕЛ"));
    EXPECT_TRUE(utf8::SameText("Forms", "FORMS"));
    EXPECT_FALSE(utf8::SameText("форма", "формы"));
    // The third letters decide, в before г, whatever their case.
    EXPECT_LT(utf8::CompareText("абв", "АБГ"), 0);
    EXPECT_GT(utf8::CompareText("abcd", "ABC"), 0);
    EXPECT_EQ(utf8::Trim(" \t текст \r\n"), "текст");
}
