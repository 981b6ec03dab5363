// Element queries and selection across files, codes and logs, element filters through their task
// queues, and the views and tool windows of the application object.
#include "engine/app/ApplicationSupport.h"

namespace cvp::test {
namespace {

// Gives the command definition in CodesLogsAndDescriptions a class of its own, so that a real
// command stands behind the module code that is later removed.
struct TModuleTool : TPLCommand {};

// Two open drawings: a (active) with two lines and a chain, b with one line and a chain.
class TwoFiles : public AppTest {
protected:
    // WriteDrawing adds one chain to the listed lines, so a.qvdr holds three top-level elements
    // and b.qvdr two; the counts in the tests below rest on these numbers. Start has to come
    // before OpenFile because App is null until then.
    void SetUp() override {
        AppTest::SetUp();
        Start();
        WriteDrawing(Dir.Path("files/a.qvdr"), {{0, 0, 1, 0}, {0, 1, 1, 1}});
        WriteDrawing(Dir.Path("files/b.qvdr"), {{5, 5, 6, 6}});
        A = App->OpenFile(Dir.Path("files/a.qvdr"), false, false, false);
        B = App->OpenFile(Dir.Path("files/b.qvdr"), false, false, false);
    }
    // The result of the lookup is dereferenced directly, so id must name a file that is still
    // open.
    TPLFile& Doc(std::int32_t id) { return *App->FileByID(id); }
    // Each entry carries an element's address as an integer, so the elements must stay alive until
    // the selection call that takes the buffer has returned.
    TSelectionBuffer Hits(std::initializer_list<TPLElement*> elems) {
        TSelectionBuffer sb;
        for (TPLElement* e : elems) sb.push_back({reinterpret_cast<std::uintptr_t>(e), 0});
        return sb;
    }
    std::int32_t A = -1, B = -1;
};

TEST_F(TwoFiles, QueriesVisitTheAskedDocuments) {
    TElementsManager& em = App->ElementsManager();
    EXPECT_EQ(em.GetElements(-1, {}, false).size(), 5u);
    EXPECT_EQ(em.GetElements(B, {}, false).size(), 2u);
    EXPECT_EQ(em.GetElements(-1, {etComplexChain}, false).size(), 2u);
    // The last argument limits the query to the active file, which leaves the three elements of a.
    // With no active file the same query gives an empty list and does not fall back to all files,
    // as the end of this test shows.
    EXPECT_EQ(em.GetElements(-1, {}, true).size(), 3u);
    EXPECT_TRUE(em.GetElements(99, {}, false).empty());
    EXPECT_TRUE(em.GetElementsInFence(-1, {}, fmInside, false).empty());  // no fence
    EXPECT_EQ(em.GetElementsByLevel(&Doc(A), "Level 0").size(), 3u);
    EXPECT_TRUE(em.GetElementsByLevel(&Doc(A), "No such level").empty());
    App->SetActiveFile(-1);
    EXPECT_TRUE(em.GetElements(-1, {}, true).empty());
}

TEST_F(TwoFiles, SelectionRunsAcrossBothFiles) {
    TElementsManager& em = App->ElementsManager();
    // The order matters below: all[0] and all[1] are the lines of a, all[2] is the line of b.
    // Asking for etLine leaves out both chains.
    const TElementsArray all = em.GetElements(-1, {etLine}, false);
    ASSERT_EQ(all.size(), 3u);
    std::vector<std::int32_t> counts;
    App->Listener().AddCommand(std::make_unique<TPLCommand>(), nullptr);
    // Collects the total that each selection call reports over both files. The command has to be
    // in the listener before the first selection, or the count of four reports would not be
    // reached.
    App->Listener().GetCommand(0)->Events().OnChangeSelection = [&](std::int32_t n) { counts.push_back(n); };

    em.SelectElements(Hits({all[0], all[2]}), {etLine}, {}, smNew, false);
    EXPECT_EQ(Doc(A).SelectionCount(), 1);
    EXPECT_EQ(Doc(B).SelectionCount(), 1);
    EXPECT_EQ(em.GetSelectedElements(-1, {}, false, false).size(), 2u);
    EXPECT_FALSE(App->Handles.empty());  // one selected in the active file: its grips
    // Inverting flips each hit on its own: all[0] was selected and drops out, all[1] comes in.
    // File a still has one selected element and the total stays at 2.
    em.SelectElements(Hits({all[0], all[1]}), {etLine}, {}, smInvert, false);
    EXPECT_FALSE(Doc(A).ElementSelected(all[0]->ID()));
    EXPECT_TRUE(Doc(A).ElementSelected(all[1]->ID()));
    em.SelectElements(Hits({all[2]}), {etLine}, {}, smSubtract, false);
    EXPECT_EQ(Doc(B).SelectionCount(), 0);
    em.SelectElements(Hits({all[2]}), {}, {}, smAdd, false);  // an empty kind set selects nothing
    EXPECT_EQ(Doc(B).SelectionCount(), 0);
    // Each of the four calls is reported, even the last one, which changed nothing. The totals run
    // 2, 2, 1, 1.
    ASSERT_EQ(counts.size(), 4u);
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[3], 1);

    TRange3D rng{};
    EXPECT_TRUE(em.GetRangeFromSelectedElems(rng));
    // Only the line of a from (0, 1) to (1, 1) is still selected. The line of b reaches y = 6, so
    // the range would show it if the subtraction had left it in.
    EXPECT_DOUBLE_EQ(rng.Ymax, 1);

    em.SelectAllElements();
    EXPECT_EQ(counts.back(), Doc(A).SelectionCount() + Doc(B).SelectionCount());
    em.ClearSelection(false);
    EXPECT_EQ(Doc(A).SelectionCount() + Doc(B).SelectionCount(), 0);
    EXPECT_TRUE(App->Handles.empty());
    em.SelectElementsByFilter({etComplexChain}, smNew);
    EXPECT_EQ(Doc(A).SelectionCount(), 1);
    // Deletion works on the current selection, which is why the chain is selected by kind first.
    em.DeleteSelElements();
    EXPECT_EQ(em.GetElements(A, {etComplexChain}, false).size(), 0u);
}

TEST_F(TwoFiles, FilterElementsKeepsWhatMayBeChanged) {
    TElementsManager& em = App->ElementsManager();
    TElementsArray list = em.GetElements(-1, {etLine}, false);
    // Each line meets a different case: list[0] has a code that is not loaded, list[1] a code
    // loaded in other letter case, and list[2] belongs to b, which is not active. Only list[1]
    // stays.
    list[0]->ElementHeaderRef().AppCode = "abc";
    App->AddModuleCode("MOD");
    list[1]->ElementHeaderRef().AppCode = "mod";
    std::string msg;
    em.FilterElements(list, true, true, msg);
    EXPECT_EQ(list.size(), 1u);
    // Both reasons are joined without a separator, the one about the other file first. The missing
    // code appears in upper case although the element holds it in lower case.
    EXPECT_EQ(msg,
              "Элементы, не принадлежащие активному файлу, изменены не будут."
              "Часть элементов изменить нельзя. Приложения с кодами ABC не загружены.");
}

TEST_F(TwoFiles, CodesLogsAndDescriptions) {
    TCADApplication& app = *App;
    int barUpdates = 0;
    app.FUpdateBarItemsStatus = [&] { ++barUpdates; };
    app.AddModuleCode("abc");
    app.AddModuleCode("ABC");
    // The second code differs from the first only in letter case and counts as already loaded, so
    // the bar is refreshed once.
    EXPECT_EQ(barUpdates, 1);
    EXPECT_TRUE(app.TestModuleCode("Abc"));
    EXPECT_TRUE(app.TestElementCode("aBC"));
    // An element without a code depends on no module and passes the test.
    EXPECT_TRUE(app.TestElementCode(""));
    TCommandDef def;
    def.Name = "Module Tool";
    def.ModuleCode = "abc";
    def.ID = 7;
    def.CmdClass = CommandClassOf<TModuleTool>();
    app.Listener().AddCommand(TPLCommand::CreateFromDef(def, ""), nullptr);
    ASSERT_EQ(app.Listener().CommandsCount(), 1);
    // Removing a code also takes the module's commands out of the listener and refreshes the bar a
    // second time. The unknown code below causes no refresh, so the count stays at 2.
    app.RemoveModuleCode("ABC");
    EXPECT_EQ(app.Listener().CommandsCount(), 0);
    EXPECT_FALSE(app.TestElementCode("abc"));
    app.RemoveModuleCode("never");
    EXPECT_EQ(barUpdates, 2);

    app.ToErrorLog("first");
    app.ToErrorLog("second");
    // The newest entry stands first, so index 0 holds the second message, with " - " between its
    // prefix and the text. The size has only a lower bound, so earlier entries do not disturb the
    // test.
    ASSERT_GE(app.ErrorLog().size(), 2u);
    EXPECT_NE(app.ErrorLog()[0].find(" - second"), std::string::npos);
    EXPECT_TRUE(app.ErrorsExist());
    app.ResetSysEvents();
    EXPECT_FALSE(app.ErrorsExist());

    TPLElement* inA = app.ElementsManager().GetElements(A, {}, false)[0];
    TPLElement* inB = app.ElementsManager().GetElements(B, {}, false)[0];
    // An element of the active file is described without naming the file. For an element of
    // another file one more line gives the file's name without its folder.
    const std::string own = app.GetElementDescription(inA);
    EXPECT_EQ(std::count(own.begin(), own.end(), '\n'), 1);
    EXPECT_EQ(own.find("Файл: "), std::string::npos);
    const std::string other = app.GetElementDescription(inB);
    EXPECT_EQ(std::count(other.begin(), other.end(), '\n'), 2);
    EXPECT_NE(other.find("Файл: b.qvdr"), std::string::npos);
    // The handler can refuse an operation by clearing ok; its text then becomes the newest entry
    // of the error log.
    app.OnTestElementOperation = [](TPLElement*, bool& ok, std::string& err) {
        ok = false;
        err = "locked";
    };
    EXPECT_FALSE(app.ElementOperationEnable(inA));
    EXPECT_NE(app.ErrorLog()[0].find("locked"), std::string::npos);

    app.SetActiveColor(5);
    EXPECT_EQ(app.GAttributes.Color, 5);
    EXPECT_EQ(app.GAttributes.TextColor, 5);
    EXPECT_EQ(app.GAttributes.FillColor, 0);
    app.SetContentSelectionMode(smAll);
    EXPECT_EQ(app.ContentSelectionMode(), smAll);
}

// Splits elements by their level's index.
class LevelFilter final : public TPFilter {
public:
    // AddFilter lists the filter by Category and then Name, so the test finds its index under
    // "Общие" and "Level".
    LevelFilter() {
        Name = "Level";
        Description = "По слоям";
        Category = "Общие";
    }
    // Elements with equal values share one subitem: five elements on level 0 give a single item
    // with five keys.
    bool FilterValue(TPLElement& e, TVariant& value, std::string& desc) override {
        value = TVariant(static_cast<std::int32_t>(e.Level()));
        desc = std::to_string(e.Level());
        return true;
    }
    // Has to agree with FilterValue, so the level is cast to the same integer type before the
    // comparison. Otherwise an element might not match the value of its own subitem.
    bool TestElement(TPLElement& e, const TVariant& value) override {
        return VarCompare(TVariant(static_cast<std::int32_t>(e.Level())), value) == 0;
    }
};

TEST_F(TwoFiles, FiltersRunThroughTheirTaskQueues) {
    TCADApplication& app = *App;
    TPFilterList& fl = *app.FilterList();
    // ProcessFilterTask returns true once no work is left, so the loop drains the tasks before the
    // tree is read.
    while (!app.ProcessFilterTask()) {}
    EXPECT_EQ(fl.GlobalNode().Resting.size(), 5u);  // every top-level element of both files

    const std::int32_t f = fl.AddFilter(std::make_unique<LevelFilter>());
    EXPECT_EQ(fl.Categories().at("Общие").at("Level"), f);
    app.FilterStructList().AddTask(std::make_unique<TStructTask>(opAddFilter, f, nullptr, false), false);
    app.ProcessFilterTask();
    EXPECT_EQ(fl.GlobalNode().subNode, nullptr);  // without the clear flag nothing happens
    app.FilterStructList().AddTask(std::make_unique<TStructTask>(opAddFilter, f, nullptr, true), false);
    app.ProcessFilterTask();
    // byLevel and level0 are plain pointers into nodes that the tree owns. They hold only as long
    // as this filter stays in the tree.
    TPFilterNode* byLevel = fl.GlobalNode().subNode.get();
    ASSERT_NE(byLevel, nullptr);
    ASSERT_EQ(byLevel->items.size(), 1u);
    TPFilterNode* level0 = byLevel->items.begin()->second.get();
    EXPECT_EQ(level0->Keys.size(), 5u);

    // An element moved to another level and saved goes to a new subitem.
    TPLFile& a = Doc(A);
    const int l1 = a.AddLevel("Second");
    TPLElement* moved = app.ElementsManager().GetElements(A, {etLine}, false)[0];
    moved->SetLevel(static_cast<std::uint16_t>(l1));
    a.SaveElement(*moved, false);
    // The saved change reaches the tree only when the tasks run. One key then leaves level0, from
    // five to four, and lands in a new item that sorts last because its level index is higher than
    // 0.
    while (!app.ProcessFilterTask()) {}
    ASSERT_EQ(byLevel->items.size(), 2u);
    EXPECT_EQ(level0->Keys.size(), 4u);
    EXPECT_EQ(std::prev(byLevel->items.end())->second->Keys.count(FilterElementKey(A, moved->ID())), 1u);

    // Hiding a level hides its elements.
    app.FilterStructList().AddTask(std::make_unique<TStructTask>(opSetInVisibleLevel, f, level0), false);
    app.FilterStructList().AddTask(std::make_unique<TStructTask>(opCheckVisibleNode, f, level0), false);
    while (!app.ProcessFilterTask()) {}
    // The elements of b were left on level 0 and are hidden with it, while the moved element now
    // follows the other level.
    EXPECT_FALSE(app.ElementsManager().GetElements(B, {}, false)[0]->IsVisible());
    EXPECT_TRUE(moved->IsVisible());

    // Closing a document takes its keys out of the tree.
    app.CloseFile(B, true, true, false);
    while (!app.ProcessFilterTask()) {}
    // The three elements of a remain in the tree. On level 0 the four keys lose the two of b, and
    // the moved element is counted in the other item, so two are left.
    EXPECT_EQ(fl.GlobalNode().Resting.size(), 3u);
    EXPECT_EQ(level0->Keys.size(), 2u);

    app.FilterStructList().AddTask(std::make_unique<TStructTask>(opDeleteFilter, f, &fl.GlobalNode()), false);
    app.ProcessFilterTask();
    EXPECT_NE(fl.GlobalNode().subNode, nullptr);  // the root is no filter node
    // Running this task destroys the nodes behind byLevel and level0, so neither pointer may be
    // used after it.
    app.FilterStructList().AddTask(std::make_unique<TStructTask>(opDeleteFilter, f, byLevel), false);
    app.ProcessFilterTask();
    EXPECT_EQ(fl.GlobalNode().subNode, nullptr);
    // Each key maps to the node it rests in. With the filter gone the keys must point at the root
    // again, or they would refer to deleted nodes.
    for (const auto& [k, rest] : fl.GlobalNode().Resting) EXPECT_EQ(rest, &fl.GlobalNode());
}

TEST(TaskList, HighPriorityGoesFirst) {
    TTaskList list;
    list.AddTask(std::make_unique<TElemTask>(0, 1), false);
    list.AddTask(std::make_unique<TElemTask>(0, 2), false);
    // The flag puts task 3 ahead of the two that were already waiting, and those keep their order
    // of arrival. The loop below ends when getTask returns null on the empty list.
    list.AddTask(std::make_unique<TElemTask>(0, 3), true);
    std::vector<std::int32_t> order;
    while (auto t = list.getTask()) order.push_back(static_cast<TElemTask&>(*t).EId);
    EXPECT_EQ(order, (std::vector<std::int32_t>{3, 1, 2}));
}

TEST_F(AppTest, ViewsAreMadeArrangedAndClosed) {
    TCADApplication& app = Start();
    // Id 0 asks for the next number, so v1 and v2 get 1 and 2. An explicit id is kept, and 7 moves
    // the next number on to 8.
    IView* v1 = app.CreateView(0, 0, 10, 10, 0, true);
    IView* v2 = app.CreateView(0, 0, 10, 10, 0, true);
    IView* v7 = app.CreateView(0, 0, 10, 10, 7, true);
    ASSERT_TRUE(v1 && v2 && v7);
    EXPECT_EQ(v1->ViewId(), 1);
    EXPECT_EQ(v1->Caption(), "Вид 1");
    EXPECT_EQ(v2->ViewId(), 2);
    EXPECT_EQ(app.NextViewId(), 8);
    // An id already in use gives back the existing view, not a second one with the same number.
    EXPECT_EQ(app.CreateView(5, 5, 5, 5, 7, true), v7);

    app.ViewsParentSize = [] { return std::pair<std::int32_t, std::int32_t>{1000, 600}; };
    app.ArrangeViews(vaTile);
    struct Row {
        IView* v;
        TPixelRect r;
    };
    // Three views in 1000 by 600 make two rows of 300. The first row is split at x = 500, and the
    // last view takes the whole second row. Edges on the parent's border lie 2 pixels outside it,
    // hence -2, 1002 and 602.
    for (const Row& r : {Row{v1, {-2, -2, 500, 300}}, Row{v2, {500, -2, 1002, 300}}, Row{v7, {-2, 300, 1002, 602}}}) {
        SCOPED_TRACE(r.v->ViewId());
        EXPECT_EQ(r.v->Bounds().Left, r.r.Left);
        EXPECT_EQ(r.v->Bounds().Top, r.r.Top);
        EXPECT_EQ(r.v->Bounds().Right, r.r.Right);
        EXPECT_EQ(r.v->Bounds().Bottom, r.r.Bottom);
    }

    std::vector<std::string> lines;
    auto def = TCommandDef::CreateActionDef("ViewWindow Visibility", "View", "", false);
    def->CP = [&](const TStringArray& pars, TCommandDef&) { lines.push_back(pars.empty() ? "" : pars[0]); };
    app.CommandManager().RegisterCommand(std::move(def), true);
    // Starts as caFree so that caNone can only come from the handler. Closing the window does not
    // free the view but runs the visibility command with the view's id as its first parameter.
    TCloseAction action = caFree;
    Views.Made[1]->Handlers.Close(2, action);
    EXPECT_EQ(action, caNone);
    EXPECT_EQ(lines, std::vector<std::string>{"2"});

    app.SetGridMode(true);
    EXPECT_TRUE(Views.Made[0]->SnapToGrid);
    int changes = 0;
    app.OnChangeAppSettings = [&](TCADApplication&) { ++changes; };
    // Setting the value it already has is no change, so the settings event stays silent.
    app.SetGridMode(true);
    EXPECT_EQ(changes, 0);

    app.DeleteView(2);
    EXPECT_EQ(app.ViewsCount(), 2);
    app.DeleteAllViews();
    EXPECT_EQ(app.ViewsCount(), 0);
}

TEST_F(AppTest, ToolWindowsAreRegisteredAndNotified) {
    TCADApplication& app = Start();
    EXPECT_EQ(app.GetDialogForm("TLayersForm", false), nullptr);
    IToolWindow* w = app.GetDialogForm("TLayersForm", true);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(app.GetDialogForm("TLayersForm", true), w);
    EXPECT_EQ(app.GetDialogForm("TUnknownForm", true), nullptr);
    // The window points at the application's own attributes and holds no copy, so it sees later
    // changes.
    EXPECT_EQ(w->GAttrs, &app.GAttributes);
    int attrs = 0, subscriber = 0;
    w->Events.OnChangeGraphicAttributes = [&] { ++attrs; };
    TAppFormEvents fe;
    fe.OnChangeGraphicAttributes = [&] { ++subscriber; };
    app.AddFormEventsHanler(&fe);
    // Adding the same subscriber twice registers it once, which is why a single change calls it
    // once.
    app.AddFormEventsHanler(&fe);
    app.ChangeAppGAttributes();
    EXPECT_EQ(attrs, 1);
    EXPECT_EQ(subscriber, 1);
    // A hidden window is left out of the notification, so attrs stays at 1 although the window is
    // still registered.
    static_cast<TFakeToolWindow*>(w)->Visible = false;
    app.DeleteFormEventsHanler(&fe);
    app.ChangeAppGAttributes();
    EXPECT_EQ(attrs, 1);
    EXPECT_EQ(subscriber, 1);

    // A dockable panel of a command comes up when listed and goes when not.
    std::vector<std::string> docked, closed;
    app.CommandManager().AddUserPanelProcedure = [&](const std::string& n, const std::string&, TUserForm* c, bool,
                                                     bool) {
        // TFakeToolWindow answers to the component name "Panel", the DCName set below, so a form
        // must arrive here.
        EXPECT_NE(c, nullptr);
        docked.push_back(n);
    };
    app.CommandManager().CloseUserPanelProcedure = [&](const std::string& n) { closed.push_back(n); };
    auto def = TCommandDef::CreateActionDef("Levels Panel", "Panels", "Слои", false);
    def->IsDockable = true;
    def->DFClass = "TLayersForm";
    def->DCName = "Panel";
    def->DPName = "LevelsDock";
    app.CommandManager().RegisterCommand(std::move(def), true);
    const std::vector<std::string> shown{"LevelsDock"};
    app.UpdateDockableForms(&shown);
    const std::vector<std::string> none;
    // Panels are matched by DPName. An empty list closes the one that is docked, and since both
    // lists end up equal to shown, it was docked once and closed once.
    app.UpdateDockableForms(&none);
    EXPECT_EQ(docked, shown);
    EXPECT_EQ(closed, shown);
}

}  // namespace
}  // namespace cvp::test
