#include "engine/geometry/PG_2DSpline.h"

#include "engine/foundation/RangeUtils.h"

namespace cvp {

TPG_2DSpline::TPG_2DSpline(int degree, TVector2DArray points, TSingleArray weights, bool closed)
    : spl(degree, static_cast<int>(points.size()), closed, false),
      FPoints(std::move(points)),
      FWeights(std::move(weights)),
      FClosed(closed),
      FRational(!FWeights.empty()) {}

TRange2D TPG_2DSpline::GetRange2D() const {
    if (FPoints.empty()) return {};
    TRange2D r = Range2DFromPoint(FPoints.front());
    for (const TVector2D& p : FPoints) Range2DAddPoint(r, p);
    return r;
}

}  // namespace cvp
