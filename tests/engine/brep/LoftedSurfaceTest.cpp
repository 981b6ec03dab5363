#include <gtest/gtest.h>

#include <cmath>

#include "engine/brep/PT_LoftedSurface.h"
#include "engine/brep/PT_PlanarFace.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_BSplineCurve.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/PG_Polyline.h"
#include "platform/gl/GLRecorder.h"
#include "tests/support/EngineExpect.h"

namespace cvp {
namespace {

using test::ExpectNear;

// A lofted face between two curves: V0 the bottom, V1 the top, U0 and U1 the rules at
// their ends (one seam when the bottom is closed).
struct Loft {
    std::unique_ptr<TP_LinearGeometry> bottom, top;
    std::unique_ptr<TPG_Line> g0, g1;
    TPT_EdgeList edges;
    std::unique_ptr<TPT_LoftedSurface> face;

    Loft(std::unique_ptr<TP_LinearGeometry> b, std::unique_ptr<TP_LinearGeometry> t, bool planar = false)
        : bottom(std::move(b)), top(std::move(t)) {
        TPT_WEdge* v0 = edges.NewWEdge(bottom.get(), 0);
        TPT_WEdge* v1 = edges.NewWEdge(top.get(), 0);
        g0 = std::make_unique<TPG_Line>(bottom->GetStartPoint(), top->GetStartPoint());
        TPT_WEdge* u0 = edges.NewWEdge(g0.get(), 0);
        TPT_WEdge* u1 = u0;
        if (bottom->Closed()) {
            u0->EType = etSeam;
        } else {
            g1 = std::make_unique<TPG_Line>(bottom->GetEndPoint(), top->GetEndPoint());
            u1 = edges.NewWEdge(g1.get(), 0);
        }
        face = std::make_unique<TPT_LoftedSurface>(v0, v1, u0, u1);
        face->IsPlanar = planar;
        face->CreateProjections();
    }
    void NewView() {
        face->SetProcessed(false);
        for (TPT_WEdge* e : {face->V0, face->V1, face->U0, face->U1}) e->pe->SetHide();
    }
};

std::unique_ptr<TPG_ConicCurve> Circle(double z, double r, double x = 0) {
    return TPG_ConicCurve::Circle({x, 0, z}, ZAxis3F, r, false);
}

// The perimeter of an ellipse by a fine midpoint sum (reference for the sampled area).
double Perimeter(double a, double b) {
    const int n = 200000;
    double s = 0;
    for (int i = 0; i < n; ++i) {
        const double t = TwoPi * (i + 0.5) / n;
        s += std::hypot(a * std::sin(t), b * std::cos(t));
    }
    return s * TwoPi / n;
}

TEST(LoftedSurface, AreasAgainstClosedForms) {
    Loft frustum(Circle(0, 2), Circle(3, 1));
    EXPECT_NEAR(frustum.face->GetArea(), Pi * 3 * std::sqrt(1 + 9.0), 1e-9);
    Loft cone(Circle(0, 2), Circle(3, 0));
    EXPECT_NEAR(cone.face->GetArea(), Pi * 2 * std::sqrt(4 + 9.0), 1e-9);
    // An oblique cylinder: the perimeter of the section across the slant times its length.
    const double h = 2, s = 1.5, c = h / std::hypot(h, s);
    Loft oblique(Circle(0, 1), Circle(h, 1, s));
    EXPECT_NEAR(oblique.face->GetArea(), Perimeter(1, c) * h / c, 1e-4);
    Loft side(std::make_unique<TPG_Line>(TVector3D{0, 0, 0}, TVector3D{2, 0, 0}),
              std::make_unique<TPG_Line>(TVector3D{0.5, 0, 3}, TVector3D{1.5, 0, 3}), true);
    EXPECT_NEAR(side.face->GetArea(), (2 + 1) * 3 / 2.0, 1e-12);
}

TEST(LoftedSurface, RulesByCurveKind) {
    struct Row {
        const char* name;
        double sweep;
        std::vector<double> z;  // parameters of the rules
    };
    for (const Row& r :
         {Row{"quarter", Pi / 2, {}}, Row{"half", Pi, {0.5}}, Row{"three quarters", 1.5 * Pi, {1 / 3.0, 2 / 3.0}}}) {
        SCOPED_TRACE(r.name);
        auto arc = [&](double z) { return TPG_ConicCurve::Arc({0, 0, z}, XAxis3F, ZAxis3F, 1, 1, 0, r.sweep); };
        Loft l(arc(0), arc(2));
        ASSERT_EQ(l.face->SRules().size(), r.z.size());
        for (std::size_t i = 0; i < r.z.size(); ++i)
            ExpectNear(l.face->SRules()[i]->GetStartPoint(), l.bottom->PointAtParameter(r.z[i]), 1e-6);
    }
    Loft cyl(Circle(0, 1), Circle(2, 1));
    ASSERT_EQ(cyl.face->SRules().size(), 3u);
    ExpectNear(cyl.face->SRules()[1]->GetEndPoint(), {-1, 0, 2}, 1e-6);
}

TEST(LoftedSurface, SurfaceDataNormalsAndDrawing) {
    Loft cyl(Circle(0, 1), Circle(2, 1));
    TPT_LoftedSurface& f = *cyl.face;
    const TSurfaceData mid = f.GetSurfaceData(0.25, 0.5);
    ExpectNear(mid.pt, {0, 1, 1}, 1e-9);
    ExpectNear(mid.n, {0, 1, 0}, 1e-6);
    ExpectNear(mid.vv, {0, 0, 1}, 1e-6);
    // At the edges uv is the edge's own tangent; inside, the blend of the two.
    Loft cone(Circle(0, 2), Circle(2, 1));
    const TSurfaceData top = cone.face->GetSurfaceData(0, 1), in = cone.face->GetSurfaceData(0, 0.5);
    ExpectNear(top.uv, cone.face->V1->CalcTangent(0));
    ExpectNear(in.n, Vec3FNormalize(TVector3F{2, 0, 1}), 1e-6);

    f.CalcSegments(0.01);
    const std::size_t n = f.Normals1().size();
    ASSERT_GE(n, 4u);
    ASSERT_EQ(f.Normals2().size(), n);
    for (std::size_t i = 0; i < n; ++i) {
        const TVector3D p = f.V0->GetVertexPtr(static_cast<int>(i));
        ExpectNear(f.Normals1()[i], Vec3DNormalizeTo3F({p.x, p.y, 0}), 1e-5);
    }
    GLRecorder rec;
    GLScope scope(rec);
    f.Draw(0.01);
    // n pairs and the closing pair of a closed curve.
    EXPECT_EQ(rec.Calls().size(), 2 + 4 * (n + 1));
    EXPECT_EQ(rec.Calls()[0].Args[0], GL_TRIANGLE_STRIP);

    int cols = 0, rows = 0;
    const TVector3DArray v = f.CalcVertices(0.01, MinTessellationAngle, MaxTessellationAngle, true, cols, rows);
    EXPECT_EQ(cols, 2);
    ASSERT_EQ(v.size(), 2u * rows);
    ExpectNear(v[rows - 1], v[0]);
    ExpectNear(v[rows], {1, 0, 2}, 1e-9);
}

TEST(LoftedSurface, CurvatureAcrossEdges) {
    Loft cyl(Circle(0, 2), Circle(2, 2));
    TVector3F K;
    // Seen along the tangent the full curvature 1/r shows; across it none.
    EXPECT_NEAR(cyl.face->CalcCurvature(*cyl.face->V0, 0.25, {-1, 0, 0}, K), 0.5, 1e-6);
    ExpectNear(K, {0, -1, 0}, 1e-6);
    EXPECT_NEAR(cyl.face->CalcCurvature(*cyl.face->V0, 0.25, {0, 1, 0}, K), 0, 1e-9);
    Loft flat(std::make_unique<TPG_Line>(TVector3D{0, 0, 0}, TVector3D{2, 0, 0}),
              std::make_unique<TPG_Line>(TVector3D{0, 0, 3}, TVector3D{2, 0, 3}), true);
    EXPECT_EQ(flat.face->CalcCurvature(*flat.face->V0, 0.5, {0, 1, 0}, K), 0);
}

TEST(LoftedSurface, FlatSideFacing) {
    Loft side(std::make_unique<TPG_Line>(TVector3D{0, 0, 0}, TVector3D{2, 0, 0}),
              std::make_unique<TPG_Line>(TVector3D{0, 0, 3}, TVector3D{2, 0, 3}), true);
    side.face->CalcVisibility({0, 1, 0}, true, 1e-4);
    EXPECT_TRUE(side.face->IsVisible);
    for (TPT_WEdge* e : {side.face->V0, side.face->V1, side.face->U0, side.face->U1}) EXPECT_TRUE(e->pe->Visible);
    side.NewView();
    side.face->CalcVisibility({0, -1, 0}, true, 1e-4);
    EXPECT_FALSE(side.face->IsVisible);
    EXPECT_FALSE(side.face->V0->pe->Visible);
    // A twisted quad whose first triangle faces away: the second decides.
    Loft twisted(std::make_unique<TPG_Line>(TVector3D{0, 0, 0}, TVector3D{2, 0, 0}),
                 std::make_unique<TPG_Line>(TVector3D{0, 1, 3}, TVector3D{2, -1, 3}));
    twisted.face->CalcVisibility(Vec3DNormalize({0, 0.2, 1}), true, 1e-4);
    EXPECT_TRUE(twisted.face->IsVisible);
}

TEST(LoftedSurface, SilhouettesAcrossAndAlongTheAxis) {
    struct Row {
        const char* name;
        double r0, r1;
        TVector3D a, b;  // the two silhouettes' bottom points
    };
    for (const Row& r : {Row{"cylinder", 1, 1, {1, 0, 0}, {-1, 0, 0}}, Row{"frustum", 2, 1, {2, 0, 0}, {-2, 0, 0}},
                         Row{"cone", 2, 0, {2, 0, 0}, {-2, 0, 0}}}) {
        SCOPED_TRACE(r.name);
        Loft l(Circle(0, r.r0), Circle(2, r.r1));
        l.face->CalcVisibility({0, 1, 0}, true, 1e-4);
        EXPECT_TRUE(l.face->IsVisible);
        ASSERT_EQ(l.face->SilEdges.size(), 2u);
        const TPT_SEdge& s0 = *l.face->SilEdges[0];
        const TPT_SEdge& s1 = *l.face->SilEdges[1];
        const bool first = std::fabs(s0.StartPoint().x - r.a.x) < 1e-3;
        ExpectNear(first ? s0.StartPoint() : s1.StartPoint(), r.a, 1e-3);
        ExpectNear(first ? s1.StartPoint() : s0.StartPoint(), r.b, 1e-3);
        EXPECT_NEAR(s0.EndPoint().z, 2, 1e-9);
        EXPECT_EQ(s0.StEdge, l.face->V0);
        // The back half of the bottom circle is hidden, the front half stays.
        EXPECT_TRUE(l.face->V0->pe->IsVisiblePart(0.75, false));
        EXPECT_FALSE(l.face->V0->pe->IsVisiblePart(0.25, false));
        // A new pass replaces the silhouettes. Along the axis a cylinder's mantle is seen
        // edge-on (its circles belong to the caps); an uncapped cone shows whole.
        l.NewView();
        l.face->CalcVisibility({0, 0, -1}, true, 1e-4);
        EXPECT_TRUE(l.face->SilEdges.empty());
        EXPECT_EQ(l.face->IsVisible, r.r0 != r.r1);
        EXPECT_EQ(l.face->V0->pe->Visible, r.r0 != r.r1);
    }
}

// A quarter circle under a quarter ellipse (no pair of arcs of one shape, so the outlines are
// searched): a face turned away leaves its rims as they were; one facing the viewer only in
// its middle has two outlines there, each where the facing changes sign.
TEST(LoftedSurface, SearchedOutlinesOfACornerPatch) {
    Loft l(TPG_ConicCurve::Arc({0, 0, 0}, XAxis3F, ZAxis3F, 0.5, 0.5, 0, Pi / 2),
           TPG_ConicCurve::Arc({0, 0, 1}, XAxis3F, ZAxis3F, 1, 0.6, 0, Pi / 2));
    l.NewView();
    l.face->CalcVisibility(Vec3DNormalize({1, 1, 0.2}), true, 1e-4);
    EXPECT_FALSE(l.face->IsVisible);
    EXPECT_TRUE(l.face->SilEdges.empty());
    EXPECT_FALSE(l.face->V0->pe->Visible);
    EXPECT_FALSE(l.face->V1->pe->Visible);
    l.NewView();
    const TVector3D V = Vec3DNormalize({-0.45, -0.08, -1});
    l.face->CalcVisibility(V, true, 1e-4);
    EXPECT_TRUE(l.face->IsVisible);
    ASSERT_EQ(l.face->SilEdges.size(), 2u);
    for (const auto& s : l.face->SilEdges) {
        // The face's normal at the outline's top end stands across the view.
        const TSurfaceData d = l.face->GetSurfaceData(s->epar, 1);
        EXPECT_NEAR(Vec3DDot(Vector3FTo3D(d.n), V), 0, 1e-5);
    }
}

TEST(LoftedSurface, ArcPairsInClosedForm) {
    // An elliptic cylinder (semi-axes 2 along X, 1 along Y): the outline generators stand
    // where the ellipse's tangent runs along the view.
    auto ellipse = [](double z) { return TPG_ConicCurve::Ellipse({0, 0, z}, ZAxis3F, XAxis3F, 2, 1, false); };
    struct Row {
        TVector3D view;
        double x, y;  // one outline generator's foot (the other mirrored)
    };
    for (const Row& r : {Row{{0, 1, 0}, 2, 0}, Row{{1, 0, 0}, 0, 1}}) {
        SCOPED_TRACE(r.x);
        Loft l(ellipse(0), ellipse(3));
        EXPECT_TRUE(l.face->CalcArcPairVisibility(r.view, true));
        ASSERT_EQ(l.face->SilEdges.size(), 2u);
        for (const auto& s : l.face->SilEdges) {
            const TVector3D p = s->StartPoint();
            EXPECT_NEAR(std::fabs(p.x), r.x, 1e-6);
            EXPECT_NEAR(std::fabs(p.y), r.y, 1e-6);
            EXPECT_NEAR(s->EndPoint().z, 3, 1e-9);
        }
    }
    // Arcs in planes that are not parallel, or of different aspect ratios: not a pair.
    Loft tilted(Circle(0, 1), TPG_ConicCurve::Circle({0, 0, 2}, Vec3DNormalizeTo3F({0, 1, 1}), 1, false));
    EXPECT_FALSE(tilted.face->CalcArcPairVisibility({0, 1, 0}, true));
    Loft mixed(Circle(0, 2), ellipse(2));
    EXPECT_FALSE(mixed.face->CalcArcPairVisibility({0, 1, 0}, true));
}

TEST(LoftedSurface, RaysAgainstTheMantle) {
    Loft cyl(Circle(0, 1), Circle(2, 1));
    TRaySurfaceIntersection R;
    // Along the axis inside the mantle: no patch can be met.
    cyl.face->IntersectRay(R, {0.2, 0, -1}, {0, 0, 1}, false, false);
    EXPECT_FALSE(R.Intersect);
    cyl.face->IntersectRay(R, {-5, 0.3, 1}, {1, 0, 0}, false, false);
    ASSERT_EQ(R.RDist.size(), 2u);
    const double x = std::sqrt(1 - 0.09);
    EXPECT_NEAR(std::min(R.RDist[0], R.RDist[1]), 5 - x, 0.01);
    EXPECT_NEAR(std::max(R.RDist[0], R.RDist[1]), 5 + x, 0.01);
    // The first hit only; a cone from inside.
    cyl.face->IntersectRay(R, {-5, 0.3, 1}, {1, 0, 0}, true, false);
    EXPECT_EQ(R.RDist.size(), 1u);
    Loft cone(Circle(0, 2), Circle(2, 0));
    cone.face->IntersectRay(R, {0, 0, 0.5}, {1, 0, 0}, false, false);
    ASSERT_EQ(R.RDist.size(), 1u);
    EXPECT_NEAR(R.RDist[0], 1.5, 0.01);
}

TEST(LoftedSurface, CurvesAndEdgesThroughTheMantle) {
    Loft cyl(Circle(0, 1), Circle(2, 1));
    TParametricObjectList records;
    // Three segments of lengths 1, 2 and 0.5; the second crosses the mantle 1 from its start.
    auto path = TPG_Polyline::Polyline({{-3, 0, 1}, {-2, 0, 1}, {0, 0, 1}, {0, 0.5, 1}});
    cyl.face->IntersectCurve(path.get(), 0, records);
    ASSERT_EQ(records.size(), 1u);
    auto* rec = dynamic_cast<TParametricLinearObject*>(records[0].get());
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(rec->IPoints.size(), 1u);
    EXPECT_NEAR(rec->IPoints[0], 2 / 3.5, 1e-3);
    // A coaxial circle is never intersected; one through the side crosses it twice.
    auto coaxial = TPG_ConicCurve::Circle({0, 0, 1}, ZAxis3F, 3, false);
    cyl.face->IntersectCurve(coaxial.get(), 0, records);
    EXPECT_EQ(records.size(), 1u);
    auto through = TPG_ConicCurve::Circle({1, 0, 1}, ZAxis3F, 1, false);
    cyl.face->IntersectCurve(through.get(), 0, records);
    ASSERT_EQ(records.size(), 2u);
    const auto& ip = dynamic_cast<TParametricLinearObject&>(*records[1]).IPoints;
    ASSERT_EQ(ip.size(), 2u);
    for (float t : ip) {
        const TVector3D p = through->PointAtParameter(t);
        EXPECT_NEAR(std::hypot(p.x, p.y), 1, 0.01);
    }
    // A foreign edge across the cylinder: its projection is cut at both crossings.
    TPG_Line line({-3, 0, 1}, {3, 0, 1});
    TPT_WEdge edge(&line, 0);
    edge.pe = std::make_unique<TEdge2D>();
    edge.pe->SetVisible();
    cyl.face->IntersectEdge(edge, false);
    const TSingleArray& vp = edge.pe->VisibleParts;
    ASSERT_EQ(vp.size(), 6u);
    EXPECT_NEAR(vp[1], 2 / 6.0, 1e-3);
    EXPECT_NEAR(vp[3], 4 / 6.0, 1e-3);
}

TEST(LoftedSurface, ClassifiesByEndPlanes) {
    Loft a(Circle(0, 2), Circle(2, 1));
    TPT_EdgeList edges;
    auto below = TPG_Polyline::Polygon({{-1, -1, -2}, {1, -1, -2}, {1, 1, -2}, {-1, 1, -2}}, true);
    TPT_PlanarFace low(below.get(), false, edges);
    EXPECT_EQ(a.face->ClassifyFace(low), boisOutside);  // wholly beyond the bottom end plane
    auto cut = TPG_Polyline::Polygon({{-3, -3, 1}, {3, -3, 1}, {3, 3, 1}, {-3, 3, 1}}, true);
    TPT_PlanarFace mid(cut.get(), false, edges);
    EXPECT_EQ(a.face->ClassifyFace(mid), boisIntersect);
}

}  // namespace
}  // namespace cvp
