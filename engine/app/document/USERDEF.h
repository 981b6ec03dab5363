#pragma once
// Decompression of a drawing file's zlib stream (RFC 1950) into the memory image of its blocks.
// `DecompressToMemory` inflates the whole stream and raises `EDecompressError` on damage;
// `InflateInChunks` reads 100 000 bytes at a time, lets the message loop run after each piece and
// keeps what it inflated before a damage, so the blocks before it can still be read. Both stop
// at a limit; memory stays near the inflated size (no buffer is held twice while the image grows).
// The image comes in pieces of 4 MiB (`TInflatedImage`); loading reads the blocks straight out
// of the pieces and drops each piece once it has been read, the two routines join them.
// `InflateWhole` is the fast path of a load: the whole file in memory, inflated in one call into
// one mapping whose 4 MiB slices are the pieces. It takes only a well-formed stream within the
// limit; for anything else it answers false and the zlib routines give the answer.
#include "engine/foundation/Stream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

class IAppUi;

CVP_DECLARE_EXCEPTION(EDecompressError, Exception);
// The stream would inflate beyond the limit: the file is refused as a whole, not read in part.
CVP_DECLARE_EXCEPTION(EDecompressTooLarge, EDecompressError);

// The most a drawing file may inflate to: element offsets are 32-bit, so no valid file is larger.
inline constexpr std::size_t MaxDecompressedSize = std::size_t{1} << 31;

// An inflated image in pieces of PieceSize bytes, read forward as a stream: a read frees the
// pieces wholly behind the new position, so what was read is gone (a position before it reads
// nothing). Not written to.
class TInflatedImage final : public TStream {
public:
    static constexpr std::size_t PieceSize = std::size_t{1} << 22;

    TInflatedImage() = default;
    ~TInflatedImage() override;
    TInflatedImage(const TInflatedImage&) = delete;
    TInflatedImage& operator=(const TInflatedImage&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* /*buffer*/, std::size_t /*count*/) override { return 0; }
    std::int64_t Position() const override { return static_cast<std::int64_t>(FPos); }
    void SetPosition(std::int64_t pos) override;
    std::int64_t Size() const override { return static_cast<std::int64_t>(FSize); }
    void ReadAppend(std::vector<std::uint8_t>& bytes, std::size_t count) override;

    // Inflating: a new empty piece at the end, and the bytes that are in use.
    std::uint8_t* AddPiece();
    // Inflating in one call: an empty image gets capacity bytes of address space (no memory
    // until written); null when none is left. SetMappedSize then keeps the pieces that size
    // needs and hands the rest back.
    std::uint8_t* MapWhole(std::size_t capacity);
    void SetMappedSize(std::size_t size);
    void SetSize(std::size_t size) { FSize = size; }
    void Clear();
    // The image in one exact buffer; the pieces are dropped as they are copied.
    std::vector<std::uint8_t> Join();

private:
    // Frees the pieces wholly behind the position: what was read is not read again.
    void DropRead();

    void FreePiece(std::size_t i);

    std::vector<std::uint8_t*> FPieces;  // null once dropped
    std::uint8_t* FMap = nullptr;        // the mapping of MapWhole; the pieces are its slices
    std::size_t FMapLength = 0;          // bytes mapped before SetMappedSize
    std::size_t FSize = 0;
    std::size_t FPos = 0;
};

// The two routines below into pieces: the same results and exceptions.
bool DecompressToImage(TStream& source, TInflatedImage& image, std::size_t limit = MaxDecompressedSize);
// fault, when given, gets why a stream that did not end well stopped, in Russian: where in the file
// and what was found there, and how much was inflated before it.
bool InflateImageInChunks(TStream& source, TInflatedImage& image, IAppUi* ui, std::size_t limit = MaxDecompressedSize,
                          std::string* fault = nullptr);

// The whole stream of compressed in one call (libdeflate) into the image: true with the image of
// a stream that has a zlib header of a 32 KiB window without preset dictionary, inflates within
// limit without damage and ends with its check value, as zlib reads it too (a stream zlib calls
// damaged is damaged, whatever libdeflate makes of it); false, with the image empty, otherwise.
bool InflateWhole(const std::vector<std::uint8_t>& compressed, TInflatedImage& image,
                  std::size_t limit = MaxDecompressedSize);

// False, with the target empty, for a source without bytes; true with the whole image otherwise.
bool DecompressToMemory(TStream& source, TMemoryStream& target, std::size_t limit = MaxDecompressedSize);
// False when the stream is damaged, cut short or too large; the target keeps what was inflated.
bool InflateInChunks(TStream& source, TMemoryStream& target, IAppUi* ui, std::size_t limit = MaxDecompressedSize);

}  // namespace cvp
