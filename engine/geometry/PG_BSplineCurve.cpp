/*
 * Builds, edits, evaluates, samples and draws a B-spline or NURBS curve whose control points sit
 * in an owned polyline and whose knots sit in spl. The factories and SetData fill both, solving
 * for the control points first if the curve interpolates data points. Edits refresh the knots
 * where the count or degree changes and then call Rebuild, which checks validity, finds the plane
 * and samples FVertices. The order matters, because sampling evaluates the curve through its
 * knots. Queries by parameter use Evaluate, while drawing reads the samples. Cuts and trims work
 * on an open form clamped at both ends.
 */
#include "engine/geometry/PG_BSplineCurve.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/VectorOperators.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_2DSpline.h"
#include "engine/geometry/Tessellation.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

constexpr double Tol = LengthTolerance;

TVector3F F3(const TVector3D& v) { return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }
// A vector no longer than Tol becomes zero, so a vanishing derivative gives no direction instead
// of rounding noise scaled to unit length.
TVector3F UnitF(const TVector3D& v) { return Vec3DLength(v) > Tol ? Vec3DNormalizeTo3F(v) : TVector3F{}; }

// Installs a combine handler on the shared tessellator for one tessellation.
class TCombineGuard {
public:
    // The handler sits in shared state and may capture the curve, so the destructor removes it
    // however the scope ends. It resets to no handler, not to an earlier one, so two guards must
    // not be nested.
    explicit TCombineGuard(TTessCombineEvent handler) { OnTessCombine() = std::move(handler); }
    ~TCombineGuard() { OnTessCombine() = nullptr; }
    TCombineGuard(const TCombineGuard&) = delete;
    TCombineGuard& operator=(const TCombineGuard&) = delete;
};

// Chord-length parameters of Q (0 .. 1); uniform ones when all points coincide.
TSingleArray ChordParameters(const TVector3DArray& Q) {
    // Chords of 1 and 3 give S = 4 and the parameters 0, 0.25, 1; three coincident points give 0,
    // 0.5, 1. With one point the loops do not run, so N - 1 = 0 is not used as a divisor.
    const std::size_t N = Q.size();
    TSingleArray L(N, 0.0f), u(N, 0.0f);
    double S = 0;
    for (std::size_t i = 1; i < N; ++i) {
        L[i] = static_cast<float>(Vec3DDistance(Q[i], Q[i - 1]));
        // S adds the rounded float lengths, the same values that are divided by it later, so the
        // last parameter comes out as 1 within rounding.
        S += L[i];
    }
    double acc = 0;
    for (std::size_t i = 1; i < N; ++i) {
        acc = S >= PointTolerance ? acc + L[i] / S : static_cast<double>(i) / static_cast<double>(N - 1);
        u[i] = static_cast<float>(acc);
    }
    return u;
}

double ChordTotal(const TVector3DArray& Q) {
    double S = 0;
    for (std::size_t i = 1; i < Q.size(); ++i) S += Vec3DDistance(Q[i], Q[i - 1]);
    return S;
}

// Gauss-Legendre nodes and weights on [-1, 1], five points.
constexpr double GaussX[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831, 0.9061798459386640};
constexpr double GaussW[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                              0.2369268850561891};

}  // namespace

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

TPG_BSplineCurve::TPG_BSplineCurve() : FControlPoints(std::make_unique<TPG_Polyline>()) { FCurved = true; }

TPG_BSplineCurve::~TPG_BSplineCurve() = default;

void TPG_BSplineCurve::SetControlPolygon(TVector3DArray pts) {
    FControlPoints->SetData(std::move(pts), false, true);
    // The polygon takes its closed flag from the curve, so FClosed must be set before this method
    // is called.
    FControlPoints->SetClosed(FClosed);
}

std::unique_ptr<TPG_BSplineCurve> TPG_BSplineCurve::BSplineCurve(TVector3DArray cont_pts, int cdegree, bool isClosed,
                                                                 bool fill) {
    auto c = std::make_unique<TPG_BSplineCurve>();
    // The order counts: the polygon takes FClosed, Uniform makes knots for the stored points and
    // degree, and Rebuild samples through those knots.
    c->FClosed = isClosed;
    c->SetControlPolygon(std::move(cont_pts));
    c->spl.FDegree = std::max(cdegree, 0);
    c->Filled = fill;
    c->Uniform();
    c->Rebuild();
    return c;
}

std::unique_ptr<TPG_BSplineCurve> TPG_BSplineCurve::NURBSCurve(TVector3DArray cont_pts, TSingleArray wts, int cdegree,
                                                               bool isClosed, bool fill) {
    auto c = std::make_unique<TPG_BSplineCurve>();
    c->FClosed = isClosed;
    c->SetControlPolygon(std::move(cont_pts));
    c->spl.FDegree = std::max(cdegree, 0);
    c->Filled = fill;
    // An empty weight list makes the curve non-rational, and Weight then answers 1 whatever the
    // index.
    c->FRational = !wts.empty();
    c->FWeights = std::move(wts);
    c->Uniform();
    c->Rebuild();
    return c;
}

std::unique_ptr<TPG_BSplineCurve> TPG_BSplineCurve::InterpolationCurve(TVector3DArray pts, bool /*isClosed*/,
                                                                       bool fill) {
    auto c = std::make_unique<TPG_BSplineCurve>();
    c->spl.FDegree = 3;
    c->FInterpolation = true;
    c->Filled = fill;
    // The data points are kept beside the solved control points so that point edits can solve
    // again. The closed argument is unused, as SolveInterpolation makes the curve open.
    c->FInterpolationPoints = std::move(pts);
    c->SolveInterpolation(nullptr, nullptr);
    c->Rebuild();
    return c;
}

std::unique_ptr<TPG_BSplineCurve> TPG_BSplineCurve::InterpolationCurve2(TVector3DArray pts, const TVector3D& t1,
                                                                        const TVector3D& t2, bool /*isClosed*/,
                                                                        bool fill) {
    auto c = std::make_unique<TPG_BSplineCurve>();
    c->spl.FDegree = 3;
    c->FInterpolation = true;
    c->Filled = fill;
    c->FInterpolationPoints = std::move(pts);
    // The two directions are used for this solve and not stored. A later AddPoint, InsertPoint,
    // RemovePoint or SetInterpolationPoint solves with end handles derived from the data points.
    c->SolveInterpolation(&t1, &t2);
    c->Rebuild();
    return c;
}

std::unique_ptr<TPG_BSplineCurve> TPG_BSplineCurve::CRSplineCurve(const TVector3DArray& pts) {
    auto c = std::make_unique<TPG_BSplineCurve>();
    c->spl.FDegree = 3;
    c->CatmullRom = true;
    c->SolveCatmullRom(pts);
    c->Rebuild();
    return c;
}

void TPG_BSplineCurve::SetData(TVector3DArray pts, TSingleArray kv, TSingleArray wts, int deg, bool interpol,
                               bool ratio, bool closure, bool fill, bool needRebuild) {
    FClosed = closure;
    FCurved = true;
    Filled = fill;
    FRational = ratio;
    spl.FDegree = std::max(deg, 0);
    FInterpolation = interpol;
    if (interpol) {
        FClosed = false;  // a closed interpolating curve is not defined
        FInterpolationPoints = std::move(pts);
        SolveInterpolation(nullptr, nullptr);
    } else {
        SetControlPolygon(std::move(pts));
        if (ratio) FWeights = std::move(wts);
        const int m = CPointsCount();
        if (kv.empty()) {
            Uniform();
        } else {
            spl.FKnots = std::move(kv);
            spl.FClosed = closure;
            // A closed curve counts its first FDegree points once more at the end: 5 points of
            // degree 3 count as 8 and go with 8 + 3 + 1 = 12 knots. The repeated points are not
            // stored; CP supplies them by wrapping the index.
            spl.FCPCount = closure ? m + spl.FDegree : m;
            if (!closure) spl.NormalizeKnots();
            // A vector that does not fit the control points (length, order, multiplicity)
            // would make evaluation meaningless: the uniform one replaces it.
            if (!spl.KnotsValid()) Uniform();
        }
    }
    if (needRebuild) Rebuild();
}

std::unique_ptr<TP_Geometry> TPG_BSplineCurve::Clone() const {
    auto c = std::make_unique<TPG_BSplineCurve>();
    // An interpolating curve is set up from its data points without a rebuild, because its control
    // points and knots are replaced below and sampling before that would be wasted.
    c->SetData(FInterpolation ? FInterpolationPoints : ControlPoints().ToArray(), spl.FKnots,
               FRational ? FWeights : TSingleArray{}, spl.FDegree, FInterpolation, FRational, FClosed, Filled,
               !FInterpolation);
    if (FInterpolation) {
        // The solved control points may come from given end directions or later edits:
        // the copy takes them as they are.
        c->FControlPoints->SetData(ControlPoints(), false, true);
        c->spl = spl;
        c->Rebuild();
    }
    return c;
}

// ---------------------------------------------------------------------------
// Control points and settings
// ---------------------------------------------------------------------------

TVector3D TPG_BSplineCurve::CP(int k) const {
    const TVertexList& P = ControlPoints();
    const int m = static_cast<int>(P.size());
    if (m == 0) return {};
    // Wraps in both directions: with m = 5, k = 6 gives 1 and k = -1 gives 4. Evaluate relies on
    // this for the repeated points of a closed curve.
    const int i = ((k % m) + m) % m;
    return P[static_cast<std::size_t>(i)];
}

double TPG_BSplineCurve::Weight(int k) const {
    const int m = CPointsCount();
    if (!FRational || m == 0) return 1;
    const std::size_t i = static_cast<std::size_t>(((k % m) + m) % m);
    // Points past the end of the weight list weigh 1, so the list may be shorter than the polygon.
    return i < FWeights.size() ? FWeights[i] : 1.0;
}

TVector3D TPG_BSplineCurve::GetControlPoint(int index) const { return FControlPoints->GetVertex(index); }

void TPG_BSplineCurve::SetControlPoint(int index, const TVector3D& value) {
    const int m = CPointsCount();
    // A bad index or a move within Tol returns early and saves sampling the curve again.
    if (index < 0 || index > m - 1 || Vec3DEqualTol(ControlPoints()[index], value, Tol)) return;
    FControlPoints->SetVertex(index, value);
    // The same number of control points: the knot vector stays.
    if (!spl.KnotsValid()) Uniform();
    Rebuild();
}

void TPG_BSplineCurve::AddControlPoint(const TVector3D& value) {
    FControlPoints->AddVertex(value);
    // One more point needs one more knot, so the knots are replaced before Rebuild evaluates the
    // curve. Knots given through SetData are lost here.
    Uniform();
    Rebuild();
}

void TPG_BSplineCurve::AddWeightedControlPoint(const TVector3D& value, float weight) {
    FControlPoints->AddVertex(value);
    // One weight per stored control point, the new one last.
    FWeights.resize(static_cast<std::size_t>(CPointsCount()), 1.0f);
    // Adding a point of weight 2 to three unweighted points leaves the weights 1, 1, 1, 2.
    FWeights.back() = weight;
    FRational = true;
    Uniform();
    Rebuild();
}

void TPG_BSplineCurve::InsertControlPoint(int /*Index*/, const TVector3D& /*value*/) {}

void TPG_BSplineCurve::RemoveControlPoint(int index) {
    const int m = CPointsCount();
    if (index < 0 || index > m - 1) return;
    if (!CatmullRom) {
        FControlPoints->RemoveVertex(index);
    } else if (spl.FCPCount == 7) {
        // Three data points: keep two, with a straight handle polygon between them.
        TVector3DArray P = ControlPoints().ToArray();
        if (index == 3)
            P[1] = P[6];
        else if (index == 6)
            P[1] = P[3];
        else if (index == 0) {
            P[0] = P[3];
            P[1] = P[6];
        }
        for (int i : {2, 3, 4, 5, 6})
            if (i < static_cast<int>(P.size())) P.erase(P.begin() + i);
        FControlPoints->SetData(std::move(P), false, true);
    } else {
        // Data points lie at indices 0, 3, 6 and so on with two handles between neighbours, so an
        // end data point leaves together with two handles. From 10 points, index 9 keeps the old 0
        // to 6 and index 0 keeps the old 3 to 9.
        TVector3DArray P = ControlPoints().ToArray();
        if (index == m - 1 && m >= 3)
            P.resize(P.size() - 3);
        else if (index == 0 && m >= 3)
            P.erase(P.begin(), P.begin() + 3);
        FControlPoints->SetData(std::move(P), false, true);
        // UpdateCREndHandles reads three data points, which take 7 control points.
        if (CPointsCount() >= 7) UpdateCREndHandles();
    }
    Uniform();
    Rebuild();
}

void TPG_BSplineCurve::SetDegree(int value) {
    if (value == spl.FDegree || value < 0) return;
    spl.FDegree = value;
    Uniform();
    Rebuild();
}

void TPG_BSplineCurve::SetOrder(int value) {
    if (value == spl.FDegree + 1 || value < 1) return;
    // The order is the degree plus one, so order 4 is a cubic; order 1 is the lowest accepted and
    // gives degree 0.
    spl.FDegree = value - 1;
    Uniform();
    Rebuild();
}

void TPG_BSplineCurve::SetClosed(bool Value) {
    if (Value == FClosed) return;
    FClosed = Value;
    FControlPoints->SetClosed(Value);
    Uniform();
    Rebuild();
}

void TPG_BSplineCurve::SetFill(bool Value) {
    if (Filled == Value) return;
    // An open curve cannot be filled, so a request for it leaves Filled false. Switching fill off
    // keeps the old index lists, which DrawVertices ignores while Filled is false.
    Filled = Value && FClosed;
    if (Filled && !FInvalid) Tessellate();
}

void TPG_BSplineCurve::SetStartPoint(const TVector3D& Value) {
    if (FInvalid) return;
    if (FInterpolation) {
        // An interpolating curve is led by its data points, so the end is changed there and the
        // control points are solved again; a control point moved directly would be overwritten by
        // the next solve.
        SetInterpolationPoint(0, Value);
        return;
    }
    if (Vec3DEqualTol(ControlPoints().front(), Value, Tol)) return;
    FControlPoints->SetVertex(0, Value);
    // The number of control points is unchanged, so the knots still fit and are kept.
    Rebuild();
}

void TPG_BSplineCurve::SetEndPoint(const TVector3D& Value) {
    if (FInvalid) return;
    if (FInterpolation) {
        SetInterpolationPoint(IntPointsCount() - 1, Value);
        return;
    }
    if (Vec3DEqualTol(ControlPoints().back(), Value, Tol)) return;
    FControlPoints->SetVertex(CPointsCount() - 1, Value);
    Rebuild();
}

// ---------------------------------------------------------------------------
// Interpolating and Catmull-Rom curves
// ---------------------------------------------------------------------------

void TPG_BSplineCurve::SolveInterpolation(const TVector3D* t1, const TVector3D* t2) {
    // Finds a cubic through N data points using N + 2 control points. C[0] and C[N + 1] are the
    // end data points, and C[1] and C[N] are handles chosen first. That leaves N - 2 unknowns,
    // C[2] to C[N - 1], and each of the N - 2 inner data points gives one equation at its own
    // knot.
    FInvalid = false;
    FClosed = false;
    const TVector3DArray& Q = FInterpolationPoints;
    const int N = static_cast<int>(Q.size());
    spl.FDegree = 3;
    if (N < 2) {
        // Nothing to solve: the points themselves, which leave the curve invalid.
        FControlPoints->SetData(Q, false, true);
        Uniform();
        return;
    }
    // With the end knot repeated four times, the data point Q[i] is met at U[i + 3], so the first
    // inner point belongs to U[4].
    spl.SetupKnotsFromParams(false, false, N + 2, ChordParameters(Q));
    const TSingleArray& U = spl.FKnots;
    TVector3DArray C(static_cast<std::size_t>(N + 2));
    C[0] = Q[0];
    C[N + 1] = Q[N - 1];
    auto along = [](const TVector3D& base, const TVector3D& d, double s) { return base + d * s; };
    if (t1 && t2) {
        // The length of a direction counts too: a unit t1 puts C[1] at 0.3 of the first chord.
        // C[N] is laid off from the last point along t2, so t2 points back into the curve, and the
        // curve arrives there running against it.
        C[1] = along(Q[0], *t1, 0.3 * Vec3DDistance(Q[1], Q[0]));
        C[N] = along(Q[N - 1], *t2, 0.3 * Vec3DDistance(Q[N - 1], Q[N - 2]));
    } else if (N == 2) {
        const TVector3D b = Q[1] - Q[0];
        C[1] = along(Q[0], b, 0.3);
        C[2] = along(Q[0], b, 0.7);
    } else {
        // The end chord turned away from the bend by a sixth of the bend angle.
        auto handle = [&](const TVector3D& P, const TVector3D& b, const TVector3D& d) {
            const TVector3D axis = Vec3DNormalize(Vec3DCross(b, d));
            const double th = Vec3DAngle(b, d);
            // A bend of 60 degrees turns the chord by 10 degrees. When b and d are parallel there
            // is no usable axis, and the chord is taken as it is.
            const TVector3D rb = Vec3DLength(axis) > Tol ? MatTransformVector(MatRotation(axis, -th / 6), b) : b;
            return along(P, rb, 0.3);
        };
        C[1] = handle(Q[0], Q[1] - Q[0], Q[2] - Q[1]);
        // The chords are passed backwards here, so the handle points from the last point into the
        // curve and the rule mirrors the one at the start.
        C[N] = handle(Q[N - 1], Q[N - 2] - Q[N - 1], Q[N - 3] - Q[N - 2]);
    }
    // A pivot smaller than Tol gets the inverse 0, which keeps the control points finite where a
    // plain division would blow up.
    auto inv = [](double v) { return std::fabs(v) < Tol ? 0.0 : 1 / v; };
    TDoubleArray abc;
    if (N == 3) {
        // At a simple knot three cubic basis functions are non-zero, so abc weighs C[1], C[2] and
        // C[3]. Both handles are known by now, which leaves C[2] as the one unknown.
        spl.BasisFunctions(abc, 4, U[4]);
        const double f = inv(abc[1]);
        C[2] = (Q[1] - C[1] * abc[0] - C[3] * abc[2]) * f;
    } else if (N >= 4) {
        const int n = N - 1;
        // Row i ties C[i - 1], C[i] and C[i + 1] to Q[i - 1], a tridiagonal system. The forward
        // pass removes C[i - 1] from row i and keeps in g[i] the factor by which C[i] still enters
        // row i - 1. The handles C[1] and C[n + 1] are known and move to the right side in the
        // first and last rows.
        std::vector<double> g(static_cast<std::size_t>(n + 1), 0.0);
        spl.BasisFunctions(abc, 4, U[4]);
        double f = inv(abc[1]);
        C[2] = (Q[1] - C[1] * abc[0]) * f;
        for (int i = 3; i <= n - 1; ++i) {
            g[i] = f * abc[2];
            spl.BasisFunctions(abc, i + 2, U[i + 2]);
            f = inv(abc[1] - abc[0] * g[i]);
            C[i] = (Q[i - 1] - C[i - 1] * abc[0]) * f;
        }
        g[n] = f * abc[2];
        spl.BasisFunctions(abc, n + 2, U[n + 2]);
        f = inv(abc[1] - abc[0] * g[n]);
        C[n] = (Q[n - 1] - C[n - 1] * abc[0] - C[n + 1] * abc[2]) * f;
        // Runs downwards because each point needs the finished one after it. C[n] is already
        // final, so for N = 4 just C[2] is corrected.
        for (int i = n - 1; i >= 2; --i) C[i] = C[i] - C[i + 1] * g[i + 1];
    }
    FControlPoints->SetData(std::move(C), false, false);
    FControlPoints->SetClosed(false);
    FControlPoints->Rebuild();
}

void TPG_BSplineCurve::SolveCatmullRom(const TVector3DArray& Q) {
    FInvalid = false;
    const int N = static_cast<int>(Q.size());
    spl.FDegree = 3;
    if (N < 2) {
        FControlPoints->SetData(Q, false, true);
        Uniform();
        return;
    }
    // Lays the curve out as cubic Bezier pieces: data point k goes to index 3k with two handles
    // between neighbours, so 3 data points make 7 control points and 4 make 10.
    TVector3DArray C(static_cast<std::size_t>(3 * N - 2));
    C[0] = Q[0];
    C[3 * (N - 1)] = Q[N - 1];
    if (N == 2) {
        const TVector3D b = Q[1] - Q[0];
        C[1] = Q[0] + b * 0.3;
        C[2] = Q[0] + b * 0.7;
    }
    for (int k = 1; k <= N - 2; ++k) {
        const double lb = Vec3DDistance(Q[k], Q[k - 1]);
        const double ld = Vec3DDistance(Q[k + 1], Q[k]);
        const TVector3D e = Q[k + 1] - Q[k - 1];
        const double F = Vec3DLength(e);
        // c is the share of the chord before Q[k], or 0.5 when both chords are zero. For collinear
        // chords of 1 and 3, F = 4 and c = 0.25, so the handles lie 1/3 before the point and 1
        // after it, a third of each chord.
        const double c = lb + ld > 0 ? lb / (lb + ld) : 0.5;
        const TVector3D E = Vec3DNormalize(e);
        C[3 * k] = Q[k];
        C[3 * k - 1] = Q[k] - E * (F * c / 3);
        C[3 * k + 1] = Q[k] + E * (F * (1 - c) / 3);
        if (k == 1) {
            // The mirror plane crosses the first chord at its middle and swaps Q[0] with Q[1], so
            // the handle at Q[0] is the image of the one at Q[1] and the end piece is symmetric.
            const TMatrix4x4D M = MatMirror(Vec3DMidPoint(Q[0], Q[1]), Vec3DNormalize(Q[1] - Q[0]));
            C[1] = Q[0] + MatTransformVector(M, Vec3DNegate(E)) * (F * c / 3);
        }
        // With three data points k = 1 is the first and the last inner point at once, so this
        // block and the one above both run in the same pass.
        if (k == N - 2) {
            const TMatrix4x4D M = MatMirror(Vec3DMidPoint(Q[k], Q[k + 1]), Vec3DNormalize(Q[k + 1] - Q[k]));
            C[3 * k + 2] = Q[k + 1] + MatTransformVector(M, E) * (F * (1 - c) / 3);
        }
    }
    FControlPoints->SetData(std::move(C), false, false);
    FControlPoints->SetClosed(FClosed);
    FControlPoints->Rebuild();
    Uniform();
}

void TPG_BSplineCurve::UpdateCREndHandles() {
    TVector3DArray C = ControlPoints().ToArray();
    const int m = static_cast<int>(C.size());
    // Renews the handles around the last three data points, A, B and E, at m - 7, m - 4 and m - 1,
    // and leaves earlier pieces alone. The tangent at B runs parallel to the line from A to E, and
    // c shares out its length by the chords as in SolveCatmullRom.
    if (m < 7) return;
    const TVector3D A = C[m - 7], B = C[m - 4], E = C[m - 1];
    TVector3D w1 = E - A, w2 = B - A, w3 = E - B;
    const TVector3D axis = Vec3DNormalize(Vec3DCross(w1, w2));
    const double F = Vec3DLength(w1);
    const double l2 = Vec3DLength(w2), l3 = Vec3DLength(w3);
    const double c = l2 + l3 > 0 ? l2 / (l2 + l3) : 0.5;
    const double a1 = Vec3DSignedAngle(w1, w2, axis);
    const double a2 = Vec3DSignedAngle(w3, w1, axis);
    w1 = Vec3DNormalize(w1);
    w2 = Vec3DNormalize(w2);
    w3 = Vec3DNormalize(w3);
    if (Vec3DLength(axis) > Tol) {
        w2 = MatTransformVector(MatRotation(axis, a1), w2);
        w3 = MatTransformVector(MatRotation(axis, Pi - a2), w3);
    }
    // With 7 points A is also the start of the curve, so its handle depends on this piece. In a
    // longer curve the handle after A follows A's own tangent and stays.
    if (m == 7) C[1] = A + w2 * (F * c / 3);
    C[m - 5] = B - w1 * (F * c / 3);
    C[m - 3] = B + w1 * (F * (1 - c) / 3);
    C[m - 2] = E + w3 * (F * (1 - c) / 3);
    FControlPoints->SetData(std::move(C), false, true);
}

void TPG_BSplineCurve::AddPoint(const TVector3D& value) {
    if (CatmullRom) {
        TVector3DArray C = ControlPoints().ToArray();
        const int m = static_cast<int>(C.size());
        if (m < 2) {
            C.push_back(value);
        } else if (m == 2) {
            const TVector3D c1 = C[1];
            C.push_back(c1);
            for (int i = 0; i < 4; ++i) C.push_back(value);
        } else {
            // The last copy becomes the new end data point and the two before it hold the places
            // of the handles, which UpdateCREndHandles fills in. From 7 points the copies land at
            // 7, 8 and 9, and it sets 5, 7 and 8.
            for (int i = 0; i < 3; ++i) C.push_back(value);
        }
        FControlPoints->SetData(std::move(C), false, true);
        if (m >= 2) UpdateCREndHandles();
        Uniform();
        Rebuild();
        return;
    }
    // A plain B-spline has no data points, so the call changes nothing there; AddControlPoint
    // extends such a curve.
    if (!FInterpolation) return;
    FInterpolationPoints.push_back(value);
    SolveInterpolation(nullptr, nullptr);
    Rebuild();
}

void TPG_BSplineCurve::InsertPoint(int Index, const TVector3D& value) {
    // The new point goes in front of the one at Index, so this cannot append, and an empty list
    // accepts no index. AddPoint covers both cases.
    if (!FInterpolation || Index < 0 || Index > IntPointsCount() - 1) return;
    FInterpolationPoints.insert(FInterpolationPoints.begin() + Index, value);
    SolveInterpolation(nullptr, nullptr);
    Rebuild();
}

void TPG_BSplineCurve::RemovePoint(int index) {
    if (!FInterpolation || index < 0 || index > IntPointsCount() - 1) return;
    FInterpolationPoints.erase(FInterpolationPoints.begin() + index);
    SolveInterpolation(nullptr, nullptr);
    Rebuild();
}

void TPG_BSplineCurve::SetInterpolationPoint(int index, const TVector3D& value) {
    if (index < 0 || index > IntPointsCount() - 1 || Vec3DEqualTol(FInterpolationPoints[index], value, Tol)) return;
    FInterpolationPoints[index] = value;
    // All points in one place: kept, but no curve is solved from them.
    if (ChordTotal(FInterpolationPoints) < PointTolerance) return;
    SolveInterpolation(nullptr, nullptr);
    Rebuild();
}

TVector3D TPG_BSplineCurve::GetInterpolationPoint(int index) const {
    const int n = IntPointsCount();
    if (n == 0) return {};
    return FInterpolationPoints[static_cast<std::size_t>(((index % n) + n) % n)];
}

// ---------------------------------------------------------------------------
// Evaluation
// ---------------------------------------------------------------------------

TPG_BSplineCurve::TDerivs TPG_BSplineCurve::Evaluate(double t, int order) const {
    TDerivs r;
    const int p = spl.FDegree;
    if (CPointsCount() == 0 || spl.FKnots.empty()) return r;
    const int k = spl.FindInterval(t);
    TDoubleArray2 D;
    spl.BasisDerivatives(D, k, order, t);
    // Homogeneous sums A = sum N w P and W = sum N w, with their derivatives.
    TVector3D A[3];
    double W[3] = {0, 0, 0};
    const TVector3D base = CP(k - p);  // differences keep large coordinates accurate
    // Span k is shaped by the p + 1 control points from k - p to k. A and W have three slots, so
    // order may be 2 at most.
    for (int d = 0; d <= order; ++d) {
        for (int i = 0; i <= p; ++i) {
            const double w = Weight(k - p + i) * D[d][i];
            A[d] = A[d] + (CP(k - p + i) - base) * w;
            W[d] += w;
        }
    }
    if (W[0] == 0) return r;
    // From C = A / W the quotient rule gives D1 = (A' - C W') / W and D2 = (A'' - 2 W' D1 - W'' C)
    // / W; without weights W is 1 and its derivatives are 0. C is relative to base in these lines.
    // As base is constant it does not enter the derivatives, and it is added back last.
    r.C = A[0] * (1 / W[0]);
    if (order >= 1) r.D1 = (A[1] - r.C * W[1]) * (1 / W[0]);
    if (order >= 2) r.D2 = (A[2] - r.D1 * (2 * W[1]) - r.C * W[2]) * (1 / W[0]);
    r.C = r.C + base;
    return r;
}

TVector3D TPG_BSplineCurve::PointAtParameter(double t) const { return Evaluate(t, 0).C; }

TVector3F TPG_BSplineCurve::TangentAtParameter(double t) const { return UnitF(Evaluate(t, 1).D1); }

TVector3F TPG_BSplineCurve::CurvVectorAtParameter(double t) const {
    const TDerivs d = Evaluate(t, 2);
    const double c = Vec3DLength(d.D1);
    if (c <= Tol) return {};
    const TVector3D T = d.D1 * (1 / c);
    // K is the part of D2 across the tangent divided by the squared speed, so its length k is the
    // curvature, whatever the parametrisation. Dividing by k squared below turns the length into
    // the radius: on a circle of radius 5, k = 0.2 and 0.2 / 0.04 = 5.
    const TVector3D K = (d.D2 * (1 / c) - T * (Vec3DDot(d.D2, T) / c)) * (1 / c);
    const double k = Vec3DLength(K);
    // A straight piece has no centre of curvature: the zero vector.
    if (k <= RoundoffTolerance) return {};
    return F3(K * (1 / (k * k)));
}

double TPG_BSplineCurve::ParameterAtPoint(const TVector3D& pt) const {
    if (FInvalid) return 0;
    // Newton finds a nearby stationary point, which may lie on the wrong branch, so sampling first
    // picks the closest stretch. The count grows with the curve: 3 control points take 64 steps,
    // 10 take 160.
    const int samples = std::max(64, 16 * CPointsCount());
    double best = 0, bestD = Vec3DDistance(PointAtParameter(0), pt);
    for (int i = 1; i <= samples; ++i) {
        const double t = static_cast<double>(i) / samples;
        const double d = Vec3DDistance(PointAtParameter(t), pt);
        if (d < bestD) {
            bestD = d;
            best = t;
        }
    }
    // Newton steps on (C(t) - pt) . C'(t) = 0, kept inside the domain.
    for (int it = 0; it < 20; ++it) {
        const TDerivs d = Evaluate(best, 2);
        const TVector3D r = d.C - pt;
        const double f = Vec3DDot(r, d.D1);
        // This is the derivative of f. When it is close to zero the step would be unbounded, so
        // the search stops with the best value so far.
        const double df = Vec3DDot(d.D1, d.D1) + Vec3DDot(r, d.D2);
        if (std::fabs(df) < DivisorFloor) break;
        const double next = std::clamp(best - f / df, 0.0, 1.0);
        if (std::fabs(next - best) < RoundoffTolerance) break;
        // A step that ends farther from pt is refused, so the refinement does not lose what the
        // sampling found, apart from rounding.
        if (Vec3DDistance(PointAtParameter(next), pt) > Vec3DDistance(d.C, pt) + RoundoffTolerance) break;
        best = next;
    }
    return best;
}

TVector3DArray TPG_BSplineCurve::CalcIntervalsPoints() const {
    TVector3DArray out{PointAtParameter(0)};
    double last = 0;
    const int domainEnd = spl.DomainEnd();
    for (int i = 1; i < static_cast<int>(spl.FKnots.size()) && i <= domainEnd; ++i) {
        const double u = spl.FKnots[i];
        // A repeated knot adds one point, because u must pass the last one used. Cubic knots 0, 0,
        // 0, 0, 0.5, 1, 1, 1, 1 give the points at 0, 0.5 and 1.
        if (u - last > Tol) {
            out.push_back(PointAtParameter(u));
            last = u;
        }
    }
    return out;
}

TVector3FArray TPG_BSplineCurve::CalcTangents(int dyn_LOD) const {
    if (dyn_LOD <= 0 || spl.FKnots.empty()) return {};
    const double a = spl.FKnots[spl.FDegree];
    const double b = spl.FKnots[spl.DomainEnd()];
    TVector3FArray out;
    // Both ends of the domain are included, so 4 steps give 5 tangents.
    for (int i = 0; i <= dyn_LOD; ++i) out.push_back(TangentAtParameter(a + i * (b - a) / dyn_LOD));
    return out;
}

double TPG_BSplineCurve::GetLength() const {
    if (FInvalid) return 0;
    // Gauss-Legendre on every knot span of the domain, each split in four.
    double len = 0;
    const TSingleArray& U = spl.FKnots;
    for (int k = spl.FDegree; k < spl.DomainEnd(); ++k) {
        const double a = U[k], b = U[k + 1];
        // Repeated knots make empty spans, which have no length to add.
        if (b - a <= 0) continue;
        for (int s = 0; s < 4; ++s) {
            const double lo = a + (b - a) * s / 4, hi = a + (b - a) * (s + 1) / 4;
            const double h = (hi - lo) / 2, mid = (hi + lo) / 2;
            // The nodes and weights belong to [-1, 1]; h and mid carry them over to the quarter
            // span. The speed is smooth inside a knot span but may have kinks at a knot, so
            // integrating span by span keeps the rule accurate.
            for (int g = 0; g < 5; ++g) len += GaussW[g] * h * Vec3DLength(Evaluate(mid + h * GaussX[g], 1).D1);
        }
    }
    return len;
}

TVector3D TPG_BSplineCurve::GetCentroid(double& glength, double& garea) {
    if (FInvalid) {
        glength = 0;
        garea = 0;
        return FControlPoints->VertsCount() ? ControlPoints().front() : TVector3D{};
    }
    glength = GetLength();
    // A fine sampling, measured as a polyline (or polygon region when closed).
    const int n = std::max(256, 32 * CPointsCount());
    TVector3DArray pts = CalcVertices(0, 0, 0, n);
    std::unique_ptr<TPG_Polyline> poly =
        FClosed ? TPG_Polyline::Polygon(std::move(pts), false) : TPG_Polyline::Polyline(std::move(pts));
    double l = 0, area = 0;
    // l is the length of the sampled polygon and is dropped; glength keeps the more exact integral
    // from GetLength.
    const TVector3D c = poly->GetCentroid(l, area);
    if (FClosed) garea = area;
    return c;
}

// ---------------------------------------------------------------------------
// Rebuild, tessellation and drawing
// ---------------------------------------------------------------------------

void TPG_BSplineCurve::Validate() { FInvalid = spl.FDegree >= CPointsCount(); }

void TPG_BSplineCurve::UpdatePlane() {
    // A curve point is a weighted mean of control points, so a plane that holds them holds the
    // curve as well. FDistance is chosen so that FNormal . p + FDistance = 0 for a point p of that
    // plane.
    FNormal = PolygonNormal3F(ControlPoints(), FLinear, FPlanar, FSelfIntersect);
    if (FPlanar && CPointsCount() > 0) FDistance = -Vec3DDot(Vector3FTo3D(FNormal), ControlPoints().front());
}

void TPG_BSplineCurve::Rebuild() {
    // The check comes first, since a curve with too few points cannot be evaluated: a cubic needs
    // at least 4. An invalid curve drops its samples and its fill, so no old shape stays behind.
    Validate();
    if (FInvalid) {
        FVertices.clear();
        ClearFill();
        return;
    }
    UpdatePlane();
    // One step per control point is a coarse start; Draw and CalcRealRange raise the number when
    // they need more.
    BuildVertices(CPointsCount());
}

int TPG_BSplineCurve::CalcSegmentCount(double tlr, double min_da, double max_da) const {
    const TVertexList& P = ControlPoints();
    const int m = static_cast<int>(P.size());
    if (m < 3) return 1;
    const int p = std::max(spl.FDegree, 1);
    int count = 0;
    // Walks the inner corners of the control polygon. Each adds one segment, and a real bend adds
    // more according to its angle and estimated radius; a straight corner adds no extra.
    for (int d = 1; d <= m - 2; ++d) {
        count += 1;
        const TVector3D q = Vec3DNormalize(P[d] - P[d - 1]);
        const TVector3D e = Vec3DNormalize(P[d + 1] - P[d]);
        if (Vec3DParallel(q, e, Tol)) continue;
        const TVector3D r = Vec3DMidPoint(P[d - 1], P[d]);
        const TVector3D s = Vec3DMidPoint(P[d], P[d + 1]);
        const TVector3D a = Vec3DNormalize(Vec3DCross(q, e));
        const double th = Vec3DAngle(q, e);
        TVector3D I1, I2;
        // The perpendiculars at the middles of the two legs meet near the centre of a circle
        // touching both, so the distance back to the middles estimates the bend's radius. Legs of
        // length 2 at a right angle give R = 1. The larger value is taken, as it asks for the
        // finer angle step.
        IntersectLinePlane(Vec3DCross(a, q), r, e, s, I1);
        IntersectLinePlane(Vec3DCross(a, e), s, q, r, I2);
        const double R = std::max(Vec3DDistance(r, I1), Vec3DDistance(s, I2));
        const double step = TessellationStepAngle(tlr / R, min_da, max_da);
        // For th = 1.5708, degree 3 and a step of 0.1 this is 3 * 1.5708 / 0.3 = 15.7, rounded to
        // 16, so the corner adds 17 segments together with its own one.
        const double add = std::nearbyint(3 * th / (step * p));
        // A degenerate corner can make the quotient infinite or NaN; such a value is skipped, and
        // the cap keeps the cast to int in range.
        if (std::isfinite(add) && add > 0) count += static_cast<int>(std::min(add, 1e6));
    }
    return std::max(count, 1);
}

void TPG_BSplineCurve::BuildVertices(int count) {
    count = std::max(count, 1);
    FVertices = CalcVertices(0, 0, 0, count);
    FStep = 1;
    // The fill refers to the samples by index, so a new list needs a new tessellation.
    if (FClosed && Filled) Tessellate();
}

TVector3DArray TPG_BSplineCurve::CalcVertices(double tlr, double /*min_da*/, double /*max_da*/, int sc) const {
    // The angle limits passed in are not used; the general limits apply, and a positive sc
    // overrides the tolerance as well.
    if (sc <= 0) sc = CalcSegmentCount(tlr, MinTessellationAngle, MaxTessellationAngle);
    // A closed curve ends where it starts, so the end point is left out: sc = 4 samples 0, 0.25,
    // 0.5 and 0.75, while an open curve also gets 1.
    const int n = FClosed ? sc : sc + 1;
    TVector3DArray out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out[i] = PointAtParameter(static_cast<double>(i) / sc);
    return out;
}

void TPG_BSplineCurve::ClearFill() {
    FModes.clear();
    FFillIndices.clear();
    ISPoints.clear();
}

const TVector3D& TPG_BSplineCurve::FillVertex(int index) const {
    const int n = VertsCount();
    // Fill indices number the samples first and the crossing points after them: with 40 samples,
    // index 41 means ISPoints[1].
    return index < n ? FVertices[static_cast<std::size_t>(index)] : *ISPoints[static_cast<std::size_t>(index - n)];
}

TNativeIntArray2 TPG_BSplineCurve::Addresses() const {
    // The addresses point into FVertices and ISPoints, so they hold until the next rebuild or
    // tessellation replaces those lists.
    TNativeIntArray2 result(FFillIndices.size());
    for (std::size_t p = 0; p < FFillIndices.size(); ++p)
        for (int i : FFillIndices[p]) result[p].push_back(reinterpret_cast<std::intptr_t>(&FillVertex(i)));
    return result;
}

void TPG_BSplineCurve::Tessellate() {
    if (!Filled) return;
    ClearFill();
    const int L = VertsCount();
    if (L < 3) return;
    // The tessellator hands over a new point where the outline crosses itself, and ISPoints keeps
    // it alive. Being held by pointer, the points keep their addresses while the list grows.
    TCombineGuard combine([this](std::unique_ptr<TVector3D> v) { ISPoints.push_back(std::move(v)); });
    SetTessellationMode(false);
    TessBeginPolygon();
    TessBeginContour();
    const int stride = std::max(1, FStep);
    // The address passed with each vertex is its identity in the result, so FVertices must not be
    // resized before the mapping below is done.
    for (int i = 0; i < L - 1; i += stride) TessVertex(FVertices[i], &FVertices[i]);
    // The last sample is added on its own because a stride above 1 could step over it.
    TessVertex(FVertices[L - 1], &FVertices[L - 1]);
    TessEndContour();
    TessEndPolygon();
    TNativeIntArray2 addresses;
    GetTessellationResult(FModes, addresses);
    // Turns the returned addresses into indices, which stay right when MovePoints changes the
    // coordinates in place. An address inside FVertices gives its offset; another one is looked up
    // among the crossings, numbered from L.
    const TVector3D* base = FVertices.data();
    std::unordered_map<const TVector3D*, int> crossings;
    for (std::size_t j = 0; j < ISPoints.size(); ++j) crossings.emplace(ISPoints[j].get(), L + static_cast<int>(j));
    FFillIndices.resize(addresses.size());
    for (std::size_t p = 0; p < addresses.size(); ++p) {
        for (std::intptr_t a : addresses[p]) {
            const auto* v = reinterpret_cast<const TVector3D*>(a);
            if (v >= base && v < base + L)
                FFillIndices[p].push_back(static_cast<int>(v - base));
            else if (auto it = crossings.find(v); it != crossings.end())
                FFillIndices[p].push_back(it->second);
        }
        // The count is set again after the mapping so that it agrees with the index list even if
        // an address was found in neither place.
        FModes[p][1] = static_cast<std::uint32_t>(FFillIndices[p].size());
    }
}

void TPG_BSplineCurve::Draw(bool Wireframe, bool FillMode, bool Construction, double tlr, bool /*DynLOD*/) const {
    if (FInvalid) return;
    // The sampled list and its stride are not part of the curve's value: drawing refines them.
    auto& self = const_cast<TPG_BSplineCurve&>(*this);
    self.FStep = 1;
    const int n = CalcSegmentCount(tlr, MinTessellationAngle, MaxTessellationAngle);
    // The list is refined but not thinned out here: a coarser view keeps the samples and skips
    // some of them through FStep.
    if (SCount() < n) self.BuildVertices(n);
    // With 101 samples and n = 24 this is 101 / 25 = 4, so every fourth sample is drawn.
    self.FStep = std::max(1, VertsCount() / (n + 1));
    DrawVertices(Wireframe, FillMode, Construction);
}

void TPG_BSplineCurve::DrawVertices(bool /*Wireframe*/, bool FillMode, bool Construction) const {
    const int L = VertsCount();
    if (L == 0) return;
    GLApi& gl = CurrentGL();
    if (Construction) LoadName(NameOf(&CData));
    const int stride = std::max(1, FStep);
    if (!FClosed) {
        gl.Begin(GL_LINE_STRIP);
        // The last vertex is drawn separately so that the strip reaches the true end: 10 vertices
        // with stride 4 draw 0, 4, 8 and then 9.
        for (int i = 0; i < L - 1; i += stride) gl.Vertex3dv(&FVertices[i].x);
        gl.Vertex3dv(&FVertices[L - 1].x);
        gl.End();
    } else if (FillMode && Filled) {
        gl.Normal3fv(&FNormal.x);
        for (std::size_t k = 0; k < FModes.size(); ++k) {
            gl.Begin(FModes[k][0]);
            for (int i : FFillIndices[k]) gl.Vertex3dv(&FillVertex(i).x);
            gl.End();
        }
    } else {
        gl.Begin(GL_LINE_LOOP);
        for (int i = 0; i < L; i += stride) gl.Vertex3dv(&FVertices[i].x);
        gl.Vertex3dv(&FVertices[0].x);
        gl.End();
    }
    if (Construction) PopName();
}

// ---------------------------------------------------------------------------
// Ranges and transforms
// ---------------------------------------------------------------------------

TRange3D TPG_BSplineCurve::GetRange() const { return FControlPoints->GetRange(); }

TRange3D TPG_BSplineCurve::CalcRealRange(const TMatrix4x4D& tm) const {
    auto& self = const_cast<TPG_BSplineCurve&>(*this);
    const int n = CalcSegmentCount(1.0, MinTessellationAngle, MaxTessellationAngle);
    // The samples are made fine enough for a tolerance of 1 before the base class measures, since
    // a coarse list may cut off bulges.
    if (!FInvalid && SCount() < n) self.BuildVertices(n);
    return TP_LinearGeometry::CalcRealRange(tm);
}

std::unique_ptr<TBoundingObject> TPG_BSplineCurve::GetBoundingObject() const {
    return FControlPoints->GetBoundingObject();
}

void TPG_BSplineCurve::SetOwner(TGeometryOwner* owner) {
    TP_Geometry::SetOwner(owner);
    // The polygon is a separate geometry object, so it has to be told about the owner as well.
    FControlPoints->SetOwner(owner);
}

void TPG_BSplineCurve::MovePoints(const std::function<TVector3D(const TVector3D&)>& f) {
    // Moves the control points, samples, crossing points and data points together. An affine map
    // of the control points maps the curve in the same way, so knots, weights and fill indices
    // remain right and nothing is sampled again. This holds for affine f, which all callers here
    // pass.
    TVector3DArray C = ControlPoints().ToArray();
    for (TVector3D& v : C) v = f(v);
    FControlPoints->SetData(std::move(C), false, true);
    // The closed flag is set once more after the polygon has received its new data.
    FControlPoints->SetClosed(FClosed);
    for (TVector3D& v : FVertices) v = f(v);
    for (auto& v : ISPoints) *v = f(*v);
    for (TVector3D& v : FInterpolationPoints) v = f(v);
}

void TPG_BSplineCurve::Translate(const TVector3D& value, bool Unconditional) {
    if (FInvalid || (!Unconditional && Vec3DLength(value) < Tol)) return;
    MovePoints([&](const TVector3D& v) { return v + value; });
    // A shift does not turn the plane, so the normal stays and just the distance is computed anew.
    if (FPlanar) FDistance = -Vec3DDot(Vector3FTo3D(FNormal), ControlPoints().front());
}

void TPG_BSplineCurve::Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool Unconditional) {
    if (!Unconditional && std::fabs(angle) < Tol) return;
    const TMatrix4x4D M = MatRotationAtPoint(axe, point, angle);
    MovePoints([&](const TVector3D& v) { return MatTransformPoint(M, v); });
    // The points of an invalid curve are moved too, but its plane is left alone, as there may be
    // no points to take one from.
    if (!FInvalid) UpdatePlane();
}

void TPG_BSplineCurve::Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) {
    MovePoints([&](const TVector3D& v) { return ScalePoint3D(v, point, x_scale, y_scale, z_scale); });
    // Unequal factors tilt the normal in another way than they move the points, so the plane is
    // found afresh from the scaled control points.
    if (!FInvalid) UpdatePlane();
}

void TPG_BSplineCurve::ScaleUniform(double value, const TVector3D& point) {
    MovePoints([&](const TVector3D& v) { return ScalePointUniform3D(v, point, value); });
    if (!FInvalid) UpdatePlane();
}

void TPG_BSplineCurve::Transform(const TMatrix4x4D& mat) {
    MovePoints([&](const TVector3D& v) { return MatTransformPoint(mat, v); });
    if (!FInvalid) UpdatePlane();
}

void TPG_BSplineCurve::Mirror(const TVector3D& point, const TVector3D& direction) {
    if (FInvalid) return;
    // The direction may have any non-zero length; the mirror matrix is built from its unit vector.
    const TMatrix4x4D M = MatMirror(point, Vec3DNormalize(direction));
    MovePoints([&](const TVector3D& v) { return MatTransformPoint(M, v); });
    UpdatePlane();
}

std::unique_ptr<TP_2DLinearGeometry> TPG_BSplineCurve::Generate2DGeometry() const {
    TVector2DArray pts;
    for (const TVector3D& p : ControlPoints()) pts.push_back({p.x, p.y});
    TSingleArray w;
    // The weight list can be longer than the polygon, so it is cut to the number of points copied.
    if (!FWeights.empty())
        w.assign(FWeights.begin(), FWeights.begin() + std::min<std::size_t>(FWeights.size(), pts.size()));
    auto s2 = std::make_unique<TPG_2DSpline>(spl.FDegree, std::move(pts), std::move(w), FClosed);
    // The constructor has just set up uniform knots, so the curve's own knots must be copied after
    // it, or the 2D curve would run at a different pace.
    s2->GetKnotVector() = spl.FKnots;
    return s2;
}

void TPG_BSplineCurve::ProjectToXYPlane() {
    FControlPoints->ProjectToXYPlane();
    // The data points are flattened as well; otherwise the next solve would lift the curve out of
    // the plane again.
    for (TVector3D& v : FInterpolationPoints) v.z = 0;
    Rebuild();
}

void TPG_BSplineCurve::Inverse() {
    FControlPoints->Inverse();
    if (FRational && CPointsCount() > 1) {
        // Missing weights are filled in as 1 before the reversal, so each weight stays with its
        // own control point.
        FWeights.resize(static_cast<std::size_t>(CPointsCount()), 1.0f);
        std::reverse(FWeights.begin(), FWeights.end());
    }
    if (FClosed || !spl.KnotsValid()) {
        Uniform();
    } else {
        // U'[i] = U[0] + U[last] - U[last - i]: the same shape run backwards.
        TSingleArray& U = spl.FKnots;
        // Knots 0, 0, 0, 0.3, 1, 1, 1 have the sum 1 and become 0, 0, 0, 0.7, 1, 1, 1. The result
        // goes to a second array because the loop still reads the old values from the other end.
        const double sum = static_cast<double>(U.front()) + U.back();
        TSingleArray R(U.size());
        for (std::size_t i = 0; i < U.size(); ++i) R[i] = static_cast<float>(sum - U[U.size() - 1 - i]);
        U = std::move(R);
    }
    Rebuild();
}

// ---------------------------------------------------------------------------
// Knot insertion, splitting and trimming
// ---------------------------------------------------------------------------

namespace {

// The parts of the curve (control points P, knots U, degree p) before and after t.
void CutArrays(const TVector3DArray& P, const TSingleArray& U, int p, double t, TVector3DArray& lowP,
               TSingleArray& lowU, TVector3DArray& upP, TSingleArray& upU) {
    // Inserts t until the curve touches a control point there, then splits the lists at that
    // point. For P0, P1, P2 with knots 0, 0, 0, 1, 1, 1 and t = 0.5, k = 2 and s = 0: the lower
    // part is P0, P01, M and the upper M, P12, P2, where P01 and P12 are the leg middles and M is
    // the middle of those two.
    TBSpline b;
    b.FDegree = p;
    b.FKnots = U;
    b.FCPCount = static_cast<int>(P.size());
    int s = 0;
    const int k = b.FindIntervalMult(t, s);
    // A knot already present s times needs p - s more insertions. With s = p none is made, and the
    // existing point P[k - p] ends the lower part and starts the upper one.
    const int r = p - s;
    const int n = static_cast<int>(U.size()) - p - 2;
    const float ft = static_cast<float>(t);
    auto cp = [&](int j) { return P[static_cast<std::size_t>(std::clamp(j, 0, static_cast<int>(P.size()) - 1))]; };
    TVector3DArray W(static_cast<std::size_t>(std::max(p - s + 1, 1)));
    for (int i = 0; i <= p - s; ++i) W[i] = cp(k - p + i);
    TVector3DArray Aj, Bj;
    for (int j = 1; j <= r; ++j) {
        const int L = k - p + j;
        for (int i = 0; i <= p - j - s; ++i) {
            const double den = static_cast<double>(U[i + k + 1]) - U[L + i];
            const double alpha = den != 0 ? (t - U[L + i]) / den : 0;
            // W is overwritten in place, which works because i rises and W[i + 1] still holds the
            // value of the previous round.
            W[i] = W[i + 1] * alpha + W[i] * (1 - alpha);
        }
        // The first point of each round belongs to the lower part and the last one to the upper
        // part; the upper ones are used in reverse order later.
        Aj.push_back(W[0]);
        Bj.push_back(W[p - j - s]);
    }
    lowP.clear();
    for (int j = 0; j <= k - p; ++j) lowP.push_back(cp(j));
    lowP.insert(lowP.end(), Aj.begin(), Aj.end());
    // The s copies of t are left out and p + 1 copies put in their place, which clamps the lower
    // part at its end; the upper knots start in the same way.
    lowU.assign(U.begin(), U.begin() + std::clamp(k - s + 1, 0, static_cast<int>(U.size())));
    lowU.insert(lowU.end(), static_cast<std::size_t>(p + 1), ft);
    upP.assign(Bj.rbegin(), Bj.rend());
    for (int j = k - s; j <= n; ++j) upP.push_back(cp(j));
    upU.assign(static_cast<std::size_t>(p + 1), ft);
    if (k + 1 < static_cast<int>(U.size())) upU.insert(upU.end(), U.begin() + k + 1, U.end());
}

}  // namespace

void TPG_BSplineCurve::OpenForm(TVector3DArray& P, TSingleArray& U) const {
    // A closed curve is written out with its repeated points: 5 points of degree 3 become 8, the
    // last three equal to the first three.
    P.resize(static_cast<std::size_t>(std::max(spl.FCPCount, 0)));
    for (int j = 0; j < spl.FCPCount; ++j) P[j] = CP(j);
    U = spl.FKnots;
    if (!FClosed || !spl.KnotsValid()) return;
    // The unwrapped closed curve, clamped at both ends of its domain by cuts there.
    const int p = spl.FDegree;
    TVector3DArray lp, up;
    TSingleArray lu, uu;
    // The domain of the unwrapped curve runs from U[p] to U[FCPCount]. The first cut keeps the
    // upper part, the second the lower part of that, so what remains is the domain alone. The end
    // knot is passed by value, so it is read before U receives the result.
    CutArrays(P, U, p, U[p], lp, lu, up, uu);
    CutArrays(up, uu, p, U[spl.FCPCount], P, U, lp, lu);
}

void TPG_BSplineCurve::Unwrap() {
    if (!FClosed) return;
    TVector3DArray P;
    TSingleArray U;
    // OpenForm looks at FClosed, so it must run before the flag is cleared.
    OpenForm(P, U);
    FClosed = false;
    FControlPoints->SetData(std::move(P), false, false);
    FControlPoints->SetClosed(false);
    spl.FClosed = false;
    spl.FKnots = std::move(U);
    spl.FCPCount = CPointsCount();
}

void TPG_BSplineCurve::Refine(const TSingleArray& X) {
    // X has to be in ascending order and inside the domain, since its first and last values mark
    // the spans that change.
    if (X.empty() || !spl.KnotsValid()) return;
    Unwrap();
    const int p = spl.FDegree;
    const TVector3DArray P = ControlPoints().ToArray();
    const TSingleArray U = spl.FKnots;
    const int n = spl.FCPCount - 1;
    const int m = n + p + 1;
    const int r = static_cast<int>(X.size()) - 1;
    const int a = spl.FindInterval(X[0]);
    const int b = spl.FindInterval(X[r]) + 1;
    // Inserting r + 1 knots adds as many points. Four cubic points on 0, 0, 0, 0, 1, 1, 1, 1
    // refined at 0.5 become five: P0, the middles of the three legs, and P3. The points and knots
    // outside the affected spans are copied first.
    TVector3DArray Q(static_cast<std::size_t>(n + r + 2));
    TSingleArray V(static_cast<std::size_t>(m + r + 2));
    for (int j = 0; j <= a - p; ++j) Q[j] = P[j];
    for (int j = b - 1; j <= n; ++j) Q[j + r + 1] = P[j];
    for (int j = 0; j <= a; ++j) V[j] = U[j];
    for (int j = b + p; j <= m; ++j) V[j + r + 1] = U[j];
    int i = b + p - 1;
    int k = b + p + r;
    for (int j = r; j >= 0; --j) {
        // Works from the largest new knot down, moving old knots and points up to their new places
        // until the slot for X[j] is reached. Going downwards lets Q and V be filled in one pass.
        while (X[j] <= U[i] && i > a) {
            Q[k - p - 1] = P[i - p - 1];
            V[k] = U[i];
            --k;
            --i;
        }
        Q[k - p - 1] = Q[k - p];
        for (int l = 1; l <= p; ++l) {
            const int ind = k - p + l;
            double alpha = static_cast<double>(V[k + l]) - X[j];
            // When the new knot equals V[k + l] the point is carried over whole, which also avoids
            // a quotient of 0 by 0 at repeated knots.
            if (std::fabs(alpha) < Tol) {
                Q[ind - 1] = Q[ind];
            } else {
                alpha = alpha / (static_cast<double>(V[k + l]) - U[i - p + l]);
                Q[ind - 1] = Q[ind - 1] * alpha + Q[ind] * (1 - alpha);
            }
        }
        V[k] = X[j];
        --k;
    }
    FControlPoints->SetData(std::move(Q), false, false);
    FControlPoints->SetClosed(false);
    spl.FKnots = std::move(V);
    spl.FCPCount += r + 1;
}

void TPG_BSplineCurve::ConvertToCR() {
    const int p = spl.FDegree;
    if (p <= 3 && p >= 1 && spl.KnotsValid()) {
        Unwrap();
        // Bezier segments of the curve's own degree (multiplicity 3 for a cubic).
        const int target = std::min(3, p);
        double t = 0;
        // Steps from one distinct knot to the next. The breaks end the walk when no larger knot
        // follows, and the guard bounds it in any case.
        for (int guard = 0; t < 1 && guard < 100000; ++guard) {
            int s = 0;
            int k = spl.FindIntervalMult(t, s);
            // The start of the domain is left out, because the clamped end already has its full
            // number of knots.
            if (s < target && t > spl.FKnots[p] + Tol) {
                Refine(TSingleArray(static_cast<std::size_t>(target - s), spl.FKnots[k]));
                // k must again name the last copy of the knot. For 0, 0, 0, 0, 0.5, 1, 1, 1, 1 the
                // walk finds k = 4 and s = 1 at 0.5 and adds two copies; k becomes 6, the next
                // knot is 1, and the 5 control points have become 7.
                k = k - s + target;
            }
            if (k + 1 >= static_cast<int>(spl.FKnots.size())) break;
            const double next = spl.FKnots[k + 1];
            if (next <= t) break;
            t = next;
        }
    }
    // The control points now define the curve by themselves, so the data points are dropped and a
    // later edit cannot solve over them. A curve of a higher degree is left as it was.
    if (p <= 3) {
        FInterpolation = false;
        FInterpolationPoints.clear();
    }
}

void TPG_BSplineCurve::Cut(double t, TVector3DArray& lowP, TSingleArray& lowU, TVector3DArray& upP,
                           TSingleArray& upU) const {
    TVector3DArray P;
    TSingleArray U;
    // Works on copies, so the curve itself stays closed and unchanged.
    OpenForm(P, U);
    CutArrays(P, U, spl.FDegree, t, lowP, lowU, upP, upU);
}

std::unique_ptr<TPG_BSplineCurve> TPG_BSplineCurve::Piece(TVector3DArray P, TSingleArray U, int degree, bool rebuild) {
    auto c = std::make_unique<TPG_BSplineCurve>();
    c->SetData(std::move(P), std::move(U), {}, degree, false, false, false, false, false);
    // Each piece gets a parameter of its own from 0 to 1, which is why GetTrimmed has to convert
    // t2 after the first cut.
    c->spl.NormalizeKnots();
    if (rebuild) c->Rebuild();
    return c;
}

void TPG_BSplineCurve::SplitCurve(double t, std::unique_ptr<TPG_BSplineCurve>& c1,
                                  std::unique_ptr<TPG_BSplineCurve>& c2) const {
    TVector3DArray lp, up;
    TSingleArray lu, uu;
    Cut(t, lp, lu, up, uu);
    // The pieces are not sampled or checked here; they need a Rebuild before they can be drawn.
    c1 = Piece(std::move(lp), std::move(lu), spl.FDegree, false);
    c2 = Piece(std::move(up), std::move(uu), spl.FDegree, false);
}

std::unique_ptr<TP_LinearGeometry> TPG_BSplineCurve::GetTrimmed(double t1, double t2, bool reverse) const {
    if (FInvalid || !spl.KnotsValid()) return nullptr;
    // A reversed request may name its ends in falling order; they are sorted here, and the
    // direction is turned at the end by Inverse.
    if (reverse && t1 > t2) std::swap(t1, t2);
    t1 = std::clamp(t1, 0.0, 1.0);
    t2 = std::clamp(t2, 0.0, 1.0);
    std::unique_ptr<TPG_BSplineCurve> piece;
    bool cut = false;
    if (t1 > Tol) {
        TVector3DArray lp, up;
        TSingleArray lu, uu;
        Cut(t1, lp, lu, up, uu);
        piece = Piece(std::move(up), std::move(uu), spl.FDegree, true);
        cut = true;
    } else {
        // Nothing is cut off at the start, so a full copy takes the place of the upper part and
        // the cast restores the type that Clone creates.
        piece.reset(static_cast<TPG_BSplineCurve*>(Clone().release()));
    }
    if (1 - t2 > Tol) {
        // After the first cut the piece runs from 0 to 1 over what was t1 to 1. For t1 = 0.25 and
        // t2 = 0.75 the second cut is at 0.5 / 0.75 = 0.667 of the piece.
        const double local = cut ? (t2 - t1) / (1 - t1) : t2;
        TVector3DArray lp, up;
        TSingleArray lu, uu;
        piece->Cut(local, lp, lu, up, uu);
        piece = Piece(std::move(lp), std::move(lu), spl.FDegree, true);
    }
    if (reverse) piece->Inverse();
    return piece;
}

}  // namespace cvp
