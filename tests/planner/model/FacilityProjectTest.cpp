// The second project of the furnished demo facility (bin/ostrand-facility-large, as `make run` serves
// it): the larger building's project read by the project model, its three floor marks and their
// rooms, each room with its 3D model and its facility room's elements, loaded as the planner loads
// them.
#include "tests/infosystem/OstrandFixture.h"

#include "planner/model/CvP.APP.h"
#include "support/OstrandDemoFolder.h"
#include "workspace/FacilityElementClasses.h"
#include "workspace/uCustomRoom.h"

#include <set>

namespace cvp::test {
namespace {

class FacilityProjectTest : public OstrandTest {
protected:
    void SetUp() override {
        OstrandTest::SetUp();
        Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TDesignRoom>(), "Room", {}, {});
        RegisterFacilityElementClasses();
    }
    void TearDown() override {
        ResetCvPClasses();
        OstrandTest::TearDown();
    }
    OstrandDemoFolderScope large{"ostrand-facility-large"};  // before the fixture's SetUp starts the stand-in
};

TEST_F(FacilityProjectTest, TheLargerBuildingsProjectOpensWithItsMarksRoomsAndElements) {
    TQsObject* projectObj = ModelObject("oVEProjectKP3");
    ASSERT_NE(projectObj, nullptr);
    TCvPProject project(projectObj);
    project.PreloadProject();
    ASSERT_EQ(project.Buildings().Count(), 1);
    TCvPBuilding* building = project.Buildings()[0];
    EXPECT_EQ(building->Name(), "Здание 301 (комплекс переработки)");
    std::set<std::string> marks;
    int rooms = 0;
    for (const auto& floor : building->Floors()) {
        marks.insert(floor->Name());
        rooms += floor->Rooms().Count();
    }
    EXPECT_EQ(marks, (std::set<std::string>{"Отметка -4.200", "Отметка 0.000", "Отметка +5.400"}));
    EXPECT_EQ(rooms, 99);

    // a room of the first mark: its facility room with its model and its elements
    ASSERT_FALSE(building->Floors().Empty());
    ASSERT_GT(building->Floors()[0]->Rooms().Count(), 1);
    TCvPRoom* room = building->Floors()[0]->Rooms()[1];
    TCvPBuildingRoom* buildingRoom = room->BuildingRoom();
    ASSERT_NE(buildingRoom, nullptr);
    EXPECT_TRUE(room->ModelExist3D());
    auto* facilityRoom = dynamic_cast<TCustomRoom*>(buildingRoom->Obj());
    ASSERT_NE(facilityRoom, nullptr);
    ASSERT_TRUE(facilityRoom->LoadElements());
    facilityRoom->Elements()->QsRefresh();
    std::set<std::string> classes;
    for (TQsObject* element : facilityRoom->Elements()->list()) classes.insert(element->cls()->name());
    EXPECT_GT(facilityRoom->Elements()->list().size(), 100u);
    for (const char* cls : {"Архитектурный элемент", "Трубопровод", "Арматура", "Кабель", "Металлоконструкция"})
        EXPECT_TRUE(classes.count(cls)) << cls;
}

}  // namespace
}  // namespace cvp::test
