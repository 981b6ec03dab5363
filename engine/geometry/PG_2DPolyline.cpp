#include "engine/geometry/PG_2DPolyline.h"

#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"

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

}  // namespace cvp
