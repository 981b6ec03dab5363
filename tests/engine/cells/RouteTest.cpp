// Routing: a run along X from (0, 0, 0) to (10, 0, 0) whose end port B is paired with the port
// of a rigid cell standing at (10, 0, 0).
#include "CellsTestSupport.h"
#include "engine/cells/RouteElement.h"
#include "tests/support/EngineExpect.h"

namespace cvp {
namespace {

using test::ExpectNear;

// Drags cells through route elements and checks where their ports end up. A pass runs in a fixed
// order: collect the connected cells if needed, clear the flags, let MovePort work out the
// displacements, then call Rebuild. Rebuild(true) applies them to a preview element,
// Rebuild(false) to the cell itself. The fixture owns both cells, while route elements and paired
// ports refer to them by plain pointers.
class RouteTest : public test::CellsTest {
protected:
    void SetUp() override {
        test::CellsTest::SetUp();
        run = std::make_unique<TKM3TCell>("Труба", TVector3D{});
        run->IsLinear = true;
        run->Routable = true;
        run->AddSubElement(VectorPort("A", {0, 0, 0}, {-1, 0, 0}), true);
        run->AddSubElement(VectorPort("B", {10, 0, 0}, {1, 0, 0}), true);
        rigid = std::make_unique<TKM3TCell>("Насос", TVector3D{10, 0, 0});
        rigid->AddSubElement(VectorPort("P", {0, 0, 0}, {-1, 0, 0}), true);
        // Ports are numbered in the order they were added, so index 1 is B. The link is set on
        // both sides; tests that need a free run clear the run's side.
        run->GetPort(1)->Pair = rigid->GetPort(0);
        rigid->GetPort(0)->Pair = run->GetPort(1);
    }
    // The run grabbed by a ray straight down through x.
    std::unique_ptr<TLinearElement> GrabRun(double x) {
        TVector3D o{x, 0, 10}, dir{0, 0, -1}, y;
        return std::make_unique<TLinearElement>(run.get(), o, dir, y);
    }
    std::unique_ptr<TKM3TCell> run, rigid;
};

TEST_F(RouteTest, ConnectedCellsAreCollectedOnce) {
    {
        // The inner block destroys the list before the last checks, which expect both cells to
        // have lost their RE pointer by then.
        TRouteList list;
        list.push_back(TRouteElement::ForPort(rigid->GetPort(0)));
        list[0]->CollectConnected(list);
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(rigid->RE, list[0].get());
        EXPECT_EQ(run->RE, list[1].get());
        EXPECT_TRUE(dynamic_cast<TLinearElement*>(list[1].get()));
        // The pairing leads from the run back to the rigid cell, so a second pass must recognise
        // cells already in the list and add nothing.
        list[0]->CollectConnected(list);
        EXPECT_EQ(list.size(), 2u);
    }
    EXPECT_EQ(rigid->RE, nullptr);
    EXPECT_EQ(run->RE, nullptr);
}

TEST_F(RouteTest, DraggingARigidCellDragsTheEndOfTheRunWithIt) {
    // Named variables are needed because the constructor writes to its arguments: o starts at
    // height 10 and comes back on the cell at (10, 0, 0).
    TVector3D o{10, 0, 10}, x{0, 0, -1}, y;
    TRouteList list;
    list.push_back(std::make_unique<TRouteElement>(rigid.get(), o, x, y));
    ExpectNear(o, TVector3D{10, 0, 0});
    list[0]->CollectConnected(list);
    ASSERT_EQ(list.size(), 2u);
    // Flags are cleared on every collected element before each pass, not just on the dragged one.
    for (auto& e : list) e->ResetFlag();
    TVector3D move{0, 2, 0}, semv;
    bool rm = false;
    list[0]->MovePort(false, nullptr, ZeroVector3D, move, semv, rm);
    EXPECT_FALSE(rm);
    for (auto& e : list) e->Rebuild(true);
    ExpectNear(rigid->GlobalOrigin(), TVector3D{10, 0, 0});  // only the preview moved
    ExpectNear(list[0]->DElement->GlobalOrigin(), TVector3D{10, 2, 0});
    // A new pass of the same move, then the final change.
    for (auto& e : list) e->ResetFlag();
    // The move is set anew so that the second pass does not depend on what the first call left in
    // the variable.
    move = {0, 2, 0};
    list[0]->MovePort(false, nullptr, ZeroVector3D, move, semv, rm);
    for (auto& e : list) e->Rebuild(false);
    ExpectNear(rigid->GlobalOrigin(), TVector3D{10, 2, 0});
    ExpectNear(run->GetPort(1)->GlobalOrigin(), TVector3D{10, 2, 0});
    // Only end B follows the rigid cell. End A stays put, so the run stretches instead of shifting
    // as a whole.
    ExpectNear(run->GetPort(0)->GlobalOrigin(), TVector3D{0, 0, 0});
    // The paired ports must still coincide after the change, or the connection would be torn
    // apart.
    ExpectNear(rigid->GetPort(0)->GlobalOrigin(), run->GetPort(1)->GlobalOrigin());
}

TEST_F(RouteTest, AFreeRunStretchesAtTheDraggedPort) {
    run->GetPort(1)->Pair = nullptr;
    // x = 9.8 lies 0.2 from port B and 9.8 from port A, so the grab takes port 1 and not the whole
    // segment.
    auto re = GrabRun(9.8);
    EXPECT_EQ(re->StartPort(), 1);
    EXPECT_FALSE(re->IsSegmentMove());
    TVector3D move{0, 3, 0}, semv;
    bool rm = false;
    re->MovePort(false, nullptr, ZeroVector3D, move, semv, rm);
    // dv holds one displacement per port: zero for the fixed end, the full move for the dragged
    // one.
    ExpectNear(re->dv[0], TVector3D{0, 0, 0});
    ExpectNear(re->dv[1], TVector3D{0, 3, 0});
    re->Rebuild(false);
    ExpectNear(run->GetPort(1)->Origin(), TVector3D{10, 3, 0});
    ExpectNear(run->GetPort(0)->Origin(), TVector3D{0, 0, 0});
}

TEST_F(RouteTest, APushAlongTheSegmentStopsAtTheMinimumLength) {
    run->GetPort(1)->Pair = nullptr;
    auto re = GrabRun(10);
    re->MinLen = 1;
    // The run is 10 long, so a push of -9.5 would leave 0.5, less than MinLen. It is cut to -9,
    // leaving exactly 1, and rm reports the limit.
    TVector3D move{-9.5, 0, 0}, semv;
    bool rm = false;
    re->MovePort(true, nullptr, ZeroVector3D, move, semv, rm);
    EXPECT_TRUE(rm);
    ExpectNear(re->dv[1], TVector3D{-9, 0, 0});
    ExpectNear(re->dv[0], TVector3D{0, 0, 0});
}

TEST_F(RouteTest, GrabbingARunSnapsToPortsOrTakesTheSegment) {
    run->GetPort(1)->Pair = nullptr;
    // The middle is 5 away from either port, too far to snap, while the grabs below lie 0.5 from
    // an end and still take its port.
    EXPECT_TRUE(GrabRun(5)->IsSegmentMove());
    auto nearEnd = GrabRun(9.5);
    EXPECT_FALSE(nearEnd->IsSegmentMove());
    EXPECT_EQ(nearEnd->StartPort(), 1);
    auto nearStart = GrabRun(0.5);
    EXPECT_EQ(nearStart->StartPort(), 0);
}

TEST_F(RouteTest, RebuildRaisesItsEventsInOrderAndOnlyWhenModified) {
    run->GetPort(1)->Pair = nullptr;
    auto re = GrabRun(10);
    std::vector<std::string> events;
    re->OnBeforeModify = [&](TRouteElement*) { events.push_back("before"); };
    // The handler tells the two uses apart by the cell it receives: the run itself means a real
    // change, another cell means the preview.
    re->OnModify = [&](TRouteElement*, TKM3TCell* ce) { events.push_back(ce == run.get() ? "modify" : "preview"); };
    re->OnAfterModify = [&](TRouteElement*) { events.push_back("after"); };
    // Nothing has been moved yet, so even a final Rebuild must stay silent.
    re->Rebuild(false);
    EXPECT_TRUE(events.empty());
    TVector3D move{0, 1, 0}, semv;
    bool rm = false;
    re->MovePort(false, nullptr, ZeroVector3D, move, semv, rm);
    re->Rebuild(true);
    // A preview raises the modify event alone; the before and after events belong to the final
    // change.
    EXPECT_EQ(events, (std::vector<std::string>{"preview"}));
    ExpectNear(run->GetPort(1)->Origin(), TVector3D{10, 0, 0});
    ExpectNear(re->DElement->GetPort(1)->Origin(), TVector3D{10, 1, 0});
    // Emptied so that the preview's entry does not mix with the exact sequence expected from the
    // final pass.
    events.clear();
    re->ResetFlag();
    move = {0, 1, 0};
    re->MovePort(false, nullptr, ZeroVector3D, move, semv, rm);
    re->Rebuild(false);
    EXPECT_EQ(events, (std::vector<std::string>{"before", "modify", "after"}));
    ExpectNear(run->GetPort(1)->Origin(), TVector3D{10, 1, 0});
}

}  // namespace
}  // namespace cvp
