#pragma once
// The text commands: "Place Text" (`TPlaceTextCommand`) places texts whose content and look the
// user sets in the text editor: freely at data points, with the text following the cursor, or
// above, below or on a picked linear element, turned along it at the picked point. "Place
// TextNode" places numbered text nodes, "Edit TextNodeNumber" gives a node a number no other node
// of the drawing has, "Edit Text" writes the editor's content and look into a text and the
// element owning it, "Modify Text" moves a text or changes its width.
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/common/PickElementCommand.h"
#include "engine/views/AppChildForm.h"

#include <cstdint>
#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QSpinBox;

namespace cvp {

class TCalcEdit;
class TCommandManager;
class TFormTextDialog;
class TPLText;
class TPLTextNode;
class TTxtStyle;

class TPlaceTextCommand;

// The panel "Установка текста".
class TPlaceTextPanel : public TAppChildForm {
public:
    explicit TPlaceTextPanel(TPlaceTextCommand& command);
    QComboBox* TextPlacementCombo;
    QDoubleSpinBox* ActiveAngleSE;
    TCalcEdit* TextWidthCE;
};

class TPlaceTextCommand final : public TPickElementCommand {
public:
    TPlaceTextCommand();
    ~TPlaceTextCommand() override;

    // The panel's handlers.
    void PlacementChosen(int index);
    void AngleChanged(double degrees);
    void WidthEntered();

    TPLText& Template() const { return *FTextObj; }
    TTxtPlacement Placement() const { return FPlacement; }
    double TextWidth() const { return FTextWidth; }
    TPlaceTextPanel& Panel() const { return *FPanel; }

private:
    void Activate();
    void MouseMove(IView* view, TVector3D& pt);
    void DataPoint(const TVector3D& pt, bool& Handled);
    void PickElement();
    void End();
    void DialogEdit();
    void StylesWindowEdit();
    void StartElementPick();
    void ShowOrigin();

    std::unique_ptr<TPLText> FTextObj;
    std::shared_ptr<TTxtStyle> FActiveStyle;
    TPlaceTextPanel* FPanel = nullptr;   // the command's user form
    TFormTextDialog* FDialog = nullptr;  // the shared editor, null without Qt tool windows
    std::int32_t lastView = -1;
    TTxtPlacement FPlacement = tpOrigin;
    double FRotateAngle = 0;
    double FTextWidth = 0;
    bool FActivated = false;
    commands::TCursorStack FCursors;  // cursors this command pushed and has not popped
};

class TPlaceTextNodeCommand;

// The panel "Установка текстового узла".
class TPlaceTextNodePanel : public TAppChildForm {
public:
    explicit TPlaceTextNodePanel(TPlaceTextNodeCommand& command);
    QComboBox* StyleCombo;
    QPushButton* StylesBtn;
    QDoubleSpinBox* ActiveAngleSE;
};

class TPlaceTextNodeCommand final : public TPLCommand {
public:
    TPlaceTextNodeCommand();
    ~TPlaceTextNodeCommand() override;

    void StyleChosen(int index);
    void AngleChanged(double degrees);
    void RefillStyles();
    TPlaceTextNodePanel& Panel() const { return *FPanel; }
    const TTxtStyle& WorkingStyle() const { return *FActiveStyle; }

private:
    void DataPoint(const TVector3D& pt, bool& Handled);
    void StylesWindowEdit();

    std::shared_ptr<TTxtStyle> FActiveStyle;  // the working copy of the active style's settings
    TPlaceTextNodePanel* FPanel = nullptr;
    double FRotateAngle = 0;
    commands::TCursorStack FCursors;
};

class TEditTextNodeNumberCommand;

// The panel "Изменение номера узла".
class TEditTextNodeNumberPanel : public TAppChildForm {
public:
    explicit TEditTextNodeNumberPanel(TEditTextNodeNumberCommand& command);
    QSpinBox* ActiveNumberSE;
    QPushButton* StylesBtn;  // "применить"
};

// What "Edit TextNodeNumber" waits for: a node picked, then the number applied to it.
enum class TNodeNumberStep { Pick, Apply };

class TEditTextNodeNumberCommand final : public TPickElementCommand {
public:
    TEditTextNodeNumberCommand();
    ~TEditTextNodeNumberCommand() override;

    // The start from a node's number grip.
    static void LaunchFromHandle(TCommandDef& cd, TPLHandle* handle, TSelectionMode sm, const TVector3D& pt);

    void NumberEntered(int n);
    void ApplyClick();
    TEditTextNodeNumberPanel& Panel() const { return *FPanel; }
    TPLTextNode* Node() const { return FTextNodeObj; }
    bool IsAccepted() const { return Accepted; }
    TNodeNumberStep Step() const { return FStep; }

private:
    void Activate();
    void PickElement();
    void Reset(bool& Handled);
    void StartNodePick();

    TEditTextNodeNumberPanel* FPanel = nullptr;
    TPLTextNode* FTextNodeObj = nullptr;  // not owned
    TPLElement* FGiven = nullptr;         // the node of a grip start, not owned
    std::int32_t FCurrentNumber = 0;
    TNodeNumberStep FStep = TNodeNumberStep::Pick;
    bool Accepted = false, HandleMode = false;  // the number typed is free; started from a grip
    commands::TCursorStack FCursors;
};

class TEditTextCommand;

// The panel "Редактирование текста"; its angle and width part shows for free texts only.
class TEditTextPanel : public TAppChildForm {
public:
    explicit TEditTextPanel(TEditTextCommand& command);
    void ShowGeneral(bool on);
    QWidget* pnlGeneral;
    QDoubleSpinBox* ActiveAngleSE;
    TCalcEdit* TextWidthCE;
};

class TEditTextCommand final : public TPickElementCommand {
public:
    TEditTextCommand();
    ~TEditTextCommand() override;

    // The start from a text grip or a table cell's text grip.
    static void LaunchFromHandle(TCommandDef& cd, TPLHandle* handle, TSelectionMode sm, const TVector3D& pt);

    void AngleChanged(double degrees);
    void WidthEntered();
    TEditTextPanel& Panel() const { return *FPanel; }
    TPLText* Chosen() const { return FTextObj; }

private:
    void Activate();
    void PickElement();
    void Prepare();
    void DataPoint(bool& Handled);
    void Reset(bool& Handled);
    void StartTextPick();
    void StylesWindowEdit();

    TEditTextPanel* FPanel = nullptr;
    TFormTextDialog* FDialog = nullptr;
    TPLText* FTextObj = nullptr;  // not owned
    bool preselected = false, selected = false;
    double FRotateAngle = 0, FTextWidth = 0;
    commands::TCursorStack FCursors;
};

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

// "Place Text", "Place TextNode", "Edit TextNodeNumber", "Edit Text" and "Modify Text", with the
// command variable "ActiveTextPlacement".
void RegisterTextCommands(TCommandManager& cm);

}  // namespace cvp
