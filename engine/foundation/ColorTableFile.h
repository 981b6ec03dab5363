#pragma once
// The colour table's persistent form and the tables derived from it:
// - the 768-byte colour-table data (a ".tbl" file, and the "COLOR TABLE" block of a drawing):
//   256 RGB byte triples, entry 255 first, then entries 0 to 254; no alpha (read as 1);
// - loading a colour-table file, or creating it with the default palette;
// - the default palette, and the grey and two-colour versions of a table;
// - the images of the line styles for a line-style picker, as RGBA pixel buffers (the picker
//   control itself belongs to the UI kit).
#include "engine/foundation/Stream.h"
#include "engine/foundation/Types3D.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cvp {

inline constexpr int ColorTableDataSize = 768;

// A channel (0..1) as a byte: times 255, rounded half to even, low 8 bits.
std::uint8_t ColorChannelToByte(float v);

// Raises `EWriteError` when the stream does not take the 768 bytes.
void WriteColorTable(TStream& Stream, const TColorTable& CT);
// Raises `EReadError` when the stream holds fewer than 768 bytes; CT is then unchanged.
void ReadColorTable(TStream& Stream, TColorTable& CT);

// True when CT was read from the existing file FileName. Otherwise, with CreateIfMissing, CT
// becomes the default palette and, when FileName is not empty, the file is written (its folder
// created when missing; the folder's parent must exist); false. Errors of opening (a folder or a
// file without read rights), reading or creating reach the caller (`EStreamError` and its kinds),
// their texts the reason in Russian, to follow the caller's own sentence.
bool LoadColorTable(const std::filesystem::path& FileName, TColorTable& CT, bool CreateIfMissing);

// Sixteen hues, fourteen rows moving them toward the grey 0.628, and sixteen greys; alpha 0.
TColorTable DefaultColorTable();
// R = G = B = 0.299 R + 0.587 G + 0.114 B; alpha kept.
TColorTable GrayscaleColorTable(const TColorTable& CT);
// Every entry with a channel above 0.001 becomes black (Black) or white, with alpha 1; black
// and nearly black entries stay as they are.
TColorTable MonochromeColorTable(const TColorTable& CT, bool Black);

// The picture of one line style: Width x Height RGBA pixels, row by row from the top, magenta
// background with the pattern's set bits painted black in rows 7 and 8 (bit j in column j,
// repeated at j + 16 when the image is wider than 16).
struct TLineStyleImage {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Pixels;    // R, G, B, A per pixel
    std::uint32_t TransparentColor = 0;  // 0xRRGGBB of pixel (0, Height - 1)
    std::string Description;             // the item's text
    std::int32_t Value = 0;              // the style's pattern
};

// One image per line style, in collection order.
std::vector<TLineStyleImage> LineStyleImages(const TLineStylesCollection& LineStyles, int Width, int Height);

}  // namespace cvp
