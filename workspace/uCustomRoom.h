#pragma once
// `TCustomRoom`: a room as an `Ostrand` object, with the search list of its facility
// elements; `TDesignRoom`, the workspace's room class that the planner registers for
// the structure class "Room" after each connection; `TSearchElements`, the class of
// the element search lists. The room workspace extends them.
#include "infosystem/uQsObject.h"
#include "infosystem/uQsObjectList.h"

#include <string>

namespace cvp {

class TSearchElements : public TQsObjSearchList {
public:
    explicit TSearchElements(const TQsSearchListArgs& args) : TQsObjSearchList(args) {}
};

class TCustomRoom : public TQsObject {
public:
    explicit TCustomRoom(const TQsObjectArgs& args) : TQsObject(args) {}

    // The room's element list; null until `LoadElements` has run. It belongs to the
    // facade's store of named lists until the next disconnection.
    TQsObjSearchList* Elements() const { return FElements; }
    bool Exported() const { return FExported; }
    bool ModelOpened() const { return FModelOpened; }
    void SetModelOpened(bool value) { FModelOpened = value; }
    int32_t FloorElevation = 0;

    // Finds the named element search of this room, registering it first when it is
    // missing; false (logged) when that fails. The list stays empty until its refresh.
    bool LoadElements();
    // "Поиск элементов ОИАЭ " and the room's GUID.
    std::string ElementsAlias() const;

    void ExportToQuorvel(TContentType contentType) override;

private:
    TQsObjSearchList* FElements = nullptr;
    bool FExported = false;
    bool FModelOpened = false;
};

class TDesignRoom : public TCustomRoom {
public:
    explicit TDesignRoom(const TQsObjectArgs& args) : TCustomRoom(args) {}
};

}  // namespace cvp
