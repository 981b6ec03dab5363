// Revolution solid: topology of partial and full sweeps, the frame rule, setters, area and
// volume by Pappus's rules against closed forms, render stations, wire lines and caps,
// export meshes, bounding forms by sweep and the visible-edge pass.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/brep/PT_PlanarFace.h"
#include "engine/brep/PT_RevolvedSurface.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Polyline.h"
#include "engine/solids/PG_RevolvedElement.h"
#include "platform/gl/GLApi.h"
#include "tests/engine/solids/SweepFacing.h"
#include "tests/support/EngineExpect.h"

namespace cvp {
namespace {

using test::ExpectNear;

// The rectangle x in [1, 2], z in [0, 1] in the XZ plane.
std::unique_ptr<TPG_Polyline> Section() {
    return TPG_Polyline::Polygon({{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}}, false);
}

std::unique_ptr<TPG_RevolvedElement> Spin(TP_LinearGeometry* p, double angle, bool solid = true) {
    return TPG_RevolvedElement::Create2(p, {0, 0, 0}, ZAxis3F, angle, solid);
}

TEST(RevolvedElement, TopologyOfPartialAndFullSweeps) {
    auto s = Section();
    auto quarter = Spin(s.get(), Pi / 2);
    ASSERT_FALSE(quarter->IsInvalid());
    ExpectNear(quarter->X_Axe(), XAxis3F);
    ASSERT_EQ(quarter->GFaces().size(), 2u + 4);
    EXPECT_TRUE(dynamic_cast<TPT_PlanarFace*>(quarter->GFaces()[0].get())->Outward);
    // The profile, its turned copy and four arcs.
    EXPECT_EQ(quarter->GEdges().size(), 2u + 4);
    auto wide = Spin(s.get(), 1.5 * Pi);
    EXPECT_FALSE(dynamic_cast<TPT_PlanarFace*>(wide->GFaces()[0].get())->Outward);
    auto full = Spin(s.get(), TwoPi);
    ASSERT_EQ(full->GFaces().size(), 4u);
    for (const auto& f : full->GFaces()) {
        auto* r = dynamic_cast<TPT_RevolvedSurface*>(f.get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->V0, r->V1);
        EXPECT_EQ(r->V0->EType, etSeam);
    }
    auto surface = Spin(s.get(), Pi / 2, false);
    EXPECT_EQ(surface->GFaces().size(), 4u);
    auto open = TPG_Polyline::Polyline({{1, 0, 0}, {2, 0, 0}, {2, 0, 1}});
    auto o = Spin(open.get(), Pi, true);
    EXPECT_FALSE(o->Solid());
    EXPECT_EQ(o->GFaces().size(), 2u);
    auto circle = TPG_ConicCurve::Circle({3, 0, 0}, YAxis3F, 1, false);
    auto torus = Spin(circle.get(), Pi / 3);
    ASSERT_EQ(torus->GFaces().size(), 3u);
    auto* t = dynamic_cast<TPT_RevolvedSurface*>(torus->GFaces()[2].get());
    EXPECT_EQ(t->U0, t->U1);
    EXPECT_EQ(t->U0->EType, etSeam);
    EXPECT_TRUE(Spin(nullptr, 1)->IsInvalid());
    EXPECT_TRUE(Spin(s.get(), 0)->IsInvalid());
}

TEST(RevolvedElement, FrameAndSetters) {
    // The centroid on the axis: X from the axis alone.
    auto disc = TPG_ConicCurve::Circle({0, 0, 5}, ZAxis3F, 1, false);
    auto d = Spin(disc.get(), 1);
    ExpectNear(d->X_Axe(), XAxis3F);
    auto s = Section();
    auto r = TPG_RevolvedElement::Create1(s.get(), {0, 0, 0}, {0, 0, 2}, Pi, true);
    ExpectNear(r->Z_Axe(), ZAxis3F);
    r->SetAngle(7);
    EXPECT_DOUBLE_EQ(r->Angle(), TwoPi);
    r->SetAngle(-1);
    EXPECT_DOUBLE_EQ(r->Angle(), 1);
    const TP_LinearGeometry* before = r->Profile1();
    r->SetAngle(1 + 5e-8);
    EXPECT_EQ(r->Profile1(), before);
    // The solid flag rebuilds at once: the caps come and go.
    r->SetSolid(false);
    EXPECT_EQ(r->GFaces().size(), 4u);
    r->SetSolid(true);
    EXPECT_EQ(r->GFaces().size(), 6u);
    // A mirror across the axis keeps the axes and mirrors origin and profile.
    auto m = Spin(s.get(), 1);
    m->Mirror({0, 0, 3}, {0, 0, 1});
    ExpectNear(m->Z_Axe(), ZAxis3F);
    ExpectNear(m->Origin(), {0, 0, 6});
    ExpectNear(s->GetVertex(2), {2, 0, 5});
    EXPECT_TRUE(m->GetVertices().empty());
}

TEST(RevolvedElement, PappusAgainstClosedForms) {
    auto rect = Section();
    auto tri = TPG_Polyline::Polygon({{1, 0, 0}, {2, 0, 0}, {1, 0, 1}}, false);
    auto circle = TPG_ConicCurve::Circle({3, 0, 0}, YAxis3F, 1, false);
    // The semicircle from the south to the north pole: a sphere's surface.
    auto half = TPG_ConicCurve::Arc({0, 0, 0}, XAxis3F, NegYAxis3F, 1, 1, -Pi / 2, Pi / 2);
    // Open runs: a wall of two points, and a floor with its wall.
    auto wall = TPG_Polyline::Polyline({{2, 0, 0}, {2, 0, 1}});
    auto floor = TPG_Polyline::Polyline({{1, 0, 0}, {2, 0, 0}, {2, 0, 1}});
    struct Case {
        const char* name;
        TP_LinearGeometry* profile;
        double angle;
        double area, volume;
    } cases[] = {
        {"annulus ring", rect.get(), TwoPi, 12 * Pi, 3 * Pi},
        {"quarter ring with caps", rect.get(), Pi / 2, 3 * Pi + 2, 0.75 * Pi},
        // The area needs the length centroid of the triangle, the volume its area centroid.
        {"triangle", tri.get(), TwoPi, 5 * Pi + 3 * std::sqrt(2.0) * Pi, 4 * Pi / 3},
        {"torus", circle.get(), TwoPi, 12 * Pi * Pi, 6 * Pi * Pi},
        {"sphere", half.get(), TwoPi, 4 * Pi, 0},
        {"half a cylinder wall", wall.get(), Pi, 2 * Pi, 0},
        {"annulus with its wall", floor.get(), TwoPi, 7 * Pi, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Spin(c.profile, c.angle);
        EXPECT_NEAR(r->GetArea(false), c.area, c.area * 1e-9);
        EXPECT_NEAR(r->CalcVolume(0, false), c.volume, 1e-9);
    }
    auto q = Spin(rect.get(), Pi / 2);
    EXPECT_NEAR(q->GetArea(true), 3 * Pi, 1e-9);
}

// The shaded mesh faces outwards whatever the profile's winding about the sweep.
TEST(RevolvedElement, RenderMeshFacesOutwardsForEitherWinding) {
    auto ccw = Section();
    auto cw = TPG_Polyline::Polygon({{1, 0, 0}, {1, 0, 1}, {2, 0, 1}, {2, 0, 0}}, false);
    auto circle = TPG_ConicCurve::Circle({3, 0, 0}, YAxis3F, 1, false);
    auto turned = TPG_ConicCurve::Circle({3, 0, 0}, NegYAxis3F, 1, false);
    struct Case {
        const char* name;
        TP_LinearGeometry* profile;
        TVector3D centre;
    } cases[] = {{"counter-clockwise", ccw.get(), {1.5, 0, 0.5}},
                 {"clockwise", cw.get(), {1.5, 0, 0.5}},
                 {"circle", circle.get(), {3, 0, 0}},
                 {"circle turned", turned.get(), {3, 0, 0}}};
    TVOManager pool;
    pool.rms = {rmShaded};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A thin slice, so that the section's centre turned half-way lies inside it.
        auto r = Spin(c.profile, 0.02);
        auto m = r->PrepareRenderMesh(pool, 24, 0.01, MinTessellationAngle, MaxTessellationAngle, true);
        ASSERT_NE(m, nullptr);
        const TVector3D centre = MatTransformPoint(MatRotation(ZAxis3D, 0.01), c.centre);
        EXPECT_EQ(test::MisfacedTriangles(*m, centre), 0);
    }
}

TEST(RevolvedElement, RenderStationsLinesAndCaps) {
    auto s = Section();
    TVOManager pool;
    pool.rms = {rmShaded};
    struct Case {
        const char* name;
        double angle;
        int stations;
    } cases[] = {{"full", TwoPi, 25}, {"quarter", Pi / 2, 7}, {"tiny", 0.01, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Spin(s.get(), c.angle, false);
        auto m = r->PrepareRenderMesh(pool, 24, 0.01, MinTessellationAngle, MaxTessellationAngle, true);
        ASSERT_EQ(m->rpa.size(), 4u);  // one flat strip per segment, no caps on a surface
        for (const auto& p : m->rpa) {
            EXPECT_EQ(p->pmode, GL_TRIANGLE_STRIP);
            EXPECT_EQ(p->va->Count(), 2 * c.stations * 3);
            EXPECT_EQ(p->ia->Count(), 2 * c.stations);
        }
    }
    // The caps come only with a partial solid, wound opposite ways.
    auto solid = Spin(s.get(), Pi / 2);
    auto ms = solid->PrepareRenderMesh(pool, 24, 0.01, MinTessellationAngle, MaxTessellationAngle, true);
    EXPECT_GT(ms->rpa.size(), 4u);
    auto full = Spin(s.get(), TwoPi);
    EXPECT_EQ(full->PrepareRenderMesh(pool, 24, 0.01, MinTessellationAngle, MaxTessellationAngle, true)->rpa.size(),
              4u);
    // A circle swept fully: one band per sample, its profile, the arc of sample 0, four
    // quadrant arcs and four meridians.
    auto circle = TPG_ConicCurve::Circle({3, 0, 0}, YAxis3F, 1, false);
    auto t = Spin(circle.get(), TwoPi);
    pool.rms = {rmWireframe};
    auto mw = t->PrepareRenderMesh(pool, 24, 0.01, MinTessellationAngle, MaxTessellationAngle, true);
    EXPECT_EQ(mw->rpa.size(), 1u + 1 + 4 + 4);
    // Shaded normals point away from the tube's centre line.
    pool.rms = {rmShaded};
    auto mn = t->PrepareRenderMesh(pool, 24, 0.01, MinTessellationAngle, MaxTessellationAngle, true);
    ASSERT_EQ(mn->rpa.size(), 24u);
    const auto* v = static_cast<const float*>(mn->rpa[0]->va->Data());
    const auto* n = static_cast<const float*>(mn->rpa[0]->na->Data());
    for (int k = 0; k < mn->rpa[0]->va->Count() / 3; ++k) {
        const TVector3D p{v[3 * k], v[3 * k + 1], v[3 * k + 2]};
        const double rho = std::hypot(p.x, p.y);
        const TVector3D out = Vec3DNormalize({p.x - 3 * p.x / rho, p.y - 3 * p.y / rho, p.z});
        EXPECT_NEAR(std::fabs(Vec3DDot(out, {n[3 * k], n[3 * k + 1], n[3 * k + 2]})), 1, 1e-5);
    }
}

TEST(RevolvedElement, ExportMeshes) {
    auto s = Section();
    auto r = Spin(s.get(), Pi / 2);
    TAcadMeshList pf = r->CalcAcadMesh(true, 0.01, MinTessellationAngle, MaxTessellationAngle);
    ASSERT_EQ(pf.size(), 1u);
    const auto nv = static_cast<std::intptr_t>(pf[0]->Vertices.size());
    ASSERT_EQ(nv % 4, 0);
    const std::intptr_t stations = nv / 4, n = stations - 1;
    // Four sides per step and two triangles per cap; every number names a vertex.
    EXPECT_EQ(pf[0]->FaceCount(), 4 * n + 2 + 2);
    for (std::intptr_t v : pf[0]->Indices) {
        EXPECT_GE(v, 1);
        EXPECT_LE(v, nv);
    }
    const TNativeIntArray first(pf[0]->Indices.begin(), pf[0]->Indices.begin() + 4);
    EXPECT_EQ(first, (TNativeIntArray{1, 2, 6, 5}));
    // The end cap lies on the last station.
    for (std::size_t k = pf[0]->Indices.size() - 8; k < pf[0]->Indices.size(); ++k) EXPECT_GT(pf[0]->Indices[k], n * 4);
    TAcadMeshList grids = r->CalcAcadMesh(false, 0.01, MinTessellationAngle, MaxTessellationAngle);
    ASSERT_EQ(grids.size(), 1u + 4);
    EXPECT_TRUE(grids[0]->IsPolyFace);
    EXPECT_EQ(grids[0]->Vertices.size(), 8u);
    for (std::size_t k = 1; k < grids.size(); ++k) {
        EXPECT_FALSE(grids[k]->IsPolyFace);
        EXPECT_EQ(grids[k]->ColumnsNumber, 2);
        EXPECT_EQ(grids[k]->RowsNumber, n + 1);
    }
    // A profile on the axis still gets a mesh.
    auto axis = TPG_Polyline::Polyline({{0, 0, 0}, {0, 0, 1}});
    auto a = Spin(axis.get(), Pi, false);
    EXPECT_FALSE(a->CalcAcadMesh(false, 0.01, MinTessellationAngle, MaxTessellationAngle).empty());
}

TEST(RevolvedElement, BoundingFormsBySweep) {
    auto s = Section();
    auto r = Spin(s.get(), Pi / 3);
    auto bo = r->GetBoundingObject();
    ASSERT_EQ(bo->Points.size(), 8u);
    ExpectNear(bo->Points[0], {0.5, 0, 0}, 1e-9);
    ExpectNear(bo->Points[2], {2, 2 * std::sin(Pi / 3), 0}, 1e-9);
    // Every swept point lies inside every plane of every sweep.
    for (double angle : {Pi / 3, 0.75 * Pi, 250 * Pi / 180, 300 * Pi / 180, TwoPi}) {
        SCOPED_TRACE(angle);
        auto q = Spin(s.get(), angle);
        auto b = q->GetBoundingObject();
        auto bm = q->GetBoundingMesh(0, 0.01, false);
        EXPECT_EQ(bm->BOType, boRing);
        ASSERT_EQ(b->Normals.size(), 6u);
        for (double a = 0; a <= angle; a += angle / 16)
            for (const TVector3D& p : s->Vertices()) {
                const TVector3D t = MatTransformPoint(MatRotation({0, 0, 1}, a), p);
                for (std::size_t k = 0; k < 6; ++k) {
                    EXPECT_LE(Vec3DDot(b->Normals[k], t) + b->Distances[k], 1e-9);
                    EXPECT_LE(Vec3DDot(bm->BPNormals[k], t) + bm->BPDistances[k], 1e-9);
                }
            }
        const std::size_t rows = bm->BMPoints.size() / 4;
        EXPECT_EQ(rows * 4, bm->BMPoints.size());
        EXPECT_FALSE(bm->BMFaces.empty());
        if (angle == TwoPi) {
            // A closed ring repeats no row.
            ExpectNear(bm->BMPoints[bm->BMPoints.size() - 4],
                       MatTransformPoint(MatRotation({0, 0, 1}, TwoPi * (rows - 1) / rows), {1, 0, 0}), 1e-9);
        }
    }
    auto planes = r->GetBoundingMesh(0, 0.01, true);
    EXPECT_TRUE(planes->BMPoints.empty());
    EXPECT_EQ(planes->ObjParameters, (TDoubleArray{1, 2, Pi / 3}));
}

TEST(RevolvedElement, VisibleEdgePass) {
    auto s = Section();
    auto full = Spin(s.get(), TwoPi);
    const TVector3D views[] = {{0, 0, -1}, {0, 1, 0}, Vec3DNormalize({1, 2, -3})};
    for (const TVector3D& v : views) {
        SCOPED_TRACE(test::Printed(v));
        full->CalcVisibleEdges(v, IdentityMatrix, 1e-3);
        // The profile edges are seams again after the pass.
        for (const auto& f : full->GFaces()) EXPECT_EQ(dynamic_cast<TPT_RevolvedSurface*>(f.get())->V0->EType, etSeam);
    }
    // Seen along the axis the outer and inner rims of the top show.
    auto top = [&] {
        int n = 0;
        for (int i = 0; i < full->WEdges().Count(); ++i) {
            const TPT_WEdge* w = full->WEdges()[i];
            if (w->pe && w->pe->VBParts.size() >= 2 && w->pe->VBParts[1] > w->pe->VBParts[0] &&
                w->EGeometry()->Curved() && std::fabs(w->StartPoint().z - 1) < 1e-9)
                ++n;
        }
        return n;
    };
    full->CalcVisibleEdges({0, 0, -1}, IdentityMatrix, 1e-3);
    EXPECT_EQ(top(), 2);
}

}  // namespace
}  // namespace cvp
