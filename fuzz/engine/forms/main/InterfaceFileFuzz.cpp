// The interface layout reader on arbitrary input: a damaged file ends in EInterfaceFile; a file it
// reads writes back to bytes that read again to the same layout.
#include "engine/forms/main/InterfaceFile.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cvp::TInterfaceFile f;
    try {
        f = cvp::ReadInterfaceFile(std::span<const std::uint8_t>(data, size));
    } catch (const cvp::EInterfaceFile&) {
        return 0;
    }
    // Every index the reader let through lies inside its table.
    for (const cvp::TQvifItem& it : f.Items) {
        if (it.Caption < 0 || static_cast<std::size_t>(it.Caption) >= f.Captions.size()) std::abort();
        for (const cvp::TQvifLink& l : it.Links)
            if (l.Caption >= static_cast<std::int32_t>(f.Captions.size())) std::abort();
    }
    if (f.Bars.size() != f.BarCaptions.size()) std::abort();
    // What it writes it reads again; after one pass (a byte Windows-1251 leaves undefined becomes
    // "?") the layout stays the same.
    try {
        const cvp::TInterfaceFile again = cvp::ReadInterfaceFile(cvp::WriteInterfaceFile(f));
        if (!(cvp::ReadInterfaceFile(cvp::WriteInterfaceFile(again)) == again)) std::abort();
    } catch (const cvp::EInterfaceFile&) {
        std::abort();
    }
    return 0;
}
