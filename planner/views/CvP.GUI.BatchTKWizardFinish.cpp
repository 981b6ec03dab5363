#include "planner/views/CvP.GUI.BatchTKWizardFinish.h"

#include "infrastructure/CvLogs.h"
#include "infrastructure/MessageBus2.h"
#include "planner/model/CvP.App.MessageBusObj.h"
#include "planner/views/CvP.GUI.BatchTK.h"
#include "planner/views/CvP.GUI.BatchTKFinishProcess.h"
#include "planner/views/CvP.GUI.BatchTKFinishResult.h"
#include "platform/Dispatcher.h"

#include <QVBoxLayout>

namespace cvp {

TBatchTKWizardFinishFrame::TBatchTKWizardFinishFrame(QWidget* parent) : TBatchTKWizardFrame(parent, nullptr) {
    FReceiver = std::make_shared<TMessageReceiver>([this](const TPostedMessage& m) {
        if (m.Msg == WM_PROCESS_DONE) ProcessDone();
    });
}

TBatchTKFinishProcessFrame* TBatchTKWizardFinishFrame::Process() const { return FProcess.data(); }

bool TBatchTKWizardFinishFrame::CanCloseWizard() {
    if (FProcess.isNull()) return true;
    // Escape and the close box while the run goes on ask to stop it, as "Отмена" does: the run
    // asks the user before its next room and closes the wizard once it is undone.
    Wizard()->SetCanceled(true);
    return false;
}

void TBatchTKWizardFinishFrame::Load() {
    TBatchTKWizardFrame::Load();
    if (FStarted) return;
    FStarted = true;
    FProcess = new TBatchTKFinishProcessFrame(this);
    Body()->addWidget(FProcess, 1);
    MessageBus().Send(TCvPFlowFillStart{});
    std::weak_ptr<TMessageReceiver> to = FReceiver;
    FProcess->Run(Wizard(), &GetProperties(), [to] { Dispatcher().PostMessage(to, WM_PROCESS_DONE); });
}

void TBatchTKWizardFinishFrame::ProcessDone() {
    if (auto cancel = Wizard()->GetButton(TWizardButton::wbCancel)) {
        cancel->SetCaption("Готово");
        cancel->SetModalResult(mrOk);
    }
    setUpdatesEnabled(false);
    delete FProcess.data();
    FResult = new TBatchTKFinishResultFrame(this);
    Body()->addWidget(FResult, 1);
    FResult->Open(GetProperties());
    setUpdatesEnabled(true);
    const int made = GetProperties().Journal().SuccessCount();
    Log::Debug("TBatchTKWizardFinishFrame.ProcessDone", std::to_string(made));
    // the tree is reloaded once the wizard has closed (it holds objects of the project model)
    if (made > 0) MessageBus().Send(TProjectTreeRefresh::Create(nullptr));
}

}  // namespace cvp
