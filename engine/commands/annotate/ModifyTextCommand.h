#pragma once
// "Modify Text": a picked text moved, or its width changed.
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/common/PickElementCommand.h"

#include <cstdint>
#include <memory>

namespace cvp {

class TPLText;

// What "Modify Text" does: pick a text, then move it or, picked near the end of its rows, set its
// width by the next data click.
enum class TModifyTextStep { Pick, Move, Width };

// "Modify Text": a picked text follows the cursor from the pick point and is moved by the next
// data click; picked near the end of its rows, its width follows instead.
class TModifyTextCommand final : public TPickElementCommand {
public:
    TModifyTextCommand();
    ~TModifyTextCommand() override;

    // Keeps the pointer's pixel of the pick's click, which chooses between moving and the width.
    void PickDataPoint(IView* Sender, TShiftState Shift, std::int32_t vp_x, std::int32_t vp_y, TVector3D& pt,
                       bool& Handled) override;

    bool MoveMode() const { return FStep == TModifyTextStep::Move; }
    bool ResizeMode() const { return FStep == TModifyTextStep::Width; }
    TModifyTextStep Step() const { return FStep; }
    const TPLText* Preview() const { return DynamicTE.get(); }

private:
    void Activate();
    void PickElement();
    void MouseMove(const TVector3D& p);
    void DataPoint(const TVector3D& p, bool& Handled);
    void Abandon();
    void StartTextPick();
    // Whether the pointer of the pick lay nearer a width grip of the text than its insertion point,
    // as the pick's view shows them (the pick point itself is snapped onto the insertion point).
    bool PickedAtWidthGrip(TPLText& text) const;
    // The text's width for the pointer at p, measured along its rows from the insertion point.
    double WidthAt(const TVector3D& p) const;

    TPLText* OriginalTE = nullptr;  // not owned
    std::unique_ptr<TPLText> DynamicTE;
    TModifyTextStep FStep = TModifyTextStep::Pick;
    TVector3D pt1, sx, sy;
    TVector2D FPickPixel;
    commands::TCursorStack FCursors;
};

}  // namespace cvp
