/*
 * Keeps a drawing table as a grid of cell pointers stored twice, once by rows and once by columns,
 * while FCellStore alone owns the cells. A merged cell is a single object repeated at each
 * position of its span, so walks over the grid step by Span and use IsNewCell to meet it once. An
 * edit has to change the rows and the columns alike; after it come fitting, PlaceCells,
 * BuildBorders and UpdateRange, which FUpdating puts off until EndUpdate. The record holds each
 * cell once, at its top left position, and ReadCells rebuilds the repeated pointers from the
 * spans. Cell texts, backgrounds and border lines are sub-elements of the table, and the cells and
 * lists here only point to them.
 */
#include "engine/cells/PLTable.h"

#include <algorithm>
#include <cmath>

#include "engine/cells/CellRecordUtils.h"
#include "engine/elements/KindProperties.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/StreamUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "platform/Utf8.h"

namespace cvp {

namespace {

// The most positions (rows x columns) a table read from a record may have.
constexpr std::int64_t MaxTablePositions = std::int64_t{1} << 22;

// A stored span of 0 counts as 1, since the loops that advance by this value would otherwise stay
// on the same position for ever.
std::int32_t Span(std::uint16_t n) { return std::max<std::int32_t>(1, n); }

}  // namespace

// --- rows and columns -----------------------------------------------------------------

void TPLTableCellsCollection::SetCellsHeight(double val) {
    // The sign is dropped, so -5 sets a height of 5. When the size is within tolerance of the old
    // one the cells are not touched, even if one of them has a different height of its own.
    val = std::fabs(val);
    if (std::fabs(val - FSize) < LengthTolerance) return;
    FSize = val;
    for (TPLTableCell* c : FCells) c->FHeight = val;
}

void TPLTableCellsCollection::SetCellsWidth(double val) {
    // As for the height: magnitude only, and no write to the cells when the column already has
    // this width.
    val = std::fabs(val);
    if (std::fabs(val - FSize) < LengthTolerance) return;
    FSize = val;
    for (TPLTableCell* c : FCells) c->FWidth = val;
}

// Puts the cell at the end of this list and imposes the list's size on it: the width in a column,
// the height in a row. Only this list is changed; the caller must enter the same pointer in the
// crossing lists. FType must be set beforehand, as it decides which dimension is written.
int TPLTableCellsCollection::AddCell(TPLTableCell* cell) {
    if (FType == cctColumn)
        cell->FWidth = FSize;
    else
        cell->FHeight = FSize;
    FCells.push_back(cell);
    return Count() - 1;
}

// Gives the kind and size without the cells. InsertRow, InsertColumn and CopyElement fill the new
// list themselves, because which cells go in depends on the merges.
std::unique_ptr<TPLTableCellsCollection> TPLTableCellsCollection::CloneEmpty() const {
    auto c = std::make_unique<TPLTableCellsCollection>();
    c->FType = FType;
    c->FSize = FSize;
    return c;
}

// A named style is shared by the cells, whereas an unnamed one is copied for each cell so that
// changing one cell's style does not reach its neighbours. The style must not be null.
void TPLTableCellsCollection::SetCellsStyle(const std::shared_ptr<TTableCellStyle>& style) {
    TPLTableCell* last = nullptr;
    for (TPLTableCell* c : FCells) {
        // The test sees only neighbours within this list. A cell merged over several rows is still
        // set once for each of those rows, and the last row wins.
        if (c == last) continue;  // a merged cell once
        c->SetCellStyle(style->Name().empty() ? style->CopyStyle() : style);
        last = c;
    }
}

TPLTableCell* TPLTableCellsCollection::GetCell(int ind) const {
    if (ind < 0 || ind >= Count()) return nullptr;
    return FCells[static_cast<std::size_t>(ind)];
}

void TPLTableCellsCollection::SetCell(int ind, TPLTableCell* value) {
    // Swaps the pointer only: the old cell is not freed and the new one does not take the size of
    // the list, unlike AddCell.
    if (ind >= 0 && ind < Count()) FCells[static_cast<std::size_t>(ind)] = value;
}

// --- construction ---------------------------------------------------------------------

TPLTable::TPLTable() { FElementHeader.ElementType = etTable; }

TPLTable::TPLTable(const std::string& table_name, const TVector3D& origin, const TVector3F& normal,
                   const TVector3F& x_axe, int col_number, int row_number, int rows_height, double columns_width,
                   std::shared_ptr<TTableStyle> style, TCellsCollectionType r1_type, TCellsCollectionType r2_type,
                   TCellsCollectionType r3_type, TStylesManager* sman)
    : TPLTable() {
    // Name and style must be in place before BuildCells, which picks the cell styles through
    // FStyle and makes a title row only if the name is not empty. A null style becomes a default
    // one, because the other methods use FStyle without a test.
    FSM = sman;
    FStyle = style ? std::move(style) : std::make_shared<TTableStyle>();
    FTableName = table_name;
    FOrigin = origin;
    FNormal = normal;
    FX_Axe = x_axe;
    BuildCells(col_number, row_number, rows_height, columns_width, {}, r1_type, r2_type, r3_type);
    PlaceCells();
    BuildBorders();
    FCompleted = true;
    GenerateGraphics();
}

TPLTable::~TPLTable() {
    // The cells refer to sub-elements; they go first.
    FRows.clear();
    // Rows and columns hold plain pointers into the store, so both lists are emptied before the
    // cells are destroyed.
    FColumns.clear();
    FCellStore.clear();
}

// Creates a cell owned by FCellStore under its own address and returns the plain pointer. The cell
// is not yet part of the grid; the caller enters it in its row and column.
TPLTableCell* TPLTable::NewCell(const TVariant& value, double w, double h,
                                const std::shared_ptr<TTableCellStyle>& style) {
    auto c = TPLTableCell::Create1(value, w, h, style->Name().empty() ? style->CopyStyle() : style, Manager());
    TPLTableCell* p = c.get();
    FCellStore.emplace(p, std::move(c));
    return p;
}

// Destroys a cell together with its text and background sub-elements. Rows and columns are not
// touched, so the caller must remove or overwrite the pointers there; DeleteRow and MergeCells
// show the two ways. A pointer that is not in the store is ignored.
void TPLTable::FreeCell(TPLTableCell* cell) {
    auto it = FCellStore.find(cell);
    if (it == FCellStore.end()) return;
    // The sub-elements go before the cell, since the cell is what tells which elements are its
    // own.
    for (TPLElement* e : {static_cast<TPLElement*>(cell->Text()), static_cast<TPLElement*>(cell->Background())}) {
        if (!e) continue;
        const int i = GetElementIndex(e);
        if (i >= 0) FElements.erase(FElements.begin() + i);
    }
    FCellStore.erase(it);
}

// Kinds without a style of their own, a column included, fall to the data style.
std::string TPLTable::RowStyleName(TCellsCollectionType kind) const {
    switch (kind) {
        case cctTitleRow: return FStyle->TitleStyle();
        case cctHeaderRow: return FStyle->HeaderStyle();
        case cctFooterRow: return FStyle->FooterStyle();
        default: return FStyle->DataStyle();
    }
}

// The result is never null: without a manager, or when the manager has no such style, a default
// cell style stands in, so callers use it untested.
std::shared_ptr<TTableCellStyle> TPLTable::RowStyle(TCellsCollectionType kind) const {
    TStylesManager* sm = Manager();
    std::shared_ptr<TTableCellStyle> s = sm ? sm->GetTableCellStyle(RowStyleName(kind)) : nullptr;
    return s ? s : std::make_shared<TTableCellStyle>();
}

// Height of a row for a number of text lines: 2 lines of symbol height 2.5 with vertical margins
// of 1 give 2 * 2.5 + 2 * 1 = 7. Without a text style only the margins count.
double TPLTable::LinesHeight(TCellsCollectionType kind, int lines) const {
    const std::shared_ptr<TTableCellStyle> cs = RowStyle(kind);
    TStylesManager* sm = Manager();
    const std::shared_ptr<TTxtStyle> ts = sm ? sm->GetTextStyle(cs->TextStyle()) : nullptr;
    const double h = ts ? ts->SymbolHeight() : 0;
    return lines * h + 2 * cs->VerticalMargins();
}

// Makes a row of separate empty cells that are not yet linked to the columns. Widths come from the
// existing columns, and a cell beyond them gets 0. The row starts as a data row; BuildCells sets
// another kind afterwards.
std::unique_ptr<TPLTableCellsCollection> TPLTable::CreateRow(int cell_number, double r_height,
                                                             const std::shared_ptr<TTableCellStyle>& row_style) {
    auto row = std::make_unique<TPLTableCellsCollection>();
    row->FType = cctDataRow;
    row->FSize = r_height;
    for (int i = 0; i < cell_number; ++i) {
        const double w = i < ColumnsNumber() ? FColumns[static_cast<std::size_t>(i)]->FSize : 0;
        row->FCells.push_back(NewCell(TVariant(), w, r_height, row_style));
    }
    return row;
}

// Fills a new table: row 0 has the first kind, row 1 the second, and the rest are built with the
// third kind's style and height. With a table name, row 0 is one title cell over all columns, so 4
// rows by 3 columns need 1 + 3 * 3 = 10 cells rather than 12. A count of 0 or less leaves the
// table empty.
void TPLTable::BuildCells(int col_number, int row_number, int rows_height, double columns_width,
                          const std::vector<std::string>& headers, TCellsCollectionType r1_type,
                          TCellsCollectionType r2_type, TCellsCollectionType r3_type) {
    if (col_number <= 0 || row_number <= 0) return;
    // The columns come first because CreateRow reads the cell widths from them.
    for (int c = 0; c < col_number; ++c) {
        auto col = std::make_unique<TPLTableCellsCollection>();
        col->FType = cctColumn;
        col->FSize = columns_width;
        FColumns.push_back(std::move(col));
    }
    // Links a finished row into the grid. The row must already have one entry for each column,
    // repeated pointers of a merged cell included, as the loop indexes it by column.
    auto append = [this](std::unique_ptr<TPLTableCellsCollection> row) {
        for (std::size_t c = 0; c < FColumns.size(); ++c) FColumns[c]->FCells.push_back(row->FCells[c]);
        FRows.push_back(std::move(row));
    };
    const std::shared_ptr<TTableCellStyle> s1 = RowStyle(r1_type);
    std::unique_ptr<TPLTableCellsCollection> first;
    if (!FTableName.empty()) {
        first = CreateRow(1, LinesHeight(r1_type, rows_height), s1);
        // Only one cell exists in this row. AddCell then repeats its pointer for columns 1 and up,
        // which keeps the row as long as the others. The row still counts as a data row here, so
        // AddCell writes its height and not its width.
        TPLTableCell* title = first->FCells[0];
        title->FMerged = true;
        title->FColumnsNumber = static_cast<std::uint16_t>(col_number);
        title->SetValue(TVariant(FTableName));
        for (int c = 1; c < col_number; ++c) first->AddCell(title);
    } else {
        first = CreateRow(col_number, LinesHeight(r1_type, rows_height), s1);
    }
    first->FType = r1_type;
    append(std::move(first));
    // A table of one row stops at the title or first row, and the headers are then not used.
    if (row_number > 1) {
        auto second = CreateRow(col_number, LinesHeight(r2_type, rows_height), RowStyle(r2_type));
        second->FType = r2_type;
        // Headers beyond the column count are dropped, and columns beyond the last header stay
        // empty.
        if (!headers.empty())
            for (int c = 0; c < col_number && c < static_cast<int>(headers.size()); ++c)
                second->FCells[static_cast<std::size_t>(c)]->SetValue(TVariant(headers[static_cast<std::size_t>(c)]));
        append(std::move(second));
    }
    const std::shared_ptr<TTableCellStyle> s3 = RowStyle(r3_type);
    for (int r = 2; r < row_number; ++r) append(CreateRow(col_number, LinesHeight(r3_type, rows_height), s3));
    for (int c = 0; c < ColumnsNumber(); ++c) FitColumnWidth(c, false);
    for (int r = 0; r < RowsNumber(); ++r) FitRowHeight(r, false);
}

// --- access ---------------------------------------------------------------------------

TPLTableCellsCollection* TPLTable::GetRow(int index) const {
    if (index < 0 || index >= RowsNumber()) return nullptr;
    return FRows[static_cast<std::size_t>(index)].get();
}

TPLTableCellsCollection* TPLTable::GetColumn(int index) const {
    if (index < 0 || index >= ColumnsNumber()) return nullptr;
    return FColumns[static_cast<std::size_t>(index)].get();
}

// Row first, then column, while MergeCells and SplitCell take the column first. Outside the grid
// the result is null. At any position of a merged span it is the one shared cell.
TPLTableCell* TPLTable::GetCell(int row, int clmn) const {
    const TPLTableCellsCollection* r = GetRow(row);
    return r ? r->GetCell(clmn) : nullptr;
}

// An index outside the grid gives an empty value, the same as a cell that was never filled.
TVariant TPLTable::GetCellValue(int row, int column) const {
    const TPLTableCell* c = GetCell(row, column);
    return c ? c->Value() : TVariant();
}

// Searches row 0 only, by exact text, and the leftmost match wins. If that row is a merged title,
// its text is found at column 0. On failure c_index keeps its old value.
bool TPLTable::ColumnByName(const std::string& name, int& c_index) const {
    if (FRows.empty()) return false;
    const TPLTableCellsCollection& r = *FRows[0];
    for (int c = 0; c < r.Count(); ++c)
        if (VarToStr(r.FCells[static_cast<std::size_t>(c)]->Value()) == name) {
            c_index = c;
            return true;
        }
    return false;
}

// Rows are searched from the top and columns by span, so a merged cell is reported at its top left
// position. A null te matches the first cell that has no text.
bool TPLTable::FindCell(const TPLText* te, int& ri, int& ci) const {
    for (int r = 0; r < RowsNumber(); ++r) {
        const TPLTableCellsCollection& row = *FRows[static_cast<std::size_t>(r)];
        for (int c = 0; c < row.Count(); c += Span(row.FCells[static_cast<std::size_t>(c)]->ColumnsNumber()))
            if (row.FCells[static_cast<std::size_t>(c)]->Text() == te) {
                ri = r;
                ci = c;
                return true;
            }
    }
    return false;
}

// True when the cell does not continue from the row above. It does not look to the left, so
// callers must step by column span: for a cell over rows 1-2 and columns 0-1 it is true at (1, 0)
// and also at (1, 1), but false in row 2.
bool TPLTable::IsNewCell(int r, int c) const {
    if (r == 0) return true;
    return FRows[static_cast<std::size_t>(r)]->FCells[static_cast<std::size_t>(c)] !=
           FRows[static_cast<std::size_t>(r - 1)]->FCells[static_cast<std::size_t>(c)];
}

// --- editing --------------------------------------------------------------------------

void TPLTable::AfterEdit(bool modified) {
    // During an update nothing happens here, the modified flag included. Otherwise the cells are
    // laid out with the sizes they have; this method does no fitting.
    if (FUpdating) return;
    PlaceCells();
    BuildBorders();
    UpdateRange();
    if (modified) SetIsModified(true);
}

// Catches up with the fitting and layout that the editing methods skipped while FUpdating was set.
// Rebuild also calls it as a full new layout, so it does not require an update to be open.
void TPLTable::EndUpdate() {
    FUpdating = false;
    for (int c = 0; c < ColumnsNumber(); ++c) FitColumnWidth(c, false);
    for (int r = 0; r < RowsNumber(); ++r) FitRowHeight(r, false);
    PlaceCells();
    BuildBorders();
    UpdateRange();
}

// The new row is a data row of one text line with a separate cell in each column; a merged cell
// that reaches the old last row is not extended. Returns the index of the new row.
int TPLTable::AddRow() {
    auto row = CreateRow(ColumnsNumber(), LinesHeight(cctDataRow, 1), RowStyle(cctDataRow));
    for (std::size_t c = 0; c < FColumns.size(); ++c) FColumns[c]->FCells.push_back(row->FCells[c]);
    FRows.push_back(std::move(row));
    AfterEdit(true);
    return RowsNumber() - 1;
}

int TPLTable::AddColumn() {
    // The new column gets the average width: three columns with a total of 90 give 30, and FWidth
    // then becomes 120. The test avoids a division by zero in a table without columns.
    const double b = ColumnsNumber() > 0 ? FWidth / ColumnsNumber() : 0;
    auto col = std::make_unique<TPLTableCellsCollection>();
    col->FType = cctColumn;
    col->FSize = b;
    TStylesManager* sm = Manager();
    for (auto& row : FRows) {
        TPLTableCell* last = row->FCells.empty() ? nullptr : row->FCells.back();
        TPLTableCell* entry = nullptr;
        // A title merged up to the last column grows by the new one, so it goes on covering the
        // whole table. Any other row gets a new cell, even when its last cell is merged.
        if (row->FType == cctTitleRow && last && last->IsMerged()) {
            entry = last;
            entry->FWidth += b;
            entry->FColumnsNumber = static_cast<std::uint16_t>(entry->FColumnsNumber + 1);
        } else {
            const std::string name = RowStyleName(row->FType);
            std::shared_ptr<TTableCellStyle> style =
                sm ? sm->GetTableCellStyleInstance(name) : std::make_shared<TTableCellStyle>();
            entry = NewCell(TVariant(), b, row->FSize, style);
        }
        // The same pointer goes into the column and the row, whether it is the widened title or a
        // new cell.
        col->FCells.push_back(entry);
        row->FCells.push_back(entry);
    }
    FColumns.push_back(std::move(col));
    FWidth += b;
    AfterEdit(true);
    return ColumnsNumber() - 1;
}

// Inserts a row above row ind, with the kind and height of the row it pushes down; at ind ==
// RowsNumber() the work goes to AddRow, which makes a data row. For a cell merged over rows 1-2,
// InsertRow(2) falls inside the span and stretches it to rows 1-3, while InsertRow(1) moves the
// cell down whole to rows 2-3.
void TPLTable::InsertRow(int ind) {
    if (ind < 0 || ind > RowsNumber()) return;
    if (ind == RowsNumber()) {
        AddRow();
        return;
    }
    // FRows stays unchanged until the loop is over, so this row and row ind - 1 keep their places
    // while the columns already receive the new entries.
    const TPLTableCellsCollection& at = *FRows[static_cast<std::size_t>(ind)];
    auto row = at.CloneEmpty();
    int c = 0;
    while (c < at.Count()) {
        TPLTableCell* x = at.FCells[static_cast<std::size_t>(c)];
        const std::shared_ptr<TTableCellStyle> style =
            x->CellStyle()->Name().empty() ? x->CellStyle()->CopyStyle() : x->CellStyle();
        TPLTableCell* chosen = nullptr;
        if (!x->IsMerged()) {
            chosen = NewCell(TVariant(), x->Width(), x->Height(), style);
        } else if (ind >= 1 && FRows[static_cast<std::size_t>(ind - 1)]->FCells[static_cast<std::size_t>(c)] == x) {
            // The row above holds the same cell, so the new row cuts through its span: the cell is
            // reused and counts one row more.
            chosen = x;
            x->FRowsNumber = static_cast<std::uint16_t>(x->FRowsNumber + 1);
        } else {
            // The merged cell begins in this row and moves down. The new cell above it copies the
            // column span only, so its row count is left as created.
            chosen = NewCell(TVariant(), x->Width(), x->Height(), style);
            if (x->ColumnsNumber() > 1) {
                chosen->FMerged = true;
                chosen->FColumnsNumber = x->ColumnsNumber();
            }
        }
        // All columns under the chosen cell get the same pointer, and the walk then goes to the
        // first column after it. Stepping by one would treat the rest of the span as further
        // cells.
        const int span = chosen->IsMerged() ? Span(chosen->ColumnsNumber()) : 1;
        for (int k = 0; k < span && c + k < ColumnsNumber(); ++k) {
            row->AddCell(chosen);
            auto& col = FColumns[static_cast<std::size_t>(c + k)]->FCells;
            col.insert(col.begin() + ind, chosen);
        }
        c += span;
    }
    FRows.insert(FRows.begin() + ind, std::move(row));
    AfterEdit(true);
}

// The counterpart of InsertRow with rows and columns exchanged. A title over all columns is
// widened by an insertion at 1 or further right; at 0 it moves right and a separate cell appears
// before it.
void TPLTable::InsertColumn(int ind) {
    if (ind < 0 || ind > ColumnsNumber()) return;
    if (ind == ColumnsNumber()) {
        AddColumn();
        return;
    }
    const TPLTableCellsCollection& at = *FColumns[static_cast<std::size_t>(ind)];
    auto col = at.CloneEmpty();
    int r = 0;
    while (r < at.Count()) {
        TPLTableCell* x = at.FCells[static_cast<std::size_t>(r)];
        const std::shared_ptr<TTableCellStyle> style =
            x->CellStyle()->Name().empty() ? x->CellStyle()->CopyStyle() : x->CellStyle();
        TPLTableCell* chosen = nullptr;
        if (x->IsMerged() && ind >= 1 &&
            FColumns[static_cast<std::size_t>(ind - 1)]->FCells[static_cast<std::size_t>(r)] == x) {
            // The column to the left holds the same cell, so the insertion lies inside its span
            // and widens it.
            chosen = x;
            x->FColumnsNumber = static_cast<std::uint16_t>(x->FColumnsNumber + 1);
        } else {
            // The cell starts at this column or is not merged. Of a merged one only the row span
            // is taken over, so the new column has a cell of the same height beside it.
            chosen = NewCell(TVariant(), x->Width(), x->Height(), style);
            if (x->IsMerged() && x->RowsNumber() > 1) {
                chosen->FMerged = true;
                chosen->FRowsNumber = x->RowsNumber();
            }
        }
        const int span = chosen->IsMerged() ? Span(chosen->RowsNumber()) : 1;
        for (int k = 0; k < span && r + k < RowsNumber(); ++k) {
            col->AddCell(chosen);
            auto& row = FRows[static_cast<std::size_t>(r + k)]->FCells;
            row.insert(row.begin() + ind, chosen);
        }
        r += span;
    }
    FColumns.insert(FColumns.begin() + ind, std::move(col));
    AfterEdit(true);
}

// Removes one row but never the last one. A cell that lies in this row alone is freed; one merged
// over more rows loses one from its count and lives on in the others, even when its top row is the
// one deleted.
void TPLTable::DeleteRow(int ind) {
    if (RowsNumber() <= 1 || ind < 0 || ind >= RowsNumber()) return;
    // The columns drop their entries first, while the row itself stays intact, because the loop
    // below still reads its cells.
    for (auto& col : FColumns) col->FCells.erase(col->FCells.begin() + ind);
    const TPLTableCellsCollection& row = *FRows[static_cast<std::size_t>(ind)];
    for (int c = 0; c < row.Count();) {
        TPLTableCell* x = row.FCells[static_cast<std::size_t>(c)];
        // The step is taken before FreeCell, as x may no longer exist after it.
        c += Span(x->ColumnsNumber());
        if (x->RowsNumber() < 2)
            FreeCell(x);
        else
            x->FRowsNumber = static_cast<std::uint16_t>(x->FRowsNumber - 1);
    }
    FRows.erase(FRows.begin() + ind);
    AfterEdit(true);
}

// Works as DeleteRow does, with the column span deciding: a cell of this column alone is freed and
// a wider one is narrowed by one. The last column is never removed.
void TPLTable::DeleteColumn(int ind) {
    if (ColumnsNumber() <= 1 || ind < 0 || ind >= ColumnsNumber()) return;
    for (auto& row : FRows) row->FCells.erase(row->FCells.begin() + ind);
    const TPLTableCellsCollection& col = *FColumns[static_cast<std::size_t>(ind)];
    for (int r = 0; r < col.Count();) {
        TPLTableCell* x = col.FCells[static_cast<std::size_t>(r)];
        // Read from the cell before it can be freed, as in DeleteRow.
        r += Span(x->RowsNumber());
        if (x->ColumnsNumber() < 2)
            FreeCell(x);
        else
            x->FColumnsNumber = static_cast<std::uint16_t>(x->FColumnsNumber - 1);
    }
    FColumns.erase(FColumns.begin() + ind);
    AfterEdit(true);
}

// Grows and shrinks at the bottom. The lower bound of 1 is what ends the second loop: DeleteRow
// refuses to remove the last row, so a Value of 0 would otherwise never be reached.
void TPLTable::SetRowsNumber(int Value) {
    while (RowsNumber() < Value) AddRow();
    while (RowsNumber() > std::max(Value, 1)) DeleteRow(RowsNumber() - 1);
}

// Works at the right edge, with the same lower bound of 1 because DeleteColumn keeps the last
// column.
void TPLTable::SetColumnsNumber(int Value) {
    while (ColumnsNumber() < Value) AddColumn();
    while (ColumnsNumber() > std::max(Value, 1)) DeleteColumn(ColumnsNumber() - 1);
}

// During an update only the size is stored, and EndUpdate does the fitting. Otherwise all rows are
// refitted too, since a column crosses each of them.
void TPLTable::SetColumnWidth(int ind, double Value) {
    if (ind < 0 || ind >= ColumnsNumber()) return;
    FColumns[static_cast<std::size_t>(ind)]->FSize = Value;
    if (FUpdating) return;
    FitColumnWidth(ind, true);
    for (int r = 0; r < RowsNumber(); ++r) FitRowHeight(r, false);
    PlaceCells();
    BuildBorders();
    UpdateRange();
}

void TPLTable::SetRowHeight(int ind, double Value) {
    if (ind < 0 || ind >= RowsNumber()) return;
    FRows[static_cast<std::size_t>(ind)]->FSize = Value;
    if (FUpdating) return;
    FitRowHeight(ind, true);
    // Only the columns whose cell in this row has turned text are refitted; for level text the row
    // height leaves the column as it is.
    for (int c = 0; c < ColumnsNumber(); ++c)
        if (std::fabs(GetCell(ind, c)->TextAngle()) > LengthTolerance) FitColumnWidth(c, true);
    PlaceCells();
    BuildBorders();
    UpdateRange();
}

// The value is stored even during an update; just the fitting and layout wait. A position outside
// the grid is ignored.
void TPLTable::SetCellValue(int ri, int ci, const TVariant& value) {
    TPLTableCell* cell = GetCell(ri, ci);
    if (!cell) return;
    cell->SetValue(value);
    if (FUpdating) return;
    FitColumnWidth(ci, true);
    FitRowHeight(ri, true);
    // The row has been fitted since the first column fit, so turned text gets its column fitted
    // again against the new height.
    if (std::fabs(cell->TextAngle()) > LengthTolerance) FitColumnWidth(ci, true);
    PlaceCells();
    BuildBorders();
    UpdateRange();
}

// Column first, then row. Returns false without changing anything when the block leaves the table,
// is a single position, or touches a merged cell. MergeCells(1, 0, 2, 2) joins columns 1-2 of rows
// 0-1: the cell at row 0, column 1 stays with its value, and the other three are freed.
bool TPLTable::MergeCells(int start_column, int start_row, int columns, int rows) {
    if (columns < 1 || rows < 1 || start_column < 0 || start_row < 0 || start_column + columns > ColumnsNumber() ||
        start_row + rows > RowsNumber() || (columns == 1 && rows == 1))
        return false;
    // The whole block is tested before the first change, so a refusal leaves the table as it was
    // and two spans cannot overlap.
    for (int r = start_row; r < start_row + rows; ++r)
        for (int c = start_column; c < start_column + columns; ++c)
            if (GetCell(r, c)->IsMerged()) return false;
    TPLTableCell* top = GetCell(start_row, start_column);
    top->FMerged = true;
    top->FRowsNumber = static_cast<std::uint16_t>(rows);
    top->FColumnsNumber = static_cast<std::uint16_t>(columns);
    for (int r = start_row; r < start_row + rows; ++r)
        for (int c = start_column; c < start_column + columns; ++c) {
            if (r == start_row && c == start_column) continue;
            // The old cell is looked up and freed before its position is overwritten; afterwards
            // the grid would no longer lead to it. Row and column then both point to the top left
            // cell.
            FreeCell(GetCell(r, c));
            FRows[static_cast<std::size_t>(r)]->SetCell(c, top);
            FColumns[static_cast<std::size_t>(c)]->SetCell(r, top);
        }
    FitColumnWidth(start_column, true);
    FitRowHeight(start_row, true);
    PlaceCells();
    BuildBorders();
    UpdateRange();
    return true;
}

// Takes the column first and must be given the top left position of a merged cell; other positions
// return false. The merged cell keeps its value and shrinks to that position, and the others get
// new empty cells, three of them for a span of 2 x 2.
bool TPLTable::SplitCell(int cell_column, int cell_row) {
    TPLTableCell* x = GetCell(cell_row, cell_column);
    if (!x || !x->IsMerged()) return false;
    if ((cell_row > 0 && GetCell(cell_row - 1, cell_column) == x) ||
        (cell_column > 0 && GetCell(cell_row, cell_column - 1) == x))
        return false;  // not the first position of the span
    // The span is cut at the table edge, so the loops below stay inside the rows and columns.
    const int rows = std::min(Span(x->RowsNumber()), RowsNumber() - cell_row);
    const int cols = std::min(Span(x->ColumnsNumber()), ColumnsNumber() - cell_column);
    TStylesManager* sm = Manager();
    for (int r = cell_row; r < cell_row + rows; ++r)
        for (int c = cell_column; c < cell_column + cols; ++c) {
            if (r == cell_row && c == cell_column) continue;
            // Each new cell takes the style of its own row's kind, so a span that reached from a
            // header into data rows splits into differently styled cells.
            const std::string name = RowStyleName(FRows[static_cast<std::size_t>(r)]->FType);
            std::shared_ptr<TTableCellStyle> style =
                sm ? sm->GetTableCellStyle(name) : std::make_shared<TTableCellStyle>();
            TPLTableCell* n = NewCell(TVariant(), FColumns[static_cast<std::size_t>(c)]->FSize,
                                      FRows[static_cast<std::size_t>(r)]->FSize, style);
            FRows[static_cast<std::size_t>(r)]->SetCell(c, n);
            FColumns[static_cast<std::size_t>(c)]->SetCell(r, n);
        }
    x->FMerged = false;
    x->FRowsNumber = 1;
    x->FColumnsNumber = 1;
    // The cell had the size of the span, so it goes back to the size of its one column and row.
    x->FWidth = FColumns[static_cast<std::size_t>(cell_column)]->FSize;
    x->FHeight = FRows[static_cast<std::size_t>(cell_row)]->FSize;
    // In edit mode the grid is changed but fitting, placing and borders are left undone.
    if (!FEditMode) {
        FitColumnWidth(cell_column, true);
        FitRowHeight(cell_row, true);
        PlaceCells();
        BuildBorders();
        UpdateRange();
    }
    return true;
}

void TPLTable::SetBreakToParts(bool Value) {
    if (Value == FBreakToParts) return;
    FBreakToParts = Value;
    if (!FUpdating) AfterEdit(false);
}

// The value is always stored, but a new layout is made only while the table is broken into parts.
// AfterEdit(false) leaves the modified flag alone. The four setters below follow the same pattern.
void TPLTable::SetBreakHeight(double Value) {
    FBreakHeight = Value;
    if (FBreakToParts) AfterEdit(false);
}

void TPLTable::SetPartsOffset(double Value) {
    FPartsOffset = Value;
    if (FBreakToParts) AfterEdit(false);
}

void TPLTable::SetPartsPlacement(TTablePartsPlacement Value) {
    FPartsPlacement = Value;
    if (FBreakToParts) AfterEdit(false);
}

void TPLTable::SetRepeatHeaders(bool Value) {
    FRepeatHeaders = Value;
    if (FBreakToParts) AfterEdit(false);
}

void TPLTable::SetRepeatFooters(bool Value) {
    FRepeatFooters = Value;
    if (FBreakToParts) AfterEdit(false);
}

void TPLTable::SetRotateMatrix(const TMatrix4x4D& rm) {
    Mod_Mat = rm;
    // Y is needed only to satisfy the call: the table stores X and the normal, and reading and
    // copying rebuild the matrix from these two. They must therefore follow Mod_Mat, or a saved
    // table would come back in its old orientation.
    TVector3F y;
    MatGetAxes3F(rm, FX_Axe, y, FNormal);
}

// --- styles ---------------------------------------------------------------------------

void TPLTable::SetStyle(std::shared_ptr<TTableStyle> Value) {
    // Restyles the rows by kind and then takes the new table style. A null style is ignored, and
    // no fitting or layout follows here.
    if (!Value) return;
    TStylesManager* sm = Manager();
    for (auto& row : FRows) {
        std::string name;
        // The names come from Value, because RowStyleName would still read the old FStyle at this
        // point.
        switch (row->FType) {
            case cctTitleRow: name = Value->TitleStyle(); break;
            case cctHeaderRow: name = Value->HeaderStyle(); break;
            case cctFooterRow: name = Value->FooterStyle(); break;
            default: name = Value->DataStyle(); break;
        }
        row->SetCellsStyle(sm ? sm->GetTableCellStyleInstance(name) : std::make_shared<TTableCellStyle>());
    }
    // A named style that has the same name as the current one does not replace it, although the
    // cells have been restyled from it.
    if (FStyle->Name().empty() || FStyle->Name() != Value->Name()) FStyle = std::move(Value);
}

// Gives the cells the current style of their row's kind again, which replaces styles set on single
// cells, and then fits and lays out the whole table.
void TPLTable::Rebuild(bool /*cells_size*/) {
    TStylesManager* sm = Manager();
    for (auto& row : FRows)
        row->SetCellsStyle(sm ? sm->GetTableCellStyleInstance(RowStyleName(row->FType))
                              : std::make_shared<TTableCellStyle>());
    EndUpdate();
}

void TPLTable::DetachStyle() {
    if (FStyle->Name().empty()) return;
    // The copy is made before the name is cleared, so the shared style keeps its name. From then
    // on the record holds the style in full instead of a name.
    FStyle = FStyle->CopyStyle();
    FStyle->SetName(std::string());
    SetIsModified(true);
}

// Moves the table onto the styles of sm. A style that sm already has under the same name wins over
// the table's own; a missing one is added first. Cells and table are then bound to the objects
// held by sm.
void TPLTable::UseDocumentStyles(TStylesManager& sm) {
    TStylesManager* from = Manager();
    // Copies a text style only when sm lacks it and the table comes from a different manager.
    auto text = [&](const std::string& name) {
        if (name.empty() || sm.TextStyles.GetStyle(name) || !from || from == &sm) return;
        if (auto s = from->TextStyles.GetStyle(name)) sm.TextStyles.Add(*s, aaOverwrite);
    };
    if (!FStyle->Name().empty()) {
        const std::string name = FStyle->Name();
        if (!sm.TableStyles.GetStyle(name)) sm.TableStyles.Add(*FStyle, aaOverwrite);
        if (auto own = sm.TableStyles.GetStyle(name)) FStyle = std::move(own);
    }
    for (TPLTableCell* cell : CellList()) {
        const std::shared_ptr<TTableCellStyle> cs = cell->CellStyle();
        if (!cs) continue;
        // Done before the test of the cell style's name, since an unnamed cell style also refers
        // to its text style by name and needs it in sm.
        text(cs->TextStyle());
        if (cs->Name().empty()) continue;
        const std::string name = cs->Name();
        if (!sm.TableCellStyles.GetStyle(name)) sm.TableCellStyles.Add(*cs, aaOverwrite);
        cell->BindStyle(sm.TableCellStyles.GetStyle(name));
    }
}

// Lists each cell once, at its top left position, row by row. The step skips the rest of a column
// span and IsNewCell skips the rows below the first.
std::vector<TPLTableCell*> TPLTable::CellList() const {
    std::vector<TPLTableCell*> cells;
    for (int r = 0; r < RowsNumber(); ++r)
        for (int c = 0; c < ColumnsNumber(); c += Span(GetCell(r, c)->ColumnsNumber()))
            if (IsNewCell(r, c)) cells.push_back(GetCell(r, c));
    return cells;
}

void TPLTable::SetStyles(TElementStyles* sman) {
    TPLComplexElement::SetStyles(sman);
    TStylesManager* sm = Manager();
    // Named styles from another manager (an inserted table) are taken from this drawing's.
    if (sm && !FStyle->Name().empty()) {
        // The name is compared again after the lookup, so a style returned under another name does
        // not replace the table's own.
        std::shared_ptr<TTableStyle> own = sm->GetTableStyle(FStyle->Name());
        if (own && utf8::SameText(own->Name(), FStyle->Name())) FStyle = own;
    }
    // FCompleted is false after reading a record. In that case the graphics are generated once
    // before the cells get their styles, and in all cases once more after it.
    if (!FCompleted) GenerateGraphics();
    // Runs over the store rather than the grid, so a merged cell is visited once.
    for (auto& [p, cell] : FCellStore) {
        if (sm && cell->CellStyle() && !cell->CellStyle()->Name().empty()) {
            std::shared_ptr<TTableCellStyle> own = sm->GetTableCellStyle(cell->CellStyle()->Name());
            if (own && own != cell->CellStyle() && utf8::SameText(own->Name(), cell->CellStyle()->Name()))
                cell->SetCellStyle(own);
        }
        cell->SetStyles(sm);
    }
    GenerateGraphics();
}

// --- record ---------------------------------------------------------------------------

namespace {

// Zero or a negative version also means the current layout; 1 to 13 mean the older one.
bool CurrentTableLayout(int version) { return version <= 0 || version >= 14; }

}  // namespace

// The 57 bytes are 48 for origin and two axes (24 + 12 + 12), 4 for the row and column counts, 1
// for the parts flag and 4 for the border count. The parts settings add 3 single bytes, two
// doubles and two 4-byte counts, 27 in all. A change in WriteToStream must be matched here.
int TPLTable::GetSize(int version) const {
    int n = TPLComplexElement::GetSize(version) + 57 + (FBreakToParts ? 27 : 0);
    n += FStyle->Name().empty() ? FStyle->GetSize(version) : 1 + static_cast<int>(AnsiLength(FStyle->Name(), 255));
    // A row takes 8 bytes of height and 1 of kind, a column 8 of width: 3 rows and 2 columns need
    // 27 + 16 = 43.
    n += 9 * RowsNumber() + 8 * ColumnsNumber();
    for (int r = 0; r < RowsNumber(); ++r)
        for (int c = 0; c < ColumnsNumber(); c += Span(GetCell(r, c)->ColumnsNumber()))
            if (IsNewCell(r, c)) n += GetCell(r, c)->GetSize();
    return n;
}

int TPLTable::WriteToStream(TStream& Stream, int version) {
    // The limits follow from the fields: 16 bits for each count and one byte for the name length.
    // They are checked before the first byte is written. The name is measured without the cut at
    // 255, as a cut length would always pass.
    CheckStoredCount(RowsNumber(), 65535, "rows");
    CheckStoredCount(ColumnsNumber(), 65535, "columns");
    if (!FStyle->Name().empty()) CheckStoredCount(AnsiLength(FStyle->Name(), INT32_MAX), 255, "style name characters");
    const std::int64_t start = Stream.Position();
    TPLComplexElement::WriteToStream(Stream, version);
    WriteVector3D(FOrigin, Stream);
    WriteVector3F(FX_Axe, Stream);
    WriteVector3F(FNormal, Stream);
    // The reader tells the two forms apart by the first byte: above zero it is the length of a
    // style name, while zero makes it read a whole unnamed style from that same byte.
    if (!FStyle->Name().empty()) {
        const int len = static_cast<int>(AnsiLength(FStyle->Name(), 255));
        WriteValue<std::uint8_t>(Stream, static_cast<std::uint8_t>(len));
        WriteFixedAnsi(Stream, FStyle->Name(), len);
    } else {
        FStyle->WriteToStream(Stream, version);
    }
    WriteValue<std::uint16_t>(Stream, static_cast<std::uint16_t>(ColumnsNumber()));
    WriteValue<std::uint16_t>(Stream, static_cast<std::uint16_t>(RowsNumber()));
    WriteValue<std::uint8_t>(Stream, FBreakToParts ? 1 : 0);
    if (FBreakToParts) {
        WriteValue<std::uint8_t>(Stream, FRepeatHeaders ? 1 : 0);
        WriteValue<std::uint8_t>(Stream, FRepeatFooters ? 1 : 0);
        WriteValue<std::uint8_t>(Stream, FPartsPlacement);
        WriteValue<double>(Stream, FBreakHeight);
        WriteValue<double>(Stream, FPartsOffset);
        // Only the numbers of repeated texts and backgrounds are stored here, as for the borders
        // below.
        WriteValue<std::int32_t>(Stream, static_cast<std::int32_t>(FRepeatTxt.size()));
        WriteValue<std::int32_t>(Stream, static_cast<std::int32_t>(FRepeatBG.size()));
    }
    for (const auto& row : FRows) {
        WriteValue<double>(Stream, row->FSize);
        WriteValue<std::uint8_t>(Stream, row->FType);
    }
    for (const auto& col : FColumns) WriteValue<double>(Stream, col->FSize);
    WriteValue<std::int32_t>(Stream, static_cast<std::int32_t>(FBorders.size()));
    // Each cell is written once, at its first position in row order. ReadCells finds the positions
    // again from the spans, so both must walk the grid in the same way.
    for (int r = 0; r < RowsNumber(); ++r)
        for (int c = 0; c < ColumnsNumber(); c += Span(GetCell(r, c)->ColumnsNumber()))
            if (IsNewCell(r, c)) GetCell(r, c)->WriteToStream(Stream, version);
    const int n = static_cast<int>(Stream.Position() - start);
    return FinishWrite(Stream, start, n, version);
}

// Checks a cell just read before its spans are used as indexes. An unmerged cell counts as 1 x 1
// whatever counts it carries.
void TPLTable::CheckNewCellSpans(TStream& Stream, int r, int c, const TPLTableCell& cell) const {
    const int rows = RowsNumber(), cols = ColumnsNumber();
    const int rn = cell.IsMerged() ? cell.RowsNumber() : 1, cn = cell.IsMerged() ? cell.ColumnsNumber() : 1;
    if (rn < 1 || cn < 1 || rn > rows - r || cn > cols - c)
        RecordError(Stream, "the cell at row " + std::to_string(r) + ", column " + std::to_string(c) + " spans " +
                                std::to_string(rn) + " x " + std::to_string(cn) + " outside the table");
    // Before row r is filled, a free column holds exactly r entries. At row 2 a column with 3
    // entries is already taken there by a cell from above, so the new cell would overlap it.
    for (int k = c; k < c + cn; ++k)
        if (FColumns[static_cast<std::size_t>(k)]->Count() != r)
            RecordError(Stream, "the cell at row " + std::to_string(r) + ", column " + std::to_string(c) +
                                    " overlaps another merged cell");
}

// Rebuilds the grid from cells stored once each. A new cell is entered in its columns for all its
// rows at once, so the length of a column shows whether a position is taken: after a two-row cell
// at (0, 0), column 0 has 2 entries, and row 1 reuses that cell without reading.
void TPLTable::ReadCells(TStream& Stream, int version) {
    TStylesManager* sm = Manager();
    const int rows = RowsNumber(), cols = ColumnsNumber();
    for (int r = 0; r < rows; ++r) {
        auto& row = FRows[static_cast<std::size_t>(r)]->FCells;
        int c = 0;
        while (c < cols) {
            TPLTableCellsCollection& col = *FColumns[static_cast<std::size_t>(c)];
            TPLTableCell* x = nullptr;
            if (r == 0 || col.Count() < r + 1) {
                auto cell = std::make_unique<TPLTableCell>();
                // Record errors pass through unchanged; other exceptions are turned into a record
                // error for this stream.
                try {
                    cell->ReadFromStream(Stream, sm, version, RecordEnd());
                } catch (const EElementRecordError&) {
                    throw;
                } catch (const std::exception& e) {
                    RecordError(Stream, e.what());
                }
                // Must precede the loops below, which index the columns by these spans.
                CheckNewCellSpans(Stream, r, c, *cell);
                // The loops below rely on the counts. An unmerged cell stored with 0 columns would
                // not advance c, and the row would never end.
                if (!cell->IsMerged()) cell->FRowsNumber = cell->FColumnsNumber = 1;
                x = cell.get();
                FCellStore.emplace(x, std::move(cell));
                for (int k = 0; k < x->ColumnsNumber(); ++k) row.push_back(x);
                for (int k = c; k < c + x->ColumnsNumber(); ++k)
                    for (int j = 0; j < x->RowsNumber(); ++j)
                        FColumns[static_cast<std::size_t>(k)]->FCells.push_back(x);
            } else {
                // A cell from a row above covers this position. Its columns were filled when it
                // was read, so only the row still needs the pointers.
                x = col.FCells[static_cast<std::size_t>(r)];
                for (int k = 0; k < x->ColumnsNumber(); ++k) row.push_back(x);
            }
            c += x->ColumnsNumber();
        }
        if (static_cast<int>(row.size()) != cols)
            RecordError(Stream, "row " + std::to_string(r) + " does not fill the table");
    }
    // With the row test above, this makes the grid a full rectangle, which the other methods
    // assume when they index it without a check.
    for (const auto& col : FColumns)
        if (col->Count() != rows) RecordError(Stream, "a column does not fill the table");
}

// Reads the common part, the frame, the style and counts in one of two layouts, and the cells
// last, since these need the rows and columns to exist. The graphics wait for SetStyles.
int TPLTable::ReadFromStream(TStream& Stream, int version) {
    FRows.clear();
    FColumns.clear();
    FCellStore.clear();
    FBorders.clear();
    FRepeatTxt.clear();
    FRepeatBG.clear();
    TPLComplexElement::ReadFromStream(Stream, version);
    TStylesManager* sm = Manager();
    NeedInRecord(Stream, 48, "the table frame");
    ReadVector3D(FOrigin, Stream);
    ReadVector3F(FX_Axe, Stream);
    ReadVector3F(FNormal, Stream);
    CheckFinite(Stream,
                {FOrigin.x, FOrigin.y, FOrigin.z, FX_Axe.x, FX_Axe.y, FX_Axe.z, FNormal.x, FNormal.y, FNormal.z});
    // The record has no matrix; it follows from the two axes.
    Mod_Mat = MatFromXZ3F(FX_Axe, FNormal);
    // Borders and repeated parts are sub-elements, so their counts may not exceed the number just
    // read. This also bounds the lists allocated from those counts.
    const auto maxParts = static_cast<std::int64_t>(TEMP_LIST.size());
    auto readName = [&](const char* what) {
        NeedInRecord(Stream, 1, what);
        const int n = ReadValue<std::uint8_t>(Stream);
        NeedInRecord(Stream, n, what);
        return ReadFixedAnsi(Stream, n);
    };
    int cols = 0, rows = 0;
    std::int64_t borders = 0;
    if (CurrentTableLayout(version)) {
        NeedInRecord(Stream, 1, "the table style");
        const std::uint8_t len = ReadValue<std::uint8_t>(Stream);
        if (len != 0) {
            NeedInRecord(Stream, len, "the table style name");
            const std::string name = ReadFixedAnsi(Stream, len);
            // Without a manager only the name is kept, in an otherwise default style, so that
            // SetStyles can look it up later.
            if (sm) {
                FStyle = sm->GetTableStyle(name);
            } else {
                FStyle = std::make_shared<TTableStyle>();
                FStyle->SetName(name);
            }
        } else {
            // The byte just read belongs to the style itself, so the position goes back before the
            // style is read.
            Stream.SetPosition(Stream.Position() - 1);
            auto style = std::make_shared<TTableStyle>();
            const std::int64_t at = Stream.Position();
            // The style gets a copy of the rest of the record and thus cannot read beyond it. The
            // stream then continues after what was used: a start at 500 and 40 bytes taken give
            // 540.
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(RecordLeft(Stream)));
            Stream.ReadBuffer(bytes.data(), bytes.size());
            TMemoryStream window(std::move(bytes));
            try {
                style->ReadFromStream(window, version);
            } catch (const std::exception& e) {
                RecordError(Stream, std::string("the table style: ") + e.what());
            }
            Stream.SetPosition(at + window.Position());
            FStyle = std::move(style);
        }
        NeedInRecord(Stream, 5, "the table counts");
        cols = ReadValue<std::uint16_t>(Stream);
        rows = ReadValue<std::uint16_t>(Stream);
        FBreakToParts = ReadValue<std::uint8_t>(Stream) != 0;
        std::int64_t nt = 0, nb = 0;
        if (FBreakToParts) {
            NeedInRecord(Stream, 27, "the parts settings");
            FRepeatHeaders = ReadValue<std::uint8_t>(Stream) != 0;
            FRepeatFooters = ReadValue<std::uint8_t>(Stream) != 0;
            const std::uint8_t pl = ReadValue<std::uint8_t>(Stream);
            if (pl > tppTop) RecordError(Stream, "the parts placement " + std::to_string(pl) + " is unknown");
            FPartsPlacement = static_cast<TTablePartsPlacement>(pl);
            FBreakHeight = ReadValue<double>(Stream);
            FPartsOffset = ReadValue<double>(Stream);
            nt = ReadValue<std::int32_t>(Stream);
            nb = ReadValue<std::int32_t>(Stream);
            // The sum is made in 64 bits, so two large 32-bit counts cannot overflow it.
            if (nt < 0 || nb < 0 || nt + nb > maxParts)
                RecordError(Stream, "the repeated parts do not fit the sub-elements");
        }
        // Tested before any row is made, and in 64 bits, since 65535 x 65535 does not fit in 32
        // signed ones. A table of 2048 x 2048 is just within the limit.
        if (static_cast<std::int64_t>(rows) * cols > MaxTablePositions)
            RecordError(Stream, std::to_string(rows) + " x " + std::to_string(cols) + " positions are too many");
        CheckReadCount(Stream, rows, 9, "rows");
        for (int r = 0; r < rows; ++r) {
            auto row = std::make_unique<TPLTableCellsCollection>();
            row->FSize = ReadValue<double>(Stream);
            const std::uint8_t kind = ReadValue<std::uint8_t>(Stream);
            if (kind > cctFooterRow) RecordError(Stream, "the row kind " + std::to_string(kind) + " is unknown");
            row->FType = static_cast<TCellsCollectionType>(kind);
            FRows.push_back(std::move(row));
        }
        CheckReadCount(Stream, cols, 8, "columns");
        for (int c = 0; c < cols; ++c) {
            auto col = std::make_unique<TPLTableCellsCollection>();
            col->FType = cctColumn;
            col->FSize = ReadValue<double>(Stream);
            FColumns.push_back(std::move(col));
        }
        NeedInRecord(Stream, 4, "the border count");
        borders = ReadValue<std::int32_t>(Stream);
        // The slots stay null for now; only their number is known from the record. Code that walks
        // these lists must allow for null, as CopyElement does.
        FRepeatTxt.assign(static_cast<std::size_t>(nt), nullptr);
        FRepeatBG.assign(static_cast<std::size_t>(nb), nullptr);
        FPartsCount = 1;
    } else {
        // The older layout names a data cell style and, behind a flag, a header cell style in
        // place of a table style.
        const std::string data = readName("the data cell style name");
        NeedInRecord(Stream, 1, "the header flag");
        std::string header;
        if (ReadValue<std::uint8_t>(Stream) != 0) header = readName("the header cell style name");
        NeedInRecord(Stream, 4 + 16 + 1, "the table counts");
        cols = ReadValue<std::uint16_t>(Stream);
        rows = ReadValue<std::uint16_t>(Stream);
        // These 16 bytes are stepped over unread, but the check above includes them.
        Stream.SetPosition(Stream.Position() + 16);
        la = ReadValue<std::uint8_t>(Stream);
        if (static_cast<std::int64_t>(rows) * cols > MaxTablePositions)
            RecordError(Stream, std::to_string(rows) + " x " + std::to_string(cols) + " positions are too many");
        CheckReadCount(Stream, rows, 10, "rows");
        for (int r = 0; r < rows; ++r) {
            auto row = std::make_unique<TPLTableCellsCollection>();
            row->FSize = ReadValue<double>(Stream);
            row->FType = cctDataRow;
            // The older layout has no single border count. It gives one for each row and column
            // and one more after each group, so 2 rows and 3 columns have 3 + 4 = 7 numbers to
            // add.
            borders += ReadValue<std::uint16_t>(Stream);
            FRows.push_back(std::move(row));
        }
        NeedInRecord(Stream, 2, "the row border count");
        borders += ReadValue<std::uint16_t>(Stream);
        CheckReadCount(Stream, cols, 10, "columns");
        for (int c = 0; c < cols; ++c) {
            auto col = std::make_unique<TPLTableCellsCollection>();
            col->FType = cctColumn;
            col->FSize = ReadValue<double>(Stream);
            borders += ReadValue<std::uint16_t>(Stream);
            FColumns.push_back(std::move(col));
        }
        NeedInRecord(Stream, 2, "the column border count");
        borders += ReadValue<std::uint16_t>(Stream);
        TTableSettings ts;
        ts.DataStyle = data;
        ts.HeaderStyle = header;
        // The two names are put into an unnamed table style, so the code after this point need not
        // know which layout was read.
        FStyle = std::make_shared<TTableStyle>("", ts);
        FPartsCount = 0;
        FBreakToParts = false;
    }
    if (borders < 0 || borders + static_cast<std::int64_t>(FRepeatTxt.size() + FRepeatBG.size()) > maxParts)
        RecordError(Stream, std::to_string(borders) + " border lines do not fit the sub-elements");
    FBorders.assign(static_cast<std::size_t>(borders), nullptr);
    // An infinite or undefined size would spread through the sums of the layout, so it is refused
    // here for both layouts.
    for (const auto& row : FRows)
        if (!std::isfinite(row->FSize)) RecordError(Stream, "a row height is not finite");
    for (const auto& col : FColumns)
        if (!std::isfinite(col->FSize)) RecordError(Stream, "a column width is not finite");
    ReadCells(Stream, version);
    // Makes SetStyles generate the graphics before it gives the cells their styles.
    FCompleted = false;
    return FinishRead(Stream);
}

// --- copies ---------------------------------------------------------------------------

std::unique_ptr<TPLElement> TPLTable::CopyElement() const {
    // Builds a separate table with the same merges. Cells, borders and repeated parts are copied,
    // named styles are shared, and an unnamed table style is copied so that the two tables do not
    // change together.
    auto t = std::make_unique<TPLTable>();
    t->FElementHeader = FElementHeader;
    t->FElementHeader.ID = 0;
    t->FDisplayHeader = FDisplayHeader;
    t->FColor = FColor;
    t->FVisible = FVisible;
    t->FFileId = FFileId;
    t->FSM = FSM;
    t->FStyle = FStyle->Name().empty() ? FStyle->CopyStyle() : FStyle;
    t->FOrigin = FOrigin;
    t->FX_Axe = FX_Axe;
    t->FNormal = FNormal;
    t->Mod_Mat = MatFromXZ3F(FX_Axe, FNormal);
    t->FBreakHeight = FBreakHeight;
    t->FPartsOffset = FPartsOffset;
    t->FBreakToParts = FBreakToParts;
    t->FRepeatHeaders = FRepeatHeaders;
    t->FRepeatFooters = FRepeatFooters;
    t->FPartsPlacement = FPartsPlacement;
    t->FPartsCount = FPartsCount;
    for (const auto& col : FColumns) t->FColumns.push_back(col->CloneEmpty());
    for (int r = 0; r < RowsNumber(); ++r) {
        auto row = FRows[static_cast<std::size_t>(r)]->CloneEmpty();
        for (int c = 0; c < ColumnsNumber();) {
            const TPLTableCell* x = GetCell(r, c);
            TPLTableCell* copy = nullptr;
            // At the first position of a cell a copy is made. Below it the copied row above
            // already holds the right copy, so the pointer is taken from there and the merge is
            // kept.
            if (IsNewCell(r, c)) {
                auto cc = x->CopyCell();
                copy = cc.get();
                t->FCellStore.emplace(copy, std::move(cc));
                // The copied cell still holds its text and background itself; they are handed to
                // the new table as sub-elements, and the cell goes on pointing to them.
                if (auto text = copy->TakeHeld(copy->Text()))
                    t->TPLComplexElement::AddSubElement(std::move(text), false);
                if (auto bg = copy->TakeHeld(copy->Background()))
                    t->TPLComplexElement::AddSubElement(std::move(bg), false);
            } else {
                copy = t->FRows[static_cast<std::size_t>(r - 1)]->FCells[static_cast<std::size_t>(c)];
            }
            const int span = Span(x->ColumnsNumber());
            for (int k = 0; k < span; ++k) row->FCells.push_back(copy);
            copy->FWidth = x->Width();
            copy->FHeight = x->Height();
            c += span;
        }
        for (std::size_t c = 0; c < t->FColumns.size(); ++c) t->FColumns[c]->FCells.push_back(row->FCells[c]);
        t->FRows.push_back(std::move(row));
    }
    for (const TPLLine* b : FBorders) {
        // Slots that were never filled after a read are skipped, so the copy's list can be
        // shorter.
        if (!b) continue;
        auto copy = b->CopyElement();
        if (!copy) continue;
        // The pointer is noted before the move, which leaves copy empty.
        t->FBorders.push_back(static_cast<TPLLine*>(copy.get()));
        t->TPLComplexElement::AddSubElement(std::move(copy), true);
    }
    if (FBreakToParts) {
        for (const TPLText* x : FRepeatTxt) {
            if (!x) continue;
            auto copy = x->CopyElement();
            if (!copy) continue;
            t->FRepeatTxt.push_back(static_cast<TPLText*>(copy.get()));
            t->TPLComplexElement::AddSubElement(std::move(copy), true);
        }
        for (const TPLShape* x : FRepeatBG) {
            if (!x) continue;
            auto copy = x->CopyElement();
            if (!copy) continue;
            t->FRepeatBG.push_back(static_cast<TPLShape*>(copy.get()));
            t->TPLComplexElement::AddSubElement(std::move(copy), true);
        }
    }
    // Comes after all rows, columns and sub-elements are in place. The borders were copied, so
    // they are not built again here.
    t->PlaceCells();
    t->FCompleted = true;
    t->UpdateRange();
    return t;
}

void TPLTable::FillKindProperties(TKindProperties& p) const {
    p.General.Add("Название", Name());
    // A style that belongs to this table alone has no name, so its line is blank.
    p.General.Add("Имя стиля", Style() ? Style()->Name() : std::string());
    p.General.Add("Количество строк", RowsNumber());
    p.General.Add("Количество столбцов", ColumnsNumber());
    p.General.Add("Высота", Height());
    p.General.Add("Ширина", Width());
    p.Geometry.Add("Точка вставки", Origin());
    p.Geometry.Add("Нормаль", Normal());
    p.Geometry.Add("Ось X", X_Axe());
}

}  // namespace cvp
