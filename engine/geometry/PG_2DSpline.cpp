/*
 * Evaluates a 2D B-spline, rational when weights are given, and moves or converts it. Evaluate
 * finds the knot span, takes basis derivatives from spl and sums the control points; the point,
 * tangent and curvature queries each pick one of its results. The knots in spl must fit the degree
 * and the point count, so a new degree sets them up anew. Range and length come from the control
 * points, not from the curve.
 */
#include "engine/geometry/PG_2DSpline.h"

#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_BSplineCurve.h"

namespace cvp {

// The header declares spl before FPoints, so points.size() is read before the points are moved
// away.
TPG_2DSpline::TPG_2DSpline(int degree, TVector2DArray points, TSingleArray weights, bool closed)
    : spl(degree, static_cast<int>(points.size()), closed, false),
      FPoints(std::move(points)),
      FWeights(std::move(weights)),
      FClosed(closed),
      FRational(!FWeights.empty()) {
    spl.SetupKnots(FClosed, GetCPointsCount());
    FInvalid = FPoints.size() < 2;
}

void TPG_2DSpline::SetDegree(int value) {
    if (value == spl.FDegree) return;
    spl.FDegree = value;
    spl.SetupKnots(FClosed, GetCPointsCount());
}

void TPG_2DSpline::SetControlPoint(int i, const TVector2D& value) {
    if (i < 0 || i >= GetCPointsCount()) return;
    FPoints[static_cast<std::size_t>(i)] = value;
    spl.SetupKnots(FClosed, GetCPointsCount());
}

TRange2D TPG_2DSpline::GetRange2D() const {
    if (FPoints.empty()) return {};
    TRange2D r = Range2DFromPoint(FPoints.front());
    for (const TVector2D& p : FPoints) Range2DAddPoint(r, p);
    return r;
}

double TPG_2DSpline::GetLength() const {
    if (FInvalid) return 0;
    double len = 0;
    for (std::size_t i = 1; i < FPoints.size(); ++i) len += Vec2DDistance(FPoints[i - 1], FPoints[i]);
    if (FClosed) len += Vec2DDistance(FPoints.back(), FPoints.front());
    return len;
}

std::unique_ptr<TP_Geometry> TPG_2DSpline::ConvertTo3D() const {
    TVector3DArray v;
    v.reserve(FPoints.size());
    for (const TVector2D& p : FPoints) v.push_back(Vector2DTo3D(p));
    auto c = std::make_unique<TPG_BSplineCurve>();
    c->SetData(std::move(v), spl.FKnots, FWeights, spl.FDegree, false, FRational, FClosed, false, true);
    return c;
}

const TVector2D& TPG_2DSpline::CP(int k) const {
    const int m = GetCPointsCount();
    // The double modulo wraps negative indices as well: with m = 4, k = 5 gives 1 and k = -1 gives
    // 3.
    return FPoints[static_cast<std::size_t>(((k % m) + m) % m)];
}

double TPG_2DSpline::Weight(int k) const {
    const int m = GetCPointsCount();
    if (!FRational) return 1;
    const std::size_t i = static_cast<std::size_t>(((k % m) + m) % m);
    return i < FWeights.size() ? FWeights[i] : 1.0;
}

TPG_2DSpline::TDerivs TPG_2DSpline::Evaluate(double t, int order) const {
    TDerivs r;
    const int p = spl.FDegree;
    // Two full end groups take 2p + 2 knots, 8 for a cubic; with fewer, or without points, the
    // zero result is returned.
    if (FPoints.empty() || spl.FKnots.size() <= static_cast<std::size_t>(2 * p + 1)) return r;
    const int k = spl.FindInterval(t);
    TDoubleArray2 D;
    spl.BasisDerivatives(D, k, order, t);
    // Homogeneous sums A = sum N w P and W = sum N w with their derivatives, taken
    // relative to the span's first point to keep large coordinates accurate.
    TVector2D A[3] = {};
    double W[3] = {0, 0, 0};
    const TVector2D base = CP(k - p);
    // A and W have three slots, so order may be 2 at most.
    for (int d = 0; d <= order; ++d) {
        for (int i = 0; i <= p; ++i) {
            const double w = Weight(k - p + i) * D[d][i];
            const TVector2D q = Vector2DFromTo(base, CP(k - p + i));
            A[d] = {A[d].x + q.x * w, A[d].y + q.y * w};
            W[d] += w;
        }
    }
    if (W[0] == 0) return r;
    // C = A / W leads to D1 = (A' - C W') / W and, differentiated again, to D2. C stays relative
    // to base until the end; base is constant, so the derivatives do not need it.
    r.C = Vec2DScale(A[0], 1 / W[0]);
    if (order >= 1) r.D1 = Vec2DScale({A[1].x - r.C.x * W[1], A[1].y - r.C.y * W[1]}, 1 / W[0]);
    if (order >= 2)
        r.D2 = Vec2DScale({A[2].x - 2 * W[1] * r.D1.x - W[2] * r.C.x, A[2].y - 2 * W[1] * r.D1.y - W[2] * r.C.y},
                          1 / W[0]);
    r.C = Vec2DAdd(r.C, base);
    return r;
}

TVector2D TPG_2DSpline::PointAtParameter2D(double t) const { return Evaluate(t, 0).C; }

TVector2D TPG_2DSpline::TangentAtParameter2D(double t) const { return Vec2DNormalize(Evaluate(t, 1).D1); }

TVector2D TPG_2DSpline::CurvVectorAtParameter2D(double t) const { return Evaluate(t, 2).D2; }

void TPG_2DSpline::Translate2D(const TVector2D& value) {
    for (TVector2D& p : FPoints) p = Vec2DAdd(p, value);
}

}  // namespace cvp
