// Extrusion solid: topology of closed, open, curved and holed profiles, editing, area and
// volume against closed forms (oblique ones included), render and export meshes, edge
// visibility of a box-like extrusion seen along its axis and from aside, bounding forms.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/brep/PT_ExtrudedSurface.h"
#include "engine/brep/PT_PlanarFace.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Polyline.h"
#include "engine/geometry/P_ComplexLinearGeometry.h"
#include "engine/geometry/Tessellation.h"
#include "engine/solids/PG_ExtrudedElement.h"
#include "platform/gl/GLApi.h"
#include "tests/engine/solids/SweepFacing.h"
#include "tests/support/EngineExpect.h"

namespace cvp {
namespace {

using test::ExpectNear;

std::unique_ptr<TPG_Polyline> Rect(double w, double h, double z = 0) {
    return TPG_Polyline::Polygon({{0, 0, z}, {w, 0, z}, {w, h, z}, {0, h, z}}, false);
}

std::unique_ptr<TPG_ExtrudedElement> Up(TP_LinearGeometry* p, double dist, bool solid, double dx = 0, double dy = 0) {
    return TPG_ExtrudedElement::Create2(p, {0, 0, 0}, ZAxis3F, XAxis3F, dist, dx, dy, solid);
}

TEST(ExtrudedElement, TopologyOfProfiles) {
    auto square = Rect(2, 3);
    auto open = TPG_Polyline::Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    auto circle = TPG_ConicCurve::Circle({0, 0, 0}, ZAxis3F, 1, false);
    struct Case {
        const char* name;
        TP_LinearGeometry* profile;
        bool solid;
        std::size_t faces, edges;
        bool isSolid;
    } cases[] = {
        {"closed solid", square.get(), true, 6, 2 + 4, true},
        {"closed surface", square.get(), false, 4, 2 + 4, false},
        {"open never solid", open.get(), true, 2, 2 + 3, false},
        {"circle", circle.get(), true, 3, 2 + 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = Up(c.profile, 4, c.solid);
        EXPECT_FALSE(e->IsInvalid());
        EXPECT_EQ(e->GFaces().size(), c.faces);
        EXPECT_EQ(e->GEdges().size(), c.edges);
        EXPECT_EQ(e->Solid(), c.isSolid);
        EXPECT_EQ(e->GEdges()[0].get(), e->Profile1());
        EXPECT_EQ(e->GEdges()[1].get(), e->Profile2());
        const std::size_t f0 = c.isSolid ? 2 : 0;
        if (c.isSolid) {
            EXPECT_TRUE(dynamic_cast<TPT_PlanarFace*>(e->GFaces()[0].get())->Outward);
            EXPECT_TRUE(dynamic_cast<TPT_PlanarFace*>(e->GFaces()[1].get())->Outward);
        }
        for (std::size_t i = f0; i < c.faces; ++i) {
            auto* s = dynamic_cast<TPT_ExtrudedSurface*>(e->GFaces()[i].get());
            ASSERT_NE(s, nullptr);
            ExpectNear(s->Extrusion(), {0, 0, 4});
            // The side edges are shared with the neighbours; every edge has its faces.
            if (c.solid && c.profile->Closed()) {
                EXPECT_TRUE(s->U0->HasTwoFaces());
                EXPECT_TRUE(s->V0->HasTwoFaces());
            }
        }
    }
    // A circle's single side edge is a seam.
    auto cyl = Up(circle.get(), 2, true);
    auto* side = dynamic_cast<TPT_ExtrudedSurface*>(cyl->GFaces()[2].get());
    EXPECT_EQ(side->U0, side->U1);
    EXPECT_EQ(side->U0->EType, etSeam);
}

TEST(ExtrudedElement, ProfileWithAHole) {
    auto outer = Rect(4, 4);
    auto inner = TPG_Polyline::Polygon({{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}}, false);
    auto region = TP_ComplexLinearGeometry::Region();
    ASSERT_TRUE(region->AddContour({outer.get()}, true));
    ASSERT_TRUE(region->AddContour({inner.get()}, true));
    region->Rebuild();
    auto e = Up(region.get(), 1, true);
    ASSERT_EQ(e->GFaces().size(), 2u + 4 + 4);
    EXPECT_NEAR(e->CalcVolume(0, false), 15, 1e-9);
    EXPECT_NEAR(e->GetArea(true), 16 + 4, 1e-9);
    EXPECT_NEAR(e->GetArea(false), 20 + 2 * 15, 1e-9);
}

TEST(ExtrudedElement, MeasuresAgainstClosedForms) {
    auto square = Rect(1, 1);
    auto circle = TPG_ConicCurve::Circle({5, 5, 0}, ZAxis3F, 1, false);
    struct Case {
        const char* name;
        TP_LinearGeometry* profile;
        double dist, dx, dy;
        double lateral, volume;
    } cases[] = {
        {"cube", square.get(), 1, 0, 0, 4, 1},
        {"negative distance", square.get(), -2, 0, 0, 8, 2},
        // Two walls of 1 and two of sqrt(2): the walls are parallelograms.
        {"oblique", square.get(), 1, 1, 0, 2 + 2 * std::sqrt(2.0), 1},
        {"cylinder", circle.get(), 2, 0, 0, 4 * Pi, 2 * Pi},
        {"oblique cylinder", circle.get(), 2, 0, 2, -1, 2 * Pi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = Up(c.profile, c.dist, true, c.dx, c.dy);
        EXPECT_NEAR(e->CalcVolume(0, false), c.volume, 1e-6);
        if (c.lateral > 0) {
            const double rel = c.profile->Curved() ? 1e-3 : 1e-9;
            EXPECT_NEAR(e->GetArea(true), c.lateral, c.lateral * rel);
            EXPECT_NEAR(e->GetArea(false), c.lateral + 2 * c.volume / std::fabs(c.dist), c.lateral * rel);
        }
    }
    auto none = Up(nullptr, 1, true);
    EXPECT_TRUE(none->IsInvalid());
    EXPECT_EQ(none->GetArea(false), 0);
    EXPECT_EQ(none->Clone(), nullptr);
    EXPECT_TRUE(none->CalcAcadMesh(true, 0.1, 0, 0).empty());
}

// The side area needs only the length of the section across the extrusion. A many-sided profile
// extruded almost within its own plane has a section that is a sliver of nearly touching edges;
// the measure took it through the general triangulation, whose work grows far faster than the
// count of its edges. Each wall is the parallelogram of its edge and the extrusion.
TEST(ExtrudedElement, TheSideAreaOfAnyProfileTriangulatesNoSection) {
    const int n = 4000;
    TVector3DArray corners;
    for (int k = 0; k < n; ++k) corners.push_back({std::cos(k * TwoPi / n), std::sin(k * TwoPi / n), 0});
    auto profile = TPG_Polyline::Polygon(corners, true);
    struct Case {
        const char* name;
        double dist, dx, dy;
    } cases[] = {{"upright", 2, 0, 0}, {"oblique", 1, 1, 0.5}, {"almost within its plane", 1e-3, 40, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = Up(profile.get(), c.dist, true, c.dx, c.dy);
        ASSERT_FALSE(e->IsInvalid());
        const TVector3D T = e->Extrusion();
        double walls = 0;
        for (int k = 0; k < n; ++k)
            walls += Vec3DLength(Vec3DCross(Vector3DFromTo(corners[k], corners[(k + 1) % n]), T));
        // a triangle in the shared result: a measure that triangulates anything replaces it
        const TVector3DArray2 triangle = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
        const std::uint16_t indices[3] = {0, 1, 2};
        TessellatePolygon(triangle, indices);
        const TTessModeArray before = TessModes();
        ASSERT_EQ(before.size(), 1u);
        EXPECT_NEAR(e->GetArea(true), walls, walls * 1e-9);
        EXPECT_NEAR(e->GetArea(false), walls + 2 * PolygonArea3D(corners), walls * 1e-9);
        EXPECT_EQ(TessModes(), before) << "the measure triangulated a section";
    }
}

TEST(ExtrudedElement, Editing) {
    auto p = Rect(1, 1);
    auto e = TPG_ExtrudedElement::Create1(p.get(), {0, 0, 0}, {0, 0, 3}, true);
    ExpectNear(e->Z_Axe(), ZAxis3F);
    EXPECT_DOUBLE_EQ(e->Distance(), 3);
    // Below the tolerance nothing changes; exactly 1e-7 is applied.
    const TP_LinearGeometry* before = e->Profile1();
    e->SetDistance(3 + 5e-8);
    EXPECT_EQ(e->Profile1(), before);
    e->SetDistance(5);
    EXPECT_NE(e->Profile1(), before);
    ExpectNear(e->EndPoint(), {0, 0, 5});
    // A point off the axis turns the axis about the origin.
    e->SetEndPoint({0, 5, 0});
    ExpectNear(e->Z_Axe(), YAxis3F);
    EXPECT_DOUBLE_EQ(e->Distance(), 5);
    // The start point moves, the end stays.
    e->SetStartPoint({0, 1, 0});
    ExpectNear(e->EndPoint(), {0, 5, 0}, 1e-6);
    EXPECT_NEAR(e->Distance(), 4, 1e-9);
    // Onto the end point the origin follows.
    e->SetStartPoint({0, 5, 0});
    ExpectNear(e->StartPoint(), {0, 5, 0}, 1e-9);
    EXPECT_NEAR(e->Distance(), 0, 1e-9);

    auto q = Rect(1, 1);
    auto f = Up(q.get(), 2, true, 1, 1);
    f->Mirror({0, 0, 0}, {1, 0, 0});
    EXPECT_DOUBLE_EQ(f->DeltaY(), -1);
    f->ScaleUniform(2, {0, 0, 0});
    EXPECT_DOUBLE_EQ(f->Distance(), 4);
    EXPECT_DOUBLE_EQ(f->DeltaX(), 2);
    // The scale per axis scales the distance too (it was kept while the profile grew).
    f->Scale(3, 3, 3, {0, 0, 0});
    EXPECT_NEAR(f->Distance(), 12, 1e-12);
    // An open profile never becomes solid.
    auto open = TPG_Polyline::Polyline({{0, 0, 0}, {1, 0, 0}});
    auto g = Up(open.get(), 1, false);
    g->SetSolid(true);
    EXPECT_FALSE(g->Solid());
    g->SetData({0, 0, 0}, ZAxis3F, XAxis3F, 1, 0, 0, true, true);
    EXPECT_FALSE(g->Solid());
    EXPECT_TRUE(g->GetVertices().empty());
    // Moving moves the profile along; the clone is independent of the source.
    auto r = Rect(1, 1);
    auto h = Up(r.get(), 1, true);
    h->Translate({1, 2, 3}, false);
    ExpectNear(r->GetVertex(0), {1, 2, 3});
    std::unique_ptr<TP_Geometry> copy = h->Clone();
    auto* c = dynamic_cast<TPG_ExtrudedElement*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->Profile(), h->Profile());
    EXPECT_NEAR(c->CalcVolume(0, false), 1, 1e-12);
    std::unique_ptr<TP_Geometry> owned(c->Profile());  // a clone's profile belongs to its user
}

int Count(const TP_RenderMesh& m, TRenderMode mode, std::uint32_t pm) {
    int n = 0;
    for (const auto& p : m.rpa) n += p->rmode == mode && p->pmode == pm ? 1 : 0;
    return n;
}

TEST(ExtrudedElement, RenderMeshOfARectangle) {
    auto p = Rect(2, 1);
    auto e = Up(p.get(), 3, true);
    e->Translate({1, 1, 1}, false);
    TVOManager pool;
    pool.rms = {rmWireframe, rmShaded};
    auto m = e->PrepareRenderMesh(pool, 32, 0.01, MinTessellationAngle, MaxTessellationAngle, true);
    ASSERT_NE(m, nullptr);
    ExpectNear(TVector3D{m->tm[12], m->tm[13], m->tm[14]}, {1, 1, 1});
    // Two outlines, four shaded strips and four generator lines, then the caps.
    EXPECT_EQ(m->rpa[0]->pmode, GL_LINE_STRIP);
    EXPECT_EQ(m->rpa[1]->pmode, GL_LINE_STRIP);
    EXPECT_EQ(Count(*m, rmShaded, GL_TRIANGLE_STRIP), 4);
    EXPECT_EQ(Count(*m, rmWireframe, GL_LINES), 4);
    const auto& strip = *m->rpa[2];
    ASSERT_EQ(strip.ia->Count(), 4);
    const auto* ix = static_cast<const std::uint16_t*>(strip.ia->Data());
    EXPECT_EQ((std::vector<int>{ix[0], ix[1], ix[2], ix[3]}), (std::vector<int>{2, 0, 3, 1}));
    const auto* n = static_cast<const float*>(strip.na->Data());
    ExpectNear(TVector3F{n[0], n[1], n[2]}, {0, -1, 0});
    // Caps: top then bottom per triangulated primitive, the bottom wound the other way.
    std::vector<const TP_RenderPrimitive*> caps;
    for (const auto& q : m->rpa)
        if (q->rmode == rmShaded && q->pmode != GL_TRIANGLE_STRIP) caps.push_back(q.get());
    ASSERT_EQ(caps.size() % 2, 0u);
    ASSERT_FALSE(caps.empty());
    for (std::size_t k = 0; k < caps.size(); k += 2) {
        auto area = [](const TP_RenderPrimitive& q) {
            const auto* v = static_cast<const float*>(q.va->Data());
            const auto* i = static_cast<const std::uint16_t*>(q.ia->Data());
            double z = 0;
            for (std::int32_t t = 0; t + 2 < q.ia->Count(); t += 3) {
                auto P = [&](int j) { return TVector3D{v[3 * i[t + j]], v[3 * i[t + j] + 1], v[3 * i[t + j] + 2]}; };
                z += Vec3DCross(Vec3DAdd(P(1), Vec3DNegate(P(0))), Vec3DAdd(P(2), Vec3DNegate(P(0)))).z;
            }
            return z;
        };
        EXPECT_GT(area(*caps[k]), 0);  // the top faces +Z
        EXPECT_LT(area(*caps[k + 1]), 0);
    }
    // A surface has no caps; shaded only has no lines.
    auto s = Up(p.get(), 3, false);
    pool.rms = {rmShaded};
    auto ms = s->PrepareRenderMesh(pool, 32, 0.01, MinTessellationAngle, MaxTessellationAngle, false);
    EXPECT_EQ(ms->rpa.size(), 4u);
    EXPECT_EQ(ms, s->RenderMesh());
}

// A scale per axis scales the extrusion vector with the profile: distance and offsets follow.
TEST(ExtrudedElement, ScalePerAxisScalesTheExtrusion) {
    auto p = Rect(2, 1);
    auto e = Up(p.get(), 3, true, 0.5, -1);
    e->Scale(2, 3, 4, {0, 0, 0});
    EXPECT_NEAR(e->Distance(), 12, 1e-12);
    EXPECT_NEAR(e->DeltaX(), 1, 1e-12);
    EXPECT_NEAR(e->DeltaY(), -3, 1e-12);
    EXPECT_NEAR(e->CalcVolume(0, false), 4 * 3 * 12, 1e-9);
    EXPECT_NEAR(e->GetRange().Zmax, 12, 1e-9);
}

// The shaded mesh faces outwards whatever the profile's winding about the extrusion.
TEST(ExtrudedElement, RenderMeshFacesOutwardsForEitherWinding) {
    auto ccw = Rect(2, 1);
    auto cw = TPG_Polyline::Polygon({{0, 0, 0}, {0, 1, 0}, {2, 1, 0}, {2, 0, 0}}, false);
    auto up = TPG_ConicCurve::Circle({1, 0.5, 0}, ZAxis3F, 0.5, false);
    auto down = TPG_ConicCurve::Circle({1, 0.5, 0}, NegZAxis3F, 0.5, false);
    struct Case {
        const char* name;
        TP_LinearGeometry* profile;
    } cases[] = {{"counter-clockwise", ccw.get()},
                 {"clockwise", cw.get()},
                 {"circle", up.get()},
                 {"circle turned down", down.get()}};
    TVOManager pool;
    pool.rms = {rmShaded};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = Up(c.profile, 3, true);
        auto m = e->PrepareRenderMesh(pool, 32, 0.01, MinTessellationAngle, MaxTessellationAngle, true);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(test::MisfacedTriangles(*m, {1, 0.5, 1.5}), 0);
    }
}

TEST(ExtrudedElement, RenderMeshOfACircleAndAnOpenPolyline) {
    auto c = TPG_ConicCurve::Circle({0, 0, 0}, ZAxis3F, 1, false);
    auto e = Up(c.get(), 2, false);
    TVOManager pool;
    pool.rms = {rmWireframe, rmShaded};
    auto m = e->PrepareRenderMesh(pool, 32, 0.01, MinTessellationAngle, MaxTessellationAngle, true);
    ASSERT_EQ(m->rpa.size(), 4u);
    EXPECT_EQ(m->rpa[0]->pmode, GL_TRIANGLE_STRIP);
    EXPECT_EQ(m->rpa[0]->va->Count(), 64 * 3);
    EXPECT_EQ(m->rpa[0]->ia->Count(), 66);
    EXPECT_EQ(m->rpa[1]->ia->Count(), 33);  // a closed outline ends where it began
    EXPECT_EQ(m->rpa[3]->pmode, GL_LINES);
    EXPECT_EQ(m->rpa[3]->ia->Count(), 10);  // five generator lines

    auto open = TPG_Polyline::Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    auto o = Up(open.get(), 1, false);
    auto mo = o->PrepareRenderMesh(pool, 32, 0.01, MinTessellationAngle, MaxTessellationAngle, true);
    ASSERT_EQ(Count(*mo, rmWireframe, GL_LINES), 2);
    const TP_RenderPrimitive* last = nullptr;
    for (const auto& q : mo->rpa)
        if (q->pmode == GL_LINES) last = q.get();
    EXPECT_EQ(last->ia->Count(), 4);  // the last segment closes the surface's end
}

TEST(ExtrudedElement, ExportMeshes) {
    auto p = Rect(1, 1);
    auto e = Up(p.get(), 1, true);
    TAcadMeshList pf = e->CalcAcadMesh(true, 0.01, MinTessellationAngle, MaxTessellationAngle);
    ASSERT_EQ(pf.size(), 1u);
    ASSERT_EQ(pf[0]->Vertices.size(), 8u);
    ASSERT_EQ(pf[0]->FaceCount(), 4 + 2 + 2);
    const TNativeIntArray sides(pf[0]->Indices.begin(), pf[0]->Indices.begin() + 16);
    EXPECT_EQ(sides, (TNativeIntArray{1, 2, 6, 5, 2, 3, 7, 6, 3, 4, 8, 7, 4, 1, 5, 8}));
    for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(pf[0]->Indices[24 + k], pf[0]->Indices[16 + k] + 4);
    ExpectNear(pf[0]->Vertices[6], {1, 1, 1});

    auto arc = TPG_ConicCurve::Arc({0, 0, 0}, XAxis3F, ZAxis3F, 1, 1, 0, Pi / 2);
    auto a = Up(arc.get(), 1, false);
    TAcadMeshList grid = a->CalcAcadMesh(false, 0.01, MinTessellationAngle, MaxTessellationAngle);
    ASSERT_EQ(grid.size(), 1u);
    EXPECT_FALSE(grid[0]->IsPolyFace);
    EXPECT_EQ(grid[0]->RowsNumber, 2);
    EXPECT_EQ(grid[0]->Vertices.size(), static_cast<std::size_t>(2 * grid[0]->ColumnsNumber));
    // A full circle's grid repeats its first column so that it closes.
    auto c = TPG_ConicCurve::Circle({0, 0, 0}, ZAxis3F, 1, false);
    auto cyl = Up(c.get(), 1, true);
    TAcadMeshList cm = cyl->CalcAcadMesh(false, 0.01, MinTessellationAngle, MaxTessellationAngle);
    ASSERT_EQ(cm.size(), 2u);
    EXPECT_TRUE(cm[0]->IsPolyFace);
    const int cols = cm[1]->ColumnsNumber;
    ExpectNear(cm[1]->Vertices[0], cm[1]->Vertices[static_cast<std::size_t>(cols - 1)]);
}

// The view matrix of a camera looking along dir (rows: right, up, towards the viewer).
TMatrix4x4D ViewMatrix(const TVector3D& dir) {
    const TVector3D w = Vec3DNormalize(Vec3DNegate(dir));
    TVector3D u = Vec3DCross({0, 0, 1}, w);
    if (Vec3DLength(u) < 1e-9) u = {1, 0, 0};
    u = Vec3DNormalize(u);
    const TVector3D v = Vec3DCross(w, u);
    TMatrix4x4D m = IdentityMatrix;
    const TVector3D rows[3] = {u, v, w};
    for (int r = 0; r < 3; ++r) {
        m[0 * 4 + r] = rows[r].x;
        m[1 * 4 + r] = rows[r].y;
        m[2 * 4 + r] = rows[r].z;
    }
    return m;
}

void Look(TPG_ExtrudedElement& e, const TVector3D& dir) {
    const TVector3D d = Vec3DNormalize(dir);
    e.CalcVisibleEdges(d, ViewMatrix(d), 1e-3);
}

int VisibleEdges(const TPG_ExtrudedElement& e) {
    int n = 0;
    for (int i = 0; i < e.WEdges().Count(); ++i) {
        const TPT_WEdge* w = e.WEdges()[i];
        if (!w->pe) continue;
        const TSingleArray& v = w->pe->VBParts;
        double len = 0;
        for (std::size_t k = 0; k + 1 < v.size(); k += 2) len += v[k + 1] - v[k];
        n += len > 0.5 ? 1 : 0;
    }
    return n;
}

TEST(ExtrudedElement, EdgeVisibilityOfABox) {
    auto p = Rect(2, 1);
    auto e = Up(p.get(), 3, true);
    // Along the axis: the four rims of the near cap.
    Look(*e, {0, 0, -1});
    EXPECT_TRUE(e->GFaces()[1]->IsVisible);
    EXPECT_EQ(VisibleEdges(*e), 4);
    // From aside, square onto one wall: its four edges.
    Look(*e, {0, 1, 0});
    EXPECT_EQ(VisibleEdges(*e), 4);
    // Obliquely: three faces, nine edges.
    Look(*e, {1, 2, -3});
    EXPECT_EQ(VisibleEdges(*e), 9);
    // A concave profile takes the cutting passes; its near corner stays visible.
    auto L = TPG_Polyline::Polygon({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, false);
    auto l = Up(L.get(), 1, true);
    Look(*l, {1, 2, -3});
    EXPECT_EQ(VisibleEdges(*l), 11);
}

TEST(ExtrudedElement, BoundingForms) {
    auto p = Rect(2, 1);
    auto e = Up(p.get(), 3, true, 1, 0.5);
    e->Translate({10, 0, 0}, false);
    auto bo = e->GetBoundingObject();
    ASSERT_EQ(bo->Points.size(), 8u);
    ExpectNear(bo->Origin(), {10, 0, 0});
    for (std::size_t k = 0; k < 4; ++k) ExpectNear(bo->Points[k + 4], Vec3DAdd(bo->Points[k], e->Extrusion()));
    // Every corner lies on or inside every plane.
    for (const TVector3D& q : bo->Points)
        for (std::size_t k = 0; k < 6; ++k) EXPECT_LE(Vec3DDot(bo->Normals[k], q) + bo->Distances[k], 1e-9);
    auto bm = e->GetBoundingMesh(0, 0.01, false);
    EXPECT_EQ(bm->BOType, boBox);
    ASSERT_EQ(bm->BPoints.size(), 8u);
    ExpectNear(bm->BPoints[0], Vec3DAdd(bo->Points[0], {10, 0, 0}));
    ASSERT_EQ(bm->BMPoints.size(), 8u);
    ExpectNear(bm->BMPoints[4], Vec3DAdd(bm->BMPoints[0], e->Extrusion()));
    EXPECT_FALSE(bm->BMFaces.empty());
    for (const TVector3D& q : bm->BMPoints)
        for (std::size_t k = 0; k < 6; ++k) EXPECT_LE(Vec3DDot(bm->BPNormals[k], q) + bm->BPDistances[k], 1e-9);
    auto planes = e->GetBoundingMesh(0, 0.01, true);
    EXPECT_TRUE(planes->BMPoints.empty());
    EXPECT_TRUE(planes->BMFaces.empty());
    EXPECT_EQ(planes->ObjParameters, (TDoubleArray{3}));
}

}  // namespace
}  // namespace cvp
