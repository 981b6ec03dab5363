#pragma once
// A drawing file on disk: one zlib stream (window 15, memory level 8, default strategy) whose
// inflated content is the file's blocks (PLBlock.h). Reading inflates the whole file (or, for a
// damaged stream, what comes before the damage) and reads blocks until the end or the first block
// that cannot be read. Writing compresses the blocks into a new file beside the old one, flushes it
// to disk and renames it over the old one, so a failed save never leaves a torn or truncated file.
#include "engine/app/document/PLBlock.h"
#include "engine/app/document/PLFileBlocks.h"
#include "engine/app/document/USERDEF.h"

#include "platform/AtomicFile.h"

#include <filesystem>

namespace cvp {

class IAppUi;

struct TContainerRead {
    bool Exists = false;      // false: no such file, nothing read
    bool BlockError = false;  // a block could not be read; the blocks before it were kept
    bool ReadOnly = false;    // the file cannot be written by this user
    bool Damaged = false;     // the compressed data is damaged or cut; the blocks before it were kept
    std::string Fault;        // with BlockError: which block, where and what was wrong; with Damaged
                              // alone: where the compressed data is damaged and what was found
};

// Appends the file's blocks to the list (a block of a name already listed replaces it). ui lets the
// message loop run during a chunked inflate; it may be null. A file that inflates beyond limit
// raises `EDecompressTooLarge` and adds no block.
TContainerRead ReadBlockContainer(const std::filesystem::path& file, TPLBlockList& blocks, IAppUi* ui,
                                  std::size_t limit = MaxDecompressedSize);
// The zlib level of a compression level: 0, 1, zlib's default, 9.
int ZlibLevel(TCompressionLevel level);
// A drawing file that could not be written, with what the user is told of it.
class EContainerWriteError : public EWriteError {
public:
    explicit EContainerWriteError(const EAtomicFileError& e) : EWriteError(e.what()), FUserText(e.UserText()) {}
    const char* ClassName() const noexcept override { return "EContainerWriteError"; }
    const std::string& UserText() const { return FUserText; }

private:
    std::string FUserText;
};

// Raises `EWriteError` when the file cannot be written (`EContainerWriteError` when the system
// refused it); the old file is then untouched. With
// pieceThreads 0 the blocks are deflated as one stream, the file written by a second thread as
// the deflate goes on; else in pieces of a megabyte on up to pieceThreads threads, each piece
// primed with the 32 KB before it and ended with a sync flush: the same zlib stream to every
// reader, a little larger, its bytes the same for any number of threads.
void WriteBlockContainer(const std::filesystem::path& file, const TPLBlockList& blocks, TCompressionLevel level,
                         unsigned pieceThreads = 0);

}  // namespace cvp
