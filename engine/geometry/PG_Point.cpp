/*
 * Holds a single position that each moving method overwrites in place, while range and bounding
 * object are computed from it when asked for. The constructors that take a position clear the
 * invalid flag, and the moves leave it alone.
 */
#include "engine/geometry/PG_Point.h"

#include <cmath>

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "platform/gl/GLApi.h"

namespace cvp {

// The record refers to the member itself, so later moves are seen through it without an update.
TPG_Point::TPG_Point() { CData.Data = &FVertex; }

TPG_Point::TPG_Point(const TVector3D& value) : TPG_Point() {
    FVertex = value;
    FInvalid = false;
}

TPG_Point::TPG_Point(double x, double y, double z) : TPG_Point(TVector3D{x, y, z}) {}

std::unique_ptr<TP_Geometry> TPG_Point::Clone() const { return std::make_unique<TPG_Point>(FVertex); }

TRange3D TPG_Point::GetRange() const { return Range3DFromPoint(FVertex); }

// Transforms a copy of the position; the stored one is unchanged.
TRange3D TPG_Point::CalcRealRange(const TMatrix4x4D& tm) const {
    return Range3DFromPoint(MatTransformPoint(tm, FVertex));
}

// The point becomes the origin of its own bounding object, so its one relative point is zero and
// the horizontal plane through it has distance 0.
std::unique_ptr<TBoundingObject> TPG_Point::GetBoundingObject() const {
    auto bo = std::make_unique<TBoundingObject>(true);
    bo->SetOrigin(FVertex);
    bo->Normals[0] = ZAxis3D;
    bo->Distances[0] = 0;
    bo->Points.assign(1, ZeroVector3D);
    return bo;
}

void TPG_Point::Translate(const TVector3D& value, bool) { FVertex = Vec3DAdd(FVertex, value); }

void TPG_Point::Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool Unconditional) {
    if (FInvalid) return;
    if (!Unconditional && std::fabs(angle) < LengthTolerance) return;
    FVertex = MatTransformPoint(MatRotationAtPoint(axe, point, angle), FVertex);
}

void TPG_Point::Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) {
    FVertex = ScalePoint3D(FVertex, point, x_scale, y_scale, z_scale);
}

void TPG_Point::ScaleUniform(double value, const TVector3D& point) {
    FVertex = ScalePointUniform3D(FVertex, point, value);
}

void TPG_Point::Transform(const TMatrix4x4D& mat) { FVertex = MatTransformPoint(mat, FVertex); }

void TPG_Point::Mirror(const TVector3D& point, const TVector3D& direction) {
    // MatMirror is given a unit vector, so the length of direction has no influence.
    FVertex = MatTransformPoint(MatMirror(point, Vec3DNormalize(direction)), FVertex);
}

void TPG_Point::Draw(bool, bool, bool Construction, double, bool) const {
    GLApi& gl = CurrentGL();
    // Loaded before Begin, because name stack calls are not allowed between Begin and End.
    if (Construction) LoadName(NameOf(&CData));
    gl.Begin(GL_POINTS);
    gl.Vertex3dv(&FVertex.x);
    gl.End();
    if (Construction) PopName();
}

}  // namespace cvp
