/*
 * Builds a tree of a project's buildings with their floors, rooms and building parts from the
 * information system, and counts its nodes. A project or building constructed with both a GUID and
 * a name fills itself at once, and each building part is a further TOIAEBuilding that fills itself
 * the same way. The searches return lists sorted by name, which sets the order of the nodes. The
 * connection is checked again before each found object, so a loss midway stops the fill and leaves
 * the nodes added so far.
 */
#include "planner/model/CvP.APP.OIAE.h"

#include "infosystem/uEntities.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsAuth.h"
#include "infosystem/uQsDataScheme.h"
#include "infosystem/uQsObject.h"
#include "infosystem/uQsObjectList.h"
#include "infosystem/uQsSearchDef.h"
#include "planner/kit/CvP.Util.Common.h"

#include <algorithm>
#include <cstdio>

namespace cvp {

namespace {

bool Connected() { return TQsAuth::GetInstance().Connected(); }

// Sorts a list's objects by name in natural order.
struct TListSorter : TQsObjList {
    static void Sort(TQsObjList& list) {
        // Naming the member through the derived struct gives access to a protected member of the
        // base, so any TQsObjList can be sorted in place.
        std::vector<TQsObject*>& objects = list.*(&TListSorter::fObjList);
        std::sort(objects.begin(), objects.end(),
                  [](TQsObject* a, TQsObject* b) { return CompareNatural(a->name(), b->name(), true) < 0; });
    }
};

std::unique_ptr<TQsObjSearchList> RunSorted(const TQsJson& definition) {
    std::unique_ptr<TQsObjSearchList> list = Ostrand().QsGetQsObjectListBySearch(definition, false);
    // A search without a result becomes an empty list, so callers can loop over it without a null
    // check.
    if (!list) return std::make_unique<TQsObjSearchList>(TQsSearchListArgs{});
    TListSorter::Sort(*list);
    return list;
}

std::string ClassGuid(const char* name) {
    // The loaded class gives the GUID when there is one; otherwise it comes from the data scheme's
    // table by the same name. AttGuid does the same for attributes.
    if (TQsCls* cls = Ostrand().GetCls(name)) return cls->guidText();
    return DataSchemeClasses()[name];
}

std::string AttGuid(const char* name) {
    if (TQsAtt* att = Ostrand().GetAtt(name)) return att->guidText();
    return DataSchemeAttributes()[name];
}

int32_t CountBuilding(const TOIAEBuilding& building) { return building.GetTotalObjectCount(); }

}  // namespace

std::unique_ptr<TQsObjSearchList> FindObjectsByRootAndClass(const std::string& RootGUID, const std::string& ClassGUID) {
    std::optional<TQsJson> definition = TSearchDef::ByRootObjAndClassGuids(RootGUID, ClassGUID);
    // When no definition can be made from the two GUIDs, the result is an empty list and no search
    // is run.
    if (!definition) return std::make_unique<TQsObjSearchList>(TQsSearchListArgs{});
    return RunSorted(*definition);
}

std::string ProjectBuildingsSearchText(const std::string& ProjectGUID, const std::string& ClassGUID,
                                       const std::string& AttrGUID) {
    // The fixed part takes 144 characters, so three values of 38 characters make 258 and fit. The
    // values are inserted without escaping, which is why FindProjectBuildings checks them first.
    char text[512];
    std::snprintf(text, sizeof text,
                  "{\"Mode\":0,\"Filters\":[{\"Type\":4,\"Value\":\"%s\"},{\"Type\":5,\"Value\":\"%s\"}],"
                  "\"Conditions\":[{\"Type\":1,\"Direction\":1,\"Operator\":8,\"Logic\":0,\"Attribute\":\"%s\"}]}",
                  ProjectGUID.c_str(), ClassGUID.c_str(), AttrGUID.c_str());
    return text;
}

std::unique_ptr<TQsObjSearchList> FindProjectBuildings(const std::string& ProjectGUID) {
    std::string classGuid = ClassGuid("Construction");
    std::string attrGuid = AttGuid("isPartBuilding");
    // Only GUIDs go into the definition's text.
    if (!TSearchDef::IsStrGuid(ProjectGUID) || !TSearchDef::IsStrGuid(classGuid) || !TSearchDef::IsStrGuid(attrGuid))
        return std::make_unique<TQsObjSearchList>(TQsSearchListArgs{});
    return RunSorted(TQsJson::parse(ProjectBuildingsSearchText(ProjectGUID, classGuid, attrGuid)));
}

TOIAEBuilding::TOIAEBuilding(TOIAEBuildingFindFlags FindFlags, const std::string& BuildingGUID,
                             const std::string& BuildingName)
    : FFindFlags(FindFlags) {
    // With either text empty the building stays blank, yet still counts as 1 in
    // GetTotalObjectCount.
    if (!BuildingGUID.empty() && !BuildingName.empty()) FillFromOstrand(BuildingGUID, BuildingName);
}

void TOIAEBuilding::FillFromOstrand(const std::string& BuildingGUID, const std::string& BuildingName) {
    // Without a connection even the GUID and name stay unset.
    if (!Connected()) return;
    FGUID = BuildingGUID;
    FName = BuildingName;
    // Filling a part constructs another building and so another guard while this one is alive; the
    // guard has to allow nesting.
    TOstrandGuard guard;
    if (FFindFlags & bffFloorAndRoom) {
        std::string roomClass = ClassGuid("Room");
        auto marks = FindObjectsByRootAndClass(FGUID, ClassGuid("OIAEMark"));
        for (TQsObject* mark : *marks) {
            if (!Connected()) return;
            TQsObject* parent = mark->parent();
            // The search can return marks that lie deeper under the building; only its direct
            // children become its floors.
            if (!parent || parent->guidText() != FGUID) continue;
            TOIAEFloor* floor = FFloorList.Add(std::make_unique<TOIAEFloor>(this, mark->name(), mark->guidText()));
            auto rooms = FindObjectsByRootAndClass(mark->guidText(), roomClass);
            for (TQsObject* room : *rooms) {
                if (!Connected()) return;
                floor->RoomList().Add(std::make_unique<TOIAERoom>(floor, room->name(), room->guidText()));
            }
        }
    }
    if (FFindFlags & bffBuilding) {
        std::string partAttr = AttGuid("isPartBuilding");
        auto constructions = FindObjectsByRootAndClass(FGUID, ClassGuid("Construction"));
        for (TQsObject* construction : *constructions) {
            if (!Connected()) return;
            // The building itself may be among the results. Taken as its own part, it would fill
            // itself from the same GUID without end.
            if (construction->guidText() == FGUID) continue;
            // Only direct parts pass, because the attribute must hold this building's GUID in the
            // same text form. A part of a part is found when that part fills itself.
            if (QsVariantToText(construction->GetValue(partAttr)) != FGUID) continue;
            // The constructor runs the whole search for the part before Add receives it, with the
            // same flags, so parts get floors and rooms exactly when their parent does.
            FBuildingList.Add(
                std::make_unique<TOIAEBuilding>(FFindFlags, construction->guidText(), construction->name()));
        }
    }
}

int32_t TOIAEBuilding::GetTotalObjectCount() const {
    // The building counts itself, each floor adds itself and its rooms, and parts add their own
    // totals. Two floors with 3 and 0 rooms give 1 + 4 + 1 = 6, and a part without floors makes it
    // 7.
    int32_t count = 1;
    for (const auto& floor : FFloorList) count += 1 + floor->RoomList().Count();
    for (const auto& part : FBuildingList) count += CountBuilding(*part);
    return count;
}

TOIAEProject::TOIAEProject(TOIAEProjectMode Mode, const std::string& ProjectGUID, const std::string& ProjectName)
    : FMode(Mode) {
    if (!ProjectGUID.empty() && !ProjectName.empty()) FillFromOstrand(ProjectGUID, ProjectName);
}

void TOIAEProject::FillFromOstrand(const std::string& ProjectGUID, const std::string& ProjectName) {
    if (!Connected()) return;
    FName = ProjectName;
    FGUID = ProjectGUID;
    // Modes other than pmFull still read buildings and their parts but skip the floor search and
    // the room search for each floor.
    TOIAEBuildingFindFlags flags = FMode == TOIAEProjectMode::pmFull
                                       ? TOIAEBuildingFindFlags(bffFloorAndRoom | bffBuilding)
                                       : TOIAEBuildingFindFlags(bffBuilding);
    TOstrandGuard guard;
    auto buildings = FindProjectBuildings(ProjectGUID);
    for (TQsObject* building : *buildings) {
        if (!Connected()) return;
        FBuildingList.Add(std::make_unique<TOIAEBuilding>(flags, building->guidText(), building->name()));
    }
}

int32_t TOIAEProject::GetTotalObjectCount() const {
    // The project itself is not counted, unlike a building, so a project without buildings gives
    // 0.
    int32_t count = 0;
    for (const auto& building : FBuildingList) count += building->GetTotalObjectCount();
    return count;
}

}  // namespace cvp
