#pragma once
// The content-layer seam of the CAD engine: what the application object asks of its three content
// layers (drawing elements, point clouds, auxiliary content) when it dispatches location,
// selection, deletion, attributes, fitting and drawing. The layers live with the views; the
// application holds them through this seam and skips a layer that is not installed.
#include "engine/foundation/Types3D.h"

#include <memory>
#include <vector>

namespace cvp {

class IView;
class TPLElement;
class TP_Geometry;

class IContentLayer {
public:
    virtual ~IContentLayer() = default;
    // The layer takes part in selection.
    virtual bool Active() const = 0;
    virtual bool LocateByPoint(IView* view, std::int32_t x, std::int32_t y) = 0;
    // The located object, compared by identity; null when none.
    virtual const void* LObject() const = 0;
    virtual bool SelectContent(TSelectionMode mode, IView* view, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                               std::int32_t y2, const TVector3D& cp) = 0;
    // Selection of listed objects: the elements of the list, or every element without one.
    virtual bool SelectContent(TSelectionMode mode, const std::vector<TPLElement*>* objects) = 0;
    // The snap point of a snap type on the located object lo under the pixel; so gets a geometry
    // the point lies on when the type has one (the axis of a cloud). False when the layer has none.
    virtual bool SnapContent(const void* lo, TSnapType stype, IView* view, std::int32_t x, std::int32_t y,
                             TVector3D& sp, std::unique_ptr<TP_Geometry>& so) = 0;
    virtual void DeleteSelectedContent() = 0;
    virtual void ApplyAppGAttributesToSelected(bool level, bool color, bool transparency, bool line_weight,
                                               bool line_style, bool aspect, const TAppGraphicAttributes& ga) = 0;
    // The range of all or of the selected content; false when there is none.
    virtual bool GetRange(bool selected, TRange3D& rng) = 0;
    // The layer's range is cut by the clip volume.
    virtual bool UsesClip() const = 0;
    virtual void Draw(IView* view) = 0;
    virtual void DrawDynamics(IView* view) = 0;
};

}  // namespace cvp
