// Pure logic of the project model's core: placing buildings and their parts, the column-name
// helper, the bus request for the current room, the node record, and the abstract operations.
#include "planner/model/CvP.APP.h"
#include "engine/geometry/P_Geometry.h"
#include "planner/model/CvP.App.MessageBusObj.h"
#include "planner/model/CvP.App.ProjectTypes.h"
#include "planner/model/CvP.Util.ReportInterface.h"
#include "infrastructure/MessageBus2.h"

#include <gtest/gtest.h>

namespace cvp {
namespace {

using TPlacement = std::vector<std::pair<std::size_t, std::ptrdiff_t>>;

// Exercises model code that needs no project data: null or made-up pointers serve as objects, so
// nothing is loaded. The placement tests tell entries apart by address alone, which is what these
// constants provide. The message bus and the project info list are reached through global
// functions and outlive a single test, so a subscriber has to leave the bus and a filled list has
// to be emptied again.
const int kA = 1, kB = 2, kC = 3, kD = 4, kMissing = 99;

TEST(BuildingPasses, PartsGoUnderTheirBuildingAlsoWhenListedFirst) {
    // 0: part of 2; 1: part of 0 (a part of a part); 2: a top-level building; 3: top level.
    std::vector<TBuildingEntry> entries = {{&kA, &kC}, {&kB, &kA}, {&kC, nullptr}, {&kD, nullptr}};
    std::vector<std::size_t> orphans;
    // Each pair holds an entry's index and the index of its parent, with -1 for the top level. The
    // pairs stand in placing order, so a parent comes before its parts.
    TPlacement order = PlaceBuildingEntries(entries, &orphans);
    // The first pass places 2 and 3; the second the part 0, then its own part 1.
    EXPECT_EQ(order, (TPlacement{{2, -1}, {3, -1}, {0, 2}, {1, 0}}));
    EXPECT_TRUE(orphans.empty());
}

TEST(BuildingPasses, OrphanPartsEndAtTopLevelInsteadOfLoopingForever) {
    std::vector<TBuildingEntry> entries = {{&kA, &kMissing}, {&kB, nullptr}, {&kC, &kA}};
    std::vector<std::size_t> orphans;
    // No entry has kMissing as its own key, so entry 0 never finds its parent. Entry 1 is placed
    // first, then 0 goes to the top level, and 2 follows under 0. Only 0 is reported, because the
    // parent of 2 did turn up.
    TPlacement order = PlaceBuildingEntries(entries, &orphans);
    EXPECT_EQ(order, (TPlacement{{1, -1}, {0, -1}, {2, 0}}));
    EXPECT_EQ(orphans, (std::vector<std::size_t>{0}));
}

TEST(BuildingPasses, EmptyResultPlacesNothing) { EXPECT_TRUE(PlaceBuildingEntries({}, nullptr).empty()); }

TEST(ReplaceLineBreaks, EachBreakBecomesOneBlank) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a\r\nb", "a b"}, {"a\n\rb", "a  b"}, {"a\rb\nc", "a b c"}, {"\r\n\r\n", "  "}, {"plain", "plain"},
    };
    // The pair \r\n is one break but \n\r is two, so "a\n\rb" gets two blanks.
    for (const auto& c : cases) EXPECT_EQ(ReplaceLineBreaks(c.in), c.out) << c.in;
}

class RoomAnswer {
public:
    explicit RoomAnswer(TQsObject* room) : FRoom(room) { MessageBus().Subscribe<TMBRoom>(this, &RoomAnswer::On); }
    // The bus outlives this object; a handler left subscribed would be called on a destroyed
    // instance by the next request.
    ~RoomAnswer() { MessageBus().Unsubscribe(this); }

private:
    void On(TMessageBus2&, TMBRoom& request) { request.SetTKRoom(FRoom); }
    TQsObject* FRoom;
};

// The wizard's line of a room's floor: the mark's word once, whether the floor's name has it or not.
TEST(FloorMarkCaption, TheWordStandsOnceBeforeTheMark) {
    // The word is matched whole and in any letter case. "Отметках 1-3" only starts with the same
    // letters, so it still gets the word in front, and an empty name gives the word and a blank.
    const std::pair<std::string, std::string> cases[] = {
        {"Отметка +5.400", "Отметка +5.400"},
        {"+5.400", "Отметка +5.400"},
        {"отметка 0.000", "отметка 0.000"},
        {"ОТМЕТКА -4.200", "ОТМЕТКА -4.200"},
        {"Отметка", "Отметка"},
        {"Отметках 1-3", "Отметка Отметках 1-3"},
        {"", "Отметка "},
    };
    for (const auto& [name, shown] : cases) EXPECT_EQ(FloorMarkCaption(name), shown) << name;
}

TEST(MessageBusObj, RoomRequestIsAnsweredOnTheSendersInstance) {
    TMBRoom unanswered;
    MessageBus().Send(unanswered);
    EXPECT_EQ(unanswered.TKRoom(), nullptr);

    // This address is only stored and compared, never dereferenced.
    auto* fakeRoom = reinterpret_cast<TQsObject*>(0x10);
    RoomAnswer answer(fakeRoom);
    TMBRoom request;
    MessageBus().Send(request);
    EXPECT_EQ(request.TKRoom(), fakeRoom);
}

TEST(ProjectTypes, NodeKindsKeepTheirOrdinalsAndTheRecordItsFields) {
    EXPECT_EQ(static_cast<int>(ntBuilding), 11);
    EXPECT_EQ(static_cast<int>(ntTKOption), 21);
    TCvPObject obj(nullptr);
    auto data = TProjectNodeData::Create(ntRoom, true, &obj);
    EXPECT_EQ(data->NodeType, ntRoom);
    EXPECT_EQ(data->Obj, &obj);
    EXPECT_TRUE(data->Highlight);
}

TEST(ModelClasses, OperationsOfTheWorkClassesFailOnTheModelsOwn) {
    TCvPRoom room(nullptr, nullptr);
    EXPECT_THROW(room.GetWasteFlowFolder(), EAbstractError);
    EXPECT_THROW(room.GetTMFolder(), EAbstractError);
    EXPECT_THROW(room.NewTechnologicalMap("x"), EAbstractError);
    TCvPWasteFlow flow(nullptr);
    EXPECT_THROW(flow.RadiationRanges(nullptr), EAbstractError);
    TCvPTechnologicalMapList maps(&room);
    EXPECT_THROW(maps.AddNew("x"), EAbstractError);
}

TEST(ModelLists, NameExistIsExactAndRemoveFreesTheEntry) {
    TCvPVocabularityList list;
    // An item over a null object has the empty name, which is what NameExist finds here.
    list.Add(std::make_unique<TCvPVocabularityItem>(nullptr));
    EXPECT_TRUE(list.NameExist(""));
    EXPECT_FALSE(list.NameExist("x"));
    list.Remove(list[0]);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.Exists(nullptr));
}

TEST(ProjectInfoList, EmptyUntilReloaded) {
    // This holds only while no earlier test in the process has left the shared list filled.
    EXPECT_EQ(ProjectInfoList().Count(), 0);
    EXPECT_FALSE(ProjectInfoList().Exist(""));
}

}  // namespace
}  // namespace cvp
