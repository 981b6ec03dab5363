/*
 * Exercises TCommandManager through a fake host that supplies the listener, the views, the message
 * recorder and the document state the manager asks about. Many tests register definitions whose
 * launch only writes to a log, pass a typed line to Execute and compare the log with the expected
 * parameter words. Others cover what else the manager keeps: the cursor stack, the dynamic element
 * list and its drawing, the fence, the shared settings and the picks in a view. Registration order
 * matters in several of them, since it sets the ids and decides which editor a grip gets.
 */
#include "engine/app/commands/CommandManager.h"

#include "AppFakes.h"
#include "engine/app/snapping/TopSnapView.h"
#include "engine/geometry/PG_Line.h"
#include "engine/elements/PLLine.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "platform/gl/GLRecorder.h"
#include "platform/Format.h"
#include "support/EngineExpect.h"

#include <gtest/gtest.h>

namespace cvp {
namespace {

using test::TFakeHost;

// Records the parameter words of every launch of its definitions.
struct TLaunchLog {
    std::vector<std::pair<std::string, TStringArray>> runs;
    // The procedure holds the address of this log, so the log must stay in place for as long as a
    // definition carrying it can be launched.
    TLaunchCommandProcedure Procedure() {
        return [this](const TStringArray& pars, TCommandDef& cd) { runs.emplace_back(cd.Name, pars); };
    }
};

class CommandManagerTest : public ::testing::Test {
protected:
    // Registers an action that logs its launches, replacing a definition of the same name. The
    // manager takes ownership, and the pointer returned only borrows the definition. With fileReq
    // left false the launch does not depend on an active file.
    TCommandDef* Action(const std::string& name, const std::string& cat = "Файлы", bool fileReq = false) {
        auto cd = TCommandDef::CreateActionDef(name, cat, name + " description", fileReq);
        cd->CP = log.Procedure();
        return cm().RegisterCommand(std::move(cd), true);
    }
    TCommandManager& cm() { return host.CommandManager(); }

    TFakeHost host;
    TLaunchLog log;
};

TEST_F(CommandManagerTest, IdsCountRegistrationsAndAreNeverReused) {
    int events = 0;
    cm().RegistrationEvent = [&] { ++events; };
    TCommandDef* a = Action("A");
    TCommandDef* b = Action("B");
    TCommandDef* c = Action("C");
    EXPECT_EQ(a->ID, 1);
    EXPECT_EQ(b->ID, 2);
    EXPECT_EQ(c->ID, 3);
    // Names match without regard to case, so "b" removes B. Its number 2 is not given out again: D
    // gets 4.
    cm().UnRegisterCommand("b");
    EXPECT_EQ(cm().GetCommandDefByName("B"), nullptr);
    EXPECT_EQ(Action("D")->ID, 4);
    // Three registrations, one removal and one more registration: removing a definition raises the
    // event too.
    EXPECT_EQ(events, 5);

    // An existing name without replacement stays; the caller keeps the definition.
    auto dup = TCommandDef::CreateActionDef("a", "Другое", "", false);
    // Passed as an lvalue, dup is emptied only on success: it survives this refusal and is null
    // after the replacement below.
    EXPECT_EQ(cm().RegisterCommand(dup, false), nullptr);
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(cm().GetCommandDefByName("A"), a);
    // Replacing gives the new definition the next number and moves it to the end.
    TCommandDef* a2 = cm().RegisterCommand(dup, true);
    EXPECT_EQ(dup, nullptr);
    // The refused attempt used up no number: D had 4, so the replacement gets 5.
    EXPECT_EQ(a2->ID, 5);
    EXPECT_EQ(cm().CommandDefAt(cm().CommandsCount() - 1), a2);
    EXPECT_TRUE(a2->CP);  // the default launch
}

TEST_F(CommandManagerTest, CategoriesCountDefinitionsAndDropWhenEmpty) {
    Action("A", "Файлы");
    Action("B", "ФАЙЛЫ");
    Action("C", "Вид");
    ASSERT_EQ(cm().Categories().size(), 2u);
    // Categories are told apart without regard to case, and the spelling met first is the one
    // kept, so both lines count under it.
    EXPECT_EQ(cm().Categories()[0].name, "Файлы");
    EXPECT_EQ(cm().Categories()[0].count, 2);
    cm().UnRegisterCommand("C");
    ASSERT_EQ(cm().Categories().size(), 1u);
    // Replacing a line does not count it twice.
    Action("A", "Файлы");
    EXPECT_EQ(cm().Categories()[0].count, 2);
    cm().UnRegisterCommand("A");
    cm().UnRegisterCommand("B");
    EXPECT_TRUE(cm().Categories().empty());
}

// Place Arc and Place Text share their first word, so a match has to take in the whole name before
// the remaining words become parameters. Blanks around the line are dropped, a quoted piece is one
// parameter without its quotes, and parameters keep the case they were typed in.
TEST_F(CommandManagerTest, KeyInsFindTheirLineAndParameterWords) {
    Action("Place Arc");
    Action("Place Text");
    Action("Snap");
    const struct {
        const char* keyin;
        const char* command;  // "" when nothing runs
        TStringArray params;
    } rows[] = {
        {"Place Arc", "Place Arc", {}},
        {"  PLACE ARC  ", "Place Arc", {}},
        {"place arc Center", "Place Arc", {"Center"}},
        {"Place  Arc", "", {}},  // two blanks: an empty word, and "Place" alone is not registered
        {"Place", "", {}},
        {"Place Text \"Hello world\"", "Place Text", {"Hello world"}},
        {"Snap KeyPoint A", "Snap", {"KeyPoint", "A"}},
        {"Snap \"a b\" c", "Snap", {"a b", " c"}},  // a piece after a closing quote stays whole
        {"Unknown line", "", {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.keyin);
        log.runs.clear();
        cm().Execute(r.keyin);
        if (!*r.command) {
            EXPECT_TRUE(log.runs.empty());
            continue;
        }
        ASSERT_EQ(log.runs.size(), 1u);
        EXPECT_EQ(log.runs[0].first, r.command);
        EXPECT_EQ(log.runs[0].second, r.params);
    }
    // A line that matches no definition is dropped without a message, so this holds after the
    // unknown rows as well.
    EXPECT_TRUE(host.UiRec.Messages.empty());
}

// Each step removes just the obstacle reported by the one before, so the next message shows which
// check follows: file, 3D mode, module, catalogue, model. The host state carries over from step to
// step, so the rows cannot be reordered or run alone.
TEST_F(CommandManagerTest, RefusalsFollowTheEnablingOrder) {
    // The definition has all its requirements from the start, so in the first step several are
    // unmet at once and only the first check speaks.
    TCommandDef* cd = Action("Guarded", "Вид", true);
    cd->Only3DMode = true;
    cd->ModuleCode = "KM3T";
    cd->CatalogDBRequired = true;
    cd->ModelDBRequired = true;
    const struct {
        std::function<void()> setup;
        const char* message;  // "" for a silent refusal, nullptr when it runs
    } steps[] = {
        {[&] { host.ActiveFile = false; }, "Команда не может быть запущена. Отсутствует активный файл"},
        {[&] {
             host.ActiveFile = true;
             host.WorkMode = vwOnly2D;
         },
         "Команда может быть запущена только в 3D режиме"},
        {[&] { host.WorkMode = vwAll; }, "Команда не может быть запущена. Модуль 'KM3T' не загружен"},
        {[&] { host.Modules = {"KM3T"}; }, "Команда не может быть запущена. Отсутствует подключение к проекту"},
        {[&] { host.Catalog = true; },
         "Команда не может быть запущена. Подключение к активной базе модели отсутствует"},
        {[&] { host.Model = true; }, nullptr},
        {[&] { cd->Enabled = false; }, ""},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.message ? s.message : "runs");
        s.setup();
        host.UiRec.Messages.clear();
        log.runs.clear();
        cm().Execute("Guarded");
        if (!s.message) {
            EXPECT_EQ(log.runs.size(), 1u);
            EXPECT_TRUE(host.UiRec.Messages.empty());
        } else if (!*s.message) {
            // By this step the other conditions hold; a definition that is switched off is refused
            // without telling the user.
            EXPECT_TRUE(log.runs.empty());
            EXPECT_TRUE(host.UiRec.Messages.empty());
        } else {
            EXPECT_TRUE(log.runs.empty());
            ASSERT_EQ(host.UiRec.Messages.size(), 1u);
            EXPECT_EQ(host.UiRec.Messages[0].Kind, TMessageKind::Warning);
            EXPECT_EQ(host.UiRec.Messages[0].Text, s.message);
        }
    }
}

TEST_F(CommandManagerTest, ADefinitionsOwnTestDecidesLast) {
    struct TPickyDef : TCommandDef {
        bool IsCommandEnabled(const std::string& text, std::string& err) override {
            err = "нельзя: " + text;
            return false;
        }
    };
    auto cd = std::make_unique<TPickyDef>();
    cd->Name = "Find";
    // The file requirement is off, so that the refusal can only come from the definition's own
    // test.
    cd->FileRequired = false;
    cm().RegisterCommand(std::unique_ptr<TCommandDef>(std::move(cd)), true);
    cm().Execute(" Find  ");
    ASSERT_EQ(host.UiRec.Messages.size(), 1u);
    // The test is given the trimmed line, " Find  " arriving as "Find", and the text it leaves in
    // err is shown as it stands.
    EXPECT_EQ(host.UiRec.Messages[0].Text, "нельзя: Find");
}

// Parts that are left out count as 0, so "10" gives (10, 0, 0), and text after the third part is
// ignored, as in "1,2,3,x". An empty part or one that is no number among the first three refuses
// the whole point.
TEST_F(CommandManagerTest, TypedPointsAreValidatedPartByPart) {
    const struct {
        const char* text;
        bool valid;
        TVector3D pt;
    } rows[] = {
        {"10,20,5", true, {10, 20, 5}},
        {"10", true, {10, 0, 0}},
        {"1.5, -2", true, {1.5, -2, 0}},
        {"1,2,3,x", true, {1, 2, 3}},
        {"", false, {}},
        {"a,1", false, {}},
        {"1,,2", false, {1, 0, 0}},
        {"1,2,z", false, {1, 2, 0}},
        {"1;2", false, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        // The start values differ from 0, so a part left out passes only if the call writes its 0.
        double x = -1, y = -1, z = -1;
        EXPECT_EQ(TCommandManager::IsKeyInPointValid(r.text, x, y, z), r.valid);
        // For a refused text only the verdict is checked; what x, y and z then hold is not
        // compared.
        if (r.valid) test::ExpectNear({x, y, z}, r.pt);
    }
}

TEST_F(CommandManagerTest, ATypedPointIsOneDataClickInTheLastView) {
    test::TFakeView& view = host.AddView(1);
    view.Scale = 2;
    // With a scale of 2 the point (10, 20) lands on x = 10 * 2 + 0.25 = 20.25 and y = 20 * 2 +
    // 100.5 = 140.5. The exact half is what shows the rounding rule.
    view.Offset = {0.25, 100.5};
    host.DrawAidOn = true;
    std::vector<std::string> seen;
    auto c = std::make_unique<TPLCommand>();
    // KeyInPoint is read inside the event, because it is set only while the typed point is being
    // handled.
    c->Events().OnDataMBDown = [&](IView* v, TShiftState s, std::int32_t x, std::int32_t y, TVector3D& p, bool&) {
        seen.push_back(Format("down %d %d %d %d %g,%g,%g %d", v->ViewId(), int(s.Mask), x, y, p.x, p.y, p.z,
                              int(host.DrawAid.KeyInPoint)));
    };
    c->Events().OnDataMBUp = [&](IView*, TShiftState, std::int32_t x, std::int32_t y, TVector3D&, bool&) {
        seen.push_back(Format("up %d %d", x, y));
    };
    host.Listener().AddCommand(std::move(c), nullptr);

    cm().Execute("10,20,5");  // no view has seen the mouse yet: nothing happens
    EXPECT_TRUE(seen.empty());

    // A mouse move makes this the last view, which is where the typed point is then clicked.
    host.Listener().MouseMoveEvent(&view, {}, 0, 0, 0, 0, 0);
    cm().Execute("10,20,5");
    // Pixels (20.25, 140.5) taken to the nearest integer, ties to even.
    EXPECT_EQ(seen, (std::vector<std::string>{"down 1 0 20 140 10,20,5 1", "up 20 140"}));
    test::ExpectNear(view.Depth, {10, 20, 5});
    // The flag has to be off again after the click, or a later mouse click would pass for a typed
    // point.
    EXPECT_FALSE(host.DrawAid.KeyInPoint);
}

// Counts its activations, which tells a launch that wakes the running command from one that builds
// another.
class TRunningCommand : public TPLCommand {
public:
    TRunningCommand() {
        Events().OnActivateCommand = [this] { ++Activations; };
    }
    int Activations = 0;
};

TEST_F(CommandManagerTest, DefaultLaunchReusesARunningCommandOfTheClass) {
    // No launch procedure is set here, so Execute goes through the default one, which creates the
    // command from its class.
    auto cd = TCommandDef::CreateCommandDef(CommandClassOf<TRunningCommand>(), "Run", "Команды", "Запуск", false);
    cm().RegisterCommand(std::move(cd), true);
    cm().Execute("Run");
    ASSERT_EQ(host.Listener().CommandsCount(), 1);
    auto* running = dynamic_cast<TRunningCommand*>(host.Listener().ActiveCommand());
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->Activations, 1);
    // The command carries the id of the definition that launched it, here the first one
    // registered.
    EXPECT_EQ(running->CommandId(), 1);
    // Words after the name do not prevent the reuse: the listener still holds one command, the
    // same object, activated a second time.
    cm().Execute("run with words");
    EXPECT_EQ(host.Listener().CommandsCount(), 1);
    EXPECT_EQ(host.Listener().ActiveCommand(), running);
    EXPECT_EQ(running->Activations, 2);
}

TEST_F(CommandManagerTest, ParseFindAndEnableMatchByPrefix) {
    Action("Place Arc", "Создание");
    Action("Place", "Создание");
    std::string cmd, cat;
    TStringArray params{"untouched"};
    // A failed parse leaves the parameters as they were, which the marker word proves.
    EXPECT_FALSE(cm().ParseCommand("Zoom", cmd, cat, params));
    EXPECT_EQ(params, TStringArray{"untouched"});
    ASSERT_TRUE(cm().ParseCommand(" place arc Center Radius ", cmd, cat, params));
    EXPECT_EQ(cmd, "Place Arc");
    EXPECT_EQ(cat, "Создание");
    EXPECT_EQ(params, (TStringArray{"Center", "Radius"}));
    // An unfinished name is accepted as well: "Pla" begins both names and gives Place Arc, which
    // was registered before Place.
    ASSERT_TRUE(cm().ParseCommand("Pla", cmd, cat, params));
    EXPECT_EQ(cmd, "Place Arc");
    // A successful parse replaces the parameters, so Center and Radius from the call before are
    // gone.
    EXPECT_TRUE(params.empty());

    EXPECT_EQ(cm().FindCommand("place")->Name, "Place");
    // FindCommand needs the text to begin with a registered name, so "Place Arcs" finds Place Arc.
    // "Pl" is shorter than both names and finds nothing, although ParseCommand would complete it.
    EXPECT_EQ(cm().FindCommand("Place Arcs")->Name, "Place Arc");
    EXPECT_EQ(cm().FindCommand("Pl"), nullptr);

    // The definition is found by the start of the text, while the bar item is addressed by the
    // whole text, parameter included. A text without a definition does not reach the bar at all.
    cm().SetCommandEnabled("Place Arc Center", false);
    EXPECT_FALSE(cm().GetCommandDefByName("Place Arc")->Enabled);
    EXPECT_EQ(host.BarItems.at("Place Arc Center"), false);
    cm().SetCommandEnabled("Zoom", false);
    EXPECT_EQ(host.BarItems.count("Zoom"), 0u);
}

TEST_F(CommandManagerTest, GripAndSelectionLaunchesTakeTheFirstFittingDefinition) {
    test::TFakeElement line(5, etLine);
    test::TFakeElement cell(6, etCell);
    std::vector<std::string> launched;
    // Each definition gets a grip launch, but a selection launch only when slp is set. The name is
    // captured by value because the lambdas run after add has returned.
    auto add = [&](const char* name, THandleTypeSet ht, TElementTypeSet et, bool slp) {
        auto cd = TCommandDef::CreateActionDef(name, "Правка", "", true);
        cd->SupportedHTypes = ht;
        cd->SupportedElTypes = et;
        cd->HLP = [&, name](TCommandDef&, TPLHandle*, TSelectionMode, const TVector3D&) { launched.push_back(name); };
        if (slp) cd->SLP = [&, name](TCommandDef&, TPLElement*) { launched.push_back(std::string("sel ") + name); };
        cm().RegisterCommand(std::move(cd), true);
    };
    add("Move Vertex", {htVertex}, {etCell}, false);
    add("Edit Line", {htVertex, htCenter}, {etLine}, true);
    add("Edit Any", {htVertex}, {etLine, etCell}, true);

    test::TFakeHandle onLine{htVertex, &line};
    test::TFakeHandle centre{htCenter, &cell};
    // Move Vertex comes first and takes vertices, but only on cells, so the search goes on to Edit
    // Line. Edit Any would fit too but was registered later.
    cm().LaunchHandleEditor(test::AsHandle(onLine), smNone, {});
    cm().LaunchHandleEditor(test::AsHandle(centre), smNone, {});  // no definition fits both kinds
    // Move Vertex takes cells but has no selection launch, so it is passed over and Edit Any runs.
    cm().LaunchOnSelectCommand(test::AsElement(cell));
    cm().LaunchOnSelectCommand(test::AsElement(line));
    EXPECT_EQ(launched, (std::vector<std::string>{"Edit Line", "sel Edit Any", "sel Edit Line"}));
}

TEST_F(CommandManagerTest, CursorStackSkipsTheDefaultCursor) {
    test::TFakeView& a = host.AddView(1);
    test::TFakeView& b = host.AddView(2);
    cm().PushCursor(6);  // cursor 0 is not pushed
    // Each push saves the cursor shown so far and sets the new one in all the host's views, so the
    // stack now holds just 6.
    cm().PushCursor(7);
    EXPECT_EQ(a.Cursor, 7);
    EXPECT_EQ(b.Cursor, 7);
    cm().PopCursor();
    EXPECT_EQ(cm().ACursor(), 6);
    cm().PopCursor();
    EXPECT_EQ(cm().ACursor(), 0);
    // The stack is already empty here, and a further pop leaves the default cursor in place.
    cm().PopCursor();
    EXPECT_EQ(a.Cursor, 0);
}

TEST_F(CommandManagerTest, MessagesReachTheMainWindowHandlers) {
    std::vector<std::string> prompt, info, sel;
    cm().OnChangeActiveCommandInfo = [&](const std::string& t) { prompt.push_back(t); };
    cm().OnChangeInfoMessage = [&](const std::string& t) { info.push_back(t); };
    cm().InfoSelectionProcedure = [&](const std::string& t) { sel.push_back(t); };
    host.Listener().ACDescription = "Дуга";
    cm().CommandMessage("Укажите центр");
    cm().InfoMessage("Готово");
    cm().SelectionInfoMessage("3");
    // The window gets the active command's description and the prompt joined by " > ", while the
    // listener keeps the bare prompt.
    EXPECT_EQ(prompt, std::vector<std::string>{"Дуга > Укажите центр"});
    EXPECT_EQ(host.Listener().ACPromptMessage, "Укажите центр");
    EXPECT_EQ(info, std::vector<std::string>{"Готово"});
    EXPECT_EQ(sel, std::vector<std::string>{"3"});
}

// An element that cannot be drawn.
class TBrokenLine final : public TPLLine {
public:
    TBrokenLine() : TPLLine(0, 0, 0, 1, 0, 0) {}
    // Throws before any OpenGL call, so it adds no Begin of its own; its text must turn up in the
    // error log.
    void DrawStandard(const TRenderSettings&, TViewOptions&, bool, bool) override { throw Exception("broken"); }
};

// The list is drawn in order with the options of a plain pass, each element under its document's
// modification matrix; a failing element is logged and the next still drawn; depth test and
// lighting come back as they were. A highlight goes into the one view asked for.
TEST_F(CommandManagerTest, DynamicListDrawingAndHighlights) {
    auto view = std::make_unique<test::TFakeView>(7);
    // Values set apart from a plain pass, so that the check after drawing can tell whether the
    // view's own options were touched.
    view->Options.Mode = true;
    view->Options.LineWidthScaleFactor = 2;
    view->ModelView = MatTranslation({0, 0, -9});
    test::TFakeView* v = view.get();
    host.ViewList.push_back(std::move(view));
    host.RenderSettings.Aspects = 1;
    host.ModifyMatrices[3] = MatTranslation({5, 0, 0});
    auto placed = std::make_unique<TPLLine>(0, 0, 0, 1, 1, 0);
    placed->SetFileId(3);
    // A unique_ptr hands the element over to the list, to be freed with it.
    cm().AddDynamicElement(std::move(placed), false);
    cm().AddDynamicElement(std::make_unique<TBrokenLine>(), false);
    TPLLine kept(0, 0, 0, 2, 0, 0);
    // A plain pointer only lends the element. It lives on the stack, so clearing the list must not
    // delete it.
    cm().AddDynamicElement(&kept, false);

    GLRecorder gl;
    GLScope scope(gl);
    // Lighting is reported as on and the depth test is not, so after the pass only lighting may be
    // enabled again.
    gl.SetInteger(GL_LIGHTING, {1});
    cm().DrawDynamicList(v);
    EXPECT_EQ(gl.Count("Begin"), 2) << "the placed line and the kept one";
    const auto mult = gl.CallsNamed("MultMatrixd");
    ASSERT_EQ(mult.size(), 1u);
    // Only file 3 has a matrix, so there is one MultMatrixd. OpenGL keeps matrices by columns,
    // which puts the x translation of 5 at index 12.
    EXPECT_EQ(mult[0].Args[12], 5);
    // Pushes and pops must balance even though one element throws halfway through the list.
    EXPECT_EQ(gl.Count("PushMatrix"), gl.Count("PopMatrix"));
    const auto enables = gl.CallsNamed("Enable");
    ASSERT_FALSE(enables.empty());
    EXPECT_EQ(enables.back().Args[0], GL_LIGHTING);
    for (const GLCall& c : enables) EXPECT_NE(c.Args[0], GL_DEPTH_TEST);
    EXPECT_TRUE(v->Options.Mode) << "the view's own options are left alone";
    ASSERT_FALSE(host.ErrLog.empty());
    EXPECT_EQ(host.ErrLog.front(), "broken\r\nException in DrawDynamicList");

    // Highlights: into view 7 only, made current and released, under its model-view matrix.
    gl.ClearCalls();
    // No view has the id 8, so the call must leave view 7 alone.
    cm().HiliteElement(8, kept);
    EXPECT_EQ(v->MadeCurrent, 0);
    cm().HiliteElement(7, kept);
    EXPECT_EQ(v->MadeCurrent, 1);
    EXPECT_EQ(v->DoneCurrentCount, 1);
    const auto loads = gl.CallsNamed("LoadMatrixd");
    ASSERT_EQ(loads.size(), 1u);
    // Index 14 is the z translation, which shows that the view's own model-view matrix was loaded.
    EXPECT_EQ(loads[0].Args[14], -9);
    EXPECT_EQ(gl.Count("Begin"), 1);
    // Without a view id the highlight reaches view 7 as well, so it is made current a second time.
    cm().HiliteElement(kept);
    EXPECT_EQ(v->MadeCurrent, 2);

    // Freeing takes only the elements handed over.
    cm().ClearDListAndFreeElements();
    EXPECT_EQ(cm().DynamicListCount(), 0);
    gl.ClearCalls();
    cm().DrawDynamicList(v);
    EXPECT_EQ(gl.Count("PushMatrix"), 0) << "an empty list draws nothing";
}

TEST_F(CommandManagerTest, DynamicListAndFenceVolume) {
    test::TFakeElement e1(1), e2(2);
    EXPECT_EQ(cm().AddDynamicElement(test::AsElement(e1), true), 0);
    EXPECT_EQ(cm().AddDynamicElement(test::AsElement(e2), false), 1);
    // The host is called once, for the element added with true; the one added with false brings no
    // call.
    EXPECT_EQ(host.Calls, std::vector<std::string>{"Styles 1"});
    // The list has two entries, so 2 and -1 are both out of range: setting there changes nothing,
    // and reading entry 2 gives null.
    cm().SetDynamicElement(2, test::AsElement(e1));
    cm().SetDynamicElement(-1, test::AsElement(e1));
    EXPECT_EQ(cm().GetDynamicElement(1), test::AsElement(e2));
    EXPECT_EQ(cm().GetDynamicElement(2), nullptr);
    // ClearDList only empties the list; the elements belong to the test and live on its stack.
    cm().ClearDList();
    EXPECT_EQ(cm().DynamicListCount(), 0);

    cm().Fence.LeftBottom = {1, 1, 0};
    cm().Fence.RightBottom = {5, 1, 0};
    cm().Fence.LeftTop = {1, 3, 0};
    cm().Fence.RightTop = {5, 3, 0};
    const TFenceVolume fv = cm().GetFenceVolume();
    // A point is inside when no plane gives a negative value, so points on the edge count as
    // inside, as (1, 1, -5) does.
    auto inside = [&](const TVector3D& p) {
        for (const TPlane& pl : fv)
            if (pl.a * p.x + pl.b * p.y + pl.c * p.z + pl.d < 0) return false;
        return true;
    };
    // The fence spans x from 1 to 5 and y from 1 to 3 and does not limit these points in depth: z
    // = 100 and z = -5 both pass. The two points refused below miss only by x = 0.5 and by y =
    // 3.5.
    EXPECT_TRUE(inside({3, 2, 100}));
    EXPECT_TRUE(inside({1, 1, -5}));
    EXPECT_FALSE(inside({0.5, 2, 0}));
    EXPECT_FALSE(inside({3, 3.5, 0}));
}

TEST_F(CommandManagerTest, CommandsSettingsStartWithTheSharedDefaults) {
    struct Row {
        const char* name;
        std::int64_t value;
    };
    for (const Row& r : {Row{"ActiveXScale", 1}, Row{"ActiveYScale", 1}, Row{"ActiveZScale", 1}, Row{"ActiveAngle", 0},
                         Row{"3DElementType", 1}, Row{"CopyOnManipulate", 1}}) {
        SCOPED_TRACE(r.name);
        const TPLVariable* v = cm().CommandsSettings.VarByName(r.name);
        ASSERT_NE(v, nullptr);
        // The scales are integer variables too, like the angle and the switches.
        EXPECT_EQ(v->ValueType(), pvtInt);
        EXPECT_EQ(v->Value().AsInt64(), r.value);
    }
    // Counted before the test adds a variable of its own. A new shared default needs a row above
    // and a higher number here.
    EXPECT_EQ(cm().CommandsSettings.Count(), 6);
    // A unit's registration adds its own; the names are found without regard to case.
    cm().CommandsSettings.AddVariable("CurveRadius1", 10.0);
    cm().CommandsSettings.VarByName("activeangle")->SetValue(45);
    EXPECT_EQ(cm().CommandsSettings.VarByName("ActiveAngle")->Value().AsInt64(), 45);
    EXPECT_EQ(cm().CommandsSettings.VarByName("curveradius1")->Value().AsDouble(), 10.0);
}

// A view whose construction pick answers the hits it is given.
class TPickView final : public test::TTopSnapView {
public:
    // Returns the prepared hits whatever is asked, and keeps the request so that the test can
    // check the window and the limit.
    std::vector<TSnapCandidate> SnapPick(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                         std::int32_t maxCount) override {
        Asked = {x, y, w, h, maxCount};
        return Hits;
    }
    std::vector<TSnapCandidate> Hits;
    std::array<std::int32_t, 5> Asked{};
};

TEST_F(CommandManagerTest, ConstructionDataIsTheNearestHitOfTheView) {
    TConstructData a, b, c;
    auto view = std::make_unique<TPickView>();
    TPickView& v = *view;
    v.SetViewId(3);
    host.ViewList.push_back(std::move(view));
    host.AddView(4);  // no construction pick

    struct Row {
        const char* name;
        std::vector<TSnapCandidate> hits;
        const TConstructData* nearest;
    };
    const auto hit = [](TConstructData* r, float depth) {
        TSnapCandidate h;
        h.Record = r;
        h.Depth = depth;
        return h;
    };
    // A later hit wins only with a smaller depth that is not 0: 0.2 beats 0.5, an equal 0.3 does
    // not replace the first, and 0 after 0.4 is passed over. A first hit of depth 0 stays, since
    // 0.4 is not smaller.
    for (const Row& r : {Row{"none", {}, nullptr}, Row{"one", {hit(&a, 0.5f)}, &a},
                         Row{"smaller depth wins", {hit(&a, 0.5f), hit(&b, 0.2f), hit(&c, 0.7f)}, &b},
                         Row{"ties keep the first", {hit(&a, 0.3f), hit(&b, 0.3f)}, &a},
                         Row{"depth 0 only first", {hit(&a, 0.4f), hit(&b, 0)}, &a},
                         Row{"depth 0 first wins", {hit(&a, 0), hit(&b, 0.4f)}, &a}}) {
        SCOPED_TRACE(r.name);
        v.Hits = r.hits;
        EXPECT_EQ(cm().ElementConstructionData(3, 120, 45), r.nearest);
        // The caller gives only the view and the point; the manager adds a window of 8 by 8 and a
        // limit of 1000 hits.
        EXPECT_EQ(v.Asked, (std::array<std::int32_t, 5>{120, 45, 8, 8, 1000}));
    }
    // A hit is waiting in view 3, so null shows that neither a view without the pick nor an
    // unknown id falls back on another view.
    v.Hits = {hit(&a, 0.5f)};
    EXPECT_EQ(cm().ElementConstructionData(4, 1, 1), nullptr);
    EXPECT_EQ(cm().ElementConstructionData(9, 1, 1), nullptr);
}

// The way from a geometry to its placement leads through the element that owns it and that
// element's file id. Where a link is missing, as with a loose line, a null geometry or a document
// without a matrix, the point comes back unchanged.
TEST_F(CommandManagerTest, RecalcPoint3DGoesThroughTheElementAndItsDocumentsPlacement) {
    TPLLine line({0, 0, 0}, {1, 0, 0});
    line.SetFileId(2);
    const TVector3D p{1, 2, 3};
    TPG_Line loose({0, 0, 0}, {1, 0, 0});
    test::ExpectNear(cm().RecalcPoint3D(&loose, p), p);
    test::ExpectNear(cm().RecalcPoint3D(nullptr, p), p);
    test::ExpectNear(cm().RecalcPoint3D(line.Geometry(), p), p);  // a document without placement
    host.ModifyMatrices[2] = MatMultiply(MatTranslation({10, 0, 0}), MatRotation({0, 0, 1}, Pi / 2));
    const TVector3D placed = MatTransformPoint(host.ModifyMatrices[2], p);
    // Makes sure the placement really moves the point; otherwise the next check would pass with no
    // transformation done.
    EXPECT_GT(Vec3DDistance(placed, p), 1);
    test::ExpectNear(cm().RecalcPoint3D(line.Geometry(), p), placed);
    host.ModifyMatrices.erase(2);
    line.SetFileId(5);  // another document's placement does not apply
    host.ModifyMatrices[2] = MatTranslation({10, 0, 0});
    test::ExpectNear(cm().RecalcPoint3D(line.Geometry(), p), p);
}

}  // namespace
}  // namespace cvp
