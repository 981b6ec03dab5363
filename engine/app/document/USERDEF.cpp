#include "engine/app/document/USERDEF.h"

#include "engine/app/seams/AppUi.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace cvp {

namespace {

constexpr std::size_t ChunkSize = 100000;

// One inflate pass over the source from its start. Calls piece after every chunk read. Returns
// Z_STREAM_END for a whole stream; an error code, or Z_BUF_ERROR for a stream cut short, otherwise.
template <class Piece>
int Inflate(TStream& source, TMemoryStream& target, std::size_t limit, Piece&& piece) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw EDecompressError("zlib: cannot start inflating");
    const auto total = static_cast<std::size_t>(std::max<std::int64_t>(source.Size(), 1));
    std::vector<std::uint8_t> in(std::min(ChunkSize, total)), out(std::size_t{1} << 16);
    // The image grows in one buffer that becomes the target at the end, also after a damage.
    std::vector<std::uint8_t> image;
    // Pages reserved and never written cost no memory.
    image.reserve(std::min(limit, total * 16));
    std::size_t written = 0;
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
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END) break;
            const std::size_t n = out.size() - z.avail_out;
            if (written + n > limit) {
                rc = Z_MEM_ERROR;
                break;
            }
            image.insert(image.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
            written += n;
        }
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        piece();
    }
    inflateEnd(&z);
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
        throw EDecompressError(rc == Z_MEM_ERROR ? "The file inflates beyond its size limit"
                                                 : "The file's compressed data is damaged");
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
