// The levels manager on a headless application: the tree by name parts, the switches of levels
// and groups, renaming and regrouping, adding and deleting levels, with the views following.
#include "engine/app/document/PLFile.h"
#include "engine/elements/PLComplexElement.h"
#include "engine/forms/managers/FormLevelsManager.h"
#include "tests/engine/forms/managers/ManagersTestSupport.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>

namespace cvp::test {
namespace {

// Checks how a level name is cut into parts, then how the levels manager window turns the levels
// of a drawing into a tree and writes changes back. SetUp adds three levels below A, and Levels
// keeps their numbers, which index the level list of the file. After a change made directly on the
// file, a test calls UpdateLevelsTree before it reads the rows. Rows may be rebuilt by a change,
// so they are found again by path with RowAt. Tests that expect other windows to be told count the
// calls of App->OnChangeLevels.
TEST(LevelNameParts, CutsAtBackslashes) {
    struct TCase {
        std::string name;
        std::vector<std::string> parts;
    };
    // A backslash at the start or a doubled one leaves no empty part, but one at the end does. A
    // zero character ends the name: the length of 5 keeps the zero and the C in the string, and
    // the parts still stop at B.
    const TCase cases[] = {
        {"A\\B\\L1", {"A", "B", "L1"}},          {"\\X\\\\Y", {"X", "Y"}}, {"X\\", {"X", ""}}, {"Level 0", {"Level 0"}},
        {std::string("A\\B\0C", 5), {"A", "B"}},
    };
    for (const TCase& c : cases) EXPECT_EQ(LevelNameParts(c.name), c.parts) << c.name;
}

class LevelsManager : public ManagersTest {
protected:
    void SetUp() override {
        ManagersTest::SetUp();
        AddView();
        FileId = NewFile("levels.qvdr");
        // A and B are not levels themselves. They exist in the tree only because these names
        // contain them. Together with Level 0, which the new drawing already has, this makes four
        // levels.
        for (const char* n : {"A\\B\\L1", "A\\B\\L2", "A\\L3"}) Levels.push_back(file().AddLevel(n));
    }
    TPLFile& file() { return *App->FileByID(FileId); }
    // Takes a level number, not a row. A deleted level keeps its slot with Exist set to false, so
    // the other numbers stay valid after a deletion. The reference should not be held across
    // AddLevel, as the list may grow.
    TLevelInfo& level(int n) { return file().LevelsInfo().Levels[static_cast<std::size_t>(n)]; }
    TFormLM2& Window() {
        TFormLM2& w = Open<TFormLM2>("TFormLM2");
        w.UpdateFilesList();
        return w;
    }
    std::int32_t AddLine(int lvl) {
        auto e = Line(0, 0, 1, 1);
        // The level is set before the element is registered, so the file already receives it on
        // the right one.
        e->SetLevel(static_cast<std::uint16_t>(lvl));
        return file().RegisterElement(e);
    }
    std::int32_t FileId = -1;
    std::vector<int> Levels;  // L1, L2, L3
};

TEST_F(LevelsManager, ShowsGroupsByNameParts) {
    TFormLM2& w = Window();
    ASSERT_EQ(w.afile, &file());
    QTreeWidgetItem* a = w.RowAt({"A"});
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(TFormLM2::IsGroupRow(a));
    EXPECT_TRUE(a->font(TFormLM2::colName).bold());
    ASSERT_EQ(a->childCount(), 2);
    EXPECT_EQ(a->child(0)->text(0).toStdString(), "B");
    EXPECT_EQ(a->child(1)->text(0).toStdString(), "L3");
    QTreeWidgetItem* l1 = w.RowAt({"A", "B", "L1"});
    ASSERT_NE(l1, nullptr);
    EXPECT_EQ(TFormLM2::RowNumber(l1), Levels[0]);
    EXPECT_FALSE(l1->font(TFormLM2::colName).bold());
    EXPECT_NE(w.RowAt({"A", "B", "L2"}), nullptr);
    // L1, L2, L3 and Level 0 are counted; the groups A and B are not.
    EXPECT_EQ(w.StatusCount->text().toStdString(), "Слоев 4");
    // Element counts are of top-level elements per level.
    AddLine(Levels[2]);
    AddLine(Levels[2]);
    // The lines went straight into the file, and the counts are brought up to date when the tree
    // is.
    w.UpdateLevelsTree();
    EXPECT_EQ(w.RowAt({"A", "L3"})->text(TFormLM2::colCount).toStdString(), "2");
    // The path edit shows the focused row's path.
    w.cxListLevels->setCurrentItem(w.RowAt({"A", "B"}));
    EXPECT_EQ(w.cxButtonEdit1->text().toStdString(), "A\\B");
}

TEST_F(LevelsManager, ColumnsFitTheirHeadersAndKeepTheUsersWidths) {
    for (const char* n : {"Стены\\Наружные", "Стены\\Внутренние", "Оборудование\\Насосы"}) file().AddLevel(n);
    TFormLM2& w = Window();
    w.resize(560, 360);
    // Qt finishes a layout through the event loop, so the sizes read below would be old without
    // this call.
    QApplication::processEvents();
    QTreeWidget* t = w.cxListLevels;
    QHeaderView* h = t->header();
    // The margin counts twice, once on each side of the header text.
    const int margin = 2 * t->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    for (int c = 0; c < t->columnCount(); ++c) {
        const QString text = t->headerItem()->text(c);
        EXPECT_GE(h->sectionSize(c), h->fontMetrics().horizontalAdvance(text) + margin) << text.toStdString();
    }
    // Every column in sight as the window opens, the names whole; a wider window widens the description.
    const QAbstractItemView* view = t;
    // At 400 pixels the files list gives up width and the names are elided.
    for (int width : {400, 560, 800}) {
        w.resize(width, 360);
        QApplication::processEvents();
        // The right edge of the count column has to meet the right edge of the viewport exactly,
        // with neither a gap nor a part out of sight.
        EXPECT_EQ(h->sectionViewportPosition(TFormLM2::colCount) + h->sectionSize(TFormLM2::colCount),
                  t->viewport()->width())
            << width;
        EXPECT_EQ(t->horizontalScrollBar()->maximum(), 0) << width;
        EXPECT_EQ(w.cxListFiles->horizontalScrollBar()->maximum(), 0) << width;
        // QTreeView makes sizeHintForColumn protected while QAbstractItemView has it public, so it
        // is called through a pointer to the base class.
        const QAbstractItemView* files = w.cxListFiles;
        EXPECT_GE(w.cxListFiles->viewport()->width(), files->sizeHintForColumn(0)) << "the file names whole";
        if (width >= 560) {
            EXPECT_GE(h->sectionSize(TFormLM2::colName), view->sizeHintForColumn(TFormLM2::colName)) << width;
        }
    }
    // These two checks hold for 800 pixels, the last width of the loop.
    EXPECT_EQ(w.cxListFiles->width(), 177) << "wide enough: the files list as designed";
    EXPECT_GT(h->sectionSize(TFormLM2::colDescription), 200);
    // A refresh keeps a width the user set.
    t->setColumnWidth(TFormLM2::colDescription, 200);
    // The description column was wider than 200 a moment ago, so an update that fitted the columns
    // again would show here as another width.
    w.UpdateLevelsTree();
    EXPECT_EQ(t->columnWidth(TFormLM2::colDescription), 200);
}

TEST_F(LevelsManager, GroupSwitchesReachTheLevelsAndTheViews) {
    TFormLM2& w = Window();
    const int before = Repaints();
    w.ToggleRowVisibility(w.RowAt({"A", "B"}));
    EXPECT_GT(Repaints(), before);
    // Entry 0 of ViewVisible is the level's own switch and the following entries are its groups
    // from the inside out. For A\B\L1 entry 1 is B and entry 2 is A. Switching B off clears entry
    // 1 of L1 and L2 and leaves entry 0 alone, and GlobalDisplay goes off because one switch on
    // the path is off.
    for (int n : {Levels[0], Levels[1]}) {
        EXPECT_FALSE(level(n).ViewVisible[1]);
        EXPECT_TRUE(level(n).ViewVisible[0]);
        EXPECT_FALSE(level(n).GlobalDisplay);
    }
    EXPECT_TRUE(level(Levels[2]).GlobalDisplay);
    // Group A: entry 2 of L1 and L2, entry 1 of L3.
    w.ToggleRowVisibility(w.RowAt({"A"}));
    EXPECT_FALSE(level(Levels[0]).ViewVisible[2]);
    EXPECT_FALSE(level(Levels[2]).ViewVisible[1]);
    EXPECT_FALSE(level(Levels[2]).GlobalDisplay);
    // A level's own switch.
    w.SetAllVisible(true);
    w.ToggleRowVisibility(w.RowAt({"A", "L3"}));
    EXPECT_FALSE(level(Levels[2]).ViewVisible[0]);
    EXPECT_FALSE(level(Levels[2]).GlobalDisplay);
    EXPECT_TRUE(level(Levels[0]).GlobalDisplay);
    w.SetAllVisible(false);
    for (int n : Levels) EXPECT_FALSE(level(n).GlobalDisplay);
}

// A click on a row's check box switches the level as a click on its image does.
TEST_F(LevelsManager, TheCheckBoxSwitchesTheLevel) {
    TFormLM2& w = Window();
    QTreeWidgetItem* l3 = w.RowAt({"A", "L3"});
    ASSERT_NE(l3, nullptr);
    w.cxListLevels->setCurrentItem(l3);
    const int before = Repaints();
    // No handler of the window is called here: the changed check state makes Qt emit itemChanged,
    // and the window passes it on to the level.
    l3->setCheckState(TFormLM2::colVisible, Qt::Unchecked);
    EXPECT_FALSE(level(Levels[2]).ViewVisible[0]);
    EXPECT_FALSE(level(Levels[2]).GlobalDisplay);
    EXPECT_GT(Repaints(), before);
    EXPECT_FALSE(TFormLM2::RowVisible(w.RowAt({"A", "L3"})));
    // Looked up again, since switching may have rebuilt the tree and the old pointer could refer
    // to a deleted item.
    l3 = w.RowAt({"A", "L3"});
    l3->setCheckState(TFormLM2::colVisible, Qt::Checked);
    EXPECT_TRUE(level(Levels[2]).ViewVisible[0]);
    EXPECT_TRUE(level(Levels[2]).GlobalDisplay);
}

TEST_F(LevelsManager, DeepLevelsStoreEightSwitches) {
    const int deep = file().AddLevel("G1\\G2\\G3\\G4\\G5\\G6\\G7\\G8\\Deep");
    TFormLM2& w = Window();
    QTreeWidgetItem* g1 = w.RowAt({"G1"});
    ASSERT_NE(g1, nullptr);
    // Deep has eight groups above it and would need nine switches: entry 0 for itself, 1 for G8
    // and so on to 7 for G2. Nothing is left for G1, which counts as visible.
    EXPECT_TRUE(TFormLM2::RowVisible(g1));
    w.ToggleRowVisibility(w.RowAt({"G1", "G2"}));
    // G2 is the outermost group that still has an entry, the last of the eight.
    EXPECT_FALSE(level(deep).ViewVisible[7]);
    EXPECT_FALSE(level(deep).GlobalDisplay);
}

TEST_F(LevelsManager, RenamesLevelsAndGroups) {
    TFormLM2& w = Window();
    struct TCase {
        std::vector<std::string> row;
        std::string text;
        bool refused;
    };
    // Level 0 takes no part in the check, neither does the level renamed (its own name, or one
    // that differs only in letter case, is accepted).
    const TCase cases[] = {
        {{"A", "L3"}, "a\\b\\l1", true},
        {{"A", "L3"}, "A\\L3", false},
        {{"A", "L3"}, "A\\l3", false},
        {{"A", "l3"}, "Level 0", false},
    };
    // The cases build on each other: the third leaves the level as A\l3, which is the row the
    // fourth looks for. The first is refused because a\b\l1 equals A\B\L1 when letter case is
    // ignored.
    for (const TCase& c : cases) {
        Ui.Messages.clear();
        QTreeWidgetItem* r = w.RowAt(c.row);
        ASSERT_NE(r, nullptr) << c.text;
        // The row gets the focus before the text is set, because a change of focus fills the path
        // edit with the row's own path and would overwrite it.
        w.cxListLevels->setCurrentItem(r);
        w.cxButtonEdit1->setText(QString::fromStdString(c.text));
        w.RenameClick();
        EXPECT_EQ(Warnings().size(), c.refused ? 1u : 0u) << c.text;
        if (c.refused) {
            EXPECT_EQ(Warnings().front(), "В этом файле уже есть слой с таким именем!");
        }
    }
    // The former L3 now shares its name with level 0, as that level is left out of the check.
    EXPECT_EQ(level(Levels[2]).Name, "Level 0");

    // A group rename renames every level inside it.
    w.cxListLevels->setCurrentItem(w.RowAt({"A"}));
    w.cxButtonEdit1->setText("C");
    w.RenameClick();
    EXPECT_EQ(level(Levels[0]).Name, "C\\B\\L1");
    EXPECT_EQ(level(Levels[1]).Name, "C\\B\\L2");
    ASSERT_NE(w.cxListLevels->currentItem(), nullptr);
    // After the group rename the focus is on L1, a level inside the group, and not on a group row.
    EXPECT_EQ(TFormLM2::RowNumber(w.cxListLevels->currentItem()), Levels[0]);
    // One that would give a name another level holds is refused.
    file().AddLevel("D\\L1");
    w.UpdateLevelsTree();
    w.cxListLevels->setCurrentItem(w.RowAt({"C", "B"}));
    w.cxButtonEdit1->setText("D");
    Ui.Messages.clear();
    // The text replaces the whole path of the group, so C\B\L1 would become D\L1, the name just
    // added. The rename is refused and L1 keeps its name.
    w.RenameClick();
    EXPECT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(level(Levels[0]).Name, "C\\B\\L1");
}

TEST_F(LevelsManager, AddsALevelAfterTheLastSlot) {
    file().RemoveLevel(Levels[1]);
    TFormLM2& w = Window();
    EXPECT_EQ(w.StatusCount->text().toStdString(), "Слоев 3");
    int events = 0;
    App->OnChangeLevels = [&](TCADApplication&) { ++events; };
    w.N1Click();
    const int n = static_cast<int>(file().LevelsInfo().Levels.size()) - 1;
    // Slots 0 to 3 belong to Level 0, L1, L2 and L3. The slot of the removed L2 is not used again,
    // so the new level gets number 4 and carries it in its name. The status line still says 4,
    // because it counts existing levels and not slots.
    EXPECT_EQ(n, 4);
    EXPECT_EQ(level(n).Name, "Новый слой 4") << "named in the user's language";
    EXPECT_EQ(events, 1);
    EXPECT_EQ(w.StatusCount->text().toStdString(), "Слоев 4");
    ASSERT_NE(w.cxListLevels->currentItem(), nullptr);
    EXPECT_EQ(TFormLM2::RowNumber(w.cxListLevels->currentItem()), n);
}

TEST_F(LevelsManager, DeletesOnlyLevelsWithoutElements) {
    AddLine(Levels[2]);
    // A chain on L1 whose parts stand on L2.
    auto chain = Chain(3);
    chain->SetLevel(static_cast<std::uint16_t>(Levels[0]));
    auto& parts = dynamic_cast<TPLComplexElement&>(*chain);
    for (int i = 0; i < parts.Count(); ++i) parts.GetSubElement(i)->SetLevel(static_cast<std::uint16_t>(Levels[1]));
    // From here on the chain is reached by its id. The reference to its parts must not be used any
    // more, since the file may have taken the element over.
    const std::int32_t chainId = file().RegisterElement(chain);
    TFormLM2& w = Window();
    int events = 0;
    App->OnChangeLevels = [&](TCADApplication&) { ++events; };

    struct TCase {
        std::vector<std::vector<std::string>> rows;
        const char* warning;
    };
    const TCase refused[] = {
        {{{"A", "L3"}}, "Операция отменена. Удаляемый слой или вложенный слой содержит элементы"},
        {{{"A"}}, "Операция отменена. Удаляемый слой или вложенный слой содержит элементы"},
        {{{"A", "B", "L2"}, {"A", "L3"}}, "Операция отменена. Удаляемые слои содержат элементы"},
    };
    // L3 holds a line and blocks each case: alone, inside group A, where L1 with its chain is in
    // the way too, or beside L2. The last case shows that one occupied level stops the whole
    // deletion, since L2 can be deleted by itself further down. The wording differs when several
    // rows are selected.
    for (const TCase& c : refused) {
        Ui.Messages.clear();
        // The deletion acts on the selected rows, so rows left over from the previous case would
        // be added to this one.
        w.cxListLevels->clearSelection();
        for (const auto& r : c.rows) w.RowAt(r)->setSelected(true);
        w.N2Click();
        ASSERT_EQ(Warnings().size(), 1u);
        EXPECT_EQ(Warnings().front(), c.warning);
    }
    for (int n : Levels) EXPECT_TRUE(level(n).Exist);
    EXPECT_EQ(events, 0);

    // L2 holds only parts of the chain: they move to the chain's level and the level goes.
    Ui.Messages.clear();
    w.cxListLevels->clearSelection();
    w.RowAt({"A", "B", "L2"})->setSelected(true);
    w.N2Click();
    EXPECT_TRUE(Warnings().empty());
    EXPECT_FALSE(level(Levels[1]).Exist);
    EXPECT_EQ(w.RowAt({"A", "B", "L2"}), nullptr);
    EXPECT_EQ(events, 1);
    // The chain is read back from the file as an object of its own, so the check sees what is
    // stored after the deletion. Its parts are fetched by their own ids in the same way.
    std::unique_ptr<TPLElement> stored = file().getElementFromFile(chainId);
    auto* c = dynamic_cast<TPLComplexElement*>(stored.get());
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->Count(), 3);
    for (int i = 0; i < c->Count(); ++i) {
        std::unique_ptr<TPLElement> part = file().getElementFromFile(c->GetSubElementID(i));
        ASSERT_NE(part, nullptr);
        // The chain stands on L1, so its parts have to end up there; left on L2 they would point
        // to a level that no longer exists.
        EXPECT_EQ(part->Level(), Levels[0]);
    }
}

TEST_F(LevelsManager, ActiveLevelFollows) {
    TFormLM2& w = Window();
    file().LevelsInfo().ActiveLevel = static_cast<std::uint16_t>(Levels[1]);
    // Removes the level that is active at this moment. After the tree is updated the active level
    // has to be 0 and not the number of a deleted one.
    file().RemoveLevel(Levels[1]);
    w.UpdateLevelsTree();
    EXPECT_EQ(file().LevelsInfo().ActiveLevel, 0);
    int events = 0;
    App->OnChangeLevels = [&](TCADApplication&) { ++events; };
    w.cxListLevels->setCurrentItem(w.RowAt({"A", "L3"}));
    w.C1Click();
    EXPECT_EQ(file().LevelsInfo().ActiveLevel, Levels[2]);
    EXPECT_EQ(w.StatusActive->text().toStdString(), "Активный слой: A\\L3");
    EXPECT_EQ(events, 1);
    // A description typed into the row is stored.
    w.SetDescription("стены");
    EXPECT_EQ(level(Levels[2]).Description, "стены");
}

TEST_F(LevelsManager, FollowsTheOpenFiles) {
    TFormLM2& w = Window();
    const std::int32_t other = NewFile("other.qvdr");
    EXPECT_EQ(w.cxListFiles->topLevelItemCount(), 2);
    // While shown the window keeps the file the user chose.
    EXPECT_EQ(w.afile, &file());
    App->CloseFile(FileId, true, true, true);
    EXPECT_EQ(w.cxListFiles->topLevelItemCount(), 1);
    // The window holds a plain pointer to the file it shows, so it has to let go of a closed one.
    // It turns to the one file that is left.
    EXPECT_EQ(w.afile, App->FileByID(other));
}

TEST_F(LevelsManager, ShowsTheLevelsOfADrawingClosedAndOpenedAgainWhileItStaysOpen) {
    TFormLM2& w = Window();
    // The name is copied while the file is open, because FileId no longer leads to it after the
    // close.
    const std::string path = file().FileName();
    // Saving puts the three levels on disk; without it the reopened drawing would not have them.
    App->SaveFile(FileId);
    App->CloseFile(FileId, true, true, true);
    EXPECT_EQ(w.afile, nullptr);
    EXPECT_EQ(w.cxListLevels->topLevelItemCount(), 0);
    const std::int32_t again = App->OpenFile(path, false, false, false);
    ASSERT_GE(again, 0);
    // Without "Обновить": the window follows the drawing that became active.
    EXPECT_EQ(w.afile, App->FileByID(again));
    EXPECT_NE(w.RowAt({"A", "B", "L1"}), nullptr);
    EXPECT_NE(w.RowAt({"A", "L3"}), nullptr);
    EXPECT_EQ(w.StatusFile->text().toStdString(), "Файл: levels.qvdr");
}

}  // namespace
}  // namespace cvp::test
