// The solid placement commands driven point by point through the parameter panel, each result
// checked by the measures of the placed solid (volume, range) rather than by the command's own
// arithmetic; the panel's protocol on the slab's panel.
#include "engine/commands/solid/SlabCommand.h"
#include "engine/commands/solid/SolidSupport.h"
#include "engine/commands/solid/ConicCommand.h"
#include "engine/commands/solid/SphereCommand.h"
#include "engine/commands/solid/TorusCommand.h"
#include "engine/elements/PLConicElement.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLSlab.h"
#include "engine/elements/PLSphere.h"
#include "engine/elements/PLTorus.h"

#include <numbers>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace cvp::test {
namespace {

// The rows a case fixes on the panel before its clicks, with their values.
using TFixes = std::vector<std::pair<int, double>>;

// Each row is ticked before its value is applied, because the edit of an unticked row is disabled.
// Rows missing from the list stay as the panel opened them, so their values have to come from the
// clicks.
void FixRows(TParams3DElementForm& p, const TFixes& fixes) {
    for (const auto& [row, value] : fixes) {
        p.FixParamClick(row, true);
        p.ApplyParamValue(row, value);
    }
}

// --- the panel -------------------------------------------------------------------------------

class ParamsPanelTest : public SolidTest {};

// The variables have to be set before the command is keyed in, since the panel takes its opening
// values from them. The limit is 1e-7: 0.00000005 lies below it and opens unfixed, 0.0000002 lies
// above it and opens fixed. The comparison is signed, so -3 opens unfixed in spite of its size. An
// unfixed row still carries the stored number in its values.
TEST_F(ParamsPanelTest, RowsComeBackFixedOnlyForStoredValuesAbove1e7) {
    SetVar("SlabLength", 0.00000005);
    SetVar("SlabWidth", 0.0000002);
    SetVar("SlabHeight", -3);
    KeyIn("Place Slab");
    TParams3DElementForm& p = Panel();
    ASSERT_EQ(p.Count(), 3);
    EXPECT_FALSE(p.par_fixes[0]);
    EXPECT_DOUBLE_EQ(p.params[0], 0.00000005);
    EXPECT_TRUE(p.par_fixes[1]);
    EXPECT_FALSE(p.par_fixes[2]);
    EXPECT_DOUBLE_EQ(p.params[2], -3);
    EXPECT_FALSE(p.EditEnabled(0));
    EXPECT_TRUE(p.EditEnabled(1));
    // The type row and three rows: 5 + 4 x 23.
    EXPECT_EQ(p.ly, 97);
    // The height is ly plus 5, so 97 gives 102. The minimum is the same number, which keeps the
    // panel from being made lower than its rows.
    EXPECT_EQ(p.Height, 102);
    EXPECT_EQ(p.MinHeight, 102);
}

// Follows one row through the two places that hold its number: the value the command works with
// and the edit the user sees. They part when the row is unticked and meet again when it is ticked.
TEST_F(ParamsPanelTest, TypedValuesTickingAndTheTypeRow) {
    KeyIn("Place Slab");
    TParams3DElementForm& p = Panel();
    p.FixParamClick(0, true);
    p.ApplyParamValue(0, -2.5);
    // A size row drops the sign of what is typed, so -2.5 is taken as 2.5 in the value and in the
    // edit alike. Latitude rows behave differently and keep theirs.
    EXPECT_DOUBLE_EQ(p.params[0], 2.5);
    EXPECT_DOUBLE_EQ(p.Shown(0), 2.5);
    // Clearing puts the default into the values; the edit keeps the number.
    p.FixParamClick(0, false);
    EXPECT_DOUBLE_EQ(p.params[0], 0);
    EXPECT_DOUBLE_EQ(p.Shown(0), 2.5);
    EXPECT_FALSE(p.EditEnabled(0));
    // Ticking the row again takes the number from the edit, so 2.5 returns without being typed a
    // second time.
    p.FixParamClick(0, true);
    EXPECT_DOUBLE_EQ(p.params[0], 2.5);
    // Choosing the solid again still reaches the command.
    int raised = 0;
    // The command's own handler is kept and called from the counting one. Replacing it outright
    // would count the choices but cut the command off from them, and the preview check further
    // down would fail.
    const auto command = p.OnChangeSolid;
    p.OnChangeSolid = [&] {
        ++raised;
        command();
    };
    p.ChooseType(0);
    EXPECT_EQ(raised, 1);
    p.ChooseType(1);
    // No point has been given yet, so the preview has to react to the choice itself and not to a
    // later click or pointer move.
    const auto* slab = ActiveAs<TPlaceSlabCommand>();
    ASSERT_NE(slab, nullptr);
    EXPECT_FALSE(slab->PreviewSlab().Solid()) << "the preview turns into a surface at once";
}

// The panel's state travels through named variables: they are written by the time the command has
// ended and read when it is keyed in again. Row 0 and the type are changed, row 1 is left alone,
// so both a fixed and an unfixed row make the round trip.
TEST_F(ParamsPanelTest, ACommandStartsWithTheValuesOfItsLastRun) {
    KeyIn("Place Slab");
    FixRows(Panel(), {{0, 3}});
    Panel().ChooseType(1);
    // With no point given a reset ends the command instead of abandoning a slab, so the variables
    // can be examined after it.
    ResetClick();
    EXPECT_EQ(ActiveAs<TPlaceSlabCommand>(), nullptr);
    EXPECT_DOUBLE_EQ(VarToDouble(Var("SlabLength")), 3);
    EXPECT_EQ(Var("SlabWidth").Kind(), vkInteger) << "an unfixed row is stored as the integer 0";
    KeyIn("Place Slab");
    EXPECT_TRUE(Panel().par_fixes[0]);
    EXPECT_DOUBLE_EQ(Panel().params[0], 3);
    // The stored 0 is not above the 1e-7 limit, which is why the row comes back unfixed.
    EXPECT_FALSE(Panel().par_fixes[1]);
    EXPECT_EQ(Panel().cbx3DType.ItemIndex, 1) << "the surface choice is kept";
}

// --- every kind through the panel ------------------------------------------------------------

struct TPlaceCase {
    // Becomes the last part of the test's name, so it has to be unique within its suite and made
    // of letters, digits and underscores, as GoogleTest requires.
    const char* name;
    const char* key;
    // Pairs of row index and value. What a row index means depends on the command: row 1 is the
    // width of a slab but the top radius of a cone.
    TFixes fixes;
    // The data points in the order the command asks for them. A fixed row can turn a point into a
    // mere direction or make it unnecessary, so the number of points varies with the fixes.
    std::vector<TVector3D> clicks;
    // True where the points alone leave the solid unfinished and a reset has to complete it from
    // the fixed rows.
    bool resetAfter;
    // Also sets the tolerance, which is a fraction of it, so it has to be greater than zero.
    double volume;
    // The lowest and highest corners of the expected range, in file coordinates. They catch a
    // solid of the right volume that stands in the wrong place or on the wrong side of its base.
    TVector3D lo, hi;
    const char* undo;
};

// SolidTest is already a GoogleTest fixture, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in a second fixture base.
class SolidPlacement : public SolidTest, public ::testing::WithParamInterface<TPlaceCase> {};

// One path for every kind of solid: key in, fix rows, click, perhaps reset, then measure. The rows
// have to be fixed before the first click, because they decide which points the command goes on to
// ask for.
TEST_P(SolidPlacement, PlacesTheSolid) {
    const TPlaceCase& c = GetParam();
    KeyIn(c.key);
    // Stops the case here if the key-in started something else, since the panel and the clicks
    // would then belong to no placement command.
    ASSERT_NE(dynamic_cast<TPlace3DCommand*>(Active()), nullptr);
    FixRows(Panel(), c.fixes);
    Clicks(c.clicks);
    if (c.resetAfter) ResetClick();
    const auto els = Elements();
    ASSERT_EQ(els.size(), 1u);
    // The tolerance is relative, 0.3 percent: 0.072 for a slab of 24 and about 0.34 for a sphere
    // of 36 pi.
    EXPECT_NEAR(Volume(*els[0]), c.volume, c.volume * 3e-3);
    ExpectRange(*els[0], c.lo, c.hi, 0.05);
    EXPECT_TRUE(IsSolid(*els[0]));
    // The whole journal is compared, so a placement that recorded a second step would fail even if
    // the solid were right.
    EXPECT_EQ(UndoJournal(), std::vector<std::string>{c.undo});
    EXPECT_NE(dynamic_cast<TPlace3DCommand*>(Active()), nullptr) << "the command goes on";
    // Zero points means the next click starts a new solid and does not continue the one just
    // placed.
    EXPECT_EQ(dynamic_cast<TPlace3DCommand*>(Active())->PointsGiven(), 0);
    // A single undo has to take the whole solid away, matching the single journal entry.
    Undo();
    EXPECT_TRUE(Elements().empty());
}

// These texts are compared whole with the journal's entry, so a change of wording in a command has
// to be repeated here.
constexpr const char* SlabUndo = "Создание параллелепипеда";
constexpr const char* ConeUndo = "Создание конуса";
constexpr const char* TorusUndo = "Создание тора";

// FreeSizes gives 4 x 3 x 2 = 24. With length 3 fixed, the click at y = 10 gives only the
// direction; the width point lies 2 to the side and the height is 1, hence 6. Only the part of the
// width point across the length counts, so (1, -3, 0) gives 3. A fixed height of 5 rises from the
// base when the height point lies in its plane or a reset replaces it, whichever way the width was
// picked; a point at z = -1 sends it down to z = -5.
INSTANTIATE_TEST_SUITE_P(Slab, SolidPlacement,
                         ::testing::Values(TPlaceCase{"FreeSizes",
                                                      "Place Slab",
                                                      {},
                                                      {{1, 1, 0}, {5, 1, 0}, {5, 4, 0}, {5, 4, 2}},
                                                      false,
                                                      24,
                                                      {1, 1, 0},
                                                      {5, 4, 2},
                                                      SlabUndo},
                                           TPlaceCase{"FixedLengthTakesOnlyTheDirection",
                                                      "Place Slab",
                                                      {{0, 3}},
                                                      {{0, 0, 0}, {0, 10, 0}, {-2, 5, 0}, {0, 0, 1}},
                                                      false,
                                                      6,
                                                      {-2, 0, 0},
                                                      {0, 3, 1},
                                                      SlabUndo},
                                           TPlaceCase{"HeightBelowTheBase",
                                                      "Place Slab",
                                                      {},
                                                      {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, -3}},
                                                      false,
                                                      12,
                                                      {0, 0, -3},
                                                      {2, 2, 0},
                                                      SlabUndo},
                                           TPlaceCase{"WidthAcrossTheXAxis",
                                                      "Place Slab",
                                                      {},
                                                      {{0, 0, 0}, {2, 0, 0}, {1, -3, 0}, {1, -3, 1}},
                                                      false,
                                                      6,
                                                      {0, -3, 0},
                                                      {2, 0, 1},
                                                      SlabUndo},
                                           TPlaceCase{"AllFixedByOneClickAndAReset",
                                                      "Place Slab",
                                                      {{0, 2}, {1, 3}, {2, 4}},
                                                      {{1, 2, 3}},
                                                      true,
                                                      24,
                                                      {1, 2, 3},
                                                      {3, 5, 7},
                                                      SlabUndo},
                                           // In a plan view the height point lies in the base's plane.
                                           TPlaceCase{"FixedHeightByAPointInThePlaneOfTheBase",
                                                      "Place Slab",
                                                      {{2, 5}},
                                                      {{0, 0, 0}, {4, 0, 0}, {0, 1, 0}, {2, 3, 0}},
                                                      false,
                                                      20,
                                                      {0, 0, 0},
                                                      {4, 1, 5},
                                                      SlabUndo},
                                           TPlaceCase{"FixedHeightByAResetAfterTheWidth",
                                                      "Place Slab",
                                                      {{2, 5}},
                                                      {{0, 0, 0}, {4, 0, 0}, {0, 1, 0}},
                                                      true,
                                                      20,
                                                      {0, 0, 0},
                                                      {4, 1, 5},
                                                      SlabUndo},
                                           // The width picked the other way round: the fixed height
                                           // still stands above the base.
                                           TPlaceCase{"FixedHeightByAResetAfterTheWidthPickedDownward",
                                                      "Place Slab",
                                                      {{2, 5}},
                                                      {{0, 0, 0}, {4, 0, 0}, {0, -1, 0}},
                                                      true,
                                                      20,
                                                      {0, -1, 0},
                                                      {4, 0, 5},
                                                      SlabUndo},
                                           TPlaceCase{"FixedHeightByAPointInThePlaneWidthPickedDownward",
                                                      "Place Slab",
                                                      {{2, 5}},
                                                      {{0, 0, 0}, {4, 0, 0}, {0, -1, 0}, {2, -3, 0}},
                                                      false,
                                                      20,
                                                      {0, -1, 0},
                                                      {4, 0, 5},
                                                      SlabUndo},
                                           TPlaceCase{"FixedHeightBelowByAPointWidthPickedDownward",
                                                      "Place Slab",
                                                      {{2, 5}},
                                                      {{0, 0, 0}, {4, 0, 0}, {0, -1, 0}, {2, -1, -1}},
                                                      false,
                                                      20,
                                                      {0, -1, -5},
                                                      {4, 0, 0},
                                                      SlabUndo}),
                         [](const auto& info) { return std::string(info.param.name); });

// The volumes follow pi h / 3 (R² + R r + r²). FreeValues gives 3 / 3 x (4 + 2 + 1) = 7 pi, and
// AllFixed 2 / 3 x (1 + 0.5 + 0.25) = 3.5 pi / 3. Shifting the top sideways leaves the volume
// alone, so the oblique cylinder keeps pi x 1 x 4; its top circle, centred at x = 2 with radius 1,
// stretches the range to x = 3.
INSTANTIATE_TEST_SUITE_P(Cone, SolidPlacement,
                         ::testing::Values(
                             // Base radius 2, height 3, top radius 1, then the turn about the axis.
                             TPlaceCase{"FreeValues",
                                        "Place Conic",
                                        {},
                                        {{0, 0, 0}, {2, 0, 0}, {0, 0, 3}, {1, 0, 3}, {0, 5, 3}},
                                        false,
                                        7 * std::numbers::pi,
                                        {-2, -2, 0},
                                        {2, 2, 3},
                                        ConeUndo},
                             // The top radius and both offsets fixed: the height point makes it; the top centre lies 2
                             // along the cone's X.
                             TPlaceCase{"ObliqueCylinderAtTheHeightPoint",
                                        "Place Conic",
                                        {{1, 1}, {3, 2}, {4, 0}},
                                        {{0, 0, 0}, {1, 0, 0}, {0, 0, 4}},
                                        false,
                                        4 * std::numbers::pi,
                                        {-1, -1, 0},
                                        {3, 1, 4},
                                        ConeUndo},
                             TPlaceCase{"AllFixedByAResetAfterTheCentre",
                                        "Place Conic",
                                        {{0, 1}, {1, 0.5}, {2, 2}, {3, 0}, {4, 0}},
                                        {{5, 5, 0}},
                                        true,
                                        3.5 * std::numbers::pi / 3,
                                        {4, 4, 0},
                                        {6, 6, 2},
                                        ConeUndo}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first sphere has radius 3 from its X point; the last point, 4 from the centre, does not
// change the size. An ellipsoid holds 4/3 pi x 3 x 2 x 1 = 8 pi and its half 4 pi, standing on z =
// 0. The band's points lie on the sphere at 2 cos 30 = 1.7320508 and z = -1 or 1; integrating pi
// (4 - z²) between them gives pi (8 - 2/3) = 22 pi / 3.
INSTANTIATE_TEST_SUITE_P(
    Spheres, SolidPlacement,
    ::testing::Values(TPlaceCase{"Sphere",
                                 "Place Sphere",
                                 {},
                                 {{1, 1, 1}, {4, 1, 1}, {1, 5, 1}},
                                 false,
                                 36 * std::numbers::pi,
                                 {-2, -2, -2},
                                 {4, 4, 4},
                                 "Создание сферы"},
                      TPlaceCase{"SphereByAResetAfterTheXPoint",
                                 "Place Sphere",
                                 {},
                                 {{0, 0, 0}, {0, 2, 0}},
                                 true,
                                 32 * std::numbers::pi / 3,
                                 {-2, -2, -2},
                                 {2, 2, 2},
                                 "Создание сферы"},
                      TPlaceCase{"Ellipsoid",
                                 "Place Spheroid",
                                 {},
                                 {{0, 0, 0}, {3, 0, 0}, {0, 2, 0}, {0, 0, 1}},
                                 false,
                                 8 * std::numbers::pi,
                                 {-3, -2, -1},
                                 {3, 2, 1},
                                 "Создание эллипсоида"},
                      // Radii 2 and 3 fixed: the Y point gives only the direction and makes the ellipsoid.
                      TPlaceCase{"EllipsoidWithFixedRadii2And3",
                                 "Place Spheroid",
                                 {{1, 2}, {2, 1}},
                                 {{0, 0, 0}, {3, 0, 0}, {0, 5, 0}},
                                 false,
                                 8 * std::numbers::pi,
                                 {-3, -2, -1},
                                 {3, 2, 1},
                                 "Создание эллипсоида"},
                      TPlaceCase{"HalfEllipsoid",
                                 "Place Semisphere",
                                 {},
                                 {{0, 0, 0}, {3, 0, 0}, {0, 2, 0}, {0, 0, 1}},
                                 false,
                                 4 * std::numbers::pi,
                                 {-3, -2, 0},
                                 {3, 2, 1},
                                 "Создание полусферы"},
                      // A sphere of radius 2 cut at -30 and 30 degrees: the zone between z = -1 and z = 1.
                      TPlaceCase{"BandBetweenTwoLatitudes",
                                 "Place SphereBand",
                                 {{0, 2}, {1, 2}, {2, 2}},
                                 {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1.7320508, 0, -1}, {1.7320508, 0, 1}},
                                 false,
                                 22 * std::numbers::pi / 3,
                                 {-2, -2, -1},
                                 {2, 2, 1},
                                 "Создание части сферы"}),
    [](const auto& info) { return std::string(info.param.name); });

// The volumes are 2 pi² R r² times the share of the full turn. The first elbow gives 2 x 5 x 1 x
// 0.75 = 7.5. A last point in the start direction counts as a full turn, not as none: 2 x 5 x 4 =
// 40 with pipe radius 7 - 5 = 2. With the ring radius fixed, the centre is (-5, 0, 0) and the last
// point lies 4.5 from it, so the pipe is 0.5 and 2 x 5 x 0.25 x 0.75 = 1.875. The fixed quarter
// turn gives 2.5.
INSTANTIATE_TEST_SUITE_P(Torus, SolidPlacement,
                         ::testing::Values(
                             // Ring radius 5, pipe radius 1 (the point 6 from the centre), sweep 270 degrees.
                             TPlaceCase{"ElbowOf270Degrees",
                                        "Place Torus",
                                        {},
                                        {{5, 0, 0}, {0, 0, 0}, {0, -6, 0}},
                                        false,
                                        7.5 * std::numbers::pi* std::numbers::pi,
                                        {-6, -6, -1},
                                        {6, 6, 1},
                                        TorusUndo},
                             TPlaceCase{"FullTorusInTheStartDirection",
                                        "Place Torus",
                                        {},
                                        {{5, 0, 0}, {0, 0, 0}, {7, 0, 0}},
                                        false,
                                        40 * std::numbers::pi* std::numbers::pi,
                                        {-7, -7, -2},
                                        {7, 7, 2},
                                        TorusUndo},
                             // The centre lies 5 from the start point towards the second click; the pipe is measured
                             // from inside the ring.
                             TPlaceCase{"FixedRingRadius",
                                        "Place Torus",
                                        {{0, 5}},
                                        {{0, 0, 0}, {-20, 0, 0}, {-5, -4.5, 0}},
                                        false,
                                        1.875 * std::numbers::pi* std::numbers::pi,
                                        {-10.5, -5.5, -0.5},
                                        {0.5, 5.5, 0.5},
                                        TorusUndo},
                             // A fixed sweep of 90 with the point beyond the half turn turns the elbow the other way.
                             TPlaceCase{"FixedSweepBeyondTheHalfTurn",
                                        "Place Torus",
                                        {{2, 90}},
                                        {{5, 0, 0}, {0, 0, 0}, {0, -6, 0}},
                                        false,
                                        2.5 * std::numbers::pi* std::numbers::pi,
                                        {0, -6, -1},
                                        {6, 0, 1},
                                        TorusUndo}),
                         [](const auto& info) { return std::string(info.param.name); });

// A sweep point on the ring would leave a torus without a pipe, one that nothing draws or picks:
// the point is refused with a prompt that says so, and a point off the ring places the torus.
TEST_F(SolidTest, ATorusWithoutAPipeIsNotPlaced) {
    KeyIn("Place Torus");
    auto* cmd = dynamic_cast<TPlace3DCommand*>(Active());
    ASSERT_NE(cmd, nullptr);
    // The ring radius is 5 and the last point is also 5 from the centre, so the pipe radius, the
    // difference of the two, comes out as 0.
    Clicks({{5, 0, 0}, {0, 0, 0}, {5, 0, 0}});
    EXPECT_TRUE(Elements().empty());
    EXPECT_TRUE(UndoJournal().empty());
    // The start point and the centre are kept, so after the refusal just the last point has to be
    // given again.
    EXPECT_EQ(cmd->PointsGiven(), 2);
    EXPECT_EQ(Prompt(), "Тор без толщины не создается. Укажите величину угла и радиуса образующей");
    // This point lies 6 from the centre, which gives pipe radius 1 and a sweep of 270 degrees, the
    // same elbow as in the torus cases.
    Clicks({{0, -6, 0}});
    const auto els = Elements();
    ASSERT_EQ(els.size(), 1u);
    EXPECT_NEAR(Volume(*els[0]), 7.5 * std::numbers::pi * std::numbers::pi, 0.1);
}

// Keying in the running command drops its points but keeps the command object, so whatever it took
// at its start must not be taken a second time. The cursor shows whether that holds.
TEST_F(SolidTest, KeyingTheRunningCommandInAgainStartsAnew) {
    const std::int32_t before = app().CommandManager().GetCursor();
    KeyIn("Place Slab");
    // Taken after the start and before any point, so it is the cursor the command has to return to
    // when it starts anew.
    const std::int32_t idle = app().CommandManager().GetCursor();
    Clicks({{0, 0, 0}, {2, 0, 0}});
    auto* cmd = ActiveAs<TPlaceSlabCommand>();
    ASSERT_NE(cmd, nullptr);
    KeyIn("Place Slab");
    // The same address means that the command was restarted in place and not replaced by another
    // one.
    EXPECT_EQ(ActiveAs<TPlaceSlabCommand>(), cmd);
    EXPECT_EQ(cmd->PointsGiven(), 0);
    EXPECT_EQ(app().CommandManager().GetCursor(), idle);
    ResetClick();  // nothing under way: the command ends
    EXPECT_EQ(ActiveAs<TPlaceSlabCommand>(), nullptr);
    EXPECT_EQ(app().CommandManager().GetCursor(), before) << "every cursor given back";
}

// With two points given and the width and height free, a reset has nothing to complete the slab
// from. The first reset therefore drops the points and leaves the command running; the second
// finds no points and ends it. With the remaining sizes fixed, the first reset would have placed a
// slab.
TEST_F(SolidTest, SlabResetAbandonsMissingFreeSizesThenEnds) {
    KeyIn("Place Slab");
    Clicks({{0, 0, 0}, {2, 0, 0}});
    ResetClick();
    EXPECT_TRUE(Elements().empty());
    ASSERT_NE(ActiveAs<TPlaceSlabCommand>(), nullptr);
    EXPECT_EQ(ActiveAs<TPlaceSlabCommand>()->PointsGiven(), 0);
    ResetClick();
    EXPECT_EQ(ActiveAs<TPlaceSlabCommand>(), nullptr);
}

TEST_F(SolidTest, SlabRowsShowWhatThePointerMeasures) {
    KeyIn("Place Slab");
    Clicks({{0, 0, 0}, {2, 0, 0}});
    // The length runs along X, so the width is measured across it: the pointer's x of 1 plays no
    // part and its y of 3 is the width.
    MoveTo({1, 3, 0});
    EXPECT_NEAR(Panel().Shown(0), 2, 1e-9) << "the length row keeps the length given";
    EXPECT_NEAR(Panel().Shown(1), 3, 1e-9);
    DataPoint({1, 3, 0});
    MoveTo({1, 3, -4});
    // The row shows the size of the height, 4, although the pointer is below the base. The
    // direction goes into the slab and not into the row.
    EXPECT_NEAR(Panel().Shown(2), 4, 1e-9);
    DataPoint({1, 3, -4});
    EXPECT_EQ(Elements().size(), 1u);
    // Once the slab is placed the rows stop showing measurements and fall back to the panel's
    // values, which are 0 here because no row was fixed.
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(Panel().Shown(i), 0) << "row " << i << " shows its value again";
}

// The three sizes 2, 1 and 3 differ, so the extent along each file axis tells which side of the
// slab lies there. The volume of 6 alone would not show a swapped width and height.
TEST_F(SolidTest, SlabAxesFollowTheDrawingAid) {
    // The aid's frame stood up about X: a slab completed after its length point takes its width
    // across the aid's Z, so it stands upright with its height along the file's Y.
    TDrawAssistant& da = StartDrawAid();
    // A quarter turn about X leaves the aid's X along the file's and lays its Z along the file's
    // Y, so a slab that ignored the aid would show its width and height exchanged.
    da.RotateAroundX(90);
    KeyIn("Place Slab");
    FixRows(Panel(), {{1, 1}, {2, 3}});
    Clicks({{0, 0, 0}, {2, 0, 0}});
    // Width and height are fixed, so this reset completes the slab after its second point.
    ResetClick();
    auto* s = dynamic_cast<TPLSlab*>(Elements().at(0));
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(Volume(*s), 6, 1e-9);
    const TRange3D& r = s->Range();
    // Extents are compared instead of corners, so the check does not depend on which side of the
    // first point the width and height go to.
    EXPECT_NEAR(r.Xmax - r.Xmin, 2, 1e-6);
    EXPECT_NEAR(r.Zmax - r.Zmin, 1, 1e-6) << "the width along the file's Z";
    EXPECT_NEAR(r.Ymax - r.Ymin, 3, 1e-6) << "the height along the file's Y";
    EXPECT_FALSE(da.FrameFixed()) << "the aid's frame is let go after the slab";
    EXPECT_FALSE(da.RotateOnDP());
}

// The rows fixed in each case are those that let the last click complete the element without a
// reset. The band, for one, has both latitudes fixed and so needs three points in place of five.
TEST_F(SolidTest, EveryKindAsASurface) {
    struct TCase {
        const char* key;
        TFixes fixes;
        std::vector<TVector3D> clicks;
    };
    const TCase cases[] = {
        {"Place Conic", {{1, 1}, {3, 0}, {4, 0}}, {{0, 0, 0}, {1, 0, 0}, {0, 0, 4}}},
        {"Place Sphere", {}, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}},
        {"Place Spheroid", {{1, 2}, {2, 1}}, {{0, 0, 0}, {3, 0, 0}, {0, 5, 0}}},
        {"Place Semisphere", {{1, 2}, {2, 1}}, {{0, 0, 0}, {3, 0, 0}, {0, 5, 0}}},
        {"Place SphereBand", {{1, 2}, {2, 2}, {3, -30}, {4, 30}}, {{0, 0, 0}, {2, 0, 0}, {0, 5, 0}}},
        {"Place Torus", {}, {{5, 0, 0}, {0, 0, 0}, {0, -6, 0}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.key);
        // Each case expects exactly one element, so the element of the case before it has to go
        // first.
        Drawing().Clear();
        KeyIn(c.key);
        Panel().ChooseType(1);
        FixRows(Panel(), c.fixes);
        Clicks(c.clicks);
        const auto els = Elements();
        ASSERT_EQ(els.size(), 1u);
        // Being no solid is not enough to prove a surface; the area above zero shows that there
        // really is something there.
        EXPECT_FALSE(IsSolid(*els[0]));
        EXPECT_GT(Area(*els[0]), 0);
        // The element is complete and no new point has been given, so this reset ends the command,
        // and the next key-in starts from a stopped one.
        ResetClick();
    }
    // The variable and the type row count in opposite directions: the surface is index 1 in the
    // row but 0 in the variable.
    EXPECT_EQ(Var("3DElementType").Kind(), vkInteger);
    EXPECT_EQ(VarToDouble(Var("3DElementType")), 0) << "the surface choice is shared by every solid command";
}

TEST_F(SolidTest, SlabAsASurface) {
    KeyIn("Place Slab");
    Panel().ChooseType(1);
    Clicks({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}});
    const auto els = Elements();
    ASSERT_EQ(els.size(), 1u);
    EXPECT_FALSE(IsSolid(*els[0]));
    ExpectRange(*els[0], {0, 0, 0}, {2, 2, 2});
    // Four sides of 2 x 2 make 16. With the base and the top included the area would be 24.
    EXPECT_NEAR(Area(*els[0]), 16, 1e-6) << "a surface has its sides only";
}

// --- behaviour of the kinds -----------------------------------------------------------------------

TEST_F(SolidTest, ConeAxisAndItsXAxis) {
    // The axis runs from the origin to (3, 0, 4), so the height is 5 and, with both radii 1, the
    // volume is 5 pi. Z crossed with that axis gives (0, 3, 0), so the cone's X has to be the
    // file's Y, although the base radius point was picked along the file's X.
    KeyIn("Place Conic");
    FixRows(Panel(), {{1, 1}, {3, 0}, {4, 0}});
    // A tilted height point: X runs across both the file's Z and the cone's axis.
    Clicks({{0, 0, 0}, {1, 0, 0}, {3, 0, 4}});
    auto* c = dynamic_cast<TPLConicElement*>(Elements().at(0));
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(Vec3DDistance(Vector3FTo3D(c->X_Axe()), {0, 1, 0}), 0, 1e-6);
    // With both offsets fixed at 0 the centre of the top lies exactly at the height point.
    EXPECT_NEAR(Vec3DDistance(c->PointEnd(), {3, 0, 4}), 0, 1e-6);
    EXPECT_NEAR(Volume(*c), 5 * std::numbers::pi, 5 * std::numbers::pi * 3e-3);
    // The preview is not drawn again until the next base centre.
    EXPECT_FALSE(app().Listener().DynamicDraw);
    // Freeing the top radius takes away the completion at the height point: the command now asks
    // for that radius and then for the turn about the axis. The offsets stay fixed.
    Panel().FixParamClick(1, false);
    Clicks({{10, 0, 0}});
    EXPECT_TRUE(app().Listener().DynamicDraw);
    Clicks({{11, 0, 0}, {10, 0, 2}});
    // The text is searched for inside the prompt, so the check does not depend on anything that
    // stands around it.
    EXPECT_NE(Prompt().find("Укажите радиус верхнего основания"), std::string::npos) << Prompt();
    Clicks({{10.5, 0, 2}});
    EXPECT_NE(Prompt().find("Укажите угол вращения"), std::string::npos) << Prompt();
}

// The angle goes in as radians and the latitude comes out in degrees. With radii 2 and 1 the
// tangent is scaled by their ratio, so 45 degrees becomes atan(2), about 63.43. An angle of 330
// degrees has to come back as -30 and not as 330, and the pole stays at 90 whatever the radii,
// though the tangent has no value there.
TEST_F(SolidTest, EllipseLatitudeFollowsTheMeridian) {
    EXPECT_NEAR(EllipseLatitude(std::numbers::pi / 4, 2, 1), std::atan(2.0) * 180 / std::numbers::pi, 1e-9);
    EXPECT_NEAR(EllipseLatitude(2 * std::numbers::pi - std::numbers::pi / 6, 1, 1), -30, 1e-9) << "below the equator";
    EXPECT_NEAR(EllipseLatitude(std::numbers::pi / 2, 3, 1), 90, 1e-9);
}

// Row 4 holds latitude 2, so the band needs just the point for latitude 1. That point lies at 60
// degrees, its tangent being 1.7320508, which is above the fixed 10; latitude 1 is held at 10 and
// the two meet without changing places.
TEST_F(SolidTest, BandLatitudesDoNotPassAndComeBackFromTheirVariables) {
    KeyIn("Place SphereBand");
    FixRows(Panel(), {{0, 2}, {1, 2}, {2, 2}, {4, 10}});
    // Latitude 1 pointed above the fixed latitude 2 stops there.
    Clicks({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 0, 1.7320508}});
    auto* s = dynamic_cast<TPLSphere*>(Elements().at(0));
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->Latitude1(), 10, 1e-4);
    EXPECT_NEAR(s->Latitude2(), 10, 1e-4);
    // After the band the preview keeps following the pointer, reset to the panel's values.
    EXPECT_TRUE(app().Listener().DynamicDraw);
    auto* cmd = ActiveAs<TPlaceSphereBandCommand>();
    ASSERT_NE(cmd, nullptr);
    // Latitude 1 is free, so the preview returns to its default of -90 and does not keep the 10 of
    // the band just placed.
    EXPECT_NEAR(cmd->PreviewSphere().Latitude1(), -90, 1e-6);
    EXPECT_NEAR(cmd->PreviewSphere().Latitude2(), 10, 1e-6);
    // The fixed row is exchanged: latitude 2 becomes free and latitude 1 fixed, so the stored
    // variables show one of each.
    Panel().FixParamClick(4, false);
    Panel().FixParamClick(3, true);
    Panel().ApplyParamValue(3, -30);
    EXPECT_DOUBLE_EQ(Panel().params[3], -30) << "a latitude keeps its sign";
    ResetClick();
    EXPECT_DOUBLE_EQ(VarToDouble(Var("SphereLatitude1")), -30);
    EXPECT_EQ(Var("SphereLatitude2").Kind(), vkInteger);
    // An unfixed latitude cannot be stored as 0 the way an unfixed size is, because 0 is the
    // equator and a valid value. 100 lies outside the range of latitudes; on the next start it
    // brings the row back unfixed with its default of 90.
    EXPECT_EQ(VarToDouble(Var("SphereLatitude2")), 100);
    KeyIn("Place SphereBand");
    EXPECT_TRUE(Panel().par_fixes[3]);
    EXPECT_DOUBLE_EQ(Panel().params[3], -30);
    EXPECT_FALSE(Panel().par_fixes[4]);
    EXPECT_DOUBLE_EQ(Panel().params[4], 90);
    // Its first X point already shows the band cut at the fixed latitude.
    Clicks({{0, 0, 0}, {2, 0, 0}});
    EXPECT_NEAR(ActiveAs<TPlaceSphereBandCommand>()->PreviewSphere().Latitude1(), -30, 1e-6);
}

// The element that follows the pointer changes with the points given: none at first, the ring's
// circle after the start point, the torus after the centre. The free pipe radius is what keeps the
// torus back at the first step.
TEST_F(SolidTest, TorusRingCircleThenTorusAndAResetAbandons) {
    KeyIn("Place Torus");
    FixRows(Panel(), {{0, 5}, {2, 90}});
    auto* cmd = ActiveAs<TPlaceTorusCommand>();
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(app().CommandManager().DynamicListCount(), 0) << "no rubber band before the start point";
    Clicks({{5, 0, 0}});
    ASSERT_EQ(app().CommandManager().DynamicListCount(), 1);
    // The elements are compared by address, so both sides are brought to the same base pointer
    // type. This proves that the command shows its own circle and not a copy of it.
    EXPECT_EQ(app().CommandManager().GetDynamicElement(0), static_cast<const TPLElement*>(&cmd->RingCircle()))
        << "the pipe radius is free";
    MoveTo({0, 3, 0});
    Clicks({{0, 0, 0}});
    EXPECT_EQ(app().CommandManager().GetDynamicElement(0), static_cast<const TPLElement*>(&cmd->PreviewTorus()));
    // Fixing the pipe radius too does not let a reset complete the torus.
    Panel().FixParamClick(1, true);
    Panel().ApplyParamValue(1, 1);
    // Two points are given and all three rows are fixed, yet the reset drops the points. A slab or
    // a cone in that state would be completed, so the torus needs a rule of its own.
    ResetClick();
    EXPECT_TRUE(Elements().empty());
    // The command itself goes on, which is why its pointer can still be used, and its preview has
    // left the dynamic list.
    EXPECT_EQ(cmd->PointsGiven(), 0);
    EXPECT_EQ(app().CommandManager().DynamicListCount(), 0);
}

// The last point lies above the centre, at right angles to the start direction, so the ring has to
// leave the XY plane to pass through its direction. The sweep is then a quarter turn and the pipe
// radius 6 - 5 = 1.
TEST_F(SolidTest, TorusOutOfItsPlaneTiltsTheRing) {
    KeyIn("Place Torus");
    Clicks({{5, 0, 0}, {0, 0, 0}, {0, 0, 6}});
    auto* t = dynamic_cast<TPLTorus*>(Elements().at(0));
    ASSERT_NE(t, nullptr);
    EXPECT_LT(t->Angle(), 180);
    EXPECT_NEAR(t->Angle(), 90, 1e-4);
    // The ring lies in the plane of the file's X and Z, so its axis runs along Y. The absolute
    // value accepts either sense of that axis.
    EXPECT_NEAR(std::abs(Vector3FTo3D(t->Z_Axe()).y), 1, 1e-6) << "turned about the start direction";
}

}  // namespace
}  // namespace cvp::test
