/*
 * Tests the bounding shape used for picking and culling style questions: whether a segment crosses
 * a face, how many points of another object lie inside, and whether a plane separates the two.
 * Shapes are filled in by hand as points, plane normals and distances, in either a planar form or
 * a prism of six faces, and drawing is read back from a GL recorder.
 */
#include <gtest/gtest.h>

#include "engine/geometry/BoundingObject.h"
#include "platform/gl/GLRecorder.h"

namespace cvp {
namespace {

// The unit cube as a prism: bottom ring at z = 0, top ring over it, planes side, bottom, top.
TBoundingObject UnitCube() {
    // Normals point outwards and a plane's value is n·p + d, negative inside: for the side x = 1
    // the point x = 0.5 gives 0.5 - 1 = -0.5. Side plane i belongs to the edge from ring point i
    // to the next, and top point i + 4 stands over bottom point i.
    TBoundingObject bo(false);
    bo.Points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    bo.Normals = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
    bo.Distances = {0, -1, -1, 0, 0, -1};
    return bo;
}

TBoundingObject PointSet(TVector3DArray pts) {
    TBoundingObject bo(true);
    bo.Points = std::move(pts);
    return bo;
}

TEST(BoundingObject, ShapesAsConstructed) {
    const TBoundingObject planar(true), prism(false), empty = TBoundingObject::Empty();
    EXPECT_EQ(planar.Normals.size(), 1u);
    EXPECT_EQ(planar.Distances.size(), 1u);
    EXPECT_EQ(planar.Points.size(), 4u);
    EXPECT_EQ(prism.Normals.size(), 6u);
    EXPECT_EQ(prism.Distances.size(), 6u);
    EXPECT_EQ(prism.Points.size(), 8u);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(empty.Points.empty());
    // With no faces to hit, an empty object must answer no rather than index into its empty
    // arrays.
    EXPECT_FALSE(empty.IsLineIntersect({0, 0, -1}, {0, 0, 1}));
}

TEST(BoundingObject, SegmentAgainstPlanarFace) {
    TBoundingObject face(true);
    face.Normals[0] = {0, 0, 1};
    face.Points = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    EXPECT_TRUE(face.IsLineIntersect({1, 1, -1}, {1, 1, 1}));
    EXPECT_TRUE(face.IsLineIntersect({1, 1, 0}, {1, 1, 1}));  // ends on the face
    // Crosses the plane z = 0 at (3, 1), outside the 2 by 2 face; the next segment stops at z =
    // 0.5 and never reaches the plane.
    EXPECT_FALSE(face.IsLineIntersect({3, 1, -1}, {3, 1, 1}));
    EXPECT_FALSE(face.IsLineIntersect({1, 1, 0.5}, {1, 1, 1}));
}

TEST(BoundingObject, SegmentAgainstPrismFaces) {
    const TBoundingObject cube = UnitCube();
    EXPECT_TRUE(cube.IsLineIntersect({-1, 0.5, 0.5}, {0.5, 0.5, 0.5}));  // side x = 0
    EXPECT_TRUE(cube.IsLineIntersect({0.5, 0.5, -1}, {0.5, 0.5, 0.5}));  // bottom
    EXPECT_TRUE(cube.IsLineIntersect({0.5, 0.5, 2}, {0.5, 0.5, 0.5}));   // top
    // Passes the planes z = 0 and z = 1 at (2, 2), beside the cube, so crossing a plane is not
    // enough.
    EXPECT_FALSE(cube.IsLineIntersect({2, 2, -1}, {2, 2, 2}));
    EXPECT_FALSE(cube.IsLineIntersect({0.2, 0.2, 0.2}, {0.8, 0.8, 0.8}));  // wholly inside
}

TEST(BoundingObject, PointsInsideAPrism) {
    const TBoundingObject cube = UnitCube();
    bool outside = false;
    EXPECT_EQ(cube.CalcPointsInside(PointSet({{0.5, 0.5, 0.5}, {0.1, 0.9, 0.2}, {0.3, 0.3, 0.9}}), outside), 3);
    EXPECT_FALSE(outside);
    // Both points lie beyond the same plane, x = 1, and that is what sets the flag. A count of 0
    // alone does not set it, as the last case shows.
    EXPECT_EQ(cube.CalcPointsInside(PointSet({{2, 0.5, 0.5}, {3, 0.1, 0.1}}), outside), 0);
    EXPECT_TRUE(outside);
    // One in, one out across different planes: not separated, one inside.
    EXPECT_EQ(cube.CalcPointsInside(PointSet({{0.5, 0.5, 0.5}, {0.5, 0.5, 5}}), outside), 1);
    EXPECT_FALSE(outside);
    // Within 1e-4 of a face counts as not inside.
    EXPECT_EQ(cube.CalcPointsInside(PointSet({{0.5, 0.5, 0.99995}}), outside), 0);
}

TEST(BoundingObject, PointsAgainstAPlanarObject) {
    TBoundingObject face(true);
    face.Normals[0] = {0, 0, 1};
    bool outside = false;
    EXPECT_EQ(face.CalcPointsInside(PointSet({{0, 0, 1}, {5, 5, 2}}), outside), 0);
    EXPECT_TRUE(outside);
    // A single plane encloses nothing, so the flag asks whether the points share a side. Here z is
    // 1 and -2, so the plane runs between them.
    face.CalcPointsInside(PointSet({{0, 0, 1}, {5, 5, -2}}), outside);
    EXPECT_FALSE(outside);
}

TEST(BoundingObject, DrawsEdgesAboutItsOrigin) {
    GLRecorder gl;
    GLScope scope(gl);
    TBoundingObject::Empty().Draw();
    EXPECT_TRUE(gl.Calls().empty());

    TBoundingObject cube = UnitCube();
    cube.SetOrigin({10, 20, 30});
    cube.Draw();
    EXPECT_EQ(gl.CallsNamed("Translated").at(0).Args, (std::vector<double>{10, 20, 30}));
    // The second translation is the negative of the first, so together they cancel out.
    EXPECT_EQ(gl.CallsNamed("Translated").at(1).Args, (std::vector<double>{-10, -20, -30}));
    EXPECT_EQ(gl.CallsNamed("Color3f").at(0).Args, (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(gl.CallsNamed("Begin").at(0).Args.at(0), GL_LINES);
    // Four edges in each ring and four uprights make 12, with two vertices each because GL_LINES
    // shares none.
    EXPECT_EQ(gl.Count("Vertex3dv"), 24);  // 12 edges
}

}  // namespace
}  // namespace cvp
