/*
 * Paints a colour table as a 16 by 16 grid and turns mouse positions into colour indexes. Init()
 * sets the current index and the callback and switches painting on; a press stores the cell it hit
 * and, when there is a callback, switches painting off and calls it, so Init() is needed before
 * the next use. Moving the pointer writes the hover frame that Paint() draws and shows a hint
 * window, which a timer hides.
 */
#include "engine/forms/PColorPicker.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <cmath>
#include <string>

namespace cvp {
namespace {

constexpr int kCells = 256;
constexpr int kColumns = 16;
constexpr int kHintIntervalMs = 1000;

// A channel as the hint shows it: times 255, rounded half to even.
std::string ChannelText(float v) { return std::to_string(static_cast<long long>(std::nearbyint(double(v) * 255.0))); }

// The cell row or column of a control coordinate (truncated toward zero, so the two pixels of the
// margin belong to the first cell).
int CellOf(int coordinate) { return (coordinate - 2) / 15; }

// A VCL-style frame: the one-pixel outline just inside the rectangle.
void FrameRect(QPainter& painter, const QRect& r, const QColor& color) {
    painter.setPen(color);
    painter.setBrush(Qt::NoBrush);
    // With a one-pixel pen drawRect() covers one pixel more than the rectangle's width and height,
    // so the far sides are moved in.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
}

}  // namespace

// --- the hint window --------------------------------------------------------------------

TRGBHintWindow::TRGBHintWindow() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    setPalette(pal);
    setAutoFillBackground(true);
}

void TRGBHintWindow::ActivateRGBHint(const QRect& Rect, const std::string& AHint, const std::string& Index,
                                     const std::string& R, const std::string& G, const std::string& B) {
    Fnh = Index;
    Frh = R;
    Fgh = G;
    Fbh = B;
    FText = AHint;
    setGeometry(Rect);
    show();
    // show() does nothing for a hint that is already visible, so the repaint with the new numbers
    // is asked for here.
    update();
}

void TRGBHintWindow::Paint(QPainter& painter) {
    const QColor text = palette().color(QPalette::ToolTipText);
    const QFontMetrics metrics(font());
    int x = 2;
    const int baseline = 2 + metrics.ascent();
    const auto write = [&](const std::string& s, const QColor& color) {
        const QString q = QString::fromStdString(s);
        painter.setPen(color);
        painter.drawText(QPoint(x, baseline), q);
        // Each piece starts where the one before ended, so differently coloured pieces read as one
        // line such as "18 [255,0,0]".
        x += metrics.horizontalAdvance(q);
    };
    write(Fnh + " [", text);
    write(Frh, QColor(255, 0, 0));
    write(",", text);
    write(Fgh, QColor(0, 128, 0));
    write(",", text);
    write(Fbh, QColor(0, 0, 255));
    write("]", text);
}

void TRGBHintWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Paint(painter);
}

// --- the picker -------------------------------------------------------------------------

TPColorPicker::TPColorPicker(QWidget* AOwner)
    : QWidget(AOwner), FHint(std::make_unique<TRGBHintWindow>()), FHintTimer(std::make_unique<QTimer>()) {
    setFixedSize(ClientSize, ClientSize);
    setMouseTracking(true);
    FHintTimer->setInterval(kHintIntervalMs);
    QObject::connect(FHintTimer.get(), &QTimer::timeout, this, [this] { HintTimerEvent(); });
}

TPColorPicker::~TPColorPicker() {
    FHintTimer->stop();
    FHint->hide();
}

// Rows and columns are kept from 1: index 37 gives row 3, column 6. An index of 256 or more
// becomes -1, and any negative index means that no cell is marked.
void TPColorPicker::Init(int Index, TPickColorProcedure PickProc) {
    pickproc = std::move(PickProc);
    act_ind = Index < kCells ? Index : -1;
    if (act_ind >= 0) {
        act_row = act_ind / kColumns + 1;
        act_clmn = act_ind % kColumns + 1;
    }
    FActive = true;
}

QColor TPColorPicker::CellColor(int i) const {
    const TColor c = Vector4FToColor(CT[static_cast<std::size_t>(i)], false);
    // The colour number holds red in its lowest byte, then green, then blue.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void TPColorPicker::Paint(QPainter& painter) {
    if (!FActive) return;
    painter.fillRect(rect(), palette().color(QPalette::Button));
    for (int i = 0; i < kCells; ++i) {
        const int c = i % kColumns, r = i / kColumns;
        // A rectangle made from two points includes both, so a cell is 13 pixels wide: the first
        // covers 2 to 14 and the next starts at 17.
        painter.fillRect(QRect(QPoint(15 * c + 2, 15 * r + 2), QPoint(15 * c + 14, 15 * r + 14)), CellColor(i));
    }
    // The hover frame is part of the picture here, since the whole control is painted at once.
    if (!prev_rect.isEmpty()) FrameRect(painter, prev_rect, Qt::black);
    // Drawn last, because the marked square is larger than its cell and must lie over its
    // surroundings.
    if (act_ind >= 0) DrawActiveColor(painter);
}

// The square reaches one pixel beyond the cell on each side: for column 1 it covers 1 to 15. White
// bottom and right edges replace the black ones.
void TPColorPicker::DrawActiveColor(QPainter& painter) {
    const int left = 15 * (act_clmn - 1) + 1, top = 15 * (act_row - 1) + 1;
    const int right = 15 * act_clmn + 1, bottom = 15 * act_row + 1;
    const QRect square(QPoint(left, top), QPoint(right - 1, bottom - 1));
    painter.fillRect(square, CellColor(act_ind));
    FrameRect(painter, square, Qt::black);
    painter.setPen(Qt::white);
    painter.drawLine(left, bottom - 1, right - 1, bottom - 1);
    painter.drawLine(right - 1, bottom - 1, right - 1, top + 1);
}

void TPColorPicker::MouseMove(int X, int Y) {
    if (!Inside(X, Y)) return;
    const int row = CellOf(Y), column = CellOf(X);
    const QPoint screen = mapToGlobal(QPoint(X, Y));
    // A repeated event at the same screen position is ignored, so it does not bring back a hint
    // that the timer has hidden.
    if (screen.x() == mx && screen.y() == my) return;
    mx = screen.x();
    my = screen.y();

    // For X = 40 and Y = 20 the column is 38 / 15 = 2 and the row 18 / 15 = 1, which gives index
    // 18.
    const int c = column + kColumns * row;
    const TVector4F& color = CT[static_cast<std::size_t>(c)];
    const std::string index = std::to_string(c), r = ChannelText(color.x), g = ChannelText(color.y),
                      b = ChannelText(color.z);
    const std::string hint = index + " [" + r + "," + g + "," + b + "]";
    const int width = QFontMetrics(FHint->font()).horizontalAdvance(QString::fromStdString(hint));
    // The hint is 15 pixels high and ends just above the pointer, 10 pixels clear of it.
    FHint->ActivateRGBHint(QRect(QPoint(mx, my - 25), QPoint(mx + width + 5 - 1, my - 10 - 1)), hint, index, r, g, b);
    if (!FHintTimer->isActive()) FHintTimer->start();  // a running timer is not restarted

    // The marked cell gets no hover frame; an empty rectangle tells Paint() to draw none.
    prev_rect = c != act_ind ? QRect(QPoint(15 * column, 15 * row), QPoint(15 * column + 16, 15 * row + 16)) : QRect();
    update();
}

void TPColorPicker::MouseDown(int X, int Y) {
    if (!Inside(X, Y)) return;
    act_row = CellOf(Y) + 1;
    act_clmn = CellOf(X) + 1;
    act_ind = (act_clmn - 1) + kColumns * (act_row - 1);
    acolor = CT[static_cast<std::size_t>(act_ind)];
    FHint->hide();
    if (pickproc) {
        // Cleared before the call, since the callback may call Init() to start again and clearing
        // it afterwards would undo that.
        FActive = false;
        pickproc();
    } else {
        update();
    }
}

void TPColorPicker::MouseLeave() {
    // After a pick the picker is inactive and its hint already hidden.
    if (!FActive) return;
    FHint->hide();
    FHintTimer->stop();
    prev_rect = QRect();
    update();
}

void TPColorPicker::HintTimerEvent() {
    FHint->hide();
    // Stopping makes the timer fire once per start; the next move to a new position shows the hint
    // and starts it again.
    FHintTimer->stop();
}

void TPColorPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Paint(painter);
}

void TPColorPicker::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // The button is not looked at, so a press of any mouse button picks.
    MouseDown(p.x(), p.y());
}

void TPColorPicker::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    MouseMove(p.x(), p.y());
}

void TPColorPicker::leaveEvent(QEvent*) { MouseLeave(); }

}  // namespace cvp
