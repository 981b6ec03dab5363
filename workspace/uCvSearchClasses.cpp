#include "workspace/uCvSearchClasses.h"

#include "engine/app/document/PLFile.h"
#include "engine/cells/KM3TCell.h"
#include "infrastructure/CvLogs.h"
#include "infosystem/uQsObject.h"
#include "workspace/uCvConstants.h"
#include "workspace/uFacilityFragment.h"
#include "workspace/uWorkspaceObject.h"

#include <algorithm>
#include <charconv>

namespace cvp {

void TSearchElements::Init(TPLFile* aOwner, TPLFile* aFragmentsOwner) {
    TTraceRec trace = Log::TraceMethod("TSearchElements.Init");
    FOwner = aOwner;
    FFragmentsOwner = aFragmentsOwner;
    FElemByModelID.clear();
    if (!FOwner) return;
    for (TPLElement* e : FOwner->GetElementsByLevel(FacilityLevelName)) {
        auto* cell = dynamic_cast<TKM3TCell*>(e);
        if (!cell) continue;
        if (!FElemByModelID.emplace(cell->ModelID, cell).second)
            Log::Warning("TSearchElements.Init", "a second cell with model id " + std::to_string(cell->ModelID));
    }
}

void TSearchElements::AddToList(TQsObject* object) {
    auto* element = dynamic_cast<IFacilityElementLink*>(object);
    if (!element) {
        RemoveObject(object);
        return;
    }
    std::vector<TKM3TCell*> cells;
    const std::shared_ptr<ITList<int64_t>> links = object->model3DLinks();
    for (const auto& [id, cell] : FElemByModelID) {
        const bool linked =
            links && std::any_of(links->begin(), links->end(), [id = id](int64_t link) { return link == id; });
        if (linked) cells.push_back(cell);
    }
    element->LoadCells(FOwner, FFragmentsOwner, cells);
}

TWorkspaceObjSearchList::TWorkspaceObjSearchList(const TQsSearchListArgs& args) : TQsObjSearchList(args) {
    TTraceRec trace = Log::TraceMethod("TWorkspaceObjSearchList.Create");
}

TWorkspaceObjSearchList::~TWorkspaceObjSearchList() {
    TTraceRec trace = Log::TraceMethod("TWorkspaceObjSearchList.Destroy");
}

std::int32_t TWorkspaceObjSearchList::GetMaxNum() const {
    TTraceRec trace = Log::TraceMethod("TWorkspaceObjSearchList.GetMaxNum");
    std::int32_t max = 0;
    for (const TQsObject* o : fObjList) {
        const std::string& name = o->name();
        const std::size_t dash = name.find('-');
        if (dash == std::string::npos || dash == 0) continue;
        std::int32_t n = 0;
        const char* first = name.data();
        const char* last = first + dash;
        if (*first == '+') ++first;
        const auto [end, ec] = std::from_chars(first, last, n);
        if (ec == std::errc() && end == last && n > max) max = n;
    }
    return max;
}

// ---- fragments ------------------------------------------------------------------------------

void TSearchFragments::Init(TPLFile* aOwner) { FOwner = aOwner; }

void TSearchFragments::QsRefresh() {
    FMustRefresh = false;
    TQsObjSearchList::QsRefresh();
    if (FMustRefresh) TQsObjSearchList::QsRefresh();
    FFragmentCreated = false;
}

void TSearchFragments::QsRefresh(bool aFragmentCreated) {
    FFragmentCreated = aFragmentCreated;
    QsRefresh();
}

void TSearchFragments::AddToList(TQsObject* object) {
    if (!FOwner) return;
    auto* fragment = dynamic_cast<TFacilityFragment*>(object);
    if (!fragment) {
        RemoveObject(object);
        return;
    }
    if (!FFragmentCreated && fragment->FragmentName() == FragmentBeingCreated) {
        if (TWorkspaceObject* parent = fragment->ParentObj())
            if (TQsObjCollectionObjects* items = parent->GetObjectsCollection("anFacilityFragments"))
                items->RemoveCollectionItem(fragment);
        FMustRefresh = true;
        return;
    }
    fragment->Load(FOwner);
}

}  // namespace cvp
