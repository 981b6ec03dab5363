// Torus and elbow: fitting into corners, boundary, measures and shells, the inside test,
// the bounding prism over every range of sweeps, polyface meshes and the shared render
// arrays with their keys, sharing and index ranges (32-bit indices for a full ring).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/brep/PT_RevolvedSurface.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/solids/PG_Torus.h"
#include "platform/gl/GLRecorder.h"
#include "tests/support/EngineExpect.h"

#include "tests/engine/solids/MeshParts.h"

namespace cvp {
namespace {

using test::Near;

// The sweep starts on +X and turns about +Z towards +Y, with the centre at the origin. r1 is the
// radius of the ring, r2 that of the tube and a the sweep in radians.
std::unique_ptr<TPG_Torus> Ring(double r1, double r2, double a, bool solid = true) {
    return TPG_Torus::Torus({0, 0, 0}, ZAxis3F, XAxis3F, r1, r2, a, solid);
}

using test::MaxIndex;

TEST(Torus, FitsIntoCorners) {
    // The corner is at the origin and the next two arguments are points on its legs. The elbow
    // touches each leg at 2 * tan(45 degrees) = 2 from the corner, which puts its centre at (2, 2,
    // 0).
    auto t = TPG_Torus::FitToCorner2({0, 0, 0}, {10, 0, 0}, {0, 10, 0}, 2, 0.5, true);
    EXPECT_NEAR(t->Angle(), Pi / 2, 1e-12);
    // The X axis points from the centre to the start on the first leg, and the sweep must turn
    // from there to the second leg. That is clockwise seen from above, hence an axis along -Z.
    EXPECT_TRUE(Near(t->Z_Axe(), TVector3F{0, 0, -1}, 1e-6));
    EXPECT_TRUE(Near(t->Y_Axe(), TVector3F{-1, 0, 0}, 1e-6));
    EXPECT_TRUE(Near(t->X_Axe(), TVector3F{0, -1, 0}, 1e-6));
    EXPECT_TRUE(Near(t->Origin(), TVector3D{2, 2, 0}, 1e-9));
    EXPECT_TRUE(Near(t->StartPoint(), TVector3D{2, 0, 0}, 1e-6));
    EXPECT_TRUE(Near(t->EndPoint(), TVector3D{0, 2, 0}, 1e-6));

    const TVector3D a2{-0.5, std::sqrt(0.75), 0};
    // This variant takes directions of the legs instead of points. The legs stand 120 degrees
    // apart, so the pipe bends by the remaining 60, and the tangent points lie 3 * tan(30 degrees)
    // = 1.73 from the corner.
    auto u = TPG_Torus::FitToCorner1({1, 1, 1}, {1, 0, 0}, a2, 3, 0.5, true);
    EXPECT_NEAR(u->Angle(), Pi / 3, 1e-9);
    const double dist = 3 * std::tan(Pi / 6);
    EXPECT_TRUE(Near(u->StartPoint(), TVector3D{1 + dist, 1, 1}, 1e-6));
    EXPECT_TRUE(Near(u->EndPoint(), Vec3DAdd({1, 1, 1}, Vec3DScale(a2, dist)), 1e-6));
}

TEST(Torus, BoundaryOfRingAndElbow) {
    auto r = Ring(2, 0.5, 1);
    // SetAngle turns a value beyond a full turn in either direction into exactly TwoPi. The
    // factory does not: a sweep of 7 given to Ring stays invalid, as the validity table below
    // shows.
    r->SetAngle(-7);
    EXPECT_EQ(r->Angle(), TwoPi);
    EXPECT_EQ(r->GEdges().size(), 2u);
    // A full turn has no end sections, so even a solid ring gets the tube face alone.
    ASSERT_EQ(r->GFaces().size(), 1u);
    const auto* tube = dynamic_cast<const TPT_RevolvedSurface*>(r->GFaces()[0].get());
    ASSERT_NE(tube, nullptr);
    EXPECT_EQ(tube->V0, tube->V1);
    EXPECT_EQ(tube->V0->EdgeType(), etSeam);

    auto e = Ring(2, 0.5, Pi / 2);
    EXPECT_EQ(e->GEdges().size(), 3u);
    EXPECT_EQ(e->GFaces().size(), 3u);
    // This edge bounds the end section at 90 degrees, and its parameter 0 is the point nearest the
    // axis of the ring, 2 - 0.5 = 1.5 along +Y.
    EXPECT_TRUE(Near(e->GEdges()[1]->PointAtParameter(0), TVector3D{0, 1.5, 0}, 1e-6));
    EXPECT_EQ(Ring(2, 0.5, Pi / 2, false)->GFaces().size(), 1u);
}

TEST(Torus, MeasuresAndShells) {
    auto r = Ring(2, 0.5, TwoPi);
    // The area is 4 Pi^2 * R * r and the volume 2 Pi^2 * R * r^2. With R = 2 and r = 0.5 they come
    // to 4 Pi^2 and Pi^2.
    EXPECT_NEAR(r->GetArea(false), 4 * Pi * Pi, 1e-9);
    EXPECT_NEAR(r->CalcVolume(0, false), Pi * Pi, 1e-9);
    // The outer shell thickens the tube from 0.5 to 0.6, so 0.36 is the new radius squared, and
    // the body itself is taken off.
    EXPECT_NEAR(r->CalcVolume(0.1, false), Pi * 2 * 0.36 * TwoPi - Pi * Pi, 1e-9);
    auto e = Ring(2, 0.5, Pi / 2);
    // Passing true leaves out the two end discs, each of area Pi * 0.25.
    EXPECT_NEAR(e->GetArea(false) - e->GetArea(true), TwoPi * 0.25, 1e-9);
    const double V = Pi * 2 * 0.25 * (Pi / 2);
    // An inner shell also closes the ends: the hollow has tube radius 0.4, and two discs of that
    // radius and thickness 0.1 are added back. In numbers 2.467 - 1.579 + 0.101 = 0.989.
    EXPECT_NEAR(e->CalcVolume(-0.1, false), V - Pi * 2 * 0.16 * (Pi / 2) + TwoPi * 0.16 * 0.1, 1e-9);
    // The tube face's own area agrees with the closed form.
    EXPECT_NEAR(e->GFaces().back()->GetArea(), e->GetArea(true), 1e-3);
}

TEST(Torus, ValiditySweepsAndRadii) {
    struct Row {
        const char* name;
        double r1, r2, a;
        bool valid;
    };
    // A tube wider than its ring is accepted although the surface then crosses itself. Rejected
    // are a sweep or tube that is practically zero, a sweep past 6.283 and NaN.
    const Row rows[] = {{"elbow", 2, 0.5, 1, true},        {"tube wider than the ring", 1, 2, 1, true},
                        {"no sweep", 2, 0.5, 5e-8, false}, {"more than a turn", 2, 0.5, 7, false},
                        {"no tube", 2, 0, 1, false},       {"not a number", std::nan(""), 0.5, 1, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The factory returns an object for bad values too, so callers must ask IsInvalid and
        // cannot rely on a null pointer.
        auto t = Ring(r.r1, r.r2, r.a);
        EXPECT_EQ(t->IsInvalid(), !r.valid);
        if (!r.valid) {
            EXPECT_TRUE(t->GFaces().empty());
            EXPECT_EQ(t->CalcVolume(0.1, false), 0);
            TVOManager pool;
            EXPECT_EQ(t->PrepareRenderMesh(pool, 32, 0, 0, 0, false), nullptr);
        }
    }
}

TEST(Torus, InsideTestFollowsTubeAndSweep) {
    auto e = TPG_Torus::Torus({5, 0, 0}, XAxis3F, YAxis3F, 2, 0.5, Pi / 2, true);  // Z along model X
    const TVector3D X = Vector3FTo3D(e->X_Axe()), Y = Vector3FTo3D(e->Y_Axe());
    // Builds a model point from the sweep angle, the distance from the axis and the height along
    // it. The axis is model X here, so the height is added to the 5 of the origin.
    auto at = [&](double ang, double r, double z) {
        return Vec3DAdd(Vec3DAdd({5 + z, 0, 0}, Vec3DScale(X, r * std::cos(ang))), Vec3DScale(Y, r * std::sin(ang)));
    };
    EXPECT_TRUE(e->IsPointInside(at(Pi / 4, 2, 0)));
    // Measured from the middle of the tube, 0.4 outwards and 0.2 up give 0.16 + 0.04 = 0.20, under
    // the squared radius 0.25. With 0.4 up it is 0.32 and the point is outside.
    EXPECT_TRUE(e->IsPointInside(at(Pi / 4, 2.4, 0.2)));
    EXPECT_FALSE(e->IsPointInside(at(Pi / 4, 2.4, 0.4)));
    // The point is on the ring's centre line, but 135 degrees lies past the sweep of 90.
    EXPECT_FALSE(e->IsPointInside(at(3 * Pi / 4, 2, 0)));
    EXPECT_FALSE(e->IsPointInside({5, 0, 0}));
    // This point is at -90 degrees, so a full ring must also accept angles that atan2 reports as
    // negative.
    EXPECT_TRUE(Ring(2, 0.5, TwoPi)->IsPointInside({0, -2, 0}));
}

TEST(Torus, BoundingPrismHoldsTheBodyForEverySweep) {
    for (double a :
         {Pi / 6, Pi / 4, Pi / 3, Pi / 2, 0.6 * Pi, 0.8 * Pi, Pi, 1.1 * Pi, 1.3 * Pi, 1.5 * Pi, 1.7 * Pi, TwoPi}) {
        SCOPED_TRACE(a);
        auto t = Ring(2, 0.5, a);
        auto bo = t->GetBoundingObject();
        // Two of the planes are the bottom and top of the prism, and the rest are its sides, four
        // or five depending on the sweep. Each side has one corner below and one above, hence 2 *
        // n points.
        const std::size_t n = bo->Normals.size() - 2;
        ASSERT_TRUE(n == 4 || n == 5);
        ASSERT_EQ(bo->Points.size(), 2 * n);
        int tested = 0;
        for (const auto& f : t->GFaces())
            for (const TVector3D& p : f->CalcVertices(0.01, MinTessellationAngle, MaxTessellationAngle)) {
                ++tested;
                for (std::size_t k = 0; k < bo->Normals.size(); ++k)
                    EXPECT_LE(Vec3DDot(bo->Normals[k], p) + bo->Distances[k], 1e-6) << k;
            }
        // Guards against passing for lack of points, should the faces return none.
        EXPECT_GT(tested, 50);
    }
}

TEST(Torus, BoundingMeshBoxesTheSweep) {
    for (double a : {Pi / 3, 0.75 * Pi, 1.2 * Pi, 1.5 * Pi + 0.1, TwoPi}) {
        SCOPED_TRACE(a);
        auto t = Ring(2, 0.5, a);
        t->Translate({1, 2, 3}, false);
        auto bm = t->GetBoundingMesh(0, 0.05, false);
        EXPECT_EQ(bm->BOType, boTorus);
        ASSERT_EQ(bm->BPNormals.size(), 6u);
        ASSERT_FALSE(bm->BMPoints.empty());
        // Every mesh point of the tube lies on the tube and inside every plane of the box.
        for (const TVector3D& p : bm->BMPoints) {
            const TVector3D q = Vec3DAdd(p, {-1, -2, -3});
            // In the plane of the sweep the distance to the axis less 2, taken together with z, is
            // the distance to the centre line of the tube, which must be 0.5. The mesh is in model
            // coordinates, so the translation is removed first.
            EXPECT_NEAR(std::hypot(std::hypot(q.x, q.y) - 2, q.z), 0.5, 1e-6);
            for (std::size_t k = 0; k < 6; ++k)
                EXPECT_LE(Vec3DDot(bm->BPNormals[k], p) + bm->BPDistances[k], 1e-6) << k;
        }
        for (const auto& e : bm->BMEdges) EXPECT_LT(e->epi, static_cast<int>(bm->BMPoints.size()));
        EXPECT_TRUE(std::any_of(bm->BMEdges.begin(), bm->BMEdges.end(), [](const auto& e) { return e->real; }));
    }
    // A third of a turn: the box spans x from Ri cos 60 to Ro and y from 0 to Ro sin 60.
    auto bm = Ring(2, 0.5, Pi / 3)->GetBoundingMesh(0, 0.05, true);
    // For 60 degrees the smallest x is at the inner end of the arc, 1.5 * cos 60 = 0.75, the
    // largest x at the outer start, 2.5, and the largest y at the outer end, 2.165. BPoints 0 and
    // 6 are opposite corners.
    EXPECT_NEAR(bm->BPoints[0].x, 1.5 * std::cos(Pi / 3), 1e-9);
    EXPECT_NEAR(bm->BPoints[6].x, 2.5, 1e-9);
    EXPECT_NEAR(bm->BPoints[6].y, 2.5 * std::sin(Pi / 3), 1e-9);
}

TEST(Torus, PolyfaceMeshes) {
    for (bool open : {false, true}) {
        SCOPED_TRACE(open);
        auto t = Ring(2, 0.5, open ? Pi / 2 : TwoPi);
        t->Translate({0, 0, 3}, false);
        auto list = t->CalcAcadMesh(true, 0.05, MinTessellationAngle, MaxTessellationAngle);
        ASSERT_EQ(list.size(), 1u);
        const TPG_AcadMesh& m = *list[0];
        // Columns go round the tube and repeat the first point, so c is one less than their
        // number. Rows follow the sweep: an open elbow has one band fewer than rows, while a ring
        // joins its last row back to the first and repeats none.
        const int c = m.ColumnsNumber - 1, a = open ? m.RowsNumber - 1 : m.RowsNumber;
        ASSERT_EQ(m.Vertices.size(), static_cast<std::size_t>(m.RowsNumber * m.ColumnsNumber));
        // An end section with c points splits into c - 2 triangles, and an elbow has two of them;
        // with c = 8 that adds 12. They reuse the grid vertices, so the vertex count above stays
        // rows times columns.
        EXPECT_EQ(m.FaceCount(), c * a + (open ? 2 * (c - 2) : 0));
        for (std::intptr_t i : m.Indices) {
            EXPECT_GE(i, 1);
            EXPECT_LE(i, static_cast<std::intptr_t>(m.Vertices.size()));
        }
        EXPECT_NEAR(m.Vertices[0].z, 3, 1e-9);
    }
    EXPECT_EQ(Ring(2, 0.5, Pi / 2)->CalcAcadMesh(false, 0.05, MinTessellationAngle, MaxTessellationAngle).size(), 3u);
}

TEST(Torus, MirrorKeepsTheTube) {
    auto t = Ring(2, 0.5, Pi / 2);
    t->Translate({1, 1, 0}, false);
    // The plane passes through the origin with its normal along X, so just the sign of x changes
    // and the centre goes from (1, 1, 0) to (-1, 1, 0).
    t->Mirror({0, 0, 0}, {1, 0, 0});
    EXPECT_TRUE(Near(t->Origin(), TVector3D{-1, 1, 0}, 1e-12));
    // The quarter from +X towards +Y now runs from -X towards +Y.
    EXPECT_TRUE(t->IsPointInside({-1 - 2 * std::cos(Pi / 4), 1 + 2 * std::sin(Pi / 4), 0}));
    EXPECT_FALSE(t->IsPointInside({-1 + 2 * std::cos(Pi / 4), 1 + 2 * std::sin(Pi / 4), 0}));
    // A reflection reverses the sense of rotation, yet start and end keep their roles: the old
    // start (3, 1, 0) lands here, and the old end (1, 3, 0) on the new end.
    EXPECT_TRUE(Near(t->StartPoint(), TVector3D{-3, 1, 0}, 1e-6));
    EXPECT_TRUE(Near(t->EndPoint(), TVector3D{-1, 3, 0}, 1e-6));
}

TEST(Torus, CloneAndThinDrawing) {
    auto t = Ring(1, 1, Pi);
    auto c = t->Clone();
    auto* k = dynamic_cast<TPG_Torus*>(c.get());
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->Angle(), Pi);
    EXPECT_EQ(k->GFaces().size(), t->GFaces().size());
    GLRecorder rec;
    GLScope scope(rec);
    t->Draw(false, false, false, 5, false);  // 1 / 5 < 1.1: one curve
    EXPECT_EQ(rec.Count("Disable"), 1);
    EXPECT_GE(rec.Count("Begin"), 1);
    // The single curve replaces the surface, so no triangle strips may turn up among the recorded
    // calls.
    for (const GLCall& b : rec.CallsNamed("Begin")) EXPECT_NE(b.Args.at(0), GL_TRIANGLE_STRIP);
}

// The point p (relative to the origin) of a torus with ring 5 and tube 1 about Z is hidden
// seen along dir: the line towards the viewer, past the point's own neighbourhood, meets
// the solid (its implicit form marched finely); for an elbow of sweep A the solid ends at
// the planes of its end sections.
bool HiddenOnTorus(const TVector3D& p, const TVector3D& dir, double A) {
    // Starting at 0.05 skips the surface the point itself lies on. The solid is 2 * (5 + 1) = 12
    // across, so 13 steps past its far side, and the minus sign below walks against the direction
    // of view, towards the viewer.
    for (double s = 0.05; s < 13; s += 0.008) {
        const TVector3D q = Vec3DAdd(p, Vec3DScale(dir, -s));
        const double rho = std::hypot(q.x, q.y), d = rho - 5;
        double a = std::atan2(q.y, q.x);
        // atan2 returns -Pi..Pi, while the sweep counts from 0 to TwoPi. Without the shift, points
        // at -90 degrees would pass as inside any elbow.
        if (a < 0) a += TwoPi;
        // Inside means closer than the tube radius 1 to the centre line, and not beyond the end of
        // the sweep.
        if (d * d + q.z * q.z < 1 && a <= A) return true;
    }
    return false;
}

TEST(Torus, HiddenLineOutlinesAgreeWithRayCasting) {
    struct Row {
        const char* name;
        double angle;
        TVector3D view;
    };
    // The view along the axis is only approached, not taken exactly, since the cross product with
    // Z that builds the view frame below would vanish there.
    const Row rows[] = {
        {"ring from 45 degrees", TwoPi, {0, 1, -1}},          {"ring from a general side", TwoPi, {1, 2, -3}},
        {"ring from a low side", TwoPi, {0.3, 1, -0.15}},     {"ring nearly along the axis", TwoPi, {0.05, 0.2, -1}},
        {"elbow of 250 degrees", 250 * Pi / 180, {1, 2, -3}},
    };
    int hidden = 0, seen = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto t = Ring(5, 1, r.angle);
        const TVector3D d = Vec3DNormalize(r.view);
        // w points to the viewer and u lies level across the view. The matrix made from them leads
        // from view to model space, so its inverse is what CalcVisibleEdges receives.
        const TVector3F w = Vec3DNormalizeTo3F(Vec3DNegate(d));
        const TVector3F u = Vec3FNormalize(Vec3FCross(ZAxis3F, w));
        t->CalcVisibleEdges(d, MatInverse(MatFromXZ3F(u, w)), 1e-3);
        // The tube is the last face for ring and elbow alike, behind the end discs where there are
        // any.
        const auto* tube = dynamic_cast<const TPT_RevolvedSurface*>(t->GFaces().back().get());
        ASSERT_NE(tube, nullptr);
        ASSERT_FALSE(tube->SilEdges.empty());
        int checked = 0;
        for (const auto& s : tube->SilEdges) {
            ASSERT_NE(s->pe, nullptr);
            // The parameter runs from 0.01 to 0.99, so the ends of an outline, where visibility
            // often changes, are not sampled.
            for (int i = 1; i < 100; ++i) {
                const double tt = i / 100.0;
                const bool h = HiddenOnTorus(s->CalcVertex(tt), d, r.angle);
                // Points next to a change of visibility are left out.
                if (HiddenOnTorus(s->CalcVertex(tt - 0.02), d, r.angle) != h ||
                    HiddenOnTorus(s->CalcVertex(tt + 0.02), d, r.angle) != h)
                    continue;
                ++checked;
                (h ? hidden : seen) += 1;
                EXPECT_EQ(s->pe->IsVisiblePart(tt, false), !h) << "parameter " << tt;
            }
        }
        // One outline gives at most 99 samples, so more than 100 means that at least two of them
        // were compared in this row.
        EXPECT_GT(checked, 100);
    }
    // Both answers must occur often enough, or a pass that calls everything visible could succeed
    // on views with little hidden.
    EXPECT_GT(hidden, 50);
    EXPECT_GT(seen, 50);
}

class TorusRender : public ::testing::Test {
protected:
    void SetUp() override { pool.rms = {rmWireframe, rmShaded}; }
    int Count(const TP_RenderMesh& m, TRenderMode mode, std::uint32_t pm) {
        return static_cast<int>(std::count_if(m.rpa.begin(), m.rpa.end(),
                                              [&](const auto& p) { return p->rmode == mode && p->pmode == pm; }));
    }
    TVOManager pool;
};

TEST_F(TorusRender, RowsRingsAndKeys) {
    struct Row {
        const char* name;
        double a;
        int S, rows, rings;
    };
    // The rows are the steps of the full circle that fit the sweep, rounded down, plus one. A
    // quarter of 16 gives 4 + 1 = 5, and 100 degrees of 32 gives 8.89, so 8 + 1 = 9.
    const Row rows[] = {
        {"full ring", TwoPi, 16, 17, 5}, {"quarter", Pi / 2, 16, 5, 3}, {"100 degrees", 100 * Pi / 180, 32, 9, 3}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto t = Ring(2, 0.5, r.a, false);
        auto m = t->PrepareRenderMesh(pool, r.S, 0, 0, 0, true);
        ASSERT_NE(m, nullptr);
        const TP_RenderPrimitive& tube = *m->rpa.at(0);
        EXPECT_EQ(tube.va->Count(), 3 * r.S * r.rows);
        EXPECT_EQ(tube.ia->Count(), 2 * r.S * (r.rows - 1) + 4);
        const std::string counts = "_" + std::to_string(r.rows) + "_" + std::to_string(r.S);
        // The key names what the vertices depend on: the angle, the ratio of tube to ring 0.5 / 2
        // = 0.25, and the counts of rows and section points. The absolute size is missing because
        // the matrix carries it.
        EXPECT_EQ(tube.va->Name(), "TORUS_A" + RenderKeyNumber(r.a, 4) + "__RR0.25_VERT" + counts);
        EXPECT_EQ(Count(*m, rmWireframe, GL_LINE_LOOP), r.rings);
        EXPECT_EQ(Count(*m, rmWireframe, GL_LINE_STRIP), 4);
        for (const auto& p : m->rpa)
            if (p->ia) {
                EXPECT_LT(MaxIndex(*p->ia), static_cast<std::uint32_t>(p->va->Count() / 3)) << p->ia->Name();
            }
    }
    // Sweep lines through the section points 0, 8, 16 and 24.
    auto m = Ring(2, 0.5, Pi / 2, false)->PrepareRenderMesh(pool, 32, 0, 0, 0, true);
    int k = 0;
    for (const auto& p : m->rpa) {
        if (p->pmode == GL_LINE_STRIP) {
            // The counter moves on at line strips alone, so the loops between them do not disturb
            // the expected starts a quarter of the 32 section points apart.
            EXPECT_EQ(static_cast<const std::uint16_t*>(p->ia->Data())[0], 8 * k++);
        }
    }
}

TEST_F(TorusRender, AFullRingAtTheEnginesDetailHasThirtyTwoBitIndices) {
    auto m = Ring(2, 0.5, TwoPi)->PrepareRenderMesh(pool, 256, 0, 0, 0, true);
    const TP_RenderPrimitive& tube = *m->rpa.at(0);
    // The ring passes the 16-bit limit at the level where a sphere, with half as many rows, still
    // fits: 65792 vertices against 33024. Cut to 16 bits, the last index 65791 would come out as
    // 255.
    ASSERT_EQ(tube.va->Count() / 3, 256 * 257);
    EXPECT_EQ(tube.ia->Mode(), static_cast<std::uint32_t>(GL_UNSIGNED_INT));
    EXPECT_EQ(MaxIndex(*tube.ia), 256u * 257 - 1);
    for (const auto& p : m->rpa)
        if (p->ia) {
            EXPECT_LT(MaxIndex(*p->ia), static_cast<std::uint32_t>(p->va->Count() / 3)) << p->ia->Name();
        }
}

TEST_F(TorusRender, SharingByAngleRatioAndLevel) {
    // a and c have the ratio 0.25 and differ in size, while b has the ratio 0.5. All three share
    // the angle, which separates what depends on the ratio from what does not.
    auto a = Ring(2, 0.5, Pi / 2), b = Ring(2, 1, Pi / 2), c = Ring(8, 2, Pi / 2);
    auto ma = a->PrepareRenderMesh(pool, 32, 0, 0, 0, true), mb = b->PrepareRenderMesh(pool, 32, 0, 0, 0, true),
         mc = c->PrepareRenderMesh(pool, 32, 0, 0, 0, true);
    EXPECT_EQ(ma->rpa[0]->va, mc->rpa[0]->va);  // same ratio, another size
    EXPECT_NE(ma->rpa[0]->va, mb->rpa[0]->va);
    // Normals and indices follow from the angle and the counts alone, so a thicker tube reuses
    // both although its vertices differ.
    EXPECT_EQ(ma->rpa[0]->na, mb->rpa[0]->na);
    EXPECT_EQ(ma->rpa[0]->ia, mb->rpa[0]->ia);
    // Both closed elbows have their end fans; cap and ring vertices follow the ratio.
    EXPECT_EQ(Count(*ma, rmShaded, GL_TRIANGLE_FAN), 2);
    EXPECT_EQ(Count(*mb, rmShaded, GL_TRIANGLE_FAN), 2);
    for (std::size_t i = 1; i < ma->rpa.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(ma->rpa[i]->va, mb->rpa[i]->va);
    }
    EXPECT_EQ(
        Count(*Ring(2, 0.5, Pi / 2, false)->PrepareRenderMesh(pool, 32, 0, 0, 0, true), rmShaded, GL_TRIANGLE_FAN), 0);
    // Two levels with one row count for one sweep keep their sweep lines apart.
    auto l1 = Ring(2, 0.5, 0.3)->PrepareRenderMesh(pool, 8, 0, 0, 0, true);
    auto l2 = Ring(2, 0.5, 0.3)->PrepareRenderMesh(pool, 9, 0, 0, 0, true);
    for (const auto* mm : {&l1, &l2}) {
        for (const auto& p : (*mm)->rpa) {
            if (p->ia) {
                EXPECT_LT(MaxIndex(*p->ia), static_cast<std::uint32_t>(p->va->Count() / 3)) << p->ia->Name();
            }
        }
    }
    // The scale is the ring radius 2. The tube radius does not appear, because the vertices
    // already hold it as a ratio.
    EXPECT_TRUE(Near(ma->tm, TMatrix4x4D{{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}}, 1e-12));
}

TEST_F(TorusRender, AnInvalidTorusDropsItsMesh) {
    auto t = Ring(2, 0.5, 1);
    // A mesh must exist first, otherwise the null results below would not show that it was
    // dropped.
    ASSERT_NE(t->PrepareRenderMesh(pool, 32, 0, 0, 0, false), nullptr);
    t->SetRadius2(0);
    EXPECT_EQ(t->PrepareRenderMesh(pool, 32, 0, 0, 0, false), nullptr);
    EXPECT_EQ(t->RenderMesh(), nullptr);
}

}  // namespace
}  // namespace cvp
