#pragma once
// `TTablePropertiesModel`, what the dialog "Редактирование таблицы" shows and holds, as plain
// values: the table's size and parts, the size and row kind of the selected cells, what their cell
// styles share ("mixed" shown empty), the cell settings being edited (`cs`) and the border drawn
// with. The user's actions reach it through its handlers, which change `cs` where a control stands
// for a cell setting and report the control's tag through OnAction, OnTableEdit or OnStyleChange;
// "Edit TableProperties" fills it from the table and answers the reports. The Qt dialog
// (FormTableProperties.h) only shows it.
#include "engine/foundation/Types3D.h"

#include <functional>
#include <string>
#include <vector>

namespace cvp {

class TPLTable;
class TPLTableCell;
class TStylesManager;

// The tags the dialog's controls report with.
namespace tabletag {
// OnAction: the buttons that add and delete rows and columns, merge and split cells.
inline constexpr int AddRow = 1, DeleteRow = 2, AddColumn = 3, DeleteColumn = 4, Merge = 5, Split = 6;
// OnTableEdit: the table's size and parts, the cells' sizes.
inline constexpr int TableWidth = 1, TableHeight = 2, LockAspect = 3, Break = 4, PartsHeight = 5, PartsOffset = 6,
                     PartsPlacement = 7, RepeatHeaders = 8, RepeatFooters = 9, CellsWidth = 10, CellsHeight = 11,
                     SetCellsWidth = 12, SetCellsHeight = 13, RowType = 14;
// OnStyleChange: the cell settings.
inline constexpr int CellsStyle = 15, TextStyle = 16, AlignH = 17, AlignV = 18, MarginH = 19, MarginV = 20,
                     TextAngle = 21, WordWrap = 22, ValueFormat = 23, FillColor = 24, TextColor = 25, Borders = 26;
}  // namespace tabletag

class TTablePropertiesModel {
public:
    TTablePropertiesModel();

    // --- what the controls show -----------------------------------------------------------------
    // The number edits show "0.##", or nothing for a size not above zero (mixed sizes included).
    std::string TableWidth, TableHeight, PartsHeight, PartsOffset, CellsWidth, CellsHeight, MarginH, MarginV;
    bool LockAspect = false, Break = false, RepeatHeaders = false, RepeatFooters = false;
    int PartsPlacement = 1;  // "слева", "справа", "снизу", "сверху"
    // The row kinds a single selected row may take between its neighbours (their texts, their
    // TCellsCollectionType values), the one shown (-1 none) and whether the list takes input.
    std::vector<std::string> RowKindTexts;
    std::vector<int> RowKinds;
    int RowKindIndex = -1;
    bool RowKindEnabled = false;
    bool CanDeleteRow = true, CanDeleteColumn = true, CanMerge = true, CanSplit = true;
    // The lists of cell styles, text styles (both "<без стиля>" first) and value formats ("" first),
    // with the entry shown (-1 none).
    std::vector<std::string> CellStyles, TextStyles, ValueFormats;
    int CellStyleIndex = -1, TextStyleIndex = -1, ValueFormatIndex = -1;
    // The angles offered and the one shown (-1 none).
    static const std::vector<std::string>& Angles();
    int AngleIndex = -1;
    // The checked alignment button (left, centre, right; bottom, centre, top), -1 none.
    int AlignH = -1, AlignV = -1;
    bool WordWrap = false;
    // Whether the fill and text colour boxes are checked, and the colour index each field shows
    // (-1: it is empty); a colour field takes input only while its box is checked.
    bool Filled = false, TextColorOverride = false;
    int FillColorShown = -1, TextColorShown = -1;
    // Without a selected cell the cell-level controls have nothing to change.
    bool CellControlsEnabled = true;

    // The cell settings being edited and the border drawn with.
    TTableCellSettings cs;
    TCellBorderAttr FBorderAttr;

    // The styles the lists offer (not owned); none: only the first entries.
    TStylesManager* Styles = nullptr;
    std::string NoStyleText = "<без стиля>";

    // --- filled by the command ------------------------------------------------------------------
    // Enables the delete-row, delete-column, merge and split buttons.
    void ShowCommands(bool rowsDel, bool columnsDel, bool merge, bool split);
    // The table's size and parts.
    void ShowTable(const TPLTable& table);
    // The selected cells (of the rows firstRow to lastRow): their sizes, row kind and what their
    // cell styles share.
    void ShowCells(const TPLTable& table, const std::vector<TPLTableCell*>& cells, int firstRow, int lastRow);
    // Refills the cell-style, text-style and value-format lists from Styles, keeping the entries shown.
    void FillLists();

    // --- the user's actions -----------------------------------------------------------------------
    void ActionClick(int tag);
    // A table-level control changed (its value already set here).
    void TableEdited(int tag);
    // Another row kind shown (the choice changes nothing of the table).
    void RowKindChosen(int index);
    void CellsStyleChosen(int index);
    void TextStyleChosen(int index);
    void AlignHChosen(int index);
    void AlignVChosen(int index);
    // A margin entered: a negative entry is taken as its size.
    void MarginEntered(bool horizontal, const std::string& text);
    void AngleChosen(int index);
    void WordWrapToggled(bool on);
    void ValueFormatChosen(int index);
    void FillToggled(bool on);
    void TextColorToggled(bool on);
    void FillColorPicked(int index);
    void TextColorPicked(int index);
    // The border buttons: all, outside, inside, left, right, bottom, top, none, inside horizontal,
    // inside vertical.
    void BorderClick(int button);

    std::function<void(int tag)> OnAction, OnTableEdit, OnStyleChange;
    // Called after every change of what the controls show (the dialog refreshes).
    std::function<void()> OnChanged;

    // "0.##", or "" for a size not above zero.
    static std::string SizeText(double v);

private:
    void Report(const std::function<void(int)>& event, int tag) const;
    void Changed() const;
    // The shown entries from cs.
    void ShowCellSettings();
};

// The dialog "Редактирование таблицы" as the command finds it among the tool windows: its model.
class ITablePropertiesWindow {
public:
    virtual ~ITablePropertiesWindow() = default;
    virtual TTablePropertiesModel& Model() = 0;
};

}  // namespace cvp
