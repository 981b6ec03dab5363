// Style blocks of a drawing from outside (text, table cell, table, value format, dimension and
// callout styles) in every record layout: the first byte chooses the kind, the second the
// version. A block that reads is written in the newest layout, read back to the same byte count
// and written again to the same bytes.
#include "engine/annotation/StylesManager.h"

#include "BoxGlyphSource.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace cvp;

namespace {

TNamedObjectsCollection& Collection(TStylesManager& sm, int kind) {
    switch (kind) {
        case 0: return sm.TextStyles;
        case 1: return sm.TableCellStyles;
        case 2: return sm.TableStyles;
        case 3: return sm.ValueFormats;
        case 4: return sm.DimensionStyles;
        default: return sm.CalloutStyles;
    }
}

std::vector<std::uint8_t> WriteBlock(TNamedObjectsCollection& c) {
    TMemoryStream out;
    const int n = c.WriteToStream(out, 0);
    if (n != out.Size()) std::abort();
    return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TGlyphSourceScope glyphs(std::make_shared<fuzz::TBoxGlyphs>());
    if (size < 2) return 0;
    const int kind = data[0] % 6;
    const int version = data[1] % 17;
    TMemoryStream s(std::vector<std::uint8_t>(data + 2, data + size));
    TStylesManager read;
    try {
        const int n = Collection(read, kind).ReadFromStream(s, version);
        if (n != s.Position()) std::abort();
    } catch (const EReadError&) {
        return 0;
    }
    const std::vector<std::uint8_t> first = WriteBlock(Collection(read, kind));
    TStylesManager again;
    TMemoryStream in(first);
    if (!first.empty()) {
        if (Collection(again, kind).ReadFromStream(in, 0) != static_cast<int>(first.size())) std::abort();
    }
    if (WriteBlock(Collection(again, kind)) != first) std::abort();
    return 0;
}
