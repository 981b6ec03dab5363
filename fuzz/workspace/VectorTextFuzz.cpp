// The vector text of workspace attributes ("X;Y;Z", as the server hands it back), read with a dot
// or a comma as the decimal separator (the first byte chooses). A text that reads must write and
// read back to the same vector; any other text must end in the conversion error.
#include "workspace/uCvUtils.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace cvp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    TFormatSettings settings;
    settings.DecimalSeparator = (data[0] & 1) ? ',' : '.';
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    TVector3D v;
    try {
        v = StrToVector3D(text, settings);
    } catch (const EConvertError&) {
        return 0;
    }
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(v[i])) std::abort();
    const TVector3D back = StrToVector3D(Vector3DToStr(v, settings), settings);
    for (int i = 0; i < 3; ++i)
        if (std::fabs(back[i] - v[i]) > 6e-11 + std::fabs(v[i]) * 1e-15) std::abort();
    return 0;
}
