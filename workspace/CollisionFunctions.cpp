#include "workspace/CollisionFunctions.h"

#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/VectorOperators.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace cvp {
namespace {

// The vector scaled to length one; any length but zero counts.
TVector3D Direction(const TVector3D& v) {
    const double len = Vec3DLength(v);
    return len == 0 ? v : Vec3DScale(v, 1.0 / len);
}

// The angle between two unit vectors; the argument is clamped, since rounding may push it just
// outside -1..1 where the arc cosine has no value.
double Angle(const TVector3D& u, const TVector3D& v) { return std::acos(std::clamp(Vec3DDot(u, v), -1.0, 1.0)); }

struct TBox {
    TVector3D O, X, Y, Z, F;  // origin, edge ends, opposite corner
};

TBox BoxOf(const TCollisionSlab& s) {
    const TVector3D x = s.VertX - s.vert0, y = s.VertY - s.vert0, z = s.vertZ - s.vert0;
    return {s.vert0, x, y, z, s.vert0 + x + y + z};
}

}  // namespace

bool SegmentCrossesTriangle(const TVector3D& p1, const TVector3D& p2, const TVector3D& a, const TVector3D& b,
                            const TVector3D& c) {
    TVector3D n = Vec3DCross(b - a, c - a);
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(n[i])) n[i] = 0;
    n = Direction(n);
    const TVector3D dir = p2 - p1;
    const double d = Vec3DDot(n, dir);
    if (std::fabs(d) < RoundingSlack) return false;
    const double t = Vec3DDot(n, a - p1) / d;
    if (t < 0 || t > 1) return false;
    const TVector3D P = p1 + Vec3DScale(dir, t);
    const TVector3D u1 = Direction(a - P), u2 = Direction(b - P), u3 = Direction(c - P);
    const double sum = (Angle(u1, u2) + Angle(u2, u3) + Angle(u3, u1)) * 57.29577951308232;
    return std::fabs(sum - 360) <= 0.001;
}

bool EdgesCrossFaces(const TCollisionSlab& A, const TCollisionSlab& B) {
    const TBox a = BoxOf(A);
    const TVector3D O = a.O, F = a.F, x = a.X, y = a.Y, z = a.Z;
    const std::array<TCollisionLine, 12> edges = {{{O, O + x},
                                                   {O, O + y},
                                                   {O, O + z},
                                                   {F, O + y + z},
                                                   {F, O + x + z},
                                                   {F, O + x + y},
                                                   {O + x + y, O + x},
                                                   {O + x + y, O + y},
                                                   {O + z, O + x + z},
                                                   {O + z, O + y + z},
                                                   {O + x, O + x + z},
                                                   {O + y, O + y + z}}};
    const TBox b = BoxOf(B);
    const TVector3D o = b.O, f = b.F, bx = o + b.X, by = o + b.Y, bz = o + b.Z;
    const TVector3D bxz = bx + b.Z, byz = by + b.Z, bxy = bx + b.Y;
    const std::array<std::array<TVector3D, 3>, 12> triangles = {{{o, bx, bxz},
                                                                 {o, bz, bxz},
                                                                 {o, by, byz},
                                                                 {o, bz, byz},
                                                                 {o, bx, bxy},
                                                                 {o, by, bxy},
                                                                 {f, byz, by},
                                                                 {f, bxy, by},
                                                                 {f, bxz, bx},
                                                                 {f, bxy, bx},
                                                                 {f, bxz, bz},
                                                                 {f, byz, bz}}};
    for (const TCollisionLine& e : edges)
        for (const auto& t : triangles)
            if (SegmentCrossesTriangle(e.p1, e.p2, t[0], t[1], t[2])) return true;
    return false;
}

bool SlabsIntersect(const TCollisionSlab& A, const TCollisionSlab& B) {
    constexpr double tol = 1e-7;
    if (Vec3DEqualTol(A.VertX, B.VertX, tol) && Vec3DEqualTol(A.VertY, B.VertY, tol) &&
        Vec3DEqualTol(A.vertZ, B.vertZ, tol) && Vec3DEqualTol(A.vert0, B.vert0, tol))
        return true;
    return EdgesCrossFaces(A, B) || EdgesCrossFaces(B, A);
}

}  // namespace cvp
