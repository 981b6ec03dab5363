// The customising and information windows in the drawing application as a user reaches them:
// from their menu items and key-ins, with the drawing in the views; screenshots are kept as
// artefacts.
#include "tests/engine/main/CvCADTestSupport.h"
#include "engine/main/CvCADProgram.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/document/PLFile.h"
#include "engine/forms/main/BarManager.h"
#include "engine/forms/main/FormAbout.h"
#include "engine/forms/main/FormInterfaces.h"
#include "engine/forms/main/FormActCommands.h"
#include "engine/forms/main/FormLogging.h"
#include "engine/forms/main/FormMButtons.h"
#include "engine/forms/main/FormMain.h"
#include "engine/forms/main/FormNewFile.h"
#include "engine/forms/main/FormShortCuts.h"
#include "engine/forms/main/FormSnapshot.h"
#include "engine/forms/main/KeyInPanel.h"
#include "engine/main/DemoDrawing.h"
#include "engine/views/FormViewPort.h"
#include "support/Artefacts.h"
#include "support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <filesystem>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

// Gives each test a running program with a demo drawing open and a main window of fixed size.
// Drawing and settings both lie in the test's own temporary folder, so desktops or bars stored by
// one test are not found by the next. Dir is declared before Program and so is destroyed after it.
class CustomWindows : public ::testing::Test {
protected:
    void SetUp() override {
        CvCADQtApp();
        Drawing = (Dir.Path() / "demo.qvdr").string();
        ASSERT_TRUE(WriteDemoDrawing(Drawing, 60));
        Program = std::make_unique<TCvCADProgram>(std::vector<std::string>{Drawing}, Dir.Path() / "settings");
        std::string error;
        ASSERT_TRUE(Program->Start(error)) << error;
        ASSERT_TRUE(ResizeAndWait(Program->Form(), {1400, 900}));
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp has failed, and Program may then still be
        // null.
        if (Program) Program->Form().close();
        Program.reset();
    }
    TMainform& Form() { return Program->Form(); }
    // Valid only while the main window is open: closing it leaves Form().App() null, so a test
    // that closes the window must look at that pointer itself.
    TCADApplication& App() { return *Form().App(); }
    // Takes the user's path through the key-in panel, then lets queued events run so that windows
    // are shown or hidden before the caller checks them.
    void KeyIn(const char* line) {
        Form().KeyIn().SetText(line);
        Form().KeyIn().Execute();
        QApplication::processEvents();
    }
    // The menu item of the command line, clicked.
    void ClickMenu(const std::string& line) {
        // Items are matched by Description, which holds the command line and not the caption. The
        // trigger runs the command at once, and a modal dialog it opens keeps this call from
        // returning, so handlers for such dialogs have to be registered beforehand.
        for (const auto& item : Form().BarManager().Items())
            if (item->Description == line && item->Action) {
                item->Action->trigger();
                return;
            }
        ADD_FAILURE() << "no menu item " << line;
    }
    TempDir Dir;
    std::string Drawing;
    std::unique_ptr<TCvCADProgram> Program;
};

TEST_F(CustomWindows, KeyInsOpenTheToolWindows) {
    struct TCase {
        const char* keyIn;
        const char* windowClass;
        const char* shot;
        std::function<bool(IToolWindow*)> isKind;
        std::function<void(IToolWindow*)> check;  // what the open window shows; may be empty
    };
    const TCase cases[] = {
        {"Dialog Snapshot", "TSnapshotForm", "snapshot-dialog",
         [](IToolWindow* w) { return dynamic_cast<TSnapshotForm*>(w) != nullptr; }, nullptr},
        {"Dialog Commands", "TForm_cm", "active-commands",
         [](IToolWindow* w) { return dynamic_cast<TForm_cm*>(w) != nullptr; },
         [](IToolWindow* w) {
             // Column 0 is searched for the whole text, so the key-in sent before the loop must be
             // listed exactly once, unshortened.
             const auto rows =
                 dynamic_cast<TForm_cm*>(w)->cxTreeListCmd->findItems("View ZoomWindow", Qt::MatchExactly, 0);
             EXPECT_EQ(rows.size(), 1);
         }},
        {"Dialog ShortCuts", "TShortCutsForm", "shortcuts-window",
         [](IToolWindow* w) { return dynamic_cast<TShortCutsForm*>(w) != nullptr; }, nullptr},
        {"Dialog MouseButtons", "TMButtonsForm", "mouse-buttons-window",
         [](IToolWindow* w) { return dynamic_cast<TMButtonsForm*>(w) != nullptr; }, nullptr},
    };
    // A running command for the active commands window to list.
    KeyIn("View ZoomWindow");
    for (const TCase& c : cases) {
        KeyIn(c.keyIn);
        IToolWindow* w = App().GetDialogForm(c.windowClass, false);
        ASSERT_NE(w, nullptr) << c.keyIn;
        EXPECT_TRUE(c.isKind(w)) << c.keyIn;
        EXPECT_TRUE(w->IsVisible()) << c.keyIn;
        // A fatal assertion inside a helper only leaves that helper; the wrapper makes it stop the
        // test as well.
        ASSERT_NO_FATAL_FAILURE(SaveScreenOf(*dynamic_cast<QWidget*>(w), std::string("cvcad/") + c.shot + ".png"));
        if (c.check) c.check(w);
        // Each picture shows its own window: what a case opened it closes.
        w->Close();
        QApplication::processEvents();
        EXPECT_FALSE(w->IsVisible()) << c.keyIn;
        // The tool widget may sit inside an outer window. Hiding the widget alone would leave an
        // empty frame on the screen, so the top-level window is checked too.
        EXPECT_FALSE(dynamic_cast<QWidget*>(w)->window()->isVisible()) << c.keyIn;
    }
}

TEST_F(CustomWindows, MenuItemsOpenTheAboutBoxAndTheNewFileDialog) {
    std::string aboutName;
    // Registered before the click, because ClickMenu comes back only after the box has been
    // answered; aboutName is therefore filled by the time it is checked.
    WhenModal<TAboutLForm>([&](TAboutLForm& box) {
        aboutName = box.AppNameLab->text().toStdString();
        SaveScreenOf(box, "cvcad/about-box.png");
        box.accept();
        return true;
    });
    ClickMenu("Application About");
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix
    // and leaves the version number open.
    EXPECT_EQ(aboutName.rfind("CvCAD (version v", 0), 0u) << aboutName;

    // The new-file dialog answered with a drawing made from a seed, and "Принять" clicked.
    auto fromSeed = [](const std::string& seed, const std::string& file, const char* shot) {
        // The strings are captured by value: the handler runs during the later ClickMenu, when the
        // parameters of fromSeed are already gone.
        WhenModal<TNewFileForm>([seed, file, shot](TNewFileForm& dlg) {
            dlg.RadioButton3->setChecked(true);
            dlg.LabeledEdit2->setText(QString::fromStdString(seed));
            dlg.LabeledEdit1->setText(QString::fromStdString(file));
            // click() does nothing on a disabled button, so it is enabled explicitly first.
            dlg.cxButton2->setEnabled(true);
            if (shot) SaveScreenOf(dlg, shot);
            dlg.cxButton2->click();
            return true;
        });
    };
    // A new drawing from the demo drawing as its seed.
    const std::string made = (Dir.Path() / "from-seed.qvdr").string();
    fromSeed(Drawing, made, "cvcad/new-file-dialog.png");
    // Counted before the click, so a change of the active file cannot alter the expected number.
    const std::size_t seedElements = App().ActiveFile()->Count();
    ClickMenu("Dialog NewFile");
    // A negative id means the file is not open; 0 is a valid one. The new drawing must be open in
    // the application as well as written to disk.
    const std::int32_t id = App().Files.FileIDByName(made);
    ASSERT_GE(id, 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(made));
    EXPECT_EQ(App().FileByID(id)->Count(), seedElements);

    // A seed that is not there: nothing is made, and the user is told which seed and why.
    const std::string orphan = (Dir.Path() / "no-seed.qvdr").string();
    const std::string seed = (Dir.Path() / "gone.qvdr").string();
    fromSeed(seed, orphan, nullptr);
    std::string told;
    // The message box comes up while the menu command is still running, after the new-file dialog
    // is accepted. Both handlers must be waiting before the click, and each picks its window by
    // type.
    WhenModal<QMessageBox>([&](QMessageBox& box) {
        told = box.text().toStdString();
        SaveScreenOf(box, "cvcad/new-file-no-seed.png");
        box.accept();
        return true;
    });
    ClickMenu("Dialog NewFile");
    EXPECT_EQ(told, "Не удалось создать файл \"" + orphan + "\" по шаблону \"" + seed + "\": шаблон не найден");
    EXPECT_LT(App().Files.FileIDByName(orphan), 0);
    EXPECT_FALSE(std::filesystem::exists(orphan));
}

TEST_F(CustomWindows, TheLogIndicatorGoesWithTheApplication) {
    QLabel* panel = Form().StatusPanel(spLog);
    auto indicators = [&] {
        int n = 0;
        // The comparison adds 1 for each direct child that is an indicator and 0 for the others,
        // such as layouts or timers.
        for (QObject* c : panel->children()) n += dynamic_cast<TLogIndicator*>(c) != nullptr;
        return n;
    };
    ASSERT_EQ(indicators(), 1);
    const QTimer* ticks = panel->findChild<TLogIndicator*>()->findChild<QTimer*>();
    ASSERT_NE(ticks, nullptr);
    // Read while the timer still exists, since it should go together with the indicator when the
    // window closes.
    const int interval = ticks->interval();
    Form().close();
    ASSERT_EQ(Form().App(), nullptr) << "closing the window kept the application object";
    EXPECT_EQ(indicators(), 0) << "the indicator outlived the application object it polls";
    // A tick of its timer, had it outlived the indicator, would read the freed application object:
    // the event loop runs past the time the next one would have come.
    bool passed = false;
    QTimer::singleShot(2 * interval, [&passed] { passed = true; });
    EXPECT_TRUE(WaitForState("two intervals of the indicator's timer", [&passed] { return passed; }));
}

TEST_F(CustomWindows, TheLogPanelOpensTheViewer) {
    App().ToErrorLog("проверка журнала");
    QLabel* panel = Form().StatusPanel(spLog);
    const TLogIndicator* indicator = panel->findChild<TLogIndicator*>();
    ASSERT_NE(indicator, nullptr);
    // Taken before the event loop runs again, so the indicator has not yet ticked since the error
    // was logged. The wait then lets its timer run until the picture differs.
    const std::int32_t quiet = indicator->ImageIndex();
    EXPECT_TRUE(WaitForState("the panel's sign of a new error",
                             [indicator, quiet] { return indicator->ImageIndex() != quiet; }));
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(3, 3), panel->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the double click synchronously, so the viewer can be asked for on the
    // next line without waiting.
    QApplication::sendEvent(panel, &e);
    TFormELog* viewer = TLogIndicator::Viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->ErrorPageShown());
    ASSERT_NO_FATAL_FAILURE(SaveScreenOf(*viewer, "cvcad/log-viewer.png"));
    viewer->hide();
}

TEST_F(CustomWindows, TheSnapshotWritesAPictureOfTheView) {
    KeyIn("Dialog Snapshot");
    auto* snap = dynamic_cast<TSnapshotForm*>(App().GetDialogForm("TSnapshotForm", false));
    ASSERT_NE(snap, nullptr);
    ASSERT_NE(snap->CurrentViewId(), 0);
    // The view renders once its context is made (the first test of a process waits longest).
    auto* view = dynamic_cast<TViewPortForm*>(App().GetView(snap->CurrentViewId()));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(WaitForState(
        "the view ready", [view] { return view->IsReady(); }, std::chrono::seconds(30)));
    ASSERT_TRUE(view->IsReady());
    snap->ImageFormatCB->setCurrentIndex(2);
    // Setting the index from code closes no drop-down list, so the handler for that is called by
    // hand to make the form take up the format.
    snap->ImageFormatCBPropertiesCloseUp();
    snap->WidthEntered(400);
    // Activated again (as after the file dialog): the size entered stays.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(snap, &activate);
    EXPECT_EQ(snap->ImageWidth(), 400);
    // Only the width was entered. The height is the form's own result, so it is merely required to
    // be positive and then compared with the written picture.
    const std::int32_t w = snap->ImageWidth(), h = snap->ImageHeight();
    ASSERT_GT(h, 0);
    const std::string file = (Dir.Path() / "view.png").string();
    WhenModal<QFileDialog>([&](QFileDialog& d) {
        ChooseFile(d, file);
        return true;
    });
    // Runs the file dialog inside the call, answered by the handler above. Success returns true
    // and hides the window; the next test shows the opposite outcome.
    EXPECT_TRUE(snap->PrintButtonClick());
    EXPECT_FALSE(snap->isVisible());
    QImage img(QString::fromStdString(file));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), w);
    EXPECT_EQ(img.height(), h);
    ASSERT_TRUE(img.hasAlphaChannel());
    // The background is left out (transparent) while the drawing's lines stay opaque.
    std::int64_t clear = 0, opaque = 0;
    // The conditional picks which of the two counters to increment. Any alpha above 0 counts as
    // opaque, so half-transparent edge pixels of smoothed lines fall on that side.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) (qAlpha(img.pixel(x, y)) == 0 ? clear : opaque)++;
    EXPECT_GT(clear, opaque);
    // The lower bound catches an entirely empty picture, which would pass the comparison before
    // it.
    EXPECT_GT(opaque, 100);
    // The file in Dir goes with the temporary folder, so a copy is kept among the artefacts.
    img.save(QString::fromStdString(ArtefactPath("cvcad/snapshot-view.png").string()));
}

// A view that cannot render yet gives no picture: nothing is written, the user is told, and the
// window stays open for another try.
TEST_F(CustomWindows, TheSnapshotOfAViewThatCannotRenderWritesNothingAndSaysSo) {
    KeyIn("Dialog Snapshot");
    auto* snap = dynamic_cast<TSnapshotForm*>(App().GetDialogForm("TSnapshotForm", false));
    ASSERT_NE(snap, nullptr);
    auto* view = dynamic_cast<TViewPortForm*>(App().GetView(snap->CurrentViewId()));
    ASSERT_NE(view, nullptr);
    const bool ready = view->Camera().IsReady;
    // Makes a live view look unready. The old value is put back straight after the attempt, before
    // the checks, so the program goes on and closes with the view as it was.
    view->Camera().IsReady = false;
    const std::string file = (Dir.Path() / "none.png").string();
    // The path is still asked for and chosen, which gives the refused snapshot a definite place
    // where a stray file would show up.
    WhenModal<QFileDialog>([&](QFileDialog& d) {
        ChooseFile(d, file);
        return true;
    });
    std::string told;
    WhenModal<QMessageBox>([&](QMessageBox& box) {
        told = box.text().toStdString();
        box.accept();
        return true;
    });
    EXPECT_FALSE(snap->PrintButtonClick());
    view->Camera().IsReady = ready;
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(snap->isVisible());
    // Only a fragment is looked for, so the rest of the message may be reworded freely.
    EXPECT_NE(told.find("не получено"), std::string::npos) << told;
    snap->close();
}

TEST_F(CustomWindows, TheLayoutEditorMakesAButtonOnAUserBarAndADesktopKeepsTheViews) {
    ClickMenu("Dialog Customize");
    TInterfacesForm* ed = Form().InterfacesForm();
    ASSERT_NE(ed, nullptr);
    ASSERT_TRUE(ed->isVisible());
    EXPECT_TRUE(Form().BarManager().Customizing());
    // A user bar, and a button running a key-in on it.
    ed->teDescription->setText("Мои команды");
    // The same button makes different things by the page shown in pcElements: a bar here, and a
    // command item once page 1 is selected below.
    ed->btnNew->click();
    QToolBar* bar = ed->ShownBar();
    ASSERT_NE(bar, nullptr);
    ed->pcElements->setCurrentIndex(1);
    ed->teDescription->setText("Обновить виды");
    ed->peCommand->setText("view refresh all");
    ed->btnNew->click();
    TBarItem* item = ed->ShownItem();
    ASSERT_NE(item, nullptr);
    // Description carries the command, not the caption typed into teDescription; ClickMenu relies
    // on the same rule.
    EXPECT_EQ(item->Description, "view refresh all");
    // Calls the drop directly in place of a simulated mouse drag, with a point just inside the
    // bar's corner.
    Form().BarManager().DropItem(*item, nullptr, bar, QPoint(1, 1));
    ASSERT_TRUE(bar->actions().contains(item->Action));
    // value(0) yields a null pointer for an empty result where indexing would be out of range.
    ed->lbButtons->setCurrentItem(ed->lbButtons->findItems("Обновить виды", Qt::MatchExactly).value(0));
    ed->move(Form().x() + 200, Form().y() + 120);
    ASSERT_NO_FATAL_FAILURE(SaveScreenOf(*ed, "cvcad/layout-editor.png"));
    ASSERT_NO_FATAL_FAILURE(SaveScreenOf(Form(), "cvcad/layout-editor-user-bar.png"));

    // A desktop with a view moved, stored and loaded back.
    IView* v = App().GetViewByIndex(1);
    ASSERT_NE(v, nullptr);
    // SetBounds takes left, top, width and height, while Bounds returns edges: 40, 30, 300, 200
    // comes back as right 340 and bottom 230, hence the subtractions below.
    v->SetBounds(40, 30, 300, 200);
    KeyIn("Save Desktop Проверка");
    // Moves the view away after storing; without this the checks would pass even if loading did
    // nothing.
    v->SetBounds(0, 0, 100, 100);
    Form().LoadDesktop("Проверка");
    // The view is looked up again by index, so the check does not depend on v surviving the load.
    const TPixelRect r = App().GetViewByIndex(1)->Bounds();
    EXPECT_EQ(r.Left, 40);
    EXPECT_EQ(r.Top, 30);
    EXPECT_EQ(r.Right - r.Left, 300);
    EXPECT_EQ(r.Bottom - r.Top, 200);
    // Exactly one name is expected because the settings folder is new for this test and one
    // desktop was stored.
    EXPECT_EQ(Form().DesktopNames(), std::vector<std::string>{"Проверка"});
}

}  // namespace
}  // namespace cvp::test
