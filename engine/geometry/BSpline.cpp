/*
 * Builds, checks and searches the knot vector of a B-spline and evaluates its basis functions and
 * their derivatives. SetupKnots or SetupKnotsFromParams fills FKnots and sets FCPCount; the span
 * searches and the direct evaluators BasisFunctions and BasisDerivatives then work from the knots
 * alone. A second path goes through coeffs: ReCalculate expands the basis into powers of t, one
 * table per knot interval, and the value and derivative getters evaluate those polynomials. That
 * table is a snapshot, so ReCalculate has to run again after any change of knots or degree. Spans
 * are knot indices, while intervals count from 0 at knot FDegree.
 */
#include "engine/geometry/BSpline.h"

#include <algorithm>
#include <cmath>

namespace cvp {

namespace {
// Knots are stored in single precision and parameters arrive in double, so equality is judged by
// this tolerance and not by ==.
constexpr double KnotTol = ParameterTolerance;

// Rounds halves to the even neighbour.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }
}  // namespace

// Stores the settings without building knots; count is replaced when one of the setup methods
// runs.
TBSpline::TBSpline(int degree, int count, bool closure, bool CatmullRom)
    : FCPCount(count), FDegree(degree), FClosed(closure), FCatmullRom(CatmullRom) {}

// Uniform knots over 0..1. The open form repeats each end p + 1 times: p = 3 and count = 5 give 0
// 0 0 0 0.5 1 1 1 1.
void TBSpline::SetupKnots(bool closed, int count) {
    FClosed = closed;
    const int p = FDegree;
    // An empty spline gets no knots; leaving here also keeps the closed branch from dividing by
    // zero.
    if (count <= 0) {
        FCPCount = std::max(count, 0);
        FKnots.clear();
        return;
    }
    if (closed) {
        // Closing adds p control points to the count, and the uniform steps run on past both ends
        // of 0..1. With p = 3 and count = 4 there are 7 points and 11 knots from -0.75 to 1.75,
        // where knot 3 is 0 and knot 7 is 1.
        FCPCount = count + p;
        FKnots.assign(static_cast<std::size_t>(count + 2 * p + 1), 0.0f);
        for (int i = 0; i <= count + 2 * p; ++i) FKnots[i] = static_cast<float>(static_cast<double>(i - p) / count);
    } else {
        FCPCount = count;
        FKnots.assign(static_cast<std::size_t>(count + p + 1), 0.0f);
        for (int i = 0; i <= count + p; ++i) {
            if (i <= p)
                FKnots[i] = 0;
            else if (i >= count)
                FKnots[i] = 1;
            else
                FKnots[i] = static_cast<float>(static_cast<double>(i - p) / (count - p));
        }
    }
}

// Takes the knots from given parameters, either directly or as means of p consecutive ones, so
// that they follow the spacing of the data.
void TBSpline::SetupKnotsFromParams(bool averaging, bool closed, int count, const TSingleArray& params) {
    FClosed = closed;
    const int p = FDegree;
    const int N = static_cast<int>(params.size());
    if (count <= 0 || N == 0) {
        FKnots.clear();
        FCPCount = std::max(count, 0);
        return;
    }
    // Indices are clamped, so a list shorter than count repeats its last parameter instead of
    // being read past its end.
    auto param = [&](int i) { return static_cast<double>(params[static_cast<std::size_t>(std::clamp(i, 0, N - 1))]); };
    if (!closed) {
        FCPCount = count;
        FKnots.assign(static_cast<std::size_t>(count + p + 1), 0.0f);
        for (int i = count; i <= count + p; ++i) FKnots[i] = 1;
        if (averaging) {
            // Each interior knot is the mean of p parameters. For p = 3, count = 5 and params 0,
            // 0.25, 0.5, 0.75, 1 the single interior knot is (0.25 + 0.5 + 0.75) / 3 = 0.5.
            for (int j = 1; j <= count - p - 1; ++j) {
                double sum = 0;
                for (int k = j; k <= j + p - 1; ++k) sum += param(k);
                FKnots[j + p] = static_cast<float>(sum / p);
            }
        } else {
            for (int j = p + 1; j <= count - 1; ++j) FKnots[j] = static_cast<float>(param(j - p));
        }
    } else {
        FCPCount = count + p;
        FKnots.resize(static_cast<std::size_t>(count + 2 * p + 1), 0.0f);
        for (int i = 1; i <= count + 2 * p; ++i) {
            if (averaging) {
                double sum = 0;
                for (int k = 0; k < p; ++k) sum += param((i + k) % N);
                FKnots[i] = static_cast<float>(p > 0 ? sum / p : param(i % N));
            } else {
                FKnots[i] = static_cast<float>(param(i % N));
            }
        }
    }
}

// Maps the knots linearly to 0..1 and forces the first and last p + 1 of them to exactly 0 and 1.
// With p = 3, 2 2 2 2 3 4 4 4 4 becomes 0 0 0 0 0.5 1 1 1 1.
void TBSpline::NormalizeKnots() {
    const int p = FDegree;
    const int m = static_cast<int>(FKnots.size()) - 1;
    if (m - p < 0 || m < 2 * p) return;
    // Both ends must be read before the loops below overwrite them.
    const double b = FKnots[0];
    const double e = FKnots[m - p];
    const double len = e - b;
    for (int k = 0; k <= p; ++k) FKnots[k] = 0;
    for (int k = p + 1; k <= m - p - 1; ++k) FKnots[k] = static_cast<float>(len != 0 ? (FKnots[k] - b) / len : 0.0);
    for (int k = m - p; k <= m; ++k) FKnots[k] = 1;
}

// True for a finite, non-decreasing vector of matching size with no knot repeated more than p + 1
// times. The size test comes first because the final line indexes by FCPCount.
bool TBSpline::KnotsValid() const {
    const int p = FDegree;
    if (p < 0 || FCPCount <= p) return false;
    if (static_cast<int>(FKnots.size()) != FCPCount + p + 1) return false;
    int run = 1;
    for (std::size_t i = 0; i < FKnots.size(); ++i) {
        if (!std::isfinite(FKnots[i])) return false;
        if (i == 0) continue;
        if (FKnots[i] < FKnots[i - 1]) return false;
        run = std::fabs(static_cast<double>(FKnots[i]) - FKnots[i - 1]) <= KnotTol ? run + 1 : 1;
        if (run > p + 1) return false;
    }
    // The domain itself must have positive length.
    return FKnots[FCPCount] > FKnots[p];
}

double TBSpline::ClampToDomain(double t) const {
    const int hi = DomainEnd();
    const double lo = FKnots[FDegree];
    const double up = FKnots[hi];
    // std::clamp would hand a NaN back, and every comparison in the span search would then fail.
    if (std::isnan(t)) return lo;
    // Ordering the bounds keeps std::clamp defined even when a damaged vector has them reversed.
    return std::clamp(t, std::min(lo, up), std::max(lo, up));
}

// Bisection for the span with FKnots[k] <= t < FKnots[k + 1]. The half-open test can't hold on a
// zero-length span, so repeated knots are skipped. For p = 3 and knots 0 0 0 0 0.5 1 1 1 1, t =
// 0.7 hits span 4 at once; t = 0.2 moves from 4 down to 3.
int TBSpline::SearchSpan(double t) const {
    const int p = FDegree;
    const int hi = DomainEnd();
    int low = p;
    int high = hi;
    int mid = RoundEven((low + high) / 2.0);
    // A well-formed vector ends within log2 steps; the bound keeps damaged ones finite.
    for (std::size_t guard = 0; guard < 2 * FKnots.size() + 64; ++guard) {
        if (mid < p || mid >= hi) break;
        if (FKnots[mid] <= t && t < FKnots[mid + 1]) return mid;
        if (t < FKnots[mid]) {
            high = mid;
            mid = static_cast<int>(std::floor((low + mid) / 2.0));
        } else {
            low = mid;
            mid = RoundEven((high + low) / 2.0);
        }
    }
    // Damaged vector: the last span whose start is not above t.
    for (int k = hi - 1; k > p; --k)
        if (FKnots[k] <= t && FKnots[k + 1] > FKnots[k]) return k;
    return p;
}

int TBSpline::FindInterval(double t) const {
    int s;
    return FindIntervalMult(t, s);
}

// Returns the span of t and sets s to the number of knots equal to t within KnotTol, 0 when t lies
// strictly inside a span.
int TBSpline::FindIntervalMult(double t, int& s) const {
    s = 0;
    const int p = FDegree;
    const int n = static_cast<int>(FKnots.size()) - 1;
    const int hi = n - p;
    if (p < 0 || hi <= p) return std::max(p, 0);
    t = ClampToDomain(t);
    if (std::fabs(FKnots[hi] - t) < KnotTol) {
        // With a clamped end no span starts at t, so the last one before it is returned and the
        // basis can still be evaluated there. Otherwise knots continue beyond the domain and hi
        // itself starts a span.
        if (std::fabs(FKnots[n] - t) < KnotTol) {
            s = p + 1;
            return hi - 1;
        }
        int i = hi - 1;
        while (i >= 0 && std::fabs(FKnots[i] - t) <= KnotTol) --i;
        s = hi - i;
        return hi;
    }
    int k = SearchSpan(t);
    // A parameter within 1e-7 below a knot (a double against a single knot) counts as
    // that knot, so that its multiplicity is seen.
    if (k + 1 < hi && std::fabs(FKnots[k + 1] - t) <= KnotTol) {
        t = FKnots[k + 1];
        // Searching again moves past all repeats of the knot, which the downward count below
        // relies on.
        k = SearchSpan(t);
    }
    int i = k;
    while (i >= 0 && std::fabs(FKnots[i] - t) <= KnotTol) --i;
    s = k - i;
    return k;
}

// Computes the p + 1 functions that can be non-zero on the span; N[r] belongs to control point
// span - p + r. Degrees are raised one at a time in place, with saved carrying the left-hand share
// to the next entry. For p = 1 on a span from 0 to 1, t = 0.25 gives 0.75 and 0.25. A span without
// p knots on either side leaves zeros.
void TBSpline::BasisFunctions(TDoubleArray& N, int span, double t) const {
    const int p = FDegree;
    N.assign(static_cast<std::size_t>(p + 1), 0.0);
    if (span - p < 0 || span + p >= static_cast<int>(FKnots.size())) return;
    TDoubleArray left(p + 1), right(p + 1);
    N[0] = 1;
    for (int j = 1; j <= p; ++j) {
        left[j] = t - FKnots[span + 1 - j];
        right[j] = FKnots[span + j] - t;
        double saved = 0;
        for (int r = 0; r < j; ++r) {
            const double d = right[r + 1] + left[j - r];
            const double q = d > 0 ? N[r] / d : 0;
            N[r] = saved + right[r + 1] * q;
            saved = left[j - r] * q;
        }
        N[j] = saved;
    }
}

// D[k][r] receives the k-th derivative of function span - p + r, for k = 0..n; orders above p are
// zero.
void TBSpline::BasisDerivatives(TDoubleArray2& D, int span, int n, double t) const {
    const int p = FDegree;
    n = std::max(n, 0);
    D.assign(static_cast<std::size_t>(n + 1), TDoubleArray(static_cast<std::size_t>(p + 1), 0.0));
    if (span - p < 0 || span + p >= static_cast<int>(FKnots.size())) return;
    // A zero divisor (a vector with too many repeated knots) contributes nothing.
    auto div = [](double a, double b) { return b != 0 ? a / b : 0.0; };
    TDoubleArray2 ndu(p + 1, TDoubleArray(p + 1, 0.0));
    TDoubleArray left(p + 1), right(p + 1);
    ndu[0][0] = 1;
    for (int j = 1; j <= p; ++j) {
        left[j] = t - FKnots[span + 1 - j];
        right[j] = FKnots[span + j] - t;
        double saved = 0;
        for (int r = 0; r < j; ++r) {
            // The lower triangle of ndu keeps knot differences and the upper one, with its
            // diagonal, basis values by degree; the derivative loops below need both.
            ndu[j][r] = right[r + 1] + left[j - r];
            const double temp = div(ndu[r][j - 1], ndu[j][r]);
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    for (int j = 0; j <= p; ++j) D[0][j] = ndu[j][p];
    TDoubleArray2 a(2, TDoubleArray(p + 1, 0.0));
    for (int r = 0; r <= p; ++r) {
        int s1 = 0, s2 = 1;
        a[0][0] = 1;
        for (int k = 1; k <= n; ++k) {
            double d = 0;
            const int rk = r - k;
            const int pk = p - k;
            if (pk < 0) {
                D[k][r] = 0;
                continue;
            }
            if (r >= k) {
                a[s2][0] = div(a[s1][0], ndu[pk + 1][rk]);
                d = a[s2][0] * ndu[rk][pk];
            }
            // j1 and j2 keep rk + j within 0..pk, the lower-degree functions that exist on this
            // span.
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = (r - 1 <= pk) ? k - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = div(a[s1][j] - a[s1][j - 1], ndu[pk + 1][rk + j]);
                d += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk) {
                a[s2][k] = div(-a[s1][k - 1], ndu[pk + 1][r]);
                d += a[s2][k] * ndu[r][pk];
            }
            D[k][r] = d;
            std::swap(s1, s2);
        }
    }
    // The loops above leave out the factor p(p - 1)...(p - k + 1); for p = 3 it is 3, 6, 6 for k =
    // 1, 2, 3.
    double factor = p;
    for (int k = 1; k <= n; ++k) {
        for (int j = 0; j <= p; ++j) D[k][j] *= factor;
        factor *= (p - k);
    }
}

// Coefficient of t^power in the given basis function on one span, by expanding the Cox-de Boor
// recursion. A rising linear piece from knot 2 to knot 4 is (t - 2) / 2, so power 0 gives -1 and
// power 1 gives 0.5.
double TBSpline::PolyCoefficient(int span, int degree, int index, int power) const {
    const int q = degree;
    const int i = index;
    const int k = power;
    if (k < 0 || k > q || q < 0 || i < 0) return 0;
    if (q == 0) return span == i ? 1.0 : 0.0;
    if (i + q + 1 >= static_cast<int>(FKnots.size())) return 0;
    const double Ui = FKnots[i];
    const double Uiq1 = FKnots[i + q + 1];
    const double d1 = Uiq1 - FKnots[i + 1];
    const double d0 = FKnots[i + q] - Ui;
    auto c = [&](int ii, int kk) { return PolyCoefficient(span, q - 1, ii, kk); };
    if (k == 0) return (d1 > 0 ? c(i + 1, 0) * Uiq1 / d1 : 0) - (d0 > 0 ? c(i, 0) * Ui / d0 : 0);
    if (k == q) return (d0 > 0 ? c(i, q - 1) / d0 : 0) - (d1 > 0 ? c(i + 1, q - 1) / d1 : 0);
    return (d0 > 0 ? (c(i, k - 1) - c(i, k) * Ui) / d0 : 0) -
           (d1 > 0 ? (c(i + 1, k - 1) - c(i + 1, k) * Uiq1) / d1 : 0);
}

// Fills coeffs[interval][f] with the powers of t of function interval + f. The powers are of t
// itself, not of an offset from the start of the span.
void TBSpline::ReCalculate() {
    const int p = FDegree;
    const int intervals = std::max(FCPCount - p, 0);
    coeffs.assign(static_cast<std::size_t>(intervals), TDoubleArray2(p + 1, TDoubleArray(p + 1, 0.0)));
    const int nk = static_cast<int>(FKnots.size());
    // PolyCoefficient's recursion, each sub-result computed once: on span s the degree-q
    // functions s - q .. s, as coefficient rows (row[i - (s - q)][k] for t^k).
    for (int j = 0; j < intervals; ++j) {
        const int s = j + p;
        TDoubleArray2 prev{{1.0}};  // q = 0: the one function s
        for (int q = 1; q <= p; ++q) {
            TDoubleArray2 cur(q + 1, TDoubleArray(q + 1, 0.0));
            auto c = [&](int i, int k) {  // a coefficient of degree q - 1
                const int r = i - (s - q + 1);
                // Functions just outside the q that are non-zero on this span count as zero, so
                // the first and last i need no special case.
                return (r < 0 || r >= q || k < 0 || k >= q) ? 0.0 : prev[r][k];
            };
            for (int i = s - q; i <= s; ++i) {
                if (i < 0 || i + q + 1 >= nk) continue;
                const double Ui = FKnots[i], Uiq1 = FKnots[i + q + 1];
                const double d1 = Uiq1 - FKnots[i + 1];
                const double d0 = FKnots[i + q] - Ui;
                TDoubleArray& row = cur[i - (s - q)];
                for (int k = 0; k <= q; ++k) {
                    double v = 0;
                    if (d0 > 0) v += (c(i, k - 1) - c(i, k) * Ui) / d0;
                    if (d1 > 0) v -= (c(i + 1, k - 1) - c(i + 1, k) * Uiq1) / d1;
                    row[k] = v;
                }
            }
            prev = std::move(cur);
        }
        for (int f = 0; f <= p; ++f) coeffs[j][f] = prev[f];
    }
}

// Horner evaluation of the stored polynomial. Whether t lies in the interval isn't checked;
// outside it the same polynomial is simply continued.
double TBSpline::GetBasisValue(int interval, int i, double t) const {
    const int p = FDegree;
    if (interval < 0 || interval >= static_cast<int>(coeffs.size()) || i < interval || i > interval + p) return 0;
    const TDoubleArray& c = coeffs[interval][i - interval];
    double v = c[p];
    for (int k = p - 1; k >= 0; --k) v = v * t + c[k];
    return v;
}

double TBSpline::GetDerivativeValue(int interval, int i, double t) const {
    const int p = FDegree;
    if (interval < 0 || interval >= static_cast<int>(coeffs.size()) || i < interval || i > interval + p) return 0;
    if (p == 0) return 0;
    const TDoubleArray& c = coeffs[interval][i - interval];
    // Horner on j * c[j]: a cubic gives (3 c3 t + 2 c2) t + c1.
    double v = p * c[p];
    for (int j = p - 1; j >= 1; --j) v = v * t + j * c[j];
    return v;
}

// Writes one value per control point, zero off the interval's support. Each Horner step is rounded
// to single, so results can differ slightly from GetBasisValue.
void TBSpline::BasisValuesAt(TSingleArray& values, int interval, double t) const {
    values.assign(static_cast<std::size_t>(std::max(FCPCount, 0)), 0.0f);
    const int p = FDegree;
    if (interval < 0 || interval >= static_cast<int>(coeffs.size())) return;
    for (int i = interval; i <= interval + p && i < FCPCount; ++i) {
        const TDoubleArray& c = coeffs[interval][i - interval];
        values[i] = static_cast<float>(c[p]);
        for (int k = p - 1; k >= 0; --k) values[i] = static_cast<float>(values[i] * t + c[k]);
    }
}

// The derivative counterpart of BasisValuesAt, with the same rounding at each step; degree 0
// leaves all zeros.
void TBSpline::DerivativeValuesAt(TSingleArray& values, int interval, double t) const {
    values.assign(static_cast<std::size_t>(std::max(FCPCount, 0)), 0.0f);
    const int p = FDegree;
    if (interval < 0 || interval >= static_cast<int>(coeffs.size()) || p == 0) return;
    for (int i = interval; i <= interval + p && i < FCPCount; ++i) {
        const TDoubleArray& c = coeffs[interval][i - interval];
        values[i] = static_cast<float>(p * c[p]);
        for (int j = p - 1; j >= 1; --j) values[i] = static_cast<float>(values[i] * t + j * c[j]);
    }
}

}  // namespace cvp
