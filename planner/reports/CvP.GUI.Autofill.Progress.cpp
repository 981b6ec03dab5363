/*
 * Shows how far a running fill has come and carries the user's wish to stop back to it. The fill
 * calls DoProgress, which updates the widgets, now and then runs pending events, and finally
 * copies FCancel into the progress record. The cancel button only sets that flag, so the fill
 * learns of it through a report, not at the click. The constructor detaches the form from its
 * owner, and showEvent ties the two native windows together again.
 */
#include "planner/reports/CvP.GUI.Autofill.Progress.h"

#include "planner/model/CvP.APP.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>

#include <algorithm>
#include <chrono>

namespace cvp {

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, int pixelSize, const QString& text = {}) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(pixelSize);
    l->setFont(f);
    return l;
}

// A steady clock keeps a change of the system time from stalling or hurrying the event pump in
// DoProgress.
uint64_t SteadyMs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

}  // namespace

TAutofillProgressCvPForm::TAutofillProgressCvPForm(QWidget* parent) : TCommonCvPForm(parent), TickSource(SteadyMs) {
    setObjectName(QStringLiteral("TAutofillProgressCvPForm"));
    setWindowTitle(QStringLiteral("Распределение по потокам"));
    setFixedSize(599, 263);
    lbCaption = MakeLabel(this, "lbCaption", 16, QStringLiteral("Выполняется распределение по потокам"));
    lbCurrent = MakeLabel(this, "lbCurrent", 16);
    barCurrent = new QProgressBar(this);
    barCurrent->setObjectName(QStringLiteral("barCurrent"));
    barCurrent->setTextVisible(false);
    barCurrent->setRange(0, 100);
    lbCurrentProgress = MakeLabel(this, "lbCurrentProgress", 11);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->resize(150, 30);
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    // The main window is disabled while the fill runs, and a window of its own would be too: this
    // one stands beside it (kept above it for the window manager), so that "Отмена" answers.
    if (QWidget* owner = parentWidget()) {
        // The owner is remembered first, because parentWidget() is null after the detach. The
        // flags are passed along since setParent without them resets them. With no parent left,
        // whoever creates the form must also delete it.
        FOwner = owner->window();
        setParent(nullptr, windowFlags());
    }
    FormResize();
}

void TAutofillProgressCvPForm::showEvent(QShowEvent* event) {
    if (FOwner && FOwner->windowHandle()) {
        // winId() forces the native window into being; before the first show windowHandle() could
        // still be null and the tie to the owner would be skipped.
        winId();
        if (QWindow* own = windowHandle()) own->setTransientParent(FOwner->windowHandle());
    }
    TCommonCvPForm::showEvent(event);
}

void TAutofillProgressCvPForm::FormResize() {
    // At the fixed width of 599 the bar is 535 wide and the 150 wide button starts at x 224.
    const int w = width();
    lbCaption->setGeometry(0, 80, w, 24);
    lbCurrent->setGeometry(32, 110, w - 64, 22);
    barCurrent->setGeometry(32, 140, w - 64, 8);
    lbCurrentProgress->setGeometry(32, 152, w - 64, 16);
    btnCancel->move((w - btnCancel->width()) / 2, 190);
    if (imgLogo) imgLogo->move((w - imgLogo->width()) / 2, imgLogo->y());
}

void TAutofillProgressCvPForm::resizeEvent(QResizeEvent* event) {
    TCommonCvPForm::resizeEvent(event);
    FormResize();
}

void TAutofillProgressCvPForm::DoProgress(void*, TCvPProgress& AProgress) {
    barCurrent->setValue(std::clamp(AProgress.Progress, 0, 100));
    lbCurrent->setText(AProgress.Obj ? QString::fromStdString(AProgress.Obj->Name())
                                     : QStringLiteral("Процесс завершен"));
    lbCurrentProgress->setText(QString::number(std::min(AProgress.Progress, 100)) + QLatin1Char('%'));
    // The first report always runs events, whatever the clock says. Later ones need more than 200
    // ms: after a tick of 1000, a report at 1200 does not run them and one at 1201 does.
    if (!FProcessedOnce || TickSource() > FLastTick + 200) {
        FProcessedOnce = true;
        QApplication::processEvents();
        // The clock is read again after the events, so time spent handling them does not count
        // towards the next interval.
        FLastTick = TickSource();
    }
    // Copied last, so a click handled by processEvents above reaches the fill in this same call.
    // FCancel is not reset, so later reports repeat the request.
    AProgress.Cancel = FCancel;
}

}  // namespace cvp
