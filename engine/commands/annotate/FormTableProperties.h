#pragma once
// `TTablePropertiesForm`, the dialog "Редактирование таблицы" of "Edit TableProperties": the
// table's size and its division into parts, the size and row kind of the selected cells, the
// attributes of their cell style (styles, alignment, margins, angle, word wrap, value format,
// fill and text colour, borders) and the buttons that add and delete rows and columns and merge
// and split cells. The dialog changes nothing itself: it holds the values the user sets (`cs`,
// `FBorderAttr`) and reports each change through OnAction, OnTableEdit or OnStyleChange with the
// control that changed; the control's "Tag" property says which value it was. One window for the
// program, fetched through the application's dialog-form lookup. UI thread only.
#include "engine/foundation/Types3D.h"
#include "engine/views/AppChildForm.h"

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QToolButton;

namespace cvp {

class TCADApplication;
class TCalcEdit;
class TColorField;
class TPLTable;
class TPLTableCell;
class TStylesManager;

class TTablePropertiesForm : public TAppChildForm {
public:
    explicit TTablePropertiesForm(QWidget* parentForm = nullptr);
    ~TTablePropertiesForm() override;

    // The dialog through the application's lookup; null without Qt tool windows of this class.
    static TTablePropertiesForm* Of(TCADApplication& app, bool create);
    // The tag a control reports with (0 for none).
    static int TagOf(const QObject* control);

    // Enables the delete-row, delete-column, merge and split buttons.
    void UpdateCommands(bool rowsDel, bool columnsDel, bool merge, bool split);
    // The table's size and parts.
    void UpdateTableInfo(const TPLTable& table);
    // The selected cells: their sizes, row kind and cell-style attributes, "mixed" shown empty.
    void UpdateCellsInfo(const TPLTable& table, const std::vector<TPLTableCell*>& cells, int firstRow, int lastRow,
                         int firstColumn, int lastColumn);
    // Refills the cell-style, text-style and value-format lists.
    void FillLists();

    // The cell settings being edited and the border drawn with.
    TTableCellSettings cs;
    TCellBorderAttr FBorderAttr;
    bool Updating = false;
    std::function<void(QObject*sender)> OnAction, OnTableEdit, OnStyleChange;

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

    // What the buttons and lists do when the user works them.
    void CellsStyleChosen(int index);
    void BorderClick(int button);
    void MarginEntered(TCalcEdit& edit);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Report(const std::function<void(QObject*)>& event, QObject* sender) const;
    // Not resizable: fixed at its content's size, at least the window's own 468 x 386.
    void FitFixedSize();
    void ShowCellSettings();
    void ShowColor(QCheckBox& box, TColorField& field, int filled, int color);
    TStylesManager* StylesManager() const;
    const TColorTable* ColorTable() const;
};

}  // namespace cvp
