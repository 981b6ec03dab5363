/*
 * Checks the tessellator, its fast path against GLU, and the small geometry helpers used around
 * it. A polygon is fed contour by contour between begin and end calls; the outcome is either
 * recorded as primitives with vertex addresses or sent straight to GL. Mode, fast-path switch and
 * last result are shared state, so tests restore the switches they change and read a result before
 * the next recording. For the comparison with GLU, both results are flattened into plain
 * triangles, then compared by area, by winding and by how often sample points are covered.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/PG_Point.h"
#include "engine/geometry/PG_Polyline.h"
#include "engine/geometry/Tessellation.h"
#include "platform/gl/GLRecorder.h"

namespace cvp {
namespace {

// Records the contours, each vertex addressed by itself, and copies the result.
void Record(const TVector3DArray2& contours, TTessModeArray& modes, TNativeIntArray2& addresses) {
    // Set on each call because the mode is shared: left in direct mode, the vertices would go to
    // GL and there would be nothing to fetch.
    SetTessellationMode(false);
    TessBeginPolygon();
    for (const TVector3DArray& c : contours) {
        TessBeginContour();
        // The loop variable must be a reference. The address passed along is what the result will
        // contain, so it has to point into the caller's contours, and these must outlive the
        // result.
        for (const TVector3D& v : c) TessVertex(v, &v);
        TessEndContour();
    }
    TessEndPolygon();
    GetTessellationResult(modes, addresses);
}

TEST(Tessellation, RecordedSquareMeasuresItsAreaAndCentre) {
    const TVector3DArray2 square = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
    TTessModeArray modes;
    TNativeIntArray2 addresses;
    Record(square, modes, addresses);
    ASSERT_FALSE(modes.empty());
    ASSERT_EQ(modes.size(), addresses.size());
    // A mode entry holds the GL primitive type and its number of vertices; the addresses at the
    // same index are those vertices.
    for (std::size_t p = 0; p < modes.size(); ++p) EXPECT_EQ(modes[p][1], addresses[p].size());
    EXPECT_NEAR(TessellationArea(modes, addresses), 1, 1e-12);
    double area = 0;
    const TVector3D c = TessellationCentroid(modes, addresses, area);
    EXPECT_NEAR(area, 1, 1e-12);
    EXPECT_NEAR(c.x, 0.5, 1e-12);
    EXPECT_NEAR(c.y, 0.5, 1e-12);
    // Every recorded address is one of the input vertices.
    for (const auto& list : addresses)
        for (std::intptr_t a : list) {
            // A square needs no additional points, so an address outside the input array would
            // mean a vertex had been invented or copied.
            const auto* v = reinterpret_cast<const TVector3D*>(a);
            EXPECT_TRUE(v >= square[0].data() && v < square[0].data() + 4);
        }
}

TEST(Tessellation, ConcavePolygonAndPolygonWithHole) {
    TTessModeArray modes;
    TNativeIntArray2 addresses;
    // An L of three unit squares: area 3, centroid (5/6, 5/6).
    const TVector3DArray2 ell = {{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}};
    Record(ell, modes, addresses);
    double area = 0;
    TVector3D c = TessellationCentroid(modes, addresses, area);
    EXPECT_NEAR(area, 3, 1e-12);
    EXPECT_NEAR(c.x, 5.0 / 6, 1e-12);
    EXPECT_NEAR(c.y, 5.0 / 6, 1e-12);

    // A 4x4 square with a unit hole at (1..2, 1..2): area 15, centroid (32 - 1.5)/15.
    const TVector3DArray2 holed = {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}},
                                   {{1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}}};
    // The output arrays still hold the L. An area of 15 rather than 18 shows that they are
    // replaced, not extended.
    Record(holed, modes, addresses);
    c = TessellationCentroid(modes, addresses, area);
    EXPECT_NEAR(area, 15, 1e-12);
    EXPECT_NEAR(c.x, 30.5 / 15, 1e-12);
    EXPECT_NEAR(c.y, 30.5 / 15, 1e-12);
}

TEST(Tessellation, DirectModeDrawsThroughTheCurrentInterface) {
    GLRecorder gl;
    GLScope scope(gl);
    // In direct mode the primitives are issued during tessellation, so the recorder has to be in
    // place before the polygon begins.
    SetTessellationMode(true);
    const TVector3DArray tri = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    TessBeginPolygon();
    TessBeginContour();
    for (const TVector3D& v : tri) TessVertex(v, &v);
    TessEndContour();
    TessEndPolygon();
    EXPECT_EQ(gl.Count("Begin"), 1);
    EXPECT_EQ(gl.Count("Vertex3dv"), 3);
    EXPECT_EQ(gl.Count("End"), 1);
    // Back to recording, because the mode outlives this test.
    SetTessellationMode(false);
}

TEST(Tessellation, ContoursBecomeTriangleFacesOfVertexNumbers) {
    TNativeIntArray faces;
    const TVector3DArray2 quad = {{{0, 0, 0}, {3, 0, 0}, {3, 2, 0}, {0, 2, 0}}};
    TessellateContours(faces, quad);
    // A face takes four numbers: three vertex numbers counted from 1, then the first one again.
    // Two triangles therefore make eight entries, and 1 is subtracted below before indexing.
    ASSERT_EQ(faces.size(), 8u);  // two triangles
    double area = 0;
    for (std::size_t f = 0; f < faces.size(); f += 4) {
        EXPECT_EQ(faces[f], faces[f + 3]);
        for (int k = 0; k < 4; ++k) {
            EXPECT_GE(faces[f + k], 1);
            EXPECT_LE(faces[f + k], 4);
        }
        area += TriangleArea3D(quad[0][faces[f] - 1], quad[0][faces[f + 1] - 1], quad[0][faces[f + 2] - 1]);
    }
    EXPECT_NEAR(area, 6, 1e-12);
    // The faces are handed out in the array, and the shared result is left empty, unlike after
    // TessellatePolygon().
    EXPECT_EQ(TessCount(), 0);
    EXPECT_TRUE(TessModes().empty());

    // A polygon with a hole: all faces are triangles over the 8 vertices, area 15.
    const TVector3DArray2 holed = {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}},
                                   {{1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}}};
    // Vertex numbers run on from one contour to the next, so the hole's vertices are 5 to 8 and a
    // single flat list can resolve them.
    const TVector3DArray all = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}};
    // The array still contains the two faces of the quad. Had they been kept, they would add the
    // 4x4 square's 16 to the sum of 15.
    TessellateContours(faces, holed);
    ASSERT_EQ(faces.size() % 4, 0u);
    area = 0;
    for (std::size_t f = 0; f < faces.size(); f += 4) {
        EXPECT_EQ(faces[f], faces[f + 3]);
        area += TriangleArea3D(all[faces[f] - 1], all[faces[f + 1] - 1], all[faces[f + 2] - 1]);
    }
    EXPECT_NEAR(area, 15, 1e-12);
}

TEST(Tessellation, PolygonOfIndicesLeavesItsResultInTheSharedState) {
    const TVector3DArray2 quad = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
    // The result points at these 16-bit numbers instead of at coordinates, so the array must stay
    // alive until the addresses have been read.
    const std::uint16_t indices[4] = {10, 11, 12, 13};
    TessellatePolygon(quad, indices);
    ASSERT_GT(TessCount(), 0);
    int vertices = 0;
    for (const auto& list : TessAddresses())
        for (std::intptr_t a : list) {
            const auto v = *reinterpret_cast<const std::uint16_t*>(a);
            EXPECT_GE(v, 10);
            EXPECT_LE(v, 13);
            ++vertices;
        }
    // A fan or strip covers the quad with four vertices and separate triangles need six, so at
    // least four holds for either form.
    EXPECT_GE(vertices, 4);
}

TEST(Tessellation, AreaOfQuadsAndQuadStrips) {
    const TVector3DArray pts = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    auto addr = [&](std::initializer_list<int> idx) {
        TNativeIntArray a;
        for (int i : idx) a.push_back(reinterpret_cast<std::intptr_t>(&pts[static_cast<std::size_t>(i)]));
        return a;
    };
    EXPECT_NEAR(TessellationArea({{GL_QUADS, 4}}, {addr({0, 1, 2, 3})}), 2, 1e-12);
    // A quad strip takes its vertices in pairs across the strip: (0, 3), then (1, 2). The same
    // order as for GL_QUADS would give a crossed shape.
    EXPECT_NEAR(TessellationArea({{GL_QUAD_STRIP, 4}}, {addr({0, 3, 1, 2})}), 2, 1e-12);
    EXPECT_NEAR(TessellationArea({{GL_LINES, 4}}, {addr({0, 1, 2, 3})}), 0, 1e-12);
    // Starts at -1 so that the call has to write the 0. With no area to divide by, the centroid is
    // the zero vector.
    double area = -1;
    const TVector3D c = TessellationCentroid({}, {}, area);
    EXPECT_EQ(area, 0);
    EXPECT_EQ(c, ZeroVector3D);
}

// ---- the fast path beside GLU -------------------------------------------------------------

TVector3DArray Ring(int n, double r, double cx, double cy, bool clockwise) {
    TVector3DArray v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The angle stops one step short of the full turn, so the first point is not repeated at
        // the end.
        const double a = (clockwise ? -TwoPi : TwoPi) * i / n;
        v[static_cast<std::size_t>(i)] = {cx + r * std::cos(a), cy + r * std::sin(a), 0};
    }
    return v;
}

TVector3DArray StarRing(int n, bool clockwise) {
    TVector3DArray v = Ring(n, 1, 0, 0, clockwise);
    // Pulling every second point to half the radius makes reflex corners. With an even n, as in
    // the calls below, tips and notches alternate all the way round.
    for (std::size_t i = 1; i < v.size(); i += 2) v[i] = Vec3DScale(v[i], 0.5);
    return v;
}

TVector3DArray2 Plate(int holes, int perHole) {
    // Sixteen holes make a 4x4 grid with centres 0.3 apart, from -0.45 to 0.45. A radius of 0.12
    // leaves gaps of 0.06, and the corner holes reach about 0.76 from the centre, so they neither
    // touch each other nor the outer ring. Their winding alternates.
    TVector3DArray2 c = {Ring(64, 1, 0, 0, false)};
    for (int k = 0; k < holes; ++k)
        c.push_back(Ring(perHole, 0.12, -0.45 + 0.3 * (k % 4), -0.45 + 0.3 * (k / 4), k % 2 == 0));
    return c;
}

// The triangles of a recorded result in the plane that drops coordinate Axis.
struct TFlatTriangle {
    TVector2D A, B, C;
};

std::vector<TFlatTriangle> FlatTriangles(const TTessModeArray& modes, const TNativeIntArray2& addresses, int axis) {
    auto flat = [axis](std::intptr_t a) {
        const auto& v = *reinterpret_cast<const TVector3D*>(a);
        // Axis 1 keeps x and z. The mirrored view this gives does not matter, as both results are
        // flattened in the same way.
        return axis == 1 ? TVector2D{v.x, v.z} : TVector2D{v.x, v.y};
    };
    std::vector<TFlatTriangle> result;
    for (std::size_t p = 0; p < modes.size(); ++p) {
        const TNativeIntArray& a = addresses[p];
        // Separate triangles advance by three vertices; strips and fans yield a new triangle with
        // each further vertex.
        for (std::size_t i = 0; i + 2 < a.size(); i += modes[p][0] == GL_TRIANGLES ? 3 : 1) {
            // A fan shares its first vertex. In a strip the odd triangles come out reversed, so
            // two corners are swapped: for a, b, c, d they are (a, b, c) and (c, b, d), wound
            // alike.
            if (modes[p][0] == GL_TRIANGLE_FAN)
                result.push_back({flat(a[0]), flat(a[i + 1]), flat(a[i + 2])});
            else if (modes[p][0] == GL_TRIANGLE_STRIP && i % 2 == 1)
                result.push_back({flat(a[i + 1]), flat(a[i]), flat(a[i + 2])});
            else
                result.push_back({flat(a[i]), flat(a[i + 1]), flat(a[i + 2])});
            if (modes[p][0] == GL_TRIANGLE_FAN && i + 3 >= a.size()) break;
        }
    }
    return result;
}

double SignedArea(const TFlatTriangle& t) {
    // Positive for counter-clockwise corners: (0, 0), (1, 0), (0, 1) gives +0.5, and the reverse
    // order -0.5.
    return 0.5 * ((t.B.x - t.A.x) * (t.C.y - t.A.y) - (t.B.y - t.A.y) * (t.C.x - t.A.x));
}

// How many triangles cover p (strictly inside; false in `nearEdge` when p is within d of one).
int Cover(const std::vector<TFlatTriangle>& tris, const TVector2D& p, double d, bool& nearEdge) {
    int count = 0;
    for (const TFlatTriangle& t : tris) {
        const TVector2D v[3] = {t.A, t.B, t.C};
        double side[3];
        for (int k = 0; k < 3; ++k) {
            const TVector2D &a = v[k], &b = v[(k + 1) % 3];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            // Dividing the cross product by the edge length turns it into a signed distance, so d
            // can be compared in units of the drawing. The test on the length avoids a division by
            // zero.
            side[k] = len > 0 ? ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / len : 0;
        }
        const bool ccw = SignedArea(t) > 0;
        bool inside = true;
        for (double s : side) {
            // The flag is raised here but never lowered, so the caller must start it at false and
            // can share it between several calls.
            if (std::fabs(s) < d) nearEdge = true;
            // Inside is to the left of a counter-clockwise triangle's edges and to the right of a
            // clockwise one's.
            inside = inside && (ccw ? s > 0 : s < 0);
        }
        count += inside ? 1 : 0;
    }
    return count;
}

// Fast states which path must have produced the result, so a case also fails if the fast path
// takes on, or turns down, the wrong shape.
struct TFillCase {
    const char* Name;
    TVector3DArray2 Contours;
    bool Fast;  // the fast path takes it
    int Axis = 2;
};

TEST(Tessellation, FastPathCoversWhatGluCovers) {
    const TVector3DArray2 bowTie = {{{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}};
    // Collinear runs, repeated neighbours and either winding are for the fast path; contours that
    // cross, touch, nest as islands or lie apart go to GLU. Two pairs mark the border. The
    // overlapping boxes hold triangles separated by the lines x + y = 4 and x + y = 4.5, so boxes
    // alone must not cause a refusal. The hole 1e-14 short of x = 4 is still a distinct double,
    // yet counts as too close.
    const std::vector<TFillCase> cases = {
        {"triangle", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, true},
        {"square with straight runs",
         {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {0, 2, 0}, {0, 1, 0}}},
         true},
        {"L", {{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}}, true},
        {"comb",
         {{{0, 0, 0},
           {5, 0, 0},
           {5, 3, 0},
           {4, 3, 0},
           {4, 1, 0},
           {3, 1, 0},
           {3, 3, 0},
           {2, 3, 0},
           {2, 1, 0},
           {1, 1, 0},
           {1, 3, 0},
           {0, 3, 0}}},
         true},
        {"spiral",
         {{{0, 0, 0},
           {6, 0, 0},
           {6, 6, 0},
           {1, 6, 0},
           {1, 2, 0},
           {4, 2, 0},
           {4, 4, 0},
           {3, 4, 0},
           {3, 3, 0},
           {2, 3, 0},
           {2, 5, 0},
           {5, 5, 0},
           {5, 1, 0},
           {0, 1, 0}}},
         true},
        {"star", {StarRing(100, false)}, true},
        {"clockwise star", {StarRing(60, true)}, true},
        {"convex, repeated vertices",
         {{{0, 0, 0}, {0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {3, 3, 0}, {0, 3, 0}, {0, 0, 0}}},
         true},
        {"square with a hole",
         {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {{1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}}},
         true},
        {"hole wound like the outer",
         {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}}},
         true},
        {"plate of holes", Plate(16, 12), true},
        {"holes whose boxes overlap, apart",
         {{{0, 0, 0}, {6, 0, 0}, {6, 6, 0}, {0, 6, 0}},
          {{1, 1, 0}, {1, 3, 0}, {3, 1, 0}},
          {{3, 3, 0}, {3, 1.5, 0}, {1.5, 3, 0}}},
         true},
        {"star-shaped hole in a star", {StarRing(40, false), Ring(12, 0.2, 0, 0, true)}, true},
        {"holes crossing each other",
         {{{0, 0, 0}, {6, 0, 0}, {6, 6, 0}, {0, 6, 0}},
          {{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}},
          {{2, 2, 0}, {2, 4, 0}, {4, 4, 0}, {4, 2, 0}}},
         false},
        {"holes sharing an edge",
         {{{0, 0, 0}, {6, 0, 0}, {6, 6, 0}, {0, 6, 0}},
          {{1, 1, 0}, {1, 3, 0}, {3, 1, 0}},
          {{3, 1, 0}, {1, 3, 0}, {3, 3, 0}}},
         false},
        {"hole across the outer",
         {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {{3, 1, 0}, {3, 3, 0}, {5, 3, 0}, {5, 1, 0}}},
         false},
        {"hole within a hair of the outer",
         {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {{1, 1, 0}, {1, 3, 0}, {4 - 1e-14, 3, 0}, {3, 1, 0}}},
         false},
        {"in the XZ plane",
         {{{0, 0, 0}, {3, 0, 0}, {3, 0, 2}, {2, 0, 2}, {2, 0, 1}, {1, 0, 1}, {1, 0, 2}, {0, 0, 2}}},
         true,
         1},
        {"bow tie", bowTie, false},
        {"hole touching the outer",
         {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {{0, 0, 0}, {1, 2, 0}, {2, 1, 0}}},
         false},
        {"island in a hole",
         {{{0, 0, 0}, {6, 0, 0}, {6, 6, 0}, {0, 6, 0}},
          {{1, 1, 0}, {1, 5, 0}, {5, 5, 0}, {5, 1, 0}},
          {{2, 2, 0}, {4, 2, 0}, {4, 4, 0}, {2, 4, 0}}},
         false},
        {"two outers",
         {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 1, 0}}},
         false},
        {"vertex visited twice", {{{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}}}, false},
        {"spike folding back", {{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 2, 0}, {1, 3, 0}, {1, 2, 0}, {0, 2, 0}}}, false},
    };
    for (const TFillCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTessModeArray fastModes, gluModes;
        TNativeIntArray2 fastAddresses, gluAddresses;
        // (Vertices GLU makes where edges cross live until the next recording: read each result first.)
        Record(c.Contours, fastModes, fastAddresses);
        EXPECT_EQ(LastTessellationWasFast(), c.Fast);
        const auto fast = FlatTriangles(fastModes, fastAddresses, c.Axis);
        // Switched off for this one recording and on again at once, since the switch is shared and
        // the next case expects the fast path.
        SetTessellationFastPath(false);
        Record(c.Contours, gluModes, gluAddresses);
        SetTessellationFastPath(true);
        EXPECT_FALSE(LastTessellationWasFast());
        const auto glu = FlatTriangles(gluModes, gluAddresses, c.Axis);
        double fastArea = 0, gluArea = 0, fastSigned = 0, gluSigned = 0;
        // Absolute areas add up even where triangles overlap, so double covering shows as too
        // large a sum. The signed sums tell the winding, and their product is positive when both
        // agree.
        for (const auto& t : fast) fastArea += std::fabs(SignedArea(t)), fastSigned += SignedArea(t);
        for (const auto& t : glu) gluArea += std::fabs(SignedArea(t)), gluSigned += SignedArea(t);
        // The tolerance below is relative to this area, so a zero here would make the comparison
        // meaningless.
        ASSERT_GT(gluArea, 0);
        EXPECT_NEAR(fastArea, gluArea, 1e-9 * gluArea);
        EXPECT_GT(fastSigned * gluSigned, 0);  // wound alike

        // Every sample point off the edges is covered as often (once or not at all) either way.
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        for (const auto& t : glu)
            for (const TVector2D& v : {t.A, t.B, t.C}) {
                x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
            }
        // Scaled to the shape's extent, so small and large cases skip an equally thin band around
        // the edges.
        const double d = 1e-6 * std::max(x1 - x0, y1 - y0);
        for (int i = 0; i < 41; ++i)
            for (int j = 0; j < 41; ++j) {
                // The uneven offsets 0.37 and 0.61 keep the 41 by 41 samples away from the round
                // coordinates and diagonals on which many edges lie.
                const TVector2D p = {x0 + (x1 - x0) * (i + 0.37) / 41, y0 + (y1 - y0) * (j + 0.61) / 41};
                bool nearEdge = false;
                // Both results are examined before the skip, because an edge of either one can
                // make the point undecidable.
                const int byFast = Cover(fast, p, d, nearEdge), byGlu = Cover(glu, p, d, nearEdge);
                if (nearEdge) continue;
                EXPECT_LE(byFast, 1) << p.x << ", " << p.y;
                EXPECT_EQ(byFast, byGlu) << p.x << ", " << p.y;
            }
    }
}

TEST(Tessellation, FastPathNamesTheInputVertices) {
    // Faces of vertex numbers and the index polygon go through the fast path as well.
    const TVector3DArray2 ell = {{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}};
    TNativeIntArray faces;
    TessellateContours(faces, ell);
    // A simple polygon of n vertices splits into n - 2 triangles: 4 for the L, at four numbers
    // each.
    ASSERT_EQ(faces.size(), 16u);  // four triangles
    double area = 0;
    for (std::size_t f = 0; f < faces.size(); f += 4) {
        EXPECT_EQ(faces[f], faces[f + 3]);
        area += TriangleArea3D(ell[0][faces[f] - 1], ell[0][faces[f + 1] - 1], ell[0][faces[f + 2] - 1]);
    }
    EXPECT_NEAR(area, 3, 1e-12);
    const std::uint16_t indices[6] = {20, 21, 22, 23, 24, 25};
    TessellatePolygon(ell, indices);
    EXPECT_TRUE(LastTessellationWasFast());
    // The fast path delivers a single list of separate triangles, so the first address list holds
    // the whole result.
    ASSERT_EQ(TessModes().size(), 1u);
    EXPECT_EQ(TessModes()[0][0], static_cast<std::uint32_t>(GL_TRIANGLES));
    for (std::intptr_t a : TessAddresses()[0]) {
        const auto v = *reinterpret_cast<const std::uint16_t*>(a);
        EXPECT_GE(v, 20);
        EXPECT_LE(v, 25);
    }
}

TEST(Tessellation, FastPathTakesASpanTooWideForADouble) {
    // x1 - x0 overflows to infinity: the cell of every vertex must still be a cell of the grid.
    const TVector3DArray2 wide = {{{-1e308, 0, 0}, {1e308, 0, 0}, {1e308, 1, 0}, {-1e308, 1, 0}}};
    TNativeIntArray faces;
    TessellateContours(faces, wide);
    ASSERT_EQ(faces.size(), 8u);  // two triangles
    // Just the vertex numbers are checked: with coordinates this large, an area would overflow as
    // well.
    for (int v : faces) {
        EXPECT_GE(v, 1);
        EXPECT_LE(v, 4);
    }
}

TEST(TessellationStepAngle, HalvingsWithinTheBounds) {
    const double lo = MinTessellationAngle, hi = MaxTessellationAngle;
    // The step is derived from 2*arccos(1 - ratio). A ratio of 2 gives a full turn, far above the
    // upper bound, so the bound is returned.
    EXPECT_EQ(TessellationStepAngle(2, lo, hi), hi);
    // 2*arccos(1 - r) = 0.6: the first halving of pi/2 below it is pi/8.
    EXPECT_NEAR(TessellationStepAngle(1 - std::cos(0.3), lo, hi), Pi / 8, 1e-12);
    // MinAngle above 2*arccos(1 - ratio).
    EXPECT_EQ(TessellationStepAngle(1e-6, 0.1, hi), 0.1);
    // No usable tolerance: the finest step, never NaN.
    EXPECT_EQ(TessellationStepAngle(NAN, lo, hi), lo);
    // 1 - ratio is 1.5 here, outside the domain of arccos. A ratio of 0 would ask for a step of
    // zero, so both end at the lower bound.
    EXPECT_EQ(TessellationStepAngle(-0.5, lo, hi), lo);
    EXPECT_EQ(TessellationStepAngle(0, lo, hi), lo);
}

TEST(CircleTables, PointsAndTangents) {
    // Two points are asked for and four come back: the count has a lower limit.
    EXPECT_EQ(CirclePoints3F(1, TwoPi, 2).size(), 4u);
    // The end of the arc is left out. Four points over Pi are Pi / 4 apart, and the last lies at 3
    // * Pi / 4, not at Pi.
    const TVector3FArray half = CirclePoints3F(2, Pi, 4);
    ASSERT_EQ(half.size(), 4u);
    EXPECT_NEAR(half[3].x, 2 * std::cos(3 * Pi / 4), 1e-6);
    EXPECT_NEAR(half[3].y, 2 * std::sin(3 * Pi / 4), 1e-6);
    const TVector3FArray t = CircleTangents3F(4);
    // The tangent at angle a is (-sin a, cos a): (0, 1) at the start and (-1, 0) after a quarter
    // turn.
    EXPECT_NEAR(t[0].y, 1, 1e-7);
    EXPECT_NEAR(t[1].x, -1, 1e-7);
}

TEST(PolygonNormal3F, OrientationAndShapeFlags) {
    struct Case {
        const char* name;
        TVector3DArray pts;
        TVector3F normal;
        bool linear, planar, self;
    };
    // The normal is the one about which the points run counter-clockwise, and it is zero where
    // there is no such direction: on a line, off a common plane or with too few points. Repeated
    // neighbours must not be taken for a self-crossing.
    const Case cases[] = {
        {"ccw square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 1}, false, true, false},
        {"cw square", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {0, 0, -1}, false, true, false},
        {"ccw with repeated vertices",
         {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 0}},
         {0, 0, 1},
         false,
         true,
         false},
        {"square in the XZ plane", {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, {0, 1, 0}, false, true, false},
        {"figure eight", {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}, {0, 0, 0}, false, true, true},
        {"collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 0, 0}, true, true, false},
        {"bent", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}}, {0, 0, 0}, false, false, false},
        {"too few", {{0, 0, 0}, {1, 0, 0}}, {0, 0, 0}, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool linear, planar, self;
        const TVector3F n = PolygonNormal3F(c.pts, linear, planar, self);
        EXPECT_EQ(linear, c.linear);
        EXPECT_EQ(planar, c.planar);
        EXPECT_EQ(self, c.self);
        // The two halves of the figure eight wind in opposite directions, so its normal is left
        // unchecked.
        if (!c.self) {
            EXPECT_NEAR(n.x, c.normal.x, 1e-6);
            EXPECT_NEAR(n.y, c.normal.y, 1e-6);
            EXPECT_NEAR(n.z, c.normal.z, 1e-6);
        }
    }
}

TEST(IntersectParamIntervals, SingleAndDoubleForms) {
    TSingleArray a = {0, 10};
    // The arrays hold intervals as pairs of start and end. [0, 10] cut with [2, 5] and [7, 15]
    // leaves [2, 5] and [7, 10], written back into the first array.
    IntersectParamIntervals(a, TSingleArray{2, 5, 7, 15});
    EXPECT_EQ(a, (TSingleArray{2, 5, 7, 10}));
    TDoubleArray d = {0, 0.00005, 1, 4};
    // The first interval lies within [0, 3] but is just 0.00005 long and is dropped as too short;
    // [1, 4] is cut to [1, 3].
    IntersectParamIntervals(d, TDoubleArray{0, 3});
    EXPECT_EQ(d, (TDoubleArray{1, 3}));
    TDoubleArray none = {0, 1};
    IntersectParamIntervals(none, TDoubleArray{2, 3});
    EXPECT_TRUE(none.empty());
}

TEST(GeometryKindName, NamesOfTheKinds) {
    std::string name = "unchanged";
    const TPG_Point p(0, 0, 0);
    const TPG_Line l({0, 0, 0}, {1, 0, 0});
    auto polygon = TPG_Polyline::Polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, false);
    auto polyline = TPG_Polyline::Polyline({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // A null pointer leaves the string as it was, so the caller's earlier text survives.
    GeometryKindName(name, nullptr);
    EXPECT_EQ(name, "unchanged");
    GeometryKindName(name, &p);
    EXPECT_EQ(name, "Точка");
    GeometryKindName(name, &l);
    EXPECT_EQ(name, "Отрезок");
    // This one and the next share class and vertices; being closed or open decides the name.
    GeometryKindName(name, polygon.get());
    EXPECT_EQ(name, "Многоугольник");
    GeometryKindName(name, polyline.get());
    EXPECT_EQ(name, "Ломаная");
}

}  // namespace
}  // namespace cvp
