/*
 * Finds real roots of polynomials up to degree four, solves linear systems and fits an ellipse
 * through five points. Coefficients run from the constant term upward, so c[i] belongs to the i-th
 * power. A zero leading coefficient passes the work to the solver of the next lower degree, where
 * there is one. The cubic and quartic solvers first get roots in closed form and then refine them
 * on the given polynomial with PolishRoots. The ellipse fit rests on the linear solver.
 */
#include "engine/foundation/EquationSolvers.h"

#include <algorithm>
#include <cmath>

namespace cvp {

namespace {

constexpr double kThird = 0.3333333333333333;
constexpr double kTwo27 = 0.07407407407407407;
constexpr double kTwoPi3 = 2.0943951023931957;
constexpr double kPi3 = 1.0471975511965976;

// Coefficients past the end count as zero, so a short vector is read as a polynomial of lower
// degree.
double Coef(const TVector& c, std::size_t i) { return i < c.size() ? c[i] : 0.0; }

// ArcCos of a ratio that is within -1..1 in exact arithmetic; rounding must not turn
// it into NaN.
double AcosOfRatio(double x) { return std::acos(std::clamp(x, -1.0, 1.0)); }

double ArcCot(double x) { return std::fabs(x) <= RoundoffTolerance ? Pi / 2 : std::atan(1 / x); }

void Append(TVector& to, const TVector& from, double shift) {
    for (double r : from) to.push_back(r - shift);
}

// The value and the derivative of c (degree n) at x by Horner's rule.
void EvaluateWithDerivative(const TVector& c, std::size_t n, double x, double& f, double& df) {
    f = Coef(c, n);
    df = 0;
    for (std::size_t i = n; i-- > 0;) {
        // The derivative has to take f before f moves on. For x² - 2 at x = 2, (f, df) goes (1,
        // 0), (2, 1), (2, 4).
        df = df * x + f;
        f = f * x + Coef(c, i);
    }
}

}  // namespace

void PolishRoots(const TVector& c, std::size_t degree, TVector& roots) {
    if (degree == 0) return;
    for (std::size_t i = 0; i < roots.size(); ++i) {
        const double start = roots[i];
        if (!std::isfinite(start)) continue;
        // A root may move at most half the distance to its nearest neighbour, so two roots cannot
        // run into one. Equal roots have a reach of 0 and stay where they are; a single root is
        // not limited.
        double reach = HUGE_VAL;
        for (std::size_t j = 0; j < roots.size(); ++j)
            if (j != i) reach = std::min(reach, std::fabs(roots[j] - start) / 2);
        double x = start, f, df;
        EvaluateWithDerivative(c, degree, x, f, df);
        for (int step = 0; step < 8 && f != 0; ++step) {
            if (df == 0) break;
            const double next = x - f / df;
            // Past the reach the whole refinement is dropped, not just this step.
            if (!std::isfinite(next) || std::fabs(next - start) > reach) {
                x = start;
                break;
            }
            double fn, dfn;
            EvaluateWithDerivative(c, degree, next, fn, dfn);
            // Only a step that makes the residual smaller is kept; written with the negation, the
            // test also stops on NaN.
            if (!(std::fabs(fn) < std::fabs(f))) break;
            x = next;
            f = fn;
            df = dfn;
        }
        roots[i] = x;
    }
}

TVector QuadraticRoots(const TVector& c) {
    const double c0 = Coef(c, 0), c1 = Coef(c, 1), c2 = Coef(c, 2);
    if (c2 == 0) return {};
    // With h half of c1 / c2, the roots are -h ± sqrt(h² - c0 / c2). A double root is returned
    // once here, but twice by QuadraticRootsStable.
    const double h = (c1 * 0.5) / c2;
    const double D = h * h - c0 / c2;
    if (D == 0) return {-h};
    if (D > 0) {
        const double s = std::sqrt(D);
        return {s - h, -s - h};
    }
    return {};
}

double CubeRoot(double x) {
    if (x > 0) return std::pow(x, 1.0 / 3);
    if (x < 0) return -std::pow(-x, 1.0 / 3);
    return 0;
}

TVector CubicRoots(const TVector& c) {
    const double c3 = Coef(c, 3);
    if (c3 == 0) return QuadraticRoots(c);
    const double inv = 1 / c3;
    const double A = Coef(c, 2) * inv, B = Coef(c, 1) * inv, C = Coef(c, 0) * inv;
    const double A2 = A * A;
    // With x = y - A / 3 the cubic becomes y³ + 3py + 2q = 0, and the sign of D tells the cases
    // apart: below 0 three real roots, above 0 one. For x³ - 6x² + 11x - 6, p is -1/3, q is 0 and
    // D is -1/27; y comes out as 1, 0 and -1, and the shift of -2 makes the roots 3, 2 and 1.
    const double p = (B - A2 * kThird) * kThird;
    const double q = (kTwo27 * A * A2 - A * B * kThird + C) / 2;
    const double D = q * q + p * p * p;
    TVector roots;
    if (D == 0) {
        if (q == 0) {
            roots = {0};
        } else {
            const double u = CubeRoot(-q);
            roots = {2 * u, -u};
        }
    } else if (D < 0) {
        // D below 0 implies p below 0, so both square roots have positive arguments.
        const double phi = AcosOfRatio(-q / std::sqrt(-(p * p * p))) * kThird;
        const double t = 2 * std::sqrt(-p);
        roots = {t * std::cos(phi), -t * std::cos(phi + kPi3), -t * std::cos(phi - kPi3)};
    } else {
        const double s = std::sqrt(D);
        roots = {CubeRoot(s - q) - CubeRoot(s + q)};
    }
    const double shift = A * kThird;
    for (double& r : roots) r -= shift;
    PolishRoots(c, 3, roots);
    return roots;
}

TVector LinearRoot(double c0, double c1) {
    if (c1 == 0) return {};
    if (c0 == 0) return {0.0};
    return {-c0 / c1};
}

TVector QuadraticRootsStable(const TVector& c) {
    const double c0 = Coef(c, 0), c1 = Coef(c, 1), c2 = Coef(c, 2);
    if (c2 == 0) return LinearRoot(c0, c1);
    if (c0 == 0) return LinearRoot(c1, c2);
    const double D = c1 * c1 - 4 * c0 * c2;
    if (D > 0) {
        // The sign is chosen so that c1 and the square root add up and no digits cancel; the other
        // root follows from the product c0 / c2. For x² - 5x + 6, Q is 3 and the roots are 3 and 6
        // / 3 = 2.
        const double Q = c1 >= 0 ? -0.5 * (c1 + std::sqrt(D)) : -0.5 * (c1 - std::sqrt(D));
        return {Q / c2, c0 / Q};
    }
    if (std::fabs(D) < LengthTolerance) {
        const double r = -0.5 * c1 / c2;
        return {r, r};
    }
    return {};
}

TVector CubicRootsTrig(const TVector& c) {
    const double c0 = Coef(c, 0), c1 = Coef(c, 1), c2 = Coef(c, 2), c3 = Coef(c, 3);
    if (c3 == 0) return QuadraticRootsStable(c);
    if (c0 == 0) return QuadraticRootsStable({c1, c2, c3});
    double a, b, d;
    if (c3 == 1) {
        a = c2 * kThird;
        b = c1;
        d = c0;
    } else {
        a = (c2 / c3) * kThird;
        b = c1 / c3;
        d = c0 / c3;
    }
    const double Q = a * a - b * kThird;
    const double R = a * (a * a - b / 2) + d / 2;
    const double Q3 = Q * (Q * Q);
    double R2 = R * R;
    const double tol = static_cast<double>(PlaneNormalTolerance);
    // Nearly equal values are made equal, so that rounding cannot put a small negative number
    // under the square root of R2 - Q3.
    if (std::fabs(Q3 - R2) < tol) R2 = Q3;
    TVector roots;
    if (Q3 - R2 > tol) {
        const double m = std::sqrt(Q);
        const double theta = AcosOfRatio(R / (Q * m)) * kThird;
        roots = {-2 * m * std::cos(theta) - a, -2 * m * std::cos(theta + kTwoPi3) - a,
                 -2 * m * std::cos(theta - kTwoPi3) - a};
    } else {
        double S = std::fabs(R) + std::sqrt(R2 - Q3);
        if (S > 0) S = std::exp(std::log(S) * kThird);
        if (R > 0) S = -S;
        // S is 0 only when R and the square root both vanish; T is then set to 0 to avoid dividing
        // by zero.
        const double T = S == 0 ? 0 : Q / S;
        roots = {S + T - a};
    }
    PolishRoots(c, 3, roots);
    return roots;
}

double ArrayMax(const TVector& V) {
    // An empty array gives the lowest double, which QuarticRoots recognises as "no root" by its
    // negative sign.
    double m = -1.7976931348623157e308;
    for (double v : V)
        if (v > m) m = v;
    return m;
}

TVector QuarticRoots(const TVector& c) {
    const double c0 = Coef(c, 0), c1 = Coef(c, 1), c2 = Coef(c, 2), c3 = Coef(c, 3), c4 = Coef(c, 4);
    if (c4 == 0) return CubicRootsTrig(c);
    if (c0 == 0) return CubicRootsTrig({c1, c2, c3, c4});
    double a, b, cc, d;
    if (c4 == 1) {
        a = c3 / 4;
        b = c2;
        cc = c1;
        d = c0;
    } else {
        a = (c3 / c4) / 4;
        b = c2 / c4;
        cc = c1 / c4;
        d = c0 / c4;
    }
    const double a2 = a * a;
    // With x = y - a the quartic becomes y⁴ + py² + qy + r. A root z = s² of the helper cubic
    // splits it into y² + 2sy + (h - u) / 2 and y² - 2sy + (h + u) / 2. For x⁴ - 5x² + 4, z is
    // 2.25, s is 1.5, h is 4 and u is 0, so y² + 3y + 2 and y² - 3y + 2 give -2, -1, 2 and 1.
    const double p = b - 6 * a2;
    const double q = cc + a * (8 * a2 - 2 * b);
    const double r = d - a * cc + a2 * (b - 3 * a2);
    const double k2 = p / 2;
    const double k1 = (k2 * k2 - r) / 4;
    const double z = (q == 0 && k1 < 0) ? ArrayMax(QuadraticRootsStable({k1, k2, 1}))
                                        : ArrayMax(CubicRootsTrig({-(q * q) / 64, k1, k2, 1}));
    if (z < 0) return {};
    const double s = std::sqrt(z);
    double h, u;
    if (s != 0) {
        h = p + 4 * z;
        u = (q / 2) / s;
    } else {
        h = p;
        const double t = p * p - 4 * r;
        u = t < 0 ? 0 : std::sqrt(t);
    }
    TVector roots;
    Append(roots, QuadraticRootsStable({(h - u) / 2, 2 * s, 1}), a);
    Append(roots, QuadraticRootsStable({(h + u) / 2, -2 * s, 1}), a);
    PolishRoots(c, 4, roots);
    return roots;
}

// M holds the n equations with their right sides in column n and is overwritten by the
// elimination. A row that is too short gives an empty result, while a singular system is not
// detected and shows up as non-finite values in the result.
TDoubleArray SolveLinearSystem(TDoubleArray2& M) {
    const std::size_t n = M.size();
    if (n == 0) return {};
    for (const TDoubleArray& row : M)
        if (row.size() < n + 1) return {};
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t pivot = i;
        for (std::size_t j = i + 1; j < n; ++j)
            if (std::fabs(M[j][i]) > std::fabs(M[pivot][i])) pivot = j;
        if (pivot != i) std::swap(M[pivot], M[i]);
        // Copied first, because the division below changes M[i][i] itself.
        const double piv = M[i][i];
        for (std::size_t k = i; k <= n; ++k) M[i][k] /= piv;
        // k runs downward so that the factor M[j][i] is cleared last, after the rest of the row
        // has used it.
        for (std::size_t j = i + 1; j < n; ++j)
            for (std::size_t k = n + 1; k-- > i;) M[j][k] -= M[j][i] * M[i][k];
    }
    TDoubleArray x(n);
    x[n - 1] = M[n - 1][n];
    for (std::size_t j = n - 1; j-- > 0;) {
        double sum = 0;
        for (std::size_t k = j + 1; k < n; ++k) sum += M[j][k] * x[k];
        x[j] = M[j][n] - sum;
    }
    return x;
}

bool EllipseFrom5Points(const TVector2DArray& P, bool CentredAtOrigin, double& R1, double& R2, TVector2D& Axis1,
                        TVector2D& Axis2, TVector2D& Centre) {
    if (P.size() < 5) return false;
    TDoubleArray2 M(5);
    for (std::size_t i = 0; i < 5; ++i) {
        const double x = P[i].x, y = P[i].y;
        // Each point gives Ax² + Bxy + Cy² + Dx + Ey = -1; points after the fifth are ignored.
        M[i] = {x * x, x * y, y * y, x, y, -1};
    }
    const TDoubleArray s = SolveLinearSystem(M);
    const double A = s[0], B = s[1], C = s[2], D = s[3], E = s[4];
    const double h = B / 2;
    const double e = h * h - A * C;
    // Not a central conic (a NaN from a singular system counts as one).
    if (!(std::fabs(e) > RoundoffTolerance)) return false;
    const double f = (A - C) * (A - C) + 4 * h * h;
    const double sf = std::sqrt(f);
    // D and E are ignored here. For x²/4 + y² = 1, A is -0.25, C is -1 and sf is 0.75, so R1 is 1
    // and R2 is 2: R1 is the radius along Axis1, not necessarily the longer one.
    if (CentredAtOrigin) {
        Centre = {0, 0};
        R1 = std::sqrt(2 / (sf - A - C));
        R2 = std::sqrt(2 / (-sf - A - C));
    } else {
        const double g = D / 2, k = E / 2;
        Centre = {(C * g - h * k) / e, (A * k - h * g) / e};
        const double m = 2 * (A * k * k + C * g * g + h * h - 2 * h * g * k - A * C);
        R1 = std::sqrt(m / (e * (sf - A - C)));
        R2 = std::sqrt(m / (e * (-sf - A - C)));
    }
    double theta;
    // Without an xy term the axes lie along x and y, and comparing A with C decides which of them
    // is Axis1; in the example above it is y.
    if (A < C)
        theta = std::fabs(h) < LengthTolerance ? 0 : 0.5 * ArcCot((A - C) / (2 * h));
    else
        theta = std::fabs(h) < LengthTolerance ? Pi / 2 : 0.5 * ArcCot((A - C) / (2 * h)) + Pi / 2;
    Axis1 = {std::cos(theta), std::sin(theta)};
    Axis2 = {-std::sin(theta), std::cos(theta)};
    return true;
}

}  // namespace cvp
