// Attribute lists from outside, in the stream form of either width and in the Base64 blob form.
// A list read whole has the size it took, and writes back to the same bytes' worth.
#include "engine/foundation/KM3TAttrList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

using namespace cvp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int version = data[0] & 1 ? 1 : 14;
    TMemoryStream s(std::vector<std::uint8_t>(data + 1, data + size));
    TKM3TAttrList list;
    try {
        int n = list.ReadFromStream(s, version);
        if (n != list.GetSize(version)) std::abort();
        TMemoryStream out;
        if (list.WriteToStream(out, version) != n || out.Size() != n) std::abort();
        out.SetPosition(0);
        TKM3TAttrList back;
        if (back.ReadFromStream(out, version) != n || back.AsString() != list.AsString()) std::abort();
        (void)list.AsBlobString();
    } catch (const EStreamError&) {
    } catch (const EAttributeError&) {}
    try {
        TKM3TAttrList blob;
        blob.ReadFromBlobString(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const EStreamError&) {
    } catch (const EAttributeError&) {}
    return 0;
}
