#include "engine/commands/place2d/PlaceSupport.h"

#include <cmath>

namespace cvp::place2d {

TVector3D Unit(const TVector3D& a) {
    const double l = Len(a);
    return l <= 1e-7 ? TVector3D{} : a * (1 / l);
}

TVector3D Proj(const TVector3D& d, const TVector3D& v) {
    const double dd = Dot(d, d);
    return dd <= 0 ? TVector3D{} : d * (Dot(d, v) / dd);
}

bool SamePoint(const TVector3D& a, const TVector3D& b, double tol) {
    return std::abs(a.x - b.x) < tol && std::abs(a.y - b.y) < tol && std::abs(a.z - b.z) < tol;
}

}  // namespace cvp::place2d
