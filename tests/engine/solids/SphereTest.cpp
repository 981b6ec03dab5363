// The sphere family: boundary, volumes against closed forms, shells, the inside test,
// bounding object, polyface meshes, visible caps, point drawing and the shared render
// arrays with their keys and index ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/brep/PT_PlanarFace.h"
#include "engine/brep/PT_SphericalSurface.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/solids/PG_Sphere.h"
#include "platform/gl/GLRecorder.h"
#include "tests/support/EngineExpect.h"

#include "tests/engine/solids/MeshParts.h"

namespace cvp {
namespace {

using test::Near;
constexpr double HalfPi = Pi / 2;

// A band about the origin with radii r1, r2, r3 along its axes and latitudes a1, a2 in radians,
// measured from the equator. With solid left true, the open ends are closed by flat caps.
std::unique_ptr<TPG_Sphere> Band(double r1, double r2, double r3, double a1, double a2, bool solid = true) {
    return TPG_Sphere::SphereBand({0, 0, 0}, XAxis3F, ZAxis3F, r1, r2, r3, a1, a2, solid);
}

using test::MaxIndex;

TEST(Sphere, BoundaryOfSphereHemisphereAndOpenBand) {
    auto sphere = TPG_Sphere::Sphere({0, 0, 0}, 2, true);
    EXPECT_EQ(sphere->GFaces().size(), 1u);  // the poles close it
    EXPECT_EQ(sphere->GEdges().size(), 3u);
    EXPECT_EQ(sphere->Surface()->V0->EdgeType(), etSeam);
    // Both sides of the surface refer to the same edge object, not to two edges that happen to
    // coincide.
    EXPECT_EQ(sphere->Surface()->V0, sphere->Surface()->V1);

    auto semi = TPG_Sphere::SemiSphere({0, 0, 0}, XAxis3F, ZAxis3F, 2, 2, 2, true);
    // Although the upper limit of a hemisphere is the pole, it still gets two planar faces. The
    // order is lower cap, upper cap, then the curved surface, and the visibility test further down
    // relies on it.
    ASSERT_EQ(semi->GFaces().size(), 3u);
    const auto* lower = dynamic_cast<const TPT_PlanarFace*>(semi->GFaces()[0].get());
    const auto* upper = dynamic_cast<const TPT_PlanarFace*>(semi->GFaces()[1].get());
    // A face of another type makes dynamic_cast return null, so this check must come before the
    // normals are read.
    ASSERT_TRUE(lower && upper);
    EXPECT_TRUE(Near(lower->Normal(), TVector3F{0, 0, -1}, 1e-6));
    EXPECT_TRUE(Near(upper->Normal(), TVector3F{0, 0, 1}, 1e-6));
    EXPECT_EQ(semi->GFaces()[2]->FaceType(), stSpherical);

    // The latitudes are given in descending order and come back sorted, so Latitude1 is the lower
    // one whichever way round they were passed. Without solid the caps are left out and one face
    // remains.
    auto open = Band(1, 1, 1, 0.5, -0.5, false);
    EXPECT_EQ(open->Latitude1(), -0.5);
    EXPECT_EQ(open->Latitude2(), 0.5);
    EXPECT_EQ(open->GFaces().size(), 1u);
}

TEST(Sphere, VolumesOfZonesAgainstClosedForms) {
    struct Row {
        const char* name;
        double r1, r2, r3, a1, a2, volume;
    };
    // Latitude is the parameter of the ellipsoid, not the angle seen from its centre, so the
    // height is the third radius times the sine: -0.3 gives z = -0.887 and 0.4 gives z = 1.168.
    const double z1 = 3 * std::sin(-0.3), z2 = 3 * std::sin(0.4);
    // The section at height z has the area Pi * r1 * r2 * (1 - z^2 / r3^2), and the volumes are
    // its integral between the two heights. For the unit zone z runs from -0.5 to 0.5, which gives
    // Pi * (1 - 0.25 / 3) = 11 Pi / 12.
    const Row rows[] = {
        {"sphere", 2, 2, 2, -HalfPi, HalfPi, 32 * Pi / 3},
        {"hemisphere", 2, 2, 2, 0, HalfPi, 16 * Pi / 3},
        {"sphere zone", 1, 1, 1, -Pi / 6, Pi / 6, 11 * Pi / 12},
        {"lower half spheroid", 2, 2, 1, -HalfPi, 0, 8 * Pi / 3},
        {"ellipsoid", 1, 2, 3, -HalfPi, HalfPi, 8 * Pi},
        {"ellipsoid zone", 1, 2, 3, -0.3, 0.4, Pi * 2 * ((z2 - z1) - (z2 * z2 * z2 - z1 * z1 * z1) / 27)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(Band(r.r1, r.r2, r.r3, r.a1, r.a2)->CalcVolume(0, false), r.volume, 1e-9);
    }
    // The same zone against a plain number, so a slip in the formula of the table cannot hide
    // behind an equal slip in the code.
    EXPECT_NEAR(Band(1, 2, 3, -0.3, 0.4)->CalcVolume(0, false), 12.3776, 1e-4);
}

TEST(Sphere, ShellVolumesOutsideAndInside) {
    auto s = TPG_Sphere::Sphere({0, 0, 0}, 2, true);
    // A thickness of 0 asks for the whole body, any other value here for the shell alone. The sign
    // picks the side and the result stays positive: 0.1 fills the space between radius 2 and 2.1,
    // -0.1 that between 1.9 and 2.
    EXPECT_NEAR(s->CalcVolume(0.1, false), 4 * Pi / 3 * (2.1 * 2.1 * 2.1 - 8), 1e-9);
    EXPECT_NEAR(s->CalcVolume(-0.1, false), 4 * Pi / 3 * (8 - 1.9 * 1.9 * 1.9), 1e-9);
    // An upper hemisphere: the equator plane stays, the pole moves out with the radius.
    auto h = Band(1, 1, 1, 0, HalfPi);
    // The height of a latitude is radius times sine, and sin 0 = 0 keeps the flat side at z = 0
    // for both radii. The shell is therefore half of a full one, 2 Pi / 3 * 2.375 = 4.97, with no
    // slab added under the equator.
    EXPECT_NEAR(h->CalcVolume(0.5, false), 2 * Pi / 3 * (1.5 * 1.5 * 1.5 - 1), 1e-9);
}

TEST(Sphere, InvalidShapesHaveNothing) {
    struct Row {
        const char* name;
        double r, a1, a2;
    };
    // The first two rows fall under the tolerances for radius and span, and the next two pass the
    // poles at -1.571 and 1.571. Every ordered comparison with NaN is false, so a validity check
    // that merely looks for values out of range would let the last row through.
    const Row rows[] = {{"tiny radius", 5e-8, -1, 1},
                        {"no span", 1, 0.3, 0.3},
                        {"below the lower pole", 1, -2, 0},
                        {"above the upper pole", 1, 0, 2},
                        {"not a number", 1, std::nan(""), 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto s = std::make_unique<TPG_Sphere>();
        s->SetData({1, 2, 3}, ZAxis3F, XAxis3F, r.r, r.r, r.r, r.a1, r.a2, true, true);
        EXPECT_TRUE(s->IsInvalid());
        EXPECT_TRUE(s->GFaces().empty());
        EXPECT_TRUE(s->GEdges().empty());
        EXPECT_EQ(s->CalcVolume(0, false), 0);
        EXPECT_TRUE(s->CalcAcadMesh(true, 0.1, MinTessellationAngle, MaxTessellationAngle).empty());
        TVOManager pool;
        pool.rms = {rmShaded, rmWireframe};
        EXPECT_EQ(s->PrepareRenderMesh(pool, 256, 0, 0, 0, false), nullptr);
        // An invalid sphere still hands out a bounding object, placed at its origin with its
        // points left at zero, so a caller gets an object here where PrepareRenderMesh returns
        // null.
        auto bo = s->GetBoundingObject();
        EXPECT_EQ(bo->Origin(), (TVector3D{1, 2, 3}));
        EXPECT_TRUE(std::all_of(bo->Points.begin(), bo->Points.end(), [](auto& p) { return p == TVector3D{}; }));
    }
}

TEST(Sphere, SettersIgnoreTinyChangesAndRebuildOtherwise) {
    auto s = TPG_Sphere::Sphere({0, 0, 0}, 2, true);
    // The address of the face serves as a mark for a rebuild. It is compared and never
    // dereferenced, because a later rebuild may free the face.
    const TPT_Face* before = s->Surface();
    s->SetRadius1(2 + 5e-8);
    EXPECT_EQ(s->Surface(), before);
    // Moving the lower limit from the pole to the equator turns the sphere into a hemisphere: two
    // cap faces join the curved one, and the volume halves from 32 Pi / 3 to 16 Pi / 3.
    s->SetLatitude1(0);
    EXPECT_EQ(s->Latitude1(), 0);
    EXPECT_EQ(s->GFaces().size(), 3u);
    EXPECT_NEAR(s->CalcVolume(0, false), 16 * Pi / 3, 1e-9);
    // Opening the body takes both caps away again and leaves the curved face.
    s->SetSolid(false);
    EXPECT_EQ(s->GFaces().size(), 1u);
}

TEST(Sphere, InsideTestOfBodiesAwayFromTheOrigin) {
    struct Row {
        const char* name;
        TVector3D p;
        bool inside;
    };
    auto s = TPG_Sphere::Sphere({10, 0, 0}, 2, true);
    // The probes are model points while the sphere sits at x = 10, so a test that forgot to
    // subtract the origin would fail at the centre and accept none of the inner points.
    const Row sphereRows[] = {{"centre", {10, 0, 0}, true},
                              {"near the pole", {10, 0, 1.99}, true},
                              {"inside", {11.9, 0, 0}, true},
                              {"outside", {12.1, 0, 0}, false},
                              {"far", {0, 0, 0}, false}};
    for (const Row& r : sphereRows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(s->IsPointInside(r.p), r.inside);
    }
    // A solid band between the planes z = sin(-0.5) and z = sin(0.5) of a turned frame.
    auto b = TPG_Sphere::SphereBand({0, 0, 0}, YAxis3F, XAxis3F, 1, 1, 1, -0.5, 0.5, true);
    EXPECT_TRUE(b->IsPointInside({0.4, 0, 0}));
    // The point is well within the radius of 1 and is rejected by the cap plane alone.
    EXPECT_FALSE(b->IsPointInside({0.6, 0, 0}));
    // Here the axial position is 0 and only the radius decides.
    EXPECT_TRUE(b->IsPointInside({0, 0, 0.9}));
}

TEST(Sphere, ScaleMovesOnlyTheOriginAndUniformScaleTheRadii) {
    auto s = Band(1, 2, 3, -0.2, 0.3);
    s->Translate({1, 1, 1}, false);
    // Scale with separate factors moves the origin from (1, 1, 1) to (2, 2, 2) and leaves the
    // radii as they were, even when the three factors are equal.
    s->Scale(2, 2, 2, {0, 0, 0});
    EXPECT_EQ(s->Origin(), (TVector3D{2, 2, 2}));
    EXPECT_EQ(s->Radius3(), 3);
    // ScaleUniform takes the origin on to (4, 4, 4) and also doubles the radii 1, 2, 3 to 2, 4, 6.
    s->ScaleUniform(2, {0, 0, 0});
    EXPECT_EQ(s->Origin(), (TVector3D{4, 4, 4}));
    EXPECT_EQ(s->Radius1(), 2);
    EXPECT_EQ(s->Radius2(), 4);
    EXPECT_EQ(s->Radius3(), 6);
}

TEST(Sphere, CloneCopiesEveryField) {
    auto s = std::make_unique<TPG_Sphere>();
    // All radii and both latitudes differ, so a field that is left out or swapped in Clone shows
    // up. The axis vectors are deliberately not of unit length, and the copy is compared with what
    // the source reports, not with these inputs.
    s->SetData({1, 2, 3}, {0, 0, 2}, {0, 3, 0}, 1, 2, 3, -0.25, 0.75, true, true);
    auto c = s->Clone();
    auto* k = dynamic_cast<TPG_Sphere*>(c.get());
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->Origin(), s->Origin());
    EXPECT_EQ(k->X_Axe(), s->X_Axe());
    EXPECT_EQ(k->Z_Axe(), s->Z_Axe());
    EXPECT_EQ(k->Y_Axe(), s->Y_Axe());
    EXPECT_EQ(k->Radius1(), 1);
    EXPECT_EQ(k->Radius2(), 2);
    EXPECT_EQ(k->Radius3(), 3);
    EXPECT_EQ(k->Latitude1(), -0.25);
    EXPECT_EQ(k->Latitude2(), 0.75);
    EXPECT_TRUE(k->Solid());
    EXPECT_EQ(k->GFaces().size(), s->GFaces().size());
    // The clone owns its own faces, so a setter that rebuilds one body cannot pull the surface
    // from under the other.
    EXPECT_NE(k->Surface(), s->Surface());
    EXPECT_EQ(k->CalcVolume(0, false), s->CalcVolume(0, false));
}

TEST(Sphere, BoundingObjectBoxesTheBand) {
    auto b = Band(1, 2, 3, 0.2, 0.6);
    b->Translate({5, 0, 0}, false);
    auto bo = b->GetBoundingObject();
    EXPECT_EQ(bo->Origin(), (TVector3D{5, 0, 0}));
    ASSERT_EQ(bo->Points.size(), 8u);
    // The points are relative to the origin of the object, so the shift by 5 does not appear in
    // them. The band lies above the equator, so it is widest at its lower latitude 0.2: half
    // widths 0.98 and 1.96, with z from 0.596 to 1.694.
    EXPECT_TRUE(Near(bo->Points[0], TVector3D{-std::cos(0.2), -2 * std::cos(0.2), 3 * std::sin(0.2)}, 1e-9));
    EXPECT_TRUE(Near(bo->Points[6], TVector3D{std::cos(0.2), 2 * std::cos(0.2), 3 * std::sin(0.6)}, 1e-9));
    // Plane normals point outwards: normal * p + distance is negative inside the box and zero on a
    // plane, so each corner must stay at or below zero for all six planes.
    for (int k = 0; k < 6; ++k)
        for (const TVector3D& p : bo->Points)
            EXPECT_LE(Vec3DDot(bo->Normals[k], p) + bo->Distances[k], 1e-9) << "plane " << k;
    // Every point of the surface lies in the box.
    for (const TVector3D& p : b->Surface()->CalcVertices(0.01, MinTessellationAngle, MaxTessellationAngle))
        for (int k = 0; k < 6; ++k) EXPECT_LE(Vec3DDot(bo->Normals[k], p) + bo->Distances[k], 1e-9);
}

TEST(Sphere, BoundingMeshOfABand) {
    auto b = Band(1, 2, 3, -0.4, 0.6);
    b->Translate({5, 0, 0}, false);
    auto bm = b->GetBoundingMesh(0, 0.05, false);
    EXPECT_EQ(bm->BOType, boSphere);
    EXPECT_EQ(bm->ObjParameters, (TDoubleArray{1, 2, 3}));
    EXPECT_TRUE(bm->IsPointInsideBPlanes({5, 0, 0}));
    // The upper cap lies at z = 3 sin 0.6 = 1.694, and 0.01 above it is already outside. Unlike
    // the points of the bounding object, the planes here take model coordinates.
    EXPECT_FALSE(bm->IsPointInsideBPlanes({5, 0, 3 * std::sin(0.6) + 0.01}));
    ASSERT_FALSE(bm->BMPoints.empty());
    for (const TVector3D& p : bm->BMPoints) {
        // Mesh points are in model coordinates, so the shift is taken off before they are put into
        // x^2 + y^2 / 4 + z^2 / 9 = 1, the equation for the radii 1, 2 and 3.
        const TVector3D q = Vec3DAdd(p, {-5, 0, 0});
        EXPECT_NEAR(q.x * q.x + q.y * q.y / 4 + q.z * q.z / 9, 1, 1e-9);
    }
    EXPECT_FALSE(bm->BMFaces.empty());
    EXPECT_TRUE(std::any_of(bm->BMEdges.begin(), bm->BMEdges.end(), [](const auto& e) { return e->real; }));
    // The two ends of an edge are positions in BMPoints, so neither may reach its size.
    for (const auto& e : bm->BMEdges) {
        EXPECT_LT(e->spi, static_cast<int>(bm->BMPoints.size()));
        EXPECT_LT(e->epi, static_cast<int>(bm->BMPoints.size()));
    }
}

TEST(Sphere, PolyfaceMeshesOfSphereAndClosedBand) {
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed band" : "sphere");
        auto s = closed ? Band(1, 1, 1, -0.5, 0.5) : TPG_Sphere::Sphere({3, 0, 0}, 1, true);
        auto list = s->CalcAcadMesh(true, 0.05, MinTessellationAngle, MaxTessellationAngle);
        ASSERT_EQ(list.size(), 1u);
        const TPG_AcadMesh& g = *list[0];
        const int r = g.RowsNumber, c = g.ColumnsNumber;
        // Closing the band adds no vertices, since the cap triangles reuse the points of the grid.
        // A row runs from the lower latitude to the upper one, which puts vertex 0 at the bottom
        // and vertex c - 1 at the top.
        ASSERT_EQ(g.Vertices.size(), static_cast<std::size_t>(r * c));
        // The last row repeats the first at the seam, so a cap outline has r - 1 different points
        // and splits into r - 3 triangles. With 17 rows that is 16 points and 14 triangles per
        // cap.
        const int caps = closed ? 2 * (r - 3) : 0;
        EXPECT_EQ(g.FaceCount(), (r - 1) * (c - 1) + caps);
        // Polyface indices count from 1, so 0 is invalid and r * c is the last vertex.
        for (std::intptr_t i : g.Indices) {
            EXPECT_GE(i, 1);
            EXPECT_LE(i, r * c);
        }
        // Column 0 on the lower latitude, in model coordinates.
        EXPECT_NEAR(g.Vertices[0].z, closed ? std::sin(-0.5) : -1, 1e-9);
        EXPECT_NEAR(g.Vertices[static_cast<std::size_t>(c - 1)].z, closed ? std::sin(0.5) : 1, 1e-9);
        if (!closed) {
            EXPECT_NEAR(g.Vertices[0].x, 3, 1e-9);
        }
    }
    auto b = Band(1, 1, 1, -0.5, 0.5);
    // With false as first argument the parts come as separate meshes: a bare grid without indices,
    // then two caps with vertices of their own that leave out the repeated seam point.
    auto grid = b->CalcAcadMesh(false, 0.05, MinTessellationAngle, MaxTessellationAngle);
    ASSERT_EQ(grid.size(), 3u);
    EXPECT_TRUE(grid[0]->Indices.empty());
    const int r = grid[0]->RowsNumber;
    EXPECT_EQ(grid[1]->Vertices.size(), static_cast<std::size_t>(r - 1));
    EXPECT_NEAR(grid[1]->Vertices[0].z, std::sin(0.5), 1e-9);  // the upper cap first
    // The lower cap comes last here, whereas GFaces holds it first, so positions in the two lists
    // do not correspond.
    EXPECT_NEAR(grid[2]->Vertices[0].z, std::sin(-0.5), 1e-9);
    EXPECT_EQ(grid[1]->FaceCount(), r - 3);
}

TEST(Sphere, VisibleEdgePassShowsTheCapFacingTheViewer) {
    for (double dz : {-1.0, 1.0}) {
        SCOPED_TRACE(dz);
        auto b = Band(1, 1, 1, -0.5, 0.5);
        b->CalcVisibleEdges({0, 1e-6, dz}, IdentityMatrix, 1e-3);
        // The vector is the direction of view, and a cap shows when its normal points against it.
        // Looking along +Z the viewer is below and sees the lower cap, face 0; looking along -Z it
        // is face 1.
        EXPECT_EQ(b->GFaces()[0]->IsVisible, dz > 0);
        EXPECT_EQ(b->GFaces()[1]->IsVisible, dz < 0);
    }
}

TEST(Sphere, ATinySphereDrawsAsAPoint) {
    GLRecorder rec;
    GLScope scope(rec);
    // The fourth argument is the length the sphere is measured against: a radius of 2 at 2 gives a
    // ratio of 1 and a point, while 2.5 at 2 gives 1.25 and real outlines. The recorder stands in
    // for GL, so no context is needed.
    TPG_Sphere::Sphere({0, 0, 0}, 2, true)->Draw(false, false, false, 2, false);
    EXPECT_EQ(rec.Count("Begin"), 1);
    ASSERT_EQ(rec.CallsNamed("Begin")[0].Args.at(0), GL_POINTS);
    // Without this the GL_POINTS call of the first sphere would still be in the list that the loop
    // below checks.
    rec.ClearCalls();
    TPG_Sphere::Sphere({0, 0, 0}, 2.5, true)->Draw(false, false, false, 2, false);
    for (const GLCall& c : rec.CallsNamed("Begin")) EXPECT_NE(c.Args.at(0), GL_POINTS);
    EXPECT_GT(rec.Count("Vertex3dv"), 4);
}

// googletest builds a new fixture for each test, so each starts with an empty pool and arrays are
// shared only among the meshes of one test.
class SphereRender : public ::testing::Test {
protected:
    void SetUp() override { pool.rms = {rmWireframe, rmShaded}; }
    TVOManager pool;
};

TEST_F(SphereRender, FullSphereAtTheEnginesDetail) {
    auto s = TPG_Sphere::Sphere({1, 2, 3}, 2, true);
    auto m = s->PrepareRenderMesh(pool, 256, 0, 0, 0, false);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(s->RenderMesh(), m);
    const TP_RenderPrimitive& strip = *m->rpa.at(0);
    EXPECT_EQ(strip.rmode, rmShaded);
    EXPECT_EQ(strip.pmode, static_cast<std::uint32_t>(GL_TRIANGLE_STRIP));
    EXPECT_EQ(strip.va->Name(), "SPHERE_VERT_256");
    EXPECT_EQ(strip.na->Name(), "SPHERE_NORM_256");
    EXPECT_EQ(strip.ia->Name(), "SPHERE_SURFACE_IND_256");
    // Level 256 means 256 points round a circle and half as many steps from pole to pole, so 129
    // rings. Count is in floats, three to a vertex: 33024 vertices, which 16-bit indices still
    // reach.
    EXPECT_EQ(strip.va->Count(), 3 * 129 * 256);
    // Each of the 128 bands between neighbouring rings takes two indices per point, and four more
    // go to the strip's doubled ends, 65540 in all.
    EXPECT_EQ(strip.ia->Count(), 2 * 256 * 128 + 4);
    EXPECT_EQ(strip.ia->Mode(), static_cast<std::uint32_t>(GL_UNSIGNED_SHORT));
    EXPECT_EQ(MaxIndex(*strip.ia), 129u * 256 - 1);
    // The strip starts at the last vertex and ends at the first, twice each.
    const auto* ix = static_cast<const std::uint16_t*>(strip.ia->Data());
    EXPECT_EQ(ix[0], 33023);
    EXPECT_EQ(ix[1], 33023);
    EXPECT_EQ(ix[strip.ia->Count() - 1], 0);
    // Unit-sphere vertices; the matrix carries radius and place.
    const auto* v = static_cast<const float*>(strip.va->Data());
    for (int i = 0; i < strip.va->Count(); i += 3)
        ASSERT_NEAR(v[i] * v[i] + v[i + 1] * v[i + 1] + v[i + 2] * v[i + 2], 1, 1e-5);
    // The radius sits on the diagonal and the position in elements 12 to 14, the column-major
    // layout of OpenGL.
    EXPECT_TRUE(Near(m->tm, TMatrix4x4D{{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1}}, 1e-12));
    // No caps; the equator and four meridians in the wireframe.
    ASSERT_EQ(m->rpa.size(), 6u);
    EXPECT_EQ(m->rpa[1]->va->Name(), "SPHERE_RULE_VERT_EQ_256");
    for (int r = 0; r < 4; ++r) {
        const TP_RenderPrimitive& p = *m->rpa[static_cast<std::size_t>(2 + r)];
        EXPECT_EQ(p.pmode, static_cast<std::uint32_t>(GL_LINE_STRIP));
        EXPECT_EQ(p.ia->Name(), "SPHERE_RULE_IND_" + std::to_string(r + 1) + "_129_256");
        // Meridian r starts at point 64 * r of the first ring, a quarter turn apart, and moves by
        // one ring of 256 points per step. Meridian 1 thus begins 64, 320.
        EXPECT_EQ(static_cast<const std::uint16_t*>(p.ia->Data())[1], 64 * r + 256);
    }
}

TEST_F(SphereRender, IndicesPastSixteenBitsSwitchToThirtyTwo) {
    auto s = TPG_Sphere::Sphere({0, 0, 0}, 1, true);
    auto m = s->PrepareRenderMesh(pool, 512, 0, 0, 0, true);
    const TP_RenderPrimitive& strip = *m->rpa.at(0);
    // 257 rings of 512 points make 131584 vertices. Cut to 16 bits, the last index 131583 would
    // become 511 and the strip would jump to a wrong vertex.
    ASSERT_EQ(strip.va->Count() / 3, 257 * 512);
    EXPECT_EQ(strip.ia->Mode(), static_cast<std::uint32_t>(GL_UNSIGNED_INT));
    EXPECT_EQ(MaxIndex(*strip.ia), 257u * 512 - 1);
    for (const auto& p : m->rpa) {
        // Some primitives have no index array and are drawn straight from their vertices, so ia
        // must be tested before use.
        if (p->ia) {
            EXPECT_LT(MaxIndex(*p->ia), static_cast<std::uint32_t>(p->va->Count() / 3)) << p->ia->Name();
        }
    }
}

TEST_F(SphereRender, EqualShapesShareAndBandsOwnTheirArrays) {
    auto a = TPG_Sphere::Sphere({0, 0, 0}, 1, true);
    auto b = TPG_Sphere::Sphere({5, 0, 0}, 7, true);
    auto ma = a->PrepareRenderMesh(pool, 64, 0, 0, 0, false);
    auto mb = b->PrepareRenderMesh(pool, 64, 0, 0, 0, false);
    ASSERT_EQ(ma->rpa.size(), mb->rpa.size());
    for (std::size_t i = 0; i < ma->rpa.size(); ++i) {
        // The same array objects, not equal copies: the vertices describe a unit sphere, and the
        // radii 1 and 7 live in the matrix of each mesh.
        EXPECT_EQ(ma->rpa[i]->va, mb->rpa[i]->va);
        EXPECT_EQ(ma->rpa[i]->ia, mb->rpa[i]->ia);
    }
    auto h = TPG_Sphere::SemiSphere({0, 0, 0}, XAxis3F, ZAxis3F, 2, 2, 2, true);
    EXPECT_EQ(h->PrepareRenderMesh(pool, 256, 0, 0, 0, false)->rpa[0]->va->Name(), "SEMISPHERE_VERT_256");

    auto band1 = Band(1, 1, 1, -0.5, 0.5), band2 = Band(1, 1, 1, -0.5, 0.5);
    auto m1 = band1->PrepareRenderMesh(pool, 64, 0, 0, 0, false);
    auto m2 = band2->PrepareRenderMesh(pool, 64, 0, 0, 0, false);
    // Bands keep individual arrays even when their parameters are equal, so two of them in one
    // pool do not share vertices.
    EXPECT_TRUE(m1->rpa[0]->va->IsIndividual());
    EXPECT_NE(m1->rpa[0]->va, m2->rpa[0]->va);
}

TEST_F(SphereRender, CapAndMeridianIndicesStayInsideEveryVertexArray) {
    // Bands of different ring counts at one level, and one shape at two levels.
    std::vector<std::unique_ptr<TPG_Sphere>> solids;
    // These shapes have the same number of points per ring but different numbers of rings. Index
    // arrays are looked up by name in one pool, so a name without the ring count would hand a
    // short band the indices of a longer one.
    solids.push_back(Band(1, 1, 1, -1.2, 0.1));
    solids.push_back(Band(1, 1, 1, -0.3, 0.1));
    solids.push_back(Band(1, 1, 1, -HalfPi, 0.2));
    solids.push_back(TPG_Sphere::Sphere({0, 0, 0}, 1, true));
    // Holding the meshes here keeps those of level 64 alive after the same solids are prepared
    // again at level 32. The check runs once all are built, so it also sees an array that a later
    // shape has altered.
    std::vector<std::shared_ptr<TP_RenderMesh>> meshes;
    for (int lod : {64, 32})
        for (auto& s : solids) meshes.push_back(s->PrepareRenderMesh(pool, lod, 0, 0, 0, true));
    for (std::size_t k = 0; k < meshes.size(); ++k)
        for (const auto& p : meshes[k]->rpa) {
            if (!p->ia) continue;
            SCOPED_TRACE(p->ia->Name() + " of mesh " + std::to_string(k));
            EXPECT_LT(MaxIndex(*p->ia), static_cast<std::uint32_t>(p->va->Count() / 3));
        }
}

TEST_F(SphereRender, PrimitiveOrderOfAClosedBand) {
    auto b = Band(1, 1, 1, -0.5, 0.5);
    auto m = b->PrepareRenderMesh(pool, 32, 0, 0, 0, false);
    std::vector<std::pair<TRenderMode, std::uint32_t>> got;
    for (const auto& p : m->rpa) got.emplace_back(p->rmode, p->pmode);
    // The curved strip comes first, then a fan and its outline for each cap, then the equator and
    // the four meridians. The full sphere above has the same list without the four cap entries.
    const std::vector<std::pair<TRenderMode, std::uint32_t>> want = {
        {rmShaded, GL_TRIANGLE_STRIP}, {rmShaded, GL_TRIANGLE_FAN},  {rmWireframe, GL_LINE_LOOP},
        {rmShaded, GL_TRIANGLE_FAN},   {rmWireframe, GL_LINE_LOOP},  {rmWireframe, GL_LINE_LOOP},
        {rmWireframe, GL_LINE_STRIP},  {rmWireframe, GL_LINE_STRIP}, {rmWireframe, GL_LINE_STRIP},
        {rmWireframe, GL_LINE_STRIP}};
    EXPECT_EQ(got, want);
    // A cap fan carries no normal array, so code that walks the primitives must test na before
    // reading it.
    EXPECT_EQ(m->rpa[1]->na, nullptr);
}

TEST_F(SphereRender, ASolidThatBecomesInvalidDropsItsMesh) {
    auto s = TPG_Sphere::Sphere({0, 0, 0}, 1, true);
    ASSERT_NE(s->PrepareRenderMesh(pool, 32, 0, 0, 0, false), nullptr);
    // A radius of zero makes the shape invalid after its mesh was built. The next
    // PrepareRenderMesh then returns null and also clears the stored mesh, so the old shape cannot
    // be drawn by mistake.
    s->SetRadius2(0);
    EXPECT_TRUE(s->IsInvalid());
    EXPECT_EQ(s->PrepareRenderMesh(pool, 32, 0, 0, 0, false), nullptr);
    EXPECT_EQ(s->RenderMesh(), nullptr);
}

}  // namespace
}  // namespace cvp
