/*
 * Projects by scaling d with Dot(d, v) / Dot(d, d), so d need not be a unit vector: d = (2,0,0)
 * and v = (3,4,0) give 6 / 4 = 1.5 and the result (3,0,0).
 */
#include "engine/commands/place2d/PlaceSupport.h"

namespace cvp::place2d {

TVector3D Proj(const TVector3D& d, const TVector3D& v) {
    const double dd = Dot(d, d);
    return dd <= 0 ? TVector3D{} : d * (Dot(d, v) / dd);
}

}  // namespace cvp::place2d
