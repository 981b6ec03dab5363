#pragma once
// `TPlaceTableForm`, the view of the panel "Создание таблицы" of "Place Table" (TPlaceTablePanel,
// TableCommands.h): the placing method, the numbers and sizes of columns and rows, the table style,
// the kinds of the first, second and further rows and the table's name.
#include "engine/commands/annotate/AnnotationPanelViews.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QPushButton;

namespace cvp {

class TCalcEdit;
class TPlaceTablePanel;

class TPlaceTableForm final : public TAnnotationPanelView {
public:
    TPlaceTableForm(TPlaceTablePanel& panel, QWidget* parent = nullptr);
    void Refresh() override;

    QRadioButton *rbOrigin, *rbRegion;
    QSpinBox *seColumnsNumber, *seRowsNumber;
    TCalcEdit *ceColumnsWidth, *ceRowsHeight;
    QComboBox* cbTableStyle;
    QPushButton* btnTableStyles;
    QComboBox *cbFirstRowStyle, *cbSecondRowStyle, *cbOtherRowsStyle;
    QLineEdit* teTableName;
    QLabel* lblNameNotice;  // what the name holds that the drawing cannot keep

private:
    TPlaceTablePanel& FModel;
};

}  // namespace cvp
