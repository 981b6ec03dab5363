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
    SetTessellationMode(false);
    TessBeginPolygon();
    for (const TVector3DArray& c : contours) {
        TessBeginContour();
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
    Record(holed, modes, addresses);
    c = TessellationCentroid(modes, addresses, area);
    EXPECT_NEAR(area, 15, 1e-12);
    EXPECT_NEAR(c.x, 30.5 / 15, 1e-12);
    EXPECT_NEAR(c.y, 30.5 / 15, 1e-12);
}

TEST(Tessellation, DirectModeDrawsThroughTheCurrentInterface) {
    GLRecorder gl;
    GLScope scope(gl);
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
    SetTessellationMode(false);
}

TEST(Tessellation, ContoursBecomeTriangleFacesOfVertexNumbers) {
    TNativeIntArray faces;
    const TVector3DArray2 quad = {{{0, 0, 0}, {3, 0, 0}, {3, 2, 0}, {0, 2, 0}}};
    TessellateContours(faces, quad);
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
    EXPECT_EQ(TessCount(), 0);
    EXPECT_TRUE(TessModes().empty());

    // A polygon with a hole: all faces are triangles over the 8 vertices, area 15.
    const TVector3DArray2 holed = {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}},
                                   {{1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}}};
    const TVector3DArray all = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}};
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
    EXPECT_NEAR(TessellationArea({{GL_QUAD_STRIP, 4}}, {addr({0, 3, 1, 2})}), 2, 1e-12);
    EXPECT_NEAR(TessellationArea({{GL_LINES, 4}}, {addr({0, 1, 2, 3})}), 0, 1e-12);
    double area = -1;
    const TVector3D c = TessellationCentroid({}, {}, area);
    EXPECT_EQ(area, 0);
    EXPECT_EQ(c, ZeroVector3D);
}

TEST(TessellationStepAngle, HalvingsWithinTheBounds) {
    const double lo = MinTessellationAngle, hi = MaxTessellationAngle;
    EXPECT_EQ(TessellationStepAngle(2, lo, hi), hi);
    // 2*arccos(1 - r) = 0.6: the first halving of pi/2 below it is pi/8.
    EXPECT_NEAR(TessellationStepAngle(1 - std::cos(0.3), lo, hi), Pi / 8, 1e-12);
    // MinAngle above 2*arccos(1 - ratio).
    EXPECT_EQ(TessellationStepAngle(1e-6, 0.1, hi), 0.1);
    // No usable tolerance: the finest step, never NaN.
    EXPECT_EQ(TessellationStepAngle(NAN, lo, hi), lo);
    EXPECT_EQ(TessellationStepAngle(-0.5, lo, hi), lo);
    EXPECT_EQ(TessellationStepAngle(0, lo, hi), lo);
}

TEST(CircleTables, PointsAndTangents) {
    EXPECT_EQ(CirclePoints3F(1, TwoPi, 2).size(), 4u);
    const TVector3FArray half = CirclePoints3F(2, Pi, 4);
    ASSERT_EQ(half.size(), 4u);
    EXPECT_NEAR(half[3].x, 2 * std::cos(3 * Pi / 4), 1e-6);
    EXPECT_NEAR(half[3].y, 2 * std::sin(3 * Pi / 4), 1e-6);
    const TVector3FArray t = CircleTangents3F(4);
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
        if (!c.self) {
            EXPECT_NEAR(n.x, c.normal.x, 1e-6);
            EXPECT_NEAR(n.y, c.normal.y, 1e-6);
            EXPECT_NEAR(n.z, c.normal.z, 1e-6);
        }
    }
}

TEST(IntersectParamIntervals, SingleAndDoubleForms) {
    TSingleArray a = {0, 10};
    IntersectParamIntervals(a, TSingleArray{2, 5, 7, 15});
    EXPECT_EQ(a, (TSingleArray{2, 5, 7, 10}));
    TDoubleArray d = {0, 0.00005, 1, 4};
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
    GeometryKindName(name, nullptr);
    EXPECT_EQ(name, "unchanged");
    GeometryKindName(name, &p);
    EXPECT_EQ(name, "Точка");
    GeometryKindName(name, &l);
    EXPECT_EQ(name, "Отрезок");
    GeometryKindName(name, polygon.get());
    EXPECT_EQ(name, "Многоугольник");
    GeometryKindName(name, polyline.get());
    EXPECT_EQ(name, "Ломаная");
}

}  // namespace
}  // namespace cvp
