#pragma once
// The text commands: "Place Text" (`TPlaceTextCommand`) places texts whose content and look the
// user sets in the text editor: freely at data points, with the text following the cursor, or
// above, below or on a picked linear element, turned along it at the picked point. "Place
// TextNode" places numbered text nodes, "Edit TextNodeNumber" gives a node a number no other node
// of the drawing has, "Edit Text" writes the editor's content and look into a text and the
// element owning it, "Modify Text" moves a text or changes its width.
#include "engine/commands/annotate/ModifyTextCommand.h"
#include "engine/commands/annotate/TextNodeCommands.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/common/PickElementCommand.h"
#include "engine/commands/panel/CommandPanel.h"

#include <cstdint>
#include <memory>

namespace cvp {

class TCommandManager;
class TTextEditor;
class TPLText;
class TPLTextNode;
class TTxtStyle;

class TPlaceTextCommand;

// The panel "Установка текста": the placement, the angle in degrees (for the insertion point
// only) and the width as typed.
class TPlaceTextPanel final : public TCommandPanel {
public:
    explicit TPlaceTextPanel(TPlaceTextCommand& command);
    TPanelList Placement;
    TPanelNumber Angle{0, true, true, -360, 360, 2};
    TPanelText Width{"0.0000"};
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
    TPlaceTextPanel* FPanel = nullptr;  // the command's user form
    TTextEditor* FDialog = nullptr;     // the shared editor, null without one
    std::int32_t lastView = -1;
    TTxtPlacement FPlacement = tpOrigin;
    double FRotateAngle = 0;
    double FTextWidth = 0;
    bool FActivated = false;
    commands::TCursorStack FCursors;  // cursors this command pushed and has not popped
};

class TEditTextCommand;

// The panel "Редактирование текста": the angle in degrees and the width as typed, shown for free
// texts only.
class TEditTextPanel final : public TCommandPanel {
public:
    explicit TEditTextPanel(TEditTextCommand& command);
    TPanelNumber Angle{0, true, true, -360, 360, 2};
    TPanelText Width{"0.0000"};
    bool General = false;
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
    TTextEditor* FDialog = nullptr;
    TPLText* FTextObj = nullptr;  // not owned
    bool preselected = false, selected = false;
    double FRotateAngle = 0, FTextWidth = 0;
    commands::TCursorStack FCursors;
};

// "Place Text", "Place TextNode", "Edit TextNodeNumber", "Edit Text" and "Modify Text", with the
// command variable "ActiveTextPlacement".
void RegisterTextCommands(TCommandManager& cm);

}  // namespace cvp
