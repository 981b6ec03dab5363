// The tool-window base on the offscreen platform: the class lookup of the application, what a new
// window is given, closing that only hides, the window's place and owner, and the change events.
#include "engine/views/AppChildForm.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/seams/Clock.h"
#include "engine/app/seams/SettingsStore.h"
#include "support/Artefacts.h"
#include "support/TempDir.h"
#include "tests/engine/views/ViewTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace cvp {
namespace {

// Not final, because the lookup test needs a class derived from it. The layout, the panel and the
// label belong to their Qt parents, so the raw new calls need no delete.
class TTestStylesForm : public TAppChildForm {
public:
    explicit TTestStylesForm(QWidget* parentForm) : TAppChildForm(parentForm) {
        setWindowTitle(QString::fromUtf8("Стили текста"));
        auto* layout = new QVBoxLayout(this);
        Panel = new TUserPanel("StylesPanel", this);
        Panel->setWindowTitle(QString::fromUtf8("Панель стилей"));
        new QLabel(QString::fromUtf8("Стиль: Standard"), Panel);
        layout->addWidget(Panel);
        resize(320, 160);
        Events.OnChangeTextStylesList = [this] { ++Refills; };
    }
    TUserPanel* Panel;
    int Refills = 0;
    std::string Edited;  // state a close must not lose
};

class TTestTableStylesForm final : public TTestStylesForm {
public:
    using TTestStylesForm::TTestStylesForm;
};

class TTestLibrariesForm final : public TAppChildForm {
public:
    explicit TTestLibrariesForm(QWidget* parentForm) : TAppChildForm(parentForm) {
        // The flag is true in a window that does not touch it; cleared, it lets this window stay
        // open when no file is active.
        Events.NeedFile = false;
        resize(200, 100);
    }
};

class AppChildFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before each test, so the same names are registered repeatedly in one process. It
        // has to come before the first lookup, which makes windows by these names.
        RegisterToolWindowClass<TTestStylesForm>("TTestStylesForm");
        RegisterToolWindowClass<TTestTableStylesForm>("TTestTableStylesForm");
        RegisterToolWindowClass<TTestLibrariesForm>("TTestLibrariesForm");
        main.setWindowTitle("CvCAD");
        main.setGeometry(100, 80, 900, 600);
        // The main window is placed and shown first, because the tests compare a tool window with
        // its frame and its native handle.
        main.show();
        factory.SetParentForm(&main);
        TAppServices s;
        s.Store = &store;
        s.Ui = &ui;
        s.Clock = &clock;
        s.ToolWindows = &factory;
        s.ExePath = dir.Path() / "cvp";
        app = std::make_unique<TCADApplication>(s, "qvdr", "\\Software\\Tavrel\\RuZovovez");
    }
    // Destroys the application while the main window, the factory and the services it was given
    // pointers to still exist.
    void TearDown() override { app.reset(); }
    template <class T>
    T* Window(const char* cls) {
        // Makes the window if there is none yet. Null means either that the lookup gave nothing or
        // that the window it found is not a T.
        return dynamic_cast<T*>(app->GetDialogForm(cls, true));
    }

    // Must stay the first member: members are built in order of declaration, and a QWidget such as
    // main cannot be made before the QApplication.
    QApplication& qapp = test::ViewTestApp();
    QWidget main;
    TToolWindowFactory factory;
    TMemorySettingsStore store;
    test::TQuietUi ui;
    TSystemClock clock;
    test::TempDir dir;
    std::unique_ptr<TCADApplication> app;
};

TEST_F(AppChildFormTest, TheLookupMakesARegisteredClassOnceAndGivesItTheApplicationsPointers) {
    // With false the lookup only searches and makes nothing. With true it still gives null for a
    // name that was never registered.
    EXPECT_EQ(app->GetDialogForm("TTestStylesForm", false), nullptr);
    EXPECT_EQ(app->GetDialogForm("TNotRegisteredForm", true), nullptr);

    auto* w = Window<TTestStylesForm>("TTestStylesForm");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Styles, &app->AppStyles);
    EXPECT_EQ(w->GAttrs, &app->GAttributes);
    EXPECT_TRUE(w->Events.NeedFile);
    EXPECT_EQ(w->ParentForm(), &main);
    EXPECT_FALSE(w->isVisible());  // made, not shown
    EXPECT_EQ(app->GetDialogForm("TTestStylesForm", true), w);
    EXPECT_EQ(app->ToolWindows().size(), 1u);

    // Its key-ins run through the command manager.
    std::vector<std::string> ran;
    auto cd = TCommandDef::CreateActionDef("Test Action", "Настройки", "Проверка", false);
    // The text after the command's name arrives as parameters, so "Test Action Go" passes "Go".
    // The lambda refers to the local ran and stays with the command manager after the test body
    // ends, so nothing may run the command later.
    cd->CP = [&ran](const TStringArray& pars, TCommandDef&) { ran.push_back(pars.empty() ? "" : pars.front()); };
    app->CommandManager().RegisterCommand(std::move(cd), true);
    w->Execute("Test Action Go");
    EXPECT_EQ(ran, std::vector<std::string>{"Go"});
}

TEST_F(AppChildFormTest, ClassesAreFoundWithTheirDerivedOnes) {
    auto* table = Window<TTestTableStylesForm>("TTestTableStylesForm");
    ASSERT_NE(table, nullptr);
    // The open derived window answers for its base class; no second window is made.
    EXPECT_EQ(app->GetDialogForm("TTestStylesForm", true), table);
    EXPECT_EQ(app->ToolWindows().size(), 1u);

    // Lives on the stack with main as its parent. It is destroyed before main and detaches itself
    // then, so main does not delete it a second time.
    TTestStylesForm base(&main);
    struct Row {
        const TAppChildForm* w;
        const char* cls;
        bool kind;
    };
    // Kinship runs one way: a derived window is of its base's kind, but not the reverse.
    // TAppChildForm counts although the fixture does not register it, and an unknown name simply
    // gives false.
    for (const Row& r : {Row{table, "TTestTableStylesForm", true}, Row{table, "TTestStylesForm", true},
                         Row{table, "TAppChildForm", true}, Row{&base, "TTestTableStylesForm", false},
                         Row{&base, "TTestStylesForm", true}, Row{table, "TTestLibrariesForm", false},
                         Row{table, "TNotRegisteredForm", false}}) {
        SCOPED_TRACE(r.cls);
        EXPECT_EQ(r.w->IsKindOf(r.cls), r.kind);
    }
}

TEST_F(AppChildFormTest, AToolWindowFloatsCentredAboveTheMainWindowWithoutMaximiseAndCloseOnlyHidesIt) {
    auto* w = Window<TTestStylesForm>("TTestStylesForm");
    ASSERT_NE(w, nullptr);
    w->Show();
    QApplication::processEvents();
    EXPECT_TRUE(w->IsVisible());
    EXPECT_TRUE(w->isWindow());
    EXPECT_EQ(w->windowType(), Qt::Tool);
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // The transient parent, which ties the tool window to the main one, is a property of the
    // native windows, so both handles must exist before it is compared.
    ASSERT_NE(w->windowHandle(), nullptr);
    ASSERT_NE(main.windowHandle(), nullptr);
    EXPECT_EQ(w->windowHandle()->transientParent(), main.windowHandle());
    // Centres are whole pixels, so rounding can put each axis off by one, 2 in total.
    const QPoint off = w->frameGeometry().center() - main.frameGeometry().center();
    EXPECT_LE(off.manhattanLength(), 2) << off.x() << "," << off.y();
    w->grab().save(QString::fromStdString(test::ArtefactPath("engine/views/tool-window.png").string()));

    w->Edited = "kept";
    // Moved off the centre, so that a second Show which centred the window again would fail the
    // last check.
    w->move(w->pos() + QPoint(40, 30));
    const QPoint moved = w->pos();
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->IsVisible());
    // The same window, with its state, comes back where the user left it.
    auto* again = Window<TTestStylesForm>("TTestStylesForm");
    ASSERT_EQ(again, w);
    EXPECT_EQ(again->Edited, "kept");
    again->Show();
    QApplication::processEvents();
    EXPECT_EQ(again->pos(), moved);
}

TEST_F(AppChildFormTest, ChangesReachVisibleWindowsAndNoActiveFileClosesThoseThatNeedOne) {
    auto* styles = Window<TTestStylesForm>("TTestStylesForm");
    auto* libs = Window<TTestLibrariesForm>("TTestLibrariesForm");
    ASSERT_TRUE(styles && libs);
    const std::int32_t id = app->CreateFile((dir.Path() / "a.qvdr").string(), ft3D, "", nullptr);
    ASSERT_GE(id, 0);
    styles->Show();
    libs->Show();
    QApplication::processEvents();

    // Show may already have refilled the list, so the test counts from here.
    const int before = styles->Refills;
    app->TextStylesChanged();
    EXPECT_EQ(styles->Refills, before + 1);
    styles->hide();
    app->TextStylesChanged();
    EXPECT_EQ(styles->Refills, before + 1);  // hidden windows are not refilled

    // Shown again, since a hidden window would pass the visibility check below whether or not
    // CloseFile had acted on it.
    styles->Show();
    app->CloseFile(id, true, true, false);
    ASSERT_EQ(app->ActiveFile(), nullptr);
    EXPECT_FALSE(styles->IsVisible());
    EXPECT_TRUE(libs->IsVisible());
    EXPECT_EQ(app->GetDialogForm("TTestStylesForm", false), styles);
}

TEST_F(AppChildFormTest, ComponentsAreTheWindowOrItsNamedPanels) {
    auto* w = Window<TTestStylesForm>("TTestStylesForm");
    ASSERT_NE(w, nullptr);
    // An empty name stands for the window itself. A panel is found by the name given to its
    // constructor, not by its title, and an unknown name gives null.
    EXPECT_EQ(w->Component(""), static_cast<TUserForm*>(w));
    EXPECT_EQ(w->Component("StylesPanel"), static_cast<TUserForm*>(w->Panel));
    EXPECT_EQ(w->Component("StylesPanel")->Caption(), "Панель стилей");
    EXPECT_EQ(w->Component("NoSuchPanel"), nullptr);
    EXPECT_EQ(app->GetComponent("TTestStylesForm", "StylesPanel"), static_cast<TUserForm*>(w->Panel));
    EXPECT_EQ(w->Caption(), "Стили текста");
}

}  // namespace
}  // namespace cvp
