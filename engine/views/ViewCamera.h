#pragma once
// The camera and view model of a view window, without OpenGL: the target, angles, parallel
// volume and perspective frustum, the viewport, the matrices and frustum planes derived from
// them, pixel/model conversions, mouse navigation (rotate about a pivot, move, slide, elevate,
// zoom, wheel), fitting, standard orientations, grid snap, the view settings record and the
// view-change history. The GL renderer and the window read the fields and call the hooks.
#include "engine/foundation/Types3D.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace cvp {

// Degrees of a standard orientation (voCustom answers 0, 0).
void OrientationAngles(TViewOrientation o, double& ax, double& ay);
// The orientation or the angle pair a click on a navigation-cube part gives; false for a
// code outside the table. Codes 1 and 2 turn Anglex by -45 and +45 (custom, ay unchanged).
bool NaviCubeCodeTarget(std::int32_t code, double anglex, double angley, TViewOrientation& o, double& ax, double& ay);

// The strips of the window's client area that panels and scroll bars cover; the viewport is
// the rest.
struct TViewportInsets {
    std::int32_t Left = 0, Right = 0, Top = 0, Bottom = 0;
};

// The side of the window the button bar sits on.
enum class TBarSide : std::uint8_t { Bottom, Top, Left, Right };

// What frames the viewport: the button bar (shown or not, on which side) and the scroll bars.
// The horizontal scroll bar shares a bottom bar, else it has a strip of its own at the bottom;
// the vertical one shares a right bar, else it has a strip of its own at the right.
struct TViewFrame {
    bool ToolBar = true;
    TBarSide Side = TBarSide::Bottom;
    bool ScrollBars = false;
    std::int32_t BarSize = 18, ScrollSize = 18;

    // The bar panel is shown: for its buttons, or at the bottom for the horizontal scroll bar alone.
    bool BarShown() const { return ToolBar || (ScrollBars && Side == TBarSide::Bottom); }
};
TViewportInsets ViewportInsets(const TViewFrame& frame);

// What a scroll bar reports: a line or a page either way, a drag of the thumb (track), the thumb
// put at a position, the ends, and the end of a scroll.
enum TScrollCode : std::uint8_t {
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    scPosition,
    scTrack,
    scTop,
    scBottom,
    scEndScroll
};
// Range of the view's scroll bars; they start in the middle.
constexpr std::int32_t ScrollRange = 100, ScrollStart = 50;

class TViewCamera {
public:
    TViewCamera();

    // --- camera ---------------------------------------------------------------------------
    double dx = 0, dy = 0, dz = 0;  // target: the model point at the centre of the view
    float Anglex = 0, Angley = 0;   // about model Z, tilt about screen X, degrees
    double vLeft = 0, vRight = 0, vBottom = 0, vTop = 0, vNear = 0, vFar = 0;
    double pLeft = 0, pRight = 0, pBottom = 0, pTop = 0, pNear = 0, pFar = 0;
    float Min_vNear = 1;
    double CenterDistance = -100;
    double UnitsPerPixel = 1;
    double Step = 0;
    double cdx = 0, cdy = 0, cdz = 0;
    TViewOptions FViewOptions;
    TViewOrientation FViewOrientation = voTop;

    TMatrix4x4D FModelViewMatrix = IdentityMatrix;
    TMatrix4x4D FInvRotationMatrix = IdentityMatrix;
    TMatrix4x4D FActiveModelViewMatrix = IdentityMatrix;
    TMatrix4x4D FProjMatrix = IdentityMatrix;
    TViewport FViewport{0, 0, 0, 0};
    std::int32_t ClientWidth = 0, ClientHeight = 0;

    TVector3D FViewVector{0, 0, 1}, FViewXVector{1, 0, 0}, FViewYVector{0, 1, 0};
    TVector3D FLastDepthPoint;
    TPlane FDepthFlat{0, 0, 1, 0};
    TVector3D FPivotPoint, FTargetPoint, tdv;
    double sax = 0, say = 0;

    // --- navigation and display state -------------------------------------------------------
    TViewNavigationMode NavMode = vnNone;
    std::int32_t last_x = 0, last_y = 0;
    std::int32_t anz = -1;
    double tr_mult = 0.5;
    std::int32_t NC_location = 0;
    bool nav_click = false;
    std::int32_t CursorId = 0, OldCursor = 0;
    double wheel_koeff = 1.2;
    bool WheelZoom = false;
    bool AnimateRotation = true;
    bool IsEmbedded = false;
    bool IsReady = false;
    bool IsVisible = true;
    bool MultiSamplePossible = true;

    double grid_size = 1;
    bool dyn_grid = false;
    TGridOrientation grid_type = goTop;

    TVector4F FoneColor{0, 0, 0, 1}, FoneColorT{0, 0, 0, 1}, FoneColorB{0, 0, 0, 1};
    TVector4F GridColor{1, 1, 1, 1};
    TColor TextColor = 0, TextColorG = 0;
    bool ShowGradient = false;
    // The render-mode button shows the mode set last through SetMode (shaded or wireframe, with
    // its own hint) rather than the menu's choice.
    bool ModeHint = false;

    TGLLight FLight;
    TGLMaterial FFrontMat, FBackMat;

    std::vector<TViewSettings> SettingsStack;
    std::int32_t AS_Index = -1;

    // --- hooks -----------------------------------------------------------------------------
    // A full repaint (the end of UpdateView unless an export pass runs or the view is hidden).
    std::function<void()> OnPaint;
    // The region pick of the view (for the rotation pivot).
    std::function<TSelectionBuffer(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                   std::int32_t maxCount, bool constructionMode, bool nearest)>
        OnSelectRegion;
    // The window depth (0..1) at a client pixel; false when it cannot be read.
    std::function<bool(std::int32_t x, std::int32_t y, float& depth)> OnReadDepth;
    // The navigation-cube pick around a client pixel (sets anz when a part is hit).
    std::function<void(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)> OnPickNaviCube;
    // Orientation, projection or render mode changed (button images and hints follow).
    std::function<void()> OnStateChanged;
    // The camera turned to an orientation.
    std::function<void()> OnRotate;
    // Wheel zoom step done: the window starts its redraw timer.
    std::function<void()> OnWheelZoom;
    // Asked before each wheel zoom; may set wheel_koeff (else it is 1.2).
    std::function<void()> OnGetZoomKoeff;
    // The window's cursor by registered id.
    std::function<void(std::int32_t cursorId)> OnSetCursor;
    // Milliseconds of a steady clock (the orientation animation).
    std::function<std::uint32_t()> TickCount;

    TVPMouseButtonEvent ViewMouseDown, ViewMouseUp;
    TVPMouseMoveEvent ViewMouseMove;
    void* EventSender = nullptr;

    // --- set-up ----------------------------------------------------------------------------
    void InitViewDefaults();
    // Viewport from the client size less the panel strips.
    void UpdateViewport(std::int32_t clientWidth, std::int32_t clientHeight, const TViewportInsets& insets = {});
    // A change of the window bounds (screen pixels, right and bottom exclusive): the volume
    // keeps its scale and, unless embedded, the model stays under the edges that did not move.
    void Resize(const TPixelRect& bounds, std::int32_t clientWidth, std::int32_t clientHeight,
                const TViewportInsets& insets = {});
    // A move of the window without a change of size.
    void MovedWithoutResize(const TPixelRect& bounds);
    // Matrices, frustum, view vectors and scale from the fields; then OnPaint.
    void UpdateView();
    void UpdateFrustum();
    void SetPerspective(bool value);
    void SetModelViewMatrix(const TMatrix4x4D& m);
    // Shaded or wireframe; the render-mode button then names the mode (ModeHint).
    void SetMode(bool shaded);
    void SetRenderModeButtons(bool shade, bool hidden);
    void SetViewOrientation(TViewOrientation o);
    // The menus of the button bar: projection 1 parallel, 2 perspective; render mode 1 shaded,
    // 2 wireframe, 3 hidden lines.
    void ChooseProjection(std::int32_t tag);
    void ChooseRenderMode(std::int32_t tag);
    // 0 shaded, 1 wireframe, 2 hidden lines (the render-mode button's image).
    std::int32_t RenderModeIndex() const;

    // --- conversions -----------------------------------------------------------------------
    // The projection of the current fields (perspective frustum with the centre distance, or
    // the parallel volume), as UpdateView loads it.
    TMatrix4x4D ProjectionMatrix() const;
    TVector3D GetRealPoint(std::int32_t vp_x, std::int32_t vp_y, double vp_z) const;
    TVector3D ViewPointToGlobalPoint(std::int32_t x, std::int32_t y, double z, bool useDepth) const;
    // (window X, window Y downwards, window depth) of a model point.
    TVector3D GlobalPointToViewPoint(double x, double y, double z) const;
    TVector3D ViewPointToDepthPoint(std::int32_t x, std::int32_t y) const;
    void SetDepth(const TVector3D& value);
    bool IsRangeInRect(const TRange3D& rng, const TPixelRect& rect) const;
    TVector3D EyePoint() const;
    // Model units per pixel at the depth of the target.
    double PixelScale() const;

    // --- fences and frustums -----------------------------------------------------------------
    TFrustumVolume FrustumByFence(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const;
    TFenceVolume CalcFenceVolume(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const;
    TFrustumVolume FenceVolumeToFrustumVolume(const TFenceVolume& fv) const;
    // The view frustum narrowed to a pick rectangle centred at (x, y).
    TFrustumVolume PickFrustum(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const;

    // --- camera operations -------------------------------------------------------------------
    void SetPivotPoint(std::int32_t x, std::int32_t y);
    bool HasPivot() const;
    void FitRange(const TRange3D& rng, bool isClip);
    void CalcVisibleSize(const TRange3D& rng, double& rwidth, double& rheight) const;
    void ExpandDepth(const TRange3D& rng, bool SetDPlane);
    void SetCenter(const TVector3D& v);
    void ZoomByFence(const TFence& fnc);
    void RotateToOrientation(TViewOrientation o, double ax, double ay);
    TVector3D SnapToGridPoint(const TVector3D& P) const;
    void SetNavigation(TViewNavigationMode value);

    // --- mouse -------------------------------------------------------------------------------
    void MouseDown(TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y);
    void MouseUp(TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y);
    void MouseMove(TShiftState Shift, std::int32_t X, std::int32_t Y);
    // delta in eighths of a degree (120 a notch); X, Y client pixels. False when ignored.
    bool MouseWheel(std::int32_t delta, TShiftState Shift, std::int32_t X, std::int32_t Y);
    // The client square the navigation cube occupies (right and bottom exclusive).
    TPixelRect NaviCubeRect() const;

    // --- scroll bars -------------------------------------------------------------------------
    // A scroll of the horizontal or vertical bar: pans the target by a tenth of the view height a
    // line (times the aspect across), ten lines a page, or by the thumb's travel since tag (the
    // bar's last position); records the view unless the thumb is being dragged. Answers the
    // bar's new position (tag takes it); the ends and a set position put the thumb back.
    std::int32_t HScrollBarScroll(TScrollCode code, std::int32_t position, std::int32_t& tag);
    std::int32_t VScrollBarScroll(TScrollCode code, std::int32_t position, std::int32_t& tag);

    // --- settings and history ----------------------------------------------------------------
    TViewSettings GetSettings() const;
    void SetVPSettings(const TViewSettings& s, bool add_changes);
    void AddChanges();
    void UndoChanges();
    void RedoChanges();

private:
    void RecomputeFrustum();
    void RefreshScale();
    void Changed();
    std::int32_t Scroll(TScrollCode code, std::int32_t position, std::int32_t& tag, const TVector3D& lineStep);
    TVector3D ModelPointAt(std::int32_t x, std::int32_t y) const;
    TPixelRect FBounds{};
    bool FHasBounds = false;
};

}  // namespace cvp
