// The batch TK wizard offscreen against the stand-in: three rooms get a TK variant and a
// technological map each; a run stopped after its first room deletes what it made, maps included.
#include "tests/planner/views/PlannerDialogsFixture.h"

#include "planner/views/CvP.GUI.BatchTKFinishProcess.h"
#include "planner/views/CvP.GUI.BatchTKFinishResult.h"
#include "planner/views/CvP.GUI.BatchTKWizard.h"
#include "planner/views/CvP.GUI.BatchTKWizardAutoFlow.h"
#include "planner/views/CvP.GUI.BatchTKWizardBaseDecision.h"
#include "planner/views/CvP.GUI.BatchTKWizardBuildings.h"
#include "planner/views/CvP.GUI.BatchTKWizardFinish.h"
#include "planner/views/CvP.GUI.BatchTKWizardUnmount.h"
#include "planner/views/CvP.App.UnmountSystem.h"
#include "planner/kit/KitStyle.h"
#include "support/Artefacts.h"
#include "tests/planner/kit/UserClicks.h"

#include <QKeyEvent>
#include <QLabel>
#include <QWindow>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

namespace cvp::test {
namespace {

// Typed as the name on the first page. The variants and the maps a run makes both carry it, so the
// tests recognise a run's work by this name alone.
const char* const kTemplate = "Вариант автосоздания";

// Drives the wizard the way a user does, through its edits and its Next button. The helpers leave
// off at the algorithm page or just after the click that starts the run, and each test goes on
// from there.
class BatchWizardTest : public PlannerDialogsTest {
protected:
    bool RequireUpperRoom() const override { return true; }

    // Walks the first building only, floor by floor, and keeps the rooms that require TK
    // development. The order matters, since a test compares this list with the wizard's own. The
    // pointers are borrowed from the project, which keeps the rooms.
    std::vector<TCvPRoom*> RequiredRooms() {
        std::vector<TCvPRoom*> rooms;
        for (const auto& floor : fProject->Buildings()[0]->Floors())
            for (const auto& room : floor->Rooms())
                if (room->RequiredTKDevelop()) rooms.push_back(room.get());
        return rooms;
    }
    template <class T>
    T* Page(TBatchTKWizardDialog& wizard, int n) {
        // The index and the frame are awaited together, as the frame is read right after. A
        // timeout is a non-fatal failure, so the function still returns. A missing frame or one of
        // another type gives null, which is why callers check the result before using it.
        EXPECT_TRUE(WaitUntil([&] { return wizard.PageIndex() == n && wizard.Page(n).Frame; })) << n;
        return dynamic_cast<T*>(wizard.Page(n).Frame);
    }
    // Counts the room's maps or its flows whose name is exactly the template's. Each comparison
    // adds 0 or 1, so a room with two flows, one of them so named, gives 1.
    static int Named(TCvPRoom* room, bool maps) {
        int count = 0;
        if (maps) {
            for (const auto& m : room->TMList()) count += m->Name() == kTemplate;
        } else {
            for (const auto& f : room->TKFlows()) count += f->Name() == kTemplate;
        }
        return count;
    }
    // Runs pages 1 to 3 with every room ticked and the project's base variant, up to the page of
    // the flow algorithm.
    void ToTheAutoFlowPage(TBatchTKWizardDialog& wizard) {
        wizard.SetProject(fProject.get());
        wizard.Prepare();
        wizard.show();
        auto* rooms = Page<TBatchTKWizardBuildingsFrame>(wizard, 0);
        ASSERT_NE(rooms, nullptr);
        // The tree fills while the event loop runs. Checking earlier could meet a half-filled tree
        // and a wrong count of ticked rooms.
        ASSERT_TRUE(WaitUntil([&] { return !rooms->Tree->Loading() && rooms->TotalCount() == 3; }));
        EXPECT_FALSE(wizard.btnNext->isEnabled()) << "no name yet";
        // The blanks at both ends must not hide the clash with the existing variant: the error
        // still has to show and Next has to stay disabled.
        rooms->edTemplateName->setText(QString::fromUtf8("  Потоки РАО: 001 Насосная первого контура "));
        EXPECT_TRUE(rooms->pnlError->isVisibleTo(rooms)) << "room 001 holds a variant of that name";
        EXPECT_FALSE(wizard.btnNext->isEnabled());
        // A free name takes the error away. The three rooms are ticked without any click here, so
        // the name was all that kept Next disabled.
        rooms->edTemplateName->setText(QString::fromUtf8(kTemplate));
        EXPECT_FALSE(rooms->pnlError->isVisibleTo(rooms));
        EXPECT_EQ(rooms->CheckedCount(), 3);
        ASSERT_TRUE(wizard.btnNext->isEnabled());
        wizard.btnNext->click();

        auto* base = Page<TBatchTKWizardBaseDecisionFrame>(wizard, 1);
        ASSERT_NE(base, nullptr);
        EXPECT_FALSE(wizard.btnNext->isEnabled()) << "\"Не выбрано\" is no choice";
        // This choice comes back at the end of a run: the maps made are expected to refer to a
        // waste stream variant of the base kind.
        base->Choose(FindNode(base->Tree->Tree, "Базовый вариант решения по потокам отходов"));
        ASSERT_TRUE(wizard.btnNext->isEnabled());
        wizard.btnNext->click();
        // The unmount page is passed as it opens; Next needs no choice on it.
        ASSERT_NE(Page<TBatchTKWizardUnmountFrame>(wizard, 2), nullptr);
        wizard.btnNext->click();
        ASSERT_TRUE(WaitUntil([&] { return wizard.PageIndex() == 3; }));
    }
    // Runs pages 1 to 4.
    void ToTheLastPage(TBatchTKWizardDialog& wizard) {
        // A fatal failure in the helper only leaves the helper. The macro passes it on, so that
        // the click starting the run is not made from a wrong page.
        ASSERT_NO_FATAL_FAILURE(ToTheAutoFlowPage(wizard));
        EXPECT_EQ(wizard.btnNext->text().toStdString(), "Создать");
        wizard.grab().save(QString::fromStdString(ArtefactPath("cvp/batch-wizard-page4.png").string()));
        wizard.btnNext->click();
    }
};

TEST_F(BatchWizardTest, CreatesAVariantAndAMapForEveryTickedRoom) {
    std::vector<TCvPRoom*> rooms = RequiredRooms();
    ASSERT_EQ(rooms.size(), 3u);
    TBatchTKWizardDialog wizard;
    ToTheLastPage(wizard);
    auto* finish = Page<TBatchTKWizardFinishFrame>(wizard, 4);
    ASSERT_NE(finish, nullptr);
    EXPECT_FALSE(wizard.btnNext->isVisible());
    // The result stays null until the run is over, so its appearance is the signal that the
    // journal and the rooms can be read.
    ASSERT_TRUE(WaitUntil([&] { return finish->Result() != nullptr; }));

    const TTKJournal& journal = wizard.Properties().Journal();
    EXPECT_EQ(journal.Count(), 3);
    EXPECT_EQ(journal.SuccessCount(), 3);
    // Compares the pointers and their order, not just the set of rooms.
    EXPECT_EQ(wizard.Properties().Rooms, rooms) << "in tree order";
    for (TCvPRoom* room : rooms) {
        SCOPED_TRACE(room->Name());
        EXPECT_EQ(Named(room, false), 1);
        // Fatal on purpose: with no map of that name the loop below would skip everything and pass
        // without checking a link.
        ASSERT_EQ(Named(room, true), 1);
        for (const auto& map : room->TMList()) {
            // Maps the room has under other names are not this run's and are left alone.
            if (map->Name() != kTemplate) continue;
            ASSERT_NE(map->TKFlow(), nullptr);
            EXPECT_EQ(map->TKFlow()->Name(), kTemplate);
            ASSERT_NE(map->WasteStreamVariant(), nullptr);
            EXPECT_TRUE(IsModelObject(map->WasteStreamVariant()->Obj(), "wsVariantBase"));
        }
    }
    EXPECT_EQ(finish->Result()->pnlInfo->text().toStdString(), "Создание вариантов тех. паспортов успешно завершено");
    // After a finished run the cancel button serves as the closing one, and its click must end the
    // dialog with mrOk, not as a cancellation.
    EXPECT_EQ(wizard.btnCancel->text().toStdString(), "Готово");
    wizard.grab().save(QString::fromStdString(ArtefactPath("cvp/batch-wizard-result.png").string()));
    wizard.btnCancel->click();
    EXPECT_EQ(wizard.result(), mrOk);
}

// The page of the flow algorithm: the chosen radio button shows its dot (the kit's blue) after a
// user's click on it and a space on it; the disabled one shows none.
TEST_F(BatchWizardTest, TheAlgorithmsRadioButtonsShowTheChoice) {
    TBatchTKWizardDialog wizard;
    ASSERT_NO_FATAL_FAILURE(ToTheAutoFlowPage(wizard));
    auto* page = Page<TBatchTKWizardAutoFlowFrame>(wizard, 3);
    ASSERT_NE(page, nullptr);
    // The clicks below are expected to give the button focus, which needs a window that is really
    // on screen.
    ASSERT_TRUE(WaitUntil([&] { return wizard.windowHandle() && wizard.windowHandle()->isExposed(); }));
    // Pixels of the dot's blue in the indicator, left of the caption.
    auto dot = [&](QRadioButton* b) {
        const QImage image = b->grab().toImage();
        // A disabled button is searched for the disabled shade, so its count of 0 means that not
        // even a dimmed dot is drawn.
        const QColor blue = b->isEnabled() ? KitColors::BlueButton : KitColors::BlueButtonDisabled;
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < std::min(18, image.width()); ++x) {
                const QColor px(image.pixel(x, y));
                // The sum is compared first, and the outcome adds 0 or 1. Differences of 5, 7 and
                // 8 in the channels make 20 and still count; one more does not. The tolerance lets
                // slightly blended pixels through.
                n += std::abs(px.red() - blue.red()) + std::abs(px.green() - blue.green()) +
                         std::abs(px.blue() - blue.blue()) <=
                     20;
            }
        return n;
    };
    EXPECT_TRUE(page->rbKIRO->isChecked());
    EXPECT_GT(dot(page->rbKIRO), 8) << "the chosen algorithm shows no dot";
    EXPECT_EQ(dot(page->rbRAD), 0);
    // Seven pixels from the left edge at half height falls on the indicator. The button was
    // already checked, so only the focus proves that the click arrived.
    test::UserClick(*page->rbKIRO, QPoint(7, page->rbKIRO->height() / 2));
    ASSERT_TRUE(WaitUntil([&] { return page->rbKIRO->hasFocus(); })) << "the click did not reach the button";
    EXPECT_TRUE(page->rbKIRO->isChecked());
    EXPECT_GT(dot(page->rbKIRO), 8) << "no dot after a click";
    test::UserKey(*page->rbKIRO, Qt::Key_Space);
    EXPECT_TRUE(page->rbKIRO->isChecked());
    EXPECT_GT(dot(page->rbKIRO), 8) << "no dot after a space";
    test::UserClick(*page->rbRAD, QPoint(7, page->rbRAD->height() / 2));
    EXPECT_TRUE(page->rbKIRO->isChecked()) << "the disabled algorithm took the choice";
    EXPECT_EQ(dot(page->rbRAD), 0);
    wizard.grab().save(QString::fromStdString(ArtefactPath("cvp/batch-wizard-algorithm.png").string()));
}

TEST_F(BatchWizardTest, StoppingTheRunDeletesItsVariantsAndMaps) {
    std::vector<TCvPRoom*> rooms = RequiredRooms();
    ASSERT_EQ(rooms.size(), 3u);
    // Rooms may hold maps before the run, so the counts are kept, in the order of the rooms, to
    // compare with after the undo.
    std::vector<int> maps;
    for (TCvPRoom* room : rooms) maps.push_back(room->TMList().Count());
    TBatchTKWizardDialog wizard;
    Answer = 0;  // "ОК": stop
    // Cancel as soon as the first TK variant exists: its fill stops, its map is made, and the
    // question comes before the second room.
    QTimer press;
    // The timer polls during the waits of the page helpers, so it starts before them. Until the
    // last page has its frame the cast gives null; after that the process and its first flow are
    // awaited in turn.
    QObject::connect(&press, &QTimer::timeout, [&] {
        auto* finish = dynamic_cast<TBatchTKWizardFinishFrame*>(wizard.Page(4).Frame);
        if (finish && finish->Process() && !finish->Process()->Flows().empty()) {
            wizard.btnCancel->click();
            press.stop();
        }
    });
    press.start(5);
    ToTheLastPage(wizard);
    ASSERT_TRUE(WaitUntil([&] { return !wizard.isVisible(); })) << "the undo closes the wizard";
    // Only the first room was completed before the stop. The undo removes its objects but not its
    // journal line.
    EXPECT_EQ(wizard.Properties().Journal().SuccessCount(), 1) << "the journal keeps its lines";
    for (size_t i = 0; i < rooms.size(); ++i) {
        SCOPED_TRACE(rooms[i]->Name());
        EXPECT_EQ(Named(rooms[i], false), 0);
        EXPECT_EQ(rooms[i]->TMList().Count(), maps[i]) << "the run's map went with its variant";
    }
    // The server agrees: nothing of that name is left below the project.
    auto found = TQsCache::SearchUnder(ModelObject("oVEProject")->guidText(), "TKPVariant");
    for (TQsObject* map : found->list()) EXPECT_NE(map->name(), kTemplate);
}

// Escape and the close box while the run goes on stop it as "Отмена" does: the user is asked,
// the run is undone and the wizard closes.
TEST_F(BatchWizardTest, EscapeAndTheCloseBoxStopTheRunAsCancelDoes) {
    const std::pair<const char*, std::function<void(TBatchTKWizardDialog&)>> ways[] = {
        {"Escape",
         [](TBatchTKWizardDialog& w) {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             // sendEvent delivers at once and takes no ownership, so an event on the stack is
             // enough.
             QCoreApplication::sendEvent(&w, &press);
         }},
        {"the close box",
         [](TBatchTKWizardDialog& w) {
             QEvent close(QEvent::Close);
             // Sent to the native window's object rather than to the dialog, which is the way a
             // close request from the window system comes in.
             QCoreApplication::sendEvent(w.windowHandle(), &close);
         }},
    };
    for (const auto& [name, take] : ways) {
        SCOPED_TRACE(name);
        // The second way runs on the same project with the same template name. It gets past the
        // first page only if the first round's undo left no variant of that name.
        std::vector<TCvPRoom*> rooms = RequiredRooms();
        ASSERT_EQ(rooms.size(), 3u);
        TBatchTKWizardDialog wizard;
        Answer = 0;  // "ОК": stop
        QTimer press;
        // A structured binding cannot be captured by the default capture in C++17, so it is copied
        // under its own name.
        QObject::connect(&press, &QTimer::timeout, [&, take = take] {
            auto* finish = dynamic_cast<TBatchTKWizardFinishFrame*>(wizard.Page(4).Frame);
            if (finish && finish->Process() && !finish->Process()->Flows().empty()) {
                // Stopped before the action, so that a tick arriving while the action is handled
                // cannot repeat it.
                press.stop();
                take(wizard);
            }
        });
        press.start(5);
        ToTheLastPage(wizard);
        ASSERT_TRUE(WaitUntil([&] { return !wizard.isVisible(); })) << "the undo closes the wizard";
        EXPECT_EQ(wizard.Properties().Journal().SuccessCount(), 1);
        for (TCvPRoom* room : rooms) EXPECT_EQ(Named(room, false), 0) << room->Name();
    }
}

// The wizard going while a room's task runs (the program's end): the task ends first and reaches
// none of its windows.
TEST_F(BatchWizardTest, TheWizardGoingWhileARoomIsMadeEndsItsTaskFirst) {
    // On the heap, because the timer's callback deletes it in the middle of the run. From then on
    // the raw pointer dangles, and the guarded pointer, which turns null by itself, is asked
    // first.
    auto* wizard = new TBatchTKWizardDialog;
    QPointer<TBatchTKWizardDialog> alive(wizard);
    bool gone = false;
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        auto* finish = alive ? dynamic_cast<TBatchTKWizardFinishFrame*>(wizard->Page(4).Frame) : nullptr;
        if (finish && finish->Process() && !finish->Process()->Flows().empty()) {
            press.stop();
            delete wizard;
            gone = true;
        }
    });
    press.start(5);
    ToTheLastPage(*wizard);
    // Waits on the flag and not on the wizard, which no longer exists when the wait ends.
    ASSERT_TRUE(WaitUntil([&] { return gone; }));
    EXPECT_FALSE(alive);
    // The task stopped where it was: the first room has its variant, and no map was made after
    // its window had gone.
    int variants = 0, maps = 0;
    for (TCvPRoom* room : RequiredRooms()) {
        variants += Named(room, false);
        maps += Named(room, true);
    }
    // Nothing is undone on this way out, unlike after a stop by the user: the one variant begun
    // stays.
    EXPECT_EQ(variants, 1);
    EXPECT_EQ(maps, 0);
}

TEST_F(BatchWizardTest, SystemsChooserTicksWhatThePropertiesName) {
    TCvPVocabularity& vocabulary = fProject->Vocabularity();
    TUnmountSystemFrame frame;
    TTKUnmountProperties properties;
    properties.View = {uvAllowEmpty};
    properties.EngineeringSystems = {ModelObject("sysTL")};
    frame.Open(properties, TSystemLists(&vocabulary.EngineeringSupportSystem(), &vocabulary.EngineeringSystem()));
    ASSERT_GT(frame.TreeSys->topLevelItemCount(), 2);
    TTKUnmountProperties saved;
    // Saving into a fresh object shows that the system read back comes from the ticks in the tree,
    // not from the properties passed to Open.
    frame.Save(saved);
    ASSERT_EQ(saved.EngineeringSystems.size(), 1u);
    EXPECT_EQ(saved.EngineeringSystems[0], ModelObject("sysTL"));
    EXPECT_NE(FindNode(frame.TreeSys, TUnmountSystemFrame::EmptyNode), nullptr);

    // "<Пусто>" ticked stands for no object; "Выбрать все, кроме" leaves out the focused kind.
    FindNode(frame.TreeSys, TUnmountSystemFrame::EmptyNode)->setCheckState(0, Qt::Checked);
    const int kinds = frame.EngineerTree->Tree->topLevelItemCount();
    frame.EngineerTree->Tree->setCurrentItem(frame.EngineerTree->Tree->topLevelItem(0));
    frame.CheckAllExceptFocused();
    frame.Save(saved);
    // Two entries, sysTL and null, although the object already held one from the earlier save:
    // Save replaces the list. Appending would have given three.
    EXPECT_EQ(saved.EngineeringSystems.size(), 2u);
    EXPECT_NE(std::find(saved.EngineeringSystems.begin(), saved.EngineeringSystems.end(), nullptr),
              saved.EngineeringSystems.end());
    // With five kinds in the tree, for example, four are saved, the focused first row being left
    // out.
    EXPECT_EQ(static_cast<int>(saved.EngineeringTypes.size()), kinds - 1);
}

}  // namespace
}  // namespace cvp::test
