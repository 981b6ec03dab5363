#pragma once
// The drawing aid's panel, the tool window "Компас": X, Y and Z in coordinate input, or angle,
// distance and slope in angle input, each with a lock button; buttons for ortho mode and for
// defining the frame by points; a fold-out settings area (animated rotation, distance and angle
// steps, repeated distance, sticking to the axes and its limit). It keeps no values of its own:
// every change goes to the drawing aid at once, and the aid's events bring its state back.
// `InstallDrawAssistantPanel` makes the drawing aid create this panel.
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/views/CalcEdit.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLineEdit;
class QToolButton;

namespace cvp {

class TFormDA;

// A value edit of the panel, a calculator edit: keys and the calculator's closing go to the
// panel's handlers with the edit's parameter number.
class TDAValueEdit final : public TCalcEdit {
public:
    TDAValueEdit(TFormDA& form, int param, QWidget* parent);
    int Param() const { return FParam; }
    // The panel is going: its keys, focus and calculator no longer reach it.
    void Detach();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFormDA* FForm;
    int FParam;
};

class TFormDA final : public QWidget, public TDrawAssistantPanel {
public:
    explicit TFormDA(TDrawAssistant& da, QWidget* parent = nullptr);
    ~TFormDA() override;

    TDrawAssistant& FC;
    // Index 1..6: X, Y, Z, angle, distance, slope (0 unused).
    std::array<TDAValueEdit*, 7> CEdits{};
    std::array<QToolButton*, 7> Checks{};
    QWidget* CoordModePanel = nullptr;
    QWidget* AngleModePanel = nullptr;
    QToolButton* btnOrtho = nullptr;
    QToolButton* btnOrient = nullptr;
    QToolButton* btnSettings = nullptr;
    QWidget* pnlSettings = nullptr;
    QCheckBox* chbxAnimateRotation = nullptr;
    QCheckBox* chbxDistanceStep = nullptr;
    TCalcEdit* ceDistanceStep = nullptr;
    QCheckBox* chbxAngleStep = nullptr;
    TCalcEdit* ceAngleStep = nullptr;
    QCheckBox* chbxRepeatDistance = nullptr;
    QCheckBox* chbxStickToAxes = nullptr;
    TCalcEdit* ceStickTolerance = nullptr;
    int dheight = 70, sheight = 208;

    // The aid's events.
    void UpdateModes();
    void UpdateLockButtons();
    void UpdateParamEdits();
    void UpdateCoordinates();
    void FocusFirstEdit();
    // Loads the settings area from the aid (when the window is shown).
    void LoadSettings();

    // The value edits' keys (Qt key codes); keypad tells a key of the numeric keypad, shift the
    // modifiers held, which go on with a key passed to the aid (Ctrl+S is not S). True when the
    // key was handled here.
    bool CalcKeyDown(int i, int key, bool keypad, TShiftState shift = {});
    // A typed character: digits lock the parameter and replace the text.
    void CalcKeyPress(int i, QChar ch);
    void CalcKeyUp(int i, int key);
    void CalcExit(int i);
    // The calculator of edit i closed: its value goes to the aid.
    void CalcCloseUp(int i);
    void SetCEText(TDAValueEdit* ce, double value);

    void LockButtonClick(int i);
    void SettingsButtonClick();
    // Leaving a settings edit writes its corrected value.
    void DistanceStepExit();
    void AngleStepExit();
    void StickToleranceExit();
    // The corrections of the settings values.
    static double ValidDistanceStep(double v);
    static double ValidAngleStep(double degrees);
    static double ValidStickTolerance(double v);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* MakeValuePanel(int first, const char* const captions[3], const char* const hints[3]);
    TDAValueEdit* FocusedEdit() const;
    // A calculator of the shown panel's edits is open.
    bool ShownCalcOpen() const;
    // Opens edit i's calculator with the operator pending.
    void OpenCalculator(int i, char op);
    void FocusEdit(int i, bool caretAfterFirst);
    bool SettingsFocused() const;
    // Where the panel goes when it shows for the first time (it has no parent to place it).
    void PlaceFirstTime();
    bool FPlaced = false;
};

// Makes every drawing aid create a TFormDA as its panel.
void InstallDrawAssistantPanel();

}  // namespace cvp
