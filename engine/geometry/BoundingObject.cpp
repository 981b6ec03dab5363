#include "engine/geometry/BoundingObject.h"

#include <algorithm>

#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/IntersectMath.h"
#include "platform/gl/GLApi.h"

namespace cvp {

TBoundingObject::TBoundingObject(bool planar) {
    const std::size_t planes = planar ? 1 : 6, points = planar ? 4 : 8;
    Normals.assign(planes, ZeroVector3D);
    Distances.assign(planes, 0);
    Points.assign(points, ZeroVector3D);
}

TBoundingObject TBoundingObject::Empty() { return TBoundingObject(); }

bool TBoundingObject::IsLineIntersect(const TVector3D& pt1, const TVector3D& pt2) const {
    if (IsEmpty() || Points.empty()) return false;
    TVector3D I;
    if (IsPlanar()) {
        if (!IntersectSegmentPlane(Points[0], Normals[0], pt1, pt2, I)) return false;
        return PointInPolygon3D(I, Normals[0], Points);
    }
    const std::size_t c = Normals.size() - 2;
    if (Points.size() < 2 * c) return false;
    for (std::size_t k = 0; k < c; ++k) {
        if (!IntersectSegmentPlane(Points[k], Normals[k], pt1, pt2, I)) continue;
        const std::size_t k1 = (k + 1) % c;
        double u, v;
        if (BilinearPatchParams(I, Points[k], Points[k1], Points[k1 + c], Points[k + c], u, v)) return true;
    }
    const TVector3DArray bottom(Points.begin(), Points.begin() + static_cast<std::ptrdiff_t>(c));
    const TVector3DArray top(Points.begin() + static_cast<std::ptrdiff_t>(c),
                             Points.begin() + static_cast<std::ptrdiff_t>(2 * c));
    // Both rings run counter-clockwise about the reverse of the bottom's outward normal.
    const TVector3D axis = Vec3DNegate(Normals[c]);
    if (IntersectSegmentPlane(Points[0], Normals[c], pt1, pt2, I) && PointInPolygon3D(I, axis, bottom)) return true;
    if (IntersectSegmentPlane(Points[c], Normals[c + 1], pt1, pt2, I) && PointInPolygon3D(I, axis, top)) return true;
    return false;
}

int TBoundingObject::CalcPointsInside(const TBoundingObject& bo, bool& is_outside) const {
    is_outside = true;
    if (IsEmpty()) return 0;
    auto side = [&](const TVector3D& P, std::size_t k) {
        return PointPlaneDistance3D(P, Normals[k], Vec3DScale(Normals[k], -Distances[k]));
    };
    if (IsPlanar()) {
        if (bo.Points.empty()) return 0;
        auto sign = [](double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); };
        const int first = sign(side(bo.Points[0], 0));
        for (const TVector3D& P : bo.Points)
            if (sign(side(P, 0)) != first) {
                is_outside = false;
                break;
            }
        return 0;
    }
    std::vector<bool> inside(bo.Points.size(), true);
    for (std::size_t k = 0; k < Normals.size(); ++k) {
        is_outside = true;
        for (std::size_t i = 0; i < bo.Points.size(); ++i) {
            if (side(bo.Points[i], k) < -PointTolerance)
                is_outside = false;
            else
                inside[i] = false;
        }
        if (is_outside) return 0;
    }
    return static_cast<int>(std::count(inside.begin(), inside.end(), true));
}

void TBoundingObject::Draw() const {
    if (IsEmpty()) return;
    GLApi& gl = CurrentGL();
    gl.Translated(FOrigin.x, FOrigin.y, FOrigin.z);
    gl.Color3f(1, 1, 1);
    if (IsPlanar()) {
        gl.Begin(GL_LINE_LOOP);
        for (const TVector3D& P : Points) gl.Vertex3dv(&P.x);
        gl.End();
    } else {
        const std::size_t c = Normals.size() - 2;
        if (Points.size() >= 2 * c) {
            gl.Begin(GL_LINES);
            for (std::size_t k = 0; k < c; ++k) {
                const std::size_t k1 = (k + 1) % c;
                for (std::size_t e : {k, k1, k, k + c, k + c, k1 + c}) gl.Vertex3dv(&Points[e].x);
            }
            gl.End();
        }
    }
    gl.Translated(-FOrigin.x, -FOrigin.y, -FOrigin.z);
}

}  // namespace cvp
