// The store keeps the tree its searches walk across changes: after every kind of change, a failed
// one included, each search answers as a store that reads the objects afresh.
#include "standins/ostrand/Crypto.h"
#include "standins/ostrand/OstrandStore.h"
#include "tests/support/TempDir.h"
#include "tests/standins/ostrand/TestNames.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cvp::standin;
using namespace cvp::test;

namespace {

// The GUIDs are derived from names, so the test can refer to the class and the attribute without
// asking the store for them.
const std::string kFolderClass = NameGuid("test:class:Folder");
const std::string kItemsAtt = NameGuid("test:att:Items");
const UserRef kAdmin{1, "admin"};

Json TreeClassFilter(const std::string& cls) { return {{"Type", 5}, {"Value", cls}}; }
// Selects what lies below the given object. Put beside a class filter, as for fRight in Searches,
// it narrows the answer: both must hold.
Json TreeRootFilter(const std::string& root) { return {{"Type", 4}, {"Value", root}}; }

class OstrandSearchTree : public ::testing::Test {
protected:
    // Builds one top folder with two folders in it and the rooms 101, 102 and 103, all in the left
    // one. The right folder starts empty, so a room that arrives there by creation or by a move
    // changes the answers.
    void SetUp() override {
        fStore = std::make_unique<OstrandStore>(Path());
        fStore->AddClass({kFolderClass, "Папка", "icon-folder", "", 1, Json::array()});
        fStore->AddClass({kRoomClass, "Помещение", "icon-room", "", 1, Json::array()});
        // The folder class needs this attribute before an item can be added to the collection of
        // fRight later in the test.
        fStore->AddAttribute({kItemsAtt, "Состав", 9, std::nullopt, std::nullopt, "", "", Json::array()});
        fStore->AddClassAttribute(kFolderClass, kItemsAtt);
        fTop = fStore->AddObject("", "Здание", kFolderClass, "", kAdmin);
        fLeft = fStore->AddObject("", "Отметка 0.000", kFolderClass, fTop, kAdmin);
        fRight = fStore->AddObject("", "Отметка 5.000", kFolderClass, fTop, kAdmin);
        for (int i = 1; i <= 3; ++i)
            fRooms.push_back(fStore->AddObject("", "10" + std::to_string(i), kRoomClass, fLeft, kAdmin));
    }
    std::string Path() const { return (fDir / "store.db").string(); }

    // Searches that cover the tree's parts: classes, places below a root, names and GUIDs.
    std::vector<Json> Searches() const {
        // Built anew on each call, but with the same objects named throughout. After fRight is
        // deleted the searches still ask for it, so both stores must also agree about objects that
        // are gone.
        std::vector<Json> searches = {
            {{"Filters", {TreeClassFilter(kRoomClass)}}},
            {{"Filters", {TreeClassFilter(kFolderClass)}}},
            {{"Filters", {TreeRootFilter(fLeft)}}},
            {{"Filters", {TreeRootFilter(fRight), TreeClassFilter(kRoomClass)}}},
            {{"Filters", {TreeRootFilter(fTop)}}, {"Conditions", {{{"Type", 2}, {"Operator", 9}, {"Value", "10"}}}}},
            {{"Conditions", {{{"Type", 2}, {"Operator", 1}, {"Value", "Склад"}}}}},
            {{"Conditions",
              {{{"Type", 15}, {"Operator", 1}, {"Value", fRooms[0]}},
               {{"Type", 15}, {"Operator", 1}, {"Logic", 1}, {"Value", fRooms[2]}}}}},
        };
        return searches;
    }
    // Keeps the order of the answer, so comparing two results compares order as well as content.
    // The page of 1000 is far larger than the dozen or so objects of this test, so nothing is cut
    // off.
    static std::vector<std::string> Ids(OstrandStore& store, const Json& search) {
        std::vector<std::string> ids;
        // The page is held in a variable because the loop walks a part of it; a temporary could be
        // destroyed before the first step.
        const Json page = store.SearchPage(search, {0, 1000});
        for (const auto& found : page["Result"]) ids.push_back(found["Id"]);
        return ids;
    }
    // Every search of the kept store against a store opened afresh on the same file.
    void ExpectSameAsFresh(const std::string& after) {
        // Opened while fStore is still in use, so it sees only what has been committed to the file
        // and has no tree from earlier searches.
        OstrandStore fresh(Path());
        for (const Json& search : Searches())
            EXPECT_EQ(Ids(*fStore, search), Ids(fresh, search)) << "after " << after << ": " << search.dump();
    }

    cvp::test::TempDir fDir;
    std::unique_ptr<OstrandStore> fStore;
    std::string fTop, fLeft, fRight;
    std::vector<std::string> fRooms;
};

TEST_F(OstrandSearchTree, EveryKindOfChangeLeavesTheSearchesAsAFreshReadGivesThem) {
    ASSERT_EQ(Ids(*fStore, Searches()[0]), fRooms) << "the rooms, in creation order";
    ExpectSameAsFresh("loading");  // the tree is kept from here on
    // The order of the steps matters, because later ones build on earlier ones: the first adds
    // room 104 as fRooms[3], which the rolled back step renames. The lambdas capture by reference
    // and therefore see such additions.
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"a new room", [&] { fRooms.push_back(fStore->AddObject("", "104", kRoomClass, fRight, kAdmin)); }},
        {"a new top object",
         [&] {
             // This object lies outside fTop and carries the name that one of the searches looks
             // for, so it must appear in the answer by name but not in the one below fTop.
             fStore->CreateObject(kZeroGuid, {{"Name", "Склад"}, {"Entity", {{"Id", kFolderClass}}}}, kAdmin);
         }},
        {"a rename", [&] { fStore->Rename(fRooms[1], "Склад"); }},
        {"a move", [&] { fStore->MoveTo(fRooms[0], fRight); }},
        {"a move to the top", [&] { fStore->MoveTo(fRooms[2], kZeroGuid); }},
        {"an item of an object collection",
         [&] {
             fStore->AddCollectionItem(fRight, kItemsAtt, {{"Name", "105"}, {"Entity", {{"Id", kRoomClass}}}}, kAdmin);
         }},
        {"several changes in one transaction",
         [&] {
             // The inner folder is used as a parent and renamed before the transaction is
             // committed, so the new objects have to be usable inside it.
             fStore->InTransaction([&] {
                 std::string inner = fStore->AddObject("", "Отметка 10.000", kFolderClass, fTop, kAdmin);
                 fStore->AddObject("", "106", kRoomClass, inner, kAdmin);
                 fStore->Rename(inner, "Отметка 10.500");
             });
         }},
        {"a change rolled back",
         [&] {
             // Both changes are made before the exception, so there is something to undo. The
             // macro also checks that the transaction passes the exception on to its caller.
             EXPECT_THROW(fStore->InTransaction([&] {
                 fStore->AddObject("", "107", kRoomClass, fLeft, kAdmin);
                 fStore->Rename(fRooms[3], "Склад");
                 throw std::runtime_error("stop");
             }),
                          std::runtime_error);
         }},
        {"a refused move", [&] { EXPECT_THROW(fStore->MoveTo(fTop, fLeft), RequestError); }},
        {"a deletion", [&] { fStore->Delete(fRight); }},
        {"a room after the deletion", [&] { fStore->AddObject("", "108", kRoomClass, fLeft, kAdmin); }},
    };
    // The comparison runs after each step rather than once at the end, so a failure names the
    // change that caused it and a later one cannot hide it.
    for (const auto& [name, change] : changes) {
        change();
        ExpectSameAsFresh(name);
    }
    // The comparison with a fresh store would not notice a room that had stayed in the file, since
    // both would then list it. This search asks for the name directly.
    EXPECT_EQ(Ids(*fStore, {{"Conditions", {{{"Type", 2}, {"Operator", 1}, {"Value", "107"}}}}}).size(), 0u)
        << "the rolled back room is in no answer";
}

}  // namespace
