#include "workspace/CollisionFunctions.h"

#include "engine/foundation/VectorArithmetic.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace cvp {
namespace {

TVector3D Sub(const TVector3D& a, const TVector3D& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
TVector3D Add(const TVector3D& a, const TVector3D& b) { return Vec3DAdd(a, b); }

TVector3D Unit(const TVector3D& v) {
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
    const TVector3D x = Sub(s.VertX, s.vert0), y = Sub(s.VertY, s.vert0), z = Sub(s.vertZ, s.vert0);
    return {s.vert0, x, y, z, Add(Add(Add(s.vert0, x), y), z)};
}

}  // namespace

bool SegmentCrossesTriangle(const TVector3D& p1, const TVector3D& p2, const TVector3D& a, const TVector3D& b,
                            const TVector3D& c) {
    TVector3D n = Vec3DCross(Sub(b, a), Sub(c, a));
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(n[i])) n[i] = 0;
    n = Unit(n);
    const TVector3D dir = Sub(p2, p1);
    const double d = Vec3DDot(n, dir);
    if (std::fabs(d) < 1e-9) return false;
    const double t = Vec3DDot(n, Sub(a, p1)) / d;
    if (t < 0 || t > 1) return false;
    const TVector3D P = Add(p1, Vec3DScale(dir, t));
    const TVector3D u1 = Unit(Sub(a, P)), u2 = Unit(Sub(b, P)), u3 = Unit(Sub(c, P));
    const double sum = (Angle(u1, u2) + Angle(u2, u3) + Angle(u3, u1)) * 57.29577951308232;
    return std::fabs(sum - 360) <= 0.001;
}

bool EdgesCrossFaces(const TCollisionSlab& A, const TCollisionSlab& B) {
    const TBox a = BoxOf(A);
    const TVector3D O = a.O, F = a.F, x = a.X, y = a.Y, z = a.Z;
    const std::array<TCollisionLine, 12> edges = {{{O, Add(O, x)},
                                                   {O, Add(O, y)},
                                                   {O, Add(O, z)},
                                                   {F, Add(Add(O, y), z)},
                                                   {F, Add(Add(O, x), z)},
                                                   {F, Add(Add(O, x), y)},
                                                   {Add(Add(O, x), y), Add(O, x)},
                                                   {Add(Add(O, x), y), Add(O, y)},
                                                   {Add(O, z), Add(Add(O, x), z)},
                                                   {Add(O, z), Add(Add(O, y), z)},
                                                   {Add(O, x), Add(Add(O, x), z)},
                                                   {Add(O, y), Add(Add(O, y), z)}}};
    const TBox b = BoxOf(B);
    const TVector3D o = b.O, f = b.F, bx = Add(o, b.X), by = Add(o, b.Y), bz = Add(o, b.Z);
    const TVector3D bxz = Add(bx, b.Z), byz = Add(by, b.Z), bxy = Add(bx, b.Y);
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
