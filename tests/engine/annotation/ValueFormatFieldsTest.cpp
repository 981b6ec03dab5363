// The value formats window's settings without widgets: the editors keep what they show across
// kinds, a write-back stores the shown record whole, the pages and help texts in view, a format
// string of the user's own, and the result on the sample.
#include "engine/annotation/ValueFormatFields.h"
#include "tests/engine/annotation/LengthFormat.h"

#include <gtest/gtest.h>

namespace cvp {
namespace {

// The format "Длина", accepted.
std::unique_ptr<TValueFormat> Length() {
    auto f = std::make_unique<TValueFormat>("Длина", LengthFormatSettings());
    f->Accept();
    return f;
}

const TFormatSample Sample{12345.678, {2013, 1, 1, 12, 34, 56, 0}, "text"};

TEST(ValueFormatFields, AnotherKindWritesTheShownRecordAndTheEditorsKeepTheirValues) {
    const auto length = Length();
    TValueFormat& f = *length;
    TValueFormatFields v;
    v.Show(&f);
    v.UpdateResult(Sample);
    EXPECT_EQ(v.Result(), "12345.68 мм");
    v.ChooseKind(ftDateTime);
    EXPECT_EQ(f.FormatType(), ftDateTime);
    EXPECT_EQ(f.Settings().DecimalDigits, 0);
    EXPECT_FALSE(f.Settings().TrailingZeros);
    EXPECT_EQ(f.Suffix(), " мм");
    EXPECT_EQ(v.Page(), TValueFormatFields::DateTimePage);
    EXPECT_EQ(v.SampleKind(), ftDateTime);
    EXPECT_TRUE(f.Modified());
    // The number editors still show two decimals: back to numbers, they are written again.
    EXPECT_EQ(v.Shown().DecimalDigits, 2);
    v.ChooseKind(ftNumerical);
    EXPECT_EQ(f.FormatString(), "0.00");
    EXPECT_EQ(v.Shown().FormatString, "0.00");
    // Showing a date format refills only the date editors.
    TValueFormatSettings ds;
    ds.FormatType = ftDateTime;
    ds.Days = 2;
    TValueFormat date("Дата", ds);
    v.Show(&date);
    EXPECT_EQ(v.Shown().Days, 2);
    EXPECT_EQ(v.Shown().DecimalDigits, 2);
    EXPECT_EQ(v.Shown().Suffix, "");
}

TEST(ValueFormatFields, EditsStoreTheirSettingAndThePrefixWaitsForAWriteBack) {
    const auto length = Length();
    TValueFormat& f = *length;
    TValueFormatFields v;
    v.Show(&f);
    EXPECT_TRUE(v.Edit(&TValueFormatSettings::DecimalDigits, &TValueFormat::SetDecimalDigits, std::uint8_t{3}));
    EXPECT_EQ(f.FormatString(), "0.000");
    v.ShowFormatString();
    EXPECT_EQ(v.Shown().FormatString, "0.000");
    EXPECT_TRUE(v.Edit(&TValueFormatSettings::Thousands, &TValueFormat::SetThousands, true));
    EXPECT_TRUE(f.Settings().Thousands);
    // The prefix shows in the result at once and reaches the format with the next write-back.
    v.TypePrefix("~");
    v.UpdateResult(Sample);
    EXPECT_EQ(v.Result(), "~12,345.678 мм");
    EXPECT_EQ(f.Prefix(), "");
    v.ChooseKind(ftNumerical);
    EXPECT_EQ(f.Prefix(), "~");
    // Without a format an edit is shown only.
    v.SetFormat(nullptr);
    EXPECT_FALSE(v.Edit(&TValueFormatSettings::Scientific, &TValueFormat::SetScientific, true));
    EXPECT_TRUE(v.Shown().Scientific);
    EXPECT_FALSE(f.Settings().Scientific);
    const std::string before = v.Result();
    v.TypeSuffix("!");
    v.UpdateResult(Sample);
    EXPECT_EQ(v.Result(), before);
}

TEST(ValueFormatFields, PagesHelpTextsAndTheEditableStringFollowKindAndCustomFlag) {
    const struct {
        TFormatType Kind;
        bool Custom;
        TValueFormatFields::TPage Page;
        bool NumericHelp, DateTimeHelp;
    } cases[] = {
        {ftNumerical, false, TValueFormatFields::NumberPage, false, false},
        {ftDateTime, false, TValueFormatFields::DateTimePage, false, false},
        {ftText, false, TValueFormatFields::HelpPage, false, false},
        {ftNumerical, true, TValueFormatFields::HelpPage, true, false},
        {ftDateTime, true, TValueFormatFields::HelpPage, false, true},
        {ftText, true, TValueFormatFields::HelpPage, false, false},
    };
    for (const auto& c : cases) {
        TValueFormatSettings s;
        s.FormatType = c.Kind;
        s.CustomString = c.Custom;
        s.FormatString = "0.0";
        TValueFormat f("Ф", s);
        TValueFormatFields v;
        v.Show(&f);
        const std::string at = std::to_string(c.Kind) + (c.Custom ? " custom" : "");
        EXPECT_EQ(v.Page(), c.Page) << at;
        EXPECT_EQ(v.NumericHelp(), c.NumericHelp) << at;
        EXPECT_EQ(v.DateTimeHelp(), c.DateTimeHelp) << at;
        EXPECT_EQ(v.FormatStringEditable(), c.Custom) << at;
        EXPECT_EQ(v.SampleKind(), c.Kind) << at;
        // With a custom string another kind keeps the help page and stores only the string.
        v.ChooseKind(ftDateTime);
        EXPECT_EQ(v.Page(), c.Custom ? TValueFormatFields::HelpPage : TValueFormatFields::DateTimePage) << at;
        EXPECT_EQ(f.FormatType(), c.Custom ? c.Kind : ftDateTime) << at;
    }
}

TEST(ValueFormatFields, AStringOfTheUsersOwnIsStoredOnlyWithTheCustomFlag) {
    const auto length = Length();
    TValueFormat& f = *length;
    TValueFormatFields v;
    v.Show(&f);
    EXPECT_FALSE(v.TypeFormatString("#0"));
    EXPECT_EQ(f.FormatString(), "0.00");
    ASSERT_TRUE(v.SetCustomString(true));
    v.Show(&f);
    EXPECT_TRUE(v.FormatStringEditable());
    EXPECT_TRUE(v.TypeFormatString("#,##0.0"));
    EXPECT_EQ(f.FormatString(), "#,##0.0");
    v.UpdateResult(Sample);
    EXPECT_EQ(v.Result(), "12,345.7 мм");
    // Cleared: the number page again, no help, the string derived anew and read-only.
    ASSERT_TRUE(v.SetCustomString(false));
    EXPECT_EQ(v.Page(), TValueFormatFields::NumberPage);
    EXPECT_FALSE(v.NumericHelp() || v.DateTimeHelp() || v.FormatStringEditable());
    EXPECT_EQ(f.FormatString(), "0.00");
    EXPECT_EQ(v.Shown().FormatString, "0.00");
    v.SetFormat(nullptr);
    EXPECT_FALSE(v.SetCustomString(true));
    EXPECT_TRUE(v.Shown().CustomString);
}

TEST(ValueFormatFields, TheResultFormatsTheSampleOfTheFormatsKind) {
    TValueFormatSettings s;
    s.FormatType = ftDateTime;
    s.CustomString = true;
    s.FormatString = "dd.mm.yyyy hh:nn";
    s.Prefix = "[";
    s.Suffix = "]";
    TValueFormat f("Дата", s);
    TValueFormatFields v;
    v.Show(&f);
    v.UpdateResult(Sample);
    EXPECT_EQ(v.Result(), "[01.01.2013 12:34]");
    TValueFormatSettings t;
    t.FormatType = ftText;
    t.Prefix = "<";
    t.Suffix = ">";
    TValueFormat text("Текст", t);
    v.Show(&text);
    v.UpdateResult({0, {}, "пример"});
    EXPECT_EQ(v.Result(), "<пример>");
    // A write-back into another format (the scratch that New adds) stores the shown record.
    TValueFormat scratch;
    v.WriteBack(&scratch);
    EXPECT_EQ(scratch.FormatType(), ftText);
    EXPECT_EQ(scratch.Prefix(), "<");
    EXPECT_EQ(scratch.Suffix(), ">");
}

}  // namespace
}  // namespace cvp
