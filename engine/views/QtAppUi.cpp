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
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QTreeView>
#include <QWindow>

#include <algorithm>

namespace cvp {

namespace {

// The columns of a file dialog as a Russian user reads them, whatever the process's locale and
// the system's translations: sizes in Russian units, kinds in Russian words, dates as in Russia.
class TRussianColumns final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole)
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
                const QModelIndex source = mapToSource(index);
                switch (index.column()) {
                    case SizeColumn: return files->isDir(source) ? QString() : SizeText(files->size(source));
                    case TypeColumn: return TypeText(files->fileInfo(source));
                    case DateColumn: return Russian().toString(files->lastModified(source), QLocale::ShortFormat);
                    default: break;
                }
            }
        return QIdentityProxyModel::data(index, role);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) switch (section) {
                case NameColumn: return QString::fromUtf8("Имя");
                case SizeColumn: return QString::fromUtf8("Размер");
                case TypeColumn: return QString::fromUtf8("Тип");
                case DateColumn: return QString::fromUtf8("Изменен");
                default: break;
            }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
    static QLocale Russian() { return QLocale(QLocale::Russian, QLocale::Russia); }
    static QString SizeText(qint64 bytes) {
        static const char* const units[] = {"Б", "КБ", "МБ", "ГБ", "ТБ"};
        double v = static_cast<double>(bytes);
        int u = 0;
        while (v >= 1024 && u < 4) {
            v /= 1024;
            ++u;
        }
        return (u == 0 ? Russian().toString(bytes) : Russian().toString(v, 'f', 1)) + " " + QString::fromUtf8(units[u]);
    }
    static QString TypeText(const QFileInfo& info) {
        if (info.isDir()) return QString::fromUtf8("Папка");
        const QString ext = info.suffix();
        return ext.isEmpty() ? QString::fromUtf8("Файл") : QString::fromUtf8("Файл ") + ext.toLower();
    }
    static constexpr int NameColumn = 0, SizeColumn = 1, TypeColumn = 2, DateColumn = 3;  // of QFileSystemModel
};

// Gives the keyboard back to the window that was active when it was made (a dialog's closing
// otherwise leaves it with its parent, the main window), and raises it over that parent.
class TKeepActiveWindow {
public:
    TKeepActiveWindow() : FWindow(QApplication::activeWindow()) {}
    ~TKeepActiveWindow() {
        if (!FWindow || !FWindow->isVisible()) return;
        FWindow->raise();
        FWindow->activateWindow();
    }
    TKeepActiveWindow(const TKeepActiveWindow&) = delete;
    TKeepActiveWindow& operator=(const TKeepActiveWindow&) = delete;

private:
    QPointer<QWidget> FWindow;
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
    const TKeepActiveWindow keepActive;
    TFileDialog dialog(AskingWindow(parent), QString::fromStdString(title), QtFileFilter(LocalizedFilter(filter)),
                       defaultExt, rule);
    dialog.setAcceptMode(accept);
    dialog.setFileMode(mode);
    dialog.setProxyModel(new TRussianColumns(&dialog));
    // The size, kind and date columns as wide as their longest usual texts.
    if (auto* view = dialog.findChild<QTreeView*>("treeView")) {
        const int margins = 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 16;
        const auto fit = [&](int column, const QString& sample) {
            view->header()->resizeSection(column, view->fontMetrics().horizontalAdvance(sample) + margins);
        };
        fit(TRussianColumns::SizeColumn, TRussianColumns::SizeText(1023LL * 1024 * 1024 + 1000LL * 1024 * 1024 / 1100));
        fit(TRussianColumns::TypeColumn, QString::fromUtf8("Файл qvdr.bak"));
        fit(TRussianColumns::DateColumn,
            TRussianColumns::Russian().toString(QDateTime(QDate(2000, 12, 28), QTime(20, 58)), QLocale::ShortFormat));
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

namespace {

// A message box within the free area of its screen. Qt sizes a box to its text again at every
// layout request, and on a screen of 1 024 pixels or less lets a text with a long run without
// blanks (a path) take the screen's whole width, the frame past the edges: once shown, the box
// is fitted to the area with its frame and keeps that size.
class TScreenMessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    bool event(QEvent* event) override {
        // after the fit, a layout request lays the box out in its size, not sizing it anew
        if (event->type() == QEvent::LayoutRequest && FFitted) return QDialog::event(event);
        return QMessageBox::event(event);
    }
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);  // sizes the box to its text
        if (!event->spontaneous()) Fit();
    }

private:
    void Fit() {
        FFitted = true;
        const QScreen* s = screen();
        if (!s) return;
        const QRect area = s->availableGeometry();
        // the frame as the window system draws it (known before the widget's frame geometry)
        const QMargins m = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        const QSize frame(m.left() + m.right(), m.top() + m.bottom());
        if (width() + frame.width() > area.width() || height() + frame.height() > area.height()) {
            const int w = std::min(width(), std::max(1, area.width() - frame.width()));
            const int h = layout() && layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w) : height();
            setFixedSize(w, std::min(h, std::max(1, area.height() - frame.height())));
        }
        QRect r(pos(), size() + frame);
        r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())));
        r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height())));
        if (r.topLeft() != pos()) move(r.topLeft());
    }

    bool FFitted = false;
};

}  // namespace

void TQtAppUi::ShowMessage(TMessageKind kind, const std::string& caption, const std::string& text) {
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
        case TMessageKind::Information: icon = QMessageBox::Information; break;
        case TMessageKind::Warning: icon = QMessageBox::Warning; break;
        case TMessageKind::Error: icon = QMessageBox::Critical; break;
        case TMessageKind::Confirmation: icon = QMessageBox::Question; break;
    }
    TScreenMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok,
                          FParentForm.data());
    box.exec();
}

TMessageAnswer TQtAppUi::Ask(const std::string& caption, const std::string& text, bool withCancel) {
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel) buttons |= QMessageBox::Cancel;
    TScreenMessageBox box(QMessageBox::Question, QString::fromStdString(caption), QString::fromStdString(text), buttons,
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
