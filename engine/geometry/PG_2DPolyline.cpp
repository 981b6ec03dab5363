/*
 * Evaluates, measures and moves a 2D polyline whose parameter counts segments. SegmentOf turns a
 * parameter into a segment index, which the point and tangent queries share; ParameterAtPoint2D
 * goes the other way by testing the segments in turn. Indices wrap modulo the point count, so the
 * closing side needs no special case.
 */
#include "engine/geometry/PG_2DPolyline.h"

#include <cmath>
#include <limits>

#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_Polyline.h"

namespace cvp {

TPG_2DPolyline::TPG_2DPolyline(TVector2DArray points) : pts(std::move(points)), ptsCount(static_cast<int>(pts.size())) {
    FInvalid = ptsCount < 2;
}

TRange2D TPG_2DPolyline::GetRange2D() const {
    if (pts.empty()) return {};
    TRange2D r = Range2DFromPoint(pts[0]);
    for (const TVector2D& p : pts) Range2DAddPoint(r, p);
    return r;
}

double TPG_2DPolyline::GetLength() const {
    if (FInvalid) return 0;
    double len = 0;
    for (std::size_t i = 1; i < pts.size(); ++i) len += Vec2DDistance(pts[i - 1], pts[i]);
    if (Closed) len += Vec2DDistance(pts.back(), pts.front());
    return len;
}

std::unique_ptr<TP_Geometry> TPG_2DPolyline::ConvertTo3D() const {
    TVector3DArray v;
    v.reserve(pts.size());
    for (const TVector2D& p : pts) v.push_back(Vector2DTo3D(p));
    return TPG_Polyline::Polyline(std::move(v));
}

int TPG_2DPolyline::SegmentOf(double t) const {
    const int n = static_cast<int>(pts.size());
    if (n == 0) return -1;
    const int last = Closed ? n - 1 : std::max(n - 2, 0);
    // The negated test also sends a NaN to segment 0, and the next test bounds t before the cast
    // to int. With 4 open points last is 2, so t = 3 stays on segment 2 and reaches pts[3] at its
    // far end.
    if (!(t >= 0)) return 0;
    if (t >= last + 1) return last;
    return std::min(static_cast<int>(std::trunc(t)), last);
}

TVector2D TPG_2DPolyline::PointAtParameter2D(double t) const {
    const int a = SegmentOf(t);
    if (a < 0) return {};
    const int n = static_cast<int>(pts.size());
    const TVector2D& s = pts[a];
    const TVector2D& e = pts[(a + 1) % n];
    return {s.x + (e.x - s.x) * (t - a), s.y + (e.y - s.y) * (t - a)};
}

TVector2D TPG_2DPolyline::TangentAtParameter2D(double t) const {
    const int a = SegmentOf(t);
    if (a < 0) return {};
    const int n = static_cast<int>(pts.size());
    return Vec2DNormalize(Vector2DFromTo(pts[a], pts[(a + 1) % n]));
}

double TPG_2DPolyline::ParameterAtPoint2D(const TVector2D& pt) const {
    const int n = static_cast<int>(pts.size());
    const int segs = Closed ? n : n - 1;
    double best = std::numeric_limits<double>::max();
    double result = 0;
    for (int i = 0; i < segs; ++i) {
        const TVector2D& s = pts[i];
        const TVector2D d = Vector2DFromTo(s, pts[(i + 1) % n]);
        const double len = Vec2DLength(d);
        if (len <= LengthTolerance) continue;
        const TVector2D u = Vec2DNormalize(d);
        const TVector2D p = Vec2DProjection(u, Vector2DFromTo(s, pt));
        // A foot behind s or beyond the segment's end is skipped. On (0,0), (4,0), (4,4) the point
        // (5,1) has f = 1.25 on the first segment, which is refused, and f = 0.25 on the second,
        // which gives 1.25.
        if (!Vec2DSameDirection(p, u, LengthTolerance)) continue;
        const double f = Vec2DLength(p) / len;
        if (f > 1 + LengthTolerance) continue;
        const double dist = Vec2DDistance(pt, Vec2DAdd(s, p));
        if (dist < best) {
            best = dist;
            result = i + f;
        }
    }
    return result;
}

void TPG_2DPolyline::Translate2D(const TVector2D& value) {
    for (TVector2D& p : pts) p = Vec2DAdd(p, value);
}

}  // namespace cvp
