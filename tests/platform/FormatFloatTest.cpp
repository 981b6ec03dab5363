// Picture formats of numbers: digits, separators, sections, exponents, rounding.
#include "platform/FormatFloat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cvp {
namespace {

// A # place prints nothing for a trailing zero, while a 0 place keeps it: 3.1 under ,0.00## gives
// 3.10, and 2 under ,0.## loses its point as well. Rounding can carry: 999.5 gains a digit and
// becomes 1,000, and 999.96 moves up an exponent to 1.0E3. The zero section is chosen by the
// rounded value, which is why 0.001 under two decimals takes it.
TEST(FormatFloatTest, PicturesTable) {
    struct Row {
        const char* format;
        double value;
        const char* expected;
    } rows[] = {
        {",0.0", 1234.56, "1,234.6"},
        {",0.0", 0.04, "0.0"},
        {",0.00", 1234567.891, "1,234,567.89"},
        {",0", 999.5, "1,000"},
        {",0.##", 2.5, "2.5"},
        {",0.##", 2, "2"},
        {",0.00##", 3.14159, "3.1416"},
        {",0.00##", 3.1, "3.10"},
        {"#.##", 0.5, ".5"},
        {"0.00", 0.125, "0.13"},  // half away from zero on the decimal value
        {"0.00", 2.675, "2.68"},  // the decimal 2.675, not the binary 2.67499999…
        {",0.0", 0.35, "0.4"},    // likewise 0.34999999… in binary
        {"0", -0.4, "0"},         // no minus before a zero
        {"0", -2.5, "-3"},
        {"000", 7, "007"},
        {"0.0 'мм'", 12.34, "12.3 мм"},
        {"0.00;(0.00)", -1.5, "(1.50)"},
        {"0.00;(0.00);'ноль'", 0.001, "ноль"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.00E+00", 0.00012345, "1.23E-04"},
        {"0.0E-0", 999.96, "1.0E3"},
        {"", 0.1, "0.1"},
        {"", 1e20, "1E20"},
        {"", -1.5e-7, "-1.5E-7"},
        {"", 123456789012345678.0, "1.23456789012346E17"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.format) + " of " + std::to_string(row.value));
        EXPECT_EQ(FormatFloat(row.format, row.value), row.expected);
    }
}

// The comma and point in a picture are markers; the settings supply the characters printed. The
// empty picture takes its decimal separator from them too.
TEST(FormatFloatTest, SeparatorsComeFromTheSettings) {
    TFormatSettings russian;
    russian.DecimalSeparator = ',';
    russian.ThousandSeparator = ' ';
    EXPECT_EQ(FormatFloat(",0.0", 1234.56, russian), "1 234,6");
    EXPECT_EQ(FormatFloat("", 0.5, russian), "0,5");
}

// Values without digits bypass the picture, though infinity keeps its sign.
TEST(FormatFloatTest, NotANumberAndInfinity) {
    EXPECT_EQ(FormatFloat(",0.0", std::nan("")), "NAN");
    EXPECT_EQ(FormatFloat(",0.0", -INFINITY), "-INF");
}

}  // namespace
}  // namespace cvp
