#pragma once
// `TCustomRoom`: a room as an `Ostrand` object, with the search list of its facility elements, its
// radiation-environment object and points folder (found or created), and the flags and floor
// elevation that the room workspace sets when it opens the room's model. `TDesignRoom`, the
// workspace's room class that the planner registers for the structure class "Room" after each
// connection.
//
// Search definitions are built as JSON values (names are escaped by the JSON writer) from GUID
// texts that are checked first.
#include "infosystem/uQsObject.h"
#include "infosystem/uQsObjectList.h"
#include "workspace/uCvSearchClasses.h"

#include <string>
#include <vector>

namespace cvp {

class TPLFile;

class TCustomRoom : public TQsObject {
public:
    explicit TCustomRoom(const TQsObjectArgs& args) : TQsObject(args) {}

    // The room's element list; null until `LoadElements` has run. It belongs to the facade's store
    // of named lists until the next disconnection.
    TQsObjSearchList* Elements() const { return FElements; }
    // The same list as the workspace's element search; null when the alias names another class.
    TSearchElements* ElementSearch() const { return dynamic_cast<TSearchElements*>(FElements); }
    // The room's measurement points; null until `LoadPoints` has found the room's
    // radiation-environment object.
    TQsObjList* Points() const { return FPoints; }
    TSearchPoints* PointSearch() const { return dynamic_cast<TSearchPoints*>(FPoints); }
    TQsObject* PhantomsDir() const { return FPhantomsDir; }
    TQsObject* GuardPhantomsDir() const { return FGuardPhantomsDir; }
    const std::string& FileName() const { return FFileName; }
    bool Exported() const { return FExported; }
    bool ModelOpened() const { return FModelOpened; }
    void SetModelOpened(bool value) { FModelOpened = value; }
    int32_t FloorElevation = 0;

    // Finds the named element search of this room, registering it first when it is missing; false
    // (logged) when that fails. The list stays empty until its refresh.
    bool LoadElements();
    // Then binds the elements found to the model: the list's `Init` with the documents, and its refresh.
    bool LoadElements(TPLFile* aElementsOwner, TPLFile* aFragmentsOwner);
    // "Поиск элементов ОИАЭ " and the room's GUID.
    std::string ElementsAlias() const;
    // Refreshes the fragment lists of the room's facility elements that have fragments.
    void LoadFragments();
    // Places the room's measurement points in the document: the point list of the measurements
    // below the room's radiation-environment object (registered once under `PointsAlias`), given
    // the document and refreshed. False, with nothing created on the server, when the room has no
    // radiation-environment object yet.
    bool LoadPoints(TPLFile* aOwner);
    // "Точки помещения " and the room's GUID.
    std::string PointsAlias() const;
    // Loads the phantoms below the room's radiation-environment object into the document (those
    // not loaded there yet); the phantoms found, of either kind.
    std::vector<TQsObject*> LoadPhantoms(TPLFile* aOwner);

    // The room's radiation-environment object, found by name and room link, else by room link,
    // else created below the building's (and the floor mark's) folder; null when the room has no
    // building. Kept once found.
    TQsObject* GetRoomRO();
    // The same search without creating anything: null when the room has none yet.
    TQsObject* FindRoomRO();
    TQsObject* GetBuilding();
    // The folder "Точки РО" below the radiation-environment object, found or created; null
    // without a radiation-environment object.
    TQsObject* GetPointsDir();

    // The search definitions of `GetRoomRO` (absent when a GUID text is not a GUID).
    static std::optional<TQsJson> RoomROByNameAndLink(const std::string& radioSituation, const std::string& cls,
                                                      const std::string& roomName, const std::string& roomGuid,
                                                      const std::string& siteAtt);
    static std::optional<TQsJson> RoomROByLink(const std::string& radioSituation, const std::string& cls,
                                               const std::string& roomGuid, const std::string& siteAtt);
    static std::optional<TQsJson> ChildByClassAndName(const std::string& root, const std::string& cls,
                                                      const std::string& name);

    void ExportToQuorvel(TContentType contentType) override;

private:
    TQsObject* FirstFound(const std::optional<TQsJson>& definition);
    TQsObject* Create(const std::string& aName, const std::string& clsKey, TQsObject* parent,
                      const std::string& linkAtt, TQsObject* linked);

    TQsObjSearchList* FElements = nullptr;
    TQsObjList* FPoints = nullptr;
    TQsObject* FPhantomsDir = nullptr;
    TQsObject* FGuardPhantomsDir = nullptr;
    TQsObject* FRoomRO = nullptr;
    TQsObject* FPointsDir = nullptr;  // never filled: the folder is looked up at every call
    std::string FFileName;
    bool FExported = false;
    bool FModelOpened = false;
};

class TDesignRoom : public TCustomRoom {
public:
    explicit TDesignRoom(const TQsObjectArgs& args) : TCustomRoom(args) {}
};

}  // namespace cvp
