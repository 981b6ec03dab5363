#pragma once
// The text commands: "Place Text" (`TPlaceTextCommand`) places texts whose content and look the
// user sets in the text editor: freely at data points, with the text following the cursor, or
// above, below or on a picked linear element, turned along it at the picked point.
#include "engine/commands/view/SelectionCommands.h"
#include "engine/views/AppChildForm.h"

#include <cstdint>
#include <memory>

class QComboBox;
class QDoubleSpinBox;

namespace cvp {

class TCalcEdit;
class TCommandManager;
class TFormTextDialog;
class TPLText;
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
    TCADApplication& Application() const;

    std::unique_ptr<TPLText> FTextObj;
    std::shared_ptr<TTxtStyle> FActiveStyle;
    TPlaceTextPanel* FPanel = nullptr;   // the command's user form
    TFormTextDialog* FDialog = nullptr;  // the shared editor, null without Qt tool windows
    std::int32_t lastView = -1;
    TTxtPlacement FPlacement = tpOrigin;
    double FRotateAngle = 0;
    double FTextWidth = 0;
    bool FActivated = false;
    int FCursors = 0;  // cursors this command pushed and has not popped
};

// "Place Text" with the command variable "ActiveTextPlacement".
void RegisterTextCommands(TCommandManager& cm);

}  // namespace cvp
