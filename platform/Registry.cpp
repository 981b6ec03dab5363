#include "platform/Registry.h"

#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

namespace cvp {

namespace {

const char* HiveName(TRootKey k) {
    switch (k) {
        case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
        case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
        case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
        case HKEY_USERS: return "HKEY_USERS";
    }
    return "HKEY_CURRENT_USER";
}

std::string IdentOf(std::string_view name) { return name.empty() ? std::string("@") : std::string(name); }

std::string Escape(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string Unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char n = s[++i];
            out += n == 'n' ? '\n' : (n == 'r' ? '\r' : n);
        } else {
            out += s[i];
        }
    }
    return out;
}

[[noreturn]] void InvalidType(std::string_view name) {
    throw ERegistryException("Invalid data type for '" + std::string(name) + "'");
}

}  // namespace

std::string NormalizePath(std::string_view path) {
    std::string out;
    std::size_t i = 0;
    while (i < path.size()) {
        const std::size_t j = std::min(path.find('\\', i), path.size());
        if (j > i) {
            if (!out.empty()) out += '\\';
            out.append(path.substr(i, j - i));
        }
        i = j + 1;
    }
    return out;
}

std::filesystem::path RegistryFolder() { return ConfigFolder() / "Tavrel" / "RuZovovez"; }

TRegistry::TRegistry(std::filesystem::path folder) : FFolder(std::move(folder)) {}

TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(TRootKey key) {
    CloseKey();
    FRootKey = key;
}

TIniFile& TRegistry::Hive() const {
    auto& p = FHives[FRootKey];
    if (!p) {
        std::error_code ec;
        std::filesystem::create_directories(FFolder, ec);
        p = std::make_unique<TIniFile>(FFolder / (std::string(HiveName(FRootKey)) + ".ini"));
    }
    return *p;
}

void TRegistry::BeginUpdate() { Hive().BeginUpdate(); }

void TRegistry::EndUpdate() { Hive().EndUpdate(); }

std::string TRegistry::Resolve(std::string_view key) const {
    if (!key.empty() && key.front() == '\\') return NormalizePath(key);
    if (FOpen && !FCurrentPath.empty()) return NormalizePath(FCurrentPath + "\\" + std::string(key));
    return NormalizePath(key);
}

bool TRegistry::KeyExists(std::string_view key) const {
    const std::string path = Resolve(key);
    if (path.empty()) return true;
    const TIniFile& hive = Hive();
    if (hive.SectionExists(path)) return true;
    const std::string prefix = utf8::Lower(path + "\\");
    for (const std::string& s : hive.ReadSections())
        if (utf8::Lower(s).starts_with(prefix)) return true;
    return false;
}

bool TRegistry::OpenKey(std::string_view key, bool CanCreate) {
    const std::string path = Resolve(key);
    if (!CanCreate && !KeyExists("\\" + path)) return false;
    FCurrentPath = path;
    FOpen = true;
    return true;
}

void TRegistry::CloseKey() {
    FOpen = false;
    FCurrentPath.clear();
}

bool TRegistry::DeleteKey(std::string_view key) {
    const std::string path = Resolve(key);
    if (path.empty() || !KeyExists("\\" + path)) return false;
    TIniFile& hive = Hive();
    const std::string prefix = utf8::Lower(path + "\\");
    for (const std::string& s : hive.ReadSections())
        if (utf8::SameText(s, path) || utf8::Lower(s).starts_with(prefix)) hive.EraseSection(s);
    return true;
}

bool TRegistry::ValueExists(std::string_view name) const {
    return FOpen && Hive().ValueExists(FCurrentPath, IdentOf(name));
}

bool TRegistry::DeleteValue(std::string_view name) {
    if (!ValueExists(name)) return false;
    Hive().DeleteKey(FCurrentPath, IdentOf(name));
    return true;
}

std::vector<std::string> TRegistry::GetValueNames() const {
    std::vector<std::string> names;
    if (!FOpen) return names;
    for (std::string& n : Hive().ReadSection(FCurrentPath)) names.push_back(n == "@" ? std::string() : std::move(n));
    return names;
}

std::vector<std::string> TRegistry::GetKeyNames() const {
    std::vector<std::string> names;
    if (!FOpen) return names;
    const std::string prefix = FCurrentPath.empty() ? std::string() : utf8::Lower(FCurrentPath + "\\");
    std::vector<std::string> seen;  // lower-cased names already listed
    for (const std::string& s : Hive().ReadSections()) {
        const std::string path = NormalizePath(s);
        if (!utf8::Lower(path).starts_with(prefix) || path.size() <= prefix.size()) continue;
        std::string rest = path.substr(prefix.size());
        rest = rest.substr(0, rest.find('\\'));
        const std::string low = utf8::Lower(rest);
        if (std::find(seen.begin(), seen.end(), low) != seen.end()) continue;
        seen.push_back(low);
        names.push_back(std::move(rest));
    }
    return names;
}

// The data of a value of the given type; "" with no error for a missing value.
std::string TRegistry::RawValue(std::string_view name, std::string_view type) const {
    if (!ValueExists(name)) return {};
    const std::string raw = Hive().ReadString(FCurrentPath, IdentOf(name), "");
    const std::string prefix = std::string(type) + ":";
    if (!raw.starts_with(prefix)) InvalidType(name);
    return raw.substr(prefix.size());
}

std::string TRegistry::ReadString(std::string_view name) const { return Unescape(RawValue(name, "sz")); }

std::int32_t TRegistry::ReadInteger(std::string_view name) const {
    if (!ValueExists(name)) InvalidType(name);
    const std::string d = RawValue(name, "dword");
    std::int32_t v = 0;
    auto [p, ec] = std::from_chars(d.data(), d.data() + d.size(), v);
    if (ec != std::errc() || p != d.data() + d.size()) InvalidType(name);
    return v;
}

bool TRegistry::ReadBool(std::string_view name) const { return ReadInteger(name) != 0; }

std::vector<std::uint8_t> TRegistry::ReadBinaryData(std::string_view name) const {
    if (!ValueExists(name)) InvalidType(name);
    const std::string d = RawValue(name, "hex");
    if (d.size() % 2) InvalidType(name);
    std::vector<std::uint8_t> bytes(d.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto [p, ec] = std::from_chars(d.data() + 2 * i, d.data() + 2 * i + 2, bytes[i], 16);
        if (ec != std::errc() || p != d.data() + 2 * i + 2) InvalidType(name);
    }
    return bytes;
}

double TRegistry::ReadFloat(std::string_view name) const {
    const std::vector<std::uint8_t> b = ReadBinaryData(name);
    if (b.size() != 8) InvalidType(name);
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | b[i];
    return std::bit_cast<double>(bits);
}

void TRegistry::WriteRaw(std::string_view name, std::string_view type, std::string_view data) {
    if (!FOpen || FCurrentPath.empty())
        throw ERegistryException("Failed to set data for '" + std::string(name) + "': no key is open");
    try {
        Hive().WriteString(FCurrentPath, IdentOf(name), std::string(type) + ":" + std::string(data));
    } catch (const Exception& e) {
        throw ERegistryException("Failed to set data for '" + std::string(name) + "': " + e.Message());
    }
}

void TRegistry::WriteString(std::string_view name, std::string_view value) { WriteRaw(name, "sz", Escape(value)); }

void TRegistry::WriteInteger(std::string_view name, std::int32_t value) {
    WriteRaw(name, "dword", std::to_string(value));
}

void TRegistry::WriteBool(std::string_view name, bool value) { WriteInteger(name, value ? 1 : 0); }

void TRegistry::WriteBinaryData(std::string_view name, const std::vector<std::uint8_t>& value) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t b : value) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    WriteRaw(name, "hex", hex);
}

void TRegistry::WriteFloat(std::string_view name, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    std::vector<std::uint8_t> b(8);
    for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    WriteBinaryData(name, b);
}

}  // namespace cvp
