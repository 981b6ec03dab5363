/*
 * Finds where the projections of two edges cross and cuts or hides the one that lies behind.
 * ForEachCrossing filters the pair, drops meetings that are mere joints and works out from the
 * points in space which edge is the candidate behind; the two public cutting routines differ in
 * what they do with each crossing. CutEdgeProjections only splits the intervals, whereas
 * CutVisibleEdgeProjections first checks that the front edge is an outline and then lets
 * HideBehindEdge choose the side to hide. That choice also depends on the edge that continues the
 * front face's border at a corner, which EdgeAtEnd supplies. Results are kept in the edges'
 * projections (pe), so both need one before any crossing is examined.
 */
#include "engine/brep/HiddenLineCutting.h"

#include <cmath>

#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/IntersectMath.h"

namespace cvp {

namespace {

constexpr double tau = 1e-5;
constexpr double delta = ParameterTolerance;
constexpr double eps = 1.1754943508222875e-38;  // the smallest normal single: a sign threshold
// Parameter distance within which a silhouette meets an edge; range overlap of crossings.
constexpr double SilhouetteEndTolerance = LooseTolerance;
constexpr double RangeTolerance = CoarseTolerance;

bool Par(const TVector3F& a, const TVector3F& b) { return Vec3FParallel(a, b, tau); }
bool Perp(const TVector3F& a, const TVector3F& b) { return Vec3FPerpendicular(a, b, tau); }
bool Same(const TVector3F& a, const TVector3F& b, double tol) { return Vec3FSameDirection(a, b, tol); }
double Dot(const TVector3F& a, const TVector3F& b) { return Vec3FDot(a, b); }
TVector3F Unit(const TVector3F& v) { return Vec3FNormalize(v); }
// v without its component along the unit n, made unit.
TVector3F Across(const TVector3F& v, const TVector3F& n) { return Unit(Vec3FProjectOnPlane(v, n)); }

const TPT_SEdge* AsSilhouette(const TPT_Edge& e) {
    return e.EType == etSilhouette ? dynamic_cast<const TPT_SEdge*>(&e) : nullptr;
}

// The face through which e is seen: f, or e's other face when f is hidden.
TPT_Face* SeenFace(TPT_Edge& e, TPT_Face* f) {
    // The other face is taken without testing its own IsVisible, and f itself comes back when
    // there is none, so the result is null only for a null f.
    auto* w = dynamic_cast<TPT_WEdge*>(&e);
    if (!f || f->IsVisible || !w) return f;
    TPT_Face* o = f == w->LFace ? w->RFace : (f == w->RFace ? w->LFace : nullptr);
    return o ? o : f;
}

// Length of the projection's curvature vector; an edge without a projection counts as straight.
double Kappa(const TPT_Edge& e, double t) {
    return e.pe && e.pe->PGeom ? Vec2DLength(e.pe->PGeom->CurvVectorAtParameter2D(t)) : 0;
}

TVector2D C2(const TPT_Edge& e, double t) {
    return e.pe && e.pe->PGeom ? e.pe->PGeom->CurvVectorAtParameter2D(t) : TVector2D{};
}

// True when the edge curves out of the plane with normal N. A circle lying in that plane has its
// curvature vector perpendicular to N and so does not bend in this sense, although it is curved.
bool Bends(const TPT_Edge& e, double t, const TVector3F& N) {
    return e.GObj->Curved() && !Perp(e.GObj->CurvVectorAtParameter(t), N);
}

// Turns a tangent at an end so that it points from that end into the edge: E at parameter 0, -E at
// parameter 1. Any s of delta or more is treated as the far end.
TVector3F Along(const TVector3F& E, double s) { return s < delta ? E : Vec3FNegate(E); }

// The crossings of two projections that both routines consider, with the candidate edges
// behind. Calls f(u1, u2, coincident, behind1, behind2, A1, A2) per crossing.
template <class F>
bool ForEachCrossing(TPT_Edge& e1, TPT_Edge& e2, TPT_Face*& f1, TPT_Face*& f2, const TVector3D& V, bool mark,
                     bool checkVB, T2DIntersection& I, F f) {
    if (e2.Processed || &e1 == &e2) return false;
    // Set before the remaining filters, so a marked pass does not take e2 up again even if the
    // pair is rejected below.
    if (mark) e2.Processed = true;
    if (e1.EType == etSeam || e2.EType == etSeam) return false;
    if (!e1.pe || !e2.pe || !e1.pe->PGeom || !e2.pe->PGeom || !f1 || !f2) return false;
    if (!Range2DOverlap(Range3DTo2D(e1.pe->rng), Range3DTo2D(e2.pe->rng), RangeTolerance)) return false;
    I = Intersect2DCurves(*e1.pe->PGeom, *e2.pe->PGeom);
    // Overlapping projections are given up only when e1 is curved; straight ones go on with the
    // parameters found.
    if ((I.Coincident && e1.GObj->Curved()) || (!I.Intersect && !I.Touch)) return false;
    f1 = SeenFace(e1, f1);
    f2 = SeenFace(e2, f2);
    const TVector3F V3 = Vector3DTo3F(V);
    const TPT_SEdge* s1 = AsSilhouette(e1);
    const TPT_SEdge* s2 = AsSilhouette(e2);
    bool result = false;
    const std::size_t n = std::min(I.Params1.size(), I.Params2.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double u1 = I.Params1[i], u2 = I.Params2[i];
        if (checkVB && !(e1.pe->IsVBPart(u1) && e2.pe->IsVBPart(u2))) continue;
        const TEdgeFrame A1 = f1->CalcEdgeFrame(e1, u1, V3);
        // Two silhouettes that follow one another across a common edge meet there by construction;
        // this is a joint, not one passing behind the other.
        if (s1 && s2 &&
            ((u1 < SilhouetteEndTolerance && 1 - u2 < SilhouetteEndTolerance && s1->StEdge == s2->EndEdge) ||
             (1 - u1 < SilhouetteEndTolerance && u2 < SilhouetteEndTolerance && s1->EndEdge == s2->StEdge)))
            continue;
        // Likewise a silhouette that starts or ends on the other edge at this very parameter is
        // attached to it. The mirrored test for s2 follows below.
        if (s1 && ((s1->StEdge == &e2 && std::fabs(s1->spar - u2) < SilhouetteEndTolerance) ||
                   (s1->EndEdge == &e2 && std::fabs(s1->epar - u2) < SilhouetteEndTolerance)))
            continue;
        const TEdgeFrame A2 = f2->CalcEdgeFrame(e2, u2, V3);
        if (s2 && ((s2->StEdge == &e1 && std::fabs(s2->spar - u1) < SilhouetteEndTolerance) ||
                   (s2->EndEdge == &e1 && std::fabs(s2->epar - u1) < SilhouetteEndTolerance)))
            continue;
        bool c1 = false, c2 = false, coincident = false;
        // The edges really meet in space, so neither is in front yet and both become candidates.
        // On a common face the meeting is an ordinary corner and is skipped.
        if (Vec3DEqualTol(A1.Point, A2.Point, PointTolerance)) {
            if (f1 == f2) continue;
            coincident = true;
            // A crossing at parameter 1 does not make an edge a candidate, while one at parameter
            // 0 does.
            c1 = 1 - u1 > delta;
            c2 = 1 - u2 > delta;
        } else if (Vec3DSameDirection(Vec3DProjection(V, Vector3DFromTo(A1.Point, A2.Point)), V, PointTolerance)) {
            c2 = 1 - u2 > delta;
        } else {
            c1 = 1 - u1 > delta;
        }
        // The callback stands first so that it still runs for later crossings once result is true.
        result = f(u1, u2, coincident, c1, c2, A1, A2) || result;
    }
    return result;
}

}  // namespace

bool CutEdgeProjections(TPT_Edge& e1, TPT_Edge& e2, TPT_Face* f1, TPT_Face* f2, const TVector3D& V, bool mark) {
    T2DIntersection I;
    return ForEachCrossing(e1, e2, f1, f2, V, mark, false, I,
                           [&](double u1, double u2, bool, bool c1, bool c2, const TEdgeFrame&, const TEdgeFrame&) {
                               bool cut = false;
                               auto tryCut = [&](TPT_Edge& e, double u) {
                                   // Each edge is tested alone here, unlike the checkVB filter,
                                   // which wants both edges to pass at the crossing.
                                   if (!e.pe->IsVBPart(u)) return;
                                   e.pe->Cut(u);
                                   e.pe->Intersected = true;
                                   cut = true;
                               };
                               if (c1) tryCut(e1, u1);
                               if (c2) tryCut(e2, u2);
                               return cut;
                           });
}

bool CutVisibleEdgeProjections(TPT_Edge& e1, TPT_Edge& e2, TPT_Face* f1, TPT_Face* f2, const TVector3D& V, bool mark) {
    T2DIntersection I;
    const TVector3F V3 = Vector3DTo3F(V);
    const bool e2Silhouette = e2.EType == etSilhouette;
    return ForEachCrossing(
        e1, e2, f1, f2, V, mark, true, I,
        [&](double u1, double u2, bool coincident, bool c1, bool c2, const TEdgeFrame& A1, const TEdgeFrame& A2) {
            // The front edge hides only where it is an outline of its visible face.
            auto canHide = [&](TPT_Edge& front, TPT_Face* ff, double uf, const TEdgeFrame& Af) {
                if (front.EType == etSilhouette || I.Touch) return true;
                if (!ff->IsVisible) return false;
                auto* w = dynamic_cast<TPT_WEdge*>(&front);
                if (!w || !w->HasTwoFaces()) return true;
                TPT_Face* G = w->OtherFace(ff);
                if (!G) return true;
                const TVector3F NG = G->CalcEdgeFrame(front, uf, V3).Normal;
                const double a = Dot(Af.Normal, V3), g = Dot(NG, V3);
                // Both faces turned the same way means the surface continues across the edge, so
                // it is no outline: a = -0.8 with g = -0.6 gives false, with g = 0.6 true. A face
                // seen edge-on, within tau, leaves the edge an outline.
                return !((a > tau && g > tau) || (a < -tau && g < -tau));
            };
            bool changed = false;
            if (c1 && canHide(e2, f2, u2, A2) &&
                HideBehindEdge(e1, e2, f1, f2, u1, u2, coincident, A1, A2, V3, e2Silhouette, I.Touch)) {
                changed = true;
                e1.pe->Intersected = true;
            }
            if (c2 && canHide(e1, f1, u1, A1) &&
                HideBehindEdge(e2, e1, f2, f1, u2, u1, coincident, A2, A1, V3, e2Silhouette, I.Touch)) {
                changed = true;
                e2.pe->Intersected = true;
            }
            return changed;
        });
}

// Finds the edge that carries on the border of f from the point t of e, and in tn the parameter at
// which that edge touches the point. With silhouettes allowed, one that starts or ends on e is
// found at any t and takes precedence over the neighbours in the loop; those are looked up only at
// the ends of e.
TPT_Edge* EdgeAtEnd(const TPT_Edge& e, const TPT_Face* f, double t, bool withSilhouettes, double& tn) {
    if (const TPT_SEdge* s = AsSilhouette(e)) {
        if (t < RangeTolerance) {
            tn = s->spar;
            return s->StEdge;
        }
        if (1 - t < RangeTolerance) {
            tn = s->epar;
            return s->EndEdge;
        }
        return nullptr;
    }
    auto* w = dynamic_cast<const TPT_WEdge*>(&e);
    if (withSilhouettes) {
        const TPT_Face* face = f;
        if (!f || !f->IsVisible) face = w ? (f == w->LFace ? w->RFace : w->LFace) : nullptr;
        if (!face) return nullptr;
        for (const auto& s : face->SilEdges) {
            if (std::fabs(s->spar - t) < delta && s->StEdge == &e) {
                tn = 0;
                return s.get();
            }
            if (std::fabs(s->epar - t) < delta && s->EndEdge == &e) {
                tn = 1;
                return s.get();
            }
        }
    }
    if (!w) return nullptr;
    const bool left = f == w->LFace;
    TPT_WEdge* n = nullptr;
    double p = 0;
    if (t < delta) {
        n = left ? w->LFPrev : w->RFPrev;
        // The shared corner is at parameter 1 or 0 of the neighbour according to the side on which
        // it has f. With f on the left of both, the previous edge runs into the corner, so p = 1;
        // if it has f on its right, p = 0.
        if (n) p = left ? (n->LFace == f ? 1 : 0) : (n->LFace == f ? 0 : 1);
    } else if (1 - t < delta) {
        n = left ? w->LFNext : w->RFNext;
        if (n) p = left ? (n->LFace == f ? 0 : 1) : (n->LFace == f ? 1 : 0);
    }
    // A closed edge goes on across its seam: no corner there.
    if (n && n->EType == etSeam && e.GObj->Closed()) return nullptr;
    if (n) tn = p;
    return n;
}

// Decides which part of ea, the edge behind, disappears at ua behind the face fb bordered by eb,
// and returns true if anything was hidden. Edges parallel on the screen are judged by curvature
// and continuation, others by the side of fb that ea runs into. When the edges meet in space
// (coincident), the slope of ea against fb has to be considered as well.
bool HideBehindEdge(TPT_Edge& ea, TPT_Edge& eb, TPT_Face* /*fa*/, TPT_Face* fb, double ua, double ub, bool coincident,
                    const TEdgeFrame& frameA, const TEdgeFrame& frameB, const TVector3F& V3, bool frontIsSilhouette,
                    bool touch) {
    TVector3F Na = frameA.Normal, Ta = frameA.Tangent, Ba = frameA.Inward, Ea = frameA.ViewTangent,
              Fa = frameA.ViewInward;
    const TVector3F Nb = frameB.Normal, Bb = frameB.Inward, Eb = frameB.ViewTangent, Fb = frameB.ViewInward;
    bool changed = false;
    auto Hide = [&](bool after) {
        ea.pe->Hide(ua, after, true);
        changed = true;
        return true;
    };
    auto HidePart = [&] {
        ea.pe->HidePart(ua);
        changed = true;
        return true;
    };
    // Brings ea's frame into the tangent plane of the front face. Ta comes first because Na and Ba
    // are then made perpendicular to the new Ta.
    auto inPlane = [&] {
        Ta = Across(Ta, Nb);
        Ea = Across(Ea, Nb);
        Na = Across(Na, Ta);
        Ba = Across(Ba, Ta);
        Fa = Across(Fa, V3);
    };
    // Snaps Ea to the line of Eb while keeping its own sense, then rebuilds Fa from the new Ea and
    // Ta from the new Fa; the order matters.
    auto direction = [&] {
        Ea = Unit(Vec3FProjection(Eb, Ea));
        Fa = Across(Fa, Ea);
        Ta = Across(Ta, Fa);
    };

    // An edge running along the view direction has no before and after on the screen.
    if (Par(Ta, V3)) return false;
    // True also when the front face is seen edge-on, its normal being perpendicular to the view;
    // EdgeAtEnd then considers silhouettes.
    const bool l = frontIsSilhouette || std::fabs(Dot(V3, Nb)) < tau;
    double tr = 0;
    TPT_Edge* r = EdgeAtEnd(eb, fb, ub, l, tr);
    // ea itself continues the border here, so the two are neighbours at a corner and nothing is
    // hidden.
    if (r == &ea) return false;
    TEdgeFrame n;
    if (r) n = fb->CalcEdgeFrame(*r, tr, V3);
    const TVector3F Nn = n.Normal, Bn = n.Inward, En = n.ViewTangent, Fn = n.ViewInward;
    const double ka = Kappa(ea, ua), kb = Kappa(eb, ub);
    const bool bendA = Bends(ea, ua, Na), bendB = Bends(eb, ub, Nb);
    // The edges meet and ea's face leaves fb towards the viewer, or stays level with it. With
    // V3·Nb = -1 the normal faces the viewer, so Nb·Ba = 0.5 means the face rises in front of fb.
    const bool coincidentSide =
        coincident && ((Dot(V3, Nb) > eps && Dot(Nb, Ba) < eps) || (Dot(V3, Nb) < -eps && Dot(Nb, Ba) > -eps));
    // Hides by the 2D curvature directions of ea and x agreeing.
    auto hideByCurvature = [&](const TPT_Edge& x, double tx, const TVector3F& Ex) {
        if (Vec2DSameDirection(C2(ea, ua), C2(x, tx), tau))
            Hide(Same(Ea, Ex, eps));
        else
            Hide(!Same(Ea, Ex, eps));
    };

    // With parallel view tangents the sign of Ea against Fb tells nothing, so curvatures and the
    // next edge have to decide.
    if (Par(Ea, Eb)) {
        if (l || Perp(Ta, Nb)) {
            inPlane();
            // Taken again because inPlane has changed Na; bendA still refers to the original
            // normal.
            const bool bendA2 = Bends(ea, ua, Na);
            if (r) {
                if (Vec3FLength(Fa) > delta && Dot(Fa, Fb) < delta && Dot(Fa, Fn) < delta) return false;
                if (ea.GObj->Curved()) {
                    const double O = Dot(Ta, Bb), Q = Dot(Ta, Bn);
                    // Ta runs into the face by one border edge and out of it by the other, which
                    // gives no clear side.
                    if ((O < -delta && Q > delta) || (O > delta && Q < -delta)) return false;
                    if (Bends(eb, ub, Nb)) {
                        if (kb - Kappa(ea, ua) > -delta) Hide(Dot(Ta, Bb) < -delta);
                    } else if (r->GObj->Curved()) {
                        if (Kappa(*r, tr) - Kappa(ea, ua) > -delta) Hide(Dot(Ta, Bb) < -delta);
                    } else {
                        Hide(Dot(Ta, Bb) < -delta);
                    }
                } else {
                    if (coincident) return false;
                    if (r->GObj->Curved()) {
                        const TVector3F K = r->GObj->CurvVectorAtParameter(tr);
                        if (Same(Fa, K, tau)) return false;
                        Hide(Same(Vec3FCross(Fa, Ea), Vec3FCross(Fa, En), eps));
                    } else {
                        // Hides the half of ea that lies along the next edge. For tr = 1 and En =
                        // (1, 0, 0) that edge leaves the corner along (-1, 0, 0), so Ea = (1, 0,
                        // 0) gives Hide(false), the part before ua.
                        Hide(Same(Ea, Along(En, tr), eps));
                    }
                }
            } else {
                if (Dot(Fa, Fb) < -eps || (coincident && Dot(V3, Bb) > eps)) return false;
                if (bendA2 && bendB) {
                    // Where both bend, the front edge must curve at least as strongly as ea: kb =
                    // 0.5 against ka = 0.2 hides, the reverse leaves ea alone.
                    if (kb - ka > -eps) {
                        if (!coincident)
                            HidePart();
                        else
                            Hide(Dot(Ta, Bb) < -eps);
                    }
                } else if (bendA2) {
                    HidePart();
                } else if (!bendB) {
                    Hide(Same(Ea, Along(Eb, ub), delta));
                }
            }
        } else {
            direction();
            if (r) {
                if (Dot(Fa, Fb) < -eps && tau > Pi - Vec3FAngle2Pi(Fa, Fn, V3)) return false;
                if (coincidentSide) return false;
                if (Par(Ea, En)) {
                    // The border runs straight on through the corner, so eb and r each cover one
                    // direction. Both are tested, and Hide may be called once for each.
                    if (bendA) {
                        if (bendB) {
                            if (kb - ka > -eps) hideByCurvature(eb, ub, Eb);
                        } else {
                            Hide(Same(Ea, Along(Eb, ub), eps));
                        }
                        if (Bends(*r, tr, Nn)) {
                            if (Kappa(*r, tr) - ka > -eps) hideByCurvature(*r, tr, En);
                        } else {
                            Hide(Same(Ea, Along(En, tr), eps));
                        }
                    } else if (Bends(*r, tr, Nn)) {
                        const TVector3F K = r->GObj->CurvVectorAtParameter(tr);
                        if (Same(Fa, K, tau)) return false;
                        Hide(Same(Vec3FCross(Fa, Ea), Vec3FCross(Fa, En), eps));
                    } else {
                        Hide(Same(Ea, Along(En, tr), eps));
                    }
                } else {
                    // The next edge turns away from ea, so its inward side alone tells which half
                    // runs behind the face.
                    Hide(Dot(Ea, Fn) > eps);
                }
            } else {
                if (Dot(Fa, Fb) < -eps || coincidentSide) return false;
                if (bendA && bendB) {
                    if (kb - ka > -eps) {
                        if (touch)
                            HidePart();
                        else
                            hideByCurvature(eb, ub, Eb);
                    }
                } else if (bendA) {
                    HidePart();
                } else if (!bendB) {
                    Hide(Same(Ea, Along(Eb, ub), eps));
                }
            }
        }
        return changed;
    }

    // A proper crossing on the screen.
    const double w = Dot(V3, Nb);
    if (!r) {
        // ea is clear of the face in depth, so the screen decides: Ea·Fb = 0.6 means ea runs in
        // under the face after ua, and that part is hidden.
        if (!coincident) return Hide(Dot(Ea, Fb) > eps);
        const double v = Dot(Ta, Nb);
        // ea touches fb tangentially, so its slope cannot show whether it goes behind; curvature
        // must. A straight edge on a flat face stays visible, and a curved edge goes on only if it
        // bends along the view direction.
        if (std::fabs(v) < tau) {
            inPlane();
            TVector3F K;
            const double k = fb->CalcCurvature(eb, ub, Ta, K);
            if (ea.GObj->Curved()) {
                // A curved back edge against a curved front face is left as it is.
                if (k >= delta) return false;
                const TVector3F C = Unit(ea.GObj->CurvVectorAtParameter(ua));
                if (!Same(Vec3FProjection(V3, C), V3, delta)) return false;
            } else {
                if (k < delta) return false;
                if (!Same(Vec3FProjection(Nb, K), Nb, delta)) return false;
            }
        }
        const double j = Dot(Ea, Fb);
        if (j > eps) {
            // The half over the face must also sink behind it. With w = -0.9 the normal faces the
            // viewer, so v = -0.3 takes ea away behind the face after ua; for j < 0 the signs of v
            // are reversed because the other half is meant.
            if ((w > eps && v > -eps) || (w < eps && v < -eps)) Hide(true);
        } else if (j < -eps) {
            if ((w > eps && v < eps) || (w < eps && v > -eps)) Hide(false);
        }
        return changed;
    }
    const double j = Dot(Ea, Fb), k = Dot(Ea, Fn), s = Dot(Nb, Ta);
    // At a corner both border edges must agree on the side. The depth condition is dropped when
    // the edges do not meet in space or when l holds.
    if (j > eps && k > -eps) {
        if (!coincident || l || (w > eps && s > -eps) || (w < -eps && s < -eps)) Hide(true);
    } else if (j < -eps && k < eps) {
        if (!coincident || l || (w > eps && s < eps) || (w < eps && s > eps)) Hide(false);
    } else if (coincident) {
        // Directions from the corner along both border edges, from which W, the angle of the face
        // at the corner as seen on the screen, is measured.
        const TVector3F Lb = 1 - ub < delta ? Vec3FNegate(Eb) : Eb;
        const TVector3F Ln = 1 - tr < delta ? Vec3FNegate(En) : En;
        const double W = Dot(Vec3FCross(Fb, Lb), V3) > 0 ? Vec3FAngle2Pi(Ln, Lb, V3) : Vec3FAngle2Pi(Lb, Ln, V3);
        // Only a corner wider than Pi goes on. There, when the two edges disagree, both halves of
        // ea run over the face and the slope picks the one behind: W = 3Pi/2 continues, W = Pi/2
        // returns.
        if (Pi - W > -delta) return false;
        if ((w > eps && s > -eps) || (w < -eps && s < -eps))
            Hide(true);
        else if (l || (w > eps && s < eps) || (w < eps && s > eps))
            Hide(false);
    }
    return changed;
}

}  // namespace cvp
