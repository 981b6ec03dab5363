#pragma once
// Page 2 of the batch TK wizard: the base decision, one variant of the project's waste-stream
// solution (a radio group; "Не выбрано" does not count).
#include "planner/views/CvP.GUI.BatchTKWizardFrame.h"

class QLabel;
class QTreeWidgetItem;
class QWidget;

namespace cvp {

class TSearchTreeFrame;

class TBatchTKWizardBaseDecisionFrame : public TBatchTKWizardFrame {
    Q_OBJECT
public:
    static inline const char* const NotChosen = "Не выбрано";

    explicit TBatchTKWizardBaseDecisionFrame(QWidget* parent = nullptr);
    void Load() override;
    void Save() override;
    bool CanNext() override { return FCheckedCount > 0; }
    // Ticks the node (and unticks the others of its group), as a click would.
    void Choose(QTreeWidgetItem* node);
    void UpdateState();

    QWidget* pnlBuildingDetails = nullptr;
    QLabel* lbBaseDecisionDetails = nullptr;
    QLabel* lbBaseDecisionSelected = nullptr;
    TSearchTreeFrame* Tree = nullptr;

private:
    int FTotalCount = 0;
    int FCheckedCount = 0;
    bool FChoosing = false;
};

}  // namespace cvp
