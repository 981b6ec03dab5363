/*
 * Builds folder paths as plain strings that end in "/", so callers can append a file or folder
 * name directly.
 */
#include "planner/kit/CvP.App.Constant.h"

#include "platform/Paths.h"

#include <filesystem>
#include <system_error>

namespace cvp {

namespace {
std::string WithSlash(const std::filesystem::path& p) {
    std::string s = p.string();
    // A path that already ends in "/" is left alone, so the slash is not doubled.
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}
}  // namespace

std::string GetApplicationFolder() { return WithSlash(ProgramFolder()); }

std::string GetUserDataFolder() {
    const std::filesystem::path folder = RoamingAppDataFolder() / "RuZovovez";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return WithSlash(folder);
}

std::string GetTemplatesFolder() { return GetApplicationFolder() + "Templates/"; }

}  // namespace cvp
