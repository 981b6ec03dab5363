// The Qt views of the inspection commands over their models: measurement, element properties,
// find and replace, and the pick list and hover hint windows.
#include "engine/commands/support/CommandHarness.h"
#include "engine/commands/support/QtApplication.h"
#include "engine/commands/view/ElementProperties.h"
#include "engine/commands/view/ElementPropertiesWindow.h"
#include "engine/commands/view/FindReplaceCommand.h"
#include "engine/commands/view/FindReplaceWindow.h"
#include "engine/commands/view/FormMeasure.h"
#include "engine/commands/view/MeasureCommand.h"
#include "engine/commands/view/MeasureWindow.h"
#include "engine/commands/view/PickListWindow.h"
#include "engine/commands/common/PickElementCommand.h"
#include "engine/annotation/PLText.h"
#include "engine/cells/KM3TCell.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLPrism.h"
#include "support/Artefacts.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

// Puts each Qt view over the model of its command and checks that the widgets show what the model
// holds, and that clicks and edits in them reach the drawing, the search or the pick. The command
// is registered and started before its view is built, since the view works on the form that the
// running command provides. Views that rebuild themselves are given a Settle() before they are
// inspected, and tree items are looked up again afterwards. The pick tests use a small command of
// their own that collects the picked elements.
class CommandWindowsTest : public CommandTest {
protected:
    static void SetUpTestSuite() { EnsureQApplication(); }
    void Select(std::initializer_list<TPLElement*> elements) {
        std::vector<std::int32_t> ids;
        for (TPLElement* e : elements) ids.push_back(e->ID());
        Drawing().SelectElements(false, ids);
        // The listener is told of the new count separately from the selection in the drawing; an
        // empty list passes 0, which is how the test clears the selection.
        App->Listener().ChangeSelection(static_cast<std::int32_t>(ids.size()));
    }
    static void Settle() {
        QApplication::processEvents();
        // processEvents leaves objects released with deleteLater waiting when no event loop is
        // running, so their deletion is forced here. The null receiver means the deferred
        // deletions of all objects.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static QTreeWidgetItem* FindItem(QTreeWidget* tree, const QString& text, int column = 0) {
        // The search is recursive, so rows inside collapsed pages are found too. With several
        // equal texts the first one is returned, and null when there is none.
        const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, column);
        return found.isEmpty() ? nullptr : found.front();
    }
};

TEST_F(CommandWindowsTest, TheMeasurementViewShowsTheVisibleRowsAsTheyChange) {
    RegisterMeasureCommand(app().CommandManager());
    KeyIn("Measure distance");
    auto* m = RunningAs<TMeasureCommand>("Measure");
    ASSERT_NE(m, nullptr);
    TMeasureView view(m->Form());
    view.show();
    EXPECT_EQ(view.NameLabel(0)->text().toStdString(), m->Form().Rows()[0].Label);
    // isVisibleTo asks whether the edit would show within the view, so the check concerns the row
    // itself and not the state of the window on screen.
    EXPECT_FALSE(view.ValueEdit(TMeasureForm::RowCount - 1)->isVisibleTo(&view));
    DataPoint({0, 0, 0});
    DataPoint({3, 4, 0});
    ASSERT_FALSE(m->Form().Rows()[0].Value.empty());
    // The text is compared with the model's own string, so the check does not depend on how the
    // distance, 5 for these points, is formatted.
    EXPECT_EQ(view.ValueEdit(0)->text().toStdString(), m->Form().Rows()[0].Value);
    EXPECT_TRUE(view.ValueEdit(0)->isReadOnly());
    view.grab().save(QString::fromStdString(ArtefactPath("cvcad/measure-panel.png")));
}

TEST_F(CommandWindowsTest, ThePropertiesViewFollowsTheSelectionAndEditsInPlace) {
    RegisterElementPropertiesCommand(app().CommandManager());
    TPLElement* line = AddLine({0, 0, 0}, {10, 0, 0});
    // The line is found again by its id after the edit, which keeps the later check valid even if
    // the edit puts another object in its place.
    const std::int32_t id = line->ID();
    KeyIn("Elements Properties");
    auto* cmd = RunningAs<TElementsInfoCommand>("Elements Properties");
    ASSERT_NE(cmd, nullptr);
    TElementPropertiesView view(cmd->Form());
    view.resize(320, 480);
    view.show();
    Select({line});
    Settle();
    QTreeWidgetItem* general = FindItem(view.PagesTree(), QString::fromUtf8("Основные"));
    ASSERT_NE(general, nullptr) << "the focused line's pages are shown";
    EXPECT_FALSE(general->isExpanded()) << "the pages start collapsed";
    // Every name, of closed pages too, fits its column beside its indentation.
    QTreeWidget* pages = view.PagesTree();
    ASSERT_NE(FindItem(pages, QString::fromUtf8("Координаты габаритов")), nullptr);
    for (QTreeWidgetItem* row : pages->findItems("*", Qt::MatchWildcard | Qt::MatchRecursive)) {
        // A spanned row has no second column, so its name may run across the full width.
        if (row->isFirstColumnSpanned()) continue;
        int depth = 0;
        for (QTreeWidgetItem* p = row->parent(); p; p = p->parent()) ++depth;
        // Top-level rows are indented by one step as well, hence depth + 1: a row two levels down
        // loses three indentations of the column width.
        const int room = pages->columnWidth(0) - pages->indentation() * (depth + 1);
        EXPECT_GE(room, pages->fontMetrics().horizontalAdvance(row->text(0)) + 6) << row->text(0).toStdString();
    }
    general->setExpanded(true);  // the user opens it
    QTreeWidgetItem* color = FindItem(view.PagesTree(), QString::fromUtf8("Цвет"));
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->text(1).toInt(), line->Color());
    // A plain row has no editor; the colour row gets a spin box that changes the line once.
    EXPECT_EQ(view.EditRow(FindItem(view.PagesTree(), QString::fromUtf8("Тип"))), nullptr);
    auto* spin = dynamic_cast<QSpinBox*>(view.EditRow(color));
    ASSERT_NE(spin, nullptr);
    spin->setValue(7);
    // setValue does not emit editingFinished, so the end of the edit is signalled by hand. The
    // journal below must then hold a single entry for the whole edit.
    emit spin->editingFinished();
    Settle();
    EXPECT_EQ(Drawing().GetElement(id)->Color(), 7);
    EXPECT_EQ(UndoJournal(), (std::vector<std::string>{"Изменение цвета"}));
    // The rebuild replaced the tree items, so the pointer found before the edit must not be used
    // any more.
    color = FindItem(view.PagesTree(), QString::fromUtf8("Цвет"));
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->text(1), QStringLiteral("7")) << "the view was rebuilt from the model";
    EXPECT_TRUE(FindItem(view.PagesTree(), QString::fromUtf8("Основные"))->isExpanded())
        << "the page the user opened stays open";
    EXPECT_FALSE(FindItem(view.PagesTree(), QString::fromUtf8("Геометрия"))->isExpanded());
    // The tolerance of 0.01 leaves room for a colour rounded to 8 bits per channel, where one step
    // is about 0.004.
    const TVector4F rgba = Drawing().StylesManager().ColorOf(7);
    const QColor swatch = color->data(1, Qt::DecorationRole).value<QColor>();
    EXPECT_NEAR(swatch.redF(), rgba.x, 0.01) << "the colour of index 7 beside the number";
    EXPECT_NEAR(swatch.greenF(), rgba.y, 0.01);
    EXPECT_NEAR(swatch.blueF(), rgba.z, 0.01);
    // The root item holds the selected elements as children. A sound line must not be red, or the
    // check on the invalid prism further down would prove nothing.
    EXPECT_NE(view.ElementsTree()->topLevelItem(0)->child(0)->foreground(0).color(), QColor(Qt::red));
    view.grab().save(QString::fromStdString(ArtefactPath("cvcad/properties-panel.png")));
    // A plant cell's attribute groups show only when they hold rows.
    auto pump = std::make_unique<TKM3TCell>("Насос", TVector3D{30, 0, 0});
    pump->AddSubElement(std::make_unique<TPLLine>(TVector3D{30, 0, 0}, TVector3D{31, 0, 0}), true);
    pump->Attributes().AddAttribute("Масса", TVariant(), TVariant("12"), true);
    // Add takes over the pump, so the selection uses the pointer it returns and not the emptied
    // unique_ptr.
    Select({Add(std::move(pump))});
    Settle();
    QTreeWidgetItem* category = FindItem(view.PagesTree(), QString::fromUtf8("Категорийные атрибуты"));
    ASSERT_NE(category, nullptr);
    ASSERT_EQ(category->childCount(), 1);
    EXPECT_EQ(category->child(0)->text(1), QStringLiteral("12"));
    EXPECT_EQ(FindItem(view.PagesTree(), QString::fromUtf8("Классовые атрибуты")), nullptr);
    EXPECT_EQ(FindItem(view.PagesTree(), QString::fromUtf8("Параметры")), nullptr);

    // An element that reports itself invalid is listed in red.
    TPLElement* broken = Add(TPLPrism::Create1(1, 1, {20, 0, 0}, 2, {0, 0, 1}, {1, 0, 0}, true, true));
    ASSERT_TRUE(broken->IsInvalid()) << "a prism of two edges builds no polygon";
    Select({broken});
    Settle();
    ASSERT_EQ(view.ElementsTree()->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(view.ElementsTree()->topLevelItem(0)->child(0)->foreground(0).color(), QColor(Qt::red));
    // An empty selection leaves only the root and no pages.
    Select({});
    Settle();
    EXPECT_EQ(view.PagesTree()->topLevelItemCount(), 0);
    EXPECT_EQ(view.ElementsTree()->topLevelItemCount(), 1);
}

TEST_F(CommandWindowsTest, TheFindWindowDrivesTheSearchAndEndsItWhenClosed) {
    RegisterFindReplaceCommands(app().CommandManager());
    for (const char* s : {"Насос 1", "насос 2", "Клапан"}) {
        std::unique_ptr<TPLElement> t = TPLText::Create3(s, "Arial", 1, 2.5, {});
        Drawing().RegisterElement(t);
    }
    KeyIn("FindOrReplace Text");
    ASSERT_NE(FindReplaceForm(), nullptr);
    TFindReplaceWindow window;
    window.show();
    EXPECT_FALSE(window.FindButton()->isEnabled()) << "nothing to find yet";
    window.SearchEdit()->setText(QString::fromUtf8("насос"));
    // Qt emits textEdited only for changes made by the user, not for setText, so the signal is
    // sent by hand to stand for typing.
    emit window.SearchEdit()->textEdited(window.SearchEdit()->text());
    ASSERT_TRUE(window.FindButton()->isEnabled());
    window.FindButton()->click();
    // Without the case box the search ignores case, so "насос" matches both "Насос 1" and "насос
    // 2". With it checked only the second one is left, and the result drops to 1.
    EXPECT_NE(window.ResultLabel()->text().indexOf(QStringLiteral("2")), -1)
        << window.ResultLabel()->text().toStdString();
    EXPECT_TRUE(window.NextButton()->isEnabled());
    window.CaseBox()->setChecked(true);
    window.FindButton()->click();
    EXPECT_NE(window.ResultLabel()->text().indexOf(QStringLiteral("1")), -1)
        << window.ResultLabel()->text().toStdString();
    window.grab().save(QString::fromStdString(ArtefactPath("cvcad/find-replace.png")));
    window.close();
    EXPECT_EQ(FindReplaceForm(), nullptr) << "closing the window ends the command";
    // The form no longer exists here, so Refresh has to cope with its absence and must not bring
    // the window back.
    window.Refresh();
    EXPECT_FALSE(window.isVisible());
}

// A picking command that records its picks.
class TPlainPick final : public TPickElementCommand {
public:
    TPlainPick() {
        // The callback captures this, which is sound because the events belong to the same command
        // object and go with it.
        Events().OnPickElement = [this] { Picked.push_back(PickedElement); };
    }
    // Kept apart from the constructor because the tests hand the command to the listener first and
    // start the pick only then.
    void Start() {
        stype = stAll;
        StartPick(true, "", false);
    }
    std::vector<TPLElement*> Picked;
};

TEST_F(CommandWindowsTest, ThePickListWindowShowsTheCandidatesAndPicksTheRowClicked) {
    InstallPickWindows();
    TPLElement* a = AddLine({0, 0, 0}, {10, 0, 0});
    TPLElement* b = AddLine({5, -5, 0}, {5, 5, 0});
    auto owned = std::make_unique<TPlainPick>();
    // The listener becomes the owner below, so a plain pointer is kept to reach the command
    // afterwards.
    TPlainPick* cmd = owned.get();
    app().Listener().AddCommand(std::move(owned), nullptr);
    cmd->Start();
    // The two lines cross at this point, so the pick is ambiguous and the list appears instead of
    // an element being picked at once.
    DataPoint({5, 0, 0});
    TPickListWindow* w = PickListWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    ASSERT_EQ(w->count(), 2);
    EXPECT_EQ(w->pos(), QPoint(PickListForm()->Left(), PickListForm()->Top()));
    // The pointer over the second row, then a click on it.
    const QPointF second(5, TPickListForm::RowHeight + 2);
    QMouseEvent move(QEvent::MouseMove, second, w->mapToGlobal(second), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Item views receive mouse events on their viewport. sendEvent delivers them before it
    // returns, so the focused row can be checked without processing the event queue.
    QApplication::sendEvent(w->viewport(), &move);
    EXPECT_EQ(PickListForm()->FocusedRow(), 1);
    EXPECT_EQ(w->currentRow(), 1);
    QMouseEvent press(QEvent::MouseButtonPress, second, w->mapToGlobal(second), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w->viewport(), &press);
    // In a release event the button that went up is no longer among the buttons held, hence
    // LeftButton followed by NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, second, w->mapToGlobal(second), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w->viewport(), &release);
    ASSERT_EQ(cmd->Picked.size(), 1u);
    // The row with index 1 stands for the line added second; picking the first would mean that the
    // row under the pointer was not the one used.
    EXPECT_EQ(cmd->Picked[0], b);
    EXPECT_NE(cmd->Picked[0], a);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(CommandWindowsTest, TheHintWindowFollowsTheHoverAndGoesWithItsCommand) {
    InstallPickWindows();
    AddLine({0, 0, 0}, {10, 0, 0});
    auto owned = std::make_unique<TPlainPick>();
    TPlainPick* cmd = owned.get();
    app().Listener().AddCommand(std::move(owned), nullptr);
    // Read now because the command is removed by id at the end, after which cmd must not be used.
    const std::int32_t cmdId = cmd->CommandId();
    cmd->Start();
    MoveTo({4, 0, 0});
    // The hint appears only after the pointer has rested on the element, so the test lets time
    // pass before looking for it.
    Wait(500);
    ASSERT_TRUE(cmd->Hint().Visible);
    TPickHintWindow* hint = PickHintWindow();
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text().toStdString(), cmd->Hint().Text);
    EXPECT_EQ(hint->pos(), QPoint(cmd->Hint().Left, cmd->Hint().Top));
    // 20 away from the line nothing is under the pointer, and the hint must vanish with the move
    // itself, without a wait.
    MoveTo({4, 20, 0});
    EXPECT_FALSE(hint->isVisible());
    // The hint is brought back so that removing the command has a visible window to hide.
    MoveTo({4, 0, 0});
    Wait(500);
    ASSERT_TRUE(hint->isVisible());
    app().Listener().RemoveCommand(cmdId);
    EXPECT_FALSE(hint->isVisible()) << "a command that goes takes its hint along";
}

}  // namespace
}  // namespace cvp::test
