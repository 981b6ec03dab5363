/*
 * Finds or creates the folders below a room's object and makes new TK variants and technological
 * maps inside them. Each folder getter keeps its result in a field, so the server is searched
 * until a folder is known and not after that. The creating methods first read the matching list,
 * then make the object in its folder, and finally add a wrapper for it to the list. The
 * registration function at the end swaps the model's factories, through which rooms, variants and
 * waste flows are built.
 */
#include "planner/views/CvP.APP.Room.h"

#include "infosystem/uOstrand.h"
#include "infosystem/uQsObject.h"
#include "infosystem/uQsObjectList.h"
#include "planner/model/CvP.App.StringConst.h"
#include "planner/views/CvP.APP.TKFlow.h"
#include "planner/views/CvP.APP.WasteFlow.h"

namespace cvp {
namespace {

// The first object of the class under the parent, or a new one of that name.
TQsObject* FindOrMakeFolder(TQsObject*& field, TQsObject* parent, const char* clsConst, const std::string& name) {
    // The field is taken by reference and serves as the cache. With a null parent nothing is
    // searched or made and the field stays null, so a later call tries again.
    if (!field && parent) {
        field = TQsCache::SearchUnder(parent->guidText(), clsConst)->first();
        if (!field) field = MakeModelObject(name, clsConst, parent);
    }
    return field;
}

}  // namespace

TQsObject* TCvPRoomWork::GetTPCommonFolder() {
    return FindOrMakeFolder(FTPCommonFolder, FObj, "folderTKCommon", rsTechPassportChapters);
}

TQsObject* TCvPRoomWork::GetTMFolder() { return FindOrMakeFolder(FTMFolder, FObj, "folderTKVariants", rsTechPassport); }

// The folder is recognised by its class and its link to the stage object, not by its name, so a
// renamed folder is still found. Nothing is cached when the common folder or the stage is missing.
TQsObject* TCvPRoomWork::GetWasteFlowFolder() {
    if (FWasteFlowFolder) return FWasteFlowFolder;
    TQsObject* common = GetTPCommonFolder();
    TQsObject* stage = ModelObject("oVEHandbookTKStagePWasteStream");
    if (!common || !stage) return nullptr;
    FWasteFlowFolder =
        TQsCache::SearchUnderByLink(common->guidText(), "folderTK", "SectionTKPAtt", stage->guidText())->first();
    if (!FWasteFlowFolder) {
        FWasteFlowFolder = MakeModelObject(stage->name(), "folderTK", common);
        // The link is what the search above looks for; without it the next session would not find
        // this folder and would make a second one.
        if (FWasteFlowFolder) FWasteFlowFolder->SetQsObjectLink(ModelAttGuid("SectionTKPAtt"), stage);
    }
    return FWasteFlowFolder;
}

TCvPTKFlow* TCvPRoomWork::NewTKFlow(const TTKFlowProperties& AProperties) {
    TKFlows();  // read before the new object exists, so that it is listed once
    TQsObject* obj = MakeModelObject(AProperties.Name, "sectionTKWasteStreamPVariant", GetWasteFlowFolder());
    if (!obj) return nullptr;
    if (AProperties.Base) obj->SetQsObjectLink(ModelAttGuid("wasteStreamSolutionVariantAtt"), AProperties.Base->Obj());
    TCvPBuildingRoom* site = BuildingRoom();
    if (!site) throw Exception("Помещение не связано с помещением объекта (атрибут site)");
    obj->SetQsObjectLink(ModelAttGuid("site"), site->Obj());
    obj->SetQsObjectLink(ModelAttGuid("attChapterReady"), ModelObject("oVEHandbookNo"));
    // Built through the replaceable factory rather than a fixed type, so the variant gets
    // whichever class is registered at that moment.
    return TKFlows().Add(CvPTKFlowClass()(this, obj));
}

TCvPTechnologicalMap* TCvPRoomWork::NewTechnologicalMap(const std::string& AName) {
    TMList();  // read before the new object exists, so that it is listed once
    TQsObject* obj = MakeModelObject(AName, "TKPVariant", GetTMFolder());
    if (!obj) return nullptr;
    return TMList().Add(std::make_unique<TCvPTechnologicalMap>(this, obj));
}

// Objects built through the factories after this call get the work classes; those already built
// keep their type.
void RegisterPlannerWorkClasses() {
    CvPRoomClass() = [](TCvPFloor* floor, TQsObject* obj) { return std::make_unique<TCvPRoomWork>(floor, obj); };
    CvPTKFlowClass() = [](TCvPRoom* room, TQsObject* obj) { return std::make_unique<TCvPTKFlowWork>(room, obj); };
    CvPWasteFlowClass() = [](TQsObject* obj) { return std::make_unique<TCvPWasteFlowWork>(obj); };
}

}  // namespace cvp
