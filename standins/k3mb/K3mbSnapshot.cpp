/*
 * Draws nodes of a model into a pixel image in software and packs such an image as a PNG.
 * RenderSnapshot sends each model point through TProjector, which gives pixel x, y and a depth,
 * and hands the results to TRaster, which keeps the nearest colour per pixel. In both kinds of
 * projection a larger depth is nearer to the viewer, and the depth test relies on that.
 * SnapshotPixelOf uses the same projector, so its answers match the picture. Colours stay
 * 0x00BBGGRR until EncodePng splits them into bytes.
 */
#include "standins/k3mb/K3mbSnapshot.h"

#include "platform/AtomicFile.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

namespace cvp::k3mb {

namespace {

constexpr double Margin = 0.05;  // of each side

struct TVec {
    double x, y, z;
};
TVec Sub(const TVec& a, const TVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
TVec Cross(const TVec& a, const TVec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const TVec& a, const TVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero vector stays zero instead of dividing by zero; a face without area thus gets a zero
// normal and the darkest face shade.
TVec Unit(const TVec& a) {
    const double l = std::sqrt(Dot(a, a));
    return l > 0 ? TVec{a.x / l, a.y / l, a.z / l} : TVec{0, 0, 0};
}

// Model to view axes: u to the right, v up, w towards the viewer.
struct TView {
    TVec U, V, W;
    TVec Of(const TPoint3& p) const {
        const TVec q{p[0], p[1], p[2]};
        return {Dot(q, U), Dot(q, V), Dot(q, W)};
    }
};

TView ViewOf(TProjection projection) {
    if (projection == TProjection::Plan) return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The viewer stands towards +X, -Y and +Z. Up is eye x right, here (-1, 1, 2) before scaling,
    // so model Z points up in the picture.
    const TVec eye = Unit({1, -1, 1});
    const TVec right = Unit({1, 1, 0});
    return {right, Unit(Cross(eye, right)), eye};
}

// The view-to-pixel fit of the nodes' extents.
struct TFit {
    double Scale = 1, U0 = 0, V0 = 0, Cx = 0, Cy = 0;
    // V is subtracted because pixel rows count downwards while the view's V axis points up.
    std::array<double, 2> Pixel(const TVec& v) const { return {Cx + (v.x - U0) * Scale, Cy - (v.y - V0) * Scale}; }
};

TFit FitOf(const TModel& model, const std::vector<const TNode*>& nodes, const TView& view, int w, int h) {
    // The ranges start inverted, so the first point sets both ends and a range still inverted
    // after the walk means that there was no point at all.
    double minU = std::numeric_limits<double>::max(), maxU = -minU, minV = minU, maxV = -minU;
    VisitTree(model, nodes, [&](const TNode& n) {
        auto add = [&](const TPoint3& p) {
            const TVec v = view.Of(p);
            minU = std::min(minU, v.x), maxU = std::max(maxU, v.x);
            minV = std::min(minV, v.y), maxV = std::max(maxV, v.y);
        };
        for (const TMesh& m : n.Meshes)
            for (const TPoint3& p : m.Vertices) add(p);
        for (const TPolygon2D& p : n.Polygons)
            for (const TPoint2& q : p.Points) add({q[0], q[1], p.Z});
        for (const TAxis& a : n.Axes) add(a.Start), add(a.End);
    });
    TFit f;
    f.Cx = w / 2.0;
    f.Cy = h / 2.0;
    // Without geometry the defaults stay: scale 1, with the model origin at the picture's centre.
    if (minU > maxU) return f;
    // The floor keeps the division below defined when the points share one U or V, as with a
    // single point or a straight axis.
    const double du = std::max(maxU - minU, 1e-9), dv = std::max(maxV - minV, 1e-9);
    // The tighter side decides, so proportions are kept. For 200 x 100 pixels and an extent of 10
    // x 10 the candidates are 180 / 10 and 90 / 10, giving 9 pixels per unit.
    f.Scale = std::min(w * (1 - 2 * Margin) / du, h * (1 - 2 * Margin) / dv);
    // Each end is halved before the sum, since adding two very large ends first could overflow.
    f.U0 = minU / 2 + maxU / 2;
    f.V0 = minV / 2 + maxV / 2;
    // extents beyond what doubles can span draw nothing rather than overflow
    if (!std::isfinite(f.Scale) || !std::isfinite(f.U0) || !std::isfinite(f.V0)) f.Scale = 0;
    return f;
}

constexpr double Degree = 3.141592653589793 / 180;

// Model points to pixels with a depth that grows towards the viewer: the fitted projection, or
// the perspective of a camera (the depth then the inverse distance, which runs linearly over a
// triangle's pixels).
class TProjector {
public:
    TProjector(const TModel& model, const std::vector<const TNode*>& nodes, const TSnapshotSettings& settings, int w,
               int h) {
        // A camera that is set but not usable falls through to the fitted projection below.
        if (settings.Camera && CameraIsUsable(*settings.Camera)) {
            const TCamera& c = *settings.Camera;
            const double ch = std::cos(c.Azimuth * Degree), sh = std::sin(c.Azimuth * Degree);
            const double ce = std::cos(c.Elevation * Degree), se = std::sin(c.Elevation * Degree);
            FEye = {c.Eye[0], c.Eye[1], c.Eye[2]};
            FDir = {ce * ch, ce * sh, se};
            // Up is the view direction turned 90 degrees upwards in its vertical plane. It needs
            // no fixed reference axis, so it holds looking straight down too: at elevation -90 it
            // becomes (cos azimuth, sin azimuth, 0).
            const TVec up{-se * ch, -se * sh, ce};
            FView = {Cross(FDir, up), up, {-FDir.x, -FDir.y, -FDir.z}};
            FNear = c.Distance / 1000;
            // The focal length in pixels. For 800 x 600 and a 90 degree field it is 300 / tan 45 =
            // 300, so a point 10 ahead and 10 to the right lands 300 pixels right of the centre.
            FFocal = std::min(w, h) / 2.0 / std::tan(c.FieldOfView * Degree / 2);
            FCx = w / 2.0;
            FCy = h / 2.0;
            FPerspective = true;
            return;
        }
        FView = ViewOf(settings.Projection);
        FFit = FitOf(model, nodes, FView, w, h);
    }

    // Pixel x, y and depth; not finite behind the near plane.
    TVec Of(const TPoint3& p) const {
        if (!FPerspective) {
            const TVec v = FView.Of(p);
            const auto q = FFit.Pixel(v);
            return {q[0], q[1], v.z};
        }
        const TVec d = Sub({p[0], p[1], p[2]}, FEye);
        const double depth = Dot(d, FDir);
        // Written as a negated comparison so that a depth that is not a number is caught as well.
        // The NANs make Triangle and Line drop the whole shape; nothing is clipped at the near
        // plane.
        if (!(depth >= FNear)) return {NAN, NAN, NAN};
        return {FCx + FFocal * Dot(d, FView.U) / depth, FCy - FFocal * Dot(d, FView.V) / depth, 1 / depth};
    }
    // The light the faces are shaded by: from behind the viewer, above and to the right, so that
    // the three faces of a box seen at an isometric angle take three shades (towards the viewer
    // alone they took one).
    TVec Light() const {
        return Unit({FView.W.x + 0.35 * FView.U.x + 0.6 * FView.V.x, FView.W.y + 0.35 * FView.U.y + 0.6 * FView.V.y,
                     FView.W.z + 0.35 * FView.U.z + 0.6 * FView.V.z});
    }
    bool Perspective() const { return FPerspective; }

private:
    TView FView;
    TFit FFit;
    bool FPerspective = false;
    TVec FEye{}, FDir{};
    double FNear = 0, FFocal = 1, FCx = 0, FCy = 0;
};

// Scales the three colour channels separately and caps them, so bright colours do not spill into
// the next channel: with k = 1.1, 160 becomes 176 and 240 stops at 255.
std::uint32_t Shade(std::uint32_t c, double k) {
    if (!std::isfinite(k)) k = 1;
    auto ch = [&](int s) {
        const double v = ((c >> s) & 0xFF) * k;
        return static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0)) << s;
    };
    return ch(0) | ch(8) | ch(16);
}

// Holds the picture and one depth per pixel. Shapes may come in any order, because Plot lets the
// nearer one win.
class TRaster {
public:
    // Lines lie on top of the faces they belong to: lifted towards the viewer by a step of depth,
    // or by a ratio of it where the depth is an inverse distance.
    TRaster(int w, int h, std::uint32_t bg, bool inverseDepth) : FW(w), FH(h), FInverseDepth(inverseDepth) {
        FImage.Width = w;
        FImage.Height = h;
        FImage.Pixels.assign(static_cast<std::size_t>(w) * h, bg);
        // Depth clamps finite values to the finite float range, so the first shape to reach a
        // pixel always beats this start value.
        FDepth.assign(static_cast<std::size_t>(w) * h, -std::numeric_limits<float>::infinity());
    }

    // A triangle of pixel x, y and depth; pixel centres inside (or on the top-left edges) are filled.
    void Triangle(const TVec& a, const TVec& b, const TVec& c, std::uint32_t color) {
        for (const TVec* v : {&a, &b, &c})
            if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z)) return;
        // Twice the signed area. The weights below are divided by it, so its sign cancels out and
        // both windings are filled; slivers near zero are skipped because that division would be
        // meaningless.
        const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (!std::isfinite(area) || std::abs(area) < 1e-12) return;
        // The bounding box is clamped to the picture, which bounds the loops however large the
        // triangle is. In a picture 100 wide, x from -30 to 12.2 gives columns 0 to 13; the weight
        // test rejects pixels that the clamping brought in wrongly.
        const int x0 = Column(std::floor(std::min({a.x, b.x, c.x})));
        const int x1 = Column(std::ceil(std::max({a.x, b.x, c.x})));
        const int y0 = Row(std::floor(std::min({a.y, b.y, c.y})));
        const int y1 = Row(std::ceil(std::max({a.y, b.y, c.y})));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                // The weight of a corner is the area of the triangle between the pixel centre and
                // the other two corners, as a share of the whole. It is 1 at its own corner and 0
                // on the opposite edge.
                const double w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
                const double w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
                const double w2 = 1 - w0 - w1;
                // A weight of zero passes, so two triangles sharing an edge leave no gap along it.
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                Plot(x, y, Depth(w0 * a.z + w1 * b.z + w2 * c.z), color);
            }
    }

    void Line(const TVec& a, const TVec& b, std::uint32_t color) {
        // Stepping by the longer direction moves less than one pixel at a time, so the line has no
        // holes: from (0, 0) to (10, 4) the span is 10 and there are 11 steps.
        const double span = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
        // Bounds the number of steps, and with the next check keeps the pixel numbers within int.
        // In a 100 x 100 picture a line spanning over 800 pixels is not drawn.
        if (!std::isfinite(span) || !std::isfinite(a.z) || !std::isfinite(b.z) || span > 4.0 * (FW + FH)) return;
        if (std::abs(a.x) > 4.0 * FW || std::abs(a.y) > 4.0 * FH) return;  // starts far beyond the picture
        const int steps = static_cast<int>(std::ceil(span)) + 1;
        for (int i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            const int x = static_cast<int>(std::floor(a.x + (b.x - a.x) * t));
            const int y = static_cast<int>(std::floor(a.y + (b.y - a.y) * t));
            if (x >= 0 && y >= 0 && x < FW && y < FH) Plot(x, y, Lifted(Depth(a.z + (b.z - a.z) * t)), color);
        }
    }

    TImage Take() { return std::move(FImage); }

private:
    // Clamped while still a double, because converting a double beyond the range of int is
    // undefined.
    int Column(double x) const { return static_cast<int>(std::clamp(x, 0.0, FW - 1.0)); }
    int Row(double y) const { return static_cast<int>(std::clamp(y, 0.0, FH - 1.0)); }
    static float Depth(double z) {
        return static_cast<float>(
            std::clamp(z, -double(std::numeric_limits<float>::max()), double(std::numeric_limits<float>::max())));
    }
    void Plot(int x, int y, float depth, std::uint32_t color) {
        const std::size_t i = static_cast<std::size_t>(y) * FW + x;
        // Equal depths overwrite, so of two coplanar shapes the one drawn later shows.
        if (depth < FDepth[i]) return;
        FDepth[i] = depth;
        FImage.Pixels[i] = color;
    }

    // A fixed step would not suit inverse distances: at distance 1000 the depth is 0.001, and
    // adding 0.001 would bring the line to distance 500.
    float Lifted(float depth) const { return FInverseDepth ? depth * (1 + 1e-5f) : depth + 1e-3f; }

    int FW, FH;
    bool FInverseDepth;
    TImage FImage;
    std::vector<float> FDepth;
};

// Shared by drawing and encoding. The upper limit also keeps EncodePng's raw data, at most 16384 x
// 49153 bytes, within 32 bits.
void CheckSize(int width, int height) {
    if (width < 1 || height < 1 || width > MaxSnapshotSide || height > MaxSnapshotSide)
        throw EK3mbStoreError("k3mb snapshot: a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                              " pixels cannot be made");
}

// PNG stores its numbers with the highest byte first, unlike the store files.
void PutU32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

void Chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written, because a chunk's checksum covers its type and data but
    // not its length.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    PutU32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

bool CameraIsUsable(const TCamera& c) {
    for (double v : {c.Eye[0], c.Eye[1], c.Eye[2], c.Azimuth, c.Elevation, c.Distance, c.FieldOfView})
        if (!std::isfinite(v)) return false;
    // Both ends of the field are excluded because the focal length divides by the tangent of half
    // of it, which is 0 at 0 degrees and has no finite value at 180.
    return c.Distance > 0 && c.FieldOfView > 0 && c.FieldOfView < 180;
}

TImage RenderSnapshot(const TModel& model, const std::vector<const TNode*>& nodes, const TSnapshotSettings& settings,
                      int width, int height) {
    CheckSize(width, height);
    const TProjector view(model, nodes, settings, width, height);
    TRaster r(width, height, settings.Background, view.Perspective());
    auto px = [&](const TPoint3& p) { return view.Of(p); };
    // The caller's colour of a node or of a node above it wins over the colours the model's nodes
    // carry; of those the nearest holds.
    struct TShade {
        std::uint32_t Color;
        bool Asked;
    };
    // Climbs to the root for each start node. A caller's colour found anywhere on the way returns
    // at once, even when a nearer node has its own COLOR.
    auto start = [&](const TNode& n) {
        std::optional<std::uint32_t> own;
        for (const TNode* p = &n; p; p = p->Parent ? model.Find(p->Parent) : nullptr) {
            if (auto it = settings.Colors.find(p->Id); it != settings.Colors.end()) return TShade{it->second, true};
            // A parsed colour fits in 24 bits, so 1 << 24 can only be the fallback and marks a
            // node without a valid COLOR.
            if (!own && OwnColor(*p, 1u << 24) != 1u << 24) own = OwnColor(*p, 0);
        }
        return TShade{own.value_or(DefaultElementColor), false};
    };
    // Gives the same result as climbing from the node, using only the parent's answer: once a
    // caller's colour holds, only another caller's colour below it replaces it.
    auto down = [&](const TNode& n, TShade parent) {
        if (auto it = settings.Colors.find(n.Id); it != settings.Colors.end()) return TShade{it->second, true};
        return parent.Asked ? parent : TShade{OwnColor(n, parent.Color), false};
    };
    const TVec light = view.Light();
    VisitTreeDown<TShade>(model, nodes, start, down, [&](const TNode& n, TShade shade) {
        const std::uint32_t color = shade.Color;
        for (const TMesh& m : n.Meshes)
            for (const auto& f : m.Faces) {
                // The normal comes from the first three corners and stands for the whole face.
                const TVec n0 = Unit(Cross(Sub({m.Vertices[f[1]][0], m.Vertices[f[1]][1], m.Vertices[f[1]][2]},
                                               {m.Vertices[f[0]][0], m.Vertices[f[0]][1], m.Vertices[f[0]][2]}),
                                           Sub({m.Vertices[f[2]][0], m.Vertices[f[2]][1], m.Vertices[f[2]][2]},
                                               {m.Vertices[f[0]][0], m.Vertices[f[0]][1], m.Vertices[f[0]][2]})));
                // The absolute value shades a face alike from both sides, so winding does not
                // matter. The factor runs from 0.55 edge-on to the light up to 1; a level face in
                // plan view gets about 0.92.
                const std::uint32_t c = Shade(color, 0.55 + 0.45 * std::abs(Dot(n0, light)));
                const TVec a = px(m.Vertices[f[0]]);
                // A fan around corner 0 splits the face into two triangles fewer than it has
                // corners: a quad gives 0-1-2 and 0-2-3.
                for (std::size_t i = 1; i + 1 < f.size(); ++i)
                    r.Triangle(a, px(m.Vertices[f[i]]), px(m.Vertices[f[i + 1]]), c);
            }
        for (const TPolygon2D& p : n.Polygons) {
            // Reads the first point without a check, relying on the store's rule of at least three
            // points per polygon.
            const TVec a = px({p.Points[0][0], p.Points[0][1], p.Z});
            for (std::size_t i = 1; i + 1 < p.Points.size(); ++i)
                r.Triangle(a, px({p.Points[i][0], p.Points[i][1], p.Z}),
                           px({p.Points[i + 1][0], p.Points[i + 1][1], p.Z}), Shade(color, 1.1));
        }
        for (const TAxis& a : n.Axes) r.Line(px(a.Start), px(a.End), Shade(color, 0.4));
    });
    return r.Take();
}

// Builds a new projector per call, and without a usable camera that walks all the nodes to fit
// them, so many points cost many walks.
std::array<double, 2> SnapshotPixelOf(const TModel& model, const std::vector<const TNode*>& nodes,
                                      const TSnapshotSettings& settings, int width, int height, const TPoint3& p) {
    const TVec v = TProjector(model, nodes, settings, width, height).Of(p);
    return {v.x, v.y};
}

std::vector<std::uint8_t> EncodePng(const TImage& image) {
    CheckSize(image.Width, image.Height);
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(image.Height) * (1 + 3 * image.Width));
    for (int y = 0; y < image.Height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < image.Width; ++x) {
            const std::uint32_t c = image.At(x, y);
            // Red is the lowest byte of the colour, so shifting by 0, 8 and 16 gives the R, G, B
            // order that PNG expects.
            raw.push_back(static_cast<std::uint8_t>(c));
            raw.push_back(static_cast<std::uint8_t>(c >> 8));
            raw.push_back(static_cast<std::uint8_t>(c >> 16));
        }
    }
    // compress2 takes the buffer's capacity in packedSize and leaves the packed length there,
    // hence the resize afterwards.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        throw EK3mbStoreError("k3mb snapshot: the picture could not be compressed");
    packed.resize(packedSize);
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> ihdr;
    PutU32(ihdr, static_cast<std::uint32_t>(image.Width));
    PutU32(ihdr, static_cast<std::uint32_t>(image.Height));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});
    return out;
}

// Only a failed write gives false. Encoding happens before the try, so a bad size or failed
// compression still raises EK3mbStoreError.
bool WritePng(const TImage& image, const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = EncodePng(image);
    try {
        WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), false);
        return true;
    } catch (const EAtomicFileError&) {
        return false;
    }
}

}  // namespace cvp::k3mb
