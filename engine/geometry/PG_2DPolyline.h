// TPG_2DPolyline: the 2D polyline (or, when Closed, polygon) that a polyline projects to.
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

    TVector2DArray pts;
    int ptsCount = 0;
    bool Closed = false;
};

}  // namespace cvp
