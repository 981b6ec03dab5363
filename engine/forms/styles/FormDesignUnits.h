// The design units window: the master and sub unit of the active drawing (a sub unit is never
// larger than the master) with their ratio, and the user's own units of measure. Nothing is
// stored until "Применить".
#pragma once

#include "engine/annotation/DesignUnitRows.h"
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

    // The units the window shows and the pair being chosen.
    const TDesignUnitRows& Rows() const { return FRows; }
    int RowCount() const { return FRows.Count(); }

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
    // The lists show the model: the two unit lists, the rows, the focused row's editors.
    void ShowLists();
    void ShowUnits();
    void ShowRows();
    void ShowRow(int row);
    void ShowFocused();
    void EnableUnitEditors(bool on);
    bool FFilling = false;
    TDesignUnitRows FRows;
};

}  // namespace cvp
