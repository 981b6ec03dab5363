#pragma once
// `TFlowFillUnmountDialog`: before a flow fill, lists every engineering system and system type that
// the elements of the TK variant's room link to, lets the user tick those whose elements stay in
// place, and writes the ticked objects into the fill options' `Unmount` record. The room is walked
// on the shared pool; rows are added on the UI thread, which waits in slices meanwhile.
#include "planner/kit/CvP.Common.BaseForm.h"
#include "platform/TaskGuard.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace cvp {

class ITavFlow;
class TCvPTKFlow;
class TCvPTKFlowFillProperties;
class TFlowFillUnmountDialog;
class TQsObject;

struct TFlowFillUnmountEvents {
    using TEvent = std::function<void(TFlowFillUnmountDialog* Sender)>;
    TEvent OnSuccess;
    TEvent OnCancel;
    static TFlowFillUnmountEvents Create(TEvent AOnSuccess, TEvent AOnCancel) {
        return {std::move(AOnSuccess), std::move(AOnCancel)};
    }
};

class TFlowFillUnmountDialog : public TCommonCvPBaseForm {
    Q_OBJECT
public:
    // Opens the dialog for the TK variant and returns once its tree is built; the dialog stays open.
    // The same TK variant again only brings it forward (ticks kept) with the new events and options.
    // An error of the walk reaches the caller.
    static void Execute(TCvPTKFlow* ATKFlow, TCvPTKFlowFillProperties* AProperties, TFlowFillUnmountEvents AEvents);
    // The open dialog, if any.
    static TFlowFillUnmountDialog* Instance();

    ~TFlowFillUnmountDialog() override;

    TCvPTKFlowFillProperties* Properties() const { return FProperties; }
    ITavFlow* Flow() const { return FFlow.get(); }
    QTreeWidget* View() const { return FView; }
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QWidget* pnlProgress = nullptr;
    bool TaskCompleted() const { return FTaskCompleted; }

    void btnOkClick();
    void btnCancelClick();
    // Toggles the check of the focused row.
    void ViewClick();

protected:
    void done(int result) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    explicit TFlowFillUnmountDialog(QWidget* owner);
    void Open(TCvPTKFlow* ATKFlow);
    void AddGroup(const std::string& alias);
    // The walk below parent (pool thread); false once cancelled.
    bool Add(TTaskToken& token, TQsObject* parent);
    void AddNode(const std::string& alias, TQsObject* object);
    void SaveChoice();
    // Ends the walk and, unless the choice was taken, sends the cancel (once).
    void Finish();
    std::vector<TQsObject*> TickedObjects(const std::string& alias) const;

    bool FSuccess = false;
    TFlowFillUnmountEvents FEvents;
    std::shared_ptr<ITavFlow> FFlow;
    TCvPTKFlow* FTKFlow = nullptr;
    TCvPTKFlowFillProperties* FProperties = nullptr;
    bool FTaskCompleted = true;
    bool FFinished = false;
    // Attribute alias (GUID text) of each group, in the order of the rows.
    std::vector<std::pair<std::string, QTreeWidgetItem*>> FGroupRows;
    std::map<std::string, QTreeWidgetItem*> FGroups;  // while a build runs
    std::map<std::string, QTreeWidgetItem*> FNodes;   // while a build runs
    QTreeWidget* FView = nullptr;
    QLabel* imgProgress = nullptr;
    TTaskGuard FTasks;  // last: the walk ends before the members it uses go
};

}  // namespace cvp
