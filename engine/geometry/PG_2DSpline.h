// TPG_2DSpline: the 2D B-spline that a spline curve projects to: control points, optional
// weights (a rational spline), a closed flag and its own basis. The constructor gives the
// basis uniform knots; the 3D curve's generator replaces them by a copy of its own. The
// parameter runs over the knot domain (0..1 for the knot vectors built here). A closed
// spline wraps its control point indices.
#pragma once

#include "engine/geometry/BSpline.h"
#include "engine/geometry/P_2DLinearGeometry.h"

namespace cvp {

class TPG_2DSpline : public TP_2DLinearGeometry {
public:
    // Takes the points and weights over.
    TPG_2DSpline(int degree, TVector2DArray points, TSingleArray weights, bool closed);

    int GetDegree() const { return spl.FDegree; }
    // A different degree rebuilds uniform knots; the same degree keeps the knots.
    void SetDegree(int value);
    TSingleArray& GetKnotVector() { return spl.FKnots; }
    const TSingleArray& GetKnotVector() const { return spl.FKnots; }
    int GetCPointsCount() const { return static_cast<int>(FPoints.size()); }
    // Control point i, for 0 <= i < GetCPointsCount().
    const TVector2D& GetControlPoint(int i) const { return FPoints[static_cast<std::size_t>(i)]; }
    // Writes control point i (ignored out of range) and rebuilds uniform knots.
    void SetControlPoint(int i, const TVector2D& value);
    const TSingleArray& Weights() const { return FWeights; }
    bool IsClosed() const { return FClosed; }
    bool IsRational() const { return FRational; }

    // The extent of the control points; the zero range without any.
    TRange2D GetRange2D() const override;
    // The length of the control polygon (closing side included when closed); 0 when invalid.
    double GetLength() const override;
    // A TPG_BSplineCurve at z = 0 (a NURBS curve when rational) with a copy of the knots.
    std::unique_ptr<TP_Geometry> ConvertTo3D() const override;
    TVector2D PointAtParameter2D(double t) const override;
    TVector2D TangentAtParameter2D(double t) const override;
    // The second derivative, not normalised.
    TVector2D CurvVectorAtParameter2D(double t) const override;
    void Translate2D(const TVector2D& value) override;

    TBSpline spl;

private:
    struct TDerivs {
        TVector2D C, D1, D2;
    };
    // The point and derivatives up to order at t (rational form when weighted).
    TDerivs Evaluate(double t, int order) const;
    const TVector2D& CP(int k) const;
    double Weight(int k) const;

    TVector2DArray FPoints;
    TSingleArray FWeights;
    bool FClosed;
    bool FRational;
};

}  // namespace cvp
