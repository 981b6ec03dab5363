#pragma once
// The modal dialog "Параметры вида": edits a copy of one view's settings record (what the view
// shows, how it draws, the perspective angle and near plane, the background). The caller fills
// VS and VIndex, shows the dialog, and applies VS to the view when it closes with "Применить".
#include "engine/foundation/Types3D.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace cvp {

enum TBGMode : std::uint8_t { bgmSolid, bgmGradient };

// A drop-down of colours: the 15 standard ones and the colour last set when it is none of them.
class TColorBox : public QWidget {
public:
    explicit TColorBox(TColor initial, QWidget* parent = nullptr);
    TColor ColorValue() const;
    void SetColorValue(TColor c);
    QComboBox* Combo() const { return FCombo; }

private:
    QComboBox* FCombo;
};

class TGLForm_sets : public QDialog {
public:
    explicit TGLForm_sets(QWidget* parent = nullptr);

    TViewSettings VS;
    std::int32_t VIndex = 0;

    // Fills the controls from VS (also run when the dialog is shown).
    void FormShow();
    // Writes the controls back into VS and closes with the result OK.
    void btnApplyClick();
    void SetBGMode(TBGMode m);
    TBGMode BGMode() const { return FBGMode; }

    QCheckBox *ShowAxesCB, *ShowLineStylesCB, *ShowLineWeightsCB, *ShowTextNodesCB, *ShowGridCB;
    QCheckBox *CheckBoxFill, *CheckBoxMults, *CheckBoxTrans, *CheckBoxAnimateRot, *CheckBoxUseClip, *CheckBoxInfo;
    QComboBox* cbxNaviCubeLocation;
    QSpinBox* cxSpinEdit_Angle;
    QDoubleSpinBox* cxSpinEdit_Near;
    QRadioButton *RadioNG, *RadioG;
    TColorBox *BGColorBox1, *BGColorBox2, *TextColorBox;
    QGroupBox* cxGroupBox4;
    QPushButton *btnApply, *btnCancel;

protected:
    void showEvent(QShowEvent* e) override;

private:
    TBGMode FBGMode = bgmSolid;
};

}  // namespace cvp
