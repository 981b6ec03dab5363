// The driver's programs of a view's first frame, made ahead. A software renderer (Mesa's llvmpipe)
// compiles the programs a frame's state needs at the first draw in that state, and keeps what it
// compiled in its shader cache for the contexts after. TViewWarmUp draws one frame of a view's
// settings into a framebuffer of the view's kind, in a context of its own on a thread of its own:
// the view's first frame then finds the programs of its batches (points, lines, lit and unlit
// triangles) and of its overlays compiled. TViewWarmUpOnce starts one for the first view of a
// factory that is sized while its updates are held and lets every view's full frame wait for it.
#pragma once

#include "engine/views/ViewCamera.h"

#include <QSurfaceFormat>

#include <cstdint>
#include <future>
#include <memory>
#include <vector>

class QOffscreenSurface;

namespace cvp {

class TViewWarmUp {
public:
    // Starts the frame with a copy of camera's settings and viewport (device pixels: pixelRatio)
    // in a context of format, on a thread of its own; keepFrame reads the frame back (Pixels).
    TViewWarmUp(const TViewCamera& camera, double pixelRatio, const QSurfaceFormat& format, bool keepFrame = false);
    ~TViewWarmUp();
    TViewWarmUp(const TViewWarmUp&) = delete;
    TViewWarmUp& operator=(const TViewWarmUp&) = delete;

    // Waits for the frame; true when it was drawn.
    bool Wait();
    // After Wait, with keepFrame: the frame's colours, RGBA, rows from the bottom, Width × Height.
    const std::vector<std::uint8_t>& Pixels() const { return FPixels; }
    std::int32_t Width() const { return FWidth; }
    std::int32_t Height() const { return FHeight; }
    // After Wait: the samples a pixel of the target the frame drew into held (0: none).
    std::int32_t Samples() const { return FSamples; }

    // Whether a context can be made on a thread other than the GUI thread here (X11).
    static bool Possible();

private:
    bool Run(TViewCamera camera, double pixelRatio, QSurfaceFormat format);

    bool FKeepFrame = false;
    std::unique_ptr<QOffscreenSurface> FSurface;
    std::int32_t FWidth = 0, FHeight = 0, FSamples = 0;
    std::vector<std::uint8_t> FPixels;
    std::future<bool> FDone;
    bool FDrawn = false;
};

class TViewWarmUpOnce {
public:
    // The first call where a warm-up is possible starts it; later calls do nothing.
    void Start(const TViewCamera& camera, double pixelRatio, const QSurfaceFormat& format);
    // Waits for the warm-up when one was started.
    void Wait();
    bool Started() const { return FStarted; }
    // After Wait: the samples of the warm-up's framebuffer (Samples).
    std::int32_t Samples() const { return FSamples; }

private:
    bool FStarted = false;
    std::int32_t FSamples = 0;
    std::unique_ptr<TViewWarmUp> FWarmUp;
};

}  // namespace cvp
