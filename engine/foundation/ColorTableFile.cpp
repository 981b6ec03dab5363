/*
 * Converts colour tables between float entries and their stored bytes, and derives new tables and
 * line pictures in memory. Writing and reading share one slot mapping, so the two stay in step.
 * Loading either reads an existing file or falls back to the default palette, which it can also
 * write out. Problems with the file are raised as exceptions, so a false result means only that
 * nothing was read.
 */
#include "engine/foundation/ColorTableFile.h"

#include "engine/foundation/RussianCount.h"
#include "platform/AtomicFile.h"
#include "platform/FileError.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>

namespace cvp {

namespace {

// Position of entry `e` in the data: entry 255 first.
int DataSlot(int e) { return e == 255 ? 0 : e + 1; }

// One row per hue, from red through green and blue to magenta; the row number is also the hue's
// entry in the first sixteen of the default palette.
constexpr float Hues[16][3] = {{1, 0, 0}, {1, 0.314f, 0}, {1, 0.628f, 0}, {1, 1, 0}, {0.628f, 1, 0}, {0.314f, 1, 0},
                               {0, 1, 0}, {0, 1, 0.314f}, {0, 1, 0.628f}, {0, 1, 1}, {0, 0.628f, 1}, {0, 0.314f, 1},
                               {0, 0, 1}, {0.314f, 0, 1}, {0.628f, 0, 1}, {1, 0, 1}};

constexpr double HueGrey = 0.628;

}  // namespace

std::uint8_t ColorChannelToByte(float v) {
    const double r = std::nearbyint(static_cast<double>(v) * 255.0);
    // NaN, infinity and values beyond the 64-bit range become 0, because converting them to an
    // integer is undefined. Other values outside 0..1 wrap instead of clamping: 1.01 gives 257.55,
    // rounded to 258, stored as 2.
    if (!std::isfinite(r) || std::fabs(r) > 9.0e18) return 0;
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(r) & 0xFF);
}

void WriteColorTable(TStream& Stream, const TColorTable& CT) {
    std::array<std::uint8_t, ColorTableDataSize> data{};
    for (int e = 0; e < 256; ++e) {
        // Entry 255 goes to bytes 0 to 2, entry 0 to bytes 3 to 5 and entry 254 to bytes 765 to
        // 767.
        const int k = DataSlot(e);
        data[3 * k] = ColorChannelToByte(CT[e].x);
        data[3 * k + 1] = ColorChannelToByte(CT[e].y);
        data[3 * k + 2] = ColorChannelToByte(CT[e].z);
    }
    Stream.WriteBuffer(data.data(), data.size());
}

void ReadColorTable(TStream& Stream, TColorTable& CT) {
    // Read into a local buffer first, so that a short read throws before CT is touched.
    std::array<std::uint8_t, ColorTableDataSize> data{};
    const std::size_t got = Stream.Read(data.data(), data.size());
    if (got != data.size())
        throw EReadError("данные таблицы цветов занимают " + RussianCount(static_cast<std::int64_t>(got), BytesNoun) +
                         " вместо " + std::to_string(ColorTableDataSize));
    for (int e = 0; e < 256; ++e) {
        const int k = DataSlot(e);
        // Dividing by 255 undoes the scaling of ColorChannelToByte, so a table that is read and
        // written again keeps its bytes.
        CT[e] = {static_cast<float>(data[3 * k] / 255.0), static_cast<float>(data[3 * k + 1] / 255.0),
                 static_cast<float>(data[3 * k + 2] / 255.0), 1.0f};
    }
}

bool LoadColorTable(const std::filesystem::path& FileName, TColorTable& CT, bool CreateIfMissing) {
    std::error_code ec;
    // With ec given, exists() does not throw; a path that cannot be examined counts as missing and
    // goes on to the default palette.
    if (!FileName.empty() && std::filesystem::exists(FileName, ec)) {
        if (!std::filesystem::is_regular_file(FileName, ec))
            throw EFOpenError(
                std::string(std::filesystem::is_directory(FileName, ec) ? "это папка" : "это не обычный файл") +
                ", а не файл таблицы цветов");
        // A trial opening, made only to learn the system's reason from errno while it is still
        // fresh.
        std::FILE* probe = std::fopen(FileName.c_str(), "rb");
        if (!probe) throw EFOpenError("файл не открывается: " + FileErrorText(errno));
        std::fclose(probe);
        TFileStream f(FileName, TFileStream::fmOpenRead);
        ReadColorTable(f, CT);
        return true;
    }
    if (!CreateIfMissing) return false;
    // Set before any work on the disk, so the caller has a usable palette even when creating the
    // file throws.
    CT = DefaultColorTable();
    if (FileName.empty()) return false;
    const std::filesystem::path folder = FileName.parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        std::filesystem::create_directory(folder, ec);
        if (ec)
            throw EFCreateError("не удаётся создать папку \"" + folder.string() + "\": " + FileErrorText(ec.value()));
    }
    // Replaced whole, so a failed write leaves no torn file.
    TMemoryStream bytes;
    WriteColorTable(bytes, CT);
    try {
        WriteFileAtomically(
            FileName, std::string_view(reinterpret_cast<const char*>(bytes.Bytes().data()), bytes.Bytes().size()));
    } catch (const EAtomicFileError&) {
        throw EFCreateError("не удаётся записать файл \"" + FileName.string() + "\"");
    }
    return false;
}

TColorTable DefaultColorTable() {
    TColorTable ct{};
    for (int c = 0; c < 16; ++c) {
        ct[c] = {Hues[c][0], Hues[c][1], Hues[c][2], 0};
        float step[3];
        // A fifteenth of the way to the grey, of which only fourteen steps are taken, so no row
        // reaches it. For red the step is -0.0248 in R and about 0.0419 in G and B: entry 16 is
        // (0.9752, 0.0419, 0.0419) and entry 224 about (0.6528, 0.5861, 0.5861).
        for (int ch = 0; ch < 3; ++ch) step[ch] = static_cast<float>((HueGrey - static_cast<double>(Hues[c][ch])) / 15);
        for (int j = 1; j <= 14; ++j) {
            TVector4F& e = ct[c + 16 * j];
            for (int ch = 0; ch < 3; ++ch)
                e[ch] = static_cast<float>(static_cast<double>(Hues[c][ch]) + static_cast<double>(step[ch]) * j);
            e.w = 0;
        }
    }
    for (int k = 0; k < 16; ++k) {
        // From white at entry 240 down to 0.115 at entry 255; the ramp stops short of black.
        const auto g = static_cast<float>(1 - 0.059 * k);
        ct[240 + k] = {g, g, g, 0};
    }
    return ct;
}

TColorTable GrayscaleColorTable(const TColorTable& CT) {
    TColorTable out;
    for (int i = 0; i < 256; ++i) {
        const TVector4F& e = CT[i];
        // The weights add up to 1, so greys keep their level, while pure red becomes 0.299.
        const auto l = static_cast<float>(0.299 * static_cast<double>(e.x) + 0.587 * static_cast<double>(e.y) +
                                          0.114 * static_cast<double>(e.z));
        out[i] = {l, l, l, e.w};
    }
    return out;
}

TColorTable MonochromeColorTable(const TColorTable& CT, bool Black) {
    const TVector4F target = Black ? TVector4F{0, 0, 0, 1} : TVector4F{1, 1, 1, 1};
    TColorTable out = CT;
    // One channel over the limit is enough: with Black false, even (0, 0, 0.002) turns fully
    // white.
    for (TVector4F& e : out)
        if (static_cast<double>(e.x) > 0.001 || static_cast<double>(e.y) > 0.001 || static_cast<double>(e.z) > 0.001)
            e = target;
    return out;
}

std::vector<TLineStyleImage> LineStyleImages(const TLineStylesCollection& LineStyles, int Width, int Height) {
    std::vector<TLineStyleImage> images;
    // A negative size counts as 0 and leaves an image without pixels.
    const int w = std::max(Width, 0), h = std::max(Height, 0);
    for (const TLineStyle& style : LineStyles) {
        TLineStyleImage img;
        img.Width = w;
        img.Height = h;
        img.Description = style.Description;
        img.Value = style.Pattern;
        img.Pixels.resize(static_cast<std::size_t>(w) * h * 4);
        for (std::size_t p = 0; p < img.Pixels.size(); p += 4) {
            img.Pixels[p] = 255;
            img.Pixels[p + 1] = 0;
            img.Pixels[p + 2] = 255;
            img.Pixels[p + 3] = 255;
        }
        auto paint = [&](int x, int y) {
            // Clipping here lets the loops below ignore the size; a picture narrower than 16
            // simply loses the high bits.
            if (x < 0 || x >= w || y < 0 || y >= h) return;
            const std::size_t p = (static_cast<std::size_t>(y) * w + x) * 4;
            img.Pixels[p] = img.Pixels[p + 1] = img.Pixels[p + 2] = 0;
        };
        for (int j = 0; j < 16; ++j) {
            if (!(style.Pattern >> j & 1)) continue;
            for (int y : {7, 8}) {
                paint(j, y);
                if (w > 16) paint(j + 16, y);
            }
        }
        if (w > 0 && h > 0) {
            const std::size_t p = static_cast<std::size_t>(h - 1) * w * 4;
            // At height 16 this is a pixel of row 15, below the painted rows, so the key is the
            // magenta background 0xFF00FF.
            img.TransparentColor =
                std::uint32_t(img.Pixels[p]) << 16 | std::uint32_t(img.Pixels[p + 1]) << 8 | img.Pixels[p + 2];
        }
        images.push_back(std::move(img));
    }
    return images;
}

}  // namespace cvp
