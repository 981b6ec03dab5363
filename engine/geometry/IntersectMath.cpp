#include "engine/geometry/IntersectMath.h"

#include <array>
#include <cmath>

#include "engine/foundation/EquationSolvers.h"
#include "engine/foundation/VectorArithmetic.h"

namespace cvp {
namespace {

TVector3D Sub(const TVector3D& A, const TVector3D& B) { return {A.x - B.x, A.y - B.y, A.z - B.z}; }
TVector3D Unit(const TVector3D& V) { return Vec3DNormalize(V); }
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

bool IntersectLines3D(const TVector3D& P1, const TVector3D& D1, const TVector3D& P2, const TVector3D& D2,
                      TVector3D& I, bool Lines) {
  if (Vec3DEqualTol(P1, P2, LengthTolerance)) {
    if (Vec3DParallel(D1, D2, LengthTolerance)) return false;
    I = P1;
    return true;
  }
  const TVector3D C = Vec3DCross(D1, D2);
  if (Vec3DIsZeroTol(C, LengthTolerance)) return false;
  const TVector3D W = Sub(P2, P1);
  if (std::fabs(Vec3DDot(C, W)) > 0.01) return false;
  const double t = Vec3DDot(Vec3DCross(W, D2), C) / Vec3DDot(C, C);
  if (!Lines && t < -LengthTolerance) return false;
  I = Vec3DAdd(P1, Vec3DScale(D1, t));
  if (Lines) return true;
  return Vec3DSameDirection(Unit(Sub(I, P2)), D2, PointTolerance);
}

bool IntersectSegmentLine3D(const TVector3D& A1, const TVector3D& A2, const TVector3D& D2, const TVector3D& P2,
                            TVector3D& I, bool Lines) {
  if (!IntersectLines3D(A1, Unit(Sub(A2, A1)), P2, D2, I, Lines)) return false;
  return SegmentExcess(A1, A2, I) < LengthTolerance;
}

bool IntersectLinePlane(const TVector3D& D, const TVector3D& Q, const TVector3D& N, const TVector3D& P0,
                        TVector3D& I) {
  const double den = Vec3DDot(D, N);
  if (std::fabs(den) < LengthTolerance) return false;
  I = Vec3DAdd(Q, Vec3DScale(D, Vec3DDot(N, Sub(P0, Q)) / den));
  return !HasNaN(I);
}

bool IntersectLinePlaneND(const TVector3D& D, const TVector3D& Q, const TVector3D& N, double d, TVector3D& I) {
  const double den = Vec3DDot(D, N);
  if (std::fabs(den) < LengthTolerance) return false;
  const TVector3D X0 = Vec3DScale(N, -d);
  I = Vec3DAdd(Q, Vec3DScale(D, Vec3DDot(N, Sub(X0, Q)) / den));
  return !HasNaN(I);
}

bool IntersectLinePlaneEq(const TPlane& Plane, const TVector3D& Q, const TVector3D& D, TVector3D& I) {
  const TVector3D N{Plane.a, Plane.b, Plane.c};
  const double den = Vec3DDot(N, D);
  if (std::fabs(den) < LengthTolerance) return false;
  const TVector3D X0{-Plane.a * Plane.d, -Plane.b * Plane.d, -Plane.c * Plane.d};
  I = Vec3DAdd(Q, Vec3DScale(D, Vec3DDot(N, Sub(X0, Q)) / den));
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

bool IntersectPlanes(const TVector3D& N1, const TVector3D& N2, double d1, double d2, TVector3D& Dir,
                     TVector3D& P) {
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

bool IntersectPlanesPointNormal(const TVector3D& N1, const TVector3D& N2, const TVector3D& P1,
                                const TVector3D& P2, TVector3D& Dir, TVector3D& P) {
  return IntersectPlanes(N1, N2, -Vec3DDot(P1, N1), -Vec3DDot(P2, N2), Dir, P);
}

bool IntersectSegmentPlane(const TVector3D& P0, const TVector3D& N, const TVector3D& A, const TVector3D& B,
                           TVector3D& I) {
  if (!IntersectLinePlane(Unit(Sub(B, A)), A, N, P0, I)) return false;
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
  const TVector3D U = Sub(A2, A1), V = Sub(B2, B1), C = Vec3DCross(U, V);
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
  const TVector3D W = Sub(B1, A1);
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
  if (Vec3DLength(Sub(C1, C0)) < LengthTolerance) {
    if (Vec3DLength(Sub(C3, C0)) < LengthTolerance) return false;
    O = C3, X = C0, XY = C1, Y = C2;
    rotation = RotA;
  } else if (Vec3DLength(Sub(C3, C0)) < LengthTolerance) {
    O = C1, X = C2, XY = C3, Y = C0;
    rotation = RotB;
  }
  const TVector3D E1 = Sub(X, O), E2 = Sub(Y, O), W = Sub(P, O);
  const TVector3D E12 = Vec3DCross(E1, E2);
  if (Vec3DLength(E12) < LengthTolerance) return false;
  const TVector3D Nn = Unit(E12);
  const TVector3D T1 = Vec3DCross(Nn, E2);
  const double den = Vec3DDot(E1, T1);
  const double a = Vec3DDot(W, T1) / den;
  if (a < -LengthTolerance) return false;
  const double b = Vec3DDot(Nn, Vec3DCross(W, E1)) / den;
  if (b < -LengthTolerance) return false;
  if (a + b > 1) {
    const TVector3D F1 = Sub(Y, XY), F2 = Sub(X, XY), T3 = Vec3DCross(Nn, F2);
    const double den2 = Vec3DDot(F1, T3);
    if (std::fabs(den2) < LengthTolerance) return false;
    const TVector3D W2 = Sub(P, XY);
    if (Vec3DDot(W2, T3) / den2 < -LengthTolerance) return false;
    if (Vec3DDot(Nn, Vec3DCross(W2, F1)) / den2 < -LengthTolerance) return false;
  }
  // G = R*E1 + Q*E2 by Cramer's rule on the dominant coordinate plane of E1 x E2.
  const TVector3D G = Sub(XY, O);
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

}  // namespace cvp
