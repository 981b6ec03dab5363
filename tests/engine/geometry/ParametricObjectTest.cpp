/*
 * Exercises the visibility bookkeeping of a parametric curve record: hiding and disabling around
 * crossings, compaction, copying from another record and tolerance checks. Parts are flat start
 * and end pairs over 0 to 1. The Visible flag is separate from the lists, so a test that needs
 * both sets the flag through SetVisible or by hand before it edits and compacts.
 */
#include <gtest/gtest.h>

#include "engine/geometry/ParametricObject.h"

#include "tests/engine/geometry/GeometryTestShapes.h"

namespace cvp {
namespace {

using L = TSingleArray;

using test::ExpectList;

TEST(ParametricLinearObject, NewRecordHasTheWholeCurveButIsNotMarkedVisible) {
    TParametricLinearObject o(nullptr);
    EXPECT_FALSE(o.Visible);
    // IsVisible answers from the parts list, which is why it is true while the flag is still
    // false.
    EXPECT_TRUE(o.IsVisible());
    ExpectList(o.VisibleParts, L{0, 1});
    ExpectList(o.EnableParts, L{0, 1});
    o.SetHide();
    EXPECT_FALSE(o.IsVisible());
    o.SetVisible();
    EXPECT_TRUE(o.Visible);
    ExpectList(o.VBParts, L{0, 1});
}

TEST(ParametricLinearObject, HideSplitsTheSpanThatHoldsTheCrossing) {
    struct Case {
        L start;
        double t;
        bool after;
        L want;
    };
    // In the third row 0.6 falls in the gap from 0.3 to 1, so hiding before it turns the rest of
    // the gap, 0.6 to 1, into a visible pair. The two crossings together hide just 0.3 to 0.6.
    const Case cases[] = {
        {{0, 1}, 0.3, true, {0, 0.3f, 1, 1}},
        {{0, 1}, 0.3, false, {0, 0, 0.3f, 1}},
        {{0, 0.3f, 1, 1}, 0.6, false, {0, 0.3f, 0.6f, 1, 1, 1}},  // two crossings of one face
        {{0, 0.5f}, 0.5 - 5e-8, true, {0, 0.5f}},                 // at a pair's end: nothing after it
        {{0, 0.5f}, 0.5 - 5e-8, false, {0, 0, 0.5f - 5e-8f, 0.5f}},
        {{0, 0.2f, 0.8f, 1}, 0.5, true, {0, 0.2f, 0.2f, 0.5f, 0.8f, 1}},  // in a gap
        {{0, 0.2f, 0.8f, 1}, 0.5, false, {0, 0.2f, 0.5f, 0.8f, 0.8f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << (&c - cases));
        TParametricLinearObject o(nullptr);
        o.VisibleParts = c.start;
        o.Hide(c.t, c.after);
        ExpectList(o.VisibleParts, c.want);
        // Disable is the same edit on the enabled list.
        o.EnableParts = c.start;
        o.Disable(c.t, c.after);
        ExpectList(o.EnableParts, c.want);
    }
}

TEST(ParametricLinearObject, CompactingRemovesZeroLengthPairsAndOptionallyCuts) {
    TParametricLinearObject o(nullptr);
    o.SetVisible();
    o.Hide(0.3, true);
    // The list is now 0, 0.3, 0.6, 1, 1, 1; compaction removes the trailing (1, 1).
    o.Hide(0.6, false);
    o.ClearHiddenParts(false);
    ExpectList(o.VisibleParts, L{0, 0.3f, 0.6f, 1});
    EXPECT_TRUE(o.IsVisiblePart(0.2, false));
    EXPECT_FALSE(o.IsVisiblePart(0.45, false));
    EXPECT_TRUE(o.IsVisiblePart2(2));
    EXPECT_TRUE(o.Visible);

    TParametricLinearObject c(nullptr);
    c.Cut(0.5);
    ExpectList(c.VisibleParts, L{0, 0.5f, 0.5f, 1});
    // Both records start from the same cut, so only the join argument explains the different
    // results.
    TParametricLinearObject kept = c;
    kept.ClearHiddenParts(false);
    ExpectList(kept.VisibleParts, L{0, 0.5f, 0.5f, 1});
    c.ClearHiddenParts(true);
    ExpectList(c.VisibleParts, L{0, 1});
}

TEST(ParametricLinearObject, HidingTheOnlyPairLeavesAnInvisibleRecord) {
    TParametricLinearObject o(nullptr);
    o.SetVisible();
    // The pair holding 0.5 is replaced by (0, 0) and (1, 1). Compaction keeps one empty pair and
    // clears the Visible flag, which SetVisible had set.
    o.HidePart(0.5);
    ExpectList(o.VisibleParts, L{0, 0, 1, 1});
    o.ClearHiddenParts(false);
    ExpectList(o.VisibleParts, L{0, 0});
    EXPECT_FALSE(o.Visible);
    EXPECT_FALSE(o.IsVisible());
    // The saved list still answers for the whole curve.
    EXPECT_TRUE(o.IsVBPart(1.0 + 5e-8));
    EXPECT_FALSE(o.IsVBPart(1.001));
}

TEST(ParametricLinearObject, InvertedCopyIsTheComplementUpToTheCurveEnd) {
    TParametricLinearObject e(nullptr);
    e.VisibleParts = {0.2f, 0.4f};
    e.Visible = true;
    TParametricLinearObject o(nullptr);
    // A shortened enabled list makes the reset to the whole curve observable.
    o.EnableParts = {0, 0.5f};
    o.CopyVParts(e, true);
    ExpectList(o.VisibleParts, L{0, 0.2f, 0.4f, 1});
    EXPECT_TRUE(o.Visible);
    ExpectList(o.EnableParts, L{0, 1});
    // A plain copy replaces the list outright; nothing of the earlier complement survives.
    o.CopyVParts(e, false);
    ExpectList(o.VisibleParts, L{0.2f, 0.4f});
}

TEST(ParametricLinearObject, IntersectionPointsMatchStrictlyWithinTolerance) {
    TParametricLinearObject o(nullptr);
    o.AddIntersectionPoint(0.25);
    EXPECT_TRUE(o.IsIntersectionPoint(0.25 + 5e-8));
    EXPECT_FALSE(o.IsIntersectionPoint(0.2501));
    EXPECT_FALSE(o.IsVisiblePart2(7));  // out of range answers no
}

}  // namespace
}  // namespace cvp
