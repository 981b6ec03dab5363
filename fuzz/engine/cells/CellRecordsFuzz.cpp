// Cell, port, plant and section cell and table records from outside through the element factory, in every
// file version (the first byte), one by one and as an element group: damaged input must be
// refused, never read or written out of bounds, loop or exhaust memory. What reads is laid out
// (tables bind their parts), copied and written again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/annotation/PLText.h"
#include "engine/cells/CellElementKinds.h"
#include "engine/cells/KR3TCell.h"
#include "engine/elements/ElementFactory.h"
#include "fuzz/engine/annotation/BoxGlyphSource.h"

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
        RegisterCellElementKinds();
        TTableCellSettings cs;
        cs.StyleName = "C";
        cs.Filled = true;
        sm.TableCellStyles.AddObject(std::make_shared<TTableCellStyle>("C", cs));
        TTableSettings ts;
        ts.StyleName = "T";
        ts.DataStyle = ts.HeaderStyle = "C";
        sm.TableStyles.AddObject(std::make_shared<TTableStyle>("T", ts));
    }
    TGlyphSourceScope glyphs{std::make_shared<fuzz::TBoxGlyphs>()};
    TQuietMessages quiet;
    TStylesManager sm;
};

void Exercise(TPLElement& e, TStylesManager& sm) {
    e.SetStyles(&sm);
    e.GenerateGraphics();
    TRange3D r;
    e.CalcElementRange(IdentityMatrix, 0xFFFF, r);
    if (auto* k = dynamic_cast<TKR3TCell*>(&e)) {
        // Section cells: picking, the section parameters and the end-for-end mirror.
        (void)k->GetNearestPort2({0, 0, 10}, {0, 0, -1});
        (void)k->GetNearestPort({1, 1, 1}, 1e-6);
        k->SetActivePort(k->ActivePort() + 1);
        k->SetSectionAngle(k->SectionAngle() + 0.5);
        k->Mirror({0, 0, 0}, {0, 0, 1}, false);
    }
    std::unique_ptr<TPLElement> copy = e.CopyElement();
    for (TPLElement* x : {&e, copy.get()}) {
        if (!x) continue;
        TMemoryStream out;
        try {
            x->WriteToStream(out, 0);
        } catch (const EWriteError&) {}
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TSetUp setUp;
    if (size < 1) return 0;
    const int version = data[0] % 16;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    {
        TMemoryStream s(bytes);
        while (s.Position() < s.Size()) {
            const std::int64_t at = s.Position();
            std::unique_ptr<TPLElement> e = ReadElement(s, version, &setUp.sm);
            if (!e || s.Position() <= at) break;
            Exercise(*e, setUp.sm);
        }
    }
    {
        TMemoryStream s(bytes);
        std::unique_ptr<TPLComplexElement> g = ReadElementFromStream(s, version, &setUp.sm, 0);
        if (g) Exercise(*g, setUp.sm);
    }
    return 0;
}
