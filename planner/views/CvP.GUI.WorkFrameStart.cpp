/*
 * Shows a logo with a prompt beneath it, both centred across the frame and placed again on each
 * resize.
 */
#include "planner/views/CvP.GUI.WorkFrameStart.h"

#include "planner/kit/KitStyle.h"

#include <QLabel>

namespace cvp {

TCvPGUIWorkFrameStart::TCvPGUIWorkFrameStart(QWidget* parent) : TCvPCommonWorkFrameImage(parent) {
    setObjectName(QStringLiteral("TCvPGUIWorkFrameStart"));
    ImgStartLogo = new QLabel(this);
    ImgStartLogo->setObjectName(QStringLiteral("ImgStartLogo"));
    ImgStartLogo->setPixmap(
        KitPicture(QStringLiteral("Logo_Talvir")).scaled(162, 151, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The scaled logo may be smaller than 162 × 151, so the label takes its actual size before
    // being centred.
    ImgStartLogo->adjustSize();
    LabelStartInfo = new QLabel(QStringLiteral("Откройте объект чтобы загрузить 3D модель"), this);
    LabelStartInfo->setObjectName(QStringLiteral("LabelStartInfo"));
    LabelStartInfo->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    LabelStartInfo->setAlignment(Qt::AlignCenter);
    LabelStartInfo->adjustSize();
    FrameResize();
}

// Only the logo is centred vertically; the text hangs 44 pixels below it and must be placed
// second. With a height of 695 and a logo 151 high, the logo is at y 272 and the text at 467.
void TCvPGUIWorkFrameStart::FrameResize() {
    ImgStartLogo->move(CentredLeft(width(), ImgStartLogo->width()), (height() - ImgStartLogo->height()) / 2);
    LabelStartInfo->move(CentredLeft(width(), LabelStartInfo->width()),
                         ImgStartLogo->y() + ImgStartLogo->height() + 44);
}

void TCvPGUIWorkFrameStart::resizeEvent(QResizeEvent* event) {
    TCvPCommonWorkFrameImage::resizeEvent(event);
    FrameResize();
}

}  // namespace cvp
