/*
 * Samples a surface cell at nine points, encloses it in planar quads and follows a ray through
 * halved cells until they are flat enough to take a point from. MakePatch gathers the samples and
 * PrepareSurfacePatch turns them into quads and sagittas. IntersectRay discards hopeless rays,
 * then walks the cells and hands them to SubdivideRay, which alternates RayPatch tests with new
 * MakePatch calls. One RayContext travels through the recursion: RayPatch overwrites its local
 * result, so a caller must read that before descending, while accepted hits accumulate to filter
 * repeats.
 */
#include "engine/brep/SurfacePatch.h"

#include <cmath>
#include <vector>

#include "engine/brep/PT_RegularSurface.h"
#include "engine/brep/PT_RevolvedSurface.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_ConicCurve.h"

namespace cvp {

namespace {

// The depth of patch halving: cells below 2^-30 of a quarter turn.
constexpr int MaxSubdivision = 30;
// The sagitta above which a patch is halved again.
constexpr double FlatSagitta = LooseTolerance;
// The slack of the half tests of a hit's local parameters.
constexpr double HalfSlack = 0.02;

bool Same(const TVector3D& a, const TVector3D& b, double tol) { return Vec3DSameDirection(a, b, tol); }

TVector3D Mid(const TVector3D& a, const TVector3D& b) { return Vec3DMidPoint(a, b); }

// Where the line through Q along D meets the plane through P0 with normal N. If there is no
// intersection Q itself comes back, so the caller gets a usable corner and not an unset point.
TVector3D LinePlane(const TVector3D& D, const TVector3D& Q, const TVector3D& N, const TVector3D& P0) {
    TVector3D I;
    return IntersectLinePlane(D, Q, N, P0, I) ? I : Q;
}

}  // namespace

// Samples come from the parent where it has them and from GetSurfaceData otherwise. The parent
// must cover the range that Kind implies, split at the same midpoint, because copied samples are
// not checked against the new parameters. A null parent means nine evaluations whatever Kind says.
TSurfacePatch MakePatch(const TPT_RegularSurface& Surface, double ua, double ub, double va, double vb, int Kind,
                        const TSurfacePatch* Parent) {
    TSurfacePatch p;
    const double um = (ua + ub) / 2, vm = (va + vb) / 2;
    const double U[9] = {ua, um, ub, ua, um, ub, ua, um, ub};
    const double V[9] = {va, va, va, vb, vb, vb, vm, vm, vm};
    bool have[9] = {};
    auto take = [&](int dst, int src) {
        p.S[dst] = Parent->S[src];
        have[dst] = true;
    };
    if (Parent) {
        // Columns: left 0, 6, 3; middle 1, 7, 4; right 2, 8, 5. Rows: bottom 0, 1, 2; top 3,
        // 4, 5; middle 6, 7, 8.
        switch (Kind) {
            // For a parent over u from 0 to 1 this child covers 0 to 0.5: the parent's middle
            // column at 0.5 becomes the right column, and only the new middle column at 0.25 is
            // evaluated, three samples instead of nine.
            case 1: take(0, 0), take(6, 6), take(3, 3), take(2, 1), take(8, 7), take(5, 4); break;
            case 2: take(0, 1), take(6, 7), take(3, 4), take(2, 2), take(8, 8), take(5, 5); break;
            case 3: take(0, 0), take(1, 1), take(2, 2), take(3, 6), take(4, 7), take(5, 8); break;
            case 4: take(0, 6), take(1, 7), take(2, 8), take(3, 3), take(4, 4), take(5, 5); break;
            case 5: take(0, 3), take(1, 4), take(2, 5); break;
            default: break;
        }
    }
    for (int i = 0; i < 9; ++i)
        if (!have[i]) p.S[i] = Surface.GetSurfaceData(U[i], V[i]);
    p.Pt[TSurfacePatch::C00] = p.S[0].pt;
    p.Pt[TSurfacePatch::C10] = p.S[2].pt;
    p.Pt[TSurfacePatch::C11] = p.S[5].pt;
    p.Pt[TSurfacePatch::C01] = p.S[3].pt;
    PrepareSurfacePatch(p, Surface.IsPlanar);
    return p;
}

// Builds the box of quads around the samples. The v sides come before the u sides, since sideU
// compares its offsets with the corners that sideV left and keeps the farther ones. A flat surface
// stops after Q0 with zero sagittas, so it is not halved.
void PrepareSurfacePatch(TSurfacePatch& p, bool Flat) {
    using P = TSurfacePatch;
    auto& C = p.Pt;
    for (TPatchQuad* q : {&p.QU0, &p.QU1, &p.QV0, &p.QV1, &p.Q1}) *q = TPatchQuad{};
    p.SagU = p.SagV = 0;
    // The cross product of the diagonals still gives a normal when one side has shrunk to a point,
    // as at a pole.
    TVector3D N0 =
        Vec3DNormalize(Vec3DCross(Vector3DFromTo(C[P::C00], C[P::C11]), Vector3DFromTo(C[P::C10], C[P::C01])));
    if (!Same(Vec3DProjection(N0, Vector3FTo3D(p.S[0].n)), N0, LengthTolerance)) N0 = Vec3DNegate(N0);
    p.Q0 = {false, true, N0, {P::C00, P::C10, P::C11, P::C01}};
    if (Flat) return;
    bool flagV = false, flagU = false, haveV = false, haveU = false;
    // Sides va and vb: the bulges along u.
    auto sideV = [&](const TSurfaceData& Sa, const TSurfaceData& Sb, const TSurfaceData& Sm, TPatchQuad& Q, int ea,
                     int eb, int ca, int cb, bool lower) {
        if (Vec3FEqualTol(Sa.uv, Sb.uv, PointTolerance)) {
            C[ea] = Sa.pt;
            C[eb] = Sb.pt;
            return;
        }
        Q.Absent = false;
        Q.HasNormal = true;
        Q.N = Vec3DNormalize(Vector3FTo3D(Vec3FCross(Sa.uv, Sb.uv)));
        // An outer corner lies where the tangent at the middle sample meets the plane through an
        // end point at right angles to the end tangent. For a quarter circle of radius 1 with ends
        // at -45 and 45 degrees, the middle tangent is x = 1, the end planes are radial, and the
        // corners are (1, -1) and (1, 1), so the arc stays inside the quad.
        C[ea] = LinePlane(Vector3FTo3D(Sm.uv), Sm.pt, Vector3FTo3D(Sa.uv), Sa.pt);
        C[eb] = LinePlane(Vector3FTo3D(Sm.uv), Sm.pt, Vector3FTo3D(Sb.uv), Sb.pt);
        const TVector3D f = Vec3DNormalize(Vector3DFromTo(Sa.pt, C[ea]));
        const TVector3D h = Vec3DProjection(f, N0);
        const TVector3D m = Mid(Sa.pt, Sb.pt);
        if (Vec3DLength(h) > LooseTolerance) {
            flagV = Same(f, h, CoarseTolerance);
            haveV = true;
            // In this case the roles are exchanged: the base corners move to the offset points and
            // the surface points become the outer corners, so Q0 and Q1 still have the side
            // between them.
            if (!flagV) {
                C[ca] = C[ea];
                C[cb] = C[eb];
                C[ea] = Sa.pt;
                C[eb] = Sb.pt;
            }
            // A bulge in u out of the base plane lifts Q1 off Q0, and the gaps at the two u ends
            // need closing even if the sides along v are straight.
            p.QU0.Absent = p.QU1.Absent = false;
        } else {
            const TVector3D g = Vec3DNormalize(Vector3DFromTo(m, Sm.pt));
            if (Same(Vec3DProjection(g, Vector3FTo3D(Sm.vv)), g, LengthTolerance) == lower) {
                C[ca] = C[ea];
                C[cb] = C[eb];
            }
        }
        // The sagitta runs from the chord's middle to the surface sample. A quarter circle of
        // radius 1 gives 1 - cos 45 = 0.293 and half of that arc 1 - cos 22.5 = 0.076, so a
        // halving leaves about a quarter of it.
        p.SagU = std::max(p.SagU, Vec3DDistance(m, Sm.pt));
    };
    sideV(p.S[0], p.S[2], p.S[1], p.QV0, P::E0, P::E1, P::C00, P::C10, true);
    sideV(p.S[3], p.S[5], p.S[4], p.QV1, P::E3, P::E2, P::C01, P::C11, false);
    // Sides ua and ub: the bulges along v.
    auto sideU = [&](const TSurfaceData& Sa, const TSurfaceData& Sb, const TSurfaceData& Sm, TPatchQuad& Q, int ea,
                     int eb, int ca, int cb, bool lower) {
        if (Vec3FEqualTol(Sa.vv, Sb.vv, PointTolerance)) return;
        Q.Absent = false;
        Q.HasNormal = true;
        Q.N = Vec3DNormalize(Vector3FTo3D(Vec3FCross(Sa.vv, Sb.vv)));
        const TVector3D H0 = LinePlane(Vector3FTo3D(Sm.vv), Sm.pt, Vector3FTo3D(Sa.vv), Sa.pt);
        const TVector3D H1 = LinePlane(Vector3FTo3D(Sm.vv), Sm.pt, Vector3FTo3D(Sb.vv), Sb.pt);
        const TVector3D f = Vec3DNormalize(Vector3DFromTo(Sa.pt, H0));
        const TVector3D h = Vec3DProjection(f, N0);
        const TVector3D m = Mid(Sa.pt, Sb.pt);
        if (Vec3DLength(h) > LooseTolerance) {
            haveU = true;
            if (Same(f, h, CoarseTolerance)) {
                flagU = true;
                if (Vec3DDistance(H0, C[ca]) > Vec3DDistance(C[ea], C[ca])) {
                    C[ea] = H0;
                    C[eb] = H1;
                }
            } else {
                flagU = false;
                if (Vec3DDistance(H0, Sa.pt) > Vec3DDistance(C[ca], Sa.pt)) {
                    C[ca] = H0;
                    C[cb] = H1;
                }
            }
            p.QV0.Absent = p.QV1.Absent = false;
        } else {
            const TVector3D g = Vec3DNormalize(Vector3DFromTo(m, Sm.pt));
            if (Same(Vec3DProjection(g, Vector3FTo3D(Sm.uv)), g, LengthTolerance) != lower) {
                C[ca] = C[ea] = H0;
                C[cb] = C[eb] = H1;
            }
        }
        p.SagV = std::max(p.SagV, Vec3DDistance(m, Sm.pt));
    };
    sideU(p.S[0], p.S[3], p.S[6], p.QU0, P::E0, P::E3, P::C00, P::C01, true);
    sideU(p.S[2], p.S[5], p.S[8], p.QU1, P::E1, P::E2, P::C10, P::C11, false);
    // Both kinds of sides bulge out of the base plane the same way: pull the corners onto
    // the tangent plane at the centre.
    if (p.SagU > LengthTolerance && p.SagV > LengthTolerance && haveU && haveV && flagU == flagV) {
        // The inner and outer corner of each upright edge of the box. The centre of a doubly
        // curved patch stands farther out than the middles of its sides, so the corner on the
        // bulging side slides along its upright edge to the plane through the centre sample
        // parallel to the base.
        const int pairs[4][2] = {{P::C00, P::E0}, {P::C10, P::E1}, {P::C11, P::E2}, {P::C01, P::E3}};
        for (const auto& pr : pairs) {
            const TVector3D in = C[pr[0]], out = C[pr[1]];
            TVector3D X;
            if (!IntersectLinePlane(Vector3DFromTo(in, out), in, N0, p.S[7].pt, X)) continue;
            C[flagU ? pr[1] : pr[0]] = X;
        }
    }
    p.QU0.P = {P::C00, P::C01, P::E3, P::E0};
    p.QU1.P = {P::C10, P::C11, P::E2, P::E1};
    p.QV0.P = {P::C00, P::C10, P::E1, P::E0};
    p.QV1.P = {P::C01, P::C11, P::E2, P::E3};
    p.Q1.P = {P::E0, P::E1, P::E2, P::E3};
    p.Q1.Absent = p.QV0.Absent || p.QU0.Absent;
    for (TPatchQuad* q : {&p.QU0, &p.QU1, &p.QV0, &p.QV1, &p.Q1}) {
        if (q->Absent || q->HasNormal) continue;
        // A quad made present by the other pair of sides: the plane of its corners.
        q->N =
            Vec3DNormalize(Vec3DCross(Vector3DFromTo(C[q->P[0]], C[q->P[2]]), Vector3DFromTo(C[q->P[1]], C[q->P[3]])));
        q->HasNormal = true;
    }
    p.Q0.P = {P::C00, P::C10, P::C11, P::C01};
}

// ---------------------------------------------------------------------------
// Rays
// ---------------------------------------------------------------------------

namespace {

// State of one ray's run, passed by reference through the recursion. D must have unit length,
// since angles are judged by its dot products. u, v, hit and the flags hold for the latest
// RayPatch call; hits and points grow over the cells.
struct RayContext {
    const TPT_RegularSurface* S = nullptr;
    TVector3D P, D;
    // Tol is a distance. TouchTol bounds the cosine between the ray and a normal, so 0.05 treats a
    // ray within about 2.9 degrees of the tangent plane as grazing.
    double Tol = 0, TouchTol = 0;
    TRaySurfaceIntersection* R = nullptr;
    std::vector<std::pair<double, double>> hits;
    TVector3DArray points;
    // Of the last patch test.
    double u = 0, v = 0;
    TVector3D hit;
    bool Grazing = false, Big = false, ULow = false, UHigh = false, VLow = false, VHigh = false;
};

bool RayQuad(const RayContext& c, const TSurfacePatch& p, const TPatchQuad& q, TVector3D& X, double& s, double& t) {
    if (q.Absent) return false;
    if (!IntersectLinePlane(c.D, c.P, q.N, p.Pt[q.P[0]], X)) return false;
    // The line runs both ways, so a point behind P is dropped. One practically at P stays, because
    // a ray starting on the surface is reported as a touch.
    if (Vec3DDistance(c.P, X) > PointTolerance && Same(Vector3DFromTo(X, c.P), c.D, LengthTolerance)) return false;
    return BilinearPatchParams(X, p.Pt[q.P[0]], p.Pt[q.P[1]], p.Pt[q.P[2]], p.Pt[q.P[3]], s, t);
}

// Tests the samples first, then the base, outer and side quads. A flat patch is decided by its
// base quad; a curved one counts as met when one of its quads is hit, and the local point is then
// just an average that steers the halving.
bool RayPatch(RayContext& c, const TSurfacePatch& p) {
    c.ULow = c.UHigh = c.VLow = c.VHigh = c.Grazing = false;
    c.Big = std::max(p.SagU, p.SagV) > FlatSagitta;
    static constexpr int order[9] = {0, 1, 2, 6, 7, 8, 3, 4, 5};
    static constexpr double lu[9] = {0, 0.5, 1, 0, 0.5, 1, 0, 0.5, 1};
    static constexpr double lv[9] = {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1};
    for (int k = 0; k < 9; ++k) {
        const TSurfaceData& s = p.S[order[k]];
        if (PointLineDistance3D(c.P, c.D, s.pt) < c.Tol && Vec3DDistance(s.pt, c.P) > PointTolerance &&
            Same(Vector3DFromTo(c.P, s.pt), c.D, LengthTolerance)) {
            c.u = lu[k];
            c.v = lv[k];
            c.hit = s.pt;
            // A ray through a sample already has its surface point, so clearing Big ends the
            // descent. This also catches rays through corners shared by cells, which rounding
            // could place outside both.
            c.Big = false;
            if (std::fabs(Vec3DDot(c.D, Vector3FTo3D(s.n))) < c.TouchTol) c.Grazing = true;
            return true;
        }
    }
    // Marks the halves near a. With the slack of 0.02, a = 0.49 marks both and a = 0.3 the lower
    // alone. Without the overlap a hit near the split could be lost, since the quads merely
    // approximate the surface.
    auto halves = [&](double a, bool& lo, bool& hi) {
        lo = lo || 0.5 - a > -HalfSlack;
        hi = hi || a - 0.5 > -HalfSlack;
    };
    TVector3D X;
    double s = 0, t = 0;
    int k = 0;
    if (RayQuad(c, p, p.Q0, X, s, t)) {
        c.u = s, c.v = t, c.hit = X;
        if (!c.Big) {
            if (std::fabs(Vec3DDot(c.D, p.Q0.N)) < c.TouchTol) c.Grazing = true;
            return true;
        }
        halves(s, c.ULow, c.UHigh);
        halves(t, c.VLow, c.VHigh);
        k = 1;
    }
    if (!c.Big) return false;
    if (RayQuad(c, p, p.Q1, X, s, t)) {
        halves(s, c.ULow, c.UHigh);
        halves(t, c.VLow, c.VHigh);
        // Base and outer quad both hit, so the ray runs through the box. Crossings at s = 0.3 and
        // 0.8 mark both halves in u and give 0.55 as the estimate; the side quads are not needed.
        if (k > 0) {
            c.u = (c.u + s) / 2, c.v = (c.v + t) / 2, c.hit = Mid(c.hit, X);
            return true;
        }
        c.u = s, c.v = t, c.hit = X;
        ++k;
    }
    auto blend = [&](double u, double v) {
        if (k == 0) {
            c.u = u, c.v = v, c.hit = X;
        } else {
            c.u = (c.u + u) / 2, c.v = (c.v + v) / 2, c.hit = Mid(c.hit, X);
        }
        ++k;
    };
    if (RayQuad(c, p, p.QV0, X, s, t)) {
        c.VLow = true;
        halves(s, c.ULow, c.UHigh);
        blend(s, 0);
    }
    if (RayQuad(c, p, p.QV1, X, s, t)) {
        c.VHigh = true;
        halves(s, c.ULow, c.UHigh);
        blend(s, 1);
    }
    if (RayQuad(c, p, p.QU0, X, s, t)) {
        c.ULow = true;
        halves(s, c.VLow, c.VHigh);
        blend(0, s);
    }
    if (RayQuad(c, p, p.QU1, X, s, t)) {
        c.UHigh = true;
        halves(s, c.VLow, c.VHigh);
        blend(1, s);
    }
    return k > 0;
}

// A boundary at which a hit is not taken (a neighbouring face takes it): not a seam, and
// not degenerate (a sphere's pole has no neighbour).
bool Rejects(const TPT_WEdge* e) { return e && e->EType != etSeam && e->GetLength() > PointTolerance; }

// Returns true when a crossing was recorded. Touches, tangent points, rejected boundaries and
// repeats return false, so the search can go on into the other half.
bool SubdivideRay(RayContext& c, double ua, double ub, double va, double vb, const TSurfacePatch& p, int depth) {
    if (!RayPatch(c, p)) return false;
    if (c.Big && depth < MaxSubdivision) {
        // The direction with the larger sagitta is halved. The flags and the local parameter are
        // copied out first, because the recursive calls overwrite them in c.
        const bool inU = p.SagU > p.SagV;
        const bool lo = inU ? c.ULow : c.VLow, hi = inU ? c.UHigh : c.VHigh;
        const double local = inU ? c.u : c.v;
        auto half = [&](bool upper) {
            if (inU) {
                const double m = (ua + ub) / 2;
                const TSurfacePatch q = MakePatch(*c.S, upper ? m : ua, upper ? ub : m, va, vb, upper ? 2 : 1, &p);
                return SubdivideRay(c, upper ? m : ua, upper ? ub : m, va, vb, q, depth + 1);
            }
            const double m = (va + vb) / 2;
            const TSurfacePatch q = MakePatch(*c.S, ua, ub, upper ? m : va, upper ? vb : m, upper ? 4 : 3, &p);
            return SubdivideRay(c, ua, ub, upper ? m : va, upper ? vb : m, q, depth + 1);
        };
        // The half holding the estimate goes first; the other is entered only if that one records
        // nothing.
        if (local < 0.5 && lo) return half(false) || (hi && half(true));
        if (hi) return half(true) || (lo && half(false));
        return false;
    }
    double U = ua + c.u * (ub - ua), V = va + c.v * (vb - va);
    TRaySurfaceIntersection& R = *c.R;
    if (Vec3DDistance(c.P, c.hit) < c.Tol) {
        R.AddTouchPoint(U, V);
        return false;
    }
    auto tangent = [&] {
        for (std::size_t i = 0; i < R.U_tang.size(); ++i)
            if (std::fabs(R.U_tang[i] - U) < PointTolerance && std::fabs(R.V_tang[i] - V) < PointTolerance) return;
        R.AddTangPoint(U, V);
    };
    if (c.Grazing) {
        tangent();
        return false;
    }
    const TPT_RegularSurface& S = *c.S;
    // At a seam both ends of the range are the same points, so U = 1 becomes 0 and the two cells
    // that meet there yield equal parameters for the repeat test below.
    if (U > 1 - LengthTolerance) {
        if (S.U0 && S.U0->EType == etSeam)
            U = 0;
        else if (Rejects(S.U1))
            return false;
    } else if (U < LengthTolerance && Rejects(S.U0)) {
        return false;
    }
    if (V > 1 - LengthTolerance) {
        if (S.V0 && S.V0->EType == etSeam)
            V = 0;
        else if (Rejects(S.V1))
            return false;
    } else if (V < LengthTolerance && Rejects(S.V0)) {
        return false;
    }
    for (const auto& [hu, hv] : c.hits)
        if (std::fabs(hu - U) < PointTolerance && std::fabs(hv - V) < PointTolerance) return false;
    // Cells meeting at a pole give the same point under different parameters.
    for (const TVector3D& q : c.points)
        if (Vec3DDistance(q, c.hit) < c.Tol) return false;
    // The quad's normal was an approximation, so the surface normal at the hit has the last word
    // on grazing.
    const TSurfaceData sd = S.GetSurfaceData(U, V);
    if (!Vec3DPerpendicular(c.D, Vector3FTo3D(sd.n), c.TouchTol)) {
        R.AddISPoint(Vec3DDistance(c.P, c.hit));
        c.hits.emplace_back(U, V);
        c.points.push_back(c.hit);
        return true;
    }
    tangent();
    return false;
}

// The parameter step of cells: at most a quarter turn of the conic of e.
double CellStep(const TPT_WEdge* e) {
    const auto* c = e ? dynamic_cast<const TPG_ConicCurve*>(e->GObj) : nullptr;
    if (!c) return 1;
    // A full turn of 2 Pi gives a step of 1/8, hence eight cells of Pi / 4 each; a sweep of Pi / 6
    // would give 1.5 and is capped at one cell.
    const double sweep = c->EndAngle() - c->StartAngle();
    return sweep > LengthTolerance ? std::min(1.0, (Pi / 4) / sweep) : 1;
}

// Rays that cannot meet the surface, by its kind.
bool QuickMiss(const TPT_RegularSurface& S, const TVector3D& P, const TVector3D& D) {
    switch (S.SType) {
        case stExtruded:
            return Vec3DParallel(D, Vec3DNormalize(Vector3DFromTo(S.V0->StartPoint(), S.V1->StartPoint())),
                                 PointTolerance);
        case stRevolved: {
            const auto* r = dynamic_cast<const TPT_RevolvedSurface*>(&S);
            if (!r) return false;
            // The axis passes through the zero point of the faces' frame.
            const TVector3D A = Vector3FTo3D(*r->FAxe);
            auto dist = [&](const TVector3D& q) { return PointLineDistance3D(ZeroVector3D, A, q); };
            if (Vec3DParallel(D, A, PointTolerance)) {
                const double g = dist(P);
                if (!S.V0->IsCurved()) {
                    const double e = dist(S.V0->StartPoint()), f = dist(S.V0->EndPoint());
                    // A ray parallel to the axis keeps its distance g, so it can cross only
                    // between the distances of the generator's two ends. For a cone from 0 to 3, g
                    // = 2 is examined further and g = 4 misses; on a cylinder both ends are equal
                    // and every such ray misses.
                    return g > std::max(e, f) - LengthTolerance || g < std::min(e, f) + LengthTolerance;
                }
                if (const auto* c = dynamic_cast<const TPG_ConicCurve*>(S.V0->GObj)) {
                    const double e = dist(c->Center()), f = std::max(c->Radius1(), c->Radius2());
                    // A conic generator stays within its centre's distance plus or minus the
                    // larger radius: with 5 and 2, a ray at g = 8 or g = 2 misses and one at g = 4
                    // goes on.
                    return g > e + f - LengthTolerance || g < e - f + LengthTolerance;
                }
                return false;
            }
            if (Vec3DPerpendicular(D, A, PointTolerance) && !S.V0->IsCurved())
                return Vec3DPerpendicular(Vec3DNormalize(Vector3DFromTo(S.V0->StartPoint(), S.V0->EndPoint())), A,
                                          PointTolerance);
            return false;
        }
        case stLofted: {
            const auto* a = dynamic_cast<const TPG_ConicCurve*>(S.V0->GObj);
            const auto* b = dynamic_cast<const TPG_ConicCurve*>(S.V1->GObj);
            if (!a || !b) return false;
            const TVector3D N = Vector3FTo3D(a->Normal());
            if (!Vec3DParallel(D, N, PointTolerance) ||
                !PointOnLine3D(b->Center(), a->Center(), N, PointTolerance, true))
                return false;
            const double f = PointLineDistance3D(a->Center(), N, P);
            const double rmax = std::max({a->Radius1(), a->Radius2(), b->Radius1(), b->Radius2()});
            const double rmin = std::min({a->Radius1(), a->Radius2(), b->Radius1(), b->Radius2()});
            return f > rmax - LengthTolerance || f < rmin + LengthTolerance;
        }
        default: return false;
    }
}

}  // namespace

void TPT_RegularSurface::IntersectRay(TRaySurfaceIntersection& R, const TVector3D& P, const TVector3D& Dir,
                                      bool FirstOnly, bool Coarse) const {
    R = TRaySurfaceIntersection{};
    const TVector3D D = Vec3DNormalize(Dir);
    if (Vec3DLength(D) <= LengthTolerance || QuickMiss(*this, P, D)) return;
    RayContext c;
    c.S = this;
    c.P = P;
    c.D = D;
    c.Tol = Coarse ? 2 * LooseTolerance : LooseTolerance;
    c.TouchTol = Coarse ? 0.05 : CoarseTolerance;
    c.R = &R;
    if (IsPlanar) {
        const TSurfaceData S = GetSurfaceData(0, 0);
        TSurfacePatch p;
        p.Pt[TSurfacePatch::C00] = S.pt;
        p.Pt[TSurfacePatch::C10] = V0->EndPoint();
        p.Pt[TSurfacePatch::C11] = V1->EndPoint();
        p.Pt[TSurfacePatch::C01] = V1->StartPoint();
        p.Q0 = {false,
                true,
                Vector3FTo3D(S.n),
                {TSurfacePatch::C00, TSurfacePatch::C10, TSurfacePatch::C11, TSurfacePatch::C01}};
        TVector3D X;
        double s = 0, t = 0;
        if (RayQuad(c, p, p.Q0, X, s, t)) {
            if (Vec3DDistance(P, X) < LooseTolerance)
                R.AddTouchPoint(s, t);
            else
                R.AddISPoint(Vec3DDistance(P, X));
        }
        return;
    }
    const double du = CellStep(V0), dv = CellStep(U0);
    // Stopping short of 1 by the tolerance keeps rounding in the summed steps from adding a sliver
    // cell at the end.
    for (double ua = 0; ua < 1 - LengthTolerance; ua += du) {
        const double ub = std::min(1.0, ua + du);
        TSurfacePatch prev;
        for (double va = 0; va < 1 - LengthTolerance; va += dv) {
            const double vb = std::min(1.0, va + dv);
            const TSurfacePatch p = va < LengthTolerance ? MakePatch(*this, ua, ub, va, vb, 6, nullptr)
                                                         : MakePatch(*this, ua, ub, va, vb, 5, &prev);
            const bool hit = SubdivideRay(c, ua, ub, va, vb, p, 0);
            // The first crossing in cell order ends the search; it need not be the nearest to P.
            if (FirstOnly && hit && R.Intersect) return;
            prev = p;
        }
    }
}

}  // namespace cvp
