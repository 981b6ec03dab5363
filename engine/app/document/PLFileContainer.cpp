#include "engine/app/document/PLFileContainer.h"

#include "engine/app/document/USERDEF.h"
#include "platform/AtomicFile.h"
#include "platform/ScopeGuard.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace cvp {

namespace {

constexpr std::size_t DeflatePiece = 1000000;
// What a piece of a piece-wise save takes from the bytes before it (deflate's window).
constexpr std::size_t DeflateWindow = 32768;

// The image that TPLBlockList::WriteAll would write, without being made: its bytes are the
// blocks' heads and data where they lie. A range that lies within one part is that part's bytes
// themselves, any other is gathered into a buffer, so the compressed bytes do not depend on how
// the blocks lie in memory.
class TImage {
public:
    explicit TImage(const TPLBlockList& blocks) {
        FHeads.resize(static_cast<std::size_t>(blocks.Count()));
        for (int i = 0; i < blocks.Count(); ++i) {
            const TPLBlock& b = *blocks.getItem(i);
            TPLBlockList::WriteBlockHead(FHeads[static_cast<std::size_t>(i)], b);
        }
        for (int i = 0; i < blocks.Count(); ++i) {
            const std::vector<std::uint8_t>& head = FHeads[static_cast<std::size_t>(i)].Bytes();
            const std::vector<std::uint8_t>& data = blocks.getItem(i)->Data.Bytes();
            Add(head);
            Add(data);
        }
    }
    std::size_t Total() const { return FTotal; }
    // The adler-32 of the whole image, taken part by part (libdeflate's is several times zlib's).
    std::uint32_t Adler32() const {
        std::uint32_t adler = 1;
        for (const auto& [bytes, size] : FParts) adler = libdeflate_adler32(adler, bytes, size);
        return adler;
    }

    // Room for the bytes of a range that crosses parts, kept from one range to the next and not
    // cleared (the range is copied in whole before it is read).
    class TGather {
    public:
        std::uint8_t* Room(std::size_t n) {
            if (n > FSize) {
                FBytes = std::make_unique_for_overwrite<std::uint8_t[]>(n);
                FSize = n;
            }
            return FBytes.get();
        }

    private:
        std::unique_ptr<std::uint8_t[]> FBytes;
        std::size_t FSize = 0;
    };

    // The n bytes at `at` (within the image); gather holds them when they cross parts.
    const std::uint8_t* View(std::size_t at, std::size_t n, TGather& gather) const {
        // the last part starting at or before `at`
        std::size_t part =
            static_cast<std::size_t>(std::upper_bound(FStarts.begin(), FStarts.end(), at) - FStarts.begin() - 1);
        std::size_t off = at - FStarts[part];
        if (FParts[part].second - off >= n) return FParts[part].first + off;
        std::uint8_t* room = gather.Room(n);
        for (std::size_t got = 0; got < n; ++part, off = 0) {
            const std::size_t k = std::min(n - got, FParts[part].second - off);
            std::memcpy(room + got, FParts[part].first + off, k);
            got += k;
        }
        return room;
    }

private:
    void Add(const std::vector<std::uint8_t>& bytes) {
        if (bytes.empty()) return;
        FParts.push_back({bytes.data(), bytes.size()});
        FStarts.push_back(FTotal);
        FTotal += bytes.size();
    }

    std::vector<TMemoryStream> FHeads;
    std::vector<std::pair<const std::uint8_t*, std::size_t>> FParts;
    std::vector<std::size_t> FStarts;  // of each part in the image
    std::size_t FTotal = 0;
};

[[noreturn]] void ZlibFailed(const std::filesystem::path& file) {
    throw EWriteError("Cannot write \"" + file.string() + "\": zlib");
}

// The two bytes that open a zlib stream as deflateInit2 writes them: deflate, window 15, the
// level's hint, no dictionary.
std::array<std::uint8_t, 2> ZlibHeader(int level) {
    const int hint = level == 0 || level == 1 ? 0 : level >= 2 && level <= 5 ? 1 : level == 6 || level < 0 ? 2 : 3;
    const unsigned head = 0x7800u | static_cast<unsigned>(hint) << 6;
    return {0x78, static_cast<std::uint8_t>((head & 0xFFu) + 31 - head % 31)};
}

// The four bytes that close it: the adler-32 of the inflated bytes, high byte first.
std::array<std::uint8_t, 4> ZlibTrailer(std::uint32_t adler) {
    return {static_cast<std::uint8_t>(adler >> 24), static_cast<std::uint8_t>(adler >> 16),
            static_cast<std::uint8_t>(adler >> 8), static_cast<std::uint8_t>(adler)};
}

// A room for deflated bytes, written whole once handed over.
struct TOutput {
    std::unique_ptr<std::uint8_t[]> Bytes;  // not cleared: deflate writes before anything is read
    std::size_t Size = 0;                   // of Bytes, the ones to write
};

// Writes, flushes and renames the file on a thread of its own while the caller deflates: the
// caller takes a room, fills it and hands it over; a few rooms go round between the two. The
// stream's trailer, the adler-32 of the image, is taken on that thread too, before its first
// write (the image does not change during the save), and written behind the last room. A failed
// write or flush is raised to the caller at its next hand-over or at Commit; the file is then left
// uncommitted (the old one in place).
class TWriteBehind {
public:
    TWriteBehind(TAtomicFile& target, std::size_t roomSize, const TImage& image)
        : FTarget(target), FRoomSize(roomSize), FImage(image) {
        try {
            FThread = std::jthread([this] { Run(); });
        } catch (const std::system_error&) {
            // no thread to be had: the caller writes each room as it hands it over
        }
    }
    ~TWriteBehind() {
        {
            std::lock_guard<std::mutex> g(FLock);
            FStop = true;
        }
        FChanged.notify_all();
    }  // the thread is joined here, before the file is dropped
    TWriteBehind(const TWriteBehind&) = delete;
    TWriteBehind& operator=(const TWriteBehind&) = delete;

    // An empty room of roomSize bytes; waits while all rooms are being written.
    TOutput Take() {
        std::unique_lock<std::mutex> g(FLock);
        FChanged.wait(g, [this] { return !FFree.empty() || FMade < Rooms || FFailure; });
        if (FFailure) std::rethrow_exception(FFailure);
        if (FFree.empty()) {
            ++FMade;
            g.unlock();
            return TOutput{std::make_unique_for_overwrite<std::uint8_t[]>(FRoomSize), 0};
        }
        TOutput room = std::move(FFree.back());
        FFree.pop_back();
        room.Size = 0;
        return room;
    }
    void Hand(TOutput room) {
        if (!FThread.joinable()) {
            FTarget.Write(room.Bytes.get(), room.Size);
            FFree.push_back(std::move(room));
            return;
        }
        {
            std::lock_guard<std::mutex> g(FLock);
            if (FFailure) std::rethrow_exception(FFailure);
            FQueue.push_back(std::move(room));
        }
        FChanged.notify_all();
    }
    // Waits for the writes, the trailer, the flush and the rename.
    void Commit() {
        if (!FThread.joinable()) return Close(FImage.Adler32());
        std::unique_lock<std::mutex> g(FLock);
        FCommit = true;
        FChanged.notify_all();
        FChanged.wait(g, [this] { return FCommitted || FFailure; });
        if (FFailure) std::rethrow_exception(FFailure);
    }

private:
    static constexpr std::size_t Rooms = 3;

    void Close(std::uint32_t adler) {
        const std::array<std::uint8_t, 4> trailer = ZlibTrailer(adler);
        FTarget.Write(trailer.data(), trailer.size());
        FTarget.Commit();
    }

    void Run() {
        const std::uint32_t adler = FImage.Adler32();
        std::unique_lock<std::mutex> g(FLock);
        for (;;) {
            FChanged.wait(g, [this] { return !FQueue.empty() || FCommit || FStop; });
            if (FStop) return;
            try {
                if (!FQueue.empty()) {
                    TOutput room = std::move(FQueue.front());
                    FQueue.pop_front();
                    g.unlock();
                    FTarget.Write(room.Bytes.get(), room.Size);
                    FTarget.StartFlush();
                    g.lock();
                    FFree.push_back(std::move(room));
                } else {
                    g.unlock();
                    Close(adler);
                    g.lock();
                    FCommitted = true;
                }
            } catch (...) {
                if (!g.owns_lock()) g.lock();
                FFailure = std::current_exception();
            }
            FChanged.notify_all();
            if (FCommitted || FFailure) return;
        }
    }

    TAtomicFile& FTarget;
    const std::size_t FRoomSize;
    const TImage& FImage;
    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<TOutput> FQueue;  // handed, to be written in order
    std::vector<TOutput> FFree;  // written, to be taken again
    std::size_t FMade = 0;
    bool FCommit = false, FCommitted = false, FStop = false;
    std::exception_ptr FFailure;
    std::jthread FThread;  // last: started once the rest is made, joined first
};

// One zlib stream, fed in pieces of DeflatePiece bytes: raw deflate between the header and the
// adler-32 that zlib itself would write around it (the writer takes the check sum). Every deflate
// call gets the room it would get from a zlib stream with its header, so the stored blocks of
// level 0 fall where they did; a room goes on taking calls until it holds HandAt bytes, so that
// the writer is woken for a few hundred kilobytes at a time, not for every call. The file is
// written behind the deflate.
void DeflateWhole(const TImage& image, int level, TAtomicFile& target) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) ZlibFailed(target.Target());
    ScopeExit end([&z] { deflateEnd(&z); });
    constexpr std::size_t CallRoom = DeflatePiece + DeflatePiece / 8 + 64;
    constexpr std::size_t HandAt = std::size_t{256} << 10;
    TWriteBehind writer(target, HandAt + CallRoom, image);
    TOutput out = writer.Take();
    // the first call's room holds the header before the deflated bytes
    const std::array<std::uint8_t, 2> head = ZlibHeader(level);
    std::memcpy(out.Bytes.get(), head.data(), head.size());
    out.Size = head.size();
    std::size_t room = CallRoom - head.size();
    TImage::TGather gather;
    std::size_t at = 0;
    int rc = Z_OK;
    do {
        const std::size_t n = std::min(DeflatePiece, image.Total() - at);
        const std::uint8_t* in = n ? image.View(at, n, gather) : nullptr;
        z.next_in = const_cast<Bytef*>(in);
        z.avail_in = static_cast<uInt>(n);
        at += n;
        const int flush = at == image.Total() ? Z_FINISH : Z_NO_FLUSH;
        do {
            if (out.Size > HandAt) {
                writer.Hand(std::move(out));
                out = writer.Take();
            }
            z.next_out = out.Bytes.get() + out.Size;
            z.avail_out = static_cast<uInt>(room);
            rc = deflate(&z, flush);
            if (rc == Z_STREAM_ERROR) ZlibFailed(target.Target());
            out.Size += room - z.avail_out;
            const bool full = z.avail_out == 0;
            room = CallRoom;
            if (!full || rc == Z_STREAM_END) break;
        } while (true);
    } while (rc != Z_STREAM_END);
    writer.Hand(std::move(out));
    writer.Commit();
}

// One piece of a piece-wise save: raw deflate of its bytes, primed with the window before it,
// ended with a sync flush (the last one finishes the stream); and the piece's adler-32.
struct TDeflatedPiece {
    std::vector<std::uint8_t> Bytes;
    uLong Adler = 1;
    std::size_t Size = 0;
};

void DeflatePieceAt(const TImage& image, std::size_t at, z_stream& z, TImage::TGather& gather,
                    std::vector<std::uint8_t>& out, TDeflatedPiece& piece) {
    const std::size_t n = std::min(DeflatePiece, image.Total() - at);
    const bool last = at + n == image.Total();
    if (deflateReset(&z) != Z_OK) throw std::runtime_error("zlib");
    if (at > 0) {
        const std::size_t w = std::min(DeflateWindow, at);
        const std::uint8_t* dict = image.View(at - w, w, gather);
        if (deflateSetDictionary(&z, dict, static_cast<uInt>(w)) != Z_OK) throw std::runtime_error("zlib");
    }
    const std::uint8_t* in = n ? image.View(at, n, gather) : nullptr;
    piece.Size = n;
    piece.Adler = adler32(1, in, static_cast<uInt>(n));
    // deflated into the thread's own room, kept at the size it took
    if (out.size() < deflateBound(&z, static_cast<uLong>(n)) + 64)
        out.resize(deflateBound(&z, static_cast<uLong>(n)) + 64);
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = static_cast<uInt>(n);
    std::size_t done = 0;
    for (;;) {
        z.next_out = out.data() + done;
        z.avail_out = static_cast<uInt>(out.size() - done);
        const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
        if (rc == Z_STREAM_ERROR) throw std::runtime_error("zlib");
        done = out.size() - z.avail_out;
        // a flush is complete when it leaves room in the output
        if (last ? rc == Z_STREAM_END : z.avail_out > 0) break;
        out.resize(out.size() * 2);
    }
    piece.Bytes.assign(out.data(), out.data() + done);
}

// Pieces of DeflatePiece bytes deflated apart on up to `threads` threads and joined in order
// behind one zlib header, the pieces' adler-32 combined at the end: one valid zlib stream whose
// bytes do not depend on the number of threads.
void DeflateInPieces(const TImage& image, int level, unsigned threads, TAtomicFile& target) {
    const std::size_t count = std::max<std::size_t>(1, (image.Total() + DeflatePiece - 1) / DeflatePiece);
    std::vector<TDeflatedPiece> pieces(count);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        z_stream z{};
        if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            failed = true;
            return;
        }
        ScopeExit end([&z] { deflateEnd(&z); });
        TImage::TGather gather;
        std::vector<std::uint8_t> out;
        try {
            for (std::size_t i; !failed && (i = next++) < count;)
                DeflatePieceAt(image, i * DeflatePiece, z, gather, out, pieces[i]);
        } catch (const std::exception&) {
            failed = true;
        }
    };
    {
        std::vector<std::jthread> helpers;
        const std::size_t more = std::min<std::size_t>(threads, count) - 1;
        try {
            for (std::size_t t = 0; t < more; ++t) helpers.emplace_back(work);
        } catch (const std::system_error&) {
            // threads the system does not give: the ones running take the pieces
        }
        work();
    }
    if (failed) ZlibFailed(target.Target());
    const std::array<std::uint8_t, 2> header = ZlibHeader(level);
    target.Write(header.data(), header.size());
    uLong adler = 1;
    for (const TDeflatedPiece& p : pieces) {
        target.Write(p.Bytes.data(), p.Bytes.size());
        adler = adler32_combine(adler, p.Adler, static_cast<z_off_t>(p.Size));
    }
    const std::array<std::uint8_t, 4> trailer = ZlibTrailer(static_cast<std::uint32_t>(adler));
    target.Write(trailer.data(), trailer.size());
}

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
    bool cut = false;
    std::string damaged;
    if (!InflateWhole(ReadWholeFile(source), image, limit)) {
        bool whole = false;
        try {
            whole = DecompressToImage(source, image, limit);
        } catch (const EDecompressTooLarge&) {
            throw;  // a file beyond the limit is refused whole, without a second pass
        } catch (const EDecompressError&) {
            whole = false;
        }
        if (!whole) cut = !InflateImageInChunks(source, image, ui, limit, &damaged);
    }
    image.SetPosition(0);
    for (int n = 1; image.Remaining() > 0; ++n) {
        const std::int64_t at = image.Position();
        std::string why;
        if (!blocks.TryLoadBlock(image, &why)) {
            r.BlockError = true;
            r.Fault = "блок " + std::to_string(n) + " с байта " + std::to_string(at) + " распакованных данных: " + why +
                      (cut ? "; " + damaged : "");
            return r;
        }
    }
    if (cut) r.Fault = damaged;
    r.Damaged = cut;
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

void WriteBlockContainer(const std::filesystem::path& file, const TPLBlockList& blocks, TCompressionLevel level,
                         unsigned pieceThreads) {
    // The blocks are compressed where they lie: no image of the file is made in memory.
    const TImage image(blocks);
    try {
        TAtomicFile target(file);
        if (pieceThreads == 0) {
            DeflateWhole(image, ZlibLevel(level), target);  // commits behind the deflate
        } else {
            DeflateInPieces(image, ZlibLevel(level), pieceThreads, target);
            target.Commit();
        }
    } catch (const EAtomicFileError& e) {
        throw EContainerWriteError(e);
    }
}

}  // namespace cvp
