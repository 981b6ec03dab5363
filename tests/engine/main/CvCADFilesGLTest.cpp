// A drawing as a user opens and saves it in CvCAD: given on the command line or chosen through
// "Файл → Открыть" (also after a refused file), it is shown whole in every view and Ctrl+S and
// "Сохранить файл" save it where it lies, asking for no name.
#include "tests/engine/main/CvCADDemoFixture.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/document/PLFile.h"
#include "engine/forms/main/BarManager.h"
#include "engine/forms/main/FormMain.h"
#include "engine/forms/main/KeyInPanel.h"
#include "engine/main/CvCADProgram.h"
#include "engine/main/DemoDrawing.h"
#include "infrastructure/QtTranslations.h"
#include "support/Artefacts.h"
#include "support/TempDir.h"

#include <QAction>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

class CvCADFiles : public ::testing::Test {
protected:
    void TearDown() override {
        if (!Program) return;
        if (TCADApplication* app = Program->Form().App(); app && app->ActiveFile())
            app->CloseFile(app->ActiveFile()->FileId(), false, true, true);
        Program->Form().close();
        Program.reset();
    }
    void Start(const std::vector<std::string>& files) {
        CvCADQtApp();
        Program = std::make_unique<TCvCADProgram>(files, Dir.Path() / "settings");
        std::string error;
        ASSERT_TRUE(Program->Start(error)) << error;
        ASSERT_TRUE(ResizeAndWait(Program->Form(), {1400, 900}));
    }
    TMainform& Form() { return Program->Form(); }
    TCADApplication& App() { return *Form().App(); }
    void ClickMenu(const std::string& name) {
        TBarItem* item = Form().BarManager().ItemByName(name);
        ASSERT_NE(item, nullptr) << name;
        ASSERT_TRUE(item->Action->isEnabled()) << name;
        item->Action->trigger();
    }
    // "Файл → Открыть" with the file chosen in the dialog.
    void OpenThroughTheMenu(const std::string& file) {
        WhenModal<QFileDialog>([file](QFileDialog& d) {
            ChooseFile(d, file);
            return true;
        });
        ASSERT_NO_FATAL_FAILURE(ClickMenu("bbtnOpenFile"));
        ASSERT_TRUE(WaitForState("the drawing open and its views drawn",
                                 [this] { return App().ActiveFile() && ViewsDrawn(Form()); }));
    }
    // How much of each shown view the drawing takes, by its range's corners in the view's pixels:
    // the least share of width or height over the views, 0 where the drawing reaches outside one.
    double LeastShareShown() {
        const TRange3D r = App().ActiveFile()->GetRange();
        double least = 1e9;
        int views = 0;
        for (IView* v : App().ViewsInUse()) {
            if (!v->IsVisible()) continue;
            ++views;
            const TPixelRect b = v->Bounds();
            const double w = b.Right - b.Left, h = b.Bottom - b.Top;
            double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
            for (double x : {r.Xmin, r.Xmax})
                for (double y : {r.Ymin, r.Ymax})
                    for (double z : {r.Zmin, r.Zmax}) {
                        const TVector2D p = v->GlobalPointToViewPoint({x, y, z});
                        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
                        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
                    }
            const bool inside = x0 >= -2 && y0 >= -2 && x1 <= w + 2 && y1 <= h + 2;
            least = std::min(least, inside ? std::max((x1 - x0) / w, (y1 - y0) / h) : 0.0);
        }
        EXPECT_GT(views, 0);
        return least;
    }
    TempDir Dir;
    std::unique_ptr<TCvCADProgram> Program;
};

TEST_F(CvCADFiles, ADrawingOpenedEitherWayIsShownWholeAndSavedInPlace) {
    const std::string drawing = (Dir.Path() / "plan.qvdr").string();
    ASSERT_TRUE(WriteDemoDrawing(drawing, 20));
    const std::string broken = (Dir.Path() / "broken.qvdr").string();
    std::ofstream(broken) << "no drawing";
    const struct {
        const char* way;
        std::vector<std::string> commandLine;
        bool throughTheMenu;
        const char* picture;
    } ways[] = {
        {"on the command line", {drawing}, false, "cvcad/opened-from-the-command-line.png"},
        {"through the menu into an empty window", {}, true, "cvcad/opened-through-the-menu.png"},
        {"through the menu after a refused file", {broken}, true, "cvcad/opened-after-a-refused-file.png"},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        // The refused file's message is answered.
        if (!w.commandLine.empty() && w.commandLine.front() == broken)
            WhenModal<QMessageBox>([](QMessageBox& box) {
                box.accept();
                return true;
            });
        ASSERT_NO_FATAL_FAILURE(Start(w.commandLine));
        if (w.throughTheMenu) {
            ASSERT_EQ(App().ActiveFile(), nullptr);
            ASSERT_NO_FATAL_FAILURE(OpenThroughTheMenu(drawing));
        }
        ASSERT_NE(App().ActiveFile(), nullptr);
        EXPECT_GT(LeastShareShown(), 0.5);
        ASSERT_NO_FATAL_FAILURE(SaveScreenOf(Form(), w.picture));

        // Changed, then saved by the key and by the menu item: no name is asked, the file on disk
        // takes the change.
        const struct {
            const char* by;
            std::function<void()> save;
        } saves[] = {
            {"Ctrl+S",
             [this] {
                 ASSERT_TRUE(FocusIn(*Form().FocusSink(), "the focus in the main window"));
                 QTest::keyClick(Form().FocusSink(), Qt::Key_S, Qt::ControlModifier);
             }},
            {"Сохранить файл", [this] { ClickMenu("bbtnSaveFile"); }},
        };
        for (const auto& s : saves) {
            SCOPED_TRACE(s.by);
            TPLFile& file = *App().ActiveFile();
            std::int32_t id = 0;
            ASSERT_TRUE(file.FirstElement(id, false));
            KeyInLine(Form(), "Select All");
            KeyInLine(Form(), "Delete Elements");
            EXPECT_TRUE(WaitForState("the drawing changed", [&file] { return file.isNeedSave(); }));
            ASSERT_TRUE(file.isNeedSave());
            const auto before = std::filesystem::last_write_time(drawing);
            bool asked = false;
            {
                // A name asked for is refused; the watch ends with the save.
                QTimer watch;
                watch.setInterval(20);
                QObject::connect(&watch, &QTimer::timeout, [&asked] {
                    if (auto* d = dynamic_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                        asked = true;
                        d->reject();
                    }
                });
                watch.start();
                s.save();
                EXPECT_TRUE(WaitForState("the drawing saved", [&file] { return !file.isNeedSave(); }));
            }
            EXPECT_FALSE(asked);
            EXPECT_FALSE(file.isNeedSave());
            EXPECT_GT(std::filesystem::last_write_time(drawing), before);
            TPLFile reread(ft3D, nullptr);
            ASSERT_TRUE(reread.LoadFromFile(drawing, true, false));
            std::int32_t none = 0;
            EXPECT_FALSE(reread.FirstElement(none, false)) << "the saved drawing keeps what was deleted";
            // The next way starts from the drawing as it was.
            App().CloseFile(file.FileId(), false, true, true);
            ASSERT_TRUE(WriteDemoDrawing(drawing, 20));
            if (w.throughTheMenu)
                ASSERT_NO_FATAL_FAILURE(OpenThroughTheMenu(drawing));
            else
                App().OpenFile(drawing, false, false, true);
            ASSERT_NE(App().ActiveFile(), nullptr);
        }
        TearDown();
    }
}

// The open dialog in the user's language: its filter's description, and the files' dates as a
// Russian user writes them (whatever the process's own locale).
TEST_F(CvCADFiles, TheOpenDialogNamesItsFilterAndDatesInRussian) {
    const std::string drawing = (Dir.Path() / "plan.qvdr").string();
    ASSERT_TRUE(WriteDemoDrawing(drawing, 1));
    ASSERT_NO_FATAL_FAILURE(Start({}));
    LoadQtTranslations();  // as the program's start does
    QStringList filters;
    QString date;
    int dateRoom = 0, dateWidth = 0;  // the date column's width, the date's
    bool shown = false;
    WhenModal<QFileDialog>([&](QFileDialog& d) {
        if (!shown) {
            shown = true;
            filters = d.nameFilters();
            d.setDirectory(QString::fromStdString(Dir.Path().string()));
        }
        // The folder's files come in the background: the drawing's row, once listed.
        auto* view = d.findChild<QTreeView*>("treeView");
        if (!view || !view->model()) return false;
        const QAbstractItemModel& files = *view->model();
        for (int r = 0; r < files.rowCount(view->rootIndex()); ++r)
            if (files.index(r, 0, view->rootIndex()).data().toString() == "plan.qvdr")
                date = files.index(r, 3, view->rootIndex()).data().toString();
        if (date.isEmpty()) return false;
        dateRoom = view->header()->sectionSize(3);
        dateWidth = view->fontMetrics().horizontalAdvance(date);
        d.grab().save(QString::fromStdString(ArtefactPath("cvcad/open-dialog.png").string()));
        d.reject();
        return true;
    });
    ASSERT_NO_FATAL_FAILURE(ClickMenu("bbtnOpenFile"));
    ASSERT_TRUE(WaitForState("the dialog answered", [&] { return !date.isEmpty(); }));
    EXPECT_EQ(filters.join(";;").toStdString(), "Файлы чертежей (*.qvdr)");
    const QDateTime modified = QFileInfo(QString::fromStdString(drawing)).lastModified();
    EXPECT_EQ(date.toStdString(), modified.toString("dd.MM.yyyy HH:mm").toStdString());
    EXPECT_GT(dateRoom, dateWidth) << "the date reads whole";
    EXPECT_EQ(App().ActiveFile(), nullptr) << "cancelled";
}

}  // namespace
}  // namespace cvp::test
