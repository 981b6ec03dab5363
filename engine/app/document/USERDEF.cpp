#include "engine/app/document/USERDEF.h"

#include "engine/app/seams/AppUi.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace cvp {

namespace {

constexpr std::size_t ChunkSize = 100000;
// The image is inflated into pieces of this size and joined once at the end.
constexpr std::size_t PieceSize = std::size_t{1} << 22;

// One inflate pass over the source from its start. Calls piece after every chunk read. Returns
// Z_STREAM_END for a whole stream, Z_MEM_ERROR when the image would pass the limit (inflating stops
// there), and another error code, or Z_BUF_ERROR for a stream cut short, otherwise. The target holds
// what was inflated in every case. The pieces are joined into one buffer of the exact size, each freed
// as it is copied, so the memory of a growing image stays near its size: no buffer is ever held twice.
template <class Piece>
int Inflate(TStream& source, TMemoryStream& target, std::size_t limit, Piece&& piece) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw EDecompressError("zlib: cannot start inflating");
    const auto total = static_cast<std::size_t>(std::max<std::int64_t>(source.Size(), 1));
    std::vector<std::uint8_t> in(std::min(ChunkSize, total));
    std::vector<std::unique_ptr<std::uint8_t[]>> pieces;
    std::size_t written = 0;  // bytes in all pieces
    std::size_t room = 0;     // bytes left in the last piece
    int rc = Z_OK;
    source.SetPosition(0);
    while (rc != Z_STREAM_END) {
        const std::size_t got = source.Read(in.data(), in.size());
        if (got == 0) {
            rc = Z_BUF_ERROR;  // the stream ends before its end marker
            break;
        }
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(got);
        while (z.avail_in > 0 && rc != Z_STREAM_END) {
            if (room == 0) {
                if (written >= limit) {
                    rc = Z_MEM_ERROR;
                    break;
                }
                pieces.emplace_back(new std::uint8_t[PieceSize]);
                room = PieceSize;
            }
            // Never past the limit: the byte after it tells that the stream goes on.
            const std::size_t allowed = std::min(room, limit + 1 - std::min(limit + 1, written));
            z.next_out = pieces.back().get() + (PieceSize - room);
            z.avail_out = static_cast<uInt>(allowed);
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END) break;
            const std::size_t n = allowed - z.avail_out;
            written += n;
            room -= n;
            if (written > limit) {
                written = limit;
                rc = Z_MEM_ERROR;
                break;
            }
        }
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        piece();
    }
    inflateEnd(&z);
    std::vector<std::uint8_t> image;
    image.reserve(written);
    for (auto& p : pieces) {
        const std::size_t n = std::min(PieceSize, written - image.size());
        image.insert(image.end(), p.get(), p.get() + n);
        p.reset();
    }
    target = TMemoryStream(std::move(image));
    return rc;
}

}  // namespace

bool DecompressToMemory(TStream& source, TMemoryStream& target, std::size_t limit) {
    target.Clear();
    if (source.Size() == 0) return false;
    const int rc = Inflate(source, target, limit, [] {});
    target.SetPosition(0);
    if (rc != Z_STREAM_END) {
        target.Clear();
        if (rc == Z_MEM_ERROR) throw EDecompressTooLarge("The file inflates beyond its size limit");
        throw EDecompressError("The file's compressed data is damaged");
    }
    return true;
}

bool InflateInChunks(TStream& source, TMemoryStream& target, IAppUi* ui, std::size_t limit) {
    target.Clear();
    int rc = Z_DATA_ERROR;
    try {
        rc = Inflate(source, target, limit, [ui] {
            if (ui) ui->ProcessEvents();
        });
    } catch (const EStreamError&) {
        rc = Z_DATA_ERROR;
    }
    target.SetPosition(0);
    return rc == Z_STREAM_END;
}

}  // namespace cvp
