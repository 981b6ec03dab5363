/*
 * Reduces points, point arrays and other ranges to axis-aligned bounding ranges, and tests such
 * ranges against fence and view-frustum planes. Builders seed a range with the first point and
 * widen it axis by axis through AddAxis; Range3DTransform goes by way of the eight corners and the
 * transformed-points builder. Both frustum tests settle the depth between the near and far planes
 * first, then leave the other planes to CornersInsideSidesAndFar. Point text passes through
 * RoundHalfAway and then FloatText. The functions share no state, so calls depend on their
 * arguments alone.
 */
#include "engine/foundation/RangeUtils.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"

namespace cvp {

namespace {

// The corner order of the frustum tests.
std::array<TVector3D, 8> FrustumCorners(const TRange3D& R) {
    // A fixed array avoids a heap allocation for each range tested. The order differs from
    // Range3DCorners and matters: Range3DInFrustum may stop partway through it.
    return {{{R.Xmin, R.Ymin, R.Zmin},
             {R.Xmax, R.Ymin, R.Zmin},
             {R.Xmin, R.Ymin, R.Zmax},
             {R.Xmax, R.Ymin, R.Zmax},
             {R.Xmax, R.Ymax, R.Zmin},
             {R.Xmax, R.Ymax, R.Zmax},
             {R.Xmin, R.Ymax, R.Zmax},
             {R.Xmin, R.Ymax, R.Zmin}}};
}

// False when all corners lie on the outer side of one of the planes 0 to 4.
bool CornersInsideSidesAndFar(const std::array<TVector3D, 8>& corners, const TFrustumVolume& F) {
    // Plane 5, the near plane, is left out because the callers have already judged it. A true
    // result only says that no single plane has the whole box on its outer side; a corner exactly
    // on a plane does not count as inside.
    for (int p = 0; p < 5; ++p) {
        bool any = false;
        for (const TVector3D& c : corners)
            if (PlaneSignedDistance(F[p], c) > 0) {
                any = true;
                break;
            }
        if (!any) return false;
    }
    return true;
}

// Needs mn <= mx on entry: a value below mn then cannot also exceed mx, so one branch is enough.
// Ranges seeded from a point meet this.
void AddAxis(double& mn, double& mx, double v) {
    if (mn > v)
        mn = v;
    else
        mx = std::max(mx, v);
}

// The shortest text of v with at most 15 significant digits: fixed notation, or
// "1.5E-5" when the decimal exponent is below -4 or reaches 15. Independent of the C
// locale; the decimal separator is given.
std::string FloatText(double v, char separator) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    // Also catches negative zero, so -0.04 rounded to one decimal gives "0" and not "-0".
    if (v == 0) return "0";
    char buf[64];
    // Fifteen digits hide the binary noise left by RoundHalfAway: 0.3 at one decimal comes back as
    // 0.30000000000000004 and is written "0.3".
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    std::string s(buf, res.ptr);
    const auto e = s.find('e');
    if (e != std::string::npos) {
        // Reading the exponent as a number drops its plus sign and leading zeros: "1.5e-05"
        // becomes "1.5E-5" and "1e+15" becomes "1E15".
        const int exponent = std::atoi(s.c_str() + e + 1);
        s = s.substr(0, e) + "E" + std::to_string(exponent);
    }
    std::replace(s.begin(), s.end(), '.', separator);
    return s;
}

// Adds half a unit in the direction of the sign, then cuts the fraction: -2.5 at 0 decimals
// becomes -3. Negative Decimals round to tens, hundreds and so on: 1250 at -2 is 12.5 units of
// 100, giving 1300.
double RoundHalfAway(double v, int Decimals) {
    const double scale = Decimals >= 0 ? 1 / std::pow(10.0, Decimals) : std::pow(10.0, -static_cast<double>(Decimals));
    return std::trunc(v / scale + (v < 0 ? -0.5 : 0.5)) * scale;
}

}  // namespace

// A cleared range is a real box at the origin, not an empty one: points added to it afterwards
// give a range that still contains the origin.
void Range3DClear(TRange3D& R) { R = TRange3D{}; }
void Range2DClear(TRange2D& R) { R = TRange2D{}; }
// The brace lists here fill the ranges by position, all minima first and then all maxima.
TRange3D Range3DSymmetric(double a) { return {-a, -a, -a, a, a, a}; }
TRange3D Range3DFromPoint(const TVector3D& P) { return {P.x, P.y, P.z, P.x, P.y, P.z}; }
TRange2D Range2DFromPoint(const TVector2D& P) { return {P.x, P.y, P.x, P.y}; }

void Range3DAddPoint(TRange3D& R, const TVector3D& P) {
    AddAxis(R.Xmin, R.Xmax, P.x);
    AddAxis(R.Ymin, R.Ymax, P.y);
    AddAxis(R.Zmin, R.Zmax, P.z);
}

void Range2DAddPoint(TRange2D& R, const TVector2D& P) {
    AddAxis(R.Xmin, R.Xmax, P.x);
    AddAxis(R.Ymin, R.Ymax, P.y);
}

TRange3D Range3DOfPoints(TVector3DSpan Points) {
    if (Points.empty()) return {};
    TRange3D R = Range3DFromPoint(Points[0]);
    for (std::size_t i = 1; i < Points.size(); ++i) Range3DAddPoint(R, Points[i]);
    return R;
}

TRange3D Range3DOfPointArrays(const TVector3DArray2& Arrays) {
    TRange3D R;
    // The flag makes the first point found replace the zero range, which would otherwise pull the
    // origin into the result. It spans the arrays, so empty leading ones do no harm.
    bool first = true;
    for (const TVector3DArray& points : Arrays)
        for (const TVector3D& p : points) {
            if (first)
                R = Range3DFromPoint(p);
            else
                Range3DAddPoint(R, p);
            first = false;
        }
    return R;
}

// Transforms each point before bounding it, which under rotation can give a tighter box than
// bounding first and calling Range3DTransform.
TRange3D Range3DOfPointsTransformed(TVector3DSpan Points, const TMatrix4x4D& M) {
    if (Points.empty()) return {};
    TRange3D R = Range3DFromPoint(MatTransformPoint(M, Points[0]));
    for (std::size_t i = 1; i < Points.size(); ++i) Range3DAddPoint(R, MatTransformPoint(M, Points[i]));
    return R;
}

void Range3DTranslate(TRange3D& R, const TVector3D& V) {
    R.Xmin += V.x;
    R.Ymin += V.y;
    R.Zmin += V.z;
    R.Xmax += V.x;
    R.Ymax += V.y;
    R.Zmax += V.z;
}

// The result bounds the turned box, not its contents, so repeated rotations can enlarge it: a unit
// square turned by 45 degrees gets sides of about 1.414.
void Range3DTransform(TRange3D& R, const TMatrix4x4D& M) { R = Range3DOfPointsTransformed(Range3DCorners(R), M); }

// An all-zero range is not neutral here; it extends the result to the origin.
TRange3D Range3DUnion(const TRange3D& A, const TRange3D& B) {
    return {std::min(A.Xmin, B.Xmin), std::min(A.Ymin, B.Ymin), std::min(A.Zmin, B.Zmin),
            std::max(A.Xmax, B.Xmax), std::max(A.Ymax, B.Ymax), std::max(A.Zmax, B.Zmax)};
}

TRange2D Range2DUnion(const TRange2D& A, const TRange2D& B) {
    return {std::min(A.Xmin, B.Xmin), std::min(A.Ymin, B.Ymin), std::max(A.Xmax, B.Xmax), std::max(A.Ymax, B.Ymax)};
}

TRange3D Range3DIntersection(const TRange3D& A, const TRange3D& B) {
    TRange3D R{std::max(A.Xmin, B.Xmin), std::max(A.Ymin, B.Ymin), std::max(A.Zmin, B.Zmin),
               std::min(A.Xmax, B.Xmax), std::min(A.Ymax, B.Ymax), std::min(A.Zmax, B.Zmax)};
    // For 0..2 and 5..7 the bounds come out as 5 and 2, crossed, and are reset to 0..0. Ranges
    // that merely touch keep their common coordinate.
    if (R.Xmin > R.Xmax) R.Xmin = R.Xmax = 0;
    if (R.Ymin > R.Ymax) R.Ymin = R.Ymax = 0;
    if (R.Zmin > R.Zmax) R.Zmin = R.Zmax = 0;
    return R;
}

TRange2D Range3DTo2D(const TRange3D& R) { return {R.Xmin, R.Ymin, R.Xmax, R.Ymax}; }

TRange3D Range3DInflate(const TRange3D& R, double Factor) {
    // The floor of 0.001 lets a flat axis grow as well. The margin goes on both sides, so extent
    // 10 with Factor 1.1 becomes 12, not 11. A Factor of at least 1 keeps each minimum at or below
    // its maximum.
    const auto grow = [Factor](double mn, double mx) { return std::max(std::fabs(mx - mn), 0.001) * (Factor - 1); };
    const double ex = grow(R.Xmin, R.Xmax), ey = grow(R.Ymin, R.Ymax), ez = grow(R.Zmin, R.Zmax);
    return {R.Xmin - ex, R.Ymin - ey, R.Zmin - ez, R.Xmax + ex, R.Ymax + ey, R.Zmax + ez};
}

TVector3D Range3DCenter(const TRange3D& R) {
    return {(R.Xmin + R.Xmax) * 0.5, (R.Ymin + R.Ymax) * 0.5, (R.Zmin + R.Zmax) * 0.5};
}

double Range3DVolume(const TRange3D& R) {
    const double dx = R.Xmax - R.Xmin, dy = R.Ymax - R.Ymin, dz = R.Zmax - R.Zmin;
    const double v = dx * dy * dz;
    // A 10 by 5 by 0 box has product 0 but yields 0.001, while a single point keeps its 0. The
    // replacement needs at least one extent above LengthTolerance.
    if (v < LengthTolerance &&
        (std::fabs(dx) > LengthTolerance || std::fabs(dy) > LengthTolerance || std::fabs(dz) > LengthTolerance))
        return 0.001;
    return v;
}

// A flat box counts both faces: 10 by 5 by 0 gives 100.
double Range3DSurfaceArea(const TRange3D& R) {
    const double dx = R.Xmax - R.Xmin, dy = R.Ymax - R.Ymin, dz = R.Zmax - R.Zmin;
    return 2 * dx * dy + 2 * dx * dz + 2 * dy * dz;
}

TVector3DArray Range3DCorners(const TRange3D& R) {
    return {{R.Xmin, R.Ymin, R.Zmin}, {R.Xmax, R.Ymin, R.Zmin}, {R.Xmax, R.Ymax, R.Zmin}, {R.Xmin, R.Ymax, R.Zmin},
            {R.Xmin, R.Ymin, R.Zmax}, {R.Xmax, R.Ymin, R.Zmax}, {R.Xmax, R.Ymax, R.Zmax}, {R.Xmin, R.Ymax, R.Zmax}};
}

// Looks for a separating gap on each axis; a gap of exactly Tol still counts as overlap.
bool Range3DOverlap(const TRange3D& A, const TRange3D& B, double Tol) {
    return !(B.Xmin - A.Xmax > Tol || A.Xmin - B.Xmax > Tol || B.Ymin - A.Ymax > Tol || A.Ymin - B.Ymax > Tol ||
             B.Zmin - A.Zmax > Tol || A.Zmin - B.Zmax > Tol);
}

bool Range2DOverlap(const TRange2D& A, const TRange2D& B, double Tol) {
    return !(B.Xmin - A.Xmax > Tol || A.Xmin - B.Xmax > Tol || B.Ymin - A.Ymax > Tol || A.Ymin - B.Ymax > Tol);
}

bool Range3DInFence(const TRange3D& R, const TFenceVolume& Planes, TFenceMode Mode) {
    const TVector3DArray corners = Range3DCorners(R);
    switch (Mode) {
        // Corners lying on a plane count as inside, and a fence without planes accepts every
        // range.
        case fmInside:
            for (const TVector3D& c : corners)
                for (const TPlane& p : Planes)
                    if (PlaneSignedDistance(p, c) < 0) return false;
            return true;
        // Each corner must be outside at least one plane, but different corners may be outside
        // different planes.
        case fmOutside:
            for (const TVector3D& c : corners) {
                bool outside = false;
                for (const TPlane& p : Planes)
                    if (PlaneSignedDistance(p, c) < 0) {
                        outside = true;
                        break;
                    }
                if (!outside) return false;
            }
            return true;
        // Rejects the box only when one plane has no corner strictly on its inner side, so boxes
        // wholly inside pass too.
        case fmCrossInside:
            for (const TPlane& p : Planes) {
                bool positive = false;
                for (const TVector3D& c : corners)
                    if (PlaneSignedDistance(p, c) > 0) {
                        positive = true;
                        break;
                    }
                if (!positive) return false;
            }
            return true;
        // The exact opposite of fmInside: one corner outside one plane is enough.
        case fmCrossOutside:
            for (const TVector3D& c : corners)
                for (const TPlane& p : Planes)
                    if (PlaneSignedDistance(p, c) < 0) return true;
            return false;
    }
    return false;
}

bool PointInFrustum(const TVector3D& P, double& Dist, const TFrustumVolume& Frustum) {
    for (const TPlane& plane : Frustum) {
        // Dist is overwritten plane by plane; the near plane comes last in the array, so its value
        // is the one that remains.
        Dist = PlaneSignedDistance(plane, P);
        if (Dist < 0) {
            Dist = 0;
            return false;
        }
    }
    return true;
}

// A box that reaches from behind the near plane to beyond the far plane has no corner
// between them, yet is in view (the camera is inside it): it counts as visible at
// depth 0 when the side planes keep it.
bool Range3DInFrustum(const TRange3D& R, double& Dist, const TFrustumVolume& Frustum) {
    // For facing parallel planes with unit normals the sum of the d terms is their separation: d
    // values of -1 and 10 give a depth of 9.
    const double depth = std::fabs(Frustum[4].d + Frustum[5].d);
    Dist = depth;
    const auto corners = FrustumCorners(R);
    bool qualified = false, nearSide = false, farSide = false;
    for (const TVector3D& c : corners) {
        const double v = PlaneSignedDistance(Frustum[5], c);
        if (v > LengthTolerance && depth - v > LengthTolerance) {
            qualified = true;
            if (v < Dist) Dist = v;
        } else {
            // Once a corner has qualified, the next one that does not ends the scan, so Dist
            // covers only the corners seen until then. Range3DInFrustumAll has no such stop.
            if (qualified) break;
            nearSide = nearSide || !(v > LengthTolerance);
            farSide = farSide || !(depth - v > LengthTolerance);
        }
    }
    if (!qualified) {
        Dist = 0;
        if (!(nearSide && farSide)) return false;
    }
    return CornersInsideSidesAndFar(corners, Frustum);
}

bool Range3DInFrustumAll(const TRange3D& R, double& Dist, const TFrustumVolume& Frustum) {
    const double depth = std::fabs(Frustum[4].d + Frustum[5].d);
    Dist = depth;
    const auto corners = FrustumCorners(R);
    bool nearSide = false, farSide = false;
    for (const TVector3D& c : corners) {
        const double v = PlaneSignedDistance(Frustum[5], c);
        if (v > 0 && v < Dist) Dist = v;
        nearSide = nearSide || !(v > 0);
        farSide = farSide || v >= depth;
    }
    // Dist changes only for a value strictly below it, so equality means no corner lies between
    // the near and far planes.
    if (Dist == depth) {
        Dist = 0;
        if (!(nearSide && farSide)) return false;
    }
    return CornersInsideSidesAndFar(corners, Frustum);
}

TVector3DArray RectanglePoints(const TVector3D& O, const TVector3F& U, const TVector3F& V, double W, double H,
                               bool Centred) {
    TVector3D o = O;
    // O is then the middle: with W 4 and H 2 the first corner is O - 2U - 1V.
    if (Centred)
        o = Vec3DAdd(Vec3DAdd(o, Vec3DNegate(Vector3FTo3D(Vec3FScale(U, W / 2)))),
                     Vec3DNegate(Vector3FTo3D(Vec3FScale(V, H / 2))));
    const TVector3D uw = Vector3FTo3D(Vec3FScale(U, W));
    const TVector3D vh = Vector3FTo3D(Vec3FScale(V, H));
    return {o, Vec3DAdd(o, uw), Vec3DAdd(Vec3DAdd(o, uw), vh), Vec3DAdd(o, vh)};
}

// W and H are the full diagonals, so each vertex lies half of one from C.
TVector3DArray RhombusPoints(const TVector3D& C, const TVector3F& U, const TVector3F& V, double W, double H) {
    const TVector3D u = Vector3FTo3D(Vec3FScale(U, W / 2));
    const TVector3D v = Vector3FTo3D(Vec3FScale(V, H / 2));
    return {Vec3DAdd(C, u), Vec3DAdd(C, v), Vec3DAdd(C, Vec3DNegate(u)), Vec3DAdd(C, Vec3DNegate(v))};
}

TVector3DArray RegularPolygonPoints(const TVector3D& C, const TVector3F& U, const TVector3F& V, int N, double R,
                                    double StartAngle, bool OnCircle) {
    TVector3DArray points;
    if (N < 1) return points;
    const double s = TwoPi / N;
    // Turns the inscribed radius into the distance to the vertices: for N = 4 and R = 1 it is 1 /
    // cos 45°, about 1.414. This relation holds for N of 3 or more.
    if (!OnCircle) R = R / std::cos(s / 2);
    points.reserve(static_cast<std::size_t>(N));
    // Starting at 1 puts the last point a full turn on, at StartAngle itself: N = 4 from 0 gives
    // 90, 180, 270 and 360 degrees.
    for (int k = 1; k <= N; ++k) {
        const double a = StartAngle + k * s;
        points.push_back(Vec3DAdd(Vec3DAdd(C, Vector3FTo3D(Vec3FScale(U, R * std::cos(a)))),
                                  Vector3FTo3D(Vec3FScale(V, R * std::sin(a)))));
    }
    return points;
}

std::string Vec3DToText(const TVector3D& V, int Decimals, char DecimalSeparator) {
    return FloatText(RoundHalfAway(V.x, Decimals), DecimalSeparator) + "," +
           FloatText(RoundHalfAway(V.y, Decimals), DecimalSeparator) + "," +
           FloatText(RoundHalfAway(V.z, Decimals), DecimalSeparator);
}

}  // namespace cvp
