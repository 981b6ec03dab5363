/*
 * Implements a flat, bounded face that takes its plane and region from a geometry object and its
 * border from shared edges grouped in loops. The side on which the face lies of its first edge
 * decides the sign of its normal and plane constant, from which the ray, piercing and
 * classification code builds its plane. For hidden lines the edges need their projections first;
 * CalcVisibility then decides what faces the viewer, and CutEdge cuts foreign edges against the
 * projected border before HideEdge tests the pieces. Edges carry shared state such as Processed
 * and the visible parts, so neighbouring faces see each other's changes.
 */
#include "engine/brep/PT_PlanarFace.h"

#include <algorithm>
#include <cmath>

#include "engine/brep/HiddenLineCutting.h"
#include "engine/brep/PT_RegularSurface.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/P_ComplexLinearGeometry.h"

namespace cvp {

namespace {

// Distance within which a ray origin lies on the face.
constexpr double OnFaceTolerance = CoarseTolerance;
// The fixed direction of the 2D parity ray.
constexpr TVector2D ParityRay{0.1, 0.995};

}  // namespace

TPT_PlanarFace::TPT_PlanarFace() { SType = st2DRegion; }

// A geometry whose normal is about zero spans no plane, so the face is marked degenerate and later
// tests skip or simplify it. A region gives one loop per contour, any other geometry a single loop
// that is closed when the curve is.
TPT_PlanarFace::TPT_PlanarFace(TP_LinearGeometry* geom, bool inv, TPT_EdgeList& edges) : TPT_PlanarFace() {
    BaseGeometry = geom;
    IsDegenerate = Vec3FLength(geom->Normal()) < LengthTolerance;
    bool Reversed = inv;
    if (auto* region = dynamic_cast<TP_ComplexLinearGeometry*>(geom)) {
        for (const TContour& c : region->Contours()) {
            Loops.emplace_back();
            const int n = static_cast<int>(c.size());
            for (int k = 0; k < n; ++k) {
                // A loop that has the face on its right is walked backwards, so that consecutive
                // entries still meet: with n = 4 the curves are taken as 3, 2, 1, 0.
                const int i = Reversed ? n - 1 - k : k;
                AddCurveEdges(c[i], Reversed, k == n - 1, edges);
            }
            Reversed = !Reversed;
        }
    } else {
        Loops.emplace_back();
        AddCurveEdges(geom, Reversed, geom->Closed(), edges);
    }
    // An unfilled outline bounds the face but covers nothing: HideEdge and IsEdgePointHidden
    // return early when IsReal is false.
    IsReal = geom->Fill();
}

// Writes to the edges still listed, so they must be alive when the face is destroyed.
TPT_PlanarFace::~TPT_PlanarFace() { ClearEdges(); }

// A curved geometry stays one edge; a polyline is split into one edge per segment. The loop is
// closed only with the last edge, and only if the caller asks for it.
void TPT_PlanarFace::AddCurveEdges(TP_LinearGeometry* curve, bool Reversed, bool Close, TPT_EdgeList& edges) {
    if (curve->Curved()) {
        AddEdge(edges.NewWEdge(curve, 0), Reversed, Close);
        return;
    }
    // A closed polyline has as many segments as vertices, an open one has one fewer: 4 vertices
    // give 4 or 3 edges.
    const int n = curve->Closed() ? curve->VertsCount() : curve->VertsCount() - 1;
    for (int k = 0; k < n; ++k) {
        const int seg = Reversed ? n - 1 - k : k;
        AddEdge(edges.NewWEdge(curve, seg), Reversed, Close && k == n - 1);
    }
}

// Appends to the last loop, so the caller must have opened one; without a loop, or with a null
// edge, nothing happens. Edges must arrive in loop order, since the neighbour links are made from
// the entry before.
void TPT_PlanarFace::AddEdge(TPT_WEdge* Edge, bool AsRightFace, bool CloseLoop) {
    if (Loops.empty() || !Edge) return;
    TLoop& loop = Loops.back();
    TPT_WEdge* prev = loop.empty() ? nullptr : loop.back();
    loop.push_back(Edge);
    TPT_WEdge* first = loop.front();
    if (AsRightFace) {
        // On the right side the loop runs against the edge direction, so the links are mirrored:
        // the edge added later becomes the RFPrev of the one before it.
        if (prev) {
            prev->RFPrev = Edge;
            Edge->RFNext = prev;
        }
        if (CloseLoop) {
            first->RFNext = Edge;
            Edge->RFPrev = first;
        }
        Edge->RFace = this;
    } else {
        if (prev) {
            prev->LFNext = Edge;
            Edge->LFPrev = prev;
        }
        // Closing ties the last edge to the first. A loop of one edge, such as a full circle, ends
        // up linked to itself.
        if (CloseLoop) {
            Edge->LFNext = first;
            first->LFPrev = Edge;
        }
        Edge->LFace = this;
    }
    // The very first edge replaces the old range; uniting with it would keep whatever rng held
    // before.
    rng = Loops.size() == 1 && loop.size() == 1 ? Edge->CalcRange() : Range3DUnion(rng, Edge->CalcRange());
}

// Takes out the first matching list entry and nothing more: the edge's face pointers and neighbour
// links stay as they are, and so does rng.
void TPT_PlanarFace::RemoveEdge(TPT_WEdge* Edge) {
    for (TLoop& l : Loops) {
        auto it = std::find(l.begin(), l.end(), Edge);
        if (it != l.end()) {
            l.erase(it);
            return;
        }
    }
}

// Clears one side per visit, so an edge listed twice with this face on both sides loses LFace
// first and RFace second. Afterwards GetNormal and GetDist return zero, as they read the first
// edge.
void TPT_PlanarFace::ClearEdges() {
    ForEachEdge([&](TPT_WEdge& e) {
        if (e.LFace == this)
            e.LFace = nullptr;
        else if (e.RFace == this)
            e.RFace = nullptr;
    });
    Loops.clear();
}

// The geometry's normal holds for a face on the left of its first edge and is negated for one on
// the right. Without edges the orientation is unknown and the result is zero.
TVector3F TPT_PlanarFace::GetNormal() const {
    if (Loops.empty() || Loops[0].empty()) return {};
    const TVector3F n = BaseGeometry->Normal();
    return Loops[0][0]->LFace == this ? n : Vec3FNegate(n);
}

// The constant changes sign together with the normal, so the point N * -GetDist() stays on the
// same plane. For z = 5, normal (0,0,1) with -5 and normal (0,0,-1) with 5 both give (0,0,5).
double TPT_PlanarFace::GetDist() const {
    if (Loops.empty() || Loops[0].empty()) return 0;
    double d = 0;
    TVector3F n;
    BaseGeometry->GetPlane(d, n);
    return Loops[0][0]->LFace == this ? d : -d;
}

bool TPT_PlanarFace::GetSolid() const { return BaseGeometry && BaseGeometry->Fill(); }

TEdgeFrame TPT_PlanarFace::CalcEdgeFrame(const TPT_Edge& Edge, double t, const TVector3F& ViewDir) const {
    TEdgeFrame f;
    f.Point = Edge.CalcVertex(t);
    f.Tangent = Edge.CalcTangent(t);
    f.Normal = GetNormal();
    const auto* w = dynamic_cast<const TPT_WEdge*>(&Edge);
    // An edge with this face on both sides is treated as a left one.
    const bool right = w && w->RFace == this && w->LFace != this;
    // Inward points from the edge into the face. With normal +Z and tangent +X, the left rule
    // gives +Y; the right rule swaps the factors and gives -Y for the same vectors.
    f.Inward = Vec3FNormalize(right ? Vec3FCross(f.Tangent, f.Normal) : Vec3FCross(f.Normal, f.Tangent));
    if (Vec3FParallel(f.Tangent, ViewDir, PointTolerance)) {
        // An edge seen end-on has no direction across the view, so its view tangent is zero and
        // the inward vector alone is projected.
        f.ViewTangent = {};
        f.ViewInward = Vec3FNormalize(Vec3FProjectOnPlane(f.Inward, ViewDir));
    } else {
        f.ViewTangent = Vec3FNormalize(Vec3FProjectOnPlane(f.Tangent, ViewDir));
        f.ViewInward = Vec3FParallel(f.Inward, ViewDir, PointTolerance)
                           ? TVector3F{}
                           : Vec3FNormalize(Vec3FProjection(Vec3FCross(ViewDir, f.Tangent), f.Inward));
    }
    return f;
}

double TPT_PlanarFace::GetArea() const { return BaseGeometry ? BaseGeometry->GetArea(false) : 0; }

int TPT_PlanarFace::GetContourCount(int c_ind) const {
    if (c_ind < 0 || c_ind >= static_cast<int>(Loops.size())) return 0;
    return static_cast<int>(Loops[c_ind].size());
}

// Indexes wrap in both directions, so callers can step past either end of a loop. The second
// modulo is needed because % keeps the sign: for 4 edges, -1 gives -1 + 4 = 3, the last edge.
TPT_WEdge* TPT_PlanarFace::GetEdge(int l_ind, int e_ind) const {
    const int nl = static_cast<int>(Loops.size());
    if (nl == 0) return nullptr;
    const TLoop& l = Loops[((l_ind % nl) + nl) % nl];
    const int ne = static_cast<int>(l.size());
    if (ne == 0) return nullptr;
    return l[((e_ind % ne) + ne) % ne];
}

// The point is the start of the first edge whatever u is; u selects just where the tangent is
// taken. The factors of vv are swapped by side so that it points into the face.
TSurfaceData TPT_PlanarFace::GetSurfaceData(double u, double) const {
    TSurfaceData sd;
    if (Loops.empty() || Loops[0].empty()) return sd;
    const TPT_WEdge* e = Loops[0][0];
    sd.pt = e->StartPoint();
    sd.n = GetNormal();
    sd.uv = e->CalcTangent(u);
    sd.vv = e->LFace == this ? Vec3FCross(sd.n, sd.uv) : Vec3FCross(sd.uv, sd.n);
    return sd;
}

// ---------------------------------------------------------------------------
// Ranges, segments, drawing, vertices
// ---------------------------------------------------------------------------

TRange3D TPT_PlanarFace::CalcRange() {
    bool first = true;
    ForEachEdge([&](TPT_WEdge& e) {
        // An edge shared with a face handled earlier in the pass has its range ready. The
        // Processed flags must therefore be reset before a new pass, or old ranges are reused.
        const TRange3D r = e.Processed ? e.rng : e.CalcRange();
        e.Processed = true;
        rng = first ? r : Range3DUnion(rng, r);
        first = false;
    });
    return rng;
}

// Edges already processed are skipped, their extent being expected in the range passed in. The
// first edge, if not processed, restarts the result and discards that range.
TRange3D TPT_PlanarFace::CalcRealRange(const TMatrix4x4D& tm, const TRange3D& range) {
    TRange3D result = range;
    const TPT_WEdge* first = Loops.empty() || Loops[0].empty() ? nullptr : Loops[0][0];
    ForEachEdge([&](TPT_WEdge& e) {
        if (e.Processed) return;
        const TRange3D r = e.CalcRealRange(tm);
        result = &e == first ? r : Range3DUnion(result, r);
    });
    return result;
}

// Edges without a projection are left out; if none has one, the default range is returned.
TRange3D TPT_PlanarFace::GetProjectedRange() const {
    TRange3D r;
    bool first = true;
    ForEachEdge([&](TPT_WEdge& e) {
        if (!e.pe) return;
        r = first ? e.pe->rng : Range3DUnion(r, e.pe->rng);
        first = false;
    });
    return r;
}

// Segment counts are settled for the whole border first, then the curves are adapted, and the
// region is tessellated once at the end, from the final curve vertices.
void TPT_PlanarFace::CalcSegments(double Tol) {
    ForEachEdge([&](TPT_WEdge& e) {
        if (!e.Processed) e.CalcSegmentCount(Tol);
    });
    bool Changed = false;
    ForEachEdge([&](TPT_WEdge& e) {
        TP_LinearGeometry* c = e.GObj;
        if (!c->Curved() || e.prSCount <= 0) return;
        // Too coarse a curve is rebuilt; a finer one keeps its vertices and is read in steps. With
        // 32 segments present and 12 wanted, 32 / 12 gives step 2, which is 16 segments and so not
        // coarser than asked.
        if (c->SCount() < e.prSCount) {
            c->BuildVertices(e.prSCount);
            c->SetVStep(1);
            Changed = true;
        } else {
            c->SetVStep(std::max(1, c->SCount() / e.prSCount));
            Changed = Changed || e.prSCount < c->SCount();
        }
    });
    if (Changed && BaseGeometry) BaseGeometry->Tessellate();
}

void TPT_PlanarFace::Draw(double Tol) const {
    if (BaseGeometry) BaseGeometry->Draw(false, true, false, Tol, false);
}

TVector3DArray TPT_PlanarFace::CalcVertices(double tlr, double min_da, double max_da) const {
    TVector3DArray out;
    for (const TLoop& l : Loops) {
        const std::size_t loopStart = out.size();
        for (std::size_t k = 0; k < l.size(); ++k) {
            const TPT_WEdge& e = *l[k];
            TVector3DArray v;
            if (e.IsCurved()) {
                v = e.GObj->CalcVertices(tlr, min_da, max_da, 0);
                // Closing a full curve by repeating its first point lets it be joined like any
                // other edge.
                if (e.GObj->Closed() && !v.empty()) v.push_back(v.front());
            } else {
                v = {e.StartPoint(), e.EndPoint()};
            }
            // A loop that runs against its curves takes each edge from its end.
            if (e.LFace != this) std::reverse(v.begin(), v.end());
            // Later edges drop their first point, which repeats the end of the edge before. A
            // square collects 2 + 1 + 1 + 1 = 5 points, and the check after the loop removes the
            // fifth because it equals the first.
            out.insert(out.end(), v.begin() + (k > 0 && !v.empty() ? 1 : 0), v.end());
        }
        if (out.size() > loopStart + 1 && Vec3DEqualTol(out.back(), out[loopStart], LengthTolerance)) out.pop_back();
    }
    return out;
}

// ---------------------------------------------------------------------------
// Per-view bookkeeping
// ---------------------------------------------------------------------------

void TPT_PlanarFace::CreateProjections() {
    // Shared edges may have received a projection from the neighbouring face; it is kept.
    ForEachEdge([&](TPT_WEdge& e) {
        if (!e.pe) e.pe = std::make_unique<TEdge2D>();
    });
}

void TPT_PlanarFace::Project(const TMatrix4x4D& tm) {
    ForEachEdge([&](TPT_WEdge& e) { e.Project(tm); });
}

// ViewDir runs away from the viewer, so a face of a solid is visible when its normal points
// against it. An edge is shown as soon as one of its faces shows it.
void TPT_PlanarFace::CalcVisibility(const TVector3D& ViewDir, bool Solid, double Tol) {
    if (Loops.empty()) return;
    const TVector3D N = Vector3FTo3D(GetNormal());
    const double c = Vec3DDot(N, ViewDir);
    auto show = [](TPT_Edge& e) {
        if (e.pe) e.pe->SetVisible();
    };
    if (std::fabs(c) >= PointTolerance) {
        if (Solid) {
            IsVisible = c < 0;
            // The edges of a back face are left untouched rather than hidden, since a visible
            // neighbour may show them.
            if (!IsVisible) return;
        } else {
            IsVisible = MeshPlacement() != nullptr || GetSolid();
        }
        ForEachEdge(show);
        return;
    }
    if (IsDegenerate) {
        ForEachEdge([&](TPT_WEdge& e) {
            // A line seen end-on projects to a point and is not shown.
            if (e.GObj->Linear() && Vec3DParallel(Vector3FTo3D(e.CalcTangent(0)), ViewDir, Tol)) return;
            show(e);
        });
        return;
    }
    // Seen edge-on: only a free outer boundary shows, up to its silhouette points.
    IsVisible = false;
    if (Loops[0].empty() || Loops[0][0]->HasTwoFaces()) return;
    for (TPT_WEdge* e : Loops[0]) {
        if (auto* conic = dynamic_cast<const TPG_ConicCurve*>(e->GObj)) {
            const TVector3F cn = conic->Normal();
            const double sweep = conic->EndAngle() - conic->StartAngle();
            if (sweep == 0) continue;
            // The silhouette points of a conic seen edge-on lie where its tangent is parallel to
            // the view, at angle a and half a turn further on.
            const double a = Vec3FAngle2Pi(conic->X_Axe(), Vec3FCross(Vector3DTo3F(ViewDir), cn), cn);
            for (double ang : {a, a + Pi}) {
                double t = (ang - conic->StartAngle()) / sweep;
                // Brings the angle into the arc's own range. For an arc from 1.5 Pi to 2.5 Pi,
                // angle 0 gives t = -1.5; adding a full turn gives t = 0.5.
                if (t - 1 > LengthTolerance) ang -= TwoPi;
                if (t < -LengthTolerance) ang += TwoPi;
                t = (ang - conic->StartAngle()) / sweep;
                if (e->pe && !e->pe->Visible) e->pe->SetVisible();
                const double s = Vec3DDot(ViewDir, Vector3FTo3D(cn));
                if (e->pe && (s < 0 || std::fabs(s) < PointTolerance)) {
                    // If the curve runs along ViewDir at the silhouette point, it goes on to the
                    // far side, so the part after t is hidden; otherwise the part before it.
                    const bool after = Vec3DSameDirection(ViewDir, Vector3FTo3D(e->CalcTangent(t)), PointTolerance);
                    e->pe->Hide(t, after, true);
                    e->Processed = true;
                }
            }
        } else {
            const TVector3D T = Vector3FTo3D(e->CalcTangent(0));
            // For a left edge, N x T points into the face, so a positive product means that the
            // face extends away behind the edge. Seen along +Y with N = +Z, the near side of a
            // square (T = +X) gives 1 and shows, the far side gives -1.
            if (Vec3DDot(Vec3DCross(N, T), ViewDir) > LengthTolerance) show(*e);
        }
    }
}

// ---------------------------------------------------------------------------
// Rays, hiding and piercing
// ---------------------------------------------------------------------------

bool TPT_PlanarFace::Borders(const TPT_Edge& Edge) const {
    auto* w = dynamic_cast<const TPT_WEdge*>(&Edge);
    return w && (w->LFace == this || w->RFace == this);
}

// Tells whether the face covers P when looking from P along R. R must be parallel to the view
// direction: P and its hit on the plane then share one projected point, and the inside test can be
// done in 2D against the projected edges.
TRaySurfaceIntersection TPT_PlanarFace::PointInFace(const TPT_Edge& Edge, const TVector3D& P, const TVector3D& R,
                                                    double t, TCrossingCount mode) const {
    TRaySurfaceIntersection R0;
    const TVector3D N = Vector3FTo3D(GetNormal());
    TVector3D I;
    if (!IntersectLinePlane(R, P, N, Vec3DScale(N, -GetDist()), I)) return R0;
    const double dist = Vec3DDistance(P, I);
    const bool touch = dist < OnFaceTolerance;
    // The plane is met by an infinite line; a hit behind P does not count unless it is within the
    // touch distance.
    if (!touch && Vec3DSameDirection(Vector3DFromTo(I, P), R, LengthTolerance)) return R0;
    if (!Edge.pe || !Edge.pe->PGeom) return R0;
    const TVector2D q = Edge.pe->PGeom->PointAtParameter2D(t);
    int count = 0;
    TVector2DArray counted;
    ForEachEdge([&](const TPT_WEdge& e) {
        if (!e.pe || !e.pe->PGeom) return;
        const T2DIntersection x = IntersectLine2DCurve(q, ParityRay, *e.pe->PGeom, false, true);
        const int n = std::min<int>(x.ICount, static_cast<int>(x.IPoints.size()));
        // Two edges meeting at a corner both report it, so crossings are compared across the whole
        // border and a shared point counts once, not twice.
        if (mode == TCrossingCount::AllEdgesTogether) {
            for (int i = 0; i < n; ++i) {
                const TVector2D& p = x.IPoints[i];
                if (Vec2DEqualTol(p, q, OnFaceTolerance)) continue;
                bool seen = false;
                for (const TVector2D& c : counted) seen = seen || Vec2DEqualTol(p, c, PointTolerance);
                if (seen) continue;
                counted.push_back(p);
                ++count;
            }
        } else if (n % 2 == 1) {
            for (int i = 0; i < n; ++i)
                if (!Vec2DEqualTol(x.IPoints[i], q, OnFaceTolerance)) ++count;
        } else {
            // An even count cannot change the parity and is added as it is; in the odd case,
            // crossings at q itself are dropped.
            count += n;
        }
    });
    // An odd number of crossings means that the point lies inside the border and outside the
    // holes.
    if (count % 2 == 1) {
        if (touch)
            R0.AddTouchPoint(0, 0);
        else
            R0.AddISPoint(dist);
    }
    return R0;
}

// Decides whether an edge touching the plane really passes behind the face. A curve must bend to
// the side away from the viewer, judged by its curvature vector; a straight edge must not lie in
// the plane.
bool TPT_PlanarFace::LeavesPlane(const TPT_Edge& Edge, double t, const TVector3D& ViewDir) const {
    const TVector3D N = Vector3FTo3D(GetNormal());
    if (Edge.GObj->Curved()) {
        const TVector3D K = Vector3FTo3D(Vec3FNormalize(Edge.GObj->CurvVectorAtParameter(t)));
        const double vn = Vec3DDot(ViewDir, N), kn = Vec3DDot(K, N);
        return (vn > LengthTolerance && kn > LengthTolerance) || (vn <= LengthTolerance && kn < -LengthTolerance);
    }
    return !Vec3FPerpendicular(Edge.CalcTangent(t), GetNormal(), PointTolerance);
}

// Tests one point per visible piece, so the edge must already be cut wherever the cover may
// change, as CutEdge does. A face does not hide edges it borders.
void TPT_PlanarFace::HideEdge(TPT_Edge& Edge, const TVector3D& ViewDir, bool IgnoreTouch) const {
    if (IsDegenerate || !IsReal || Borders(Edge) || !Edge.pe) return;
    const TVector3D R = Vec3DNegate(ViewDir);
    TEdge2D& pe = *Edge.pe;
    // Pieces are parameter pairs, taken from the end because Hide may change the list. For the
    // pair 0.4 and 1 the midpoint 0.7 is tested, and a hit hides from 0.4.
    for (int i = static_cast<int>(pe.VisibleParts.size()) - 1; i >= 1; i -= 2) {
        if (!pe.IsVisiblePart2(i - 1)) continue;
        const double a = pe.VisibleParts[i - 1];
        const double t = (a + static_cast<double>(pe.VisibleParts[i])) / 2;
        const TVector3D P = Edge.CalcVertex(t);
        const TRaySurfaceIntersection R0 = PointInFace(Edge, P, R, t, TCrossingCount::AllEdgesTogether);
        const bool hidden = R0.Intersect || (R0.Touch && !IgnoreTouch && LeavesPlane(Edge, t, ViewDir));
        if (hidden) pe.Hide(a, true, true);
    }
}

bool TPT_PlanarFace::IsEdgePointHidden(const TPT_Edge& Edge, const TVector3D& P, const TVector3D& R, double t,
                                       bool IgnoreTouch) const {
    if (IsDegenerate || !IsReal || Borders(Edge)) return false;
    const TRaySurfaceIntersection R0 = PointInFace(Edge, P, R, t, TCrossingCount::PerEdge);
    if (R0.Intersect) return true;
    // R points to the viewer, while LeavesPlane expects the direction away from him.
    return R0.Touch && !IgnoreTouch && LeavesPlane(Edge, t, Vec3DNegate(R));
}

// Works in 3D with the region's own inside test, so unlike PointInFace it needs no projections.
// The result is cleared first and receives one hit at most.
void TPT_PlanarFace::IntersectRay(TRaySurfaceIntersection& R, const TVector3D& P, const TVector3D& Dir, bool,
                                  bool) const {
    R = {};
    if (IsDegenerate || !BaseGeometry) return;
    const TVector3D N = Vector3FTo3D(GetNormal());
    TVector3D I;
    if (!IntersectLinePlane(Dir, P, N, Vec3DScale(N, -GetDist()), I)) return;
    const double dist = Vec3DDistance(P, I);
    if (dist >= OnFaceTolerance && Vec3DSameDirection(Vector3DFromTo(I, P), Dir, LengthTolerance)) return;
    if (!BaseGeometry->IsPointInside(I)) return;
    if (dist < OnFaceTolerance)
        R.AddTouchPoint(0, 0);
    else
        R.AddISPoint(dist);
}

void TPT_PlanarFace::IntersectEdge(TPT_Edge& Edge, bool HideMode) const {
    if (IsDegenerate || Edge.EType == etSeam || !Edge.pe || !BaseGeometry) return;
    const TVector3D N = Vector3FTo3D(GetNormal());
    const TVector3D P0 = Vec3DScale(N, -GetDist());
    std::vector<std::pair<double, TVector3D>> hits;
    if (Edge.GObj->Curved()) {
        T3DIntersection X;
        X.Create(0);
        IntersectPlaneCurve3D(P0, N, *Edge.GObj, X);
        for (std::size_t i = 0; i < X.IPoints.size() && i < X.Params2.size(); ++i)
            hits.emplace_back(X.Params2[i], X.IPoints[i]);
    } else {
        const TVector3D s = Edge.StartPoint(), e = Edge.EndPoint();
        TVector3D I;
        const double len = Vec3DDistance(s, e);
        // The parameter is the share of the length: a hit 4 along an edge of length 10 gives 0.4.
        // A near-zero length is skipped before the division.
        if (len > LengthTolerance && IntersectSegmentPlane(P0, N, s, e, I))
            hits.emplace_back(Vec3DDistance(s, I) / len, I);
    }
    for (const auto& [t, I] : hits) {
        if (!BaseGeometry->IsPointInside(I)) continue;
        if (!HideMode) {
            if (GetSolid()) Edge.pe->Cut(t);
        } else {
            // An edge running against the normal goes behind the face at t, so its later part is
            // hidden; otherwise its earlier part.
            Edge.pe->Hide(t, Vec3DDot(Vector3FTo3D(Edge.CalcTangent(t)), N) <= 0, false);
        }
    }
}

void TPT_PlanarFace::IntersectCurve(TP_Geometry* Geometry, int Mode, TParametricObjectList& Objects) const {
    auto* curve = dynamic_cast<TP_LinearGeometry*>(Geometry);
    if (IsDegenerate || !curve || !BaseGeometry) return;
    const TVector3D N = Vector3FTo3D(GetNormal());
    const TVector3D P0 = Vec3DScale(N, -GetDist());
    std::vector<std::pair<double, TVector3D>> hits;
    if (curve->Curved()) {
        T3DIntersection X;
        X.Create(0);
        IntersectPlaneCurve3D(P0, N, *curve, X);
        for (std::size_t i = 0; i < X.IPoints.size() && i < X.Params2.size(); ++i)
            hits.emplace_back(X.Params2[i], X.IPoints[i]);
    } else {
        const int n = curve->VertsCount();
        const double total = curve->GetLength();
        // A closed polyline also has the segment from its last vertex back to the first.
        const int last = curve->Closed() ? n - 1 : n - 2;
        double before = 0;
        for (int k = 0; k <= last && total > LengthTolerance; ++k) {
            const TVector3D a = curve->GetVertex(k), b = curve->GetVertex(k + 1);
            TVector3D I;
            // The parameter covers the whole polyline by length. With segments of 3 and 5, a hit 1
            // into the second gives (3 + 1) / 8 = 0.5.
            if (IntersectSegmentPlane(P0, N, a, b, I)) hits.emplace_back((before + Vec3DDistance(a, I)) / total, I);
            before += Vec3DDistance(a, b);
        }
    }
    TParametricLinearObject* rec = nullptr;
    for (auto& o : Objects)
        if (o->go == Geometry) rec = dynamic_cast<TParametricLinearObject*>(o.get());
    for (const auto& [t, I] : hits) {
        if (!BaseGeometry->IsPointInside(I)) continue;
        // The record is created at the first hit inside the region, so a curve that misses adds
        // nothing to Objects.
        if (!rec) {
            Objects.push_back(std::make_unique<TParametricLinearObject>(Geometry));
            rec = static_cast<TParametricLinearObject*>(Objects.back().get());
        }
        const double s = Vec3DDot(Vector3FTo3D(curve->TangentAtParameter(t)), N);
        switch (Mode) {
            case 0: rec->AddIntersectionPoint(t); break;
            // Mode 2 hides the part behind the plane, mode 6 the part on the side the normal
            // points to.
            case 2: rec->Hide(t, s <= 0); break;
            case 6: rec->Hide(t, s > 0); break;
            case 4: rec->Cut(t); break;
            default: break;
        }
    }
}

void TPT_PlanarFace::CutEdge(TPT_Edge& Edge, TPT_Face* EdgeFace, const TVector3D& ViewDir) {
    bool IgnoreTouch = false;
    auto* w = dynamic_cast<TPT_WEdge*>(&Edge);
    for (const TLoop& l : Loops)
        for (TPT_WEdge* E : l) {
            if (w && w->HasTwoFaces() && E->HasTwoFaces()) {
                TPT_Face* F1 = E->OtherFace(this);
                TPT_Face* F2 = w->OtherFace(EdgeFace);
                if (F1 == F2) {
                    // Both edges border the same third face. The cut is skipped if that face is
                    // invisible, or if this face and EdgeFace are both visible; otherwise mere
                    // contact must not hide the edge.
                    if (!F1->IsVisible || (IsVisible && EdgeFace && EdgeFace->IsVisible)) continue;
                    IgnoreTouch = true;
                }
            }
            CutEdgeProjections(Edge, *E, EdgeFace, this, ViewDir, true);
        }
    // Must follow the cuts, as HideEdge judges a whole piece by its midpoint. An invisible face
    // still cuts but hides nothing.
    if (IsVisible) HideEdge(Edge, ViewDir, IgnoreTouch);
}

// ---------------------------------------------------------------------------
// Facing and classification
// ---------------------------------------------------------------------------

bool TPT_PlanarFace::IsFacing(const TPT_Face& Other, bool, bool OtherPlaneFirst) const {
    const TVector3D N = Vector3FTo3D(GetNormal());
    const TVector3D P0 = Vec3DScale(N, -GetDist());
    // Two planes face each other when they are parallel, the normals are opposed and the other
    // plane is not behind this one. For N = +Z at z = 0, a plane at z = 2 with normal -Z passes,
    // one at z = -2 fails.
    auto faces = [&](const TVector3D& OtherP, const TVector3D& OtherN, double tol) {
        return Vec3DParallel(N, OtherN, PointTolerance) && PointPlaneDistance3D(OtherP, N, P0) >= -PointTolerance &&
               !Vec3DSameDirection(N, OtherN, tol);
    };
    if (auto* p = dynamic_cast<const TPT_PlanarFace*>(&Other)) {
        const TVector3D ON = Vector3FTo3D(p->GetNormal());
        return faces(Vec3DScale(ON, -p->GetDist()), ON, LengthTolerance);
    }
    auto* s = dynamic_cast<const TPT_RegularSurface*>(&Other);
    if (!s) return false;
    if (s->SType == stSpherical) {
        const TVector3D Z = Vector3FTo3D(s->PolarAxis());
        if (!Vec3DParallel(N, Z, PointTolerance)) return false;
        const bool along = Vec3DSameDirection(N, Z, PointTolerance);
        // The end of V0 to be checked depends on the polar axis: the start if it runs against N,
        // the end if along N.
        if (PointPlaneDistance3D(s->V0->StartPoint(), N, P0) >= -PointTolerance && !along) return true;
        return PointPlaneDistance3D(s->V0->EndPoint(), N, P0) >= -PointTolerance && along;
    }
    const TSurfaceData S0 = s->GetSurfaceData(0, 0);
    if (OtherPlaneFirst && s->IsPlanar && faces(S0.pt, Vector3FTo3D(S0.n), LengthTolerance)) return true;
    if (s->V0->GObj->Curved() && !s->V0->GObj->Planar()) return false;
    const TSurfaceData S1 = s->GetSurfaceData(0, 1);
    // The two end planes of the surface look opposite ways, hence the negated normal at the start.
    const bool facing = faces(S0.pt, Vec3DNegate(Vector3FTo3D(s->EndPlaneNormal(S0, s->V0))), LengthTolerance) ||
                        faces(S1.pt, Vector3FTo3D(s->EndPlaneNormal(S1, s->V1)), LengthTolerance);
    // A revolved surface must also sweep at least half a turn: Pi / 2 is rejected, Pi accepted.
    return facing && (s->SType != stRevolved || Pi - s->SweepAngle() < ParameterTolerance);
}

TBOIntersectionStatus TPT_PlanarFace::ClassifyFace(const TPT_Face& Other) const {
    const TVector3D N = Vector3FTo3D(GetNormal());
    const TVector3D P0 = Vec3DScale(N, -GetDist());
    // For an inward mesh face one plane cannot prove that the other face is outside, so that
    // answer becomes unknown; an undecided one, with overlapping ranges, is reported as an
    // intersection. This relies on rng being up to date.
    if (MeshPlacement() && !Outward) {
        if (!Range3DOverlap(rng, Other.rng, -PointTolerance)) return boisUnknown;
        const TBOIntersectionStatus s = ClassifyFaceToPlane(Other, P0, N, rng, false);
        if (s == boisOutside) return boisUnknown;
        return s == boisUnknown ? boisIntersect : s;
    }
    if (IsDegenerate) return Range3DOverlap(rng, Other.rng, -PointTolerance) ? boisIntersect : boisUnknown;
    const TBOIntersectionStatus s = ClassifyFaceToPlane(Other, P0, N, rng, Outward);
    return s == boisOutside && !Outward ? boisUnknown : s;
}

}  // namespace cvp
