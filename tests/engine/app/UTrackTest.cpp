/*
 * Checks that a progress track passes a position on to the interface only when it has advanced
 * enough, and works without an interface.
 */
#include "engine/app/document/UTrack.h"

#include "AppFakes.h"

#include <gtest/gtest.h>

namespace cvp {
namespace {

TEST(TrackTest, TheBarMovesOnlyByMoreThanOnePercent) {
    test::TRecordingUi ui;
    TTrack track(&ui);
    track.SetTrackPosition(5);  // not shown: nothing
    EXPECT_TRUE(ui.ProgressPositions.empty());
    track.ShowTrack("Открытие файла \"a.qvdr\"", 0, 100, true);
    EXPECT_TRUE(ui.ProgressVisible);
    EXPECT_EQ(ui.ProgressCaption, "Открытие файла \"a.qvdr\"");
    EXPECT_TRUE(ui.ProgressPercent);
    // From 0, 0.5 is too small a step and 1.5 passes; from 1.5, 2.0 is too small and 2.6 passes.
    for (double p : {0.5, 1.5, 2.0, 2.6, 50.0}) track.SetTrackPosition(p);
    EXPECT_EQ(ui.ProgressPositions, (std::vector<double>{1.5, 2.6, 50.0}));
    EXPECT_EQ(track.Position(), 50.0);

    ui.ProgressPositions.clear();
    // The values restart near zero, but those below 50 must not pull the bar back.
    for (int i = 1; i <= 1000000; ++i) track.SetTrackPosition(i / 10000.0);
    EXPECT_LE(ui.ProgressPositions.size(), 60u);  // from 50 to 100 in steps above 1

    track.HideTrack();
    // Hiding twice is allowed.
    track.HideTrack();
    EXPECT_FALSE(ui.ProgressVisible);
    EXPECT_FALSE(track.Visible());
    TTrack silent(nullptr);
    silent.ShowTrack("x", 1, 9, false);
    silent.SetTrackPosition(5);
    silent.HideTrack();
}

}  // namespace
}  // namespace cvp
