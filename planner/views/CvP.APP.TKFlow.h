#pragma once
// `TCvPTKFlowWork`: the TK variant of the project model with its rename and the waste estimate
// rebuilt from its element tables.
#include "planner/model/CvP.APP.h"

namespace cvp {

class TCvPTKFlowWork : public TCvPTKFlow {
public:
    using TCvPTKFlow::TCvPTKFlow;

    // Renames the TK variant's object on the server.
    void Modify(const std::string& AName) override;
    // Empties the estimate collections and adds, per waste flow in use, the total mass, volume and
    // count of its elements to both.
    void UpdateSummary() override;
};

}  // namespace cvp
