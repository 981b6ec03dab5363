#include "engine/app/document/PLFileContainer.h"

#include "engine/app/document/USERDEF.h"
#include "platform/AtomicFile.h"
#include "platform/ScopeGuard.h"

#include <zlib.h>

#include <algorithm>

namespace cvp {

namespace {

constexpr std::size_t DeflatePiece = 1000000;

}  // namespace

TContainerRead ReadBlockContainer(const std::filesystem::path& file, TPLBlockList& blocks, IAppUi* ui,
                                  std::size_t limit) {
    TContainerRead r;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return r;
    r.Exists = true;
    r.ReadOnly = ::access(file.c_str(), W_OK) != 0;
    TFileStream source(file, TFileStream::fmOpenRead);
    TMemoryStream image;
    bool whole = false;
    try {
        whole = DecompressToMemory(source, image, limit);
    } catch (const EDecompressTooLarge&) {
        throw;  // a file beyond the limit is refused whole, without a second pass
    } catch (const EDecompressError&) {
        whole = false;
    }
    if (!whole) InflateInChunks(source, image, ui, limit);
    image.SetPosition(0);
    while (image.Remaining() > 0)
        if (!blocks.TryLoadBlock(image)) {
            r.BlockError = true;
            break;
        }
    return r;
}

int ZlibLevel(TCompressionLevel level) {
    switch (level) {
        case clNone: return 0;
        case clFastest: return 1;
        case clMax: return 9;
        case clDefault: break;
    }
    return Z_DEFAULT_COMPRESSION;
}

void WriteBlockContainer(const std::filesystem::path& file, const TPLBlockList& blocks, TCompressionLevel level) {
    // Written over a buffer of the final size: no growth while the image is made.
    TMemoryStream image(std::vector<std::uint8_t>(static_cast<std::size_t>(blocks.ImageSize())));
    blocks.WriteAll(image);

    try {
        TAtomicFile target(file);
        z_stream z{};
        if (deflateInit2(&z, ZlibLevel(level), Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw EWriteError("Cannot write \"" + file.string() + "\": zlib");
        ScopeExit end([&z] { deflateEnd(&z); });
        const std::vector<std::uint8_t>& bytes = image.Bytes();
        std::vector<std::uint8_t> out(DeflatePiece + DeflatePiece / 8 + 64);
        std::size_t at = 0;
        int rc = Z_OK;
        do {
            const std::size_t n = std::min(DeflatePiece, bytes.size() - at);
            z.next_in = const_cast<Bytef*>(bytes.data() + at);
            z.avail_in = static_cast<uInt>(n);
            at += n;
            const int flush = at == bytes.size() ? Z_FINISH : Z_NO_FLUSH;
            do {
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
                rc = deflate(&z, flush);
                if (rc == Z_STREAM_ERROR) throw EWriteError("Cannot write \"" + file.string() + "\": zlib");
                target.Write(out.data(), out.size() - z.avail_out);
            } while (z.avail_out == 0);
        } while (rc != Z_STREAM_END);
        target.Commit();
    } catch (const EAtomicFileError& e) {
        throw EWriteError("Cannot write \"" + file.string() + "\": " + e.Reason());
    }
}

}  // namespace cvp
