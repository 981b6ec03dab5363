/*
 * Keeps named blocks of bytes in file order and converts them to and from the stream layout.
 * Reading goes through TryLoadBlock, which fills a separate block and adds it to the list only
 * when it is complete; writing goes through WriteAll, WriteBlock and WriteBlockHead. Blocks are
 * held by pointer, so the address of a block stays the same while others are added or removed.
 */
#include "engine/app/document/PLBlock.h"

#include "engine/foundation/RussianCount.h"
#include "engine/foundation/StreamUtils.h"
#include "platform/MemoryHints.h"
#include "platform/Utf8.h"

#include <algorithm>

namespace cvp {

namespace {

// The size in bytes of one write, 1 MiB; WriteBlock sends larger data in several pieces.
constexpr std::size_t CopyPiece = 1 << 20;
// From this size on a block's data asks for large pages.
constexpr std::size_t LargeBlockBytes = std::size_t{8} << 20;

// A length read from the stream, checked against what is left of it.
std::int32_t ReadLength(TStream& s) {
    // Checked before anyone allocates by it, so a damaged length ends in an exception and not in a
    // huge buffer.
    const auto n = ReadValue<std::int32_t>(s);
    if (n < 0 || n > s.Remaining())
        throw EReadError("длина " + std::to_string(n) + " больше оставшихся данных (" +
                         RussianCount(s.Remaining(), BytesNoun) + ")");
    return n;
}

// The length is counted in characters, because the text is written in a single-byte code page:
// four Cyrillic letters take eight bytes in UTF-8 but give a length of 4.
void WriteText(TStream& s, const std::string& text) {
    const auto n = static_cast<std::int32_t>(utf8::Length(text));
    WriteValue<std::int32_t>(s, n);
    WriteFixedAnsi(s, text, n);
}

}  // namespace

TPLBlock* TPLBlockList::getItem(int index) const {
    return index >= 0 && index < Count() ? FList[static_cast<std::size_t>(index)].get() : nullptr;
}

TPLBlock* TPLBlockList::BlockByName(const std::string& BlockName) const {
    for (const auto& b : FList)
        if (b->Name == BlockName) return b.get();
    return nullptr;
}

// An overwritten block loses its place: the new one goes to the end of the file order, and
// pointers to the old one no longer hold.
TPLBlock* TPLBlockList::Add(const std::string& Name, bool overwrite) {
    if (TPLBlock* b = BlockByName(Name)) {
        if (!overwrite) return b;
        Remove(Name);
    }
    auto b = std::make_unique<TPLBlock>();
    b->Name = Name;
    FList.push_back(std::move(b));
    return FList.back().get();
}

bool TPLBlockList::Remove(const std::string& Name) {
    for (auto it = FList.begin(); it != FList.end(); ++it)
        if ((*it)->Name == Name) {
            FList.erase(it);
            return true;
        }
    return false;
}

void TPLBlockList::RemoveAll() {
    while (!FList.empty()) FList.pop_back();
}

// The block is built apart from the list, and `named` records whether its name was read, which
// decides if an older namesake is dropped after a failure.
bool TPLBlockList::TryLoadBlock(TStream& Stream, std::string* why) {
    const std::int64_t start = Stream.Position();
    auto block = std::make_unique<TPLBlock>();
    bool named = false;
    bool ok = false;
    try {
        block->VerifyCode = ReadValue<std::int32_t>(Stream);
        if (block->VerifyCode == BlockVerifyCode) {
            block->Name = ReadFixedAnsi(Stream, ReadLength(Stream));
            named = true;
            block->Description = ReadFixedAnsi(Stream, ReadLength(Stream));
            block->Version = ReadValue<std::int32_t>(Stream);
            block->DataSize = ReadLength(Stream);
            const auto size = static_cast<std::size_t>(block->DataSize);
            std::vector<std::uint8_t> data;
            // The room is taken before the large-page hint, which needs the final address, and the
            // read below then fills it without moving it.
            data.reserve(size);
            // The element store's blocks are large and written once here: large pages, few faults.
            if (size >= LargeBlockBytes) PreferLargePages(data.data(), data.capacity());
            Stream.ReadAppend(data, size);
            block->Data = TMemoryStream(std::move(data));
            ok = true;
        } else if (why) {
            *why = "метка блока " + std::to_string(block->VerifyCode) + " вместо " + std::to_string(BlockVerifyCode);
        }
    } catch (const EStreamError& e) {
        ok = false;
        if (why) *why = (named ? "\"" + block->Name + "\": " : std::string()) + e.what();
    }
    if (named) Remove(block->Name);
    if (!ok) {
        Stream.SetPosition(start);
        return false;
    }
    FList.push_back(std::move(block));
    return true;
}

void TPLBlockList::WriteBlockHead(TStream& Stream, const TPLBlock& Block) {
    WriteValue<std::int32_t>(Stream, BlockVerifyCode);
    WriteText(Stream, Block.Name);
    WriteText(Stream, Block.Description);
    WriteValue<std::int32_t>(Stream, Block.Version);
    const std::vector<std::uint8_t>& data = Block.Data.Bytes();
    // The size field is a signed 32-bit number and cannot describe more data than this.
    if (data.size() > static_cast<std::size_t>(INT32_MAX)) throw EWriteError("Block \"" + Block.Name + "\" too large");
    WriteValue<std::int32_t>(Stream, static_cast<std::int32_t>(data.size()));
}

void TPLBlockList::WriteBlock(TStream& Stream, const TPLBlock& Block) {
    WriteBlockHead(Stream, Block);
    const std::vector<std::uint8_t>& data = Block.Data.Bytes();
    // Data of 2.5 MiB goes out as two full pieces and one of half a MiB; empty data writes
    // nothing.
    for (std::size_t at = 0; at < data.size(); at += CopyPiece)
        Stream.WriteBuffer(data.data() + at, std::min(CopyPiece, data.size() - at));
}

// The 20 bytes are the five i32 fields of a block. A block "IDC" without a description and with 16
// bytes of data counts 20 + 3 + 0 + 16 = 39.
std::int64_t TPLBlockList::ImageSize() const {
    std::int64_t n = 0;
    for (const auto& b : FList)
        n += 20 + static_cast<std::int64_t>(utf8::Length(b->Name) + utf8::Length(b->Description)) + b->Data.Size();
    return n;
}

void TPLBlockList::WriteAll(TStream& Stream) const {
    for (const auto& b : FList) WriteBlock(Stream, *b);
}

}  // namespace cvp
