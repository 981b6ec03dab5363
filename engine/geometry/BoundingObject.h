// Bounding objects: the coarse convex hull of a geometry for hit and overlap tests.
// Planar objects (points, lines, plane curves) have one plane and the face polygon in
// Points; prisms have c side faces, a bottom and a top (c + 2 planes) with the bottom
// ring in Points[0..c-1] and the top ring over it in Points[c..2c-1]. Points and planes
// are relative to the origin; plane k is Normals[k].X + Distances[k] = 0 with the
// normal pointing out. An object without planes is empty.
#pragma once

#include "engine/foundation/Types3D.h"

namespace cvp {

class TBoundingObject {
public:
    // Planar: one plane and four points; otherwise six planes and eight points; all zero.
    explicit TBoundingObject(bool planar);
    // An object without planes, distances or points.
    static TBoundingObject Empty();

    const TVector3D& Origin() const { return FOrigin; }
    void SetOrigin(const TVector3D& origin) { FOrigin = origin; }
    bool IsEmpty() const { return Normals.empty(); }
    bool IsPlanar() const { return Normals.size() == 1; }

    // Whether the segment (relative to the origin) meets one of the faces. False for an
    // empty object.
    bool IsLineIntersect(const TVector3D& pt1, const TVector3D& pt2) const;
    // The number of bo's points inside this object by more than 1e-4, and whether one of
    // its planes has every point of bo on or outside it. An empty object answers 0, outside.
    int CalcPointsInside(const TBoundingObject& bo, bool& is_outside) const;
    // The edges in white, translated by the origin; nothing for an empty object.
    void Draw() const;

    TDoubleArray Distances;
    TVector3DArray Points;
    TVector3DArray Normals;

private:
    TBoundingObject() = default;
    TVector3D FOrigin;
};

}  // namespace cvp
