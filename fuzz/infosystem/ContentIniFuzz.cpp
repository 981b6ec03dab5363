// "content.ini" of the content cache from outside (a damaged or planted file): every entry read as
// the facade reads it. A cache path never leaves the cache folder (or the name is refused with the
// file error), and a model section's flag reads without writing anything.
#include "infosystem/uOstrand.h"
#include "infosystem/uQsFileContent.h"
#include "infrastructure/uHelpers.h"
#include "platform/IniFile.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

// The common data folders below a folder of this run (set before the first use).
const std::filesystem::path& Settings() {
    static const std::filesystem::path folder = [] {
        const auto home = std::filesystem::temp_directory_path() / ("cvp_fuzz_content_" + std::to_string(getpid()));
        std::filesystem::create_directories(home);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        return cvp::QsCommonFolder(cvp::afSettings);
    }();
    return folder;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cvp;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path file = Settings() / "content.ini";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    const std::filesystem::path cache = QsCommonFolder(afCashes).lexically_normal();
    TMemIniFile ini;
    ini.SetText(text);
    for (const std::string& section : ini.ReadSections())
        for (const std::string& key : ini.ReadSection(section)) {
            (void)GetCachedFileHash(key);
            (void)GetCachedFileVersion(key);
            (void)ReadContentIniValue(1, section, key, "", 0);
            (void)ReadContentIniValue(2, section, key, "", 0);
            try {
                const std::filesystem::path p = GetCacheFileName(key, "");
                Check(p.parent_path() == cache);
                Check(p.filename().string().starts_with(key + "."));
            } catch (const EQsFileError&) {}
            (void)ReadModelDrawingProcessed(section, key);
        }
    // Reading wrote nothing back.
    std::ifstream in(file, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Check(after == text);
    return 0;
}
