// The table-allocation rules, the facility snapshot and the journal rows against the stand-in's
// demo data.
#include "tests/infosystem/OstrandFixture.h"

#include "planner/kit/CvP.Util.Common.h"
#include "planner/model/CvP.APP.OIAE.h"
#include "planner/model/CvP.APP.OIAETablesRules.h"
#include "planner/model/CvP.App.FlowFill.Journals.h"

#include "infosystem/uEntities.h"
#include "infosystem/uQsObjectList.h"

namespace cvp::test {
namespace {

class ModelStandinTest : public OstrandTest {
protected:
    // Keeps the base SetUp from connecting, so that SetUp below can add its aliases first and then
    // call Connect.
    bool ConnectOnSetUp() const override { return false; }
    void SetUp() override {
        OstrandTest::SetUp();
        // The three lists hold the aliases of classes, attributes and objects, in that order. The
        // tests reach them through GetCls, SetQsObjectLink and Obj, so an alias newly used in a
        // test may have to be added to the matching list.
        Ostrand().AddRequiredConsts(
            {"Construction", "OIAEMark", "Pipeline", "Armature", "Equipment"},
            {"isPartBuilding", "engineerSystem", "anAllocationTable", "anOIAERules"},
            {"OIAETablesRules", "oiaePipeline", "oiaeElementsVentilation", "oiaePipelineArmature", "oiaeMetal",
             "oiaeDuct", "oiaeLining", "yarooIR50", "mark101_0", "mark101_6", "room101_101"});
        Connect();
    }
    // Returns the first search result whose name matches exactly. A miss records a failure but
    // does not end the test, so callers still have to check for null before using the result. The
    // object is used after the local search list is gone, so it must not depend on that list.
    static TQsObject* Named(const std::string& rootAlias, const std::string& clsAlias, const std::string& name) {
        auto list = Search(rootAlias, clsAlias);
        for (TQsObject* object : *list)
            if (object->name() == name) return object;
        ADD_FAILURE() << name;
        return nullptr;
    }
    // The object is prepared first and exists only after MakeNew, whose result may be null, so the
    // tests assert on it before relying on the object.
    static TQsObject* MakeObject(const std::string& name, const std::string& clsAlias, TQsObject* parent) {
        return Ostrand().PrepareNewQsObject(name, Ostrand().GetCls(clsAlias), parent)->MakeNew();
    }
};

TEST_F(ModelStandinTest, RulesPlaceElementsInTables) {
    TQsObject* pipeline = Named("room101_001", "Pipeline", "Трубопровод ТК-01 Ду100");
    TQsObject* armature = Named("room101_001", "Armature", "Задвижка ТК-01-З1 Ду100");
    ASSERT_TRUE(pipeline && armature);
    TOIAETablesRules& rules = GetOIAETablesRules();
    // Repeated calls give the same rules object, so the reference stays good for the whole test
    // while the connection lasts.
    EXPECT_EQ(&GetOIAETablesRules(), &rules);
    EXPECT_EQ(TOIAETablesRules::RuleNameOf(pipeline), "Трубопровод");
    EXPECT_EQ(rules.GetTable(pipeline), Obj("oiaePipeline")) << "no row matches: the rule's default table";
    EXPECT_EQ(rules.GetTable(armature), Obj("oiaePipelineArmature")) << "the row of engineering system TQ";
    EXPECT_EQ(rules.GetTable(Obj("room101_101")), nullptr) << "no rule for rooms";
    EXPECT_EQ(rules.GetTable(nullptr), nullptr);

    // The rules object is not read again here. GetTable looks at the element's link at the time of
    // the call, so changing the system to TL moves the same pipeline from the default table to the
    // ventilation one.
    pipeline->SetQsObjectLink("engineerSystem", Obj("sysTL"));
    EXPECT_EQ(rules.GetTable(pipeline), Obj("oiaeElementsVentilation"));

    // A later row that matches as well does not decide.
    TQsObject* rule = Obj("OIAETablesRules")->childrens().front();
    // The new row must go to the pipeline rule, and this check stops the test if the first child
    // is another one.
    ASSERT_EQ(rule->name(), "Трубопровод");
    TQsObjCollectionObjects* rows = rule->GetObjectsCollection("anOIAERules");
    // newItem gives a row to fill in, and CreateNewItem then stores it, so both links are set
    // before that call. The row names system TL like the existing one but points to another table.
    TQsObject* fresh = rows->newItem();
    fresh->SetQsObjectLink("anAllocationTable", Obj("oiaeMetal"));
    fresh->SetQsObjectLink("engineerSystem", Obj("sysTL"));
    ASSERT_NE(rows->CreateNewItem(), nullptr);
    // A new object is built because the shared one was read before the row was added. The stored
    // row comes second, at index 1, and GetTable still answers with the table of the first match.
    TOIAETablesRules reread;
    ASSERT_EQ(reread.Tables().at("Трубопровод")->Properties.size(), 2u);
    EXPECT_EQ(reread.Tables().at("Трубопровод")->Properties[1]->Table, Obj("oiaeMetal"));
    EXPECT_EQ(reread.GetTable(pipeline), Obj("oiaeElementsVentilation"));
}

// Without an equipment class, the rule name is that of the object's own class, for which there is
// no rule. Once the link is set, the name of the linked object takes its place and leads to a
// table.
TEST_F(ModelStandinTest, EquipmentIsGovernedByItsEquipmentClass) {
    TQsObject* equipment = MakeObject("Насос Н-1", "Equipment", Obj("room101_101"));
    ASSERT_NE(equipment, nullptr);
    TOIAETablesRules& rules = GetOIAETablesRules();
    EXPECT_EQ(TOIAETablesRules::RuleNameOf(equipment), Ostrand().GetCls("Equipment")->name());
    EXPECT_EQ(rules.GetTable(equipment), nullptr) << "no rule for the class itself";
    // A plain folder object can serve as the equipment class here, because the rule is found by
    // the linked object's name.
    TQsObject* pumps = MakeObject("Насосное оборудование", "objectFolder", Obj("room101_101"));
    ASSERT_NE(pumps, nullptr);
    equipment->SetQsObjectLink("equipmentClass", pumps);
    EXPECT_EQ(TOIAETablesRules::RuleNameOf(equipment), "Насосное оборудование");
    EXPECT_EQ(rules.GetTable(equipment), Obj("oiaeMetal"));
}

// A table without classes gives an empty vector, and so does null, so callers can loop over the
// result without a check.
TEST_F(ModelStandinTest, ClassesOfATable) {
    TOIAETablesRules& rules = GetOIAETablesRules();
    // The row's value is an engineering system: its class is what the table holds by that row.
    EXPECT_EQ(rules.GetObjectClasses(Obj("oiaePipelineArmature")), std::vector<TQsCls*>{Obj("sysTQ")->cls()});
    EXPECT_TRUE(rules.GetObjectClasses(Obj("oiaeLining")).empty()) << "named by no row and no rule";
    EXPECT_TRUE(rules.GetObjectClasses(Obj("oiaeDuct")).empty()) << "no class is named like the table";
    EXPECT_TRUE(rules.GetObjectClasses(nullptr).empty());
}

// Tables are keyed by rule name. A second rule with the name of an existing one makes the
// constructor throw instead of silently replacing or merging the first.
TEST_F(ModelStandinTest, TwoRulesOfOneNameFailTheReading) {
    ASSERT_NE(MakeObject("Трубопровод", "tableRule", Obj("OIAETablesRules")), nullptr);
    EXPECT_THROW(TOIAETablesRules(), std::invalid_argument);
}

TEST_F(ModelStandinTest, RulesAreReadAgainAfterANewConnection) {
    // This pointer is used only up to the disconnect. The count shows that each child of the rules
    // object gives one table.
    TOIAETablesRules* first = &GetOIAETablesRules();
    EXPECT_EQ(first->Tables().size(), Obj("OIAETablesRules")->childrens().size());
    TQsAuth::GetInstance().Disconnect();
    Connect();
    TOIAETablesRules& second = GetOIAETablesRules();
    // The pipeline is looked up again after the new connection, and compared with a table also
    // fetched then, so that both sides belong to the current objects.
    TQsObject* pipeline = Named("room101_001", "Pipeline", "Трубопровод ТК-01 Ду100");
    EXPECT_EQ(second.GetTable(pipeline), Obj("oiaePipeline")) << "no pointer of the old connection is used";
}

TEST_F(ModelStandinTest, FullSnapshot) {
    TQsObject* yaroo = Obj("yarooIR50");
    TOIAEProject project(TOIAEProjectMode::pmFull, yaroo->guidText(), yaroo->name());
    EXPECT_EQ(project.Name(), yaroo->name());
    ASSERT_EQ(project.BuildingList().Count(), 2);
    TOIAEBuilding* bld101 = project.BuildingList()[0];
    EXPECT_EQ(bld101->GUID(), Obj("bld101")->guidText()) << "natural name order";
    EXPECT_EQ(project.BuildingList()[1]->GUID(), Obj("bld102")->guidText());
    EXPECT_FALSE(project.BuildingList().ExistByGUID(Obj("bld101A")->guidText())) << "a part is no building";
    ASSERT_EQ(bld101->BuildingList().Count(), 1);
    EXPECT_EQ(bld101->BuildingList()[0]->GUID(), Obj("bld101A")->guidText());
    ASSERT_EQ(bld101->FloorList().Count(), 2);
    TOIAEFloor* floor = bld101->FloorList().GetByGUID(Obj("mark101_0")->guidText());
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->Building(), bld101);
    ASSERT_EQ(floor->RoomList().Count(), 2);
    EXPECT_EQ(floor->RoomList()[0]->Floor(), floor);
    // The project itself is not in the total, as the light snapshot shows: two buildings and one
    // part make 3. Of the 15 here, 10 belong to building 101 with its part, floors and rooms,
    // which leaves 5 once it is deleted below.
    EXPECT_EQ(project.GetTotalObjectCount(), 15);

    // Changing the case of the letters gives a GUID that the list does not know. Looking it up
    // returns null, and deleting by it changes nothing. The cast to unsigned char is needed
    // because toupper is undefined for negative char values.
    std::string upper = bld101->GUID();
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(project.BuildingList().GetByGUID(upper), nullptr) << "letter case counts";
    project.BuildingList().DeleteByGuid(upper);
    EXPECT_EQ(project.BuildingList().Count(), 2);
    project.BuildingList().DeleteByGuid(bld101->GUID());
    EXPECT_EQ(project.BuildingList().Count(), 1);
    EXPECT_EQ(project.GetTotalObjectCount(), 5);
}

TEST_F(ModelStandinTest, OnlyDirectMarksAndOwnPartsCount) {
    // These objects must exist before the snapshot below is built, because its constructor reads
    // the facility. The room under the nested mark brings the outer mark's rooms from 2 to 3,
    // while the nested mark itself adds no floor.
    TQsObject* nested = MakeObject("Отметка +1.500", "OIAEMark", Obj("mark101_0"));
    ASSERT_NE(nested, nullptr);
    ASSERT_NE(MakeObject("003 Тамбур", "Room", nested), nullptr);
    TQsObject* foreign = MakeObject("Пристройка 101Б", "Construction", Obj("bld101"));
    ASSERT_NE(foreign, nullptr);
    // The object is a child of building 101, but its link names building 102. Being a child is
    // therefore not enough to be counted as a part of 101.
    foreign->SetQsObjectLink("isPartBuilding", Obj("bld102"));

    TQsObject* yaroo = Obj("yarooIR50");
    TOIAEProject project(TOIAEProjectMode::pmFull, yaroo->guidText(), yaroo->name());
    TOIAEBuilding* bld101 = project.BuildingList().GetByGUID(Obj("bld101")->guidText());
    ASSERT_NE(bld101, nullptr);
    EXPECT_EQ(bld101->FloorList().Count(), 2) << "a mark below a mark is no floor of the building";
    TOIAEFloor* floor = bld101->FloorList().GetByGUID(Obj("mark101_0")->guidText());
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->RoomList().Count(), 3) << "rooms at any depth below the mark";
    EXPECT_EQ(bld101->BuildingList().Count(), 1) << "a part of another building is not this one's";
    EXPECT_FALSE(bld101->BuildingList().ExistByGUID(foreign->guidText()));
}

// The light mode leaves out the floors and so the rooms, but keeps buildings and their parts. An
// empty GUID or a lost connection gives an empty project with an empty GUID, not an exception.
TEST_F(ModelStandinTest, LightAndEmptySnapshots) {
    TQsObject* yaroo = Obj("yarooIR50");
    TOIAEProject light(TOIAEProjectMode::pmLight, yaroo->guidText(), yaroo->name());
    ASSERT_EQ(light.BuildingList().Count(), 2);
    EXPECT_EQ(light.BuildingList()[0]->FloorList().Count(), 0);
    EXPECT_EQ(light.BuildingList()[0]->BuildingList().Count(), 1) << "parts are read in the light mode";
    EXPECT_EQ(light.GetTotalObjectCount(), 3);

    TOIAEProject empty(TOIAEProjectMode::pmFull, "", yaroo->name());
    EXPECT_EQ(empty.GetTotalObjectCount(), 0);
    EXPECT_EQ(empty.GUID(), "");
    // The quote and brackets would close the search text early if they were put into it as they
    // are. Text that is not a GUID gives an empty list, not null.
    EXPECT_EQ(FindProjectBuildings("\"}]}")->count(), 0) << "only a GUID reaches the search";

    // This part comes last because the objects fetched above belong to the connection that ends
    // here. The GUID is written out for the same reason, and it is well formed, so only the
    // missing connection accounts for the empty result.
    TQsAuth::GetInstance().Disconnect();
    TOIAEProject offline(TOIAEProjectMode::pmFull, "9b1e2a3c-0000-4000-8000-000000000001", "Объект");
    EXPECT_EQ(offline.GetTotalObjectCount(), 0);
    EXPECT_EQ(offline.GUID(), "") << "nothing is read without a connection";
}

TEST_F(ModelStandinTest, JournalRowOfAnObject) {
    TQsObject* room = Obj("room101_101");
    TNonDistributedItem item(room, "Нет потока");
    EXPECT_EQ(item.Obj(), room);
    EXPECT_EQ(item.Texts(0), room->name());
    EXPECT_EQ(item.Texts(1), "Нет потока");
    EXPECT_EQ(item.Texts(2), fServer->BaseUrl() + "/objects?id=" + room->guidText());
}

}  // namespace
}  // namespace cvp::test
