// The transition and mesh elements beyond the all-kinds suite: the transition record byte by
// byte, its notifications and copies; the mesh record sizes, its range through the mesh
// matrix, transforms and their notifications, scale kept through save and undo images,
// copies with topology recognised anew, the owner chain, damaged mesh records, and the
// tolerances both kinds draw with.
#include <cmath>
#include <cstring>

#include "ElementTestSupport.h"
#include "MeshElementFixture.h"
#include "RecordBytes.h"
#include "engine/elements/PLMesh.h"
#include "engine/elements/PLPrism.h"
#include "engine/elements/PLTransitionElement.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/StreamUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "platform/gl/GLRecorder.h"
#include "tests/support/EngineExpect.h"

namespace cvp {
namespace {

using test::Bytes;
using test::ExpectNear;

// The length of axis c, which is its scale. Each axis takes four consecutive numbers, so axis 2 is
// m[8], m[9] and m[10]; the fourth is left out.
double AxisLength(const TMatrix4x4D& m, int c) { return std::hypot(m[4 * c], m[4 * c + 1], m[4 * c + 2]); }

TEST(TransitionElement, RecordIsByteExactAndKeepsItsAxesAsGiven) {
    // Both axes go in with length 2 and must come out so, in the element and in the record:
    // normalising them anywhere would change the bytes.
    auto t = TPLTransitionElement::Create1({1, 2, 3}, {0, 0, 2}, {2, 0, 0}, 4, 3, 2, 1.5, 5, 0.5, -0.25, true);
    ExpectNear(t->Z_Axe(), TVector3F{0, 0, 2});
    ExpectNear(t->X_Axe(), TVector3F{2, 0, 0});
    const auto bytes = test::Written(*t);
    // 98 common bytes, 24 for the origin, two axes of 12, seven doubles of 8 and the solid byte:
    // 98 + 105 = 203.
    ASSERT_EQ(bytes.size(), 203u);
    std::int32_t size = 0;
    std::memcpy(&size, bytes.data() + 12, 4);
    EXPECT_EQ(size, 203);
    // The X axis goes before the Z axis in the record, the reverse of the argument order of
    // Create1.
    auto data = Bytes().v3d(1, 2, 3).v3f(2, 0, 0).v3f(0, 0, 2).f64(4).f64(3).f64(2).f64(1.5).f64(5);
    data.f64(0.5).f64(-0.25).u8(1);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 98, bytes.end()), data.b);
    auto back = test::ReadBack<TPLTransitionElement>(bytes, 7);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Diameter2(), 1.5);
    EXPECT_EQ(back->DeltaY(), -0.25);
    EXPECT_TRUE(back->Solid());
}

TEST(TransitionElement, PropertiesNotifyAndSecondCopyIsNotBuilt) {
    test::TestGroup owner;
    auto made = TPLTransitionElement::Create1({0, 0, 0}, ZAxis3F, XAxis3F, 4, 2, 2, 1, 3, 0, 0.5, true);
    // The raw pointer stays good after the move below, because the owner then holds the element.
    TPLTransitionElement* t = made.get();
    owner.AddSubElement(std::move(made), false);
    const std::size_t faces = t->Transition()->GFaces().size();
    ASSERT_GT(faces, 0u);
    (void)test::Written(owner);
    (void)test::Written(*t);
    // The two writes above cleared the modified marks, so a mark seen now comes from this setter.
    // 0.5 is the value the element was created with.
    t->SetDeltaY(0.5);
    EXPECT_TRUE(t->IsModified());
    EXPECT_TRUE(owner.IsModified()) << "an unchanged value still notifies";
    t->SetHeight(6);
    EXPECT_NEAR(t->Range().Zmax, 6, 1e-9);

    auto copy = t->CopyElement2();
    auto* c = dynamic_cast<TPLTransitionElement*>(copy.get());
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->Transition()->GFaces().empty()) << "no topology until the next rebuild";
    EXPECT_EQ(c->Height(), 6);
    ExpectNear(c->Range(), t->Range(), 1e-12);
    c->Transition()->Rebuild();
    // The faces were counted at height 3; the number still holds at 6 because a new height moves
    // faces but adds none.
    EXPECT_EQ(c->Transition()->GFaces().size(), faces);
}

// One part of three vertices, three normals and three simple index words, without wire data.
std::unique_ptr<TPLMesh> Triangle() {
    auto m = std::make_unique<TPLMesh>();
    m->Mesh()->AddMesh(test::Part({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, false, {0, 0, 1, 0, 0, 1, 0, 0, 1}));
    m->OnChange(nullptr);
    return m;
}

TEST(MeshElement, RecordSizesByVersion) {
    auto m = Triangle();
    test::RecordingMessages messages;
    // Version 14 takes four bytes more than 13 even for a mesh without topology, and version 0 is
    // sized like 14.
    EXPECT_EQ(test::Written(*m, 13).size(), 268u);
    EXPECT_EQ(m->GetSize(13), 268);
    EXPECT_EQ(test::Written(*m, 14).size(), 272u);
    EXPECT_EQ(m->GetSize(0), 272);

    // Read from version 13 without a topology, a cube written with 14 grows and checks out.
    auto cube = test::CubeMeshElement(true);
    const auto v13 = test::Written(*cube, 13);
    auto back = test::ReadBack<TPLMesh>(v13, 13);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->Mesh()->GFaces().empty());
    back->Mesh()->RecognizeTopology();
    // Four bytes is what version 14 adds without a topology, so it is the least growth to expect
    // here.
    EXPECT_GE(test::Written(*back, 14).size(), v13.size() + 4);
    EXPECT_TRUE(messages.Sizes.empty());
}

TEST(MeshElement, RangeFollowsTheMeshMatrixAndTransforms) {
    auto m = Triangle();
    m->Mesh()->SetOrigin({1, 0, 0});
    TMatrix4x4D twice = IdentityMatrix;
    twice[0] = twice[5] = twice[10] = 2;
    // The matrix has no translation, yet the mesh stays at its origin: the corner (1, 0, 0) lands
    // at x = 1 + 2 * 1 = 3.
    m->SetMeshMatrix(twice);
    ExpectNear(m->Range(), TRange3D{1, 0, 0, 3, 2, 0});

    test::TestGroup owner;
    TPLMesh* p = m.get();
    owner.AddSubElement(std::move(m), false);
    (void)test::Written(owner);
    (void)test::Written(*p);
    // Both marks were cleared by the writes above; without that, the check for no change would see
    // marks left from building the mesh.
    p->Translate({5e-8, 0, 0}, true);
    EXPECT_FALSE(p->IsModified()) << "a move below the tolerance changes nothing, even for the owner";
    p->Translate({0, 0, 1}, false);
    ExpectNear(p->Range(), TRange3D{1, 0, 1, 3, 2, 1});
    EXPECT_TRUE(owner.IsModified());

    // A quarter turn about (1, 0) takes the corner (3, 0) to (1, 2) and (1, 2) to (-1, 0), which
    // gives x from -1 to 1.
    p->Rotate(Pi / 2, ZAxis3F, {1, 0, 1}, false);
    ExpectNear(p->Range(), TRange3D{-1, 0, 1, 1, 2, 1}, 1e-9);
    // Scale takes the x factor for every direction.
    p->Scale(2, 3, 4, {1, 0, 1}, false);
    // About (1, 0, 1), x = -1 goes to 1 - 2 * 2 = -3 and y = 2 to 4; the y factor 3 would have
    // given 6.
    ExpectNear(p->Range(), TRange3D{-3, 0, 1, 1, 4, 1}, 1e-9);
    // The triangle is flat in z, so its range cannot show the z factor. The axis can: 2 becomes 4,
    // where the factor 4 would make it 8.
    EXPECT_NEAR(AxisLength(p->MeshMatrix(), 2), 4, 1e-12);

    TRange3D r;
    EXPECT_FALSE(p->CalcElementRange(IdentityMatrix, 2, r)) << "another aspect";
    // The element has aspect 1, and the matrix passed in applies on top of its own placement: z =
    // 1 + 10 = 11.
    ASSERT_TRUE(p->CalcElementRange(MatTranslation({0, 0, 10}), 1, r));
    EXPECT_NEAR(r.Zmin, 11, 1e-9);
}

// Undo and redo replay version-0 images: a scaled or mirrored mesh keeps its scale in both.
TEST(MeshElement, ScaleSurvivesSaveAndUndo) {
    auto m = test::CubeMeshElement(true);
    const auto before = test::Written(*m);
    m->ScaleUniform(1.5, {0, 0, 0}, false);
    m->Mirror({0, 0, 0}, {1, 0, 0}, false);
    const auto after = test::Written(*m);
    const TRange3D range = m->Range();
    const TMatrix4x4D mm = m->MeshMatrix();
    // The cube starts at scale 2, and 2 * 1.5 = 3; mirroring turns axes but keeps their lengths.
    EXPECT_NEAR(AxisLength(mm, 0), 3, 1e-6);

    auto saved = test::ReadBack<TPLMesh>(after);
    ASSERT_TRUE(saved);
    ExpectNear(saved->Range(), range, 1e-5);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(AxisLength(saved->MeshMatrix(), c), 3, 1e-6) << c;

    // Undo and redo read into the live element, so the stored scale must replace the current one,
    // 3 to 2 and back to 3, and never multiply into it.
    TMemoryStream undo(before);
    m->ReadFromStream(undo, 0);
    EXPECT_NEAR(AxisLength(m->MeshMatrix(), 0), 2, 1e-6);
    TMemoryStream redo(after);
    m->ReadFromStream(redo, 0);
    ExpectNear(m->Range(), range, 1e-5);
    EXPECT_NEAR(AxisLength(m->MeshMatrix(), 1), 3, 1e-6);
}

TEST(MeshElement, CopyRecognisesItsTopologyAnew) {
    auto m = test::CubeMeshElement(true);
    auto read = test::ReadBack<TPLMesh>(test::Written(*m));
    ASSERT_TRUE(read);
    // A reference into the mesh that was read, so that element must stay alive while the copy is
    // compared with it.
    const auto& faces = read->Mesh()->GFaces();
    ASSERT_FALSE(faces.empty());
    auto copy = read->CopyElement();
    auto* c = dynamic_cast<TPLMesh*>(copy.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Mesh()->GFaces().size(), faces.size());
    EXPECT_TRUE(c->Solid()) << "recognised: every edge has two sides";
    // The copy must own its faces; sharing them would tie it to the source's mesh.
    EXPECT_NE(c->Mesh()->GFaces()[0].get(), faces[0].get());
    // The source is a temporary and is gone after this statement, so the copy has to stand alone.
    // Having had no faces to recognise, it gets none.
    auto plain = test::CubeMeshElement(false)->CopyElement();
    EXPECT_TRUE(static_cast<TPLMesh&>(*plain).Mesh()->GFaces().empty());
}

TEST(MeshElement, OwnerChainAndRayPick) {
    auto m = test::CubeMeshElement(false);
    const TVector3D p = m->RecalcVertex3D({1, 0, 0}, nullptr);
    // The X axis is (1, 1, 0) / sqrt(2) times 2, so the local point (1, 0, 0) moves by (sqrt(2),
    // sqrt(2), 0) from the origin (1, 2, 3).
    ExpectNear(p, {1 + std::sqrt(2.0), 2 + std::sqrt(2.0), 3}, 1e-6);
    // An axis takes the scale but not the origin.
    ExpectNear(m->RecalcAxe3D({0, 0, 1}), {0, 0, 2}, 1e-12);

    TVector3D s1, s2, np;
    // Straight down through the model point of the cube's local (0.5, 0, 1): the edge y = 0, z = 1.
    const TVector3D target = m->RecalcVertex3D({0.5, 0, 1}, nullptr);
    ASSERT_TRUE(m->GetNearestSegment(Vec3DAdd(target, {0, 0, 5}), {0, 0, -1}, s1, s2, np));
    ExpectNear(np, target, 1e-5);
    // The ends come back in model coordinates: local z = 1 is 3 + 2 * 1 = 5.
    EXPECT_NEAR(s1.z, 5, 1e-6);
    EXPECT_NEAR(s2.z, 5, 1e-6);
}

// A valid triangle record with one field changed at a byte offset.
std::vector<std::uint8_t> Patched(std::size_t at, const void* v, std::size_t n) {
    auto b = test::Written(*Triangle());
    std::memcpy(b.data() + at, v, n);
    return b;
}

TEST(MeshElement, DamagedRecordsAreRefused) {
    // 98 common, 60 frame, 2 + 2 wire counts, 1 part count; the part: 7 bytes, then the counts
    // and arrays: normals from 170, vertices from 210 (the first at 214), index words from 258.
    const float nan = NAN;
    // The triangle has vertices 0 to 2, so 9 points past them.
    const std::uint16_t far = 9;
    auto shortSize = test::Written(*Triangle());
    // Only the stored Size shrinks, from 272 to 268. The stream keeps all its bytes, so it is the
    // mesh data that has to notice the limit.
    const std::int32_t cut = static_cast<std::int32_t>(shortSize.size()) - 4;
    std::memcpy(shortSize.data() + 12, &cut, 4);
    struct Row {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Row rows[] = {
        {"a vertex number beyond the vertices", Patched(262, &far, 2)},
        {"a vertex that is not finite", Patched(214, &nan, 4)},
        {"an axis that is not finite", Patched(98 + 24, &nan, 4)},
        {"the mesh runs past its Size", shortSize},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        test::RecordingMessages messages;
        TMemoryStream s(r.bytes);
        EXPECT_EQ(ReadElement(s, 0, nullptr), nullptr);
        EXPECT_EQ(s.Position(), 0);
        EXPECT_EQ(messages.Records.size(), 1u);
    }
    // The untouched record reads.
    EXPECT_TRUE(test::ReadBack<TPLMesh>(test::Written(*Triangle())));
}

TEST(MeshElement, BoundingBoxDrawingIsNotProvided) { EXPECT_THROW(Triangle()->DrawBoundingBox(), EAbstractError); }

class DrawTolerance : public ::testing::Test {
protected:
    void SetUp() override {
        rs.Aspects = 1;
        rs.Scale = 2;
        rs.Lod = 2;
        rs.DrawType = dtModeling;
        vo.Perspective = true;
        vo.VPSize = 10;
        vo.PersAngle = 0.5;
        vo.VPPixelSize = 100;
    }
    TRenderSettings rs;
    TViewOptions vo;
    GLRecorder gl;
    // Declared after gl because it is built from it: members are made in this order and destroyed
    // in reverse, so the recorder outlives the scope.
    GLScope scope{gl};
};

TEST_F(DrawTolerance, TransitionKeepsTheDistanceOfItsLastDraw) {
    auto t = TPLTransitionElement::Create1({0, 0, 0}, ZAxis3F, XAxis3F, 2, 2, 1, 1, 1, 0, 0, true);
    t->SetVDist(-4);
    t->Draw(rs, vo, false, false);
    t->SetVDist(8);
    t->DrawStandard(rs, vo, false, false);
    // 2 * 6 / 200 = 0.06 from the -4 that Draw took. The later VDist of 8 would give 0.18, and a
    // negative distance held at 0 would give 0.1.
    EXPECT_NEAR(t->GTolerance(), 2 * (10 - 4) / (100.0 * 2), 1e-12) << "neither VDist nor clamped";
}

TEST_F(DrawTolerance, MeshLevelOfDetailIgnoresScaleAndDrawType) {
    auto m = Triangle();
    // Replaces the fixture's modelling type; the expected tolerance has no term for it.
    rs.DrawType = dtViewing;
    m->SetVDist(3);
    m->DrawStandard(rs, vo, false, false);
    // 2 * 13 / 100 = 0.26. Unlike the transition's, the mesh's DrawStandard takes VDist as the new
    // distance; the 7 set below would give 0.34 if construction drawing took it too.
    EXPECT_NEAR(m->GTolerance(), 2 * (10 + 3) / 100.0, 1e-12);
    m->SetVDist(7);
    m->DrawConstruction(rs, vo, false, false);
    EXPECT_NEAR(m->GTolerance(), 2 * (10 + 3) / 100.0, 1e-12) << "the distance of the last Draw";
    EXPECT_EQ(gl.Count("LineStipple"), 0);
}

// The prism's DrawStandard keeps VDist as its distance: visible to a kind that reads it.
class PrismProbe : public TPLPrism {
public:
    // Reads the distance kept by the base class, which the test cannot reach from outside.
    double Dist() const { return dist; }
};

TEST_F(DrawTolerance, PrismStandardDrawingTakesVDist) {
    PrismProbe p;
    p.SetParams({0, 0, 0}, ZAxis3F, XAxis3F, 1, 1, 0, 0, 0, 6, true, true);
    p.SetVDist(6);
    p.DrawStandard(rs, vo, false, false);
    EXPECT_EQ(p.Dist(), 6);
    // A different value from the 6 already kept, so that taking it over would show.
    p.SetVDist(2);
    p.DrawConstruction(rs, vo, false, false);
    EXPECT_EQ(p.Dist(), 6) << "construction drawing leaves it";
}

}  // namespace
}  // namespace cvp
