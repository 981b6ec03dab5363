#pragma once
// `TCvPRoomWork`: the room of the project model with its folders and the creation of TK variants
// and technological maps on the server. `RegisterPlannerWorkClasses` puts the work classes in
// place of the model's own (at start-up, before any project loads).
#include "planner/model/CvP.APP.h"

namespace cvp {

class TCvPRoomWork : public TCvPRoom {
public:
    using TCvPRoom::TCvPRoom;

    // The room's folder of the technological passport, made when missing.
    TQsObject* GetTPCommonFolder() override;
    // The folder of the waste-stream stage below it, made when missing.
    TQsObject* GetWasteFlowFolder() override;
    // The folder of the TK variants (technological maps), made when missing.
    TQsObject* GetTMFolder() override;
    // A new TK variant of the name; null when the server prepares nothing.
    TCvPTKFlow* NewTKFlow(const TTKFlowProperties& AProperties) override;
    TCvPTechnologicalMap* NewTechnologicalMap(const std::string& AName) override;
};

// Sets the model's room, TK-variant and waste-flow class references to the work classes.
void RegisterPlannerWorkClasses();

}  // namespace cvp
