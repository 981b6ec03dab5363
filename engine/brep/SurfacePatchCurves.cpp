// Curves and edges against a curved face: each straight segment or curve is run through
// the face's cells, whose patches are halved where the curve meets them; the crossings
// mark the curve's hidden-line record or cut and hide the edge's projection.
#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/brep/PT_RegularSurface.h"
#include "engine/brep/PT_RevolvedSurface.h"
#include "engine/brep/PT_SphericalSurface.h"
#include "engine/brep/SurfacePatch.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_BSplineCurve.h"
#include "engine/geometry/PG_ConicCurve.h"

namespace cvp {

namespace {

constexpr int MaxSubdivision = 30;
constexpr double FlatSagitta = LooseTolerance;

struct Hit {
    TVector3D X;
    double t;  // curve parameter (segment parameter for a straight segment)
};

// State of one curve's run over the face. curve stays null while a straight segment is tested, and
// that alone selects the segment branch of CurveQuad. May is cleared once a quad puts the curve
// out of reach. hits is refilled for each patch, whereas reported lasts for the whole call.
struct CurveContext {
    const TPT_RegularSurface* S = nullptr;
    const TP_LinearGeometry* curve = nullptr;  // null: the segment A-B
    TVector3D A, B;
    bool May = true, Big = false, ULow = false, UHigh = false, VLow = false, VHigh = false;
    std::vector<Hit> hits;    // of the current patch
    TVector3DArray reported;  // in this call
    // Called for each new crossing with its point, the leaf patch's base normal.
    std::function<void(const Hit&, const TVector3D&)> report;
};

double CellStep(const TPT_WEdge* e) {
    const auto* c = e ? dynamic_cast<const TPG_ConicCurve*>(e->GObj) : nullptr;
    if (!c) return 1;
    const double sweep = c->EndAngle() - c->StartAngle();
    return sweep > LengthTolerance ? std::min(1.0, (Pi / 4) / sweep) : 1;
}

// The crossings of the curve with one quad (which: 1 Q0, 2 Q1, 3 QV0, 4 QV1, 5 QU0, 6 QU1).
bool CurveQuad(CurveContext& c, const TSurfacePatch& p, const TPatchQuad& q, int which, bool keep) {
    if (q.Absent) return false;
    c.May = true;
    const TVector3D& P0 = p.Pt[static_cast<std::size_t>(q.P[0])];
    bool crossed = false;
    auto take = [&](const TVector3D& X, double t) {
        double s = 0, u = 0;
        if (!BilinearPatchParams(X, P0, p.Pt[static_cast<std::size_t>(q.P[1])], p.Pt[static_cast<std::size_t>(q.P[2])],
                                 p.Pt[static_cast<std::size_t>(q.P[3])], s, u))
            return;
        crossed = true;
        // Crossings are kept for the base quad of a leaf; the other quads merely steer the
        // halving. Clamping brings a parameter that rounding pushed past an end back into 0 to 1.
        if (keep) c.hits.push_back({X, std::clamp(t, 0.0, 1.0)});
        auto halves = [](double a, bool& lo, bool& hi) {
            lo = lo || 0.5 - a > -LengthTolerance;
            hi = hi || a - 0.5 > -LengthTolerance;
        };
        if (which == 3) c.VLow = true;
        if (which == 4) c.VHigh = true;
        if (which == 5) c.ULow = true;
        if (which == 6) c.UHigh = true;
        // s runs along u in Q0, Q1 and the two v sides but along v in the two u sides, so it marks
        // different halves. Crossing a side also marks the half next to it, as set above.
        if (which <= 4) halves(s, c.ULow, c.UHigh);
        if (which <= 2) halves(u, c.VLow, c.VHigh);
        if (which >= 5) halves(s, c.VLow, c.VHigh);
    };
    if (c.curve) {
        T3DIntersection R;
        IntersectPlaneCurve3D(P0, q.N, *c.curve, R);
        const std::size_t n = std::min(R.IPoints.size(), R.Params2.size());
        for (std::size_t i = 0; i < n; ++i) take(R.IPoints[i], R.Params2[i]);
        if (n == 0 && (which == 1 || which == 2)) {
            const double sgn = which == 1 ? 1 : -1;
            if (const auto* conic = dynamic_cast<const TPG_ConicCurve*>(c.curve)) {
                const double d = PointPlaneDistance3D(conic->Center(), q.N, P0);
                const double r = std::max(conic->Radius1(), conic->Radius2());
                // The centre's signed distance plus the larger radius is the farthest the conic
                // can reach: with d = -5 and r = 3 that is -2, still short of the base plane, so
                // May is cleared. sgn mirrors the test for the outer quad, where the box lies on
                // the other side of the plane.
                if (sgn * d + r < LengthTolerance) c.May = false;
            } else if (const auto* spline = dynamic_cast<const TPG_BSplineCurve*>(c.curve)) {
                bool any = false;
                for (const TVector3D& cp : spline->ControlPoints())
                    any = any || sgn * PointPlaneDistance3D(cp, q.N, P0) > LengthTolerance;
                // A B-spline stays within the hull of its control points, so if none of them lies
                // beyond the plane, the curve does not either.
                if (!any) c.May = false;
            }
        }
    } else {
        const double da = PointPlaneDistance3D(c.A, q.N, P0), db = PointPlaneDistance3D(c.B, q.N, P0);
        // Both ends short of the base plane, or both past the outer one, keep the whole segment
        // out of the box, since a straight piece cannot bend back.
        if (which == 1 && da < LengthTolerance && db < LengthTolerance) c.May = false;
        if (which == 2 && da > -LengthTolerance && db > -LengthTolerance) c.May = false;
        TVector3D X;
        const double len = Vec3DDistance(c.A, c.B);
        if (len > LengthTolerance && IntersectSegmentPlane(P0, q.N, c.A, c.B, X)) take(X, Vec3DDistance(c.A, X) / len);
    }
    return crossed;
}

// The curve against a patch: whether it was crossed (May left for the caller).
bool CurvePatch(CurveContext& c, const TSurfacePatch& p) {
    c.ULow = c.UHigh = c.VLow = c.VHigh = false;
    c.hits.clear();
    c.Big = std::max(p.SagU, p.SagV) > FlatSagitta;
    bool crossed = CurveQuad(c, p, p.Q0, 1, !c.Big);
    if (!crossed && !c.May) return false;
    if (!p.Q1.Absent) {
        const bool q1 = CurveQuad(c, p, p.Q1, 2, false);
        // Base and outer quad both crossed settles the answer, and the side quads are skipped.
        if (q1 && crossed) return true;
        crossed = crossed || q1;
        if (!q1 && !c.May) return crossed;
    }
    // Sides matter only while the patch is still curved; a second crossed quad ends the loop.
    if (c.Big) {
        const TPatchQuad* quads[4] = {&p.QV0, &p.QV1, &p.QU0, &p.QU1};
        for (int k = 0; k < 4; ++k) {
            if (!CurveQuad(c, p, *quads[k], 3 + k, false)) continue;
            if (crossed) return true;
            crossed = true;
        }
    }
    return crossed;
}

// Returns true when a leaf had crossings, even if they were reported earlier. A leaf crossed only
// through its outer quad has no hits and returns false, so the caller goes on to the other half if
// that is marked.
bool SubdivideCurve(CurveContext& c, double ua, double ub, double va, double vb, const TSurfacePatch& p, int depth) {
    const bool crossed = CurvePatch(c, p);
    if (!c.May && !crossed) return false;
    if (!crossed) return false;
    if (c.Big && depth < MaxSubdivision) {
        const bool inU = p.SagU > p.SagV;
        // Copied out before descending, because the recursive calls clear and refill the flags in
        // c.
        const bool lo = inU ? c.ULow : c.VLow, hi = inU ? c.UHigh : c.VHigh;
        auto half = [&](bool upper) {
            if (inU) {
                const double m = (ua + ub) / 2;
                const TSurfacePatch q = MakePatch(*c.S, upper ? m : ua, upper ? ub : m, va, vb, upper ? 2 : 1, &p);
                return SubdivideCurve(c, upper ? m : ua, upper ? ub : m, va, vb, q, depth + 1);
            }
            const double m = (va + vb) / 2;
            const TSurfacePatch q = MakePatch(*c.S, ua, ub, upper ? m : va, upper ? vb : m, upper ? 4 : 3, &p);
            return SubdivideCurve(c, ua, ub, upper ? m : va, upper ? vb : m, q, depth + 1);
        };
        if (lo) return half(false) || (hi && half(true));
        if (hi) return half(true);
        return false;
    }
    if (c.Big) {
        // The depth limit reached while still curved: take Q0's crossings.
        c.hits.clear();
        CurveQuad(c, p, p.Q0, 1, true);
    }
    for (const Hit& h : c.hits) {
        bool seen = false;
        // Cells that share a border can both find a crossing there, and so can two segments
        // meeting at a vertex; the point is passed on once per call.
        for (const TVector3D& q : c.reported) seen = seen || Vec3DEqualTol(q, h.X, LooseTolerance);
        if (seen) continue;
        c.reported.push_back(h.X);
        c.report(h, p.Q0.N);
    }
    return !c.hits.empty();
}

void RunCells(CurveContext& c) {
    const TPT_RegularSurface& S = *c.S;
    if (S.IsPlanar) {
        // A planar surface gives one cell with zero sagittas, so its base quad decides the result
        // without halving.
        const TSurfacePatch p = MakePatch(S, 0, 1, 0, 1, 6, nullptr);
        SubdivideCurve(c, 0, 1, 0, 1, p, 0);
        return;
    }
    const double du = CellStep(S.V0), dv = CellStep(S.U0);
    for (double ua = 0; ua < 1 - LengthTolerance; ua += du) {
        const double ub = std::min(1.0, ua + du);
        TSurfacePatch prev;
        for (double va = 0; va < 1 - LengthTolerance; va += dv) {
            const double vb = std::min(1.0, va + dv);
            const TSurfacePatch p = va < LengthTolerance ? MakePatch(S, ua, ub, va, vb, 6, nullptr)
                                                         : MakePatch(S, ua, ub, va, vb, 5, &prev);
            SubdivideCurve(c, ua, ub, va, vb, p, 0);
            prev = p;
        }
    }
}

// A segment lying along the surface.
bool SkipSegment(const TPT_RegularSurface& S, const TVector3D& A, const TVector3D& B) {
    const TVector3D d = Vec3DNormalize(Vector3DFromTo(A, B));
    switch (S.SType) {
        // Along the extrusion direction a segment can lie in the surface but not cross it.
        case stExtruded:
            return Vec3DParallel(d, Vec3DNormalize(Vector3DFromTo(S.V0->StartPoint(), S.V1->StartPoint())),
                                 CoarseTolerance);
        case stRevolved: {
            const auto* r = dynamic_cast<const TPT_RevolvedSurface*>(&S);
            // A straight generator parallel to the axis makes a cylinder, whose own lines run
            // along the axis; a cone or a curved generator gets the full test.
            if (!r || S.V0->IsCurved()) return false;
            const TVector3D ax = Vector3FTo3D(*r->FAxe);
            return Vec3DParallel(Vec3DNormalize(Vector3DFromTo(S.V0->StartPoint(), S.V0->EndPoint())), ax,
                                 CoarseTolerance) &&
                   Vec3DParallel(d, ax, CoarseTolerance);
        }
        case stLofted: {
            if (!S.IsPlanar) return false;
            const TVector3D a = S.V0->StartPoint();
            const TVector3D n =
                Vec3DNormalize(Vec3DCross(Vector3DFromTo(a, S.V0->EndPoint()), Vector3DFromTo(a, S.V1->StartPoint())));
            // At right angles to the plane's normal, the segment runs within the plane or beside
            // it.
            return Vec3DPerpendicular(d, n, CoarseTolerance);
        }
        default: return false;
    }
}

// A conic lying on the surface or unable to meet it. The axes and centres are taken at
// the zero point of the solid's frame, where the faces' points are.
bool SkipConic(const TPT_RegularSurface& S, const TPG_ConicCurve& k) {
    const TVector3D kn = Vector3FTo3D(k.Normal());
    const TVector3D kc = k.Center();
    switch (S.SType) {
        case stExtruded: {
            const auto* c0 = dynamic_cast<const TPG_ConicCurve*>(S.V0->GObj);
            // A circle about the same axis as a circular profile keeps a constant distance from
            // that axis, so it either lies on the surface or misses it.
            return c0 && Vec3DParallel(Vector3FTo3D(c0->Normal()), kn, CoarseTolerance) &&
                   PointOnLine3D(c0->Center(), kc, kn, CoarseTolerance, true);
        }
        case stRevolved: {
            const auto* r = dynamic_cast<const TPT_RevolvedSurface*>(&S);
            return r && Vec3DParallel(Vector3FTo3D(*r->FAxe), kn, CoarseTolerance) &&
                   PointOnLine3D(ZeroVector3D, kc, kn, CoarseTolerance, true);
        }
        case stLofted: {
            const auto* c0 = dynamic_cast<const TPG_ConicCurve*>(S.V0->GObj);
            const auto* c1 = dynamic_cast<const TPG_ConicCurve*>(S.V1->GObj);
            return c0 && c1 &&
                   Vec3DParallel(Vec3DNormalize(Vector3DFromTo(c0->Center(), c1->Center())), kn, CoarseTolerance) &&
                   Vec3DParallel(kn, Vector3FTo3D(c0->Normal()), CoarseTolerance) &&
                   PointOnLine3D(c0->Center(), kc, kn, CoarseTolerance, true);
        }
        case stSpherical: {
            const auto* s = dynamic_cast<const TPT_SphericalSurface*>(&S);
            if (!s) return false;
            const double r1 = k.Radius1(), r2 = k.Radius2();
            const double R[3] = {s->FR1, s->FR2, s->FR3};
            if (Vec3DEqualTol(kc, ZeroVector3D, PointTolerance)) {
                // A conic about the sphere's centre is skipped when both its radii are at least,
                // or at most, all three of R. With R = 2, 2, 3 a circle of radius 3 is outside and
                // one of radius 2 inside, whereas 2.5 is run through the cells.
                bool outside = true, inside = true;
                for (double x : R) {
                    outside = outside && r1 >= x - LengthTolerance && r2 >= x - LengthTolerance;
                    inside = inside && r1 <= x + LengthTolerance && r2 <= x + LengthTolerance;
                }
                return outside || inside;
            }
            const TVector3D Z = Vector3FTo3D(*s->FZAxe);
            // Off the centre, a circle around Z keeps its distance from Z, as does a body that is
            // round about Z. Both roundness tests are needed, since an ellipse would change that
            // distance along its way.
            if (PointOnLine3D(kc, ZeroVector3D, Z, CoarseTolerance, true) && Vec3DParallel(kn, Z, CoarseTolerance))
                return std::fabs(s->FR1 - s->FR2) < PointTolerance && std::fabs(r1 - r2) < PointTolerance;
            return false;
        }
        default: return false;
    }
}

}  // namespace

void TPT_RegularSurface::IntersectCurve(TP_Geometry* Geometry, int Mode, TParametricObjectList& Objects) const {
    auto* curve = dynamic_cast<TP_LinearGeometry*>(Geometry);
    if (!curve || curve->IsInvalid()) return;
    TParametricObject* rec = nullptr;
    auto record = [&]() -> TParametricObject* {
        // Finds or adds the curve's record at the first crossing, so a curve that meets nothing
        // adds no entry. The raw pointer survives growth of the list, because the list holds
        // owning pointers and not the records themselves.
        if (rec) return rec;
        for (auto& o : Objects)
            if (o->go == Geometry) return rec = o.get();
        Objects.push_back(std::make_unique<TParametricLinearObject>(Geometry));
        return rec = Objects.back().get();
    };
    CurveContext c;
    c.S = this;
    double before = 0;
    const double length = curve->GetLength();
    c.report = [&](const Hit& h, const TVector3D& N) {
        auto* lin = dynamic_cast<TParametricLinearObject*>(record());
        if (!lin) return;
        // A polyline has one parameter over its whole length: after a segment of length 3, a
        // crossing 0.5 into a last segment of length 1 gives 3.5 / 4 = 0.875. Curved geometry uses
        // the parameter of the hit itself.
        const double t = c.curve ? h.t : (length > LengthTolerance ? (before + Vec3DDistance(c.A, h.X)) / length : 0);
        const double d = Vec3DDot(Vector3FTo3D(curve->TangentAtParameter(t)), N);
        switch (Mode) {
            case 0: lin->AddIntersectionPoint(t); break;
            case 2: lin->Hide(t, d <= 0); break;
            case 6: lin->Hide(t, d > 0); break;
            case 4: lin->Cut(t); break;
            default: break;
        }
    };
    if (!curve->Curved()) {
        const int nv = curve->VertsCount();
        // A closed polyline also has the segment from its last vertex back to the first, hence nv
        // segments and the wrap by nv below.
        const int n = curve->Closed() ? nv : nv - 1;
        for (int k = 0; k < n; ++k) {
            c.A = curve->GetVertex(k);
            c.B = curve->GetVertex((k + 1) % nv);
            if (!SkipSegment(*this, c.A, c.B)) RunCells(c);
            // Skipped segments count as well, or the parameters of later crossings would come out
            // too small.
            before += Vec3DDistance(c.A, c.B);
        }
        return;
    }
    if (const auto* k = dynamic_cast<const TPG_ConicCurve*>(curve); k && SkipConic(*this, *k)) return;
    c.curve = curve;
    RunCells(c);
}

// Cuts or hides the edge's projection where the edge crosses this face, through the same cells as
// IntersectCurve. An edge is a single segment or curve, so h.t applies directly, without the
// length sum a polyline needs. Seams, and edges without valid geometry or a projection, are left
// alone.
void TPT_RegularSurface::IntersectEdge(TPT_Edge& Edge, bool HideMode) const {
    if (Edge.EType == etSeam || !Edge.GObj || Edge.GObj->IsInvalid() || !Edge.pe) return;
    CurveContext c;
    c.S = this;
    c.report = [&](const Hit& h, const TVector3D& N) {
        const double t = h.t;
        if (!Edge.pe->IsVBPart(t)) return;
        if (!HideMode) {
            Edge.pe->Cut(t);
            return;
        }
        // The sign of the tangent against the leaf's base normal tells in which direction the edge
        // passes through the face.
        Edge.pe->Hide(t, Vec3DDot(Vector3FTo3D(Edge.CalcTangent(t)), N) <= 0, false);
    };
    if (!Edge.GObj->Curved()) {
        c.A = Edge.StartPoint();
        c.B = Edge.EndPoint();
        if (!SkipSegment(*this, c.A, c.B)) RunCells(c);
        return;
    }
    if (const auto* k = dynamic_cast<const TPG_ConicCurve*>(Edge.GObj); k && SkipConic(*this, *k)) return;
    c.curve = Edge.GObj;
    RunCells(c);
}

}  // namespace cvp
