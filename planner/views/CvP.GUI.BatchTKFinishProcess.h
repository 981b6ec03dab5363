#pragma once
// `TBatchTKFinishProcessFrame`: the batch run. For each room in turn a pool task creates the TK
// variant, fills it and creates its technological map, while the UI thread shows the rooms' and the
// current fill's progress. Stopping the run undoes it: the TK variants and maps made so far are
// deleted. Model lists change on the UI thread only; the flow fill runs on the task.
#include "platform/TaskGuard.h"

#include <QFrame>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QProgressBar;

namespace cvp {

class IWizardDialog;
class TBatchTKProperties;
class TCvPTKFlow;
class TCvPTechnologicalMap;
class TFlowfillSummary;
class TMessageReceiver;
struct TPostedMessage;

class TBatchTKFinishProcessFrame : public QFrame {
    Q_OBJECT
public:
    static constexpr uint32_t WM_START_PROCESS = 1025;  // WM_USER + 1
    static constexpr uint32_t WM_UNDO_PROCESS = 1026;   // WM_USER + 2

    explicit TBatchTKFinishProcessFrame(QWidget* parent = nullptr);
    ~TBatchTKFinishProcessFrame() override;

    // Prepares the run and posts its start; returns at once. The completion is called with the
    // frame when the run (or its undo) has ended.
    void Run(IWizardDialog* AWizard, TBatchTKProperties* AProperties, std::function<void()> AOnComplete);

    QLabel* lbCancel = nullptr;
    QLabel* lbCreateDesc = nullptr;
    QLabel* lbCreateDescSite = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* lbTemplateName = nullptr;
    QLabel* lbCurrent = nullptr;
    QProgressBar* barCurrent = nullptr;
    QLabel* lbCurrentProgress = nullptr;

    // The TK variants and maps made by this run, in creation order.
    const std::vector<TCvPTKFlow*>& Flows() const { return FFlows; }
    const std::vector<TCvPTechnologicalMap*>& Maps() const { return FMaps; }

private:
    void OnMessage(const TPostedMessage& message);
    void StartProcess();
    void UndoProcess();
    void CreateForRoom(TTaskToken& token, std::size_t i);
    void ShowFillProgress(int progress, const QString& text);
    void SetPercent(int position, int maximum);

    IWizardDialog* FWizard = nullptr;
    TBatchTKProperties* FProperties = nullptr;
    std::function<void()> FOnComplete;
    std::vector<TCvPTKFlow*> FFlows;
    std::vector<TCvPTechnologicalMap*> FMaps;
    std::unique_ptr<TFlowfillSummary> FSummary;
    std::shared_ptr<TMessageReceiver> FReceiver;
    std::atomic<bool> FCanceled{false};  // the wizard's flag, as the pool task reads it
    TTaskGuard FTasks;                   // last: the room's task ends before the members it uses go
};

}  // namespace cvp
