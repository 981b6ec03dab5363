// Annotation element records from outside (texts, text nodes, dimensions) through the element factory, in
// every file version (the first byte): an element that reads is written again, and what it
// writes reads back to the same bytes.
#include "engine/annotation/PLText.h"
#include "engine/elements/ElementFactory.h"

#include "BoxGlyphSource.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace cvp;

namespace {

class TQuietMessages : public TElementMessages {
public:
    void SizeError(std::string_view) override {}
    void RecordError(std::string_view) override {}
};

struct TSetUp {
    TSetUp() {
        SetElementMessages(&quiet);
        RegisterAnnotationElementKinds();
        auto named = std::make_shared<TTxtStyle>("A", TTxtStyle::DefaultSettings());
        sm.TextStyles.AddObject(named);
    }
    // Before the styles: their metrics come from it.
    TGlyphSourceScope glyphs{std::make_shared<fuzz::TBoxGlyphs>()};
    TQuietMessages quiet;
    TStylesManager sm;
};

std::vector<std::uint8_t> Write(TPLElement& e) {
    TMemoryStream out;
    try {
        e.WriteToStream(out, 0);
    } catch (const EElementWriteError&) {
        return {};
    }
    return out.Bytes();
}

// The header's group, aspect, read-only and application texts (bytes 20 to 41 of an element
// header, and of the label's header inside a node) are the element model's, which trims them
// on reading; they are left out of the comparison.
std::vector<std::uint8_t> Masked(std::vector<std::uint8_t> b) {
    auto mask = [&](std::size_t at) {
        for (std::size_t i = at + 20; i < at + 42 && i < b.size(); ++i) b[i] = 0;
    };
    mask(0);
    if (b.size() > 4 && b[4] == etTextNode) mask(102);
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TSetUp setUp;
    if (size < 1) return 0;
    const int version = data[0] % 16;
    // The annotation kinds only (the element model's target covers the others).
    if (size < 6 || (data[5] != etText && data[5] != etTextNode && data[5] != etDimension)) return 0;
    TMemoryStream s(std::vector<std::uint8_t>(data + 1, data + size));
    std::unique_ptr<TPLElement> e = ReadElement(s, version, &setUp.sm);
    if (!e) return 0;
    const std::vector<std::uint8_t> first = Write(*e);
    if (first.empty()) return 0;
    TMemoryStream in(first);
    std::unique_ptr<TPLElement> back = ReadElement(in, 0, &setUp.sm);
    if (!back || in.Position() != static_cast<std::int64_t>(first.size())) std::abort();
    if (Masked(Write(*back)) != Masked(first)) std::abort();
    return 0;
}
