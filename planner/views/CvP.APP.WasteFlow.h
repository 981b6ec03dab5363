#pragma once
// `TCvPWasteFlowWork`: the waste flow of the project model with its ranges of specific activity
// per primary waste category and radionuclide kind for one TK variant.
#include "planner/model/CvP.APP.h"

#include <memory>
#include <set>

namespace cvp {

class TCvPWasteFlowWork : public TCvPWasteFlow {
public:
    using TCvPWasteFlow::TCvPWasteFlow;
    // A new, loaded ranges object; the caller owns it.
    std::unique_ptr<TCvPWasteFlowRadiationRanges> RadiationRanges(TCvPTKFlow* ATKFlow) override;
};

class TCvPWasteFlowRadiationRangesWork : public TCvPWasteFlowRadiationRanges {
public:
    TCvPWasteFlowRadiationRangesWork(TCvPWasteFlow* AOwner, TCvPTKFlow* ATKFlow)
        : TCvPWasteFlowRadiationRanges(AOwner, ATKFlow) {}
    // Reads the waste flow's radiation records into `Rads`.
    void Calculate() override;

private:
    void AddRange(TQsObject* ACategory, TQsObject* AKind);
    void AddAllKinds(TQsObject* ARecord);
    void AddIsotopeLimits(TQsObject* ARecord);
    void LoadRadionuclides();

    // The radionuclides of the room's gamma isotopic composition and their kinds, in the order
    // first met; only during a load.
    std::unique_ptr<std::vector<TQsObject*>> FRadionuclides;
    std::unique_ptr<std::vector<TQsObject*>> FRadionuclideListTypes;
};

}  // namespace cvp
