#pragma once
// The engine's user-interface seam in the planner: messages and questions in the planner's styled
// dialogs, the engine's file dialogs over the asking window, a progress dialog, and the Qt event loop.
#include "engine/app/seams/AppUi.h"

#include <memory>

class QProgressDialog;

namespace cvp {

class TPlannerAppUi final : public IAppUi {
public:
    TPlannerAppUi();
    ~TPlannerAppUi() override;
    void ShowMessage(TMessageKind kind, const std::string& caption, const std::string& text) override;
    TMessageAnswer Ask(const std::string& caption, const std::string& text, bool withCancel) override;
    std::optional<std::string> OpenFileDialog(const std::string& title, const std::string& filter,
                                              const std::string& initialPath) override;
    std::optional<std::string> SaveFileDialog(const std::string& title, const std::string& filter,
                                              const std::string& initialPath, const std::string& defaultExt) override;
    void ShowProgress(const std::string& text, double minimum, double maximum, bool showPercent) override;
    void SetProgress(double position) override;
    void HideProgress() override;
    void ProcessEvents() override;

private:
    std::unique_ptr<QProgressDialog> FProgress;
    double FMinimum = 0;
    double FMaximum = 100;
};

}  // namespace cvp
