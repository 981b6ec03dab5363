/*
 * These tests drive the snap command the way a user would, with key-ins, tentative clicks, moves,
 * data clicks and resets, and check the point it finds and what reaches the active command behind
 * it. The test sets the hits the fake view will return, then sends a mouse event, whose pixel is
 * turned into a model point at 0.01 units per pixel. The snapper picks from the hits by its active
 * modes, and its state is read back or the recorded points are compared. Hits must therefore be
 * set before the event that searches, and modes stay in force from one key-in to the next within a
 * test.
 */
#include "engine/app/snapping/SnapSupport.h"
#include "engine/cells/PLPort.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLLineString.h"
#include "engine/elements/PLSlab.h"
#include "engine/app/seams/ContentSeam.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/PG_Polyline.h"
#include "engine/solids/P_3DGeometry.h"
#include "platform/gl/GLRecorder.h"
#include "support/EngineExpect.h"

#include <string>

namespace cvp::test {
namespace {

// The result follows the order of the mode table, not the order of activation: Middle followed by
// "center on" gives {stCenter, stMiddle}.
std::vector<TSnapType> ActiveModes(const TSnapCommand& s) {
    std::vector<TSnapType> r;
    for (const auto& m : s.SnapModes())
        if (m.Active) r.push_back(m.SnapType);
    return r;
}

// The first check relies on the fixture, which has already keyed in "Snap KeyPoint".
TEST_F(SnapTest, TheKeyInSetsModesExclusivelyOrAddsThem) {
    EXPECT_EQ(ActiveModes(Snap()), std::vector<TSnapType>{stKeyPoint});
    struct Row {
        const char* line;
        std::vector<TSnapType> modes;  // in table order: port, axe, nearest, keypoint, center, middle, ...
    } rows[] = {
        {"Snap Middle", {stMiddle}},
        {"snap center on", {stCenter, stMiddle}},
        {"Snap Center On", {stMiddle}},  // two were active: toggled off
        {"Snap Middle On", {stMiddle}},  // the last active mode stays
        {"Snap Nearest", {stNearest}},
        {"Snap Port off", {stPort}},  // a second word other than "On" sets the mode alone
        {"Snap Bogus", {stPort}},     // an unknown word changes nothing
    };
    // The rows form one sequence on one command, so each starts from the modes the row before it
    // left. Reordering them changes the expected values: "Snap Center On" removes Center only
    // because the row before it added it.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        KeyIn(r.line);
        EXPECT_EQ(ActiveModes(Snap()), r.modes);
    }
    // One snap command: the key-ins reused it.
    int snaps = 0;
    // The fixture's key-in already created the snap command, so the seven rows above must find
    // that one instead of adding others to the listener.
    for (int i = 0; i < App->Listener().CommandsCount(); ++i)
        snaps += dynamic_cast<TSnapCommand*>(App->Listener().GetCommand(i)) ? 1 : 0;
    EXPECT_EQ(snaps, 1);
}

TEST_F(SnapTest, TheKeyInSwitchesAutoMode) {
    struct Row {
        const char* line;
        bool autoOn;
    } rows[] = {{"Snap Auto", true},          {"Snap Auto", false},     {"Snap AUTO on", true},
                {"Snap auto On", true},       {"Snap Auto Off", false}, {"Snap Auto Whatever", true},
                {"Snap Auto Whatever", false}};
    // The state carries over from row to row, starting from off. "On" and "Off" set it whatever it
    // was, as the repeated "On" shows, while no second word or an unknown one toggles it: the two
    // "Whatever" rows go to on and back to off.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        KeyIn(r.line);
        EXPECT_EQ(Snap().AutoMode(), r.autoOn);
    }
}

TEST_F(SnapTest, RegistersTheDefinitionWithParametersAndShortcuts) {
    const TCommandDef* cd = App->CommandManager().GetCommandDefByName("Snap");
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(cd->Category, "Основные");
    EXPECT_FALSE(cd->FileRequired);
    // The sizes are asserted before elements are indexed, because a shorter list would otherwise
    // be read past its end. Positions count as well: "Auto" is the last of the ten values, and its
    // shortcut is the last of the ten.
    ASSERT_EQ(cd->Parameters.size(), 2u);
    EXPECT_EQ(cd->Parameters[0].Values.size(), 10u);
    EXPECT_EQ(cd->Parameters[0].Values.back(), "Auto");
    EXPECT_EQ(cd->Parameters[1].Values, (TStringArray{"On", "Off"}));
    ASSERT_EQ(cd->DefaultShortCuts.size(), 10u);
    EXPECT_EQ(cd->DefaultShortCuts[0].ShortCut(), 'K');
    EXPECT_EQ(cd->DefaultShortCuts[0].Command, "Snap KeyPoint");
    EXPECT_EQ(cd->DefaultShortCuts[6].ShortCut(), 'J');
    EXPECT_EQ(cd->DefaultShortCuts[9].Command, "Snap Auto");
    EXPECT_EQ(cd->DefaultShortCuts[9].Description, "Автоматический режим");
}

// One mode, one element, a tentative click at a pixel: the point found, or none.
struct ModeCase {
    const char* name;
    const char* keyIn;
    int element;  // 0 line, 1 circle, 2 arc, 3 polyline (segment 1), 4 cube edge
    // Cursor position in pixels; (30, 5) is the model point (0.3, 0.05).
    std::int32_t x, y;
    // Whether a snap point is expected. When false, the point below is not compared.
    bool active;
    TVector3D point;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in its
// messages instead of the bytes of the struct.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

// Each case runs in its own fixture instance, so neither modes nor a held point pass from one case
// to another.
class SnapModeTest : public SnapTest, public ::testing::WithParamInterface<ModeCase> {};

// The case's element is built and its geometry made the only hit; then the mode is keyed in and
// one tentative click is sent. Auto mode stays off, so the click alone starts the search.
TEST_P(SnapModeTest, FindsThePointOfTheMode) {
    const ModeCase& c = GetParam();
    TP_Geometry* g = nullptr;
    std::int32_t seg = -1;
    switch (c.element) {
        case 0: g = Keep(std::make_unique<TPLLine>(0, 0, 0, 4, 0, 0))->Geometry(); break;
        case 1: g = Keep(TPLCurve::Circle({1, 1, 0}, {0, 0, 1}, 1))->Geometry(); break;
        case 2: g = Keep(TPLCurve::Arc({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 2, 2, 0, 90))->Geometry(); break;
        // Segment 1 of the three vertices runs from (2, 0, 0) to (2, 2, 0). The key point, middle
        // and nearest point expected for this element are those of that segment, not of the whole
        // polyline.
        case 3:
            g = Keep(std::make_unique<TPLLineString>(TVector3DArray{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}))->Geometry();
            seg = 1;
            break;
        case 4: {
            // The bottom face's outline, a closed polygon: its segment from (5, 5, 0) to (6, 5, 0).
            TPLSlab* cube = Keep(TPLSlab::Cube({5, 5, 0}, {1, 0, 0}, {0, 0, 1}, 1, true));
            // The edge is looked up by its end points, so the test does not depend on the order in
            // which the slab stores its edges. Edges that are not polylines are skipped.
            for (const auto& e : dynamic_cast<TP_3DGeometry&>(*cube->Geometry()).GEdges()) {
                auto* pl = dynamic_cast<TPG_Polyline*>(e.get());
                if (!pl) continue;
                for (int i = 0; i < pl->VertsCount(); ++i) {
                    const TVector3D a = cube->RecalcVertex3D(pl->GetVertex(i), pl);
                    // The modulo pairs the last vertex with the first, so the closing segment is
                    // examined too. The match is directional: a segment running from (6, 5, 0) to
                    // (5, 5, 0) would not be taken.
                    const TVector3D b = cube->RecalcVertex3D(pl->GetVertex((i + 1) % pl->VertsCount()), pl);
                    if (Vec3DEqualTol(a, {5, 5, 0}, 1e-9) && Vec3DEqualTol(b, {6, 5, 0}, 1e-9)) {
                        g = pl;
                        seg = i;
                    }
                }
            }
            // A fatal assertion returns from the test here, before a null geometry can be handed
            // out as a hit.
            ASSERT_NE(g, nullptr) << "the cube's bottom outline has no segment along X";
            break;
        }
    }
    View.Hits = {Hit(g, seg)};
    KeyIn(c.keyIn);
    Tentative(c.x, c.y);
    EXPECT_EQ(Snap().SnapPointActive(), c.active);
    // A case without a point checks only the inactive flag; geometry and the held state have an
    // expected value only when a point was found.
    if (c.active) {
        ExpectNear(Snap().SnapPoint(), c.point, 1e-6);
        EXPECT_EQ(Snap().SGeometry(), g);
        EXPECT_TRUE(Snap().Snapped()) << "a tentative point is held";
    }
}

// Pixels are hundredths of model units; the tolerance is half a unit.
const ModeCase ModeCases[] = {
    {"LineKeyPointStart", "Snap KeyPoint", 0, 30, 5, true, {0, 0, 0}},
    {"LineKeyPointEnd", "Snap KeyPoint", 0, 370, 0, true, {4, 0, 0}},
    {"LineMiddle", "Snap Middle", 0, 180, 0, true, {2, 0, 0}},
    {"LineCenterFarAway", "Snap Center", 0, 10, 0, true, {2, 0, 0}},
    {"LineNearest", "Snap Nearest", 0, 123, 7, true, {1.23, 0, 0}},
    {"LineNearestJustBeyondEnd", "Snap Nearest", 0, 430, 0, true, {4, 0, 0}},
    {"LineNearestFarBeyondEnd", "Snap Nearest", 0, 460, 0, false, {}},
    {"LineNearestJustBeforeStart", "Snap Nearest", 0, -20, 3, true, {0, 0, 0}},
    {"CircleMiddleIsHalfTheTurn", "Snap Middle", 1, 10, 100, true, {0, 1, 0}},
    {"CircleCenterFarAway", "Snap Center", 1, 10, 100, true, {1, 1, 0}},
    {"CircleKeyPoint", "Snap KeyPoint", 1, 190, 100, true, {2, 1, 0}},
    {"CircleNearest", "Snap Nearest", 1, 195, 110, true, {1.95, 1 + 0.31224989991992, 0}},
    {"ArcKeyPointEnd", "Snap KeyPoint", 2, 10, 180, true, {0, 2, 0}},
    {"ArcMiddle", "Snap Middle", 2, 140, 140, true, {1.4142135623731, 1.4142135623731, 0}},
    {"ArcCenter", "Snap Center", 2, 140, 140, true, {0, 0, 0}},
    {"PolylineSegmentKeyPoint", "Snap KeyPoint", 3, 200, 180, true, {2, 2, 0}},
    {"PolylineSegmentMiddle", "Snap Middle", 3, 200, 80, true, {2, 1, 0}},
    {"PolylineSegmentNearest", "Snap Nearest", 3, 205, 70, true, {2, 0.7, 0}},
    {"CubeEdgeKeyPoint", "Snap KeyPoint", 4, 590, 505, true, {6, 5, 0}},
    {"CubeEdgeMiddle", "Snap Middle", 4, 540, 505, true, {5.5, 5, 0}},
    {"CubeEdgeNearest", "Snap Nearest", 4, 530, 510, true, {5.3, 5, 0}},
};
// The tolerance decides the line cases: pixel 430 is 0.3 beyond the end at x = 4 and gives the
// end, while pixel 460 is 0.6 beyond and gives nothing. It does not limit the centre modes, where
// the cursor at x = 0.1 still yields (2, 0, 0). CircleNearest expects the point of the circle at
// the cursor's own x: 1.95 gives y = 1 + sqrt(1 - 0.95 * 0.95), about 1.312. The names become part
// of the test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Modes, SnapModeTest, ::testing::ValuesIn(ModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The first click takes the candidate with the nearest point: the cursor is at (0.2, 0), 0.2 from
// the start of a and a hair more from the start of b. Further clicks on unchanged hits step to the
// next candidate and wrap round after the last.
TEST_F(SnapTest, RepeatedTentativeClicksCycleThroughOverlappingElements) {
    TPLElement* a = Keep(std::make_unique<TPLLine>(0, 0, 0, 4, 0, 0));
    TPLElement* b = Keep(std::make_unique<TPLLine>(0, 0.001, 0, 4, 0.001, 0));
    View.Hits = {Hit(a->Geometry()), Hit(b->Geometry())};
    Tentative(20, 0);
    EXPECT_EQ(Snap().SElement(), a);
    Tentative(20, 0);
    EXPECT_EQ(Snap().SElement(), b);
    ExpectNear(Snap().SnapPoint(), {0, 0.001, 0}, 1e-9);
    Tentative(20, 0);
    EXPECT_EQ(Snap().SElement(), a);
    // Other candidates under the cursor start afresh: the nearest point wins, then the cycle goes on.
    TPLElement* c = Keep(std::make_unique<TPLLine>(0, -0.002, 0, 4, -0.002, 0));
    // The nearer line a is put second on purpose: the located index 1 shows that distance decides,
    // not the order of the hits. The next click then wraps from index 1 to index 0, which is c.
    View.Hits = {Hit(c->Geometry()), Hit(a->Geometry())};
    Tentative(20, 0);
    EXPECT_EQ(Snap().SElement(), a);
    EXPECT_EQ(Snap().LocatedIndex(), 1);
    Tentative(20, 0);
    EXPECT_EQ(Snap().SElement(), c);
}

// In auto mode a move does the searching, and the data click that follows takes the point only if
// it was within tolerance. Pixel (30, 5) lies about 0.304 from the line's start, under the limit
// of 0.5; pixel (200, 10) is 2 units from either end.
TEST_F(SnapTest, ADataClickTakesTheSnapPointOnlyWhenItIsActive) {
    TPLElement* line = Keep(std::make_unique<TPLLine>(0, 0, 0, 4, 0, 0));
    View.Hits = {Hit(line->Geometry())};
    KeyIn("Snap Auto On");
    // Within the tolerance of the start: the marker is active and the click takes the point.
    Move(30, 5);
    EXPECT_TRUE(Snap().SnapPointActive());
    ASSERT_FALSE(Cmd->Moves.empty());
    ExpectNear(Cmd->Moves.back(), {0, 0, 0});
    DataClick(30, 5);
    ASSERT_EQ(Cmd->Data.size(), 1u);
    ExpectNear(Cmd->Data[0], {0, 0, 0});
    // Far from both ends: only located (grey), the raw point is kept.
    Move(200, 10);
    EXPECT_FALSE(Snap().SnapPointActive());
    EXPECT_TRUE(Snap().Located());
    DataClick(200, 10);
    ASSERT_EQ(Cmd->Data.size(), 2u);
    ExpectNear(Cmd->Data[1], {2, 0.1, 0});
    // Auto mode off: a move does not search.
    KeyIn("Snap Auto Off");
    // The number of picks is compared because it shows directly that the move made no search,
    // whatever state the earlier moves left behind.
    const int picks = View.Picks;
    Move(30, 5);
    EXPECT_EQ(View.Picks, picks);
}

TEST_F(SnapTest, PickingCommandsSuspendAutoSnapping) {
    TPLElement* line = Keep(std::make_unique<TPLLine>(0, 0, 0, 4, 0, 0));
    View.Hits = {Hit(line->Geometry())};
    KeyIn("Snap Auto On");
    // The flag works on top of auto mode without switching it off: once it is cleared, the next
    // move snaps again with no new key-in.
    Snap().SetIgnoreASMode(true);
    Move(30, 5);
    EXPECT_FALSE(Snap().SnapPointActive());
    Snap().SetIgnoreASMode(false);
    Move(30, 5);
    EXPECT_TRUE(Snap().SnapPointActive());
}

TEST_F(SnapTest, NothingUnderTheCursorGivesNoPoint) {
    View.Hits.clear();
    Tentative(100, 100);
    EXPECT_FALSE(Snap().SnapPointActive());
    EXPECT_FALSE(Snap().Located());
    ExpectNear(Snap().SnapPoint(), {0, 0, 0});
    // The pick window is pinned as x, y, width, height and maximum count, so a change to any of
    // these arguments in the snapper shows up here.
    EXPECT_EQ(View.LastPick, (std::array<std::int32_t, 5>{100, 100, 28, 28, 5000}));
}

// Line a ends at x = 1 and b stands at x = 2, so the two never touch. The expected (2, 0, 0) lies
// one unit past the end of a, on its extension.
TEST_F(SnapTest, IntersectionByTentativeClicksUsesTheInfiniteLines) {
    TPLElement* a = Keep(std::make_unique<TPLLine>(0, 0, 0, 1, 0, 0));
    TPLElement* b = Keep(std::make_unique<TPLLine>(2, -1, 0, 2, 1, 0));
    KeyIn("Snap Intersection");
    View.Hits = {Hit(a->Geometry())};
    Tentative(50, 0);
    // The first curve is only remembered: the command waits for a second one and offers no point
    // yet.
    EXPECT_TRUE(Snap().PickedFirst());
    EXPECT_FALSE(Snap().SnapPointActive());
    // The same line again keeps waiting for the second curve.
    Tentative(60, 0);
    EXPECT_TRUE(Snap().PickedFirst());
    EXPECT_FALSE(Snap().SnapPointActive());
    View.Hits = {Hit(b->Geometry())};
    Tentative(200, 50);
    EXPECT_TRUE(Snap().SnapPointActive());
    // Finding the intersection also forgets the first curve, so a later click would begin a new
    // pair.
    EXPECT_FALSE(Snap().PickedFirst());
    ExpectNear(Snap().SnapPoint(), {2, 0, 0}, 1e-9);
    // The click is at (2, 0.5), yet the command receives the intersection, since a tentative point
    // is held until it is used.
    DataClick(200, 50);
    ASSERT_EQ(Cmd->Data.size(), 1u);
    ExpectNear(Cmd->Data[0], {2, 0, 0}, 1e-9);
}

TEST_F(SnapTest, AutoIntersectionTakesCrossingSegmentsUnderTheCursor) {
    TPLElement* a = Keep(std::make_unique<TPLLine>(0, 0, 0, 4, 0, 0));
    TPLElement* b = Keep(std::make_unique<TPLLine>(2, -1, 0, 2, 1, 0));
    TPLElement* far =
        Keep(std::make_unique<TPLLine>(3, -1, 0, 3, -0.5, 0));  // its line would cross, the segment does not
    KeyIn("Snap Intersection");
    KeyIn("Snap Auto On");
    // The segment that does not cross stands between the two that do, so the search has to get
    // past a pair without a crossing to reach (2, 0, 0). The cursor at (2.1, 0.1) is about 0.14
    // from it.
    View.Hits = {Hit(a->Geometry()), Hit(far->Geometry()), Hit(b->Geometry())};
    Move(210, 10);
    EXPECT_TRUE(Snap().SnapPointActive());
    ExpectNear(Snap().SnapPoint(), {2, 0, 0}, 1e-9);
    // A single candidate has nothing to cross.
    View.Hits = {Hit(a->Geometry())};
    Move(210, 10);
    EXPECT_FALSE(Snap().SnapPointActive());
}

// A reset is consumed by the snapper while it holds a point and reaches the active command only
// when there is none. Hence the command counts 0 after the first reset and 1 after the second.
TEST_F(SnapTest, AResetDropsAHeldPointWithoutResettingTheCommand) {
    TPLElement* line = Keep(std::make_unique<TPLLine>(0, 0, 0, 4, 0, 0));
    View.Hits = {Hit(line->Geometry())};
    Tentative(30, 5);
    ASSERT_TRUE(Snap().Snapped());
    App->Listener().ResetEvent();
    EXPECT_FALSE(Snap().Snapped());
    EXPECT_FALSE(Snap().SnapPointActive());
    EXPECT_EQ(Cmd->Resets, 0);
    App->Listener().ResetEvent();
    EXPECT_EQ(Cmd->Resets, 1);
}

TEST_F(SnapTest, AHeldTentativePointFollowsTheMouseMoves) {
    TPLElement* line = Keep(std::make_unique<TPLLine>(0, 0, 0, 4, 0, 0));
    View.Hits = {Hit(line->Geometry())};
    Tentative(30, 5);
    // The cursor goes to (3, 3), far outside the tolerance, and the command still receives the
    // held point, not the raw one.
    Move(300, 300);
    ASSERT_FALSE(Cmd->Moves.empty());
    ExpectNear(Cmd->Moves.back(), {0, 0, 0});
}

// No content layer is set here, so a cloud mode has nobody to ask, and the line under the cursor
// counts neither as snapped nor as located.
TEST_F(SnapTest, PointCloudModesIgnoreElementGeometry) {
    TPLElement* line = Keep(std::make_unique<TPLLine>(0, 0, 0, 4, 0, 0));
    View.Hits = {Hit(line->Geometry())};
    KeyIn("Snap CloudPoint");
    Tentative(30, 5);
    EXPECT_FALSE(Snap().SnapPointActive());
    EXPECT_FALSE(Snap().Located());
}

// A point-cloud layer that snaps on one object: a point, or an axis through it.
class TCloudLayer final : public IContentLayer {
public:
    bool Active() const override { return false; }
    bool LocateByPoint(IView*, std::int32_t, std::int32_t) override { return false; }
    const void* LObject() const override { return nullptr; }
    bool SelectContent(TSelectionMode, IView*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                       const TVector3D&) override {
        return false;
    }
    bool SelectContent(TSelectionMode, const std::vector<TPLElement*>*) override { return false; }
    bool SnapContent(const void* lo, TSnapType stype, IView* view, std::int32_t x, std::int32_t y, TVector3D& sp,
                     std::unique_ptr<TP_Geometry>& so) override {
        // Recorded before any refusal, so the list also holds the questions this layer answers
        // with false.
        Asked.push_back(stype);
        EXPECT_NE(view, nullptr);
        EXPECT_EQ(x, 30);
        EXPECT_EQ(y, 5);
        // The object is recognised by its address alone. On a refusal the point and the geometry
        // are left untouched.
        if (lo != Object) return false;
        if (stype == stAxeFromCloud) {
            if (!GivesAxis) return false;
            auto axis = std::make_unique<TPG_Line>(TVector3D{7, 8, 0}, TVector3D{7, 8, 9});
            // The address is noted before the move, which leaves the local pointer null. Ownership
            // goes to the caller; the test uses this copy only to compare identities.
            Axis = axis.get();
            so = std::move(axis);
        }
        sp = {7, 8, 9};
        return true;
    }
    void DeleteSelectedContent() override {}
    void ApplyAppGAttributesToSelected(bool, bool, bool, bool, bool, bool, const TAppGraphicAttributes&) override {}
    bool GetRange(bool, TRange3D&) override { return false; }
    bool UsesClip() const override { return false; }
    void Draw(IView*) override {}
    void DrawDynamics(IView*) override {}

    const void* Object = nullptr;
    bool GivesAxis = true;
    TP_Geometry* Axis = nullptr;
    std::vector<TSnapType> Asked;
};

TEST_F(SnapTest, PointCloudModesTakeThePointCloudLayersPoint) {
    TPLElement* line = Keep(std::make_unique<TPLLine>(0, 0, 0, 4, 0, 0));
    // Only the address of this variable matters, as the identity of the cloud's object.
    int cloudItem = 0;
    TCloudLayer cloud;
    cloud.Object = &cloudItem;
    // The point-cloud layer takes the middle one of the three places.
    App->SetContentLayers({nullptr, &cloud, nullptr});
    struct Row {
        const char* name;
        std::vector<TSnapType> modes;
        bool givesAxis;
        std::vector<TSnapType> asked;  // of the second candidate, the cloud's item
        TSnapType snapped;
    };
    float depth = 0.5f;  // new hits each time: no cycling through the candidates
    for (const Row& r : {Row{"point", {stCloudPoint}, true, {stCloudPoint}, stCloudPoint},
                         Row{"axis", {stAxeFromCloud}, true, {stAxeFromCloud}, stAxeFromCloud},
                         Row{"axis first", {stCloudPoint, stAxeFromCloud}, true, {stAxeFromCloud}, stAxeFromCloud},
                         Row{"no axis: the point",
                             {stCloudPoint, stAxeFromCloud},
                             false,
                             {stAxeFromCloud, stCloudPoint},
                             stCloudPoint}}) {
        SCOPED_TRACE(r.name);
        // The first mode is set exclusively, which clears those of the previous row; the others
        // are added to it.
        Snap().SetSnapMode(r.modes[0], false);
        for (std::size_t i = 1; i < r.modes.size(); ++i) Snap().SetSnapMode(r.modes[i], true);
        cloud.GivesAxis = r.givesAxis;
        cloud.Asked.clear();
        cloud.Axis = nullptr;
        // The element's line first: the cloud layer is asked about it too, and declines.
        depth += 0.05f;
        View.Hits = {Hit(line->Geometry()), TSnapCandidate{&cloudItem, nullptr, -1, depth}};
        // The point held from the previous row is dropped, so each row starts without one.
        Snap().Unsnap();
        Tentative(30, 5);
        ASSERT_TRUE(Snap().SnapPointActive());
        EXPECT_EQ(Snap().SnapType(), r.snapped);
        ExpectNear(Snap().SnapPoint(), {7, 8, 9});
        EXPECT_EQ(Snap().SElement(), nullptr);
        // The snapper must expose the very axis object the layer handed over, while a plain cloud
        // point has no geometry at all.
        EXPECT_EQ(Snap().SGeometry(), r.snapped == stAxeFromCloud ? cloud.Axis : nullptr);
        if (r.snapped == stAxeFromCloud) {
            EXPECT_NE(cloud.Axis, nullptr);
        }
        ASSERT_GE(cloud.Asked.size(), r.asked.size());
        // Only the tail is compared, because questions about the line come first. The size check
        // above keeps the iterator arithmetic inside the vector.
        EXPECT_EQ(
            std::vector<TSnapType>(cloud.Asked.end() - static_cast<std::ptrdiff_t>(r.asked.size()), cloud.Asked.end()),
            r.asked);
    }
    // The layer is a local of this test while the application belongs to the fixture, so the
    // pointer is taken back before the layer goes out of scope.
    App->SetContentLayers({});
}

TEST_F(SnapTest, PortModeTakesThePortOrigin) {
    auto* port =
        Keep(std::make_unique<TPLPort>("P1", true, TVector3D{1, 2, 0}, TVector3D{0, 0, 1}, TVector3D{1, 0, 0}));
    TPLElement* line = Keep(std::make_unique<TPLLine>(0, 0, 0, 4, 0, 0));
    // The line comes first, so port mode has to pass over a candidate that is no port. The click
    // at (1.1, 1.9) is about 0.14 from the port's origin.
    View.Hits = {Hit(line->Geometry()), Hit(port->Geometry())};
    KeyIn("Snap Port");
    Tentative(110, 190);
    EXPECT_TRUE(Snap().SnapPointActive());
    ExpectNear(Snap().SnapPoint(), {1, 2, 0});
    EXPECT_EQ(Snap().ActivePort(), port);
    // In key-point mode the port's point is an ordinary point.
    KeyIn("Snap KeyPoint");
    Tentative(110, 190);
    EXPECT_EQ(Snap().ActivePort(), nullptr);
}

// With no object to measure, the point comes from the pixel and the hit's depth: (40, 60) gives
// (0.4, 0.6), and depth 0.25 gives z = -100 * 0.25 = -25.
TEST_F(SnapTest, AHitWithoutObjectGivesTheCursorPoint) {
    View.Hits = {TSnapCandidate{nullptr, nullptr, -1, 0.25f}};
    Tentative(40, 60);
    EXPECT_TRUE(Snap().SnapPointActive());
    ExpectNear(Snap().SnapPoint(), {0.4, 0.6, -25});
}

TEST_F(SnapTest, DrawsTheMarkerOfTheTypeInItsColour) {
    TPLElement* line = Keep(std::make_unique<TPLLine>(0, 0, 0, 4, 0, 0));
    View.Hits = {Hit(line->Geometry())};
    KeyIn("Snap Middle");
    Tentative(180, 0);
    ASSERT_TRUE(Snap().SnapPointActive());
    GLRecorder rec;
    {
        // GL calls go to the recorder only while this scope lives, so the drawing happens inside
        // the block and the checks after it.
        GLScope scope(rec);
        App->Listener().DynamicDrawEvent(&View);
    }
    bool coloured = false;
    // All colour calls are searched, since the marker's need not be the first or the only one. Red
    // is compared with a tolerance, green and blue exactly.
    for (const GLCall& c : rec.CallsNamed("Color3f"))
        coloured = coloured || (std::abs(c.Args[0] - 0.8281) < 1e-4 && c.Args[1] == 0 && c.Args[2] == 0);
    EXPECT_TRUE(coloured) << "the middle marker is red";
    // The triangle outline at the point, drawn flat in the screen plane.
    const std::vector<GLCall> tr = rec.CallsNamed("Translated");
    ASSERT_FALSE(tr.empty());
    EXPECT_EQ(tr[0].Args, (std::vector<double>{2, 0, 0}));
    EXPECT_GE(rec.Count("Begin"), 2);
}

}  // namespace
}  // namespace cvp::test
