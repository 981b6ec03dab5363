#pragma once
// Bitmap and vector export of a view. The bitmap is drawn off screen into a framebuffer object, in
// tiles when it is larger than the largest renderbuffer or viewport the context allows; the vector
// page (PostScript, EPS, PDF, SVG) is captured from a copy of the view through GL2PS's feedback
// mode. Both leave the view as they found it and are bounded in memory. The caller makes a context
// current; the view's draw procedure draws the content.
#include "engine/foundation/Types3D.h"
#include "engine/views/ViewCamera.h"
#include "engine/views/ViewRenderer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cvp {

// An image of a view: rows from the top, four bytes R, G, B, A a pixel.
struct TViewBitmap {
    std::int32_t Width = 0, Height = 0;
    bool Transparent = false;  // the background is white with alpha 0
    std::vector<std::uint8_t> Pixels;
    bool Empty() const { return Pixels.empty(); }
    const std::uint8_t* Pixel(std::int32_t x, std::int32_t y) const {
        return &Pixels[(static_cast<std::size_t>(y) * Width + x) * 4];
    }
};

// Page formats and limits of the vector export.
enum TGraphicsFormat : std::uint16_t { gfPS = 0, gfEPS = 1, gfPDF = 3, gfSVG = 4 };
// The largest image the bitmap export makes (bytes of its pixels).
inline constexpr std::size_t MaxBitmapBytes = std::size_t{1} << 30;
// The feedback buffer of the vector export starts at this many values and grows by as many a try,
// up to the largest (a page that needs more is not written).
inline constexpr std::int32_t FeedbackStep = 1 << 20;
inline constexpr std::int32_t MaxFeedbackSize = 64 << 20;

// A text of the page's header (title, producer) as the format writes it, from UTF-8 (malformed
// bytes read as U+FFFD); control characters are left out.
std::string GraphicsHeaderText(std::string_view text, std::uint16_t file_format);

// The window of a fence in the view's projection: left, bottom, width, height (eye units).
bool FenceWindow(const TViewCamera& cam, const TFence& fence, double& left, double& bottom, double& width,
                 double& height);
// Image height for a width: by the fence's proportions, or by the view's aspect.
std::int32_t ExportImageHeight(const TViewCamera& cam, std::int32_t Xsize, bool UseFence, const TFence& fence);

class TViewExporter {
public:
    TViewExporter(TViewRenderer& renderer, GLApi& gl) : FRenderer(renderer), FGL(gl) {}

    // The tile edge used at most (the context's limits may make it smaller); tests set it small.
    std::int32_t TileSize = 1024;

    // The view at Xsize pixels wide (the fence's window with UseFence, or the range fitted with
    // fitrng, else the current view). Empty when the size is zero or the image would be too large.
    TViewBitmap MakeBitmapImage(std::int32_t Xsize, bool UseFence, bool UseBackground, const TFence& view_fence,
                                const TRange3D& rng, bool Transparent, bool fitrng);
    // A vector page of the view; false (nothing written) when the page cannot be made. The title
    // and the producer go into the file's header as the format writes texts (a PDF string, UTF-16
    // for more than ASCII; XML text in SVG; 7-bit text or a PostScript string in PS and EPS). drect
    // and vrect are in points; a line width prints as wide as its paper width in millimetres, from
    // the page's points per unit (pscale, the caller's paper millimetres per unit, stands in only
    // where the page gives none). A PostScript page wider than high is a landscape page: declared
    // so, and drawn turned on an upright sheet.
    bool CreateGriphicsFile(const std::string& title, const std::string& producer, const std::string& filename,
                            std::uint16_t file_format, const TFence& fence, const TPixelRect& drect,
                            const TPixelRect& vrect, double pscale, bool UseFence, bool UseBackGround,
                            bool DrawBoundary);
    // How many pages the last vector export began (one more for each buffer overflow).
    std::int32_t LastPageAttempts() const { return FAttempts; }

private:
    TViewRenderer& FRenderer;
    GLApi& FGL;
    std::int32_t FAttempts = 0;
};

}  // namespace cvp
