// TPG_2DLine: the 2D segment from sp to ep that a line projects to; t runs from 0 at sp
// to 1 at ep (not clamped).
#pragma once

#include "engine/geometry/P_2DLinearGeometry.h"

namespace cvp {

class TPG_2DLine : public TP_2DLinearGeometry {
public:
    TPG_2DLine(const TVector2D& p1, const TVector2D& p2);

    // The extent of the two points.
    TRange2D GetRange2D() const override;
    double GetLength() const override;
    // A TPG_Line at z = 0.
    std::unique_ptr<TP_Geometry> ConvertTo3D() const override;
    TVector2D PointAtParameter2D(double t) const override;
    // The unit direction; zero for a line not longer than 1e-7.
    TVector2D TangentAtParameter2D(double t) const override;
    TVector2D CurvVectorAtParameter2D(double) const override { return {}; }
    // The signed parameter of pt's foot on the line (0 for a line shorter than 1e-7).
    double ParameterAtPoint2D(const TVector2D& pt) const override;
    void Translate2D(const TVector2D& value) override;

    TVector2D sp, ep;
};

}  // namespace cvp
