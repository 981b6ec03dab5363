// The table-cell styles window: text style and value format, alignments, margins, angle, word
// wrap, fill and text colour, the six borders of a 2 x 2 block set by the border buttons, and a
// preview drawn with the glyphs of the cell's text style.
#pragma once

#include "engine/annotation/TableCellStyle.h"
#include "engine/forms/styles/FormStylesBase.h"

#include <QColor>
#include <QPen>

#include <array>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPainter;
class QPushButton;

namespace cvp {

class TColorField;

class TTableCellStylesForm : public TStylesForm {
public:
    explicit TTableCellStylesForm(QWidget* parentForm = nullptr);
    TTableCellStyle* Style() const { return static_cast<TTableCellStyle*>(FSelectedStyle.get()); }

    // The border buttons by tag: 1 all, 2 outside, 3 left, 4 right, 5 bottom, 6 top, 7 inside,
    // 8 inside vertical, 9 inside horizontal, 10 none.
    void ChangeBordersAttr(int tag);
    void MarginEntered(bool horizontal, double v);
    void FillTextStylesList();
    void FillValueFormatsList();
    // The preview, in the pixels of its 224 x 80 box.
    void PaintPreview(QPainter& p);
    // The pen a border is drawn with.
    QPen BorderPen(const TCellBorderAttr& b) const;
    // Where the preview word sits inside a preview cell.
    void CalcTextPosition();

    QComboBox *TxtStyleCB, *HAlignmentCB, *VAlignmentCB, *cbxTextAngle, *cbValueFormat, *BordersWidthICB,
        *BordersStyleICB;
    QDoubleSpinBox *HorizMarginsCE, *VertMarginsCE;
    QCheckBox *WordWrapChB, *FillChB, *TxtColorChB;
    TColorField *FillColorCB, *TxtColorCB, *BordersColorCB;
    QPushButton *TxtStylesManagerBtn, *btnValueFormats;
    std::array<QPushButton*, 11> BorderBtns{};  // by tag, 0 unused
    QWidget* PaintBox1;
    TCellBorderAttr FBorderAttr;
    QColor FillClr, TxtClr;
    int TxtLeft = 20, TxtTop = 20;

protected:
    TNamedObjectsCollection* Collection() const override;
    std::shared_ptr<TNamedObject> MakeStyle(const std::string& Name) override;
    void ShowStyle() override;
    void ListFilled() override;

private:
    void ShowColors();
    double FWordWidth = 0;
};

}  // namespace cvp
