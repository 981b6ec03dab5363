/*
 * Gives the wizard's pages an optional heading, a body layout for their controls and access to the
 * wizard around them. Settings and project are reached by casting the wizard to two interfaces:
 * GetProperties throws if the cast fails, while Project returns null.
 */
#include "planner/views/CvP.GUI.BatchTKWizardFrame.h"

#include "planner/kit/KitStyle.h"
#include "planner/views/CvP.GUI.BatchTK.h"
#include "planner/views/CvP.GUI.WizardIntf.h"

#include <QLabel>
#include <QVBoxLayout>

namespace cvp {

TBatchTKWizardFrame::TBatchTKWizardFrame(QWidget* parent, const char* heading) : TCommonWizardFrame(parent) {
    if (heading)
        lbCaption->setText(QString::fromUtf8(heading));
    else
        pnlCaption->hide();
    // The page's controls take the place of the framework's trailing stretch.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    // takeAt hands the item over to the caller, so it must be deleted here.
    delete outer->takeAt(outer->count() - 1);
    FBody = new QVBoxLayout();
    FBody->setContentsMargins(0, 0, 32, 16);
    outer->addLayout(FBody, 1);
    setStyleSheet(QStringLiteral("QLabel { color: white; } QRadioButton { color: white; }\n") +
                  KitIndicatorStyleSheet());
}

TBatchTKProperties& TBatchTKWizardFrame::GetProperties() const {
    auto* wizard = dynamic_cast<IBatchTKWizard*>(Wizard());
    if (!wizard) throw Exception("The page is not in a batch TK wizard");
    return wizard->Properties();
}

TCvPProject* TBatchTKWizardFrame::Project() const {
    auto* wizard = dynamic_cast<ICvPWizardDialog*>(Wizard());
    return wizard ? wizard->Project() : nullptr;
}

// Does nothing without a wizard or a next button, so a page may call it at any time.
void TBatchTKWizardFrame::UpdateNext() {
    if (Wizard())
        if (auto next = Wizard()->GetButton(TWizardButton::wbNext)) next->SetEnabled(CanNext());
}

}  // namespace cvp
