#pragma once
// A .docx (OPC) package held in memory: the parts by name, read from a zip file or buffer and
// written back with the untouched parts copied as they were stored (compressed bytes and all).
// Errors raise `EDocxPackageError` with a short English reason.
#include "platform/Exception.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cvp {

CVP_DECLARE_EXCEPTION(EDocxPackageError, Exception);

// A part deflated while it is written, with the settings of the package's own writes (best
// compression, raw deflate, largest memory level): a large part is never held whole. Finish it,
// then hand it to `TDocxPackage::Write`.
class TDocxDeflater {
public:
    TDocxDeflater();
    ~TDocxDeflater();
    TDocxDeflater(TDocxDeflater&&) noexcept;
    TDocxDeflater& operator=(TDocxDeflater&&) noexcept;
    void Append(const void* data, std::size_t size);
    void Finish();

private:
    friend class TDocxPackage;
    struct TState;
    std::unique_ptr<TState> F;
};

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
    // The same with the part deflated already (finished); it is stored as it is.
    void Write(const std::string& name, TDocxDeflater deflated);
    std::vector<std::string> Names() const;

    // The package as zip bytes: parts never written keep their stored entries.
    std::string Save() const;
    // The same, written beside the target and renamed over it, as libzip writes its own files:
    // without waiting for the disk (a report is made again from the model).
    void SaveFile(const std::filesystem::path& file) const;

private:
    struct TPart {
        mutable std::string Bytes;
        bool Changed = false;
        // A part deflated already: its deflated bytes, CRC and size (the bytes made on reading).
        mutable std::shared_ptr<const std::string> Deflated;
        uint32_t Crc = 0;
        uint64_t Size = 0;
    };
    std::string FOriginal;  // the zip as loaded
    std::map<std::string, TPart> FParts;
    std::vector<std::string> FOrder;
};

}  // namespace cvp
