#pragma once
// The Qt tool window "Объем отсечения" over the clip volume panel model (`TClipVolumesForm`): the
// four switches, the five definition buttons, the named boxes and the nine numbers. It shows the
// model the clip-volume manager made and passes every user action to it.
#include "engine/views/AppChildForm.h"

#include <array>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QPushButton;
class QToolButton;

namespace cvp {

class TClipVolumesForm;

class TClipVolumesWindow final : public TAppChildForm {
public:
    explicit TClipVolumesWindow(QWidget* parentForm = nullptr);
    // Shows that model (the manager's one when null).
    void Bind(TClipVolumesForm* model);
    // Takes the model's state into the controls.
    void Refresh();

    QGroupBox* ActiveBox() const { return FSwitches; }
    QCheckBox* ClipModelBox() const { return FModel; }
    QDoubleSpinBox* Edit(int param) const { return FEdits[static_cast<std::size_t>(param)]; }
    QComboBox* NameBox() const { return FName; }
    QPushButton* NewButton() const { return FNew; }

protected:
    void showEvent(QShowEvent* event) override;
    // Enter in the name edit chooses the typed box once (the combo would pass the key on twice).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TClipVolumesForm* FModel_ = nullptr;
    bool FRefreshing = false;
    QGroupBox* FSwitches = nullptr;
    QGroupBox* FParams = nullptr;
    QCheckBox *FModel = nullptr, *FClouds = nullptr, *FShow = nullptr;
    std::array<QToolButton*, 5> FButtons{};
    QComboBox* FName = nullptr;
    QPushButton *FNew = nullptr, *FDelete = nullptr, *FSave = nullptr;
    std::array<QDoubleSpinBox*, 9> FEdits{};
};

// Registers the window class "TClipVolumesForm" with the tool-window factory.
void RegisterClipVolumesWindow();

}  // namespace cvp
