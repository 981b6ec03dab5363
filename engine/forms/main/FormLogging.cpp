/*
 * Shows the application's system and error logs in a window and signals news through a small lamp
 * drawn into a label. A timer tick reads the application's flags and then either refreshes the
 * viewer, if it is visible, or advances the lamp. A double click on the label creates the viewer
 * if needed, fills one page and shows it. Both paths put errors before system lines and call
 * `ResetSysEvents` once the errors have been handed to the viewer.
 */
#include "engine/forms/main/FormLogging.h"

#include "engine/app/application/uApplicationObjects.h"
#include "infrastructure/uloc.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace cvp {

namespace {

// The QPointer becomes null by itself when the widget is destroyed, so callers test it and the
// next double click can build a new viewer.
QPointer<TFormELog>& ViewerInstance() {
    static QPointer<TFormELog> viewer;
    return viewer;
}

QPlainTextEdit* Memo(QWidget* page) {
    auto* m = new QPlainTextEdit(page);
    m->setReadOnly(true);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* lay = new QVBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m);
    return m;
}

// Newlines go only between lines, so there is no trailing empty row; an empty log gives an empty
// string, which clears the memo.
QString Joined(const std::vector<std::string>& lines) {
    QString text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) text += '\n';
        text += QString::fromStdString(lines[i]);
    }
    return text;
}

// The indicator images: a grey, a red and a green lamp.
QPixmap Lamp(std::int32_t index) {
    static const QColor colours[] = {QColor(170, 170, 170), QColor(220, 40, 40), QColor(40, 170, 60)};
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(80, 80, 80));
    // An index outside 0..2 falls back to the grey lamp, so -1 or 3 never reads past the array.
    p.setBrush(colours[index < 0 || index > 2 ? 0 : index]);
    p.drawEllipse(1, 1, 12, 12);
    return pm;
}

}  // namespace

TFormELog::TFormELog(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setObjectName("FormELog");
    setWindowTitle(QString::fromUtf8("Лог"));
    resize(862, 477);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(this);
    auto* info = new QWidget(PageControl1);
    auto* errors = new QWidget(PageControl1);
    MemoLog = Memo(info);
    MemoElog = Memo(errors);
    // The order of these two calls fixes the page indices: 0 is the system log, 1 the errors, as
    // the Show and Shown methods expect.
    PageControl1->addTab(info, QString::fromUtf8("Информация"));
    PageControl1->addTab(errors, QString::fromUtf8("Ошибки"));
    StatusBar1 = new QStatusBar(this);
    lay->addWidget(PageControl1);
    lay->addWidget(StatusBar1);
    LocStrings().LocalizeForm(this);
}

void TFormELog::SetSystemLog(const std::vector<std::string>& lines) {
    MemoLog->setPlainText(Joined(lines));
    // The count is kept so that the timer can tell whether the log has changed size without
    // comparing text.
    FSystemLines = lines.size();
}

void TFormELog::SetErrorLog(const std::vector<std::string>& lines) { MemoElog->setPlainText(Joined(lines)); }
void TFormELog::ShowSystemPage() { PageControl1->setCurrentIndex(0); }
void TFormELog::ShowErrorPage() { PageControl1->setCurrentIndex(1); }
bool TFormELog::ErrorPageShown() const { return PageControl1->currentIndex() == 1; }

// Errors win over new lines, and a lit lamp of either colour goes dark first: if errors arrive at
// image 2, the sequence is 2, 0, 1, 0.
std::int32_t NextLogImage(std::int32_t current, bool errors, bool updates) {
    if (errors) return current == 0 ? 1 : 0;
    if (updates) return current == 0 ? 2 : 0;
    return 0;
}

// The panel is the QObject parent, so the indicator and its timer are deleted with it; `app` is
// held by reference and must outlive both.
TLogIndicator::TLogIndicator(TCADApplication& app, QLabel& panel) : QObject(&panel), FApp(app), FPanel(panel) {
    FPanel.installEventFilter(this);
    FTimer = new QTimer(this);
    FTimer->setInterval(500);
    connect(FTimer, &QTimer::timeout, this, [this] { tmrAppLogTimer(); });
    FTimer->start();
    Paint();
}

TLogIndicator::~TLogIndicator() = default;

TFormELog* TLogIndicator::Viewer() { return ViewerInstance().data(); }

void TLogIndicator::tmrAppLogTimer() {
    TFormELog* viewer = Viewer();
    // While the viewer is visible, a tick only updates its pages; the lamp and the mark keep their
    // state until it is hidden.
    if (viewer && viewer->isVisible()) {
        if (FApp.ErrorsExist()) {
            viewer->SetErrorLog(FApp.ErrorLog());
            viewer->ShowErrorPage();
            FApp.ResetSysEvents();
        } else if (viewer->SystemLineCount() != FApp.SystemLog().size()) {
            // Replacing the text also returns the view to the top, so this is done only when the
            // line count differs, not on each tick.
            viewer->SetSystemLog(FApp.SystemLog());
            viewer->ShowSystemPage();
        }
        return;
    }
    const std::int32_t next = NextLogImage(FImage, FApp.ErrorsExist(), FApp.UpdatesExist());
    const bool before = FMark;
    // The mark is latched: it stays after the updates flag drops, until a double click shows the
    // system log.
    if (!FApp.ErrorsExist() && FApp.UpdatesExist()) FMark = true;
    if (next != FImage || FMark != before) {
        FImage = next;
        Paint();
    }
}

void TLogIndicator::StatusBarPanels11DblClick() {
    auto& viewer = ViewerInstance();
    // One viewer per process; it outlives the main window.
    if (!viewer) viewer = new TFormELog(nullptr);
    // With errors present only the error page is filled, so the mark stays set for the system
    // lines not yet shown.
    if (FApp.ErrorsExist()) {
        viewer->SetErrorLog(FApp.ErrorLog());
        viewer->ShowErrorPage();
        FApp.ResetSysEvents();
    } else {
        viewer->SetSystemLog(FApp.SystemLog());
        viewer->ShowSystemPage();
        FMark = false;
        Paint();
    }
    viewer->show();
    viewer->raise();
}

bool TLogIndicator::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &FPanel && event->type() == QEvent::MouseButtonDblClick) {
        StatusBarPanels11DblClick();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TLogIndicator::Paint() {
    const QPixmap lamp = Lamp(FImage);
    // The picture is 14 pixels wide, or 24 with the mark, which takes the extra 10 on the right.
    QPixmap pm(lamp.width() + (FMark ? 10 : 0), lamp.height());
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.drawPixmap(0, 0, lamp);
    if (FMark) {
        p.setPen(FPanel.palette().color(QPalette::WindowText));
        p.drawText(QRect(lamp.width(), 0, 10, lamp.height()), Qt::AlignCenter, QStringLiteral("!"));
    }
    // Painting must end before the pixmap is handed to the label, since `pm` may not be shared
    // while a painter is active on it.
    p.end();
    FPanel.setPixmap(pm);
    FPanel.setToolTip(QString::fromUtf8("Лог"));
}

}  // namespace cvp
