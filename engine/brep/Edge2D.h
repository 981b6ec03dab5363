// TEdge2D: the projection of one boundary or silhouette edge onto the view plane, with
// the hidden-line bookkeeping of its visible, enabled and visible-before intervals
// (TParamIntervals). Parameters are the edge's own 0..1, which is also the parameter of
// the 2D curve PGeom. A new projection is not visible: VisibleParts (0, 0).
#pragma once

#include <memory>

#include "engine/geometry/P_2DLinearGeometry.h"
#include "engine/geometry/ParamIntervals.h"

namespace cvp {

class TEdge2D : public TParamIntervals {
public:
    TEdge2D() : TParamIntervals({0, 0}) {}

    // Moves rng by value and PGeom by its x and y.
    void Translate(const TVector3D& value);
    // The parameter intervals of the edge inside the view rectangle tr, into tp. True when
    // tp is meaningful (empty: the edge lies outside); false when the edge was not clipped.
    bool TrimByRectangle(const T2DRectangle& tr, TSingleArray& tp) const;
    // The same clipping applied to EnableParts (emptied when the edge lies outside).
    void TrimByRectangle2(const T2DRectangle& tr);

    std::unique_ptr<TP_2DLinearGeometry> PGeom;  // the edge in view coordinates; null until projected
    TRange3D rng;                                // range of the transformed edge (z the depth)
    bool IntersectionMode = false;
    bool Intersected = false;

private:
    // Crossings of the rectangle's sides with PGeom, in tp; excluded when a side has the
    // whole range outside. The completion of step 2 when anything was collected.
    bool CollectCrossings(const T2DRectangle& tr, TSingleArray& tp, bool& excluded) const;
};

}  // namespace cvp
