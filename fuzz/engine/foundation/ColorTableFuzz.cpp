// Colour-table data from outside (a ".tbl" file or a drawing's block): read, derived tables, and
// the 768 bytes written back as they were read.
#include "engine/foundation/ColorTableFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace cvp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every short stream takes the same error path (and an error is slow: it carries its stack).
    if (size < 768 && size > 8) return 0;
    TMemoryStream s(std::vector<std::uint8_t>(data, data + size));
    TColorTable ct{};
    try {
        ReadColorTable(s, ct);
    } catch (const EStreamError&) {
        if (size >= 768) std::abort();
        return 0;
    }
    (void)GrayscaleColorTable(ct);
    TMemoryStream out;
    WriteColorTable(out, ct);
    if (out.Size() != 768 || std::memcmp(out.Bytes().data(), data, 768) != 0) std::abort();
    return 0;
}
