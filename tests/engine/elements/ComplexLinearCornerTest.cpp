// Corners of complex linear elements: a rounded or chamfered corner cut from two parts and
// changed in place by ModifyVertex, against the closed forms of fillets and chamfers; the
// corners' indices following their parts through reversal, removal and a record round trip.
#include <cmath>
#include <limits>
#include <string>

#include "ElementTestSupport.h"
#include "engine/elements/ElementTree.h"
#include "engine/elements/PLComplexChain.h"
#include "engine/elements/PLComplexShape.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLLine.h"
#include "engine/foundation/VectorArithmetic.h"
#include "tests/support/EngineExpect.h"

namespace cvp {
namespace {

using test::ExpectNear;

// Conic axes are single precision: joints and tangent points agree to about 1e-7 of 10.
constexpr double Near = 1e-6;
const double Sqrt3 = std::sqrt(3.0);

// Two parts meeting at a vertex: lines of length 10 at 90 or 60 degrees, or a quarter arc
// of radius 10 about the origin and a line of length 10 at right angles to its end.
enum class TParts { L90, L60, ArcLine, LineArc };

struct TPair {
    std::unique_ptr<TPLinearElement> prev, next;
    TVector3D vertex;
};

TPair MakePair(TParts k) {
    switch (k) {
        case TParts::L90:
            return {std::make_unique<TPLLine>(TVector3D{0, 0, 0}, TVector3D{10, 0, 0}),
                    std::make_unique<TPLLine>(TVector3D{10, 0, 0}, TVector3D{10, 10, 0}),
                    {10, 0, 0}};
        case TParts::L60:
            return {std::make_unique<TPLLine>(TVector3D{0, 0, 0}, TVector3D{10, 0, 0}),
                    std::make_unique<TPLLine>(TVector3D{10, 0, 0}, TVector3D{5, 5 * Sqrt3, 0}),
                    {10, 0, 0}};
        case TParts::ArcLine:
            return {TPLCurve::Arc({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 10, 10, 0, 90),
                    std::make_unique<TPLLine>(TVector3D{0, 10, 0}, TVector3D{0, 20, 0}),
                    {0, 10, 0}};
        case TParts::LineArc:
            return {std::make_unique<TPLLine>(TVector3D{0, 20, 0}, TVector3D{0, 10, 0}),
                    TPLCurve::Arc({0, 0, 0}, {0, 1, 0}, {0, 0, -1}, 10, 10, 0, 90),
                    {0, 10, 0}};
    }
    return {};
}

// The corner's tangent (or cut) points on the previous and next part and a fillet's centre.
struct TCornerForm {
    TVector3D ta, tb, centre;
};

TCornerForm Expected(TParts k, TVertexType t, double p) {
    if (k == TParts::ArcLine || k == TParts::LineArc) {
        // The fillet touches the line x = 0 and the circle of radius 10 from outside.
        const TVector3D c{p, std::sqrt((10 + p) * (10 + p) - p * p), 0};
        const TVector3D onLine{0, c.y, 0}, onArc = Vec3DScale(c, 10 / Vec3DLength(c));
        return k == TParts::ArcLine ? TCornerForm{onArc, onLine, c} : TCornerForm{onLine, onArc, c};
    }
    const double theta = k == TParts::L90 ? Pi / 2 : Pi / 3;
    const TVector3D v{10, 0, 0}, d1{-1, 0, 0}, d2{-std::cos(theta), std::sin(theta), 0};
    const double along = t == ctRounded ? p / std::tan(theta / 2) : p;
    const TVector3D bisector = Vec3DNormalize(Vec3DAdd(d1, d2));
    return {Vec3DAdd(v, Vec3DScale(d1, along)), Vec3DAdd(v, Vec3DScale(d2, along)),
            Vec3DAdd(v, Vec3DScale(bisector, p / std::sin(theta / 2)))};
}

// Parts in order with a corner between each two; the corners in order of their vertices.
struct TCornered {
    std::unique_ptr<TPLComplexChain> chain;
    std::vector<TPLElement*> parts;
};

TCornered Chain(std::vector<std::unique_ptr<TPLinearElement>> legs, bool rounded, double param) {
    std::vector<std::unique_ptr<TPVertexElement>> corners;
    std::vector<std::unique_ptr<TPLElement>> parts;
    TPLinearElement* last = nullptr;
    for (std::size_t i = 0; i < legs.size(); ++i) {
        if (last) {
            auto v = std::make_unique<TPVertexElement>(rounded, last, legs[i].get(), param);
            std::unique_ptr<TPLinearElement> made = v->TakeElement();
            EXPECT_TRUE(made) << "corner " << i;
            parts.push_back(std::move(made));
            corners.push_back(std::move(v));
        }
        last = legs[i].get();
        parts.push_back(std::move(legs[i]));
    }
    TCornered c{std::make_unique<TPLComplexChain>(), {}};
    for (auto& p : parts) c.parts.push_back(p.get());
    EXPECT_TRUE(c.chain->AddContour(parts));
    for (auto& v : corners) c.chain->AddVertexElement(std::move(v));
    return c;
}

TCornered Chain(TParts k, bool rounded, double param) {
    TPair p = MakePair(k);
    std::vector<std::unique_ptr<TPLinearElement>> legs;
    legs.push_back(std::move(p.prev));
    legs.push_back(std::move(p.next));
    return Chain(std::move(legs), rounded, param);
}

TPLinearElement* Part(const TPLComplexChain& c, int i) { return dynamic_cast<TPLinearElement*>(c.GetSubElement(i)); }

// Parts joined end to start, the contour exactly the parts' curves in order, the range the
// geometry's, and every corner naming the part in its place.
void ExpectSound(const TPLComplexChain& c) {
    ASSERT_EQ(c.ComplexGeometry()->Contours().size(), 1u);
    const TContour& contour = c.ComplexGeometry()->Contours()[0];
    ASSERT_EQ(contour.size(), static_cast<std::size_t>(c.Count()));
    for (int i = 0; i < c.Count(); ++i) {
        SCOPED_TRACE("part " + std::to_string(i));
        ASSERT_TRUE(Part(c, i));
        EXPECT_EQ(contour[static_cast<std::size_t>(i)], c.GetSubElement(i)->Geometry());
        if (i > 0) ExpectNear(Part(c, i - 1)->EndPoint(), Part(c, i)->StartPoint(), Near);
    }
    EXPECT_EQ(c.Range(), c.Geometry()->GetRange());
    for (int k = 0; k < c.VENumber(); ++k) {
        const TPVertexElement& v = *c.VertexElement(k);
        ASSERT_GE(v.FIndex, 0);
        ASSERT_LT(v.FIndex, c.Count());
        EXPECT_EQ(v.FElement, c.GetSubElement(v.FIndex)) << "corner " << k;
    }
}

struct TModifyRow {
    const char* name;
    TParts parts;
    TVertexType type;
    double param;
    bool made;
};

TEST(ComplexLinearCorner, ModifyVertexCutsTheNewCornerOrJoinsThePartsAtTheVertex) {
    const TModifyRow rows[] = {
        {"L90 sharp", TParts::L90, ctSharp, 0, false},
        {"L90 rounded", TParts::L90, ctRounded, 3, true},
        {"L90 chamfered", TParts::L90, ctChamfered, 2.5, true},
        {"L60 rounded", TParts::L60, ctRounded, 2, true},
        {"L60 chamfered", TParts::L60, ctChamfered, 4, true},
        {"arc-line sharp", TParts::ArcLine, ctSharp, 0, false},
        {"arc-line rounded", TParts::ArcLine, ctRounded, 2.2, true},
        {"line-arc rounded", TParts::LineArc, ctRounded, 2.2, true},
        // The parts cannot carry these: the corner element goes, the parts meet again.
        {"L90 fillet past the legs", TParts::L90, ctRounded, 10.5, false},
        {"L60 fillet past the legs", TParts::L60, ctRounded, 6, false},
        {"L90 chamfer past the legs", TParts::L90, ctChamfered, 10.5, false},
        {"L90 fillet of no radius", TParts::L90, ctRounded, 0, false},
        {"arc-line fillet past the line", TParts::ArcLine, ctRounded, 16, false},
        {"arc-line chamfer", TParts::ArcLine, ctChamfered, 1, false},
    };
    for (const TModifyRow& row : rows) {
        SCOPED_TRACE(row.name);
        const bool arcs = row.parts == TParts::ArcLine || row.parts == TParts::LineArc;
        // Start from another corner: a chamfer of 1 between lines, a fillet of 1 at an arc.
        TCornered c = Chain(row.parts, arcs, 1);
        ASSERT_EQ(c.chain->Count(), 3);
        const TVector3D vertex = MakePair(row.parts).vertex;
        TPLElement* former = c.parts[1];

        std::unique_ptr<TPLElement> out = c.chain->ModifyVertex(1, row.type, vertex, row.param);
        ASSERT_EQ(out.get(), former);  // handed to the caller, no longer part of the chain
        EXPECT_EQ(out->Owner(), nullptr);
        EXPECT_EQ(c.chain->GetElementIndex(former), -1);
        ExpectSound(*c.chain);
        auto* prev = static_cast<TPLinearElement*>(c.parts[0]);
        auto* next = static_cast<TPLinearElement*>(c.parts[2]);
        EXPECT_EQ(c.chain->GetSubElement(0), prev);
        EXPECT_EQ(c.chain->GetSubElement(c.chain->Count() - 1), next);
        if (!row.made) {
            EXPECT_EQ(c.chain->Count(), 2);
            EXPECT_EQ(c.chain->VENumber(), 0);
            ExpectNear(prev->EndPoint(), vertex, Near);
            ExpectNear(next->StartPoint(), vertex, Near);
            continue;
        }
        ASSERT_EQ(c.chain->Count(), 3);
        ASSERT_EQ(c.chain->VENumber(), 1);
        const TPVertexElement& v = *c.chain->VertexElement(0);
        TPLElement* now = c.chain->GetSubElement(1);
        EXPECT_TRUE(c.chain->IsVertexElement(now));
        EXPECT_EQ(v.FIndex, 1);
        EXPECT_EQ(v.FIsRounded, row.type == ctRounded);
        EXPECT_EQ(v.FParam, row.param);
        ExpectNear(v.FVertex, vertex);
        EXPECT_EQ(now->Owner(), c.chain.get());

        const TCornerForm f = Expected(row.parts, row.type, row.param);
        auto* corner = static_cast<TPLinearElement*>(now);
        ExpectNear(prev->EndPoint(), f.ta, Near);
        ExpectNear(next->StartPoint(), f.tb, Near);
        ExpectNear(corner->StartPoint(), f.ta, Near);
        ExpectNear(corner->EndPoint(), f.tb, Near);
        if (row.type == ctChamfered) {
            EXPECT_NE(dynamic_cast<TPLLine*>(now), nullptr);
            continue;
        }
        auto* arc = dynamic_cast<TPLCurve*>(now);
        ASSERT_NE(arc, nullptr);
        EXPECT_NEAR(arc->Radius1(), row.param, Near);
        ExpectNear(arc->Center(), f.centre, Near);
        // Tangent to both parts: the fillet's radii at its ends are normal to the parts.
        const TVector3D ra = Vec3DNormalize(Vector3DFromTo(f.centre, f.ta));
        const TVector3D rb = Vec3DNormalize(Vector3DFromTo(f.centre, f.tb));
        EXPECT_NEAR(Vec3DDot(ra, Vector3FTo3D(arc->TangentAtParameter(0))), 0, Near);
        EXPECT_NEAR(Vec3DDot(rb, Vector3FTo3D(arc->TangentAtParameter(1))), 0, Near);
        EXPECT_LT(arc->ELength(), Pi * row.param);  // the short way round
    }
}

TEST(ComplexLinearCorner, ModifyVertexDoesNothingWithoutACornerThere) {
    TCornered c = Chain(TParts::L90, false, 1);
    const TVector3D end = Part(*c.chain, 0)->EndPoint();
    for (int ind : {-1, 3, 1000, 0, 2}) {  // outside the parts, then the two lines
        SCOPED_TRACE(ind);
        EXPECT_EQ(c.chain->ModifyVertex(ind, ctRounded, {10, 0, 0}, 2), nullptr);
        EXPECT_EQ(c.chain->Count(), 3);
        EXPECT_EQ(c.chain->VENumber(), 1);
        EXPECT_EQ(c.chain->GetSubElement(1), c.parts[1]);
        ExpectNear(Part(*c.chain, 0)->EndPoint(), end);
    }
    // Values that are not finite change nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const auto& [vert, param] :
         {std::pair<TVector3D, double>{{10, 0, 0}, nan}, {{10, 0, 0}, inf}, {{nan, 0, 0}, 2}, {{10, 0, inf}, 2}}) {
        EXPECT_EQ(c.chain->ModifyVertex(1, ctChamfered, vert, param), nullptr);
        EXPECT_EQ(c.chain->GetSubElement(1), c.parts[1]);
        ExpectNear(Part(*c.chain, 0)->EndPoint(), end);
    }
    // A corner element whose corner is gone is no corner element any more.
    TCornered plain = Chain(TParts::L90, false, 1);
    ASSERT_TRUE(plain.chain->ModifyVertex(1, ctSharp, {10, 0, 0}, 0));
    EXPECT_EQ(plain.chain->ModifyVertex(1, ctRounded, {10, 0, 0}, 2), nullptr);
    EXPECT_EQ(plain.chain->Count(), 2);
}

TEST(ComplexLinearCorner, ANewVertexMovesBothPartsAndTheRange) {
    TCornered c = Chain(TParts::L90, true, 2);
    auto out = c.chain->ModifyVertex(1, ctSharp, {12, -3, 0}, 0);
    ASSERT_TRUE(out);
    ExpectSound(*c.chain);
    ExpectNear(Part(*c.chain, 0)->EndPoint(), {12, -3, 0});
    ExpectNear(Part(*c.chain, 1)->EndPoint(), {10, 10, 0});
    EXPECT_DOUBLE_EQ(c.chain->Range().Ymin, -3);
    EXPECT_DOUBLE_EQ(c.chain->Range().Xmax, 12);

    // The corner of a moved vertex is cut from the parts as they then run.
    TCornered d = Chain(TParts::L90, false, 1);
    ASSERT_TRUE(d.chain->ModifyVertex(1, ctChamfered, {10, -10, 0}, Sqrt3));
    ExpectSound(*d.chain);
    ASSERT_EQ(d.chain->Count(), 3);
    // The first leg now leaves the vertex at 45 degrees.
    const double s = Sqrt3 / std::sqrt(2.0);
    ExpectNear(Part(*d.chain, 0)->EndPoint(), {10 - s, -10 + s, 0}, Near);
    ExpectNear(Part(*d.chain, 2)->StartPoint(), {10, -10 + Sqrt3, 0}, Near);
}

TEST(ComplexLinearCorner, ARegionCornerClosesItsContour) {
    // A square of side 10 whose chamfer at the origin joins the last side to the first.
    const TVector3DArray pts{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    std::vector<std::unique_ptr<TPLinearElement>> sides;
    for (std::size_t i = 0; i < pts.size(); ++i) sides.push_back(std::make_unique<TPLLine>(pts[i], pts[(i + 1) % 4]));
    TPLinearElement *first = sides.front().get(), *last = sides.back().get();
    auto v = std::make_unique<TPVertexElement>(false, last, first, 1);
    std::vector<std::unique_ptr<TPLElement>> parts(std::make_move_iterator(sides.begin()),
                                                   std::make_move_iterator(sides.end()));
    parts.push_back(v->TakeElement());
    ASSERT_TRUE(parts.back());
    TPLComplexShape shape;
    ASSERT_TRUE(shape.AddContour1(parts));
    shape.AddVertexElement(std::move(v));
    ASSERT_EQ(shape.Count(), 5);
    EXPECT_EQ(shape.VertexElement(0)->FIndex, 4);
    EXPECT_NEAR(shape.Geometry()->GetArea(false), 100 - 0.5, 1e-9);

    // Its neighbours are found across the contour's start.
    ASSERT_TRUE(shape.ModifyVertex(4, ctRounded, {0, 0, 0}, 2));
    ASSERT_EQ(shape.Count(), 5);
    ExpectNear(last->EndPoint(), {0, 2, 0}, Near);
    ExpectNear(first->StartPoint(), {2, 0, 0}, Near);
    auto* arc = dynamic_cast<TPLCurve*>(shape.GetSubElement(4));
    ASSERT_NE(arc, nullptr);
    ExpectNear(arc->Center(), {2, 2, 0}, Near);
    EXPECT_NEAR(shape.Geometry()->GetArea(false), 100 - (4 - Pi), 1e-3);
    ASSERT_EQ(shape.ComplexGeometry()->Contours().size(), 1u);
    EXPECT_EQ(shape.ComplexGeometry()->Contours()[0].back(), arc->Geometry());

    ASSERT_TRUE(shape.ModifyVertex(4, ctSharp, {0, 0, 0}, 0));
    EXPECT_EQ(shape.Count(), 4);
    EXPECT_NEAR(shape.Geometry()->GetArea(false), 100, 1e-9);
}

// Five parts: lines through (0,0), (10,0), (10,10), (20,10) with a chamfer of 1 at both
// inner vertices.
TCornered Zigzag() {
    std::vector<std::unique_ptr<TPLinearElement>> legs;
    legs.push_back(std::make_unique<TPLLine>(TVector3D{0, 0, 0}, TVector3D{10, 0, 0}));
    legs.push_back(std::make_unique<TPLLine>(TVector3D{10, 0, 0}, TVector3D{10, 10, 0}));
    legs.push_back(std::make_unique<TPLLine>(TVector3D{10, 10, 0}, TVector3D{20, 10, 0}));
    return Chain(std::move(legs), false, 1);
}

// Writes the chain with its parts and reads it back through the factory.
std::unique_ptr<TPLComplexChain> ReadBack(TPLComplexChain& c) {
    test::RecordingMessages messages;
    std::int32_t id = 1;
    test::Number(c, id, 0);
    TMemoryStream s;
    WriteElementTree(c, s);
    s.SetPosition(0);
    std::unique_ptr<TPLComplexElement> back = ReadElementFromStream(s, 0, nullptr, 0);
    EXPECT_TRUE(messages.Records.empty());
    auto* chain = dynamic_cast<TPLComplexChain*>(back.get());
    if (!chain) return nullptr;
    back.release();
    return std::unique_ptr<TPLComplexChain>(chain);
}

TEST(ComplexLinearCorner, CornersFollowTheirPartsAndSurviveARecord) {
    TCornered z = Zigzag();
    TPLComplexChain& c = *z.chain;
    ASSERT_EQ(c.Count(), 5);
    EXPECT_EQ(c.VertexElement(0)->FIndex, 1);
    EXPECT_EQ(c.VertexElement(1)->FIndex, 3);
    c.Inverse();
    EXPECT_EQ(c.VertexElement(0)->FIndex, 3);
    EXPECT_EQ(c.VertexElement(1)->FIndex, 1);
    ExpectSound(c);
    c.Inverse();

    // Taking the first line out moves both corners up; taking a corner element out drops
    // its corner.
    auto first = c.RemoveSubElement(z.parts[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(c.VertexElement(0)->FIndex, 0);
    EXPECT_EQ(c.VertexElement(1)->FIndex, 2);
    ExpectSound(c);
    auto corner = c.RemoveSubElement(z.parts[1]);
    ASSERT_TRUE(corner);
    ASSERT_EQ(c.VENumber(), 1);
    EXPECT_EQ(c.VertexElement(0)->FElement, z.parts[3]);
    EXPECT_EQ(c.VertexElement(0)->FIndex, 1);

    // Read back, the corner names the same place and changes like a new one.
    TCornered fresh = Zigzag();
    std::unique_ptr<TPLComplexChain> back = ReadBack(*fresh.chain);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Count(), 5);
    ASSERT_EQ(back->VENumber(), 2);
    ExpectSound(*back);
    EXPECT_TRUE(back->IsVertexElement(back->GetSubElement(3)));
    TPLElement* formerCorner = back->GetSubElement(3);
    auto out = back->ModifyVertex(3, ctRounded, {10, 10, 0}, 2);
    ASSERT_EQ(out.get(), formerCorner);
    ExpectSound(*back);
    ExpectNear(Part(*back, 2)->EndPoint(), {10, 8, 0}, Near);
    ExpectNear(Part(*back, 4)->StartPoint(), {12, 10, 0}, Near);
    EXPECT_TRUE(back->VertexElement(1)->FIsRounded);
    std::unique_ptr<TPLComplexChain> again = ReadBack(*back);
    ASSERT_TRUE(again);
    ExpectSound(*again);
    ASSERT_EQ(again->VENumber(), 2);
    EXPECT_EQ(again->VertexElement(1)->FIndex, 3);
    EXPECT_TRUE(again->VertexElement(1)->FIsRounded);
    EXPECT_NE(dynamic_cast<TPLCurve*>(again->GetSubElement(3)), nullptr);
}

}  // namespace
}  // namespace cvp
