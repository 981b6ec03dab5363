#pragma once
// Whether two boxes in space intersect. A box is one corner and the three corners at the ends of
// the edges that leave it, so boxes may be rotated. Two boxes intersect when they are the same box
// or an edge of one crosses a face of the other; a box wholly inside another is not found.
#include "engine/foundation/Types3D.h"

namespace cvp {

struct TCollisionSlab {
    TVector3D VertX;  // end of the first edge from vert0
    TVector3D VertY;
    TVector3D vertZ;
    TVector3D vert0;  // the origin corner
};

struct TCollisionLine {
    TVector3D p1, p2;
};

bool SlabsIntersect(const TCollisionSlab& A, const TCollisionSlab& B);
// One of the 12 edges of A crosses one of the 12 triangles covering the faces of B.
bool EdgesCrossFaces(const TCollisionSlab& A, const TCollisionSlab& B);
// The closed segment p1-p2 crosses the triangle a, b, c (its border included).
bool SegmentCrossesTriangle(const TVector3D& p1, const TVector3D& p2, const TVector3D& a, const TVector3D& b,
                            const TVector3D& c);

}  // namespace cvp
