// TPG_2DLine: the 2D segment from sp to ep that a line projects to.
#pragma once

#include "engine/geometry/P_2DLinearGeometry.h"

namespace cvp {

class TPG_2DLine : public TP_2DLinearGeometry {
public:
    TPG_2DLine(const TVector2D& p1, const TVector2D& p2);

    // The start point as (Xmin, Ymin) and the end point as (Xmax, Ymax), unordered.
    TRange2D GetRange2D() const override;
    double GetLength() const override;

    TVector2D sp, ep;
};

}  // namespace cvp
