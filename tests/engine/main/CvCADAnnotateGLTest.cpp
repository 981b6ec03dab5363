// The annotation commands as a user starts them in CvCAD: typed into the key-in line, the
// command runs with its panel and the text editor; the table properties dialog from a table's
// grip; screenshots are kept as artefacts.
#include "tests/engine/main/CvCADDemoFixture.h"

#include "engine/annotation/PLText.h"
#include "engine/cells/PLTable.h"
#include "engine/cells/PLTableCell.h"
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
#include <QScreen>
#include <QThread>

#include <memory>

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

// CvCAD started on a demo drawing of the given number of rooms, its window 1400 x 900.
class CvCADAnnotate : public CvCADProgramTest {
protected:
    void Start(int rooms) {
        ASSERT_NO_FATAL_FAILURE(StartProgram(rooms));
        Program->Form().resize(1400, 900);
        SettleEvents();
    }
};

TEST_F(CvCADAnnotate, PlaceTextRunsFromTheKeyInLineWithTheTextEditor) {
    ASSERT_NO_FATAL_FAILURE(Start(20));
    TMainform& form = Program->Form();
    TCADApplication& app = *form.App();

    form.KeyIn().SetText("Place Text");
    form.KeyIn().Execute();
    SettleEvents();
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
    ASSERT_NO_FATAL_FAILURE(SaveScreenOf(form, "cvcad/place-text.png", 200, {editor}));
    // A sign the drawing cannot keep is named as it is typed.
    editor->reTextEditor->setPlainText("12,5 м²");
    EXPECT_TRUE(editor->lblCodePage->isVisible());
    EXPECT_EQ(editor->LiveText()->GetText(), "12,5 м?");
    ASSERT_NO_FATAL_FAILURE(SaveScreenOf(form, "cvcad/place-text-unstorable.png", 200, {editor}));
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

    form.KeyIn().SetText("Place Table");
    form.KeyIn().Execute();
    SettleEvents();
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
    SettleEvents();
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
        form.KeyIn().SetText(c.keyIn);
        form.KeyIn().Execute();
        SettleEvents();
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
        EXPECT_TRUE(dock->isVisible());
        EXPECT_TRUE(panel->isVisible());
        EXPECT_FALSE(panel->isWindow());
        // The dock as it draws itself: the text editor may lie over it on the screen.
        EXPECT_TRUE(dock->grab().toImage().save(QString::fromStdString(ArtefactPath(c.artefact).string())));
    }
    app.Listener().ResetEvent();
    form.close();
}

}  // namespace
}  // namespace cvp::test
