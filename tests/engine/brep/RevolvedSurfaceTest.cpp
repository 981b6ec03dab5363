#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/brep/PT_PlanarFace.h"
#include "engine/brep/PT_RevolvedSurface.h"
#include "engine/foundation/MatrixArithmetic.h"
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
using test::Near;

// A profile turned about Z through the zero point by angle: V1 the profile's turned copy
// (the profile itself as a seam for a full turn), U0 and U1 the arcs of its ends (one
// seam for a closed profile). The solid's origin is elsewhere, as in a placed solid.
struct Revolution {
    TVector3D origin{10, -4, 3};
    TVector3F z = ZAxis3F, x = XAxis3F;
    std::unique_ptr<TP_LinearGeometry> profile, end;
    std::unique_ptr<TPG_ConicCurve> a0, a1;
    TPT_EdgeList edges;
    std::unique_ptr<TPT_RevolvedSurface> face;

    Revolution(std::unique_ptr<TP_LinearGeometry> p, double angle) : profile(std::move(p)) {
        const bool full = TwoPi - angle < LengthTolerance;
        TPT_WEdge* v0 = edges.NewWEdge(profile.get(), 0);
        TPT_WEdge* v1 = v0;
        if (full) {
            v0->EType = etSeam;
        } else {
            std::unique_ptr<TP_Geometry> c = profile->Clone();
            end.reset(static_cast<TP_LinearGeometry*>(c.release()));
            end->Rotate(angle, z, ZeroVector3D, true);
            v1 = edges.NewWEdge(end.get(), 0);
        }
        a0 = TPG_ConicCurve::ByPointRotation(profile->GetStartPoint(), ZeroVector3D, z, angle);
        TPT_WEdge* u0 = edges.NewWEdge(a0.get(), 0);
        TPT_WEdge* u1 = u0;
        if (profile->Closed()) {
            u0->EType = etSeam;
        } else {
            a1 = TPG_ConicCurve::ByPointRotation(profile->GetEndPoint(), ZeroVector3D, z, angle);
            u1 = edges.NewWEdge(a1.get(), 0);
        }
        face = std::make_unique<TPT_RevolvedSurface>(v0, v1, u0, u1, &origin, &z, &x, angle);
        face->CreateProjections();
    }
};

// The tube circle of a torus with ring radius R and tube radius r, in the XZ plane.
std::unique_ptr<TPG_ConicCurve> Tube(double R, double r) {
    return TPG_ConicCurve::Circle({R, 0, 0}, YAxis3F, r, false);
}

TEST(RevolvedSurface, AreasByPappus) {
    EXPECT_NEAR(Revolution(Tube(5, 1), TwoPi).face->GetArea(), 4 * Pi * Pi * 5, 1e-6);
    EXPECT_NEAR(Revolution(Tube(5, 1), Pi / 3).face->GetArea(), Pi / 3 * TwoPi * 5, 1e-6);
    // A cylinder band of height 2 and radius 3 swept by 1.5 rad; a flat ring of radii 1..4.
    EXPECT_NEAR(Revolution(std::make_unique<TPG_Line>(TVector3D{3, 0, 0}, TVector3D{3, 0, 2}), 1.5).face->GetArea(),
                1.5 * 2 * 3, 1e-9);
    EXPECT_NEAR(Revolution(std::make_unique<TPG_Line>(TVector3D{1, 0, 0}, TVector3D{4, 0, 0}), TwoPi).face->GetArea(),
                Pi * (16 - 1), 1e-9);
}

TEST(RevolvedSurface, RulesAndVertexRows) {
    struct Row {
        const char* name;
        double angle;
        std::size_t copies;
    };
    for (const Row& r :
         {Row{"quarter", Pi / 2, 0}, Row{"half", Pi, 1}, Row{"more than half", Pi + 0.1, 2}, Row{"full", TwoPi, 3}}) {
        SCOPED_TRACE(r.name);
        Revolution t(Tube(5, 1), r.angle);
        ASSERT_EQ(t.face->SRules().size(), 3 + r.copies);
        // The parallel circle of the profile's midpoint, and the copy at a half turn.
        ExpectNear(t.face->SRules()[1]->GetStartPoint(), t.profile->PointAtParameter(0.5), 1e-9);
        const TVector3D half = MatTransformPoint(MatRotation(ZAxis3D, Pi), t.profile->GetStartPoint());
        if (r.copies >= 2) ExpectNear(t.face->SRules()[4]->GetStartPoint(), half, 1e-6);
    }
    int rows = 0, points = 0;
    Revolution full(Tube(5, 1), TwoPi), open(Tube(5, 1), Pi);
    const TVector3DArray f =
        full.face->CalcVertices(0.01, MinTessellationAngle, MaxTessellationAngle, true, rows, points);
    const int fullRows = rows;
    ASSERT_EQ(f.size(), static_cast<std::size_t>(rows * points));
    ExpectNear(f[points - 1], f[0]);
    const TVector3DArray o =
        open.face->CalcVertices(0.01, MinTessellationAngle, MaxTessellationAngle, true, rows, points);
    // The same step: a half turn has half the rows plus its end position.
    EXPECT_EQ(rows, fullRows / 2 + 1);
    ExpectNear(o[static_cast<std::size_t>((rows - 1) * points)],
               MatTransformPoint(MatRotation(ZAxis3D, Pi), open.profile->GetStartPoint()), 1e-6);
}

TEST(RevolvedSurface, GridNormalsAndDrawingSteps) {
    Revolution t(Tube(5, 1), TwoPi);
    t.face->CalcSegments(0.01);
    ASSERT_FALSE(t.face->FVertices.empty());
    for (std::size_t i = 0; i < t.face->FVertices.size(); i += 7)
        for (std::size_t j = 0; j < t.face->FVertices[i].size(); j += 5) {
            const TVector3D p = t.face->FVertices[i][j];
            const TVector3D c = Vec3DScale(Vec3DNormalize({p.x, p.y, 0}), 5);
            ExpectNear(t.face->FNormals[i][j], Vec3DNormalizeTo3F(Vector3DFromTo(c, p)), 1e-5);
            EXPECT_NEAR(Vec3DDistance(c, p), 1, 1e-9);
        }
    // A band whose grid is finer than the view asks: the grid stays and every 4th column
    // is drawn, then the last.
    const double angle = 11 * Pi / 8;
    // Downwards, so that the normals point away from the axis.
    Revolution band(std::make_unique<TPG_Line>(TVector3D{3, 0, 2}, TVector3D{3, 0, 0}), angle);
    band.face->BuildGrid(50);
    band.face->CalcSegments((1 - std::cos(0.3)) * 3);  // a step of pi/8: 12 positions
    EXPECT_EQ(band.face->step_V, 4);
    ASSERT_EQ(band.face->FVertices[0].size(), 50u);
    GLRecorder rec;
    GLScope scope(rec);
    band.face->Draw(0.01);
    ASSERT_EQ(rec.Calls().size(), 2 + 3 * 13u);
    const GLCall& last = rec.Calls()[rec.Calls().size() - 2];
    ExpectNear(TVector3D{last.Args[0], last.Args[1], last.Args[2]},
               MatTransformPoint(MatRotation(ZAxis3D, angle), {3, 0, 0}), 1e-9);
    ExpectNear(band.face->FNormals[0][49], Vec3DNormalizeTo3F(MatTransformVector(MatRotation(ZAxis3D, angle), XAxis3D)),
               1e-6);
}

TEST(RevolvedSurface, SurfaceDataTurnsAboutTheFacesAxis) {
    Revolution t(Tube(5, 1), Pi);
    const TSurfaceData s0 = t.face->GetSurfaceData(0.25, 0), s1 = t.face->GetSurfaceData(0.25, 1);
    ExpectNear(s0.pt, t.profile->PointAtParameter(0.25), 1e-9);
    ExpectNear(s0.uv, t.profile->TangentAtParameter(0.25), 1e-6);
    // The whole sweep turns the point about the axis through the faces' zero point (not
    // about the solid's origin at (10, -4, 3)).
    ExpectNear(s1.pt, {-s0.pt.x, -s0.pt.y, s0.pt.z}, 1e-9);
    EXPECT_NEAR(std::fabs(Vec3FDot(s1.n, Vec3DNormalizeTo3F(Vector3DFromTo({-5, 0, 0}, s1.pt)))), 1, 1e-5);
}

TEST(RevolvedSurface, CurvatureOfTheTubeAndTheRing) {
    Revolution t(Tube(5, 1), TwoPi);
    TVector3F K;
    // At the outer equator, seen along the profile: the tube's 1/r; seen along the ring
    // direction: the ring's 1/rho.
    double u = 0;
    for (double p = 0; p < 1; p += 1.0 / 360)
        if (t.profile->PointAtParameter(p).x > t.profile->PointAtParameter(u).x) u = p;
    const TVector3F T = t.profile->TangentAtParameter(u);
    EXPECT_NEAR(t.face->CalcCurvature(*t.face->V0, u, T, K), 1, 1e-4);
    ExpectNear(K, NegXAxis3F, 1e-3);
    EXPECT_NEAR(t.face->CalcCurvature(*t.face->V0, u, YAxis3F, K), 1 / 6.0, 1e-4);
}

// On the screen the frame's inward direction crosses the edge towards the face: across the
// view and the edge's screen direction, on the side of the inward direction. Also close to
// the outline, where the face is nearly edge-on.
TEST(RevolvedSurface, EdgeFramesCrossTheirEdgesOnTheScreen) {
    Revolution band(std::make_unique<TPG_Line>(TVector3D{1, 0, 0}, TVector3D{1, 0, 1}), 3 * Pi / 2);
    // Nearly along the axis the outline of the band stands at 153.4 degrees.
    const TVector3F V = Vec3FNormalize({0.05f, 0.1f, -1});
    const TPT_RevolvedSurface& f = *band.face;
    struct Row {
        const char* name;
        const TPT_WEdge* edge;
        double t;
        TVector3F view;
    };
    const Row rows[] = {
        {"start profile", f.V0, 0.5, V},
        {"end profile", f.V1, 0.5, V},
        {"lower arc", f.U0, 0.3, V},
        {"upper arc", f.U1, 0.3, V},
        {"lower arc next to the outline", f.U0, 150.0 / 270, V},
        {"upper arc next to the outline", f.U1, 150.0 / 270, V},
        {"upper arc seen obliquely", f.U1, 0.6, Vec3FNormalize({1, 2, -3})},
        {"end profile seen from below", f.V1, 0.2, Vec3FNormalize({-0.3f, 0.5f, 1})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const TEdgeFrame fr = f.CalcEdgeFrame(*r.edge, r.t, r.view);
        EXPECT_NEAR(Vec3FLength(fr.ViewInward), 1, 1e-5);
        EXPECT_NEAR(Vec3FDot(fr.ViewInward, r.view), 0, 1e-5);
        EXPECT_NEAR(Vec3FDot(fr.ViewInward, fr.ViewTangent), 0, 1e-5);
        EXPECT_GT(Vec3FDot(fr.ViewInward, fr.Inward), 0);
    }
}

TEST(RevolvedSurface, ClassifiesByEndPlanes) {
    Revolution t(Tube(5, 1), Pi / 2);
    TPT_EdgeList edges;
    // Wholly behind the start plane y = 0 (outward normal -Y), facing it.
    auto behind = TPG_Polyline::Polygon({{-1, -2, -1}, {-1, -2, 1}, {1, -2, 1}, {1, -2, -1}}, true);
    TPT_PlanarFace back(behind.get(), false, edges);
    EXPECT_EQ(t.face->ClassifyFace(back), boisOutside);
    auto across = TPG_Polyline::Polygon({{-7, -7, 0}, {7, -7, 0}, {7, 7, 0}, {-7, 7, 0}}, true);
    TPT_PlanarFace mid(across.get(), false, edges);
    EXPECT_EQ(t.face->ClassifyFace(mid), boisIntersect);
}

TEST(RevolvedSurface, EdgeThroughBothTubes) {
    Revolution t(Tube(5, 1), TwoPi);
    TPG_Line line({-10, 0, 0.3}, {10, 0, 0.3});
    TPT_WEdge edge(&line, 0);
    edge.pe = std::make_unique<TEdge2D>();
    edge.pe->SetVisible();
    t.face->IntersectEdge(edge, false);
    const TSingleArray& vp = edge.pe->VisibleParts;
    ASSERT_EQ(vp.size(), 10u);
    const double h = std::sqrt(1 - 0.09);
    const double want[4] = {-5 - h, -5 + h, 5 - h, 5 + h};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(vp[2 * k + 1], (want[k] + 10) / 20, 1e-3) << k;
}

TEST(RevolvedSurface, ClassifiedAsTheOtherFace) {
    Revolution t(Tube(5, 1), TwoPi);
    const TRange3D r{-8, -8, -8, 8, 8, 8};
    // A plane along the axis beyond the outer radius 6, facing the torus; one through it.
    EXPECT_EQ(ClassifyFaceToPlane(*t.face, {-7, 0, 0}, {1, 0, 0}, r, true), boisOutside);
    EXPECT_EQ(ClassifyFaceToPlane(*t.face, {0, 0, 0.5}, {0, 0, 1}, r, true), boisIntersect);
    // A coaxial cylinder of radius 2 within the tube's inner radius 4; one far off the axis.
    EXPECT_EQ(ClassifyFaceToAxis(*t.face, {0, 0, 0}, {0, 0, 1}, {0, 0, 1}, 2, 2, {-2, -2, -1, 2, 2, 1}),
              boisNonIntersect);
    EXPECT_EQ(ClassifyFaceToAxis(*t.face, {20, 0, 0}, {0, 0, 1}, {0, 0, 1}, 2, 2, {18, -2, -1, 22, 2, 1}), boisOutside);
    // A quarter torus wholly in front of a plane parallel to its start plane.
    Revolution q(Tube(5, 1), Pi / 2);
    EXPECT_EQ(ClassifyFaceToPlane(*q.face, {0, -3, 0}, {0, 1, 0}, r, true), boisOutside);
}

// Every silhouette of a torus (ring 5, tube 1) lies on the torus where its normal is
// across the view.
void ExpectOnOutline(const TPT_RevolvedSurface& f, const TVector3D& ViewDir, double tol) {
    for (const auto& s : f.SilEdges)
        for (double t : {0.0, 0.3, 0.5, 0.8, 1.0}) {
            const TVector3D p = s->CalcVertex(t);
            const TVector3D ring = Vec3DScale(Vec3DNormalize({p.x, p.y, 0}), 5);
            const TVector3D n = Vector3DFromTo(ring, p);
            EXPECT_NEAR(Vec3DLength(n), 1, tol) << "t " << t;
            EXPECT_NEAR(Vec3DDot(Vec3DNormalize(n), ViewDir), 0, 3 * tol) << "t " << t;
        }
}

TEST(RevolvedSurface, TorusSilhouettesAlongAndAcrossTheAxis) {
    Revolution t(Tube(5, 1), TwoPi);
    t.face->CalcVisibility({0, 0, -1}, true, 1e-4);
    EXPECT_TRUE(t.face->IsVisible);
    ASSERT_EQ(t.face->SilEdges.size(), 2u);
    double radii[2];
    for (int i = 0; i < 2; ++i) {
        const auto* c = dynamic_cast<const TPG_ConicCurve*>(t.face->SilEdges[i]->GObj);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->IsCircle());
        radii[i] = c->Radius1();
    }
    EXPECT_NEAR(std::min(radii[0], radii[1]), 4, 1e-6);
    EXPECT_NEAR(std::max(radii[0], radii[1]), 6, 1e-6);
    ExpectOnOutline(*t.face, {0, 0, -1}, 1e-6);

    struct Row {
        const char* name;
        double angle;
        TVector3D view;
        std::size_t count;
    };
    // Across the axis: a full torus has its two outline meridians and the front halves of
    // the top and bottom parallels; a half torus seen from the side of its start only
    // the two parallel arcs, V1 taking V0's visible parts.
    for (const Row& r : {Row{"full", TwoPi, {0, 1, 0}, 4}, Row{"half", Pi, {0, -1, 0}, 2}}) {
        SCOPED_TRACE(r.name);
        Revolution x(Tube(5, 1), r.angle);
        x.face->CalcVisibility(r.view, true, 1e-4);
        EXPECT_TRUE(x.face->IsVisible);
        EXPECT_EQ(x.face->SilEdges.size(), r.count);
        ExpectOnOutline(*x.face, r.view, 1e-6);
        EXPECT_TRUE(x.face->V0->Processed);
        if (r.angle < TwoPi) {
            EXPECT_EQ(x.face->V1->pe->VisibleParts, x.face->V0->pe->VisibleParts);
        }
    }
}

TEST(RevolvedSurface, AxialOutlineCirclesBehindTheSurfaceAreHidden) {
    // A wavy profile r = 2 + sin(2 pi z) / 2 over z in [0, 1.5]: two bulges of radius 2.5 and
    // a waist of 1.5 between them. Seen from above, the near bulge covers the far one.
    TVector3DArray pts;
    for (int i = 0; i <= 30; ++i) {
        const double z = 1.5 * i / 30;
        pts.push_back({2 + 0.5 * std::sin(TwoPi * z), 0, z});
    }
    Revolution w(TPG_BSplineCurve::InterpolationCurve(pts, false, false), TwoPi);
    w.face->CalcVisibility({0, 0, -1}, false, 1e-4);
    ASSERT_EQ(w.face->SilEdges.size(), 3u);
    auto hidden = [](const TPT_SEdge& s) {
        const TSingleArray& v = s.pe->VisibleParts;
        for (std::size_t i = 0; i + 1 < v.size(); i += 2)
            if (v[i + 1] > v[i]) return false;
        return true;
    };
    for (const auto& s : w.face->SilEdges) {
        const auto* c = dynamic_cast<const TPG_ConicCurve*>(s->GObj);
        ASSERT_NE(c, nullptr);
        SCOPED_TRACE(c->Radius1());
        EXPECT_EQ(hidden(*s), c->Radius1() > 2.4 && c->Center().z < 0.5);
    }
}

TEST(RevolvedSurface, TorusOutlineTracedObliquely) {
    Revolution t(Tube(5, 1), TwoPi);
    const TVector3D view = Vec3DNormalize({0, 1, -1});
    t.face->CalcVisibility(view, true, 1e-4);
    EXPECT_TRUE(t.face->IsVisible);
    ASSERT_GE(t.face->SilEdges.size(), 2u);
    ExpectOnOutline(*t.face, view, 0.01);
    // A second view replaces the silhouettes.
    t.face->CalcVisibility({0, 0, -1}, true, 1e-4);
    EXPECT_EQ(t.face->SilEdges.size(), 2u);
}

// The outline of the torus (ring 5, tube 1) in closed form at path angle th: the two
// points where the normal (cos a cos th, cos a sin th, sin a) is across the view, with a
// the profile angle from the outward radial direction.
std::array<std::pair<double, TVector3D>, 2> OutlineAt(double th, const TVector3D& view) {
    const double a = std::atan(-(view.x * std::cos(th) + view.y * std::sin(th)) / view.z);
    std::array<std::pair<double, TVector3D>, 2> out;
    for (int k = 0; k < 2; ++k) {
        const double ak = a + k * Pi;
        const double rho = 5 + std::cos(ak);
        out[k] = {ak, {rho * std::cos(th), rho * std::sin(th), std::sin(ak)}};
    }
    return out;
}

double SegmentDistance(const TVector3D& p, const TVector3D& a, const TVector3D& b) {
    const TVector3D ab = Vector3DFromTo(a, b);
    const double l2 = Vec3DDot(ab, ab);
    const double t = l2 > 0 ? std::clamp(Vec3DDot(Vector3DFromTo(a, p), ab) / l2, 0.0, 1.0) : 0;
    return Vec3DDistance(p, Vec3DAdd(a, Vec3DScale(ab, t)));
}

// The tube's outer half, from its top over the outer equator to its bottom.
std::unique_ptr<TPG_ConicCurve> OuterHalf() {
    return TPG_ConicCurve::Arc({5, 0, 0}, XAxis3F, YAxis3F, 1, 1, -Pi / 2, Pi / 2);
}

TEST(RevolvedSurface, TorusOutlineSampledAlongThePath) {
    struct Row {
        const char* name;
        bool half;  // the outer half of the tube only
        double angle;
        TVector3D view;
    };
    const Row rows[] = {
        {"ring from 45 degrees", false, TwoPi, {0, 1, -1}},
        {"ring from a general side", false, TwoPi, {1, 2, -3}},
        {"ring nearly along the axis", false, TwoPi, {0.05, 0.02, -1}},
        {"ring nearly from the side", false, TwoPi, {0.3, 1, -0.04}},
        {"ring from below", false, TwoPi, {-1, 0.5, 1}},
        {"quarter elbow", false, Pi / 2, {1, 2, -3}},
        {"elbow of 250 degrees", false, 250 * Pi / 180, {-2, 1, -1}},
        {"outer half ring", true, TwoPi, {1, 2, -3}},
        {"outer half elbow", true, Pi, {0, 1, -1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const TVector3D view = Vec3DNormalize(r.view);
        Revolution t(r.half ? OuterHalf() : Tube(5, 1), r.angle);
        t.face->CalcVisibility(view, true, 1e-4);
        EXPECT_TRUE(t.face->IsVisible);
        ASSERT_FALSE(t.face->SilEdges.empty());
        ExpectOnOutline(*t.face, view, 2e-3);
        // Every chain starts and ends where it says: on a boundary edge at its parameter
        // there, or on the silhouette it continues.
        const TPT_WEdge* bounds[] = {t.face->V0, t.face->V1, t.face->U0, t.face->U1};
        for (const auto& s : t.face->SilEdges) {
            EXPECT_NE(s->StEdge, nullptr);
            for (int end = 0; end < 2; ++end) {
                const TPT_Edge* e = end == 0 ? s->StEdge : s->EndEdge;
                if (!e) continue;
                const TVector3D at = end == 0 ? s->CalcVertex(0) : s->CalcVertex(1);
                if (e->EType == etSilhouette) {
                    const auto* o = static_cast<const TPT_SEdge*>(e);
                    EXPECT_TRUE(Near(at, end == 0 ? o->CalcVertex(1) : o->CalcVertex(0), 1e-9));
                    EXPECT_EQ(end == 0 ? o->EndEdge : o->StEdge, s.get());
                } else {
                    EXPECT_NE(std::find(std::begin(bounds), std::end(bounds), e), std::end(bounds));
                    EXPECT_TRUE(Near(at, e->CalcVertex(end == 0 ? s->spar : s->epar), 1e-6));
                }
            }
        }
        // The silhouettes cover the whole outline within the sweep and the profile.
        std::vector<std::vector<TVector3D>> traced;
        for (const auto& s : t.face->SilEdges) {
            traced.emplace_back();
            for (int i = 0; i <= 1000; ++i) traced.back().push_back(s->CalcVertex(i / 1000.0));
        }
        for (int i = 1; i < 360; ++i) {
            const double th = r.angle * i / 360;
            for (const auto& [a, p] : OutlineAt(th, view)) {
                if (r.half && std::cos(a) < 0.05) continue;
                double best = 1e9;
                for (const auto& poly : traced)
                    for (std::size_t k = 0; k + 1 < poly.size(); ++k)
                        best = std::min(best, SegmentDistance(p, poly[k], poly[k + 1]));
                EXPECT_LT(best, 0.01) << "path angle " << th << ", profile angle " << a;
            }
        }
        for (const TPT_WEdge* e : bounds) {
            if (e->EType != etSeam) {
                EXPECT_TRUE(e->Processed);
            }
        }
    }
}

TEST(RevolvedSurface, TorusOutlineMarksTheEndSections) {
    // A quarter elbow seen obliquely: both end sections show; where the outline reaches a
    // section turned away from the viewer, the section is hidden beyond it.
    Revolution t(Tube(5, 1), Pi / 2);
    const TVector3D view = Vec3DNormalize({1, 2, -3});
    t.face->CalcVisibility(view, true, 1e-4);
    int marked = 0;
    for (const TPT_WEdge* e : {t.face->V0, t.face->V1}) {
        ASSERT_TRUE(e->pe->Visible);
        const TSingleArray& v = e->pe->VisibleParts;
        if (v != TSingleArray{0, 1}) ++marked;
    }
    // V0 at the start faces the viewer's side (its inward normal +Y is along the view), V1
    // at the end (inward +X) too, so none is marked; seen from behind both are.
    EXPECT_EQ(marked, 0);
    Revolution back(Tube(5, 1), Pi / 2);
    back.face->CalcVisibility(Vec3DNormalize({-1, -2, -3}), true, 1e-4);
    for (const TPT_WEdge* e : {back.face->V0, back.face->V1}) EXPECT_NE(e->pe->VisibleParts, (TSingleArray{0, 1}));
    // Without Solid the sections are cut at the outline instead.
    Revolution open(Tube(5, 1), Pi / 2);
    open.face->CalcVisibility(Vec3DNormalize({-1, -2, -3}), false, 1e-4);
    for (const TPT_WEdge* e : {open.face->V0, open.face->V1}) {
        EXPECT_TRUE(e->pe->Visible);
        EXPECT_GT(e->pe->VisibleParts.size(), 2u);
    }
}

// The distances at which the ray from P along unit D crosses the torus (ring 5, tube 1),
// by a fine march over its implicit form and bisection.
std::vector<double> TorusHits(const TVector3D& P, const TVector3D& D, double span) {
    auto F = [&](double s) {
        const TVector3D p = Vec3DAdd(P, Vec3DScale(D, s));
        const double q = std::hypot(p.x, p.y) - 5;
        return q * q + p.z * p.z - 1;
    };
    std::vector<double> out;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        double a = span * i / n, b = span * (i + 1) / n;
        if ((F(a) > 0) == (F(b) > 0)) continue;
        for (int k = 0; k < 60; ++k) {
            const double m = (a + b) / 2;
            ((F(a) > 0) == (F(m) > 0) ? a : b) = m;
        }
        out.push_back((a + b) / 2);
    }
    return out;
}

TEST(RevolvedSurface, RaysAgainstTheTorus) {
    Revolution t(Tube(5, 1), TwoPi);
    struct Row {
        const char* name;
        TVector3D P, D;
    };
    for (const Row& r : {Row{"along the axis through the tube", {5, 0, -5}, {0, 0, 1}},
                         Row{"across both tubes", {-9, 0.4, 0.3}, {1, 0, 0}},
                         Row{"oblique", {-8, -7, 3}, Vec3DNormalize({0.8, 0.7, -0.35})},
                         Row{"from inside the tube", {0, 5.2, 0.1}, Vec3DNormalize({1, -0.2, 0.3})},
                         Row{"through the hole", {0, 0, -5}, {0, 0, 1}}}) {
        SCOPED_TRACE(r.name);
        const std::vector<double> want = TorusHits(r.P, r.D, 30);
        TRaySurfaceIntersection R;
        t.face->IntersectRay(R, r.P, r.D, false, false);
        ASSERT_EQ(R.RDist.size(), want.size());
        EXPECT_EQ(R.Intersect, !want.empty());
        std::vector<double> got(R.RDist.begin(), R.RDist.end());
        std::sort(got.begin(), got.end());
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 0.02);
    }
    // From a point on the surface: a touch, no distance.
    TRaySurfaceIntersection R;
    t.face->IntersectRay(R, {6, 0, 0}, {1, 0, 0}, false, false);
    EXPECT_TRUE(R.Touch);
    EXPECT_TRUE(R.RDist.empty());
}

}  // namespace
}  // namespace cvp
