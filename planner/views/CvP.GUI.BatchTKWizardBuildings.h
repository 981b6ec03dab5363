#pragma once
// Page 1 of the batch TK wizard: the template name and the rooms to create variants for. A room
// that already has a variant (or map) of the name is drawn red and blocks going on while ticked.
#include "planner/views/CvP.GUI.BatchTKWizardFrame.h"

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QWidget;

namespace cvp {

class TBuildingTreeFrame;
class TCvPRoom;
class TMessageReceiver;
class TSpeedVariantTest;

class TBatchTKWizardBuildingsFrame : public TBatchTKWizardFrame {
    Q_OBJECT
public:
    static constexpr uint32_t WM_HIERARCHY_ERROR = 1025;  // WM_USER + 1

    explicit TBatchTKWizardBuildingsFrame(QWidget* parent = nullptr);
    ~TBatchTKWizardBuildingsFrame() override;

    void Init(IWizardDialog* AWizard) override;
    void Load() override;
    void Save() override;
    bool CanNext() override;
    bool CanCloseWizard() override;

    void UpdateState();
    // The ticked rooms, depth first in tree order.
    std::vector<TCvPRoom*> CheckedRooms() const;

    QLabel* lbTemplateName = nullptr;
    QLineEdit* edTemplateName = nullptr;
    QLabel* lbBuildings = nullptr;
    QWidget* pnlBuildingDetails = nullptr;
    QLabel* lbBuildingDetails = nullptr;
    QLabel* lbBuildingSelected = nullptr;
    TBuildingTreeFrame* Tree = nullptr;
    QWidget* pnlError = nullptr;
    QLabel* lbError = nullptr;

    int CheckedCount() const { return FCheckedCount; }
    int TotalCount() const { return FTotalCount; }

private:
    void PreloadVariants();
    void HierarchyError();
    bool Taken(const TCvPRoom* ARoom) const;

    std::unique_ptr<TSpeedVariantTest> FSpeedTestDictionary;
    std::shared_ptr<TMessageReceiver> FReceiver;
    int FCheckedCount = 0;
    int FTotalCount = 0;
};

}  // namespace cvp
