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
    // parentForm: the main window the boxes open over, and the file dialogs when no window of the
    // program is active (none: on the screen).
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
                                              const std::string& initialPath, const std::string& defaultExt) override;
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

// The window a dialog asked for now belongs to and opens above: the modal dialog or the window
// that is active (the one the user clicked in), else fallback.
QWidget* AskingWindow(QWidget* fallback);

// The save dialog of the program, over the asking window (AskingWindow(fallback)), its filter's
// descriptions translated: the file's full path as it is to be written, its default extension given
// by rule before the dialog asks about replacing an existing file; none when cancelled.
std::optional<std::string> RunSaveFileDialog(QWidget* fallback, const std::string& title, const std::string& filter,
                                             const std::string& initialPath, const std::string& defaultExt,
                                             TDefaultExtension rule = TDefaultExtension::AddWhenMissing);

// The Qt form of a filter "Описание (*.ext)|*.ext|...": "Описание (*.ext);;...", each pattern
// list (";"-separated) in parentheses unless the description holds them already.
QString QtFileFilter(const std::string& filter);

}  // namespace cvp
