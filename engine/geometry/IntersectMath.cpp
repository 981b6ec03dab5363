#include "engine/geometry/IntersectMath.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/foundation/EquationSolvers.h"
#include "engine/foundation/UPolynomial.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorOperators.h"
#include "engine/geometry/GeometryOwner.h"
#include "engine/geometry/P_ComplexLinearGeometry.h"
#include "engine/geometry/PG_2DCurve.h"
#include "engine/geometry/PG_BSplineCurve.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/PG_Polyline.h"
#include "engine/geometry/PG_2DLine.h"
#include "engine/geometry/PG_2DPolyline.h"
#include "engine/geometry/PG_2DSpline.h"

namespace cvp {
namespace {

bool HasNaN(const TVector3D& V) { return std::isnan(V.x) || std::isnan(V.y) || std::isnan(V.z); }

// The eight corners in the visiting order of the box tests.
std::array<TVector3D, 8> BoxCorners(const TRange3D& R) {
    return {{{R.Xmin, R.Ymin, R.Zmin},
             {R.Xmin, R.Ymin, R.Zmax},
             {R.Xmin, R.Ymax, R.Zmin},
             {R.Xmin, R.Ymax, R.Zmax},
             {R.Xmax, R.Ymin, R.Zmin},
             {R.Xmax, R.Ymin, R.Zmax},
             {R.Xmax, R.Ymax, R.Zmin},
             {R.Xmax, R.Ymax, R.Zmax}}};
}

// |(|A - I| + |B - I|) - |A - B||: how far I lies off the segment AB.
double SegmentExcess(const TVector3D& A, const TVector3D& B, const TVector3D& I) {
    return std::fabs(Vec3DDistance(A, I) + Vec3DDistance(B, I) - Vec3DDistance(A, B));
}

}  // namespace

bool IntersectLines3D(const TVector3D& P1, const TVector3D& D1, const TVector3D& P2, const TVector3D& D2, TVector3D& I,
                      bool Lines) {
    if (Vec3DEqualTol(P1, P2, LengthTolerance)) {
        if (Vec3DParallel(D1, D2, LengthTolerance)) return false;
        I = P1;
        return true;
    }
    const TVector3D C = Vec3DCross(D1, D2);
    if (Vec3DIsZeroTol(C, LengthTolerance)) return false;
    const TVector3D W = P2 - P1;
    if (std::fabs(Vec3DDot(C, W)) > LooseTolerance) return false;
    const double t = Vec3DDot(Vec3DCross(W, D2), C) / Vec3DDot(C, C);
    if (!Lines && t < -LengthTolerance) return false;
    I = Vec3DAdd(P1, Vec3DScale(D1, t));
    if (Lines) return true;
    return Vec3DSameDirection(Vec3DNormalize(I - P2), D2, PointTolerance);
}

bool IntersectSegmentLine3D(const TVector3D& A1, const TVector3D& A2, const TVector3D& D2, const TVector3D& P2,
                            TVector3D& I, bool Lines) {
    if (!IntersectLines3D(A1, Vec3DNormalize(A2 - A1), P2, D2, I, Lines)) return false;
    return SegmentExcess(A1, A2, I) < LengthTolerance;
}

bool IntersectLinePlane(const TVector3D& D, const TVector3D& Q, const TVector3D& N, const TVector3D& P0, TVector3D& I) {
    const double den = Vec3DDot(D, N);
    if (std::fabs(den) < LengthTolerance) return false;
    I = Vec3DAdd(Q, Vec3DScale(D, Vec3DDot(N, P0 - Q) / den));
    return !HasNaN(I);
}

bool IntersectLinePlaneND(const TVector3D& D, const TVector3D& Q, const TVector3D& N, double d, TVector3D& I) {
    const double den = Vec3DDot(D, N);
    if (std::fabs(den) < LengthTolerance) return false;
    const TVector3D X0 = Vec3DScale(N, -d);
    I = Vec3DAdd(Q, Vec3DScale(D, Vec3DDot(N, X0 - Q) / den));
    return !HasNaN(I);
}

bool IntersectLinePlaneEq(const TPlane& Plane, const TVector3D& Q, const TVector3D& D, TVector3D& I) {
    const TVector3D N{Plane.a, Plane.b, Plane.c};
    const double den = Vec3DDot(N, D);
    if (std::fabs(den) < LengthTolerance) return false;
    const TVector3D X0{-Plane.a * Plane.d, -Plane.b * Plane.d, -Plane.c * Plane.d};
    I = Vec3DAdd(Q, Vec3DScale(D, Vec3DDot(N, X0 - Q) / den));
    return true;
}

bool IntersectLinePlane3F(const TVector3F& D, const TVector3F& Q, const TVector3F& N, const TVector3F& P0,
                          TVector3F& I) {
    const double den = Vec3FDot(D, N);
    if (std::fabs(den) < LengthTolerance) return false;
    const TVector3F W = Vector3FFromTo(Q, P0);  // single precision, as stored
    const TVector3F S = Vec3FScale(D, Vec3FDot(N, W) / den);
    I = Vec3FAdd(Q, S);
    return !(std::isnan(I.x) || std::isnan(I.y) || std::isnan(I.z));
}

bool IntersectPlanes(const TVector3D& N1, const TVector3D& N2, double d1, double d2, TVector3D& Dir, TVector3D& P) {
    Dir = Vec3DCross(N1, N2);
    const double len2 = Vec3DDot(Dir, Dir);
    if (len2 < LengthTolerance) return false;
    Dir = Vec3DScale(Dir, 1 / std::sqrt(len2));
    const double ax = std::fabs(N1.x), ay = std::fabs(N1.y), az = std::fabs(N1.z);
    if (ax >= ay && ax >= az) {
        const double g = N2.x / N1.x, h = N2.y - g * N1.y, l = N2.z - g * N1.z, r = d2 - g * d1;
        double y, z;
        if (h * l < 0) {
            y = r / (l - h);
            z = -y;
        } else {
            y = -r / (l + h);
            z = y;
        }
        P = {-(y * N1.y + z * N1.z + d1) / N1.x, y, z};
    } else if (ay >= az) {
        const double g = N2.y / N1.y, h = N2.x - g * N1.x, l = N2.z - g * N1.z, r = d2 - g * d1;
        double x, z;
        if (h * l < 0) {
            x = r / (l - h);
            z = -x;
        } else {
            x = -r / (l + h);
            z = x;
        }
        P = {x, -(x * N1.x + z * N1.z + d1) / N1.y, z};
    } else {
        const double g = N2.z / N1.z, h = N2.x - g * N1.x, l = N2.y - g * N1.y, r = d2 - g * d1;
        double x, y;
        if (h * l < 0) {
            y = r / (h - l);
            x = -y;
        } else {
            x = -r / (h + l);
            y = x;
        }
        P = {x, y, -(y * N1.y + x * N1.x + d1) / N1.z};
    }
    return true;
}

bool IntersectPlanesPointNormal(const TVector3D& N1, const TVector3D& N2, const TVector3D& P1, const TVector3D& P2,
                                TVector3D& Dir, TVector3D& P) {
    return IntersectPlanes(N1, N2, -Vec3DDot(P1, N1), -Vec3DDot(P2, N2), Dir, P);
}

bool IntersectSegmentPlane(const TVector3D& P0, const TVector3D& N, const TVector3D& A, const TVector3D& B,
                           TVector3D& I) {
    if (!IntersectLinePlane(Vec3DNormalize(B - A), A, N, P0, I)) return false;
    return SegmentExcess(A, B, I) <= LengthTolerance;
}

T3DIntersection IntersectSegments3D(const TVector3D& A1, const TVector3D& A2, const TVector3D& B1,
                                    const TVector3D& B2) {
    T3DIntersection r;
    r.Create(0);
    if (Vec3DEqualTol(A1, B1, LengthTolerance)) {
        r.Add(0, 0, A1, true);
        return r;
    }
    if (Vec3DEqualTol(A1, B2, LengthTolerance)) {
        r.Add(0, 1, A1, true);
        return r;
    }
    if (Vec3DEqualTol(A2, B1, LengthTolerance)) {
        r.Add(1, 0, A2, true);
        return r;
    }
    if (Vec3DEqualTol(A2, B2, LengthTolerance)) {
        r.Add(1, 1, A2, true);
        return r;
    }
    const TVector3D U = A2 - A1, V = B2 - B1, C = Vec3DCross(U, V);
    const double cc = Vec3DDot(C, C);
    if (std::fabs(cc) <= LengthTolerance) {
        const double L = Vec3DDistance(A1, A2);
        const double a1b1 = Vec3DDistance(A1, B1), a2b1 = Vec3DDistance(A2, B1);
        const double a1b2 = Vec3DDistance(A1, B2), a2b2 = Vec3DDistance(A2, B2);
        const double b1b2 = Vec3DDistance(B1, B2);
        if (std::fabs(a1b1 + a2b1 - L) < LengthTolerance) {
            r.Coincident = true;
            r.Add(a1b1 / L, 0, B1, true);
            if (std::fabs(a1b2 + a2b2 - L) < LengthTolerance)
                r.Add(a1b2 / L, 1, B2, true);
            else if (a1b2 > a2b2)
                r.Add(1, a2b1 / b1b2, A2, true);
            else
                r.Add(0, a1b1 / b1b2, A1, true);
        } else if (std::fabs(a1b2 + a2b2 - L) < LengthTolerance) {
            r.Coincident = true;
            r.Add(a1b2 / L, 1, B2, true);
            if (a1b1 > a2b1)
                r.Add(1, a2b1 / b1b2, A2, true);
            else
                r.Add(0, a1b1 / b1b2, A1, true);
        } else if (std::fabs(a1b2 + a1b1 - b1b2) < LengthTolerance) {
            r.Coincident = true;
            r.Add(0, a1b1 / b1b2, A1, true);
            r.Add(1, a2b1 / b1b2, A2, true);
        }
        return r;
    }
    const TVector3D W = B1 - A1;
    const double t = Vec3DDot(Vec3DCross(W, V), C) / cc;
    const double s = Vec3DDot(Vec3DCross(W, U), C) / cc;
    if (t >= 0 && t <= 1 && s >= 0 && s <= 1) r.Add(t, s, Vec3DAdd(A1, Vec3DScale(U, t)), true);
    return r;
}

bool BilinearPatchParams(const TVector3D& P, const TVector3D& C0, const TVector3D& C1, const TVector3D& C2,
                         const TVector3D& C3, double& u, double& v) {
    const TVector3D corners[4] = {C0, C1, C2, C3};
    const double cu[4] = {0, 1, 1, 0}, cv[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i)
        if (Vec3DEqualTol(P, corners[i], PointTolerance)) {
            u = cu[i];
            v = cv[i];
            return true;
        }
    enum { None, RotA, RotB } rotation = None;
    TVector3D O = C0, X = C1, XY = C2, Y = C3;
    if (Vec3DLength(C1 - C0) < LengthTolerance) {
        if (Vec3DLength(C3 - C0) < LengthTolerance) return false;
        O = C3, X = C0, XY = C1, Y = C2;
        rotation = RotA;
    } else if (Vec3DLength(C3 - C0) < LengthTolerance) {
        O = C1, X = C2, XY = C3, Y = C0;
        rotation = RotB;
    }
    const TVector3D E1 = X - O, E2 = Y - O, W = P - O;
    const TVector3D E12 = Vec3DCross(E1, E2);
    if (Vec3DLength(E12) < LengthTolerance) return false;
    const TVector3D Nn = Vec3DNormalize(E12);
    const TVector3D T1 = Vec3DCross(Nn, E2);
    const double den = Vec3DDot(E1, T1);
    const double a = Vec3DDot(W, T1) / den;
    if (a < -LengthTolerance) return false;
    const double b = Vec3DDot(Nn, Vec3DCross(W, E1)) / den;
    if (b < -LengthTolerance) return false;
    if (a + b > 1) {
        const TVector3D F1 = Y - XY, F2 = X - XY, T3 = Vec3DCross(Nn, F2);
        const double den2 = Vec3DDot(F1, T3);
        if (std::fabs(den2) < LengthTolerance) return false;
        const TVector3D W2 = P - XY;
        if (Vec3DDot(W2, T3) / den2 < -LengthTolerance) return false;
        if (Vec3DDot(Nn, Vec3DCross(W2, F1)) / den2 < -LengthTolerance) return false;
    }
    // G = R*E1 + Q*E2 by Cramer's rule on the dominant coordinate plane of E1 x E2.
    const TVector3D G = XY - O;
    double R, Q;
    const double nx = std::fabs(E12.x), ny = std::fabs(E12.y), nz = std::fabs(E12.z);
    if (nx >= ny && nx >= nz) {
        R = (G.y * E2.z - G.z * E2.y) / E12.x;
        Q = (E1.y * G.z - E1.z * G.y) / E12.x;
    } else if (ny >= nz) {
        R = (G.z * E2.x - G.x * E2.z) / E12.y;
        Q = (E1.z * G.x - E1.x * G.z) / E12.y;
    } else {
        R = (G.x * E2.y - G.y * E2.x) / E12.z;
        Q = (E1.x * G.y - E1.y * G.x) / E12.z;
    }
    double uu, vv;
    if (std::fabs(R - 1) < LengthTolerance) {
        uu = a;
        vv = std::fabs(Q - 1) < LengthTolerance ? b : b / (uu * (Q - 1) + 1);
    } else if (std::fabs(Q - 1) < LengthTolerance) {
        vv = b;
        uu = a / (vv * (R - 1) + 1);
    } else {
        const TVector roots = QuadraticRoots({a, a * (Q - 1) - b * (R - 1) - 1, 1 - Q});
        if (roots.empty()) return false;
        const double r0 = roots[0];
        uu = (r0 >= 0 && r0 <= 1) ? r0 : a / (r0 * (1 - Q));
        vv = b / (uu * (Q - 1) + 1);
    }
    u = uu;
    v = vv;
    if (!(uu > -LengthTolerance && 1 - uu > -LengthTolerance && vv > -LengthTolerance && 1 - vv > -LengthTolerance))
        return false;
    if (rotation == RotA) {
        u = vv;
        v = 1 - uu;
    } else if (rotation == RotB) {
        u = 1 - vv;
        v = uu;
    }
    return true;
}

int PlaneRangeSide(const TVector3D& P0, const TVector3D& N, const TRange3D& Range, double Tol) {
    int state = 0;
    for (const TVector3D& K : BoxCorners(Range)) {
        const double s = PointPlaneDistance3D(K, N, P0);
        if (s > Tol)
            state = state == BoxSideInside ? BoxSideIntersect : BoxSideOutside;
        else if (s < -Tol)
            state = state == BoxSideOutside ? BoxSideIntersect : BoxSideInside;
        else
            state = BoxSideIntersect;
        if (state == BoxSideIntersect) break;
    }
    return state;
}

int Range3DCylinderSide(const TRange3D& Range, const TVector3D& L, const TVector3D& D, double R, double Tol) {
    int first = 0;
    for (const TVector3D& K : BoxCorners(Range)) {
        const int side = PointLineDistance3D(L, D, K) - R > Tol ? BoxSideOutside : BoxSideInside;
        if (first == 0)
            first = side;
        else if (side != first)
            return BoxSideIntersect;
    }
    return first;
}

// --- planar curve algebra ---------------------------------------------------------------

namespace {

TVector ImplicitOf(double r1, double r2, const TVector2D& c, const TVector2D& xa, const TVector2D& ya) {
    const TVector2D a{xa.x / r1, xa.y / r1}, b{ya.x / r2, ya.y / r2};
    const double m11 = a.x * a.x + b.x * b.x, m12 = a.x * a.y + b.x * b.y, m22 = a.y * a.y + b.y * b.y;
    const TVector2D w{m11 * c.x + m12 * c.y, m12 * c.x + m22 * c.y};
    return {w.x * c.x + w.y * c.y - 1, -2 * w.x, -2 * w.y, m11, 2 * m12, m22};
}

// Power-basis coefficients c0..c3 of a cubic span.
struct TCubic2D {
    TVector2D c[4];
    TCubic2D(const TVector2D& P0, const TVector2D& P1, const TVector2D& P2, const TVector2D& P3) {
        for (int i = 0; i < 2; ++i) {
            c[3][i] = -P0[i] + 3 * P1[i] - 3 * P2[i] + P3[i];
            c[2][i] = 3 * P0[i] - 6 * P1[i] + 3 * P2[i];
            c[1][i] = -3 * P0[i] + 3 * P1[i];
            c[0][i] = P0[i];
        }
    }
};

TVector2D Lerp(const TVector2D& A, const TVector2D& B, double t) {
    return {A.x + (B.x - A.x) * t, A.y + (B.y - A.y) * t};
}

// De Casteljau's construction.
TVector2D BezierPoint(const TVector2D& P0, const TVector2D& P1, const TVector2D& P2, const TVector2D& P3, double t) {
    const TVector2D a = Lerp(P0, P1, t), b = Lerp(P1, P2, t), c = Lerp(P2, P3, t);
    const TVector2D d = Lerp(a, b, t), e = Lerp(b, c, t);
    return Lerp(d, e, t);
}

// Roots from the closed forms come to the ends of [0, 1] with rounding; they count.
constexpr double SpanSlack = RoundingSlack;
bool InSpan(double& t) {
    if (!(t >= -SpanSlack && t <= 1 + SpanSlack)) return false;
    t = std::clamp(t, 0.0, 1.0);
    return true;
}

using TPoly = std::vector<double>;

TPoly PolyMul(const TPoly& A, const TPoly& B) {
    TPoly r(A.size() + B.size() - 1, 0.0);
    for (std::size_t i = 0; i < A.size(); ++i)
        for (std::size_t j = 0; j < B.size(); ++j) r[i + j] += A[i] * B[j];
    return r;
}

TPoly PolyAdd(TPoly A, const TPoly& B, double f = 1) {
    if (A.size() < B.size()) A.resize(B.size(), 0.0);
    for (std::size_t i = 0; i < B.size(); ++i) A[i] += f * B[i];
    return A;
}

// Divides by the largest coefficient magnitude, so that the absolute tolerances of the
// root finder act relative to the polynomial; false for a polynomial that vanishes.
bool NormalisePoly(TPoly& A) {
    double m = 0;
    for (double v : A) m = std::max(m, std::fabs(v));
    if (!(m > 0) || !std::isfinite(m)) return false;
    for (double& v : A) v /= m;
    return true;
}

}  // namespace

TVector ConicImplicitCoefficients(const TConic2D& C) { return ImplicitOf(C.R1, C.R2, C.Center, C.XAxis, C.YAxis); }

TVector Curve2DImplicitCoefficients(const TPG_2DCurve& C) { return ImplicitOf(C.rad1, C.rad2, C.center, C.X, C.Y); }

TVector ConicsResultantQuartic(const TVector& E, const TVector& G) {
    const double t = E[0] * G[1] - E[1] * G[0], u = E[1] * G[3] - E[3] * G[1], v = E[3] * G[0] - E[0] * G[3],
                 w = E[4] * G[3] - E[3] * G[4];
    const double a = E[0] * G[4] - E[4] * G[0] + E[2] * G[1] - E[1] * G[2], A = E[3] * G[2] - E[2] * G[3];
    const double l = E[2] * G[4] - E[4] * G[2] + E[5] * G[1] - E[1] * G[5], h = E[3] * G[5] - E[5] * G[3],
                 r = E[5] * G[4] - E[4] * G[5];
    return {t * u - v * v, t * w + a * u - 2 * v * A, a * w + l * u - 2 * v * h - A * A, l * w + r * u - 2 * A * h,
            r * w - h * h};
}

T2DIntersection IntersectLine2DBezier(const TVector2D& P, const TVector2D& D, const TVector2D& P0, const TVector2D& P1,
                                      const TVector2D& P2, const TVector2D& P3, bool Lines) {
    T2DIntersection res;
    res.Create(0);
    const TCubic2D B(P0, P1, P2, P3);
    const TVector2D n{-D.y, D.x};
    auto dot = [](const TVector2D& a, const TVector2D& b) { return a.x * b.x + a.y * b.y; };
    TPolynomial poly({dot(n, B.c[0]) + (P.x * D.y - D.x * P.y), dot(n, B.c[1]), dot(n, B.c[2]), dot(n, B.c[3])});
    for (double t : poly.getRoots()) {
        if (!InSpan(t)) continue;
        const TVector2D X = BezierPoint(P0, P1, P2, P3, t);
        const double s = dot(D, {X.x - P.x, X.y - P.y});
        if (Lines || s >= 0) res.Add(s, t, X, false);
    }
    return res;
}

bool Params2Contains(const T2DIntersection& R, double t) {
    const std::size_t n = std::min<std::size_t>(std::max(R.ICount, 0), R.Params2.size());
    for (std::size_t i = 0; i < n; ++i)
        if (std::fabs(R.Params2[i] - t) < ParameterTolerance) return true;
    return false;
}

T2DIntersection IntersectConic2DBezier(const TPG_2DCurve& C, const TVector2D& P0, const TVector2D& P1,
                                       const TVector2D& P2, const TVector2D& P3) {
    T2DIntersection res;
    res.Create(0);
    double p = 0;
    if (C.IsPointOn(P0, p, PointTolerance)) res.Add(p, 0, P0, true);
    if (C.IsPointOn(P3, p, PointTolerance)) res.Add(p, 1, P3, true);
    if (!(C.rad1 > LengthTolerance) || !(std::fabs(C.e_ang - C.st_ang) > 0)) return res;

    // The span in the conic's frame, scaled by 1/rad1: the conic becomes mu x^2 + y^2 = mu.
    double phi = std::acos(std::clamp(C.X.x, -1.0, 1.0));
    if (C.X.y < 0) phi = -phi;
    const double cs = std::cos(phi), sn = std::sin(phi);
    auto local = [&](const TVector2D& Q) {
        const double x = (Q.x - C.center.x) / C.rad1, y = (Q.y - C.center.y) / C.rad1;
        return TVector2D{cs * x + sn * y, -sn * x + cs * y};
    };
    const TVector2D L0 = local(P0), L1 = local(P1), L2 = local(P2), L3 = local(P3);
    const TCubic2D B(L0, L1, L2, L3);
    const TVector2D* c = B.c;
    const double mu = C.rad2 * C.rad2 / (C.rad1 * C.rad1);
    auto m = [&](int i, int j) { return mu * c[i].x * c[j].x + c[i].y * c[j].y; };
    TPolynomial poly({m(0, 0) - mu, 2 * m(1, 0), 2 * m(2, 0) + m(1, 1), 2 * m(3, 0) + 2 * m(2, 1),
                      2 * m(3, 1) + m(2, 2), 2 * m(3, 2), m(3, 3)});
    const bool cw = C.X.x * C.Y.y - C.X.y * C.Y.x < 0;
    for (double t : poly.getRootsInInterval(0, 1)) {
        if (Params2Contains(res, t)) continue;
        const TVector2D L = BezierPoint(L0, L1, L2, L3, t);
        double kappa = C.GetCAngle(Vec2DAngle2Pi({1, 0}, L));
        if (cw) kappa = TwoPi - kappa;
        double K = kappa - C.st_ang;
        if (K < 0) K += TwoPi;
        if (K > TwoPi) K -= TwoPi;
        const double q = K / (C.e_ang - C.st_ang);
        if (q >= SpanTolerance && q <= 1 - SpanTolerance) res.Add(q, t, BezierPoint(P0, P1, P2, P3, t), true);
    }
    return res;
}

T2DIntersection IntersectBeziers2D(const TVector2D& P0, const TVector2D& P1, const TVector2D& P2, const TVector2D& P3,
                                   const TVector2D& Q0, const TVector2D& Q1, const TVector2D& Q2, const TVector2D& Q3) {
    T2DIntersection res;
    res.Create(0);
    const TCubic2D A(P0, P1, P2, P3), B(Q0, Q1, Q2, Q3);
    // X(s) = a3 s^3 + a2 s^2 + a1 s + a0(t) and Y(s) with b: the first span against the point
    // of the second at t. Their resultant is the determinant of the Bezout matrix (degree 9
    // in t), taken at the true degree of the first span so that spans of lower degree (a
    // straight span, a parabola) do not make it vanish.
    const double a1 = A.c[1].x, a2 = A.c[2].x, a3 = A.c[3].x, b1 = A.c[1].y, b2 = A.c[2].y, b3 = A.c[3].y;
    const double lead =
        std::max({std::fabs(a1), std::fabs(a2), std::fabs(a3), std::fabs(b1), std::fabs(b2), std::fabs(b3)});
    int n = 3;
    while (n > 0 && std::max(std::fabs(A.c[n].x), std::fabs(A.c[n].y)) <= RoundoffTolerance * lead) --n;
    if (n == 0) return res;  // the first span is a point
    std::vector<TPoly> ca(n + 1), cb(n + 1);
    ca[0] = {A.c[0].x - B.c[0].x, -B.c[1].x, -B.c[2].x, -B.c[3].x};
    cb[0] = {A.c[0].y - B.c[0].y, -B.c[1].y, -B.c[2].y, -B.c[3].y};
    for (int k = 1; k <= n; ++k) {
        ca[k] = {A.c[k].x};
        cb[k] = {A.c[k].y};
    }
    auto bracket = [&](int p, int q) { return PolyAdd(PolyMul(ca[p], cb[q]), PolyMul(ca[q], cb[p]), -1); };
    std::vector<std::vector<TPoly>> M(n, std::vector<TPoly>(n, TPoly{0.0}));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k <= std::min(i, n - 1 - j); ++k) M[i][j] = PolyAdd(M[i][j], bracket(j + k + 1, i - k));
    TPoly R;
    if (n == 1) {
        R = M[0][0];
    } else if (n == 2) {
        R = PolyAdd(PolyMul(M[0][0], M[1][1]), PolyMul(M[0][1], M[1][0]), -1);
    } else {
        auto minor = [&](int r0, int r1, int c0, int c1) {
            return PolyAdd(PolyMul(M[r0][c0], M[r1][c1]), PolyMul(M[r0][c1], M[r1][c0]), -1);
        };
        R = PolyMul(M[0][0], minor(1, 2, 1, 2));
        R = PolyAdd(R, PolyMul(M[0][1], minor(1, 2, 0, 2)), -1);
        R = PolyAdd(R, PolyMul(M[0][2], minor(1, 2, 0, 1)));
    }
    if (!NormalisePoly(R)) return res;  // the spans coincide along a stretch
    while (R.size() > 2 && std::fabs(R.back()) <= RoundoffTolerance) R.pop_back();

    double size = 0;
    for (const TVector2D* V : {&P0, &P1, &P2, &P3, &Q0, &Q1, &Q2, &Q3})
        size = std::max({size, std::fabs(V->x - P0.x), std::fabs(V->y - P0.y)});
    const double tol = SpanRootTolerance * std::max(1.0, size);

    for (double t : TPolynomial(R).getRootsInInterval(0, 1)) {
        if (Params2Contains(res, t)) continue;
        const TVector2D X2 = BezierPoint(Q0, Q1, Q2, Q3, t);
        TPolynomial px({A.c[0].x - X2.x, a1, a2, a3}), py({A.c[0].y - X2.y, b1, b2, b3});
        // The parameter on the first span is a root of one cubic at which the other vanishes
        // too; the best such root within tolerance is taken.
        double best = -1, bestErr = tol;
        for (TPolynomial* own : {&px, &py}) {
            TPolynomial probe = *own;
            for (double s : probe.getRoots()) {
                if (!InSpan(s)) continue;
                const double err = std::max(std::fabs(px.Evaluate(s)), std::fabs(py.Evaluate(s)));
                if (err <= bestErr) {
                    bestErr = err;
                    best = s;
                }
            }
        }
        if (best >= 0) res.Add(best, t, X2, true);
    }
    return res;
}

T2DIntersection BezierSelfIntersection2D(const TVector2D& P0, const TVector2D& P1, const TVector2D& P2,
                                         const TVector2D& P3) {
    T2DIntersection res;
    res.Create(0);
    const TCubic2D B(P0, P1, P2, P3);
    const TVector2D* c = B.c;
    const bool zx = std::fabs(c[3].x) <= RoundoffTolerance, zy = std::fabs(c[3].y) <= RoundoffTolerance;
    double s = 0, t = 0;
    if (zx != zy) {
        // One coordinate is quadratic: equal values at s != t need s + t = sigma from it, and
        // then s t from the cubic coordinate.
        const int q = zx ? 0 : 1, k = 1 - q;
        if (std::fabs(c[2][q]) <= RoundoffTolerance) return res;
        const double sigma = -c[1][q] / c[2][q];
        const double prod = sigma * sigma + (c[1][k] + c[2][k] * sigma) / c[3][k];
        const double disc = sigma * sigma - 4 * prod;
        if (!(disc > RoundoffTolerance)) return res;
        s = (sigma - std::sqrt(disc)) / 2;
        t = (sigma + std::sqrt(disc)) / 2;
    } else {
        if (zx) return res;  // a parabola has no loop
        const double b = c[2].x / c[3].x, a = c[1].x / c[3].x, e = c[2].y / c[3].y, d = c[1].y / c[3].y;
        auto same = [](double X, double Y) {
            return std::fabs(X - Y) <=
                   std::max(std::min(std::fabs(X), std::fabs(Y)) * RoundoffTolerance, RoundoffTolerance);
        };
        if (same(b, e) || same(d, a)) return res;
        const double h = (d - a) / (b - e);
        TVector r = CubicRoots({-h * h * h - b * h * h - a * h, 3 * h * h + 2 * h * b + 2 * a, -3 * h, 2});
        if (r.size() != 3) return res;
        std::sort(r.begin(), r.end());
        s = r[0];
        t = r[2];
    }
    if (s >= 0 && s <= 1 && t >= 0 && t <= 1) res.Add(s, t, BezierPoint(P0, P1, P2, P3, s), true);
    return res;
}

// --- planar lines, segments and splines ----------------------------------------------

namespace {

TVector2D Sub2(const TVector2D& A, const TVector2D& B) { return {A.x - B.x, A.y - B.y}; }
double Cross2(const TVector2D& A, const TVector2D& B) { return A.x * B.y - A.y * B.x; }
TVector2D Unit2(const TVector2D& V) { return Vec2DLength(V) > LengthTolerance ? Vec2DNormalize(V) : TVector2D{}; }

// The line (P, D) against the 2D segment or line from sp to ep.
void AddLineLine(T2DIntersection& res, const TVector2D& P, const TVector2D& D, const TVector2D& sp, const TVector2D& ep,
                 bool Lines, bool Segment) {
    TVector2D I;
    const bool hit = Segment ? IntersectSegmentLine2D(sp, ep, D, P, I, Lines)
                             : IntersectLines2D(sp, Unit2(Sub2(ep, sp)), P, D, I, Lines);
    if (hit) res.Add(Vec2DDot(D, Sub2(I, P)), Vec2DDistance(sp, I) / Vec2DDistance(sp, ep), I, false);
}

// Calls f(i, g, v) for each Bezier span of the spline: control points i .. i + 3 over the
// knots g .. v.
template <class F>
void ForEachSpan(const TPG_2DSpline& S, F f) {
    const TSingleArray& knots = S.spl.FKnots;
    const std::size_t deg = static_cast<std::size_t>(std::max(S.GetDegree(), 0));
    if (knots.size() <= deg) return;
    double g = knots[deg];
    for (int i = 0; i + 3 < S.GetCPointsCount(); i += 3) {
        const std::size_t k = static_cast<std::size_t>(i) + deg + 1;
        if (k >= knots.size()) return;
        const double v = knots[k];
        f(i, g, v);
        g = v;
    }
}

}  // namespace

bool IntersectLines2D(const TVector2D& P1, const TVector2D& D1, const TVector2D& P2, const TVector2D& D2, TVector2D& I,
                      bool Lines) {
    if (Vec2DParallel(D1, D2, LengthTolerance)) return false;
    if (Vec2DEqualTol(P1, P2, LengthTolerance)) {
        I = P1;
        return true;
    }
    const double den = Cross2(D1, D2);
    if (std::fabs(den) < LengthTolerance) return false;
    const double t = Cross2(Sub2(P2, P1), D2) / den;
    if (!Lines && t < -LengthTolerance) return false;
    I = {P1.x + t * D1.x, P1.y + t * D1.y};
    return Lines || Vec2DSameDirection(Unit2(Sub2(I, P2)), D2, PointTolerance);
}

bool IntersectSegmentLine2D(const TVector2D& A1, const TVector2D& A2, const TVector2D& D2, const TVector2D& P2,
                            TVector2D& I, bool Lines) {
    if (!IntersectLines2D(A1, Unit2(Sub2(A2, A1)), P2, D2, I, Lines)) return false;
    return std::fabs(Vec2DDistance(A1, I) + Vec2DDistance(A2, I) - Vec2DDistance(A1, A2)) < LengthTolerance;
}

T2DIntersection IntersectLine2DLine(const TVector2D& P, const TVector2D& D, const TPG_2DLine& Line, bool Lines,
                                    bool Segment) {
    T2DIntersection res;
    res.Create(0);
    AddLineLine(res, P, D, Line.sp, Line.ep, Lines, Segment);
    return res;
}

T2DIntersection IntersectLine2DPolyline(const TVector2D& P, const TVector2D& D, const TPG_2DPolyline& Polyline,
                                        bool Lines, bool Segment) {
    T2DIntersection res;
    res.Create(0);
    const int count = std::min(Polyline.ptsCount, static_cast<int>(Polyline.pts.size()));
    const int n = Polyline.Closed ? count : count - 1;
    for (int i = 0; i < n; ++i) AddLineLine(res, P, D, Polyline.pts[i], Polyline.pts[(i + 1) % count], Lines, Segment);
    return res;
}

T2DIntersection IntersectLine2DSpline(const TVector2D& P, const TVector2D& D, const TPG_2DSpline& Spline, bool Lines) {
    T2DIntersection res;
    res.Create(0);
    ForEachSpan(Spline, [&](int i, double g, double v) {
        const T2DIntersection r =
            IntersectLine2DBezier(P, D, Spline.GetControlPoint(i), Spline.GetControlPoint(i + 1),
                                  Spline.GetControlPoint(i + 2), Spline.GetControlPoint(i + 3), Lines);
        for (int k = 0; k < r.ICount; ++k) res.Add(r.Params1[k], g + (v - g) * r.Params2[k], r.IPoints[k], false);
    });
    return res;
}

T2DIntersection Intersect2DSegments(const TPG_2DLine& L1, const TPG_2DLine& L2) {
    T2DIntersection res;
    res.Create(0);
    const TVector2D U = Sub2(L1.ep, L1.sp), V = Sub2(L2.ep, L2.sp), W = Sub2(L2.sp, L1.sp);
    const double cross = Cross2(U, V);
    if (std::fabs(cross) <= RoundoffTolerance) {
        const double b = Vec2DLength(U), c = Vec2DDistance(L1.sp, L2.sp), d = Vec2DDistance(L1.ep, L2.sp),
                     f = Vec2DDistance(L1.sp, L2.ep), g = Vec2DDistance(L1.ep, L2.ep), l2 = Vec2DLength(V);
        if (std::fabs(c + d - b) < LengthTolerance) {
            res.Coincident = true;
            if (b <= RoundoffTolerance) {
                res.Add(0, 0, L2.sp, true);
                res.Add(1, 1, L2.sp, true);
                return res;
            }
            res.Add(c / b, 0, L2.sp, true);
            if (std::fabs(f + g - b) < LengthTolerance)
                res.Add(f / b, 1, L2.ep, true);
            else if (f > g)
                res.Add(1, d / l2, L1.ep, true);
            else
                res.Add(0, c / l2, L1.sp, true);
        } else if (std::fabs(f + g - b) < LengthTolerance) {
            res.Coincident = true;
            res.Add(b <= RoundoffTolerance ? 0 : f / b, 1, L2.ep, true);
            if (c > d)
                res.Add(1, d / l2, L1.ep, true);
            else
                res.Add(0, c / l2, L1.sp, true);
        } else if (std::fabs(f + c - l2) < LengthTolerance) {
            res.Coincident = true;
            res.Add(0, c / l2, L1.sp, true);
            res.Add(1, Vec2DDistance(L2.sp, L1.ep) / l2, L1.ep, true);
        }
        return res;
    }
    const std::pair<const TVector2D*, const TVector2D*> ends[] = {
        {&L1.sp, &L2.sp}, {&L1.sp, &L2.ep}, {&L1.ep, &L2.sp}, {&L1.ep, &L2.ep}};
    for (int k = 0; k < 4; ++k) {
        if (Vec2DEqualTol(*ends[k].first, *ends[k].second, LengthTolerance)) {
            res.Add(k < 2 ? 0 : 1, k % 2, *ends[k].first, true);
            return res;
        }
    }
    auto snap = [](double x) {
        return std::fabs(x) <= ParameterTolerance ? 0.0 : (std::fabs(x - 1) <= ParameterTolerance ? 1.0 : x);
    };
    const double t = snap(Cross2(W, V) / cross), s = snap(Cross2(W, U) / cross);
    if (t >= 0 && t <= 1 && s >= 0 && s <= 1) res.Add(t, s, {L1.sp.x + t * U.x, L1.sp.y + t * U.y}, true);
    return res;
}

T2DIntersection IntersectSegment2DSpline(const TPG_2DLine& Line, const TPG_2DSpline& Spline) {
    T2DIntersection res;
    res.Create(0);
    const double len = Vec2DDistance(Line.sp, Line.ep);
    if (!(len > 0)) return res;
    const T2DIntersection r = IntersectLine2DSpline(Line.sp, Unit2(Sub2(Line.ep, Line.sp)), Spline, false);
    for (int k = 0; k < r.ICount; ++k)
        if (r.Params1[k] <= len) res.Add(Vec2DDistance(Line.sp, r.IPoints[k]) / len, r.Params2[k], r.IPoints[k], true);
    return res;
}

T2DIntersection Intersect2DSplines(const TPG_2DSpline& S1, const TPG_2DSpline& S2) {
    T2DIntersection res;
    res.Create(0);
    const bool same = &S1 == &S2;
    ForEachSpan(S1, [&](int i, double b, double e) {
        ForEachSpan(S2, [&](int j, double g, double h) {
            const TVector2D* p = &S1.GetControlPoint(i);
            const TVector2D* q = &S2.GetControlPoint(j);
            const T2DIntersection r = same && i == j
                                          ? BezierSelfIntersection2D(p[0], p[1], p[2], p[3])
                                          : IntersectBeziers2D(p[0], p[1], p[2], p[3], q[0], q[1], q[2], q[3]);
            for (int k = 0; k < r.ICount; ++k) {
                const double t1 = r.Params1[k], t2 = r.Params2[k];
                if (t1 > 1) continue;
                if (same && i == j + 3 && t2 > 1 - SpanTolerance && t1 < SpanTolerance) continue;
                if (same && j == i + 3 && t1 > 1 - SpanTolerance && t2 < SpanTolerance) continue;
                res.Add(b + (e - b) * t1, g + (h - g) * t2, r.IPoints[k], true);
            }
        });
    });
    return res;
}

bool LineConic2DPoints(const TVector2D& D, const TVector2D& P, const TConic2D& C, TVector2DArray& Points) {
    double k = 1;
    TVector2D c = C.Center, p = P, d = D;
    if (std::fabs(C.R1 - C.R2) > LengthTolerance && std::fabs(C.R1 / C.R2 - 1) > LengthTolerance) {
        k = C.R1 / C.R2;
        c.x /= k;
        p.x /= k;
        d.x /= k;
        d = Unit2(d);
    }
    const double r = C.R2;
    const TVector2D F = Vec2DAdd(p, Vec2DScale(d, Vec2DDot(d, Sub2(c, p))));
    const double b = Vec2DDistance(c, F);
    if (b - r > LengthTolerance) return false;
    TVector2DArray pts;
    if (std::fabs(b - r) < LengthTolerance) {
        pts = {F};
    } else {
        const double g = std::sqrt(r * r - b * b);
        pts = {Sub2(F, Vec2DScale(d, g)), Vec2DAdd(F, Vec2DScale(d, g))};
    }
    if (std::fabs(TwoPi - C.EndAngle + C.StartAngle) > ParameterTolerance) {
        TVector2DArray kept;
        for (const TVector2D& q : pts) {
            const TVector2D V = Sub2(q, c);
            double a;
            if (std::fabs(V.y) < LengthTolerance)
                a = V.x > 0 ? 0 : Pi;
            else
                a = V.y > 0 ? std::acos(std::min(V.x / r, 1.0)) : TwoPi - std::acos(std::min(V.x / r, 1.0));
            if (a >= C.StartAngle && a <= C.EndAngle) kept.push_back(q);
        }
        if (kept.empty()) return false;
        pts = std::move(kept);
    }
    for (TVector2D& q : pts) q.x *= k;
    Points = std::move(pts);
    return true;
}

bool SegmentConic2DPoints(const TVector2D& A, const TVector2D& B, const TConic2D& C, TVector2DArray& Points) {
    const double len = Vec2DDistance(A, B);
    if (len < LengthTolerance) return false;
    TVector2DArray tmp;
    if (!LineConic2DPoints(Vec2DScale(Sub2(B, A), 1 / len), A, C, tmp)) return false;
    bool any = false;
    for (const TVector2D& q : tmp) {
        if (std::fabs(len - Vec2DDistance(A, q) - Vec2DDistance(q, B)) > LengthTolerance) continue;
        Points.push_back(q);
        any = true;
    }
    return any;
}

bool Conic2DPairPoints(const TConic2D& C1, const TConic2D& C2, TVector2DArray& Points) {
    const TVector K1 = ConicImplicitCoefficients(C1), K2 = ConicImplicitCoefficients(C2);
    const TVector ys = QuarticRoots(ConicsResultantQuartic(K1, K2));
    bool any = false;
    for (double y : ys) {
        for (double x : QuadraticRoots({K1[0] + y * (K1[2] + y * K1[5]), K1[1] + y * K1[4], K1[3]})) {
            const TVector2D W{x - C2.Center.x, y - C2.Center.y};
            const double u = Vec2DDot(C2.XAxis, W), v = Vec2DDot(C2.YAxis, W);
            const TVector2D e{C2.XAxis.x * u * (C2.R2 / C2.R1) + C2.YAxis.x * v,
                              C2.XAxis.y * u * (C2.R2 / C2.R1) + C2.YAxis.y * v};
            if (std::fabs(C2.R2 - Vec2DLength(e)) > CoarseTolerance * C2.R2) continue;
            Points.push_back({x, y});
            any = true;
        }
    }
    return any;
}

// --- planar conics ------------------------------------------------------------------------

namespace {

bool Clockwise(const TPG_2DCurve& C) { return C.X.x * C.Y.y - C.X.y * C.Y.x < 0; }

// The angle of a point Q of the conic's unit-circle image.
double AngleOfUnitPoint(const TVector2D& Q, bool cw) {
    const TVector2D U = Unit2(Q);
    double a = std::acos(std::clamp(U.x, -1.0, 1.0));
    if (U.y < 0) a = -a;
    return cw ? -a : a;
}

// The conic parameter c of the angle a on the arc, when it lies strictly inside (or at an
// end). With seam_once, the end of a closed conic is not matched (its start is).
bool AngleToParam(const TPG_2DCurve& C, double a, bool seam_once, double& c) {
    const double st = C.st_ang, e = C.e_ang, delta = e - st;
    const bool closed = !(TwoPi - delta > ParameterTolerance);
    for (int turn = 0; turn < 8 && std::isfinite(a); ++turn) {
        // The start is met a whole turn on too (a closed conic whose start angle is not 0).
        if (std::fabs(st - a) < ParameterTolerance || (closed && std::fabs(st + TwoPi - a) < ParameterTolerance)) {
            c = 0;
            return true;
        }
        if ((!seam_once || !closed) && std::fabs(e - a) < ParameterTolerance) {
            c = 1;
            return true;
        }
        if (st - a > ParameterTolerance) {
            a += TwoPi;
            continue;
        }
        if (st + TwoPi - a < -ParameterTolerance) {
            a -= TwoPi;
            continue;
        }
        const double v = (a - st) / delta;
        if (!(v > 0 && v < 1)) return false;
        c = v;
        return true;
    }
    return false;
}

// A conic with a vanishing radius: the segment it flattens to. first_rad2 tells which.
bool DegenerateSegment(const TPG_2DCurve& C, TVector2D& A, TVector2D& B, bool& along_x) {
    if (std::fabs(C.rad2) < LengthTolerance) {
        A = C.PointAtAngle(0);
        B = C.PointAtAngle(Pi);
        along_x = true;
        return true;
    }
    if (std::fabs(C.rad1) < LengthTolerance) {
        A = C.PointAtAngle(Pi / 2);
        B = C.PointAtAngle(3 * Pi / 2);
        along_x = false;
        return true;
    }
    return false;
}

// The angles of the hit at fraction s along the degenerate segment: one at its ends, two
// inside.
int DegenerateAngles(double s, bool along_x, double ang[2]) {
    const double g = std::acos(std::clamp(1 - 2 * s, -1.0, 1.0));
    ang[0] = along_x ? g : Pi / 2 + g;
    if (!(s > ParameterTolerance && s < 1 - ParameterTolerance)) return 1;
    ang[1] = along_x ? -g : Pi / 2 - g;
    return 2;
}

// A point at the seam of a closed conic once more with the other end's parameter.
void SeamRepeat(T2DIntersection& r, const TPG_2DCurve& C, bool first) {
    if (!C.IsClosed()) return;
    for (int k = r.ICount - 1; k >= 0; --k) {
        const double p = first ? r.Params1[k] : r.Params2[k];
        const double other = first ? r.Params2[k] : r.Params1[k];
        double q;
        if (p < ParameterTolerance)
            q = 1;
        else if (p > 1 - ParameterTolerance)
            q = 0;
        else
            continue;
        const TVector2D pt = r.IPoints[k];
        if (first)
            r.Add(q, other, pt, true);
        else
            r.Add(other, q, pt, true);
        return;
    }
}

// The rotation by -phi, phi the direction of X.
TVector2D RotateBack(const TVector2D& X, const TVector2D& V) { return {X.x * V.x + X.y * V.y, -X.y * V.x + X.x * V.y}; }

// The circle pair procedure: K1 and K2 are circles (rad1 their radius); the parameters are
// taken on them, the points on C1.
void CirclePair(const TPG_2DCurve& K1, const TPG_2DCurve& K2, bool cw1, bool cw2, const TPG_2DCurve& C1,
                T2DIntersection& res) {
    const TVector2D c1 = K1.center, c2 = K2.center;
    if (std::fabs(c1.x - c2.x) <= CoarseTolerance && std::fabs(c1.y - c2.y) <= CoarseTolerance) return;
    const double r1 = K1.rad1, r2 = K2.rad1, d = Vec2DDistance(c1, c2);
    if (d - (r1 + r2) > PointTolerance || std::fabs(r1 - r2) - d > PointTolerance) return;
    const double a = (r1 * r1 - r2 * r2 + d * d) / (2 * d);
    const TVector2D u = Unit2(Sub2(c2, c1)), v{-u.y, u.x};
    const bool touch = std::fabs(r1 - std::fabs(a)) / std::max(r1, r2) <= RelativeTolerance;
    if (touch) res.Touch = true;
    const double h = std::sqrt(std::fabs(r1 * r1 - a * a));
    for (int k = 0; k < (touch ? 1 : 2); ++k) {
        const double sgn = k == 0 ? 1 : -1;
        const TVector2D V{a * u.x + sgn * h * v.x, a * u.y + sgn * h * v.y};
        double t1 = K1.GetCAngle(Vec2DAngle2Pi(K1.X, Unit2(V)));
        if (cw1) t1 = TwoPi - t1;
        double p1, p2;
        if (!AngleToParam(K1, t1, true, p1)) continue;
        double t2 = K2.GetCAngle(Vec2DAngle2Pi(K2.X, Unit2(Vec2DAdd(Sub2(c1, c2), V))));
        if (cw2) t2 = TwoPi - t2;
        if (!AngleToParam(K2, t2, true, p2)) continue;
        res.Add(p1, p2, C1.PointAtParameter2D(p1), true);
    }
}

// The ends of the stretch common to two coincident conics (rot: the turn from C1's X to C2's).
void CoincidentOverlap(const TPG_2DCurve& C1, const TPG_2DCurve& C2, double rot, T2DIntersection& res) {
    const bool cw1 = Clockwise(C1), cw2 = Clockwise(C2);
    const double st1 = C1.st_ang, e1 = C1.e_ang, d1 = e1 - st1, st2 = C2.st_ang, e2 = C2.e_ang, d2 = e2 - st2;
    const bool open1 = TwoPi - d1 > ParameterTolerance, open2 = TwoPi - d2 > ParameterTolerance;
    if (cw1) rot = TwoPi - rot;
    const TVector2D s1 = C1.PointAtParameter2D(0), f1 = C1.PointAtParameter2D(1);
    const TVector2D s2 = C2.PointAtParameter2D(0), f2 = C2.PointAtParameter2D(1);
    bool flagS = false, flagE = false;
    auto near = [](double x, double y) { return std::fabs(x - y) < ParameterTolerance; };
    auto inside = [](double lo, double x, double hi) {
        return x - lo > ParameterTolerance && hi - x > ParameterTolerance;
    };
    if (cw1 == cw2) {
        const double a = st2 + rot, b = e2 + rot;
        auto p2 = [&](double x) { return (x - a) / d2; };
        if (near(a, st1))
            res.Add(0, 0, s1, true), flagS = true;
        else if (near(st1, b))
            res.Add(0, 1, s1, true), flagE = true;
        else if (inside(a, st1, b))
            res.Add(0, p2(st1), s1, true);
        else if (inside(a, st1 + TwoPi, b))
            res.Add(0, p2(st1 + TwoPi), s1, true);
        if (open1) {
            if (near(a, e1))
                res.Add(1, 0, f1, true), flagS = true;
            else if (near(e1, b))
                res.Add(1, 1, f1, true), flagE = true;
            else if (inside(a, e1, b))
                res.Add(1, p2(e1), f1, true);
        }
        if (!flagS && inside(st1, a, e1)) res.Add((a - st1) / d1, 0, s2, true);
        if (!flagE && open2 && inside(st1, b, e1)) res.Add((b - st1) / d1, 1, f2, true);
    } else {
        const double b = rot - st2, a = rot - e2;
        auto p2 = [&](double x) { return 1 - (x - a) / d2; };
        if (near(a, st1))
            res.Add(0, 1, s1, true), flagE = true;
        else if (near(st1, b))
            res.Add(0, 0, s1, true), flagS = true;
        else if (inside(a, st1, b))
            res.Add(0, p2(st1), s1, true);
        else if (inside(a, st1 + TwoPi, b))
            res.Add(0, p2(st1 + TwoPi), s1, true);
        if (open1) {
            if (near(a, e1))
                res.Add(1, 1, f1, true), flagE = true;
            else if (near(e1, b))
                res.Add(1, 0, f1, true), flagS = true;
            else if (inside(a, e1, b))
                res.Add(1, p2(e1), f1, true);
        }
        if (!flagS && inside(st1, b, e1)) res.Add((b - st1) / d1, 0, s2, true);
        if (!flagE && open2) {
            if (inside(st1, a, e1))
                res.Add((a - st1) / d1, 1, f2, true);
            else if (inside(st1, a + TwoPi, e1))
                res.Add((a + TwoPi - st1) / d1, 1, f2, true);
        }
    }
}

}  // namespace

T2DIntersection IntersectLine2DConic(const TVector2D& P, const TVector2D& D, const TPG_2DCurve& Curve, bool Lines,
                                     bool Bounded) {
    T2DIntersection res;
    res.Create(0);
    const double st = Curve.st_ang, e = Curve.e_ang, delta = e - st;
    auto inRange = [&](double a) { return !Bounded || (a >= st && a <= e); };
    TVector2D A, B;
    bool along_x;
    if (DegenerateSegment(Curve, A, B, along_x)) {
        const T2DIntersection r = IntersectLine2DLine(P, D, TPG_2DLine(A, B), Lines, true);
        const double base = along_x ? 0 : Pi / 2;
        for (int k = 0; k < r.ICount; ++k) {
            const double s = r.Params2[k];
            const double f = std::acos(std::clamp(1 - 2 * s, -1.0, 1.0));
            auto add = [&](double a) { res.Add(r.Params1[k], (a - st) / delta, r.IPoints[k], false); };
            if (inRange(base + f)) add(base + f);
            if (s > ParameterTolerance && s < 1 - ParameterTolerance) {
                if (inRange(base + f + TwoPi)) add(base + f + TwoPi);
                if (inRange(base + TwoPi - f))
                    add(base + TwoPi - f);
                else if (inRange(base - f))
                    add(base - f);
            }
        }
        return res;
    }
    auto toUnit = [&](const TVector2D& V) {
        const TVector2D r = RotateBack(Curve.X, V);
        return TVector2D{r.x / Curve.rad1, r.y / Curve.rad2};
    };
    const TVector2D Pu = toUnit(Sub2(P, Curve.center)), Du = Unit2(toUnit(D));
    const double h = Vec2DDot(Du, Pu);
    const TVector2D F = Sub2(Pu, Vec2DScale(Du, h));
    const double m = Vec2DLength(F);
    if (m - 1 > LengthTolerance) return res;
    TVector2DArray cands;
    if (std::fabs(m - 1) < LengthTolerance) {
        if (!Lines && h > LengthTolerance) return res;
        res.Touch = true;
        cands = {F};
    } else {
        const double w = std::sqrt(1 - m * m);
        for (const TVector2D& Q : {Sub2(F, Vec2DScale(Du, w)), Vec2DAdd(F, Vec2DScale(Du, w))})
            if (Lines || Vec2DDot(Du, Sub2(Q, Pu)) > -LengthTolerance) cands.push_back(Q);
    }
    const bool cw = Clockwise(Curve);
    for (const TVector2D& Q : cands) {
        double th = AngleOfUnitPoint(Q, cw);
        if (!inRange(th)) th += TwoPi;
        if (!inRange(th)) continue;
        const double c =
            std::fabs(th - st) < AngleTolerance ? 0 : (std::fabs(th - e) < AngleTolerance ? 1 : (th - st) / delta);
        const TVector2D Pc = Curve.PointAtParameter2D(c);
        res.Add(Vec2DDot(D, Sub2(Pc, P)), c, Pc, false);
    }
    return res;
}

T2DIntersection IntersectSegment2DConic(const TPG_2DLine& Line, const TPG_2DCurve& Curve) {
    T2DIntersection res;
    res.Create(0);
    TVector2D SA, SB;
    bool along_x;
    if (DegenerateSegment(Curve, SA, SB, along_x)) {
        const T2DIntersection r = Intersect2DSegments(Line, TPG_2DLine(SA, SB));
        for (int k = 0; k < r.ICount; ++k) {
            double ang[2], c;
            const int n = DegenerateAngles(r.Params2[k], along_x, ang);
            for (int i = 0; i < n; ++i)
                if (AngleToParam(Curve, ang[i], false, c)) res.Add(r.Params1[k], c, r.IPoints[k], true);
        }
        if (r.ICount > 0) {
            res.Touch = r.Touch;
            res.Coincident = r.Coincident;
        }
        SeamRepeat(res, Curve, false);
        return res;
    }
    auto toUnit = [&](const TVector2D& V) {
        const TVector2D r = RotateBack(Curve.X, Sub2(V, Curve.center));
        return TVector2D{r.x / Curve.rad1, r.y / Curve.rad2};
    };
    const TVector2D A = toUnit(Line.sp), B = toUnit(Line.ep), Du = Unit2(Sub2(B, A));
    const TVector2D F = Sub2(A, Vec2DScale(Du, Vec2DDot(Du, A)));
    const double m = Vec2DLength(F), L = Vec2DDistance(A, B);
    if (m - 1 > PointTolerance) return res;
    auto onSegment = [&](const TVector2D& Q) {
        return std::fabs(L - Vec2DDistance(A, Q) - Vec2DDistance(Q, B)) <= PointTolerance;
    };
    TVector2DArray cands;
    bool touch = false;
    if (std::fabs(m - 1) < PointTolerance) {
        if (onSegment(F)) {
            cands = {F};
            touch = true;
        }
    } else {
        const double w = std::sqrt(1 - m * m);
        for (const TVector2D& Q : {Sub2(F, Vec2DScale(Du, w)), Vec2DAdd(F, Vec2DScale(Du, w))})
            if (onSegment(Q)) cands.push_back(Q);
    }
    const bool cw = Clockwise(Curve);
    for (const TVector2D& Q : cands) {
        double c;
        if (!AngleToParam(Curve, AngleOfUnitPoint(Q, cw), false, c)) continue;
        const double l = Vec2DEqualTol(A, Q, PointTolerance)
                             ? 0
                             : (Vec2DEqualTol(B, Q, PointTolerance) ? 1 : Vec2DDistance(A, Q) / L);
        res.Add(l, c, Curve.PointAtParameter2D(c), true);
        res.Touch = touch;
    }
    SeamRepeat(res, Curve, false);
    return res;
}

T2DIntersection IntersectConic2DPolyline(const TPG_2DCurve& Curve, const TPG_2DPolyline& Polyline) {
    T2DIntersection res;
    res.Create(0);
    const int count = std::min(Polyline.ptsCount, static_cast<int>(Polyline.pts.size()));
    const int n = Polyline.Closed ? count : count - 1;
    const double total = Polyline.GetLength();
    if (!(total > 0)) return res;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const TPG_2DLine edge(Polyline.pts[i], Polyline.pts[(i + 1) % count]);
        const T2DIntersection r = IntersectSegment2DConic(edge, Curve);
        for (int k = 0; k < r.ICount; ++k)
            res.Add(r.Params2[k], (sum + Vec2DDistance(edge.sp, r.IPoints[k])) / total, r.IPoints[k], true);
        sum += edge.GetLength();
    }
    return res;
}

T2DIntersection Intersect2DConics(const TPG_2DCurve& C1, const TPG_2DCurve& C2) {
    T2DIntersection res;
    res.Create(0);
    // A flat conic: its segment against the other, the angles taken back onto it.
    auto flat = [&](const TPG_2DCurve& Flat, const TPG_2DCurve& Other, bool flat_first) {
        TVector2D A, B;
        bool along_x;
        if (!DegenerateSegment(Flat, A, B, along_x)) return false;
        const T2DIntersection r = IntersectSegment2DConic(TPG_2DLine(A, B), Other);
        for (int k = 0; k < r.ICount; ++k) {
            double ang[2], c;
            const int n = DegenerateAngles(r.Params1[k], along_x, ang);
            for (int i = 0; i < n; ++i) {
                if (!AngleToParam(Flat, ang[i], true, c)) continue;
                if (flat_first)
                    res.Add(c, r.Params2[k], r.IPoints[k], true);
                else
                    res.Add(r.Params2[k], c, r.IPoints[k], true);
            }
        }
        if (r.ICount > 0) {
            res.Touch = r.Touch;
            res.Coincident = r.Coincident;
        }
        SeamRepeat(res, Flat, flat_first);
        return true;
    };
    if (flat(C1, C2, true) || flat(C2, C1, false)) return res;

    const double r1 = C1.rad1, r2 = C1.rad2, q1 = C2.rad1, q2 = C2.rad2;
    const bool cw1 = Clockwise(C1), cw2 = Clockwise(C2);
    auto eq = [](double x, double y) { return std::fabs(x - y) < PointTolerance; };
    if (Vec2DEqualTol(C1.center, C2.center, LengthTolerance) && (eq(r1, q1) || eq(r1, q2)) &&
        (eq(r2, q1) || eq(r2, q2))) {
        const double rot = Vec2DAngle2Pi(C1.X, C2.X);
        const bool aligned = std::fabs(rot) < AngleTolerance || std::fabs(Pi - rot) < AngleTolerance ||
                             std::fabs(TwoPi - rot) < AngleTolerance;
        const bool across = std::fabs(Pi / 2 - rot) < AngleTolerance || std::fabs(3 * Pi / 2 - rot) < AngleTolerance;
        // One circle, or one ellipse on the same axes (radii matched pairwise).
        res.Coincident =
            (eq(r1, r2) && eq(q1, q2)) || (aligned && eq(r1, q1) && eq(r2, q2)) || (across && eq(r1, q2) && eq(r2, q1));
        if (res.Coincident) {
            CoincidentOverlap(C1, C2, rot, res);
            return res;
        }
    }

    const bool circ1 = std::fabs(r1 - r2) / std::max(r1, r2) < RelativeTolerance;
    bool circ2 = std::fabs(q1 - q2) / std::max(q1, q2) < RelativeTolerance;
    if (circ1 && circ2) {
        CirclePair(C1, C2, cw1, cw2, C1, res);
    } else {
        // C2 in C1's axis frame, then C1 made a circle by scaling along its longer axis.
        double cs = C1.X.x, sn = -C1.X.y;  // cos and sin of -phi
        const double len = std::hypot(cs, sn);
        if (len > 0) cs /= len, sn /= len;
        if (std::fabs(sn) < LengthTolerance)
            sn = 0;
        else if (std::fabs(cs) < LengthTolerance)
            cs = 0;
        auto rot = [&](const TVector2D& V) { return TVector2D{cs * V.x - sn * V.y, sn * V.x + cs * V.y}; };
        TPG_2DCurve K1({0, 0}, {1, 0}, {0, 1}, r1, r2, C1.st_ang, C1.e_ang);
        TPG_2DCurve K2(rot(Sub2(C2.center, C1.center)), rot(C2.X), rot(C2.Y), q1, q2, C2.st_ang, C2.e_ang);
        if (!circ1) {
            if (r1 > r2) {
                K2.Scale2D(r2 / r1, 1, {0, 0});
                K1.rad1 = r2;
            } else {
                K2.Scale2D(1, r1 / r2, {0, 0});
                K1.rad2 = r1;
            }
            circ2 = std::fabs(K2.rad1 - K2.rad2) / std::max(K2.rad1, K2.rad2) < RelativeTolerance;
        }
        if (circ2) {
            // Parameters on C1 come from the circle K1 (its axes are C1's, turned).
            CirclePair(K1, K2, cw1, cw2, C1, res);
        } else {
            const double k = K1.rad1;
            K2.rad1 /= k;
            K2.rad2 /= k;
            K2.center = {K2.center.x / k, K2.center.y / k};
            K1.rad1 = K1.rad2 = 1;
            const TVector E = Curve2DImplicitCoefficients(K1), G = Curve2DImplicitCoefficients(K2);
            for (double y : QuarticRoots(ConicsResultantQuartic(E, G))) {
                for (double x : QuadraticRoots({E[0] + y * (E[2] + y * E[5]), E[1] + y * E[4], E[3]})) {
                    const TVector2D Q{x, y}, W = Sub2(Q, K2.center);
                    const double u = Vec2DDot(K2.X, W), v = Vec2DDot(K2.Y, W);
                    const double dist = Vec2DLength(
                        {K2.X.x * u * (K2.rad2 / K2.rad1) + K2.Y.x * v, K2.X.y * u * (K2.rad2 / K2.rad1) + K2.Y.y * v});
                    if (std::fabs(K2.rad2 - dist) > CoarseTolerance * K2.rad2) continue;
                    double t1 = K1.GetCAngle(Vec2DAngle2Pi({1, 0}, Q));
                    if (cw1) t1 = TwoPi - t1;
                    double p1, p2;
                    if (!AngleToParam(C1, t1, true, p1)) continue;
                    double t2 = K2.GetCAngle(Vec2DAngle2Pi(K2.X, W));
                    if (Clockwise(K2)) t2 = TwoPi - t2;
                    if (!AngleToParam(K2, t2, true, p2)) continue;
                    res.Add(p1, p2, C1.PointAtParameter2D(p1), true);
                    if (Vec2DParallel(C1.TangentAtParameter2D(p1), C2.TangentAtParameter2D(p2), CoarseTolerance))
                        res.Touch = true;
                }
            }
        }
    }
    SeamRepeat(res, C1, true);
    SeamRepeat(res, C2, false);
    return res;
}

T2DIntersection Intersect2DConicSpline(const TPG_2DCurve& Curve, const TPG_2DSpline& Spline) {
    T2DIntersection res;
    res.Create(0);
    TVector2D A, B;
    bool along_x;
    if (DegenerateSegment(Curve, A, B, along_x)) {
        const T2DIntersection r = IntersectSegment2DSpline(TPG_2DLine(A, B), Spline);
        for (int k = 0; k < r.ICount; ++k) {
            double ang[2], c;
            const int n = DegenerateAngles(r.Params1[k], along_x, ang);
            for (int i = 0; i < n; ++i)
                if (AngleToParam(Curve, ang[i], true, c)) res.Add(c, r.Params2[k], r.IPoints[k], true);
        }
        if (r.ICount > 0) {
            res.Touch = r.Touch;
            res.Coincident = r.Coincident;
        }
    } else {
        const TRange2D box = Curve.GetRange2D();
        ForEachSpan(Spline, [&](int i, double g, double v) {
            const TVector2D* p = &Spline.GetControlPoint(i);
            // The span lies within its control points' hull: skipped when their box misses the conic's.
            TRange2D hull{p[0].x, p[0].y, p[0].x, p[0].y};
            for (int j = 1; j < 4; ++j) {
                hull.Xmin = std::min(hull.Xmin, p[j].x), hull.Ymin = std::min(hull.Ymin, p[j].y);
                hull.Xmax = std::max(hull.Xmax, p[j].x), hull.Ymax = std::max(hull.Ymax, p[j].y);
            }
            if (hull.Xmin > box.Xmax + PointTolerance || hull.Xmax < box.Xmin - PointTolerance ||
                hull.Ymin > box.Ymax + PointTolerance || hull.Ymax < box.Ymin - PointTolerance)
                return;
            const T2DIntersection r = IntersectConic2DBezier(Curve, p[0], p[1], p[2], p[3]);
            if (r.ICount == 0 && !r.Touch) return;
            for (int k = 0; k < r.ICount; ++k)
                if (r.Params1[k] <= 1) res.Add(r.Params1[k], g + (v - g) * r.Params2[k], r.IPoints[k], true);
            res.Touch = r.Touch;
        });
    }
    SeamRepeat(res, Curve, true);
    return res;
}

T2DIntersection IntersectLine2DCurve(const TVector2D& P, const TVector2D& D, const TP_2DLinearGeometry& Curve,
                                     bool Lines, bool Segment) {
    if (auto* l = dynamic_cast<const TPG_2DLine*>(&Curve)) return IntersectLine2DLine(P, D, *l, Lines, Segment);
    if (auto* pl = dynamic_cast<const TPG_2DPolyline*>(&Curve))
        return IntersectLine2DPolyline(P, D, *pl, Lines, Segment);
    if (auto* s = dynamic_cast<const TPG_2DSpline*>(&Curve)) return IntersectLine2DSpline(P, D, *s, Lines);
    if (auto* c = dynamic_cast<const TPG_2DCurve*>(&Curve)) return IntersectLine2DConic(P, D, *c, Lines, Segment);
    T2DIntersection res;
    res.Create(0);
    return res;
}

T2DIntersection Intersect2DCurves(const TP_2DLinearGeometry& C1, const TP_2DLinearGeometry& C2) {
    T2DIntersection res;
    res.Create(0);
    auto swapped = [](T2DIntersection r) {
        r.ChangeParams();
        return r;
    };
    const auto *l1 = dynamic_cast<const TPG_2DLine*>(&C1), *l2 = dynamic_cast<const TPG_2DLine*>(&C2);
    const auto *c1 = dynamic_cast<const TPG_2DCurve*>(&C1), *c2 = dynamic_cast<const TPG_2DCurve*>(&C2);
    const auto *s1 = dynamic_cast<const TPG_2DSpline*>(&C1), *s2 = dynamic_cast<const TPG_2DSpline*>(&C2);
    if (l1 && l2) return Intersect2DSegments(*l1, *l2);
    if (l1 && c2) return IntersectSegment2DConic(*l1, *c2);
    if (l1 && s2) return IntersectSegment2DSpline(*l1, *s2);
    if (c1 && l2) return swapped(IntersectSegment2DConic(*l2, *c1));
    if (c1 && c2) return Intersect2DConics(*c1, *c2);
    if (c1 && s2) return Intersect2DConicSpline(*c1, *s2);
    if (s1 && l2) return swapped(IntersectSegment2DSpline(*l2, *s1));
    if (s1 && c2) return swapped(Intersect2DConicSpline(*c2, *s1));
    if (s1 && s2) return Intersect2DSplines(*s1, *s2);
    return res;
}

// --- curves in space ----------------------------------------------------------------------

namespace {

// Model coordinates of a curve's points and directions when Global is set and it has an owner.
struct TModelView {
    const TGeometryOwner* owner;
    TModelView(const TP_Geometry& G, bool Global) : owner(Global ? G.Owner() : nullptr) {}
    TVector3D Point(const TVector3D& V) const { return owner ? owner->RecalcVertex3D(V, nullptr) : V; }
    TVector3D Axis(const TVector3D& V) const { return owner ? owner->RecalcAxe3D(V) : V; }
    TVector3F Axis3F(const TVector3F& V) const { return owner ? owner->RecalcAxe3F(V) : V; }
};

TVector3D To3D(const TVector3F& V) { return {V.x, V.y, V.z}; }
TVector2D XY(const TVector3D& V) { return {V.x, V.y}; }

// The frame of a plane: M carries frame coordinates to space, Minv back.
struct TFrame {
    TMatrix4x4D M, Minv;
    TFrame(const TMatrix4x4D& m) : M(m), Minv(MatInverse(m)) {}
    TVector2D Point2D(const TVector3D& P) const { return XY(MatTransformPoint(Minv, P)); }
    TVector2D Dir2D(const TVector3D& D) const { return XY(MatTransformVector(Minv, D)); }
    TVector3D Back(const TVector2D& Q) const { return MatTransformPoint(M, {Q.x, Q.y, 0}); }
};

TPG_2DCurve Conic2DForm(const TPG_ConicCurve& C) {
    return TPG_2DCurve({0, 0}, {1, 0}, {0, 1}, C.Radius1(), C.Radius2(), C.StartAngle(), C.EndAngle());
}

void AddBack(T3DIntersection& res, const T2DIntersection& r, const TFrame& F, bool check_range) {
    for (int k = 0; k < r.ICount; ++k) res.Add(r.Params1[k], r.Params2[k], F.Back(r.IPoints[k]), check_range);
}

void LineEdge(T3DIntersection& res, const TVector3D& P, const TVector3D& D, const TVector3D& A, const TVector3D& B,
              bool Lines, bool Segment) {
    TVector3D I;
    const bool hit = Segment ? IntersectSegmentLine3D(A, B, D, P, I, Lines)
                             : IntersectLines3D(A, Vec3DNormalize(B - A), P, D, I, Lines);
    if (hit) res.Add(Vec3DLength(P - I), Vec3DLength(A - I) / Vec3DLength(A - B), I, false);
}

template <class F>
void ForEachEdge(const TPG_Polyline& Pl, const TModelView& mv, F f) {
    const int count = Pl.VertsCount();
    const int n = Pl.Closed() ? count : count - 1;
    for (int i = 0; i < n; ++i) f(mv.Point(Pl.GetVertex(i)), mv.Point(Pl.GetVertex((i + 1) % count)));
}

}  // namespace

T3DIntersection IntersectLineWithLine3D(const TVector3D& P, const TVector3D& D, const TPG_Line& Curve, bool Lines,
                                        bool Global, bool Segment) {
    T3DIntersection res;
    res.Create(0);
    const TModelView mv(Curve, Global);
    LineEdge(res, P, D, mv.Point(Curve.GetStartPoint()), mv.Point(Curve.GetEndPoint()), Lines, Segment);
    return res;
}

T3DIntersection IntersectLineWithPolyline3D(const TVector3D& P, const TVector3D& D, const TPG_Polyline& Curve,
                                            bool Lines, bool Global, bool Segment) {
    T3DIntersection res;
    res.Create(0);
    ForEachEdge(Curve, TModelView(Curve, Global),
                [&](const TVector3D& A, const TVector3D& B) { LineEdge(res, P, D, A, B, Lines, Segment); });
    return res;
}

T3DIntersection IntersectLineWithConic3D(const TVector3D& P, const TVector3D& D, const TPG_ConicCurve& Curve,
                                         bool Lines, bool Global, bool Segment) {
    T3DIntersection res;
    res.Create(0);
    const TModelView mv(Curve, Global);
    const TFrame F(MatFrameXZ(mv.Point(Curve.Center()), mv.Axis(To3D(Curve.X_Axe())), mv.Axis(To3D(Curve.Normal()))));
    const TVector3D Pf = MatTransformPoint(F.Minv, P), Df = MatTransformVector(F.Minv, D);
    if (!Vec3DPerpendicular(Df, {0, 0, 1}, LengthTolerance) || std::fabs(Pf.z) > CoarseTolerance) return res;
    AddBack(res, IntersectLine2DConic(XY(Pf), XY(Df), Conic2DForm(Curve), Lines, Segment), F, false);
    return res;
}

void IntersectLineCurve3D(const TVector3D& P, const TVector3D& D, const TP_Geometry& Curve, bool Lines, bool Global,
                          bool Segment, T3DIntersection& R) {
    if (auto* l = dynamic_cast<const TPG_Line*>(&Curve))
        R = IntersectLineWithLine3D(P, D, *l, Lines, Global, Segment);
    else if (auto* c = dynamic_cast<const TPG_ConicCurve*>(&Curve))
        R = IntersectLineWithConic3D(P, D, *c, Lines, Global, Segment);
    else if (auto* pl = dynamic_cast<const TPG_Polyline*>(&Curve))
        R = IntersectLineWithPolyline3D(P, D, *pl, Lines, Global, Segment);
    else if (dynamic_cast<const TPG_BSplineCurve*>(&Curve))
        R.Create(0);  // a line against a B-spline has no routine
}

T3DIntersection IntersectPlaneWithLine3D(const TVector3D& P0, const TVector3D& N, const TPG_Line& Curve, bool Global) {
    T3DIntersection res;
    res.Create(0);
    const TModelView mv(Curve, Global);
    const TVector3D S = mv.Point(Curve.GetStartPoint()), E = mv.Point(Curve.GetEndPoint());
    TVector3D I;
    if (IntersectSegmentPlane(P0, N, S, E, I)) res.Add(0, Vec3DLength(S - I) / Vec3DLength(S - E), I, true);
    return res;
}

T3DIntersection IntersectPlaneWithPolyline3D(const TVector3D& P0, const TVector3D& N, const TPG_Polyline& Curve,
                                             bool Global) {
    T3DIntersection res;
    res.Create(0);
    ForEachEdge(Curve, TModelView(Curve, Global), [&](const TVector3D& A, const TVector3D& B) {
        TVector3D I;
        if (IntersectSegmentPlane(P0, N, A, B, I)) res.Add(0, Vec3DLength(A - I) / Vec3DLength(A - B), I, true);
    });
    return res;
}

namespace {

// The plane against the conic in its own plane: the 2D result and the frame; false for
// parallel planes.
bool PlaneConic2D(const TVector3D& P0, const TVector3D& N, const TPG_ConicCurve& C, const TModelView& mv,
                  T2DIntersection& r, TMatrix4x4D& M) {
    const TVector3D Nc = To3D(mv.Axis3F(C.Normal())), X = To3D(mv.Axis3F(C.X_Axe())), Cc = mv.Point(C.Center());
    TVector3D Dir, Pt;
    if (!IntersectPlanesPointNormal(N, Nc, P0, Cc, Dir, Pt)) return false;
    const TFrame F(MatFrameXZ(Cc, X, Nc));
    M = F.M;
    r = IntersectLine2DConic(F.Point2D(Pt), F.Dir2D(Dir), Conic2DForm(C), true, true);
    return true;
}

}  // namespace

T3DIntersection IntersectPlaneWithConic3D(const TVector3D& P0, const TVector3D& N, const TPG_ConicCurve& Curve,
                                          bool Global) {
    T3DIntersection res;
    res.Create(0);
    T2DIntersection r;
    TMatrix4x4D M;
    if (!PlaneConic2D(P0, N, Curve, TModelView(Curve, Global), r, M)) return res;
    res.Touch = r.Touch;
    if (r.Touch) return res;
    const TFrame F(M);
    AddBack(res, r, F, true);
    return res;
}

bool IntersectPlaneConic(const TVector3D& N, const TVector3D& P, const TPG_ConicCurve& Conic, TVector3DArray& Points) {
    T2DIntersection r;
    TMatrix4x4D M;
    if (!PlaneConic2D(P, N, Conic, TModelView(Conic, true), r, M) || !r.Intersect) return false;
    const TFrame F(M);
    Points.clear();
    for (int k = 0; k < r.ICount; ++k) Points.push_back(F.Back(r.IPoints[k]));
    return true;
}

T3DIntersection IntersectPlaneWithBSpline3D(const TVector3D& P0, const TVector3D& N, const TPG_BSplineCurve& Curve,
                                            bool Global) {
    T3DIntersection res;
    res.Create(0);
    const int p = Curve.Degree();
    if (p < 1 || p > 3 || Curve.CPointsCount() < 2) return res;
    // The Bezier form is made on a copy: the queried curve keeps its points and knots.
    std::unique_ptr<TP_Geometry> copy = Curve.Clone();
    auto* bs = dynamic_cast<TPG_BSplineCurve*>(copy.get());
    if (!bs) return res;
    bs->ConvertToCR();
    const TModelView mv(Curve, Global);
    const int count = bs->CPointsCount();
    const TSingleArray& knots = bs->KnotVector();
    TVector3D Nc = mv.Axis(To3D(Curve.Normal()));
    const bool planar = Curve.Planar();
    std::unique_ptr<TFrame> planeFrame;
    TVector3D Dir, Pt;
    if (planar) {
        const TVector3D C0 = mv.Point(bs->GetControlPoint(0));
        if (!IntersectPlanesPointNormal(N, Nc, P0, C0, Dir, Pt)) return res;
        const TVector3D X = mv.Axis(Vec3DNormalize(bs->GetControlPoint(1) - bs->GetControlPoint(0)));
        planeFrame = std::make_unique<TFrame>(MatFrameXZ(C0, X, Nc));
    }
    if (knots.size() <= static_cast<std::size_t>(p)) return res;
    double g = knots[static_cast<std::size_t>(p)];
    for (int i = 0; i + p < count; i += p) {
        const std::size_t kv = static_cast<std::size_t>(i + p + 1);
        if (kv >= knots.size()) break;
        const double v = knots[kv];
        // The span of degree p raised to a cubic.
        TVector3D B[4], Q[4];
        for (int j = 0; j <= p; ++j) B[j] = mv.Point(bs->GetControlPoint(i + j));
        auto mix = [](const TVector3D& a, const TVector3D& b, double wa) {
            return TVector3D{a.x * wa + b.x * (1 - wa), a.y * wa + b.y * (1 - wa), a.z * wa + b.z * (1 - wa)};
        };
        if (p == 3) {
            for (int j = 0; j < 4; ++j) Q[j] = B[j];
        } else if (p == 2) {
            Q[0] = B[0], Q[1] = mix(B[0], B[1], 1.0 / 3), Q[2] = mix(B[1], B[2], 2.0 / 3), Q[3] = B[2];
        } else {
            Q[0] = B[0], Q[1] = mix(B[0], B[1], 2.0 / 3), Q[2] = mix(B[0], B[1], 1.0 / 3), Q[3] = B[1];
        }
        TVector3D I;
        const bool cuts = IntersectSegmentPlane(P0, N, Q[0], Q[1], I) || IntersectSegmentPlane(P0, N, Q[1], Q[2], I) ||
                          IntersectSegmentPlane(P0, N, Q[2], Q[3], I);
        if (cuts) {
            std::unique_ptr<TFrame> spanFrame;
            const TFrame* F = planeFrame.get();
            TVector3D sDir = Dir, sPt = Pt;
            if (!planar) {
                TVector3D X = Vec3DNormalize(Q[1] - Q[0]);
                TVector3D Nn = Vec3DNormalize(Vec3DCross(X, Q[2] - Q[1]));
                if (IntersectPlanesPointNormal(N, Nn, P0, Q[0], sDir, sPt)) {
                    Q[3] = ProjectPointToPlaneAt(Q[3], Nn, Q[0]);
                    spanFrame = std::make_unique<TFrame>(MatFrameXZ(Q[0], X, Nn));
                } else {
                    X = Vec3DNormalize(Q[2] - Q[1]);
                    Nn = Vec3DNormalize(Vec3DCross(X, Q[3] - Q[2]));
                    if (IntersectPlanesPointNormal(N, Nn, P0, Q[1], sDir, sPt)) {
                        Q[0] = ProjectPointToPlaneAt(Q[0], Nn, Q[1]);
                        spanFrame = std::make_unique<TFrame>(MatFrameXZ(Q[1], X, Nn));
                    }
                }
                F = spanFrame.get();
            }
            if (F) {
                const T2DIntersection r =
                    IntersectLine2DBezier(F->Point2D(sPt), F->Dir2D(sDir), F->Point2D(Q[0]), F->Point2D(Q[1]),
                                          F->Point2D(Q[2]), F->Point2D(Q[3]), true);
                for (int k = 0; k < r.ICount; ++k) res.Add(0, g + (v - g) * r.Params2[k], F->Back(r.IPoints[k]), true);
            }
        }
        g = v;
    }
    return res;
}

void IntersectPlaneCurve3D(const TVector3D& P0, const TVector3D& N, const TP_Geometry& Curve, T3DIntersection& R) {
    if (auto* l = dynamic_cast<const TPG_Line*>(&Curve))
        R = IntersectPlaneWithLine3D(P0, N, *l, false);
    else if (auto* c = dynamic_cast<const TPG_ConicCurve*>(&Curve))
        R = IntersectPlaneWithConic3D(P0, N, *c, false);
    else if (auto* pl = dynamic_cast<const TPG_Polyline*>(&Curve))
        R = IntersectPlaneWithPolyline3D(P0, N, *pl, false);
    else if (auto* b = dynamic_cast<const TPG_BSplineCurve*>(&Curve))
        R = IntersectPlaneWithBSpline3D(P0, N, *b, false);
}

T3DIntersection IntersectLineSegments3D(const TPG_Line& L1, const TPG_Line& L2, bool Global) {
    const TModelView m1(L1, Global), m2(L2, Global);
    return IntersectSegments3D(m1.Point(L1.GetStartPoint()), m1.Point(L1.GetEndPoint()), m2.Point(L2.GetStartPoint()),
                               m2.Point(L2.GetEndPoint()));
}

T3DIntersection IntersectLineConic3D(const TPG_Line& Line, const TPG_ConicCurve& Conic, bool Global) {
    T3DIntersection res;
    res.Create(0);
    const TModelView ml(Line, Global), mc(Conic, Global);
    const TVector3D S = ml.Point(Line.GetStartPoint()), E = ml.Point(Line.GetEndPoint());
    const TVector3D N = mc.Axis(To3D(Conic.Normal())), X = mc.Axis(To3D(Conic.X_Axe())), C = mc.Point(Conic.Center());
    if (!SegmentPerpendicular3D(S, E, N)) return res;
    // The segment must lie in the plane, not only run parallel to it.
    if (std::fabs(Vec3DDot(Vec3DNormalize(N), S - C)) > CoarseTolerance) return res;
    const TFrame F(MatFrameXZ(C, X, N));
    AddBack(res, IntersectSegment2DConic(TPG_2DLine(F.Point2D(S), F.Point2D(E)), Conic2DForm(Conic)), F, true);
    return res;
}

T3DIntersection IntersectConicPolyline3D(const TPG_ConicCurve& Conic, const TPG_Polyline& Polyline, bool Global) {
    T3DIntersection res;
    res.Create(0);
    if (!Polyline.Planar()) return res;
    const TModelView mp(Polyline, Global), mc(Conic, Global);
    const TVector3D S = mp.Point(Polyline.GetStartPoint());
    const TVector3F Np = mp.Axis3F(Polyline.Normal()), Nc = mc.Axis3F(Conic.Normal()), Xc = mc.Axis3F(Conic.X_Axe());
    const TVector3D C = mc.Point(Conic.Center());
    const double dc = -(Nc.x * C.x + Nc.y * C.y + Nc.z * C.z), dp = -(Np.x * S.x + Np.y * S.y + Np.z * S.z);
    if (!Vec3FEqualAbsTol(Nc, Np, dc, dp, LengthTolerance)) return res;
    const TFrame F(MatFrameXZ3F(C, Xc, Nc));
    TVector2DArray pts;
    for (int i = 0; i < Polyline.VertsCount(); ++i) pts.push_back(F.Point2D(mp.Point(Polyline.GetVertex(i))));
    TPG_2DPolyline pl2(std::move(pts));
    pl2.Closed = true;
    AddBack(res, IntersectConic2DPolyline(Conic2DForm(Conic), pl2), F, true);
    return res;
}

T3DIntersection IntersectConics3D(const TPG_ConicCurve& C1, const TPG_ConicCurve& C2, bool Global) {
    T3DIntersection res;
    res.Create(0);
    const TModelView m1(C1, Global), m2(C2, Global);
    const TVector3D N1 = m1.Axis(To3D(C1.Normal())), X1 = m1.Axis(To3D(C1.X_Axe())), P1 = m1.Point(C1.Center());
    const TVector3D N2 = m2.Axis(To3D(C2.Normal())), X2 = m2.Axis(To3D(C2.X_Axe())), P2 = m2.Point(C2.Center());
    // Coplanar: parallel normals and the second centre in the first plane (one centre included).
    if (!Vec3DParallel(N1, N2, LengthTolerance) || std::fabs(Vec3DDot(Vec3DNormalize(N1), P2 - P1)) > CoarseTolerance)
        return res;
    const TFrame F(MatFrameXZ(P1, X1, N1));
    const TPG_2DCurve second(F.Point2D(P2), F.Dir2D(X2), F.Dir2D(Vec3DCross(N2, X2)), C2.Radius1(), C2.Radius2(),
                             C2.StartAngle(), C2.EndAngle());
    const T2DIntersection r = Intersect2DConics(Conic2DForm(C1), second);
    AddBack(res, r, F, true);
    if (r.ICount > 0) res.Coincident = r.Coincident;
    return res;
}

// --- curves seen along a view --------------------------------------------------------------

namespace {

TVector3F To3F(const TVector3D& V) {
    return {static_cast<float>(V.x), static_cast<float>(V.y), static_cast<float>(V.z)};
}
bool EndOn(const TVector3D& View, const TVector3D& D) {
    return Vec3DLengthSqr(Vec3DNormalize(Vec3DCross(View, D))) < EndOnTolerance;
}
bool EdgeOn(const TVector3D& View, const TPG_ConicCurve& C) {
    const TVector3F v = To3F(View), n = C.Normal();
    return std::fabs(double(v.x) * n.x + double(v.y) * n.y + double(v.z) * n.z) <= LengthTolerance;
}
TMatrix4x4D ConicFrame(const TPG_ConicCurve& C) { return MatFrameXZ3F(C.Center(), C.X_Axe(), C.Normal()); }
double RayDistance(const TVector3D& Point, const TVector3D& View, const TVector3D& X) {
    return PointLineDistance3D(Point, View, X);
}
double Depth(const TVector3D& Point, const TVector3D& View, const TVector3D& X) {
    return PlaneSignedDistance(PlaneFromPointNormal(Point, View), X);
}
// X moved along the view onto the plane through P0 with normal N (unchanged when parallel).
TVector3D AlongView(const TVector3D& View, const TVector3D& X, const TVector3D& N, const TVector3D& P0) {
    TVector3D I;
    return IntersectLinePlane(View, X, N, P0, I) ? I : X;
}
// Keeps the best of the candidates by measure (the first wins ties).
TVector3D Best(const TVector3DArray& c, const std::function<double(const TVector3D&)>& measure) {
    TVector3D best = c.front();
    double m = measure(best);
    for (std::size_t i = 1; i < c.size(); ++i) {
        const double v = measure(c[i]);
        if (v < m) best = c[i], m = v;
    }
    return best;
}

}  // namespace

bool IntersectLinesInView(const TPG_Line& A, const TPG_Line& B, const TVector3D&, const TVector3D& View,
                          const TVector3D&, bool, bool InfiniteLines, TVector3DArray& Points) {
    const TVector3D SA = A.GetStartPoint(), EA = A.GetEndPoint(), DA = A.Direction();
    const TVector3D SB = B.GetStartPoint(), EB = B.GetEndPoint(), DB = B.Direction();
    const bool endA = EndOn(View, DA), endB = EndOn(View, DB);
    const TVector3D nB = Vec3DNormalize(Vec3DCross(View, DB));
    TVector3D I;
    bool ok = false;
    if (!endA && !endB) {
        if (InfiniteLines) {
            ok = IntersectLinePlane(DA, SA, nB, SB, I);
        } else {
            const T3DIntersection r = IntersectPlaneWithLine3D(EB, nB, A, false);
            ok = r.ICount > 0;
            if (ok) I = r.IPoints[0];
        }
    } else if (endA && !endB) {
        if (InfiniteLines) {
            ok = IntersectLines3D(SA, DA, SB, DB, I, false);
        } else if (IntersectSegmentLine3D(SB, EB, DA, SA, I, false)) {
            I = Vec3DLength(EA - I) <= Vec3DLength(SA - I) ? EA : SA;
            ok = true;
        }
    } else if (!endA && endB) {
        ok = InfiniteLines ? IntersectLines3D(SA, DA, SB, DB, I, false)
                           : IntersectSegmentLine3D(SA, EA, DB, SB, I, false);
    }
    if (!ok) return false;
    Points = {I};
    return true;
}

bool IntersectLineConicInView(const TPG_Line& L, const TPG_ConicCurve& C, const TVector3D& Point, const TVector3D& View,
                              const TVector3D&, bool Nearest, bool InfiniteLines, bool LineFirst,
                              TVector3DArray& Points) {
    const TVector3D S = L.GetStartPoint(), E = L.GetEndPoint(), D = L.Direction(), nC = To3D(C.Normal());
    TVector3D n = Vec3DNormalize(Vec3DCross(View, D));
    const bool endOn = EndOn(View, D);
    if (endOn) {
        if (!EdgeOn(View, C)) {
            n = Vec3DNormalize(Vec3DCross(nC, D));
        } else {
            if (std::fabs(Vec3DDot(C.Center() - S, nC)) > LengthTolerance) return false;
            n = nC;
        }
    }
    TVector3DArray cut;
    if (!IntersectPlaneConic(n, S, C, cut) || cut.empty()) return false;
    const TVector3D k = Vec3DNormalize(Vec3DCross(n, View));
    auto ray = [&](const TVector3D& X) { return RayDistance(Point, View, X); };
    if (InfiniteLines) {
        if (LineFirst)
            for (TVector3D& X : cut) {
                TVector3D Y;
                if (IntersectLinePlane(D, S, k, X, Y)) X = Y;
            }
        Points = Nearest ? TVector3DArray{Best(cut, ray)} : cut;
        return true;
    }
    TVector3DArray acc;
    for (const TVector3D& X : cut) {
        TVector3D Y;
        bool accepted = false;
        if (endOn) {
            accepted = Vec3DLength(S - X) + Vec3DLength(E - X) <= L.GetLength();
            Y = X;
        } else if (IntersectSegmentPlane(X, k, S, E, Y)) {
            accepted = true;
            if (!LineFirst) Y = X;
        }
        if (!accepted) continue;
        if (acc.empty() || !Nearest)
            acc.push_back(Y);
        else if (ray(Y) < ray(acc.front()))
            acc.front() = Y;
    }
    if (acc.empty()) return false;
    Points = std::move(acc);
    return true;
}

TConic2D ConicToConic2D(const TPG_ConicCurve& C, const TMatrix4x4D& M, bool InFrame) {
    TConic2D r{C.Radius1(), C.Radius2(), C.StartAngle(), C.EndAngle(), {0, 0}, {1, 0}, {0, 1}};
    if (InFrame) {
        r.Center = XY(MatTransformPoint(M, C.Center()));
        r.XAxis = Unit2(XY(MatTransformVector(M, To3D(C.X_Axe()))));
        r.YAxis = Unit2(XY(MatTransformVector(M, To3D(C.Y_Axe()))));
    }
    return r;
}

TConic2D ProjectConicToConic2D(const TMatrix4x4D& Minv, const TVector3F& View, const TVector3F& NA, const TVector3D& CA,
                               const TPG_ConicCurve& B) {
    TConic2D r{B.Radius1(), B.Radius2(), B.StartAngle(), B.EndAngle(), {}, {}, {}};
    auto cross2 = [](const TVector3F& a, const TVector3F& b) {
        const float x = a.y * b.z - a.z * b.y, y = a.z * b.x - a.x * b.z, z = a.x * b.y - a.y * b.x;
        return x * x + y * y + z * z;
    };
    const TVector3D V = To3D(View), N = To3D(NA);
    if (cross2(View, NA) < 0.003f && cross2(View, B.Normal()) < 0.003f) {
        r.Center = XY(MatTransformPoint(Minv, B.Center()));
        r.XAxis = Unit2(XY(MatTransformVector(Minv, To3D(B.X_Axe()))));
        r.YAxis = Unit2(XY(MatTransformVector(Minv, To3D(B.Y_Axe()))));
        return r;
    }
    auto onA = [&](const TVector3D& X) {
        const TVector3F off = To3F(Vec3DScale(V, Vec3DDot(N, CA - X) / Vec3DDot(V, N)));
        return Vec3DAdd(X, To3D(off));
    };
    r.Center = XY(MatTransformPoint(Minv, onA(B.Center())));
    const TVector2D u = Sub2(
        XY(MatTransformPoint(Minv, onA(Vec3DAdd(B.Center(), Vec3DScale(To3D(B.X_Axe()), B.Radius1()))))), r.Center);
    const TVector2D v = Sub2(
        XY(MatTransformPoint(Minv, onA(Vec3DAdd(B.Center(), Vec3DScale(To3D(B.Y_Axe()), B.Radius2()))))), r.Center);
    r.XAxis = Unit2(u);
    r.YAxis = Unit2(v);
    if (std::fabs(Vec2DDot(r.XAxis, r.YAxis)) < PointTolerance) {
        r.R1 = Vec2DLength(u);
        r.R2 = Vec2DLength(v);
        return r;
    }
    // Rytz's construction of the principal axes from the conjugate semi-diameters.
    TVector2D w, P;
    if (Vec2DLength(u) <= Vec2DLength(v)) {
        w = {-v.y, v.x};
        P = u;
    } else {
        w = {-u.y, u.x};
        P = v;
    }
    if (Vec2DAngle(P, w) > Pi / 2) w = Vec2DNegate(w);
    const TVector2D e = Vec2DScale(Vec2DAdd(P, w), 0.5);
    const double f = Vec2DLength(e);
    const TVector2D d = Unit2(Sub2(w, e));
    const TVector2D h = Vec2DAdd(e, Vec2DScale(d, f)), l = Sub2(e, Vec2DScale(d, f));
    r.R1 = Vec2DDistance(P, h);
    r.R2 = Vec2DDistance(P, l);
    r.XAxis = Unit2(l);
    r.YAxis = Unit2(h);
    return r;
}

void ConicSilhouetteEnds(const TVector3F& Dir, const TPG_ConicCurve& C, TVector3D& P1, TVector3D& P2) {
    const TVector3F N = C.Normal();
    const TVector3D q = Vec3DNormalize(Vec3DCross(To3D(Dir), To3D(N)));
    const double alpha = Vec3FAngle2Pi(To3F(q), C.X_Axe(), N);
    const double st = C.StartAngle(), e = C.EndAngle();
    if (TwoPi - e + st < AngleTolerance) {
        const double hw = std::sqrt(C.Radius1() * C.Radius1() * std::cos(alpha) * std::cos(alpha) +
                                    C.Radius2() * C.Radius2() * std::sin(alpha) * std::sin(alpha));
        P1 = Vec3DAdd(C.Center(), Vec3DScale(q, hw));
        P2 = C.Center() - Vec3DScale(q, hw);
        return;
    }
    const double phi = C.AngleToStandardParameter(-alpha);
    auto onArc = [&](double a, double& at) {
        for (double k : {0.0, TwoPi, -TwoPi, 2 * TwoPi})
            if (st <= a + k && a + k <= e) {
                at = a + k;
                return true;
            }
        return false;
    };
    double a1 = 0, a2 = 0;
    const bool f1 = onArc(phi, a1), f2 = onArc(phi + Pi, a2);
    const TVector3D S = C.AngleToPoint(st), E = C.AngleToPoint(e);
    auto across = [&](const TVector3D& X) { return ProjectPointOnLine3D(C.Center(), q, X); };
    if (f1) P1 = C.AngleToPoint(a1);
    if (f2) P2 = C.AngleToPoint(a2);
    if (f1 && !f2) {
        P2 = across(Vec3DDistance(S, P1) > Vec3DDistance(E, P1) ? S : E);
    } else if (f2 && !f1) {
        P1 = across(Vec3DDistance(S, P2) >= Vec3DDistance(E, P2) ? S : E);
    } else if (!f1 && !f2) {
        // Neither extreme on the arc: the arc covers the stretch between its end points.
        P1 = across(S);
        P2 = across(E);
    }
}

bool IntersectConicsInView(const TPG_ConicCurve& A, const TPG_ConicCurve& B, const TVector3D& Point,
                           const TVector3D& View, const TVector3D&, bool Nearest, TVector3DArray& Points) {
    const TFrame FA(ConicFrame(A)), FB(ConicFrame(B));
    const TConic2D CA = ConicToConic2D(A, FA.Minv, false);
    const bool edgeA = EdgeOn(View, A), edgeB = EdgeOn(View, B);
    auto ray = [&](const TVector3D& X) { return RayDistance(Point, View, X); };
    auto depth = [&](const TVector3D& X) { return Depth(Point, View, X); };
    auto dist = [&](const TVector3D& X) { return Vec3DDistance(Point, X); };
    auto aPoints = [&](const TVector2DArray& pts) {
        TVector3DArray r;
        for (const TVector2D& q : pts) r.push_back(FA.Back(q));
        return r;
    };
    auto keep = [&](const TVector3DArray& c, const std::function<double(const TVector3D&)>& m) {
        Points = Nearest ? TVector3DArray{Best(c, m)} : c;
        return true;
    };
    if (!edgeA && !edgeB) {
        const TConic2D CB = ProjectConicToConic2D(FA.Minv, To3F(View), A.Normal(), A.Center(), B);
        TVector2DArray pts;
        if (!Conic2DPairPoints(CA, CB, pts)) return false;
        return keep(aPoints(pts), ray);
    }
    if (edgeA && !edgeB) {
        TVector3D P1, P2;
        ConicSilhouetteEnds(To3F(View), A, P1, P2);
        const TVector3D NB = To3D(B.Normal());
        P1 = AlongView(View, P1, NB, B.Center());
        P2 = AlongView(View, P2, NB, B.Center());
        TVector2DArray pts;
        if (!SegmentConic2DPoints(FB.Point2D(P1), FB.Point2D(P2), ConicToConic2D(B, FB.Minv, false), pts)) return false;
        TVector3DArray bp{FB.Back(pts[0])};
        if (pts.size() > 1) {
            if (!Nearest)
                bp.push_back(FB.Back(pts[1]));
            else if (Vec2DDistance(pts[1], FB.Point2D(Point)) < Vec2DDistance(pts[0], FB.Point2D(Point)))
                bp[0] = FB.Back(pts[1]);
        }
        const TVector3D n = Vec3DNormalize(Vec3DCross(View, To3D(A.Normal())));
        TVector3DArray res;
        for (std::size_t i = 0; i < bp.size(); ++i) {
            TVector3DArray on;
            if (!IntersectPlaneConic(n, bp[i], A, on)) continue;
            if (Nearest && on.size() > 1) on = {Best(on, depth)};
            res.insert(res.end(), on.begin(), on.end());
        }
        if (res.empty()) return false;
        Points = std::move(res);
        return true;
    }
    if (!edgeA && edgeB) {
        TVector3D P1, P2;
        ConicSilhouetteEnds(To3F(View), B, P1, P2);
        const TVector3D NA = To3D(A.Normal());
        P1 = AlongView(View, P1, NA, A.Center());
        P2 = AlongView(View, P2, NA, A.Center());
        TVector2DArray pts;
        if (!SegmentConic2DPoints(FA.Point2D(P1), FA.Point2D(P2), CA, pts)) return false;
        return keep(aPoints(pts), dist);
    }
    TVector3D PA1, PA2, PB1, PB2;
    ConicSilhouetteEnds(To3F(View), A, PA1, PA2);
    ConicSilhouetteEnds(To3F(View), B, PB1, PB2);
    PB1 = AlongView(View, PB1, View, A.Center());
    PB2 = AlongView(View, PB2, View, A.Center());
    const T3DIntersection r = IntersectSegments3D(PA1, PA2, PB1, PB2);
    if (!r.Intersect || r.IPoints.empty()) return false;
    TVector2DArray cut;
    if (!LineConic2DPoints(Unit2(FA.Dir2D(View)), FA.Point2D(r.IPoints[0]), CA, cut)) return false;
    return keep(aPoints(cut), depth);
}

bool IntersectCurvesInView(const TP_Geometry& A, const TP_Geometry& B, const TVector3D& Point, const TVector3D& View,
                           const TVector3D& ViewX, bool Nearest, bool InfiniteLines, TVector3DArray& Points) {
    const auto *la = dynamic_cast<const TPG_Line*>(&A), *lb = dynamic_cast<const TPG_Line*>(&B);
    const auto *ca = dynamic_cast<const TPG_ConicCurve*>(&A), *cb = dynamic_cast<const TPG_ConicCurve*>(&B);
    if (la && lb) return IntersectLinesInView(*la, *lb, Point, View, ViewX, Nearest, InfiniteLines, Points);
    if (la && cb) return IntersectLineConicInView(*la, *cb, Point, View, ViewX, Nearest, InfiniteLines, true, Points);
    if (ca && lb) return IntersectLineConicInView(*lb, *ca, Point, View, ViewX, Nearest, InfiniteLines, false, Points);
    if (ca && cb) return IntersectConicsInView(*ca, *cb, Point, View, ViewX, Nearest, Points);
    return false;
}

// --- projection onto a plane ----------------------------------------------------------------

namespace {

TVector3D AlongDir(const TVector3D& D, const TVector3D& P, const TVector3D& N, const TVector3D& Q) {
    TVector3D I;
    return IntersectLinePlane(D, P, N, Q, I) ? I : P;
}

template <class T>
std::unique_ptr<T> CloneAs(const T& g) {
    std::unique_ptr<TP_Geometry> c = g.Clone();
    if (auto* t = dynamic_cast<T*>(c.get())) {
        c.release();
        return std::unique_ptr<T>(t);
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<TP_LinearGeometry> ProjectConicToPlane(const TVector3D& D, const TVector3D& N, const TVector3D& Q,
                                                       const TPG_ConicCurve& Conic, bool Global) {
    std::unique_ptr<TPG_ConicCurve> model;
    const TGeometryOwner* owner = Global ? Conic.Owner() : nullptr;
    if (owner) {
        const TVector3D c = owner->RecalcVertex3D(Conic.Center(), nullptr);
        const TVector3F x = owner->RecalcAxe3F(Conic.X_Axe()), n = owner->RecalcAxe3F(Conic.Normal());
        model = Conic.Closed() ? TPG_ConicCurve::Ellipse(c, n, x, Conic.Radius1(), Conic.Radius2(), false)
                               : TPG_ConicCurve::Arc(c, x, n, Conic.Radius1(), Conic.Radius2(), Conic.StartAngle(),
                                                     Conic.EndAngle());
    }
    const TPG_ConicCurve& C = model ? *model : Conic;
    const TVector3D Cn = To3D(C.Normal());
    if (std::fabs(Vec3DDot(D, N)) <= LengthTolerance) return CloneAs(C);
    if (std::fabs(Vec3DDot(D, Cn)) <= LengthTolerance) {
        TVector3D P1, P2;
        ConicSilhouetteEnds(To3F(D), C, P1, P2);
        return std::make_unique<TPG_Line>(AlongDir(D, P1, N, Q), AlongDir(D, P2, N, Q));
    }
    if (Vec3DLengthSqr(Vec3DCross(Cn, N)) < PointTolerance && Vec3DLengthSqr(Vec3DCross(Cn, D)) < PointTolerance) {
        auto r = CloneAs(C);
        if (r) r->SetCenter(ProjectPointToPlaneAt(C.Center(), N, Q));
        return r;
    }
    const TVector3D c1 = AlongDir(D, C.Center(), N, Q);
    const TVector3D u = AlongDir(D, Vec3DAdd(C.Center(), Vec3DScale(To3D(C.X_Axe()), C.Radius1())), N, Q) - c1;
    const TVector3D v = AlongDir(D, Vec3DAdd(C.Center(), Vec3DScale(To3D(C.Y_Axe()), C.Radius2())), N, Q) - c1;
    double R1, R2;
    TVector3F X, normal;
    if (std::fabs(Vec3DDot(u, v)) < PointTolerance) {
        R1 = Vec3DLength(u);
        R2 = Vec3DLength(v);
        X = To3F(Vec3DNormalize(u));
        normal = To3F(Vec3DNormalize(Vec3DCross(Vec3DNormalize(u), Vec3DNormalize(v))));
    } else {
        // Rytz's construction in the plane.
        TVector3D w, P;
        if (Vec3DLength(u) <= Vec3DLength(v)) {
            w = Vec3DCross(N, v);
            P = u;
        } else {
            w = Vec3DCross(N, u);
            P = v;
        }
        if (Vec3DAngle(P, w) > Pi / 2) w = Vec3DScale(w, -1);
        const TVector3D e = Vec3DScale(Vec3DAdd(P, w), 0.5);
        const double f = Vec3DLength(e);
        const TVector3D k = Vec3DNormalize(w - e);
        const TVector3D h = Vec3DAdd(e, Vec3DScale(k, f)), l = e - Vec3DScale(k, f);
        R1 = Vec3DLength(P - h);
        R2 = Vec3DLength(P - l);
        const TVector3F n3 = To3F(N);
        normal = To3F(Vec3DNormalize(
            Vec3DCross(To3D(Vec3FProjectOnPlane(C.X_Axe(), n3)), To3D(Vec3FProjectOnPlane(C.Y_Axe(), n3)))));
        X = To3F(Vec3DNormalize(l));
    }
    if (C.IsArc()) {
        auto r = TPG_ConicCurve::Arc(c1, X, normal, R1, R2, 0, Pi);
        const TVector3D S1 = AlongDir(D, C.GetStartPoint(), N, Q), E1 = AlongDir(D, C.GetEndPoint(), N, Q);
        double a1 = r->AngleToStandardParameter(Vec3FAngle2Pi(X, To3F(S1 - c1), normal));
        const double a2 = r->AngleToStandardParameter(Vec3FAngle2Pi(X, To3F(E1 - c1), normal));
        if (a1 > a2) a1 -= TwoPi;
        r->SetData(c1, normal, X, R1, R2, a1, a2, false, false, true);
        return r;
    }
    return TPG_ConicCurve::Ellipse(c1, normal, X, R1, R2, model ? false : C.Fill());
}

std::unique_ptr<TP_LinearGeometry> ProjectCurveToPlane(const TVector3D& N, const TVector3D& Q,
                                                       const TP_LinearGeometry& Curve, bool Global, bool Outline) {
    const TModelView mv(Curve, Global);
    auto onPlane = [&](const TVector3D& P) { return ProjectPointToPlaneAt(mv.Point(P), N, Q); };
    if (auto* l = dynamic_cast<const TPG_Line*>(&Curve))
        return std::make_unique<TPG_Line>(onPlane(l->GetStartPoint()), onPlane(l->GetEndPoint()));
    if (auto* pl = dynamic_cast<const TPG_Polyline*>(&Curve)) {
        // All vertices at once: one rebuild (a rebuild per vertex is quadratic in the count).
        TVector3DArray v(static_cast<std::size_t>(pl->VertsCount()));
        for (int i = 0; i < pl->VertsCount(); ++i) v[static_cast<std::size_t>(i)] = onPlane(pl->GetVertex(i));
        // An outline is not triangulated: a section seen nearly edge-on is a sliver of many
        // touching edges, whose triangulation costs far more than its vertices.
        if (pl->Closed()) return TPG_Polyline::Polygon(std::move(v), pl->Filled() && !Outline);
        return TPG_Polyline::Polyline(std::move(v));
    }
    if (auto* c = dynamic_cast<const TPG_ConicCurve*>(&Curve)) return ProjectConicToPlane(N, N, Q, *c, Global);
    if (auto* b = dynamic_cast<const TPG_BSplineCurve*>(&Curve)) {
        auto r = CloneAs(*b);
        if (r)
            for (int i = 0; i < b->CPointsCount(); ++i) r->SetControlPoint(i, onPlane(b->GetControlPoint(i)));
        return r;
    }
    if (auto* g = dynamic_cast<const TP_ComplexLinearGeometry*>(&Curve)) {
        auto r = std::make_unique<TP_ComplexLinearGeometry>();
        // The target plane, turned to the side of the source normal (so the outer contour keeps
        // running counter-clockwise about it).
        TVector3F n = To3F(N);
        const TVector3F src = mv.Axis3F(g->Normal());
        if (double(src.x) * n.x + double(src.y) * n.y + double(src.z) * n.z < 0) n = {-n.x, -n.y, -n.z};
        r->SetData(n, -Vec3DDot(To3D(n), Q), g->Closed(), g->Fill() && !Outline, false);
        for (const TContour& contour : g->Contours()) {
            std::vector<std::unique_ptr<TP_LinearGeometry>> curves;
            for (const TP_LinearGeometry* c : contour) curves.push_back(ProjectCurveToPlane(N, Q, *c, Global, Outline));
            r->AppendOwnedContour(std::move(curves));
        }
        if (r->Fill()) r->Tessellate();
        return r;
    }
    return nullptr;
}

}  // namespace cvp
