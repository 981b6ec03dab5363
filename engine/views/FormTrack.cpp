#include "engine/views/FormTrack.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace cvp {

namespace {

// The bar counts steps of a thousandth of its range, so that positions between whole numbers
// show (its text is set from the position itself).
constexpr int BarSteps = 1000;

QString PositionText(double v) {
    return std::fabs(v - std::round(v)) < 1e-9 ? QString::number(static_cast<qlonglong>(std::llround(v)))
                                               : QString::number(v, 'f', 2);
}

}  // namespace

TFormTrack::TFormTrack(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QString::fromUtf8("Выполнение процесса:"));
    setFixedSize(473, 67);
    ProcDesc = new QLabel(QString::fromUtf8("Процесс"), this);
    ProcDesc->setGeometry(10, 8, 455, 20);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setGeometry(8, 32, 457, 24);
    ProgressBar->setRange(0, BarSteps);
    ProgressBar->setTextVisible(true);
    ProgressBar->setAlignment(Qt::AlignCenter);
    // A solid bar in navy, as every caller asks for.
    ProgressBar->setStyleSheet(
        "QProgressBar { border: 1px solid #808080; background: white; color: black; }"
        "QProgressBar::chunk { background-color: #000080; }");
}

void TFormTrack::ShowTrack(const std::string& text, double minimum, double maximum, bool showPercent) {
    ProcDesc->setText(QString::fromStdString(text));
    FMin = minimum;
    FMax = maximum;
    FPercent = showPercent;
    FPosition = minimum;
    ShowPosition();
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
    show();
    raise();
    QApplication::processEvents();
    repaint();
}

void TFormTrack::SetTrackPosition(double position) {
    FPosition = position;
    ShowPosition();
    ProgressBar->repaint();
}

void TFormTrack::UpdateTrack() { repaint(); }

void TFormTrack::HideTrack() { hide(); }

QString TFormTrack::Text() const { return ProcDesc->text(); }

QString TFormTrack::BarText() const { return ProgressBar->format(); }

void TFormTrack::ShowPosition() {
    const double span = FMax - FMin;
    const double share = span > 0 ? std::clamp((FPosition - FMin) / span, 0.0, 1.0) : 0.0;
    ProgressBar->setValue(static_cast<int>(std::lround(share * BarSteps)));
    ProgressBar->setFormat(FPercent ? QString::number(static_cast<int>(std::floor(share * 100 + 1e-9))) + "%"
                                    : PositionText(FPosition));
}

}  // namespace cvp
