#pragma once
// A real polynomial in one variable: evaluation, derivative, removal of vanishing leading
// coefficients, closed-form real roots up to degree four, and every real root inside an
// interval by bisection between the roots of the derivative.
#include "engine/foundation/Types3D.h"

namespace cvp {

class TPolynomial {
public:
    // Coefficients in ascending powers: coeffs[i] multiplies x^i.
    TDoubleArray coeffs;

    TPolynomial() = default;
    explicit TPolynomial(TDoubleArray coefs) : coeffs(std::move(coefs)) {}

    // Horner's rule from the highest coefficient down; 0 for an empty polynomial.
    double Evaluate(double x) const;
    TPolynomial getDerivative() const;
    // Removes leading coefficients not above 1e-7 in magnitude; may empty the polynomial.
    void Simplify();
    // A root in [Min, Max] to 1e-7 when the values at the ends differ in sign (or one is ~0).
    bool Bisection(double Min, double Max, double& Root) const;
    // Real roots in [Min, Max], ascending; a root touching the axis may be reported twice.
    // Needs at least two coefficients (fewer give no roots).
    TDoubleArray getRootsInInterval(double Min, double Max) const;

    // Closed forms; each expects exactly 2, 3, 4 or 5 coefficients (otherwise no roots) with
    // a non-zero leading one. Roots come in the order of their formulas, unsorted.
    TDoubleArray getLinearRoot() const;
    TDoubleArray getQuadraticRoots() const;
    TDoubleArray getCubicRoots() const;
    TDoubleArray getQuarticRoots() const;
    // Simplify (changes the polynomial), then the closed form of the remaining degree.
    TDoubleArray getRoots();
};

}  // namespace cvp
