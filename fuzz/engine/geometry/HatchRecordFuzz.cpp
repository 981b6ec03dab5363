// The hatch record from outside, in every layout: what reading takes is what GetSize says and
// what writing gives, and the written record reads back to the same size.
#include "engine/foundation/Stream.h"
#include "engine/geometry/PG_HatchObject.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace cvp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int version = data[0] % 16;
    TMemoryStream s(std::vector<std::uint8_t>(data + 1, data + size));
    TPG_HatchObject h;
    int n = 0;
    try {
        n = h.ReadFromStream(s, version);
    } catch (const EStreamError&) {
        return 0;
    }
    if (n == 0) return 0;
    if (h.GetSize(version) != n) std::abort();
    TMemoryStream out;
    if (h.WriteToStream(out, version) != n || out.Size() != n) std::abort();
    out.SetPosition(0);
    TPG_HatchObject back;
    if (back.ReadFromStream(out, version) != n) std::abort();
    return 0;
}
