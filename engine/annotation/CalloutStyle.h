// Callout styles: label text style, orientation and underline, leader kind and its
// terminator, frame round the label, where the leader meets the label, offsets and the
// line attributes of leader, terminator, text and frame; their collection and record
// (old versions 1-13, current).
#pragma once

#include "engine/annotation/NamedObject.h"

namespace cvp {

class TCalloutStyle : public TNamedObject {
public:
    TCalloutStyle();
    TCalloutStyle(const std::string& sname, const TCallOutSettings& cs);

    enum : int {
        pnStyleName = 1,
        pnTextStyle = 2,
        pnTextOrientation = 3,
        pnLeaderLineAttr = 5,
        pnTerminatorAttr,
        pnTextAttr,
        pnFrameAttr,
        pnTerminatorType,
        pnTerminatorWidth,
        pnTerminatorHeight,
        pnLeaderType,
        pnInlineLeader,
        pnInlineLeaderLength,
        pnLabelVertOffset,
        pnLabelHorizOffset,
        pnFrameType,
        pnFrameWidth,
        pnFrameHeight,
        pnFrameAutoSize,
        pnUseTxtSize,
        pnUnderlineText,
        pnAttachmentPoint
    };

    static TCallOutSettings DefaultSettings();

    const TCallOutSettings& Settings() const { return FSettings; }
    void SetSettings(const TCallOutSettings& Value) { FSettings = Value; }
    std::shared_ptr<TCalloutStyle> CopyStyle() const;

    void SetStyleName(const std::string& v);
    void SetTextStyle(const std::string& v);
    void SetTextOrientation(TTextOrientation v);
    void SetLeaderLineAttr(const TPLDisplayHeader& v) { SetDisplayAttr(pnLeaderLineAttr, FSettings.LeaderLineAttr, v); }
    void SetTerminatorAttr(const TPLDisplayHeader& v) { SetDisplayAttr(pnTerminatorAttr, FSettings.TerminatorAttr, v); }
    void SetTextAttr(const TPLDisplayHeader& v) { SetDisplayAttr(pnTextAttr, FSettings.TextAttr, v); }
    void SetFrameAttr(const TPLDisplayHeader& v) { SetDisplayAttr(pnFrameAttr, FSettings.FrameAttr, v); }
    void SetTerminatorType(TTerminatorType v);
    void SetTerminatorWidth(float v);
    void SetTerminatorHeight(float v);
    void SetLeaderType(TLeaderType v);
    void SetInlineLeader(bool v);
    void SetInlineLeaderLength(float v);
    void SetLabelVertOffset(float v);
    void SetLabelHorizOffset(float v);
    void SetFrameType(TFrameType v);
    void SetFrameWidth(float v);
    void SetFrameHeight(float v);
    void SetFrameAutoSize(bool v);
    void SetUseTxtSize(bool v);
    void SetUnderlineText(bool v);
    void SetAttachmentPoint(TAttachmentPoint v);

    std::string Name() const override { return FSettings.StyleName; }
    void SetName(const std::string& Value) override { SetStyleName(Value); }
    std::shared_ptr<TNamedObject> Clone() const override { return CopyStyle(); }
    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    bool IsEqual(const TNamedObject& source) const override;
    void Assign(const TNamedObject& source) override {
        SetSettings(static_cast<const TCalloutStyle&>(source).FSettings);
    }
    void Undo() override;

protected:
    std::string ReplacePhrase() const override { return "Стиль выносок"; }
    std::string DeletePhrase() const override { return "Удалить стиль выносок"; }
    std::unique_ptr<TNamedObject> MakeUndoCopy() const override;
    void UpdateModifiedBit(int n) override;

private:
    void SetDisplayAttr(int n, TPLDisplayHeader& field, const TPLDisplayHeader& v);

    TCallOutSettings FSettings;
};

using TCalloutStylesCollection = TStylesCollectionOf<TCalloutStyle>;

// How the attachment point, the frame, the shelf and the underline of a callout's label tie
// together, as the callout styles window offers them.
// The attachment points offered: the first five for a framed callout, all ten without a frame.
int OfferedAttachmentPoints(TFrameType frame);
// The point a callout keeps when its frame changes: a framed callout attached by a text line is
// attached left or right instead.
TAttachmentPoint FittedAttachmentPoint(TFrameType frame, TAttachmentPoint point);
struct TShelfControls {
    bool ShelfEnabled = false, ShelfChecked = false, LengthEnabled = false;
    bool UnderlineEnabled = false, UnderlineChecked = false;
};
// A label attached at its centre has neither shelf nor underline; else the shelf follows the
// settings, and only an unframed label attached at a line's top or bottom (the first line's top or
// bottom, the last line's bottom) may be underlined.
TShelfControls ShelfControls(const TCallOutSettings& s);

}  // namespace cvp
