#pragma once
// The rendering of a view through our OpenGL interface: the full frame (shaded, wireframe,
// hidden-line and silhouette passes), the frame store that lets rubber-band elements be drawn
// over the last frame, the export pass, the background gradient, the overlays (model axes,
// grid, navigation cube, pivot tripod, frame-rate text), fence and local-origin markers, clip
// planes, and picking in GL selection mode (region pick, navigation cube). The caller makes the
// view's context current; the renderer loads the camera's matrices itself.
#include "engine/foundation/Types3D.h"
#include "engine/views/ViewCamera.h"
#include "platform/gl/GLApi.h"
#include "platform/gl/GLBatch.h"

#include <cstdint>
#include <functional>
#include <string>

namespace cvp {

// Draws the content of a view with the view's options; answers the element and triangle counts.
using TViewDrawProcedure = std::function<TViewInfo(TViewOptions& vo)>;

// The parts of a hit record of the selection pass, read by their counts (bounds-checked).
// A record of an element carries two names, the upper and the lower half of its reference.
TSelectionBuffer ParseSelectionHits(const GLuint* buffer, std::size_t size, GLint hits, std::int32_t maxCount,
                                    bool nearest);

// Free video memory in kilobytes through the memory-information extensions the context offers: the
// first value of the ATI free-memory query (total 0), else the NVX current and total available
// memory; -1 (total 0) with neither.
std::int32_t QueryGPUFreeMemory(GLApi& gl, bool atiMeminfo, bool nvxMemoryInfo, std::int32_t& total);

class TViewRenderer {
public:
    TViewRenderer(TViewCamera& camera, GLApi& gl);
    TViewRenderer(const TViewRenderer&) = delete;
    TViewRenderer& operator=(const TViewRenderer&) = delete;

    TViewCamera& Camera() { return FCam; }
    GLApi& GL() { return FGL; }

    TViewDrawProcedure ViewDrawProcedure;
    std::function<void()> ViewDynamicPaint;
    // The framebuffer the view draws to (a Qt widget's own); 0 for the window's.
    std::function<GLuint()> DefaultFramebuffer;
    // The frame is complete (the window presents it).
    std::function<void()> OnSwap;
    // Once a second while the frame rate is shown: the text for the window caption.
    std::function<void(const std::string& text)> OnFrameRate;

    // Samples of the view's own multisampled target (0: none): the frames draw into it and each
    // complete frame is resolved into DefaultFramebuffer, which then needs no samples of its own.
    // A frame's background alone (PaintBackground) goes to DefaultFramebuffer directly.
    std::int32_t Samples = 0;
    // Device pixels per client pixel of the view's framebuffer (above 1 on a high-density screen).
    // The camera counts client pixels; the framebuffer, its viewport and its pixels are device pixels.
    double PixelRatio = 1;

    TViewInfo vi;
    std::int32_t frameCount = 0;
    std::uint32_t lastCount = 0;
    double fpsv = 0;

    // With the context current (a new one: what a context before held is forgotten): light,
    // hints, the frame store's availability, the font lists.
    void Init();
    // Frees the frame store, the multisampled target and the font lists (context current).
    void Release();
    // The multisampled target rebuilt for the client area when its size changed, the frame store
    // for the viewport, the GL viewport set.
    void Resize();
    bool FrameStoreReady() const { return FFbo != 0; }
    // The camera's viewport in device pixels, and the GL viewport set to it.
    TViewport DeviceViewport() const;
    void SetViewport();
    // A client length in device pixels.
    std::int32_t Device(double v) const;
    // The samples a pixel of the framebuffer the view's frames draw into holds (0: not
    // multisampled); context current.
    std::int32_t FramebufferSamples();

    void LoadMatrices();
    void SetupLighting();
    void Paint();
    // What the first resolve of the multisampled target needs, made ahead (a driver may build its
    // resolve program at the first resolve in a context): a pixel of it resolved into a scratch
    // framebuffer, nothing shown changed. Context current.
    void PrepareResolve();
    // The background alone (colour or gradient) where a full frame draws it, nothing over it; no
    // frame is counted, stored or told complete (OnSwap).
    void PaintBackground();
    // The state Paint draws the contents under: the context's (current) with what Paint sets.
    TGLFrameState ContentsFrameState();
    void DynamicPaint();
    void PaintForExport(bool graphicsMode, bool imageMode, bool useBackground, bool drawBoundary);
    void DrawGradient();
    void DrawOverlays();
    void DrawGrid();
    void DrawFence(const TFence& F, GLushort LinePattern, std::uint8_t linewidth);
    void DrawLOrigin(const TVector3D& lo_position);
    void DrawNaviCube(bool selecting);
    // The six planes (inside: a*x + b*y + c*z + d >= 0) as clip planes 0..5, or all off.
    void SetClipping(const TFrustumVolume& planes, bool on);

    TSelectionBuffer SelectRegion(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t maxCount,
                                  bool constructionMode, bool nearest);
    TSelectionBuffer MultiSelect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t maxCount,
                                 bool constructionMode);
    TSelectionBuffer SimpleSelect(std::int32_t x, std::int32_t y, bool constructionMode);
    void PickNaviCube(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    // Window depth 0..1 at a client pixel; a multisampled framebuffer is read through a
    // single-sample copy of its depth.
    bool ReadDepth(std::int32_t x, std::int32_t y, float& depth);

    // The text lists of the frame-rate text, a glyph per character code 0..254.
    GLuint FontListBase() const { return FFontBase; }

private:
    GLuint Default() const { return DefaultFramebuffer ? DefaultFramebuffer() : 0; }
    GLenum DefaultBuffer() const { return Default() == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0; }
    // The framebuffer the frames draw into: the multisampled target, else DefaultFramebuffer.
    GLuint Target() const { return FTargetFbo != 0 ? FTargetFbo : Default(); }
    GLenum TargetBuffer() const { return FTargetFbo != 0 ? GL_COLOR_ATTACHMENT0 : DefaultBuffer(); }
    // Binds the target for drawing and reading.
    void BindTarget();
    // The target's colours resolved into DefaultFramebuffer, which is bound then.
    void Resolve();
    // The multisampled target of w x h device pixels, cleared; false (none) when it cannot be made.
    bool MakeTarget(std::int32_t w, std::int32_t h);
    void ReleaseTarget();
    TViewInfo CallDraw();
    // The clear colour and depth set and the model-view matrix chosen; with draw the frame
    // cleared to them and the gradient drawn when shown.
    void Background(bool draw);
    void StoreFrame();
    void RestoreFrame();
    void Swap();
    // Projection for a pick around (x, y): the pick window times the view's projection.
    void BeginPick(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    void DrawFrameRate();
    void BuildFont();
    // The single-sample depth target of w x h device pixels that multisampled depth is resolved into.
    bool DepthResolveTarget(std::int32_t w, std::int32_t h);
    void ReleaseDepthResolve();

    TViewCamera& FCam;
    GLApi& FGL;
    GLuint FFbo = 0, FRbo = 0;
    std::int32_t FStoreW = 0, FStoreH = 0;
    GLuint FTargetFbo = 0, FTargetColor = 0, FTargetDepth = 0;
    std::int32_t FTargetW = 0, FTargetH = 0;
    GLuint FDepthFbo = 0, FDepthRbo = 0;
    std::int32_t FDepthW = 0, FDepthH = 0;
    GLuint FFontBase = 0;
};

}  // namespace cvp
