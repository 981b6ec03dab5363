#pragma once
// The journal of one automatic distribution of elements to waste flows: the objects of each
// outcome and the journal lists of non-distributed objects and of objects with data errors, each
// row naming the object, the problem and the object's web address.
#include "planner/model/CvP.APP.InfoList.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace cvp {

class TQsObject;

enum class TFlowfillSummaryType { fstDistributed, fstDataError, fstNonDistributed, fstMultiFlow };

// A row about one object: column 0 the name, 1 the problem, 2 the object's web address.
class TObjectInfoItem : public TInfoListItem {
public:
    TObjectInfoItem(TQsObject* aObj, const std::string& aProblem);
    TQsObject* Obj() const { return FObj; }
    const std::string& Problem() const { return FProblem; }

private:
    TQsObject* FObj;
    std::string FProblem;
};

class TNonDistributedItem : public TObjectInfoItem {
public:
    using TObjectInfoItem::TObjectInfoItem;
};

class TDataErrorItem : public TObjectInfoItem {
public:
    using TObjectInfoItem::TObjectInfoItem;
};

// The three columns "Объект", "Проблема", "Действие" (a hyperlink).
class TObjectInfoList : public TInfoList {
public:
    TObjectInfoList();
};

// Objects left without a waste flow (those with data errors are listed apart, below).
class TNonDistributedObjects : public TObjectInfoList {};

// Objects whose data prevented the distribution.
class TDataErrorObjects : public TObjectInfoList {};

class TFlowfillSummary {
public:
    // Appends the object (not owned) to the list of that outcome.
    void Add(TQsObject* aObj, TFlowfillSummaryType aType);
    const std::vector<TQsObject*>& GetSummary(TFlowfillSummaryType aType) const;
    TInfoLists& Lists() { return FLists; }

    // What the journal holds at a moment, to take back what a stopped run added after it.
    struct TMark {
        std::array<std::size_t, 4> Outcomes{};
        std::map<const TInfoList*, int32_t> Items;
    };
    TMark Mark() const;
    void TakeBack(const TMark& aMark);
    // A run that was stopped says so, and what it left, in this note; empty for runs that ended.
    void SetStopNote(std::string aNote) { FStopNote = std::move(aNote); }
    const std::string& StopNote() const { return FStopNote; }

private:
    std::array<std::vector<TQsObject*>, 4> FSummary;
    TInfoLists FLists;
    std::string FStopNote;
};

}  // namespace cvp
