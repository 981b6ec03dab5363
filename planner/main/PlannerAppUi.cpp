/*
 * Answers the engine's requests for messages, questions, file names and progress with Qt windows.
 * Messages and questions become styled dialogs, and a cancelled open dialog comes back as nullopt.
 * Progress goes through three calls in order: ShowProgress stores the range and creates the
 * dialog, SetProgress maps a position onto its steps, and HideProgress destroys it.
 */
#include "planner/main/PlannerAppUi.h"

#include "engine/views/QtAppUi.h"
#include "planner/kit/CvP.Common.BaseForm.h"
#include "planner/kit/StyledDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QProgressDialog>

#include <cmath>

namespace cvp {

namespace {

// "Описание (*.ext)|*.ext|..." as Qt's ";;" list of "Описание (*.ext)".
QString QtFilter(const std::string& filter) {
    // The parts alternate between description and pattern, so the loop takes them in pairs: "A
    // (*.a)|*.a|B|*.b" gives "A (*.a);;B (*.b)". A last part without a partner is dropped.
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        if (!name.contains(QLatin1Char('('))) name += QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
        out << name;
    }
    return out.join(QStringLiteral(";;"));
}

std::optional<std::string> Chosen(const QString& file) {
    // Qt returns an empty string when the user cancels.
    if (file.isEmpty()) return std::nullopt;
    return file.toStdString();
}

}  // namespace

// Defined here, where QProgressDialog is a complete type, because the unique_ptr member must be
// able to delete it.
TPlannerAppUi::TPlannerAppUi() = default;
TPlannerAppUi::~TPlannerAppUi() = default;

void TPlannerAppUi::ShowMessage(TMessageKind kind, const std::string& caption, const std::string& text) {
    const TStyledDialogIconType icon = kind == TMessageKind::Error     ? sditError
                                       : kind == TMessageKind::Warning ? sditWarning
                                                                       : sditNone;
    StyledMessageOk(caption.empty() ? "Уведомление" : caption, text, true, icon, sdatTalvir);
}

TMessageAnswer TPlannerAppUi::Ask(const std::string& caption, const std::string& text, bool withCancel) {
    const std::string title = caption.empty() ? "Вопрос" : caption;
    if (!withCancel)
        return StyledConfirmYesNo(title, text, sditConfirmation, true, sdatTalvir) ? TMessageAnswer::Yes
                                                                                   : TMessageAnswer::No;
    // With withCancel the same text is asked twice: OK leads on to the Yes/No question, and Cancel
    // ends at once.
    if (!StyledConfirmOkCancel(title, text, sditConfirmation, true, sdatTalvir)) return TMessageAnswer::Cancel;
    return StyledConfirmYesNo(title, text, sditConfirmation, true, sdatTalvir) ? TMessageAnswer::Yes
                                                                               : TMessageAnswer::No;
}

std::optional<std::string> TPlannerAppUi::OpenFileDialog(const std::string& title, const std::string& filter,
                                                         const std::string& initialPath) {
    return Chosen(QFileDialog::getOpenFileName(AskingWindow(ApplicationMainForm()), QString::fromStdString(title),
                                               QString::fromStdString(initialPath), QtFilter(filter)));
}

std::optional<std::string> TPlannerAppUi::SaveFileDialog(const std::string& title, const std::string& filter,
                                                         const std::string& initialPath,
                                                         const std::string& defaultExt) {
    return RunSaveFileDialog(ApplicationMainForm(), title, filter, initialPath, defaultExt);
}

void TPlannerAppUi::ShowProgress(const std::string& text, double minimum, double maximum, bool) {
    FMinimum = minimum;
    // An empty or reversed range becomes one unit wide, which keeps the divisor in SetProgress
    // from being zero: 5..5 turns into 5..6.
    FMaximum = maximum > minimum ? maximum : minimum + 1;
    // The null button text leaves the dialog without a Cancel button. A dialog left from an
    // earlier call is replaced.
    FProgress =
        std::make_unique<QProgressDialog>(QString::fromStdString(text), QString(), 0, 1000, ApplicationMainForm());
    FProgress->setMinimumDuration(0);
    FProgress->setValue(0);
    FProgress->show();
}

void TPlannerAppUi::SetProgress(double position) {
    // Without a dialog, before ShowProgress or after HideProgress, a position is ignored.
    if (!FProgress) return;
    // In the range 0..200, position 50 gives 0.25 and so step 250 of 1000; position 300 is held at
    // 1000.
    const double share = std::clamp((position - FMinimum) / (FMaximum - FMinimum), 0.0, 1.0);
    FProgress->setValue(static_cast<int>(std::lround(share * 1000)));
}

void TPlannerAppUi::HideProgress() { FProgress.reset(); }

// Event handlers run inside this call, so the caller's state may have changed when it returns.
void TPlannerAppUi::ProcessEvents() { QCoreApplication::processEvents(); }

}  // namespace cvp
