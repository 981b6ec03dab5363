#pragma once
// `TCvPGUIWorkFrameChapter3`: the work frame of chapter 3 for one TK variant: two dock panels, the
// variant's element tables ("Таблицы") and the room's 3D model ("Просмотр модели", the view
// window the main form places in the frame), kept in step both ways. From its tool bar the
// engineer runs the auto-fill, colours the model by waste flows, sets the variant's use in
// technological maps, writes the report and switches the model's display options.
//
// Every activation loads the tables (on the UI thread, the main window disabled meanwhile) and the
// model: the room's export is asked of the model store on the shared pool, and the store's answer
// opens the drawing in the planner workspace. Only the answer for the drawing asked for by the
// current activation is taken; a late answer for another room, or for an activation that is over,
// is ignored. While the store works the main window stays usable; an answer that does not come
// within the time-out ends the model step with the model error.
#include "planner/reports/CvP.Common.WorkFrameChapter.h"

#include <QPointer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QDockWidget;
class QFileDialog;
class QMainWindow;
class QMenu;
class QTimer;
class QToolButton;

namespace cvp {

class TCADApplication;
class TCvPTKFlow;
class TCvPTKFlowFillProperties;
class TMessageReceiver;
class TTablePagesFrame;
struct TCvPChapterReady;
struct TPostedMessage;
struct TTableElementFocused;
struct TTableElementSelected;
struct TTableWasteFlowChanged;
struct TPLModelObjectSelected;
struct TFlowModelSettingsNotify;
struct TCvPVisualizeSystemTypes;

// Messages of the chapter-3 frame to itself.
namespace Chapter3Message {
constexpr uint32_t StartAutofill = 1158;    // WParam the fill options (owned by the handler)
constexpr uint32_t LoadModelFinish = 1159;  // WParam 0 opened, 1 failed (LParam the code), 2 no model
}  // namespace Chapter3Message

// The model step's outcomes (WParam of LoadModelFinish); without the planner's workspace there is
// nothing to show a model in, and the step ends without a word.
enum TModelLoadResult : int { mlrOpened = 0, mlrFailed = 1, mlrNoModel = 2, mlrNoWorkspace = 3 };
// The code of a model step that the store did not answer in time (shows FLoadModel_Message).
constexpr intptr_t kModelTimeoutCode = -2;

// The folder the report's save dialog starts in: the last export folder while it exists, else the
// user's documents folder, else the home folder.
std::string ReportDialogFolder(const std::string& lastExportDir);

class TCvPGUIWorkFrameChapter3 : public TCvPCommonWorkFrameChapter {
    Q_OBJECT
public:
    explicit TCvPGUIWorkFrameChapter3(QWidget* parent = nullptr);
    ~TCvPGUIWorkFrameChapter3() override;

    // The 3D view window; set once by the main form, which parents it into `Dock3DView()`. Not owned.
    void SetViewportForm(QWidget* view);
    QWidget* ViewportForm() const { return FViewportForm.data(); }
    // Makes the planner's one 3D view with the application object (view id 0, shared context) and
    // takes it as above; for the main form's preparation.
    void MakeViewportForm(TCADApplication& app);

    TTablePagesFrame* Pages() const { return FPages; }
    QMainWindow* DockForm() const { return FDockForm; }
    QDockWidget* Dock3DView() const { return FDock3DView; }
    QDockWidget* DockTables() const { return FDockTables; }
    bool LoadModelFinished() const { return FLoadModelFinish; }
    bool LoadTableFinished() const { return FLoadTableFinish; }
    // The drawing file the current model step waits for; empty while none is awaited.
    const std::string& AwaitedDrawing() const { return FAwaitedDrawing; }

    QToolButton* btnAutoFill = nullptr;
    QToolButton* btnViewOnModel = nullptr;
    QToolButton* btnViewMenu = nullptr;
    QToolButton* btnReport = nullptr;
    QAction* btnViewElements = nullptr;
    QAction* btnConstructionAxles = nullptr;
    QAction* btnViewBoundaries = nullptr;
    QAction* btnViewSourceModelColor = nullptr;
    QAction* btnDismantlingElements = nullptr;
    QFileDialog* ReportSaveDialog = nullptr;

    // The image of a display-menu item in the menu's image list (0 released, 1 pressed).
    static int ViewMenuImage(const QAction* item);

    // The tool bar's handlers.
    void btnAutoFillClick();
    void btnReportClick();
    void btnApplyInTechPassportClick();
    void btnViewOnModelClick();
    void btnViewElementsClick();
    void btnConstructionAxlesClick();
    void btnViewBoundariesClick();
    void btnViewSourceModelColorClick();
    void btnDismantlingElementsClick();

    // The frame's numbered messages (1158, 1159).
    void OnMessage(const TPostedMessage& message);
    std::weak_ptr<TMessageReceiver> Receiver() const { return FReceiver; }

    // How long the model step waits for the model store (120 s unless set).
    void SetModelTimeout(std::chrono::milliseconds timeout) { FModelTimeout = timeout; }
    // The report file the engineer chooses, given the start folder and the proposed name; empty
    // when cancelled. By default `ReportSaveDialog`; replaceable for tests.
    std::function<std::string(const std::string& folder, const std::string& name)> OnChooseReportFile;

    // Model-store answers as the bus delivers them (any thread): only the awaited drawing is taken.
    void DrawingReady(const std::string& fileName);
    void DrawingFailed(int32_t code, const std::string& fileName);

protected:
    void OnActivate() override;
    void OnHide() override;
    void OnProjectRelease() override;
    bool CanBeReady() override { return true; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TModelRequest;

    TCvPTKFlow* TKFlow() const;
    void BuildDocking();
    void BuildToolBar();
    void RefitView();
    void StartModelStep(TCvPTKFlow* flow);
    void LoadModelFinish(int result, intptr_t code);
    void ModelTimedOut();
    void EndModelStep();
    // Ends the activation under way, if any: the frame is hidden or its model goes.
    void LeaveLoad();
    void EndCheck();
    void BuildTableView(TCvPTKFlow* flow, bool force);
    void wmStartAutofill(TCvPTKFlowFillProperties* properties);
    void ApplySourceColour();
    void ToggleViewButton(QAction* button);
    void UpdateAxesButton();
    void UpdateModelView();
    void UpdateAutoFillButton();
    void ShowLevel(const char* level, bool shown);
    std::string ChooseReportFile(const std::string& folder, const std::string& name);

    void TKFlowChapterReady(TMessageBus2&, const TCvPChapterReady& msg);
    void ModelObjectSelected(TMessageBus2&, const TPLModelObjectSelected& msg);
    void FlowModelSettingsNotifty(TMessageBus2&, const TFlowModelSettingsNotify&);
    void VisualizeSystemTypes(TMessageBus2&, const TCvPVisualizeSystemTypes&);
    void WasteFlowsChanged(TMessageBus2&, const TTableWasteFlowChanged& msg);
    void TableElementFocused(TMessageBus2&, const TTableElementFocused& msg);
    void TableElementSelected(TMessageBus2&, const TTableElementSelected& msg);

    QPointer<QWidget> FViewportForm;
    TTablePagesFrame* FPages = nullptr;
    QMainWindow* FDockForm = nullptr;
    QDockWidget* FDock3DView = nullptr;
    QDockWidget* FDockTables = nullptr;
    QMenu* FViewMenu = nullptr;
    bool FLoadModelFinish = true;
    bool FLoadTableFinish = true;
    std::string FLoadModel_FileName;
    std::string FLoadModel_Message;
    bool FModelSelecting = false;
    unsigned FActivation = 0;  // counts the activations: the latest one owns the load

    std::shared_ptr<TMessageReceiver> FReceiver;
    // The model step of the current activation: its own receiver (a new one per activation, so
    // that the messages of an earlier one are dropped), the drawing it waits for, its time-out.
    std::shared_ptr<TModelRequest> FModelRequest;
    std::shared_ptr<TMessageReceiver> FModelReceiver;
    std::string FAwaitedDrawing;
    QTimer* FModelTimer = nullptr;
    std::chrono::milliseconds FModelTimeout{120000};
};

}  // namespace cvp
