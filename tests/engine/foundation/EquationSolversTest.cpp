/*
 * Checks the polynomial root finders, the linear system solver and the fit of an ellipse to five
 * points against answers known in advance. Polynomials are given as coefficients in ascending
 * order, and are either written out or multiplied up from chosen roots in long double. Solver
 * results are then compared with those roots, or with references found by bisection or Newton
 * steps. The two families of solvers differ in the order of their roots and in how they treat
 * double and zero roots, and the fixed-value tests pin these differences down.
 */
#include "engine/foundation/EquationSolvers.h"
#include "engine/foundation/UPolynomial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace cvp {
namespace {

using Solver = TVector (*)(const TVector&);

// Compares position by position, so the order of the roots is part of what is tested. The size is
// asserted first to keep the indexing within both vectors, and a tolerance of 0 demands equal
// values.
void ExpectRoots(const TVector& got, const TVector& expected, double tol, const char* what) {
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], tol) << what << " root " << i;
}

// The coefficients, ascending, of lead * (x - r0)(x - r1)...
TVector FromRoots(const std::vector<double>& roots, double lead) {
    // Starts from the constant lead and multiplies by (x - r) for each root. Roots 1, 1, -2 with
    // lead 1 go through {-1, 1} and {1, -2, 1} to {2, -3, 0, 1}, that is x^3 - 3x + 2. Long double
    // keeps the rounding of the intermediate products out of the result, which is rounded to
    // double at the end.
    std::vector<long double> c{static_cast<long double>(lead)};
    for (double r : roots) {
        std::vector<long double> next(c.size() + 1, 0);
        for (std::size_t i = 0; i < c.size(); ++i) {
            next[i + 1] += c[i];
            next[i] -= c[i] * r;
        }
        c = next;
    }
    return TVector(c.begin(), c.end());
}

// Horner's scheme from the highest coefficient down; an empty vector evaluates to 0.
long double Evaluate(const TVector& c, long double x) {
    long double v = 0;
    for (std::size_t i = c.size(); i-- > 0;) v = v * x + c[i];
    return v;
}

// The root of an increasing or decreasing function between lo and hi, by bisection.
long double Bisect(const TVector& c, long double lo, long double hi) {
    // The function must change sign once between lo and hi. When it rises, a positive value at the
    // middle means the root lies below, and when it falls the test is reversed. 200 halvings are
    // more than a long double can resolve for the unit intervals used here.
    const bool rising = Evaluate(c, hi) > Evaluate(c, lo);
    for (int i = 0; i < 200; ++i) {
        const long double mid = (lo + hi) / 2;
        if ((Evaluate(c, mid) > 0) == rising)
            hi = mid;
        else
            lo = mid;
    }
    return (lo + hi) / 2;
}

// This family gives two quadratic roots larger first and a double root once. A quadratic whose
// leading coefficient is 0 yields no roots, even if a linear equation remains.
TEST(EquationSolvers, RootOrderOfTheFirstFamily) {
    ExpectRoots(QuadraticRoots({-1, 0, 1}), {1, -1}, 0, "x^2 - 1");
    ExpectRoots(QuadraticRoots({1, 2, 1}), {-1}, 0, "(x + 1)^2");
    ExpectRoots(QuadraticRoots({1, 0, 1}), {}, 0, "x^2 + 1");
    ExpectRoots(QuadraticRoots({1, 2, 0}), {}, 0, "linear");
    ExpectRoots(QuadraticRoots({-6, -2, 2}), {0.5 + std::sqrt(13.0) / 2, 0.5 - std::sqrt(13.0) / 2}, 1e-14,
                "2x^2 - 2x - 6");
    ExpectRoots(CubicRoots({-6, 11, -6, 1}), {3, 2, 1}, 1e-14, "(x-1)(x-2)(x-3)");
    ExpectRoots(CubicRoots({0, 0, 0, 1}), {0}, 0, "x^3");
    ExpectRoots(CubicRoots({-2, 1, 0, 0}), {}, 0, "degree 1 through the quadratic");
    ExpectRoots(CubicRoots({-6, -2, 2, 0}), QuadraticRoots({-6, -2, 2}), 0, "c3 = 0");
    // A double root: (x - 1)^2 (x + 2) has D = 0 and q != 0.
    ExpectRoots(CubicRoots(FromRoots({1, 1, -2}, 1)), {-2, 1}, 1e-7, "double root");
    // One real root: x^3 + x + 1.
    const TVector one{1, 1, 0, 1};
    // The polynomial is -1 at x = -1 and 1 at x = 0, so that interval holds its only real root.
    ExpectRoots(CubicRoots(one), {static_cast<double>(Bisect(one, -1, 0))}, 1e-14, "x^3 + x + 1");
    // std::pow gives NaN for a negative base with a fractional exponent, so a negative argument is
    // worth its own check.
    EXPECT_EQ(CubeRoot(-8), -2);
    EXPECT_EQ(CubeRoot(0), 0);
    EXPECT_NEAR(CubeRoot(27), 3, 1e-15);
}

// Here a linear equation is solved, a double root is reported twice and a root of exactly 0 is
// left out. Callers that need the zero root must test the constant coefficient themselves.
TEST(EquationSolvers, RootOrderOfTheSecondFamily) {
    ExpectRoots(LinearRoot(0, 5), {0}, 0, "0 + 5x");
    // Comparing values cannot tell -0 from 0, so the sign bit is looked at directly.
    EXPECT_FALSE(std::signbit(LinearRoot(0, -5)[0]));  // exactly 0, not -0
    ExpectRoots(LinearRoot(3, 0), {}, 0, "3");
    ExpectRoots(LinearRoot(3, -2), {1.5}, 0, "3 - 2x");
    ExpectRoots(QuadraticRootsStable({-1, 0, 1}), {-1, 1}, 0, "x^2 - 1");
    ExpectRoots(QuadraticRootsStable({0, -2, 1}), {2}, 0, "x^2 - 2x: the root 0 is not reported");
    ExpectRoots(QuadraticRootsStable({1, 2, 0}), {-0.5}, 0, "1 + 2x");
    ExpectRoots(QuadraticRootsStable({1, -2, 1}), {1, 1}, 0, "double root reported twice");
    ExpectRoots(QuadraticRootsStable({1, 0, 1}), {}, 0, "x^2 + 1");
    // Of two roots the one with the larger magnitude comes first, whichever sign the linear
    // coefficient has: 3 before 2 and -3 before -2.
    ExpectRoots(QuadraticRootsStable({6, -5, 1}), {3, 2}, 1e-15, "c1 < 0");
    ExpectRoots(QuadraticRootsStable({6, 5, 1}), {-3, -2}, 1e-15, "c1 > 0");
    // No cancellation: the small root of x^2 - 1e8 x + 1 keeps full precision.
    const TVector stiff = QuadraticRootsStable({1, -1e8, 1});
    ASSERT_EQ(stiff.size(), 2u);
    // Subtracting the square root from 1e8 would leave about 7.45e-9 for the small root, because
    // doubles near 1e8 are some 1.5e-8 apart. The tolerance of 1e-22 is 1e-14 relative to the
    // root.
    EXPECT_NEAR(stiff[1], 1e-8, 1e-22);

    ExpectRoots(CubicRootsTrig({-6, 11, -6, 1}), {1, 3, 2}, 1e-14, "(x-1)(x-2)(x-3)");
    // Scaling the equation by -2 changes neither the roots nor their order.
    ExpectRoots(CubicRootsTrig({12, -22, 12, -2}), {1, 3, 2}, 1e-14, "the same with c3 = -2");
    ExpectRoots(CubicRootsTrig({0, -1, 0, 1}), {-1, 1}, 0, "x^3 - x: the root 0 is not reported");
    ExpectRoots(CubicRootsTrig({1, 1, 0, 0}), {-1}, 0, "linear");
    const TVector one{1, 1, 0, 1};
    ExpectRoots(CubicRootsTrig(one), {static_cast<double>(Bisect(one, -1, 0))}, 1e-14, "x^3 + x + 1");
    // The value is -8 at x = 2 and 2 at x = 3, which gives the bracket for the bisection.
    const TVector shifted{-10, 1, -2, 1};  // one real root near 2.7
    ExpectRoots(CubicRootsTrig(shifted), {static_cast<double>(Bisect(shifted, 2, 3))}, 1e-13, "one root, R < 0");
    ExpectRoots(CubicRootsTrig({8, 0, 0, 1}), {-2}, 1e-14, "x^3 + 8");

    // Four roots come in the order the method produces them, neither ascending nor descending, so
    // a caller that needs sorted roots must sort.
    ExpectRoots(QuarticRoots({4, 0, -5, 0, 1}), {-2, -1, 2, 1}, 1e-14, "(x^2-1)(x^2-4)");
    ExpectRoots(QuarticRoots({24, -50, 35, -10, 1}), {1, 2, 4, 3}, 1e-12, "(x-1)(x-2)(x-3)(x-4)");
    // The polynomial is -x(x - 1)(x - 2)(x - 3). Its root 0 is dropped and the others come in the
    // order CubicRootsTrig gives.
    ExpectRoots(QuarticRoots({0, 6, -11, 6, -1}), {1, 3, 2}, 1e-14, "c0 = 0 solves the cubic factor");
    ExpectRoots(QuarticRoots({1, 0, 0, 0, 1}), {}, 0, "x^4 + 1");
    ExpectRoots(QuarticRoots({-6, 11, -6, 1, 0}), {1, 3, 2}, 1e-14, "c4 = 0");
    // With no elements the result is the lowest finite double, the neutral start value for a
    // maximum.
    EXPECT_EQ(ArrayMax({}), -1.7976931348623157e308);
    EXPECT_EQ(ArrayMax({-3, 7, 2}), 7);
}

TEST(EquationSolvers, RootsOfPolynomialsBuiltFromTheirRoots) {
    // A fixed seed makes the sequence repeat from run to run.
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> d(-5, 5);
    struct Family {
        const char* name;
        Solver solve;
        int degree;
    };
    const Family families[] = {
        {"CubicRoots", CubicRoots, 3}, {"CubicRootsTrig", CubicRootsTrig, 3}, {"QuarticRoots", QuarticRoots, 4}};
    for (const Family& f : families)
        for (int n = 0; n < 50; ++n) {
            std::vector<double> roots;
            for (int i = 0; i < f.degree; ++i) roots.push_back(d(rng));
            std::sort(roots.begin(), roots.end());
            bool separated = true;
            // Roots closer than 0.05 are skipped, since nearly equal roots move far under small
            // coefficient errors and could miss the 1e-6 tolerance or change the root count.
            for (std::size_t i = 1; i < roots.size(); ++i) separated = separated && roots[i] - roots[i - 1] > 0.05;
            if (!separated) continue;
            // The lead lies between 1 and 11, so the polynomial always keeps its full degree.
            const TVector c = FromRoots(roots, d(rng) + 6);
            TVector got = f.solve(c);
            ASSERT_EQ(got.size(), roots.size()) << f.name;
            // The solvers return roots in different orders, so both sides are sorted before
            // comparing.
            std::sort(got.begin(), got.end());
            for (std::size_t i = 0; i < roots.size(); ++i) EXPECT_NEAR(got[i], roots[i], 1e-6) << f.name << " " << n;
        }
}

// The exact root of the rounded coefficients c nearest to x, by Newton steps in long double.
long double ReferenceRoot(const TVector& c, long double x) {
    for (int i = 0; i < 60; ++i) {
        long double f = 0, df = 0;
        // Evaluates the polynomial and its derivative in one pass. The derivative must be updated
        // before f, as it needs the previous f. For x^2 - 1 at x = 2 this gives f = 3 and df = 4,
        // so the step goes to 1.25.
        for (std::size_t k = c.size(); k-- > 0;) {
            df = df * x + f;
            f = f * x + c[k];
        }
        // A zero slope gives no Newton step, so the current x is kept.
        if (df == 0) break;
        x -= f / df;
    }
    return x;
}

// Widely spread roots and small leading coefficients: every solver of the right degree
// finds each real root to 1e-9 relative of the exact root of its rounded coefficients.
TEST(EquationSolvers, SpreadRootsAreFoundToFullPrecision) {
    struct Case {
        const char* name;
        TVector c;                 // ascending
        std::vector<double> near;  // the real roots, to start the reference from
    };
    const std::vector<Case> cases = {
        {"first reproduction",
         {-8.3615486876145066, -2.8462612959970386, -4.65998844855595, -6.1796782837648596, -0.0005315565397054911},
         {-11624.873328913865, -1.2508212123054674}},
        {"second reproduction",
         {-329995329.38404137, -4191382404.5608435, -731494670.72114754, 354593.21408805205, 1},
         {-356644.22979874437, -5.6344330542285439, -0.079844515086542625, 2056.7299882616385}},
        {"cubic 1e-3 .. 1e3", FromRoots({1e-3, 1, 1e3}, 1), {1e-3, 1, 1e3}},
        {"cubic, small lead", FromRoots({-1e-3, 2.5, 1e4}, 1e-4), {-1e-3, 2.5, 1e4}},
        {"cubic 1e-3 .. 5e5", FromRoots({1e-3, 1e3, -5e5}, 3), {1e-3, 1e3, -5e5}},
        {"quartic 1e-2 .. 1e4", FromRoots({1e-2, -1, 1e2, 1e4}, 1), {1e-2, -1, 1e2, 1e4}},
        {"quartic, small lead", FromRoots({0.5, -2, 1e4, -3e4}, 1e-3), {0.5, -2, 1e4, -3e4}},
    };
    struct Solve {
        const char* name;
        std::size_t degree;
        TVector (*run)(const TVector&);
    };
    const Solve solvers[] = {
        {"CubicRoots", 3, CubicRoots},
        {"CubicRootsTrig", 3, CubicRootsTrig},
        {"getCubicRoots", 3, [](const TVector& c) { return TPolynomial(c).getCubicRoots(); }},
        {"QuarticRoots", 4, QuarticRoots},
        {"getQuarticRoots", 4, [](const TVector& c) { return TPolynomial(c).getQuarticRoots(); }},
    };
    for (const Case& k : cases) {
        std::vector<double> exact;
        // Rounding the coefficients to double shifts the roots slightly, so the solvers are
        // measured against the roots of the rounded polynomial and not the ones it was built from.
        for (double r : k.near) exact.push_back(static_cast<double>(ReferenceRoot(k.c, r)));
        for (const Solve& s : solvers) {
            // A polynomial of degree n has n + 1 coefficients, so each case runs only through
            // solvers of its own degree.
            if (s.degree + 1 != k.c.size()) continue;
            const TVector got = s.run(k.c);
            ASSERT_EQ(got.size(), exact.size()) << k.name << ", " << s.name;
            for (double r : got) {
                // Each root is matched to the nearest reference, which makes the check independent
                // of order. The reference list cannot be empty here because its size equals that
                // of got.
                const double* best = &exact.front();
                for (const double& e : exact)
                    if (std::fabs(e - r) < std::fabs(*best - r)) best = &e;
                EXPECT_LE(std::fabs(r - *best), 1e-9 * std::fabs(*best)) << k.name << ", " << s.name << ": " << r;
            }
        }
    }
}

// Polishing keeps what the closed forms decide: a double root given twice stays twice,
// and roots close together do not merge.
TEST(EquationSolvers, PolishingKeepsDoubleAndCloseRoots) {
    // PolishRoots moves the given roots in place. Its second argument is the degree of the
    // polynomial.
    TVector twice{2.0000001, 2.0000001};
    PolishRoots(FromRoots({2, 2}, 1), 2, twice);
    EXPECT_EQ(twice[0], twice[1]);
    EXPECT_EQ(twice[0], 2.0000001);  // half the gap to its twin is no room to move

    const TVector close = FromRoots({1, 1.001, 7}, 2);
    // The first two guesses are 0.0002 apart, so each may move at most about 0.0001, too little
    // for 1.0003 to reach 1. The guess 7.01 has no close neighbour and is free to converge.
    TVector rough{1.0001, 1.0003, 7.01};  // both would run to 1
    PolishRoots(close, 3, rough);
    EXPECT_EQ(rough[0], 1.0001);
    EXPECT_EQ(rough[1], 1.0003);
    EXPECT_NEAR(rough[2], 7, 1e-13);

    TVector none;
    PolishRoots(close, 3, none);
    EXPECT_TRUE(none.empty());
}

TEST(EquationSolvers, MissingCoefficientsReadAsZero) {
    ExpectRoots(QuadraticRoots({-4}), {}, 0, "constant");
    ExpectRoots(CubicRoots({-4, 0, 1}), {2, -2}, 0, "quadratic given as three coefficients");
    // QuarticRoots falls back to the linear equation, while CubicRoots gives no root for the same
    // coefficients padded with zeros.
    ExpectRoots(QuarticRoots({-2, 1}), {2}, 0, "linear given as two coefficients");
    ExpectRoots(CubicRootsTrig({}), {}, 0, "empty");
}

TEST(EquationSolvers, SolveLinearSystem) {
    // Each row holds the coefficients followed by the right-hand side. The zero in the first pivot
    // position forces a row exchange, and the solution is x0 = 3, x1 = 2.
    TDoubleArray2 m{{0, 1, 2}, {1, 0, 3}};
    EXPECT_EQ(SolveLinearSystem(m), (TDoubleArray{3, 2}));
    EXPECT_EQ(m[0][0], 1);  // the rows were exchanged in place

    // A random well-conditioned system with a known solution.
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> d(-1, 1);
    const std::size_t n = 6;
    std::vector<double> x(n);
    for (double& v : x) v = d(rng);
    TDoubleArray2 a(n, TDoubleArray(n + 1));
    for (std::size_t i = 0; i < n; ++i) {
        long double b = 0;
        for (std::size_t j = 0; j < n; ++j) {
            // Adding 4 puts the diagonal between 3 and 5 while the other elements stay within 1,
            // which keeps the elimination well conditioned.
            a[i][j] = d(rng) + (i == j ? 4 : 0);
            b += static_cast<long double>(a[i][j]) * x[j];
        }
        a[i][n] = static_cast<double>(b);
    }
    const TDoubleArray sol = SolveLinearSystem(a);
    ASSERT_EQ(sol.size(), n);
    for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(sol[i], x[i], 1e-14);

    // The second row is twice the first. No error is raised: the result keeps its size but holds a
    // value that is not finite, so callers have to check for that.
    TDoubleArray2 singular{{1, 2, 3}, {2, 4, 6}};
    const TDoubleArray bad = SolveLinearSystem(singular);
    ASSERT_EQ(bad.size(), 2u);
    EXPECT_FALSE(std::isfinite(bad[0]) && std::isfinite(bad[1]));

    TDoubleArray2 empty;
    EXPECT_TRUE(SolveLinearSystem(empty).empty());
    // A row without all its n + 1 elements makes the whole system refused with an empty result.
    TDoubleArray2 shortRow{{1, 2, 3}, {1, 2}};
    EXPECT_TRUE(SolveLinearSystem(shortRow).empty());
    TDoubleArray2 single{{4, 2}};
    EXPECT_EQ(SolveLinearSystem(single), (TDoubleArray{0.5}));
}

// Takes five unevenly spaced parameter values on an axis-aligned ellipse, turns the points by phi
// and then shifts them to c.
TVector2DArray EllipsePoints(const TVector2D& c, double a, double b, double phi) {
    TVector2DArray pts;
    for (double t : {0.3, 1.4, 2.2, 3.9, 5.1}) {
        const double x = a * std::cos(t), y = b * std::sin(t);
        pts.push_back({c.x + x * std::cos(phi) - y * std::sin(phi), c.y + x * std::sin(phi) + y * std::cos(phi)});
    }
    return pts;
}

TEST(EquationSolvers, EllipseFrom5PointsCentred) {
    TVector2DArray pts;
    for (double t : {0.1, 0.9, 2.0, 3.5, 4.4}) pts.push_back({2 * std::cos(t), std::sin(t)});
    double R1 = 0, R2 = 0;
    // The centre starts at a wrong value to show that the centred fit writes the origin into it.
    TVector2D A1, A2, C{9, 9};
    ASSERT_TRUE(EllipseFrom5Points(pts, true, R1, R2, A1, A2, C));
    EXPECT_NEAR(R1, 1, 1e-12);
    EXPECT_NEAR(R2, 2, 1e-12);
    EXPECT_NEAR(A1.x, 0, 1e-15);
    EXPECT_NEAR(A1.y, 1, 1e-15);
    EXPECT_NEAR(A2.x, -1, 1e-15);
    EXPECT_NEAR(A2.y, 0, 1e-15);
    EXPECT_EQ(C, (TVector2D{0, 0}));
}

TEST(EquationSolvers, EllipseFrom5PointsRotatedAndOffCentre) {
    struct Case {
        TVector2D c;
        double a, b, phi;
    };
    const Case cases[] = {{{3, -2}, 5, 2, 0.4}, {{-1, 4}, 1, 3, 2.5}, {{10, 10}, 4, 1.5, -1.1}, {{0.5, 0}, 2, 2.5, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << (&k - cases));
        double R1 = 0, R2 = 0;
        TVector2D A1, A2, C;
        ASSERT_TRUE(EllipseFrom5Points(EllipsePoints(k.c, k.a, k.b, k.phi), false, R1, R2, A1, A2, C));
        EXPECT_NEAR(C.x, k.c.x, 1e-9);
        EXPECT_NEAR(C.y, k.c.y, 1e-9);
        // The semi-axes are the true ones, and each lies along its own axis direction: the
        // point centre + R*axis is on the ellipse.
        EXPECT_NEAR(std::min(R1, R2), std::min(k.a, k.b), 1e-9);
        // Which semi-axis comes out as R1 is not fixed, so the smaller and larger ones are
        // compared.
        EXPECT_NEAR(std::max(R1, R2), std::max(k.a, k.b), 1e-9);
        // Undoes the shift and the rotation and returns 1 for a point on the ellipse. In the first
        // row the end of the long axis has u = 5, v = 0 and gives 25 / 25 = 1, whereas radius 2 in
        // that direction would give 4 / 25. Pairing a radius with the wrong axis is therefore
        // noticed.
        auto onEllipse = [&k](double x, double y) {
            const double dx = x - k.c.x, dy = y - k.c.y;
            const double u = dx * std::cos(k.phi) + dy * std::sin(k.phi),
                         v = -dx * std::sin(k.phi) + dy * std::cos(k.phi);
            return u * u / (k.a * k.a) + v * v / (k.b * k.b);
        };
        EXPECT_NEAR(onEllipse(C.x + R1 * A1.x, C.y + R1 * A1.y), 1, 1e-9) << k.phi;
        EXPECT_NEAR(onEllipse(C.x + R2 * A2.x, C.y + R2 * A2.y), 1, 1e-9) << k.phi;
        EXPECT_NEAR(A1.x * A2.x + A1.y * A2.y, 0, 1e-15);
    }
}

TEST(EquationSolvers, EllipseFrom5PointsDegenerateLeavesOutputs) {
    // Distinct start values let the end of the test show that a refused fit writes none of its
    // outputs.
    double R1 = 7, R2 = 8;
    TVector2D A1{1, 2}, A2{3, 4}, C{5, 6};
    const TVector2DArray line{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
    EXPECT_FALSE(EllipseFrom5Points(line, false, R1, R2, A1, A2, C));
    const TVector2DArray slanted{{0, 0}, {1, 2}, {2, 4}, {3, 6}, {4, 8}};
    EXPECT_FALSE(EllipseFrom5Points(slanted, true, R1, R2, A1, A2, C));
    // Five points of the parabola y = x^2 + 1 lie on no central conic.
    const TVector2DArray parabola{{-2, 5}, {-1, 2}, {0.5, 1.25}, {1, 2}, {3, 10}};
    EXPECT_FALSE(EllipseFrom5Points(parabola, false, R1, R2, A1, A2, C));
    // Four points are too few to determine the conic.
    EXPECT_FALSE(EllipseFrom5Points({{1, 0}, {0, 1}, {-1, 0}, {0, -1}}, false, R1, R2, A1, A2, C));
    EXPECT_EQ(R1, 7);
    EXPECT_EQ(R2, 8);
    EXPECT_EQ(A1, (TVector2D{1, 2}));
    EXPECT_EQ(A2, (TVector2D{3, 4}));
    EXPECT_EQ(C, (TVector2D{5, 6}));
}

}  // namespace
}  // namespace cvp
