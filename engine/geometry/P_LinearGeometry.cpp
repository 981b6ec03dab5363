/*
 * Implements the parts of the curve protocol that need nothing but the vertex list, the plane and
 * the flags. Reads pass an index through wrapping rules, and writes change one vertex and then let
 * the virtual Validate and Rebuild bring a derived kind up to date. Evaluation, trimming, reversal
 * and the 2D projection depend on the kind of curve, so here they throw.
 */
#include "engine/geometry/P_LinearGeometry.h"

#include "engine/foundation/RangeUtils.h"
#include "engine/geometry/P_2DLinearGeometry.h"

namespace cvp {

std::unique_ptr<TP_Geometry> TP_LinearGeometry::Clone() const {
    auto c = std::make_unique<TP_LinearGeometry>();
    c->FInvalid = FInvalid;
    c->FDistance = FDistance;
    c->FNormal = FNormal;
    c->FLinear = FLinear;
    c->FCurved = FCurved;
    c->FClosed = FClosed;
    c->SetFill(Fill());
    c->FPlanar = FPlanar;
    c->FSelfIntersect = FSelfIntersect;
    return c;
}

TRange3D TP_LinearGeometry::GetRange() const { return Range3DOfPoints(FVertices); }

TRange3D TP_LinearGeometry::CalcRealRange(const TMatrix4x4D& tm) const {
    return Range3DOfPointsTransformed(FVertices, tm);
}

void TP_LinearGeometry::ProjectToXYPlane() {
    // The vertices are flattened first, so that an overriding Rebuild derives its data from the
    // projected points.
    for (TVector3D& v : FVertices) v.z = 0;
    Rebuild();
}

// An open curve without vertices answers -1, so callers should not use the result as an unsigned
// size.
int TP_LinearGeometry::SCount() const { return FClosed ? VertsCount() : VertsCount() - 1; }

int TP_LinearGeometry::VertexIndex(int index) const {
    const int n = static_cast<int>(FVertices.size());
    if (n == 0) return -1;
    if (n == 1) return 0;
    if (n == 2) return index < 0 ? 0 : (index > 1 ? 1 : index);
    // In C++ the remainder takes the sign of the dividend, hence the correction below. With n = 4,
    // index -6 gives -2 and then 2.
    int i = index % n;
    if (i < 0) i += n;
    return i;
}

TVector3D TP_LinearGeometry::GetVertex(int index) const {
    const int i = VertexIndex(index);
    // The test for a negative position must come before the cast, which would turn -1 into a huge
    // index.
    if (FCurved || i < 0) return ZeroVector3D;
    return FVertices[static_cast<std::size_t>(i)];
}

void TP_LinearGeometry::SetVertex(int index, const TVector3D& value) {
    const int i = VertexIndex(index);
    if (i < 0) return;
    FVertices[static_cast<std::size_t>(i)] = value;
    Validate();
    Rebuild();
}

void TP_LinearGeometry::SetStartPoint(const TVector3D& Value) {
    if (FVertices.empty()) return;
    FVertices.front() = Value;
    Validate();
    Rebuild();
}

void TP_LinearGeometry::SetEndPoint(const TVector3D& Value) {
    if (FVertices.empty()) return;
    FVertices.back() = Value;
    Validate();
    Rebuild();
}

TVector3D TP_LinearGeometry::GetStartPoint() const { return FVertices.empty() ? ZeroVector3D : FVertices.front(); }

TVector3D TP_LinearGeometry::GetEndPoint() const {
    if (FVertices.empty()) return ZeroVector3D;
    // A closed curve ends where it starts, without the list having to repeat the first vertex.
    // SetEndPoint still writes the last vertex, so on a closed curve it does not move the point
    // answered here.
    return FClosed ? FVertices.front() : FVertices.back();
}

TVector3D TP_LinearGeometry::GetCentroid(double&, double&) { Abstract("GetCentroid"); }

bool TP_LinearGeometry::GetSegment(int ind, TVector3D& stp, TVector3D& ep) const {
    const int n = static_cast<int>(FVertices.size());
    if (FCurved || n == 0) return false;
    if (n == 1) {
        stp = ep = FVertices[0];
        return true;
    }
    // Two vertices form one segment whatever the index. Under the wrapping below, index 1 would
    // give the same segment backwards.
    if (n == 2) {
        stp = FVertices[0];
        ep = FVertices[1];
        return true;
    }
    // With n = 4, index 3 runs from vertex 3 to vertex 0, and so does -1. An open curve gets this
    // closing segment too, so a loop over its real segments has to stop at SCount.
    int i = ind % n;
    if (i < 0) i += n;
    stp = FVertices[static_cast<std::size_t>(i)];
    ep = FVertices[static_cast<std::size_t>((i + 1) % n)];
    return true;
}

TVector3D TP_LinearGeometry::PointAtParameter(double) const { Abstract("PointAtParameter"); }
TVector3F TP_LinearGeometry::TangentAtParameter(double) const { Abstract("TangentAtParameter"); }
std::unique_ptr<TP_2DLinearGeometry> TP_LinearGeometry::Generate2DGeometry() const { Abstract("Generate2DGeometry"); }
std::unique_ptr<TP_LinearGeometry> TP_LinearGeometry::GetTrimmed(double, double, bool) const { Abstract("GetTrimmed"); }
void TP_LinearGeometry::Inverse() { Abstract("Inverse"); }

}  // namespace cvp
