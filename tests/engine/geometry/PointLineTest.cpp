/*
 * Tests the point and line geometries: when they count as valid, how they transform and measure,
 * what bounding object they yield and which GL calls they issue. Validity is a stored flag that
 * some setters refresh and others leave alone, and it affects later calls such as Rotate. Each
 * geometry also exposes a construct record whose Data points at its live vertex storage. The
 * transform tests apply steps in sequence to one object, so every expected position depends on the
 * steps before it.
 */
#include <gtest/gtest.h>

#include "tests/support/EngineExpect.h"

#include <cmath>

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/geometry/PG_2DLine.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/PG_Point.h"
#include "platform/gl/GLRecorder.h"

namespace cvp {
namespace {

using test::ExpectNear;

TEST(PG_Point, ValidityAndRecord) {
    TPG_Point p;
    EXPECT_TRUE(p.IsInvalid());
    // The record holds the address of the vertex itself, so it sees later changes without being
    // rebuilt.
    EXPECT_EQ(p.ConstructData().Data, &p.Vertex());
    p.SetVertex({1, 2, 3});
    EXPECT_TRUE(p.IsInvalid());  // only the constructors with a position validate
    const TPG_Point q(1, 2, 3);
    EXPECT_FALSE(q.IsInvalid());
    auto c = q.Clone();
    EXPECT_FALSE(c->IsInvalid());
    EXPECT_EQ(static_cast<TPG_Point*>(c.get())->Vertex(), (TVector3D{1, 2, 3}));
    EXPECT_EQ(q.GetRange(), (TRange3D{1, 2, 3, 1, 2, 3}));
}

TEST(PG_Point, Transforms) {
    TPG_Point p(1, 0, 0);
    // A turn this small is skipped for a point; applied, it would move y to about 1e-8.
    p.Rotate(1e-8, ZAxis3F, ZeroVector3D, false);
    EXPECT_EQ(p.Vertex(), (TVector3D{1, 0, 0}));
    p.Rotate(Pi / 2, ZAxis3F, ZeroVector3D, false);
    ExpectNear(p.Vertex(), {0, 1, 0});
    p.Translate({1, 1, 1}, false);
    ExpectNear(p.Vertex(), {1, 2, 1});
    // Scaling is about (1, 0, 0), so x stays 1 while y goes from 2 to 6 and z from 1 to 4.
    p.Scale(2, 3, 4, {1, 0, 0});
    ExpectNear(p.Vertex(), {1, 6, 4});
    p.ScaleUniform(-1, ZeroVector3D);
    ExpectNear(p.Vertex(), {-1, -6, -4});
    // The mirror plane is z = 1, which takes z from -4 to 2 * 1 + 4 = 6.
    p.Mirror({0, 0, 1}, {0, 0, 1});
    ExpectNear(p.Vertex(), {-1, -6, 6});
    p.ProjectToXYPlane();
    EXPECT_EQ(p.Vertex().z, 0);

    TPG_Point invalid;
    // An invalid point ignores the rotation; a valid one at the origin would land on (10, 10, 0).
    invalid.Rotate(Pi, ZAxis3F, {5, 5, 5}, true);
    EXPECT_EQ(invalid.Vertex(), ZeroVector3D);
}

TEST(PG_Point, BoundingObjectAndDraw) {
    const TPG_Point p(4, 5, 6);
    auto bo = p.GetBoundingObject();
    EXPECT_EQ(bo->Origin(), (TVector3D{4, 5, 6}));
    EXPECT_EQ(bo->Normals, (TVector3DArray{{0, 0, 1}}));
    // Points are stored relative to the origin, so the point itself becomes zero.
    EXPECT_EQ(bo->Points, (TVector3DArray{{0, 0, 0}}));

    GLRecorder gl;
    // Declared after the recorder, the scope is destroyed first and never outlives it.
    GLScope scope(gl);
    p.Draw(false, false, true, 0, false);
    EXPECT_EQ(gl.Sequence(),
              (std::vector<std::string>{"LoadName", "PushName", "Begin", "Vertex3dv", "End", "PopName"}));
    EXPECT_EQ(gl.CallsNamed("Begin")[0].Args[0], GL_POINTS);
    EXPECT_THROW(p.Draw2(false, false, false, 0, 0, 0, 0, 1, false), EAbstractError);
}

TEST(PG_Line, ValidityFollowsTheEndDistance) {
    EXPECT_TRUE(TPG_Line().IsInvalid());
    // The ends are about 1.7e-8 apart and count as one point, while 2e-7 below is enough for a
    // valid line.
    const TPG_Line same({1, 1, 1}, {1 + 1e-8, 1 + 1e-8, 1 + 1e-8});
    EXPECT_TRUE(same.IsInvalid());
    EXPECT_FALSE(same.Linear());
    const TPG_Line apart({1, 1, 1}, {1 + 2e-7, 1, 1});
    EXPECT_FALSE(apart.IsInvalid());
    EXPECT_TRUE(apart.Linear());
    EXPECT_FALSE(apart.Planar());
}

TEST(PG_Line, MeasuresAndEvaluation) {
    TPG_Line l(1, 2, 3, 4, 6, 3);  // length 5 along (0.6, 0.8, 0)
    EXPECT_DOUBLE_EQ(l.GetLength(), 5);
    ExpectNear(l.Direction(), {0.6, 0.8, 0});
    ExpectNear(l.PointAtParameter(0.5), {2.5, 4, 3});
    ExpectNear(l.PointAtParameter(2), {7, 10, 3});  // not clamped
    // The area starts at -1 so that the zero checked below must have been written by the call.
    double len = 0, area = -1;
    ExpectNear(l.GetCentroid(len, area), {2.5, 4, 3});
    EXPECT_DOUBLE_EQ(len, 5);
    EXPECT_EQ(area, 0);
    EXPECT_NEAR(l.ParameterAtPoint({4, 6, 3}), 1, 1e-12);
    EXPECT_NEAR(l.ParameterAtPoint({1, 2, 3}), 0, 1e-12);
    EXPECT_NEAR(l.ParameterAtPoint({1 - 0.6, 2 - 0.8, 3}), -0.2, 1e-12);  // start - Direction: -1/L
    // The offset (8, -6) from the midpoint is perpendicular to the direction, 8 * 0.6 - 6 * 0.8 =
    // 0, and the line has no z component, so the projection stays at 0.5.
    EXPECT_NEAR(l.ParameterAtPoint({2.5 + 8, 4 - 6, 100}), 0.5, 1e-12);   // distance plays no part
    const TVector3F t = l.TangentAtParameter(0.3);
    EXPECT_FLOAT_EQ(t.x, 0.6f);
    EXPECT_EQ(l.CalcTangents(0).size(), 1u);
    EXPECT_EQ(l.CalcVertices(0, 0, 0, 0), l.Vertices());

    // With no length there is no direction to divide by, so the queries fall back to fixed
    // answers: parameter 0, a zero direction and the X axis as normal.
    const TPG_Line degenerate({1, 1, 1}, {1, 1, 1});
    EXPECT_EQ(degenerate.ParameterAtPoint({5, 5, 5}), 0);
    EXPECT_EQ(degenerate.Direction(), ZeroVector3D);
    EXPECT_EQ(degenerate.GetBoundingObject()->Normals[0], XAxis3D);
}

TEST(PG_Line, TrimInverse2DAndBoundingObject) {
    const TPG_Line l({0, 0, 0}, {4, 0, 0});
    // On a length of 4 the parameters 0.25 and 0.75 give x = 1 and x = 3; the last argument swaps
    // the ends.
    auto piece = l.GetTrimmed(0.25, 0.75, true);
    EXPECT_EQ(piece->GetStartPoint(), (TVector3D{3, 0, 0}));
    EXPECT_EQ(piece->GetEndPoint(), (TVector3D{1, 0, 0}));
    auto flat = l.Generate2DGeometry();
    auto* l2 = dynamic_cast<TPG_2DLine*>(flat.get());
    ASSERT_NE(l2, nullptr);
    EXPECT_EQ(l2->ep, (TVector2D{4, 0}));

    TPG_Line m({0, 0, 0}, {0, 3, 0});
    m.Inverse();
    EXPECT_EQ(m.GetStartPoint(), (TVector3D{0, 3, 0}));

    auto bo = TPG_Line({1, 1, 1}, {1, 4, 1}).GetBoundingObject();
    EXPECT_EQ(bo->Origin(), (TVector3D{1, 1, 1}));
    ExpectNear(bo->Normals[0], {1, 0, 0});  // (0,1,0) x (0,0,1)
    EXPECT_EQ(bo->Points, (TVector3DArray{{0, 0, 0}, {0, 3, 0}}));
    // A line along Z has a zero cross product with the Z axis, so the normal falls back to the X
    // axis.
    auto vertical = TPG_Line({0, 0, 0}, {0, 0, 2}).GetBoundingObject();
    EXPECT_EQ(vertical->Normals[0], XAxis3D);
}

TEST(PG_Line, TransformsIncludingMirrorAndNonUniformScale) {
    TPG_Line tiny({1, 0, 0}, {2, 0, 0});
    tiny.Rotate(1e-9, ZAxis3F, ZeroVector3D, false);  // a line rotates by any angle
    EXPECT_NE(tiny.Vertices()[0].y, 0);
    TPG_Line l({1, 0, 0}, {2, 0, 0});
    l.Rotate(Pi / 2, ZAxis3F, {1, 0, 0}, false);
    ExpectNear(l.Vertices()[1], {1, 1, 0});
    l.Scale(2, 3, 1, {1, 0, 0});
    ExpectNear(l.Vertices()[1], {1, 3, 0});
    // Reflection in the plane y = 1 takes y from 3 to -1 and from 0 to 2.
    l.Mirror({0, 1, 0}, {0, 1, 0});
    ExpectNear(l.Vertices()[1], {1, -1, 0});
    ExpectNear(l.Vertices()[0], {1, 2, 0});
    // Translation sits in elements 12 to 14, so x = 1 becomes -1 + 5 = 4.
    TMatrix4x4D m = IdentityMatrix;
    m[0] = -1;
    m[12] = 5;
    l.Transform(m);
    ExpectNear(l.Vertices()[0], {4, 2, 0});
    l.ScaleUniform(0.5, ZeroVector3D);
    ExpectNear(l.Vertices()[0], {2, 1, 0});
}

TEST(PG_Line, RecordFollowsReplacedVertexLists) {
    TPG_Line l({0, 0, 0}, {1, 0, 0});
    l.SetVertices({{5, 5, 5}, {6, 5, 5}});
    // The pointer is taken once and read again after later replacements, which holds only while
    // the line refills the same list object.
    auto* list = static_cast<const TVertexList*>(l.ConstructData().Data);
    EXPECT_EQ(list, &l.Vertices());
    EXPECT_EQ((*list)[0], (TVector3D{5, 5, 5}));
    l.SetVertices({{1, 1, 1}, {1, 1, 1}});
    EXPECT_TRUE(l.IsInvalid());
    l.SetData({{0, 0, 0}, {3, 0, 0}});
    EXPECT_TRUE(l.IsInvalid());  // SetData does not validate
    EXPECT_EQ((*list)[1], (TVector3D{3, 0, 0}));
    l.SetVertices({{0, 0, 0}});  // not a segment: ignored
    EXPECT_EQ(l.VertsCount(), 2);
}

TEST(PG_Line, DrawsOneSegmentUnderItsName) {
    const TPG_Line l({0, 0, 0}, {1, 2, 3});
    GLRecorder gl;
    GLScope scope(gl);
    gl.InitNames();
    // OpenGL's LoadName replaces the top of the name stack and needs an entry there.
    gl.PushName(0);  // the element's own name, as a view sets it
    l.Draw2(false, false, true, 0, 9, 9, 9, 2, false);
    ASSERT_EQ(gl.Count("Vertex3dv"), 2);
    const GLCall end = gl.CallsNamed("Vertex3dv")[1];
    EXPECT_EQ(end.Args, (std::vector<double>{1, 2, 3}));
    ASSERT_EQ(end.Names.size(), 2u);  // drawn under the two names of its record
    EXPECT_EQ(TP_Geometry::RecordOfName(end.Names[0], end.Names[1]), &l.ConstructData());
    // Drawing must pop what it pushed, leaving just the caller's name.
    EXPECT_EQ(gl.NameStack().size(), 1u);
    EXPECT_EQ(gl.NameStackUnderflows(), 0);
}

}  // namespace
}  // namespace cvp
