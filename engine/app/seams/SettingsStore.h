#pragma once
// The settings store of the CAD engine: the one place where the engine's objects keep what the
// registry held (shortcuts, mouse buttons, application settings, recent files, the drawing aid).
// `ISettingsStore` is a tree of keys below HKEY_CURRENT_USER with named values of three kinds
// (text, 32-bit integer, binary bytes; a double is 8 binary bytes, a Boolean an integer 0 or 1).
// Key paths are absolute, their parts separated by "\" ("\Software\Tavrel\RuZovovez\Settings");
// keys and value names compare without regard to case. A key exists while it or a subkey holds a
// value.
//
// `TRegistrySettingsStore` keeps the tree in the program's registry files (platform/Registry.h);
// `TMemorySettingsStore` keeps it in memory for tests and for a run without stored settings.
// Typed reads raise `ERegistryException` for a value of another kind and, except text, for a
// missing one; the *Def reads write and return the default when the value is missing.
#include "platform/Registry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cvp {

class ISettingsStore {
public:
    virtual ~ISettingsStore() = default;

    virtual bool KeyExists(std::string_view key) const = 0;
    // The direct subkeys, in the order the store first received them.
    virtual std::vector<std::string> SubKeyNames(std::string_view key) const = 0;
    virtual std::vector<std::string> ValueNames(std::string_view key) const = 0;
    virtual bool ValueExists(std::string_view key, std::string_view name) const = 0;
    // Removes the key with its whole subtree; false when it did not exist.
    virtual bool DeleteKey(std::string_view key) = 0;
    virtual bool DeleteValue(std::string_view key, std::string_view name) = 0;

    virtual std::string ReadString(std::string_view key, std::string_view name) const = 0;  // "" when missing
    virtual std::int32_t ReadInteger(std::string_view key, std::string_view name) const = 0;
    virtual std::vector<std::uint8_t> ReadBinary(std::string_view key, std::string_view name) const = 0;
    virtual void WriteString(std::string_view key, std::string_view name, std::string_view value) = 0;
    virtual void WriteInteger(std::string_view key, std::string_view name, std::int32_t value) = 0;
    virtual void WriteBinary(std::string_view key, std::string_view name, const std::vector<std::uint8_t>& value) = 0;

    bool ReadBool(std::string_view key, std::string_view name) const { return ReadInteger(key, name) != 0; }
    double ReadFloat(std::string_view key, std::string_view name) const;  // 8 binary bytes, little-endian
    void WriteBool(std::string_view key, std::string_view name, bool value) { WriteInteger(key, name, value ? 1 : 0); }
    void WriteFloat(std::string_view key, std::string_view name, double value);

    // Writes between these two calls may reach the disk together, at the matching `EndUpdate`
    // (a store that writes at once needs neither). Calls nest; `TSettingsUpdate` pairs them.
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}

    std::string ReadStringDef(std::string_view key, std::string_view name, std::string_view def);
    std::int32_t ReadIntegerDef(std::string_view key, std::string_view name, std::int32_t def);
    double ReadFloatDef(std::string_view key, std::string_view name, double def);
    bool ReadBoolDef(std::string_view key, std::string_view name, bool def);
};

// Holds the store's writes until `Commit` (which raises when they cannot be written) or, without
// it, until the end of its life.
class TSettingsUpdate {
public:
    explicit TSettingsUpdate(ISettingsStore& store) : FStore(store) { FStore.BeginUpdate(); }
    ~TSettingsUpdate() {
        if (FDone) return;
        try {
            FStore.EndUpdate();
        } catch (...) {
            // Unwinding already: the store keeps the changes for its next write.
        }
    }
    void Commit() {
        FDone = true;
        FStore.EndUpdate();
    }
    TSettingsUpdate(const TSettingsUpdate&) = delete;
    TSettingsUpdate& operator=(const TSettingsUpdate&) = delete;

private:
    ISettingsStore& FStore;
    bool FDone = false;
};

// Joins a key path and a subkey name with one "\".
std::string SettingsPath(std::string_view key, std::string_view sub);

class TRegistrySettingsStore final : public ISettingsStore {
public:
    // The registry files in folder (default: the program's registry folder).
    explicit TRegistrySettingsStore(std::filesystem::path folder = RegistryFolder());

    bool KeyExists(std::string_view key) const override;
    std::vector<std::string> SubKeyNames(std::string_view key) const override;
    std::vector<std::string> ValueNames(std::string_view key) const override;
    bool ValueExists(std::string_view key, std::string_view name) const override;
    bool DeleteKey(std::string_view key) override;
    bool DeleteValue(std::string_view key, std::string_view name) override;
    std::string ReadString(std::string_view key, std::string_view name) const override;
    std::int32_t ReadInteger(std::string_view key, std::string_view name) const override;
    std::vector<std::uint8_t> ReadBinary(std::string_view key, std::string_view name) const override;
    void WriteString(std::string_view key, std::string_view name, std::string_view value) override;
    void WriteInteger(std::string_view key, std::string_view name, std::int32_t value) override;
    void WriteBinary(std::string_view key, std::string_view name, const std::vector<std::uint8_t>& value) override;
    void BeginUpdate() override { FRegistry.BeginUpdate(); }
    void EndUpdate() override { FRegistry.EndUpdate(); }

private:
    // The registry with key open (created when create is set); null when it does not exist.
    TRegistry* Open(std::string_view key, bool create) const;

    mutable TRegistry FRegistry;
};

class TMemorySettingsStore final : public ISettingsStore {
public:
    TMemorySettingsStore();
    ~TMemorySettingsStore() override;

    bool KeyExists(std::string_view key) const override;
    std::vector<std::string> SubKeyNames(std::string_view key) const override;
    std::vector<std::string> ValueNames(std::string_view key) const override;
    bool ValueExists(std::string_view key, std::string_view name) const override;
    bool DeleteKey(std::string_view key) override;
    bool DeleteValue(std::string_view key, std::string_view name) override;
    std::string ReadString(std::string_view key, std::string_view name) const override;
    std::int32_t ReadInteger(std::string_view key, std::string_view name) const override;
    std::vector<std::uint8_t> ReadBinary(std::string_view key, std::string_view name) const override;
    void WriteString(std::string_view key, std::string_view name, std::string_view value) override;
    void WriteInteger(std::string_view key, std::string_view name, std::int32_t value) override;
    void WriteBinary(std::string_view key, std::string_view name, const std::vector<std::uint8_t>& value) override;

private:
    struct TValue;
    struct TKey;
    const TKey* Find(std::string_view key) const;
    const TValue* FindValue(std::string_view key, std::string_view name) const;
    void Write(std::string_view key, std::string_view name, TValue value);

    std::vector<TKey> FKeys;  // in the order they were first written
};

}  // namespace cvp
