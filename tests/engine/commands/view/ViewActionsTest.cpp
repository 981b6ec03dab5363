// The view actions keyed in through the command manager, and the zoom window dragged in a view.
#include "engine/commands/support/CommandHarness.h"
#include "engine/commands/view/ViewPortCommands.h"

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

// Types command strings through KeyIn, or drags with MoveTo and DataPoint, and then reads what the
// fake views recorded: fits, undos, repaints, centres, fences. View() is the first view, and
// Second() supplies another when a test must tell an action on one view from an action on all. The
// recorded counters add up over a test, so checks either compare against a value taken beforehand
// or count every key-in so far. ZoomFenceRect is tested on its own as plain arithmetic, while the
// ZoomWindow test follows a whole command from its start to the restored prompt.
class ViewActionsTest : public CommandTest {
protected:
    // The base SetUp goes first because the registration and the parent size both need the
    // application it prepares. The fixed 1000 x 800 parent keeps window placement the same on
    // every run.
    void SetUp() override {
        CommandTest::SetUp();
        RegisterViewPortCommands(app().CommandManager());
        App->ViewsParentSize = [] { return std::pair<std::int32_t, std::int32_t>{1000, 800}; };
    }
    // Creates the second view on first use and returns the same one afterwards, so a test may call
    // it at any point.
    TCommandView& Second() {
        if (CommandViews.Made.size() < 2) App->CreateView(0, 0, 400, 300, 2, false);
        return *CommandViews.Made.at(1);
    }
};

TEST_F(ViewActionsTest, ActionsAddressOneViewOrAll) {
    AddLine({0, 0, 0}, {10, 5, 0});
    TCommandView& b = Second();
    struct Case {
        const char* keyIn;
        int fitsFirst, fitsSecond;
    };
    // The word all works in either case. A view that does not exist, a word that is no number and
    // a missing argument must each leave both views alone.
    const Case cases[] = {{"View Fit 1", 1, 0}, {"View Fit ALL", 1, 1}, {"View Fit all", 1, 1},
                          {"View Fit 9", 0, 0}, {"View Fit x", 0, 0},   {"View Fit", 0, 0}};
    for (const Case& c : cases) {
        const int a0 = View().Fits, b0 = b.Fits;
        KeyIn(c.keyIn);
        EXPECT_EQ(View().Fits - a0, c.fitsFirst) << c.keyIn;
        EXPECT_EQ(b.Fits - b0, c.fitsSecond) << c.keyIn;
    }
    // The line added above ends at x = 10, so a fitted Xmax from 10 up to, but not including, 11
    // allows a small margin and rules out a default range.
    EXPECT_GE(View().Fitted.Xmax, 10) << "fitted to the drawing's range";
    EXPECT_LT(View().Fitted.Xmax, 11);

    KeyIn("View DrawMode wireframe all");
    EXPECT_TRUE(View().Wireframe);
    EXPECT_TRUE(b.Wireframe);
    // Only view 2 is addressed, so the first view must keep the wireframe mode that the previous
    // key-in gave to both.
    KeyIn("View DrawMode Shaded 2");
    EXPECT_TRUE(View().Wireframe);
    EXPECT_FALSE(b.Wireframe);

    // Undo 1 and Undo all both reach the first view, giving 2, while the second gets only the
    // latter, giving 1. Redo 2 reaches the second view alone.
    KeyIn("View Undo 1");
    KeyIn("View Undo all");
    KeyIn("View Redo 2");
    EXPECT_EQ(View().ViewUndos, 2);
    EXPECT_EQ(b.ViewUndos, 1);
    EXPECT_EQ(b.ViewRedos, 1);

    const int repaints = b.Repaints;
    b.Visible = false;
    KeyIn("View Refresh all");
    EXPECT_EQ(b.Repaints, repaints) << "a hidden view is not repainted";
}

TEST_F(ViewActionsTest, SetCenterNeedsAViewAndAPoint) {
    // Only this key-in is complete. View 0, an unreadable point and a missing point must add no
    // centre, hence the single entry asserted before Centers[0] is read.
    KeyIn("View SetCenter 1 5,6,7");
    KeyIn("View SetCenter 0 1,1,1");
    KeyIn("View SetCenter 1 abc");
    KeyIn("View SetCenter 1");
    ASSERT_EQ(View().Centers.size(), 1u);
    EXPECT_EQ(View().Centers[0].x, 5);
    EXPECT_EQ(View().Centers[0].y, 6);
    EXPECT_EQ(View().Centers[0].z, 7);
}

TEST_F(ViewActionsTest, ViewWindowsAreCreatedShownHiddenAndDeleted) {
    int changes = 0;
    App->OnChangeViews = [&](TCADApplication&) { ++changes; };
    KeyIn("ViewWindow Create 2d");
    ASSERT_EQ(CommandViews.Made.size(), 2u);
    TCommandView& made = *CommandViews.Made[1];
    EXPECT_TRUE(made.ViewOptions().Mode2D);
    EXPECT_TRUE(made.IsVisible());
    EXPECT_EQ(made.Bounds().Right - made.Bounds().Left, 800);
    EXPECT_GT(changes, 0);

    KeyIn("ViewWindow Visibility 3");  // no view 3: made, then toggled
    IView* v3 = App->GetView(3);
    ASSERT_NE(v3, nullptr);
    EXPECT_FALSE(v3->IsVisible());
    KeyIn("ViewWindow Visibility 3 on");
    EXPECT_TRUE(v3->IsVisible());
    KeyIn("ViewWindow Visibility all off");
    EXPECT_FALSE(View().IsVisible());
    EXPECT_FALSE(v3->IsVisible());
    // A word other than on or off must not fall back to toggling: the views are hidden here, so a
    // toggle would show them.
    KeyIn("ViewWindow Visibility all maybe");
    EXPECT_FALSE(View().IsVisible());

    KeyIn("ViewWindow Delete 3");
    EXPECT_EQ(App->GetView(3), nullptr);
    KeyIn("ViewWindow Delete three");  // no number: nothing
    EXPECT_NE(App->GetView(1), nullptr);
    // The counter goes with the test; the application's closing changes the views again.
    App->OnChangeViews = nullptr;
}

TEST_F(ViewActionsTest, ArrangeAndGridLock) {
    TCommandView& b = Second();
    KeyIn("ViewWindow Arrange Horizontal");
    EXPECT_NE(View().Bounds().Left, b.Bounds().Left) << "side by side";
    EXPECT_EQ(View().Bounds().Top, b.Bounds().Top);
    // A copy, so that it still holds the horizontal layout after the next arrangement moves the
    // views.
    const TPixelRect before = View().Bounds();
    KeyIn("ViewWindow Arrange Diagonal");
    EXPECT_EQ(View().Bounds().Left, before.Left);

    const bool lock = App->AppSettings.GridLock;
    // Without a word the lock toggles, an unknown word leaves it alone, and on or off sets it
    // whatever it was. The on and off cases also check that the setting reaches the view's own
    // snap flag.
    KeyIn("GridLock");
    EXPECT_EQ(App->AppSettings.GridLock, !lock);
    KeyIn("GridLock maybe");
    EXPECT_EQ(App->AppSettings.GridLock, !lock);
    KeyIn("GridLock off");
    EXPECT_FALSE(App->AppSettings.GridLock);
    EXPECT_FALSE(View().TFakeView::SnapToGrid);
    KeyIn("GridLock ON");
    EXPECT_TRUE(App->AppSettings.GridLock);
    EXPECT_TRUE(View().TFakeView::SnapToGrid);

    // ShowMenu names no view in its key-in, so the listener's last view decides where the menu
    // opens.
    App->Listener().LastView = &b;
    KeyIn("ViewWindow ShowMenu");
    EXPECT_EQ(b.PopupMenus, 1);
}

TEST(ZoomFenceRect, GrowsToTheViewsAspectAboutItsMiddle) {
    struct Case {
        std::int32_t x0, y0, x1, y1;
        double aspect;
        TPixelRect expected;
    };
    // Aspect is width over height, and only the short side grows. For 100 x 10 at aspect 2 the
    // height must be 50: the missing 40 is split 20 and 20, giving -20 to 30. For 5 x 2 at aspect
    // 1, 3 are missing: half, 1.5, rounds to 2, so the bottom is 2 + 2 = 4 and the top 4 - 5 = -1.
    const Case cases[] = {
        {0, 0, 100, 10, 2, {0, -20, 100, 30}},   // flat: taller about the middle
        {0, 0, 10, 100, 2, {-95, 0, 105, 100}},  // tall: wider about the middle
        {100, 10, 0, 0, 2, {0, -20, 100, 30}},   // corners in any order
        {5, 5, 5, 5, 1, {5, 4, 6, 5}},           // nothing dragged: one pixel
        {0, 0, 5, 2, 1, {0, -1, 5, 4}},          // half a pixel rounds to even: 1.5 gives 2
        {0, 0, 5, 4, 1, {0, -1, 5, 4}},          // 0.5 gives 0
    };
    for (const Case& c : cases) {
        const TPixelRect r = ZoomFenceRect(c.x0, c.y0, c.x1, c.y1, c.aspect);
        EXPECT_EQ(r.Left, c.expected.Left) << c.x1 << "," << c.y1;
        EXPECT_EQ(r.Top, c.expected.Top) << c.x1 << "," << c.y1;
        EXPECT_EQ(r.Right, c.expected.Right) << c.x1 << "," << c.y1;
        EXPECT_EQ(r.Bottom, c.expected.Bottom) << c.x1 << "," << c.y1;
    }
}

TEST_F(ViewActionsTest, ZoomWindowZoomsToEachRectangleAndGivesThePromptBack) {
    // Recognisable texts set before the command starts, so the end of the test can tell a restored
    // prompt from an empty one.
    App->Listener().ACDescription = "Выбор";
    App->Listener().ACPromptMessage = "Укажите элемент";
    // A square view makes the 100 x 50 pixel drag below grow in height only.
    View().ViewOptions().Aspect = 1;
    KeyIn("View ZoomWindow");
    auto* zoom = RunningAs<TZoomWindowCommand>("View ZoomWindow");
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(Prompt(), "Укажите начальную точку");
    EXPECT_EQ(App->CommandManager().GetCursor(), 7);

    MoveTo({1, -1, 0});
    GLRecorder cross;
    {
        GLScope scope(cross);
        App->Listener().DynamicDrawEvent(&View());
    }
    EXPECT_EQ(cross.Count("Vertex3d"), 4) << "the cross-hair before the first corner";

    DataPoint({0, 0, 0});
    EXPECT_TRUE(zoom->IsStarted());
    EXPECT_EQ(Prompt(), "Укажите противоположную точку");
    MoveTo({10, -5, 0});
    {
        GLRecorder gl;
        GLScope scope(gl);
        App->Listener().DynamicDrawEvent(&View());
    }
    // Two draw events have run by now but the count is one: the cross-hair stage draws no fence.
    EXPECT_EQ(View().FenceOverlays, 1);
    DataPoint({10, -5, 0});
    ASSERT_EQ(View().ZoomFences.size(), 1u);
    const TFence& f = View().ZoomFences[0];
    // 100 x 50 pixels grown to 100 x 100 about the middle: model y from 2.5 down to -7.5.
    EXPECT_NEAR(f.LeftTop.x, 0, 1e-9);
    // Ten pixels make one model unit here. The drag's middle is at y = -2.5 and half of 100 pixels
    // is 5 units, so the edges are -2.5 + 5 = 2.5 and -2.5 - 5 = -7.5.
    EXPECT_NEAR(f.LeftTop.y, 2.5, 1e-9);
    EXPECT_NEAR(f.RightBottom.x, 10, 1e-9);
    EXPECT_NEAR(f.RightBottom.y, -7.5, 1e-9);
    // The command keeps running after a zoom and waits for another first corner; only the
    // rectangle in progress has ended.
    EXPECT_FALSE(zoom->IsStarted());
    EXPECT_EQ(Prompt(), "Укажите начальную точку");

    DataPoint({0, 0, 0});
    ResetClick();
    EXPECT_FALSE(zoom->IsStarted()) << "a reset while dragging drops the rectangle";
    EXPECT_NE(Running("View ZoomWindow"), nullptr);
    // With no rectangle in progress, a reset ends the command itself, which must hand back the
    // cursor, description and prompt.
    ResetClick();
    EXPECT_EQ(Running("View ZoomWindow"), nullptr);
    EXPECT_EQ(App->CommandManager().GetCursor(), 0);
    EXPECT_EQ(App->Listener().ACDescription, "Выбор");
    EXPECT_EQ(Prompt(), "Укажите элемент");
}

// A view action without its view word addresses nothing: the information line says what is
// missing; with the word it says nothing.
TEST_F(ViewActionsTest, WithoutAViewNumberTheInformationLineSaysSo) {
    std::vector<std::string> infos;
    app().CommandManager().OnChangeInfoMessage = [&infos](const std::string& t) { infos.push_back(t); };
    const std::string missing = "Не указан номер видового окна (1 … 8 или all)";
    const struct {
        const char* keyIn;
        bool told;
    } cases[] = {{"View Fit", true},         {"View FitSelection", true},
                 {"View Refresh", true},     {"View Undo", true},
                 {"View Redo", true},        {"View DrawMode Shaded", true},
                 {"View Fit 1", false},      {"View DrawMode Shaded 1", false},
                 {"View Refresh all", false}};
    for (const auto& c : cases) {
        infos.clear();
        const int fits = View().Fits;
        KeyIn(c.keyIn);
        // Comparing the whole list also catches a message given twice, which a search for the text
        // would miss.
        EXPECT_EQ(infos, c.told ? std::vector<std::string>{missing} : std::vector<std::string>{}) << c.keyIn;
        if (c.told) {
            EXPECT_EQ(View().Fits, fits) << c.keyIn;
        }
    }
    // The callback refers to the local list, so it must be removed before that list is destroyed.
    app().CommandManager().OnChangeInfoMessage = nullptr;
}

}  // namespace
}  // namespace cvp::test
