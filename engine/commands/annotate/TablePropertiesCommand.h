#pragma once
// "Edit TableProperties" (`TEditTablePropertiesCommand`): edits one table of the active drawing
// through its grips and the dialog "Редактирование таблицы". Clicks on the table's row, column,
// cell and whole-table grips select cells (the selection mode says whether a click adds, takes
// away or toggles); the properties grip opens the dialog; the dialog's changes (the cells' style
// attributes, the table's size and parts, cell sizes, rows and columns added and deleted, cells
// merged and split) are each one undo step "Редактирование таблицы". A click on the only selected
// cell hands its text to "Edit Text". The command runs beside the active command (low priority)
// and ends when the selection is no longer one table of the active drawing.
#include "engine/app/commands/PCommand.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

class QObject;

namespace cvp {

class TCADApplication;
class TCommandDef;
class TCommandManager;
class TPLElement;
class TPLHandle;
class TPLTable;
class TPLTableCell;
class TTablePropertiesForm;

class TEditTablePropertiesCommand final : public TPLCommand {
public:
    TEditTablePropertiesCommand();
    ~TEditTablePropertiesCommand() override;

    static void LaunchFromSelection(TCommandDef& cd, TPLElement* element);
    static void LaunchFromHandle(TCommandDef& cd, TPLHandle* handle, TSelectionMode sm, const TVector3D& pt);

    // The dialog's three reports.
    void Action(QObject* sender);
    void TableEdit(QObject* sender);
    void StyleChange(QObject* sender);

    // The table edited (looked up by its id, so that an undo that renews it is followed); null
    // when it is gone.
    TPLTable* Table() const;
    const std::vector<TPLTableCell*>& Cells() const { return cells; }
    bool Marked(int row, int column) const;
    bool CanMerge() const { return can_merge; }
    bool CanSplit() const { return can_split; }
    bool CanDeleteRows() const { return can_delete_rows; }
    bool CanDeleteColumns() const { return can_delete_columns; }

private:
    static constexpr int None = std::numeric_limits<int>::max();

    void SetTable(TPLTable& table);
    void Activate();
    // Marks and grips from a click on the grip (or none), the list of selected cells, the range
    // and what the dialog's actions may do; the dialog shows them.
    void UpdateSelection(const TPLHandle* grip, TSelectionMode sm, bool reuse);
    // The same without showing it: the cells listed anew for the table as it is now.
    void Select(const TPLHandle* grip, TSelectionMode sm, bool reuse);
    void ShowDialog();
    void ShowInDialog();
    // One undo step: the change made to the table inside BeginUpdate ... EndUpdate, the table
    // saved, and its grips made again.
    bool Change(const std::function<void(TPLTable&)>& change);
    void ClearMarks();
    // The application's cell grip at (row, column) after the grips were made again.
    TPLHandle* CellGrip(int row, int column) const;
    void End();

    std::int32_t FFileId = -1, FTableId = 0;
    std::vector<std::vector<bool>> sel_cells;  // per row, per column: the cell starting there is selected
    std::vector<TPLTableCell*> cells;          // in grip order; not owned
    int minr = None, maxr = -1, minc = None, maxc = -1;
    bool can_merge = false, can_split = false, can_delete_rows = false, can_delete_columns = false;
    bool clear_selection = true;
    bool FDialogBound = false;
};

void RegisterTablePropertiesCommand(TCommandManager& cm);

}  // namespace cvp
