// The manager windows in CvCAD as a user reaches them: each opens from its menu item or its
// key-in over the demo drawing, and a picture of each is kept as an artefact.
#include "engine/main/CvCADProgram.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/document/PLFile.h"
#include "engine/forms/BarManager.h"
#include "engine/forms/FormMain.h"
#include "engine/forms/KeyInPanel.h"
#include "engine/main/DemoDrawing.h"
#include "support/Artefacts.h"
#include "support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

// Made on the first call and never deleted, so no widget can outlive it. QApplication keeps
// references to argc and argv, which is why they are static too.
QApplication& QtApp() {
    static int argc = 1;
    static char name[] = "CvCAD";
    static char* argv[] = {name, nullptr};
    static QApplication* const app = new QApplication(argc, argv);
    return *app;
}

// Spends at least 200 ms (20 rounds with a 10 ms sleep) running the event loop, so events posted
// while one round is handled get their turn in a later one.
void Settle() {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

class CvCADManagers : public ::testing::Test {
protected:
    // The order matters: the Qt application has to exist before the program makes widgets, and the
    // drawing has to be on disk before its path goes in as the command line. A failed ASSERT here
    // skips the test body but TearDown still runs, hence its null check on Program.
    void SetUp() override {
        QtApp();
        const std::string drawing = (Dir.Path() / "demo.qvdr").string();
        ASSERT_TRUE(WriteDemoDrawing(drawing, 20));
        Program = std::make_unique<TCvCADProgram>(std::vector<std::string>{drawing}, Dir.Path() / "settings");
        std::string error;
        ASSERT_TRUE(Program->Start(error)) << error;
        Program->Form().resize(1200, 800);
        Settle();
    }
    void TearDown() override {
        if (Program) Program->Form().close();
    }
    // Declared before Program and so destroyed after it: the program uses the drawing and the
    // settings under this folder.
    TempDir Dir;
    std::unique_ptr<TCvCADProgram> Program;
};

TEST_F(CvCADManagers, EachWindowOpensFromItsMenuItemOrKeyIn) {
    TMainform& form = Program->Form();
    TCADApplication& app = *form.App();
    ASSERT_NE(app.ActiveFile(), nullptr);
    for (const char* n : {"Стены\\Наружные", "Стены\\Внутренние", "Оборудование\\Насосы", "Оборудование\\Баки"})
        app.ActiveFile()->AddLevel(n);
    app.AddGroupInNode(&app.FileListMainGroup(), "Корпус 1", "");
    struct TCase {
        const char* menuItem;  // null: keyed in
        const char* keyIn;
        const char* windowClass;
        const char* picture;
    };
    // A new row with a null menuItem needs a keyIn, since that text is then put in the key-in line
    // and executed.
    const TCase cases[] = {
        {"bbtnSettings", nullptr, "TForm_settings", "cvcad/settings.png"},
        {"bbtnLevelsManager", nullptr, "TFormLM2", "cvcad/levels-manager.png"},
        {"bbtnFilesAndGroups", nullptr, "TFilesManagerForm", "cvcad/files-and-groups.png"},
    };
    for (const TCase& c : cases) {
        // With false the lookup only finds a window and does not make one, so null here proves
        // that the step below opened it.
        ASSERT_EQ(app.GetDialogForm(c.windowClass, false), nullptr) << c.windowClass;
        if (c.menuItem) {
            TBarItem* item = form.BarManager().ItemByName(c.menuItem);
            ASSERT_NE(item, nullptr) << c.menuItem;
            // Triggering a disabled QAction does nothing, so this tells a disabled item from a
            // window that failed to open.
            ASSERT_TRUE(item->Action->isEnabled()) << c.menuItem;
            item->Action->trigger();
        } else {
            form.KeyIn().SetText(c.keyIn);
            form.KeyIn().Execute();
        }
        Settle();
        IToolWindow* w = app.GetDialogForm(c.windowClass, false);
        ASSERT_NE(w, nullptr) << c.windowClass;
        EXPECT_TRUE(w->IsVisible()) << c.windowClass;
        auto* widget = dynamic_cast<QWidget*>(w);
        ASSERT_NE(widget, nullptr);
        // A docked panel starts at its least size; the user makes it larger.
        if (widget->window() != widget) widget->window()->resize(560, 360);
        Settle();
        // The picture is of the top-level window: for a docked panel that is the window round it,
        // not the panel alone.
        const QPixmap shot = widget->window()->grab();
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(QString::fromStdString(ArtefactPath(c.picture).string()))) << c.picture;
        // Only the settings window is closed before the next row; the others stay open together.
        if (std::string(c.windowClass) == "TForm_settings") w->Close();
    }
}

}  // namespace
}  // namespace cvp::test
