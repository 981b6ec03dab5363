// Value formats: the format strings built from counts and flags, the number and
// date-time languages with explicit format settings, and the edit rules.
#include "engine/annotation/ValueFormat.h"

#include "platform/DateTime.h"

#include <gtest/gtest.h>

namespace cvp {
namespace {

// Checks the path from format settings to displayed text. Without a custom string the format
// string is derived from the digit counts and flags; FormatFloat and FormatDateTime read that
// small language with a locale passed as an argument, and ApplyFormat converts a variant, formats
// it and adds prefix and suffix. The last tests cover undo and equality, and the label functions,
// which take a precision instead of a format string.
TEST(ValueFormat, BuiltFormatStrings) {
    struct Row {
        const char* expect;
        TValueFormatSettings s;
    };
    auto num = [](int i, int d, bool tz, bool th, bool sc) {
        TValueFormatSettings s;
        s.FormatType = ftNumerical;
        s.IntegerDigits = static_cast<std::uint8_t>(i);
        s.DecimalDigits = static_cast<std::uint8_t>(d);
        s.TrailingZeros = tz;
        s.Thousands = th;
        s.Scientific = sc;
        return s;
    };
    auto dt = [](int d, int m, int y, int h, int n, int s, bool dd, bool td, bool ap) {
        TValueFormatSettings v;
        v.FormatType = ftDateTime;
        v.Days = static_cast<std::uint8_t>(d);
        v.Months = static_cast<std::uint8_t>(m);
        v.Years = static_cast<std::uint8_t>(y);
        v.Hours = static_cast<std::uint8_t>(h);
        v.Minutes = static_cast<std::uint8_t>(n);
        v.Seconds = static_cast<std::uint8_t>(s);
        v.DateDelimeter = dd;
        v.TimeDelimeter = td;
        v.AM_PM = ap;
        return v;
    };
    // Years of 1 gives yy and of 2 gives yyyy. Minutes are written n because m means months. The
    // date part ends in a blank even with no time after it, and a delimiter stays after the
    // minutes when there are no seconds.
    const Row rows[] = {
        {"0.00", num(1, 2, true, false, false)},
        {"0.##", num(1, 2, false, false, false)},
        {",0.00", num(1, 2, true, true, false)},
        {",0.00E+00", num(1, 2, true, true, true)},
        {"", num(0, 0, false, false, false)},
        {"000", num(3, 0, true, false, false)},
        {"d/m/yy ", dt(1, 1, 1, 0, 0, 0, true, false, false)},
        {"dd/mm/yyyy ", dt(2, 2, 2, 0, 0, 0, true, false, false)},
        {"h:n:s", dt(0, 0, 0, 1, 1, 1, false, true, false)},
        {"h:n:s am/pm", dt(0, 0, 0, 1, 1, 1, false, true, true)},
        {"h:n:", dt(0, 0, 0, 1, 1, 0, false, true, false)},
        {"h n ", dt(0, 0, 0, 1, 1, 0, false, false, false)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.expect);
        EXPECT_EQ(TValueFormat("F", r.s).FormatString(), r.expect);
    }
}

TEST(ValueFormat, NumbersInTheFormatLanguage) {
    TValueFormatLocale ru;
    ru.DecimalSeparator = ',';
    ru.ThousandSeparator = ' ';
    struct Row {
        const char* fmt;
        double value;
        const char* invariant;
        const char* russian;
    };
    // Ties round away from zero on the decimal value: -1.005 gives -1.01 although its nearest
    // double is slightly smaller in size. The sign goes when all digits round to zero. A format
    // with sections picks by the rounded value, so 0.01 under 0.0 counts as zero and prints the
    // third one. The comma in a format only asks for grouping; the locale supplies the character.
    const Row rows[] = {
        {",0.00", 1234.5, "1,234.50", "1 234,50"},
        {"0.##", 2.5, "2.5", "2,5"},
        {"0.##", 2.0, "2", "2"},
        {"0.00", 0.125, "0.13", "0,13"},
        {"0.00", -0.001, "0.00", "0,00"},
        {"0.00", -1.005, "-1.01", "-1,01"},
        {"#,##0", 1234567, "1,234,567", "1 234 567"},
        {"000", 7, "007", "007"},
        {"0", 2.5, "3", "3"},
        {"0.00E+00", 12345, "1.23E+04", "1,23E+04"},
        {"0.0E-00", 0.00012, "1.2E-04", "1,2E-04"},
        {"0.0;(0.0);zero", -3.25, "(3.3)", "(3,3)"},
        {"0.0;(0.0);zero", 0.01, "zero", "zero"},
        {"\"L=\"0.0' m'", 5, "L=5.0 m", "L=5,0 m"},
        {"", 0.1 + 0.2, "0.3", "0,3"},
        {"#.##", 0.5, ".5", ",5"},
        {"0.00", 999.999, "1000.00", "1000,00"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fmt);
        EXPECT_EQ(FormatFloat(r.fmt, r.value, InvariantValueFormatLocale()), r.invariant);
        EXPECT_EQ(FormatFloat(r.fmt, r.value, ru), r.russian);
    }
}

TEST(ValueFormat, DatesInTheFormatLanguage) {
    TValueFormatLocale ru;
    ru.DateSeparator = ".";
    // Both arrays start at 0, with January and Sunday. The long day names are left alone, which is
    // why dddd stays English below.
    ru.LongMonthNames[2] = "марта";
    ru.ShortDayNames[0] = "Вс";
    // Sunday 3 March 2024, 14:05:09.
    const double t = EncodeDateTime({2024, 3, 3, 14, 5, 9, 0});
    struct Row {
        const char* fmt;
        const char* invariant;
        const char* russian;
    };
    // A slash stands for the locale's date separator. After an hour, mm means minutes: h:mm gives
    // 05, where the month would give 03. With am/pm the hour is taken from the 12-hour clock, so
    // 14 becomes 02.
    const Row rows[] = {
        {"d/m/yy ", "3/3/24 ", "3.3.24 "},
        {"dd/mm/yyyy", "03/03/2024", "03.03.2024"},
        {"h:n:s", "14:5:9", "14:5:9"},
        {"hh:nn:ss am/pm", "02:05:09 pm", "02:05:09 pm"},
        {"h:mm", "14:05", "14:05"},
        {"d mmmm yyyy", "3 March 2024", "3 марта 2024"},
        {"ddd", "Sun", "Вс"},
        {"dddd", "Sunday", "Sunday"},
        {"'day' d", "day 3", "day 3"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fmt);
        EXPECT_EQ(FormatDateTime(r.fmt, t, InvariantValueFormatLocale()), r.invariant);
        EXPECT_EQ(FormatDateTime(r.fmt, t, ru), r.russian);
    }
    // Half past midnight is hour 0, which the 12-hour clock writes as 12.
    EXPECT_EQ(FormatDateTime("h am/pm", EncodeDateTime({2024, 1, 1, 0, 30, 0, 0}), ru), "12 am");
}

TEST(ValueFormat, ApplyFormatWithPrefixSuffixAndConversions) {
    TValueFormatSettings s;
    s.FormatType = ftNumerical;
    s.CustomString = true;
    s.FormatString = ",0.00";
    s.Prefix = "L=";
    s.Suffix = " m";
    TValueFormat f("Len", s);
    EXPECT_EQ(f.ApplyFormat(TVariant(1234.5)), "L=1,234.50 m");
    // Text is converted to a number first; text that is no number throws instead of being shown as
    // it stands.
    EXPECT_EQ(f.ApplyFormat(TVariant("12.5")), "L=12.50 m");
    EXPECT_EQ(f.ApplyFormat(TVariant(7)), "L=7.00 m");
    EXPECT_THROW(f.ApplyFormat(TVariant("abc")), Exception);

    TValueFormatSettings d;
    d.FormatType = ftDateTime;
    d.CustomString = true;
    d.FormatString = "dd/mm/yyyy";
    TValueFormat df("Date", d);
    EXPECT_EQ(df.ApplyFormat(TVariant(TVarDate{EncodeDateTime({2023, 12, 31, 0, 0, 0, 0})})), "31/12/2023");
    // A date given as text is read as year, month, day: 6 May, not 5 June.
    EXPECT_EQ(df.ApplyFormat(TVariant("2023-05-06")), "06/05/2023");

    TValueFormat text;
    text.SetPrefix("[");
    text.SetSuffix("]");
    EXPECT_EQ(text.ApplyFormat(TVariant("abc")), "[abc]");
}

TEST(ValueFormat, EditsRebuildAndUndo) {
    TValueFormatSettings s;
    s.FormatType = ftNumerical;
    s.IntegerDigits = 1;
    TValueFormat f("F", s);
    f.Accept();
    f.SetDecimalDigits(2);
    EXPECT_EQ(f.FormatString(), "0.##");
    EXPECT_EQ(f.ModMask(), 1u << TValueFormat::pnDecimalDigits);
    f.SetFormatString("typed");
    EXPECT_EQ(f.FormatString(), "0.##");  // rebuilt at once without a custom string
    f.SetCustomString(true);
    f.SetFormatString("typed");
    EXPECT_EQ(f.FormatString(), "typed");
    // Returns to the accepted state, so the custom flag goes along with the typed string and 0 is
    // derived from one integer digit.
    f.Undo();
    EXPECT_EQ(f.FormatString(), "0");
    EXPECT_FALSE(f.Modified());

    // A rename is not tracked by an undo copy.
    f.SetName("G");
    EXPECT_TRUE(f.Modified());
    EXPECT_FALSE(f.IsRenamed());
    f.Undo();
    EXPECT_EQ(f.Name(), "G");

    TValueFormat a("A", s), b("B", s);
    EXPECT_TRUE(a.IsEqual(b));
    b.SetScientific(true);
    EXPECT_FALSE(a.IsEqual(b));
    b.Assign(a);
    EXPECT_EQ(b.Name(), "B");
    EXPECT_EQ(b.FormatString(), "0");
}

TEST(ValueFormat, DimensionLabelNumbersAndDegrees) {
    struct Row {
        double value;
        int precision;
        const char* expect;
    };
    // A tie goes down here, 0.125 to 0.12 and 2.5 to 2, where FormatFloat gives 0.13 and 3.
    // Trailing zeros are dropped.
    for (const Row& r : {Row{12.3456, 2, "12.35"}, Row{12.5, 2, "12.5"}, Row{0.125, 2, "0.12"}, Row{-0.001, 2, "0"},
                         Row{7, 0, "7"}, Row{2.5, 0, "2"}}) {
        SCOPED_TRACE(r.value);
        EXPECT_EQ(FormatLabelNumber(r.value, r.precision, InvariantValueFormatLocale()), r.expect);
    }
    struct Deg {
        double degrees;
        int precision;
        const char* expect;
    };
    // Seconds that round up to 60 carry into minutes and degrees: 59.996 at two decimals becomes
    // 60.00, so 10°59' turns into 11°0'0. The sign is written once, before the degrees.
    for (const Deg& r : {Deg{89.9999999999, 2, "90°0'0"}, Deg{30.5, 2, "30°30'0"}, Deg{45.2575, 1, "45°15'27"},
                         Deg{10.0 + 59.0 / 60 + 59.996 / 3600, 2, "11°0'0"}, Deg{-1.5, 0, "-1°30'0"}}) {
        SCOPED_TRACE(r.degrees);
        EXPECT_EQ(FormatDegreesMinutesSeconds(r.degrees, r.precision, InvariantValueFormatLocale()), r.expect);
    }
    TValueFormatLocale ru;
    ru.DecimalSeparator = ',';
    EXPECT_EQ(FormatDegreesMinutesSeconds(0.5 + 1.25 / 3600, 2, ru), "0°30'1,25");
}

}  // namespace
}  // namespace cvp
