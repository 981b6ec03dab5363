#include "planner/main/CvP.GUI.Main.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/forms/main/BarManager.h"

#include "infosystem/uOstrand.h"
#include "infosystem/uQsAuth.h"
#include "infosystem/uQsDataScheme.h"
#include "infosystem/uQsObject.h"
#include "infrastructure/CvLogs.h"
#include "infrastructure/MessageBus2.h"
#include "planner/kit/BrowserSelectorStyledDialog.h"
#include "planner/main/PlannerCommands.h"
#include "planner/kit/CvP.App.Settings.h"
#include "planner/kit/CvP.Common.BaseForm.h"
#include "planner/kit/CvP.GUI.BreadcrumbEdit.h"
#include "planner/kit/CvP.Util.Common.h"
#include "planner/kit/KitToolBar.h"
#include "planner/kit/BaseStyledDialog.h"
#include "planner/kit/LongWork.h"
#include "planner/main/BlockedClose.h"
#include "planner/kit/StyledDialogs.h"
#include "planner/kit/Utils.WebBrowsers.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.App.MessageBusObj.h"
#include "planner/reports/CvP.GUI.WorkFrameChapter3.h"
#include "planner/reports/CvP.GUI.WorkFrameComment.h"
#include "planner/reports/CvP.GUI.WorkFrameTechPassport.h"
#include "planner/views/CvP.GUI.BatchTKWizard.h"
#include "planner/views/CvP.GUI.MainResources.h"
#include "planner/views/CvP.GUI.WorkFrameStart.h"
#include "planner/views/CvP.GUI.NewElementMenu.h"
#include "planner/kit/CvP.Common.Popup.h"
#include "planner/model/gui/CvP.Dialog.ValidateErrorTable.h"
#include "planner/model/gui/CvP.Dialog.Process.h"
#include "planner/model/gui/CvP.Dialogs.h"
#include "planner/model/gui/CvP.GUI.LoginForm.h"
#include "planner/model/CvP.Util.ValidateProjectErrorTable.h"
#include "platform/Dispatcher.h"
#include "platform/Format.h"
#include "workspace/FacilityElementClasses.h"
#include "workspace/uCustomRoom.h"
#include "infrastructure/QtText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QInputEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace cvp {

namespace {

// The window's first size and room left around it on the screen for its frame.
constexpr QSize kFirstSize(1400, 900);
constexpr int kFrameRoom = 40;

}  // namespace

// Start, link, comment, chapter 3 or technical passport for each node kind.
const std::array<TCvPMainform::TWorkFrameSlot, TCvPMainform::kWorkFrameCount> TCvPMainform::kFrameOfKind = {
    wfStart,   wfComment, wfStart, wfStart, wfLink, wfStart,   wfLink,  wfStart, wfLink,     wfStart, wfLink,
    wfComment, wfStart,   wfStart, wfLink,  wfLink, wfComment, wfStart, wfStart, wfChapter3, wfStart, wfTechPassport};

TCvPMainform::TCvPMainform(QWidget* parent) : TMainform(parent) {
    setObjectName(QStringLiteral("TCvPMainform"));
    FReceiver = std::make_shared<TMessageReceiver>([this](const TPostedMessage& m) { OnMessage(m); });
    FormCreate();
    // A close that a long work's modal window blocks is asked as any other close during the work.
    FBlockedClose = std::make_unique<TBlockedCloseFilter>(this, [self = QPointer<TCvPMainform>(this)] {
        if (!self || TLongWork::Running().empty()) return false;
        Dispatcher().Post([self] {
            if (self) self->close();
        });
        return true;
    });
}

TCvPMainform::~TCvPMainform() { FormDestroy(); }

void TCvPMainform::FormCreate() {
    // Its first size within the free area of the screen it opens on (a smaller screen gives it
    // less, with room for its frame), its frame at that area's top left corner.
    QSize first = kFirstSize;
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        first = first.boundedTo(area.size() - QSize(kFrameRoom, kFrameRoom)).expandedTo(QSize(1, 1));
        move(area.topLeft());
    }
    resize(first);
    // Maximised as the user left it; `changeEvent` keeps every change.
    if (CvPAppSettings().MainFormMaximized()) setWindowState(windowState() | Qt::WindowMaximized);
    setWindowTitle(QStringLiteral("Cv Talvir"));
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    // The engine's main menu, key-in line, attributes, view-window buttons and snaps are not the
    // planner's.
    barMainMenu->hide();
    for (const char* bar : {"barCommands", "barActiveSettings", "barAspects", "barViewWindows", "barSnaps"})
        if (QToolBar* b = BarManager().BarByName(bar)) {
            b->hide();
            b->toggleViewAction()->setVisible(false);
        }

    // The engine's view panel stays the views' parent, out of sight until a work frame takes a
    // view in; the work area takes the middle.
    if (QWidget* engineClient = takeCentralWidget()) {
        engineClient->setParent(this);
        engineClient->hide();
    }

    // The work area in the middle, the tree on the left, the path above.
    DockPanelWorkArea = new QWidget(this);
    DockPanelWorkArea->setObjectName(QStringLiteral("DockPanelWorkArea"));
    DockPanelWorkArea->setAccessibleName(QStringLiteral("Рабочая область"));
    auto* workLayout = new QVBoxLayout(DockPanelWorkArea);
    workLayout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(DockPanelWorkArea);

    DockPanelTree = new QDockWidget(QStringLiteral("Объекты"), this);
    DockPanelTree->setObjectName(QStringLiteral("DockPanelTree"));
    DockPanelTree->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto* treeHost = new QWidget(DockPanelTree);
    auto* treeLayout = new QVBoxLayout(treeHost);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->setSpacing(0);
    BarTree = new TKitToolBar(QStringLiteral("Дерево проекта"), treeHost);
    BarTree->setObjectName(QStringLiteral("BarTree"));
    btnTreeAdd = BarTree->addAction(QStringLiteral("Добавить"));
    btnTreeAdd->setToolTip(QStringLiteral("Add flow"));
    btnTreeCopy = BarTree->addAction(QStringLiteral("Копировать"));
    btnTreeCopy->setVisible(false);
    btnTreeEdit = BarTree->addAction(QStringLiteral("Изменить"));
    btnTreeEdit->setEnabled(false);
    btnTreeDelete = BarTree->addAction(QStringLiteral("Удалить"));
    btnTreeDelete->setEnabled(false);
    // The refresh and the filter on a second row: the panel is too narrow for one row of texts.
    auto* filterRow = new TKitToolBar(treeHost);
    filterRow->setObjectName(QStringLiteral("BarTreeFilter"));
    btnTreeRefresh = new QToolButton(filterRow);
    btnTreeRefresh->setText(QStringLiteral("Обновить проект"));
    btnTreeRefresh->setPopupMode(QToolButton::InstantPopup);
    auto* pmValidateProject = new QMenu(btnTreeRefresh);
    vpmFast = pmValidateProject->addAction(QStringLiteral("Быстрое обновление"));
    vpmFast->setToolTip(QStringLiteral("Обновить здания, отметки, помещения"));
    vpmFull = pmValidateProject->addAction(QStringLiteral("Полное обновление"));
    vpmFull->setToolTip(QStringLiteral("Обновить все объекты проекта"));
    btnTreeRefresh->setMenu(pmValidateProject);
    filterRow->addWidget(btnTreeRefresh);
    auto* spacer = new QWidget(filterRow);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    filterRow->addWidget(spacer);
    dxBarTreeFilterSubItem = new QToolButton(filterRow);
    dxBarTreeFilterSubItem->setText(QStringLiteral("Все объекты в иерархии"));
    dxBarTreeFilterSubItem->setPopupMode(QToolButton::InstantPopup);
    auto* filterMenu = new QMenu(dxBarTreeFilterSubItem);
    btnTreeFilterAll = filterMenu->addAction(QStringLiteral("Все объекты в иерархии"));
    btnTreeFilterAll->setData(0);
    btnTreeFilterTK = filterMenu->addAction(QStringLiteral("Объекты для разработки тех. паспорта"));
    btnTreeFilterTK->setData(1);
    dxBarTreeFilterSubItem->setMenu(filterMenu);
    filterRow->addWidget(dxBarTreeFilterSubItem);
    treeLayout->addWidget(BarTree);
    treeLayout->addWidget(filterRow);
    BarTree->hide();
    filterRow->hide();
    FBarTreeFilter = filterRow;

    FTree = new TProjectTreeFrame(treeHost);
    FTree->hide();
    FTree->SetMainReceiver(FReceiver);
    FTree->SetMainWindow(this);
    FTree->OnNodeFreed = [this](QTreeWidgetItem* node, TCvPObject* ownObject) { ForgetTreeNode(node, ownObject); };
    treeLayout->addWidget(FTree, 1);
    DockPanelTree->setWidget(treeHost);
    addDockWidget(Qt::LeftDockWidgetArea, DockPanelTree);
    resizeDocks({DockPanelTree}, {FTreeWidth}, Qt::Horizontal);
    DockPanelTree->installEventFilter(this);

    ShowWorkFrame(ntUnknown);

    DockPanelTreePath = new QDockWidget(QStringLiteral("Путь проекта"), this);
    DockPanelTreePath->setObjectName(QStringLiteral("DockPanelTreePath"));
    DockPanelTreePath->setFeatures(QDockWidget::NoDockWidgetFeatures);
    FBreadcrumb = new TTavrelBreadcrumbEdit(DockPanelTreePath);
    FBreadcrumb->hide();
    FBreadcrumb->setFixedHeight(30);
    FBreadcrumb->Images = &dmRes().ilProjectTree;
    QFont font(QStringLiteral("Segoe UI"), 10);
    FBreadcrumb->setFont(font);
    FBreadcrumb->Reset();
    FBreadcrumb->OnPathSelected = [this](TTavrelBreadcrumbEdit&, TBreadcrumbNode& node) {
        Dispatcher().PostMessage(FTree->Receiver(), TreeMessage::ActivateNode, reinterpret_cast<intptr_t>(node.Data));
    };
    DockPanelTreePath->setWidget(FBreadcrumb);
    FBreadcrumb->hide();
    addDockWidget(Qt::TopDockWidgetArea, DockPanelTreePath);
    resizeDocks({DockPanelTreePath}, {64}, Qt::Vertical);

    // The status bar: system menu and the compass switch.
    btnSysMenu = new QToolButton(this);
    btnSysMenu->setObjectName(QStringLiteral("btnSysMenu"));
    btnSysMenu->setText(QStringLiteral("☰"));
    btnSysMenu->setPopupMode(QToolButton::InstantPopup);
    auto* pmSysMenu = new QMenu(btnSysMenu);
    miChangeProject = pmSysMenu->addAction(QStringLiteral("Сменить проект"));
    miSysOptions = pmSysMenu->addAction(QStringLiteral("Настройки браузера"));
    miDisconnect = pmSysMenu->addAction(QStringLiteral("Отключиться от ЦИМ"));
    miAboutDialog = pmSysMenu->addAction(QStringLiteral("О программе"));
    btnSysMenu->setMenu(pmSysMenu);
    btnToggleCompas = new QToolButton(this);
    btnToggleCompas->setText(QStringLiteral("Компас"));
    statusBar()->addWidget(btnSysMenu);
    statusBar()->addPermanentWidget(btnToggleCompas);
    statusBar()->hide();
    connect(btnToggleCompas, &QToolButton::clicked, this, [this] { btnToggleCompasClick(); });

    connect(vpmFast, &QAction::triggered, this, [this] { StartCheckProject(TValidateProjectMode::vpmFast); });
    connect(vpmFull, &QAction::triggered, this, [this] { StartCheckProject(TValidateProjectMode::vpmFull); });
    connect(btnTreeFilterAll, &QAction::triggered, this, [this] { btnTreeFilterClick(btnTreeFilterAll); });
    connect(btnTreeFilterTK, &QAction::triggered, this, [this] { btnTreeFilterClick(btnTreeFilterTK); });
    connect(filterMenu, &QMenu::aboutToShow, this, [this, filterMenu] {
        for (QAction* a : filterMenu->actions()) a->setVisible(a->text() != dxBarTreeFilterSubItem->text());
    });
    connect(btnTreeDelete, &QAction::triggered, this, [this] { btnTreeDeleteClick(); });
    connect(btnTreeAdd, &QAction::triggered, this, [this] { btnTreeAddClick(); });
    // The batch wizard asks for the full check when the project's hierarchy holds errors.
    TBatchTKWizardDialog::OnFullProjectCheck = [this] { Dispatcher().PostMessage(FReceiver, MainMessage::FullCheck); };
    connect(miChangeProject, &QAction::triggered, this, [this] { ChangeProject(); });
    connect(miDisconnect, &QAction::triggered, this, [this] { Disconnect(); });
    connect(miSysOptions, &QAction::triggered, this, [this] { miSysOptionsClick(); });
    connect(miAboutDialog, &QAction::triggered, this, [this] { miAboutDialogClick(); });

    SetLoginMainReceiver(FReceiver);
    SetApplicationMainForm(this);
    MessageBus().Subscribe<TOstrandConstInitNotify>(this, &TCvPMainform::AfterOstrandConstInit);
    MessageBus().Subscribe<TEventTreeChangeFocusedNode>(this, &TCvPMainform::TreeChangeFocusedNode);
    MessageBus().Subscribe<TEventTreeChangeFlowColor>(this, &TCvPMainform::TreeFlowColorChange);
    MessageBus().Subscribe<TEventTreeRefreshAll>(this, &TCvPMainform::TreeRefresh);
    MessageBus().Subscribe<TEventTreeChangeBreadCrumb>(this, &TCvPMainform::ChangeBreadCrumbPathFromTree);
}

void TCvPMainform::FormDestroy() {
    if (FDestroyed) return;
    FDestroyed = true;
    FChecks.CancelAndWait();  // a check shows its outcome through this window
    FProjectHold.reset();
    MessageBus().Unsubscribe(this);
    WaitForTreeFills();
    delete FTree;
    FTree = nullptr;
    for (QWidget*& frame : FFrames) {
        delete frame;
        frame = nullptr;
    }
    FWorkFrameStart = nullptr;
    FWorkFrameLink = nullptr;
    FWorkFrameComment = nullptr;
    FWorkFrameChapter3 = nullptr;
    FWorkFrameTechPassport = nullptr;
    MessageBus().Send(TCvPProjectRelease{});
    FProject.reset();
    if (ApplicationMainForm() == this) SetApplicationMainForm(nullptr);
}

void TCvPMainform::PrepareForm() {
    if (App()) RegisterPlannerCommands(*App());
    SetCaption(kCaption);
    MakeChapter3View();
}

void TCvPMainform::MakeChapter3View() {
    if (App() && FWorkFrameChapter3 && !FWorkFrameChapter3->ViewportForm())
        FWorkFrameChapter3->MakeViewportForm(*App());
}

void TCvPMainform::SetCaption(const std::string& caption) {
    setWindowTitle(Q(caption));
    QApplication::setApplicationDisplayName(QString());
}

void TCvPMainform::FormShow() {
    ExecutePlannerCommand("CvPWorkSpace");
    Dispatcher().PostMessage(FReceiver, MainMessage::AfterShow);
}

bool TCvPMainform::FormCloseQuery() {
    // Closing is never refused, but it waits for the long work that runs: once the user agrees,
    // the work is told to stop and the window closes when the last one has ended.
    const std::string work = TLongWork::Running();
    if (work.empty()) return true;
    if (FCloseWhenIdle || FCloseAsked) return false;
    Log::Info("TCvPMainform.FormCloseQuery", work);
    auto question = CreateStyledQuestion("Вопрос", Format(kCloseWhileWorking, work), "Да", "Нет", true, false,
                                         sditConfirmation, true, sdatTalvir);
    // The works may end while the user reads: the question goes then, and so does the window.
    struct TAsking {
        QPointer<TBaseStyledDialogForm> Question;
        bool Open = true;
        bool Withdrawn = false;
    };
    auto asking = std::make_shared<TAsking>();
    asking->Question = question.get();
    TLongWork::WhenNoneRuns([asking] {
        if (!asking->Open) return;
        asking->Withdrawn = true;
        if (asking->Question) asking->Question->reject();
    });
    FCloseAsked = true;
    const int answer = RunStyledDialog(*question);
    asking->Open = false;
    FCloseAsked = false;
    if (asking->Withdrawn || TLongWork::Running().empty()) {
        Log::Info("TCvPMainform.FormCloseQuery", "the work ended while asked");
        return true;
    }
    if (answer != 0) return false;
    FCloseWhenIdle = true;
    TLongWork::CancelAll();
    TLongWork::WhenNoneRuns([self = QPointer<TCvPMainform>(this)] {
        if (self) self->close();
    });
    return false;
}

void TCvPMainform::closeEvent(QCloseEvent* event) {
    TMainform::closeEvent(event);
    if (event->isAccepted()) emit Closed();
}

void TCvPMainform::FormClose() {
    if (App()) WithSettingsInOneWrite(*App(), [this] { TMainform::FormClose(); });
}

bool TCvPMainform::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // What the window system reports of the native window's state (the application's events all
    // pass here).
    if (type == QEvent::WindowStateChange && watched == windowHandle() && event->spontaneous() && !FDestroyed)
        WindowSystemState(*windowHandle());
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::KeyPress) &&
        !isEnabled() && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this) {
        // A press is offered to the widget and then to its parents: logged once.
        const auto stamp = static_cast<QInputEvent*>(event)->timestamp();
        if (std::exchange(FRefusedStamp, stamp) != stamp)
            Log::Debug("TCvPMainform.InputRefused", watched->metaObject()->className());
    }
    // The tree's width the user chose: its panel resized while the window kept its size (a drag
    // of the separator), not squeezed by a smaller window.
    if (watched == DockPanelTree && event->type() == QEvent::Resize && size() == FLastSize && !FRestoringTree &&
        DockPanelTree->isVisible())
        FTreeWidth = DockPanelTree->width();
    // The engine's routing of keys and presses (to its focus sink) is not the planner's: the
    // tree, the path and the frames keep their keys.
    if (watched->isWidgetType() && (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress))
        return QMainWindow::eventFilter(watched, event);
    return TMainform::eventFilter(watched, event);
}

void TCvPMainform::changeEvent(QEvent* event) {
    TMainform::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        Log::Debug("TCvPMainform.EnabledChange", isEnabled() ? "enabled" : "disabled");
    if (event->type() == QEvent::WindowStateChange && !FDestroyed) KeepWindowState();
}

bool TCvPMainform::event(QEvent* event) {
    // The window made anew on screen (the first 3D view turns its surface into a GL one) comes
    // unmaximised: it gets the user's state back.
    if (event->type() == QEvent::WinIdChange && internalWinId() && !FDestroyed) {
        QWindow* window = windowHandle();
        // The new window starts in no state of its own: it is given the widget's, the user's.
        if (std::exchange(FHadWindow, true) && window && isVisible() && isMaximized() &&
            !(window->windowStates() & Qt::WindowMaximized)) {
            FRestoringMaximized = true;
            FRestoreRefusals = 0;
            window->setWindowStates(window->windowStates() | Qt::WindowMaximized);
        }
    }
    return TMainform::event(event);
}

void TCvPMainform::KeepWindowState() {
    // What the user made of the shown window, written as it changes: not the state of a window
    // not yet shown, hidden or made anew. Minimised from maximised it stays maximised.
    if (!isVisible() || (FRestoringMaximized && !isMaximized())) return;
    CvPAppSettings().SetMainFormMaximized(isMaximized());
}

void TCvPMainform::WindowSystemState(const QWindow& window) {
    // A window given its maximised state back waits for the window system to report it (the new
    // window's own state may come first); a window manager that refuses it twice has the last word.
    if (!FRestoringMaximized) return;
    if (!(window.windowStates() & Qt::WindowMaximized) && ++FRestoreRefusals < 2) return;
    FRestoringMaximized = false;
    KeepWindowState();
}

void TCvPMainform::resizeEvent(QResizeEvent* event) {
    TMainform::resizeEvent(event);
    FLastSize = size();
    RestoreTreeWidth();
}

void TCvPMainform::RestoreTreeWidth() {
    // A window made small squeezes the tree; made larger again, the tree grows back to the width
    // the user chose, as far as the work area's least width leaves room.
    if (!DockPanelTree || !DockPanelTree->isVisible() || DockPanelTree->isFloating()) return;
    const QWidget* work = centralWidget();
    const int room = width() - (work ? work->minimumSizeHint().width() : 0) - 8;
    const int target = std::min(FTreeWidth, room);
    if (DockPanelTree->width() >= target) return;
    FRestoringTree = true;
    resizeDocks({DockPanelTree}, {target}, Qt::Horizontal);
    FRestoringTree = false;
}

// ---- messages -------------------------------------------------------------------------------------

void TCvPMainform::OnMessage(const TPostedMessage& m) {
    if (FDestroyed) return;
    switch (m.Msg) {
        case MainMessage::Error: ErrorHandler(m.WParam); break;
        case MainMessage::ResetTree: ResetTree(); break;
        case MainMessage::LoadProject: loadProject(); break;
        case MainMessage::LoadProjectFinish: LoadProjectFinish(); break;
        case MainMessage::FillFinish: FillFinish(); break;
        case MainMessage::AfterShow: AfterMainFormShow(); break;
        case MainMessage::FullCheck: StartCheckProject(TValidateProjectMode::vpmFull); break;
        case MainMessage::LoginClosed:
            if (!std::exchange(FProjectChosen, false)) FProjectHold.reset();
            break;
        case MainMessage::StartCheck:
            FProjectChosen = true;
            StartCheckFromDialog(reinterpret_cast<TQsObject*>(m.WParam), static_cast<int>((m.LParam >> 16) & 0xFF));
            break;
        case MainMessage::AfterCheck:
            FProjectChosen = true;
            AfterCheckFromDialog(reinterpret_cast<TQsObject*>(m.WParam), static_cast<int>(m.LParam & 0xFFFF),
                                 static_cast<int>((m.LParam >> 16) & 0xFF));
            break;
        case MainMessage::DockingChanged: RestorePlannerViews(); break;
        default: break;
    }
}

void TCvPMainform::ErrorHandler(intptr_t code) {
    if (code == 1)
        FTree->TreeWaitStop();
    else if (code == 2) {
        PasswordDialogClose();
        FProjectHold.reset();
    }
}

void TCvPMainform::ResetBreadcrumb() {
    // The tree's nodes are about to go: the path holds none of them any more.
    FBreadcrumb->SetTreeMainNode(nullptr);
    FBreadcrumb->Reset();
}

void TCvPMainform::SyncBreadcrumb() {
    QTreeWidgetItem* top = FTree->Tree->topLevelItemCount() > 0 ? FTree->Tree->topLevelItem(0) : nullptr;
    if (!top) {
        FBreadcrumb->SetTreeMainNode(nullptr);
        FBreadcrumb->Reset();
        return;
    }
    FBreadcrumb->SetTreeMainNode(top);
    FBreadcrumb->SetSelectedPath(Q(FTree->CurrentPath()));
}

void TCvPMainform::WaitForTreeFills() {
    // The fill tasks read the project model: let them end first.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (FTree->RunningFills() > 0 && std::chrono::steady_clock::now() < until) {
        Dispatcher().ProcessMessages();
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void TCvPMainform::ReleaseProject() {
    // Whatever holds objects of the model lets them go while the model is whole: the work frame
    // shown (the start frame takes its place), the tree's running fills, the frames and windows
    // that keep a variant (on the bus), the new-element menu, the path and the tree's nodes.
    FCurrentProjectNode = nullptr;
    FLastProjectNode = nullptr;
    ShowWorkFrame(ntUnknown);
    ResetBreadcrumb();
    WaitForTreeFills();
    delete FNewElementMenu.data();
    MessageBus().Send(TCvPProjectRelease{});
    FTree->ClearTree();
    FTree->SetProject(nullptr);
    FProject.reset();
}

void TCvPMainform::MakeProject() {
    if (FTree->ProjectObj()) FProject = std::make_unique<TCvPProject>(FTree->ProjectObj());
    FTree->SetProject(FProject.get());
}

void TCvPMainform::ResetTree() {
    // A modal window (the batch wizard, a frame's dialog) may hold objects of the model: the
    // reload waits until it has closed.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(kReloadRetry, this, [this] { Dispatcher().PostMessage(FReceiver, MainMessage::ResetTree); });
        return;
    }
    // The user's place is found again once the tree is there.
    const std::string place = FTree->CurrentPath();
    FTree->ResetInterface();
    ReleaseProject();
    MakeProject();
    FTree->UpdateTree(nullptr);
    FRelocate = place;
}

void TCvPMainform::AfterMainFormShow() {
    FBreadcrumb->show();
    BarTree->show();
    FBarTreeFilter->show();
    FTree->show();
    statusBar()->show();
    StartConstructionAxes();
    CheckProjectTreeButtons();
    ExecuteLoginDialog(tmLogin, "");
}

void TCvPMainform::ExecuteLoginDialog(int mode, const std::string& projectName) {
    FProjectChosen = false;
    // Taken before the hold it replaces goes: the window is not enabled between them.
    FProjectHold = std::make_unique<TMainFormHold>(this);
    PasswordDialogExecute(static_cast<TTabMode>(mode), projectName);
    // The project chosen in the dialog was posted before it closed, so it comes before this.
    Dispatcher().PostMessage(FReceiver, MainMessage::LoginClosed);
}

void TCvPMainform::loadProject() {
    FRelocate.clear();
    ReleaseProject();
    MakeProject();
    FTree->FillRootTree();
}

void TCvPMainform::LoadProjectFinish() {
    FTree->ResetInterface();
    SyncBreadcrumb();
    ShowWorkFrame(ntUnknown);
    if (FProject) SetCaption(FProject->Name() + " - " + kCaption);
    PasswordDialogClose();
    FTree->Locate(CvPAppSettings().LastProjectNode());
    // The tree is there: the window is enabled, unless a fill the locating started holds it.
    FProjectHold.reset();
}

void TCvPMainform::FillFinish() {
    Log::Debug("TCvPMainform.FillFinish", FTree->CurrentPath());
    SyncBreadcrumb();
    FTree->TreeWaitStop();
    // The first fill after a reload that brings the tree back: the user's node is looked for.
    if (!FRelocate.empty() && FTree->Tree->topLevelItemCount() > 0)
        FTree->Locate(std::exchange(FRelocate, std::string()), true);
}

// ---- project checks -------------------------------------------------------------------------------

TValidateOutcome TCvPMainform::Validate(TQsObject* project, TValidateProjectErrorTable& table,
                                        TValidateProjectMode mode) {
    if (OnValidate) return OnValidate(project, table, mode);
    return ValidateProjectOutcome(project, table, mode);
}

TValidateProjectErrTableResult TCvPMainform::ShowErrorTable(TValidateProjectErrorTable& table) {
    if (OnShowErrorTable) return OnShowErrorTable(table);
    return TValidateProjectErrTableFrm::Execute(&table);
}

TCheckOutcome TCvPMainform::CheckChosenProject(TQsObject* project, TTaskToken* token) {
    try {
        TValidateProjectErrorTable table;
        for (;;) {
            table.List().clear();
            // A cancelled check and one that an error ended both send the user back.
            if (Validate(project, table, TValidateProjectMode::vpmFast) != TValidateOutcome::voDone) return coRejected;
            if (table.List().empty()) return coAccepted;
            TValidateProjectErrTableResult answer = TValidateProjectErrTableResult::vpetrCancel;
            const auto show = [&] { answer = ShowErrorTable(table); };
            if (token)
                token->Synchronize(show);
            else
                Dispatcher().Synchronize(show);
            if (answer != TValidateProjectErrTableResult::vpetrRepeat) return coRejected;
        }
    } catch (const std::exception& e) {
        Log::CaughtException("TCvPMainform.StartCheckFromDialog", e);
    }
    return coRejected;
}

void TCvPMainform::StartCheckFromDialog(TQsObject* project, int mode) {
    std::weak_ptr<TMessageReceiver> to = FReceiver;
    FChecks.Run([this, to, project, mode](TTaskToken& token) {
        const int outcome = CheckChosenProject(project, &token);
        Dispatcher().PostMessage(to, MainMessage::AfterCheck, reinterpret_cast<intptr_t>(project),
                                 (static_cast<intptr_t>(mode) << 16) | outcome);
    });
}

void TCvPMainform::AfterCheckFromDialog(TQsObject* project, int outcome, int mode) {
    if (!project || !TQsAuth::GetInstance().Connected()) {
        FProjectHold.reset();
        return;
    }
    if (outcome == coAccepted) {
        MessageBus().Send(TEventChangeProject{project});
        Dispatcher().PostMessage(FReceiver, MainMessage::LoadProject);
        CvPAppSettings().SetLastOpenedProject(project->name());
    } else if (outcome == coRejected) {
        const TTabMode tab = mode == tmLogin ? tmProjectLogin : static_cast<TTabMode>(mode);
        ExecuteLoginDialog(tab, project->name());
    } else {
        FProjectHold.reset();
    }
}

bool TCvPMainform::ProjectOpen() {
    if (FProject && FTree->ProjectObj() && TQsAuth::GetInstance().Connected()) return true;
    // The login was left without a project (or after a disconnection): the user is told what is
    // missing and may open the login again.
    const bool connected = TQsAuth::GetInstance().Connected();
    Log::Info("TCvPMainform.ProjectOpen", connected ? "no project" : "not connected");
    if (StyledQuestion("Уведомление", connected ? kNoProject : kNotConnected,
                       connected ? "Выбрать проект" : "Подключиться", "Отмена", true, false, sditWarning, true,
                       sdatTalvir))
        ExecuteLoginDialog(connected ? tmProject : tmLogin, "");
    return false;
}

void TCvPMainform::StartCheckProject(TValidateProjectMode mode) {
    // Without a connected project there is nothing to check (its objects went with the disconnection).
    if (!ProjectOpen()) return;
    TQsObject* project = FTree->ProjectObj();
    try {
        for (;;) {
            const int32_t code = CheckProjectAttributes(project);
            if (code == 0) break;
            if (!ShowRepeatCheckLink(ProjectAttributesMessage(code, project->name()), project->name(),
                                     ObjectWebUrl(project->guidText())))
                return;
        }
    } catch (const std::exception& e) {
        ShowErrorMessage(Format("Произошла ошибка во время проверки проекта.\r\n%s", e.what()));
        return;
    }
    FChecks.Run([this, project, mode](TTaskToken& token) {
        const TLongWork work("обновление проекта", [this] {
            TWaitProcessDialog::Cancel();
            FChecks.Cancel();
        });
        try {
            TValidateProjectErrorTable table;
            for (;;) {
                table.List().clear();
                if (Validate(project, table, mode) != TValidateOutcome::voDone) return;
                if (!table.List().empty()) {
                    TValidateProjectErrTableResult answer = TValidateProjectErrTableResult::vpetrCancel;
                    token.Synchronize([&] { answer = ShowErrorTable(table); });
                    if (answer == TValidateProjectErrTableResult::vpetrRepeat) continue;
                    return;
                }
                token.Synchronize([&] {
                    StyledMessageOk("Уведомление",
                                    Format("Обновление проекта \"%s\" успешно завершено", project->name()), sditOK,
                                    sdatTalvir);
                    Dispatcher().PostMessage(FReceiver, MainMessage::ResetTree);
                });
                return;
            }
        } catch (const std::exception& e) {
            const std::string text = Format("Произошла ошибка во время проверки проекта.\r\n%s", e.what());
            token.Synchronize([&] { ShowErrorMessage(text); });
        }
    });
}

// ---- work area ------------------------------------------------------------------------------------

QWidget* TCvPMainform::Frame(TWorkFrameSlot slot) {
    if (FFrames[slot]) return FFrames[slot];
    QWidget* made = nullptr;
    switch (slot) {
        case wfStart: made = FWorkFrameStart = new TCvPGUIWorkFrameStart(); break;
        case wfLink: made = FWorkFrameLink = new TCvPGUIWorkFrameLink(); break;
        case wfComment: made = FWorkFrameComment = new TCvPGUIWorkFrameComment(); break;
        case wfChapter3: made = FWorkFrameChapter3 = new TCvPGUIWorkFrameChapter3(); break;
        case wfTechPassport: made = FWorkFrameTechPassport = new TCvPGUIWorkFrameTechPassport(); break;
        case wfCount: return nullptr;
    }
    made->hide();
    FFrames[slot] = made;
    // The back buttons of the link and comment frames return to the node shown before.
    if (auto* link = dynamic_cast<TCvPGUIWorkFrameLink*>(made)) {
        link->OnBackButtonClick = [this](QObject*) { BackButtonClick(); };
        link->SetBackButtonEnable(FLastProjectNode != nullptr);
    }
    if (slot == wfChapter3) MakeChapter3View();
    return made;
}

QWidget* TCvPMainform::WorkFrameFor(TProjectNodeType kind) { return Frame(kFrameOfKind[kind]); }

QWidget* TCvPMainform::ShownWorkFrame() const {
    for (QWidget* f : FFrames)
        if (f && f->parentWidget() == DockPanelWorkArea && f->isVisibleTo(DockPanelWorkArea)) return f;
    return nullptr;
}

void TCvPMainform::ShowWorkFrame(TProjectNodeType kind) {
    FWorkFrame = kind;
    QWidget* chosen = WorkFrameFor(kind);
    auto* frame = dynamic_cast<TCvPCommonWorkFrame*>(chosen);
    if (frame)
        frame->SetTreeNode(FCurrentProjectNode,
                           FCurrentProjectNode ? TProjectTreeFrame::NodeData(FCurrentProjectNode) : nullptr);
    // The frame shown before leaves the work area first: laid out beside it (the chosen frame's
    // activation lets the event loop run), the chosen one would get part of the area only.
    for (QWidget* f : FFrames)
        if (f && f != chosen) {
            f->setVisible(false);
            DockPanelWorkArea->layout()->removeWidget(f);
            f->setParent(nullptr);
        }
    chosen->setParent(DockPanelWorkArea);
    DockPanelWorkArea->layout()->addWidget(chosen);
    chosen->setVisible(true);
    if (frame) frame->Init();
}

void TCvPMainform::SetCurrentProjectNode(QTreeWidgetItem* node) {
    FLastProjectNode = FCurrentProjectNode;
    FCurrentProjectNode = node;
    for (TCvPGUIWorkFrameLink* f : {FWorkFrameLink, static_cast<TCvPGUIWorkFrameLink*>(FWorkFrameComment)})
        if (f) f->SetBackButtonEnable(FLastProjectNode != nullptr);
    if (!node)
        ShowWorkFrame(ntUnknown);
    else if (const TProjectNodeData* data = TProjectTreeFrame::NodeData(node))
        ShowWorkFrame(data->NodeType);
}

void TCvPMainform::ForgetTreeNode(QTreeWidgetItem* node, TCvPObject* ownObject) {
    if (node == FCurrentProjectNode) FCurrentProjectNode = nullptr;
    if (node == FLastProjectNode) FLastProjectNode = nullptr;
    for (QWidget* f : FFrames)
        if (auto* frame = dynamic_cast<TCvPCommonWorkFrame*>(f)) frame->ForgetTreeNode(node, ownObject);
}

void TCvPMainform::BackButtonClick() {
    if (FLastProjectNode && FTree->ContainsNode(FLastProjectNode)) FTree->FocusNode(FLastProjectNode);
}

void TCvPMainform::CheckProjectTreeButtons() {
    // A TK variant is edited in its own frame: the tree bar's "Изменить", which has no work of its
    // own, stays disabled for every node, as "Удалить" does.
    btnTreeEdit->setEnabled(false);
}

void TCvPMainform::btnTreeFilterClick(QAction* sender) {
    dxBarTreeFilterSubItem->setText(sender->text());
    FTree->SetViewMode(sender->data().toInt() == 1 ? vmTK : vmAll);
    FTree->ResetInterface();
    ResetBreadcrumb();
    ShowWorkFrame(ntUnknown);
    FTree->UpdateTree(nullptr);
}

void TCvPMainform::btnTreeAddClick() {
    if (!ProjectOpen()) return;
    // One menu at a time; the previous one goes.
    if (FNewElementMenu) FNewElementMenu->deleteLater();
    FNewElementMenu = new TNewElementMenuFrame(this);
    QWidget* button = BarTree->widgetForAction(btnTreeAdd);
    const QPoint at = button ? BarButtonPopupPoint(*button) : mapToGlobal(QPoint(0, 0));
    Log::Info("TCvPMainform.btnTreeAddClick", FProject->Name());
    FNewElementMenu->Execute(at, FProject.get());
}

void TCvPMainform::btnTreeDeleteClick() {
    auto* flow = dynamic_cast<TCvPTKFlow*>(FTree->SelectedObj());
    QTreeWidgetItem* node = FTree->FocusedNode();
    if (!node || !flow) return;
    if (!StyledConfirmYesNo("Вопрос", Format("Удалить вариант раздела тех. паспорта \"%s\"?", flow->Name()),
                            sditConfirmation, true, sdatTalvir))
        return;
    QTreeWidgetItem* room = TProjectTreeFrame::GetRoomTreeNodeByNode(node);
    try {
        flow->Room()->TKFlows().Delete(flow);
    } catch (const std::exception& e) {
        ShowErrorMessage(Format("Произошла ошибка во время удаления тех. карты.\r\n%s", e.what()));
        return;
    }
    FTree->ResetInterface();
    FLastProjectNode = nullptr;
    FTree->FocusNode(room);
    FTree->DeleteNode(node);
    SyncBreadcrumb();
}

void TCvPMainform::ChangeProject() { ExecuteLoginDialog(tmProject, FProject ? FProject->Name() : std::string()); }

void TCvPMainform::Disconnect() {
    // The disconnection frees the project's objects: the checks that use them and the model go before them.
    FChecks.CancelAndWait();
    FRelocate.clear();
    ReleaseProject();
    FTree->PrepareInterface();
    SetCaption(kCaption);
    TQsAuth::GetInstance().Disconnect();
    ExecuteLoginDialog(tmLogin, "");
}

QWidget* TCvPMainform::DrawAidPanel() const {
    TCADApplication* app = App();
    auto* aid = app ? dynamic_cast<TDrawAssistant*>(app->DrawAssistant()) : nullptr;
    return aid ? dynamic_cast<QWidget*>(aid->Panel()) : nullptr;
}

void TCvPMainform::btnToggleCompasClick() {
    if (QWidget* panel = DrawAidPanel()) panel->setVisible(!panel->isVisible());
}

void TCvPMainform::miSysOptionsClick() {
    if (Utils::InstalledBrowserCount() > 0) {
        std::string browser = CvPAppSettings().Browser();
        if (StyledBrowserChoice(browser, sdatTalvir)) CvPAppSettings().SetBrowser(browser);
    } else {
        StyledMessageOk("Уведомление",
                        "Установленных браузеров не найдено. Рекомендуется установить Internet Explorer.", sditWarning,
                        sdatTalvir);
    }
}

void TCvPMainform::miAboutDialogClick() {
    StyledAbout("Тальвир", "Планирование вывода из эксплуатации ядерных установок", sdatTalvir);
}

// ---- bus ------------------------------------------------------------------------------------------

void TCvPMainform::AfterOstrandConstInit(TMessageBus2&, const TOstrandConstInitNotify&) {
    // The planner's room class is the workspace's design room; the objects of every facility-element
    // class are facility elements; a room's measurement points and phantoms are shown with its model.
    Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TDesignRoom>(), DataSchemeClasses()["Room"], {}, {});
    RegisterFacilityElementClasses();
    RegisterRoomObjectClasses();
}

void TCvPMainform::TreeChangeFocusedNode(TMessageBus2&, const TEventTreeChangeFocusedNode& msg) {
    Log::Info("TCvPMainform.TreeChangeFocusedNode", FTree->CurrentPath());
    SyncBreadcrumb();
    SetCurrentProjectNode(msg.Node);
    CheckProjectTreeButtons();
}

void TCvPMainform::TreeFlowColorChange(TMessageBus2&, const TEventTreeChangeFlowColor& msg) {
    FBreadcrumb->SetBacklightColor(msg.Color);
    if (msg.Highight)
        FBreadcrumb->SetLastBacklightIndex();
    else
        FBreadcrumb->SetBacklightIndex(-1);
}

void TCvPMainform::TreeRefresh(TMessageBus2&, const TEventTreeRefreshAll&) {
    Dispatcher().PostMessage(FReceiver, MainMessage::ResetTree);
}

void TCvPMainform::ChangeBreadCrumbPathFromTree(TMessageBus2&, const TEventTreeChangeBreadCrumb&) { SyncBreadcrumb(); }

}  // namespace cvp
