/*
 * Carries settings both ways between a value format and FShown, the editors' copy of them. Show
 * fills the copy from the format; a typed string, a chosen kind or the custom flag changes the
 * copy first and then reaches the format through its setters or WriteBack. UpdateResult formats
 * the sample from the same copy, so it belongs after the change has been stored. FFormat is a
 * plain pointer that is not owned here and may be null.
 */
#include "engine/annotation/ValueFormatFields.h"

#include "engine/annotation/FormatLanguage.h"

#include <algorithm>
#include <exception>

namespace cvp {

namespace {

// The settings of one kind's editors: the digits and number flags, or the date and time parts
// and flags; none for text.
void CopyKindSettings(const TValueFormatSettings& from, TValueFormatSettings& to, TFormatType kind) {
    if (kind == ftNumerical) {
        to.IntegerDigits = from.IntegerDigits;
        to.DecimalDigits = from.DecimalDigits;
        to.Thousands = from.Thousands;
        to.TrailingZeros = from.TrailingZeros;
        to.Scientific = from.Scientific;
    } else if (kind == ftDateTime) {
        to.Days = from.Days;
        to.Months = from.Months;
        to.Years = from.Years;
        to.Hours = from.Hours;
        to.Minutes = from.Minutes;
        to.Seconds = from.Seconds;
        to.DateDelimeter = from.DateDelimeter;
        to.TimeDelimeter = from.TimeDelimeter;
        to.AM_PM = from.AM_PM;
    }
}

}  // namespace

void TValueFormatFields::Show(TValueFormat* format) {
    FFormat = format;
    if (!format) return;
    const TValueFormatSettings& s = format->Settings();
    FShown.FormatType = s.FormatType;
    FShown.Prefix = s.Prefix;
    FShown.Suffix = s.Suffix;
    FShown.CustomString = s.CustomString;
    FShown.FormatString = s.FormatString;
    FStringEditable = s.CustomString;
    FPage = PageOf(s.FormatType);
    // With a custom string the digit and part editors are not refilled: they keep what they showed
    // before, and WriteBack does not store them while the flag is on.
    if (s.CustomString) {
        FPage = HelpPage;
        FNumericHelp = s.FormatType == ftNumerical;
        FDateTimeHelp = s.FormatType == ftDateTime;
    } else {
        CopyKindSettings(s, FShown, s.FormatType);
        FNumericHelp = FDateTimeHelp = false;
    }
    FSampleKind = s.FormatType;
}

bool TValueFormatFields::TypeFormatString(const std::string& text) {
    FShown.FormatString = text;
    if (!FFormat || !FFormat->Settings().CustomString) return false;
    FFormat->SetFormatString(text);
    return true;
}

void TValueFormatFields::ShowFormatString() {
    if (FFormat) FShown.FormatString = FFormat->FormatString();
}

void TValueFormatFields::ChooseKind(int kind) {
    // An index outside the range goes to the nearest kind: -1 becomes 0, 5 becomes 2.
    FShown.FormatType = static_cast<TFormatType>(std::clamp(kind, 0, 2));
    FPage = FShown.CustomString ? HelpPage : PageOf(FShown.FormatType);
    WriteBack(FFormat);
    // Read from the format, not from FShown: with a custom string WriteBack stores only the
    // string, so the format's kind has not changed.
    if (FFormat) FSampleKind = FFormat->FormatType();
}

bool TValueFormatFields::SetCustomString(bool on) {
    FShown.CustomString = on;
    if (!FFormat) return false;
    FFormat->SetCustomString(on);
    if (on) return true;
    FPage = PageOf(FFormat->FormatType());
    FNumericHelp = FDateTimeHelp = false;
    // FShown.CustomString is already false, so the whole record is stored and the derived string
    // replaces the typed one in FShown.
    WriteBack(FFormat);
    FStringEditable = false;
    return true;
}

void TValueFormatFields::WriteBack(TValueFormat* target) {
    if (!target) return;
    if (FShown.CustomString) {
        target->SetFormatString(FShown.FormatString);
        return;
    }
    // Starts from a default record, so settings of the other kinds reach target as defaults, not
    // as the values still shown.
    TValueFormatSettings s;
    s.FormatType = FShown.FormatType;
    s.Prefix = FShown.Prefix;
    s.Suffix = FShown.Suffix;
    CopyKindSettings(FShown, s, s.FormatType);
    target->SetSettings(s);
    FShown.FormatString = target->FormatString();
}

void TValueFormatFields::UpdateResult(const TFormatSample& sample) {
    if (!FFormat) return;
    if (!FFormat->Settings().CustomString) FShown.FormatString = FFormat->FormatString();
    const std::string& fmt = FShown.FormatString;
    std::string body;
    try {
        switch (FFormat->FormatType()) {
            case ftNumerical: body = FormatFloat(fmt, sample.Number, InvariantValueFormatLocale()); break;
            case ftDateTime:
                body = FormatDateTime(fmt, EncodeDateTime(sample.DateTime), InvariantValueFormatLocale());
                break;
            default: body = sample.Text; break;
        }
    } catch (const std::exception&) {
        // A format string being typed may not be one yet.
        body = std::string(1, '?');
    }
    // With prefix "L=" and suffix " m", the text sample "abc" gives "L=abc m"; a string that
    // throws gives "L=? m".
    FResult = FShown.Prefix + body + FShown.Suffix;
}

}  // namespace cvp
