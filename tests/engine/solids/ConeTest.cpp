// Cone and cylinder: boundary by form, areas and volumes against closed forms (cut and
// oblique bodies by slicing), shells, setters and end points, transforms, bounding object,
// polyface mesh and the shared render arrays with their keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/brep/PT_ExtrudedSurface.h"
#include "engine/brep/PT_LoftedSurface.h"
#include "engine/brep/PT_PlanarFace.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/solids/PG_Conic3D.h"
#include "platform/gl/GLRecorder.h"
#include "tests/support/EngineExpect.h"

namespace cvp {
namespace {

using test::Near;

// Argument order: base radius, top radius, height, shift of the top along the local X and Y, then
// the cut angles of base and top in radians. The last flag given to SetData rebuilds at once, so
// the body is ready for use.
std::unique_ptr<TPG_Conic3D> Body(double r1, double r2, double h, double dx = 0, double dy = 0, double bca = 0,
                                  double tca = 0, bool solid = true) {
    auto c = std::make_unique<TPG_Conic3D>();
    c->SetData({0, 0, 0}, ZAxis3F, XAxis3F, r1, r2, h, dx, dy, bca, tca, solid, true);
    return c;
}

// The volume of the right cone r(z) = r1 + (r2 - r1) z / h between the planes through the
// origin and through (0, 0, h) turned by bca and tca about Y, by slicing along z.
double SlicedVolume(double r1, double r2, double h, double bca, double tca) {
    // Tilted planes reach below 0 and above h, so the slices cover a wider span. For radii 1 and 2
    // and height 3 it runs from -9 to 12, in steps of 5.25e-5.
    const int n = 400000;
    const double zmax = h + 3 * (r1 + r2), zmin = -3 * (r1 + r2), dz = (zmax - zmin) / n;
    double v = 0;
    for (int i = 0; i < n; ++i) {
        const double z = zmin + (i + 0.5) * dz, r = r1 + (r2 - r1) * z / h;
        // The cone is extended past its ends, and its radius reaches zero at the apex. With r = 1
        // + z / 3 that happens at z = -3, and nothing below it counts.
        if (r <= 0) continue;
        // Inside both planes: z cos(b) - x sin(b) >= 0 and (z - h) cos(t) - x sin(t) <= 0.
        double lo = -r, hi = r;
        // Each call narrows the interval lo..hi of x that the slice keeps. The flag above selects
        // the side of the plane: true for the base, false for the top.
        auto limit = [&](double a, double z0, bool above) {
            const double s = std::sin(a), c = std::cos(a);
            // A level plane has no x limit and would divide by zero. It keeps the slice whole or
            // empties it by setting hi to lo.
            if (std::fabs(s) < 1e-15) {
                if (above ? z - z0 < 0 : z - z0 > 0) hi = lo;
                return;
            }
            const double x0 = (z - z0) * c / s;  // the plane's x at this z
            // Dividing the inequality by the sine turns it round when the sine is negative. For
            // the base with a positive angle the kept part is x <= x0, so hi moves; changing
            // either the sign or the plane moves lo instead.
            if ((s > 0) == above)
                hi = std::min(hi, x0);
            else
                lo = std::max(lo, x0);
        };
        limit(bca, 0, true);
        limit(tca, h, false);
        // Past this check -r <= lo < hi <= r holds, which keeps the square root and the arcsine
        // below within their domains. For a whole disc they give r * r * Pi.
        if (hi <= lo) continue;
        // The area of the disc of radius r between x = lo and x = hi.
        auto prim = [r](double x) { return x * std::sqrt(r * r - x * x) + r * r * std::asin(x / r); };
        v += (prim(hi) - prim(lo)) * dz;
    }
    return v;
}

TEST(Cone, CylinderBetweenTwoPoints) {
    auto c = TPG_Conic3D::Cone({0, 0, 0}, {0, 0, 10}, 2, 2, true);
    EXPECT_EQ(c->Height(), 10);
    EXPECT_TRUE(Near(c->Z_Axe(), ZAxis3F, 1e-7));
    // The edges are the base circle, the top circle and one straight rule, which starts on the
    // local X axis at (2, 0, 0).
    ASSERT_EQ(c->GEdges().size(), 3u);
    EXPECT_TRUE(Near(c->GEdges()[2]->GetStartPoint(), TVector3D{2, 0, 0}, 1e-9));
    EXPECT_TRUE(Near(c->GEdges()[2]->GetEndPoint(), TVector3D{2, 0, 10}, 1e-9));
    ASSERT_EQ(c->GFaces().size(), 3u);
    EXPECT_NE(dynamic_cast<const TPT_ExtrudedSurface*>(c->GFaces()[2].get()), nullptr);
    // The side is 2 * Pi * 2 * 10 = 40 Pi, and the two caps add 4 Pi each.
    EXPECT_NEAR(c->GetArea(false), 48 * Pi, 1e-9);
    EXPECT_NEAR(c->GetArea(true), 40 * Pi, 1e-9);
    EXPECT_NEAR(c->CalcVolume(0, false), 40 * Pi, 1e-9);
    const auto* base = dynamic_cast<const TPT_PlanarFace*>(c->GFaces()[0].get());
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(Near(base->Normal(), TVector3F{0, 0, -1}, 1e-6));
    auto cone = TPG_Conic3D::Cone({0, 0, 0}, {0, 0, 10}, 2, 1, true);
    // Unequal radii give a lofted side where equal ones give an extruded one. The side is the last
    // face, so back() finds it with or without caps.
    EXPECT_NE(dynamic_cast<const TPT_LoftedSurface*>(cone->GFaces().back().get()), nullptr);
    auto open = TPG_Conic3D::Cone({0, 0, 0}, {0, 0, 10}, 2, 1, false);
    EXPECT_EQ(open->GFaces().size(), 1u);
}

TEST(Cone, AreasOfRightBodies) {
    // The slant is 5 for radius 3 and height 4, so the side is Pi * 3 * 5. Only one cap has any
    // area, 9 Pi, which makes 24 Pi.
    auto pointed = Body(0, 3, 4);
    EXPECT_NEAR(pointed->GetArea(true), 15 * Pi, 1e-9);
    EXPECT_NEAR(pointed->GetArea(false), 24 * Pi, 1e-9);
    auto frustum = Body(1, 2, 3);
    EXPECT_NEAR(frustum->GetArea(true), 3 * Pi * std::sqrt(10.0), 1e-9);
    // An oblique body sums its faces: a sheared cylinder keeps its caps.
    auto oblique = Body(1, 1, 3, 1, 0);
    // The difference cancels the side and leaves just the caps, whose radius a shear does not
    // change.
    EXPECT_NEAR(oblique->GetArea(false) - oblique->GetArea(true), 2 * Pi, 1e-3);
}

TEST(Cone, VolumesAndShells) {
    struct Row {
        const char* name;
        double r1, r2, h, dx, dy, bca, tca, t;
        bool lateral;
        double want;
    };
    const double c30 = std::cos(Pi / 6);
    // A full shell changes the radius by t and the height by 2t: 1.5 squared times 11, less 10, is
    // 14.75 Pi. Sides only keep the height at 10. Shearing leaves the volume alone, and so does a
    // cut through the axis point, since it adds as much on one side as it removes on the other. A
    // cut base moves by t along its own normal, so it lengthens the axis by 0.1 / cos 30 = 0.1155.
    const Row rows[] = {
        {"cylinder", 1, 1, 10, 0, 0, 0, 0, 0, false, 10 * Pi},
        {"cylinder shell", 1, 1, 10, 0, 0, 0, 0, 0.5, false, Pi * 11 * 2.25 - 10 * Pi},
        {"cylinder shell, sides", 1, 1, 10, 0, 0, 0, 0, 0.5, true, Pi * 10 * 2.25 - 10 * Pi},
        {"cylinder inner shell", 1, 1, 10, 0, 0, 0, 0, -0.5, false, 10 * Pi - Pi * 9 * 0.25},
        {"frustum", 1, 2, 3, 0, 0, 0, 0, 0, false, 7 * Pi},
        {"oblique frustum", 1, 2, 3, 1.5, -0.5, 0, 0, 0, false, 7 * Pi},
        {"cut cylinder", 1, 1, 10, 0, 0, Pi / 6, 0, 0, false, 10 * Pi},
        {"cut cylinder shell", 1, 1, 10, 0, 0, Pi / 6, 0, 0.1, false, Pi * (10 + 0.1 / c30 + 0.1) * 1.21 - 10 * Pi},
        {"cut cylinder shell, sides", 1, 1, 10, 0, 0, Pi / 6, 0, 0.1, true, Pi * 10 * 1.21 - 10 * Pi},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(Body(r.r1, r.r2, r.h, r.dx, r.dy, r.bca, r.tca)->CalcVolume(r.t, r.lateral), r.want, 1e-9);
    }
    // Frustum shell: the offset frustum has its radii grown by t / cos of the side's slope.
    const double t = 0.2, grow = t * std::sqrt(10.0) / 3, rb = 1 + grow - t / 3, rt = 2 + grow + t / 3;
    // Moving the ends out by 0.2 also runs along the slope, hence the t / 3 terms. The radii
    // become about 1.144 and 2.277 and the height 3.4, so the shell is about 3.315 Pi.
    EXPECT_NEAR(Body(1, 2, 3)->CalcVolume(t, false), Pi * 3.4 * (rb * rb + rb * rt + rt * rt) / 3 - 7 * Pi, 1e-9);
}

TEST(Cone, CutConesHaveTheirVolume) {
    struct Row {
        double r1, r2, bca, tca;
    };
    for (const Row& r : {Row{1, 2, 0.4, 0}, Row{2, 1, 0, -0.3}, Row{1, 2, 0.3, 0.5}}) {
        // One number identifies the case in a failure message: angles 0.3 and 0.5 show as 5.3.
        SCOPED_TRACE(r.bca + 10 * r.tca);
        auto c = Body(r.r1, r.r2, 3, 0, 0, r.bca, r.tca);
        ASSERT_FALSE(c->IsInvalid());
        const double v = c->CalcVolume(0, false);
        // The tolerance is wide because the body's volume is compared with a numeric sum, not with
        // a closed form.
        EXPECT_NEAR(v, SlicedVolume(r.r1, r.r2, 3, r.bca, r.tca), 1e-3);
        EXPECT_GT(c->CalcVolume(0.05, false), 0);
        // An inner shell is reported as a positive volume too, although its thickness is negative.
        EXPECT_GT(c->CalcVolume(-0.05, false), 0);
    }
    // The numeric form agrees with the closed form where both apply.
    EXPECT_NEAR(Body(1, 1, 4, 0.5, 0, 0.3, 0)->CalcVolume(0, false), 4 * Pi, 1e-6);
}

TEST(Cone, ValidityTable) {
    struct Row {
        const char* name;
        double r1, r2, h, dx, bca;
        bool valid;
    };
    // A radius of 5e-8 counts as zero, so the first body has none at all. A height of zero is
    // allowed but a negative one is not. The limit for a cut angle lies between 89.4 and 89.6
    // degrees; 1.5638 is the latter in radians.
    const Row rows[] = {{"no radius", 0, 5e-8, 1, 0, 0, false},
                        {"negative height, equal radii", 1, 1, -1, 0, 0, false},
                        {"zero height", 1, 1, 0, 0, 0, true},
                        {"cut at 89.6 degrees", 1, 1, 1, 0, 1.5638, false},
                        {"cut at 89.4 degrees", 1, 1, 1, 0, 89.4 * Pi / 180, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto c = Body(r.r1, r.r2, r.h, r.dx, 0, r.bca);
        EXPECT_EQ(c->IsInvalid(), !r.valid);
        if (!r.valid) {
            // An invalid body has no faces, and asking for its shell gives 0 instead of failing.
            EXPECT_TRUE(c->GFaces().empty());
            EXPECT_EQ(c->CalcVolume(0.1, false), 0);
        }
    }
}

TEST(Cone, SettersAndEndPoints) {
    auto c = TPG_Conic3D::Cone({0, 0, 0}, {0, 0, 10}, 1, 1, true);
    // SetDeltaX stores the absolute value, while SetData keeps the sign, as the second body shows.
    // A shift towards negative X therefore has to go through SetData.
    c->SetDeltaX(-3);
    EXPECT_EQ(c->DeltaX(), 3);
    EXPECT_TRUE(Near(c->EndPoint(), TVector3D{3, 0, 10}, 1e-9));
    auto d = Body(1, 1, 2, -3);
    EXPECT_EQ(d->DeltaX(), -3);

    // An end point behind the base turns the axis; the end lands where it was put.
    for (TVector3D end : {TVector3D{0, 1, -5}, TVector3D{2, -1, 7}}) {
        SCOPED_TRACE(test::Printed(end));
        auto e = TPG_Conic3D::Cone({0, 0, 0}, {0, 0, 10}, 1, 1, true);
        // For the end (0, 1, -5) the axis turns to -Z, the height becomes 5 and the remaining 1 is
        // a sideways shift of the top. For (2, -1, 7) the axis stays, with height 7 and shift (2,
        // -1).
        e->SetEndPoint(end);
        EXPECT_TRUE(Near(e->EndPoint(), end, 1e-6));
        EXPECT_TRUE(
            Near(Vec3DAdd(e->Origin(), Vector3FTo3D(e->Z_Axe())), TVector3D{0, 0, end.z < 0 ? -1.0 : 1.0}, 1e-6));
        EXPECT_GE(e->Height(), 0);
    }
    auto s = TPG_Conic3D::Cone({0, 0, 0}, {0, 0, 10}, 1, 2, true);
    // The new start lies beyond the end. Only the origin may move; direction, height and shift are
    // worked out again so that the end stays at (0, 0, 10).
    s->SetStartPoint({1, 1, 12});
    EXPECT_TRUE(Near(s->EndPoint(), TVector3D{0, 0, 10}, 1e-6));
    EXPECT_TRUE(Near(s->Origin(), TVector3D{1, 1, 12}, 1e-12));
    const TPT_Face* before = s->GFaces().back().get();
    // A move of 5e-8 is within the tolerance, so the boundary is not rebuilt and the face keeps
    // its address.
    s->SetEndPoint({5e-8, 0, 10});
    EXPECT_EQ(s->GFaces().back().get(), before);
}

TEST(Cone, TransformsKeepTheTopWhereItIs) {
    auto c = Body(1, 2, 3, -2, 1);
    c->Translate({1, 0, 0}, false);
    EXPECT_TRUE(Near(c->EndPoint(), TVector3D{-1, 1, 3}, 1e-9));
    c->Scale(1, 1, 1, {7, 7, 7});
    EXPECT_EQ(c->DeltaX(), -2);  // signs kept
    EXPECT_EQ(c->DeltaY(), 1);
    // Rebuilding derives the shape from the stored values. If a transform had changed only the
    // finished geometry, or only the values, the end point would jump here.
    c->Rebuild();
    EXPECT_TRUE(Near(c->EndPoint(), TVector3D{-1, 1, 3}, 1e-9));
    // Scaling by 2 about (1, 0, 0) takes the end's x to 1 + 2 * (-1 - 1) = -3 and doubles y and z,
    // which gives (-3, 2, 6).
    c->ScaleUniform(2, {1, 0, 0});
    EXPECT_EQ(c->BaseRadius(), 2);
    EXPECT_TRUE(Near(c->EndPoint(), TVector3D{-3, 2, 6}, 1e-9));
    c->Mirror({0, 0, 0}, {0, 1, 0});
    EXPECT_TRUE(Near(c->EndPoint(), TVector3D{-3, -2, 6}, 1e-6));
    c->Rebuild();
    EXPECT_TRUE(Near(c->EndPoint(), TVector3D{-3, -2, 6}, 1e-6));
}

TEST(Cone, InsideTestOfOrientedObliqueAndCutBodies) {
    struct Row {
        const char* name;
        TVector3D p;
        bool inside;
    };
    // Axis along model X from (1, 2, 3), radii 2 to 1 over 4, top shifted by 1 along Y = Z x X.
    auto c = TPG_Conic3D::ExcentricCone({1, 2, 3}, XAxis3F, 2, 1, 4, 0, 1, true);
    ASSERT_FALSE(c->IsInvalid());
    // Only the main axis was given, so the local Y is read back from the body and the sideways
    // points are built from it.
    const TVector3D Y = Vector3FTo3D(c->Y_Axe());
    // At x = 4.9 the body is 0.975 of the way up, so its radius is 2 - 0.975 = 1.025 and its
    // centre has shifted by 0.975 along Y. An offset of 1.9 is 0.925 from that centre and so
    // inside; -0.2 is 1.175 away and outside.
    const Row rows[] = {{"on the axis", {2, 2, 3}, true},
                        {"near the top, shifted", Vec3DAdd({4.9, 2, 3}, Vec3DScale(Y, 1.9)), true},
                        {"beyond the top", {5.1, 2, 3}, false},
                        {"behind the base", {0.9, 2, 3}, false},
                        {"outside the side", Vec3DAdd({4.9, 2, 3}, Vec3DScale(Y, -0.2)), false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(c->IsPointInside(r.p), r.inside);
    }
    // A base cut of 30 degrees: the plane z = x tan 30 through the origin.
    auto k = Body(1, 1, 5, 0, 0, Pi / 6, 0);
    // The cutting plane is at z = -0.52 for x = -0.9 and at z = 0.52 for x = 0.9. The last two
    // points lie 0.12 below it and 0.08 above it.
    EXPECT_TRUE(k->IsPointInside({-0.9, 0, 0.01}));
    EXPECT_FALSE(k->IsPointInside({0.9, 0, 0.4}));
    EXPECT_TRUE(k->IsPointInside({0.9, 0, 0.6}));
}

TEST(Cone, CloneCopiesCutsAndFrame) {
    auto c = std::make_unique<TPG_Conic3D>();
    // Every size, shift and angle has its own value except the base cut, which repeats the first
    // shift. The X axis is not the usual one either, so a frame left at a default would be
    // noticed.
    c->SetData({1, 2, 3}, ZAxis3F, YAxis3F, 1, 1.5, 4, 0.2, 0.3, 0.2, -0.1, true, true);
    auto k = c->Clone();
    auto* d = dynamic_cast<TPG_Conic3D*>(k.get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->BaseCutAngle(), 0.2);
    EXPECT_EQ(d->TopCutAngle(), -0.1);
    EXPECT_EQ(d->X_Axe(), YAxis3F);
    EXPECT_EQ(d->EndPoint(), c->EndPoint());
    EXPECT_EQ(d->CalcVolume(0, false), c->CalcVolume(0, false));
}

TEST(Cone, BoundingObjectHoldsTheBody) {
    for (double cut : {0.0, 0.3}) {
        SCOPED_TRACE(cut);
        // Base and top get the same cut, so in the second round both ends lean beyond the flat
        // caps and the planes must allow for that.
        auto c = Body(1, 2, 3, 0.5, 0.2, cut, cut);
        auto bo = c->GetBoundingObject();
        ASSERT_EQ(bo->Points.size(), 8u);
        int cid = 0;
        for (const auto& f : c->GFaces())
            for (const TVector3D& p : f->CalcVertices(0.01, MinTessellationAngle, MaxTessellationAngle)) {
                ++cid;
                for (int k = 0; k < 6; ++k) EXPECT_LE(Vec3DDot(bo->Normals[k], p) + bo->Distances[k], 1e-6) << k;
            }
        // Makes sure that the loops above really tested points, since faces without vertices would
        // pass in silence.
        EXPECT_GT(cid, 20);
    }
}

TEST(Cone, BoundingMeshKindsAndBox) {
    auto c = TPG_Conic3D::Cone({0, 0, 0}, {0, 0, 10}, 2, 2, true);
    // The kind follows the shape at the time of the call: equal radii give a cylinder, unequal
    // ones a cone, and a shifted top an eccentric cone.
    EXPECT_EQ(c->GetBoundingMesh(0, 0.05, false)->BOType, boCylinder);
    c->SetTopRadius(1);
    EXPECT_EQ(c->GetBoundingMesh(0, 0.05, false)->BOType, boConic);
    c->SetDeltaX(1);
    c->Translate({3, 0, 0}, false);
    auto bm = c->GetBoundingMesh(0, 0.05, false);
    EXPECT_EQ(bm->BOType, boExConic);
    // Half way up, the centre has moved by half the shift: 3 + 0.5 = 3.5. The second point is over
    // the same x but above the top at z = 10.
    EXPECT_TRUE(bm->IsPointInsideBPlanes({3.5, 0, 5}));
    EXPECT_FALSE(bm->IsPointInsideBPlanes({3.5, 0, 10.5}));
    ASSERT_FALSE(bm->BMPoints.empty());
    EXPECT_NEAR(bm->BMPoints.front().z, 0, 1e-9);
    EXPECT_NEAR(bm->BMPoints.back().z, 10, 1e-9);
    // Only four edges are marked real here, while on a box all twelve are.
    EXPECT_EQ(std::count_if(bm->BMEdges.begin(), bm->BMEdges.end(), [](const auto& e) { return e->real; }), 4);
}

TEST(Cone, PolyfaceMesh) {
    auto c = TPG_Conic3D::Cone({0, 0, 5}, {0, 0, 10}, 2, 1, true);
    auto list = c->CalcAcadMesh(true, 0.05, MinTessellationAngle, MaxTessellationAngle);
    ASSERT_EQ(list.size(), 1u);
    const TPG_AcadMesh& m = *list[0];
    // Each ring holds this many vertices. The base ring comes first, so vertex a is the first one
    // of the top ring.
    const int a = m.ColumnsNumber;
    ASSERT_EQ(m.Vertices.size(), static_cast<std::size_t>(2 * a));
    // The count splits into (a - 1) + 2 * (a - 3), which fits a - 1 side facets and a - 3
    // triangles on each cap. With a = 17 that is 16 + 28 = 44.
    EXPECT_EQ(m.FaceCount(), 3 * a - 7);
    for (std::intptr_t i : m.Indices) {
        EXPECT_GE(i, 1);
        EXPECT_LE(i, 2 * a);
    }
    EXPECT_NEAR(m.Vertices[0].z, 5, 1e-9);
    EXPECT_NEAR(m.Vertices[static_cast<std::size_t>(a)].z, 10, 1e-9);
    // With the first flag off, the body comes as three meshes instead of one polyface.
    EXPECT_EQ(c->CalcAcadMesh(false, 0.05, MinTessellationAngle, MaxTessellationAngle).size(), 3u);
}

TEST(Cone, AThinBodyDrawsAsALine) {
    GLRecorder rec;
    GLScope scope(rec);
    // The tolerance equals the radius, so the roundness cannot be seen and one line stands for the
    // body. At half that value the surface is drawn again.
    Body(1, 1, 5)->Draw(false, false, false, 1, false);
    ASSERT_EQ(rec.Count("Begin"), 1);
    EXPECT_EQ(rec.CallsNamed("Begin")[0].Args.at(0), GL_LINES);
    // The first drawing must be cleared away, or its line would be found by the loop below.
    rec.ClearCalls();
    Body(1, 1, 5)->Draw(false, false, false, 0.5, false);
    for (const GLCall& c : rec.CallsNamed("Begin")) EXPECT_NE(c.Args.at(0), GL_LINES);
}

// The pool asks for both modes, so tests that need fewer primitives set up a pool of their own.
class ConeRender : public ::testing::Test {
protected:
    void SetUp() override { pool.rms = {rmWireframe, rmShaded}; }
    TVOManager pool;
};

TEST_F(ConeRender, CylindersShareOneSetPerLevel) {
    auto a = Body(1, 1, 2), b = Body(3, 3, 7);
    auto ma = a->PrepareRenderMesh(pool, 32, 0, 0, 0, false), mb = b->PrepareRenderMesh(pool, 32, 0, 0, 0, false);
    ASSERT_TRUE(ma && mb);
    EXPECT_EQ(ma->rpa[0]->va->Name(), "CYL_VERT_32");
    EXPECT_EQ(ma->rpa[0]->na->Name(), "CYL_NORM_32");
    EXPECT_EQ(ma->rpa[0]->ia->Name(), "CONIC_SURFACE_IND_32");
    // Radius and height sit in the matrix, so both bodies point to the very same arrays. A level
    // of 16 has its own set, because the number of segments is part of the key.
    for (std::size_t i = 0; i < ma->rpa.size(); ++i) EXPECT_EQ(ma->rpa[i]->va, mb->rpa[i]->va);
    EXPECT_TRUE(Near(mb->tm, TMatrix4x4D{{3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 7, 0, 0, 0, 0, 1}}, 1e-12));
    EXPECT_EQ(Body(1, 1, 2)->PrepareRenderMesh(pool, 16, 0, 0, 0, true)->rpa[0]->va->Name(), "CYL_VERT_16");
    // Strip, two fans, two loops and the rules; rules at quarter turns.
    ASSERT_EQ(ma->rpa.size(), 6u);
    const auto* rules = static_cast<const std::uint16_t*>(ma->rpa[5]->ia->Data());
    // The base ring is vertices 0 to 31 and the top ring 32 to 63. Each rule joins i to i + 32,
    // and a quarter of 32 segments is a step of 8.
    EXPECT_EQ(std::vector<std::uint16_t>(rules, rules + 8), (std::vector<std::uint16_t>{0, 32, 8, 40, 16, 48, 24, 56}));
}

TEST_F(ConeRender, RightConesSharePerProportion) {
    auto a = Body(1, 2, 3), b = Body(2, 4, 6);
    auto ma = a->PrepareRenderMesh(pool, 32, 0, 0, 0, false), mb = b->PrepareRenderMesh(pool, 32, 0, 0, 0, false);
    // The key holds height and top radius, both divided by the base radius: 3 / 1 and 2 / 1. The
    // second body gives 6 / 2 and 4 / 2, the same pair, and its base radius of 2 goes into the
    // matrix.
    EXPECT_EQ(ma->rpa[0]->va->Name(), "CONIC_VERT_3_2_32");
    EXPECT_EQ(ma->rpa[0]->va, mb->rpa[0]->va);
    EXPECT_EQ(mb->tm[0], 2);
    // A base radius of 0 cannot serve as the divisor, so the cone is keyed the other way up: 2 / 1
    // and 0 / 1, marked REV.
    auto p = Body(0, 1, 2);
    auto mp = p->PrepareRenderMesh(pool, 32, 0, 0, 0, false);
    EXPECT_EQ(mp->rpa[0]->va->Name(), "CONIC_VERT_REV_2_0_32");
    EXPECT_NE(mp->rpa[0]->na->Name(), ma->rpa[0]->na->Name());
    // The upright cone has the same proportions, 2 and 0, but its side leans the other way. The
    // two must not share normals.
    EXPECT_NE(mp->rpa[0]->na, Body(1, 0, 2)->PrepareRenderMesh(pool, 32, 0, 0, 0, true)->rpa[0]->na);
}

TEST_F(ConeRender, RingsMatchTheBoundaryOfObliqueAndCutBodies) {
    auto c = Body(1, 1.5, 3, 0.4, -0.2, 0.3, -0.2);
    c->Translate({1, 2, 3}, false);
    auto m = c->PrepareRenderMesh(pool, 64, 0, 0, 0, false);
    ASSERT_NE(m, nullptr);
    // An oblique or cut shape is not keyed by proportion, so its arrays belong to this body alone.
    EXPECT_TRUE(m->rpa[0]->va->IsIndividual());
    const auto* v = static_cast<const float*>(m->rpa[0]->va->Data());
    // Every ring point lies on the plane of its end curve, in model coordinates.
    for (int e = 0; e < 2; ++e) {
        const auto& curve = *c->GEdges()[static_cast<std::size_t>(e)];
        const TVector3D n = Vector3FTo3D(curve.Normal());
        // Edge points are relative to the origin, so it is added before comparing with model
        // coordinates. Any point of the curve will do, as only its plane matters.
        const TVector3D centre = Vec3DAdd(c->Origin(), curve.PointAtParameter(0));
        for (int i = 0; i < 64; ++i) {
            const int k = 64 * e + i;
            const TVector3D p = MatTransformPoint(m->tm, {v[3 * k], v[3 * k + 1], v[3 * k + 2]});
            EXPECT_NEAR(Vec3DDot(Vec3DAdd(p, Vec3DNegate(centre)), n), 0, 1e-5) << e << " " << i;
        }
    }
}

TEST_F(ConeRender, FlatOrChangedBodiesDropTheirMesh) {
    // A body this flat is not refused for its height alone, since even zero is allowed, yet it
    // gets no render mesh.
    EXPECT_EQ(Body(1, 1, 5e-5)->PrepareRenderMesh(pool, 32, 0, 0, 0, false), nullptr);
    auto c = Body(1, 1, 5);
    ASSERT_NE(c->PrepareRenderMesh(pool, 32, 0, 0, 0, false), nullptr);
    c->SetHeight(0);
    // The call that fails must also clear the mesh kept from before, or the old shape would still
    // be there to draw.
    EXPECT_EQ(c->PrepareRenderMesh(pool, 32, 0, 0, 0, false), nullptr);
    EXPECT_EQ(c->RenderMesh(), nullptr);
}

TEST_F(ConeRender, WireframeOnlyAndOpenBodies) {
    TVOManager wire;
    wire.rms = {rmWireframe};
    auto m = Body(1, 2, 3)->PrepareRenderMesh(wire, 32, 0, 0, 0, true);
    ASSERT_EQ(m->rpa.size(), 4u);
    // Even with wireframe alone the side surface comes along as a shaded primitive, but without
    // normals. The two cap fans are left out, so four primitives remain: the surface, two loops
    // and the rules.
    EXPECT_EQ(m->rpa[0]->rmode, rmShaded);
    EXPECT_EQ(m->rpa[0]->na, nullptr);
    TVOManager shaded;
    shaded.rms = {rmShaded};
    // With no caps and no wireframe, only the strip of the side is left.
    EXPECT_EQ(Body(1, 2, 3, 0, 0, 0, 0, false)->PrepareRenderMesh(shaded, 32, 0, 0, 0, true)->rpa.size(), 1u);
}

}  // namespace
}  // namespace cvp
