// The editing of solids: by the parameter panel ("Edit 3DElement") for every kind, and by each kind
// of grip ("Modify 3DElement"); each change one undo step, checked by the measures of the solid.
#include "engine/commands/solid/Edit3DElementCommand.h"
#include "engine/commands/solid/SlabCommand.h"
#include "engine/commands/solid/SolidSupport.h"
#include "engine/elements/PLConicElement.h"
#include "engine/elements/PLExtrudedElement.h"
#include "engine/elements/PLHandle.h"
#include "engine/elements/PLPrism.h"
#include "engine/elements/PLRectPyramid.h"
#include "engine/elements/PLRectell.h"
#include "engine/elements/PLRevolvedElement.h"
#include "engine/elements/PLShape.h"
#include "engine/elements/PLSlab.h"
#include "engine/elements/PLSphere.h"
#include "engine/elements/PLTorus.h"
#include "engine/elements/PLTransitionElement.h"

#include <algorithm>
#include <numbers>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace cvp::test {
namespace {

// Edits solids in a test drawing in two ways and judges the result by volume, range, angles and
// the undo journal. On the panel path StartEdit launches the command and picks the element, then a
// value is applied by row and a button writes or cancels it. On the grip path DragGrip finds a
// handle of the element, launches the handle editor on it and clicks at a target. The kinds are
// covered by two parameter tables, with single tests for the special rules. Elements are looked up
// again by id after a change.
constexpr const char* ModifyOp = "Модифицирование 3Д элемента";
// The factories differ in the order they take these: Slab and SphereBand want X then Z, Torus and
// the Create functions Z then X. Both have the same type, so a swap compiles and turns the solid.
const TVector3F Xw{1, 0, 0}, Zw{0, 0, 1};

// Its area is 2 and one corner stands at the origin, so an extrusion of height h has the volume
// 2h.
std::unique_ptr<TPLElement> Rectangle2x1() {
    return TPLShape::Rectangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 1, TFillType::None);
}

class EditSolidTest : public SolidTest {
protected:
    // The pick of the element and its confirmation, on an edge of its range (of its profile's
    // for an extrusion or revolution).
    void PickElement(const TPLElement& e) {
        // An extrusion or revolution is picked by its first sub-element, the profile, whose edge
        // is really there to be hit; an edge of the whole body's range may lie off the body.
        const auto* c = dynamic_cast<const TP3DComplexElement*>(&e);
        const TRange3D& r = c && c->Count() > 0 ? c->GetSubElement(0)->Range() : e.Range();
        // The middle of the lower front edge along X. For the 2 by 3 by 4 slab at the origin this
        // is (1, 0, 0).
        const TVector3D p{(r.Xmin + r.Xmax) / 2, r.Ymin, r.Zmin};
        DataPoint(p);
        DataPoint(p);
    }
    // Does not check that the element was taken, because one test expects a refusal; callers look
    // at Edited() themselves.
    TEdit3DElementCommand& StartEdit(const TPLElement& e) {
        KeyIn("Edit 3DElement");
        auto* cmd = ActiveAs<TEdit3DElementCommand>();
        EXPECT_NE(cmd, nullptr);
        PickElement(e);
        return *cmd;
    }
    // Reads the element afresh, so that no test depends on an earlier pointer still being the
    // drawing's element after a change or an undo.
    TPLElement* Current(std::int32_t id) { return Drawing().GetElement(id); }
};

// --- the panel, kind by kind ------------------------------------------------------------------------

struct TEditCase {
    const char* name;
    std::function<std::unique_ptr<TPLElement>()> make;
    const char* caption;
    // The number of parameter rows the panel must list for this kind.
    int rows;
    // Counted from 0, in the panel's order, which need not be the order of the factory's
    // arguments.
    int row;
    double value;
    double ratio;  // of the volume after the change to the volume before
};

class EditByPanel : public EditSolidTest, public ::testing::WithParamInterface<TEditCase> {};

TEST_P(EditByPanel, WritesTheChangedValueAsOneStep) {
    const TEditCase& c = GetParam();
    TPLElement* e = Add(c.make());
    const std::int32_t id = e->ID();
    const double before = Volume(*e);
    // Only a TP3DElement has an origin to compare; for the others the zero vector is a filler, and
    // the check below is skipped by the same cast.
    const TVector3D origin = dynamic_cast<TP3DElement*>(e) ? dynamic_cast<TP3DElement*>(e)->Origin() : TVector3D{};
    // The volume is divided by below, and a zero would make the ratio meaningless.
    ASSERT_GT(before, 0);
    TEdit3DElementCommand& cmd = StartEdit(*e);
    ASSERT_EQ(cmd.Edited(), e);
    TParams3DElementForm& p = cmd.Panel();
    EXPECT_EQ(p.Caption(), c.caption);
    EXPECT_EQ(p.Count(), c.rows);
    EXPECT_TRUE(p.ButtonsShown());
    p.ApplyParamValue(c.row, c.value);
    // Button 2 writes the values to the drawing; button 1 drops them.
    p.ButtonClick(2);
    EXPECT_EQ(cmd.Edited(), nullptr) << "back to picking";
    EXPECT_EQ(p.Count(), 0);
    EXPECT_EQ(p.Caption(), "Редактирование 3Д элемента");
    TPLElement* after = Current(id);
    ASSERT_NE(after, nullptr);
    EXPECT_NEAR(Volume(*after) / before, c.ratio, 2e-3);
    if (auto* s = dynamic_cast<TP3DElement*>(after)) {
        EXPECT_NEAR(Vec3DDistance(s->Origin(), origin), 0, 1e-9) << "the element keeps its place";
    }
    // The whole journal is compared, so this also shows that adding the element left no record of
    // its own.
    EXPECT_EQ(UndoJournal(), std::vector<std::string>{ModifyOp});
    Undo();
    EXPECT_NEAR(Volume(*Current(id)), before, before * 1e-9);
}

std::unique_ptr<TPLElement> Revolved() {
    auto square =
        std::make_unique<TPLShape>(TVector3DArray{{2, 0, 0}, {3, 0, 0}, {3, 0, 1}, {2, 0, 1}}, TFillType::None);
    // The factory takes radians, while the panel and Angle() work in degrees. A quarter turn of
    // the unit square between radii 2 and 3 has the volume 1.25 pi, and the panel's 180 doubles
    // it.
    return TPLRevolvedElement::Create2(std::move(square), {0, 0, 0}, Zw, std::numbers::pi / 2, true);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EditByPanel,
    ::testing::Values(
        TEditCase{"Sphere",
                  [] {
                      // Row 0 changes one of three radii, so 2 to 4 makes an ellipsoid of twice
                      // the volume, not of eight times.
                      return TPLSphere::Sphere({0, 0, 0}, 2, true);
                  },
                  "Редактирование сферы", 5, 0, 4, 2},
        TEditCase{"Slab",
                  [] {
                      // Row 2 is the height: 4 to 6 gives 1.5.
                      return TPLSlab::Slab({0, 0, 0}, Xw, Zw, 2, 3, 4, true);
                  },
                  "Редактирование параллелепипеда", 5, 2, 6, 1.5},
        TEditCase{"Cone",
                  [] {
                      return TPLConicElement::Cylinder({0, 0, 0}, {0, 0, 3}, 1, true);
                  },
                  "Редактирование конуса", 5, 2, 6, 2},
        TEditCase{"Torus",
                  [] {
                      // Half of the full ring remains when the sweep goes from 360 to 180.
                      return TPLTorus::Torus({0, 0, 0}, Zw, Xw, 3, 1, 360, true);
                  },
                  "Редактирование тора", 3, 2, 180, 0.5},
        TEditCase{"Extrusion",
                  [] {
                      return TPLExtrudedElement::Create2(Rectangle2x1(), {0, 0, 0}, Zw, Xw, 3, 0, 0, true);
                  },
                  "Редактирование элемента вытягивания", 3, 0, 6, 2},
        TEditCase{"Revolution", Revolved, "Редактирование элемента вращения", 1, 0, 180, 2},
        TEditCase{"Ring",
                  [] {
                      // The thickness goes from 1 to 3, and the volume with it.
                      return TPLRectell::Create1(2, 3, 1, 180, {0, 0, 0}, Zw, Xw, true);
                  },
                  "Редактирование кольца", 4, 2, 3, 3},
        TEditCase{"Prism",
                  [] {
                      // Row 0 is the length, the factory's second argument: 2 to 5 gives 2.5. A
                      // change of the radius would go in with its square.
                      return TPLPrism::Create1(1, 2, {0, 0, 0}, 6, Zw, Xw, true, true);
                  },
                  "Редактирование призмы", 6, 0, 5, 2.5},
        TEditCase{"Pyramid",
                  [] {
                      return TPLRectPyramid::Create1({0, 0, 0}, Zw, Xw, 4, 2, 2, 1, 3, 0, 0, true);
                  },
                  "Редактирование пирамиды", 7, 4, 6, 2},
        TEditCase{"Transition",
                  [] {
                      // The shift of the top by 0.5 does not affect the volume, so doubling the
                      // height from 3 to 6 doubles it as for the pyramid.
                      return TPLTransitionElement::Create1({0, 0, 0}, Zw, Xw, 4, 2, 2, 1, 3, 0.5, 0, true);
                  },
                  "Редактирование переходного элемента", 7, 4, 6, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditSolidTest, OnlyRealChangesAreRecorded) {
    TPLElement* e = Add(TPLSlab::Slab({0, 0, 0}, Xw, Zw, 2, 3, 4, true));
    const std::int32_t id = e->ID();
    TEdit3DElementCommand& cmd = StartEdit(*e);
    cmd.Panel().ButtonClick(2);
    EXPECT_TRUE(UndoJournal().empty()) << "no change, no record";
    // The command is still running after the button, so a new pick is enough and nothing is keyed
    // in again.
    PickElement(*e);
    cmd.Panel().ApplyParamValue(0, 2.0005);
    cmd.Panel().ButtonClick(2);
    EXPECT_TRUE(UndoJournal().empty()) << "0.0005 is below the threshold";
    // The small difference is dropped altogether, not written without a record: the length is
    // still exactly 2.
    EXPECT_DOUBLE_EQ(static_cast<TPLSlab*>(Current(id))->Length(), 2);
    PickElement(*Current(id));
    // Type 1 turns the solid into a surface body without touching any of the numbers.
    cmd.Panel().ChooseType(1);
    cmd.Panel().ButtonClick(2);
    EXPECT_EQ(UndoJournal(), std::vector<std::string>{ModifyOp}) << "the type alone is a change";
    EXPECT_FALSE(IsSolid(*Current(id)));
    // "Отмена" leaves the element.
    PickElement(*Current(id));
    cmd.Panel().ApplyParamValue(0, 9);
    cmd.Panel().ButtonClick(1);
    EXPECT_DOUBLE_EQ(static_cast<TPLSlab*>(Current(id))->Length(), 2);
    // The one record is that of the type change; the cancelled length added none.
    EXPECT_EQ(UndoJournal().size(), 1u);
    // A reset while the panel is filled is "Отмена"; a second one ends the command.
    PickElement(*Current(id));
    ASSERT_NE(cmd.Edited(), nullptr);
    ResetClick();
    EXPECT_EQ(cmd.Edited(), nullptr);
    // The first reset only empties the panel, so the same command object must still be active for
    // the next pick.
    ASSERT_EQ(ActiveAs<TEdit3DElementCommand>(), &cmd);
    ResetClick();
    EXPECT_EQ(ActiveAs<TEdit3DElementCommand>(), nullptr);
}

TEST_F(EditSolidTest, ConeCutsResetAndPrismVertexCountsRound) {
    TPLElement* cone = Add(TPLConicElement::CutCone({0, 0, 0}, Zw, Xw, 1, 1, 3, 0, 0, 20, 10, true));
    const std::int32_t coneId = cone->ID();
    TEdit3DElementCommand& cmd = StartEdit(*cone);
    // Only the first radius is changed, from 1 to 2, yet writing it clears both cut angles of 20
    // and 10 degrees.
    cmd.Panel().ApplyParamValue(0, 2);
    cmd.Panel().ButtonClick(2);
    auto* c = static_cast<TPLConicElement*>(Current(coneId));
    EXPECT_NEAR(c->BaseCutAngle(), 0, 1e-9);
    EXPECT_NEAR(c->TopCutAngle(), 0, 1e-9);
    EXPECT_NEAR(c->Radius1(), 2, 1e-9);
    ResetClick();
    // Removed because the prisms below are placed at the same origin and picked by a point, which
    // should meet only their own element.
    Drawing().DeleteElement(coneId);

    // The count is rounded, not cut off, as 5.6 gives 6; a half goes to the even neighbour, as 4.5
    // gives 4 and not 5.
    for (const auto& [typed, edges] : {std::pair{5.6, 6}, std::pair{4.5, 4}}) {
        // Starting from 8 vertices makes both typed values real changes.
        TPLElement* prism = Add(TPLPrism::Create1(1, 2, {0, 0, 0}, 8, Zw, Xw, true, true));
        const std::int32_t id = prism->ID();
        KeyIn("Edit 3DElement");
        PickElement(*prism);
        ActiveAs<TEdit3DElementCommand>()->Panel().ApplyParamValue(5, typed);
        ActiveAs<TEdit3DElementCommand>()->Panel().ButtonClick(2);
        EXPECT_EQ(static_cast<TPLPrism*>(Current(id))->EdgeCount(), edges) << typed;
        ResetClick();
        Drawing().DeleteElement(id);
    }
}

TEST_F(EditSolidTest, LatitudesKeepTheirSign) {
    TPLElement* e = Add(TPLSphere::SphereBand({0, 0, 0}, Xw, Zw, 2, 2, 2, -10, 40, true));
    const std::int32_t id = e->ID();
    TEdit3DElementCommand& cmd = StartEdit(*e);
    // The panel must show the signed latitude; if it held the absolute value, writing the element
    // back would move the band across the equator.
    EXPECT_DOUBLE_EQ(cmd.Panel().params[3], -10);
    cmd.Panel().ApplyParamValue(3, -30);
    cmd.Panel().ButtonClick(2);
    EXPECT_NEAR(static_cast<TPLSphere*>(Current(id))->Latitude1(), -30, 1e-9);
    EXPECT_NEAR(static_cast<TPLSphere*>(Current(id))->Latitude2(), 40, 1e-9);
}

TEST_F(EditSolidTest, ElementsOfAnotherDrawingAreNotEdited) {
    TPLFile& second = OpenSecondDrawing(false);
    std::unique_ptr<TPLElement> other = TPLSlab::Slab({0, 0, 0}, Xw, Zw, 2, 3, 4, true);
    const std::int32_t id = second.RegisterElement(other);
    // The id belongs to the second drawing, so the element is taken from there; the same number
    // could name another element in the active one.
    TEdit3DElementCommand& cmd = StartEdit(*second.GetElement(id));
    EXPECT_EQ(cmd.Edited(), nullptr);
    // The refusal comes with a message, and the panel stays without rows, so there is nothing to
    // apply.
    EXPECT_EQ(Info, "Изменения невозможны.Элемент не в активном файле.");
    EXPECT_EQ(cmd.Panel().Count(), 0);
}

TEST_F(EditSolidTest, APlacementAfterTheEditingCommandUsesItsOwnPanel) {
    TPLElement* e = Add(TPLSlab::Slab({10, 10, 0}, Xw, Zw, 2, 3, 4, true));
    StartEdit(*e);
    // Keyed in while the panel is still filled with the picked slab, so values applied from now on
    // must reach the placement and not the element being edited.
    KeyIn("Place Slab");
    auto* slab = ActiveAs<TPlaceSlabCommand>();
    ASSERT_NE(slab, nullptr);
    // The parameter is fixed first, then given its value, and the preview has to follow without a
    // click in the drawing.
    slab->Panel().FixParamClick(0, true);
    slab->Panel().ApplyParamValue(0, 5);
    EXPECT_NEAR(slab->PreviewSlab().Length(), 5, 1e-9);
}

// --- grips -------------------------------------------------------------------------------------------

class GripTest : public EditSolidTest {
protected:
    // Starts the grip editor on the element's grip of that type and index, then clicks at `to`.
    void DragGrip(TPLElement& e, THandleType type, int index, const TVector3D& to) {
        // The vector owns the handles and the editor gets a bare pointer to one, so it has to
        // outlive the whole drag.
        std::vector<std::unique_ptr<TPLHandle>> grips;
        e.GetHandles(grips);
        TPLHandle* grip = nullptr;
        // An index is unique only within a type: a sphere has both an origin grip 0 and a vertex
        // grip 0. The first match is kept.
        for (const auto& g : grips)
            if (g->HandleType() == type && g->HIndex() == index && !grip) grip = g.get();
        ASSERT_NE(grip, nullptr) << type << "/" << index;
        app().CommandManager().LaunchHandleEditor(grip, smNew, grip->Origin());
        ASSERT_NE(Running("Modify 3DElement"), nullptr);
        // The pointer moves to the target before the click, as it would in a real drag.
        MoveTo(to);
        DataPoint(to);
        EXPECT_EQ(Running("Modify 3DElement"), nullptr) << "one click ends it";
    }
};

TEST_F(GripTest, TheCentreGripMovesTheElement) {
    TPLElement* e = Add(TPLConicElement::Cone({0, 0, 0}, {0, 0, 4}, 1, 3, true));
    const std::int32_t id = e->ID();
    const double v = Volume(*e);
    // Halfway along the axis from (0, 0, 0) to (0, 0, 4). The grip goes 10 along X, so the start
    // point must end at (10, 0, 0).
    const TVector3D centre{0, 0, 2};
    DragGrip(*e, htOrigin, 0, {centre.x + 10, centre.y, centre.z});
    auto* c = static_cast<TPLConicElement*>(Current(id));
    EXPECT_NEAR(Vec3DDistance(c->PointStart(), {10, 0, 0}), 0, 1e-6);
    EXPECT_NEAR(Volume(*c), v, v * 1e-9);
    EXPECT_EQ(UndoJournal(), std::vector<std::string>{ModifyOp});
    Undo();
    EXPECT_NEAR(Vec3DDistance(static_cast<TPLConicElement*>(Current(id))->PointStart(), {0, 0, 0}), 0, 1e-9);
}

TEST_F(GripTest, ARotationGripTurnsTheElement) {
    TPLElement* e = Add(TPLSlab::Slab({0, 0, 0}, Xw, Zw, 2, 3, 4, true));
    const std::int32_t id = e->ID();
    // The grip about the Z axis (its X the slab's X) at the centre.
    DragGrip(*e, ht3DRotate, 3, {1, 6.5, 2});
    auto* s = static_cast<TPLSlab*>(Current(id));
    // The click lies straight along +Y from the centre (1, 1.5, 2), so the slab's X axis makes a
    // quarter turn from (1, 0, 0) to (0, 1, 0).
    EXPECT_NEAR(Vec3DDistance(Vector3FTo3D(s->X_Axe()), {0, 1, 0}), 0, 1e-6);
    EXPECT_NEAR(Volume(*s), 24, 1e-6);
    EXPECT_NEAR(Vec3DDistance(s->Center(), {1, 1.5, 2}), 0, 1e-6) << "turned about its centre";
    EXPECT_EQ(UndoJournal().size(), 1u);
}

struct TGripCase {
    const char* name;
    std::function<std::unique_ptr<TPLElement>()> make;
    THandleType type;
    int index;
    TVector3D to;
    // Runs on the changed element, before the undo that brings back the first volume.
    std::function<void(const TPLElement&)> check;
};

class GripReshape : public GripTest, public ::testing::WithParamInterface<TGripCase> {};

TEST_P(GripReshape, ReshapesTheElementAsOneStep) {
    const TGripCase& c = GetParam();
    TPLElement* e = Add(c.make());
    const std::int32_t id = e->ID();
    const double before = Volume(*e);
    // The volume was taken before this, as the undo at the end is judged against it.
    DragGrip(*e, c.type, c.index, c.to);
    TPLElement* after = Current(id);
    ASSERT_NE(after, nullptr);
    c.check(*after);
    EXPECT_EQ(UndoJournal(), std::vector<std::string>{ModifyOp});
    Undo();
    EXPECT_NEAR(Volume(*Current(id)), before, before * 1e-9);
}

// The tolerance is relative, 0.3 percent of the expected volume, so it suits small and large
// bodies alike.
void ExpectVolume(const TPLElement& e, double v) { EXPECT_NEAR(Volume(e), v, v * 3e-3); }

INSTANTIATE_TEST_SUITE_P(
    Kinds, GripReshape,
    ::testing::Values(
        // Through the opposite faces: the box of the point and the opposite vertex.
        TGripCase{"SlabVertexThroughTheOppositeFaces",
                  [] {
                      return TPLSlab::Slab({0, 0, 0}, Xw, Zw, 2, 3, 4, true);
                  },
                  ht3DElementVertex,
                  0,
                  {5, 6, 7},
                  [](const TPLElement& e) {
                      // The dragged corner starts at the origin and passes the fixed one at (2, 3,
                      // 4). The box between that and (5, 6, 7) is 3 by 3 by 3, and it must still
                      // be a proper solid, not one turned inside out.
                      ExpectVolume(e, 27);
                      ExpectRange(e, {2, 3, 4}, {5, 6, 7});
                      EXPECT_TRUE(IsSolid(e));
                  }},
        TGripCase{"SphereRadius1",
                  [] {
                      // Only the first radius follows the grip, from 2 to 5, which leaves an
                      // ellipsoid of 5, 2 and 2.
                      return TPLSphere::Sphere({0, 0, 0}, 2, true);
                  },
                  ht3DElementVertex,
                  0,
                  {5, 0, 0},
                  [](const TPLElement& e) { ExpectVolume(e, 4.0 / 3 * std::numbers::pi * 5 * 2 * 2); }},
        // Latitude 1 dragged above latitude 2 stops there.
        TGripCase{"SphereLatitudesDoNotPass",
                  [] {
                      // The target (1, 0, 1.732) stands at 60 degrees, beyond the upper limit of
                      // 30, so both latitudes end at 30.
                      return TPLSphere::SphereBand({0, 0, 0}, Xw, Zw, 2, 2, 2, -30, 30, true);
                  },
                  htAngle,
                  3,
                  {1, 0, 1.7320508},
                  [](const TPLElement& e) {
                      const auto& s = static_cast<const TPLSphere&>(e);
                      EXPECT_NEAR(s.Latitude1(), 30, 1e-4);
                      EXPECT_NEAR(s.Latitude2(), 30, 1e-4);
                  }},
        TGripCase{"SphereLatitude2",
                  [] {
                      return TPLSphere::SphereBand({0, 0, 0}, Xw, Zw, 2, 2, 2, -30, 30, true);
                  },
                  htAngle,
                  4,
                  {1, 0, 1},
                  [](const TPLElement& e) { EXPECT_NEAR(static_cast<const TPLSphere&>(e).Latitude2(), 45, 1e-4); }},
        // Radii 1 and 3, the grip taken 4 from the axis: 2 and 6.
        TGripCase{"ConeRadii",
                  [] {
                      // The mean radius is (1 + 3) / 2 = 2, so a distance of 4 doubles both radii
                      // and keeps their proportion.
                      return TPLConicElement::Cone({0, 0, 0}, {0, 0, 4}, 1, 3, true);
                  },
                  ht3DElementVertex,
                  2,
                  {4, 0, 2},
                  [](const TPLElement& e) {
                      const auto& c = static_cast<const TPLConicElement&>(e);
                      EXPECT_NEAR(c.Radius1(), 2, 1e-6);
                      EXPECT_NEAR(c.Radius2(), 6, 1e-6);
                  }},
        TGripCase{"ConeTopRadius",
                  [] {
                      // The click is 2 away from the axis, but along Y, and the radius becomes 0:
                      // the plain distance from the axis is not what is measured.
                      return TPLConicElement::Cone({0, 0, 0}, {0, 0, 4}, 1, 3, true);
                  },
                  ht3DElementVertex,
                  1,
                  {0, -2, 4},
                  [](const TPLElement& e) { EXPECT_NEAR(static_cast<const TPLConicElement&>(e).Radius2(), 0, 1e-6); }},
        TGripCase{"ConeEndPoint",
                  [] {
                      // The axis grows from 4 to 8 at radius 1, which gives 8 pi.
                      return TPLConicElement::Cylinder({0, 0, 0}, {0, 0, 4}, 1, true);
                  },
                  ht3DElementVertex,
                  4,
                  {0, 0, 8},
                  [](const TPLElement& e) { ExpectVolume(e, 8 * std::numbers::pi); }},
        TGripCase{"TorusPipeRadius",
                  [] {
                      // The pipe radius is the distance past the ring's radius: 7 - 5 = 2, squared
                      // to the 4 in the expected volume.
                      return TPLTorus::Torus({0, 0, 0}, Zw, Xw, 5, 1, 360, true);
                  },
                  ht3DElementVertex,
                  1,
                  {7, 0, 0},
                  [](const TPLElement& e) { ExpectVolume(e, 2 * std::numbers::pi * std::numbers::pi * 5 * 4); }},
        // An open elbow's end grip sets the sweep (and the ring radius).
        TGripCase{"TorusEndSetsTheSweep",
                  [] {
                      return TPLTorus::Torus({0, 0, 0}, Zw, Xw, 5, 1, 90, true);
                  },
                  ht3DElementVertex,
                  2,
                  {-5, 0, 0},
                  [](const TPLElement& e) {
                      // The target is opposite the start and still 5 from the centre, so the sweep
                      // goes from 90 to 180 and the ring radius stays, leaving half a torus of pi
                      // squared times 5.
                      EXPECT_NEAR(static_cast<const TPLTorus&>(e).Angle(), 180, 1e-4);
                      ExpectVolume(e, std::numbers::pi * std::numbers::pi * 5);
                  }},
        TGripCase{"ExtrusionEndPoint",
                  [] {
                      // The target is above the middle of the profile at height 5, so the area of
                      // 2 gives a volume of 10.
                      return TPLExtrudedElement::Create2(Rectangle2x1(), {0, 0, 0}, Zw, Xw, 3, 0, 0, true);
                  },
                  ht3DElementVertex,
                  4,
                  {1, 0.5, 5},
                  [](const TPLElement& e) { ExpectVolume(e, 10); }},
        TGripCase{"RevolutionSweep",
                  Revolved,
                  ht3DElementVertex,
                  5,
                  {-4, 0.0001, 0.5},
                  [](const TPLElement& e) {
                      // The target's tiny positive y keeps the angle just under 180 degrees, on a
                      // definite side of the half turn. A unit square at mean radius 2.5 swept by
                      // pi gives 2.5 pi.
                      EXPECT_NEAR(static_cast<const TPLRevolvedElement&>(e).Angle(), 180, 1e-2);
                      ExpectVolume(e, 2.5 * std::numbers::pi);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// While a grip is dragged the drawing aid stands where the kind has it: at the grip's point, at its
// origin (a box's corner, the end of a cone), or turning about the point of a revolution's sweep
// grip.
TEST_F(GripTest, TheDrawingAidStandsWhereTheKindHasIt) {
    enum TAt { AtPoint, AtOrigin, Turning };
    struct TCase {
        const char* name;
        std::function<std::unique_ptr<TPLElement>()> make;
        int index;
        TAt at;
    };
    const TCase cases[] = {
        {"slab corner",
         [] {
             return TPLSlab::Slab({0, 0, 0}, Xw, Zw, 2, 3, 4, true);
         },
         0, AtOrigin},
        {"sphere radius",
         [] {
             return TPLSphere::Sphere({0, 0, 0}, 2, true);
         },
         0, AtPoint},
        {"cone radius",
         [] {
             return TPLConicElement::Cone({0, 0, 0}, {0, 0, 4}, 1, 3, true);
         },
         1, AtPoint},
        {"cone end",
         [] {
             return TPLConicElement::Cylinder({0, 0, 0}, {0, 0, 4}, 1, true);
         },
         4, AtOrigin},
        {"torus pipe radius",
         [] {
             return TPLTorus::Torus({0, 0, 0}, Zw, Xw, 5, 1, 360, true);
         },
         1, AtPoint},
        {"revolution axis", Revolved, 4, AtPoint},
        {"revolution sweep", Revolved, 5, Turning},
    };
    // Started once, before any grip is launched; each launch in the loop must set it anew.
    TDrawAssistant& da = StartDrawAid();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPLElement* e = Add(c.make());
        std::vector<std::unique_ptr<TPLHandle>> grips;
        e->GetHandles(grips);
        const auto grip = std::find_if(grips.begin(), grips.end(), [&](const auto& g) {
            return g->HandleType() == ht3DElementVertex && g->HIndex() == c.index;
        });
        ASSERT_NE(grip, grips.end());
        // Both points are copied before the launch, so the checks do not depend on what the editor
        // does to the handle.
        const TVector3D origin = (*grip)->Origin(), point = (*grip)->Apoint();
        app().CommandManager().LaunchHandleEditor(grip->get(), smNew, origin);
        ASSERT_NE(Running("Modify 3DElement"), nullptr);
        EXPECT_EQ(da.RotateElementMode(), c.at == Turning);
        if (c.at != Turning) {
            // If the two points coincided, the next check would pass for either of them.
            ASSERT_GT(Vec3DDistance(origin, point), 1e-6) << "the case tells the grip's two points apart";
            EXPECT_NEAR(Vec3DDistance(da.Origin(), c.at == AtOrigin ? origin : point), 0, 1e-9);
        }
        // A reset leaves the grip editor without a change, so the next case starts with none
        // running.
        ResetClick();
        ASSERT_EQ(Running("Modify 3DElement"), nullptr);
    }
}

TEST_F(GripTest, AClickOnTheGripItselfChangesNothing) {
    TPLElement* e = Add(TPLSphere::Sphere({0, 0, 0}, 2, true));
    // The target is the sphere's own centre, where the new radius would be 0; such a result is
    // refused and leaves no record.
    DragGrip(*e, ht3DElementVertex, 0, {0, 0, 0});
    EXPECT_TRUE(UndoJournal().empty()) << "on the reference point the radius would vanish";
    // The centre grip is put down where it already stands, a shift of zero, which must not become
    // an undo step either.
    DragGrip(*e, htOrigin, 0, {0, 0, 0});
    EXPECT_TRUE(UndoJournal().empty());
}

}  // namespace
}  // namespace cvp::test
