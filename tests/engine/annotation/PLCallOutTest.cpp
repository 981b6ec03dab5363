// Callouts over the synthetic glyph source: the default text style is 10 high and every glyph
// advances 6, so the label "AB" is 12 wide and 10 high. The style: offsets of 1 in drawing
// units, so the label box is 14 by 12; fixed frames are 20 by 10.
#include "SyntheticGlyphSource.h"
#include "engine/annotation/PLCallOut.h"
#include "engine/annotation/PLDimension.h"
#include "engine/elements/ElementFactory.h"
#include "engine/elements/ElementTree.h"
#include "engine/elements/PLBSpline.h"
#include "engine/elements/PLComplexShape.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLHandle.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLLineString.h"
#include "engine/elements/PLShape.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "tests/engine/elements/ElementTestSupport.h"
#include "tests/support/EngineExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace cvp {
namespace {

using test::ExpectNear;
using test::RecordingMessages;

// Builds callouts from a style, two leader points and a label, then checks where the label box,
// leader, terminator and frame end up and how they are stored. The style and attachment point
// decide which side of the box or frame the leader meets; later edits to text, points or style
// rebuild the parts and keep their order in the callout. The storage tests number the parts, write
// them ahead of the callout's own record and read the group back against the same styles manager,
// so changing the shared named style between writing and reading changes what is rebuilt.
TVector3D Sub(const TVector3D& a, const TVector3D& b) { return Vector3DFromTo(b, a); }

// Shared setting for the tests: a styles manager with one named callout style, plus helpers that
// build, number, write and read callouts. Tests that vary the style copy settings and either pass
// them to Make or put them into named.
class PLCallOutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before each test, so registering the same kinds again must do no harm.
        RegisterAnnotationElementKinds();
        TCallOutSettings s = TCalloutStyle::DefaultSettings();
        s.StyleName = "Выноски";
        s.UseTxtSize = false;
        s.LabelHorizOffset = 1;
        s.LabelVertOffset = 1;
        s.TextOrientation = toHorizontal;
        s.FrameWidth = 20;
        s.FrameHeight = 10;
        settings = s;
        named = std::make_shared<TCalloutStyle>("Выноски", s);
        sm.CalloutStyles.AddObject(named);
    }
    // Clearing the name makes the style belong to the callout alone: its settings are stored in
    // the callout's record, and changes to the named style do not reach it.
    std::shared_ptr<TCalloutStyle> Private(const TCallOutSettings& s) {
        TCallOutSettings p = s;
        p.StyleName.clear();
        return std::make_shared<TCalloutStyle>("", p);
    }
    std::unique_ptr<TPLCallOut> Make(const TCallOutSettings& s, const TVector3D& start, const TVector3D& end,
                                     const std::string& text = "AB") {
        // The callout lies in the XY plane, with its text running along +X.
        return TPLCallOut::Create1(Private(s), &sm, text, start, end, {1, 0, 0}, {0, 1, 0});
    }
    // ID 100 for the callout, 101... for its parts, as a drawing numbers them.
    static void Number(TPLCallOut& c) {
        c.SetID(100);
        // Follows the current part order, so it has to run again after parts are added or
        // replaced. The complex ID of 100 ties a part to the callout when the group is read.
        for (int i = 0; i < c.Count(); ++i) {
            c.GetSubElement(i)->SetID(101 + i);
            c.GetSubElement(i)->SetComplexId(100);
        }
    }
    // The callout and its parts as a group of records (each part before the callout).
    static std::vector<std::uint8_t> Group(TPLCallOut& c, int version = 0) {
        // Numbering afresh on each call gives equal callouts equal IDs, which lets tests compare
        // two groups byte by byte.
        Number(c);
        TMemoryStream s;
        for (int i = 0; i < c.Count(); ++i) c.GetSubElement(i)->WriteToStream(s, version);
        c.WriteToStream(s, version);
        return s.Bytes();
    }
    std::unique_ptr<TPLCallOut> ReadGroup(const std::vector<std::uint8_t>& bytes, int version = 0) {
        TMemoryStream s(bytes);
        std::unique_ptr<TPLComplexElement> c = ReadElementFromStream(s, version, &sm, 0);
        auto* co = dynamic_cast<TPLCallOut*>(c.get());
        // On a failed cast the unique_ptr still owns the element and frees it. Ownership is
        // released only once the cast has succeeded, so the element has one owner on either path.
        if (!co) return nullptr;
        c.release();
        return std::unique_ptr<TPLCallOut>(co);
    }
    // The end at the label; the start is the end that points at the drawing and carries the
    // terminator.
    static TVector3D End(const TPLCallOut& c, int i = 0) { return c.GetLeader(i)->EndPoint(); }

    // Declared first, so the synthetic glyphs are in place before the styles are built and are
    // removed only after them. The sizes the tests expect depend on this source.
    TGlyphSourceScope glyphs{std::make_shared<test::TSyntheticGlyphSource>()};
    TStylesManager sm;
    TCallOutSettings settings;
    std::shared_ptr<TCalloutStyle> named;
    RecordingMessages messages;
};

TEST_F(PLCallOutTest, SimpleCalloutPlacesTheLabelBesideTheLeaderEnd) {
    auto c = TPLCallOut::SimpleCallout("Выноски", &sm, {0, 0, 0}, {20, 10, 0}, {1, 0, 0}, {0, 1, 0}, "AB");
    // A known name links the callout to the shared style object itself, not to a copy.
    EXPECT_EQ(c->Style(), named);
    ASSERT_TRUE(c->LabelObj());
    EXPECT_DOUBLE_EQ(c->LabelObj()->MaxStringWidth(), 12);
    EXPECT_DOUBLE_EQ(c->LabelObj()->AllStringsHeight(), 10);
    EXPECT_DOUBLE_EQ(c->LabelWidth(), 14);
    EXPECT_DOUBLE_EQ(c->LabelHeight(), 12);
    // Left or right: the leader arrives from the left, so it ends at the middle of the box's left side.
    ExpectNear(c->FrameCenter(), TVector3D{27, 10, 0});
    ExpectNear(End(*c), TVector3D{20, 10, 0});
    // The box spans x 20 to 34 and y 4 to 16, as its centre is (20 + 14/2, 10). Adding the offsets
    // of 1 to its lower left corner gives the text origin (21, 5).
    ExpectNear(c->LabelObj()->Origin(), TVector3D{21, 5, 0});
    ASSERT_EQ(c->Count(), 2);
    // The label comes first among the parts, then the parts of the leaders. Numbering, storage and
    // binding all rely on this order.
    EXPECT_EQ(c->GetSubElement(0), c->LabelObj());
    EXPECT_EQ(c->GetSubElement(1), c->GetLeader(0)->LeaderLine());
    EXPECT_TRUE(dynamic_cast<TPLLine*>(c->GetLeader(0)->LeaderLine()));
    EXPECT_THROW(c->GetLeader(1), std::out_of_range);
    // An unknown style name gives a private copy of the default style.
    auto d = TPLCallOut::SimpleCallout("нет такого", &sm, {0, 0, 0}, {20, 10, 0}, {1, 0, 0}, {0, 1, 0}, "AB");
    EXPECT_TRUE(d->Style()->Name().empty());
    // Were the default object itself used, editing this callout's style would alter the default.
    EXPECT_NE(d->Style(), sm.CalloutStyles.GetStyle(""));
}

// The leader end relative to the frame centre after the first attachment (the label moves to
// the leader's end at the origin), per frame kind and attachment point.
TEST_F(PLCallOutTest, AttachmentPointPerFrameKind) {
    // Half-width factors for the polygons. The hexagon's corners lie 10 from the centre, so its
    // edge middles lie at 10 * c30; the one at 210 degrees is (-10 * c30 * c30, -10 * c30 * 0.5).
    const double c30 = std::cos(Pi / 6), s45 = std::sqrt(0.5);
    // Box rows use the half sizes 7 and 6, framed rows the fixed 20 by 10. The triangle is drawn
    // around the circle of radius 10: its edge middles are 10 from the centre, as at (0, -10) and
    // (10 * c30, 5). The capsule reaches 10 + 5 = 15 to the side. In the circle rows a start at
    // (-10, -4) lies about 21.8 degrees off the axis and snaps to 0, while (-10, -8) lies about
    // 38.7 degrees off and snaps to 45.
    struct Case {
        const char* name;
        TFrameType frame;
        TAttachmentPoint ap;
        TVector3D start;
        TVector3D q;  // leader end - frame centre
    } cases[] = {
        {"box, nearest edge, from below: middle of the lower side", ftNone, apNearestEdge, {0, -10, 0}, {0, -6, 0}},
        {"box, nearest edge, diagonal tie: a side", ftNone, apNearestEdge, {-10, -10, 0}, {-7, 0, 0}},
        {"box, nearest point: the corner facing the leader", ftNone, apNearestPoint, {-10, -5, 0}, {-7, -6, 0}},
        {"box, left or right, vertical segment: left side", ftNone, apLeftOrRight, {0, -10, 0}, {-7, 0, 0}},
        {"box, left or right, from the right", ftNone, apLeftOrRight, {10, 3, 0}, {7, 0, 0}},
        {"box, top or bottom, from above", ftNone, apTopOrBottom, {3, 10, 0}, {0, 6, 0}},
        {"box, first string top", ftNone, apFirstStringTop, {-10, 0, 0}, {-7, 6, 0}},
        {"box, first string centre", ftNone, apFirstStringCenter, {-10, 0, 0}, {-7, 0, 0}},
        {"box, first string bottom", ftNone, apFirstStringBottom, {-10, 0, 0}, {-7, -7, 0}},
        {"box, last string bottom", ftNone, apLastStringBottom, {-10, 0, 0}, {-7, -6, 0}},
        {"rectangle 20x10, left or right", ftRectangle, apLeftOrRight, {-10, 1, 0}, {-10, 0, 0}},
        {"circle, nearest point snaps to 0 degrees", ftCircle, apNearestPoint, {-10, -4, 0}, {-10, 0, 0}},
        {"circle, nearest point snaps to 45 degrees",
         ftCircle,
         apNearestPoint,
         {-10, -8, 0},
         {-10 * s45, -10 * s45, 0}},
        {"circle, top or bottom", ftCircle, apTopOrBottom, {0, -10, 0}, {0, -10, 0}},
        {"triangle, left or right, vertical: the right side", ftTriangle, apLeftOrRight, {0, -10, 0}, {10 * c30, 5, 0}},
        {"triangle, nearest edge from below: the base", ftTriangle, apNearestEdge, {-10, -3, 0}, {0, -10, 0}},
        {"rhombus, nearest edge", ftRhomb, apNearestEdge, {-10, -10, 0}, {-5, -2.5, 0}},
        {"hexagon, left or right: a vertex", ftHexagon, apLeftOrRight, {-10, 0, 0}, {-10, 0, 0}},
        {"hexagon, nearest edge", ftHexagon, apNearestEdge, {-10, -1, 0}, {-10 * c30 * c30, -10 * c30 * 0.5, 0}},
        {"octagon, top or bottom", ftOctagon, apTopOrBottom, {0, -10, 0}, {0, -10 * std::cos(Pi / 8), 0}},
        {"capsule, left or right", ftCapsule, apLeftOrRight, {-10, 0, 0}, {-15, 0, 0}},
        {"capsule, nearest point on the left half circle",
         ftCapsule,
         apNearestPoint,
         {-10, -10, 0},
         {-10 - 5 * s45, -5 * s45, 0}},
        {"box, centre, from outside: on the box side", ftNone, apCenter, {-20, 0, 0}, {-7, 0, 0}},
        {"box, centre, previous point over the box: the centre", ftNone, apCenter, {-3, 2, 0}, {0, 0, 0}},
        {"rhombus, centre: on the outline", ftRhomb, apCenter, {-20, 0, 0}, {-10, 0, 0}},
        {"capsule, centre, from below: the lower line", ftCapsule, apCenter, {0, -20, 0}, {0, -5, 0}},
        {"hexagon, centre, previous point inside: the centre", ftHexagon, apCenter, {-2, 0, 0}, {0, 0, 0}},
        {"circle, centre: on the circle", ftCircle, apCenter, {0, 20, 0}, {0, 10, 0}},
    };
    // The second pass shifts both points far from the origin, so a result that used absolute
    // coordinates where relative ones are needed would differ.
    for (const TVector3D offset : {TVector3D{0, 0, 0}, TVector3D{1000, 500, 0}}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(k.name);
            TCallOutSettings s = settings;
            s.FrameType = k.frame;
            s.AttachmentPoint = k.ap;
            auto c = Make(s, Vec3DAdd(k.start, offset), offset);
            // Comparing the difference makes one table serve both behaviours: with apCenter the
            // label stays and the leader is cut back, otherwise the leader stays and the label
            // moves.
            ExpectNear(Sub(End(*c), c->FrameCenter()), k.q, 1e-9);
            // Outside apCenter the leader keeps its end and the label moves to it.
            if (k.ap != apCenter) ExpectNear(End(*c), offset, 1e-9);
            // A frame part exists exactly when the style names a frame kind.
            EXPECT_EQ(c->Frame() != nullptr, k.frame != ftNone);
        }
    }
}

TEST_F(PLCallOutTest, InlineLeaderAndUnderline) {
    TCallOutSettings s = settings;
    s.InlineLeader = true;
    s.InlineLeaderLength = 2;
    // The box's left side sits at the end of the inline leader, x = 2, so its centre is at 2 +
    // 14/2 = 9.
    auto c = Make(s, {-10, 0, 0}, {0, 0, 0});
    // The label's attachment lies 2 beyond the leader's end, joined by the inline leader.
    ExpectNear(c->FrameCenter(), TVector3D{9, 0, 0});
    TPLLine* in = c->GetLeader(0)->InlineLeader();
    ASSERT_TRUE(in);
    ExpectNear(in->StartPoint(), TVector3D{0, 0, 0});
    ExpectNear(in->EndPoint(), TVector3D{2, 0, 0});
    EXPECT_EQ(c->GetSubElement(2), in);
    // Moving the label re-attaches with the label kept: the leader ends 2 short of the attachment.
    c->SetFrameCenter({9, 20, 0});
    ExpectNear(End(*c), TVector3D{0, 20, 0});
    ExpectNear(in->EndPoint(), TVector3D{2, 20, 0});
    // A style without the inline leader and with the centre point drops it.
    TCallOutSettings t = s;
    t.AttachmentPoint = apCenter;
    c->SetStyle(Private(t));
    EXPECT_FALSE(c->GetLeader(0)->InlineLeader());
    // What remains is the label and the leader line.
    EXPECT_EQ(c->Count(), 2);

    // Underlined first-string bottom: the first leader runs on under the whole box width.
    TCallOutSettings u = settings;
    u.UnderlineText = true;
    u.AttachmentPoint = apFirstStringBottom;
    auto d = Make(u, {-10, 0, 0}, {0, 0, 0});
    ASSERT_TRUE(d->GetLeader(0)->InlineLeader());
    // Here the inline leader doubles as the underline, so its length is the box width of 14 and
    // not the style's inline length.
    ExpectNear(d->GetLeader(0)->InlineLeader()->EndPoint(), TVector3D{14, 0, 0});
    TPLLeader* second = d->AddLeader();
    ASSERT_TRUE(second);
    second->SetStartPoint({-10, -30, 0});
    EXPECT_FALSE(second->InlineLeader());
    // Label, first line, its underline and the second line: only the first leader draws the
    // underline.
    EXPECT_EQ(d->Count(), 4);
}

TEST_F(PLCallOutTest, LeaderPointEditsAndEvents) {
    TCallOutSettings s = settings;
    s.AttachmentPoint = apCenter;
    auto c = Make(s, {-20, 0, 0}, {0, 0, 0});
    TPLLeader& l = *c->GetLeader(0);
    int ends = 0, turns = 0;
    // The callout has its own handlers on these events to keep the label and parts in step. The
    // test saves them and calls them from its counters; replacing them outright would stop the
    // callout from following the leader.
    auto endInner = l.OnChangeEndPoint, turnInner = l.OnChangeLastSegment;
    l.OnChangeEndPoint = [&](TPLLeader& x) { ++ends, endInner(x); };
    l.OnChangeLastSegment = [&](TPLLeader& x) { ++turns, turnInner(x); };
    // A move of 1e-8 is below the tolerance, so it counts as no change and raises no event.
    l.SetStartPoint(Vec3DAdd(l.StartPoint(), {1e-8, 0, 0}));
    EXPECT_EQ(turns, 0);
    // A two-point leader turns its only segment.
    l.SetStartPoint({-20, -1, 0});
    EXPECT_EQ(turns, 1);
    // Adding at the end with the centre point: [start, frame centre, new point].
    l.AddPoint({5, 5, 0}, true);
    // A line holds only two points, so the added point swaps the TPLLine for a TPLLineString.
    // Pointers to the old leader line must not be used after this; the new object takes the same
    // place, index 1, in the part list.
    auto* ls = dynamic_cast<TPLLineString*>(l.LeaderLine());
    ASSERT_TRUE(ls);
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(l.PointCount(), 3);
    ExpectNear(l.GetPoint(0), TVector3D{-20, -1, 0});
    // The middle point is the frame centre itself, not the spot on the box side where the leader
    // was cut back before.
    ExpectNear(l.GetPoint(1), TVector3D{0, 0, 0});
    EXPECT_EQ(c->GetSubElement(1), ls);
    // Three points: the start no longer turns the last segment.
    l.SetStartPoint({-20, -2, 0});
    EXPECT_EQ(turns, 1);
    // Point 1 starts the last segment of a three-point leader, so moving it turns that segment.
    l.SetPoint(1, {1, 1, 0});
    EXPECT_EQ(turns, 2);
    // Deleting the end of three points gives a line from the start to the old point 1.
    l.DeletePoint(false);
    auto* line = dynamic_cast<TPLLine*>(l.LeaderLine());
    ASSERT_TRUE(line);
    EXPECT_EQ(ends, 2);
    ExpectNear(line->StartPoint(), TVector3D{-20, -2, 0});
    EXPECT_EQ(c->Count(), 2);
    const int before = ends;
    // A leader keeps at least two points: the call changes nothing and raises no event.
    l.DeletePoint(true);
    EXPECT_EQ(ends, before);
    EXPECT_EQ(l.PointCount(), 2);
}

TEST_F(PLCallOutTest, TerminatorShapes) {
    struct Case {
        TTerminatorType t;
        const char* name;
    } cases[] = {
        {ttMark, "mark"}, {ttArrow, "arrow"}, {ttTriangle, "triangle"}, {ttCircle, "circle"}, {ttPoint, "point"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TCallOutSettings s = settings;
        s.TerminatorType = k.t;
        // With UseTxtSize these are fractions of the font height: 0.5 * 10 = 5 and 0.25 * 10 =
        // 2.5.
        s.TerminatorWidth = 0.5;
        s.TerminatorHeight = 0.25;
        s.UseTxtSize = true;
        // Font height 10: 5 along the leader, 2.5 across, on a leader from (0,0) along +x.
        auto c = Make(s, {0, 0, 0}, {40, 0, 0});
        TPLElement* t = c->GetLeader(0)->Terminator();
        ASSERT_TRUE(t);
        EXPECT_EQ(c->GetSubElement(2), t);
        switch (k.t) {
            case ttMark: {
                auto* l = dynamic_cast<TPLLine*>(t);
                ASSERT_TRUE(l);
                // The mark is a slanted stroke centred on the leader's start, so it reaches half
                // of each size to either side: 2.5 and 1.25.
                ExpectNear(l->StartPoint(), TVector3D{2.5, -1.25, 0});
                ExpectNear(l->EndPoint(), TVector3D{-2.5, 1.25, 0});
                break;
            }
            case ttArrow: {
                auto* l = dynamic_cast<TPLLineString*>(t);
                ASSERT_TRUE(l);
                ASSERT_EQ(l->VertexCount(), 3);
                // The arrow's tip is the middle vertex, on the leader's start; its two legs run
                // back 5 along the leader and spread 1.25 to each side.
                ExpectNear(l->GetVertex(0), TVector3D{5, -1.25, 0});
                ExpectNear(l->GetVertex(1), TVector3D{0, 0, 0});
                ExpectNear(l->GetVertex(2), TVector3D{5, 1.25, 0});
                break;
            }
            case ttTriangle: {
                auto* sh = dynamic_cast<TPLShape*>(t);
                ASSERT_TRUE(sh);
                EXPECT_EQ(sh->Fill(), TFillType::Opaque);
                EXPECT_EQ(sh->Count(), 3);
                break;
            }
            // Circle and point share one ellipse, with half sizes as radii, and differ only in the
            // fill.
            default: {
                auto* cu = dynamic_cast<TPLCurve*>(t);
                ASSERT_TRUE(cu);
                ExpectNear(cu->Center(), TVector3D{0, 0, 0});
                EXPECT_DOUBLE_EQ(cu->Radius1(), 2.5);
                EXPECT_DOUBLE_EQ(cu->Radius2(), 1.25);
                EXPECT_EQ(cu->Fill(), k.t == ttPoint ? TFillType::Opaque : TFillType::None);
            }
        }
        // A style without terminators drops it on the rebuild; a new kind replaces it.
        TCallOutSettings none = s;
        none.TerminatorType = ttNone;
        c->SetStyle(Private(none));
        EXPECT_FALSE(c->GetLeader(0)->Terminator());
        EXPECT_EQ(c->Count(), 2);
    }
}

TEST_F(PLCallOutTest, TextFrameCentreAndLeaders) {
    auto c = Make(settings, {-10, 0, 0}, {0, 0, 0});
    // The corner is (7, 0) - (7, 6) = (0, -6), kept for the check after the text has grown.
    const TVector3D corner = Sub(c->FrameCenter(), {7, 6, 0});
    // Setting the same text again must not shift the label.
    c->SetText("AB");
    ExpectNear(c->FrameCenter(), TVector3D{7, 0, 0});
    // A longer text keeps the box's low-x, low-y corner.
    c->SetText("ABCD");
    // Four glyphs of 6 plus two offsets of 1 make 26. With the corner held, the centre moves from
    // x 7 to 13, and the left side stays at the leader's end.
    EXPECT_DOUBLE_EQ(c->LabelWidth(), 26);
    ExpectNear(Sub(c->FrameCenter(), {13, 6, 0}), corner);
    ExpectNear(End(*c), TVector3D{0, 0, 0});
    const TVector3D centre = c->FrameCenter();
    // The step is under the callout's tolerance, so the centre stays exactly where it was.
    c->SetFrameCenter(Vec3DAdd(centre, {5e-5, 5e-5, 0}));
    ExpectNear(c->FrameCenter(), centre);
    // A second leader goes into the list before the frame and attaches with the label kept.
    TPLLeader* l2 = c->AddLeader();
    ASSERT_TRUE(l2);
    EXPECT_EQ(c->LeadersCount(), 2);
    l2->SetStartPoint({40, -20, 0});
    // The new line goes in behind the first leader's parts, at index 2.
    EXPECT_EQ(c->GetSubElement(2), l2->LeaderLine());
    // The second leader comes from the right, so it meets the right side, half of 26 away from the
    // centre. The label does not move, since the first leader is attached to it too.
    ExpectNear(l2->EndPoint(), Vec3DAdd(c->FrameCenter(), {13, 0, 0}));
    int pt = -5;
    // The return value is the index of the leader that owns the part, and pt receives the point
    // picked: (39, -20) is beside the start, point 0.
    EXPECT_EQ(c->DefineLeader(l2->LeaderLine(), {39, -20, 0}, pt), 1);
    EXPECT_EQ(pt, 0);
    pt = -5;
    EXPECT_EQ(c->DefineLeader(c->LabelObj(), {}, pt), -1);
    // A part that belongs to no leader gives -1 and leaves pt as it was.
    EXPECT_EQ(pt, -5);
    // With the label aligned to its leader no leader is added.
    TCallOutSettings al = settings;
    al.TextOrientation = toAlign;
    auto a = Make(al, {0, 0, 0}, {10, 10, 0});
    // The leader rises at 45 degrees and the text direction follows it. One label cannot follow
    // two directions, which fits the refusal of a second leader below.
    ExpectNear(a->LabelXAxe(), TVector3F{static_cast<float>(std::sqrt(0.5)), static_cast<float>(std::sqrt(0.5)), 0});
    EXPECT_FALSE(a->AddLeader());
    EXPECT_EQ(a->LeadersCount(), 1);
}

TEST_F(PLCallOutTest, TerminatorOfSecondLeaderAndGrips) {
    TCallOutSettings s = settings;
    s.TerminatorType = ttArrow;
    auto c = Make(s, {-10, 0, 0}, {0, 0, 0});
    TPLLeader* l2 = c->AddLeader();
    l2->SetStartPoint({-10, -20, 0});
    int pt = -1;
    // A terminator sits on the leader's start, so point 0 is reported whatever position is passed.
    EXPECT_EQ(c->DefineLeader(l2->Terminator(), {}, pt), 1);
    EXPECT_EQ(pt, 0);
    std::vector<std::unique_ptr<TPLHandle>> hl;
    c->GetHandles(hl);
    // One grip for the text, one for the centre and two for each of the two leaders: 2 + 2 * 2 =
    // 6. The list owns the handles.
    ASSERT_EQ(hl.size(), 6u);
    EXPECT_EQ(hl[0]->HandleType(), htText);
    EXPECT_EQ(hl[1]->HandleType(), htCenter);
    ExpectNear(hl[1]->Apoint(), c->FrameCenter());
    EXPECT_EQ(hl[3]->Name(), "Вершина 1");
    EXPECT_EQ(hl[5]->Element(), l2->LeaderLine());
}

TEST_F(PLCallOutTest, FrameKindChangeReplacesTheFrame) {
    TCallOutSettings s = settings;
    s.FrameType = ftRhomb;
    // The lambda is called on the spot; it hands over the rhombus settings under the style's own
    // name before the callout is made.
    named->SetSettings([&] {
        TCallOutSettings n = s;
        n.StyleName = "Выноски";
        return n;
    }());
    auto c = TPLCallOut::SimpleCallout("Выноски", &sm, {-20, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "AB");
    ASSERT_TRUE(dynamic_cast<TPLShape*>(c->Frame()));
    // The frame is the last part, behind the leaders and their terminators.
    EXPECT_EQ(c->GetSubElement(c->Count() - 1), c->Frame());
    named->SetFrameType(ftCircle);
    // The callout shares the style object, and the test asks for the rebuild itself after changing
    // the style.
    c->Rebuild();
    ASSERT_TRUE(dynamic_cast<TPLCurve*>(c->Frame()));
    // Label, line and frame: the circle has taken the rhombus's place instead of joining it.
    ASSERT_EQ(c->Count(), 3);
    Number(*c);
    c->UpdateTempList();
    // The list holds the parts' IDs in part order, so it has to be refreshed after numbering.
    EXPECT_EQ(c->TEMP_LIST, (std::vector<std::int32_t>{101, 102, 103}));
    // Every frame kind is built around the label centre in the callout's plane.
    for (TFrameType f : {ftCircle, ftRectangle, ftTriangle, ftRhomb, ftHexagon, ftOctagon, ftCapsule}) {
        SCOPED_TRACE(static_cast<int>(f));
        named->SetFrameType(f);
        c->Rebuild();
        ASSERT_TRUE(c->Frame());
        // Triangle, hexagon and octagon are checked by their corners. The box test below would
        // fail for the triangle, whose bounding box is not centred on the centre of the figure: it
        // reaches 10 down but 20 up.
        if (auto* sh = dynamic_cast<TPLShape*>(c->Frame()); sh && f != ftRectangle && f != ftRhomb) {
            // Regular polygons: every vertex on the circumcircle about the centre.
            const double R = Vec3DDistance(sh->GetVertex(0), c->FrameCenter());
            for (int i = 1; i < sh->Count(); ++i)
                EXPECT_NEAR(Vec3DDistance(sh->GetVertex(i), c->FrameCenter()), R, 1e-9);
            continue;
        }
        const TRange3D& r = c->Frame()->Range();
        ExpectNear(TVector3D{(r.Xmin + r.Xmax) / 2, (r.Ymin + r.Ymax) / 2, (r.Zmin + r.Zmax) / 2}, c->FrameCenter(),
                   1e-6);
    }
    named->SetFrameType(ftCapsule);
    c->Rebuild();
    auto* cs = dynamic_cast<TPLComplexShape*>(c->Frame());
    ASSERT_TRUE(cs);
    const TRange3D& r = cs->Range();
    // The width of 20 is the straight part; the half circles of radius 5 add 10, giving 30, and
    // the height stays 10.
    EXPECT_NEAR(r.Xmax - r.Xmin, 30, 1e-9);
    EXPECT_NEAR(r.Ymax - r.Ymin, 10, 1e-9);
}

TEST_F(PLCallOutTest, RecordsRoundTripInEveryLayout) {
    struct Case {
        const char* name;
        bool privateStyle;
        int version;
        bool inlineLeader;
    } cases[] = {
        {"named, current", false, 0, false},
        {"private, current", true, 0, false},
        {"named, version 13", false, 13, false},
        {"private, version 13", true, 13, false},
        {"private, version 13, inline leader", true, 13, true},
        {"private, version 14", true, 14, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TCallOutSettings s = settings;
        s.FrameType = ftRectangle;
        s.TerminatorType = ttArrow;
        s.InlineLeader = k.inlineLeader;
        s.TextStyle = "";
        named->SetSettings([&] {
            TCallOutSettings n = s;
            n.StyleName = "Выноски";
            return n;
        }());
        auto c = k.privateStyle
                     ? Make(s, {-10, -5, 0}, {0, 0, 0})
                     : TPLCallOut::SimpleCallout("Выноски", &sm, {-10, -5, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "AB");
        // Cleared per case, so that a size message from an earlier case is not counted here.
        messages.Sizes.clear();
        const std::vector<std::uint8_t> bytes = Group(*c, k.version);
        // (Texts measure themselves in the newest layout only.)
        EXPECT_EQ(std::count(messages.Sizes.begin(), messages.Sizes.end(), "Callout - size error!"), 0);
        TMemoryStream one;
        // The size announced by GetSize has to equal the bytes written, in the older layouts as
        // well.
        EXPECT_EQ(c->WriteToStream(one, k.version), c->GetSize(k.version));
        auto back = ReadGroup(bytes, k.version);
        ASSERT_TRUE(back);
        ASSERT_TRUE(back->GeometryCreated());
        // On reading, a stored name is resolved in the styles manager to the same shared object,
        // while a private style becomes a new one.
        EXPECT_EQ(back->Style() == named, !k.privateStyle);
        EXPECT_EQ(back->StyleName(), k.privateStyle ? "" : "Выноски");
        ASSERT_EQ(back->LeadersCount(), 1);
        ASSERT_TRUE(dynamic_cast<TPLLineString*>(back->GetLeader(0)->Terminator()));
        ASSERT_TRUE(dynamic_cast<TPLShape*>(back->Frame()));
        EXPECT_EQ(back->GetLeader(0)->InlineLeader() != nullptr, k.inlineLeader);
        EXPECT_EQ(back->Text(), "AB");
        ExpectNear(back->FrameCenter(), c->FrameCenter(), 1e-9);
        // Writing the copy again and comparing bytes also covers fields that have no check of
        // their own here.
        EXPECT_EQ(Group(*back, k.version), bytes);
        EXPECT_EQ(back->Count(), c->Count());
    }
    // A private style stores its whole record, a named one only its name.
    named->SetSettings([&] {
        TCallOutSettings n = settings;
        n.StyleName = "Выноски";
        return n;
    }());
    auto p = Make(settings, {-10, 0, 0}, {0, 0, 0});
    auto n = TPLCallOut::SimpleCallout("Выноски", &sm, {-10, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "AB");
    // The records differ only in how the style is kept: 55 bytes when private, against the name's
    // short-text length plus one when named.
    EXPECT_EQ(p->GetSize(0) - n->GetSize(0), 55 - (1 + ShortTextLength("Выноски")));
    // For a private style the current layout comes out 55 + 4 - 53 - 1 = 5 bytes longer than
    // version 13.
    EXPECT_EQ(p->GetSize(0) - p->GetSize(13), 55 + 4 - 53 - 1);
}

TEST_F(PLCallOutTest, OlderFilesListTheFrameBeforeTheTerminator) {
    TCallOutSettings s = settings;
    s.FrameType = ftRectangle;
    s.TerminatorType = ttTriangle;
    auto c = Make(s, {-10, -5, 0}, {0, 0, 0});
    Number(*c);
    TMemoryStream rec;
    c->WriteToStream(rec, 13);
    // label 101, line 102, terminator 103, frame 104: stored as 101, 102, 104, 103.
    const std::vector<std::uint8_t> b = rec.Bytes();
    auto id = [&](int i) {
        std::int32_t v = 0;
        // The part IDs start at byte 98 + 2 = 100, four bytes each, so the third one is at 108.
        // memcpy avoids an unaligned read.
        std::memcpy(&v, b.data() + 98 + 2 + 4 * i, 4);
        return v;
    };
    EXPECT_EQ(id(2), 104);
    EXPECT_EQ(id(3), 103);
    // Frame and terminator are both shapes here: only the order tells them apart.
    auto back = ReadGroup(Group(*c, 13), 13);
    ASSERT_TRUE(back);
    // The reader of version 13 has to swap the last two back; otherwise the frame would be taken
    // for the terminator, and the reverse.
    EXPECT_EQ(back->Frame()->ID(), 104);
    EXPECT_EQ(back->GetLeader(0)->Terminator()->ID(), 103);
}

// Parts stored under another style (here the named style lost its frame and terminator after
// the file was written) are bound by their classes and the callout is built again.
TEST_F(PLCallOutTest, StoredPartsOfAnotherStyleAreRebuilt) {
    TCallOutSettings s = settings;
    s.FrameType = ftRectangle;
    s.TerminatorType = ttArrow;
    s.StyleName = "Выноски";
    named->SetSettings(s);
    auto c = TPLCallOut::SimpleCallout("Выноски", &sm, {-10, -5, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "AB");
    // Label, line, arrow and rectangle, stored once; the cases then differ only in the style that
    // the reader finds.
    ASSERT_EQ(c->Count(), 4);
    const std::vector<std::uint8_t> bytes = Group(*c);
    struct Case {
        const char* name;
        TFrameType frame;
        TTerminatorType term;
        int parts;
    } cases[] = {{"no frame, no terminator", ftNone, ttNone, 2},
                 {"circle frame, mark terminator", ftCircle, ttMark, 4},
                 {"same kinds", ftRectangle, ttArrow, 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TCallOutSettings n = s;
        n.FrameType = k.frame;
        n.TerminatorType = k.term;
        // The record holds just the style's name, so changing the shared style here decides what
        // the callout read next will look like.
        named->SetSettings(n);
        auto back = ReadGroup(bytes);
        ASSERT_TRUE(back);
        // Stored parts that the new style has no use for are dropped, and those of another kind
        // are replaced, so the count follows the style and not the file.
        EXPECT_EQ(back->Count(), k.parts);
        EXPECT_EQ(back->Frame() != nullptr, k.frame != ftNone);
        EXPECT_EQ(back->GetLeader(0)->Terminator() != nullptr, k.term != ttNone);
        if (k.frame == ftCircle) {
            EXPECT_TRUE(dynamic_cast<TPLCurve*>(back->Frame()));
        }
        if (k.term == ttMark) {
            EXPECT_TRUE(dynamic_cast<TPLLine*>(back->GetLeader(0)->Terminator()));
        }
        EXPECT_EQ(back->Text(), "AB");
        // The leader's start comes from the stored line and has to survive the rebuild.
        ExpectNear(back->GetLeader(0)->StartPoint(), TVector3D{-10, -5, 0});
    }
}

// A part marked deleted is not stored again, so it takes no place in the callout it is read with.
TEST_F(PLCallOutTest, PartsMarkedDeletedAreNotBound) {
    TCallOutSettings s = settings;
    s.TerminatorType = ttArrow;
    auto c = Make(s, {-10, -5, 0}, {0, 0, 0});
    // Group still writes the marked part, so the reader does meet it and has to pass it over.
    c->GetLeader(0)->Terminator()->SetDeleted(true);
    auto back = ReadGroup(Group(*c));
    ASSERT_TRUE(back);
    // Label, line and a newly built arrow: the style asks for a terminator, so the rebuild
    // supplies one without the mark.
    ASSERT_EQ(back->Count(), 3);
    TPLElement* t = back->GetLeader(0)->Terminator();
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->Deleted());
    EXPECT_TRUE(dynamic_cast<TPLLineString*>(t));
}

// Their readers refuse such records, so the writers do not make them.
TEST_F(PLCallOutTest, ValuesThatAreNotFiniteAreNotWritten) {
    const double inf = std::numeric_limits<double>::infinity();
    auto text = TPLText::Create1("AB", "", &sm, {0, 0, 0});
    text->SetOrigin({inf, 0, 0});
    auto c = Make(settings, {-10, 0, 0}, {0, 0, 0});
    TMatrix4x4D m = IdentityMatrix;
    // One NaN factor in the matrix spreads into the transformed coordinates, which puts a callout
    // into the state to be refused.
    m[0] = std::numeric_limits<double>::quiet_NaN();
    c->Transform(m, false);
    auto d = TPLDimension::CreateLinear2(sm.GetDimensionStyleInstance(""), &sm, "", {0, 0, 0}, {10, 0, 0}, 5, {1, 0, 0},
                                         {0, 1, 0});
    d->SetStartP({inf, 0, 0});
    // Text, callout and dimension go through the same checks by their base class.
    for (TPLElement* e :
         {static_cast<TPLElement*>(text.get()), static_cast<TPLElement*>(c.get()), static_cast<TPLElement*>(d.get())}) {
        SCOPED_TRACE(e->KindWord());
        messages.Records.clear();
        TMemoryStream s;
        EXPECT_THROW(e->WriteToStream(s, 0), EElementWriteError);
        // The values are checked before the first byte goes out, so a refusal leaves no partial
        // record in the stream, and exactly one message reports it.
        EXPECT_EQ(s.Size(), 0);
        EXPECT_EQ(messages.Records.size(), 1u);
    }
}

TEST_F(PLCallOutTest, DamagedRecordsAreRefused) {
    auto c = Make(settings, {-10, 0, 0}, {0, 0, 0});
    Number(*c);
    const std::vector<std::uint8_t> good = test::Written(*c);
    // The number of leaders fills the last four bytes of the record.
    const std::size_t countAt = good.size() - 4;
    // Works on a copy, so the good record stays usable for the control check below.
    auto patched = [&](std::int32_t leaders) {
        std::vector<std::uint8_t> b = good;
        std::memcpy(b.data() + countAt, &leaders, 4);
        return b;
    };
    // The callout has two parts, a label and one line. Two leaders would need at least three, so
    // that count is impossible. The cut case keeps the two part IDs, 2 * 4 = 8 bytes, and stops 10
    // bytes further on.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"no leader", patched(0)},
        {"more leaders than parts", patched(2)},
        {"a negative count", patched(-1)},
        {"cut in the axes", std::vector<std::uint8_t>(good.begin(), good.begin() + 98 + 2 + 8 + 10)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<std::uint8_t> b = k.bytes;
        if (b.size() != good.size()) {
            const std::int32_t size = static_cast<std::int32_t>(b.size());
            // Stores the shortened length in the record's size field at byte 12, so the record is
            // refused for its missing content and not for a size that disagrees.
            std::memcpy(b.data() + 12, &size, 4);
        }
        TMemoryStream s(b);
        EXPECT_FALSE(ReadElement(s, 0, &sm));
    }
    // The untouched record reads well, even without its parts, so the refusals above come from the
    // changes made.
    EXPECT_TRUE(test::ReadBack<TPLCallOut>(good, 0, &sm));
    // Parts that fit no callout are dropped, never bound: two lines and no label.
    TMemoryStream g;
    // Their IDs and complex ID match what the callout lists, so only their classes can show that
    // the label is missing.
    TPLLine a({0, 0, 0}, {1, 0, 0}), b({1, 0, 0}, {2, 0, 0});
    a.SetID(101), a.SetComplexId(100), b.SetID(102), b.SetComplexId(100);
    a.WriteToStream(g, 0);
    b.WriteToStream(g, 0);
    c->WriteToStream(g, 0);
    auto back = ReadGroup(g.Bytes());
    ASSERT_TRUE(back);
    // The callout itself is still returned, but without parts or leaders; callers cannot count on
    // GetLeader(0) after reading a damaged group.
    EXPECT_EQ(back->Count(), 0);
    EXPECT_EQ(back->LeadersCount(), 0);
}

TEST_F(PLCallOutTest, CopiesAndTransforms) {
    TCallOutSettings s = settings;
    s.FrameType = ftRectangle;
    s.TerminatorType = ttArrow;
    auto c = Make(s, {-10, -5, 0}, {0, 0, 0});
    Number(*c);
    std::unique_ptr<TPLElement> e = c->CopyElement();
    auto* k = dynamic_cast<TPLCallOut*>(e.get());
    ASSERT_TRUE(k);
    // The copy gets its own private style and its own leader parts, so editing one callout leaves
    // the other alone. The bytes still match, IDs included.
    EXPECT_NE(k->Style(), c->Style());
    EXPECT_EQ(test::Written(*k), test::Written(*c));
    ASSERT_EQ(k->LeadersCount(), 1);
    EXPECT_NE(k->GetLeader(0)->LeaderLine(), c->GetLeader(0)->LeaderLine());

    const TVector3D centre = c->FrameCenter();
    c->Translate({5, 6, 7}, false);
    ExpectNear(c->FrameCenter(), Vec3DAdd(centre, {5, 6, 7}));
    // The start is (-10, -5, 0) + (5, 6, 7) = (-5, 1, 7).
    ExpectNear(c->GetLeader(0)->StartPoint(), TVector3D{-5, 1, 7});
    c->Rotate(Pi / 2, {0, 0, 1}, {0, 0, 0}, false);
    ExpectNear(c->X_Axe(), TVector3F{0, 1, 0});
    // A quarter turn about Z takes (x, y) to (-y, x), so (-5, 1) becomes (-1, -5) and Z stays 7.
    ExpectNear(c->GetLeader(0)->StartPoint(), TVector3D{-1, -5, 7}, 1e-9);
    const TRange3D before = c->Range();
    // Below the tolerance the move is skipped altogether, so the range is compared exactly.
    c->Translate({1e-8, 0, 0}, false);
    EXPECT_EQ(c->Range(), before);
    // Mirror: the plane's axes stay a right-handed frame and the label box its mirror image.
    auto m = Make(s, {-10, -5, 0}, {0, 0, 0});
    const TVector3D mc = m->FrameCenter();
    // The mirror plane passes through the origin with its normal along X, so only x changes sign.
    // Mirroring both axes and their normal alike would give a left-handed frame, hence the cross
    // product check.
    m->Mirror({0, 0, 0}, {1, 0, 0}, false);
    ExpectNear(Vec3FCross(m->X_Axe(), m->Y_Axe()), m->Z_Axe());
    ExpectNear(m->FrameCenter(), TVector3D{-mc.x, mc.y, mc.z});
    ExpectNear(m->GetLeader(0)->StartPoint(), TVector3D{10, -5, 0});
    // Scaling carries the frame centre along.
    auto sc = Make(s, {-10, -5, 0}, {0, 0, 0});
    const TVector3D sc0 = sc->FrameCenter();
    sc->ScaleUniform(2, {0, 0, 0}, false);
    ExpectNear(sc->FrameCenter(), Vec3DScale(sc0, 2));
}

TEST_F(PLCallOutTest, ProjectionToTheXYPlane) {
    TCallOutSettings s = settings;
    s.StyleName = "Выноски";
    s.TextStyle = "Основной";
    auto ts = std::make_shared<TTxtStyle>("Основной", TTxtStyle::DefaultSettings());
    sm.TextStyles.AddObject(ts);
    named->SetSettings(s);
    // The text plane is tilted 45 degrees about X, so projecting it really changes the callout.
    const TVector3F x{1, 0, 0}, y{0, static_cast<float>(std::sqrt(0.5)), static_cast<float>(std::sqrt(0.5))};
    auto c = TPLCallOut::SimpleCallout("Выноски", &sm, {-10, 0, 0}, {0, 0, 0}, x, y, "AB");
    c->ProjectToXYPlane(false);
    // The callout leaves the shared style for a private one whose text style name is cleared. The
    // named style, which other callouts may use, keeps its own text style.
    EXPECT_TRUE(c->Style()->Name().empty());
    EXPECT_TRUE(c->Style()->Settings().TextStyle.empty());
    ExpectNear(c->Z_Axe(), TVector3F{0, 0, 1});
    EXPECT_EQ(named->Settings().TextStyle, "Основной");
    // With a frame a tilted callout stays as it is.
    TCallOutSettings f = s;
    f.FrameType = ftRectangle;
    named->SetSettings(f);
    auto d = TPLCallOut::SimpleCallout("Выноски", &sm, {-10, 0, 0}, {0, 0, 0}, x, y, "AB");
    const TVector3F z = d->Z_Axe();
    // The frame prevents the projection, so neither the link to the named style nor the tilted
    // normal changes.
    d->ProjectToXYPlane(false);
    EXPECT_EQ(d->Style(), named);
    ExpectNear(d->Z_Axe(), z);
}

}  // namespace
}  // namespace cvp
