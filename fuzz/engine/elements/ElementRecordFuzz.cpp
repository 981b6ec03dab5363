// Fuzz target of the element factory's readers: one record with every file version, and the
// whole input as an element group. Damaged input must be refused, never read out of bounds.
// What was read is copied, asked for its grips, range and measures, and written again; a
// record longer than its kind's GetSize(0) would overwrite its neighbour in place and stops.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/elements/ElementFactory.h"
#include "engine/elements/PLHandle.h"

namespace {

class QuietMessages : public cvp::TElementMessages {
public:
    void SizeError(std::string_view) override {}
    void RecordError(std::string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QuietMessages quiet;
    cvp::SetElementMessages(&quiet);
    if (size < 1) return 0;
    // The first byte chooses the file version; the rest is the record stream.
    const int version = data[0] % 15;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    {
        cvp::TMemoryStream s(bytes);
        while (s.Position() < s.Size()) {
            const std::int64_t at = s.Position();
            std::unique_ptr<cvp::TPLElement> e = cvp::ReadElement(s, version, nullptr);
            if (!e || s.Position() <= at) break;
            std::vector<std::unique_ptr<cvp::TPLHandle>> grips;
            e->GetHandles(grips);
            (void)e->CalcVolume(e->Aspect(), 0, false, false, false);
            (void)e->CalcArea(e->Aspect(), false, false, false);
            cvp::TRange3D r;
            (void)e->CalcElementRange(cvp::IdentityMatrix, 0xFFFF, r);
            std::unique_ptr<cvp::TPLElement> copy = e->CopyElement();
            // What was read can be written again.
            cvp::TMemoryStream out;
            try {
                const int n = e->WriteToStream(out, 0);
                if (n > e->GetSize(0)) __builtin_trap();
            } catch (const cvp::EWriteError&) {}
        }
    }
    {
        cvp::TMemoryStream s(bytes);
        std::unique_ptr<cvp::TPLComplexElement> g = cvp::ReadElementFromStream(s, version, nullptr, 0);
        (void)g;
    }
    return 0;
}
