// Equation solvers of the CAD engine: closed-form real roots of polynomials of degree
// 1 to 4 in two families that differ in formulas and degenerate cases, Gaussian
// elimination for small dense linear systems, and the conic through five points.
//
// A polynomial is a TVector of coefficients in ascending powers, c0 + c1*x + ...; a
// solver of degree n reads elements 0 to n (missing ones read as 0). Roots come back
// in the order stated per solver; no root is the empty vector.
#pragma once

#include "engine/foundation/Types3D.h"

namespace cvp {

// --- first family (intersection routines) ------------------------------------------

// Two roots sqrt(D) - h and -sqrt(D) - h, one for a zero discriminant, none for c2 = 0.
TVector QuadraticRoots(const TVector& c);
// The real cube root; 0 for 0.
double CubeRoot(double x);
// Cardano's method on the reduced cubic; falls back to QuadraticRoots for c3 = 0.
TVector CubicRoots(const TVector& c);

// --- second family (curve intersections) -----------------------------------------------

// -c0/c1 (exactly 0 for c0 = 0); no root for c1 = 0.
TVector LinearRoot(double c0, double c1);
// Without cancellation: Q/c2 and c0/Q; a double root reported twice. For c0 = 0 only
// the non-zero root is returned.
TVector QuadraticRootsStable(const TVector& c);
// Trigonometric method: three roots or one. For c0 = 0 the root 0 is not reported.
TVector CubicRootsTrig(const TVector& c);
// The largest element; -1.7976931348623157e308 for an empty vector.
double ArrayMax(const TVector& V);
// Ferrari's method with a resolvent cubic. For c0 = 0 the root 0 is not reported.
TVector QuarticRoots(const TVector& c);

// --- polishing ---------------------------------------------------------------------------

// Newton steps on the polynomial c of the given degree (ascending coefficients) from
// each root in place, while the residual falls (at most eight). A root whose polish would
// carry it more than half the way to its nearest neighbour keeps its value, so roots
// never merge and a double root given twice stays as it is. Every closed form above
// ends with it; the count and order of roots never change.
void PolishRoots(const TVector& c, std::size_t degree, TVector& roots);

// --- linear systems and conics -----------------------------------------------------------

// Gaussian elimination with partial pivoting on the augmented matrix M (n rows of n + 1
// entries), in place. A singular system yields infinities or NaN; an empty matrix or a
// row shorter than n + 1 gives the empty result.
TDoubleArray SolveLinearSystem(TDoubleArray2& M);
// The conic A*x^2 + B*x*y + C*y^2 + D*x + E*y + 1 = 0 through P[0..4] as centre,
// semi-axes R1 along Axis1 and R2 along Axis2. With CentredAtOrigin the centre is taken
// as (0, 0). False, with every output unchanged, for fewer than five points or a conic
// that is not central.
bool EllipseFrom5Points(const TVector2DArray& P, bool CentredAtOrigin, double& R1, double& R2, TVector2D& Axis1,
                        TVector2D& Axis2, TVector2D& Centre);

}  // namespace cvp
