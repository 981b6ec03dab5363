#pragma once
// The planner's project model: thin wrappers over the project's information-system objects
// (project, buildings and their parts, floor marks, rooms, TK variants, technological maps,
// waste flows, general solutions, vocabulary), the search front end `TQsCache`, the
// replaceable class references of the work classes, and the process-wide project list.
// Lists load lazily: created and attached on the first read, then filled; later reads
// return the same list. Every list owns its entries; the wrapped objects belong to the
// facade's store. No locks: one thread at a time per model object.
#include "infosystem/QsJson.h"
#include "platform/Exception.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace cvp {

class TQsObject;
class TQsObjSearchList;
class TFlowfillSummary;

// An operation the work class has to supply, called on a model class, raises the engine's
// `EAbstractError` (engine/geometry/P_Geometry.h).
// A model object was not of the kind an operation needs.
CVP_DECLARE_EXCEPTION(EInvalidCast, Exception);

// ---- base and lists ------------------------------------------------------------------------------

class TCvPObject {
public:
    explicit TCvPObject(TQsObject* aObj) : FObj(aObj) {}
    virtual ~TCvPObject() = default;
    TCvPObject(const TCvPObject&) = delete;
    TCvPObject& operator=(const TCvPObject&) = delete;

    TQsObject* Obj() const { return FObj; }
    // The wrapped object's name; empty for a wrapper without object.
    std::string Name() const;

protected:
    TQsObject* FObj;
};

// An owning list of model objects.
template <class T>
class TCvPObjectList {
public:
    virtual ~TCvPObjectList() = default;
    T* Add(std::unique_ptr<T> item) {
        T* raw = item.get();
        FItems.push_back(std::move(item));
        return raw;
    }
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    bool Empty() const { return FItems.empty(); }
    T* operator[](std::size_t index) const { return FItems.at(index).get(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }
    // Removes the entry and frees it.
    void Remove(const T* item) {
        FItems.erase(std::remove_if(FItems.begin(), FItems.end(), [&](const auto& e) { return e.get() == item; }),
                     FItems.end());
    }
    // The first entry wrapping that very object.
    T* FindByObj(const TQsObject* obj) const {
        for (const auto& e : FItems)
            if (obj && e->Obj() == obj) return e.get();
        return nullptr;
    }
    // True when an entry's name equals the text exactly.
    bool NameExist(const std::string& name) const {
        for (const auto& e : FItems)
            if (e->Name() == name) return true;
        return false;
    }
    // Sorts by name in natural order (stable).
    void SortByName();

protected:
    std::vector<std::unique_ptr<T>> FItems;
};

int CompareModelNames(const TCvPObject& a, const TCvPObject& b);

template <class T>
void TCvPObjectList<T>::SortByName() {
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const auto& a, const auto& b) { return CompareModelNames(*a, *b) < 0; });
}

// ---- general solutions and vocabulary ----------------------------------------------------------------

class TCvPGeneralSolutionVariant : public TCvPObject {
public:
    using TCvPObject::TCvPObject;
};
using TCvPGSVariantList = TCvPObjectList<TCvPGeneralSolutionVariant>;

class TCvPGeneralSolution : public TCvPObject {
public:
    using TCvPObject::TCvPObject;
    TCvPGSVariantList& Variants() { return FVariants; }
    // The first variant whose object has the GUID of AObj.
    TCvPGeneralSolutionVariant* FromObject(const TQsObject* aObj) const;
    // The first variant named exactly AName.
    TCvPGeneralSolutionVariant* FromName(const std::string& aName) const;

private:
    TCvPGSVariantList FVariants;
};
using TCvPGeneralSolutions = TCvPObjectList<TCvPGeneralSolution>;

class TCvPGSWasteStream : public TCvPGeneralSolution {
    using TCvPGeneralSolution::TCvPGeneralSolution;
};
class TCvPGSWasteStreamVariant : public TCvPGeneralSolutionVariant {
    using TCvPGeneralSolutionVariant::TCvPGeneralSolutionVariant;
};
class TCvPGSTechnologicalProject : public TCvPGeneralSolution {
    using TCvPGeneralSolution::TCvPGeneralSolution;
};
class TCvPGSTechnologicalProjectVariant : public TCvPGeneralSolutionVariant {
    using TCvPGeneralSolutionVariant::TCvPGeneralSolutionVariant;
};
class TCvPGSDismantlingEquipment : public TCvPGeneralSolution {
    using TCvPGeneralSolution::TCvPGeneralSolution;
};
class TCvPGSDismantlingEquipmentVariant : public TCvPGeneralSolutionVariant {
    using TCvPGeneralSolutionVariant::TCvPGeneralSolutionVariant;
};
class TCvPGSSummaryIndicators : public TCvPGeneralSolution {
    using TCvPGeneralSolution::TCvPGeneralSolution;
};
class TCvPGSSummaryIndicatorsVariant : public TCvPGeneralSolutionVariant {
    using TCvPGeneralSolutionVariant::TCvPGeneralSolutionVariant;
};

class TCvPVocabularityItem : public TCvPObject {
public:
    using TCvPObject::TCvPObject;
};

class TCvPVocabularityList : public TCvPObjectList<TCvPVocabularityItem> {
public:
    // True when an entry wraps that very object.
    bool Exists(const TQsObject* aObj) const { return FindByObj(aObj) != nullptr; }
};

class TCvPVocabularityNode : public TCvPVocabularityItem {
public:
    using TCvPVocabularityItem::TCvPVocabularityItem;
    // One node per child object of the node's object, in the server's order; loaded on first read.
    TCvPVocabularityList& Childrens();

private:
    std::unique_ptr<TCvPVocabularityList> FChildrens;
};

class TCvPVocabularity {
public:
    TCvPVocabularityList& EngineeringSystem();
    TCvPVocabularityList& EngineeringSupportSystem();
    // The sections of the technological passport: the children of the object `VocTKP`.
    TCvPVocabularityList& TKP();

private:
    std::unique_ptr<TCvPVocabularityList> FEngineeringSystem;
    std::unique_ptr<TCvPVocabularityList> FEngineeringSupportSystem;
    std::unique_ptr<TCvPVocabularityList> FTKP;
};

// ---- project and buildings ---------------------------------------------------------------------

class TCvPBuilding;
class TCvPFloor;
class TCvPRoom;
class TCvPTKFlow;
class TCvPWasteFlow;
class TCvPTechnologicalMap;
class TCvPBuildingRoom;
class TCvPKIRORoom;
class TCvPTKFlowList;
class TCvPTechnologicalMapList;
class TTKFlowProperties;
class TCvPBuildingOwner;

using TCvPBuildingList = TCvPObjectList<TCvPBuilding>;

// Process-wide class references: how the model makes buildings, rooms, TK variants and
// waste flows. The work units replace the room, TK-variant and waste-flow ones at start-up.
using TCvPBuildingClass = std::function<std::unique_ptr<TCvPBuilding>(TCvPBuildingOwner*, TQsObject*)>;
using TCvPRoomClass = std::function<std::unique_ptr<TCvPRoom>(TCvPFloor*, TQsObject*)>;
using TCvPTKFlowClass = std::function<std::unique_ptr<TCvPTKFlow>(TCvPRoom*, TQsObject*)>;
using TCvPWasteFlowClass = std::function<std::unique_ptr<TCvPWasteFlow>(TQsObject*)>;
TCvPBuildingClass& CvPBuildingClass();
TCvPRoomClass& CvPRoomClass();
TCvPTKFlowClass& CvPTKFlowClass();
TCvPWasteFlowClass& CvPWasteFlowClass();
// Puts the model's own classes back into all four references.
void ResetCvPClasses();

class TCvPBuildingOwner : public TCvPObject {
public:
    using TCvPObject::TCvPObject;
    // The base returns the list as it is; the project fills its own by a search.
    virtual TCvPBuildingList& Buildings() { return FBuildings; }

protected:
    TCvPBuildingList FBuildings;
};

class TCvPProject : public TCvPBuildingOwner {
public:
    explicit TCvPProject(TQsObject* aObj);
    ~TCvPProject() override;

    // The top-level buildings; parts of a building land in that building's list.
    TCvPBuildingList& Buildings() override;
    TCvPVocabularity& Vocabularity() { return *FVocabularity; }
    TCvPGeneralSolutions& GeneralSolutions();
    // The variants the project applies (not owned: they belong to their solutions).
    const std::vector<TCvPGeneralSolutionVariant*>& GeneralSolutionVariants();
    TCvPGSWasteStream* WasteStreamList();
    TCvPGSTechnologicalProject* TechnologicalProjectList();
    TCvPGSDismantlingEquipment* DismantlingEquipmentList();
    TCvPGSSummaryIndicators* SummaryIndicatorsList();
    // Reads every building's (and part's) floor marks and their rooms.
    void PreloadProject();

private:
    template <class T>
    T* FirstSolution();
    bool FBuildingsLoaded = false;
    std::unique_ptr<TCvPGeneralSolutions> FGeneralSolutions;
    std::unique_ptr<std::vector<TCvPGeneralSolutionVariant*>> FGeneralSolutionVariants;
    std::unique_ptr<TCvPVocabularity> FVocabularity;
};

class TCvPBuildingSolutionVariant : public TCvPObject {
public:
    using TCvPObject::TCvPObject;
};
using TCvPBSVariantList = TCvPObjectList<TCvPBuildingSolutionVariant>;

class TCvPBuildingSolution : public TCvPObject {
public:
    using TCvPObject::TCvPObject;
    TCvPBSVariantList& Variants() { return FVariants; }

private:
    TCvPBSVariantList FVariants;
};
using TCvPBuildingSolutions = TCvPObjectList<TCvPBuildingSolution>;

class TCvPTransportTechnologicalScheme : public TCvPBuildingSolution {
    using TCvPBuildingSolution::TCvPBuildingSolution;
};
class TCvPTransportTechnologicalSchemeVariant : public TCvPBuildingSolutionVariant {
    using TCvPBuildingSolutionVariant::TCvPBuildingSolutionVariant;
};

class TCvPBuilding : public TCvPBuildingOwner {
public:
    TCvPBuilding(TCvPBuildingOwner* aBuildingOwner, TQsObject* aObj);
    ~TCvPBuilding() override;

    TCvPBuildingOwner* Owner() const { return FOwner; }
    TCvPObjectList<TCvPFloor>& Floors();
    TCvPBuildingSolutions& BuildingSolutions();
    // The first building solution that is a transport-technological scheme, or null.
    TCvPTransportTechnologicalScheme* TTSList();

private:
    TCvPBuildingOwner* FOwner;
    std::unique_ptr<TCvPBuildingSolutions> FBuildingSolutions;
    std::unique_ptr<TCvPObjectList<TCvPFloor>> FFloors;
};

// A floor as its mark reads: "Отметка " and the floor's name, the name alone when it already
// begins with the word ("Отметка +5.400").
std::string FloorMarkCaption(const std::string& floorName);

class TCvPFloor : public TCvPObject {
public:
    TCvPFloor(TCvPBuilding* aBuilding, TQsObject* aObj);
    ~TCvPFloor() override;

    TCvPObjectList<TCvPRoom>& Rooms();
    TCvPBuilding* Building() const { return FBuilding; }
    // The object under which the floor's rooms are searched: the floor's own.
    virtual std::string GetRoomsRootGUID();

private:
    std::unique_ptr<TCvPObjectList<TCvPRoom>> FRooms;
    TCvPBuilding* FBuilding;
};

class TCvPRoom : public TCvPObject {
public:
    TCvPRoom(TCvPFloor* aFloor, TQsObject* aObj);
    ~TCvPRoom() override;

    TCvPTKFlowList& TKFlows();
    TCvPTechnologicalMapList& TMList();
    // The facility room linked through `site`; null without a link (asked again next time).
    TCvPBuildingRoom* BuildingRoom();
    // Read anew: true only when `RequiredTKDevelop` links the object `oVEHandbookYes`.
    bool RequiredTKDevelop() const;
    TCvPFloor* Floor() const { return FFloor; }
    TCvPKIRORoom* KIRORoom();
    bool ModelExist3D() const;
    std::string GetModel3DFileName() const;

    // Supplied by the room work class; the model's own raise `EAbstractError`.
    virtual TCvPTKFlow* NewTKFlow(const TTKFlowProperties& aProperties);
    virtual TCvPTechnologicalMap* NewTechnologicalMap(const std::string& aName);
    virtual TQsObject* GetTPCommonFolder();
    virtual TQsObject* GetTMFolder();
    virtual TQsObject* GetWasteFlowFolder();

protected:
    std::unique_ptr<TCvPTKFlowList> FTKFlows;
    std::unique_ptr<TCvPTechnologicalMapList> FTMList;
    std::unique_ptr<TCvPBuildingRoom> FBuildingRoom;
    TCvPFloor* FFloor;
    std::unique_ptr<TCvPKIRORoom> FKIRORoom;
    TQsObject* FTPCommonFolder = nullptr;
    TQsObject* FTMFolder = nullptr;
    TQsObject* FWasteFlowFolder = nullptr;
};

// The facility room (a workspace room) a project room links through `site`.
class TCvPBuildingRoom : public TCvPObject {
public:
    using TCvPObject::TCvPObject;
    // The distinct engineering systems (support systems) of the room's elements, in the
    // order of first occurrence. Empty while the facility room has not loaded its elements;
    // the lists are then built on the first read after the elements are there.
    TCvPVocabularityList& EngineeringSystem();
    TCvPVocabularityList& EngineeringSupportSystem();

private:
    void Load();
    std::unique_ptr<TCvPVocabularityList> FEngineeringSupportSystem;
    std::unique_ptr<TCvPVocabularityList> FEngineeringSystem;
};

// The room's record of the engineering and radiation survey; may wrap no object.
class TCvPKIRORoom : public TCvPObject {
public:
    using TCvPObject::TCvPObject;
};

class TCvPTKFlowList : public TCvPObjectList<TCvPTKFlow> {
public:
    explicit TCvPTKFlowList(TCvPRoom* aOwner) : FOwner(aOwner) {}
    TCvPRoom* Owner() const { return FOwner; }
    TCvPTKFlow* AddNew(const TTKFlowProperties& aProperties);
    // Frees the wrapper, then deletes its object on the server when it has one.
    void Delete(TCvPTKFlow* aFlow);

private:
    TCvPRoom* FOwner;
};

class TCvPTechnologicalMapList : public TCvPObjectList<TCvPTechnologicalMap> {
public:
    explicit TCvPTechnologicalMapList(TCvPRoom* aOwner) : FOwner(aOwner) {}
    TCvPRoom* Owner() const { return FOwner; }
    void SetOwner(TCvPRoom* value) { FOwner = value; }
    TCvPTechnologicalMap* AddNew(const std::string& aName);

private:
    TCvPRoom* FOwner;
};

// ---- TK variants, technological maps, waste flows -------------------------------------------------

enum TChapterReady { fcrEmpty, fcrYes, fcrNo };

class TTableManager;

class TCvPChapter : public TCvPObject {
public:
    using TCvPObject::TCvPObject;
    // The chapter object's `attReportTAG` as text, read on every call.
    std::string ReportTAG() const;
};

class TTKFlowProperties {
public:
    std::string Name;
    std::string SectionID;
    TCvPGeneralSolutionVariant* Base = nullptr;
};

enum TCvPTKFlowFillMode { ffmKIRO, ffmRadiation };
enum TTKUnmountViewItem { uvChecked, uvAllowEmpty };
using TTKUnmountView = std::set<TTKUnmountViewItem>;

struct TTKUnmountProperties {
    std::vector<TQsObject*> EngineeringSystems;
    std::vector<TQsObject*> EngineeringTypes;
    TTKUnmountView View;
};

class TCvPTKFlowFillProperties {
public:
    TCvPTKFlowFillMode Mode = ffmKIRO;
    TTKUnmountProperties Unmount;
};

struct TCvPProgress {
    TCvPObject* Obj = nullptr;
    int32_t Progress = 0;
    bool Cancel = false;
};
using TCvPProgressEvent = std::function<void(void* Sender, TCvPProgress& AProgress)>;

class TCvPWasteFlowRadiationRanges;

class TCvPWasteFlowList : public TCvPObjectList<TCvPWasteFlow> {
public:
    // The first waste flow whose object has the GUID.
    TCvPWasteFlow* ByGuid(const std::string& aGuid) const;
};

class TCvPTKFlow : public TCvPObject {
public:
    TCvPTKFlow(TCvPRoom* aRoom, TQsObject* aObj);
    ~TCvPTKFlow() override;

    // Made and loaded on the first read.
    TTableManager& Tables();
    // The tables when they were made already, else null.
    TTableManager* ExistingTables() const { return FTables.get(); }
    // The tables emptied for a flow fill to build them: made without reading the server's rows
    // when they were not made yet.
    TTableManager& EmptyTables();
    // Drops the tables (none may be held): the next use builds them from the server.
    void ForgetTables();
    TCvPChapter& Chapter() { return *FChapter; }
    TChapterReady ChapterReady() const;
    void SetChapterReady(TChapterReady value);
    TCvPRoom* Room() const { return FRoom; }
    // The waste flows of the chosen waste-stream solution variant, natural name order.
    TCvPWasteFlowList& WasteFlows();

    // Supplied by the TK-variant work class; the model's own raise `EAbstractError`.
    virtual void Autofill(const TCvPTKFlowFillProperties& aProperties, const TCvPProgressEvent& aProgress,
                          TFlowfillSummary* aSummary);
    virtual void Modify(const std::string& aName);
    virtual void UpdateSummary();

private:
    std::unique_ptr<TCvPChapter> FChapter;
    TCvPRoom* FRoom;
    std::unique_ptr<TCvPWasteFlowList> FWasteFlows;
    std::unique_ptr<TTableManager> FTables;
};

class TCvPTechnologicalMap : public TCvPObject {
public:
    TCvPTechnologicalMap(TCvPRoom* aOwner, TQsObject* aObj);
    ~TCvPTechnologicalMap() override;

    TCvPRoom* Owner() const { return FOwner; }
    // Re-reads the link from the server; the returned wrapper lives until the next read.
    TCvPBuildingRoom* BuildingRoom();
    void SetBuildingRoom(TCvPBuildingRoom* value);
    // The owner room's TK variant the map links through `baseTKVariant`, or null.
    TCvPTKFlow* TKFlow();
    void SetTKFlow(TCvPTKFlow* value);
    // The project's waste-stream variant the map links, or null.
    TCvPGSWasteStreamVariant* WasteStreamVariant();
    void SetWasteStreamVariant(TCvPGSWasteStreamVariant* value);

private:
    TCvPRoom* FOwner;
    std::unique_ptr<TCvPBuildingRoom> FBuildingRoom;
};

class TCvPWasteFlowUnfragmented : public TCvPObject {
public:
    using TCvPObject::TCvPObject;
};
class TCvPWasteFlowRadiationA : public TCvPObject {
public:
    using TCvPObject::TCvPObject;
};
using TCvPWasteFlowUnfragmentedList = TCvPObjectList<TCvPWasteFlowUnfragmented>;
using TCvPWasteFlowRadiationAList = TCvPObjectList<TCvPWasteFlowRadiationA>;

class TCvPWasteFlow : public TCvPObject {
public:
    using TCvPObject::TCvPObject;

    TCvPWasteFlowUnfragmentedList& Unfragmented();
    TCvPWasteFlowRadiationAList& RadiationA();
    TQsObject* SolutionVariant() const { return FSolutionVariant; }
    void SetSolutionVariant(TQsObject* value) { FSolutionVariant = value; }
    const std::string& ShortName() const { return FShortName; }
    void SetShortName(std::string value) { FShortName = std::move(value); }

    // Supplied by the waste-flow work class; the caller owns the result.
    virtual std::unique_ptr<TCvPWasteFlowRadiationRanges> RadiationRanges(TCvPTKFlow* aTKFlow);

private:
    std::unique_ptr<TCvPWasteFlowUnfragmentedList> FUnfragmented;
    std::unique_ptr<TCvPWasteFlowRadiationAList> FRadiationA;
    TQsObject* FSolutionVariant = nullptr;
    std::string FShortName;
};

struct TCvPWFRange {
    double Min = 0;
    double Max = 0;
};

class TCvPWFRadiationEnvironment;

class TCvPWFRadionuclideType : public TCvPObject {
public:
    TCvPWFRadionuclideType(TCvPWFRadiationEnvironment* aOwner, TQsObject* aObj) : TCvPObject(aObj), Owner(aOwner) {}
    TCvPWFRadiationEnvironment* Owner;
    TCvPWFRange Range;
};

class TCvPWFRadionuclideIndustrialType : public TCvPWFRadionuclideType {
public:
    using TCvPWFRadionuclideType::TCvPWFRadionuclideType;
    TQsObject* Isotop = nullptr;
};

class TCvPWFRadiationEnvironment : public TCvPObject {
public:
    using TCvPObject::TCvPObject;
    TCvPObjectList<TCvPWFRadionuclideType>& RadionuclideTypes() { return FRadionuclideTypes; }

private:
    TCvPObjectList<TCvPWFRadionuclideType> FRadionuclideTypes;
};

enum TCvPWFUsedAlgo { uaA, uaB };

class TCvPWasteFlowRadiationRanges {
public:
    virtual ~TCvPWasteFlowRadiationRanges() = default;
    // Makes an instance of T and runs its `Calculate`.
    template <class T>
    static std::unique_ptr<T> Create(TCvPWasteFlow* aOwner, TCvPTKFlow* aTKFlow) {
        auto ranges = std::unique_ptr<T>(new T(aOwner, aTKFlow));
        ranges->Calculate();
        return ranges;
    }
    TCvPObjectList<TCvPWFRadiationEnvironment>& Rads() { return FRads; }
    TCvPWasteFlow* Owner() const { return FOwner; }
    TCvPTKFlow* TKFlow() const { return FTKFlow; }
    TCvPWFUsedAlgo UsedAlgo() const { return FUsedAlgo; }

    // Fills `Rads` and `UsedAlgo`; supplied by the work class.
    virtual void Calculate();

protected:
    TCvPWasteFlowRadiationRanges(TCvPWasteFlow* aOwner, TCvPTKFlow* aTKFlow) : FOwner(aOwner), FTKFlow(aTKFlow) {}
    TCvPObjectList<TCvPWFRadiationEnvironment> FRads;
    TCvPWasteFlow* FOwner;
    TCvPTKFlow* FTKFlow;
    TCvPWFUsedAlgo FUsedAlgo = uaA;
};

// ---- searches and the project list -------------------------------------------------------------------

struct TQsChildrenInfo {
    std::string GUID;
    std::string Name;
    bool HaveChildren = false;
};

// The model's one door to searches: results sorted by name in natural order, nothing kept.
class TQsCache {
public:
    static std::unique_ptr<TQsObjSearchList> QsGetQsObjectListBySearch(const TQsJson& searchDefinition);
    // The objects of a class (a data-scheme constant name) under an object.
    static std::unique_ptr<TQsObjSearchList> SearchUnder(const std::string& rootGuid, const std::string& clsConst);
    // The floor marks of a building; null when the building has no folder of room solutions of its own.
    static std::unique_ptr<TQsObjSearchList> QsGetFloorList(const std::string& BuildingGUID);
    // The objects of a class under an object whose link attribute points to the object of a GUID.
    static std::unique_ptr<TQsObjSearchList> SearchUnderByLink(const std::string& rootGuid, const std::string& clsConst,
                                                               const std::string& attConst,
                                                               const std::string& valueGuid);
    // The transport-technological-scheme options of a building.
    static std::unique_ptr<TQsObjSearchList> QsGetBuildingTTSList(const std::string& BuildingGUID,
                                                                  const std::string& OIAEGUID);
    // The children of an object in the server's order.
    static std::vector<TQsChildrenInfo> QsGetChildrenInfoList(const std::string& RootObjectGUID);
};

class TCvPProjectInfo {
public:
    TCvPProjectInfo(std::string aName, std::string aGUID) : FName(std::move(aName)), FGUID(std::move(aGUID)) {}
    const std::string& Name() const { return FName; }
    const std::string& GUID() const { return FGUID; }

private:
    std::string FName;
    std::string FGUID;
};

class TCvPProjectInfoList {
public:
    // Refills from the children of the root; a later child with a name already listed is left out.
    void Reload(const std::string& ProjectRootGUID);
    // True when an entry's name equals the text exactly (letter case counts).
    bool Exist(const std::string& ProjectName) const;
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    const TCvPProjectInfo& operator[](std::size_t index) const { return *FItems.at(index); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TCvPProjectInfo>> FItems;
};

// The process-wide project list.
TCvPProjectInfoList& ProjectInfoList();

// One search result entry of the project's buildings: the object and, for a part of a
// building, its parent building object (null for a top-level building).
struct TBuildingEntry {
    const void* Key = nullptr;
    const void* ParentBuilding = nullptr;
};
// The order in which the entries are placed, each with the index of the entry it goes
// under (-1: top level). Passes repeat while one places something; parts whose parent is
// never placed go to the top level (one at a
// time, so their own parts still go under them) and are listed in `orphans`.
std::vector<std::pair<std::size_t, std::ptrdiff_t>> PlaceBuildingEntries(const std::vector<TBuildingEntry>& entries,
                                                                         std::vector<std::size_t>* orphans);

// ---- data-scheme constants as the model reads them -----------------------------------------------------

// The GUID of a class, attribute or object constant (the first alternative the structure knows).
std::string ModelClsGuid(const std::string& constName);
std::string ModelAttGuid(const std::string& constName);
// The object of an object constant, read from the server when the store lacks it.
TQsObject* ModelObject(const std::string& constName);
// The object an object's link attribute (an attribute constant) points at; none for no object.
TQsObject* ModelLink(TQsObject* obj, const char* attConst);
// The object of a GUID: from the store, else read from the server; null when neither has it.
TQsObject* ObjectByGuid(const std::string& guid);
// Sets the link attribute of an attribute constant.
void SetModelLink(TQsObject* obj, const std::string& attConst, TQsObject* target);
// Prepares and creates an object of the class constant below the parent; null when the server
// prepares or creates nothing.
TQsObject* MakeModelObject(const std::string& name, const std::string& clsConst, TQsObject* parent);
// The same; raises "Не удалось создать объект" when the server makes nothing.
TQsObject* MakeModelObjectOrRaise(const std::string& name, const std::string& clsConst, TQsObject* parent);
// True when the object is the object of the constant (same object or same GUID).
bool IsModelObject(const TQsObject* obj, const std::string& constName);
// True when the object's class is the class of the constant.
bool IsModelClass(const TQsObject* obj, const std::string& clsConst);

}  // namespace cvp
