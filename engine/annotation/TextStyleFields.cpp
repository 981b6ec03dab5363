#include "engine/annotation/TextStyleFields.h"

#include <algorithm>

namespace cvp {

void TTextStyleFields::Show(TTxtStyle* style) {
    FStyle = style;
    if (!style) return;
    FHeight = style->SymbolHeight();
    FWidth = style->SymbolWidth();
    FSlantEnabled = style->Italic() == 1;
    FFixed = style->FixedColor();
    FTextColor = style->TextColor();
    FFillType = style->FillType();
    ShowFill();
}

void TTextStyleFields::SetHeight(double v) { SetSize(v, true); }
void TTextStyleFields::SetWidth(double v) { SetSize(v, false); }

void TTextStyleFields::SetSize(double v, bool height) {
    (height ? FHeight : FWidth) = v;
    if (!FStyle) return;
    if (height || FLocked) {
        FStyle->SetSymbolHeight(float(v));
        FHeight = v;
    }
    if (!height || FLocked) {
        FStyle->SetSymbolWidth(float(v));
        FWidth = v;
    }
}

bool TTextStyleFields::Lock(bool down) {
    FLocked = down;
    if (!down || FHeight == FWidth) return false;
    SetHeight(FWidth);
    return FStyle != nullptr;
}

void TTextStyleFields::SetBold(bool on) {
    if (FStyle) FStyle->SetWeight(on ? 700 : 400);
}

void TTextStyleFields::SetItalic(bool on) {
    FSlantEnabled = on;
    if (FStyle) FStyle->SetItalic(on ? 1 : 0);
}

void TTextStyleFields::SetSlantAngle(double v) {
    if (FStyle) FStyle->SetSlantAngle(float(std::max(0.0, v)));
}

void TTextStyleFields::SetInterCharSpace(double v) {
    if (FStyle) FStyle->SetInterCharSpace(float(std::max(0.0, v)));
}

void TTextStyleFields::SetLineSpace(double v) {
    if (FStyle) FStyle->SetLineSpace(float(std::max(0.0, v)));
}

void TTextStyleFields::SetFixedColor(bool on) {
    // The fill colour editor goes off first, whatever follows.
    FFillColorEnabled = false;
    if (!FStyle) return;
    FFixed = on;
    FStyle->SetFixedColor(on);
    if (on) {
        FStyle->SetTextColor(static_cast<std::uint8_t>(FTextColor));
        FStyle->SetFillType(FFillType);
        if (FFillType == TFillType::Outline) FStyle->SetFillColor(static_cast<std::uint8_t>(FFillColor));
    }
    ShowFill();
}

void TTextStyleFields::ChooseFillType(TFillType type) {
    FFillType = type;
    if (!FStyle) return;
    FStyle->SetFillType(type);
    ShowFill();
}

void TTextStyleFields::PickTextColor(int index) {
    FTextColor = index;
    if (!FStyle) return;
    FStyle->SetTextColor(static_cast<std::uint8_t>(index));
    if (FStyle->FillType() == TFillType::Opaque) FFillColor = index;
}

void TTextStyleFields::PickFillColor(int index) {
    FFillColor = index;
    if (!FStyle) return;
    FStyle->SetFillColor(static_cast<std::uint8_t>(index));
}

void TTextStyleFields::ShowFill() {
    FColorEnabled = FFillTypeEnabled = FFixed;
    FFillColorEnabled = FFixed && FFillType == TFillType::Outline;
    if (FFillType == TFillType::Outline)
        FFillColor = FStyle->FillColor();
    else if (FFillType == TFillType::Opaque)
        FFillColor = FTextColor;
}

}  // namespace cvp
