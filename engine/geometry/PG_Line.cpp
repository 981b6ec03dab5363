/*
 * Keeps a segment as two vertices and works out direction, length, parameters and bounds from them
 * on demand, so nothing derived can go stale except the invalid and linear flags. Those flags are
 * set by Validate, which the constructors taking ends, SetVertices and SetEnds call last. SetData,
 * Inverse and the moving methods do not call it, so after them the flags still describe the
 * earlier ends until Validate runs. The code reads entries 0 and 1 without a check, which is why
 * the setters refuse a list of another size.
 */
#include "engine/geometry/PG_Line.h"

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_2DLine.h"
#include "platform/gl/GLApi.h"

namespace cvp {

TPG_Line::TPG_Line() {
    // The two entries must exist from the start, because the other constructors and SetEnds write
    // to them by index.
    FVertices.assign(2, ZeroVector3D);
    // The vertex list object, not its storage: the record stays valid when the list is replaced.
    CData.Data = &FVertices;
    FPlanar = false;
}

TPG_Line::TPG_Line(const TVector3D& start_pt, const TVector3D& end_pt) : TPG_Line() {
    FVertices[0] = start_pt;
    FVertices[1] = end_pt;
    Validate();
}

TPG_Line::TPG_Line(double x1, double y1, double z1, double x2, double y2, double z2)
    : TPG_Line(TVector3D{x1, y1, z1}, TVector3D{x2, y2, z2}) {}

void TPG_Line::Validate() {
    // With the tolerance of 1e-7, ends (0,0,0) and (0,0,5e-8) make an invalid line, while (0,0,0)
    // and (0,0,0.001) make a valid one.
    FInvalid = Vec3DEqualTol(FVertices[0], FVertices[1], LengthTolerance);
    FLinear = !FInvalid;
}

TVector3D TPG_Line::Direction() const { return Vec3DNormalize(Vector3DFromTo(FVertices[0], FVertices[1])); }

void TPG_Line::SetVertices(TVertexList value) {
    // A refused list leaves the vertices and the flags as they were.
    if (FVertices.size() != 2 || value.size() != 2) return;
    FVertices = std::move(value);
    Validate();
}

void TPG_Line::SetData(TVertexList value) {
    if (value.size() != 2) return;
    FVertices = std::move(value);
}

void TPG_Line::SetEnds(const TVector3D& start_pt, const TVector3D& end_pt) {
    FVertices[0] = start_pt;
    FVertices[1] = end_pt;
    Validate();
}

// The copy goes through the constructor, so its flags are worked out from the current vertices and
// not taken over from this line.
std::unique_ptr<TP_Geometry> TPG_Line::Clone() const { return std::make_unique<TPG_Line>(FVertices[0], FVertices[1]); }

// Describes the line by a plane containing it, with points relative to the start vertex; the plane
// passes through that origin, so its distance is 0. The normal is the direction crossed with Z: a
// line along X gives (0,-1,0). For a line along Z, or one too short to have a direction, the cross
// product vanishes and X is used instead.
std::unique_ptr<TBoundingObject> TPG_Line::GetBoundingObject() const {
    auto bo = std::make_unique<TBoundingObject>(true);
    bo->SetOrigin(FVertices[0]);
    const TVector3D d = Direction();
    const TVector3D c = Vec3DCross(d, ZAxis3D);
    bo->Normals[0] = Vec3DLength(c) < LengthTolerance ? XAxis3D : Vec3DNormalize(c);
    bo->Distances[0] = 0;
    bo->Points = {ZeroVector3D, Vector3DFromTo(FVertices[0], FVertices[1])};
    return bo;
}

void TPG_Line::TransformBoth(const TMatrix4x4D& m) {
    for (TVector3D& v : FVertices) v = MatTransformPoint(m, v);
}

void TPG_Line::Translate(const TVector3D& value, bool) {
    for (TVector3D& v : FVertices) v = Vec3DAdd(v, value);
}

// The unnamed last flag has no effect here: even a tiny angle is applied.
void TPG_Line::Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool) {
    TransformBoth(MatRotationAtPoint(axe, point, angle));
}

void TPG_Line::Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) {
    for (TVector3D& v : FVertices) v = ScalePoint3D(v, point, x_scale, y_scale, z_scale);
}

void TPG_Line::ScaleUniform(double value, const TVector3D& point) {
    for (TVector3D& v : FVertices) v = ScalePointUniform3D(v, point, value);
}

void TPG_Line::Transform(const TMatrix4x4D& mat) { TransformBoth(mat); }

void TPG_Line::Mirror(const TVector3D& point, const TVector3D& direction) {
    // Normalizing first makes the result independent of the length of direction.
    TransformBoth(MatMirror(point, Vec3DNormalize(direction)));
}

void TPG_Line::Draw(bool, bool, bool Construction, double, bool) const {
    GLApi& gl = CurrentGL();
    // The name is loaded before Begin, since OpenGL allows no name stack calls between Begin and
    // End.
    if (Construction) LoadName(NameOf(&CData));
    gl.Begin(GL_LINES);
    gl.Vertex3dv(&FVertices[0].x);
    gl.Vertex3dv(&FVertices[1].x);
    gl.End();
    if (Construction) PopName();
}

void TPG_Line::Draw2(bool Wireframe, bool FillMode, bool Construction, double tlr, double, double, double, double,
                     bool DynLOD) const {
    Draw(Wireframe, FillMode, Construction, tlr, DynLOD);
}

double TPG_Line::GetLength() const { return Vec3DDistance(FVertices[0], FVertices[1]); }

TVector3FArray TPG_Line::CalcTangents(int) const { return {Vec3DNormalizeTo3F(Direction())}; }

TVector3DArray TPG_Line::CalcVertices(double, double, double, int) const { return FVertices.ToArray(); }

TVector3D TPG_Line::GetCentroid(double& glength, double& garea) {
    glength = GetLength();
    garea = 0;
    return Vec3DMidPoint(FVertices[0], FVertices[1]);
}

TVector3D TPG_Line::PointAtParameter(double t) const {
    return Vec3DAdd(FVertices[0], Vec3DScale(Vector3DFromTo(FVertices[0], FVertices[1]), t));
}

TVector3F TPG_Line::TangentAtParameter(double) const { return Vec3DNormalizeTo3F(Direction()); }

// For a line from (0,0,0) to (10,0,0), the point (5,3,0) projects to (5,0,0) and gives 0.5, and
// (-5,0,0) gives -0.5. The result is not limited to 0..1. A line shorter than the tolerance
// answers 0, which avoids dividing by its length.
double TPG_Line::ParameterAtPoint(const TVector3D& pt) const {
    const double L = GetLength();
    if (L < LengthTolerance) return 0;
    const TVector3D d = Direction();
    const TVector3D p = Vec3DProjection(d, Vector3DFromTo(FVertices[0], pt));
    const double f = Vec3DLength(p) / L;
    return Vec3DSameDirection(p, d, LengthTolerance) ? f : -f;
}

std::unique_ptr<TP_2DLinearGeometry> TPG_Line::Generate2DGeometry() const {
    return std::make_unique<TPG_2DLine>(Vector3DTo2D(FVertices[0]), Vector3DTo2D(FVertices[1]));
}

// The parameters are not clamped, so values outside 0..1 extend the line. On a line from x = 0 to
// x = 10, 0.2 and 0.5 give the piece from 2 to 5, or from 5 to 2 when reversed.
std::unique_ptr<TP_LinearGeometry> TPG_Line::GetTrimmed(double t1, double t2, bool reverse) const {
    const TVector3D a = PointAtParameter(t1), b = PointAtParameter(t2);
    return reverse ? std::make_unique<TPG_Line>(b, a) : std::make_unique<TPG_Line>(a, b);
}

// Neither flag depends on which end comes first, so both stay as true as they were.
void TPG_Line::Inverse() { std::swap(FVertices[0], FVertices[1]); }

}  // namespace cvp
