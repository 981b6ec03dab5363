/*
 * Keeps three picture labels at the window's edges without a layout: PlacePictures positions them
 * again on each resize and on each show the program itself asks for, when the window is also
 * centred on the primary screen.
 */
#include "planner/kit/CvP.Common.Form.h"

#include "planner/kit/CvP.Common.BaseForm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>

namespace cvp {

TCommonCvPForm::TCommonCvPForm(QWidget* parent) : QDialog(parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(69, 71, 89));
    setPalette(pal);
    imgLeft = new QLabel(this);
    imgRight = new QLabel(this);
    imgRight->setScaledContents(false);
    imgLogo = new QLabel(this);
    // Clicks on a picture pass through to the window beneath.
    for (QLabel* img : {imgLeft, imgRight, imgLogo}) img->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!parent) AttachToMainForm(*this);
}

void TCommonCvPForm::PlacePictures() {
    // A derived window may set a picture after construction, so the labels take their picture's
    // size before the sums below use it.
    for (QLabel* img : {imgLeft, imgRight, imgLogo}) img->adjustSize();
    imgLeft->move(0, height() - imgLeft->height());
    imgRight->move(width() - imgRight->width(), 0);
    imgLogo->move((width() - imgLogo->width()) / 2, 0);
}

void TCommonCvPForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlacePictures();
}

void TCommonCvPForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    PlacePictures();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(CentredIn(screen->availableGeometry(), frameGeometry().size()));
}

}  // namespace cvp
