// The cell element: record layouts, placement and transforms, ranges, port registration and
// the group reader.
#include "CellsTestSupport.h"
#include "engine/elements/ElementTree.h"
#include "engine/elements/PLHandle.h"
#include "engine/elements/PLLine.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "tests/engine/elements/RecordBytes.h"
#include "tests/support/EngineExpect.h"

#include <cmath>
#include <cstring>

namespace cvp {
namespace {

using test::Bytes;
using test::ExpectNear;
using test::ReadBack;
using test::Written;

// Takes one cell through writing and reading its record, moving it, and nesting it. The shared
// sample is turned, so mixing up local and world axes changes the numbers. A placement may sit in
// the cell's origin and matrix or in its parts' vertices, so the tests compare points sent through
// the model matrix.
class CellTest : public test::CellsTest {
protected:
    // A cell turned 90 degrees about Z at (10, 0, 0) holding a line from (1, 0, 0) to (2, 0, 0).
    std::unique_ptr<TPLCell> TurnedCell() {
        auto c = std::make_unique<TPLCell>("Блок", TVector3D{10, 0, 0});
        // The line goes in before the turn, so its vertices stay local. The turn is about the
        // cell's own origin, which stays put: local (1, 0, 0) becomes (0, 1, 0) and lands at (10,
        // 1, 0).
        c->AddSubElement(std::make_unique<TPLLine>(TVector3D{1, 0, 0}, TVector3D{2, 0, 0}), true);
        c->Rotate(Pi / 2, ZAxis3F, {10, 0, 0}, false);
        return c;
    }
    static TVector3D World(const TPLCell& c, const TVector3D& local) {
        return MatTransformPoint(c.GetModelMatrix(), local);
    }
};

TEST_F(CellTest, RecordOfTheCurrentLayoutIsByteExact) {
    TPLCell c("Ab", {1, 2, 3});
    c.SetCellDesc("Опис");
    const std::vector<std::uint8_t> b = Written(c);
    // In order: 98 bytes of common header, a 16-bit zero, the name's length and 2 letters, the
    // description's length and 4 letters, three doubles of origin, sixteen of matrix; 262 bytes in
    // all.
    ASSERT_EQ(b.size(), 98u + 2 + 2 + 2 + 2 + 4 + 24 + 128);
    EXPECT_EQ(c.GetSize(0), static_cast<int>(b.size()));
    const double range[6] = {};
    Bytes want;
    want.common(0, etCell, static_cast<std::int32_t>(b.size()), range).u16(0);
    want.u16(2).text("Ab", 2).u16(4).text("\xCE\xEF\xE8\xF1", 4).v3d(1, 2, 3);
    for (double v : IdentityMatrix.m) want.f64(v);
    EXPECT_EQ(b, want.b);
    EXPECT_TRUE(messages.Sizes.empty());
}

TEST_F(CellTest, EveryLayoutReadsBackWhatWasWritten) {
    struct Row {
        int version;
        std::string name;  // as read back
    };
    // Version 0 is the current layout, not the oldest: like 12 it keeps all 18 characters of the
    // name, while 1, 2, 3 and 7 keep 16.
    const Row rows[] = {{0, "Длинное имя ячейки"}, {1, "Длинное имя ячей"}, {2, "Длинное имя ячей"},
                        {3, "Длинное имя ячей"},   {7, "Длинное имя ячей"}, {12, "Длинное имя ячейки"}};
    for (const Row& r : rows) {
        SCOPED_TRACE("version " + std::to_string(r.version));
        auto c = TurnedCell();
        c->SetCellName("Длинное имя ячейки");
        c->SetCellDesc("описание");
        c->HashCode = 77;
        const std::vector<std::uint8_t> b = Written(*c, r.version);
        EXPECT_EQ(c->GetSize(r.version), static_cast<int>(b.size()));
        auto back = ReadBack<TPLCell>(b, r.version);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->CellName(), r.name);
        EXPECT_EQ(back->CellDesc(), "описание");
        ExpectNear(back->GlobalOrigin(), c->GlobalOrigin());
        ExpectNear(back->CellMatrix(), c->CellMatrix());
        // Of these layouts just version 3 carries the hash; the others read it as 0.
        EXPECT_EQ(back->HashCode, r.version == 3 ? 77 : 0);
    }
    EXPECT_TRUE(messages.Sizes.empty());
}

TEST_F(CellTest, StoredTranslationMovesIntoTheOriginAndBadOriginsBecomeZero) {
    TPLCell c("", {1, 1, 1});
    TMatrix4x4D m = IdentityMatrix;
    // Elements 12 to 14 hold the matrix's translation. Reading moves it into the origin, (1, 1, 1)
    // + (5, 0, -2) = (6, 1, -1), and takes it out of the matrix, so it is not applied twice.
    m[12] = 5;
    m[14] = -2;
    c.AssignTransformation({1, 1, 1}, m);
    auto back = ReadBack<TPLCell>(Written(c));
    ASSERT_TRUE(back);
    ExpectNear(back->GlobalOrigin(), TVector3D{6, 1, -1});
    ExpectNear(back->CellMatrix(), IdentityMatrix);
    ExpectNear(back->InvCellMatrix(), IdentityMatrix);

    std::vector<std::uint8_t> b = Written(c);
    const double nan = std::nan("");
    // The last 152 bytes are the origin (24) and the matrix (128), so this hits the origin's x.
    // The NaN reads as 0, and the matrix's translation is then added: 0 + 5 = 5.
    std::memcpy(&b[b.size() - 128 - 24], &nan, 8);  // FGO.x
    back = ReadBack<TPLCell>(b);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GlobalOrigin().x, 5);
}

TEST_F(CellTest, DamagedRecordsAreRefused) {
    TPLCell c("Name", {});
    c.SetCellDesc("Description");
    const std::vector<std::uint8_t> good = Written(c);
    struct Row {
        const char* what;
        std::size_t at;  // byte offset to overwrite with a 16-bit value
        std::uint16_t value;
    };
    // Offsets of the two length fields; the description's comes after the name's own 2 bytes and
    // the 4 letters of "Name". Both false lengths exceed the whole record of 271 bytes.
    const std::size_t name = 98 + 2, desc = name + 2 + 4;
    const Row rows[] = {{"name past the record", name, 60000}, {"description past the record", desc, 400}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<std::uint8_t> b = good;
        std::memcpy(&b[r.at], &r.value, 2);
        TMemoryStream s(b);
        EXPECT_EQ(ReadElement(s, 0, nullptr), nullptr);
    }
    // The size stored at offset 12 is lowered with the cut, so header and stream agree and the
    // refusal has to come from the matrix running out of bytes.
    std::vector<std::uint8_t> cut(good.begin(), good.end() - 10);
    const std::int32_t size = static_cast<std::int32_t>(cut.size());
    std::memcpy(&cut[12], &size, 4);
    TMemoryStream s(cut);
    EXPECT_EQ(ReadElement(s, 0, nullptr), nullptr);
    EXPECT_EQ(messages.Records.size(), 3u);
}

TEST_F(CellTest, PlacementCarriesLocalPointsAndTinyMovesChangeNothing) {
    auto c = TurnedCell();
    ExpectNear(World(*c, {1, 0, 0}), TVector3D{10, 1, 0}, 1e-12);
    ExpectNear(c->GetSubElement(0)->RecalcVertex3D({2, 0, 0}, nullptr), TVector3D{10, 2, 0}, 1e-12);
    ExpectNear(c->Range(), TRange3D{10, 1, 0, 10, 2, 0}, 1e-12);
    ExpectNear(MatMultiply(c->CellMatrix(), c->InvCellMatrix()), IdentityMatrix, 1e-12);
    ExpectNear(c->AxeX(), TVector3D{0, 1, 0}, 1e-12);

    auto owner = std::make_unique<TPLCell>();
    TPLCell* inner = c.get();
    owner->AddSubElement(std::move(c), true);
    // Building the tree may have marked both cells; with the flags cleared, a mark seen below
    // comes from the moves themselves.
    inner->SetIsModified(false);
    owner->SetIsModified(false);
    inner->Translate({5e-8, 0, 0}, false);
    // The turn is about the world origin, 10 units from the cell, and would shift it by 5e-7; it
    // still has to count as no change.
    inner->Rotate(5e-8, ZAxis3F, {}, false);
    inner->SetGlobalOrigin(inner->GlobalOrigin());
    EXPECT_FALSE(inner->IsModified());
    EXPECT_FALSE(owner->IsModified());
    inner->Translate({0, 0, 1}, false);
    EXPECT_TRUE(owner->IsModified());
    ExpectNear(inner->GlobalOrigin(), TVector3D{10, 0, 1});
}

TEST_F(CellTest, MirrorBakesTheMatrixIntoTheParts) {
    auto c = TurnedCell();
    const TVector3D before = World(*c, {2, 0, 0});  // (10, 2, 0)
    // The plane x = 0 takes (10, 2, 0) to (-10, 2, 0). As the matrix ends up as identity, both the
    // old turn and the reflection have to sit in the line's vertices, whose end becomes local (0,
    // 2, 0).
    c->Mirror({0, 0, 0}, {1, 0, 0}, false);
    ExpectNear(c->CellMatrix(), IdentityMatrix);
    ExpectNear(c->GlobalOrigin(), TVector3D{-10, 0, 0});
    auto* line = static_cast<TPLLine*>(c->GetSubElement(0));
    ExpectNear(World(*c, line->LineGeometry()->GetVertex(1)), TVector3D{-before.x, before.y, before.z}, 1e-12);
    ExpectNear(c->Range(), TRange3D{-10, 1, 0, -10, 2, 0}, 1e-12);
}

// A scale about a point moves every point p of the cell to point + f (p - point), whatever
// the cell's turn, and the range follows the content.
TEST_F(CellTest, ScaleAboutAPointScalesTheContentWhereItIs) {
    auto c = TurnedCell();
    c->ScaleUniform(2, {0, 0, 0}, false);
    auto* line = static_cast<TPLLine*>(c->GetSubElement(0));
    ExpectNear(World(*c, line->LineGeometry()->GetVertex(0)), TVector3D{20, 2, 0}, 1e-12);
    ExpectNear(World(*c, line->LineGeometry()->GetVertex(1)), TVector3D{20, 4, 0}, 1e-12);
    ExpectNear(c->Range(), TRange3D{20, 2, 0, 20, 4, 0}, 1e-12);

    auto d = TurnedCell();
    // Locally the line runs along X, so a factor of 3 on the local Y axis would leave its end at
    // (10, 2, 0). Applied in the world it gives 3 * 2 = 6.
    d->Scale(1, 3, 1, {10, 0, 0}, false);  // along the world Y axis, where the turned line lies
    line = static_cast<TPLLine*>(d->GetSubElement(0));
    ExpectNear(World(*d, line->LineGeometry()->GetVertex(1)), TVector3D{10, 6, 0}, 1e-12);
    ExpectNear(d->GlobalOrigin(), TVector3D{10, 0, 0});
}

TEST_F(CellTest, RangesForAViewAndOfHiddenParts) {
    auto c = TurnedCell();
    TRange3D r;
    ASSERT_TRUE(c->CalcElementRange(MatTranslation({0, 0, 5}), 0xFFFF, r));
    ExpectNear(r, TRange3D{10, 1, 5, 10, 2, 5}, 1e-12);

    // With its one part hidden the cell still reports a range, shrunk to the point of its origin.
    c->GetSubElement(0)->SetIsVisible(false);
    ASSERT_TRUE(c->CalcElementRange(MatTranslation({0, 0, 5}), 0xFFFF, r));
    ExpectNear(r, TRange3D{10, 0, 5, 10, 0, 5});
    c->RecalcRange();
    ExpectNear(c->Range(), TRange3D{10, 0, 0, 10, 0, 0});

    // Having no parts at all is a different case from having hidden ones: the old range is left as
    // it was.
    TPLCell empty;
    empty.ElementHeaderRef().Range = {1, 2, 3, 4, 5, 6};
    empty.RecalcRange();
    EXPECT_EQ(empty.Range(), (TRange3D{1, 2, 3, 4, 5, 6}));
}

TEST_F(CellTest, GripsSitAtTheOriginAlongTheCellAxes) {
    auto c = TurnedCell();
    std::vector<std::unique_ptr<TPLHandle>> hl;
    c->GetHandles(hl);
    ASSERT_EQ(hl.size(), 4u);
    EXPECT_EQ(hl[0]->HandleType(), htOrigin);
    EXPECT_EQ(hl[0]->Name(), "Центр");
    EXPECT_EQ(hl[2]->Name(), "Поворот");
    ExpectNear(hl[0]->Origin(), TVector3D{10, 0, 0});
    ExpectNear(hl[0]->XAxe(), TVector3D{0, 1, 0}, 1e-12);
    ExpectNear(hl[1]->XAxe(), TVector3D{-1, 0, 0}, 1e-12);  // AxeY first
    EXPECT_EQ(hl[3]->HIndex(), 3);
}

TEST_F(CellTest, PortsRegisterOnceWithTheNearestPlantCellAndLeaveWithTheirTree) {
    TKM3TCell plant("Насос", {});
    auto middle = std::make_unique<TPLCell>("M", TVector3D{});
    auto inner = std::make_unique<TPLCell>("I", TVector3D{});
    TPLCell* innerPtr = inner.get();
    middle->AddSubElement(std::move(inner), true);
    TPLCell* middlePtr = middle.get();
    plant.AddSubElement(std::move(middle), true);

    auto port = VectorPort("P1", {1, 0, 0}, {1, 0, 0});
    TPLPort* p = port.get();
    // The port enters two plain cells below the plant cell, so registration has to climb past
    // both. Adding it again by hand leaves one entry.
    innerPtr->AddSubElement(std::move(port), true);
    EXPECT_EQ(plant.PortsCount(), 1);
    plant.AddPort(p);
    EXPECT_EQ(plant.PortsCount(), 1);
    EXPECT_EQ(plant.GetPortIndex(p), 0);

    // The port sits two levels down: taking the middle cell out drops it from the list.
    EXPECT_TRUE(plant.DeleteSubElement(middlePtr));
    EXPECT_EQ(plant.PortsCount(), 0);
    EXPECT_FALSE(plant.DeleteSubElement(middlePtr));
}

TEST_F(CellTest, GroupReaderRebuildsANestedCellWithItsPorts) {
    TKM3TCell plant("Насос", {1, 2, 3});
    plant.SetID(1);
    auto inner = std::make_unique<TPLCell>("I", TVector3D{0, 0, 1});
    inner->SetID(2);
    inner->SetComplexId(1);
    auto port = VectorPort("P1", {1, 0, 0}, {1, 0, 0});
    port->SetID(3);
    port->SetComplexId(2);
    inner->AddSubElement(std::move(port), true);
    plant.AddSubElement(std::move(inner), true);
    auto line = std::make_unique<TPLLine>(TVector3D{0, 0, 0}, TVector3D{0, 0, 4});
    line->SetID(4);
    line->SetComplexId(1);
    plant.AddSubElement(std::move(line), true);

    TMemoryStream s;
    WriteElementTree(plant, s);
    s.SetPosition(0);
    std::unique_ptr<TPLComplexElement> g = ReadElementFromStream(s, 0, nullptr, 0);
    auto* back = dynamic_cast<TKM3TCell*>(g.get());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Count(), 2);
    ASSERT_EQ(back->PortsCount(), 1);
    // Nested origins add up: (1, 2, 3) + (0, 0, 1) + (1, 0, 0) = (2, 2, 4).
    ExpectNear(back->GetPort(0)->GlobalOrigin(), TVector3D{2, 2, 4});
    ExpectNear(back->Range(), plant.Range());
}

}  // namespace
}  // namespace cvp
