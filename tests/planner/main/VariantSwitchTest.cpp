// The main window against the stand-in's demo project with two rooms of one floor that each have a
// TK variant: the user clicks between the two variants in the project tree in quick succession.
// The chapter-3 frame ends on the variant of the node the tree shows focused (the last click the
// window took), and its model panel keeps the height it had.
#include "tests/planner/main/PlannerDemoFixture.h"

#include "planner/kit/BaseStyledDialog.h"
#include "planner/kit/CvP.App.Settings.h"
#include "planner/kit/CvP.Dialog.Wait.h"
#include "planner/main/CvP.GUI.Main.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.Util.ValidateProjectErrorTable.h"
#include "planner/model/gui/CvP.App.ProjectValidator.h"
#include "planner/model/gui/CvP.GUI.LoginForm.h"
#include "planner/reports/CvP.GUI.WorkFrameChapter3.h"
#include "planner/views/CvP.APP.Room.h"
#include "planner/views/CvP.GUI.TablePages.h"
#include "platform/Dispatcher.h"
#include "workspace/uCustomRoom.h"
#include "tests/planner/main/MainTestApp.h"
#include "tests/support/EventCount.h"

#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QTimer>
#include <QMouseEvent>
#include <QTreeWidget>

#include <chrono>
#include <functional>
#include <thread>
#include <utility>

namespace cvp::test {
namespace {

// The heights a widget is given.
struct THeightLog : QObject {
    explicit THeightLog(QWidget& w) { w.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) Heights.push_back(static_cast<QResizeEvent*>(e)->size().height());
        return false;
    }
    std::vector<int> Heights;
};

// Runs a step once, when the widget first gets a child from now on (the tables' wait window that
// a load of the chapter-3 frame opens over its tables panel).
struct TFirstChild : QObject {
    TFirstChild(QWidget& w, std::function<void()> step) : Step(std::move(step)) { w.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::ChildAdded && Step) std::exchange(Step, nullptr)();
        return false;
    }
    bool Ran() const { return !Step; }
    std::function<void()> Step;
};

class VariantSwitchTest : public TDemoMainWindowTest {
protected:
    void SetUp() override {
        TDemoMainWindowTest::SetUp();
        // The project as the login's check leaves it: every room has its solution.
        ASSERT_NO_FATAL_FAILURE(CheckTheProject());
        // The demo's pump room has its TK variant; the room beside it gets one before the load.
        {
            TCvPProject project(ModelObject("oVEProject"));
            for (const auto& b : project.Buildings()) {
                if (b->Obj() != ModelObject("prjBld101")) continue;
                TCvPRoom* first = nullptr;
                TCvPRoom* second = nullptr;
                TCvPFloor* floorOf = nullptr;
                for (const auto& f : b->Floors())
                    for (const auto& room : f->Rooms()) {
                        if (room->Name().rfind("001 ", 0) == 0) first = room.get(), floorOf = f.get();
                        if (room->Name().rfind("002 ", 0) == 0) second = room.get();
                    }
                ASSERT_TRUE(first && second);
                ASSERT_FALSE(first->TKFlows().Empty()) << first->Name();
                TTKFlowProperties properties;
                properties.Name = "Потоки РАО: 002";
                TCvPTKFlow* made = second->TKFlows().AddNew(properties);
                ASSERT_NE(made, nullptr);
                // On the waste-flow solution of the demo's variant, as the new-variant dialog sets it.
                const std::string solution = ModelAttGuid("wasteStreamSolutionVariantAtt");
                made->Obj()->SetQsObjectLink(solution, first->TKFlows()[0]->Obj()->GetQsObjectLink(solution));
                const std::string floor = project.Name() + "\\" + b->Name() + "\\" + floorOf->Name() + "\\";
                const std::string section = "\\Разделы технологического паспорта\\" +
                                            ModelObject("oVEHandbookTKStagePWasteStream")->name() + "\\";
                fVariantPaths[0] = floor + first->Name() + section + first->TKFlows()[0]->Name();
                fVariantPaths[1] = floor + second->Name() + section + second->TKFlows()[0]->Name();
            }
        }
        ASSERT_FALSE(fVariantPaths[1].empty());
        MakeTheWindow();
        fForm->resize(1400, 900);
        // Shown, the window opens the login first: the user leaves it with Escape.
        QTimer escape;
        QObject::connect(&escape, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(modal, &press);
            }
        });
        escape.start(20);
        fForm->show();
        ASSERT_TRUE(Pump([&] { return fForm->isEnabled() && !PasswordDialog(); }));
    }
    QTreeWidgetItem* Node(const std::string& path) const {
        QTreeWidget* tree = fForm->Tree()->Tree;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (TProjectTreeFrame::GetTreePathByNode(*it, '\\') == path) return *it;
        return nullptr;
    }
    // The frame's load has ended and the window is the user's again.
    bool Settled() const {
        return fForm->isEnabled() && Chapter3()->LoadTableFinished() && Chapter3()->LoadModelFinished();
    }
    // The frame shows the variant of the focused node: its object and its tables.
    bool ShowsFocusedVariant() const {
        TCvPObject* focused = TProjectTreeFrame::NodeObject(fForm->Tree()->FocusedNode());
        return focused && fForm->WorkFrame() == ntFlowStream && fForm->ShownWorkFrame() == Chapter3() &&
               Chapter3()->CvPObject() == focused && Chapter3()->Pages()->TKFlow() == focused;
    }
    // A press and release of the left button on the node's row, queued as the window system does.
    void PostClick(QTreeWidgetItem* node) {
        QTreeWidget* tree = fForm->Tree()->Tree;
        const QPoint at = tree->visualItemRect(node).center();
        const QPoint global = tree->viewport()->mapToGlobal(at);
        QCoreApplication::postEvent(tree->viewport(), new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(tree->viewport(), new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }
    void LoadProject() {
        TDemoMainWindowTest::LoadProject();
        ASSERT_TRUE(Pump([&] { return fForm->isEnabled(); }));
    }
    // Both variants listed in the tree, the first one open in its frame.
    void OpenBoth() {
        for (int i : {1, 0}) {
            const std::string section = fVariantPaths[i].substr(0, fVariantPaths[i].rfind('\\'));
            fForm->Tree()->Locate(fVariantPaths[i]);
            ASSERT_TRUE(Pump([&] {
                return fForm->Tree()->CurrentPath() == section && Node(fVariantPaths[i]) != nullptr;
            })) << fForm->Tree()->CurrentPath();
        }
        fVariants[0] = Node(fVariantPaths[0]);
        fVariants[1] = Node(fVariantPaths[1]);
        ASSERT_TRUE(fVariants[0] && fVariants[1]);
        fForm->Tree()->Tree->scrollToItem(fVariants[0]);
        PostClick(fVariants[0]);
        ASSERT_TRUE(Pump([&] { return Settled() && ShowsFocusedVariant(); }));
        ASSERT_EQ(fForm->Tree()->FocusedNode(), fVariants[0]);
    }

    std::string fVariantPaths[2];
    QTreeWidgetItem* fVariants[2] = {nullptr, nullptr};
};

TEST_F(VariantSwitchTest, QuickClicksBetweenTwoRoomsVariantsEndOnTheLastOneWithTheModelPanelKept) {
    LoadProject();
    OpenBoth();
    // The other room's variant once, so that the frame's layout is the one of a second showing.
    PostClick(fVariants[1]);
    ASSERT_TRUE(
        Pump([&] { return Settled() && fForm->Tree()->FocusedNode() == fVariants[1] && ShowsFocusedVariant(); }));
    QDockWidget* model = Chapter3()->Dock3DView();
    const int height = model->height();
    ASSERT_GT(height, 0);
    TEventCount hides(*Chapter3(), QEvent::Hide);
    // Thirteen clicks, back to back, between the two rooms' variants.
    for (int k = 0; k < 13; ++k) PostClick(fVariants[k % 2]);
    ASSERT_TRUE(Pump([&] { return Settled() && ShowsFocusedVariant(); }, 30))
        << "the frame shows " << (Chapter3()->CvPObject() ? Chapter3()->CvPObject()->Name() : "nothing")
        << ", the tree is on " << fForm->Tree()->CurrentPath();
    EXPECT_EQ(model->height(), height) << "the model panel changed its height";
    EXPECT_EQ(hides.Count, 0) << "the frame was hidden and shown again between two variants";
    // Each click alone, after the last one's load: the variant clicked is the one shown.
    for (int k = 0; k < 4; ++k) {
        QTreeWidgetItem* next = fVariants[(k + 1) % 2];
        PostClick(next);
        ASSERT_TRUE(Pump([&] { return Settled() && fForm->Tree()->FocusedNode() == next && ShowsFocusedVariant(); }));
        EXPECT_EQ(model->height(), height) << "the model panel changed its height";
    }
    // (The stand-in serves no model store here: each model step ends with its message.)
    for (const auto* texts : {&Dialogs, &CheckErrors})
        for (const std::string& d : *texts) EXPECT_EQ(d.find("рабочей области"), std::string::npos) << d;
}

// The room's own frame and the start frame between two showings of the variant: the variant's
// frame is laid out over the whole work area from its first showing on (laid out beside the frame
// before, its panels got a part of the height and kept that split). A window made small and large
// again gives the model panel its height back too.
TEST_F(VariantSwitchTest, TheModelPanelKeepsItsHeightThroughOtherFramesAndAResizedWindow) {
    LoadProject();
    OpenBoth();
    QDockWidget* model = Chapter3()->Dock3DView();
    const int height = model->height();
    const int frame = Chapter3()->height();
    ASSERT_GT(height, 0);
    QTreeWidgetItem* section = fVariants[0]->parent();
    QTreeWidgetItem* room = section->parent()->parent();
    for (QTreeWidgetItem* other : {room, section, room}) {
        PostClick(other);
        ASSERT_TRUE(Pump([&] { return fForm->isEnabled() && fForm->Tree()->FocusedNode() == other; }));
        ASSERT_NE(fForm->ShownWorkFrame(), Chapter3());
        THeightLog heights(*Chapter3());
        PostClick(fVariants[0]);
        ASSERT_TRUE(Pump([&] { return Settled() && ShowsFocusedVariant(); }));
        for (int h : heights.Heights) EXPECT_EQ(h, frame) << "the frame was laid out on a part of the work area";
        EXPECT_EQ(model->height(), height)
            << "the model panel changed its height after " << fForm->Tree()->GetTreePathByNode(other, '\\');
    }
    fForm->resize(1400, 450);
    ASSERT_TRUE(Pump([&] { return model->height() < height / 2; }));
    fForm->resize(1400, 900);
    EXPECT_TRUE(Pump([&] { return std::abs(model->height() - height) <= 1; }, 10))
        << "the model panel has " << model->height() << " of its " << height << " px";
}

// A fill of the tree waits while the tree focuses the other room's variant (as locating a path
// does); the fill ends while the variant's tables load, and the user clicks the first variant then.
// The frame's load still holds the window: the click is refused, and the frame shows the variant
// the tree is on.
TEST_F(VariantSwitchTest, TheEndOfAnotherWaitLeavesTheWindowDisabledUntilTheFrameHasLoaded) {
    LoadProject();
    OpenBoth();
    bool enabledMeanwhile = true;
    TFirstChild tablesWait(*Chapter3()->DockTables(), [&] {
        fForm->Tree()->TreeWaitStop();
        enabledMeanwhile = fForm->isEnabled();
        PostClick(fVariants[0]);
    });
    fForm->Tree()->TreeWaitStart();
    fForm->Tree()->FocusNode(fVariants[1]);
    ASSERT_TRUE(tablesWait.Ran());
    EXPECT_FALSE(enabledMeanwhile) << "the window was enabled while the frame loaded the variant's tables";
    ASSERT_TRUE(Pump([&] { return Settled() && ShowsFocusedVariant(); }))
        << "the frame shows " << (Chapter3()->Pages()->TKFlow() ? Chapter3()->Pages()->TKFlow()->Name() : "nothing")
        << ", the tree is on " << fForm->Tree()->CurrentPath();
    EXPECT_EQ(fForm->Tree()->FocusedNode(), fVariants[1]);
}

// While the frame loads a variant, the tree focuses the other one (a locate that a fill's end goes
// on with, or the back button): the newer one's load is the one the frame ends with, and the window
// is enabled once both are over.
TEST_F(VariantSwitchTest, AVariantFocusedWhileAnotherLoadsIsTheOneTheFrameEndsWith) {
    LoadProject();
    OpenBoth();
    TFirstChild tablesWait(*Chapter3()->DockTables(), [&] {
        QMetaObject::invokeMethod(
            fForm.get(), [&] { fForm->Tree()->FocusNode(fVariants[0]); }, Qt::QueuedConnection);
    });
    fForm->Tree()->FocusNode(fVariants[1]);
    ASSERT_TRUE(tablesWait.Ran());
    ASSERT_TRUE(Pump([&] { return Settled() && fForm->Tree()->FocusedNode() == fVariants[0]; }));
    EXPECT_TRUE(ShowsFocusedVariant()) << "the frame shows "
                                       << (Chapter3()->Pages()->TKFlow() ? Chapter3()->Pages()->TKFlow()->Name()
                                                                         : "nothing");
    EXPECT_FALSE(TCvPWaitForm::Window(pmLoadTables)) << "the tables' wait window stayed";
}

}  // namespace
}  // namespace cvp::test
