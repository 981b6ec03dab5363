// The colour field the engine's windows share: a colour index shown as its number and its
// colour, with a button that pops up the process's one colour picker. UI thread only.
#pragma once

#include "engine/foundation/Types3D.h"

#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include <functional>

namespace cvp {

class TPColorPicker;

// The one colour picker of the process that every colour field pops up (made on first use).
TPColorPicker& SharedColorPicker();

// A colour-table entry as a widget colour; with NearWhiteAsBlack a colour whose three channels
// all exceed 1 - 1e-4 gives black (white would not show on a white page).
QColor TableColor(const TVector4F& c, bool NearWhiteAsBlack = false);

// A colour index shown as its number and its colour, with a button that pops up the shared
// picker. Picked is called with the new index after the user picked one; SetIndex does not call it.
class TColorField : public QWidget {
public:
    explicit TColorField(QWidget* parent = nullptr);
    ~TColorField() override;
    // The table the swatch is taken from (not owned; may change between calls).
    void SetTable(const TColorTable* table) { FTable = table; }
    void SetIndex(int index);
    int Index() const { return FIndex; }
    QColor Swatch() const;
    // The popup: the shared picker set to the current index, Picked on a pick.
    void OpenPicker();
    // What a pick in the picker does (the picker's callback).
    void PickIndex(int index);
    // The open popup (the frame round the picker), or null.
    QWidget* Popup() const;
    bool PickerOpen() const { return Popup() != nullptr; }
    // The popup's right edge at the field's right edge (by default its left edge at the field's left).
    void SetPopupRightAligned(bool right) { FPopupRight = right; }
    std::function<void(int index)> Picked;

    // A press on the box asks BoxPressed and opens the popup when it answers true (without it the
    // box takes no presses). BoxHovered tells the pointer entering (true) and leaving (false) the
    // box; PopupShown the popup opening (true) and closing (false). When the popup closes,
    // BoxHovered first tells whether the pointer is over the box (only when a press there closed
    // it). With BoxPressed set, that press goes to no other widget: after PopupShown(false) it
    // reaches BoxPressed.
    std::function<bool()> BoxPressed;
    std::function<void(bool inside)> BoxHovered;
    std::function<void(bool open)> PopupShown;

    QLabel* Box() const { return FBox; }
    QToolButton* Button() const { return FButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TPickerPopup;
    void ShowIndex();
    void PopupClosed(const QPoint* pressAt);
    const TColorTable* FTable = nullptr;
    int FIndex = 0;
    bool FPopupRight = false;
    QLabel* FBox;
    QToolButton* FButton;
    TPickerPopup* FPopup = nullptr;
};

}  // namespace cvp
