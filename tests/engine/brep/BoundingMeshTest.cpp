/*
 * The tests build closed meshes of boxes, tori and raw polygon parts, then check their topology,
 * the inside tests, transformation and intersection. A mesh carries bounding planes, points with
 * edges and faces, and the exact parameters of its kind, and different queries use different parts
 * of these. Intersecting two meshes also leaves crossing records on the edges of both. For that
 * reason the last test builds a fresh pair for each of the two algorithms it compares.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

#include "engine/brep/BoundingMesh.h"
#include "engine/geometry/PG_Polyline.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "tests/support/EngineExpect.h"

namespace cvp {
namespace {

// The box [lo, hi] as the box solid hands it out: corners, the six planes and the mesh of
// two sections of one closed contour.
std::unique_ptr<TBoundingMeshObject> Box(const TVector3D& lo, const TVector3D& hi) {
    auto m = std::make_unique<TBoundingMeshObject>();
    m->BOType = boBox;
    m->BPoints = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                  {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    m->BPNormals = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    // A plane holds the points with N * p + D = 0 and N points outward, so inside values are
    // negative. The low x side has N = (-1, 0, 0) and therefore D = lo.x; the high side has D =
    // -hi.x.
    m->BPDistances = {lo.x, -hi.x, lo.y, -hi.y, lo.z, -hi.z};
    m->BMPoints = m->BPoints;
    m->contours_count = {4};
    // The points and the contour sizes are set first, because the call receives neither of them as
    // an argument.
    m->CreateFaces(4, 2, false, true);
    for (auto& e : m->BMEdges) e->real = true;
    return m;
}

TEST(BoundingMesh, BoxGridTopology) {
    auto b = Box({0, 0, 0}, {2, 3, 4});
    ASSERT_EQ(b->BMFaces.size(), 6u);
    ASSERT_EQ(b->BMEdges.size(), 12u);
    // An edge with a face on both sides is what makes the surface closed.
    for (const auto& e : b->BMEdges) {
        EXPECT_NE(e->lf, nullptr);
        EXPECT_NE(e->rf, nullptr);
    }
    // Every face's plane is one of the box's and points outward.
    const TVector3D centre{1, 1.5, 2};
    for (const auto& f : b->BMFaces) {
        EXPECT_NEAR(Vec3DLength(f->N), 1, 1e-12);
        // The centre is 1, 1.5 or 2 units away from the faces, so an outward plane gives at most
        // -1 there; a flipped normal would give a positive value.
        EXPECT_LT(Vec3DDot(f->N, centre) + f->D, -0.9) << "face " << f->ind;
        for (const TBMEdge* e : f->Contours[0]) {
            EXPECT_NEAR(Vec3DDot(f->N, b->BMPoints[e->spi]) + f->D, 0, 1e-12);
            EXPECT_NEAR(Vec3DDot(f->N, b->BMPoints[e->epi]) + f->D, 0, 1e-12);
        }
    }
    EXPECT_TRUE(b->IsPointInsideGeom(centre));
    EXPECT_FALSE(b->IsPointInsideGeom({1, 1.5, 4.5}));
    EXPECT_FALSE(b->IsPointInsideBPlanes({0, 1, 1}));  // on a plane
    TVector3DArray pts;
    // The segment runs along x at y = 1, z = 1 and meets only the planes x = 0 and x = 2, hence
    // two points.
    EXPECT_TRUE(b->IsLineIntersectBPlanes({-1, 1, 1}, {3, 1, 1}, pts));
    EXPECT_EQ(pts.size(), 2u);
}

TEST(BoundingMesh, ExactInsideTestsByKind) {
    struct Row {
        const char* name;
        TBoundingObjectType type;
        TVector3DArray O, A;
        TDoubleArray p;
        TVector3D P;
        bool inside;
    };
    const TVector3DArray axis{{0, 0, 0}, {0, 0, 10}};
    // The cone rows sit close to the limit: the radius falls from 2 to 1 over the height of 10, so
    // at z = 9.9 it is 1.01, which admits 1.0 and rejects 1.5. In the eccentric cone the centre
    // moves as well: at z = 7 it is at x = 1.4 with radius 1.3, so x = 1.5 is inside.
    const Row rows[] = {
        {"sphere in", boSphere, {{1, 1, 1}}, {}, {1, 2, 1}, {1, 1, 2.5}, true},
        {"sphere out", boSphere, {{1, 1, 1}}, {}, {1, 2, 1}, {1, 1, 3.5}, false},
        // The cone's radius at the point's height, and the ends.
        {"cone near the top", boConic, axis, {}, {2, 1}, {1.5, 0, 9.9}, false},
        {"cone inside", boConic, axis, {}, {2, 1}, {1.0, 0, 9.9}, true},
        {"cone beyond the top", boConic, axis, {}, {2, 1}, {0, 0, 50}, false},
        {"cone below the base", boConic, axis, {}, {2, 1}, {0, 0, -1}, false},
        {"eccentric cone in", boExConic, {{0, 0, 0}, {2, 0, 10}}, {{0, 0, 1}}, {2, 1, 10}, {1.5, 0, 7}, true},
        {"eccentric cone below", boExConic, {{0, 0, 0}, {2, 0, 10}}, {{0, 0, 1}}, {2, 1, 10}, {0, 0, -3}, false},
        // A quarter torus from X towards Y: the sector by the angle about the axis.
        {"torus in the sector", boTorus, {{0, 0, 0}}, {{1, 0, 0}, {0, 0, 1}}, {10, 1, Pi / 2}, {7.07, 7.07, 0}, true},
        {"torus behind the start", boTorus, {{0, 0, 0}}, {{1, 0, 0}, {0, 0, 1}}, {10, 1, Pi / 2}, {0, -10, 0}, false},
        {"torus opposite", boTorus, {{0, 0, 0}}, {{1, 0, 0}, {0, 0, 1}}, {10, 1, Pi / 2}, {-10, 0, 0}, false},
        {"half torus", boTorus, {{0, 0, 0}}, {{1, 0, 0}, {0, 0, 1}}, {10, 1, Pi}, {0, -10, 0}, false},
        {"full torus", boTorus, {{0, 0, 0}}, {{1, 0, 0}, {0, 0, 1}}, {10, 1, TwoPi}, {0, -10, 0.5}, true},
        {"torus tube miss", boTorus, {{0, 0, 0}}, {{1, 0, 0}, {0, 0, 1}}, {10, 1, TwoPi}, {10, 0, 1.5}, false},
    };
    // For the torus rows both the tube and the sector count. (7.07, 7.07, 0) is about 10 from the
    // axis at 45 degrees, within the quarter turn, while (0, -10, 0) lies on the ring at 270
    // degrees, which only the full turn covers.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The mesh gets no points, planes or faces, so the answer has to come from the kind and
        // its parameters alone.
        TBoundingMeshObject m;
        m.BOType = r.type;
        m.ObjPoints = r.O;
        m.ObjAxes = r.A;
        m.ObjParameters = r.p;
        EXPECT_EQ(m.IsPointInsideGeom(r.P), r.inside);
    }
    // Unlike the rows above, the ring also gets the planes and faces of a box around it. (2.1,
    // 2.1) is about 2.97 from the axis, between 2 and 4, and at 45 degrees; its opposite fails by
    // angle, and (1, 1) by its distance of 1.41.
    auto ring = Box({-5, -5, -1}, {5, 5, 1});
    ring->BOType = boRing;
    ring->ObjPoints = {{0, 0, 0}};
    ring->ObjAxes = {{1, 0, 0}, {0, 0, 1}};
    ring->ObjParameters = {2, 4, Pi / 2};
    EXPECT_TRUE(ring->IsPointInsideGeom({2.1, 2.1, 0}));
    EXPECT_FALSE(ring->IsPointInsideGeom({-2.1, -2.1, 0}));
    EXPECT_FALSE(ring->IsPointInsideGeom({1, 1, 0}));
}

TEST(BoundingMesh, TransformKeepsPlanesForScalingMatrices) {
    auto b = Box({0, 0, 0}, {1, 1, 1});
    // Points multiply as rows, with the translation in the last four numbers: (1, 1, 1) goes to (2
    // + 5, 3, 1) = (7, 3, 1).
    const TMatrix4x4D M{{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1}};  // scale, then move
    b->Transform(M);
    // Now [5, 7] x [0, 3] x [0, 1].
    EXPECT_TRUE(b->IsPointInsideBPlanes({6.9, 2.9, 0.5}));
    EXPECT_FALSE(b->IsPointInsideBPlanes({7.1, 1, 0.5}));
    EXPECT_TRUE(b->IsPointInsideGeom({5.1, 0.1, 0.9}));
    EXPECT_FALSE(b->IsPointInsideGeom({5.1, 3.1, 0.9}));
    // The scale differs between the axes, so the normals have to come out at unit length again for
    // plane values to remain distances.
    for (const auto& f : b->BMFaces) EXPECT_NEAR(Vec3DLength(f->N), 1, 1e-12);
}

TEST(BoundingMesh, IntersectionOfTwoBoxes) {
    auto a = Box({0, 0, 0}, {2, 2, 2});
    auto apart = Box({3, 0, 0}, {4, 1, 1});
    EXPECT_EQ(a->CalcIntersection(*apart, false).Status, boisOutside);
    auto inner = Box({0.5, 0.5, 0.5}, {1, 1, 1});
    const TBOIntersection in = a->CalcIntersection(*inner, false);
    // A box wholly within the other one crosses no wall, so the status tells the whole result and
    // there are no contours.
    EXPECT_EQ(in.Status, boisInside);
    EXPECT_EQ(in.ccount, 0);

    // A box through one wall: the contour is the rectangle where b's sides cross x = 2.
    auto b = Box({1, 0.5, 0.5}, {3, 1.5, 1.5});
    const TBOIntersection r = a->CalcIntersection(*b, false);
    EXPECT_EQ(r.Status, boisIntersect);
    ASSERT_EQ(r.ccount, 1);
    ASSERT_EQ(r.fcontours.size(), 1u);
    const auto& c = r.fcontours[0];
    ASSERT_EQ(c.size(), 4u);
    // A contour holds indices into IPoints, not the points themselves.
    for (std::uint32_t i : c) {
        const TVector3D& p = r.IPoints[i];
        EXPECT_NEAR(p.x, 2, 1e-9);
        EXPECT_TRUE(std::fabs(p.y - 0.5) < 1e-9 || std::fabs(p.y - 1.5) < 1e-9);
        EXPECT_TRUE(std::fabs(p.z - 0.5) < 1e-9 || std::fabs(p.z - 1.5) < 1e-9);
    }
    // Consecutive points share a side of b.
    for (std::size_t k = 0; k < c.size(); ++k) {
        const TVector3D &p = r.IPoints[c[k]], &q = r.IPoints[c[(k + 1) % c.size()]];
        EXPECT_TRUE(std::fabs(p.y - q.y) < 1e-9 || std::fabs(p.z - q.z) < 1e-9);
        // The true side length is 1, so this also rules out repeated points, which the test for a
        // shared side would accept.
        EXPECT_GT(Vec3DDistance(p, q), 0.5);
    }
    // The boxes only: the status alone.
    auto b2 = Box({1, 0.5, 0.5}, {3, 1.5, 1.5});
    const TBOIntersection s = a->CalcIntersection(*b2, true);
    EXPECT_EQ(s.Status, boisIntersect);
    EXPECT_EQ(s.ipcount, 0);
}

TEST(BoundingMesh, BoxClippedByBox) {
    auto a = Box({0, 0, 0}, {2, 2, 2});
    auto b = Box({1, 0.5, 0.5}, {3, 1.5, 1.5});
    std::vector<std::unique_ptr<TP_LinearGeometry>> out;
    // Of the six faces of b, the one at x = 3 lies outside a and is dropped; the other five
    // remain, and their x stays between 1 and 2.
    EXPECT_EQ(a->CalcIntersection2(*b, out), boisIntersect);
    // b's faces within a: its two long sides, its inner end and the two ends cut at x = 2.
    ASSERT_EQ(out.size(), 5u);
    for (const auto& g : out) {
        EXPECT_TRUE(g->Closed());
        ASSERT_GE(g->Vertices().size(), 4u);
        for (const TVector3D& p : g->Vertices()) {
            EXPECT_LE(p.x, 2 + 1e-9);
            EXPECT_GE(p.x, 1 - 1e-9);
        }
    }
    // Emptied first, so that the last check speaks of the second call alone.
    out.clear();
    auto far = Box({5, 5, 5}, {6, 6, 6});
    EXPECT_EQ(a->CalcIntersection2(*far, out), boisOutside);
    EXPECT_TRUE(out.empty());
}

TEST(BoundingMesh, FacesFromPolygonMeshes) {
    // A unit cube of twelve triangles (given with three index entries per corner): each
    // pair of one plane becomes one face.
    TBMMeshPart cube;
    // The bits of i are the coordinates x, y and z: vertex 5 is (1, 0, 1).
    for (int i = 0; i < 8; ++i)
        cube.Vertices.insert(cube.Vertices.end(),
                             {static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1), static_cast<float>(i >> 2)});
    const std::uint32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                       {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    // Each corner takes three entries with the vertex index in the middle. The 9s around it name
    // no vertex of the eight, so reading the wrong entry could not give a correct cube.
    cube.SimpleIndex = false;
    cube.CC = 3;
    for (const auto& q : quads)
        for (std::uint32_t v : {q[0], q[1], q[2], q[0], q[2], q[3]}) cube.Indexes.insert(cube.Indexes.end(), {9, v, 9});
    TBoundingMeshObject m;
    m.CreateFacesFromMesh(cube);
    EXPECT_EQ(m.BMPoints.size(), 8u);
    ASSERT_EQ(m.BMFaces.size(), 6u);
    // Twelve triangles have 18 edges; the six diagonals lie between triangles of one plane and
    // vanish in the merge, which leaves 12.
    EXPECT_EQ(m.BMEdges.size(), 12u);
    for (const auto& e : m.BMEdges) {
        EXPECT_NE(e->lf, nullptr);
        EXPECT_NE(e->rf, nullptr);
    }
    for (const auto& f : m.BMFaces) {
        ASSERT_EQ(f->Contours.size(), 1u);
        EXPECT_EQ(f->Contours[0].size(), 4u);
        EXPECT_LT(Vec3DDot(f->N, {0.5, 0.5, 0.5}) + f->D, 0);  // outward
    }
    m.BOType = boBox;
    EXPECT_TRUE(m.IsPointInsideGeom({0.5, 0.5, 0.5}));
    EXPECT_FALSE(m.IsPointInsideGeom({0.5, 0.5, 1.5}));

    // A flat 3 x 3 grid of quadrilaterals without its middle: one face with a hole.
    TBMMeshPart ring;
    ring.QuadMode = true;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) ring.Vertices.insert(ring.Vertices.end(), {float(x), float(y), 0});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            if (x == 1 && y == 1) continue;
            // The number of the cell's lower left vertex in rows of four: cell x = 2, y = 0 gives
            // the corners 2, 3, 7, 6.
            const std::uint32_t a = static_cast<std::uint32_t>(y * 4 + x);
            ring.Indexes.insert(ring.Indexes.end(), {a, a + 1, a + 5, a + 4});
        }
    ring.Indexes.insert(ring.Indexes.end(), {0, 1, 99, 4});  // an index outside the part: left out
    TBoundingMeshObject r;
    r.CreateFacesFromMesh(ring);
    ASSERT_EQ(r.BMFaces.size(), 1u);
    const TBMFace& f = *r.BMFaces[0];
    ASSERT_EQ(f.Contours.size(), 2u);
    // The outer boundary has 4 * 3 = 12 unit edges and the hole 4. Collinear edges are not joined,
    // and the test does not fix which contour comes first.
    EXPECT_EQ(f.Contours[0].size() + f.Contours[1].size(), 16u);
    EXPECT_EQ(std::min(f.Contours[0].size(), f.Contours[1].size()), 4u);
    EXPECT_EQ(r.BMEdges.size(), 16u);
}

// A torus mesh (ring R, tube r) of S sections of n points, moved by M, as the torus hands
// it out: box corners and planes around it, quadrilaterals between the sections.
std::unique_ptr<TBoundingMeshObject> TorusMesh(double R, double r, int S, int n, const TMatrix4x4D& M) {
    auto m = std::make_unique<TBoundingMeshObject>();
    m->BOType = boTorus;
    const double e = R + r;
    m->BPoints = {{-e, -e, -r}, {e, -e, -r}, {e, e, -r}, {-e, e, -r}, {-e, -e, r}, {e, -e, r}, {e, e, r}, {-e, e, r}};
    m->BPNormals = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    m->BPDistances = {-e, -e, -e, -e, -r, -r};
    m->ObjPoints = {{0, 0, 0}};
    m->ObjAxes = {{1, 0, 0}, {0, 0, 1}};
    m->ObjParameters = {R, r, TwoPi};
    for (int s = 0; s < S; ++s) {
        // The angle stops one step short of the full turn, so the first section is not repeated at
        // the end; the same holds for the points round the tube.
        const double a = TwoPi * s / S;
        for (int j = 0; j < n; ++j) {
            const double b = TwoPi * j / n, q = R + r * std::cos(b);
            m->BMPoints.push_back({q * std::cos(a), q * std::sin(a), r * std::sin(b)});
        }
    }
    m->contours_count = {n};
    m->CreateFaces(4, S, true, true);
    // Everything is laid out about the origin and moved as a whole at the end, so the points and
    // the bounding planes stay in step.
    m->Transform(M);
    return m;
}

// Everything an intersection leaves: the result and the crossing records on both meshes.
struct Outcome {
    TBOIntersection r;
    // One list per edge, those of the first mesh before those of the second, including empty lists
    // for edges without a crossing.
    std::vector<std::vector<std::array<std::int64_t, 4>>> records;
};

Outcome Intersect(TBoundingMeshObject& a, TBoundingMeshObject& b, bool indexed) {
    Outcome o;
    o.r = a.CalcIntersection(b, false, indexed);
    for (TBoundingMeshObject* m : {&a, &b})
        for (const auto& e : m->BMEdges) {
            o.records.emplace_back();
            // Faces are stored by index, with -1 for none, because the two runs work on separate
            // meshes whose pointers could never be equal.
            for (const TBMIntersection& x : e->ia)
                o.records.back().push_back({x.PIndex, x.f ? x.f->ind : -1, x.f2 ? x.f2->ind : -1, x.lf_proc});
        }
    return o;
}

TEST(BoundingMesh, IndexedIntersectionEqualsThePlainPairing) {
    // A fixed seed makes a failing round repeatable.
    std::mt19937 g(20261216);
    std::uniform_real_distribution<double> u(-1, 1);
    int crossed = 0;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        // Two tori of random size and resolution, the second turned and moved across the first;
        // every third pair a box against a torus.
        const double R1 = 3 + u(g), r1 = 0.6 + 0.3 * u(g), R2 = 3 + u(g), r2 = 0.6 + 0.3 * u(g);
        // The draw lies in [-1, 1), so a torus gets 24 to 55 sections of 8 to 19 points.
        const int S1 = 24 + static_cast<int>(16 * (u(g) + 1)), n1 = 8 + static_cast<int>(6 * (u(g) + 1));
        const int S2 = 24 + static_cast<int>(16 * (u(g) + 1)), n2 = 8 + static_cast<int>(6 * (u(g) + 1));
        const TMatrix4x4D M = MatMultiply(MatTranslation({2.5 * u(g), 2.5 * u(g), 0.8 * u(g)}),
                                          MatRotation(Vec3DNormalize({u(g), u(g), u(g)}), Pi * u(g)));
        auto make = [&](bool second) {
            if (round % 3 == 2 && second) {
                const TVector3D c{2 * u(g), 2 * u(g), 0.5 * u(g)};
                return Box(Vec3DAdd(c, {-2, -1, -0.5}), Vec3DAdd(c, {2, 1, 0.5}));
            }
            return second ? TorusMesh(R2, r2, S2, n2, M) : TorusMesh(R1, r1, S1, n1, IdentityMatrix);
        };
        // Making a box draws random numbers, so the generator is rewound before the second pair;
        // otherwise the two runs would get different boxes. Both makings consume the same amount,
        // and the next round goes on from there.
        const auto state = g;
        auto a1 = make(false), b1 = make(true);
        g = state;
        auto a2 = make(false), b2 = make(true);
        const Outcome plain = Intersect(*a1, *b1, false), fast = Intersect(*a2, *b2, true);
        EXPECT_EQ(fast.r.Status, plain.r.Status);
        // Points are compared exactly, without a tolerance: the indexed search may only skip pairs
        // that do not meet, and must keep the order and the arithmetic of the plain one.
        EXPECT_EQ(fast.r.IPoints, plain.r.IPoints);
        EXPECT_EQ(fast.r.fcontours, plain.r.fcontours);
        EXPECT_EQ(fast.r.ccount, plain.r.ccount);
        EXPECT_EQ(fast.records, plain.records);
        crossed += plain.r.ipcount > 0 ? 1 : 0;
    }
    // More than half of the 24 rounds must really cross, or the comparisons above would mostly
    // match empty results.
    EXPECT_GT(crossed, 12);
}

}  // namespace
}  // namespace cvp
