// The 2D element kinds: record round trips through the factory for every kind and version,
// byte-exact records against hand-made bytes, damaged and oversized records, grips,
// transforms and drawing details.
#include <GL/gl.h>

#include <cfloat>
#include <cmath>
#include <functional>

#include "ElementTestSupport.h"
#include "RecordBytes.h"
#include "engine/elements/ElementTree.h"
#include "engine/elements/PLBSpline.h"
#include "engine/elements/PLComplexChain.h"
#include "engine/elements/PLComplexShape.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLHandle.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLLineString.h"
#include "engine/elements/PLShape.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/StreamUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "platform/gl/GLRecorder.h"
#include "tests/support/EngineExpect.h"

namespace cvp {
namespace {

using test::Bytes;
using test::ExpectNear;
using test::Number;

// Joins neighbouring points with lines, in order; with close set, one more line leads from the
// last point back to the first. Four points give three lines open and four closed.
std::vector<std::unique_ptr<TPLElement>> Lines(const TVector3DArray& pts, bool close) {
    std::vector<std::unique_ptr<TPLElement>> v;
    const std::size_t n = pts.size();
    // The bound is written as i + 1 < n so that an empty array yields no lines; n - 1 would wrap
    // around in unsigned arithmetic. The index modulo n brings the closing line back to point 0.
    for (std::size_t i = 0; i + 1 < n + (close ? 1 : 0); ++i)
        v.push_back(std::make_unique<TPLLine>(pts[i], pts[(i + 1) % n]));
    return v;
}

// A 10 by 10 square of four lines with a triangular hole of three. Later checks rely on the
// numbers: parts 0 to 3 are the square, 4 to 6 the hole, and the area is 100 - 2 = 98.
std::unique_ptr<TPLComplexShape> SquareWithHole() {
    auto s = std::make_unique<TPLComplexShape>();
    auto outer = Lines({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
    EXPECT_TRUE(s->AddContour1(outer));
    auto hole = Lines({{2, 2, 0}, {4, 2, 0}, {4, 4, 0}}, true);
    EXPECT_TRUE(s->AddContour1(hole));
    return s;
}

// Three lines of length 1 laid end to end from (0, 0, 0) to (2, 1, 0), so the total length is 3.
std::unique_ptr<TPLComplexChain> ChainOfThree() {
    auto c = std::make_unique<TPLComplexChain>();
    auto parts = Lines({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}, false);
    EXPECT_TRUE(c->AddContour(parts));
    return c;
}

// Writes, reads back through the factory, writes again: both records must be equal and
// as long as GetSize says. Complex kinds go through the group writer and reader.
void ExpectRoundTrip(TPLElement& e, int version, const std::function<void(TPLElement&)>& check = nullptr) {
    SCOPED_TRACE(ElementTypeDisplayName(e.ElementType()) + " version " + std::to_string(version));
    // Collects what is reported during the round trip; the check near the end wants no size
    // complaint in it.
    test::RecordingMessages messages;
    TMemoryStream first;
    std::unique_ptr<TPLElement> back;
    if (auto* c = dynamic_cast<TPLComplexElement*>(&e)) {
        std::int32_t id = 1;
        // The parts need distinct IDs before writing, because a complex record refers to its parts
        // by ID. The version argument plays no role on this path.
        Number(e, id, 0);
        WriteElementTree(*c, first);
        first.SetPosition(0);
        back = ReadElementFromStream(first, 0, nullptr, 0);
    } else {
        const int n = e.WriteToStream(first, version);
        // The returned count, the predicted size and the stream's real length must agree, since
        // the record states its own length.
        EXPECT_EQ(n, e.GetSize(version));
        EXPECT_EQ(n, first.Size());
        first.SetPosition(0);
        back = ReadElement(first, version, nullptr);
        // A reader that stopped short or ran over would put the next record of a drawing out of
        // step.
        EXPECT_EQ(first.Position(), first.Size());
    }
    // A failed ASSERT leaves just this helper, so the caller goes on with its next version or
    // kind.
    ASSERT_TRUE(back);
    // The old arc kind is read as a curve; the other kinds keep their type.
    EXPECT_EQ(back->ElementType(), e.ElementType() == etArc ? etCurve : e.ElementType());
    TMemoryStream second;
    if (auto* c = dynamic_cast<TPLComplexElement*>(back.get()))
        WriteElementTree(*c, second);
    else
        back->WriteToStream(second, version);
    EXPECT_EQ(second.Bytes(), first.Bytes());
    EXPECT_TRUE(messages.Sizes.empty());
    // Equal bytes alone would not notice a value lost in the first write, so the caller can also
    // look into the element read back.
    if (check) check(*back);
}

// Read with a styles manager, every region kind has the value of its fill colour at once, as a
// reader of groups (which sets no styles afterwards) hands it on.
TEST(ElementKinds, RegionKindsReadWithStylesHaveTheirFillColourValue) {
    test::TestStyles sm;
    auto shape = TPLShape::Rectangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 4, 2, TFillType::Outline);
    auto circle = TPLCurve::Circle({1, 1, 0}, {0, 0, 2}, 3);
    auto spline = TPLBSpline::BSpline({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}, {5, 1, 0}}, 4, true);
    // The three kinds are walked through their common base, which carries the fill and the fill
    // colour.
    for (TPRegionElement* e : std::initializer_list<TPRegionElement*>{shape.get(), circle.get(), spline.get()}) {
        SCOPED_TRACE(ElementTypeDisplayName(e->ElementType()));
        e->SetFill(TFillType::Outline);
        e->SetFillColor(7);
        // Makes sure the colour was taken before writing; otherwise the checks after reading would
        // say nothing about the record.
        ASSERT_EQ(e->FillColor(), 7);
        auto back = test::ReadBack<TPRegionElement>(test::Written(*e), 0, &sm);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->FillColor(), 7);
        test::ExpectNear(back->FillColorValue(), sm.ColorOf(7));
    }
}

TEST(ElementKinds, EveryKindComesBackFromItsRecord) {
    TPLPoint point(1, 2, 3);
    TPLLine line({0, 0, 0}, {1, 2, 3});
    TPLLineString ls({{0, 0, 0}, {1, 0, 0}, {1, 1, 1}});
    auto shape = TPLShape::Rectangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 4, 2, TFillType::Outline);
    shape->SetFillColor(5);
    auto hatched = TPLShape::Rectangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 4, 2, TFillType::None);
    // The hatch is attached to an unfilled shape, so the pattern is the thing this record has to
    // bring back.
    hatched->AttachPattern(TPG_HatchObject::CreateHatch(0.5, 0.3, {0, 0, 0}, {1, 0, 0}, false), false);
    auto circle = TPLCurve::Circle({1, 1, 0}, {0, 0, 2}, 3);
    circle->SetFill(TFillType::Opaque);
    // Arc takes its angles in degrees. This one runs from -10 to 190, so it begins below zero and
    // spans more than half a turn.
    auto arc = TPLCurve::Arc({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 2, 1, -10, 190);
    auto bspline = TPLBSpline::BSpline({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}, {5, 1, 0}}, 4, false);
    // A middle weight other than 1 makes the curve rational, which is what the check after reading
    // looks for.
    auto nurbs = TPLBSpline::NURBS({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {1, 0.7071f, 1}, 3, false);
    auto interp = TPLBSpline::CubicSpline({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}, false);

    for (int v : {0, 1, 3, 14}) ExpectRoundTrip(point, v);
    for (int v : {0, 1, 3, 14}) ExpectRoundTrip(line, v);
    for (int v : {0, 1, 3})
        ExpectRoundTrip(ls, v, [](TPLElement& e) { EXPECT_EQ(static_cast<TPLLineString&>(e).VertexCount(), 3); });
    for (int v : {0, 1, 3, 6})
        ExpectRoundTrip(*shape, v, [](TPLElement& e) {
            auto& s = static_cast<TPLShape&>(e);
            EXPECT_EQ(s.Count(), 4);
            EXPECT_EQ(s.Fill(), TFillType::Outline);
            EXPECT_EQ(s.FillColor(), 5);
        });
    ExpectRoundTrip(*hatched, 0, [](TPLElement& e) { EXPECT_TRUE(static_cast<TPLShape&>(e).HasPattern()); });
    // A version 3 record does not keep the pattern. The bytes still match on the second write, as
    // neither record holds it.
    ExpectRoundTrip(*hatched, 3, [](TPLElement& e) { EXPECT_FALSE(static_cast<TPLShape&>(e).HasPattern()); });
    for (int v : {0, 1, 3, 14})
        ExpectRoundTrip(*circle, v, [&](TPLElement& e) {
            auto& c = static_cast<TPLCurve&>(e);
            EXPECT_TRUE(c.isClosed());
            EXPECT_NEAR(c.Radius1(), 3, 1e-12);
            ExpectNear(c.Center(), {1, 1, 0});
        });
    for (int v : {0, 2, 1})
        ExpectRoundTrip(*arc, v, [](TPLElement& e) {
            auto& c = static_cast<TPLCurve&>(e);
            EXPECT_NEAR(c.StartAngle(), -10, 1e-9);
            EXPECT_NEAR(c.EndAngle(), 190, 1e-9);
            EXPECT_FALSE(c.isClosed());
        });
    for (int v : {0, 13, 14}) {
        ExpectRoundTrip(*bspline, v, [](TPLElement& e) { EXPECT_EQ(static_cast<TPLBSpline&>(e).Order(), 4); });
        ExpectRoundTrip(*nurbs, v, [](TPLElement& e) { EXPECT_TRUE(static_cast<TPLBSpline&>(e).Curve()->Rational()); });
    }
    // An interpolating spline must come back with its four given points, not merely as a curve of
    // the same shape.
    ExpectRoundTrip(*interp, 0, [](TPLElement& e) {
        auto& s = static_cast<TPLBSpline&>(e);
        EXPECT_TRUE(s.Interpolation());
        EXPECT_EQ(s.IPCount(), 4);
    });
    auto chain = ChainOfThree();
    // A corner element is counted apart from the lines: the chain reports three parts and one
    // corner.
    chain->AddVertexElement(std::make_unique<TPVertexElement>());
    ExpectRoundTrip(*chain, 0, [](TPLElement& e) {
        auto& c = static_cast<TPLComplexChain&>(e);
        EXPECT_EQ(c.Count(), 3);
        EXPECT_EQ(c.VENumber(), 1);
        EXPECT_NEAR(c.ELength(), 3, 1e-12);
        ExpectNear(c.EndPoint(), {2, 1, 0});
    });
    auto region = SquareWithHole();
    region->SetFill(TFillType::Opaque);
    ExpectRoundTrip(*region, 0, [](TPLElement& e) {
        auto& s = static_cast<TPLComplexShape&>(e);
        EXPECT_EQ(s.Count(), 7);
        // Both contours must be rebuilt as separate loops. If the hole were lost or added, the
        // area would be 100 or 102 and not 98.
        ASSERT_EQ(s.ComplexGeometry()->Contours().size(), 2u);
        EXPECT_NEAR(s.ComplexGeometry()->GetArea(false), 98, 1e-9);
        EXPECT_EQ(ElementTypeDisplayName(s.ElementType()), "Составной контур");
    });
}

// Compares the written bytes with a record put together by hand, so a mistake made alike in writer
// and reader cannot hide as it could in a round trip.
TEST(ElementKinds, ConicRecordIsByteExact) {
    auto c = TPLCurve::Arc({1, 2, 3}, {1, 0, 0}, {0, 0, 1}, 5, 4, 0, 90);
    c->SetID(2);
    const TRange3D r = c->Range();
    const double range[6] = {r.Xmin, r.Ymin, r.Zmin, r.Xmax, r.Ymax, r.Zmax};
    // The size of 182 is the 98 bytes of the common part plus 84 of data: 24 for the centre, 12
    // for each of two directions, 32 for four doubles and 4 single bytes. The angles are stored in
    // radians, so 90 degrees appears as Pi / 2.
    const auto expected = Bytes()
                              .common(2, etCurve, 182, range)
                              .v3d(1, 2, 3)
                              .v3f(1, 0, 0)
                              .v3f(0, 0, 1)
                              .f64(0)
                              .f64(Pi / 2)
                              .f64(5)
                              .f64(4)
                              .u8(0)
                              .u8(0)
                              .u8(0)
                              .u8(0)
                              .b;
    EXPECT_EQ(test::Written(*c), expected);
    // The two older layouts differ in length: version 3 is one byte shorter than the current one,
    // version 1 much longer.
    EXPECT_EQ(c->GetSize(3), 181);
    EXPECT_EQ(c->GetSize(1), 258);
}

TEST(ElementKinds, OldArcOfVersionOneIsReadWithItsGaps) {
    const double range[6] = {};
    // The old layout puts angles and radii ahead of the centre. Its data takes 32 + 24 + 4 * 12 =
    // 104 bytes, which with the common 98 makes the 202 given here.
    auto b = Bytes().common(1, etArc, 202, range).f64(0).f64(Pi).f64(2).f64(2).v3d(5, 6, 7).v3f(1, 0, 0);
    // The nines fill gaps after each direction. A reader that took them for data would get a wrong
    // axis and miss the end point below.
    b.v3f(9, 9, 9).v3f(0, 0, 1).v3f(9, 9, 9);
    auto c = test::ReadBack<TPLCurve>(b.b, 1);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ElementType(), etCurve);
    ExpectNear(c->Center(), {5, 6, 7});
    EXPECT_NEAR(c->EndAngle(), 180, 1e-12);
    EXPECT_FALSE(c->isClosed());
    // Half a turn at radius 2 from centre x = 5 ends at 5 - 2 = 3.
    ExpectNear(c->EndPoint(), {3, 6, 7}, 1e-12);
}

// An old arc is written as a curve; saving what was read again gives the same bytes.
TEST(ElementKinds, OldArcIsStableOnASecondSave) {
    const double range[6] = {};
    const struct {
        const char* name;
        double start, end;
    } rows[] = {{"quarter", 0, Pi / 2},           {"across zero", 5, 7},       {"end below start", 3, 1},
                {"full start", TwoPi, TwoPi + 1}, {"more than a turn", 0, 10}, {"negative", -1, 8},
                {"three turns on", 20, 21},       {"far out", 1e6, 1e6 + 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto b = Bytes().common(1, etArc, 202, range).f64(row.start).f64(row.end).f64(2).f64(1).v3d(5, 6, 7);
        // The two directions are neither of unit length nor at right angles: their dot product is
        // 0.2 + 0.3 = 0.5. Whatever reading does to them must leave nothing further to change on
        // the second read.
        b.v3f(0, 1, 0.3f).v3f(9, 9, 9).v3f(0, 0.2f, 1).v3f(9, 9, 9);
        auto c = test::ReadBack<TPLCurve>(b.b, 1);
        ASSERT_TRUE(c);
        const auto first = test::Written(*c);
        auto again = test::ReadBack<TPLCurve>(first);
        ASSERT_TRUE(again);
        EXPECT_LT(again->Conic()->StartAngle(), TwoPi);
        // The start may be reduced by whole turns but the sweep has to survive, even a negative
        // one: 3 to 1 stays -2. The tolerance allows for the row at 1e6, where neighbouring
        // doubles are about 1e-10 apart.
        EXPECT_NEAR(again->Conic()->EndAngle() - again->Conic()->StartAngle(), row.end - row.start, 1e-9);
        const auto second = test::Written(*again);
        // The lengths must match before the loop indexes both arrays by one counter.
        ASSERT_EQ(first.size(), second.size());
        for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << "offset " << i;
    }
}

// Curves whose angles are subnormal or lie at the edge of a turn: what the first save wrote
// reads back to the same bits, in the current and in the extended layout of version 1.
TEST(ElementKinds, CurveAnglesAreStableOnASecondSave) {
    // The first is the smallest positive double. The second lies just under the smallest normal
    // one, about 2.225e-308, and so is subnormal too. Added to an ordinary number either vanishes:
    // TwoPi + tiny is TwoPi itself.
    const double tiny = 4.9406564584124654e-324, small = 2.2e-308;
    const struct {
        const char* name;
        double start, end;
        int version;
    } rows[] = {{"subnormal end", 0, tiny, 0},
                {"subnormal end below start", 1, tiny, 0},
                {"subnormal start", tiny, 1, 0},
                {"negative subnormal end", -1, -tiny, 0},
                {"both subnormal", tiny, 2 * tiny, 0},
                {"near the smallest normal", small, 3, 0},
                {"subnormal end, v1", 0, tiny, 1},
                {"subnormal start, v1", -tiny, 2, 1},
                {"just below a turn", TwoPi - 1e-7, TwoPi + tiny, 0},
                {"start past a turn, subnormal end", 7, tiny, 0},
                {"start past a turn, subnormal end, v1", 7, tiny, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto c = TPLCurve::Arc({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1, 1, 0, 90);
        // The arc is a mere carrier: SetData replaces its geometry and takes radians, where Arc
        // took degrees.
        c->Conic()->SetData({1, 2, 3}, {0, 0, 1}, {1, 0, 0}, 2, 1, row.start, row.end, false, false, true);
        // The first read may still normalise the angles, so the comparison starts with what is
        // written after it and not with the original bytes.
        auto first = test::ReadBack<TPLCurve>(test::Written(*c, row.version), row.version);
        ASSERT_TRUE(first);
        const auto once = test::Written(*first, row.version);
        auto second = test::ReadBack<TPLCurve>(once, row.version);
        ASSERT_TRUE(second);
        EXPECT_EQ(test::Written(*second, row.version), once);
    }
}

// A start at or within a small tolerance of a full turn is reduced by one turn. TwoPi comes back
// as 0 and TwoPi - 5e-8 as -5e-8, slightly negative, while TwoPi - 1e-6 is far enough below to
// stay.
TEST(ElementKinds, StartAngleOfAFullTurnIsBroughtBack) {
    const struct {
        double start;
        bool reduced;
    } rows[] = {{TwoPi, true}, {TwoPi - 5e-8, true}, {TwoPi - 1e-6, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.start);
        auto c = TPLCurve::Arc({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1, 1, 0, 90);
        c->Conic()->SetData({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1, 1, row.start, row.start + 1, false, false, true);
        auto back = test::ReadBack<TPLCurve>(test::Written(*c));
        ASSERT_TRUE(back);
        EXPECT_NEAR(back->Conic()->StartAngle(), row.reduced ? row.start - TwoPi : row.start, 1e-12);
    }
}

TEST(ElementKinds, DamagedKindRecordsAreRefused) {
    const double range[6] = {};
    struct Row {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int version;
    };
    // Puts a common part before the data and states the true total length, 98 plus the data. The
    // length field is thus correct, and a record is refused for its contents or for ending too
    // early.
    auto rec = [&](std::uint8_t type, const Bytes& data) {
        Bytes b;
        b.common(1, type, static_cast<std::int32_t>(98 + data.b.size()), range);
        b.b.insert(b.b.end(), data.b.begin(), data.b.end());
        return b.b;
    };
    // Each row breaks one thing. The first line string, for instance, claims three vertices and
    // carries two. The version column matters because the count is a 16-bit number in version 0
    // and a signed 32-bit one in version 1, where it can be negative.
    const std::vector<Row> rows = {
        {"line string count past the record", rec(etLineString, Bytes().u16(3).v3d(0, 0, 0).v3d(1, 1, 1)), 0},
        {"line string negative count (v1)", rec(etLineString, Bytes().i32(-1)), 1},
        {"line string NaN vertex", rec(etLineString, Bytes().u16(1).v3d(0, std::nan(""), 0)), 0},
        {"line NaN end", rec(etLine, Bytes().v3d(0, 0, 0).v3d(std::nan(""), 1, 1)), 0},
        {"point infinite", rec(etPoint, Bytes().v3d(0, INFINITY, 0)), 0},
        {"shape count past the record", rec(etShape, Bytes().u8(0).u8(0).u8(0).u16(60000).v3d(0, 0, 0)), 0},
        {"shape hatch missing", rec(etShape, Bytes().u8(0).u8(0).u8(1).u16(0)), 0},
        {"curve cut short", rec(etCurve, Bytes().v3d(0, 0, 0).v3f(1, 0, 0)), 0},
        {"curve infinite radius",
         rec(etCurve,
             Bytes().v3d(0, 0, 0).v3f(1, 0, 0).v3f(0, 0, 1).f64(0).f64(1).f64(INFINITY).f64(1).u8(0).u8(0).u8(0).u8(0)),
         0},
        {"spline knots past the record", rec(etBSpline, Bytes().u8(0).u8(0).u8(0).u8(0).u8(1).u16(0).u16(500)), 0},
        {"spline control points past the record",
         rec(etBSpline, Bytes().u8(1).u8(0).u8(0).u8(0).u8(1).u16(2).v3d(0, 0, 0).v3d(1, 0, 0)), 0},
        {"chain corners past the record", rec(etComplexChain, Bytes().u16(0).i32(1000)), 0},
        {"chain negative corner count", rec(etComplexChain, Bytes().u16(0).i32(-5)), 0},
        {"complex IDs past the record", rec(etComplexChain, Bytes().u16(900)), 0},
        {"region contour ends past the record",
         rec(etComplexShape, Bytes().u16(0).v3f(0, 0, 1).f64(0).u8(0).u8(0).u8(0).u16(40)), 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        test::RecordingMessages messages;
        TMemoryStream s(r.bytes);
        EXPECT_EQ(ReadElement(s, r.version, nullptr), nullptr);
        // A refused record leaves the stream where it was, so the caller still knows where the
        // record began.
        EXPECT_EQ(s.Position(), 0);
        // One report per damaged record, neither silence nor a series of follow-up messages.
        EXPECT_EQ(messages.Records.size(), 1u);
    }
}

// Values that are not finite would make a record its own reader refuses (the drawing could
// not be read back): the writer refuses them, reporting it, before a byte is written.
TEST(ElementKinds, ValuesThatAreNotFiniteAreRefusedBeforeWriting) {
    const TVector3D bad{0, NAN, 0};
    std::vector<std::pair<const char*, std::unique_ptr<TPLElement>>> rows;
    auto point = std::make_unique<TPLPoint>();
    // The value goes in through the geometry, so it is the writer that has to find it.
    point->PointGeometry()->SetVertex({INFINITY, 0, 0});
    rows.emplace_back("point", std::move(point));
    rows.emplace_back("line", std::make_unique<TPLLine>(TVector3D{0, 0, 0}, bad));
    rows.emplace_back("line string", std::make_unique<TPLLineString>(TVector3DArray{{0, 0, 0}, {1, 0, 0}, bad}));
    auto shape = TPLShape::Rectangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 1, TFillType::None);
    shape->PolylineGeometry()->SetVertex(2, bad);
    rows.emplace_back("shape", std::move(shape));
    auto curve = TPLCurve::Circle({0, 0, 0}, {0, 0, 1}, 1);
    // Here the first radius is the bad value, so checking the points alone would not be enough.
    curve->Conic()->SetData({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, NAN, 1, 0, TwoPi, true, false, true);
    rows.emplace_back("curve", std::move(curve));
    rows.emplace_back("spline", TPLBSpline::BSpline({{0, 0, 0}, {1, 1, 0}, bad, {3, 0, 0}}, 3, false));
    // The empty stream shows that the values are examined ahead of the header; a late check would
    // leave half a record behind.
    for (auto& [name, e] : rows) {
        SCOPED_TRACE(name);
        test::RecordingMessages messages;
        TMemoryStream s;
        EXPECT_THROW(e->WriteToStream(s, 0), EElementWriteError);
        EXPECT_EQ(s.Size(), 0);
        EXPECT_EQ(messages.Records.size(), 1u);
    }
}

TEST(ElementKinds, CountsAboveTheirStoredWidthAreRefusedBeforeWriting) {
    // 70000 is above 65535, the most a 16-bit count can hold. Cut to 16 bits it would read as 4464
    // and the record would no longer match its length.
    TVector3DArray many(70000);
    for (std::size_t i = 0; i < many.size(); ++i) many[i] = {double(i), 0, 0};
    TPLLineString ls(many);
    test::RecordingMessages messages;
    TMemoryStream s;
    EXPECT_THROW(ls.WriteToStream(s, 0), EElementWriteError);
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(messages.Records.size(), 1u);
    EXPECT_NO_THROW(ls.WriteToStream(s, 1));  // version 1 counts in 32 bits
    // The size is 98 common bytes, 4 for the count and 24 for each vertex of three doubles.
    EXPECT_EQ(s.Size(), 102 + 24 * 70000);
}

TEST(ElementKinds, RegionContourEndsAndDeletedParts) {
    auto s = SquareWithHole();
    // The 100 is the common part plus the 2-byte part count, followed by 4 bytes for each of 7
    // IDs, 25 bytes of region data and 2 bytes for each of 2 contour ends.
    EXPECT_EQ(s->GetSize(0), 100 + 4 * 7 + 25 + 2 * 2);
    auto b = test::Written(*s);
    // Offset of the first contour end. The 25 bytes are spelled out as 12 + 8 + 3 + 2, the last
    // two being the number of contours, which is why that number is read at ends - 2.
    const std::size_t ends = 98 + 2 + 4 * 7 + 12 + 8 + 3 + 2;
    EXPECT_EQ(LoadLE<std::uint16_t>(b.data() + ends - 2), 2);
    // An end is the index of a contour's last part, inclusive: 3 for the square, 6 for the hole.
    EXPECT_EQ(LoadLE<std::uint16_t>(b.data() + ends), 3);
    EXPECT_EQ(LoadLE<std::uint16_t>(b.data() + ends + 2), 6);
    // Part 5 is the middle line of the hole. Deleted parts are left out of the record but stay in
    // the element, so Count is still 7 at the end.
    s->GetSubElement(5)->SetDeleted(true);
    b = test::Written(*s);
    EXPECT_EQ(b.size(), static_cast<std::size_t>(100 + 4 * 6 + 25 + 2 * 2));
    // One ID fewer moves the ends 4 bytes forward. The second end drops from 6 to 5, because it
    // counts among the parts actually written.
    EXPECT_EQ(LoadLE<std::uint16_t>(b.data() + ends - 4 + 2), 5);
    EXPECT_EQ(s->Count(), 7);
}

TEST(ElementKinds, BadContourEndsBuildNoContourPastThem) {
    auto s = SquareWithHole();
    std::int32_t id = 1;
    Number(*s, id, 0);
    TMemoryStream out;
    WriteElementTree(*s, out);
    auto bytes = out.Bytes();
    // The region's record is the last one; its second contour end is its last two bytes.
    bytes[bytes.size() - 2] = 0xFF;
    // Low byte first, the two bytes now read 0x7FFF, or 32767, far beyond the last part index 6.
    // The region is still read, but just the first contour is built.
    bytes[bytes.size() - 1] = 0x7F;
    TMemoryStream in(bytes);
    auto back = ReadElementFromStream(in, 0, nullptr, 0);
    ASSERT_TRUE(back);
    auto* r = dynamic_cast<TPLComplexShape*>(back.get());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ComplexGeometry()->Contours().size(), 1u);
}

TEST(ElementKinds, GripsPerKind) {
    // Lists the grips as name/index in the order GetHandles gives them, so one comparison covers
    // order, naming and numbering.
    auto names = [](TPLElement& e) {
        std::vector<std::unique_ptr<TPLHandle>> hl;
        e.GetHandles(hl);
        std::vector<std::string> v;
        for (auto& h : hl) v.push_back(h->Name() + "/" + std::to_string(h->HIndex()));
        return v;
    };
    TPLLineString open({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    // Vertices and segments alternate and share their numbers. An open string of four points has
    // three segments and ends with a vertex; the closed shape below has a fourth segment and ends
    // with that.
    EXPECT_EQ(names(open), (std::vector<std::string>{"Вершина 0/0", "Сегмент 0/0", "Вершина 1/1", "Сегмент 1/1",
                                                     "Вершина 2/2", "Сегмент 2/2", "Вершина 3/3"}));
    TPLShape closed({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, TFillType::None);
    auto g = names(closed);
    ASSERT_EQ(g.size(), 8u);
    EXPECT_EQ(g.back(), "Сегмент 3/3");
    std::vector<std::unique_ptr<TPLHandle>> hl;
    closed.GetHandles(hl);
    // The closing segment runs from (0, 1, 0) back to (0, 0, 0), and its grip sits at the
    // midpoint.
    ExpectNear(hl.back()->Origin(), {0, 0.5, 0});
    EXPECT_EQ(hl[0]->HandleType(), htVertex);
    EXPECT_EQ(hl[1]->Shape(), hsRhomb2D);
    EXPECT_EQ(hl[0]->Color1(), (TVector3B{44, 173, 191}));

    auto quarter = TPLCurve::Arc({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1, 1, 0, 90);
    // Radius grips stand at the quarter points strictly inside the sweep. From 0 to 90 there are
    // none, as both quarter points coincide with the angle grips.
    EXPECT_EQ(names(*quarter), (std::vector<std::string>{"Центр/0", "Угол 1/5", "Угол 2/6"}));
    auto wide = TPLCurve::Arc({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1, 1, -10, 190);
    // From -10 to 190 the sweep contains 0, 90 and 180 degrees, hence three radius grips that
    // alternate between the two radii.
    EXPECT_EQ(names(*wide),
              (std::vector<std::string>{"Центр/0", "Радиус 1/1", "Радиус 2/2", "Радиус 1/3", "Угол 1/5", "Угол 2/6"}));
    auto circle = TPLCurve::Circle({0, 0, 0}, {0, 0, 1}, 2);
    hl.clear();
    circle->GetHandles(hl);
    // A full circle has the centre and four quarter points but no angle grips. The last one lies
    // at 270 degrees, at (0, -2, 0) for radius 2.
    ASSERT_EQ(hl.size(), 5u);
    EXPECT_EQ(hl[4]->HandleType(), ht3DElementVertex);
    ExpectNear(hl[4]->Origin(), {0, -2, 0}, 1e-6);

    auto spline = TPLBSpline::BSpline({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}, 3, false);
    EXPECT_EQ(names(*spline).size(), 4u);
    auto interp = TPLBSpline::CubicSpline({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, false);
    // An interpolating spline offers a grip for each given point, here three.
    EXPECT_EQ(names(*interp).size(), 3u);

    auto chain = ChainOfThree();
    hl.clear();
    chain->GetHandles(hl);
    ASSERT_EQ(hl.size(), 9u);  // each line: two vertices and its segment
    // With three grips per line, index 3 is the first grip of the second line. It belongs to that
    // line and not to the chain, so dragging it edits the part.
    EXPECT_EQ(hl[3]->Name(), "Вершина 2");
    EXPECT_EQ(hl[3]->Element(), chain->GetSubElement(1));
    auto region = SquareWithHole();
    EXPECT_EQ(names(*region).size(), 7u * 3);  // each line: two vertices and its segment
}

TEST(ElementKinds, GripsKeepTheirScreenSize) {
    TViewOptions vo;
    vo.VPSize = 20;
    vo.VPPixelSize = 400;
    vo.PixPerUnit = 20;
    // Each plane is a normal and a distance, keeping points with normal * p + 10 >= 0. Together
    // they form a box from -10 to 10, which holds the first grip and leaves out the one at x = 50.
    vo.Frustum = {{{1, 0, 0, 10}, {-1, 0, 0, 10}, {0, 1, 0, 10}, {0, -1, 0, 10}, {0, 0, 1, 10}, {0, 0, -1, 10}}};
    TPLHandle rhomb(htCenter, hsRhomb2D, "s", "", {1, 1, 0}, {1, 1, 0}, XAxis3D, YAxis3D, ZAxis3D, nullptr, 0);
    rhomb.Recalc(vo, {0, 0, -1});
    EXPECT_TRUE(rhomb.IsVisible());
    // One pixel is 20 / 400 = 0.05 units, so a grip of 6 pixels is 0.3 units in size.
    EXPECT_DOUBLE_EQ(rhomb.Size(), 6 * 20.0 / 400);
    TPLHandle away(htVertex, hsSquare2D, "v", "", {50, 0, 0}, {50, 0, 0}, XAxis3D, YAxis3D, ZAxis3D, nullptr, 0);
    away.Recalc(vo, {0, 0, -1});
    EXPECT_FALSE(away.IsVisible());
    // A hidden grip reports the largest double as its distance, so it cannot win a search for the
    // nearest one.
    EXPECT_EQ(away.Dist(), DBL_MAX);

    GLRecorder gl;
    GLScope scope(gl);
    TRenderSettings rs;
    rhomb.Draw(rs, MatIdentity(), true, false);
    EXPECT_EQ(gl.Count("LoadName"), 1);
    // The name has to be taken off the stack again, or later hits would be reported with it still
    // in place.
    EXPECT_EQ(gl.Count("PopName"), 1);
    EXPECT_EQ(gl.Count("Color4f"), 0);  // the pick fan has no colours
    EXPECT_EQ(gl.CallsNamed("Vertex3d").size(), 5u);
}

TEST(ElementKinds, ChainDragsTheNeighboursAlong) {
    auto chain = ChainOfThree();
    auto* middle = static_cast<TPLLine*>(chain->GetSubElement(1));
    middle->SetEndPoint({1, 3, 0});
    // The third line began at (1, 1, 0), the old end of the middle one. It follows to the new end,
    // so the chain stays joined and its range grows to y = 3.
    ExpectNear(static_cast<TPLLine*>(chain->GetSubElement(2))->StartPoint(), {1, 3, 0});
    EXPECT_DOUBLE_EQ(chain->Range().Ymax, 3);
    chain->Inverse();
    // Reversing swaps the ends: the chain now starts at its former end point.
    ExpectNear(chain->StartPoint(), {2, 1, 0});
}

TEST(ElementKinds, TakingAPartOutTakesItsCurveOut) {
    auto chain = ChainOfThree();
    // Removal hands the part over to the caller, and the chain's contour must drop the matching
    // curve at the same time.
    auto part = chain->RemoveSubElement(chain->GetSubElement(2));
    ASSERT_TRUE(part);
    ASSERT_EQ(chain->ComplexGeometry()->Contours().size(), 1u);
    EXPECT_EQ(chain->ComplexGeometry()->Contours()[0].size(), 2u);
    // The line is destroyed before the length is asked for, so a contour still pointing at its
    // curve would read freed memory. Two lines of length 1 remain.
    part.reset();
    EXPECT_NEAR(chain->ELength(), 2, 1e-12);
    auto former = chain->Clear();
    EXPECT_EQ(former.size(), 2u);
    EXPECT_TRUE(chain->ComplexGeometry()->Contours().empty());
    // Clear also gives the parts back, with no owner set, so they do not refer to a chain that may
    // go away before them.
    EXPECT_EQ(former[0]->Owner(), nullptr);
}

TEST(ElementKinds, TransformsIncludingMirror) {
    auto s = TPLShape::Rectangle({1, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 1, TFillType::Opaque);
    // The rectangle spans x from 1 to 3, so its mirror image spans -3 to -1. Mirroring reverses
    // the direction of the corners, yet the area stays positive.
    s->Mirror({0, 0, 0}, {1, 0, 0}, false);
    EXPECT_NEAR(s->Range().Xmin, -3, 1e-12);
    EXPECT_NEAR(s->Range().Xmax, -1, 1e-12);
    EXPECT_NEAR(s->Area(), 2, 1e-12);

    // A chain moved by its owner keeps the range of its own geometry.
    test::RegisterTestGroup();
    test::TestGroup g;
    auto chainOwned = ChainOfThree();
    TPLComplexChain* chain = chainOwned.get();
    g.AddSubElement(std::move(chainOwned), true);
    // A quarter turn takes the end (2, 1, 0) to (-1, 2, 0), which gives the Xmin of -1 and the
    // Ymax of 2 checked below.
    g.Rotate(Pi / 2, {0, 0, 1}, {0, 0, 0}, false);
    const TRange3D geo = chain->Geometry()->GetRange();
    EXPECT_NEAR(chain->Range().Xmin, geo.Xmin, 1e-12);
    EXPECT_NEAR(chain->Range().Ymax, 2, 1e-12);
    EXPECT_NEAR(g.Range().Xmin, -1, 1e-12);
    g.Mirror({0, 0, 0}, {0, 1, 0}, false);
    EXPECT_NEAR(chain->Range().Ymin, -2, 1e-12);
    // The mirror flips y, so the end goes from (-1, 2, 0) to (-1, -2, 0).
    ExpectNear(chain->EndPoint(), {-1, -2, 0}, 1e-12);

    auto region = SquareWithHole();
    region->Translate({0, 0, 5}, false);
    // Part 6 is the last line of the hole, so this shows that the move reaches inner contours too.
    EXPECT_NEAR(region->GetSubElement(6)->Range().Zmin, 5, 1e-12);
    region->ScaleUniform(2, {0, 0, 0}, false);
    EXPECT_NEAR(region->Range().Xmax, 20, 1e-9);
    // Doubling the lengths multiplies the area by four: 4 * 98 = 392, with the hole still taken
    // off.
    EXPECT_NEAR(region->ComplexGeometry()->GetArea(false), 4 * 98, 1e-6);
}

TEST(ElementKinds, OutlineFilledCircleShowsItsFillColour) {
    auto c = TPLCurve::Circle({0, 0, 0}, {0, 0, 1}, 1);
    c->SetFill(TFillType::Outline);
    // These fractions are exact in binary, so the floats compare equal to the doubles the recorder
    // keeps.
    c->SetFillColorValue({0.25f, 0.5f, 0.75f, 1});
    c->SetColorValue({1, 0, 0, 1});
    TRenderSettings rs;
    rs.Aspects = 0xFFFF;
    rs.Scale = 1;
    rs.GeometryTolerance = 0.01f;
    TViewOptions vo;
    vo.Fill = true;
    GLRecorder gl;
    GLScope scope(gl);
    c->Draw(rs, vo, false, false);
    const auto colours = gl.CallsNamed("Color4f");
    ASSERT_GE(colours.size(), 3u);
    EXPECT_EQ(colours[1].Args, (std::vector<double>{0.25, 0.5, 0.75, 1}));
    // The outline comes after the fill and in the element's own colour. The fill is drawn with one
    // polygon offset, so that the two do not fight over the same depth.
    EXPECT_EQ(colours[2].Args, (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(gl.Count("PolygonOffset"), 1);
}

TEST(ElementKinds, TransparentShapeWaitsForTheTransparentPass) {
    auto s = TPLShape::Rectangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1, TFillType::Opaque);
    s->SetAlphaValue(0.5f);
    TRenderSettings rs;
    rs.Aspects = 1;
    TViewOptions vo;
    vo.TransparentMode = true;
    GLRecorder gl;
    GLScope scope(gl);
    // The first pass merely counts the shape in the view options and draws nothing. The count
    // tells the caller that there is something for a further pass.
    s->Draw(rs, vo, false, false);
    EXPECT_EQ(vo.TransparentCount, 1);
    EXPECT_TRUE(s->IsTransparent());
    EXPECT_EQ(gl.Count("Begin"), 0);
    vo.PassNumber = 1;
    s->Draw(rs, vo, false, false);
    EXPECT_GT(gl.Count("Begin"), 0);
}

TEST(ElementKinds, ShapeConstructorsAndSplits) {
    auto r = TPLShape::Rectangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 4, 2, TFillType::None);
    ExpectNear(r->GetVertex(2), {4, 2, 0});
    auto p = TPLShape::RegularPolygon({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 4, 1, true, TFillType::None);
    ASSERT_TRUE(p);
    // With true the corners lie on the circle of the given radius. Vertex 0 is a quarter turn away
    // from the given direction, and the last vertex lies on it.
    ExpectNear(p->GetVertex(0), {0, 1, 0}, 1e-6);
    ExpectNear(p->GetVertex(3), {1, 0, 0}, 1e-6);
    auto q = TPLShape::RegularPolygon({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 4, 1, false, TFillType::None);
    // With false the circle touches the sides, so a square's corners lie at 1 / cos(45 degrees),
    // the square root of 2.
    EXPECT_NEAR(Vec3DLength(q->GetVertex(0)), std::sqrt(2.0), 1e-6);
    // The direction is parallel to the normal here, so no plane position can be derived and the
    // result is null.
    EXPECT_EQ(TPLShape::RegularPolygon({0, 0, 0}, {1, 0, 0}, {1, 0, 0}, 4, 1, true, TFillType::None), nullptr);

    TPLLineString ls({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    // The argument is a fraction of the length: 0.75 of 20 is 15, which is 5 up the second
    // segment. The original keeps the front part and the rest is returned; a split at 1 leaves no
    // rest and gives null.
    auto rest = ls.SplitElement(0.75);
    ASSERT_TRUE(rest);
    EXPECT_EQ(ls.VertexCount(), 3);
    ExpectNear(ls.EndPoint(), {10, 5, 0});
    ExpectNear(static_cast<TPLLineString&>(*rest).StartPoint(), {10, 5, 0});
    EXPECT_EQ(ls.SplitElement(1), nullptr);

    TPLLine line({0, 0, 0}, {10, 0, 0});
    // A line takes a distance, not a fraction: 10 - 4 leaves a tail of 6. The line itself keeps
    // its full length.
    auto tail = line.SplitElement(4);
    EXPECT_NEAR(static_cast<TPLLine&>(*tail).ELength(), 6, 1e-12);
    EXPECT_NEAR(line.ELength(), 10, 1e-12);
}

TEST(ElementKinds, CornersAreCutFromTheirParts) {
    TPLLine a({0, 0, 0}, {10, 0, 0}), b({10, 0, 0}, {10, 10, 0});
    // The corner element works on the two lines by pointer, so they must outlive it. TakeElement
    // shortens both by 2 from the shared corner and returns the line that joins the new ends.
    TPVertexElement chamfer(false, &a, &b, 2);
    auto made = chamfer.TakeElement();
    ASSERT_TRUE(made);
    ExpectNear(a.EndPoint(), {8, 0, 0});
    ExpectNear(b.StartPoint(), {10, 2, 0});
    ExpectNear(made->StartPoint(), {8, 0, 0});
    TPLLine c({0, 0, 0}, {10, 0, 0}), d({10, 0, 0}, {10, 10, 0});
    // For a right angle the tangent points lie as far from the corner as the radius, 3 * tan(45
    // degrees) = 3, so the lines are cut at (7, 0, 0) and (10, 3, 0).
    TPVertexElement round(true, &c, &d, 3);
    auto arc = round.TakeElement();
    ASSERT_TRUE(arc);
    ExpectNear(c.EndPoint(), {7, 0, 0}, 1e-9);
    ExpectNear(d.StartPoint(), {10, 3, 0}, 1e-9);
    ExpectNear(arc->StartPoint(), {7, 0, 0}, 1e-6);
    ExpectNear(arc->EndPoint(), {10, 3, 0}, 1e-6);
}

}  // namespace
}  // namespace cvp

namespace cvp {
namespace {

TEST(ElementKinds, CurveOfManyTurnsIsSampledBoundedly) {
    // A damaged sweep of about 1.6 million turns: the sample count is held, nothing hangs.
    auto c = TPLCurve::Arc({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1, 1, 0, 90);
    c->Conic()->SetData({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1, 1, 0, 1e7, false, false, true);
    EXPECT_LE(c->Conic()->VertsCount(), 65537);
    // The limit must also hold after a round trip, since reading keeps the full sweep and does not
    // refuse the record.
    auto back = test::ReadBack<TPLCurve>(test::Written(*c));
    ASSERT_TRUE(back);
    EXPECT_LE(back->Conic()->VertsCount(), 65537);
}

}  // namespace
}  // namespace cvp
