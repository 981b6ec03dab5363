// Port, local origin and cell placement, driven point by point.
#include "engine/app/document/PLCellList.h"
#include "engine/app/document/PLFile.h"
#include "engine/cells/CellElementKinds.h"
#include "engine/cells/PLCell.h"
#include "engine/cells/PLPort.h"
#include "engine/commands/place2d/LocalOriginCommand.h"
#include "engine/commands/place2d/Place2DSupport.h"
#include "engine/commands/place2d/PlaceCellCommand.h"
#include "engine/commands/place2d/PlacePort.h"
#include "engine/elements/PLConicElement.h"
#include "engine/elements/PLLine.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/solids/PG_Conic3D.h"
#include "tests/support/EngineExpect.h"

#include <cmath>

namespace cvp::test {
namespace {

// Points the commands compute (turns, projections) are compared to this.
constexpr double NearTol = 1e-6;

// --- port ---------------------------------------------------------------------------------------

class PortTest : public Place2DTest {
protected:
    // Looks the command up anew on each call, so the result follows whichever port command is
    // active at that moment. The check is an EXPECT because gtest's ASSERT macros return without a
    // value and cannot stand in a function that returns a reference.
    TPlacePort& Cmd() {
        auto* c = ActiveAs<TPlacePort>();
        EXPECT_NE(c, nullptr);
        return *c;
    }
};

// Seven clicks make five ports. A point port takes one click, a vector port takes an origin and a
// direction, and the type can be changed between ports without starting the command again.
TEST_F(PortTest, PointAndVectorPortsEachOneOperation) {
    KeyIn("Place Port");
    // The index is set on the panel control itself with no handler called afterwards, so the next
    // click has to honour what the control holds at that moment.
    Cmd().Panel().cbxPortType.ItemIndex = 1;  // "Точка"
    Cmd().Panel().cbxPortName.ItemIndex = 1;  // "Вход"
    DataPoint({1, 2, 0});
    DataPoint({3, 4, 0});
    Cmd().Panel().cbxPortType.ItemIndex = 0;  // "Вектор"
    DataPoint({0, 0, 0});
    // One click of a vector port leaves the command holding an origin and asking for the
    // direction; no element is expected from this click alone.
    EXPECT_TRUE(Cmd().OriginPlaced());
    EXPECT_EQ(Prompt(), "Укажите направление порта");
    DataPoint({0, 0, 5});
    DataPoint({7, 7, 0});
    DataPoint({7, 7, 0});  // a direction on the origin: a point port
    Cmd().Panel().cbxPortType.ItemIndex = 1;
    DataPoint({9, 9, 0});  // a point port after a vector port
    const auto els = Elements();
    ASSERT_EQ(els.size(), 5u);
    const struct {
        TVector3D at;
        TPLPortType type;
    } want[] = {
        {{1, 2, 0}, ptPoint}, {{3, 4, 0}, ptPoint}, {{0, 0, 0}, ptVector}, {{7, 7, 0}, ptPoint}, {{9, 9, 0}, ptPoint}};
    // Elements come in id order, so each index here pairs a port with its place in the order of
    // creation. The third port, from (0, 0, 0) towards (0, 0, 5), is the one row expected to be a
    // vector.
    for (std::size_t i = 0; i < els.size(); ++i) {
        auto* p = dynamic_cast<TPLPort*>(els[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->PortType, want[i].type) << i;
        EXPECT_NEAR(Vec3DDistance(p->Origin(), want[i].at), 0, 1e-6) << i;
        EXPECT_EQ(p->Name(), "Вход");
    }
    // One undo entry for each port, whether it took one click or two. An entry for each click
    // would give seven.
    EXPECT_EQ(UndoJournal(), std::vector<std::string>(5, "Создание порта"));
}

// The arrow ends at the pointer and is half as long as the distance from the origin, up to 30
// pixels. At 1000 pixels the half would be 500, so the cap gives 30; at 4 pixels the half is 2 and
// the cap does not apply.
TEST_F(PortTest, TheArrowIsThirtyPixelsLongAtMost) {
    KeyIn("Place Port");
    DataPoint({0, 0, 0});
    const double upp = TCommandView::Upp;
    const struct {
        TVector3D p;
        double length;
    } cases[] = {{{100 * upp * 10, 0, 0}, 30 * upp}, {{4 * upp, 0, 0}, 2 * upp}};
    for (const auto& c : cases) {
        MoveTo(c.p);
        const TPG_Conic3D* a = Cmd().Arrow();
        ASSERT_NE(a, nullptr);
        EXPECT_NEAR(Vec3DDistance(a->EndPoint(), c.p), 0, 1e-9);
        EXPECT_NEAR(Vec3DDistance(a->StartPoint(), a->EndPoint()), c.length, 1e-9);
        // The base radius scales with the length: 6 pixels for the 30 pixel arrow and 0.4 for the
        // 2 pixel one, so a short arrow keeps its proportions.
        EXPECT_NEAR(a->BaseRadius(), 0.2 * c.length, 1e-9);
    }
    ResetClick();  // abandons the port under way
    EXPECT_FALSE(Cmd().OriginPlaced());
    EXPECT_TRUE(Elements().empty());
    // With no origin pending, a second reset has nothing to abandon and ends the command itself.
    ResetClick();
    EXPECT_EQ(ActiveAs<TPlacePort>(), nullptr);
}

// --- local origin -------------------------------------------------------------------------------

TEST_F(Place2DTest, LocalOriginIsSetByOnePointAndTakenAwayOnStart) {
    TCommandManager& cm = app().CommandManager();
    KeyIn("Place LocalOrigin");
    MoveTo({3, 3, 0});
    auto* lo = ActiveAs<TLocalOriginCommand>();
    ASSERT_NE(lo, nullptr);
    // The marker follows the pointer before any click; the local origin is set by the click that
    // comes next.
    EXPECT_EQ(lo->MarkerPosition(), (TVector3D{3, 3, 0}));
    DataPoint({4, 5, 0});
    EXPECT_TRUE(cm.LocalOrigin.Active);
    EXPECT_EQ(cm.LocalOrigin.Position, (TVector3D{4, 5, 0}));
    EXPECT_EQ(ActiveAs<TLocalOriginCommand>(), nullptr) << "one point ends it";
    // Starting the command while a local origin is set clears it at once, before any point is
    // given. The reset that follows ends the command and does not bring the old origin back.
    KeyIn("Place LocalOrigin");
    EXPECT_FALSE(cm.LocalOrigin.Active);
    ResetClick();
    EXPECT_FALSE(cm.LocalOrigin.Active);
    EXPECT_EQ(ActiveAs<TLocalOriginCommand>(), nullptr);
    // Setting and clearing the local origin both stay out of the undo journal, unlike the
    // placement of elements.
    EXPECT_TRUE(UndoJournal().empty());
}

// --- cell ---------------------------------------------------------------------------------------

class CellTest : public Place2DTest {
protected:
    // The shared settings of the cell command are static and outlive a test, so they are cleared
    // here as well as in TearDown. Otherwise scales, angle or the interactive mode chosen in one
    // test could steer the next one.
    void SetUp() override {
        Place2DTest::SetUp();
        RegisterCellElementKinds();
        SetCellNameReader({});
        SetCellAccess({});
        TPlaceCellCommand::Shared() = {};
    }
    void TearDown() override {
        TPlaceCellCommand::Shared() = {};
        Place2DTest::TearDown();
    }
    // A library "Std" with the cell "Box": a line from its origin to (10, 5, 0), and the cell
    // "Tank" holding a cell with a cylinder; "Box" is made active.
    void ActiveBox() {
        // The library is built and saved in a scope of its own, so the file object is gone before
        // the application loads the same path. The ASSERTs in this helper leave the helper alone;
        // the calling test goes on after a failure.
        const std::string path = Dir.Path("files/Std.qvcl");
        {
            TPLFile lib(ftCellLibrary);
            std::vector<std::unique_ptr<TPLElement>> parts;
            parts.push_back(std::make_unique<TPLLine>(TVector3D{0, 0, 0}, TVector3D{10, 5, 0}));
            std::unique_ptr<TPLElement> box = std::make_unique<TPLCell>("Box", TVector3D{}, parts);
            lib.RegisterElement(box);
            std::vector<std::unique_ptr<TPLElement>> inner;
            // The cylinder sits two cells deep, in "Inner" inside "Tank", so a search for solids
            // that looked just at the direct parts of "Tank" would miss it.
            inner.push_back(TPLConicElement::Cylinder({0, 0, 0}, {0, 0, 2}, 1, true));
            std::vector<std::unique_ptr<TPLElement>> outer;
            outer.push_back(std::make_unique<TPLCell>("Inner", TVector3D{}, inner));
            std::unique_ptr<TPLElement> tank = std::make_unique<TPLCell>("Tank", TVector3D{}, outer);
            lib.RegisterElement(tank);
            ASSERT_TRUE(lib.SaveToFile(path));
        }
        ASSERT_TRUE(app().LoadCellsLibrary(path, false));
        // The last argument makes the cell found the active one. Later tests use the same call to
        // switch to "Tank".
        ASSERT_NE(app().GetCell("Std", "Box", false, true), nullptr);
    }
    TPlaceCellCommand& Cmd() {
        auto* c = ActiveAs<TPlaceCellCommand>();
        EXPECT_NE(c, nullptr);
        return *c;
    }
    // Shows where a direction of the cell ends up, with scale and turn but without the insertion
    // point: cells placed at three different origins are held to the same results.
    static TVector3D Axis(const TPLCell& c, const TVector3D& v) { return MatTransformVector(c.CellMatrix(), v); }
};

TEST_F(CellTest, DirectPlacementCarriesThePanelScalesAndAngle) {
    ActiveBox();
    KeyIn("Place Cell");
    EXPECT_EQ(Cmd().Panel().ActiveCellEdit.Text, "Box");
    Cmd().Panel().ScaleLeft(0, "2");
    Cmd().Panel().ScaleLeft(1, "0");  // shown and taken as 1
    EXPECT_EQ(Cmd().Panel().ScaleEdits[1].Text, "1");
    Cmd().Panel().AngleChanged("90");
    // Each click places a complete cell, since scale and angle come from the panel and no further
    // points are needed.
    for (const TVector3D& p : {TVector3D{0, 0, 0}, TVector3D{20, 0, 0}, TVector3D{0, 20, 0}}) DataPoint(p);
    const auto els = Elements();
    ASSERT_EQ(els.size(), 3u);
    EXPECT_EQ(UndoJournal(), std::vector<std::string>(3, "Установка блока"));
    for (std::size_t i = 0; i < els.size(); ++i) {
        auto* c = dynamic_cast<TPLCell*>(els[i]);
        ASSERT_NE(c, nullptr);
        // X doubled, then turned by 90° about Z.
        ExpectNear(Axis(*c, {1, 0, 0}), {0, 2, 0}, NearTol);
        // Y keeps its length because the 0 typed for its scale became 1; the quarter turn takes it
        // to (-1, 0, 0).
        ExpectNear(Axis(*c, {0, 1, 0}), {-1, 0, 0}, NearTol);
        EXPECT_EQ(c->Level(), app().GAttributes.Level);
    }
    ExpectNear(dynamic_cast<TPLCell*>(els[1])->GlobalOrigin(), {20, 0, 0}, NearTol);
}

// "Box" spans 10 by 5, so a size point of (20, 10) from the insertion point gives a scale of 2 on
// both axes. In the plan view the rotation point (0, 5, 0) turns the cell by 90°, taking X to (0,
// 2, 0). In the front view (5, 0, 0) means no turn, and the cell's Y stands along the view's
// vertical, world Z.
TEST_F(CellTest, InteractivePlacementByInsertionSizeAndRotation) {
    ActiveBox();
    const struct {
        const char* name;
        std::array<TVector3D, 3> view;
        TVector3D size, rotation;
        TVector3D x, y;  // where the cell's own X and Y axes end up
    } cases[] = {
        {"plan", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {20, 10, 0}, {0, 5, 0}, {0, 2, 0}, {-2, 0, 0}},
        {"front", {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}}, {20, 0, 10}, {5, 0, 0}, {2, 0, 0}, {0, 0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        View().Axes = c.view;
        KeyIn("Place Cell");
        Cmd().Panel().InteractiveClicked(true);
        DataPoint({0, 0, 0});
        EXPECT_EQ(Prompt(), "Укажите размер");
        MoveTo(c.size);
        DataPoint(c.size);
        EXPECT_TRUE(Cmd().ScalePlaced());
        MoveTo(c.rotation);
        DataPoint(c.rotation);
        auto* cell = Only<TPLCell>();
        ASSERT_NE(cell, nullptr);
        ExpectNear(Axis(*cell, {1, 0, 0}), c.x, NearTol);
        ExpectNear(Axis(*cell, {0, 1, 0}), c.y, NearTol);
        EXPECT_EQ(Prompt(), "Укажите точку вставки");
        // A new insertion is begun and then dropped by the reset, so the count stays at the one
        // cell already placed.
        DataPoint({1, 1, 1});
        ResetClick();  // starts over without placing
        EXPECT_EQ(Elements().size(), 1u);
        // Empties the drawing for the next view, because Only expects exactly one element. The
        // reset after it finds no insertion pending and ends the command.
        Undo();
        ResetClick();
        EXPECT_EQ(ActiveAs<TPlaceCellCommand>(), nullptr);
    }
}

TEST_F(CellTest, ASizeOnTheInsertionLineIsRefused) {
    ActiveBox();
    KeyIn("Place Cell");
    Cmd().Panel().InteractiveClicked(true);
    DataPoint({0, 0, 0});
    // The size point is level with the insertion point, which would make the Y scale zero. The
    // click is refused and the command still waits for a size.
    DataPoint({20, 0, 0});  // no height: a flat, singular cell
    EXPECT_FALSE(Cmd().ScalePlaced());
    EXPECT_TRUE(Elements().empty());
}

TEST_F(CellTest, WithoutAnActiveCellNothingHappensAndSolidsAreRefusedIn2D) {
    KeyIn("Place Cell");
    EXPECT_EQ(Cmd().Preview(), nullptr);
    DataPoint({1, 1, 0});
    EXPECT_TRUE(Elements().empty());
    ResetClick();
    EXPECT_EQ(ActiveAs<TPlaceCellCommand>(), nullptr);

    ActiveBox();
    ASSERT_NE(app().GetCell("Std", "Tank", false, true), nullptr);
    // The active cell is now "Tank", loaded as an object of its own. ContainsSolid has to descend
    // through the nested cell to find the cylinder, while "Box", holding just a line, gives false.
    std::unique_ptr<TPLElement> tank = app().GetActiveCellObject();
    ASSERT_NE(tank, nullptr);
    EXPECT_TRUE(ContainsSolid(*tank)) << "a cylinder in a nested cell";
    std::unique_ptr<TPLElement> box = app().GetCellObject("Std", "Box", false);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(ContainsSolid(*box));
}

TEST_F(CellTest, StartingItAgainTakesUpTheNewActiveCell) {
    ActiveBox();
    KeyIn("Place Cell");
    ASSERT_NE(Cmd().Preview(), nullptr);
    EXPECT_EQ(Cmd().Preview()->CellName(), "Box");
    const std::int32_t cursor = app().CommandManager().GetCursor();
    ASSERT_NE(app().GetCell("Std", "Tank", false, true), nullptr);
    KeyIn("Place Cell");
    ASSERT_NE(Cmd().Preview(), nullptr);
    EXPECT_EQ(Cmd().Preview()->CellName(), "Tank");
    EXPECT_EQ(Cmd().Panel().ActiveCellEdit.Text, "Tank");
    // One dynamic element and an unchanged cursor show that the restart replaced the preview of
    // "Box" instead of adding a second one beside it.
    EXPECT_EQ(app().CommandManager().DynamicListCount(), 1);
    EXPECT_EQ(app().CommandManager().GetCursor(), cursor);
    DataPoint({1, 2, 3});
    auto* c = Only<TPLCell>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->CellName(), "Tank");
}

TEST_F(CellTest, ProportionalScalesFollowTheLastEdit) {
    ActiveBox();
    KeyIn("Place Cell");
    Cmd().Panel().ScaleLeft(0, "3");
    // Switching proportional scaling on copies the scale edited last, 3, to the other two fields
    // at once.
    Cmd().Panel().ProportionalClicked(true);
    EXPECT_EQ(Cmd().Panel().ScaleTexts(), (std::array<std::string, 3>{"3", "3", "3"}));
    // An edit of any field now sets all three. The comma is taken as a decimal separator and the
    // value is shown back with a point.
    Cmd().Panel().ScaleLeft(2, "0,5");
    EXPECT_EQ(Cmd().Panel().ScaleTexts(), (std::array<std::string, 3>{"0.5", "0.5", "0.5"}));
    DataPoint({0, 0, 0});
    auto* c = Only<TPLCell>();
    ASSERT_NE(c, nullptr);
    ExpectNear(Axis(*c, {1, 0, 0}), {0.5, 0, 0}, NearTol);
}

}  // namespace
}  // namespace cvp::test
