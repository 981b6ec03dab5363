/*
 * Checks the knot and basis arithmetic beneath the curves, without any control points. A knot
 * vector is set up or given by hand, FindInterval turns a parameter into a knot span k, and
 * BasisFunctions or BasisDerivatives fill in the degree + 1 functions alive on that span, numbered
 * k - p to k. A second, polynomial form is prepared by ReCalculate and must agree with the first.
 * Damaged vectors are reported by KnotsValid, while the search on them still has to give a usable
 * span.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/geometry/BSpline.h"

namespace cvp {
namespace {

TBSpline Basis(int degree, TSingleArray knots) {
    TBSpline b;
    b.FDegree = degree;
    b.FKnots = std::move(knots);
    // Derives the count from knots = points + degree + 1, so 8 knots at degree 3 give 4. Nothing
    // is checked here, which lets the tests build malformed vectors, and the coefficients are not
    // prepared.
    b.FCPCount = static_cast<int>(b.FKnots.size()) - degree - 1;
    return b;
}

void ExpectKnots(const TSingleArray& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-7) << "knot " << i;
}

TEST(BSpline, UniformKnotVectors) {
    TBSpline b(3, 0, false, false);
    b.SetupKnots(false, 4);
    EXPECT_EQ(b.FCPCount, 4);
    ExpectKnots(b.FKnots, {0, 0, 0, 0, 1, 1, 1, 1});
    b.SetupKnots(false, 6);
    ExpectKnots(b.FKnots, {0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1});
    b.SetupKnots(true, 4);
    // Closing adds degree control points: 4 + 3 = 7, and so 11 knots. They are spaced 1/4 apart;
    // the curve's domain 0..1 lies between indices 3 and 7, and the rest runs on evenly outside
    // it.
    EXPECT_EQ(b.FCPCount, 7);
    EXPECT_TRUE(b.FClosed);
    ExpectKnots(b.FKnots, {-0.75, -0.5, -0.25, 0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75});
    EXPECT_TRUE(b.KnotsValid());
}

TEST(BSpline, KnotsFromParametersAndNormalisation) {
    TBSpline b(3, 0, false, false);
    // Three parameters give five control points. The first and last parameters are repeated to
    // four copies, and the inner one becomes a single knot.
    b.SetupKnotsFromParams(false, false, 5, {0, 0.25f, 1});
    ExpectKnots(b.FKnots, {0, 0, 0, 0, 0.25, 1, 1, 1, 1});
    TBSpline n = Basis(2, {2, 2, 2, 3, 4, 4, 4});
    // Maps 2..4 onto 0..1, so the knot 3 becomes (3 - 2) / 2 = 0.5.
    n.NormalizeKnots();
    ExpectKnots(n.FKnots, {0, 0, 0, 0.5, 1, 1, 1});
}

TEST(BSpline, SpanSearchAtEndsAndKnots) {
    TBSpline open(3, 0, false, false);
    open.SetupKnots(false, 6);  // 0,0,0,0,1/3,2/3,1,1,1,1
    // The four knots at 1 enclose no width, so the end of the domain belongs to the last span that
    // has some, from 2/3 to 1 at index 5.
    EXPECT_EQ(open.FindInterval(1.0), open.FCPCount - 1);
    EXPECT_EQ(open.FindInterval(0.0), 3);
    EXPECT_EQ(open.FindInterval(0.5), 4);
    EXPECT_EQ(open.FindInterval(open.FKnots[5]), 5);  // the span that starts at the knot
    // Starts at an impossible count, so a call that failed to write the multiplicity would be
    // noticed.
    int s = -1;
    EXPECT_EQ(open.FindIntervalMult(0.0, s), 3);
    EXPECT_EQ(s, 4);
    EXPECT_EQ(open.FindIntervalMult(1.0, s), 5);
    EXPECT_EQ(s, 4);
    open.FindIntervalMult(open.FKnots[4], s);
    EXPECT_EQ(s, 1);
    open.FindIntervalMult(0.5, s);
    EXPECT_EQ(s, 0);
    // A double within 1e-7 below a single-precision knot is that knot.
    EXPECT_EQ(open.FindIntervalMult(1.0 / 3, s), 4);
    EXPECT_EQ(s, 1);

    TBSpline rep = Basis(3, {0, 0, 0, 0, 0.5f, 0.5f, 0.5f, 1, 1, 1, 1});
    EXPECT_EQ(rep.FindIntervalMult(0.5, s), 6);  // the last of the run
    EXPECT_EQ(s, 3);

    TBSpline closed(3, 0, false, false);
    closed.SetupKnots(true, 4);
    // In a closed vector 1 is an ordinary knot followed by 1.25. The span starting there, index 7,
    // is therefore found, instead of the one before it as in the open case.
    EXPECT_EQ(closed.FindInterval(1.0), closed.FCPCount);
}

TEST(BSpline, SpanSearchOfDamagedInputEndsInsideTheDomain) {
    TBSpline open(3, 0, false, false);
    open.SetupKnots(false, 6);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Comparisons with NaN are false, so a search relying on them alone might not settle. NaN and
    // values below the domain end at the first span, values above it at the last.
    EXPECT_EQ(open.FindInterval(nan), 3);
    EXPECT_EQ(open.FindInterval(-5), 3);
    EXPECT_EQ(open.FindInterval(7), 5);

    // Not non-decreasing, too many repeats, wrong length: refused, yet searchable.
    const TBSpline bad[] = {
        Basis(3, {0, 0, 0, 0, 0.8f, 0.2f, 0.6f, 1, 1, 1, 1}),
        Basis(1, {0, 0, 0.5f, 0.5f, 0.5f, 1, 1}),
        Basis(3, {0, 0, 0, 0, 1, 1, 1, 1, 1}),
    };
    for (const TBSpline& b : bad) {
        EXPECT_FALSE(b.KnotsValid());
        for (double t : {0.0, 0.3, 0.5, 0.7, 1.0}) {
            const int k = b.FindInterval(t);
            // The basis recursion reads knots on both sides of k, so even a refused vector must
            // yield an index inside these bounds. Repeated knots also make zero-width spans, whose
            // divisions must not reach the result as infinities or NaN.
            EXPECT_GE(k, b.FDegree);
            EXPECT_LE(k, b.DomainEnd());
            TDoubleArray N;
            b.BasisFunctions(N, k, t);
            for (double v : N) EXPECT_TRUE(std::isfinite(v));
        }
    }
    TBSpline b = Basis(3, {0, 0, 0, 0, 1, 1, 1, 1});
    // Eight knots at degree 3 fit four control points; five would need nine.
    b.FCPCount = 5;  // count not matching the vector
    EXPECT_FALSE(b.KnotsValid());
    b = Basis(2, {0, 0, 0, 0, 0, 0});  // empty domain
    EXPECT_FALSE(b.KnotsValid());
    // Two knots at degree 3 give a count of 2 - 3 - 1 = -2, so the search has to answer with the
    // degree without reading the vector as if it were complete.
    TBSpline tiny = Basis(3, {0, 1});
    EXPECT_EQ(tiny.FindInterval(0.5), 3);  // no span at all: a defined answer
}

struct Vectors {
    const char* name;
    TBSpline b;
};

std::vector<Vectors> SampleBases() {
    TBSpline closed(3, 0, false, false);
    closed.SetupKnots(true, 5);
    return {
        {"cubic Bezier", Basis(3, {0, 0, 0, 0, 1, 1, 1, 1})},
        {"cubic non-uniform", Basis(3, {0, 0, 0, 0, 0.1f, 0.45f, 0.45f, 0.8f, 1, 1, 1, 1})},
        {"quadratic", Basis(2, {0, 0, 0, 0.3f, 0.7f, 1, 1, 1})},
        {"linear", Basis(1, {0, 0, 0.25f, 1, 1})},
        {"closed cubic", closed},
        {"degree 4", Basis(4, {0, 0, 0, 0, 0, 0.5f, 1, 1, 1, 1, 1})},
    };
}

TEST(BSpline, BasisIsAPartitionOfUnityAndMatchesItsCoefficientForm) {
    // The returned vector lives for the whole loop. The bindings are non-const references because
    // ReCalculate writes the coefficients into b.
    for (auto& [name, b] : SampleBases()) {
        SCOPED_TRACE(name);
        // Needed before the coefficient form is read, since the helper sets just the degree, knots
        // and count.
        b.ReCalculate();
        const int p = b.FDegree;
        for (int i = 0; i <= 40; ++i) {
            const double t = i / 40.0;
            const int k = b.FindInterval(t);
            TDoubleArray N;
            b.BasisFunctions(N, k, t);
            ASSERT_EQ(N.size(), static_cast<std::size_t>(p + 1));
            double sum = 0;
            for (double v : N) {
                EXPECT_GE(v, -1e-12);
                sum += v;
            }
            EXPECT_NEAR(sum, 1.0, 1e-12) << "t " << t;
            // The unclamped end of a closed vector is the start of a span past the last interval.
            if (k - p >= b.FCPCount - p) continue;
            // This form counts segments from 0, so it takes k - p where the span form takes k. It
            // returns one value per control point, and N[f] is found at k - p + f. In the closed
            // sample at t = 1, k is 8 of 8 control points, so the check above skips segment 5 of
            // 0..4.
            TSingleArray all;
            b.BasisValuesAt(all, k - p, t);
            ASSERT_EQ(all.size(), static_cast<std::size_t>(b.FCPCount));
            for (int f = 0; f <= p; ++f) {
                EXPECT_NEAR(b.GetBasisValue(k - p, k - p + f, t), N[f], 1e-9);
                EXPECT_NEAR(all[k - p + f], N[f], 1e-4);  // accumulated in singles
            }
            // The first function past those alive on this span. On the last span of an open vector
            // k + 1 equals FCPCount, so the query must also give 0 there.
            EXPECT_EQ(b.GetBasisValue(k - p, k + 1, t), 0.0);
            for (int f = 0; f <= p; ++f)
                for (int pw = 0; pw <= p; ++pw)
                    EXPECT_NEAR(b.coeffs[k - p][f][pw], b.PolyCoefficient(k, p, k - p + f, pw), 1e-9);
        }
    }
}

TEST(BSpline, DerivativesAgreeWithFiniteDifferences) {
    for (auto& [name, b] : SampleBases()) {
        SCOPED_TRACE(name);
        b.ReCalculate();
        const int p = b.FDegree;
        // Rounding in the second difference is divided by h * h = 1e-12, which explains the loose
        // 2e-2 tolerance for D[2] below.
        const double h = 1e-6;
        for (double t : {0.05, 0.2, 0.37, 0.61, 0.93}) {
            const int k = b.FindInterval(t);
            if (b.FKnots[k] > t - h || b.FKnots[k + 1] < t + h) continue;  // stay inside one span
            TDoubleArray2 D;
            // D is indexed by order, then by function. Order 2 is asked of the linear basis as
            // well, so that row must exist and be zero.
            b.BasisDerivatives(D, k, 2, t);
            TDoubleArray Nm, Np, N0;
            b.BasisFunctions(Nm, k, t - h);
            b.BasisFunctions(Np, k, t + h);
            b.BasisFunctions(N0, k, t);
            double dsum = 0;
            for (int f = 0; f <= p; ++f) {
                EXPECT_NEAR(D[0][f], N0[f], 1e-12);
                EXPECT_NEAR(D[1][f], (Np[f] - Nm[f]) / (2 * h), 1e-5) << "f " << f << " t " << t;
                EXPECT_NEAR(D[2][f], (Np[f] - 2 * N0[f] + Nm[f]) / (h * h), 2e-2) << "f " << f << " t " << t;
                EXPECT_NEAR(b.GetDerivativeValue(k - p, k - p + f, t), D[1][f], 1e-7);
                dsum += D[1][f];
            }
            // The functions add up to 1 at every parameter, so their slopes must cancel.
            EXPECT_NEAR(dsum, 0.0, 1e-9);
        }
    }
}

TEST(BSpline, DegreeZeroCarriesOneFunctionPerSpan) {
    TBSpline b = Basis(0, {0, 0.5f, 1});
    TDoubleArray N;
    // 0.7 lies in the second span, 0.5 to 1, so k is 1. Its one function is constant there: value
    // 1, derivative 0.
    b.BasisFunctions(N, b.FindInterval(0.7), 0.7);
    ASSERT_EQ(N.size(), 1u);
    EXPECT_EQ(N[0], 1.0);
    EXPECT_EQ(b.FindInterval(0.7), 1);
    TDoubleArray2 D;
    b.BasisDerivatives(D, 1, 1, 0.7);
    EXPECT_EQ(D[0][0], 1.0);
    EXPECT_EQ(D[1][0], 0.0);
}

}  // namespace
}  // namespace cvp
