/*
 * Builds a dark dialog from a picture row, a wrapping text and a button panel, with a background
 * picture and two buttons placed by hand. The layout handles the rows; FormResize places the rest
 * on each resize and again on show, since derived dialogs may change the pictures in between. The
 * buttons end the dialog through accept and reject.
 */
#include "planner/kit/CvP.Common.MessageForm.h"

#include "planner/kit/KitStyle.h"
#include "planner/kit/Helper.cxButton.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace cvp {

TCommonCvPMessageForm::TCommonCvPMessageForm(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(69, 71, 89));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setFont(KitFont(12));

    imgBack = new QLabel(this);
    imgBack->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* layout = new QVBoxLayout(this);
    // With no side margins the button panel spans the full width, so FormResize can use the
    // window's centre as the panel's.
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(0);
    imgType = new QLabel(this);
    imgType->setFixedHeight(64);
    imgType->setAlignment(Qt::AlignCenter);
    layout->addWidget(imgType);
    lbMessage = new QLabel(this);
    lbMessage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lbMessage->setWordWrap(true);
    lbMessage->setContentsMargins(32, 16, 32, 0);
    lbMessage->setPalette(pal);
    layout->addWidget(lbMessage, 1);

    pnlButtons = new QWidget(this);
    pnlButtons->setFixedHeight(40);
    pnlButtons->setAutoFillBackground(true);
    QPalette panel = pnlButtons->palette();
    panel.setColor(QPalette::Window, KitColors::ButtonPanel);
    pnlButtons->setPalette(panel);
    // At the bottom also when a derived dialog hides the picture and the text.
    layout->addWidget(pnlButtons, 0, Qt::AlignBottom);

    btnOk = new QPushButton(QStringLiteral("ОК"), pnlButtons);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), pnlButtons);
    for (QPushButton* b : {btnOk, btnCancel}) {
        b->setFixedSize(150, 30);
        b->setCursor(Qt::PointingHandCursor);
    }
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    DrawBlueButtonRounded(*btnOk);
    // The picture is no part of the layout and overlaps it, so it goes behind the other widgets.
    imgBack->lower();
}

void TCommonCvPMessageForm::FormResize() {
    const QRect client = rect();
    imgBack->adjustSize();
    imgBack->move(client.width() - imgBack->width(), client.height() - imgBack->height());
    const int centre = client.width() / 2;
    // For a client width of 400 the centre is 200: "ОК" starts at 34 and ends at 184, "Отмена"
    // starts at 216.
    btnOk->move(centre - 16 - btnOk->width(), 5);
    btnCancel->move(centre + 16, 5);
}

void TCommonCvPMessageForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void TCommonCvPMessageForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show that comes from the window system keeps the place the user gave the window.
    if (event->spontaneous()) return;
    FormResize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move((screen->availableGeometry().width() - frameGeometry().width()) / 2 + screen->availableGeometry().left(),
             (screen->availableGeometry().height() - frameGeometry().height()) / 2 + screen->availableGeometry().top());
}

}  // namespace cvp
