// The silhouettes of faces bounded by two parallel arcs (cylinder and cone mantles,
// frusta, flat rings) in closed form, and of torus patches by sampling the outline.
#include <algorithm>
#include <cmath>

#include "engine/brep/PT_RegularSurface.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_BSplineCurve.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Line.h"

namespace cvp {

namespace {

// Parameter step off an outline point at which the mantle's facing is read.
constexpr double FacingStep = 1e-3;

// Accepts a null edge and an edge without a pe, so callers can pass any side of the face untested.
void ShowEdge(TPT_WEdge* e) {
    if (e && e->pe) e->pe->SetVisible();
}

}  // namespace

// Solves for the angles at which the view direction touches the mantle, adds a straight silhouette
// edge at such an angle and splits the rim that lies farther from the viewer there. EA and EB are
// the two arcs, G0 and G1 the generators joining their ends; alongV tells that the arcs are U0 and
// U1, so the position along them is v instead of u. False means the shape does not fit, and it is
// returned before any edge or IsVisible has been changed.
bool TPT_RegularSurface::CalcArcPairVisibility(const TVector3D& ViewDir, bool Solid) {
    auto* ca = dynamic_cast<TPG_ConicCurve*>(V0->GObj);
    auto* cb = dynamic_cast<TPG_ConicCurve*>(V1->GObj);
    TPT_WEdge *EA = V0, *EB = V1, *G0 = U0, *G1 = U1;
    bool alongV = false;
    if (!ca || !cb) {
        ca = dynamic_cast<TPG_ConicCurve*>(U0->GObj);
        cb = dynamic_cast<TPG_ConicCurve*>(U1->GObj);
        if (!ca || !cb || U0 == U1) return false;
        EA = U0, EB = U1, G0 = V0, G1 = V1;
        alongV = true;
    }
    const TPG_ConicCurve &A = *ca, &B = *cb;
    bool Inner = false;
    // Inner marks a solid's mantle whose normal points the same way as the arc's curvature vector,
    // towards the centre, as in a bore. It swaps the hidden side of a rim in markFar.
    if (Solid) {
        const TSurfaceData S = GetSurfaceData(0, 0);
        const TVector3F K = Vec3FNormalize(A.CurvVectorAtParameter(0));
        Inner = Vec3FDot(S.n, K) > LengthTolerance && Vec3FSameDirection(Vec3FProjection(K, S.n), K, LengthTolerance);
    }
    if (!Vec3FParallel(A.Normal(), B.Normal(), LengthTolerance)) return false;
    auto markAll = [&] {
        for (TPT_WEdge* e : {EA, EB}) {
            ShowEdge(e);
            e->Processed = true;
        }
        if (G0->EType != etSeam)
            for (TPT_WEdge* e : {G0, G1}) {
                ShowEdge(e);
                e->Processed = true;
            }
    };
    const TVector3D AN = Vector3FTo3D(A.Normal());
    const bool onAxis = PointOnLine3D(B.Center(), A.Center(), AN, LengthTolerance, true);
    if (onAxis && Vec3DParallel(ViewDir, AN, CoarseTolerance)) {
        // Seen along the axis: the mantle shows only where it widens towards the viewer.
        IsVisible = false;
        // ViewDir points away from the viewer, as the facing tests here take a negative product
        // with the normal as visible.
        const bool Capped = EA->HasTwoFaces();
        const bool Toward =
            Vec3DSameDirection(ViewDir, Vec3DNormalize(Vector3DFromTo(A.Center(), B.Center())), LengthTolerance);
        // dR is the radius of the farther arc less that of the nearer one. With ViewDir running
        // from A to B and radii 2 and 5 it is 3 and a capped mantle shows; with the radii swapped
        // it is -3 and the mantle stays hidden. Without a cap the sign does not matter, only that
        // the radii differ.
        const double dR = Toward ? B.Radius1() - A.Radius1() : A.Radius1() - B.Radius1();
        if (alongV) {
            // Equal radii mean a cylinder seen end-on: IsVisible stays false and its edges are
            // neither shown nor marked as processed.
            if (std::fabs(B.Radius1() - A.Radius1()) > LengthTolerance) {
                const TSurfaceData S = GetSurfaceData(0.5, 0.5);
                IsVisible = Capped ? Vec3DDot(Vector3FTo3D(S.n), ViewDir) < 0 : true;
                if (IsVisible) markAll();
            }
        } else if (Capped ? dR > LengthTolerance : std::fabs(dR) > LengthTolerance) {
            markAll();
            IsVisible = true;
        }
        return true;
    }
    // Both arcs must be circles of one aspect ratio (a point takes the other's).
    auto ratio = [](const TPG_ConicCurve& c, double& g) {
        // A tip, with both radii zero, reports -1 and later takes the other arc's ratio; one zero
        // radius alone is a collapsed arc and is refused. Radii 4 and 2 give 0.5.
        if (c.Radius1() < LengthTolerance) {
            if (c.Radius2() >= LengthTolerance) return false;
            g = -1;
            return true;
        }
        if (c.Radius2() < LengthTolerance) return false;
        g = c.Radius2() / c.Radius1();
        return true;
    };
    double ga = 0, gb = 0;
    if (!ratio(A, ga) || !ratio(B, gb)) return false;
    if (ga < 0 && gb < 0) return false;
    if (ga < 0) ga = gb;
    if (gb < 0) gb = ga;
    if (std::fabs(ga - gb) > LengthTolerance) return false;
    const double g = ga;
    bool OpenA = false, OpenB = false;
    // M takes global vectors into arc A's frame, X along its X axis and Z along its normal, where
    // the outline equation below is written.
    const TMatrix4x4D M = MatInverse(MatFromXZ3F(A.X_Axe(), A.Normal()));
    TVector3D Dl = MatTransformVector(M, ViewDir);
    std::unique_ptr<TPG_ConicCurve> Ac, Bc;
    const TPG_ConicCurve *A1 = &A, *B1 = &B;
    if (std::fabs(g - 1) > LengthTolerance) {
        // Elliptic arcs become circles in the frame scaled by g along their X axis.
        Ac.reset(static_cast<TPG_ConicCurve*>(A.Clone().release()));
        Bc.reset(static_cast<TPG_ConicCurve*>(B.Clone().release()));
        // The radii are changed on clones because A and B are the geometry of the edges
        // themselves. Radii 4 and 2 have g = 0.5, so the first becomes 2 and the arc is a circle.
        // The view direction gets the same scaling in X.
        Ac->SetRadius1(A.Radius1() * g);
        Bc->SetRadius1(B.Radius1() * g);
        A1 = Ac.get(), B1 = Bc.get();
        Dl = Vec3DNormalize({g * Dl.x, Dl.y, Dl.z});
    }
    const TVector3D W = Vector3DFromTo(A1->Center(), B1->Center());
    const TVector3D c = onAxis ? TVector3D{0, 0, Vec3DLength(W)} : MatTransformVector(M, W);
    const double rA = A1->Radius1(), rB = B1->Radius1();
    // A generator at angle a lies on the outline when the arc's tangent, the generator and the
    // view direction are in one plane, which comes down to O cos a + Q sin a = V. For a cylinder V
    // is 0.
    const double V = (rB - rA) * Dl.z, Q = c.z * Dl.y - c.y * Dl.z, O = c.z * Dl.x - c.x * Dl.z;
    const double sweep = A1->EndAngle() - A1->StartAngle(), a0 = A1->StartAngle();
    // Positive when B lies farther from the viewer than A along the axis, negative when A does. It
    // selects the rim that the mantle can cover; near zero both rims are treated.
    const double h = Vec3DDot(ViewDir, Vec3DProjection(Vector3FTo3D(A1->Normal()), W));
    // Splits rim E at t, where T is the tangent. The second argument of Hide is true for the part
    // after t and false for the part before it. For a mantle that is not solid the rim is only
    // cut, because both its sides can be seen, except where the rim runs along the view.
    auto markFar = [&](TPT_WEdge* E, double t, const TVector3D& T) {
        if (!E->pe) return;
        if (Vec3DParallel(ViewDir, T, PointTolerance)) {
            E->pe->Hide(t, Vec3DSameDirection(ViewDir, T, PointTolerance) != Inner, true);
        } else if (!Solid) {
            E->pe->Cut(t);
        } else if (Vec3DPerpendicular(ViewDir, T, PointTolerance)) {
            // The rim runs across the view (an oblique sweep seen along its axis): the side
            // where the mantle turns away from the viewer is hidden.
            const double s = t < 0.5 ? t + FacingStep : t - FacingStep, at = E == EA ? 0 : 1;
            const TSurfaceData S = alongV ? GetSurfaceData(at, s) : GetSurfaceData(s, at);
            E->pe->Hide(t, (Vec3DDot(Vector3FTo3D(S.n), ViewDir) > 0) == (s > t), true);
        } else {
            E->pe->Hide(t, Vec3DSameDirection(ViewDir, Vec3DProjection(ViewDir, T), PointTolerance) != Inner, true);
        }
    };
    // Turns an angle into a fraction of the arc, trying one full turn less or more when it falls
    // outside, and drops it if it still misses. On a full circle starting at 0, -Pi/2 gives -0.25
    // and then 0.75; on a half circle it gives -0.5, then 1.5, and is dropped.
    auto angleStep = [&](double theta, bool MakeEdge) {
        double t = (theta - a0) / sweep;
        if (t > 1 + LengthTolerance) {
            t = (theta - TwoPi - a0) / sweep;
            if (t < 0) return;
        } else if (t < -LengthTolerance) {
            t = (theta + TwoPi - a0) / sweep;
            if (t > 1) return;
        }
        const TVector3D T = Vector3FTo3D(EA->CalcTangent(t));
        // An outline on an end generator that is a boundary edge is that edge.
        const bool onEnd = G0->EType != etSeam && (t < LengthTolerance || 1 - t < LengthTolerance);
        if (MakeEdge && !onEnd) {
            const TVector3D P = EA->CalcVertex(t), Qp = EB->CalcVertex(t);
            auto s = std::make_unique<TPT_SEdge>(std::make_unique<TPG_Line>(P, Qp));
            // A generator meets both arcs at the same fraction, so one t serves as the parameter
            // on either end edge.
            s->spar = s->epar = t;
            s->StEdge = EA;
            s->EndEdge = EB;
            // N is square to both the outline and the view; fl records whether it points to the
            // side of the arc's centre, that is, on which side of the line the mantle lies.
            const TVector3D N = Vec3DNormalize(Vec3DCross(Vector3DFromTo(P, Qp), ViewDir));
            s->fl =
                Vec3DSameDirection(Vec3DProjection(N, Vector3FTo3D(A1->CurvVectorAtParameter(t))), N, LengthTolerance);
            SilEdges.push_back(std::move(s));
        }
        // The arc is switched on as a whole before part of it is hidden, and only if it is not
        // visible yet, so the second outline adds to the split made by the first.
        if (OpenA) {
            if (EA->pe && !EA->pe->Visible) EA->pe->SetVisible();
            if (h < 0 || std::fabs(h) < PointTolerance) markFar(EA, t, T);
            EA->Processed = true;
        }
        if (OpenB) {
            if (EB->pe && !EB->pe->Visible) EB->pe->SetVisible();
            if (h > 0 || std::fabs(h) < PointTolerance) markFar(EB, t, T);
            EB->Processed = true;
        }
    };
    // With V, Q and O all zero the outline equation holds at any angle, so it cannot be solved for
    // single generators. This happens for a flat ring seen from the side, or an oblique cylinder
    // seen along its sloping axis.
    if (V * V < LengthTolerance && Q * Q < LengthTolerance && O * O < LengthTolerance) {
        // Edge-on: the mantle projects onto its larger arc, split where the view crosses it.
        const double X = Vec3FAngle2Pi(A1->X_Axe(), Vec3DNormalizeTo3F(Vec3DCross(ViewDir, AN)), A1->Normal());
        const double Y = X + Pi;
        if (rA > rB) {
            if (!EA->Processed) OpenA = true;
        } else if (!EB->Processed) {
            OpenB = true;
        }
        if (OpenA || OpenB) {
            angleStep(X, false);
            angleStep(Y, false);
        }
        TPT_WEdge* smaller = rA > rB ? EB : EA;
        if (G0->EType == etSeam) {
            // With a seam the arcs are full turns and the smaller one falls within the larger, so
            // its visible range is emptied.
            if (smaller->pe) smaller->pe->VisibleParts = {0, 0};
            smaller->Processed = true;
        } else {
            if (X < Pi && sweep < Pi) ShowEdge(OpenA ? EB : EA);
            if (!(sweep >= 2 * X || (X > Pi && 2 * (X - Pi) > sweep))) {
                const TPG_ConicCurve& arc = OpenA ? *A1 : *B1;
                TPT_WEdge* E = OpenA ? EA : EB;
                auto inside = [&](double a) {
                    return a - arc.StartAngle() > LengthTolerance && arc.EndAngle() - a > LengthTolerance;
                };
                if (E->pe && inside(2 * (X - Pi))) E->pe->Hide((2 * (X - Pi) - arc.StartAngle()) / sweep, false, true);
                if (E->pe && inside(2 * X - sweep)) E->pe->Hide((2 * X - sweep - arc.StartAngle()) / sweep, true, true);
            }
        }
        return true;
    }
    // Read once, before the steps: angleStep sets Processed at the first outline, and the second
    // must still be able to split the same arc. The lambda holds both flags by reference and sees
    // the values set here.
    OpenA = !EA->Processed;
    OpenB = !EB->Processed;
    // The equation has real solutions only if V squared does not exceed Q squared plus O squared.
    // Otherwise, as for a flat cone seen nearly along its axis, the whole mantle faces one way and
    // has no outline.
    if (V * V - Q * Q - O * O <= 0) {
        if (std::fabs(O + V) < LengthTolerance) {
            const double t1 = 2 * std::atan(O / Q);
            angleStep(t1, true);
            angleStep(t1 + Pi, true);
        } else {
            const double s = std::sqrt(Q * Q + O * O - V * V);
            // The two roots by the half-angle tangent. For a cylinder with V = 0, Q = 0 and O = 1,
            // s is 1 and the angles are Pi/2 and -Pi/2.
            angleStep(2 * std::atan((Q + s) / (O + V)), true);
            angleStep(2 * std::atan((Q - s) / (O + V)), true);
        }
    }
    // Without an outline the facing is the same over the patch, so the normal at its middle
    // decides for the whole of it. The test reads SilEdges itself, so the list must be empty when
    // the method is entered.
    if (SilEdges.empty()) {
        const TSurfaceData S = GetSurfaceData(0.5, 0.5);
        const double d = Vec3DDot(Vector3FTo3D(S.n), ViewDir);
        IsVisible = Solid ? d < 0 : std::fabs(d) > LengthTolerance;
        if (IsVisible) {
            ShowEdge(EA);
            ShowEdge(EB);
        }
    } else {
        IsVisible = true;
    }
    if (IsVisible && G0->EType != etSeam) {
        if (Solid) {
            auto seen = [&](double t) {
                // A generator of a solid shows only if both arcs are visible at the end where it
                // meets them, so this has to follow the splitting of the arcs.
                return EA->pe && EB->pe && EA->pe->IsVisiblePart(t, false) && EB->pe->IsVisiblePart(t, false);
            };
            if (seen(0)) ShowEdge(G0);
            if (seen(1)) ShowEdge(G1);
        } else {
            ShowEdge(G0);
            ShowEdge(G1);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Torus patches: the outline sampled along the path and joined into chains
// ---------------------------------------------------------------------------

namespace {

// Path samples every 2 degrees; a gap in the profile fraction from this on is filled.
constexpr int SamplesPerTurn = 180;
// Slightly above one sample step (1/180, about 0.0056), so a gap that is filled gets at least one
// extra point: 0.006 * 180 is 1.08.
constexpr double FillGap = 0.006;

// The outline points gathered for one silhouette edge. st and en are the edges it starts and ends
// on, with the parameters spar and epar; st may itself be a silhouette edge when the outline has
// turned back. orient is the side of the run on which the surface normal lies, and lastN the
// normal at the last point.
struct TorusChain {
    TVector3DArray pts;
    TPT_Edge *st = nullptr, *en = nullptr;
    double spar = 0, epar = 0;
    bool orient = false;
    TVector3F lastN;
};

}  // namespace

// Takes V0 as the profile arc and U0 as the path arc it is swept along, samples the outline as
// profile angle over path angle, then clips it to the face and joins the points into chains.
// addPoint grows a chain and closeChain turns it into a silhouette edge. False is returned before
// any edge has been changed.
bool TPT_RegularSurface::TraceTorusSilhouettes(const TVector3D& ViewDir, bool Solid) {
    const auto* P = dynamic_cast<const TPG_ConicCurve*>(V0 ? V0->GObj : nullptr);
    const auto* R = dynamic_cast<const TPG_ConicCurve*>(U0 ? U0->GObj : nullptr);
    if (!P || !R || !V1 || !U1) return false;
    // The profile must lie in the plane of the path's start through the axis.
    if (!Vec3FParallel(P->Normal(), R->Y_Axe(), PointTolerance) ||
        std::fabs(Vec3DDot(Vector3DFromTo(R->Center(), P->Center()), Vector3FTo3D(R->Y_Axe()))) > PointTolerance ||
        std::fabs(R->StartAngle()) > LengthTolerance || R->EndAngle() < LengthTolerance ||
        P->EndAngle() - P->StartAngle() < LengthTolerance)
        return false;
    const TVector3D Dl = MatTransformVector(MatInverse(MatFromXZ3F(R->X_Axe(), R->Normal())), ViewDir);
    // The slopes b and c below divide by Dl.z, so a view square to the path's axis is refused.
    if (std::fabs(Dl.z) < LengthTolerance) return false;

    // The boundary edges are switched on first, because closeChain later hides parts of them where
    // a chain ends.
    if (V0->EType != etSeam) {
        ShowEdge(V0);
        ShowEdge(V1);
    }
    if (U0->EType != etSeam) {
        ShowEdge(U0);
        ShowEdge(U1);
    }
    const double Omega = Vec3FAngle2Pi(R->X_Axe(), P->X_Axe(), Vec3FNegate(R->Y_Axe()));
    // Same tells whether the profile turns about the path's Y axis or against it, which sets the
    // sign of profile angles below. x0 is the profile angle of the outward radial direction, as a
    // fraction of a turn.
    const bool Same = Vec3FSameDirection(P->Normal(), R->Y_Axe(), PointTolerance);
    const double b = Dl.y / Dl.z, c = Dl.x / Dl.z;
    const double x0 = Vec3FAngle2Pi(P->X_Axe(), R->X_Axe(), P->Normal()) / TwoPi;

    // Samples (x, y): x the profile angle, y the path angle, both as fractions of a turn.
    // Along the path tan(profile angle from the radial direction) = b sin + c cos.
    std::vector<std::pair<double, double>> samples;
    auto addSample = [&](double y) {
        const double th = TwoPi * y;
        // The normal is square to the view where tan(phi) = -(b sin th + c cos th), phi being
        // measured from the radial direction. Seen along the axis b and c are 0, so x stays at x0,
        // the outermost circle.
        const double phi = std::atan(-(b * std::sin(th) + c * std::cos(th)));
        const double x = Same ? x0 - phi / TwoPi : x0 + phi / TwoPi;
        if (!samples.empty()) {
            const auto [xp, yp] = samples.back();
            const double dx = x - xp;
            if (std::fabs(dx) >= FillGap) {
                // Where the outline runs steeply across the path, points by the profile angle.
                const int k = static_cast<int>(std::floor(std::fabs(dx) * SamplesPerTurn));
                const double sgn = dx > 0 ? 1 : -1;
                for (int j = 1; j <= k; ++j) {
                    const double xf = xp + sgn * j / SamplesPerTurn;
                    // The same equation solved the other way: given the profile angle xf, find the
                    // path angle. If m squared exceeds b squared plus c squared, no path angle
                    // reaches it and filling stops.
                    const double m = std::tan(Same ? Omega - TwoPi * xf : Omega + TwoPi * xf);
                    if (m * m > b * b + c * c) break;
                    double r, r2;
                    // With c equal to m the quadratic loses its square term: one root has the
                    // half-angle tangent -c/b, the other goes to infinity, which is half a turn,
                    // 0.5.
                    if (std::fabs(c - m) < LengthTolerance) {
                        r = (b == 0 ? std::copysign(Pi / 2, c) : std::atan(c / b)) / -Pi;
                        r2 = 0.5;
                    } else {
                        const double s = std::sqrt(b * b + c * c - m * m);
                        r = std::atan((b + s) / (c - m)) / Pi;
                        r2 = std::atan((b - s) / (c - m)) / Pi;
                    }
                    // The arctangent yields fractions from -0.5 to 0.5; a negative one is moved up
                    // a turn, so -0.25 becomes 0.75. Of the two roots the one between the
                    // neighbouring samples is kept.
                    if (r < 0) r += 1;
                    if (r2 < 0) r2 += 1;
                    const double lo = std::min(yp, y) - LengthTolerance, hi = std::max(yp, y) + LengthTolerance;
                    if (r >= lo && r <= hi)
                        samples.emplace_back(xf, r);
                    else if (r2 >= lo && r2 <= hi)
                        samples.emplace_back(xf, r2);
                }
            }
        }
        samples.emplace_back(x, y);
    };
    const double degrees = R->EndAngle() * 180 / Pi;
    // One step is 2 degrees. A path of 91 degrees gets samples up to 90 and then one more at its
    // exact end, which boundaryRule needs to recognise the end of the face.
    const int count = static_cast<int>(std::floor(R->EndAngle() * 90 / Pi));
    for (int i = 0; i <= count; ++i) addSample(static_cast<double>(i) / SamplesPerTurn);
    if (degrees - 2.0 * count > LengthTolerance) addSample(R->EndAngle() / TwoPi);

    const double uS = P->StartAngle() / TwoPi, uE = P->EndAngle() / TwoPi, vE = R->EndAngle() / TwoPi;
    const double pSweep = P->EndAngle() - P->StartAngle();
    auto inRange = [&](double x) { return x >= uS - LengthTolerance && x <= uE + LengthTolerance; };

    TorusChain ch;
    // The face's boundary edge under (u, v) and the parameter on it.
    auto edgeUnder = [&](double u, double v, TPT_Edge*& e, double& p) {
        // Only meaningful for points on the boundary: an interior point would be answered with V1.
        // A corner goes to the U edge, as u is tested first.
        if (u < LengthTolerance) {
            e = U0, p = v;
        } else if (1 - u < LengthTolerance) {
            e = U1, p = v;
        } else {
            e = v < LengthTolerance ? V0 : V1;
            p = u;
        }
    };
    auto surfaceAt = [&](TPT_Edge* e, double p) {
        if (e == V0) return GetSurfaceData(p, 0);
        if (e == V1) return GetSurfaceData(p, 1);
        if (e == U0) return GetSurfaceData(0, p);
        return GetSurfaceData(1, p);
    };
    // The inward direction of the face across a boundary edge.
    auto inwardAt = [&](const TPT_Edge* e) -> TVector3D {
        // With Same the profile's normal points along the path, so it leads into the face at V0
        // and out of it at V1.
        if (e == V0) return Vector3FTo3D(Same ? P->Normal() : Vec3FNegate(P->Normal()));
        if (e == V1) return Vector3FTo3D(Same ? Vec3FNegate(V1->GObj->Normal()) : V1->GObj->Normal());
        if (e == U0) return Vector3FTo3D(V0->CalcTangent(0));
        return Vector3FTo3D(Vec3FNegate(V0->CalcTangent(1)));
    };
    // Ends the current chain and resets ch in any case; fewer than two points make no edge and
    // give null. The new edge is owned by SilEdges, and the returned pointer serves to link the
    // next chain to it.
    auto closeChain = [&]() -> TPT_SEdge* {
        TPT_SEdge* made = nullptr;
        const std::size_t n = ch.pts.size();
        if (n >= 2) {
            std::unique_ptr<TP_LinearGeometry> g;
            if (n == 2) {
                g = std::make_unique<TPG_Line>(ch.pts[0], ch.pts[1]);
            } else {
                TVector3D T1;
                if (ch.st && ch.st->EType == etSilhouette) {
                    // A chain that continues another takes over its end tangent; one that starts
                    // on a boundary edge uses its first chord laid into the tangent plane there.
                    T1 = Vector3FTo3D(ch.st->CalcTangent(1));
                } else {
                    const TVector3D d = Vector3DFromTo(ch.pts[0], ch.pts[1]);
                    T1 = ch.st ? Vec3DNormalize(Vec3DProjectOnPlane(d, Vector3FTo3D(surfaceAt(ch.st, ch.spar).n)))
                               : Vec3DNormalize(d);
                }
                const TVector3D T2 = Vec3DNormalize(
                    Vec3DProjectOnPlane(Vector3DFromTo(ch.pts[n - 1], ch.pts[n - 2]), Vector3FTo3D(ch.lastN)));
                auto spline = TPG_BSplineCurve::InterpolationCurve2(ch.pts, T1, T2, false, false);
                spline->ConvertToCR();
                g = std::move(spline);
            }
            auto s = std::make_unique<TPT_SEdge>(std::move(g));
            s->spar = ch.spar;
            s->epar = ch.epar;
            s->StEdge = ch.st;
            s->EndEdge = ch.en;
            s->fl = ch.orient;
            made = s.get();
            // The previous edge was closed without an end edge, since its successor did not exist
            // yet; the link is set here.
            if (ch.st && ch.st->EType == etSilhouette) static_cast<TPT_SEdge*>(ch.st)->EndEdge = made;
            SilEdges.push_back(std::move(s));
            for (auto [e, p] : {std::pair{ch.st, ch.spar}, std::pair{ch.en, ch.epar}}) {
                if (!e || e->EType == etSeam || e->EType == etSilhouette || !e->pe) continue;
                // Where the face leads away from the viewer at this edge, the edge lies in front
                // of it and stays whole. Otherwise the face can cover it, and it is split at the
                // chain's end.
                if (Vec3DDot(ViewDir, inwardAt(e)) >= LengthTolerance) continue;
                const TVector3D T = Vector3FTo3D(e->CalcTangent(p));
                if (Solid)
                    e->pe->Hide(p, Vec3DDot(ViewDir, T) > LengthTolerance, true);
                else
                    e->pe->Cut(p);
            }
        }
        ch = TorusChain{};
        return made;
    };
    auto addPoint = [&](double x, double y, bool Closing) {
        // x and y are fractions of a full turn, u and v of the face. For a profile from 90 to 270
        // degrees x = 0.5 gives u = 0.5; for a path of a quarter turn y = 0.125 gives v = 0.5.
        const double u = (TwoPi * x - P->StartAngle()) / pSweep, v = y / vE;
        const TSurfaceData S = GetSurfaceData(u, v);
        const bool wasEmpty = ch.pts.empty();
        bool Reverse = false, repeated = false;
        if (!wasEmpty) {
            const TVector3D d = Vector3DFromTo(ch.pts.back(), S.pt);
            repeated = Vec3DLength(d) < LengthTolerance;
            if (!repeated) {
                const TVector3D n = Vector3FTo3D(S.n);
                const TVector3D Y = Vec3DProjection(n, Vec3DCross(ViewDir, Vec3DNormalize(d)));
                const bool test = Vec3DSameDirection(Y, n, LengthTolerance);
                // The second point fixes the chain's orientation; a later point with the opposite
                // one means the outline has turned back. The closing point is not tested, so it
                // cannot start a new chain.
                if (ch.pts.size() == 1)
                    ch.orient = test;
                else if (!Closing)
                    Reverse = test != ch.orient;
            }
        }
        if (!Reverse && !repeated) {
            ch.pts.push_back(S.pt);
            ch.lastN = S.n;
        }
        if (!(Closing || wasEmpty || Reverse)) return;
        TPT_Edge* e = nullptr;
        double p = 0;
        edgeUnder(u, v, e, p);
        if (wasEmpty) {
            ch.st = e;
            ch.spar = p;
        }
        if (Reverse) {
            // The outline turns back: the next chain continues from this one's end.
            const TVector3D last = ch.pts.back();
            // closeChain resets ch, so the last point and the orientation are saved first. The new
            // chain starts at that point, takes the current one as its second and has the opposite
            // orientation.
            const bool orient = ch.orient;
            ch.en = nullptr;
            ch.epar = 0;
            TPT_SEdge* prev = closeChain();
            ch.pts = {last, S.pt};
            ch.lastN = S.n;
            ch.st = prev;
            ch.spar = prev ? 1 : 0;
            ch.orient = !orient;
        } else if (Closing) {
            ch.en = e;
            ch.epar = p;
            closeChain();
        }
    };

    // Moves the first pass so that the three together cover the profile range 0 to 1. A sample
    // lies within a quarter turn of x0: for x0 = 0.9 the samples span 0.65 to 1.15, fold is -1,
    // and the passes cover -0.35 to 0.15, 0.15 to 0.65 and 0.65 to 1.15.
    const double fold = x0 > 0.75 + LengthTolerance ? -1 : (x0 > 0.25 + LengthTolerance ? -0.5 : 0);
    const std::size_t last = samples.size() - 1;
    // The outline has two branches half a turn apart; the first and third pass together
    // give the branch that wraps over the profile's start.
    for (int pass = 0; pass < 3; ++pass) {
        const double shift = fold + 0.5 * pass;
        // A chain left open by the pass before is dropped here.
        ch = TorusChain{};
        auto X = [&](std::size_t i) { return samples[i].first + shift; };
        // Handles a sample at which a chain may start or end: on the path's start or end, on a
        // profile limit, or next to a crossing of one. Inside is true for a sample within the
        // profile while no chain is open. The order matters, as the path's ends take precedence
        // over the profile limits.
        auto boundaryRule = [&](std::size_t i, bool Inside) {
            const double x = X(i), y = samples[i].second;
            if (std::fabs(y) < LengthTolerance && inRange(x)) {
                addPoint(x, y, false);
                return;
            }
            if (std::fabs(y - vE) < LengthTolerance && inRange(x)) {
                addPoint(x, y, true);
                return;
            }
            for (double side : {uS, uE}) {
                if (std::fabs(x - side) >= LengthTolerance) continue;
                // On a profile limit an open chain ends, an empty one starts, and one with a
                // single point is dropped, since it has no length worth an edge.
                if (Inside || ch.pts.empty())
                    addPoint(side, y, false);
                else if (ch.pts.size() == 1)
                    ch = TorusChain{};
                else
                    addPoint(side, y, true);
                return;
            }
            if (i == 0 || (ch.pts.empty() && !Inside)) return;
            const double xi = Inside ? x : X(i - 1), xo = Inside ? X(i - 1) : x;
            double q;
            if (xo < uS)
                q = uS;
            else if (xo > uE)
                q = uE;
            else
                return;
            // When the last inside point already sits on the limit, the computed crossing replaces
            // it, which avoids two nearly equal points at the chain's end.
            if (std::fabs(xi - q) < LengthTolerance && !ch.pts.empty()) {
                ch.pts.pop_back();
                if (ch.pts.empty()) {
                    ch = TorusChain{};
                    return;
                }
            }
            const double x1 = X(i - 1), y1 = samples[i - 1].second;
            // The crossing is interpolated linearly between the two samples: from x 0.48 to 0.52
            // and y 0.10 to 0.11, the limit 0.5 gives 0.105. addPoint then evaluates the surface
            // there, so the point lies on the torus.
            const double yq = y1 + (q - x1) * (y - y1) / (x - x1);
            addPoint(q, yq, !Inside);
            if (Inside && std::fabs(x - q) >= LengthTolerance) addPoint(x, y, i == last);
        };
        for (std::size_t i = 0; i <= last; ++i) {
            const double x = X(i);
            // Strictly inside with a chain open the sample is just appended, and the last one
            // closes the chain. Other samples, apart from the very first, go through boundaryRule.
            if (x > uS && x < uE) {
                if (!ch.pts.empty())
                    addPoint(x, samples[i].second, i == last);
                else if (i == 0)
                    addPoint(x, samples[i].second, false);
                else
                    boundaryRule(i, true);
            } else {
                boundaryRule(i, false);
            }
        }
    }
    // CalcArcPairVisibility reads this mark and does not split such an arc again. Seams are left
    // unmarked.
    if (V0->EType != etSeam) V0->Processed = V1->Processed = true;
    if (U0->EType != etSeam) U0->Processed = U1->Processed = true;
    return true;
}

}  // namespace cvp
