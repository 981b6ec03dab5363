// The dimension styles window: terminators, extension lines and the label on "Элементы", units
// and precision on "Единицы", and the four line attribute sets on "Аттрибуты".
#pragma once

#include "engine/annotation/DimensionStyle.h"
#include "engine/forms/styles/FormStylesBase.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace cvp {

class TColorField;

class TDimensionStylesForm : public TLabelStylesFormOf<TDimensionStyle> {
public:
    explicit TDimensionStylesForm(QWidget* parentForm = nullptr);

    // The "..." beside the text style: the callout or text style window for the named style.
    void TxtStylesManagerBtnClick();
    // The attribute set the radio buttons choose: 0 dimension lines, 1 extension lines,
    // 2 terminators, 3 text.
    void ChooseAttribute(int which);
    void ApplyAttribute(QObject* sender);
    void ScaleEntered(const std::string& text);

    QTabWidget* Pages;
    QComboBox *TerminatorTypeCB, *TxtAlignmentCB, *TxtLocationCB, *UnitsCB, *UnitsPrecisionCB, *AnglesFormatCB,
        *AnglesPrecisionCB, *ElementLineWidthICB, *ElementLineStyleICB;
    QDoubleSpinBox *TerminatorHeightSE, *TerminatorWidthSE, *ExtLinesOffsetSE, *ExtLinesExtensionSE, *TxtVertOffsetSE,
        *TxtHorOffsetSE;
    QCheckBox *chbxCalloutAsLabel, *ShowLabelChB;
    QPushButton* TxtStylesManagerBtn;
    QLineEdit* ScaleEdit;
    QRadioButton *DimLinesRB, *ExtLinesRB, *TerminatorsRB, *TextRB;
    TColorField* ElementColorCB;
    TPLDisplayHeader FAttribute;

protected:
    TNamedObjectsCollection* Collection() const override;
    void ShowStyle() override;

private:
    int AttributeChoice() const;
    void ShowAttribute();
};

}  // namespace cvp
