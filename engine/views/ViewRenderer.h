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

    TViewInfo vi;
    std::int32_t frameCount = 0;
    std::uint32_t lastCount = 0;
    double fpsv = 0;

    // With the context current: light, hints, the frame store's availability, the font lists.
    void Init();
    // Frees the frame store and the font lists (context current).
    void Release();
    // The frame store rebuilt for the viewport, the GL viewport set.
    void Resize();
    bool FrameStoreReady() const { return FFbo != 0; }

    void LoadMatrices();
    void SetupLighting();
    void Paint();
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
    // Window depth 0..1 at a client pixel.
    bool ReadDepth(std::int32_t x, std::int32_t y, float& depth);

    // The text lists of the frame-rate text, a glyph per character code 0..254.
    GLuint FontListBase() const { return FFontBase; }

private:
    GLuint Default() const { return DefaultFramebuffer ? DefaultFramebuffer() : 0; }
    GLenum DefaultBuffer() const { return Default() == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0; }
    TViewInfo CallDraw();
    void StoreFrame();
    void RestoreFrame();
    void Swap();
    // Projection for a pick around (x, y): the pick window times the view's projection.
    void BeginPick(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    void DrawFrameRate();
    void BuildFont();

    TViewCamera& FCam;
    GLApi& FGL;
    GLuint FFbo = 0, FRbo = 0;
    std::int32_t FStoreW = 0, FStoreH = 0;
    GLuint FFontBase = 0;
};

}  // namespace cvp
