#pragma once
// `TMButtonsForm`, the mouse buttons window: which physical button plays the data, tentative and
// reset roles, which button-and-modifier combinations start which operation, the wheel's zoom
// factor and Escape as reset. It works on a copy of the shortcut manager's settings and writes them
// back (and to the settings store) on "Применить"; "По умолчанию" restores the defaults at once.
#include "engine/app/commands/PCommand.h"
#include "engine/views/AppChildForm.h"

#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QDoubleSpinBox;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace cvp {

class TShortCutsManager;

// The bit of a physical button in a mouse shortcut value: left 8, right 16, middle 32.
std::uint8_t MouseButtonBit(TMouseButton b);
// The combination text of a value under the roles: "Shift", "+Alt", "+Ctrl", then the role of the
// first button bit set in the order left, middle, right ("Указание", "Проба", "Сброс").
std::string GetMShortCutName(std::uint8_t value, TMouseButton data, TMouseButton tentative, TMouseButton reset);
// The caption of a role button for its physical button.
std::string MouseButtonCaption(TMouseButton b);

class TMButtonsForm final : public TAppChildForm {
public:
    explicit TMButtonsForm(QWidget* parentForm = nullptr);

    // Fills the window from the shortcut manager (a new working list).
    void UpdateForm();
    // Writes roles, factor, flag and the working list to the manager and the settings store.
    void AssignData();
    // A mouse button pressed on the role button of role 1 data, 2 tentative, 3 reset.
    void btnsMouseDown(int role, TMouseButton button);
    // A check box or radio button clicked.
    void OnShortCutChange();
    void btnDefaultClick();
    void btnApplyClick();

    TMouseButton DataMB = mbLeft, TentativeMB = mbMiddle, ResetMB = mbRight;
    double Wheel_k = 1.2;
    bool UseEscapeAsReset = false;
    std::vector<TAppShortCut> MouseShortCuts;
    // Whether changes wait to be applied.
    bool Pending() const;

    QPushButton *btnData = nullptr, *btnTentative = nullptr, *btnReset = nullptr;
    QTreeWidget* tlMShortCuts = nullptr;
    QCheckBox *chbxCtrl = nullptr, *chbxShift = nullptr, *chbxAlt = nullptr;
    QRadioButton *rbDataMB = nullptr, *rbTentative = nullptr, *rbReset = nullptr;
    QCheckBox* chbxEscapeAsReset = nullptr;
    QDoubleSpinBox* ceWheelZoomKoeff = nullptr;
    QPushButton *btnDefault = nullptr, *btnApply = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TShortCutsManager* Manager() const;
    std::string Name(std::uint8_t value) const;
    void ShowRow(int row);
    void FocusRow(int row);
    void ShowRoleCaptions();
    bool FUpdating = false;
};

}  // namespace cvp
