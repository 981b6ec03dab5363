#include <gtest/gtest.h>

#include "engine/brep/PT_PlanarFace.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/PG_Polyline.h"
#include "engine/geometry/P_ComplexLinearGeometry.h"
#include "tests/support/EngineExpect.h"

namespace cvp {
namespace {

using test::ExpectNear;

// A filled square of side s at height z, running counter-clockwise about +Z.
std::unique_ptr<TPG_Polyline> Square(double x0, double y0, double s, double z, bool fill = true) {
    return TPG_Polyline::Polygon({{x0, y0, z}, {x0 + s, y0, z}, {x0 + s, y0 + s, z}, {x0, y0 + s, z}}, fill);
}

TEST(PlanarFace, PolygonLoopsAndOrientation) {
    TPT_EdgeList edges;
    auto sq = Square(0, 0, 2, 1);
    TPT_PlanarFace f(sq.get(), false, edges);
    ASSERT_EQ(f.GetContoursCount(), 1);
    ASSERT_EQ(f.GetContourCount(0), 4);
    EXPECT_EQ(f.GetContourCount(3), 0);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        TPT_WEdge* e = f.GetEdge(0, i);
        EXPECT_EQ(e->SegInd, i);
        EXPECT_EQ(e->LFace, &f);
        EXPECT_EQ(e->LFNext, f.GetEdge(0, i + 1));
        EXPECT_EQ(e->LFPrev, f.GetEdge(0, i - 1));
    }
    ExpectNear(f.Normal(), {0, 0, 1});
    EXPECT_DOUBLE_EQ(f.Dist(), -1);
    EXPECT_TRUE(f.IsReal);
    EXPECT_EQ(f.rng, (TRange3D{0, 0, 1, 2, 2, 1}));
    EXPECT_DOUBLE_EQ(f.GetArea(), 4);

    // inv: the right face of its loop, walked against the curve, normal reversed.
    TPT_PlanarFace g(sq.get(), true, edges);
    ExpectNear(g.Normal(), {0, 0, -1});
    EXPECT_DOUBLE_EQ(g.Dist(), 1);
    EXPECT_EQ(g.GetEdge(0, 0)->SegInd, 3);
    EXPECT_EQ(g.GetEdge(0, 0)->RFace, &g);
    // Walking RFNext runs against the order of adding; closing links first and last.
    EXPECT_EQ(g.GetEdge(0, 1)->RFNext, g.GetEdge(0, 0));
    EXPECT_EQ(g.GetEdge(0, 0)->RFPrev, g.GetEdge(0, 1));
    EXPECT_EQ(g.GetEdge(0, 0)->RFNext, g.GetEdge(0, 3));
    EXPECT_EQ(g.GetEdge(0, 3)->RFPrev, g.GetEdge(0, 0));
    const TSurfaceData sd = g.GetSurfaceData(0.5, 0);
    ExpectNear(sd.pt, {0, 2, 1});
    ExpectNear(sd.uv, {0, -1, 0});
    ExpectNear(sd.vv, Vec3FCross(sd.uv, sd.n));
    EXPECT_EQ(edges.Count(), 8);

    // An open polyline: three edges, loop not closed.
    auto open = TPG_Polyline::Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    TPT_PlanarFace o(open.get(), false, edges);
    ASSERT_EQ(o.GetContourCount(0), 3);
    EXPECT_EQ(o.GetEdge(0, 2)->LFNext, nullptr);
    EXPECT_EQ(o.GetEdge(0, 0)->LFPrev, nullptr);
}

TEST(PlanarFace, RegionLoopsAlternateDirection) {
    TPT_EdgeList edges;
    auto outer = Square(0, 0, 10, 0);
    auto hole1 = Square(1, 1, 2, 0);
    auto hole2 = Square(5, 5, 2, 0);
    auto region = TP_ComplexLinearGeometry::Region();
    ASSERT_TRUE(region->AddContour({outer.get()}, false));
    ASSERT_TRUE(region->AddContour({hole1.get()}, false));
    ASSERT_TRUE(region->AddContour({hole2.get()}, false));
    region->SetFill(true);
    TPT_PlanarFace f(region.get(), false, edges);
    ASSERT_EQ(f.GetContoursCount(), 3);
    EXPECT_EQ(f.GetEdge(0, 0)->LFace, &f);
    EXPECT_EQ(f.GetEdge(1, 0)->RFace, &f);
    EXPECT_EQ(f.GetEdge(1, 0)->SegInd, 3);  // against the hole, last segment first
    EXPECT_EQ(f.GetEdge(2, 0)->LFace, &f);
    EXPECT_EQ(f.GetEdge(2, 0)->SegInd, 0);
    // Indices are taken modulo the counts.
    EXPECT_EQ(f.GetEdge(5, 7), f.GetEdge(2, 3));
    EXPECT_EQ(f.GetEdge(4, 5), f.GetEdge(1, 1));
    // The outer loop first, then each hole, points shared by consecutive edges once.
    const TVector3DArray v = f.CalcVertices(0.01, MinTessellationAngle, MaxTessellationAngle);
    ASSERT_EQ(v.size(), 12u);
    ExpectNear(v[0], {0, 0, 0});
    ExpectNear(v[3], {0, 10, 0});
    // The region keeps its holes inverted; the hole loop runs against that curve.
    ExpectNear(v[4], {1, 3, 0});
    ExpectNear(v[5], {1, 1, 0});
    ExpectNear(v[6], {3, 1, 0});
    ExpectNear(v[8], {5, 7, 0});
}

TEST(PlanarFace, SharedEdgeAndDetaching) {
    TPT_EdgeList edges;
    auto sq = Square(0, 0, 1, 0);
    auto f = std::make_unique<TPT_PlanarFace>(sq.get(), false, edges);
    TPT_PlanarFace other;
    other.Loops.emplace_back();
    TPT_WEdge* shared = f->GetEdge(0, 1);
    other.AddEdge(shared, true, false);
    EXPECT_EQ(shared->RFace, &other);
    EXPECT_EQ(shared->OtherFace(f.get()), &other);
    EXPECT_TRUE(shared->HasTwoFaces());
    f.reset();  // detaches, frees nothing
    EXPECT_EQ(shared->LFace, nullptr);
    EXPECT_EQ(shared->RFace, &other);
    other.RemoveEdge(shared);
    EXPECT_EQ(other.GetContourCount(0), 0);
    EXPECT_EQ(edges.Count(), 4);
}

TEST(PlanarFace, RangesCountSharedEdgesOnce) {
    TPT_EdgeList edges;
    auto sq = Square(0, 0, 1, 0);
    TPT_PlanarFace f(sq.get(), false, edges);
    const TMatrix4x4D tm = MatTranslation({5, 0, 0});
    const TRange3D r = f.CalcRealRange(tm, {});
    EXPECT_EQ(r, (TRange3D{5, 0, 0, 6, 1, 0}));
    f.SetProcessed(false);
    // A first edge already processed does not reset the range passed in: it only widens.
    f.GetEdge(0, 0)->Processed = true;
    const TRange3D w = f.CalcRealRange(tm, {-1, -1, -1, 0, 0, 0});
    EXPECT_EQ(w, (TRange3D{-1, -1, -1, 6, 1, 0}));
    f.SetProcessed(false);
    EXPECT_EQ(f.CalcRange(), (TRange3D{0, 0, 0, 1, 1, 0}));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(f.GetEdge(0, i)->Processed);
}

TEST(PlanarFace, VisibilityByViewDirection) {
    TPT_EdgeList edges;
    auto sq = Square(0, 0, 1, 0);
    TPT_PlanarFace f(sq.get(), false, edges);
    f.CreateProjections();
    f.CalcVisibility({0, 0, 1}, true, 1e-4);  // looking along the normal: the back
    EXPECT_FALSE(f.IsVisible);
    EXPECT_FALSE(f.GetEdge(0, 0)->pe->IsVisible());
    f.CalcVisibility({0, 0, -1}, true, 1e-4);
    EXPECT_TRUE(f.IsVisible);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(f.GetEdge(0, i)->pe->IsVisible());

    // A circle seen edge-on: the half in front of its silhouette points stays visible.
    auto c = TPG_ConicCurve::Circle({0, 0, 0}, ZAxis3F, 1, true);
    TPT_PlanarFace cf(c.get(), false, edges);
    cf.CreateProjections();
    cf.CalcVisibility({0, 1, 0}, true, 1e-4);
    EXPECT_FALSE(cf.IsVisible);
    const TEdge2D& pe = *cf.GetEdge(0, 0)->pe;
    pe.IsVisible();
    TEdge2D copy;
    copy.VisibleParts = pe.VisibleParts;
    copy.Visible = true;
    copy.ClearHiddenParts(false);
    // The circle starts at (1, 0, 0); the near half (y < 0) runs over t in 0.5 .. 1.
    EXPECT_FALSE(copy.IsVisiblePart(0.25, false));
    EXPECT_TRUE(copy.IsVisiblePart(0.75, false));
}

TEST(PlanarFace, RayTests) {
    TPT_EdgeList edges;
    auto sq = Square(0, 0, 2, 1);
    TPT_PlanarFace f(sq.get(), false, edges);
    struct Case {
        const char* name;
        TVector3D P, Dir;
        bool hit, touch;
        double dist;
    };
    const Case cases[] = {
        {"through the face", {1, 1, -2}, {0, 0, 1}, true, false, 3},
        {"from on the face", {1, 1, 1.0005}, {0, 0, 1}, false, true, 0},
        {"face behind the origin", {1, 1, 3}, {0, 0, 1}, false, false, 0},
        {"beside the face", {3, 1, -2}, {0, 0, 1}, false, false, 0},
        {"parallel", {1, 1, 0}, {1, 0, 0}, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRaySurfaceIntersection R;
        R.AddISPoint(99);  // the result starts empty
        f.IntersectRay(R, c.P, c.Dir, false, false);
        EXPECT_EQ(R.Intersect, c.hit);
        EXPECT_EQ(R.Touch, c.touch);
        if (c.hit) {
            ASSERT_EQ(R.RDist.size(), 1u);
            EXPECT_NEAR(R.RDist[0], c.dist, 1e-12);
        }
    }
}

// A face at z = 0 over x, y in 0..2 and a foreign segment at depth z behind or in front
// of it, seen from +Z (ViewDir -Z).
struct HidingScene {
    TPT_EdgeList edges;
    std::unique_ptr<TPG_Polyline> sq = Square(0, 0, 2, 0);
    TPT_PlanarFace face{sq.get(), false, edges};
    TPG_Line line;
    TPT_WEdge edge;
    const TVector3D view{0, 0, -1};

    explicit HidingScene(double z) : line({-2, 1, z}, {4, 1, z}), edge(&line, 0) {
        face.CreateProjections();
        face.CalcVisibility(view, true, 1e-4);
        face.Project(IdentityMatrix);
        edge.pe = std::make_unique<TEdge2D>();
        edge.pe->SetVisible();
        edge.Project(IdentityMatrix);
    }
};

TEST(PlanarFace, HideEdgeBehindTheFace) {
    HidingScene behind(-1);
    // Cut at the face's outline, then hide the middle piece.
    behind.face.IntersectEdge(behind.edge, false);  // no piercing: parallel to the face
    behind.edge.pe->VBParts = behind.edge.pe->VisibleParts;
    behind.edge.pe->Cut(2.0 / 6);
    behind.edge.pe->Cut(4.0 / 6);
    behind.face.HideEdge(behind.edge, behind.view, false);
    behind.edge.pe->ClearHiddenParts(false);
    const TEdge2D& pe = *behind.edge.pe;
    EXPECT_TRUE(pe.IsVisiblePart(0.1, false));
    EXPECT_FALSE(pe.IsVisiblePart(0.5, false));
    EXPECT_TRUE(pe.IsVisiblePart(0.9, false));
    EXPECT_TRUE(behind.face.IsEdgePointHidden(behind.edge, {1, 1, -1}, {0, 0, 1}, 0.5, false));
    EXPECT_FALSE(behind.face.IsEdgePointHidden(behind.edge, {3, 1, -1}, {0, 0, 1}, 5.0 / 6, false));

    HidingScene front(1);
    front.edge.pe->Cut(2.0 / 6);
    front.edge.pe->Cut(4.0 / 6);
    front.face.HideEdge(front.edge, front.view, false);
    front.edge.pe->ClearHiddenParts(false);
    EXPECT_TRUE(front.edge.pe->IsVisiblePart(0.5, false));

    // The face's own edges are never hidden by it.
    TPT_WEdge& own = *front.face.GetEdge(0, 0);
    const TSingleArray before = own.pe->VisibleParts;
    front.face.HideEdge(own, front.view, false);
    EXPECT_EQ(own.pe->VisibleParts, before);
}

TEST(PlanarFace, PiercingEdgeIsCutOrHidden) {
    TPT_EdgeList edges;
    auto sq = Square(0, 0, 2, 0);
    TPT_PlanarFace face(sq.get(), false, edges);
    TPG_Line line({1, 1, -1}, {1, 1, 3});
    TPT_WEdge e(&line, 0);
    e.pe = std::make_unique<TEdge2D>();
    e.pe->SetVisible();
    face.IntersectEdge(e, false);
    EXPECT_EQ(e.pe->VisibleParts, (TSingleArray{0, 0.25f, 0.25f, 1}));
    e.pe->SetVisible();
    face.IntersectEdge(e, true);  // the part behind the face (below z = 0) is hidden
    e.pe->ClearHiddenParts(false);
    EXPECT_EQ(e.pe->VisibleParts, (TSingleArray{0.25f, 1}));
    // A curve record: crossings, hides and cuts by mode.
    TParametricObjectList objects;
    face.IntersectCurve(&line, 0, objects);
    ASSERT_EQ(objects.size(), 1u);
    auto* rec = dynamic_cast<TParametricLinearObject*>(objects[0].get());
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(rec->IsIntersectionPoint(0.25));
    face.IntersectCurve(&line, 4, objects);
    EXPECT_EQ(objects.size(), 1u);
    EXPECT_EQ(rec->VisibleParts, (TSingleArray{0, 0.25f, 0.25f, 1}));
    TPG_Line beside({5, 5, -1}, {5, 5, 1});
    face.IntersectCurve(&beside, 0, objects);
    EXPECT_EQ(objects.size(), 1u);  // no crossing inside: no record made
}

TEST(PlanarFace, FacingAndClassification) {
    TPT_EdgeList edges;
    auto a = Square(0, 0, 2, 0);
    auto b = Square(0, 0, 2, 0);
    TPT_PlanarFace top(a.get(), false, edges);   // normal +Z at z = 0
    TPT_PlanarFace under(b.get(), true, edges);  // normal -Z at z = 0
    EXPECT_TRUE(top.IsFacing(under, false, false));
    EXPECT_FALSE(top.IsFacing(top, false, false));
    top.Outward = under.Outward = true;
    EXPECT_EQ(top.ClassifyFace(under), boisNonIntersect);
    under.Outward = false;
    EXPECT_EQ(top.ClassifyFace(under), boisOutside);
    top.Outward = false;
    EXPECT_EQ(top.ClassifyFace(under), boisUnknown);  // outside turns unknown when not Outward
    // Same direction: unknown; a parallel plane behind: unknown.
    auto c = Square(0, 0, 2, -1);
    TPT_PlanarFace low(c.get(), false, edges);
    EXPECT_EQ(ClassifyFaceToPlane(low, {0, 0, 0}, {0, 0, 1}, top.rng, true), boisUnknown);
    // A crossing wall: the plane cuts its range.
    auto wall = TPG_Polyline::Polygon({{1, 0, -1}, {1, 2, -1}, {1, 2, 1}, {1, 0, 1}}, true);
    TPT_PlanarFace w(wall.get(), false, edges);
    EXPECT_EQ(ClassifyFaceToPlane(w, {0, 0, 0}, {0, 0, 1}, top.rng, true), boisIntersect);
    // A wall wholly above, whose own plane does not split this face's range.
    auto above = TPG_Polyline::Polygon({{1, 0, 1}, {1, 2, 1}, {1, 2, 3}, {1, 0, 3}}, true);
    TPT_PlanarFace up(above.get(), false, edges);
    EXPECT_EQ(ClassifyFaceToPlane(up, {0, 0, 0}, {0, 0, 1}, {0, 0, 0, 2, 2, 1.5}, true), boisOutside);
    // Ranges apart by more than the overlap tolerance: unknown.
    auto far = TPG_Polyline::Polygon({{10, 0, -1}, {10, 2, -1}, {10, 2, 1}, {10, 0, 1}}, true);
    TPT_PlanarFace fw(far.get(), false, edges);
    EXPECT_EQ(ClassifyFaceToPlane(fw, {0, 0, 0}, {0, 0, 1}, top.rng, true), boisUnknown);
}

}  // namespace
}  // namespace cvp
