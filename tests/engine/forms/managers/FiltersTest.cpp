// The default element filters and the dynamic filter window on a drawing of rooms: values and
// texts of each filter, the idle executor of the filter tasks, the tree, visibility, selection,
// stepping, level names after the tree and the tree as text.
#include "engine/app/application/PFilters.h"
#include "engine/app/document/PLFile.h"
#include "engine/elements/ElementTree.h"
#include "engine/forms/managers/DefaultFilters.h"
#include "engine/forms/managers/FormDynamicFilter.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLSlab.h"
#include "tests/engine/forms/managers/ManagersTestSupport.h"
#include "tests/support/WaitFor.h"

#include <QAbstractEventDispatcher>
#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>

#include <fstream>
#include <map>

namespace cvp::test {
namespace {

// Four rooms as the demo drawing has them: four walls of colour 0 each and a box of colour 1 to 4.
bool WriteRooms(const std::string& path) {
    TPLFile file(ft3D);
    for (int r = 0; r < 4; ++r) {
        const double x = (r % 2) * 6.0, y = (r / 2) * 4.0;
        const double walls[4][4] = {
            {x, y, x + 6, y}, {x + 6, y, x + 6, y + 4}, {x + 6, y + 4, x, y + 4}, {x, y + 4, x, y}};
        for (const auto& s : walls) {
            std::unique_ptr<TPLElement> line = std::make_unique<TPLLine>(s[0], s[1], 0, s[2], s[3], 0);
            line->SetColor(0);
            file.RegisterElement(line);
        }
        auto slab = std::make_unique<TPLSlab>();
        slab->SetParams({x + 3, y + 2, 0}, {0, 0, 1}, {1, 0, 0}, 1.5, 1, 1.5, 1, 1, 0, 0, true);
        slab->SetColor(static_cast<std::uint8_t>(1 + r));
        std::unique_ptr<TPLElement> e = std::move(slab);
        file.RegisterElement(e);
    }
    return file.SaveToFile(path);
}

class Filters : public ManagersTest {
protected:
    void SetUp() override {
        ManagersTest::SetUp();
        RegisterDefaultFilters(*App);
        const std::string demo = Dir.Path("files/demo.qvdr");
        // Four rooms: sixteen walls of colour 0 and four boxes of colours 1 to 4.
        ASSERT_TRUE(WriteRooms(demo));
        Demo = App->OpenFile(demo, false, false, false);
        ASSERT_GE(Demo, 0);
        App->SetActiveFile(Demo);
    }
    TPLFile& demo() { return *App->FileByID(Demo); }
    TPFilterList& list() { return *App->FilterList(); }
    TPFilter& filter(const std::string& name) {
        for (std::int32_t id = 0; id < 8; ++id)
            if (list().FilterByID(id) && list().FilterByID(id)->Name == name) return *list().FilterByID(id);
        ADD_FAILURE() << name;
        return *list().FilterByID(0);
    }
    TPLElement* first(TElementType kind) {
        std::int32_t id = 0;
        for (bool more = demo().FirstElement(id, false); more; more = demo().NextElement(id, false))
            if (TPLElement* e = demo().GetElement(id); e && e->ElementType() == kind) return e;
        return nullptr;
    }
    TDynamicFilterForm& Window() { return Open<TDynamicFilterForm>("TDynamicFilterForm"); }
    // The rows below a row by their text.
    static std::map<std::string, QTreeWidgetItem*> Children(QTreeWidgetItem* row) {
        std::map<std::string, QTreeWidgetItem*> out;
        for (int i = 0; row && i < row->childCount(); ++i) out[row->child(i)->text(0).toStdString()] = row->child(i);
        return out;
    }
    std::int32_t Demo = -1;
};

TEST_F(Filters, RegisteredInTheirOrderUnderDefault) {
    const char* names[] = {"Файлы", "ID", "ID в модели", "Слои", "Классы", "AppCode", "Цвет", "Стиль линии"};
    for (std::int32_t id = 0; id < 8; ++id) {
        ASSERT_NE(list().FilterByID(id), nullptr);
        EXPECT_EQ(list().FilterByID(id)->Name, names[id]);
        EXPECT_EQ(list().FilterByID(id)->Category, "Default");
    }
    ASSERT_EQ(list().Categories().count("Default"), 1u);
    EXPECT_EQ(list().Categories().at("Default").size(), 8u);
}

TEST_F(Filters, ValuesAndTexts) {
    TPLElement* wall = first(etLine);
    TPLElement* box = first(etSlab);
    ASSERT_TRUE(wall && box);
    wall->SetLineStyle(0x1234);
    struct TCase {
        const char* filter;
        TPLElement* element;
        bool has;
        TVariant value;
        std::string text;
    };
    const TCase cases[] = {
        {"Файлы", wall, true, TVariant(Demo), "demo.qvdr"},
        {"ID", wall, true, TVariant(wall->ID()), std::to_string(wall->ID())},
        {"ID в модели", box, false, {}, ""},
        {"Слои", wall, true, TVariant("Level 0"), "Level 0"},
        {"Классы", box, true, TVariant(int(etSlab)), ElementTypeDisplayName(etSlab)},
        {"AppCode", wall, true, TVariant(""), ""},
        {"Цвет", box, true, TVariant(int(box->DisplayHeader().Color)), std::to_string(box->DisplayHeader().Color)},
        {"Стиль линии", box, true, TVariant(0xFFFF), "Solid"},
        {"Стиль линии", wall, true, TVariant(0x1234), "Неизвестный"},
    };
    for (const TCase& c : cases) {
        TVariant v;
        std::string text;
        EXPECT_EQ(filter(c.filter).FilterValue(*c.element, v, text), c.has) << c.filter;
        if (!c.has) continue;
        EXPECT_EQ(VarCompare(v, c.value), 0) << c.filter;
        EXPECT_EQ(text, c.text) << c.filter;
        EXPECT_TRUE(filter(c.filter).TestElement(*c.element, c.value)) << c.filter;
    }
    // The kind compares equal to the same number held otherwise; another kind does not.
    EXPECT_TRUE(filter("Классы").TestElement(*box, TVariant(double(etSlab))));
    EXPECT_FALSE(filter("Классы").TestElement(*box, TVariant(int(etLine))));
    // A value of another kind of variant is no match, not an error.
    EXPECT_FALSE(filter("Цвет").TestElement(*box, TVariant("red")));
    // An element of a file that is no longer open has no file and no level.
    auto loose = Line(0, 0, 1, 1);
    loose->SetFileId(999);
    TVariant v;
    std::string text;
    EXPECT_FALSE(filter("Файлы").FilterValue(*loose, v, text));
    EXPECT_FALSE(filter("Слои").FilterValue(*loose, v, text));
}

// Runs the event loop until a pass of it finds nothing to do (the idle executor's zero timer
// stopped, the tree's rebuild taken); false while it is still busy after the readiness bound.
bool RunUntilIdle() {
    QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
    return WaitFor([loop] { return !loop->processEvents(QEventLoop::AllEvents); }, ReadinessBound(), 0);
}

TEST_F(Filters, QueuedTasksWaitForTheWindowAndRunWhenIdle) {
    // Opening the drawing queued one element task per element; nothing performs them yet.
    EXPECT_EQ(App->FilterTaskList().GetCount(), 20);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(App->FilterTaskList().GetCount(), 20);
    TDynamicFilterForm& w = Window();
    ASSERT_TRUE(RunUntilIdle()) << "the window's idle executor did not end";
    EXPECT_EQ(App->FilterTaskList().GetCount(), 0);
    EXPECT_EQ(w.wc, 0);
    EXPECT_EQ(list().GlobalNode().Resting.size(), 20u);

    // A filter dropped on empty space splits the elements by kind.
    w.DropFilter(filter("Классы").ID, nullptr, false, false);
    ASSERT_TRUE(RunUntilIdle()) << "the window's idle executor did not end";
    EXPECT_EQ(App->FilterStructList().GetCount(), 0);
    ASSERT_EQ(w.FilterTreeList->topLevelItemCount(), 1);
    QTreeWidgetItem* top = w.FilterTreeList->topLevelItem(0);
    EXPECT_EQ(top->text(0).toStdString(), "Классы (20)");
    const auto kinds = Children(top);
    EXPECT_EQ(kinds.count(ElementTypeDisplayName(etLine) + " (16)"), 1u);
    EXPECT_EQ(kinds.count(ElementTypeDisplayName(etSlab) + " (4)"), 1u);
}

TEST_F(Filters, TreeSelectsShowsAndHidesTheRightElements) {
    TDynamicFilterForm& w = Window();
    w.RunQueuedTasks();
    w.DropFilter(filter("Классы").ID, nullptr, false, false);
    w.RunQueuedTasks();
    // With Shift held the drop changes nothing.
    w.DropFilter(filter("Цвет").ID, w.FilterTreeList->topLevelItem(0), true, false);
    w.RunQueuedTasks();
    EXPECT_TRUE(Children(w.FilterTreeList->topLevelItem(0)).begin()->second->childCount() == 0);
    // Colours below every kind.
    w.DropFilter(filter("Цвет").ID, w.FilterTreeList->topLevelItem(0), false, false);
    w.RunQueuedTasks();
    QTreeWidgetItem* boxes = Children(w.FilterTreeList->topLevelItem(0))[ElementTypeDisplayName(etSlab) + " (4)"];
    ASSERT_NE(boxes, nullptr);
    ASSERT_EQ(boxes->childCount(), 1);
    const auto colours = Children(boxes->child(0));
    for (const char* c : {"1 (1)", "2 (1)", "3 (1)", "4 (1)"}) EXPECT_EQ(colours.count(c), 1u) << c;

    // Selecting a node selects its elements, and only those.
    w.FilterTreeList->setCurrentItem(boxes);
    w.SelectNodeElements(false);
    EXPECT_EQ(demo().SelectionCount(), 4);
    for (std::int32_t id : demo().getSelectedElements()) EXPECT_EQ(demo().GetElement(id)->ElementType(), etSlab);

    // Hiding the walls hides every wall and nothing else.
    QTreeWidgetItem* walls = Children(w.FilterTreeList->topLevelItem(0))[ElementTypeDisplayName(etLine) + " (16)"];
    w.VisibilityClick(walls);
    std::int32_t id = 0;
    int hidden = 0;
    for (bool more = demo().FirstElement(id, false); more; more = demo().NextElement(id, false)) {
        TPLElement* e = demo().GetElement(id);
        EXPECT_EQ(e->IsVisible(), e->ElementType() != etLine);
        hidden += !e->IsVisible();
    }
    EXPECT_EQ(hidden, 16);
    w.VisibilityClick(walls);
    for (bool more = demo().FirstElement(id, false); more; more = demo().NextElement(id, false))
        EXPECT_TRUE(demo().GetElement(id)->IsVisible());

    // The tree as text, two blanks per depth.
    const std::vector<std::string> lines = w.TreeLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Классы (20)");
    EXPECT_EQ(lines[1].rfind("  ", 0), 0u);
    EXPECT_NE(lines[1][2], ' ');
    EXPECT_EQ(lines[2].rfind("    Цвет", 0), 0u);
    const std::string path = Dir.Path("files/tree.txt");
    ASSERT_TRUE(w.SaveAsText(path));
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "Классы (20)");
    // "Сохранить как текст.." from the menu: the dialog's default extension "txt"
    Ui.NextFile = Dir.Path("files/menu-tree");
    w.N21->trigger();
    ASSERT_FALSE(Ui.SaveDialogs.empty());
    EXPECT_EQ(Ui.SaveDialogs.back().DefaultExt, "txt");
    EXPECT_TRUE(std::filesystem::exists(Dir.Path("files/menu-tree.txt")));

    // "Очистить все" takes the tree away.
    w.PopupFPopup();
    EXPECT_TRUE(w.NF_clear_all->isEnabled());
    w.NF_clear_all->trigger();
    w.RunQueuedTasks();
    EXPECT_EQ(w.FilterTreeList->topLevelItemCount(), 0);
}

TEST_F(Filters, StepsThroughTheElementsOfANode) {
    IView* v = AddView();
    v->SetCaption("Вид 1");
    TDynamicFilterForm& w = Window();
    w.RunQueuedTasks();
    w.DropFilter(filter("Классы").ID, nullptr, false, false);
    w.RunQueuedTasks();
    QTreeWidgetItem* boxes = Children(w.FilterTreeList->topLevelItem(0))[ElementTypeDisplayName(etSlab) + " (4)"];
    w.FilterTreeList->setCurrentItem(boxes);
    w.ComboV->setCurrentIndex(0);
    struct TCase {
        bool next, ctrl;
        const char* label;
    };
    const TCase cases[] = {{true, false, "2 из 4"},
                           {true, true, "4 из 4"},
                           {true, false, "4 из 4"},
                           {false, true, "1 из 4"},
                           {false, false, "1 из 4"}};
    for (const TCase& c : cases) {
        if (c.next)
            w.NextClick(c.ctrl);
        else
            w.PreviousClick(c.ctrl);
        EXPECT_EQ(w.Lbl->text().toStdString(), c.label);
        EXPECT_EQ(demo().SelectionCount(), 1);
    }
    // The element shown is a box, selected in the view it was fitted to.
    EXPECT_EQ(demo().GetElement(demo().getSelectedElements().front())->ElementType(), etSlab);
}

TEST_F(Filters, LevelNamesAfterTheTree) {
    TDynamicFilterForm& w = Window();
    w.RunQueuedTasks();
    w.DropFilter(filter("Слои").ID, nullptr, false, false);
    w.RunQueuedTasks();
    w.DropFilter(filter("Классы").ID, w.FilterTreeList->topLevelItem(0), false, false);
    w.RunQueuedTasks();
    // The levels made are announced, so that the toolbar's list and the levels manager show them.
    int announced = 0;
    App->OnChangeLevels = [&](TCADApplication&) { ++announced; };
    w.ChangeLevelNames();
    EXPECT_EQ(announced, 1);
    std::int32_t id = 0;
    for (bool more = demo().FirstElement(id, false); more; more = demo().NextElement(id, false)) {
        std::unique_ptr<TPLElement> stored = demo().getElementFromFile(id);
        ASSERT_NE(stored, nullptr);
        const std::string want = "Level 0\\" + ElementTypeDisplayName(stored->ElementType());
        EXPECT_EQ(demo().LevelsInfo().Levels[stored->Level()].Name, want);
    }
    // One undo operation takes every element back.
    ASSERT_TRUE(demo().Undo());
    for (bool more = demo().FirstElement(id, false); more; more = demo().NextElement(id, false))
        EXPECT_EQ(demo().getElementFromFile(id)->Level(), 0);
}

}  // namespace
}  // namespace cvp::test
