// Bounding-mesh point tests (the exact torus test and the mesh parity test) beside the
// six box planes; the intersection of two overlapping torus meshes of 10 000 triangles
// each beside a brute-force loop of every edge against every face, and of two of 20 000
// quadrilaterals with and without the face grid; and rays against a
// torus face by surface patches beside a plain ray-triangle loop over its tessellation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include "engine/brep/BoundingMesh.h"
#include "engine/brep/PT_RevolvedSurface.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_ConicCurve.h"

namespace {

using namespace cvp;

// The analytic torus, the meshes and the revolved face share these radii: the outer radius is 5 +
// 1 = 6, the hole radius 5 - 1 = 4, and z runs from -1 to 1.
constexpr double RingR = 5, TubeR = 1;

// A torus bounding mesh of S sections of n points (S * n quadrilaterals), moved by M.
std::unique_ptr<TBoundingMeshObject> TorusMesh(int S, int n, const TMatrix4x4D& M, TBoundingObjectType type) {
    auto m = std::make_unique<TBoundingMeshObject>();
    m->BOType = type;
    const double e = RingR + TubeR;
    m->BPoints = {{-e, -e, -TubeR}, {e, -e, -TubeR}, {e, e, -TubeR}, {-e, e, -TubeR},
                  {-e, -e, TubeR},  {e, -e, TubeR},  {e, e, TubeR},  {-e, e, TubeR}};
    // The normals point out of the box and pair by index with the distances below, with N * p + d
    // = 0 on a plane. For the side x = 6 the normal (1, 0, 0) goes with -6, so the centre gives -6
    // and a point outside gives a positive value.
    m->BPNormals = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    m->BPDistances = {-e, -e, -e, -e, -TubeR, -TubeR};
    m->ObjPoints = {{0, 0, 0}};
    m->ObjAxes = {{1, 0, 0}, {0, 0, 1}};
    m->ObjParameters = {RingR, TubeR, TwoPi};
    // Points go in section by section, so point j of section s has index s * n + j. Both angles
    // stop one step short of a full turn, which keeps the closing section and the closing point
    // from being stored twice.
    for (int s = 0; s < S; ++s) {
        const double a = TwoPi * s / S;
        for (int j = 0; j < n; ++j) {
            const double b = TwoPi * j / n, r = RingR + TubeR * std::cos(b);
            // At b = 0 the point is on the outer rim (r = 6, z = 0), at b = Pi on the inner one (r
            // = 4, z = 0).
            m->BMPoints.push_back({r * std::cos(a), r * std::sin(a), TubeR * std::sin(b)});
        }
    }
    // The faces are made from the points and this contour size, so both must be in place before
    // CreateFaces. The move comes last because everything above is given in the torus's own
    // coordinates.
    m->contours_count = {n};
    m->CreateFaces(4, S, true, true);
    m->Transform(M);
    return m;
}

// The z values are scaled by TubeR / e so that the points fill the flat bounding box rather than a
// cube: with e = 6 a draw of 3 becomes z = 0.5. The same seed gives the same points, and a smaller
// count gives the first ones of a longer run.
TVector3DArray RandomPoints(int count, double e, unsigned seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> d(-e, e);
    TVector3DArray p;
    for (int i = 0; i < count; ++i) p.push_back({d(g), d(g), d(g) * TubeR / e});
    return p;
}

void BM_PointBoxPlanes(benchmark::State& state) {
    auto m = TorusMesh(100, 50, IdentityMatrix, boTorus);
    const TVector3DArray pts = RandomPoints(1000, RingR + TubeR, 1);
    for (auto _ : state)
        for (const TVector3D& p : pts) benchmark::DoNotOptimize(m->IsPointInsideBPlanes(p));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pts.size()));
}
BENCHMARK(BM_PointBoxPlanes);

// The mesh and the points equal those of the box plane benchmark, so the two times differ by the
// test alone.
void BM_PointExactTorus(benchmark::State& state) {
    auto m = TorusMesh(100, 50, IdentityMatrix, boTorus);
    const TVector3DArray pts = RandomPoints(1000, RingR + TubeR, 1);
    for (auto _ : state)
        for (const TVector3D& p : pts) benchmark::DoNotOptimize(m->IsPointInsideGeom(p));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pts.size()));
}
BENCHMARK(BM_PointExactTorus);

void BM_PointMeshParity(benchmark::State& state) {
    const int S = static_cast<int>(state.range(0));
    // Half as many points as sections: 20 gives 200 quadrilaterals, 100 gives 5000.
    auto m = TorusMesh(S, S / 2, IdentityMatrix, boMesh);
    const TVector3DArray pts = RandomPoints(100, RingR + TubeR, 1);
    for (auto _ : state)
        for (const TVector3D& p : pts) benchmark::DoNotOptimize(m->IsPointInsideGeom(p));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pts.size()));
}
BENCHMARK(BM_PointMeshParity)->Arg(20)->Arg(100);

// The second torus moved across the first, so that their tubes cross in two places.
TMatrix4x4D Linked() { return MatTranslation({3, 0, 0.3}); }

// Two linked torus meshes of S sections of S / 2 points (S * S / 2 quadrilaterals each),
// every edge paired with every face (indexed 0) or with the faces the grid finds near it (1).
void BM_MeshMeshIntersection(benchmark::State& state) {
    const int S = static_cast<int>(state.range(0));
    const bool indexed = state.range(1) != 0;
    auto a = TorusMesh(S, S / 2, IdentityMatrix, boTorus);
    auto b = TorusMesh(S, S / 2, Linked(), boTorus);
    int64_t points = 0;
    for (auto _ : state) {
        // The edges' ia lists are emptied outside the timed part, so that no pass starts with
        // entries left by the one before.
        state.PauseTiming();
        for (auto* m : {a.get(), b.get()})
            for (auto& e : m->BMEdges) e->ia.clear();
        state.ResumeTiming();
        const TBOIntersection r = a->CalcIntersection(*b, false, indexed);
        points = r.ipcount;
        benchmark::DoNotOptimize(r.ccount);
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_MeshMeshIntersection)->Args({100, 1})->Unit(benchmark::kMillisecond);
// 200 sections of 100 points make 20 000 faces and 40 000 edges per mesh. Without the grid that is
// 1.6 billion edge and face pairs per pass over both directions, hence the fixed two iterations.
BENCHMARK(BM_MeshMeshIntersection)->Args({200, 0})->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshMeshIntersection)->Args({200, 1})->Unit(benchmark::kMillisecond);

// Every edge of each mesh against every face of the other: plane crossing and the
// quadrilateral's four sides.
void BM_MeshMeshBruteForce(benchmark::State& state) {
    auto a = TorusMesh(100, 50, IdentityMatrix, boTorus);
    auto b = TorusMesh(100, 50, Linked(), boTorus);
    int64_t points = 0;
    // Crossing points lie on the edges of either mesh, so this runs once in each direction.
    auto run = [&](const TBoundingMeshObject& edges, const TBoundingMeshObject& faces) {
        for (const auto& e : edges.BMEdges) {
            const TVector3D& S = edges.BMPoints[e->spi];
            const TVector3D& E = edges.BMPoints[e->epi];
            for (const auto& f : faces.BMFaces) {
                TVector3D X;
                if (!IntersectSegmentPlane(faces.BMPoints[f->FP], f->N, S, E, X)) continue;
                bool in = true;
                for (const TBMEdge* g : f->Contours[0]) {
                    // Two faces share an edge, and it runs from spi to epi only for its lf face.
                    // Swapping the ends for the other face keeps the walk round the contour in one
                    // direction, which the sign test below relies on.
                    const bool fwd = g->lf == f.get();
                    const TVector3D& p = faces.BMPoints[fwd ? g->spi : g->epi];
                    const TVector3D& q = faces.BMPoints[fwd ? g->epi : g->spi];
                    // A negative value puts X on the outer side of p-q. With N = (0, 0, 1), a side
                    // along (1, 0, 0) and X at (0.5, -1, 0) from p, the cross product has z = -1
                    // and X is out. A point exactly on a side gives 0 and stays in. Testing the
                    // sides one by one works for convex faces only.
                    if (Vec3DDot(f->N, Vec3DCross(Vector3DFromTo(p, q), Vector3DFromTo(p, X))) < 0) {
                        in = false;
                        break;
                    }
                }
                points += in ? 1 : 0;
            }
        }
    };
    for (auto _ : state) {
        points = 0;
        run(*b, *a);
        run(*a, *b);
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_MeshMeshBruteForce)->Unit(benchmark::kMillisecond);

// A full torus face as the torus solid builds it.
struct TorusFace {
    // Members are destroyed in reverse order: the face goes first, then the edge list, then the
    // curves its edges were made from. Keep the declarations in this order.
    TVector3D origin{0, 0, 0};
    TVector3F z = ZAxis3F, x = XAxis3F;
    std::unique_ptr<TPG_ConicCurve> tube, path;
    TPT_EdgeList edges;
    std::unique_ptr<TPT_RevolvedSurface> face;
    TorusFace() {
        tube = TPG_ConicCurve::Circle({RingR, 0, 0}, YAxis3F, TubeR, false);
        // The path is the circle that the tube's start point draws around the z axis, so the tube
        // must exist first.
        path = TPG_ConicCurve::ByPointRotation(tube->GetStartPoint(), ZeroVector3D, z, TwoPi);
        TPT_WEdge* v = edges.NewWEdge(tube.get(), 0);
        v->EType = etSeam;
        TPT_WEdge* u = edges.NewWEdge(path.get(), 0);
        u->EType = etSeam;
        // A full torus closes on itself in both directions, so each seam edge is passed twice,
        // once for either side of the face.
        face = std::make_unique<TPT_RevolvedSurface>(v, v, u, u, &origin, &z, &x, TwoPi);
    }
};

struct Ray {
    TVector3D P, D;
};

std::vector<Ray> RandomRays(int count) {
    std::mt19937 g(7);
    std::uniform_real_distribution<double> d(-1, 1);
    std::vector<Ray> rays;
    for (int i = 0; i < count; ++i) {
        // Rays start at z between 2 and 4, above the torus, and aim at points with z within 0.5 of
        // the middle plane. Start and target are thus at least 1.5 apart and the direction can be
        // normalized. Some rays may pass through the hole.
        const TVector3D P{8 * d(g), 8 * d(g), 3 + d(g)};
        const TVector3D T{4 * d(g), 4 * d(g), 0.5 * d(g)};
        rays.push_back({P, Vec3DNormalize(Vector3DFromTo(P, T))});
    }
    return rays;
}

void BM_RayPatches(benchmark::State& state) {
    TorusFace t;
    const std::vector<Ray> rays = RandomRays(64);
    int64_t hits = 0;
    for (auto _ : state) {
        // Reset in each pass, so the counter reports the hits of one pass over the rays.
        hits = 0;
        for (const Ray& r : rays) {
            TRaySurfaceIntersection R;
            t.face->IntersectRay(R, r.P, r.D, false, false);
            hits += R.ICount;
        }
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rays.size()));
}
BENCHMARK(BM_RayPatches);

// Moller-Trumbore over the triangles of the face's tessellation at the chord tolerance
// of the patches (0.01).
void BM_RayTessellation(benchmark::State& state) {
    TorusFace t;
    int rows = 0, points = 0;
    const TVector3DArray v =
        t.face->CalcVertices(LooseTolerance, MinTessellationAngle, MaxTessellationAngle, true, rows, points);
    std::vector<std::array<TVector3D, 3>> tris;
    for (int l = 0; l < rows; ++l)
        for (int i = 0; i + 1 < points; ++i) {
            // The last row is joined to the first: with 8 rows, row 7 pairs with row 0. Points
            // within a row are joined to their neighbours only, which gives rows * (points - 1) *
            // 2 triangles.
            const int l2 = (l + 1) % rows;
            const TVector3D& a = v[l * points + i];
            const TVector3D& b = v[l * points + i + 1];
            const TVector3D& c = v[l2 * points + i + 1];
            const TVector3D& d = v[l2 * points + i];
            tris.push_back({a, b, c});
            tris.push_back({a, c, d});
        }
    const std::vector<Ray> rays = RandomRays(64);
    int64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Ray& r : rays)
            for (const auto& tr : tris) {
                const TVector3D e1 = Vector3DFromTo(tr[0], tr[1]), e2 = Vector3DFromTo(tr[0], tr[2]);
                const TVector3D p = Vec3DCross(r.D, e2);
                const double det = Vec3DDot(e1, p);
                // A determinant near zero means the ray runs parallel to the triangle's plane, and
                // the divisions below would blow up.
                if (std::fabs(det) < 1e-12) continue;
                const TVector3D s = Vector3DFromTo(tr[0], r.P);
                const double u = Vec3DDot(s, p) / det;
                if (u < 0 || u > 1) continue;
                const TVector3D q = Vec3DCross(s, e1);
                const double w = Vec3DDot(r.D, q) / det;
                if (w < 0 || u + w > 1) continue;
                // The quotient is the distance along the ray, so crossings behind its start are
                // not counted.
                hits += Vec3DDot(e2, q) / det > 0 ? 1 : 0;
            }
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["triangles"] = static_cast<double>(tris.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rays.size()));
}
BENCHMARK(BM_RayTessellation);

}  // namespace
