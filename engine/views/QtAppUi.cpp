#include "engine/views/QtAppUi.h"

#include "engine/views/FormTrack.h"

#include "infrastructure/uloc.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QStringList>
#include <QStyle>
#include <QTreeView>

namespace cvp {

namespace {

// The files' dates of a file dialog as a Russian user reads them, whatever the process's locale.
class TRussianDates final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        if (index.column() == DateColumn && role == Qt::DisplayRole)
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel()))
                return QLocale(QLocale::Russian, QLocale::Russia)
                    .toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
    static constexpr int DateColumn = 3;  // of QFileSystemModel
};

// The filter with each description in the user's language.
std::string LocalizedFilter(const std::string& filter) {
    std::string out;
    std::size_t from = 0;
    for (int part = 0; from <= filter.size(); ++part) {
        const std::size_t bar = std::min(filter.find('|', from), filter.size());
        const std::string text = filter.substr(from, bar - from);
        if (part > 0) out += '|';
        out += part % 2 == 0 ? LocStrings().L(text) : text;
        from = bar + 1;
    }
    return out;
}

// A file dialog whose save mode gives the name typed its default extension before QFileDialog's
// own check asks about replacing an existing file of that name.
class TFileDialog final : public QFileDialog {
public:
    TFileDialog(QWidget* parent, const QString& title, const QString& filter, std::string defaultExt,
                TDefaultExtension rule)
        : QFileDialog(parent, title, QString(), filter), FDefaultExt(std::move(defaultExt)), FRule(rule) {
        // the same rule where a native dialog takes the name
        if (FRule == TDefaultExtension::AddWhenMissing) setDefaultSuffix(QString::fromStdString(FDefaultExt));
    }

    void accept() override {
        if (acceptMode() == AcceptSave && !FDefaultExt.empty()) {
            const QStringList typed = selectedFiles();
            if (typed.size() == 1) {
                const QString named =
                    QString::fromStdString(WithDefaultExtension(typed.front().toStdString(), FDefaultExt, FRule));
                if (named != typed.front())
                    if (auto* edit = findChild<QLineEdit*>("fileNameEdit")) edit->setText(named);
            }
        }
        QFileDialog::accept();
    }

private:
    std::string FDefaultExt;
    TDefaultExtension FRule;
};

// A file dialog: open one or several existing files, or save one; starting in the initial path's
// folder with its file name chosen. The files chosen, none when cancelled.
QStringList RunFileDialog(QWidget* parent, const std::string& title, const std::string& filter,
                          const std::string& initialPath, QFileDialog::AcceptMode accept, QFileDialog::FileMode mode,
                          const std::string& defaultExt = {},
                          TDefaultExtension rule = TDefaultExtension::AddWhenMissing) {
    TFileDialog dialog(AskingWindow(parent), QString::fromStdString(title), QtFileFilter(LocalizedFilter(filter)),
                       defaultExt, rule);
    dialog.setAcceptMode(accept);
    dialog.setFileMode(mode);
    dialog.setProxyModel(new TRussianDates(&dialog));
    // The date column as wide as a date and time.
    if (auto* view = dialog.findChild<QTreeView*>("treeView")) {
        const QString sample = QLocale(QLocale::Russian, QLocale::Russia)
                                   .toString(QDateTime(QDate(2000, 12, 28), QTime(20, 58)), QLocale::ShortFormat);
        const int margins = 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 8;
        view->header()->resizeSection(TRussianDates::DateColumn,
                                      view->fontMetrics().horizontalAdvance(sample) + margins);
    }
    const QFileInfo initial(QString::fromStdString(initialPath));
    if (!initialPath.empty()) {
        if (initial.isDir()) {
            dialog.setDirectory(initial.absoluteFilePath());
        } else {
            if (initial.absoluteDir().exists()) dialog.setDirectory(initial.absolutePath());
            dialog.selectFile(initial.fileName());
        }
    }
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

}  // namespace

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
    const QStringList names = RunFileDialog(FParentForm.data(), title, filter, initialPath, QFileDialog::AcceptOpen,
                                            QFileDialog::ExistingFile);
    if (names.isEmpty() || names.front().isEmpty()) return std::nullopt;
    return names.front().toStdString();
}

std::vector<std::string> TQtAppUi::OpenFilesDialog(const std::string& title, const std::string& filter,
                                                   const std::string& initialPath) {
    std::vector<std::string> out;
    for (const QString& name : RunFileDialog(FParentForm.data(), title, filter, initialPath, QFileDialog::AcceptOpen,
                                             QFileDialog::ExistingFiles))
        out.push_back(name.toStdString());
    return out;
}

std::optional<std::string> TQtAppUi::SaveFileDialog(const std::string& title, const std::string& filter,
                                                    const std::string& initialPath, const std::string& defaultExt) {
    return RunSaveFileDialog(FParentForm.data(), title, filter, initialPath, defaultExt);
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

QWidget* AskingWindow(QWidget* fallback) {
    QWidget* asking = QApplication::activeModalWidget();
    if (!asking) asking = QApplication::activeWindow();
    if (asking && (asking->windowType() == Qt::Popup || asking->windowType() == Qt::ToolTip)) asking = nullptr;
    return asking ? asking->window() : fallback;
}

std::optional<std::string> RunSaveFileDialog(QWidget* parent, const std::string& title, const std::string& filter,
                                             const std::string& initialPath, const std::string& defaultExt,
                                             TDefaultExtension rule) {
    const QStringList names = RunFileDialog(parent, title, filter, initialPath, QFileDialog::AcceptSave,
                                            QFileDialog::AnyFile, defaultExt, rule);
    if (names.isEmpty() || names.front().isEmpty()) return std::nullopt;
    return names.front().toStdString();
}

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
