#pragma once
// The block container of drawing files ("qvdr") and cell libraries ("qvcl"): the decompressed
// content of a file is a sequence of blocks back to back, each
//   i32 33777 | i32 N, N bytes name | i32 D, D bytes description | i32 version | i32 S, S bytes data
// little-endian, texts in Windows-1251. `TPLBlock` is one block with its data in memory;
// `TPLBlockList` keeps the blocks in file order, finds them by exact name, reads one block with
// every length checked against the stream, and writes them all.
#include "engine/foundation/Stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

inline constexpr std::int32_t BlockVerifyCode = 33777;

class TPLBlock {
public:
    const std::string& BlockDescription() const { return Description; }

    std::int32_t VerifyCode = BlockVerifyCode;
    std::string Name;
    std::string Description;
    std::int32_t Version = 0;
    std::int32_t DataSize = 0;
    bool NeedSave = false;  // set by modules that changed what the block stands for
    TMemoryStream Data;
};

class TPLBlockList {
public:
    int Count() const { return static_cast<int>(FList.size()); }
    TPLBlock* getItem(int index) const;
    TPLBlock* BlockByName(const std::string& BlockName) const;
    // With a block of the name present: overwrite false returns it, overwrite true drops it; a new
    // block of the name is appended and returned.
    TPLBlock* Add(const std::string& Name, bool overwrite);
    bool Remove(const std::string& Name);
    void RemoveAll();

    // Reads one block at the stream's position. A block of the name read is dropped from the list
    // whether or not the read succeeds; on success the new block is appended, on failure the stream
    // returns to where it was, false is returned and why (when given) says what was wrong.
    bool TryLoadBlock(TStream& Stream, std::string* why = nullptr);
    static void WriteBlock(TStream& Stream, const TPLBlock& Block);
    // What WriteBlock writes before the block's data (its data size last).
    static void WriteBlockHead(TStream& Stream, const TPLBlock& Block);
    // Every block in list order.
    void WriteAll(TStream& Stream) const;
    // The bytes WriteAll writes.
    std::int64_t ImageSize() const;

private:
    std::vector<std::unique_ptr<TPLBlock>> FList;
};

}  // namespace cvp
