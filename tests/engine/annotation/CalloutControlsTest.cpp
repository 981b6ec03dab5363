// How a callout's attachment point, frame, shelf and underline tie together in the callout styles
// window, without widgets.
#include "engine/annotation/CalloutStyle.h"

#include <gtest/gtest.h>

namespace cvp {
namespace {

// The loops step through the points by number, so they depend on the order of the enum's values.
TEST(CalloutControls, AFramedCalloutIsAttachedByTheFirstFivePointsOnly) {
    EXPECT_EQ(OfferedAttachmentPoints(ftNone), 10);
    for (TFrameType f : {ftCircle, ftRectangle}) {
        EXPECT_EQ(OfferedAttachmentPoints(f), 5);
        for (int p = apCenter; p <= apTopOrBottom; ++p)
            EXPECT_EQ(FittedAttachmentPoint(f, static_cast<TAttachmentPoint>(p)), p) << p;
        // A point tied to a text line has no place on a frame, so it falls back to the side:
        // apFirstStringTop with ftCircle becomes apLeftOrRight.
        for (int p = apFirstStringTop; p <= apLastStringBottom; ++p)
            EXPECT_EQ(FittedAttachmentPoint(f, static_cast<TAttachmentPoint>(p)), apLeftOrRight) << p;
    }
    for (int p = apCenter; p <= apLastStringBottom; ++p)
        EXPECT_EQ(FittedAttachmentPoint(ftNone, static_cast<TAttachmentPoint>(p)), p) << p;
}

// One row of the table: four settings and the control states they must give. Rows are filled by
// position, so a reordered field changes their meaning.
struct TShelfCase {
    TAttachmentPoint Point;
    TFrameType Frame;
    bool InlineLeader, Underline;
    TShelfControls Expect;
};

// Away from the centre the shelf can be chosen, and its check and length follow InlineLeader. The
// underline needs both a line's top or bottom and no frame; its check then follows UnderlineText.
// So apFirstStringTop with UnderlineText set gives a checked underline under ftNone, but a
// disabled, unchecked one under ftRectangle, while the shelf stays enabled in both.
TEST(CalloutControls, TheShelfAndUnderlineFollowTheAttachmentPointAndTheFrame) {
    const TShelfCase cases[] = {
        // At the centre neither, whatever the settings.
        {apCenter, ftNone, true, true, {false, false, false, false, false}},
        {apLeftOrRight, ftNone, true, true, {true, true, true, false, false}},
        {apLeftOrRight, ftNone, false, false, {true, false, false, false, false}},
        // Underlined only at a line's top or bottom, without a frame.
        {apFirstStringTop, ftNone, false, true, {true, false, false, true, true}},
        {apFirstStringBottom, ftNone, false, false, {true, false, false, true, false}},
        {apLastStringBottom, ftNone, true, true, {true, true, true, true, true}},
        {apFirstStringCenter, ftNone, false, true, {true, false, false, false, false}},
        {apLastStringCenter, ftNone, false, true, {true, false, false, false, false}},
        {apFirstStringTop, ftRectangle, false, true, {true, false, false, false, false}},
    };
    for (const TShelfCase& k : cases) {
        // Fresh defaults for each row, so nothing carries over from the row before.
        TCallOutSettings s = TCalloutStyle::DefaultSettings();
        s.AttachmentPoint = k.Point;
        s.FrameType = k.Frame;
        s.InlineLeader = k.InlineLeader;
        s.UnderlineText = k.Underline;
        const TShelfControls c = ShelfControls(s);
        // Names the row by its enum numbers in the failures of the five checks below, which all
        // run even if one fails.
        SCOPED_TRACE(testing::Message() << "point " << int(k.Point) << " frame " << int(k.Frame));
        EXPECT_EQ(c.ShelfEnabled, k.Expect.ShelfEnabled);
        EXPECT_EQ(c.ShelfChecked, k.Expect.ShelfChecked);
        EXPECT_EQ(c.LengthEnabled, k.Expect.LengthEnabled);
        EXPECT_EQ(c.UnderlineEnabled, k.Expect.UnderlineEnabled);
        EXPECT_EQ(c.UnderlineChecked, k.Expect.UnderlineChecked);
    }
}

}  // namespace
}  // namespace cvp
