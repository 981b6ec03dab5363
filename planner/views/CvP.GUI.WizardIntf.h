#pragma once
// What a planner wizard offers its pages besides the wizard framework: the project it works on.
namespace cvp {

class TCvPProject;

class ICvPWizardDialog {
public:
    virtual ~ICvPWizardDialog() = default;
    virtual TCvPProject* Project() = 0;
};

}  // namespace cvp
