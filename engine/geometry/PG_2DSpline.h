// TPG_2DSpline: the 2D B-spline that a spline curve projects to: control points, optional
// weights, a closed flag and its own basis, whose knot vector the creator sets right
// after construction.
#pragma once

#include "engine/geometry/BSpline.h"
#include "engine/geometry/P_2DLinearGeometry.h"

namespace cvp {

class TPG_2DSpline : public TP_2DLinearGeometry {
public:
    // Takes the points and weights over; the basis has the degree and count but no knots.
    TPG_2DSpline(int degree, TVector2DArray points, TSingleArray weights, bool closed);

    int GetDegree() const { return spl.FDegree; }
    TSingleArray& GetKnotVector() { return spl.FKnots; }
    int GetCPointsCount() const { return static_cast<int>(FPoints.size()); }
    // Control point i, for 0 <= i < GetCPointsCount().
    const TVector2D& GetControlPoint(int i) const { return FPoints[static_cast<std::size_t>(i)]; }
    const TSingleArray& Weights() const { return FWeights; }
    bool IsClosed() const { return FClosed; }
    bool IsRational() const { return FRational; }

    // The extent of the control points; the zero range without any.
    TRange2D GetRange2D() const override;

    TBSpline spl;

private:
    TVector2DArray FPoints;
    TSingleArray FWeights;
    bool FClosed;
    bool FRational;
};

}  // namespace cvp
