// The project model against the stand-in's demo project: buildings with parts, floor marks,
// rooms, TK variants, technological maps, waste flows, general solutions, the vocabulary and
// the project list. The room work class is stood in for by a room that finds its folders.
#include "tests/infosystem/OstrandFixture.h"

#include "planner/kit/CvP.Util.Common.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.App.TableManager.h"
#include "platform/Utf8.h"
#include "workspace/FacilityElementClasses.h"
#include "workspace/uCustomRoom.h"

#include <set>

namespace cvp::test {
namespace {

// Checks the project model against the demo project on the test server, with a new TCvPProject for
// each test. Tests add objects with Make, read them through the model's lists, and compare the
// result with the objects or with the values the server holds. Several lists are filled on first
// read and then kept, so a test has to make or delete its objects before it first reads the list
// concerned. Rooms are created through a replaceable class reference, which the fixture sets to a
// folder-finding room and resets afterwards.
bool SameGuidText(const std::string& a, const std::string& b) { return utf8::SameText(a, b); }

// Finds the room's folders below the room object; makes none.
class TFolderRoom : public TCvPRoom {
public:
    using TCvPRoom::TCvPRoom;
    TQsObject* GetTPCommonFolder() override { return Find(FTPCommonFolder, "folderTKCommon"); }
    TQsObject* GetTMFolder() override { return Find(FTMFolder, "folderTKVariants"); }
    TQsObject* GetWasteFlowFolder() override { return Find(FWasteFlowFolder, "folderTK"); }
    int FolderSearches = 0;

private:
    // Takes the room's cached field by reference, so a folder once found is returned without
    // another search. If nothing is found the field stays null and the next call searches again.
    TQsObject* Find(TQsObject*& field, const char* cls) {
        if (!field) {
            ++FolderSearches;
            field = TQsCache::SearchUnder(FObj->guidText(), cls)->first();
        }
        return field;
    }
};

class ProjectModelTest : public OstrandTest {
protected:
    // The base fixture has to come first, since the registrations go to the session it sets up.
    // The room class reference is set before any floor is read, because existing rooms would keep
    // the class they were made with.
    void SetUp() override {
        OstrandTest::SetUp();
        Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TDesignRoom>(), "Room", {}, {});
        // a room's element search keeps facility elements only, as the planner registers them
        RegisterFacilityElementClasses();
        CvPRoomClass() = [](TCvPFloor* floor, TQsObject* obj) { return std::make_unique<TFolderRoom>(floor, obj); };
        fProject = std::make_unique<TCvPProject>(ModelObject("oVEProject"));
    }
    void TearDown() override {
        // The project holds pointers to session objects, so it goes before the base fixture ends
        // the session. The class references are global, and without the reset the next test would
        // still create folder rooms.
        fProject.reset();
        ResetCvPClasses();
        OstrandTest::TearDown();
    }

    // Creates the object on the server at once, under the given parent. The checks here are
    // non-fatal and only report a null class or object, so the caller still gets the pointer.
    static TQsObject* Make(const std::string& name, const std::string& clsConst, TQsObject* parent) {
        TQsCls* cls = Ostrand().GetCls(ModelClsGuid(clsConst));
        EXPECT_NE(cls, nullptr) << clsConst;
        TQsObject* made = Ostrand().PrepareNewQsObject(name, cls, parent)->MakeNew();
        EXPECT_NE(made, nullptr) << name;
        return made;
    }
    // Works for lists whose items are pointers to something with a Name(), and keeps the list's
    // order, so a comparison also checks the sorting.
    static std::vector<std::string> Names(const auto& list) {
        std::vector<std::string> names;
        for (const auto& item : list) names.push_back(item->Name());
        return names;
    }
    // Searches the top level only and compares objects, not names, so added buildings that shift
    // the index do no harm. A miss records a failure and returns null, which callers have to
    // check.
    TCvPBuilding* Building101() {
        for (const auto& b : fProject->Buildings())
            if (b->Obj() == ModelObject("prjBld101")) return b.get();
        ADD_FAILURE() << "no building 101";
        return nullptr;
    }
    // Takes the first room of the first floor, which is room 001 as long as the test has added
    // nothing that sorts before it.
    TCvPRoom* Room001() {
        TCvPBuilding* building = Building101();
        if (!building || building->Floors().Empty() || building->Floors()[0]->Rooms().Empty()) {
            ADD_FAILURE() << "no room 001";
            return nullptr;
        }
        return building->Floors()[0]->Rooms()[0];
    }

    std::unique_ptr<TCvPProject> fProject;
};

TEST_F(ProjectModelTest, BuildingsWithPartsInNaturalOrder) {
    TQsObject* bld101 = ModelObject("prjBld101");
    // The new building goes beside building 101, in the same folder, so that it counts as top
    // level and not as a part.
    TQsObject* folder = bld101->parent();
    ASSERT_NE(folder, nullptr);
    TQsObject* bld2 = Make("Здание 2", "buildingDesignSolutions", folder);
    // Parts sort before their buildings ("Блок" < "Здание"), so a pass meets them first.
    Make("Блок 10", "buildingDesignSolutions", bld101);
    TQsObject* part2 = Make("Блок 2", "buildingDesignSolutions", bld101);
    Make("Блок 2.1", "buildingDesignSolutions", part2);

    TCvPBuildingList& buildings = fProject->Buildings();
    // Natural order compares digit runs as numbers: 2 comes before 101, where plain text order
    // would put "101" first. The parts are absent here because they hang below their building.
    EXPECT_EQ(Names(buildings), (std::vector<std::string>{"Здание 2", "Здание 101 (реакторное)"}));
    EXPECT_EQ(buildings[0]->Obj(), bld2);
    TCvPBuilding* building = Building101();
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(building->Owner(), fProject.get());
    ASSERT_EQ(Names(building->Buildings()), (std::vector<std::string>{"Блок 2", "Блок 10"}));
    TCvPBuilding* part = building->Buildings()[0];
    EXPECT_EQ(part->Owner(), building);
    ASSERT_EQ(part->Buildings().Count(), 1);
    // The part of a part belongs to "Блок 2", the nearest building above it, and not to building
    // 101.
    EXPECT_EQ(part->Buildings()[0]->Owner(), part);
    EXPECT_TRUE(buildings[0]->Buildings().Empty());

    Make("Здание 1", "buildingDesignSolutions", folder);
    // The building made just above exists on the server, yet the list is the same object and still
    // holds two entries.
    EXPECT_EQ(&fProject->Buildings(), &buildings);
    EXPECT_EQ(fProject->Buildings().Count(), 2) << "a second read asks the server no more";
}

TEST_F(ProjectModelTest, FloorsAndRoomsOfTheBuildingsOwnFolder) {
    TQsObject* bld101 = ModelObject("prjBld101");
    TQsObject* part = Make("Блок 1", "buildingDesignSolutions", bld101);
    // The floors of a building are the marks in its room-solutions folder, so the part needs such
    // a folder before it can have a floor.
    TQsObject* partRooms = Make("Решения по помещениям", "folderRoomSolutions", part);
    Make("Отметка +5.000", "folderMark", partRooms);
    TQsObject* emptyPart = Make("Блок 3", "buildingDesignSolutions", bld101);

    // The result is null, not an empty list, when the building has no such folder.
    EXPECT_EQ(TQsCache::QsGetFloorList(emptyPart->guidText()), nullptr) << "no folder of its own";

    fProject->PreloadProject();
    TCvPBuilding* building = Building101();
    ASSERT_NE(building, nullptr);
    // The part's mark lies below building 101 in the tree as well, so a search by class alone
    // would list it here too.
    ASSERT_EQ(Names(building->Floors()), (std::vector<std::string>{"Отметка 0.000"})) << "not the part's mark";
    TCvPFloor* floor = building->Floors()[0];
    EXPECT_EQ(floor->Building(), building);
    ASSERT_EQ(Names(floor->Rooms()), (std::vector<std::string>{"001 Насосная первого контура"}));
    EXPECT_EQ(floor->Rooms()[0]->Floor(), floor);
    ASSERT_EQ(building->Buildings().Count(), 2);
    EXPECT_EQ(Names(building->Buildings()[0]->Floors()), (std::vector<std::string>{"Отметка +5.000"}));
    // The model turns the null floor list of a building without a folder into an empty one, so
    // callers can iterate without a check.
    EXPECT_TRUE(building->Buildings()[1]->Floors().Empty());

    EXPECT_TRUE(building->BuildingSolutions().Empty()) << "the demo has no TTS options";
    // Without options the raw list is null, while BuildingSolutions above still returns a list
    // that can be asked for Empty().
    EXPECT_EQ(building->TTSList(), nullptr);
}

TEST_F(ProjectModelTest, RoomLinksToFacilityRoomSurveyAndHandbook) {
    TCvPRoom* room = Room001();
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->RequiredTKDevelop());
    TCvPBuildingRoom* buildingRoom = room->BuildingRoom();
    ASSERT_NE(buildingRoom, nullptr);
    EXPECT_EQ(buildingRoom->Obj(), ModelObject("room101_001"));
    // The second call returns the same wrapper, so pointers to it can be kept while the room
    // lives.
    EXPECT_EQ(room->BuildingRoom(), buildingRoom);
    // the demo's room model made by the build (standins/k3mb)
    EXPECT_TRUE(room->ModelExist3D());
    EXPECT_EQ(room->GetModel3DFileName(), "room101_001.k3mb");

    TCvPKIRORoom* kiro = room->KIRORoom();
    ASSERT_NE(kiro->Obj(), nullptr);
    EXPECT_EQ(kiro->Obj()->cls()->guidText(), ModelClsGuid("siteRadiationEnvironment"));
    // The survey record is tied to the project room only through the facility room: both link the
    // same object by their site attribute.
    EXPECT_EQ(kiro->Obj()->GetQsObjectLink(ModelAttGuid("site")), ModelObject("room101_001"));

    // Only a link to the "yes" object counts as required. A link to "no" and a missing link both
    // give false.
    room->Obj()->SetQsObjectLink(ModelAttGuid("RequiredTKDevelop"), ModelObject("oVEHandbookNo"));
    EXPECT_FALSE(room->RequiredTKDevelop());
    room->Obj()->SetQsObjectLink(ModelAttGuid("RequiredTKDevelop"), nullptr);
    EXPECT_FALSE(room->RequiredTKDevelop());

    // Room 001 was read before the workspace room class was registered.
    EXPECT_THROW(buildingRoom->EngineeringSystem(), EInvalidCast);
}

TEST_F(ProjectModelTest, EngineeringSystemsOfTheFacilityRoomsElements) {
    // These rooms are first read here, after SetUp registered the room class, so the session makes
    // them as workspace rooms and the cast below succeeds.
    auto facilityRooms = Search("bld102", "Room");
    ASSERT_GT(facilityRooms->count(), 0);
    auto* facilityRoom = dynamic_cast<TCustomRoom*>(facilityRooms->first());
    ASSERT_NE(facilityRoom, nullptr);
    TQsObject* mark = Building101()->Floors()[0]->Obj();
    TQsObject* roomObj = Make("003 Помещение здания 102", "roomDesignSolutions", mark);
    roomObj->SetQsObjectLink(ModelAttGuid("site"), facilityRoom);
    // A null floor is enough, because the facility room is reached through the site link of the
    // room's own object.
    TCvPRoom room(nullptr, roomObj);
    TCvPBuildingRoom* buildingRoom = room.BuildingRoom();
    ASSERT_NE(buildingRoom, nullptr);
    // This early empty answer must not be kept: the same wrapper has to list the systems once the
    // elements are loaded.
    EXPECT_TRUE(buildingRoom->EngineeringSystem().Empty()) << "elements not loaded yet";

    ASSERT_TRUE(facilityRoom->LoadElements());
    facilityRoom->Elements()->QsRefresh();
    std::vector<TQsObject*> systems, supports;
    // Builds the expected lists by hand, keeping the first occurrence of each object: elements
    // with systems A, B, A give A, B. Elements without a link add nothing.
    for (TQsObject* element : facilityRoom->Elements()->list()) {
        if (TQsObject* system = element->GetQsObjectLink(ModelAttGuid("engineerSystem")))
            if (std::find(systems.begin(), systems.end(), system) == systems.end()) systems.push_back(system);
        if (TQsObject* support = element->GetQsObjectLink(ModelAttGuid("engineeringSupportSystemType")))
            if (std::find(supports.begin(), supports.end(), support) == supports.end()) supports.push_back(support);
    }
    ASSERT_FALSE(systems.empty());
    // Without at least one shared or missing system, the count check below could not tell a
    // distinct list from one with an entry per element.
    ASSERT_LT(systems.size(), facilityRoom->Elements()->list().size()) << "the demo has elements sharing a system";
    ASSERT_EQ(buildingRoom->EngineeringSystem().Count(), static_cast<int32_t>(systems.size())) << "distinct";
    for (std::size_t i = 0; i < systems.size(); ++i)
        EXPECT_EQ(buildingRoom->EngineeringSystem()[i]->Obj(), systems[i]) << "order of first occurrence";
    EXPECT_EQ(buildingRoom->EngineeringSupportSystem().Count(), static_cast<int32_t>(supports.size()));
}

TEST_F(ProjectModelTest, RoomWithoutSite) {
    TCvPBuilding* building = Building101();
    ASSERT_NE(building, nullptr);
    TQsObject* mark = building->Floors()[0]->Obj();
    Make("000 Без помещения", "roomDesignSolutions", mark);
    // A separate floor over the same mark reads its rooms anew, so the added room is seen whatever
    // the project's own floor has already loaded. The name starts with 000 to sort before room
    // 001.
    TCvPFloor floor(building, mark);
    ASSERT_EQ(floor.Rooms().Count(), 2);
    TCvPRoom* room = floor.Rooms()[0];
    ASSERT_EQ(room->Name(), "000 Без помещения");
    EXPECT_NE(dynamic_cast<TFolderRoom*>(room), nullptr) << "made through the room class reference";
    EXPECT_EQ(room->BuildingRoom(), nullptr);
    // Asked twice because a null result has to stay null on a repeated call.
    EXPECT_EQ(room->BuildingRoom(), nullptr);
    EXPECT_FALSE(room->ModelExist3D());
    EXPECT_EQ(room->GetModel3DFileName(), "");
    // The survey wrapper itself exists even without a site; only the object inside it is null.
    EXPECT_EQ(room->KIRORoom()->Obj(), nullptr);
    EXPECT_FALSE(room->RequiredTKDevelop());
    EXPECT_TRUE(room->TKFlows().Empty()) << "no folders";
}

TEST_F(ProjectModelTest, TKVariantChapterReadyAndDelete) {
    TCvPRoom* room = Room001();
    ASSERT_NE(room, nullptr);
    TCvPTKFlowList& flows = room->TKFlows();
    ASSERT_EQ(Names(flows), (std::vector<std::string>{"Потоки РАО: 001 Насосная первого контура"}));
    EXPECT_EQ(&room->TKFlows(), &flows);
    EXPECT_EQ(flows.Owner(), room);
    TCvPTKFlow* flow = flows[0];
    EXPECT_EQ(flow->Room(), room);
    EXPECT_EQ(flow->Chapter().Obj(), ModelObject("oVEHandbookTKStagePWasteStream"));
    EXPECT_TRUE(flows.NameExist("Потоки РАО: 001 Насосная первого контура"));
    // The names differ only in the case of the first letter, so the check is case-sensitive.
    EXPECT_FALSE(flows.NameExist("потоки РАО: 001 Насосная первого контура"));

    EXPECT_EQ(flow->ChapterReady(), fcrNo);
    // The state is stored as a link to a handbook object: yes and no have one each, and fcrEmpty
    // removes the link, which the server then shows as null.
    flow->SetChapterReady(fcrYes);
    EXPECT_EQ(flow->ChapterReady(), fcrYes);
    EXPECT_EQ(ServerValue(flow->Obj()->guidText(), ModelAttGuid("attChapterReady"))["Id"],
              ModelObject("oVEHandbookYes")->guidText());
    flow->SetChapterReady(fcrEmpty);
    EXPECT_EQ(flow->ChapterReady(), fcrEmpty);
    EXPECT_TRUE(ServerValue(flow->Obj()->guidText(), ModelAttGuid("attChapterReady")).is_null());
    // A link to an object that is neither yes nor no reads as empty instead of failing.
    flow->Obj()->SetQsObjectLink(ModelAttGuid("attChapterReady"), ModelObject("oVEHandbookTKStagePWasteStream"));
    EXPECT_EQ(flow->ChapterReady(), fcrEmpty) << "a third object";

    TQsObject* extra = Make("Вариант для удаления", "sectionTKWasteStreamPVariant", room->GetWasteFlowFolder());
    // The guid is copied now, because the object must not be touched once Delete has removed it.
    const std::string extraGuid = extra->guidText();
    // The list owns the new entry; the returned pointer is only for use until Delete.
    TCvPTKFlow* wrapped = flows.Add(CvPTKFlowClass()(room, extra));
    flows.Delete(wrapped);
    EXPECT_EQ(flows.Count(), 1);
    // Asks the server directly, so an object dropped only from the local session would not pass.
    EXPECT_FALSE(ApiGetObject(QsApiTail::Id(extraGuid)).has_value()) << "deleted on the server";

    // An entry without an object has nothing to delete on the server, and Delete then just takes
    // it off the list.
    flows.Add(std::make_unique<TCvPTKFlow>(room, nullptr));
    flows.Delete(flows[1]);
    EXPECT_EQ(flows.Count(), 1);
}

TEST_F(ProjectModelTest, TablesAreMadeAndLoadedOnceAndTheChapterReadsItsTag) {
    TCvPRoom* room = Room001();
    ASSERT_NE(room, nullptr);
    TCvPTKFlow* flow = room->TKFlows()[0];
    // Lets a caller ask for the tables without causing them to be made: null until the first call
    // of Tables(), and the same manager after it.
    EXPECT_EQ(flow->ExistingTables(), nullptr);
    TTableManager& tables = flow->Tables();
    EXPECT_EQ(&flow->Tables(), &tables);
    EXPECT_EQ(flow->ExistingTables(), &tables);
    ASSERT_GE(tables.FlowTables().size(), 2u);
    EXPECT_EQ(tables.FlowTables().front()->ClassID(), "Selected");

    TQsObject* chapter = flow->Chapter().Obj();
    ASSERT_NE(chapter, nullptr);
    TQsJson tag = ServerValue(chapter->guidText(), ModelAttGuid("attReportTAG"));
    // A chapter with no text in this attribute reads as an empty tag, so the expected value covers
    // both cases.
    EXPECT_EQ(flow->Chapter().ReportTAG(), tag.is_string() ? tag.get<std::string>() : std::string());
}

TEST_F(ProjectModelTest, WasteFlowsOfTheChosenVariantInNaturalOrder) {
    TCvPRoom* room = Room001();
    ASSERT_NE(room, nullptr);
    TCvPTKFlow* demo = room->TKFlows()[0];
    EXPECT_EQ(Names(demo->WasteFlows()),
              (std::vector<std::string>{"Кабели НАО", "Металл НАО", "Металл ОНАО", "Прочие ОНАО"}))
        << "the flows of the demo's solution variant, in natural order";

    // A variant that holds a waste-flow collection: the demo TK variant itself.
    TQsObject* holder = demo->Obj();
    TQsObject* flow10 = Make("Поток 10", "objectFolder", ModelObject("oDocuments"));
    TQsObject* flow2 = Make("Поток 2", "objectFolder", ModelObject("oDocuments"));
    auto addItem = [&](TQsObject* stream, const std::string& mass) {
        // The new item is only pending until CreateNewItem stores it, so its values are set in
        // between.
        TQsObjCollectionObjects* items = holder->GetObjectsCollection(ModelAttGuid("wasteFlowCollection"));
        TQsObject* item = items->newItem();
        item->SetValue(ModelAttGuid("anMass"), TQsVariant(std::stod(mass)));
        // A null stream leaves the link unset, which gives the collection an item that the model
        // has to skip.
        if (stream) item->SetQsObjectLink(ModelAttGuid("wasteStream"), stream);
        ASSERT_NE(items->CreateNewItem(), nullptr);
    };
    // Added as 10, none, 2, so that neither the order of adding nor plain text order gives the
    // expected result.
    addItem(flow10, "1");
    addItem(nullptr, "2");
    addItem(flow2, "3");

    TQsObject* other = Make("Вариант с потоками", "sectionTKWasteStreamPVariant", room->GetWasteFlowFolder());
    // The flow list is read from the variant linked here and not from the new variant itself,
    // which holds no items.
    other->SetQsObjectLink(ModelAttGuid("wasteStreamSolutionVariantAtt"), holder);
    TCvPTKFlow flow(room, other);
    TCvPWasteFlowList& wasteFlows = flow.WasteFlows();
    // "ОНАО" is not among the three items added, so it comes from the collection the holder
    // already had.
    std::vector<std::string> expected = {"ОНАО", "Поток 2", "Поток 10"};
    std::sort(expected.begin(), expected.end(),
              [](const std::string& a, const std::string& b) { return CompareNatural(a, b) < 0; });
    EXPECT_EQ(Names(wasteFlows), expected) << "the item without a waste flow is left out";
    for (const auto& wasteFlow : wasteFlows) {
        // Each flow remembers the linked variant it came from, not the variant whose WasteFlows()
        // was asked.
        EXPECT_EQ(wasteFlow->SolutionVariant(), holder);
        EXPECT_EQ(wasteFlow->ShortName(), "");
    }
    EXPECT_EQ(wasteFlows.ByGuid(flow2->guidText())->Obj(), flow2);
    // The guid belongs to an existing object that is no flow of this list, and the lookup answers
    // null.
    EXPECT_EQ(wasteFlows.ByGuid(ModelObject("oDocuments")->guidText()), nullptr);
    EXPECT_EQ(&flow.WasteFlows(), &wasteFlows);
    EXPECT_EQ(flow.WasteFlows().Count(), 3);
}

TEST_F(ProjectModelTest, WasteFlowCollectionsInTheirOrder) {
    // Objects whose classes carry the collections: a TK variant (unfragmented classes) and an
    // element (radiation records).
    TCvPRoom* room = Room001();
    ASSERT_NE(room, nullptr);
    TQsObject* holder = room->TKFlows()[0]->Obj();
    TQsObject* second = Make("Класс 2", "objectFolder", ModelObject("oDocuments"));
    TQsObject* first = Make("Класс 10", "objectFolder", ModelObject("oDocuments"));
    // The links are added as 10, then 2. Natural order would turn them round, so an unchanged
    // order shows that the collection's own order is kept.
    TQsObjCollectionLinks* links = holder->GetLinksCollection(ModelAttGuid("unfragmentedClasses"));
    links->AddItem(first);
    links->AddItem(second);
    TCvPWasteFlow flow(holder);
    EXPECT_EQ(Names(flow.Unfragmented()), (std::vector<std::string>{"Класс 10", "Класс 2"})) << "not re-sorted";
    EXPECT_EQ(&flow.Unfragmented(), &flow.Unfragmented());

    TQsObject* element = ModelObject("pumpGCN1");
    for (const char* code : {"Т-2", "Т-1"}) {
        TQsObjCollectionObjects* items = element->GetObjectsCollection(ModelAttGuid("radiationA"));
        items->newItem()->SetValue(ModelAttGuid("pointCode"), TQsVariant(std::string(code)));
        ASSERT_NE(items->CreateNewItem(), nullptr);
    }
    TCvPWasteFlow measured(element);
    // Again the points are added against their order by code, Т-2 before Т-1, and have to come
    // back as added.
    ASSERT_EQ(measured.RadiationA().Count(), 2);
    EXPECT_EQ(QsVariantToText(measured.RadiationA()[0]->Obj()->GetValue(ModelAttGuid("pointCode"))), "Т-2");
    EXPECT_EQ(QsVariantToText(measured.RadiationA()[1]->Obj()->GetValue(ModelAttGuid("pointCode"))), "Т-1");
}

TEST_F(ProjectModelTest, TechnologicalMaps) {
    TCvPRoom* room = Room001();
    ASSERT_NE(room, nullptr);
    TCvPTechnologicalMapList& maps = room->TMList();
    ASSERT_EQ(maps.Count(), 1);
    EXPECT_TRUE(maps.NameExist("Вариант ТК 1: демонтаж оборудования первого контура"));
    TCvPTechnologicalMap* map = maps[0];
    EXPECT_EQ(map->Owner(), room);

    TCvPBuildingRoom* first = map->BuildingRoom();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Obj(), ModelObject("room101_001"));
    // Only the objects behind the two results are compared, so the test does not require both
    // calls to return the same wrapper.
    TCvPBuildingRoom* second = map->BuildingRoom();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Obj(), ModelObject("room101_001"));
    // Passing null clears the site link on the server too, not just in the model.
    map->SetBuildingRoom(nullptr);
    EXPECT_EQ(map->BuildingRoom(), nullptr);
    EXPECT_TRUE(ServerValue(map->Obj()->guidText(), ModelAttGuid("site")).is_null());

    EXPECT_EQ(map->TKFlow(), nullptr);
    TCvPTKFlow* flow = room->TKFlows()[0];
    map->SetTKFlow(flow);
    // The result is the very entry of the room's own list, found by the linked object.
    EXPECT_EQ(map->TKFlow(), flow);

    // A TK variant of another room is not one of the owner's.
    TCvPBuilding* building = Building101();
    TQsObject* otherRoom = Make("002 Другое", "roomDesignSolutions", building->Floors()[0]->Obj());
    TQsObject* common = Make("Технологический паспорт", "folderTKCommon", otherRoom);
    TQsObject* section = Make("Потоки", "folderTK", common);
    TQsObject* foreign = Make("Чужой вариант", "sectionTKWasteStreamPVariant", section);
    // Links a variant that exists but lies in another room's folder. The lookup goes through the
    // owner room's variants, so it ends in null.
    map->Obj()->SetQsObjectLink(ModelAttGuid("baseTKVariant"), foreign);
    EXPECT_EQ(map->TKFlow(), nullptr);

    EXPECT_EQ(map->WasteStreamVariant(), nullptr) << "the map links no waste-stream variant";

    // An object that links one (the demo TK variant): found through the room's building and project.
    TCvPTechnologicalMap linking(room, flow->Obj());
    TCvPGSWasteStreamVariant* variant = linking.WasteStreamVariant();
    ASSERT_NE(variant, nullptr);
    // The variant is the instance held by the project's solution, so pointers from both ways can
    // be compared directly.
    EXPECT_EQ(variant, fProject->WasteStreamList()->FromObject(ModelObject("wsVariantBase")));
    // With no owner room there is no way up to the project, so the result is null although the
    // object does carry the link.
    TCvPTechnologicalMap roomless(nullptr, flow->Obj());
    EXPECT_EQ(roomless.WasteStreamVariant(), nullptr);
}

TEST_F(ProjectModelTest, GeneralSolutionsAndAppliedVariants) {
    TCvPGeneralSolutions& solutions = fProject->GeneralSolutions();
    // The solutions have a fixed order with the summary last, and the accessors below return
    // entries of this same list.
    ASSERT_EQ(solutions.Count(), 4);
    EXPECT_NE(dynamic_cast<TCvPGSWasteStream*>(solutions[0]), nullptr);
    EXPECT_NE(dynamic_cast<TCvPGSTechnologicalProject*>(solutions[1]), nullptr);
    EXPECT_NE(dynamic_cast<TCvPGSDismantlingEquipment*>(solutions[2]), nullptr);
    EXPECT_NE(dynamic_cast<TCvPGSSummaryIndicators*>(solutions[3]), nullptr);
    EXPECT_EQ(solutions[0]->Name(), "Общие решения") << "the folder of the variants";
    EXPECT_EQ(fProject->WasteStreamList(), solutions[0]);
    EXPECT_EQ(fProject->SummaryIndicatorsList(), solutions[3]);

    TCvPGSWasteStream* waste = fProject->WasteStreamList();
    TCvPGeneralSolutionVariant* base = waste->FromName("Базовый вариант решения по потокам отходов");
    ASSERT_NE(base, nullptr);
    EXPECT_NE(dynamic_cast<TCvPGSWasteStreamVariant*>(base), nullptr);
    // Names are matched with their exact case here; only the first letter differs.
    EXPECT_EQ(waste->FromName("базовый вариант решения по потокам отходов"), nullptr);
    EXPECT_EQ(waste->FromObject(ModelObject("wsVariantBase")), base);
    EXPECT_EQ(waste->FromObject(ModelObject("oDocuments")), nullptr);

    const auto& applied = fProject->GeneralSolutionVariants();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0], base) << "the very variant the solution holds";
}

TEST_F(ProjectModelTest, GeneralSolutionsWithoutSummaryAndVariantsSorted) {
    // All changes come before the first read of GeneralSolutions. The parent is fetched before the
    // deletion, since the summary object can't be asked afterwards.
    TQsObject* summary = FirstOf("oVEProject", "summarySolutionVariant");
    TQsObject* folder = summary->parent();
    summary->DeleteFromQS();
    // Made in the order 10, 2, so the sorted result can't come from the order of creation.
    Make("Вариант 10", "processSolutionVariant", folder);
    Make("Вариант 2", "processSolutionVariant", folder);
    // A link to an object that no solution holds is passed over.
    ModelObject("oVEProject")
        ->GetLinksCollection(ModelAttGuid("projectVariantsVE"))
        ->AddItem(ModelObject("oDocuments"));

    // A solution without a folder or variant is left out of the list and not kept as an empty
    // entry, so the count drops from four to three.
    ASSERT_EQ(fProject->GeneralSolutions().Count(), 3);
    EXPECT_EQ(fProject->SummaryIndicatorsList(), nullptr);
    std::vector<std::string> names = Names(fProject->TechnologicalProjectList()->Variants());
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "Базовый вариант технологического решения");
    EXPECT_EQ(names[1], "Вариант 2");
    EXPECT_EQ(names[2], "Вариант 10");
    EXPECT_EQ(fProject->GeneralSolutionVariants().size(), 1u);
}

TEST_F(ProjectModelTest, Vocabulary) {
    TCvPVocabularity& vocabulary = fProject->Vocabularity();
    TCvPVocabularityList& systems = vocabulary.EngineeringSystem();
    ASSERT_FALSE(systems.Empty());
    // Comparing neighbours is enough to show the whole list is sorted; equal names are allowed.
    for (int32_t i = 1; i < systems.Count(); ++i)
        EXPECT_LE(CompareNatural(systems[i - 1]->Name(), systems[i]->Name()), 0);
    EXPECT_TRUE(systems.Exists(ModelObject("sysTQ")));
    EXPECT_EQ(&vocabulary.EngineeringSystem(), &systems);

    TCvPVocabularityList& tkp = vocabulary.TKP();
    ASSERT_EQ(Names(tkp), (std::vector<std::string>{"Обращение с отходами (потоки РАО)", "Характеристика помещения"}));
    // Entries of this list are nodes with children of their own, unlike plain items, hence the
    // cast.
    auto* node = dynamic_cast<TCvPVocabularityNode*>(tkp[0]);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(&node->Childrens(), &node->Childrens());
    EXPECT_EQ(node->Childrens().Count(), static_cast<int32_t>(node->Obj()->childrens().size()));
}

TEST_F(ProjectModelTest, ProjectListKeepsTheFirstOfEqualNames) {
    TQsObject* root = ModelObject("oVEprojectList");
    const std::string name = "Проект ВЭ ИР-50 (демонстрационный)";
    TQsObject* twin = Make(name, "projectVE", root);
    Make("Второй проект", "projectVE", root);

    TCvPProjectInfoList& list = ProjectInfoList();
    list.Reload(root->guidText());
    // Three projects lie under the root but two share a name, so two remain. The guid checks show
    // that the demo project is kept and its later twin dropped.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0].Name(), name);
    EXPECT_TRUE(SameGuidText(list[0].GUID(), ModelObject("oVEProject")->guidText()));
    EXPECT_FALSE(SameGuidText(list[0].GUID(), twin->guidText()));
    EXPECT_EQ(list[1].Name(), "Второй проект");
    EXPECT_TRUE(list.Exist(name));
    // Exist compares with exact case, like the name lookups of the other lists.
    EXPECT_FALSE(list.Exist("второй проект"));
    list.Reload(root->guidText());
    EXPECT_EQ(list.Count(), 2) << "emptied first";
    // The list is shared by the whole process, so it is emptied for tests that expect it so.
    list.Clear();
}

}  // namespace
}  // namespace cvp::test
