#pragma once
// Facing of a swept solid's shaded render mesh: every triangle wound counter-clockwise about
// its vertices' normal, and that normal pointing away from a centre inside the (convex) body.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/VOManager.h"
#include "platform/gl/GLApi.h"

namespace cvp::test {

// The number of triangles that face inwards or are wound against their normal.
inline int MisfacedTriangles(const TP_RenderMesh& m, const TVector3D& centre) {
    int bad = 0;
    for (const auto& p : m.rpa) {
        if (p->rmode != rmShaded || !p->na) continue;
        const auto* v = static_cast<const float*>(p->va->Data());
        const auto* n = static_cast<const float*>(p->na->Data());
        const auto* ix = static_cast<const std::uint16_t*>(p->ia->Data());
        const int count = p->ia->Count();
        auto P = [&](int i) { return TVector3D{v[3 * ix[i]], v[3 * ix[i] + 1], v[3 * ix[i] + 2]}; };
        auto N = [&](int i) { return TVector3D{n[3 * ix[i]], n[3 * ix[i] + 1], n[3 * ix[i] + 2]}; };
        auto check = [&](int a, int b, int c) {
            const TVector3D A = P(a), B = P(b), C = P(c);
            const TVector3D g = Vec3DCross(Vec3DAdd(B, Vec3DNegate(A)), Vec3DAdd(C, Vec3DNegate(A)));
            if (Vec3DLength(g) < 1e-12) return;
            const TVector3D mid = Vec3DScale(Vec3DAdd(Vec3DAdd(A, B), C), 1.0 / 3);
            const TVector3D out = Vec3DAdd(mid, Vec3DNegate(centre));
            if (Vec3DDot(g, N(a)) <= 0 || Vec3DDot(N(a), out) <= 0) ++bad;
        };
        for (int k = 0; k + 2 < count; ++k) {
            if (p->pmode == GL_TRIANGLE_STRIP)
                k % 2 == 0 ? check(k, k + 1, k + 2) : check(k + 1, k, k + 2);
            else if (p->pmode == GL_TRIANGLE_FAN)
                check(0, k + 1, k + 2);
            else if (p->pmode == GL_TRIANGLES && k % 3 == 0)
                check(k, k + 1, k + 2);
        }
    }
    return bad;
}

}  // namespace cvp::test
