#pragma once
// `TProjectTreeFrame`: the loaded project as a tree in the main window's left panel. Each node
// carries a `TProjectNodeData` (kind, planner object, highlight flag). The first level is built
// when a project loads; every other level is filled on its first expansion by a pool task that
// loads the objects, lets the user decide about validation errors, and adds the nodes on the UI
// thread. Also: focus changes with their bus messages, node paths, locating a stored path,
// refresh of single nodes after the model changed, painting and the colour marker.
// Messages to the main window (2024, 2036, 2037) go to the receiver set with `SetMainReceiver`.
// A fill logs its start ("<fill's name> <node's path>") and its end ("TProjectTreeFrame.FillEnd
// <node's path>") before the main window is told.
#include "planner/kit/CvP.Common.SearchTree.h"
#include "planner/model/CvP.App.ProjectTypes.h"
#include "platform/TaskGuard.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QLabel;
class QTreeWidgetItem;

namespace cvp {

// An ARGB colour (the model's alpha colour).
using TTreeColor = uint32_t;

class TCvPBuilding;
class TCvPObject;
class TCvPProject;
class TCvPProjectTreeHighlighter;
class TCvPRoom;
class TMainFormHold;
class TMessageBus2;
class TMessageReceiver;
class TQsObject;
struct TQsAuthDisconnectNotify;
class TValidateProjectErrorTable;
struct TPostedMessage;
struct TProjectTreeRefresh;

// Window messages of the tree (to itself: 2044; from the main window: 2045, WParam the node).
namespace TreeMessage {
constexpr uint32_t RefreshFinish = 2044;
constexpr uint32_t ActivateNode = 2045;
}  // namespace TreeMessage

// Messages to the main window.
namespace MainMessage {
constexpr uint32_t Error = 2024;  // WParam 1 stop waiting, 2 close the login dialog
constexpr uint32_t ResetTree = 2029;
constexpr uint32_t LoadProject = 2035;
constexpr uint32_t LoadProjectFinish = 2036;
constexpr uint32_t FillFinish = 2037;
constexpr uint32_t AfterShow = 2038;
constexpr uint32_t FullCheck = 2039;
constexpr uint32_t LoginClosed = 2042;  // the login dialog closed (after the choice it posted)
constexpr uint32_t StartCheck = 2040;   // WParam the project, LParam the mode in bits 16-23
constexpr uint32_t AfterCheck = 2041;   // WParam the project, LParam outcome | mode << 16
constexpr uint32_t DockingChanged = 1157;
}  // namespace MainMessage

// A project was accepted (sent by the main window, received by the tree).
struct TEventChangeProject {
    TQsObject* Project = nullptr;
};
// Sent by the tree to the main window.
struct TEventTreeChangeFocusedNode {
    QTreeWidgetItem* Node = nullptr;
};
struct TEventTreeChangeBreadCrumb {
    QTreeWidgetItem* Node = nullptr;
};
struct TEventTreeChangeFlowColor {
    TTreeColor Color = 0;
    bool Highight = false;
    static TEventTreeChangeFlowColor Create(bool AHighLight, TTreeColor AColor) { return {AColor, AHighLight}; }
};
struct TEventTreeRefreshAll {
    uint8_t Value = 0;
};

enum TTreeViewMode { vmAll, vmTK };
enum TTreeUpdateMode { tumLoadProject, tumUpdateTree };

class TProjectTreeFrame;

// A path still to be found in the tree, elements separated by "\".
class TTreePath {
public:
    // reopenVariant: a TK variant that ends the path is focused (its frame comes back), as after
    // a reload; otherwise the walk stops before it.
    explicit TTreePath(std::string path, bool reopenVariant = false)
        : FPath(std::move(path)), FReopenVariant(reopenVariant) {}
    // One step below node; false when the walk ends here.
    bool Next(TProjectTreeFrame& tree, QTreeWidgetItem* node);
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
    bool FReopenVariant;
};

class TProjectTreeFrame : public TSearchTreeFrame {
    Q_OBJECT
public:
    enum class TErrorDialogResult { edrCancel, edrRepeat };
    enum class TTreeWaitMode { twmLoad, twmWait };
    static constexpr const char* kPlaceholder = "...";
    static constexpr const char* kNodeDataKey = "ProjectTree.Node";

    explicit TProjectTreeFrame(QWidget* parent = nullptr);
    ~TProjectTreeFrame() override;

    // Where 2024, 2036 and 2037 go; the window that the wait indicator disables.
    void SetMainReceiver(std::weak_ptr<TMessageReceiver> receiver) { FMainReceiver = std::move(receiver); }
    void SetMainWindow(QWidget* window) { FMainWindow = window; }
    // The project model the fills read (owned by the main window).
    void SetProject(TCvPProject* project) { FProject = project; }
    TCvPProject* Project() const { return FProject; }

    void FillRootTree();
    void UpdateTree(QTreeWidgetItem* node);
    void PrepareInterface();
    // Deletes every node (and its data) at once: before the model its nodes point to is freed.
    void ClearTree();
    void ResetInterface();
    void TreeWaitStart();
    void TreeWaitStop();
    void TreeWaitSetMode(TTreeWaitMode mode);

    TTreeViewMode ViewMode() const { return FViewMode; }
    void SetViewMode(TTreeViewMode mode) { FViewMode = mode; }
    const std::string& CurrentPath() const { return FCurrentPath; }
    TCvPObject* SelectedObj() const { return FSelectedObj; }
    TQsObject* ProjectObj() const { return FProjectObj; }
    TCvPProjectTreeHighlighter& Highlighter() { return *FHighlighter; }
    // A fill task is running.
    bool Busy() const;
    // Fill tasks started and not yet ended.
    int RunningFills() const;

    // --- nodes ---
    // Null when a child of parent has that text already.
    QTreeWidgetItem* AddTreeNode(QTreeWidgetItem* parent, const std::string& text, TProjectNodeType kind,
                                 bool hasChildren, TCvPObject* obj);
    // Deletes the node with its children and their data (and owned objects).
    void DeleteNode(QTreeWidgetItem* node);
    void DeleteChildren(QTreeWidgetItem* node);
    void RemovePlaceholder(QTreeWidgetItem* node);
    static bool HasPlaceholder(const QTreeWidgetItem* node);
    static int NodeImageIndex(int kind);
    // Where a node's text starts in its row: right of its image (drawn at x = the row height), or at
    // the image's place when the node has none.
    static int NodeTextOffset(const TImageList* images, int imageIndex, int rowHeight);
    static TProjectNodeData* NodeData(const QTreeWidgetItem* node);
    static TCvPObject* NodeObject(const QTreeWidgetItem* node);
    static std::string NodeText(const QTreeWidgetItem* node);
    static std::string GetTreePathByNode(const QTreeWidgetItem* node, char separator);
    static QTreeWidgetItem* GetRoomTreeNodeByNode(QTreeWidgetItem* node);
    static QTreeWidgetItem* FindFirstNodeOfKind(QTreeWidgetItem* node, TProjectNodeType kind);
    static TCvPBuilding* GetBuildingObjByNode(QTreeWidgetItem* node);
    static TCvPRoom* GetRoomObjByNode(QTreeWidgetItem* node);
    // The node an object's information-system object points to, when it is still in this tree.
    QTreeWidgetItem* NodeOfObject(const TCvPObject* obj) const;
    // Whether the node (with data) is still in the tree.
    bool ContainsNode(QTreeWidgetItem* node) const { return NodeAlive(node); }
    // The invisible root.
    QTreeWidgetItem* RootNode() const;

    // Focus (null: none); fires the focus change when it differs.
    void FocusNode(QTreeWidgetItem* node);
    QTreeWidgetItem* FocusedNode() const;
    // Expands the node (starting its fill) as the user's click would.
    void ExpandNode(QTreeWidgetItem* node);
    void Locate(const std::string& path, bool reopenVariant = false);
    bool Locating() const { return static_cast<bool>(FLocate); }
    void ApplyTKFilter();

    // The decision about a fill's validation errors; the default asks the user (one error: the link
    // dialog, more: the error table).
    std::function<TErrorDialogResult(TValidateProjectErrorTable&)> OnFillErrors;
    TErrorDialogResult HandleFillErrors(TValidateProjectErrorTable& errors);

    // The colour marker of the focused waste-flow or TK-variant node at a point of the viewport.
    bool HitColorMarker(const QPoint& pos) const;
    void ColorSelected(TTreeColor color);
    // Told of each node as it goes, with the object that goes with it (nullptr when the model keeps
    // it): whoever keeps the node lets it go.
    std::function<void(QTreeWidgetItem* node, TCvPObject* ownObject)> OnNodeFreed;

    // The colour popup: its maker may be replaced (the default one is the kit's colour dialog).
    std::function<void(const QPoint& screenPos, std::function<void(TTreeColor)> chosen)> OnShowColorPopup;

    // Shown while no project is loaded: the picture and the caption "ЦИМ...".
    QWidget* pnlEmpty = nullptr;
    QLabel* imgEmpty = nullptr;
    QLabel* lblTav = nullptr;
    QWidget* WaitPanel = nullptr;
    QLabel* WaitLabel = nullptr;

    // Fills, named after their level; public for the refresh and for tests.
    void TreeFill_Root(QTreeWidgetItem* node, TTreeUpdateMode mode);
    void TreeFill_Node(QTreeWidgetItem* node);
    // The fill of each kind of node that has one (TreeFill_Node looks the kind up).
    struct TFillKind;
    static const std::map<TProjectNodeType, TFillKind>& FillKinds();
    static const char* FillName(TProjectNodeType kind);
    void TreeFill_Solutions(QTreeWidgetItem* node);
    void TreeFill_Building(QTreeWidgetItem* node);
    void TreeFill_BuildingSolution(QTreeWidgetItem* node);
    void TreeFill_TTSSolutions(QTreeWidgetItem* node);
    void TreeFill_FloorMark(QTreeWidgetItem* node);
    void TreeFill_Room(QTreeWidgetItem* node);
    void TreeFill_SectionsTK(QTreeWidgetItem* node);
    void TreeFill_SectionsTKDemountElem(QTreeWidgetItem* node);
    void TreeFill_SectionTK(QTreeWidgetItem* node);

    // Deliveries of the tree's own window messages.
    void OnMessage(const TPostedMessage& message);
    std::weak_ptr<TMessageReceiver> Receiver() const { return FReceiver; }

    void ViewExpanded(QTreeWidgetItem* node);
    void ViewFocusedNodeChanged(QTreeWidgetItem* node);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct TFillShared;
    void ChangeProjectName(TMessageBus2& bus, const TEventChangeProject& msg);
    void QsDisconnect(TMessageBus2& bus, const TQsAuthDisconnectNotify& msg);
    void ResponseProjectTreeRefresh(TMessageBus2& bus, const TProjectTreeRefresh& msg);
    void ResponseTreeFinish();
    // Keeps the user's place ("LastProjectNode") at once, for the next start and login; a path
    // being located and an empty tree are no choice of the user.
    void KeepCurrentPath();
    void ChangeActiveNodeFromOutside(QTreeWidgetItem* node);
    void AddBuildingNode(QTreeWidgetItem* parent, TCvPBuilding* building);
    void PostMain(uint32_t msg, intptr_t wParam = 0, intptr_t lParam = 0);
    // Runs a level's fill: load (on the pool, with the validation loop when validate is set), then add.
    void RunFill(QTreeWidgetItem* node, const char* name, bool deleteAll,
                 std::function<std::function<void()>(TValidateProjectErrorTable*)> load, bool validate);
    bool NodeAlive(QTreeWidgetItem* node) const;
    void FreeNodeData(QTreeWidgetItem* node);
    void CenterEmpty();
    void PaintItem(QPainter& painter, const QRect& rect, QTreeWidgetItem* node) const;

    std::shared_ptr<TMessageReceiver> FReceiver;
    std::weak_ptr<TMessageReceiver> FMainReceiver;
    std::shared_ptr<TFillShared> FShared;
    QWidget* FMainWindow = nullptr;
    TCvPProject* FProject = nullptr;
    TCvPObject* FTempCvPObj = nullptr;
    TQsObject* FProjectObj = nullptr;
    std::string FCurrentPath;
    TCvPObject* FSelectedObj = nullptr;
    QTreeWidgetItem* FLastFocused = nullptr;
    TTreeViewMode FViewMode = vmAll;
    std::unique_ptr<TTreePath> FLocate;
    std::unique_ptr<TCvPProjectTreeHighlighter> FHighlighter;
    std::unique_ptr<TMainFormHold> FWaitHold;  // the main window is disabled while the tree waits
    bool FInFocusChange = false;
    TTaskGuard FFills;  // last: the fills end before the nodes and the frame they reach go
};

}  // namespace cvp
