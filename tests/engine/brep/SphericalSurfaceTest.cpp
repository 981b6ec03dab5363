#include <gtest/gtest.h>

#include <cmath>

#include "engine/brep/PT_PlanarFace.h"
#include "engine/brep/PT_SphericalSurface.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Polyline.h"
#include "platform/gl/GLRecorder.h"
#include "tests/support/EngineExpect.h"

namespace cvp {
namespace {

using test::ExpectNear;

// The zone of the ellipsoid (r1, r2, r3) about the Z axis between two latitudes, built
// as the sphere solid builds it, with the solid's origin at (10, 0, 0).
struct Zone {
    TVector3D origin{10, 0, 0};
    TVector3F X = XAxis3F, Z = ZAxis3F;
    std::unique_ptr<TPG_ConicCurve> seam, top, bottom;
    TPT_EdgeList edges;
    std::unique_ptr<TPT_SphericalSurface> face;

    Zone(double r1, double r2, double r3, double lat1, double lat2) {
        seam = TPG_ConicCurve::Arc({0, 0, 0}, X, YAxis3F, r1, r3, -lat2, -lat1);
        top = TPG_ConicCurve::Ellipse({0, 0, r3 * std::sin(lat2)}, Z, X, std::max(r1 * std::cos(lat2), 1e-6),
                                      std::max(r2 * std::cos(lat2), 1e-6), false);
        bottom = TPG_ConicCurve::Ellipse({0, 0, r3 * std::sin(lat1)}, Z, X, std::max(r1 * std::cos(lat1), 1e-6),
                                         std::max(r2 * std::cos(lat1), 1e-6), false);
        TPT_WEdge* s = edges.NewWEdge(seam.get(), 0);
        s->EType = etSeam;
        face =
            std::make_unique<TPT_SphericalSurface>(s, s, edges.NewWEdge(top.get(), 0), edges.NewWEdge(bottom.get(), 0),
                                                   &origin, &X, &Z, r1, r2, r3, lat1, lat2);
    }
};

TEST(SphericalSurface, AreasAgainstClosedForms) {
    EXPECT_NEAR(Zone(2, 2, 2, -Pi / 2, Pi / 2).face->GetArea(), 16 * Pi, 1e-9);
    EXPECT_NEAR(Zone(2, 2, 2, 0.1, 0.7).face->GetArea(), 8 * Pi * (std::sin(0.7) - std::sin(0.1)), 1e-9);
    // A spheroid zone by Pappus' rule on the seam: for r1 = r2 = r3 it is the sphere's zone.
    // An oblate spheroid, whole: 2 pi a^2 + pi c^2/e ln((1 + e)/(1 - e)), e^2 = 1 - c^2/a^2.
    const double a = 2, c = 1, e = std::sqrt(1 - c * c / (a * a));
    const double oblate = TwoPi * a * a + Pi * c * c / e * std::log((1 + e) / (1 - e));
    EXPECT_NEAR(Zone(a, a, c, -Pi / 2, Pi / 2).face->GetArea(), oblate, 1e-3 * oblate);
    // A general ellipsoid: Thomsen's formula whole; the zones sum to about the whole.
    const double p = 1.6075, r1 = 1, r2 = 2, r3 = 3;
    const double thomsen =
        4 * Pi * std::pow((std::pow(r1 * r2, p) + std::pow(r1 * r3, p) + std::pow(r2 * r3, p)) / 3, 1 / p);
    EXPECT_NEAR(Zone(r1, r2, r3, -Pi / 2, Pi / 2).face->GetArea(), thomsen, 1e-9);
    const double lower = Zone(r1, r2, r3, -Pi / 2 + 1e-3, 0).face->GetArea();
    const double upper = Zone(r1, r2, r3, 0, Pi / 2 - 1e-3).face->GetArea();
    EXPECT_NEAR(lower + upper, thomsen, 0.02 * thomsen);
    // A zone narrower than one summation step still has its area.
    const double narrow = Zone(r1, r2, r3, 0, 0.001).face->GetArea();
    EXPECT_GT(narrow, 0);
    EXPECT_NEAR(narrow, Zone(r1, r2, r3, 0, 0.002).face->GetArea() / 2, 0.01 * narrow);
}

TEST(SphericalSurface, SurfaceDataRelativeToTheOrigin) {
    Zone z(2, 2, 2, -Pi / 2, Pi / 2);
    const TSurfaceData eq = z.face->GetSurfaceData(0.5, 0.25);
    ExpectNear(eq.pt, {0, 2, 0}, 1e-12);  // the origin is not added
    ExpectNear(eq.n, {0, 1, 0}, 1e-6);
    ExpectNear(eq.vv, {-1, 0, 0}, 1e-6);
    // At the pole the longitude direction stays finite.
    const TSurfaceData pole = z.face->GetSurfaceData(0, 0.25);
    ExpectNear(pole.pt, {0, 0, 2}, 1e-12);
    EXPECT_NEAR(Vec3FLength(pole.vv), 1, 1e-6);
    EXPECT_TRUE(std::isfinite(pole.uv.x));
    ExpectNear(z.face->PolarAxis(), {0, 0, 1});
}

TEST(SphericalSurface, SeamCurvatureAndPole) {
    Zone z(2, 2, 2, -Pi / 2, Pi / 2);
    TVector3F K;
    // Across the seam on the equator, seen along the seam's tangent: the meridian's 1/r.
    const TVector3F T = z.face->V0->CalcTangent(0.5);
    EXPECT_NEAR(z.face->CalcCurvature(*z.face->V0, 0.5, T, K), 0.5, 1e-6);
    ExpectNear(K, {-1, 0, 0}, 1e-6);
    // At the pole the parallel's radius is zero: the value stays finite.
    const double k = z.face->CalcCurvature(*z.face->V0, 0, {0, 1, 0}, K);
    EXPECT_TRUE(std::isfinite(k));
    EXPECT_NEAR(k, 0.5, 1e-6);
}

TEST(SphericalSurface, GridDrawingAndVertices) {
    Zone z(2, 2, 2, 0, Pi / 2);
    z.face->CalcSegments(10);  // a coarse tolerance still gives at least 2 x 2
    ASSERT_GE(z.face->FVertices.size(), 2u);
    EXPECT_GE(z.face->FVertices[0].size(), 2u);
    z.face->CalcSegments(0.01);
    const int rows = static_cast<int>(z.face->FVertices.size());
    const int cols = static_cast<int>(z.face->FVertices[0].size());
    ExpectNear(z.face->FVertices[rows - 1][0], {0, 0, 2}, 1e-9);
    ExpectNear(z.face->FVertices[0][cols - 1], z.face->FVertices[0][0], 1e-9);
    GLRecorder rec;
    GLScope scope(rec);
    z.face->Draw(0.01);
    EXPECT_EQ(rec.Count("Begin"), rows - 1);
    EXPECT_EQ(rec.Count("Vertex3dv"), (rows - 1) * 2 * cols);
    // A coarser tolerance reuses the grid with strides.
    z.face->CalcSegments(0.5);
    EXPECT_EQ(static_cast<int>(z.face->FVertices.size()), rows);
    EXPECT_GT(z.face->step_U * z.face->step_V, 1);
    int c = 0, r = 0;
    const TVector3DArray v = z.face->CalcVertices(0.01, MinTessellationAngle, MaxTessellationAngle, c, r);
    ASSERT_EQ(static_cast<int>(v.size()), c * r);
    ExpectNear(v[0], {2, 0, 0}, 1e-9);
    ExpectNear(v[r - 1], {0, 0, 2}, 1e-9);
    // The equator rule and three meridians.
    EXPECT_EQ(z.face->SRules().size(), 3u);
    EXPECT_EQ(Zone(1, 1, 1, -0.5, 0.5).face->SRules().size(), 4u);
}

}  // namespace
}  // namespace cvp

namespace cvp {
namespace {

TEST(SphericalSilhouettes, ByZoneAndView) {
    {
        Zone whole(2, 2, 2, -Pi / 2, Pi / 2);
        whole.face->CreateProjections();
        whole.face->CalcVisibility(Vec3DNormalize({1, 2, -3}), true, 1e-4);
        ASSERT_EQ(whole.face->SilEdges.size(), 1u);
        const TPT_SEdge& s = *whole.face->SilEdges[0];
        EXPECT_EQ(s.StEdge, &s);
        // The outline circle is perpendicular to the view, on the sphere.
        const TVector3D p = s.CalcVertex(0.3);
        EXPECT_NEAR(Vec3DLength(p), 2, 1e-6);
        EXPECT_NEAR(Vec3DDot(p, Vec3DNormalize({1, 2, -3})), 0, 1e-5);
        EXPECT_FALSE(whole.face->U0->pe->IsVisible());
    }
    {
        // A hemisphere seen along its axis from above the dome: the equator and its rim.
        Zone hemi(2, 2, 2, 0, Pi / 2);
        hemi.face->CreateProjections();
        hemi.face->CalcVisibility({0, 0, 1}, true, 1e-4);
        ASSERT_EQ(hemi.face->SilEdges.size(), 1u);
        EXPECT_NEAR(hemi.face->SilEdges[0]->CalcVertex(0.2).z, 0, 1e-9);
        EXPECT_TRUE(hemi.face->U1->pe->IsVisible());
    }
    {
        // A band seen from the side: two arcs between the latitude circles, both hidden at the
        // silhouette points.
        Zone band(2, 2, 2, -0.3, 0.4);
        band.face->CreateProjections();
        band.face->CalcVisibility({0, 1, 0}, true, 1e-4);
        ASSERT_EQ(band.face->SilEdges.size(), 2u);
        for (const auto& s : band.face->SilEdges) {
            EXPECT_NEAR(s->CalcVertex(0).z, 2 * std::sin(-0.3), 1e-6);
            EXPECT_NEAR(s->CalcVertex(1).z, 2 * std::sin(0.4), 1e-6);
            EXPECT_NEAR(s->CalcVertex(0.5).y, 0, 1e-6);
            EXPECT_EQ(s->StEdge, band.face->U1);
            EXPECT_EQ(s->EndEdge, band.face->U0);
        }
        EXPECT_TRUE(band.face->U0->pe->IsVisible());
        EXPECT_NE(band.face->U0->pe->VisibleParts.size(), 2u);
    }
    {
        // A band above the great circle's highest point: no arc, no NaN.
        Zone high(2, 2, 2, Pi / 3, 4 * Pi / 9);
        high.face->CreateProjections();
        high.face->CalcVisibility({0.7071, 0, 0.7071}, false, 1e-4);
        EXPECT_TRUE(high.face->SilEdges.empty());
        EXPECT_TRUE(high.face->U0->pe->IsVisible());
    }
    {
        // An oblique view of a band: the arcs end on the latitude circles they meet.
        Zone band(1, 1, 1, -0.2, 0.3);
        band.face->CreateProjections();
        band.face->CalcVisibility(Vec3DNormalize({1, 0, -0.3}), true, 1e-4);
        ASSERT_EQ(band.face->SilEdges.size(), 2u);
        for (const auto& s : band.face->SilEdges) {
            EXPECT_NEAR(Vec3DLength(s->CalcVertex(0.5)), 1, 1e-6);
            for (double t : {0.0, 1.0}) {
                const double z = s->CalcVertex(t).z;
                EXPECT_GE(z, std::sin(-0.2) - 1e-6);
                EXPECT_LE(z, std::sin(0.3) + 1e-6);
            }
        }
    }
}

}  // namespace
}  // namespace cvp

namespace cvp {
namespace {

TEST(SphericalClassification, AgainstPlanesAndFaces) {
    Zone band(2, 2, 2, -0.3, 0.4);
    const TPT_Face& f = *band.face;
    const TRange3D far{5, -1, -1, 5, 1, 1};
    // A plane along the polar axis, by the distance of the centre.
    EXPECT_EQ(ClassifyFaceToPlane(f, {1, 0, 0}, {1, 0, 0}, {1, -2, -2, 1, 2, 2}, false), boisIntersect);
    EXPECT_EQ(ClassifyFaceToPlane(f, {-3, 0, 0}, {1, 0, 0}, {-3, -2, -2, -3, 2, 2}, false), boisOutside);
    EXPECT_EQ(ClassifyFaceToPlane(f, {3, 0, 0}, {1, 0, 0}, far, false), boisUnknown);
    // Beyond the upper latitude plane, facing it.
    EXPECT_EQ(ClassifyFaceToPlane(f, {0, 0, 1.5}, {0, 0, -1}, {-1, -1, 1.5, 1, 1, 1.5}, false), boisOutside);
    // The band against a planar face cutting it and one far away.
    TPT_EdgeList edges;
    auto cut = TPG_Polyline::Polygon({{-3, -3, 0}, {3, -3, 0}, {3, 3, 0}, {-3, 3, 0}}, true);
    TPT_PlanarFace mid(cut.get(), false, edges);
    EXPECT_EQ(band.face->ClassifyFace(mid), boisIntersect);
    auto away = TPG_Polyline::Polygon({{10, 10, 5}, {11, 10, 5}, {11, 11, 5}, {10, 11, 5}}, true);
    TPT_PlanarFace a(away.get(), false, edges);
    EXPECT_NE(band.face->ClassifyFace(a), boisIntersect);
}

TEST(SphericalSurface, RaysFromInsideMeetTheSphereOnce) {
    Zone z(2, 2, 2, -Pi / 2, Pi / 2);
    struct Row {
        const char* name;
        TVector3D P, D;
        double dist;
    };
    // A hit at a pole counts: the degenerate polar circle has no neighbouring face.
    for (const Row& r :
         {Row{"centre to the pole", {0, 0, 0}, {0, 0, 1}, 2}, Row{"centre to the lower pole", {0, 0, 0}, {0, 0, -1}, 2},
          Row{"off the axis", {0.3, 0.2, 0}, {0, 0, 1}, std::sqrt(4 - 0.13)},
          Row{"sideways", {0.5, 0, 0.5}, {0, 1, 0}, std::sqrt(4 - 0.5)}}) {
        SCOPED_TRACE(r.name);
        TRaySurfaceIntersection R;
        z.face->IntersectRay(R, r.P, r.D, false, false);
        ASSERT_EQ(R.RDist.size(), 1u);
        EXPECT_NEAR(R.RDist[0], r.dist, 0.02);  // patches are halved to a sagitta of 0.01
    }
}

TEST(SphericalSurface, ClassifiedAgainstAnAxis) {
    Zone z(2, 2, 2, -Pi / 2, Pi / 2);
    // A cylinder axis far off, one through the centre with a radius beyond the sphere's.
    EXPECT_EQ(ClassifyFaceToAxis(*z.face, {10, 0, 0}, {0, 0, 1}, {0, 0, 1}, 1, 1, {9, -1, -2, 11, 1, 2}), boisOutside);
    EXPECT_EQ(ClassifyFaceToAxis(*z.face, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, 3, 3, {-3, -3, -3, 3, 3, 3}),
              boisNonIntersect);
}

}  // namespace
}  // namespace cvp
