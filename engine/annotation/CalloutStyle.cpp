/*
 * Keeps the settings of a callout style, tracks which of them differ from an undo snapshot, and
 * moves them to and from a versioned binary stream. Setters drop a value that changes nothing and
 * pass the rest to EditProperty with a property number; UpdateModifiedBit uses that number to
 * compare the live settings with the snapshot. Undo, IsEqual and the modified bits all depend on
 * FOriginal, which may be empty. Writing and reading must keep the same field order. The free
 * functions at the end work out which attachment points and shelf controls fit the given settings.
 */
#include "engine/annotation/CalloutStyle.h"

namespace cvp {

// StyleName and TextStyle are not assigned here, so they stay as TCallOutSettings constructs them.
// Every other default a new style starts with comes from this function.
TCallOutSettings TCalloutStyle::DefaultSettings() {
    TCallOutSettings s;
    s.TextOrientation = toHorizontal;
    s.LeaderLineAttr = s.TerminatorAttr = s.TextAttr = s.FrameAttr = DefaultLineAttr();
    s.TerminatorType = ttNone;
    s.TerminatorWidth = 0.5f;
    s.TerminatorHeight = 0.25f;
    s.LeaderType = ltLinear;
    s.InlineLeader = false;
    s.InlineLeaderLength = 1.0f;
    s.LabelVertOffset = 0.1f;
    s.LabelHorizOffset = 0.1f;
    s.FrameType = ftNone;
    s.FrameWidth = 1.0f;
    s.FrameHeight = 1.0f;
    s.FrameAutoSize = false;
    s.UseTxtSize = true;
    s.UnderlineText = false;
    s.AttachmentPoint = apLeftOrRight;
    return s;
}

TCalloutStyle::TCalloutStyle() : FSettings(DefaultSettings()) {}

// The name in cs is overwritten by sname, so settings taken from another style can be passed
// without clearing their name first.
TCalloutStyle::TCalloutStyle(const std::string& sname, const TCallOutSettings& cs) : FSettings(cs) {
    FSettings.StyleName = sname;
}

// Only the settings are carried over. The copy starts with its own fresh edit state, without this
// style's snapshot or modified bits.
std::shared_ptr<TCalloutStyle> TCalloutStyle::CopyStyle() const {
    auto s = std::make_shared<TCalloutStyle>();
    s->FSettings = FSettings;
    return s;
}

// The snapshot has to be a TCalloutStyle, because the undo code reads it back as one through
// Original<TCalloutStyle>().
std::unique_ptr<TNamedObject> TCalloutStyle::MakeUndoCopy() const {
    auto s = std::make_unique<TCalloutStyle>();
    s->FSettings = FSettings;
    return s;
}

namespace {

// Compares one property by its number. A number without a case counts as unchanged, so a new
// property needs its case here or its modified bit will never be set.
bool CalloutPropertyDiffers(int n, const TCallOutSettings& a, const TCallOutSettings& b) {
    using S = TCalloutStyle;
    switch (n) {
        case S::pnStyleName: return a.StyleName != b.StyleName;
        case S::pnTextStyle: return a.TextStyle != b.TextStyle;
        case S::pnTextOrientation: return a.TextOrientation != b.TextOrientation;
        case S::pnLeaderLineAttr: return !SameDisplayHeader(a.LeaderLineAttr, b.LeaderLineAttr);
        case S::pnTerminatorAttr: return !SameDisplayHeader(a.TerminatorAttr, b.TerminatorAttr);
        case S::pnTextAttr: return !SameDisplayHeader(a.TextAttr, b.TextAttr);
        case S::pnFrameAttr: return !SameDisplayHeader(a.FrameAttr, b.FrameAttr);
        case S::pnTerminatorType: return a.TerminatorType != b.TerminatorType;
        case S::pnTerminatorWidth: return SingleDiffers(a.TerminatorWidth, b.TerminatorWidth);
        case S::pnTerminatorHeight: return SingleDiffers(a.TerminatorHeight, b.TerminatorHeight);
        case S::pnLeaderType: return a.LeaderType != b.LeaderType;
        case S::pnInlineLeader: return a.InlineLeader != b.InlineLeader;
        case S::pnInlineLeaderLength: return SingleDiffers(a.InlineLeaderLength, b.InlineLeaderLength);
        case S::pnLabelVertOffset: return SingleDiffers(a.LabelVertOffset, b.LabelVertOffset);
        case S::pnLabelHorizOffset: return SingleDiffers(a.LabelHorizOffset, b.LabelHorizOffset);
        case S::pnFrameType: return a.FrameType != b.FrameType;
        case S::pnFrameWidth: return SingleDiffers(a.FrameWidth, b.FrameWidth);
        case S::pnFrameHeight: return SingleDiffers(a.FrameHeight, b.FrameHeight);
        case S::pnFrameAutoSize: return a.FrameAutoSize != b.FrameAutoSize;
        case S::pnUseTxtSize: return a.UseTxtSize != b.UseTxtSize;
        case S::pnUnderlineText: return a.UnderlineText != b.UnderlineText;
        case S::pnAttachmentPoint: return a.AttachmentPoint != b.AttachmentPoint;
        default: return false;
    }
}

}  // namespace

void TCalloutStyle::UpdateModifiedBit(int n) {
    // Without a snapshot the bit is cleared. A value set back to the original clears its bit too:
    // FrameWidth going 1.0, 2.0, 1.0 ends unmodified. FModified is derived from the whole mask, so
    // it must be computed after the bit is updated.
    SetBit(n, FOriginal && CalloutPropertyDiffers(n, FSettings, Original<TCalloutStyle>().FSettings));
    FModified = Mod_mask != 0;
}

// Changed is an expression pasted into the setter's body, so it can use the parameter v. The
// lambda takes v by reference and is valid only during the setter's call. Number must belong to
// the same Field, since the modified bit is worked out from the number alone.
#define CVP_CALLOUT_SETTER(Setter, Type, Field, Number, Changed) \
    void TCalloutStyle::Setter(Type v) {                         \
        if (!(Changed)) return;                                  \
        EditProperty(Number, [&] { FSettings.Field = v; });      \
    }

CVP_CALLOUT_SETTER(SetStyleName, const std::string&, StyleName, pnStyleName, v != FSettings.StyleName)
CVP_CALLOUT_SETTER(SetTextStyle, const std::string&, TextStyle, pnTextStyle, v != FSettings.TextStyle)
CVP_CALLOUT_SETTER(SetTextOrientation, TTextOrientation, TextOrientation, pnTextOrientation,
                   v != FSettings.TextOrientation)
CVP_CALLOUT_SETTER(SetTerminatorType, TTerminatorType, TerminatorType, pnTerminatorType, v != FSettings.TerminatorType)
CVP_CALLOUT_SETTER(SetTerminatorWidth, float, TerminatorWidth, pnTerminatorWidth,
                   SingleChanged(v, FSettings.TerminatorWidth))
CVP_CALLOUT_SETTER(SetTerminatorHeight, float, TerminatorHeight, pnTerminatorHeight,
                   SingleChanged(v, FSettings.TerminatorHeight))
CVP_CALLOUT_SETTER(SetLeaderType, TLeaderType, LeaderType, pnLeaderType, v != FSettings.LeaderType)
CVP_CALLOUT_SETTER(SetInlineLeader, bool, InlineLeader, pnInlineLeader, v != FSettings.InlineLeader)
CVP_CALLOUT_SETTER(SetInlineLeaderLength, float, InlineLeaderLength, pnInlineLeaderLength,
                   SingleChanged(v, FSettings.InlineLeaderLength))
CVP_CALLOUT_SETTER(SetLabelVertOffset, float, LabelVertOffset, pnLabelVertOffset,
                   SingleChanged(v, FSettings.LabelVertOffset))
CVP_CALLOUT_SETTER(SetLabelHorizOffset, float, LabelHorizOffset, pnLabelHorizOffset,
                   SingleChanged(v, FSettings.LabelHorizOffset))
CVP_CALLOUT_SETTER(SetFrameType, TFrameType, FrameType, pnFrameType, v != FSettings.FrameType)
CVP_CALLOUT_SETTER(SetFrameWidth, float, FrameWidth, pnFrameWidth, SingleChanged(v, FSettings.FrameWidth))
CVP_CALLOUT_SETTER(SetFrameHeight, float, FrameHeight, pnFrameHeight, SingleChanged(v, FSettings.FrameHeight))
CVP_CALLOUT_SETTER(SetFrameAutoSize, bool, FrameAutoSize, pnFrameAutoSize, v != FSettings.FrameAutoSize)
CVP_CALLOUT_SETTER(SetUseTxtSize, bool, UseTxtSize, pnUseTxtSize, v != FSettings.UseTxtSize)
CVP_CALLOUT_SETTER(SetUnderlineText, bool, UnderlineText, pnUnderlineText, v != FSettings.UnderlineText)
CVP_CALLOUT_SETTER(SetAttachmentPoint, TAttachmentPoint, AttachmentPoint, pnAttachmentPoint,
                   v != FSettings.AttachmentPoint)

#undef CVP_CALLOUT_SETTER

void TCalloutStyle::SetDisplayAttr(int n, TPLDisplayHeader& field, const TPLDisplayHeader& v) {
    // Equal headers return before EditProperty, so setting the same attributes again is no edit.
    // As with the macro's setters, n must be the number of the property that field refers to.
    if (SameDisplayHeader(field, v)) return;
    EditProperty(n, [&] { field = v; });
}

void TCalloutStyle::Undo() {
    // A new style, an unmodified one and one without a snapshot are left as they are.
    if (FIsNew || !FModified || !FOriginal) return;
    // The settings are copied out before FOriginal is reset, because the reset destroys the object
    // they come from.
    FSettings = Original<TCalloutStyle>().FSettings;
    FModified = false;
    FOriginal.reset();
}

// The two sides are not treated alike: this style is compared by its snapshot if it has one, the
// source by its live settings. StyleName is left out, so styles differing only in name are equal.
// The source must be a TCalloutStyle, as the cast is unchecked.
bool TCalloutStyle::IsEqual(const TNamedObject& source) const {
    const TCallOutSettings& a = FOriginal ? Original<TCalloutStyle>().FSettings : FSettings;
    const TCallOutSettings& b = static_cast<const TCalloutStyle&>(source).FSettings;
    return a.TextStyle == b.TextStyle && a.LeaderType == b.LeaderType && a.InlineLeader == b.InlineLeader &&
           a.TerminatorType == b.TerminatorType && a.TextOrientation == b.TextOrientation &&
           a.AttachmentPoint == b.AttachmentPoint && a.UnderlineText == b.UnderlineText && a.FrameType == b.FrameType &&
           a.FrameAutoSize == b.FrameAutoSize && a.UseTxtSize == b.UseTxtSize &&
           !SingleDiffers(a.InlineLeaderLength, b.InlineLeaderLength) &&
           !SingleDiffers(a.TerminatorWidth, b.TerminatorWidth) &&
           !SingleDiffers(a.TerminatorHeight, b.TerminatorHeight) &&
           !SingleDiffers(a.LabelVertOffset, b.LabelVertOffset) &&
           !SingleDiffers(a.LabelHorizOffset, b.LabelHorizOffset) && !SingleDiffers(a.FrameWidth, b.FrameWidth) &&
           !SingleDiffers(a.FrameHeight, b.FrameHeight) && SameDisplayHeader(a.LeaderLineAttr, b.LeaderLineAttr) &&
           SameDisplayHeader(a.TerminatorAttr, b.TerminatorAttr) && SameDisplayHeader(a.TextAttr, b.TextAttr) &&
           SameDisplayHeader(a.FrameAttr, b.FrameAttr);
}

// Returns the number of bytes the stream advanced. The older layout has no place for UseTxtSize,
// UnderlineText and AttachmentPoint, so these are lost when writing it.
int TCalloutStyle::WriteToStream(TStream& Stream, int version) {
    const std::int64_t start = Stream.Position();
    const TCallOutSettings& s = FSettings;
    const bool current = IsCurrentStyleVersion(version);
    WriteShortText(Stream, s.StyleName);
    WriteShortText(Stream, s.TextStyle);
    WriteByte(Stream, s.LeaderType);
    WriteBool(Stream, s.InlineLeader);
    WriteSingle(Stream, s.InlineLeaderLength);
    WriteByte(Stream, s.TerminatorType);
    WriteSingle(Stream, s.TerminatorWidth);
    WriteSingle(Stream, s.TerminatorHeight);
    WriteByte(Stream, s.TextOrientation);
    // The older layout has one more byte here. ReadFromStream reads it and drops the value, but it
    // must be present or all later fields would shift.
    if (!current) WriteByte(Stream, static_cast<std::uint8_t>(ShortTextLength(s.TextStyle)));
    WriteSingle(Stream, s.LabelVertOffset);
    WriteSingle(Stream, s.LabelHorizOffset);
    WriteByte(Stream, s.FrameType);
    WriteBool(Stream, s.FrameAutoSize);
    WriteSingle(Stream, s.FrameWidth);
    WriteSingle(Stream, s.FrameHeight);
    WriteLineAttr(Stream, s.LeaderLineAttr);
    WriteLineAttr(Stream, s.TerminatorAttr);
    WriteLineAttr(Stream, s.TextAttr);
    WriteLineAttr(Stream, s.FrameAttr);
    if (current) {
        WriteBool(Stream, s.UseTxtSize);
        WriteBool(Stream, s.UnderlineText);
        WriteByte(Stream, s.AttachmentPoint);
    }
    FModified = false;
    return static_cast<int>(Stream.Position() - start);
}

int TCalloutStyle::ReadFromStream(TStream& Stream, int version) {
    const std::int64_t start = Stream.Position();
    const bool current = IsCurrentStyleVersion(version);
    // Fields are read into a copy, so a read that throws leaves the style unchanged. Starting from
    // the present settings also means that fields absent from the older layout keep their values.
    TCallOutSettings s = FSettings;
    s.StyleName = ReadShortText(Stream);
    s.TextStyle = ReadShortText(Stream);
    s.LeaderType = ReadEnum<TLeaderType>(Stream, 2, "leader type");
    s.InlineLeader = ReadBool(Stream);
    s.InlineLeaderLength = ReadSingle(Stream);
    s.TerminatorType = ReadEnum<TTerminatorType>(Stream, 6, "terminator type");
    s.TerminatorWidth = ReadSingle(Stream);
    s.TerminatorHeight = ReadSingle(Stream);
    s.TextOrientation = ReadEnum<TTextOrientation>(Stream, 3, "text orientation");
    // Must be consumed to stay in step with the byte WriteToStream puts here in the older layout.
    if (!current) ReadByte(Stream);  // spare
    s.LabelVertOffset = ReadSingle(Stream);
    s.LabelHorizOffset = ReadSingle(Stream);
    s.FrameType = ReadEnum<TFrameType>(Stream, 8, "frame type");
    s.FrameAutoSize = ReadBool(Stream);
    s.FrameWidth = ReadSingle(Stream);
    s.FrameHeight = ReadSingle(Stream);
    ReadLineAttr(Stream, s.LeaderLineAttr);
    ReadLineAttr(Stream, s.TerminatorAttr);
    ReadLineAttr(Stream, s.TextAttr);
    ReadLineAttr(Stream, s.FrameAttr);
    if (current) {
        s.UseTxtSize = ReadBool(Stream);
        s.UnderlineText = ReadBool(Stream);
        s.AttachmentPoint = ReadEnum<TAttachmentPoint>(Stream, 10, "attachment point");
    } else if (version <= 12) {
        // Versions up to 12 always get text size on. A later version that is still not current
        // keeps the value the style had, and both cases keep UnderlineText and AttachmentPoint.
        s.UseTxtSize = true;
    }
    FSettings = std::move(s);
    // A style that has been read no longer counts as new, which lets Undo act on later edits.
    FIsNew = false;
    return static_cast<int>(Stream.Position() - start);
}

int OfferedAttachmentPoints(TFrameType frame) { return frame != ftNone ? 5 : 10; }

// With a frame, a point ordered after apTopOrBottom falls back to apLeftOrRight. Without a frame
// every point is returned unchanged.
TAttachmentPoint FittedAttachmentPoint(TFrameType frame, TAttachmentPoint point) {
    return frame != ftNone && point > apTopOrBottom ? apLeftOrRight : point;
}

TShelfControls ShelfControls(const TCallOutSettings& s) {
    TShelfControls c;
    // A centred attachment has no shelf, so the controls are returned as default-constructed.
    if (s.AttachmentPoint == apCenter) return c;
    c.ShelfEnabled = true;
    c.ShelfChecked = s.InlineLeader;
    c.LengthEnabled = s.InlineLeader;
    const TAttachmentPoint p = s.AttachmentPoint;
    // Underlining is offered only without a frame and at these three points. For ftNone,
    // apFirstStringTop and UnderlineText true, the box is enabled and checked; with any frame it
    // is disabled and shown unchecked, though s.UnderlineText itself stays true.
    c.UnderlineEnabled =
        s.FrameType == ftNone && (p == apFirstStringTop || p == apFirstStringBottom || p == apLastStringBottom);
    c.UnderlineChecked = c.UnderlineEnabled && s.UnderlineText;
    return c;
}

}  // namespace cvp
