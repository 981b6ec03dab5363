#pragma once
// Page 3 of the batch TK wizard: the non-dismantled systems.
#include "planner/views/CvP.GUI.BatchTKWizardFrame.h"

namespace cvp {

class TUnmountSystemFrame;

class TBatchTKWizardUnmountFrame : public TBatchTKWizardFrame {
    Q_OBJECT
public:
    explicit TBatchTKWizardUnmountFrame(QWidget* parent = nullptr);
    void Load() override;
    void Save() override;
    TUnmountSystemFrame* UnmountFrame = nullptr;
};

}  // namespace cvp
