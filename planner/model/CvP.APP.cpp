/*
 * Builds the planner's object model over information-system objects: a project holds buildings,
 * buildings hold floors and parts, floors hold rooms, and rooms hold flows and technological maps.
 * Most accessors search or follow links on first use and keep the wrappers they make, which point
 * to the underlying objects. Names of classes, attributes and objects pass through the constant
 * resolvers before they reach a search or a link. Buildings, rooms, flows and waste flows come
 * from replaceable factories, and operations left to derived types raise an abstract error here.
 */
#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.App.TableManager.h"

#include "engine/geometry/P_Geometry.h"

#include "infosystem/uEntities.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsCore.h"
#include "infosystem/uQsDataScheme.h"
#include "infosystem/uQsFileContent.h"
#include "infosystem/uQsObject.h"
#include "infosystem/uQsObjectList.h"
#include "infosystem/uQsSearchDef.h"
#include "infrastructure/CvLogs.h"
#include "planner/kit/CvP.Util.Common.h"
#include "platform/Format.h"
#include "platform/Utf8.h"
#include "workspace/uCustomRoom.h"

#include <map>

namespace cvp {

namespace {

void SortByNaturalName(TQsObjSearchList& list) {
    list.Sort([](const TQsObject* a, const TQsObject* b) { return CompareNatural(a->name(), b->name()) < 0; });
}

// Splits a data-scheme value at its bars and drops empty pieces: "a||b|" gives "a" and "b", and an
// empty value gives an empty list. The loop condition admits start equal to the size, which is
// where a trailing bar leaves it; substr accepts that position and returns an empty piece.
std::vector<std::string> Alternatives(const std::string& value) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t bar = value.find('|', start);
        std::string part = value.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (!part.empty()) result.push_back(part);
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return result;
}

// Turns a constant into a GUID in three steps: the entity found under the constant's own name,
// then the first alternative of the value that names an entity, then the first alternative as
// plain text. The last step means that a returned text is no proof that the entity exists.
template <class F>
std::string ResolveGuid(const std::string& constName, const std::string& value, F find) {
    if (auto* entity = find(constName)) return entity->guidText();
    std::vector<std::string> parts = Alternatives(value);
    for (const auto& part : parts)
        if (auto* entity = find(part)) return entity->guidText();
    return parts.empty() ? value : parts.front();
}

// An empty GUID equals nothing, not even another empty one, so two objects without a GUID are not
// taken for the same object.
bool SameGuid(const std::string& a, const std::string& b) { return !a.empty() && utf8::SameText(a, b); }

TQsObject* Link(TQsObject* obj, const std::string& attConst) {
    return obj ? obj->GetQsObjectLink(ModelAttGuid(attConst)) : nullptr;
}

}  // namespace

// ---- constants ---------------------------------------------------------------------------------

std::string ModelClsGuid(const std::string& constName) {
    // The data-scheme value is an argument and is therefore read before the lookup by name starts,
    // even when that lookup alone would settle the GUID.
    return ResolveGuid(constName, DataSchemeClasses()[constName],
                       [](const std::string& alias) { return Ostrand().GetCls(alias); });
}

std::string ModelAttGuid(const std::string& constName) {
    return ResolveGuid(constName, DataSchemeAttributes()[constName],
                       [](const std::string& alias) { return Ostrand().GetAtt(alias); });
}

TQsObject* ModelLink(TQsObject* obj, const char* attConst) {
    return obj ? obj->GetQsObjectLink(ModelAttGuid(attConst)) : nullptr;
}

// Gives null when the preparation yields nothing, so the caller has to check;
// MakeModelObjectOrRaise is the variant for callers that cannot go on without the object.
TQsObject* MakeModelObject(const std::string& name, const std::string& clsConst, TQsObject* parent) {
    TPreparedNewQsObject* prepared =
        Ostrand().PrepareNewQsObject(name, Ostrand().GetCls(ModelClsGuid(clsConst)), parent);
    return prepared ? prepared->MakeNew() : nullptr;
}

TQsObject* MakeModelObjectOrRaise(const std::string& name, const std::string& clsConst, TQsObject* parent) {
    TQsObject* made = MakeModelObject(name, clsConst, parent);
    if (!made) throw Exception(Format("Не удалось создать объект \"%s\"", name));
    return made;
}

// Compares by pointer first and by GUID second, so a different instance of the same
// information-system object still matches. A null object or a constant that leads to no object
// gives false.
bool IsModelObject(const TQsObject* obj, const std::string& constName) {
    if (!obj) return false;
    TQsObject* other = ModelObject(constName);
    return other && (other == obj || SameGuid(other->guidText(), obj->guidText()));
}

// An object without a class matches no constant. The comparison is on the exact class GUID, so a
// class derived from the wanted one does not count.
bool IsModelClass(const TQsObject* obj, const std::string& clsConst) {
    return obj && obj->cls() && SameGuid(obj->cls()->guidText(), ModelClsGuid(clsConst));
}

TQsObject* ModelObject(const std::string& constName) {
    if (TQsObject* obj = Ostrand().GetQsObject(constName)) return obj;
    std::vector<std::string> parts = Alternatives(DataSchemeObjects()[constName]);
    for (const auto& part : parts)
        if (TQsObject* obj = Ostrand().GetQsObject(part)) return obj;
    // A second pass over the same alternatives: QsGetQsObject is tried only after GetQsObject has
    // failed for all of them, so a later alternative found by the first call wins over an earlier
    // one that needs the second.
    for (const auto& part : parts)
        if (TQsObject* obj = Ostrand().QsGetQsObject(part)) return obj;
    return nullptr;
}

TQsObject* ObjectByGuid(const std::string& guid) {
    TQsObject* obj = Ostrand().GetQsObject(guid);
    return obj ? obj : Ostrand().QsGetQsObject(guid);
}

// Unlike ModelLink, this needs a non-null obj. A null target is passed on as it is;
// SetChapterReady and SetBuildingRoom rely on the same convention to empty a link.
void SetModelLink(TQsObject* obj, const std::string& attConst, TQsObject* target) {
    obj->SetQsObjectLink(ModelAttGuid(attConst), target);
}

// ---- base ------------------------------------------------------------------------------------------

std::string TCvPObject::Name() const { return FObj ? FObj->name() : std::string(); }

// An objectless wrapper has an empty name, so it can take part in a sort without a check.
int CompareModelNames(const TCvPObject& a, const TCvPObject& b) { return CompareNatural(a.Name(), b.Name()); }

namespace {
std::unique_ptr<TCvPBuilding> DefaultBuilding(TCvPBuildingOwner* owner, TQsObject* obj) {
    return std::make_unique<TCvPBuilding>(owner, obj);
}
std::unique_ptr<TCvPRoom> DefaultRoom(TCvPFloor* floor, TQsObject* obj) {
    return std::make_unique<TCvPRoom>(floor, obj);
}
std::unique_ptr<TCvPTKFlow> DefaultTKFlow(TCvPRoom* room, TQsObject* obj) {
    return std::make_unique<TCvPTKFlow>(room, obj);
}
std::unique_ptr<TCvPWasteFlow> DefaultWasteFlow(TQsObject* obj) { return std::make_unique<TCvPWasteFlow>(obj); }
}  // namespace

// The four functions of this group return a reference to a factory held in a static. Assigning
// through it changes what later loads build; objects already made keep their type, so a
// replacement has to be in place before the model is first read.
TCvPBuildingClass& CvPBuildingClass() {
    static TCvPBuildingClass value = DefaultBuilding;
    return value;
}
TCvPRoomClass& CvPRoomClass() {
    static TCvPRoomClass value = DefaultRoom;
    return value;
}
TCvPTKFlowClass& CvPTKFlowClass() {
    static TCvPTKFlowClass value = DefaultTKFlow;
    return value;
}
TCvPWasteFlowClass& CvPWasteFlowClass() {
    static TCvPWasteFlowClass value = DefaultWasteFlow;
    return value;
}
// Puts all four defaults back. A new factory function has to be added here as well, or its
// replacement would outlive the reset.
void ResetCvPClasses() {
    CvPBuildingClass() = DefaultBuilding;
    CvPRoomClass() = DefaultRoom;
    CvPTKFlowClass() = DefaultTKFlow;
    CvPWasteFlowClass() = DefaultWasteFlow;
}

// ---- searches --------------------------------------------------------------------------------------

std::unique_ptr<TQsObjSearchList> TQsCache::QsGetQsObjectListBySearch(const TQsJson& searchDefinition) {
    auto result = Ostrand().QsGetQsObjectListBySearch(searchDefinition, false);
    SortByNaturalName(*result);
    return result;
}

// The common search of the model: objects of one class below a root, at any depth, in natural name
// order. A root or class text from which no definition can be made raises instead of giving an
// empty list.
std::unique_ptr<TQsObjSearchList> TQsCache::SearchUnder(const std::string& rootGuid, const std::string& clsConst) {
    auto definition = TSearchDef::ByRootObjAndClassGuids(rootGuid, ModelClsGuid(clsConst));
    if (!definition) throw Exception("Неверный идентификатор для поиска: " + rootGuid);
    return QsGetQsObjectListBySearch(*definition);
}

// Works in two searches: first the room-solutions folder of the building, then the floor marks
// below that folder. Null means that the building has no such folder, which differs from an empty
// list, so callers must check the pointer.
std::unique_ptr<TQsObjSearchList> TQsCache::QsGetFloorList(const std::string& BuildingGUID) {
    TQsObject* folder = nullptr;
    {
        auto folders = SearchUnder(BuildingGUID, "folderRoomSolutions");
        for (TQsObject* candidate : folders->list()) {
            TQsObject* parent = candidate->parent();
            // The search also reaches folders deeper down, such as those of the building's parts.
            // Only a folder whose direct parent is this building is taken, otherwise the floors of
            // a part would appear under the whole building.
            if (parent && SameGuid(parent->guidText(), BuildingGUID)) {
                folder = candidate;
                break;
            }
        }
    }
    if (!folder) return nullptr;
    return SearchUnder(folder->guidText(), "folderMark");
}

// Narrows a class search below a root by one condition on a link attribute. The class and
// attribute come as constants and are resolved here, while both GUIDs enter the definition exactly
// as given. The result is sorted like that of the other searches.
std::unique_ptr<TQsObjSearchList> TQsCache::SearchUnderByLink(const std::string& rootGuid, const std::string& clsConst,
                                                              const std::string& attConst,
                                                              const std::string& valueGuid) {
    // Built as a structure rather than from text, so no value can change its shape.
    TQsJson definition = TQsJson::object();
    definition["Mode"] = 0;
    definition["Filters"] = TQsJson::array(
        {TQsJson{{"Type", 4}, {"Value", rootGuid}}, TQsJson{{"Type", 5}, {"Value", ModelClsGuid(clsConst)}}});
    definition["Conditions"] = TQsJson::array({TQsJson{{"Type", 1},
                                                       {"Direction", 1},
                                                       {"Operator", 1},
                                                       {"Logic", 0},
                                                       {"Value", valueGuid},
                                                       {"Attribute", ModelAttGuid(attConst)}}});
    auto result = Ostrand().QsGetQsObjectListBySearch(definition, false);
    SortByNaturalName(*result);
    return result;
}

std::unique_ptr<TQsObjSearchList> TQsCache::QsGetBuildingTTSList(const std::string& BuildingGUID,
                                                                 const std::string& OIAEGUID) {
    return SearchUnderByLink(BuildingGUID, "buildingTTSOption", "Building", OIAEGUID);
}

std::vector<TQsChildrenInfo> TQsCache::QsGetChildrenInfoList(const std::string& RootObjectGUID) {
    std::vector<TQsRelationInfo> children;
    Ostrand().GetObjectChildrenInfo(RootObjectGUID, &children);
    std::vector<TQsChildrenInfo> result;
    result.reserve(children.size());
    for (auto& child : children) result.push_back({child.param1, child.param2, child.param3});
    return result;
}

// ---- project list ------------------------------------------------------------------------------------

void TCvPProjectInfoList::Reload(const std::string& ProjectRootGUID) {
    // Frees the previous entries, so pointers to them do not survive a reload.
    FItems.clear();
    // Names are unique in the list: of several children with one name the first is kept and the
    // others are left out, whatever their GUIDs. The comparison is exact, so names that differ in
    // letter case are separate entries.
    for (const auto& child : TQsCache::QsGetChildrenInfoList(ProjectRootGUID))
        if (!Exist(child.Name)) FItems.push_back(std::make_unique<TCvPProjectInfo>(child.Name, child.GUID));
}

bool TCvPProjectInfoList::Exist(const std::string& ProjectName) const {
    for (const auto& item : FItems)
        if (item->Name() == ProjectName) return true;
    return false;
}

TCvPProjectInfoList& ProjectInfoList() {
    static TCvPProjectInfoList list;
    return list;
}

// ---- general solutions and vocabulary -------------------------------------------------------------------

TCvPGeneralSolutionVariant* TCvPGeneralSolution::FromObject(const TQsObject* aObj) const {
    if (!aObj) return nullptr;
    // Matches by GUID and not by pointer, so any instance of the object finds its variant;
    // variants without an object are passed over.
    for (const auto& variant : FVariants)
        if (variant->Obj() && SameGuid(variant->Obj()->guidText(), aObj->guidText())) return variant.get();
    return nullptr;
}

TCvPGeneralSolutionVariant* TCvPGeneralSolution::FromName(const std::string& aName) const {
    for (const auto& variant : FVariants)
        if (variant->Name() == aName) return variant.get();
    return nullptr;
}

// The tree grows one level at a time: opening a node wraps its direct children, and their own
// children are read when they are opened in turn. A node without an object gets an empty list, so
// the returned reference is valid in either case.
TCvPVocabularityList& TCvPVocabularityNode::Childrens() {
    if (!FChildrens) {
        FChildrens = std::make_unique<TCvPVocabularityList>();
        if (FObj)
            for (TQsObject* child : FObj->childrens()) FChildrens->Add(std::make_unique<TCvPVocabularityNode>(child));
    }
    return *FChildrens;
}

namespace {
// Adds one flat item per object of the class, in the natural name order of the search. When no
// definition can be made from the class GUID, the list is left as it was, and the callers then
// keep it empty.
void FillVocabulary(TCvPVocabularityList& list, const std::string& clsConst) {
    auto definition = TSearchDef::ByClassGuid(ModelClsGuid(clsConst));
    if (!definition) return;
    auto result = TQsCache::QsGetQsObjectListBySearch(*definition);
    for (TQsObject* obj : result->list()) list.Add(std::make_unique<TCvPVocabularityItem>(obj));
}
}  // namespace

TCvPVocabularityList& TCvPVocabularity::EngineeringSystem() {
    if (!FEngineeringSystem) {
        FEngineeringSystem = std::make_unique<TCvPVocabularityList>();
        FillVocabulary(*FEngineeringSystem, "EngineeringSystem");
    }
    return *FEngineeringSystem;
}

TCvPVocabularityList& TCvPVocabularity::EngineeringSupportSystem() {
    if (!FEngineeringSupportSystem) {
        FEngineeringSupportSystem = std::make_unique<TCvPVocabularityList>();
        FillVocabulary(*FEngineeringSupportSystem, "EngineeringSupportSystemClass");
    }
    return *FEngineeringSupportSystem;
}

// Differs from the two system lists in being a tree: its entries are nodes that can be opened
// further, and they follow the order of the root's children rather than name order. Without the
// root object the list stays empty.
TCvPVocabularityList& TCvPVocabularity::TKP() {
    if (!FTKP) {
        FTKP = std::make_unique<TCvPVocabularityList>();
        if (TQsObject* root = ModelObject("VocTKP"))
            for (TQsObject* child : root->childrens()) FTKP->Add(std::make_unique<TCvPVocabularityNode>(child));
    }
    return *FTKP;
}

// ---- project -----------------------------------------------------------------------------------------

std::vector<std::pair<std::size_t, std::ptrdiff_t>> PlaceBuildingEntries(const std::vector<TBuildingEntry>& entries,
                                                                         std::vector<std::size_t>* orphans) {
    // Orders entries so that a parent comes before its parts; each result pair holds an entry's
    // index and its parent's index, or -1 for the top level. Say entry 0 is a part of entry 1,
    // entry 1 has no parent, and entry 2 names a parent that is absent. The first pass places (1,
    // -1), the second (0, 1), the third finds nothing to place and puts (2, -1) down as an orphan.
    std::vector<std::pair<std::size_t, std::ptrdiff_t>> order;
    std::map<const void*, std::size_t> placed;
    std::vector<std::size_t> rest(entries.size());
    for (std::size_t i = 0; i < rest.size(); ++i) rest[i] = i;
    // Every pass removes at least one entry from rest, by regular placing or as an orphan, so the
    // loop ends even when entries name each other as parents.
    while (!rest.empty()) {
        bool progress = false;
        for (std::size_t pos = 0; pos < rest.size();) {
            const TBuildingEntry& entry = entries[rest[pos]];
            std::ptrdiff_t parentIndex = -1;
            if (entry.ParentBuilding) {
                auto it = placed.find(entry.ParentBuilding);
                if (it == placed.end()) {
                    // The parent may still follow later in rest, so the entry is skipped for now
                    // and tried again on the next pass.
                    ++pos;
                    continue;
                }
                parentIndex = static_cast<std::ptrdiff_t>(it->second);
            }
            order.emplace_back(rest[pos], parentIndex);
            placed[entry.Key] = rest[pos];
            // Erasing moves the next entry to the same position, which is why pos does not advance
            // here.
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(pos));
            progress = true;
        }
        if (!progress) {
            // A part whose parent building is not in the result: placed at the top level,
            // so that its own parts find it on the next pass.
            order.emplace_back(rest.front(), -1);
            placed[entries[rest.front()].Key] = rest.front();
            if (orphans) orphans->push_back(rest.front());
            rest.erase(rest.begin());
        }
    }
    return order;
}

TCvPProject::TCvPProject(TQsObject* aObj)
    : TCvPBuildingOwner(aObj), FVocabularity(std::make_unique<TCvPVocabularity>()) {}

// The variant list holds plain pointers to variants owned by the general solutions, so it goes
// before them.
TCvPProject::~TCvPProject() {
    FGeneralSolutionVariants.reset();
    FGeneralSolutions.reset();
    FVocabularity.reset();
}

// The search returns buildings and their parts in one flat list; this rebuilds the nesting from
// the parents and hands each wrapper to its owner's list.
TCvPBuildingList& TCvPProject::Buildings() {
    if (FBuildingsLoaded) return FBuildings;
    // Must be set before the filling: for a top-level building the loop below calls Buildings() on
    // this same project, which has to return the list being filled instead of starting another
    // load.
    FBuildingsLoaded = true;
    auto result = TQsCache::SearchUnder(FObj->guidText(), "buildingDesignSolutions");
    const std::string buildingCls = ModelClsGuid("buildingDesignSolutions");

    std::vector<TQsObject*> objects = result->list();
    std::vector<TBuildingEntry> entries;
    entries.reserve(objects.size());
    for (TQsObject* obj : objects) {
        TQsObject* parent = obj->parent();
        // An object is a part when its direct parent is itself of the building class; any other
        // parent, such as a folder, puts it at the top level.
        bool part = parent && parent->cls() && SameGuid(parent->cls()->guidText(), buildingCls);
        entries.push_back({obj, part ? parent : nullptr});
    }
    std::vector<std::size_t> orphans;
    std::map<const void*, TCvPBuilding*> placed;
    for (const auto& [index, parentIndex] : PlaceBuildingEntries(entries, &orphans)) {
        TCvPBuildingOwner* owner = this;
        // The at() finds its key because the placing order puts a parent before its parts, so the
        // parent's wrapper is already registered.
        if (parentIndex >= 0) owner = placed.at(entries[static_cast<std::size_t>(parentIndex)].Key);
        TCvPBuilding* building = owner->Buildings().Add(CvPBuildingClass()(owner, objects[index]));
        placed[entries[index].Key] = building;
    }
    // The warnings come after the placing, and an orphan is still part of the model: it stands at
    // the top level and keeps its own parts below it.
    for (std::size_t index : orphans)
        Log::Warning("TCvPProject.Buildings", "Родительское здание не найдено, часть здания \"" +
                                                  objects[index]->name() + "\" (" + objects[index]->guidText() +
                                                  ") помещена на верхний уровень");
    FBuildings.SortByName();
    return FBuildings;
}

namespace {
// The returned lists are ignored on purpose: calling the accessors is what loads and keeps them.
// The recursion goes through the parts to any depth.
void PreloadBuilding(TCvPBuilding& building) {
    for (const auto& floor : building.Floors()) floor->Rooms();
    for (const auto& part : building.Buildings()) PreloadBuilding(*part);
}
}  // namespace

void TCvPProject::PreloadProject() {
    for (const auto& building : Buildings()) PreloadBuilding(*building);
}

namespace {
// One row of the table used by GeneralSolutions: the class to search for and two functions that
// create the matching solution and variant types.
struct TSolutionKind {
    const char* VariantClass;
    std::unique_ptr<TCvPGeneralSolution> (*MakeSolution)(TQsObject*);
    std::unique_ptr<TCvPGeneralSolutionVariant> (*MakeVariant)(TQsObject*);
};

// The lambdas capture nothing, so they convert to the plain function pointers of TSolutionKind;
// the return type is spelled out because make_unique yields a pointer to the derived type.
template <class S, class V>
TSolutionKind Kind(const char* variantClass) {
    return {variantClass, [](TQsObject* o) -> std::unique_ptr<TCvPGeneralSolution> { return std::make_unique<S>(o); },
            [](TQsObject* o) -> std::unique_ptr<TCvPGeneralSolutionVariant> { return std::make_unique<V>(o); }};
}
}  // namespace

// Runs one search per kind below the project root object. A kind without variants gets no solution
// entry, which is why WasteStreamList and its siblings can return null. Without the root object
// the list stays empty and is kept so.
TCvPGeneralSolutions& TCvPProject::GeneralSolutions() {
    if (FGeneralSolutions) return *FGeneralSolutions;
    FGeneralSolutions = std::make_unique<TCvPGeneralSolutions>();
    const TSolutionKind kinds[] = {
        Kind<TCvPGSWasteStream, TCvPGSWasteStreamVariant>("wasteStreamSolutionVariant"),
        Kind<TCvPGSTechnologicalProject, TCvPGSTechnologicalProjectVariant>("processSolutionVariant"),
        Kind<TCvPGSDismantlingEquipment, TCvPGSDismantlingEquipmentVariant>("demolitionSolutionVariant"),
        Kind<TCvPGSSummaryIndicators, TCvPGSSummaryIndicatorsVariant>("summarySolutionVariant"),
    };
    TQsObject* root = ModelObject("oVEProject");
    for (const auto& kind : kinds) {
        if (!root) break;
        auto result = TQsCache::SearchUnder(root->guidText(), kind.VariantClass);
        if (result->count() == 0) continue;
        // The search looks for variants, not for the solution itself: the solution object is taken
        // as the parent of the first variant, and all variants found are put below it.
        TCvPGeneralSolution* solution = FGeneralSolutions->Add(kind.MakeSolution(result->first()->parent()));
        for (TQsObject* obj : result->list()) solution->Variants().Add(kind.MakeVariant(obj));
        solution->Variants().SortByName();
    }
    return *FGeneralSolutions;
}

// Selects from the general solutions the variants this project links to, in the order of the
// links. The pointers belong to GeneralSolutions() and must not be freed by the caller; a link
// that matches no loaded variant is left out.
const std::vector<TCvPGeneralSolutionVariant*>& TCvPProject::GeneralSolutionVariants() {
    if (FGeneralSolutionVariants) return *FGeneralSolutionVariants;
    FGeneralSolutionVariants = std::make_unique<std::vector<TCvPGeneralSolutionVariant*>>();
    TQsObjCollectionLinks* links = FObj->GetLinksCollection(ModelAttGuid("projectVariantsVE"));
    if (!links) return *FGeneralSolutionVariants;
    // Works on its own copy of the links, because the loop may trigger the searches of
    // GeneralSolutions() while it runs.
    std::vector<TQsObject*> linked = links->list();
    for (TQsObject* link : linked) {
        const std::string guid = link->guidText();
        TCvPGeneralSolutionVariant* found = nullptr;
        for (const auto& solution : GeneralSolutions()) {
            for (const auto& variant : solution->Variants())
                if (variant->Obj() && variant->Obj()->GetIsGuid(guid)) {
                    found = variant.get();
                    break;
                }
            if (found) break;
        }
        if (found) FGeneralSolutionVariants->push_back(found);
    }
    return *FGeneralSolutionVariants;
}

// Picks a solution by its C++ type, so the result depends on the kind table in GeneralSolutions
// and not on names; null when that kind had no variants.
template <class T>
T* TCvPProject::FirstSolution() {
    for (const auto& solution : GeneralSolutions())
        if (auto* kind = dynamic_cast<T*>(solution.get())) return kind;
    return nullptr;
}

TCvPGSWasteStream* TCvPProject::WasteStreamList() { return FirstSolution<TCvPGSWasteStream>(); }
TCvPGSTechnologicalProject* TCvPProject::TechnologicalProjectList() {
    return FirstSolution<TCvPGSTechnologicalProject>();
}
TCvPGSDismantlingEquipment* TCvPProject::DismantlingEquipmentList() {
    return FirstSolution<TCvPGSDismantlingEquipment>();
}
TCvPGSSummaryIndicators* TCvPProject::SummaryIndicatorsList() { return FirstSolution<TCvPGSSummaryIndicators>(); }

// ---- buildings, floors, rooms ---------------------------------------------------------------------------

TCvPBuilding::TCvPBuilding(TCvPBuildingOwner* aBuildingOwner, TQsObject* aObj)
    : TCvPBuildingOwner(aObj), FOwner(aBuildingOwner) {}

TCvPBuilding::~TCvPBuilding() {
    FFloors.reset();
    FBuildingSolutions.reset();
}

// A building without a floor folder gives a null search result and ends up with an empty list,
// which is kept, so the search is not repeated.
TCvPObjectList<TCvPFloor>& TCvPBuilding::Floors() {
    if (!FFloors) {
        FFloors = std::make_unique<TCvPObjectList<TCvPFloor>>();
        if (auto result = TQsCache::QsGetFloorList(FObj->guidText()))
            for (TQsObject* obj : result->list()) FFloors->Add(std::make_unique<TCvPFloor>(this, obj));
    }
    return *FFloors;
}

// Looks for transport scheme options below this building that link to the facility building stored
// in its "Building" attribute. The scheme object is the parent of the first option found; without
// options there is no scheme, and TTSList returns null.
TCvPBuildingSolutions& TCvPBuilding::BuildingSolutions() {
    if (!FBuildingSolutions) {
        FBuildingSolutions = std::make_unique<TCvPBuildingSolutions>();
        std::string facilityBuilding = QsVariantToText(FObj->GetValue(ModelAttGuid("Building")));
        auto result = TQsCache::QsGetBuildingTTSList(FObj->guidText(), facilityBuilding);
        if (result->count() > 0) {
            // The static cast is sound because the pointer comes from adding an object of exactly
            // that type one line further on.
            auto* scheme = static_cast<TCvPTransportTechnologicalScheme*>(
                FBuildingSolutions->Add(std::make_unique<TCvPTransportTechnologicalScheme>(result->first()->parent())));
            for (TQsObject* obj : result->list())
                scheme->Variants().Add(std::make_unique<TCvPTransportTechnologicalSchemeVariant>(obj));
        }
    }
    return *FBuildingSolutions;
}

TCvPTransportTechnologicalScheme* TCvPBuilding::TTSList() {
    for (const auto& solution : BuildingSolutions())
        if (auto* scheme = dynamic_cast<TCvPTransportTechnologicalScheme*>(solution.get())) return scheme;
    return nullptr;
}

// Puts the word for a floor mark in front of a name unless the name already begins with it as a
// whole word. "+3.600" becomes "Отметка +3.600", while "отметка +3.600" is returned unchanged,
// with its own letter case.
std::string FloorMarkCaption(const std::string& floorName) {
    static const std::u32string kWord = U"отметка";
    // Counted in code points, the word is 7 long and name[7] is the character right after it; in
    // UTF-8 bytes each of these letters takes two. The space test keeps a longer word with the
    // same beginning from passing as the mark.
    const std::u32string name = utf8::ToU32(utf8::Lower(floorName));
    const bool said =
        name.compare(0, kWord.size(), kWord) == 0 && (name.size() == kWord.size() || name[kWord.size()] == U' ');
    return said ? floorName : "Отметка " + floorName;
}

TCvPFloor::TCvPFloor(TCvPBuilding* aBuilding, TQsObject* aObj) : TCvPObject(aObj), FBuilding(aBuilding) {}
TCvPFloor::~TCvPFloor() = default;

std::string TCvPFloor::GetRoomsRootGUID() { return FObj->guidText(); }

// Rooms are found at any depth below the root that GetRoomsRootGUID names and are created by the
// room factory, so a replaced factory decides their type.
TCvPObjectList<TCvPRoom>& TCvPFloor::Rooms() {
    if (!FRooms) {
        FRooms = std::make_unique<TCvPObjectList<TCvPRoom>>();
        auto result = TQsCache::SearchUnder(GetRoomsRootGUID(), "roomDesignSolutions");
        for (TQsObject* obj : result->list()) FRooms->Add(CvPRoomClass()(this, obj));
    }
    return *FRooms;
}

TCvPRoom::TCvPRoom(TCvPFloor* aFloor, TQsObject* aObj) : TCvPObject(aObj), FFloor(aFloor) {}

TCvPRoom::~TCvPRoom() {
    FTKFlows.reset();
    FTMList.reset();
    FBuildingRoom.reset();
    FKIRORoom.reset();
}

// The place where flows are stored comes from GetWasteFlowFolder, whose version in this type
// raises; a usable room therefore needs a type that supplies it. A null folder means no flows yet
// and gives an empty list.
TCvPTKFlowList& TCvPRoom::TKFlows() {
    if (!FTKFlows) {
        FTKFlows = std::make_unique<TCvPTKFlowList>(this);
        if (TQsObject* folder = GetWasteFlowFolder()) {
            auto result = TQsCache::SearchUnder(folder->guidText(), "sectionTKWasteStreamPVariant");
            for (TQsObject* obj : result->list()) FTKFlows->Add(CvPTKFlowClass()(this, obj));
        }
    }
    return *FTKFlows;
}

// Follows the same pattern as TKFlows with the folder from GetTMFolder, but the maps are created
// directly and not through a replaceable factory.
TCvPTechnologicalMapList& TCvPRoom::TMList() {
    if (!FTMList) {
        FTMList = std::make_unique<TCvPTechnologicalMapList>(this);
        if (TQsObject* folder = GetTMFolder()) {
            auto result = TQsCache::SearchUnder(folder->guidText(), "TKPVariant");
            for (TQsObject* obj : result->list()) FTMList->Add(std::make_unique<TCvPTechnologicalMap>(this, obj));
        }
    }
    return *FTMList;
}

// A wrapper is kept once the site link is filled. While the link is empty nothing is stored, so
// the next call looks again and notices a link set in the meantime.
TCvPBuildingRoom* TCvPRoom::BuildingRoom() {
    if (!FBuildingRoom)
        if (TQsObject* site = Link(FObj, "site")) FBuildingRoom = std::make_unique<TCvPBuildingRoom>(site);
    return FBuildingRoom.get();
}

// True only for a link to the handbook's "yes" object; an empty link counts as not required.
bool TCvPRoom::RequiredTKDevelop() const { return IsModelObject(Link(FObj, "RequiredTKDevelop"), "oVEHandbookYes"); }

// Finds the radiation survey record for this room's site and never returns null: when the site or
// the search definition is missing, it keeps a wrapper around no object, so callers have to look
// at the object inside.
TCvPKIRORoom* TCvPRoom::KIRORoom() {
    if (FKIRORoom) return FKIRORoom.get();
    TQsObject* radioSituation = ModelObject("RadioSituation");
    auto definition = TSearchDef::ByRootObjAndClassGuids(radioSituation ? radioSituation->guidText() : std::string(),
                                                         ModelClsGuid("siteRadiationEnvironment"));
    TQsObject* site = Link(FObj, "site");
    if (!site || !definition) {
        FKIRORoom = std::make_unique<TCvPKIRORoom>(nullptr);
        return FKIRORoom.get();
    }
    TQsJson condition = TSearchDef::GetConditionItem(1, 1, 1, lNone, TQsVariant(site->guidText()));
    condition["Attribute"] = ModelAttGuid("site");
    // The definition may arrive without a condition array, and push_back needs one; an array that
    // is already there is kept and extended.
    if (!definition->contains("Conditions") || !(*definition)["Conditions"].is_array())
        (*definition)["Conditions"] = TQsJson::array();
    (*definition)["Conditions"].push_back(condition);
    // The result needs no sorting because a single record is taken from it.
    auto result = Ostrand().QsGetQsObjectListBySearch(*definition, false);
    FKIRORoom = std::make_unique<TCvPKIRORoom>(result->first());
    return FKIRORoom.get();
}

bool TCvPRoom::ModelExist3D() const {
    TQsObject* site = Link(FObj, "site");
    return site && !site->modelId3d().empty();
}

// Needs the file list and not just the model id that ModelExist3D checks, so an empty name is
// possible even when that method says true. Each missing step, from the site to the first file,
// gives an empty name.
std::string TCvPRoom::GetModel3DFileName() const {
    TQsObject* site = Link(FObj, "site");
    if (!site) return {};
    auto files = site->model3DFileContents();
    if (!files || files->count() == 0 || !files->list().front()) return {};
    return files->list().front()->fileName();
}

namespace {
// Marked noreturn so that the methods below, which promise a value, can end with this call and
// need no return statement.
[[noreturn]] void Abstract(const char* operation) { throw EAbstractError(std::string("Abstract error: ") + operation); }
}  // namespace

// The five operations from here on are left to derived rooms. The lists above call them, so
// opening TKFlows or TMList on a plain TCvPRoom ends in this error as well.
TCvPTKFlow* TCvPRoom::NewTKFlow(const TTKFlowProperties&) { Abstract("TCvPRoom.NewTKFlow"); }
TCvPTechnologicalMap* TCvPRoom::NewTechnologicalMap(const std::string&) { Abstract("TCvPRoom.NewTechnologicalMap"); }
TQsObject* TCvPRoom::GetTPCommonFolder() { Abstract("TCvPRoom.GetTPCommonFolder"); }
TQsObject* TCvPRoom::GetTMFolder() { Abstract("TCvPRoom.GetTMFolder"); }
TQsObject* TCvPRoom::GetWasteFlowFolder() { Abstract("TCvPRoom.GetWasteFlowFolder"); }

void TCvPBuildingRoom::Load() {
    // Stops as soon as either list has an entry. While both are empty every call reads the room
    // again, so elements that appear later are still picked up.
    if (FEngineeringSystem && FEngineeringSupportSystem &&
        (!FEngineeringSystem->Empty() || !FEngineeringSupportSystem->Empty()))
        return;
    auto* room = dynamic_cast<TCustomRoom*>(FObj);
    // The cast also fails for a null object, so both cases end here; the lists are created only
    // afterwards.
    if (!room) throw EInvalidCast("Invalid class typecast: " + Name());
    if (!FEngineeringSystem) FEngineeringSystem = std::make_unique<TCvPVocabularityList>();
    if (!FEngineeringSupportSystem) FEngineeringSupportSystem = std::make_unique<TCvPVocabularityList>();
    TQsObjSearchList* elements = room->Elements();
    if (!elements) return;
    // One pass fills both lists, since an element can carry both links. Many elements share a
    // system, and the Exists checks keep each linked object to one entry.
    for (TQsObject* element : elements->list()) {
        if (TQsObject* support = Link(element, "engineeringSupportSystemType"))
            if (!FEngineeringSupportSystem->Exists(support))
                FEngineeringSupportSystem->Add(std::make_unique<TCvPVocabularityItem>(support));
        if (TQsObject* system = Link(element, "engineerSystem"))
            if (!FEngineeringSystem->Exists(system))
                FEngineeringSystem->Add(std::make_unique<TCvPVocabularityItem>(system));
    }
}

TCvPVocabularityList& TCvPBuildingRoom::EngineeringSystem() {
    Load();
    return *FEngineeringSystem;
}

TCvPVocabularityList& TCvPBuildingRoom::EngineeringSupportSystem() {
    Load();
    return *FEngineeringSupportSystem;
}

TCvPTKFlow* TCvPTKFlowList::AddNew(const TTKFlowProperties& aProperties) { return FOwner->NewTKFlow(aProperties); }

// Removes the flow from the list and also deletes its object in the information system. The object
// is taken out first, because aFlow must not be read once it has left the list that owns it.
void TCvPTKFlowList::Delete(TCvPTKFlow* aFlow) {
    if (!aFlow) return;
    TQsObject* obj = aFlow->Obj();
    Remove(aFlow);
    if (obj) obj->DeleteFromQS();
}

TCvPTechnologicalMap* TCvPTechnologicalMapList::AddNew(const std::string& aName) {
    return FOwner->NewTechnologicalMap(aName);
}

// ---- TK variants, technological maps, waste flows ---------------------------------------------------------

std::string TCvPChapter::ReportTAG() const {
    return FObj ? QsVariantToText(FObj->GetValue(ModelAttGuid("attReportTAG"))) : std::string();
}

// The chapter is the same handbook object for every flow, not something read from the flow itself.
// If that object is not found, the chapter exists without one and its report tag is empty.
TCvPTKFlow::TCvPTKFlow(TCvPRoom* aRoom, TQsObject* aObj)
    : TCvPObject(aObj),
      FChapter(std::make_unique<TCvPChapter>(ModelObject("oVEHandbookTKStagePWasteStream"))),
      FRoom(aRoom) {}

TCvPTKFlow::~TCvPTKFlow() {
    FChapter.reset();
    FWasteFlows.reset();
    FTables.reset();
}

// Creates the manager and loads it on first use; later calls return it as it stands, including
// changes made to it since.
TTableManager& TCvPTKFlow::Tables() {
    if (!FTables) {
        FTables = std::make_unique<TTableManager>(this);
        FTables->Load();
    }
    return *FTables;
}

// Gives a manager with nothing in it and without loading the stored tables. Tables() then returns
// this same manager and does not load either, until ForgetTables drops it.
TTableManager& TCvPTKFlow::EmptyTables() {
    if (FTables)
        FTables->Clear();
    else
        FTables = std::make_unique<TTableManager>(this);
    return *FTables;
}

// After this the next Tables() call loads from the information system again; references obtained
// earlier are no longer valid.
void TCvPTKFlow::ForgetTables() { FTables.reset(); }

// Three states from one link: the "yes" object, the "no" object, and anything else, an empty link
// included, as fcrEmpty.
TChapterReady TCvPTKFlow::ChapterReady() const {
    TQsObject* linked = Link(FObj, "attChapterReady");
    if (IsModelObject(linked, "oVEHandbookYes")) return fcrYes;
    if (IsModelObject(linked, "oVEHandbookNo")) return fcrNo;
    return fcrEmpty;
}

// For fcrEmpty the target stays null, which empties the link, so that ChapterReady reads the same
// state back.
void TCvPTKFlow::SetChapterReady(TChapterReady value) {
    TQsObject* target = nullptr;
    if (value == fcrYes)
        target = ModelObject("oVEHandbookYes");
    else if (value == fcrNo)
        target = ModelObject("oVEHandbookNo");
    FObj->SetQsObjectLink(ModelAttGuid("attChapterReady"), target);
}

TCvPWasteFlowList& TCvPTKFlow::WasteFlows() {
    Log::Trace("TCvPTKFlow.GetWasteFlows");
    if (!FWasteFlows) {
        FWasteFlows = std::make_unique<TCvPWasteFlowList>();
        TQsObject* variant = Link(FObj, "wasteStreamSolutionVariantAtt");
        // The empty list is kept: a variant linked later does not show up in this wrapper.
        if (!variant) return *FWasteFlows;
        const std::string collectionAtt = ModelAttGuid("wasteFlowCollection");
        if (!variant->GetAtt(collectionAtt)) return *FWasteFlows;  // a variant of a class without waste flows
        TQsObjCollectionObjects* items = variant->GetObjectsCollection(collectionAtt);
        const std::string shortNameAtt = ModelAttGuid("wasteShortName");
        for (TQsObject* item : items->list()) {
            TQsObject* stream = Link(item, "wasteStream");
            if (!stream) {
                Log::Warning("TCvPTKFlow.GetWasteFlows", "Элемент \"" + item->name() + "\" не указывает поток отходов");
                continue;
            }
            // The wrapper stands for the linked waste stream, not for the collection item. What
            // belongs to the item, its short name, is copied over, together with the variant it
            // came from, since the stream object alone does not tell them.
            TCvPWasteFlow* flow = FWasteFlows->Add(CvPWasteFlowClass()(stream));
            flow->SetSolutionVariant(variant);
            flow->SetShortName(item->GetAtt(shortNameAtt) ? QsVariantToText(item->GetValue(shortNameAtt))
                                                          : std::string());
        }
    }
    // Stands outside the loading block, so the order is restored on each call and follows names
    // that have changed since.
    FWasteFlows->SortByName();
    return *FWasteFlows;
}

void TCvPTKFlow::Autofill(const TCvPTKFlowFillProperties&, const TCvPProgressEvent&, TFlowfillSummary*) {
    Abstract("TCvPTKFlow.Autofill");
}
void TCvPTKFlow::Modify(const std::string&) { Abstract("TCvPTKFlow.Modify"); }
void TCvPTKFlow::UpdateSummary() { Abstract("TCvPTKFlow.UpdateSummary"); }

TCvPWasteFlow* TCvPWasteFlowList::ByGuid(const std::string& aGuid) const {
    for (const auto& flow : FItems)
        if (flow->Obj() && flow->Obj()->GetIsGuid(aGuid)) return flow.get();
    return nullptr;
}

TCvPTechnologicalMap::TCvPTechnologicalMap(TCvPRoom* aOwner, TQsObject* aObj) : TCvPObject(aObj), FOwner(aOwner) {}
TCvPTechnologicalMap::~TCvPTechnologicalMap() = default;

// Rebuilt on every call, in contrast to the room's method of the same name, so it follows the
// current link. The previous wrapper is freed, and a pointer from an earlier call must not be used
// after this one.
TCvPBuildingRoom* TCvPTechnologicalMap::BuildingRoom() {
    FBuildingRoom.reset();
    if (TQsObject* site = FObj->GetQsObjectLinkActual(ModelAttGuid("site")))
        FBuildingRoom = std::make_unique<TCvPBuildingRoom>(site);
    return FBuildingRoom.get();
}

void TCvPTechnologicalMap::SetBuildingRoom(TCvPBuildingRoom* value) {
    // Read before the reset, because value may be the very wrapper that FBuildingRoom owns and the
    // reset would free it. A null value clears the link.
    TQsObject* target = value ? value->Obj() : nullptr;
    FBuildingRoom.reset();
    FObj->SetQsObjectLink(ModelAttGuid("site"), target);
}

// Looks the linked variant up among the room's flows, so the result is the room's own wrapper and
// not a new one; the lookup loads those flows if needed. Null when nothing is linked or the linked
// object is not among them.
TCvPTKFlow* TCvPTechnologicalMap::TKFlow() {
    TQsObject* linked = Link(FObj, "baseTKVariant");
    if (!linked || !FOwner) return nullptr;
    return FOwner->TKFlows().FindByObj(linked);
}

// A null value is ignored and leaves the stored link unchanged, unlike in SetBuildingRoom, where
// null clears it.
void TCvPTechnologicalMap::SetTKFlow(TCvPTKFlow* value) {
    if (value) FObj->SetQsObjectLink(ModelAttGuid("baseTKVariant"), value->Obj());
}

// Maps the linked object to the project's own variant wrapper. Any gap on the way, from a missing
// link to a project without waste stream solutions, gives null; only a variant of an unexpected
// type raises.
TCvPGSWasteStreamVariant* TCvPTechnologicalMap::WasteStreamVariant() {
    TQsObject* linked = FObj->GetQsObjectLinkActual(ModelAttGuid("wasteStreamSolutionVariantAtt"));
    if (!linked || !FOwner || !FOwner->Floor() || !FOwner->Floor()->Building()) return nullptr;
    // Climbs from the room's building through its owners until one is not a building: for a part
    // inside a building the steps are part, building, project.
    TCvPBuildingOwner* owner = FOwner->Floor()->Building();
    while (auto* building = dynamic_cast<TCvPBuilding*>(owner)) owner = building->Owner();
    auto* project = dynamic_cast<TCvPProject*>(owner);
    if (!project) return nullptr;
    TCvPGSWasteStream* solution = project->WasteStreamList();
    if (!solution) return nullptr;
    TCvPGeneralSolutionVariant* variant = solution->FromObject(linked);
    if (!variant) return nullptr;
    auto* result = dynamic_cast<TCvPGSWasteStreamVariant*>(variant);
    if (!result) throw EInvalidCast("Invalid class typecast: " + variant->Name());
    return result;
}

void TCvPTechnologicalMap::SetWasteStreamVariant(TCvPGSWasteStreamVariant* value) {
    if (value) FObj->SetQsObjectLink(ModelAttGuid("wasteStreamSolutionVariantAtt"), value->Obj());
}

// Wraps the linked classes once, on first use. The links are copied into a separate vector before
// the loop, so the iteration does not depend on the collection staying unchanged while the
// wrappers are made.
TCvPWasteFlowUnfragmentedList& TCvPWasteFlow::Unfragmented() {
    if (!FUnfragmented) {
        FUnfragmented = std::make_unique<TCvPWasteFlowUnfragmentedList>();
        if (TQsObjCollectionLinks* links = FObj->GetLinksCollection(ModelAttGuid("unfragmentedClasses")))
            for (TQsObject* obj : std::vector<TQsObject*>(links->list()))
                FUnfragmented->Add(std::make_unique<TCvPWasteFlowUnfragmented>(obj));
    }
    return *FUnfragmented;
}

// A flow without radiation records gives an empty list and not an error, and that list is kept for
// later calls.
TCvPWasteFlowRadiationAList& TCvPWasteFlow::RadiationA() {
    if (!FRadiationA) {
        FRadiationA = std::make_unique<TCvPWasteFlowRadiationAList>();
        const std::string att = ModelAttGuid("radiationA");
        // An entry of a flow list that links an object of another class (a category, say) has no
        // radiation records: no category fits it.
        if (!FObj || !FObj->GetAtt(att)) return *FRadiationA;
        if (TQsObjCollectionObjects* items = FObj->GetObjectsCollection(att))
            for (TQsObject* obj : std::vector<TQsObject*>(items->list()))
                FRadiationA->Add(std::make_unique<TCvPWasteFlowRadiationA>(obj));
    }
    return *FRadiationA;
}

std::unique_ptr<TCvPWasteFlowRadiationRanges> TCvPWasteFlow::RadiationRanges(TCvPTKFlow*) {
    Abstract("TCvPWasteFlow.RadiationRanges");
}

void TCvPWasteFlowRadiationRanges::Calculate() { Abstract("TCvPWasteFlowRadiationRanges.Calculate"); }

}  // namespace cvp
