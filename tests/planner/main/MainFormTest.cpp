// The main window without a server: the work frame of each node kind, going back, the check after a
// project was chosen (with a fake validation), the error message of the tree's tasks, the tree
// filter and the registrations of the window's preparation, in their order.
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PCommand.h"
#include "engine/app/seams/Clock.h"
#include "engine/app/seams/SettingsStore.h"
#include "planner/kit/BaseStyledDialog.h"
#include "planner/kit/LongWork.h"
#include "planner/kit/StyledDialogs.h"
#include "planner/kit/CvP.GUI.BreadcrumbEdit.h"
#include "tests/infosystem/OstrandFixture.h"

#include "planner/kit/CvP.App.Settings.h"
#include "planner/main/CvP.GUI.Main.h"
#include "engine/forms/main/BarManager.h"
#include "planner/main/CvPApplication.h"
#include "planner/main/PlannerAppUi.h"
#include "planner/model/gui/CvP.Dialog.ValidateErrorTable.h"
#include "planner/model/CvP.Util.ValidateProjectErrorTable.h"
#include "planner/reports/CvP.GUI.WorkFrameComment.h"
#include "planner/views/CvP.Commands.Workspace.h"
#include "planner/views/uCvSelectionCommand.h"
#include "engine/app/commands/PLListener.h"
#include "platform/Dispatcher.h"
#include "infrastructure/CvLogs.h"
#include "workspace/uCvWorkspaceSelection.h"
#include "tests/planner/main/MainTestApp.h"
#include "tests/support/WaitFor.h"

#include <QAction>
#include <QDockWidget>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace cvp::test {
namespace {

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The window reads and writes the user's settings: those of a folder of the test's own.
        RedirectUserFolders();
        EnsureApp();
        // A frame shown for a node without its planner object reports it; nobody answers here.
        SetStyledDialogRunner([this](TBaseStyledDialogForm& d) {
            Messages.push_back(d.StyledOptions().Messages.empty() ? "" : d.StyledOptions().Messages.front());
            return Answer;
        });
        fForm = std::make_unique<TCvPMainform>();
    }
    void TearDown() override {
        fForm.reset();
        SetStyledDialogRunner(nullptr);
    }
    QTreeWidgetItem* Add(TProjectNodeType kind, const std::string& text) {
        return fForm->Tree()->AddTreeNode(fForm->Tree()->RootNode(), text, kind, false, nullptr);
    }
    std::string Shown() const {
        QWidget* f = fForm->ShownWorkFrame();
        return f ? f->objectName().toStdString() : std::string();
    }
    // The planner's application object in the window, over services of the test.
    void MakeApplication() {
        fServices.Store = &fStore;
        fServices.Ui = &fUi;
        fServices.Clock = &fClock;
        fForm->SetApplication(std::make_unique<TCvPApplication>(fServices, "qvdr", "\\Software\\Tavrel\\RuZovovez"));
    }
    // The services outlive the window, which frees the application object.
    TMemorySettingsStore fStore;
    TPlannerAppUi fUi;
    TSystemClock fClock;
    TAppServices fServices;
    std::unique_ptr<TCvPMainform> fForm;
    std::vector<std::string> Messages;
    int Answer = -1;  // the button pressed in each styled dialog (none by default)
};

TEST_F(MainFormTest, EachNodeKindShowsItsWorkFrameAndANodeWithoutDataLeavesIt) {
    const char* start = "TCvPGUIWorkFrameStart";
    const char* link = "TCvPGUIWorkFrameLink";
    const char* comment = "TCvPGUIWorkFrameComment";
    const std::pair<TProjectNodeType, const char*> table[] = {{ntRoot, comment},
                                                              {ntGeneralSolutions, start},
                                                              {ntWasteStreamSolutions, start},
                                                              {ntWasteStreamOption, link},
                                                              {ntProcessSolutions, start},
                                                              {ntProcessOption, link},
                                                              {ntDemolitionSolutions, start},
                                                              {ntDemolitionSolutionsOption, link},
                                                              {ntSummaryDecisions, start},
                                                              {ntSummaryDecisionsOption, link},
                                                              {ntBuilding, comment},
                                                              {ntBuildingSolution, start},
                                                              {ntTTSSolutions, start},
                                                              {ntTTSOption, link},
                                                              {ntFloorMark, link},
                                                              {ntRoom, comment},
                                                              {ntSectionsTK, start},
                                                              {ntSectionsTKDemountElem, start},
                                                              {ntFlowStream, "TCvPGUIWorkFrameChapter3"},
                                                              {ntSectionTK, start},
                                                              {ntTKOption, "TCvPGUIWorkFrameTechPassport"}};
    EXPECT_EQ(Shown(), start) << "the start frame until a node is chosen";
    int i = 0;
    for (auto [kind, frame] : table) {
        fForm->SetCurrentProjectNode(Add(kind, "node " + std::to_string(i++)));
        EXPECT_EQ(Shown(), frame) << kind;
        EXPECT_EQ(fForm->WorkFrame(), kind);
        int shown = 0;
        for (QWidget* w : fForm->DockPanelWorkArea->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            shown += w->isVisibleTo(fForm->DockPanelWorkArea) ? 1 : 0;
        EXPECT_EQ(shown, 1) << "exactly one frame in the work area";
    }
    EXPECT_EQ(Messages,
              std::vector<std::string>{"Произошла ошибка при открытии рабочей области\r\nОбъект не может быть "
                                       "пустым"})
        << "only the chapter-3 frame needs the node's object";
    // A node without data (a placeholder) leaves the frame; no node shows the start frame.
    QTreeWidgetItem* room = Add(ntRoom, "room");
    fForm->SetCurrentProjectNode(room);
    auto* placeholder = new QTreeWidgetItem(room, QStringList{QStringLiteral("...")});
    fForm->SetCurrentProjectNode(placeholder);
    EXPECT_EQ(Shown(), comment);
    fForm->SetCurrentProjectNode(nullptr);
    EXPECT_EQ(Shown(), start);
}

// The window made small and large again with each work frame shown: the project tree gets its
// width back and can be dragged wider.
TEST_F(MainFormTest, TheTreeGetsItsWidthBackAfterTheWindowWasSmall) {
    const TProjectNodeType kinds[] = {ntUnknown, ntRoot, ntWasteStreamOption, ntFlowStream, ntTKOption};
    fForm->resize(1600, 1000);
    fForm->show();
    QApplication::processEvents();
    const int wide = fForm->DockPanelTree->width();
    EXPECT_GE(wide, 300);
    int i = 0;
    for (TProjectNodeType kind : kinds) {
        SCOPED_TRACE(kind);
        if (kind != ntUnknown) fForm->SetCurrentProjectNode(Add(kind, "node " + std::to_string(i++)));
        fForm->resize(640, 480);
        QApplication::processEvents();
        fForm->resize(1600, 1000);
        QApplication::processEvents();
        EXPECT_GE(fForm->DockPanelTree->width(), wide - 10) << "the tree stayed squeezed";
        fForm->resizeDocks({fForm->DockPanelTree}, {600}, Qt::Horizontal);
        QApplication::processEvents();
        EXPECT_GE(fForm->DockPanelTree->width(), 580) << "the tree cannot be made wider";
        fForm->resizeDocks({fForm->DockPanelTree}, {wide}, Qt::Horizontal);
        QApplication::processEvents();
    }
}

// The window maximised by the user is maximised at the next start, and a restored one is not.
TEST_F(MainFormTest, TheMaximisedStateIsKeptForTheNextStart) {
    CvPAppSettings().SetMainFormMaximized(false);
    fForm->show();
    QApplication::processEvents();
    fForm->setWindowState(Qt::WindowMaximized);
    QApplication::processEvents();
    EXPECT_TRUE(CvPAppSettings().MainFormMaximized());
    fForm->setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);
    QApplication::processEvents();
    EXPECT_TRUE(CvPAppSettings().MainFormMaximized()) << "minimised from maximised";

    fForm = std::make_unique<TCvPMainform>();
    fForm->show();
    QApplication::processEvents();
    EXPECT_TRUE(fForm->isMaximized());
    fForm->setWindowState(Qt::WindowNoState);
    QApplication::processEvents();
    EXPECT_FALSE(CvPAppSettings().MainFormMaximized());

    fForm = std::make_unique<TCvPMainform>();
    EXPECT_FALSE(fForm->isMaximized());
    const QSize room = fForm->screen()->availableGeometry().size() - QSize(40, 40);
    EXPECT_EQ(fForm->size(), QSize(1400, 900).boundedTo(room));
}

// The window opens whole within the free area of its screen, however small the screen: 1 400 x 900
// where that fits, less where not, and never past the screen's edges.
TEST_F(MainFormTest, TheWindowOpensWithinTheScreensFreeArea) {
    CvPAppSettings().SetMainFormMaximized(false);
    fForm = std::make_unique<TCvPMainform>();
    fForm->show();
    ASSERT_TRUE(WaitFor(
        [&] {
            QApplication::processEvents();
            return fForm->windowHandle() && fForm->windowHandle()->isExposed();
        },
        static_cast<int>(std::chrono::milliseconds(ReadinessBound()).count())))
        << "the window was never shown";
    const QRect area = fForm->screen()->availableGeometry();
    const QRect frame = fForm->frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << " x "
                                      << frame.height() << " on " << area.width() << " x " << area.height();
    EXPECT_EQ(fForm->width(), std::min(1400, area.width() - 40));
    EXPECT_EQ(fForm->height(), std::min(900, area.height() - 40));
}

TEST_F(MainFormTest, TheBackButtonReturnsToTheNodeShownBefore) {
    QTreeWidgetItem* a = Add(ntFloorMark, "A");
    QTreeWidgetItem* b = Add(ntRoom, "B");
    fForm->Tree()->FocusNode(a);
    fForm->Tree()->FocusNode(b);
    EXPECT_EQ(fForm->CurrentProjectNode(), b);
    EXPECT_EQ(fForm->LastProjectNode(), a);
    fForm->BackButtonClick();
    EXPECT_EQ(fForm->Tree()->FocusedNode(), a);
    EXPECT_EQ(fForm->CurrentProjectNode(), a);
    // A node deleted meanwhile is not focused.
    fForm->Tree()->DeleteNode(b);
    fForm->BackButtonClick();
    EXPECT_EQ(fForm->Tree()->FocusedNode(), a);
}

TEST_F(MainFormTest, ANodeTheTreeDeletesIsLetGoByTheWindowAndItsFrames) {
    // A reload of the tree (a filter chosen, an update) deletes the nodes the window came from.
    QTreeWidgetItem* a = Add(ntFloorMark, "A");
    QTreeWidgetItem* b = Add(ntFloorMark, "B");
    fForm->Tree()->FocusNode(a);
    fForm->Tree()->FocusNode(b);
    auto* frame = dynamic_cast<TCvPCommonWorkFrame*>(fForm->ShownWorkFrame());
    ASSERT_NE(frame, nullptr) << Shown();
    ASSERT_EQ(frame->TreeNode(), b);
    ASSERT_NE(frame->NodeData(), nullptr);
    fForm->Tree()->DeleteNode(a);
    EXPECT_EQ(fForm->LastProjectNode(), nullptr);
    EXPECT_EQ(fForm->CurrentProjectNode(), b);
    fForm->Tree()->DeleteNode(b);
    EXPECT_EQ(fForm->CurrentProjectNode(), nullptr);
    EXPECT_EQ(frame->TreeNode(), nullptr);
    EXPECT_EQ(frame->NodeData(), nullptr);
    // The filter shows the start frame for the node the window holds: none now.
    fForm->btnTreeFilterTK->trigger();
    EXPECT_EQ(fForm->CurrentProjectNode(), nullptr);
}

// The work frames of this name that exist now, parentless ones included.
int Existing(const char* frameName) {
    int n = 0;
    for (QWidget* w : QApplication::allWidgets()) n += w->objectName() == QLatin1String(frameName);
    return n;
}

TEST_F(MainFormTest, EachWorkFrameIsMadeWhenFirstShownAndOnlyOnce) {
    const char* later[] = {"TCvPGUIWorkFrameLink", "TCvPGUIWorkFrameComment", "TCvPGUIWorkFrameChapter3",
                           "TCvPGUIWorkFrameTechPassport"};
    EXPECT_EQ(Existing("TCvPGUIWorkFrameStart"), 1);
    for (const char* name : later) EXPECT_EQ(Existing(name), 0) << name << " is not made before it is shown";
    // A frame made after the user moved on has its back button as the others have it.
    QTreeWidgetItem* a = Add(ntFloorMark, "A");
    QTreeWidgetItem* b = Add(ntRoom, "B");
    fForm->Tree()->FocusNode(a);
    auto* link = dynamic_cast<TCvPGUIWorkFrameLink*>(fForm->ShownWorkFrame());
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->BackButtonEnable()) << "nothing was shown before A";
    fForm->Tree()->FocusNode(b);
    auto* comment = dynamic_cast<TCvPGUIWorkFrameComment*>(fForm->ShownWorkFrame());
    ASSERT_NE(comment, nullptr);
    EXPECT_TRUE(comment->BackButtonEnable()) << "A was shown before B";
    fForm->BackButtonClick();
    EXPECT_EQ(fForm->ShownWorkFrame(), link) << "the frame made first is shown again";
    EXPECT_TRUE(link->BackButtonEnable());
    int i = 0;
    for (TProjectNodeType kind : {ntFlowStream, ntTKOption, ntWasteStreamOption, ntBuilding, ntFlowStream})
        fForm->SetCurrentProjectNode(Add(kind, "node " + std::to_string(i++)));
    for (const char* name : later) EXPECT_EQ(Existing(name), 1) << name;
    EXPECT_EQ(Existing("TCvPGUIWorkFrameStart"), 1);
    fForm.reset();
    for (const char* name : later) EXPECT_EQ(Existing(name), 0) << name << " goes with the window";
}

TEST_F(MainFormTest, TheCheckAfterAChoiceAcceptsOnlyACleanRun) {
    struct TCase {
        const char* name;
        std::vector<TValidateOutcome> runs;     // one per validation run
        std::vector<int> errors;                // rows each run finds
        TValidateProjectErrTableResult answer;  // the user's answer to the error table
        TCheckOutcome outcome;
        int tables;
    };
    using enum TValidateOutcome;
    const TCase cases[] = {
        {"clean", {voDone}, {0}, TValidateProjectErrTableResult::vpetrCancel, coAccepted, 0},
        {"cancelled", {voCancelled}, {0}, TValidateProjectErrTableResult::vpetrCancel, coRejected, 0},
        {"ended by an error", {voFailed}, {0}, TValidateProjectErrTableResult::vpetrCancel, coRejected, 0},
        {"errors, cancelled", {voDone}, {2}, TValidateProjectErrTableResult::vpetrCancel, coRejected, 1},
        {"errors, repeated, clean",
         {voDone, voDone},
         {1, 0},
         TValidateProjectErrTableResult::vpetrRepeat,
         coAccepted,
         1},
        {"errors, repeated, failed",
         {voDone, voFailed},
         {1, 0},
         TValidateProjectErrTableResult::vpetrRepeat,
         coRejected,
         1},
    };
    for (const TCase& c : cases) {
        size_t run = 0;
        int tables = 0;
        fForm->OnValidate = [&](TQsObject*, TValidateProjectErrorTable& t, TValidateProjectMode mode) {
            EXPECT_EQ(mode, vpmFast) << c.name;
            EXPECT_TRUE(t.List().empty()) << "each run starts with an empty table";
            const size_t i = std::min(run++, c.runs.size() - 1);
            for (int e = 0; e < c.errors[i]; ++e) t.Add("ошибка", "объект", "");
            return c.runs[i];
        };
        fForm->OnShowErrorTable = [&](TValidateProjectErrorTable& t) {
            ++tables;
            EXPECT_FALSE(t.List().empty());
            return c.answer;
        };
        EXPECT_EQ(fForm->CheckChosenProject(nullptr), c.outcome) << c.name;
        EXPECT_EQ(run, c.runs.size()) << c.name;
        EXPECT_EQ(tables, c.tables) << c.name;
    }
}

// The program's end while the check after a choice runs (a slow server): the check has ended
// when the window is gone, and shows nothing after it.
TEST_F(MainFormTest, TheWindowGoingWhileItsCheckRunsEndsTheCheckFirst) {
    std::atomic<bool> entered{false}, inCheck{false}, gone{false};
    std::atomic<int> shownAfter{0};
    fForm->OnValidate = [&](TQsObject*, TValidateProjectErrorTable& t, TValidateProjectMode) {
        inCheck = true;
        entered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        t.Add("ошибка", "объект", "");
        inCheck = false;
        return TValidateOutcome::voDone;
    };
    fForm->OnShowErrorTable = [&](TValidateProjectErrorTable&) {
        if (gone) ++shownAfter;
        return TValidateProjectErrTableResult::vpetrCancel;
    };
    fForm->OnMessage({MainMessage::StartCheck, 0, 0});
    ASSERT_TRUE(WaitFor([&] { return entered.load(); }, ReadinessBound(), 1)) << "the check did not begin";
    fForm.reset();
    gone = true;
    EXPECT_FALSE(inCheck) << "the check outlived its window";
    QCoreApplication::processEvents();
    EXPECT_EQ(shownAfter, 0);
}

// The window's close box while a long work runs: "Нет" keeps both; "Да" tells the work to stop and
// the window closes (which ends the program) only once the work has ended.
// The window's close box while a long work runs: "Нет" keeps both; "Да" tells the work to stop and
// the window closes (which ends the program) only once the work has ended. (The window is not
// shown: its first show opens the login.)
TEST_F(MainFormTest, ACloseWhileALongWorkRunsAsksStopsItAndClosesOnceItHasEnded) {
    bool closed = false;
    QObject::connect(fForm.get(), &TCvPMainform::Closed, [&closed] { closed = true; });
    int cancels = 0;
    auto work = std::make_unique<TLongWork>("распределение по потокам", [&cancels] { ++cancels; });
    Answer = 1;  // "Нет"
    EXPECT_FALSE(fForm->close());
    Dispatcher().ProcessMessages();
    EXPECT_FALSE(closed);
    EXPECT_EQ(cancels, 0);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find("Выполняется распределение по потокам."), std::string::npos) << Messages[0];
    Answer = 0;  // "Да"
    EXPECT_FALSE(fForm->close()) << "the window closed under the running work";
    Dispatcher().ProcessMessages();
    EXPECT_FALSE(closed);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(fForm->close());  // a second close asks no more
    EXPECT_EQ(Messages.size(), 2u);
    work.reset();
    Dispatcher().ProcessMessages();
    EXPECT_TRUE(closed) << "the window stayed once the work had ended";
    EXPECT_TRUE(TLongWork::Running().empty());
}

// The work ends while its question is shown (a report or a project update ends with its own
// notice meanwhile): the question goes, stale, and the close the user asked for goes ahead.
TEST_F(MainFormTest, AQuestionTheWorkEndsUnderIsWithdrawnAndTheWindowCloses) {
    bool closed = false;
    QObject::connect(fForm.get(), &TCvPMainform::Closed, [&closed] { closed = true; });
    int cancels = 0;
    auto work = std::make_unique<TLongWork>("создание отчёта", [&cancels] { ++cancels; });
    bool withdrawn = false;
    SetStyledDialogRunner([&](TBaseStyledDialogForm& d) {
        Messages.push_back(d.StyledOptions().Messages.empty() ? "" : d.StyledOptions().Messages.front());
        // While the question is up the report ends, and the dialog's loop runs what that posts.
        work.reset();
        Dispatcher().ProcessMessages();
        withdrawn = d.result() == QDialog::Rejected && d.ResultButton() < 0;
        return d.ResultButton();
    });
    EXPECT_TRUE(fForm->close()) << "the window stayed after the work had ended under its question";
    EXPECT_TRUE(closed);
    EXPECT_TRUE(withdrawn) << "the question was not taken down";
    EXPECT_EQ(cancels, 0) << "nothing was left to stop";
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find("Выполняется создание отчёта."), std::string::npos) << Messages[0];
}

TEST_F(MainFormTest, WithNoLongWorkTheWindowClosesAtOnceAskingNothing) {
    bool closed = false;
    QObject::connect(fForm.get(), &TCvPMainform::Closed, [&closed] { closed = true; });
    EXPECT_TRUE(fForm->close());
    EXPECT_TRUE(closed);
    EXPECT_TRUE(Messages.empty());
}

TEST_F(MainFormTest, OnlyTheKnownErrorCodesOfTheTreeActAndTheFilterReloadsInItsMode) {
    TProjectTreeFrame& tree = *fForm->Tree();
    tree.TreeWaitStart();
    EXPECT_FALSE(fForm->isEnabled());
    fForm->OnMessage({MainMessage::Error, 3, 0});
    EXPECT_FALSE(fForm->isEnabled()) << "2024 with 3 changes nothing";
    EXPECT_TRUE(tree.WaitPanel->isVisibleTo(&tree));
    fForm->OnMessage({MainMessage::Error, 1, 0});
    EXPECT_TRUE(fForm->isEnabled());
    EXPECT_FALSE(tree.WaitPanel->isVisibleTo(&tree));

    fForm->btnTreeFilterTK->trigger();
    EXPECT_EQ(tree.ViewMode(), vmTK);
    EXPECT_EQ(fForm->dxBarTreeFilterSubItem->text().toStdString(), "Объекты для разработки тех. паспорта");
    fForm->btnTreeFilterAll->trigger();
    EXPECT_EQ(tree.ViewMode(), vmAll);
    EXPECT_EQ(fForm->dxBarTreeFilterSubItem->text().toStdString(), "Все объекты в иерархии");
    // The reload without a project fails quietly: the tree says so and ends its wait.
    ASSERT_TRUE(WaitFor(
        [&] {
            Dispatcher().ProcessMessages();
            QApplication::processEvents();
            return tree.RunningFills() == 0 && !tree.WaitPanel->isVisibleTo(&tree);
        },
        ReadinessBound(), 1))
        << "the reload's fills did not end";
    Dispatcher().ProcessMessages();
    EXPECT_FALSE(tree.WaitPanel->isVisibleTo(&tree));
    EXPECT_TRUE(fForm->isEnabled());
    EXPECT_TRUE(Messages.empty()) << "the failed reload asked something";
}

TEST_F(MainFormTest, BeforeTheFirstShowTheTreePathAndStatusBarAreHidden) {
    EXPECT_FALSE(fForm->Tree()->isVisibleTo(fForm.get()));
    EXPECT_FALSE(fForm->Breadcrumb()->isVisibleTo(fForm.get()));
    EXPECT_FALSE(fForm->statusBar()->isVisibleTo(fForm.get()));
    EXPECT_FALSE(fForm->BarTree->isVisibleTo(fForm.get()));
    EXPECT_FALSE(fForm->btnTreeEdit->isEnabled());
    EXPECT_FALSE(fForm->btnTreeDelete->isEnabled());
    EXPECT_FALSE(fForm->btnTreeCopy->isVisible());
}

TEST_F(MainFormTest, TheEmptyTreeShowsItsPictureAndItsWholeCaptionInTheMiddle) {
    // As the window shows the tree after its first show (the login dialog left out).
    fForm->show();
    TProjectTreeFrame& tree = *fForm->Tree();
    tree.show();
    QApplication::processEvents();
    ASSERT_TRUE(tree.pnlEmpty->isVisible());
    ASSERT_FALSE(tree.imgEmpty->pixmap().isNull()) << "the panel's picture";
    EXPECT_TRUE(tree.imgEmpty->isVisible());
    EXPECT_EQ(tree.lblTav->text().toStdString(), "ЦИМ...");
    const QFontMetrics metrics(tree.lblTav->font());
    EXPECT_GE(metrics.capHeight(), 9) << "capitals that read as capitals";
    EXPECT_LE(metrics.horizontalAdvance(tree.lblTav->text()), tree.lblTav->contentsRect().width())
        << "the caption whole";
    EXPECT_LE(metrics.height(), tree.lblTav->contentsRect().height());
    EXPECT_LE(tree.imgEmpty->pixmap().width(), tree.imgEmpty->contentsRect().width()) << "the picture whole";
    const QRect panel = tree.pnlEmpty->geometry();
    EXPECT_TRUE(tree.rect().contains(panel));
    EXPECT_LE(std::abs(panel.center().x() - tree.rect().center().x()), 1);
    EXPECT_LE(std::abs(panel.center().y() - tree.rect().center().y()), 1);
}

TEST_F(MainFormTest, TheEnginesMenuAndBarsStayHidden) {
    fForm->show();
    QApplication::processEvents();
    EXPECT_FALSE(fForm->menuBar()->isVisible());
    for (const char* bar : {"barCommands", "barActiveSettings", "barAspects", "barViewWindows", "barSnaps"}) {
        QToolBar* b = fForm->BarManager().BarByName(bar);
        ASSERT_NE(b, nullptr) << bar;
        EXPECT_FALSE(b->isVisible()) << bar;
    }
}

TEST_F(MainFormTest, PreparationRemovesUndoAndMakesTheActionNamesKnown) {
    MakeApplication();
    TCADApplication& app = *fForm->App();
    app.CommandManager().RegisterCommand(TCommandDef::CreateActionDef("Undo", "", "", false), true);
    ASSERT_TRUE(app.CommandManager().GetCommandDefByName("Undo"));
    fForm->PrepareForm();
    EXPECT_EQ(app.CommandManager().GetCommandDefByName("Undo"), nullptr);
    for (const char* name : {"Add flow", "Autofill flow", "Report flow", "ViewSourceColors", "ViewFlowOnModel",
                             "ViewWalls", "TK", "ViewAxies"})
        EXPECT_TRUE(app.CommandManager().GetCommandDefByName(name)) << name;
    EXPECT_TRUE(app.CommandManager().GetCommandDefByName(SelectionCommandName));
    app.CommandManager().Execute("Add flow");  // does nothing
    // The engine's units in their order: each registration takes the next ids.
    std::int32_t last = 0;
    for (const char* name :
         {"View ZoomWindow",  "Define ClipVolume",  "Snap",          "Elements Properties", "Measure",
          "Match Attributes", "Move Elements",      "Copy Elements", "Rotate Elements",     "Mirror Elements",
          "Align Elements",   "Place Polyline",     "Place Ellipse", "Place ComplexLine",   "Place Text",
          "Place Dimension",  "Place Callout",      "Place Table",   "Place Port",          "Place LocalOrigin",
          "Place Cell",       "Create Block",       "Drop Elements", "Add Vertex",          "Delete Vertex",
          "Extend Linear",    "FindOrReplace Text", "DrawAssistant", "Workspace selection"}) {
        const TCommandDef* cd = app.CommandManager().GetCommandDefByName(name);
        ASSERT_NE(cd, nullptr) << name;
        EXPECT_GT(cd->ID, last) << name;
        last = cd->ID;
    }
    // The workspace selection runs from the start and stays.
    EXPECT_NE(WorkspaceSelection(), nullptr);
    EXPECT_TRUE(app.Files.NotSaveFiles);
    EXPECT_EQ(fForm->windowTitle().toStdString(), "Corvane. Тальвир");
    EXPECT_EQ(Existing("TCvPGUIWorkFrameChapter3"), 0) << "made with its 3D view when first shown";
    // The first show starts the planner's workspace (its registered name in another case).
    EXPECT_EQ(PlannerWorkspace(), nullptr);
    fForm->show();
    ASSERT_NE(PlannerWorkspace(), nullptr);
    TPLCommand* running = nullptr;
    EXPECT_TRUE(app.Listener().isCommandExist(PlannerWorkspaceCommandName, running));
    fForm.reset();  // the window frees the application object while its services still exist
}

// The drawing aid that the application starts has its panel "Компас"; the status bar's button shows
// and hides it.
TEST_F(MainFormTest, TheCompassButtonShowsAndHidesTheDrawingAidsPanel) {
    MakeApplication();
    fForm->PrepareForm();
    EXPECT_EQ(fForm->DrawAidPanel(), nullptr) << "no aid before the application starts";
    static_cast<TCvPApplication*>(fForm->App())->StartApplication({});
    QWidget* panel = fForm->DrawAidPanel();
    ASSERT_NE(panel, nullptr) << "the drawing aid made no panel";
    EXPECT_EQ(panel->windowTitle().toStdString(), "Компас");
    EXPECT_FALSE(panel->isVisible());
    fForm->btnToggleCompas->click();
    EXPECT_TRUE(panel->isVisible());
    fForm->btnToggleCompas->click();
    EXPECT_FALSE(panel->isVisible());
    fForm.reset();
}

// What a driver of the window waits for: each change of its enabled state, and a press or a key
// that came while it was disabled (logged once, however far it is offered up the parents).
TEST_F(MainFormTest, TheWindowLogsItsEnabledChangesAndTheInputItRefuses) {
    fForm->show();
    QWidget* viewport = fForm->Tree()->Tree->viewport();
    const auto press = [viewport](QEvent::Type type, quint64 stamp) {
        QMouseEvent e(type, QPointF(5, 5), viewport->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        e.setTimestamp(stamp);
        QApplication::sendEvent(viewport, &e);
    };
    Log::Initialize(ldoInternalFile);
    press(QEvent::MouseButtonPress, 100);  // enabled: taken
    fForm->setEnabled(false);
    press(QEvent::MouseButtonPress, 200);
    press(QEvent::MouseButtonDblClick, 300);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    key.setTimestamp(400);
    QApplication::sendEvent(viewport, &key);
    fForm->setEnabled(true);
    press(QEvent::MouseButtonPress, 500);
    const std::string file = Log::FileName();
    Log::Finalize();
    std::ifstream in(file, std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove(file);
    std::vector<std::string> lines;
    for (std::size_t at = log.find(" TCvPMainform."); at != std::string::npos; at = log.find(" TCvPMainform.", at + 1))
        lines.push_back(log.substr(at + 1, log.find_first_of("\r\n", at) - at - 1));
    EXPECT_EQ(lines,
              (std::vector<std::string>{"TCvPMainform.EnabledChange disabled", "TCvPMainform.InputRefused QWidget",
                                        "TCvPMainform.InputRefused QWidget", "TCvPMainform.InputRefused QWidget",
                                        "TCvPMainform.EnabledChange enabled"}))
        << log;
}

}  // namespace
}  // namespace cvp::test
