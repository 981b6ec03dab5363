// Hidden-line records of curves. TParametricObject names the geometry a record
// describes; TParametricLinearObject keeps, for one curve, the visible and enabled
// parameter intervals of TParamIntervals, starting with the whole curve visible.
#pragma once

#include "engine/geometry/ParamIntervals.h"

namespace cvp {

class TP_Geometry;

class TParametricObject {
public:
    explicit TParametricObject(TP_Geometry* geom) : go(geom) {}
    virtual ~TParametricObject() = default;

    TP_Geometry* go;  // the geometry described; not owned
};

class TParametricLinearObject : public TParametricObject, public TParamIntervals {
public:
    // The whole curve in VisibleParts and EnableParts, Visible false.
    explicit TParametricLinearObject(TP_Geometry* geom) : TParametricObject(geom), TParamIntervals({0, 1}) {}
};

}  // namespace cvp
