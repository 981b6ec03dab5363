// Section element cells: the attachment port tables per kind, ports placed from the body,
// the active section point, angle and offset, parameters copied from another cell, picking
// by ray, transforms incl. the end-for-end mirror, copies, the record of every kind read back
// as a group, damaged section parts, and the ports drawn for picking.
#include <cmath>

#include "CellsTestSupport.h"
#include "engine/cells/KR3TCell.h"
#include "engine/elements/ElementTree.h"
#include "engine/elements/PLExtrudedElement.h"
#include "engine/elements/PLRevolvedElement.h"
#include "engine/elements/PLShape.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/StreamUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "platform/gl/GLRecorder.h"
#include "tests/support/EngineExpect.h"

namespace cvp {
namespace {

using test::ExpectNear;

constexpr double W = 4, H = 2;

class SectionCellTest : public test::CellsTest {
protected:
    // A W x H section with its corner point ("LB") on the local origin.
    static std::unique_ptr<TPLShape> Section() {
        return TPLShape::Rectangle({0, 0, 0}, XAxis3F, YAxis3F, W, H, TFillType::None);
    }
    static std::unique_ptr<TKR3TCell> Member(TSEType kind, const TVector3D& at = {}) {
        return std::make_unique<TKR3TCell>(Section(), kind, "Балка", at, H, W);
    }
    // An extruded member of length 6 with its centre point on the axis.
    static std::unique_ptr<TKR3TCell> Beam() {
        auto c = Member(stSectionExtrude);
        c->SetActivePort(4);
        c->SetElementLength(6);
        c->GenerateGraphics();
        return c;
    }
    static TVector3D At(const TKR3TCell& c, const char* name) {
        const TPSPort* p = c.GetPortByName(name);
        EXPECT_TRUE(p) << name;
        return p ? p->Origin() : TVector3D{NAN, NAN, NAN};
    }
    static std::vector<TVector3D> Places(const TKR3TCell& c) {
        std::vector<TVector3D> v;
        for (int i = 0; i < c.AttachPortsCount(); ++i) {
            v.push_back(c.GetPort(i)->Origin());
            v.push_back(c.GetPort(i)->Direction());
        }
        return v;
    }
    static void ExpectSamePlaces(const std::vector<TVector3D>& a, const std::vector<TVector3D>& b, double tol = 1e-9) {
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            SCOPED_TRACE(i / 2);
            ExpectNear(a[i], b[i], tol);
        }
    }
    // The cell as a group: its records with those of its body and profile, read back.
    static std::unique_ptr<TKR3TCell> ThroughFile(TKR3TCell& c) {
        c.SetID(1);
        for (int i = 0; i < c.Count(); ++i) {
            auto* body = c.GetSubElement(i);
            body->SetID(10 + i);
            body->SetComplexId(1);
            if (auto* b = dynamic_cast<TPLComplexElement*>(body))
                for (int k = 0; k < b->Count(); ++k) {
                    b->GetSubElement(k)->SetID(100 + k);
                    b->GetSubElement(k)->SetComplexId(body->ID());
                }
        }
        TMemoryStream s;
        WriteElementTree(c, s);
        s.SetPosition(0);
        std::unique_ptr<TPLComplexElement> g = ReadElementFromStream(s, 0, nullptr, 0);
        auto* r = dynamic_cast<TKR3TCell*>(g.get());
        if (r) g.release();
        return std::unique_ptr<TKR3TCell>(r);
    }
};

TEST_F(SectionCellTest, PortTablesPerKind) {
    struct Row {
        TSEType kind;
        int count;
        const char* last;
        int start, end;
    };
    const Row rows[] = {{stSectionExtrude, 30, "EEP", 27, 29},
                        {stSectionRevolve, 31, "ERP", 27, 29},
                        {stCustomExtrude, 3, "EEP", 0, 2},
                        {stFreeform, 3, "EEP", 0, 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.kind));
        auto c = Member(r.kind);
        ASSERT_EQ(c->AttachPortsCount(), r.count);
        EXPECT_EQ(c->GetPort(r.count - 1)->Name(), r.last);
        EXPECT_EQ(c->GetStartPort(), c->GetPort(r.start));
        EXPECT_EQ(c->GetStartPort()->Name(), "ESP");
        EXPECT_EQ(c->GetEndPort(), c->GetPort(r.end));
        EXPECT_EQ(c->GetPort(r.count), nullptr);
        EXPECT_EQ(c->GetPort(-1), nullptr);
        EXPECT_EQ(c->GetStartPort()->Owner(), c.get());
    }
    auto c = Member(stSectionExtrude);
    EXPECT_EQ(c->GetPort(0)->Name(), "LBS");
    EXPECT_EQ(c->GetPort(13)->Name(), "CCC");
    EXPECT_EQ(c->GetPort(26)->Name(), "RTE");
    EXPECT_EQ(c->GetPortByName("rte"), nullptr) << "names match exactly";
    EXPECT_EQ(Member(stFreeform)->GetSection(), nullptr) << "no body for the free form";
    EXPECT_TRUE(dynamic_cast<TPLRevolvedElement*>(Member(stSectionRevolve)->GetSubElement(0)));
}

TEST_F(SectionCellTest, PortsFollowTheBodyAndTheActivePoint) {
    auto c = Beam();
    ExpectNear(At(*c, "CCS"), {0, 0, 0}, 1e-9);
    ExpectNear(At(*c, "ESP"), {0, 0, 0}, 1e-9);
    ExpectNear(At(*c, "LBS"), {-W / 2, -H / 2, 0}, 1e-9);
    ExpectNear(At(*c, "RTE"), {W / 2, H / 2, 6}, 1e-9);
    ExpectNear(At(*c, "ECP"), {0, 0, 3}, 1e-9);
    ExpectNear(c->GetPortByName("RTE")->Direction(), {0, 0, 1});
    EXPECT_DOUBLE_EQ(c->GetElementLength(), 6);
    EXPECT_EQ(c->GetElementAngle(), 0) << "no angle for an extrusion";

    auto* body = static_cast<TPLExtrudedElement*>(c->GetSubElement(0));
    const TVector3D before = body->PointStart();
    c->SetActivePort(0);
    ExpectNear(Vector3DFromTo(before, body->PointStart()), {W / 2, H / 2, 0}, 1e-9);
    ExpectNear(At(*c, "LBS"), {0, 0, 0}, 1e-9);
    c->SetActivePort(13);
    EXPECT_EQ(c->ActivePort(), 4);
    ExpectNear(body->PointStart(), before, 1e-9);
    // The section's own range moved with the body: its centre is on the axis again.
    const TRange3D r = body->GetSubElement(0)->Range();
    EXPECT_NEAR(r.Xmin + r.Xmax, 0, 1e-9);
}

TEST_F(SectionCellTest, AngleAndOffsetPlaceTheSectionPoints) {
    auto c = Beam();
    (void)test::Written(*c);
    c->SetSectionAngle(1e-8);
    EXPECT_FALSE(c->IsModified()) << "a turn below the tolerance changes nothing";
    c->SetSectionAngle(Pi / 2);
    c->SetOffset(1, 0.5);
    ExpectNear(At(*c, "CCS"), {1, 0.5, 0}, 1e-9);
    // LB (-W/2, -H/2) turned a quarter about Z: (H/2, -W/2), then offset.
    ExpectNear(At(*c, "LBS"), {H / 2 + 1, -W / 2 + 0.5, 0}, 1e-9);
    ExpectNear(At(*c, "LBE"), {H / 2 + 1, -W / 2 + 0.5, 6}, 1e-9);
    // The body's section went with them.
    const TRange3D r = static_cast<TPLComplexElement*>(c->GetSubElement(0))->GetSubElement(0)->Range();
    EXPECT_NEAR(r.Xmax - r.Xmin, H, 1e-9);
    EXPECT_NEAR((r.Ymin + r.Ymax) / 2, 0.5, 1e-9);

    // Turned and moved by its own placement, the ports stay where a first generation put them.
    c->Rotate(Pi / 3, XAxis3F, {1, 1, 1}, false);
    c->Translate({2, 0, 0}, false);
    c->GenerateGraphics();
    const auto first = Places(*c);
    c->GenerateGraphics();
    ExpectSamePlaces(Places(*c), first);
}

TEST_F(SectionCellTest, ParametersCopiedFromAnotherCell) {
    auto source = Beam();
    source->SetActivePort(2);
    source->SetSectionAngle(0.3);
    source->SetOffset(0.5, 0.25);
    source->SetElementLength(5);
    source->Rotate(0.7, Vec3FNormalize({1, 2, 0}), {0, 0, 0}, false);
    source->Translate({1, 2, 3}, false);
    source->GenerateGraphics();
    auto target = Member(stSectionExtrude);
    target->CopyParams(*source);
    EXPECT_EQ(target->ActivePort(), 2);
    EXPECT_DOUBLE_EQ(target->GetElementLength(), 5);
    // The frame is made again from its X and Z axes: equal to rounding.
    ExpectSamePlaces(Places(*target), Places(*source), 1e-7);
    // The target's section sits where the source's does.
    auto section = [](const TKR3TCell& c) {
        TRange3D r;
        c.GetSection()->CalcElementRange(c.Placement(), 1, r);
        return r;
    };
    ExpectNear(section(*target), section(*source), 1e-7);
}

TEST_F(SectionCellTest, RevolvedMemberPorts) {
    auto c = Member(stSectionRevolve);
    c->SetElementAngle(90);
    c->SetActivePort(4);
    c->GenerateGraphics();
    EXPECT_NEAR(c->GetElementAngle(), 90, 1e-9);
    // The revolution axis runs along Y through the origin: a quarter turn takes +Z to +X... the
    // end ports lie on the section turned by the whole angle, the centre ports by half of it.
    auto* r = static_cast<TPLRevolvedElement*>(c->GetSubElement(0));
    const TVector3D O = r->Origin();
    const TVector3F Z = r->Z_Axe();
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const TVector3D s = c->GetPort(i)->Origin();
        ExpectNear(c->GetPort(i + 9)->Origin(), MatTransformPoint(MatRotationAtPoint(Z, O, Pi / 4), s), 1e-9);
        ExpectNear(c->GetPort(i + 18)->Origin(), MatTransformPoint(MatRotationAtPoint(Z, O, Pi / 2), s), 1e-9);
    }
    // Placed anew every time, the revolution axis port does not drift with the placement.
    c->Translate({1, 2, 3}, false);
    c->GenerateGraphics();
    const auto first = Places(*c);
    c->GenerateGraphics();
    ExpectSamePlaces(Places(*c), first);
    ExpectNear(At(*c, "ERP"), {1, 2, 3}, 1e-9);
    c->SetRotationRadius(3);
    EXPECT_NEAR(c->GetRotationRadius(), 3, 1e-9);
    EXPECT_EQ(c->GetElementLength(), 0);
}

TEST_F(SectionCellTest, NearestPortByRay) {
    auto c = Beam();
    // Through the start corner's line along the member: its three ports are within reach,
    // the one with the highest index wins.
    const TVector3D lbs = At(*c, "LBS");
    EXPECT_EQ(c->GetNearestPort2(Vec3DAdd(lbs, {0.1, 0, 10}), {0, 0, -1}), c->GetPortByName("LBE"));
    // Far from every grid port: the axis port, ties going to the end.
    EXPECT_EQ(c->GetNearestPort2({100, 100, 10}, {0, 0, -1}), c->GetPortByName("EEP"));
    EXPECT_EQ(c->GetNearestPort2({100, 0, 0.1}, {0, 1, 0}), c->GetPortByName("ESP"));
    EXPECT_EQ(c->GetNearestPort2({100, 0, 3}, {0, 1, 0}), c->GetPortByName("ECP"));
    // Parallel to the start plane: only the axis ports count.
    EXPECT_EQ(c->GetNearestPort2(Vec3DAdd(lbs, {0, -5, 0}), {0, 1, 0}), c->GetPortByName("ESP"));

    EXPECT_EQ(c->GetNearestPort({W / 2, H / 2, 6.1}, 1e-6), c->GetPortByName("RTE"));
    TKR3TCell empty;
    EXPECT_EQ(empty.GetNearestPort({0, 0, 0}, 1), nullptr);
    EXPECT_EQ(empty.GetNearestPort2({0, 0, 0}, {0, 0, 1}), nullptr);
}

TEST_F(SectionCellTest, TransformsMoveThePortsAndMirrorTurnsEndForEnd) {
    auto c = Beam();
    c->Translate({1, 0, 0}, false);
    ExpectNear(At(*c, "RTE"), {W / 2 + 1, H / 2, 6}, 1e-9);
    c->Rotate(Pi / 2, ZAxis3F, {1, 0, 0}, false);
    ExpectNear(At(*c, "RTE"), {1 - H / 2, W / 2, 6}, 1e-9);
    c->Scale(2, 3, 1, {1, 0, 0}, false);
    ExpectNear(At(*c, "RTE"), {1 - H, 1.5 * W, 6}, 1e-9);

    auto m = Beam();
    const TVector3D end = At(*m, "EEP");
    const bool mirrored = m->Mirrored;
    m->Mirror({0, 0, 10}, {0, 0, 1}, false);
    EXPECT_NE(m->Mirrored, mirrored);
    ExpectNear(m->GlobalOrigin(), {end.x, end.y, 20 - end.z}, 1e-9);
    ExpectNear(At(*m, "ESP"), {0, 0, 14}, 1e-9);
    ExpectNear(At(*m, "EEP"), {0, 0, 20}, 1e-9);  // the member runs on from the mirrored end
    ExpectNear(m->GetPortByName("EEP")->Direction(), {0, 0, 1}, 1e-9);
}

TEST_F(SectionCellTest, CopiesKeepTheSectionAndThePorts) {
    auto c = Beam();
    c->SetSectionAngle(0.25);
    auto copy = c->CopyElement();
    auto* k = dynamic_cast<TKR3TCell*>(copy.get());
    ASSERT_TRUE(k);
    EXPECT_EQ(k->SEType(), stSectionExtrude);
    EXPECT_EQ(k->ActivePort(), 4);
    EXPECT_EQ(k->SectionAngle(), 0.25);
    EXPECT_EQ(k->SectionWidth(), W);
    ExpectSamePlaces(Places(*k), Places(*c));
    EXPECT_EQ(k->GetPort(0)->Owner(), k);
    EXPECT_NE(k->GetPort(0), c->GetPort(0));
    k->GenerateGraphics();
    ExpectSamePlaces(Places(*k), Places(*c));
    auto second = c->CopyElement2();
    auto* k2 = dynamic_cast<TKR3TCell*>(second.get());
    ASSERT_TRUE(k2);
    EXPECT_EQ(k2->AttachPortsCount(), 30);
    EXPECT_EQ(k2->SectionAngle(), 0) << "the second copy takes kind and ports only";
}

TEST_F(SectionCellTest, RecordOfEveryKindThroughTheGroupReader) {
    struct Row {
        TSEType kind;
        int sectionPart;
    };
    const Row rows[] = {{stSectionExtrude, 48}, {stSectionRevolve, 48}, {stCustomExtrude, 4}, {stFreeform, 4}};
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.kind));
        auto c = Member(r.kind, {1, 2, 3});
        c->SetActivePort(5);
        c->SetSectionAngle(0.5);
        c->SetOffset(0.25, -0.5);
        c->GenerateGraphics();
        TKM3TCell plain("Балка", {1, 2, 3});
        EXPECT_EQ(c->GetSize(0) - plain.GetSize(0) - 4 * c->Count(), r.sectionPart);
        auto back = ThroughFile(*c);
        ASSERT_TRUE(back);
        const auto own = test::Written(*c);
        EXPECT_EQ(static_cast<int>(own.size()), c->GetSize(0));
        EXPECT_TRUE(messages.Sizes.empty());
        EXPECT_EQ(back->SEType(), r.kind);
        if (r.sectionPart == 48) {
            EXPECT_EQ(back->ActivePort(), 5);
            EXPECT_EQ(back->SectionAngle(), 0.5);
            EXPECT_EQ(back->SectionOffset_Y(), -0.5);
            EXPECT_EQ(back->SectionHeight(), H);
            EXPECT_EQ(back->SectionWidth(), W);
        }
        ExpectSamePlaces(Places(*back), Places(*c));
        EXPECT_EQ(test::Written(*back), own);
    }
}

TEST_F(SectionCellTest, DamagedSectionPartsAreRefused) {
    auto c = Member(stSectionExtrude);
    const auto good = test::Written(*c);
    const std::size_t part = good.size() - 48;
    auto withKind = [&](std::int32_t kind) {
        auto b = good;
        std::memcpy(b.data() + part, &kind, 4);
        return b;
    };
    auto cut = good;
    cut.resize(good.size() - 8);
    const std::int32_t cutSize = static_cast<std::int32_t>(cut.size());
    std::memcpy(cut.data() + 12, &cutSize, 4);
    auto nan = good;
    const double n = NAN;
    std::memcpy(nan.data() + part + 8, &n, 8);
    struct Row {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Row rows[] = {
        {"unknown kind", withKind(5)}, {"negative kind", withKind(-1)}, {"cut short", cut}, {"height not finite", nan}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        messages.Records.clear();
        TMemoryStream s(r.bytes);
        EXPECT_EQ(ReadElement(s, 0, nullptr), nullptr);
        EXPECT_EQ(messages.Records.size(), 1u);
    }
    EXPECT_TRUE(test::ReadBack<TKR3TCell>(good));
}

TEST_F(SectionCellTest, PortsAreDrawnAsPointsForPicking) {
    auto c = Beam();
    GLRecorder gl;
    GLScope scope(gl);
    TRenderSettings rs;
    rs.Aspects = 1;
    TViewOptions vo;
    c->Draw(rs, vo, false, false);
    const int drawn = gl.Count("Vertex3dv");
    gl.ClearCalls();
    vo.SelectionMode = true;
    c->Draw(rs, vo, false, false);
    EXPECT_EQ(gl.CallsNamed("Begin").back().Args.at(0), GL_POINTS);
    EXPECT_EQ(gl.Count("Vertex3dv") - drawn, 30) << "one point per port, only in selection mode";
}

}  // namespace
}  // namespace cvp
