/*
 * Exercises the list, the grouped dictionary, the small tuples and the entity store on tiny local
 * types, without a server or a connection. The store learns about an entity type through a
 * TEntityKindTraits specialisation, which supplies its GUID and name and says which aliases it
 * gets and whether it can be removed. The specialisations must follow the entity types and precede
 * the first use of TEntityHelper with them, which is why they stand between two anonymous
 * namespaces. Ownership is observed through a counter that the entities raise when destroyed.
 */
#include "infosystem/uAdditionalGenerics.h"
#include "infosystem/uOstrand.h"

#include <gtest/gtest.h>

#include <string>

namespace cvp {

namespace {

struct TTestEntity {
    std::string Guid;
    std::string Name;
    // Optional counter owned by the test; null means nothing is counted. It must outlive the
    // entity, so tests declare it before the container: locals are destroyed in reverse order.
    int* Destroyed = nullptr;
    ~TTestEntity() {
        if (Destroyed) ++*Destroyed;
    }
};

// Adds no members; being a type of its own lets it have different traits.
struct TTestObject : TTestEntity {};

}  // namespace

// Classes: GUID and name aliases, required constants.
template <>
struct TEntityKindTraits<TTestEntity> {
    static constexpr bool GuidAlias = true;
    static constexpr bool NameAlias = true;
    static constexpr bool Removable = false;
    static constexpr bool RequiredConsts = true;
    static std::string GuidText(const TTestEntity& e) { return e.Guid; }
    static std::string Name(const TTestEntity& e) { return e.Name; }
};

// Objects: GUID alias only, removable.
template <>
struct TEntityKindTraits<TTestObject> {
    static constexpr bool GuidAlias = true;
    // Name() is still supplied below, but no alias is made from it.
    static constexpr bool NameAlias = false;
    static constexpr bool Removable = true;
    static constexpr bool RequiredConsts = true;
    static std::string GuidText(const TTestObject& e) { return e.Guid; }
    static std::string Name(const TTestObject& e) { return e.Name; }
};

namespace {

std::unique_ptr<TTestEntity> Entity(std::string guid, std::string name, int* destroyed = nullptr) {
    auto e = std::make_unique<TTestEntity>();
    e->Guid = std::move(guid);
    e->Name = std::move(name);
    e->Destroyed = destroyed;
    return e;
}

std::unique_ptr<TTestObject> Object(std::string guid, int* destroyed = nullptr) {
    auto e = std::make_unique<TTestObject>();
    e->Guid = std::move(guid);
    e->Destroyed = destroyed;
    return e;
}

TEST(TITListTest, SharedListKeepsOrderAndDoesNotOwnItems) {
    // The list is given addresses of stack variables, so it must never free them.
    int a = 1, b = 2, c = 3;
    std::shared_ptr<ITList<int*>> shared = std::make_shared<TITList<int*>>(std::vector<int*>{&a, &b});
    std::static_pointer_cast<TITList<int*>>(shared)->AddItem(&c);
    auto holder = shared;
    // The second shared_ptr keeps the list alive after the first is dropped.
    shared.reset();
    ASSERT_EQ(holder->count(), 3);
    std::vector<int> seen;
    for (int* p : *holder) seen.push_back(*p);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(TITList<std::string>::WithItem("x")->list(), std::vector<std::string>{"x"});
}

TEST(TDictionaryTListOfValuesTest, ValuesKeepOrderAndDuplicates) {
    TDictionaryTListOfValues<int, std::string> dict;
    EXPECT_TRUE(dict.allValues().empty());
    dict.AddValue(2, "b");
    dict.AddValue(1, "a");
    dict.AddValue(2, "b");
    dict.AddValue(2, "c");
    // Count() counts keys, not values: four values were added under two keys.
    ASSERT_EQ(dict.Count(), 2);
    EXPECT_EQ(*dict.TryGetValue(2), (std::vector<std::string>{"b", "b", "c"}));
    // Grouped by ascending key, not by time of insertion: key 2 was filled first, yet "a" of key 1
    // leads. Within a key the order of insertion stays.
    EXPECT_EQ(dict.allValues(), (std::vector<std::string>{"a", "b", "b", "c"}));
    EXPECT_EQ(dict.Sort(), (std::vector<int>{1, 2}));
    EXPECT_EQ(dict.Sort([](int x, int y) { return x > y; }), (std::vector<int>{2, 1}));
    EXPECT_TRUE(dict.Remove(2));
    EXPECT_FALSE(dict.ContainsKey(2));
    EXPECT_EQ(dict.TryGetValue(2), nullptr);
}

TEST(TDictionaryTListOfValuesTest, OwnedValuesAreFreedWithTheirKey) {
    int destroyed = 0;
    TDictionaryTListOfValues<std::string, std::unique_ptr<TTestEntity>> dict;
    dict.AddValue("k", Entity("g1", "n1", &destroyed));
    dict.AddValue("k", Entity("g2", "n2", &destroyed));
    dict.AddValue("m", Entity("g3", "n3", &destroyed));
    // For owned values the result holds plain pointers. Those under "k" dangle once Remove("k")
    // has run, so they are read before it.
    std::vector<TTestEntity*> all = dict.allValues();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->Guid, "g1");
    dict.Remove("k");
    EXPECT_EQ(destroyed, 2);
    dict.Clear();
    EXPECT_EQ(destroyed, 3);
}

TEST(TQsTrioTest, CreateAssignsInOrder) {
    auto trio = TQsTrio<std::string, std::string, bool>::Create("guid", "name", true);
    EXPECT_EQ(trio.param1, "guid");
    EXPECT_EQ(trio.param2, "name");
    EXPECT_TRUE(trio.param3);
    auto quarter = TQsQuarter<int, int, std::string, std::string>::Create(1, 2, "v", "alias");
    EXPECT_EQ(quarter.param2, 2);
    EXPECT_EQ(quarter.param4, "alias");
}

TEST(TEntityHelperTest, AliasesAreCaseSensitiveRequiredNamesAreNot) {
    TEntityHelper<TTestEntity> store;
    TTestEntity* room = store.AddEntity(Entity("g-room", "abc"));
    EXPECT_EQ(store.GetEntity("abc"), room);
    EXPECT_EQ(store.GetEntity("g-room"), room);
    EXPECT_EQ(store.GetEntity("ABC"), nullptr);

    store.AddRequiredConstName("Room");
    // Differs from "Room" only in case, so it is not added, and the first spelling stays.
    store.AddRequiredConstName("ROOM");
    store.AddRequiredConstName("Project");
    EXPECT_EQ(store.RequiredConstsKeysList(), (std::vector<std::string>{"Room", "Project"}));
    // Values are matched to names by position: "g-room" goes to Room and "x|y" to Project. A list
    // of another length throws, as checked below.
    store.SetRequiredConstValues({"g-room", "x|y"});
    EXPECT_EQ(store.RequiredConstsDict().at("room"), "g-room");
    EXPECT_EQ(store.RequiredConstsDict().at("PROJECT"), "x|y");
    EXPECT_THROW(store.SetRequiredConstValues({"only one"}), Exception);
}

TEST(TEntityHelperTest, ResolveRequiredConstTriesAlternativesInOrder) {
    TEntityHelper<TTestEntity> store;
    TTestEntity* y = store.AddEntity(Entity("g-y", "y"));
    TTestEntity* z = store.AddEntity(Entity("g-z", "z"));

    // Alternatives are tried from left to right: x names nothing, y is found, z is not reached.
    // Both the constant's name and the whole text "x|y|z" become aliases of y.
    EXPECT_TRUE(store.ResolveRequiredConst("Project", "x|y|z"));
    EXPECT_EQ(store.GetEntity("Project"), y);
    EXPECT_EQ(store.GetEntity("x|y|z"), y);

    EXPECT_TRUE(store.ResolveRequiredConst("Whole", "g-z"));
    EXPECT_EQ(store.GetEntity("Whole"), z);

    // With no alternative found, neither the name nor the text is bound.
    EXPECT_FALSE(store.ResolveRequiredConst("Missing", "p|q"));
    EXPECT_EQ(store.GetEntity("Missing"), nullptr);
    EXPECT_EQ(store.GetEntity("p|q"), nullptr);
}

TEST(TEntityHelperTest, DuplicateGuidFailsDuplicateNameKeepsTheFirst) {
    TEntityHelper<TTestEntity> store;
    TTestEntity* first = store.AddEntity(Entity("g1", "Name"));
    // A repeated name is tolerated: the alias stays with the first entity, and the second is
    // reached by its GUID. A repeated GUID throws.
    TTestEntity* second = store.AddEntity(Entity("g2", "Name"));
    EXPECT_EQ(store.GetEntity("Name"), first);
    EXPECT_EQ(store.GetEntity("g2"), second);
    EXPECT_THROW(store.AddEntity(Entity("g1", "Other")), EEntityAliasError);
}

TEST(TEntityHelperTest, RemoveEntityDropsItsAliasesEvenWhenRepointed) {
    int destroyed = 0;
    TEntityHelper<TTestObject> store;
    TTestObject* a = store.AddEntity(Object("g-a", &destroyed));
    TTestObject* b = store.AddEntity(Object("g-b", &destroyed));
    store.AddAlias(a, "shared");
    // Moves the alias from a to b. The store still counts it among a's aliases, so removing a
    // drops "shared" although it now leads to b; b remains available by GUID.
    store.AddAlias(b, "shared");
    EXPECT_EQ(store.GetEntity("shared"), b);
    store.RemoveEntity(a);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(store.GetEntity("g-a"), nullptr);
    EXPECT_EQ(store.GetEntity("shared"), nullptr);
    EXPECT_EQ(store.GetEntity("g-b"), b);
    EXPECT_EQ(store.Entities().size(), 1u);
}

TEST(TEntityHelperTest, ClearFreesEntitiesAndKeepsRequiredNames) {
    int destroyed = 0;
    TEntityHelper<TTestObject> store;
    store.AddEntity(Object("g1", &destroyed));
    store.AddEntity(Object("g2", &destroyed));
    store.AddRequiredConstName("OIAE");
    store.SetRequiredConstValues({"g1"});
    // Frees the entities and forgets the values of the constants, but keeps their names, so values
    // can be set again for the next load.
    store.Clear();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(store.GetEntity("g1"), nullptr);
    EXPECT_TRUE(store.RequiredConstsDict().empty());
    EXPECT_EQ(store.RequiredConstsKeysList(), std::vector<std::string>{"OIAE"});
    // The GUID of a freed entity is free again.
    EXPECT_NO_THROW(store.AddEntity(Object("g1", &destroyed)));
}

}  // namespace
}  // namespace cvp
