#include "platform/Paths.h"

#include "platform/Exception.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace cvp {

namespace {

// An environment variable that names an absolute folder; empty otherwise (relative values are ignored).
std::filesystem::path AbsoluteEnv(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return {};
    std::filesystem::path p(v);
    return p.is_absolute() ? p : std::filesystem::path();
}

}  // namespace

std::filesystem::path UserProfileFolder() {
    if (auto home = AbsoluteEnv("HOME"); !home.empty()) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    throw Exception("The user's home folder is unknown: HOME is not set");
}

std::filesystem::path RoamingAppDataFolder() {
    if (auto p = AbsoluteEnv("XDG_DATA_HOME"); !p.empty()) return p;
    return UserProfileFolder() / ".local" / "share";
}

std::filesystem::path ConfigFolder() {
    if (auto p = AbsoluteEnv("XDG_CONFIG_HOME"); !p.empty()) return p;
    return UserProfileFolder() / ".config";
}

std::filesystem::path ProgramPath() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) throw Exception("The program's own path is unknown: " + ec.message());
    return p;
}

std::filesystem::path ProgramFolder() { return ProgramPath().parent_path(); }

}  // namespace cvp
