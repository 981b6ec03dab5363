#pragma once
// `TCvPTKFlowWork`: the TK variant of the project model with its flow fill, its rename and the
// waste estimate rebuilt from its element tables.
#include "planner/model/CvP.APP.h"

namespace cvp {

class TCvPTKFlowWork : public TCvPTKFlow {
public:
    using TCvPTKFlow::TCvPTKFlow;

    // Distributes the room's elements over the waste flows (the flow fill); tables that were open
    // are cleared before and read again after.
    void Autofill(const TCvPTKFlowFillProperties& AProperties, const TCvPProgressEvent& AProgress,
                  TFlowfillSummary* ASummary) override;
    // Renames the TK variant's object on the server.
    void Modify(const std::string& AName) override;
    // Empties the estimate collections and adds, per waste flow in use, the total mass, volume and
    // count of its elements to both. An item whose class lacks one of the indicators is not made
    // (logged as an error), so that no estimate is stored incomplete.
    void UpdateSummary() override;
};

}  // namespace cvp
