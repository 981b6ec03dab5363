// The annotation commands as a user starts them in CvCAD: typed into the key-in line, the
// command runs with its panel and the text editor; the table properties dialog from a table's
// grip; screenshots are kept as artefacts.
#include "tests/engine/main/CvCADDemoFixture.h"

#include "engine/annotation/PLText.h"
#include "engine/cells/PLTable.h"
#include "engine/cells/PLTableCell.h"
#include "engine/commands/annotate/FormPlaceTable.h"
#include "engine/commands/annotate/FormTableProperties.h"
#include "engine/elements/PLHandle.h"
#include "engine/app/document/UndoManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/commands/annotate/FormTextEditor.h"
#include "engine/forms/main/FormMain.h"
#include "engine/forms/main/KeyInPanel.h"
#include "support/Artefacts.h"

#include <QApplication>
#include <QDockWidget>
#include <QToolButton>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

// CvCAD started on a demo drawing of the given number of rooms, its window 1400 x 900.
class CvCADAnnotate : public CvCADProgramTest {
protected:
    void Start(int rooms) {
        ASSERT_NO_FATAL_FAILURE(StartProgram(rooms));
        ASSERT_TRUE(ResizeAndWait(Program->Form(), {1400, 900}));
    }
};

TEST_F(CvCADAnnotate, PlaceTextRunsFromTheKeyInLineWithTheTextEditor) {
    ASSERT_NO_FATAL_FAILURE(Start(20));
    TMainform& form = Program->Form();
    TCADApplication& app = *form.App();

    EXPECT_TRUE(KeyInCommand(form, "Place Text"));
    EXPECT_TRUE(WaitForState("the text editor shown", [&app] {
        const TFormTextDialog* e = TFormTextDialog::Of(app);
        return e && Exposed(*e);
    }));
    TPLCommand* cmd = app.Listener().ActiveCommand();
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->Name(), "Place Text");
    TFormTextDialog* editor = TFormTextDialog::Of(app);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    editor->reTextEditor->setPlainText("Помещение 101");
    EXPECT_EQ(editor->LiveText()->GetText(), "Помещение 101");
    // It opens beside the view the user works in (no mouse over a view yet: the first one),
    // within the screen.
    auto* view = dynamic_cast<QWidget*>(app.GetViewByIndex(0));
    ASSERT_NE(view, nullptr);
    const QRect viewArea(view->mapToGlobal(QPoint(0, 0)), view->size());
    const QRect at = editor->frameGeometry();
    EXPECT_FALSE(at.intersects(viewArea)) << "over the view it edits";
    EXPECT_TRUE(editor->screen()->availableGeometry().contains(at));
    // Nor over its command's panel.
    QDockWidget* panel = form.DockPanel(UserPanelDock);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    const QRect panelArea =
        panel->isFloating() ? panel->frameGeometry() : QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size());
    EXPECT_FALSE(at.intersects(panelArea)) << "over the command's panel";
    ASSERT_NO_FATAL_FAILURE(SaveScreenOf(form, "cvcad/place-text.png", {editor}));
    // A sign the drawing cannot keep is named as it is typed.
    editor->reTextEditor->setPlainText("12,5 м²");
    EXPECT_TRUE(editor->lblCodePage->isVisible());
    EXPECT_EQ(editor->LiveText()->GetText(), "12,5 м?");
    ASSERT_NO_FATAL_FAILURE(SaveScreenOf(form, "cvcad/place-text-unstorable.png", {editor}));
    form.close();
}

// The least area of the spare rectangles that a frame of that size covers at any place within the
// screen that covers none of keepClear; -1 when no such place is left.
long long LeastCover(const QSize& size, const QRect& screen, const std::vector<QRect>& keepClear,
                     const std::vector<QRect>& spare) {
    long long least = -1;
    for (int y = screen.top(); y + size.height() - 1 <= screen.bottom(); ++y)
        for (int x = screen.left(); x + size.width() - 1 <= screen.right(); ++x) {
            const QRect at(QPoint(x, y), size);
            if (std::any_of(keepClear.begin(), keepClear.end(), [&at](const QRect& r) { return r.intersects(at); }))
                continue;
            long long covered = 0;
            for (const QRect& r : spare)
                if (const QRect c = r & at; !c.isEmpty()) covered += 1LL * c.width() * c.height();
            if (least < 0 || covered < least) least = covered;
        }
    return least;
}

// In the four views of a window that fills the screen, the text editor opens clear of the view the
// user works in (each of the four in turn) and of its command's panel, and covers no more of the
// other views than the least that any place on the screen clear of those two would.
TEST_F(CvCADAnnotate, TheTextEditorCoversTheOtherViewsAsLittleAsTheScreenAllows) {
    ASSERT_NO_FATAL_FAILURE(StartProgram(20));
    TMainform& form = Program->Form();
    TCADApplication& app = *form.App();
    const QRect screen = form.screen()->availableGeometry();
    const TFrameCounts before = FramesIn(form);
    form.setGeometry(screen);
    ASSERT_TRUE(
        WaitForState("the window over the screen, its views drawn anew", [&] { return ViewsDrawn(form, before); }));
    const auto onScreen = [](const QWidget& w) { return QRect(w.mapToGlobal(QPoint(0, 0)), w.size()); };
    std::vector<QWidget*> views;
    for (IView* v : app.ViewsInUse())
        if (auto* w = dynamic_cast<QWidget*>(v); w && w->isVisible()) views.push_back(w);
    ASSERT_EQ(views.size(), 4u);
    for (std::size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE("view " + std::to_string(i + 1));
        // The pointer over the view makes it the one the user works in.
        app.Listener().MouseMoveEvent(dynamic_cast<IView*>(views[i]), {}, 20, 20, 0, 0, 0);
        ASSERT_TRUE(KeyInUntil(form, "Place Text", "the text editor shown", [&] {
            const TFormTextDialog* e = TFormTextDialog::Of(app);
            return e && Exposed(*e);
        }));
        TFormTextDialog* editor = TFormTextDialog::Of(app);
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->isVisible());
        QDockWidget* panel = form.DockPanel(UserPanelDock);
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->isVisible());
        QWidget* keyIn = form.findChild<QWidget*>(KeyInLineName);
        ASSERT_NE(keyIn, nullptr);
        const std::vector<QRect> keepClear{
            onScreen(*views[i]), panel->isFloating() ? panel->frameGeometry() : onScreen(*panel), onScreen(*keyIn)};
        std::vector<QRect> others;
        for (QWidget* v : views)
            if (v != views[i]) others.push_back(onScreen(*v));
        const QRect at = editor->frameGeometry();
        EXPECT_TRUE(screen.contains(at));
        EXPECT_FALSE(at.intersects(keepClear[0])) << "over the view it edits";
        EXPECT_FALSE(at.intersects(keepClear[1])) << "over the command's panel";
        EXPECT_FALSE(at.intersects(keepClear[2])) << "over the key-in line";
        long long covered = 0;
        for (const QRect& r : others)
            if (const QRect c = r & at; !c.isEmpty()) covered += 1LL * c.width() * c.height();
        const long long least = LeastCover(at.size(), screen, keepClear, others);
        ASSERT_GE(least, 0) << "no place on the screen is clear of the view and the panel";
        // A window that fills the screen leaves the editor no place clear of every view.
        EXPECT_GT(least, 0);
        EXPECT_EQ(covered, least) << "the editor at " << at.x() << "," << at.y() << " " << at.width() << "x"
                                  << at.height();
        ASSERT_NO_FATAL_FAILURE(
            SaveScreenOf(form, "cvcad/text-editor-four-views-" + std::to_string(i + 1) + ".png",
                         panel->isFloating() ? std::vector<QWidget*>{panel, editor} : std::vector<QWidget*>{editor}));
        app.Listener().ResetEvent();
        ASSERT_TRUE(WaitForState("the text editor closed", [&] {
            const TFormTextDialog* e = TFormTextDialog::Of(app);
            return !e || !e->isVisible();
        }));
    }
    form.close();
}

// The command's panel moved or resized onto the open text editor (it docks and takes its size
// after the editor shows): the editor moves clear of it, and of the view and the key-in line.
TEST_F(CvCADAnnotate, TheTextEditorMovesClearOfItsPanelWhenThePanelComesOverIt) {
    ASSERT_NO_FATAL_FAILURE(Start(20));
    TMainform& form = Program->Form();
    TCADApplication& app = *form.App();
    ASSERT_TRUE(KeyInUntil(form, "Place Text", "the text editor shown", [&] {
        const TFormTextDialog* e = TFormTextDialog::Of(app);
        return e && Exposed(*e);
    }));
    TFormTextDialog* editor = TFormTextDialog::Of(app);
    ASSERT_NE(editor, nullptr);
    QDockWidget* panel = form.DockPanel(UserPanelDock);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    panel->setFloating(true);
    ASSERT_TRUE(WaitForState("the panel floating", [&] { return panel->isFloating() && panel->isVisible(); }));
    panel->move(editor->frameGeometry().topLeft() + QPoint(20, 20));
    panel->resize(300, 200);
    EXPECT_TRUE(WaitForState("the editor moved clear of the panel over it",
                             [&] { return !panel->frameGeometry().intersects(editor->frameGeometry()); }))
        << "panel " << panel->frameGeometry().x() << "," << panel->frameGeometry().y() << " editor "
        << editor->frameGeometry().x() << "," << editor->frameGeometry().y();
    const auto onScreen = [](const QWidget& w) { return QRect(w.mapToGlobal(QPoint(0, 0)), w.size()); };
    QWidget* keyIn = form.findChild<QWidget*>(KeyInLineName);
    ASSERT_NE(keyIn, nullptr);
    EXPECT_FALSE(editor->frameGeometry().intersects(onScreen(*keyIn))) << "over the key-in line";
    EXPECT_TRUE(form.screen()->availableGeometry().contains(editor->frameGeometry()));
    app.Listener().ResetEvent();
    form.close();
}

// A table placed with "Place Table", then selected: "Edit TableProperties" runs beside the active
// command, its properties grip opens the dialog, and the dialog's buttons add a row and a column,
// merge and split cells and change the borders, each one undo step.
TEST_F(CvCADAnnotate, TheTablePropertiesDialogEditsAPlacedTable) {
    ASSERT_NO_FATAL_FAILURE(Start(1));
    TMainform& form = Program->Form();
    TCADApplication& app = *form.App();
    TPLFile& file = *app.ActiveFile();

    EXPECT_TRUE(KeyInCommand(form, "Place Table"));
    IView* view = app.GetViewByIndex(0);
    ASSERT_NE(view, nullptr);
    app.Listener().MouseDownEvent(view, mbLeft, {}, 10, 10, 0, 0, 0);
    app.Listener().MouseUpEvent(view, mbLeft, {}, 10, 10, 0, 0, 0);
    app.Listener().ResetEvent();
    TPLTable* table = nullptr;
    std::int32_t id = 0;
    for (bool more = file.FirstElement(id, false); more; more = file.NextElement(id, false))
        if (auto* t = dynamic_cast<TPLTable*>(file.GetElement(id))) table = t;
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->RowsNumber(), 3);
    ASSERT_EQ(table->ColumnsNumber(), 3);

    // Selected as a click selects it; the grips are clicked as in a view.
    TElementsArray selection{table};
    app.ElementsManager().SelectListedElements(&selection, {etTable}, {}, smNew);
    app.ClearHandles();
    app.FetchHandles(table->ID());
    app.ChangeContentSelection(1);
    TPLCommand* cmd = nullptr;
    ASSERT_TRUE(app.Listener().isCommandExist("Edit TableProperties", cmd));
    EXPECT_EQ(cmd->Priority(), cpLow);
    const auto click = [&app](THandleType kind, int index, TSelectionMode sm) {
        for (const auto& h : app.Handles)
            if (h->HandleType() == kind && h->HIndex() == index) {
                TPLHandle* g = h.get();
                app.CommandManager().LaunchHandleEditor(g, sm, g->Origin());
                return true;
            }
        return false;
    };
    ASSERT_TRUE(click(htElementProperties, 0, smNew));
    TTablePropertiesForm* dialog = TTablePropertiesForm::Of(app, false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(WaitForState("the table's properties shown", [dialog] { return Exposed(*dialog); }));
    ASSERT_TRUE(dialog->isVisible());

    const auto edits = [&file] {
        int n = 0;
        TUndoManager& h = file.History();
        for (int i = h.RedoDepth(); i < h.OperationsCount(); ++i) n += h.Operation(i)->Name == "Редактирование таблицы";
        return n;
    };
    ASSERT_TRUE(click(htTableRow, 1, smNew));
    dialog->btnAddRow->click();
    EXPECT_EQ(table->RowsNumber(), 4);
    ASSERT_TRUE(click(htTableColumn, 2, smNew));
    dialog->btnAddColumn->click();
    EXPECT_EQ(table->ColumnsNumber(), 4);
    ASSERT_TRUE(click(htTableCell, 2 * 4 + 0, smNew));
    ASSERT_TRUE(click(htTableCell, 2 * 4 + 1, smAdd));
    ASSERT_TRUE(dialog->btnMergeCells->isEnabled());
    dialog->btnMergeCells->click();
    EXPECT_EQ(table->GetCell(2, 1), table->GetCell(2, 0));
    dialog->btnSplitCells->click();
    EXPECT_NE(table->GetCell(2, 1), table->GetCell(2, 0));
    ASSERT_TRUE(click(htTable, 0, smNew));
    dialog->btnBorders[1]->click();  // the outside borders only
    EXPECT_FALSE(table->GetCell(1, 1)->GetInsBrdrAttr(0).Enable);
    EXPECT_TRUE(table->GetCell(1, 1)->GetOutBrdrAttr(0).Enable);
    EXPECT_EQ(edits(), 5);
    ASSERT_TRUE(click(htTableCell, 0, smNew));
    ASSERT_NO_FATAL_FAILURE(SaveScreenOf(*dialog, "cvcad/table-properties.png"));
    ASSERT_NO_FATAL_FAILURE(SaveScreenOf(form, "cvcad/table-properties-window.png"));
    app.CloseFile(file.FileId(), false, true, true);
    form.close();
}

// "Place Table" keyed in: a table name with a sign the drawing cannot keep is named under the
// name field, as the text editor names it; "Place Callout" with a text opens the editor on it.
TEST_F(CvCADAnnotate, ThePanelsAndTheEditorShowWhatTheDrawingWillKeep) {
    ASSERT_NO_FATAL_FAILURE(Start(1));
    TMainform& form = Program->Form();
    TCADApplication& app = *form.App();
    EXPECT_TRUE(KeyInCommand(form, "Place Table"));
    QDockWidget* dock = form.DockPanel("dockuserpanel");
    ASSERT_NE(dock, nullptr);
    TPlaceTableForm* panel = nullptr;
    ASSERT_TRUE(WaitForState("the table panel shown", [&] {
        panel = nullptr;
        for (QWidget* w : dock->findChildren<QWidget*>())
            if (auto* f = dynamic_cast<TPlaceTableForm*>(w)) panel = f;
        return panel && Exposed(*panel);
    }));
    panel->teTableName->setFocus();
    panel->teTableName->insert(QString::fromStdString("Площадь, м²"));
    EXPECT_TRUE(panel->lblNameNotice->isVisible());
    EXPECT_NE(panel->lblNameNotice->text().toStdString().find("«²»"), std::string::npos);
    // The panel grows with the notice: its rows keep their heights and the notice shows whole.
    const auto unsqueezed = [panel] {
        for (QWidget* w :
             std::initializer_list<QWidget*>{panel->seColumnsNumber, panel->seRowsNumber, panel->teTableName})
            if (w->height() < w->sizeHint().height()) return false;
        return panel->lblNameNotice->height() >= panel->lblNameNotice->heightForWidth(panel->lblNameNotice->width());
    };
    EXPECT_TRUE(WaitForState("the panel's rows whole with the notice", unsqueezed))
        << "spin box " << panel->seColumnsNumber->height() << " of " << panel->seColumnsNumber->sizeHint().height()
        << ", notice " << panel->lblNameNotice->height() << " of "
        << panel->lblNameNotice->heightForWidth(panel->lblNameNotice->width());
    ASSERT_NO_FATAL_FAILURE(SaveScreenOf(*dock, "cvcad/place-table-unstorable.png"));
    panel->teTableName->backspace();
    panel->teTableName->insert("2");
    EXPECT_FALSE(panel->lblNameNotice->isVisible());
    app.Listener().ResetEvent();

    EXPECT_TRUE(KeyInCommand(form, "Place Callout Насос"));
    TFormTextDialog* editor = nullptr;
    ASSERT_TRUE(WaitForState("the text editor shown", [&] {
        editor = TFormTextDialog::Of(app);
        return editor && Exposed(*editor);
    }));
    EXPECT_EQ(editor->reTextEditor->toPlainText().toStdString(), "Насос");
    app.Listener().ResetEvent();
    form.close();
}

// Each annotation command keyed in, and "Place Cell", docks its panel with the panel's controls shown.
TEST_F(CvCADAnnotate, TheAnnotationPanelsDockWithTheirControls) {
    ASSERT_NO_FATAL_FAILURE(Start(1));
    TMainform& form = Program->Form();
    TCADApplication& app = *form.App();
    const struct {
        const char* keyIn;
        const char* artefact;
    } commands[] = {
        {"Place Text", "cvcad/panel-place-text.png"},
        {"Place TextNode", "cvcad/panel-place-textnode.png"},
        {"Edit TextNodeNumber", "cvcad/panel-edit-textnodenumber.png"},
        {"Edit Text", "cvcad/panel-edit-text.png"},
        {"Place Dimension Linear", "cvcad/panel-place-dimension.png"},
        {"Place Callout", "cvcad/panel-place-callout.png"},
        {"Place Table", "cvcad/panel-place-table.png"},
        {"Place Cell", "cvcad/panel-place-cell.png"},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.keyIn);
        EXPECT_TRUE(KeyInCommand(form, c.keyIn));
        TPLCommand* cmd = app.Listener().ActiveCommand();
        ASSERT_NE(cmd, nullptr);
        ASSERT_NE(cmd->UserForm(), nullptr);
        QDockWidget* dock = form.DockPanel("dockuserpanel");
        ASSERT_NE(dock, nullptr);
        // A panel that is a widget is docked itself; one kept as a model, through its view.
        QWidget* panel = dock->widget();
        ASSERT_NE(panel, nullptr);
        if (auto* w = dynamic_cast<QWidget*>(cmd->UserForm())) {
            EXPECT_EQ(panel, w);
        }
        EXPECT_EQ(panel->windowTitle().toStdString(), cmd->UserForm()->Caption());
        // Edit Text's panel shows nothing before a text is picked: it stays hidden until then.
        const bool controlsBeforePick = std::string(c.keyIn) != "Edit Text";
        EXPECT_EQ(dock->isVisible(), controlsBeforePick);
        EXPECT_EQ(panel->isVisible(), controlsBeforePick);
        EXPECT_FALSE(panel->isWindow());
        // The dock as it draws itself: the text editor may lie over it on the screen.
        EXPECT_TRUE(dock->grab().toImage().save(QString::fromStdString(ArtefactPath(c.artefact).string())));
    }
    app.Listener().ResetEvent();
    form.close();
}

}  // namespace
}  // namespace cvp::test
