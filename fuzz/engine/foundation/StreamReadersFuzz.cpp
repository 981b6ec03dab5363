// The shared small byte forms from outside: element and display headers of every layout, fixed
// ANSI texts, vectors, ranges and matrices. A header read whole writes back in as many bytes.
#include "engine/foundation/StreamUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace cvp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int version = data[0] % 16;
    const int textWidth = data[1];
    TMemoryStream s(std::vector<std::uint8_t>(data + 2, data + size));
    try {
        TPLElementHeader h;
        if (ReadElementHeader(h, s, version) == ElementHeaderSize) {
            TMemoryStream out;
            if (WriteElementHeader(h, out, version) != ElementHeaderSize || out.Size() != ElementHeaderSize)
                std::abort();
        }
        TPLDisplayHeader d;
        (void)ReadDisplayHeader(d, s);
        TVector3D v;
        (void)ReadVector3D(v, s);
        (void)ReadVector3Ext(v, s);
        TVector3F f;
        (void)ReadVector3F(f, s);
        TRange3D r;
        (void)ReadRange3D(r, s);
        TMatrix4x4D m;
        (void)ReadMatrix(m, s);
        (void)ReadFixedAnsi(s, textWidth);
    } catch (const EStreamError&) {
        // A short or damaged stream: the reader's error.
    }
    return 0;
}
