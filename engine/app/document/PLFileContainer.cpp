#include "engine/app/document/PLFileContainer.h"

#include "engine/app/document/USERDEF.h"
#include "platform/AtomicFile.h"
#include "platform/ScopeGuard.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace cvp {

namespace {

constexpr std::size_t DeflatePiece = 1000000;

// The image that TPLBlockList::WriteAll would write, handed out in consecutive pieces of
// DeflatePiece bytes (the last one shorter) without being made: a piece that lies within one
// block's data is that data itself, any other is gathered into a buffer. The pieces are those of
// the whole image, so the compressed bytes do not depend on how the blocks lie in memory.
class TImagePieces {
public:
    explicit TImagePieces(const TPLBlockList& blocks) {
        FHeads.resize(static_cast<std::size_t>(blocks.Count()));
        for (int i = 0; i < blocks.Count(); ++i) {
            const TPLBlock& b = *blocks.getItem(i);
            TPLBlockList::WriteBlockHead(FHeads[static_cast<std::size_t>(i)], b);
        }
        for (int i = 0; i < blocks.Count(); ++i) {
            const std::vector<std::uint8_t>& head = FHeads[static_cast<std::size_t>(i)].Bytes();
            const std::vector<std::uint8_t>& data = blocks.getItem(i)->Data.Bytes();
            FParts.push_back({head.data(), head.size()});
            if (!data.empty()) FParts.push_back({data.data(), data.size()});
            FTotal += head.size() + data.size();
        }
    }
    std::size_t Total() const { return FTotal; }

    // The next piece; empty at the end.
    std::pair<const std::uint8_t*, std::size_t> Next() {
        const std::size_t want = std::min(DeflatePiece, FTotal - FAt);
        FAt += want;
        if (want == 0) return {nullptr, 0};
        if (FParts[FPart].second - FOff >= want) {
            const std::uint8_t* p = FParts[FPart].first + FOff;
            Advance(want);
            return {p, want};
        }
        FBuffer.resize(want);
        for (std::size_t got = 0; got < want;) {
            const std::size_t n = std::min(want - got, FParts[FPart].second - FOff);
            std::memcpy(FBuffer.data() + got, FParts[FPart].first + FOff, n);
            got += n;
            Advance(n);
        }
        return {FBuffer.data(), want};
    }

private:
    void Advance(std::size_t n) {
        FOff += n;
        if (FOff == FParts[FPart].second && FPart + 1 < FParts.size()) {
            ++FPart;
            FOff = 0;
        }
    }

    std::vector<TMemoryStream> FHeads;
    std::vector<std::pair<const std::uint8_t*, std::size_t>> FParts;
    std::size_t FTotal = 0;
    std::size_t FAt = 0;    // bytes handed out
    std::size_t FPart = 0;  // the part of the next byte, at FOff
    std::size_t FOff = 0;
    std::vector<std::uint8_t> FBuffer;
};

std::vector<std::uint8_t> ReadWholeFile(TStream& source) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<std::int64_t>(source.Size(), 0)));
    source.SetPosition(0);
    bytes.resize(source.Read(bytes.data(), bytes.size()));
    return bytes;
}

}  // namespace

TContainerRead ReadBlockContainer(const std::filesystem::path& file, TPLBlockList& blocks, IAppUi* ui,
                                  std::size_t limit) {
    TContainerRead r;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return r;
    r.Exists = true;
    r.ReadOnly = ::access(file.c_str(), W_OK) != 0;
    TFileStream source(file, TFileStream::fmOpenRead);
    // The blocks are read straight out of the inflated pieces, each piece dropped once read.
    // A sound file is inflated in one call; any other goes through zlib, which keeps what comes
    // before a damage and tells a file beyond the limit.
    TInflatedImage image;
    if (!InflateWhole(ReadWholeFile(source), image, limit)) {
        bool whole = false;
        try {
            whole = DecompressToImage(source, image, limit);
        } catch (const EDecompressTooLarge&) {
            throw;  // a file beyond the limit is refused whole, without a second pass
        } catch (const EDecompressError&) {
            whole = false;
        }
        if (!whole) InflateImageInChunks(source, image, ui, limit);
    }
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
    // The blocks are compressed where they lie: no image of the file is made in memory.
    TImagePieces pieces(blocks);
    try {
        TAtomicFile target(file);
        z_stream z{};
        if (deflateInit2(&z, ZlibLevel(level), Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw EWriteError("Cannot write \"" + file.string() + "\": zlib");
        ScopeExit end([&z] { deflateEnd(&z); });
        std::vector<std::uint8_t> out(DeflatePiece + DeflatePiece / 8 + 64);
        std::size_t at = 0;
        int rc = Z_OK;
        do {
            const auto [bytes, n] = pieces.Next();
            z.next_in = const_cast<Bytef*>(bytes);
            z.avail_in = static_cast<uInt>(n);
            at += n;
            const int flush = at == pieces.Total() ? Z_FINISH : Z_NO_FLUSH;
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
