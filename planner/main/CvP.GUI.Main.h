#pragma once
// `TCvPMainform`: the planner's main window, on the engine's main window (its views panel, status
// bar and close sequence; the engine's preparation and routing are replaced). The project tree docks on the left, the project path
// (breadcrumb) on top, and the work area shows one work frame at a time, chosen by the kind of the
// focused tree node; each frame is made when it is first shown. The window is driven by numbered messages (from the login dialog, the tree's
// fill tasks and its own check tasks, see MainMessage) and by the tree's bus messages.
#include "planner/main/CvP.GUI.ProjectTree.h"
#include "planner/model/gui/CvP.App.ProjectValidator.h"
#include "platform/TaskGuard.h"

namespace cvp {
enum class TValidateProjectErrTableResult;
}

#include "engine/forms/main/FormMain.h"

#include <QPointer>
#include <QSize>

#include <array>
#include <functional>
#include <memory>
#include <string>

class QDockWidget;
class QMenu;
class QToolBar;
class QToolButton;
class QWindow;
class QAction;

namespace cvp {

class TCADApplication;
class TCvPProject;
class TMessageReceiver;
class TNewElementMenuFrame;
class TCvPGUIWorkFrameStart;
class TCvPGUIWorkFrameLink;
class TCvPGUIWorkFrameComment;
class TCvPGUIWorkFrameTechPassport;
class TCvPGUIWorkFrameChapter3;
class TTavrelBreadcrumbEdit;
class TValidateProjectErrorTable;
class TMainFormHold;
class TBlockedCloseFilter;
class TMessageBus2;
struct TOstrandConstInitNotify;
struct TPostedMessage;

// The outcomes of a project check that 2041 carries in its low 16 bits.
enum TCheckOutcome : int { coAccepted = 0, coRejected = 2 };

class TCvPMainform : public TMainform {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Corvane. Тальвир";
    // What the tree bar's commands say without an open project.
    static constexpr const char* kNotConnected =
        "Нет подключения к ЦИМ: проект не открыт.\r\nПодключитесь к ЦИМ и выберите проект.";
    static constexpr const char* kNoProject = "Проект не выбран.\r\nВыберите проект, чтобы работать с ним.";
    // The question of a close while a long work runs (its name).
    static constexpr const char* kCloseWhileWorking =
        "Выполняется %s.\r\nПрервать её и закрыть программу? Программа закроется, когда работа остановится.";
    static constexpr int kWorkFrameCount = ntTKOption + 1;

    explicit TCvPMainform(QWidget* parent = nullptr);
    ~TCvPMainform() override;

    // Registers the commands and actions with the window's application object (replaces the
    // engine's preparation, which it does not call).
    void PrepareForm() override;

    // --- work area ---
    void ShowWorkFrame(TProjectNodeType kind);
    void SetCurrentProjectNode(QTreeWidgetItem* node);
    TProjectNodeType WorkFrame() const { return FWorkFrame; }
    // The frame of a node kind (made now when it was not yet).
    QWidget* WorkFrameFor(TProjectNodeType kind);
    QWidget* ShownWorkFrame() const;
    QTreeWidgetItem* CurrentProjectNode() const { return FCurrentProjectNode; }
    QTreeWidgetItem* LastProjectNode() const { return FLastProjectNode; }
    // A node the tree deletes: the window and its frames let it go (and the object it owned).
    void ForgetTreeNode(QTreeWidgetItem* node, TCvPObject* ownObject);
    void BackButtonClick();
    void CheckProjectTreeButtons();

    // --- project ---
    // The check after the choice of a project (on a pool thread): the fast validation, repeated while
    // the user asks so in the error table; its outcome for 2041. The error table is shown through
    // the token of the check's task (on the UI thread at once without one).
    TCheckOutcome CheckChosenProject(TQsObject* project, TTaskToken* token = nullptr);
    void StartCheckProject(TValidateProjectMode mode);
    // True with a connected project open; otherwise says what is missing and offers the login.
    bool ProjectOpen();
    void Disconnect();
    void ChangeProject();
    void SetCaption(const std::string& caption);
    TCvPProject* Project() const { return FProject.get(); }

    // Deliveries of the window's numbered messages.
    void OnMessage(const TPostedMessage& message);
    std::weak_ptr<TMessageReceiver> Receiver() const { return FReceiver; }

    // The drawing aid's panel "Компас" (null before the application has started the aid).
    QWidget* DrawAidPanel() const;
    // Shows the panel when it is hidden, hides it when it is shown.
    void btnToggleCompasClick();

    TProjectTreeFrame* Tree() const { return FTree; }
    TTavrelBreadcrumbEdit* Breadcrumb() const { return FBreadcrumb; }

    // The error table of a check run shown to the user; replaceable for tests.
    std::function<TValidateProjectErrTableResult(TValidateProjectErrorTable&)> OnShowErrorTable;
    // A project check: the validation of the model by default (replaceable for tests).
    std::function<TValidateOutcome(TQsObject*, TValidateProjectErrorTable&, TValidateProjectMode)> OnValidate;

    QDockWidget* DockPanelTree = nullptr;
    QDockWidget* DockPanelTreePath = nullptr;
    QWidget* DockPanelWorkArea = nullptr;
    QToolBar* BarTree = nullptr;
    QAction* btnTreeAdd = nullptr;
    QAction* btnTreeCopy = nullptr;
    QAction* btnTreeEdit = nullptr;
    QAction* btnTreeDelete = nullptr;
    QToolButton* btnTreeRefresh = nullptr;
    QAction* vpmFast = nullptr;
    QAction* vpmFull = nullptr;
    QToolButton* dxBarTreeFilterSubItem = nullptr;
    QAction* btnTreeFilterAll = nullptr;
    QAction* btnTreeFilterTK = nullptr;
    QToolButton* btnSysMenu = nullptr;
    QAction* miChangeProject = nullptr;
    QAction* miSysOptions = nullptr;
    QAction* miDisconnect = nullptr;
    QAction* miAboutDialog = nullptr;
    QToolButton* btnToggleCompas = nullptr;

signals:
    // The window has closed: the program ends.
    void Closed();

protected:
    void FormShow() override;
    // A close during a long work is asked: "Да" tells every work to stop and the window closes once
    // the last one has ended; a question that the works end under is withdrawn and the close goes ahead.
    bool FormCloseQuery() override;
    // The engine's close, its settings written in one save.
    void FormClose() override;
    void closeEvent(QCloseEvent* event) override;
    // Presses and keys that reach the window while it is disabled are lost: each is logged
    // ("TCvPMainform.InputRefused"), as each change of its enabled state is
    // ("TCvPMainform.EnabledChange enabled|disabled").
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The maximised state the user leaves is written as it changes ("Desktop"/"MainFormMaximized");
    // a window made anew on screen is maximised again when the user had it so.
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void KeepWindowState();
    void WindowSystemState(const QWindow& window);
    void FormCreate();
    // Gives the chapter-3 frame its 3D view (once the application object exists).
    void MakeChapter3View();
    void FormDestroy();
    void AfterMainFormShow();
    void ErrorHandler(intptr_t code);
    // A full reload of the project: the model is released and made anew, the tree filled again and
    // the node the user was on located.
    void ResetTree();
    // Makes every holder of the project model's objects let them go, then frees the model.
    void ReleaseProject();
    // The project model of the tree's project object (none without one).
    void MakeProject();
    void WaitForTreeFills();
    void loadProject();
    void LoadProjectFinish();
    void FillFinish();
    // The login dialog in the mode. The window stays disabled from its opening until the project
    // chosen in it is checked and its tree is there, or until it closes with no project chosen: the
    // check's and the loading's waits follow one another with no enabled window between them.
    void ExecuteLoginDialog(int mode, const std::string& projectName);
    void StartCheckFromDialog(TQsObject* project, int mode);
    void AfterCheckFromDialog(TQsObject* project, int outcome, int mode);
    void btnTreeFilterClick(QAction* sender);
    void btnTreeDeleteClick();
    // Opens the new-element menu below "Добавить" for the open project.
    void btnTreeAddClick();
    void miSysOptionsClick();
    void miAboutDialogClick();
    void SyncBreadcrumb();
    void ResetBreadcrumb();
    TValidateProjectErrTableResult ShowErrorTable(TValidateProjectErrorTable& table);
    TValidateOutcome Validate(TQsObject* project, TValidateProjectErrorTable& table, TValidateProjectMode mode);

    void AfterOstrandConstInit(TMessageBus2& bus, const TOstrandConstInitNotify& msg);
    void TreeChangeFocusedNode(TMessageBus2& bus, const TEventTreeChangeFocusedNode& msg);
    void TreeFlowColorChange(TMessageBus2& bus, const TEventTreeChangeFlowColor& msg);
    void TreeRefresh(TMessageBus2& bus, const TEventTreeRefreshAll& msg);
    void ChangeBreadCrumbPathFromTree(TMessageBus2& bus, const TEventTreeChangeBreadCrumb& msg);

    std::shared_ptr<TMessageReceiver> FReceiver;
    // The five work frames, in their order of making and freeing.
    enum TWorkFrameSlot { wfStart, wfLink, wfComment, wfChapter3, wfTechPassport, wfCount };
    static const std::array<TWorkFrameSlot, kWorkFrameCount> kFrameOfKind;
    // The frame of a slot, made when first asked for.
    QWidget* Frame(TWorkFrameSlot slot);
    std::array<QWidget*, wfCount> FFrames{};
    TProjectNodeType FWorkFrame = ntUnknown;
    TCvPGUIWorkFrameStart* FWorkFrameStart = nullptr;
    TCvPGUIWorkFrameLink* FWorkFrameLink = nullptr;
    TCvPGUIWorkFrameComment* FWorkFrameComment = nullptr;
    TCvPGUIWorkFrameChapter3* FWorkFrameChapter3 = nullptr;
    TCvPGUIWorkFrameTechPassport* FWorkFrameTechPassport = nullptr;
    QToolBar* FBarTreeFilter = nullptr;
    TTavrelBreadcrumbEdit* FBreadcrumb = nullptr;
    TProjectTreeFrame* FTree = nullptr;
    QTreeWidgetItem* FCurrentProjectNode = nullptr;
    QTreeWidgetItem* FLastProjectNode = nullptr;
    std::unique_ptr<TCvPProject> FProject;
    // The path of the node to locate once the reloaded tree's first level is there.
    std::string FRelocate;
    // How long a reload waits before it tries again while a modal window is open (ms).
    static constexpr int kReloadRetry = 100;
    QPointer<TNewElementMenuFrame> FNewElementMenu;
    bool FShown = false;
    bool FDestroyed = false;
    bool FCloseWhenIdle = false;  // the user agreed to close once the long works have ended
    bool FCloseAsked = false;     // the question about the running work is shown
    // The window manager's close while a modal window blocks this one (a dialog of a long work):
    // closed as any other close, asked as every close during a long work is (FormCloseQuery).
    std::unique_ptr<TBlockedCloseFilter> FBlockedClose;
    unsigned long long FRefusedStamp = 0;  // the time of the last press logged as refused
    // The project tree's width the user chose (its panel's drags), given back when the window grows.
    int FTreeWidth = 340;
    QSize FLastSize;
    bool FRestoringTree = false;
    void RestoreTreeWidth();
    bool FHadWindow = false;           // the window had its native window once
    bool FRestoringMaximized = false;  // a window made anew is being maximised again
    int FRestoreRefusals = 0;
    // Held from a login dialog's opening until its project's tree is there (see ExecuteLoginDialog);
    // whether a project was chosen in the dialog last opened.
    std::unique_ptr<TMainFormHold> FProjectHold;
    bool FProjectChosen = false;
    TTaskGuard FChecks;  // last: the project checks, which show their outcome here
};

}  // namespace cvp
