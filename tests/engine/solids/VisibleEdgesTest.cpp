// The visible-edge passes of mesh, revolution, extrusion and transition solids and of an open
// surface against ray casting: for views nearly along the axis, nearly aside and oblique,
// every sampled point of every boundary and silhouette edge is visible exactly when the line
// from it towards the viewer stays out of the body (each body's inside test in closed form;
// for the surface, the crossings of its wall).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "engine/brep/PT_Face.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/PG_Polyline.h"
#include "engine/geometry/P_ComplexLinearGeometry.h"
#include "engine/solids/PG_ExtrudedElement.h"
#include "engine/solids/PG_Mesh.h"
#include "engine/solids/PG_RevolvedElement.h"
#include "engine/solids/PG_TransitionElement.h"
#include "tests/engine/solids/MeshParts.h"
#include "tests/support/EngineExpect.h"

namespace cvp {
namespace {

// Inside by more than m (m < 0: within -m of the body counts too).
using TInside = std::function<bool(const TVector3D&, double m)>;

bool InPolygon(const std::vector<TVector2D>& p, double x, double y, double m) {
    bool in = false;
    double dmin = 1e300;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const TVector2D a = p[j], b = p[i];
        if ((b.y > y) != (a.y > y) && x < (a.x - b.x) * (y - b.y) / (a.y - b.y) + b.x) in = !in;
        const double dx = a.x - b.x, dy = a.y - b.y, l2 = dx * dx + dy * dy;
        const double t = std::clamp(((x - b.x) * dx + (y - b.y) * dy) / l2, 0.0, 1.0);
        dmin = std::min(dmin, std::hypot(x - b.x - t * dx, y - b.y - t * dy));
    }
    return in ? dmin > m : -dmin > m;
}

TInside PrismInside(std::vector<TVector2D> p, double h) {
    return [p, h](const TVector3D& q, double m) {
        const double dz = std::min(q.z, h - q.z);
        return InPolygon(p, q.x, q.y, m) && dz > m;
    };
}

// The ring x in [1, 2], z in [0, 1] turned about Z.
TInside RingInside() {
    return [](const TVector3D& q, double m) {
        const double rho = std::hypot(q.x, q.y);
        return std::min({rho - 1, 2 - rho, q.z, 1 - q.z}) > m;
    };
}

// The same ring swept from +X to +Y only.
TInside QuarterInside() {
    return [](const TVector3D& q, double m) {
        const double rho = std::hypot(q.x, q.y);
        return std::min({rho - 1, 2 - rho, q.z, 1 - q.z, q.x, q.y}) > m;
    };
}

// The disc of radius 1 about the axis (from y = 0 on only: the half disc), swept up to the
// height h and shifted along X by dx on the way.
TInside CylinderInside(double h, double dx, bool half) {
    return [=](const TVector3D& q, double m) {
        const double x = q.x - dx * q.z / h;
        const double depth = std::min(1 - std::hypot(x, q.y), half ? q.y : 1.0);
        return std::min({depth, q.z, h - q.z}) > m;
    };
}

// The transition piece from the base [0, L] x [0, W] to the ellipse about (cx, cy) with
// half axes a, b at the height h, its corners rounded by r (the top's quarter ellipses stand
// about a square of side r): at s = z / h its section is the rectangle between the corner
// centres (1 - s) base + s top, widened by the ellipse of half axes (1 - s) r + s (a - r / 2),
// (1 - s) r + s (b - r / 2). The depth is exact in sign, not in size.
TInside TransitionInside(double L, double W, double cx, double cy, double a, double b, double h, double r) {
    return [=](const TVector3D& q, double m) {
        const double s = std::clamp(q.z / h, 0.0, 1.0);
        auto mix = [s](double u, double v) { return (1 - s) * u + s * v; };
        const double x0 = mix(r, cx - r / 2), x1 = mix(L - r, cx + r / 2), y0 = mix(r, cy - r / 2),
                     y1 = mix(W - r, cy + r / 2), A = mix(r, a - r / 2), B = mix(r, b - r / 2);
        const double dx = std::max({x0 - q.x, q.x - x1, 0.0}) / A, dy = std::max({y0 - q.y, q.y - y1, 0.0}) / B;
        const double d = std::hypot(dx, dy),
                     depth = d > 0 ? (1 - d) * std::min(A, B)
                                   : std::min({A, B}) + std::min({q.x - x0, x1 - q.x, q.y - y0, y1 - q.y});
        return std::min({depth, q.z, h - q.z}) > m;
    };
}

// The point p (the solid's coordinates) is hidden seen along unit d: the line towards the
// viewer, from the distance from on, enters the body by more than m (m < 0: comes nearer to
// it than -m).
using THidden = std::function<bool(const TVector3D& p, const TVector3D& d, double m, double from)>;

THidden Solid(TInside in) {
    return [in](const TVector3D& p, const TVector3D& d, double m, double from) {
        for (double s = from; s < 6; s += s < 0.01 ? 0.0005 : s < 0.1 ? 0.0025 : 0.01)
            if (in(Vec3DAdd(p, Vec3DScale(d, -s)), m)) return true;
        return false;
    };
}

// The open tube of radius 1 about the Z axis from z = 0 to 1 (a surface): the line of sight
// crosses its wall, more than m inside its rims and dipping inside by more than m (m < 0:
// anywhere within -m of the wall).
THidden Tube() {
    return [](const TVector3D& p, const TVector3D& d, double m, double from) {
        const double ux = -d.x, uy = -d.y, A = ux * ux + uy * uy;
        if (A < 1e-12) return false;
        const double B = 2 * (p.x * ux + p.y * uy), C = p.x * p.x + p.y * p.y - 1;
        const double sm = -B / (2 * A), rmin = std::sqrt(std::max(C + 1 - B * B / (4 * A), 0.0));
        auto onWall = [&](double s) {
            const double z = p.z - s * d.z;
            return s >= from && std::min(z, 1 - z) > m;
        };
        const double disc = B * B - 4 * A * C;
        if (disc >= 0 && 1 - rmin > m)
            for (double s : {(-B - std::sqrt(disc)) / (2 * A), (-B + std::sqrt(disc)) / (2 * A)})
                if (onWall(s)) return true;
        return m < 0 && rmin - 1 < -m && onWall(sm);
    };
}

TMatrix4x4D ViewOf(const TVector3D& d) {
    const TVector3F w = Vec3DNormalizeTo3F(Vec3DNegate(d));
    TVector3F u = Vec3FCross(ZAxis3F, w);
    if (Vec3FLength(u) < 1e-6) u = XAxis3F;
    return MatInverse(MatFromXZ3F(Vec3FNormalize(u), w));
}

struct TBodyCase {
    const char* name;
    TP_3DGeometry* solid;
    THidden hidden;
    std::vector<TVector3D> views;
};

TEST(VisibleEdges, PassesAgreeWithRayCasting) {
    const std::vector<TVector2D> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::vector<TVector2D> ell = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    auto mesh = [](const std::vector<TVector2D>& p, std::size_t fan) {
        auto m = std::make_unique<TPG_Mesh>();
        m->AddMesh(test::Prism(p, 1, fan));
        m->RecognizeTopology();
        return m;
    };
    auto cube = mesh(square, 0), L = mesh(ell, 3);
    auto section = TPG_Polyline::Polygon({{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}}, false);
    // The same section run the other way round.
    auto reversed = TPG_Polyline::Polygon({{1, 0, 1}, {2, 0, 1}, {2, 0, 0}, {1, 0, 0}}, false);
    auto ring = TPG_RevolvedElement::Create2(section.get(), {0, 0, 0}, ZAxis3F, TwoPi, true);
    auto quarter = TPG_RevolvedElement::Create2(section.get(), {0, 0, 0}, ZAxis3F, Pi / 2, true);
    auto ring2 = TPG_RevolvedElement::Create2(reversed.get(), {0, 0, 0}, ZAxis3F, TwoPi, true);
    auto quarter2 = TPG_RevolvedElement::Create2(reversed.get(), {0, 0, 0}, ZAxis3F, Pi / 2, true);
    // Extrusions of a circle (up by 2) and of a half disc, an arc and its chord (up by 1.5,
    // shifted by 0.5 along X).
    auto circle = TPG_ConicCurve::Circle({0, 0, 0}, ZAxis3F, 1, false);
    auto halfDisc = TP_ComplexLinearGeometry::Region();
    {
        TP_LinearGeometry* arc = halfDisc->Adopt(TPG_ConicCurve::Arc({0, 0, 0}, XAxis3F, ZAxis3F, 1, 1, 0, Pi));
        TP_LinearGeometry* chord = halfDisc->Adopt(std::make_unique<TPG_Line>(TVector3D{-1, 0, 0}, TVector3D{1, 0, 0}));
        const std::array<TP_LinearGeometry*, 2> c = {arc, chord};
        halfDisc->AddContour(TContour(c.begin(), c.end()), true);
        halfDisc->Rebuild();
    }
    // A surface: the open tube, a segment turned about the axis.
    auto segment = TPG_Polyline::Polyline({{1, 0, 0}, {1, 0, 1}});
    auto tube = TPG_RevolvedElement::Create2(segment.get(), {0, 0, 0}, ZAxis3F, TwoPi, false);
    auto cylinder = TPG_ExtrudedElement::Create2(circle.get(), {0, 0, 0}, ZAxis3F, XAxis3F, 2, 0, 0, true);
    auto halfCylinder = TPG_ExtrudedElement::Create2(halfDisc.get(), {0, 0, 0}, ZAxis3F, XAxis3F, 1.5, 0.5, 0, true);
    // Base 2 x 1.5, top 1.2 x 0.8 at the height 1.5, shifted by (0.2, -0.1); also seen from
    // above across the corner at (2, 0), the middle of whose patch alone faces the viewer.
    auto transition =
        TPG_TransitionElement::Create1({0, 0, 0}, XAxis3F, ZAxis3F, 2, 1.5, 1.2, 0.8, 1.5, 0.2, -0.1, true);
    // Nearly along the axis, nearly aside, obliquely from above, from below, from behind.
    const std::vector<TVector3D> views = {{0.05, 0.1, -1}, {0.1, 1, -0.05}, {1, 2, -3}, {-0.3, 0.5, 1}, {-2, -1, -0.5}};
    // The rings also from (-1, -1, -1), where lines of sight cross the circles' seam.
    std::vector<TVector3D> ringViews = views;
    ringViews.push_back({-1, -1, -1});
    // With the quarter rings' start and end caps seen exactly face-on.
    std::vector<TVector3D> capsFaceOn = views;
    capsFaceOn.insert(capsFaceOn.end(), {{0, 1, 0}, {1, 0, 0}});
    const std::vector<TBodyCase> bodies = {
        {"mesh cube", cube.get(), Solid(PrismInside(square, 1)), views},
        {"mesh L", L.get(), Solid(PrismInside(ell, 1)), views},
        {"ring", ring.get(), Solid(RingInside()), ringViews},
        {"quarter ring", quarter.get(), Solid(QuarterInside()), capsFaceOn},
        {"ring of the reversed section", ring2.get(), Solid(RingInside()), ringViews},
        {"quarter ring of the reversed section", quarter2.get(), Solid(QuarterInside()), capsFaceOn},
        {"open tube", tube.get(), Tube(), {views[0], views[1], views[2]}},
        {"extruded circle", cylinder.get(), Solid(CylinderInside(2, 0, false)), views},
        {"oblique extrusion of a half disc",
         halfCylinder.get(),
         Solid(CylinderInside(1.5, 0.5, true)),
         {views[0], views[1], views[2], views[3], views[4], {0, 1, 0}, {0, 0, 1}, {0, 0, -1}}},
        {"transition piece",
         transition.get(),
         Solid(TransitionInside(2, 1.5, 1.2, 0.65, 0.6, 0.4, 1.5, 0.001)),
         {views[0], views[1], views[2], views[3], views[4], {0.3, -0.2, -1}}},
    };
    int hidden = 0, seen = 0;
    for (const TBodyCase& b : bodies) {
        SCOPED_TRACE(b.name);
        ASSERT_FALSE(b.solid->IsInvalid());
        int checked = 0;
        for (const TVector3D& v : b.views) {
            SCOPED_TRACE(test::Printed(v));
            const TVector3D d = Vec3DNormalize(v);
            b.solid->CalcVisibleEdges(d, ViewOf(d), 1e-3);
            std::vector<const TPT_Edge*> edges;
            for (int i = 0; i < b.solid->WEdges().Count(); ++i) edges.push_back(b.solid->WEdges()[i]);
            for (const auto& f : b.solid->GFaces())
                for (const auto& s : f->SilEdges) edges.push_back(s.get());
            for (const TPT_Edge* e : edges) {
                // The 0.001 rounds and steps of the transition piece are too short to sample.
                if (e->EType == etSeam || !e->pe || e->GetLength() < 0.01) continue;
                for (int i = 2; i < 39; ++i) {
                    const double t = i / 40.0;
                    const TVector3D p = e->CalcVertex(t);
                    if (Vec3DParallel(Vector3FTo3D(e->CalcTangent(t)), d, 0.05)) continue;
                    const double m = 1e-4;
                    const bool h = b.hidden(p, d, m, 0.0005);
                    // Left out: points next to a change, and lines of sight grazing the body
                    // (entering it by less than m, or passing nearer to it than m; a line of sight
                    // from an outline grazes the body at the start, which is passed over).
                    const double from = e->EType == etSilhouette ? 0.05 : 0.0025;
                    if (b.hidden(p, d, -m, from) != h || b.hidden(p, d, m / 10, 0.0005) != h ||
                        b.hidden(e->CalcVertex(t - 0.03), d, m, 0.0005) != h ||
                        b.hidden(e->CalcVertex(t + 0.03), d, m, 0.0005) != h)
                        continue;
                    (h ? hidden : seen) += 1;
                    ++checked;
                    EXPECT_EQ(e->pe->IsVisiblePart(t, false), !h)
                        << "edge from " << test::Printed(e->CalcVertex(0)) << " to " << test::Printed(e->CalcVertex(1))
                        << " at " << t << " " << test::Printed(p);
                }
            }
        }
        EXPECT_GT(checked, 40);
    }
    EXPECT_GT(hidden, 200);
    EXPECT_GT(seen, 200);
}

}  // namespace
}  // namespace cvp
