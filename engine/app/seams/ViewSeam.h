#pragma once
// The view seam of the CAD engine: what the application object, the command framework, the
// documents and the aids ask of a view window, and the factory that makes views. The OpenGL view
// window (engine/views) implements `IView`; tests use a camera-only fake. Events from a view carry
// the view as `IView*`; pixel coordinates run X right and Y down from the client area's top left.
#include "engine/foundation/Types3D.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace cvp {

struct TGLFrameState;

enum class TViewKind : std::uint8_t { View3D, View2D, Aux, Share };

class IView;

// What a view window reports to the application object, set when the application makes the view.
struct TViewHandlers {
    std::function<void(IView*, TMouseButton, TShiftState, std::int32_t, std::int32_t, double, double, double)>
        MouseDown, MouseUp;
    std::function<void(IView*, TShiftState, std::int32_t, std::int32_t, double, double, double)> MouseMove;
    std::function<void(IView*)> MouseEnter, MouseLeave, DynamicPaint, Rotate, ShowSettings;
    std::function<void(std::int32_t viewId)> ZoomWindow, FitView, FitSelView;
    // The frame's close button: the handler decides (caNone keeps the window).
    std::function<void(std::int32_t viewId, TCloseAction& Action)> Close;
    std::function<double()> ZoomWheelFactor;
    // Draws the application's content into the view.
    std::function<TViewInfo(IView*)> DrawContents;
};

// The grid of a view.
struct TViewGrid {
    double Size = 1;
    bool Dynamic = true;
    TGridOrientation Orientation = goTop;
    TVector4F Color{1, 1, 1, 1};
};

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

    // --- what the application object keeps in step ---
    virtual void SetHandlers(TViewHandlers handlers) = 0;
    virtual void SetViewId(std::int32_t id) = 0;
    // The document shown in a view of its own; -1 (and "") for none.
    virtual std::int32_t FileId() const = 0;
    virtual void SetFile(std::int32_t fileId, const std::string& fileName) = 0;
    virtual std::string Caption() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual TPixelRect Bounds() const = 0;
    virtual void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) = 0;
    // The view's own visibility flag (kept while the work mode hides it), and showing or hiding
    // the window without touching the flag.
    virtual bool VisibleFlag() const = 0;
    virtual void SetShown(bool shown) = 0;
    // Sets the view's own visibility flag and shows or hides the window with it.
    virtual void SetIsVisible(bool value) { SetShown(value); }
    virtual void SetMode2D(bool value) = 0;
    virtual void SetOrientationButtonEnabled(bool value) = 0;
    virtual void SetGrid(const TViewGrid& grid) = 0;
    virtual void SetSnapToGrid(bool value) = 0;
    // Old video mode: no framebuffer objects.
    virtual void SetOldVideo(bool value) = 0;
    // The depth planes widened to take in the range; the working depth set too with setDepth.
    virtual void ExpandDepth(const TRange3D& range, bool setDepth) = 0;
    virtual void FitRange(const TRange3D& range, bool isClip) = 0;
    // The options of the pass being drawn.
    virtual TViewOptions& ViewOptions() = 0;
    // The inverse of the view's rotation, and what grips are sized against: the eye position in a
    // perspective view, the view direction otherwise.
    virtual TMatrix4x4D InvRotationMatrix() const = 0;
    virtual TVector3D GripViewVector() const = 0;
    // Makes the view's OpenGL context current (for drawing outside its paint), with its GL interface
    // as the current one; DoneCurrent releases both and presents what was drawn.
    virtual void MakeCurrent() = 0;
    virtual void DoneCurrent() = 0;
    // The camera's model-view matrix: rotation by the view's Angley about X, then Anglex about Z,
    // then the translation by minus its target.
    virtual TMatrix4x4D ModelViewMatrix() const = 0;
    // The view settings dialog, modal: it edits the view's settings, which the view takes when it
    // closes with OK.
    virtual void ShowSettingsDialog() = 0;
    // Free video memory in kilobytes as the driver reports it, and the total where it reports one
    // (else 0); -1 when the driver tells neither.
    virtual std::int32_t QueryGPUFreeMemory(std::int32_t& total) = 0;
    // The OpenGL state its frames draw the contents under, from its context; false when it has
    // none yet (a view that is no window has none).
    virtual bool ContentsFrameState(TGLFrameState& /*state*/) { return false; }
};

class IViewFactory {
public:
    virtual ~IViewFactory() = default;
    // A new view of the kind with the id; null when this factory cannot make one (a headless run
    // has no share view).
    virtual std::unique_ptr<IView> CreateView(TViewKind kind, std::int32_t viewId) = 0;
};

}  // namespace cvp
