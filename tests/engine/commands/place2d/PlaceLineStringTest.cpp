// The fill settings panel and the polyline, rectangle and polygon placement commands, driven
// point by point.
#include "engine/commands/place2d/FormFillSettings.h"
#include "engine/commands/place2d/PlaceLineStringCommand.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLLineString.h"
#include "engine/elements/PLShape.h"
#include "engine/commands/place2d/Place2DSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>

namespace cvp::test {
namespace {

// --- fill settings panel ------------------------------------------------------------------------

class FillSettingsTest : public Place2DTest {
protected:
    // A command that counts the notices of changed graphic attributes.
    struct TCounting : TPLCommand {
        // The handler captures this, so the object must keep its address for as long as it can be
        // notified. It lives on the heap, and only the owning pointer is moved.
        TCounting() {
            FPriority = cpLow;
            Events().OnChangeGraphicAttributes = [this] { ++Changes; };
        }
        int Changes = 0;
    };
    // Registers a counting command and returns a reference to it. The raw pointer is taken before
    // the move because c is empty afterwards; the reference is good only while the registered
    // command lives.
    TCounting& Counter() {
        auto c = std::make_unique<TCounting>();
        TCounting* p = c.get();
        app().Listener().AddCommand(std::move(c), nullptr);
        return *p;
    }
};

TEST_F(FillSettingsTest, FillTypeDecidesTheColourControlsAndRefreshesTheColourValue) {
    TCounting& counter = Counter();
    app().GAttributes.FillColor = 4;
    // A value set from outside, which the panel must replace. It is written again before each
    // close-up below, so a row cannot pass on the colour left by the row before it.
    app().GAttributes.FillColorValue = {9, 9, 9, 9};
    TFillPanelHost host;
    TFillSettingsForm& f = host.Adopt();
    EXPECT_EQ(f.ColorDescription(), "4");
    EXPECT_EQ(f.ShownColor(), TFillSettingsForm::ColorTable()[4]);
    const struct {
        int index;
        // Index 2 comes twice to cover a list closed without a change, and the final 0 checks that
        // the colour controls go back to disabled after having been enabled.
        bool enabled;
    } cases[] = {{0, false}, {1, false}, {2, true}, {2, true}, {0, false}};
    // Counts from zero although the form has already been adopted, so adopting must raise no
    // notice. Each close-up then adds exactly one, which makes five after the last row.
    int changes = 0;
    for (const auto& c : cases) {
        app().GAttributes.FillColorValue = {9, 9, 9, 9};
        f.FillTypeCloseUp(c.index);
        EXPECT_EQ(f.ColorControlsEnabled(), c.enabled) << c.index;
        EXPECT_EQ(app().GAttributes.FillType, static_cast<TFillType>(c.index));
        // Closing the list, changed or not, takes the colour value of the index and tells the commands.
        EXPECT_EQ(app().GAttributes.FillColorValue, TFillSettingsForm::ColorTable()[4]);
        EXPECT_EQ(counter.Changes, ++changes);
    }
}

TEST_F(FillSettingsTest, PickingAColourSetsIndexValueAndBoxAtOnce) {
    TCounting& counter = Counter();
    TFillPanelHost host;
    TFillSettingsForm& f = host.Adopt();
    f.FillTypeCloseUp(2);
    // Closing the list above has already raised a notice, so the pick is measured against this
    // count and not against zero.
    const int before = counter.Changes;
    // The result tells whether the press opened the popup: true here, false for the second press
    // below, which finds it still open.
    ASSERT_TRUE(f.ColorBoxMouseDown());
    f.PopupShown();
    EXPECT_EQ(f.PopupMarker(), "in");
    f.ColorBoxMouseLeave();
    EXPECT_EQ(f.PopupMarker(), "out");
    EXPECT_FALSE(f.ColorBoxMouseDown()) << "a press while the popup is open only clears the marker";
    EXPECT_EQ(f.PopupMarker(), "");
    f.ColorBoxMouseEnter();
    EXPECT_EQ(f.PopupMarker(), "") << "the marker is not set without a popup";
    // Picked while the popup is still open. Index, shown colour and colour value change together,
    // the popup closes, and the commands get one notice for the whole pick, not one for each
    // value.
    f.PickFillColor(17);
    EXPECT_EQ(app().GAttributes.FillColor, 17);
    EXPECT_EQ(f.ColorDescription(), "17");
    EXPECT_EQ(f.ShownColor(), TFillSettingsForm::ColorTable()[17]);
    EXPECT_EQ(app().GAttributes.FillColorValue, TFillSettingsForm::ColorTable()[17]);
    EXPECT_FALSE(f.PopupOpen());
    EXPECT_EQ(counter.Changes, before + 1);
}

TEST_F(FillSettingsTest, OneInstanceMovesToTheLatestHostAndGoesWithIt) {
    auto first = std::make_unique<TFillPanelHost>();
    // Kept as a plain pointer to compare identities: the second host must receive this very
    // instance, not a new form with the same settings.
    TFillSettingsForm* f = &first->Adopt();
    {
        // The inner scope ends this host's life before the last check. It holds the form by then,
        // so the form must go with it and FillSettingsForm() must return null.
        TFillPanelHost second;
        EXPECT_EQ(&second.Adopt(), f);
        EXPECT_TRUE(second.HoldsForm());
        EXPECT_FALSE(first->HoldsForm());
        first.reset();  // the host it left keeps nothing
        EXPECT_EQ(FillSettingsForm(), f);
    }
    EXPECT_EQ(FillSettingsForm(), nullptr);
}

// --- polyline -----------------------------------------------------------------------------------

class PolylineTest : public Place2DTest {
protected:
    // Looks the command up afresh on each call, because a key-in or an idle reset can replace or
    // end it. Do not keep the reference across those steps. Precondition: a polyline command is
    // active.
    TPlaceLineString& Cmd() {
        auto* c = ActiveAs<TPlaceLineString>();
        EXPECT_NE(c, nullptr);
        return *c;
    }
};

// Joined vertices become one element, a line for two and a polyline for more. Unjoined vertices
// become a line for each neighbouring pair: five clicks give 4 lines, yet the journal holds a
// single entry, so a single undo removes them all.
TEST_F(PolylineTest, ResetFinishesTheElementByJoiningAndVertexCount) {
    const std::vector<TVector3D> pts{{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}, {0, 10, 0}};
    const struct {
        bool join;
        int vertices;
        std::string op;
        std::size_t elements;
        const char* kind;
    } cases[] = {
        {true, 2, "Создание отрезка", 1, "Line"},           {true, 3, "Создание ломаной линии", 1, "Polyline"},
        {true, 5, "Создание ломаной линии", 1, "Polyline"}, {false, 2, "Создание отрезка", 1, "Line"},
        {false, 5, "Создание отрезка", 4, "Line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.vertices) + (c.join ? " joined" : " separate"));
        KeyIn("Place Polyline");
        ASSERT_NE(ActiveAs<TPlaceLineString>(), nullptr);
        // The joining box keeps its state from the previous run, and JoinClick is called only
        // where that state differs from what the row wants.
        if (Cmd().Panel().JoinChB.Checked != c.join) Cmd().JoinClick(c.join);
        for (int i = 0; i < c.vertices; ++i) DataPoint(pts[static_cast<std::size_t>(i)]);
        ResetClick();
        EXPECT_EQ(UndoJournal(), std::vector<std::string>{c.op});
        const auto els = Elements();
        ASSERT_EQ(els.size(), c.elements);
        std::vector<TVector3D> got;
        for (std::size_t i = 0; i < els.size(); ++i) {
            EXPECT_STREQ(els[i]->KindWord(), c.kind);
            const auto v = VerticesOf(els[i]);
            if (c.join)
                got = v;
            else {
                ExpectPoints(v, {pts[i], pts[i + 1]});
            }
        }
        if (c.join) ExpectPoints(got, std::vector<TVector3D>(pts.begin(), pts.begin() + c.vertices));
        EXPECT_EQ(Prompt(), "Укажите начальную вершину");
        Undo();  // one operation takes all of them back
        EXPECT_TRUE(Elements().empty());
        ResetClick();  // the reset while idle ends the command
        EXPECT_EQ(ActiveAs<TPlaceLineString>(), nullptr);
    }
}

// A run of lines whose second registration throws is taken back whole: the first line goes
// again, the history (the redo step of an earlier line included) is as before and no operation
// is left open.
TEST_F(PolylineTest, ARunOfLinesThatFailsHalfWayIsTakenBackWhole) {
    // Makes a line and undoes it, which leaves an empty drawing with one redo step. That step is
    // what a careless rollback would lose, since a new operation normally discards the redo
    // history.
    KeyIn("Place Polyline");
    DataPoint({0, 20, 0});
    DataPoint({10, 20, 0});
    ResetClick();
    Undo();
    const std::string before = Saved();
    {
        // Set to fail on the second registration. The block ends its life before the Redo below,
        // which has to register an element again.
        TFaultyDrawing fault(Drawing(), TFaultyDrawing::Registration, 2);
        if (ActiveAs<TPlaceLineString>() == nullptr) KeyIn("Place Polyline");
        // Joining must be off here: three points then give two lines and so a second registration
        // to fail. Joined, they would give a single polyline and the fault would not be reached.
        Cmd().JoinClick(false);
        for (const TVector3D& p : {TVector3D{0, 0, 0}, TVector3D{10, 0, 0}, TVector3D{10, 5, 0}}) DataPoint(p);
        ResetClick();
        EXPECT_TRUE(fault.Thrown());
        EXPECT_EQ(fault.Opened(), fault.Closed()) << "an operation is left open";
    }
    EXPECT_TRUE(Elements().empty());
    EXPECT_EQ(Saved(), before);
    EXPECT_TRUE(UndoJournal().empty());
    EXPECT_EQ(Drawing().History().RedoDepth(), 1);
    // Proves that the surviving redo step is still usable and belongs to the line drawn at y = 20,
    // not to the failed run.
    Redo();
    EXPECT_EQ(UndoJournal(), std::vector<std::string>{"Создание отрезка"});
    EXPECT_EQ(Elements().size(), 1u);
}

// One vertex does not make an element, so the reset drops it without opening an entry in the
// journal. The command returns to its idle state, with the first prompt and the idle cursor, and
// does not end.
TEST_F(PolylineTest, ASingleVertexCreatesNothingAndTheDrawingStaysAsItWas) {
    KeyIn("Place Polyline");
    DataPoint({1, 1, 0});
    // Moves the pointer away from the vertex first, so that the reset also has to clear what is
    // drawn while the pointer moves. The dynamic list must be empty afterwards.
    MoveTo({5, 5, 0});
    ResetClick();
    EXPECT_TRUE(Elements().empty());
    EXPECT_TRUE(UndoJournal().empty());
    EXPECT_EQ(app().CommandManager().DynamicListCount(), 0);
    ASSERT_NE(ActiveAs<TPlaceLineString>(), nullptr) << "the command waits for the next element";
    EXPECT_EQ(Prompt(), "Укажите начальную вершину");
    EXPECT_EQ(app().CommandManager().GetCursor(), PlaceIdleCursor);
}

// Follows the closing state as the pointer comes and goes. Closing becomes possible with three
// vertices and the pointer on the first one, and the fill panel is shown for just as long as that
// holds.
TEST_F(PolylineTest, ClosingOnTheFirstVertexMakesAFilledShape) {
    app().GAttributes.FillType = TFillType::Outline;
    app().GAttributes.FillColor = 3;
    KeyIn("Place Polyline");
    DataPoint({0, 0, 0});
    DataPoint({10, 0, 0});
    MoveTo({0, 0, 0});
    EXPECT_FALSE(Cmd().Panel().ClosureChB.Enabled) << "closing needs three vertices";
    DataPoint({10, 10, 0});
    EXPECT_FALSE(Cmd().Panel().FillHost.Visible());
    // The pointer need not hit the vertex exactly. An offset of 0.000001 still counts as on it,
    // while 0.0001 further down does not, so the tolerance lies between the two.
    MoveTo({0.000001, 0, 0});
    EXPECT_TRUE(Cmd().Panel().ClosureChB.Enabled);
    EXPECT_TRUE(Cmd().ClosureAcceptWaiting());
    EXPECT_TRUE(Cmd().Panel().FillHost.Visible());
    ASSERT_NE(FillSettingsForm(), nullptr);
    EXPECT_TRUE(Cmd().Panel().FillHost.HoldsForm());
    MoveTo({0.0001, 0, 0});  // off the first vertex again
    EXPECT_FALSE(Cmd().ClosureAcceptWaiting());
    EXPECT_FALSE(Cmd().Panel().FillHost.Visible());
    MoveTo({0, 0, 0});
    // The closing click finishes the element without a reset. It is not stored as a vertex: four
    // clicks give a shape of three points, which takes its fill type and colour from the current
    // attributes.
    DataPoint({0, 0, 0});
    EXPECT_EQ(UndoJournal(), std::vector<std::string>{"Создание контура"});
    auto* s = Only<TPLShape>();
    ASSERT_NE(s, nullptr);
    ExpectPoints(VerticesOf(s), {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    EXPECT_EQ(s->Fill(), TFillType::Outline);
    EXPECT_EQ(s->FillColor(), 3);
}

// With the closure box off, a click on the first vertex is an ordinary one, and the result is an
// open polyline whose fourth point equals its first. With joining off, separate lines cannot form
// a contour, so the box itself is disabled.
TEST_F(PolylineTest, ClosingNeedsJoiningAndTheClosureBox) {
    KeyIn("Place Polyline");
    Cmd().ClosureClick(false);
    for (const TVector3D& p : {TVector3D{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}) DataPoint(p);
    MoveTo({0, 0, 0});
    EXPECT_FALSE(Cmd().ClosureAcceptWaiting());
    DataPoint({0, 0, 0});  // a fourth vertex, not a closing
    ResetClick();
    ASSERT_NE(Only<TPLLineString>(), nullptr);
    EXPECT_EQ(VerticesOf(Elements()[0]).size(), 4u);
    KeyIn("Place Polyline");
    Cmd().JoinClick(false);
    EXPECT_FALSE(Cmd().Panel().ClosureChB.Enabled);
    EXPECT_FALSE(Cmd().Panel().FillHost.Visible());
}

// While vertices are pending, undo belongs to the command and takes the latest one. The drawing's
// own history is touched only when none are left, so the line finished at the start must survive
// four undos.
TEST_F(PolylineTest, UndoTakesBackVerticesOneByOneThenLeavesItToTheDrawing) {
    KeyIn("Place Polyline");
    DataPoint({50, 50, 0});
    DataPoint({60, 50, 0});
    ResetClick();
    ASSERT_EQ(UndoJournal(), std::vector<std::string>{"Создание отрезка"});
    for (const TVector3D& p : {TVector3D{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}) DataPoint(p);
    // State after each undo, starting from four vertices. Three left still make a polyline, two a
    // plain line, and one leaves no element under construction. The rubber band starts from the
    // last vertex that remains.
    const struct {
        int left;
        const char* kind;  // the element under construction
        TVector3D rubberStart;
    } steps[] = {{3, "Polyline", {10, 10, 0}}, {2, "Line", {10, 0, 0}}, {1, nullptr, {0, 0, 0}}};
    for (const auto& s : steps) {
        Undo();
        EXPECT_EQ(Cmd().PointsNumber(), s.left);
        if (s.kind) {
            ASSERT_NE(Cmd().TempElement(), nullptr);
            EXPECT_STREQ(Cmd().TempElement()->KindWord(), s.kind);
            EXPECT_EQ(static_cast<int>(VerticesOf(Cmd().TempElement()).size()), s.left);
        } else {
            EXPECT_EQ(Cmd().TempElement(), nullptr);
        }
        EXPECT_EQ(Cmd().RubberBand().StartPoint(), s.rubberStart);
    }
    Undo();  // the last vertex: back to the start, nothing made
    EXPECT_EQ(Cmd().PointsNumber(), 0);
    EXPECT_FALSE(Cmd().Started());
    EXPECT_EQ(Prompt(), "Укажите начальную вершину");
    EXPECT_EQ(Elements().size(), 1u);
    DataPoint({1, 1, 0});  // the next click is a first vertex again
    EXPECT_EQ(Cmd().PointsNumber(), 1);
    // Drops the single pending vertex. Without this reset the next undo would take that vertex and
    // leave the finished line in the drawing.
    ResetClick();
    Undo();  // nothing under way: the drawing's own undo takes the first line back
    EXPECT_TRUE(Elements().empty());
    EXPECT_TRUE(UndoJournal().empty());
}

// The aid moves its origin to the latest vertex and lays its X axis along the latest segment.
// Turning on data points is switched on with the first vertex and must be off again once the
// element is finished.
TEST_F(PolylineTest, TheDrawingAidTurnsWithTheSegmentsAndBackOnUndo) {
    TDrawAssistant& da = StartDrawAid();
    KeyIn("Place Polyline");
    DataPoint({0, 0, 0});
    EXPECT_TRUE(da.RotateOnDP());
    DataPoint({10, 0, 0});
    DataPoint({10, 10, 0});
    DataPoint({0, 10, 0});
    // Takes back {0, 10, 0}. The last segment is then {10, 0, 0} to {10, 10, 0}, so the X axis
    // must be (0, 1); left unturned it would still be (-1, 0), along the removed segment.
    Undo();
    EXPECT_EQ(da.Origin(), (TVector3D{10, 10, 0}));
    EXPECT_NEAR(da.Axe_X().x, 0, 1e-9);
    EXPECT_NEAR(da.Axe_X().y, 1, 1e-9);
    ResetClick();
    EXPECT_FALSE(da.RotateOnDP());
    ASSERT_NE(Only<TPLLineString>(), nullptr);
    ExpectPoints(VerticesOf(Elements()[0]), {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
}

TEST_F(PolylineTest, AVertexSnapsToTheEndOfALine) {
    // Its end at {20, 0, 0} lies about 0.28 from the tentative point {19.8, 0.2, 0}. The new line
    // must start exactly at that end and not at the clicked position.
    AddLine({0, 0, 0}, {20, 0, 0});
    KeyIn("Snap KeyPoint");
    KeyIn("Place Polyline");
    Tentative({19.8, 0.2, 0});  // snaps to the line's end; the data point accepts it
    DataPoint({19.8, 0.2, 0});
    MoveTo({20, 10, 0});
    DataPoint({20, 10, 0});
    ResetClick();
    const auto els = Elements();
    ASSERT_EQ(els.size(), 2u);
    // Element 0 is the line added as the snap target; the placed one follows it.
    ExpectPoints(VerticesOf(els[1]), {{20, 0, 0}, {20, 10, 0}});
}

TEST_F(PolylineTest, SettingsCarryOverToTheNextRun) {
    KeyIn("Place Polyline");
    Cmd().JoinClick(false);
    Cmd().ClosureClick(false);
    // No vertex is pending, so this reset ends the command. The next key-in starts a new run,
    // which must find both boxes as they were left.
    ResetClick();
    KeyIn("Place Polyline");
    EXPECT_FALSE(Cmd().Panel().JoinChB.Checked);
    EXPECT_FALSE(Cmd().Panel().ClosureChB.Checked);
    app().Listener().CommandChangeModeEvent();  // the mode key flips joining
    EXPECT_TRUE(Cmd().Panel().JoinChB.Checked);
}

// --- rectangle ----------------------------------------------------------------------------------

class RectangleTest : public Place2DTest {
protected:
    TPlaceRectangle& Cmd() {
        auto* c = ActiveAs<TPlaceRectangle>();
        EXPECT_NE(c, nullptr);
        return *c;
    }
};

// Checks the order of the corners as well as their positions. The outline starts at the first
// click and goes along the X axis in force, taken from the view or from the drawing aid while it
// runs. With the aid turned by 90 degrees, the second corner of the 4 by 3 rectangle is therefore
// {0, 3, 0} and not {4, 0, 0}.
TEST_F(RectangleTest, CornersAndTurnedEdgesByViewAndDrawingAid) {
    const std::array<TVector3D, 3> top{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // Rows are the view's X axis, Y axis and normal. World Z is up on this view, and the normal is
    // -Y because X cross Y gives (0, -1, 0).
    const std::array<TVector3D, 3> front{{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}};
    const struct {
        const char* name;
        int method;
        std::array<TVector3D, 3> view;
        double aidAngle;  // 0: no drawing aid
        std::vector<TVector3D> clicks;
        // For the turned method the third click counts only by its distance from the first edge.
        // With the edge {0, 0, 0} to {3, 3, 0} and the click {0, 5, 0}, the part at right angles
        // is {-2.5, 2.5, 0}; added to both ends, it gives {0.5, 5.5, 0} and {-2.5, 2.5, 0}. A
        // click on the line of the edge gives zero width and is still placed.
        std::vector<TVector3D> want;
    } cases[] = {
        {"top", 0, top, 0, {{0, 0, 0}, {4, 3, 0}}, {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}}},
        {"top reversed", 0, top, 0, {{4, 3, 0}, {0, 0, 0}}, {{4, 3, 0}, {0, 3, 0}, {0, 0, 0}, {4, 0, 0}}},
        {"front", 0, front, 0, {{0, 0, 0}, {4, 0, 3}}, {{0, 0, 0}, {4, 0, 0}, {4, 0, 3}, {0, 0, 3}}},
        {"turned", 1, top, 0, {{0, 0, 0}, {3, 3, 0}, {0, 5, 0}}, {{0, 0, 0}, {3, 3, 0}, {0.5, 5.5, 0}, {-2.5, 2.5, 0}}},
        {"turned, zero width",
         1,
         top,
         0,
         {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}},
         {{0, 0, 0}, {4, 0, 0}, {4, 0, 0}, {0, 0, 0}}},
        {"turned front", 1, front, 0, {{0, 0, 0}, {4, 0, 0}, {1, 0, 2}}, {{0, 0, 0}, {4, 0, 0}, {4, 0, 2}, {0, 0, 2}}},
        // The drawing aid keeps its frame once it has run, so its cases come last.
        {"aid turned 90", 0, top, 90, {{0, 0, 0}, {4, 3, 0}}, {{0, 0, 0}, {0, 3, 0}, {4, 3, 0}, {4, 0, 0}}},
        {"turned, aid turned 45",
         1,
         top,
         45,
         {{0, 0, 0}, {3, 3, 0}, {0, 5, 0}},
         {{0, 0, 0}, {3, 3, 0}, {0.5, 5.5, 0}, {-2.5, 2.5, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        View().Axes = c.view;
        if (c.aidAngle != 0) StartDrawAid(c.aidAngle);
        KeyIn("Place Rectangle");
        Cmd().MethodCloseUp(c.method);
        for (const TVector3D& p : c.clicks) {
            MoveTo(p);
            DataPoint(p);
        }
        auto* s = Only<TPLShape>();
        ASSERT_NE(s, nullptr);
        ExpectPoints(VerticesOf(s), c.want, 1e-5);
        EXPECT_EQ(UndoJournal(), std::vector<std::string>{"Создание прямоугольника"});
        // Empties the drawing, so that the next case finds a single shape and a single journal
        // entry. The reset after it ends the idle command.
        Undo();
        ResetClick();
        // Switches the aid off, so that a later case works with it only if it starts it again. The
        // cast gives null in the cases that ran without an aid.
        if (auto* da = dynamic_cast<TDrawAssistant*>(app().DrawAssistant())) da->Deactivate();
    }
}

// A second corner on top of the first is not accepted and the command goes on waiting. Changing
// the method throws away the corner already given, including what was drawn for it in the dynamic
// list.
TEST_F(RectangleTest, ACloseSecondCornerIsIgnoredAndAMethodChangeDiscards) {
    KeyIn("Place Rectangle");
    DataPoint({1, 1, 0});
    DataPoint({1, 1, 0});
    EXPECT_TRUE(Cmd().Started());
    EXPECT_TRUE(Elements().empty());
    Cmd().MethodCloseUp(1);
    EXPECT_FALSE(Cmd().Started());
    EXPECT_EQ(Prompt(), "Укажите начальную точку");
    EXPECT_EQ(app().CommandManager().DynamicListCount(), 0);
    DataPoint({0, 0, 0});
    // The same reset has two meanings: with a corner pending it abandons the rectangle, and with
    // none pending, as in the next one below, it ends the command.
    ResetClick();  // abandoned: nothing made, the command stays
    EXPECT_TRUE(Elements().empty());
    EXPECT_TRUE(UndoJournal().empty());
    ASSERT_NE(ActiveAs<TPlaceRectangle>(), nullptr);
    ResetClick();
    EXPECT_EQ(ActiveAs<TPlaceRectangle>(), nullptr);
}

// The steps of each method, click by click (no click: a reset): the step and the prompt after
// each and the rectangles placed by then. A point on the first corner is no step.
TEST_F(RectangleTest, EachMethodWalksThroughItsCorners) {
    using S = TRectangleStep;
    const char* start = "Укажите начальную точку";
    struct TRow {
        // An empty value stands for a reset instead of a click.
        std::optional<TVector3D> click;
        S step;
        const char* prompt;
        // Counted from the start of the case, because the rectangles of earlier cases are not
        // undone and stay in the drawing.
        std::size_t placed;
    };
    const struct {
        const char* name;
        int method;
        // In the turned rows the repeated {0, 0, 0} is refused at the third step because it
        // coincides with the first corner, not because the width would be zero: a point further
        // along the edge is accepted.
        std::vector<TRow> rows;
    } cases[] = {
        {"orthogonal",
         0,
         {{TVector3D{0, 0, 0}, S::SecondPoint, "Укажите противоположную точку", 0},
          {TVector3D{0, 0, 0}, S::SecondPoint, "Укажите противоположную точку", 0},
          {TVector3D{4, 3, 0}, S::FirstPoint, start, 1}}},
        {"turned",
         1,
         {{TVector3D{0, 0, 0}, S::SecondPoint, "Укажите длину элемента и направление оси X", 0},
          {TVector3D{3, 3, 0}, S::ThirdPoint, "Укажите ширину элемента и направление оси Y", 0},
          {TVector3D{0, 0, 0}, S::ThirdPoint, "Укажите ширину элемента и направление оси Y", 0},
          {TVector3D{0, 5, 0}, S::FirstPoint, start, 1}}},
        {"turned, abandoned",
         1,
         {{TVector3D{0, 0, 0}, S::SecondPoint, "Укажите длину элемента и направление оси X", 0},
          {TVector3D{3, 3, 0}, S::ThirdPoint, "Укажите ширину элемента и направление оси Y", 0},
          {std::nullopt, S::FirstPoint, start, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = Elements().size();
        KeyIn("Place Rectangle");
        Cmd().MethodCloseUp(c.method);
        EXPECT_EQ(Cmd().Step(), S::FirstPoint);
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const TRow& r = c.rows[i];
            ClickOrReset(r.click);
            EXPECT_EQ(Cmd().Step(), r.step) << "after row " << i;
            EXPECT_EQ(Prompt(), r.prompt) << "after row " << i;
            EXPECT_EQ(Elements().size(), before + r.placed) << "after row " << i;
        }
        ResetClick();
        EXPECT_EQ(ActiveAs<TPlaceRectangle>(), nullptr);
    }
}

// Starting the command is enough to create the fill form and show it, with no vertices needed
// first. The type chosen there, index 1, must reach the shape placed afterwards.
TEST_F(RectangleTest, TakesTheFillSettings) {
    KeyIn("Place Rectangle");
    ASSERT_NE(FillSettingsForm(), nullptr);
    EXPECT_TRUE(Cmd().Panel().FillHost.Visible());
    FillSettingsForm()->FillTypeCloseUp(1);
    DataPoint({0, 0, 0});
    DataPoint({2, 2, 0});
    auto* s = Only<TPLShape>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Fill(), TFillType::Opaque);
}

// --- polygon ------------------------------------------------------------------------------------

TEST(RegularPolygonVertices, ByMethod) {
    // Distance from centre to corner of a hexagon whose sides lie at distance 1 from the centre: 1
    // / cos 30° is about 1.1547.
    const double c30 = 1 / std::cos(std::numbers::pi / 6);
    const struct {
        const char* name;
        TPolygonMethod method;
        int sides;
        // Zero means that the size comes from the two points: {1, 1, 0} to {3, 1, 0} gives radius
        // 2. Otherwise the second point gives just the direction, so radius 10 towards {0, 2, 0}
        // puts a corner at {0, 10, 0}. The side method takes the side itself from the two points.
        double radius;
        TVector3D p0, p, n;
        // The corners run counter-clockwise about the normal and end at the second point's corner.
        // For the side method the last two are the points themselves. For the circumscribed
        // hexagon the direction meets the middle of a side, so the corners next to it lie at -30
        // and +30 degrees and the list starts at 90.
        std::vector<TVector3D> want;
    } cases[] = {
        {"by side",
         TPolygonMethod::BySide,
         4,
         0,
         {0, 0, 0},
         {1, 0, 0},
         {0, 0, 1},
         {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}}},
        {"inscribed, fixed radius",
         TPolygonMethod::Inscribed,
         4,
         10,
         {0, 0, 0},
         {0, 2, 0},
         {0, 0, 1},
         {{-10, 0, 0}, {0, -10, 0}, {10, 0, 0}, {0, 10, 0}}},
        {"inscribed, radius by the point",
         TPolygonMethod::Inscribed,
         4,
         0,
         {1, 1, 0},
         {3, 1, 0},
         {0, 0, 1},
         {{1, 3, 0}, {-1, 1, 0}, {1, -1, 0}, {3, 1, 0}}},
        {"circumscribed hexagon",
         TPolygonMethod::Circumscribed,
         6,
         1,
         {0, 0, 0},
         {5, 0, 0},
         {0, 0, 1},
         {{0, c30, 0},
          {-c30 * std::cos(std::numbers::pi / 6), c30 * 0.5, 0},
          {-c30 * std::cos(std::numbers::pi / 6), -c30 * 0.5, 0},
          {0, -c30, 0},
          {c30 * std::cos(std::numbers::pi / 6), -c30 * 0.5, 0},
          {c30 * std::cos(std::numbers::pi / 6), c30 * 0.5, 0}}},
        {"by side, front",
         TPolygonMethod::BySide,
         4,
         0,
         {0, 0, 0},
         {1, 0, 0},
         {0, -1, 0},
         {{1, 0, 1}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto v = RegularPolygonVertices(c.method, c.sides, c.radius, c.p0, c.p, c.n);
        ASSERT_EQ(v.size(), c.want.size());
        // Compared index by index, so a polygon of the right form that starts at another corner or
        // runs the other way fails.
        for (std::size_t i = 0; i < v.size(); ++i) {
            EXPECT_NEAR(v[i].x, c.want[i].x, 1e-9) << i;
            EXPECT_NEAR(v[i].y, c.want[i].y, 1e-9) << i;
            EXPECT_NEAR(v[i].z, c.want[i].z, 1e-9) << i;
        }
    }
    // With no fixed radius and both points equal there is neither size nor direction, and the
    // result is an empty list rather than a polygon shrunk to a point.
    EXPECT_TRUE(RegularPolygonVertices(TPolygonMethod::Inscribed, 5, 0, {1, 1, 1}, {1, 1, 1}, {0, 0, 1}).empty());
}

class PolygonTest : public Place2DTest {
protected:
    TPlacePolygon& Cmd() {
        auto* c = ActiveAs<TPlacePolygon>();
        EXPECT_NE(c, nullptr);
        return *c;
    }
};

// Entered values are corrected and not refused: 2000 edges become 1000, and a radius of -10
// becomes 10. They outlive the run, so the second key-in starts with the method, edge count and
// radius last set.
TEST_F(PolygonTest, PlacesByTwoPointsWithThePanelValues) {
    KeyIn("Place Polygon");
    Cmd().EdgesChanged(2000);
    EXPECT_EQ(Cmd().Panel().seEdges.Value, 1000);
    Cmd().EdgesChanged(4);
    Cmd().RadiusEntered(-10);
    EXPECT_EQ(Cmd().Panel().ceRadius.Value, 10);
    DataPoint({0, 0, 0});
    MoveTo({0, 3, 0});
    // At distance 2 from the centre while the radius is fixed at 10, so the click turns the
    // polygon without sizing it: the last corner is {0, 10, 0}.
    DataPoint({0, 2, 0});
    auto* s = Only<TPLShape>();
    ASSERT_NE(s, nullptr);
    ExpectPoints(VerticesOf(s), {{-10, 0, 0}, {0, -10, 0}, {10, 0, 0}, {0, 10, 0}}, 1e-5);
    EXPECT_EQ(UndoJournal(), std::vector<std::string>{"Создание многоугольника"});
    // By side, the two points give the size and the radius field is disabled. Its value is kept
    // all the same and is checked again after the restart.
    Cmd().MethodCloseUp(2);
    EXPECT_FALSE(Cmd().Panel().ceRadius.Enabled);
    ResetClick();
    KeyIn("Place Polygon");  // the values of the last run
    EXPECT_EQ(Cmd().Panel().cbxPlaceMethod.ItemIndex, 2);
    EXPECT_EQ(Cmd().Method(), TPolygonMethod::BySide);
    EXPECT_EQ(Cmd().Panel().seEdges.Value, 4);
    EXPECT_EQ(Cmd().Panel().ceRadius.Value, 10);
    DataPoint({0, 0, 0});
    EXPECT_EQ(Cmd().Step(), TPolygonStep::SecondPoint);
    DataPoint({0, 0, 0});  // no size on the first point
    EXPECT_EQ(Cmd().Step(), TPolygonStep::SecondPoint);
    ResetClick();  // abandoned
    EXPECT_EQ(Cmd().Step(), TPolygonStep::FirstPoint);
    EXPECT_EQ(Elements().size(), 1u);
}

// However the command ends, its rubber band (the polygon it owns) leaves the dynamic list with it,
// so no view draws a freed element afterwards.
TEST_F(PolygonTest, TheRubberBandLeavesTheDynamicListWhenTheCommandEndsAnyWay) {
    struct TCase {
        const char* name;
        // Ends the command it is given and may destroy it, so the loop does not use the command
        // again after this call.
        std::function<void(TPlacePolygon&)> end;
    };
    const TCase cases[] = {
        {"the command list cleared", [this](TPlacePolygon&) { app().Listener().ClearCommandsList(); }},
        {"ended while the default line cannot start",
         [this](TPlacePolygon& c) {
             // Without the default command there is nothing to fall back on when the polygon
             // command is removed, so the clean-up must not depend on a successor starting. The
             // loop enables it again for the following cases.
             app().CommandManager().SetCommandEnabled(app().DefaultCommand(), false);
             app().Listener().RemoveCommand(c.CommandId());
         }},
        {"replaced while its deactivation fails",
         [this](TPlacePolygon& c) {
             // The throw interrupts the change to the ellipse command in the middle of the
             // polygon's deactivation, where a clean-up placed later in the sequence would be
             // skipped.
             c.Events().OnDeactivateCommand = [] { throw std::runtime_error("сбой при завершении"); };
             KeyIn("Place Ellipse");
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        KeyIn("Place Polygon");
        DataPoint({0, 0, 0});
        MoveTo({0, 3, 0});
        TCommandManager& cm = app().CommandManager();
        ASSERT_EQ(Cmd().Step(), TPolygonStep::SecondPoint);
        // Makes sure there is a band to remove; with an empty list the search below would succeed
        // without proving anything.
        ASSERT_EQ(cm.DynamicListCount(), 1) << "the polygon follows the pointer";
        // Kept for its address alone. The polygon may be gone after the command ends, so the
        // pointer is compared with the list entries and not followed.
        const TPLElement* band = cm.GetDynamicElement(0);
        c.end(Cmd());
        const auto& dl = cm.DynamicList();
        EXPECT_EQ(std::find(dl.begin(), dl.end(), band), dl.end()) << "the list names the ended command's polygon";
        {
            // Declared before the scope that uses it, so that it is destroyed after that scope.
            // The draw event then goes through the dynamic list as a repaint would, which would
            // reach a freed polygon if one were still listed.
            GLRecorder gl;
            GLScope scope(gl);
            app().Listener().DynamicDrawEvent(FView);  // what the next repaint of the view draws
        }
        app().CommandManager().SetCommandEnabled(app().DefaultCommand(), true);
        app().Listener().ClearCommandsList();
        cm.ClearDList();  // each case starts from an empty list
    }
}

}  // namespace
}  // namespace cvp::test
