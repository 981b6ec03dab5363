/*
 * Implements the conversions shared by the settings stores, and the two stores themselves. Doubles
 * travel through ReadBinary and WriteBinary as eight bytes, and the Def reads test ValueExists
 * before they read or write, so a store supplies only the virtual primitives. For value access the
 * registry store opens the requested key in its single registry object first. The memory store
 * keeps a flat list of the keys that hold values; a parent key without values has no entry and is
 * inferred from the paths below it.
 */
#include "engine/app/seams/SettingsStore.h"

#include "platform/Utf8.h"

#include <algorithm>
#include <bit>

namespace cvp {

namespace {

// Raised for a missing value or key as well as for another kind. Being noreturn, it lets callers
// use the pointer they tested without a further branch.
[[noreturn]] void WrongKind(std::string_view name) {
    throw ERegistryException("Invalid data type for '" + std::string(name) + "'");
}

}  // namespace

std::string SettingsPath(std::string_view key, std::string_view sub) {
    return "\\" + NormalizePath(std::string(key) + "\\" + std::string(sub));
}

// Rebuilds the double from its stored bytes, least significant first, whatever the byte order of
// the machine. For 1.0 the bytes are 00 00 00 00 00 00 F0 3F, which give the bits
// 3FF0000000000000.
double ISettingsStore::ReadFloat(std::string_view key, std::string_view name) const {
    const std::vector<std::uint8_t> b = ReadBinary(key, name);
    // Binary data of another length is no double and counts as the wrong kind; the loop below
    // relies on exactly eight bytes.
    if (b.size() != 8) WrongKind(name);
    std::uint64_t bits = 0;
    // Runs from the last byte down, because each shift moves the earlier bytes up and byte 0 must
    // end lowest.
    for (int i = 7; i >= 0; --i) bits = bits << 8 | b[static_cast<std::size_t>(i)];
    return std::bit_cast<double>(bits);
}

void ISettingsStore::WriteFloat(std::string_view key, std::string_view name, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    std::vector<std::uint8_t> b(8);
    for (std::size_t i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    WriteBinary(key, name, b);
}

// The default is stored on the first read, so the value then exists for later reads and listings.
// An existing value of another kind is not replaced: the exception of the plain read passes
// through. The other Def reads work the same way.
std::string ISettingsStore::ReadStringDef(std::string_view key, std::string_view name, std::string_view def) {
    if (ValueExists(key, name)) return ReadString(key, name);
    WriteString(key, name, def);
    return std::string(def);
}

std::int32_t ISettingsStore::ReadIntegerDef(std::string_view key, std::string_view name, std::int32_t def) {
    if (ValueExists(key, name)) return ReadInteger(key, name);
    WriteInteger(key, name, def);
    return def;
}

double ISettingsStore::ReadFloatDef(std::string_view key, std::string_view name, double def) {
    if (ValueExists(key, name)) return ReadFloat(key, name);
    WriteFloat(key, name, def);
    return def;
}

bool ISettingsStore::ReadBoolDef(std::string_view key, std::string_view name, bool def) {
    if (ValueExists(key, name)) return ReadBool(key, name);
    WriteBool(key, name, def);
    return def;
}

// --- over the registry files ------------------------------------------------------------

TRegistrySettingsStore::TRegistrySettingsStore(std::filesystem::path folder) : FRegistry(std::move(folder)) {}

// The result points to the shared FRegistry, whose current key the next call may change, so use it
// at once and do not keep it. FRegistry is mutable because even const reads have to move that
// current key.
TRegistry* TRegistrySettingsStore::Open(std::string_view key, bool create) const {
    const std::string path = "\\" + NormalizePath(key);
    if (!FRegistry.OpenKey(path, create)) return nullptr;
    return &FRegistry;
}

bool TRegistrySettingsStore::KeyExists(std::string_view key) const {
    return FRegistry.KeyExists("\\" + NormalizePath(key));
}

std::vector<std::string> TRegistrySettingsStore::SubKeyNames(std::string_view key) const {
    TRegistry* r = Open(key, false);
    return r ? r->GetKeyNames() : std::vector<std::string>{};
}

std::vector<std::string> TRegistrySettingsStore::ValueNames(std::string_view key) const {
    TRegistry* r = Open(key, false);
    return r ? r->GetValueNames() : std::vector<std::string>{};
}

bool TRegistrySettingsStore::ValueExists(std::string_view key, std::string_view name) const {
    TRegistry* r = Open(key, false);
    return r && r->ValueExists(name);
}

bool TRegistrySettingsStore::DeleteKey(std::string_view key) {
    // An earlier call may have left a key open, perhaps the one to be deleted, so it is closed
    // first.
    FRegistry.CloseKey();
    return FRegistry.DeleteKey("\\" + NormalizePath(key));
}

bool TRegistrySettingsStore::DeleteValue(std::string_view key, std::string_view name) {
    TRegistry* r = Open(key, false);
    return r && r->DeleteValue(name);
}

// A missing key reads as empty text here, while ReadInteger and ReadBinary raise.
std::string TRegistrySettingsStore::ReadString(std::string_view key, std::string_view name) const {
    TRegistry* r = Open(key, false);
    return r ? r->ReadString(name) : std::string();
}

std::int32_t TRegistrySettingsStore::ReadInteger(std::string_view key, std::string_view name) const {
    TRegistry* r = Open(key, false);
    if (!r) WrongKind(name);
    return r->ReadInteger(name);
}

std::vector<std::uint8_t> TRegistrySettingsStore::ReadBinary(std::string_view key, std::string_view name) const {
    TRegistry* r = Open(key, false);
    if (!r) WrongKind(name);
    return r->ReadBinaryData(name);
}

void TRegistrySettingsStore::WriteString(std::string_view key, std::string_view name, std::string_view value) {
    Open(key, true)->WriteString(name, value);
}

void TRegistrySettingsStore::WriteInteger(std::string_view key, std::string_view name, std::int32_t value) {
    Open(key, true)->WriteInteger(name, value);
}

void TRegistrySettingsStore::WriteBinary(std::string_view key, std::string_view name,
                                         const std::vector<std::uint8_t>& value) {
    Open(key, true)->WriteBinaryData(name, value);
}

// --- in memory ------------------------------------------------------------------------------

enum class TValueKind : std::uint8_t { Text, Integer, Binary };

// Kind tells which one of Text, Integer and Bytes holds the value; the other two keep their
// defaults.
struct TMemorySettingsStore::TValue {
    std::string Name;
    TValueKind Kind = TValueKind::Text;
    std::string Text;
    std::int32_t Integer = 0;
    std::vector<std::uint8_t> Bytes;
};

// An entry is made together with its first value and removed with its last, so Values is not empty
// between calls. KeyExists depends on this, since it takes any entry as an existing key.
struct TMemorySettingsStore::TKey {
    std::string Path;  // normalized
    std::vector<TValue> Values;
};

// Constructor and destructor are defined here because the header only declares TKey, and the
// vector of keys needs the complete type to destroy its elements.
TMemorySettingsStore::TMemorySettingsStore() = default;
TMemorySettingsStore::~TMemorySettingsStore() = default;

// Finds only keys with values of their own; null for a parent known just through its subkeys. The
// pointer goes into FKeys and is good until the next write or deletion.
const TMemorySettingsStore::TKey* TMemorySettingsStore::Find(std::string_view key) const {
    const std::string path = NormalizePath(key);
    for (const TKey& k : FKeys)
        if (utf8::SameText(k.Path, path)) return &k;
    return nullptr;
}

const TMemorySettingsStore::TValue* TMemorySettingsStore::FindValue(std::string_view key, std::string_view name) const {
    const TKey* k = Find(key);
    if (!k) return nullptr;
    for (const TValue& v : k->Values)
        if (utf8::SameText(v.Name, name)) return &v;
    return nullptr;
}

bool TMemorySettingsStore::KeyExists(std::string_view key) const {
    const std::string path = NormalizePath(key);
    // The root exists even in an empty store.
    if (path.empty()) return true;
    // The closing separator keeps a key from matching a longer sibling: "Set" must not be found
    // through "Settings".
    const std::string prefix = utf8::Lower(path + "\\");
    for (const TKey& k : FKeys)
        if (utf8::SameText(k.Path, path) || utf8::Lower(k.Path).starts_with(prefix)) return true;
    return false;
}

// Derives the direct subkeys from the full paths. With the stored paths "A\B\C", "A\b\D" and
// "A\E", the key "A" gives "B" and "E".
std::vector<std::string> TMemorySettingsStore::SubKeyNames(std::string_view key) const {
    const std::string path = NormalizePath(key);
    const std::string prefix = path.empty() ? std::string() : utf8::Lower(path + "\\");
    std::vector<std::string> names, seen;
    for (const TKey& k : FKeys) {
        // Skips the key itself, which has no part below the prefix, and keys outside its subtree.
        // For the root the prefix is empty and every path passes.
        if (k.Path.size() <= prefix.size() || !utf8::Lower(k.Path).starts_with(prefix)) continue;
        std::string rest = k.Path.substr(prefix.size());
        // Keeps the first part only; without a further separator find gives npos and the whole
        // rest stays.
        rest = rest.substr(0, rest.find('\\'));
        const std::string low = utf8::Lower(rest);
        // Several deeper keys can share one subkey. The first spelling met is the one returned.
        if (std::find(seen.begin(), seen.end(), low) != seen.end()) continue;
        seen.push_back(low);
        names.push_back(std::move(rest));
    }
    return names;
}

std::vector<std::string> TMemorySettingsStore::ValueNames(std::string_view key) const {
    std::vector<std::string> names;
    if (const TKey* k = Find(key))
        for (const TValue& v : k->Values) names.push_back(v.Name);
    return names;
}

bool TMemorySettingsStore::ValueExists(std::string_view key, std::string_view name) const {
    return FindValue(key, name) != nullptr;
}

bool TMemorySettingsStore::DeleteKey(std::string_view key) {
    const std::string path = NormalizePath(key);
    // The root cannot be deleted. KeyExists also accepts a parent without an entry, so deleting it
    // removes the subtree and answers true.
    if (path.empty() || !KeyExists(key)) return false;
    const std::string prefix = utf8::Lower(path + "\\");
    std::erase_if(
        FKeys, [&](const TKey& k) { return utf8::SameText(k.Path, path) || utf8::Lower(k.Path).starts_with(prefix); });
    return true;
}

bool TMemorySettingsStore::DeleteValue(std::string_view key, std::string_view name) {
    const std::string path = NormalizePath(key);
    for (auto k = FKeys.begin(); k != FKeys.end(); ++k) {
        if (!utf8::SameText(k->Path, path)) continue;
        const auto n = std::erase_if(k->Values, [&](const TValue& v) { return utf8::SameText(v.Name, name); });
        // Dropping the emptied key makes it stop existing, as the store's rule demands. The erase
        // invalidates k, so the function returns straight after it.
        if (k->Values.empty()) FKeys.erase(k);
        return n > 0;
    }
    return false;
}

std::string TMemorySettingsStore::ReadString(std::string_view key, std::string_view name) const {
    const TValue* v = FindValue(key, name);
    // Missing text reads as empty, but an existing integer or binary value raises.
    if (!v) return {};
    if (v->Kind != TValueKind::Text) WrongKind(name);
    return v->Text;
}

std::int32_t TMemorySettingsStore::ReadInteger(std::string_view key, std::string_view name) const {
    const TValue* v = FindValue(key, name);
    if (!v || v->Kind != TValueKind::Integer) WrongKind(name);
    return v->Integer;
}

std::vector<std::uint8_t> TMemorySettingsStore::ReadBinary(std::string_view key, std::string_view name) const {
    const TValue* v = FindValue(key, name);
    if (!v || v->Kind != TValueKind::Binary) WrongKind(name);
    return v->Bytes;
}

// All three typed writes end here. A value found under the name is replaced whole, its kind
// included, so an integer may take the place of a text.
void TMemorySettingsStore::Write(std::string_view key, std::string_view name, TValue value) {
    const std::string path = NormalizePath(key);
    // The root holds no values, so a path that normalizes to nothing is refused before anything
    // changes.
    if (path.empty()) throw ERegistryException("Failed to set data for '" + std::string(name) + "': no key");
    value.Name = std::string(name);
    for (TKey& k : FKeys) {
        if (!utf8::SameText(k.Path, path)) continue;
        for (TValue& v : k.Values)
            if (utf8::SameText(v.Name, name)) {
                // The stored spelling and position survive an overwrite: writing "WIDTH" over
                // "Width" still lists "Width".
                value.Name = v.Name;
                v = std::move(value);
                return;
            }
        k.Values.push_back(std::move(value));
        return;
    }
    // New keys go to the end, which gives SubKeyNames its order of first writing.
    FKeys.push_back(TKey{path, {}});
    FKeys.back().Values.push_back(std::move(value));
}

void TMemorySettingsStore::WriteString(std::string_view key, std::string_view name, std::string_view value) {
    TValue v;
    v.Kind = TValueKind::Text;
    v.Text = std::string(value);
    Write(key, name, std::move(v));
}

void TMemorySettingsStore::WriteInteger(std::string_view key, std::string_view name, std::int32_t value) {
    TValue v;
    v.Kind = TValueKind::Integer;
    v.Integer = value;
    Write(key, name, std::move(v));
}

void TMemorySettingsStore::WriteBinary(std::string_view key, std::string_view name,
                                       const std::vector<std::uint8_t>& value) {
    TValue v;
    v.Kind = TValueKind::Binary;
    v.Bytes = value;
    Write(key, name, std::move(v));
}

}  // namespace cvp
