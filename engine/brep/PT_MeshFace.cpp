#include "engine/brep/PT_MeshFace.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "engine/brep/HiddenLineCutting.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/VectorOperators.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_Line.h"

namespace cvp {

namespace {

constexpr double Eps = LengthTolerance;
constexpr double Tol = PointTolerance;

// Even-odd test of P against closed polygons in the plane with normal N.
bool InsidePolygons(const TVector3D& P, const TVector3D& N, const std::vector<TVector3DArray>& polys) {
    // A frame in the plane.
    TVector3D u = Vec3DCross(N, std::fabs(N.z) < 0.9 ? TVector3D{0, 0, 1} : TVector3D{1, 0, 0});
    u = Vec3DNormalize(u);
    const TVector3D v = Vec3DCross(N, u);
    const double px = Vec3DDot(P, u), py = Vec3DDot(P, v);
    bool in = false;
    for (const TVector3DArray& poly : polys) {
        const std::size_t n = poly.size();
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            const double xi = Vec3DDot(poly[i], u), yi = Vec3DDot(poly[i], v);
            const double xj = Vec3DDot(poly[j], u), yj = Vec3DDot(poly[j], v);
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
        }
    }
    return in;
}

// The polygon's area (Newell's normal length).
double PolygonAreaAbs(const TVector3DArray& p) {
    TVector3D s;
    for (std::size_t i = 0; i < p.size(); ++i) s = Vec3DAdd(s, Vec3DCross(p[i], p[(i + 1) % p.size()]));
    return Vec3DLength(s) / 2;
}

// The edge's points in loop order on the face's side: start then end when the face is
// its left face, reversed otherwise.
TVector3D LoopStart(const TPT_WEdge& e, const TPT_Face* f) { return e.LFace == f ? e.StartPoint() : e.EndPoint(); }

// The direction n of the solid's coordinates as a normal in the mesh's own coordinates
// (the transpose of the placement applied): signs of products with mesh directions hold.
TVector3D NormalInMesh(const TMatrix4x4D& M, const TVector3D& n) {
    return {Vec3DDot(MatTransformVector(M, {1, 0, 0}), n), Vec3DDot(MatTransformVector(M, {0, 1, 0}), n),
            Vec3DDot(MatTransformVector(M, {0, 0, 1}), n)};
}

}  // namespace

TVector3F TMeshPartView::Vertex(int i) const {
    if (!Vertices || i < 0 || static_cast<std::size_t>(i) * 3 + 2 >= Vertices->size()) return {};
    const auto k = static_cast<std::size_t>(i) * 3;
    return {(*Vertices)[k], (*Vertices)[k + 1], (*Vertices)[k + 2]};
}

TVector3F TMeshPartView::Normal(int i) const {
    if (!Normals || i < 0 || static_cast<std::size_t>(i) * 3 + 2 >= Normals->size()) return {};
    const auto k = static_cast<std::size_t>(i) * 3;
    return {(*Normals)[k], (*Normals)[k + 1], (*Normals)[k + 2]};
}

int TMeshPartView::CornerVertex(int k) const {
    const auto at = static_cast<std::size_t>(k) * WordsPerCorner + (SimpleIndex ? 0 : 1);
    return Indexes && at < Indexes->size() ? (*Indexes)[at] : 0;
}

int TMeshPartView::CornerNormal(int k) const {
    const auto at = static_cast<std::size_t>(k) * WordsPerCorner;
    return Indexes && at < Indexes->size() ? (*Indexes)[at] : 0;
}

// ---------------------------------------------------------------------------
// TPT_MeshPlanarFace
// ---------------------------------------------------------------------------

TPT_MeshPlanarFace::TPT_MeshPlanarFace() { IsReal = true; }

TVector3F TPT_MeshPlanarFace::GetNormal() const { return mo ? mo->TransformVector(FNormal) : FNormal; }

double TPT_MeshPlanarFace::GetDist() const {
    const TVector3D q = Vector3FTo3D(Vec3FScale(FNormal, -FDist));
    const TVector3D Q = mo ? mo->TransformVertex(q) : q;
    return -Vec3DDot(Vector3FTo3D(GetNormal()), Q);
}

double TPT_MeshPlanarFace::GetArea() const {
    double a = 0;
    for (std::size_t l = 0; l < Loops.size(); ++l) {
        TVector3DArray p;
        for (TPT_WEdge* e : Loops[l]) p.push_back(LoopStart(*e, this));
        a += (l == 0 ? 1 : -1) * PolygonAreaAbs(p);
    }
    return a;
}

void TPT_MeshPlanarFace::AddEdge(TPT_WEdge* Edge, bool, bool CloseLoop) {
    if (Loops.empty() || !Edge) return;
    auto* E = dynamic_cast<TPT_MEdge*>(Edge);
    TLoop& loop = Loops.back();
    TPT_WEdge* Prev = loop.empty() ? nullptr : loop.back();
    bool right = false;
    if (!Prev) {
        right = Edge->LFace != nullptr;
    } else if (E) {
        const auto* P = dynamic_cast<TPT_MEdge*>(Prev);
        const int pend = P ? (P->LFace == this ? P->LF_evi : P->RF_svi) : -2;
        right = E->RF_evi == pend;
    }
    loop.push_back(Edge);
    if (right)
        Edge->RFace = this;
    else
        Edge->LFace = this;
    if (Prev) {
        if (Prev->LFace == this)
            Prev->LFNext = Edge;
        else
            Prev->RFPrev = Edge;
        if (right)
            Edge->RFNext = Prev;
        else
            Edge->LFPrev = Prev;
    }
    if (CloseLoop) {
        TPT_WEdge* First = loop.front();
        if (First->LFace == this)
            First->LFPrev = Edge;
        else
            First->RFNext = Edge;
        if (right)
            Edge->RFPrev = First;
        else
            Edge->LFNext = First;
    }
    rng = loop.size() == 1 && Loops.size() == 1 ? Edge->CalcRange() : Range3DUnion(rng, Edge->CalcRange());
}

void TPT_MeshPlanarFace::CalcVisibility(const TVector3D& ViewDir, bool Solid, double) {
    if (Loops.empty()) return;
    const double v = Vec3FDot(FNormal, Vector3DTo3F(ViewDir));
    if (std::fabs(v) >= Tol) {
        IsVisible = Solid ? v < 0 : true;
        if (!IsVisible) return;
        ForEachEdge([](TPT_WEdge& e) {
            if (e.pe) e.pe->SetVisible();
        });
        return;
    }
    IsVisible = false;
    if (Loops[0].empty() || Loops[0][0]->HasTwoFaces()) return;
    const TVector3F V = Vector3DTo3F(ViewDir);
    for (TPT_WEdge* e : Loops[0])
        if (e->pe && Vec3FDot(Vec3FCross(FNormal, e->GObj->TangentAtParameter(0)), V) > Eps) e->pe->SetVisible();
}

bool TPT_MeshPlanarFace::InsideLoops(const TVector3D& P) const {
    std::vector<TVector3DArray> polys;
    for (const TLoop& l : Loops) {
        TVector3DArray p;
        for (TPT_WEdge* e : l) p.push_back(LoopStart(*e, this));
        if (p.size() >= 3) polys.push_back(std::move(p));
    }
    return !polys.empty() && InsidePolygons(P, Vec3DNormalize(Vector3FTo3D(GetNormal())), polys);
}

void TPT_MeshPlanarFace::IntersectRay(TRaySurfaceIntersection& R, const TVector3D& P, const TVector3D& Dir, bool,
                                      bool) const {
    R = {};
    const TVector3D N = Vec3DNormalize(Vector3FTo3D(GetNormal()));
    if (Vec3DLength(N) < Eps) return;
    TVector3D I;
    if (!IntersectLinePlane(Dir, P, N, Vec3DScale(N, -GetDist() / Vec3DLength(Vector3FTo3D(GetNormal()))), I)) return;
    const double dist = Vec3DDistance(P, I);
    const bool touch = dist < CoarseTolerance;
    if (!touch && Vec3DSameDirection(P - I, Dir, Eps)) return;
    if (!InsideLoops(I)) return;
    if (touch)
        R.AddTouchPoint(0, 0);
    else
        R.AddISPoint(dist);
}

void TPT_MeshPlanarFace::IntersectEdge(TPT_Edge& Edge, bool HideMode) const {
    if (Edge.EType == etSeam || !Edge.pe || Loops.empty()) return;
    const TMatrix4x4D M = mo ? mo->PlacementMatrix() : IdentityMatrix;
    const TMatrix4x4D Mi = MatInverse(M);
    auto local = [&](const TVector3D& p) { return MatTransformPoint(Mi, p); };
    const TVector3D N = Vec3DNormalize(Vector3FTo3D(FNormal));
    if (Vec3DLength(N) < Eps) return;
    const TVector3D P0 = Vec3DScale(N, -FDist / Vec3FLength(FNormal));
    // Crossings of the edge with the plane, in the mesh's coordinates.
    std::vector<std::pair<double, TVector3D>> hits;
    if (Edge.GObj->Curved()) {
        const std::unique_ptr<TP_LinearGeometry> c = Edge.CurveIn(Mi);
        if (!c) return;
        T3DIntersection X;
        X.Create(0);
        IntersectPlaneCurve3D(P0, N, *c, X);
        for (std::size_t i = 0; i < X.IPoints.size() && i < X.Params2.size(); ++i)
            hits.emplace_back(X.Params2[i], X.IPoints[i]);
    } else {
        const TVector3D A = local(Edge.StartPoint()), B = local(Edge.EndPoint());
        const double len = Vec3DDistance(A, B);
        TVector3D I;
        if (len > Eps && IntersectSegmentPlane(P0, N, A, B, I)) hits.emplace_back(Vec3DDistance(A, I) / len, I);
    }
    if (hits.empty()) return;
    std::vector<TVector3DArray> polys;
    for (const TLoop& l : Loops) {
        TVector3DArray p;
        for (TPT_WEdge* e : l) p.push_back(local(LoopStart(*e, this)));
        if (p.size() >= 3) polys.push_back(std::move(p));
    }
    // The normal of the face across E at its point P (mesh coordinates).
    auto otherNormal = [&](const TPT_WEdge& E, double s) -> TVector3D {
        const TPT_Face* o = E.OtherFace(this);
        if (const auto* m = dynamic_cast<const TPT_MeshPlanarFace*>(o)) return Vector3FTo3D(m->FNormal);
        const TEdgeFrame f = o->CalcEdgeFrame(E, s, Vector3DTo3F(N));
        return NormalInMesh(M, Vector3FTo3D(f.Normal));
    };
    // Whether a crossing with tangent T on the face's own edge E at s counts here, and
    // on which side of it the edge goes behind the face.
    auto boundaryRule = [&](const TPT_WEdge& E, double s, const TVector3D& T, bool& after) {
        const TVector3D N2 = otherNormal(E, s);
        TVector3D Te = MatTransformVector(Mi, Vector3FTo3D(E.CalcTangent(s)));
        if (E.RFace == this) Te = Vec3DNegate(Te);
        const double d1 = Vec3DDot(T, N), d2 = Vec3DDot(T, N2);
        const double c = Vec3DAngle2Pi(N, N2, Te);
        if (d1 < -Eps) {
            after = true;
            return !(d2 >= -Eps && (d2 >= Eps || c - Pi <= Eps));
        }
        if (d1 <= Eps) {
            if (c - Pi <= Eps) return false;
            after = d2 < -Eps;
            return true;
        }
        after = false;
        return d2 > Eps || c - Pi > Eps;
    };
    for (const auto& [t, I] : hits) {
        // The crossing on one of the face's own edges, else inside or outside the loops.
        const TPT_WEdge* on = nullptr;
        std::size_t onLoop = 0, onIndex = 0;
        double s = 0;
        for (std::size_t li = 0; li < Loops.size() && !on; ++li)
            for (std::size_t k = 0; k < Loops[li].size() && !on; ++k) {
                const TPT_WEdge& E = *Loops[li][k];
                const TVector3D a = local(E.StartPoint()), b = local(E.EndPoint());
                const TVector3D ab = Vector3DFromTo(a, b);
                const double l2 = Vec3DDot(ab, ab);
                if (l2 < Eps * Eps) continue;
                const double u = std::clamp(Vec3DDot(Vector3DFromTo(a, I), ab) / l2, 0.0, 1.0);
                if (Vec3DDistance(I, Vec3DAdd(a, Vec3DScale(ab, u))) < Tol) {
                    on = &E;
                    onLoop = li;
                    onIndex = k;
                    s = u;
                }
            }
        if (!on && !(!polys.empty() && InsidePolygons(I, N, polys))) continue;
        const TVector3D T = MatTransformVector(Mi, Vector3FTo3D(Edge.CalcTangent(t)));
        bool after = Vec3DDot(T, N) <= 0;
        if (on) {
            if (!on->HasTwoFaces() || !boundaryRule(*on, s, T, after)) continue;
            if (s < Eps || s > 1 - Eps) {
                // At a vertex: the loop neighbour sharing it must agree.
                const TLoop& loop = Loops[onLoop];
                const std::size_t n = loop.size();
                const TVector3D V = s < Eps ? local(on->StartPoint()) : local(on->EndPoint());
                const TPT_WEdge* E2 = nullptr;
                double s2 = 0;
                for (const TPT_WEdge* cand : {loop[(onIndex + n - 1) % n], loop[(onIndex + 1) % n]}) {
                    if (cand == on) continue;
                    if (Vec3DDistance(local(cand->StartPoint()), V) < Tol) {
                        E2 = cand, s2 = 0;
                        break;
                    }
                    if (Vec3DDistance(local(cand->EndPoint()), V) < Tol) {
                        E2 = cand, s2 = 1;
                        break;
                    }
                }
                if (E2 && (!E2->HasTwoFaces() || !boundaryRule(*E2, s2, T, after))) continue;
            }
        }
        if (HideMode)
            Edge.pe->Hide(t, after, false);
        else
            Edge.pe->Cut(t);
    }
}

// ---------------------------------------------------------------------------
// TPT_MeshFace
// ---------------------------------------------------------------------------

TPT_MeshFace::TPT_MeshFace() { SType = stMesh; }

TPT_MeshFace::~TPT_MeshFace() { TPT_MeshFace::ClearEdges(); }

void TPT_MeshFace::ClearEdges() {
    ForEachEdge([&](TPT_WEdge& e) {
        if (e.LFace == this) e.LFace = nullptr;
        if (e.RFace == this) e.RFace = nullptr;
    });
    Loops.clear();
}

TVector3D TPT_MeshFace::Place(const TVector3F& v) const {
    return mo ? mo->TransformVertex(Vector3FTo3D(v)) : Vector3FTo3D(v);
}

TVector3F TPT_MeshFace::PlaceVector(const TVector3F& v) const { return mo ? mo->TransformVector(v) : v; }

TRange3D TPT_MeshFace::CalcRange() {
    bool first = true;
    ForEachEdge([&](TPT_WEdge& e) {
        const TRange3D r = e.Processed ? e.rng : e.CalcRange();
        rng = first ? r : Range3DUnion(rng, r);
        first = false;
        e.Processed = true;
    });
    return rng;
}

TEdgeFrame TPT_MeshFace::CalcEdgeFrame(const TPT_Edge& Edge, double t, const TVector3F& ViewDir) const {
    TEdgeFrame f;
    f.Point = Edge.CalcVertex(t);
    f.Tangent = Edge.CalcTangent(t);
    const TVector3F VT = Vec3FProjectOnPlane(f.Tangent, ViewDir);
    const auto* M = dynamic_cast<const TPT_MEdge*>(&Edge);
    if (!M) {
        const auto* s = dynamic_cast<const TPT_SEdge*>(&Edge);
        f.Inward = Vec3FNormalize(s && s->fl ? Vec3FCross(VT, ViewDir) : Vec3FCross(ViewDir, VT));
        f.Normal = Vec3FNegate(f.Inward);
        f.ViewTangent = VT;
        f.ViewInward = f.Inward;
        return f;
    }
    const bool left = M->LFace == this;
    const int s = left ? M->LF_svi : M->RF_svi, e = left ? M->LF_evi : M->RF_evi;
    TMeshPartView part;
    TVector3F G, H;
    if (mo && mo->Part0(part)) {
        G = PlaceVector(part.Normal(s));
        H = PlaceVector(part.Normal(e));
    }
    f.Normal = Vec3FNormalize(Vec3FAdd(Vec3FScale(G, 1 - t), Vec3FScale(H, t)));
    f.Inward = left ? Vec3FCross(f.Normal, f.Tangent) : Vec3FCross(f.Tangent, f.Normal);
    f.ViewTangent = Vec3FLength(VT) > Eps ? Vec3FNormalize(VT) : TVector3F{};
    const TVector3F W = Vec3FCross(ViewDir, f.Tangent);
    const TVector3F pr = Vec3FLength(W) > Eps ? Vec3FProjection(W, f.Inward) : TVector3F{};
    f.ViewInward = Vec3FLength(pr) > Eps ? Vec3FNormalize(pr) : TVector3F{};
    return f;
}

TBOIntersectionStatus TPT_MeshFace::ClassifyFace(const TPT_Face& Other) const {
    return Range3DOverlap(rng, Other.rng, -Tol) ? boisIntersect : boisUnknown;
}

TRange3D TPT_MeshFace::GetProjectedRange() const {
    TRange3D r;
    bool first = true;
    auto take = [&](const TPT_Edge& e) {
        if (!e.pe) return;
        r = first ? e.pe->rng : Range3DUnion(r, e.pe->rng);
        first = false;
    };
    ForEachEdge([&](TPT_WEdge& e) { take(e); });
    for (const auto& s : SilEdges) take(*s);
    return r;
}

bool TPT_MeshFace::InsidePolygon(const TMeshTriangle& m, const TMeshPartView& part, const TVector3D& X,
                                 const TVector3D& N) const {
    const int K = part.PCount;
    TVector3D A = Place(part.Vertex(m.vi[0]));
    for (int j = 0; j < K; ++j) {
        const TVector3D B = Place(part.Vertex(m.vi[static_cast<std::size_t>((j + 1) % K)]));
        const TVector3D h = B - A, w = X - A;
        const double c = Vec3DDot(Vec3DNormalize(Vec3DCross(h, N)), Vec3DNormalize(w));
        if (c > Eps) return false;
        if (std::fabs(c) < Eps && Vec3DLength(h) > Eps) {
            double u = Vec3DLength(A - X) / Vec3DLength(h);
            if (Vec3DDot(h, w) < 0) u = -u;
            if (u < -Eps || u - 1 > Eps) return false;
        }
        A = B;
    }
    return true;
}

void TPT_MeshFace::IntersectRay(TRaySurfaceIntersection& R, const TVector3D& P, const TVector3D& Dir, bool FirstOnly,
                                bool) const {
    R = {};
    TMeshPartView part;
    if (!mo || !mo->Part0(part)) return;
    auto& tri = const_cast<std::vector<TMeshTriangle>&>(mta);
    for (TMeshTriangle& m : tri) {
        if (m.Processed || (FirstOnly && !m.Visible)) continue;
        const TVector3D N = Vec3DNormalize(Vector3FTo3D(PlaceVector(m.n)));
        const TVector3D A = Place(part.Vertex(m.vi[0]));
        TVector3D X;
        if (!IntersectLinePlane(Dir, P, N, A, X)) continue;
        if (Vec3DDistance(P, X) > Tol && Vec3DSameDirection(Vec3DProjection(Dir, P - X), Dir, Tol)) continue;
        if (!InsidePolygon(m, part, X, N)) continue;
        m.Processed = true;
        const double d = Vec3DDistance(P, X);
        bool seen = false;
        for (double r : R.RDist) seen = seen || std::fabs(r - d) < LooseTolerance;
        if (seen) continue;
        if (d < Tol * Vec3DLength(Dir)) {
            R.AddTouchPoint(0, 0);
        } else {
            R.AddISPoint(d);
            if (FirstOnly) break;
        }
    }
    for (TMeshTriangle& m : tri) m.Processed = false;
}

bool TPT_MeshFace::IsEdgePointHidden(const TPT_Edge&, const TVector3D& P, const TVector3D& R, double, bool) const {
    TRaySurfaceIntersection r;
    IntersectRay(r, P, R, true, false);
    return r.Intersect;
}

void TPT_MeshFace::IntersectEdge(TPT_Edge& Edge, bool HideMode) const {
    if (Edge.EType == etSeam || !Edge.pe) return;
    TMeshPartView part;
    if (!mo || !mo->Part0(part)) return;
    for (const TMeshTriangle& m : mta) {
        const TVector3D N = Vec3DNormalize(Vector3FTo3D(PlaceVector(m.n)));
        const TVector3D A0 = Place(part.Vertex(m.vi[0]));
        std::vector<std::pair<TVector3D, double>> hits;
        if (Edge.GObj && Edge.GObj->Curved()) {
            T3DIntersection x;
            IntersectPlaneCurve3D(A0, N, *Edge.GObj, x);
            for (int i = 0; i < x.ICount && i < static_cast<int>(x.IPoints.size()); ++i)
                hits.emplace_back(x.IPoints[static_cast<std::size_t>(i)], x.Params1[static_cast<std::size_t>(i)]);
        } else {
            const TVector3D a = Edge.StartPoint(), b = Edge.EndPoint();
            TVector3D X;
            if (Vec3DDistance(a, b) > Eps && IntersectSegmentPlane(A0, N, a, b, X))
                hits.emplace_back(X, Vec3DDistance(a, X) / Vec3DDistance(a, b));
        }
        for (const auto& [X, t] : hits) {
            if (!InsidePolygon(m, part, X, N)) continue;
            if (HideMode)
                Edge.pe->Hide(t, Vec3DDot(Vector3FTo3D(Edge.CalcTangent(t)), N) <= 0, false);
            else
                Edge.pe->Cut(t);
        }
    }
}

void TPT_MeshFace::CutEdge(TPT_Edge& Edge, TPT_Face* EdgeFace, const TVector3D& ViewDir) {
    bool IgnoreTouch = false, OwnEdge = false;
    auto* W = dynamic_cast<TPT_WEdge*>(&Edge);
    ForEachEdge([&](TPT_WEdge& E) {
        if (W) {
            if (&E == W->RFPrev || &E == W->RFNext || &E == W->LFPrev || &E == W->LFNext) return;
            OwnEdge = W->LFace == this || W->RFace == this;
            IgnoreTouch = OwnEdge || (EdgeFace && (W->LFace == EdgeFace || W->RFace == EdgeFace));
        }
        if (&E != &Edge) CutEdgeProjections(Edge, E, EdgeFace, this, ViewDir, !OwnEdge);
    });
    if (!OwnEdge)
        for (auto& s : SilEdges)
            if (s.get() != &Edge) CutEdgeProjections(Edge, *s, EdgeFace, this, ViewDir, EdgeFace != this);
    if (IsVisible) HideEdge(Edge, ViewDir, IgnoreTouch);
}

void TPT_MeshFace::HideEdge(TPT_Edge& Edge, const TVector3D& ViewDir, bool) const {
    if (!Edge.pe) return;
    const TVector3D R = Vec3DNegate(ViewDir);
    TEdge2D& pe = *Edge.pe;
    for (int i = static_cast<int>(pe.VisibleParts.size()) - 1; i >= 1; i -= 2) {
        if (!pe.IsVisiblePart2(i - 1)) continue;
        const double a = pe.VisibleParts[static_cast<std::size_t>(i - 1)];
        const double t = (a + static_cast<double>(pe.VisibleParts[static_cast<std::size_t>(i)])) / 2;
        TRaySurfaceIntersection r;
        IntersectRay(r, Edge.CalcVertex(t), R, true, false);
        if (r.Intersect) pe.Hide(a, true, true);
    }
}

void TPT_MeshFace::AddEdge(TPT_WEdge* Edge, bool, bool CloseLoop) {
    if (Loops.empty() || !Edge) return;
    TLoop& L = Loops.back();
    auto* E = dynamic_cast<TPT_MEdge*>(Edge);
    TPT_WEdge* Q = L.empty() ? nullptr : L.back();
    bool right = false;
    if (!Q) {
        right = Edge->LFace != nullptr;
    } else if (E) {
        const auto* q = dynamic_cast<TPT_MEdge*>(Q);
        const int qend = q ? (q->LFace == this ? q->LF_evi : q->RF_svi) : -2;
        right = E->RF_evi == qend;
    }
    L.push_back(Edge);
    if (right)
        Edge->RFace = this;
    else
        Edge->LFace = this;
    if (Q) {
        if (Q->LFace == this)
            Q->LFNext = Edge;
        else
            Q->RFPrev = Edge;
        if (right)
            Edge->RFNext = Q;
        else
            Edge->LFPrev = Q;
    }
    if (CloseLoop) {
        TPT_WEdge* F = L.front();
        if (F->LFace == this)
            F->LFPrev = Edge;
        else
            F->RFNext = Edge;
        if (right)
            Edge->RFPrev = F;
        else
            Edge->LFNext = F;
    }
    rng = Loops.size() == 1 && L.size() == 1 ? Edge->CalcRange() : Range3DUnion(rng, Edge->CalcRange());
}

void TPT_MeshFace::RemoveEdge(TPT_WEdge* Edge) {
    for (TLoop& l : Loops)
        for (auto it = l.begin(); it != l.end(); ++it)
            if (*it == Edge) {
                l.erase(it);
                return;
            }
}

void TPT_MeshFace::CalcVisibility(const TVector3D& ViewDir, bool Solid, double) {
    IsVisible = false;
    TMeshPartView part;
    if (!mo || !mo->Part0(part) || st_ind > e_ind) return;
    const TVector3F vd = Vector3DTo3F(ViewDir);
    const int last = std::min(e_ind, part.Corners - 1);
    for (int k = std::max(st_ind, 0); k <= last && !IsVisible; ++k) {
        const double d = Vec3FDot(part.Normal(part.CornerNormal(k)), vd);
        IsVisible = Solid ? d < Eps : std::fabs(d) > Eps;
    }
    if (!IsVisible) return;
    ForEachEdge([](TPT_WEdge& e) {
        if (e.pe) e.pe->SetVisible();
    });
    const int K = part.PCount;
    mta.clear();
    for (int k = std::max(st_ind, 0); k + K - 1 <= last; k += K) {
        TMeshTriangle m;
        for (int j = 0; j < K; ++j) m.vi[static_cast<std::size_t>(j)] = part.CornerVertex(k + j);
        const TVector3F a = part.Vertex(m.vi[0]), b = part.Vertex(m.vi[1]), c = part.Vertex(m.vi[2]);
        m.n = Vec3FNormalize(Vec3FCross(Vec3FAdd(c, Vec3FNegate(b)), Vec3FAdd(a, Vec3FNegate(b))));
        m.dp = Vec3FDot(m.n, vd);
        m.Visible = Solid ? m.dp < -Eps : std::fabs(m.dp) > Eps;
        mta.push_back(m);
    }
    SilEdges.clear();
    // Polygon sides by their directed vertex pair, to find the side run the other way.
    auto key = [](int a, int b) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
    };
    std::unordered_map<std::uint64_t, std::vector<std::pair<int, int>>> sides;
    for (int c = 0; c < static_cast<int>(mta.size()); ++c)
        for (int k = 0; k < K; ++k)
            sides[key(mta[static_cast<std::size_t>(c)].vi[static_cast<std::size_t>(k)],
                      mta[static_cast<std::size_t>(c)].vi[static_cast<std::size_t>((k + 1) % K)])]
                .emplace_back(c, k);
    auto sign = [](double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); };
    for (int ci = 0; ci < static_cast<int>(mta.size()); ++ci) {
        for (int k = 0; k < K; ++k) {
            TMeshTriangle& c = mta[static_cast<std::size_t>(ci)];
            if (c.epr[static_cast<std::size_t>(k)]) continue;
            const int a = c.vi[static_cast<std::size_t>(k)], b = c.vi[static_cast<std::size_t>((k + 1) % K)];
            TMeshTriangle* d = nullptr;
            auto it = sides.find(key(b, a));
            if (it != sides.end())
                for (auto rit = it->second.rbegin(); rit != it->second.rend(); ++rit)
                    if (!mta[static_cast<std::size_t>(rit->first)].epr[static_cast<std::size_t>(rit->second)]) {
                        d = &mta[static_cast<std::size_t>(rit->first)];
                        break;
                    }
            if (d && sign(c.dp) != sign(d->dp)) {
                auto S = std::make_unique<TPT_MSEdge>(
                    std::make_unique<TPG_Line>(Vector3FTo3D(part.Vertex(a)), Vector3FTo3D(part.Vertex(b))), mo);
                S->MFace = this;
                S->st_vi = a;
                S->e_vi = b;
                S->v_norm = c.dp < 0 ? &c.n : &d->n;
                S->i_norm = c.dp < 0 ? &d->n : &c.n;
                const TVector3F e =
                    Vec3FNormalize(Vec3FProjectOnPlane(Vec3FAdd(part.Vertex(b), Vec3FNegate(part.Vertex(a))), vd));
                const TVector3F w = Vec3FCross(vd, e);
                S->fl = Vec3FSameDirection(Vec3FProjection(w, *S->v_norm), w, Eps);
                ForEachEdge([&](TPT_WEdge& E) {
                    const auto* M = dynamic_cast<TPT_MEdge*>(&E);
                    if (!M) return;
                    const bool left = M->LFace == this;
                    const int sa = left ? M->LF_svi : M->RF_svi, sb = left ? M->LF_evi : M->RF_evi;
                    if (S->st_vi == sa)
                        S->StEdge2 = &E;
                    else if (S->st_vi == sb)
                        S->StEdge = &E;
                    if (S->e_vi == sa)
                        S->EndEdge2 = &E;
                    else if (S->e_vi == sb)
                        S->EndEdge = &E;
                });
                for (const auto& T : SilEdges) {
                    auto* t = static_cast<TPT_MSEdge*>(T.get());
                    if (!S->StEdge && t->st_vi == S->st_vi)
                        S->StEdge = t;
                    else if (!S->EndEdge && t->st_vi == S->e_vi)
                        S->EndEdge = t;
                    else if (!S->StEdge && t->e_vi == S->st_vi)
                        S->StEdge = t;
                    else if (!S->EndEdge && t->e_vi == S->e_vi)
                        S->EndEdge = t;
                }
                S->pe = std::make_unique<TEdge2D>();
                S->pe->SetVisible();
                SilEdges.push_back(std::move(S));
            }
            c.epr[static_cast<std::size_t>(k)] = true;
        }
    }
    for (TMeshTriangle& m : mta) m.epr = {};
}

void TPT_MeshFace::CreateProjections() {
    ForEachEdge([&](TPT_WEdge& e) {
        if (!e.pe) e.pe = std::make_unique<TEdge2D>();
    });
}

void TPT_MeshFace::Project(const TMatrix4x4D& tm) {
    ForEachEdge([&](TPT_WEdge& e) {
        if (e.pe) e.Project(tm);
    });
    for (const auto& s : SilEdges)
        if (s->pe) s->Project(tm);
}

int TPT_MeshFace::GetContourCount(int c_ind) const {
    if (c_ind < 0 || c_ind >= static_cast<int>(Loops.size())) return 0;
    return static_cast<int>(Loops[static_cast<std::size_t>(c_ind)].size());
}

TPT_WEdge* TPT_MeshFace::GetEdge(int l_ind, int e_ind) const {
    if (Loops.empty()) return nullptr;
    const int nl = static_cast<int>(Loops.size());
    const TLoop& l = Loops[static_cast<std::size_t>(((l_ind % nl) + nl) % nl)];
    if (l.empty()) return nullptr;
    const int ne = static_cast<int>(l.size());
    return l[static_cast<std::size_t>(((e_ind % ne) + ne) % ne)];
}

double TPT_MeshFace::GetArea() const {
    TMeshPartView part;
    if (!mo || !mo->Part0(part) || st_ind > e_ind) return 0;
    const int K = part.PCount, last = std::min(e_ind, part.Corners - 1);
    double a = 0;
    for (int k = std::max(st_ind, 0); k + K - 1 <= last; k += K) {
        auto P = [&](int j) { return Place(part.Vertex(part.CornerVertex(k + j))); };
        a += TriangleArea3D(P(0), P(1), P(2));
        if (K == 4) a += TriangleArea3D(P(0), P(3), P(2));
    }
    return a;
}

}  // namespace cvp
