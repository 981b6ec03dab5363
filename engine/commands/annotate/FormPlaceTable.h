#pragma once
// `TPlaceTableForm`, the panel "Создание таблицы" of "Place Table": the placing method, the
// numbers and sizes of columns and rows, the table style, the kinds of the first, second and
// further rows and the table's name. Every control reports through OnChangeSettings with its tag.
#include "engine/views/AppChildForm.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QPushButton;

namespace cvp {

class TCalcEdit;

class TPlaceTableForm : public TAppChildForm {
public:
    explicit TPlaceTableForm(QWidget* parentForm = nullptr);

    std::function<void(int tag)> OnChangeSettings;
    std::function<void()> OnShowTableStyles, OnShowTableCellStyles;

    QRadioButton *rbOrigin, *rbRegion;
    QSpinBox *seColumnsNumber, *seRowsNumber;
    TCalcEdit *ceColumnsWidth, *ceRowsHeight;
    QComboBox* cbTableStyle;
    QPushButton* btnTableStyles;
    QComboBox *cbFirstRowStyle, *cbSecondRowStyle, *cbOtherRowsStyle;
    QLineEdit* teTableName;

private:
    void Changed(int tag);
};

}  // namespace cvp
