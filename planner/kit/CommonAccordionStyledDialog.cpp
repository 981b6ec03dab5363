#include "planner/kit/CommonAccordionStyledDialog.h"

#include "planner/kit/CommonAccordionStyleFrame.h"

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace cvp {

TCommonAccordionStyledDialogForm::TCommonAccordionStyledDialogForm(
    const TStyledDialogAccordionFormSettings& accordionFormSettings,
    const TStyledDialogFormSettings& styledFormSettings, const TStyledDialogOptions& styledOptions, QWidget* parent)
    : TBaseStyledDialogForm(styledFormSettings, styledOptions, parent), FAccordionFormSettings(accordionFormSettings) {
    SetSizeable(true);
    setMinimumSize(400, 300);
    FScrollBox = new QScrollArea(this);
    FScrollBox->setFrameShape(QFrame::NoFrame);
    FScrollBox->setWidgetResizable(true);
    FScrollBox->setProperty("kitRole", QStringLiteral("list"));
    FScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FContent = new QWidget;
    FContent->setProperty("kitRole", QStringLiteral("list"));
    FContent->setAttribute(Qt::WA_StyledBackground, true);
    FContentLayout = new QVBoxLayout(FContent);
    FContentLayout->setContentsMargins(8, 8, 8, 0);
    FContentLayout->setSpacing(8);
    FPnlBottomBorder = new QWidget(FContent);
    FPnlBottomBorder->setFixedHeight(8);
    FContentLayout->addWidget(FPnlBottomBorder);
    FContentLayout->addStretch();
    FScrollBox->setWidget(FContent);
    FScrollBox->viewport()->installEventFilter(this);
}

void TCommonAccordionStyledDialogForm::Add(TCommonAccordionStyleFrame* frame) {
    if (!frame) return;
    frame->setObjectName(QString());
    // Before the bottom border, which stays last.
    FContentLayout->insertWidget(FContentLayout->indexOf(FPnlBottomBorder), frame);
    if (const int content = frame->ContentWidth(); content > 0) {
        const QMargins m = FContentLayout->contentsMargins();
        int need = content + m.left() + m.right() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) +
                   2 * FAccordionFormSettings.ScrollBoxOuterIndent;
        if (const QScreen* s = screen()) need = std::min(need, s->availableGeometry().width());
        if (need > ClientWidth()) SetClientWidth(need);
    }
}

std::vector<TCommonAccordionStyleFrame*> TCommonAccordionStyledDialogForm::Sections() const {
    std::vector<TCommonAccordionStyleFrame*> sections;
    for (int i = 0; i < FContentLayout->count(); ++i)
        if (auto* w = dynamic_cast<TCommonAccordionStyleFrame*>(FContentLayout->itemAt(i)->widget()))
            sections.push_back(w);
    return sections;
}

void TCommonAccordionStyledDialogForm::BoxMouseWheel(int delta) {
    if (delta == 0) return;
    QScrollBar* bar = FScrollBox->verticalScrollBar();
    bar->setValue(bar->value() + (delta > 0 ? -20 : 20));
}

void TCommonAccordionStyledDialogForm::wheelEvent(QWheelEvent* event) {
    BoxMouseWheel(event->angleDelta().y());
    event->accept();
}

bool TCommonAccordionStyledDialogForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FScrollBox->viewport() && event->type() == QEvent::Wheel) {
        BoxMouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
        return true;
    }
    return TBaseStyledDialogForm::eventFilter(watched, event);
}

void TCommonAccordionStyledDialogForm::ApplyCaption() {
    TBaseStyledDialogForm::ApplyCaption();
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
}

void TCommonAccordionStyledDialogForm::PlaceCustomControls() {
    const int outer = FAccordionFormSettings.ScrollBoxOuterIndent;
    FScrollBox->setGeometry(
        outer, GetIconBlockHeight() + GetTextBlockHeight() + FAccordionFormSettings.ScrollBoxTopIndent,
        ClientWidth() - 2 * outer, std::max(0, FStyledFormSettings.FormHeight - GetFixedBlocksHeight()));
}

int TCommonAccordionStyledDialogForm::GetRequiredHeight() const {
    return GetFixedBlocksHeight() + FScrollBox->height() + FAccordionFormSettings.ScrollBoxTopIndent +
           FAccordionFormSettings.ScrollBoxBottomIndent;
}

void TCommonAccordionStyledDialogForm::UpdateFormHeight() {
    TBaseStyledDialogForm::UpdateFormHeight();
    // From here on the scroll box follows the dialog's size on all four sides.
    FBottomGap = ClientHeight() - (FScrollBox->y() + FScrollBox->height());
    FAnchored = true;
}

void TCommonAccordionStyledDialogForm::resizeEvent(QResizeEvent* event) {
    TBaseStyledDialogForm::resizeEvent(event);
    if (!Initialized() || !FAnchored) return;
    PlaceIcon();
    PlaceTextBox();
    PlaceButtonPanel();
    PlaceButtons();
    PlaceBackground();
    const int outer = FAccordionFormSettings.ScrollBoxOuterIndent;
    FScrollBox->setGeometry(outer, FScrollBox->y(), std::max(0, ClientWidth() - 2 * outer),
                            std::max(0, ClientHeight() - FScrollBox->y() - FBottomGap));
}

}  // namespace cvp
