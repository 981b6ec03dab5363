#pragma once
// Per-user data protection: a secret is sealed with AES-256-GCM under a key that only the user can
// read (a 32-byte key file of mode 0600 in the user's configuration folder, made on first use).
// A sealed blob opens only for the same user; a damaged or foreign blob opens to nothing.
#include <filesystem>
#include <optional>
#include <string>

namespace cvp {

// Seals the text; raises cvp::Exception when the key cannot be made or read.
std::string ProtectData(const std::string& plain);
// The text of a sealed blob, or nothing (no key, wrong key, damaged or truncated blob).
std::optional<std::string> UnprotectData(const std::string& sealed);

// <configuration folder>/Tavrel/RuZovovez/DataProtection.key
std::filesystem::path DataProtectionKeyFile();

}  // namespace cvp
