#pragma once
// What the view and clip-volume commands ask of a view window beyond the engine's view seam: the
// draw mode, the view history, centring and zooming to a fence, the model point of a pixel, the
// fence overlay, the button panel, scroll bars and popup menu. A fake view implements it directly;
// the Qt view window is reached through the provider its library installs.
#include "engine/foundation/Types3D.h"

#include <cstdint>
#include <functional>

namespace cvp {

class IView;

enum class TViewPanelSide : std::uint8_t { Bottom, Top, Left, Right };

class IViewWindow {
public:
    virtual ~IViewWindow() = default;
    virtual void SetWireframe(bool wireframe) = 0;
    virtual void UndoChanges() = 0;
    virtual void RedoChanges() = 0;
    virtual void SetCenter(const TVector3D& pt) = 0;
    virtual void ZoomByFence(const TFence& fence) = 0;
    // The model point of a pixel at a window depth (0..1).
    virtual TVector3D GetRealPoint(std::int32_t x, std::int32_t y, double depth) const = 0;
    // Draws the fence over the view whose context is current.
    virtual void DrawFenceOverlay(const TFence& fence, std::uint16_t pattern, std::uint8_t width) = 0;
    virtual void SetToolBar(bool visible, TViewPanelSide side) = 0;
    virtual void SetScrollBars(bool visible) = 0;
    virtual void ShowPopupMenu() = 0;
};

// The window side of a view: the view itself when it implements IViewWindow, else what the
// installed provider answers (valid until the next call); null for neither.
IViewWindow* ViewWindowOf(IView* view);
void SetViewWindowProvider(std::function<IViewWindow*(IView*)> provider);

}  // namespace cvp
