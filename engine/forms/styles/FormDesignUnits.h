// The design units window: the master and sub unit of the active drawing (a sub unit is never
// larger than the master) with their ratio, and the user's own units of measure. Nothing is
// stored until "Применить".
#pragma once

#include "engine/forms/styles/FormStylesBase.h"

#include <string>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace cvp {

// The ratio as the window shows it: below 0.001 fixed with 7 decimals, else up to 15
// significant digits.
std::string DesignUnitsRatioText(double master, double sub);

class TDesignUnitsForm : public TStyleToolWindow {
public:
    explicit TDesignUnitsForm(QWidget* parentForm = nullptr);

    void UpdateForm();
    void ComboMUCloseUp(int index);
    void ComboSUCloseUp(const std::string& name);
    void CustomUnitsTLFocusedNodeChanged(int row);
    void NewUnitBtnClick();
    void DeleteUnitBtnClick();
    void ApplyUnitBtnClick();
    void CU_NameTEChanged(const std::string& text);
    void CU_SNameTEChanged();
    void CU_ValueChanged(double v);
    void ApplySettingsBtnClick();

    int RowCount() const;
    std::string RowName(int row) const;

    TDesignUnit file_MU, file_SU;
    QComboBox *ComboMU, *ComboSU;
    QLabel *MU_SNameLbl, *SU_SNameLbl, *RatioLbl, *existLbl;
    QTreeWidget* CustomUnitsTL;
    QLineEdit *CU_NameTE, *CU_SNameTE;
    QDoubleSpinBox* CU_ValueCE;
    QToolButton *NewUnitBtn, *DeleteUnitBtn, *ApplyUnitBtn;
    QPushButton* ApplySettingsBtn;

protected:
    void FormShow() override { UpdateForm(); }

private:
    void FillSubUnits();
    void ShowUnits();
    TDesignUnit RowUnit(int row) const;
    void EnableUnitEditors(bool on);
    bool FFilling = false;
};

}  // namespace cvp
