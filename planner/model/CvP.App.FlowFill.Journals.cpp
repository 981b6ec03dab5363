/*
 * Gathers the result of a distribution run as object lists by outcome plus journal rows, and can
 * cut both back to an earlier state. Mark stores sizes, not contents, so TakeBack is right as long
 * as entries were only appended in between.
 */
#include "planner/model/CvP.App.FlowFill.Journals.h"

#include "infosystem/uQsObject.h"
#include "planner/kit/CvP.Util.Common.h"

namespace cvp {

// A null object is accepted: the name and address columns stay empty and the problem text is still
// shown.
TObjectInfoItem::TObjectInfoItem(TQsObject* aObj, const std::string& aProblem) : FObj(aObj), FProblem(aProblem) {
    SetTexts(0, aObj ? aObj->name() : std::string());
    SetTexts(1, aProblem);
    SetTexts(2, aObj ? ObjectWebUrl(aObj->guidText()) : std::string());
}

TObjectInfoList::TObjectInfoList() {
    struct TColumnDef {
        const char* Caption;
        TInfoColumnDataType DataType;
    };
    static const TColumnDef kColumns[] = {{"Объект", TInfoColumnDataType::icdtText},
                                          {"Проблема", TInfoColumnDataType::icdtText},
                                          {"Действие", TInfoColumnDataType::icdtHyperlink}};
    for (const TColumnDef& def : kColumns) {
        TInfoListColumn* column = Header().Add();
        column->Caption = def.Caption;
        column->DataType = def.DataType;
    }
}

void TFlowfillSummary::Add(TQsObject* aObj, TFlowfillSummaryType aType) {
    FSummary[static_cast<std::size_t>(aType)].push_back(aObj);
}

TFlowfillSummary::TMark TFlowfillSummary::Mark() const {
    TMark mark;
    for (std::size_t i = 0; i < FSummary.size(); ++i) mark.Outcomes[i] = FSummary[i].size();
    for (const TInfoList* list : FLists.Lists()) mark.Items[list] = list->Count();
    return mark;
}

void TFlowfillSummary::TakeBack(const TMark& aMark) {
    // Lists are only ever shortened: with 3 marked and 5 present, the last 2 go.
    for (std::size_t i = 0; i < FSummary.size(); ++i)
        if (aMark.Outcomes[i] < FSummary[i].size()) FSummary[i].resize(aMark.Outcomes[i]);
    for (TInfoList* list : FLists.Lists()) {
        auto at = aMark.Items.find(list);
        // A list unknown to the mark appeared after it, so it is emptied completely.
        list->Truncate(at == aMark.Items.end() ? 0 : at->second);
    }
}

const std::vector<TQsObject*>& TFlowfillSummary::GetSummary(TFlowfillSummaryType aType) const {
    return FSummary[static_cast<std::size_t>(aType)];
}

}  // namespace cvp
