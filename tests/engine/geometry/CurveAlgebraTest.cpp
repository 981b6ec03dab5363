// Implicit conics, the conic resultant and cubic Bezier spans against lines, conics,
// other spans and themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/foundation/EquationSolvers.h"
#include "engine/foundation/UPolynomial.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_2DCurve.h"

namespace cvp {
namespace {

struct Span {
    TVector2D p[4];
};

// Evaluates the cubic directly from the Bernstein weights, without the engine's curve code, so
// that it can serve as the reference for the intersection results. The sum relies on r starting at
// (0, 0).
TVector2D Eval(const Span& S, double t) {
    const double u = 1 - t;
    const double w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
    TVector2D r;
    for (int i = 0; i < 4; ++i) {
        r.x += w[i] * S.p[i].x;
        r.y += w[i] * S.p[i].y;
    }
    return r;
}

double Dist(const TVector2D& a, const TVector2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Evaluates the implicit form with the coefficients ordered 1, x, y, x^2, xy, y^2. The value is 0
// on the conic and, with the sign the engine gives its coefficients, negative inside.
double Implicit(const TVector& k, const TVector2D& p) {
    return k[0] + k[1] * p.x + k[2] * p.y + k[3] * p.x * p.x + k[4] * p.x * p.y + k[5] * p.y * p.y;
}

TEST(CurveAlgebra, ImplicitCoefficientsOfCircles) {
    struct Case {
        // TConic2D lists radii and angles before the centre and axes, whereas TPG_2DCurve takes
        // the centre first.
        TConic2D c;
        TVector expected;
    } cases[] = {
        {{1, 1, 0, TwoPi, {0, 0}, {1, 0}, {0, 1}}, {-1, 0, 0, 1, 0, 1}},
        {{2, 2, 0, TwoPi, {1, 0}, {1, 0}, {0, 1}}, {-0.75, -0.5, 0, 0.25, 0, 0.25}},
    };
    // The scale is fixed as well, with the value -1 at the centre. For radius 2 about (1, 0), ((x
    // - 1)^2 + y^2)/4 - 1 expands to -0.75 - 0.5x + 0.25x^2 + 0.25y^2.
    for (const Case& c : cases) {
        const TVector k = ConicImplicitCoefficients(c.c);
        ASSERT_EQ(k.size(), 6u);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(k[i], c.expected[i], 1e-12) << i;
    }
}

TEST(CurveAlgebra, ImplicitCoefficientsHoldOnRotatedEllipses) {
    const double a = 0.7;
    const TPG_2DCurve curves[] = {
        {{1, -2}, {std::cos(a), std::sin(a)}, {-std::sin(a), std::cos(a)}, 3, 1.5, 0, TwoPi},
        {{-4, 0.5}, {std::cos(a), std::sin(a)}, {std::sin(a), -std::cos(a)}, 0.5, 2, 0, TwoPi},  // clockwise axes
    };
    for (const TPG_2DCurve& c : curves) {
        const TVector k = Curve2DImplicitCoefficients(c);
        for (double t = 0; t < 1; t += 0.125) EXPECT_NEAR(Implicit(k, c.PointAtParameter2D(t)), 0, 1e-12);
        // The sign must not depend on the direction of the axes, so the clockwise ellipse is held
        // to the same rule.
        EXPECT_LT(Implicit(k, c.center), 0);  // inside
    }
}

TEST(CurveAlgebra, ResultantQuarticOfTwoCircles) {
    const TVector E = ConicImplicitCoefficients({1, 1, 0, TwoPi, {0, 0}, {1, 0}, {0, 1}});
    const TVector G = ConicImplicitCoefficients({1, 1, 0, TwoPi, {1.6, 0}, {1, 0}, {0, 1}});
    const TVector q = ConicsResultantQuartic(E, G);
    // Coefficients rise in powers of y, x being eliminated. Both circles pass through x = 0.8,
    // which leaves 3.6864 - 10.24y^2 = 0, so y^2 = 0.36. The cubic and quartic terms cancel
    // because the radii are equal.
    const TVector expected{3.6864, 0, -10.24, 0, 0};
    ASSERT_EQ(q.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(q[i], expected[i], 1e-12) << i;
    // Only the first three coefficients are passed on, since the zero leading terms would not
    // describe a quadratic.
    TPolynomial p({q[0], q[1], q[2]});
    TDoubleArray r = p.getRoots();
    std::sort(r.begin(), r.end());
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NEAR(r[0], -0.6, 1e-12);
    EXPECT_NEAR(r[1], 0.6, 1e-12);
}

TEST(CurveAlgebra, ResultantQuarticOfCrossedEllipsesVanishesAtCommonPoints) {
    // x^2/4 + y^2 = 1 and x^2 + y^2/4 = 1 meet at (+-2/sqrt5, +-2/sqrt5).
    const TVector E = ConicImplicitCoefficients({2, 1, 0, TwoPi, {0, 0}, {1, 0}, {0, 1}});
    const TVector G = ConicImplicitCoefficients({1, 2, 0, TwoPi, {0, 0}, {1, 0}, {0, 1}});
    const TVector q = ConicsResultantQuartic(E, G);
    const TPolynomial p(q);
    // A resultant is only defined up to a factor, so values are compared relative to the largest
    // coefficient. The assertion below keeps the division from being by zero.
    double scale = 0;
    for (double v : q) scale = std::max(scale, std::fabs(v));
    ASSERT_GT(scale, 0);
    const double y = 2 / std::sqrt(5.0);
    EXPECT_NEAR(p.Evaluate(y) / scale, 0, 1e-12);
    EXPECT_NEAR(p.Evaluate(-y) / scale, 0, 1e-12);
    // A value away from the roots must be clearly non-zero, otherwise a polynomial that is nearly
    // zero everywhere would pass.
    EXPECT_GT(std::fabs(p.Evaluate(0.3)) / scale, 1e-3);
}

TEST(CurveAlgebra, LineAgainstSpan) {
    // x = 3t, y = 3t(1 - t); the line y = 0.5 from (1, 0.5) along +x.
    const Span S{{{0, 0}, {1, 1}, {2, 1}, {3, 0}}};
    // Solves 3t(1 - t) = 0.5, giving about 0.211 and 0.789.
    const double t1 = (1 - std::sqrt(1.0 / 3)) / 2, t2 = (1 + std::sqrt(1.0 / 3)) / 2;
    // The hits lie at x = 0.634 and 2.366, so at -0.366 and 1.366 along the line from x = 1. With
    // the flag off only the negative one is dropped: the line then acts as a ray from its point,
    // not as a segment ending at 1.
    struct Case {
        bool lines;
        std::vector<double> ts;
    } cases[] = {{true, {t1, t2}}, {false, {t2}}};
    for (const Case& c : cases) {
        const T2DIntersection r = IntersectLine2DBezier({1, 0.5}, {1, 0}, S.p[0], S.p[1], S.p[2], S.p[3], c.lines);
        ASSERT_EQ(r.ICount, static_cast<int>(c.ts.size())) << c.lines;
        EXPECT_TRUE(r.Intersect);
        // The order of the hits is left open here; each expected parameter is searched for, and
        // the count above rules out extras.
        for (double t : c.ts) {
            bool found = false;
            for (int i = 0; i < r.ICount; ++i) {
                if (std::fabs(r.Params2[i] - t) > 1e-9) continue;
                found = true;
                EXPECT_NEAR(r.Params1[i], 3 * t - 1, 1e-9);
                EXPECT_NEAR(r.IPoints[i].x, 3 * t, 1e-9);
                EXPECT_NEAR(r.IPoints[i].y, 0.5, 1e-9);
            }
            EXPECT_TRUE(found) << t;
        }
    }
    // Parallel to a straight span: nothing.
    const T2DIntersection none = IntersectLine2DBezier({0, 1}, {1, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, true);
    EXPECT_EQ(none.ICount, 0);
    EXPECT_FALSE(none.Intersect);
}

TEST(CurveAlgebra, ConicAgainstSpan) {
    const TPG_2DCurve unit({0, 0}, {1, 0}, {0, 1}, 1, 1, 0, TwoPi);
    // Half the chord that y = 0.5 cuts from the unit circle. The straight span has x = -2 + 4t, so
    // x = -h is reached at t = (2 - h)/4.
    const double h = std::sqrt(0.75);
    struct Case {
        Span s;
        std::vector<std::pair<double, double>> params;  // conic, span
    } cases[] = {
        // Straight across at y = 0.5: points at pi/6 and 5pi/6.
        {{{{-2, 0.5}, {-2.0 / 3, 0.5}, {2.0 / 3, 0.5}, {2, 0.5}}}, {{5.0 / 12, (2 - h) / 4}, {1.0 / 12, (2 + h) / 4}}},
        // Starts on the circle at (0, 1): that end once, then (0, -1) at t = 2/3.
        {{{{0, 1}, {0, 0}, {0, -1}, {0, -2}}}, {{0.25, 0}, {0.75, 2.0 / 3}}},
        // Outside: nothing.
        {{{{2, 2}, {3, 2}, {4, 3}, {5, 5}}}, {}},
    };
    for (const Case& c : cases) {
        const T2DIntersection r = IntersectConic2DBezier(unit, c.s.p[0], c.s.p[1], c.s.p[2], c.s.p[3]);
        ASSERT_EQ(r.ICount, static_cast<int>(c.params.size()));
        // Compared index by index, so the hits must come in rising order of the span parameter,
        // not of the conic parameter.
        for (std::size_t i = 0; i < c.params.size(); ++i) {
            EXPECT_NEAR(r.Params1[i], c.params[i].first, 1e-7) << i;
            EXPECT_NEAR(r.Params2[i], c.params[i].second, 1e-7) << i;
        }
    }
}

TEST(CurveAlgebra, RotatedEllipseArcAgainstCurvedSpan) {
    const double a = 0.4;
    const TPG_2DCurve curves[] = {
        {{1, 1}, {std::cos(a), std::sin(a)}, {-std::sin(a), std::cos(a)}, 3, 1, 0, TwoPi},
        {{1, 1}, {std::cos(a), std::sin(a)}, {std::sin(a), -std::cos(a)}, 3, 1, 0.5, 4.0},  // clockwise arc
    };
    const Span S{{{-4, -1}, {0, 5}, {2, -3}, {5, 3}}};
    for (const TPG_2DCurve& c : curves) {
        const T2DIntersection r = IntersectConic2DBezier(c, S.p[0], S.p[1], S.p[2], S.p[3]);
        // Reference: sign changes of the implicit form along the span, inside the arc.
        const TVector k = Curve2DImplicitCoefficients(c);
        int expected = 0;
        // The step must be fine enough that two crossings never share one interval, because their
        // sign changes would cancel out.
        const int n = 20000;
        for (int i = 0; i < n; ++i) {
            const double t0 = double(i) / n, t1 = double(i + 1) / n;
            if ((Implicit(k, Eval(S, t0)) < 0) != (Implicit(k, Eval(S, t1)) < 0)) {
                double p;
                // The midpoint of the interval is slightly off the ellipse, hence the wide
                // tolerance. For the partial arc this test drops crossings that lie on the rest of
                // the ellipse; p itself is not needed.
                if (c.IsPointOn(Eval(S, (t0 + t1) / 2), p, 1e-3)) ++expected;
            }
        }
        // Without this, a case with no crossings would pass without testing anything.
        EXPECT_GT(expected, 0);
        ASSERT_EQ(r.ICount, expected);
        for (int i = 0; i < r.ICount; ++i) {
            // The point has to match the span far more closely than the conic, whose parameter is
            // derived from it with a looser bound.
            EXPECT_LT(Dist(r.IPoints[i], Eval(S, r.Params2[i])), 1e-9);
            EXPECT_LT(Dist(r.IPoints[i], c.PointAtParameter2D(r.Params1[i])), 1e-5);
        }
    }
}

// Reference intersections of two spans by recursive subdivision of their boxes.
void Subdivide(const Span& A, double a0, double a1, const Span& B, double b0, double b1, int depth,
               std::vector<std::pair<double, double>>& out) {
    // The box comes from nine samples, not from the control points. The padding of 2 percent
    // covers bulges between samples, and the tiny constant keeps a box from having no width at
    // all.
    auto box = [](const Span& S, double t0, double t1, double* bb) {
        bb[0] = bb[1] = 1e300;
        bb[2] = bb[3] = -1e300;
        for (int i = 0; i <= 8; ++i) {
            const TVector2D p = Eval(S, t0 + (t1 - t0) * i / 8);
            bb[0] = std::min(bb[0], p.x), bb[1] = std::min(bb[1], p.y);
            bb[2] = std::max(bb[2], p.x), bb[3] = std::max(bb[3], p.y);
        }
        const double pad = 0.02 * std::max(bb[2] - bb[0], bb[3] - bb[1]) + 1e-12;
        bb[0] -= pad, bb[1] -= pad, bb[2] += pad, bb[3] += pad;
    };
    double ba[4], bb[4];
    box(A, a0, a1, ba);
    box(B, b0, b1, bb);
    // Separate boxes cannot hold a crossing. This pruning keeps the fourfold recursion affordable.
    if (ba[0] > bb[2] || bb[0] > ba[2] || ba[1] > bb[3] || bb[1] > ba[3]) return;
    if (depth == 0) {
        // At the bottom the cell's midpoint stands for the crossing. Neighbouring cells can
        // overlap around the same crossing, so pairs within 1e-4 in both parameters count as one.
        const double s = (a0 + a1) / 2, t = (b0 + b1) / 2;
        for (const auto& p : out)
            if (std::fabs(p.first - s) < 1e-4 && std::fabs(p.second - t) < 1e-4) return;
        out.push_back({s, t});
        return;
    }
    const double am = (a0 + a1) / 2, bm = (b0 + b1) / 2;
    Subdivide(A, a0, am, B, b0, bm, depth - 1, out);
    Subdivide(A, a0, am, B, bm, b1, depth - 1, out);
    Subdivide(A, am, a1, B, b0, bm, depth - 1, out);
    Subdivide(A, am, a1, B, bm, b1, depth - 1, out);
}

TEST(CurveAlgebra, TwoSpansAgainstSubdivision) {
    const std::pair<Span, Span> cases[] = {
        {{{{0, 0}, {1, 2}, {2, 2}, {3, 0}}}, {{{0, 2}, {1, 1}, {2, 0.5}, {3, 1.5}}}},           // one crossing
        {{{{0, 0}, {1, 3}, {2, -3}, {3, 0}}}, {{{-0.5, 0.1}, {1, 0}, {2, 0.2}, {3.5, -0.1}}}},  // three
        {{{{0, 0}, {1, 1}, {2, 1}, {3, 0}}}, {{{0, 2}, {1, 3}, {2, 3}, {3, 2}}}},               // none
        {{{{0, 0}, {0.2, 0.1}, {0.3, 0.05}, {0.4, 0.2}}}, {{{0, 0.2}, {0.1, 0.0}, {0.3, 0.0}, {0.4, 0.05}}}},  // small
    };
    for (const auto& [A, B] : cases) {
        std::vector<std::pair<double, double>> ref;
        // Eighteen halvings leave intervals of 2^-18, about 4e-6, well below the 1e-4 used to
        // match results.
        Subdivide(A, 0, 1, B, 0, 1, 18, ref);
        const T2DIntersection r = IntersectBeziers2D(A.p[0], A.p[1], A.p[2], A.p[3], B.p[0], B.p[1], B.p[2], B.p[3]);
        ASSERT_EQ(r.ICount, static_cast<int>(ref.size())) << A.p[1].x << " " << A.p[1].y;
        for (const auto& [s, t] : ref) {
            bool found = false;
            for (int i = 0; i < r.ICount; ++i)
                found |= std::fabs(r.Params1[i] - s) < 1e-4 && std::fabs(r.Params2[i] - t) < 1e-4;
            EXPECT_TRUE(found) << s << " " << t;
        }
        // The reported points follow the second span to 1e-9 and the first only to 1e-5, so the
        // two bounds are not interchangeable.
        for (int i = 0; i < r.ICount; ++i) {
            EXPECT_LT(Dist(Eval(A, r.Params1[i]), r.IPoints[i]), 1e-5);
            EXPECT_LT(Dist(Eval(B, r.Params2[i]), r.IPoints[i]), 1e-9);
        }
    }
}

TEST(CurveAlgebra, LoopOfOneSpan) {
    struct Case {
        Span s;
        bool loop;
        // The two parameters at which the span passes through its double point, lower one first;
        // not read when loop is false. In the first row 1/7 and 4/7 both give (-356/343,
        // -324/343).
        double s0, t0;
    } cases[] = {
        {{{{0, 0}, {-3, -3}, {-2, 0}, {4, 0}}}, true, 1.0 / 7, 4.0 / 7},
        {{{{0, 0}, {1, 1}, {0, 1}, {1, 0}}}, false, 0, 0},  // cusp
        {{{{0, 0}, {1, 1}, {2, 1}, {3, 0}}}, false, 0, 0},  // arch
        // x quadratic (no cubic term), y cubic: loop at t = 0.2 and 0.8 through (0.36, 0).
        {{{{1, -0.08}, {-1.0 / 3, 0.14}, {-1.0 / 3, -0.14}, {1, 0.08}}}, true, 0.2, 0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << (&c - cases));
        const T2DIntersection r = BezierSelfIntersection2D(c.s.p[0], c.s.p[1], c.s.p[2], c.s.p[3]);
        // A loop is one record, with its two parameters in Params1 and Params2 although there is
        // just one curve. At the cusp the derivative vanishes at t = 0.5 and the two parameters
        // merge, so it does not count as a loop.
        ASSERT_EQ(r.ICount, c.loop ? 1 : 0);
        if (!c.loop) continue;
        EXPECT_NEAR(r.Params1[0], c.s0, 1e-9);
        EXPECT_NEAR(r.Params2[0], c.t0, 1e-9);
        // Checks the table itself: the expected parameters must really meet in one point.
        EXPECT_LT(Dist(Eval(c.s, c.s0), Eval(c.s, c.t0)), 1e-9);
        EXPECT_LT(Dist(r.IPoints[0], Eval(c.s, c.s0)), 1e-9);
    }
}

}  // namespace
}  // namespace cvp
