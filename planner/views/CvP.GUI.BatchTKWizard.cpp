/*
 * Puts together the batch wizard: the constructor styles the common dialog, Execute remembers the
 * project and runs the base class's loop, and AddPages supplies the pages in their fixed order.
 * The pages share one TBatchTKProperties through Properties(), each adding its part for the final
 * page to use.
 */
#include "planner/views/CvP.GUI.BatchTKWizard.h"

#include "planner/kit/Helper.cxButton.h"
#include "planner/views/CvP.GUI.BatchTKWizardAutoFlow.h"
#include "planner/views/CvP.GUI.BatchTKWizardBaseDecision.h"
#include "planner/views/CvP.GUI.BatchTKWizardBuildings.h"
#include "planner/views/CvP.GUI.BatchTKWizardFinish.h"
#include "planner/views/CvP.GUI.BatchTKWizardUnmount.h"

#include <QPushButton>

namespace cvp {

TBatchTKWizardDialog::TBatchTKWizardDialog(QWidget* parent) : TCommonWizardDialog(parent) {
    setWindowTitle(QString::fromUtf8("Мастер автосоздания вариантов тех. паспортов"));
    setWindowFlag(Qt::WindowCloseButtonHint, false);  // closing goes through the buttons
    // The dialog object outlives its closing, so its owner decides when it is deleted.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(834, height());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0x46, 0x49, 0x58));
    setPalette(palette);
    pnlButtons->setFixedHeight(50);
    QPalette panel = pnlButtons->palette();
    panel.setColor(QPalette::Window, QColor(0x33, 0x36, 0x45));
    pnlButtons->setPalette(panel);
    QFont font("Segoe UI");
    font.setPixelSize(16);
    for (QPushButton* b : {btnBack, btnNext, btnCancel}) {
        b->setFixedSize(150, 30);
        b->setFont(font);
        b->setCursor(Qt::PointingHandCursor);
    }
    DrawBlueButtonRounded(*btnNext);
}

bool TBatchTKWizardDialog::Execute(TCvPProject* AProject) {
    // Set before the base class runs, because pages obtain the project through Project().
    FProject = AProject;
    return TCommonWizardDialog::Execute();
}

// The menu's interface has no result, so the outcome is dropped.
void TBatchTKWizardDialog::Execute(const QPoint&, TCvPProject* AProject) { Execute(AProject); }

void TBatchTKWizardDialog::AddPages() {
    AddFrame<TBatchTKWizardBuildingsFrame>("Выбор помещений");
    AddFrame<TBatchTKWizardBaseDecisionFrame>("Базовые решения");
    AddFrame<TBatchTKWizardUnmountFrame>("Определение недемонтируемых систем");
    AddFrame<TBatchTKWizardAutoFlowFrame>("Автоматическое распределение по потокам отходов");
    AddFrame<TBatchTKWizardFinishFrame>("Завершение создания вариантов тех. паспортов");
}

// The base class sets the buttons first and the rules here then override it. With five pages,
// index 3 shows "Создать" on the next button, and on index 4, where the run takes place, both
// navigation buttons are hidden.
void TBatchTKWizardDialog::UpdateNavigationButtons() {
    TCommonWizardDialog::UpdateNavigationButtons();
    const bool beforeLast = PageIndex() < PageCount() - 1;
    btnNext->setVisible(beforeLast);
    btnBack->setVisible(beforeLast);
    btnNext->setText(PageIndex() == PageCount() - 2 ? QString::fromUtf8("Создать") : QString::fromUtf8("Далее"));
}

}  // namespace cvp
