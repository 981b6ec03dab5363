/*
 * Measures, evaluates and moves a 2D segment, deriving each answer from its two end points, so
 * Translate2D has nothing else to update.
 */
#include "engine/geometry/PG_2DLine.h"

#include <algorithm>

#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_Line.h"

namespace cvp {

TPG_2DLine::TPG_2DLine(const TVector2D& p1, const TVector2D& p2) : sp(p1), ep(p2) { FInvalid = false; }

TRange2D TPG_2DLine::GetRange2D() const {
    return {std::min(sp.x, ep.x), std::min(sp.y, ep.y), std::max(sp.x, ep.x), std::max(sp.y, ep.y)};
}

double TPG_2DLine::GetLength() const { return Vec2DDistance(sp, ep); }

std::unique_ptr<TP_Geometry> TPG_2DLine::ConvertTo3D() const {
    return std::make_unique<TPG_Line>(sp.x, sp.y, 0, ep.x, ep.y, 0);
}

TVector2D TPG_2DLine::PointAtParameter2D(double t) const {
    return {sp.x + (ep.x - sp.x) * t, sp.y + (ep.y - sp.y) * t};
}

TVector2D TPG_2DLine::TangentAtParameter2D(double) const { return Vec2DNormalize(Vector2DFromTo(sp, ep)); }

double TPG_2DLine::ParameterAtPoint2D(const TVector2D& pt) const {
    const double L = GetLength();
    if (L < LengthTolerance) return 0;
    const TVector2D D = Vec2DNormalize(Vector2DFromTo(sp, ep));
    // The foot's distance from sp gives the size and its side the sign: from (0,0) to (4,0), the
    // point (-2,3) has its foot at (-2,0), 2 / 4 = 0.5 along but against D, so the result is -0.5.
    const TVector2D p = Vec2DProjection(D, Vector2DFromTo(sp, pt));
    const double f = Vec2DLength(p) / L;
    return Vec2DSameDirection(p, D, LengthTolerance) ? f : -f;
}

void TPG_2DLine::Translate2D(const TVector2D& value) {
    sp = Vec2DAdd(sp, value);
    ep = Vec2DAdd(ep, value);
}

}  // namespace cvp
