#pragma once
// The user-interface seam of the engine on Qt: message boxes and questions over the main window,
// the file dialogs (their filters' descriptions translated, the files' dates written as in Russian
// whatever the process's locale), the progress window (one TFormTrack, made on first use and kept) and the
// message loop. The program gives it to the application object (TAppServices::Ui).
#include "engine/app/seams/AppUi.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace cvp {

class TFormTrack;

class TQtAppUi final : public IAppUi {
public:
    // parentForm: the main window the boxes and dialogs open over (none: on the screen).
    explicit TQtAppUi(QWidget* parentForm = nullptr);
    ~TQtAppUi() override;
    void SetParentForm(QWidget* parentForm) { FParentForm = parentForm; }

    void ShowMessage(TMessageKind kind, const std::string& caption, const std::string& text) override;
    TMessageAnswer Ask(const std::string& caption, const std::string& text, bool withCancel) override;
    std::optional<std::string> OpenFileDialog(const std::string& title, const std::string& filter,
                                              const std::string& initialPath) override;
    std::vector<std::string> OpenFilesDialog(const std::string& title, const std::string& filter,
                                             const std::string& initialPath) override;
    std::optional<std::string> SaveFileDialog(const std::string& title, const std::string& filter,
                                              const std::string& initialPath) override;
    void ShowProgress(const std::string& text, double minimum, double maximum, bool showPercent) override;
    void SetProgress(double position) override;
    void HideProgress() override;
    void ProcessEvents() override;

    // The progress window; null until the first ShowProgress.
    TFormTrack* Track() const { return FTrack.get(); }

private:
    QPointer<QWidget> FParentForm;
    std::unique_ptr<TFormTrack> FTrack;
};

// The Qt form of a filter "Описание (*.ext)|*.ext|...": "Описание (*.ext);;...", each pattern
// list (";"-separated) in parentheses unless the description holds them already.
QString QtFileFilter(const std::string& filter);

}  // namespace cvp
