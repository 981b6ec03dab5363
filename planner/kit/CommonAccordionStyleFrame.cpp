#include "planner/kit/CommonAccordionStyleFrame.h"

#include "planner/kit/KitStyle.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace cvp {

namespace {

constexpr int kCaptionLeft = 16, kCaptionTop = 5, kCaptionHeight = 48;

// The arrow of the caption: pointing down when expanded, right when collapsed, on the
// section's colour.
QPixmap ArrowPicture(bool collapsed) {
    QPixmap pm(11, 11);
    pm.fill(KitColors::WindowBackground);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const QPolygon arrow = collapsed ? QPolygon({QPoint(3, 1), QPoint(9, 5), QPoint(3, 10)})
                                     : QPolygon({QPoint(1, 3), QPoint(10, 3), QPoint(5, 9)});
    p.drawPolygon(arrow);
    return pm;
}

// A caption part whose click toggles the section.
class TToggleLabel : public QLabel {
public:
    TToggleLabel(TCommonAccordionStyleFrame* section, QWidget* parent) : QLabel(parent), FSection(section) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) FSection->CollapseClick();
        QLabel::mouseReleaseEvent(event);
    }

private:
    TCommonAccordionStyleFrame* FSection;
};

}  // namespace

TCommonAccordionStyleFrame::TCommonAccordionStyleFrame(QWidget* owner, int height)
    : QFrame(owner), FSavedHeight(height) {
    setFont(KitFont(12));
    FPnlCaption = new QWidget(this);
    FPnlCaption->setCursor(Qt::PointingHandCursor);
    FImgCollapse = new TToggleLabel(this, FPnlCaption);
    FImgCollapse->setAlignment(Qt::AlignCenter);
    FLbCaption = new TToggleLabel(this, FPnlCaption);
    FLbCaption->setWordWrap(true);
    FLbCaption->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    FLbCaption->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    resize(width(), height);
    SetCollapsed(false);
}

int TCommonAccordionStyleFrame::ContentTop() const { return kCaptionTop + kCaptionHeight + kCaptionTop; }

void TCommonAccordionStyleFrame::SetCollapsed(bool collapsed) {
    FCollapsed = collapsed;
    setFixedHeight(collapsed ? kCaptionTop + kCaptionHeight + 3 : FSavedHeight);
    FImgCollapse->setPixmap(ArrowPicture(collapsed));
}

void TCommonAccordionStyleFrame::SetSavedHeight(int height) {
    FSavedHeight = height;
    if (!FCollapsed) setFixedHeight(height);
}

void TCommonAccordionStyleFrame::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    FPnlCaption->setGeometry(kCaptionLeft, kCaptionTop, std::max(0, width() - 2 * kCaptionLeft), kCaptionHeight);
    FImgCollapse->setGeometry(0, 12, 20, 24);
    FLbCaption->setGeometry(20 + 8, 0, std::max(0, FPnlCaption->width() - 28), kCaptionHeight);
}

void TCommonAccordionStyleFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), KitColors::ListBackground);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(KitColors::WindowBackground);
    p.drawRoundedRect(QRectF(rect()), 4, 4);  // corners of 8 x 8
}

}  // namespace cvp
