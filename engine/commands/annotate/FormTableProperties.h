#pragma once
// `TTablePropertiesForm`, the dialog "Редактирование таблицы" of "Edit TableProperties": the
// table's size and its division into parts, the size and row kind of the selected cells, the
// attributes of their cell style (styles, alignment, margins, angle, word wrap, value format,
// fill and text colour, borders) and the buttons that add and delete rows and columns and merge
// and split cells. It shows its model (TablePropertiesModel.h) and passes every user action to
// it; the model holds the values and reports the changes to the command. One window for the
// program, fetched through the application's dialog-form lookup. UI thread only.
#include "engine/commands/annotate/TablePropertiesModel.h"
#include "engine/views/AppChildForm.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QToolButton;

namespace cvp {

class TCADApplication;
class TCalcEdit;
class TColorField;
class TStylesManager;

class TTablePropertiesForm : public TAppChildForm, public ITablePropertiesWindow {
public:
    explicit TTablePropertiesForm(QWidget* parentForm = nullptr);
    ~TTablePropertiesForm() override;

    // The dialog through the application's lookup; null without Qt tool windows of this class.
    static TTablePropertiesForm* Of(TCADApplication& app, bool create);

    TTablePropertiesModel& Model() override { return FModel; }
    // Shows the model's values.
    void Refresh();
    // Refills the cell-style, text-style and value-format lists.
    void FillLists();

    // Table level.
    TCalcEdit *ceTableWidth, *ceTableHeight, *cePartsHeight, *cePartsOffset, *ceCellsWidth, *ceCellsHeight;
    QCheckBox *chbxLockAspect, *chbxRepeatHeaders, *chbxRepeatFooters;
    QGroupBox* gbxBreak;
    QComboBox *cbxPartsPlacement, *cbxRowType;
    QToolButton *btnSetCellsWidth, *btnSetCellsHeight;
    // Actions.
    QToolButton *btnAddRow, *btnDeleteRow, *btnAddColumn, *btnDeleteColumn, *btnMergeCells, *btnSplitCells;
    // Cell level.
    QComboBox *cbxCellsStyle, *cbxTextStyle, *cbxTextAngle, *cbxValueFormat, *icbBordersWidth, *icbBordersStyle;
    QToolButton *btnTextStyles, *btnValueFormats;
    // Left, centre, right; bottom, centre, top.
    std::array<QToolButton*, 3> btnAlignH{}, btnAlignV{};
    TCalcEdit *ceCellsMarginsH, *ceCellsMarginsV;
    QCheckBox *chbxWordWrap, *chbxFillColor, *chbxTextColor;
    TColorField *ccbFillColor, *ccbTextColor, *ccbBordersColor;
    // All, outside, inside, left, right, bottom, top, none, inside horizontal, inside vertical.
    std::array<QToolButton*, 10> btnBorders{};

    // The cell style of the list's entry chosen, as the user chooses it.
    void CellsStyleChosen(int index) { FModel.CellsStyleChosen(index); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Not resizable: fixed at its content's size, at least the window's own 468 x 386.
    void FitFixedSize();
    void ShowColor(QCheckBox& box, TColorField& field, bool on, int color);
    // The model takes the window's styles.
    void TakeStyles();
    TStylesManager* StylesManager() const;
    const TColorTable* ColorTable() const;

    TTablePropertiesModel FModel;
    bool FRefreshing = false;
};

}  // namespace cvp
