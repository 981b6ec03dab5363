// Surface patches: a cell of a regular surface's parameter square replaced by a few planar
// quadrilaterals that enclose it (the base quad through the corners, the bulges of curved
// sides and the outer quad), built from nine surface samples. The ray, curve and edge
// intersections of the curved faces halve such cells until they are flat enough.
#pragma once

#include <array>

#include "engine/foundation/Types3D.h"

namespace cvp {

class TPT_RegularSurface;

// One planar quad of a patch: corner indices into TSurfacePatch::Pt; the plane passes
// through the first. Bilinear parameters run from P[0] to P[1] and from P[0] to P[3].
struct TPatchQuad {
    bool Absent = true;
    bool HasNormal = false;
    TVector3D N;
    std::array<int, 4> P{};
};

struct TSurfacePatch {
    // Corners C00, C10, C11, C01, then the outer corners E0, E1, E2, E3.
    enum { C00, C10, C11, C01, E0, E1, E2, E3 };
    std::array<TVector3D, 8> Pt;
    // (ua, va), (um, va), (ub, va), (ua, vb), (um, vb), (ub, vb), (ua, vm), (um, vm), (ub, vm).
    std::array<TSurfaceData, 9> S;
    TPatchQuad Q0, QU0, QU1, QV0, QV1, Q1;
    double SagU = 0, SagV = 0;
};

// Which samples a new patch takes from its parent: 1 and 2 the lower and upper half in u,
// 3 and 4 in v, 5 the next cell upwards in v (the parent's top row as its bottom row), 6
// none.
TSurfacePatch MakePatch(const TPT_RegularSurface& Surface, double ua, double ub, double va, double vb, int Kind,
                        const TSurfacePatch* Parent);
// Completes a patch whose corners and samples are set: quads, outer corners, sagittas.
void PrepareSurfacePatch(TSurfacePatch& p, bool Flat);

}  // namespace cvp
