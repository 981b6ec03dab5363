#include "planner/model/gui/CvP.Util.ProjectTreeHighlighter.h"

#include "infosystem/uQsCore.h"
#include "infosystem/uQsObject.h"
#include "planner/kit/CvP.Util.Common.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.App.ProjectTypes.h"

namespace cvp {

namespace {

const TAlphaColor kNoHighlight = 0xFF565870;  // alpha 255, red 86, green 88, blue 112

std::string NodeGuid(const TProjectNodeData* Node) {
    if (!Node || !Node->Obj || !Node->Obj->Obj()) return {};
    return Node->Obj->Obj()->guidText();
}

std::string ValueText(TQsObject* obj, const std::string& attConst) {
    const TAttValue* value = obj->GetAttValue(ModelAttGuid(attConst));
    if (!value || QsIsNull(value->localValue())) return {};
    return QsVariantToText(value->localValue());
}

}

TCvPProjectTreeHighlighter::TCvPProjectTreeHighlighter() { Reset(); }

void TCvPProjectTreeHighlighter::Reset() {
    FEnable = false;
    FRootObj = nullptr;
    FColor = kNoHighlight;
    FGuidList.clear();
}

void TCvPProjectTreeHighlighter::Update(const TProjectNodeData* Node) {
    if (!Node || !Node->Highlight || !Node->Obj || !Node->Obj->Obj()) {
        Reset();
        return;
    }
    FEnable = true;
    FRootObj = Node->Obj;
    FGuidList.clear();
    FColor = *ColorManager().Category(cckProjectTree).Get(*FRootObj);
    FGuidList.insert(FRootObj->Obj()->guidText());
    auto add = [&](const char* attConst) {
        std::string text = ValueText(FRootObj->Obj(), attConst);
        if (!text.empty()) FGuidList.insert(text);
    };
    if (Node->NodeType == ntFlowStream) {
        add("wasteStreamSolutionVariantAtt");
    } else if (Node->NodeType == ntTKOption) {
        add("wasteStreamSolutionVariantAtt");
        add("baseTKVariant");
    }
}

bool TCvPProjectTreeHighlighter::IsHighlight(const TProjectNodeData* Node) const {
    return FEnable && FGuidList.count(NodeGuid(Node)) > 0;
}

bool TCvPProjectTreeHighlighter::IsRootNode(const TProjectNodeData* Node) const {
    return Node && FRootObj && Node->Obj == FRootObj;
}

void TCvPProjectTreeHighlighter::SetColor(TAlphaColor value) {
    if (!FEnable || !FRootObj) return;
    FColor = value;
    ColorManager().Category(cckProjectTree).Update(*FRootObj, value);
}

}
