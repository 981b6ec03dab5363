// The room class of the workspace against the stand-in: registered for "Room", it
// finds its facility elements through a named search that lives until disconnection.
#include "tests/workspace/WorkspaceFixture.h"

namespace cvp::test {
namespace {

class CustomRoomTest : public OstrandTest {};

TEST_F(CustomRoomTest, ElementsOfARoom) {
    // Has to precede the search for rooms, whose first result must be a TCustomRoom for the cast
    // below.
    Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TDesignRoom>(), "Room", {}, {});
    // The element search keeps facility elements only.
    for (const std::string& key : ElementClassKeys())
        if (Ostrand().GetCls(key))
            Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TTestFacilityElement>(), key, {}, {});
    auto rooms = Search("bld102", "Room");
    ASSERT_GT(rooms->count(), 0);
    auto* room = dynamic_cast<TCustomRoom*>(rooms->first());
    ASSERT_NE(room, nullptr);
    // Asking for the elements loads nothing: the list is null until LoadElements has been called.
    EXPECT_EQ(room->Elements(), nullptr);

    ASSERT_TRUE(room->LoadElements());
    TQsObjSearchList* elements = room->Elements();
    ASSERT_NE(elements, nullptr);
    EXPECT_TRUE(elements->IsSearchClass(TQsObjSearchClass::Of<TSearchElements>()));
    EXPECT_EQ(elements->alias(), room->ElementsAlias());
    EXPECT_EQ(elements->count(), 0) << "empty until its refresh";
    elements->QsRefresh();
    ASSERT_GT(elements->count(), 0);
    TQsCls* element = Ostrand().GetCls("technologicalElement");
    for (TQsObject* object : *elements) {
        // Climbs the parent classes until it meets technologicalElement or runs out. A class
        // outside that branch ends as nullptr and fails the comparison, which is by pointer and so
        // relies on both ways of reaching a class giving the same object.
        TQsCls* cls = object->cls();
        while (cls && cls != element) cls = cls->Parent();
        EXPECT_EQ(cls, element) << object->name();
    }
    EXPECT_TRUE(room->LoadElements());
    EXPECT_EQ(room->Elements(), elements) << "the same list from the facade's store";

    // The filter names classes by their guid, so the check looks for the guid text of Pipeline and
    // not for its key.
    std::string filter = ElementClassesFilter();
    EXPECT_NE(filter.find(Ostrand().GetCls("Pipeline")->guidText()), std::string::npos);
    const auto& keys = ElementClassKeys();
    EXPECT_NE(std::find(keys.begin(), keys.end(), "PlasticCompound"), keys.end())
        << "the class that the planner registers for facility elements is searched too";
    // Kept to the end because the checks above need the connection's classes and lists; without a
    // connection the filter must name no class at all.
    TQsAuth::GetInstance().Disconnect();
    EXPECT_EQ(ElementClassesFilter(), "");
}

}  // namespace
}  // namespace cvp::test
