#pragma once
// `TPlaceCellForm`, the panel of cell placement: the active cell's name, the interactive switch,
// the rotation angle in degrees, the three scales as typed and the "=" button that makes them
// proportional. A model: a user's edit goes through its handlers, which tell the command
// (`OnEdit`) as the panel does.
#include "engine/app/commands/PCommand.h"

#include <array>
#include <functional>
#include <string>

namespace cvp {

class TPlaceCellForm final : public TUserForm {
public:
    enum TControl { ccCellName, ccInteractive, ccAngle, ccScale, ccProportional };
    static constexpr int ClientWidth = 186, ClientHeight = 157;

    std::string Caption() const override { return "Установка блока"; }

    // --- the controls ---
    std::string ActiveCellEdit;
    bool InteractiveScaleChBox = false;
    std::string ActiveAngleSpin = "0";
    std::array<std::string, 3> ScaleEdits{"1", "1", "1"};  // X, Y, Z
    bool ProportionalSB = false;
    // The angle and the scales are disabled while placing interactively.
    bool ValuesEnabled() const { return !InteractiveScaleChBox; }
    double LastScale = 1;

    // --- the handlers ---
    void CellNameChanged(const std::string& name);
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
