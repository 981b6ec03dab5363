// What a geometry object needs of the drawing element that owns it: the model matrix of
// the element's owner chain and the conversion of its points and directions into model
// coordinates. The element model implements this interface; geometry objects learn
// their owner once through SetOwner.
#pragma once

#include "engine/foundation/Types3D.h"

namespace cvp {

class TP_Geometry;

class TGeometryOwner {
public:
    virtual ~TGeometryOwner() = default;
    // The model matrix of the owner chain; the identity for an element without owner.
    virtual TMatrix4x4D GetModelTM() const = 0;
    // The point V of the geometry G (or of the element's own geometry when G is null)
    // in model coordinates, through the element's placement and its owners.
    virtual TVector3D RecalcVertex3D(const TVector3D& V, const TP_Geometry* G) const = 0;
    // The direction V in model coordinates (no translation).
    virtual TVector3D RecalcAxe3D(const TVector3D& V) const = 0;
    virtual TVector3F RecalcAxe3F(const TVector3F& V) const = 0;
    // Whether the element owns a single curve geometry (lines, line strings, shapes,
    // curves, B-spline elements, the region elements): such a curve is not freed with a
    // chain or region that refers to it.
    virtual bool IsLinearElement() const = 0;
    // The kind of the owning element (read by the face classification).
    virtual TElementType ElementType() const { return etNotDefined; }
};

}  // namespace cvp
