#include "workspace/uCustomRoom.h"

#include "infosystem/uOstrand.h"
#include "infosystem/uQsSearchDef.h"
#include "infrastructure/CvLogs.h"
#include "workspace/uSearchStrings.h"
#include "workspace/uWorkspaceObject.h"

namespace cvp {
namespace {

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

TQsObject* DataSchemeObject(const std::string& key) {
    TQsObject* object = Ostrand().GetQsObject(key);
    if (!object) {
        const std::string guid = DataSchemeObjectGuid(key);
        if (!guid.empty()) {
            object = Ostrand().GetQsObject(guid);
            if (!object) object = Ostrand().QsGetQsObject(guid);
        }
    }
    if (!object) throw Exception("Не найден объект схемы данных \"" + key + "\"");
    return object;
}

// {"Mode": 0, "Filters": [root, class], "Conditions": []}; absent for a text that is no GUID.
std::optional<TQsJson> RootAndClass(const std::string& root, const std::string& cls) {
    return TSearchDef::ByRootObjAndClassGuids(root, cls);
}

TQsJson AttributeEquals(const std::string& value, const std::string& att, TSearchLogicOperator logic) {
    TQsJson item = TSearchDef::GetConditionItem(QsConditionType::Attribute, 1, QsOperator::Equal, logic, value);
    item["Attribute"] = att;
    return item;
}

}  // namespace

std::string TCustomRoom::ElementsAlias() const { return "Поиск элементов ОИАЭ " + guidText(); }

bool TCustomRoom::LoadElements() {
    TTraceRec trace = Log::TraceMethod("TCustomRoom.LoadElements");
    TOstrandGuard guard;
    std::string alias = ElementsAlias();
    FElements = dynamic_cast<TQsObjSearchList*>(Ostrand().GetQsObjectList(alias));
    if (FElements) return true;
    try {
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
    search->Init(aElementsOwner, aFragmentsOwner);
    search->QsRefresh();
    return true;
}

void TCustomRoom::LoadFragments() {
    if (!TSearchDef::IsStrGuid(guidText())) return;
    TQsJson definition = TSearchDef::GetSearchCriteriaTemplate();
    definition["Filters"].push_back(TSearchDef::GetFilterItem(QsFilterType::Root, guidText()));
    for (const std::string& cls : ElementClassGuids())
        definition["Filters"].push_back(TSearchDef::GetFilterItem(QsFilterType::Class, cls));
    TQsJson condition = TSearchDef::GetConditionItem(QsConditionType::Attribute, 1, QsOperator::NotNull, lNone, {});
    condition.erase("Value");
    condition["Attribute"] = AttGuid("anFacilityFragments");
    definition["Conditions"].push_back(condition);
    std::unique_ptr<TQsObjSearchList> result = Ostrand().QsGetQsObjectListBySearch(definition, false);
    if (!result || result->total() <= 0) return;
    for (TQsObject* o : *result)
        if (auto* element = dynamic_cast<IFacilityElementLink*>(o)) element->RefreshFragments();
}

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

TQsObject* TCustomRoom::FirstFound(const std::optional<TQsJson>& definition) {
    if (!definition) return nullptr;
    std::unique_ptr<TQsObjSearchList> list = Ostrand().QsGetQsObjectListBySearch(*definition, false);
    return list ? list->first() : nullptr;
}

TQsObject* TCustomRoom::Create(const std::string& aName, const std::string& clsKey, TQsObject* parent,
                               const std::string& linkAtt, TQsObject* linked) {
    TPreparedNewQsObject* prepared = Ostrand().PrepareNewQsObject(aName, Ostrand().GetCls(clsKey), parent);
    if (!prepared) throw Exception("Не удалось подготовить объект \"" + aName + "\"");
    if (!linkAtt.empty()) prepared->SetQsObjectLink(linkAtt, linked);
    return prepared->MakeNew();
}

TQsObject* TCustomRoom::GetRoomRO() {
    if (FRoomRO) return FRoomRO;
    TOstrandGuard guard;
    const std::string radioSituation = DataSchemeObject("RadioSituation")->guidText();
    const std::string roomClass = ClsGuid("siteRadiationEnvironment");
    const std::string site = AttGuid("site");
    TQsObject* found = FirstFound(RoomROByNameAndLink(radioSituation, roomClass, name(), guidText(), site));
    if (!found) found = FirstFound(RoomROByLink(radioSituation, roomClass, guidText(), site));
    if (found) return FRoomRO = found;
    TQsObject* building = GetBuilding();
    if (!building) return nullptr;
    TQsObject* buildingFolder =
        FirstFound(ChildByClassAndName(radioSituation, ClsGuid("BuildingRO"), building->name()));
    if (!buildingFolder)
        buildingFolder =
            Create(building->name(), "BuildingRO", DataSchemeObject("RadioSituation"), "Building", building);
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

TQsObject* TCustomRoom::GetPointsDir() {
    if (FPointsDir) return FPointsDir;
    static const std::string folderName = [] {
        std::string text = "PointsDir = Точки РО";
        const std::string prefix = "PointsDir = ";
        return text.substr(prefix.size());
    }();
    TQsObject* roomRO = GetRoomRO();
    if (!roomRO) return nullptr;
    for (TQsObject* child : roomRO->childrens())
        if (child && child->name() == folderName) return child;
    return Create(folderName, "pointRadiationInspectionSubfolder", roomRO, "", nullptr);
}

void TCustomRoom::ExportToQuorvel(TContentType contentType) {
    TQsObject::ExportToQuorvel(contentType);
    FExported = true;
}

}  // namespace cvp
