/*
 * Evaluates real polynomials and finds their real roots by two separate routes. getRoots trims the
 * coefficients and picks a closed form by how many are left; the cubic and quartic results then go
 * through PolishRoots, and the quartic also solves a cubic on its way. getRootsInInterval takes
 * any degree: it recurses through the derivatives down to a linear polynomial and lets Bisection
 * search between neighbouring critical points. The coefficient list is the only state, and just
 * Simplify, and getRoots through it, change it here. Calling a closed form directly skips that
 * trimming.
 */
#include "engine/foundation/UPolynomial.h"

#include "engine/foundation/EquationSolvers.h"

#include <cmath>
#include <numbers>

namespace cvp {

namespace {

constexpr double DiscriminantTolerance = RoundoffTolerance;
// Enough halvings for any finite interval of doubles down to 1e-7.
constexpr int MaxBisectionSteps = 2100;

// The bound is inclusive, and a value that is not a number never counts as zero.
bool IsZero(double v, double tol) { return std::fabs(v) <= tol; }

// x^(1/3) of a non-negative value.
double CubeRootOf(double x) { return std::pow(x, 1.0 / 3.0); }

// The cube root of a signed value: the negated root of the magnitude for negative values.
double SignedCubeRoot(double x) { return x < 0 ? -CubeRootOf(-x) : CubeRootOf(x); }

}  // namespace

// The unsigned index is tested before it is decremented, so the loop ends cleanly at 0. For {2, 3,
// 1} at x = 2, v runs 1, 5, 12.
double TPolynomial::Evaluate(double x) const {
    double v = 0;
    for (auto i = coeffs.size(); i-- > 0;) v = v * x + coeffs[i];
    return v;
}

// A constant or empty polynomial yields an empty one, which evaluates to 0 everywhere.
TPolynomial TPolynomial::getDerivative() const {
    TPolynomial d;
    if (coeffs.size() > 1) {
        d.coeffs.resize(coeffs.size() - 1);
        for (std::size_t i = 1; i < coeffs.size(); ++i) d.coeffs[i - 1] = static_cast<double>(i) * coeffs[i];
    }
    return d;
}

void TPolynomial::Simplify() {
    while (!coeffs.empty() && IsZero(coeffs.back(), LengthTolerance)) coeffs.pop_back();
}

// Root is left untouched when the result is false. An end that is already nearly zero is returned
// as it is, without any search inside the interval.
bool TPolynomial::Bisection(double Min, double Max, double& Root) const {
    double fMin = Evaluate(Min);
    const double fMax = Evaluate(Max);
    if (IsZero(fMin, LengthTolerance)) {
        Root = Min;
        return true;
    }
    if (IsZero(fMax, LengthTolerance)) {
        Root = Max;
        return true;
    }
    if (!(fMin * fMax <= 0))  // no change of sign, or a value that is not a number
        return false;
    // The number of halvings that shrinks the interval to 1e-7, which is log2((Max - Min) * 1e7)
    // rounded up. A length of 1 gives 23.25, so 24 steps.
    const double steps = std::ceil((std::log(Max - Min) + 7 * std::log(10.0)) / std::log(2.0));
    // A zero length gives minus infinity and reversed ends give a value that is not a number; the
    // negated test catches both.
    if (!(steps > 0)) {  // the interval is no longer than 1e-7 (or empty)
        Root = (Min + Max) / 2;
        return true;
    }
    const int n = steps < MaxBisectionSteps ? static_cast<int>(steps) : MaxBisectionSteps;
    for (int i = 0; i < n; ++i) {
        Root = (Min + Max) / 2;
        const double v = Evaluate(Root);
        if (IsZero(v, LengthTolerance)) break;
        // A sign opposite to fMin puts the crossing in the lower half. Otherwise Min moves up and
        // fMin moves with it, so the crossing stays bracketed.
        if (v * fMin < 0) {
            Max = Root;
        } else {
            Min = Root;
            fMin = v;
        }
    }
    return true;
}

// Between neighbouring roots of the derivative the polynomial is monotone, so each piece holds at
// most one crossing. For x^2 - 1 on [-2, 2] the derivative gives 0, and the pieces [-2, 0] and [0,
// 2] give -1 and 1. For x^2 on [-1, 1] both pieces end at the root 0, so it is listed twice.
TDoubleArray TPolynomial::getRootsInInterval(double Min, double Max) const {
    TDoubleArray roots;
    double r = 0;
    if (coeffs.size() < 2) return roots;
    if (coeffs.size() == 2) {
        if (Bisection(Min, Max, r)) roots.push_back(r);
        return roots;
    }
    const TDoubleArray d = getDerivative().getRootsInInterval(Min, Max);
    if (d.empty()) {
        if (Bisection(Min, Max, r)) roots.push_back(r);
        return roots;
    }
    double lo = Min;
    for (double di : d) {
        if (Bisection(lo, di, r)) roots.push_back(r);
        lo = di;
    }
    if (Bisection(lo, Max, r)) roots.push_back(r);
    return roots;
}

TDoubleArray TPolynomial::getLinearRoot() const {
    // The negated comparison also turns away a slope that is not a number.
    if (coeffs.size() != 2 || !(std::fabs(coeffs[1]) > LengthTolerance)) return {};
    return {-coeffs[0] / coeffs[1]};
}

TDoubleArray TPolynomial::getQuadraticRoots() const {
    if (coeffs.size() != 3) return {};
    // Dividing by the leading coefficient leaves x^2 + a*x + b. For {6, -5, 1}, a = -5, b = 6 and
    // D = 1, which gives 3 and then 2.
    const double a = coeffs[1] / coeffs[2], b = coeffs[0] / coeffs[2];
    const double D = a * a - 4 * b;
    // Must come before the sign test: a double root whose D is rounded slightly below zero would
    // otherwise be lost. It is returned once.
    if (IsZero(D, DiscriminantTolerance)) return {-a / 2};
    if (D > 0) {
        const double s = std::sqrt(D);
        return {(-a + s) / 2, (-a - s) / 2};
    }
    return {};
}

namespace {

// The closed forms before polishing; each expects exactly its number of coefficients.
TDoubleArray CubicClosedForm(const TDoubleArray& coeffs) {
    if (coeffs.size() != 4) return {};
    const double a0 = coeffs[0] / coeffs[3], a1 = coeffs[1] / coeffs[3], a2 = coeffs[2] / coeffs[3];
    const double offset = a2 / 3;
    // Substituting x = t - a2/3 removes the square term and leaves t^3 + p*t + q = 0; each result
    // below subtracts offset to return to x.
    const double p = (3 * a1 - a2 * a2) / 3;
    const double q = (2 * a2 * a2 * a2 - 9 * a1 * a2 + 27 * a0) / 27;
    const double halfQ = q / 2;
    const double D = q * q / 4 + p * p * p / 27;
    if (IsZero(D, DiscriminantTolerance)) {
        // The sign is handled outside the root because std::pow gives no real result for a
        // negative base here. The simple root comes first, then the double one: x^3 - 3x + 2 has
        // halfQ = 1 and t = -1, giving -2 and 1. A triple root appears twice.
        const double t = halfQ >= 0 ? -CubeRootOf(halfQ) : CubeRootOf(-halfQ);
        return {2 * t - offset, -t - offset};
    }
    if (D > 0) {
        const double e = std::sqrt(D);
        const double r = SignedCubeRoot(-halfQ + e) + SignedCubeRoot(-halfQ - e);
        return {r - offset};
    }
    // A negative D is possible only with a negative p, so the square root is real. The three roots
    // lie a third of a turn apart: x^3 - x has angle pi/6 and gives 1, -1 and 0.
    const double dist = std::sqrt(-p / 3);
    const double angle = std::atan2(std::sqrt(-D), -halfQ) / 3;
    const double c = std::cos(angle), s = std::sin(angle), r3 = std::sqrt(3.0);
    return {2 * dist * c - offset, -dist * (c + r3 * s) - offset, -dist * (c - r3 * s) - offset};
}

TDoubleArray QuarticClosedForm(const TDoubleArray& coeffs) {
    if (coeffs.size() != 5) return {};
    const double a0 = coeffs[0] / coeffs[4], a1 = coeffs[1] / coeffs[4];
    const double a2 = coeffs[2] / coeffs[4], a3 = coeffs[3] / coeffs[4];
    // A real root y of this cubic lets the quartic be split into two quadratics, which the code
    // below solves.
    const TDoubleArray resolvent =
        TPolynomial({-a3 * a3 * a0 + 4 * a2 * a0 - a1 * a1, a3 * a1 - 4 * a0, -a2, 1}).getCubicRoots();
    TDoubleArray roots;
    if (resolvent.empty()) return roots;
    const double y = resolvent.front();
    const double D = a3 * a3 / 4 - a2 + y;
    const double shift = -a3 / 4;
    if (IsZero(D, DiscriminantTolerance)) {
        // With D near zero the general branch would divide by a tiny e, so t2 is taken from y
        // instead. Slightly negative values are clamped to 0 before the square root.
        double t2 = y * y - 4 * a0;
        if (t2 < -LengthTolerance) return roots;
        t2 = 2 * std::sqrt(std::max(t2, 0.0));
        const double t1 = 0.75 * a3 * a3 - 2 * a2;
        if (t1 + t2 >= LengthTolerance) {
            const double s = std::sqrt(t1 + t2) / 2;
            roots.push_back(shift + s);
            roots.push_back(shift - s);
        }
        if (t1 - t2 >= LengthTolerance) {
            const double s = std::sqrt(t1 - t2) / 2;
            roots.push_back(shift + s);
            roots.push_back(shift - s);
        }
    } else if (D > 0) {
        // For x^4 - 5x^2 + 4, y = 4 and e = 3, and plus and minus are both 1; the roots come out
        // as 2, 1, -1 and -2.
        const double e = std::sqrt(D);
        const double t1 = 3 * a3 * a3 / 4 - e * e - 2 * a2;
        const double t2 = (4 * a3 * a2 - 8 * a1 - a3 * a3 * a3) / (4 * e);
        double plus = t1 + t2, minus = t1 - t2;
        // Snapping a tiny negative value to 0 keeps a double root, which is then pushed twice.
        if (IsZero(plus, DiscriminantTolerance)) plus = 0;
        if (IsZero(minus, DiscriminantTolerance)) minus = 0;
        if (plus >= 0) {
            const double f = std::sqrt(plus);
            roots.push_back(shift + (e + f) / 2);
            roots.push_back(shift + (e - f) / 2);
        }
        if (minus >= 0) {
            const double f = std::sqrt(minus);
            roots.push_back(shift + (f - e) / 2);
            roots.push_back(shift - (f + e) / 2);
        }
    }
    return roots;
}

}  // namespace

TDoubleArray TPolynomial::getCubicRoots() const {
    TDoubleArray roots = CubicClosedForm(coeffs);
    // The polishing works with the coefficients as given, not the normalised ones, and receives an
    // empty list when the count was not four.
    PolishRoots(coeffs, 3, roots);
    return roots;
}

TDoubleArray TPolynomial::getQuarticRoots() const {
    TDoubleArray roots = QuarticClosedForm(coeffs);
    PolishRoots(coeffs, 4, roots);
    return roots;
}

// Trimming first keeps the closed forms from dividing by a vanishing leading coefficient: {-6, 3,
// 1e-9} is solved as linear and gives 2. Constants, the empty polynomial and degrees above four
// give no roots.
TDoubleArray TPolynomial::getRoots() {
    Simplify();
    switch (coeffs.size()) {
        case 2: return getLinearRoot();
        case 3: return getQuadraticRoots();
        case 4: return getCubicRoots();
        case 5: return getQuarticRoots();
        default: return {};
    }
}

}  // namespace cvp
