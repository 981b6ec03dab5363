#include "infrastructure/uHelpers.h"

#include "platform/Exception.h"
#include "platform/Paths.h"

#include <filesystem>

namespace cvp {

namespace {

// Bit numbers wrap like a shift on 32 bits: -1 is bit 31.
uint32_t Mask(int32_t Bit) { return uint32_t(1) << (((Bit % 32) + 32) % 32); }

void EnsureFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder))
        throw Exception("Cannot create the folder " + folder.string() + (ec ? ": " + ec.message() : ""));
}

}  // namespace

bool IsBitSet(uint32_t Value, int32_t Bit) { return (Value & Mask(Bit)) != 0; }

uint32_t SetBitState(uint32_t Value, int32_t Bit, bool State) {
    return State ? (Value | Mask(Bit)) : (Value & ~Mask(Bit));
}

std::string ExtractFileExtNoDot(std::string_view FileName) {
    auto dot = FileName.find_last_of('.');
    auto sep = FileName.find_last_of("/\\");
    if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep)) return {};
    return std::string(FileName.substr(dot + 1));
}

std::string GetAppDataFolder(std::string_view Name, int32_t Kind) {
    static const char* const kSubFolders[] = {"Import",  "Export",  "Sessions", "Settings", "Cashes",
                                              "Reports", "Backups", "Images",   "Temp"};
    std::filesystem::path folder = RoamingAppDataFolder() / std::string(Name);
    EnsureFolder(folder);
    if (Kind >= 1 && Kind <= 9) {
        folder /= kSubFolders[Kind - 1];
        EnsureFolder(folder);
    }
    std::string out = folder.string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

}  // namespace cvp
