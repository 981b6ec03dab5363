#pragma once
// `TBatchTKWizardDialog`, "Мастер автосоздания вариантов тех. паспортов": for many rooms at once a TK
// variant and a technological map of one name on one base decision, each TK variant filled with
// its room's elements. Open it with `Execute(project)` (modal; true when it ended with success) or
// through the new-element menu (`IPopupFrame`).
#include "planner/kit/CvP.Common.Popup.h"
#include "planner/kit/WizardDialog.h"
#include "planner/views/CvP.GUI.BatchTK.h"
#include "planner/views/CvP.GUI.WizardIntf.h"

#include <functional>

namespace cvp {

class TBatchTKWizardDialog : public TCommonWizardDialog,
                             public IBatchTKWizard,
                             public ICvPWizardDialog,
                             public IPopupFrame {
    Q_OBJECT
public:
    explicit TBatchTKWizardDialog(QWidget* parent = nullptr);

    bool Execute(TCvPProject* AProject);
    // The new-element menu's call: the position is not used.
    void Execute(const QPoint& ScreenPos, TCvPProject* AProject) override;
    // Keeps the project and prepares the pages without running (for a caller with its own loop).
    void SetProject(TCvPProject* AProject) { FProject = AProject; }

    TBatchTKProperties& Properties() override { return FProperties; }
    TCvPProject* Project() override { return FProject; }

    // The full project check of the main window, asked for when the project's hierarchy holds
    // errors; set by the program.
    static inline std::function<void()> OnFullProjectCheck;

protected:
    void AddPages() override;
    void UpdateNavigationButtons() override;

private:
    TCvPProject* FProject = nullptr;
    TBatchTKProperties FProperties;
};

}  // namespace cvp
