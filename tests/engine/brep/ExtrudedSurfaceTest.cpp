#include <gtest/gtest.h>

#include <cmath>

#include "engine/brep/PT_ExtrudedSurface.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/geometry/GeometryOwner.h"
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

// The extrusion of a profile by (0, 0, h): V0 the profile, V1 its copy at height h, U0 and
// U1 the generators at its ends (one seam for a closed profile).
struct Extrusion {
    std::unique_ptr<TP_LinearGeometry> bottom, top;
    std::unique_ptr<TPG_Line> g0, g1;
    TPT_EdgeList edges;
    std::unique_ptr<TPT_ExtrudedSurface> face;

    Extrusion(std::unique_ptr<TP_LinearGeometry> profile, double h) : bottom(std::move(profile)) {
        std::unique_ptr<TP_Geometry> c = bottom->Clone();
        top.reset(static_cast<TP_LinearGeometry*>(c.release()));
        top->Translate({0, 0, h}, true);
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
        face = std::make_unique<TPT_ExtrudedSurface>(v0, v1, u0, u1, TVector3D{0, 0, h});
        face->CreateProjections();
    }
};

TEST(ExtrudedSurface, StraightProfileIsAFlatStrip) {
    Extrusion x(std::make_unique<TPG_Line>(TVector3D{0, 0, 0}, TVector3D{2, 0, 0}), 3);
    TPT_ExtrudedSurface& f = *x.face;
    EXPECT_TRUE(f.IsPlanar);
    EXPECT_TRUE(f.SRules().empty());
    EXPECT_DOUBLE_EQ(f.GetArea(), 6);
    f.CalcSegments(0.01);
    ASSERT_EQ(f.Normals().size(), 1u);
    ExpectNear(f.Normals()[0], {0, -1, 0});
    GLRecorder rec;
    GLScope scope(rec);
    f.Draw(0.01);
    EXPECT_EQ(rec.Sequence(), (std::vector<std::string>{"Begin", "Normal3fv", "Vertex3dv", "Vertex3dv", "Normal3fv",
                                                        "Vertex3dv", "Vertex3dv", "End"}));
    EXPECT_EQ(rec.Calls()[0].Args[0], GL_TRIANGLE_STRIP);
    const TSurfaceData s = f.GetSurfaceData(0.5, 0.5);
    ExpectNear(s.pt, {1, 0, 1.5});
    ExpectNear(s.n, {0, -1, 0});
    int cols = 0, rows = 0;
    const TVector3DArray v = f.CalcVertices(0.01, MinTessellationAngle, MaxTessellationAngle, true, cols, rows);
    EXPECT_EQ(cols, 2);
    EXPECT_EQ(rows, 2);
    ExpectNear(v[3], {2, 0, 3});
    // Seen from the front and from the back.
    f.CalcVisibility({0, 1, 0}, true, 1e-4);
    EXPECT_TRUE(f.IsVisible);
    EXPECT_TRUE(f.U0->pe->IsVisible());
    f.CalcVisibility({0, -1, 0}, true, 1e-4);
    EXPECT_FALSE(f.IsVisible);
}

TEST(ExtrudedSurface, RulesByProfileKind) {
    Extrusion circle(TPG_ConicCurve::Circle({0, 0, 0}, ZAxis3F, 1, false), 2);
    EXPECT_EQ(circle.face->SRules().size(), 3u);
    EXPECT_FALSE(circle.face->IsPlanar);
    ExpectNear(circle.face->SRules()[1]->GetStartPoint(), circle.bottom->PointAtParameter(0.5), 1e-9);
    ExpectNear(circle.face->SRules()[1]->GetEndPoint(), Vec3DAdd(circle.bottom->PointAtParameter(0.5), {0, 0, 2}),
               1e-9);
    const double a100 = 100 * Pi / 180;
    Extrusion arc(TPG_ConicCurve::Arc({0, 0, 0}, XAxis3F, ZAxis3F, 1, 1, 0, a100), 2);
    ASSERT_EQ(arc.face->SRules().size(), 1u);
    ExpectNear(arc.face->SRules()[0]->GetStartPoint(), {0, 1, 0}, 1e-9);
}

TEST(ExtrudedSurface, CylinderMeasuresFramesAndCurvature) {
    Extrusion x(TPG_ConicCurve::Circle({0, 0, 0}, ZAxis3F, 1, false), 2);
    TPT_ExtrudedSurface& f = *x.face;
    EXPECT_NEAR(f.GetArea(), TwoPi * 2, 1e-3);  // the tessellated circle's length times the height
    const TSurfaceData s = f.GetSurfaceData(0.25, 0.5);
    ExpectNear(s.pt, {0, 1, 1}, 1e-9);
    ExpectNear(s.vv, {0, 0, 1});
    ExpectNear(s.n, {0, 1, 0}, 1e-6);  // outward: the circle runs counter-clockwise about +Z
    f.CalcSegments(0.01);
    EXPECT_EQ(static_cast<int>(f.Normals().size()), f.V0->GetVertexCount());
    ExpectNear(f.Normals()[0], {1, 0, 0}, 1e-6);
    // Curvature across V0 seen along -Y at u = 0 (tangent +Y): cos^2 = 1, radius 1.
    TVector3F K;
    EXPECT_NEAR(f.CalcCurvature(*f.V0, 0, {0, -1, 0}, K), 1, 1e-6);
    ExpectNear(K, {-1, 0, 0}, 1e-6);
    // The frame at V0: inward up the generator, normal outward.
    const TEdgeFrame fr = f.CalcEdgeFrame(*f.V0, 0, {0, 0, -1});
    ExpectNear(fr.Inward, {0, 0, 1});
    ExpectNear(fr.Normal, {1, 0, 0}, 1e-6);
    ExpectNear(fr.ViewTangent, {0, 1, 0}, 1e-6);
}

TEST(ExtrudedSurface, ViewAlongTheExtrusionShowsTheNearEnd) {
    Extrusion x(TPG_ConicCurve::Circle({0, 0, 0}, ZAxis3F, 1, false), 2);
    TPT_ExtrudedSurface& f = *x.face;
    f.CalcVisibility({0, 0, -1}, true, 1e-4);  // from above: the top end V1
    EXPECT_TRUE(f.V1->pe->IsVisible());
    EXPECT_FALSE(f.V0->pe->IsVisible());
    EXPECT_TRUE(f.SilEdges.empty());
}

TEST(ExtrudedSurface, SplineProfileSilhouettes) {
    // An S-shaped profile in the XY plane seen along -X: the normal turns through the
    // view direction where the profile's tangent is parallel to X.
    auto s = TPG_BSplineCurve::BSplineCurve({{0, 0, 0}, {1, 2, 0}, {2, -2, 0}, {3, 0, 0}}, 3, false, false);
    Extrusion x(std::move(s), 1);
    TPT_ExtrudedSurface& f = *x.face;
    f.CalcVisibility({-1, 0, 0}, false, 1e-4);
    ASSERT_FALSE(f.SilEdges.empty());
    EXPECT_TRUE(f.IsVisible);
    for (const auto& e : f.SilEdges) {
        SCOPED_TRACE(e->spar);
        EXPECT_GT(e->spar, 1e-4);
        EXPECT_LT(e->spar, 1 - 1e-4);
        EXPECT_NEAR(Vec3FDot(f.V0->CalcTangent(e->spar), {0, 1, 0}), 0, 0.02);
        EXPECT_EQ(e->StEdge, f.V0);
        EXPECT_EQ(e->EndEdge, f.V1);
        EXPECT_TRUE(e->pe->IsVisible());
    }
    // A new pass replaces the silhouettes of the last one.
    const std::size_t n = f.SilEdges.size();
    f.CalcVisibility({-1, 0, 0}, false, 1e-4);
    EXPECT_EQ(f.SilEdges.size(), n);
}

TEST(ExtrudedSurface, ClassifyByEndPlanesAndRanges) {
    Extrusion x(TPG_ConicCurve::Circle({0, 0, 0}, ZAxis3F, 1, false), 2);
    TPT_EdgeList edges;
    auto below = TPG_Polyline::Polygon({{-1, -1, -2}, {1, -1, -2}, {1, 1, -2}, {-1, 1, -2}}, true);
    TPT_PlanarFace low(below.get(), false, edges);
    EXPECT_EQ(x.face->ClassifyFace(low), boisOutside);  // wholly beyond the bottom end plane
    auto cut = TPG_Polyline::Polygon({{-2, -2, 1}, {2, -2, 1}, {2, 2, 1}, {-2, 2, 1}}, true);
    TPT_PlanarFace mid(cut.get(), false, edges);
    EXPECT_EQ(x.face->ClassifyFace(mid), boisIntersect);
}

}  // namespace
}  // namespace cvp

namespace cvp {
namespace {

class ConeElement : public TGeometryOwner {
public:
    TMatrix4x4D GetModelTM() const override { return IdentityMatrix; }
    TVector3D RecalcVertex3D(const TVector3D& V, const TP_Geometry*) const override { return V; }
    TVector3D RecalcAxe3D(const TVector3D& V) const override { return V; }
    TVector3F RecalcAxe3F(const TVector3F& V) const override { return V; }
    bool IsLinearElement() const override { return false; }
    TElementType ElementType() const override { return etConic; }
};

// The cylinder of radius r about the Z axis through (x, 0, 0), from z = 0 to z = 2.
std::unique_ptr<Extrusion> Cylinder(double r, double x = 0) {
    return std::make_unique<Extrusion>(TPG_ConicCurve::Circle({x, 0, 0}, ZAxis3F, r, false), 2);
}

TEST(FaceClassification, ExtrudedFaceAgainstPlanes) {
    auto c = Cylinder(1);
    const TPT_Face& f = *c->face;
    // Beyond the top end plane, facing it.
    EXPECT_EQ(ClassifyFaceToPlane(f, {0, 0, -1}, {0, 0, 1}, {-1, -1, -1, 1, 1, -1}, false), boisOutside);
    // A wall through the mantle.
    EXPECT_EQ(ClassifyFaceToPlane(f, {0.5, 0, 0}, {1, 0, 0}, {0.5, -2, -1, 0.5, 2, 3}, false), boisIntersect);
    // Along the axis of a cone element: by the distance of the axis from the plane.
    ConeElement owner;
    c->bottom->SetOwner(&owner);
    EXPECT_EQ(ClassifyFaceToPlane(f, {-5, 0, 0}, {1, 0, 0}, {-5, -1, 0, -5, 1, 2}, false), boisOutside);
    EXPECT_EQ(ClassifyFaceToPlane(f, {5, 0, 0}, {1, 0, 0}, {5, -1, 0, 5, 1, 2}, false), boisUnknown);
    EXPECT_EQ(ClassifyFaceToPlane(f, {0.5, 0, 0}, {1, 0, 0}, {0.5, -1, 0, 0.5, 1, 2}, false), boisIntersect);
}

TEST(FaceClassification, CoaxialAndParallelAxes) {
    auto inner = Cylinder(1), outer = Cylinder(3), far = Cylinder(1, 10);
    const TRange3D r3{-3, -3, 0, 3, 3, 2};
    EXPECT_EQ(ClassifyFaceToAxis(*inner->face, {0, 0, 0}, {0, 0, 1}, {0, 0, 1}, 3, 3, r3), boisNonIntersect);
    EXPECT_EQ(ClassifyFaceToAxis(*far->face, {0, 0, 0}, {0, 0, 1}, {0, 0, 1}, 3, 3, r3), boisOutside);
    // Coincident radii do not intersect; parallel axes closer than the radii: by the ranges.
    auto same = Cylinder(3), near = Cylinder(1, 2);
    EXPECT_EQ(ClassifyFaceToAxis(*same->face, {0, 0, 0}, {0, 0, 1}, {0, 0, 1}, 3, 3, r3), boisNonIntersect);
    EXPECT_EQ(ClassifyFaceToAxis(*near->face, {0, 0, 0}, {0, 0, 1}, {0, 0, 1}, 3, 3, r3), boisIntersect);
    // The extruded face runs the axis test after its end planes.
    EXPECT_EQ(outer->face->ClassifyFace(*far->face), boisOutside);
}

}  // namespace
}  // namespace cvp
