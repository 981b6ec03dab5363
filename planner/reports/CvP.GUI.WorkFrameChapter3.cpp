/*
 * Runs a chapter frame that shows table pages beside a docked 3D view and keeps the two in step.
 * Activation starts the model export on the thread pool and builds the tables meanwhile; the
 * store's answer returns to DrawingReady or DrawingFailed, which post the message that ends in
 * LoadModelFinish. FActivation, FModelRequest and FModelReceiver tell the current load from one
 * that was left, and two finish flags record which half is done. Bus messages carry selections
 * both ways between tables and model, while the display menu and the colouring by flows act on the
 * shared workspace.
 */
#include "planner/reports/CvP.GUI.WorkFrameChapter3.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/document/PLFile.h"
#include "engine/views/FormViewPort.h"
#include "infosystem/uEntities.h"
#include "infosystem/uQsK3mb.h"
#include "infrastructure/CvLogs.h"
#include "infrastructure/MessageBus2.h"
#include "planner/kit/CvP.App.Settings.h"
#include "planner/kit/CvP.Dialog.Wait.h"
#include "planner/kit/CvP.Util.Common.h"
#include "planner/kit/DockShare.h"
#include "planner/kit/LongWork.h"
#include "planner/kit/StyledDialogs.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.App.FlowFill.Journals.h"
#include "planner/model/CvP.App.MessageBusObj.h"
#include "planner/model/gui/CvP.Dialogs.h"
#include "planner/reports/CvP.GUI.AtofillJournal.h"
#include "planner/reports/CvP.GUI.Autofill.Progress.h"
#include "planner/reports/CvP.GUI.FlowFillUnmount.h"
#include "planner/reports/CvP.GUI.FlowModelSettings.h"
#include "planner/reports/CvP.GUI.TechMapUse.h"
#include "planner/reports/CvP.Util.ReportGenerator.h"
#include "planner/views/CvP.Commands.Workspace.h"
#include "planner/views/CvP.GUI.TableElements.h"
#include "planner/views/CvP.GUI.TablePages.h"
#include "platform/Dispatcher.h"
#include "platform/Format.h"
#include "platform/ThreadPool.h"
#include "workspace/uCustomRoom.h"
#include "workspace/uWorkspaceObject.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QEvent>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>
#include <functional>
#include <mutex>
#include <set>

namespace cvp {

namespace {

constexpr const char* kElementsLevel = "Элементы ОИАЭ";
constexpr const char* kAxesLevel = "Строительные оси";
constexpr const char* kImageRole = "viewMenuImage";

// The display menu's two pictures: a box, empty (0) or ticked (1).
QIcon ViewMenuIcon(int index) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 92, 110), 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
    if (index == 1) {
        p.setPen(QPen(QColor(33, 150, 83), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(7.5, 12), QPointF(11, 16), QPointF(17, 8)}));
    }
    return QIcon(pm);
}

// The index is kept as a property beside the icon, so ViewMenuImage can tell which picture an item
// shows without comparing pixmaps.
void SetViewMenuImage(QAction* item, int index) {
    item->setProperty(kImageRole, index);
    item->setIcon(ViewMenuIcon(index));
}

// What the application does with a failure that leaves a handler of the event loop: it is shown.
void Shown(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        ShowErrorMessage(e.what());
    }
}

// Model steps ask the one model store of the process one after the other.
std::mutex& ModelStepLock() {
    static std::mutex lock;
    return lock;
}

void DrawAll() {
    if (TCADApplication* app = CADApplication()) app->CommandManager().DrawAll();
}

// The comparison works on the path text and never asks the disk: "a/./b" equals "a/b", but a link
// does not equal its target. An empty name matches only another empty one.
bool SameFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    return !a.empty() && !b.empty() &&
           std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
}

// The model store's answers reach the chapter-3 frames through this one listener of the process.
// It is never destroyed, and it hands each answer to the frames on the UI thread, so an answer
// that comes while a frame goes finds either the frame or nothing.
class TModelStoreAnswers {
public:
    static TModelStoreAnswers& Instance() {
        static TModelStoreAnswers* const instance = new TModelStoreAnswers();
        return *instance;
    }
    // UI thread.
    void Add(TCvPGUIWorkFrameChapter3* frame) { FFrames.insert(frame); }
    void Remove(TCvPGUIWorkFrameChapter3* frame) { FFrames.erase(frame); }

private:
    TModelStoreAnswers() {
        MessageBus().Subscribe<TQsK3mbExportToQuorvelNotify>(this, &TModelStoreAnswers::Ready);
        MessageBus().Subscribe<TQsK3mbExportToQuorvelNotyfyError>(this, &TModelStoreAnswers::Failed);
    }
    void Ready(TMessageBus2&, const TQsK3mbExportToQuorvelNotify& msg) {
        Log::Info("TCvPGUIWorkFrameChapter3.OpenQuorvelFile", "FileName=" + msg.Value);
        // The step captures the message by reference, so it relies on Synchronize returning only
        // after the step has run.
        Dispatcher().Synchronize([&] {
            // The loop walks a copy of the set because a frame's handling may add or remove
            // frames, which would break iteration over FFrames itself. The count check then skips
            // a frame that was removed after the copy was made. Each frame gets each answer and
            // decides by file name whether it is its own.
            for (TCvPGUIWorkFrameChapter3* f : std::set<TCvPGUIWorkFrameChapter3*>(FFrames))
                if (FFrames.count(f)) f->DrawingReady(msg.Value);
        });
    }
    void Failed(TMessageBus2&, const TQsK3mbExportToQuorvelNotyfyError& msg) {
        Log::Info("TCvPGUIWorkFrameChapter3.OpenQuorvelFileError", "FileName=" + msg.Filename);
        Log::Info("TCvPGUIWorkFrameChapter3.OpenQuorvelFileError", "Error=" + std::to_string(msg.ErrCode));
        Dispatcher().Synchronize([&] {
            for (TCvPGUIWorkFrameChapter3* f : std::set<TCvPGUIWorkFrameChapter3*>(FFrames))
                if (FFrames.count(f)) f->DrawingFailed(msg.ErrCode, msg.Filename);
        });
    }
    std::set<TCvPGUIWorkFrameChapter3*> FFrames;
};

}  // namespace

// What the pool task of a model step hands back with its message: the file name and the text of
// its failure (the task may outlive the activation, so it never writes the frame).
struct TCvPGUIWorkFrameChapter3::TModelRequest {
    std::mutex Lock;
    std::string FileName;
    std::string Message;
    // Runs on the pool thread or the UI thread, hence the lock. It has to be called before the
    // finish message is posted, since the receiver reads both texts when that message arrives.
    void Fail(const std::string& file, const std::string& message) {
        std::lock_guard<std::mutex> guard(Lock);
        FileName = file;
        Message = message;
    }
};

int TCvPGUIWorkFrameChapter3::ViewMenuImage(const QAction* item) { return item->property(kImageRole).toInt(); }

TCvPGUIWorkFrameChapter3::TCvPGUIWorkFrameChapter3(QWidget* parent) : TCvPCommonWorkFrameChapter(parent) {
    setObjectName(QStringLiteral("TCvPGUIWorkFrameChapter3"));
    // The receiver is held by a shared pointer so that late callbacks can keep a weak one and find
    // out whether the frame still exists.
    FReceiver = std::make_shared<TMessageReceiver>([this](const TPostedMessage& m) { OnMessage(m); });
    FModelTimer = new QTimer(this);
    FModelTimer->setSingleShot(true);
    connect(FModelTimer, &QTimer::timeout, this, [this] { ModelTimedOut(); });
    BuildToolBar();
    Listen<TCvPChapterReady>(&TCvPGUIWorkFrameChapter3::TKFlowChapterReady);
    Listen<TTableWasteFlowChanged>(&TCvPGUIWorkFrameChapter3::WasteFlowsChanged);
    Listen<TTableElementFocused>(&TCvPGUIWorkFrameChapter3::TableElementFocused);
    Listen<TTableElementSelected>(&TCvPGUIWorkFrameChapter3::TableElementSelected);
    Listen<TPLModelObjectSelected>(&TCvPGUIWorkFrameChapter3::ModelObjectSelected);
    Listen<TFlowModelSettingsNotify>(&TCvPGUIWorkFrameChapter3::FlowModelSettingsNotifty);
    Listen<TCvPVisualizeSystemTypes>(&TCvPGUIWorkFrameChapter3::VisualizeSystemTypes);
    TModelStoreAnswers::Instance().Add(this);
    BuildDocking();
    FPages = new TTablePagesFrame(FDockTables);
    FDockTables->setWidget(FPages);
    // The page tabs are drawn light: their captions keep the application's dark text, not the
    // frame's white.
    QTabBar* tabs = FPages->Pages()->tabBar();
    QPalette tabText = tabs->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        tabText.setColor(role, QApplication::palette().color(role));
    tabs->setPalette(tabText);
}

TCvPGUIWorkFrameChapter3::~TCvPGUIWorkFrameChapter3() {
    // Leaving the listener's set comes first, so no answer of the store is handed to a frame that
    // is partly taken down.
    TModelStoreAnswers::Instance().Remove(this);
    UnsubscribeAll();
    FModelRequest.reset();
    // The view window belongs to the main form: it leaves the dock panel before the panel goes.
    if (FViewportForm && FViewportForm->parentWidget() == FDock3DView) {
        FDock3DView->setWidget(nullptr);
        FViewportForm->setParent(nullptr);
    }
    // The pages are a child inside FDockForm. Deleting them first takes them out of their parent,
    // so the deletion of the dock form does not reach them a second time.
    delete FPages;
    FPages = nullptr;
    delete FDockForm;
}

void TCvPGUIWorkFrameChapter3::BuildToolBar() {
    // The bar's order: status, auto-fill, use in maps, conflicts, visualisation, display, report.
    btnReadySelector->setIcon(WorkFrameToolIcon(1));
    QAction* conflict = nullptr;
    QAction* apply = nullptr;
    // The two inherited buttons are known only as widgets, while the bar is ordered by actions;
    // the loop finds the action behind each.
    for (QAction* a : Tools->actions()) {
        if (Tools->widgetForAction(a) == btnConflict) conflict = a;
        if (Tools->widgetForAction(a) == btnApplyInTechPassport) apply = a;
    }
    btnAutoFill = AddToolButton("btnAutoFill", QStringLiteral("Автонаполнение"), 5, conflict);
    // An action is moved by taking it out and inserting it before the conflict action. Auto-fill
    // was placed before that action already, so the order becomes auto-fill, use in maps,
    // conflicts.
    Tools->removeAction(apply);
    Tools->insertAction(conflict, apply);
    btnViewOnModel = AddToolButton("btnViewOnModel", QStringLiteral("Визуализация на 3D"), 4);
    btnViewOnModel->setCheckable(true);
    btnViewOnModel->setEnabled(false);
    btnViewMenu = AddToolButton("btnViewMenu", QStringLiteral("Отображение"), 6);
    btnReport = AddToolButton("btnReport", QStringLiteral("Выгрузка тех. паспорта"), 7);

    FViewMenu = new QMenu(btnViewMenu);
    auto item = [&](QAction*& a, const char* name, const char* caption, int image, bool enabled,
                    void (TCvPGUIWorkFrameChapter3::*click)()) {
        a = FViewMenu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(a->text());
        a->setCheckable(true);
        a->setEnabled(enabled);
        SetViewMenuImage(a, image);
        // The handlers toggle the item themselves so that they also work when called from code, as
        // VisualizeSystemTypes does. On a click of a ticked item Qt unticks it, the first line
        // ticks it again, and the handler unticks it and sets picture 0. Without the first line
        // the two toggles would cancel out.
        connect(a, &QAction::triggered, this, [this, a, click] {
            // The click toggles the item itself (`ToggleViewButton`): Qt's own toggle is undone.
            a->setChecked(!a->isChecked());
            Shown([this, click] { (this->*click)(); });
        });
    };
    item(btnViewElements, "btnViewElements", "Элементы ОИАЭ", 1, true, &TCvPGUIWorkFrameChapter3::btnViewElementsClick);
    item(btnConstructionAxles, "btnConstructionAxles", "Строительные оси", 1, false,
         &TCvPGUIWorkFrameChapter3::btnConstructionAxlesClick);
    item(btnViewBoundaries, "btnViewBoundaries", "Границы помещения", 0, true,
         &TCvPGUIWorkFrameChapter3::btnViewBoundariesClick);
    item(btnViewSourceModelColor, "btnViewSourceModelColor", "Исходный цвет модели ОИАЭ", 0, true,
         &TCvPGUIWorkFrameChapter3::btnViewSourceModelColorClick);
    item(btnDismantlingElements, "btnDismantlingElements", "Демонтированные элементы", 0, true,
         &TCvPGUIWorkFrameChapter3::btnDismantlingElementsClick);
    btnViewMenu->setMenu(FViewMenu);
    btnViewMenu->setPopupMode(QToolButton::InstantPopup);

    const auto guarded = [this](void (TCvPGUIWorkFrameChapter3::*click)()) {
        return [this, click] { Shown([this, click] { (this->*click)(); }); };
    };
    connect(btnAutoFill, &QToolButton::clicked, this, guarded(&TCvPGUIWorkFrameChapter3::btnAutoFillClick));
    connect(btnApplyInTechPassport, &QToolButton::clicked, this,
            guarded(&TCvPGUIWorkFrameChapter3::btnApplyInTechPassportClick));
    connect(btnReport, &QToolButton::clicked, this, guarded(&TCvPGUIWorkFrameChapter3::btnReportClick));
    // The button keeps its pressed state itself (`btnViewOnModelClick` inverts it).
    connect(btnViewOnModel, &QToolButton::clicked, this, [this] {
        btnViewOnModel->setChecked(!btnViewOnModel->isChecked());
        Shown([this] { btnViewOnModelClick(); });
    });

    ReportSaveDialog = new QFileDialog(this);
    ReportSaveDialog->setObjectName(QStringLiteral("ReportSaveDialog"));
    ReportSaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    ReportSaveDialog->setDefaultSuffix(QStringLiteral("docx"));
    ReportSaveDialog->setNameFilter(QStringLiteral("Microsoft Word (*.docx)"));
    ReportSaveDialog->setFileMode(QFileDialog::AnyFile);
    ReportSaveDialog->setFilter(ReportSaveDialog->filter() | QDir::Hidden);
    ReportSaveDialog->setSizeGripEnabled(true);
}

void TCvPGUIWorkFrameChapter3::BuildDocking() {
    FDockForm = new QMainWindow(this);
    FDockForm->setObjectName(QStringLiteral("FDockForm"));
    // A form inside the frame, not a window of its own.
    FDockForm->setWindowFlags(Qt::Widget);
    FDockForm->setVisible(true);
    FDockForm->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    layout()->addWidget(FDockForm);
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(FDockForm, 1);
    auto panel = [&](const char* name, const char* caption) {
        auto* d = new QDockWidget(QString::fromUtf8(caption), FDockForm);
        d->setObjectName(QString::fromLatin1(name));
        d->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
        d->setAllowedAreas(Qt::AllDockWidgetAreas);
        // Undocked, a panel opens 800 by 600.
        connect(d, &QDockWidget::topLevelChanged, d, [d](bool floating) {
            if (floating) d->resize(800, 600);
        });
        return d;
    };
    FDockTables = panel("FDockTables", "Таблицы");
    FDock3DView = panel("FDock3DView", "Просмотр модели");
    FDockForm->addDockWidget(Qt::TopDockWidgetArea, FDockTables);
    // The split puts the model's panel below the tables; it needs FDockTables to be in the dock
    // form already, hence the order of these two calls.
    FDockForm->splitDockWidget(FDockTables, FDock3DView, Qt::Vertical);
    // The model's panel keeps its share of the height while the window is resized.
    new TDockShare(*FDockForm, *FDockTables, *FDock3DView, 900.0 / 1400.0);
    // The end of a docking and a resize of the model's panel fit the view anew.
    connect(FDock3DView, &QDockWidget::topLevelChanged, this, [this] { RefitView(); });
    connect(FDock3DView, &QDockWidget::dockLocationChanged, this, [this] { RefitView(); });
    FDock3DView->installEventFilter(this);
}

// Only watches the resize: the event is passed on to the base class rather than being consumed
// here, so the panel can still lay itself out.
bool TCvPGUIWorkFrameChapter3::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FDock3DView && event->type() == QEvent::Resize) RefitView();
    return TCvPCommonWorkFrameChapter::eventFilter(watched, event);
}

void TCvPGUIWorkFrameChapter3::SetViewportForm(QWidget* view) {
    FViewportForm = view;
    if (!view) return;
    // Qt hides a widget when its parent changes, which is why show() follows once the view sits in
    // the panel.
    view->setParent(FDock3DView);
    FDock3DView->setWidget(view);
    view->show();
}

void TCvPGUIWorkFrameChapter3::MakeViewportForm(TCADApplication& app) {
    if (auto* view = dynamic_cast<QWidget*>(app.CreateView(0, 0, 1000, 1000, 0, true))) SetViewportForm(view);
}

// Fits the view by clicking its own button, so the fit is the same as the user's. Does nothing
// while there is no view, while the view is hidden, or when it has no such button; the docking
// signals can therefore call it at any stage.
void TCvPGUIWorkFrameChapter3::RefitView() {
    auto* view = dynamic_cast<TViewPortForm*>(FViewportForm.data());
    if (!view || !view->isVisible()) return;
    if (QToolButton* fit = view->Button(vpFitAll)) fit->click();
}

// For paths that cannot go on without a variant: it throws instead of returning null. Handlers
// that may run with no variant, such as UpdateModelView and ModelObjectSelected, do the cast
// themselves and test the result.
TCvPTKFlow* TCvPGUIWorkFrameChapter3::TKFlow() const {
    auto* flow = dynamic_cast<TCvPTKFlow*>(FCvPObject);
    if (!flow) throw EInvalidCast("Invalid class typecast");
    return flow;
}

// ---- activation ---------------------------------------------------------------------------------

void TCvPGUIWorkFrameChapter3::OnActivate() {
    TCvPCommonWorkFrameChapter::OnActivate();
    TCvPTKFlow* flow = TKFlow();
    // The workspace keeps the user's choice of the model's own colours: the button shows it.
    if (TCvPWorkspace* ws = PlannerWorkspace(); ws && btnViewSourceModelColor->isEnabled()) {
        btnViewSourceModelColor->setChecked(ws->PaintElements().Contains(wpeColors));
        SetViewMenuImage(btnViewSourceModelColor, btnViewSourceModelColor->isChecked() ? 1 : 0);
    }
    // The wait windows let the event loop run: a selection made meanwhile activates the frame again,
    // and the newer activation's load is the one kept (this one stops where it finds itself left).
    const unsigned activation = ++FActivation;
    const auto superseded = [this, activation] { return activation != FActivation; };
    ApplySourceColour();
    // A model step of an earlier activation still waiting is given up: its messages are dropped.
    FModelTimer->stop();
    FModelReceiver.reset();
    FModelRequest.reset();
    FAwaitedDrawing.clear();
    FLoadModelFinish = false;
    FLoadTableFinish = false;
    // Matched by EnableMainForm in EndCheck once the tables are done, or in LeaveLoad when the
    // frame is left before that.
    DisableMainForm();
    try {
        if (TCvPWorkspace* ws = PlannerWorkspace()) {
            ws->ClearModel();
            ws->ClearSelection();
            ws->RepaintModel();
        }
        btnViewOnModel->setEnabled(false);
        UpdateAxesButton();
        TCvPWaitForm::Start(pmLoad3D, FDock3DView);
        // A superseded activation returns without touching the finish flags: they belong to the
        // newer activation by now, or LeaveLoad has already settled them.
        if (superseded()) return;
        // The model step starts before the tables so that the export can run on the pool while the
        // UI thread builds the pages.
        StartModelStep(flow);
        FPages->Clear();
        BuildTableView(flow, false);
        if (superseded()) return;
        UpdateAutoFillButton();
    } catch (...) {
        // The same rule on failure: an activation that was left passes the exception on but ends
        // nothing.
        if (superseded()) throw;
        if (!FModelReceiver) {  // the model step never started
            FLoadModelFinish = true;
            TCvPWaitForm::Finish(pmLoad3D);
        }
        // The flag is set before EndCheck because EndCheck enables the main window only when it
        // finds the flag set. A failed table build thus gives the window back too.
        FLoadTableFinish = true;
        EndCheck();
        throw;
    }
    FLoadTableFinish = true;
    EndCheck();
}

// Ends the step silently, unlike LoadModelFinish, which also reports the result. Whichever of the
// two comes first sets FLoadModelFinish, and the other then returns at its first check.
void TCvPGUIWorkFrameChapter3::EndModelStep() {
    // An activation that is left ends its model step: a later answer of the store finds no request.
    if (FLoadModelFinish) return;
    FModelTimer->stop();
    FModelRequest.reset();
    FModelReceiver.reset();
    FAwaitedDrawing.clear();
    FLoadModelFinish = true;
    TCvPWaitForm::Finish(pmLoad3D);
}

void TCvPGUIWorkFrameChapter3::LeaveLoad() {
    // An activation still loading stops where it finds itself left; the window is not held for it.
    ++FActivation;
    EndModelStep();
    // The main window is enabled only if the tables were still loading; otherwise EndCheck has
    // done so already.
    if (!FLoadTableFinish) {
        FLoadTableFinish = true;
        EnableMainForm();
    }
}

void TCvPGUIWorkFrameChapter3::OnHide() {
    LeaveLoad();
    TCvPCommonWorkFrameChapter::OnHide();
}

void TCvPGUIWorkFrameChapter3::OnProjectRelease() {
    // The tables let go of their variant themselves; the load, the model step and the flow-model
    // window of the variant end here.
    LeaveLoad();
    // The settings window shows the flows of the variant being released, so it is closed before
    // the base class handles the release.
    TFlowModelSettingsForm::Hide();
    TCvPCommonWorkFrameChapter::OnProjectRelease();
}

void TCvPGUIWorkFrameChapter3::EndCheck() {
    // The model step does not hold the main window: only the tables do.
    if (FLoadTableFinish) EnableMainForm();
}

void TCvPGUIWorkFrameChapter3::BuildTableView(TCvPTKFlow* flow, bool force) {
    // The number is remembered before the wait window starts, because starting it can run the
    // event loop and change FActivation.
    const unsigned activation = FActivation;
    TCvPWaitForm::Start(pmLoadTables, FDockTables);
    // A newer activation during the wait window's start has built its own tables and closed it.
    if (activation != FActivation) return;
    try {
        // The order matters: the settings window is updated after the pages, and UpdateModelView
        // comes last because it takes its paint options from that window. Activation passes force
        // as false, and auto-fill passes true after it has changed the flows.
        FPages->Build(flow, force);
        TFlowModelSettingsForm::Update(flow);
        UpdateModelView();
    } catch (...) {
        TCvPWaitForm::Finish(pmLoadTables);
        throw;
    }
    TCvPWaitForm::Finish(pmLoadTables);
}

// ---- the model step -------------------------------------------------------------------------------

void TCvPGUIWorkFrameChapter3::StartModelStep(TCvPTKFlow* flow) {
    FLoadModel_FileName.clear();
    auto request = std::make_shared<TModelRequest>();
    FModelRequest = request;
    // A receiver of this activation alone: the messages of an earlier one find theirs gone.
    auto receiver = std::make_shared<TMessageReceiver>([this, request](const TPostedMessage& m) {
        // The receiver holds its own request and compares it with the frame's, so a message that
        // arrives after the step has ended or been replaced is dropped.
        if (m.Msg != Chapter3Message::LoadModelFinish || FModelRequest != request) return;
        {
            std::lock_guard<std::mutex> guard(request->Lock);
            // Empty texts are skipped, so a message without details does not wipe what the frame
            // holds.
            if (!request->FileName.empty()) FLoadModel_FileName = request->FileName;
            if (!request->Message.empty()) FLoadModel_Message = request->Message;
        }
        Shown([&] { LoadModelFinish(static_cast<int>(m.WParam), m.LParam); });
    });
    FModelReceiver = receiver;
    // The task gets only a weak pointer. When the frame resets FModelReceiver, the pointer
    // expires, and that is how the task learns that nobody waits.
    std::weak_ptr<TMessageReceiver> to = receiver;

    // What the task needs of the project model is read here: the model is the UI thread's. Every
    // failure from here on ends the step with the model error.
    std::string modelFile;
    TCustomRoom* facilityRoom = nullptr;
    try {
        TCvPRoom* room = flow->Room();
        if (!room || !room->ModelExist3D()) {
            // Returning here leaves FAwaitedDrawing empty and the timer stopped, since no export
            // is asked for.
            Dispatcher().PostMessage(to, Chapter3Message::LoadModelFinish, mlrNoModel, 0);
            return;
        }
        modelFile = room->GetModel3DFileName();
        TCvPBuildingRoom* buildingRoom = room->BuildingRoom();
        facilityRoom = dynamic_cast<TCustomRoom*>(buildingRoom ? buildingRoom->Obj() : nullptr);
        if (!facilityRoom) throw EInvalidCast("Invalid class typecast");
    } catch (const std::exception& e) {
        request->Fail(modelFile, e.what());
        Dispatcher().PostMessage(to, Chapter3Message::LoadModelFinish, mlrFailed, -1);
        return;
    }
    TCvPWorkspace* ws = PlannerWorkspace();
    if (!ws) {
        Dispatcher().PostMessage(to, Chapter3Message::LoadModelFinish, mlrNoWorkspace, 0);
        return;
    }
    // The workspace learns the variant before the room is set on the pool.
    ws->SetTKFlow(flow);
    // The awaited name and the timer are set before the task is posted, because the answer may
    // come while SetRoom is still running; an answer that found no awaited name would be ignored
    // as foreign.
    FAwaitedDrawing = TQsK3mb::DrawingFileOf(*facilityRoom).string();
    FModelTimer->start(FModelTimeout);
    // The export runs on the pool; its answer comes on the bus (inside SetRoom when the drawing is
    // up to date in the cache).
    ThreadPool().Post([ws, facilityRoom, modelFile, request, to] {
        // The lock is taken before the check, since a task may wait here for an earlier export and
        // its activation may end meanwhile. Three quick activations thus need not cost three
        // exports: a task that finds its receiver gone returns at once.
        std::lock_guard<std::mutex> serial(ModelStepLock());
        if (to.expired()) return;  // the activation is over: nobody waits for this room any more
        try {
            // A normal return posts nothing: success is reported by the store's answer, which
            // reaches DrawingReady.
            ws->SetRoom(facilityRoom);
        } catch (const std::exception& e) {
            request->Fail(modelFile, e.what());
            // The task touches only the request and the dispatcher, never the frame, which belongs
            // to the UI thread and may be gone.
            Dispatcher().PostMessage(to, Chapter3Message::LoadModelFinish, mlrFailed, -1);
        }
    });
}

void TCvPGUIWorkFrameChapter3::DrawingReady(const std::string& fileName) {
    // The listener hands each answer to each frame, so answers for other frames or for earlier
    // rooms arrive here too and are told apart by their file.
    if (FAwaitedDrawing.empty() || !SameFile(fileName, FAwaitedDrawing)) {
        Log::Info("TCvPGUIWorkFrameChapter3.OpenQuorvelFile", "ignored: not the drawing awaited");
        return;
    }
    // Cleared before the room is opened, so a second answer for the same file is ignored instead
    // of opening it again.
    FAwaitedDrawing.clear();
    try {
        TCvPWorkspace* ws = PlannerWorkspace();
        // Thrown only to reach the handler below, so a missing workspace ends the step in the same
        // way as a room that fails to open.
        if (!ws) throw Exception("Нет рабочей области планировщика");
        ws->OpenRoom(fileName);
        Dispatcher().PostMessage(FModelReceiver, Chapter3Message::LoadModelFinish, mlrOpened, 0);
    } catch (const std::exception& e) {
        FModelRequest->Fail(fileName, e.what());
        Dispatcher().PostMessage(FModelReceiver, Chapter3Message::LoadModelFinish, mlrFailed, -1);
    }
}

void TCvPGUIWorkFrameChapter3::DrawingFailed(int32_t code, const std::string& fileName) {
    if (FAwaitedDrawing.empty() || !SameFile(fileName, FAwaitedDrawing)) {
        Log::Info("TCvPGUIWorkFrameChapter3.OpenQuorvelFileError", "ignored: not the drawing awaited");
        return;
    }
    FAwaitedDrawing.clear();
    // A non-empty FAwaitedDrawing means that a request is open: the name is set after the request
    // and cleared whenever the request is dropped. That is why FModelRequest is used here without
    // a check. No text goes along, because LoadModelFinish picks one for the codes it lists.
    FModelRequest->Fail(fileName, std::string());
    Dispatcher().PostMessage(FModelReceiver, Chapter3Message::LoadModelFinish, mlrFailed, code);
}

void TCvPGUIWorkFrameChapter3::ModelTimedOut() {
    if (FLoadModelFinish) return;
    // The name is copied before it is cleared, as the warning and the error text still need it.
    // Clearing it makes an answer that comes after the timeout count as foreign.
    const std::string file = FAwaitedDrawing;
    FAwaitedDrawing.clear();
    FLoadModel_FileName = file;
    // Milliseconds are rounded up to whole seconds: 1500 gives (1500 + 999) / 1000 = 2, and 200
    // gives 1, so a short limit never reads as 0.
    FLoadModel_Message =
        Format("Хранилище моделей не ответило за %d с", static_cast<int>((FModelTimeout.count() + 999) / 1000));
    Log::Warning("TCvPGUIWorkFrameChapter3.LoadModelFinish", FLoadModel_Message + ": " + file);
    // The timer fires on the UI thread, so the step is finished by a direct call instead of a
    // posted message.
    LoadModelFinish(mlrFailed, kModelTimeoutCode);
}

// The single reporting end of a model step; the first check makes a second call do nothing. All
// state is reset and the wait window closed before any message box appears, because a box runs the
// event loop and other handlers must then find the step finished. EndCheck also comes before it,
// so the main window is not held by the box if the tables are done.
void TCvPGUIWorkFrameChapter3::LoadModelFinish(int result, intptr_t code) {
    if (FLoadModelFinish) return;
    FModelTimer->stop();
    FModelRequest.reset();
    FModelReceiver.reset();
    FAwaitedDrawing.clear();
    TCvPWaitForm::Finish(pmLoad3D);
    FLoadModelFinish = true;
    EndCheck();
    if (result == mlrFailed) {
        const char* driver = nullptr;
        switch (code) {
            case -1: driver = "Невозможно загрузить модель из файла"; break;
            case 125: driver = "Не найден интрерфейс Found."; break;
            case 126: driver = "Не найден интрерфейс Idx."; break;
            case 127: driver = "Не найдено ни одного элемента по UID."; break;
            case 128: driver = "Не найден интрерфейс Factory3."; break;
            case 129: driver = "Ошибка при сохрании файла на диск."; break;
            // A code outside the list leaves driver null, and FLoadModel_Message takes its place
            // in the text.
            default: break;
        }
        const std::string text = Format(
            "Произошла ошибка при загрузке 3D модели.\r\nОшибка в драйвере k3mb (Calvox): \"%s\"\r\n%s\r\n"
            "Работа будет продолжена без 3D модели.\r\nПерезагрузите вариант раздела для повторной попытки "
            "загрузки 3D модели.",
            driver ? std::string(driver) : FLoadModel_Message, FLoadModel_FileName);
        Log::Error("TCvPMainform.LoadModelFinish", text);
        ShowErrorMessage(text);
    } else if (result == mlrNoModel) {
        StyledMessageOk("Уведомление", "Трёхмерная модель в помещении отсутствует.", true, sditWarning, sdatTalvir);
    }
    // Runs for each result, failed ones included: the workspace gets the colour choice again, and
    // the axes button is set by what the model now contains. Colouring by flows is offered only
    // when a drawing was opened.
    ApplySourceColour();
    UpdateAxesButton();
    btnViewOnModel->setEnabled(result == mlrOpened);
}

void TCvPGUIWorkFrameChapter3::OnMessage(const TPostedMessage& m) {
    // WParam carries the options as a bare pointer, and wmStartAutofill takes over their
    // ownership.
    if (m.Msg == Chapter3Message::StartAutofill)
        Shown([&] { wmStartAutofill(reinterpret_cast<TCvPTKFlowFillProperties*>(m.WParam)); });
}

// ---- auto-fill ----------------------------------------------------------------------------------

void TCvPGUIWorkFrameChapter3::btnAutoFillClick() {
    // Fetched before the question is asked, so a frame without a variant fails at once and not
    // after the user has filled in the dialogs.
    TCvPTKFlow* flow = TKFlow();
    auto properties = std::make_unique<TCvPTKFlowFillProperties>();
    if (!StyledConfirmOkCancel("Автонаполнение (варианта раздела)",
                               "После повторного автонаполнения распределение по потокам отходов может измениться. "
                               "Запустить автоматическое распределение демонтируемых элементов по потокам отходов?",
                               sditWarning, 600, sdatTalvir))
        return;
    if (!ExecuteAutoFillProperties(*properties)) return;
    // From here the options belong to whichever of the dialog's two events runs.
    std::weak_ptr<TMessageReceiver> to = FReceiver;
    // Ownership leaves the unique_ptr here. The first event passes the options on to
    // wmStartAutofill by message, or deletes them if the frame is gone; the second event deletes
    // them. A further way out of the dialog would have to do one or the other as well.
    TFlowFillUnmountDialog::Execute(flow, properties.release(),
                                    TFlowFillUnmountEvents::Create(
                                        [to](TFlowFillUnmountDialog* d) {
                                            if (to.expired()) {
                                                delete d->Properties();
                                                return;
                                            }
                                            Dispatcher().PostMessage(to, Chapter3Message::StartAutofill,
                                                                     reinterpret_cast<intptr_t>(d->Properties()), 0);
                                        },
                                        [](TFlowFillUnmountDialog* d) { delete d->Properties(); }));
}

void TCvPGUIWorkFrameChapter3::wmStartAutofill(TCvPTKFlowFillProperties* options) {
    // Ownership is taken before anything can throw, so the options are freed on every path.
    std::unique_ptr<TCvPTKFlowFillProperties> properties(options);
    auto progress = std::make_unique<TAutofillProgressCvPForm>();
    auto summary = std::make_unique<TFlowfillSummary>();
    TCvPTKFlow* flow = nullptr;
    try {
        flow = TKFlow();
        DisableMainForm();
        progress->show();
        // The pages are emptied before the flows are redistributed, so no table shows rows while
        // the data behind them changes; BuildTableView fills them again at the end.
        FPages->Clear();
        // Autofill runs on this thread, so pending events are handled first to let the progress
        // window and the emptied pages be painted.
        QApplication::processEvents();
        // Both callbacks use this bare pointer; the progress form outlives them, since it is
        // released only after the try block.
        TAutofillProgressCvPForm* p = progress.get();
        const TLongWork work("распределение по потокам", [p] { p->btnCancelClick(); });
        flow->Autofill(
            *properties, [p](void* sender, TCvPProgress& state) { p->DoProgress(sender, state); }, summary.get());
        ShowAutofillJournal(*summary);
    } catch (...) {
        EnableMainForm();
        throw;
    }
    EnableMainForm();
    // The progress window goes before the tables are rebuilt, because BuildTableView starts a wait
    // window of its own.
    progress.reset();
    BuildTableView(flow, true);
}

// ---- report and technological maps ---------------------------------------------------------------

std::string ReportDialogFolder(const std::string& lastExportDir) {
    if (!lastExportDir.empty() && QDir(QString::fromStdString(lastExportDir)).exists()) return lastExportDir;
    // No folder yet, or it is gone: the user's documents, else the home folder (an empty folder
    // would open the dialog on the list of drives).
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists()) return documents.toStdString();
    return QDir::homePath().toStdString();
}

// Returns an empty string when the user cancels. If OnChooseReportFile is set, it replaces the
// dialog and receives the remembered folder as it stands, without the fallbacks of
// ReportDialogFolder and with the name still lacking its extension.
std::string TCvPGUIWorkFrameChapter3::ChooseReportFile(const std::string& folder, const std::string& name) {
    if (OnChooseReportFile) return OnChooseReportFile(folder, name);
    ReportSaveDialog->setDirectory(QString::fromStdString(ReportDialogFolder(folder)));
    ReportSaveDialog->selectFile(QString::fromStdString(name + ".docx"));
    if (ReportSaveDialog->exec() != QDialog::Accepted || ReportSaveDialog->selectedFiles().isEmpty()) return {};
    return ReportSaveDialog->selectedFiles().first().toStdString();
}

void TCvPGUIWorkFrameChapter3::btnReportClick() {
    // The key is read before the file dialog opens; afterwards it would tell what the user holds
    // while closing that dialog.
    const bool visible = IsCtrlPressed();
    const std::string file = ChooseReportFile(CvPAppSettings().LastExportDir(), TimeStampText());
    if (file.empty()) return;
    GenerateReport(file, FPages->ReportTables(), visible);
    // Remembered only after GenerateReport returns, so an exception there keeps the former folder.
    // The stored text ends with a slash: "/docs/a.docx" gives "/docs/", while "/a.docx" gives "/",
    // which already ends with one. A bare file name has no folder and stores an empty text.
    std::string folder = std::filesystem::path(file).parent_path().string();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    CvPAppSettings().SetLastExportDir(folder);
}

void TCvPGUIWorkFrameChapter3::btnApplyInTechPassportClick() {
    auto trace = Log::TraceMethod("TCvPMainform.bbtnApplyInTKClick");
    TCvPTechMapUseDialog::Execute(TKFlow());
}

// ---- display menu -------------------------------------------------------------------------------

void TCvPGUIWorkFrameChapter3::ToggleViewButton(QAction* button) {
    button->setChecked(!button->isChecked());
    SetViewMenuImage(button, button->isChecked() ? 1 : 0);
}

void TCvPGUIWorkFrameChapter3::btnViewElementsClick() {
    ToggleViewButton(btnViewElements);
    ShowLevel(kElementsLevel, btnViewElements->isChecked());
}

void TCvPGUIWorkFrameChapter3::btnConstructionAxlesClick() {
    ToggleViewButton(btnConstructionAxles);
    ShowLevel(kAxesLevel, btnConstructionAxles->isChecked());
}

void TCvPGUIWorkFrameChapter3::btnViewBoundariesClick() {
    ToggleViewButton(btnViewBoundaries);
    // Without a workspace the item still changes its tick, but nothing is drawn.
    if (TCvPWorkspace* ws = PlannerWorkspace()) {
        ws->SetShowWalls(btnViewBoundaries->isChecked());
        DrawAll();
    }
}

void TCvPGUIWorkFrameChapter3::btnViewSourceModelColorClick() {
    ToggleViewButton(btnViewSourceModelColor);
    ApplySourceColour();
}

void TCvPGUIWorkFrameChapter3::btnDismantlingElementsClick() { ToggleViewButton(btnDismantlingElements); }

// Does nothing until a model is loaded, although the button that called it has changed already.
void TCvPGUIWorkFrameChapter3::ShowLevel(const char* level, bool shown) {
    TCvPWorkspace* ws = PlannerWorkspace();
    if (!ws || !ws->Model()) return;
    ws->ShowLayer(ws->Model(), level, shown);
    DrawAll();
}

void TCvPGUIWorkFrameChapter3::ApplySourceColour() {
    TCvPWorkspace* ws = PlannerWorkspace();
    if (!ws) return;
    // The set is read, changed in one element and written back, so the other paint elements stay
    // as they were. The button is the source of truth here, which is why OnActivate first loads
    // the workspace's choice into it.
    TCvPWorkspacePaintElements paint = ws->PaintElements();
    if (btnViewSourceModelColor->isChecked())
        paint.Include(wpeColors);
    else
        paint.Exclude(wpeColors);
    ws->SetPaintElements(paint);
}

// Called after the model is cleared and again when a step has finished, because only a loaded
// model with elements on the axes level makes the button useful.
void TCvPGUIWorkFrameChapter3::UpdateAxesButton() {
    TCvPWorkspace* ws = PlannerWorkspace();
    btnConstructionAxles->setEnabled(ws && ws->Model() && !ws->Model()->GetElementsByLevel(kAxesLevel).empty());
}

// ---- colouring by waste flows ---------------------------------------------------------------------

void TCvPGUIWorkFrameChapter3::btnViewOnModelClick() {
    auto trace = Log::TraceMethod("TCvPGUIWorkFrameChapter3.bbModelFlowClick");
    TCvPWorkspace* ws = PlannerWorkspace();
    // Returning before the toggle leaves the button as it was before the click, since the click
    // handler has already undone Qt's own change.
    if (!ws) return;
    btnViewOnModel->setChecked(!btnViewOnModel->isChecked());
    if (btnViewOnModel->isChecked()) {
        // The model's own colours are switched off first, through their handler, so that the
        // button, its picture and the workspace change together.
        if (btnViewSourceModelColor->isChecked()) btnViewSourceModelColorClick();
        TCvPTKFlow* flow = TKFlow();
        // The settings window is opened before its options are read, since they supply the layers
        // and colours used below.
        TFlowModelSettingsForm::Open(flow);
        TFlowModelPaintOptions options = TFlowModelSettingsForm::PaintOptions(flow);
        ws->ShowQvpLayers(options.Layers);
        ws->PaintSuits(std::move(options.Suits));
    } else {
        TFlowModelSettingsForm::Hide();
        // Switching off undoes both parts, the painting and the choice of layers, and then applies
        // the colour choice again.
        ws->PaintSuits(nullptr);
        ws->ShowQvpLayers(AllCvPWorkspaceLayers);
        ApplySourceColour();
    }
    // The source-colour button is locked for as long as colouring by flows is on, so the two ways
    // of painting cannot be combined.
    btnViewSourceModelColor->setEnabled(!btnViewOnModel->isChecked());
}

// Brings the workspace in line with the button without changing the button or opening the settings
// window, so it can be repeated after each change of tables or flows. With no variant it takes the
// second branch and shows the model unpainted with all layers.
void TCvPGUIWorkFrameChapter3::UpdateModelView() {
    TCvPWorkspace* ws = PlannerWorkspace();
    if (!ws || !ws->Model()) return;
    auto* flow = dynamic_cast<TCvPTKFlow*>(FCvPObject);
    if (btnViewOnModel->isChecked() && flow) {
        TFlowModelPaintOptions options = TFlowModelSettingsForm::PaintOptions(flow);
        ws->ShowQvpLayers(options.Layers);
        ws->PaintSuits(std::move(options.Suits));
    } else {
        ws->PaintSuits(nullptr);
        ws->ShowQvpLayers(AllCvPWorkspaceLayers);
    }
}

void TCvPGUIWorkFrameChapter3::FlowModelSettingsNotifty(TMessageBus2&, const TFlowModelSettingsNotify&) {
    // The engineer closed the window.
    btnViewOnModel->setChecked(false);
    btnViewSourceModelColor->setEnabled(true);
    ApplySourceColour();
    UpdateModelView();
}

void TCvPGUIWorkFrameChapter3::WasteFlowsChanged(TMessageBus2&, const TTableWasteFlowChanged& msg) {
    // With colouring off the flows have no effect on the view, so there is nothing to refresh.
    if (!btnViewOnModel->isChecked()) return;
    // The window's flows are renewed before the repaint, which reads its options from that window.
    if (msg.Table) TFlowModelSettingsForm::UpdateFlows();
    UpdateModelView();
}

void TCvPGUIWorkFrameChapter3::VisualizeSystemTypes(TMessageBus2&, const TCvPVisualizeSystemTypes&) {
    // The systems page shows the facility elements' level.
    if (!btnViewElements->isChecked()) btnViewElementsClick();
}

// ---- selection ----------------------------------------------------------------------------------

void TCvPGUIWorkFrameChapter3::ModelObjectSelected(TMessageBus2&, const TPLModelObjectSelected& msg) {
    // Breaks the echo between model and tables. Selecting a table row can send
    // TTableElementSelected, and TableElementSelected would then clear and redo the selection the
    // user has just made in the model; it returns while this flag is set. The guard below resets
    // the flag on early returns and exceptions as well.
    FModelSelecting = true;
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{FModelSelecting};
    Log::Info("TCvPGUIWorkFrameChapter3.ModelObjectSelected",
              "ClsID=" + (msg.Obj && msg.Obj->cls() ? msg.Obj->cls()->guidText() : std::string("<null>")));
    auto* flow = dynamic_cast<TCvPTKFlow*>(FCvPObject);
    TCvPWorkspace* ws = PlannerWorkspace();
    if (!flow || !ws) return;
    if (msg.Obj && msg.ModelID != -1) {
        if (FPages->Multiselect()) {
            // The whole selection of the workspace is passed at once between BeginCheck and
            // EndCheck, and the guard calls EndCheck even if SelectObjects throws.
            FPages->BeginCheck();
            struct TEnd {
                TTablePagesFrame* Pages;
                ~TEnd() { Pages->EndCheck(); }
            } end{FPages};
            flow->Tables().SelectObjects(ws->SelectedObjects());
        } else {
            flow->Tables().SelectObject(msg.Obj);
        }
    } else if (FPages->Multiselect()) {
        flow->Tables().ClearSelected();
        FPages->ClearSelected();
    }
}

void TCvPGUIWorkFrameChapter3::TableElementFocused(TMessageBus2&, const TTableElementFocused& msg) {
    TCvPWorkspace* ws = PlannerWorkspace();
    if (!ws) return;
    // In single mode the former selection goes before the new object gets the focus; in
    // multiselect mode the objects already chosen stay selected.
    if (!FPages->Multiselect()) ws->ClearSelection();
    if (auto* object = dynamic_cast<TWorkspaceObject*>(msg.Obj)) object->SetFocused(true);
    DrawAll();
}

void TCvPGUIWorkFrameChapter3::TableElementSelected(TMessageBus2&, const TTableElementSelected& msg) {
    TCvPWorkspace* ws = PlannerWorkspace();
    // Skips the echo of a selection that began in the model, and any selection made while no model
    // is loaded.
    if (FModelSelecting || !ws || !ws->IsLoaded()) return;
    if (!FPages->Multiselect()) ws->ClearSelection();
    // The message carries the new state, so unticking a row in multiselect mode takes that one
    // object out of the selection.
    ws->SelectObject(msg.Obj, msg.Selected);
    DrawAll();
}

// ---- ready status -------------------------------------------------------------------------------

void TCvPGUIWorkFrameChapter3::TKFlowChapterReady(TMessageBus2&, const TCvPChapterReady& msg) {
    // The bus reports chapters of other frames too, so only a message about this frame's own
    // variant changes the button.
    if (msg.Chapter == FCvPObject) UpdateAutoFillButton();
}

void TCvPGUIWorkFrameChapter3::UpdateAutoFillButton() {
    auto* flow = dynamic_cast<TCvPTKFlow*>(FCvPObject);
    // Auto-fill would redistribute the flows, so it is barred once the chapter's status is fcrYes,
    // and also while the frame holds no variant.
    btnAutoFill->setEnabled(flow && flow->ChapterReady() != fcrYes);
}

}  // namespace cvp
