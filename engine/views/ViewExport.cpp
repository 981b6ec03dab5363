/*
 * Draws a view away from its window, either as a bitmap or as a PostScript, EPS, PDF or SVG page.
 * Both ways first reduce the wanted area to a rectangle of left, bottom, width and height, taken
 * from a fence by FenceWindow or from the whole view by VolumeWindow, and WindowProjection turns
 * that rectangle, or a part of it, into a projection matrix. The bitmap is painted tile by tile
 * into an offscreen framebuffer with the window's own camera, whose fields are saved before and
 * put back after. The vector page is painted from a cloned camera through GL2PS into a temporary
 * file, again with a larger feedback buffer after each overflow, and takes the target's name only
 * when complete. Once drawing is done, both reload the window's viewport and matrices, because the
 * same GL interface serves the window.
 */
#include "engine/views/ViewExport.h"

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "platform/AtomicFile.h"
#include "platform/Utf8.h"
#include "platform/gl/GLApiForwarder.h"

#include <gl2ps.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace cvp {
namespace {

// Points of a vector page in a millimetre.
constexpr double PointsPerMm = 72 / 25.4;

// Background channels not above this count as black.
constexpr double BlackChannel = AngleTolerance;

// The engine's line width, point size, line stipple and disable calls also reach GL2PS while a
// page is recorded, so that the vector page keeps widths and dashes.
class TGL2PSHooks final : public GLApiForwarder {
public:
    using GLApiForwarder::GLApiForwarder;
    // GL2PS collects primitives from OpenGL's feedback buffer, which carries no line width, so the
    // width has to be handed to it separately.
    void LineWidth(float width) override {
        Inner().LineWidth(width);
        gl2psLineWidth(width);
    }
    void PointSize(float size) override {
        Inner().PointSize(size);
        gl2psPointSize(size);
    }
    // The pattern goes to OpenGL first: gl2psEnable reads the current stipple from the GL state,
    // so the other order would record the previous dashes.
    void LineStipple(GLint factor, GLushort pattern) override {
        Inner().LineStipple(factor, pattern);
        gl2psEnable(GL2PS_LINE_STIPPLE);
    }
    // Only the end of stippling matters to GL2PS here; other capabilities go to OpenGL alone.
    void Disable(GLenum cap) override {
        Inner().Disable(cap);
        if (cap == GL_LINE_STIPPLE) gl2psDisable(GL2PS_LINE_STIPPLE);
    }
};

// Column-major OpenGL projection of the rectangle l..r, b..t with the camera's own depth range. In
// perspective the rectangle lies on the near plane, at pNear from the eye. The edges need not be
// symmetric about the axis, which is what lets a tile or a clipped page show just its part of the
// view. r must differ from l, and t from b.
TMatrix4x4D WindowProjection(const TViewCamera& c, double l, double r, double b, double t) {
    TMatrix4x4D m{};
    if (c.FViewOptions.Perspective) {
        const double n = c.pNear, f = c.pFar;
        m[0] = 2 * n / (r - l);
        m[5] = 2 * n / (t - b);
        m[8] = (r + l) / (r - l);
        m[9] = (t + b) / (t - b);
        m[10] = -(f + n) / (f - n);
        m[11] = -1;
        m[14] = -2 * f * n / (f - n);
        // The model-view matrix is centred on the target, so the shift by CenterDistance, negative
        // in front of the eye, is joined to the projection.
        return MatMultiply(m, MatTranslation({0, 0, c.CenterDistance}));
    }
    // With l = 0 and r = 10, m[0] is 0.2 and m[12] is -1, so x = 0 lands on -1 and x = 10 on +1,
    // the two edges of clip space.
    const double n = c.vNear, f = c.vFar;
    m[0] = 2 / (r - l);
    m[5] = 2 / (t - b);
    m[10] = -2 / (f - n);
    m[12] = -(r + l) / (r - l);
    m[13] = -(t + b) / (t - b);
    m[14] = -(f + n) / (f - n);
    m[15] = 1;
    return m;
}

// Gives the whole view as a rectangle in the units WindowProjection expects: near-plane units in
// perspective, model units of the parallel volume otherwise.
void VolumeWindow(const TViewCamera& c, double& l, double& b, double& w, double& h) {
    if (c.FViewOptions.Perspective) {
        l = c.pLeft, b = c.pBottom, w = c.pRight - c.pLeft, h = c.pTop - c.pBottom;
    } else {
        l = c.vLeft, b = c.vBottom, w = c.vRight - c.vLeft, h = c.vTop - c.vBottom;
    }
}

// The camera fields an export changes, put back afterwards without a repaint.
struct TCameraState {
    // Keeps a reference and not a copy, so the camera passed in must outlive this object and must
    // itself be a copy made before the changes.
    explicit TCameraState(const TViewCamera& c) : Saved(c) {}
    // Assigns the fields directly and does not go through UpdateView, which would end in OnPaint.
    // A field that an export newly changes has to be added here, or the window keeps the export's
    // value. OnPaint is not among them; the caller puts it back.
    void Restore(TViewCamera& c) const {
        c.dx = Saved.dx, c.dy = Saved.dy, c.dz = Saved.dz;
        c.vLeft = Saved.vLeft, c.vRight = Saved.vRight, c.vBottom = Saved.vBottom, c.vTop = Saved.vTop;
        c.vNear = Saved.vNear, c.vFar = Saved.vFar;
        c.pLeft = Saved.pLeft, c.pRight = Saved.pRight, c.pBottom = Saved.pBottom, c.pTop = Saved.pTop;
        c.pNear = Saved.pNear, c.pFar = Saved.pFar;
        c.CenterDistance = Saved.CenterDistance;
        c.UnitsPerPixel = Saved.UnitsPerPixel;
        c.FViewOptions = Saved.FViewOptions;
        c.FViewport = Saved.FViewport;
        c.ClientWidth = Saved.ClientWidth, c.ClientHeight = Saved.ClientHeight;
        c.FProjMatrix = Saved.FProjMatrix, c.FModelViewMatrix = Saved.FModelViewMatrix;
        c.FInvRotationMatrix = Saved.FInvRotationMatrix;
        c.FViewVector = Saved.FViewVector, c.FViewXVector = Saved.FViewXVector, c.FViewYVector = Saved.FViewYVector;
        c.FLastDepthPoint = Saved.FLastDepthPoint, c.FDepthFlat = Saved.FDepthFlat;
        c.FoneColor = Saved.FoneColor;
    }
    const TViewCamera& Saved;
};

}  // namespace

// Makes a title or producer fit to stand in the file header, since GL2PS adds no escapes. Control
// characters, line breaks among them, are dropped first, so the text cannot end a header line
// early. An empty text counts as ASCII.
std::string GraphicsHeaderText(std::string_view text, std::uint16_t file_format) {
    std::u32string chars;
    for (char32_t c : utf8::ToU32(text))
        if (c >= 0x20 && !(c >= 0x7F && c < 0xA0) && c != 0xFFFE && c != 0xFFFF) chars.push_back(c);
    const bool ascii = std::all_of(chars.begin(), chars.end(), [](char32_t c) { return c < 0x7F; });
    // Writes a byte as a backslash and exactly three octal digits, so that a digit following in
    // the text is not read as part of the escape.
    auto octal = [](std::string& out, unsigned byte) {
        const char digits[] = {'\\', static_cast<char>('0' + ((byte >> 6) & 7)),
                               static_cast<char>('0' + ((byte >> 3) & 7)), static_cast<char>('0' + (byte & 7))};
        out.append(digits, 4);
    };
    std::string out;
    switch (file_format) {
        case gfPDF:
            // Inside "(...)": a PDF text string, PDFDocEncoding for ASCII, else UTF-16BE with its mark.
            if (ascii) {
                for (char32_t c : chars) {
                    if (c == '(' || c == ')' || c == '\\') out += '\\';
                    out += static_cast<char>(c);
                }
            } else {
                // The mark FE FF comes first, then each UTF-16 unit with its high byte leading:
                // U+00E9 gives \376\377\000\351. Characters beyond U+FFFF take two units.
                octal(out, 0xFE);
                octal(out, 0xFF);
                for (char16_t u : utf8::ToU16(utf8::FromU32(chars))) {
                    octal(out, static_cast<unsigned>(u) >> 8);
                    octal(out, static_cast<unsigned>(u) & 0xFF);
                }
            }
            return out;
        case gfSVG:
            for (char32_t c : chars) {
                switch (c) {
                    case '&': out += "&amp;"; break;
                    case '<': out += "&lt;"; break;
                    case '>': out += "&gt;"; break;
                    case '"': out += "&quot;"; break;
                    case '\'': out += "&apos;"; break;
                    default: out += utf8::FromCodePoint(c);
                }
            }
            return out;
        default: {
            // A DSC comment of a 7-bit file: plain text, or a PostScript string with escapes.
            const std::string plain = utf8::FromU32(chars);
            // An ASCII text that begins with a parenthesis is not returned as it is, because it
            // would read as the start of a PostScript string; "(a)" becomes "(\(a\))".
            if (ascii && (plain.empty() || plain.front() != '(')) return plain;
            out += '(';
            for (unsigned char c : plain) {
                if (c == '(' || c == ')' || c == '\\') {
                    out += '\\';
                    out += static_cast<char>(c);
                } else if (c >= 0x7F) {
                    // Here the bytes are those of UTF-8, unlike the PDF case: U+00E9 gives
                    // \303\251.
                    octal(out, c);
                } else {
                    out += static_cast<char>(c);
                }
            }
            out += ')';
            return out;
        }
    }
}

// Finds the fence's rectangle in the units of VolumeWindow. It relies on the camera's matrices,
// view vectors and frustum being up to date. On false the outputs are left unset, so the caller
// must fill them another way.
bool FenceWindow(const TViewCamera& c, const TFence& fence, double& left, double& bottom, double& width,
                 double& height) {
    if (fence.Width <= 0 || fence.Height <= 0) return false;
    if (!c.FViewOptions.Perspective) {
        // The target is subtracted first because the model-view matrix works on coordinates
        // relative to it. The parallel volume is in model units, so width and height need no
        // scaling.
        const TVector3D v = MatTransformVector(c.FModelViewMatrix, Vec3DAdd(fence.LeftBottom, {-c.dx, -c.dy, -c.dz}));
        left = v.x;
        bottom = v.y;
        width = fence.Width;
        height = fence.Height;
        return true;
    }
    // In perspective the fence corner is carried along the ray from the eye E to the near plane,
    // where the projection's rectangle lies.
    const TVector3D E = c.EyePoint();
    const TVector3D D = Vec3DAdd(fence.LeftBottom, Vec3DNegate(E));
    const TPlane& nearPlane = c.FViewOptions.Frustum[5];
    const double nd = nearPlane.a * D.x + nearPlane.b * D.y + nearPlane.c * D.z;
    const double L = std::fabs(Vec3DDot(D, c.FViewVector));
    // A ray parallel to the near plane never meets it, and a corner level with the eye would make
    // the division by L below fail.
    if (std::fabs(nd) < LengthTolerance || L < LengthTolerance) return false;
    // Solves the plane equation for E + t * D; N is the point where the ray crosses the near
    // plane.
    const double t = -(nearPlane.a * E.x + nearPlane.b * E.y + nearPlane.c * E.z + nearPlane.d) / nd;
    const TVector3D N = Vec3DAdd(E, Vec3DScale(D, t));
    const TVector3D r = Vec3DAdd(N, Vec3DNegate(E));
    left = Vec3DDot(r, c.FViewXVector);
    bottom = Vec3DDot(r, c.FViewYVector);
    // Sizes shrink by similar triangles: with pNear = 10 and a corner at depth L = 200, a fence 40
    // wide becomes 2 wide. The depth of the one corner serves for the whole fence.
    width = fence.Width * c.pNear / L;
    height = fence.Height * c.pNear / L;
    return true;
}

// Height in pixels that keeps the proportions of the fence or the view: 800 pixels across a fence
// of 40 by 30 give 600. A result of 0 means there is no usable proportion, and MakeBitmapImage
// then returns an empty image.
std::int32_t ExportImageHeight(const TViewCamera& c, std::int32_t Xsize, bool UseFence, const TFence& fence) {
    if (UseFence) {
        if (fence.Width <= 0) return 0;
        return static_cast<std::int32_t>(std::nearbyint(Xsize * fence.Height / fence.Width));
    }
    if (c.FViewOptions.Aspect <= 0) return 0;
    return static_cast<std::int32_t>(std::nearbyint(Xsize / c.FViewOptions.Aspect));
}

TViewBitmap TViewExporter::MakeBitmapImage(std::int32_t Xsize, bool UseFence, bool UseBackground,
                                           const TFence& view_fence, const TRange3D& rng, bool Transparent,
                                           bool fitrng) {
    TViewCamera& c = FRenderer.Camera();
    const std::int32_t H = ExportImageHeight(c, Xsize, UseFence, view_fence);
    if (Xsize <= 0 || H <= 0) return {};
    // The product is formed in std::size_t, since width times height times four bytes can exceed
    // 32 bits.
    if (static_cast<std::size_t>(Xsize) * static_cast<std::size_t>(H) * 4 > MaxBitmapBytes) return {};
    GLScope scope(FGL);
    GLint maxRender = 0, maxViewport[2] = {0, 0};
    FGL.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRender);
    FGL.GetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    std::int32_t tile = std::max(1, TileSize);
    // A tile may exceed neither the largest renderbuffer nor the largest viewport; a limit of 0 or
    // less is ignored.
    for (const GLint limit : {maxRender, maxViewport[0], maxViewport[1]})
        if (limit > 0) tile = std::min<std::int32_t>(tile, limit);
    const std::int32_t tw = std::min(tile, Xsize), th = std::min(tile, H);

    const TViewCamera saved = c;
    // With OnPaint taken away, an UpdateView during the export cannot repaint the window. It is
    // moved out after the copy above and put back at the end.
    auto paint = std::move(c.OnPaint);
    c.OnPaint = nullptr;
    double l, b, w, h;
    // A fence that cannot be projected falls back to the whole view. The range is fitted only when
    // no fence rectangle was found.
    if (!(UseFence && FenceWindow(c, view_fence, l, b, w, h))) {
        if (fitrng) c.FitRange(rng, true);
        VolumeWindow(c, l, b, w, h);
    }
    // H was rounded to whole pixels, so the height is worked out again to keep pixels square: w =
    // 50 over 1000 pixels with H = 333 gives h = 16.65, which is 0.05 a pixel both ways. The
    // bottom edge stays and the top moves.
    h = w * H / Xsize;
    const TVector4F& bg = c.FoneColor;
    const bool black = bg.x < BlackChannel && bg.y < BlackChannel && bg.z < BlackChannel;
    // A black or unwanted background turns into white with zero alpha.
    c.FoneColor = UseBackground && !black ? bg : TVector4F{1, 1, 1, 0};
    // Size and scale are those of the whole image, not of a tile, so that what depends on them
    // comes out alike in every tile.
    c.FViewOptions.VPPixelSize = H;
    c.FViewOptions.PixPerUnit = H / h;
    // Lines keep their width relative to the image's width: the view draws them in device pixels.
    const std::int32_t viewWidth = FRenderer.DeviceViewport()[2];
    // An image 3000 pixels wide made from a view 1000 wide draws its lines three times as thick.
    c.FViewOptions.LineWidthScaleFactor =
        viewWidth > 0 ? static_cast<float>(static_cast<double>(Xsize) / viewWidth) : 1.0f;

    GLuint fbo = 0, color = 0, depth = 0;
    FGL.GenFramebuffers(1, &fbo);
    FGL.GenRenderbuffers(1, &color);
    FGL.GenRenderbuffers(1, &depth);
    FGL.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    FGL.BindRenderbuffer(GL_RENDERBUFFER, color);
    FGL.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, tw, th);
    FGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    FGL.BindRenderbuffer(GL_RENDERBUFFER, depth);
    FGL.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, tw, th);
    FGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    // An incomplete framebuffer leaves the image empty, but the clean-up and the restoring of the
    // camera below still run.
    const bool complete = fbo != 0 && FGL.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    TViewBitmap image;
    if (complete) {
        image.Width = Xsize;
        image.Height = H;
        image.Transparent = Transparent;
        image.Pixels.assign(static_cast<std::size_t>(Xsize) * H * 4, 0);
        std::vector<std::uint8_t> rows(static_cast<std::size_t>(tw) * th * 4);
        FGL.DrawBuffer(GL_COLOR_ATTACHMENT0);
        FGL.ReadBuffer(GL_COLOR_ATTACHMENT0);
        // The copy below counts on rows of exactly tw * 4 bytes, with no padding.
        FGL.PixelStorei(GL_PACK_ALIGNMENT, 1);
        const double upx = w / Xsize, upy = h / H;
        for (std::int32_t y0 = 0; y0 < H; y0 += th)
            for (std::int32_t x0 = 0; x0 < Xsize; x0 += tw) {
                // For 5000 pixels in tiles of 2048 the columns start at 0, 2048 and 4096, and the
                // last keeps 904 pixels. y0 counts from the bottom of the image, as OpenGL does.
                const std::int32_t cw = std::min(tw, Xsize - x0), ch = std::min(th, H - y0);
                // A full-size tile window; only its cw x ch pixels are kept.
                c.FViewport = {0, 0, tw, th};
                c.ClientWidth = tw;
                c.ClientHeight = th;
                // The right edge of one tile is computed as the left edge of the next, so the
                // parts join without a gap. The unit per pixel is the same in all tiles, including
                // those cut at the border.
                c.FProjMatrix =
                    WindowProjection(c, l + x0 * upx, l + (x0 + tw) * upx, b + y0 * upy, b + (y0 + th) * upy);
                // The frustum planes come from the matrices, so they are renewed after each change
                // of the projection; otherwise they would still describe the previous tile.
                c.UpdateFrustum();
                c.FViewOptions.VPSize = c.FViewOptions.Perspective ? c.Min_vNear : 2 * c.vRight;
                FGL.Viewport(0, 0, tw, th);
                FRenderer.PaintForExport(false, true, UseBackground, false);
                FGL.ReadPixels(0, 0, tw, th, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
                for (std::int32_t r = 0; r < ch; ++r) {
                    const std::uint8_t* src = &rows[static_cast<std::size_t>(r) * tw * 4];
                    // ReadPixels gives the bottom row first while the image holds the top row
                    // first: with H = 600, row 0 goes to row 599.
                    std::uint8_t* dst = &image.Pixels[(static_cast<std::size_t>(H - 1 - (y0 + r)) * Xsize + x0) * 4];
                    std::copy(src, src + static_cast<std::size_t>(cw) * 4, dst);
                }
            }
        // Without transparency every fourth byte, the alpha, is made opaque, whatever the painting
        // left there.
        if (!Transparent)
            for (std::size_t i = 3; i < image.Pixels.size(); i += 4) image.Pixels[i] = 255;
    }
    // The window's surface may itself be a framebuffer object. Its buffers are then named as
    // colour attachments, since GL_BACK exists only for framebuffer 0.
    const GLuint window = FRenderer.DefaultFramebuffer ? FRenderer.DefaultFramebuffer() : 0;
    FGL.BindFramebuffer(GL_FRAMEBUFFER, window);
    FGL.BindRenderbuffer(GL_RENDERBUFFER, 0);
    if (fbo != 0) FGL.DeleteFramebuffers(1, &fbo);
    if (color != 0) FGL.DeleteRenderbuffers(1, &color);
    if (depth != 0) FGL.DeleteRenderbuffers(1, &depth);
    FGL.DrawBuffer(window == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
    FGL.ReadBuffer(window == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
    // The camera goes back first, so that the viewport and matrices loaded below are the window's
    // and not those of the last tile.
    TCameraState(saved).Restore(c);
    c.OnPaint = std::move(paint);
    FRenderer.SetViewport();
    FRenderer.LoadMatrices();
    return image;
}

// drect is the page and vrect the place of the view on it, both with y downwards. Empty rectangles
// and unknown formats are refused before any file is made. True means the finished page now stands
// under filename; on failure nothing is renamed to it.
bool TViewExporter::CreateGriphicsFile(const std::string& title, const std::string& producer,
                                       const std::string& filename, std::uint16_t file_format, const TFence& fence,
                                       const TPixelRect& drect, const TPixelRect& vrect, double pscale, bool UseFence,
                                       bool UseBackGround, bool DrawBoundary) {
    FAttempts = 0;
    const TViewCamera& view = FRenderer.Camera();
    const std::int32_t vw = vrect.Right - vrect.Left, vh = vrect.Bottom - vrect.Top;
    const std::int32_t dw = drect.Right - drect.Left, dh = drect.Bottom - drect.Top;
    if (vw <= 0 || vh <= 0 || dw <= 0 || dh <= 0) return false;
    if (file_format != gfPS && file_format != gfEPS && file_format != gfPDF && file_format != gfSVG) return false;

    // The copy of the view that the page is drawn from: same settings, no overlays.
    TViewCamera clone;
    clone.FViewOptions = view.FViewOptions;
    clone.MultiSamplePossible = view.MultiSamplePossible;
    clone.UpdateViewport(vw, vh);
    clone.IsVisible = false;
    clone.SetVPSettings(view.GetSettings(), false);
    clone.FoneColor = view.FoneColor;
    clone.FoneColorT = view.FoneColorT;
    clone.FoneColorB = view.FoneColorB;
    clone.FViewOptions.ShowAxes = clone.FViewOptions.ShowGlobalAxes = clone.FViewOptions.ShowGrid = false;
    clone.FViewOptions.ViewID = 0;
    clone.UpdateView();
    // This value stands only when the clone has no usable PixPerUnit; otherwise it is replaced
    // below.
    if (pscale > LengthTolerance) clone.FViewOptions.LineWidthScaleFactor = static_cast<float>(1 / pscale);

    double l, b, w, h;
    // Here the fence must also be active. It is projected with the window's camera, whose matrices
    // match what the user sees.
    if (UseFence && fence.Active && FenceWindow(view, fence, l, b, w, h)) {
        // A fence 100 high on a view area of 400 points gives 4 points a unit, or 0.25 units a
        // point.
        clone.FViewOptions.PixPerUnit = vh / fence.Height;
        clone.UnitsPerPixel = 1 / clone.FViewOptions.PixPerUnit;
    } else {
        VolumeWindow(clone, l, b, w, h);
    }
    // The paper widths of the line widths are millimetres on a page of points: the page's own points
    // per unit give them, whatever the window drawn holds beside the area pscale was taken of.
    if (clone.FViewOptions.PixPerUnit > LengthTolerance)
        clone.FViewOptions.LineWidthScaleFactor = static_cast<float>(PointsPerMm / clone.FViewOptions.PixPerUnit);
    // The drawn part: the view rectangle within the page.
    TPixelRect rect{std::max(vrect.Left, drect.Left), std::max(vrect.Top, drect.Top),
                    std::min(vrect.Right, drect.Right), std::min(vrect.Bottom, drect.Bottom)};
    if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) return false;
    // The scale comes from the full view rectangle, so clipping to the page cuts the picture and
    // does not stretch it. With vrect from 50 to 250, a page 200 wide, l = 0 and w = 100, upx is
    // 0.5 and wr is 75: 150 points still show 75 units.
    const double upx = w / vw, upy = h / vh;
    const double wl = l + (rect.Left - vrect.Left) * upx, wr = l + w - (vrect.Right - rect.Right) * upx;
    // Page y runs down and the window's y runs up, so the bottom edge is measured from
    // vrect.Bottom and the top edge from vrect.Top.
    const double wb = b + (vrect.Bottom - rect.Bottom) * upy, wt = b + h - (rect.Top - vrect.Top) * upy;
    clone.FProjMatrix = WindowProjection(clone, wl, wr, wb, wt);
    clone.UpdateFrustum();
    clone.FViewOptions.VPSize = wr - wl;
    GLint pageViewport[4] = {0, 0, dw, dh};
    // OpenGL counts from the lower left corner of the page, hence the distance between the two
    // bottoms.
    GLint sceneViewport[4] = {rect.Left - drect.Left, drect.Bottom - rect.Bottom, rect.Right - rect.Left,
                              rect.Bottom - rect.Top};
    clone.FViewport = {sceneViewport[0], sceneViewport[1], sceneViewport[2], sceneViewport[3]};

    const std::filesystem::path target(filename);
    TOwnedTemporary part;
    try {
        // Writing goes to a temporary, so a failed export does not leave a half-written page under
        // the target's name.
        part = ReserveMarkedTemporary(target);
    } catch (const EAtomicFileError&) {
        return false;
    }
    std::FILE* stream = std::fopen(part.Path().c_str(), "wb");
    if (!stream) return false;
    TGL2PSHooks hooks(FGL);
    TViewRenderer pageRenderer(clone, hooks);
    // The view draws its contents with its own options: while the page is recorded they are the
    // page's (graphics mode with the paper widths and print patterns, the page's frustum and scale).
    pageRenderer.ViewDrawProcedure = [this](TViewOptions& vo) {
        if (!FRenderer.ViewDrawProcedure) return TViewInfo{};
        TViewOptions& own = FRenderer.Camera().FViewOptions;
        const TViewOptions saved = own;
        own = vo;
        const TViewInfo vi = FRenderer.ViewDrawProcedure(own);
        // Changes the procedure made to the options go back to the page's renderer, and the
        // window's camera gets its own options again.
        vo = own;
        own = saved;
        return vi;
    };
    // gl2ps writes its texts as given.
    const std::string pageTitle = GraphicsHeaderText(title, file_format);
    const std::string pageProducer = GraphicsHeaderText(producer, file_format);
    const std::string pageFile = target.filename().string();
    GLint options = GL2PS_SIMPLE_LINE_OFFSET | GL2PS_SILENT | GL2PS_BEST_ROOT | GL2PS_OCCLUSION_CULL;
    if (UseBackGround) options |= GL2PS_DRAW_BACKGROUND;
    // A PostScript page wider than high is a landscape page: declared so and turned onto the sheet,
    // so that a reader puts it on its paper whole. An EPS keeps its box as drawn.
    if (file_format == gfPS && dw > dh) options |= GL2PS_LANDSCAPE;
    bool ok = false;
    {
        GLScope scope(hooks);
        hooks.ClearColor(1, 1, 1, 1);
        const TVector4F& bg = view.FoneColor;
        // GL2PS cannot tell beforehand how much feedback a scene needs, so the buffer grows by
        // FeedbackStep after each overflow and the whole page is painted anew. If MaxFeedbackSize
        // is not enough either, ok stays false.
        for (GLint size = FeedbackStep; size <= MaxFeedbackSize; size += FeedbackStep) {
            ++FAttempts;
            // Each attempt writes over the one before from the start of the file.
            std::rewind(stream);
            GLint res =
                gl2psBeginPage(pageTitle.c_str(), pageProducer.c_str(), pageViewport, file_format, GL2PS_BSP_SORT,
                               options, GL_RGBA, 0, nullptr, 0, 0, 0, size, stream, pageFile.c_str());
            if (res != GL2PS_SUCCESS) break;
            hooks.Viewport(sceneViewport[0], sceneViewport[1], sceneViewport[2], sceneViewport[3]);
            // This has to come before gl2psBeginViewport, which takes the background from the
            // current clear colour. A black background keeps the white set above, so the page is
            // not flooded with ink.
            if (bg.x > BlackChannel || bg.y > BlackChannel || bg.z > BlackChannel)
                hooks.ClearColor(bg.x, bg.y, bg.z, bg.w);
            gl2psBeginViewport(sceneViewport);
            pageRenderer.PaintForExport(true, false, UseBackGround, DrawBoundary);
            // The viewport's primitives are parsed at its end: an overflow shows there.
            const GLint viewportRes = gl2psEndViewport();
            res = gl2psEndPage();
            if (viewportRes == GL2PS_OVERFLOW || res == GL2PS_OVERFLOW) continue;
            // GL2PS_NO_FEEDBACK means nothing was drawn; an empty page still counts as a success.
            ok = (viewportRes == GL2PS_SUCCESS || viewportRes == GL2PS_NO_FEEDBACK) &&
                 (res == GL2PS_SUCCESS || res == GL2PS_NO_FEEDBACK);
            break;
        }
    }
    // The call stands before ok in the condition so that it runs even after a failure; the same
    // holds for fclose below.
    ok = std::fflush(stream) == 0 && ok;
    const long written = std::ftell(stream);
    ok = std::fclose(stream) == 0 && ok;
    std::error_code ec;
    if (ok && written > 0) {
        // An earlier, overflowed attempt may have written further than the last one, so the file
        // is cut at the position where the last one ended.
        std::filesystem::resize_file(part.Path(), static_cast<std::uintmax_t>(written), ec);
        ok = !ec && part.RenameTo(target) == 0;
    } else {
        ok = false;
    }
    // A temporary that did not become the target is not left behind.
    part.Remove();
    FRenderer.SetViewport();
    FRenderer.LoadMatrices();
    return ok;
}

}  // namespace cvp
