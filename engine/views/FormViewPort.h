#pragma once
// The view window: an OpenGL area (QOpenGLWidget, compatibility profile) over the camera model and
// the renderer, with the view's button bar (settings, zoom window, fit all, fit selection, previous
// and next view, projection, render mode, saved views, orientation) and its popup menu. It implements
// the engine's view seam, forwards mouse and key input to the camera's navigation and the listener's
// events, and offers the bitmap and vector exports. Also the start-up OpenGL check.
#include "engine/app/seams/ViewSeam.h"
#include "engine/views/ContentManager.h"
#include "engine/app/snapping/SnapView.h"
#include "engine/views/ViewCamera.h"
#include "engine/views/ViewExport.h"
#include "engine/views/ViewRenderer.h"
#include "engine/views/ViewWarmUp.h"
#include "platform/gl/OpenGLApi.h"

#include <QIcon>
#include <QOpenGLWidget>
#include <QWidget>

#include <array>
#include <optional>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QScrollBar;
class QToolButton;
class QActionGroup;

namespace cvp {

// The start-up OpenGL check: a compatibility-profile context can be made (Mesa's software
// renderer is accepted); MultiSamplePossible when it offers at least two samples. False with the
// error text when not.
bool SetupGLPixelFormat(bool& MultiSamplePossible, std::string& ErrText);
// The same check run on a thread of its own beside the caller's work (most of it is the driver's
// loading), begun on the GUI thread; Finish waits for it and gives what SetupGLPixelFormat gives,
// running the check on the calling thread where the surface cannot be made off it (not X11, or a
// hidden window in place of a GLX buffer). Finish once.
class TGLFormatCheck {
public:
    TGLFormatCheck();
    ~TGLFormatCheck();
    TGLFormatCheck(const TGLFormatCheck&) = delete;
    TGLFormatCheck& operator=(const TGLFormatCheck&) = delete;
    bool Finish(bool& MultiSamplePossible, std::string& ErrText);

private:
    struct TState;
    std::unique_ptr<TState> F;
};
// The surface format of the views (compatibility profile, depth 24, stencil 8, no wait for the
// vertical retrace); its samples (2 when possible) are those of a view's multisampled target.
QSurfaceFormat ViewSurfaceFormat(bool multisample);

enum TViewPortButtons : std::uint8_t {
    vpSettings,
    vpZoomWindow,
    vpFitAll,
    vpFitSel,
    vpUndo,
    vpRedo,
    vpProjection,
    vpRenderMode,
    vpSavedViews,
    vpOrientation
};
using TVPButtonsSet = TEnumSet<TViewPortButtons, std::uint16_t, vpOrientation + 1>;

// A button bar of a program's own in place of the engine's: the bar's height, the buttons' size,
// each button's offset along the bar (indexed by `TViewPortButtons`), whether the drop-down
// buttons show only their image (without the engine's corner triangle), and the program's own
// image list for the bar and its menus (indexed as `ViewImage`; null: the engine's).
struct TViewButtonLayout {
    std::int32_t BarSize = 18;
    std::int32_t ButtonSize = 18;
    std::array<std::int32_t, vpOrientation + 1> Offsets{};
    bool PlainDropDowns = false;
    QIcon (*Images)(int index) = nullptr;
};

// The images of the bar and its menus: 0 shaded, 1 wireframe, 2 hidden lines, 3 parallel and
// 4 perspective projection, 5 + orientation (5 custom, 6 top ... 12 isometric), 13 settings,
// 14 zoom window, 15 fit all, 16 fit selection, 17 previous and 18 next view, 19 saved views.
// An empty icon outside 0..19.
inline constexpr int ViewImageCount = 20;
QIcon ViewImage(int index);
// The same image from another list of the resources, ":/icons/<folder>/<name>.png" of size pixels
// and "<name>@2x.png" of twice the size.
QIcon ViewImageOf(const char* folder, int index, int size);

// PNG of a bitmap of a view; false when it cannot be written.
bool SaveBitmapPng(const TViewBitmap& bmp, const std::string& filename);

class TViewPortForm;

// Lets the held updates of the views' panel go (the program holds them until its drawing is open
// and fitted) and has each shown view of views draw its first full frame in an event-loop turn of
// its own, in their order, after the turn in which the window draws with those views showing
// their background alone: input arriving meanwhile is handled before and between the frames. The
// turns are low-priority posted events, so input posted in a turn is handled before the next.
void DrawFirstFramesInTurns(QWidget* viewsParent, const std::vector<IView*>& views);

// Makes the view windows of the program (a share view is a hidden 3D view).
class TViewPortFactory final : public IViewFactory {
public:
    explicit TViewPortFactory(bool multiSamplePossible, QWidget* parent = nullptr)
        : FMultiSample(multiSamplePossible), FParent(parent) {}
    std::unique_ptr<IView> CreateView(TViewKind kind, std::int32_t viewId) override;
    const TViewWarmUpOnce& WarmUp() const { return *FWarmUp; }

private:
    bool FMultiSample;
    QWidget* FParent;
    // The views' first frames find the programs of the first view sized with its updates held
    // compiled ahead.
    std::shared_ptr<TViewWarmUpOnce> FWarmUp = std::make_shared<TViewWarmUpOnce>();
};

// The OpenGL area of a view window.
class TViewGLArea final : public QOpenGLWidget {
public:
    explicit TViewGLArea(TViewPortForm& form);

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    TViewPortForm& FForm;
};

class TViewPortForm final : public QWidget, public IView, public IViewPicking, public ISnapView {
public:
    TViewPortForm(TViewKind kind, std::int32_t viewId, bool multiSamplePossible, QWidget* parent = nullptr);
    ~TViewPortForm() override;

    // --- the view seam -------------------------------------------------------------------------
    TViewKind Kind() const override { return FKind; }
    std::int32_t ViewId() const override { return FIndex; }
    bool IsVisible() const override { return isVisible(); }
    bool Mode2D() const override { return FCamera.FViewOptions.Mode2D; }
    void Repaint() override { Paint(); }
    void RepaintDynamics() override { DynamicPaint(); }
    void SetDepthByPoint(const TVector3D& pt) override { FCamera.SetDepth(pt); }
    void SetPivotPoint(std::int32_t vp_x, std::int32_t vp_y) override;
    TViewNavigationMode NavigationMode() const override { return FCamera.NavMode; }
    void SetNavigation(TViewNavigationMode mode) override { FCamera.SetNavigation(mode); }
    TVector2D GlobalPointToViewPoint(const TVector3D& pt) const override;
    void SetCursor(std::int32_t cursorId) override;
    void SetHandlers(TViewHandlers handlers) override;
    void SetViewId(std::int32_t id) override;
    std::int32_t FileId() const override { return FFileId; }
    void SetFile(std::int32_t fileId, const std::string& fileName) override;
    std::string Caption() const override { return windowTitle().toStdString(); }
    void SetCaption(const std::string& caption) override { setWindowTitle(QString::fromStdString(caption)); }
    TPixelRect Bounds() const override;
    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) override;
    bool VisibleFlag() const override { return FIsVisible; }
    void SetShown(bool shown) override { setVisible(shown); }
    void SetMode2D(bool value) override;
    void SetOrientationButtonEnabled(bool value) override;
    void SetGrid(const TViewGrid& grid) override;
    void SetSnapToGrid(bool value) override { FCamera.FViewOptions.SnapToGrid = value; }
    void SetOldVideo(bool) override {}
    void ExpandDepth(const TRange3D& range, bool setDepth) override { FCamera.ExpandDepth(range, setDepth); }
    void FitRange(const TRange3D& range, bool isClip) override { FCamera.FitRange(range, isClip); }
    TViewOptions& ViewOptions() override { return FCamera.FViewOptions; }
    TMatrix4x4D InvRotationMatrix() const override { return FCamera.FInvRotationMatrix; }
    // The eye position in a perspective view, the view direction in a parallel one.
    TVector3D GripViewVector() const override {
        const TVector3D& v = FCamera.FViewVector;
        if (!FCamera.FViewOptions.Perspective) return v;
        const double k = -FCamera.CenterDistance;
        return {FCamera.dx + v.x * k, FCamera.dy + v.y * k, FCamera.dz + v.z * k};
    }
    void MakeCurrent() override;
    bool ContentsFrameState(TGLFrameState& state) override;
    void DoneCurrent() override;
    TMatrix4x4D ModelViewMatrix() const override { return FCamera.FModelViewMatrix; }
    void ShowSettingsDialog() override;
    std::int32_t QueryGPUFreeMemory(std::int32_t& total) override;
    // The view's own visibility flag; the window follows it.
    void SetIsVisible(bool value) override;

    // --- snapping and the drawing aid ----------------------------------------------------------
    std::vector<TSnapCandidate> SnapPick(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                         std::int32_t maxCount) override;
    TVector3D PixelToModel(std::int32_t x, std::int32_t y, double depth) const override {
        return FCamera.ViewPointToGlobalPoint(x, y, depth, false);
    }
    TVector3D ViewVector() const override { return FCamera.FViewVector; }
    TVector3D ViewXVector() const override { return FCamera.FViewXVector; }
    TVector3D ViewYVector() const override { return FCamera.FViewYVector; }
    double UnitsPerPixel() const override { return FCamera.UnitsPerPixel; }
    bool Perspective() const override { return FCamera.FViewOptions.Perspective; }
    double NearDistance() const override { return FCamera.pNear; }
    double CenterDistance() const override { return FCamera.CenterDistance; }
    bool PointInFrustum(const TVector3D& pt, double& depth) const override;
    bool SnapToGrid() const override { return FCamera.FViewOptions.SnapToGrid; }

    // --- the view ------------------------------------------------------------------------------
    TViewCamera& Camera() { return FCamera; }
    TViewRenderer& Renderer() { return FRenderer; }
    TViewGLArea& GLArea() { return *FArea; }
    bool IsReady() const { return FCamera.IsReady; }
    // Until its turn (DrawFirstFramesInTurns) the view's full frames draw its background alone.
    bool ContentsHeld() const { return FContentsHeld; }
    // The view's turn: its contents no longer held, a full frame now.
    void DrawHeldContents();
    // Before its turn: what its first full frame's resolve needs, made (TViewRenderer::PrepareResolve).
    void PrepareHeldContents();
    // A full frame is asked for and will come: the view is ready and shown, its window exposed.
    bool FramePending() const;
    // The full frames with the view's contents drawn so far (a background alone while held does not count).
    std::uint64_t FullFrames() const { return FFullFrames; }

    // A full frame now (drawn into the area's framebuffer and presented).
    void Paint();
    // The stored frame with the rubber-band elements over it.
    void DynamicPaint();
    void SetDrawProcedure(TViewDrawProcedure dp) { FRenderer.ViewDrawProcedure = std::move(dp); }
    TSelectionBuffer SelectRegion(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t maxCount,
                                  bool constructionMode, bool nearest) override;
    TFenceVolume CalcFenceVolume(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const override {
        return FCamera.CalcFenceVolume(x, y, w, h);
    }
    void SetClipping(const TFrustumVolume& planes, bool on) override { FRenderer.SetClipping(planes, on); }
    void DrawFence(const TFence& F, std::uint16_t LinePattern, std::uint8_t linewidth) override {
        FRenderer.DrawFence(F, LinePattern, linewidth);
    }
    void DrawLOrigin(const TVector3D& position) override { FRenderer.DrawLOrigin(position); }
    void SetDepthTest(bool on) override;
    TSelectionBuffer SimpleSelect(std::int32_t x, std::int32_t y, bool constructionMode);
    TViewBitmap MakeBitmapImage(std::int32_t Xsize, bool UseFence, bool UseBackground, const TFence& view_fence,
                                const TRange3D& rng, bool Transparent, bool fitrng);
    bool CreateGriphicsFile(const std::string& title, const std::string& producer, const std::string& filename,
                            std::uint16_t file_format, const TFence& fence, const TPixelRect& drect,
                            const TPixelRect& vrect, double pscale, bool UseFence, bool UseBackGround,
                            bool DrawBoundary);
    // Reads the area's pixel (client coordinates) after the last frame: R, G, B.
    std::array<int, 3> ReadPixel(std::int32_t x, std::int32_t y);
    // The samples a pixel of the area's framebuffer holds (0: not multisampled).
    std::int32_t FramebufferSamples();

    void SetFileName(const std::string& name);
    const std::string& FileName() const { return FFileName; }

    // --- button bar and scroll bars ---------------------------------------------------------------
    void SetButtons(TVPButtonsSet bts);
    // The bar laid out as given from now on.
    void SetButtonLayout(const TViewButtonLayout& layout);
    TVPButtonsSet Buttons() const { return FVPButtons; }
    // Shows the bar on that side, or hides it (the side is then kept).
    void SetToolBar(bool value, TBarSide side = TBarSide::Bottom);
    // Scroll bars under and right of the view; each pans the view and starts in the middle.
    void SetScrollBars(bool value);
    const TViewFrame& Frame() const { return FFrame; }
    QToolButton* Button(TViewPortButtons b) const { return FButtons[b]; }
    QWidget* ButtonPanel() const { return FPanel; }
    // Null until scroll bars are first switched on.
    QScrollBar* HScrollBar() const { return FHScrollBar; }
    QScrollBar* VScrollBar() const { return FVScrollBar; }
    QMenu* ToolbarMenu() const { return FPopup; }
    QMenu* ProjectionMenu() const { return FProjectionMenu; }
    QMenu* RenderModeMenu() const { return FRenderMenu; }
    QMenu* OrientationMenu() const { return FOrientationMenu; }
    void ShowPopupMenu();

    // What the view reports to its owner.
    const TViewHandlers& Handlers() const { return FHandlers; }

private:
    friend class TViewGLArea;
    friend class TViewPortFactory;
    friend void DrawFirstFramesInTurns(QWidget* viewsParent, const std::vector<IView*>& views);
    void BuildButtonBar();
    void UpdateButtons();
    // Places the view area, the bar, its buttons and the scroll bars in the window.
    void LayoutFrame();
    void ScrollBarAction(bool horizontal, TScrollCode code);
    void resizeEvent(QResizeEvent* e) override;
    void InitGL();
    void ResizeGL();
    void PaintGL();
    std::int32_t ClientY(double y) const;
    void closeEvent(QCloseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;

    TViewKind FKind;
    std::int32_t FIndex;
    std::string FFileName;
    std::int32_t FFileId = -1;
    bool FIsVisible = false;
    TViewHandlers FHandlers;
    TViewCamera FCamera;
    OpenGLApi FGL;
    TViewRenderer FRenderer{FCamera, FGL};
    TViewExporter FExporter{FRenderer, FGL};
    TViewGLArea* FArea = nullptr;
    QWidget* FPanel = nullptr;
    QWidget* FScrollPanel = nullptr;
    QScrollBar *FHScrollBar = nullptr, *FVScrollBar = nullptr;
    std::int32_t FHScrollTag = ScrollStart, FVScrollTag = ScrollStart;
    TViewFrame FFrame;
    std::array<QToolButton*, 10> FButtons{};
    QMenu *FProjectionMenu = nullptr, *FRenderMenu = nullptr, *FOrientationMenu = nullptr, *FPopup = nullptr;
    TVPButtonsSet FVPButtons;
    std::optional<TViewButtonLayout> FButtonLayout;
    // The image of the bar's image list in use (the layout's own, else the engine's).
    QIcon Image(int index) const;
    void ApplyImages();
    // What the next paintGL draws: nothing (the area's framebuffer keeps the last frame), the
    // dynamic frame or a full frame.
    bool FFullPending = true, FDynamicPending = false;
    bool FInPaint = false;
    bool FContentsHeld = false;
    std::uint64_t FFullFrames = 0;
    // The warm-up a size with the updates held starts and the full frames wait for (the factory's).
    std::shared_ptr<TViewWarmUpOnce> FWarmUp;
    // The GL interface that was current before MakeCurrent; set while made current.
    GLApi* FOuterGL = nullptr;
    bool FMadeCurrent = false;
};

}  // namespace cvp
