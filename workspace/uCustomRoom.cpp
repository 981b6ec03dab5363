/*
 * Finds and loads what belongs to one room: its facility elements, and the measurement points and
 * phantoms below its radiation-environment object. Searches are JSON definitions made of a root
 * GUID, class GUIDs and conditions; the element and point lists are registered under aliases
 * carrying the room's GUID, while the other lookups run as one-off searches. Loading points and
 * phantoms goes through FindRoomRO, which creates nothing, whereas GetRoomRO and GetPointsDir
 * create what they do not find. A missing scheme key raises an exception, which only the
 * registration of the element list catches.
 */
#include "workspace/uCustomRoom.h"

#include "infosystem/uOstrand.h"
#include "infosystem/uQsSearchDef.h"
#include "infrastructure/CvLogs.h"
#include "workspace/FacilityElementClasses.h"
#include "workspace/uMeasurePoint.h"
#include "workspace/uPhantom.h"
#include "workspace/uSearchStrings.h"
#include "workspace/uWorkspaceObject.h"

namespace cvp {
namespace {

// A key missing from the scheme stops the caller here, with the key in the message, before its
// GUID could enter a search definition.
std::string ClsGuid(const std::string& key) {
    TQsCls* cls = Ostrand().GetCls(key);
    if (!cls) throw Exception("Не найден класс схемы данных \"" + key + "\"");
    return cls->guidText();
}

std::string AttGuid(const std::string& key) {
    TQsAtt* att = Ostrand().GetAtt(key);
    if (!att) throw Exception("Не найден атрибут схемы данных \"" + key + "\"");
    return att->guidText();
}

TQsObject* RequiredSchemeObject(const std::string& key) {
    TQsObject* object = DataSchemeObject(key);
    if (!object) throw Exception("Не найден объект схемы данных \"" + key + "\"");
    return object;
}

// {"Mode": 0, "Filters": [root, class], "Conditions": []}; absent for a text that is no GUID.
std::optional<TQsJson> RootAndClass(const std::string& root, const std::string& cls) {
    return TSearchDef::ByRootObjAndClassGuids(root, cls);
}

// Here value is the GUID text of the linked object and att the GUID of the link attribute, which
// GetConditionItem does not take and which is therefore added to the item afterwards.
TQsJson AttributeEquals(const std::string& value, const std::string& att, TSearchLogicOperator logic) {
    TQsJson item = TSearchDef::GetConditionItem(QsConditionType::Attribute, 1, QsOperator::Equal, logic, value);
    item["Attribute"] = att;
    return item;
}

}  // namespace

std::string TCustomRoom::ElementsAlias() const { return "Поиск элементов ОИАЭ " + guidText(); }

// The alias is looked up before and after registration: the list may already be registered for
// this GUID, and registering does not itself return the list. FElements is fetched anew at each
// call, because the named lists do not outlast a disconnection.
bool TCustomRoom::LoadElements() {
    TTraceRec trace = Log::TraceMethod("TCustomRoom.LoadElements");
    TOstrandGuard guard;
    std::string alias = ElementsAlias();
    FElements = dynamic_cast<TQsObjSearchList*>(Ostrand().GetQsObjectList(alias));
    if (FElements) return true;
    try {
        // Thrown inside the try block so that a bad GUID ends like a failed registration: logged,
        // with false returned.
        if (!TSearchDef::IsStrGuid(guidText())) throw Exception("Не GUID: \"" + guidText() + "\"");
        TQsJson definition = TSearchDef::GetSearchCriteriaTemplate();
        definition["Filters"].push_back(TSearchDef::GetFilterItem(QsFilterType::Root, guidText()));
        for (const std::string& cls : ElementClassGuids())
            definition["Filters"].push_back(TSearchDef::GetFilterItem(QsFilterType::Class, cls));
        Ostrand().RegisterCustomQsObjectSearchClass(TQsObjSearchClass::Of<TSearchElements>(), alias, definition.dump(),
                                                    "");
        FElements = dynamic_cast<TQsObjSearchList*>(Ostrand().GetQsObjectList(alias));
        return FElements != nullptr;
    } catch (const std::exception& e) {
        Log::Exception("TCustomRoom.LoadElements", &e);
        return false;
    }
}

bool TCustomRoom::LoadElements(TPLFile* aElementsOwner, TPLFile* aFragmentsOwner) {
    if (!LoadElements()) return false;
    TSearchElements* search = ElementSearch();
    if (!search) return false;
    // Init hands over the documents before the refresh, which fills the list and binds the
    // elements to them.
    search->Init(aElementsOwner, aFragmentsOwner);
    search->QsRefresh();
    return true;
}

// Uses a temporary list instead of the registered one. A room GUID that is not valid or an empty
// result ends quietly, but a missing anFacilityFragments attribute raises.
void TCustomRoom::LoadFragments() {
    if (!TSearchDef::IsStrGuid(guidText())) return;
    TQsJson definition = TSearchDef::GetSearchCriteriaTemplate();
    definition["Filters"].push_back(TSearchDef::GetFilterItem(QsFilterType::Root, guidText()));
    for (const std::string& cls : ElementClassGuids())
        definition["Filters"].push_back(TSearchDef::GetFilterItem(QsFilterType::Class, cls));
    TQsJson condition = TSearchDef::GetConditionItem(QsConditionType::Attribute, 1, QsOperator::NotNull, lNone, {});
    // NotNull compares with nothing, so the value is taken out of the item again; the search then
    // matches elements whose fragment attribute is filled.
    condition.erase("Value");
    condition["Attribute"] = AttGuid("anFacilityFragments");
    definition["Conditions"].push_back(condition);
    std::unique_ptr<TQsObjSearchList> result = Ostrand().QsGetQsObjectListBySearch(definition, false);
    if (!result || result->total() <= 0) return;
    for (TQsObject* o : *result)
        if (auto* element = dynamic_cast<IFacilityElementLink*>(o)) element->RefreshFragments();
}

std::string TCustomRoom::PointsAlias() const { return "Точки помещения " + guidText(); }

bool TCustomRoom::LoadPoints(TPLFile* aOwner) {
    TTraceRec trace = Log::TraceMethod("TCustomRoom.LoadPoints");
    TOstrandGuard guard;
    // Once FPoints is set, later calls skip the search and registration and only pass on the
    // document and refresh. Without a room object FPoints stays null, so the next call tries
    // again.
    if (!PointSearch()) {
        TQsObject* roomRO = FindRoomRO();
        if (!roomRO) return false;
        const std::string alias = PointsAlias();
        if (!Ostrand().GetQsObjectList(alias)) {
            std::optional<TQsJson> definition = RootAndClass(roomRO->guidText(), ClsGuid("radiationMeasurement"));
            if (!definition) return false;
            Ostrand().RegisterCustomQsObjectSearchClass(TQsObjSearchClass::Of<TSearchPoints>(), alias,
                                                        definition->dump(), "");
        }
        FPoints = Ostrand().GetQsObjectList(alias);
    }
    TSearchPoints* points = PointSearch();
    if (!points) return false;
    // The list is given its own present tree back; only the document may differ from the last
    // call.
    points->Init(aOwner, points->Tree());
    points->QsRefresh();
    return true;
}

std::vector<TQsObject*> TCustomRoom::LoadPhantoms(TPLFile* aOwner) {
    TTraceRec trace = Log::TraceMethod("TCustomRoom.LoadPhantoms");
    TOstrandGuard guard;
    std::vector<TQsObject*> phantoms;
    TQsObject* roomRO = FindRoomRO();
    if (!roomRO) return phantoms;
    std::optional<TQsJson> definition = RootAndClass(roomRO->guidText(), ClsGuid("phantom"));
    if (!definition) return phantoms;
    std::unique_ptr<TQsObjSearchList> found = Ostrand().QsGetQsObjectListBySearch(*definition, false);
    if (!found) return phantoms;
    for (TQsObject* o : *found) {
        auto* phantom = dynamic_cast<TWorkspaceObject*>(o);
        if (!phantom || phantom->Kind() != TWorkspaceObjectKind::Phantom) continue;
        // A phantom loaded in another document is loaded again into aOwner, while one already
        // there is just added to the result, so repeated calls do not load it twice.
        if (!phantom->Loaded() || phantom->Owner() != aOwner) phantom->Load(aOwner);
        phantoms.push_back(phantom);
    }
    return phantoms;
}

// The logic operator ties a condition to the one before it: the name comes first and has lNone,
// the link follows with lAnd. In RoomROByLink the link stands alone and so has lNone. The room
// name needs no GUID check, as it is compared as text.
std::optional<TQsJson> TCustomRoom::RoomROByNameAndLink(const std::string& radioSituation, const std::string& cls,
                                                        const std::string& roomName, const std::string& roomGuid,
                                                        const std::string& siteAtt) {
    std::optional<TQsJson> definition = RootAndClass(radioSituation, cls);
    if (!definition || !TSearchDef::IsStrGuid(roomGuid) || !TSearchDef::IsStrGuid(siteAtt)) return std::nullopt;
    (*definition)["Conditions"].push_back(
        TSearchDef::GetConditionItem(QsConditionType::Name, 0, QsOperator::Equal, lNone, roomName));
    (*definition)["Conditions"].push_back(AttributeEquals(roomGuid, siteAtt, lAnd));
    return definition;
}

std::optional<TQsJson> TCustomRoom::RoomROByLink(const std::string& radioSituation, const std::string& cls,
                                                 const std::string& roomGuid, const std::string& siteAtt) {
    std::optional<TQsJson> definition = RootAndClass(radioSituation, cls);
    if (!definition || !TSearchDef::IsStrGuid(roomGuid) || !TSearchDef::IsStrGuid(siteAtt)) return std::nullopt;
    (*definition)["Conditions"].push_back(AttributeEquals(roomGuid, siteAtt, lNone));
    return definition;
}

std::optional<TQsJson> TCustomRoom::ChildByClassAndName(const std::string& root, const std::string& cls,
                                                        const std::string& name) {
    std::optional<TQsJson> definition = RootAndClass(root, cls);
    if (!definition) return std::nullopt;
    (*definition)["Conditions"].push_back(
        TSearchDef::GetConditionItem(QsConditionType::Name, 0, QsOperator::Equal, lNone, name));
    return definition;
}

// An absent definition counts as nothing found, so the builders' results can be passed in
// unchecked. The list is destroyed on return while its first object is handed out, so this relies
// on the list not owning its objects.
TQsObject* TCustomRoom::FirstFound(const std::optional<TQsJson>& definition) {
    if (!definition) return nullptr;
    std::unique_ptr<TQsObjSearchList> list = Ostrand().QsGetQsObjectListBySearch(*definition, false);
    return list ? list->first() : nullptr;
}

// The link is set on the prepared object before MakeNew, so the new object is made with it.
// linkAtt is a scheme key such as "site", not a GUID as in the searches; an empty one means no
// link.
TQsObject* TCustomRoom::Create(const std::string& aName, const std::string& clsKey, TQsObject* parent,
                               const std::string& linkAtt, TQsObject* linked) {
    TPreparedNewQsObject* prepared = Ostrand().PrepareNewQsObject(aName, Ostrand().GetCls(clsKey), parent);
    if (!prepared) throw Exception("Не удалось подготовить объект \"" + aName + "\"");
    if (!linkAtt.empty()) prepared->SetQsObjectLink(linkAtt, linked);
    return prepared->MakeNew();
}

// The narrower search by name and link goes first; the search by link alone still finds an object
// whose name no longer equals the room's. Only a hit is kept, so after a miss the next call
// searches again.
TQsObject* TCustomRoom::FindRoomRO() {
    if (FRoomRO) return FRoomRO;
    TOstrandGuard guard;
    const std::string radioSituation = RequiredSchemeObject("RadioSituation")->guidText();
    const std::string roomClass = ClsGuid("siteRadiationEnvironment");
    const std::string site = AttGuid("site");
    TQsObject* found = FirstFound(RoomROByNameAndLink(radioSituation, roomClass, name(), guidText(), site));
    if (!found) found = FirstFound(RoomROByLink(radioSituation, roomClass, guidText(), site));
    return FRoomRO = found;
}

// Builds the missing part of a path. A room "101" in building "B" with elevation "+5" ends up as
// RadioSituation / B / +5 / 101, and without an elevation as RadioSituation / B / 101. Folders are
// looked up by class and name before being created, so rooms of one building share them. The guard
// is taken again inside FindRoomRO, so it must allow nesting on one thread.
TQsObject* TCustomRoom::GetRoomRO() {
    TOstrandGuard guard;
    if (FindRoomRO()) return FRoomRO;
    const std::string radioSituation = RequiredSchemeObject("RadioSituation")->guidText();
    TQsObject* building = GetBuilding();
    // Leaving here, before the first Create, means that a room without a building adds nothing to
    // the store.
    if (!building) return nullptr;
    TQsObject* buildingFolder =
        FirstFound(ChildByClassAndName(radioSituation, ClsGuid("BuildingRO"), building->name()));
    if (!buildingFolder)
        buildingFolder =
            Create(building->name(), "BuildingRO", RequiredSchemeObject("RadioSituation"), "Building", building);
    TQsObject* parentFolder = buildingFolder;
    if (TQsObject* elevation = GetQsObjectLink("Elevation")) {
        parentFolder =
            FirstFound(ChildByClassAndName(buildingFolder->guidText(), ClsGuid("objectFolder"), elevation->name()));
        if (!parentFolder) parentFolder = Create(elevation->name(), "objectFolder", buildingFolder, "", nullptr);
    }
    FRoomRO = Create(name(), "siteRadiationEnvironment", parentFolder, "site", this);
    return FRoomRO;
}

TQsObject* TCustomRoom::GetBuilding() { return GetQsObjectLink("Building"); }

// May create the whole path above the folder too, since it goes through GetRoomRO. Among children
// of the same name the first one wins.
TQsObject* TCustomRoom::GetPointsDir() {
    if (FPointsDir) return FPointsDir;
    static const std::string folderName = [] {
        std::string text = "PointsDir = Точки РО";
        const std::string prefix = "PointsDir = ";
        // The prefix has 12 characters, so the cut leaves "Точки РО". The same text serves the
        // comparison and the creation below; if they differed, each call would add another folder.
        return text.substr(prefix.size());
    }();
    TQsObject* roomRO = GetRoomRO();
    if (!roomRO) return nullptr;
    for (TQsObject* child : roomRO->childrens())
        if (child && child->name() == folderName) return child;
    return Create(folderName, "pointRadiationInspectionSubfolder", roomRO, "", nullptr);
}

// The condition limits TMeasurePoint to measurements whose pointXCoordinate is filled, that is,
// those with a position to show.
void RegisterRoomObjectClasses() {
    Ostrand().RegisterCustomQsObjectClass(
        TQsObjectClass::Of<TMeasurePoint>(), "radiationMeasurement",
        {{QsConditionType::Attribute, QsOperator::NotNull, TQsVariant(), "pointXCoordinate"}}, {});
    RegisterPhantomClasses();
}

void TCustomRoom::ExportToQuorvel(TContentType contentType) {
    TQsObject::ExportToQuorvel(contentType);
    // Set only after the base export returns, so an exception there leaves the flag as it was.
    FExported = true;
}

}  // namespace cvp
