#pragma once
// A snapshot of a facility's physical structure read from the information system: the buildings
// below one facility object (and the parts of buildings), the floor marks of each building and the
// rooms of each mark, as plain entries with names and GUIDs; read once, then read or shrunk.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

class TQsObjSearchList;

enum class TOIAEProjectMode { pmLight, pmFull };

enum TOIAEBuildingFindFlag : uint8_t { bffFloorAndRoom = 1, bffBuilding = 2 };
using TOIAEBuildingFindFlags = uint8_t;

// An owning list of entries with GUID lookups (exact text, letter case counts).
template <class T>
class TOIAEList {
public:
    T* GetByGUID(const std::string& GUID) const {
        for (const auto& item : fItems)
            if (item->GUID() == GUID) return item.get();
        return nullptr;
    }
    bool ExistByGUID(const std::string& GUID) const { return GetByGUID(GUID) != nullptr; }
    // Removes and frees the first entry of that GUID.
    void DeleteByGuid(const std::string& GUID) {
        for (auto it = fItems.begin(); it != fItems.end(); ++it)
            if ((*it)->GUID() == GUID) {
                fItems.erase(it);
                return;
            }
    }
    T* Add(std::unique_ptr<T> item) {
        fItems.push_back(std::move(item));
        return fItems.back().get();
    }
    int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
    T* operator[](int32_t idx) const { return fItems.at(static_cast<std::size_t>(idx)).get(); }
    auto begin() const { return fItems.begin(); }
    auto end() const { return fItems.end(); }

private:
    std::vector<std::unique_ptr<T>> fItems;
};

class TOIAEBuilding;
class TOIAEFloor;

class TOIAERoom {
public:
    TOIAERoom(TOIAEFloor* Floor, const std::string& Name, const std::string& GUID)
        : FFloor(Floor), FName(Name), FGUID(GUID) {}
    TOIAEFloor* Floor() const { return FFloor; }
    const std::string& Name() const { return FName; }
    const std::string& GUID() const { return FGUID; }

private:
    TOIAEFloor* FFloor;
    std::string FName;
    std::string FGUID;
};

using TOIAERoomList = TOIAEList<TOIAERoom>;

class TOIAEFloor {
public:
    TOIAEFloor(TOIAEBuilding* Building, const std::string& Name, const std::string& GUID)
        : FBuilding(Building), FName(Name), FGUID(GUID) {}
    TOIAEBuilding* Building() const { return FBuilding; }
    const std::string& Name() const { return FName; }
    const std::string& GUID() const { return FGUID; }
    TOIAERoomList& RoomList() { return FRoomList; }

private:
    TOIAEBuilding* FBuilding;
    std::string FName;
    std::string FGUID;
    TOIAERoomList FRoomList;
};

using TOIAEFloorList = TOIAEList<TOIAEFloor>;
using TOIAEBuildingList = TOIAEList<TOIAEBuilding>;

class TOIAEBuilding {
public:
    // With both texts given, reads the building's contents.
    TOIAEBuilding(TOIAEBuildingFindFlags FindFlags, const std::string& BuildingGUID, const std::string& BuildingName);
    void FillFromOstrand(const std::string& BuildingGUID, const std::string& BuildingName);
    const std::string& Name() const { return FName; }
    const std::string& GUID() const { return FGUID; }
    TOIAEFloorList& FloorList() { return FFloorList; }
    // The parts of this building.
    TOIAEBuildingList& BuildingList() { return FBuildingList; }
    int32_t GetTotalObjectCount() const;

private:
    TOIAEBuildingFindFlags FFindFlags;
    std::string FName;
    std::string FGUID;
    TOIAEFloorList FFloorList;
    TOIAEBuildingList FBuildingList;
};

class TOIAEProject {
public:
    // The snapshot of the facility object ProjectGUID; empty when either text is empty.
    TOIAEProject(TOIAEProjectMode Mode, const std::string& ProjectGUID, const std::string& ProjectName);
    void FillFromOstrand(const std::string& ProjectGUID, const std::string& ProjectName);
    const std::string& Name() const { return FName; }
    const std::string& GUID() const { return FGUID; }
    TOIAEBuildingList& BuildingList() { return FBuildingList; }
    // Buildings (parts included), floor marks and rooms of the whole tree.
    int32_t GetTotalObjectCount() const;

private:
    TOIAEProjectMode FMode;
    std::string FName;
    std::string FGUID;
    TOIAEBuildingList FBuildingList;
};

// The objects of a class anywhere below a root, in natural name order; empty when either text is
// not a GUID.
std::unique_ptr<TQsObjSearchList> FindObjectsByRootAndClass(const std::string& RootGUID, const std::string& ClassGUID);
// The buildings of a facility object (constructions below it that are no part of a building), in
// natural name order.
std::unique_ptr<TQsObjSearchList> FindProjectBuildings(const std::string& ProjectGUID);
// The search definition FindProjectBuildings sends.
std::string ProjectBuildingsSearchText(const std::string& ProjectGUID, const std::string& ClassGUID,
                                       const std::string& AttrGUID);

}  // namespace cvp
