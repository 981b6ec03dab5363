// Ini text from outside: every read of every key, and the text written back reads back the same
// sections, keys and values.
#include "platform/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    cvp::TMemIniFile ini;
    ini.SetText(text);
    for (const auto& section : ini.ReadSections()) {
        for (const auto& key : ini.ReadSection(section)) {
            (void)ini.ReadString(section, key, "");
            (void)ini.ReadInteger(section, key, 0);
            (void)ini.ReadBool(section, key, false);
            (void)ini.ReadFloat(section, key, 0);
        }
        (void)ini.ReadSectionValues(section);
        (void)ini.ReadSectionLines(section);
    }
    cvp::TMemIniFile again;
    again.SetText(ini.GetText());
    if (again.ReadSections() != ini.ReadSections()) std::abort();
    for (const auto& section : ini.ReadSections())
        if (again.ReadSectionValues(section) != ini.ReadSectionValues(section)) std::abort();
    return 0;
}
