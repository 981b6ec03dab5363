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

TVector3D D3(const TVector3F& v) { return Vector3FTo3D(v); }

void ShowEdge(TPT_WEdge* e) {
    if (e && e->pe) e->pe->SetVisible();
}

}  // namespace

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
    const TVector3D AN = D3(A.Normal());
    if (Vec3DParallel(ViewDir, AN, CoarseTolerance)) {
        // Seen along the axis: the mantle shows only where it widens towards the viewer.
        IsVisible = false;
        const bool Capped = EA->HasTwoFaces();
        const bool Toward =
            Vec3DSameDirection(ViewDir, Vec3DNormalize(Vector3DFromTo(A.Center(), B.Center())), LengthTolerance);
        const double dR = Toward ? B.Radius1() - A.Radius1() : A.Radius1() - B.Radius1();
        if (alongV) {
            if (std::fabs(B.Radius1() - A.Radius1()) > LengthTolerance) {
                const TSurfaceData S = GetSurfaceData(0.5, 0.5);
                IsVisible = Capped ? Vec3DDot(D3(S.n), ViewDir) < 0 : true;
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
    const TMatrix4x4D M = MatInverse(MatFromXZ3F(A.X_Axe(), A.Normal()));
    TVector3D Dl = MatTransformVector(M, ViewDir);
    std::unique_ptr<TPG_ConicCurve> Ac, Bc;
    const TPG_ConicCurve *A1 = &A, *B1 = &B;
    if (std::fabs(g - 1) > LengthTolerance) {
        // Elliptic arcs become circles in the frame scaled by g along their X axis.
        Ac.reset(static_cast<TPG_ConicCurve*>(A.Clone().release()));
        Bc.reset(static_cast<TPG_ConicCurve*>(B.Clone().release()));
        Ac->SetRadius1(A.Radius1() * g);
        Bc->SetRadius1(B.Radius1() * g);
        A1 = Ac.get(), B1 = Bc.get();
        Dl = Vec3DNormalize({g * Dl.x, Dl.y, Dl.z});
    }
    const TVector3D W = Vector3DFromTo(A1->Center(), B1->Center());
    const TVector3D c = PointOnLine3D(B.Center(), A.Center(), AN, LengthTolerance, true)
                            ? TVector3D{0, 0, Vec3DLength(W)}
                            : MatTransformVector(M, W);
    const double rA = A1->Radius1(), rB = B1->Radius1();
    const double V = (rB - rA) * Dl.z, Q = c.z * Dl.y - c.y * Dl.z, O = c.z * Dl.x - c.x * Dl.z;
    const double sweep = A1->EndAngle() - A1->StartAngle(), a0 = A1->StartAngle();
    const double h = Vec3DDot(ViewDir, Vec3DProjection(D3(A1->Normal()), W));
    auto markFar = [&](TPT_WEdge* E, double t, const TVector3D& T) {
        if (!E->pe) return;
        if (Vec3DParallel(ViewDir, T, PointTolerance)) {
            E->pe->Hide(t, Vec3DSameDirection(ViewDir, T, PointTolerance) != Inner, true);
        } else if (!Solid) {
            E->pe->Cut(t);
        } else {
            E->pe->Hide(t, Vec3DSameDirection(ViewDir, Vec3DProjection(ViewDir, T), PointTolerance) != Inner, true);
        }
    };
    auto angleStep = [&](double theta, bool MakeEdge) {
        double t = (theta - a0) / sweep;
        if (t > 1 + LengthTolerance) {
            t = (theta - TwoPi - a0) / sweep;
            if (t < 0) return;
        } else if (t < -LengthTolerance) {
            t = (theta + TwoPi - a0) / sweep;
            if (t > 1) return;
        }
        const TVector3D T = D3(EA->CalcTangent(t));
        if (MakeEdge) {
            const TVector3D P = EA->CalcVertex(t), Qp = EB->CalcVertex(t);
            auto s = std::make_unique<TPT_SEdge>(std::make_unique<TPG_Line>(P, Qp));
            s->spar = s->epar = t;
            s->StEdge = EA;
            s->EndEdge = EB;
            const TVector3D N = Vec3DNormalize(Vec3DCross(Vector3DFromTo(P, Qp), ViewDir));
            s->fl = Vec3DSameDirection(Vec3DProjection(N, D3(A1->CurvVectorAtParameter(t))), N, LengthTolerance);
            SilEdges.push_back(std::move(s));
        }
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
    OpenA = !EA->Processed;
    OpenB = !EB->Processed;
    if (V * V - Q * Q - O * O <= 0) {
        if (std::fabs(O + V) < LengthTolerance) {
            const double t1 = 2 * std::atan(O / Q);
            angleStep(t1, true);
            angleStep(t1 + Pi, true);
        } else {
            const double s = std::sqrt(Q * Q + O * O - V * V);
            angleStep(2 * std::atan((Q + s) / (O + V)), true);
            angleStep(2 * std::atan((Q - s) / (O + V)), true);
        }
    }
    if (SilEdges.empty()) {
        const TSurfaceData S = GetSurfaceData(0.5, 0.5);
        const double d = Vec3DDot(D3(S.n), ViewDir);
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

}  // namespace cvp
