// The visibility of a revolved surface for one view: straight profiles through the
// arc-pair routine, curved profiles seen along the axis (parallel circles), across it
// (outline meridians joined by parallel arcs) and obliquely (the outline traced over
// parameter cells and joined into Catmull-Rom curves).
#include <algorithm>
#include <cmath>

#include "engine/brep/PT_RevolvedSurface.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_BSplineCurve.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Line.h"

namespace cvp {

namespace {

// One tolerance is used here for angles in radians, for surface parameters in 0..1 and for the
// length of visible parts.
constexpr double Eps = LengthTolerance;
// Bisection depths of the profile and side searches and of the outline refinement.
constexpr int MaxSearchDepth = 40;
constexpr int MaxRefineDepth = 12;
// |f| below which a probe is on the outline: profile search, side search, refinement.
constexpr double ProfileFacing = LooseTolerance;
constexpr double SideFacing = 0.005;
// Ends refinement early, but just for a chord that is also no wider than RefineWidth; a small
// value at the middle of a long chord proves nothing about the curve between.
constexpr double RefineFacing = 0.003;
constexpr double RefineWidth = CoarseTolerance;
// The largest parameter step between two points of a traced outline.
constexpr double RefineStep = 1.0 / 64;

// Zero comes back for an exact zero alone. The searches test |f| against their threshold first, so
// a nearly zero value is taken as a hit before its sign matters.
int SignOf(double f) { return f > 0 ? 1 : (f < 0 ? -1 : 0); }

// The searches find a crossing by a sign change, so two crossings in one span would cancel out. A
// conic is therefore cut into spans shorter than a half turn: a sweep of 1.5 Pi gives floor(1.5) +
// 1 = 2 spans of 0.75 Pi, and a sweep of exactly Pi gives 2, not 1. A spline gets one span per
// control point interval.
int ProfileSpans(const TP_LinearGeometry* c) {
    if (const auto* conic = dynamic_cast<const TPG_ConicCurve*>(c))
        return static_cast<int>(std::floor((conic->EndAngle() - conic->StartAngle()) / Pi)) + 1;
    if (const auto* spline = dynamic_cast<const TPG_BSplineCurve*>(c)) return std::max(spline->CPointsCount() - 1, 1);
    return 1;
}

void Show(TPT_Edge* e) {
    if (e && e->pe) e->pe->SetVisible();
}

}  // namespace

// Zero on the outline, and negative where the surface faces the viewer, since ViewDir points away
// from the viewer. The root searches in TraceCells and the facing test in CalcVisibility both rest
// on this sign.
double TPT_RevolvedSurface::SilhouetteAt(double u, double v, const TVector3D& ViewDir) const {
    TVector3D P;
    TVector3F N;
    Sample(u, v, P, N);
    return Vec3DDot(Vector3FTo3D(N), ViewDir);
}

// Picks one method per view direction. The parallel and perpendicular cases must come before the
// oblique one: along the axis or across it whole circles or meridians lie on the outline, and they
// are built exactly instead of being traced by sign changes.
void TPT_RevolvedSurface::CalcVisibility(const TVector3D& ViewDir, bool Solid, double) {
    SilEdges.clear();  // the previous view's silhouettes and their curves
    if (!CurvedProfile()) {
        CalcArcPairVisibility(ViewDir, Solid);
        return;
    }
    const TVector3D A = Vector3FTo3D(*FAxe);
    if (Vec3DParallel(ViewDir, A, CoarseTolerance)) {
        AxialView(ViewDir);
        return;
    }
    if (Vec3DPerpendicular(A, ViewDir, CoarseTolerance)) {
        if (V0->GObj->Planar()) {
            // SideView places the start meridian by the angle of FXAxe, which holds for a profile
            // whose plane contains that axis; hence the test on the plane's normal.
            if (Vec3FPerpendicular(V0->GObj->Normal(), *FXAxe, LengthTolerance)) SideView(ViewDir);
            IsVisible = true;
        }
        return;
    }
    int nU = 0, nV = 0;
    const auto* conic = dynamic_cast<const TPG_ConicCurve*>(V0->GObj);
    // A circular profile tries the torus routine first, and the cells are traced when it reports
    // failure. If it succeeds, nU and nV stay 0 and the decision below rests on SilEdges alone.
    if (!(conic && conic->IsCircle() && TraceTorusSilhouettes(ViewDir, Solid))) TraceCells(ViewDir, Solid, nU, nV);
    if (nU > 1 || nV > 1 || !SilEdges.empty()) {
        IsVisible = true;
    } else if (Solid) {
        // With a single cell and no silhouette the whole face is taken to look one way, so its
        // middle point answers for all of it. A solid's face turned away from the viewer is then
        // not visible.
        IsVisible = SilhouetteAt(0.5, 0.5, ViewDir) < 0;
    } else {
        IsVisible = true;
    }
}

// ---------------------------------------------------------------------------
// Axial and side views
// ---------------------------------------------------------------------------

void TPT_RevolvedSurface::ProfileSearch(const TVector3D& D, bool Mark, bool Collect, TVector3DArray& Points,
                                        TDoubleArray& Params, std::vector<bool>& Sides) {
    // On a closed profile the parameters 0 and 1 are ordinary points and must be kept. On an open
    // one they belong to the boundary circles U0 and U1, which are edges already, so a silhouette
    // there would double them.
    const bool open = !V0->GObj->Closed();
    // Works on the start meridian alone (v = 0). A hit stands for a whole parallel circle, which
    // the callers then build by rotating the point.
    auto f = [&](double u) {
        TVector3D P;
        TVector3F N;
        Sample(u, 0, P, N);
        return Vec3DDot(Vector3FTo3D(N), D);
    };
    auto found = [&](double t) {
        if (open && (t < PointTolerance || 1 - t < PointTolerance)) return;  // on U0 or U1
        const TVector3D P = V0->CalcVertex(t);
        // An end shared by two spans (or 0 and 1 of a closed profile) is found twice.
        for (const TVector3D& q : Points)
            if (Vec3DEqualTol(q, P, PointTolerance)) return;
        const TVector3D T = Vector3FTo3D(V0->CalcTangent(t));
        if (Collect) {
            // R points from the axis to P, so C runs along the parallel circle through P, and X is
            // square to both that circle and D. Comparing X with the profile's curvature vector
            // tells on which side of the circle the surface lies.
            const TVector3D R = Vec3DProjectOnPlane(P, Vector3FTo3D(*FAxe));
            const TVector3D C = Vec3DCross(Vector3FTo3D(*FAxe), Vec3DNormalize(R));
            const TVector3D X = Vec3DNormalize(Vec3DCross(C, D));
            const TVector3D K = Vector3FTo3D(V0->GObj->CurvVectorAtParameter(t));
            Points.push_back(P);
            Params.push_back(t);
            Sides.push_back(Vec3DSameDirection(Vec3DProjection(X, K), X, LengthTolerance));
        }
        if (Mark && V0->pe) {
            // If the profile still has a visible direction at t, the edge is merely split there.
            // If its tangent runs along D, the profile turns back in depth at t, and the direction
            // of T against D selects the side to hide.
            if (Vec3DLength(Vec3DProjectOnPlane(T, D)) >= PointTolerance)
                V0->pe->Cut(t);
            else
                V0->pe->Hide(t, Vec3DSameDirection(Vec3DProjection(D, T), D, LengthTolerance), true);
        }
    };
    // Bisection that carries the end values along, so each level costs one new sample. The half
    // next to the smaller |f| is tried first: with f(a) = -0.2 and f(b) = 0.6 it is [a, m], and
    // [m, b] follows if that gives nothing. Equal signs at both ends end the branch, and at most
    // one hit is reported per call.
    auto search = [&](auto&& self, double a, double b, double fa, double fb, int depth) -> bool {
        if (std::fabs(fa) < ProfileFacing) return found(a), true;
        if (std::fabs(fb) < ProfileFacing) return found(b), true;
        if (SignOf(fa) == SignOf(fb) || depth >= MaxSearchDepth) return false;
        const double m = (a + b) / 2, fm = f(m);
        if (std::fabs(fa) < std::fabs(fb))
            return self(self, a, m, fa, fm, depth + 1) || self(self, m, b, fm, fb, depth + 1);
        return self(self, m, b, fm, fb, depth + 1) || self(self, a, m, fa, fm, depth + 1);
    };
    const int k = ProfileSpans(V0->GObj);
    for (int i = 0; i < k; ++i) {
        const double a = static_cast<double>(i) / k, b = static_cast<double>(i + 1) / k;
        search(search, a, b, f(a), f(b), 0);
    }
}

// Turns each collected point into an arc of the given angle about the axis. Points must already
// stand at the start meridian of the arcs, which is why SideView turns them between calls. St and
// End may be null where an arc ends on no edge; Flip inverts the side flag for arcs on the
// opposite half.
void TPT_RevolvedSurface::AddParallelArcs(const TVector3DArray& Points, const TDoubleArray& Params,
                                          const std::vector<bool>& Sides, double Angle, TPT_Edge* St, TPT_Edge* End,
                                          bool Flip) {
    for (std::size_t k = 0; k < Points.size(); ++k) {
        auto s = std::make_unique<TPT_SEdge>(TPG_ConicCurve::ByPointRotation(Points[k], ZeroVector3D, *FAxe, Angle));
        s->fl = Sides[k] != Flip;
        s->StEdge = St;
        s->EndEdge = End;
        // Rotation keeps the profile parameter, so the arc meets both its start and its end edge
        // at the same value.
        s->spar = s->epar = Params[k];
        auto attach = [&](TPT_Edge* e) {
            auto* se = dynamic_cast<TPT_SEdge*>(e);
            if (!se) return;
            // Where the arc ends on another silhouette, that silhouette is trimmed to it: a point
            // at parameter 0.3 becomes its start, one at 0.8 its end, and 0.5 counts as a start.
            if (Params[k] < 0.5 + LengthTolerance) {
                se->spar = 0;
                se->StEdge = s.get();
            } else {
                se->epar = 1;
                se->EndEdge = s.get();
            }
        };
        attach(St);
        attach(End);
        // The links set by attach are raw pointers to this object. They survive the move, because
        // just the owning pointer changes hands.
        SilEdges.push_back(std::move(s));
    }
}

// Makes an outline meridian by rotating a copy of an edge, with its visible parts, inverted on
// request. Of may itself be a silhouette, as for the second copy in SideView. The returned pointer
// stays owned by SilEdges and is valid until the list is cleared for the next view.
TPT_SEdge* TPT_RevolvedSurface::AddMeridianCopy(const TPT_Edge& Of, double Angle, const TVector3D& SideDir, bool Invert,
                                                const TVector3D& ViewDir) {
    std::unique_ptr<TP_LinearGeometry> c;
    if (Of.GObj->Curved()) {
        c.reset(static_cast<TP_LinearGeometry*>(Of.GObj->Clone().release()));
    } else {
        c = std::make_unique<TPG_Line>(Of.StartPoint(), Of.EndPoint());
    }
    c->Rotate(Angle, *FAxe, ZeroVector3D, true);
    auto s = std::make_unique<TPT_SEdge>(std::move(c));
    if (Of.pe) s->pe->CopyVParts(*Of.pe, Invert);
    // The side flag from the middle of the first visible part.
    const TSingleArray& vp = s->pe->VisibleParts;
    // VisibleParts holds pairs of start and end. Empty pairs are skipped: with 0, 0, 0.2, 0.6 the
    // tangent is taken at 0.4. If no pair has length, the flag keeps its default.
    for (std::size_t i = 0; i + 1 < vp.size(); i += 2) {
        if (static_cast<double>(vp[i + 1]) - vp[i] <= Eps) continue;
        const TVector3D T = Vector3FTo3D(s->CalcTangent((static_cast<double>(vp[i]) + vp[i + 1]) / 2));
        const TVector3D X = Vec3DCross(T, ViewDir);
        if (Vec3DSameDirection(Vec3DProjection(X, SideDir), SideDir, LengthTolerance)) s->fl = true;
        break;
    }
    SilEdges.push_back(std::move(s));
    return SilEdges.back().get();
}

// Along the axis, a rotation changes no depth, so every meridian looks like the profile. One
// search on V0 therefore yields the circles, and V1 can take over V0's visible parts. A seam is
// neither shown nor marked.
void TPT_RevolvedSurface::AxialView(const TVector3D& ViewDir) {
    IsVisible = true;
    TVector3DArray Points;
    TDoubleArray Params;
    std::vector<bool> Sides;
    if (V0->EType == etSeam) {
        ProfileSearch(ViewDir, false, true, Points, Params, Sides);
    } else {
        // Must come before the search, which cuts and hides parts of the edge starting from the
        // fully visible state.
        Show(V0);
        ProfileSearch(ViewDir, !V0->Processed, true, Points, Params, Sides);
        if (V1->pe && V0->pe && !V1->pe->IntersectionMode) V1->pe->CopyVParts(*V0->pe, false);
    }
    AddParallelArcs(Points, Params, Sides, FAngle, V0, V1, false);
    if (Points.size() > 2) HideCoveredCircles(Points, ViewDir);
}

// Since the surface is a rotation of its profile, a circle is covered when some other profile
// point has the same distance from the axis and lies nearer to the viewer. The test thus needs the
// profile alone, and a covered circle is hidden as a whole.
void TPT_RevolvedSurface::HideCoveredCircles(const TVector3DArray& Points, const TVector3D& ViewDir) {
    const TVector3D A = Vec3DNormalize(Vector3FTo3D(*FAxe));
    auto radius = [&A](const TVector3D& p) { return PointLineDistance3D(ZeroVector3D, A, p); };
    // The profile as a fine polyline of points on it.
    const TVector3DArray prof = V0->GObj->CalcVertices(PointTolerance, MinTessellationAngle, MaxTessellationAngle, 0);
    if (prof.size() < 2 || SilEdges.size() < Points.size()) return;
    TRange3D box = Range3DFromPoint(prof.front());
    for (const TVector3D& p : prof) Range3DAddPoint(box, p);
    // A part nearer than this along the view is another part, not the circle's own
    // neighbourhood; a sample this close to the radius reaches it (a bulge's tangent).
    const double apart = LooseTolerance * Vec3DDistance({box.Xmin, box.Ymin, box.Zmin}, {box.Xmax, box.Ymax, box.Zmax});
    const double reach = 10 * PointTolerance;
    // Relies on the caller having just appended one arc per point, in the same order, so that the
    // last Points.size() silhouettes match Points one to one.
    const std::size_t first = SilEdges.size() - Points.size();
    for (std::size_t k = 0; k < Points.size(); ++k) {
        const double r = radius(Points[k]), d = Vec3DDot(Points[k], ViewDir);
        bool covered = false;
        for (std::size_t i = 0; i < prof.size() && !covered; ++i) {
            const double ra = radius(prof[i]);
            if (std::fabs(ra - r) < reach && Vec3DDot(prof[i], ViewDir) < d - apart) covered = true;
            if (i + 1 == prof.size() || covered) continue;
            const double rb = radius(prof[i + 1]);
            // Skips a segment whose ends lie on the same side of radius r, and one of nearly
            // constant radius, where the division below would blow up.
            if ((ra - r) * (rb - r) > 0 || std::fabs(rb - ra) < RoundoffTolerance) continue;
            // Linear interpolation to the radius sought: ra = 3, rb = 5 and r = 4.5 give t = 0.75.
            // A smaller dot product with ViewDir means nearer to the viewer.
            const double t = (r - ra) / (rb - ra);
            const TVector3D X = Vec3DAdd(prof[i], Vec3DScale(Vec3DAdd(prof[i + 1], Vec3DNegate(prof[i])), t));
            covered = Vec3DDot(X, ViewDir) < d - apart;
        }
        TPT_SEdge& s = *SilEdges[first + k];
        if (covered && s.pe) s.pe->Hide(0, true, true);
    }
}

// Seen across the axis, the outline meridians lie where the radius is along AxV or against it.
// Angles count from AxV about the axis: the near half is 0..Pi, the far half Pi..2 Pi, and so on.
// The face runs from a to a + F, and the branches compare both limits with multiples of Pi to see
// which outline meridians it passes and what the near part covers.
void TPT_RevolvedSurface::SideView(const TVector3D& ViewDir) {
    const TVector3F AxV = Vec3DNormalizeTo3F(Vec3DCross(Vector3FTo3D(*FAxe), ViewDir));
    const TVector3D AxD = Vector3FTo3D(AxV);
    const double alpha = Vec3FAngle2Pi(AxV, *FXAxe, *FAxe);
    const bool seam = V0->EType == etSeam;
    const double a = alpha, F = FAngle;
    Show(V0);
    TVector3DArray Points;
    TDoubleArray Params;
    std::vector<bool> Sides;
    // Turns add up, because the points are moved in place. Each later angle is relative to where
    // the last call left them.
    auto turnPoints = [&](double ang) {
        const TMatrix4x4D M = Turn(ang);
        for (TVector3D& p : Points) p = MatTransformPoint(M, p);
    };
    auto copyV = [&](TPT_WEdge* dst, const TPT_Edge& src) {
        if (dst->pe && src.pe) dst->pe->CopyVParts(*src.pe, false);
    };
    // The start meridian is on the far half, so its visible parts are judged looking outward along
    // FXAxe. The other branch, starting on the near half, looks inward instead.
    if (Pi - a <= Eps) {
        ProfileSearch(Vector3FTo3D(*FXAxe), true, true, Points, Params, Sides);
        if (TwoPi - a - F <= -Eps) {
            // The face passes 2 Pi, and its near part covers a mirrored piece of the far part.
            // With a = 1.25 Pi and F = Pi it ends at 2.25 Pi, which covers 1.75 Pi..2 Pi, so the
            // far arcs keep F - 2 * 0.25 Pi = 0.5 Pi and end free at 1.75 Pi.
            if (4 * Pi - 2 * a - F > Eps)
                AddParallelArcs(Points, Params, Sides, F - 2 * (a + F - TwoPi), V0, nullptr, false);
            TPT_SEdge* S = AddMeridianCopy(*V0, TwoPi - a, AxD, true, ViewDir);
            turnPoints(TwoPi - a);
            // The face goes on past 3 Pi and meets the opposite outline meridian too, so the near
            // arcs span a full half turn between the two copies and do not reach V1.
            if (a + F - 3 * Pi > Eps || (seam && std::fabs(a + F - 3 * Pi) < Eps)) {
                TPT_SEdge* S2 = AddMeridianCopy(*S, Pi, Vec3DNegate(AxD), false, ViewDir);
                AddParallelArcs(Points, Params, Sides, Pi, S, S2, true);
            } else {
                if (2.5 * Pi - a - F <= Eps)
                    copyV(V1, *S);
                else
                    Show(V1);
                AddParallelArcs(Points, Params, Sides, F + a - TwoPi, S, V1, true);
            }
            // The near part reaches the mirror angle of the start, 4 Pi - a, so it covers V0
            // completely. With a = 1.25 Pi and F = 1.5 Pi the end is 2.75 Pi, exactly that limit.
            if (4 * Pi - 2 * a - F <= Eps) {
                Show(V0);
                if (V0->pe) V0->pe->Hide(0, true, true);
            } else if (1.5 * Pi - a > Eps) {
                Show(V0);
            }
        } else {
            AddParallelArcs(Points, Params, Sides, F, V0, V1, false);
            if (a + F - 1.5 * Pi <= Eps)
                copyV(V1, *V0);
            else
                Show(V1);
            if (1.5 * Pi - a > Eps) Show(V0);
        }
    } else {
        ProfileSearch(Vec3DNegate(Vector3FTo3D(*FXAxe)), true, true, Points, Params, Sides);
        if (a + F - Pi <= Eps) {
            AddParallelArcs(Points, Params, Sides, F, V0, V1, false);
            if (a + F - Pi / 2 <= -Eps)
                Show(V1);
            else
                copyV(V1, *V0);
        } else {
            TPT_Edge* St0 = V0;
            if (seam) {
                // A seam is no real edge for arcs to end on. Only when it lies on the outline
                // itself (a near 0) is it copied as a silhouette, and the arcs then start from
                // that copy.
                St0 = a >= Eps ? nullptr : AddMeridianCopy(*V0, 0, Vector3FTo3D(*FXAxe), false, ViewDir);
            }
            TPT_SEdge* S1 = AddMeridianCopy(*V0, Pi - a, Vec3DNegate(AxD), false, ViewDir);
            AddParallelArcs(Points, Params, Sides, Pi - a, St0, S1, false);
            if (a + F - TwoPi <= Eps) {
                // The far part ends beyond 2 Pi - a, the mirror of the start, so a piece shows
                // past V0. With a = 0.75 Pi and F = Pi the points turn by 0.5 Pi to 1.25 Pi, and
                // arcs of 0.5 Pi lead to V1 at 1.75 Pi.
                if (2 * a + F - TwoPi > Eps) {
                    turnPoints(2 * (Pi - a));
                    AddParallelArcs(Points, Params, Sides, F - 2 * (Pi - a), nullptr, V1, false);
                    Show(V1);
                }
            } else {
                TPT_SEdge* S2 = AddMeridianCopy(*V0, TwoPi - a, AxD, false, ViewDir);
                turnPoints(TwoPi - a);
                if (seam) {
                    AddParallelArcs(Points, Params, Sides, a + F - TwoPi, S2, nullptr, false);
                } else {
                    AddParallelArcs(Points, Params, Sides, a + F - TwoPi, S2, V1, false);
                    if (a + F - 2.5 * Pi <= -Eps)
                        Show(V1);
                    else
                        copyV(V1, *V0);
                    // A face short of a full turn leaves a gap of 2 Pi - F on the near side,
                    // through which the far side shows. With a = 0.5 Pi and F = 1.75 Pi the gap is
                    // 0.25 Pi..0.5 Pi, and the mirrored arcs run from 1.5 Pi to 1.75 Pi.
                    turnPoints(-a);
                    AddParallelArcs(Points, Params, Sides, TwoPi - F, nullptr, nullptr, true);
                }
            }
        }
        if (!seam && a - Pi / 2 > Eps) Show(V0);
    }
    // AxialView reads this flag on V0 and then leaves the edge's visible parts unmarked.
    for (TPT_WEdge* e : {V0, V1, U0, U1}) e->Processed = true;
}

// ---------------------------------------------------------------------------
// Oblique view: the outline traced over parameter cells
// ---------------------------------------------------------------------------

namespace {

// A crossing found on a cell side: its parameters, point and normal, and the sample at
// the other end of the last bisection step.
struct Crossing {
    double u = 0, v = 0;
    TVector3D P, Q;
    TVector3F N;
};

}  // namespace

// Splits the parameter square into nU by nV cells and follows the zero line of SilhouetteAt
// through them, from side to side. The boundary edges are shown first, because finished curves cut
// and hide parts of them. nU and nV are returned for the caller's decision on IsVisible.
void TPT_RevolvedSurface::TraceCells(const TVector3D& ViewDir, bool Solid, int& nU, int& nV) {
    if (V0->EType != etSeam) {
        Show(V0);
        Show(V1);
    }
    if (U0->EType != etSeam) {
        Show(U0);
        Show(U1);
    }
    // As with the profile spans, each cell stays under a half turn, so that a side is unlikely to
    // hold two crossings: a full turn gives 3 cells.
    nV = static_cast<int>(std::floor(FAngle / Pi)) + 1;
    nU = ProfileSpans(V0->GObj);
    auto f = [&](double u, double v) { return SilhouetteAt(u, v, ViewDir); };

    // Side search along u (alongU, v fixed at w) or along v (u fixed at w) over [a, b].
    auto side = [&](bool alongU, double w, double a, double b, Crossing& c) {
        auto at = [&](double s, TVector3D& P, TVector3F& N) {
            if (alongU)
                Sample(s, w, P, N);
            else
                Sample(w, s, P, N);
            return Vec3DDot(Vector3FTo3D(N), ViewDir);
        };
        TVector3D Pa, Pb;
        TVector3F Na, Nb;
        double fa = at(a, Pa, Na), fb = at(b, Pb, Nb);
        for (int depth = 0; depth <= MaxSearchDepth; ++depth) {
            // Takes the better of the two ends, and does so before the sign test, so a crossing on
            // a cell corner is found although both signs may agree. The other end becomes Q, a
            // point just off the outline.
            if (std::fabs(fa) < SideFacing || std::fabs(fb) < SideFacing) {
                const bool atA = std::fabs(fa) < std::fabs(fb);
                const double s = atA ? a : b;
                c.u = alongU ? s : w;
                c.v = alongU ? w : s;
                c.P = atA ? Pa : Pb;
                c.N = atA ? Na : Nb;
                c.Q = atA ? Pb : Pa;
                return true;
            }
            if (SignOf(fa) == SignOf(fb)) return false;
            const double m = (a + b) / 2;
            TVector3D Pm;
            TVector3F Nm;
            const double fm = at(m, Pm, Nm);
            if (SignOf(fm) == SignOf(fa)) {
                a = m, fa = fm, Pa = Pm, Na = Nm;
            } else {
                b = m, fb = fm, Pb = Pm, Nb = Nm;
            }
        }
        return false;
    };

    struct Curve {
        TVector3DArray pts;
        TPT_Edge *st = nullptr, *en = nullptr;
        double spar = 0, epar = 0;
        bool dir = false, decided = false;
    } cur;

    // Just the first point of a curve can set its start edge, while the end edge follows the
    // latest point on U1 or V1. At a corner u is tested before v. The edges are updated before the
    // duplicate test, so a dropped point still counts for the end.
    auto record = [&](const Crossing& c) {
        if (cur.pts.empty()) {
            if (c.u < Eps) {
                cur.st = U0;
                cur.spar = c.v;
            } else if (c.v < Eps) {
                cur.st = V0;
                cur.spar = c.u;
            }
        }
        if (1 - c.u < Eps) {
            cur.en = U1;
            cur.epar = c.v;
        } else if (1 - c.v < Eps) {
            cur.en = V1;
            cur.epar = c.u;
        }
        if (!cur.pts.empty() && Vec3DEqualTol(cur.pts.back(), c.P, LengthTolerance)) return;
        if (!cur.pts.empty() && !cur.decided) {
            // The side is settled once, on the second distinct point: the step along the curve,
            // flattened into the tangent plane, is crossed with ViewDir and compared with the way
            // from P to Q. Later points follow the same direction and need no test.
            const TVector3D d = Vec3DProjectOnPlane(Vector3DFromTo(cur.pts.back(), c.P), Vector3FTo3D(c.N));
            const TVector3D X = Vec3DCross(ViewDir, d);
            cur.dir = Vec3DSameDirection(Vec3DProjection(X, Vector3DFromTo(c.P, c.Q)), X, LengthTolerance);
            cur.decided = true;
        }
        cur.pts.push_back(c.P);
    };

    // The direction from a boundary edge into the face: for V0 and V1 the profile plane's normal,
    // oriented by the Y axis of the U0 arc; for U0 and U1 the profile's tangent at that end.
    auto inwardAt = [&](const TPT_Edge* e) -> TVector3D {
        const auto* arc = dynamic_cast<const TPG_ConicCurve*>(U0->GObj);
        const TVector3F Y = arc ? arc->Y_Axe() : TVector3F{};
        if (e == V0) {
            const TVector3F n = V0->GObj->Normal();
            return Vector3FTo3D(Vec3FSameDirection(n, Y, LengthTolerance) ? n : Vec3FNegate(n));
        }
        if (e == V1) {
            const TVector3F n = V1->GObj->Normal();
            return Vector3FTo3D(Vec3FSameDirection(n, Y, LengthTolerance) ? Vec3FNegate(n) : n);
        }
        if (e == U0) return Vector3FTo3D(V0->CalcTangent(0));
        return Vector3FTo3D(Vec3FNegate(V0->CalcTangent(1)));
    };

    // Closes the current curve and resets it, also when fewer than two points were gathered and
    // nothing is stored. Two points give a line, more give an interpolated spline.
    auto emit = [&] {
        if (cur.pts.size() >= 2) {
            std::unique_ptr<TP_LinearGeometry> g;
            if (cur.pts.size() == 2) {
                g = std::make_unique<TPG_Line>(cur.pts[0], cur.pts[1]);
            } else {
                auto spline = TPG_BSplineCurve::InterpolationCurve(cur.pts, false, false);
                spline->ConvertToCR();
                g = std::move(spline);
            }
            auto s = std::make_unique<TPT_SEdge>(std::move(g));
            s->fl = !cur.dir;
            s->spar = cur.spar;
            s->epar = cur.epar;
            s->StEdge = cur.st;
            s->EndEdge = cur.en;
            SilEdges.push_back(std::move(s));
            for (auto [e, t] : {std::pair{cur.st, cur.spar}, std::pair{cur.en, cur.epar}}) {
                if (!e || e->EType == etSeam || e->EType == etSilhouette || !e->pe) continue;
                const TVector3D T = Vector3FTo3D(e->CalcTangent(t));
                // The face leaves the edge square to the view or towards the viewer, so it can
                // cover the edge. On a solid the part running away from the viewer beyond t is
                // hidden; on an open surface the edge is just split.
                if (Vec3DDot(ViewDir, inwardAt(e)) < LengthTolerance) {
                    if (Solid)
                        e->pe->Hide(t, Vec3DDot(ViewDir, T) > LengthTolerance, true);
                    else
                        e->pe->Cut(t);
                }
            }
        }
        cur = Curve{};
    };

    // Interior points between two crossings a and b of one curve inside [l, m] x [g, h]:
    // the crossing across the middle of the chord (searched within the chord's length of
    // it), then both halves, until consecutive points are at most RefineStep apart.
    auto refine = [&](auto&& self, const Crossing& a, const Crossing& b, double l, double m, double g, double h,
                      int depth) -> void {
        const double du = std::fabs(b.u - a.u), dv = std::fabs(b.v - a.v), w = std::max(du, dv);
        if (depth >= MaxRefineDepth || w <= RefineStep) return;
        const double um = (a.u + b.u) / 2, vm = (a.v + b.v) / 2;
        if (std::fabs(f(um, vm)) < RefineFacing && w <= RefineWidth) return;
        Crossing r;
        // Searches across the longer extent. For a = (0, 0.25) and b = (0.5, 0.375) du is larger,
        // so u is fixed at 0.25 and v is searched around 0.3125 by 0.5 each way, clipped to the
        // cell.
        const bool found = du > dv ? side(false, um, std::max(g, vm - w), std::min(h, vm + w), r)
                                   : side(true, vm, std::max(l, um - w), std::min(m, um + w), r);
        if (!found) return;
        self(self, a, r, l, m, g, h, depth + 1);
        // Recording between the two recursive calls keeps the points in order along the curve. The
        // ends a and b are recorded by the caller.
        record(r);
        self(self, r, b, l, m, g, h, depth + 1);
    };

    enum Side { sUL, sUH, sVL, sVH };
    for (int j = 0; j < nV; ++j) {
        const double vL = static_cast<double>(j) / nV, vH = static_cast<double>(j + 1) / nV;
        Crossing exitPoint;
        bool open = false;
        for (int i = 0; i < nU; ++i) {
            const double uL = static_cast<double>(i) / nU, uH = static_cast<double>(i + 1) / nU;
            auto onSide = [&](Side s, Crossing& c) {
                switch (s) {
                    case sUL: return side(false, uL, vL, vH, c);
                    case sUH: return side(false, uH, vL, vH, c);
                    case sVL: return side(true, vL, uL, uH, c);
                    default: return side(true, vH, uL, uH, c);
                }
            };
            auto traceBetween = [&](Side s1, Side s2) {
                Crossing c1, c2;
                // Both sides are searched before anything is recorded, so a failed search leaves
                // no stray point in the current curve.
                if (!onSide(s1, c1) || !onSide(s2, c2)) return;
                record(c1);
                refine(refine, c1, c2, uL, uH, vL, vH, 0);
                record(c2);
                emit();
            };
            const int s00 = SignOf(f(uL, vL)), s10 = SignOf(f(uH, vL)), s01 = SignOf(f(uL, vH)),
                      s11 = SignOf(f(uH, vH));
            // Diagonal corners agree and neighbours differ, so four sides are crossed and the
            // pairing is open. The centre decides: if it has the sign of s00, that region is
            // connected, and the curves cut off the corners (uH, vL) and (uL, vH); otherwise they
            // cut off the other two.
            if (s00 != 0 && s00 == s11 && s10 == s01 && s10 == -s00) {
                if (open) emit();
                open = false;
                if (SignOf(f((uL + uH) / 2, (vL + vH) / 2)) == s00) {
                    traceBetween(sVL, sUH);
                    traceBetween(sUL, sVH);
                } else {
                    traceBetween(sVL, sUL);
                    traceBetween(sUH, sVH);
                }
                continue;
            }
            Crossing entry;
            Side entrySide = sUL;
            bool have = false;
            // A curve leaving the previous cell through its uH side enters here through uL. Its
            // point is reused, already recorded, so both cells share it exactly.
            if (open) {
                entry = exitPoint;
                have = true;
            } else {
                for (Side s : {sUL, sVL, sVH})
                    if (onSide(s, entry)) {
                        entrySide = s;
                        have = true;
                        record(entry);
                        break;
                    }
            }
            open = false;
            if (!have) continue;
            Crossing ex;
            Side exitSide = sUH;
            bool found = false;
            // The uH side comes first, so that a curve continues into the next cell where
            // possible. An exit equal to the entry is rejected, since a crossing on a corner is
            // found from both sides that meet there.
            for (Side s : {sUH, sVH, sVL}) {
                if (s == entrySide && s != sUH) continue;
                if (onSide(s, ex) && !(std::fabs(ex.u - entry.u) < Eps && std::fabs(ex.v - entry.v) < Eps)) {
                    exitSide = s;
                    found = true;
                    break;
                }
            }
            if (!found) {
                emit();
                continue;
            }
            refine(refine, entry, ex, uL, uH, vL, vH, 0);
            record(ex);
            if (exitSide == sUH && i + 1 < nU) {
                open = true;
                exitPoint = ex;
            } else {
                emit();
            }
        }
        // A curve is carried along u within one strip of v only, so whatever is left is finished
        // before the next strip starts.
        if (open || !cur.pts.empty()) emit();
    }
}

}  // namespace cvp
