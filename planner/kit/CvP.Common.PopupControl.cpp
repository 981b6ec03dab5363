/*
 * Links an edit with the frame in its drop-down. The edit opens and closes a separate popup window
 * that holds the frame; the frame, through its back pointer, puts the accepted text in the edit
 * and asks it to close. PopupInit goes out before the window is sized, so a handler can still fill
 * the frame.
 */
#include "planner/kit/CvP.Common.PopupControl.h"

#include <QEvent>
#include <QHBoxLayout>

#include <algorithm>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace cvp {

TPopupEdit::TPopupEdit(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FEdit = new QLineEdit(this);
    FEdit->setReadOnly(true);
    FButton = new QToolButton(this);
    FButton->setArrowType(Qt::DownArrow);
    layout->addWidget(FEdit, 1);
    layout->addWidget(FButton);
    FContainer = new QWidget(this, Qt::Popup | Qt::FramelessWindowHint);
    auto* inner = new QVBoxLayout(FContainer);
    inner->setContentsMargins(0, 0, 0, 0);
    FContainer->installEventFilter(this);
    connect(FButton, &QToolButton::clicked, this, [this] { DroppedDown() ? CloseUp() : DropDown(); });
}

TPopupEdit::~TPopupEdit() = default;

void TPopupEdit::SetPopupControl(TCommonPopupControlFrame* frame) {
    // The previous frame is deleted, also when the new one is null; setting the same frame again
    // keeps it.
    if (FFrame && FFrame != frame) delete FFrame;
    FFrame = frame;
    if (!frame) return;
    frame->setParent(FContainer);
    FContainer->layout()->addWidget(frame);
    frame->SetPopupEdit(this);
}

QString TPopupEdit::EditingText() const { return FEdit->text(); }
void TPopupEdit::SetEditingText(const QString& text) {
    FEdit->setText(text);
    // A text longer than the field shows its start, not its end.
    FEdit->setCursorPosition(0);
}

bool TPopupEdit::eventFilter(QObject* watched, QEvent* event) {
    // Qt closes the popup itself on a click elsewhere, so closing is noticed by the hide event and
    // not in CloseUp.
    if (watched == FContainer && event->type() == QEvent::Hide) Q_EMIT PopupClosed();
    return QWidget::eventFilter(watched, event);
}

void TPopupEdit::DropDown() {
    if (!FFrame) return;
    Q_EMIT PopupInit();
    const QPoint below = mapToGlobal(QPoint(0, height()));
    FContainer->move(below);
    // An edit 200 wide with a frame hint of 120 by 90 opens at 200 by 150.
    FContainer->resize(std::max(width(), FFrame->sizeHint().width()), std::max(FFrame->sizeHint().height(), 150));
    FContainer->show();
    FFrame->setFocus();
}

void TPopupEdit::CloseUp() { FContainer->hide(); }
bool TPopupEdit::DroppedDown() const { return FContainer->isVisible(); }

void TCommonPopupControlFrame::ClosePopup(bool accept) {
    TPopupEdit* edit = PopupEdit();
    if (!edit) return;
    if (accept) {
        // Stored before closing, so a PopupClosed handler already finds the new choice and text.
        StoreSelection();
        edit->SetEditingText(GetDisplayText());
    }
    edit->CloseUp();
}

}  // namespace cvp
