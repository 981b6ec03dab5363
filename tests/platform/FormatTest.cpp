/*
 * Checks Format, a printf-like formatter with typed arguments, against exact output, and
 * TryStrToFloat against texts it must accept or refuse. Arguments are taken in turn unless the
 * format gives an index, and their type has to suit the conversion letter. A mismatch, an
 * incomplete specifier or a missing argument raises EConvertError.
 */
#include "platform/Format.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace cvp;

TEST(Format, IntegersStringsAndHex) {
    EXPECT_EQ(Format("%d items", 42), "42 items");
    EXPECT_EQ(Format("%5d|%-5d|%.3d", 7, 7, 7), "    7|7    |007");
    EXPECT_EQ(Format("%.4d-%.2d-%.2dT%.2d", 2024, 3, 9, 5), "2024-03-09T05");
    EXPECT_EQ(Format("%d", -12), "-12");
    // Integer precision is a minimum number of digits, and the sign is not counted: 12 is padded
    // to 0012 before the minus goes in front.
    EXPECT_EQ(Format("%.4d", -12), "-0012");
    EXPECT_EQ(Format("%u", -1), "4294967295");
    EXPECT_EQ(Format("%x %X %.4x", 255, 48879, 10), "FF BEEF 000A");
    EXPECT_EQ(Format("%d", int64_t(-9000000000)), "-9000000000");
    EXPECT_EQ(Format("%d", uint64_t(18446744073709551615u)), "18446744073709551615");
    EXPECT_EQ(Format("%s=%s", "ключ", std::string("значение")), "ключ=значение");
    // Width and precision count characters, not UTF-8 bytes. The word has 3 letters in 6 bytes, so
    // counting bytes would add no padding at width 6 and would cut %.2s down to one letter.
    EXPECT_EQ(Format("[%6s][%-6s][%.2s]", "Вид", "Вид", "Вид"), "[   Вид][Вид   ][Ви]");
    EXPECT_EQ(Format("%s", 'x'), "x");
    EXPECT_EQ(Format("100%% done"), "100% done");
}

TEST(Format, IndexesAndStars) {
    // An index also moves the running position: after %0:s the plain %s takes argument 1, giving b
    // again. The unused c is no error.
    EXPECT_EQ(Format("%1:s %0:s %s", "a", "b", "c"), "b a b");
    // Each star takes its number from the argument list just before the value, so 4 and 1, then 3
    // and 2, then 1 and 3.14159 pair up.
    EXPECT_EQ(Format("%*d|%-*d|%.*f", 4, 1, 3, 2, 1, 3.14159), "   1|2  |3.1");
    EXPECT_EQ(Format("%0:s-%0:s", "x"), "x-x");
}

TEST(Format, FloatsInTheClassicForms) {
    struct Case {
        const char* fmt;
        double v;
        const char* want;
    };
    // Precision means decimals for %f but significant digits for %e and %g: %.3e prints -1.23. %g
    // turns to an exponent for very small values, or when the digits before the point exceed the
    // precision, as nine do under %.2g.
    const Case cases[] = {
        {"%f", 3.14159, "3.14"},  // two decimals by default
        {"%.0f", 2.5, "3"},       // ties round away from zero
        {"%.2f", 0.125, "0.13"},
        {"%.2f", -0.001, "0.00"},
        {"%.3f", -1.5, "-1.500"},
        {"%8.2f", 12.345, "   12.35"},
        {"%n", 1234567.891, "1,234,567.89"},
        {"%.0n", 999.5, "1,000"},
        {"%m", 1234.5, "1,234.50"},
        {"%e", 1000.0, "1.00000000000000E+003"},
        {"%.3e", -0.00012345, "-1.23E-004"},
        {"%g", 123.456, "123.456"},
        {"%g", 2.0, "2"},
        {"%g", 0.00001, "0.00001"},
        {"%g", 0.000001, "1E-006"},
        {"%.2g", 123456789.0, "1.2E008"},
        {"%.15g", 123456789.123456789, "123456789.123457"},
        {"%g", 0.0, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(c.fmt, c.v), c.want) << c.fmt << " " << c.v;
    EXPECT_EQ(Format("%f", 3), "3.00");  // integers are accepted where a float is asked for
}

TEST(Format, BadFormatsAndArgumentsRaise) {
    EXPECT_THROW(Format("%d", "text"), EConvertError);
    EXPECT_THROW(Format("%d", 1.5), EConvertError);
    EXPECT_THROW(Format("%s", 5), EConvertError);
    EXPECT_THROW(Format("%f", "1.5"), EConvertError);
    EXPECT_THROW(Format("%q", 1), EConvertError);
    EXPECT_THROW(Format("%5", 1), EConvertError);
    try {
        Format("%d and %d", 1);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "No argument for format '%d and %d'");
    }
}

TEST(Format, ParsesFloatTextStrictly) {
    double v = 0;
    EXPECT_TRUE(TryStrToFloat(" 12.5 ", v));
    EXPECT_DOUBLE_EQ(v, 12.5);
    EXPECT_TRUE(TryStrToFloat("-3e2", v));
    EXPECT_DOUBLE_EQ(v, -300);
    for (const char* bad : {"", "12.5x", "abc", "1,5", "nan"}) EXPECT_FALSE(TryStrToFloat(bad, v)) << bad;
}
