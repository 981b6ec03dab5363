// Annotation element records from outside (texts, text nodes, dimensions, callouts) through the
// element factory, in every file version (the first byte's low four bits): an element that
// reads is written again, and what it writes reads back to the same bytes. With the first
// byte's high bit the input is a group of records (a callout or a dimension after its parts)
// read by the group reader, which binds the parts; a callout or dimension it answers is written
// as a group again. The drawing's dimension style "D" draws its label as a callout of style "C".
#include "engine/annotation/PLCallOut.h"
#include "engine/annotation/PLDimension.h"
#include "engine/annotation/PLText.h"
#include "engine/elements/ElementFactory.h"
#include "engine/elements/ElementTree.h"

#include "BoxGlyphSource.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace cvp;

namespace {

class TQuietMessages : public TElementMessages {
public:
    void SizeError(std::string_view) override {}
    void RecordError(std::string_view t) override { Last = t; }
    std::string Last;
};

struct TSetUp {
    TSetUp() {
        SetElementMessages(&quiet);
        RegisterAnnotationElementKinds();
        auto named = std::make_shared<TTxtStyle>("A", TTxtStyle::DefaultSettings());
        sm.TextStyles.AddObject(named);
        TCallOutSettings cs = TCalloutStyle::DefaultSettings();
        cs.StyleName = "C";
        cs.FrameType = ftRectangle;
        cs.FrameAutoSize = true;
        sm.CalloutStyles.AddObject(std::make_shared<TCalloutStyle>("C", cs));
        TDimensionSettings ds = TDimensionStyle::DefaultSettings();
        ds.StyleName = "D";
        ds.TextStyle = "C";
        ds.CalloutAsLabel = true;
        sm.DimensionStyles.AddObject(std::make_shared<TDimensionStyle>("D", ds));
    }
    // Before the styles: their metrics come from it.
    TGlyphSourceScope glyphs{std::make_shared<fuzz::TBoxGlyphs>()};
    TQuietMessages quiet;
    TStylesManager sm;
};

TSetUp& setUp() {
    static TSetUp s;
    return s;
}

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

// Distinct ids down the tree, each part naming its owner.
void Number(TPLComplexElement& c, std::int32_t& next) {
    for (int i = 0; i < c.Count(); ++i) {
        TPLElement* e = c.GetSubElement(i);
        e->SetID(next++);
        e->SetComplexId(c.ID());
        if (auto* s = dynamic_cast<TPLComplexElement*>(e)) Number(*s, next);
    }
}

// The element with its whole tree of parts, as a group.
std::vector<std::uint8_t> WriteGroup(TPLComplexElement& c) {
    c.SetID(100);
    std::int32_t next = 101;
    Number(c, next);
    TMemoryStream out;
    try {
        WriteElementTree(c, out);
    } catch (const EElementWriteError&) {
        return {};
    }
    return out.Bytes();
}

// Record by record, the header's texts as above and its range (bytes 42 to 89), which every
// element computes again from its geometry: a label placed by a move carries its range along
// while a label read back computes it afresh, so the last bits may differ. Parts of other kinds
// (lines, curves, shapes, splines) are compared by kind and size only: their own records are the
// element model's target.
std::vector<std::uint8_t> MaskedGroup(std::vector<std::uint8_t> b) {
    std::size_t at = 0;
    auto mask = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to && i < b.size(); ++i) b[i] = 0;
    };
    while (at + 16 <= b.size()) {
        std::int32_t size = 0;
        for (int i = 3; i >= 0; --i) size = size * 256 + b[at + 12 + static_cast<std::size_t>(i)];
        if (size <= 0) break;
        const std::uint8_t kind = b[at + 4];
        const bool annotation = kind == etText || kind == etTextNode || kind == etDimension || kind == etCallout;
        mask(at + 20, annotation ? at + 90 : at + static_cast<std::size_t>(size));
        if (kind == etTextNode) mask(at + 102 + 20, at + 102 + 90);
        at += static_cast<std::size_t>(size);
    }
    return b;
}

// A bound callout holds exactly its parts.
void CheckCalloutParts(const TPLCallOut& c) {
    if (!c.GeometryCreated()) return;
    int parts = c.LabelObj() ? 1 : 0;
    for (int i = 0; i < c.LeadersCount(); ++i) {
        const TPLLeader& l = *c.GetLeader(i);
        parts += 1 + (l.InlineLeader() ? 1 : 0) + (l.Terminator() ? 1 : 0);
    }
    if (c.Frame()) ++parts;
    if (parts != c.Count()) std::abort();
}

// A dimension holds its label (a text or a callout, itself whole) first and its lines.
void CheckDimensionParts(const TPLDimension& d) {
    if (!d.LabelObj()) return;
    if (d.GetSubElement(0) != d.LabelObj() || !d.LabelTextObj() || !d.DimensionLine1()) std::abort();
    if (const TPLCallOut* c = d.LabelCallOut()) CheckCalloutParts(*c);
}

int GroupInput(const uint8_t* data, size_t size, int version) {
    TMemoryStream s(std::vector<std::uint8_t>(data + 1, data + size));
    std::unique_ptr<TPLComplexElement> e = ReadElementFromStream(s, version, &setUp().sm, 0);
    auto* c = dynamic_cast<TPLCallOut*>(e.get());
    auto* d = dynamic_cast<TPLDimension*>(e.get());
    // A callout whose parts fit no layout is left without them: nothing to write.
    if ((!c && !d) || e->Count() == 0) return 0;
    if (c) CheckCalloutParts(*c);
    if (d) CheckDimensionParts(*d);
    const std::vector<std::uint8_t> first = WriteGroup(*e);
    if (first.empty()) return 0;
    TMemoryStream in(first);
    setUp().quiet.Last.clear();
    std::unique_ptr<TPLComplexElement> back = ReadElementFromStream(in, 0, &setUp().sm, 0);
    const bool sameKind = back && back->ElementType() == e->ElementType();
    // Lines, curves and shapes at coordinates near the largest double may be moved beyond it and
    // are then written although their readers refuse them: the element model's matter, not the
    // annotation kinds' (they refuse to write such values).
    if (!sameKind && setUp().quiet.Last.find("not finite") != std::string::npos) return 0;
    if (!sameKind) std::abort();
    if (MaskedGroup(WriteGroup(*back)) != MaskedGroup(first)) std::abort();
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int version = data[0] % 16;
    if (data[0] & 0x80) return GroupInput(data, size, version);
    // The annotation kinds only (the element model's target covers the others).
    if (size < 6 || (data[5] != etText && data[5] != etTextNode && data[5] != etDimension && data[5] != etCallout))
        return 0;
    TMemoryStream s(std::vector<std::uint8_t>(data + 1, data + size));
    std::unique_ptr<TPLElement> e = ReadElement(s, version, &setUp().sm);
    if (!e) return 0;
    const std::vector<std::uint8_t> first = Write(*e);
    if (first.empty()) return 0;
    TMemoryStream in(first);
    std::unique_ptr<TPLElement> back = ReadElement(in, 0, &setUp().sm);
    if (!back || in.Position() != static_cast<std::int64_t>(first.size())) std::abort();
    if (Masked(Write(*back)) != Masked(first)) std::abort();
    return 0;
}
