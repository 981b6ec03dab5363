#include "engine/foundation/UPolynomial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cvp {
namespace {

void ExpectRoots(const TDoubleArray& got, const TDoubleArray& want, double tol) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << "root " << i;
}

TEST(PolynomialTest, EvaluateAndDerivative) {
    const TPolynomial p({1, -3, 0, 2});  // 2x^3 - 3x + 1
    EXPECT_DOUBLE_EQ(p.Evaluate(0), 1);
    EXPECT_DOUBLE_EQ(p.Evaluate(2), 11);
    EXPECT_DOUBLE_EQ(p.Evaluate(-1.5), -1.25);
    EXPECT_EQ(TPolynomial().Evaluate(3), 0);
    EXPECT_EQ(p.getDerivative().coeffs, (TDoubleArray{-3, 0, 6}));
    EXPECT_TRUE(TPolynomial({5}).getDerivative().coeffs.empty());
}

TEST(PolynomialTest, ConstructorCopiesCoefficients) {
    TDoubleArray c{1, 2};
    TPolynomial p(c);
    c[0] = 9;
    EXPECT_EQ(p.coeffs[0], 1);
}

TEST(PolynomialTest, SimplifyDropsVanishingLeadingCoefficients) {
    TPolynomial p({-2, 1, 1e-8, 0});
    p.Simplify();
    EXPECT_EQ(p.coeffs, (TDoubleArray{-2, 1}));
    ExpectRoots(TPolynomial({-2, 1, 1e-8, 0}).getRoots(), {2}, 1e-15);
    TPolynomial tiny({1e-8, -1e-8, 5e-8});
    EXPECT_TRUE(tiny.getRoots().empty());
    EXPECT_TRUE(tiny.coeffs.empty());
}

struct RootCase {
    const char* name;
    TDoubleArray coeffs;
    TDoubleArray roots;  // in the order of the closed forms
    double tol;
};

class ClosedFormRoots : public ::testing::TestWithParam<RootCase> {};

TEST_P(ClosedFormRoots, OrderAndValues) {
    TPolynomial p(GetParam().coeffs);
    ExpectRoots(p.getRoots(), GetParam().roots, GetParam().tol);
}

INSTANTIATE_TEST_SUITE_P(
    PolynomialTest, ClosedFormRoots,
    ::testing::Values(RootCase{"linear", {3, -2}, {1.5}, 1e-15}, RootCase{"flatLinear", {3, 1e-8}, {}, 0},
                      RootCase{"doubleRoot", {1, -2, 1}, {1}, 1e-15}, RootCase{"noRealRoot", {1, 0, 1}, {}, 0},
                      RootCase{"twoRoots", {-1, 0, 1}, {1, -1}, 1e-15},
                      RootCase{"scaledQuadratic", {-6, -2, 4}, {1.5, -1}, 1e-15},
                      // (x - 1)^3: the zero-discriminant branch reports 1 twice
                      RootCase{"tripleRoot", {-1, 3, -3, 1}, {1, 1}, 1e-12},
                      // (x - 1)(x - 2)(x - 3): trigonometric branch, largest first
                      RootCase{"threeRoots", {-6, 11, -6, 1}, {3, 1, 2}, 1e-12},
                      // x^3 + x - 2 = (x - 1)(x^2 + x + 2): one real root by Cardano
                      RootCase{"oneRealCubic", {-2, 1, 0, 1}, {1}, 1e-12},
                      // x^3 + 8 = (x + 2)(x^2 - 2x + 4)
                      RootCase{"negativeCubeRoot", {8, 0, 0, 1}, {-2}, 1e-12},
                      // (x^2 - 1)(x^2 - 4)
                      RootCase{"biquadratic", {4, 0, -5, 0, 1}, {2, 1, -1, -2}, 1e-12},
                      RootCase{"fourRoots", {24, -50, 35, -10, 1}, {4, 3, 2, 1}, 1e-9},
                      // x^4 - 1: zero-discriminant branch
                      RootCase{"quarticUnit", {-1, 0, 0, 0, 1}, {1, -1}, 1e-12},
                      RootCase{"quarticNone", {1, 0, 0, 0, 1}, {}, 0}, RootCase{"constant", {4}, {}, 0}),
    [](const auto& info) { return info.param.name; });

TEST(PolynomialTest, ClosedFormsNeedTheirExactLength) {
    EXPECT_TRUE(TPolynomial({1, 2, 3}).getCubicRoots().empty());
    EXPECT_TRUE(TPolynomial({1, 2, 3, 4}).getQuadraticRoots().empty());
    EXPECT_TRUE(TPolynomial({1, 2, 3, 4}).getQuarticRoots().empty());
}

TEST(PolynomialTest, BisectionEndsAndSignChange) {
    const TPolynomial p({-0.25, 1});  // x - 0.25
    double r = -1;
    EXPECT_TRUE(p.Bisection(0.25 + 5e-8, 3, r));
    EXPECT_EQ(r, 0.25 + 5e-8);  // end within 1e-7: returned at once
    EXPECT_TRUE(p.Bisection(-1, 0.25, r));
    EXPECT_EQ(r, 0.25);
    r = 42;
    EXPECT_FALSE(p.Bisection(1, 2, r));
    EXPECT_EQ(r, 42);
    EXPECT_TRUE(p.Bisection(0, 1, r));
    EXPECT_NEAR(r, 0.25, 1e-7);
    // an interval of 1e-8 across the root: the midpoint at once
    EXPECT_TRUE(TPolynomial({-1e7, 1e7}).Bisection(1 - 5e-9, 1 + 5e-9, r));
    EXPECT_NEAR(r, 1, 1e-8);
}

TEST(PolynomialTest, BisectionRejectsNotANumber) {
    double r = 0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(TPolynomial({nan, 1}).Bisection(0, 1, r));
    // a huge interval ends in bounded time
    EXPECT_TRUE(TPolynomial({-1, 1}).Bisection(-1e300, 1e300, r));
}

TEST(PolynomialTest, RootsInInterval) {
    const TPolynomial p({0.1875, -1, 1});  // (x - 0.25)(x - 0.75)
    ExpectRoots(p.getRootsInInterval(0, 1), {0.25, 0.75}, 2e-7);
    ExpectRoots(p.getRootsInInterval(0, 0.5), {0.25}, 2e-7);
    EXPECT_TRUE(p.getRootsInInterval(0.3, 0.7).empty());
    // (x - 0.5)^2 touches at 0.5, reported at the end of one part and the start of the next
    ExpectRoots(TPolynomial({0.25, -1, 1}).getRootsInInterval(0, 1), {0.5, 0.5}, 1e-12);
    // (x + 0.5)(x - 0.2)(x - 0.9), cubic through derivative roots
    const TPolynomial c({0.09, -0.37, -0.6, 1});
    ExpectRoots(c.getRootsInInterval(-1, 1), {-0.5, 0.2, 0.9}, 2e-7);
    EXPECT_TRUE(TPolynomial({1}).getRootsInInterval(0, 1).empty());
}

}  // namespace
}  // namespace cvp
