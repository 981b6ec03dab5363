/*
 * Collects the names of found objects per room and answers name checks from that map. FillData has
 * to run before VariantExist can find anything; it matches objects to rooms by the text of `site`.
 * The map keys are plain room pointers, so the project's rooms must outlive the recorded names.
 */
#include "planner/model/CvP.Util.SpeedVariantTest.h"

#include "infosystem/uOstrand.h"
#include "infosystem/uQsCore.h"
#include "infosystem/uQsObject.h"
#include "infosystem/uQsObjectList.h"
#include "planner/kit/CvP.Util.Common.h"
#include "planner/model/CvP.APP.h"
#include "platform/Utf8.h"

namespace cvp {

namespace {

// The text of the object's `site` value; empty when it has none.
std::string SiteText(const TQsObject* obj) {
    if (!obj) return {};
    const TAttValue* value = obj->GetAttValue(ModelAttGuid("site"));
    if (!value || QsIsNull(value->localValue())) return {};
    return QsVariantToText(value->localValue());
}

}

TSpeedVariantTest::TSpeedVariantTest(TCvPProject* AProject) : FProject(AProject) {}

TSpeedVariantTest::~TSpeedVariantTest() { Clear(); }

void TSpeedVariantTest::Clear() { FRoomList.clear(); }

// Goes depth first: the rooms on a building's own floors come before those of the buildings nested
// in it, and the first match wins.
TCvPRoom* TSpeedVariantTest::FindRoom(TCvPBuildingOwner& owner, const std::string& site) const {
    for (const auto& building : owner.Buildings()) {
        for (const auto& floor : building->Floors())
            for (const auto& room : floor->Rooms())
                if (SiteText(room->Obj()) == site) return room.get();
        if (TCvPRoom* inPart = FindRoom(*building, site)) return inPart;
    }
    return nullptr;
}

bool TSpeedVariantTest::FillData(const std::vector<std::string>& AClassGuids) {
    TQsJson filters = TQsJson::array({TQsJson{{"Type", 4}, {"Value", FProject->Obj()->guidText()}}});
    for (const auto& guid : AClassGuids) filters.push_back(TQsJson{{"Type", 5}, {"Value", guid}});
    TQsJson definition = TQsJson::object();
    definition["Mode"] = 0;
    definition["Filters"] = std::move(filters);
    auto found = Ostrand().QsGetQsObjectListBySearch(definition, false);
    for (TQsObject* obj : found->list()) {
        const std::string site = SiteText(obj);
        // An empty text would equal that of a room without `site`, so it is not looked up and
        // counts as no match.
        TCvPRoom* room = site.empty() ? nullptr : FindRoom(*FProject, site);
        if (!room) return false;
        FRoomList[room].push_back(obj->name());
    }
    return true;
}

bool TSpeedVariantTest::VariantExist(const TCvPRoom* ARoom, const std::string& aVariant) const {
    // A room with no recorded name has no entry and gives false.
    auto it = FRoomList.find(ARoom);
    if (it == FRoomList.end()) return false;
    for (const auto& name : it->second)
        if (utf8::SameText(name, aVariant)) return true;
    return false;
}

}
