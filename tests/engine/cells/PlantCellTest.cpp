// Plant and equipment cells: attributes, parameters and flags in the record, identifiers,
// copies, the port and nozzle lists, picking by ray and orientation by port.
#include "CellsTestSupport.h"
#include "engine/elements/PLHandle.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "tests/support/EngineExpect.h"

namespace cvp {
namespace {

using test::ExpectNear;
using test::ReadBack;
using test::Written;

// Follows plant cells from their record to picking and orientation, using two samples: a linear
// run, whose ports 0 and 1 are the ends of its axis, and a nozzle cell, known by its CLASS
// attribute. Port and nozzle lists refer to parts of the tree, so copying and deleting have to
// keep them in step.
class PlantCellTest : public test::CellsTest {
protected:
    // A linear run along X with ports at x = 0 and x = 10, pointing outwards.
    std::unique_ptr<TKM3TCell> Run(const TVector3D& at = {}) {
        auto c = std::make_unique<TKM3TCell>("Труба", at);
        c->IsLinear = true;
        c->Routable = true;
        c->AddSubElement(VectorPort("A", {0, 0, 0}, {-1, 0, 0}), true);
        c->AddSubElement(VectorPort("B", {10, 0, 0}, {1, 0, 0}), true);
        return c;
    }
    // The key is the same for each nozzle and the value is left to the test, because the value is
    // what decides whether the cell is listed.
    static std::unique_ptr<TKM3TCell> Nozzle(const std::string& name, const char* value) {
        auto n = std::make_unique<TKM3TCell>(name, TVector3D{});
        n->Attributes().AddAttribute("CLASS", TVariant("PIPING_NOZZLE"), TVariant(value), true);
        return n;
    }
};

TEST_F(PlantCellTest, RecordKeepsAttributesParametersAndFlagsByVersion) {
    struct Row {
        int version;
        bool flags, params;
    };
    // Version 9 and the current layout 0 keep flags and parameters, 8 loses the parameters, 5 the
    // flags too. Attributes, the model ID and the update request survive in all four.
    const Row rows[] = {{0, true, true}, {9, true, true}, {8, true, false}, {5, false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE("version " + std::to_string(r.version));
        auto c = Run({1, 2, 3});
        c->Attributes().AddAttribute("CLASS", TVariant(12), TVariant("Труба"), true);
        c->Attributes().AddAttribute("CATEGORY", TVariant(3), TVariant(), true);
        c->ModelID = 4711;
        c->SetNeedModelUpdate(true);
        c->NonScript = true;
        c->Mirrored = true;
        // The size is asked for before the parameter is added, so a value remembered from this
        // call would be caught below.
        EXPECT_EQ(c->GetSize(r.version), static_cast<int>(Written(*c, r.version).size()));
        c->Params().AddAttribute("DN", TVariant(100), TVariant(), true);  // the size follows the new list
        const std::vector<std::uint8_t> b = Written(*c, r.version);
        EXPECT_EQ(c->GetSize(r.version), static_cast<int>(b.size()));
        auto back = ReadBack<TKM3TCell>(b, r.version);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Attributes().Count(), 2);
        EXPECT_EQ(back->ModelID, 4711);
        EXPECT_TRUE(back->NeedModelUpdate());
        EXPECT_EQ(back->NonScript, r.flags);
        EXPECT_EQ(back->Mirrored, r.flags);
        EXPECT_EQ(back->Params().Count(), r.params ? 1 : 0);
        // AssignIDs is not called here, so reading has to derive both identifiers from the integer
        // keys.
        EXPECT_EQ(back->ClassId, 12);
        EXPECT_EQ(back->CategoryId, 3);
        EXPECT_EQ(back->PortsCount(), 0);  // until the graphics are generated
    }
    // Without parameters the flag is 0 and no list follows.
    auto c = Run();
    const std::vector<std::uint8_t> b = Written(*c);
    EXPECT_EQ(b.back(), 0);
    EXPECT_TRUE(messages.Sizes.empty());
}

TEST_F(PlantCellTest, IdentifiersComeFromIntegerKeys) {
    struct Row {
        const char* name;
        TVariant classKey, categoryKey;
        int classId, categoryId;
    };
    // Attribute names match in any letter case, but a key counts just when it is an integer that
    // fits 32 bits. The text "7" is not converted, and 1 << 40, whose low 32 bits are zero, must
    // give -1 and not a truncated 0.
    const Row rows[] = {{"lower-case name, integer keys", TVariant(7), TVariant(8), 7, 8},
                        {"text keys", TVariant("7"), TVariant("x"), -1, -1},
                        {"a key past 32 bits", TVariant(std::int64_t{1} << 40), TVariant(2), -1, 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TKM3TCell c;
        c.Attributes().AddAttribute("class", r.classKey, TVariant(), true);
        c.Attributes().AddAttribute("Category", r.categoryKey, TVariant(), true);
        c.AssignIDs();
        EXPECT_EQ(c.ClassId, r.classId);
        EXPECT_EQ(c.CategoryId, r.categoryId);
    }
}

TEST_F(PlantCellTest, CopiesListTheirOwnPortsAndMirrorToggles) {
    auto c = Run();
    c->ModelID = 5;
    c->Params().AddAttribute("DN", TVariant(1), TVariant(), true);
    auto copy = std::unique_ptr<TKM3TCell>(static_cast<TKM3TCell*>(c->CopyElement().release()));
    ASSERT_EQ(copy->PortsCount(), 2);
    // The copy has to list its own ports; a list copied by pointer would still name those of the
    // original.
    EXPECT_EQ(copy->GetPort(0)->Owner(), copy.get());
    EXPECT_NE(copy->GetPort(0), c->GetPort(0));
    EXPECT_EQ(copy->ModelID, 0);
    EXPECT_TRUE(copy->IsLinear);
    EXPECT_EQ(copy->Params().Count(), 1);
    // The second kind of copy leaves the parameters out but still lists both ports.
    auto copy2 = std::unique_ptr<TKM3TCell>(static_cast<TKM3TCell*>(c->CopyElement2().release()));
    EXPECT_EQ(copy2->Params().Count(), 0);
    EXPECT_EQ(copy2->PortsCount(), 2);

    c->Mirror({}, {1, 0, 0}, false);
    EXPECT_TRUE(c->Mirrored);
    // A second reflection in the same plane undoes the first, so the flag flips back instead of
    // staying set.
    c->Mirror({}, {1, 0, 0}, false);
    EXPECT_FALSE(c->Mirrored);
}

TEST_F(PlantCellTest, MarkingModifiedAsksForAModelUpdate) {
    TKM3TCell c;
    EXPECT_FALSE(c.NeedModelUpdate());
    c.SetIsModified(false);
    EXPECT_FALSE(c.NeedModelUpdate());
    c.SetIsModified(true);
    EXPECT_TRUE(c.NeedModelUpdate());
}

TEST_F(PlantCellTest, NearestPortsByPointAndRay) {
    TKM3TCell c("C", {});
    c.AddSubElement(VectorPort("A", {0, 0, 5}, {1, 0, 0}), true);
    c.AddSubElement(VectorPort("B", {0, 0, -5}, {1, 0, 0}), true);
    c.AddSubElement(VectorPort("C", {3, 0, 0}, {1, 0, 0}), true);
    // d goes in as -1 and comes back as the distance to the port found: from (3, 1, 0) to C at (3,
    // 0, 0) that is 1.
    double d = -1;
    EXPECT_EQ(c.GetNearestPort({3, 1, 0}, 1e-7, d), c.GetPort(2));
    EXPECT_DOUBLE_EQ(d, 1);
    // A and B lie on the ray; B is nearer the viewer looking down -Z... from +Z: A first.
    d = -1;
    // A and B are both at distance 0 from the ray, so the order along it decides: from z = 100, A
    // is 95 away and B 105. From z = -100 it is the other way round.
    EXPECT_EQ(c.GetNearestPort2({0, 0, 100}, {0, 0, -1}, 1e-7, d), c.GetPort(0));
    d = -1;
    EXPECT_EQ(c.GetNearestPort2({0, 0, -100}, {0, 0, 1}, 1e-7, d), c.GetPort(1));
    EXPECT_DOUBLE_EQ(d, 0);
    TKM3TCell none;
    // Without ports the result is null and d keeps the caller's value.
    d = 3;
    EXPECT_EQ(none.GetNearestPort2({}, {0, 0, 1}, 1e-7, d), nullptr);
    EXPECT_EQ(d, 3);
}

TEST_F(PlantCellTest, RunsArePickedAlongTheirAxis) {
    auto run = Run();
    TVector3D np;
    // The ray crosses the middle of the segment: the nearer port and the crossing point.
    EXPECT_EQ(run->GetNearestPort3({4, 0, 10}, {0, 0, -1}, 1e-7, np, 0.1), run->GetPort(0));
    // The crossing is 4 from A and 6 from B, so A is nearer. Both exceed a tenth of the length, 1,
    // so the crossing point is not moved to a port.
    ExpectNear(np, TVector3D{4, 0, 0}, 1e-12);
    EXPECT_EQ(run->GetNearestPort3({9.5, 0, 10}, {0, 0, -1}, 1e-7, np, 0.1), run->GetPort(1));
    ExpectNear(np, TVector3D{10, 0, 0});  // within a tenth of the length: the port itself

    TPLPort* nprt = nullptr;
    // A run's axis goes on past its ends: x = 14 and x = -3 are kept, each with the port at its
    // own end.
    ExpectNear(run->GetNearestAxePoint({14, 0, 10}, {0, 0, -1}, 1e-7, nprt), TVector3D{14, 0, 0}, 1e-12);
    EXPECT_EQ(nprt, run->GetPort(1));
    ExpectNear(run->GetNearestAxePoint({-3, 0, 10}, {0, 0, -1}, 1e-7, nprt), TVector3D{-3, 0, 0}, 1e-12);
    EXPECT_EQ(nprt, run->GetPort(0));

    // A rigid cell's vector port: the axis runs inwards only, outside gives the port itself.
    TKM3TCell rigid("R", {});
    rigid.AddSubElement(VectorPort("V", {0, 0, 0}, {1, 0, 0}), true);
    // The port points along +X, so x = 5 is outside and is pulled back to the port, while x = -5
    // lies inwards and stays.
    ExpectNear(rigid.GetNearestAxePoint({5, 0, 10}, {0, 0, -1}, 1e-7, nprt), TVector3D{0, 0, 0}, 1e-12);
    ExpectNear(rigid.GetNearestAxePoint({-5, 0, 10}, {0, 0, -1}, 1e-7, nprt), TVector3D{-5, 0, 0}, 1e-12);
}

TEST_F(PlantCellTest, OrientingByAPortFacesTheTargetPort) {
    auto target = Run({20, 0, 0});  // port B points along +X at (30, 0, 0)
    TKM3TCell c("C", {});
    c.AddSubElement(TPLPort::Create3("In", true, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, ptVector), true);
    // The port points along local Y and the target along +X, so the turn has to take the cell's Y
    // to -X.
    c.OrientByPort(c.GetPort(0), target->GetPort(1));
    // The port's direction now points against the target's.
    ExpectNear(c.GetPort(0)->GlobalDirection(), TVector3D{-1, 0, 0}, 1e-12);
    ExpectNear(MatMultiply(c.CellMatrix(), c.InvCellMatrix()), IdentityMatrix, 1e-12);
    // With no port to go by, the earlier turn is dropped and the matrix returns to identity.
    c.OrientByPort(nullptr, target->GetPort(1));
    ExpectNear(c.CellMatrix(), IdentityMatrix);
}

// An axial port turns the cell by its auxiliary direction: that one comes to point against the
// target's direction, and the port's own direction along the target's auxiliary one.
TEST_F(PlantCellTest, OrientingByAnAxialPortTurnsItsAuxiliaryDirection) {
    auto target = Run({20, 0, 0});
    TKM3TCell c("C", {});
    // The vectors are those of the vector port above; the type alone makes the auxiliary (0, 0,
    // 1), and not the direction (0, 1, 0), face the target.
    c.AddSubElement(TPLPort::Create3("In", true, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, ptAxial), true);
    c.OrientByPort(c.GetPort(0), target->GetPort(1));
    ExpectNear(c.GetPort(0)->GlobalAuxDirection(), TVector3D{-1, 0, 0}, 1e-12);
    ExpectNear(c.GetPort(0)->GlobalDirection(), target->GetPort(1)->GlobalAuxDirection(), 1e-12);
    ExpectNear(MatMultiply(c.CellMatrix(), c.InvCellMatrix()), IdentityMatrix, 1e-12);
}

TEST_F(PlantCellTest, GripsOfRunsAndRigidCells) {
    auto run = Run();
    run->Rotatably = true;
    std::vector<std::unique_ptr<TPLHandle>> hl;
    run->GetHandles(hl);
    std::vector<std::string> names;
    for (const auto& h : hl) names.push_back(h->Name());
    // Grips follow the run from end to end: each port with its extension, and between them the
    // segment and its rotation. The segment's grip sits at the middle, x = 5.
    EXPECT_EQ(names, (std::vector<std::string>{"Порт 0", "Удлинение", "Сегмент 0", "Вращение", "Порт 1", "Удлинение"}));
    ExpectNear(hl[2]->Origin(), TVector3D{5, 0, 0});

    TKM3TCell rigid("R", {7, 0, 0});
    rigid.AddSubElement(TPLPort::Create3("T", false, {1, 0, 0}, {1, 0, 0}, {}, ptTurn), true);
    // Emptying the list keeps the run's grips out of the count. The first grip stands at the port,
    // 7 + 1 = 8, not at the cell's origin.
    hl.clear();
    rigid.GetHandles(hl);
    ASSERT_EQ(hl.size(), 4u);
    ExpectNear(hl[0]->Origin(), TVector3D{8, 0, 0});
}

TEST_F(PlantCellTest, EquipmentListsItsNozzlesInTreeOrder) {
    TKW3TCell e("Бак", {});
    e.AddSubElement(Nozzle("N1", "PIPING_NOZZLE"), true);
    auto sub = std::make_unique<TPLCell>("Sub", TVector3D{});
    // N3 lies below a plain cell and is still found, ahead of N2, because the walk goes into a
    // part before passing to the next. Its lower-case value matches too.
    sub->AddSubElement(Nozzle("N3", "piping_nozzle"), true);
    e.AddSubElement(std::move(sub), true);
    e.AddSubElement(Nozzle("N2", "PIPING_NOZZLE"), true);
    auto keyOnly = std::make_unique<TKM3TCell>("K", TVector3D{});
    keyOnly->Attributes().AddAttribute("CLASS", TVariant("PIPING_NOZZLE"), TVariant("OTHER"), true);
    e.AddSubElement(std::move(keyOnly), true);
    e.GenerateGraphics();
    ASSERT_EQ(e.NozzlesCount(), 3);
    EXPECT_EQ(e.GetNozzle(0)->CellName(), "N1");
    EXPECT_EQ(e.GetNozzle(1)->CellName(), "N3");
    EXPECT_EQ(e.GetNozzle(2)->CellName(), "N2");
    // An index past the end gives null, names match in any letter case, and a nozzle already
    // listed is refused with -1.
    EXPECT_EQ(e.GetNozzle(3), nullptr);
    EXPECT_EQ(e.GetNozzleByName("n2"), e.GetNozzle(2));
    EXPECT_EQ(e.AddNozzle(e.GetNozzle(0)), -1);
    EXPECT_EQ(e.NozzlesCount(), 3);
}

TEST_F(PlantCellTest, DeletingANozzleOfNestedEquipmentLeavesBothLists) {
    TKW3TCell outer("O", {});
    auto inner = std::make_unique<TKW3TCell>("I", TVector3D{});
    TKW3TCell* in = inner.get();
    outer.AddSubElement(std::move(inner), true);
    auto n = Nozzle("N", "PIPING_NOZZLE");
    TKM3TCell* np = n.get();
    in->AddSubElement(std::move(n), true);
    outer.GenerateGraphics();
    ASSERT_EQ(outer.NozzlesCount(), 1);
    ASSERT_EQ(in->NozzlesCount(), 1);
    // The nozzle is in both lists but is deleted through the inner equipment; the outer list has
    // to drop it too, or it would name a cell no longer in its tree.
    EXPECT_TRUE(in->DeleteSubElement(np));
    EXPECT_EQ(in->NozzlesCount(), 0);
    EXPECT_EQ(outer.NozzlesCount(), 0);
}

}  // namespace
}  // namespace cvp
