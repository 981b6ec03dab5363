#include "engine/annotation/ValueFormatFields.h"

#include "engine/annotation/FormatLanguage.h"

#include <algorithm>
#include <exception>

namespace cvp {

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
    if (s.CustomString) {
        FPage = HelpPage;
        FNumericHelp = s.FormatType == ftNumerical;
        FDateTimeHelp = s.FormatType == ftDateTime;
    } else {
        if (s.FormatType == ftNumerical) {
            FShown.IntegerDigits = s.IntegerDigits;
            FShown.DecimalDigits = s.DecimalDigits;
            FShown.Thousands = s.Thousands;
            FShown.TrailingZeros = s.TrailingZeros;
            FShown.Scientific = s.Scientific;
        } else if (s.FormatType == ftDateTime) {
            FShown.Days = s.Days;
            FShown.Months = s.Months;
            FShown.Years = s.Years;
            FShown.Hours = s.Hours;
            FShown.Minutes = s.Minutes;
            FShown.Seconds = s.Seconds;
            FShown.DateDelimeter = s.DateDelimeter;
            FShown.TimeDelimeter = s.TimeDelimeter;
            FShown.AM_PM = s.AM_PM;
        }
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
    FShown.FormatType = static_cast<TFormatType>(std::clamp(kind, 0, 2));
    FPage = FShown.CustomString ? HelpPage : PageOf(FShown.FormatType);
    WriteBack(FFormat);
    if (FFormat) FSampleKind = FFormat->FormatType();
}

bool TValueFormatFields::SetCustomString(bool on) {
    FShown.CustomString = on;
    if (!FFormat) return false;
    FFormat->SetCustomString(on);
    if (on) return true;
    FPage = PageOf(FFormat->FormatType());
    FNumericHelp = FDateTimeHelp = false;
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
    TValueFormatSettings s;
    s.FormatType = FShown.FormatType;
    s.Prefix = FShown.Prefix;
    s.Suffix = FShown.Suffix;
    if (s.FormatType == ftNumerical) {
        s.IntegerDigits = FShown.IntegerDigits;
        s.DecimalDigits = FShown.DecimalDigits;
        s.Thousands = FShown.Thousands;
        s.TrailingZeros = FShown.TrailingZeros;
        s.Scientific = FShown.Scientific;
    } else if (s.FormatType == ftDateTime) {
        s.Days = FShown.Days;
        s.Months = FShown.Months;
        s.Years = FShown.Years;
        s.Hours = FShown.Hours;
        s.Minutes = FShown.Minutes;
        s.Seconds = FShown.Seconds;
        s.DateDelimeter = FShown.DateDelimeter;
        s.TimeDelimeter = FShown.TimeDelimeter;
        s.AM_PM = FShown.AM_PM;
    }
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
    FResult = FShown.Prefix + body + FShown.Suffix;
}

}  // namespace cvp
