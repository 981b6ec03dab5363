/*
 * Hosts a frame in a popup window whose close requests pass through closeEvent, which refuses them
 * while auto close is off unless ClosePopup forces it.
 */
#include "planner/kit/CvP.Common.Popup.h"

#include <QCloseEvent>
#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace cvp {

TPopupForm::TPopupForm(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 0, 0, 1);  // room for the lines on the left and at the bottom
    layout->setSpacing(0);
}

void TPopupForm::SetFrame(QWidget* frame) {
    FFrame = frame;
    frame->setParent(this);
    layout()->addWidget(frame);
    // setParent hides a visible widget, so the frame is shown again.
    frame->show();
}

void TPopupForm::Deactivated() {
    if (!FCloseDisabled) close();
}

void TPopupForm::ClosePopup() {
    FForceClose = true;
    close();
    // WA_DeleteOnClose frees the window later, from the event loop, so this object still exists
    // here.
    FForceClose = false;
}

void TPopupForm::closeEvent(QCloseEvent* event) {
    if (FCloseDisabled && !FForceClose) {
        // An ignored close event keeps the window open and so also keeps it from being deleted.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool TPopupForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate && isVisible()) Deactivated();
    return QWidget::event(event);
}

void TPopupForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QColor(55, 55, 55));
    p.drawLine(0, 0, 0, height() - 1);                       // left
    p.drawLine(0, height() - 1, width() - 1, height() - 1);  // bottom
}

QPoint BarButtonPopupPoint(const QWidget& button) {
    // A 40 by 30 button at (100, 50) has its corner at (140, 80) and gives (116, 84).
    const QPoint corner = button.mapToGlobal(QPoint(button.width(), button.height()));
    return {corner.x() - 24, corner.y() + 4};
}

}  // namespace cvp
