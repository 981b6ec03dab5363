#pragma once
// A .docx (OPC) package held in memory: the parts by name, read from a zip file or buffer and
// written back with the untouched parts copied as they were stored (compressed bytes and all).
// Errors raise `EDocxPackageError` with a short English reason.
#include "platform/Exception.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cvp {

CVP_DECLARE_EXCEPTION(EDocxPackageError, Exception);

class TDocxPackage {
public:
    // Limits against damaged or hostile packages.
    static constexpr std::size_t MaxParts = 10000;
    static constexpr std::size_t MaxPartSize = 256u << 20;
    static constexpr std::size_t MaxTotalSize = 1024u << 20;

    // A new zip holding the parts in the given order, deflated.
    static std::string Pack(const std::vector<std::pair<std::string, std::string>>& parts);

    // Reads every part of the zip in `bytes`.
    void Load(std::string bytes);
    void LoadFile(const std::filesystem::path& file);

    bool Has(const std::string& name) const;
    // The part's bytes; a missing part raises.
    const std::string& Read(const std::string& name) const;
    // Replaces or adds a part; it is written on the next save.
    void Write(const std::string& name, std::string bytes);
    // The same with the part's bytes in pieces, written one after the other (not joined first).
    void Write(const std::string& name, std::vector<std::string> pieces);
    std::vector<std::string> Names() const;

    // The package as zip bytes: parts never written keep their stored entries.
    std::string Save() const;
    // The same, written beside the target and renamed over it.
    void SaveFile(const std::filesystem::path& file) const;

private:
    struct TPart {
        mutable std::string Bytes;
        mutable std::vector<std::string> Pieces;  // the bytes while not joined into `Bytes`
        bool Changed = false;
    };
    std::string FOriginal;  // the zip as loaded
    std::map<std::string, TPart> FParts;
    std::vector<std::string> FOrder;
};

}  // namespace cvp
