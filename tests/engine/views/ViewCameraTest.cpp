/*
 * Drives a view camera without a window or a GL context: the tests set its public fields, call its
 * navigation and settings methods, and compare the angles, volumes and projected points that come
 * out. Most tests share a fixture whose camera is already sized, ready and updated. Angles or
 * offsets written straight into the fields reach the matrices through UpdateView, so it is called
 * before anything is projected. Painting, the clock, picking and mouse listeners are callbacks,
 * which the tests replace with lambdas to count, record or feed values. Many checks project a
 * point, move the view and project it again.
 */
#include "engine/views/ViewCamera.h"

#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "support/EngineExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace cvp {
namespace {

using test::ExpectNear;

// A ready 400 x 300 view placed at (100, 100) on the screen.
class ViewCameraTest : public ::testing::Test {
protected:
    // The size is given while the camera is not yet ready, so UpdateView is called explicitly
    // afterwards to build the matrices the tests read.
    void SetUp() override {
        cam.Resize(Bounds(100, 100, 400, 300), 400, 300);
        cam.IsReady = true;
        cam.UpdateView();
    }
    static TPixelRect Bounds(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }
    // Gives pixels in x and y and the depth in z, which GetRealPoint takes back as its third
    // argument.
    TVector3D Screen(const TVector3D& p) const { return cam.GlobalPointToViewPoint(p.x, p.y, p.z); }

    TViewCamera cam;
};

TEST_F(ViewCameraTest, DefaultsGiveAParallelTopViewOfTwoHundredUnits) {
    EXPECT_EQ(cam.FViewOrientation, voTop);
    EXPECT_FALSE(cam.FViewOptions.Perspective);
    EXPECT_DOUBLE_EQ(cam.vTop, 100);
    EXPECT_NEAR(cam.vRight, 100 * 400.0 / 300.0, 1e-9);
    // The volume runs from -100 to 100, so 200 units are spread over 300 pixels of height.
    EXPECT_NEAR(cam.UnitsPerPixel, 200.0 / 300.0, 1e-12);
    ExpectNear(cam.FViewVector, TVector3D{0, 0, 1});
    // In a standard orientation the model-view matrix holds exact zeros and ones.
    for (int i = 0; i < 12; ++i) {
        // The loop stops before the last four elements, which hold the translation in OpenGL's
        // column order and need not be zeros and ones.
        const double v = cam.FModelViewMatrix[i];
        EXPECT_TRUE(v == 0 || v == 1 || v == -1) << "element " << i << " = " << v;
    }
}

TEST_F(ViewCameraTest, UnprojectInvertsProjectInBothProjections) {
    for (bool persp : {false, true}) {
        SCOPED_TRACE(persp ? "perspective" : "parallel");
        cam.Anglex = 30;
        cam.Angley = -60;
        // The angles match no standard orientation, so the orientation is marked custom along with
        // them.
        cam.FViewOrientation = voCustom;
        cam.dx = 5;
        cam.dy = -7;
        cam.dz = 2;
        cam.SetPerspective(persp);
        cam.UpdateView();
        const TVector3D p{12, -3, 4};
        const TVector3D s = Screen(p);
        // A depth strictly between 0 and 1 means that the point lies between the near and far
        // planes, without which the round trip would prove nothing.
        ASSERT_GT(s.z, 0);
        ASSERT_LT(s.z, 1);
        // Whole pixels: unproject the pixel and its depth, compare with the point's own pixel.
        const int x = static_cast<int>(std::lround(s.x)), y = static_cast<int>(std::lround(s.y));
        // Rounding moves the pixel off the projection of p, so the point found is not p. It is
        // projected again and compared with the whole pixel instead.
        const TVector3D back = cam.GetRealPoint(x, y, s.z);
        const TVector3D again = Screen(back);
        EXPECT_NEAR(again.x, x, 1e-6);
        EXPECT_NEAR(again.y, cam.ClientHeight - (cam.ClientHeight - y), 1e-6);
        EXPECT_NEAR(again.z, s.z, 1e-9);
    }
}

TEST_F(ViewCameraTest, CentrePixelOfAParallelViewIsTheTargetAtHalfDepth) {
    cam.dx = 10;
    cam.dy = 20;
    cam.UpdateView();
    // Pixel (200, 150) is the middle of the 400 x 300 view, and half depth is midway between the
    // clipping planes, so the result must be the target (10, 20, 0).
    const TVector3D p = cam.GetRealPoint(200, 150, 0.5);
    ExpectNear(p, TVector3D{10, 20, 0}, 1e-9);
    // The depth point on the depth plane lies on the same pixel, at the plane's height.
    cam.SetDepth({0, 0, 5});
    ExpectNear(cam.ViewPointToDepthPoint(200, 150), TVector3D{10, 20, 5}, 1e-9);
}

TEST_F(ViewCameraTest, StandardOrientationsGiveTheirViewAxes) {
    struct Row {
        TViewOrientation o;
        TVector3D view, right;
    };
    const double h = std::sqrt(0.5);
    const Row rows[] = {
        {voTop, {0, 0, 1}, {1, 0, 0}},        {voBottom, {0, 0, -1}, {1, 0, 0}}, {voFront, {0, -1, 0}, {1, 0, 0}},
        {voBack, {0, 1, 0}, {-1, 0, 0}},      {voLeft, {-1, 0, 0}, {0, -1, 0}},  {voRight, {1, 0, 0}, {0, 1, 0}},
        {voIso, {-0.5, -0.5, h}, {h, -h, 0}},
    };
    // Without animation the turn is complete when the call returns, so the axes can be read at
    // once.
    cam.AnimateRotation = false;
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.o));
        cam.RotateToOrientation(r.o, 0, 0);
        EXPECT_EQ(cam.FViewOrientation, r.o);
        ExpectNear(cam.FViewVector, r.view, 1e-9);
        ExpectNear(cam.FViewXVector, r.right, 1e-9);
    }
}

TEST_F(ViewCameraTest, TurnToAnOrientationGoesTheShortWayAndEndsExactly) {
    cam.SetVPSettings(
        [&] {
            TViewSettings s = cam.GetSettings();
            s.AngleX = 170;
            s.AngleY = -90;
            return s;
        }(),
        false);
    // A made-up clock that advances 20 on each reading lets the animation run to its end without
    // real waiting and with the same frames each time.
    std::uint32_t t = 0;
    cam.TickCount = [&] { return t += 20; };
    std::vector<float> seen;
    cam.OnPaint = [&] { seen.push_back(cam.Anglex); };
    // The target angle is -90, which is also 270. From 170 that is 100 degrees upwards against 260
    // downwards, so the turn has to climb past 180.
    cam.RotateToOrientation(voRight, 0, 0);
    ASSERT_GT(seen.size(), 2u);
    // Upwards from 170 through 180 (the angle is unwrapped on the way), never down.
    for (std::size_t i = 1; i + 1 < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]) << "frame " << i;
    // The last frame already shows the final angle of -90, so the one before it is the last that
    // still carries the unwrapped value. The loop above leaves out the last frame for the same
    // reason.
    EXPECT_GT(seen[seen.size() - 2], 180.0f);
    EXPECT_EQ(cam.Anglex, -90.0f);
    EXPECT_EQ(cam.Angley, -90.0f);
    EXPECT_EQ(cam.FViewOrientation, voRight);
}

TEST_F(ViewCameraTest, SettingsSnapAnglesToStandardOrientations) {
    struct Row {
        double ax, ay;
        TViewOrientation o;
        float expectX, expectY;
    };
    // Angles are brought into the half turn either side of zero, so 270 becomes -90 while 180
    // stays. Those within a small tolerance of a standard orientation become exact: 359.99995
    // gives 0 and 45.00001 gives 45. The last row is near none and keeps its values as custom.
    const Row rows[] = {
        {359.99995, 0, voTop, 0, 0},  {0, 270, voFront, 0, -90},     {0.00005, 180, voBottom, 0, 180},
        {90, 270, voLeft, 90, -90},   {270, -90, voRight, -90, -90}, {45.00001, -45, voIso, 45, -45},
        {180, -90, voBack, 180, -90}, {30, -20, voCustom, 30, -20},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.ax << ", " << r.ay);
        TViewSettings s = cam.GetSettings();
        s.AngleX = r.ax;
        s.AngleY = r.ay;
        cam.SetVPSettings(s, false);
        EXPECT_EQ(cam.FViewOrientation, r.o);
        EXPECT_FLOAT_EQ(cam.Anglex, r.expectX);
        EXPECT_FLOAT_EQ(cam.Angley, r.expectY);
    }
}

TEST_F(ViewCameraTest, SettingsKeepTheWindowAspectAndRoundTrip) {
    TViewSettings s = cam.GetSettings();
    s.vTop = 50;
    // The side values 999 and -1 are deliberately useless: the width is derived from vTop and the
    // window, 50 * 4 / 3 = 66.67, and the left side mirrors the right.
    s.vRight = 999;
    s.vLeft = -1;
    s.dx = 3;
    s.FColor = 0x00336699;
    s.hiddenlines = true;
    s.wiremode = false;
    cam.SetVPSettings(s, false);
    EXPECT_DOUBLE_EQ(cam.vRight, 50 * 400.0 / 300.0);
    EXPECT_DOUBLE_EQ(cam.vLeft, -cam.vRight);
    EXPECT_EQ(cam.RenderModeIndex(), 2);
    const TViewSettings back = cam.GetSettings();
    EXPECT_EQ(back.FColor, 0x00336699);
    EXPECT_DOUBLE_EQ(back.dx, 3);
    EXPECT_TRUE(back.hiddenlines);
    EXPECT_FALSE(back.wiremode);
}

TEST_F(ViewCameraTest, SettingsBeforeTheViewIsReadyDoNotRebuildTheCamera) {
    // This camera is neither sized nor marked ready, so the settings are stored without a paint
    // and the matrix remains the identity.
    TViewCamera fresh;
    int paints = 0;
    fresh.OnPaint = [&] { ++paints; };
    TViewSettings s = fresh.GetSettings();
    s.dx = 40;
    fresh.SetVPSettings(s, false);
    EXPECT_EQ(paints, 0);
    EXPECT_EQ(fresh.FModelViewMatrix, IdentityMatrix);
}

TEST_F(ViewCameraTest, HistoryUndoRedoAndTruncation) {
    // An index of -1 stands for an empty history. Each entry records the state after a change, so
    // the starting state needs an entry of its own before undo can return to it.
    EXPECT_EQ(cam.AS_Index, -1);
    cam.AddChanges();
    EXPECT_EQ(cam.AS_Index, 0);
    cam.UndoChanges();  // nothing before the first entry
    EXPECT_EQ(cam.AS_Index, 0);
    cam.dx = 10;
    cam.AddChanges();
    cam.dx = 20;
    cam.AddChanges();
    cam.UndoChanges();
    EXPECT_DOUBLE_EQ(cam.dx, 10);
    cam.UndoChanges();
    EXPECT_DOUBLE_EQ(cam.dx, 0);
    cam.RedoChanges();
    EXPECT_DOUBLE_EQ(cam.dx, 10);
    // Recording after an undo drops the later entries.
    cam.dx = 15;
    // The entries 0, 10, 20 with the index at 1 become 0, 10, 15 with the index at 2. Redo then
    // finds nothing later, and undo goes back to 10.
    cam.AddChanges();
    EXPECT_EQ(cam.SettingsStack.size(), 3u);
    cam.RedoChanges();
    EXPECT_DOUBLE_EQ(cam.dx, 15);
    cam.UndoChanges();
    EXPECT_DOUBLE_EQ(cam.dx, 10);
}

TEST_F(ViewCameraTest, PerspectiveSwitchDerivesTheFrustumAndIsRecorded) {
    cam.SetPerspective(true);
    EXPECT_DOUBLE_EQ(cam.pNear, 1);
    // With the near plane at 1, a half height of 0.267949 is the tangent of 15 degrees, giving a
    // full vertical angle of 30 degrees.
    EXPECT_NEAR(cam.pTop, 0.267949, 1e-12);
    EXPECT_DOUBLE_EQ(cam.pFar, 200);
    // The switch records itself, so the history gains its first entry without a call to
    // AddChanges.
    EXPECT_EQ(cam.AS_Index, 0);
    EXPECT_TRUE(cam.SettingsStack[0].perspective);
}

TEST_F(ViewCameraTest, OrbitAboutAPivotKeepsThePivotUnderTheCursor) {
    cam.FViewOrientation = voCustom;
    cam.Anglex = 20;
    cam.Angley = -50;
    cam.UpdateView();
    const TVector3D pivot{30, 15, 5};
    const TVector3D ps = Screen(pivot);
    // Stands in for picking: whatever region is asked for, it reports one hit at the depth of the
    // chosen pivot, from which SetPivotPoint finds the model point under the pixel.
    cam.OnSelectRegion = [&](int, int, int, int, int, bool, bool) {
        return TSelectionBuffer{TSelElement{1, static_cast<float>(ps.z)}};
    };
    const int px = static_cast<int>(std::lround(ps.x)), py = static_cast<int>(std::lround(ps.y));
    cam.SetPivotPoint(px, py);
    ASSERT_TRUE(cam.HasPivot());
    // The anchor is taken from the camera's own pivot, not from the point above, because the pixel
    // was rounded and the two may differ by a fraction of a pixel.
    const TVector3D anchor = Screen(cam.FPivotPoint);
    cam.SetNavigation(vnRotating);
    cam.last_x = 200;
    cam.last_y = 150;
    // A turn about the model's Z axis only: the pivot stays on its pixel.
    cam.MouseMove({}, 240, 150);
    // The cursor went 40 pixels right at half a degree a pixel, so 20 becomes 40.
    EXPECT_FLOAT_EQ(cam.Anglex, 40);
    const TVector3D after = Screen(cam.FPivotPoint);
    EXPECT_NEAR(after.x, anchor.x, 1e-6);
    EXPECT_NEAR(after.y, anchor.y, 1e-6);
    // A tilt as well: still on its pixel.
    cam.MouseMove({}, 250, 180);
    const TVector3D tilted = Screen(cam.FPivotPoint);
    EXPECT_NEAR(tilted.x, anchor.x, 1e-6);
    EXPECT_NEAR(tilted.y, anchor.y, 1e-6);
    EXPECT_EQ(cam.FViewOrientation, voCustom);
    // Leaving navigation also drops the pivot, so a later rotation needs it set anew.
    cam.SetNavigation(vnNone);
    EXPECT_FALSE(cam.HasPivot());
}

TEST_F(ViewCameraTest, RotationWrapsAboveAFullTurnOnly) {
    cam.SetNavigation(vnRotating);
    cam.Anglex = 350;
    cam.last_x = 0;
    cam.MouseMove({}, 20, 0);  // +10 degrees gives exactly 360: kept
    EXPECT_FLOAT_EQ(cam.Anglex, 360);
    // Two more pixels add one degree, and 361 wraps to 1. The step is counted from x = 20, so the
    // previous move must have stored the cursor position.
    cam.MouseMove({}, 22, 0);
    EXPECT_FLOAT_EQ(cam.Anglex, 1);
}

TEST_F(ViewCameraTest, FitRangeShowsTheWholeBoxLimitedByTheRightSide) {
    struct Row {
        const char* name;
        TRange3D r;
        bool byWidth;
    };
    // The view is 4 : 3. The wide box, 400 x 100, needs vRight = 200; the tall one, 10 x 100,
    // needs vTop = 50. The flat one, 40 x 30, has exactly the view's proportions, and both sides
    // then agree at 20 and 15.
    const Row rows[] = {
        {"wide", {-50, 0, 0, 350, 100, 10}, true},
        {"tall", {0, 0, 0, 10, 100, 10}, false},
        {"flat", {0, 0, 0, 40, 30, 0}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        cam.FitRange(row.r, true);
        ExpectNear(TVector3D{cam.dx, cam.dy, cam.dz}, Range3DCenter(row.r), 1e-9);
        const double w = row.r.Xmax - row.r.Xmin, h = row.r.Ymax - row.r.Ymin;
        if (row.byWidth) {
            EXPECT_DOUBLE_EQ(cam.vRight, w / 2);
        } else {
            EXPECT_DOUBLE_EQ(cam.vTop, h / 2);
        }
        // The fitted box touches the viewport's edges, so the rectangle is one pixel larger on
        // each side to absorb rounding.
        EXPECT_TRUE(cam.IsRangeInRect(row.r, {-1, -1, 401, 301}));
    }
    // A single point does nothing.
    const double before = cam.vTop;
    // A range without extent would shrink the volume to nothing, so the call leaves the scale as
    // it was.
    cam.FitRange({1, 1, 1, 1, 1, 1}, true);
    EXPECT_DOUBLE_EQ(cam.vTop, before);
}

// A view made ready before its first size (the empty window's views, never fitted) still gets
// square pixels: its volume follows the viewport's aspect, in parallel and perspective.
TEST_F(ViewCameraTest, AViewSizedAfterItWasReadyHasSquarePixels) {
    // One size is wider than tall, one taller than wide and one square, so neither side can be the
    // one that is wrongly left unadjusted.
    for (const auto& [w, h] : {std::pair{452, 201}, std::pair{201, 452}, std::pair{300, 300}}) {
        SCOPED_TRACE(w);
        TViewCamera c;
        c.IsReady = true;
        c.Resize(Bounds(0, 0, w, h), w, h);
        EXPECT_NEAR((c.vRight - c.vLeft) / w, (c.vTop - c.vBottom) / h, 1e-9);
        EXPECT_NEAR((c.pRight - c.pLeft) / w, (c.pTop - c.pBottom) / h, 1e-9);
        EXPECT_NEAR(c.UnitsPerPixel, (c.vTop - c.vBottom) / h, 1e-9);
        // Resized again, it keeps them.
        c.Resize(Bounds(0, 0, w + 100, h + 30), w + 100, h + 30);
        EXPECT_NEAR((c.vRight - c.vLeft) / (w + 100), (c.vTop - c.vBottom) / (h + 30), 1e-9);
    }
}

TEST_F(ViewCameraTest, SquareRangeInASquareViewIsFittedByHeight) {
    TViewCamera sq;
    sq.Resize(Bounds(0, 0, 200, 200), 200, 200);
    sq.IsReady = true;
    sq.FitRange({0, 0, 0, 10, 10, 1}, false);
    EXPECT_DOUBLE_EQ(sq.vTop, 5);
    EXPECT_DOUBLE_EQ(sq.vRight, 5);
    // The distance is the half height 5 divided by the tangent 0.267949, plus half the box's depth
    // of 1: about -19.16. The height thus fits at the box's near face, not at its centre.
    EXPECT_NEAR(sq.CenterDistance, -5 / 0.267949 - 0.5, 1e-9);
}

TEST_F(ViewCameraTest, WheelKeepsThePointUnderTheCursor) {
    for (bool persp : {false, true}) {
        SCOPED_TRACE(persp ? "perspective" : "parallel");
        cam.SetPerspective(persp);
        cam.Anglex = 15;
        cam.Angley = -30;
        cam.FViewOrientation = voCustom;
        cam.UpdateView();
        // The depth plane is laid through the current target on each pass, because the zoom of the
        // first pass has moved the target. The point under the cursor is then well defined before
        // and after the wheel.
        cam.SetDepth({cam.dx, cam.dy, cam.dz});
        const TVector3D before = cam.ViewPointToDepthPoint(300, 80);
        const double width = persp ? cam.pRight : cam.vRight;
        ASSERT_TRUE(cam.MouseWheel(120, {}, 300, 80));
        if (!persp) {
            // One notch of 120 divides the half width by 1.2, so 133.33 becomes about 111.11.
            EXPECT_NEAR(cam.vRight, width / 1.2, 1e-4 * width);
        }
        const TVector3D s = Screen(before);
        EXPECT_NEAR(s.x, 300, 1e-3);
        EXPECT_NEAR(s.y, 80, 1e-3);
        EXPECT_TRUE(cam.WheelZoom);
    }
    // Outside the viewport nothing changes.
    const double v = cam.vRight;
    // x = 500 lies beyond the 400 pixel width, so the wheel is reported as not handled.
    EXPECT_FALSE(cam.MouseWheel(120, {}, 500, 80));
    EXPECT_DOUBLE_EQ(cam.vRight, v);
}

TEST_F(ViewCameraTest, ZoomDragScalesByTwoPercentAPixel) {
    cam.SetNavigation(vnZooming);
    cam.last_y = 100;
    cam.MouseMove({}, 0, 90);
    // Ten pixels upwards compound the factor: 100 * 0.98^10 is about 81.7, not the 80 of a plain
    // sum.
    EXPECT_NEAR(cam.vTop, 100 * std::pow(0.98, 10), 1e-9);
    EXPECT_DOUBLE_EQ(cam.FViewOptions.DK, 0.6);
}

TEST_F(ViewCameraTest, MoveDragPansByThePixelScale) {
    cam.SetNavigation(vnMoving);
    cam.last_x = 100;
    cam.last_y = 100;
    // In a parallel view the depth does not affect the pixel, so any depth serves. The point found
    // here must follow the cursor 30 pixels right and 10 down.
    const TVector3D under = cam.GetRealPoint(100, 100, 0.5);
    cam.MouseMove({}, 130, 110);
    const TVector3D s = Screen(under);
    EXPECT_NEAR(s.x, 130, 1e-6);
    EXPECT_NEAR(s.y, 110, 1e-6);
}

TEST_F(ViewCameraTest, ResizeKeepsTheModelUnderTheEdgesThatStayed) {
    const TVector3D leftEdge = cam.GetRealPoint(0, 150, 0.5);
    const double scale = cam.UnitsPerPixel;
    // The left edge stays at 100 while the width grows by 100 pixels. Keeping the model still
    // under that edge moves the target right by half of that, 50 pixels or 33.33 units.
    cam.Resize(Bounds(100, 100, 500, 300), 500, 300);  // the right edge dragged out
    EXPECT_DOUBLE_EQ(cam.UnitsPerPixel, scale);
    ExpectNear(cam.GetRealPoint(0, 150, 0.5), leftEdge, 1e-9);
    // A move without a change of size does not pan at the next resize.
    cam.MovedWithoutResize(Bounds(300, 100, 500, 300));
    const TVector3D topLeft = cam.GetRealPoint(0, 1, 0.5);
    // The camera compares these bounds with the last ones it was told. Had the move not been
    // reported, the left edge would seem to have travelled from 100 to 300 and the view would pan.
    cam.Resize(Bounds(300, 100, 500, 400), 500, 400);  // the bottom edge dragged down
    ExpectNear(cam.GetRealPoint(0, 1, 0.5), topLeft, 1e-9);
}

TEST_F(ViewCameraTest, ViewportLeavesOutTheButtonBarAndTheScrollBars) {
    using S = TBarSide;
    struct Row {
        const char* name;
        bool toolBar;
        S side;
        bool scroll;
        TViewport expected;  // x, y from the bottom left, width, height
    };
    // Bars and scroll bars are 18 pixels thick, and y counts from the bottom, so a bottom bar
    // raises the origin while a top bar just lowers the height. A scroll bar shares the strip of a
    // bar on its own side: with the bar at the bottom the height stays 282, but with it at the top
    // both are subtracted, giving 264.
    const Row rows[] = {
        {"bar at the bottom", true, S::Bottom, false, {0, 18, 400, 282}},
        {"bar at the bottom, scroll bars", true, S::Bottom, true, {0, 18, 382, 282}},
        {"bar at the top", true, S::Top, false, {0, 0, 400, 282}},
        {"bar at the top, scroll bars", true, S::Top, true, {0, 18, 382, 264}},
        {"bar on the left", true, S::Left, false, {18, 0, 382, 300}},
        {"bar on the left, scroll bars", true, S::Left, true, {18, 18, 364, 282}},
        {"bar on the right", true, S::Right, false, {0, 0, 382, 300}},
        {"bar on the right, scroll bars", true, S::Right, true, {0, 18, 382, 282}},
        {"no bar", false, S::Bottom, false, {0, 0, 400, 300}},
        {"no bar, scroll bars in the bottom panel", false, S::Bottom, true, {0, 18, 382, 282}},
        {"no bar, scroll bars on their own", false, S::Left, true, {0, 18, 382, 282}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TViewFrame f;
        f.ToolBar = r.toolBar;
        f.Side = r.side;
        f.ScrollBars = r.scroll;
        cam.UpdateViewport(400, 300, ViewportInsets(f));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(cam.FViewport[i], r.expected[i]) << "element " << i;
        // The aspect comes from what is left of the window, such as 382 / 264, and not from the
        // client size; otherwise pixels would stop being square.
        EXPECT_DOUBLE_EQ(cam.FViewOptions.Aspect, static_cast<double>(r.expected[2]) / r.expected[3]);
        EXPECT_EQ(cam.FViewOptions.VPPixelSize, r.expected[3]);
    }
}

TEST_F(ViewCameraTest, ScrollBarsPanTheViewAndRecordIt) {
    // A line is a tenth of the view height, times the aspect across.
    const double line = 20, across = line * 400.0 / 300.0;
    // The caller keeps the thumb's last position in this variable. The camera reads it to measure
    // a drag and writes the new position back.
    std::int32_t tag = ScrollStart;
    EXPECT_EQ(cam.HScrollBarScroll(scLineDown, 51, tag), 51);
    EXPECT_NEAR(cam.dx, across, 1e-9);
    EXPECT_EQ(cam.AS_Index, 0);
    // Dragging the thumb pans by its travel and is recorded at its release.
    EXPECT_EQ(cam.HScrollBarScroll(scTrack, 55, tag), 55);
    // The thumb went from 51 to 55, four lines on top of the one already made. No history entry is
    // added until the scroll ends.
    EXPECT_NEAR(cam.dx, 5 * across, 1e-9);
    EXPECT_EQ(cam.AS_Index, 0);
    EXPECT_EQ(cam.HScrollBarScroll(scEndScroll, 55, tag), 55);
    EXPECT_NEAR(cam.dx, 5 * across, 1e-9);
    EXPECT_EQ(cam.AS_Index, 1);
    EXPECT_EQ(cam.HScrollBarScroll(scPageUp, 45, tag), 45);
    // A page is ten lines, so 5 - 10 leaves -5, and the page is recorded at once.
    EXPECT_NEAR(cam.dx, -5 * across, 1e-9);
    EXPECT_EQ(tag, 45);
    // The ends put the thumb back and change nothing.
    EXPECT_EQ(cam.HScrollBarScroll(scTop, 0, tag), 45);
    EXPECT_NEAR(cam.dx, -5 * across, 1e-9);
    EXPECT_EQ(cam.AS_Index, 2);
    EXPECT_DOUBLE_EQ(cam.dy, 0);
    // The vertical bar moves the view up the screen, here the model Z of a front view.
    cam.AnimateRotation = false;
    cam.RotateToOrientation(voFront, 0, 0);
    const double dz = cam.dz;
    tag = ScrollStart;
    EXPECT_EQ(cam.VScrollBarScroll(scLineUp, 49, tag), 49);
    // Moving the thumb up raises the view, so the vertical positions run against Z: 49 gives one
    // line up, and the drag to 52 then takes three lines off, leaving -2.
    EXPECT_NEAR(cam.dz, dz + line, 1e-9);
    EXPECT_EQ(cam.VScrollBarScroll(scTrack, 52, tag), 52);
    EXPECT_NEAR(cam.dz, dz - 2 * line, 1e-9);
    EXPECT_EQ(cam.VScrollBarScroll(scPageDown, 62, tag), 62);
    EXPECT_NEAR(cam.dz, dz - 12 * line, 1e-9);
    // The thumb stops at the end of its range; the view goes on.
    tag = ScrollRange;
    EXPECT_EQ(cam.VScrollBarScroll(scLineDown, ScrollRange, tag), ScrollRange);
    EXPECT_NEAR(cam.dz, dz - 13 * line, 1e-9);
    // Undo goes back over the scrolls.
    const std::int32_t before = cam.AS_Index;
    cam.UndoChanges();
    EXPECT_EQ(cam.AS_Index, before - 1);
    // The previous entry was recorded by the page down at -12 lines, so undo takes back the single
    // line made at the end of the range.
    EXPECT_NEAR(cam.dz, dz - 12 * line, 1e-9);
}

TEST_F(ViewCameraTest, EmbeddedViewDoesNotPanOnResize) {
    // The same resize pans a view that is not embedded by 33.33 units.
    cam.IsEmbedded = true;
    cam.Resize(Bounds(100, 100, 500, 300), 500, 300);
    EXPECT_DOUBLE_EQ(cam.dx, 0);
    EXPECT_DOUBLE_EQ(cam.dy, 0);
}

TEST_F(ViewCameraTest, GridSnapPutsPlaneCoordinatesOnTheGridAndKeepsDepth) {
    cam.grid_size = 2;
    cam.grid_type = goFront;
    cam.AnimateRotation = false;
    cam.RotateToOrientation(voFront, 0, 0);
    const TVector3D P{3.1, 7, 4.9};
    // On a step of 2, x = 3.1 is 1.55 steps and goes to 4, and z = 4.9 is 2.45 steps and also goes
    // to 4. The front plane holds X and Z, so y passes through as depth.
    const TVector3D g = cam.SnapToGridPoint(P);
    EXPECT_DOUBLE_EQ(g.x, 4);
    EXPECT_DOUBLE_EQ(g.z, 4);
    EXPECT_NEAR(g.y, 7, 1e-12);
    // goView: the screen-plane coordinates on the grid, the depth of the point kept.
    cam.grid_type = goView;
    cam.FViewOrientation = voCustom;
    cam.Anglex = 30;
    cam.Angley = -40;
    cam.UpdateView();
    const TVector3D v = cam.SnapToGridPoint(P);
    // The snapped point need not have round model coordinates here. Its components along the
    // screen axes are multiples of the step.
    const double a = Vec3DDot(v, cam.FViewXVector), b = Vec3DDot(v, cam.FViewYVector);
    EXPECT_NEAR(a / 2, std::nearbyint(a / 2), 1e-9);
    EXPECT_NEAR(b / 2, std::nearbyint(b / 2), 1e-9);
    EXPECT_NEAR(Vec3DDot(v, cam.FViewVector), Vec3DDot(P, cam.FViewVector), 1e-9);
}

TEST_F(ViewCameraTest, FenceVolumesFromAScreenRectangle) {
    const TFenceVolume fv = cam.CalcFenceVolume(100, 50, 80, 60);
    ExpectNear(TVector3D{fv[0].a, fv[0].b, fv[0].c}, cam.FViewXVector);
    ExpectNear(TVector3D{fv[1].a, fv[1].b, fv[1].c}, Vec3DNegate(cam.FViewXVector));
    ExpectNear(TVector3D{fv[2].a, fv[2].b, fv[2].c}, cam.FViewYVector);
    ExpectNear(TVector3D{fv[3].a, fv[3].b, fv[3].c}, Vec3DNegate(cam.FViewYVector));
    // The planes' normals point inwards, so a point is inside when no signed distance is negative.
    // The parameter is generic because the fence and the frustum have different array types.
    auto inside = [](const auto& planes, const TVector3D& p) {
        for (const TPlane& pl : planes)
            if (PlaneSignedDistance(pl, p) < 0) return false;
        return true;
    };
    // The rectangle spans x from 100 to 180 and y from 50 to 110, so (140, 80) is its centre and x
    // = 300 is well outside.
    const TVector3D centre = cam.GetRealPoint(140, 80, 0.5), outside = cam.GetRealPoint(300, 80, 0.5);
    EXPECT_TRUE(inside(fv, centre));
    EXPECT_FALSE(inside(fv, outside));
    for (bool persp : {false, true}) {
        cam.SetPerspective(persp);
        const TFrustumVolume f = cam.FrustumByFence(100, 50, 80, 60);
        EXPECT_TRUE(inside(f, cam.GetRealPoint(140, 80, 0.5))) << persp;
        EXPECT_FALSE(inside(f, cam.GetRealPoint(300, 80, 0.5))) << persp;
    }
}

TEST_F(ViewCameraTest, ZoomByFenceCentresOnTheFenceAndIsRecorded) {
    TFence f;
    f.LeftTop = {10, 40, 0};
    f.RightTop = {50, 40, 0};
    f.LeftBottom = {10, 10, 0};
    f.RightBottom = {50, 10, 0};
    const double width = cam.vRight - cam.vLeft;
    cam.ZoomByFence(f);
    // The fence is 40 x 30, the view's own proportions, so its width becomes the view's width
    // exactly, and its centre (30, 25) becomes the target.
    EXPECT_NEAR(cam.vRight - cam.vLeft, 40, 1e-9 * width);
    EXPECT_DOUBLE_EQ(cam.dx, 30);
    EXPECT_DOUBLE_EQ(cam.dy, 25);
    EXPECT_EQ(cam.AS_Index, 0);
}

TEST_F(ViewCameraTest, NavigationCubeClickTurnsTheViewAndSkipsTheListener) {
    int downs = 0;
    cam.ViewMouseDown = [&](void*, TMouseButton, TShiftState, int, int, double, double, double) { ++downs; };
    cam.AnimateRotation = false;
    // The code of the cube part under the cursor is set by hand. While it names a part, the click
    // is used up by the turn; at -1 the same click goes on to the listener.
    cam.anz = 212;
    cam.MouseDown(mbLeft, {}, 30, 270);
    EXPECT_EQ(cam.FViewOrientation, voFront);
    EXPECT_TRUE(cam.nav_click);
    EXPECT_EQ(downs, 0);
    cam.anz = -1;
    cam.MouseDown(mbLeft, {}, 30, 270);
    EXPECT_EQ(downs, 1);
}

TEST(NaviCubeCodes, TableOfTargets) {
    struct Row {
        std::int32_t code;
        TViewOrientation o;
        double ax, ay;
    };
    const Row rows[] = {{113, voIso, 45, -45},   {122, voLeft, 90, -90},     {223, voTop, 0, 0},
                        {221, voBottom, 0, 180}, {331, voCustom, 225, -135}, {213, voCustom, 0, -45},
                        {1, voCustom, -45, 10},  {2, voCustom, 45, 10}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        TViewOrientation o;
        double ax = 0, ay = 0;
        // The current angles passed in are 0 and 10. Codes 1 and 2 turn relative to them, 45
        // degrees down or up in the first angle, and keep the second.
        ASSERT_TRUE(NaviCubeCodeTarget(r.code, 0, 10, o, ax, ay));
        EXPECT_EQ(o, r.o);
        if (r.o == voCustom) {
            EXPECT_DOUBLE_EQ(ax, r.ax);
            EXPECT_DOUBLE_EQ(ay, r.ay);
        }
    }
    TViewOrientation o;
    double ax = 0, ay = 0;
    // From -300 the turn gives -345, which is brought back by a full turn to 15.
    ASSERT_TRUE(NaviCubeCodeTarget(1, -300, 0, o, ax, ay));
    EXPECT_DOUBLE_EQ(ax, 15);
    EXPECT_FALSE(NaviCubeCodeTarget(222, 0, 0, o, ax, ay));
}

}  // namespace
}  // namespace cvp
