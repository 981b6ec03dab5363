// TP_2DLinearGeometry: the base of the 2D curves (segments, polylines, conic arcs and
// splines in the XY plane) that hidden-line work and 2D intersection use. It adds the 2D
// evaluation protocol; operations a kind does not provide raise EAbstractError.
#pragma once

#include <memory>

#include "engine/geometry/P_Geometry.h"

namespace cvp {

class TP_2DLinearGeometry : public TP_Geometry {
public:
    virtual TRange2D GetRange2D() const;
    virtual double GetLength() const { return 0; }
    // The equivalent 3D curve at Z = 0; the caller owns it.
    virtual std::unique_ptr<TP_Geometry> ConvertTo3D() const;
    virtual TVector2D PointAtParameter2D(double t) const;
    virtual TVector2D TangentAtParameter2D(double t) const;
    virtual TVector2D CurvVectorAtParameter2D(double t) const;
    virtual double ParameterAtPoint2D(const TVector2D& pt) const;
    virtual bool IsPointOn(const TVector2D& pt, double& t, double precision) const;
    virtual void Translate2D(const TVector2D& value);
};

}  // namespace cvp
