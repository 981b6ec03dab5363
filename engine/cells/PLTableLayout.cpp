// The table's layout: column and row fitting, placement of the cells and parts, border lines,
// the sub-element list, the range and the binding of a table read from a drawing.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/annotation/PLTextNode.h"
#include "engine/cells/PLTable.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"

namespace cvp {

namespace {

// Counts a stored span of 0 as 1, so a loop that steps by Span always moves on by at least one row
// or column.
std::int32_t Span(std::uint16_t n) { return std::max<std::int32_t>(1, n); }

// For a rotated text the fits swap its two measures: the stacked height of its lines runs across
// the column, and its longest line runs along the row.
bool Rotated(const TPLTableCell& c) { return std::fabs(c.TextAngle()) >= LengthTolerance; }

// Compares looks only. Whether a border is enabled is not part of the test, so segment() checks
// that separately.
bool SameBorder(const TPLDisplayHeader& a, const TPLDisplayHeader& b) {
    return a.Color == b.Color && a.LineWidth == b.LineWidth && a.LineStyle == b.LineStyle;
}

// Suppresses the table's change notifications while its own layout moves its parts.
class TLayoutGuard {
public:
    // Remembers the value found on entry rather than assuming false, so a guard nested inside
    // another leaves the flag set until the outer one ends.
    explicit TLayoutGuard(bool& flag) : FFlag(flag), FWas(flag) { FFlag = true; }
    ~TLayoutGuard() { FFlag = FWas; }

private:
    bool& FFlag;
    bool FWas;
};

}  // namespace

// --- fitting --------------------------------------------------------------------------

void TPLTable::FitColumnWidth(int index, bool forced) {
    // An index out of range is ignored without any change.
    if (index < 0 || index >= ColumnsNumber()) return;
    TLayoutGuard guard(FLayingOut);
    TPLTableCellsCollection& C = *FColumns[static_cast<std::size_t>(index)];
    const int rows = C.Count(), last = ColumnsNumber() - 1;
    // A merged cell is handled only in the last column it covers, so its whole shortfall goes to
    // that column. A cell over columns 0 and 1 is skipped for index 0, because column 1 holds the
    // same cell in that row, and is fitted for index 1. With forced set, it is fitted in whichever
    // column is asked for.
    auto treated = [&](const TPLTableCell* x, int r) {
        return forced || x->ColumnsNumber() <= 1 || index == last ||
               FColumns[static_cast<std::size_t>(index + 1)]->FCells[static_cast<std::size_t>(r)] != x;
    };
    // The widths of the other columns the merged cell x covers in row r (only columns within its
    // span can hold it).
    auto others = [&](const TPLTableCell* x, int r) {
        double o = 0;
        const int span = Span(x->ColumnsNumber());
        for (int c = std::max(0, index - span + 1); c <= std::min(ColumnsNumber() - 1, index + span - 1); ++c)
            if (c != index && FRows[static_cast<std::size_t>(r)]->FCells[static_cast<std::size_t>(c)] == x)
                o += FColumns[static_cast<std::size_t>(c)]->FSize;
        return o;
    };
    // First pass: the column only ever grows here. Its size is read again for each cell, so a
    // later row is measured against the width that earlier rows have already forced.
    for (int r = 0; r < rows;) {
        TPLTableCell* x = C.FCells[static_cast<std::size_t>(r)];
        const double S = C.FSize, hm = x->HorizontalMargins();
        TPLText* t = x->Text();
        if (!x->IsMerged()) {
            if (t) {
                double need = 0;
                if (!Rotated(*x)) {
                    // The wrap width has to be set before measuring, since the longest line
                    // depends on where the text breaks.
                    if (x->WordWrap()) t->SetTextWidth(S - 2 * hm);
                    need = t->MaxStringWidth();
                } else {
                    need = t->AllStringsHeight();
                }
                // Adds both margins to the need. With a column of 20, margins of 1 and a need of
                // 25, the excess is 25 - 20 + 2 = 7, so the column becomes 27. An excess within
                // the tolerance changes nothing, so repeated fits do not creep.
                if (need - S + 2 * hm > LengthTolerance) C.FSize = need + 2 * hm;
            }
            r += 1;
            continue;
        }
        if (t && treated(x, r)) {
            // O is what the other covered columns already give, and W is the whole width the
            // merged cell has now.
            const double O = others(x, r), W = S + O;
            double need = 0;
            if (!Rotated(*x)) {
                if (x->WordWrap()) t->SetTextWidth(W - 2 * hm);
                need = t->MaxStringWidth();
            } else {
                need = t->AllStringsHeight();
            }
            // Only this column takes up the shortfall. With S = 15, O = 30, margins of 1 and a
            // need of 50, the excess is 50 - 45 + 2 = 7 and the column becomes 52 - 30 = 22, which
            // makes the cell 52 wide.
            if (need - W + 2 * hm > LengthTolerance) C.FSize = need + 2 * hm - O;
        }
        // Skips the other rows of the merged cell, so it is measured once.
        r += Span(x->RowsNumber());
    }
    // Second pass: cell widths are written only after every row has had its say. Set in the first
    // pass, cells above the row that widened the column would keep the old width. A merged cell
    // that was not treated keeps its width until its last column is fitted.
    for (int r = 0; r < rows;) {
        TPLTableCell* x = C.FCells[static_cast<std::size_t>(r)];
        if (!x->IsMerged())
            x->FWidth = C.FSize;
        else if (treated(x, r))
            x->FWidth = C.FSize + others(x, r);
        r += x->IsMerged() ? Span(x->RowsNumber()) : 1;
    }
}

// Mirrors FitColumnWidth with rows and columns exchanged: the row only grows, a merged cell is
// charged to its last row unless forced, and heights are stored in a second pass.
void TPLTable::FitRowHeight(int index, bool forced) {
    if (index < 0 || index >= RowsNumber()) return;
    TLayoutGuard guard(FLayingOut);
    TPLTableCellsCollection& R = *FRows[static_cast<std::size_t>(index)];
    const int cols = R.Count(), last = RowsNumber() - 1;
    auto treated = [&](const TPLTableCell* x, int c) {
        return forced || x->RowsNumber() <= 1 || index == last ||
               FRows[static_cast<std::size_t>(index + 1)]->FCells[static_cast<std::size_t>(c)] != x;
    };
    // Sums the other rows that hold the same cell in column c. Cells are matched by address, and
    // the search stays within one span of this row on either side.
    auto others = [&](const TPLTableCell* x, int c) {
        double o = 0;
        const int span = Span(x->RowsNumber());
        for (int r = std::max(0, index - span + 1); r <= std::min(RowsNumber() - 1, index + span - 1); ++r)
            if (r != index && FRows[static_cast<std::size_t>(r)]->FCells[static_cast<std::size_t>(c)] == x)
                o += FRows[static_cast<std::size_t>(r)]->FSize;
        return o;
    };
    for (int c = 0; c < cols;) {
        TPLTableCell* x = R.FCells[static_cast<std::size_t>(c)];
        const double S = R.FSize, vm = x->VerticalMargins();
        TPLText* t = x->Text();
        const bool plain = !x->IsMerged();
        if (t && (plain || treated(x, c))) {
            const double O = plain ? 0 : others(x, c), H = S + O;
            double need = 0;
            if (!Rotated(*x)) {
                // This height follows from the wrap width last given to the text, and nothing sets
                // that width here. Wrapped, unrotated text therefore needs its columns fitted
                // before its rows.
                need = t->AllStringsHeight();
            } else {
                // Rotated text runs along the row height, so the available height serves as its
                // wrap width.
                if (x->WordWrap()) t->SetTextWidth(H - 2 * vm);
                need = t->MaxStringWidth();
            }
            // The same sum as for columns: with H = 10, margins of 1 and a need of 12, the excess
            // is 4 and an unmerged cell brings the row to 14.
            if (need - H + 2 * vm > LengthTolerance) R.FSize = need + 2 * vm - O;
        }
        c += Span(x->ColumnsNumber());
    }
    for (int c = 0; c < cols;) {
        TPLTableCell* x = R.FCells[static_cast<std::size_t>(c)];
        if (!x->IsMerged())
            x->FHeight = R.FSize;
        else if (treated(x, c))
            x->FHeight = R.FSize + others(x, c);
        c += Span(x->ColumnsNumber());
    }
}

// --- placement ------------------------------------------------------------------------

void TPLTable::MoveRowUp(int r, double s) {
    FRowTop[static_cast<std::size_t>(r)] += s;
    for (int c = 0; c < ColumnsNumber(); c += Span(GetCell(r, c)->ColumnsNumber())) {
        // A cell continued from the row above has already moved with its first row; moving it
        // again would shift it twice.
        if (!IsNewCell(r, c)) continue;
        TPLTableCell* x = GetCell(r, c);
        x->FOrigin.y += s;
        if (TPLText* t = x->Text()) {
            TVector3D o = t->Origin();
            o.y += s;
            t->SetOrigin(o);
        }
        if (TPLShape* b = x->Background()) b->Translate({0, s, 0}, true);
    }
}

// Walks the rows from the top, with y falling from 0, and starts a new part whenever a data row
// would overrun the break height. It relies on cell widths and heights being up to date, and
// leaves the row tops, row parts and FBreakRow flags that the offsets and the borders are built
// from.
void TPLTable::PlaceCells() {
    TLayoutGuard guard(FLayingOut);
    FWidth = 0;
    for (const auto& c : FColumns) FWidth += c->FSize;
    FHeight = 0;
    for (const auto& r : FRows) FHeight += r->FSize;
    // The footer height fh and the header height H stay 0 unless the table is too tall and the
    // rows repeat, so no room is reserved for repeats that are not drawn.
    fh = 0;
    double H = 0;
    if (FBreakToParts && FHeight - FBreakHeight > LengthTolerance) {
        pdx = pdy = 0;
        switch (FPartsPlacement) {
            case tppLeft: pdx = -FWidth - FPartsOffset; break;
            case tppRight: pdx = FWidth + FPartsOffset; break;
            case tppBottom: pdy = -FBreakHeight - FPartsOffset; break;
            case tppTop: pdy = FBreakHeight + FPartsOffset; break;
        }
        for (const auto& r : FRows) {
            if (FRepeatHeaders && r->FType == cctHeaderRow) H += r->FSize;
            if (FRepeatFooters && r->FType == cctFooterRow) fh += r->FSize;
        }
    }
    const int rows = RowsNumber();
    FRowTop.assign(static_cast<std::size_t>(rows), 0);
    FRowPart.assign(static_cast<std::size_t>(rows), 0);
    FPartsCount = 1;
    double acc = 0, dy = 0, shift = 0;
    int partStart = 0;
    bool dataInPart = false;
    for (int r = 0; r < rows; ++r) {
        TPLTableCellsCollection& row = *FRows[static_cast<std::size_t>(r)];
        row.FBreakRow = false;
        // A part holds at least one data row of its own, so no part is left empty.
        if (FBreakToParts && row.FType == cctDataRow && dataInPart) {
            for (int c = 0; c < row.Count(); c += Span(row.FCells[static_cast<std::size_t>(c)]->ColumnsNumber())) {
                const TPLTableCell* x = row.FCells[static_cast<std::size_t>(c)];
                // Tests the full height of each cell beginning here, so a merged cell pulls all
                // its rows into the next part instead of being cut. With a break height of 100,
                // acc = 85, fh = 10 and a cell 10 high, 105 exceeds 100 and the part ends before
                // this row.
                if (!IsNewCell(r, c) || acc + fh + x->Height() - FBreakHeight <= LengthTolerance) continue;
                switch (FPartsPlacement) {
                    case tppLeft:
                    // Side by side parts begin level with the first one, lowered by H to leave
                    // space for the repeated headers. The sideways step comes from pdx below.
                    case tppRight: dy = -H; break;
                    // Leaves room for the footers of the part just ended, the gap, and the headers
                    // of the new part. From dy = -90 with H = 10, fh = 5 and an offset of 20, the
                    // row starts at -125.
                    case tppBottom: dy = dy - H - fh - FPartsOffset; break;
                    case tppTop:
                        // Parts stacked upwards are first laid out from 0 and lifted later,
                        // because the lift depends on their height, which is not known until they
                        // end. The shift accumulates from part to part, and the first part is
                        // moved by 0.
                        dy = 0;
                        if (FPartsCount > 1) shift += acc + fh + H + FPartsOffset;
                        break;
                }
                // The repeated headers already use up part of the new part's height.
                acc = H;
                ++FPartsCount;
                row.FBreakRow = true;
                dataInPart = false;
                break;
            }
            if (row.FBreakRow && FPartsPlacement == tppTop) {
                // Rows partStart to r - 1 form the part that has just ended. Row r itself is
                // placed below and waits for its own lift.
                for (int k = partStart; k < r; ++k) MoveRowUp(k, shift);
                partStart = r;
            }
        }
        acc += row.FSize;
        if (row.FType == cctDataRow) dataInPart = true;
        // Parts are numbered from 0 in this step, so the first part has no sideways displacement.
        double x = (FPartsCount - 1) * pdx;
        FRowTop[static_cast<std::size_t>(r)] = dy;
        FRowPart[static_cast<std::size_t>(r)] = FPartsCount - 1;
        for (int c = 0; c < row.Count();) {
            TPLTableCell* cell = row.FCells[static_cast<std::size_t>(c)];
            // A cell continued from above keeps its origin, yet x still advances by its width;
            // otherwise the cells to its right would slide under it.
            if (IsNewCell(r, c)) {
                cell->FOrigin = {x, dy};
                cell->UpdatePosition();
            }
            x += cell->Width();
            c += Span(cell->ColumnsNumber());
        }
        dy -= row.FSize;
    }
    if (FPartsCount > 1 && FPartsPlacement == tppTop) {
        // No break row follows the last part, so it gets its lift here.
        shift += acc + fh + H + FPartsOffset;
        for (int k = partStart; k < rows; ++k) MoveRowUp(k, shift);
    }
}

// Gives the displacement from the original header rows to their repeat in the given part. Part 0
// holds the originals, so it gets no offset, and neither does a table whose rows have not been
// placed since their number changed.
TVector2D TPLTable::HeaderOffset(int part) const {
    if (part <= 0 || part >= FPartsCount || FRowTop.size() != FRows.size()) return {0, 0};
    int h0 = -1, first = -1;
    double H = 0;
    for (int r = 0; r < RowsNumber(); ++r) {
        if (FRows[static_cast<std::size_t>(r)]->FType == cctHeaderRow) {
            if (h0 < 0) h0 = r;
            H += FRows[static_cast<std::size_t>(r)]->FSize;
        }
        if (first < 0 && FRowPart[static_cast<std::size_t>(r)] == part) first = r;
    }
    // Without a header row, or without a row in this part, the regular step between parts is used.
    if (h0 < 0 || first < 0) return {part * pdx, part * pdy};
    // The repeated headers must end where the part's first row starts, so their top lies H above
    // it. With that row at -125, H = 10 and the original headers at 0, the offset is -115 and the
    // repeat fills -115 to -125.
    return {part * pdx, FRowTop[static_cast<std::size_t>(first)] + H - FRowTop[static_cast<std::size_t>(h0)]};
}

// The counterpart for footers, whose originals stand in the last part. Offsets therefore count
// back from it: in a table of three parts with pdx = 60, part 0 gets -120 in x.
TVector2D TPLTable::FooterOffset(int part) const {
    const int lastPart = FPartsCount - 1;
    if (part < 0 || part >= lastPart || FRowTop.size() != FRows.size()) return {0, 0};
    int f0 = -1, lastRow = -1;
    for (int r = 0; r < RowsNumber(); ++r) {
        if (f0 < 0 && FRows[static_cast<std::size_t>(r)]->FType == cctFooterRow) f0 = r;
        if (FRowPart[static_cast<std::size_t>(r)] == part) lastRow = r;
    }
    if (f0 < 0 || lastRow < 0) return {(part - lastPart) * pdx, (part - lastPart) * pdy};
    const double bottom = FRowTop[static_cast<std::size_t>(lastRow)] - FRows[static_cast<std::size_t>(lastRow)]->FSize;
    // Puts the first footer directly under the part's last row. If that row ends at -90 and the
    // original footer starts at -150, the offset is +60.
    return {(part - lastPart) * pdx, bottom - FRowTop[static_cast<std::size_t>(f0)]};
}

// --- borders and the sub-element list -------------------------------------------------

void TPLTable::BuildBorders() {
    TLayoutGuard guard(FLayingOut);
    const int rows = RowsNumber(), cols = ColumnsNumber(), n = FPartsCount;
    // The pool takes over ownership of the current elements, keyed by address. Whatever is not
    // moved into the new list is destroyed when the pool is cleared. The map has no useful order,
    // so poolOrder keeps the original one.
    std::unordered_map<const TPLElement*, std::unique_ptr<TPLElement>> pool;
    std::vector<const TPLElement*> poolOrder;
    for (auto& e : FElements) {
        poolOrder.push_back(e.get());
        pool.emplace(e.get(), std::move(e));
    }
    FElements.clear();
    // New elements enter the pool too, so the final assembly can fetch them in the same way as
    // reused ones. The address is read before the move empties the pointer.
    auto keep = [&](std::unique_ptr<TPLElement> e) {
        const TPLElement* p = e.get();
        pool.emplace(p, std::move(e));
        poolOrder.push_back(p);
    };

    // 1. repeated header and footer texts and backgrounds
    std::vector<TPLText*> texts;
    std::vector<TPLShape*> backs;
    if (FBreakToParts && n > 1) {
        for (int r = 0; r < rows; ++r) {
            const TCellsCollectionType kind = FRows[static_cast<std::size_t>(r)]->FType;
            const bool header = kind == cctHeaderRow && FRepeatHeaders, footer = kind == cctFooterRow && FRepeatFooters;
            if (!header && !footer) continue;
            for (int c = 0; c < cols; c += Span(GetCell(r, c)->ColumnsNumber())) {
                if (!IsNewCell(r, c)) continue;
                const TPLTableCell* x = GetCell(r, c);
                const TPLText* t = x->Text();
                for (int a = 1; a < n; ++a) {
                    // Headers go to parts 1 to n - 1 and footers to parts n - 2 down to 0. With
                    // three parts, a = 1 and 2 give header parts 1 and 2 and footer parts 1 and 0.
                    const TVector2D o = header ? HeaderOffset(a) : FooterOffset(n - 1 - a);
                    if (t) {
                        const TVector3D at{t->Origin().x + o.x, t->Origin().y + o.y, t->Origin().z};
                        TPLText* rt = texts.size() < FRepeatTxt.size() ? FRepeatTxt[texts.size()] : nullptr;
                        // The old pointer is only looked up by address. It is not dereferenced
                        // unless the pool still owns that element, since the element may be gone
                        // by now.
                        if (rt && pool.count(rt)) {
                            std::shared_ptr<TTxtStyle> ts = t->TextStyle();
                            // An unnamed style is copied so that the repeat does not hold the cell
                            // text's own style object; a named one is passed on as it is.
                            if (ts && ts->Name().empty()) ts = ts->CopyStyle();
                            rt->SetData(t->GetText(), ts, at, t->Normal(), t->X_Axe(), TFillType::Opaque, 0, t->Angle(),
                                        t->TextWidth());
                        } else {
                            auto copy = t->CopyElement();
                            rt = dynamic_cast<TPLText*>(copy.get());
                            if (rt) {
                                rt->SetOrigin(at);
                                keep(std::move(copy));
                            }
                        }
                        if (rt) texts.push_back(rt);
                    }
                    if (const TPLShape* b = x->Background()) {
                        TPLShape* rb = backs.size() < FRepeatBG.size() ? FRepeatBG[backs.size()] : nullptr;
                        if (rb && pool.count(rb)) {
                            // A cell's origin is its top left corner, while the rectangle is built
                            // from the bottom left one, hence the subtraction of the height.
                            rb->PolylineGeometry()->SetData(
                                RectanglePoints({x->Origin().x + o.x, x->Origin().y - x->Height() + o.y, 0}, XAxis3F,
                                                YAxis3F, x->Width(), x->Height(), false),
                                true, true);
                            rb->SetColor(b->Color());
                            rb->OnChange(nullptr);
                        } else {
                            auto copy = b->CopyElement();
                            rb = dynamic_cast<TPLShape*>(copy.get());
                            if (rb) {
                                // The copy already stands where the cell's background is, so it
                                // needs the offset alone.
                                rb->Translate({o.x, o.y, 0}, true);
                                keep(std::move(copy));
                            }
                        }
                        if (rb) backs.push_back(rb);
                    }
                }
            }
        }
    }

    // 2. border lines: equal neighbouring segments join into one run
    std::vector<double> colLeft(static_cast<std::size_t>(cols) + 1, 0), rowOff(static_cast<std::size_t>(rows) + 1, 0);
    // Running sums: widths of 10, 20 and 5 give left edges 0, 10, 30 and a right end of 35.
    for (int c = 0; c < cols; ++c)
        colLeft[static_cast<std::size_t>(c) + 1] = colLeft[static_cast<std::size_t>(c)] + GetColumnWidth(c);
    for (int r = 0; r < rows; ++r)
        rowOff[static_cast<std::size_t>(r) + 1] = rowOff[static_cast<std::size_t>(r)] + GetRowHeight(r);
    // The first column and the first row of the cell at each position.
    const std::size_t ucols = static_cast<std::size_t>(cols);
    // Stored row by row, each entry taken over from its left or upper neighbour when both
    // positions hold the same cell.
    std::vector<int> firstCol(static_cast<std::size_t>(rows) * ucols), firstRow(firstCol.size());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const std::size_t i = static_cast<std::size_t>(r) * ucols + static_cast<std::size_t>(c);
            firstCol[i] = c > 0 && GetCell(r, c - 1) == GetCell(r, c) ? firstCol[i - 1] : c;
            firstRow[i] = r > 0 && GetCell(r - 1, c) == GetCell(r, c) ? firstRow[i - ucols] : r;
        }
    // Starts from the cell's own origin, because the parts displace cells and the running sums do
    // not know of it. For a cell at x = 10 over columns of 20 and 5, the left edge of the second
    // column is 10 + 30 - 10 = 30.
    auto leftAt = [&](int r, int c) {
        const int c0 = firstCol[static_cast<std::size_t>(r) * ucols + static_cast<std::size_t>(c)];
        return GetCell(r, c)->Origin().x + colLeft[static_cast<std::size_t>(c)] - colLeft[static_cast<std::size_t>(c0)];
    };
    auto topAt = [&](int r, int c) {
        const int r0 = firstRow[static_cast<std::size_t>(r) * ucols + static_cast<std::size_t>(c)];
        return GetCell(r, c)->Origin().y - (rowOff[static_cast<std::size_t>(r)] - rowOff[static_cast<std::size_t>(r0)]);
    };
    std::vector<TPLLine*> lines;
    // State of the current run, shared by the lambdas below. The values of horizontal and tag are
    // read when a run is closed, so they may change only while no run is open.
    bool open = false, horizontal = true, havePrev = false;
    TVector3D runStart;
    double runLen = 0;
    TPLDisplayHeader runAttr, prev;
    std::intptr_t tag = -1;
    TVector2D off{0, 0};
    // Turns the open run into a line, taking the old border at the same position if the pool still
    // owns it. Without an open run it does nothing, so callers may close freely.
    auto close = [&] {
        if (!open) return;
        open = false;
        const TVector3D end =
            horizontal ? TVector3D{runStart.x + runLen, runStart.y, 0} : TVector3D{runStart.x, runStart.y - runLen, 0};
        TPLLine* line = lines.size() < FBorders.size() ? FBorders[lines.size()] : nullptr;
        if (line && pool.count(line)) {
            line->SetStartPoint(runStart);
            line->SetEndPoint(end);
        } else {
            auto made = std::make_unique<TPLLine>(runStart, end);
            line = made.get();
            line->SetStyles(FSM);
            keep(std::move(made));
        }
        line->SetDisplayHeader(runAttr);
        line->UpdateColor();
        line->SetTag(tag);
        lines.push_back(line);
    };
    // Adds one edge of length L to the run or starts a new run. Joining looks at the attributes
    // only, not at the coordinates, so callers must close the run before jumping to a place that
    // does not adjoin it.
    auto segment = [&](const TCellBorderAttr* A, double sx, double sy, double L) {
        // No attribute means the edge lies inside a merged cell, where no line is drawn.
        if (!A) {
            close();
            return;
        }
        if (A->Enable) {
            if (open && havePrev && SameBorder(prev, A->Attr)) {
                runLen += L;
            } else {
                close();
                open = true;
                runStart = {sx + off.x, sy + off.y, 0};
                runLen = L;
                runAttr = A->Attr;
            }
        } else {
            close();
        }
        prev = A->Attr;
        havePrev = true;
    };
    // The attribute of the near edge of x against its neighbour y (null: no neighbour).
    auto decide = [&](const TPLTableCell* x, const TPLTableCell* y) -> const TCellBorderAttr* {
        const int nearSide = horizontal ? 3 : 0, farSide = horizontal ? 2 : 1;
        if (!y) return &x->GetOutBrdrAttr(nearSide);
        if (y == x) return nullptr;
        if (x->CellStyle() == y->CellStyle()) return &x->GetInsBrdrAttr(horizontal ? 1 : 0);
        const TCellBorderAttr& ya = y->GetOutBrdrAttr(farSide);
        const TCellBorderAttr& xa = x->GetOutBrdrAttr(nearSide);
        return ya.Attr.LineWidth > xa.Attr.LineWidth ? &ya : &xa;
    };
    // Draws the top edges of row k as they look beneath the row above, which need not be the
    // preceding one. A negative value means that nothing lies above.
    auto topEdges = [&](int k, int above) {
        for (int c = 0; c < cols; ++c)
            segment(decide(GetCell(k, c), above >= 0 ? GetCell(above, c) : nullptr), leftAt(k, c),
                    GetCell(k, c)->Origin().y, GetColumnWidth(c));
        close();
    };
    auto bottomEdges = [&](int k) {
        for (int c = 0; c < cols; ++c) {
            const TPLTableCell* x = GetCell(k, c);
            segment(&x->GetOutBrdrAttr(2), leftAt(k, c), x->Origin().y - x->Height(), GetColumnWidth(c));
        }
        close();
    };
    std::vector<int> headerRows, footerRows;
    for (int r = 0; r < rows; ++r) {
        if (FRows[static_cast<std::size_t>(r)]->FType == cctHeaderRow) headerRows.push_back(r);
        if (FRows[static_cast<std::size_t>(r)]->FType == cctFooterRow) footerRows.push_back(r);
    }
    horizontal = true;
    int p = 0;
    for (int k = 0; k < rows; ++k) {
        // The tag is the index of the row above the line: -1 for the top of the table, rows - 1
        // for its bottom. Vertical lines count columns in the same way.
        tag = k - 1;
        off = {0, 0};
        havePrev = false;
        topEdges(k, k - 1);
        if (FBreakToParts && FRows[static_cast<std::size_t>(k)]->FBreakRow) {
            ++p;
            bool handled = false;
            if (FRepeatFooters && !footerRows.empty()) {
                off = FooterOffset(p - 1);
                int above = k;
                for (int m : footerRows) {
                    topEdges(m, above);
                    if (m == rows - 1) bottomEdges(m);
                    above = m;
                    handled = true;
                }
            }
            if (!handled) {
                off = {0, 0};
                // With no repeated footer, the row before the break closes the part with its own
                // bottom border. That row exists, since a break needs an earlier data row.
                bottomEdges(k - 1);
            }
            int lastHeader = -1;
            if (FRepeatHeaders) {
                off = HeaderOffset(p);
                for (int m : headerRows) {
                    topEdges(m, lastHeader);
                    lastHeader = m;
                }
            }
            off = {0, 0};
            // Below repeated headers, the edge is decided against the last of them; without any,
            // lastHeader is -1 and the row gets its outer border.
            topEdges(k, lastHeader);
        }
        if (k == rows - 1) {
            tag = k;
            off = {0, 0};
            bottomEdges(k);
        }
    }
    horizontal = false;
    for (int side = 0; side < cols + 1; ++side) {
        // side c < cols: the left edges of column c; side == cols: the right edges of the last column
        const bool right = side == cols;
        const int c = right ? cols - 1 : side;
        // A table without columns has no vertical edges.
        if (c < 0) break;
        tag = right ? c : c - 1;
        havePrev = false;
        auto edge = [&](int r) {
            const TPLTableCell* x = GetCell(r, c);
            const TCellBorderAttr* A = right ? &x->GetOutBrdrAttr(1) : decide(x, c > 0 ? GetCell(r, c - 1) : nullptr);
            segment(A, right ? x->Origin().x + x->Width() : leftAt(r, c), topAt(r, c), GetRowHeight(r));
        };
        p = 0;
        for (int r = 0; r < rows; ++r) {
            if (FBreakToParts && FRows[static_cast<std::size_t>(r)]->FBreakRow) {
                ++p;
                // The next part or a repeated footer lies elsewhere, so the run must not carry on
                // across the break.
                close();
                if (FRepeatFooters && !footerRows.empty()) {
                    off = FooterOffset(p - 1);
                    for (int m : footerRows) edge(m);
                    close();
                }
                if (FRepeatHeaders) {
                    off = HeaderOffset(p);
                    // The run stays open after the headers: they end exactly where row r begins,
                    // so header and data edges can form one line.
                    for (int m : headerRows) edge(m);
                }
            }
            off = {0, 0};
            edge(r);
        }
        close();
    }

    // 3. the sub-element list: cell texts and backgrounds, lines, repeated texts and backgrounds
    auto take = [&](TPLTableCell* cell, const TPLElement* e) -> std::unique_ptr<TPLElement> {
        if (!e) return nullptr;
        auto it = pool.find(e);
        if (it != pool.end()) {
            std::unique_ptr<TPLElement> r = std::move(it->second);
            pool.erase(it);
            return r;
        }
        return cell ? cell->TakeHeld(e) : nullptr;
    };
    std::vector<std::unique_ptr<TPLElement>> list;
    // A text node standing in the place of a title (old drawings) stays first.
    for (const TPLElement* e : poolOrder)
        if (pool.count(e) && e->ElementType() == etTextNode) {
            list.push_back(std::move(pool[e]));
            pool.erase(e);
        }
    // BindReadElements expects this same order, text before background for each cell, then lines,
    // repeated texts and repeated backgrounds. Change both together.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; c += Span(GetCell(r, c)->ColumnsNumber())) {
            if (!IsNewCell(r, c)) continue;
            TPLTableCell* x = GetCell(r, c);
            if (auto t = take(x, x->Text())) list.push_back(std::move(t));
            if (auto b = take(x, x->Background())) list.push_back(std::move(b));
        }
    for (TPLLine* l : lines) list.push_back(take(nullptr, l));
    for (TPLText* t : texts) list.push_back(take(nullptr, t));
    for (TPLShape* b : backs) list.push_back(take(nullptr, b));
    // Elements marked deleted stay until the drawing removes them; the rest left over go.
    for (const TPLElement* e : poolOrder)
        if (pool.count(e) && e->Deleted()) list.push_back(std::move(pool[e]));
    pool.clear();
    for (auto& e : list) {
        // Gaps left by elements that could not be taken are dropped here.
        if (!e) continue;
        e->SetOwner(this);
        e->SetLevel(Level());
        FElements.push_back(std::move(e));
    }
    // These lists do not own their elements, FElements does. They are replaced only now because
    // the old ones were needed to look up reusable elements.
    FBorders = std::move(lines);
    FRepeatTxt = std::move(texts);
    FRepeatBG = std::move(backs);
}

// --- range and change -----------------------------------------------------------------

void TPLTable::UpdateRange() {
    // Starting from the local origin gives even an empty table a valid range.
    TRange3D r = Range3DFromPoint(ZeroVector3D);
    if (FBreakToParts && FPartsCount > 1) {
        // Separate parts do not fill one rectangle of known size, so the elements' own ranges are
        // joined.
        for (const auto& e : FElements) r = Range3DUnion(r, e->Range());
    } else {
        FWidth = 0;
        for (const auto& c : FColumns) FWidth += c->FSize;
        FHeight = 0;
        for (const auto& row : FRows) FHeight += row->FSize;
        // A single part reaches from the origin to the right and downwards: 60 wide and 40 high
        // gives the corner (60, -40).
        Range3DAddPoint(r, {FWidth, -FHeight, 0});
    }
    // The local range is saved before the rotation and the translation are applied to r.
    FLocalRange = r;
    Range3DTransform(r, Mod_Mat);
    Range3DTranslate(r, FOrigin);
    FElementHeader.Range = r;
}

void TPLTable::OnChange(TPLElement* /*Sender*/) {
    // Placing parts would otherwise trigger a range update and a modified mark for every single
    // move.
    if (FUpdating || FLayingOut) return;
    UpdateRange();
    SetIsModified(true);
    // During a global transform the table still updates itself, but does not notify its owner.
    if (!FGlobalTransform && FOwner) FOwner->OnChange(this);
}

// --- after reading ----------------------------------------------------------------------

// A text node in front of a table of one part (old drawings) becomes its title row: a cell
// merged over all columns showing a copy of the node's text, 1.4 text heights high; the
// origin moves up by that height, so the rest of the table stays where it was.
bool TPLTable::TitleFromNode(TPLTextNode& node) {
    const TPLText& nt = node.Text();
    std::unique_ptr<TPLElement> copy = nt.CopyElement();
    auto* text = dynamic_cast<TPLText*>(copy.get());
    // Leaves before anything in the table has changed.
    if (!text) return false;
    // Without a text style the height is 0; a symbol height of 5 gives a row of 7.
    const double h = 1.4 * (nt.TextStyle() ? nt.TextStyle()->SymbolHeight() : 0);
    double W = 0;
    for (const auto& c : FColumns) W += c->FSize;
    auto style = std::make_shared<TTableCellStyle>();
    style->SetTextStyle(nt.TextStyle() ? nt.TextStyle()->Name() : std::string());
    const TRange3D nr = node.Range();
    // The left side is tested first. In a table 100 wide, a node from 20 to 80 is centred, one
    // from 30 to 100 goes right, and one filling the whole width goes left.
    style->SetHorAlignment(nr.Xmin < PointTolerance ? haLeft : W - nr.Xmax < PointTolerance ? haRight : haCenter);
    style->SetVertAlignment(vaBottom);
    auto cell = TPLTableCell::Create1(TVariant(nt.GetText()), W, h, style, Manager());
    // The cell only refers to the text here; the copy keeps ownership until it is moved into
    // FElements below.
    cell->AdoptText(text);
    cell->FMerged = true;
    cell->FColumnsNumber = static_cast<std::uint16_t>(ColumnsNumber());
    TPLTableCell* x = cell.get();
    FCellStore.emplace(x, std::move(cell));
    auto row = std::make_unique<TPLTableCellsCollection>();
    row->FType = cctTitleRow;
    row->FSize = h;
    // The grid is held twice, by rows and by columns. The cell must go to the front of both, or
    // the row indices of the two would no longer agree.
    for (auto& col : FColumns) {
        row->FCells.push_back(x);
        col->FCells.insert(col->FCells.begin(), x);
    }
    FRows.insert(FRows.begin(), std::move(row));
    copy->SetOwner(this);
    copy->SetLevel(Level());
    // This destroys the node, and with it the text that nt refers to, so neither may be used from
    // here on.
    FElements[0] = std::move(copy);  // the node goes
    // The older elements go down by h in local coordinates while the origin goes up by h along the
    // table's Y axis, so the two cancel out in the drawing.
    for (int i = 1; i < Count(); ++i) GetSubElement(i)->Translate({0, -h, 0}, true);
    const TVector3F Y = Vec3FCross(FNormal, FX_Axe);
    FOrigin = Vec3DAdd(FOrigin, {Y.x * h, Y.y * h, Y.z * h});
    SetIsModified(true);
    return true;
}

// Connects the cells and the three element lists with the elements as read, purely by their order.
// On false, no cell has been bound by the loops here, though a title node may already have become
// a row.
bool TPLTable::BindReadElements() {
    int k = 0, firstRow = 0;
    if (Count() > 0)
        if (auto* node = dynamic_cast<TPLTextNode*>(GetSubElement(0))) {
            k = 1;
            // The new title cell already has its text, so binding starts at row 1. If the node
            // stays, it is stepped over and binding starts at row 0.
            if (FPartsCount == 1 && ColumnsNumber() > 0 && TitleFromNode(*node)) firstRow = 1;
        }
    const int count = Count();
    // A dry run first: every slot must find an element of its kind.
    int kk = k;
    for (int r = firstRow; r < RowsNumber(); ++r)
        for (int c = 0; c < ColumnsNumber(); c += Span(GetCell(r, c)->ColumnsNumber())) {
            if (!IsNewCell(r, c)) continue;
            if (kk >= count || !dynamic_cast<TPLText*>(GetSubElement(kk))) return false;
            ++kk;
            // A background is optional: a shape right after a text counts as that cell's. For
            // text, shape, text and three lines, kk ends at 3 and the three borders remain.
            if (kk < count && GetSubElement(kk)->ElementType() == etShape) ++kk;
        }
    // Only the sizes of these lists matter at this point; their pointers are filled in at the end.
    // Surplus elements beyond them are accepted.
    const std::size_t need = FBorders.size() + FRepeatTxt.size() + FRepeatBG.size();
    if (static_cast<std::size_t>(count - kk) < need) return false;
    for (std::size_t i = 0; i < need; ++i) {
        const TPLElement* e = GetSubElement(kk + static_cast<int>(i));
        const TElementType want = i < FBorders.size()                       ? etLine
                                  : i < FBorders.size() + FRepeatTxt.size() ? etText
                                                                            : etShape;
        if (e->ElementType() != want) return false;
    }
    for (int r = firstRow; r < RowsNumber(); ++r)
        for (int c = 0; c < ColumnsNumber(); c += Span(GetCell(r, c)->ColumnsNumber())) {
            if (!IsNewCell(r, c)) continue;
            TPLTableCell* x = GetCell(r, c);
            // The static casts from here on depend on the dry run having checked the kind of every
            // slot.
            x->BindText(static_cast<TPLText*>(GetSubElement(k++)));
            if (k < count && GetSubElement(k)->ElementType() == etShape)
                x->BindBackground(static_cast<TPLShape*>(GetSubElement(k++)));
            double h = 0, w = 0;
            // Sizes are summed from the rows and columns covered, stopping at the table's edge if
            // a span reaches past it.
            for (int j = r; j < r + Span(x->RowsNumber()) && j < RowsNumber(); ++j) h += GetRowHeight(j);
            for (int j = c; j < c + Span(x->ColumnsNumber()) && j < ColumnsNumber(); ++j) w += GetColumnWidth(j);
            x->FHeight = h;
            x->FWidth = w;
        }
    for (auto& b : FBorders) b = static_cast<TPLLine*>(GetSubElement(k++));
    for (auto& t : FRepeatTxt) t = static_cast<TPLText*>(GetSubElement(k++));
    for (auto& b : FRepeatBG) b = static_cast<TPLShape*>(GetSubElement(k++));
    return true;
}

// The fallback when the elements read do not match the table: every cell drops its bindings and
// makes new elements, which BuildBorders then collects.
void TPLTable::RemakeCellElements() {
    TStylesManager* sm = Manager();
    for (auto& [p, cell] : FCellStore) {
        cell->UnbindElements();
        cell->MakeElements(sm);
    }
    for (int r = 0; r < RowsNumber(); ++r)
        for (int c = 0; c < ColumnsNumber(); c += Span(GetCell(r, c)->ColumnsNumber())) {
            if (!IsNewCell(r, c)) continue;
            TPLTableCell* x = GetCell(r, c);
            double h = 0, w = 0;
            for (int j = r; j < r + Span(x->RowsNumber()) && j < RowsNumber(); ++j) h += GetRowHeight(j);
            for (int j = c; j < c + Span(x->ColumnsNumber()) && j < ColumnsNumber(); ++j) w += GetColumnWidth(j);
            // PlaceCells uses these sizes for its breaks and steps, so they must be set before it
            // runs.
            x->FHeight = h;
            x->FWidth = w;
        }
    // With empty lists BuildBorders creates every line and repeat afresh instead of matching old
    // ones by position.
    FBorders.clear();
    FRepeatTxt.clear();
    FRepeatBG.clear();
}

void TPLTable::GenerateGraphics() {
    // Set first on both paths, because UpdateRange turns the local range with this matrix.
    Mod_Mat = MatFromXZ3F(FX_Axe, FNormal);
    if (FCompleted) {
        for (auto& [p, cell] : FCellStore) cell->UpdateGraphics();
        UpdateRange();
        return;
    }
    // Must precede PlaceCells, which recomputes the part count that the title test relies on.
    const bool bound = BindReadElements();
    if (!bound) RemakeCellElements();
    // Needed even after a successful binding, since it fills the row tops and parts. The lines
    // read from the drawing are then kept, and borders are built only when binding failed.
    PlaceCells();
    if (!bound) BuildBorders();
    FCompleted = true;
    UpdateRange();
}

}  // namespace cvp
