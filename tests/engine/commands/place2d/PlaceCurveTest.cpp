// Circle, ellipse and arc placement: each method driven point by point, with locks, views and the
// drawing aid, against the curve expected.
#include "engine/commands/place2d/PlaceCurveCommand.h"
#include "engine/commands/place2d/PlaceLineStringCommand.h"
#include "engine/commands/place2d/Place2DSupport.h"
#include "engine/elements/PLCurve.h"

#include <cmath>
#include <functional>
#include <string>

namespace cvp::test {
namespace {

// Each view is given as its right, up and towards-the-viewer directions. In Front, up is world Z
// and the third axis is X × Z = (0, -1, 0), which is the normal expected of curves placed in that
// view.
const std::array<TVector3D, 3> Top{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
const std::array<TVector3D, 3> Front{{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}};

// The expected curve: centre, both radii, direction of the first axis and normal, as ExpectCurve
// compares them.
struct TCurveWant {
    TVector3D c;
    double r1, r2;
    TVector3D x, n;
    // In degrees, counted from the first axis about the normal. It is compared for open curves
    // alone, so the closed cases leave the default.
    double endAngle = 360;
};

class CurveTest : public Place2DTest {
protected:
    // Works through the base class shared by the ellipse and arc commands, so PlaceAndCheck can
    // drive either of them.
    TCurvePlacement& Cmd() {
        auto* c = ActiveAs<TCurvePlacement>();
        EXPECT_NE(c, nullptr);
        return *c;
    }
    // Moves to each point before clicking it, as a real pointer would. The arc command follows the
    // pointer to measure its sweep, so the moves are part of the input and not decoration.
    void Clicks(const std::vector<TVector3D>& pts) {
        for (const TVector3D& p : pts) {
            MoveTo(p);
            DataPoint(p);
        }
    }
    // Directions are compared as vectors, sign included: an axis pointing the opposite way is at
    // distance 2 and fails. The normal matters just as much, since it tells which way an arc
    // turns.
    void ExpectCurve(const TPLCurve& c, const TCurveWant& w, bool closed) {
        EXPECT_NEAR(Vec3DDistance(c.Center(), w.c), 0, 1e-5)
            << c.Center().x << "," << c.Center().y << "," << c.Center().z;
        EXPECT_NEAR(c.Radius1(), w.r1, 1e-5);
        EXPECT_NEAR(c.Radius2(), w.r2, 1e-5);
        EXPECT_NEAR(Vec3DDistance(V3(c.X_Axe()), w.x), 0, 1e-5);
        EXPECT_NEAR(Vec3DDistance(V3(c.Normal()), w.n), 0, 1e-5);
        EXPECT_EQ(c.isClosed(), closed);
        // The end angle has a wider tolerance than the lengths, a thousandth of a degree.
        if (!closed) {
            EXPECT_NEAR(c.EndAngle(), w.endAngle, 1e-3);
        }
    }
    // The curve keeps its axes in single precision; widening them lets the double precision vector
    // functions take them. It is also a reason for the tolerance of 1e-5 in ExpectCurve.
    static TVector3D V3(const TVector3F& v) { return {v.x, v.y, v.z}; }
    // The placement's one curve, checked against the case.
    void PlaceAndCheck(const std::string& key, const std::array<TVector3D, 3>& view, double aid, int method,
                       const std::function<void(TCurvePlacement&)>& panel, const std::vector<TVector3D>& clicks,
                       const TCurveWant& want, bool closed) {
        // The view and the drawing aid are set up before the placement command is started.
        // StartDrawAid keys in a command itself, so calling it later would come between the
        // placement command and its clicks.
        View().Axes = view;
        if (aid != 0) StartDrawAid(aid);
        KeyIn(key);
        ASSERT_NE(ActiveAs<TCurvePlacement>(), nullptr);
        // Choosing a method starts the construction anew, so it comes before the panel settings
        // and the clicks. The locks are then set on the method under test.
        Cmd().MethodCloseUp(method);
        if (panel) panel(Cmd());
        Clicks(clicks);
        const auto els = Elements();
        ASSERT_EQ(els.size(), 1u);
        auto* c = dynamic_cast<TPLCurve*>(els[0]);
        ASSERT_NE(c, nullptr);
        ExpectCurve(*c, want, closed);
        // Ellipses, circles and arcs share one journal text, and a whole construction makes one
        // entry however many clicks it took.
        EXPECT_EQ(UndoJournal(), std::vector<std::string>{"Создание окружности"});
    }
};

// --- ellipse ------------------------------------------------------------------------------------

struct TEllipseCase {
    const char* name;
    // The index given to MethodCloseUp. In the ellipse cases 0 starts from the centre, 1 takes
    // points on the curve and 2 starts from a diameter.
    int method;
    std::array<TVector3D, 3> view;
    // The turn of the drawing aid about Z in degrees; 0 means that the aid is not started at all.
    double aid;
    // Sets locks and radii on the panel before the first click. An empty function leaves the panel
    // as it is.
    std::function<void(TCurvePlacement&)> panel;
    std::vector<TVector3D> clicks;
    TCurveWant want;
};

class EllipseMethods : public CurveTest, public ::testing::WithParamInterface<TEllipseCase> {};

// Every ellipse case is a closed curve, so the end angle is not compared.
TEST_P(EllipseMethods, PlacesTheCurve) {
    const TEllipseCase& c = GetParam();
    PlaceAndCheck("Place Ellipse", c.view, c.aid, c.method, c.panel, c.clicks, c.want, true);
}

// Presses the circle button, which ties the second radius to the first, so one measured radius is
// enough.
const auto circle = [](TCurvePlacement& p) { p.LockSizeClick(true); };

// In "CentreThenBothAxes" the second click is 3 from the centre (1, 1) and fixes the first axis.
// The third, (2, 3), is offset by (1, 2), and its distance across that axis, 2, becomes the second
// radius; the curve need not pass through the click. When R1 alone is locked the roles change: the
// click at (0, 3) gives a second axis of 3 along Y, and the first one falls along X.
INSTANTIATE_TEST_SUITE_P(Cases, EllipseMethods,
                         ::testing::Values(TEllipseCase{"CentreThenBothAxes",
                                                        0,
                                                        Top,
                                                        0,
                                                        nullptr,
                                                        {{1, 1, 0}, {4, 1, 0}, {2, 3, 0}},
                                                        {{1, 1, 0}, 3, 2, {1, 0, 0}, {0, 0, 1}}},
                                           TEllipseCase{"CentreThenRadiusOfACircle",
                                                        0,
                                                        Top,
                                                        0,
                                                        circle,
                                                        {{0, 0, 0}, {0, 2, 0}},
                                                        {{0, 0, 0}, 2, 2, {0, 1, 0}, {0, 0, 1}}},
                                           TEllipseCase{"LockedCircleByItsCentre",
                                                        0,
                                                        Top,
                                                        0,
                                                        [](TCurvePlacement& p) {
                                                            // With the circle button down and a radius typed,
                                                            // the centre is all that is missing and one click
                                                            // places the curve. The sign of the typed radius is
                                                            // dropped: -5 gives a circle of radius 5.
                                                            p.LockSizeClick(true);
                                                            p.Radius1Entered(-5);
                                                        },
                                                        {{2, 2, 0}},
                                                        {{2, 2, 0}, 5, 5, {1, 0, 0}, {0, 0, 1}}},
                                           TEllipseCase{"LockedCircleTakesTheTurnedAidAxes",
                                                        0,
                                                        Top,
                                                        90,
                                                        [](TCurvePlacement& p) {
                                                            // No click gives a direction here, so the circle
                                                            // takes its first axis from the drawing aid. Turned
                                                            // by 90°, the aid's X is world Y, hence the expected
                                                            // axis (0, 1, 0).
                                                            p.LockSizeClick(true);
                                                            p.Radius1Entered(5);
                                                        },
                                                        {{2, 2, 0}},
                                                        {{2, 2, 0}, 5, 5, {0, 1, 0}, {0, 0, 1}}},
                                           TEllipseCase{"BothRadiiLockedThenTheDirection",
                                                        0,
                                                        Top,
                                                        0,
                                                        [](TCurvePlacement& p) {
                                                            // With both radii fixed the second click gives a
                                                            // direction and no length: the click is 5 away from
                                                            // the centre, yet the first radius stays 3.
                                                            p.Radius1Entered(3);
                                                            p.Radius2Entered(1);
                                                        },
                                                        {{0, 0, 0}, {0, 5, 0}},
                                                        {{0, 0, 0}, 3, 1, {0, 1, 0}, {0, 0, 1}}},
                                           TEllipseCase{"OnlyR2LockedTheSecondClickGivesTheFirstAxis",
                                                        0,
                                                        Top,
                                                        0,
                                                        [](TCurvePlacement& p) { p.Radius2Entered(1); },
                                                        {{0, 0, 0}, {4, 0, 0}},
                                                        {{0, 0, 0}, 4, 1, {1, 0, 0}, {0, 0, 1}}},
                                           TEllipseCase{"OnlyR1LockedTheSecondClickGivesTheSecondAxis",
                                                        0,
                                                        Top,
                                                        0,
                                                        [](TCurvePlacement& p) { p.Radius1Entered(2); },
                                                        {{0, 0, 0}, {0, 3, 0}},
                                                        {{0, 0, 0}, 2, 3, {1, 0, 0}, {0, 0, 1}}},
                                           TEllipseCase{"CentreInAFrontView",
                                                        0,
                                                        Front,
                                                        0,
                                                        nullptr,
                                                        {{0, 0, 0}, {3, 0, 0}, {1, 0, 2}},
                                                        {{0, 0, 0}, 3, 2, {1, 0, 0}, {0, -1, 0}}},
                                           TEllipseCase{"CircleThroughThreePoints",
                                                        1,
                                                        Top,
                                                        0,
                                                        circle,
                                                        {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
                                                        {{0, 0, 0}, 1, 1, {-0.70710678, 0.70710678, 0}, {0, 0, 1}}},
                                           TEllipseCase{"CircleOfALockedRadiusOnTheSideOfTheThirdPoint",
                                                        1,
                                                        Top,
                                                        0,
                                                        [](TCurvePlacement& p) {
                                                            // Two circles of radius 5 pass through (-3, 0) and
                                                            // (3, 0), with centres at (0, 4) and (0, -4), since
                                                            // √(5² - 3²) = 4. The third click lies below the
                                                            // chord and picks the lower centre. The first axis
                                                            // runs along the chord, from the first point to the
                                                            // second.
                                                            p.LockSizeClick(true);
                                                            p.Radius1Entered(5);
                                                        },
                                                        {{-3, 0, 0}, {3, 0, 0}, {0, -1, 0}},
                                                        {{0, -4, 0}, 5, 5, {1, 0, 0}, {0, 0, 1}}},
                                           TEllipseCase{"EllipseByTheEndsOfItsAxisAndAPoint",
                                                        1,
                                                        Top,
                                                        0,
                                                        nullptr,
                                                        {{-3, 0, 0}, {0, 2, 0}, {3, 0, 0}},
                                                        {{0, 0, 0}, 3, 2, {1, 0, 0}, {0, 0, 1}}},
                                           TEllipseCase{"EllipseOfALockedR2ByTheEndsOfItsAxis",
                                                        1,
                                                        Top,
                                                        0,
                                                        [](TCurvePlacement& p) { p.Radius2Entered(1); },
                                                        {{0, 0, 0}, {0, 4, 0}},
                                                        {{0, 2, 0}, 2, 1, {0, 1, 0}, {0, 0, 1}}},
                                           TEllipseCase{"CircleByADiameter",
                                                        2,
                                                        Top,
                                                        0,
                                                        circle,
                                                        {{0, 0, 0}, {4, 0, 0}},
                                                        {{2, 0, 0}, 2, 2, {1, 0, 0}, {0, 0, 1}}},
                                           TEllipseCase{"CircleOfALockedRadiusFromTheFirstPoint",
                                                        2,
                                                        Top,
                                                        0,
                                                        [](TCurvePlacement& p) {
                                                            // The second click gives the direction of the
                                                            // diameter and the locked radius its length. The
                                                            // centre lies one radius from the first point, at
                                                            // (0, 1), although the click was 10 away.
                                                            p.LockSizeClick(true);
                                                            p.Radius1Entered(1);
                                                        },
                                                        {{0, 0, 0}, {0, 10, 0}},
                                                        {{0, 1, 0}, 1, 1, {0, 1, 0}, {0, 0, 1}}},
                                           TEllipseCase{"EllipseByTwoDiameters",
                                                        2,
                                                        Top,
                                                        0,
                                                        nullptr,
                                                        {{0, 0, 0}, {6, 0, 0}, {3, 2, 0}},
                                                        {{3, 0, 0}, 3, 2, {1, 0, 0}, {0, 0, 1}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The steps of each ellipse method, click by click: the step and the prompt after each click and
// the curves placed by then (a placed curve starts the next one at the first point).
struct TEllipseStepRow {
    // One row for each click: the point given, then the state expected once that click has been
    // handled.
    TVector3D click;
    TEllipseStep step;
    const char* prompt;
    // The total of elements in the drawing so far, not the number added by this click.
    std::size_t placed;
};
struct TEllipseStepCase {
    const char* name;
    // Typed as the enum here, not as the panel's index, so the test can also compare it with what
    // the command reports as its method.
    TEllipseMethod method;
    std::function<void(TCurvePlacement&)> panel;
    std::vector<TEllipseStepRow> rows;
};

class EllipseSteps : public CurveTest, public ::testing::WithParamInterface<TEllipseStepCase> {};

// Checks the step, the prompt and the drawing after each click, so a construction that ends in the
// right curve by a wrong route still fails.
TEST_P(EllipseSteps, EachClickTakesTheConstructionToItsNextStep) {
    const TEllipseStepCase& c = GetParam();
    KeyIn("Place Ellipse");
    auto* e = ActiveAs<TPlaceEllipse>();
    ASSERT_NE(e, nullptr);
    e->MethodCloseUp(static_cast<int>(c.method));
    // The method goes in as an index and must come back as the same enum value; with another
    // method active the rows would describe the wrong construction.
    ASSERT_EQ(e->Method(), c.method);
    if (c.panel) c.panel(*e);
    EXPECT_EQ(e->Step(), TEllipseStep::FirstPoint);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        MoveTo(c.rows[i].click);
        DataPoint(c.rows[i].click);
        // The index counts from zero, so "after click 0" in a failure message means the first
        // click.
        EXPECT_EQ(e->Step(), c.rows[i].step) << "after click " << i;
        EXPECT_EQ(Prompt(), c.rows[i].prompt) << "after click " << i;
        EXPECT_EQ(Elements().size(), c.rows[i].placed) << "after click " << i;
    }
}

// Short names for the steps, to keep each row of the table on one line.
constexpr auto EFirst = TEllipseStep::FirstPoint, ESecond = TEllipseStep::SecondPoint,
               EThird = TEllipseStep::ThirdPoint;

// Two rows with the same step and prompt stand for a refused click. A second click on the centre
// (1, 1) would give a first axis of length zero, and a second click on (0, 0) a diameter of length
// zero; both leave the construction waiting for the same point. A placed curve brings the step
// back to the first point, ready for the next one.
INSTANTIATE_TEST_SUITE_P(
    Cases, EllipseSteps,
    ::testing::Values(TEllipseStepCase{"CentreThenBothAxes",
                                       TEllipseMethod::CentreRadius,
                                       nullptr,
                                       {{{1, 1, 0}, ESecond, "Укажите величину первой полуоси", 0},
                                        {{4, 1, 0}, EThird, "Укажите величину второй полуоси", 0},
                                        {{2, 3, 0}, EFirst, "Укажите центральную точку", 1}}},
                      TEllipseStepCase{"CentreAnAxisOnTheCentreIsNoStep",
                                       TEllipseMethod::CentreRadius,
                                       nullptr,
                                       {{{1, 1, 0}, ESecond, "Укажите величину первой полуоси", 0},
                                        {{1, 1, 0}, ESecond, "Укажите величину первой полуоси", 0}}},
                      TEllipseStepCase{"ALockedCirclePlacedByItsCentre",
                                       TEllipseMethod::CentreRadius,
                                       [](TCurvePlacement& p) {
                                           // The circle is complete at its first click, so the
                                           // step is the first point both before and after it; the
                                           // count of one placed curve is what shows that the
                                           // click was used.
                                           p.LockSizeClick(true);
                                           p.Radius1Entered(2);
                                       },
                                       {{{1, 1, 0}, EFirst, "Укажите центральную точку", 1}}},
                      TEllipseStepCase{"CircleThroughThreePoints",
                                       TEllipseMethod::ThreePoints,
                                       [](TCurvePlacement& p) { p.LockSizeClick(true); },
                                       {{{1, 0, 0}, ESecond, "Укажите вторую точку на кривой", 0},
                                        {{0, 1, 0}, EThird, "Укажите конечную точку кривой", 0},
                                        {{-1, 0, 0}, EFirst, "Укажите начальную точку", 1}}},
                      TEllipseStepCase{"ByBothDiameters",
                                       TEllipseMethod::Diameter,
                                       nullptr,
                                       {{{0, 0, 0}, ESecond, "Укажите величину первого диаметра", 0},
                                        {{0, 0, 0}, ESecond, "Укажите величину первого диаметра", 0},
                                        {{6, 0, 0}, EThird, "Укажите величину второго диаметра", 0},
                                        {{3, 2, 0}, EFirst, "Укажите начальную точку", 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Clearing the lock of the first radius while the second is being asked for takes the construction
// back one step and keeps the centre at (1, 1). The clicks that follow are measured from there:
// (1, 4) gives 3 and (3, 1) gives 2. A lost centre would make (1, 4) the new centre and leave the
// ellipse unfinished.
TEST_F(CurveTest, UnlockingTheFirstRadiusAtTheSecondAxisAsksForTheFirstAxisAgain) {
    KeyIn("Place Ellipse");
    auto* e = ActiveAs<TPlaceEllipse>();
    ASSERT_NE(e, nullptr);
    e->MethodCloseUp(static_cast<int>(TEllipseMethod::CentreRadius));
    Clicks({{1, 1, 0}, {4, 1, 0}});
    ASSERT_EQ(e->Step(), TEllipseStep::ThirdPoint);
    // A radius measured by a click ticks the same box as a typed one, which is why the box can be
    // cleared at this step.
    ASSERT_TRUE(e->Panel().LockR1ChB.Checked) << "the measured radius is checked";
    e->LockR1Click(false);
    EXPECT_EQ(e->Step(), TEllipseStep::SecondPoint);
    Clicks({{1, 4, 0}, {3, 1, 0}});
    auto* c = Only<TPLCurve>();
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->Radius1(), 3, 1e-6);
    EXPECT_NEAR(c->Radius2(), 2, 1e-6);
}

// With both radii locked, two points on the curve are enough to place the ellipse. The test leaves
// open which of the possible ellipses is chosen and checks that both points lie on it.
TEST_F(CurveTest, EllipseOfBothLockedRadiiPassesThroughTheSecondPoint) {
    KeyIn("Place Ellipse");
    Cmd().MethodCloseUp(1);
    Cmd().Radius1Entered(2);
    Cmd().Radius2Entered(1);
    DataPoint({0, 0, 0});
    DataPoint({4, 0, 0});  // as far as the other end of the axis: no ellipse
    // The refused click leaves the first point in place: the ellipse placed by the next click
    // still has to pass through (0, 0, 0).
    EXPECT_TRUE(Elements().empty());
    DataPoint({2, 1, 0});
    auto* c = Only<TPLCurve>();
    ASSERT_NE(c, nullptr);
    const TVector3D x = V3(c->X_Axe()), y = V3(c->Y_Axe());
    for (const TVector3D& p : {TVector3D{0, 0, 0}, TVector3D{2, 1, 0}}) {
        const TVector3D d{p.x - c->Center().x, p.y - c->Center().y, p.z - c->Center().z};
        // The ellipse equation in the curve's own axes: the offset from the centre along each
        // axis, divided by that axis's radius, squared and summed, is 1 for a point on the curve.
        EXPECT_NEAR(std::pow(Vec3DDot(d, x) / 2, 2) + std::pow(Vec3DDot(d, y) / 1, 2), 1, 1e-5);
    }
}

// Covers two ways of ending with nothing placed: a click that yields no curve, and a reset in
// mid-construction. In both cases drawing, journal and preview list must be left empty.
TEST_F(CurveTest, UnusableClicksAndResetsLeaveTheDrawingAsItWas) {
    KeyIn("Place Ellipse");
    Cmd().MethodCloseUp(1);
    Cmd().LockSizeClick(true);
    Clicks({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});  // collinear: no circle
    EXPECT_TRUE(Elements().empty());
    ResetClick();  // the construction starts over; the command stays
    ASSERT_NE(ActiveAs<TPlaceEllipse>(), nullptr);
    // An empty list of dynamic elements means that the preview was taken down with the abandoned
    // construction.
    EXPECT_EQ(app().CommandManager().DynamicListCount(), 0);
    Cmd().MethodCloseUp(0);
    DataPoint({5, 5, 0});
    MoveTo({8, 5, 0});
    // The centre at (5, 5) is pending, so the first reset drops it and the second ends the
    // command.
    ResetClick();
    ResetClick();  // nothing placed: the command ends
    EXPECT_EQ(ActiveAs<TPlaceEllipse>(), nullptr);
    EXPECT_TRUE(Elements().empty());
    EXPECT_TRUE(UndoJournal().empty());
    EXPECT_EQ(app().CommandManager().DynamicListCount(), 0);
}

// A typed value is a lock that lasts beyond the curve and beyond the command; a measured value is
// ticked for the curve under way and cleared with it. Zero is refused on both routes, by typing it
// and by ticking the box of an empty field.
TEST_F(CurveTest, LocksAndTheCircleButtonCarryOverAndGuardZero) {
    KeyIn("Place Ellipse");
    Cmd().Radius1Entered(0);  // ignored
    EXPECT_FALSE(Cmd().Panel().LockR1ChB.Checked);
    Cmd().LockR1Click(true);  // a box whose field holds 0 stays clear
    EXPECT_FALSE(Cmd().Panel().LockR1ChB.Checked);
    Cmd().Radius1Entered(2.5);
    Cmd().LockSizeClick(true);
    // While the button is down the second radius mirrors the first and its field is disabled, so
    // the two cannot drift apart.
    EXPECT_FALSE(Cmd().Panel().Radius2CE.Enabled);
    EXPECT_EQ(Cmd().Panel().Radius2CE.Value, 2.5);
    DataPoint({0, 0, 0});  // a locked circle: placed by its centre
    ASSERT_EQ(Elements().size(), 1u);
    EXPECT_TRUE(Cmd().Panel().LockR1ChB.Checked) << "a typed radius stays locked";
    // The placed circle left the command at its first point, so one reset ends it. Starting it
    // again then shows what the panel carries over.
    ResetClick();
    KeyIn("Place Ellipse");
    EXPECT_EQ(Cmd().Panel().Radius1CE.Value, 2.5);
    EXPECT_TRUE(Cmd().Panel().LockR1ChB.Checked);
    EXPECT_TRUE(Cmd().Panel().LockSizeDown);
    // The button and both locks are released first: they carry over, and with them set the next
    // click would place another circle straight away.
    Cmd().LockSizeClick(false);
    Cmd().LockR1Click(false);
    Cmd().LockR2Click(false);
    DataPoint({0, 0, 0});
    DataPoint({3, 0, 0});  // a measured radius is checked for this curve only
    EXPECT_TRUE(Cmd().Panel().LockR1ChB.Checked);
    DataPoint({0, 1, 0});
    // The placement clears the tick, so the next ellipse is measured from scratch.
    EXPECT_FALSE(Cmd().Panel().LockR1ChB.Checked);
    // The circle from the first run and the ellipse from the second.
    EXPECT_EQ(Elements().size(), 2u);
}

// --- arc ----------------------------------------------------------------------------------------

class ArcTest : public CurveTest {
protected:
    // Gives the arc command by its own type, for what the shared base does not offer in these
    // tests: the angle, the arc's step, the previewed curve and the end line.
    TPlaceArc& Arc() {
        auto* c = ActiveAs<TPlaceArc>();
        EXPECT_NE(c, nullptr);
        return *c;
    }
};

// The same layout as the ellipse cases, except that the panel function takes the arc command,
// because some cases type an angle.
struct TArcCase {
    const char* name;
    // For arcs 0 takes centre, start and end, 1 takes start, centre and end, and 2 takes three
    // points on the curve.
    int method;
    std::array<TVector3D, 3> view;
    double aid;
    std::function<void(TPlaceArc&)> panel;
    std::vector<TVector3D> clicks;
    TCurveWant want;
};

class ArcMethods : public ArcTest, public ::testing::WithParamInterface<TArcCase> {};

// The arcs are open curves, so ExpectCurve compares the sweep as well.
TEST_P(ArcMethods, PlacesTheArc) {
    const TArcCase& c = GetParam();
    const auto panel = c.panel;
    // An empty panel function is passed on as empty. Wrapping it in the lambda would give a
    // function that looks set, and PlaceAndCheck would then call through to nothing. The cast to a
    // reference throws if the active command is not the arc command.
    PlaceAndCheck("Place Arc", c.view, c.aid, c.method,
                  panel ? std::function<void(TCurvePlacement&)>(
                              [panel](TCurvePlacement& p) { panel(dynamic_cast<TPlaceArc&>(p)); })
                        : nullptr,
                  c.clicks, c.want, false);
}

// The start gives the first axis and the end gives the sweep, which is positive in each case: an
// arc that turns clockwise has its normal reversed instead. Without the circle button the end may
// also set a second radius, so a start at (2, 0) and an end at (0, 3) give radii 2 and 3. In the
// last case the centre is (0, 4), the start lies at 233.13° and the end at 360°, a sweep of
// 126.87°, which is 180 - 53.13.
INSTANTIATE_TEST_SUITE_P(Cases, ArcMethods,
                         ::testing::Values(TArcCase{"CentreStartEnd",
                                                    0,
                                                    Top,
                                                    0,
                                                    nullptr,
                                                    {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}},
                                                    {{0, 0, 0}, 2, 2, {1, 0, 0}, {0, 0, 1}, 90}},
                                           TArcCase{"CentreStartEndThroughAnEllipsePoint",
                                                    0,
                                                    Top,
                                                    0,
                                                    nullptr,
                                                    {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}},
                                                    {{0, 0, 0}, 2, 3, {1, 0, 0}, {0, 0, 1}, 90}},
                                           TArcCase{"CentreStartEndInAFrontView",
                                                    0,
                                                    Front,
                                                    0,
                                                    nullptr,
                                                    {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}},
                                                    {{0, 0, 0}, 2, 2, {1, 0, 0}, {0, -1, 0}, 90}},
                                           TArcCase{"AllLockedTheThirdClickChoosesTheSide",
                                                    0,
                                                    Top,
                                                    0,
                                                    [](TPlaceArc& a) {
                                                        // Radius and angle are both fixed, so the third
                                                        // click decides the side. Seen from the centre (5,
                                                        // 5), the start lies along +Y and the click (7, 5)
                                                        // along +X, which is clockwise: the normal becomes
                                                        // (0, 0, -1) and the sweep reads 90.
                                                        a.LockSizeClick(true);
                                                        a.Radius1Entered(3);
                                                        a.AngleEntered(-90);
                                                    },
                                                    {{5, 5, 0}, {5, 8, 0}, {7, 5, 0}},
                                                    {{5, 5, 0}, 3, 3, {0, 1, 0}, {0, 0, -1}, 90}},
                                           TArcCase{"CentreStartWithTheAidTurned",
                                                    0,
                                                    Top,
                                                    30,
                                                    nullptr,
                                                    {{0, 0, 0}, {0, -2, 0}, {2, 0, 0}},
                                                    {{0, 0, 0}, 2, 2, {0, -1, 0}, {0, 0, 1}, 90}},
                                           TArcCase{"StartCentreEnd",
                                                    1,
                                                    Top,
                                                    0,
                                                    nullptr,
                                                    {{2, 0, 0}, {0, 0, 0}, {0, 2, 0}},
                                                    {{0, 0, 0}, 2, 2, {1, 0, 0}, {0, 0, 1}, 90}},
                                           TArcCase{"StartAndALockedRadiusTowardsTheSecondPoint",
                                                    1,
                                                    Top,
                                                    0,
                                                    [](TPlaceArc& a) {
                                                        // The start is (2, 0), and the centre lies one
                                                        // locked radius from it towards the second click, at
                                                        // (1, 0), not at the click itself. The end (1, -1)
                                                        // lies below that centre, so the arc turns clockwise
                                                        // and its normal points down.
                                                        a.LockSizeClick(true);
                                                        a.Radius1Entered(1);
                                                    },
                                                    {{2, 0, 0}, {-5, 0, 0}, {1, -1, 0}},
                                                    {{1, 0, 0}, 1, 1, {1, 0, 0}, {0, 0, -1}, 90}},
                                           TArcCase{"ThroughThreePoints",
                                                    2,
                                                    Top,
                                                    0,
                                                    nullptr,
                                                    {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
                                                    {{0, 0, 0}, 1, 1, {1, 0, 0}, {0, 0, 1}, 180}},
                                           TArcCase{"ThroughThreePointsTheOtherWay",
                                                    2,
                                                    Top,
                                                    0,
                                                    nullptr,
                                                    {{1, 0, 0}, {0, -1, 0}, {-1, 0, 0}},
                                                    {{0, 0, 0}, 1, 1, {1, 0, 0}, {0, 0, -1}, 180}},
                                           TArcCase{
                                               "ThreePointsWithALockedRadius",
                                               2,
                                               Top,
                                               0,
                                               [](TPlaceArc& a) { a.Radius1Entered(5); },
                                               {{-3, 0, 0}, {3, 0, 0}, {5, 4, 0}},
                                               {{0, 4, 0}, 5, 5, {-0.6, -0.8, 0}, {0, 0, 1}, 180 - 53.130102354156}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The preview at the last point computes the change the last click makes: the arc shown is the
// arc placed.
TEST_P(ArcMethods, ThePreviewAtTheLastPointIsTheArcPlaced) {
    // Runs over the same cases as PlacesTheArc, this time comparing the preview with the placed
    // element and not with the table.
    const TArcCase& c = GetParam();
    View().Axes = c.view;
    if (c.aid != 0) StartDrawAid(c.aid);
    KeyIn("Place Arc");
    Arc().MethodCloseUp(c.method);
    if (c.panel) c.panel(Arc());
    // Gives every click but the last, then just moves to the last point, so the preview is read in
    // the state from which the final click will work.
    Clicks({c.clicks.begin(), c.clicks.end() - 1});
    MoveTo(c.clicks.back());
    // A reference to the live preview, which the final click may change as the command starts its
    // next arc. Its values are therefore copied into a TCurveWant before that click.
    const TPLCurve& shown = Arc().Curve();
    const TCurveWant preview{shown.Center(),    shown.Radius1(),    shown.Radius2(),
                             V3(shown.X_Axe()), V3(shown.Normal()), shown.EndAngle()};
    DataPoint(c.clicks.back());
    auto* placed = Only<TPLCurve>();
    ASSERT_NE(placed, nullptr);
    ExpectCurve(*placed, preview, false);
}

// The steps of each method, click by click: the step and the prompt after each click (the first
// row is before any, where the prompt is the one of the start), and the arcs placed by then.
struct TArcStepRow {
    TArcStep step;
    // A null prompt is not compared. The cases of the other methods use it for the row before the
    // first click, where the prompt is still the one from the start of the command.
    const char* prompt;
    std::size_t placed;
};
struct TArcStepCase {
    const char* name;
    TArcMethod method;
    std::function<void(TPlaceArc&)> panel;
    std::vector<TVector3D> clicks;
    // Row 0 is the state before any click and row i the state after click i, hence the extra row.
    std::vector<TArcStepRow> rows;  // one more than the clicks
};

class ArcSteps : public ArcTest, public ::testing::WithParamInterface<TArcStepCase> {};

TEST_P(ArcSteps, EachClickTakesTheConstructionToItsNextStep) {
    const TArcStepCase& c = GetParam();
    // The loop takes one click for each row after the first. A table with rows missing or to spare
    // would leave clicks untested or read past the end of the list, so the test stops here.
    ASSERT_EQ(c.rows.size(), c.clicks.size() + 1);
    KeyIn("Place Arc");
    Arc().MethodCloseUp(static_cast<int>(c.method));
    ASSERT_EQ(Arc().Method(), c.method);
    if (c.panel) c.panel(Arc());
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        // Row 0 is checked without any input, which pins down the state left by choosing the
        // method and setting the panel.
        if (i > 0) {
            MoveTo(c.clicks[i - 1]);
            DataPoint(c.clicks[i - 1]);
        }
        EXPECT_EQ(Arc().Step(), c.rows[i].step) << "after click " << i;
        if (c.rows[i].prompt) {
            EXPECT_EQ(Prompt(), c.rows[i].prompt) << "after click " << i;
        }
        EXPECT_EQ(Elements().size(), c.rows[i].placed) << "after click " << i;
    }
}

// Short names for the steps and prompts that recur in the table below.
constexpr auto First = TArcStep::FirstPoint, Second = TArcStep::SecondPoint, End = TArcStep::EndPoint;
const char* const CentrePrompt = "Укажите центральную точку";
const char* const StartPrompt = "Укажите начальную точку";
const char* const EndPrompt = "Укажите конечную точку кривой";

// Clicks that cannot define an arc leave the step where it was: a start on the centre has no
// radius, an end on the start has no sweep, and three points in a line have no circle. After the
// centre (1, 1) is clicked twice, (3, 1) is still accepted as the start, so the refused click did
// not disturb the centre. With the centre given first, an end on the start also puts the reason in
// front of the prompt; with the start given first the prompt stays as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArcSteps,
    ::testing::Values(
        TArcStepCase{
            "CentreStart",
            TArcMethod::CentreStart,
            nullptr,
            {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}},
            {{First, CentrePrompt, 0}, {Second, StartPrompt, 0}, {End, EndPrompt, 0}, {First, CentrePrompt, 1}}},
        TArcStepCase{
            "CentreStartAStartOnTheCentreIsNoStep",
            TArcMethod::CentreStart,
            nullptr,
            {{1, 1, 0}, {1, 1, 0}, {3, 1, 0}},
            {{First, CentrePrompt, 0}, {Second, StartPrompt, 0}, {Second, StartPrompt, 0}, {End, EndPrompt, 0}}},
        // An end on the start leaves no sweep: the end is asked for again.
        TArcStepCase{"CentreStartAnEndOnTheStartIsRefused",
                     TArcMethod::CentreStart,
                     nullptr,
                     {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {0, 2, 0}},
                     {{First, CentrePrompt, 0},
                      {Second, StartPrompt, 0},
                      {End, EndPrompt, 0},
                      {End, "Дуга без длины не создается. Укажите конечную точку кривой", 0},
                      {First, CentrePrompt, 1}}},
        TArcStepCase{"StartCentreAnEndOnTheStartIsNoStep",
                     TArcMethod::StartCentre,
                     nullptr,
                     {{2, 0, 0}, {0, 0, 0}, {2, 0, 0}},
                     {{First, nullptr, 0}, {Second, CentrePrompt, 0}, {End, EndPrompt, 0}, {End, EndPrompt, 0}}},
        TArcStepCase{"StartCentre",
                     TArcMethod::StartCentre,
                     nullptr,
                     {{2, 0, 0}, {0, 0, 0}, {0, 2, 0}},
                     {{First, nullptr, 0}, {Second, CentrePrompt, 0}, {End, EndPrompt, 0}, {First, StartPrompt, 1}}},
        TArcStepCase{"ThreePoints",
                     TArcMethod::ThreePoints,
                     nullptr,
                     {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
                     {{First, nullptr, 0},
                      {Second, "Укажите вторую точку на кривой", 0},
                      {End, EndPrompt, 0},
                      {First, StartPrompt, 1}}},
        TArcStepCase{"ThreePointsInALineArePlacedNot",
                     TArcMethod::ThreePoints,
                     nullptr,
                     {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
                     {{First, nullptr, 0},
                      {Second, "Укажите вторую точку на кривой", 0},
                      {End, EndPrompt, 0},
                      {End, EndPrompt, 0}}},
        TArcStepCase{"ThreePointsWithRadiusAndAngleLockedTheSecondChoosesTheSide",
                     TArcMethod::ThreePoints,
                     [](TPlaceArc& a) {
                         // With the radius and the angle locked, the second click is asked for as
                         // an orientation and not as a point on the curve. The third click is
                         // still needed before the arc is placed.
                         a.Radius1Entered(2);
                         a.AngleEntered(90);
                     },
                     {{0, 0, 0}, {0, 1, 0}, {3, 3, 0}},
                     {{First, nullptr, 0},
                      {Second, "Укажите ориентацию кривой", 0},
                      {End, EndPrompt, 0},
                      {First, StartPrompt, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A reset has two meanings, told apart by the step: with points given it drops them and the
// command stays, and at the first point it ends the command.
TEST_F(ArcTest, AResetGoesBackToTheFirstPointAndAtTheFirstPointEndsTheCommand) {
    KeyIn("Place Arc");
    DataPoint({0, 0, 0});
    ASSERT_EQ(Arc().Step(), TArcStep::SecondPoint);
    ResetClick();
    EXPECT_EQ(Arc().Step(), TArcStep::FirstPoint);
    EXPECT_NE(ActiveAs<TPlaceArc>(), nullptr);
    DataPoint({0, 0, 0});
    DataPoint({2, 0, 0});
    ASSERT_EQ(Arc().Step(), TArcStep::EndPoint);
    // Two points have been given by now. Choosing another method discards them, so a single reset
    // is enough to end the command afterwards.
    Arc().MethodCloseUp(static_cast<int>(TArcMethod::StartCentre));
    EXPECT_EQ(Arc().Step(), TArcStep::FirstPoint) << "a method chosen starts the construction anew";
    ResetClick();
    EXPECT_EQ(ActiveAs<TPlaceArc>(), nullptr);
    EXPECT_TRUE(Elements().empty());
}

// The sweep is read from the pointer while it moves, before the end is clicked. Since 1.4142 is
// close to √2, the pointer stays about 2 from the centre, on the circle through the start.
TEST_F(ArcTest, SweepFollowsThePointerAroundTheCentre) {
    KeyIn("Place Arc");
    DataPoint({0, 0, 0});
    DataPoint({2, 0, 0});
    MoveTo({1.4142, 1.4142, 0});
    EXPECT_NEAR(Arc().Curve().EndAngle(), 45, 1e-2);
    EXPECT_NEAR(Arc().EndLine().EndPoint().y, 1.4142, 1e-3);
    // The pointer goes from 45° to -45° across the start. The result is an arc of 45° with its
    // normal reversed, not one of 315° in the old direction.
    MoveTo({1.4142, -1.4142, 0});  // backwards across the start: the arc turns the other way
    EXPECT_NEAR(Arc().Curve().EndAngle(), 45, 1e-2);
    EXPECT_NEAR(Arc().Curve().Normal().z, -1, 1e-6);
    // The placed arc must keep the direction that was previewed, so both the sweep and the normal
    // are checked again on the element.
    DataPoint({1.4142, -1.4142, 0});
    auto* c = Only<TPLCurve>();
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->EndAngle(), 45, 1e-2);
    EXPECT_NEAR(c->Normal().z, -1, 1e-6);
}

// The sweep depends on the path of the pointer and not just on its last position. After 300° the
// move to 0.2° goes on past the start, and the arc closes to a full turn instead of becoming an
// arc of 0.2°.
TEST_F(ArcTest, AFullTurnNearTheStartAfterALongSweep) {
    KeyIn("Place Arc");
    DataPoint({0, 0, 0});
    DataPoint({2, 0, 0});
    // The steps are about 60° each, well below a half turn, so the direction of each move is
    // unambiguous and the sweep can build up past 180°.
    for (double deg : {60.0, 120.0, 180.0, 240.0, 300.0, 0.2})
        MoveTo({2 * std::cos(deg * Pi / 180), 2 * std::sin(deg * Pi / 180), 0});
    // The pointer is 0.2° beyond the start, yet the angle is held to 360 within a millionth: close
    // to the start the sweep snaps to the full turn.
    EXPECT_NEAR(Arc().Curve().EndAngle(), 360, 1e-6);
    // The click lands almost on the start. Without the long sweep before it there would be next to
    // no arc to place; here it confirms the full turn.
    DataPoint({2, 0.00001, 0});
    auto* c = Only<TPLCurve>();
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->EndAngle(), 360, 1e-6);
}

// The method of three points works on circles, so it holds the circle button down and ignores an
// attempt to release it.
TEST_F(ArcTest, MethodTwoPressesTheCircleButtonAndAPlacedArcKeepsItsLockedAngle) {
    KeyIn("Place Arc");
    Arc().MethodCloseUp(2);
    EXPECT_TRUE(Arc().Panel().LockSizeDown);
    Arc().LockSizeClick(false);
    EXPECT_TRUE(Arc().Panel().LockSizeDown) << "stays down in method 2";
    Arc().MethodCloseUp(0);
    Arc().AngleEntered(400);
    // An angle above a full turn is cut to 360; it is not reduced to the remainder of 40.
    EXPECT_EQ(Arc().Panel().AngleCE.Value, 360);
    Arc().AngleEntered(90);
    Clicks({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    ASSERT_EQ(Elements().size(), 1u);
    // The radius of 1 was measured by the second click, so its field returns to 0 once the arc is
    // placed, while the typed angle stays locked for the next arc.
    EXPECT_EQ(Arc().Panel().Radius1CE.Value, 0);
    EXPECT_TRUE(Arc().Panel().LockAngleChB.Checked);
    ResetClick();
    KeyIn("Place Arc");
    EXPECT_TRUE(Arc().Panel().LockAngleChB.Checked) << "the locked angle carries over";
    EXPECT_EQ(Arc().Panel().AngleCE.Value, 90);
    // The measured radius left no lock behind, so the new run starts with the angle as its one
    // carried value among the two checked here.
    EXPECT_FALSE(Arc().Panel().LockR1ChB.Checked);
}

// The reset comes at the last step, with a preview of the arc on show. The preview must go,
// nothing may reach the drawing or the journal, and the command must stay ready for a new arc
// until the second reset ends it.
TEST_F(ArcTest, AResetHalfwayLeavesTheDrawingAsItWas) {
    KeyIn("Place Arc");
    DataPoint({0, 0, 0});
    DataPoint({2, 0, 0});
    MoveTo({0, 2, 0});
    ResetClick();
    EXPECT_TRUE(Elements().empty());
    EXPECT_TRUE(UndoJournal().empty());
    EXPECT_EQ(app().CommandManager().DynamicListCount(), 0);
    EXPECT_NE(ActiveAs<TPlaceArc>(), nullptr);
    ResetClick();
    EXPECT_EQ(ActiveAs<TPlaceArc>(), nullptr);
}

}  // namespace
}  // namespace cvp::test
