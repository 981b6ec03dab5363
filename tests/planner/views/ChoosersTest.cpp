// The building tree, the three popup choosers and the TK variant dialog, offscreen against the
// stand-in's demo project (with two more room solutions: one that requires a TK variant, one that
// does not, and a floor without any).
#include "tests/planner/views/PlannerDialogsFixture.h"

#include "infosystem/uQsObjectList.h"
#include "planner/kit/BaseStyledDialog.h"
#include "planner/kit/CvP.Common.PopupControl.h"
#include "planner/kit/StyledDialogs.h"
#include "planner/model/CvP.App.MessageBusObj.h"
#include "planner/views/CvP.APP.Room.h"
#include "planner/views/CvP.GUI.BuildingTree.h"
#include "planner/views/CvP.GUI.NewElementMenu.h"
#include "planner/views/CvP.GUI.PopupControlBase.h"
#include "planner/views/CvP.GUI.PopupControlBuildings.h"
#include "planner/views/CvP.GUI.PopupControlTK.h"
#include "planner/views/CvP.GUI.PopupObjectDialog.h"
#include "platform/QtDispatcher.h"
#include "support/Artefacts.h"
#include "workspace/uCustomRoom.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <chrono>
#include <thread>

namespace cvp::test {
namespace {

using ChoosersTest = PlannerDialogsTest;

// The paths are compared as one ordered list with parents before children, so a missing node, an
// extra one or a changed order each fails the test. The callbacks are set before the load, because
// they report on the load itself.
TEST_F(ChoosersTest, BuildingTreeHoldsOnlyRoomsThatRequireATKVariant) {
    TBuildingTreeFrame tree;
    tree.resize(360, 300);
    tree.SetProject(fProject.get());
    std::vector<std::string> added;
    tree.Events.OnNodeAdded = [&](QObject*, QTreeWidgetItem* node) { added.push_back(node->text(0).toStdString()); };
    // Atomic because the preload hook writes it from another thread while the test thread reads
    // it. It starts false, so a hook that never ran fails the check as well.
    std::atomic<bool> preloadedOffTheUiThread{false};
    tree.SetOnPreloadData([&] { preloadedOffTheUiThread = !Dispatcher().IsMainThread(); });
    Loaded(tree);

    const std::vector<std::string> expected = {kBuilding, std::string(kBuilding) + "/" + kFloor,
                                               std::string(kBuilding) + "/" + kFloor + "/" + kRoom1,
                                               std::string(kBuilding) + "/" + kFloor + "/" + kRoom2};
    EXPECT_EQ(Paths(tree.Tree), expected) << "no floor without a required room, no room that requires none";
    // One callback is expected for each node: four calls for the building, its floor and the two
    // rooms.
    EXPECT_EQ(added.size(), expected.size());
    EXPECT_TRUE(preloadedOffTheUiThread);
    EXPECT_FALSE(tree.WaitPanel->isVisible());
    EXPECT_TRUE(Errors.empty());
    for (QTreeWidgetItemIterator it(tree.Tree); *it; ++it) EXPECT_EQ((*it)->checkState(0), Qt::Checked);
    // A tick goes down to every node below; the nodes above show all, some or none.
    FindNode(tree.Tree, kBuilding)->setCheckState(0, Qt::Unchecked);
    for (QTreeWidgetItemIterator it(tree.Tree); *it; ++it) EXPECT_EQ((*it)->checkState(0), Qt::Unchecked);
    // All nodes are unticked here, so ticking one of the floor's two rooms makes the floor
    // partial, and that state has to climb on to the building.
    FindNode(tree.Tree, kRoom1)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(FindNode(tree.Tree, kFloor)->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(FindNode(tree.Tree, kBuilding)->checkState(0), Qt::PartiallyChecked);
    // The second room completes the floor. As it is the only floor in the tree, the building turns
    // from partial to fully ticked too.
    FindNode(tree.Tree, kRoom2)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(FindNode(tree.Tree, kBuilding)->checkState(0), Qt::Checked);

    QTreeWidgetItem* room = FindNode(tree.Tree, kRoom2);
    ASSERT_NE(room, nullptr);
    // The cast checks that the node leads back to a room object of the model, not merely to an
    // item that carries the right text.
    auto* model = dynamic_cast<TCvPRoom*>(TBuildingTreeFrame::NodeObject(room));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->Name(), kRoom2);
    EXPECT_EQ(room->data(0, TreeImageIndexRole).toInt(), TBuildingTreeFrame::ImageRoom);
    EXPECT_NE(dynamic_cast<TCvPBuilding*>(TBuildingTreeFrame::NodeObject(FindNode(tree.Tree, kBuilding))), nullptr);
    tree.grab().save(QString::fromStdString(ArtefactPath("cvp/building-tree.png").string()));
}

// Errors is shared by the three blocks and not cleared between them: the first block adds one
// entry, and the later ones expect the count to stay at 1.
TEST_F(ChoosersTest, BuildingTreeLoadErrorsAndCancellation) {
    {
        TBuildingTreeFrame tree;
        tree.SetProject(fProject.get());
        // The exception is thrown inside the preload hook and has to come out as one entry in
        // Errors: a fixed first line, a CR LF, then the exception's own text. The load still
        // counts as finished, so the wait panel goes away.
        tree.SetOnPreloadData([] { throw Exception("Сервер недоступен"); });
        Loaded(tree);
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_EQ(Errors[0], "Во время загрузки произошла ошибка\r\nСервер недоступен");
        EXPECT_EQ(tree.Tree->topLevelItemCount(), 0);
        EXPECT_FALSE(tree.WaitPanel->isVisible());
    }
    {
        // Cancelled while the preload runs: nothing is added, no message, the load never completes.
        TBuildingTreeFrame tree;
        tree.SetProject(fProject.get());
        // Cancelling from within the hook guarantees that the load is already running when the
        // flag is set, which a call from the test thread could not promise.
        tree.SetOnPreloadData([&tree] { tree.SetCancelLoading(true); });
        tree.show();
        // A cancelled load never completes, so the test waits for the panel to appear as the sign
        // of a started load instead of waiting for its end.
        ASSERT_TRUE(WaitUntil([&] { return tree.WaitPanel->isVisible(); }));
        // The task has to end before the events are flushed. Otherwise the empty tree below could
        // pass merely because the completion had not been delivered yet.
        tree.WaitForLoadTask();
        // the task's completion is posted by now
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        EXPECT_EQ(tree.Tree->topLevelItemCount(), 0);
        // The panel that is still showing tells a cancelled load from a failed one, which hides
        // it.
        EXPECT_TRUE(tree.WaitPanel->isVisible());
        EXPECT_EQ(Errors.size(), 1u);
    }
    {
        // Freed while its preload still runs: the frame waits for the task, and the task's posted
        // completion finds no frame.
        auto* tree = new TBuildingTreeFrame();
        tree->SetProject(fProject.get());
        // Set by the hook and polled by the test, so the frame is deleted only once the preload
        // has really begun. The sleep in the hook then keeps it running while the destructor is
        // entered.
        std::atomic<bool> started{false};
        tree->SetOnPreloadData([&started] {
            started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        });
        tree->show();
        ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
        delete tree;
        // the frame waited for its task: the task's completion is posted by now
        QCoreApplication::sendPostedEvents();
        // Delivering the events after the delete is the point of this block: a completion that
        // still reached for the frame would touch freed memory here.
        QApplication::processEvents();
        EXPECT_EQ(Errors.size(), 1u);
    }
}

TEST_F(ChoosersTest, RoomChooserClosesOnlyOnARoom) {
    TPopupEdit edit;
    edit.resize(288, 24);
    auto* chooser = new TPopupTreeControlBuildingsFrame();
    chooser->Buildings->SetProject(fProject.get());
    edit.SetPopupControl(chooser);
    edit.show();
    edit.DropDown();
    Loaded(*chooser->Buildings);
    QTreeWidget* tree = chooser->Buildings->Tree;
    EXPECT_FALSE(chooser->Buildings->edSearch->isVisible());

    tree->setCurrentItem(FindNode(tree, kFloor));
    chooser->Choose();
    EXPECT_TRUE(edit.DroppedDown()) << "a floor does not close the drop-down";
    tree->setCurrentItem(FindNode(tree, kBuilding));
    // The two refusals take different routes: the floor is tried through Choose(), the building
    // through the Enter key sent to the tree. Neither may leave a selection behind.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(tree, &enter);
    EXPECT_TRUE(edit.DroppedDown()) << "nor Enter on a building";
    EXPECT_EQ(chooser->Selected(), nullptr);

    tree->setCurrentItem(FindNode(tree, kRoom1));
    chooser->Choose();
    EXPECT_FALSE(edit.DroppedDown());
    EXPECT_EQ(edit.EditingText().toStdString(), kRoom1);
    ASSERT_NE(dynamic_cast<TCvPRoom*>(chooser->Selected()), nullptr);
    EXPECT_EQ(chooser->Selected()->Name(), kRoom1);

    edit.DropDown();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The current node is moved to the other room before Esc. If closing took over the current
    // node, Selected() would return kRoom2 and the last check would fail.
    tree->setCurrentItem(FindNode(tree, kRoom2));
    QApplication::sendEvent(tree, &escape);
    EXPECT_FALSE(edit.DroppedDown());
    EXPECT_EQ(chooser->Selected()->Name(), kRoom1) << "Esc keeps the previous choice";
}

TEST_F(ChoosersTest, SectionAndBaseTrees) {
    // Added before the tree is opened, so that it is among the sections read. It is created last
    // but has to be listed first, which shows that the tree sorts by name.
    MakeModelObject("Аналитическая записка", "objectFolder", ModelObject("VocTKP"));
    TPopupTreeControlTKFrame sections;
    sections.SetProject(fProject.get());
    sections.Open(nullptr);
    std::vector<std::string> names = Paths(sections.Tree);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "Аналитическая записка") << "sorted, whatever the vocabulary's order";
    EXPECT_EQ(names[1], "Обращение с отходами (потоки РАО)");
    EXPECT_EQ(sections.Tree->topLevelItem(0)->text(TCommonPopupTreeControlFrame::ColumnId).size(), 36);

    TPopupTreeControlBaseFrame bases;
    bases.SetProject(fProject.get());
    bases.BuildTree(fProject.get());
    ASSERT_EQ(bases.Tree->topLevelItemCount(), 1);
    EXPECT_EQ(bases.Tree->topLevelItem(0)->text(0).toStdString(), "Базовый вариант решения по потокам отходов");
    // Unlike the nodes of the building tree, which start ticked, a base variant starts unticked.
    EXPECT_EQ(bases.Tree->topLevelItem(0)->checkState(0), Qt::Unchecked);
}

// Accepts the node of that text in the chooser of the edit, as a click would.
void Choose(TPopupEdit* edit, QTreeWidget* tree, const std::string& text) {
    edit->DropDown();
    // The tree has to be filled by now: this helper does not wait for a load. A failed assertion
    // leaves only the helper, not the calling test.
    QTreeWidgetItem* node = FindNode(tree, text);
    ASSERT_NE(node, nullptr) << text;
    tree->setCurrentItem(node);
    edit->PopupControl()->ClosePopup(true);
}

TEST_F(ChoosersTest, TKVariantDialogChecksTheNameAndAddsTheVariant) {
    TCvPRoom* room1 = nullptr;
    for (const auto& floor : fProject->Buildings()[0]->Floors())
        for (const auto& room : floor->Rooms())
            if (room->Name() == kRoom1) room1 = room.get();
    ASSERT_NE(room1, nullptr);
    const int before = room1->TKFlows().Count();
    // Needs a room that already has a variant, as its name serves as the duplicate below.
    const std::string existing = room1->TKFlows()[0]->Name();

    std::vector<TCvPObject*> refreshed;
    struct Listener {
        std::vector<TCvPObject*>* Out;
        void On(TMessageBus2&, const TProjectTreeRefresh& m) { Out->push_back(m.Obj); }
    } listener{&refreshed};
    // The bus is given the address of a local object, so the listener is unsubscribed before the
    // test ends.
    MessageBus().Subscribe<TProjectTreeRefresh>(&listener, &Listener::On);

    auto* dialog = new TPopupObjectDialogFrame();
    // Becomes null when the dialog is destroyed, so the wait at the end can accept a deleted
    // dialog as well as a hidden one without touching freed memory.
    QPointer<TPopupObjectDialogFrame> alive(dialog);
    dialog->Execute(QPoint(100, 100), fProject.get());
    EXPECT_FALSE(dialog->btnOk->isEnabled());
    EXPECT_FALSE(dialog->cbSection->isEnabled()) << "no room yet";

    // The duplicate name is typed with spaces around it and before a room is chosen, so the error
    // can only arise once the room supplies names to compare with.
    dialog->edName->setPlainText(QString::fromStdString("  " + existing + " "));
    dialog->cbBuilding->DropDown();
    // The building tree loads in the background, so its nodes have to be there before Choose looks
    // for one.
    Loaded(*dialog->FBuildingTree->Buildings);
    Choose(dialog->cbBuilding, dialog->FBuildingTree->Buildings->Tree, kRoom1);
    EXPECT_TRUE(dialog->lblErrorName->isVisibleTo(dialog)) << "compared trimmed with the room's variants";
    EXPECT_TRUE(dialog->cbSection->isEnabled());
    Choose(dialog->cbSection, dialog->FTKTree->Tree, "Обращение с отходами (потоки РАО)");
    Choose(dialog->cbBase, dialog->FBaseTree->Tree, "Базовый вариант решения по потокам отходов");
    EXPECT_TRUE(dialog->lblErrorName->isVisibleTo(dialog)) << "the check stays on the chosen room";
    // Room, section and base are all chosen by now, which leaves the duplicate name as what keeps
    // OK disabled.
    EXPECT_FALSE(dialog->btnOk->isEnabled());

    dialog->edName->setPlainText(QString::fromUtf8("  Потоки РАО: новый вариант  "));
    dialog->UpdateControls();
    EXPECT_FALSE(dialog->lblErrorName->isVisibleTo(dialog));
    EXPECT_TRUE(dialog->btnOk->isEnabled());
    dialog->grab().save(QString::fromStdString(ArtefactPath("cvp/tk-variant-dialog.png").string()));

    dialog->btnOk->click();
    ASSERT_EQ(room1->TKFlows().Count(), before + 1);
    // The new variant is expected at the end of the list: with n variants before, its index is n.
    TCvPTKFlow* made = room1->TKFlows()[static_cast<size_t>(before)];
    EXPECT_EQ(made->Name(), "Потоки РАО: новый вариант");
    EXPECT_TRUE(
        IsModelObject(made->Obj()->GetQsObjectLink(ModelAttGuid("wasteStreamSolutionVariantAtt")), "wsVariantBase"));
    // Exactly one refresh is expected, and for the room that received the variant.
    EXPECT_EQ(refreshed, std::vector<TCvPObject*>{room1});
    MessageBus().Unsubscribe(&listener);
    EXPECT_TRUE(WaitUntil([&] { return alive.isNull() || !alive->isVisible(); })) << "OK closes the popup";
}

TEST_F(ChoosersTest, TheNewElementMenuShowsEveryCaptionWholeUnderItsPicture) {
    TNewElementMenuFrame menu;
    menu.show();
    QApplication::processEvents();
    ASSERT_EQ(menu.Buttons.size(), 4u);
    for (QPushButton* button : menu.Buttons) {
        SCOPED_TRACE(button->accessibleName().toStdString());
        EXPECT_EQ(button->size(), QSize(120, 120));
        EXPECT_TRUE(menu.pnButtons->rect().contains(button->geometry())) << "the button lies inside the panel";
        auto* caption = button->findChild<QLabel*>(QStringLiteral("caption"));
        ASSERT_NE(caption, nullptr);
        // The contents rectangle leaves out the label's margins, so the text is measured against
        // the space it can really use.
        const QRect room = caption->contentsRect();
        const QFontMetrics fm(caption->font());
        // Every word fits the width, and the wrapped lines fit the height below the picture.
        for (const QString& word :
             caption->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            EXPECT_LE(fm.horizontalAdvance(word), room.width()) << word.toStdString();
        // Word wrapping breaks lines only between words, hence the separate width check above. The
        // rectangle returned may be taller than the one passed in, and that is how a caption with
        // too many lines is noticed.
        const QRect needed = fm.boundingRect(room, Qt::TextWordWrap | Qt::AlignHCenter, caption->text());
        EXPECT_LE(needed.height(), room.height());
        EXPECT_GE(caption->geometry().top(), 48) << "the caption below the picture";
        EXPECT_LE(caption->geometry().bottom(), button->height());
    }
    // Three buttons to a row, the fourth on the next.
    EXPECT_EQ(menu.Buttons[0]->y(), menu.Buttons[2]->y());
    EXPECT_GT(menu.Buttons[3]->y(), menu.Buttons[0]->y());
    menu.grab().save(QString::fromStdString(ArtefactPath("cvp/new-element-menu.png").string()));
}

}  // namespace
}  // namespace cvp::test
