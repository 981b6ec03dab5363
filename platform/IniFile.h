#pragma once
// Ini files with the semantics of Windows profiles, UTF-8 text:
// - section and key names compare case-insensitively (Latin and Cyrillic); blanks around names
//   and values are ignored; the first of duplicate keys answers; a repeated section continues the first;
// - lines starting with ";" are comments; comments, blank lines and the order of lines are kept on save;
// - a section's lines stay in file order (`ReadSection`, `ReadSectionValues`, `ReadSectionLines`).
// `TIniFile` follows its file and writes every change to it at once; `TMemIniFile` keeps changes in memory until
// `UpdateFile` (and works without a file). Saving writes a new file beside the old one and renames
// it over, so a failed save never loses the last good file. Both are safe to share between threads.
#include "platform/Exception.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace cvp {

CVP_DECLARE_EXCEPTION(EIniFileError, Exception);

class TCustomIniFile {
public:
    // Reads the file when it exists; a missing file is an empty ini. An unreadable file raises.
    // With followFile, every call first reads the file again when it changed on disk since.
    explicit TCustomIniFile(std::filesystem::path fileName, bool followFile = false);
    virtual ~TCustomIniFile();
    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;

    const std::filesystem::path& FileName() const { return FFileName; }

    std::string ReadString(std::string_view section, std::string_view ident, std::string_view def) const;
    // Decimal, or hexadecimal with "$" or "0x"; `def` when missing or not a number.
    int32_t ReadInteger(std::string_view section, std::string_view ident, int32_t def) const;
    // A number (non-zero is true) or "true"/"false"; `def` otherwise.
    bool ReadBool(std::string_view section, std::string_view ident, bool def) const;
    double ReadFloat(std::string_view section, std::string_view ident, double def) const;

    // Names and values may not contain line breaks; a section name no "]", a key no "=".
    void WriteString(std::string_view section, std::string_view ident, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view ident, int32_t value);
    void WriteBool(std::string_view section, std::string_view ident, bool value);  // "1" / "0"
    void WriteFloat(std::string_view section, std::string_view ident, double value);

    // Key names of a section, in file order, duplicates included.
    std::vector<std::string> ReadSection(std::string_view section) const;
    std::vector<std::string> ReadSections() const;
    // "key=value" per key line, in file order.
    std::vector<std::string> ReadSectionValues(std::string_view section) const;
    // Every line of the section as written (comments and blank lines left out).
    std::vector<std::string> ReadSectionLines(std::string_view section) const;

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view ident) const;
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view ident);

    // The whole content as file text, and replacing it from text.
    std::string GetText() const;
    void SetText(std::string_view text);

    // Writes the content to the file (nothing to do without a file name, nor when the file holds
    // exactly this text already). Raises `EIniFileError`.
    virtual void UpdateFile();

protected:
    // Called after every change; `TIniFile` saves there.
    virtual void Changed() {}

private:
    struct TData;
    void Load();
    std::unique_lock<std::mutex> Access() const;
    void Save() const;
    std::filesystem::path FFileName;
    std::unique_ptr<TData> FData;
    bool FFollowFile;

protected:
    // Whether every call first takes up changes made to the file by others.
    void SetFollowFile(bool value) { FFollowFile = value; }
};

// Works on the file as the Windows profile calls do: every call first takes up changes that others
// made to the file, and every Write, EraseSection and DeleteKey is on disk when it returns.
// Between `BeginUpdate` and the matching `EndUpdate` the changes stay in memory (and changes of
// others are not taken up); `EndUpdate` writes them in one save.
class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(std::filesystem::path fileName) : TCustomIniFile(std::move(fileName), true) {}

    void BeginUpdate();
    void EndUpdate();

protected:
    void Changed() override;

private:
    int FUpdating = 0;
    bool FPending = false;
};

// Keeps changes in memory until `UpdateFile`; without a file name it is a pure in-memory ini.
class TMemIniFile : public TCustomIniFile {
public:
    TMemIniFile() : TCustomIniFile(std::filesystem::path()) {}
    explicit TMemIniFile(std::filesystem::path fileName) : TCustomIniFile(std::move(fileName)) {}
};

}  // namespace cvp
