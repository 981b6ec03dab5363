#pragma once
// The module values that the room workspace sets and its objects read. Nothing is persisted.
#include <map>
#include <string>

namespace cvp {

class TPLCell;

struct TCvWorkspaceParams {
    // Symbol cell templates by measure kind; nothing in the system fills it.
    std::map<std::string, TPLCell*> CellsByName;
    // Z of a measurement point without a Z value: the model's minimum Z minus 1000.
    double ModelFloorZ = 0;
    // Scale of the points' symbol cells: the model's diagonal / 20000, at least 2.
    double LabelSize = 2;
    // Alpha of the points' symbol cells.
    double PointsAlpha = 1;
    // Opacity of facility elements while their fragments are shown.
    float ElementsAlpha = 1;
};

// The process's values (UI thread only).
TCvWorkspaceParams& WorkspaceParams();

}  // namespace cvp
