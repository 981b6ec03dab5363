// TPG_2DPolyline: the 2D polyline (or, when Closed, polygon) that a polyline projects to.
// Its parameter runs over 0..ptsCount - 1 (open) or 0..ptsCount (closed): the integer
// part selects segment i from pts[i] to pts[(i + 1) mod ptsCount].
#pragma once

#include "engine/geometry/P_2DLinearGeometry.h"

namespace cvp {

class TPG_2DPolyline : public TP_2DLinearGeometry {
public:
    // Takes the points over; Closed starts False.
    explicit TPG_2DPolyline(TVector2DArray points);

    // The extent of the points; all zero without points.
    TRange2D GetRange2D() const override;
    // The sum of the distances, the closing one included when Closed; 0 when invalid.
    double GetLength() const override;
    // An open TPG_Polyline through the vertices at z = 0.
    std::unique_ptr<TP_Geometry> ConvertTo3D() const override;
    // Parameters outside the polyline's range are taken on its first or last segment.
    TVector2D PointAtParameter2D(double t) const override;
    TVector2D TangentAtParameter2D(double t) const override;
    TVector2D CurvVectorAtParameter2D(double) const override { return {}; }
    // The parameter of the nearest foot on a segment (the first segment wins a tie); 0
    // when pt projects onto no segment.
    double ParameterAtPoint2D(const TVector2D& pt) const override;
    void Translate2D(const TVector2D& value) override;

    TVector2DArray pts;
    int ptsCount = 0;
    bool Closed = false;

private:
    // The segment that holds t, clamped to the existing ones; -1 without a segment.
    int SegmentOf(double t) const;
};

}  // namespace cvp
