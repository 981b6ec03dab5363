/*
 * Edits the properties of one table through its grips and a dialog. The command keeps the table's
 * ids and a grid of marked cells; Select turns grips and marks into the list of cells, their range
 * and the permitted operations, and the dialog shows the result. Dialog events arrive in Action,
 * TableEdit and StyleChange, which refresh the selection, alter the table inside Change and then
 * select again. That last step is needed because Change replaces the grips, while the marks
 * outlive them.
 */
#include "engine/commands/annotate/TablePropertiesCommand.h"

#include "engine/annotation/StylesManager.h"
#include "engine/annotation/TableCellStyle.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/cells/PLTable.h"
#include "engine/cells/PLTableCell.h"
#include "engine/commands/annotate/CommandSupport.h"
#include "engine/commands/annotate/FormTableProperties.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/elements/PLHandle.h"
#include "infrastructure/uloc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

#include <algorithm>

namespace cvp {
namespace {

// Used both to register the command and to find the running one, so the two cannot drift apart.
constexpr const char* CommandName = "Edit TableProperties";

// Returns null when the listener is gone, the command is not running or the object found has
// another type.
TEditTablePropertiesCommand* RunningCommand(TCADApplication& app) {
    TPLCommand* running = nullptr;
    if (!app.ListenerAlive() || !app.Listener().isCommandExist(CommandName, running)) return nullptr;
    return dynamic_cast<TEditTablePropertiesCommand*>(running);
}

// A span below 1 counts as one position, so a cell reporting 0 rows still ends on the row where it
// starts.
int Span(int n) { return std::max(1, n); }

}  // namespace

TEditTablePropertiesCommand::TEditTablePropertiesCommand() {
    FPriority = cpLow;
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    // The command lives only as long as exactly one table of the active drawing is selected. A
    // visible dialog gets the new table's data here, but the table held by the command changes
    // only in LaunchFromSelection.
    ev.OnChangeSelection = [this](std::int32_t count) {
        TCADApplication& app = commands::App();
        const std::vector<TPLElement*> selected = app.SelectedElements();
        auto* table = count == 1 && selected.size() == 1 ? dynamic_cast<TPLTable*>(selected[0]) : nullptr;
        TPLFile* file = app.ActiveFile();
        if (!table || !file || table->FileId() != file->FileId()) {
            End();
            return;
        }
        if (TTablePropertiesForm* d = TTablePropertiesForm::Of(app, false); d && d->isVisible())
            d->UpdateTableInfo(*table);
    };
    ev.OnReset = [this](bool& handled) {
        handled = true;
        End();
    };
    // The table belongs to the drawing that was active: the command ends with it.
    ev.OnChangeActiveFile = [this](bool&) { End(); };
}

TEditTablePropertiesCommand::~TEditTablePropertiesCommand() {
    // Only what the command holds: the listener may be gone already when the program ends.
    TCADApplication* app = CADApplication();
    if (!app) return;
    if (TTablePropertiesForm* d = TTablePropertiesForm::Of(*app, false)) {
        // The handlers capture this command and would outlive it in the dialog. They are cleared
        // only if ShowDialog of this command set them.
        if (FDialogBound) d->OnAction = d->OnTableEdit = d->OnStyleChange = nullptr;
        d->hide();
    }
}

// The table is looked up by its ids on each call and never kept as a pointer, because an undo or a
// deletion can remove it while the command runs. Null also means that another drawing is active,
// so callers have to check.
TPLTable* TEditTablePropertiesCommand::Table() const {
    TPLFile* f = CADApplication() ? CADApplication()->ActiveFile() : nullptr;
    if (!f || f->FileId() != FFileId || !f->ElementExist(FTableId)) return nullptr;
    return dynamic_cast<TPLTable*>(f->GetElement(FTableId));
}

void TEditTablePropertiesCommand::SetTable(TPLTable& table) {
    FFileId = table.FileId();
    FTableId = table.ID();
}

// Checks its bounds, so -1 or a position outside the grid simply counts as unmarked.
bool TEditTablePropertiesCommand::Marked(int row, int column) const {
    return row >= 0 && column >= 0 && static_cast<std::size_t>(row) < sel_cells.size() &&
           static_cast<std::size_t>(column) < sel_cells[static_cast<std::size_t>(row)].size() &&
           sel_cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

// Removal may destroy this command, so callers return without touching its members afterwards.
void TEditTablePropertiesCommand::End() {
    TCADApplication& app = commands::App();
    if (app.ListenerAlive()) app.Listener().RemoveCommand(CommandId());
}

// Selecting a table either hands it to the running command or starts a new one, so there is one
// such command at a time.
void TEditTablePropertiesCommand::LaunchFromSelection(TCommandDef& cd, TPLElement* element) {
    TCADApplication& app = *CADApplication();
    auto* table = dynamic_cast<TPLTable*>(element);
    if (!table) return;
    // Its changes are recorded in the active drawing: a table of another one is refused.
    if (!InActiveFile(app, *table)) return;
    if (TEditTablePropertiesCommand* c = RunningCommand(app)) {
        // The comparison has to come before SetTable overwrites the ids. Selecting the same table
        // again keeps its marks; another table starts without any.
        c->clear_selection = c->FFileId != table->FileId() || c->FTableId != table->ID();
        c->SetTable(*table);
        c->Activate();
        return;
    }
    auto cmd = TPLCommand::CreateFromDef(cd, "");
    auto* c = dynamic_cast<TEditTablePropertiesCommand*>(cmd.get());
    if (!c) return;
    // The table is set before the command is added, because Activate ends the command when it
    // finds no table.
    c->SetTable(*table);
    app.Listener().AddCommand(std::move(cmd), &cd);
}

// Grips act only on the table of a running command. The properties grip opens the dialog, a click
// on the only selected cell starts editing its text, and other grips change the selection.
void TEditTablePropertiesCommand::LaunchFromHandle(TCommandDef&, TPLHandle* handle, TSelectionMode sm,
                                                   const TVector3D& pt) {
    TCADApplication& app = *CADApplication();
    TEditTablePropertiesCommand* c = RunningCommand(app);
    TPLTable* table = c ? c->Table() : nullptr;
    if (!handle || !table || handle->Element() != table) return;
    const THandleType kind = handle->HandleType();
    if (kind == htElementProperties) {
        c->ShowDialog();
        return;
    }
    if (kind == htTableCell && sm == smNew && handle->Selected()) {
        // The only selected cell clicked again: its text goes to the text editing command.
        const int index = handle->HIndex();
        // True when no other grip is selected, whatever its type.
        const bool alone = std::none_of(app.Handles.begin(), app.Handles.end(), [&](const auto& h) {
            return h->Selected() && !(h->HandleType() == htTableCell && h->HIndex() == index);
        });
        const int cols = std::max(1, table->ColumnsNumber());
        // A cell grip's index counts row by row: with 3 columns, index 7 is row 2, column 1.
        TPLTableCell* cell = table->GetCell(index / cols, index % cols);
        if (alone && cell && cell->Text()) {
            // The clicked grip goes with the others: what the new grip needs is taken first.
            auto grip = std::make_unique<TPLHandle>(htTableCellText, hsSpecial, LocStrings().L("Текст ячейки"), "",
                                                    handle->Origin(), handle->Apoint(), handle->XAxe(), handle->YAxe(),
                                                    handle->ZAxe(), cell->Text(), index);
            app.ClearHandles();
            // The pointer is taken before the list receives the ownership. From ClearHandles on,
            // the clicked handle must not be used any more, which is why this branch returns.
            TPLHandle* made = grip.get();
            app.Handles.push_back(std::move(grip));
            app.CommandManager().LaunchHandleEditor(made, sm, pt);
            return;
        }
    }
    c->UpdateSelection(handle, sm, false);
    app.CommandManager().DrawAll();
}

// Resizes the grid to the table as it is now and unmarks everything; without a table the grid
// becomes empty.
void TEditTablePropertiesCommand::ClearMarks() {
    const TPLTable* t = Table();
    const auto rows = static_cast<std::size_t>(t ? t->RowsNumber() : 0);
    const auto cols = static_cast<std::size_t>(t ? t->ColumnsNumber() : 0);
    sel_cells.assign(rows, std::vector<bool>(cols, false));
}

void TEditTablePropertiesCommand::Activate() {
    if (!Table()) {
        End();
        return;
    }
    // For a new table the marks are dropped and none are restored. Otherwise reuse is passed as
    // true, which puts the kept marks back on the grips. The flag is cleared last, as both steps
    // read it.
    if (clear_selection) ClearMarks();
    UpdateSelection(nullptr, smNew, !clear_selection);
    clear_selection = false;
}

void TEditTablePropertiesCommand::UpdateSelection(const TPLHandle* grip, TSelectionMode sm, bool reuse) {
    Select(grip, sm, reuse);
    // The dialog is refreshed only if it is visible and bound to this command.
    if (TTablePropertiesForm* d = TTablePropertiesForm::Of(commands::App(), false); d && d->isVisible() && FDialogBound)
        ShowInDialog();
}

// Rebuilds all that depends on the selection. With reuse the marks are written to the grips; with
// a grip the click changes the grips and the marks are read from them; with neither no cell is
// listed and only the deletion flags are set, from the table's size.
void TEditTablePropertiesCommand::Select(const TPLHandle* grip, TSelectionMode sm, bool reuse) {
    TCADApplication& app = commands::App();
    // The results are emptied before the table is looked up, so that a vanished table leaves no
    // pointers to its cells in the list.
    minr = minc = None;
    maxr = maxc = -1;
    can_merge = can_split = can_delete_rows = can_delete_columns = false;
    cells.clear();
    TPLTable* t = Table();
    if (!t) return;
    const int rows = t->RowsNumber(), cols = t->ColumnsNumber();
    // The marks follow the table's size (an undo may have changed it under the command).
    if (sel_cells.size() != static_cast<std::size_t>(rows) ||
        (rows > 0 && sel_cells[0].size() != static_cast<std::size_t>(cols)))
        ClearMarks();
    // A value of -1 sets no limit. A row grip limits only the row and a column grip only the
    // column; a grip of the table itself limits neither and so reaches all cells.
    int clickedRow = -1, clickedColumn = -1;
    // Without a grip the last row or column may be deleted even if nothing is marked, as long as
    // another one remains.
    if (!grip) {
        can_delete_rows = rows > 1;
        can_delete_columns = cols > 1;
    } else if (grip->HandleType() == htTableRow) {
        clickedRow = grip->HIndex();
    } else if (grip->HandleType() == htTableColumn) {
        clickedColumn = grip->HIndex();
    } else if (grip->HandleType() == htTableCell) {
        clickedColumn = grip->HIndex() % std::max(1, cols);
        clickedRow = grip->HIndex() / std::max(1, cols);
    }
    if (grip || reuse) {
        if (!reuse) ClearMarks();
        for (const auto& h : app.Handles) {
            // Skips grips of other kinds or elements and indexes beyond the table. With no columns
            // the product is 0 and every index is skipped, so the division below never meets a
            // zero.
            if (h->HandleType() != htTableCell || h->Element() != t || h->HIndex() < 0 || h->HIndex() >= rows * cols)
                continue;
            const int r = h->HIndex() / cols, c = h->HIndex() % cols;
            if (reuse) {
                h->SetSelected(Marked(r, c));
                continue;
            }
            const bool outside = (clickedColumn >= 0 && clickedColumn != c) || (clickedRow >= 0 && clickedRow != r);
            if (outside) {
                // Only a new selection clears the cells outside the clicked area. Adding,
                // subtracting and inverting leave them as they were.
                if (sm == smNew) h->SetSelected(false);
            } else if (sm == smNew || sm == smAdd) {
                h->SetSelected(true);
            } else if (sm == smSubtract) {
                h->SetSelected(false);
            } else if (sm == smInvert) {
                h->SetSelected(!h->Selected());
            }
            // Recorded for each cell grip, outside ones too, since ClearMarks has emptied the
            // grid.
            sel_cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = h->Selected();
        }
        // The cells are listed from the marks (row by row, as the grips are made), so that the list
        // always names cells of the table as it is now.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                if (!Marked(r, c) || !t->IsNewCell(r, c)) continue;
                TPLTableCell* cell = t->GetCell(r, c);
                // A merged cell takes several positions. IsNewCell and the comparison with the
                // left neighbour keep it from being listed more than once.
                if (!cell || (c > 0 && t->GetCell(r, c - 1) == cell)) continue;
                cells.push_back(cell);
                minr = std::min(minr, r);
                minc = std::min(minc, c);
                // The range covers the full span: a cell that starts in row 1 and takes 2 rows
                // ends in row 1 + 2 - 1 = 2.
                maxr = std::max(maxr, r + Span(cell->RowsNumber()) - 1);
                maxc = std::max(maxc, c + Span(cell->ColumnsNumber()) - 1);
                if (cell->IsMerged()) can_split = true;
            }
        // A range of more than one cell merges unless a cell inside it is not selected.
        if (!cells.empty() && (maxr > minr || maxc > minc)) {
            // Assumed possible until an unmarked cell turns up. With only (0, 0) and (1, 1) marked
            // the range is 2 by 2, and the unmarked (0, 1) rules the merge out.
            can_merge = true;
            for (int r = minr; r <= maxr && r < rows; ++r)
                for (int c = minc; c <= maxc && c < cols; ++c) {
                    const TPLTableCell* cell = t->GetCell(r, c);
                    const bool first = t->IsNewCell(r, c) && (c == 0 || t->GetCell(r, c - 1) != cell);
                    if (first && !Marked(r, c)) can_merge = false;
                }
        }
        // Rows (columns) may go while some stay unmarked; the last one never goes.
        for (const auto& row : sel_cells)
            if (std::find(row.begin(), row.end(), true) == row.end()) can_delete_rows = true;
        for (int c = 0; c < cols; ++c)
            if (std::none_of(sel_cells.begin(), sel_cells.end(),
                             [c](const std::vector<bool>& row) { return row[static_cast<std::size_t>(c)]; }))
                can_delete_columns = true;
        can_delete_rows = can_delete_rows && rows > 1;
        can_delete_columns = can_delete_columns && cols > 1;
    }
}

// Shows what the last Select worked out, so it relies on Select having run for the current table.
void TEditTablePropertiesCommand::ShowInDialog() {
    TTablePropertiesForm* d = TTablePropertiesForm::Of(commands::App(), false);
    TPLTable* t = Table();
    if (!d || !t) return;
    d->UpdateCommands(can_delete_rows, can_delete_columns, can_merge, can_split);
    d->UpdateTableInfo(*t);
    d->UpdateCellsInfo(*t, cells, minr, maxr, minc, maxc);
}

void TEditTablePropertiesCommand::ShowDialog() {
    TTablePropertiesForm* d = TTablePropertiesForm::Of(commands::App(), true);
    TPLTable* t = Table();
    if (!d || !t) return;
    d->UpdateTableInfo(*t);
    // The three handlers capture this command; FDialogBound notes that, so that the destructor
    // takes them back.
    d->OnAction = [this](QObject* s) { Action(s); };
    d->OnTableEdit = [this](QObject* s) { TableEdit(s); };
    d->OnStyleChange = [this](QObject* s) { StyleChange(s); };
    FDialogBound = true;
    d->Show();
    ShowInDialog();
}

// The single path for altering the table: the edit is recorded in the active drawing under one
// name. False means that there was no drawing or table and nothing was changed.
bool TEditTablePropertiesCommand::Change(const std::function<void(TPLTable&)>& change) {
    TCADApplication& app = commands::App();
    TPLFile* file = app.ActiveFile();
    TPLTable* t = Table();
    if (!file || !t) return false;
    ChangeElement(*file, "Редактирование таблицы", *t, otFullModElement, true, [&] {
        t->BeginUpdate();
        change(*t);
        t->EndUpdate();
    });
    // Grips made before the edit may not fit the table any more, so they are all replaced. Callers
    // restore the selection on the new ones.
    app.ClearHandles();
    t->GetHandles(app.Handles);
    app.CommandManager().DrawAll();
    return true;
}

// Uses the same row by row index as Select: row 2, column 1 of a table with 3 columns is 7. Null
// when no such grip exists.
TPLHandle* TEditTablePropertiesCommand::CellGrip(int row, int column) const {
    const TPLTable* t = Table();
    if (!t) return nullptr;
    const int index = row * t->ColumnsNumber() + column;
    for (const auto& h : commands::App().Handles)
        if (h->HandleType() == htTableCell && h->Element() == t && h->HIndex() == index) return h.get();
    return nullptr;
}

// Tags 1 to 6 insert a row, delete rows, insert a column, delete columns, merge and split. The
// selection is refreshed first, so the cells, the range and the flags match the table as it is
// now.
void TEditTablePropertiesCommand::Action(QObject* sender) {
    const int tag = TTablePropertiesForm::TagOf(sender);
    if (tag < 1 || tag > 6 || !Table()) return;
    Select(nullptr, smNew, true);
    // Both helpers index the grid without a bounds check, so they are called only with positions
    // inside it.
    const auto markedRow = [this](std::size_t r) {
        return std::find(sel_cells[r].begin(), sel_cells[r].end(), true) != sel_cells[r].end();
    };
    const auto markedColumn = [this](std::size_t c) {
        return std::any_of(sel_cells.begin(), sel_cells.end(), [c](const std::vector<bool>& row) { return row[c]; });
    };
    // The merged cells inside the selected range, by their first position.
    const auto splitRange = [this](TPLTable& t) {
        // SplitCell takes the column first, whereas GetCell takes the row first.
        for (int r = minr; r <= maxr && r < t.RowsNumber(); ++r)
            for (int c = minc; c <= maxc && c < t.ColumnsNumber(); ++c)
                if (TPLTableCell* x = t.GetCell(r, c); x && x->IsMerged()) t.SplitCell(c, r);
    };
    bool inserted = false;
    // Select resets the range, while the corner is still needed to find a grip after the edit, so
    // it is copied.
    const int r0 = minr, r1 = maxr, c0 = minc, c1 = maxc;
    switch (tag) {
        case 1: {
            // The new row goes in at the first marked one; with nothing marked the index stays at
            // the size, which means appending.
            std::size_t at = sel_cells.size();
            for (std::size_t r = 0; r < sel_cells.size(); ++r)
                if (markedRow(r)) {
                    at = r;
                    break;
                }
            const std::size_t cols =
                sel_cells.empty() ? static_cast<std::size_t>(Table()->ColumnsNumber()) : sel_cells[0].size();
            if (!Change([&](TPLTable& t) {
                    if (at < sel_cells.size())
                        t.InsertRow(static_cast<int>(at));
                    else
                        t.AddRow();
                }))
                return;
            // The grid gets an empty row at the same place, so the marks move with their cells:
            // marks on rows 1 and 3 end up on 2 and 4. This has to wait until Change is done, as
            // the edit compares the index with the old size.
            sel_cells.insert(sel_cells.begin() + static_cast<std::ptrdiff_t>(at), std::vector<bool>(cols, false));
            // The grid has already grown by one. With 3 rows before, an insertion at 1 gives 1 < 3
            // and keeps the marks, while an append gives 3 < 3 and has none to keep.
            inserted = at < sel_cells.size() - 1;
            break;
        }
        case 2:
            Change([&](TPLTable& t) {
                // With no cell selected the last row goes.
                if (cells.empty()) {
                    t.DeleteRow(t.RowsNumber() - 1);
                    return;
                }
                // Runs from the bottom up, so that a deletion does not shift the rows still to be
                // deleted: for 1 and 3, row 3 goes first.
                for (std::size_t r = sel_cells.size(); r-- > 0;)
                    if (markedRow(r)) t.DeleteRow(static_cast<int>(r));
            });
            ClearMarks();
            break;
        case 3: {
            const std::size_t cols = sel_cells.empty() ? 0 : sel_cells[0].size();
            std::size_t at = cols;
            for (std::size_t c = 0; c < cols; ++c)
                if (markedColumn(c)) {
                    at = c;
                    break;
                }
            if (!Change([&](TPLTable& t) {
                    if (at < cols)
                        t.InsertColumn(static_cast<int>(at));
                    else
                        t.AddColumn();
                }))
                return;
            for (auto& row : sel_cells) row.insert(row.begin() + static_cast<std::ptrdiff_t>(at), false);
            inserted = at < cols;
            break;
        }
        case 4:
            Change([&](TPLTable& t) {
                if (cells.empty()) {
                    t.DeleteColumn(t.ColumnsNumber() - 1);
                    return;
                }
                // From right to left, for the same reason as with rows.
                for (std::size_t c = sel_cells.empty() ? 0 : sel_cells[0].size(); c-- > 0;)
                    if (markedColumn(c)) t.DeleteColumn(static_cast<int>(c));
            });
            ClearMarks();
            break;
        case 5:
            if (!can_merge || cells.empty()) return;
            Change([&](TPLTable& t) {
                // Cells merged earlier within the range are split first, then the whole range
                // becomes one cell. MergeCells takes column, row, width and height: rows 1 to 2
                // and columns 0 to 2 give (0, 1, 3, 2).
                splitRange(t);
                t.MergeCells(c0, r0, c1 - c0 + 1, r1 - r0 + 1);
            });
            // The grip is looked up after the change, because the earlier grips are gone. The
            // merged cell becomes the only selected one.
            UpdateSelection(CellGrip(r0, c0), smNew, false);
            return;
        case 6: {
            if (!can_split || cells.empty()) return;
            Change(splitRange);
            const TPLTable* t = Table();
            // All cells that came out of the split are selected on the new grips. The smAdd call
            // that follows keeps them and copies their state to the marks, which smNew would cut
            // down to one cell.
            for (const auto& h : commands::App().Handles) {
                if (h->HandleType() != htTableCell || h->Element() != t) continue;
                const int r = h->HIndex() / t->ColumnsNumber(), c = h->HIndex() % t->ColumnsNumber();
                if (r >= r0 && r <= r1 && c >= c0 && c <= c1) h->SetSelected(true);
            }
            UpdateSelection(CellGrip(r0, c0), smAdd, false);
            return;
        }
    }
    // After an insertion the grips get their marks back and the rest follows them.
    UpdateSelection(nullptr, smNew, inserted);
}

// Tags 1 and 2 scale the whole table, 4 to 9 set how it breaks into parts, and 12 and 13 set the
// column widths or row heights of the selection.
void TEditTablePropertiesCommand::TableEdit(QObject* sender) {
    TTablePropertiesForm* d = TTablePropertiesForm::Of(commands::App(), false);
    TPLTable* table = Table();
    const int tag = TTablePropertiesForm::TagOf(sender);
    if (!d || !table) return;
    Select(nullptr, smNew, true);
    switch (tag) {
        case 1:
        case 2: {
            const double old = tag == 1 ? table->Width() : table->Height();
            const double now = EditNumber(tag == 1 ? *d->ceTableWidth : *d->ceTableHeight, old);
            // An unchanged size makes no undo step, and sizes near zero would spoil the ratio
            // below. The dialog then gets the real numbers back.
            if (std::fabs(now - old) < PointTolerance || old < LengthTolerance || now < LengthTolerance) {
                ShowInDialog();
                return;
            }
            // Widening from 300 to 450 gives 1.5, so a column of 100 becomes 150. With the aspect
            // locked the row heights are multiplied by the same factor.
            const double k = now / old;
            const bool lock = d->chbxLockAspect->isChecked();
            Change([&](TPLTable& t) {
                if (tag == 1 || lock)
                    for (int c = 0; c < t.ColumnsNumber(); ++c) t.SetColumnWidth(c, t.GetColumnWidth(c) * k);
                if (tag == 2 || lock)
                    for (int r = 0; r < t.RowsNumber(); ++r) t.SetRowHeight(r, t.GetRowHeight(r) * k);
            });
            break;
        }
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
            Change([&](TPLTable& t) {
                if (tag == 4) t.SetBreakToParts(d->gbxBreak->isChecked());
                // Read after tag 4 has been applied: while the table is broken into parts, any of
                // these tags applies all the part settings from the dialog in one change. With
                // breaking off, only the edited setting is taken.
                const bool all = t.BreakToParts();
                if (tag == 5 || all) {
                    const double h = EditNumber(*d->cePartsHeight, t.BreakHeight());
                    if (h > LengthTolerance) t.SetBreakHeight(h);
                }
                if (tag == 6 || all) t.SetPartsOffset(std::fabs(EditNumber(*d->cePartsOffset)));
                // An index of -1 means that no placement is chosen, and the table keeps its own.
                if ((tag == 7 || all) && d->cbxPartsPlacement->currentIndex() >= 0)
                    t.SetPartsPlacement(static_cast<TTablePartsPlacement>(d->cbxPartsPlacement->currentIndex()));
                if (tag == 8 || all) t.SetRepeatHeaders(d->chbxRepeatHeaders->isChecked());
                if (tag == 9 || all) t.SetRepeatFooters(d->chbxRepeatFooters->isChecked());
            });
            break;
        case 12:
        case 13: {
            const bool widths = tag == 12;
            const double v = EditNumber(widths ? *d->ceCellsWidth : *d->ceCellsHeight);
            // An empty edit (mixed sizes) sets nothing.
            if (v < LengthTolerance) return;
            Change([&](TPLTable& t) {
                const int n = widths ? t.ColumnsNumber() : t.RowsNumber();
                for (int k = 0; k < n; ++k) {
                    // Without selected cells every column or row gets the size. Otherwise only
                    // those with at least one marked cell do: with (0, 1) and (2, 1) marked, a
                    // width goes to column 1 alone.
                    bool take = cells.empty();
                    for (int r = minr; !take && r <= maxr; ++r)
                        for (int c = minc; !take && c <= maxc; ++c) take = (widths ? c : r) == k && Marked(r, c);
                    if (!take) continue;
                    if (widths)
                        t.SetColumnWidth(k, v);
                    else
                        t.SetRowHeight(k, v);
                }
            });
            break;
        }
        default: return;
    }
    // The grips were replaced by Change, so the marks are put back on them and the dialog is
    // refreshed.
    UpdateSelection(nullptr, smNew, true);
}

// Applies one cell property to the selected cells, with a tag from 15 to 26 saying which. The cell
// pointers are collected anew first, because the table may have changed since the last selection.
void TEditTablePropertiesCommand::StyleChange(QObject* sender) {
    TTablePropertiesForm* d = TTablePropertiesForm::Of(commands::App(), false);
    const int tag = TTablePropertiesForm::TagOf(sender);
    if (!d || !Table() || tag < 15 || tag > 26) return;
    Select(nullptr, smNew, true);
    if (cells.empty()) return;
    // A reference to the dialog's own settings. The dialog is refilled only by UpdateSelection at
    // the end, after all cells have been written.
    const TTableCellSettings& cs = d->cs;
    TStylesManager* sm = Table()->Manager();
    Change([&](TPLTable&) {
        for (TPLTableCell* cell : cells) {
            switch (tag) {
                case 15:
                    // A cell that already has this named style is left alone. The break leaves
                    // only the switch, so the loop goes on with the next cell.
                    if (!cell->CellStyle()->Name().empty() && cell->CellStyle()->Name() == cs.StyleName) break;
                    cell->SetCellStyle(sm ? sm->GetTableCellStyleInstance(cs.StyleName)
                                          : std::make_shared<TTableCellStyle>());
                    break;
                case 16: cell->SetTextStyle(cs.TxtStyle); break;
                case 17: cell->SetHorAlignment(cs.TextAlignmentH); break;
                case 18: cell->SetVertAlignment(cs.TextAlignmentV); break;
                case 19: cell->SetHorizontalMargins(cs.HorizontalMargins); break;
                case 20: cell->SetVerticalMargins(cs.VerticalMargins); break;
                case 21: cell->SetTextAngle(cs.TxtAngle); break;
                case 22: cell->SetWordWrap(cs.WordWrap); break;
                case 23: cell->SetCellFormat(cs.ValueFormat); break;
                case 24:
                    cell->SetFilled(cs.Filled);
                    // The colour is passed on only if the cell is filled after the setting; the
                    // text colour below follows the same pattern.
                    if (cell->Filled()) cell->SetFillColor(cs.FillColor);
                    break;
                case 25:
                    cell->SetTextColorOverride(cs.TxtColorOverride);
                    if (cell->TextColorOverride()) cell->SetTextColor(cs.TextColor);
                    break;
                case 26:
                    // The tag covers all borders together: two inside and four outside ones are
                    // written on any border change.
                    for (int i = 0; i < 2; ++i) cell->SetInsBrdrAttr(i, cs.InsideBorders[static_cast<std::size_t>(i)]);
                    for (int i = 0; i < 4; ++i) cell->SetOutBrdrAttr(i, cs.OutsideBorders[static_cast<std::size_t>(i)]);
                    break;
                default: break;
            }
        }
    });
    UpdateSelection(nullptr, smNew, true);
}

void RegisterTablePropertiesCommand(TCommandManager& cm) {
    auto cd = TCommandDef::CreateCommandDef(CommandClassOf<TEditTablePropertiesCommand>(), CommandName,
                                            LocStrings().L("Редактирование элементов"),
                                            LocStrings().L("Изменение свойств таблицы"), true);
    cd->SupportedElTypes = {etTable};
    cd->SupportedHTypes = {htElementProperties, htTable, htTableCell, htTableRow, htTableColumn};
    // Selecting a table starts the command, while a grip only steers one that is already running.
    cd->SLP = TEditTablePropertiesCommand::LaunchFromSelection;
    cd->HLP = TEditTablePropertiesCommand::LaunchFromHandle;
    cm.RegisterCommand(std::move(cd), true);
}

}  // namespace cvp
