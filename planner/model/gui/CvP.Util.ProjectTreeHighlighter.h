#pragma once
// Highlights in the project tree a selected waste-flow or TK-variant node together with the
// objects it links: the GUIDs to highlight and their colour from the project-tree category.
#include "planner/model/gui/CvP.Util.ColorManager.h"

#include <set>
#include <string>

namespace cvp {

struct TProjectNodeData;

class TCvPProjectTreeHighlighter {
public:
    TCvPProjectTreeHighlighter();

    bool Enable() const { return FEnable; }
    TAlphaColor Color() const { return FColor; }
    // Stores the colour for the highlighted root object; nothing while none is highlighted.
    void SetColor(TAlphaColor value);
    // Recomputes the highlight for the node with this data (null: no node or no data).
    void Update(const TProjectNodeData* Node);
    bool IsHighlight(const TProjectNodeData* Node) const;
    bool IsRootNode(const TProjectNodeData* Node) const;

private:
    void Reset();
    bool FEnable = false;
    TAlphaColor FColor = 0;
    TCvPObject* FRootObj = nullptr;
    std::set<std::string> FGuidList;
};

}
