// Chains and regions: adding contours with their checks, holes, the inside test, area,
// transforms of the fill, the parameter walk and neighbours.
#include "tests/support/EngineExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/geometry/P_ComplexLinearGeometry.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/PG_Polyline.h"
#include "engine/geometry/Tessellation.h"
#include "platform/gl/GLRecorder.h"

#include "tests/engine/geometry/GeometryTestShapes.h"

namespace cvp {
namespace {

using test::Near;

using test::Square;

// Near points within the tolerance of this file unless a case names its own.
constexpr double ComplexTol = 1e-9;

// Run at z = 0 and z = 5, so that the plane's offset is exercised as well as its normal. Points p
// of the plane satisfy Normal · p + Distance = 0, which gives Distance = -5 for the raised square.
// The region has no plane until its first contour and reports itself invalid up to then.
TEST(ComplexGeometry, RegionWithHole) {
    for (double z : {0.0, 5.0}) {
        auto outer = Square(0, 0, 10, z), hole = Square(3, 3, 4, z);
        auto r = TP_ComplexLinearGeometry::Region();
        EXPECT_TRUE(r->IsInvalid());
        ASSERT_TRUE(r->AddContour({outer.get()}, true));
        EXPECT_FALSE(r->IsInvalid());
        EXPECT_NEAR(r->Normal().z, 1, 1e-6);
        EXPECT_NEAR(r->Distance(), -z, 1e-9);
        // The third point lies above the middle of the square, one unit off the plane, so the
        // inside test has to check the distance to the plane as well as the outline.
        struct Case {
            TVector3D p;
            bool inside;
        } before[] = {{{5, 5, z}, true}, {{15, 5, z}, false}, {{5, 5, z + 1}, false}};
        for (const Case& c : before) EXPECT_EQ(r->IsPointInside(c.p), c.inside) << c.p.x << " " << c.p.z;
        EXPECT_NEAR(r->GetArea(false), 100, 1e-6);
        ASSERT_TRUE(r->AddContour({hole.get()}, true));
        // The hole spans 3 to 7 on both axes. The centre (5, 5), inside a moment ago, now falls in
        // it, and the area drops from 100 to 100 - 16 = 84.
        EXPECT_FALSE(r->IsPointInside({5, 5, z}));
        EXPECT_TRUE(r->IsPointInside({1, 1, z}));
        EXPECT_NEAR(r->GetArea(false), 84, 1e-6);  // not filled: measured on demand
        r->SetFill(true);
        EXPECT_FALSE(r->Modes().empty());
        EXPECT_NEAR(r->GetArea(false), 84, 1e-6);
        // Length counts the hole's edge too: 4 * 10 + 4 * 4 = 56.
        EXPECT_NEAR(r->GetLength(), 56, 1e-9);
    }
}

TEST(ComplexGeometry, ContourChecks) {
    // Three lines closing within 0.001 of the start.
    TPG_Line a({0, 0, 0}, {4, 0, 0}), b({4, 0, 0}, {4, 3, 0}), c({4, 3, 0}, {0.001, 0, 0});
    auto r1 = TP_ComplexLinearGeometry::Region();
    // The flag decides what happens to the 0.001 gap between the end of c and the start of a. With
    // true the contour is refused and the region stays invalid; with false the same three lines
    // are accepted.
    EXPECT_FALSE(r1->AddContour({&a, &b, &c}, true));
    EXPECT_TRUE(r1->IsInvalid());
    EXPECT_TRUE(r1->AddContour({&a, &b, &c}, false));

    auto region = TP_ComplexLinearGeometry::Region();
    auto base = Square(0, 0, 10), high = Square(2, 2, 2, 1);
    ASSERT_TRUE(region->AddContour({base.get()}, true));
    EXPECT_FALSE(region->AddContour({high.get()}, true));  // another plane
    // A refused contour must leave the list as it was, so the region still holds just its base
    // square.
    EXPECT_EQ(region->Contours().size(), 1u);
    EXPECT_FALSE(region->AddContour({}, true));
    TPG_Line l1({0, 0, 0}, {1, 0, 0}), l2({1, 0, 0}, {2, 0, 0});
    EXPECT_FALSE(TP_ComplexLinearGeometry::Region()->AddContour({&l1, &l2}, false));  // no plane

    auto chain = TP_ComplexLinearGeometry::Chain();
    // The joints bracket the chain's gap tolerance: m1 to m2 leaves 0.005 and is accepted, m2 to
    // m3 leaves 0.02 and is refused.
    TPG_Line m1({0, 0, 0}, {1, 0, 0}), m2({1.005, 0, 0}, {2, 1, 0}), m3({2.02, 1, 0}, {3, 1, 0});
    EXPECT_TRUE(chain->AddElement(&m1));
    EXPECT_TRUE(chain->AddElement(&m2));
    EXPECT_FALSE(chain->AddElement(&m3));
    EXPECT_FALSE(region->AddElement(&m3));
    std::string name;
    GeometryKindName(name, region.get());
    EXPECT_EQ(name, "Составная область");
    GeometryKindName(name, chain.get());
    EXPECT_EQ(name, "Составная линия");
}

TEST(ComplexGeometry, InsideWhereTheRayMeetsAVertex) {
    // The top edge dips to a spike whose tip (5, 5) lies on the test ray of points at y = 5.
    auto spike = TPG_Polyline::Polygon(
        {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {6, 10, 0}, {5, 5, 0}, {4, 10, 0}, {0, 10, 0}}, false);
    auto r = TP_ComplexLinearGeometry::Region();
    ASSERT_TRUE(r->AddContour({spike.get()}, true));
    struct Case {
        TVector3D p;
        // The tip must count as no crossing or as two. Counted once, it would add to the one side
        // wall on the ray of (2, 5) or (7, 5), whichever way the ray runs, and make an inside
        // point look outside. The point (5, 7) sits in the notch, which spans x = 4.6 to 5.4 at
        // that height, and (5, 4) is just below the tip.
        bool inside;
    } cases[] = {{{2, 5, 0}, true}, {{7, 5, 0}, true}, {{-2, 5, 0}, false}, {{5, 7, 0}, false}, {{5, 4, 0}, true}};
    for (const Case& c : cases) EXPECT_EQ(r->IsPointInside(c.p), c.inside) << c.p.x << "," << c.p.y;
    // A circle contour.
    auto circle = TPG_ConicCurve::Circle({0, 0, 0}, {0, 0, 1}, 2, false);
    auto disc = TP_ComplexLinearGeometry::Region();
    ASSERT_TRUE(disc->AddContour({circle.get()}, true));
    EXPECT_TRUE(disc->IsPointInside({1.9, 0, 0}));
    // This point is within the circle's bounding square but 2.12 from the centre, beyond the
    // radius 2, so a box test would get it wrong.
    EXPECT_FALSE(disc->IsPointInside({1.5, 1.5, 0}));
    EXPECT_NEAR(disc->GetArea(false), 4 * Pi, 0.01);
}

// The parameter is a fraction of the whole length, here 1 + 3 = 4. Parameter 0.5 is 2 along the
// chain, one unit past the corner, so (1, 1, 0); parameter 0.1 is 0.4 along the first line. Equal
// shares per element would put 0.5 at the corner instead.
TEST(ComplexGeometry, ChainWalkAndNeighbours) {
    TPG_Line a({0, 0, 0}, {1, 0, 0}), b({1, 0, 0}, {1, 3, 0});
    auto chain = TP_ComplexLinearGeometry::Chain();
    ASSERT_TRUE(chain->AddElement(&a));
    ASSERT_TRUE(chain->AddElement(&b));
    EXPECT_TRUE(Near(chain->PointAtParameter(0.5), {1, 1, 0}, ComplexTol));
    EXPECT_TRUE(Near(chain->PointAtParameter(0.1), {0.4, 0, 0}, ComplexTol));
    EXPECT_TRUE(Near(chain->PointAtParameter(1), {1, 3, 0}, ComplexTol));  // the end
    EXPECT_NEAR(chain->TangentAtParameter(0.9).y, 1, 1e-6);
    EXPECT_TRUE(Near(chain->GetEndPoint(), {1, 3, 0}, ComplexTol));
    // True asks for the element before, false for the one after. An open chain ends at b, so
    // nothing follows it.
    EXPECT_EQ(chain->GetElementNeighbour(&b, true), &a);
    EXPECT_EQ(chain->GetElementNeighbour(&b, false), nullptr);
    TP_LinearGeometry *pe = nullptr, *ne = nullptr;
    // Starting from -1 shows that the contour index was really written, since the expected value
    // is 0.
    int ci = -1;
    chain->GetJoinedElements(&a, pe, ne, ci);
    EXPECT_EQ(pe, nullptr);
    EXPECT_EQ(ne, &b);
    EXPECT_EQ(ci, 0);
    const TVector3DArray2 v = chain->CalcContourVertices(0.01, MinTessellationAngle, MaxTessellationAngle, 0);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].size(), 3u);  // the shared point once

    // A region of two contours: the walk has no answer.
    auto outer = Square(0, 0, 10), hole = Square(3, 3, 4);
    auto r = TP_ComplexLinearGeometry::Region();
    ASSERT_TRUE(r->AddContour({outer.get()}, true));
    ASSERT_TRUE(r->AddContour({hole.get()}, true));
    EXPECT_TRUE(Near(r->PointAtParameter(0.5), {0, 0, 0}, ComplexTol));
    double len = 0, area = 0;
    const TVector3D c = r->GetCentroid(len, area);  // unfilled: the first contour only
    EXPECT_TRUE(Near(c, {5, 5, 0}, 1e-6));
    // The length still sums both contours, 40 + 16, although the centroid comes from one.
    EXPECT_NEAR(len, 56, 1e-9);
    EXPECT_EQ(r->GetElementNeighbour(outer.get(), false), outer.get());  // cyclic
}

TEST(ComplexGeometry, FillMovesWithTheRegionAndClonesOwnTheirCurves) {
    auto outer = Square(0, 0, 10), hole = Square(3, 3, 4);
    // Declared outside the block so that the clone outlives the region it was made from. The
    // checks after the block would fail if the clone still leaned on the region.
    std::unique_ptr<TP_Geometry> copy;
    {
        auto r = TP_ComplexLinearGeometry::Region();
        ASSERT_TRUE(r->AddContour({outer.get()}, true));
        ASSERT_TRUE(r->AddContour({hole.get()}, true));
        r->SetFill(true);
        const TNativeIntArray2 before = r->Addresses();
        r->Translate({1, 2, 3}, false);
        EXPECT_EQ(r->Addresses(), before);  // no new triangulation
        EXPECT_NEAR(r->GetArea(false), 84, 1e-6);
        EXPECT_NEAR(r->Distance(), -3, 1e-9);
        // These are the old points (1, 1, 0) and (5, 5, 0) moved by (1, 2, 3): the first in the
        // ring, the second in the hole. The inside test must follow the move together with the
        // fill.
        EXPECT_TRUE(r->IsPointInside({2, 3, 3}));
        EXPECT_FALSE(r->IsPointInside({6, 7, 3}));
        r->Rotate(Pi / 2, {0, 0, 1}, {0, 0, 0}, false);
        EXPECT_NEAR(r->GetArea(false), 84, 1e-6);
        double len = 0, area = 0;
        const TVector3D c = r->GetCentroid(len, area);
        EXPECT_NEAR(area, 84, 1e-6);
        // The common centre of both squares goes from (5, 5, 0) to (6, 7, 3) by the translation,
        // and the quarter turn about z maps (x, y) to (-y, x), giving (-7, 6, 3).
        EXPECT_TRUE(Near(c, {-7, 6, 3}, 1e-6));
        copy = r->Clone();
    }
    // The region is gone; the curves it referred to are not.
    EXPECT_EQ(outer->VertsCount(), 4);
    auto* cl = dynamic_cast<TP_ComplexLinearGeometry*>(copy.get());
    ASSERT_NE(cl, nullptr);
    EXPECT_NE(cl->Contours()[0][0], outer.get());
    EXPECT_NEAR(cl->GetArea(false), 84, 1e-6);
}

TEST(ComplexGeometry, ScaledAndStretchedRegionsKeepTheirPlane) {
    // A square in the plane z = x; stretched 2 along x its plane tilts to (-1, 0, 2)/sqrt5.
    auto tilted = TPG_Polyline::Polygon({{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 0}}, false);
    auto r = TP_ComplexLinearGeometry::Region();
    ASSERT_TRUE(r->AddContour({tilted.get()}, true));
    // Element 0 is the x scale. The normal can't simply be multiplied by this matrix: (-1, 0, 1)
    // would become (-2, 0, 1), while the stretched plane z = x / 2 has the normal (-1, 0, 2). The
    // check takes the absolute value, so either side of the plane will do.
    TMatrix4x4D stretch = IdentityMatrix;
    stretch[0] = 2;
    r->Transform(stretch);
    EXPECT_NEAR(std::fabs(r->Normal().z) * std::sqrt(5.0), 2, 1e-5);
    EXPECT_TRUE(r->IsPointInside({1, 0.5, 0.5}));
    // Mirrored by a negative scale, the outline still runs counter-clockwise about the normal.
    auto flat = Square(0, 0, 10);
    auto m = TP_ComplexLinearGeometry::Region();
    ASSERT_TRUE(m->AddContour({flat.get()}, true));
    // Negating x turns a counter-clockwise outline into a clockwise one as seen from +z, so the
    // normal has to flip to -z. The area must stay positive.
    m->Scale(-1, 1, 1, {0, 0, 0});
    EXPECT_NEAR(m->Normal().z, -1, 1e-6);
    EXPECT_TRUE(m->IsPointInside({-5, 5, 0}));
    EXPECT_NEAR(m->GetArea(false), 100, 1e-6);
}

TEST(ComplexGeometry, DrawsFillOrOutline) {
    auto outer = Square(0, 0, 10), hole = Square(3, 3, 4);
    auto r = TP_ComplexLinearGeometry::Region();
    ASSERT_TRUE(r->AddContour({outer.get()}, true));
    ASSERT_TRUE(r->AddContour({hole.get()}, true));
    GLRecorder gl;
    GLScope scope(gl);
    r->Draw(false, true, false, 0.01, false);  // not filled: the outlines
    EXPECT_EQ(gl.Count("Normal3fv"), 0);
    // At least the four corners of each of the two squares. The recorder adds up calls, so it is
    // cleared before each further draw to keep the counts of one draw apart.
    const int outline = gl.Count("Vertex3dv");
    EXPECT_GE(outline, 8);
    gl.ClearCalls();
    r->SetFill(true);
    r->Draw(false, true, false, 0.01, false);
    EXPECT_EQ(gl.Count("Normal3fv"), 1);
    // Modes and Addresses run in parallel: one Begin for each mode, and one vertex call for each
    // entry of the address arrays. The single normal serves the whole flat fill.
    EXPECT_EQ(gl.Count("Begin"), static_cast<int>(r->Modes().size()));
    int expected = 0;
    for (const auto& a : r->Addresses()) expected += static_cast<int>(a.size());
    EXPECT_EQ(gl.Count("Vertex3dv"), expected);
    EXPECT_GE(expected, 10);  // a square ring needs eight triangles (a strip of ten at least)
    gl.ClearCalls();
    r->Draw(false, true, true, 0.01, false);  // picking draws the curves
    EXPECT_EQ(gl.Count("Normal3fv"), 0);
}

}  // namespace
}  // namespace cvp
