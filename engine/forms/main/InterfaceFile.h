#pragma once
// The byte form of interface layout files (".qvif"): the captions of the bar items, the captions of
// the bars, the records of the user's items (caption, command line, category, kind, drop-down links,
// images) and one record per bar (links, visibility, row, docking and floating place). Integers are
// 4 bytes little-endian, texts Windows-1251 with a count in front; image data carry no length and
// end where their own format ends (PNG at its end chunk, an icon with the images its directory
// lists, the glyph stream after its length). Reading checks every count, index and length against
// the bytes and tables there are and refuses a damaged file with EInterfaceFile.
#include "platform/Exception.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace cvp {

class EInterfaceFile : public Exception {
public:
    using Exception::Exception;
};

// Image source of an item's glyph: none, a program resource named by the command line, or embedded.
enum TQvifImageSource : std::uint8_t { isNone = 0, isResource = 1, isEmbedded = 2 };
// Format of embedded image data: the glyph stream (a length and PNG bytes), an icon, a PNG.
enum TQvifImageFormat : std::uint8_t { ifGlyph = 0, ifIcon = 1, ifPng = 2 };

struct TQvifImage {
    TQvifImageSource Source = isNone;
    TQvifImageFormat Format = ifPng;
    std::vector<std::uint8_t> Data;  // the image in its format (for ifGlyph the PNG inside)
    bool operator==(const TQvifImage&) const = default;
};

struct TQvifLink {
    std::uint8_t ItemTag = 0;   // not used on reading
    std::int32_t Caption = -1;  // index into the caption table; -1 a link to no listed item
    bool BeginGroup = false;
    bool Visible = true;
    bool operator==(const TQvifLink&) const = default;
};

struct TQvifItem {
    std::int32_t Caption = 0;  // index into the caption table
    std::string CommandLine;
    std::int32_t Category = 0;
    bool DropDown = false;
    bool Detachable = false;
    std::int32_t DetachingBar = -1;  // index into the bar table when detachable
    std::vector<TQvifLink> Links;
    TQvifImage Image, LargeImage;
    bool operator==(const TQvifItem&) const = default;
};

// Docking style of a bar: floating, or docked at a side.
enum TQvifDocking : std::uint8_t { dsNone = 0, dsLeft = 1, dsTop = 2, dsRight = 3, dsBottom = 4 };

struct TQvifBar {
    std::int32_t Caption = 0;  // index into the bar table
    std::uint8_t Tag = 0;      // 1 user bar, 0 built-in bar
    // A built-in bar: whether the user may customise it; its links are stored only then.
    bool QuickCustomizing = false;
    std::vector<TQvifLink> Links;
    bool Visible = true;
    bool OneOnRow = false;
    std::uint8_t Row = 0;
    TQvifDocking Docking = dsTop;
    std::int32_t DockedLeft = 0, DockedTop = 0;
    std::int32_t FloatingLeft = 0, FloatingTop = 0, FloatingWidth = 0, FloatingHeight = 0;
    bool HasLinks() const { return Tag != 0 || QuickCustomizing; }
    bool operator==(const TQvifBar&) const = default;
};

struct TInterfaceFile {
    std::vector<std::string> Captions;  // UTF-8
    std::vector<std::string> BarCaptions;
    std::vector<TQvifItem> Items;
    std::vector<TQvifBar> Bars;  // one per bar caption
    bool operator==(const TInterfaceFile&) const = default;
};

// The position of the first line equal to the text without regard to case; -1 when none.
std::int32_t QvifIndex(const std::vector<std::string>& table, const std::string& text);
// Captions of older versions renamed to the present ones.
std::string RenamedCaption(const std::string& caption);

std::vector<std::uint8_t> WriteInterfaceFile(const TInterfaceFile& f);
// Throws EInterfaceFile with a message naming what is damaged.
TInterfaceFile ReadInterfaceFile(std::span<const std::uint8_t> bytes);

}  // namespace cvp
