#pragma once
// `TBuildingTreeFrame`: the open project's buildings, floor marks and rooms, only those rooms that
// require a TK variant, each node with a tick box. The tree loads once the frame is first shown:
// the owner's preload runs on the thread pool behind a waiting indicator, then the nodes are added
// on the UI thread. The frame waits for its load task before it goes.
#include "planner/kit/CvP.Common.SearchTree.h"
#include "platform/TaskGuard.h"

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>

class QLabel;

namespace cvp {

class TCvPBuilding;
class TCvPBuildingOwner;
class TCvPObject;
class TCvPProject;
class TMessageReceiver;
struct TPostedMessage;

using TTreePreloadHandler = std::function<void()>;

class TBuildingTreeFrame : public TSearchTreeFrame {
    Q_OBJECT
public:
    static constexpr uint32_t WM_BUILDINGTREE_LOAD = 1105;    // WM_USER + 81
    static constexpr uint32_t WM_BUILDINGTREE_LOADED = 1033;  // WM_USER + 9
    static constexpr int ImageBuilding = 1;
    static constexpr int ImageFloor = 2;
    static constexpr int ImageRoom = 3;

    explicit TBuildingTreeFrame(QWidget* parent = nullptr);
    ~TBuildingTreeFrame() override;

    // The project whose buildings are shown (the open project); not owned.
    void SetProject(TCvPProject* project) { FProject = project; }
    TCvPProject* Project() const { return FProject; }
    // Work done on the loading thread before the tree is built; set before the frame is shown.
    void SetOnPreloadData(TTreePreloadHandler handler) { FOnPreloadData = std::move(handler); }
    bool CancelLoading() const;
    // True stops the load: a task not begun does not run, a running one stops at its next test.
    void SetCancelLoading(bool value);
    // True from the start of a load until its nodes are in the tree (or it failed).
    bool Loading() const { return FTask.valid(); }
    // Blocks until the load task has ended (the calls it posted run meanwhile unless it was cancelled).
    void WaitForLoadTask();
    const std::string& LoadingError() const { return FLoadingError; }

    // The model object of a node (building, floor or room), or null.
    static TCvPObject* NodeObject(const QTreeWidgetItem* node);

    // After a tick changed (the nodes below and above it already updated).
    std::function<void()> OnCheckChanged;

    QWidget* WaitPanel = nullptr;
    QLabel* WaitLabel = nullptr;
    QLabel* WaitImage = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct TLoadState {
        std::atomic<bool> Cancel{false};
    };
    void OnMessage(const TPostedMessage& message);
    void Build();
    void Loaded(bool failed);
    void BuildBuilding(QTreeWidgetItem* AParent, TCvPBuildingOwner* ABuilding);
    QTreeWidgetItem* AddBuilding(QTreeWidgetItem* AParent, TCvPBuilding* ABuilding);
    void CascadeCheck(QTreeWidgetItem* node);
    QTreeWidgetItem* AddNode(QTreeWidgetItem* AParent, const std::string& AText, int AImage, TCvPObject* AObject);

    TCvPProject* FProject = nullptr;
    TTreePreloadHandler FOnPreloadData;
    std::shared_ptr<TLoadState> FState;
    std::future<void> FTask;
    std::string FLoadingError;
    std::shared_ptr<TMessageReceiver> FReceiver;
    bool FLoadRequested = false;
    bool FCascading = false;
    TTaskGuard FTasks;  // last: the load ends before the frame it fills goes
};

// True when a floor of the building, or of one of its parts, has a room that requires a TK variant.
bool HasRequiredRooms(TCvPBuilding* ABuilding);

}  // namespace cvp
