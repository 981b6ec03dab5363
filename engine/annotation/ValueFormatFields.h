#pragma once
// The value formats window's settings without Qt: what its editors show (a settings record, which
// may differ from the shown format's where a kind's editors were not refilled), the page, help
// texts and sample editor in view, whether the format string can be typed, and the result on
// the sample. The editors' edits go into the format through its setters; a write-back stores
// the shown settings whole.
#include "engine/annotation/ValueFormat.h"
#include "platform/DateTime.h"

#include <string>

namespace cvp {

// The sample value the result is computed on.
struct TFormatSample {
    double Number = 0;
    TDateTimeParts DateTime{};
    std::string Text;
};

class TValueFormatFields {
public:
    enum TPage { NumberPage = 0, DateTimePage = 1, HelpPage = 2 };

    // The format shown: its kind, prefix, suffix, custom flag and string, and the editors of its
    // kind (not with a custom string); the other kinds' editors keep what they show.
    void Show(TValueFormat* format);
    // The format the edits go into, the shown settings kept.
    void SetFormat(TValueFormat* format) { FFormat = format; }
    TValueFormat* Format() const { return FFormat; }
    const TValueFormatSettings& Shown() const { return FShown; }

    // A setting's editor changed: shown, and stored with the format's setter of that setting;
    // false without a format.
    template <class T>
    bool Edit(T TValueFormatSettings::*field, void (TValueFormat::*set)(T), T value) {
        FShown.*field = value;
        if (!FFormat) return false;
        (FFormat->*set)(value);
        return true;
    }
    // The format string typed: stored only while the format has a custom string.
    bool TypeFormatString(const std::string& text);
    void TypePrefix(const std::string& text) { FShown.Prefix = text; }
    void TypeSuffix(const std::string& text) { FShown.Suffix = text; }
    // The format's string shown, after a setting was stored.
    void ShowFormatString();

    // Another kind: its page (the help page with a custom string), the shown settings written
    // back, the sample editor of the format's kind.
    void ChooseKind(int kind);
    // The custom flag clicked: false without a format. Set, the caller shows the format again;
    // cleared, the kind's page comes back and the settings are written back.
    bool SetCustomString(bool on);
    // The shown settings into target: only the format string with a custom one, else the whole
    // record, whose derived format string is then shown.
    void WriteBack(TValueFormat* target);

    TPage Page() const { return FPage; }
    bool NumericHelp() const { return FNumericHelp; }
    bool DateTimeHelp() const { return FDateTimeHelp; }
    bool FormatStringEditable() const { return FStringEditable; }
    TFormatType SampleKind() const { return FSampleKind; }

    // The result: prefix, the sample formatted by the shown string for the format's kind (the
    // sample text for text, "?" for a string that formats nothing), suffix. Unless the string is
    // the user's own, the format's string is shown first. Nothing without a format.
    void UpdateResult(const TFormatSample& sample);
    const std::string& Result() const { return FResult; }

private:
    static TPage PageOf(TFormatType kind) { return kind == ftText ? HelpPage : static_cast<TPage>(kind); }

    TValueFormat* FFormat = nullptr;
    TValueFormatSettings FShown;
    TPage FPage = NumberPage;
    bool FNumericHelp = true, FDateTimeHelp = true, FStringEditable = false;
    TFormatType FSampleKind = ftNumerical;
    std::string FResult;
};

}  // namespace cvp
