#pragma once
// The search lists of the room workspace. A search list reruns its search on `QsRefresh` and
// announces each object new in the result (`AddToList`) and each one that left it
// (`RemoveFromList`):
// - `TSearchElements`: a room's facility elements, each bound to the plant cells of the room's
//   model (on the level "Элементы ОИАЭ") that carry its model ids; other objects leave the list;
// - `TWorkspaceObjSearchList`: a list of workspace objects with the largest leading number of
//   their names;
// - `TSearchFragments`: the fragments of one facility element, each loaded into the fragments'
//   document.
#include "infosystem/uQsObjectList.h"

#include <cstdint>
#include <map>

namespace cvp {

class TKM3TCell;
class TPLFile;

class TSearchElements : public TQsObjSearchList {
public:
    explicit TSearchElements(const TQsSearchListArgs& args) : TQsObjSearchList(args) {}

    // Takes the documents and indexes the model's cells on the facility level by model id; of two
    // cells with one id the first is kept (the second is logged).
    void Init(TPLFile* aOwner, TPLFile* aFragmentsOwner);
    TPLFile* Owner() const { return FOwner; }
    TPLFile* FragmentsOwner() const { return FFragmentsOwner; }
    const std::map<std::int32_t, TKM3TCell*>& ElemByModelID() const { return FElemByModelID; }

    void AddToList(TQsObject* object) override;

private:
    TPLFile* FOwner = nullptr;
    TPLFile* FFragmentsOwner = nullptr;
    std::map<std::int32_t, TKM3TCell*> FElemByModelID;
};

class TWorkspaceObjSearchList : public TQsObjSearchList {
public:
    explicit TWorkspaceObjSearchList(const TQsSearchListArgs& args);
    ~TWorkspaceObjSearchList() override;

    // The largest integer that a listed object's name holds before its first "-"; 0 when none.
    std::int32_t GetMaxNum() const;
};

// `TSearchFragments`: the fragments of one facility element; each fragment found is loaded into
// the fragments' document; a placeholder left from a creation that did not finish is removed.
class TSearchFragments : public TQsObjSearchList {
public:
    explicit TSearchFragments(const TQsSearchListArgs& args) : TQsObjSearchList(args) {}

    void Init(TPLFile* aOwner);
    TPLFile* Owner() const { return FOwner; }
    void QsRefresh() override;
    // The refresh right after a fragment was created keeps its placeholder.
    void QsRefresh(bool aFragmentCreated);
    void AddToList(TQsObject* object) override;

private:
    TPLFile* FOwner = nullptr;
    bool FMustRefresh = false;
    bool FFragmentCreated = false;
};

}  // namespace cvp
