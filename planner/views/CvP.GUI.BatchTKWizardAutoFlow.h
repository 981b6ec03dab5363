#pragma once
// Page 4 of the batch TK wizard: the kind of automatic distribution (only the classification of
// solid radioactive waste is offered).
#include "planner/views/CvP.GUI.BatchTKWizardFrame.h"

class QLabel;
class QRadioButton;

namespace cvp {

class TBatchTKWizardAutoFlowFrame : public TBatchTKWizardFrame {
    Q_OBJECT
public:
    explicit TBatchTKWizardAutoFlowFrame(QWidget* parent = nullptr);
    void Save() override;

    QLabel* lbTemplateName = nullptr;
    QRadioButton* rbKIRO = nullptr;
    QLabel* lbKIRODesc = nullptr;
    QRadioButton* rbRAD = nullptr;
    QLabel* lbRADDesc = nullptr;
};

}  // namespace cvp
