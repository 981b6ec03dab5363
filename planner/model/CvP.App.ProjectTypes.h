#pragma once
// The kinds of project-tree nodes and the record each node carries.
#include <memory>

namespace cvp {

class TCvPObject;

enum TProjectNodeType {
    ntUnknown,
    ntRoot,
    ntGeneralSolutions,
    ntWasteStreamSolutions,
    ntWasteStreamOption,
    ntProcessSolutions,
    ntProcessOption,
    ntDemolitionSolutions,
    ntDemolitionSolutionsOption,
    ntSummaryDecisions,
    ntSummaryDecisionsOption,
    ntBuilding,
    ntBuildingSolution,
    ntTTSSolutions,
    ntTTSOption,
    ntFloorMark,
    ntRoom,
    ntSectionsTK,
    ntSectionsTKDemountElem,
    ntFlowStream,
    ntSectionTK,
    ntTKOption,
};

struct TProjectNodeData;
using PProjectNodeData = TProjectNodeData*;

// The data of one project-tree node; `Obj` is not owned (null for group nodes).
struct TProjectNodeData {
    TProjectNodeType NodeType = ntUnknown;
    TCvPObject* Obj = nullptr;
    bool Highlight = false;

    // A new record on the heap; the tree node it is attached to holds it.
    static std::unique_ptr<TProjectNodeData> Create(TProjectNodeType NodeType, bool Highlight, TCvPObject* Obj) {
        return std::unique_ptr<TProjectNodeData>(new TProjectNodeData{NodeType, Obj, Highlight});
    }
};

}  // namespace cvp
