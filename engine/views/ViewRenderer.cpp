/*
 * Draws a view with fixed-function OpenGL and picks in it by replaying the same drawing in GL's
 * selection mode. Paint loads the camera's matrices, has the caller's draw procedure emit the
 * content, adds the overlays, keeps a copy of the frame and resolves the multisampled target into
 * the default framebuffer before OnSwap. DynamicPaint starts from that copy, so moving content
 * needs no full redraw. The selection methods narrow the camera's projection for one pass and then
 * put it back. The context must be current for all GL work, with Init first and Resize after each
 * change of size.
 */
#include "engine/views/ViewRenderer.h"

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/IntersectMath.h"
#include "platform/FormatFloat.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace cvp {
namespace {

// Selection depths are unsigned 32-bit integers; dividing by this brings them into 0 to 1, so
// 2147483648 reads as 0.5.
constexpr double TwoTo32 = 4294967296.0;
// Background channels not above this count as black.
constexpr double BlackChannel = AngleTolerance;
// Grid rows and columns drawn at most (a grid plane seen at a grazing angle in perspective).
constexpr double MaxGridLines = 4000;
// The pixel square the navigation cube is picked in.
constexpr std::int32_t NaviPickBuffer = 32;

// Stretches a w by h window centred on (x, y), with y from the bottom, over the whole clip volume,
// so that only what falls in it survives clipping. In a viewport 800 wide, x = 200 and w = 8 give
// scale 100 and shift 50, which take the point's normalised -0.5 to 0. w and h must not be zero;
// the callers keep them at 1 or more.
TMatrix4x4D PickMatrix(double x, double y, double w, double h, const TViewport& vp) {
    TMatrix4x4D m = IdentityMatrix;
    m[0] = vp[2] / w;
    m[5] = vp[3] / h;
    m[12] = (vp[2] - 2 * (x - vp[0])) / w;
    m[13] = (vp[3] - 2 * (y - vp[1])) / h;
    return m;
}

// 5 x 7 glyphs of the frame-rate text, rows from the top, bit 4 the leftmost column.
struct TGlyph {
    char Code;
    std::uint8_t Rows[7];
};
// A character without an entry, such as the space, gets an empty bitmap in BuildFont but still
// moves the text position on.
constexpr TGlyph Glyphs[] = {
    {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},    {'2', {14, 17, 1, 2, 4, 8, 31}},
    {'3', {31, 2, 4, 2, 1, 17, 14}},     {'4', {2, 6, 10, 18, 31, 2, 2}},   {'5', {31, 16, 30, 1, 1, 17, 14}},
    {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},     {'8', {14, 17, 17, 14, 17, 17, 14}},
    {'9', {14, 17, 17, 15, 1, 2, 12}},   {'.', {0, 0, 0, 0, 0, 12, 12}},    {',', {0, 0, 0, 0, 12, 4, 8}},
    {':', {0, 12, 12, 0, 12, 12, 0}},    {'-', {0, 0, 0, 31, 0, 0, 0}},     {'F', {31, 16, 16, 30, 16, 16, 16}},
    {'P', {30, 17, 17, 30, 16, 16, 16}}, {'S', {15, 16, 16, 14, 1, 1, 30}},
};

// Clears the error flags raised before (one per kind of error).
void ClearErrors(GLApi& gl) {
    // The count is bounded so that a context that keeps reporting an error cannot hold the loop
    // forever.
    for (int n = 0; n < 16; ++n)
        if (gl.GetError() == GL_NO_ERROR) return;
}

// The cut to 32 bits wraps after about 49.7 days; unsigned subtraction of two readings stays right
// across one wrap.
std::uint32_t SteadyTicks() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

// Walks the records GL writes in selection mode: name count, smallest depth, largest depth, then
// the names. Records with exactly two names are taken, the names being the upper and lower half of
// an element's address; others are stepped over. With nearest the result has at most one element,
// otherwise up to maxCount in the order drawn. A negative hit count, which means overflow, gives
// an empty result.
TSelectionBuffer ParseSelectionHits(const GLuint* buffer, std::size_t size, GLint hits, std::int32_t maxCount,
                                    bool nearest) {
    TSelectionBuffer result;
    if (hits <= 0 || maxCount <= 0) return result;
    std::size_t pos = 0;
    const std::int32_t limit = std::min<std::int32_t>(hits, maxCount);
    bool haveNearest = false;
    TSelElement best;
    std::uint32_t bestDepth = 0;
    for (std::int32_t r = 0; r < limit; ++r) {
        if (pos + 3 > size) break;
        const GLuint count = buffer[pos];
        const GLuint minDepth = buffer[pos + 1];
        // The check above guarantees that size - pos - 3 cannot wrap below zero. A record running
        // past the buffer ends the walk, keeping what was read so far.
        if (count > size - pos - 3) break;
        if (count == 2) {
            // An upper half of 1 and a lower half of 16 make the address 4294967312.
            const std::uint64_t upper = buffer[pos + 3], lower = buffer[pos + 4];
            TSelElement e;
            e.EAddr = static_cast<std::uintptr_t>((upper << 32) | lower);
            e.EDepth = static_cast<float>(minDepth / TwoTo32);
            if (!nearest) {
                result.push_back(e);
            } else if (!haveNearest || (minDepth < bestDepth && minDepth != 0)) {
                // The first usable record is taken whatever its depth; a later one replaces it
                // only when strictly nearer and not at depth 0, so equal depths keep the element
                // drawn first.
                best = e;
                bestDepth = minDepth;
                haveNearest = true;
            }
        }
        pos += 3 + count;
    }
    if (nearest && haveNearest) result.push_back(best);
    return result;
}

// Gives the free video memory in kilobytes as the driver reports it, or -1 when neither extension
// is there. The ATI query is preferred when both are; total then stays 0, as that query has no
// such figure.
std::int32_t QueryGPUFreeMemory(GLApi& gl, bool atiMeminfo, bool nvxMemoryInfo, std::int32_t& total) {
    constexpr GLenum VboFreeMemoryAti = 0x87FB, TotalAvailableNvx = 0x9048, CurrentAvailableNvx = 0x9049;
    total = 0;
    if (atiMeminfo) {
        // The ATI query writes four integers, so the array must hold four; the first is the pool's
        // free memory.
        GLint v[4] = {};
        gl.GetIntegerv(VboFreeMemoryAti, v);
        return v[0];
    }
    if (!nvxMemoryInfo) return -1;
    GLint t = 0, c = 0;
    gl.GetIntegerv(TotalAvailableNvx, &t);
    gl.GetIntegerv(CurrentAvailableNvx, &c);
    total = t;
    return c;
}

// Makes no GL call, so a renderer can be built before its context exists. The clock starts here so
// that the first frame rate has a start time.
TViewRenderer::TViewRenderer(TViewCamera& camera, GLApi& gl) : FCam(camera), FGL(gl) { lastCount = SteadyTicks(); }

void TViewRenderer::Init() {
    GLScope scope(FGL);
    // Stays false until Resize has made a complete store for the frame.
    FCam.FViewOptions.FBO_Enabled = false;
    FCam.FViewOptions.VBO_Enabled = true;
    // The target's names were a context's before this one.
    FTargetFbo = FTargetColor = FTargetDepth = 0;
    FTargetW = FTargetH = 0;
    FGL.DrawBuffer(DefaultBuffer());
    FGL.ClearColor(FCam.FoneColor.x, FCam.FoneColor.y, FCam.FoneColor.z, FCam.FoneColor.w);
    FGL.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    FGL.Enable(GL_POINT_SMOOTH);
    FGL.Hint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    SetupLighting();
    BuildFont();
    FCam.SetDepth({0, 0, 0});
    frameCount = 0;
}

// Makes one display list per byte code, so that CallLists with the font's base can draw a string
// directly from its bytes. A base of 0 means that no lists could be made, and the text is then
// left out.
void TViewRenderer::BuildFont() {
    if (FFontBase == 0) FFontBase = FGL.GenLists(255);
    if (FFontBase == 0) return;
    // Each glyph row is one byte; with the default alignment of 4, GL would step four bytes a row
    // and read past the seven-byte array.
    FGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (GLuint code = 0; code < 255; ++code) {
        // GL wants rows from the bottom with the leftmost pixel in bit 7, the table has them from
        // the top with it in bit 4. Hence the reversed index and the shift by 3, which turns 16
        // into 128.
        std::uint8_t bits[7] = {};
        for (const TGlyph& g : Glyphs)
            if (static_cast<unsigned char>(g.Code) == code)
                for (int r = 0; r < 7; ++r) bits[r] = static_cast<std::uint8_t>(g.Rows[6 - r] << 3);
        FGL.NewList(FFontBase + code, GL_COMPILE);
        // Advancing 6 pixels for a glyph 5 wide leaves one empty column between characters.
        FGL.Bitmap(5, 7, 0, 0, 6, 0, bits);
        FGL.EndList();
    }
}

// Must run while the context that made the objects is current. Names are zeroed after deletion, so
// a second call deletes nothing.
void TViewRenderer::Release() {
    GLScope scope(FGL);
    ReleaseDepthResolve();
    ReleaseTarget();
    if (FFbo != 0) FGL.DeleteFramebuffers(1, &FFbo);
    if (FRbo != 0) FGL.DeleteRenderbuffers(1, &FRbo);
    FFbo = FRbo = 0;
    FCam.FViewOptions.FBO_Enabled = false;
    if (FFontBase != 0) FGL.DeleteLists(FFontBase, 255);
    FFontBase = 0;
}

// From logical to device pixels, rounding halves away from zero: 3 at a ratio of 1.5 is 4.5 and
// becomes 5.
std::int32_t TViewRenderer::Device(double v) const { return static_cast<std::int32_t>(std::lround(v * PixelRatio)); }

TViewport TViewRenderer::DeviceViewport() const {
    const TViewport& v = FCam.FViewport;
    return {Device(v[0]), Device(v[1]), Device(v[2]), Device(v[3])};
}

// Asks the framebuffer the frame is drawn in, not the one it is shown from; 0 means
// single-sampled. It leaves the default framebuffer bound, so a caller that needs another must
// bind it afterwards.
std::int32_t TViewRenderer::FramebufferSamples() {
    GLint samples = 0;
    FGL.BindFramebuffer(GL_FRAMEBUFFER, Target());
    FGL.GetIntegerv(GL_SAMPLES, &samples);
    FGL.BindFramebuffer(GL_FRAMEBUFFER, Default());
    return samples;
}

// Makes the multisampled framebuffer that frames are drawn in. On failure everything is deleted
// and the names are 0 again, which Resolve takes as drawing straight into the default framebuffer.
// The default framebuffer is bound again either way.
bool TViewRenderer::MakeTarget(std::int32_t w, std::int32_t h) {
    FGL.GenFramebuffers(1, &FTargetFbo);
    FGL.GenRenderbuffers(1, &FTargetColor);
    FGL.GenRenderbuffers(1, &FTargetDepth);
    FGL.BindFramebuffer(GL_FRAMEBUFFER, FTargetFbo);
    FGL.BindRenderbuffer(GL_RENDERBUFFER, FTargetColor);
    FGL.RenderbufferStorageMultisample(GL_RENDERBUFFER, Samples, GL_RGBA8, w, h);
    FGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, FTargetColor);
    FGL.BindRenderbuffer(GL_RENDERBUFFER, FTargetDepth);
    // Colour and depth need the same number of samples, or the framebuffer is incomplete.
    FGL.RenderbufferStorageMultisample(GL_RENDERBUFFER, Samples, GL_DEPTH24_STENCIL8, w, h);
    FGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, FTargetDepth);
    FGL.BindRenderbuffer(GL_RENDERBUFFER, 0);
    // Without a name the status would be that of framebuffer 0, so the name is tested first.
    const bool complete = FTargetFbo != 0 && FGL.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        // Read before its first frame (a depth under the pointer), it holds an empty one.
        FGL.DrawBuffer(GL_COLOR_ATTACHMENT0);
        const TVector4F& bg = FCam.FoneColor;
        FGL.ClearColor(bg.x, bg.y, bg.z, bg.w);
        FGL.ClearDepth(1.0);
        FGL.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    // Done before ReleaseTarget can delete the target: deleting a bound framebuffer binds 0, which
    // need not be the view's default one.
    FGL.BindFramebuffer(GL_FRAMEBUFFER, Default());
    FGL.DrawBuffer(DefaultBuffer());
    if (!complete) {
        ReleaseTarget();
        return false;
    }
    FTargetW = w;
    FTargetH = h;
    return true;
}

void TViewRenderer::ReleaseTarget() {
    if (FTargetFbo != 0) FGL.DeleteFramebuffers(1, &FTargetFbo);
    if (FTargetColor != 0) FGL.DeleteRenderbuffers(1, &FTargetColor);
    if (FTargetDepth != 0) FGL.DeleteRenderbuffers(1, &FTargetDepth);
    FTargetFbo = FTargetColor = FTargetDepth = 0;
    FTargetW = FTargetH = 0;
}

// The draw and read buffers belong to the framebuffer bound at the time, so they are set after
// binding.
void TViewRenderer::BindTarget() {
    FGL.BindFramebuffer(GL_FRAMEBUFFER, Target());
    FGL.DrawBuffer(TargetBuffer());
    FGL.ReadBuffer(TargetBuffer());
}

// Averages the samples into the default framebuffer and leaves that one bound. Only colour is
// copied; the depth stays in the target, where ReadDepth looks for it. Without a target the frame
// is already in place.
void TViewRenderer::Resolve() {
    if (FTargetFbo == 0) return;
    FGL.BindFramebuffer(GL_READ_FRAMEBUFFER, FTargetFbo);
    FGL.ReadBuffer(GL_COLOR_ATTACHMENT0);
    FGL.BindFramebuffer(GL_DRAW_FRAMEBUFFER, Default());
    FGL.DrawBuffer(DefaultBuffer());
    // A resolving blit cannot scale, so both rectangles are the same.
    FGL.BlitFramebuffer(0, 0, FTargetW, FTargetH, 0, 0, FTargetW, FTargetH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    FGL.BindFramebuffer(GL_FRAMEBUFFER, Default());
    FGL.ReadBuffer(DefaultBuffer());
}

void TViewRenderer::SetViewport() {
    const TViewport v = DeviceViewport();
    FGL.Viewport(v[0], v[1], v[2], v[3]);
}

// Does a one-pixel resolve into a temporary framebuffer and waits for it, so that any first-use
// cost the driver has for such a blit falls here and not in a frame. Nothing visible changes.
void TViewRenderer::PrepareResolve() {
    if (FTargetFbo == 0) return;
    GLScope scope(FGL);
    GLuint fbo = 0, color = 0;
    FGL.GenFramebuffers(1, &fbo);
    FGL.GenRenderbuffers(1, &color);
    FGL.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    FGL.BindRenderbuffer(GL_RENDERBUFFER, color);
    FGL.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1, 1);
    FGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    FGL.BindRenderbuffer(GL_RENDERBUFFER, 0);
    if (FGL.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        // This changes only the read side; the temporary framebuffer stays bound for drawing and
        // receives the pixel.
        FGL.BindFramebuffer(GL_READ_FRAMEBUFFER, FTargetFbo);
        FGL.ReadBuffer(GL_COLOR_ATTACHMENT0);
        FGL.DrawBuffer(GL_COLOR_ATTACHMENT0);
        FGL.BlitFramebuffer(0, 0, 1, 1, 0, 0, 1, 1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        FGL.Finish();
    }
    FGL.BindFramebuffer(GL_FRAMEBUFFER, Default());
    FGL.DrawBuffer(DefaultBuffer());
    FGL.ReadBuffer(DefaultBuffer());
    FGL.DeleteFramebuffers(1, &fbo);
    FGL.DeleteRenderbuffers(1, &color);
}

// Rebuilds what depends on the size: the drawing target, which covers the client area, and the
// store for the finished frame, which covers the viewport. The target comes first because the
// store copies its sample count. The target is kept when its size is unchanged, the store is made
// anew on each call.
void TViewRenderer::Resize() {
    GLScope scope(FGL);
    ReleaseDepthResolve();
    // The target covers the client area, as the framebuffer it is resolved into.
    const std::int32_t cw = Device(FCam.ClientWidth), ch = Device(FCam.ClientHeight);
    // Without samples or without an area there is no target, and frames go straight into the
    // default framebuffer.
    if (Samples <= 0 || cw <= 0 || ch <= 0) {
        ReleaseTarget();
    } else if (FTargetFbo == 0 || FTargetW != cw || FTargetH != ch) {
        ReleaseTarget();
        MakeTarget(cw, ch);
    }
    const TViewport dv = DeviceViewport();
    const std::int32_t w = dv[2], h = dv[3];
    if (FFbo != 0) FGL.DeleteFramebuffers(1, &FFbo);
    if (FRbo != 0) FGL.DeleteRenderbuffers(1, &FRbo);
    FFbo = FRbo = 0;
    FCam.FViewOptions.FBO_Enabled = false;
    if (w > 0 && h > 0) {
        // The store has the samples of the view's framebuffer: a blit into a multisampled
        // framebuffer must come from one with as many samples and of the same size.
        const std::int32_t samples = FramebufferSamples();
        FGL.GenFramebuffers(1, &FFbo);
        FGL.GenRenderbuffers(1, &FRbo);
        FGL.BindFramebuffer(GL_FRAMEBUFFER, FFbo);
        FGL.BindRenderbuffer(GL_RENDERBUFFER, FRbo);
        if (samples > 0)
            FGL.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        else
            FGL.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        FGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, FRbo);
        const bool complete = FFbo != 0 && FGL.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        FGL.BindRenderbuffer(GL_RENDERBUFFER, 0);
        FGL.BindFramebuffer(GL_FRAMEBUFFER, Default());
        // Without a store the view still works: StoreFrame does nothing and DynamicPaint paints
        // the full frame instead.
        if (!complete) {
            if (FFbo != 0) FGL.DeleteFramebuffers(1, &FFbo);
            if (FRbo != 0) FGL.DeleteRenderbuffers(1, &FRbo);
            FFbo = FRbo = 0;
        }
        FStoreW = w;
        FStoreH = h;
        FCam.FViewOptions.FBO_Enabled = FFbo != 0;
    }
    SetViewport();
}

// Leaves the model-view matrix current, as the drawing code that pushes and pops expects. During a
// pick the projection loaded here is the narrowed one from BeginPick.
void TViewRenderer::LoadMatrices() {
    FGL.MatrixMode(GL_PROJECTION);
    FGL.LoadMatrixd(FCam.FProjMatrix.data());
    FGL.MatrixMode(GL_MODELVIEW);
    FGL.LoadMatrixd(FCam.FModelViewMatrix.data());
}

// The material and light calls pass the address of x, so the four floats of a colour must lie next
// to each other.
void TViewRenderer::SetupLighting() {
    const TGLMaterial& f = FCam.FFrontMat;
    const TGLMaterial& b = FCam.FBackMat;
    FGL.Materialf(GL_FRONT, GL_SHININESS, 64);
    FGL.Materialfv(GL_FRONT, GL_SPECULAR, &f.Specular.x);
    FGL.Materialfv(GL_FRONT, GL_AMBIENT, &f.Ambient.x);
    FGL.Materialfv(GL_BACK, GL_SPECULAR, &b.Specular.x);
    FGL.Materialfv(GL_BACK, GL_AMBIENT, &b.Ambient.x);
    // Element colours set the diffuse material.
    FGL.Enable(GL_COLOR_MATERIAL);
    FGL.Enable(GL_LIGHTING);
    // Without two-sided lighting the back material set above would have no effect.
    FGL.LightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    const TGLLight& l = FCam.FLight;
    if (l.Enabled) {
        FGL.Enable(GL_LIGHT0);
        FGL.Lightfv(GL_LIGHT0, GL_AMBIENT, &l.Material.Ambient.x);
        FGL.Lightfv(GL_LIGHT0, GL_DIFFUSE, &l.Material.Diffuse.x);
        FGL.Lightfv(GL_LIGHT0, GL_SPECULAR, &l.Material.Specular.x);
    } else {
        FGL.Disable(GL_LIGHT0);
    }
}

// Keeps the draw procedure's last result in vi. Without a procedure the view is empty and vi keeps
// its old value.
TViewInfo TViewRenderer::CallDraw() {
    if (!ViewDrawProcedure) return {};
    vi = ViewDrawProcedure(FCam.FViewOptions);
    return vi;
}

// Draws a full frame, or replays the content for a selection pass when SelectionMode or
// ConstructionMode is set. A selection pass clears nothing, draws no overlays, and neither stores
// nor swaps. Hidden-line and silhouette views, as long as Mode is off, take several passes over
// the content; every other view takes one.
void TViewRenderer::Paint() {
    GLScope scope(FGL);
    TViewOptions& o = FCam.FViewOptions;
    const bool picking = o.SelectionMode || o.ConstructionMode;
    // A selection pass draws no pixels.
    if (!picking) BindTarget();
    SetViewport();
    LoadMatrices();
    if ((o.HiddenLines || o.Silhouette) && !o.Mode) {
        // A selection pass draws no pixels; the frame shown is kept.
        if (!picking) FGL.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        FGL.MatrixMode(GL_MODELVIEW);
        FGL.Enable(GL_DEPTH_TEST);
        FGL.DepthFunc(GL_LEQUAL);
        FGL.Disable(GL_MULTISAMPLE);
        FGL.Disable(GL_LIGHTING);
        if (picking) {
            CallDraw();
            return;
        }
        // The first pass draws the surfaces to fill the depth buffer. The offset pushes them back
        // slightly, so that edges lying on them pass the depth test later.
        o.Mode = true;
        FGL.Enable(GL_POLYGON_OFFSET_FILL);
        FGL.PolygonOffset(1.0f, 1.0f);
        CallDraw();
        // Drops the colours of the first pass but keeps its depth. The gradient has to follow this
        // clear; it runs without the depth test and so leaves the depth alone.
        FGL.Clear(GL_COLOR_BUFFER_BIT);
        if (FCam.ShowGradient) DrawGradient();
        FGL.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        // Mode was false on entering this branch, so this also puts the option back.
        o.Mode = false;
        FGL.DepthFunc(GL_LEQUAL);
        FGL.Disable(GL_MULTISAMPLE);
        FGL.Disable(GL_LIGHTING);
        o.LineWidthScaleFactor = o.HiddenLines ? 2.0f : 1.0f;
        FGL.Disable(GL_LINE_STIPPLE);
        CallDraw();
        if (o.HiddenLines) {
            // With the test reversed, only lines behind a surface pass. They are drawn dashed at
            // half the width of the visible ones.
            FGL.DepthFunc(GL_GREATER);
            o.LineWidthScaleFactor = 1.0f;
            FGL.Enable(GL_LINE_STIPPLE);
            FGL.LineStipple(2, 0xEEEE);
            CallDraw();
            FGL.Disable(GL_POLYGON_OFFSET_FILL);
            FGL.DepthFunc(GL_LESS);
            FGL.Disable(GL_LINE_STIPPLE);
        }
        DrawOverlays();
        StoreFrame();
        Swap();
        return;
    }
    Background(!picking);
    FGL.Enable(GL_DEPTH_TEST);
    FGL.DepthFunc(GL_LEQUAL);
    if (o.Multisampling)
        FGL.Enable(GL_MULTISAMPLE);
    else
        FGL.Disable(GL_MULTISAMPLE);
    if (o.Mode) {
        FGL.Enable(GL_LIGHTING);
    } else {
        FGL.Disable(GL_LIGHTING);
        o.LineWidthScaleFactor = 1.0f;
        FGL.Disable(GL_LINE_STIPPLE);
    }
    CallDraw();
    if (picking) return;
    DrawOverlays();
    // The overlays are already in the stored copy, so DynamicPaint need not draw them again. The
    // copy is taken before the swap, after which a back buffer's content is undefined.
    StoreFrame();
    Swap();
}

// With draw false it sets just the clear values, so a selection pass keeps the picture and its
// depth.
void TViewRenderer::Background(bool draw) {
    const TVector4F& bg = FCam.FoneColor;
    FGL.ClearColor(bg.x, bg.y, bg.z, bg.w);
    FGL.ClearDepth(1.0);
    if (draw) FGL.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    FGL.MatrixMode(GL_MODELVIEW);
    if (draw) {
        FGL.Disable(GL_LIGHTING);
        if (FCam.ShowGradient) DrawGradient();
    }
}

// Works on the default framebuffer directly, past the multisampled target, and does not swap.
void TViewRenderer::PaintBackground() {
    GLScope scope(FGL);
    FGL.BindFramebuffer(GL_FRAMEBUFFER, Default());
    FGL.DrawBuffer(DefaultBuffer());
    SetViewport();
    Background(true);
}

// Reads GL's state and then replaces the parts Paint sets for the content: lighting follows Mode,
// stippling is off without it, and the model-view matrix is the camera's.
TGLFrameState TViewRenderer::ContentsFrameState() {
    GLScope scope(FGL);
    TGLFrameState f = TGLFrameState::Read(FGL);
    const TViewOptions& o = FCam.FViewOptions;
    f.Lighting = o.Mode;
    if (!o.Mode) f.LineStipple = false;
    std::copy(FCam.FModelViewMatrix.m, FCam.FModelViewMatrix.m + 16, f.ModelView.begin());
    return f;
}

// Copies the viewport's part of the frame to the origin of the store, colour only. It ends with
// the target bound, but leaves the viewport at the origin for Swap to set again.
void TViewRenderer::StoreFrame() {
    if (FFbo == 0) return;
    const TViewport v = DeviceViewport();
    FGL.BindFramebuffer(GL_READ_FRAMEBUFFER, Target());
    FGL.ReadBuffer(TargetBuffer());
    FGL.Viewport(0, 0, v[2], v[3]);
    FGL.BindFramebuffer(GL_DRAW_FRAMEBUFFER, FFbo);
    FGL.DrawBuffer(GL_COLOR_ATTACHMENT0);
    FGL.BlitFramebuffer(v[0], v[1], v[0] + v[2], v[1] + v[3], 0, 0, v[2], v[3], GL_COLOR_BUFFER_BIT, GL_NEAREST);
    BindTarget();
}

// The reverse copy of StoreFrame. Depth is cleared and not restored, so what is drawn next is not
// hidden by the model. It needs a store of the viewport's size, which DynamicPaint checks, and
// leaves the viewport for the caller to set.
void TViewRenderer::RestoreFrame() {
    const TViewport v = DeviceViewport();
    BindTarget();
    FGL.Viewport(0, 0, v[2], v[3]);
    FGL.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    FGL.BindFramebuffer(GL_READ_FRAMEBUFFER, FFbo);
    FGL.ReadBuffer(GL_COLOR_ATTACHMENT0);
    FGL.BindFramebuffer(GL_DRAW_FRAMEBUFFER, Target());
    FGL.DrawBuffer(TargetBuffer());
    FGL.BlitFramebuffer(0, 0, v[2], v[3], v[0], v[1], v[0] + v[2], v[1] + v[3], GL_COLOR_BUFFER_BIT, GL_NEAREST);
    BindTarget();
}

// Resolves first, so that the callback finds the finished frame in the default framebuffer.
void TViewRenderer::Swap() {
    Resolve();
    SetViewport();
    if (OnSwap) OnSwap();
}

// Draws the moving content over the last full frame and shows the result. Restoring the copy each
// time removes what the previous call drew without running the draw procedure.
void TViewRenderer::DynamicPaint() {
    GLScope scope(FGL);
    const TViewport dv = DeviceViewport();
    if (FFbo == 0 || FStoreW != dv[2] || FStoreH != dv[3]) {
        // No stored frame of this size: the full frame stands in for it.
        const auto swap = std::move(OnSwap);
        // With the callback taken away, Paint cannot show the frame before the moving content is
        // on it.
        OnSwap = nullptr;
        Paint();
        OnSwap = swap;
        // The swap inside Paint leaves the default framebuffer bound when there is a target, and
        // further drawing belongs in the target.
        BindTarget();
    } else {
        RestoreFrame();
    }
    SetViewport();
    LoadMatrices();
    if (ViewDynamicPaint) ViewDynamicPaint();
    Resolve();
    if (OnSwap) OnSwap();
}

// Draws the content once into whatever framebuffer and viewport the caller has set, without
// navigation overlays, store or swap. The two mode flags tell the draw procedure what it is
// drawing for and are off again at the end.
void TViewRenderer::PaintForExport(bool graphicsMode, bool imageMode, bool useBackground, bool drawBoundary) {
    GLScope scope(FGL);
    TViewOptions& o = FCam.FViewOptions;
    o.GraphicsMode = graphicsMode;
    o.ImageMode = imageMode;
    LoadMatrices();
    FGL.ClearDepth(1.0);
    const TVector4F& bg = FCam.FoneColor;
    const bool black = bg.x <= BlackChannel && bg.y <= BlackChannel && bg.z <= BlackChannel;
    // For a vector page with a black background the clear colour is left as the caller had it.
    if (!(graphicsMode && useBackground && black)) FGL.ClearColor(bg.x, bg.y, bg.z, bg.w);
    FGL.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    FGL.MatrixMode(GL_MODELVIEW);
    if (drawBoundary) {
        FGL.Disable(GL_LIGHTING);
        FGL.MatrixMode(GL_PROJECTION);
        FGL.PushMatrix();
        FGL.LoadIdentity();
        // A unit square over the whole viewport, so the frame's corners are simply 0 and 1
        // whatever the camera shows.
        FGL.Ortho(0, 1, 0, 1, 0, 1);
        FGL.MatrixMode(GL_MODELVIEW);
        FGL.PushMatrix();
        FGL.LoadIdentity();
        // With the depth test off the frame writes no depth either, so it cannot hide content
        // drawn after it.
        FGL.Disable(GL_DEPTH_TEST);
        FGL.Color4f(0, 0, 0, 1);
        FGL.LineWidth(static_cast<float>(o.PixPerUnit * 0.5));
        FGL.Begin(GL_LINE_LOOP);
        FGL.Vertex3d(0, 0, 0);
        FGL.Vertex3d(1, 0, 0);
        FGL.Vertex3d(1, 1, 0);
        FGL.Vertex3d(0, 1, 0);
        FGL.End();
        FGL.PopMatrix();
        FGL.MatrixMode(GL_PROJECTION);
        FGL.PopMatrix();
        FGL.MatrixMode(GL_MODELVIEW);
        FGL.Enable(GL_DEPTH_TEST);
    }
    if (useBackground && FCam.ShowGradient) DrawGradient();
    FGL.Enable(GL_DEPTH_TEST);
    if (o.Mode)
        FGL.Enable(GL_LIGHTING);
    else
        FGL.Disable(GL_LIGHTING);
    if (o.Multisampling) FGL.Enable(GL_MULTISAMPLE);
    CallDraw();
    if (o.Multisampling) FGL.Disable(GL_MULTISAMPLE);
    o.GraphicsMode = o.ImageMode = false;
}

// Fills the viewport with a quad shaded from the bottom to the top colour. With the depth test off
// no depth is written, so it can be drawn at any point before the content. It leaves lighting off,
// the depth test on and the model-view matrix current, whatever they were before.
void TViewRenderer::DrawGradient() {
    const TVector4F& b = FCam.FoneColorB;
    const TVector4F& t = FCam.FoneColorT;
    FGL.Disable(GL_LIGHTING);
    FGL.MatrixMode(GL_PROJECTION);
    FGL.PushMatrix();
    FGL.LoadIdentity();
    FGL.Ortho(0, 1, 0, 1, 0, 1);
    FGL.MatrixMode(GL_MODELVIEW);
    FGL.PushMatrix();
    FGL.LoadIdentity();
    FGL.Disable(GL_DEPTH_TEST);
    FGL.Begin(GL_QUADS);
    FGL.Color4f(b.x, b.y, b.z, b.w);
    FGL.Vertex3d(0, 0, -1);
    FGL.Vertex3d(1, 0, -1);
    FGL.Color4f(t.x, t.y, t.z, t.w);
    FGL.Vertex3d(1, 1, -1);
    FGL.Vertex3d(0, 1, -1);
    FGL.End();
    FGL.PopMatrix();
    FGL.MatrixMode(GL_PROJECTION);
    FGL.PopMatrix();
    FGL.MatrixMode(GL_MODELVIEW);
    FGL.Enable(GL_DEPTH_TEST);
}

// Called by Paint after the content and before the frame is stored. The navigation cube comes
// after the axes and the grid because it clears the depth buffer.
void TViewRenderer::DrawOverlays() {
    const TViewCamera& c = FCam;
    const TViewOptions& o = c.FViewOptions;
    FGL.Disable(GL_LIGHTING);
    FGL.Disable(GL_LINE_STIPPLE);
    FGL.LineWidth(1.0f);
    if (o.ShowGlobalAxes) {
        FGL.PushMatrix();
        FGL.Begin(GL_LINES);
        FGL.Color4f(1, 0, 0, 1);
        FGL.Vertex3d(0, 0, 0);
        // A positive offset lengthens the axis so that it still reaches the edge of a moved view:
        // with vRight 10, dx 5 gives 15, while dx -5 leaves 10.
        FGL.Vertex3d(c.dx > 0 ? c.dx + c.vRight : c.vRight, 0, 0);
        FGL.Color4f(0, 1, 0, 1);
        FGL.Vertex3d(0, 0, 0);
        FGL.Vertex3d(0, c.dy > 0 ? c.dy + c.vTop : c.vTop, 0);
        if (!o.Mode2D) {
            const double l = (c.vRight + c.vTop) / 2;
            FGL.Color4f(0, 0, 1, 1);
            FGL.Vertex3d(0, 0, 0);
            FGL.Vertex3d(0, 0, c.dz > 0 ? c.dz + l : l);
        }
        FGL.End();
        // The negative halves are dashed and need a Begin of their own, since the stipple cannot
        // change between Begin and End.
        FGL.Enable(GL_LINE_STIPPLE);
        FGL.LineStipple(2, 0xFFF0);
        FGL.Begin(GL_LINES);
        FGL.Color4f(1, 0, 0, 1);
        FGL.Vertex3d(c.dx < 0 ? c.dx + c.vLeft : c.vLeft, 0, 0);
        FGL.Vertex3d(0, 0, 0);
        FGL.Color4f(0, 1, 0, 1);
        FGL.Vertex3d(0, c.dy < 0 ? c.dy + c.vBottom : c.vBottom, 0);
        FGL.Vertex3d(0, 0, 0);
        if (!o.Mode2D) {
            const double l = (c.vLeft + c.vBottom) / 2;
            FGL.Color4f(0, 0, 1, 1);
            FGL.Vertex3d(0, 0, c.dz < 0 ? c.dz + l : l);
            FGL.Vertex3d(0, 0, 0);
        }
        FGL.End();
        FGL.Disable(GL_LINE_STIPPLE);
        FGL.PopMatrix();
    }
    if (o.ShowGrid) DrawGrid();
    if (o.ShowAxes) DrawNaviCube(false);
    if (c.NavMode == vnRotating || c.NavMode == vnMoving || c.NavMode == vnSliding || c.NavMode == vnElevating) {
        // The axis cross shown while navigating has arms 30 pixels long. In perspective the length
        // is scaled from the near plane to the centre's distance, which is negative here: 0.3
        // units with pNear 100 and CenterDistance -200 become 0.6.
        double a = 30 * c.UnitsPerPixel;
        if (o.Perspective) a = -a * c.CenterDistance / c.pNear;
        FGL.PushMatrix();
        // The camera's shift is left out and just its rotations applied, so the cross stays in the
        // middle of the view.
        FGL.LoadIdentity();
        FGL.Rotated(c.Angley, 1, 0, 0);
        FGL.Rotated(c.Anglex, 0, 0, 1);
        FGL.Begin(GL_LINES);
        FGL.Color4f(0, 0, 1, 1);
        FGL.Vertex3d(0, 0, 0);
        FGL.Vertex3d(0, 0, a);
        FGL.Color4f(1, 0, 0, 1);
        FGL.Vertex3d(0, 0, 0);
        FGL.Vertex3d(a, 0, 0);
        FGL.Color4f(0, 1, 0, 1);
        FGL.Vertex3d(0, 0, 0);
        FGL.Vertex3d(0, a, 0);
        FGL.End();
        FGL.PopMatrix();
    }
    if (o.ShowInformation) DrawFrameRate();
    // Counts full frames; a DynamicPaint served from the store does not pass here.
    ++frameCount;
}

// Works out a new rate once more than a second has passed and shows the previous one until then.
// Rates are cut, not rounded, to two decimals: 61 frames in 1003 ms give 60.81.
void TViewRenderer::DrawFrameRate() {
    const std::uint32_t now = SteadyTicks();
    if (now - lastCount > 1000) {
        fpsv = std::trunc(frameCount * 1000.0 / (now - lastCount) * 100) / 100;
        lastCount = now;
        frameCount = 0;
        if (OnFrameRate) OnFrameRate("FPS: " + FormatFloat("0.00", fpsv));
    }
    const std::string text = "FPS: " + FormatFloat("0.00", fpsv);
    const TColor tc = FCam.ShowGradient ? FCam.TextColorG : FCam.TextColor;
    const TVector4F col = ColorToVector4F(tc);
    // The colour must precede RasterPos3d, which fixes the colour of the bitmaps that follow.
    FGL.Color4f(col.x, col.y, col.z, 1);
    FGL.Disable(GL_DEPTH_TEST);
    FGL.PushMatrix();
    FGL.LoadIdentity();
    // One percent inside the lower left corner, because a raster position that is clipped makes
    // the whole text disappear.
    FGL.RasterPos3d(0.99 * FCam.vLeft, -0.99 * FCam.vTop, 0);
    if (FFontBase != 0) {
        FGL.ListBase(FFontBase);
        FGL.CallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
    }
    FGL.PopMatrix();
    FGL.Enable(GL_DEPTH_TEST);
}

// Draws the grid as points: small ones at each step and larger ones at each fifth. It first finds
// how much of the grid plane the view shows, then picks the step, then emits the rows and columns.
// It draws nothing when the plane is out of view or when a fixed grid would be too dense.
void TViewRenderer::DrawGrid() {
    const TViewCamera& c = FCam;
    const TViewOptions& o = c.FViewOptions;
    const TVector3D T{c.dx, c.dy, c.dz};
    TVector3D N;
    switch (c.grid_type) {
        case goTop: N = ZAxis3D; break;
        case goFront: N = {0, -1, 0}; break;
        case goRight: N = XAxis3D; break;
        case goView: N = c.FViewVector; break;
    }
    const double h = Vec3DDot(c.FViewVector, T);
    double g = c.grid_size;
    if (g <= 0) return;
    // Raises the step from the base size by factors of 5 and 2 in turn until it is no smaller than
    // t. From 1, a t of 20 goes through 5 and 10 to 50.
    auto grow = [&g, base = c.grid_size](double t) {
        g = base;
        while (t > g) {
            g *= 5;
            if (t > g) g *= 2;
        }
    };
    TRange3D ext;
    bool haveExtent = false;
    const std::int32_t W = c.ClientWidth, H = c.ClientHeight;
    if (o.Perspective) {
        const TVector3D E = c.EyePoint();
        const std::int32_t px[4][2] = {{0, 0}, {W, 0}, {W, H}, {0, H}};
        TVector3D C[4], F[4];
        // Follows the four corner rays of the view from the near plane to beyond the far one: with
        // a near distance of 1 and a far one of 100, F lies at depth 101.
        for (int i = 0; i < 4; ++i) {
            C[i] = c.GetRealPoint(px[i][0], px[i][1], 0);
            F[i] = Vec3DAdd(C[i], Vec3DScale(Vec3DAdd(C[i], Vec3DNegate(E)), c.pFar / c.pNear));
        }
        double dmin = 0;
        int found = 0;
        // Adds the point where a segment meets the grid plane to the extent, and keeps the
        // smallest distance to the eye, where the grid looks widest.
        auto cut = [&](const TVector3D& A, const TVector3D& B) {
            TVector3D I;
            if (!IntersectSegmentPlane(T, N, A, B, I)) return;
            if (found == 0)
                ext = Range3DFromPoint(I);
            else
                Range3DAddPoint(ext, I);
            const double d = Vec3DDistance(E, I);
            dmin = found == 0 ? d : std::min(dmin, d);
            ++found;
        };
        for (int i = 0; i < 4; ++i) cut(C[i], F[i]);
        // Fewer than four corner rays hit the plane when it runs out of view, so the edges of the
        // far rectangle supply the remaining points.
        if (found < 4)
            for (int i = 0; i < 4; ++i) cut(F[i], F[(i + 1) % 4]);
        if (found == 0 || dmin <= 0) return;
        haveExtent = true;
        // Twenty pixels at the nearest visible point is the least spacing. A dynamic grid grows
        // its step to that, a fixed one is left out below it.
        if (c.dyn_grid)
            grow(std::floor(20 * c.UnitsPerPixel * dmin / c.pNear));
        else if (o.PixPerUnit * c.grid_size * c.pNear / dmin < 20)
            return;
    } else {
        if (c.grid_type != goView) {
            // A plane seen edge-on has no crossing with lines along the view, so there is no
            // extent to fill.
            if (Vec3DPerpendicular(c.FViewVector, N, LooseTolerance)) return;
            const std::int32_t px[4][2] = {{0, 0}, {W, 0}, {W, H}, {0, H}};
            for (int i = 0; i < 4; ++i) {
                TVector3D P = c.GetRealPoint(px[i][0], px[i][1], 0.5);
                TVector3D I;
                if (!IntersectLinePlane(c.FViewVector, P, N, ZeroVector3D, I)) return;
                if (i == 0)
                    ext = Range3DFromPoint(I);
                else
                    Range3DAddPoint(ext, I);
            }
            haveExtent = true;
        }
        // At 0.5 units a pixel the least spacing is 10 units. Below one unit the floor gives 0 and
        // the base size stands.
        if (c.dyn_grid)
            grow(std::floor(20 * c.UnitsPerPixel));
        else if (o.PixPerUnit * c.grid_size < 20)
            return;
    }
    FGL.Disable(GL_DEPTH_TEST);
    FGL.Disable(GL_POINT_SMOOTH);
    FGL.PushMatrix();
    const TVector4F& gc = c.GridColor;
    // Both counts are capped before the loops, which also keeps the conversion to int in range
    // when the extent is huge.
    auto field = [&](double x0, double y0, double step, double cols, double rows, float size, auto point) {
        cols = std::min(cols, MaxGridLines);
        rows = std::min(rows, MaxGridLines);
        FGL.PointSize(size);
        FGL.Begin(GL_POINTS);
        for (int i = 0; i < static_cast<int>(cols); ++i)
            for (int j = 0; j < static_cast<int>(rows); ++j) point(x0 + i * step, y0 + j * step);
        FGL.End();
    };
    if (c.grid_type == goView) {
        const double a = Vec3DDot(c.FViewXVector, TVector3D{c.dx, c.dy, 0});
        const double b = Vec3DDot(c.FViewYVector, T);
        // Turns the view's own axes into model axes, so that points given as (x, y, h) lie in a
        // plane facing the viewer.
        FGL.MultMatrixd(c.FInvRotationMatrix.data());
        FGL.Color4f(gc.x, gc.y, gc.z, 1);
        auto at = [&](double x, double y) { FGL.Vertex3d(x, y, h); };
        // The start is rounded to a multiple of the step, so the points keep their places in the
        // model while the view moves. A half width of 10 and a step of 2 give 11 columns.
        field(g * std::nearbyint((c.vLeft + a) / g), g * std::nearbyint((c.vBottom + b) / g), g,
              std::floor(2 * c.vRight / g) + 1, std::floor(2 * c.vTop / g) + 1, 1, at);
        field(5 * g * std::nearbyint(0.2 * (c.vLeft + a) / g), 5 * g * std::nearbyint(0.2 * (c.vBottom + b) / g), 5 * g,
              std::floor(0.4 * c.vRight / g) + 1, std::floor(0.4 * c.vTop / g) + 1, 2, at);
    } else if (haveExtent) {
        double umin, umax, vmin, vmax;
        if (c.grid_type == goTop)
            umin = ext.Xmin, umax = ext.Xmax, vmin = ext.Ymin, vmax = ext.Ymax;
        else if (c.grid_type == goFront)
            umin = ext.Xmin, umax = ext.Xmax, vmin = ext.Zmin, vmax = ext.Zmax;
        else
            umin = ext.Ymin, umax = ext.Ymax, vmin = ext.Zmin, vmax = ext.Zmax;
        FGL.Color4f(gc.x, gc.y, gc.z, gc.w);
        auto at = [&](double u, double v) {
            if (c.grid_type == goTop)
                FGL.Vertex3d(u, v, h);
            else if (c.grid_type == goFront)
                FGL.Vertex3d(u, h, v);
            else
                FGL.Vertex3d(h, u, v);
        };
        // Starts at the first multiple of the step inside the extent: from -7.3 with a step of 2
        // that is -6. The second call does the same with five times the step, so its points fall
        // on the finer grid.
        field(g * std::ceil(umin / g), g * std::ceil(vmin / g), g, std::floor((umax - umin) / g) + 1,
              std::floor((vmax - vmin) / g) + 1, 1, at);
        field(5 * g * std::ceil(0.2 * umin / g), 5 * g * std::ceil(0.2 * vmin / g), 5 * g,
              std::floor(0.2 * (umax - umin) / g) + 1, std::floor(0.2 * (vmax - vmin) / g) + 1, 2, at);
    }
    FGL.PopMatrix();
    FGL.Enable(GL_DEPTH_TEST);
    FGL.Enable(GL_POINT_SMOOTH);
}

// Inverts the pixels under the fence's outline, so drawing the same fence again with the same
// arguments removes it, provided nothing else was drawn over it. It is left out of image exports.
void TViewRenderer::DrawFence(const TFence& F, GLushort LinePattern, std::uint8_t linewidth) {
    GLScope scope(FGL);
    const TViewOptions& o = FCam.FViewOptions;
    if (o.ImageMode) return;
    // GL returns two values, front and back, and each is put back separately at the end.
    GLint polygonMode[2] = {GL_FILL, GL_FILL};
    FGL.GetIntegerv(GL_POLYGON_MODE, polygonMode);
    GLCapsOff overlay(FGL, {GL_DEPTH_TEST, GL_LIGHTING});
    FGL.PolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    FGL.Enable(GL_COLOR_LOGIC_OP);
    FGL.LogicOp(GL_XOR);
    // GL rejects a line width of zero, so 0 stands for 1.
    FGL.LineWidth(linewidth == 0 ? 1.0f : linewidth);
    FGL.Color4f(1, 1, 1, 1);
    if (!o.HiddenLines) {
        FGL.Enable(GL_LINE_STIPPLE);
        FGL.LineStipple(2, LinePattern);
    }
    FGL.Begin(GL_QUADS);
    FGL.Vertex3dv(&F.LeftTop.x);
    FGL.Vertex3dv(&F.RightTop.x);
    FGL.Vertex3dv(&F.RightBottom.x);
    FGL.Vertex3dv(&F.LeftBottom.x);
    FGL.End();
    if (!o.HiddenLines) FGL.Disable(GL_LINE_STIPPLE);
    FGL.Disable(GL_COLOR_LOGIC_OP);
    FGL.PolygonMode(GL_FRONT, static_cast<GLenum>(polygonMode[0]));
    FGL.PolygonMode(GL_BACK, static_cast<GLenum>(polygonMode[1]));
}

// A cross with arms of ten pixels along the model's axes, drawn without the depth test so the
// model cannot hide it.
void TViewRenderer::DrawLOrigin(const TVector3D& p) {
    GLScope scope(FGL);
    GLCapsOff overlay(FGL, {GL_DEPTH_TEST, GL_LIGHTING});
    const double a = 10 * FCam.UnitsPerPixel;
    FGL.Color4f(1, 0, 0, 1);
    FGL.LineWidth(2.0f);
    FGL.Begin(GL_LINES);
    FGL.Vertex3d(p.x - a, p.y, p.z);
    FGL.Vertex3d(p.x + a, p.y, p.z);
    FGL.Vertex3d(p.x, p.y - a, p.z);
    FGL.Vertex3d(p.x, p.y + a, p.z);
    FGL.Vertex3d(p.x, p.y, p.z - a);
    FGL.Vertex3d(p.x, p.y, p.z + a);
    FGL.End();
}

// Sets all six planes or switches them off. A point is kept where a x + b y + c z + d is not
// negative.
void TViewRenderer::SetClipping(const TFrustumVolume& planes, bool on) {
    GLScope scope(FGL);
    if (!on) {
        for (GLenum i = 0; i < 6; ++i) FGL.Disable(GL_CLIP_PLANE0 + i);
        return;
    }
    FGL.MatrixMode(GL_MODELVIEW);
    FGL.PushMatrix();
    // GL converts a plane with the model-view matrix current at the call, so the camera's is
    // loaded to have the planes read in model coordinates. Popping it later does not change them.
    FGL.LoadMatrixd(FCam.FModelViewMatrix.data());
    for (GLenum i = 0; i < 6; ++i) {
        const double eq[4] = {planes[i].a, planes[i].b, planes[i].c, planes[i].d};
        FGL.ClipPlane(GL_CLIP_PLANE0 + i, eq);
        FGL.Enable(GL_CLIP_PLANE0 + i);
    }
    FGL.PopMatrix();
}

// Narrows the projection and the frustum in the camera to the pick window; the caller saves both
// before and restores them after. It starts from ProjectionMatrix(), not from the matrix in use,
// so repeated calls do not add up.
void TViewRenderer::BeginPick(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    // y is turned from the top to the bottom origin. Logical pixels will do, since the matrix
    // depends just on ratios to the viewport.
    const TMatrix4x4D pick = PickMatrix(x, FCam.ClientHeight - y, w, h, FCam.FViewport);
    FCam.FProjMatrix = MatMultiply(pick, FCam.ProjectionMatrix());
    FCam.FViewOptions.Frustum = FCam.PickFrustum(x, y, w, h);
}

// Runs Paint in selection mode for the window around (x, y) and reads the elements it hit. Paint
// loads the narrowed matrices itself. The flag for the kind of selection is what keeps Paint from
// touching the picture.
TSelectionBuffer TViewRenderer::SelectRegion(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                             std::int32_t maxCount, bool constructionMode, bool nearest) {
    if (maxCount <= 0) return {};
    GLScope scope(FGL);
    w = std::max(w, 1);
    h = std::max(h, 1);
    // Five values hold one hit: count, two depths and the two halves of an address. The buffer
    // must be given to GL before selection mode starts and keep its place until that mode ends.
    std::vector<GLuint> buffer(static_cast<std::size_t>(maxCount) * 5, 0);
    FGL.SelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
    FGL.RenderMode(GL_SELECT);
    FGL.InitNames();
    FGL.PushName(0);
    const TMatrix4x4D proj = FCam.FProjMatrix;
    const TFrustumVolume frustum = FCam.FViewOptions.Frustum;
    BeginPick(x, y, w, h);
    TViewOptions& o = FCam.FViewOptions;
    bool& flag = constructionMode ? o.ConstructionMode : o.SelectionMode;
    flag = true;
    Paint();
    flag = false;
    // Leaving selection mode returns the number of hits, or -1 when they did not fit the buffer.
    const GLint n = FGL.RenderMode(GL_RENDER);
    FCam.FProjMatrix = proj;
    FCam.FViewOptions.Frustum = frustum;
    LoadMatrices();
    // An overflowing buffer (n < 0) gives no partial result.
    return ParseSelectionHits(buffer.data(), buffer.size(), n, maxCount, nearest);
}

TSelectionBuffer TViewRenderer::MultiSelect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                            std::int32_t maxCount, bool constructionMode) {
    return SelectRegion(x, y, w, h, maxCount, constructionMode, false);
}

// Takes the nearest element in a square of 8 logical pixels around the point. More than 1000
// two-name hits overflow the buffer and give an empty result.
TSelectionBuffer TViewRenderer::SimpleSelect(std::int32_t x, std::int32_t y, bool constructionMode) {
    return SelectRegion(x, y, 8, 8, 1000, constructionMode, true);
}

// Finds the part of the navigation cube under the pointer and stores its id in anz, which the next
// drawn frame highlights. Nothing but the cube is drawn here, so the model cannot be hit.
void TViewRenderer::PickNaviCube(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    GLScope scope(FGL);
    // The cube puts one name in a record, which makes four values, so this holds eight hits.
    GLuint buffer[NaviPickBuffer] = {};
    FGL.SelectBuffer(NaviPickBuffer, buffer);
    FGL.RenderMode(GL_SELECT);
    FGL.InitNames();
    FGL.PushName(0);
    const TMatrix4x4D proj = FCam.FProjMatrix;
    const TFrustumVolume frustum = FCam.FViewOptions.Frustum;
    BeginPick(x, y, std::max(w, 1), std::max(h, 1));
    LoadMatrices();
    // Clip planes set for the model would otherwise cut the cube away.
    for (GLenum i = 0; i < 6; ++i) FGL.Disable(GL_CLIP_PLANE0 + i);
    FGL.Enable(GL_DEPTH_TEST);
    DrawNaviCube(true);
    const GLint n = FGL.RenderMode(GL_RENDER);
    // Index 3 is the first name, after the count and the two depths. Without a hit, or on
    // overflow, anz keeps its value.
    if (n > 0 && buffer[0] >= 1) FCam.anz = static_cast<std::int32_t>(buffer[3]);
    FCam.FProjMatrix = proj;
    FCam.FViewOptions.Frustum = frustum;
    LoadMatrices();
}

// Reads the depth at a client position given in logical pixels from the top left. It returns false
// for a point outside the client area or when a multisampled depth cannot be resolved; depth is
// then unchanged.
bool TViewRenderer::ReadDepth(std::int32_t x, std::int32_t y, float& depth) {
    GLScope scope(FGL);
    const std::int32_t W = Device(FCam.ClientWidth), H = Device(FCam.ClientHeight);
    const std::int32_t px = Device(x), row = Device(FCam.ClientHeight - y);
    if (px < 0 || row < 0 || px >= W || row >= H) return false;
    if (FramebufferSamples() <= 0) {
        FGL.ReadPixels(px, row, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        return true;
    }
    // Samples cannot be read as pixels: the pixel's depth is resolved into a single-sample target
    // first (same place and size, as every resolve blit requires).
    if (!DepthResolveTarget(W, H)) return false;
    // Errors left from earlier calls would otherwise be taken for a failure of the copy below.
    ClearErrors(FGL);
    FGL.BindFramebuffer(GL_READ_FRAMEBUFFER, Target());
    FGL.BindFramebuffer(GL_DRAW_FRAMEBUFFER, FDepthFbo);
    FGL.BlitFramebuffer(px, row, px + 1, row + 1, px, row, px + 1, row + 1, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    FGL.BindFramebuffer(GL_READ_FRAMEBUFFER, FDepthFbo);
    float d = 1;
    FGL.ReadPixels(px, row, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
    FGL.BindFramebuffer(GL_FRAMEBUFFER, Default());
    if (FGL.GetError() != GL_NO_ERROR) return false;
    depth = d;
    return true;
}

// Keeps one single-sampled framebuffer for ReadDepth and makes it anew when the size differs, so
// repeated reads under a moving pointer cost no allocation. It returns with the default
// framebuffer bound whenever it had to build one.
bool TViewRenderer::DepthResolveTarget(std::int32_t w, std::int32_t h) {
    if (FDepthFbo != 0 && FDepthW == w && FDepthH == h) return true;
    ReleaseDepthResolve();
    FGL.GenFramebuffers(1, &FDepthFbo);
    FGL.GenRenderbuffers(1, &FDepthRbo);
    FGL.BindFramebuffer(GL_FRAMEBUFFER, FDepthFbo);
    FGL.BindRenderbuffer(GL_RENDERBUFFER, FDepthRbo);
    // The format of the view's own depth and stencil buffer: a depth blit needs the same.
    FGL.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    FGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, FDepthRbo);
    // There is no colour attachment, and older GL counts a framebuffer as incomplete when its draw
    // or read buffer names a missing one.
    FGL.DrawBuffer(GL_NONE);
    FGL.ReadBuffer(GL_NONE);
    const bool complete = FDepthFbo != 0 && FGL.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    FGL.BindRenderbuffer(GL_RENDERBUFFER, 0);
    FGL.BindFramebuffer(GL_FRAMEBUFFER, Default());
    if (!complete) {
        ReleaseDepthResolve();
        return false;
    }
    FDepthW = w;
    FDepthH = h;
    return true;
}

// Zeroing the name and the size makes the next DepthResolveTarget build a new one. Resize relies
// on this to drop a buffer of the old size.
void TViewRenderer::ReleaseDepthResolve() {
    if (FDepthFbo != 0) FGL.DeleteFramebuffers(1, &FDepthFbo);
    if (FDepthRbo != 0) FGL.DeleteRenderbuffers(1, &FDepthRbo);
    FDepthFbo = FDepthRbo = 0;
    FDepthW = FDepthH = 0;
}

}  // namespace cvp
