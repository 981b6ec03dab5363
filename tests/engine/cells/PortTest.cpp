// Ports and P&ID ports: frames, global values, transforms and records of every layout.
#include "CellsTestSupport.h"
#include "engine/cells/PPIDPort.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "tests/engine/elements/RecordBytes.h"
#include "tests/support/EngineExpect.h"

#include <cstring>

namespace cvp {
namespace {

using test::Bytes;
using test::ExpectNear;
using test::ReadBack;
using test::Written;

// Checks that ports keep a consistent frame and survive being written and read. The tests build
// ports through the factories or directly, move them or attach them to a cell, and compare the
// resulting axes and global positions within a tolerance. The record tests write a port to bytes
// and either read it back or damage the bytes first. Messages gathered by the fixture show whether
// a reading raised a complaint, so they are checked along with the returned element.
class PortTest : public test::CellsTest {};

TEST_F(PortTest, FramesOfTheConstructors) {
    // Create2 picks the port type from the length of the direction: length 2 gives a vector port
    // here, 0.5 below gives a point port. The stored direction has unit length, so (0, 0, 2) comes
    // back as (0, 0, 1).
    auto v = TPLPort::Create2("V", {1, 2, 3}, {0, 0, 2}, 0);
    EXPECT_EQ(v->PortType, ptVector);
    EXPECT_TRUE(v->IsConnector);
    ExpectNear(v->Direction(), TVector3D{0, 0, 1});
    ExpectNear(v->YDirection(), TVector3D{0, 1, 0});  // Z vertical: Y falls back to (0, 1, 0)
    ExpectNear(v->AuxDirection(), TVector3D{1, 0, 0});

    auto p = TPLPort::Create2("P", {}, {0.5, 0, 0}, 0);  // exactly 0.5 is not above it
    EXPECT_EQ(p->PortType, ptPoint);
    ExpectNear(p->AuxDirection(), TVector3D{0, 0, 1});
    // Y is Direction x AuxDirection: (1, 0, 0) x (0, 0, 1) = (0, -1, 0). Swapping the factors
    // would flip the sign.
    ExpectNear(p->YDirection(), TVector3D{0, -1, 0});
    ExpectNear(p->Direction(), TVector3D{1, 0, 0});

    auto h = TPLPort::Create3("H", false, {}, {1, 0, 0}, {0, 0, 0.001}, ptTurn);  // aux below 0.01: default rule
    ExpectNear(h->YDirection(), TVector3D{0, -1, 0});
    ExpectNear(h->AuxDirection(), TVector3D{0, 0, 1});

    h->SetIsModified(false);
    // Scaled to unit length this is (1, 0, 0.00000005), the old direction within tolerance, so the
    // port must not count as modified.
    h->SetDirection({2, 0, 0.0000001});
    EXPECT_FALSE(h->IsModified());
    h->SetDirection({0, 1, 0});
    EXPECT_TRUE(h->IsModified());
    // A new direction also renews Y: (0, 1, 0) x (0, 0, 1) = (1, 0, 0).
    ExpectNear(h->YDirection(), TVector3D{1, 0, 0});
}

TEST_F(PortTest, TurnsKeepTheFrameRightHanded) {
    auto p = VectorPort("P", {1, 0, 0}, {1, 0, 0});
    p->Rotate(Pi / 2, ZAxis3F, {0, 0, 0}, false);
    ExpectNear(p->Origin(), TVector3D{0, 1, 0}, 1e-12);
    ExpectNear(p->Direction(), TVector3D{0, 1, 0}, 1e-12);
    ExpectNear(p->YDirection(), Vec3DCross(p->Direction(), p->AuxDirection()), 1e-12);
    // Reflecting all three axes alike would leave a left-handed frame. Y must therefore still
    // equal Direction x AuxDirection after the mirror, while Direction itself flips from +Y to -Y.
    p->Mirror({0, 0, 0}, {0, 1, 0}, false);
    ExpectNear(p->Direction(), TVector3D{0, -1, 0}, 1e-12);
    ExpectNear(p->YDirection(), Vec3DCross(p->Direction(), p->AuxDirection()), 1e-12);
    // Unequal factors can stretch the axes differently, so the cross product is checked again
    // after the scale.
    p->Scale(1, 1, 2, {}, false);
    ExpectNear(p->YDirection(), Vec3DCross(p->Direction(), p->AuxDirection()), 1e-12);
}

TEST_F(PortTest, GlobalValuesFollowTheOwningCell) {
    TPLCell cell("C", {10, 0, 0});
    // The turn is about the cell's own origin, so the cell stays at (10, 0, 0) and only its axes
    // change.
    cell.Rotate(Pi / 2, ZAxis3F, {10, 0, 0}, false);
    auto port = VectorPort("P", {1, 0, 0}, {1, 0, 0});
    // The raw pointer is taken before the move, because the unique pointer is empty once the cell
    // owns the port.
    TPLPort* p = port.get();
    cell.AddSubElement(std::move(port), true);
    // Local (1, 0, 0) turned a quarter about Z is (0, 1, 0), and adding the cell's origin gives
    // (10, 1, 0).
    ExpectNear(p->GlobalOrigin(), TVector3D{10, 1, 0}, 1e-12);
    ExpectNear(p->GlobalDirection(), TVector3D{0, 1, 0}, 1e-12);
    TVector3D nx, ny, nz;
    p->CalcOrientationAxes(nx, ny, nz);
    ExpectNear(nz, TVector3D{0, 1, 0}, 1e-12);
    ExpectNear(Vec3DCross(nz, nx), ny, 1e-12);

    // A clone has no owner to supply a placement, so it holds the global origin and direction as
    // its own values. Keeping the local (1, 0, 0) would make it jump when detached.
    auto clone = p->Clone();
    EXPECT_EQ(clone->Owner(), nullptr);
    ExpectNear(clone->Origin(), TVector3D{10, 1, 0}, 1e-12);
    ExpectNear(clone->Direction(), TVector3D{0, 1, 0}, 1e-12);
    EXPECT_EQ(clone->ModelId, -1);
}

TEST_F(PortTest, EveryLayoutKeepsItsSizeAndReadsBack) {
    struct Row {
        int version;
        int size;
        bool attributes;  // the layout holds them
        bool aux;         // the auxiliary axis is stored
    };
    // The sizes leave out the attribute list, whose length depends on its content and is added per
    // version below.
    const Row rows[] = {{0, 200, true, true},
                        {11, 200, true, true},
                        {9, 199, false, true},
                        {5, 179, false, false},
                        {1, 307, false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE("version " + std::to_string(r.version));
        auto p = TPLPort::Create3("Штуцер", true, {1, 2, 3}, {0, 1, 0}, {0, 0, 1}, ptVector);
        p->PortScheme = 4;
        p->ModelId = 99;
        p->AddAttribute("DN", TVariant(50), TVariant("мм"), false);
        const std::vector<std::uint8_t> b = Written(*p, r.version);
        const int attrs = r.attributes ? p->UserAttributes()->GetSize(r.version) : 0;
        EXPECT_EQ(static_cast<int>(b.size()), r.size + attrs);
        // GetSize must predict exactly what the writer produces for the same version, attributes
        // included.
        EXPECT_EQ(p->GetSize(r.version), static_cast<int>(b.size()));
        auto back = ReadBack<TPLPort>(b, r.version);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Name(), "Штуцер");
        EXPECT_EQ(back->PortScheme, 4);
        EXPECT_EQ(back->ModelId, 99);
        ExpectNear(back->Origin(), TVector3D{1, 2, 3});
        ExpectNear(back->Direction(), TVector3D{0, 1, 0});
        // Where the layout does not store the auxiliary axis, its value is not compared with the
        // one given at creation.
        if (r.aux) ExpectNear(back->AuxDirection(), TVector3D{0, 0, 1});
        if (r.version != 1)  // version 1 keeps the constructor's X and Y
            ExpectNear(back->YDirection(), Vec3DCross(back->Direction(), back->AuxDirection()), 1e-12);
        EXPECT_EQ(back->UserAttributesExists(), r.attributes);
        if (r.attributes) {
            ASSERT_EQ(back->UserAttributes()->Count(), 1);
            // The attribute was added as "DN" and is found as "dn", so the lookup ignores case.
            EXPECT_EQ(back->UserAttributes()->AttrByName("dn")->Value(), TVariant("мм"));
        }
    }
    EXPECT_TRUE(messages.Sizes.empty());
}

TEST_F(PortTest, OldRecordsWithoutADirectionArePointPortsAndTurnsAreNoConnectors) {
    // The given auxiliary axis (1, 0, 0) does not survive: without a direction the port reads back
    // with the default point frame.
    auto p = TPLPort::Create3("P", true, {}, {0, 0, 0}, {1, 0, 0}, ptPoint);
    auto back = ReadBack<TPLPort>(Written(*p, 4), 4);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->PortType, ptPoint);
    ExpectNear(back->AuxDirection(), TVector3D{0, 0, 1});
    ExpectNear(back->YDirection(), TVector3D{0, -1, 0});
    ExpectNear(back->Direction(), TVector3D{1, 0, 0});

    // The connector flag is passed as true, yet a turn port must read back with it false.
    auto t = TPLPort::Create3("T", true, {}, {1, 0, 0}, {0, 1, 0}, ptTurn);
    back = ReadBack<TPLPort>(Written(*t));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->PortType, ptTurn);
    EXPECT_FALSE(back->IsConnector);
}

TEST_F(PortTest, DamagedPortRecordsAreRefused) {
    auto p = TPLPort::Create3("P", true, {}, {1, 0, 0}, {0, 1, 0}, ptVector);
    p->AddAttribute("A", TVariant(1), TVariant(2), false);
    const std::vector<std::uint8_t> good = Written(*p);
    std::vector<std::uint8_t> type = good;
    type[98 + 16 + 4 + 72] = 9;  // the port type
    std::vector<std::uint8_t> cut(good.begin(), good.end() - 3);
    // The size field at offset 12 is set to the shortened length. Otherwise the record could be
    // refused for a wrong size before the attribute list is reached.
    const std::int32_t size = static_cast<std::int32_t>(cut.size());
    std::memcpy(&cut[12], &size, 4);  // the attribute list runs past the record
    for (const auto* b : {&type, &cut}) {
        TMemoryStream s(*b);
        EXPECT_EQ(ReadElement(s, 0, nullptr), nullptr);
    }
    // Two damaged records, two messages: each refusal returns null and is also reported.
    EXPECT_EQ(messages.Records.size(), 2u);
}

TEST_F(PortTest, PidPortRecordIsByteExact) {
    TPPIDPort p(pptPiping, "Вход", {1, 2, 3}, {0, 2, 0});
    p.ShowVector = true;
    p.ModelId = 5;
    const std::vector<std::uint8_t> b = Written(p);
    ASSERT_EQ(b.size(), 166u);
    Bytes tail;
    // After the 98 leading bytes come 68 more: 4 + 1 + 11 = 16 for the name, 2 x 24 for the
    // vectors and 4 single bytes, which makes 166. The direction is written as given, with length
    // 2.
    tail.text("\xC2\xF5\xEE\xE4", 4).u8(0).text("", 11).v3d(1, 2, 3).v3d(0, 2, 0).u8(pptPiping).u8(0).u8(0).u8(0);
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 98, b.end()), tail.b);
    auto back = ReadBack<TPPIDPort>(b);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Name(), "Вход");
    EXPECT_EQ(back->PortType, pptPiping);
    ExpectNear(back->LocalDirection(), TVector3D{0, 2, 0});
    // ShowVector and ModelId were set to true and 5 before writing. They return as false and 0
    // because the record does not carry them.
    EXPECT_FALSE(back->ShowVector);
    EXPECT_EQ(back->ModelId, 0);

    TPPIDPort longName(pptAux, "ABCDEFGHIJKLMNOPQRST", {}, {1, 0, 0});
    back = ReadBack<TPPIDPort>(Written(longName));
    ASSERT_TRUE(back);
    // The name field holds 16 bytes, so a name of 20 letters comes back as its first 16.
    EXPECT_EQ(back->Name(), "ABCDEFGHIJKLMNOP");
}

TEST_F(PortTest, PidPortTransforms) {
    TPPIDPort p(pptSignal, "S", {1, 0, 0}, {1, 0, 0});
    // A translation moves the origin but must leave the direction alone, since that is a vector
    // and not a point.
    p.Transform(MatTranslation({0, 5, 0}), false);
    ExpectNear(p.LocalOrigin(), TVector3D{1, 5, 0});
    ExpectNear(p.LocalDirection(), TVector3D{1, 0, 0});
    p.Rotate(Pi / 2, ZAxis3F, {0, 0, 0}, false);
    // A quarter turn about Z maps (x, y) to (-y, x), so (1, 5) becomes (-5, 1).
    ExpectNear(p.LocalOrigin(), TVector3D{-5, 1, 0}, 1e-12);
    ExpectNear(p.LocalDirection(), TVector3D{0, 1, 0}, 1e-12);
    p.SetIsModified(false);
    // The values replace the placement instead of adding to it: the origin becomes (1, 2, 3), not
    // (-4, 3, 3), and the angle is in degrees. A further quarter turn would have given the
    // direction (-1, 0, 0). The modified flag stays clear.
    p.SetTransform(1, 2, 3, 0, 0, 90);
    EXPECT_FALSE(p.IsModified());
    ExpectNear(p.LocalDirection(), TVector3D{0, 1, 0}, 1e-12);
    ExpectNear(p.LocalOrigin(), TVector3D{1, 2, 3});
}

}  // namespace
}  // namespace cvp
