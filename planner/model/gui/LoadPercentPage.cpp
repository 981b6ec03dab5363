#include "planner/model/gui/LoadPercentPage.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace cvp {

TLoadPercentPage::TLoadPercentPage(QWidget* parent)
    : QWidget(parent),
      FTitle(new QLabel(this)),
      FInfo(new QLabel(this)),
      FProgress(new QProgressBar(this)),
      FCancel(new QPushButton(QStringLiteral("Отменить"), this)) {
    setObjectName(QStringLiteral("pnlLoadPercentBkgnd"));
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#pnlLoadPercentBkgnd { background: rgb(48,51,62); } QLabel { color: white; }"));
    FTitle->setObjectName(QStringLiteral("lblLoadPercentTitle"));
    FInfo->setObjectName(QStringLiteral("lblLoadPercentInfo"));
    FProgress->setObjectName(QStringLiteral("LoadPercentProgress"));
    FProgress->setTextVisible(false);
    FProgress->setFixedSize(500, 20);
    FCancel->setObjectName(QStringLiteral("btnLoadPercentCancel"));
    FCancel->setFixedSize(150, 30);
    FTitle->setGeometry(40, 150, 770, 30);
    FInfo->setGeometry(40, 190, 770, 30);
    connect(FCancel, &QPushButton::clicked, this, [this] { btnLoadPercentCancelClick(); });
    resize(854, 478);
    Reset();
}

void TLoadPercentPage::Reset() {
    FProgress->setValue(0);
    FCancel->setEnabled(true);
    FCancelOperation = false;
    Centre();
}

void TLoadPercentPage::btnLoadPercentCancelClick() {
    FCancelOperation = true;
    FCancel->setEnabled(false);
}

void TLoadPercentPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Centre();
}

void TLoadPercentPage::Centre() {
    FProgress->move((width() - FProgress->width()) / 2, 240);
    FCancel->move((width() - FCancel->width()) / 2, 300);
}

}  // namespace cvp
