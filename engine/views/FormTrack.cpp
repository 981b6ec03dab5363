/*
 * Shows how far a long job has come, as a text and a bar with its own paint code. ShowTrack stores
 * the range and starts at its minimum; SetTrackPosition then replaces just the position. Both go
 * through ShowPosition, which turns the position into bar steps and a caption. Painting is forced
 * with repaint, because the job may not return to the event loop between two calls.
 */
#include "engine/views/FormTrack.h"

#include "engine/foundation/Types3D.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace cvp {

namespace {

// The bar counts steps of a thousandth of its range, so that positions between whole numbers
// show (its text is set from the position itself).
constexpr int BarSteps = 1000;

// A position within RoundingSlack of a whole number prints without decimals: 3 gives "3", while
// 2.5 gives "2.50".
QString PositionText(double v) {
    return std::fabs(v - std::round(v)) < RoundingSlack ? QString::number(static_cast<qlonglong>(std::llround(v)))
                                                        : QString::number(v, 'f', 2);
}

// A solid navy bar in a grey frame whose text reads black over the empty part and white over the
// filled one.
class TTrackBar final : public QProgressBar {
public:
    using QProgressBar::QProgressBar;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        const QRect inner = rect().adjusted(1, 1, -1, -1);
        p.fillRect(inner, Qt::white);
        const int span = maximum() - minimum();
        // At value 500 of 1000 an inner width of 455 gives 227.5, rounded to 228 filled pixels; an
        // empty range fills nothing instead of dividing by zero.
        const int filled =
            span > 0 ? static_cast<int>(std::lround(double(inner.width()) * (value() - minimum()) / span)) : 0;
        const QRect done(inner.left(), inner.top(), std::clamp(filled, 0, inner.width()), inner.height());
        p.fillRect(done, QColor(0, 0, 0x80));
        if (!isTextVisible()) return;
        const QString shown = text();
        // The same centred text is drawn twice with complementary clips, so a letter that crosses
        // the edge of the fill changes colour at that edge.
        p.setClipRect(inner.adjusted(done.width(), 0, 0, 0));
        p.setPen(Qt::black);
        p.drawText(inner, Qt::AlignCenter, shown);
        p.setClipRect(done);
        p.setPen(Qt::white);
        p.drawText(inner, Qt::AlignCenter, shown);
    }
};

}  // namespace

TFormTrack::TFormTrack(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QString::fromUtf8("Выполнение процесса:"));
    setFixedSize(473, 67);
    ProcDesc = new QLabel(QString::fromUtf8("Процесс"), this);
    ProcDesc->setGeometry(10, 8, 455, 20);
    ProgressBar = new TTrackBar(this);
    ProgressBar->setGeometry(8, 32, 457, 24);
    ProgressBar->setRange(0, BarSteps);
    ProgressBar->setTextVisible(true);
    ProgressBar->setAlignment(Qt::AlignCenter);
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
    // Lets the pending show events through before the job takes the thread again; without this the
    // window could stay blank.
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
    // A range whose end is not above its start counts as no progress, and a position outside the
    // range stops at 0 or 1.
    const double share = span > 0 ? std::clamp((FPosition - FMin) / span, 0.0, 1.0) : 0.0;
    ProgressBar->setValue(static_cast<int>(std::lround(share * BarSteps)));
    // Rounds down, so a share of 0.996 still reads 99%; the slack makes up for products that land
    // a hair under a whole percent.
    ProgressBar->setFormat(FPercent ? QString::number(static_cast<int>(std::floor(share * 100 + RoundingSlack))) + "%"
                                    : PositionText(FPosition));
}

}  // namespace cvp
