/*
 * Drives the command listener with a fake host, fake views and probe commands, and compares what
 * reached whom, and in what order. The fixture hands a probe to the listener, which owns it from
 * then on; the probe writes its events and its own destruction into a journal shared by the test.
 * Reading the journal also empties it, so tests read it once after their setup to drop the
 * activation entries. The later tests add a second concern: elements that commands put into the
 * host's dynamic list must leave it together with their command, or the list would point at freed
 * memory.
 */
#include "engine/app/commands/PLListener.h"

#include "AppFakes.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/elements/PLLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace cvp {
namespace {

using test::TFakeHost;

// A command that writes what it receives into a shared journal.
class TProbe : public TPLCommand {
public:
    // The handlers capture this and are stored in the probe itself, so they live exactly as long
    // as it does. A test may replace any of them after adding the probe.
    TProbe(std::vector<std::string>& journal, std::string tag, TCommandPriority prio = cpNormal)
        : J(journal), Tag(std::move(tag)) {
        FPriority = prio;
        Events().OnReset = [this](bool& brk) {
            J.push_back(Tag + " reset");
            // Read when the event arrives, so a test can set the flag on a probe that is already
            // running.
            brk = StopReset;
        };
        Events().OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D&, bool&) {
            J.push_back(Tag + " down");
        };
        Events().OnDataMBUp = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D&, bool&) {
            J.push_back(Tag + " up");
        };
        Events().OnChangeFileList = [this] { J.push_back(Tag + " files"); };
        Events().OnActivateCommand = [this] { J.push_back(Tag + " activate"); };
        Events().OnDeactivateCommand = [this] { J.push_back(Tag + " deactivate"); };
    }
    // Makes the moment of destruction visible, so that tests can tell a command taken off the list
    // from one really freed.
    ~TProbe() override { J.push_back(Tag + " freed"); }

    std::vector<std::string>& J;
    std::string Tag;
    bool StopReset = false;
};

// The default command line "Selection Elements" starts this one.
class TSelectionCommand : public TPLCommand {
public:
    TSelectionCommand() {
        Events().OnActivateCommand = [this] { ++Activations; };
    }
    // Tells a second activation of the same object from a new object, which would start again at
    // 0.
    int Activations = 0;
};

class ListenerTest : public ::testing::Test {
protected:
    // Registers the command that the default line names. Without it the listener could not start a
    // replacement when the active normal command ends.
    ListenerTest() {
        auto cd = TCommandDef::CreateCommandDef(CommandClassOf<TSelectionCommand>(), "Selection Elements", "Выбор",
                                                "Выбор элементов", false);
        host.CommandManager().RegisterCommand(std::move(cd), true);
    }
    TPLListener& L() { return host.Listener(); }
    // A probe named by its tag, with an id of its own (as a definition would give it).
    TProbe* Add(const std::string& tag, TCommandPriority prio = cpNormal) {
        auto p = std::make_unique<TProbe>(journal, tag, prio);
        TProbe* raw = p.get();
        TCommandDef def;
        def.Name = tag;
        // Ids run from 101 and differ between probes, so removing by id hits one command.
        def.ID = ++nextId;
        L().AddCommand(std::move(p), &def);
        return raw;
    }
    std::vector<std::string> Journal() {
        std::vector<std::string> j = std::move(journal);
        // A vector that was moved from has no guaranteed content, so it is cleared before it is
        // used again.
        journal.clear();
        return j;
    }

    // Declared ahead of the host: members are destroyed in reverse order, so probes that go with
    // the host can still write their last entry.
    std::vector<std::string> journal;
    std::int32_t nextId = 100;
    TFakeHost host;
};

TEST_F(ListenerTest, HigherPrioritiesAndNewerEqualsSeeEventsFirst) {
    Add("low1", cpLow);
    Add("high1", cpHigh);
    Add("normal", cpNormal);
    Add("high2", cpHigh);
    Add("low2", cpLow);
    Add("highest", cpHighest);
    // Drops the activation entries, so that what follows holds the one event under test.
    Journal();
    L().ChangeFileList();
    // The order in which commands were added matters within a priority, and differently for each
    // end: the newer of the two high commands comes first, while the low ones keep their order of
    // arrival.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"highest files", "high2 files", "high1 files", "normal files",
                                                   "low1 files", "low2 files"}));
}

TEST_F(ListenerTest, BreakExecutingStopsOnlyTheEventsThatHonourIt) {
    Add("low", cpLow);
    TProbe* high = Add("high", cpHigh);
    // The high probe now sets the break argument, which keeps the reset from the low one.
    high->StopReset = true;
    Journal();
    L().ResetEvent();
    EXPECT_EQ(Journal(), std::vector<std::string>{"high reset"});
    // This event has no break argument, so the low probe receives it even though StopReset is
    // still set.
    high->Events().OnChangeFileList = [this](/*no break argument*/) { journal.push_back("high files"); };
    L().ChangeFileList();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"high files", "low files"}));
}

TEST_F(ListenerTest, ANewNormalCommandReplacesTheActiveOne) {
    host.DrawAidOn = true;
    std::vector<std::string> docked;
    // Flattens a call into one line: dock, caption, whether there is a form, then the show and
    // center flags as digits.
    host.CommandManager().AddUserPanelProcedure = [&](const std::string& dock, const std::string& caption,
                                                      TUserForm* form, bool show, bool center) {
        docked.push_back(dock + "|" + caption + "|" + (form ? "form" : "none") + "|" + std::to_string(show) +
                         std::to_string(center));
    };
    int listChanges = 0;
    L().FOnChangeCommandsList = [&](TPLListener&) { ++listChanges; };

    TProbe* a = Add("a");
    EXPECT_EQ(L().ActiveCommand(), a);
    // Switched off for the first command alone; the log below still shows a start for the second.
    a->SetUseDrawAssistant(false);
    TProbe* b = Add("b");
    EXPECT_EQ(L().ActiveCommand(), b);
    // The first probe is freed by now, so its pointer must not be used from here on.
    EXPECT_EQ(L().CommandsCount(), 1);
    // The replaced command goes when the addition is over.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a activate", "a deactivate", "b activate", "a freed"}));
    // One reset and one start for each of the two additions.
    EXPECT_EQ(host.DrawAid.Log, (std::vector<std::string>{"Reset", "Start", "Reset", "Start"}));
    EXPECT_EQ(docked.size(), 2u);
    // Empty caption, no form, show = 1 and center = 0.
    EXPECT_EQ(docked[1], "dockuserpanel||none|10");
    // One notice for each addition; the removal that the second one causes gives no notice of its
    // own.
    EXPECT_EQ(listChanges, 2);
}

TEST_F(ListenerTest, AFailingHandlerIsLoggedOnceThenEnded) {
    TProbe* p = Add("p", cpHigh);
    p->Events().OnChangeFileList = [] { throw std::runtime_error("сбой"); };
    Journal();
    L().ChangeFileList();
    ASSERT_EQ(host.ErrLog.size(), 3u);
    // One string serves both rounds, so the fake clock must give the same time throughout the
    // test.
    const std::string time = EngineLogTime(host.ClockRec.Now());
    EXPECT_EQ(host.ErrLog[0], time + " - Exception in ChangeFileList: p");
    EXPECT_EQ(host.ErrLog[1], time + " - сбой");
    EXPECT_EQ(host.ErrLog[2], time);
    EXPECT_TRUE(host.ErrorsExist);
    // A first failure is forgiven: the command stays on the list and gets the next event.
    EXPECT_EQ(L().CommandsCount(), 1);

    host.ErrLog.clear();
    L().ChangeFileList();
    // The second failure logs one line more than the first, the notice at index 2 that the command
    // was ended by force.
    ASSERT_EQ(host.ErrLog.size(), 4u);
    EXPECT_EQ(host.ErrLog[2], time + " - Команда принудительно завершена");
    EXPECT_EQ(L().CommandsCount(), 0);
    // There is no deactivation entry: a high command is freed without that event, while an active
    // normal one receives it.
    EXPECT_EQ(Journal(), std::vector<std::string>{"p freed"});
}

TEST_F(ListenerTest, EndingTheActiveCommandStartsTheDefaultLine) {
    TProbe* p = Add("p");
    p->Events().OnReset = [](bool&) { throw std::runtime_error("x"); };
    // The first reset logs the failure, the second ends the command and starts the default line.
    L().ResetEvent();
    L().ResetEvent();
    auto* sel = dynamic_cast<TSelectionCommand*>(L().ActiveCommand());
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(sel->Activations, 1);
    EXPECT_EQ(L().CommandsCount(), 1);

    // Removing the default command itself re-activates it.
    L().RemoveCommand(sel->CommandId());
    // Same object as before, with its counter going from 1 to 2: it was activated again rather
    // than freed and created anew.
    EXPECT_EQ(L().ActiveCommand(), sel);
    EXPECT_EQ(sel->Activations, 2);
}

TEST_F(ListenerTest, ADeactivationThatFailsTwiceLeavesOneNormalCommand) {
    TProbe* p = Add("p");
    // Two different events fail here, so the failures must be counted per command and not per
    // event.
    p->Events().OnDeactivateCommand = [] { throw std::runtime_error("нет"); };
    p->Events().OnReset = [](bool&) { throw std::runtime_error("сбой"); };
    L().ResetEvent();  // the first failure: the command stays
    Add("q");          // the second: it ends, the default line starts, and q replaces both
    // The default command starts in the middle of the addition. If it were not replaced as well,
    // it would stay beside the new one and the count would be 2.
    int normal = 0;
    for (std::int32_t i = 0; i < L().CommandsCount(); ++i) normal += L().GetCommand(i)->Priority() == cpNormal;
    EXPECT_EQ(normal, 1);
    ASSERT_NE(L().ActiveCommand(), nullptr);
    EXPECT_EQ(L().ActiveCommand()->Name(), "q");
}

TEST_F(ListenerTest, ANormalCommandEndsEvenWithoutADefaultLine) {
    // No command is registered under this name, so nothing can take the place of the one that
    // ends.
    host.DefaultLine = "No Such Command";
    std::vector<std::string> prompts, closed;
    TCommandManager& cm = host.CommandManager();
    cm.OnChangeActiveCommandInfo = [&](const std::string& t) { prompts.push_back(t); };
    cm.CloseUserPanelProcedure = [&](const std::string& dock) { closed.push_back(dock); };
    TProbe* p = Add("p");
    cm.CommandMessage("Укажите точку");
    // Forgets the prompt set just above, so that the single empty text expected below comes from
    // the removal.
    prompts.clear();
    Journal();
    L().RemoveCommand(p->CommandId());
    EXPECT_EQ(L().CommandsCount(), 0);
    EXPECT_EQ(L().ActiveCommand(), nullptr);
    // It ends as a replaced command does, and takes its prompt and its panel along.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"p deactivate", "p freed"}));
    EXPECT_EQ(prompts, std::vector<std::string>{""});
    EXPECT_EQ(L().ACPromptMessage, "");
    EXPECT_EQ(L().ACDescription, "");
    // The panel is closed by its dock name, once.
    EXPECT_EQ(closed, std::vector<std::string>{UserPanelDock});
}

TEST_F(ListenerTest, ACommandEndingItselfWhileItDeactivatesEndsOnce) {
    host.DefaultLine = "No Such Command";
    TProbe* p = Add("p");
    // The handler calls back into the removal that is running. The inner call must neither
    // deactivate again, which would recurse without end, nor free the probe under its own handler.
    p->Events().OnDeactivateCommand = [this, p] {
        journal.push_back("p deactivate");
        L().RemoveCommand(p->CommandId());
    };
    Journal();
    L().RemoveCommand(p->CommandId());
    EXPECT_EQ(L().CommandsCount(), 0);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"p deactivate", "p freed"}));
}

TEST_F(ListenerTest, AnotherActiveDrawingEndsTheCommandThatNeedsOneAndDoesNotFollowIt) {
    host.DefaultLine = "No Such Command";
    const struct {
        const char* tag;
        bool needsDrawing;
        bool follows;  // has a handler of the change of its own
        // The command ends in just one combination: it needs a drawing and has no handler of its
        // own for the change.
        bool ends;
    } cases[] = {{"place", true, false, true}, {"watch", true, true, false}, {"view", false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        // The need for a drawing is set in this registered definition, not in the one the probe is
        // added with; what ties the two together is the shared name.
        host.CommandManager().RegisterCommand(TCommandDef::CreateActionDef(c.tag, "Тест", c.tag, c.needsDrawing), true);
        TProbe* p = Add(c.tag);
        if (c.follows) p->Events().OnChangeActiveFile = [](bool&) {};
        L().ChangeActiveFileEvent();
        L().ActiveDrawingChanged();
        EXPECT_EQ(L().ActiveCommand() == nullptr, c.ends);
        // Clears the list for the next case. If the command has already ended, the pointer is
        // dangling, which is why the active command is checked first.
        if (L().ActiveCommand()) L().RemoveCommand(p->CommandId());
    }
}

TEST_F(ListenerTest, HandlersMayAddAndRemoveCommandsDuringAVisit) {
    // The visiting order at the start is first, second, third.
    TProbe* first = Add("first", cpHigh);
    TProbe* second = Add("second", cpLow);
    Add("third", cpLow);
    Journal();
    // The first removes itself and the second, then adds a low command that lands after the current index.
    first->Events().OnChangeFileList = [&, first, second] {
        journal.push_back("first files");
        L().RemoveCommand(second->CommandId());
        L().RemoveCommand(first->CommandId());
        // Touches the probe after its removal, which works because removed commands are kept until
        // the visit is over.
        journal.push_back(first->Tag + " still alive");
        auto late = std::make_unique<TProbe>(journal, "late", cpLow);
        L().AddCommand(std::move(late), nullptr);
    };
    L().ChangeFileList();
    // The second probe gets no event, having been removed before its turn, while the late one
    // does, as it landed behind the current position. The two removed probes are freed in list
    // order, not in the order of their removal.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"first files", "first still alive", "late activate", "third files",
                                                   "late files", "first freed", "second freed"}));
    EXPECT_EQ(L().CommandsCount(), 2);
}

TEST_F(ListenerTest, DataButtonRulesIn2DOnlyModeAndSwallowedClicks) {
    test::TFakeView& view3D = host.AddView(1);
    test::TFakeView& view2D = host.AddView(2);
    view2D.Is2D = true;
    std::vector<std::string> prompts;
    host.CommandManager().OnChangeActiveCommandInfo = [&](const std::string& t) { prompts.push_back(t); };
    Add("p");
    L().ACPromptMessage = "Укажите точку";
    Journal();
    prompts.clear();

    // In this mode a click in a view that is not 2D is dropped whole: no command sees it and no
    // prompt is shown.
    host.WorkMode = vwOnly2D;
    L().MouseDownEvent(&view3D, mbLeft, {ssLeft}, 1, 2, 3, 4, 5);
    L().MouseUpEvent(&view3D, mbLeft, {}, 1, 2, 3, 4, 5);
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(prompts.empty());

    // Swallows one button press and is switched off by it.
    L().BreakDataPointEvent = true;
    L().MouseDownEvent(&view2D, mbLeft, {ssLeft}, 1, 2, 3, 4, 5);
    EXPECT_FALSE(L().BreakDataPointEvent);
    EXPECT_TRUE(Journal().empty());
    L().MouseUpEvent(&view2D, mbLeft, {}, 1, 2, 3, 4, 5);
    L().MouseDownEvent(&view2D, mbLeft, {ssLeft}, 1, 2, 3, 4, 5);
    // The release of the swallowed click still arrives, which is why an up comes before the first
    // down.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"p up", "p down"}));
    EXPECT_TRUE(L().DataMB_Down);
    // The last three arguments of the events are the point in space, and the 3D view ends up with
    // it as its depth.
    EXPECT_EQ(view3D.Depth, (TVector3D{3, 4, 5}));
    EXPECT_GE(view2D.Repaints, 2);
    // Five events, but the prompt is shown once.
    EXPECT_EQ(prompts, std::vector<std::string>{" > Укажите точку"});
}

TEST_F(ListenerTest, OtherButtonsResetTentativeOrRunTheirShortcut) {
    test::TFakeView& view = host.AddView(1);
    Add("p");
    std::vector<std::string> runs;
    for (const char* line : {"View SetCenter", "ViewWindow ShowMenu"}) {
        auto cd = TCommandDef::CreateActionDef(line, "Вид", "", false);
        // The loop variable is captured by value because it changes with the next line, whereas
        // the list of runs is shared by both handlers.
        cd->CP = [&runs, line](const TStringArray& pars, TCommandDef&) {
            runs.push_back(std::string(line) + (pars.empty() ? "" : " " + pars[0]));
        };
        host.CommandManager().RegisterCommand(std::move(cd), true);
    }
    Journal();

    // A plain right click is a reset.
    L().MouseDownEvent(&view, mbRight, {ssRight}, 0, 0, 0, 0, 0);
    // Reading the journal here also empties it, so the last check of the test covers everything
    // after this click.
    EXPECT_EQ(Journal(), std::vector<std::string>{"p reset"});
    // The middle button without a snapper matches "Moving"; with one it is a tentative point.
    host.SnapOn = true;
    L().MouseDownEvent(&view, mbMiddle, {ssMiddle}, 7, 8, 1, 2, 3);
    EXPECT_EQ(host.Snap.Tentatives, 1);
    // The tentative point is taken at the pixel of the press, not at the point in space.
    EXPECT_EQ(host.Snap.LastPixel, (TVector2D{7, 8}));
    L().MouseUpEvent(&view, mbMiddle, {}, 7, 8, 1, 2, 3);
    // Ctrl+middle runs on button down, Alt+right on button up with cpar appended.
    L().MouseDownEvent(&view, mbMiddle, {ssCtrl, ssMiddle}, 0, 0, 0, 0, 0);
    EXPECT_EQ(host.Snap.Tentatives, 2);
    host.SnapOn = false;
    L().MouseDownEvent(&view, mbMiddle, {ssCtrl, ssMiddle}, 0, 0, 0, 0, 0);
    L().MouseUpEvent(&view, mbMiddle, {}, 0, 0, 0, 0, 0);
    // The leading space separates the addition from the command line, so the command receives
    // "Extra" as its first parameter.
    L().cpar = " Extra";
    L().MouseDownEvent(&view, mbRight, {ssAlt, ssRight}, 0, 0, 0, 0, 0);
    // Still the one run of the middle button: the right button's shortcut waits for the release.
    EXPECT_TRUE(runs.size() == 1);
    L().MouseUpEvent(&view, mbRight, {}, 0, 0, 0, 0, 0);
    EXPECT_EQ(runs, (std::vector<std::string>{"View SetCenter", "ViewWindow ShowMenu Extra"}));
    EXPECT_EQ(L().ActiveShortCut(), nullptr);
    // Neither tentative points nor shortcuts reached the probe as a reset, although one of them
    // used the right button.
    EXPECT_TRUE(Journal().empty());
}

TEST_F(ListenerTest, ARotatingShortcutSetsThePivotNavigatesAndReportsTheRotation) {
    test::TFakeView& view = host.AddView(1);
    TProbe* p = Add("p");
    int rotations = 0, moves = 0;
    p->Events().OnViewRotate = [&](IView* v, bool&) { rotations += v == &view; };
    p->Events().OnMouse_Move = [&](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D&, bool&) { ++moves; };

    L().MouseDownEvent(&view, mbRight, {ssCtrl, ssRight}, 40, 50, 0, 0, 0);
    // The pivot is set where the button went down, before any movement.
    EXPECT_EQ(view.Pivot, (TVector2D{40, 50}));
    ASSERT_NE(L().ActiveShortCut(), nullptr);
    EXPECT_EQ(L().ActiveShortCut()->Command, "Rotating");
    L().MouseMoveEvent(&view, {ssCtrl, ssRight}, 41, 50, 0, 0, 0);
    L().MouseMoveEvent(&view, {ssCtrl, ssRight}, 42, 50, 0, 0, 0);
    EXPECT_EQ(L().NavView, &view);
    EXPECT_EQ(moves, 0);  // the view moves itself
    L().MouseUpEvent(&view, mbRight, {}, 42, 50, 0, 0, 0);
    // Two moves, yet the mode is entered once and left once on release.
    EXPECT_EQ(view.NavigationLog, (std::vector<TViewNavigationMode>{vnRotating, vnNone}));
    // The rotation is reported once for the whole drag, not once per move.
    EXPECT_EQ(rotations, 1);
    EXPECT_EQ(L().NavView, nullptr);
    // With navigation over, moves reach the commands again.
    L().MouseMoveEvent(&view, {}, 43, 50, 0, 0, 0);
    EXPECT_EQ(moves, 1);
}

TEST_F(ListenerTest, MouseMovesShowTheSnapPointAndRepaintDynamics) {
    test::TFakeView& view = host.AddView(1);
    Add("p");
    std::vector<TVector3D> shown;
    L().CC = [&](double x, double y, double z) { shown.push_back({x, y, z}); };
    L().DynamicDraw = true;
    // Without a snapper the point of the event itself is shown; with one that has a point, the
    // snap point takes its place.
    L().MouseMoveEvent(&view, {}, 3, 4, 1, 2, 3);
    host.SnapOn = true;
    host.Snap.HasPoint = true;
    host.Snap.Point = {9, 9, 9};
    L().MouseMoveEvent(&view, {}, 3, 4, 1, 2, 3);
    L().RepeatDynam();
    EXPECT_EQ(shown, (std::vector<TVector3D>{{1, 2, 3}, {9, 9, 9}}));
    // Two moves and one repeat make three repaints, but the repeat shows no coordinates, so the
    // list above has two entries.
    EXPECT_EQ(view.DynamicRepaints, 3);
    EXPECT_EQ(L().LastView, &view);
    // The listener keeps a plain pointer to the last view, so it has to be told when a view goes
    // away.
    L().ForgetView(&view);
    EXPECT_EQ(L().LastView, nullptr);
}

TEST_F(ListenerTest, KeysRunTheirShortcutOrResetWithEscape) {
    Add("p");
    std::vector<std::string> runs;
    auto cd = TCommandDef::CreateActionDef("Undo", "Правка", "", false);
    cd->CP = [&](const TStringArray&, TCommandDef&) { runs.push_back("Undo"); };
    host.CommandManager().RegisterCommand(std::move(cd), true);
    TShortCutsManager& scm = host.ShortCutsManager();
    // Escape is bound to a command on purpose, so that the shortcut and the reset compete for the
    // same key.
    scm.ShortCuts = {TAppShortCut::Create(scCtrl + 'Z', "Undo", ""), TAppShortCut::Create(vkEscape, "Undo", "")};
    Journal();

    std::uint16_t key = 'Z';
    L().KeyDownEvent(key, {ssCtrl});
    key = vkEscape;
    L().KeyDownEvent(key, {});  // not a reset while Escape is not the reset key
    EXPECT_EQ(runs.size(), 2u);
    scm.UseEscapeAsReset = true;
    // Once Escape is the reset key, the reset wins over the shortcut: the probe is reset and the
    // number of runs stays at 2. The key comes through the user form's entry point this time.
    L().UserFormKeyDown(key, {});
    EXPECT_EQ(runs.size(), 2u);
    EXPECT_EQ(Journal(), std::vector<std::string>{"p reset"});
}

TEST_F(ListenerTest, UndoAndRedoRefreshTheGripsOfTheOneSelectedElement) {
    test::TFakeView& view = host.AddView(1);
    test::TFakeElement e(12, etLine);
    host.Selected = {&e};
    std::vector<std::int32_t> selections;
    TProbe* p = Add("p");
    p->Events().OnChangeSelection = [&](std::int32_t n) { selections.push_back(n); };

    L().UndoEvent();
    // The grips go before the undo and are fetched again afterwards by id, since the undo may
    // change the element they belong to.
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"ClearHandles", "Undo", "FetchHandles 12"}));
    EXPECT_EQ(view.Repaints, 1);

    host.Calls.clear();
    // The redo takes the selected element away. Its grips are still asked for, and when that finds
    // nothing, commands are told of an empty selection.
    host.ElementStillExists = false;
    L().RedoEvent();
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"ClearHandles", "Redo", "FetchHandles 12"}));
    EXPECT_EQ(selections, std::vector<std::int32_t>{0});
    EXPECT_EQ(view.Repaints, 2);

    host.Calls.clear();
    host.CanUndo = false;
    L().UndoEvent();
    EXPECT_EQ(view.Repaints, 2);  // nothing to undo: nothing repainted

    host.Calls.clear();
    // A command that breaks the event takes over the undo completely: even the grips stay as they
    // are.
    p->Events().OnUndo = [](bool& brk) { brk = true; };
    L().UndoEvent();
    EXPECT_TRUE(host.Calls.empty());
}

TEST_F(ListenerTest, SelectionChangesWordTheInformationLine) {
    std::vector<std::string> info, count, launched;
    host.CommandManager().OnChangeInfoMessage = [&](const std::string& t) { info.push_back(t); };
    host.CommandManager().InfoSelectionProcedure = [&](const std::string& t) { count.push_back(t); };
    auto cd = TCommandDef::CreateActionDef("Port Properties", "Порты", "", false);
    // Limits the automatic launch to ports, so of the rows below only the one with a single port
    // starts it.
    cd->SupportedElTypes = {etPort};
    cd->SLP = [&](TCommandDef&, TPLElement* e) { launched.push_back(std::to_string(test::Fake(*e).Id)); };
    host.CommandManager().RegisterCommand(std::move(cd), true);

    test::TFakeElement port(3, etPort, "P1"), line(4, etLine), cell(5, etCell, "Насос");
    const struct {
        std::vector<test::TFakeElement*> selected;
        const char* info;
        const char* count;
    } rows[] = {
        {{&port}, "Выделен: Порт \"P1\"", "1"},
        {{&line}, "Выделен: Отрезок", "1"},
        {{&cell}, "Выделен: Ячейка \"Насос\"", "1"},
        {{&line, &cell}, "", "2"},
        {{}, "", ""},
    };
    // One selected element is worded by its kind, with its name in quotes if it has one. Several
    // give just their number, and an empty selection clears both texts.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.info);
        host.Selected = r.selected;
        info.clear();
        count.clear();
        L().ChangeSelection(static_cast<std::int32_t>(r.selected.size()));
        EXPECT_EQ(info, std::vector<std::string>{r.info});
        EXPECT_EQ(count, std::vector<std::string>{r.count});
    }
    EXPECT_EQ(launched, std::vector<std::string>{"3"});

    host.CloudActive = true;
    // Below a million the number is written out. In millions, 2500000 keeps one decimal, and
    // 9999999 rounds up to 10.0 while still in that form. 25500000 is past the point where
    // decimals are dropped, so 25.5 becomes 26.
    const struct {
        std::int32_t n;
        const char* text;
    } cloud[] = {{999999, "999999"}, {2500000, "2.5 млн."}, {9999999, "10.0 млн."}, {25500000, "26 млн."}};
    for (const auto& c : cloud) {
        count.clear();
        // The fake selection is empty since the last row, so with the cloud active the text must
        // come from the number passed in.
        L().ChangeSelection(c.n);
        EXPECT_EQ(count, std::vector<std::string>{c.text}) << c.n;
    }
}

TEST_F(ListenerTest, DocumentEventsFeedTheFiltersAndTheFileTree) {
    TProbe* p = Add("p", cpLow);
    std::vector<std::string> seen;
    p->Events().OnRegisterElement = [&](std::int32_t f, TPLElement*& e) {
        seen.push_back("reg " + std::to_string(f) + " " + std::to_string(test::Fake(*e).Id));
    };
    // Refuses the closing, and the refusal must come back through the accept argument.
    p->Events().onBeforeCloseFile = [&](std::int32_t, bool& accept) { accept = false; };
    test::TFakeElement e(42);
    TPLElement* pe = test::AsElement(e);
    L().RegisterElement(3, pe);
    // Takes an id rather than an element, and the probe's registration handler does not see it.
    L().SaveElement(3, 43);
    L().BeforeSaveFileEvent(3);
    bool accept = true;
    L().BeforeCloseFileEvent(3, accept);
    EXPECT_FALSE(accept);
    EXPECT_EQ(seen, std::vector<std::string>{"reg 3 42"});
    // Registering and saving an element both queue it for the filters, while saving the file
    // refreshes its variables in the file tree. The refused closing adds nothing.
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"FilterTask 3:42", "FilterTask 3:43", "FileTreeVariables 3"}));
}

TEST_F(ListenerTest, ContentRangeIsTheUnionOfWhatCommandsReport) {
    const TRange3D ranges[] = {{0, 0, 0, 1, 1, 1}, {}, {-2, 0.5, 0, 0.5, 3, 0.5}};
    int i = 0;
    for (const TRange3D& r : ranges) {
        TProbe* p = Add("r" + std::to_string(i), cpLow);
        // The middle command reports that it has no content. The flag is computed here and
        // captured by value, as the counter moves on.
        const bool exists = i != 1;
        p->Events().OnGetContentRange = [r, exists](bool, TRange3D& out, bool& ex) {
            out = r;
            ex = exists;
        };
        ++i;
    }
    TRange3D rng;
    // Starts as true, so a call that found nothing must set it to false itself; the check after
    // clearing the list relies on that.
    bool exist = true;
    L().GetContentRange(false, rng, exist);
    EXPECT_TRUE(exist);
    // Each bound comes from whichever box reaches further: x runs from -2 of the last to 1 of the
    // first, and y from 0 of the first to 3 of the last.
    EXPECT_EQ(rng, (TRange3D{-2, 0, 0, 1, 3, 1}));
    L().ClearCommandsList();
    L().GetContentRange(false, rng, exist);
    EXPECT_FALSE(exist);
}

class TWorkspaceCommand : public TPLCommand {};

TEST_F(ListenerTest, CommandsOfAModuleEndWhateverTheCaseOfItsCode) {
    auto cd = TCommandDef::CreateCommandDef(CommandClassOf<TWorkspaceCommand>(), "Workspace", "KM3T", "", false);
    // Lower case here, upper case in the removal below: the codes must match regardless.
    cd->ModuleCode = "km3t";
    host.CommandManager().RegisterCommand(std::move(cd), true);
    host.CommandManager().Execute("Selection Elements");
    auto w = TPLCommand::CreateFromDef(*host.CommandManager().GetCommandDefByName("Workspace"), "");
    // No definition is passed, because the command was created from its own and already knows its
    // name and module.
    L().AddCommand(std::move(w), nullptr);
    Add("other", cpLow);
    // The workspace command is a normal one and has replaced the selection command, so it stands
    // here beside the low one.
    ASSERT_EQ(L().CommandsCount(), 2);
    TPLCommand* found = nullptr;
    EXPECT_TRUE(L().isCommandExist("WORKSPACE", found));
    L().RemoveCommandsByModule("KM3T");
    EXPECT_FALSE(L().isCommandExist("Workspace", found));
    // The search overwrites the result of the earlier one with null, so no pointer to the freed
    // command is left.
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(L().CommandsCount(), 2);  // the default command took the ended one's place
    EXPECT_NE(dynamic_cast<TSelectionCommand*>(L().ActiveCommand()), nullptr);
}

// A command that shows its own line in the dynamic list, as a command shows its rubber band.
class TRubberProbe : public TProbe {
public:
    using TProbe::TProbe;
    // Part of the command, so it dies with it; an entry left in the dynamic list would point into
    // freed memory.
    TPLLine Band{TVector3D{0, 0, 0}, TVector3D{1, 1, 0}};
};

// A line handed over to the list that says when it is freed.
class TNoticedLine : public TPLLine {
public:
    // Keeps a reference to the caller's flag, which must therefore outlive the line.
    explicit TNoticedLine(bool& freed) : TPLLine(TVector3D{0, 0, 0}, TVector3D{2, 0, 0}), Freed(freed) {}
    ~TNoticedLine() override { Freed = true; }
    bool& Freed;
};

class DynamicListOwnersTest : public ListenerTest {
protected:
    TCommandManager& CM() { return host.CommandManager(); }
    // Like the fixture's Add, but with a category, so that a command can also be removed by that.
    TRubberProbe* AddRubber(const std::string& tag, TCommandPriority prio = cpNormal,
                            const std::string& category = "") {
        auto p = std::make_unique<TRubberProbe>(journal, tag, prio);
        TRubberProbe* raw = p.get();
        // Its band enters the list from its own activation, as the commands' rubber bands do.
        raw->Events().OnActivateCommand = [this, raw] { CM().AddDynamicElement(&raw->Band, false); };
        TCommandDef def;
        def.Name = tag;
        def.ID = ++nextId;
        def.Category = category;
        L().AddCommand(std::move(p), &def);
        return raw;
    }
    // Compares addresses without looking into the element, so it may be asked about one that is
    // already freed.
    bool Lists(const TPLElement* e) {
        const auto& dl = CM().DynamicList();
        return std::find(dl.begin(), dl.end(), e) != dl.end();
    }
};

// Every way a command leaves the listener takes its elements out of the dynamic list, whatever
// path it took; the elements of the commands that stay are kept.
TEST_F(DynamicListOwnersTest, ACommandThatLeavesTakesItsElementsOutOfTheList) {
    struct TCase {
        const char* name;
        TCommandPriority prio;
        std::function<void(TRubberProbe&)> end;
    };
    // Each case ends the probe by a different route through the listener, so a clean-up placed on
    // one route alone would fail the others.
    const TCase cases[] = {
        {"ended with no default line to take its place", cpNormal,
         [this](TRubberProbe& p) {
             host.DefaultLine = "No Such Command";
             L().RemoveCommand(p.CommandId());
         }},
        {"replaced while its deactivation fails", cpNormal,
         [this](TRubberProbe& p) {
             // The failed deactivation must not skip the clean-up: the probe is replaced all the
             // same.
             p.Events().OnDeactivateCommand = [] { throw std::runtime_error("сбой"); };
             Add("next");
         }},
        {"a low command ended beside the active one", cpLow,
         [this](TRubberProbe& p) { L().RemoveCommand(p.CommandId()); }},
        {"a high command ended with its category", cpHigh,
         [this](TRubberProbe&) { L().RemoveCommandsByCategory("Проба"); }},
        {"the whole list cleared", cpNormal, [this](TRubberProbe&) { L().ClearCommandsList(); }},
        {"ending itself from its reset and adding after", cpNormal,
         [this](TRubberProbe& p) {
             host.DefaultLine = "No Such Command";
             // The band is added after the command has removed itself but before it is freed.
             // Clearing the list at the removal alone would miss this late entry.
             p.Events().OnReset = [this, &p](bool&) {
                 L().RemoveCommand(p.CommandId());
                 CM().AddDynamicElement(&p.Band, false);
             };
             L().ResetEvent();
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the case before left behind, including the default line, which some cases
        // change.
        L().ClearCommandsList();
        CM().ClearDList();
        host.DefaultLine = "Selection Elements";
        // A normal probe would replace this one, so a second command that must keep its band
        // exists only in the low and high cases.
        TRubberProbe* stays = c.prio == cpNormal ? nullptr : AddRubber("stays");
        TRubberProbe* p = AddRubber("p", c.prio, "Проба");
        // Taken before the command ends, since the probe cannot be reached through its pointer
        // afterwards.
        const TPLElement* band = &p->Band;
        ASSERT_TRUE(Lists(band));
        c.end(*p);
        EXPECT_FALSE(Lists(band)) << "the list names the element of a freed command";
        if (stays) {
            EXPECT_TRUE(Lists(&stays->Band)) << "the running command keeps its rubber band";
            EXPECT_EQ(CM().DynamicListCount(), 1);
        }
    }
}

// Elements added between handlers belong to the active command; elements handed over are freed
// with the entries of their command, and a command re-activated by its key owns what it adds then.
TEST_F(DynamicListOwnersTest, OwnersOutsideHandlersAndHandedOverElements) {
    TRubberProbe* low = AddRubber("low", cpLow);
    TProbe* active = Add("active");
    bool freed = false;
    // No handler is running, so the entry is put down to the active command. The list owns this
    // element, unlike the bands, which belong to their commands.
    CM().AddDynamicElement(std::make_unique<TNoticedLine>(freed), false);  // as from its panel
    // Index 0 is the band of the low command.
    const TPLElement* handed = CM().GetDynamicElement(1);
    ASSERT_NE(handed, nullptr);

    L().RemoveCommand(low->CommandId());
    EXPECT_FALSE(freed) << "the active command's element went with a low command";
    EXPECT_EQ(CM().DynamicListCount(), 1);
    // The low command's band is gone and the handed-over line has moved up to index 0.
    EXPECT_EQ(CM().GetDynamicElement(0), handed);

    host.DefaultLine = "No Such Command";
    L().RemoveCommand(active->CommandId());
    EXPECT_TRUE(freed);
    EXPECT_EQ(CM().DynamicListCount(), 0);
}

TEST_F(DynamicListOwnersTest, ACommandStartedAgainByItsKeyOwnsWhatItAddsThen) {
    auto cd = TCommandDef::CreateCommandDef(CommandClassOf<TSelectionCommand>(), "Band Again", "Выбор", "", false);
    TCommandDef* def = host.CommandManager().RegisterCommand(std::move(cd), true);
    ASSERT_NE(def, nullptr);
    TPLLine band(TVector3D{0, 0, 0}, TVector3D{0, 3, 0});
    host.CommandManager().Execute("Band Again");
    // Kept for the handler below. It stays valid because running the same line again re-activates
    // this object instead of creating another.
    TPLCommand* again = L().ActiveCommand();
    ASSERT_NE(again, nullptr);
    TRubberProbe* low = AddRubber("low", cpLow);
    // The low command runs the line while it handles an event: the running command of that class
    // is activated again and adds its band.
    low->Events().OnChangeFileList = [this, &band, again] {
        // The band is added while two handlers are nested, the low command's event and this
        // activation. It must be put down to the inner one, the command being activated.
        again->Events().OnActivateCommand = [this, &band] { CM().AddDynamicElement(&band, false); };
        CM().Execute("Band Again");
    };
    L().ChangeFileList();
    ASSERT_TRUE(Lists(&band));
    // Ends the outer command, which must take its own band along and leave the other in place.
    L().RemoveCommand(low->CommandId());
    EXPECT_TRUE(Lists(&band)) << "the band of the command activated again went with the low command";
    EXPECT_FALSE(Lists(&low->Band));
}

}  // namespace
}  // namespace cvp
