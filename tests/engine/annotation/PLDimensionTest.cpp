// Linear dimensions over the synthetic glyph source: the default text style is 10 high and
// every glyph advances 6, so the label "100" is 18 wide. The style: arrows 3 long and 1 wide,
// extension lines 2 off the measured points and 3 beyond the dimension line, the label 1 above it.
#include "SyntheticGlyphSource.h"
#include "engine/annotation/PLCallOut.h"
#include "engine/annotation/PLDimension.h"
#include "engine/elements/ElementTree.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLHandle.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLLineString.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "tests/engine/elements/ElementTestSupport.h"
#include "tests/support/EngineExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace cvp {
namespace {

using test::ExpectNear;
using test::RecordingMessages;

class PLDimensionTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAnnotationElementKinds();
        TDimensionSettings s = TDimensionStyle::DefaultSettings();
        s.StyleName = "Размеры";
        s.TextStyle.clear();
        s.TextOrientation = toAlign;
        s.TextLocation = tlAbove;
        s.TerminatorType = ttArrow;
        s.TerminatorWidth = 3;
        s.TerminatorHeight = 1;
        s.ExtLineOffset = 2;
        s.ExtLineExtension = 3;
        s.LabelVertOffset = 1;
        s.LabelHorizOffset = 0;
        s.UnitsPrecision = 2;
        s.Scale = 1;
        s.UseTxtSize = false;
        s.ShowLabel = false;
        settings = s;
        named = std::make_shared<TDimensionStyle>("Размеры", s);
        sm.DimensionStyles.AddObject(named);
    }
    std::shared_ptr<TDimensionStyle> Private(void (*change)(TDimensionSettings&)) {
        TDimensionSettings s = settings;
        s.StyleName.clear();
        change(s);
        return std::make_shared<TDimensionStyle>("", s);
    }
    std::unique_ptr<TPLDimension> Linear(const TVector3D& a, const TVector3D& b, const TVector3D& dir,
                                         TDimensionAlignment al = daView,
                                         std::shared_ptr<TDimensionStyle> st = nullptr) {
        return TPLDimension::CreateLinear(st ? st : named, &sm, a, b, dir, dir, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, "", al,
                                          tpAuto);
    }
    // ID 100 for the dimension, 101... for its parts and theirs, as a drawing numbers them.
    static void Number(TPLDimension& d) {
        d.SetID(100);
        std::int32_t next = 101;
        NumberParts(d, next);
    }
    static void NumberParts(TPLComplexElement& c, std::int32_t& next) {
        for (int i = 0; i < c.Count(); ++i) {
            c.GetSubElement(i)->SetID(next++);
            c.GetSubElement(i)->SetComplexId(c.ID());
        }
        for (int i = 0; i < c.Count(); ++i)
            if (auto* s = dynamic_cast<TPLComplexElement*>(c.GetSubElement(i))) NumberParts(*s, next);
    }
    static std::vector<TVector3D> Points(TPLElement* e) {
        if (auto* l = dynamic_cast<TPLLine*>(e)) return {l->StartPoint(), l->EndPoint()};
        std::vector<TVector3D> out;
        if (auto* s = dynamic_cast<TPLLineString*>(e))
            for (int i = 0; i < s->VertexCount(); ++i) out.push_back(s->GetVertex(i));
        return out;
    }

    TGlyphSourceScope glyphs{std::make_shared<test::TSyntheticGlyphSource>()};
    TStylesManager sm;
    TDimensionSettings settings;
    std::shared_ptr<TDimensionStyle> named;
    RecordingMessages messages;
};

TEST_F(PLDimensionTest, HorizontalSegmentInTheView) {
    auto d = Linear({0, 0, 0}, {100, 0, 0}, {50, 20, 0});
    ASSERT_EQ(d->Count(), 6);
    EXPECT_EQ(d->DimLines(), 1);
    EXPECT_DOUBLE_EQ(d->Measured(), 100);
    ExpectNear(d->DimP1(), TVector3D{0, 20, 0});
    ExpectNear(d->DimP2(), TVector3D{100, 20, 0});
    ExpectNear(d->LabelXAxe(), TVector3F{1, 0, 0});
    ExpectNear(d->LabelYAxe(), TVector3F{0, 1, 0});
    // Label: centred on the middle of the line, 1 above it.
    ASSERT_TRUE(d->LabelObj());
    EXPECT_EQ(d->LabelTextObj()->GetText(), "100");
    ExpectNear(d->LabelTextObj()->Origin(), TVector3D{41, 21, 0});
    EXPECT_EQ(Points(d->DimensionLine1()), (std::vector<TVector3D>{{0, 20, 0}, {100, 20, 0}}));
    EXPECT_EQ(Points(d->ExtensionLine1()), (std::vector<TVector3D>{{0, 2, 0}, {0, 23, 0}}));
    EXPECT_EQ(Points(d->ExtensionLine2()), (std::vector<TVector3D>{{100, 2, 0}, {100, 23, 0}}));
    // Arrows with their tips on the span's ends, pointing out at the extension lines.
    EXPECT_EQ(Points(d->Terminator1()), (std::vector<TVector3D>{{3, 19.5, 0}, {0, 20, 0}, {3, 20.5, 0}}));
    EXPECT_EQ(Points(d->Terminator2()), (std::vector<TVector3D>{{97, 19.5, 0}, {100, 20, 0}, {97, 20.5, 0}}));
    // The list in its stored order.
    EXPECT_EQ(d->GetSubElement(0), d->LabelObj());
    EXPECT_EQ(d->GetSubElement(1), d->DimensionLine1());
    EXPECT_EQ(d->GetSubElement(2), d->ExtensionLine1());
    EXPECT_EQ(d->GetSubElement(5), d->Terminator2());
    EXPECT_EQ(d->DefineSubElement(d->Terminator1()), 5);
    EXPECT_EQ(d->DefineSubElement(d->Terminator2()), 6);
    EXPECT_EQ(d->DefineSubElement(d->ExtensionLine2()), 4);
    EXPECT_EQ(d->DefineSubElement(nullptr), -1);
    TPLLine stranger({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(d->DefineSubElement(&stranger), -1);
}

TEST_F(PLDimensionTest, AlignmentsChooseTheMeasuredDirection) {
    struct Case {
        const char* name;
        TDimensionAlignment al;
        TVector3D a, b, dir;
        double measured;
        TVector3D p1;
    } cases[] = {
        {"model, direction point above the middle: along X",
         daModel,
         {0, 0, 0},
         {100, 50, 0},
         {50, 100, 0},
         100,
         {0, 100, 0}},
        {"model, direction point to the side: along Y",
         daModel,
         {0, 0, 0},
         {100, 50, 0},
         {150, 25, 0},
         50,
         {150, 0, 0}},
        {"element: parallel to the segment", daElement, {0, 0, 0}, {30, 40, 0}, {22, 46, 0}, 50, {-8, 6, 0}},
        {"arbitrary: extension lines towards the direction point",
         daArbitrary,
         {0, 0, 0},
         {30, 0, 0},
         {40, 10, 0},
         30,
         {10, 10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = Linear(c.a, c.b, c.dir, c.al);
        EXPECT_NEAR(d->Measured(), c.measured, 1e-9);
        ExpectNear(d->DimP1(), c.p1);
        EXPECT_TRUE(d->IsFinished());
    }
}

TEST_F(PLDimensionTest, LabelPlacementOnTheLine) {
    // Too short for its label: the label's middle goes beyond the second extension line.
    auto shortDim = Linear({0, 0, 0}, {10, 0, 0}, {5, 20, 0});
    const double t = (12.0 / 2 + 6) / 10 + 1;
    ExpectNear(shortDim->LabelOrigin(), TVector3D{t * 10, 20, 0});
    // With tlAbove the line runs on under it.
    EXPECT_NEAR(shortDim->DimensionLine1()->EndPoint().x, t * 10 + 6, 1e-9);

    // Inline: the line is cut for the label; one line again once the label sits above.
    auto inl = Linear({0, 0, 0}, {100, 0, 0}, {50, 20, 0}, daView,
                      Private([](TDimensionSettings& s) { s.TextLocation = tlInline; }));
    EXPECT_EQ(inl->DimLines(), 2);
    EXPECT_EQ(inl->Count(), 7);
    EXPECT_EQ(Points(inl->DimensionLine1()), (std::vector<TVector3D>{{0, 20, 0}, {41, 20, 0}}));
    EXPECT_EQ(Points(inl->DimensionLine2()), (std::vector<TVector3D>{{59, 20, 0}, {100, 20, 0}}));
    ExpectNear(inl->LabelTextObj()->Origin(), TVector3D{41, 15, 0});  // centred on the line
    inl->SetStyle(Private([](TDimensionSettings& s) { s.TextLocation = tlAbove; }));
    EXPECT_EQ(inl->DimLines(), 1);
    EXPECT_EQ(inl->Count(), 6);
    EXPECT_EQ(inl->DimensionLine2(), nullptr);

    // Typed texts and units.
    auto typed = TPLDimension::CreateLinear(named, &sm, {0, 0, 0}, {12.3456, 0, 0}, {5, 20, 0}, {5, 20, 0}, {1, 0, 0},
                                            {0, 1, 0}, {0, 0, 1}, "", daView, tpAuto);
    EXPECT_EQ(typed->LabelTextObj()->GetText(), "12.35");
    typed->SetLabelText("  12.35 ");  // the same text, blanks aside: nothing happens
    EXPECT_TRUE(typed->LabelText().empty());
    typed->SetLabelText("L");
    EXPECT_EQ(typed->LabelTextObj()->GetText(), "L");
    typed->SetLabelText("");
    EXPECT_EQ(typed->LabelTextObj()->GetText(), "12.35");
}

TEST_F(PLDimensionTest, TerminatorsFollowTheType) {
    auto d = Linear({0, 0, 0}, {100, 0, 0}, {50, 20, 0}, daView, Private([](TDimensionSettings&) {}));
    d->SetStyle(Private([](TDimensionSettings& s) { s.TerminatorType = ttMark; }));
    ASSERT_TRUE(dynamic_cast<TPLLine*>(d->Terminator1()));
    ASSERT_TRUE(dynamic_cast<TPLLine*>(d->Terminator2()));
    // The same slash through both ends.
    EXPECT_EQ(Points(d->Terminator1()), (std::vector<TVector3D>{{-1.5, 19.5, 0}, {1.5, 20.5, 0}}));
    EXPECT_EQ(Points(d->Terminator2()), (std::vector<TVector3D>{{98.5, 19.5, 0}, {101.5, 20.5, 0}}));
    d->SetStyle(Private([](TDimensionSettings& s) { s.TerminatorType = ttNone; }));
    EXPECT_EQ(d->Terminators(), 0);
    EXPECT_EQ(d->Terminator1(), nullptr);
    EXPECT_EQ(d->Count(), 4);
}

TEST_F(PLDimensionTest, RecordsRoundTripThroughTheGroupReader) {
    auto d = Linear({0, 0, 0}, {100, 0, 0}, {50, 20, 0});
    Number(*d);
    TMemoryStream own;
    const int n = d->WriteToStream(own, 0);
    EXPECT_EQ(n, d->GetSize(0));
    EXPECT_EQ(n, 100 + 4 * 6 + 151 + 1 + 7);  // the style name: 7 bytes in Windows-1251
    EXPECT_TRUE(messages.Sizes.empty());
    const std::vector<std::uint8_t>& b = own.Bytes();
    const std::size_t k = 100 + 4 * 6;
    EXPECT_EQ(b[k], dtLinear);
    EXPECT_EQ(b[k + 25 + 120 + 2], 1);  // one dimension line
    EXPECT_EQ(b[k + 25 + 120 + 3], 2);  // two extension lines
    EXPECT_EQ(b[k + 25 + 120 + 4], 2);  // two terminators
    EXPECT_EQ(b[k + 25 + 120 + 5], 7);  // the style name's length

    TMemoryStream tree;
    WriteElementTree(*d, tree);
    tree.SetPosition(0);
    std::unique_ptr<TPLComplexElement> back = ReadElementFromStream(tree, 0, &sm, 0);
    auto* r = dynamic_cast<TPLDimension*>(back.get());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Style(), named);
    EXPECT_EQ(r->Count(), 6);
    ASSERT_TRUE(r->LabelObj());
    EXPECT_EQ(r->LabelTextObj()->GetText(), "100");
    EXPECT_EQ(r->DefineSubElement(r->GetSubElement(5)), 6);
    ExpectNear(r->ExtP(), TVector3D{50, 20, 0});  // the foot of the middle on the dimension line
    TMemoryStream again;
    WriteElementTree(*r, again);
    EXPECT_EQ(again.Bytes(), tree.Bytes());
}

TEST_F(PLDimensionTest, DamagedRecordsAndMismatchedParts) {
    auto d = Linear({0, 0, 0}, {100, 0, 0}, {50, 20, 0});
    Number(*d);
    TMemoryStream own;
    d->WriteToStream(own, 0);
    const std::size_t k = 100 + 4 * 6;
    auto refused = [&](std::size_t at, std::uint8_t v) {
        std::vector<std::uint8_t> b = own.Bytes();
        b[at] = v;
        TMemoryStream s(b);
        messages.Records.clear();
        const bool read = ReadElement(s, 0, &sm) != nullptr;
        return !read && messages.Records.size() == 1;
    };
    EXPECT_TRUE(refused(k, 9));                 // no such kind
    EXPECT_TRUE(refused(k + 25 + 120 + 4, 1));  // counts that do not add up to the stored parts
    EXPECT_TRUE(refused(k + 25 + 120 + 2, 0));  // no dimension line

    // A part of another class where the label belongs: not bound, built again.
    TMemoryStream tree;
    TPLLine stray({0, 0, 0}, {1, 1, 0});
    stray.SetID(101);
    stray.SetComplexId(100);
    stray.WriteToStream(tree, 0);
    for (int i = 1; i < d->Count(); ++i) d->GetSubElement(i)->WriteToStream(tree, 0);
    d->WriteToStream(tree, 0);
    tree.SetPosition(0);
    std::unique_ptr<TPLComplexElement> back = ReadElementFromStream(tree, 0, &sm, 0);
    auto* r = dynamic_cast<TPLDimension*>(back.get());
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->LabelObj());
    EXPECT_EQ(r->LabelTextObj()->GetText(), "100");
    EXPECT_EQ(r->Count(), 6);
    EXPECT_EQ(r->GetSubElement(0), r->LabelObj());

    // A stored label marked deleted is no label: built again, and the group written reads back.
    TMemoryStream whole;
    d->WriteToStream(whole, 0);
    d->GetSubElement(0)->SetDeleted(true);
    TMemoryStream marked;
    for (int i = 0; i < d->Count(); ++i) d->GetSubElement(i)->WriteToStream(marked, 0);
    marked.WriteBuffer(whole.Bytes().data(), whole.Bytes().size());
    marked.SetPosition(0);
    std::unique_ptr<TPLComplexElement> rebuilt = ReadElementFromStream(marked, 0, &sm, 0);
    auto* m = dynamic_cast<TPLDimension*>(rebuilt.get());
    ASSERT_TRUE(m && m->LabelObj());
    EXPECT_FALSE(m->LabelObj()->Deleted());
    EXPECT_EQ(m->Count(), 6);
    Number(*m);
    TMemoryStream again;
    WriteElementTree(*m, again);
    again.SetPosition(0);
    EXPECT_TRUE(ReadElementFromStream(again, 0, &sm, 0));
}

TEST_F(PLDimensionTest, RadiusOfACircleAndOfAnEllipse) {
    auto d = TPLDimension::CreateRadial(named, &sm, {0, 0, 0}, {20, 0, 0}, {20, 0, 0}, {1, 0, 0}, {0, 0, 1}, 10, 10, "",
                                        daView, tpAuto);
    EXPECT_TRUE(d->IsFinished());
    ASSERT_EQ(d->Count(), 3);  // label, line, one arrow
    EXPECT_EQ(d->LabelTextObj()->GetText(), "R 10");
    EXPECT_EQ(Points(d->DimensionLine1()), (std::vector<TVector3D>{{10, 0, 0}, {20, 0, 0}}));
    ExpectNear(d->LabelOrigin(), TVector3D{9, 0, 0});  // half the label (22) back from the point
    ExpectNear(d->LabelTextObj()->Origin(), TVector3D{-2, 1, 0});
    EXPECT_EQ(Points(d->Terminator1()), (std::vector<TVector3D>{{13, -0.5, 0}, {10, 0, 0}, {13, 0.5, 0}}));
    EXPECT_EQ(d->Terminator2(), nullptr);

    // The direction point on the centre: the rebuild is a preview.
    auto preview = TPLDimension::CreateRadial(named, &sm, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 10, 10,
                                              "", daView, tpAuto);
    EXPECT_FALSE(preview->IsFinished());

    // The point (0, 20) on the minor axis of the ellipse 20 by 10 is nearest to (0, 10).
    auto e = TPLDimension::CreateRadial(named, &sm, {0, 0, 0}, {0, 20, 0}, {0, 20, 0}, {1, 0, 0}, {0, 0, 1}, 20, 10, "",
                                        daView, tpAuto);
    EXPECT_NEAR(e->Measured(), 10, 1e-9);
    ExpectNear(e->DimP1(), TVector3D{0, 10, 0});
    double dist = 0;
    const TVector3D q = e->NearestEllipsePoint({30, 0, 0}, dist);
    ExpectNear(q, TVector3D{20, 0, 0});
    EXPECT_NEAR(dist, 20, 1e-9);
    // A point off the axes: on the ellipse, and no other ellipse point is nearer.
    const TVector3D off = e->NearestEllipsePoint({15, 12, 0}, dist);
    EXPECT_NEAR(off.x * off.x / 400 + off.y * off.y / 100, 1, 1e-9);
    const double best = std::hypot(off.x - 15, off.y - 12);
    for (int i = 0; i < 360; ++i) {
        const double a = i * Pi / 180;
        EXPECT_GE(std::hypot(20 * std::cos(a) - 15, 10 * std::sin(a) - 12), best - 1e-9);
    }
}

TEST_F(PLDimensionTest, DiameterThroughAPointInside) {
    auto d = TPLDimension::CreateDiameter(named, &sm, {0, 0, 0}, {5, 0, 0}, {0, 30, 0}, {1, 0, 0}, {0, 0, 1}, 10, 10,
                                          "", daView, tpAuto);
    ASSERT_EQ(d->Count(), 4);
    EXPECT_EQ(d->LabelTextObj()->GetText(), "Ø20");
    EXPECT_DOUBLE_EQ(d->Measured(), 20);
    ExpectNear(d->DimP1(), TVector3D{-10, 0, 0});
    ExpectNear(d->DimP2(), TVector3D{10, 0, 0});
    // 20 < label 18 + room 6: the arrows go outside and point in; the line runs on beyond them.
    EXPECT_TRUE(d->TermOutside());
    EXPECT_EQ(Points(d->Terminator1()), (std::vector<TVector3D>{{-13, -0.5, 0}, {-10, 0, 0}, {-13, 0.5, 0}}));
    EXPECT_EQ(Points(d->DimensionLine1()), (std::vector<TVector3D>{{-16, 0, 0}, {16, 0, 0}}));

    TMemoryStream s;
    EXPECT_EQ(d->WriteToStream(s, 0), 100 + 4 * 4 + 119 + 1 + 7);
    EXPECT_TRUE(messages.Sizes.empty());
}

TEST_F(PLDimensionTest, AngleOfTwoLegs) {
    const double c = 20 * std::cos(Pi / 4);
    auto angle = [&](const TVector3D& dir) {
        return TPLDimension::CreateAngular(Private([](TDimensionSettings& s) {
                                               s.AnglePrecision = 2;
                                               s.AnglesFormat = afDecimal;
                                           }),
                                           &sm, {10, 0, 0}, {0, 0, 0}, {0, 10, 0}, dir, dir, {1, 0, 0}, {0, 0, 1}, "",
                                           daView, tpAuto, dtAngular);
    };
    auto d = angle({c, c, 0});
    ASSERT_EQ(d->Count(), 6);
    EXPECT_EQ(d->LabelTextObj()->GetText(), "90°");
    EXPECT_NEAR(d->ArcRadius(), 20, 1e-9);
    EXPECT_NEAR(d->Measured(), 10 * Pi, 1e-9);         // the arc's length
    ExpectNear(d->LabelOrigin(), TVector3D{c, c, 0});  // the middle of the arc: the label fits
    auto* arc = dynamic_cast<TPLCurve*>(d->DimensionLine1());
    ASSERT_TRUE(arc);
    ExpectNear(arc->StartPoint(), TVector3D{20, 0, 0});
    ExpectNear(arc->EndPoint(), TVector3D{0, 20, 0});
    EXPECT_EQ(Points(d->ExtensionLine1()), (std::vector<TVector3D>{{12, 0, 0}, {23, 0, 0}}));
    EXPECT_EQ(Points(d->ExtensionLine2()), (std::vector<TVector3D>{{0, 12, 0}, {0, 23, 0}}));
    const auto t1 = Points(d->Terminator1()), t2 = Points(d->Terminator2());
    ASSERT_EQ(t1.size(), 3u);
    ASSERT_EQ(t2.size(), 3u);
    ExpectNear(t1[0], TVector3D{19.5, 3, 0});
    ExpectNear(t1[1], TVector3D{20, 0, 0});
    ExpectNear(t2[0], TVector3D{3, 19.5, 0});
    ExpectNear(t2[1], TVector3D{0, 20, 0});

    // The direction point on the far side measures the other angle.
    auto r = angle({-c, -c, 0});
    EXPECT_TRUE(r->IsInverse());
    EXPECT_EQ(r->LabelTextObj()->GetText(), "270°");
    ExpectNear(r->StartP(), TVector3D{0, 10, 0});

    struct Case {
        TAnglesFormat fmt;
        const char* text;
    } formats[] = {{afDegrees, "90°0'0"}, {afRadians, "1.57r"}};
    for (const Case& f : formats) {
        SCOPED_TRACE(f.text);
        auto st = Private([](TDimensionSettings& s) { s.AnglePrecision = 2; });
        TDimensionSettings ss = st->Settings();
        ss.AnglesFormat = f.fmt;
        st->SetSettings(ss);
        auto a = TPLDimension::CreateAngular(st, &sm, {10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {c, c, 0}, {c, c, 0},
                                             {1, 0, 0}, {0, 0, 1}, "", daView, tpAuto);
        EXPECT_EQ(a->LabelTextObj()->GetText(), f.text);
    }

    // Written and read back through the group reader, the arcs are bound again.
    Number(*d);
    TMemoryStream tree;
    WriteElementTree(*d, tree);
    ExpectNear(d->ExtP(), TVector3D{c, c, 0});  // the middle of the arc
    tree.SetPosition(0);
    std::unique_ptr<TPLComplexElement> back = ReadElementFromStream(tree, 0, &sm, 0);
    auto* b = dynamic_cast<TPLDimension*>(back.get());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Count(), 6);
    EXPECT_TRUE(dynamic_cast<TPLCurve*>(b->DimensionLine1()));
    EXPECT_EQ(b->DefineSubElement(b->GetSubElement(1)), 1);
}

TEST_F(PLDimensionTest, CopiesAndTransforms) {
    auto d = Linear({0, 0, 0}, {100, 0, 0}, {50, 20, 0});
    auto c = d->CopyElement();
    auto* cd = dynamic_cast<TPLDimension*>(c.get());
    ASSERT_TRUE(cd);
    EXPECT_EQ(cd->Style(), named);
    EXPECT_EQ(cd->Count(), 6);
    EXPECT_EQ(cd->DefineSubElement(cd->GetSubElement(0)), 0);
    ASSERT_TRUE(cd->LabelObj());
    EXPECT_NE(cd->LabelObj(), d->LabelObj());

    // The light copy takes the parts whole, as the callout's does: its label keeps its style and
    // layout, so the copy can be written and drawn before it is linked.
    auto l = d->CopyElement2();
    auto* ld = dynamic_cast<TPLDimension*>(l.get());
    ASSERT_TRUE(ld);
    ASSERT_EQ(ld->Count(), 6);
    auto* lt = dynamic_cast<TPLText*>(ld->GetSubElement(0));
    ASSERT_TRUE(lt && lt->TextStyle());
    EXPECT_DOUBLE_EQ(lt->MaxStringWidth(), d->LabelTextObj()->MaxStringWidth());
    EXPECT_DOUBLE_EQ(ld->Range().Xmax, d->Range().Xmax);

    auto p = Linear({0, 0, 0}, {100, 0, 0}, {50, 20, 0}, daView, Private([](TDimensionSettings&) {}));
    auto pc = p->CopyElement();
    EXPECT_NE(dynamic_cast<TPLDimension*>(pc.get())->Style(), p->Style());

    d->SetIsModified(false);
    d->Translate({1e-9, 0, 0}, false);
    EXPECT_FALSE(d->IsModified());
    d->Translate({5, 0, 0}, false);
    ExpectNear(d->StartP(), TVector3D{5, 0, 0});
    ExpectNear(d->LabelTextObj()->Origin(), TVector3D{46, 21, 0});
    ExpectNear(d->ExtensionLine2()->StartPoint(), TVector3D{105, 2, 0});
    EXPECT_NEAR(d->Range().Xmax, 105 + 0.0, 1e-9);

    d->Mirror({0, 0, 0}, {0, 1, 0}, false);
    ExpectNear(d->X_Axe(), TVector3F{-1, 0, 0});
    ExpectNear(d->Z_Axe(), TVector3F{0, 0, 1});
    ExpectNear(d->ExtP(), TVector3D{55, -20, 0});
    ExpectNear(d->ExtensionLine1()->EndPoint(), TVector3D{5, -23, 0});
}

// A label drawn as a callout: the dimension style's TextStyle names a callout style.
class DimensionCalloutLabelTest : public PLDimensionTest {
protected:
    void SetUp() override {
        PLDimensionTest::SetUp();
        TCallOutSettings cs = TCalloutStyle::DefaultSettings();
        cs.StyleName = "Выноска";
        cs.FrameType = ftRectangle;
        cs.FrameAutoSize = true;
        callout = std::make_shared<TCalloutStyle>("Выноска", cs);
        sm.CalloutStyles.AddObject(callout);
        style = Private([](TDimensionSettings& s) {
            s.CalloutAsLabel = true;
            s.TextStyle = "Выноска";
        });
    }
    std::shared_ptr<TCalloutStyle> callout;
    std::shared_ptr<TDimensionStyle> style;
};

// With the default text (10 high, glyphs 6 wide) and the callout's label offsets, the frame of
// "100" is 20 by 12; the dimension's offsets put it 1 above the line.
TEST_F(DimensionCalloutLabelTest, TheCalloutSitsOnTheLineOrRisesOnItsLeader) {
    auto d = Linear({0, 0, 0}, {100, 0, 0}, {50, 20, 0}, daView, style);
    TPLCallOut* c = d->LabelCallOut();
    ASSERT_TRUE(c);
    EXPECT_EQ(d->GetSubElement(0), c);
    EXPECT_EQ(d->Count(), 6);
    EXPECT_EQ(c->Style(), callout);
    EXPECT_EQ(d->LabelTextObj(), c->LabelObj());
    EXPECT_EQ(c->Text(), "100");
    ASSERT_NEAR(c->LabelWidth(), 20, 1e-6);  // offsets are singles
    ASSERT_NEAR(c->LabelHeight(), 12, 1e-6);
    ExpectNear(c->FrameCenter(), TVector3D{50, 20 + 1 + 6, 0});
    EXPECT_EQ(Points(d->DimensionLine1()), (std::vector<TVector3D>{{0, 20, 0}, {100, 20, 0}}));
    ASSERT_EQ(c->LeadersCount(), 1);
    ExpectNear(c->GetLeader(0)->StartPoint(), c->GetLeader(0)->EndPoint());

    // Too short for the label (20 > 10 - 6): the leader rises from the middle of the line by one
    // text height along it and two along the extension lines, and the line is not cut.
    auto s = Linear({0, 0, 0}, {10, 0, 0}, {5, 20, 0}, daView, style);
    TPLCallOut* sc = s->LabelCallOut();
    ASSERT_TRUE(sc);
    ExpectNear(sc->GetLeader(0)->StartPoint(), TVector3D{5, 20, 0});
    ExpectNear(sc->GetLeader(0)->EndPoint(), TVector3D{15, 40, 0});
    EXPECT_EQ(Points(s->DimensionLine1()), (std::vector<TVector3D>{{0, 20, 0}, {10, 20, 0}}));
    ASSERT_TRUE(sc->Frame());
    EXPECT_GT(sc->Frame()->Range().Ymin, 20);  // the frame clear of the line

    // A diameter through a point inside the circle: the same from the centre, up the label's Y.
    auto dia = TPLDimension::CreateDiameter(style, &sm, {0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {1, 0, 0}, {0, 0, 1}, 10, 10,
                                            "", daView, tpAuto);
    TPLCallOut* dc = dia->LabelCallOut();
    ASSERT_TRUE(dc);
    EXPECT_EQ(dc->Text(), "Ø20");
    ExpectNear(dc->GetLeader(0)->StartPoint(), TVector3D{0, 0, 0});
    ExpectNear(dc->GetLeader(0)->EndPoint(), TVector3D{10, 20, 0});
}

TEST_F(DimensionCalloutLabelTest, TheStylesOffsetsPlaceTheFrame) {
    struct Row {
        const char* name;
        TTextLocation location;
        TVector3D dir;
        double y;  // of the frame centre
    };
    const Row rows[] = {
        {"above", tlAbove, {50, 20, 0}, 20 + 1 + 6},
        {"inline: centred on the line", tlInline, {50, 20, 0}, 20},
        {"outside, extension lines up", tlOutside, {50, 20, 0}, 20 + 1 + 6},
        {"outside, extension lines down", tlOutside, {50, -20, 0}, -20 - 1 - 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TDimensionSettings s = style->Settings();
        s.TextLocation = row.location;
        auto d = Linear({0, 0, 0}, {100, 0, 0}, row.dir, daView, std::make_shared<TDimensionStyle>("", s));
        ASSERT_TRUE(d->LabelCallOut());
        ExpectNear(d->LabelCallOut()->FrameCenter(), TVector3D{50, row.y, 0});
    }
}

TEST_F(DimensionCalloutLabelTest, RecordsCopiesAndGripsKeepTheCallout) {
    auto d = Linear({0, 0, 0}, {100, 0, 0}, {50, 20, 0}, daView, style);
    Number(*d);
    TMemoryStream tree;
    WriteElementTree(*d, tree);
    tree.SetPosition(0);
    std::unique_ptr<TPLComplexElement> back = ReadElementFromStream(tree, 0, &sm, 0);
    auto* r = dynamic_cast<TPLDimension*>(back.get());
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->LabelCallOut());
    EXPECT_EQ(r->LabelCallOut()->Style(), callout);
    EXPECT_EQ(r->LabelTextObj()->GetText(), "100");
    EXPECT_EQ(r->DefineSubElement(r->LabelObj()), 0);
    ExpectNear(r->LabelXAxe(), TVector3F{1, 0, 0});
    TMemoryStream again;
    WriteElementTree(*r, again);
    // Record for record, but the header ranges: a label moved into place carries its range
    // along, one read back computes it afresh (the last bits may differ).
    auto withoutRanges = [](std::vector<std::uint8_t> b) {
        for (std::size_t at = 0; at + 90 <= b.size();) {
            std::int32_t size = 0;
            std::memcpy(&size, &b[at + 12], 4);
            if (size <= 0) break;
            std::fill(b.begin() + static_cast<std::ptrdiff_t>(at + 42),
                      b.begin() + static_cast<std::ptrdiff_t>(at + 90), 0);
            at += static_cast<std::size_t>(size);
        }
        return b;
    };
    EXPECT_EQ(withoutRanges(again.Bytes()), withoutRanges(tree.Bytes()));
    // The reader rebuilds it as it was.
    r->Rebuild(true, true);
    ExpectNear(r->LabelCallOut()->FrameCenter(), d->LabelCallOut()->FrameCenter());

    // A callout label whose leader is marked deleted fits no callout: the dimension builds its
    // label again.
    std::vector<std::uint8_t> bytes = tree.Bytes();
    auto at32 = [&](std::size_t at) {
        std::int32_t v = 0;
        std::memcpy(&v, &bytes[at], 4);
        return v;
    };
    std::int32_t calloutId = 0;
    for (std::size_t at = 0; at + 16 <= bytes.size(); at += static_cast<std::size_t>(at32(at + 12)))
        if (bytes[at + 4] == etCallout) calloutId = at32(at);
    for (std::size_t at = 0; at + 16 <= bytes.size(); at += static_cast<std::size_t>(at32(at + 12)))
        if (bytes[at + 4] == etLine && at32(at + 6) == calloutId) {
            bytes[at + 5] = 1;  // the deleted flag of the leader's line
            break;
        }
    TMemoryStream broken(bytes);
    std::unique_ptr<TPLComplexElement> again2 = ReadElementFromStream(broken, 0, &sm, 0);
    auto* b = dynamic_cast<TPLDimension*>(again2.get());
    ASSERT_TRUE(b && b->LabelCallOut() && b->LabelTextObj());
    EXPECT_EQ(b->LabelTextObj()->GetText(), "100");
    EXPECT_NO_THROW(b->Rebuild(true, true));

    auto copy = d->CopyElement();
    auto* cd = dynamic_cast<TPLDimension*>(copy.get());
    ASSERT_TRUE(cd && cd->LabelCallOut());
    EXPECT_NE(cd->LabelCallOut(), d->LabelCallOut());
    EXPECT_EQ(cd->LabelTextObj()->GetText(), "100");

    // The label's grips are the callout's own, then the dimension's three points.
    std::vector<std::unique_ptr<TPLHandle>> own, all;
    d->LabelCallOut()->GetHandles(own);
    d->GetHandles(all);
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(all.size(), own.size() + 3);
}

TEST_F(DimensionCalloutLabelTest, APrivateCalloutStyleStaysAndTheKindFollowsTheStyle) {
    auto own = Private([](TDimensionSettings& s) {
        s.CalloutAsLabel = true;
        s.TextStyle.clear();
    });
    auto d = Linear({0, 0, 0}, {100, 0, 0}, {50, 20, 0}, daView, own);
    ASSERT_TRUE(d->LabelCallOut());
    const std::shared_ptr<TCalloutStyle> mine = d->LabelCallOut()->Style();
    ASSERT_TRUE(mine && mine->Name().empty());
    d->Rebuild(true, true);
    EXPECT_EQ(d->LabelCallOut()->Style(), mine);

    // Without CalloutAsLabel the next rebuild makes a text label in its place.
    own->SetCalloutAsLabel(false);
    d->Rebuild(true, true);
    EXPECT_FALSE(d->LabelCallOut());
    ASSERT_TRUE(d->LabelTextObj());
    EXPECT_EQ(d->LabelTextObj()->GetText(), "100");
    EXPECT_EQ(d->GetSubElement(0), d->LabelObj());
    EXPECT_EQ(d->Count(), 6);
}

}  // namespace
}  // namespace cvp
