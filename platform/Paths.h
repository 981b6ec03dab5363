#pragma once
// Per-user and per-program folders in place of the Windows known folders:
// roaming application data -> $XDG_DATA_HOME (default ~/.local/share), the user's profile -> $HOME,
// settings -> $XDG_CONFIG_HOME (default ~/.config), and the folder of the running executable.
// None of them creates anything; callers create what they need.
#include <filesystem>

namespace cvp {

std::filesystem::path RoamingAppDataFolder();
std::filesystem::path UserProfileFolder();
std::filesystem::path ConfigFolder();

// The running executable's full path and its folder (from /proc/self/exe).
std::filesystem::path ProgramPath();
std::filesystem::path ProgramFolder();

}  // namespace cvp
