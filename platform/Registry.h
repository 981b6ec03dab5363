#pragma once
// `TRegistry`, the settings store in place of the Windows registry: one ini file per hive
// (`HKEY_CURRENT_USER.ini`, ...) in $XDG_CONFIG_HOME/Tavrel/RuZovovez/. A key is an ini section
// named by its full path ("Software\Tavrel\RuZovovez\Settings"); a value is a line
// "name=type:data" with the types sz (text), dword (32-bit integer) and hex (binary bytes);
// the default value of a key has the name "@". Keys and value names compare case-insensitively.
// Every write is on disk when it returns; several objects may work on one hive.
#include "platform/Exception.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cvp {

CVP_DECLARE_EXCEPTION(ERegistryException, Exception);

enum TRootKey : std::uint8_t { HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS };

class TIniFile;

// The folder that holds the hive files.
std::filesystem::path RegistryFolder();

// The parts of a key path joined by single backslashes, without one at either end.
std::string NormalizePath(std::string_view path);

class TRegistry {
public:
    explicit TRegistry(std::filesystem::path folder = RegistryFolder());
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    TRootKey RootKey() const { return FRootKey; }
    // Closes the current key.
    void SetRootKey(TRootKey key);

    // A key starting with "\" is absolute; otherwise it is below the current key. False when
    // the key does not exist and CanCreate is false.
    bool OpenKey(std::string_view key, bool CanCreate);
    bool OpenKeyReadOnly(std::string_view key) { return OpenKey(key, false); }
    void CloseKey();
    bool HasCurrentKey() const { return FOpen; }
    const std::string& CurrentPath() const { return FCurrentPath; }

    // A key exists when it holds values or has a subkey that does.
    bool KeyExists(std::string_view key) const;
    bool DeleteKey(std::string_view key);
    bool ValueExists(std::string_view name) const;
    bool DeleteValue(std::string_view name);
    std::vector<std::string> GetValueNames() const;
    // The names of the direct subkeys of the current key, in the order the hive first lists them.
    std::vector<std::string> GetKeyNames() const;

    // Typed reads raise `ERegistryException` for a value of another type and, except
    // `ReadString` (which answers ""), for a missing value.
    std::string ReadString(std::string_view name) const;
    std::int32_t ReadInteger(std::string_view name) const;
    bool ReadBool(std::string_view name) const;     // an integer value, non-zero is true
    double ReadFloat(std::string_view name) const;  // a binary value of the 8 bytes of a double
    std::vector<std::uint8_t> ReadBinaryData(std::string_view name) const;

    // Writes raise `ERegistryException` when no key is open or the hive cannot be written.
    void WriteString(std::string_view name, std::string_view value);
    void WriteInteger(std::string_view name, std::int32_t value);
    void WriteBool(std::string_view name, bool value);
    void WriteFloat(std::string_view name, double value);
    void WriteBinaryData(std::string_view name, const std::vector<std::uint8_t>& value);

    // Writes to the root key's hive between these two calls reach the disk in one save, at the
    // matching `EndUpdate`. Calls nest.
    void BeginUpdate();
    void EndUpdate();

private:
    TIniFile& Hive() const;
    std::string Resolve(std::string_view key) const;
    std::string RawValue(std::string_view name, std::string_view type) const;
    void WriteRaw(std::string_view name, std::string_view type, std::string_view data);

    std::filesystem::path FFolder;
    TRootKey FRootKey = HKEY_CURRENT_USER;
    bool FOpen = false;
    std::string FCurrentPath;
    mutable std::map<TRootKey, std::unique_ptr<TIniFile>> FHives;
};

}  // namespace cvp
