// Mesh faces over a small mesh of our own: the planar face's plane under a scaled placement
// and its side rule for added edges, visibility edge-on; the curved face's empty range,
// edge wrapping, per-polygon visibility with silhouettes, its ray test, and the per-view
// bookkeeping over its boundary and silhouette edges.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/brep/PT_MeshFace.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_Line.h"
#include "tests/support/EngineExpect.h"

namespace cvp {
namespace {

using test::ExpectNear;

// Two triangles folded along the line x = 1 (a ridge), vertices shared by number.
class TRidge : public TMeshSource {
public:
    TRidge() {
        V = {0, 0, 0, 1, 0, 1, 1, 1, 1, 2, 0, 0, 2, 1, 0, 0, 1, 0};
        N = {-1, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1, -1, 0, 1};
        I = {0, 1, 2, 0, 2, 5, 1, 3, 4, 1, 4, 2};
    }
    TMatrix4x4D PlacementMatrix() const override { return M; }
    bool Part0(TMeshPartView& v) const override {
        v.Vertices = &V;
        v.Normals = &N;
        v.Indexes = &I;
        v.Corners = static_cast<int>(I.size());
        v.PCount = 3;
        return true;
    }
    TMatrix4x4D M = IdentityMatrix;
    std::vector<float> V, N;
    std::vector<std::uint16_t> I;
};

TEST(MeshPlanarFace, PlaneUnderThePlacementAndSides) {
    TRidge mesh;
    mesh.M = MatMultiply(MatTranslation({0, 0, 5}), MatScaleAxes(IdentityMatrix, 2, 2, 2));
    TPT_MeshPlanarFace f;
    f.mo = &mesh;
    f.FNormal = {0, 0, 1};
    f.FDist = -1;  // z = 1 in the mesh's coordinates
    // Not normalised by the placement; the plane is z = 7 in the solid's coordinates.
    ExpectNear(f.GetNormal(), TVector3F{0, 0, 2});
    EXPECT_NEAR(f.GetDist() / 2, -7, 1e-9);
    TPG_Line l1({0, 0, 1}, {1, 0, 1}), l2({1, 0, 1}, {1, 1, 1});
    TPT_MEdge a(&l1, 0, 1, -1, -1), b(&l2, 1, 2, -1, -1);
    TPT_MEdge other(&l1, 0, 1, 5, 4);
    f.Loops.emplace_back();
    f.AddEdge(&a, true, false);
    EXPECT_EQ(a.LFace, &f);  // the first edge without a left face: the left side, whatever the flag
    f.AddEdge(&b, false, true);
    EXPECT_EQ(b.LFace, &f);
    EXPECT_EQ(a.LFNext, &b);
    EXPECT_EQ(b.LFNext, &a);
    TPT_MeshPlanarFace g;
    g.mo = &mesh;
    g.Loops.emplace_back();
    other.LFace = &f;
    g.AddEdge(&other, false, false);
    EXPECT_EQ(other.RFace, &g);  // the first edge that has a left face: the right side
    other.RFace = nullptr;
    // Seen edge-on it is not visible.
    a.pe = std::make_unique<TEdge2D>();
    b.pe = std::make_unique<TEdge2D>();
    f.CalcVisibility({1, 0, 0}, true, 1e-3);
    EXPECT_FALSE(f.IsVisible);
    f.CalcVisibility({0, 0, -1}, true, 1e-3);
    EXPECT_TRUE(f.IsVisible);
    f.CalcVisibility({0, 0, 1}, true, 1e-3);
    EXPECT_FALSE(f.IsVisible);
    f.ClearEdges();
}

TEST(MeshFace, RangeVisibilitySilhouettesAndRays) {
    TRidge mesh;
    TPT_MeshFace f;
    f.mo = &mesh;
    EXPECT_EQ(f.GetEdge(0, 0), nullptr);
    f.CalcVisibility({0, 0, -1}, true, 1e-3);
    EXPECT_FALSE(f.IsVisible);  // a new face covers no polygon
    TPG_Line l1({0, 0, 0}, {1, 0, 1}), l2({1, 0, 1}, {2, 0, 0});
    TPT_MEdge a(&l1, 0, 1, -1, -1), b(&l2, 1, 3, -1, -1);
    f.Loops.emplace_back();
    f.AddEdge(&a, false, false);
    f.AddEdge(&b, false, true);
    EXPECT_EQ(f.GetEdge(0, 2), &a);
    EXPECT_EQ(f.GetEdge(1, -1), &b);
    f.st_ind = 0;
    f.e_ind = 11;
    // Seen from the side towards +x, the two slopes of the ridge face opposite ways.
    f.CalcVisibility(Vec3DNormalize({1, 0, -0.2}), false, 1e-3);
    EXPECT_TRUE(f.IsVisible);
    ASSERT_EQ(f.mta.size(), 4u);
    EXPECT_EQ(f.SilEdges.size(), 1u);
    // Seen from above the slopes agree: no silhouette.
    f.CalcVisibility({0, 0, -1}, false, 1e-3);
    EXPECT_TRUE(f.SilEdges.empty());
    // A ray down through the left slope hits it at z = 0.5.
    TRaySurfaceIntersection r;
    f.IntersectRay(r, {0.5, 0.5, 3}, {0, 0, -1}, false, false);
    ASSERT_TRUE(r.Intersect);
    ASSERT_EQ(r.RDist.size(), 1u);
    EXPECT_NEAR(r.RDist[0], 2.5, 1e-6);
    // Behind the point: nothing.
    f.IntersectRay(r, {0.5, 0.5, 3}, {0, 0, 1}, false, false);
    EXPECT_FALSE(r.Intersect);
    EXPECT_NEAR(f.GetArea(), 2 * std::sqrt(2.0), 1e-6);
    f.ClearEdges();
}

// The per-view bookkeeping reaches every boundary edge of the loops and every silhouette edge.
TEST(MeshFace, BookkeepingReachesBoundaryAndSilhouetteEdges) {
    TRidge mesh;
    TPT_MeshFace f;
    f.mo = &mesh;
    TPG_Line l1({0, 0, 0}, {1, 0, 1}), l2({1, 0, 1}, {2, 0, 0});
    TPT_MEdge a(&l1, 0, 1, -1, -1), b(&l2, 1, 3, -1, -1);
    f.Loops.emplace_back();
    f.AddEdge(&a, false, false);
    f.AddEdge(&b, false, true);
    f.st_ind = 0;
    f.e_ind = 11;
    f.CalcVisibility(Vec3DNormalize({1, 0, -0.2}), false, 1e-3);
    ASSERT_EQ(f.SilEdges.size(), 1u);
    TPT_SEdge& s = *f.SilEdges[0];
    f.CreateProjections();
    ASSERT_TRUE(a.pe && b.pe);
    if (!s.pe) s.pe = std::make_unique<TEdge2D>();
    const std::vector<std::pair<const char*, TEdge2D*>> projections = {
        {"boundary a", a.pe.get()}, {"boundary b", b.pe.get()}, {"silhouette", s.pe.get()}};
    for (const auto& [name, p] : projections) {
        p->VisibleParts = {0, 0.3f, 0.4f, 0.4f, 0.6f, 1};
        p->Intersected = true;
    }
    const TSingleArray compacted = {0, 0.3f, 0.6f, 1};

    f.SetProcessed(true);
    EXPECT_TRUE(a.Processed && b.Processed && s.Processed);
    f.ClearHiddenParts(false);
    f.ResetIntersected();
    f.CopyEnableParts();
    f.CopyVBParts();
    for (const auto& [name, p] : projections) {
        SCOPED_TRACE(name);
        EXPECT_EQ(p->VisibleParts, compacted);
        EXPECT_FALSE(p->Intersected);
        EXPECT_EQ(p->EnableParts, compacted);
        EXPECT_EQ(p->VBParts, compacted);
    }
    f.SetProcessed(false);
    EXPECT_FALSE(a.Processed || b.Processed || s.Processed);
    f.ClearEdges();
}

}  // namespace
}  // namespace cvp
