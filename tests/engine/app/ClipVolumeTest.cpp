/*
 * Checks that a clip volume keeps the forms of one box in step: the numeric data with centre,
 * sizes and angles, the six planes, and the slab element. One test fills it from a range; the
 * other sets turned data, reads it back from the slab and compares the two. The last argument of
 * the setters decides whether the change event fires, so the events are counted along the way.
 */
#include "engine/app/application/uClipVolume.h"

#include "support/EngineExpect.h"

#include <gtest/gtest.h>

namespace cvp {
namespace {

using test::ExpectNear;

TEST(ClipVolume, FromARangeGivesAnAxisAlignedBoxAndItsPlanes) {
    TClipVolume cv;
    EXPECT_TRUE(cv.Active);
    EXPECT_FALSE(cv.Defined);
    // Starts as true, so the check below also fails if the event never runs.
    bool definedAtEvent = true;
    cv.OnChangeData = [&](void*) { definedAtEvent = cv.Defined; };
    cv.SetDataFromRange({0, 0, 0, 10, 20, 30}, true);
    EXPECT_FALSE(definedAtEvent);  // the event comes before Defined is set
    EXPECT_TRUE(cv.Defined);
    // The origin is the centre, not a corner: (0 + 10) / 2 = 5, and likewise 10 and 15.
    ExpectNear(cv.Data().Origin, TVector3D{5, 10, 15});
    EXPECT_EQ(cv.Data().FLength, 10);
    EXPECT_EQ(cv.Data().FWidth, 20);
    EXPECT_EQ(cv.Data().FHeight, 30);
    // The normals point inwards, so a point is inside while no plane gives a negative value. Plane
    // 1 gives 10 - x, which is -1 for x = 11.
    const TFrustumVolume expected{TPlane{1, 0, 0, 0},   TPlane{-1, 0, 0, 10}, TPlane{0, 1, 0, 0},
                                  TPlane{0, -1, 0, 20}, TPlane{0, 0, 1, 0},   TPlane{0, 0, -1, 30}};
    for (int i = 0; i < 6; ++i) ExpectNear(cv.Data().Planes[i], expected[i]);
    EXPECT_TRUE(cv.Contains({1, 1, 1}));
    EXPECT_FALSE(cv.Contains({11, 1, 1}));
}

TEST(ClipVolume, TurnedDataMovesTheBoxAndRoundTripsThroughTheSlab) {
    TClipVolume cv;
    TClipVolumeData d;
    d.Origin = {100, 50, 0};
    d.FLength = 40;
    d.FWidth = 20;
    d.FHeight = 10;
    d.az = 90;
    int events = 0;
    cv.OnChangeData = [&](void*) { ++events; };
    cv.SetData(d, false);
    EXPECT_EQ(events, 0);
    ExpectNear(cv.ClipSlab().Box()->X_Axe(), TVector3F{0, 1, 0});
    // Lowest corner: the centre less half the sizes along the turned axes (X is world Y).
    ExpectNear(cv.ClipSlab().Box()->Origin(), TVector3D{110, 30, -5}, 1e-9);
    EXPECT_EQ(cv.ClipSlab().Length(), 40);
    EXPECT_EQ(cv.ClipSlab().Height(), 10);
    // The length of 40 lies along world Y, so y runs from 30 to 70 and 65 is inside. The width of
    // 20 lies along world X, so x runs from 90 to 110 and 115 is outside.
    EXPECT_TRUE(cv.Contains({100, 65, 0}));
    EXPECT_FALSE(cv.Contains({115, 50, 0}));

    struct Row {
        double ax, ay, az;
    };
    // Turns about one axis come back as the same angles.
    for (const Row r : {Row{0, 0, 0}, Row{0, 0, 90}, Row{30, 0, 0}, Row{0, 40, 0}}) {
        SCOPED_TRACE(testing::Message() << r.ax << " " << r.ay << " " << r.az);
        d.ax = r.ax;
        d.ay = r.ay;
        d.az = r.az;
        cv.SetData(d, false);
        // Kept from before SetDataFromSlab fills the data again, to compare with what comes back.
        const TFrustumVolume planes = cv.Data().Planes;
        cv.SetDataFromSlab(true);
        ExpectNear(cv.Data().Origin, d.Origin, 1e-6);
        for (int i = 0; i < 6; ++i) ExpectNear(cv.Data().Planes[i], planes[i], 1e-5);
        EXPECT_NEAR(cv.Data().az, r.az, 1e-4);
        EXPECT_NEAR(cv.Data().ax, r.ax, 1e-4);
        EXPECT_NEAR(cv.Data().ay, r.ay, 1e-4);
    }
    // One event for each of the four rows, from SetDataFromSlab(true); the SetData calls pass
    // false and add none.
    EXPECT_EQ(events, 4);
    // A turn about all three: the planes read back from the box are the box's own.
    d.ax = 20;
    d.ay = 35;
    d.az = 60;
    cv.SetData(d, false);
    const TFrustumVolume planes = cv.Data().Planes;
    cv.SetDataFromSlab(false);
    for (int i = 0; i < 6; ++i) ExpectNear(cv.Data().Planes[i], planes[i], 1e-5);
}

}  // namespace
}  // namespace cvp
