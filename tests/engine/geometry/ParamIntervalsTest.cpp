/*
 * Checks a list of visible parameter ranges, stored flat as start and end pairs, through cutting,
 * hiding, compaction and point queries. Edits only insert entries, so they may leave zero-length
 * or touching pairs, and ClearHiddenParts then drops the first kind and, if asked, joins the
 * second. Visible, enabled and snapshot lists sit side by side in one object, and the later tests
 * pin down which call changes which.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/geometry/ParamIntervals.h"

#include "tests/engine/geometry/GeometryTestShapes.h"

namespace cvp {
namespace {

using L = TSingleArray;

using test::ExpectList;

TEST(ParamIntervals, EditsAndCompactionTable) {
    struct Case {
        const char* name;
        L start;
        std::function<void(TParamIntervals&)> edit;
        L edited;
        bool join;
        L compacted;
    };
    // The gap row shows that hiding is relative to the crossing: 0.4 lies between 0.2 and 0.6, so
    // hiding after it adds the pair 0.2 to 0.4, which joining merges into 0 to 0.4. When nothing
    // is left, one pair (0, 0) remains instead of an empty list.
    const Case cases[] = {
        {"cut heals with join", {0, 1}, [](auto& p) { p.Cut(0.5); }, {0, 0.5f, 0.5f, 1}, true, {0, 1}},
        {"cut kept without join", {0, 1}, [](auto& p) { p.Cut(0.5); }, {0, 0.5f, 0.5f, 1}, false, {0, 0.5f, 0.5f, 1}},
        {"hide after", {0, 1}, [](auto& p) { p.Hide(0.3, true); }, {0, 0.3f, 1, 1}, false, {0, 0.3f}},
        {"hide before", {0, 1}, [](auto& p) { p.Hide(0.3, false); }, {0, 0, 0.3f, 1}, false, {0.3f, 1}},
        {"hide in a gap",
         {0, 0.2f, 0.6f, 1},
         [](auto& p) { p.Hide(0.4, true); },
         {0, 0.2f, 0.2f, 0.4f, 0.6f, 1},
         true,
         {0, 0.4f, 0.6f, 1}},
        {"hide part", {0, 1}, [](auto& p) { p.HidePart(0.5); }, {0, 0, 1, 1}, false, {0, 0}},
        {"hide part at the start does nothing", {0, 1}, [](auto& p) { p.HidePart(0); }, {0, 1}, false, {0, 1}},
        {"cut on a zero-length pair",
         {0.5f, 0.5f, 0.7f, 1},
         [](auto& p) { p.Cut(0.5); },
         {0.5f, 0.5f, 0.5f, 0.5f, 0.7f, 1},
         false,
         {0.7f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TParamIntervals p(c.start);
        p.Visible = true;
        c.edit(p);
        ExpectList(p.VisibleParts, c.edited);
        p.ClearHiddenParts(c.join);
        ExpectList(p.VisibleParts, c.compacted);
    }
}

TEST(ParamIntervals, CheckedHideComparesWithTheSnapshot) {
    TParamIntervals p({0, 0});
    p.SetVisible();
    p.Hide(0.5, true, true);  // takes the snapshot (0, 1), then hides after 0.5
    ExpectList(p.TempVP, L{0, 1});
    ExpectList(p.VisibleParts, L{0, 0.5f, 1, 1});
    // Outside every pair of the snapshot: nothing, even where the current list is visible.
    p.VisibleParts = {0, 2};
    // 1.5 lies inside the current pair (0, 2) but outside the snapshot (0, 1), and the snapshot
    // decides.
    p.Hide(1.5, true, true);
    ExpectList(p.VisibleParts, L{0, 2});
    // At the snapshot's start only "after" counts; at its end only "before".
    p.VisibleParts = {0, 1};
    p.Hide(0, false, true);
    ExpectList(p.VisibleParts, L{0, 1});
    p.Hide(1, false, true);
    ExpectList(p.VisibleParts, L{0, 0, 1, 1});
    // Compaction also discards the snapshot, so the next checked hide cannot compare with an old
    // one.
    p.ClearHiddenParts(false);
    EXPECT_TRUE(p.TempVP.empty());
}

TEST(ParamIntervals, TwoEntriesAreLeftAloneByCompaction) {
    TParamIntervals p({0, 0});
    p.TempVP = {0, 1};
    p.Visible = true;
    p.ClearHiddenParts(true);
    ExpectList(p.VisibleParts, L{0, 0});
    ExpectList(p.TempVP, L{0, 1});
    EXPECT_TRUE(p.Visible);
}

TEST(ParamIntervals, QueriesUseTheirOwnTolerances) {
    TParamIntervals p({0, 0});
    EXPECT_FALSE(p.IsVisible());
    ExpectList(p.EnableParts, L{0, 1});
    p.SetVisible();
    EXPECT_TRUE(p.IsVBPart(1.00000005));
    EXPECT_FALSE(p.IsVisiblePart(1.00000005, false));
    // IsVisiblePart2 takes the index of a pair's start, not a parameter; the pair at index 0 is
    // only 0.00005 long and counts as hidden.
    p.VisibleParts = {0, 0.00005f, 0.2f, 1};
    EXPECT_FALSE(p.IsVisiblePart2(0));
    EXPECT_TRUE(p.IsVisiblePart2(2));
    // The inverted copy is the complement up to 1 and resets the enabled list.
    TParamIntervals e({0.2f, 0.5f});
    e.Visible = true;
    p.EnableParts = {0.1f, 0.2f};
    p.CopyVParts(e, true);
    ExpectList(p.VisibleParts, L{0, 0.2f, 0.5f, 1});
    ExpectList(p.EnableParts, L{0, 1});
    // The lists differ before this call, four entries against two.
    p.CopyEnableParts();
    ExpectList(p.EnableParts, p.VisibleParts);
}

}  // namespace
}  // namespace cvp
