#pragma once
// Page 5 of the batch TK wizard: runs the creation on its first visit, then shows the result; the
// wizard cannot close while the run is in progress.
#include "planner/views/CvP.GUI.BatchTKWizardFrame.h"

#include <QPointer>

#include <memory>

namespace cvp {

class TBatchTKFinishProcessFrame;
class TBatchTKFinishResultFrame;
class TMessageReceiver;

class TBatchTKWizardFinishFrame : public TBatchTKWizardFrame {
    Q_OBJECT
public:
    static constexpr uint32_t WM_PROCESS_DONE = 1026;  // WM_USER + 2

    explicit TBatchTKWizardFinishFrame(QWidget* parent = nullptr);
    void Load() override;
    bool CanCloseWizard() override;

    TBatchTKFinishProcessFrame* Process() const;
    TBatchTKFinishResultFrame* Result() const { return FResult; }

private:
    void ProcessDone();
    QPointer<TBatchTKFinishProcessFrame> FProcess;
    TBatchTKFinishResultFrame* FResult = nullptr;
    std::shared_ptr<TMessageReceiver> FReceiver;
    bool FStarted = false;
};

}  // namespace cvp
