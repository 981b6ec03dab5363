/*
 * Keeps a wait window per mode in a static array of guarded pointers. `Start` creates the window,
 * lets `Arrange` size, place and, except for `pmSimple`, show it, and then processes events once;
 * `Finish` deletes it. The delay timer and the turning picture both live on the event loop, so
 * while the work blocks the UI thread they move on only when that work processes events itself.
 */
#include "planner/kit/CvP.Dialog.Wait.h"

#include "planner/kit/KitStyle.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QTimer>

namespace cvp {

namespace {

// The turning progress picture.
class TProgressPicture : public QWidget {
public:
    explicit TProgressPicture(QWidget* parent) : QWidget(parent) {
        setFixedSize(64, 64);
        setAttribute(Qt::WA_TranslucentBackground);
        auto* timer = new QTimer(this);
        timer->setInterval(60);
        connect(timer, &QTimer::timeout, this, [this] {
            // 30 degrees every 60 ms: twelve steps, or about 0.7 seconds, make a full turn.
            FAngle = (FAngle + 30) % 360;
            update();
        });
        timer->start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(KitColors::BlueButton, 6, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negated start
        // makes the picture turn clockwise. The arc covers three quarters of the circle; the inset
        // of 8 leaves room for half of the 6-pixel pen.
        p.drawArc(QRect(8, 8, 48, 48), -FAngle * 16, 270 * 16);
    }

private:
    int FAngle = 0;
};

}  // namespace

// Indexed by the value of the mode, so the array's size must match the number of modes. A
// `QPointer` becomes null when a parent deletes its window.
std::array<QPointer<TCvPWaitForm>, 3>& TCvPWaitForm::Slots() {
    static std::array<QPointer<TCvPWaitForm>, 3> windows;
    return windows;
}

TCvPWaitForm* TCvPWaitForm::Window(TCvPProgressMode mode) { return Slots()[static_cast<size_t>(mode)].data(); }

void TCvPWaitForm::Start(TCvPProgressMode mode, QWidget* parent) {
    QPointer<TCvPWaitForm>& slot = Slots()[static_cast<size_t>(mode)];
    // Calls are not counted: a second `Start` of the same mode keeps the first window and its
    // parent, and a single `Finish` removes it.
    if (slot) return;
    auto* form = new TCvPWaitForm(mode, parent);
    // Stored before events are processed below, so that a nested `Start` finds this window instead
    // of making another.
    slot = form;
    form->Arrange();
    // Painted at once, as the caller may go on to block the event loop.
    if (form->isVisible()) form->repaint();
    // Handlers run here may call `Finish`, so `form` must not be used after this line.
    QCoreApplication::processEvents();
}

void TCvPWaitForm::Finish(TCvPProgressMode mode) {
    QPointer<TCvPWaitForm>& slot = Slots()[static_cast<size_t>(mode)];
    delete slot.data();  // a window its parent has freed already left the slot empty
    slot = nullptr;
}

TCvPWaitForm::TCvPWaitForm(TCvPProgressMode mode, QWidget* parent) : QWidget(parent), FMode(mode) {
    if (!parent) {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    FAlignControl = parent;
    FImgProgress = new TProgressPicture(this);
    FLblText = new QLabel(QStringLiteral("Загрузка 3D модели"), this);
    FLblText->setFont(KitFont(12));
    FLblText->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    FLblText->setAlignment(Qt::AlignCenter);
    FLblText->setWordWrap(true);
    // As wide as the window but for a margin: narrower, the caption broke into a line per word.
    FLblText->resize(124, 50);
    // Explicitly hidden, or showing the window would show the caption too; `Arrange` shows it for
    // the modes that have one.
    FLblText->hide();
    FTmrStart = new QTimer(this);
    FTmrStart->setInterval(2000);
    connect(FTmrStart, &QTimer::timeout, this, [this] { tmrStartTimer(); });
    // A child that was not explicitly hidden would appear together with its parent, before the
    // delay is over.
    hide();
}

void TCvPWaitForm::tmrStartTimer() {
    // The timer repeats by default; stopping it makes this a single shot.
    FTmrStart->stop();
    show();
    raise();
}

void TCvPWaitForm::paintEvent(QPaintEvent*) {
    // Only the tables kind shows its background; the others show the picture and text alone.
    if (FMode != pmLoadTables) return;
    QPainter p(this);
    p.fillRect(rect(), QColor(78, 81, 97));
}

void TCvPWaitForm::Arrange() {
    const int pic = FImgProgress->width();
    switch (FMode) {
        case pmSimple:
            resize(120, 120);
            FImgProgress->move((120 - pic) / 2, (120 - FImgProgress->height()) / 2);
            // Only the timer starts here; the window stays hidden until `tmrStartTimer`.
            FTmrStart->start();
            break;
        case pmLoad3D: {
            resize(140, 140);
            FImgProgress->move((140 - pic) / 2, 16);
            FLblText->move((140 - FLblText->width()) / 2, 82);
            FLblText->show();
            QPainterPath path;
            path.addRoundedRect(QRectF(0, 0, 140, 140), 8, 8);
            // Cuts the corners off the window itself, so that nothing is painted outside the
            // rounded shape.
            setMask(QRegion(path.toFillPolygon().toPolygon()));
            break;
        }
        case pmLoadTables: {
            resize(140, 120);
            FImgProgress->move((140 - pic) / 2, 16);
            FLblText->setText(QStringLiteral("Загрузка данных"));
            FLblText->setFont(KitFont(10));
            FLblText->setGeometry(0, 82, 140, FLblText->height());
            FLblText->show();
            break;
        }
    }
    if (FAlignControl) {
        // A child's position is relative to its parent: 120 wide in a parent of 500 gives x = 190.
        // Without a parent the position is in screen coordinates.
        move((FAlignControl->width() - width()) / 2, (FAlignControl->height() - height()) / 2);
    } else {
        QWidget* main = QApplication::activeWindow();
        const QRect area = main ? main->frameGeometry()
                                : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                                    : QRect(0, 0, width(), height()));
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    if (FMode != pmSimple) {
        show();
        raise();
    }
}

}  // namespace cvp
