/*
 * Links the boundary edges of a curved patch to the face and does the work its kinds share:
 * ranges, silhouette frames, facing tests and the hiding of foreign edges. Edges are shared with
 * neighbouring faces, so the Processed flag and projections that already exist keep some work from
 * being repeated. To hide an edge, CutEdge first splits its projection at the patch's boundary and
 * silhouettes, then HideEdge tests one point of each visible part through Occludes. SilEdges must
 * therefore be filled before CutEdge runs.
 */
#include "engine/brep/PT_RegularSurface.h"

#include <cmath>

#include "engine/brep/HiddenLineCutting.h"
#include "engine/brep/PT_PlanarFace.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"

namespace cvp {

namespace {

// Such a curve lies in no plane, so the facing tests give up on an end bounded by it. A null edge
// counts as not free-form.
bool FreeFormEnd(const TPT_WEdge* e) { return e && e->GObj->Curved() && !e->GObj->Planar(); }

}  // namespace

TPT_RegularSurface::TPT_RegularSurface(TSurfaceType kind, TPT_WEdge* v0, TPT_WEdge* v1, TPT_WEdge* u0, TPT_WEdge* u1)
    : V0(v0), V1(v1), U0(u0), U1(u1) {
    SType = kind;
    // A left face already on V0 means its left side is taken, so this surface becomes its right
    // face.
    LinkEdges(V0->LFace != nullptr);
    rng = V0->rng;
    for (TPT_WEdge* e : {V1, U0, U1}) rng = Range3DUnion(rng, e->rng);
}

// Detaches just the sides that still point here. After ClearEdges the loop finds no edge, so the
// edges may then be destroyed before the face.
TPT_RegularSurface::~TPT_RegularSurface() {
    ForEachEdge([&](TPT_WEdge& e) {
        if (e.LFace == this) e.LFace = nullptr;
        if (e.RFace == this) e.RFace = nullptr;
    });
}

// V0 and V1 both run along u, so the patch lies on opposite sides of them; the same holds for U0
// and U1 along v. Prev is the neighbour at an edge's start and Next the one at its end, not the
// contour order. On a seam standing as V0 and V1 both sides end up pointing to this face.
void TPT_RegularSurface::LinkEdges(bool Reversed) {
    if (!Reversed) {
        V0->LFace = V1->RFace = U0->RFace = U1->LFace = this;
        V0->LFPrev = U0;
        V0->LFNext = U1;
        U1->LFPrev = V0;
        U1->LFNext = V1;
        V1->RFPrev = U0;
        V1->RFNext = U1;
        U0->RFPrev = V0;
        U0->RFNext = V1;
    } else {
        V0->RFace = V1->LFace = U0->LFace = U1->RFace = this;
        V0->RFPrev = U0;
        V0->RFNext = U1;
        V1->LFPrev = U0;
        V1->LFNext = U1;
        U0->LFPrev = V0;
        U0->LFNext = V1;
        U1->RFPrev = V0;
        U1->RFNext = V1;
    }
}

TPT_WEdge* TPT_RegularSurface::GetEdge(int, int e_ind) const {
    switch (e_ind % 4) {
        case 0: return V0;
        case 1: return U1;
        case 2: return V1;
        default: return U0;
    }
}

TRange3D TPT_RegularSurface::CalcRange() {
    bool first = true;
    for (TPT_WEdge* e : {V0, V1, U0, U1}) {
        // An edge handled through a neighbouring face, or a seam met a second time, supplies its
        // stored range.
        const TRange3D r = e->Processed ? e->rng : e->CalcRange();
        e->Processed = true;
        rng = first ? r : Range3DUnion(rng, r);
        first = false;
    }
    // The patch can bulge beyond its four edges; the rules are curves on it that widen the box
    // accordingly.
    for (const auto& r : Rules) rng = Range3DUnion(rng, r->GetRange());
    return rng;
}

TRange3D TPT_RegularSurface::CalcRealRange(const TMatrix4x4D& tm, const TRange3D&) {
    TRange3D r = V0->CalcRealRange(tm);
    for (TPT_WEdge* e : {V1, U0, U1})
        if (!e->Processed) r = Range3DUnion(r, e->CalcRealRange(tm));
    for (const auto& rule : Rules) r = Range3DUnion(r, rule->CalcRealRange(tm));
    return r;
}

TRange3D TPT_RegularSurface::GetProjectedRange() const {
    TRange3D r;
    bool first = true;
    auto add = [&](const TPT_Edge& e) {
        // Edges without a projection are skipped; if none has one, the default range is returned.
        if (!e.pe) return;
        r = first ? e.pe->rng : Range3DUnion(r, e.pe->rng);
        first = false;
    };
    for (TPT_WEdge* e : {V0, V1, U0, U1}) add(*e);
    for (const auto& s : SilEdges) add(*s);
    return r;
}

TEdgeFrame TPT_RegularSurface::CalcEdgeFrame(const TPT_Edge& Edge, double t, const TVector3F& ViewDir) const {
    TEdgeFrame f;
    f.Point = Edge.CalcVertex(t);
    f.Tangent = Edge.CalcTangent(t);
    const auto* s = dynamic_cast<const TPT_SEdge*>(&Edge);
    const bool fl = s && s->fl;
    TVector3F A, B;
    // Seen end-on, the edge has no direction across the view, so its curvature vector supplies
    // one.
    if (Vec3FParallel(f.Tangent, ViewDir, PointTolerance)) {
        const TVector3F D = Vec3FNormalize(Vec3FProjectOnPlane(Edge.GObj->CurvVectorAtParameter(t), ViewDir));
        f.ViewTangent = D;
        A = fl ? ViewDir : D;
        B = fl ? D : ViewDir;
    } else {
        const TVector3F D = Vec3FNormalize(Vec3FProjectOnPlane(f.Tangent, ViewDir));
        f.ViewTangent = D;
        A = fl ? D : ViewDir;
        B = fl ? ViewDir : D;
    }
    // Swapping A and B through fl reverses X and so picks the side. With ViewDir = -z, D = x and
    // fl false, outside the end-on case, X = -z x x = -y: the face lies towards -y and the normal
    // is +y.
    const TVector3F X = Vec3FNormalize(Vec3FCross(A, B));
    f.Normal = Vec3FNegate(X);
    f.ViewInward = X;
    f.Inward = Vec3FNegate(ViewDir);
    return f;
}

TVector3F TPT_RegularSurface::EndPlaneNormal(const TSurfaceData& S, const TPT_WEdge* end) const {
    if (SType != stLofted || !end) return S.vv;
    return Vec3FNormalize(Vec3FProjection(end->GObj->Normal(), S.vv));
}

// The planes must be parallel with opposing normals, and Other's plane must lie on or ahead of Q
// along N, at whatever distance. With Q = 0 and N = z, a plane through (0, 0, 5) with normal -z
// passes; one through (0, 0, -5) fails.
bool PlaneTouchesFace(const TVector3D& Q, const TVector3D& N, const TPT_Face& Other, bool OtherPlaneFirst) {
    auto test = [&](const TVector3D& X0, const TVector3D& M) {
        return Vec3DParallel(N, M, PointTolerance) && Vec3DDot(N, Vector3DFromTo(Q, X0)) >= -PointTolerance &&
               !Vec3DSameDirection(N, M, LengthTolerance);
    };
    if (auto* p = dynamic_cast<const TPT_PlanarFace*>(&Other)) {
        // The plane is M.X + Dist = 0, so -Dist * M is a point on it.
        const TVector3D M = Vector3FTo3D(p->GetNormal());
        return test(Vec3DScale(M, -p->GetDist()), M);
    }
    auto* s = dynamic_cast<const TPT_RegularSurface*>(&Other);
    if (!s) return false;
    if (s->SType == stSpherical) {
        const TVector3D M = Vector3FTo3D(s->PolarAxis());
        if (!Vec3DParallel(N, M, PointTolerance)) return false;
        if (test(s->V0->StartPoint(), M)) return true;
        return Vec3DDot(N, Vector3DFromTo(Q, s->V0->EndPoint())) >= -PointTolerance &&
               Vec3DSameDirection(N, M, LengthTolerance);
    }
    const TSurfaceData S0 = s->GetSurfaceData(0, 0);
    if (OtherPlaneFirst && s->IsPlanar && test(S0.pt, Vector3FTo3D(S0.n))) return true;
    if (FreeFormEnd(s->V0)) return false;
    const bool revolved = s->SType == stRevolved;
    // The outward normal is -vv at the start and +vv at the end. At a half turn both end planes of
    // a revolved surface coincide with equal normals, so just the second is tested; beyond it the
    // surface lies on both sides of each, and neither counts.
    if (test(S0.pt, Vec3DNegate(Vector3FTo3D(s->EndPlaneNormal(S0, s->V0)))) &&
        !(revolved && Pi - s->SweepAngle() < ParameterTolerance))
        return true;
    const TSurfaceData S1 = s->GetSurfaceData(0, 1);
    return test(S1.pt, Vector3FTo3D(s->EndPlaneNormal(S1, s->V1))) &&
           !(revolved && Pi - s->SweepAngle() < -AngleTolerance);
}

bool TPT_RegularSurface::IsFacing(const TPT_Face& Other, bool OwnPlaneFirst, bool OtherPlaneFirst) const {
    if (SType == stSpherical)
        return PlaneTouchesFace(V0->StartPoint(), Vector3FTo3D(PolarAxis()), Other, OtherPlaneFirst);
    if (FreeFormEnd(V0)) return false;
    const TSurfaceData S = GetSurfaceData(0, 0);
    if (OwnPlaneFirst && IsPlanar && PlaneTouchesFace(S.pt, Vector3FTo3D(S.n), Other, OtherPlaneFirst)) return true;
    const bool revolved = SType == stRevolved;
    if (PlaneTouchesFace(S.pt, Vec3DNegate(Vector3FTo3D(EndPlaneNormal(S, V0))), Other, OtherPlaneFirst) &&
        !(revolved && Pi - SweepAngle() < -AngleTolerance))
        return true;
    const TSurfaceData S1 = GetSurfaceData(0, 1);
    // Here the start plane stands for both at a half turn.
    if (revolved && Pi - SweepAngle() < ParameterTolerance) return false;
    return PlaneTouchesFace(S1.pt, Vector3FTo3D(EndPlaneNormal(S1, V1)), Other, OtherPlaneFirst);
}

bool TPT_RegularSurface::Occludes(const TPT_Edge& Edge, const TVector3D& P, const TVector3D& R, double t,
                                  bool IgnoreTouch) const {
    TRaySurfaceIntersection I;
    IntersectRay(I, P, R, true, IgnoreTouch);
    if (I.Intersect) return true;
    if (!I.Touch || IgnoreTouch) return false;
    auto inside = [](const TPT_WEdge* seam, double p) {
        return (seam && seam->EType == etSeam) || (p > ParameterTolerance && p < 1 - ParameterTolerance);
    };
    // A touch on an open border does not hide the point; on a seam the surface continues, so the
    // touch counts.
    if (!inside(U0, I.U_touch) || !inside(V0, I.V_touch)) return false;
    const TSurfaceData S = GetSurfaceData(I.U_touch, I.V_touch);
    // At a touch a curved edge is hidden if it bends to the side of the surface away from the
    // viewer, a straight one if it leaves the tangent plane.
    if (Edge.GObj->Curved()) {
        const TVector3D K = Vector3FTo3D(Vec3FNormalize(Edge.GObj->CurvVectorAtParameter(t)));
        const double kn = Vec3DDot(K, Vector3FTo3D(S.n));
        return Vec3DDot(R, Vector3FTo3D(S.n)) < -LengthTolerance ? kn > LengthTolerance : kn < -LengthTolerance;
    }
    return !Vec3FPerpendicular(Edge.CalcTangent(t), S.n, PointTolerance);
}

bool TPT_RegularSurface::IsEdgePointHidden(const TPT_Edge& Edge, const TVector3D& P, const TVector3D& R, double t,
                                           bool IgnoreTouch) const {
    if (Edge.EType == etSeam) return false;
    return Occludes(Edge, P, R, t, IgnoreTouch);
}

void TPT_RegularSurface::HideEdge(TPT_Edge& Edge, const TVector3D& ViewDir, bool IgnoreTouch) const {
    if (Edge.EType == etSeam || !Edge.pe) return;
    const TVector3D R = Vec3DNegate(ViewDir);
    TEdge2D& pe = *Edge.pe;
    // Parts are pairs of parameters, and the middle of each decides for the whole pair: {0, 0.4,
    // 0.4, 1} is tested at 0.7, then at 0.2. This holds only if the edge was cut at its crossings
    // first.
    for (int i = static_cast<int>(pe.VisibleParts.size()) - 1; i >= 1; i -= 2) {
        if (!pe.IsVisiblePart2(i - 1)) continue;
        const double a = pe.VisibleParts[i - 1];
        const double t = (a + static_cast<double>(pe.VisibleParts[i])) / 2;
        if (Occludes(Edge, Edge.CalcVertex(t), R, t, IgnoreTouch)) pe.Hide(a, true, true);
    }
}

void TPT_RegularSurface::CutEdge(TPT_Edge& Edge, TPT_Face* EdgeFace, const TVector3D& ViewDir) {
    for (TPT_WEdge* e : {V0, V1, U0, U1}) CutEdgeProjections(Edge, *e, EdgeFace, this, ViewDir, true);
    for (const auto& s : SilEdges) CutEdgeProjections(Edge, *s, EdgeFace, this, ViewDir, true);
    if (IsVisible) HideEdge(Edge, ViewDir, false);
}

// Drops the pointers without touching the edges. CalcRange, GetProjectedRange and CutEdge
// dereference them unchecked and must not be called afterwards.
void TPT_RegularSurface::ClearEdges() { V0 = V1 = U0 = U1 = nullptr; }

void TPT_RegularSurface::CalcSegments(double Tol) {
    ForEachEdge([&](TPT_WEdge& e) {
        if (!e.Processed) e.CalcSegmentCount(Tol);
    });
}

void TPT_RegularSurface::RemoveEdge(TPT_WEdge* Edge) {
    for (TPT_WEdge** e : {&V0, &V1, &U0, &U1})
        if (*e == Edge) {
            *e = nullptr;
            return;
        }
}

void TPT_RegularSurface::CreateProjections() {
    ForEachEdge([&](TPT_WEdge& e) {
        // A projection made through the neighbouring face is kept, so both faces work on the same
        // one.
        if (!e.pe) e.pe = std::make_unique<TEdge2D>();
    });
}

void TPT_RegularSurface::Project(const TMatrix4x4D& tm) {
    ForEachEdge([&](TPT_WEdge& e) { e.Project(tm); });
    for (const auto& s : SilEdges) s->Project(tm);
}

}  // namespace cvp
