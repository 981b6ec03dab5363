// The engine's main window on a headless application object with fake views: preparation and
// its hooks, a derived window that replaces the preparation, the default views and their
// proportional resize, the key and click routing, and the close sequence.
#include "engine/forms/main/FormMain.h"

#include "engine/app/ApplicationSupport.h"
#include "tests/engine/forms/ToolWindowsTestSupport.h"
#include "engine/app/commands/uShortCutsManager.h"
#include "engine/forms/main/BarManager.h"
#include "engine/forms/main/Desktops.h"

#include <QApplication>
#include <QGuiApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

namespace cvp::test {
namespace {

// The fixture owns the window, and the window owns the application. AppTest makes an application
// in Start, Make moves it into the window, and the tests then reach it through A(). A() therefore
// has nothing to return before Make, nor after the window has closed.
class MainFormTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        FormsTestApp();
    }
    void TearDown() override {
        // The window goes first because it holds the application taken from the base fixture. It
        // has to be gone before the base class tears down what the application works with.
        Form.reset();
        AppTest::TearDown();
    }
    // A window with the application object handed over, shown so that its panels have sizes.
    TMainform& Make(std::unique_ptr<TMainform> f = std::make_unique<TMainform>()) {
        // A window kept from an earlier call is destroyed here, after its replacement was
        // constructed as the argument. A test that restarts the program resets Form itself, so
        // that two windows never overlap.
        Form = std::move(f);
        Start();
        // AppTest::App is empty from here on, so test bodies must use A() instead.
        Form->SetApplication(std::move(AppTest::App));
        Form->show();
        // Showing only queues part of the layout work. Running the queue now gives the panels the
        // sizes from which the tests compute their expected bounds.
        QApplication::processEvents();
        return *Form;
    }
    // Dereferences without a check: a successful close leaves App() null.
    TCADApplication& A() { return *Form->App(); }

    // A key-in "Probe <word>" that records its word.
    void AddProbe() {
        auto def = TCommandDef::CreateActionDef("Probe", "Test", "Probe", false);
        // The handler captures the fixture, which outlives the application holding the command. A
        // key-in without a word records an empty string, so a run is still counted.
        def->CP = [this](const TStringArray& pars, TCommandDef&) { Ran.push_back(pars.empty() ? "" : pars[0]); };
        A().CommandManager().RegisterCommand(std::move(def), true);
    }
    // The value is a key code with modifier bits or'ed in: 112 is F1, a letter is its capital's
    // character code, and scCtrl | 'Z' is Ctrl+Z. The bound text is executed as a key-in, so the
    // word tells the tests which binding fired.
    void Bind(std::uint16_t value, const std::string& word) {
        A().ShortCutsManager().ShortCuts.push_back(TAppShortCut::Create(value, "Probe " + word, ""));
    }

    std::unique_ptr<TMainform> Form;
    std::vector<std::string> Ran;
};

// The inner scope ends the window's life before the second check, which shows that the destructor
// withdraws the pointer and leaves nothing dangling.
TEST_F(MainFormTest, IsTheProcessWideMainFormWhileItLives) {
    {
        TMainform f;
        EXPECT_EQ(MainForm(), &f);
    }
    EXPECT_EQ(MainForm(), nullptr);
}

TEST_F(MainFormTest, TheCaptionNamesTheActiveDrawing) {
    // The display name is shared by the whole process, so it is saved here and put back by a
    // destructor. That also happens when an assertion leaves the test early.
    const QString program = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName("CvCAD");
    struct TRestore {
        QString Name;
        ~TRestore() { QGuiApplication::setApplicationDisplayName(Name); }
    } restore{program};
    TMainform& f = Make();
    f.PrepareForm();
    EXPECT_EQ(f.windowTitle().toStdString(), "CvCAD");
    // The first file becomes the active one without a call to SetActiveFile, and the caption
    // changes within CreateFile. No event processing is needed in between.
    const std::int32_t a = A().CreateFile(Dir.Path("files/plan.qvdr"), ft3D, "", nullptr);
    EXPECT_EQ(f.windowTitle().toStdString(), "plan.qvdr - CvCAD");
    const std::int32_t b = A().CreateFile(Dir.Path("files/walls.qvdr"), ft3D, "", nullptr);
    A().SetActiveFile(b);
    EXPECT_EQ(f.windowTitle().toStdString(), "walls.qvdr - CvCAD");
    // Saving under another name keeps the file id, so b is still the handle to close below.
    A().SaveFileAs(b, Dir.Path("files/walls2.qvdr"));
    EXPECT_EQ(f.windowTitle().toStdString(), "walls2.qvdr - CvCAD");
    // Closing the active drawing makes the remaining one active, and the caption follows it. Only
    // when no drawing is left does the caption fall back to the bare program name.
    A().CloseFile(b, false, true, true);
    EXPECT_EQ(f.windowTitle().toStdString(), "plan.qvdr - CvCAD");
    A().CloseFile(a, false, true, true);
    EXPECT_EQ(f.windowTitle().toStdString(), "CvCAD");
}

TEST_F(MainFormTest, PreparationRegistersHelpAndInstallsTheStatusHooks) {
    TMainform& f = Make();
    f.PrepareForm();
    TCommandDef* help = A().CommandManager().GetCommandDefByName("Show Help");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->Category, "Справка");
    ASSERT_EQ(help->DefaultShortCuts.size(), 1u);
    EXPECT_EQ(help->DefaultShortCuts[0].ShortCut(), 112);  // F1

    // Each call goes to the engine side and is read back from a status field, so an uninstalled
    // hook shows up as a wrong text in its own field.
    A().CommandManager().ChangeActiveCommandInfo("Отрезок");
    A().CommandManager().InfoMessage("Укажите точку");
    A().CommandManager().SelectionInfoMessage("3");
    // Coordinates are shown with four decimals, rounded and not cut: 1.23456 becomes 1.2346, and
    // whole numbers are padded, as in -2.0000.
    A().Listener().CC(1.23456, -2, 1e3);
    EXPECT_EQ(f.StatusPanel(spCommandInfo)->text().toStdString(), "Отрезок");
    EXPECT_EQ(f.StatusPanel(spInfoMessage)->text().toStdString(), "Укажите точку");
    EXPECT_EQ(f.StatusPanel(spSelInfo)->text().toStdString(), "3");
    EXPECT_EQ(f.StatusPanel(spX)->text().toStdString(), "1.2346");
    EXPECT_EQ(f.StatusPanel(spY)->text().toStdString(), "-2.0000");
    EXPECT_EQ(f.StatusPanel(spZ)->text().toStdString(), "1000.0000");

    // Both states are tried, so the button must follow the setting in each direction and cannot
    // pass by merely starting out right.
    for (bool lock : {true, false}) {
        A().AppSettings.GridLock = lock;
        // Asserted, not just expected, because the next line calls the hook.
        ASSERT_TRUE(A().OnChangeAppSettings);
        A().OnChangeAppSettings(A());
        EXPECT_EQ(f.GridModeButton()->isChecked(), lock);
    }
    // The sink is placed far to the right so that it can hold the keyboard focus without being
    // seen among the controls.
    EXPECT_EQ(f.FocusSink()->x(), 6000);
}

// Help with no help file beside the program says so, naming the file it looked for.
TEST_F(MainFormTest, HelpWithoutItsFileSaysTheFileIsMissing) {
    TMainform& f = Make();
    f.PrepareForm();
    // Drops whatever preparation may have reported, so the count below covers the help command
    // alone.
    Ui.Messages.clear();
    A().CommandManager().Execute("Show Help");
    ASSERT_EQ(Ui.Messages.size(), 1u);
    EXPECT_EQ(Ui.Messages[0].Kind, TMessageKind::Error);
    // The path is joined by std::filesystem so that the expected text has the platform's own
    // separator.
    const std::string file = (std::filesystem::path(A().AppExeDirectory()) / "quorvel.chm").string();
    EXPECT_EQ(Ui.Messages[0].Text, "Файл справки \"" + file + "\" не найден: он не входит в эту установку.");
}

TEST_F(MainFormTest, HostRegistrationRunsAfterTheWindowsActions) {
    auto f = std::make_unique<TMainform>();
    std::size_t before = 0;
    // The callback is stored now and runs during PrepareForm. It writes to a local by reference,
    // which works because preparation happens before this test returns. The starting 0 would
    // remain if the callback never ran.
    f->SetCommandRegistration([&](TCADApplication& app) { before = app.CommandManager().CommandsCount(); });
    Make(std::move(f)).PrepareForm();
    EXPECT_EQ(before, 4u);  // the window's own actions are already there
}

// A host window that does its own preparation gets the controls but none of the hooks.
class TOwnPreparation final : public TMainform {
public:
    // The base version is deliberately not called, so anything the tests still find on such a
    // window comes from its construction or from taking over the application.
    void PrepareForm() override { ++Prepared; }
    int Prepared = 0;
};

TEST_F(MainFormTest, ReplacedPreparationInstallsNothing) {
    auto own = std::make_unique<TOwnPreparation>();
    // Taken before ownership moves into the fixture, as the counter is not reachable through
    // TMainform. The pointer stays good while Form holds the window.
    TOwnPreparation* p = own.get();
    TMainform& f = Make(std::move(own));
    f.PrepareForm();
    EXPECT_EQ(p->Prepared, 1);
    EXPECT_EQ(A().CommandManager().GetCommandDefByName("Show Help"), nullptr);
    EXPECT_FALSE(A().CommandManager().OnChangeActiveCommandInfo);
    EXPECT_FALSE(A().CommandManager().OnChangeInfoMessage);
    EXPECT_FALSE(A().Listener().CC);
    EXPECT_FALSE(A().OnChangeAppSettings);
    // The default views are made by the engine's preparation too, so a replacing window starts
    // with none.
    EXPECT_EQ(A().ViewsCount(), 0);
    // The controls are there all the same.
    EXPECT_NE(f.ViewsParent(), nullptr);
    EXPECT_NE(f.StatusPanel(spLog), nullptr);
    EXPECT_EQ(f.StatusPanel(spSel)->text(), "SEL");
    // No desktops without the engine's preparation.
    EXPECT_NE(f.DesktopBox(), nullptr);
    // The desktop box exists but its bar stays hidden, so code may use the box without asking
    // which preparation ran.
    EXPECT_FALSE(f.BarManager().BarByName("barDesktop")->isVisible());
}

TEST_F(MainFormTest, DefaultViewsFillTwoRowsColumnByColumn) {
    TMainform& f = Make();
    f.PrepareForm();
    const int W = f.ViewsParent()->width(), H = f.ViewsParent()->height();
    // Guards the arithmetic below: with a panel that was never laid out, all expected bounds would
    // shrink to a few pixels and prove little.
    ASSERT_GT(W, 100);
    // Half the panel, rounded away from zero at .5: a width of 801 gives 401.
    const int a = static_cast<int>(std::lround(W * 0.5)), b = static_cast<int>(std::lround(H * 0.5));
    ASSERT_EQ(A().Views3D().size(), 8u);
    ASSERT_EQ(A().Views2D().size(), 1u);
    for (int id = 1; id <= 8; ++id) {
        SCOPED_TRACE(id);
        const TPixelRect r = A().GetView(id)->Bounds();
        // The column is (id - 1) / 2 and the row (id - 1) % 2. View 6 thus has column 2 and row 1,
        // and its left edge is 2 * (a + 2).
        EXPECT_EQ(r.Left, (a + 2) * ((id - 1) / 2));
        EXPECT_EQ(r.Top, (b + 2) * ((id - 1) % 2));
        EXPECT_EQ(r.Right - r.Left, a + 2);
        EXPECT_EQ(r.Bottom - r.Top, b + 2);
        // Views 1 to 4 cover the panel. Column 2 begins at 2 * (a + 2), which is already past the
        // right edge, so views 5 to 8 start hidden.
        EXPECT_EQ(A().GetView(id)->IsVisible(), id <= 4);
    }
    // The single 2D view takes the whole panel and, unlike the 3D tiles, gets no extra two pixels.
    const TPixelRect r2 = A().Views2D()[0]->Bounds();
    EXPECT_EQ(r2.Right - r2.Left, W);
    EXPECT_EQ(r2.Bottom - r2.Top, H);
}

TEST(ScaleViewBounds, KeepsViewsProportionalWithinTheirLimits) {
    struct Case {
        const char* what;
        TPixelRect in;
        double fx, fy;
        // The first two limits are the least width and height, the other two the greatest. Left
        // empty, they do not restrict the sizes used here.
        TViewScaleLimits lim;
        TPixelRect out;
    };
    const Case cases[] = {
        {"half", {100, 50, 300, 250}, 0.5, 0.5, {}, {50, 25, 150, 125}},
        {"position floors, size rounds", {3, 3, 8, 8}, 0.5, 0.5, {}, {1, 1, 4, 4}},
        {"minimum size", {0, 0, 200, 100}, 0.1, 0.1, {50, 40}, {0, 0, 50, 40}},
        {"monitor size", {0, 0, 1000, 800}, 3, 3, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
        {"not beyond the frame border on the left", {-10, -10, 90, 90}, 2, 2, {}, {-4, -4, 196, 196}},
        {"overshoot under the border pulled back", {0, 0, 502, 302}, 1, 1, {}, {0, 0, 500, 300}},
        {"overshoot of the border kept", {0, 0, 510, 310}, 1, 1, {}, {0, 0, 510, 310}},
    };
    // Position is floored and size rounded separately, then the far edge is built from both: {3,
    // 3, 8, 8} halved puts 1.5 at 1 and makes the size 2.5 into 3, so the far edge is 4. Scaling
    // the edge itself would not keep the size exact.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last three arguments are the frame border and the panel's width and height. With a
        // border of 4, a view scaled to left -20 is held at -4. A right edge of 502 lies 2 beyond
        // 500 and is trimmed to it, while 510 lies 10 beyond and is left alone.
        const TPixelRect r = ScaleViewBounds(c.in, c.fx, c.fy, c.lim, 4, 500, 300);
        EXPECT_EQ(r.Left, c.out.Left);
        EXPECT_EQ(r.Top, c.out.Top);
        EXPECT_EQ(r.Right, c.out.Right);
        EXPECT_EQ(r.Bottom, c.out.Bottom);
    }
}

TEST_F(MainFormTest, ShrinkingTheWindowScalesEveryView) {
    TMainform& f = Make();
    f.PrepareForm();
    const int W = f.ViewsParent()->width();
    // View 3 stands at the top of the second column, so its left edge is not zero and the scaling
    // of position can be seen as well as that of width.
    const TPixelRect before = A().GetView(3)->Bounds();
    f.resize(f.width() / 2, f.height());
    QApplication::processEvents();
    const int W2 = f.ViewsParent()->width();
    ASSERT_LT(W2, W);
    // The factor comes from the panel's real widths and not from the requested half, since the
    // panel need not shrink in step with the window.
    const double fx = double(W2) / W;
    const TPixelRect after = A().GetView(3)->Bounds();
    EXPECT_EQ(after.Left, static_cast<int>(std::floor(before.Left * fx)));
    EXPECT_EQ(after.Right - after.Left, static_cast<int>(std::lround((before.Right - before.Left) * fx)));
    EXPECT_EQ(after.Top, before.Top);
}

// Made very small and large again, every view comes back to its place and size (within a pixel of
// rounding): the sizes rounded or held in the small window are not what the large one starts from.
TEST_F(MainFormTest, AWindowMadeSmallAndLargeAgainGivesTheViewsTheirBoundsBack) {
    TMainform& f = Make();
    f.PrepareForm();
    const QSize large = f.size();
    std::vector<TPixelRect> before;
    for (std::int32_t id = 1; id <= 4; ++id) before.push_back(A().GetView(id)->Bounds());
    // Two steps, first the height alone and then the width as well, so that any loss carried from
    // one resize to the next would add up.
    for (const QSize small : {QSize(large.width(), 60), QSize(large.width() / 5, 60)}) {
        f.resize(small);
        QApplication::processEvents();
    }
    f.resize(large);
    QApplication::processEvents();
    // The comparison means something only if the window really regained its old size.
    ASSERT_EQ(f.size(), large);
    for (std::int32_t id = 1; id <= 4; ++id) {
        SCOPED_TRACE(id);
        const TPixelRect was = before[static_cast<std::size_t>(id - 1)], now = A().GetView(id)->Bounds();
        EXPECT_NEAR(now.Left, was.Left, 1);
        EXPECT_NEAR(now.Top, was.Top, 1);
        EXPECT_NEAR(now.Right, was.Right, 1);
        EXPECT_NEAR(now.Bottom, was.Bottom, 1);
    }
}

// The status fields that fit the bar show; the others are left out in their order, pairs together,
// and the message field always stays.
TEST(StatusFieldsShown, LeavesOutTheFieldsThatDoNotFitInTheirOrder) {
    // Widths: command 100, message 50, grid 10, X 5+20, Y 5+20, Z 5+20, SEL 10+20, log 30; gap 2.
    const std::array<int, StatusPanelCount> widths{100, 50, 10, 5, 20, 5, 20, 5, 20, 10, 20, 30};
    std::array<bool, StatusPanelCount> all{};
    all.fill(true);
    // The twelve widths add up to 295, and twelve fields have eleven gaps of 2, which makes 317.
    const int everything = 295 + 2 * 11;
    const struct {
        int Width;
        bool TwoD;
        const char* Shown;  // one mark per field: 1 shown, 0 left out
    } rows[] = {
        {everything, false, "111111111111"},
        {everything - 1, false, "111111111110"},
        {everything - 32, false, "111111111110"},
        {everything - 33, false, "111111111000"},
        {everything - 33, true, "111111100110"},
        {everything - 124, false, "111110000000"},
        {everything - 125, false, "111000000000"},
        {166, false, "111000000000"},
        {155, false, "110000000000"},
        {152, false, "110000000000"},
        {151, false, "010000000000"},
        {0, false, "010000000000"},
    };
    // The log goes first and frees 32 with its gap, so 285 still holds the other eleven fields.
    // One pixel less drops both SEL fields. At 193 the command, message, grid and X pair fit
    // exactly: 185 plus four gaps. At 152 only command and message fit, and at 151 the message
    // stands alone.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.Width) + (row.TwoD ? " 2D" : ""));
        std::array<bool, StatusPanelCount> wanted = all;
        // A 2D view has no use for Z, so the pair is unwanted from the start. That frees 29, which
        // is why at 284 the SEL pair stays in 2D but is left out in 3D.
        if (row.TwoD) wanted[spZLabel] = wanted[spZ] = false;
        const std::array<bool, StatusPanelCount> shown = StatusFieldsShown(row.Width, widths, wanted, 2);
        std::string marks;
        for (bool b : shown) marks += b ? '1' : '0';
        EXPECT_EQ(marks, row.Shown);
    }
}

TEST_F(MainFormTest, FunctionKeysAndUndoReachTheCommandsWhateverHasTheFocus) {
    TMainform& f = Make();
    f.PrepareForm();
    AddProbe();
    // F1 and plain Z are bound as well, so when they do not run below, the routing is the reason
    // and not a missing binding.
    Bind(112, "F1");
    Bind(113, "F2");
    Bind(123, "F12");
    Bind('Z', "Z");
    Bind(scCtrl | 'Z', "undo");
    Bind(scCtrl | scShift | 'Z', "redo");
    auto* edit = new QLineEdit(&f);
    edit->setFocus();
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        const char* ran;  // "" when the key stays with the edit
    };
    const Case cases[] = {
        {Qt::Key_F1, Qt::NoModifier, ""},         {Qt::Key_F2, Qt::NoModifier, "F2"},
        {Qt::Key_F12, Qt::NoModifier, "F12"},     {Qt::Key_Z, Qt::NoModifier, ""},
        {Qt::Key_Z, Qt::ControlModifier, "undo"}, {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "redo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Ran.clear();
        QKeyEvent press(QEvent::KeyPress, c.key, c.mods);
        // sendEvent delivers the key directly and returns after it was handled, so Ran can be read
        // at once.
        QApplication::sendEvent(edit, &press);
        if (*c.ran) {
            ASSERT_EQ(Ran.size(), 1u);
            EXPECT_EQ(Ran[0], c.ran);
            EXPECT_TRUE(press.isAccepted());
        } else {
            EXPECT_TRUE(Ran.empty());
        }
    }
}

TEST_F(MainFormTest, ClicksOnTheWindowSendTheFocusToTheSinkButEditsKeepIt) {
    TMainform& f = Make();
    f.PrepareForm();
    AddProbe();
    Bind('A', "A");
    auto* edit = new QLineEdit(f.ViewDockPanel());
    edit->setGeometry(0, 0, 50, 20);
    edit->show();
    // Qt gives a widget the application's focus only in the active window, and the checks below
    // ask for exactly that focus.
    f.activateWindow();
    QApplication::processEvents();
    // Only the press is sent, because that is the event that moves the focus.
    auto click = [](QWidget* w) {
        const QPointF p(2, 2);
        QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    };
    edit->setFocus();
    click(edit);
    EXPECT_TRUE(edit->hasFocus() || QApplication::focusWidget() == edit);
    click(f.StatusPanel(spInfoMessage));
    EXPECT_EQ(QApplication::focusWidget(), f.FocusSink());
    // A key typed into the sink goes to the running commands.
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    // The same kind of plain letter stays with an edit that has the focus; in the sink it runs its
    // command. This is why clicks on the window lead the focus there.
    QApplication::sendEvent(f.FocusSink(), &a);
    ASSERT_EQ(Ran.size(), 1u);
    EXPECT_EQ(Ran[0], "A");
}

TEST_F(MainFormTest, ClosingEndsAndFreesTheApplication) {
    TMainform& f = Make();
    f.PrepareForm();
    // Shows that the global pointer was set before, so its being null afterwards is the work of
    // the close.
    ASSERT_NE(CADApplication(), nullptr);
    EXPECT_TRUE(f.close());
    EXPECT_EQ(f.App(), nullptr);
    EXPECT_EQ(CADApplication(), nullptr);
}

// Desktops, with the views' settings kept per view id in place of the engine's view windows.
class DesktopTest : public MainFormTest {
protected:
    TMainform& Prepared() {
        TMainform& f = Make();
        // Both hooks must be in place before PrepareForm, since preparation already loads the
        // default desktop and passes its settings to the views.
        f.GetViewSettings = [this](IView& v, TViewSettings& s) {
            // A view without an entry gets a default one, so saving covers all views while a test
            // fills in only those it cares about.
            s = Settings[v.ViewId()];
            return true;
        };
        // Kept apart from Settings, so that a value found here must have come through a loaded
        // desktop.
        f.SetViewSettings = [this](IView& v, const TViewSettings& s) { Applied[v.ViewId()] = s; };
        f.PrepareForm();
        return f;
    }
    // The name is encoded into a single key part before it is joined to the path, so backslashes
    // in it make no further levels.
    std::string DesktopKey(const std::string& name) {
        return SettingsPath(SettingsPath(AppKey, "Desktops"), DesktopKeyName(name));
    }
    TFakeView& View(std::int32_t id) { return *dynamic_cast<TFakeView*>(A().GetView(id)); }
    std::map<std::int32_t, TViewSettings> Settings, Applied;
};

TEST_F(DesktopTest, ASavedDesktopIsRestoredAndComesBackAtTheNextStart) {
    TMainform& f = Prepared();
    const int W = f.ViewsParent()->width(), H = f.ViewsParent()->height();
    // The arguments are left, top, width and height, not four edges.
    View(3).SetBounds(W / 4, H / 8, W / 2, H / 3);
    View(3).OwnVisible = false;
    Settings[3].dx = 42;
    Settings[3].vTop = 50;
    Settings[3].perspective = true;
    // The key-in's words make the name with single blanks.
    A().CommandManager().Execute("Save Desktop  Мой   стол");
    EXPECT_TRUE(Ui.Messages.empty());
    ASSERT_EQ(f.DesktopNames(), (std::vector<std::string>{"Мой стол"}));
    EXPECT_EQ(f.DesktopBox()->currentText().toStdString(), "Мой стол");
    EXPECT_TRUE(f.BarManager().BarByName("barDesktop")->isVisible());
    EXPECT_TRUE(f.DeleteDesktopButton()->isEnabled());
    // Bounds are stored as fractions of the view panel, so a desktop can be restored into a panel
    // of another size.
    EXPECT_EQ(Store.ReadFloat(DesktopKey("Мой стол") + "\\Views\\3", "Left"), double(W / 4) / W);
    // Saving sets no default desktop.
    EXPECT_FALSE(Store.ValueExists(SettingsPath(AppKey, "Desktops"), "DefaultDesktop"));

    // Moves the view away, so the bounds checked next can only come from the load.
    View(3).SetBounds(0, 0, 10, 10);
    f.LoadDesktop("Мой стол");
    const TPixelRect r = A().GetView(3)->Bounds();
    EXPECT_EQ(r.Left, W / 4);
    EXPECT_EQ(r.Top, H / 8);
    EXPECT_EQ(r.Right - r.Left, W / 2);
    EXPECT_EQ(r.Bottom - r.Top, H / 3);
    EXPECT_FALSE(A().GetView(3)->IsVisible());
    EXPECT_TRUE(A().GetView(1)->IsVisible());
    EXPECT_EQ(Applied[3].dx, 42);
    EXPECT_TRUE(Applied[3].perspective);
    // The parallel volume follows the top edge and the window's shape.
    EXPECT_EQ(Applied[3].vBottom, -50);
    // The integer divisions repeat the pixel size set above. A view of 400 by 200 with its top at
    // 50 would get 50 * 400 / 200 = 100.
    EXPECT_DOUBLE_EQ(Applied[3].vRight, 50.0 * (W / 2) / (H / 3));
    EXPECT_EQ(A().Views3D().size(), 8u);
    EXPECT_EQ(A().Views2D().size(), 1u);
    EXPECT_EQ(f.ActiveDesktop(), "Мой стол");
    // Loading, unlike saving, records the desktop as the one to restore at the next start.
    EXPECT_EQ(Store.ReadString(SettingsPath(AppKey, "Desktops"), "DefaultDesktop"), "Мой стол");

    // The next start restores the desktop last loaded.
    Form.reset();
    // Without this, the 42 left by the first run would satisfy the check below.
    Applied.clear();
    TMainform& again = Prepared();
    EXPECT_EQ(again.ActiveDesktop(), "Мой стол");
    EXPECT_EQ(A().GetView(3)->Bounds().Left, W / 4);
    EXPECT_EQ(Applied[3].dx, 42);
    EXPECT_EQ(again.DesktopBox()->count(), 1);
}

TEST_F(DesktopTest, MissingViewsAndBoundsOffTheScreenGetDefaults) {
    TMainform& f = Prepared();
    const int W = f.ViewsParent()->width(), H = f.ViewsParent()->height();
    f.SaveDesktop("Три");
    // Only three 3D view keys, and the window far beyond every screen.
    const std::string key = DesktopKey("Три");
    for (int id = 4; id <= 8; ++id) Store.DeleteKey(key + "\\Views\\" + std::to_string(id));
    Store.WriteInteger(key, "mf_Left", 100000);
    Store.WriteInteger(key, "mf_WindowState", 0);
    // Removes one value from a key that otherwise stays, to show that defaults apply per value and
    // not just per key.
    Store.DeleteValue(key + "\\Views\\2", "PANGLE");
    // Stored with a view panel half as wide: the fractions are of the present panel all the same,
    // taken once (the 2D view is not scaled a second time by the panels' ratio).
    Store.WriteInteger(key, "vp_Width", W / 2);
    Store.WriteFloat(key + "\\Views2D\\1", "Width", 0.5);
    Store.WriteFloat(key + "\\Views2D\\1", "Left", 0.25);
    f.LoadDesktop("Три");
    QApplication::processEvents();
    ASSERT_EQ(A().Views3D().size(), 8u);
    // At their default places in the panel as it is now: two rows, column by column (view 4 below
    // view 3, not beyond the panel's right edge).
    const int W2 = f.ViewsParent()->width(), H2 = f.ViewsParent()->height();
    (void)W;
    (void)H;
    for (int id = 4; id <= 8; ++id) {
        SCOPED_TRACE(id);
        const TPixelRect r = A().GetView(id)->Bounds();
        // The integer half loses up to 1.5 pixels by the fourth column: for a width of 801, 400 *
        // 3 is 1200 against 1201.5. The tolerance of 2 covers that.
        EXPECT_NEAR(r.Left, W2 / 2 * ((id - 1) / 2), 2);
        EXPECT_NEAR(r.Top, H2 / 2 * ((id - 1) % 2), 2);
    }
    const TPixelRect r2 = A().Views2D()[0]->Bounds();
    EXPECT_NEAR(r2.Left, W2 / 4, 2);
    EXPECT_NEAR(r2.Right - r2.Left, W2 / 2, 2);
    const QRect screen = f.screen()->geometry();
    EXPECT_TRUE(screen.intersects(f.geometry())) << f.geometry().x();
    // Reading writes the defaults of missing values.
    EXPECT_DOUBLE_EQ(Store.ReadFloat(key + "\\Views\\2", "PANGLE"), 0.267949);
    // Bounds whose far edges overflow 32 bits (a damaged desktop) are off the screen as well.
    for (const auto& [left, top] : {std::pair{std::numeric_limits<std::int32_t>::max() - 5, 0},
                                    std::pair{0, std::numeric_limits<std::int32_t>::max() - 5},
                                    std::pair{std::numeric_limits<std::int32_t>::min(), 0}}) {
        SCOPED_TRACE(std::to_string(left) + ", " + std::to_string(top));
        Store.WriteInteger(key, "mf_Left", left);
        Store.WriteInteger(key, "mf_Top", top);
        // The negative case needs a negative width too, so that left plus width runs below the
        // 32-bit range. In the first case 1000 added to the largest value less 5 runs above it.
        Store.WriteInteger(key, "mf_Width", left < 0 ? std::numeric_limits<std::int32_t>::min() : 1000);
        f.LoadDesktop("Три");
        QApplication::processEvents();
        EXPECT_TRUE(f.screen()->geometry().intersects(f.geometry())) << f.geometry().x() << ", " << f.geometry().y();
    }
}

TEST_F(DesktopTest, NamesStayBelowTheirOwnKeyAndDeletingTheLastEmptiesTheBox) {
    TMainform& f = Prepared();
    // A neighbour of the Desktops key, there to be lost if the name below were taken as a path
    // when the desktop is deleted.
    Store.WriteString(SettingsPath(AppKey, "Settings"), "Keep", "1");
    const std::string name = "..\\..\\Settings] x";
    f.SaveDesktop(name);
    ASSERT_EQ(f.DesktopNames(), std::vector<std::string>{name});
    f.DeleteDesktop(name);
    EXPECT_TRUE(f.DesktopNames().empty());
    EXPECT_EQ(f.DesktopBox()->count(), 0);
    EXPECT_EQ(Store.ReadString(SettingsPath(AppKey, "Settings"), "Keep"), "1");
    EXPECT_TRUE(Ui.Messages.empty());
    // Nothing stored: a load changes nothing.
    const TPixelRect before = A().GetView(2)->Bounds();
    f.LoadDesktop(name);
    EXPECT_EQ(A().GetView(2)->Bounds().Left, before.Left);
    // A load that finds nothing must not make the requested name the active one.
    EXPECT_EQ(f.ActiveDesktop(), "");
}

TEST(DesktopValues, ViewSettingsReadBackAndVisibleFormsSplit) {
    TMemorySettingsStore store;
    TViewSettings s;
    s.dx = 1.5;
    s.AngleY = -30;
    s.vTop = 25;
    s.ViewOrient = voFront;
    s.FColorB = 0x123456;
    s.hiddenlines = true;
    s.AnimateRotation = false;
    s.NaviCubeLocation = 3;
    WriteViewSettings(store, "\\V", s);
    // The 2 is the view's width divided by its height. The parallel volume is worked out from it
    // and the stored top edge, hence vRight = 25 * 2 = 50 below.
    const TViewSettings r = ReadViewSettings(store, "\\V", 2);
    EXPECT_EQ(r.dx, 1.5);
    EXPECT_EQ(r.AngleY, -30);
    EXPECT_EQ(r.ViewOrient, voFront);
    EXPECT_EQ(r.FColorB, 0x123456);
    EXPECT_TRUE(r.hiddenlines);
    EXPECT_FALSE(r.AnimateRotation);
    EXPECT_EQ(r.NaviCubeLocation, 3);
    EXPECT_EQ(r.vRight, 50);
    // An empty key gives the defaults.
    const TViewSettings d = ReadViewSettings(store, "\\Empty", 1);
    EXPECT_TRUE(d.wiremode);
    EXPECT_TRUE(d.ShowAxes);
    EXPECT_EQ(d.vNear, -100);
    EXPECT_EQ(d.ViewOrient, voTop);
    // Empty parts between or after the separators are dropped, not returned as empty names.
    EXPECT_EQ(SplitVisibleDockForms("a||b|"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(DesktopNameOfKey(DesktopKeyName("100% \\[x]\n")), "100% \\[x]\n");
}

TEST(DesktopValues, ViewBoundsOfDamagedValuesStayWithinRange) {
    // A stored desktop is outside data: fractions that are no finite numbers or too large for a
    // pixel count, and pixel sums beyond 32 bits, were undefined conversions and overflows.
    TMemorySettingsStore store;
    constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max(),
                           Min = std::numeric_limits<std::int32_t>::min();
    // The type of the stored value decides its meaning: floats are fractions of the panel,
    // integers are pixels.
    store.WriteFloat("\\Frac", "Left", 0.25);
    store.WriteFloat("\\Frac", "Top", 0.5);
    store.WriteFloat("\\Frac", "Width", 1.0 / 3);
    store.WriteFloat("\\Frac", "Height", 0.5);
    store.WriteFloat("\\Huge", "Left", 1e300);
    store.WriteFloat("\\Huge", "Top", -1e300);
    store.WriteFloat("\\Huge", "Width", std::numeric_limits<double>::quiet_NaN());
    store.WriteFloat("\\Huge", "Height", std::numeric_limits<double>::infinity());
    store.WriteInteger("\\Pixels", "Left", Max);
    store.WriteInteger("\\Pixels", "Width", Max);
    store.WriteInteger("\\Pixels", "Top", Min);
    store.WriteInteger("\\Pixels", "Height", Min);
    store.WriteInteger("\\Plain", "Left", 10);
    store.WriteInteger("\\Plain", "Top", 20);
    store.WriteInteger("\\Plain", "Width", 300);
    store.WriteInteger("\\Plain", "Height", 200);
    struct Row {
        const char* key;
        TPixelRect bounds;
    };
    const Row rows[] = {
        {"\\Frac", {200, 300, 200 + 266, 300 + 300}},
        {"\\Huge", {Max, Min, Max, Min + 300}},  // NaN and infinity count as the default half
        {"\\Pixels", {Max, Min, Max, Min}},
        {"\\Plain", {10, 20, 310, 220}},
        {"\\Missing", {0, 0, 400, 300}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        // For a panel of 800 by 600, a width of 1/3 is 266.67 and is cut to 266. Far edges are
        // summed and then held within 32 bits: the largest left plus the default 400 stays at the
        // largest value, while the smallest top plus 300 is still in range and is kept as is.
        const TPixelRect b = ReadViewBounds(store, r.key, 800, 600);
        EXPECT_EQ(b.Left, r.bounds.Left);
        EXPECT_EQ(b.Top, r.bounds.Top);
        EXPECT_EQ(b.Right, r.bounds.Right);
        EXPECT_EQ(b.Bottom, r.bounds.Bottom);
    }
}

}  // namespace
}  // namespace cvp::test
