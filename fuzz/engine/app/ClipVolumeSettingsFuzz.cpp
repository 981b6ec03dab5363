// A named clip box in the settings, from outside: the input gives each of the nine values a kind
// (none, binary, text, integer), a length and its bytes. The box is taken only when every value
// is a finite double of 8 bytes; otherwise the reason is given and the data stays as it was.
#include "engine/app/application/uClipVolume.h"
#include "engine/app/seams/SettingsStore.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cvp;
    const std::string key = "\\Software\\Fuzz\\ClipPlanes\\Box";
    TMemorySettingsStore store;
    std::size_t at = 0;
    bool sound = true;
    std::vector<double> values;
    for (const char* name : ClipVolumeValueNames) {
        if (at + 2 > size) {
            sound = false;
            break;
        }
        const std::uint8_t kind = data[at] % 4;
        const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        const std::uint8_t* bytes = data + at + 2;
        at += 2 + length;
        if (kind == 1) {
            store.WriteBinary(key, name, std::vector<std::uint8_t>(bytes, bytes + length));
            double v = 0;
            if (length == 8) std::memcpy(&v, bytes, 8);
            sound = sound && length == 8 && std::isfinite(v);
            values.push_back(v);
        } else {
            if (kind == 2) store.WriteString(key, name, std::string(bytes, bytes + length));
            if (kind == 3) store.WriteInteger(key, name, static_cast<std::int32_t>(length));
            sound = false;
        }
    }
    TClipVolumeData d{};
    d.FLength = 12.5;
    const std::string why = ReadClipVolumeSettings(store, key, d);
    Check(why.empty() == sound);
    if (!sound) {
        Check(d.FLength == 12.5 && d.Origin.x == 0 && d.az == 0);
        return 0;
    }
    const double got[] = {d.Origin.x, d.Origin.y, d.Origin.z, d.FLength, d.FWidth, d.FHeight, d.ax, d.ay, d.az};
    for (std::size_t i = 0; i < 9; ++i)
        Check(std::bit_cast<std::uint64_t>(got[i]) == std::bit_cast<std::uint64_t>(values[i]));
    TMemorySettingsStore again;
    WriteClipVolumeSettings(again, key, d);
    TClipVolumeData back{};
    Check(ReadClipVolumeSettings(again, key, back).empty());
    return 0;
}
