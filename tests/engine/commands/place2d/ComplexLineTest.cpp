// Complex line placement: chains of straight runs and arcs, closing, undo.
#include "engine/commands/place2d/ComplexLineCommand.h"
#include "engine/commands/place2d/Place2DSupport.h"
#include "engine/elements/PLComplexChain.h"
#include "engine/elements/PLComplexShape.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLLineString.h"
#include "engine/elements/PLShape.h"

#include <cmath>
#include <optional>
#include <string>

namespace cvp::test {
namespace {

// Drives the complex line command with key-ins, pointer moves, clicks and resets, then compares
// the elements made, the undo journal, the prompts and the rubber shapes with what the points
// should give. Segment type 0 draws straight runs and 1 draws arcs; an arc starts at the chain's
// end and takes two clicks, its centre and then its angle. A chain finishes by a reset or by a
// click on its start, and the command stays active for the next one. A reset with no chain under
// way ends the command, so the looping tests reset again before the next key-in.
class ComplexLineTest : public Place2DTest {
protected:
    // Looks the command up on each call, so no pointer is kept across the resets that end one
    // command and the key-ins that start another.
    TPlaceComplexLine& Cmd() {
        auto* c = ActiveAs<TPlaceComplexLine>();
        EXPECT_NE(c, nullptr);
        return *c;
    }
    // The pointer moves to each point before the click because an arc's direction depends on the
    // path of the pointer, not on the clicked point alone.
    void Clicks(const std::vector<TVector3D>& pts) {
        for (const TVector3D& p : pts) {
            MoveTo(p);
            DataPoint(p);
        }
    }
    // The kinds of the pieces of the one element made.
    std::vector<std::string> Pieces() {
        auto els = Elements();
        EXPECT_EQ(els.size(), 1u);
        std::vector<std::string> kinds;
        // The expectation above does not stop the test, so this return keeps els[0] from being
        // read in an empty list. An element that is not complex also gives an empty list.
        if (els.size() != 1) return kinds;
        if (auto* c = dynamic_cast<TPLComplexElement*>(els[0]))
            for (int i = 0; i < c->Count(); ++i) kinds.push_back(c->GetSubElement(i)->KindWord());
        return kinds;
    }
};

TEST_F(ComplexLineTest, ChainsBecomeTheElementOfTheirPieces) {
    const struct {
        const char* name;
        std::function<void()> draw;
        std::string op;
        const char* kind;
        std::vector<std::string> pieces;
    } cases[] = {
        {"two vertices",
         [this] {
             Clicks({{0, 0, 0}, {10, 0, 0}});
             ResetClick();
         },
         "Создание отрезка",
         "Line",
         {}},
        {"three vertices",
         [this] {
             Clicks({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
             ResetClick();
         },
         "Создание ломаной линии",
         "Polyline",
         {}},
        {"three vertices closed",
         [this] {
             // The fourth click lands on the first vertex and closes the contour by itself, so
             // this case has no reset.
             Clicks({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}});
         },
         "Создание контура",
         "Shape",
         {}},
        {"a run and an arc",
         [this] {
             Clicks({{0, 0, 0}, {10, 0, 0}});
             Cmd().SegmentTypeChosen(1);
             // The arc starts at (10,0) with its centre at (10,5), so the radius is 5 and the
             // click at (15,5) makes a quarter turn.
             Clicks({{10, 5, 0}, {15, 5, 0}});
             ResetClick();
         },
         "Создание составной линии",
         "Chain",
         {"Line", "Curve"}},
        {"a run, an arc and a run closed",
         [this] {
             Clicks({{0, 0, 0}, {10, 0, 0}});
             Cmd().SegmentTypeChosen(1);
             Clicks({{10, 5, 0}, {15, 5, 0}});
             Cmd().SegmentTypeChosen(0);
             // The straight run goes (15,5), (0,5), (0,0). Its two segments form one Polyline
             // piece, so the region has three pieces, not four.
             Clicks({{0, 5, 0}, {0, 0, 0}});
         },
         "Создание составного контура",
         "Region",
         {"Line", "Curve", "Polyline"}},
        {"an arc alone",
         [this] {
             Cmd().SegmentTypeChosen(1);
             Clicks({{0, 0, 0}, {0, 5, 0}, {5, 5, 0}});
             ResetClick();
         },
         "Создание дуги",
         "Curve",
         {}},
        {"a run closed by an arc",
         [this] {
             Clicks({{0, 0, 0}, {10, 0, 0}});
             // The mode change event switches from runs to arcs here, as choosing type 1 does. The
             // arc from (10,0) about (5,0) is then a half circle of radius 5 that ends on the
             // start and closes the contour.
             app().Listener().CommandChangeModeEvent();
             Clicks({{5, 0, 0}, {0, 0, 0}});
         },
         "Создание составного контура",
         "Region",
         {"Line", "Curve"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeyIn("Place ComplexLine");
        ASSERT_NE(ActiveAs<TPlaceComplexLine>(), nullptr);
        c.draw();
        // The whole chain must be a single journal entry, however many pieces it has; that is why
        // the one Undo below removes all of it. The exact comparison also requires that no entry
        // is left over from the case before.
        EXPECT_EQ(UndoJournal(), std::vector<std::string>{c.op});
        const auto els = Elements();
        ASSERT_EQ(els.size(), 1u);
        EXPECT_STREQ(els[0]->KindWord(), c.kind);
        if (!c.pieces.empty()) {
            EXPECT_EQ(Pieces(), c.pieces);
        }
        EXPECT_EQ(Prompt(), "Укажите начальную вершину");
        EXPECT_FALSE(Cmd().Started());
        Undo();
        EXPECT_TRUE(Elements().empty());
        ResetClick();
        EXPECT_EQ(ActiveAs<TPlaceComplexLine>(), nullptr);
    }
}

// Where the chain stands after each action (a click, or the segment type chosen in the panel) and
// the prompt it shows; a reset finishes the chain.
TEST_F(ComplexLineTest, EachActionTakesTheChainToItsStep) {
    using S = TChainStep;
    using T = TSegmentType;
    constexpr const char* Vertex = "Укажите следующую вершину или Сброс для завершения";
    constexpr const char* Centre = "Укажите центр дуги";
    constexpr const char* Angle = "Укажите величину угла";
    struct TRow {
        std::optional<TVector3D> click;  // else the segment type is chosen
        // In a row without a click this is the type to choose; in every row it is also the type
        // expected after the action.
        T segment;
        S step;
        const char* prompt;
    };
    // In the second case the click at (0,0) repeats the chain's end, which would give an arc of
    // radius 0, so the step stays Next until (0,5) is given. In the third, choosing a straight run
    // at ArcEnd drops the fixed centre and goes back to Next, and the chain keeps its vertices.
    const struct {
        const char* name;
        T start;
        std::vector<TRow> rows;
    } cases[] = {
        {"a run, an arc, a run",
         T::Line,
         {{TVector3D{0, 0, 0}, T::Line, S::Next, Vertex},
          {TVector3D{10, 0, 0}, T::Line, S::Next, Vertex},
          {std::nullopt, T::Arc, S::Next, Centre},
          {TVector3D{10, 5, 0}, T::Arc, S::ArcEnd, Angle},
          {TVector3D{10, 10, 0}, T::Arc, S::Next, Centre},
          {std::nullopt, T::Line, S::Next, Vertex},
          {TVector3D{0, 10, 0}, T::Line, S::Next, Vertex}}},
        {"an arc first; a centre on the chain's end is none",
         T::Arc,
         {{TVector3D{0, 0, 0}, T::Arc, S::Next, Centre},
          {TVector3D{0, 0, 0}, T::Arc, S::Next, Centre},
          {TVector3D{0, 5, 0}, T::Arc, S::ArcEnd, Angle},
          {TVector3D{0, 10, 0}, T::Arc, S::Next, Centre}}},
        {"a straight run chosen with the arc's centre fixed",
         T::Line,
         {{TVector3D{0, 0, 0}, T::Line, S::Next, Vertex},
          {TVector3D{10, 0, 0}, T::Line, S::Next, Vertex},
          {std::nullopt, T::Arc, S::Next, Centre},
          {TVector3D{10, 5, 0}, T::Arc, S::ArcEnd, Angle},
          {std::nullopt, T::Line, S::Next, Vertex}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeyIn("Place ComplexLine");
        // The type is set before the first vertex so that a case does not depend on the type used
        // last; choosing it must not start a chain.
        Cmd().SegmentTypeChosen(static_cast<int>(c.start));
        ASSERT_EQ(Cmd().Step(), S::Start);
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const TRow& r = c.rows[i];
            if (r.click) {
                MoveTo(*r.click);
                DataPoint(*r.click);
            } else {
                Cmd().SegmentTypeChosen(static_cast<int>(r.segment));
            }
            EXPECT_EQ(Cmd().Segment(), r.segment) << "after action " << i;
            EXPECT_EQ(Cmd().Step(), r.step) << "after action " << i;
            EXPECT_EQ(Prompt(), r.prompt) << "after action " << i;
        }
        ResetClick();
        EXPECT_EQ(Cmd().Step(), S::Start);
        EXPECT_EQ(Prompt(), "Укажите начальную вершину");
        ResetClick();
        ASSERT_EQ(ActiveAs<TPlaceComplexLine>(), nullptr);
    }
}

TEST_F(ComplexLineTest, TheClosedContourMeetsItsStart) {
    KeyIn("Place ComplexLine");
    Clicks({{0, 0, 0}, {10, 0, 0}});
    Cmd().SegmentTypeChosen(1);
    Clicks({{10, 5, 0}, {15, 5, 0}});
    Cmd().SegmentTypeChosen(0);
    Clicks({{0, 5, 0}});
    // This point is 0.00001 from the start, near enough to count as closing. The command must
    // announce the closure and show the fill panel on the move alone, before the click.
    MoveTo({0.00001, 0, 0});
    EXPECT_TRUE(Cmd().ClosureAcceptWaiting());
    EXPECT_TRUE(Cmd().Panel().FillHost.Visible());
    DataPoint({0.00001, 0, 0});
    auto* s = Only<TPLComplexShape>();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Count(), 3);
    auto* arc = dynamic_cast<TPLCurve*>(s->GetSubElement(1));
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(Vec3DDistance(arc->StartPoint(), {10, 0, 0}), 0, 1e-5);
    EXPECT_NEAR(Vec3DDistance(arc->EndPoint(), {15, 5, 0}), 0, 1e-5);
    auto* last = dynamic_cast<TPLLineString*>(s->GetSubElement(2));
    ASSERT_NE(last, nullptr);
    // Exact equality is meant: the last vertex takes the start's own coordinates, not the clicked
    // 0.00001, so the contour has no gap.
    EXPECT_EQ(last->GetVertex(last->VertexCount() - 1), (TVector3D{0, 0, 0}));
}

TEST_F(ComplexLineTest, TheArcSweepsTheWayThePointerGoes) {
    KeyIn("Place ComplexLine");
    Cmd().SegmentTypeChosen(1);
    // The arc starts at (0,0) about (0,5), so its start ray points down and the radius is 5. The
    // pointer at (5,5) is then 90 degrees counter-clockwise from it.
    Clicks({{0, 0, 0}, {0, 5, 0}});
    MoveTo({5, 5, 0});
    EXPECT_NEAR(Cmd().RubberArc().Normal().z, 1, 1e-6);
    EXPECT_NEAR(Cmd().RubberArc().EndAngle(), 90, 1e-3);
    // The stop at (0.3,0) is about 3 degrees from the start ray, so the next move crosses the ray
    // by a short step. The point (-3.5,1.5) lies (-3.5,-3.5) from the centre, 45 degrees on the
    // clockwise side; without the reversal it would be a sweep of 315.
    MoveTo({0.3, 0, 0});     // back near the start ray
    MoveTo({-3.5, 1.5, 0});  // past it the other way: the arc turns clockwise
    EXPECT_NEAR(Cmd().RubberArc().Normal().z, -1, 1e-6);
    EXPECT_NEAR(Cmd().RubberArc().EndAngle(), 45, 1e-3);
    DataPoint({-3.5, 1.5, 0});
    ResetClick();
    auto* arc = Only<TPLCurve>();
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->Normal().z, -1, 1e-6);
    EXPECT_NEAR(arc->EndAngle(), 45, 1e-3);
    // The click gives only the angle. It is about 4.95 from the centre, while the arc ends on its
    // circle of radius 5, near (-3.536,1.464).
    EXPECT_NEAR(Vec3DDistance(arc->EndPoint(), {-5 / std::sqrt(2.0), 5 - 5 / std::sqrt(2.0), 0}), 0, 1e-5);
}

TEST_F(ComplexLineTest, UndoWalksBackVertexByVertexAndPieceByPiece) {
    KeyIn("Place ComplexLine");
    Clicks({{0, 0, 0}, {10, 0, 0}});
    Cmd().SegmentTypeChosen(1);
    Clicks({{10, 5, 0}, {15, 5, 0}});
    Cmd().SegmentTypeChosen(0);
    Clicks({{15, 10, 0}});
    // The first undo takes back the vertex (15,10), which belongs to an unfinished run, so both
    // pieces remain. The second removes the arc and the third the first run, and each time the
    // rubber line starts from the new end of the chain.
    const struct {
        int pieces;
        TVector3D rubberStart;
    } steps[] = {{2, {15, 5, 0}}, {1, {10, 0, 0}}, {0, {0, 0, 0}}};
    for (const auto& s : steps) {
        Undo();
        EXPECT_EQ(Cmd().PiecesCount(), s.pieces);
        EXPECT_NEAR(Vec3DDistance(Cmd().RubberLine().StartPoint(), s.rubberStart), 0, 1e-6);
    }
    DataPoint({0, 10, 0});  // the run goes on from the start
    ResetClick();
    ASSERT_NE(Only<TPLLine>(), nullptr);
    ExpectPoints(VerticesOf(Elements()[0]), {{0, 0, 0}, {0, 10, 0}});
    KeyIn("Place ComplexLine");
    DataPoint({3, 3, 0});
    Undo();  // no piece: the chain ends, nothing made
    EXPECT_FALSE(Cmd().Started());
    Undo();  // nothing under way: the drawing's undo
    // The drawing is empty because the second undo removed the line finished earlier in this test.
    EXPECT_TRUE(Elements().empty());
}

}  // namespace
}  // namespace cvp::test
