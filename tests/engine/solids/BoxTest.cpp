// Box, slab and pyramid: boundary, measures and shells against closed forms, setters,
// transforms incl. mirror, the plane inside test, bounding object, polyface mesh, visible
// caps and the shared render arrays with their keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/brep/PT_PlanarFace.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/solids/PG_Box.h"
#include "platform/gl/GLApi.h"
#include "tests/support/EngineExpect.h"

namespace cvp {
namespace {

using test::Near;

// The origin is a corner of the slab, not its centre: it spans 0 to 2 in x, 0 to 3 in y and 0 to 4
// in z.
std::unique_ptr<TPG_Box> Slab234(bool solid = true) {
    return TPG_Box::Slab({0, 0, 0}, XAxis3F, ZAxis3F, 2, 3, 4, solid);
}

std::unique_ptr<TPG_Box> Frustum(double l, double w, double tl, double tw, double h, double dx = 0, double dy = 0,
                                 const TVector3F& z = ZAxis3F, const TVector3F& x = XAxis3F) {
    // Pyramid takes the Z axis before the X axis, the reverse of Slab, and the height before the
    // base and top sizes. This helper puts the height after the sizes, so the arguments are
    // reordered here.
    return TPG_Box::Pyramid({0, 0, 0}, z, x, h, l, w, tl, tw, dx, dy, true);
}

TEST(Box, SlabMeasuresAndBoundary) {
    auto s = Slab234();
    EXPECT_EQ(s->GFaces().size(), 6u);
    EXPECT_EQ(s->GEdges().size(), 6u);
    // A thickness of 0 asks for the volume of the body itself, 2 * 3 * 4. The flag of GetArea
    // leaves out the caps: 2 * (6 + 8 + 12) = 52 in full, 2 * (2 + 3) * 4 = 40 for the sides.
    EXPECT_DOUBLE_EQ(s->CalcVolume(0, false), 24);
    EXPECT_DOUBLE_EQ(s->GetArea(false), 52);
    EXPECT_DOUBLE_EQ(s->GetArea(true), 40);
    EXPECT_TRUE(Near(s->Center(), TVector3D{1, 1.5, 2}, 1e-12));
    const auto* bottom = dynamic_cast<const TPT_PlanarFace*>(s->GFaces()[0].get());
    const auto* top = dynamic_cast<const TPT_PlanarFace*>(s->GFaces()[1].get());
    ASSERT_TRUE(bottom && top);
    EXPECT_TRUE(Near(bottom->Normal(), TVector3F{0, 0, -1}, 1e-6));
    EXPECT_TRUE(Near(top->Normal(), TVector3F{0, 0, 1}, 1e-6));
    // The lateral faces along P0P1, P1P2, P2P3, P3P0 face -Y, +X, +Y, -X.
    const TVector3F out[4] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
    // Faces 0 and 1 are the base and top, so the sides start at index 2. The tests rely on this
    // order.
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TSurfaceData d = s->GFaces()[2 + i]->GetSurfaceData(0.5, 0.5);
        EXPECT_TRUE(Near(d.n, out[i], 1e-5));
    }
    // Without caps only the four sides remain, and both kinds of area give the same 40.
    auto open = Slab234(false);
    EXPECT_EQ(open->GFaces().size(), 4u);
    EXPECT_DOUBLE_EQ(open->GetArea(false), 40);
    EXPECT_DOUBLE_EQ(open->GetArea(true), 40);
}

TEST(Box, FrustumVolumesAndAreas) {
    // The volume is h / 6 * (base + 4 * middle + top). Here that is 0.5 * (4 + 9 + 1) = 7. For 2 x
    // 1 turning into 1 x 2 the middle section is 1.5 x 1.5, so 0.5 * (2 + 9 + 2) = 6.5, where the
    // cone formula with the root of base times top would give 6.
    EXPECT_NEAR(Frustum(2, 2, 1, 1, 3)->CalcVolume(0, false), 7, 1e-12);
    // Top and base not similar: the sections grow linearly in both directions.
    EXPECT_NEAR(Frustum(2, 1, 1, 2, 3)->CalcVolume(0, false), 6.5, 1e-12);
    // A shift does not change the volume.
    EXPECT_NEAR(Frustum(2, 1, 1, 2, 3, 0.7, -0.4)->CalcVolume(0, false), 6.5, 1e-12);
    // Square frustum 2x2 to 1x1 over 3: slanted trapezoids of height sqrt(9.25).
    auto f = Frustum(2, 2, 1, 1, 3);
    // The top sits centred over the base, so each side leans in by 0.5 over a height of 3, and its
    // mean width is 1.5. The full area adds the caps, 4 + 1.
    EXPECT_NEAR(f->GetArea(true), 4 * 1.5 * std::sqrt(9.25), 1e-6);
    EXPECT_NEAR(f->GetArea(false), 4 * 1.5 * std::sqrt(9.25) + 5, 1e-6);
}

TEST(Box, ShellVolumes) {
    auto s = Slab234();
    // A full shell grows every dimension by twice the thickness: 2.2 * 3.2 * 4.2 - 24 = 5.568. A
    // negative thickness goes inwards, and the lateral flag keeps the height: 24 - 1.8 * 2.8 * 4 =
    // 3.84. The result is positive either way.
    EXPECT_NEAR(s->CalcVolume(0.1, false), 5.568, 1e-12);
    EXPECT_NEAR(s->CalcVolume(-0.1, true), 3.84, 1e-12);
    // A pyramid with top equal to base takes the plane-offset path and must agree.
    EXPECT_NEAR(Frustum(2, 3, 2, 3, 4)->CalcVolume(0.1, false), 5.568, 1e-9);
    EXPECT_NEAR(Frustum(2, 3, 2, 3, 4)->CalcVolume(-0.1, true), 3.84, 1e-9);
    // A square frustum: an offset of a side tilted by a widens it by t / cos a.
    const double t = 0.1, grow = t * std::sqrt(9.25) / 3;
    // With grow about 0.1014, the base side becomes 2.2028 and the top side 1.2028. The height
    // stays 3 because only the sides are offset, which leaves a shell of about 1.948.
    const double a = 2 * (1 + grow), b = 2 * (0.5 + grow);
    const double lateral = 3.0 / 6 * (2 * a * a + 2 * b * b + 2 * a * b) - 7;
    EXPECT_NEAR(Frustum(2, 2, 1, 1, 3)->CalcVolume(t, true), lateral, 1e-9);
    // A lying pyramid has the shell of a standing one.
    for (bool onlyLateral : {false, true}) {
        SCOPED_TRACE(onlyLateral);
        const double standing = Frustum(2, 1, 1, 2, 3, 0.2, 0.1)->CalcVolume(0.1, onlyLateral);
        const double lying = Frustum(2, 1, 1, 2, 3, 0.2, 0.1, {1, 0, 0}, {0, 1, 0})->CalcVolume(0.1, onlyLateral);
        // Two zero results would agree with each other, so the standing volume is first required
        // to be positive.
        EXPECT_GT(standing, 0);
        EXPECT_NEAR(lying, standing, 1e-9);
    }
}

TEST(Box, SettersStoreAndCarryTheBaseToTheTop) {
    auto s = Slab234();
    // The setter drops the sign, and on a slab the top follows the base in both length and width.
    s->SetBaseLength(-5);
    EXPECT_EQ(s->BaseLength(), 5);
    EXPECT_EQ(s->TopLength(), 5);
    s->SetBaseWidth(7);
    EXPECT_EQ(s->TopWidth(), 7);
    s->SetDeltaX(0.5);
    s->SetDeltaX(-0.5);
    EXPECT_EQ(s->DeltaX(), -0.5);
    auto p = Frustum(2, 2, 1, 1, 3);
    // A pyramid owns its top sizes, so the base no longer carries over.
    p->SetBaseWidth(7);
    EXPECT_EQ(p->TopWidth(), 1);
    // Being a pyramid depends on how the box was made, not on its sizes: equal base and top still
    // count as one.
    EXPECT_TRUE(Frustum(2, 2, 2, 2, 3)->IsPyramid());
    // The address of a face shows whether the boundary was built again. A height change of 5e-8
    // lies below the tolerance and must keep the same face object.
    const TPT_Face* before = s->GFaces()[0].get();
    s->SetHeight(4 + 5e-8);
    EXPECT_EQ(s->GFaces()[0].get(), before);
}

TEST(Box, ScalingAndCloning) {
    auto p = Frustum(2, 2, 1, 1, 3, 0.25, -0.5);
    // Scale leaves the box as it is, whatever the factors and centre. ScaleUniform is the call
    // that resizes it, and it multiplies the top shifts too, signs included: 0.25 becomes 0.5 and
    // -0.5 becomes -1.
    p->Scale(2, 2, 2, {5, 5, 5});
    EXPECT_EQ(p->Origin(), (TVector3D{0, 0, 0}));
    EXPECT_EQ(p->BaseLength(), 2);
    p->ScaleUniform(2, {0, 0, 0});
    EXPECT_EQ(p->BaseLength(), 4);
    EXPECT_EQ(p->BaseWidth(), 4);
    EXPECT_EQ(p->TopLength(), 2);
    EXPECT_EQ(p->TopWidth(), 2);
    EXPECT_EQ(p->DeltaX(), 0.5);
    EXPECT_EQ(p->DeltaY(), -1);
    EXPECT_EQ(p->Height(), 6);
    auto c = p->Clone();
    auto* k = dynamic_cast<TPG_Box*>(c.get());
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->TopLength(), 2);
    EXPECT_EQ(k->TopWidth(), 2);
    EXPECT_EQ(k->DeltaX(), 0.5);
    EXPECT_EQ(k->DeltaY(), -1);
    EXPECT_TRUE(k->IsPyramid());
    // Exact equality is meant here: the clone starts from the same numbers, so even rounding has
    // to match.
    EXPECT_EQ(k->Corners(), p->Corners());
    EXPECT_EQ(k->CalcVolume(0, false), p->CalcVolume(0, false));
}

TEST(Box, PlaneInsideTest) {
    auto s = Slab234();
    s->Translate({10, 0, 0}, false);
    EXPECT_TRUE(s->IsPointInside({11, 1.5, 2}));
    // This point is only 5e-5 below the top and already counts as outside, so the test keeps a
    // small margin from the faces.
    EXPECT_FALSE(s->IsPointInside({11, 1.5, 3.99995}));
    EXPECT_FALSE(s->IsPointInside({1, 1.5, 2}));
    // The model matrix takes part in the test. A quarter turn about Z carries (11, 1.5, 2) to
    // (-1.5, 11, 2), so the first place is now empty and the second is inside.
    s->OnGetModelTM = [] { return MatRotationAtPoint(ZAxis3F, {0, 0, 0}, Pi / 2); };
    EXPECT_TRUE(s->IsPointInside({-1.5, 11, 2}));
    EXPECT_FALSE(s->IsPointInside({11, 1.5, 2}));
    auto f = Frustum(2, 2, 1, 1, 3);
    EXPECT_TRUE(f->IsPointInside({1, 1, 2.9}));
    // At z = 2.9 the left side has moved in to x = 0.5 * 2.9 / 3 = 0.483, so x = 0.3 is outside
    // although it lies over the base.
    EXPECT_FALSE(f->IsPointInside({0.3, 1, 2.9}));
    auto open = Slab234(false);
    EXPECT_TRUE(open->IsPointInside({1, 1.5, 5}));  // open ends: only the sides count
}

TEST(Box, MirrorKeepsTheBodyOnTheMirroredSide) {
    auto s = Slab234();
    // The frame keeps its axes and the origin moves to the other corner instead. The body went
    // from y = 0..3 to y = -3..0, so its lowest corner is now at y = -3.
    s->Mirror({0, 0, 0}, {0, 1, 0});
    EXPECT_EQ(s->Origin(), (TVector3D{0, -3, 0}));
    EXPECT_TRUE(Near(s->X_Axe(), XAxis3F, 1e-6));
    EXPECT_TRUE(Near(s->Z_Axe(), ZAxis3F, 1e-6));
    EXPECT_TRUE(Near(s->GetRange(), TRange3D{0, -3, 0, 2, 0, 4}, 1e-6));
    // A shifted frustum mirrored in x = 1: every corner has its mirror image.
    auto p = Frustum(2, 3, 1, 1.5, 2, 0.3, 0.4);
    p->Translate({4, 0, 0}, false);
    // The images must be collected before Mirror changes the body. Corners are relative to the
    // origin, hence the + 4, and a mirror in x = 1 takes x to 2 - x: the corner at model x = 4
    // lands at -2.
    std::vector<TVector3D> want;
    for (const TVector3D& c : p->Corners()) want.push_back({2 - (c.x + 4), c.y, c.z});
    p->Mirror({1, 0, 0}, {1, 0, 0});
    for (const TVector3D& c : p->Corners()) {
        const TVector3D m = Vec3DAdd(c, p->Origin());
        // Mirroring may number the corners differently, so each one is looked up among all the
        // images instead of being compared by index.
        EXPECT_TRUE(std::any_of(want.begin(), want.end(), [&](const TVector3D& w) { return Near(w, m, 1e-6); }))
            << test::Printed(m);
    }
    EXPECT_NEAR(p->CalcVolume(0, false), Frustum(2, 3, 1, 1.5, 2)->CalcVolume(0, false), 1e-12);
    // This fails if the mirror leaves a side plane facing the wrong way.
    EXPECT_TRUE(p->IsPointInside(p->Center()));
    EXPECT_FALSE(p->IsPointInside(Vec3DAdd(p->Center(), {5, 0, 0})));
}

TEST(Box, BoundingObjectPlanesHoldTheCorners) {
    for (bool plain : {true, false}) {
        SCOPED_TRACE(plain ? "slab" : "frustum");
        auto b = plain ? Slab234() : Frustum(2, 1, 1, 2, 3, 0.3, -0.2);
        b->Translate({1, 2, 3}, false);
        auto bo = b->GetBoundingObject();
        EXPECT_EQ(bo->Origin(), (TVector3D{1, 2, 3}));
        ASSERT_EQ(bo->Points.size(), 8u);
        ASSERT_EQ(bo->Normals.size(), 6u);
        // Plane k through its four corners; every corner on or inside every plane.
        const int on[6][4] = {{0, 3, 4, 7}, {1, 2, 5, 6}, {0, 1, 4, 5}, {3, 2, 7, 6}, {0, 1, 2, 3}, {4, 5, 6, 7}};
        // Corners 0 to 3 go round the base and 4 to 7 lie over them in the same order. The planes
        // come as -X, +X, -Y, +Y, base, top. With unit outward normals, n * p + d is a signed
        // distance: zero on the face and negative inside.
        for (int k = 0; k < 6; ++k) {
            EXPECT_NEAR(Vec3DLength(bo->Normals[k]), 1, 1e-12);
            for (int i : on[k]) EXPECT_NEAR(Vec3DDot(bo->Normals[k], bo->Points[i]) + bo->Distances[k], 0, 1e-9);
            for (const TVector3D& p : bo->Points) EXPECT_LE(Vec3DDot(bo->Normals[k], p) + bo->Distances[k], 1e-9);
        }
    }
}

TEST(Box, BoundingMeshIsTheBoxInModelCoordinates) {
    auto b = Frustum(2, 1, 1, 2, 3, 0.3, -0.2);
    b->Translate({1, 2, 3}, false);
    auto bm = b->GetBoundingMesh(0, 0, false);
    EXPECT_EQ(bm->BOType, boBox);
    ASSERT_EQ(bm->BPoints.size(), 8u);
    const auto c = b->Corners();
    for (std::size_t i = 0; i < 8; ++i) EXPECT_TRUE(Near(bm->BPoints[i], Vec3DAdd(c[i], {1, 2, 3}), 1e-12));
    EXPECT_TRUE(bm->IsPointInsideBPlanes(b->Center()));
    EXPECT_FALSE(bm->IsPointInsideBPlanes(Vec3DAdd(b->Center(), {0, 0, 5})));
    EXPECT_EQ(bm->BMFaces.size(), 6u);
    // Each of the 12 edges is stored once although two faces share it, as 8 - 12 + 6 = 2 confirms.
    EXPECT_EQ(bm->BMEdges.size(), 12u);
    EXPECT_TRUE(std::all_of(bm->BMEdges.begin(), bm->BMEdges.end(), [](const auto& e) { return e->real; }));
    EXPECT_TRUE(b->GetBoundingMesh(0, 0, true)->BMPoints.empty());
    // An axis of zero length gives no frame. The call must still return a mesh object, because
    // callers read it without a null check; it merely has no points.
    auto invalid = TPG_Box::Slab({0, 0, 0}, {0, 0, 0}, ZAxis3F, 1, 1, 1, true);
    EXPECT_TRUE(invalid->GetBoundingMesh(0, 0, false)->BPoints.empty());
}

TEST(Box, PolyfaceMesh) {
    auto s = Slab234();
    s->Translate({1, 0, 0}, false);
    auto list = s->CalcAcadMesh(false, 0.1, 0, 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0]->IsPolyFace);
    EXPECT_EQ(list[0]->Vertices.size(), 8u);
    // Vertex 6 is the top corner over (2, 3). Its local place (2, 3, 4) plus the shift by 1 in x
    // gives (3, 3, 4), so the vertices are in model coordinates.
    EXPECT_EQ(list[0]->Vertices[6], (TVector3D{3, 3, 4}));
    // Indices count from 1, four to a face: base, top, then the sides. Side k joins k and k + 1 to
    // the corners above them, as in 2, 3, 7, 6; the last side wraps round to 1.
    EXPECT_EQ(list[0]->Indices,
              (TNativeIntArray{1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 6, 5, 2, 3, 7, 6, 3, 4, 8, 7, 4, 1, 5, 8}));
    EXPECT_EQ(Slab234(false)->CalcAcadMesh(true, 0.1, 0, 0)[0]->Indices.size(), 16u);
}

TEST(Box, VisibleEdgePassShowsTheFacesTowardsTheViewer) {
    auto s = Slab234();
    // The view runs down -Z. The top normal points against it and so faces the viewer, while the
    // base normal points along it and is hidden.
    s->CalcVisibleEdges({1e-6, 0, -1}, IdentityMatrix, 1e-3);
    EXPECT_FALSE(s->GFaces()[0]->IsVisible);
    EXPECT_TRUE(s->GFaces()[1]->IsVisible);
}

TEST(Box, ZeroAxisMakesAnEmptyBox) {
    auto b = TPG_Box::Slab({0, 0, 0}, {0, 0, 0}, ZAxis3F, 2, 3, 4, true);
    EXPECT_TRUE(b->IsInvalid());
    EXPECT_TRUE(b->GFaces().empty());
    EXPECT_EQ(b->GetArea(false), 0);
    EXPECT_EQ(b->CalcVolume(0.1, false), 0);
    EXPECT_TRUE(b->CalcAcadMesh(true, 0, 0, 0).empty());
    TVOManager pool;
    // The pool asks for a render mode, so the null below comes from the empty box and not from
    // having nothing to draw.
    pool.rms = {rmShaded};
    EXPECT_EQ(b->PrepareRenderMesh(pool, 256, 0, 0, 0, false), nullptr);
}

// GoogleTest builds a new fixture for each test, so shared arrays are found only among the boxes
// of that one test.
class BoxRender : public ::testing::Test {
protected:
    void SetUp() override { pool.rms = {rmWireframe, rmShaded}; }
    TVOManager pool;
};

TEST_F(BoxRender, SlabArraysAndPrimitiveOrder) {
    auto s = Slab234();
    s->Translate({1, 2, 3}, false);
    auto m = s->PrepareRenderMesh(pool, 256, 0, 0, 0, false);
    ASSERT_NE(m, nullptr);
    std::vector<std::string> names;
    // A primitive drawn without indices has a null ia, which shows as nothing after the bar.
    for (const auto& p : m->rpa) names.push_back(p->va->Name() + "|" + (p->ia ? p->ia->Name() : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"SLAB_VERT|", "SLAB_CAPS_VERT|QUAD_BOTTOM_IND",
                                               "SLAB_CAPS_VERT|QUAD_TOP_IND", "SLAB_CAPS_VERT|QUAD_BOTTOM_IND",
                                               "SLAB_CAPS_VERT|QUAD_TOP_IND", "SLAB_CAPS_VERT|SLAB_RULES_IND"}));
    // Four sides with four vertices each and three floats per vertex make 48. The sides do not
    // share vertices, so each can have its own flat normal.
    EXPECT_EQ(m->rpa[0]->va->Count(), 48);
    EXPECT_EQ(m->rpa[1]->na->Name(), "SLAB_CAPS_NORM");
    EXPECT_EQ(m->rpa[3]->rmode, rmWireframe);
    EXPECT_EQ(m->rpa[5]->pmode, static_cast<std::uint32_t>(GL_LINES));
    // The arrays describe a unit cube, and size and place live in the matrix alone: scale 2, 3, 4
    // on the diagonal and the translation in elements 12 to 14.
    EXPECT_TRUE(Near(m->tm, TMatrix4x4D{{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1}}, 1e-12));
    // Another plain box shares every array; an open one draws no caps.
    auto m2 = TPG_Box::Cube({0, 0, 0}, XAxis3F, ZAxis3F, 9, true)->PrepareRenderMesh(pool, 256, 0, 0, 0, true);
    // Comparing pointers proves that the arrays are shared and not just equal. The cube of side 9
    // differs from the slab only in its matrix.
    for (std::size_t i = 0; i < m->rpa.size(); ++i) EXPECT_EQ(m->rpa[i]->va, m2->rpa[i]->va);
    TVOManager shadedOnly;
    shadedOnly.rms = {rmShaded};
    EXPECT_EQ(Slab234(false)->PrepareRenderMesh(shadedOnly, 256, 0, 0, 0, true)->rpa.size(), 1u);
}

TEST_F(BoxRender, FrustumArraysMapOntoItsCorners) {
    auto p = Frustum(2, 2, 1, 1, 3);
    auto m = p->PrepareRenderMesh(pool, 256, 0, 0, 0, false);
    ASSERT_NE(m, nullptr);
    // LR and WR are the top size over the base size, 1 / 2 here. The key holds proportions, not
    // dimensions.
    EXPECT_EQ(m->rpa[0]->va->Name(), "SLAB_VERT_LR0.5_WR0.5_DX0_DY0");
    // Top equal to base: the plain arrays.
    EXPECT_EQ(Frustum(2, 2, 2, 2, 3)->PrepareRenderMesh(pool, 256, 0, 0, 0, true)->rpa[0]->va->Name(), "SLAB_VERT");

    auto q = Frustum(3, 2, 1, 1.5, 2, 0.4, -0.3, Vec3FNormalize({0, 1, 1}), XAxis3F);
    q->Translate({5, 6, 7}, false);
    auto mq = q->PrepareRenderMesh(pool, 256, 0, 0, 0, false);
    const TP_RenderPrimitive& caps = *mq->rpa[1];
    const auto* v = static_cast<const float*>(caps.va->Data());
    const auto corners = q->Corners();
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // This ties the vertex order of the caps to that of Corners, point by point, for a body
        // that is tilted, shifted and moved at once. The tolerance allows for single-precision
        // arrays.
        const TVector3D model = MatTransformPoint(mq->tm, {v[3 * i], v[3 * i + 1], v[3 * i + 2]});
        EXPECT_TRUE(Near(model, Vec3DAdd(corners[static_cast<std::size_t>(i)], q->Origin()), 1e-5));
    }
    // Side normals point out of the body: away from the centre of the unit-cube body.
    const auto* n = static_cast<const float*>(mq->rpa[0]->na->Data());
    const auto* sv = static_cast<const float*>(mq->rpa[0]->va->Data());
    for (int i = 0; i < 16; ++i) {
        const TVector3D c{0.5, 0.5, 0.5};
        const TVector3D pnt{sv[3 * i], sv[3 * i + 1], sv[3 * i + 2]};
        EXPECT_GT(Vec3DDot(Vec3DAdd(pnt, Vec3DNegate(c)), {n[3 * i], n[3 * i + 1], n[3 * i + 2]}), 0) << i;
    }
}

TEST_F(BoxRender, KeysKeepShiftsApart) {
    // Shift ratios 0.2 and 10 against 0.21 and 0: the same digits in a row.
    auto a = Frustum(1, 1, 0.5, 0.5, 1, 0.2, 10);
    // Written without a separator, 0.2 then 10 and 0.21 then 0 both read 0.210, and two different
    // shapes would share one array.
    auto b = Frustum(1, 1, 0.5, 0.5, 1, 0.21, 0);
    auto ma = a->PrepareRenderMesh(pool, 256, 0, 0, 0, true), mb = b->PrepareRenderMesh(pool, 256, 0, 0, 0, true);
    EXPECT_NE(ma->rpa[0]->va, mb->rpa[0]->va);
    EXPECT_NE(ma->rpa[1]->va, mb->rpa[1]->va);
    // Equal proportions share, whatever the size.
    auto c = Frustum(10, 10, 5, 5, 3, 2, 100);
    // The shifts are divided by the base sizes: 2 / 10 = 0.2 and 100 / 10 = 10, with a top ratio
    // of 0.5 as in the first box. Height is not part of the key, so 3 against 1 makes no
    // difference.
    EXPECT_EQ(c->PrepareRenderMesh(pool, 256, 0, 0, 0, true)->rpa[0]->va, ma->rpa[0]->va);
}

TEST_F(BoxRender, DegenerateFrustumDropsItsMesh) {
    auto p = Frustum(2, 2, 1, 1, 3);
    // A mesh has to exist first, or the last check could not show that the failed call also drops
    // the stored one.
    ASSERT_NE(p->PrepareRenderMesh(pool, 256, 0, 0, 0, false), nullptr);
    p->SetBaseLength(0);
    EXPECT_EQ(p->PrepareRenderMesh(pool, 256, 0, 0, 0, false), nullptr);
    EXPECT_EQ(p->RenderMesh(), nullptr);
}

}  // namespace
}  // namespace cvp
