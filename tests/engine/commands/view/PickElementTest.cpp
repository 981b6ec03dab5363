// The picking base driven through the listener on a scene of known elements: candidates, the pick
// list, confirmation, reset, filters, the modes that pick geometry pieces, hovering and highlights.
#include "engine/commands/support/CommandHarness.h"
#include "engine/cells/KM3TCell.h"
#include "engine/commands/common/PickElementCommand.h"
#include "engine/elements/PLComplexChain.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLLine.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/PG_Polyline.h"
#include "tests/engine/elements/MeshElementFixture.h"

#include <gtest/gtest.h>

#include <map>

namespace cvp::test {
namespace {

// A picking command that records every accepted pick and ends the pick phase when told.
class TRecordingPick final : public TPickElementCommand {
public:
    // A snapshot of the base's pick state at the moment of acceptance. Geometry may point to a
    // temporary line, so the ends are copied by value and the tests only compare the pointer,
    // never follow it.
    struct TPick {
        TPLElement* Element;
        TP_Geometry* Geometry;
        TVector3D Point;
        std::int32_t Segment;
        std::int32_t View;
        TVector3D GeometryStart, GeometryEnd;  // of a line geometry
    };
    // Hooks the base's two events. The handlers capture this, so they work on the command's own
    // lists and counters.
    TRecordingPick() {
        Events().OnPickElement = [this] {
            TPick p{PickedElement, PickedGeometry, PickPoint, SegmentIndex, PickView, {}, {}};
            // The cast yields null for a geometry of another kind, and the two ends then stay at
            // their defaults.
            if (auto* l = dynamic_cast<TPG_Line*>(PickedGeometry)) {
                p.GeometryStart = l->GetStartPoint();
                p.GeometryEnd = l->GetEndPoint();
            }
            Picks.push_back(p);
            // Without this flag the pick phase goes on after an acceptance, so one Start can
            // collect several picks.
            if (EndOnPick) EndPick();
        };
        // Leaves the flag it is handed untouched and only counts the calls.
        Events().OnReset = [this](bool&) { ++OwnResets; };
    }
    // Sets the mode, both filters and the highlight policy before StartPick begins the phase. It
    // may be called again on the same command to change the mode between clicks.
    void Start(TSelectionType t, bool confirm, TElementTypeSet filter = {}, TElementTypeSet parents = {},
               bool accumulate = false, bool actFileOnly = false) {
        stype = t;
        FPickFilter = filter;
        ParentFilter = parents;
        AccumulateHL = accumulate;
        StartPick(confirm, "", actFileOnly);
    }
    // The element the base holds at present, null when there is none. It can be set while Picks is
    // still empty, because a candidate is not yet an accepted pick.
    TPLElement* Candidate() const { return PickedElement; }
    std::vector<TPick> Picks;
    // Counts resets that reach the command itself; one that merely drops a candidate does not add
    // to it.
    int OwnResets = 0;
    bool EndOnPick = false;
};

// The ways a pick holds an element across the user's steps.
struct TPickHold {
    const char* name;
    bool confirm, accumulate, endOnPick;
};
// The first entry stops after one click with nothing accepted. The second accepts on that click,
// ends the phase from the callback, and relies on accumulation to be holding a highlight
// afterwards.
constexpr TPickHold PickHolds[] = {
    {"a candidate waiting for confirmation", true, false, false},
    {"highlights kept after the pick ended", false, true, true},
};

class PickElementTest : public CommandTest {
protected:
    // A pick that holds the element under (5, 0.2) as h says.
    void PickAndHold(const TPickHold& h) {
        // EndOnPick has to be set before the click, since without confirmation that same click
        // already runs the callback that reads it.
        StartCommand();
        Cmd->EndOnPick = h.endOnPick;
        Cmd->Start(stAll, h.confirm, {}, {}, h.accumulate);
        DataPoint({5, 0.2, 0});
    }
    // The listener takes ownership, so the raw pointer is taken before the move. Cmd is valid only
    // until the listener removes the command.
    TRecordingPick& StartCommand() {
        auto cmd = std::make_unique<TRecordingPick>();
        Cmd = cmd.get();
        app().Listener().AddCommand(std::move(cmd), nullptr);
        return *Cmd;
    }
    TPickListForm& List() { return *PickListForm(); }
    TRecordingPick* Cmd = nullptr;
};

TEST_F(PickElementTest, ASingleCandidateWaitsForConfirmationAndSnapsOntoTheLine) {
    TPLElement* line = AddLine({0, 0, 0}, {10, 0, 0});
    StartCommand().Start(stAll, true);
    EXPECT_TRUE(Cmd->PickMode());
    EXPECT_EQ(Prompt(), "Укажите элемент");
    EXPECT_EQ(app().CommandManager().GetCursor(), PickCursor);

    // The click is 0.2 off the line and still hits it. It makes the line a highlighted candidate
    // but records nothing yet.
    DataPoint({5, 0.2, 0});
    EXPECT_EQ(Cmd->Candidate(), line);
    EXPECT_TRUE(Cmd->IsReadyToConfirm());
    EXPECT_EQ(Prompt(), "Подтвердить");
    EXPECT_TRUE(Cmd->Picks.empty());
    ASSERT_EQ(Cmd->Highlighted().Count(), 1);

    // A second click on the same element accepts it. The recorded point belongs to this click,
    // moved from (6, -0.2) to (6, 0), and not to the first one at x = 5.
    DataPoint({6, -0.2, 0});
    ASSERT_EQ(Cmd->Picks.size(), 1u);
    EXPECT_EQ(Cmd->Picks[0].Element, line);
    EXPECT_EQ(Cmd->Picks[0].Geometry, line->Geometry());
    EXPECT_EQ(Cmd->Picks[0].View, View().ViewId());
    // Moved onto the line, where its screen projection is nearest to the cursor.
    EXPECT_NEAR(Cmd->Picks[0].Point.x, 6, 1e-9);
    EXPECT_NEAR(Cmd->Picks[0].Point.y, 0, 1e-9);
    EXPECT_FALSE(Cmd->IsReadyToConfirm());
    EXPECT_TRUE(Cmd->PickMode()) << "acceptance leaves ending the pick to the command";
}

TEST_F(PickElementTest, ConfirmationByEmptySpaceAndANewPickByAnotherElement) {
    TPLElement* a = AddLine({0, 0, 0}, {10, 0, 0});
    TPLElement* b = AddLine({0, 5, 0}, {10, 5, 0});
    StartCommand().Start(stAll, true);
    // The same empty click that confirms a pending candidate at the end of this test does nothing
    // while none is pending.
    DataPoint({20, 20, 0});  // nothing there, nothing pending
    EXPECT_EQ(Cmd->Candidate(), nullptr);
    EXPECT_TRUE(Cmd->Picks.empty());

    DataPoint({2, 0, 0});
    EXPECT_EQ(Cmd->Candidate(), a);
    // Hitting b does not confirm a: the candidate is replaced, and its highlight with it, because
    // this pick does not accumulate.
    DataPoint({2, 5, 0});  // another element: a new pick
    EXPECT_EQ(Cmd->Candidate(), b);
    EXPECT_TRUE(Cmd->Picks.empty());
    ASSERT_EQ(Cmd->Highlighted().Count(), 1);
    EXPECT_EQ(Cmd->Highlighted().GetElement(0), b);

    DataPoint({20, 20, 0});  // empty space confirms
    ASSERT_EQ(Cmd->Picks.size(), 1u);
    EXPECT_EQ(Cmd->Picks[0].Element, b);
}

TEST_F(PickElementTest, SeveralCandidatesAreOfferedInThePickList) {
    // The two lines cross at (5, 0), so a click there hits both and leaves the choice to the list.
    TPLElement* a = AddLine({0, 0, 0}, {10, 0, 0});
    TPLElement* b = AddLine({5, -5, 0}, {5, 5, 0});
    StartCommand().Start(stAll, true);
    DataPoint({5, 0, 0});
    ASSERT_NE(PickListForm(), nullptr);
    ASSERT_EQ(List().Rows().size(), 2u);
    EXPECT_TRUE(List().Visible());
    EXPECT_EQ(List().FocusedRow(), 0);
    EXPECT_EQ(Prompt(), "Выберите элемент");
    EXPECT_EQ(List().Height(), 36);
    const auto px = TCommandView::PixelOf({5, 0, 0});
    // The list opens two pixels to the right of and below the clicked pixel.
    EXPECT_EQ(List().Left(), px.x + 2);
    EXPECT_EQ(List().Top(), px.y + 2);
    // The focused first row already is the candidate before the pointer touches the list.
    EXPECT_EQ(Cmd->Candidate(), a);

    List().HotTrack(1);  // pointing at the second row highlights it
    EXPECT_EQ(Cmd->Candidate(), b);
    ASSERT_EQ(Cmd->Highlighted().Count(), 1);
    EXPECT_EQ(Cmd->Highlighted().GetElement(0), b);

    // Just past one row height lies the second row, index 1. Choosing there accepts b without a
    // further confirming click, although the pick was started with confirmation.
    List().MouseDown(TPickListForm::RowHeight + 1);
    List().MouseUp();
    ASSERT_EQ(Cmd->Picks.size(), 1u);
    EXPECT_EQ(Cmd->Picks[0].Element, b);
    EXPECT_FALSE(List().Visible());
    EXPECT_FALSE(List().OnSelect) << "a closed list keeps no hooks";
}

TEST_F(PickElementTest, WithoutConfirmationTheFirstHitIsAcceptedAtOnce) {
    TPLElement* a = AddLine({0, 0, 0}, {10, 0, 0});
    AddLine({5, -5, 0}, {5, 5, 0});
    StartCommand().Start(stAll, false);
    // Both lines pass through this point, yet the first hit is taken and the list never opens.
    DataPoint({5, 0, 0});
    ASSERT_EQ(Cmd->Picks.size(), 1u);
    EXPECT_EQ(Cmd->Picks[0].Element, a);
    EXPECT_FALSE(List().Visible());
}

TEST_F(PickElementTest, ResetDropsTheCandidateThenEndsThePickAndReachesTheCommand) {
    AddLine({0, 0, 0}, {10, 0, 0});
    StartCommand().Start(stAll, true);
    DataPoint({3, 0, 0});
    ASSERT_NE(Cmd->Candidate(), nullptr);
    // With a candidate pending, a reset only goes one step back: the candidate and highlight go,
    // the pick phase and its prompt stay, and the command is not told.
    ResetClick();
    EXPECT_EQ(Cmd->Candidate(), nullptr);
    EXPECT_EQ(Cmd->Highlighted().Count(), 0);
    EXPECT_TRUE(Cmd->PickMode());
    EXPECT_EQ(Prompt(), "Укажите элемент");
    EXPECT_EQ(Cmd->OwnResets, 0);

    // With nothing pending, the reset ends the phase and is passed on to the command's own
    // handler.
    ResetClick();
    EXPECT_FALSE(Cmd->PickMode());
    EXPECT_EQ(Cmd->OwnResets, 1);
    EXPECT_EQ(app().CommandManager().GetCursor(), 0);
    // The command's own table is back: a data click no longer picks.
    DataPoint({3, 0, 0});
    EXPECT_EQ(Cmd->Candidate(), nullptr);
}

TEST_F(PickElementTest, FiltersDecideWhatMayBePicked) {
    AddLine({0, 0, 0}, {10, 0, 0});
    TPLElement* ls = AddLineString({{0, 0, 0}, {5, 5, 0}, {10, 0, 0}});
    StartCommand().Start(stAll, true, TElementTypeSet{etLineString});
    DataPoint({0, 0, 0});  // both pass through the point; only the line string may be picked
    EXPECT_EQ(Cmd->Candidate(), ls);
    EXPECT_FALSE(List().Visible());
    // At x = 7 the line string is at y = 3, out of reach of the click, and the filter bars the
    // line that is there.
    DataPoint({7, 0, 0});  // only the line is there
    EXPECT_EQ(Cmd->Candidate(), nullptr);
}

TEST_F(PickElementTest, LinearSegmentsBecomeTemporaryLinesInModelCoordinates) {
    struct Case {
        std::int32_t segment;
        TVector3D start, end;
    };
    // Three vertices give segments 0 and 1; index 2 stands for the closing piece, from the last
    // vertex (10, 0, 0) back to the first.
    const std::vector<Case> cases = {{0, {0, 0, 0}, {5, 5, 0}}, {1, {5, 5, 0}, {10, 0, 0}}, {2, {10, 0, 0}, {0, 0, 0}}};
    TPLElement* ls = AddLineString({{0, 0, 0}, {5, 5, 0}, {10, 0, 0}});
    auto* pl = dynamic_cast<TPG_Polyline*>(ls->Geometry());
    ASSERT_NE(pl, nullptr);
    StartCommand().Start(stLinearSegment, false);
    Cmd->EndOnPick = false;
    for (const Case& c : cases) {
        // The scripted hit names the segment, so the click position can be the same in each case;
        // only the index decides which line is built.
        View().ScriptedHits = std::vector<TSnapCandidate>{{pl, pl, c.segment, 0.5f}};
        DataPoint({1, 1, 0});
        ASSERT_FALSE(Cmd->Picks.empty());
        // The phase stays open and each click appends a pick, so the latest one belongs to this
        // case.
        const auto& p = Cmd->Picks.back();
        EXPECT_EQ(p.Element, ls);
        EXPECT_EQ(p.Segment, c.segment);
        EXPECT_NE(p.Geometry, pl) << "a temporary line stands for the segment";
        EXPECT_NEAR(Vec3DDistance(p.GeometryStart, c.start), 0, 1e-9) << c.segment;
        EXPECT_NEAR(Vec3DDistance(p.GeometryEnd, c.end), 0, 1e-9) << c.segment;
    }
}

// A mesh offers the edge nearest to the sight line through the click as a temporary line.
TEST_F(PickElementTest, AMeshSegmentIsItsEdgeNearestToTheSightLine) {
    TPLElement* mesh = Add(test::CubeMeshElement(false));
    // The cube's local top edge y = 0 at its middle, seen from above.
    const TVector3D target = mesh->RecalcVertex3D({0.5, 0, 1}, nullptr);
    // The ends of that edge, taken from the mesh's local coordinates to the model's, where the
    // temporary line is expected to lie.
    const TVector3D ends[2] = {mesh->RecalcVertex3D({0, 0, 1}, nullptr), mesh->RecalcVertex3D({1, 0, 1}, nullptr)};
    // The hit carries -1 for a segment, so the edge must be found from the sight line. Its depth
    // is computed from the target's z to agree with the point clicked.
    View().ScriptedHits =
        std::vector<TSnapCandidate>{{mesh->Geometry(), mesh->Geometry(), -1, float(TCommandView::DepthOf(target.z))}};
    StartCommand().Start(stLinearSegment, false);
    DataPoint(target);
    ASSERT_EQ(Cmd->Picks.size(), 1u);
    const auto& p = Cmd->Picks[0];
    EXPECT_EQ(p.Element, mesh);
    EXPECT_NE(p.Geometry, mesh->Geometry()) << "a temporary line stands for the edge";
    // The edge may be returned in either direction, so the expected ends are swapped when the
    // start is nearer to the second.
    const bool inOrder = Vec3DDistance(p.GeometryStart, ends[0]) < Vec3DDistance(p.GeometryStart, ends[1]);
    EXPECT_NEAR(Vec3DDistance(p.GeometryStart, ends[inOrder ? 0 : 1]), 0, 1e-5);
    EXPECT_NEAR(Vec3DDistance(p.GeometryEnd, ends[inOrder ? 1 : 0]), 0, 1e-5);

    // A kind that offers no edge (a circle: no line and no line string) gives no candidate.
    TPLElement* circle = Add(TPLCurve::Circle({30, 0, 0}, {0, 0, 1}, 5));
    // Scripting a hit on the circle ensures that the refusal comes from its kind and not from a
    // click that missed.
    View().ScriptedHits = std::vector<TSnapCandidate>{{circle->Geometry(), circle->Geometry(), -1, 0.5f}};
    Cmd->Start(stLinearSegment, false);
    DataPoint({35, 0, 0});
    // The one pick counted here is still the mesh's.
    EXPECT_EQ(Cmd->Picks.size(), 1u);
    EXPECT_EQ(Cmd->Candidate(), nullptr);
}

// A cell is offered by its name; a cell without a name, like any other kind, by its kind.
TEST_F(PickElementTest, CandidatesAreOfferedByTheCellNameOrTheKind) {
    // Each of the two cells holds a single line through (5, 0), as does the free line, so one
    // click there offers three rows.
    auto named = std::make_unique<TKM3TCell>("Шкаф", TVector3D{0, 0, 0});
    named->AddSubElement(std::make_unique<TPLLine>(TVector3D{5, -5, 0}, TVector3D{5, 5, 0}), true);
    TPLElement* cabinet = Add(std::move(named));
    auto unnamed = std::make_unique<TKM3TCell>("", TVector3D{0, 0, 0});
    unnamed->AddSubElement(std::make_unique<TPLLine>(TVector3D{0, 5, 0}, TVector3D{10, -5, 0}), true);
    TPLElement* plain = Add(std::move(unnamed));
    TPLElement* line = AddLine({0, 0, 0}, {10, 0, 0});
    StartCommand().Start(stAll, true);
    DataPoint({5, 0, 0});
    ASSERT_EQ(List().Rows().size(), 3u);
    // Keyed by element, so the check does not depend on the order of the rows.
    std::map<const TPLElement*, std::string> texts;
    for (const TPickListRow& r : List().Rows()) texts[r.Element] = r.Text;
    EXPECT_EQ(texts[cabinet], "Шкаф");
    EXPECT_EQ(texts[plain], "Символ KM3T");
    EXPECT_EQ(texts[line], "Отрезок");
}

TEST_F(PickElementTest, ASegmentWaitingForConfirmationIsConfirmedOnTheSameSegment) {
    TPLElement* ls = AddLineString({{0, 0, 0}, {5, 5, 0}, {10, 5, 0}});
    StartCommand().Start(stLinearSegment, true);
    DataPoint({7, 5, 0});
    ASSERT_EQ(Cmd->Candidate(), ls);
    EXPECT_TRUE(Cmd->IsReadyToConfirm());
    // (7, 5) and (8, 5) both lie on segment 1, between (5, 5) and (10, 5), so this click confirms
    // instead of starting a new pick.
    DataPoint({8, 5, 0});
    ASSERT_EQ(Cmd->Picks.size(), 1u);
    EXPECT_EQ(Cmd->Picks[0].Segment, 1);
    // In contrast to a whole element, where the confirming click gives the point, a segment keeps
    // the point of its first click.
    EXPECT_NEAR(Cmd->Picks[0].Point.x, 7, 1e-9) << "the point of the picking click, on the segment";
    EXPECT_NEAR(Cmd->Picks[0].Point.y, 5, 1e-9);
}

TEST_F(PickElementTest, TwoHitsOnOnePieceGiveOneCandidateExceptForSegments) {
    TPLElement* ls = AddLineString({{0, 0, 0}, {5, 0, 0}, {5, 5, 0}});
    auto* pl = dynamic_cast<TPG_Polyline*>(ls->Geometry());
    // Two hits on one polyline at its corner (5, 0), differing only in segment. In the mode below
    // they are the same piece and merge into one row; in segment mode they are two pieces and the
    // list opens.
    View().ScriptedHits = std::vector<TSnapCandidate>{{pl, pl, 0, 0.5f}, {pl, pl, 1, 0.5f}};
    StartCommand().Start(st2DGeometry, true);
    DataPoint({5, 0, 0});
    EXPECT_EQ(List().Rows().size(), 1u);
    EXPECT_TRUE(Cmd->IsReadyToConfirm());
    // Drops the waiting candidate so that the segment pick starts with nothing pending.
    ResetClick();
    Cmd->Start(stLinearSegment, true);
    DataPoint({5, 0, 0});
    EXPECT_EQ(List().Rows().size(), 2u);
    EXPECT_TRUE(List().Visible());
}

TEST_F(PickElementTest, SubElementPicksWalkUpTheOwnerChain) {
    // Two lines meeting at (5, 10) form a complex chain. A click at (2, 10) lands on the first
    // part, and the filters decide which level of ownership is offered.
    std::vector<std::unique_ptr<TPLElement>> parts;
    parts.push_back(std::make_unique<TPLLine>(TVector3D{0, 10, 0}, TVector3D{5, 10, 0}));
    parts.push_back(std::make_unique<TPLLine>(TVector3D{5, 10, 0}, TVector3D{5, 15, 0}));
    auto chain = std::make_unique<TPLComplexChain>();
    ASSERT_TRUE(chain->AddContour(parts));
    TPLElement* c = Add(std::move(chain));
    TPLElement* line = AddLine({0, 0, 0}, {10, 0, 0});

    StartCommand().Start(stSubElements, true);
    DataPoint({2, 10, 0});
    EXPECT_EQ(Cmd->Candidate(), c) << "an empty filter gives the top-most owner";
    ResetClick();

    // With lines allowed, the walk can stop at the part itself and need not climb to the chain.
    Cmd->Start(stSubElements, true, TElementTypeSet{etLine});
    DataPoint({2, 10, 0});
    ASSERT_NE(Cmd->Candidate(), nullptr);
    EXPECT_EQ(Cmd->Candidate()->Owner(), c) << "the sub-line itself";
    ResetClick();

    // The parent filter asks for a cell, but the part's owner is a complex chain, so the hit is
    // refused.
    Cmd->Start(stSubElements, true, TElementTypeSet{etLine}, TElementTypeSet{etCell});
    DataPoint({2, 10, 0});
    EXPECT_EQ(Cmd->Candidate(), nullptr) << "no cell above the sub-line";
    DataPoint({2, 0, 0});
    EXPECT_EQ(Cmd->Candidate(), line) << "an element without owner always passes";
}

TEST_F(PickElementTest, AccumulatedHighlightsSurviveNewPicksAndResetRemovesOnlyThePending) {
    TPLElement* a = AddLine({0, 0, 0}, {10, 0, 0});
    TPLElement* b = AddLine({0, 5, 0}, {10, 5, 0});
    // Accepted at once, a keeps its highlight because accumulation is on.
    StartCommand().Start(stAll, false, {}, {}, true);
    DataPoint({2, 0, 0});
    // Restarting with accumulation still on leaves a's highlight in place, and b joins it as a
    // candidate awaiting confirmation.
    Cmd->Start(stAll, true, {}, {}, true);
    DataPoint({2, 5, 0});
    ASSERT_EQ(Cmd->Highlighted().Count(), 2);
    EXPECT_EQ(Cmd->Highlighted().GetElement(0), a);
    EXPECT_EQ(Cmd->Highlighted().GetElement(1), b);
    // Only b is pending, so only its highlight goes; a was accepted and stays.
    ResetClick();
    ASSERT_EQ(Cmd->Highlighted().Count(), 1);
    EXPECT_EQ(Cmd->Highlighted().GetElement(0), a);
}

TEST_F(PickElementTest, HoverShowsTheElementDescriptionAfterHalfASecond) {
    AddLine({0, 0, 0}, {10, 0, 0});
    TPLFile& other = OpenSecondDrawing(false);
    std::unique_ptr<TPLElement> foreign = std::make_unique<TPLLine>(TVector3D{0, 20, 0}, TVector3D{10, 20, 0});
    other.RegisterElement(foreign);
    // The last argument limits picking to the active file, which makes the line in the second
    // drawing foreign to this pick.
    StartCommand().Start(stAll, true, {}, {}, false, true);

    MoveTo({4, 0, 0});
    ASSERT_NE(Cmd->HoverTimer(), nullptr);
    EXPECT_TRUE(Cmd->HoverTimer()->Enabled());
    EXPECT_FALSE(Cmd->Hint().Visible);
    EXPECT_EQ(app().CommandManager().GetCursor(), PickCursor);
    // The wait is split at 499 and 1 ms to pin the delay: the hint must still be hidden just
    // before 500 ms and shown on reaching it.
    Wait(499);
    EXPECT_FALSE(Cmd->Hint().Visible);
    Wait(1);
    EXPECT_TRUE(Cmd->Hint().Visible);
    EXPECT_NE(Cmd->Hint().Text.find("Отрезок"), std::string::npos) << Cmd->Hint().Text;
    const auto px = TCommandView::PixelOf({4, 0, 0});
    EXPECT_EQ(Cmd->Hint().Left, px.x + 20);

    MoveTo({4, 20, 0});
    EXPECT_FALSE(Cmd->Hint().Visible) << "every move hides the hint first";
    // The pointer is now over the other drawing's line, and the cursor shows that it belongs to
    // another file.
    EXPECT_EQ(app().CommandManager().GetCursor(), PickOtherFileCursor);
    // Leaving stops the timer; if it ran on, the wait below would bring up a hint with the pointer
    // outside the view.
    LeaveView();
    EXPECT_FALSE(Cmd->HoverTimer()->Enabled());
    Wait(1000);
    EXPECT_FALSE(Cmd->Hint().Visible);
}

TEST_F(PickElementTest, HighlightsAreDrawnAfterEveryPaint) {
    TPLElement* ls = AddLineString({{0, 0, 0}, {5, 5, 0}, {10, 0, 0}});
    StartCommand().Start(stLinearSegment, true);
    // (8, 2) lies on the second segment, from (5, 5) to (10, 0), whose far end is looked for among
    // the drawn vertices.
    DataPoint({8, 2, 0});
    ASSERT_EQ(Cmd->Candidate(), ls);
    GLRecorder gl = Paint();
    // The temporary segment is drawn in model coordinates, not under the element's matrix.
    EXPECT_EQ(gl.Count("MultMatrixd"), 0);
    // One matrix push goes with the one highlight, and the same count serves below as proof that
    // it is still drawn after the pick.
    EXPECT_EQ(gl.Count("PushMatrix"), 1);
    bool drawnEnd = false;
    // The name is matched by prefix, so any variant of the three-coordinate vertex call counts.
    // The argument count is tested first, since shorter calls are recorded too.
    for (const GLCall& c : gl.Calls())
        if (c.Args.size() >= 3 && c.Name.rfind("Vertex3", 0) == 0 && std::abs(c.Args[0] - 10) < 1e-9 &&
            std::abs(c.Args[1]) < 1e-9)
            drawnEnd = true;
    EXPECT_TRUE(drawnEnd) << "the segment's end (10, 0) is drawn";

    // Set before the confirming click, whose callback reads it.
    Cmd->EndOnPick = true;
    DataPoint({20, 20, 0});  // confirmed; the command ends the pick
    EXPECT_FALSE(Cmd->PickMode());
    EXPECT_EQ(Cmd->Highlighted().Count(), 1) << "highlights stay after the pick ends";
    GLRecorder after = Paint();
    EXPECT_EQ(after.Count("PushMatrix"), 1);
}

// The drawing frees an element the pick holds (a candidate waiting for confirmation, highlights kept
// after the pick ended, the element the pointer rests on): the next paint, click, hint and closing
// drawing find it gone and reach none of it.
TEST_F(PickElementTest, AnElementTheDrawingFreesWhileHeldIsDropped) {
    for (const TPickHold& h : PickHolds) {
        SCOPED_TRACE(h.name);
        TPLElement* line = AddLine({0, 0, 0}, {10, 0, 0});
        // Lies outside the reach of the held click, so only the first line is highlighted; it
        // serves for the hover step at the end of the round.
        TPLElement* kept = AddLine({0, 5, 0}, {10, 5, 0});
        PickAndHold(h);
        ASSERT_EQ(Cmd->Highlighted().Count(), 1);
        // 0 when a candidate is waiting and 1 when the pick was accepted at once, so later checks
        // compare with this number and not with a constant.
        const std::size_t picks = Cmd->Picks.size();

        Drawing().DeleteElement(line->ID());
        Paint();
        EXPECT_EQ(Cmd->Highlighted().Count(), 0);
        EXPECT_EQ(Cmd->Candidate(), nullptr);
        EXPECT_FALSE(Cmd->IsReadyToConfirm());
        // In the second case the pick phase has already ended; it is started again so that the
        // click and the hover below reach the picking code.
        if (h.endOnPick) Cmd->Start(stAll, h.confirm, {}, {}, h.accumulate);
        DataPoint({20, 20, 0});  // would confirm a candidate still held
        EXPECT_EQ(Cmd->Picks.size(), picks);

        // The one under the pointer goes before its hint is due.
        MoveTo({5, 5, 0});
        // Deleted after the pointer has come to rest but before the delay runs out, so the timer
        // falls due for an element that no longer exists.
        Drawing().DeleteElement(kept->ID());
        Wait(PickHoverDelayMs);
        EXPECT_FALSE(Cmd->Hint().Visible);
        // The next round adds a command of its own. Both lines are deleted by now, so it also
        // starts without this round's elements.
        app().Listener().RemoveCommand(Cmd->CommandId());
    }
}

// A drawing closes while a pick holds one of its elements (a candidate waiting for confirmation,
// or highlights kept after the pick ended): they are dropped before the drawing goes, and the
// command, which runs on, reaches none of them; a pick of another drawing's element stays.
TEST_F(PickElementTest, APickOfAClosingDrawingIsDroppedAndOneOfAnotherStays) {
    // Keeps counting across all rounds, so each created drawing gets a file name of its own.
    int made = 0;
    const auto newDrawing = [&] {
        return app().CreateFile(Dir.Path("files/drawing-" + std::to_string(++made) + ".qvdr"), ft3D, "", nullptr);
    };
    for (const TPickHold& h : PickHolds) {
        for (const bool closeItsOwn : {true, false}) {
            SCOPED_TRACE(std::string(h.name) + (closeItsOwn ? ", its drawing closed" : ", another drawing closed"));
            const std::int32_t picked = app().ActiveFile()->FileId();
            const std::int32_t other = newDrawing();
            // The drawing to be picked from is made active again, whichever one the creation left
            // active.
            app().SetActiveFile(picked);
            TPLElement* line = AddLine({0, 0, 0}, {10, 0, 0});
            PickAndHold(h);
            ASSERT_EQ(Cmd->Highlighted().Count(), 1);
            ASSERT_EQ(Cmd->Highlighted().GetElement(0), line);
            // Together with the two checks above, this proves that the pick really holds the line
            // before anything is closed; otherwise the later checks for an empty state could pass
            // without a drop.
            ASSERT_EQ(Cmd->IsReadyToConfirm(), h.confirm);
            const std::size_t picks = Cmd->Picks.size();

            app().CloseFile(closeItsOwn ? picked : other, false, true, true);
            ASSERT_NE(app().ActiveFile(), nullptr);
            // The harness's file id may name the drawing just closed, so it is moved to the one
            // now active before any further clicks or painting.
            FileId = app().ActiveFile()->FileId();
            ASSERT_EQ(Active(), Cmd);
            Paint();
            // Painting, moving over the line's old place and painting again exercise the
            // highlights and the hover after the close.
            MoveTo({5, 0.1, 0});
            Paint();
            // A click where nothing is: it would confirm a candidate still held.
            if (closeItsOwn) DataPoint({20, 20, 0});
            if (closeItsOwn) {
                EXPECT_EQ(Cmd->Highlighted().Count(), 0);
                EXPECT_EQ(Cmd->Candidate(), nullptr);
                EXPECT_FALSE(Cmd->IsReadyToConfirm());
                EXPECT_EQ(Cmd->Picks.size(), picks);
            } else {
                // No empty click was made in this branch, because it would have confirmed the
                // candidate whose survival is checked here.
                ASSERT_EQ(Cmd->Highlighted().Count(), 1);
                EXPECT_EQ(Cmd->Highlighted().GetElement(0), line);
                EXPECT_EQ(Cmd->IsReadyToConfirm(), h.confirm);
            }
            app().Listener().RemoveCommand(Cmd->CommandId());
            // The next case begins with one drawing again.
            if (!closeItsOwn) app().CloseFile(FileId, false, true, true);
            // When the other drawing was the one closed, the line above closes the picked one too
            // and none is left, so a fresh one is made. When the picked drawing was closed, the
            // empty other one remains and serves the next round.
            if (!app().ActiveFile()) {
                FileId = newDrawing();
                app().SetActiveFile(FileId);
            }
        }
    }
}

}  // namespace
}  // namespace cvp::test
