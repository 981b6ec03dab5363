/*
 * Shows the ways of distributing elements to waste streams and stores the mode for the run. The
 * second option is visible but disabled, so the page has one possible outcome, and Save writes it
 * into the shared properties.
 */
#include "planner/views/CvP.GUI.BatchTKWizardAutoFlow.h"

#include "planner/views/CvP.GUI.BatchTK.h"

#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace cvp {

TBatchTKWizardAutoFlowFrame::TBatchTKWizardAutoFlowFrame(QWidget* parent)
    : TBatchTKWizardFrame(parent, "Автоматическое распределение по потокам отходов") {
    lbTemplateName = new QLabel(
        QString::fromUtf8("Выберите вариант автоматического отнесения элемента ОИАЭ к потоку отходов"), this);
    rbKIRO =
        new QRadioButton(QString::fromUtf8("На основании классификации ТРО по ОСПОРБ99/2010 - рекомендованный"), this);
    rbKIRO->setChecked(true);
    lbKIRODesc =
        new QLabel(QString::fromUtf8("Используются данные выполненных расчётов активности и категории отходов."), this);
    rbRAD = new QRadioButton(QString::fromUtf8("На основании других радиационных критериев"), this);
    // Disabled together with the preset tick on rbKIRO, which leaves the user no way to change the
    // choice.
    rbRAD->setEnabled(false);
    lbRADDesc =
        new QLabel(QString::fromUtf8("Применяется, когда расчёт категории отходов не производился. Используются "
                                     "другие известные радиационные характеристики элементов ОИАЭ или помещений."),
                   this);
    lbRADDesc->setWordWrap(true);
    // Indents and dims the descriptions so they read as belonging to the option above them.
    for (QLabel* d : {lbKIRODesc, lbRADDesc}) d->setStyleSheet("color: rgb(171, 172, 180); margin-left: 20px;");
    for (QWidget* w : std::initializer_list<QWidget*>{lbTemplateName, rbKIRO, lbKIRODesc, rbRAD, lbRADDesc})
        Body()->addWidget(w);
    Body()->addStretch(1);
}

void TBatchTKWizardAutoFlowFrame::Save() {
    TBatchTKWizardFrame::Save();
    // Written without looking at the radio buttons; if rbRAD is ever enabled, this line must take
    // its state into account.
    GetProperties().Mode = ffmKIRO;
}

}  // namespace cvp
