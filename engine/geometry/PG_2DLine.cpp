#include "engine/geometry/PG_2DLine.h"

#include "engine/foundation/VectorArithmetic.h"

namespace cvp {

TPG_2DLine::TPG_2DLine(const TVector2D& p1, const TVector2D& p2) : sp(p1), ep(p2) { FInvalid = false; }

TRange2D TPG_2DLine::GetRange2D() const { return {sp.x, sp.y, ep.x, ep.y}; }

double TPG_2DLine::GetLength() const { return Vec2DDistance(sp, ep); }

}  // namespace cvp
