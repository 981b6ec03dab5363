// TBSpline: the basis of a B-spline curve or surface: degree p, the number of basis
// functions (FCPCount), a closure flag and the knot vector U[0..m], with the knot-vector
// builders, the knot-span search, the basis values and derivatives (triangular
// schemes) and the polynomial-coefficient form of the basis on each span.
//
// Knots are singles; all arithmetic on them is double. A well-formed vector has
// FCPCount + p + 1 knots and the domain [U[p], U[FCPCount]] = [0, 1]. Span k carries
// the non-zero functions k - p .. k; "interval" j of the coefficient form is span p + j.
// Parameters outside the domain (and NaN) are clamped into it by the span search, so
// damaged vectors give a defined span, never a hang; KnotsValid tells whether a vector
// read from elsewhere may be used.
#pragma once

#include <vector>

#include "engine/foundation/Types3D.h"

namespace cvp {

class TBSpline {
public:
    TBSpline() = default;
    TBSpline(int degree, int count, bool closure, bool CatmullRom);

    // Uniform knots for count control points: clamped when open; unclamped with
    // FCPCount = count + p when closed.
    void SetupKnots(bool closed, int count);
    // Knots from curve parameters params[0..N-1] (0 .. 1), optionally averaged.
    void SetupKnotsFromParams(bool averaging, bool closed, int count, const TSingleArray& params);
    // Maps a clamped vector onto [0, 1].
    void NormalizeKnots();
    // The knot span of t (clamped into the domain).
    int FindInterval(double t) const;
    // The knot span of t and the multiplicity s of t among the knots.
    int FindIntervalMult(double t, int& s) const;
    // The p + 1 non-zero basis values at t on span, for functions span - p .. span.
    void BasisFunctions(TDoubleArray& N, int span, double t) const;
    // Rows 0..n: the basis values and their derivatives up to order n on span.
    void BasisDerivatives(TDoubleArray2& D, int span, int n, double t) const;
    // Fills coeffs from the current knots.
    void ReCalculate();
    // Coefficient of t^power of basis function index of degree on span.
    double PolyCoefficient(int span, int degree, int index, int power) const;
    double GetBasisValue(int interval, int i, double t) const;
    double GetDerivativeValue(int interval, int i, double t) const;
    void BasisValuesAt(TSingleArray& values, int interval, double t) const;
    void DerivativeValuesAt(TSingleArray& values, int interval, double t) const;

    // FCPCount + p + 1 finite, non-decreasing knots with no value repeated more than
    // p + 1 times and a non-empty domain.
    bool KnotsValid() const;
    // The index of the domain end (FCPCount for a well-formed vector).
    int DomainEnd() const { return static_cast<int>(FKnots.size()) - 1 - FDegree; }

    // coeffs[j][f][k]: coefficient of t^k of basis function j + f on interval j.
    std::vector<TDoubleArray2> coeffs;
    int FCPCount = 0;
    int FDegree = 0;
    bool FClosed = false;
    bool FCatmullRom = false;
    TSingleArray FKnots;

private:
    // t clamped into the domain; NaN becomes the domain start.
    double ClampToDomain(double t) const;
    int SearchSpan(double t) const;
};

}  // namespace cvp
