// "Place Table": by an insertion point and by a spanned region, the title row from the name, the
// row heights from the cell and text styles.
#include "tests/engine/commands/annotate/AnnotateCommandSupport.h"

#include "engine/annotation/TableCellStyle.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/cells/PLTable.h"
#include "engine/cells/PLTableCell.h"
#include "engine/commands/annotate/CommandSupport.h"
#include "engine/commands/annotate/TableCommands.h"
#include "engine/commands/annotate/TextEditor.h"
#include "engine/elements/PLHandle.h"
#include "platform/gl/GLRecorder.h"

#include <optional>

namespace cvp::test {
namespace {

// Without a window: the commands and the panel are models.
class TableTest : public AnnotateCommandTest {
protected:
    void SetUp() override {
        AnnotateCommandTest::SetUp();
        RegisterTableCommands(app().CommandManager());
    }
    // A value given on the panel's control of that label, as the user gives it.
    static void Set(TPlaceTableCommand& cmd, const char* label, double value) {
        cmd.Panel().Control(label)->Apply(value);
    }
    static void Type(TPlaceTableCommand& cmd, const char* label, const std::string& text) {
        cmd.Panel().Control(label)->ApplyText(text);
    }
    std::vector<TPLTable*> Tables() {
        std::vector<TPLTable*> out;
        for (std::int32_t id = 1; id <= Drawing().LastId(); ++id)
            if (Drawing().ElementExist(id))
                if (auto* t = dynamic_cast<TPLTable*>(Drawing().GetElement(id))) out.push_back(t);
        return out;
    }
    TPlaceTableCommand* Start() {
        KeyIn("Place Table");
        return ActiveAs<TPlaceTableCommand>();
    }
    // "Edit Table" started from the table's grip of that kind and index, at the given point.
    TEditTableCommand* StartFromGrip(TPLTable& t, THandleType kind, int index, std::optional<TVector3D> at = {}) {
        Grips.clear();
        t.GetHandles(Grips);
        for (const auto& g : Grips)
            if (g->HandleType() == kind && g->HIndex() == index) {
                app().CommandManager().LaunchHandleEditor(g.get(), smNew, at ? *at : g->Origin());
                return RunningAs<TEditTableCommand>("Edit Table");
            }
        ADD_FAILURE() << "no grip " << kind << " " << index;
        return nullptr;
    }
    std::vector<std::unique_ptr<TPLHandle>> Grips;
};

// "Edit Table" changes a table through the grip it starts from: typed in, it has none, and its
// prompt asks for one.
TEST_F(TableTest, EditTableTypedInAsksForATablesGrip) {
    KeyIn("Edit Table");
    ASSERT_NE(Running("Edit Table"), nullptr);
    EXPECT_EQ(Prompt(), "Выделите таблицу и потяните её ручку");
}

TEST_F(TableTest, TheDefaultsPlaceAThreeByThreeTableAtAPoint) {
    TPlaceTableCommand* cmd = Start();
    ASSERT_NE(cmd, nullptr);
    TPlaceTablePanel& p = cmd->Panel();
    EXPECT_EQ(p.Columns.Value, 3);
    EXPECT_EQ(p.Rows.Value, 3);
    EXPECT_DOUBLE_EQ(ParseNumber(p.ColumnsWidth.Text), 100);
    EXPECT_DOUBLE_EQ(ParseNumber(p.RowsHeight.Text), 1);
    EXPECT_TRUE(p.Method.ItemIndex == 0);
    EXPECT_EQ(p.FirstRow.ItemIndex, 0);
    EXPECT_EQ(p.SecondRow.ItemIndex, 1);
    EXPECT_EQ(p.OtherRows.ItemIndex, 2);
    EXPECT_EQ(Prompt(), "Укажите точку вставки");
    MoveTo({5, 5, 0});
    ASSERT_NE(cmd->Preview(), nullptr);
    EXPECT_DOUBLE_EQ(cmd->Preview()->Origin().x, 5);

    DataPoint({10, 20, 0});
    auto tables = Tables();
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0]->RowsNumber(), 3);
    EXPECT_EQ(tables[0]->ColumnsNumber(), 3);
    EXPECT_DOUBLE_EQ(tables[0]->GetColumnWidth(1), 100);
    EXPECT_DOUBLE_EQ(tables[0]->Origin().x, 10);
    EXPECT_DOUBLE_EQ(tables[0]->Origin().y, 20);
    EXPECT_EQ(UndoJournal(), (std::vector<std::string>{"Создание таблицы"}));
    // The command goes on; the unnamed working style gives the table its own copy.
    EXPECT_EQ(Active(), cmd);
    EXPECT_TRUE(tables[0]->Style()->Name().empty());
    EXPECT_NE(tables[0]->Style(), cmd->Preview()->Style());
    Undo();
    EXPECT_TRUE(Tables().empty());
}

// A rectangle spanned either way gives the same table: its origin is always the top-left corner,
// its columns share the width and its rows the height.
TEST_F(TableTest, ARegionFromEitherCornerGivesTheSameTable) {
    struct TCase {
        TVector3D from, to;
    };
    const TCase cases[] = {
        {{0, 60, 0}, {200, 0, 0}}, {{200, 0, 0}, {0, 60, 0}}, {{0, 0, 0}, {200, 60, 0}}, {{200, 60, 0}, {0, 0, 0}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.from.x * 1000 + c.from.y);
        TPlaceTableCommand* cmd = Start();
        ASSERT_NE(cmd, nullptr);
        Set(*cmd, "Способ размещения", 1);
        Set(*cmd, "Количество столбцов", 4);
        ASSERT_TRUE(cmd->ByRegion());
        const std::size_t before = Tables().size();
        DataPoint(c.from);
        EXPECT_EQ(Prompt(), "Укажите противоположную точку");
        MoveTo(c.to);
        DataPoint(c.to);
        const auto tables = Tables();
        ASSERT_EQ(tables.size(), before + 1);
        const TPLTable& t = *tables.back();
        EXPECT_NEAR(t.Origin().x, 0, 1e-9);
        EXPECT_NEAR(t.Origin().y, 60, 1e-9);
        EXPECT_EQ(t.ColumnsNumber(), 4);
        EXPECT_NEAR(t.GetColumnWidth(0), 50, 1e-9);
        for (int r = 0; r < t.RowsNumber(); ++r) EXPECT_NEAR(t.GetRowHeight(r), 20, 1e-9) << r;
        // A reset after a first corner keeps the command; a second one ends it.
        DataPoint({500, 500, 0});
        ResetClick();
        EXPECT_EQ(Active(), cmd);
        ResetClick();
        EXPECT_EQ(Running("Place Table"), nullptr);
    }
}

// The corners of the region method, click by click (no click: a reset): the step and the prompt
// after each and the tables placed by then; switching the method starts at the first corner.
TEST_F(TableTest, TheRegionMethodWalksFromCornerToCorner) {
    using S = TTableStep;
    const char* first = "Укажите начальную точку";
    const char* second = "Укажите противоположную точку";
    struct TRow {
        std::optional<TVector3D> click;
        S step;
        const char* prompt;
        std::size_t placed;
    };
    const TRow rows[] = {
        {TVector3D{0, 0, 0}, S::SecondCorner, second, 0},  {TVector3D{40, 30, 0}, S::FirstCorner, first, 1},
        {TVector3D{50, 0, 0}, S::SecondCorner, second, 1}, {std::nullopt, S::FirstCorner, second, 1},
        {TVector3D{60, 0, 0}, S::SecondCorner, second, 1}, {TVector3D{90, 20, 0}, S::FirstCorner, first, 2},
    };
    TPlaceTableCommand* cmd = Start();
    ASSERT_NE(cmd, nullptr);
    Set(*cmd, "Способ размещения", 1);
    EXPECT_EQ(cmd->Step(), S::FirstCorner);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const TRow& r = rows[i];
        ClickOrReset(r.click);
        EXPECT_EQ(cmd->Step(), r.step) << "after row " << i;
        EXPECT_EQ(Prompt(), r.prompt) << "after row " << i;
        EXPECT_EQ(Tables().size(), r.placed) << "after row " << i;
        EXPECT_EQ(Active(), cmd) << "after row " << i;
    }
    DataPoint({100, 0, 0});
    ASSERT_EQ(cmd->Step(), S::SecondCorner);
    Set(*cmd, "Способ размещения", 0);
    Set(*cmd, "Способ размещения", 1);
    EXPECT_EQ(cmd->Step(), S::FirstCorner);
    EXPECT_EQ(Tables().size(), 2u);
    ResetClick();
    EXPECT_EQ(Running("Place Table"), nullptr);
}

TEST_F(TableTest, ANameMergesTheFirstRowOfThePreviewAndClearingItSplitsIt) {
    TPlaceTableCommand* cmd = Start();
    ASSERT_NE(cmd, nullptr);
    Type(*cmd, "Название таблицы:", "Оборудование");
    TPLTable* preview = cmd->Preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->GetCell(0, 0)->IsMerged());
    EXPECT_EQ(preview->GetCell(0, 2), preview->GetCell(0, 0));
    EXPECT_EQ(VarToStr(preview->GetCellValue(0, 0)), "Оборудование");
    Type(*cmd, "Название таблицы:", "");
    EXPECT_FALSE(preview->GetCell(0, 0)->IsMerged());
    EXPECT_NE(preview->GetCell(0, 2), preview->GetCell(0, 0));
}

// A sign of the name the drawing cannot keep is named on the panel as the text editor names it,
// and the title shows "?" in its place, as the drawing keeps it.
TEST_F(TableTest, TheNameSaysWhatTheDrawingCannotKeepOfIt) {
    TPlaceTableCommand* cmd = Start();
    ASSERT_NE(cmd, nullptr);
    const TPanelText& notice = cmd->Panel().TableNameNotice;
    EXPECT_FALSE(notice.Visible);
    int shown = 0;
    cmd->Panel().OnChanged = [&shown] { ++shown; };
    Type(*cmd, "Название таблицы:", "Площадь, м²");
    EXPECT_TRUE(notice.Visible);
    EXPECT_EQ(notice.Text, UnstorableNotice("Площадь, м²"));
    EXPECT_NE(notice.Text.find("«²»"), std::string::npos) << notice.Text;
    EXPECT_GT(shown, 0) << "the view is told";
    ASSERT_NE(cmd->Preview(), nullptr);
    EXPECT_EQ(VarToStr(cmd->Preview()->GetCellValue(0, 0)), "Площадь, м?");
    DataPoint({0, 0, 0});
    ASSERT_EQ(Tables().size(), 1u);
    EXPECT_EQ(VarToStr(Tables()[0]->GetCellValue(0, 0)), "Площадь, м?");
    Type(*cmd, "Название таблицы:", "Площадь, кв. м");
    EXPECT_FALSE(notice.Visible);
    EXPECT_EQ(notice.Text, "");
}

TEST_F(TableTest, RowsAreAsHighAsTheirLinesOfTextAndMargins) {
    TFontSettings fs = TTxtStyle::DefaultSettings();
    fs.StyleName = "Мелкий";
    fs.SymbolHeight = 3.5f;
    Styles().TextStyles.AddObject(std::make_shared<TTxtStyle>("Мелкий", fs));
    auto cell = std::make_shared<TTableCellStyle>();
    cell->SetName("Ячейки");
    cell->SetTextStyle("Мелкий");
    cell->SetVerticalMargins(1);
    Styles().TableCellStyles.AddObject(cell);
    auto ts = std::make_shared<TTableStyle>();
    TTableSettings s{"Таблицы", "Ячейки", "Ячейки", "Ячейки", "Ячейки"};
    ts->SetSettings(s);
    Styles().TableStyles.AddObject(ts);
    Styles().TableStyles.SetActive("Таблицы", true);

    TPlaceTableCommand* cmd = Start();
    ASSERT_NE(cmd, nullptr);
    Type(*cmd, "Высота строк", "2");
    ASSERT_NE(cmd->Preview(), nullptr);
    EXPECT_NEAR(cmd->Preview()->GetRowHeight(2), 9, 1e-6);
    DataPoint({0, 0, 0});
    ASSERT_EQ(Tables().size(), 1u);
    EXPECT_NEAR(Tables()[0]->GetRowHeight(1), 9, 1e-6);
    // A named table style is shared with the drawing.
    EXPECT_EQ(Tables()[0]->Style()->Name(), "Таблицы");
}

// Grip drags on a table 100 wide and 100 high (origin top-left at (0, 100)): the grip, the data point
// given as an offset from the grip, the scales of the columns and rows and the origin's shift.
TEST_F(TableTest, SizeGripsScaleTheTableAndMoveItsOriginByTheirSide) {
    struct TCase {
        int grip;
        TVector3D by;
        double colScale, rowScale;
        TVector3D shift;
    };
    const TCase cases[] = {
        {8, {10, -10, 0}, 1.1, 1.1, {0, 0, 0}},
        {1, {30, 0, 0}, 0.7, 1.0, {30, 0, 0}},
        {2, {0, -20, 0}, 1.0, 0.8, {0, -20, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.grip * 1000 + c.by.x);
        auto table =
            std::make_unique<TPLTable>("", TVector3D{0, 100, 0}, TVector3F{0, 0, 1}, TVector3F{1, 0, 0}, 4, 5, 1, 25.0,
                                       std::make_shared<TTableStyle>(), cctDataRow, cctDataRow, cctDataRow, &Styles());
        for (int r = 0; r < 5; ++r) table->SetRowHeight(r, 20);
        auto* t = static_cast<TPLTable*>(Add(std::move(table)));
        ASSERT_NEAR(t->Width(), 100, 1e-9);
        ASSERT_NEAR(t->Height(), 100, 1e-9);
        std::vector<std::unique_ptr<TPLHandle>> grips;
        t->GetHandles(grips);
        TPLHandle* grip = nullptr;
        for (const auto& g : grips)
            if (g->HandleType() == htVertex && g->HIndex() == c.grip) grip = g.get();
        ASSERT_NE(grip, nullptr);
        const TVector3D at = grip->Origin();
        app().CommandManager().LaunchHandleEditor(grip, smNew, at);
        ASSERT_NE(Running("Edit Table"), nullptr);
        // A click on the grip itself is not taken.
        DataPoint(at);
        ASSERT_NE(Running("Edit Table"), nullptr);
        const std::size_t undos = UndoJournal().size();
        const TVector3D to{at.x + c.by.x, at.y + c.by.y, 0};
        MoveTo(to);
        DataPoint(to);
        EXPECT_EQ(Running("Edit Table"), nullptr);
        EXPECT_EQ(UndoJournal().size(), undos + 1);
        EXPECT_EQ(UndoJournal().back(), "Редактирование таблицы");
        EXPECT_NEAR(t->GetColumnWidth(0), 25 * c.colScale, 1e-6);
        EXPECT_NEAR(t->GetRowHeight(4), 20 * c.rowScale, 1e-6);
        EXPECT_NEAR(t->Origin().x, c.shift.x, 1e-6);
        EXPECT_NEAR(t->Origin().y, 100 + c.shift.y, 1e-6);
        const std::int32_t id = t->ID();
        Undo();
        const auto* back = static_cast<TPLTable*>(Drawing().GetElement(id));
        EXPECT_NEAR(back->GetColumnWidth(0), 25, 1e-9);
        EXPECT_NEAR(back->Origin().x, 0, 1e-9);
    }
}

TEST_F(TableTest, ARowBorderDraggedBelowTheRowTopSetsItsHeight) {
    auto table =
        std::make_unique<TPLTable>("", TVector3D{0, 60, 0}, TVector3F{0, 0, 1}, TVector3F{1, 0, 0}, 2, 3, 1, 50.0,
                                   std::make_shared<TTableStyle>(), cctDataRow, cctDataRow, cctDataRow, &Styles());
    for (int r = 0; r < 3; ++r) table->SetRowHeight(r, 20);
    auto* t = static_cast<TPLTable*>(Add(std::move(table)));
    std::vector<std::unique_ptr<TPLHandle>> grips;
    t->GetHandles(grips);
    TPLHandle* border = nullptr;
    for (const auto& g : grips)
        if (g->HandleType() == htTableCellBorderH && g->HIndex() == 1) border = g.get();
    ASSERT_NE(border, nullptr);
    app().CommandManager().LaunchHandleEditor(border, smNew, border->Origin());
    // The top of row 1 lies at y 40: a point at y 14 makes it 26 high.
    DataPoint({25, 14, 0});
    EXPECT_NEAR(t->GetRowHeight(1), 26, 1e-6);
    EXPECT_NEAR(t->GetRowHeight(0), 20, 1e-6);
    EXPECT_NEAR(t->Origin().y, 60, 1e-9);
}

// A column border dragged on a table of three columns 50 wide (left edge at x 0): the border's
// index (-1 the table's left edge), where the data point lies, then column 0's width and the origin.
TEST_F(TableTest, AColumnBorderSetsTheColumnWidthAndTheLeftEdgeMovesTheTable) {
    struct TCase {
        int border;
        double x;
        double width0, originX;
    };
    const TCase cases[] = {
        {0, 30, 30, 0},      // the right border of column 0 to x 30
        {0, -5, 50, 0},      // left of the column's own left edge: nothing changes
        {1, 120, 50, 0},     // the border of column 1 leaves column 0 alone
        {-1, 10, 40, 10},    // the left edge moved in narrows column 0 and moves the table
        {-1, -10, 60, -10},  // moved out widens it
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.border * 1000 + c.x);
        TPLTable* t = AddTable({0, 60, 0}, 3, 3, 50, 20);
        ASSERT_NE(StartFromGrip(*t, htTableCellBorderV, c.border, TVector3D{c.border < 0 ? 0.0 : 50.0, 30, 0}),
                  nullptr);
        const std::size_t undos = UndoJournal().size();
        MoveTo({c.x, 30, 0});
        DataPoint({c.x, 30, 0});
        EXPECT_EQ(Running("Edit Table"), nullptr);
        EXPECT_EQ(UndoJournal().size(), undos + 1);
        EXPECT_NEAR(t->GetColumnWidth(0), c.width0, 1e-6);
        if (c.border == 1) {
            EXPECT_NEAR(t->GetColumnWidth(1), 70, 1e-6);
        }
        EXPECT_NEAR(t->GetColumnWidth(2), 50, 1e-6);
        EXPECT_NEAR(t->Origin().x, c.originX, 1e-6);
        EXPECT_NEAR(t->Origin().y, 60, 1e-9);
    }
}

// The parts-placement grip of a table 100 wide broken into parts 30 high (origin at 0, 0): where it
// is released, then the placement and the offset.
TEST_F(TableTest, ThePartsPlacementGripChoosesTheSideAndTheOffset) {
    struct TCase {
        TVector3D at;
        TTablePartsPlacement placement;
        double offset;
    };
    const TCase cases[] = {
        {{130, -10, 0}, tppRight, 30},    // beside, 30 right of the table
        {{10, -200, 0}, tppBottom, 170},  // far below: measured from the bottom of the first part
        {{-50, -10, 0}, tppLeft, 1},      // beside on the left, within the width: the least offset
        {{10, 50, 0}, tppTop, 50},        // above the origin
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.at.x * 1000 + c.at.y);
        TPLTable* t = AddTable({0, 0, 0}, 2, 6, 50, 10);
        t->SetBreakHeight(30);
        t->SetBreakToParts(true);
        ASSERT_GT(t->PartsCount(), 1);
        TEditTableCommand* cmd = StartFromGrip(*t, htTablePartsPlacement, 0);
        ASSERT_NE(cmd, nullptr);
        MoveTo(c.at);
        ASSERT_NE(cmd->Preview(), nullptr);
        // The preview shows the placement; the table itself waits for the data point.
        EXPECT_EQ(cmd->Preview()->PartsPlacement(), c.placement);
        EXPECT_EQ(t->PartsPlacement(), tppBottom);
        DataPoint(c.at);
        EXPECT_EQ(t->PartsPlacement(), c.placement);
        EXPECT_NEAR(t->PartsOffset(), c.offset, 1e-6);
        EXPECT_EQ(UndoJournal().back(), "Редактирование таблицы");
    }
}

TEST_F(TableTest, TheBreakGripTakesAHeightOnlyBelowTheOrigin) {
    TPLTable* t = AddTable({0, 0, 0}, 2, 3, 50, 20);
    TEditTableCommand* cmd = StartFromGrip(*t, htTableBreak, 0);
    ASSERT_NE(cmd, nullptr);
    ASSERT_NE(cmd->BreakOutline(), nullptr);
    // The outline starts at the table's height.
    EXPECT_NEAR(cmd->BreakOutline()->GetVertex(1).y, -60, 1e-9);
    MoveTo({40, 15, 0});
    EXPECT_NEAR(cmd->BreakOutline()->GetVertex(1).y, -60, 1e-9);
    MoveTo({40, -25, 0});
    EXPECT_NEAR(cmd->BreakOutline()->GetVertex(1).y, -25, 1e-9);
    EXPECT_NEAR(cmd->BreakOutline()->GetVertex(2).x, 100, 1e-9);
    // The outline is drawn stippled in red over everything; lighting and depth test come back on
    // as they were.
    for (const bool lit : {true, false}) {
        GLRecorder gl;
        GLScope scope(gl);
        gl.SetInteger(GL_DEPTH_TEST, {1});
        gl.SetInteger(GL_LIGHTING, {lit ? 1 : 0});
        app().Listener().DynamicDrawEvent(&View());
        ASSERT_EQ(gl.Count("LineStipple"), 1);
        // The state each capability is left in: the last Enable or Disable of it.
        const auto leftOn = [&gl](GLenum cap) {
            bool on = true;
            for (const GLCall& c : gl.Calls())
                if ((c.Name == "Enable" || c.Name == "Disable") && !c.Args.empty() && c.Args[0] == cap)
                    on = c.Name == "Enable";
            return on;
        };
        EXPECT_EQ(leftOn(GL_LIGHTING), lit);
        EXPECT_TRUE(leftOn(GL_DEPTH_TEST));
        EXPECT_FALSE(leftOn(GL_LINE_STIPPLE));
    }
    const std::size_t undos = UndoJournal().size();
    DataPoint({40, -25, 0});
    EXPECT_NEAR(t->BreakHeight(), 25, 1e-9);
    EXPECT_EQ(UndoJournal().size(), undos + 1);
    // A data point above the origin changes nothing.
    ASSERT_NE(StartFromGrip(*t, htTableBreak, 0), nullptr);
    DataPoint({40, 15, 0});
    EXPECT_NEAR(t->BreakHeight(), 25, 1e-9);
    const std::int32_t id = t->ID();
    Undo();
    Undo();
    EXPECT_NEAR(static_cast<TPLTable*>(Drawing().GetElement(id))->BreakHeight(), 0, 1e-9);
}

// The table belongs to the drawing that was active: a drag is abandoned when another one becomes
// active, and neither drawing records a change.
TEST_F(TableTest, ADragEndsWhenTheActiveDrawingChanges) {
    TPLTable* t = AddTable({0, 100, 0}, 2, 2, 50, 30);
    const std::size_t undos = UndoJournal().size();
    TPLFile& first = Drawing();
    TPLFile& second = OpenSecondDrawing(false);
    ASSERT_NE(StartFromGrip(*t, htVertex, 8), nullptr);
    MoveTo({150, 0, 0});
    app().SetActiveFile(second.FileId());
    EXPECT_EQ(Running("Edit Table"), nullptr);
    EXPECT_TRUE(UndoJournal().empty());
    app().SetActiveFile(first.FileId());
    EXPECT_EQ(UndoJournal().size(), undos);
    EXPECT_NEAR(t->GetColumnWidth(0), 50, 1e-9);
}

}  // namespace
}  // namespace cvp::test
