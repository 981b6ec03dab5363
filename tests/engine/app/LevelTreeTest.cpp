// The level tree of the levels manager without its window: rows from the level names, the
// switches of levels and groups, renames with their clash check, deletion with the parts of
// complex elements moved off a level, descriptions and the active level.
#include "engine/app/document/LevelDisplay.h"
#include "engine/app/document/LevelTree.h"
#include "engine/app/document/PLFileLevels.h"
#include "engine/app/DocumentSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace cvp::test {
namespace {

// A drawing whose level table holds the names, level 0 ("Level 0") first; a name "-" is a slot
// without a level. It counts the drawing's announcements of a change of its levels.
struct TTable {
    explicit TTable(const std::vector<std::string>& names) {
        TLevelsInfo& t = D.File.LevelsInfo();
        t.Levels.resize(1);
        for (const std::string& n : names) {
            TLevelInfo l = NewLevel(n, static_cast<std::uint16_t>(t.Levels.size()));
            l.Exist = n != "-";
            t.Levels.push_back(l);
        }
        D.File.OnChangeLevels = [this](TPLFile&) { ++Announced; };
    }
    TPLFile& File() { return D.File; }
    Doc D;
    int Announced = 0;
};

// Each row as its path, "*" marking a group row.
std::vector<std::string> Shown(const TLevelTree& tree) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < tree.Rows().size(); ++i)
        out.push_back(tree.Path(static_cast<int>(i)) + (tree.IsGroup(static_cast<int>(i)) ? "*" : ""));
    return out;
}

TEST(LevelTree, RowsFollowTheNamesEachBeforeItsChildren) {
    struct TCase {
        std::vector<std::string> names;
        std::vector<std::string> rows;
    };
    const TCase cases[] = {
        {{"A\\B\\L1", "A\\B\\L2", "A\\L3"}, {"Level 0", "A*", "A\\B*", "A\\B\\L1", "A\\B\\L2", "A\\L3"}},
        // Groups in the order their first level comes; a slot without a level shows nothing.
        {{"X\\1", "-", "Y\\2", "X\\3"}, {"Level 0", "X*", "X\\1", "X\\3", "Y*", "Y\\2"}},
        // A level that is also a group of another level is a level row with children.
        {{"A\\B", "A\\B\\C"}, {"Level 0", "A*", "A\\B", "A\\B\\C"}},
        // Empty parts are dropped, a trailing backslash gives an empty last part (whose path is its
        // group's).
        {{"\\\\P\\\\Q", "R\\"}, {"Level 0", "P*", "P\\Q", "R*", "R"}},
    };
    for (const TCase& c : cases) {
        TTable drawing(c.names);
        TLevelTree tree;
        tree.Build(drawing.File());
        EXPECT_EQ(Shown(tree), c.rows) << c.names.front();
        for (std::size_t i = 0; i < tree.Rows().size(); ++i)
            for (int child : tree.Rows()[i].Children) EXPECT_GT(child, static_cast<int>(i));
    }
    TTable drawing({"A\\B\\L1", "A\\L3"});
    TLevelTree tree;
    tree.Build(drawing.File(), {{1, 4}, {2, 1}});
    EXPECT_EQ(tree.ExistingLevels(), 3);
    EXPECT_EQ(tree.LevelRow(2), tree.RowAt({"A", "L3"}));
    EXPECT_EQ(tree.RowAt({"A", "X"}), -1);
    EXPECT_EQ(tree.SubtreeCount(tree.RowAt({"A"})), 5);
    EXPECT_EQ(tree.SubtreeCount(tree.RowAt({"A", "B"})), 4);
    EXPECT_EQ(tree.Rows()[static_cast<std::size_t>(tree.RowAt({"A", "L3"}))].Count, 1);
}

// The drawing keeps its active level existing: a removed active level leaves the first existing
// one active, announced; a table read with a missing one is repaired the same way.
TEST(LevelTree, AMissingActiveLevelBecomesTheFirstExistingOne) {
    TTable drawing({"A", "B"});
    TLevelsInfo& t = drawing.File().LevelsInfo();
    ASSERT_TRUE(drawing.File().SetActiveLevel(2));
    EXPECT_EQ(drawing.Announced, 1);
    drawing.File().RemoveLevel(0);
    EXPECT_EQ(t.ActiveLevel, 2);
    EXPECT_EQ(drawing.Announced, 1) << "the active level stays";
    drawing.File().RemoveLevel(2);
    EXPECT_EQ(t.ActiveLevel, 1);
    EXPECT_EQ(drawing.Announced, 2);
    TLevelTree tree;
    tree.Build(drawing.File());
    EXPECT_EQ(Shown(tree), (std::vector<std::string>{"A"}));

    TLevelsInfo read = t;
    read.ActiveLevel = 7;
    RepairLevelTable(read);
    EXPECT_EQ(read.ActiveLevel, 1);
    read.Levels.clear();
    RepairLevelTable(read);
    ASSERT_EQ(read.Levels.size(), 1u);
    EXPECT_EQ(read.Levels[0].Name, "Level 0");
    EXPECT_TRUE(read.Levels[0].GlobalDisplay);
}

TEST(LevelTree, GroupSwitchesComeFromAndGoToTheLevelFlags) {
    TTable drawing({"A\\B\\L1", "A\\B\\L2", "A\\L3", "G1\\G2\\G3\\G4\\G5\\G6\\G7\\G8\\Deep"});
    TLevelsInfo& t = drawing.File().LevelsInfo();
    // B, as L1 sees it; L3 itself
    ASSERT_TRUE(drawing.File().SetLevelSwitches({{1, 1, false}, {3, 0, false}}));
    EXPECT_EQ(drawing.Announced, 1) << "one change, one announcement";
    TLevelTree tree;
    tree.Build(drawing.File());
    auto on = [&](std::vector<std::string> path) {
        return tree.Rows()[static_cast<std::size_t>(tree.RowAt(path))].Visible;
    };
    EXPECT_TRUE(on({"A", "B"})) << "the last level read wins: L2 sees B on";
    EXPECT_FALSE(on({"A", "L3"}));
    EXPECT_FALSE(t.Levels[3].GlobalDisplay);
    EXPECT_TRUE(t.Levels[2].GlobalDisplay);

    struct TCase {
        std::vector<std::string> row;
        bool on;
        int level;
        int flag;
        bool expected;
    };
    const TCase cases[] = {
        {{"A", "B"}, false, 1, 1, false},  // a group: flag 1 of the levels one step below it
        {{"A", "B"}, false, 2, 1, false},   {{"A", "B"}, false, 1, 0, true},
        {{"A"}, false, 1, 2, false},                                          // two steps above L1, one above L3
        {{"A"}, false, 3, 1, false},        {{"A", "L3"}, true, 3, 0, true},  // a level's own switch
        {{"G1", "G2"}, false, 4, 7, false}, {{"G1"}, false, 4, 7, true},      // nine steps up: beyond the eight flags
    };
    for (const TCase& c : cases) {
        TTable second({"A\\B\\L1", "A\\B\\L2", "A\\L3", "G1\\G2\\G3\\G4\\G5\\G6\\G7\\G8\\Deep"});
        TLevelsInfo& u = second.File().LevelsInfo();
        TLevelTree v;
        v.Build(second.File());
        v.SetVisible(v.RowAt(c.row), c.on);
        EXPECT_EQ(u.Levels[static_cast<std::size_t>(c.level)].ViewVisible[static_cast<std::size_t>(c.flag)], c.expected)
            << v.Path(v.RowAt(c.row)) << " level " << c.level << " flag " << c.flag;
        EXPECT_EQ(u.Levels[static_cast<std::size_t>(c.level)].GlobalDisplay,
                  std::all_of(u.Levels[static_cast<std::size_t>(c.level)].ViewVisible.begin(),
                              u.Levels[static_cast<std::size_t>(c.level)].ViewVisible.end(), [](bool b) { return b; }));
    }
    tree.SetAllVisible(false);
    for (std::size_t i = 1; i < t.Levels.size(); ++i) EXPECT_FALSE(t.Levels[i].ViewVisible[0]) << i;
    tree.SetAllVisible(true);
    for (const TLevelInfo& l : t.Levels) EXPECT_TRUE(l.GlobalDisplay) << l.Name;
}

// Any window's switch of a level goes through the same rules: GlobalDisplay is always the switches'
// conjunction, so that a window that reads the switches (the manager) sees what a window that shows
// or hides a level (the toolbar) did; a group switched in a tree read before leaves the levels
// outside the group as the table holds them now.
TEST(LevelTree, ALevelShownOrHiddenAnywhereIsWhatTheTreeReads) {
    TTable drawing({"A\\L1", "A\\L2", "B"});
    TLevelsInfo& t = drawing.File().LevelsInfo();
    // hidden, shown, hidden under a switched-off group then shown
    EXPECT_TRUE(drawing.File().ShowLevels({3}, false));
    EXPECT_FALSE(t.Levels[3].GlobalDisplay);
    TLevelTree tree;
    tree.Build(drawing.File());
    EXPECT_FALSE(t.Levels[3].GlobalDisplay) << "reading the tree keeps the level hidden";
    EXPECT_FALSE(tree.Rows()[static_cast<std::size_t>(tree.RowAt({"B"}))].Visible);
    tree.SetVisible(tree.RowAt({"A"}), false);
    EXPECT_FALSE(t.Levels[1].GlobalDisplay);
    EXPECT_EQ(drawing.Announced, 2) << "the toolbar's change and the tree's, each announced once";
    EXPECT_TRUE(drawing.File().ShowLevels({1, 3}, true));
    for (int n : {1, 3}) EXPECT_TRUE(t.Levels[static_cast<std::size_t>(n)].GlobalDisplay) << n;
    tree.Build(drawing.File());
    EXPECT_TRUE(t.Levels[1].GlobalDisplay) << "shown although its group was off";
    EXPECT_TRUE(t.Levels[3].GlobalDisplay);
    EXPECT_FALSE(drawing.File().ShowLevels({9, -1}, false)) << "no such levels";

    // The tree read while B was shown; B hidden elsewhere; the group A switched in the tree.
    drawing.File().ShowLevels({2}, true);
    tree.Build(drawing.File());
    drawing.File().ShowLevels({3}, false);
    tree.SetVisible(tree.RowAt({"A"}), true);
    EXPECT_FALSE(t.Levels[3].GlobalDisplay) << "B keeps the switch it has now";
    EXPECT_TRUE(t.Levels[1].GlobalDisplay);
    EXPECT_TRUE(t.Levels[2].GlobalDisplay);

    // The active level: only an existing one; a missing one gives way to the first existing.
    EXPECT_TRUE(drawing.File().SetActiveLevel(2));
    EXPECT_EQ(t.ActiveLevel, 2);
    t.Levels[1].Exist = false;
    EXPECT_FALSE(drawing.File().SetActiveLevel(1));
    EXPECT_EQ(t.ActiveLevel, 2);
    EXPECT_TRUE(drawing.File().SetActiveLevel(2)) << "the active one already";
    const int announced = drawing.Announced;
    EXPECT_FALSE(drawing.File().ShowLevels({2}, true)) << "shown already";
    EXPECT_EQ(drawing.Announced, announced) << "nothing changed, nothing announced";
    t.Levels[2].Exist = false;
    EXPECT_TRUE(KeepActiveLevelExisting(t));
    EXPECT_EQ(t.ActiveLevel, 0);
}

TEST(LevelTree, RenamesAreRefusedOnAClashWithAnotherLevel) {
    struct TCase {
        std::vector<std::string> row;
        std::string text;
        std::vector<std::string> names;  // of levels 1.. afterwards; empty: refused, nothing changed
        int focus;
    };
    const TCase cases[] = {
        {{"A", "L3"}, "a\\b\\l1", {}, 0},
        {{"A", "L3"}, "A\\l3", {"A\\B\\L1", "A\\B\\L2", "A\\l3", "D\\L1"}, 3},      // its own name in other letters
        {{"A", "L3"}, "Level 0", {"A\\B\\L1", "A\\B\\L2", "Level 0", "D\\L1"}, 3},  // level 0 is not compared
        {{"A"}, "C", {"C\\B\\L1", "C\\B\\L2", "C\\L3", "D\\L1"}, 1},                // a group's levels follow it
        {{"A", "B"}, "D", {}, 0},                                                   // D\L1 is taken
        {{"A", "B"}, "d\\x", {"d\\x\\L1", "d\\x\\L2", "A\\L3", "D\\L1"}, 1},
        {{"D"}, "A\\B", {}, 0},  // A\B\L1 is taken
    };
    for (const TCase& c : cases) {
        TTable drawing({"A\\B\\L1", "A\\B\\L2", "A\\L3", "D\\L1"});
        TLevelsInfo& t = drawing.File().LevelsInfo();
        TLevelTree tree;
        tree.Build(drawing.File());
        const std::optional<int> focus = tree.Rename(tree.RowAt(c.row), c.text);
        std::vector<std::string> names;
        for (std::size_t i = 1; i < t.Levels.size(); ++i) names.push_back(t.Levels[i].Name);
        if (c.names.empty()) {
            EXPECT_FALSE(focus.has_value()) << c.text;
            EXPECT_EQ(names, (std::vector<std::string>{"A\\B\\L1", "A\\B\\L2", "A\\L3", "D\\L1"})) << c.text;
        } else {
            ASSERT_TRUE(focus.has_value()) << c.text;
            EXPECT_EQ(*focus, c.focus) << c.text;
            EXPECT_EQ(names, c.names) << c.text;
        }
    }
}

TEST(LevelTree, DeletionGoesChildrenFirstAndKeepsWhatStays) {
    struct TCase {
        std::vector<std::vector<std::string>> rows;
        std::vector<int> refuse;  // levels whose deletion fails
        TLevelTree::TDeletion result;
        std::vector<int> asked;  // the levels asked for, in order
    };
    const TCase cases[] = {
        {{{"A"}}, {}, TLevelTree::TDeletion::Deleted, {3, 2, 1}},
        // A row inside another chosen row goes with that one, asked once.
        {{{"A", "B"}, {"A"}}, {}, TLevelTree::TDeletion::Deleted, {3, 2, 1}},
        {{{"A", "B", "L1"}, {"D", "L1"}}, {}, TLevelTree::TDeletion::Deleted, {4, 1}},
        // A level that stays keeps its group, and the group's group.
        {{{"A"}}, {2}, TLevelTree::TDeletion::Deleted, {3, 2, 1}},
        {{{"A", "B", "L2"}}, {2}, TLevelTree::TDeletion::NothingDeleted, {2}},
        // Elements on a level below a chosen row refuse the whole deletion.
        {{{"D"}, {"A", "L3"}}, {}, TLevelTree::TDeletion::Refused, {}},
    };
    for (const TCase& c : cases) {
        TTable drawing({"A\\B\\L1", "A\\B\\L2", "A\\L3", "D\\L1"});
        TLevelsInfo& t = drawing.File().LevelsInfo();
        TLevelTree tree;
        tree.Build(drawing.File(), {{3, c.result == TLevelTree::TDeletion::Refused ? 1 : 0}});
        std::vector<int> rows;
        for (const auto& r : c.rows) rows.push_back(tree.RowAt(r));
        std::vector<int> asked;
        const TLevelTree::TDeletion result = tree.Delete(rows, [&](int n) {
            asked.push_back(n);
            if (std::find(c.refuse.begin(), c.refuse.end(), n) != c.refuse.end()) return false;
            t.Levels[static_cast<std::size_t>(n)].Exist = false;
            return true;
        });
        EXPECT_EQ(result, c.result) << c.rows.size();
        EXPECT_EQ(asked, c.asked);
    }
}

TEST(LevelTree, DescriptionsAndTheActiveLevelAreOfLevelRowsOnly) {
    TTable drawing({"A\\L1", "A\\L2"});
    TLevelsInfo& t = drawing.File().LevelsInfo();
    TLevelTree tree;
    tree.Build(drawing.File());
    EXPECT_FALSE(tree.SetDescription(tree.RowAt({"A"}), "группа"));
    EXPECT_FALSE(tree.MakeActive(tree.RowAt({"A"})));
    EXPECT_FALSE(tree.MakeActive(-1));
    EXPECT_EQ(t.ActiveLevel, 0);
    EXPECT_TRUE(tree.SetDescription(tree.RowAt({"A", "L2"}), "стены"));
    EXPECT_EQ(t.Levels[2].Description, "стены");
    EXPECT_TRUE(tree.MakeActive(tree.RowAt({"A", "L2"})));
    EXPECT_EQ(t.ActiveLevel, 2);
}

// The document's side: the elements per level, and a level whose complex elements' parts stand
// on it deleted after the parts moved to their element's level.
TEST(LevelTree, DeletingALevelMovesThePartsOfComplexElementsOffIt) {
    Doc d;
    const int l1 = d.File.AddLevel("A\\L1");
    const int l2 = d.File.AddLevel("A\\L2");
    auto line = Line(0, 0, 1, 1);
    line->SetLevel(static_cast<std::uint16_t>(l2));
    d.Add(std::move(line));
    auto chain = Chain(3);
    chain->SetLevel(static_cast<std::uint16_t>(l1));
    auto& parts = dynamic_cast<TPLComplexElement&>(*chain);
    for (int i = 0; i < parts.Count(); ++i) parts.GetSubElement(i)->SetLevel(static_cast<std::uint16_t>(l2));
    const std::int32_t chainId = d.Add(std::move(chain));
    EXPECT_EQ(LevelElementCounts(d.File), (std::map<int, int>{{l1, 1}, {l2, 1}}));

    ASSERT_TRUE(MoveSubElementsOffLevel(d.File, l2));
    std::unique_ptr<TPLElement> stored = d.File.getElementFromFile(chainId);
    auto* c = dynamic_cast<TPLComplexElement*>(stored.get());
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->Count(), 3);
    for (int i = 0; i < c->Count(); ++i) {
        std::unique_ptr<TPLElement> part = d.File.getElementFromFile(c->GetSubElementID(i));
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->Level(), l1);
    }
    EXPECT_TRUE(DeleteLevelWithParts(d.File, l2));
    EXPECT_FALSE(d.File.LevelsInfo().Levels[static_cast<std::size_t>(l2)].Exist);
    EXPECT_TRUE(d.File.ElementExist(chainId)) << "the chain keeps its parts";
    std::unique_ptr<TPLElement> after = d.File.getElementFromFile(chainId);
    ASSERT_NE(dynamic_cast<TPLComplexElement*>(after.get()), nullptr);
    EXPECT_EQ(dynamic_cast<TPLComplexElement*>(after.get())->Count(), 3);
}

}  // namespace
}  // namespace cvp::test
