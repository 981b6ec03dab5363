#pragma once
// Operator forms of the vector arithmetic on TVector3D, for code that reads as the formula it
// computes: a + b, a - b, -a, a * s, and Dot, Cross, Len and Unit. Each is the VectorArithmetic.h
// routine of the same meaning, so its result is bit for bit the same: a - b is computed per
// component as a.x - b.x (which a + (-b) equals exactly), Dot as Vec3DDot. Unit scales by the
// reciprocal of the length (the zero vector for |a| <= LengthTolerance); Vec3DNormalize divides by
// it, which may differ in the last bit.
#include "engine/foundation/Types3D.h"
#include "engine/foundation/VectorArithmetic.h"

namespace cvp {

inline TVector3D operator+(const TVector3D& a, const TVector3D& b) { return Vec3DAdd(a, b); }
inline TVector3D operator-(const TVector3D& a, const TVector3D& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline TVector3D operator-(const TVector3D& a) { return Vec3DNegate(a); }
inline TVector3D operator*(const TVector3D& a, double s) { return Vec3DScale(a, s); }
inline double Dot(const TVector3D& a, const TVector3D& b) { return Vec3DDot(a, b); }
inline TVector3D Cross(const TVector3D& a, const TVector3D& b) { return Vec3DCross(a, b); }
inline double Len(const TVector3D& a) { return Vec3DLength(a); }
inline TVector3D Unit(const TVector3D& a) {
    const double l = Len(a);
    return l <= LengthTolerance ? TVector3D{} : a * (1 / l);
}

}  // namespace cvp
