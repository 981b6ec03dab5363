#include "engine/views/QtAppUi.h"

#include "engine/views/FormTrack.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace cvp {

TQtAppUi::TQtAppUi(QWidget* parentForm) : FParentForm(parentForm) {}

TQtAppUi::~TQtAppUi() = default;

void TQtAppUi::ShowMessage(TMessageKind kind, const std::string& caption, const std::string& text) {
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
        case TMessageKind::Information: icon = QMessageBox::Information; break;
        case TMessageKind::Warning: icon = QMessageBox::Warning; break;
        case TMessageKind::Error: icon = QMessageBox::Critical; break;
        case TMessageKind::Confirmation: icon = QMessageBox::Question; break;
    }
    QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok,
                    FParentForm.data());
    box.exec();
}

TMessageAnswer TQtAppUi::Ask(const std::string& caption, const std::string& text, bool withCancel) {
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel) buttons |= QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption), QString::fromStdString(text), buttons,
                    FParentForm.data());
    box.setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::No);
    switch (box.exec()) {
        case QMessageBox::Yes: return TMessageAnswer::Yes;
        case QMessageBox::No: return TMessageAnswer::No;
        default: return withCancel ? TMessageAnswer::Cancel : TMessageAnswer::No;
    }
}

std::optional<std::string> TQtAppUi::OpenFileDialog(const std::string& title, const std::string& filter,
                                                    const std::string& initialPath) {
    const QString name = QFileDialog::getOpenFileName(FParentForm.data(), QString::fromStdString(title),
                                                      QString::fromStdString(initialPath), QtFileFilter(filter));
    if (name.isEmpty()) return std::nullopt;
    return name.toStdString();
}

std::vector<std::string> TQtAppUi::OpenFilesDialog(const std::string& title, const std::string& filter,
                                                   const std::string& initialPath) {
    std::vector<std::string> out;
    for (const QString& name : QFileDialog::getOpenFileNames(FParentForm.data(), QString::fromStdString(title),
                                                             QString::fromStdString(initialPath), QtFileFilter(filter)))
        out.push_back(name.toStdString());
    return out;
}

std::optional<std::string> TQtAppUi::SaveFileDialog(const std::string& title, const std::string& filter,
                                                    const std::string& initialPath) {
    const QString name = QFileDialog::getSaveFileName(FParentForm.data(), QString::fromStdString(title),
                                                      QString::fromStdString(initialPath), QtFileFilter(filter));
    if (name.isEmpty()) return std::nullopt;
    return name.toStdString();
}

void TQtAppUi::ShowProgress(const std::string& text, double minimum, double maximum, bool showPercent) {
    if (!FTrack) FTrack = std::make_unique<TFormTrack>();
    FTrack->ShowTrack(text, minimum, maximum, showPercent);
}

void TQtAppUi::SetProgress(double position) {
    if (FTrack && FTrack->isVisible()) FTrack->SetTrackPosition(position);
}

void TQtAppUi::HideProgress() {
    if (FTrack) FTrack->HideTrack();
}

void TQtAppUi::ProcessEvents() { QApplication::processEvents(); }

QString QtFileFilter(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString desc = parts[i].trimmed();
        const QString patterns = parts[i + 1].split(';', Qt::SkipEmptyParts).join(' ');
        out << (desc.contains('(') ? desc : desc + " (" + patterns + ")");
    }
    if (out.isEmpty() && !filter.empty()) out << QString::fromStdString(filter);
    return out.join(";;");
}

}  // namespace cvp
