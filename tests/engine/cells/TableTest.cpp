// The table element over the synthetic glyph source: structure and editing, fitting, parts,
// borders, records, copies, grips and transforms; and the table cell on its own.
#include "CellsTestSupport.h"
#include "engine/annotation/PLTextNode.h"
#include "engine/cells/PLTable.h"
#include "engine/elements/ElementTree.h"
#include "engine/elements/PLHandle.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "tests/engine/annotation/SyntheticGlyphSource.h"
#include "tests/support/EngineExpect.h"

#include <cmath>
#include <cstring>
#include <set>

namespace cvp {
namespace {

using test::ExpectNear;
using test::ReadBack;
using test::Written;

// Fixture that gives each test one text style "T", one cell style "C" and one table style "TS"
// that uses "C" for its four row kinds. A test builds a table with Table(), edits it and compares
// the grid, border lines and sub-elements. The expected sizes come from the fixture's numbers: a
// text height of 2.5 and margins of 1 make an empty row 4.5 high, and columns start at 10.
// Changing those numbers moves the worked values in many tests.
class TableTest : public test::CellsTest {
protected:
    // Styles refer to each other by name: the cell style names "T" and the table style names "C".
    // Each one is therefore registered in sm before the style that mentions it.
    void SetUp() override {
        test::CellsTest::SetUp();
        TFontSettings fs = TTxtStyle::DefaultSettings();
        fs.StyleName = "T";
        fs.SymbolHeight = 2.5f;
        fs.SymbolWidth = 2;
        sm.TextStyles.AddObject(std::make_shared<TTxtStyle>("T", fs));
        cellStyle = std::make_shared<TTableCellStyle>("C", Settings("C"));
        sm.TableCellStyles.AddObject(cellStyle);
        TTableSettings ts;
        ts.StyleName = "TS";
        ts.TitleStyle = ts.HeaderStyle = ts.FooterStyle = ts.DataStyle = "C";
        tableStyle = std::make_shared<TTableStyle>("TS", ts);
        sm.TableStyles.AddObject(tableStyle);
    }
    // Cell settings under the given name. The margins of 1 on both sides are the "+ 2" in the
    // fitting expectations.
    static TTableCellSettings Settings(const std::string& name) {
        TTableCellSettings s;
        s.StyleName = name;
        s.TxtStyle = "T";
        s.HorizontalMargins = 1;
        s.VerticalMargins = 1;
        // Outside borders get colour 1 and inside borders colour 2, so a test can tell from a
        // line's colour which set it was drawn from.
        for (auto& b : s.OutsideBorders) b = {true, {1, 1, 1, 0xFFFF}};
        for (auto& b : s.InsideBorders) b = {true, {2, 1, 1, 0xFFFF}};
        return s;
    }
    // Builds a table at the origin in the XY plane with columns 10 wide. Row 0 is requested as a
    // title row, and a non-empty name becomes its text and merges the row into one cell; an empty
    // name leaves its cells separate. The table gets a raw pointer to sm, which outlives it
    // because tests hold their tables in local variables.
    std::unique_ptr<TPLTable> Table(int cols, int rows, const std::string& name = "",
                                    TCellsCollectionType r2 = cctHeaderRow, TCellsCollectionType r3 = cctDataRow) {
        return std::make_unique<TPLTable>(name, TVector3D{}, ZAxis3F, XAxis3F, cols, rows, 1, 10.0, tableStyle,
                                          cctTitleRow, r2, r3, &sm);
    }
    // Counts the border lines of one direction. Only the y of the two ends is compared, so
    // whatever is not horizontal counts as vertical; this suits a table that has not been turned.
    static int Lines(const TPLTable& t, bool horizontal) {
        int n = 0;
        for (const TPLLine* l : t.Borders()) {
            const TVector3D a = l->LineGeometry()->GetVertex(0), b = l->LineGeometry()->GetVertex(1);
            if ((std::fabs(a.y - b.y) < 1e-9) == horizontal) ++n;
        }
        return n;
    }
    // Distinct cells of the grid. A merged cell fills several places with one pointer and the set
    // keeps it once: a 3 by 4 grid with one 2 by 2 merge yields 9 cells, not 12.
    static std::set<const TPLTableCell*> Cells(const TPLTable& t) {
        std::set<const TPLTableCell*> s;
        for (int r = 0; r < t.RowsNumber(); ++r)
            for (int c = 0; c < t.ColumnsNumber(); ++c) s.insert(t.GetCell(r, c));
        return s;
    }
    // Row r, column c and the cell below and to the right are the same object everywhere.
    static void ExpectGridConsistent(const TPLTable& t) {
        // ASSERT_EQ leaves only this helper on the first mismatch; the calling test goes on.
        for (int r = 0; r < t.RowsNumber(); ++r)
            for (int c = 0; c < t.ColumnsNumber(); ++c)
                ASSERT_EQ(t.GetRow(r)->GetCell(c), t.GetColumn(c)->GetCell(r)) << r << "," << c;
    }

    // Declared before the styles, so it is constructed before them and destroyed after them.
    TGlyphSourceScope glyphs{std::make_shared<test::TSyntheticGlyphSource>()};
    TStylesManager sm;
    // Kept so that tests can compare pointers and check that editing a cell leaves the shared
    // style as it was.
    std::shared_ptr<TTableCellStyle> cellStyle;
    // Shared by the tables of a test; the records test copies it to get a private style.
    std::shared_ptr<TTableStyle> tableStyle;
};

TEST_F(TableTest, ConstructionBuildsTitleHeaderAndDataRows) {
    auto t = Table(3, 4, "Ведомость", cctHeaderRow, cctFooterRow);
    ASSERT_EQ(t->RowsNumber(), 4);
    ASSERT_EQ(t->ColumnsNumber(), 3);
    const TPLTableCell* title = t->GetCell(0, 0);
    EXPECT_TRUE(title->IsMerged());
    EXPECT_EQ(title->ColumnsNumber(), 3);
    EXPECT_EQ(t->GetCell(0, 2), title);
    EXPECT_EQ(title->Value(), TVariant("Ведомость"));
    EXPECT_EQ(t->GetRow(0)->CellsType(), cctTitleRow);
    EXPECT_EQ(t->GetRow(1)->CellsType(), cctHeaderRow);
    EXPECT_EQ(t->GetRow(3)->CellsType(), cctDataRow);  // the third kind names the style only
    ExpectGridConsistent(*t);
    // One text line of 2.5 and the margins, the rows' texts being empty.
    EXPECT_DOUBLE_EQ(t->GetRowHeight(3), 2.5 + 2);
    EXPECT_EQ(t->GetCell(0, 0)->Text()->GetText(), "Ведомость");

    // Without a name row 0 is not merged, so its first two cells are different objects.
    auto plain = Table(3, 2);
    EXPECT_NE(plain->GetCell(0, 0), plain->GetCell(0, 1));
    EXPECT_TRUE(plain->Completed());
}

TEST_F(TableTest, RowSizesIgnoreTinyChanges) {
    auto t = Table(2, 2);
    TPLTableCellsCollection* row = t->GetRow(1);
    row->SetCellsHeight(5);
    struct Row {
        double value, want;
    };
    // The cases run on the same row and build on each other: -5 is refused and the height stays 5,
    // a change of 1e-8 is dropped, and 6 is taken over by both the row and its cell.
    for (const Row& r : {Row{-5, 5}, Row{5.00000001, 5}, Row{6, 6}}) {
        row->SetCellsHeight(r.value);
        EXPECT_DOUBLE_EQ(row->CellsHeight(), r.want);
        EXPECT_DOUBLE_EQ(row->GetCell(0)->Height(), r.want);
    }
}

TEST_F(TableTest, MergeAndSplitKeepTheGridConsistent) {
    auto t = Table(3, 4);
    t->SetCellValue(2, 1, TVariant("keep"));
    // MergeCells takes column, row, number of columns, number of rows, while GetCell and
    // SetCellValue take the row first. This call covers rows 2 and 3 of columns 1 and 2, and the
    // value of its top left cell must survive.
    ASSERT_TRUE(t->MergeCells(1, 2, 2, 2));
    const TPLTableCell* m = t->GetCell(2, 1);
    EXPECT_EQ(m->Value(), TVariant("keep"));
    for (int r = 2; r < 4; ++r)
        for (int c = 1; c < 3; ++c) EXPECT_EQ(t->GetCell(r, c), m);
    ExpectGridConsistent(*t);
    EXPECT_DOUBLE_EQ(m->Width(), t->GetColumnWidth(1) + t->GetColumnWidth(2));
    EXPECT_DOUBLE_EQ(m->Height(), t->GetRowHeight(2) + t->GetRowHeight(3));
    EXPECT_FALSE(t->MergeCells(0, 2, 2, 1));  // touches the merged cell
    EXPECT_FALSE(t->SplitCell(0, 0));         // a plain cell
    // The freed cells' texts left the sub-elements: one text per cell, four lines per side.
    int texts = 0;
    for (int i = 0; i < t->Count(); ++i) texts += t->GetSubElement(i)->ElementType() == etText;
    // The merge turned four cells into one, so 12 - 3 = 9 texts are expected.
    EXPECT_EQ(texts, static_cast<int>(Cells(*t).size()));

    // Column first again: this is the cell at row 2, column 1. Splitting must keep the object m
    // points to as a plain cell, since m is read right after, and add three new cells to make 12.
    ASSERT_TRUE(t->SplitCell(1, 2));
    EXPECT_FALSE(m->IsMerged());
    EXPECT_EQ(Cells(*t).size(), 12u);
    ExpectGridConsistent(*t);
}

TEST_F(TableTest, InsertingAndDeletingRowsAroundMergedCells) {
    auto t = Table(2, 4);
    ASSERT_TRUE(t->MergeCells(0, 1, 1, 2));
    // This pointer is held across the insertions and the row deletion below, so those edits must
    // resize or move the merged cell without replacing it.
    TPLTableCell* m = t->GetCell(1, 0);
    t->InsertRow(2);  // between the two rows of the merged cell
    EXPECT_EQ(m->RowsNumber(), 3);
    EXPECT_EQ(t->GetCell(3, 0), m);
    t->InsertRow(1);  // above its first row: a new cell
    EXPECT_NE(t->GetCell(1, 0), m);
    EXPECT_EQ(t->GetCell(2, 0), m);
    ExpectGridConsistent(*t);
    // Row 2 is now the first row of the merged cell, which covers rows 2 to 4. Deleting it
    // shortens the span from 3 to 2 and the cell object lives on.
    t->DeleteRow(2);
    EXPECT_EQ(m->RowsNumber(), 2);
    ExpectGridConsistent(*t);

    t->InsertColumn(1);
    EXPECT_EQ(t->ColumnsNumber(), 3);
    ExpectGridConsistent(*t);
    // Column 0 holds the merged cell, so m is not used from here on; only the grid is checked.
    t->DeleteColumn(0);
    ExpectGridConsistent(*t);

    auto one = Table(1, 1);
    // A table keeps at least one row and one column: deleting the last one, or asking for zero
    // rows, leaves it at 1 by 1.
    one->DeleteRow(0);
    one->DeleteColumn(0);
    one->SetRowsNumber(0);
    EXPECT_EQ(one->RowsNumber(), 1);
    EXPECT_EQ(one->ColumnsNumber(), 1);
    one->SetRowsNumber(3);
    one->SetColumnsNumber(2);
    EXPECT_EQ(one->RowsNumber(), 3);
    EXPECT_EQ(one->ColumnsNumber(), 2);
    ExpectGridConsistent(*one);
}

TEST_F(TableTest, ColumnsAndRowsFitTheirTexts) {
    auto t = Table(2, 2);
    t->SetCellValue(1, 0, TVariant("ABCDEFGHIJ"));
    const double w = t->GetCell(1, 0)->Text()->MaxStringWidth();
    // The text has to be wider than the 8 units a column of 10 leaves between its margins;
    // otherwise the column would not need to grow and the next check would prove nothing.
    ASSERT_GT(w, 10 - 2);
    EXPECT_DOUBLE_EQ(t->GetColumnWidth(0), w + 2);
    t->SetCellValue(1, 0, TVariant("A"));
    EXPECT_DOUBLE_EQ(t->GetColumnWidth(0), w + 2);  // fitting only grows

    // With word wrap a narrower column keeps its width and the row grows instead.
    auto one = Table(1, 1);
    one->SetCellValue(0, 0, TVariant("AB"));
    // Width of a single word, measured in a table of its own so that it does not affect the one
    // under test.
    const double word = one->GetCell(0, 0)->Text()->MaxStringWidth();
    auto wrap = Table(1, 2);
    TPLTableCell* c = wrap->GetCell(1, 0);
    // Wrapping goes on before the long text is set. Without it the column would widen to the whole
    // text, and as fitting only grows it would not come back to 10.
    c->SetWordWrap(true);
    // Height of the row while it holds no text, for comparison with the wrapped text.
    const double single = wrap->GetRowHeight(1);
    wrap->SetCellValue(1, 0, TVariant("AB AB AB AB"));
    EXPECT_DOUBLE_EQ(wrap->GetColumnWidth(0), 10);
    ASSERT_GT(c->Text()->RowsNumber(), 1);
    EXPECT_GT(wrap->GetRowHeight(1), single);
    // Between the margins this leaves the width of one word plus 0.1, too little for two words, so
    // the four words need at least four lines.
    wrap->SetColumnWidth(0, word + 2 + 0.1);
    EXPECT_DOUBLE_EQ(wrap->GetColumnWidth(0), word + 2 + 0.1);
    EXPECT_GE(c->Text()->RowsNumber(), 4);  // a word per row at least
    EXPECT_DOUBLE_EQ(wrap->GetRowHeight(1), c->Text()->AllStringsHeight() + 2);

    // A turned text: the column takes its height, the row its width.
    auto turned = Table(1, 2);
    TPLTableCell* r = turned->GetCell(1, 0);
    // The angle is set before the value for the same reason: a level text of this length would
    // widen the column first, and it would stay wide.
    r->SetTextAngle(90);
    turned->SetCellValue(1, 0, TVariant("ABCDEFGHIJKLMNOP"));
    EXPECT_DOUBLE_EQ(turned->GetRowHeight(1), r->Text()->MaxStringWidth() + 2);
    EXPECT_DOUBLE_EQ(turned->GetColumnWidth(0), std::max(10.0, r->Text()->AllStringsHeight() + 2));
}

TEST_F(TableTest, BordersJoinEqualSegments) {
    // Every cell shares the named style: one line per row and column boundary.
    auto t = Table(3, 3, "", cctDataRow, cctDataRow);
    // Three rows have 4 horizontal boundaries of 3 cell edges each. Equal edges are joined, so 4
    // lines are expected instead of 12 pieces; the vertical direction works the same way.
    EXPECT_EQ(Lines(*t, true), 4);
    EXPECT_EQ(Lines(*t, false), 4);
    std::set<int> inner;
    for (const TPLLine* l : t->Borders()) inner.insert(l->DisplayHeader().Color);
    EXPECT_EQ(inner, (std::set<int>{1, 2}));  // inside lines in the inside colour

    // Private styles: the inner lines come from the outside borders.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) t->GetCell(r, c)->SetHorAlignment(haCenter);
    // Setting the alignment gave each cell a style of its own, so no two neighbours share one any
    // more. The lines are built anew before their colours are read.
    t->BuildBorders();
    EXPECT_EQ(Lines(*t, true), 4);
    for (const TPLLine* l : t->Borders()) EXPECT_EQ(l->DisplayHeader().Color, 1);

    // No line through a merged cell: the lines around it split.
    auto m = Table(3, 3, "", cctDataRow, cctDataRow);
    ASSERT_TRUE(m->MergeCells(0, 1, 2, 1));
    // The merge covers columns 0 and 1 of row 1. Three vertical boundaries still run in one piece,
    // and the one between columns 0 and 1 falls into a piece above and a piece below: 3 + 2 = 5.
    EXPECT_EQ(Lines(*m, false), 5);  // the line between columns 0 and 1 stops at the merged cell
    for (const TPLLine* l : m->Borders()) {
        const TVector3D a = l->LineGeometry()->GetVertex(0), b = l->LineGeometry()->GetVertex(1);
        // The point halfway down row 1 on the boundary of columns 0 and 1, which is inside the
        // merged cell. Rows run towards negative y, so half the height is subtracted from the
        // cell's origin.
        const double x = m->GetColumnWidth(0), y = m->GetCell(1, 0)->Origin().y - m->GetRowHeight(1) / 2;
        const bool crosses =
            std::fabs(a.x - x) < 1e-9 && std::fabs(b.x - x) < 1e-9 && std::min(a.y, b.y) < y && std::max(a.y, b.y) > y;
        EXPECT_FALSE(crosses);
    }
}

TEST_F(TableTest, TheWiderOfTwoNeighbouringBordersWins) {
    struct Row {
        int upperWidth, lowerWidth, wantColor;
    };
    // With widths 3 and 2 the upper cell's colour 5 wins; with equal widths the lower cell's
    // colour 6 is used.
    for (const Row& r : {Row{3, 2, 5}, Row{2, 2, 6}}) {
        SCOPED_TRACE(std::to_string(r.upperWidth) + " over " + std::to_string(r.lowerWidth));
        auto t = Table(1, 2, "", cctDataRow, cctDataRow);
        TPLTableCell* up = t->GetCell(0, 0);
        TPLTableCell* low = t->GetCell(1, 0);
        // Index 2 is the upper cell's bottom edge and index 3 the lower cell's top edge; both lie
        // on the same boundary.
        up->SetOutBrdrAttr(2, {true, {5, 1, static_cast<std::uint8_t>(r.upperWidth), 0xFFFF}});
        low->SetOutBrdrAttr(3, {true, {6, 1, static_cast<std::uint8_t>(r.lowerWidth), 0xFFFF}});
        t->BuildBorders();
        const double y = low->Origin().y;
        int found = 0;
        for (const TPLLine* l : t->Borders())
            if (std::fabs(l->LineGeometry()->GetVertex(0).y - y) < 1e-9 &&
                std::fabs(l->LineGeometry()->GetVertex(1).y - y) < 1e-9) {
                EXPECT_EQ(l->DisplayHeader().Color, r.wantColor);
                ++found;
            }
        // Exactly one line may lie there: the border that loses must not be drawn as well.
        EXPECT_EQ(found, 1);
    }
}

TEST_F(TableTest, PartsSideBySideRepeatTheHeader) {
    auto t = Table(2, 8, "", cctHeaderRow, cctDataRow);  // a title row, a header row, six data rows
    const double rowH = t->GetRowHeight(2), header = t->GetRowHeight(1), title = t->GetRowHeight(0);
    t->BeginUpdate();
    t->SetBreakToParts(true);
    t->SetRepeatHeaders(true);
    t->SetPartsPlacement(tppRight);
    t->SetPartsOffset(5);
    // All rows are 4.5 high, so the limit is 18.01. Part 1 takes the title, the header and rows 2
    // and 3; part 2 takes a header copy and rows 4 to 6; row 7 goes to part 3. The 0.01 keeps
    // rounding in the sum from pushing out a row that just fits.
    t->SetBreakHeight(title + header + 2 * rowH + 0.01);
    t->EndUpdate();
    ASSERT_EQ(t->PartsCount(), 3);
    EXPECT_DOUBLE_EQ(t->PartStep().x, t->Width() + 5);
    EXPECT_EQ(t->RepeatedTexts().size(), 2u * 2);  // two header cells, two more parts
    // The rows of parts 2 and 3 start below the header copies; the copies fill that room.
    EXPECT_DOUBLE_EQ(t->GetCell(4, 0)->Origin().y, -header);
    EXPECT_DOUBLE_EQ(t->GetCell(4, 0)->Origin().x, t->Width() + 5);
    // Two steps of 20 + 5 and one column of 10 put this cell at x = 60.
    EXPECT_DOUBLE_EQ(t->GetCell(7, 1)->Origin().x, 2 * (t->Width() + 5) + t->GetColumnWidth(0));
    const TPLText* original = t->GetCell(1, 0)->Text();
    const TPLText* copy = t->RepeatedTexts()[0];
    EXPECT_DOUBLE_EQ(copy->Origin().x, original->Origin().x + t->Width() + 5);
    // In part 1 the header lies below the title and in part 2 it is at the top, so the copy sits
    // higher by the title's height.
    EXPECT_DOUBLE_EQ(copy->Origin().y, original->Origin().y + title);

    // A break taller than the table: one part and nothing repeated.
    t->SetBreakHeight(1000);
    EXPECT_EQ(t->PartsCount(), 1);
    EXPECT_TRUE(t->RepeatedTexts().empty());
}

TEST_F(TableTest, StackedPartsLeaveRoomForFootersAndHeaders) {
    auto t = Table(1, 7, "", cctHeaderRow, cctDataRow);
    // An index equal to the number of rows appends. The new row 7 becomes the footer, after a
    // title, a header and five data rows.
    t->InsertRow(7);
    t->GetRow(7)->SetCellsType(cctFooterRow);
    const double rowH = t->GetRowHeight(2), H = t->GetRowHeight(1), F = t->GetRowHeight(7), title = t->GetRowHeight(0);
    t->BeginUpdate();
    t->SetBreakToParts(true);
    t->SetRepeatHeaders(true);
    t->SetRepeatFooters(true);
    t->SetPartsPlacement(tppBottom);
    t->SetPartsOffset(3);
    // Room for the title, the header, two data rows and one footer copy: the repeated footer
    // counts towards the height of the part.
    t->SetBreakHeight(title + H + 2 * rowH + F + 0.01);
    t->EndUpdate();
    ASSERT_GE(t->PartsCount(), 2);
    int first = -1;
    for (int r = 0; r < t->RowsNumber(); ++r)
        if (t->GetRow(r)->BreakRow()) {
            first = r;
            break;
        }
    // Guards the use of first - 1 below, and also catches the case where no break row was found
    // and first is still -1.
    ASSERT_GT(first, 0);
    // Bottom edge of the last row of the first part.
    const double endOfPrevious = t->GetCell(first - 1, 0)->Origin().y - t->GetRowHeight(first - 1);
    // Between the parts lie the footer copy, the offset of 3 and the header copy, here 4.5 + 3 +
    // 4.5 = 12.
    EXPECT_NEAR(t->GetCell(first, 0)->Origin().y, endOfPrevious - F - 3 - H, 1e-9);
    // The footer copy sits right below the first part's rows, the header copy right above
    // the second part's.
    const TPLText* footerCopy = nullptr;
    const TPLText* headerCopy = nullptr;
    const double footerY = t->GetCell(7, 0)->Text()->Origin().y, headerY = t->GetCell(1, 0)->Text()->Origin().y;
    for (const TPLText* x : t->RepeatedTexts()) {
        // A copy keeps its text's place inside the row. The expected y is therefore the original
        // text's y, shifted by as much as the top of the footer row moves to reach the end of the
        // first part.
        if (std::fabs(x->Origin().y - (footerY + (endOfPrevious - t->GetCell(7, 0)->Origin().y))) < 1e-9)
            footerCopy = x;
        // The same for the header, whose copy has its top H above the first row of the second
        // part.
        if (std::fabs(x->Origin().y -
                      (headerY + (t->GetCell(first, 0)->Origin().y + H - t->GetCell(1, 0)->Origin().y))) < 1e-9)
            headerCopy = x;
    }
    EXPECT_TRUE(footerCopy);
    EXPECT_TRUE(headerCopy);
}

TEST_F(TableTest, ARowSpanningCellMovesWholeIntoTheNextPart) {
    auto t = Table(1, 6, "", cctDataRow, cctDataRow);
    const double rowH = t->GetRowHeight(1);
    ASSERT_TRUE(t->MergeCells(0, 2, 1, 2));  // rows 2 and 3
    t->BeginUpdate();
    t->SetBreakToParts(true);
    // Three rows would fit, which puts the cut between rows 2 and 3, through the merged cell. The
    // break has to move up to row 2, leaving only two rows in the first part.
    t->SetBreakHeight(3 * rowH + 0.01);
    t->EndUpdate();
    EXPECT_TRUE(t->GetRow(2)->BreakRow());
    EXPECT_FALSE(t->GetRow(3)->BreakRow());
}

TEST_F(TableTest, RecordsKeepTheGridAndTheirSize) {
    struct Row {
        const char* name;
        bool broken, named;
    };
    for (const Row& r : {Row{"plain, named style", false, true}, Row{"broken, named style", true, true},
                         Row{"plain, private style", false, false}, Row{"broken, private style", true, false}}) {
        SCOPED_TRACE(r.name);
        auto t = Table(3, 4, "Итоги");
        // A copy with an empty name belongs to no entry of sm; after reading, the table's style
        // must still have no name.
        if (!r.named) {
            auto own = tableStyle->CopyStyle();
            own->SetName("");
            t->SetStyle(own);
        }
        ASSERT_TRUE(t->MergeCells(0, 2, 2, 2));
        t->SetCellValue(1, 2, TVariant(42));
        t->SetCellValue(2, 2, TVariant(2.5));
        if (r.broken) {
            t->SetBreakToParts(true);
            // Lower than a single row, so writing and reading are also tried with a limit that no
            // row meets.
            t->SetBreakHeight(1);
        }
        const std::vector<std::uint8_t> b = Written(*t);
        // GetSize must predict the written length to the byte, and again for the table that was
        // read back.
        EXPECT_EQ(t->GetSize(0), static_cast<int>(b.size()));
        auto back = ReadBack<TPLTable>(b, 0, &sm);
        ASSERT_TRUE(back);
        back->SetStyles(&sm);
        ASSERT_EQ(back->RowsNumber(), 4);
        EXPECT_EQ(back->GetCell(0, 2), back->GetCell(0, 0));
        const TPLTableCell* m = back->GetCell(2, 0);
        EXPECT_TRUE(m->IsMerged());
        // A merged cell must come back as one object in each place it covers, seen through the
        // rows here and through the columns in the next check.
        EXPECT_EQ(back->GetCell(3, 1), m);
        EXPECT_EQ(back->GetColumn(1)->GetCell(3), m);
        EXPECT_EQ(back->GetCell(0, 0)->Value(), TVariant("Итоги"));
        // Compared as text because a value without a format is stored as text, not as a number.
        EXPECT_EQ(VarToStr(back->GetCell(1, 2)->Value()), "42");
        EXPECT_EQ(back->Style()->Name(), r.named ? "TS" : "");
        EXPECT_EQ(back->BreakToParts(), r.broken);
        EXPECT_EQ(back->GetSize(0), static_cast<int>(b.size()));
    }
    // Breaking adds the 27 bytes of the parts block.
    auto t = Table(2, 2);
    const std::size_t plain = Written(*t).size();
    t->SetBreakToParts(true);
    EXPECT_EQ(Written(*t).size(), plain + 27);
    EXPECT_TRUE(messages.Sizes.empty());
}

TEST_F(TableTest, ADrawingGroupBindsItsSubElements) {
    auto t = Table(2, 3, "T");
    t->GetCell(1, 0)->SetFilled(true);
    t->BuildBorders();
    t->SetID(100);
    // Numbering comes after BuildBorders, so the lines are part of the count. The table is 100,
    // its sub-elements follow from 101, and the complex ID ties them to it.
    for (int i = 0; i < t->Count(); ++i) {
        t->GetSubElement(i)->SetID(101 + i);
        t->GetSubElement(i)->SetComplexId(100);
    }
    TMemoryStream s;
    WriteElementTree(*t, s);
    s.SetPosition(0);
    std::unique_ptr<TPLComplexElement> g = ReadElementFromStream(s, 0, &sm, 0);
    // Only a typed view; g still owns the table.
    auto* back = dynamic_cast<TPLTable*>(g.get());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->Completed());
    ASSERT_EQ(back->Count(), t->Count());
    // Sub-element 0 is the text of the merged title. The next cell's text follows at 1 and its
    // background at 2, and the cell must point to these very objects, not to new ones.
    EXPECT_EQ(back->GetCell(1, 0)->Text(), back->GetSubElement(1));
    EXPECT_EQ(back->GetCell(1, 0)->Background(), back->GetSubElement(2));
    EXPECT_EQ(back->Borders().size(), t->Borders().size());
    ExpectNear(back->GetCell(1, 1)->Text()->Origin(), t->GetCell(1, 1)->Text()->Origin(), 1e-9);
}

TEST_F(TableTest, DamagedTableRecordsAreRefused) {
    auto t = Table(3, 2, "", cctDataRow, cctDataRow);
    ASSERT_TRUE(t->MergeCells(0, 1, 2, 1));
    const std::vector<std::uint8_t> good = Written(*t);
    // Find the merged cell's record: the merge flag 1 followed by spans 1 and 2.
    std::size_t at = 0;
    // There is no break, so the last match in the record counts. The spans are 16-bit values with
    // the low byte first, rows before columns.
    for (std::size_t i = 0; i + 5 <= good.size(); ++i)
        if (good[i] == 1 && good[i + 1] == 1 && good[i + 2] == 0 && good[i + 3] == 2 && good[i + 4] == 0) at = i;
    // at is still 0 if the pattern was not found, and the offsets below would then hit unrelated
    // bytes.
    ASSERT_GT(at, 0u);
    struct Row {
        const char* what;
        std::size_t offset;
        std::uint16_t value;
    };
    // Offsets count from the merge flag: the row span is at 1, the column span at 3. The cell
    // starts at column 0 of three, so 4 columns are too many, and it lies in the last row, so 2
    // rows are too many.
    const Row rows[] = {{"a span of no columns", at + 3, 0},
                        {"a span past the last column", at + 3, 4},
                        {"a span past the last row", at + 1, 2},
                        {"a text longer than the record", at + 6, 60000}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Damage is done to a fresh copy, so each case has exactly one wrong field.
        std::vector<std::uint8_t> b = good;
        std::memcpy(&b[r.offset], &r.value, 2);
        TMemoryStream s(b);
        EXPECT_EQ(ReadElement(s, 0, &sm), nullptr);
    }
    // One report per refused record.
    EXPECT_EQ(messages.Records.size(), std::size(rows));
}

TEST_F(TableTest, ATurnedTableReportsTheRangeOfItsCorners) {
    auto t = Table(2, 2);
    const double W = t->Width(), H = t->Height();
    t->Rotate(Pi / 4, ZAxis3F, {}, false);
    TRange3D r;
    ASSERT_TRUE(t->CalcElementRange(IdentityMatrix, 0xFFFF, r));
    const double c = std::sqrt(0.5);
    TRange3D want = Range3DFromPoint({0, 0, 0});
    // The table spans x from 0 to W and y from 0 to -H. Turned by 45 degrees, corner (W, 0) goes
    // to (Wc, Wc), (0, -H) to (Hc, -Hc) and (W, -H) to ((W + H)c, (W - H)c); the corner at the
    // origin stays and starts the range.
    for (const TVector3D& p :
         {TVector3D{W * c, W * c, 0}, TVector3D{H * c, -H * c, 0}, TVector3D{(W + H) * c, (W - H) * c, 0}})
        Range3DAddPoint(want, p);
    ExpectNear(r, want, 1e-9);
    ExpectNear(t->Range(), want, 1e-9);
}

TEST_F(TableTest, CopiesHaveTheirOwnCellsAndLines) {
    auto t = Table(3, 3, "Copy");
    ASSERT_TRUE(t->MergeCells(0, 1, 2, 2));
    // Ownership passes straight from the released base pointer to the typed one.
    auto copy = std::unique_ptr<TPLTable>(static_cast<TPLTable*>(t->CopyElement().release()));
    EXPECT_TRUE(copy->GetCell(1, 0)->IsMerged());
    // The merge must be rebuilt among the copy's own cells: one shared object inside the copy, but
    // not the original's.
    EXPECT_EQ(copy->GetCell(2, 1), copy->GetCell(1, 0));
    EXPECT_NE(copy->GetCell(1, 0), t->GetCell(1, 0));
    ASSERT_EQ(copy->Borders().size(), t->Borders().size());
    EXPECT_NE(copy->Borders()[0], t->Borders()[0]);
    ExpectNear(copy->GetCell(1, 2)->Text()->Origin(), t->GetCell(1, 2)->Text()->Origin(), 1e-12);
    EXPECT_EQ(copy->Count(), t->Count());
}

TEST_F(TableTest, GripsOfOneAndOfThreeParts) {
    auto count = [](const std::vector<std::unique_ptr<TPLHandle>>& hl, THandleType type) {
        return std::count_if(hl.begin(), hl.end(), [&](const auto& h) { return h->HandleType() == type; });
    };
    auto t = Table(2, 8, "", cctHeaderRow, cctDataRow);
    std::vector<std::unique_ptr<TPLHandle>> hl;
    t->GetHandles(hl);
    // Eight vertex grips and one column grip per column for a single part; the counts for three
    // parts below are three times these.
    EXPECT_EQ(count(hl, htVertex), 8);
    EXPECT_EQ(count(hl, htTableColumn), 2);
    EXPECT_EQ(count(hl, htTablePartsPlacement), 0);
    // The line below row 2 carries Tag 2 and gives a row-height grip of index 2.
    bool tagged = false;
    for (const auto& h : hl)
        if (h->HandleType() == htTableCellBorderH && h->HIndex() == 2) tagged = h->Name() == "Высота строки";
    EXPECT_TRUE(tagged);

    const double rowH = t->GetRowHeight(2);
    t->BeginUpdate();
    t->SetBreakToParts(true);
    t->SetRepeatHeaders(true);
    t->SetPartsPlacement(tppRight);
    // The same division as in the side-by-side test: three parts.
    t->SetBreakHeight(t->GetRowHeight(0) + t->GetRowHeight(1) + 2 * rowH + 0.01);
    t->EndUpdate();
    ASSERT_EQ(t->PartsCount(), 3);
    // Emptied first so that the counts cover only the grips of the divided table.
    hl.clear();
    t->GetHandles(hl);
    EXPECT_EQ(count(hl, htVertex), 24);
    EXPECT_EQ(count(hl, htTableColumn), 6);
    EXPECT_EQ(count(hl, htTablePartsPlacement), 1);
    int headerRowGrips = 0;
    for (const auto& h : hl) headerRowGrips += h->HandleType() == htTableRow && h->HIndex() == 1;
    // The header row appears in each of the three parts, and its grip must keep index 1 in the
    // copies too.
    EXPECT_EQ(headerRowGrips, 3);
}

TEST_F(TableTest, TransformsOfTheTable) {
    auto t = Table(2, 2);
    t->SetIsModified(false);
    // A shift this small is treated as none and must not mark the table as modified.
    t->Translate({5e-8, 0, 0}, false);
    EXPECT_FALSE(t->IsModified());
    t->Translate({0, 0, 4}, false);
    ExpectNear(t->Origin(), TVector3D{0, 0, 4});
    t->ProjectToXYPlane(false);
    ExpectNear(t->Origin(), TVector3D{0, 0, 0});

    t->Mirror({}, {0, 0, 1}, false);
    t->GenerateGraphics();
    // The X axis and the normal flip together, so their cross product, the table's Y axis, stays
    // (0, 1, 0).
    ExpectNear(t->X_Axe(), TVector3F{-1, 0, 0});
    ExpectNear(t->Normal(), TVector3F{0, 0, -1});
    ExpectNear(t->ModMatrix(), MatFromXZ3F(t->X_Axe(), t->Normal()), 1e-12);

    t->Scale(2, 2, 2, {}, false);
    // The scale stays in the matrix only until the graphics are generated again: element 0 is -2
    // here and -1 after GenerateGraphics.
    EXPECT_NEAR(t->ModMatrix()[0], -2, 1e-12);
    t->GenerateGraphics();
    EXPECT_NEAR(t->ModMatrix()[0], -1, 1e-12);

    auto tilted = Table(1, 1);
    tilted->Rotate(0.3, XAxis3F, {}, false);
    tilted->Translate({0, 0, 2}, false);
    const TVector3D before = tilted->Origin();
    // Turned about X, the table is no longer parallel to the XY plane, and the projection must
    // leave its origin alone.
    tilted->ProjectToXYPlane(false);
    ExpectNear(tilted->Origin(), before);
}

TEST_F(TableTest, ATextNodeInFrontBecomesTheTitleRow) {
    auto t = Table(2, 2, "", cctDataRow, cctDataRow);
    // Position outside the table's own coordinates, taken before the change. The table's origin
    // moves later, so local coordinates could not be compared.
    const TVector3D cellText = t->RecalcVertex3D(t->GetCell(0, 0)->Text()->Origin(), nullptr);
    // The sub-elements are taken out and put back after the text node, because the node has to be
    // the first one to be read as a title.
    std::vector<std::unique_ptr<TPLElement>> parts = t->Clear();
    t->AddSubElement(std::make_unique<TPLTextNode>(1, "Заголовок", TVector3D{}, sm.GetTextStyle("T")), false);
    for (auto& p : parts) t->AddSubElement(std::move(p), false);
    t->SetID(100);
    for (int i = 0; i < t->Count(); ++i) {
        t->GetSubElement(i)->SetID(101 + i);
        t->GetSubElement(i)->SetComplexId(100);
    }
    TMemoryStream s;
    WriteElementTree(*t, s);
    s.SetPosition(0);
    std::unique_ptr<TPLComplexElement> g = ReadElementFromStream(s, 0, &sm, 0);
    auto* back = dynamic_cast<TPLTable*>(g.get());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->RowsNumber(), 3);
    const TPLTableCell* title = back->GetCell(0, 0);
    EXPECT_EQ(back->GetRow(0)->CellsType(), cctTitleRow);
    EXPECT_TRUE(title->IsMerged());
    EXPECT_EQ(back->GetCell(0, 1), title);
    EXPECT_EQ(title->Value(), TVariant("Заголовок"));
    // The title cell must use the element in the node's place, which is now an ordinary text.
    EXPECT_EQ(title->Text(), back->GetSubElement(0));
    EXPECT_EQ(back->GetSubElement(0)->ElementType(), etText);
    // The added row is 1.4 text heights, 3.5, and not the 4.5 of a row fitted with margins. The
    // origin moves up by the same 3.5, which keeps the old rows in place.
    EXPECT_DOUBLE_EQ(back->GetRowHeight(0), 1.4 * 2.5);
    ExpectNear(back->Origin(), TVector3D{0, 1.4 * 2.5, 0}, 1e-6);
    // The rest of the table stays where it was.
    ExpectNear(back->RecalcVertex3D(back->GetCell(1, 0)->Text()->Origin(), nullptr), cellText, 1e-6);
    EXPECT_TRUE(back->IsModified());
}

// --- the table cell ---------------------------------------------------------------------

TEST_F(TableTest, CellSettersCopyANamedStyleOnce) {
    auto t = Table(1, 1);
    TPLTableCell* c = t->GetCell(0, 0);
    ASSERT_EQ(c->CellStyle(), cellStyle);
    c->SetHorAlignment(haRight);
    EXPECT_EQ(cellStyle->HorAlignment(), haLeft);
    EXPECT_TRUE(c->CellStyle()->Name().empty());
    // Holding the pointer keeps this style alive, so the comparison after the second setter really
    // shows that the private style was reused and not copied again.
    const auto own = c->CellStyle();
    c->SetVertAlignment(vaTop);
    EXPECT_EQ(c->CellStyle(), own);
    EXPECT_EQ(c->HorAlignment(), haRight);

    auto odd = std::make_shared<TTableCellStyle>("<без стиля>", Settings("<без стиля>"));
    c->SetCellStyle(odd);
    c->SetTextColor(7);
    // A style with this name is copied before a change as well, although it is not registered in
    // sm.
    EXPECT_NE(c->CellStyle(), odd);
    EXPECT_EQ(c->TextColor(), 7);

    c->SetFilled(true);
    ASSERT_TRUE(c->Background());
    c->Background()->SetID(55);
    TPLShape* bg = c->Background();
    t->BuildBorders();
    c->SetFilled(false);
    EXPECT_EQ(c->Background(), nullptr);
    // The shape is read after the cell has let go of it, so SetFilled(false) must mark it as
    // deleted and not destroy it.
    EXPECT_TRUE(bg->Deleted());
}

TEST_F(TableTest, CellValuesFormatAndStoreWithoutLoss) {
    auto vf = std::make_shared<TValueFormat>();
    vf->SetName("N");
    vf->SetFormatString("0.00");
    sm.ValueFormats.AddObject(vf);
    auto t = Table(1, 1);
    TPLTableCell* c = t->GetCell(0, 0);
    c->SetValue(TVariant(3));
    EXPECT_EQ(c->Text()->GetText(), "3");
    EXPECT_EQ(c->ValueType(), TValueType::vtString);  // no format: shown and stored as text
    // The number itself was kept behind the text: once a format is set, the same value counts as
    // an integer and is shown with two decimals.
    c->SetCellFormat("N");
    EXPECT_EQ(c->ValueType(), TValueType::vtInteger);
    EXPECT_EQ(c->Text()->GetText(), "3.00");
    c->SetValue(TVariant());
    EXPECT_EQ(c->Text()->GetText(), "");

    struct Row {
        TVariant value;
        TVariant back;
    };
    // What comes back depends on size: -7 stays an integer, 2^40 returns as a double that holds it
    // exactly, and 2^60 + 1 has more digits than a double can hold, so it returns as a string.
    const Row rows[] = {{TVariant(std::int64_t{-7}), TVariant(std::int64_t{-7})},
                        {TVariant(std::int64_t{1} << 40), TVariant(1099511627776.0)},
                        {TVariant((std::int64_t{1} << 60) + 1), TVariant("1152921504606846977")}};
    for (const Row& r : rows) {
        SCOPED_TRACE(VarToStr(r.value));
        c->SetValue(r.value);
        TMemoryStream s;
        const int n = c->WriteToStream(s, 0);
        // The number of bytes reported by the write must match GetSize for each way of storing the
        // value.
        EXPECT_EQ(n, c->GetSize());
        s.SetPosition(0);
        TPLTableCell back;
        back.ReadFromStream(s, &sm, 0, s.Size());
        EXPECT_EQ(back.Value(), r.back);
    }
}

}  // namespace
}  // namespace cvp
