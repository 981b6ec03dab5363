/*
 * Checks edges from their 3D curve through to their 2D projection. An edge built on a curve and a
 * segment index answers for points, tangents and ranges. Mesh edges pass these through a placement
 * matrix first, and Project then fills the 2D edge held in pe, which the trimming tests build
 * directly. Winged and mesh edges borrow the curve by raw pointer, so each test keeps the curve
 * alive beside the edge, while silhouette edges take it over.
 */
#include <gtest/gtest.h>

#include "engine/brep/PT_Face.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_2DLine.h"
#include "engine/geometry/PG_BSplineCurve.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/PG_Polyline.h"
#include "platform/gl/GLRecorder.h"
#include "tests/support/EngineExpect.h"

namespace cvp {
namespace {

using test::ExpectNear;

std::unique_ptr<TPG_Polyline> Square(bool closed) {
    TVector3DArray v{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    return closed ? TPG_Polyline::Polygon(std::move(v), true) : TPG_Polyline::Polyline(std::move(v));
}

TEST(WingedEdge, SegmentsOfAStraightCurve) {
    auto sq = Square(true);
    // Index 3 is the closing segment, from the fourth corner back to the first; it exists because
    // the polygon is closed.
    TPT_WEdge last(sq.get(), 3);
    ExpectNear(last.StartPoint(), {0, 4, 0});
    ExpectNear(last.EndPoint(), {0, 0, 0});
    // The range is sorted into minimum and maximum, although the segment runs from y = 4 down to
    // 0.
    EXPECT_EQ(last.rng, (TRange3D{0, 0, 0, 0, 4, 0}));
    EXPECT_DOUBLE_EQ(last.GetLength(), 4);  // the segment, not the polygon
    ExpectNear(last.CalcVertex(0.5), {0, 2, 0});
    // Within 1e-7 of the ends the end points themselves.
    EXPECT_EQ(last.CalcVertex(0.00000005), last.StartPoint());
    // The comparison is exact on purpose: interpolating along the 4 unit segment would land about
    // 2e-7 short of the end.
    EXPECT_EQ(last.CalcVertex(0.99999995), last.EndPoint());
    ExpectNear(last.CalcTangent(0.3), {0, -1, 0});
    EXPECT_EQ(last.GetVertexCount(), 2);
    EXPECT_EQ(last.GetSegmentCount(), 1);
    ExpectNear(last.GetVertexPtr(0), {0, 4, 0});
    ExpectNear(last.GetVertexPtr(1), {0, 0, 0});
    // The moved range is only returned. The call marks the edge as Processed and leaves its stored
    // rng as it was.
    const TRange3D moved = last.CalcRealRange(MatTranslation({1, 1, 1}));
    EXPECT_EQ(moved, (TRange3D{1, 1, 1, 1, 5, 1}));
    EXPECT_TRUE(last.Processed);
    EXPECT_EQ(last.rng, (TRange3D{0, 0, 0, 0, 4, 0}));
}

TEST(WingedEdge, SubdivideGivesEqualSteps) {
    TPG_Line line({0, 0, 0}, {4, 0, 0});
    TPT_WEdge e(&line, 0);
    e.Subdivide(4);
    ASSERT_EQ(e.GetVertexCount(), 5);
    for (int k = 0; k <= 4; ++k) ExpectNear(e.GetVertexPtr(k), {double(k), 0, 0});
    // Asking for fewer segments than the edge already has does not coarsen it: the four steps
    // stay.
    e.Subdivide(2);
    EXPECT_EQ(e.GetSegmentCount(), 4);
    // A curved edge re-tessellates its curve.
    auto c = TPG_ConicCurve::Circle({0, 0, 0}, ZAxis3F, 1, false);
    TPT_WEdge ce(c.get(), 0);
    // Asking for more than the curve's present count forces a finer tessellation, and the edge
    // then reports the curve's own vertex count.
    ce.Subdivide(c->SCount() + 5);
    EXPECT_GE(ce.GetSegmentCount(), 5);
    EXPECT_EQ(ce.GetVertexCount(), c->VertsCount());
}

TEST(WingedEdge, ProjectionIsMadeOnce) {
    auto sq = Square(false);
    TPT_WEdge e(sq.get(), 1);
    e.pe = std::make_unique<TEdge2D>();
    e.Project(MatTranslation({10, 0, 5}));
    // The second call must change nothing. Segment 1 lies at x = 4, so the first matrix gives 14,
    // whereas this one would give -6.
    e.Project(MatTranslation({-10, 0, 0}));
    auto* l = dynamic_cast<TPG_2DLine*>(e.pe->PGeom.get());
    ASSERT_NE(l, nullptr);  // the segment alone, not the polyline
    ExpectNear(l->sp, {14, 0});
    ExpectNear(l->ep, {14, 4});
    EXPECT_EQ(e.pe->rng, (TRange3D{14, 0, 5, 14, 4, 5}));
    // Projecting fills the geometry and range but does not make the edge visible.
    EXPECT_FALSE(e.pe->IsVisible());
}

TEST(WingedEdge, ProjectToMeridianByCurveKind) {
    // Each point turns about the axis A through O into the half plane of R: its distance from the
    // axis becomes x and its height stays z. So (0, 3, 5) gives (3, 0, 5) and (-4, 0, 6) gives (4,
    // 0, 6).
    const TVector3D A{0, 0, 1}, R{1, 0, 0}, O{0, 0, 0};
    TPG_Line line({0, 3, 5}, {0, 4, 6});
    // A plain line yields no meridian curve, while a straight polyline segment does.
    EXPECT_EQ(TPT_WEdge(&line, 0).ProjectToMeridian(A, R, O), nullptr);
    auto poly = TPG_Polyline::Polyline({{0, 3, 5}, {-4, 0, 6}});
    auto m = TPT_WEdge(poly.get(), 0).ProjectToMeridian(A, R, O);
    ASSERT_NE(m, nullptr);
    ExpectNear(m->GetStartPoint(), {3, 0, 5});
    ExpectNear(m->GetEndPoint(), {4, 0, 6});
    // A horizontal circle about the axis maps onto one point of the meridian: no ellipse;
    // a tilted circle maps to a curve in the meridian half plane.
    auto c = TPG_ConicCurve::Circle({5, 0, 0}, YAxis3F, 1, false);
    auto mc = TPT_WEdge(c.get(), 0).ProjectToMeridian(A, R, O);
    ASSERT_NE(mc, nullptr);
    for (double t : {0.1, 0.5, 0.9}) EXPECT_NEAR(mc->PointAtParameter(t).y, 0, 1e-9);
    auto s = TPG_BSplineCurve::BSplineCurve({{0, 2, 0}, {0, 3, 1}, {-2, 0, 2}}, 2, false, false);
    auto ms = TPT_WEdge(s.get(), 0).ProjectToMeridian(A, R, O);
    ASSERT_NE(ms, nullptr);
    ExpectNear(ms->GetEndPoint(), {2, 0, 2}, 1e-9);
}

TEST(SilhouetteEdge, OwnsItsCurveAndIsVisibleAtOnce) {
    TPT_SEdge s(std::make_unique<TPG_Line>(TVector3D{0, 0, 0}, TVector3D{1, 2, 3}));
    EXPECT_EQ(s.EdgeType(), etSilhouette);
    ASSERT_NE(s.pe, nullptr);
    EXPECT_TRUE(s.pe->IsVisible());
    EXPECT_EQ(s.rng, (TRange3D{0, 0, 0, 1, 2, 3}));
}

class Placement : public TMeshPlacement {
public:
    // The rotation applies first, then the shift: (1, 0, 0) turns to (0, 1, 0) and moves to (10,
    // 1, 0). Directions such as tangents take only the rotation.
    TMatrix4x4D M = MatMultiply(MatTranslation({10, 0, 0}), MatRotation({0, 0, 1}, Pi / 2));
    TMatrix4x4D PlacementMatrix() const override { return M; }
};

class MeshFaceDouble : public TPT_Face {
public:
    const TMeshPlacement* mesh = nullptr;
    const TMeshPlacement* MeshPlacement() const override { return mesh; }
};

TEST(MeshEdge, EveryPointInTheSolidsFrame) {
    TPG_Line line({1, 0, 0}, {3, 0, 0});
    TPT_MEdge e(&line, 0, 1, -1, -1);
    // The constructor leaves the range at its default; CalcRange works it out below.
    EXPECT_EQ(e.rng, TRange3D{});
    // Without a mesh face: as stored.
    ExpectNear(e.CalcVertex(0.5), {2, 0, 0});
    Placement p;
    MeshFaceDouble f;
    f.mesh = &p;
    // The placement is reached through the face, so setting LFace changes the answers of the same
    // edge.
    e.LFace = &f;
    ExpectNear(e.StartPoint(), {10, 1, 0}, 1e-12);
    ExpectNear(e.CalcVertex(0.5), {10, 2, 0}, 1e-12);
    ExpectNear(e.EndPoint(), {10, 3, 0}, 1e-12);
    ExpectNear(e.CalcTangent(0.5), {0, 1, 0});
    EXPECT_EQ(e.CalcRange(), (TRange3D{10, 1, 0, 10, 3, 0}));
    e.pe = std::make_unique<TEdge2D>();
    e.Project(IdentityMatrix);
    auto* l = dynamic_cast<TPG_2DLine*>(e.pe->PGeom.get());
    ASSERT_NE(l, nullptr);
    ExpectNear(l->ep, {10, 3}, 1e-12);
    // Locals are destroyed in reverse order, so f goes before e; clearing the link keeps the edge
    // from pointing at a dead face.
    e.LFace = nullptr;
}

TEST(MeshEdge, MeshSilhouetteFollowsThePlacement) {
    Placement p;
    TPT_MSEdge s(std::make_unique<TPG_Line>(TVector3D{1, 0, 0}, TVector3D{1, 0, 2}), &p);
    ExpectNear(s.StartPoint(), {10, 1, 0}, 1e-12);
    ExpectNear(s.CalcVertex(0.5), {10, 1, 1}, 1e-12);
    // Project keeps a projection that already exists, so dropping it makes the next call build one
    // from the placed curve.
    s.pe->PGeom.reset();
    s.Project(IdentityMatrix);
    ExpectNear(s.pe->PGeom->PointAtParameter2D(1), {10, 1}, 1e-12);
}

TEST(EdgeDraw, StraightEdgeIsOneLine) {
    GLRecorder rec;
    GLScope scope(rec);
    auto sq = Square(true);
    TPT_WEdge(sq.get(), 1).Draw(0.01);
    ASSERT_EQ(rec.Sequence(), (std::vector<std::string>{"Begin", "Vertex3dv", "Vertex3dv", "End"}));
    EXPECT_EQ(rec.Calls()[0].Args[0], GL_LINES);
    EXPECT_EQ(rec.Calls()[2].Args, (std::vector<double>{4, 4, 0}));
    rec.ClearCalls();
    auto c = TPG_ConicCurve::Circle({0, 0, 0}, ZAxis3F, 1, false);
    TPT_WEdge(c.get(), 0).Draw(0.01);
    EXPECT_GT(rec.Count("Vertex3dv") + rec.Count("DrawArrays") + rec.Count("Vertex3d"), 2);
}

TEST(Edge2DTrim, IntervalsInsideTheViewRectangle) {
    T2DRectangle tr;
    tr.pt = {TVector2D{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Each entry is the unit direction from the corner of the same index to the next,
    // counter-clockwise round the rectangle.
    tr.dir = {TVector2D{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    struct Case {
        const char* name;
        TVector2D a, b;
        // True means that the edge does not lie wholly inside; with an empty tp nothing of it
        // remains.
        bool result;
        // Entry and exit as parameters along the edge: from x = -5 to 15 the borders 0 and 10 fall
        // at 5/20 = 0.25 and 15/20 = 0.75.
        TSingleArray tp;
    };
    const Case cases[] = {
        {"enters and leaves", {-5, 5}, {15, 5}, true, {0.25f, 0.75f}},
        {"starts inside", {5, 5}, {15, 5}, true, {0, 0.5f}},
        {"wholly outside", {12, 1}, {12, 9}, true, {}},
        {"wholly inside", {2, 2}, {8, 8}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEdge2D e;
        e.PGeom = std::make_unique<TPG_2DLine>(c.a, c.b);
        e.rng = {std::min(c.a.x, c.b.x), std::min(c.a.y, c.b.y), 0, std::max(c.a.x, c.b.x), std::max(c.a.y, c.b.y), 0};
        TSingleArray tp;
        EXPECT_EQ(e.TrimByRectangle(tr, tp), c.result);
        ASSERT_EQ(tp.size(), c.tp.size());
        for (std::size_t i = 0; i < tp.size(); ++i) EXPECT_NEAR(tp[i], c.tp[i], 1e-6);
        // This variant keeps its outcome in EnableParts: empty when nothing is inside, 0 to 1 when
        // the whole edge is.
        e.TrimByRectangle2(tr);
        if (std::string(c.name) == "wholly outside") {
            EXPECT_TRUE(e.EnableParts.empty());
        }
        if (std::string(c.name) == "wholly inside") {
            EXPECT_EQ(e.EnableParts, (TSingleArray{0, 1}));
        }
    }
    TEdge2D e;
    e.PGeom = std::make_unique<TPG_2DLine>(TVector2D{1, 1}, TVector2D{2, 2});
    e.Translate({1, 2, 3});
    ExpectNear(e.PGeom->PointAtParameter2D(0), {2, 3});
    // The range was never set from the line, so it starts at zero and moves by the full vector,
    // depth included, while the 2D curve takes x and y.
    EXPECT_EQ(e.rng, (TRange3D{1, 2, 3, 1, 2, 3}));
}

}  // namespace
}  // namespace cvp
