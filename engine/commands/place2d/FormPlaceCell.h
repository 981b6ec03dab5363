#pragma once
// `TPlaceCellForm`, the panel of cell placement: the active cell's name with the button that opens
// the cells manager, the interactive switch,
// the rotation angle in degrees, the three scales as typed and the "=" button that makes them
// proportional. A command panel: its controls are described for the generic view, and a user's
// edit goes through its handlers, which tell the command (`OnEdit`).
#include "engine/commands/panel/CommandPanel.h"

#include <array>
#include <functional>
#include <string>

namespace cvp {

class TPlaceCellForm final : public TCommandPanel {
public:
    enum TControl { ccCellName, ccCellsManager, ccInteractive, ccAngle, ccScale, ccProportional };
    static constexpr int ClientWidth = 186, ClientHeight = 157;

    TPlaceCellForm();

    // --- the controls ---
    TPanelText ActiveCellEdit;
    bool CellManagerSB = false;  // a push button: never stays down
    TPanelCheck InteractiveScaleChBox;
    TPanelText ActiveAngleSpin{"0"};
    std::array<TPanelText, 3> ScaleEdits{{{"1"}, {"1"}, {"1"}}};  // X, Y, Z
    bool ProportionalSB = false;
    // The angle and the scales are disabled while placing interactively.
    bool ValuesEnabled() const { return !InteractiveScaleChBox.Checked; }
    void SetInteractive(bool on);
    double LastScale = 1;
    // The three scale texts.
    std::array<std::string, 3> ScaleTexts() const;

    // --- the handlers ---
    void CellNameChanged(const std::string& name);
    // The button beside the name: the command opens the cells manager.
    void CellManagerClicked();
    void InteractiveClicked(bool checked);
    void AngleChanged(const std::string& text);
    // A scale edit left with that text (axis 0 to 2): with "=" down every scale takes it.
    void ScaleLeft(int axis, const std::string& text);
    void ProportionalClicked(bool down);

    std::function<void(TControl)> OnEdit;

private:
    void Report(TControl c) {
        if (OnEdit) OnEdit(c);
    }
    void ProportionalCopy();
};

// A number typed into a panel edit; false when the text is not one.
bool ReadPanelNumber(const std::string& text, double& value);

}  // namespace cvp
