#include "platform/Codepage.h"

#include <gtest/gtest.h>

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
