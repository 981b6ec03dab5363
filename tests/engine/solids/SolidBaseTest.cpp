// The solid base through a concrete kind: frame operations, snapping of view directions,
// ranges, the inside test under a model matrix, mirroring and the render-key numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/brep/PT_Face.h"
#include "engine/brep/PT_SphericalSurface.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/VOManager.h"
#include "engine/solids/PG_Box.h"
#include "engine/solids/PG_Conic3D.h"
#include "engine/solids/PG_Sphere.h"
#include "engine/solids/PG_Torus.h"
#include "platform/gl/GLRecorder.h"
#include "tests/support/EngineExpect.h"

#include <algorithm>
#include <functional>

namespace cvp {
namespace {

using test::Near;

TEST(SolidBase, FreshSolidIsInvalidWithUnitFrameAndDefaultDetail) {
    TPG_Sphere s;
    EXPECT_TRUE(s.IsInvalid());
    EXPECT_EQ(s.X_Axe(), XAxis3F);
    EXPECT_EQ(s.Y_Axe(), YAxis3F);
    EXPECT_EQ(s.Z_Axe(), ZAxis3F);
    EXPECT_EQ(s.ULOD(), 32);
    EXPECT_EQ(s.VLOD(), 32);
    EXPECT_FALSE(s.Solid());
    EXPECT_TRUE(s.GFaces().empty());
    EXPECT_TRUE(s.GEdges().empty());
}

// The comparisons are exact because any usual tolerance would hide a move of 5e-8.
TEST(SolidBase, TranslateSkipsTinyMovesUnlessUnconditional) {
    auto s = TPG_Sphere::Sphere({0, 0, 0}, 1, true);
    s->Translate({5e-8, 0, 0}, false);
    EXPECT_EQ(s->Origin(), (TVector3D{0, 0, 0}));
    s->Translate({5e-8, 0, 0}, true);
    EXPECT_EQ(s->Origin().x, 5e-8);
}

TEST(SolidBase, OrientZAxeDerivesXAndY) {
    struct Row {
        const char* name;
        TVector3F axe, z, x, y;
    };
    // The given axis is normalised, and X and Y follow so that Z cross X is Y. For minus Z, X
    // stays and Y flips: (0,0,-1) x (1,0,0) = (0,-1,0). A zero axis leaves the frame as it was.
    const Row rows[] = {
        {"already Z", {0, 0, 5}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"minus Z", {0, 0, -1}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
        {"along X", {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"zero axis", {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto s = TPG_Sphere::Sphere({0, 0, 0}, 1, true);
        // The address of the last face tells whether the solid was rebuilt. It is only compared,
        // never dereferenced, since a rebuild may have freed the face.
        const TPT_Face* before = s->GFaces().back().get();
        s->OrientZAxe(r.axe);
        EXPECT_TRUE(Near(s->Z_Axe(), r.z, 1e-6));
        EXPECT_TRUE(Near(s->X_Axe(), r.x, 1e-6));
        EXPECT_TRUE(Near(s->Y_Axe(), r.y, 1e-6));
        // Holds for the "already Z" and "zero axis" rows, where the frame does not change and the
        // faces must survive.
        if (r.z == ZAxis3F) {
            EXPECT_EQ(s->GFaces().back().get(), before) << "rebuilt without a change";
        }
    }
}

// A zero Z axis rejects the whole call, so the origin (9,9,9) is not taken either. The second call
// repeats the current frame and must not rebuild the faces; the third one changes both origin and
// axes.
TEST(SolidBase, SetTransformationIgnoresZeroAxesAndUnchangedFrames) {
    auto s = TPG_Sphere::Sphere({1, 2, 3}, 1, true);
    const TPT_Face* before = s->GFaces().back().get();
    s->SetTransformation({9, 9, 9}, {0, 0, 0}, {1, 0, 0});
    s->SetTransformation({1, 2, 3}, {0, 0, 1}, {1, 0, 0});
    EXPECT_EQ(s->Origin(), (TVector3D{1, 2, 3}));
    EXPECT_EQ(s->GFaces().back().get(), before);
    s->SetTransformation({4, 5, 6}, {0, 1, 0}, {1, 0, 0});
    EXPECT_EQ(s->Origin(), (TVector3D{4, 5, 6}));
    EXPECT_EQ(s->Z_Axe(), YAxis3F);
}

TEST(SolidBase, SnapToAxesProjectsNearlyAlignedDirections) {
    auto s = TPG_Sphere::Sphere({0, 0, 0}, 1, true);
    struct Row {
        const char* name;
        TVector3D dir, expected;
    };
    // The tolerance is 1e-3, so a stray component of 1e-5 is dropped. A snapped direction comes
    // back with unit length, as (0,-2,1e-5) becomes (0,-1,0), while an oblique one is returned
    // untouched and not normalised.
    const Row rows[] = {
        {"along Z", {1e-5, 0, 1}, {0, 0, 1}},
        {"against Y", {0, -2, 1e-5}, {0, -1, 0}},
        {"across Z", {1, 1, 1e-5}, {1 / std::sqrt(2.0), 1 / std::sqrt(2.0), 0}},
        {"oblique", {1, 2, 3}, {1, 2, 3}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(Near(s->SnapToAxes(r.dir, 1e-3), r.expected, 1e-6));
    }
}

// Faces are kept relative to the origin, so FaceRange runs from -2 to 2 in x wherever the sphere
// stands; GetRange adds the origin, 10 - 2 = 8 to 10 + 2 = 12.
TEST(SolidBase, RangeIsTheFacesMovedByTheOrigin) {
    auto s = TPG_Sphere::Sphere({10, 0, 0}, 2, true);
    EXPECT_TRUE(Near(s->GetRange(), TRange3D{8, -2, -2, 12, 2, 2}, 1e-6));
    EXPECT_TRUE(Near(s->FaceRange(), TRange3D{-2, -2, -2, 2, 2, 2}, 1e-6));
    s->Translate({1, 0, 0}, false);
    EXPECT_TRUE(Near(s->GetRange(), TRange3D{9, -2, -2, 13, 2, 2}, 1e-6));
}

TEST(SolidBase, InsideTestUnderAModelMatrixCarriesThePointNotTheSolid) {
    auto s = TPG_Sphere::Sphere({0, 0, 0}, 1, true);
    // The matrix places the solid 10 along x, so the point 10.5 becomes 0.5 in the solid's space,
    // inside the unit sphere, and 0.5 becomes -9.5, outside it.
    s->OnGetModelTM = [] { return MatTranslation({10, 0, 0}); };
    const TVector3DArray grid = s->GFaces().back()->CalcVertices(0.01, MinTessellationAngle, MaxTessellationAngle);
    // Many repeats, because moving the solid there and back for each query could add up rounding
    // errors. The exact comparisons after the loop would then fail.
    for (int i = 0; i < 200; ++i) {
        EXPECT_TRUE(s->IsPointInside({10.5, 0, 0}));
        EXPECT_FALSE(s->IsPointInside({0.5, 0, 0}));
    }
    EXPECT_EQ(s->Origin(), (TVector3D{0, 0, 0}));
    EXPECT_EQ(s->X_Axe(), XAxis3F);
    EXPECT_EQ(s->GFaces().back()->CalcVertices(0.01, MinTessellationAngle, MaxTessellationAngle), grid);
}

TEST(SolidBase, MirrorReflectsTheFrameAndKeepsNormalsOutward) {
    auto s = TPG_Sphere::SphereBand({2, 0, 0}, XAxis3F, ZAxis3F, 1, 1.5, 2, -0.4, 0.7, true);
    s->Mirror({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(s->Origin(), (TVector3D{-2, 0, 0}));
    EXPECT_TRUE(Near(s->X_Axe(), TVector3F{-1, 0, 0}, 1e-6));
    // A reflection in x = 0 alone would leave Y as it is and make the frame left-handed. Y is
    // reversed to keep it right-handed.
    EXPECT_TRUE(Near(s->Y_Axe(), TVector3F{0, -1, 0}, 1e-6));
    const auto* surf = s->Surface();
    ASSERT_NE(surf, nullptr);
    // Surface points are relative to the sphere's centre, so a normal points outwards when its dot
    // product with the point is positive. The evaluated surface is checked here and the stored
    // vertex grid below, as a mirror could put one right and leave the other inverted.
    for (double u : {0.1, 0.5, 0.9})
        for (double v : {0.0, 0.3, 0.8}) {
            const TSurfaceData d = surf->GetSurfaceData(u, v);
            EXPECT_GT(Vec3DDot(d.pt, Vector3FTo3D(d.n)), 0) << "u " << u << " v " << v;
        }
    for (std::size_t i = 0; i < surf->FVertices.size(); ++i)
        for (std::size_t k = 0; k < surf->FVertices[i].size(); ++k)
            EXPECT_GT(Vec3DDot(surf->FVertices[i][k], Vector3FTo3D(surf->FNormals[i][k])), 0);
}

// The lateral face of a mirrored body as the boundary drawing draws it (no render mesh, no
// rebuild by the caller): each normal points away from the body's core near its vertex.
TEST(SolidBase, MirroredBodiesDrawTheirBoundaryWithOutwardNormals) {
    // A fixed core suits the cylinder, cone and sphere. On the cone the outward normal is (4
    // radial, 1 up) / sqrt(17), so a base vertex, 1.5 out and 2 below the core, gives (6 - 2) /
    // sqrt(17), about 0.97, still clearly positive.
    const auto centre = [](TVector3D c) { return [c](const TVector3D&) { return c; }; };
    // The nearest point of the circle of radius r about c in the plane z = c.z.
    const auto ring = [](TVector3D c, double r) {
        return [c, r](const TVector3D& v) {
            // Undefined on the circle's axis, which a tube of radius 0.5 about a circle of radius
            // 2 never reaches. For c = (-2,0,0) and v = (0.5,0,0), d is (1,0,0), the core point is
            // (0,0,0) and the offset points along +x.
            const TVector3D d = Vec3DNormalize(TVector3D{v.x - c.x, v.y - c.y, 0});
            return TVector3D{c.x + r * d.x, c.y + r * d.y, c.z};
        };
    };
    struct Row {
        const char* name;
        std::function<std::unique_ptr<TP_3DGeometry>()> make;
        std::function<TVector3D(const TVector3D&)> core;  // after the mirror in x = 0
    };
    const Row rows[] = {
        {"cylinder",
         [] {
             return TPG_Conic3D::Cone({2, 0, 0}, {2, 0, 4}, 1, 1, true);
         },
         centre({-2, 0, 2})},
        {"cone",
         [] {
             return TPG_Conic3D::Cone({2, 0, 0}, {2, 0, 4}, 1.5, 0.5, true);
         },
         centre({-2, 0, 2})},
        {"ring",
         [] {
             return TPG_Torus::Torus({2, 0, 0}, ZAxis3F, XAxis3F, 2, 0.5, TwoPi, true);
         },
         ring({-2, 0, 0}, 2)},
        {"elbow",
         [] {
             // The whole circle serves as core for the quarter sweep too: the nearest point to a
             // vertex lies on the swept arc, whichever quarter that is after the mirror.
             return TPG_Torus::Torus({2, 0, 0}, ZAxis3F, XAxis3F, 2, 0.5, Pi / 2, true);
         },
         ring({-2, 0, 0}, 2)},
        {"sphere",
         [] {
             return TPG_Sphere::Sphere({2, 0, 0}, 1, true);
         },
         centre({-2, 0, 0})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<TP_3DGeometry> s = r.make();
        ASSERT_FALSE(s->IsInvalid());
        s->Mirror({0, 0, 0}, {1, 0, 0});
        // The lateral face, last in the list, as the boundary drawing draws it.
        ASSERT_FALSE(s->GFaces().empty());
        TPT_Face& side = *s->GFaces().back();
        GLRecorder rec;
        {
            GLScope scope(rec);
            side.CalcSegments(0.01);
            side.Draw(0.01);
            side.SetProcessed(false);
        }
        // The current normal is GL state and applies to the vertices that follow until it is set
        // again, so it is kept across the loop.
        TVector3F n{};
        int pairs = 0, outward = 0, inward = 0;
        for (const GLCall& c : rec.Calls()) {
            if (c.Name == "Normal3fv") {
                n = {static_cast<float>(c.Args[0]), static_cast<float>(c.Args[1]), static_cast<float>(c.Args[2])};
            } else if (c.Name == "Vertex3dv") {
                // The face draws relative to the solid's origin, while the cores are given in
                // world coordinates.
                const TVector3D v = Vec3DAdd(TVector3D{c.Args[0], c.Args[1], c.Args[2]}, s->Origin());
                const double d = Vec3DDot(Vector3FTo3D(n), Vector3DFromTo(r.core(v), v));
                ++pairs;
                // A dot product between -0.001 and 0.1 counts as neither, so rounding cannot fail
                // the test; a clearly inverted normal does.
                outward += d > 0.1;
                inward += d < -1e-3;
            }
        }
        // Without a minimum number of pairs, a face that drew nothing would pass the inward check.
        EXPECT_GT(pairs, 20);
        EXPECT_GT(outward, pairs / 2);
        EXPECT_EQ(inward, 0);
    }
}

TEST(SolidBase, RenderKeyNumbersAreShortAndLocaleFree) {
    struct Row {
        double x;
        int decimals;
        const char* text;
    };
    // Trailing zeros are dropped, the last decimal is rounded (2.71828 to four places is 2.7183),
    // and a negative value that rounds to zero loses its sign, so that it gives the same text as
    // zero.
    const Row rows[] = {{0.5, 8, "0.5"},  {3, 8, "3"},           {-0.125, 8, "-0.125"}, {1.0 / 3, 8, "0.33333333"},
                        {-1e-12, 8, "0"}, {2.71828, 4, "2.7183"}};
    for (const Row& r : rows) EXPECT_EQ(RenderKeyNumber(r.x, r.decimals), r.text) << r.x;
}

// A closed mesh culls its back faces and drops two-sided light only where nothing but its outside
// can be seen; a mirroring placement turns the front winding; the state is left as found.
TEST(SolidBase, ClosedMeshesAreDrawnOutsideOnlyWhereNothingElseCanBeSeen) {
    const std::vector<double> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::vector<double> mirrorX = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    struct Row {
        const char* name;
        bool solid;                // the sphere's flag; a full sphere is closed either way
        double latitude1;          // -pi/2 for a full sphere
        GLenum stateOn;            // a capability already on, or 0
        std::vector<double> view;  // the model-view matrix answered
        bool culled, cw;
    };
    // An open band shows its inside through the opening, and a clip plane can cut a closed body
    // open, so neither is culled. If the caller already culls, its setting stays in charge.
    // Without a model-view matrix the winding on screen cannot be told, so nothing is culled.
    const Row rows[] = {
        {"full sphere", false, -Pi / 2, 0, identity, true, false},
        {"solid band", true, -0.5, 0, identity, true, false},
        {"open band", false, -0.5, 0, identity, false, false},
        {"clip plane on", true, -Pi / 2, GL_CLIP_PLANE0 + 3, identity, false, false},
        {"pass that culls", true, -Pi / 2, GL_CULL_FACE, identity, false, false},
        {"mirrored view", true, -Pi / 2, 0, mirrorX, true, true},
        {"matrix unknown", true, -Pi / 2, 0, {}, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TVOManager pool;
        pool.rms = {rmShaded};
        auto s = TPG_Sphere::Sphere({0, 0, 0}, 1, r.solid);
        s->SetLatitude1(r.latitude1);
        // Prepared before the recorder takes over, so the record holds only the calls of the draw
        // itself.
        ASSERT_NE(s->PrepareRenderMesh(pool, 16, 0, 0, 0, false), nullptr);
        GLRecorder rec;
        // These are the answers to the draw's state queries. Two-sided light and counter-clockwise
        // fronts are the values that it must put back afterwards.
        rec.SetInteger(GL_LIGHT_MODEL_TWO_SIDE, {1});
        rec.SetInteger(GL_FRONT_FACE, {GL_CCW});
        if (r.stateOn) rec.SetInteger(r.stateOn, {1});
        if (!r.view.empty()) rec.SetDouble(GL_MODELVIEW_MATRIX, r.view);
        {
            GLScope scope(rec);
            s->Draw(false, true, false, 0.01, false);
        }
        const auto enables = rec.CallsNamed("Enable");
        const bool culled =
            std::any_of(enables.begin(), enables.end(), [](const GLCall& c) { return c.Args[0] == GL_CULL_FACE; });
        EXPECT_EQ(culled, r.culled);
        const auto models = rec.CallsNamed("LightModeli");
        const auto fronts = rec.CallsNamed("FrontFace");
        // With culling left alone the light model must not be touched either: visible back faces
        // need two-sided light.
        if (!r.culled) {
            EXPECT_TRUE(models.empty());
            continue;
        }
        // One-sided light for the draw, two-sided again after it; culling off again.
        ASSERT_EQ(models.size(), 2u);
        EXPECT_EQ(models[0].Args[1], 0);
        EXPECT_EQ(models[1].Args[1], 1);
        const auto disables = rec.CallsNamed("Disable");
        EXPECT_TRUE(
            std::any_of(disables.begin(), disables.end(), [](const GLCall& c) { return c.Args[0] == GL_CULL_FACE; }));
        // The mirroring matrix has determinant -1 and reverses each triangle's winding on screen,
        // so the outside faces turn clockwise. Without the switch, culling would remove the
        // outside and show the inside. Unmirrored rows must not set the winding at all.
        if (r.cw) {
            ASSERT_EQ(fronts.size(), 2u);
            EXPECT_EQ(fronts[0].Args[0], GL_CW);
            EXPECT_EQ(fronts[1].Args[0], GL_CCW);
        } else {
            EXPECT_TRUE(fronts.empty());
        }
        // The draw calls lie between the culling and its end.
        const auto seq = rec.Sequence();
        const auto draw = std::find(seq.begin(), seq.end(), "DrawElements");
        ASSERT_NE(draw, seq.end());
        // If CullFace was never called, the search gives the end of the sequence, which is not
        // before the draw, so this fails as well.
        EXPECT_LT(std::find(seq.begin(), seq.end(), "CullFace"), draw);
    }
}

// A box mirrored by its own frame (negative length) winds the other way on screen, closed or not.
TEST(SolidBase, AMirroringFrameTurnsTheFrontWinding) {
    for (bool solid : {true, false}) {
        SCOPED_TRACE(solid);
        TVOManager pool;
        pool.rms = {rmShaded};
        // The length of -2 puts the mirror into the solid's own placement; the model-view matrix
        // below is the identity, so the turned winding can come only from there.
        auto b = TPG_Box::Slab({0, 0, 0}, XAxis3F, ZAxis3F, -2, 1, 1, solid);
        ASSERT_NE(b->PrepareRenderMesh(pool, 16, 0, 0, 0, false), nullptr);
        GLRecorder rec;
        rec.SetInteger(GL_FRONT_FACE, {GL_CCW});
        rec.SetDouble(GL_MODELVIEW_MATRIX, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        {
            GLScope scope(rec);
            b->Draw(false, true, false, 0.01, false);
        }
        const auto fronts = rec.CallsNamed("FrontFace");
        ASSERT_EQ(fronts.size(), 2u);
        EXPECT_EQ(fronts[0].Args[0], GL_CW);
        EXPECT_EQ(fronts[1].Args[0], GL_CCW);
        // The open box is not culled but still needs its winding turned, since two-sided light
        // picks the side to light by it.
        EXPECT_EQ(rec.Count("CullFace"), solid ? 1 : 0);
    }
}

}  // namespace
}  // namespace cvp
