// Value formats: how a number, date-time or text becomes the text of a table cell, as a
// format string (built from digit counts and flags, or typed by the user) between a
// prefix and a suffix; their collection, which has no default item, and the record.
#pragma once

#include "engine/annotation/FormatLanguage.h"
#include "engine/annotation/NamedObject.h"
#include "engine/foundation/Variant.h"

namespace cvp {

class TValueFormat : public TNamedObject {
public:
    TValueFormat();
    TValueFormat(const std::string& f_name, const TValueFormatSettings& f_settings);

    enum : int {
        pnFormatType = 1,
        pnPrefix,
        pnSuffix,
        pnIntegerDigits,
        pnDecimalDigits,
        pnDays,
        pnMonths,
        pnYears,
        pnHours,
        pnMinutes,
        pnSeconds,
        pnCustomString,
        pnThousands,
        pnTrailingZeros,
        pnScientific,
        pnDateDelimeter,
        pnTimeDelimeter,
        pnAM_PM,
        pnFormatString
    };

    const TValueFormatSettings& Settings() const { return FSettings; }
    void SetSettings(const TValueFormatSettings& Value);

    TFormatType FormatType() const { return FSettings.FormatType; }
    const std::string& FormatString() const { return FSettings.FormatString; }
    const std::string& Prefix() const { return FSettings.Prefix; }
    const std::string& Suffix() const { return FSettings.Suffix; }
    void SetFormatType(TFormatType v);
    void SetPrefix(const std::string& v);
    void SetSuffix(const std::string& v);
    void SetIntegerDigits(std::uint8_t v);
    void SetDecimalDigits(std::uint8_t v);
    void SetDays(std::uint8_t v);
    void SetMonths(std::uint8_t v);
    void SetYears(std::uint8_t v);
    void SetHours(std::uint8_t v);
    void SetMinutes(std::uint8_t v);
    void SetSeconds(std::uint8_t v);
    void SetCustomString(bool v);
    void SetThousands(bool v);
    void SetTrailingZeros(bool v);
    void SetScientific(bool v);
    void SetDateDelimeter(bool v);
    void SetTimeDelimeter(bool v);
    void SetAM_PM(bool v);
    void SetFormatString(const std::string& v);

    // Prefix + the value formatted by FormatString + Suffix, with the given format settings.
    // A value that cannot be taken as a number (numerical) or date-time raises
    // EVariantError or EConvertError.
    std::string ApplyFormat(const TVariant& Value, const TValueFormatLocale& fs = InvariantValueFormatLocale()) const;
    // Builds FormatString from the counts and flags (nothing with CustomString).
    void BuildFormatString();

    std::string Name() const override { return FFormatName; }
    // Stores the name and sets the modified flag; no undo copy, no bit.
    void SetName(const std::string& Value) override;
    std::shared_ptr<TNamedObject> Clone() const override;
    // The same layout in every version.
    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    bool IsEqual(const TNamedObject& source) const override;
    // The source's settings without its name; no undo copy, no bit.
    void Assign(const TNamedObject& source) override;
    void Undo() override;

protected:
    std::string ReplacePhrase() const override { return "Формат"; }
    std::string DeletePhrase() const override { return "Удалить формат"; }
    std::unique_ptr<TNamedObject> MakeUndoCopy() const override;
    void UpdateModifiedBit(int n) override;

private:
    template <class T>
    void SetField(int n, T& field, const T& v) {
        if (v == field) return;
        EditProperty(n, [&] { field = v; });
        BuildFormatString();
    }

    std::string FFormatName;
    TValueFormatSettings FSettings;
};

// Holds the drawing's value formats; no default item, and every format is stored.
class TValueFormatsCollection : public TStylesCollectionOf<TValueFormat, false> {
public:
    std::shared_ptr<TValueFormat> GetFormat(std::string_view Name) const { return GetStyle(Name); }
    std::shared_ptr<TValueFormat> ActiveFormat() const { return ActiveStyle(); }
    // int32 count and the records of all formats; an empty collection writes 4 bytes.
    int WriteToStream(TStream& Stream, int version) override;
    // Appends the read formats; the first of the list becomes active.
    int ReadFromStream(TStream& Stream, int version) override;
};

}  // namespace cvp
