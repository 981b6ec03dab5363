/*
 * Holds one dimension style's settings and tracks how they differ from an earlier copy. A setter
 * drops an unchanged value and otherwise passes the write to EditProperty with a property number;
 * UpdateModifiedBit uses such a number to compare that one field with FOriginal. Undo puts the
 * settings of FOriginal back, and IsEqual reads them in place of the edited ones. The stream
 * methods handle the fields in one fixed order, with Scale and UseTxtSize present depending on the
 * version. A new property therefore needs a number, a case in DimPropertyDiffers, a setter and a
 * term in IsEqual.
 */
#include "engine/annotation/DimensionStyle.h"

namespace cvp {

// StyleName and TextStyle are not set here and keep what a new TDimensionSettings holds. The four
// line attributes start out equal, and each can then be changed on its own.
TDimensionSettings TDimensionStyle::DefaultSettings() {
    TDimensionSettings s;
    s.TextOrientation = toAlign;
    s.TextLocation = tlAbove;
    s.TextAttr = s.DimLinesAttr = s.ExtLinesAttr = s.TerminatorAttr = DefaultLineAttr();
    s.TerminatorType = ttArrow;
    s.TerminatorWidth = 0.5f;
    s.TerminatorHeight = 0.25f;
    s.ExtLineOffset = 0.5f;
    s.ExtLineExtension = 0.5f;
    s.LabelVertOffset = 0.1f;
    s.LabelHorizOffset = 0.1f;
    s.Units = duMaster;
    s.AnglesFormat = afDegrees;
    s.UnitsPrecision = 2;
    s.AnglePrecision = 2;
    s.ShowLabel = false;
    s.DiamSymbol = "Ø";
    s.Scale = 1.0f;
    s.UseTxtSize = true;
    s.CalloutAsLabel = false;
    return s;
}

TDimensionStyle::TDimensionStyle() : FSettings(DefaultSettings()) {}

// The name in sname wins over any StyleName that ds brings along.
TDimensionStyle::TDimensionStyle(const std::string& sname, const TDimensionSettings& ds) : FSettings(ds) {
    FSettings.StyleName = sname;
}

// Carries over the settings alone: the copy has the base state of a default-constructed style, so
// neither the undo copy nor the modified bits of this one come with it.
std::shared_ptr<TDimensionStyle> TDimensionStyle::CopyStyle() const {
    auto s = std::make_shared<TDimensionStyle>();
    s->FSettings = FSettings;
    return s;
}

// Holds the settings as they are at the call, so it has to be made before a property is written;
// made later, it would already contain the edit.
std::unique_ptr<TNamedObject> TDimensionStyle::MakeUndoCopy() const {
    auto s = std::make_unique<TDimensionStyle>();
    s->FSettings = FSettings;
    return s;
}

namespace {

// Compares the single field picked by the property number. Floats go through SingleDiffers and
// line attributes through SameDisplayHeader, as in IsEqual, so both agree on what counts as a
// difference.
bool DimPropertyDiffers(int n, const TDimensionSettings& a, const TDimensionSettings& b) {
    using S = TDimensionStyle;
    switch (n) {
        case S::pnTextStyle: return a.TextStyle != b.TextStyle;
        case S::pnTextOrientation: return a.TextOrientation != b.TextOrientation;
        case S::pnTextLocation: return a.TextLocation != b.TextLocation;
        case S::pnTerminatorType: return a.TerminatorType != b.TerminatorType;
        case S::pnTerminatorWidth: return SingleDiffers(a.TerminatorWidth, b.TerminatorWidth);
        case S::pnTerminatorHeight: return SingleDiffers(a.TerminatorHeight, b.TerminatorHeight);
        case S::pnExtLineOffset: return SingleDiffers(a.ExtLineOffset, b.ExtLineOffset);
        case S::pnExtLineExtension: return SingleDiffers(a.ExtLineExtension, b.ExtLineExtension);
        case S::pnLabelVertOffset: return SingleDiffers(a.LabelVertOffset, b.LabelVertOffset);
        case S::pnLabelHorizOffset: return SingleDiffers(a.LabelHorizOffset, b.LabelHorizOffset);
        case S::pnUnits: return a.Units != b.Units;
        case S::pnAnglesFormat: return a.AnglesFormat != b.AnglesFormat;
        case S::pnUnitsPrecision: return a.UnitsPrecision != b.UnitsPrecision;
        case S::pnAnglePrecision: return a.AnglePrecision != b.AnglePrecision;
        case S::pnShowLabel: return a.ShowLabel != b.ShowLabel;
        case S::pnCalloutAsLabel: return a.CalloutAsLabel != b.CalloutAsLabel;
        case S::pnScale: return SingleDiffers(a.Scale, b.Scale);
        case S::pnTextAttr: return !SameDisplayHeader(a.TextAttr, b.TextAttr);
        case S::pnDimLinesAttr: return !SameDisplayHeader(a.DimLinesAttr, b.DimLinesAttr);
        case S::pnExtLinesAttr: return !SameDisplayHeader(a.ExtLinesAttr, b.ExtLinesAttr);
        case S::pnTerminatorAttr: return !SameDisplayHeader(a.TerminatorAttr, b.TerminatorAttr);
        case S::pnName: return a.StyleName != b.StyleName;
        case S::pnUseTxtSize: return a.UseTxtSize != b.UseTxtSize;
        case S::pnDiamSymbol: return a.DiamSymbol != b.DiamSymbol;
        // An unlisted number counts as unchanged, so a property without a case here would never
        // get its modified bit.
        default: return false;
    }
}

}  // namespace

// The bit shows a difference from FOriginal, not that an edit took place. If UnitsPrecision goes
// from 2 to 3 its bit is set; going back to 2 clears it, and FModified turns false once no other
// bit is left. Without FOriginal there is nothing to compare with, and the property counts as
// unmodified.
void TDimensionStyle::UpdateModifiedBit(int n) {
    SetBit(n, FOriginal && DimPropertyDiffers(n, FSettings, Original<TDimensionStyle>().FSettings));
    FModified = Mod_mask != 0;
}

// Changed is an expression over v and FSettings, tested first so that setting the present value
// never reaches EditProperty. The write is handed over as a lambda for EditProperty to run.
#define CVP_DIM_SETTER(Setter, Type, Field, Number, Changed) \
    void TDimensionStyle::Setter(Type v) {                   \
        if (!(Changed)) return;                              \
        EditProperty(Number, [&] { FSettings.Field = v; });  \
    }

// Each use must pair a field with its own number: UpdateModifiedBit compares the field chosen by
// the number, so a mismatch would track the wrong one. Float properties test with SingleChanged
// instead of !=. SetScale also demands v > 0, which turns away NaN as well.
CVP_DIM_SETTER(SetTextStyle, const std::string&, TextStyle, pnTextStyle, v != FSettings.TextStyle)
CVP_DIM_SETTER(SetTextOrientation, TTextOrientation, TextOrientation, pnTextOrientation, v != FSettings.TextOrientation)
CVP_DIM_SETTER(SetTextLocation, TTextLocation, TextLocation, pnTextLocation, v != FSettings.TextLocation)
CVP_DIM_SETTER(SetTerminatorType, TTerminatorType, TerminatorType, pnTerminatorType, v != FSettings.TerminatorType)
CVP_DIM_SETTER(SetTerminatorWidth, float, TerminatorWidth, pnTerminatorWidth,
               SingleChanged(v, FSettings.TerminatorWidth))
CVP_DIM_SETTER(SetTerminatorHeight, float, TerminatorHeight, pnTerminatorHeight,
               SingleChanged(v, FSettings.TerminatorHeight))
CVP_DIM_SETTER(SetExtLineOffset, float, ExtLineOffset, pnExtLineOffset, SingleChanged(v, FSettings.ExtLineOffset))
CVP_DIM_SETTER(SetExtLineExtension, float, ExtLineExtension, pnExtLineExtension,
               SingleChanged(v, FSettings.ExtLineExtension))
CVP_DIM_SETTER(SetLabelVertOffset, float, LabelVertOffset, pnLabelVertOffset,
               SingleChanged(v, FSettings.LabelVertOffset))
CVP_DIM_SETTER(SetLabelHorizOffset, float, LabelHorizOffset, pnLabelHorizOffset,
               SingleChanged(v, FSettings.LabelHorizOffset))
CVP_DIM_SETTER(SetUnits, TDimensionUnits, Units, pnUnits, v != FSettings.Units)
CVP_DIM_SETTER(SetAnglesFormat, TAnglesFormat, AnglesFormat, pnAnglesFormat, v != FSettings.AnglesFormat)
CVP_DIM_SETTER(SetUnitsPrecision, std::int32_t, UnitsPrecision, pnUnitsPrecision, v != FSettings.UnitsPrecision)
CVP_DIM_SETTER(SetAnglePrecision, std::int32_t, AnglePrecision, pnAnglePrecision, v != FSettings.AnglePrecision)
CVP_DIM_SETTER(SetShowLabel, bool, ShowLabel, pnShowLabel, v != FSettings.ShowLabel)
CVP_DIM_SETTER(SetCalloutAsLabel, bool, CalloutAsLabel, pnCalloutAsLabel, v != FSettings.CalloutAsLabel)
CVP_DIM_SETTER(SetScale, float, Scale, pnScale, v > 0 && SingleChanged(v, FSettings.Scale))
CVP_DIM_SETTER(SetName, const std::string&, StyleName, pnName, v != FSettings.StyleName)
CVP_DIM_SETTER(SetUseTxtSize, bool, UseTxtSize, pnUseTxtSize, v != FSettings.UseTxtSize)
CVP_DIM_SETTER(SetDiamSymbol, const std::string&, DiamSymbol, pnDiamSymbol, v != FSettings.DiamSymbol)

#undef CVP_DIM_SETTER

void TDimensionStyle::SetDisplayAttr(int n, TPLDisplayHeader& field, const TPLDisplayHeader& v) {
    // field must be a member of this object's FSettings and n that member's number, as the
    // header's inline setters pass them; the lambda writes through the reference.
    if (SameDisplayHeader(field, v)) return;
    EditProperty(n, [&] { field = v; });
}

// A new style, or one without an edit or an undo copy, is left as it is.
void TDimensionStyle::Undo() {
    if (FIsNew || !FModified || !FOriginal) return;
    // The settings are copied out before reset destroys the object they come from.
    FSettings = Original<TDimensionStyle>().FSettings;
    FModified = false;
    FOriginal.reset();
}

// Compares the state before editing, if FOriginal holds one, with the present settings of source.
// After UnitsPrecision changes from 2 to 3, this style still equals a source with 2, so swapping
// the two sides can change the answer. StyleName is left out: styles that differ just in name are
// equal. The cast is unchecked, so source must be a TDimensionStyle.
bool TDimensionStyle::IsEqual(const TNamedObject& source) const {
    const TDimensionSettings& a = FOriginal ? Original<TDimensionStyle>().FSettings : FSettings;
    const TDimensionSettings& b = static_cast<const TDimensionStyle&>(source).FSettings;
    return a.TextStyle == b.TextStyle && a.TextOrientation == b.TextOrientation && a.TextLocation == b.TextLocation &&
           a.TerminatorType == b.TerminatorType && !SingleDiffers(a.TerminatorWidth, b.TerminatorWidth) &&
           !SingleDiffers(a.TerminatorHeight, b.TerminatorHeight) && !SingleDiffers(a.ExtLineOffset, b.ExtLineOffset) &&
           !SingleDiffers(a.ExtLineExtension, b.ExtLineExtension) &&
           !SingleDiffers(a.LabelVertOffset, b.LabelVertOffset) &&
           !SingleDiffers(a.LabelHorizOffset, b.LabelHorizOffset) && !SingleDiffers(a.Scale, b.Scale) &&
           a.Units == b.Units && a.AnglesFormat == b.AnglesFormat && a.UnitsPrecision == b.UnitsPrecision &&
           a.AnglePrecision == b.AnglePrecision && a.ShowLabel == b.ShowLabel && a.DiamSymbol == b.DiamSymbol &&
           a.UseTxtSize == b.UseTxtSize && a.CalloutAsLabel == b.CalloutAsLabel &&
           SameDisplayHeader(a.TextAttr, b.TextAttr) && SameDisplayHeader(a.DimLinesAttr, b.DimLinesAttr) &&
           SameDisplayHeader(a.ExtLinesAttr, b.ExtLinesAttr) && SameDisplayHeader(a.TerminatorAttr, b.TerminatorAttr);
}

// The order of the writes is the record's layout and must match ReadFromStream step by step. The
// result is the number of bytes the stream position moved.
int TDimensionStyle::WriteToStream(TStream& Stream, int version) {
    const std::int64_t start = Stream.Position();
    const TDimensionSettings& s = FSettings;
    WriteShortText(Stream, s.StyleName);
    WriteShortText(Stream, s.TextStyle);
    WriteByte(Stream, s.TextOrientation);
    WriteByte(Stream, s.TextLocation);
    WriteByte(Stream, s.TerminatorType);
    WriteSingle(Stream, s.TerminatorWidth);
    WriteSingle(Stream, s.TerminatorHeight);
    WriteSingle(Stream, s.ExtLineOffset);
    WriteSingle(Stream, s.ExtLineExtension);
    WriteSingle(Stream, s.LabelVertOffset);
    WriteSingle(Stream, s.LabelHorizOffset);
    WriteByte(Stream, s.Units);
    WriteByte(Stream, s.AnglesFormat);
    WriteValue<std::int32_t>(Stream, s.UnitsPrecision);
    WriteValue<std::int32_t>(Stream, s.AnglePrecision);
    WriteBool(Stream, s.ShowLabel);
    WriteBool(Stream, s.CalloutAsLabel);
    WriteLineAttr(Stream, s.DimLinesAttr);
    WriteLineAttr(Stream, s.ExtLinesAttr);
    WriteLineAttr(Stream, s.TextAttr);
    WriteLineAttr(Stream, s.TerminatorAttr);
    // Version 12 ends with the line attributes, version 13 adds Scale, and the current version
    // adds Scale and then UseTxtSize.
    if (version == 13 || IsCurrentStyleVersion(version)) WriteSingle(Stream, s.Scale);
    if (IsCurrentStyleVersion(version)) WriteBool(Stream, s.UseTxtSize);
    // Once written, the style counts as unmodified, and Undo does nothing until the next edit.
    FModified = false;
    return static_cast<int>(Stream.Position() - start);
}

int TDimensionStyle::ReadFromStream(TStream& Stream, int version) {
    const std::int64_t start = Stream.Position();
    // Starts from the present settings so that what the record lacks keeps its value: DiamSymbol
    // in every version, UseTxtSize in version 13. FSettings is replaced only at the end, so an
    // exception halfway leaves it untouched.
    TDimensionSettings s = FSettings;
    s.StyleName = ReadShortText(Stream);
    s.TextStyle = ReadShortText(Stream);
    s.TextOrientation = ReadEnum<TTextOrientation>(Stream, 3, "text orientation");
    s.TextLocation = ReadEnum<TTextLocation>(Stream, 3, "text location");
    s.TerminatorType = ReadEnum<TTerminatorType>(Stream, 6, "terminator type");
    s.TerminatorWidth = ReadSingle(Stream);
    s.TerminatorHeight = ReadSingle(Stream);
    s.ExtLineOffset = ReadSingle(Stream);
    s.ExtLineExtension = ReadSingle(Stream);
    s.LabelVertOffset = ReadSingle(Stream);
    s.LabelHorizOffset = ReadSingle(Stream);
    s.Units = ReadEnum<TDimensionUnits>(Stream, 2, "units");
    s.AnglesFormat = ReadEnum<TAnglesFormat>(Stream, 3, "angles format");
    s.UnitsPrecision = ReadValue<std::int32_t>(Stream);
    s.AnglePrecision = ReadValue<std::int32_t>(Stream);
    s.ShowLabel = ReadBool(Stream);
    // Older writers left the letter "O" here (the diameter symbol's best fit): not a flag.
    const std::uint8_t b = ReadByte(Stream);
    // Byte 0 gives false and 1 gives true, while 79 ('O') and 111 ('o') give false although they
    // are not 0.
    s.CalloutAsLabel = (b == 'O' || b == 'o') ? false : b != 0;
    ReadLineAttr(Stream, s.DimLinesAttr);
    ReadLineAttr(Stream, s.ExtLinesAttr);
    ReadLineAttr(Stream, s.TextAttr);
    ReadLineAttr(Stream, s.TerminatorAttr);
    // These records hold neither value, so both get the ones from DefaultSettings; reading them
    // here would consume bytes of whatever follows in the stream.
    if (version >= 1 && version <= 12) {
        s.Scale = 1.0f;
        s.UseTxtSize = true;
    } else {
        s.Scale = ReadSingle(Stream);
        if (IsCurrentStyleVersion(version)) s.UseTxtSize = ReadBool(Stream);
    }
    // The scale is always positive; a damaged record gets 1.
    if (!(s.Scale > 0) || !std::isfinite(s.Scale)) s.Scale = 1.0f;
    FSettings = std::move(s);
    // Undo refuses a new style, so clearing this flag lets later edits of a loaded style be
    // undone.
    FIsNew = false;
    return static_cast<int>(Stream.Position() - start);
}

}  // namespace cvp
