/*
 * Paints ordinary Qt buttons in the kit's blue without subclassing them. The two Draw functions at
 * the end attach an event filter to a button; the filter catches each paint event, has the helper
 * draw the whole button and keeps the button's own painting from running. The look is worked out
 * afresh at each paint from the button's current state, so nothing has to be told when that state
 * changes. A filter belongs to its button and is destroyed with it.
 */
#include "planner/kit/Helper.cxButton.h"

#include "planner/kit/KitStyle.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionFocusRect>

namespace cvp {

QColor BlueButtonColor(TcxButtonState state) {
    switch (state) {
        case cxbsHot: return KitColors::BlueButtonHot;
        case cxbsPressed: return KitColors::BlueButtonPressed;
        case cxbsDisabled: return KitColors::BlueButtonDisabled;
        case cxbsDefault:
        // The default button has no colour of its own and shares the normal one.
        case cxbsNormal: break;
    }
    return KitColors::BlueButton;
}

// The order of the tests sets the precedence: a button held down is also under the mouse and must
// show as pressed, and a disabled one shows neither.
TcxButtonState ButtonDrawState(const QAbstractButton& button) {
    if (!button.isEnabled()) return cxbsDisabled;
    if (button.isDown()) return cxbsPressed;
    if (button.underMouse()) return cxbsHot;
    if (const auto* push = qobject_cast<const QPushButton*>(&button); push && push->isDefault()) return cxbsDefault;
    return cxbsNormal;
}

QPainterPath RoundRectPath(double x, double y, double w, double h, double r) {
    QPainterPath path;
    if (r <= 0) {
        path.addRect(x, y, w, h);
        return path;
    }
    const double d = 2 * r;
    // Runs clockwise from the top edge. Each arc is given by the square of side d around its full
    // circle, and the sweep of -90 is clockwise because Qt counts angles counter-clockwise. With r
    // = 5 the squares are 10 wide; w and h should be at least d, or the corners overlap.
    path.moveTo(x + r, y);
    path.lineTo(x + w - d, y);
    path.arcTo(x + w - d, y, d, d, 90, -90);
    path.lineTo(x + w, y + h - d);
    path.arcTo(x + w - d, y + h - d, d, d, 0, -90);
    path.lineTo(x + d, y + h);
    path.arcTo(x, y + h - d, d, d, 270, -90);
    path.lineTo(x, y + d);
    path.arcTo(x, y, d, d, 180, -90);
    path.closeSubpath();
    return path;
}

void TcxButtonHelper::Paint(QAbstractButton& button, QPainter& painter, bool rounded) {
    const QRect r = button.rect();
    const QColor fill = BlueButtonColor(ButtonDrawState(button));
    // The parent's background goes down first, since the rounded shape leaves the corners
    // uncovered.
    painter.fillRect(r, button.parentWidget() ? button.parentWidget()->palette().window() : button.palette().window());
    if (rounded) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.fillPath(RoundRectPath(r.left(), r.top(), r.width(), r.height() - 1, 5), fill);
        QPalette pal = button.palette();
        pal.setColor(QPalette::ButtonText, Qt::white);
        pal.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::white);
        // Set only when it differs: setPalette asks for a repaint, so setting it at each paint
        // would keep the button repainting without end.
        if (pal != button.palette()) button.setPalette(pal);
    } else {
        painter.fillRect(r, fill);
    }
    painter.setFont(button.font());
    // The Active group is used in each state, so a disabled button's text is not greyed; its fill
    // shows the state.
    painter.setPen(button.palette().color(QPalette::Active, QPalette::ButtonText));
    painter.drawText(r, Qt::AlignCenter, button.text());
    if (button.hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(&button);
        option.rect = r.adjusted(2, 2, -2, -2);
        button.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, &button);
    }
}

namespace {

class TBlueButtonPainter : public QObject {
public:
    TBlueButtonPainter(QAbstractButton& button, bool rounded) : QObject(&button), FRounded(rounded) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        auto* button = static_cast<QAbstractButton*>(watched);
        QPainter painter(button);
        TcxButtonHelper::Paint(*button, painter, FRounded);
        // True stops the event here; otherwise the button's own paintEvent would draw over the
        // result.
        return true;
    }

private:
    bool FRounded;
};

void Install(QAbstractButton& button, bool rounded) {
    // A painter set before gives way (the class has no meta-object of its own, so the button's
    // children are told apart by their type, not by findChildren).
    const QObjectList children = button.children();
    // Walks a copy of the list, because deleting a painter removes it from the button's children
    // during the loop.
    for (QObject* c : children)
        if (auto* old = dynamic_cast<TBlueButtonPainter*>(c)) {
            button.removeEventFilter(old);
            delete old;
        }
    button.installEventFilter(new TBlueButtonPainter(button, rounded));
    button.setAttribute(Qt::WA_Hover, true);  // repaint on entering and leaving
    button.update();
}

}  // namespace

void DrawBlueButtonRounded(QAbstractButton& button) { Install(button, true); }
void DrawBlueButtonRect(QAbstractButton& button) { Install(button, false); }

}  // namespace cvp
