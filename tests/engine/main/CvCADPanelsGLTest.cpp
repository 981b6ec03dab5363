// A command's panel as a user keeps it through what happens beside the command: the drawing closed
// with Ctrl+Q and opened again, a second drawing opened, the cells manager opened from the panel and
// closed. The command goes on with what it began, and its panel keeps its controls.
#include "tests/engine/main/CvCADDemoFixture.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/forms/main/BarManager.h"
#include "engine/forms/main/FormMain.h"
#include "engine/forms/main/KeyInPanel.h"
#include "engine/main/DemoDrawing.h"
#include "engine/commands/annotate/TextCommands.h"
#include "support/Artefacts.h"

#include <QAction>
#include <QDockWidget>
#include <QFileDialog>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

class CvCADPanels : public CvCADOnDemoDrawing {
protected:
    // A data point (and the pointer moved on) in the first view, at that place of its pixels.
    void Click(int x, int y) {
        IView* view = App().GetViewByIndex(0);
        App().Listener().MouseDownEvent(view, mbLeft, {}, x, y, 0, 0, 0);
        App().Listener().MouseUpEvent(view, mbLeft, {}, x, y, 0, 0, 0);
        App().Listener().MouseMoveEvent(view, {}, x + 40, y + 30, 0, 0, 0);
    }
    // "Файл → Открыть" with the file chosen in the dialog.
    void OpenThroughTheMenu(const std::string& file) {
        WhenModal<QFileDialog>([file](QFileDialog& d) {
            ChooseFile(d, file);
            return true;
        });
        TBarItem* item = Form().BarManager().ItemByName("bbtnOpenFile");
        ASSERT_NE(item, nullptr);
        item->Action->trigger();
        ASSERT_TRUE(WaitForState("the drawing opened", [&] {
            for (const TPLFile* f : App().Files.GetAllFiles())
                if (f->FileName() == file) return true;
            return false;
        }));
        ASSERT_TRUE(WaitForViews(App()));
    }
    // Ctrl+Q on the active drawing, saved first so that no question comes.
    void CloseWithCtrlQ() {
        const TPLFile* active = App().ActiveFile();
        const std::int32_t id = active ? active->FileId() : -1;
        if (active) App().SaveFile(id);
        QApplication::setActiveWindow(&Form());
        Form().FocusSink()->setFocus();
        QTest::keyClick(Form().FocusSink(), Qt::Key_Q, Qt::ControlModifier);
        ASSERT_TRUE(WaitForState("the drawing closed", [&] { return !App().FileByID(id); }));
    }
    // The red pixels (the demo drawing's room outlines) in each shown view's own framebuffer,
    // the navigation cube's corner left out.
    std::vector<std::int64_t> RedPixels() {
        return ViewPixels(App(), [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; });
    }
};

TEST_F(CvCADPanels, ACommandsPanelKeepsItsControlsThroughWhatHappensBesideTheCommand) {
    const std::string drawing = App().ActiveFile()->FileName();
    const std::string second = (Dir.Path() / "second.qvdr").string();
    ASSERT_TRUE(WriteDemoDrawing(second, 2));
    const struct {
        const char* keyIn;
        const char* caption;
        const char* control;  // the object name of one of the panel's controls
        int points;           // data points given before
        std::function<void()> beside;
        const char* artefact;
    } cases[] = {
        {"Place Dimension Linear", "Размерный элемент", "StyleCombo", 2,
         [&] {
             CloseWithCtrlQ();
             ASSERT_EQ(App().ActiveFile(), nullptr);
             OpenThroughTheMenu(drawing);
         },
         "cvcad/panel-dimension-after-reopening.png"},
        {"Place Callout", "Установка выноски", "StyleCombo", 1, [&] { OpenThroughTheMenu(second); },
         "cvcad/panel-callout-after-a-second-drawing.png"},
        {"Place Callout", "Установка выноски", "StyleCombo", 1,
         [&] {
             CloseWithCtrlQ();
             CloseWithCtrlQ();
             ASSERT_EQ(App().ActiveFile(), nullptr);
             OpenThroughTheMenu(drawing);
         },
         "cvcad/panel-callout-after-reopening.png"},
        {"Place Cell", "Установка блока", "Блок", 0,
         [&] {
             auto* dots = Form().DockPanel(UserPanelDock)->widget()->findChild<QToolButton*>("...");
             ASSERT_NE(dots, nullptr);
             QTest::mouseClick(dots, Qt::LeftButton);
             ASSERT_TRUE(WaitForState("the cells manager shown", [&] {
                 IToolWindow* m = App().GetDialogForm("TCellsManagerForm", false);
                 return m && m->IsVisible();
             }));
             IToolWindow* manager = App().GetDialogForm("TCellsManagerForm", false);
             manager->Close();
             ASSERT_TRUE(WaitForState("the cells manager closed", [&] { return !manager->IsVisible(); }));
         },
         "cvcad/panel-cell-after-the-cells-manager.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyIn);
        KeyIn(c.keyIn);
        for (int i = 0; i < c.points; ++i) Click(200 + 120 * i, 150 + 40 * i);
        QApplication::processEvents();
        ASSERT_NO_FATAL_FAILURE(c.beside());
        ASSERT_NE(App().ActiveFile(), nullptr);
        // The command goes on: the pointer moves and the user clicks in the drawing now active.
        Click(320, 260);
        QApplication::processEvents();
        TPLCommand* cmd = App().Listener().ActiveCommand();
        ASSERT_NE(cmd, nullptr);
        const std::string name = cmd->Name();
        EXPECT_EQ(name, c.keyIn == std::string("Place Dimension Linear") ? "Place Dimension" : c.keyIn);
        QDockWidget* dock = Form().DockPanel(UserPanelDock);
        ASSERT_NE(dock, nullptr);
        EXPECT_TRUE(dock->isVisible());
        EXPECT_EQ(dock->windowTitle().toStdString(), c.caption);
        QWidget* panel = dock->widget();
        ASSERT_NE(panel, nullptr) << "the panel left its dock";
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->windowTitle().toStdString(), c.caption);
        auto* control = panel->findChild<QWidget*>(c.control);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->isVisible());
        EXPECT_GT(control->width(), 0);
        EXPECT_TRUE(dock->grab().save(QString::fromStdString(ArtefactPath(c.artefact).string())));
        App().Listener().ResetEvent();
        App().Listener().ResetEvent();
        ASSERT_TRUE(WaitForState("the command ended", [&] { return CommandEnded(App(), name); }));
    }
    // What the clicks placed is saved as the drawings close, without a question.
    while (TPLFile* f = App().ActiveFile()) App().CloseFile(f->FileId(), false, true, true);
}

TEST_F(CvCADPanels, AResetAtTheFirstStepEndsTheCommandWithItsPromptAndItsPanel) {
    QDockWidget* dock = nullptr;
    for (const char* line : {"Place Slab", "Place Polyline", "Place Callout", "Place Cell", "Place Text"}) {
        SCOPED_TRACE(line);
        KeyIn(line);
        dock = Form().DockPanel(UserPanelDock);
        ASSERT_NE(dock, nullptr);
        ASSERT_TRUE(WaitForState("the command's panel shown", [&] { return dock->isVisible(); }));
        // The user's right click in the drawing.
        IView* view = App().GetViewByIndex(0);
        App().Listener().MouseDownEvent(view, mbRight, {}, 300, 200, 0, 0, 0);
        App().Listener().MouseUpEvent(view, mbRight, {}, 300, 200, 0, 0, 0);
        ASSERT_TRUE(WaitForState("the command ended", [&] { return CommandEnded(App(), line); }));
        EXPECT_EQ(Form().StatusPanel(spCommandInfo)->text().toStdString(), "") << "its prompt stays";
        EXPECT_EQ(App().Listener().ACPromptMessage, "");
        EXPECT_FALSE(dock->isVisible()) << "its panel stays";
    }
}

TEST_F(CvCADPanels, ADrawingClosedUnderAPolylineLeavesEveryViewAndEndsThePolyline) {
    const std::string drawing = App().ActiveFile()->FileName();
    KeyIn("Place Polyline");
    Click(200, 150);  // the first vertex
    ASSERT_TRUE(WaitForViews(App()));
    const std::vector<std::int64_t> shown = RedPixels();
    ASSERT_FALSE(shown.empty());
    for (std::int64_t n : shown) ASSERT_GT(n, 500) << "the drawing is in every view";
    const TFrameCounts frames = ViewFrames(App());
    ASSERT_NO_FATAL_FAILURE(CloseWithCtrlQ());
    // Each view draws at once, without the pointer passing over it, and shows nothing of the drawing.
    EXPECT_TRUE(WaitForViews(App(), frames)) << ViewStates(Form());
    for (std::int64_t n : RedPixels()) EXPECT_LT(n, 50);
    // The polyline it was drawn in ends with it.
    EXPECT_TRUE(CommandEnded(App(), "Place Polyline"));
    EXPECT_EQ(Form().StatusPanel(spCommandInfo)->text().toStdString(), "");
    ASSERT_NO_FATAL_FAILURE(OpenThroughTheMenu(drawing));
    ASSERT_NE(App().ActiveFile(), nullptr);
    const std::int32_t elements = App().ActiveFile()->Count();
    // A click in the drawing opened again draws nothing from the vertex given in the closed one.
    Click(320, 260);
    QApplication::processEvents();
    EXPECT_EQ(App().CommandManager().DynamicListCount(), 0);
    EXPECT_EQ(App().ActiveFile()->Count(), elements);
    EXPECT_TRUE(CommandEnded(App(), "Place Polyline"));
}

TEST_F(CvCADPanels, TheCommandPanelShowsOnlyWhileTheCommandsFormShowsAControl) {
    KeyIn("Place Slab");
    QDockWidget* dock = Form().DockPanel(UserPanelDock);
    ASSERT_NE(dock, nullptr);
    ASSERT_TRUE(WaitForState("the slab's panel shown", [&] { return dock->isVisible(); }));
    // Without a form of its own: the panel the slab's command left goes, the prompt stays.
    KeyIn("Edit Table");
    EXPECT_FALSE(dock->isVisible());
    // Its form shows nothing until a text is picked.
    KeyIn("Edit Text");
    EXPECT_TRUE(CommandPrompts(Form(), "Edit Text"));
    EXPECT_FALSE(dock->isVisible());
    auto* panel = dynamic_cast<TEditTextPanel*>(App().Listener().ActiveCommand()->UserForm());
    ASSERT_NE(panel, nullptr);
    // A text of its own picked: the angle and the width.
    panel->General = true;
    panel->Changed();
    ASSERT_TRUE(WaitForState("the panel shown with the text's rows", [&] {
        auto* width = dock->widget() ? dock->widget()->findChild<QWidget*>("TextWidthCE") : nullptr;
        return dock->isVisible() && width && width->isVisible();
    }));
    EXPECT_TRUE(dock->grab().save(QString::fromStdString(ArtefactPath("cvcad/panel-edit-text-picked.png").string())));
    panel->General = false;
    panel->Changed();
    ASSERT_TRUE(WaitForState("the panel hidden again", [&] { return !dock->isVisible(); }));
}

// A command's panel opens at its own form's size, whichever command's panel it replaces: the
// callout and dimension panels after the larger table panel are as large as when they come first.
TEST_F(CvCADPanels, ACommandPanelTakesItsOwnFormsSize) {
    const auto panelSize = [this](const std::string& line) {
        EXPECT_TRUE(KeyInCommand(Form(), line));
        QDockWidget* dock = Form().DockPanel(UserPanelDock);
        EXPECT_NE(dock, nullptr);
        if (!dock) return QSize();
        EXPECT_TRUE(WaitForState(line + ": its panel shown", [dock] { return dock->isVisible(); }));
        QApplication::processEvents();
        return dock->size();
    };
    const QSize callout = panelSize("Place Callout");
    const QSize dimension = panelSize("Place Dimension Linear");
    const QSize table = panelSize("Place Table");
    ASSERT_TRUE(table.height() > callout.height() || table.width() > callout.width())
        << "the table's panel is the larger";
    EXPECT_EQ(panelSize("Place Callout"), callout) << "after the table's panel";
    panelSize("Place Table");
    EXPECT_EQ(panelSize("Place Dimension Linear"), dimension) << "after the table's panel";
    App().Listener().ResetEvent();
}

}  // namespace
}  // namespace cvp::test
