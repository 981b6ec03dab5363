#pragma once
// The text styles window's editors without Qt: what they show of the style being edited, the
// proportion lock of height and width, and which of the slant and colour editors are enabled.
// Each edit goes into the style through its setter; a refill shows the style without storing.
#include "engine/annotation/TxtStyle.h"

namespace cvp {

class TTextStyleFields {
public:
    // The style's fields shown; nothing stored. Null leaves the editors as they are and makes
    // every edit below store nothing.
    void Show(TTxtStyle* style);
    TTxtStyle* Style() const { return FStyle; }
    // The style the edits go into, the shown fields kept.
    void SetStyle(TTxtStyle* style) { FStyle = style; }

    // While locked, a new height or width becomes both (the other editor shows it too).
    void SetHeight(double v);
    void SetWidth(double v);
    // Locking makes the height the width shown; true when that stored something.
    bool Lock(bool down);
    bool Locked() const { return FLocked; }
    double Height() const { return FHeight; }
    double Width() const { return FWidth; }

    void SetBold(bool on);
    // Italic enables the slant editor, also without a style; the stored slant stays.
    void SetItalic(bool on);
    bool SlantEnabled() const { return FSlantEnabled; }
    // The slant and the spacings below 0 are stored as 0.
    void SetSlantAngle(double v);
    void SetInterCharSpace(double v);
    void SetLineSpace(double v);

    // The fixed colour turned on stores the text colour, the fill type and (for an outline) the
    // fill colour the editors show; on or off, the colour editors follow it.
    void SetFixedColor(bool on);
    void ChooseFillType(TFillType type);
    void PickTextColor(int index);
    void PickFillColor(int index);
    int TextColor() const { return FTextColor; }
    TFillType FillType() const { return FFillType; }
    // The fill colour box: the fill colour for an outline, the text colour for an opaque fill.
    int FillColor() const { return FFillColor; }
    bool ColorEnabled() const { return FColorEnabled; }
    bool FillTypeEnabled() const { return FFillTypeEnabled; }
    bool FillColorEnabled() const { return FFillColorEnabled; }

private:
    // The height or the width typed; while locked, both.
    void SetSize(double v, bool height);
    void ShowFill();

    TTxtStyle* FStyle = nullptr;
    double FHeight = 0, FWidth = 0;
    bool FLocked = false, FFixed = false;
    int FTextColor = 0, FFillColor = 0;
    TFillType FFillType = TFillType::None;
    // Before the first style every editor is on.
    bool FSlantEnabled = true, FColorEnabled = true, FFillTypeEnabled = true, FFillColorEnabled = true;
};

}  // namespace cvp
