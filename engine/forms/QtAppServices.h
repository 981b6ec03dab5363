#pragma once
// The Qt sides of the engine's user-interface and clock seams, as a program with windows installs
// them: message boxes, questions and file dialogs over the active window, a progress window, the
// event loop, and timers on the Qt event loop.
#include "engine/app/seams/AppUi.h"
#include "engine/app/seams/Clock.h"

#include <QPointer>

#include <memory>

class QProgressDialog;
class QWidget;

namespace cvp {

class TQtAppUi final : public IAppUi {
public:
    TQtAppUi();
    ~TQtAppUi() override;
    void ShowMessage(TMessageKind kind, const std::string& caption, const std::string& text) override;
    TMessageAnswer Ask(const std::string& caption, const std::string& text, bool withCancel) override;
    std::optional<std::string> OpenFileDialog(const std::string& title, const std::string& filter,
                                              const std::string& initialPath) override;
    std::optional<std::string> SaveFileDialog(const std::string& title, const std::string& filter,
                                              const std::string& initialPath) override;
    void ShowProgress(const std::string& text, double minimum, double maximum, bool showPercent) override;
    void SetProgress(double position) override;
    void HideProgress() override;
    void ProcessEvents() override;

private:
    QPointer<QProgressDialog> FProgress;
    double FMin = 0, FMax = 0;
};

// The engine's filter text "Описание (*.ext)|*.ext|..." as a Qt filter list "Описание (*.ext);;...".
std::string QtFileFilter(const std::string& engineFilter);

class TQtClock final : public IClock {
public:
    double Now() const override;
    std::unique_ptr<ITimer> CreateTimer() override;
};

}  // namespace cvp
