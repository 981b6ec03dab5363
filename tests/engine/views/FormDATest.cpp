// The drawing aid's panel on the offscreen platform, over a headless application.
#include "engine/views/FormDA.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/seams/AppUi.h"
#include "engine/app/seams/Clock.h"
#include "engine/app/seams/SettingsStore.h"
#include "engine/app/snapping/SnapsCommand.h"
#include "support/TempDir.h"
#include "tests/engine/views/ViewTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace cvp {
namespace {

// A headless application whose drawing aids make the panel; no command registered yet.
class PanelAppTest : public ::testing::Test {
protected:
    // The panel factory is installed before the application exists, so the aid that a later
    // command creates finds it. Store, user interface and clock go in as pointers to the fixture's
    // own members, so the application must not outlive the fixture.
    void SetUp() override {
        test::ViewTestApp();
        InstallDrawAssistantPanel();
        TAppServices s;
        s.Store = &store;
        s.Ui = &ui;
        s.Clock = &clock;
        s.ExePath = dir.Path() / "cvp";
        app = std::make_unique<TCADApplication>(s, "qvdr", "\\Software\\Tavrel\\RuZovovez");
    }
    // The application goes first, while the services it points to are still alive. The factory is
    // shared by the whole process, so it is cleared here or it would carry over into later tests.
    void TearDown() override {
        app.reset();
        SetDrawAssistantPanelFactory(nullptr);
    }

    // Declared before app on purpose: members are destroyed in reverse order, so the application
    // is gone before the services it points to even when TearDown has not run.
    TMemorySettingsStore store;
    test::TQuietUi ui;
    TSystemClock clock;
    test::TempDir dir;
    std::unique_ptr<TCADApplication> app;
};

// Adds a running drawing aid with its panel to the headless application. The tests change one
// side, the aid or a widget, and then look at the other.
class FormDATest : public PanelAppTest {
protected:
    // The base SetUp has to come first because it makes the application whose command manager is
    // used here. The command creates the aid, and the aid its panel. The fatal asserts make
    // GoogleTest skip the test body, so the tests use da and form without checking them again.
    void SetUp() override {
        PanelAppTest::SetUp();
        RegisterDrawAssistantCommand(app->CommandManager());
        app->CommandManager().Execute("DrawAssistant");
        da = dynamic_cast<TDrawAssistant*>(app->DrawAssistant());
        ASSERT_NE(da, nullptr);
        form = dynamic_cast<TFormDA*>(da->Panel());
        ASSERT_NE(form, nullptr);
        da->Activate();
        da->Start();
        QApplication::processEvents();
    }
    // The index is the aid's parameter number, shared by CEdits, Checks, GetParam and GetLock: 1
    // to 3 are the coordinates, 4 the angle, 5 the distance and 6 the slope.
    QLineEdit* Edit(int i) { return form->CEdits[static_cast<std::size_t>(i)]->Edit(); }
    // Sends a press and its release straight to the edit. sendEvent returns after the handlers
    // have run, so the result can be checked at once and the edit needs no focus. The text is the
    // character typed; the keypad modifier is what tells a keypad operator from the same sign on
    // the main keys.
    void Key(int i, int key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent down(QEvent::KeyPress, key, mods, text);
        QKeyEvent up(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(Edit(i), &down);
        QApplication::sendEvent(Edit(i), &up);
    }

    // Borrowed pointers: the aid is reached through the application and the panel through the aid,
    // so neither is deleted here and both are good only while app lives.
    TDrawAssistant* da = nullptr;
    TFormDA* form = nullptr;
};

// The aid starts in coordinate input, and ChangeMode swaps the two mode panels. isHidden reads a
// widget's own hidden flag, so the answer does not depend on whether its parents are on screen.
TEST_F(FormDATest, TheAidMakesAndShowsItsPanel) {
    EXPECT_EQ(form->windowTitle().toStdString(), "Компас");
    EXPECT_TRUE(form->isVisible()) << "activating the aid shows the panel";
    EXPECT_FALSE(form->CoordModePanel->isHidden());
    EXPECT_TRUE(form->AngleModePanel->isHidden());
    app->CommandManager().Execute("DrawAssistant ChangeMode");
    EXPECT_TRUE(form->CoordModePanel->isHidden());
    EXPECT_FALSE(form->AngleModePanel->isHidden());
}

TEST_F(FormDATest, LockButtonsAndEditsFollowTheAid) {
    // Setting a parameter also locks it, and the check box shows that at once. The text is
    // compared after OnChangeParams, which writes the values into the edits with four decimals:
    // 1.23456 becomes 1.2346.
    da->SetParam(2, 1.23456);
    EXPECT_TRUE(form->Checks[2]->isChecked());
    da->OnChangeParams();
    EXPECT_EQ(Edit(2)->text().toStdString(), "1.2346");
    form->Checks[1]->click();
    EXPECT_TRUE(da->GetLock(1));
    EXPECT_TRUE(form->Checks[1]->isChecked());
    // The angle lock switches the aid to angle input.
    form->Checks[4]->click();
    EXPECT_TRUE(da->AngleMode());
    EXPECT_TRUE(da->GetLock(4));
    // Parameter 4 is given in degrees here, unlike AngleStep, which the aid keeps in radians.
    da->SetParam(4, 90);
    da->OnChangeParams();
    EXPECT_EQ(Edit(4)->text().toStdString(), "90.0000") << "the angle is shown in degrees";
}

// Parameter 1 has to be unlocked at the start: its text then counts as a live value, which the
// first digit replaces instead of extending to something like 3.21005. The text stays as typed,
// without the four decimals of a refreshed value.
TEST_F(FormDATest, TypingADigitLocksAndSendsTheValue) {
    ASSERT_FALSE(da->GetLock(1));
    Edit(1)->setText("3.2100");
    Key(1, Qt::Key_5, "5");
    EXPECT_TRUE(da->GetLock(1));
    EXPECT_EQ(Edit(1)->text().toStdString(), "5") << "the digit replaced the live value";
    EXPECT_DOUBLE_EQ(da->GetParam(1), 5);
    EXPECT_TRUE(da->Editing);
}

// A minus alone is not a number yet, so it must neither lock the parameter nor be lost when the
// live coordinates are refreshed. The 7 completes it to -7, and that locks and sends the value.
TEST_F(FormDATest, AKeypadSignWaitsForItsDigits) {
    Key(2, Qt::Key_Minus, "-", Qt::KeypadModifier);
    EXPECT_EQ(Edit(2)->text().toStdString(), "-");
    EXPECT_FALSE(da->GetLock(2));
    form->UpdateCoordinates();
    EXPECT_EQ(Edit(2)->text().toStdString(), "-") << "the live value does not overwrite a lone sign";
    Key(2, Qt::Key_7, "7");
    EXPECT_TRUE(da->GetLock(2));
    EXPECT_DOUBLE_EQ(da->GetParam(2), -7);
}

// On an unlocked value, a keypad operator first locks the current number and then hands it to the
// calculator as the left operand, with the operator pending. The rows work out as 2.5 * 2 = 5 and
// 2.5 / 4 = 0.625.
TEST_F(FormDATest, KeypadOperatorsFreezeTheValueAndOpenTheCalculator) {
    struct Row {
        const char* name;
        int key;
        const char* text;
        char pending;
        const char* typed;  // into the calculator, then "="
        double result;
    } rows[] = {
        {"Multiply", Qt::Key_Asterisk, "*", '*', "2", 5},
        {"Divide", Qt::Key_Slash, "/", '/', "4", 0.625},
    };
    app->CommandManager().Execute("DrawAssistant ChangeMode");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The previous row leaves parameter 5 locked, and a locked distance would not follow the
        // mouse move below.
        da->UnlockAll();
        // The point (1.5, 2) gives the square root of 2.25 + 4, which is exactly 2.5, so the
        // comparisons need no tolerance of their own.
        app->Listener().MouseMoveEvent(nullptr, {}, 0, 0, 1.5, 2, 0);  // 2.5 from the origin
        ASSERT_FALSE(da->GetLock(5));
        ASSERT_DOUBLE_EQ(da->GetParam(5), 2.5);
        Key(5, r.key, r.text, Qt::KeypadModifier);
        EXPECT_TRUE(da->GetLock(5));
        EXPECT_TRUE(form->Checks[5]->isChecked());
        EXPECT_EQ(Edit(5)->text().toStdString(), "2.5000");
        TDAValueEdit* ce = form->CEdits[5];
        ASSERT_TRUE(ce->CalcOpen()) << "the calculator dropped down";
        EXPECT_EQ(ce->Popup()->Calculator().Pending(), r.pending);
        EXPECT_DOUBLE_EQ(ce->Popup()->Calculator().Value(), 2.5);
        // Each character names a calculator button, so a row could hold a longer number without a
        // change here.
        for (const char* k = r.typed; *k; ++k) ce->Popup()->Button(QString(QChar(*k)))->click();
        ce->Popup()->Button("=")->click();
        EXPECT_FALSE(ce->CalcOpen()) << "\"=\" closes it";
        EXPECT_DOUBLE_EQ(da->GetParam(5), r.result) << "the result goes to the aid";
        EXPECT_TRUE(da->GetLock(5));
    }
}

// On a locked value a keypad sign is an operator, not the start of a signed number as it is on an
// unlocked one. The calculator takes 3 from the edit, and 3 + 2 gives 5.
TEST_F(FormDATest, AKeypadSignOnALockedValueOpensTheCalculator) {
    da->SetParam(1, 3);
    ASSERT_TRUE(da->GetLock(1));
    Edit(1)->setText("3.0000");
    Key(1, Qt::Key_Plus, "+", Qt::KeypadModifier);
    TDAValueEdit* ce = form->CEdits[1];
    ASSERT_TRUE(ce->CalcOpen());
    EXPECT_EQ(ce->Popup()->Calculator().Pending(), '+');
    ce->Popup()->Button("2")->click();
    ce->Popup()->Button("=")->click();
    EXPECT_DOUBLE_EQ(da->GetParam(1), 5);
    EXPECT_EQ(Edit(1)->text().toStdString(), "5");
}

// The edit's text becomes the first operand, so the buttons start with the operator: 50 * 3 = 150.
// Closing the calculator applies the same limits as leaving the edit, and both the text and the
// aid's tolerance end at 100.
TEST_F(FormDATest, ClosingASettingsCalculatorCorrectsTheValue) {
    form->btnSettings->click();
    TCalcEdit* ce = form->ceStickTolerance;
    ce->Edit()->setText("50");
    ce->DropDown();
    ASSERT_TRUE(ce->CalcOpen());
    ce->Popup()->Button("*")->click();
    ce->Popup()->Button("3")->click();
    ce->Popup()->Button("=")->click();
    EXPECT_EQ(ce->Edit()->text().toStdString(), "100") << "150 is past the limit";
    EXPECT_EQ(da->StickTolerance, 100);
}

// The cycle stays inside the mode's own group: from 1, Up wraps to 3 and Down leads back; in angle
// input, Down from 6 wraps to 4.
TEST_F(FormDATest, UpAndDownCycleThroughTheShownEdits) {
    // hasFocus is true only in the active window, so without this wait the focus checks would fail
    // for a reason unrelated to the keys.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form)) << "the panel never became the active window";
    Edit(1)->setFocus();
    Key(1, Qt::Key_Up);
    EXPECT_TRUE(Edit(3)->hasFocus());
    Key(3, Qt::Key_Down);
    EXPECT_TRUE(Edit(1)->hasFocus());
    app->CommandManager().Execute("DrawAssistant ChangeMode");
    Edit(6)->setFocus();
    Key(6, Qt::Key_Down);
    EXPECT_TRUE(Edit(4)->hasFocus());
}

// A settings edit, its leaving, what is typed and what the edit shows after.
struct TSettingsRow {
    // A pointer to member, so a row can name an edit before there is a panel to take it from.
    TCalcEdit* TFormDA::*edit;
    // Filled from lambdas without captures, which convert to a plain function pointer.
    void (*exit)(TFormDA&);
    const char* typed;
    const char* shown;
};

TEST_F(FormDATest, SettingsValuesAreCorrected) {
    // The order matters: the checks after the loop read what the last row for each edit left in
    // the aid. The tolerance is held to whole numbers from 1 to 100, so 0.5 gives 1, 150 gives 100
    // and 12.5 loses its fraction. An angle step of 400 and a negative distance step both become
    // zero.
    const TSettingsRow rows[] = {
        {&TFormDA::ceStickTolerance, [](TFormDA& f) { f.StickToleranceExit(); }, "0.5", "1"},
        {&TFormDA::ceStickTolerance, [](TFormDA& f) { f.StickToleranceExit(); }, "150", "100"},
        {&TFormDA::ceStickTolerance, [](TFormDA& f) { f.StickToleranceExit(); }, "12.5", "12"},
        {&TFormDA::ceAngleStep, [](TFormDA& f) { f.AngleStepExit(); }, "400", "0"},
        {&TFormDA::ceAngleStep, [](TFormDA& f) { f.AngleStepExit(); }, "30", "30"},
        {&TFormDA::ceDistanceStep, [](TFormDA& f) { f.DistanceStepExit(); }, "-2", "0.00"},
        {&TFormDA::ceDistanceStep, [](TFormDA& f) { f.DistanceStepExit(); }, "0.25", "0.25"},
    };
    for (const TSettingsRow& r : rows) {
        SCOPED_TRACE(r.typed);
        (form->*r.edit)->Edit()->setText(r.typed);
        // Calls the leave handler directly, so the correction runs without moving the focus.
        r.exit(*form);
        EXPECT_EQ((form->*r.edit)->Edit()->text().toStdString(), r.shown);
    }
    EXPECT_EQ(da->StickTolerance, 12);
    // The step is typed in degrees and kept in radians: 30 degrees is Pi / 6.
    EXPECT_DOUBLE_EQ(da->AngleStep, Pi / 6);
    EXPECT_DOUBLE_EQ(da->DistanceStep, 0.25);
    // The aid is compared with the box after the click, not with a fixed value, so the starting
    // state of the option does not matter.
    form->chbxStickToAxes->click();
    EXPECT_EQ(da->StickToAxes, form->chbxStickToAxes->isChecked());
    form->chbxAngleStep->click();
    EXPECT_EQ(da->UseAngleStep, form->chbxAngleStep->isChecked());
    // The settings area folds out.
    form->btnSettings->click();
    EXPECT_FALSE(form->pnlSettings->isHidden());
    EXPECT_EQ(form->height(), 208);
    form->btnSettings->click();
    EXPECT_TRUE(form->pnlSettings->isHidden());
    EXPECT_EQ(form->height(), 70);
}

// With the direction given, angle and slope are no longer free to enter, while the distance along
// it is. The ortho button stops being checkable for the same time, and releasing the lock brings
// the controls back.
TEST_F(FormDATest, ADirectionLockDisablesAngleAndSlope) {
    da->SetDirLock(true, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    EXPECT_FALSE(form->CEdits[4]->isEnabled());
    EXPECT_FALSE(form->Checks[4]->isEnabled());
    EXPECT_FALSE(form->CEdits[6]->isEnabled());
    EXPECT_TRUE(form->CEdits[5]->isEnabled());
    EXPECT_FALSE(form->btnOrtho->isCheckable());
    da->SetDirLock(false, {}, {}, {});
    EXPECT_TRUE(form->CEdits[4]->isEnabled());
    EXPECT_TRUE(form->btnOrtho->isCheckable());
}

// Without its Z and slope rows the panel is 57 pixels high instead of 70, and leaving the mode
// must restore both the height and the rows.
TEST_F(FormDATest, TwoDModeHidesZSlopeAndTheFrameButton) {
    da->SetMode2D(true);
    EXPECT_EQ(form->height(), 57);
    EXPECT_TRUE(form->CEdits[3]->isHidden());
    EXPECT_TRUE(form->CEdits[6]->isHidden());
    EXPECT_TRUE(form->btnOrient->isHidden());
    da->SetMode2D(false);
    EXPECT_EQ(form->height(), 70);
    EXPECT_FALSE(form->CEdits[3]->isHidden());
}

// The buttons go through the aid, so its mode and the button's checked state are both read to show
// that they agree. The second click on btnOrient switches the mode off again.
TEST_F(FormDATest, TheModeButtonsRunTheAid) {
    form->btnOrtho->click();
    EXPECT_TRUE(da->OrthoMode());
    EXPECT_TRUE(form->btnOrtho->isChecked());
    form->btnOrient->click();
    EXPECT_TRUE(da->OrientMode());
    form->btnOrient->click();
    EXPECT_FALSE(da->OrientMode());
    EXPECT_FALSE(form->btnOrient->isChecked());
}

// Closing ends the aid's work and drops its lock, but the window object survives: the same form
// pointer is shown again by the next command.
TEST_F(FormDATest, ClosingHidesThePanelAndStopsTheAid) {
    da->SetParam(1, 2);
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(da->Active());
    EXPECT_FALSE(da->Started());
    EXPECT_FALSE(da->GetLock(1));
    EXPECT_FALSE(da->PlaneFixed());
    app->CommandManager().Execute("DrawAssistant");
    EXPECT_TRUE(form->isVisible()) << "activating the aid shows it again";
}

// The planner's main form registers the engine's command units in a fixed order (the snap fifth,
// the drawing aid last) and installs the panel before the application starts; the start runs
// "Snap KeyPoint" and "DrawAssistant", and the key-ins and default shortcuts reach both commands.
using EngineStartTest = PanelAppTest;

// Uses the base fixture, which registers no command, because the order of registration is itself
// under test here.
TEST_F(EngineStartTest, TheMainFormsRegistrationOrderServesTheStartAndTheKeyIns) {
    TCommandManager& cm = app->CommandManager();
    RegisterSnapCommands(cm);
    RegisterDrawAssistantCommand(cm);
    TCommandDef* snapDef = cm.GetCommandDefByName("Snap");
    TCommandDef* daDef = cm.GetCommandDefByName("DrawAssistant");
    ASSERT_TRUE(snapDef && daDef);
    EXPECT_LT(snapDef->ID, daDef->ID) << "the registration order fixes the IDs";

    // Both commands have to be registered by now, since the start runs them by name. The snapper
    // and the aid are fetched after it for that reason.
    app->StartHeadless();
    auto* snap = dynamic_cast<TSnapCommand*>(app->Snapper());
    auto* da = dynamic_cast<TDrawAssistant*>(app->DrawAssistant());
    ASSERT_NE(snap, nullptr) << "the start's \"Snap KeyPoint\"";
    ASSERT_NE(da, nullptr) << "the start's \"DrawAssistant\"";
    auto* form = dynamic_cast<TFormDA*>(da->Panel());
    ASSERT_NE(form, nullptr) << "the installed panel";
    EXPECT_TRUE(snap->IsSnapActive(stKeyPoint));

    // Choosing a snap by name replaces the current one, so key point goes off when middle comes
    // on.
    cm.Execute("Snap Middle");
    EXPECT_TRUE(snap->IsSnapActive(stMiddle));
    EXPECT_FALSE(snap->IsSnapActive(stKeyPoint));
    cm.Execute("DrawAssistant ChangeMode");
    EXPECT_TRUE(da->AngleMode());
    EXPECT_FALSE(form->AngleModePanel->isHidden());

    // The default shortcuts of both definitions, through the listener's keys.
    auto press = [&](std::uint16_t key) { app->Listener().KeyDownEvent(key, {}); };
    // C selects the centre snap in place of middle, the space bar runs the mode change back to
    // coordinate input, and T switches ortho on. The first key belongs to the snap command and the
    // other two to the drawing aid.
    press('C');
    EXPECT_TRUE(snap->IsSnapActive(stCenter));
    EXPECT_FALSE(snap->IsSnapActive(stMiddle));
    press(' ');
    EXPECT_FALSE(da->AngleMode());
    EXPECT_TRUE(form->AngleModePanel->isHidden());
    press('T');
    EXPECT_TRUE(da->OrthoMode());
}

}  // namespace
}  // namespace cvp
