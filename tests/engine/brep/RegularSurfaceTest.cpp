/*
 * Runs the shared surface logic of TPT_RegularSurface through a minimal flat subclass, whose
 * parameters equal x and y so that expected values can be worked out by hand. A scene supplies
 * four boundary edges, and the patch built on them registers itself as a neighbouring face of
 * those edges and withdraws when destroyed. The tests follow this path from contour order and face
 * links through projection, ranges and edge frames to facing and hiding. In the hiding tests the
 * base class calls back into the patch's own ray test, so those results rest on it too.
 */
#include <gtest/gtest.h>

#include "engine/brep/PT_PlanarFace.h"
#include "engine/brep/PT_RegularSurface.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/PG_Polyline.h"
#include "tests/support/EngineExpect.h"

namespace cvp {
namespace {

using test::ExpectNear;

// A flat unit square over x, y in 0..1 at z = 0 as a regular surface: u along x, v along y,
// normal +Z. Its ray test hits the square (a touch within 0.001 of the origin).
class FlatPatch : public TPT_RegularSurface {
public:
    FlatPatch(TPT_WEdge* v0, TPT_WEdge* v1, TPT_WEdge* u0, TPT_WEdge* u1)
        : TPT_RegularSurface(stExtruded, v0, v1, u0, u1) {}
    TSurfaceData GetSurfaceData(double u, double v) const override {
        TSurfaceData s;
        s.pt = {u, v, 0};
        s.n = {0, 0, 1};
        s.uv = {1, 0, 0};
        s.vv = {0, 1, 0};
        return s;
    }
    void IntersectRay(TRaySurfaceIntersection& R, const TVector3D& P, const TVector3D& Dir, bool, bool) const override {
        // Cleared first, so that an early return reports a miss and not hits from an earlier call.
        R = {};
        TVector3D I;
        if (!IntersectLinePlane(Dir, P, {0, 0, 1}, {0, 0, 0}, I)) return;
        if (I.x < 0 || I.x > 1 || I.y < 0 || I.y > 1) return;
        const double d = Vec3DDistance(P, I);
        // The touch is tested before the direction: at a distance near 0 the sign of the dot
        // product says nothing. From (0.5, 0.5, -1) along +Z, d is 1 and a hit at 1 is added;
        // along -Z the same hit lies behind and is dropped.
        if (d < 0.001) {
            R.AddTouchPoint(I.x, I.y);
        } else if (Vec3DDot(Vector3DFromTo(P, I), Dir) > 0) {
            R.AddISPoint(d);
        }
    }
};

// Member order matters: the edges are made from the curves and the list declared above them.
// Declare a scene before its patch, so that the patch is destroyed first and can still detach from
// live edges.
struct PatchScene {
    TPG_Line c0{{0, 0, 0}, {1, 0, 0}}, c1{{0, 1, 0}, {1, 1, 0}}, cu0{{0, 0, 0}, {0, 1, 0}}, cu1{{1, 0, 0}, {1, 1, 0}};
    TPT_EdgeList edges;
    TPT_WEdge* v0 = edges.NewWEdge(&c0, 0);
    TPT_WEdge* v1 = edges.NewWEdge(&c1, 0);
    TPT_WEdge* u0 = edges.NewWEdge(&cu0, 0);
    TPT_WEdge* u1 = edges.NewWEdge(&cu1, 0);
};

TEST(RegularSurface, ContourAndLinks) {
    PatchScene s;
    FlatPatch p(s.v0, s.v1, s.u0, s.u1);
    EXPECT_EQ(p.GetContoursCount(), 1);
    EXPECT_EQ(p.GetContourCount(9), 4);
    // The contour runs V0, U1, V1, U0 and the index wraps both ways: 5 becomes 1 (U1) and -1
    // becomes 3 (U0).
    EXPECT_EQ(p.GetEdge(0, 5), s.u1);
    EXPECT_EQ(p.GetEdge(0, -1), s.u0);
    EXPECT_EQ(p.GetEdge(7, 2), s.v1);
    EXPECT_EQ(p.GetEdge(0, 0), s.v0);
    // Seen from +Z the contour is counterclockwise. V0 and U1 run with it and have the face on
    // their left; V1 and U0 run against it and have it on their right.
    EXPECT_EQ(s.v0->LFace, &p);
    EXPECT_EQ(s.v1->RFace, &p);
    EXPECT_EQ(s.u0->RFace, &p);
    EXPECT_EQ(s.u1->LFace, &p);
    // Prev and Next follow the edge's own direction, not the contour's: U0 ends at (0, 1, 0),
    // where V1 meets it, so V1 is its RFNext.
    EXPECT_EQ(s.v0->LFPrev, s.u0);
    EXPECT_EQ(s.v0->LFNext, s.u1);
    EXPECT_EQ(s.u0->RFNext, s.v1);
    EXPECT_EQ(p.rng, (TRange3D{0, 0, 0, 1, 1, 0}));
    // A V0 that already has a left face: this surface stands on the other sides.
    PatchScene t;
    FlatPatch first(t.v0, t.v1, t.u0, t.u1);
    TPT_WEdge* u0b = t.edges.NewWEdge(&t.cu0, 0);
    TPT_WEdge* u1b = t.edges.NewWEdge(&t.cu1, 0);
    TPT_WEdge* v1b = t.edges.NewWEdge(&t.c1, 0);
    auto second = std::make_unique<FlatPatch>(t.v0, v1b, u0b, u1b);
    EXPECT_EQ(t.v0->RFace, second.get());
    EXPECT_EQ(v1b->LFace, second.get());
    EXPECT_EQ(t.v0->RFPrev, u0b);
    EXPECT_EQ(u1b->RFNext, v1b);
    second.reset();  // detaches, frees nothing
    EXPECT_EQ(t.v0->RFace, nullptr);
    EXPECT_EQ(t.v0->LFace, &first);
}

TEST(RegularSurface, SeamIsHandledOnce) {
    PatchScene s;
    s.v0->EType = etSeam;
    s.v0->pe = std::make_unique<TEdge2D>();
    s.v0->pe->SetVisible();
    // Leaves two adjoining visible pieces, 0..0.5 and 0.5..1, which ClearHiddenParts must join
    // into one.
    s.v0->pe->Cut(0.5);
    {
        FlatPatch p(s.v0, s.v0, s.u0, s.u1);
        p.CreateProjections();
        p.ClearHiddenParts(true);
        EXPECT_EQ(s.v0->pe->VisibleParts, (TSingleArray{0, 1}));
        p.SetProcessed(true);
        EXPECT_TRUE(s.v0->Processed);
        p.Project(IdentityMatrix);
        EXPECT_NE(s.u1->pe->PGeom, nullptr);
    }
    // The patch is gone here, and its seam served as both V0 and V1, so both sides must be
    // released.
    EXPECT_EQ(s.v0->LFace, nullptr);
    EXPECT_EQ(s.v0->RFace, nullptr);
}

TEST(RegularSurface, RealRangeSkipsProcessedEdges) {
    PatchScene s;
    FlatPatch p(s.v0, s.v1, s.u0, s.u1);
    s.v1->Processed = true;
    s.u1->Processed = true;
    const TRange3D r = p.CalcRealRange(MatTranslation({0, 0, 1}), {});
    EXPECT_EQ(r, (TRange3D{0, 0, 1, 1, 1, 1}));  // V0 and U0 only
    p.RemoveEdge(s.u1);
    EXPECT_EQ(p.U1, nullptr);
}

TEST(RegularSurface, SilhouetteEdgeFrame) {
    PatchScene s;
    FlatPatch p(s.v0, s.v1, s.u0, s.u1);
    TPT_SEdge sil(std::make_unique<TPG_Line>(TVector3D{0, 0, 0}, TVector3D{0, 1, 0}));
    const TVector3F V{0, 0, -1};
    TEdgeFrame f = p.CalcEdgeFrame(sil, 0.5, V);
    ExpectNear(f.Point, {0, 0.5, 0});
    ExpectNear(f.ViewTangent, {0, 1, 0});
    // V x T is (0, 0, -1) x (0, 1, 0) = (1, 0, 0), so the normal is -X, and Inward points against
    // the view.
    ExpectNear(f.ViewInward, Vec3FNormalize(Vec3FCross(V, {0, 1, 0})));
    ExpectNear(f.Normal, Vec3FNegate(f.ViewInward));
    ExpectNear(f.Inward, {0, 0, 1});
    // The flag swaps the factors of the cross product, which turns the inward direction to -X.
    sil.fl = true;
    f = p.CalcEdgeFrame(sil, 0.5, V);
    ExpectNear(f.ViewInward, Vec3FNormalize(Vec3FCross({0, 1, 0}, V)));
}

TEST(RegularSurface, FacingPlanes) {
    PatchScene s;
    FlatPatch p(s.v0, s.v1, s.u0, s.u1);
    TPT_EdgeList edges;
    // The end plane at v = 0 has the outward normal -Y at y = 0: its front is y < 0.
    struct Case {
        const char* name;
        double y;
        bool facingPlusY;
        bool want;
    };
    const Case cases[] = {
        {"opposite, on the plane", 0, true, true},        {"opposite, 5e-5 behind", 0.00005, true, true},
        {"opposite, farther behind", 0.001, true, false}, {"opposite, in front", -0.5, true, true},
        {"same direction, coincident", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double y = c.y;
        // The winding sets the wall's normal: the first order gives +Y, the second -Y.
        auto wall = c.facingPlusY ? TPG_Polyline::Polygon({{0, y, 0}, {0, y, 1}, {1, y, 1}, {1, y, 0}}, true)
                                  : TPG_Polyline::Polygon({{0, y, 0}, {1, y, 0}, {1, y, 1}, {0, y, 1}}, true);
        TPT_PlanarFace w(wall.get(), false, edges);
        EXPECT_EQ(p.IsFacing(w, false, false), c.want);
    }
}

TEST(RegularSurface, HidingByRayTests) {
    PatchScene s;
    FlatPatch p(s.v0, s.v1, s.u0, s.u1);
    const TVector3D view{0, 0, -1};
    TPG_Line below({-1, 0.5, -1}, {2, 0.5, -1});
    TPT_WEdge e(&below, 0);
    e.pe = std::make_unique<TEdge2D>();
    e.pe->SetVisible();
    // The line is 3 long and the patch covers x from 0 to 1, so its shadow spans parameters 1/3 to
    // 2/3. Cutting there makes each piece wholly hidden or wholly visible.
    e.pe->Cut(1.0 / 3);
    e.pe->Cut(2.0 / 3);
    p.HideEdge(e, view, false);
    e.pe->ClearHiddenParts(false);
    EXPECT_TRUE(e.pe->IsVisiblePart(0.1, false));
    EXPECT_FALSE(e.pe->IsVisiblePart(0.5, false));
    EXPECT_TRUE(e.pe->IsVisiblePart(0.9, false));
    // Nothing visible: nothing changes; a seam never takes part.
    TPT_WEdge none(&below, 0);
    none.pe = std::make_unique<TEdge2D>();
    p.HideEdge(none, view, false);
    EXPECT_EQ(none.pe->VisibleParts, (TSingleArray{0, 0}));
    // The same point is asked twice with a hit at distance 1, so the edge type alone decides.
    e.EType = etSeam;
    EXPECT_FALSE(p.IsEdgePointHidden(e, {0.5, 0.5, -1}, {0, 0, 1}, 0.5, false));
    e.EType = etBoundary;
    EXPECT_TRUE(p.IsEdgePointHidden(e, {0.5, 0.5, -1}, {0, 0, 1}, 0.5, false));
    // A touch: hidden where the edge leaves the surface, not on the boundary or when ignored.
    TPG_Line slanted({0.5, 0.2, -0.5}, {0.5, 0.8, 0.5});
    TPT_WEdge t(&slanted, 0);
    EXPECT_TRUE(p.IsEdgePointHidden(t, {0.5, 0.5, 0}, {0, 0, 1}, 0.5, false));
    EXPECT_FALSE(p.IsEdgePointHidden(t, {0.5, 0.5, 0}, {0, 0, 1}, 0.5, true));
    EXPECT_FALSE(p.IsEdgePointHidden(t, {0.0, 0.5, 0}, {0, 0, 1}, 0.5, false));
    TPG_Line flat({0.2, 0.5, 0}, {0.8, 0.5, 0});
    TPT_WEdge in(&flat, 0);
    EXPECT_FALSE(p.IsEdgePointHidden(in, {0.5, 0.5, 0}, {0, 0, 1}, 0.5, false));
}

}  // namespace
}  // namespace cvp
