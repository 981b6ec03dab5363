#include "engine/annotation/ValueFormat.h"

#include "platform/Codepage.h"
#include "platform/DateTime.h"

#include <cstdio>

namespace cvp {

namespace {

TValueFormatSettings DefaultFormatSettings() {
    TValueFormatSettings s;
    s.FormatType = ftText;
    return s;
}

bool FormatPropertyDiffers(int n, const TValueFormatSettings& a, const TValueFormatSettings& b) {
    using F = TValueFormat;
    switch (n) {
        case F::pnFormatType: return a.FormatType != b.FormatType;
        case F::pnPrefix: return a.Prefix != b.Prefix;
        case F::pnSuffix: return a.Suffix != b.Suffix;
        case F::pnIntegerDigits: return a.IntegerDigits != b.IntegerDigits;
        case F::pnDecimalDigits: return a.DecimalDigits != b.DecimalDigits;
        case F::pnDays: return a.Days != b.Days;
        case F::pnMonths: return a.Months != b.Months;
        case F::pnYears: return a.Years != b.Years;
        case F::pnHours: return a.Hours != b.Hours;
        case F::pnMinutes: return a.Minutes != b.Minutes;
        case F::pnSeconds: return a.Seconds != b.Seconds;
        case F::pnCustomString: return a.CustomString != b.CustomString;
        case F::pnThousands: return a.Thousands != b.Thousands;
        case F::pnTrailingZeros: return a.TrailingZeros != b.TrailingZeros;
        case F::pnScientific: return a.Scientific != b.Scientific;
        case F::pnDateDelimeter: return a.DateDelimeter != b.DateDelimeter;
        case F::pnTimeDelimeter: return a.TimeDelimeter != b.TimeDelimeter;
        case F::pnAM_PM: return a.AM_PM != b.AM_PM;
        case F::pnFormatString: return a.FormatString != b.FormatString;
        default: return false;
    }
}

// A date-time from a variant: dates and numbers as they are; texts as numbers or as
// "yyyy-mm-dd[ hh:nn[:ss]]".
double VarToDateTime(const TVariant& v) {
    if (v.Kind() == vkDate) return v.AsDate().Value;
    if (v.Kind() == vkString) {
        const std::string& s = v.AsString();
        TDateTimeParts p;
        int n = 0;
        char tail = 0;
        const int got = std::sscanf(s.c_str(), "%4d-%2d-%2d%n %2d:%2d:%2d%c", &p.Year, &p.Month, &p.Day, &n, &p.Hour,
                                    &p.Minute, &p.Second, &tail);
        const bool shape = (got == 3 && static_cast<std::size_t>(n) == s.size()) || got == 5 || got == 6;
        if (shape && p.Month >= 1 && p.Month <= 12 && p.Day >= 1 && p.Day <= 31 && p.Hour >= 0 && p.Hour < 24 &&
            p.Minute >= 0 && p.Minute < 60 && p.Second >= 0 && p.Second < 60)
            return EncodeDateTime(p);
    }
    return VarToDouble(v);
}

}  // namespace

TValueFormat::TValueFormat() : FSettings(DefaultFormatSettings()) {}

TValueFormat::TValueFormat(const std::string& f_name, const TValueFormatSettings& f_settings)
    : FFormatName(f_name), FSettings(f_settings) {
    BuildFormatString();
}

std::shared_ptr<TNamedObject> TValueFormat::Clone() const {
    return std::make_shared<TValueFormat>(FFormatName, FSettings);
}

std::unique_ptr<TNamedObject> TValueFormat::MakeUndoCopy() const {
    return std::make_unique<TValueFormat>(FFormatName, FSettings);
}

void TValueFormat::UpdateModifiedBit(int n) {
    SetBit(n, FOriginal && FormatPropertyDiffers(n, FSettings, Original<TValueFormat>().FSettings));
    FModified = Mod_mask != 0;
}

void TValueFormat::SetFormatType(TFormatType v) { SetField(pnFormatType, FSettings.FormatType, v); }
void TValueFormat::SetPrefix(const std::string& v) { SetField(pnPrefix, FSettings.Prefix, v); }
void TValueFormat::SetSuffix(const std::string& v) { SetField(pnSuffix, FSettings.Suffix, v); }
void TValueFormat::SetIntegerDigits(std::uint8_t v) { SetField(pnIntegerDigits, FSettings.IntegerDigits, v); }
void TValueFormat::SetDecimalDigits(std::uint8_t v) { SetField(pnDecimalDigits, FSettings.DecimalDigits, v); }
void TValueFormat::SetDays(std::uint8_t v) { SetField(pnDays, FSettings.Days, v); }
void TValueFormat::SetMonths(std::uint8_t v) { SetField(pnMonths, FSettings.Months, v); }
void TValueFormat::SetYears(std::uint8_t v) { SetField(pnYears, FSettings.Years, v); }
void TValueFormat::SetHours(std::uint8_t v) { SetField(pnHours, FSettings.Hours, v); }
void TValueFormat::SetMinutes(std::uint8_t v) { SetField(pnMinutes, FSettings.Minutes, v); }
void TValueFormat::SetSeconds(std::uint8_t v) { SetField(pnSeconds, FSettings.Seconds, v); }
void TValueFormat::SetCustomString(bool v) { SetField(pnCustomString, FSettings.CustomString, v); }
void TValueFormat::SetThousands(bool v) { SetField(pnThousands, FSettings.Thousands, v); }
void TValueFormat::SetTrailingZeros(bool v) { SetField(pnTrailingZeros, FSettings.TrailingZeros, v); }
void TValueFormat::SetScientific(bool v) { SetField(pnScientific, FSettings.Scientific, v); }
void TValueFormat::SetDateDelimeter(bool v) { SetField(pnDateDelimeter, FSettings.DateDelimeter, v); }
void TValueFormat::SetTimeDelimeter(bool v) { SetField(pnTimeDelimeter, FSettings.TimeDelimeter, v); }
void TValueFormat::SetAM_PM(bool v) { SetField(pnAM_PM, FSettings.AM_PM, v); }
void TValueFormat::SetFormatString(const std::string& v) { SetField(pnFormatString, FSettings.FormatString, v); }

void TValueFormat::SetSettings(const TValueFormatSettings& Value) {
    if (!FOriginal) FOriginal = MakeUndoCopy();
    FSettings = Value;
    for (int n = pnFormatType; n <= pnFormatString; ++n) UpdateModifiedBit(n);
    BuildFormatString();
}

void TValueFormat::BuildFormatString() {
    TValueFormatSettings& s = FSettings;
    if (s.CustomString) return;
    if (s.FormatType == ftNumerical) {
        std::string f = s.Thousands ? "," : "";
        f.append(s.IntegerDigits, '0');
        if (s.DecimalDigits > 0) {
            f += '.';
            f.append(s.DecimalDigits, s.TrailingZeros ? '0' : '#');
        }
        if (s.Scientific) f += "E+00";
        s.FormatString = std::move(f);
    } else if (s.FormatType == ftDateTime) {
        const char* D = s.DateDelimeter ? "/" : " ";
        const char* T = s.TimeDelimeter ? ":" : " ";
        std::string f;
        f.append(s.Days, 'd');
        if (s.Days > 0) f += D;
        f.append(s.Months, 'm');
        if (s.Months > 0) f += D;
        for (int i = 0; i < s.Years; ++i) f += "yy";
        if (s.Years > 0) f += ' ';
        f.append(s.Hours, 'h');
        if (s.Hours > 0) f += T;
        f.append(s.Minutes, 'n');
        if (s.Minutes > 0) f += T;
        f.append(s.Seconds, 's');
        if (s.AM_PM) f += " am/pm";
        s.FormatString = std::move(f);
    }
}

std::string TValueFormat::ApplyFormat(const TVariant& Value, const TValueFormatLocale& fs) const {
    std::string text;
    switch (FSettings.FormatType) {
        case ftNumerical: text = FormatFloat(FSettings.FormatString, VarToDouble(Value), fs); break;
        case ftDateTime: text = FormatDateTime(FSettings.FormatString, VarToDateTime(Value), fs); break;
        default: text = VarToStr(Value); break;
    }
    return FSettings.Prefix + text + FSettings.Suffix;
}

void TValueFormat::SetName(const std::string& Value) {
    if (Value == FFormatName) return;
    FFormatName = Value;
    FModified = true;
}

void TValueFormat::Assign(const TNamedObject& source) {
    FSettings = static_cast<const TValueFormat&>(source).FSettings;
    BuildFormatString();
}

void TValueFormat::Undo() {
    if (FIsNew || !FModified || !FOriginal) return;
    FSettings = Original<TValueFormat>().FSettings;
    FModified = false;
    BuildFormatString();
    FOriginal.reset();
}

bool TValueFormat::IsEqual(const TNamedObject& source) const {
    const TValueFormatSettings& a = FOriginal ? Original<TValueFormat>().FSettings : FSettings;
    const TValueFormatSettings& b = static_cast<const TValueFormat&>(source).FSettings;
    if (a.FormatType != b.FormatType || a.Prefix != b.Prefix || a.Suffix != b.Suffix ||
        a.CustomString != b.CustomString)
        return false;
    if (a.CustomString && a.FormatString != b.FormatString) return false;
    if (a.FormatType == ftNumerical)
        return a.IntegerDigits == b.IntegerDigits && a.DecimalDigits == b.DecimalDigits && a.Thousands == b.Thousands &&
               a.TrailingZeros == b.TrailingZeros && a.Scientific == b.Scientific;
    if (a.FormatType == ftDateTime)
        return a.Days == b.Days && a.Months == b.Months && a.Years == b.Years && a.Hours == b.Hours &&
               a.Minutes == b.Minutes && a.Seconds == b.Seconds && a.DateDelimeter == b.DateDelimeter &&
               a.TimeDelimeter == b.TimeDelimeter && a.AM_PM == b.AM_PM;
    return true;
}

int TValueFormat::WriteToStream(TStream& Stream, int /*version*/) {
    const std::int64_t start = Stream.Position();
    const TValueFormatSettings& s = FSettings;
    WriteByte(Stream, s.FormatType);
    WriteShortText(Stream, FFormatName);
    WriteBool(Stream, s.CustomString);
    if (s.CustomString) {
        const std::string a = Utf8ToCp1251(s.FormatString);
        WriteValue<std::int32_t>(Stream, static_cast<std::int32_t>(a.size()));
        Stream.WriteBuffer(a.data(), a.size());
    } else {
        WriteShortText(Stream, s.Prefix);
        WriteShortText(Stream, s.Suffix);
        if (s.FormatType == ftNumerical) {
            WriteByte(Stream, s.IntegerDigits);
            WriteByte(Stream, s.DecimalDigits);
            WriteBool(Stream, s.Thousands);
            WriteBool(Stream, s.TrailingZeros);
            WriteBool(Stream, s.Scientific);
        } else if (s.FormatType == ftDateTime) {
            for (std::uint8_t b : {s.Days, s.Months, s.Years, s.Hours, s.Minutes, s.Seconds}) WriteByte(Stream, b);
            WriteBool(Stream, s.DateDelimeter);
            WriteBool(Stream, s.TimeDelimeter);
            WriteBool(Stream, s.AM_PM);
        }
    }
    FModified = false;
    return static_cast<int>(Stream.Position() - start);
}

int TValueFormat::ReadFromStream(TStream& Stream, int /*version*/) {
    const std::int64_t start = Stream.Position();
    TValueFormatSettings s = FSettings;
    s.FormatType = ReadEnum<TFormatType>(Stream, 3, "format type");
    std::string name = ReadShortText(Stream);
    s.CustomString = ReadBool(Stream);
    if (s.CustomString) {
        const std::int32_t m = ReadValue<std::int32_t>(Stream);
        if (m < 0 || m > Stream.Remaining())
            throw EStyleRecordError("value format record: format string length " + std::to_string(m) +
                                    " beyond the record");
        std::string a(static_cast<std::size_t>(m), '\0');
        Stream.ReadBuffer(a.data(), a.size());
        s.FormatString = Cp1251ToUtf8(a);
        s.Prefix.clear();
        s.Suffix.clear();
    } else {
        s.Prefix = ReadShortText(Stream);
        s.Suffix = ReadShortText(Stream);
        if (s.FormatType == ftNumerical) {
            s.IntegerDigits = ReadByte(Stream);
            s.DecimalDigits = ReadByte(Stream);
            s.Thousands = ReadBool(Stream);
            s.TrailingZeros = ReadBool(Stream);
            s.Scientific = ReadBool(Stream);
        } else if (s.FormatType == ftDateTime) {
            for (std::uint8_t* b : {&s.Days, &s.Months, &s.Years, &s.Hours, &s.Minutes, &s.Seconds})
                *b = ReadByte(Stream);
            s.DateDelimeter = ReadBool(Stream);
            s.TimeDelimeter = ReadBool(Stream);
            s.AM_PM = ReadBool(Stream);
        }
    }
    FFormatName = std::move(name);
    FSettings = std::move(s);
    BuildFormatString();
    FIsNew = false;
    return static_cast<int>(Stream.Position() - start);
}

int TValueFormatsCollection::WriteToStream(TStream& Stream, int version) {
    WriteValue<std::int32_t>(Stream, Count());
    int total = 4;
    for (const auto& f : FObjects) total += f->WriteToStream(Stream, version);
    return total;
}

int TValueFormatsCollection::ReadFromStream(TStream& Stream, int version) {
    const int total = TNamedObjectsCollection::ReadFromStream(Stream, version);
    if (!FObjects.empty()) FActiveObject = FObjects.front();
    return total;
}

}  // namespace cvp
