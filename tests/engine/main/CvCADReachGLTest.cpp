// Every window of the engine as a user of CvCAD reaches it: each opens from its menu item, its
// key-in or the button of the panel that offers it, over the demo drawing. A window class that
// the program registers without such a way to open it fails the coverage check.
#include "tests/engine/main/CvCADDemoFixture.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/commands/annotate/FormTableProperties.h"
#include "engine/commands/view/ElementPropertiesWindow.h"
#include "engine/commands/view/MeasureWindow.h"
#include "engine/elements/PLHandle.h"
#include "engine/cells/PLTable.h"
#include "engine/forms/main/BarManager.h"
#include "engine/forms/main/FormAbout.h"
#include "engine/forms/main/FormInterfaces.h"
#include "engine/forms/main/FormMain.h"
#include "engine/forms/main/FormNewFile.h"
#include "engine/forms/print/FormPrint.h"
#include "engine/forms/print/FormPrintSettings.h"
#include "engine/forms/main/KeyInPanel.h"
#include "engine/forms/styles/FormColorTable.h"
#include "engine/main/DemoDrawing.h"
#include "engine/views/AppChildForm.h"
#include "engine/views/FormDA.h"
#include "engine/views/FormVPSettings.h"
#include "engine/views/FormViewPort.h"
#include "support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QCheckBox>
#include <QDialog>
#include <QDockWidget>
#include <QToolButton>

#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

class CvCADReach : public CvCADOnDemoDrawing {
protected:
    TMainform& Form() { return Program->Form(); }
    TCADApplication& App() { return *Form().App(); }
    void KeyIn(const std::string& line) {
        Form().KeyIn().SetText(line);
        Form().KeyIn().Execute();
        SettleEvents(100);
    }
    // The visible dock panel that shows a view of the type, or null.
    template <class TView>
    TView* DockedView() {
        for (QDockWidget* d : Form().findChildren<QDockWidget*>())
            if (auto* v = dynamic_cast<TView*>(d->widget()); v && d->isVisible()) return v;
        return nullptr;
    }
    // A table placed by "Place Table" and selected, its properties grip clicked.
    void ClickTablePropertiesGrip() {
        KeyIn("Place Table");
        IView* view = App().GetViewByIndex(0);
        ASSERT_NE(view, nullptr);
        App().Listener().MouseDownEvent(view, mbLeft, {}, 10, 10, 0, 0, 0);
        App().Listener().MouseUpEvent(view, mbLeft, {}, 10, 10, 0, 0, 0);
        App().Listener().ResetEvent();
        TPLFile& file = *App().ActiveFile();
        TPLTable* table = nullptr;
        std::int32_t id = 0;
        for (bool more = file.FirstElement(id, false); more; more = file.NextElement(id, false))
            if (auto* t = dynamic_cast<TPLTable*>(file.GetElement(id))) table = t;
        ASSERT_NE(table, nullptr);
        TElementsArray selection{table};
        App().ElementsManager().SelectListedElements(&selection, {etTable}, {}, smNew);
        App().ClearHandles();
        App().FetchHandles(table->ID());
        App().ChangeContentSelection(1);
        for (const auto& h : App().Handles)
            if (h->HandleType() == htElementProperties) {
                App().CommandManager().LaunchHandleEditor(h.get(), smNew, h->Origin());
                return;
            }
        ADD_FAILURE() << "no properties grip on the table";
    }
};

TEST_F(CvCADReach, EveryEngineWindowOpensFromTheMenusTheKeyInLineOrItsPanel) {
    // How a user opens the window: a menu item of the main window, a key-in, or a step of its own.
    struct TCase {
        const char* window;  // the registered class; any other name for a window made otherwise
        const char* menuItem;
        const char* keyIn;
        std::function<void()> open;           // when neither
        std::function<bool(QWidget&)> modal;  // a modal dialog: whether the one shown is it
        std::function<QWidget*()> shown;      // a window not registered: where it shows
        const char* picture = nullptr;        // the artefact kept of a window no other test shows
    };
    TCADApplication& app = App();
    const TCase cases[] = {
        {"TForm_settings", "bbtnSettings", nullptr, {}, {}, {}},
        {"TFormLM2", "bbtnLevelsManager", nullptr, {}, {}, {}},
        {"TFilesManagerForm", "bbtnFilesAndGroups", nullptr, {}, {}, {}},
        {"TFRefFiles", "bbtnReferenceFiles", nullptr, {}, {}, {}, "cvcad/reference-files.png"},
        {"TDynamicFilterForm", "bbtnDynamicFilter", nullptr, {}, {}, {}},
        {"TFormCLibs", "bbtnCellsLibraries", nullptr, {}, {}, {}},
        {"TForm_cm", "bbtnCommands", nullptr, {}, {}, {}},
        {"TPrintForm", "bbtnPrint", nullptr, {}, {}, {}},
        {"TLineStylesForm", "bbtnLineStyles", nullptr, {}, {}, {}},
        {"TTextStylesForm", "bbtnTextStyles", nullptr, {}, {}, {}},
        {"TDimensionStylesForm", "bbtnDimensionStyles", nullptr, {}, {}, {}},
        {"TCalloutStylesForm", "bbtnCalloutStyles", nullptr, {}, {}, {}},
        {"TTableStylesForm", "bbtnTableStyles", nullptr, {}, {}, {}},
        {"TTableCellStylesForm", "bbtnTableCellStyles", nullptr, {}, {}, {}},
        {"TValueFormatsForm", "bbtnValueFormats", nullptr, {}, {}, {}},
        {"TDesignUnitsForm", "bbtnDesignUnits", nullptr, {}, {}, {}},
        {"TShortCutsForm", "bbtnShortCuts", nullptr, {}, {}, {}},
        {"TMButtonsForm", "bbtnMouseButtons", nullptr, {}, {}, {}},
        {"TFormCT",
         "bbtnColorTable",
         nullptr,
         {},
         [](QWidget& w) { return dynamic_cast<TFormCT*>(&w) != nullptr; },
         {}},
        {"TSnapshotForm", nullptr, "Dialog Snapshot", {}, {}, {}},
        {"TCellsManagerForm", nullptr, "Dialog CellsManager", {}, {}, {}},
        {"TClipVolumesForm", nullptr, "ClipVolumeManager", {}, {}, {}},
        {"TFindReplaceForm", nullptr, "FindOrReplace Text", {}, {}, {}},
        {"TFormTextDialog", nullptr, "Place Text", {}, {}, {}},
        {"TTablePropertiesForm",
         nullptr,
         nullptr,
         [this] { ClickTablePropertiesGrip(); },
         {},
         {},
         "cvcad/table-properties.png"},
        // The cell placement panel's button beside the cell's name.
        {"TCellsManagerForm",
         nullptr,
         nullptr,
         [this] {
             KeyIn("Place Cell");
             QDockWidget* dock = Form().DockPanel(UserPanelDock);
             ASSERT_NE(dock, nullptr);
             auto* button = dock->findChild<QToolButton*>("...");
             ASSERT_NE(button, nullptr) << "the cells manager button";
             EXPECT_TRUE(button->isVisible());
             button->click();
         },
         {},
         {}},
        {"interface layout editor",
         "bbtnCustomize",
         nullptr,
         {},
         {},
         [this] { return static_cast<QWidget*>(Form().InterfacesForm()); }},
        {"about box",
         "bbtnAbout",
         nullptr,
         {},
         [](QWidget& w) { return dynamic_cast<TAboutLForm*>(&w) != nullptr; },
         {}},
        {"new file dialog",
         "bbtnNewFile",
         nullptr,
         {},
         [](QWidget& w) { return dynamic_cast<TNewFileForm*>(&w) != nullptr; },
         {}},
        // The settings button on a view's button bar.
        {"view settings dialog",
         nullptr,
         nullptr,
         [this] {
             auto* view = dynamic_cast<TViewPortForm*>(App().GetViewByIndex(0));
             ASSERT_NE(view, nullptr);
             ASSERT_NE(view->Button(vpSettings), nullptr);
             view->Button(vpSettings)->click();
         },
         [](QWidget& w) { return dynamic_cast<TGLForm_sets*>(&w) != nullptr; },
         {},
         "cvcad/view-settings.png"},
        // The print window's button for the lines, in file mode.
        {"line print settings dialog",
         nullptr,
         nullptr,
         [this] {
             KeyIn("Dialog Print");
             auto* print = dynamic_cast<TPrintForm*>(App().GetDialogForm("TPrintForm", false));
             ASSERT_NE(print, nullptr);
             print->chbxPrintToGraphics->setChecked(true);
             ASSERT_TRUE(print->btnLinesPrintSettings->isEnabled());
             print->btnLinesPrintSettings->click();
             print->Close();
         },
         [](QWidget& w) { return dynamic_cast<TPrintSettingsForm*>(&w) != nullptr; },
         {},
         "cvcad/line-print-settings.png"},
        // The drawing aid's panel shows with a command that uses the aid.
        {"drawing aid panel",
         nullptr,
         "Place Polyline",
         {},
         {},
         [] {
             for (QWidget* w : QApplication::topLevelWidgets())
                 if (dynamic_cast<TFormDA*>(w) && w->isVisible()) return w;
             return static_cast<QWidget*>(nullptr);
         },
         "cvcad/drawing-aid.png"},
        {"measurement panel",
         nullptr,
         "Measure Distance",
         {},
         {},
         [this] { return static_cast<QWidget*>(DockedView<TMeasureView>()); }},
        {"element properties panel",
         nullptr,
         "Elements Properties",
         {},
         {},
         [this] { return static_cast<QWidget*>(DockedView<TElementPropertiesView>()); }},
    };
    // At the top of the screen, where a window centred on it and taller than it would stand above.
    Form().move(0, 0);
    SettleEvents(50);
    // Every window opens within the screen's available area.
    const auto onScreen = [](const QWidget& w) {
        EXPECT_TRUE(ScreenArea(w).contains(w.frameGeometry()))
            << w.frameGeometry().x() << ", " << w.frameGeometry().y() << " " << w.frameGeometry().width() << " x "
            << w.frameGeometry().height() << " outside the screen's area";
    };
    std::set<std::string> reached;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.window);
        const bool registered = IsToolWindowClassRegistered(c.window);
        if (registered) {
            if (IToolWindow* open = app.GetDialogForm(c.window, false)) open->Close();
        }
        bool modalSeen = false;
        if (c.modal)
            WhenModal<QDialog>([&](QDialog& d) {
                modalSeen = c.modal(d);
                if (c.picture) SaveScreenOf(d, c.picture, 50);
                d.reject();
                return true;
            });
        if (c.menuItem) {
            TBarItem* item = Form().BarManager().ItemByName(c.menuItem);
            ASSERT_NE(item, nullptr);
            ASSERT_TRUE(item->Action->isEnabled()) << c.menuItem;
            item->Action->trigger();
        } else if (c.keyIn) {
            KeyIn(c.keyIn);
        } else {
            ASSERT_NO_FATAL_FAILURE(c.open());
        }
        SettleEvents(100);
        if (c.modal) {
            EXPECT_TRUE(modalSeen);
        } else if (c.shown) {
            QWidget* w = c.shown();
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->isVisible());
            onScreen(*w->window());
            if (c.picture) SaveScreenOf(*w, c.picture, 50);
            w->window()->hide();
        } else {
            IToolWindow* w = app.GetDialogForm(c.window, false);
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->IsVisible());
            // Opened the first time, the window shows its content whole.
            if (auto* form = dynamic_cast<QWidget*>(w); form && !reached.contains(c.window)) {
                const QSize hint = form->sizeHint();
                EXPECT_GE(form->width(), hint.width()) << "hint " << hint.width() << " x " << hint.height();
                EXPECT_GE(form->height(), hint.height()) << "size " << form->width() << " x " << form->height();
                onScreen(*form->window());
                if (c.picture) SaveScreenOf(*form->window(), c.picture, 50);
            }
            w->Close();
        }
        reached.insert(c.window);
        app.Listener().ResetEvent();
        SettleEvents(50);
    }
    // Every window class of the program is among them.
    for (const std::string& cls : RegisteredToolWindowClasses()) EXPECT_TRUE(reached.contains(cls)) << cls;
    // The placed table is not kept: closing asks nothing.
    if (TPLFile* file = app.ActiveFile()) app.CloseFile(file->FileId(), false, true, true);
}

// "Окна" / "Список окон" lists the shown views by caption, the active one (the one that last had
// the focus, or was chosen from the list) checked; a view hidden leaves the list.
TEST_F(CvCADReach, TheWindowListHoldsTheShownViewsAndChecksTheActiveOne) {
    TBarItem* list = Form().BarManager().ItemByName("bliViewWindows");
    ASSERT_NE(list, nullptr);
    const auto open = [&] {
        emit list->Menu->aboutToShow();
        std::vector<std::string> entries;
        for (QAction* a : list->Menu->actions())
            entries.push_back(a->text().toStdString() + (a->isChecked() ? " *" : ""));
        return entries;
    };
    QApplication::setActiveWindow(&Form());
    auto* third = dynamic_cast<TViewPortForm*>(App().GetViewByIndex(2));
    ASSERT_NE(third, nullptr);
    third->GLArea().setFocus(Qt::MouseFocusReason);
    SettleEvents(50);
    if (third->GLArea().hasFocus()) {  // the display's focus is shared with the tests beside this one
        EXPECT_EQ(open(), (std::vector<std::string>{"Вид 1", "Вид 2", "Вид 3 *", "Вид 4"}));
    }
    open();
    list->Menu->actions()[1]->trigger();
    EXPECT_EQ(open(), (std::vector<std::string>{"Вид 1", "Вид 2 *", "Вид 3", "Вид 4"}));
    KeyIn("ViewWindow Visibility 4");
    EXPECT_EQ(open(), (std::vector<std::string>{"Вид 1", "Вид 2 *", "Вид 3"}));
}

// The drawing aid's panel, shown by a command that takes points, lies on the main window clear of its
// menu and bars (a panel without a place showed over the menu at the screen's corner).
TEST_F(CvCADReach, TheDrawingAidsPanelShowsOnTheWindowClearOfItsMenuAndBars) {
    KeyIn("Measure distance");
    TFormDA* panel = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* p = dynamic_cast<TFormDA*>(top); p && p->isVisible()) panel = p;
    ASSERT_NE(panel, nullptr);
    const QRect at = panel->frameGeometry();
    EXPECT_TRUE(Form().frameGeometry().contains(at));
    const QRect views(Form().ViewsParent()->mapToGlobal(QPoint(0, 0)), Form().ViewsParent()->size());
    EXPECT_TRUE(views.contains(at)) << "over the menu, the bars or the status bar";
    App().Listener().ResetEvent();
}

}  // namespace
}  // namespace cvp::test
