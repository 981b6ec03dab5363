/*
 * Renders one sample frame on a worker thread so that later contexts find its programs built. The
 * constructor makes the surface and launches Run with a detached copy of the camera; Run creates
 * its own context, framebuffer and renderer and paints a few primitives through the ordinary frame
 * path. Results are written to members without a lock and become readable once Wait has taken the
 * future. TViewWarmUpOnce limits this to a single start and drops the warm-up after its samples
 * are copied.
 */
#include "engine/views/ViewWarmUp.h"

#include "engine/views/ViewRenderer.h"
#include "platform/gl/GLBatch.h"
#include "platform/gl/OpenGLApi.h"

#include <QGuiApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <system_error>

namespace cvp {
namespace {

// A few primitives of each kind a document's batches hold, about the view's target, captured
// under the state of the pass and drawn as a document's drawing draws its batches: points, lines,
// triangles in the pass's light model and closed (culled, one-sided) triangles.
void DrawSample(GLApi& gl, const TViewCamera& c) {
    // The batch takes the GL state current at this call, so it has to be built inside the
    // renderer's draw callback, when the pass has set its state.
    TGLBatch batch(TGLFrameState::Read(gl));
    {
        TGLBatchCapture cap(batch);
        // Sizes follow the zoom: at 0.5 units per pixel s is 20, so the loop is 40 units (80
        // client pixels) wide and the quads half that.
        const double s = 40 * c.UnitsPerPixel, x = c.dx, y = c.dy, z = c.dz;
        const float up[3] = {0, 0, 1};
        std::int32_t item = 0;
        cap.BeginItem(item++, 0);
        cap.Color4f(1, 1, 0, 1);
        cap.PointSize(3);
        cap.Begin(GL_POINTS);
        cap.Vertex3d(x - s, y - s, z);
        cap.Vertex3d(x + s, y + s, z);
        cap.End();
        cap.EndItem();
        cap.BeginItem(item++, 0);
        cap.Color4f(1, 1, 1, 1);
        cap.LineWidth(2);
        cap.Begin(GL_LINE_LOOP);
        cap.Vertex3d(x - s, y - s, z);
        cap.Vertex3d(x + s, y - s, z);
        cap.Vertex3d(x + s, y + s, z);
        cap.Vertex3d(x - s, y + s, z);
        cap.End();
        cap.EndItem();
        const auto quad = [&](double h) {
            cap.Begin(GL_QUADS);
            cap.Normal3fv(up);
            cap.Vertex3d(x - s / 2, y - s / 2, z + h);
            cap.Vertex3d(x + s / 2, y - s / 2, z + h);
            cap.Vertex3d(x + s / 2, y + s / 2, z + h);
            cap.Vertex3d(x - s / 2, y + s / 2, z + h);
            cap.End();
        };
        cap.BeginItem(item++, 0);
        cap.Color4f(0, 1, 1, 1);
        quad(0);
        cap.EndItem();
        // The pass's own light model is kept here and put back after the one-sided quad, so the
        // state captured after it matches the pass again.
        GLint twoSide = 0;
        cap.GetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSide);
        cap.BeginItem(item++, 0);
        cap.Color4f(1, 0, 1, 1);
        cap.Enable(GL_CULL_FACE);
        cap.LightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
        quad(s / 4);
        cap.LightModeli(GL_LIGHT_MODEL_TWO_SIDE, twoSide);
        cap.Disable(GL_CULL_FACE);
        cap.EndItem();
    }
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.EnableClientState(GL_NORMAL_ARRAY);
    batch.Draw(gl, {}, nullptr);
}

// The view's camera without its window's hooks.
TViewCamera Detached(const TViewCamera& camera) {
    // The copied callbacks would otherwise run on the warm-up thread against the window's objects.
    // TickCount goes back to the one a default camera has.
    TViewCamera c = camera;
    const TViewCamera fresh;
    c.OnPaint = nullptr;
    c.OnSelectRegion = nullptr;
    c.OnReadDepth = nullptr;
    c.OnPickNaviCube = nullptr;
    c.OnStateChanged = nullptr;
    c.OnRotate = nullptr;
    c.OnWheelZoom = nullptr;
    c.OnGetZoomKoeff = nullptr;
    c.OnSetCursor = nullptr;
    c.TickCount = fresh.TickCount;
    c.ViewMouseDown = nullptr;
    c.ViewMouseUp = nullptr;
    c.ViewMouseMove = nullptr;
    c.EventSender = nullptr;
    c.NavMode = vnNone;
    return c;
}

}  // namespace

bool TViewWarmUp::Possible() {
    return QGuiApplication::instance() && QGuiApplication::platformName() == QLatin1String("xcb");
}

TViewWarmUp::TViewWarmUp(const TViewCamera& camera, double pixelRatio, const QSurfaceFormat& format, bool keepFrame)
    : FKeepFrame(keepFrame) {
    // Each early return leaves FDone without a task, so Wait answers false at once.
    if (!Possible() || camera.ClientWidth <= 0 || camera.ClientHeight <= 0) return;
    // Made and freed on the GUI thread (on X11 a GLX buffer), current on the warm-up's.
    FSurface = std::make_unique<QOffscreenSurface>();
    FSurface->setFormat(format);
    FSurface->create();
    if (!FSurface->isValid() || !FSurface->handle()) return;
    try {
        // The detached copy is made here on the calling thread, before the task exists, so the
        // worker does not read the caller's camera while it changes.
        FDone = std::async(std::launch::async,
                           [this, c = Detached(camera), pixelRatio, format] { return Run(c, pixelRatio, format); });
    } catch (const std::system_error&) {
        // No thread: no warm-up.
    }
}

// The task uses this object and its surface, so it must have ended before the members are
// destroyed.
TViewWarmUp::~TViewWarmUp() { Wait(); }

bool TViewWarmUp::Wait() {
    // get() empties the future, so a second call comes through here and returns the stored result.
    if (!FDone.valid()) return FDrawn;
    // A warm-up that failed leaves the view's frame to compile what it needs.
    try {
        // An exception thrown in Run is rethrown here, on the waiting thread.
        FDrawn = FDone.get();
    } catch (const std::exception&) {
        FDrawn = false;
    }
    return FDrawn;
}

bool TViewWarmUp::Run(TViewCamera camera, double pixelRatio, QSurfaceFormat format) {
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create() || !context.makeCurrent(FSurface.get())) return false;
    bool drawn = false;
    {
        // The inner block makes the framebuffer and renderer go out of scope while the context is
        // still current. Sizes are rounded to device pixels: 801 client pixels at 1.25 give 1001.
        const auto w = static_cast<int>(std::lround(camera.ClientWidth * pixelRatio));
        const auto h = static_cast<int>(std::lround(camera.ClientHeight * pixelRatio));
        // The framebuffer of a view's area: colour, depth and stencil, no samples; the renderer's
        // target has the format's.
        QOpenGLFramebufferObjectFormat ff;
        ff.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        QOpenGLFramebufferObject fbo(QSize(w, h), ff);
        if (fbo.isValid() && fbo.bind()) {
            OpenGLApi gl;
            TViewRenderer renderer(camera, gl);
            renderer.PixelRatio = pixelRatio;
            // QSurfaceFormat answers -1 when no sample count was set, which becomes 0 here.
            renderer.Samples = std::max(format.samples(), 0);
            renderer.DefaultFramebuffer = [&fbo] { return fbo.handle(); };
            // The callback and the renderer refer to the same camera, Run's own parameter, which
            // outlives both.
            renderer.ViewDrawProcedure = [&gl, &camera](TViewOptions&) {
                DrawSample(gl, camera);
                return TViewInfo{};
            };
            // The order matters: Init prepares the new context, Resize makes the multisampled
            // target, and only then can its samples be read and the frame painted.
            renderer.Init();
            renderer.Resize();
            FSamples = renderer.FramebufferSamples();
            renderer.Paint();
            drawn = gl.GetError() == GL_NO_ERROR;
            if (FKeepFrame) {
                const QImage img = fbo.toImage(false).convertToFormat(QImage::Format_RGBA8888);
                FWidth = img.width();
                FHeight = img.height();
                FPixels.resize(static_cast<std::size_t>(FWidth) * FHeight * 4);
                for (int row = 0; row < FHeight; ++row)
                    std::memcpy(FPixels.data() + static_cast<std::size_t>(row) * FWidth * 4,
                                img.constScanLine(FHeight - 1 - row), static_cast<std::size_t>(FWidth) * 4);
            }
            // Waits until the GL has carried out the frame, so a finished task means finished
            // drawing; the renderer's GL objects are then freed with the context still current.
            gl.Finish();
            renderer.Release();
            fbo.release();
        }
    }
    context.doneCurrent();
    return drawn;
}

void TViewWarmUpOnce::Start(const TViewCamera& camera, double pixelRatio, const QSurfaceFormat& format) {
    if (FStarted || !TViewWarmUp::Possible()) return;
    // Set before the attempt and kept whatever its outcome, so a failed warm-up is not tried
    // again.
    FStarted = true;
    FWarmUp = std::make_unique<TViewWarmUp>(camera, pixelRatio, format);
}

void TViewWarmUpOnce::Wait() {
    if (!FWarmUp) return;
    FWarmUp->Wait();
    // The samples are copied before the reset destroys the warm-up; further calls return at the
    // null check and leave them unchanged.
    FSamples = FWarmUp->Samples();
    FWarmUp.reset();
}

}  // namespace cvp
