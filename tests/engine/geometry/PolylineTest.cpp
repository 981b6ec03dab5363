/*
 * Builds open and closed polylines from a few small shapes and checks measures, fill, picking and
 * transforms against values worked out by hand. Most tests apply one operation and then read
 * vertices, normal or fill again, since a change to the vertices must carry the rest along. The
 * fill is a list of primitives that refer to points by address, so FillArea() measures it where
 * those points stand now, not where they stood when it was made. Drawing is checked by letting a
 * GLRecorder take the GL calls while a GLScope lives, then counting and reading them.
 */
#include <gtest/gtest.h>

#include "tests/support/EngineExpect.h"

#include <cmath>

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_2DPolyline.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/PG_Polyline.h"
#include "engine/geometry/Tessellation.h"
#include "platform/gl/GLRecorder.h"

namespace cvp {
namespace {

using test::ExpectNear;

// An L of three unit squares, counter-clockwise about +Z: area 3, perimeter 8,
// centroid (5/6, 5/6).
TVector3DArray Ell() { return {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}; }
// A figure eight whose edges cross at (1, 1, 0).
TVector3DArray Eight() { return {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}; }

// Goes through the recorded addresses rather than the outline, so a fill that still pointed at old
// coordinates would show up here as a wrong area.
double FillArea(const TPG_Polyline& p) { return TessellationArea(p.Modes(), p.Addresses()); }

TEST(PG_Polyline, BecomesValidWithItsThirdVertex) {
    TPG_Polyline p;
    p.AddVertex({0, 0, 0});
    p.AddVertex({1, 0, 0});
    EXPECT_TRUE(p.IsInvalid());
    // The two vertices are 1 apart, yet the length is 0: an invalid polyline answers with neutral
    // values (0, a null piece, no GL calls) instead of measuring what it has.
    EXPECT_EQ(p.GetLength(), 0);
    EXPECT_EQ(p.GetTrimmed(0, 1, false), nullptr);
    GLRecorder gl;
    {
        GLScope scope(gl);
        p.Draw(false, false, false, 0, false);
    }
    EXPECT_TRUE(gl.Calls().empty());

    p.AddVertex({1, 1, 0});
    EXPECT_FALSE(p.IsInvalid());
    EXPECT_TRUE(p.Planar());
    EXPECT_FALSE(p.Linear());
    ExpectNear(p.Normal(), {0, 0, 1});
    // One record per vertex. Each carries its owner and its index, and the index is stored in the
    // pointer-sized Data itself, so it is cast back to an integer and must not be dereferenced.
    ASSERT_EQ(p.SegmentData().size(), 3u);
    EXPECT_EQ(p.SegmentData()[2].Obj, &p);
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(p.SegmentData()[2].Data), 2);
}

TEST(PG_Polyline, VertexEditingIgnoresIndicesOutOfRange) {
    auto p = TPG_Polyline::Polyline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    // Inserting needs the index of an existing vertex, here 0 to 2. VertsCount() is already out of
    // range, so InsertVertex() cannot append; AddVertex() does that.
    p->InsertVertex(p->VertsCount(), {9, 9, 9});
    p->RemoveVertex(-1);
    p->RemoveVertex(3);
    EXPECT_EQ(p->VertsCount(), 3);
    // The new vertex goes in front of the old vertex 1. Removing vertex 0 then leaves (0.5, 1),
    // (1, 0), (2, 0), which are no longer on one line, so Linear() must have been worked out again
    // after the edits.
    p->InsertVertex(1, {0.5, 1, 0});
    EXPECT_EQ(p->Vertices()[1], (TVector3D{0.5, 1, 0}));
    p->RemoveVertex(0);
    EXPECT_EQ(p->Vertices()[0], (TVector3D{0.5, 1, 0}));
    EXPECT_TRUE(p->Linear() == false);
    p->ClearVertices();
    EXPECT_TRUE(p->IsInvalid());
}

TEST(PG_Polyline, MeasuresOfAConcavePolygonAgainstClosedForms) {
    auto p = TPG_Polyline::Polygon(Ell(), true);
    EXPECT_NEAR(p->GetArea(false), 3, 1e-12);
    EXPECT_NEAR(p->GetLength(), 8, 1e-12);
    EXPECT_NEAR(FillArea(*p), 3, 1e-12);
    double len = 0, area = 0;
    // Length and area come back through the two references. The centroid is the mean of the three
    // square centres (0.5, 0.5), (1.5, 0.5) and (0.5, 1.5), which gives 2.5 / 3 = 5/6 on both
    // axes.
    ExpectNear(p->GetCentroid(len, area), {5.0 / 6, 5.0 / 6, 0});
    EXPECT_NEAR(area, 3, 1e-12);
    EXPECT_NEAR(len, 8, 1e-12);
    // Six vertices give six segments because the closing one counts when the polyline is closed.
    EXPECT_EQ(p->SCount(), 6);

    // Concave, with its first three vertices on one line: shoelace area 2.5.
    auto notched = TPG_Polyline::Polygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 0.5, 0}, {0, 2, 0}}, true);
    // The corner at the second vertex has a zero cross product, so the orientation cannot be taken
    // from the first three vertices. The nonzero shoelace terms are 4, -1 and 2; their sum 5 is
    // halved to 2.5.
    EXPECT_NEAR(notched->GetArea(false), 2.5, 1e-12);
    EXPECT_NEAR(FillArea(*notched), 2.5, 1e-12);

    // An unfilled polygon triangulates for its centroid on demand.
    auto q = TPG_Polyline::Polygon(Ell(), false);
    // Nothing has been triangulated yet, so the centroid below cannot come from a fill that was
    // already there.
    EXPECT_TRUE(q->Modes().empty());
    ExpectNear(q->GetCentroid(len, area), {5.0 / 6, 5.0 / 6, 0});

    // Open: the weighted midpoints of the segments.
    auto open = TPG_Polyline::Polyline({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}});
    // The segments are 2 and 1 long with midpoints (1, 0) and (2, 0.5). The lengths are the
    // weights, and their sum 3 is the divisor.
    ExpectNear(open->GetCentroid(len, area), {(1 * 2 + 2 * 1) / 3.0, 0.5 / 3, 0});
    EXPECT_NEAR(len, 3, 1e-12);
    EXPECT_NEAR(open->GetArea(false), 1, 1e-12);  // closed by its last-to-first segment
}

TEST(PG_Polyline, InsideTest) {
    auto p = TPG_Polyline::Polygon(Ell(), false);
    EXPECT_TRUE(p->IsPointInside({0.5, 1.5, 0}));
    // The plane test has a tolerance: a height of 0.00005 still counts as on the plane, while
    // 0.0001 below does not.
    EXPECT_TRUE(p->IsPointInside({1.5, 0.5, 0.00005}));
    EXPECT_FALSE(p->IsPointInside({1.5, 1.5, 0}));       // the notch
    EXPECT_FALSE(p->IsPointInside({0.5, 0.5, 0.0001}));  // off the plane
    // The same outline left open has no inside, even for a point well within it.
    EXPECT_FALSE(TPG_Polyline::Polyline(Ell())->IsPointInside({0.5, 0.5, 0}));
    // The fourth vertex lies at z = 1, off the plane of the other three. Without a common plane
    // the inside test answers false.
    auto bent = TPG_Polyline::Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}}, false);
    EXPECT_FALSE(bent->Planar());
    EXPECT_FALSE(bent->IsPointInside({0.5, 0.5, 0}));
}

TEST(PG_Polyline, FillFlagFollowsClosed) {
    auto open = TPG_Polyline::Polyline(Ell());
    // The request is dropped, not remembered as a set flag: Fill() stays false on an open
    // polyline.
    open->SetFill(true);
    EXPECT_FALSE(open->Fill());
    auto closed = TPG_Polyline::Polygon(Ell(), false);
    closed->SetFill(true);
    EXPECT_TRUE(closed->Fill());
    EXPECT_FALSE(closed->Modes().empty());
    EXPECT_NEAR(FillArea(*closed), 3, 1e-12);
}

TEST(PG_Polyline, SelfCrossingFillMovesWithItsVertices) {
    auto p = TPG_Polyline::Polygon(Eight(), true);
    // The crossing is not one of the four vertices, so the fill needs a point of its own there.
    // ISPoint() gives access to it, and it has to move together with the vertices.
    EXPECT_TRUE(p->SelfIntersect());
    ASSERT_GE(p->ISP_number(), 1);
    ExpectNear(p->ISPoint(0), {1, 1, 0});
    EXPECT_NEAR(FillArea(*p), 2, 1e-9);  // two triangles of area 1
    // Copies taken before the move. Equal modes and indices afterwards show that the move changed
    // coordinates and left the triangulation alone.
    const TTessModeArray modes = p->Modes();
    const auto indices = p->FillIndices();

    p->Translate({10, 20, 0}, false);
    ExpectNear(p->ISPoint(0), {11, 21, 0});
    EXPECT_EQ(p->Modes(), modes);  // no new triangulation
    EXPECT_EQ(p->FillIndices(), indices);
    GLRecorder gl;
    {
        GLScope scope(gl);
        p->Draw(false, true, false, 0, false);
    }
    // The figure starts within 0 to 2 on both axes. After the shift by (10, 20) a vertex drawn
    // from an old position would fall below these bounds.
    for (const GLCall& v : gl.CallsNamed("Vertex3dv")) {
        EXPECT_GE(v.Args[0], 10);
        EXPECT_GE(v.Args[1], 20);
    }
    // The crossing must be among the points handed to GL, and at exactly (11, 21), since the
    // comparison has no tolerance.
    bool drewCrossing = false;
    for (const GLCall& v : gl.CallsNamed("Vertex3dv")) drewCrossing |= v.Args[0] == 11 && v.Args[1] == 21;
    EXPECT_TRUE(drewCrossing);
}

TEST(PG_Polyline, ParametersAndTangents) {
    // Two scales are in use. TangentAtParameter() runs from 0 to 1 over the whole curve, while
    // PointAtParameter() and ParameterAtPoint() count segments: 1.5 is halfway along the second
    // one. Half of the length, 2 of 4, also lies on that second segment, hence the tangent (0, 1,
    // 0).
    auto p = TPG_Polyline::Polyline({{0, 0, 0}, {1, 0, 0}, {1, 3, 0}});
    ExpectNear(p->TangentAtParameter(0.5), {0, 1, 0});
    ExpectNear(p->TangentAtParameter(0), {1, 0, 0});
    ExpectNear(p->TangentAtParameter(1), {0, 1, 0});
    EXPECT_NEAR(p->ParameterAtPoint({1, 0, 0}), 1, 1e-12);  // a vertex: the earlier segment's end
    // The point is 0.3 off the curve; the parameter is that of its foot on the second segment, 1 +
    // 1.5 / 3.
    EXPECT_NEAR(p->ParameterAtPoint({1, 1.5, 0.3}), 1.5, 1e-12);
    ExpectNear(p->PointAtParameter(1.5), {1, 1.5, 0});
    EXPECT_EQ(p->CalcTangents(0).size(), 2u);

    auto square = TPG_Polyline::Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, false);
    ExpectNear(square->TangentAtParameter(1), {0, -1, 0});  // the closing segment
    ExpectNear(square->TangentAtParameter(0.9), {0, -1, 0});
    // The closing segment has index 3 and runs from (0, 1) down to (0, 0). At y = 0.25 three
    // quarters of it are done, so the parameter is 3.75.
    EXPECT_NEAR(square->ParameterAtPoint({0, 0.25, 0}), 3.75, 1e-12);
    ExpectNear(square->PointAtParameter(3.5), {0, 0.5, 0});
    EXPECT_EQ(square->CalcTangents(0).size(), 4u);
    // Vertex 0 is also the end of the closing segment, yet its parameter must be 0, not 4.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(square->ParameterAtPoint(square->Vertices()[k]), k, 1e-12);
}

TEST(PG_Polyline, Trimming) {
    auto p = TPG_Polyline::Polyline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    // Both cuts fall inside segments, so the piece is the cut point at 0.5, the untouched vertices
    // 1 and 2, and the cut point at 2.5. The last argument reverses that order.
    auto piece = p->GetTrimmed(0.5, 2.5, false);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->Vertices(), (TVector3DArray{{0.5, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2.5, 0, 0}}));
    auto back = p->GetTrimmed(0.5, 2.5, true);
    EXPECT_EQ(back->Vertices(), (TVector3DArray{{2.5, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0.5, 0, 0}}));
    // Both parameters lie on the first segment, which leaves two points. That is too few for a
    // polyline, so the piece is a line.
    auto short_piece = p->GetTrimmed(0.2, 0.7, false);
    EXPECT_NE(dynamic_cast<TPG_Line*>(short_piece.get()), nullptr);
    // To the end of a closed polygon: no wrap over its closing vertex.
    auto square = TPG_Polyline::Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, false);
    // 2.5 is the middle of the top edge, and 4, the number of segments, is the end of the closing
    // one. The piece therefore ends at (0, 0, 0), which appears once.
    auto tail = square->GetTrimmed(2.5, 4, false);
    EXPECT_EQ(tail->Vertices(), (TVector3DArray{{0.5, 1, 0}, {0, 1, 0}, {0, 0, 0}}));
}

TEST(PG_Polyline, TransformsKeepMeasuresAndNormalConsistent) {
    struct Case {
        const char* name;
        std::function<void(TPG_Polyline&)> apply;
        double area;
    };
    // Translation sits in elements 12 to 14. The factors -2 and 3 multiply the area by 6, from 3
    // to 18, and their negative product reverses the winding, so the normal has to turn over.
    TMatrix4x4D reflectAndStretch = IdentityMatrix;  // x -> -2x, y -> 3y, shifted
    reflectAndStretch[0] = -2;
    reflectAndStretch[5] = 3;
    reflectAndStretch[12] = 1;
    reflectAndStretch[14] = 5;
    const Case cases[] = {
        {"translate",
         [](TPG_Polyline& p) {
             p.Translate({1, 2, 3}, false);
         },
         3},
        {"rotate about X",
         [](TPG_Polyline& p) {
             p.Rotate(Pi / 2, XAxis3F, {0, 0, 1}, false);
         },
         3},
        {"non-uniform scale",
         [](TPG_Polyline& p) {
             p.Scale(2, 3, 1, {1, 1, 0});
         },
         18},
        {"negative scale", [](TPG_Polyline& p) { p.Scale(-1, 1, 1, ZeroVector3D); }, 3},
        {"uniform scale",
         [](TPG_Polyline& p) {
             // Area grows with the square of the factor, 4 * 3 = 12. Within the plane a negative
             // uniform scale is a half turn with stretching, so the winding about +Z stays and the
             // normal must not flip.
             p.ScaleUniform(-2, {1, 0, 0});
         },
         12},
        {"mirror",
         [](TPG_Polyline& p) {
             p.Mirror({1, 0, 0}, {1, 1, 0});
         },
         3},
        {"mirror along the normal",
         [](TPG_Polyline& p) {
             // The mirror plane z = 4 is parallel to the L, which moves to z = 8 with its winding
             // intact: the normal stays, but the plane distance changes.
             p.Mirror({0, 0, 4}, {0, 0, 2});
         },
         3},
        {"reflecting matrix", [&](TPG_Polyline& p) { p.Transform(reflectAndStretch); }, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh filled polygon, so an error in one transform cannot leak
        // into the next.
        auto p = TPG_Polyline::Polygon(Ell(), true);
        const TVertexList before = p->Vertices();
        c.apply(*p);
        EXPECT_NEAR(p->GetArea(false), c.area, 1e-9);
        EXPECT_NEAR(FillArea(*p), c.area, 1e-9);  // the kept fill moved with the vertices
        // The normal is the one about which the moved polygon runs counter-clockwise,
        // and the plane passes through its vertices.
        bool linear, planar, self;
        // The expected normal is computed anew from the moved vertices, so a stored normal that
        // was not updated cannot pass.
        ExpectNear(p->Normal(), PolygonNormal3F(p->Vertices(), linear, planar, self));
        double d;
        TVector3F n;
        p->GetPlane(d, n);
        for (const TVector3D& v : p->Vertices()) EXPECT_NEAR(Vec3DDot(Vector3FTo3D(n), v) + d, 0, 1e-6);
        // The moved L is still inside-tested like the original: the image of an inside point.
        double len, area;
        // The centroid (5/6, 5/6) lies inside the L, and these transforms carry centroid to
        // centroid, so it has to stay inside.
        EXPECT_TRUE(p->IsPointInside(p->GetCentroid(len, area)));
        EXPECT_EQ(p->VertsCount(), static_cast<int>(before.size()));
    }
}

TEST(PG_Polyline, RangesFollowTheVertices) {
    auto p = TPG_Polyline::Polygon(Ell(), true);
    EXPECT_EQ(p->GetRange(), (TRange3D{0, 0, 0, 2, 2, 0}));
    // A positive quarter turn about Z sends (x, y) to (-y, x), so the x range 0 to 2 becomes -2 to
    // 0. The comparison needs a tolerance because the cosine of Pi / 2 is not exactly zero.
    p->Rotate(Pi / 2, ZAxis3F, ZeroVector3D, false);
    const TRange3D r = p->GetRange();
    EXPECT_NEAR(r.Xmin, -2, 1e-12);
    EXPECT_NEAR(r.Xmax, 0, 1e-12);
    EXPECT_NEAR(r.Ymax, 2, 1e-12);
    TMatrix4x4D up = IdentityMatrix;
    up[14] = 7;
    // The range is that of the vertices after the given matrix: z = 0 is lifted to 7.
    const TRange3D moved = p->CalcRealRange(up);
    EXPECT_NEAR(moved.Zmin, 7, 1e-12);
    EXPECT_NEAR(moved.Zmax, 7, 1e-12);
}

TEST(PG_Polyline, SmallMovesAreIgnoredUnlessUnconditional) {
    auto p = TPG_Polyline::Polygon(Ell(), false);
    // With the last argument false, a shift or turn of 1e-8 is dropped altogether. The vertices
    // are compared exactly, so even a tiny change would fail.
    p->Translate({1e-8, 0, 0}, false);
    p->Rotate(1e-8, ZAxis3F, ZeroVector3D, false);
    EXPECT_EQ(p->Vertices(), Ell());
    p->Translate({1e-8, 0, 0}, true);
    EXPECT_NE(p->Vertices(), Ell());
}

TEST(PG_Polyline, MirrorKeepsVertexOrderAndCounterClockwiseNormal) {
    auto p = TPG_Polyline::Polygon(Ell(), false);
    // x changes sign while the vertices keep their order, so the L now runs clockwise about +Z and
    // its normal becomes -Z. Code that holds vertex indices can go on using them.
    p->Mirror({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(p->Vertices()[1], (TVector3D{-2, 0, 0}));
    ExpectNear(p->Normal(), {0, 0, -1});
    EXPECT_TRUE(p->IsPointInside({-0.5, 1.5, 0}));
}

TEST(PG_Polyline, BoundingObjects) {
    auto flat = TPG_Polyline::Polygon(Ell(), false);
    auto bo = flat->GetBoundingObject();
    // A flat polygon is its own bounding object: one plane and the outline's six points. The
    // second line below passes through the notch and misses, so the concave outline is tested, not
    // its rectangle.
    ASSERT_EQ(bo->Normals.size(), 1u);
    ExpectNear(bo->Normals[0], {0, 0, 1});
    EXPECT_EQ(bo->Distances[0], 0);
    EXPECT_EQ(bo->Points.size(), 6u);
    EXPECT_EQ(bo->Points[0], ZeroVector3D);
    EXPECT_TRUE(bo->IsLineIntersect({0.5, 0.5, -1}, {0.5, 0.5, 1}));
    EXPECT_FALSE(bo->IsLineIntersect({1.5, 1.5, -1}, {1.5, 1.5, 1}));

    // Three vertices off one plane, fewer than a box has corners.
    auto bent = TPG_Polyline::Polyline({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 1}});
    ASSERT_FALSE(bent->Planar());
    auto box = bent->GetBoundingObject();
    // Normals 0 to 3 belong to the sides, points 0 to 3 are the bottom corners, and point i + 4
    // lies over point i. Normals face outwards, so inside means a dot product plus distance of at
    // most zero. Positions are taken relative to Origin(), hence the subtraction for the vertices
    // below.
    ASSERT_EQ(box->Normals.size(), 6u);
    ASSERT_EQ(box->Points.size(), 8u);
    // Every vertex lies in the box: on or inside each plane.
    for (const TVector3D& v : bent->Vertices())
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_LE(Vec3DDot(box->Normals[k], Vector3DFromTo(box->Origin(), v)) + box->Distances[k], 1e-9);
    // Each side plane holds its two bottom corners and the two top corners over them.
    for (std::size_t k = 0; k < 4; ++k)
        for (std::size_t i : {k, (k + 1) % 4, k + 4, (k + 1) % 4 + 4})
            EXPECT_NEAR(Vec3DDot(box->Normals[k], box->Points[i]) + box->Distances[k], 0, 1e-9);
    EXPECT_TRUE(box->IsLineIntersect({1, 0.5, -5}, {1, 0.5, 5}));
    EXPECT_TRUE(box->IsLineIntersect({-5, 0.5, 0.5}, {5, 0.5, 0.5}));
    EXPECT_FALSE(box->IsLineIntersect({5, 5, -5}, {5, 5, 5}));
    TBoundingObject centre(true);
    centre.Points = {{1, 0.5, 0.5}};
    // Starts as true so that the call has to clear it: the single point is inside, and none is
    // left outside.
    bool outside = true;
    EXPECT_EQ(box->CalcPointsInside(centre, outside), 1);
    EXPECT_FALSE(outside);
    GLRecorder gl;
    GLScope scope(gl);
    box->Draw();
    EXPECT_EQ(gl.Count("Vertex3dv"), 24);
}

TEST(PG_Polyline, DrawsSegmentsForPickingFillAndOutline) {
    auto p = TPG_Polyline::Polygon(Ell(), true);
    GLRecorder gl;
    GLScope scope(gl);
    gl.InitNames();
    // Each segment is drawn under two names, which together lead back to its record. One entry
    // must be on the stack beforehand, and the draw has to leave just that one behind.
    gl.PushName(0);
    p->Draw(false, true, true, 0, false);
    // Picking wins over the fill: although the polygon is filled, each of the six segments gets
    // its own Begin with two vertices.
    ASSERT_EQ(gl.Count("Begin"), 6);
    const auto vertices = gl.CallsNamed("Vertex3dv");
    ASSERT_EQ(vertices.size(), 12u);
    for (int s = 0; s < 6; ++s) {
        const GLCall& a = vertices[static_cast<std::size_t>(2 * s)];
        ASSERT_EQ(a.Names.size(), 2u);
        const TConstructData* record = TP_Geometry::RecordOfName(a.Names[0], a.Names[1]);
        EXPECT_EQ(p->SegmentOfRecord(record), s);
        EXPECT_EQ(record->Obj, p.get());
        EXPECT_EQ(a.Args[0], p->Vertices()[static_cast<std::size_t>(s)].x);
    }
    EXPECT_EQ(vertices.back().Args, (std::vector<double>{0, 0, 0}));  // the closing segment ends at V0
    EXPECT_EQ(gl.NameStack().size(), 1u);

    gl.ClearCalls();
    p->Draw(false, true, false, 0, false);
    EXPECT_EQ(gl.Count("Normal3fv"), 1);
    EXPECT_EQ(gl.Count("Begin"), static_cast<int>(p->Modes().size()));
    gl.ClearCalls();
    // With the first argument true the fill is drawn without its normal.
    p->Draw(true, true, false, 0, false);
    EXPECT_EQ(gl.Count("Normal3fv"), 0);
    gl.ClearCalls();
    p->Draw(false, false, false, 0, false);
    // The loop closes itself, so six vertices are enough and the first is not repeated. An open
    // polyline is drawn as a strip even when a fill is asked for.
    EXPECT_EQ(gl.CallsNamed("Begin").at(0).Args[0], GL_LINE_LOOP);
    EXPECT_EQ(gl.Count("Vertex3dv"), 6);
    gl.ClearCalls();
    TPG_Polyline::Polyline(Ell())->Draw(false, true, false, 0, false);
    EXPECT_EQ(gl.CallsNamed("Begin").at(0).Args[0], GL_LINE_STRIP);
}

TEST(PG_Polyline, CloneProjectionReversalAndData) {
    auto p = TPG_Polyline::Polygon(Ell(), true);
    auto c = p->Clone();
    auto* copy = dynamic_cast<TPG_Polyline*>(c.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->Closed());
    EXPECT_TRUE(copy->Fill());
    // The copy must own its vertices: the later move of the source must not reach it.
    EXPECT_NE(copy->Vertices().data(), p->Vertices().data());
    p->Translate({1, 0, 0}, false);
    EXPECT_EQ(copy->Vertices(), Ell());

    auto flat2d = copy->Generate2DGeometry();
    auto* p2 = dynamic_cast<TPG_2DPolyline*>(flat2d.get());
    ASSERT_NE(p2, nullptr);
    EXPECT_TRUE(p2->Closed);
    EXPECT_EQ(p2->ptsCount, 6);
    EXPECT_NEAR(p2->GetLength(), 8, 1e-12);

    // Reversing puts the old last vertex first and turns the winding round, so the normal flips as
    // well.
    copy->Inverse();
    EXPECT_EQ(copy->Vertices()[0], Ell()[5]);
    ExpectNear(copy->Normal(), {0, 0, -1});

    auto q = TPG_Polyline::Polyline({{0, 0, 5}, {1, 0, 6}, {1, 1, 7}});
    q->ProjectToXYPlane();
    EXPECT_EQ(q->Vertices()[2].z, 0);
    EXPECT_TRUE(q->Planar());

    // Replacing the vertices of a filled polygon: the fill follows the new list.
    TPG_Polyline r;
    // Closed is set before the data because an open polyline does not take a fill.
    r.SetClosed(true);
    r.SetData({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, true, true);
    EXPECT_NEAR(FillArea(r), 16, 1e-12);
    // The old triangles refer to vertices that are being replaced, so the fill has to be emptied
    // even though no new one can be made from two points.
    r.SetData({{0, 0, 0}, {1, 0, 0}}, true, true);  // too few: invalid, no stale fill
    EXPECT_TRUE(r.IsInvalid());
    EXPECT_TRUE(r.Modes().empty());
}

}  // namespace
}  // namespace cvp
