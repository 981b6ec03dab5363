/*
 * Builds the bare shell of a wizard page: a caption strip 41 pixels high with a bold white label,
 * which starts without text, and a stretch below it.
 */
#include "planner/kit/frCommonWizard.h"

#include "planner/kit/KitStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace cvp {

TCommonWizardFrame::TCommonWizardFrame(QWidget* parent) : QFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlCaption = new QFrame(this);
    pnlCaption->setFixedHeight(41);
    auto* captionLayout = new QHBoxLayout(pnlCaption);
    captionLayout->setContentsMargins(0, 0, 0, 0);
    lbCaption = new QLabel(pnlCaption);
    QFont font = KitFont(12);
    font.setBold(true);
    lbCaption->setFont(font);
    lbCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette pal = lbCaption->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    lbCaption->setPalette(pal);
    captionLayout->addWidget(lbCaption);
    layout->addWidget(pnlCaption);
    // Keeps the caption at the top by taking the remaining height. A widget appended to this
    // layout lands below the stretch.
    layout->addStretch(1);
}

}  // namespace cvp
