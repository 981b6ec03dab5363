// The specifiers the value-format help texts list: each example gives its stated result on the
// sample value, so the help cannot drift from the formatter; and a format built from settings,
// stored and read back, formats the same.
#include "engine/annotation/FormatSpecifiers.h"
#include "engine/annotation/ValueFormat.h"
#include "engine/foundation/Stream.h"

#include <gtest/gtest.h>

namespace cvp {
namespace {

// Runs the sample-value examples of the help tables through the formatter, then checks the
// assembled help text and the path from settings to a format string, to a stream and back. The two
// specifier tables drive the loops, so a new table entry is covered as soon as it is added. The
// last test starts from settings instead: they yield a format string, the string formats a value,
// and a second object filled from the stream must repeat both results.
TEST(FormatSpecifiersTest, EveryExampleGivesItsResult) {
    for (const TFormatSpecifier& s : NumberFormatSpecifiers())
        EXPECT_EQ(ApplyNumberExample(s.Example), s.Result) << s.Specifier << " " << s.Example;
    for (const TFormatSpecifier& s : DateTimeFormatSpecifiers())
        EXPECT_EQ(ApplyDateTimeExample(s.Example), s.Result) << s.Specifier << " " << s.Example;
    // The separators come from the settings.
    TValueFormatLocale ru;
    ru.DecimalSeparator = ',';
    ru.ThousandSeparator = ' ';
    ru.DateSeparator = ".";
    // The pattern is written with comma and point whatever the locale; only the output characters
    // change, here to a space and a comma.
    EXPECT_EQ(ApplyNumberExample("#,##0.0", ru), "12 345,7");
    EXPECT_EQ(ApplyDateTimeExample("dd/mm/yyyy", ru), "01.01.2013");
}

TEST(FormatSpecifiersTest, HelpTextListsEverySpecifierBetweenDashes) {
    const std::string text = SpecifiersHelpText(DateTimeFormatSpecifiers());
    // rfind from position 0 can match only at the start, so this checks a prefix.
    EXPECT_EQ(text.rfind("Спецификаторы:\n", 0), 0u);
    for (const TFormatSpecifier& s : DateTimeFormatSpecifiers()) {
        const std::string entry = "\n" + s.Specifier + "   " + s.Meaning + "\n   " + s.Example + "  ->  " + s.Result;
        EXPECT_NE(text.find(entry), std::string::npos) << s.Specifier;
    }
    EXPECT_NE(text.find(std::string(40, '-')), std::string::npos);
}

TEST(FormatSpecifiersTest, SettingsFormatStringRecordRoundTrip) {
    struct TCase {
        TValueFormatSettings Settings;
        std::string Format, Result;
        double Value;
    };
    TValueFormatSettings num;
    num.FormatType = ftNumerical;
    num.IntegerDigits = 1;
    num.DecimalDigits = 2;
    num.Thousands = true;
    num.TrailingZeros = true;
    num.Prefix = "L=";
    TValueFormatSettings sci = num;
    // Copied from num, so the two decimals and trailing zeros carry over into 0.00E+00.
    sci.Thousands = false;
    sci.Scientific = true;
    sci.Prefix.clear();
    TValueFormatSettings date;
    date.FormatType = ftDateTime;
    date.Days = 2;
    date.Months = 2;
    date.Years = 2;
    date.DateDelimeter = true;
    date.Hours = 2;
    date.Minutes = 2;
    date.TimeDelimeter = true;
    TValueFormatSettings custom;
    custom.FormatType = ftNumerical;
    custom.CustomString = true;
    // The part after the semicolon formats negative numbers and supplies its own brackets, so -2.5
    // gives (2.5 м) without a minus sign.
    custom.FormatString = "0.0 \"м\";(0.0 \"м\")";
    const TCase cases[] = {
        {num, ",0.00", "L=12,345.68", SpecifierSampleNumber},
        {sci, "0.00E+00", "1.23E+04", SpecifierSampleNumber},
        {date, "dd/mm/yyyy hh:nn:", "01/01/2013 12:34:", SpecifierSampleDateTime()},
        {custom, "0.0 \"м\";(0.0 \"м\")", "(2.5 м)", -2.5},
    };
    for (const TCase& c : cases) {
        TValueFormat f("Ф", c.Settings);
        EXPECT_EQ(f.FormatString(), c.Format);
        EXPECT_EQ(f.ApplyFormat(TVariant(c.Value)), c.Result) << c.Format;
        TMemoryStream s;
        f.WriteToStream(s, 0);
        // Reading starts at the current position, which writing left at the end.
        s.SetPosition(0);
        TValueFormat back;
        back.ReadFromStream(s, 0);
        EXPECT_EQ(back.Name(), "Ф");
        EXPECT_EQ(back.FormatString(), c.Format);
        EXPECT_EQ(back.ApplyFormat(TVariant(c.Value)), c.Result) << c.Format;
    }
}

}  // namespace
}  // namespace cvp
