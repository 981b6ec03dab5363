// The work classes against the stand-in's demo: the room's folders found or made, a new TK variant
// with its links, and the waste estimate rebuilt from the element tables.
#include "tests/infosystem/OstrandFixture.h"

#include "infosystem/uQsObjectList.h"
#include "planner/model/CvP.App.StringConst.h"
#include "planner/model/CvP.App.TableManager.h"
#include "planner/views/CvP.APP.Room.h"
#include "planner/views/CvP.APP.TKFlow.h"
#include "workspace/uCustomRoom.h"

namespace cvp::test {
namespace {

// Both tests wrap an object of the demo in a work class, call that class, and check the objects it
// leaves behind. SetUp registers the room class and the planner's work classes, then keeps the
// first room solution found under the demo project in fRoomSolution as the common starting point.
class WorkClassesTest : public OstrandTest {
protected:
    void SetUp() override {
        OstrandTest::SetUp();
        Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TDesignRoom>(), "Room", {}, {});
        RegisterPlannerWorkClasses();
        fRoomSolution = TQsCache::SearchUnder(ModelObject("oVEProject")->guidText(), "roomDesignSolutions")->first();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use fRoomSolution
        // without checking it again.
        ASSERT_NE(fRoomSolution, nullptr);
    }
    void TearDown() override {
        ResetCvPClasses();
        OstrandTest::TearDown();
    }
    static int Count(TQsObject* root, const char* cls) { return TQsCache::SearchUnder(root->guidText(), cls)->count(); }
    TQsObject* fRoomSolution = nullptr;
};

TEST_F(WorkClassesTest, FoldersAreFoundOnceOrMadeWithTheirLinks) {
    TCvPRoomWork existing(nullptr, fRoomSolution);
    TQsObject* common = existing.GetTPCommonFolder();
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->name(), "Технологический паспорт") << "the demo's own folder is found";
    // Pointers are compared, so a second folder made under the same name would fail here.
    EXPECT_EQ(existing.GetTPCommonFolder(), common) << "kept";
    TQsObject* stage = existing.GetWasteFlowFolder();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->parent(), common);

    // A room solution without folders gets them.
    TQsObject* parent = fRoomSolution->parent();
    TQsObject* bare = Ostrand()
                          .PrepareNewQsObject("002 Помещение теплообменников",
                                              Ostrand().GetCls(ModelClsGuid("roomDesignSolutions")), parent)
                          ->MakeNew();
    ASSERT_NE(bare, nullptr);
    // The site is linked before the work object is used; the flow made further down is expected to
    // carry this same link.
    bare->SetQsObjectLink(ModelAttGuid("site"), ModelObject("room101_002"));
    TCvPRoomWork made(nullptr, bare);
    // Asking for the inner folder alone has to produce its parent too, which the next checks show
    // by name.
    TQsObject* madeStage = made.GetWasteFlowFolder();
    ASSERT_NE(madeStage, nullptr);
    EXPECT_EQ(madeStage->parent()->name(), rsTechPassportChapters);
    // The expected name is read from the handbook entry, so it follows the demo data rather than a
    // literal.
    EXPECT_EQ(madeStage->name(), ModelObject("oVEHandbookTKStagePWasteStream")->name());
    EXPECT_TRUE(
        IsModelObject(madeStage->GetQsObjectLink(ModelAttGuid("SectionTKPAtt")), "oVEHandbookTKStagePWasteStream"));
    EXPECT_EQ(made.GetTMFolder()->name(), rsTechPassport);
    // Both folder getters have run by now; if each had made its own common folder, this count
    // would be 2.
    EXPECT_EQ(Count(bare, "folderTKCommon"), 1);

    TTKFlowProperties properties;
    properties.Name = "Потоки РАО: 002";
    TCvPTKFlow* flow = made.NewTKFlow(properties);
    ASSERT_NE(flow, nullptr);
    EXPECT_NE(dynamic_cast<TCvPTKFlowWork*>(flow), nullptr) << "made through the class reference";
    EXPECT_EQ(flow->Obj()->parent(), madeStage);
    EXPECT_EQ(flow->Obj()->GetQsObjectLink(ModelAttGuid("site")), ModelObject("room101_002"));
    EXPECT_EQ(flow->ChapterReady(), fcrNo);
    EXPECT_EQ(made.TKFlows().Count(), 1);

    TCvPTechnologicalMap* map = made.NewTechnologicalMap("Вариант ТК 2");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Obj()->parent(), made.GetTMFolder());
    EXPECT_EQ(made.TMList().Count(), 1);

    // The new name is looked up in the server's object by guid, so a change made in the local
    // object alone would not pass.
    flow->Modify("Потоки РАО: 002 (изм.)");
    EXPECT_EQ(ServerObject(flow->Obj()->guidText())["Name"], "Потоки РАО: 002 (изм.)");
}

TEST_F(WorkClassesTest, SummaryTotalsEachUsedWasteFlowInBothEstimates) {
    TQsObject* variant = TQsCache::SearchUnder(fRoomSolution->guidText(), "sectionTKWasteStreamPVariant")->first();
    ASSERT_NE(variant, nullptr);
    TCvPTKFlowWork flow(nullptr, variant);
    flow.Tables();
    flow.UpdateSummary();
    // Were rows appended, the row count below would be 4 instead of 2; were totals accumulated,
    // the mass would read 567.0 instead of 283.5.
    flow.UpdateSummary();  // rebuilt, not added to

    // The two estimates must hold the same figures, so one set of checks runs on both and the
    // trace names the failing one.
    for (const char* att : {"estimateWasteContainers", "estimateWasteNonContainers"}) {
        SCOPED_TRACE(att);
        TQsObjCollectionObjects* items = variant->GetObjectsCollection(ModelAttGuid(att));
        ASSERT_EQ(items->count(), 2);
        // Rows of other waste streams are skipped, so without this flag a missing low-level row
        // would pass unnoticed.
        bool pipesSeen = false;
        for (TQsObject* item : *items) {
            if (item->GetQsObjectLink(ModelAttGuid("wasteStream")) != ModelObject("catLLW")) continue;
            pipesSeen = true;
            double mass = 0, count = 0;
            ASSERT_TRUE(QsVariantNumber(item->GetValue(ModelAttGuid("totalWeight")), mass));
            ASSERT_TRUE(QsVariantNumber(item->GetValue(ModelAttGuid("totalElementCount")), count));
            // Two elements weigh into this stream: 186.0 + 97.5 = 283.5, with an element count of
            // 2.
            EXPECT_DOUBLE_EQ(mass, 186.0 + 97.5);
            EXPECT_EQ(count, 2);
        }
        EXPECT_TRUE(pipesSeen);
    }
}

}  // namespace
}  // namespace cvp::test
