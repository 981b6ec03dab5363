// Desktops in the settings store's hive file from outside, read as a desktop's load reads them:
// every key's name decoded and encoded again, its view bounds and settings (the defaults written,
// held until the end of the input) and the list of tool windows shown. A value of another kind
// ends in the store's error; nothing else may go wrong.
#include "engine/app/seams/SettingsStore.h"
#include "engine/forms/main/Desktops.h"
#include "platform/IniFile.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        auto p = std::filesystem::temp_directory_path() / ("cvp_fuzz_desktops_" + std::to_string(getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return folder;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

void ReadKey(cvp::ISettingsStore& store, const std::string& key) {
    using namespace cvp;
    for (std::size_t from = 0; from <= key.size();) {
        const std::size_t slash = std::min(key.find('\\', from), key.size());
        const std::string name = DesktopNameOfKey(key.substr(from, slash - from));
        const std::string again = DesktopKeyName(name);
        Check(DesktopNameOfKey(again) == name);
        for (const char c : again)
            Check(c != '\\' && c != '[' && c != ']' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
        from = slash + 1;
    }
    try {
        const TPixelRect b = ReadViewBounds(store, key, 1600, 1200);
        const double w = static_cast<double>(b.Right) - b.Left, h = static_cast<double>(b.Bottom) - b.Top;
        const TViewSettings s = ReadViewSettings(store, key, h > 0 ? w / h : 1);
        Check(s.ViewOrient >= voCustom && s.ViewOrient <= voIso);
        for (const std::string& part : SplitVisibleDockForms(store.ReadString(key, "VisibleDockForms")))
            Check(!part.empty() && part.find('|') == std::string::npos);
    } catch (const ERegistryException&) {}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(Folder() / "HKEY_CURRENT_USER.ini", std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    cvp::TMemIniFile ini;
    ini.SetText(text);
    try {
        cvp::TRegistrySettingsStore store(Folder());
        cvp::TSettingsUpdate update(store);
        for (const std::string& section : ini.ReadSections()) ReadKey(store, section);
    } catch (const cvp::ERegistryException&) {}
    return 0;
}
