/*
 * Moves bytes to and from memory or a C file behind one stream interface. The exact transfers
 * build on Read and Write and turn a short count into an exception. A memory stream keeps its
 * position within its bytes, while a file stream relies on the C library's position and remembers
 * the last operation to know when a seek is due.
 */
#include "engine/foundation/Stream.h"

#include "platform/MemoryHints.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace cvp {

void TStream::ReadBufferSlow(void* buffer, std::size_t count) {
    if (count != 0 && Read(buffer, count) != count) throw EReadError(ReadPastEndText);
}

void TStream::ReadAppend(std::vector<std::uint8_t>& bytes, std::size_t count) {
    // Grown piece by piece: each piece is cleared and filled while it is in the cache.
    constexpr std::size_t piece = std::size_t{1} << 20;
    const std::size_t start = bytes.size();
    // If a piece fails, bytes returns to its old length, but the stream position stays where the
    // reads left it. Growing by pieces also means that a count far beyond the data fails before
    // all its room is allocated.
    try {
        for (std::size_t at = 0; at < count;) {
            const std::size_t n = std::min(count - at, piece);
            bytes.resize(start + at + n);
            ReadBuffer(bytes.data() + start + at, n);
            at += n;
        }
    } catch (...) {
        bytes.resize(start);
        throw;
    }
}

void TMemoryStream::ReadAppend(std::vector<std::uint8_t>& bytes, std::size_t count) {
    // Checked before anything is appended, so a failure changes neither side. Comparing with the
    // remainder avoids overflow in FPos + count.
    if (FBytes.size() - std::min(FPos, FBytes.size()) < count) throw EReadError(ReadPastEndText);
    bytes.insert(bytes.end(), FBytes.begin() + static_cast<std::ptrdiff_t>(FPos),
                 FBytes.begin() + static_cast<std::ptrdiff_t>(FPos + count));
    FPos += count;
}

void TStream::WriteBufferSlow(const void* buffer, std::size_t count) {
    if (count != 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    const std::size_t n = std::min(count, FBytes.size() - std::min(FPos, FBytes.size()));
    if (n) std::memcpy(buffer, FBytes.data() + FPos, n);
    FPos += n;
    return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
    if (count) Put(static_cast<const std::uint8_t*>(buffer), count);
    return count;
}

void TMemoryStream::Reserve(std::size_t bytes) {
    // From some large pages on, fewer faults outweigh the large page that may go unused at the end.
    constexpr std::size_t largeRoom = std::size_t{8} << 20;
    if (bytes <= FBytes.capacity()) return;
    FBytes.reserve(bytes);
    if (bytes >= largeRoom) PreferLargePages(FBytes.data(), FBytes.capacity());
}

void TMemoryStream::SetPosition(std::int64_t pos) {
    // Clamping keeps FPos at or below the size, which Put and TakeInPlace rely on when they
    // subtract it.
    FPos = static_cast<std::size_t>(std::clamp<std::int64_t>(pos, 0, Size()));
}

void TMemoryStream::Clear() {
    FBytes.clear();
    FPos = 0;
}

TFileStream::TFileStream(const std::filesystem::path& fileName, TMode mode) {
    const char* m = mode == fmOpenRead ? "rb" : (mode == fmOpenReadWrite ? "r+b" : "w+b");
    FFile = std::fopen(fileName.c_str(), m);
    if (!FFile) {
        // Taken first, before building the message can change errno.
        const std::string why = std::strerror(errno);
        if (mode == fmCreate) throw EFCreateError("Cannot create file \"" + fileName.string() + "\". " + why);
        throw EFOpenError("Cannot open file \"" + fileName.string() + "\". " + why);
    }
}

TFileStream::~TFileStream() {
    if (FFile) std::fclose(FFile);
}

// C streams need a seek between a write and a read that follows it, and the reverse.
void TFileStream::Switch(TLastOp op) {
    if (FLastOp != op && FLastOp != opNone) fseeko(FFile, 0, SEEK_CUR);
    FLastOp = op;
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    Switch(opRead);
    // End of file and a read error both show up as a lower count; ReadBuffer turns either into
    // EReadError.
    return std::fread(buffer, 1, count, FFile);
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
    Switch(opWrite);
    return std::fwrite(buffer, 1, count, FFile);
}

std::int64_t TFileStream::Position() const { return ftello(FFile); }

void TFileStream::SetPosition(std::int64_t pos) {
    // The seek below already separates reads from writes, so the next Switch need not add another.
    FLastOp = opNone;
    fseeko(FFile, std::clamp<std::int64_t>(pos, 0, Size()), SEEK_SET);
}

std::int64_t TFileStream::Size() const {
    // The size is found by moving to the end, so the position must be saved and put back.
    const off_t here = ftello(FFile);
    fseeko(FFile, 0, SEEK_END);
    const off_t end = ftello(FFile);
    fseeko(FFile, here, SEEK_SET);
    return end;
}

}  // namespace cvp
