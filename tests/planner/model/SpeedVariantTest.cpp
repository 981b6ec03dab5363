// Which rooms of the demo project already hold a TK variant or technological map of a name,
// found with one search against the Ostrand stand-in.
#include "tests/infosystem/OstrandFixture.h"

#include "planner/kit/CvP.Util.Common.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.Util.SpeedVariantTest.h"

namespace cvp::test {
namespace {

// Checks a name lookup that FillData prepares in advance: it gathers variants and maps of the
// given classes and assigns each to a model room by their common site link, after which
// VariantExist answers from the collected data. The fixture supplies the demo project, its first
// floor and room in building 101, and the two classes normally searched. Results stay until Clear,
// so tests that change a link clear before they fill again.
class SpeedVariantTestTest : public OstrandTest {
protected:
    void SetUp() override {
        OstrandTest::SetUp();
        fProject = std::make_unique<TCvPProject>(ModelObject("oVEProject"));
        TCvPBuilding* building = nullptr;
        for (const auto& b : fProject->Buildings())
            if (b->Obj() == ModelObject("prjBld101")) building = b.get();
        ASSERT_NE(building, nullptr);
        ASSERT_FALSE(building->Floors().Empty());
        fFloor = building->Floors()[0];
        ASSERT_FALSE(fFloor->Rooms().Empty());
        fRoom = fFloor->Rooms()[0];
        fClasses = {ModelClsGuid("sectionTKWasteStreamPVariant"), ModelClsGuid("TKPVariant")};
    }
    void TearDown() override {
        fProject.reset();
        OstrandTest::TearDown();
    }
    static TQsObject* Make(const std::string& name, const std::string& clsConst, TQsObject* parent) {
        TQsCls* cls = Ostrand().GetCls(ModelClsGuid(clsConst));
        EXPECT_NE(cls, nullptr) << clsConst;
        TQsObject* made = Ostrand().PrepareNewQsObject(name, cls, parent)->MakeNew();
        EXPECT_NE(made, nullptr) << name;
        return made;
    }

    std::unique_ptr<TCvPProject> fProject;
    TCvPFloor* fFloor = nullptr;
    TCvPRoom* fRoom = nullptr;
    std::vector<std::string> fClasses;
};

TEST_F(SpeedVariantTestTest, VariantsAndMapsOfTheDemoAssignedToTheirRoom) {
    ASSERT_EQ(fRoom->Obj()->GetQsObjectLink(ModelAttGuid("site")), ModelObject("room101_001"));
    TSpeedVariantTest test(fProject.get());
    // Asking before FillData is allowed and answers false.
    EXPECT_FALSE(test.VariantExist(fRoom, "Потоки РАО: 001 Насосная первого контура")) << "nothing filled yet";

    ASSERT_TRUE(test.FillData(fClasses));
    EXPECT_TRUE(test.VariantExist(fRoom, "Потоки РАО: 001 Насосная первого контура"));
    EXPECT_TRUE(test.VariantExist(fRoom, "вариант тк 1: ДЕМОНТАЖ оборудования первого контура")) << "any case";
    // The whole name has to match; the beginning of an existing name is not enough.
    EXPECT_FALSE(test.VariantExist(fRoom, "Вариант ТК 1"));

    // A room without a `site` value never matches, even a variant without one.
    TQsObject* bare = Make("002 Без связи", "roomDesignSolutions", fFloor->Obj());
    // The room is added to the loaded list by hand, because the floor has already read its rooms
    // and would not notice the new object.
    TCvPRoom* bareRoom = fFloor->Rooms().Add(std::make_unique<TCvPRoom>(fFloor, bare));
    EXPECT_FALSE(test.VariantExist(bareRoom, "Потоки РАО: 001 Насосная первого контура"));

    // Only the variant classes asked for are found; twice without Clear answers the same.
    ASSERT_TRUE(test.FillData({ModelClsGuid("TKPVariant")}));
    // The narrower class list does not drop what the first run found: the TK variant stays known
    // until Clear, and only the run after that leaves it out.
    EXPECT_TRUE(test.VariantExist(fRoom, "Потоки РАО: 001 Насосная первого контура"));
    test.Clear();
    EXPECT_FALSE(test.VariantExist(fRoom, "Потоки РАО: 001 Насосная первого контура"));
    ASSERT_TRUE(test.FillData({ModelClsGuid("TKPVariant")}));
    EXPECT_FALSE(test.VariantExist(fRoom, "Потоки РАО: 001 Насосная первого контура"));
    EXPECT_TRUE(test.VariantExist(fRoom, "Вариант ТК 1: демонтаж оборудования первого контура"));
}

TEST_F(SpeedVariantTestTest, AVariantOfARoomOutsideTheModelStopsTheAssignment) {
    auto facilityRooms = Search("bld102", "Room");
    ASSERT_GT(facilityRooms->count(), 0);
    // The variant lies under room 001 itself, so its place in the tree would suggest that room.
    // The site link decides instead.
    TQsObject* folder = fRoom->Obj();
    // Linked to a facility room of building 102, which no project room links.
    TQsObject* stray = Make("Чужой вариант", "TKPVariant", folder);
    stray->SetQsObjectLink(ModelAttGuid("site"), facilityRooms->first());

    TSpeedVariantTest test(fProject.get());
    // One variant that matches no room makes the whole call return false, and the stray is not
    // attributed to the room it lies under.
    EXPECT_FALSE(test.FillData(fClasses));
    EXPECT_FALSE(test.VariantExist(fRoom, "Чужой вариант"));

    TQsObject* unlinked = Make("Вариант без помещения", "TKPVariant", folder);
    // Links the first variant properly, so the unlinked one is the only possible cause of the next
    // failure.
    stray->SetQsObjectLink(ModelAttGuid("site"), fRoom->Obj()->GetQsObjectLink(ModelAttGuid("site")));
    test.Clear();
    EXPECT_FALSE(test.FillData(fClasses)) << "a variant without `site` matches no room";
    unlinked->SetQsObjectLink(ModelAttGuid("site"), fRoom->Obj()->GetQsObjectLink(ModelAttGuid("site")));
    // The cleared data and the repaired link let the next run read the variants anew; both are
    // then found in this room.
    test.Clear();
    ASSERT_TRUE(test.FillData(fClasses));
    EXPECT_TRUE(test.VariantExist(fRoom, "чужой вариант"));
    EXPECT_TRUE(test.VariantExist(fRoom, "Вариант без помещения"));
}

}
}
