#pragma once
// Decompression of a drawing file's zlib stream (RFC 1950) into the memory image of its blocks.
// `DecompressToMemory` inflates the whole stream and raises `EDecompressError` on damage;
// `InflateInChunks` reads 100 000 bytes at a time, lets the message loop run after each piece and
// keeps what it inflated before a damage, so the blocks before it can still be read. Both stop
// at a limit; memory stays near the inflated size (no buffer is held twice while the image grows).
#include "engine/foundation/Stream.h"

#include <cstddef>

namespace cvp {

class IAppUi;

CVP_DECLARE_EXCEPTION(EDecompressError, Exception);
// The stream would inflate beyond the limit: the file is refused as a whole, not read in part.
CVP_DECLARE_EXCEPTION(EDecompressTooLarge, EDecompressError);

// The most a drawing file may inflate to: element offsets are 32-bit, so no valid file is larger.
inline constexpr std::size_t MaxDecompressedSize = std::size_t{1} << 31;

// False, with the target empty, for a source without bytes; true with the whole image otherwise.
bool DecompressToMemory(TStream& source, TMemoryStream& target, std::size_t limit = MaxDecompressedSize);
// False when the stream is damaged, cut short or too large; the target keeps what was inflated.
bool InflateInChunks(TStream& source, TMemoryStream& target, IAppUi* ui, std::size_t limit = MaxDecompressedSize);

}  // namespace cvp
