#pragma once
// The view seam of the CAD engine: what the application object, the command framework, the
// documents and the aids ask of a view window, and the factory that makes views. The OpenGL view
// window (engine/views) implements `IView`; tests use a camera-only fake. Events from a view carry
// the view as `IView*`; pixel coordinates run X right and Y down from the client area's top left.
#include "engine/foundation/Types3D.h"

#include <cstdint>
#include <memory>

namespace cvp {

enum class TViewKind : std::uint8_t { View3D, View2D, Aux, Share };

class IView {
public:
    virtual ~IView() = default;

    virtual TViewKind Kind() const = 0;
    virtual std::int32_t ViewId() const = 0;
    virtual bool IsVisible() const = 0;
    // The view works in 2D mode (its settings' Mode2D).
    virtual bool Mode2D() const = 0;

    // A full repaint, and a repaint of the dynamics over the stored frame only.
    virtual void Repaint() = 0;
    virtual void RepaintDynamics() = 0;

    // The working depth for later pixel-to-model conversions.
    virtual void SetDepthByPoint(const TVector3D& pt) = 0;
    // The model point under a pixel becomes the centre of rotation.
    virtual void SetPivotPoint(std::int32_t vp_x, std::int32_t vp_y) = 0;
    virtual TViewNavigationMode NavigationMode() const = 0;
    virtual void SetNavigation(TViewNavigationMode mode) = 0;
    // The pixel position (not rounded) of a model point.
    virtual TVector2D GlobalPointToViewPoint(const TVector3D& pt) const = 0;
    // One of the registered cursor ids; 0 is the default cursor.
    virtual void SetCursor(std::int32_t cursorId) = 0;
};

class IViewFactory {
public:
    virtual ~IViewFactory() = default;
    // A new view of the kind with the id; null when this factory cannot make one (a headless run
    // has no share view).
    virtual std::unique_ptr<IView> CreateView(TViewKind kind, std::int32_t viewId) = 0;
};

}  // namespace cvp
