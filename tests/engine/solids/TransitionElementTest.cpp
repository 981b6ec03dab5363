// Transition piece: topology of solid and shell, setters, the mirror onto the new base
// corner, volume against its closed form and against its own render mesh, shells, shared
// render arrays by proportion, export meshes, bounding forms and the visible-edge pass.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/brep/PT_LoftedSurface.h"
#include "engine/brep/PT_PlanarFace.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/solids/PG_TransitionElement.h"
#include "platform/gl/GLApi.h"
#include "tests/support/EngineExpect.h"

namespace cvp {
namespace {

using test::ExpectNear;

// Puts the base corner at the world origin, so the base covers [0, L] x [0, W] and the top centre
// is (L / 2 + dx, W / 2 + dy, H). D1 and D2 are full diameters: Piece(4, 3, 2, 1, 5) has half axes
// 1 and 0.5 about (2, 1.5, 5).
std::unique_ptr<TPG_TransitionElement> Piece(double L, double W, double D1, double D2, double H, double dx = 0,
                                             double dy = 0, bool solid = true) {
    return TPG_TransitionElement::Create1({0, 0, 0}, XAxis3F, ZAxis3F, L, W, D1, D2, H, dx, dy, solid);
}

TEST(TransitionElement, TopologyAndSetters) {
    auto s = Piece(4, 3, 2, 1, 5);
    ASSERT_FALSE(s->IsInvalid());
    EXPECT_EQ(s->GFaces().size(), 10u);
    EXPECT_EQ(s->GEdges().size(), 10u);
    // Faces 0 and 1 of a solid are the caps, so the side starts at index 2. Its eight faces take
    // turns: 2, 4, 6 and 8 are curved, 3, 5, 7 and 9 flat, and each shares its U0 and V0 edges
    // with another face.
    for (std::size_t i = 2; i < 10; ++i) {
        auto* f = dynamic_cast<TPT_LoftedSurface*>(s->GFaces()[i].get());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->IsPlanar, (i - 2) % 2 == 1);
        EXPECT_TRUE(f->U0->HasTwoFaces());
        EXPECT_TRUE(f->V0->HasTwoFaces());
    }
    auto shell = Piece(4, 3, 2, 1, 5, 0, 0, false);
    EXPECT_EQ(shell->GFaces().size(), 8u);
    EXPECT_EQ(shell->GEdges().size(), 10u);
    // Making the shell solid puts the two caps in front of the side faces, which moves the side up
    // by two indices. The caps add no edges, since they reuse the rims.
    shell->SetSolid(true);
    EXPECT_EQ(shell->GFaces().size(), 10u);
    EXPECT_NE(dynamic_cast<TPT_PlanarFace*>(shell->GFaces()[0].get()), nullptr);
    s->SetDeltaX(2);
    s->SetDeltaX(-2);
    EXPECT_DOUBLE_EQ(s->DeltaX(), -2);
    const TP_LinearGeometry* before = s->GEdges()[0].get();
    s->SetHeight(5 + 5e-8);
    EXPECT_EQ(s->GEdges()[0].get(), before);
    // Create1 takes X before Z and normalises both; SetData takes Z before X and, called as below,
    // keeps the length 3.
    auto axes = TPG_TransitionElement::Create1({0, 0, 0}, {2, 0, 0}, {0, 0, 3}, 1, 1, 1, 1, 1, 0, 0, true);
    ExpectNear(axes->X_Axe(), XAxis3F);
    ExpectNear(axes->Z_Axe(), ZAxis3F);
    axes->SetData({0, 0, 0}, {0, 0, 3}, {2, 0, 0}, 1, 1, 1, 1, 1, 0, 0, true, false);
    ExpectNear(axes->Z_Axe(), TVector3F{0, 0, 3});
    EXPECT_TRUE(Piece(0, 1, 1, 1, 1)->IsInvalid());
    EXPECT_TRUE(Piece(1, 1, 1, -1, 1)->IsInvalid());
    EXPECT_EQ(Piece(0, 1, 1, 1, 1)->CalcVolume(0, false), 0);
}

TEST(TransitionElement, MirrorAndScale) {
    auto t = Piece(4, 3, 2, 1, 5, 0.5, 0.25);
    // Reflection in the plane x = 0 turns X round while Z stays, so Y = Z x X turns round too and
    // the frame remains right-handed. To cover the mirrored place the origin must move to the
    // other corner in Y, (0, 3, 0), and DeltaY changes sign while DeltaX does not.
    t->Mirror({0, 0, 0}, {1, 0, 0});
    ExpectNear(t->X_Axe(), TVector3F{-1, 0, 0});
    ExpectNear(t->Y_Axe(), TVector3F{0, -1, 0});
    ExpectNear(t->Origin(), {0, 3, 0}, 1e-6);
    EXPECT_DOUBLE_EQ(t->DeltaY(), -0.25);
    ExpectNear(Vec3DAdd(t->Origin(), t->TopCenter()), {-2 - 0.5, 1.5 + 0.25, 5}, 1e-6);
    const TRange3D r = t->GetRange();
    EXPECT_NEAR(r.Xmin, -4, 1e-6);
    EXPECT_NEAR(r.Xmax, 0, 1e-6);
    auto s = Piece(4, 3, 2, 1, 5, 0.5, 0.25);
    s->ScaleUniform(2, {0, 0, 0});
    for (double v : {s->BaseLength() / 4, s->BaseWidth() / 3, s->Diameter1() / 2, s->Diameter2() / 1, s->Height() / 5,
                     s->DeltaX() / 0.5, s->DeltaY() / 0.25})
        EXPECT_DOUBLE_EQ(v, 2);
    // The scaled piece is the one built at twice the size (its topology is built anew).
    ExpectNear(s->GetRange(), Piece(8, 6, 4, 2, 10, 1, 0.5)->GetRange(), 1e-9);
}

// The volume of the closed lateral strip with its caps, by the divergence theorem.
double MeshVolume(const TP_RenderMesh& m) {
    double v = 0;
    for (const auto& p : m.rpa) {
        if (p->rmode != rmShaded) continue;
        const auto* f = static_cast<const float*>(p->va->Data());
        const auto* ix = static_cast<const std::uint16_t*>(p->ia->Data());
        auto P = [&](int i) { return TVector3D{f[3 * ix[i]], f[3 * ix[i] + 1], f[3 * ix[i] + 2]}; };
        const int n = p->ia->Count();
        for (int k = 0; k + 2 < n; ++k) {
            TVector3D a = P(k), b = P(k + 1), c = P(k + 2);
            // Fan and strip both give n - 2 triangles. A fan keeps its first point, so k = 1 gives
            // points 0, 2, 3. A strip reverses its winding at odd steps, so k = 1 is read as 2, 1,
            // 3; without the swap it would count with the wrong sign.
            if (p->pmode == GL_TRIANGLE_FAN)
                a = P(0), b = P(k + 1), c = P(k + 2);
            else if (k % 2 == 1)
                std::swap(a, b);
            // This is the signed volume of the tetrahedron from the origin to the triangle. The
            // sum is the body's volume only if the surface is closed and wound outwards
            // throughout.
            v += Vec3DDot(a, Vec3DCross(b, c)) / 6;
        }
    }
    return v;
}

TEST(TransitionElement, VolumeAndShells) {
    EXPECT_NEAR(TransitionVolume(2, 3, 1e-9, 1e-9, 4), 2 * 3 * 4 / 3.0, 1e-8);  // a pyramid
    EXPECT_NEAR(TransitionVolume(1e-9, 1e-9, 2, 2, 3), Pi * 3 / 3, 1e-8);       // a cone
    // Against the triangles of its own render mesh (in the unit frame, scaled back).
    for (double dx : {0.0, 0.7}) {
        SCOPED_TRACE(dx);
        auto t = Piece(4, 3, 2, 1.5, 5, dx, -0.3);
        TVOManager pool;
        pool.rms = {rmShaded};
        auto m = t->PrepareRenderMesh(pool, 256, 0, 0, 0, true);
        // The mesh has a top with half axes 1 and a height of 1, so volumes scale by 1 * 0.75 * 5
        // = 3.75. A rim of 256 chords loses about 1e-4 of the ellipse's area, well within the
        // relative tolerance of 1e-3.
        const double scale = (2.0 / 2) * (1.5 / 2) * 5;
        EXPECT_NEAR(MeshVolume(*m) * scale, t->CalcVolume(0, false), t->CalcVolume(0, false) * 1e-3);
    }
    auto t = Piece(4, 3, 2, 1.5, 5);
    const double V = t->CalcVolume(0, false);
    EXPECT_EQ(t->CalcVolume(5e-8, false), V);
    // A thickness asks for the volume of a wall instead of the body, and its sign picks the side
    // of the surface; the result is positive either way.
    const double out = t->CalcVolume(0.1, false), in = t->CalcVolume(-0.1, false), side = t->CalcVolume(0.1, true);
    EXPECT_GT(out, 0);
    EXPECT_GT(in, 0);
    EXPECT_GT(side, 0);
    EXPECT_LT(side, out);
}

TEST(TransitionElement, RenderArraysSharedByProportion) {
    TVOManager pool;
    pool.rms = {rmShaded, rmWireframe};
    auto a = Piece(2, 2, 1, 1, 1);
    auto b = TPG_TransitionElement::Create1({5, 5, 5}, YAxis3F, ZAxis3F, 4, 4, 2, 2, 7, 0, 0, true);
    auto ma = a->PrepareRenderMesh(pool, 32, 0, 0, 0, true);
    auto mb = b->PrepareRenderMesh(pool, 32, 0, 0, 0, true);
    // The key holds the base sides over the top's half axes: 2 / 0.5 = 4 for a and 4 / 1 = 4 for
    // b, then both shifts and the 32 sections. Height and placement are not in it, so b can use
    // a's arrays although it is 7 high.
    EXPECT_TRUE(pool.Contains(satVertex, "TRELEM_4_4_0_0_VERT_32"));
    ASSERT_EQ(ma->rpa.size(), mb->rpa.size());
    ASSERT_EQ(ma->rpa.size(), 1u + 2 + 3);
    for (std::size_t k = 0; k < ma->rpa.size(); ++k) EXPECT_EQ(ma->rpa[k]->va, mb->rpa[k]->va);
    // Count is in floats: 32 base points, then 32 top points, so point 32 is the first of the top.
    // The strip has 66 indices because it repeats its first two points to close.
    EXPECT_EQ(ma->rpa[0]->va->Count(), 64 * 3);
    EXPECT_EQ(ma->rpa[0]->ia->Count(), 66);
    const auto* base = static_cast<const std::uint16_t*>(ma->rpa[3]->ia->Data());
    EXPECT_EQ((std::vector<int>{base[0], base[1], base[2], base[3]}), (std::vector<int>{0, 8, 16, 24}));
    // The placement carries size and frame: b's first top point is its top's -X extreme
    // (X along world Y, Y = Z x X along world -X, the top centre at (3, 7, 12)).
    const auto* v = static_cast<const float*>(mb->rpa[0]->va->Data());
    ExpectNear(MatTransformPoint(mb->tm, {v[3 * 32], v[3 * 32 + 1], v[3 * 32 + 2]}), {3, 6, 12}, 1e-5);
    EXPECT_EQ(Piece(2, 2, 1, 1, 1)->PrepareRenderMesh(pool, 32, 0, 0, 0, true)->rpa.size(), 6u);
}

TEST(TransitionElement, ExportAndBoundingForms) {
    auto s = Piece(4, 3, 2, 1, 5, 0, 0, false);
    TAcadMeshList g = s->CalcAcadMesh(false, 0.01, MinTessellationAngle, MaxTessellationAngle);
    ASSERT_EQ(g.size(), 1u);
    EXPECT_FALSE(g[0]->IsPolyFace);
    EXPECT_EQ(g[0]->RowsNumber, 2);
    EXPECT_EQ(g[0]->Vertices.size(), static_cast<std::size_t>(2 * g[0]->ColumnsNumber));
    // Each of the four corners, cut into k segments, gives k + 1 columns, and one more column
    // repeats the start to close the grid: 4 (k + 1) + 1 = 4k + 5.
    EXPECT_EQ((g[0]->ColumnsNumber - 5) % 4, 0);
    auto t = Piece(4, 3, 2, 1, 5);
    TAcadMeshList two = t->CalcAcadMesh(false, 0.01, MinTessellationAngle, MaxTessellationAngle);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_TRUE(two[0]->IsPolyFace);
    // The first mesh holds the caps: four base corners and b rim points. The base is one face and
    // the top is b - 2 triangles.
    const auto b = static_cast<int>(two[0]->Vertices.size()) - 4;
    EXPECT_EQ(two[0]->FaceCount(), 1 + b - 2);
    TAcadMeshList pf = t->CalcAcadMesh(true, 0.01, MinTessellationAngle, MaxTessellationAngle);
    ASSERT_EQ(pf.size(), 1u);
    for (std::intptr_t v : pf[0]->Indices) {
        EXPECT_GE(v, 1);
        EXPECT_LE(v, static_cast<std::intptr_t>(pf[0]->Vertices.size()));
    }
    auto bm = t->GetBoundingMesh(0, 0.01, false);
    EXPECT_EQ(bm->BOType, boTransition);
    // All but four points lie on the top rim. There are n corner triangles, four side triangles
    // and two caps, n + 6 faces, and Euler's formula fixes the edges: n = 8 gives 12 - 24 + 14 =
    // 2.
    const std::size_t n = bm->BMPoints.size() - 4;
    EXPECT_EQ(n % 4, 0u);
    EXPECT_EQ(bm->BMEdges.size(), 2 * n + 8);
    ASSERT_EQ(bm->BMFaces.size(), n + 6);
    for (std::size_t k = 0; k < bm->BMFaces.size(); ++k) EXPECT_EQ(bm->BMFaces[k]->ind, static_cast<int>(k));
    for (const auto& e : bm->BMEdges) {
        EXPECT_NE(e->lf, nullptr);
        EXPECT_NE(e->rf, nullptr);
    }
    // Every point of the body lies inside the bounding planes; the face normals point out.
    const TVector3D mid{2, 1.5, 2.5};
    for (const auto& f : bm->BMFaces) EXPECT_LT(Vec3DDot(f->N, mid) + f->D, 0);
    for (const TVector3D& p : bm->BMPoints)
        for (std::size_t k = 0; k < 6; ++k) EXPECT_LE(Vec3DDot(bm->BPNormals[k], p) + bm->BPDistances[k], 1e-9);
    auto planes = t->GetBoundingMesh(0, 0.01, true);
    EXPECT_TRUE(planes->BMPoints.empty());
    EXPECT_EQ(planes->ObjParameters, (TDoubleArray{2, 1, 5}));
    ExpectNear(planes->ObjPoints.at(0), {2, 1.5, 5});
    auto bo = t->GetBoundingObject();
    ASSERT_EQ(bo->Points.size(), 8u);
    ExpectNear(bo->Points[4], {1, 1, 5});
}

TEST(TransitionElement, VisibleEdgePass) {
    auto shell = Piece(4, 3, 2, 1, 5, 0, 0, false);
    // From above the inside shows: both rims are visible.
    shell->CalcVisibleEdges({0.1, 0.2, -1}, IdentityMatrix, 1e-3);
    auto visible = [](const TPT_WEdge* w) {
        return w->pe && w->pe->VBParts.size() >= 2 && w->pe->VBParts[1] > w->pe->VBParts[0];
    };
    // Index 1 is a side patch only because the shell has no caps. In a solid it is the top cap,
    // and this unchecked cast would be wrong.
    auto* f = static_cast<TPT_LoftedSurface*>(shell->GFaces()[1].get());
    EXPECT_TRUE(visible(f->V1));
    auto solid = Piece(4, 3, 2, 1, 5);
    solid->CalcVisibleEdges({0, 0, -1}, IdentityMatrix, 1e-3);
    // Looking straight down, the top cap (1) faces the viewer and the base cap (0) faces away.
    EXPECT_TRUE(solid->GFaces()[1]->IsVisible);
    EXPECT_FALSE(solid->GFaces()[0]->IsVisible);
}

}  // namespace
}  // namespace cvp
