#pragma once
// What the 2D placement commands share: vector arithmetic in operator form (the accessors,
// settings, click frames and the registration of new elements are in engine/commands/common).
#include "engine/foundation/Types3D.h"
#include "engine/foundation/VectorArithmetic.h"

namespace cvp {

namespace place2d {

inline TVector3D operator+(const TVector3D& a, const TVector3D& b) { return Vec3DAdd(a, b); }
inline TVector3D operator-(const TVector3D& a, const TVector3D& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline TVector3D operator-(const TVector3D& a) { return Vec3DNegate(a); }
inline TVector3D operator*(const TVector3D& a, double s) { return Vec3DScale(a, s); }
inline double Dot(const TVector3D& a, const TVector3D& b) { return Vec3DDot(a, b); }
inline TVector3D Cross(const TVector3D& a, const TVector3D& b) { return Vec3DCross(a, b); }
inline double Len(const TVector3D& a) { return Vec3DLength(a); }
// The zero vector for a vector of length 1e-7 or less.
TVector3D Unit(const TVector3D& a);
// v projected onto the direction d (the zero vector for a zero d).
TVector3D Proj(const TVector3D& d, const TVector3D& v);
inline TVector3D V3(const TVector3F& v) { return Vector3FTo3D(v); }
inline TVector3F V3F(const TVector3D& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}
// Every coordinate of a and b differs by less than tol.
bool SamePoint(const TVector3D& a, const TVector3D& b, double tol);

}  // namespace place2d
}  // namespace cvp
