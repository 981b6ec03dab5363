#pragma once
// `TBatchTKWizardFrame`: the base of the batch TK wizard's pages: the heading, and the wizard's
// settings and project.
#include "planner/kit/frCommonWizard.h"

class QVBoxLayout;

namespace cvp {

class TBatchTKProperties;
class TCvPProject;

class TBatchTKWizardFrame : public TCommonWizardFrame {
    Q_OBJECT
public:
    explicit TBatchTKWizardFrame(QWidget* parent = nullptr, const char* heading = nullptr);
    TBatchTKProperties& GetProperties() const;
    TCvPProject* Project() const;
    // Enables the wizard's "Далее" exactly when the page allows going on.
    void UpdateNext();

protected:
    QVBoxLayout* Body() const { return FBody; }

private:
    QVBoxLayout* FBody = nullptr;
};

}  // namespace cvp
