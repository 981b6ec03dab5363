// Extrusion and revolution of a picked profile, checked by the measures of the element made; the
// profile kept or deleted in the one undo step.
#include "engine/commands/solid/ExtrudeCommand.h"
#include "engine/commands/solid/RevolveCommand.h"
#include "engine/commands/solid/SolidSupport.h"
#include "engine/elements/PLExtrudedElement.h"
#include "engine/elements/PLRevolvedElement.h"
#include "engine/elements/PLShape.h"

#include <numbers>
#include <cmath>
#include <string>
#include <vector>

namespace cvp::test {
namespace {

// The two profiles have easy measures that the expected volumes rest on: the rectangle has area 2,
// the square has area 1 with its centroid at x = 2.5. Changing a corner here means recomputing the
// expectations of the tests below.
class ProfileTest : public SolidTest {
protected:
    // A closed 2 x 1 rectangle in the plane z = 0 from the origin.
    TPLElement* AddRectangle() {
        // The lower edge runs from x = 0 to 2 on y = 0, so a pick at (1, 0, 0) hits its middle.
        return Add(TPLShape::Rectangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 1, TFillType::None));
    }
    // A closed 1 x 1 square upright in the plane y = 0, from x = 2 to 3.
    TPLElement* AddUprightSquare() {
        // The square lies wholly at positive x, so a turn about the Z axis through the origin
        // never passes through itself and the centroid rule for its volume holds.
        return Add(
            std::make_unique<TPLShape>(TVector3DArray{{2, 0, 0}, {3, 0, 0}, {3, 0, 1}, {2, 0, 1}}, TFillType::None));
    }
    // The pick of the element under p and its confirmation.
    void PickAt(const TVector3D& p) {
        DataPoint(p);
        DataPoint(p);
    }
    // Searches by type because a kept profile or other lines may stand in the drawing beside the
    // new element. The first match is returned, or null when there is none, so callers assert on
    // it before use.
    template <class T>
    T* Made() {
        for (TPLElement* e : Elements())
            if (auto* t = dynamic_cast<T*>(e)) return t;
        return nullptr;
    }
};

// --- extrusion -----------------------------------------------------------------------------------

struct TExtrudeCase {
    // Becomes the last part of the test's name, so it must be unique in its suite and hold only
    // letters, digits and underscores.
    const char* name;
    bool orthogonal;
    double distance;  // 0: from the pointer
    // Where the pointer is moved and then clicked to end the extrusion.
    TVector3D to;
    // The expected range of the solid. The difference of the z values also serves as the height in
    // the volume check, so both must be exact in z.
    TVector3D lo, hi;
};

class ExtrudePlacement : public ProfileTest, public ::testing::WithParamInterface<TExtrudeCase> {};

// Each case runs the whole path: options first, then the pick, the drag, the closing click and one
// undo. The command stays active after the click, which is why its step and preview can still be
// asked for.
TEST_P(ExtrudePlacement, ExtrudesTheRectangle) {
    const TExtrudeCase& c = GetParam();
    AddRectangle();
    KeyIn("Extrude Element");
    auto* cmd = ActiveAs<TPExtrudeCommand>();
    ASSERT_NE(cmd, nullptr);
    cmd->OrthogonalClick(c.orthogonal);
    // A zero leaves the fixed distance switched off, so the pointer's position gives the length.
    if (c.distance > 0) {
        cmd->DistanceClick(true);
        cmd->DistanceEntered(c.distance);
    }
    EXPECT_EQ(cmd->Step(), TExtrudeStep::Profile);
    PickAt({1, 0, 0});
    ASSERT_NE(cmd->PreviewElement(), nullptr);
    EXPECT_EQ(cmd->Step(), TExtrudeStep::Length);
    // The move comes before the click, as in real use, so that the drag is handled before the
    // point is accepted.
    MoveTo(c.to);
    DataPoint(c.to);
    EXPECT_EQ(cmd->Step(), TExtrudeStep::Profile);
    const auto els = Elements();
    ASSERT_EQ(els.size(), 1u) << "the profile is deleted";
    auto* x = dynamic_cast<TPLExtrudedElement*>(els[0]);
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(IsSolid(*x));
    // Base area 2 times the height. The oblique case with its top at z = 3 gives 2 * 3 = 6,
    // although the top is shifted by (1, 1).
    EXPECT_NEAR(Volume(*x), 2 * (c.hi.z - c.lo.z), 1e-6) << "a sheared prism keeps its volume";
    ExpectRange(*x, c.lo, c.hi);
    // The whole journal is compared, so a separate entry for deleting the profile would fail here.
    EXPECT_EQ(UndoJournal(), std::vector<std::string>{"Создание элемента вытягивания"});
    EXPECT_EQ(cmd->PreviewElement(), nullptr);
    EXPECT_TRUE(cmd->PickMode()) << "back to picking";
    Undo();
    ASSERT_EQ(Elements().size(), 1u);
    EXPECT_NE(dynamic_cast<TPLShape*>(Elements()[0]), nullptr) << "one undo brings the profile back";
}

// The oblique ranges follow from the offset between the pick at (1, 0, 0) and the pointer. For the
// pointer at (2, 1, 3) the offset is (1, 1, 3), which carries the far corner (2, 1, 0) to (3, 2,
// 3). With the length fixed at 2 and the pointer at (2, 0, 9), the offset becomes (1, 0, 2) and
// the corner lands on (3, 1, 2).
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtrudePlacement,
    ::testing::Values(TExtrudeCase{"AlongTheNormalToThePointer", true, 0, {1, 0, 3}, {0, 0, 0}, {2, 1, 3}},
                      TExtrudeCase{"BehindThePlane", true, 0, {1, 0, -2}, {0, 0, -2}, {2, 1, 0}},
                      // A fixed distance: the pointer only chooses the side.
                      TExtrudeCase{"FixedDistanceTheSideOfThePointer", true, 2, {1, 0, -7}, {0, 0, -2}, {2, 1, 0}},
                      // Oblique: the top moves under the pointer in the profile's plane.
                      TExtrudeCase{"ObliqueTopUnderThePointer", false, 0, {2, 1, 3}, {0, 0, 0}, {3, 2, 3}},
                      // Oblique with a fixed length: the top plane lies that far, the pointer moves
                      // the top within it along the line of sight.
                      TExtrudeCase{"ObliqueFixedLength", false, 2, {2, 0, 9}, {0, 0, 0}, {3, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, ExtrusionKeepsTheProfileWhenAsked) {
    AddRectangle();
    KeyIn("Extrude Element");
    auto* cmd = ActiveAs<TPExtrudeCommand>();
    ASSERT_NE(cmd, nullptr);
    // Set on the panel before the pick; the command has to honour it when the solid is made.
    cmd->Panel().KeepProfileChB.Checked = true;
    PickAt({1, 0, 0});
    // The pointer in the profile's plane: one unit long.
    MoveTo({1, 0.5, 0});
    DataPoint({1, 0.5, 0});
    ASSERT_EQ(Elements().size(), 2u);
    auto* x = Made<TPLExtrudedElement>();
    ASSERT_NE(x, nullptr);
    // Area 2 times the length 1.
    EXPECT_NEAR(Volume(*x), 2, 1e-6);
    Undo();
    ASSERT_EQ(Elements().size(), 1u);
    EXPECT_NE(dynamic_cast<TPLShape*>(Elements()[0]), nullptr);
    // Leaving for another command while picking keeps the stored values.
    KeyIn("Place Slab");
    EXPECT_EQ(ActiveAs<TPExtrudeCommand>(), nullptr);
    // The box was ticked above, yet the variable still reads 0, since the command was left in its
    // pick phase. The last revolution test covers the opposite case.
    EXPECT_EQ(VarToDouble(Var("KeepProfile")), 0);
}

// The profile is deleted before the solid is registered: when the registration throws, the
// profile is back, the history holds nothing and no operation is left open.
TEST_F(ProfileTest, AnExtrusionThatFailsHalfWayGivesTheProfileBack) {
    AddRectangle();
    // A snapshot of the untouched drawing, compared after the failure to catch changes that the
    // element count and type would not show.
    const std::string before = Saved();
    KeyIn("Extrude Element");
    ASSERT_NE(ActiveAs<TPExtrudeCommand>(), nullptr);
    PickAt({1, 0, 0});
    MoveTo({1, 0, 3});
    {
        // The block confines the fault to the closing click; the pick and the drag before it run
        // undisturbed, and the drawing is examined after the fault object is gone.
        TFaultyDrawing fault(Drawing(), TFaultyDrawing::Registration, 1);
        DataPoint({1, 0, 3});
        // Proves that the click got as far as the failing registration. Without it, a click that
        // did nothing would satisfy the checks below just as well.
        EXPECT_TRUE(fault.Thrown());
        EXPECT_EQ(fault.Opened(), fault.Closed()) << "an operation is left open";
    }
    ASSERT_EQ(Elements().size(), 1u);
    EXPECT_NE(dynamic_cast<TPLShape*>(Elements()[0]), nullptr);
    EXPECT_EQ(Saved(), before);
    EXPECT_TRUE(UndoJournal().empty());
}

TEST_F(ProfileTest, ExtrusionOfAnOpenLineIsASurfaceAndBadProfilesAreRefused) {
    // Open but flat, with a length of 2 + 2 = 4, which the area check at the end uses.
    AddLineString({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
    // The last point lies off the plane through the first three, so this line has no single plane
    // to be extruded from.
    AddLineString({{5, 0, 0}, {7, 0, 0}, {7, 2, 3}, {5, 3, -1}});
    // The second drawing is opened without becoming the active one, so its element can be picked
    // but not changed.
    TPLFile& second = OpenSecondDrawing(false);
    std::unique_ptr<TPLElement> other =
        std::make_unique<TPLShape>(TVector3DArray{{10, 0, 0}, {12, 0, 0}, {12, 1, 0}}, TFillType::None);
    second.RegisterElement(other);
    KeyIn("Extrude Element");
    auto* cmd = ActiveAs<TPExtrudeCommand>();
    ASSERT_NE(cmd, nullptr);
    PickAt({6, 0, 0});
    EXPECT_EQ(Info, "Элемент не плоский");
    EXPECT_EQ(cmd->PreviewElement(), nullptr);
    EXPECT_EQ(cmd->Step(), TExtrudeStep::Profile);
    ResetClick();  // drops the refused pick
    PickAt({11, 0, 0});
    EXPECT_EQ(Info, "Изменения невозможны.Элемент не в активном файле.");
    EXPECT_EQ(cmd->PreviewElement(), nullptr);
    ResetClick();
    PickAt({1, 0, 0});
    ASSERT_NE(cmd->PreviewElement(), nullptr);
    // A reset while dragging returns to picking without a change.
    ResetClick();
    EXPECT_EQ(cmd->PreviewElement(), nullptr);
    EXPECT_EQ(cmd->Step(), TExtrudeStep::Profile);
    EXPECT_TRUE(UndoJournal().empty());
    PickAt({1, 0, 0});
    MoveTo({1, 0, 2});
    DataPoint({1, 0, 2});
    auto* x = Made<TPLExtrudedElement>();
    ASSERT_NE(x, nullptr);
    EXPECT_FALSE(IsSolid(*x)) << "an open profile gives a surface";
    // The line's length 4 times the height 2.
    EXPECT_NEAR(Area(*x), 4 * 2, 1e-6);
}

TEST_F(ProfileTest, AProfileOfAnUnloadedApplicationIsNeitherExtrudedNorRevolved) {
    TPLElement* e = AddRectangle();
    // Marks the rectangle as belonging to an application that is not loaded; the code reappears in
    // the expected message.
    e->ElementHeaderRef().AppCode = "KM3";
    for (const char* key : {"Extrude Element", "Revolve Element"}) {
        SCOPED_TRACE(key);
        // Cleared on each pass, so the message left by the first command cannot satisfy the check
        // for the second.
        Info.clear();
        KeyIn(key);
        PickAt({1, 0, 0});
        EXPECT_EQ(Info, "Элемент изменить нельзя. Приложение с кодом KM3 не загружено.");
        EXPECT_TRUE(Active()->PickMode()) << "picking goes on";
        ResetClick();
        ResetClick();
    }
    EXPECT_EQ(Elements().size(), 1u);
    EXPECT_TRUE(UndoJournal().empty());
}

TEST_F(ProfileTest, AnotherActiveDrawingGivesTheProfileUp) {
    AddRectangle();
    // Kept so that the first drawing can still be found by its id after the second has become
    // active.
    const std::int32_t first = Drawing().FileId();
    KeyIn("Extrude Element");
    auto* cmd = ActiveAs<TPExtrudeCommand>();
    ASSERT_NE(cmd, nullptr);
    PickAt({1, 0, 0});
    ASSERT_NE(cmd->PreviewElement(), nullptr);
    TPLFile& second = OpenSecondDrawing(true);
    EXPECT_EQ(cmd->PreviewElement(), nullptr) << "the preview of the old drawing's profile is dropped";
    // These two steps would finish the extrusion if the command still held the profile, so the
    // empty histories show that it was given up and not merely hidden.
    MoveTo({1, 0, 3});
    DataPoint({1, 0, 3});
    EXPECT_EQ(second.History().OperationsCount(), 0) << "nothing is recorded in the new drawing";
    EXPECT_EQ(app().FileByID(first)->History().OperationsCount(), 0);
}

TEST_F(ProfileTest, ExtrusionDistanceEdit) {
    KeyIn("Extrude Element");
    auto* cmd = ActiveAs<TPExtrudeCommand>();
    ASSERT_NE(cmd, nullptr);
    // The sign is dropped, since the side of the extrusion is chosen by the pointer. No profile is
    // needed to test the entry.
    cmd->DistanceEntered(-2.5);
    EXPECT_DOUBLE_EQ(cmd->FixedDistance(), 2.5);
    cmd->DistanceEntered(0);
    EXPECT_DOUBLE_EQ(cmd->FixedDistance(), 2.5) << "a zero leaves the distance";
    EXPECT_DOUBLE_EQ(cmd->Panel().DistanceCE.Value, 2.5);
}

// --- revolution ------------------------------------------------------------------------------------

struct TRevolveCase {
    const char* name;
    int axis;
    double angle;  // degrees; 0: from the pointer
    // The clicks after the pick, in order: the base point, a second axis point when the axis is
    // given by points, and a last point for the sweep when no angle is fixed. The list therefore
    // holds one to three points.
    std::vector<TVector3D> points;
    double sweep;   // degrees of the element made
    double radius;  // of the square's centroid from the axis
    // A quarter turn carries the square from the X axis to the Y axis, so the range reaches down
    // to 0 in x although the square itself starts at x = 2.
    TVector3D lo, hi;
};

class RevolvePlacement : public ProfileTest, public ::testing::WithParamInterface<TRevolveCase> {};

TEST_P(RevolvePlacement, RevolvesTheSquare) {
    const TRevolveCase& c = GetParam();
    AddUprightSquare();
    KeyIn("Revolve Element");
    auto* cmd = ActiveAs<TPRevolveCommand>();
    ASSERT_NE(cmd, nullptr);
    cmd->AxeCloseUp(c.axis);
    // As with the extrusion distance, a zero leaves the fixed angle off and the last click sets
    // the sweep.
    if (c.angle > 0) {
        cmd->AngleClick(true);
        cmd->AngleEntered(c.angle);
    }
    PickAt({2.5, 0, 0});
    ASSERT_TRUE(cmd->IsStarted());
    // The last of these points completes the element, so the command must be back at picking right
    // after them.
    Clicks(c.points);
    const auto els = Elements();
    ASSERT_EQ(els.size(), 1u) << "the profile is deleted";
    auto* r = dynamic_cast<TPLRevolvedElement*>(els[0]);
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->Angle(), c.sweep, 1e-3);
    // Pappus: the square's area times the path of its centroid.
    EXPECT_NEAR(Volume(*r), c.radius * std::numbers::pi * c.sweep / 180, 1e-3);
    ExpectRange(*r, c.lo, c.hi, 0.05);
    EXPECT_EQ(UndoJournal(), std::vector<std::string>{"Создание элемента вращения"});
    EXPECT_FALSE(cmd->IsStarted());
    EXPECT_TRUE(cmd->PickMode());
    Undo();
    ASSERT_EQ(Elements().size(), 1u);
    EXPECT_NE(dynamic_cast<TPLShape*>(Elements()[0]), nullptr);
}

// In the half turn the last point lies just above the X axis on its negative side: 180 degrees
// less 0.0001 / 3 radians is about 179.998. The small positive y settles the direction, as an
// exact half turn looks the same from both sides.
INSTANTIATE_TEST_SUITE_P(
    Cases, RevolvePlacement,
    ::testing::Values(
        // The model's Z axis and a fixed quarter turn: the base point alone places it.
        TRevolveCase{
            "ModelAxisAndFixedAngle", TPRevolveCommand::ModelZ, 90, {{0, 0, 0}}, 90, 2.5, {0, 0, 0}, {3, 3, 1}},
        TRevolveCase{"ViewAxisAndFixedAngle", TPRevolveCommand::ViewZ, 90, {{0, 0, 0}}, 90, 2.5, {0, 0, 0}, {3, 3, 1}},
        TRevolveCase{"AxisByPointsAndFixedAngle",
                     TPRevolveCommand::ByPoints,
                     90,
                     {{0, 0, 0}, {0, 0, 5}},
                     90,
                     2.5,
                     {0, 0, 0},
                     {3, 3, 1}},
        TRevolveCase{"ModelAxisAndTheSweepByThePointer",
                     TPRevolveCommand::ModelZ,
                     0,
                     {{0, 0, 0}, {0, 3, 0}},
                     90,
                     2.5,
                     {0, 0, 0},
                     {3, 3, 1}},
        TRevolveCase{"HalfTurnByPoints",
                     TPRevolveCommand::ByPoints,
                     0,
                     {{0, 0, 0}, {0, 0, 1}, {-3, 0.0001, 0}},
                     179.998,
                     2.5,
                     {-3, 0, 0},
                     {3, 3, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, RevolutionDraggedBackPastTheStartTurnsOver) {
    AddUprightSquare();
    KeyIn("Revolve Element");
    auto* cmd = ActiveAs<TPRevolveCommand>();
    ASSERT_NE(cmd, nullptr);
    cmd->AxeCloseUp(TPRevolveCommand::ModelZ);
    PickAt({2.5, 0, 0});
    Clicks({{0, 0, 0}});
    // This slight move to positive y, about 18 degrees, sets the first direction of the turn. The
    // next move crosses the start to -71.57 degrees, and the sweep must become 71.57 the other
    // way, not 288.43 onward.
    MoveTo({0.3, 0.1, 0});
    MoveTo({1, -3, 0});
    EXPECT_NEAR(cmd->SweepAngle() * 180 / std::numbers::pi, std::atan(3.0) * 180 / std::numbers::pi, 1e-6)
        << "the small angle on the other side";
    DataPoint({1, -3, 0});
    auto* r = Made<TPLRevolvedElement>();
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->Angle(), std::atan(3.0) * 180 / std::numbers::pi, 1e-3);
    // The solid must lie on the negative y side. Its outer radius is 3, so the lowest y is -3 *
    // sin(71.57°), about -2.85.
    EXPECT_NEAR(r->Range().Ymax, 0, 0.05);
    EXPECT_NEAR(r->Range().Ymin, -3 * std::sin(std::atan(3.0)), 0.05);
}

TEST_F(ProfileTest, AViewAxisFollowsTheTurnedView) {
    AddUprightSquare();
    KeyIn("Revolve Element");
    auto* cmd = ActiveAs<TPRevolveCommand>();
    ASSERT_NE(cmd, nullptr);
    cmd->AxeCloseUp(TPRevolveCommand::ViewY);
    PickAt({2.5, 0, 0});
    Clicks({{0, 0, 0}});
    ASSERT_NE(cmd->PreviewElement(), nullptr);
    // The view turned to look along the file's Y: its Y direction is now the file's Z.
    View().Axes = {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}};
    // The preview is checked before the pointer moves again, so the command has to take up the new
    // axis from this notification itself.
    app().Listener().ViewRotate(FView);
    EXPECT_NEAR(Vec3DDistance(Vector3FTo3D(cmd->PreviewElement()->Z_Axe()), {0, 0, 1}), 0, 1e-6);
    MoveTo({0, 3, 0});
    DataPoint({0, 3, 0});
    auto* r = Made<TPLRevolvedElement>();
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->Angle(), 90, 1e-3);
    EXPECT_NEAR(Volume(*r), 2.5 * std::numbers::pi / 2, 1e-3) << "a quarter turn about the file's Z";
}

TEST_F(ProfileTest, RevolutionKeepsTheProfileAndTheAngleVariable) {
    AddUprightSquare();
    KeyIn("Revolve Element");
    auto* cmd = ActiveAs<TPRevolveCommand>();
    ASSERT_NE(cmd, nullptr);
    cmd->Panel().KeepProfileChB.Checked = true;
    cmd->AxeCloseUp(TPRevolveCommand::ModelZ);
    cmd->AngleClick(true);
    cmd->AngleEntered(-45);
    EXPECT_NEAR(cmd->SweepAngle(), std::numbers::pi / 4, 1e-12) << "typing -45 gives 45";
    PickAt({2.5, 0, 0});
    // With the axis direction and the angle both fixed, this one base point completes the
    // revolution.
    Clicks({{0, 0, 0}});
    ASSERT_EQ(Elements().size(), 2u);
    Undo();
    ASSERT_EQ(Elements().size(), 1u) << "undo takes back the revolution only";
    // A reset after the pick returns to picking; a second ends the command and stores the panel.
    PickAt({2.5, 0, 0});
    ResetClick();
    EXPECT_FALSE(cmd->IsStarted());
    // Unticked while picking, so that leaving the command below must not store the 45 typed
    // earlier.
    cmd->AngleClick(false);
    // Leaving the command outside the pick phase writes its variables.
    PickAt({2.5, 0, 0});
    KeyIn("Place Slab");
    EXPECT_DOUBLE_EQ(VarToDouble(Var("RevolveAngle")), 0) << "an unticked angle keeps the stored one";
    // The axis choice and the kept profile are written this time, because the command is left with
    // a profile already picked.
    EXPECT_EQ(VarToDouble(Var("RevolveAxe")), 3);
    EXPECT_EQ(VarToDouble(Var("KeepProfile")), 1);
}

}  // namespace
}  // namespace cvp::test
