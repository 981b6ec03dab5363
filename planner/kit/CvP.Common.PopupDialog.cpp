/*
 * Runs a captioned frame with two buttons as a popup: Execute builds a TPopupForm, hands it the
 * frame and shows it, and both buttons end in CloseHost. The popup deletes itself and the frame
 * after closing, so a frame serves for one Execute. Before Execute there is no popup, and closing
 * does nothing.
 */
#include "planner/kit/CvP.Common.PopupDialog.h"

#include "planner/kit/CvP.Common.Popup.h"
#include "planner/kit/KitStyle.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace cvp {

TPopupDialogFrame::TPopupDialogFrame(QWidget* parent) : TCommonCvPFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    lbCaption = new QLabel(this);
    QFont font = KitFont(10);
    font.setBold(true);
    lbCaption->setFont(font);
    QPalette pal = lbCaption->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    lbCaption->setPalette(pal);
    lbCaption->setContentsMargins(16, 4, 0, 8);
    layout->addWidget(lbCaption);
    layout->addStretch(1);
    pnlBottom = new QWidget(this);
    pnlBottom->setFixedHeight(41);
    pnlBottom->installEventFilter(this);
    layout->addWidget(pnlBottom);
    btnOk = new QPushButton(QStringLiteral("OK"), pnlBottom);
    btnCancel = new QPushButton(QStringLiteral("Отменить"), pnlBottom);
    for (QPushButton* b : {btnOk, btnCancel}) {
        b->setFixedSize(121, 25);
        b->setCursor(Qt::PointingHandCursor);
    }
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

void TPopupDialogFrame::Execute(const QPoint& screenPos, TCvPProject* project) {
    FProject = project;
    setVisible(true);
    auto* popup = new TPopupForm();
    FPopup = popup;
    // The size is read before SetFrame, whose layout takes over the frame's geometry.
    const QSize own = size();
    popup->SetFrame(this);
    // A frame of 300 by 200 gets a popup of 301 by 201; the extra pixel holds the popup's left and
    // bottom lines.
    popup->setGeometry(screenPos.x(), screenPos.y(), own.width() + 1, own.height() + 1);
    BeforeShow();
    popup->show();
}

void TPopupDialogFrame::CloseHost() {
    if (FPopup) FPopup->ClosePopup();
}

void TPopupDialogFrame::btnOkClick() { CloseHost(); }
void TPopupDialogFrame::btnCancelClick() { CloseHost(); }

// A switch and not a count: one EnableParentAutoClose undoes any number of these calls. The two
// buttons still close the popup meanwhile.
void TPopupDialogFrame::DisableParentAutoClose() {
    if (FPopup) FPopup->DisableAutoClose();
}

void TPopupDialogFrame::EnableParentAutoClose() {
    if (FPopup) FPopup->EnableAutoClose();
}

void TPopupDialogFrame::pnlBottomResize() {
    const int w = pnlBottom->width();
    const int top = (pnlBottom->height() - btnOk->height()) / 2;
    // For a panel of 400 by 41 the buttons start at x 40 and 240, with y 8.
    btnOk->move(w / 4 - btnOk->width() / 2, top);
    btnCancel->move(w * 3 / 4 - btnCancel->width() / 2, top);
}

bool TPopupDialogFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnlBottom && event->type() == QEvent::Resize) pnlBottomResize();
    return TCommonCvPFrame::eventFilter(watched, event);
}

}  // namespace cvp
