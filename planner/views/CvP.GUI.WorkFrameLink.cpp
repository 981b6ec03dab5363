/*
 * Shows a linked object's name with buttons to open its web page or go back. Activation hands the
 * frame's current object to `SetLinkObj`, which sets the text and the link button's state; a click
 * then builds the address from that object's GUID. The layout is computed from the frame's size,
 * once at construction and again on each resize.
 */
#include "planner/views/CvP.GUI.WorkFrameLink.h"

#include "infosystem/uQsObject.h"
#include "planner/kit/CvP.Util.Common.h"
#include "planner/kit/StyledDialogs.h"
#include "planner/kit/Helper.cxButton.h"
#include "planner/kit/KitStyle.h"
#include "planner/model/CvP.APP.h"

#include <QLabel>
#include <QPushButton>

namespace cvp {

namespace {

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->resize(180, 31);
    b->setCursor(Qt::PointingHandCursor);
    // Both buttons start disabled: `SetLinkObj` enables the link button, `SetBackButtonEnable` the
    // back button.
    b->setEnabled(false);
    return b;
}

QLabel* MakePicture(QWidget* parent, const char* name, const QString& picture, QSize size) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    // Keeping the aspect ratio can leave the picture smaller than `size` in one direction, so the
    // label is then fitted to it; `FrameResize` places by the label's real size.
    l->setPixmap(KitPicture(picture).scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    l->adjustSize();
    return l;
}

}  // namespace

TCvPGUIWorkFrameLink::TCvPGUIWorkFrameLink(QWidget* parent) : TCvPCommonWorkFrameImage(parent) {
    setObjectName(QStringLiteral("TCvPGUIWorkFrameLink"));
    resize(1152, 695);
    imgLogo = MakePicture(this, "imgLogo", QStringLiteral("Logo_Talvir"), QSize(151, 153));
    imgLeft = MakePicture(this, "imgLeft", QStringLiteral("SmallLogo"), QSize(148, 43));
    LabelInfo = new QLabel(QStringLiteral("Тальвир"), this);
    LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
    QFont infoFont(KitFontFamily());
    infoFont.setPixelSize(21);
    LabelInfo->setFont(infoFont);
    LabelInfo->setStyleSheet(QStringLiteral("color: rgb(29, 141, 206); background: transparent;"));
    LabelInfo->adjustSize();
    LabelDescription = new QLabel(this);
    LabelDescription->setObjectName(QStringLiteral("LabelDescription"));
    LabelDescription->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    LabelDescription->setAlignment(Qt::AlignCenter);
    LabelDescription->setWordWrap(true);
    LabelDescription->resize(404, 50);
    btnLink = MakeButton(this, "btnLink", QStringLiteral("Перейти по ссылке"));
    btnBack = MakeButton(this, "btnBack", QStringLiteral("Назад"));
    DrawBlueButtonRounded(*btnLink);
    connect(btnLink, &QPushButton::clicked, this, [this] { btnLinkClick(); });
    connect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
    FrameResize();
}

// Each activation replaces an object set earlier through `SetLinkObj` with the frame's own, null
// included.
void TCvPGUIWorkFrameLink::OnActivate() {
    TCvPCommonWorkFrameImage::OnActivate();
    SetLinkObj(FCvPObject);
}

// Keeps a plain pointer without owning it, so the object must outlive its use here or be replaced.
// Null clears the text and so disables the link button.
void TCvPGUIWorkFrameLink::SetLinkObj(TCvPObject* value) {
    FLinkObj = value;
    if (value)
        LabelDescription->setText(
            QStringLiteral("Для просмотра объекта \"%1\" перейдите в ЦИМ").arg(QString::fromStdString(value->Name())));
    else
        LabelDescription->clear();
    btnLink->setEnabled(!LabelDescription->text().isEmpty());
}

bool TCvPGUIWorkFrameLink::BackButtonEnable() const { return btnBack->isEnabled(); }
void TCvPGUIWorkFrameLink::SetBackButtonEnable(bool value) { btnBack->setEnabled(value); }

bool TCvPGUIWorkFrameLink::btnLinkClick() {
    if (!FLinkObj || !FLinkObj->Obj()) return false;
    // The address holds only a GUID (anything else gives no address), opened without a shell.
    std::string url = ObjectWebUrl(FLinkObj->Obj()->guidText());
    // An empty address ends the check early, so `OpenUrlOrTell` is not called for it.
    return !url.empty() && OpenUrlOrTell(url);
}

void TCvPGUIWorkFrameLink::btnBackClick() {
    if (OnBackButtonClick) OnBackButtonClick(btnBack);
}

// Works upwards from the buttons, so the order matters: `LabelInfo` needs the button's y, and the
// description and logo need that of `LabelInfo`. At 1152 × 695 with buttons 180 wide, the row is
// 420 wide and starts at (1152 - 420) / 2 = 366, y 450; the back button lands at 606.
void TCvPGUIWorkFrameLink::FrameResize() {
    const int h = height();
    const int w = width();
    btnLink->move(btnLink->x(), h - 245);
    btnBack->move(btnBack->x(), btnLink->y());
    const int linkLeft = (w - (btnLink->width() + btnBack->width() + 60)) / 2;
    btnLink->move(linkLeft, btnLink->y());
    btnBack->move(linkLeft + btnLink->width() + 60, btnBack->y());
    LabelInfo->move(CentredLeft(w, LabelInfo->width()), btnLink->y() - LabelInfo->height() - 127);
    LabelDescription->move(CentredLeft(w, LabelDescription->width()), LabelInfo->y() + LabelInfo->height() + 25);
    imgLogo->move(CentredLeft(w, imgLogo->width()), LabelInfo->y() - imgLogo->height() - 40);
    imgLeft->move(30, h - imgLeft->height() - 30);
}

void TCvPGUIWorkFrameLink::resizeEvent(QResizeEvent* event) {
    TCvPCommonWorkFrameImage::resizeEvent(event);
    FrameResize();
}

}  // namespace cvp
