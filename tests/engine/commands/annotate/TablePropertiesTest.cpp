// "Edit TableProperties" and its dialog: cells selected through the table's grips, rows and columns
// added and deleted, cells merged and split, the table's and the cells' settings, each change one
// undo step; what the dialog shows for a selection.
#include "tests/engine/commands/annotate/AnnotateSupport.h"

#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/cells/PLTableCell.h"
#include "engine/commands/annotate/CommandSupport.h"
#include "engine/commands/annotate/FormTableProperties.h"
#include "engine/commands/annotate/TablePropertiesCommand.h"
#include "engine/commands/annotate/TextCommands.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/elements/PLHandle.h"
#include "engine/elements/PLLine.h"
#include "engine/forms/styles/StyleControls.h"
#include "engine/views/CalcEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>

namespace cvp::test {
namespace {

class TablePropertiesTest : public AnnotateTest {
protected:
    void SetUp() override {
        AnnotateTest::SetUp();
        app().CommandManager().OnChangeInfoMessage = [this](const std::string& s) {
            if (!s.empty()) Infos.push_back(s);
        };
    }
    // The table selected as a click selects it: the command starts from the selection.
    TEditTablePropertiesCommand* Select(TPLElement* e) {
        TElementsArray list{e};
        app().ElementsManager().SelectListedElements(&list, {e->ElementType()}, {}, smNew);
        app().ClearHandles();
        app().FetchHandles(e->ID());
        app().ChangeContentSelection(1);
        return Command();
    }
    TEditTablePropertiesCommand* Command() const {
        return RunningAs<TEditTablePropertiesCommand>("Edit TableProperties");
    }
    TPLHandle* Grip(THandleType kind, int index) {
        for (const auto& h : app().Handles)
            if (h->HandleType() == kind && h->HIndex() == index) return h.get();
        return nullptr;
    }
    // A click on the grip with the selection mode.
    void Click(THandleType kind, int index, TSelectionMode sm = smNew) {
        TPLHandle* g = Grip(kind, index);
        ASSERT_NE(g, nullptr) << kind << " " << index;
        app().CommandManager().LaunchHandleEditor(g, sm, g->Origin());
    }
    void ClickCell(const TPLTable& t, int row, int column, TSelectionMode sm = smNew) {
        Click(htTableCell, row * t.ColumnsNumber() + column, sm);
    }
    TTablePropertiesForm* OpenDialog() {
        Click(htElementProperties, 0);
        TTablePropertiesForm* d = TTablePropertiesForm::Of(app(), false);
        EXPECT_TRUE(d && d->isVisible());
        return d;
    }
    // A value entered in a calculator edit, as the user types it and leaves the edit.
    static void Enter(TCalcEdit& e, const char* text) {
        e.Edit()->setText(text);
        e.Edit()->setModified(true);
        Q_EMIT e.Edit()->editingFinished();
    }
    TPLTable* Current(std::int32_t id) { return static_cast<TPLTable*>(Drawing().GetElement(id)); }
    std::vector<std::string> Infos;
};

TEST_F(TablePropertiesTest, WithNothingSelectedTheLastRowAndColumnAreDeleted) {
    TPLTable* t = AddTable({0, 60, 0}, 3, 3, 50, 20);
    TEditTablePropertiesCommand* cmd = Select(t);
    ASSERT_NE(cmd, nullptr);
    // It runs beside the active command.
    EXPECT_NE(Active(), cmd);
    EXPECT_TRUE(cmd->CanDeleteRows());
    TTablePropertiesForm* d = OpenDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle().toStdString(), "Редактирование таблицы");
    EXPECT_EQ(d->ceTableWidth->Edit()->text(), "150");
    EXPECT_EQ(d->ceTableHeight->Edit()->text(), "60");
    EXPECT_TRUE(d->btnDeleteRow->isEnabled());
    EXPECT_FALSE(d->btnMergeCells->isEnabled());
    t->SetRowHeight(2, 30);
    const std::size_t undos = UndoJournal().size();
    d->btnDeleteRow->click();
    EXPECT_EQ(t->RowsNumber(), 2);
    EXPECT_NEAR(t->Height(), 40, 1e-9);
    d->btnDeleteColumn->click();
    EXPECT_EQ(t->ColumnsNumber(), 2);
    EXPECT_EQ(UndoJournal().size(), undos + 2);
    EXPECT_EQ(UndoJournal().back(), "Редактирование таблицы");
    EXPECT_EQ(d->ceTableWidth->Edit()->text(), "100");

    // Another table starts without marks; one of a single row cannot lose it.
    TPLTable* single = AddTable({0, 200, 0}, 2, 1, 50, 20);
    ASSERT_EQ(Select(single), cmd);
    EXPECT_FALSE(cmd->CanDeleteRows());
    EXPECT_FALSE(d->btnDeleteRow->isEnabled());
    EXPECT_EQ(d->ceTableWidth->Edit()->text(), "100");
}

TEST_F(TablePropertiesTest, RowAndColumnGripsMarkCellsThatTheActionsFollow) {
    TPLTable* t = AddTable({0, 100, 0}, 3, 4, 50, 20);
    for (int r = 0; r < 4; ++r) t->SetRowHeight(r, 20 + r);
    TEditTablePropertiesCommand* cmd = Select(t);
    ASSERT_NE(cmd, nullptr);
    TTablePropertiesForm* d = OpenDialog();
    ASSERT_NE(d, nullptr);
    Click(htTableRow, 1);
    Click(htTableRow, 3, smAdd);
    EXPECT_EQ(cmd->Cells().size(), 6u);
    EXPECT_TRUE(cmd->Marked(1, 0) && cmd->Marked(3, 2) && !cmd->Marked(0, 0));
    EXPECT_TRUE(Grip(htTableCell, 3 * 3 + 2)->Selected());
    d->btnDeleteRow->click();
    ASSERT_EQ(t->RowsNumber(), 2);
    EXPECT_NEAR(t->GetRowHeight(0), 20, 1e-9);
    EXPECT_NEAR(t->GetRowHeight(1), 22, 1e-9);
    EXPECT_TRUE(cmd->Cells().empty());

    // Every row marked: no row may go.
    Click(htTable, 0);
    EXPECT_EQ(cmd->Cells().size(), 6u);
    EXPECT_FALSE(d->btnDeleteRow->isEnabled());
    EXPECT_FALSE(d->btnDeleteColumn->isEnabled());

    // A row is inserted before the first marked row; the marks move down with their cells.
    Click(htTableRow, 1);
    d->btnAddRow->click();
    ASSERT_EQ(t->RowsNumber(), 3);
    EXPECT_NEAR(t->GetRowHeight(2), 22, 1e-9);
    EXPECT_TRUE(cmd->Marked(2, 0) && !cmd->Marked(1, 0));
    EXPECT_TRUE(Grip(htTableCell, 2 * 3)->Selected());
    EXPECT_FALSE(Grip(htTableCell, 1 * 3)->Selected());
    // A column before the first marked column.
    Click(htTableColumn, 2);
    d->btnAddColumn->click();
    ASSERT_EQ(t->ColumnsNumber(), 4);
    EXPECT_TRUE(cmd->Marked(0, 3) && !cmd->Marked(0, 2));
    EXPECT_EQ(cmd->Cells().size(), 3u);
    // With nothing marked a column is appended.
    Click(htTableColumn, 3, smSubtract);
    EXPECT_TRUE(cmd->Cells().empty());
    d->btnAddColumn->click();
    EXPECT_EQ(t->ColumnsNumber(), 5);
}

TEST_F(TablePropertiesTest, CellsMergeIntoOneAndSplitBackAllSelected) {
    TPLTable* t = AddTable({0, 100, 0}, 4, 4, 30, 10);
    TEditTablePropertiesCommand* cmd = Select(t);
    ASSERT_NE(cmd, nullptr);
    TTablePropertiesForm* d = OpenDialog();
    ASSERT_NE(d, nullptr);
    ClickCell(*t, 0, 0);
    ClickCell(*t, 0, 1, smAdd);
    EXPECT_TRUE(d->btnMergeCells->isEnabled());
    // A rectangle with a hole cannot merge.
    ClickCell(*t, 1, 1, smAdd);
    EXPECT_FALSE(cmd->CanMerge());
    EXPECT_FALSE(d->btnMergeCells->isEnabled());
    ClickCell(*t, 1, 0, smAdd);
    ASSERT_TRUE(d->btnMergeCells->isEnabled());
    const std::size_t undos = UndoJournal().size();
    d->btnMergeCells->click();
    EXPECT_EQ(UndoJournal().size(), undos + 1);
    TPLTableCell* merged = t->GetCell(0, 0);
    ASSERT_TRUE(merged->IsMerged());
    EXPECT_EQ(t->GetCell(1, 1), merged);
    ASSERT_EQ(cmd->Cells().size(), 1u);
    EXPECT_EQ(cmd->Cells()[0], merged);
    EXPECT_TRUE(d->btnSplitCells->isEnabled());

    // A range holding a merged cell: the cell is split first, then the whole range merges.
    ClickCell(*t, 0, 2, smAdd);
    ClickCell(*t, 1, 2, smAdd);
    ASSERT_TRUE(cmd->CanMerge());
    d->btnMergeCells->click();
    merged = t->GetCell(0, 0);
    EXPECT_EQ(merged->ColumnsNumber(), 3);
    EXPECT_EQ(merged->RowsNumber(), 2);
    EXPECT_EQ(t->GetCell(1, 2), merged);
    EXPECT_EQ(cmd->Cells().size(), 1u);

    // Splitting the 2 x 3 cell leaves all six cells selected.
    d->btnSplitCells->click();
    EXPECT_FALSE(t->GetCell(0, 0)->IsMerged());
    EXPECT_EQ(cmd->Cells().size(), 6u);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_TRUE(Grip(htTableCell, r * 4 + c)->Selected()) << r << c;
    EXPECT_FALSE(Grip(htTableCell, 3)->Selected());
    EXPECT_EQ(UndoJournal().size(), undos + 3);
    const std::int32_t id = t->ID();
    Undo();
    EXPECT_EQ(Current(id)->GetCell(1, 2), Current(id)->GetCell(0, 0));
}

TEST_F(TablePropertiesTest, TheTableWidthScalesTheColumnsAndWithTheLockTheRows) {
    TPLTable* t = AddTable({0, 50, 0}, 2, 2, 50, 25);
    const std::int32_t id = t->ID();
    ASSERT_NE(Select(t), nullptr);
    TTablePropertiesForm* d = OpenDialog();
    ASSERT_NE(d, nullptr);
    const std::size_t undos = UndoJournal().size();
    Enter(*d->ceTableWidth, "150");
    EXPECT_NEAR(t->GetColumnWidth(1), 75, 1e-9);
    EXPECT_NEAR(t->GetRowHeight(1), 25, 1e-9);
    EXPECT_EQ(UndoJournal().size(), undos + 1);
    Undo();
    t = Current(id);
    EXPECT_NEAR(t->GetColumnWidth(1), 50, 1e-9);
    // The lock box itself changes nothing.
    d->chbxLockAspect->click();
    EXPECT_EQ(UndoJournal().size(), undos);
    Enter(*d->ceTableWidth, "150");
    EXPECT_NEAR(t->GetColumnWidth(0), 75, 1e-9);
    EXPECT_NEAR(t->GetRowHeight(0), 37.5, 1e-9);
    // A value the table already has opens no undo step.
    Enter(*d->ceTableHeight, "75");
    EXPECT_EQ(UndoJournal().size(), undos + 1);

    // Breaking into parts takes the parts height, offset and placement from the dialog.
    Enter(*d->cePartsHeight, "40");
    EXPECT_FALSE(t->BreakToParts());
    EXPECT_NEAR(t->BreakHeight(), 40, 1e-9);
    d->cbxPartsPlacement->setCurrentIndex(tppRight);
    d->gbxBreak->setChecked(true);
    Q_EMIT d->gbxBreak->clicked(true);
    EXPECT_TRUE(t->BreakToParts());
    EXPECT_EQ(t->PartsPlacement(), tppRight);
    EXPECT_GT(t->PartsCount(), 1);

    // A cells height for the selected row only.
    Click(htTableRow, 1);
    Enter(*d->ceCellsHeight, "12");
    d->btnSetCellsHeight->click();
    EXPECT_NEAR(t->GetRowHeight(1), 12, 1e-9);
    EXPECT_NEAR(t->GetRowHeight(0), 37.5, 1e-9);
}

TEST_F(TablePropertiesTest, AnAttributeOfCellsInANamedStyleGoesIntoPrivateCopies) {
    auto named = std::make_shared<TTableCellStyle>();
    named->SetName("Шапка");
    Styles().TableCellStyles.AddObject(named);
    TPLTable* t = AddTable({0, 60, 0}, 3, 3, 50, 20);
    t->BeginUpdate();
    for (int c = 0; c < 3; ++c) t->GetCell(0, c)->SetCellStyle(Styles().GetTableCellStyle("Шапка"));
    t->EndUpdate();
    ASSERT_NE(Select(t), nullptr);
    TTablePropertiesForm* d = OpenDialog();
    ASSERT_NE(d, nullptr);
    ClickCell(*t, 0, 0);
    ClickCell(*t, 0, 1, smAdd);
    // Two cells sharing the named style show its name.
    EXPECT_EQ(d->cbxCellsStyle->currentText().toStdString(), "Шапка");
    const TVerticalAlignment before = named->VertAlignment();
    ASSERT_NE(before, vaTop);
    d->btnAlignV[vaTop]->click();
    EXPECT_EQ(t->GetCell(0, 0)->VertAlignment(), vaTop);
    EXPECT_EQ(t->GetCell(0, 1)->VertAlignment(), vaTop);
    EXPECT_TRUE(t->GetCell(0, 0)->CellStyle()->Name().empty());
    EXPECT_NE(t->GetCell(0, 0)->CellStyle(), t->GetCell(0, 1)->CellStyle());
    EXPECT_EQ(Styles().GetTableCellStyle("Шапка")->VertAlignment(), before);
    EXPECT_EQ(t->GetCell(0, 2)->CellStyle(), Styles().GetTableCellStyle("Шапка"));
    EXPECT_TRUE(d->btnAlignV[vaTop]->isChecked());

    // A cell style chosen in the list goes to the cells; "<без стиля>" fills the controls from
    // the default style.
    d->cbxCellsStyle->setCurrentIndex(d->cbxCellsStyle->findText("Шапка"));
    d->CellsStyleChosen(d->cbxCellsStyle->currentIndex());
    EXPECT_EQ(t->GetCell(0, 0)->CellStyle(), Styles().GetTableCellStyle("Шапка"));
    d->CellsStyleChosen(0);
    EXPECT_TRUE(d->btnAlignV[TTableCellStyle().VertAlignment()]->isChecked());
    EXPECT_TRUE(t->GetCell(0, 0)->CellStyle()->Name().empty());
    EXPECT_NE(t->GetCell(0, 0)->CellStyle(), Styles().GetTableCellStyle(""));
}

TEST_F(TablePropertiesTest, TheDialogShowsWhatTheSelectedCellsShare) {
    AddTextStyle("Мелкий", 3.5f);
    auto named = std::make_shared<TTableCellStyle>();
    named->SetName("Ячейки");
    named->SetTextStyle("Мелкий");
    Styles().TableCellStyles.AddObject(named);
    TPLTable* t = AddTable({0, 60, 0}, 2, 3, 50, 20);
    t->BeginUpdate();
    t->GetRow(0)->SetCellsType(cctTitleRow);
    t->GetRow(1)->SetCellsType(cctHeaderRow);
    t->SetColumnWidth(1, 70);
    auto own = std::make_shared<TTableCellStyle>();
    own->SetTextStyle("Мелкий");
    t->GetCell(2, 0)->SetCellStyle(own);
    t->GetCell(2, 1)->SetCellStyle(Styles().GetTableCellStyle("Ячейки"));
    for (int c = 0; c < 2; ++c) {
        t->GetCell(0, c)->SetHorizontalMargins(0);
        t->GetCell(0, c)->SetVerticalMargins(0);
    }
    t->EndUpdate();
    ASSERT_NE(Select(t), nullptr);
    TTablePropertiesForm* d = OpenDialog();
    ASSERT_NE(d, nullptr);

    // One cell of the first row above a header row: the row may be a title or a header.
    ClickCell(*t, 0, 0);
    ASSERT_TRUE(d->cbxRowType->isEnabled());
    ASSERT_EQ(d->cbxRowType->count(), 2);
    EXPECT_EQ(d->cbxRowType->itemText(0).toStdString(), "Название");
    EXPECT_EQ(d->cbxRowType->itemText(1).toStdString(), "Заголовок");
    EXPECT_EQ(d->cbxRowType->currentIndex(), 0);
    EXPECT_EQ(d->ceCellsWidth->Edit()->text(), "50");
    // Two cells of different widths: the width is mixed; margins of 0 show empty too.
    ClickCell(*t, 0, 1, smAdd);
    EXPECT_TRUE(d->ceCellsWidth->Edit()->text().isEmpty());
    EXPECT_EQ(d->ceCellsHeight->Edit()->text(), "20");
    EXPECT_TRUE(d->ceCellsMarginsH->Edit()->text().isEmpty());
    // Over two rows the row kind is not offered.
    ClickCell(*t, 1, 0, smAdd);
    EXPECT_FALSE(d->cbxRowType->isEnabled());
    EXPECT_EQ(d->cbxRowType->currentIndex(), -1);
    // Different cell styles with one text style: no style name, the common text style.
    ClickCell(*t, 2, 0);
    ClickCell(*t, 2, 1, smAdd);
    EXPECT_EQ(d->cbxCellsStyle->currentIndex(), -1);
    EXPECT_EQ(d->cbxTextStyle->currentText().toStdString(), "Мелкий");
    // Nothing selected: the cell controls have nothing to change.
    ClickCell(*t, 2, 0, smSubtract);
    ClickCell(*t, 2, 1, smSubtract);
    EXPECT_FALSE(d->chbxWordWrap->isEnabled());
}

TEST_F(TablePropertiesTest, MarginsAndBordersReachTheSelectedCells) {
    TPLTable* t = AddTable({0, 60, 0}, 2, 2, 50, 30);
    ASSERT_NE(Select(t), nullptr);
    TTablePropertiesForm* d = OpenDialog();
    ASSERT_NE(d, nullptr);
    Click(htTable, 0);
    const std::size_t undos = UndoJournal().size();
    // A negative margin is taken as its size.
    Enter(*d->ceCellsMarginsH, "-2");
    EXPECT_EQ(d->ceCellsMarginsH->Edit()->text(), "2");
    EXPECT_FLOAT_EQ(t->GetCell(1, 1)->HorizontalMargins(), 2);
    EXPECT_EQ(UndoJournal().size(), undos + 1);

    d->btnBorders[7]->click();  // no borders
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(d->cs.OutsideBorders[i].Enable) << i;
    EXPECT_FALSE(t->GetCell(0, 0)->GetOutBrdrAttr(0).Enable);
    EXPECT_FALSE(t->GetCell(0, 0)->GetInsBrdrAttr(1).Enable);
    EXPECT_TRUE(t->Borders().empty());
    // The left border again, in the colour picked for borders.
    d->ccbBordersColor->PickIndex(3);
    d->btnBorders[3]->click();
    EXPECT_TRUE(d->cs.OutsideBorders[0].Enable);
    EXPECT_FALSE(d->cs.OutsideBorders[1].Enable);
    const TCellBorderAttr& left = t->GetCell(1, 0)->GetOutBrdrAttr(0);
    EXPECT_TRUE(left.Enable);
    EXPECT_EQ(left.Attr.Color, 3);
    EXPECT_EQ(left.Attr.LineStyle, 0xFFFF);
    // Drawn opaque: a border applied with the dialog's defaults shows.
    EXPECT_FLOAT_EQ(left.Attr.AlphaValue, 1.0f);
    ASSERT_FALSE(t->Borders().empty());
    for (const TPLLine* line : t->Borders()) {
        EXPECT_FLOAT_EQ(line->DisplayHeader().AlphaValue, 1.0f);
        EXPECT_EQ(line->DisplayHeader().Color, 3);
    }
    EXPECT_EQ(UndoJournal().size(), undos + 3);
}

TEST_F(TablePropertiesTest, ASecondClickOnTheOnlySelectedCellEditsItsText) {
    TPLTable* t = AddTable({0, 60, 0}, 2, 2, 50, 30);
    t->SetCellValue(1, 1, TVariant(std::string("Насос")));
    TEditTablePropertiesCommand* cmd = Select(t);
    ASSERT_NE(cmd, nullptr);
    ClickCell(*t, 0, 0);
    ClickCell(*t, 0, 1, smAdd);
    // With a second cell selected the click makes that cell the only one.
    ClickCell(*t, 0, 1);
    EXPECT_EQ(Running("Edit Text"), nullptr);
    EXPECT_EQ(cmd->Cells().size(), 1u);
    ClickCell(*t, 1, 1);
    ClickCell(*t, 1, 1);
    auto* edit = RunningAs<TEditTextCommand>("Edit Text");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Chosen(), t->GetCell(1, 1)->Text());
    EXPECT_EQ(Command(), cmd);
}

TEST_F(TablePropertiesTest, TheCommandEndsWithTheTableSelectionAndRefusesOtherDrawings) {
    TPLTable* t = AddTable({0, 60, 0}, 2, 2, 50, 30);
    TPLElement* line = AddLine({0, -50, 0}, {100, -50, 0});
    ASSERT_NE(Select(t), nullptr);
    ASSERT_NE(OpenDialog(), nullptr);
    Select(line);
    EXPECT_EQ(Command(), nullptr);
    TTablePropertiesForm* d = TTablePropertiesForm::Of(app(), false);
    EXPECT_FALSE(d->isVisible());
    // The dialog's reports no longer reach the command that is gone.
    d->btnAddRow->click();
    EXPECT_EQ(t->RowsNumber(), 2);

    // A table of another drawing is not edited through the active one.
    TPLFile& second = OpenSecondDrawing(false);
    std::unique_ptr<TPLElement> e =
        std::make_unique<TPLTable>("", TVector3D{}, TVector3F{0, 0, 1}, TVector3F{1, 0, 0}, 2, 2, 1, 50.0,
                                   std::make_shared<TTableStyle>(), cctDataRow, cctDataRow, cctDataRow, &Styles());
    TPLElement* other = second.GetElement(second.RegisterElement(e));
    app().CommandManager().LaunchOnSelectCommand(other);
    EXPECT_EQ(Command(), nullptr);
    ASSERT_FALSE(Infos.empty());
    EXPECT_EQ(Infos.back(), NotInActiveFile);

    // Keyed in without a table it has nothing to edit.
    KeyIn("Edit TableProperties");
    EXPECT_EQ(Command(), nullptr);

    // The active drawing changing ends it.
    ASSERT_NE(Select(t), nullptr);
    app().SetActiveFile(second.FileId());
    EXPECT_EQ(Command(), nullptr);
}

// An undo renews the table object; the command follows it by its id.
TEST_F(TablePropertiesTest, ChangesAfterAnUndoGoToTheTableAsItIsNow) {
    const std::int32_t id = RegisterNewElement(
        Drawing(), "Создание таблицы",
        std::make_unique<TPLTable>("", TVector3D{0, 60, 0}, TVector3F{0, 0, 1}, TVector3F{1, 0, 0}, 2, 2, 1, 50.0,
                                   std::make_shared<TTableStyle>(), cctDataRow, cctDataRow, cctDataRow, &Styles()));
    TPLTable* t = Current(id);
    TEditTablePropertiesCommand* cmd = Select(t);
    ASSERT_NE(cmd, nullptr);
    TTablePropertiesForm* d = OpenDialog();
    ASSERT_NE(d, nullptr);
    ClickCell(*t, 0, 0);
    const THorizontalAlignment before = t->GetCell(0, 0)->HorAlignment();
    const THorizontalAlignment a = before == haRight ? haLeft : haRight, b = before == haCenter ? haLeft : haCenter;
    d->btnAlignH[a]->click();
    EXPECT_EQ(t->GetCell(0, 0)->HorAlignment(), a);
    Undo();
    ASSERT_EQ(Command(), cmd);
    EXPECT_EQ(Current(id)->GetCell(0, 0)->HorAlignment(), before);
    d->btnAlignH[b]->click();
    EXPECT_EQ(Current(id)->GetCell(0, 0)->HorAlignment(), b);
    EXPECT_EQ(Current(id)->GetCell(1, 1)->HorAlignment(), before);
    // Undo of the table's placement: nothing is left to edit.
    Undo();
    Undo();
    ASSERT_FALSE(Drawing().ElementExist(id));
    d->btnAddRow->click();
    EXPECT_FALSE(Drawing().ElementExist(id));
}

}  // namespace
}  // namespace cvp::test
