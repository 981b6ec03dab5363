/*
 * Hosts the system selection frame and moves data both ways: Load fills it from the Unmount
 * settings and the project's vocabulary, and Save writes the choice back to the same settings.
 */
#include "planner/views/CvP.GUI.BatchTKWizardUnmount.h"

#include "planner/model/CvP.APP.h"
#include "planner/views/CvP.App.UnmountSystem.h"
#include "planner/views/CvP.GUI.BatchTK.h"

#include <QVBoxLayout>

namespace cvp {

TBatchTKWizardUnmountFrame::TBatchTKWizardUnmountFrame(QWidget* parent)
    : TBatchTKWizardFrame(parent, "Определите недемонтируемые системы") {
    UnmountFrame = new TUnmountSystemFrame(this);
    Body()->addWidget(UnmountFrame, 1);
}

void TBatchTKWizardUnmountFrame::Load() {
    TBatchTKWizardFrame::Load();
    // Needs a wizard that has a project, since the result is dereferenced at once.
    TCvPVocabularity& vocabulary = Project()->Vocabularity();
    UnmountFrame->Open(GetProperties().Unmount,
                       TSystemLists(&vocabulary.EngineeringSupportSystem(), &vocabulary.EngineeringSystem()));
}

void TBatchTKWizardUnmountFrame::Save() {
    TBatchTKWizardFrame::Save();
    UnmountFrame->Save(GetProperties().Unmount);
}

}  // namespace cvp
