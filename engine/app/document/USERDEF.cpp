#include "engine/app/document/USERDEF.h"

#include "engine/app/seams/AppUi.h"
#include "engine/foundation/RussianCount.h"
#include "platform/MemoryHints.h"

#include <libdeflate.h>
#include <sys/mman.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace cvp {

namespace {

constexpr std::size_t ChunkSize = 100000;
constexpr const char* TooLargeText = "сжатые данные распаковываются сверх предела";

// Where inflating stopped: the file bytes read, zlib's code and its message.
struct TInflateStop {
    std::uint64_t At = 0;
    int Code = Z_OK;
    std::string What;
};
constexpr std::size_t PieceSize = TInflatedImage::PieceSize;

// One inflate pass over the source from its start into image. Calls piece after every chunk read.
// Returns Z_STREAM_END for a whole stream, Z_MEM_ERROR when the image would pass the limit
// (inflating stops there), and another error code, or Z_BUF_ERROR for a stream cut short,
// otherwise. The image holds what was inflated in every case. Pieces are made as the image grows,
// so memory stays near its size: no buffer is ever held twice.
template <class Piece>
int Inflate(TStream& source, TInflatedImage& image, std::size_t limit, Piece&& piece, TInflateStop* stop = nullptr) {
    image.Clear();
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw EDecompressError("не удалось начать распаковку сжатых данных (zlib)");
    const auto total = static_cast<std::size_t>(std::max<std::int64_t>(source.Size(), 1));
    std::vector<std::uint8_t> in(std::min(ChunkSize, total));
    std::uint8_t* last = nullptr;  // the piece being filled
    std::size_t written = 0;       // bytes in all pieces
    std::size_t room = 0;          // bytes left in the last piece
    int rc = Z_OK;
    source.SetPosition(0);
    try {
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
                    last = image.AddPiece();
                    room = PieceSize;
                }
                // Never past the limit: the byte after it tells that the stream goes on.
                const std::size_t allowed = std::min(room, limit + 1 - std::min(limit + 1, written));
                z.next_out = last + (PieceSize - room);
                z.avail_out = static_cast<uInt>(allowed);
                rc = inflate(&z, Z_NO_FLUSH);
                // What came out before a damage is kept as well.
                const std::size_t n = allowed - z.avail_out;
                written += n;
                room -= n;
                if (rc != Z_OK && rc != Z_STREAM_END) break;
                if (written > limit) {
                    written = limit;
                    rc = Z_MEM_ERROR;
                    break;
                }
            }
            if (rc != Z_OK && rc != Z_STREAM_END) break;
            piece();
        }
    } catch (...) {
        inflateEnd(&z);
        image.SetSize(written);
        throw;
    }
    if (stop) {
        stop->At = z.total_in;
        stop->Code = rc;
        stop->What = z.msg ? z.msg : "";
    }
    inflateEnd(&z);
    image.SetSize(written);
    return rc;
}

// zlib's words for a damage, in the user's language.
std::string DamageInRussian(const std::string& what) {
    static const std::pair<const char*, const char*> words[] = {
        {"incorrect header check", "неверный заголовок сжатых данных"},
        {"unknown compression method", "неизвестный способ сжатия"},
        {"invalid window size", "неверный размер окна сжатия"},
        {"incorrect data check", "не сходится контрольная сумма распакованных данных"},
        {"invalid block type", "неверный тип сжатого блока"},
        {"invalid stored block lengths", "неверная длина несжатого блока"},
        {"invalid distance too far back", "ссылка назад дальше начала данных"},
        {"need dictionary", "нужен словарь, которого нет"},
    };
    for (const auto& [en, ru] : words)
        if (what == en) return ru;
    return "неверный код сжатых данных";
}

// Why a stream did not end well: where in the file and what was found, and what came out before.
std::string InflateFaultText(std::int64_t fileSize, std::int64_t inflated, const TInflateStop& stop) {
    if (fileSize <= 0) return "файл пуст";
    const bool header = stop.What == "incorrect header check" || stop.What == "unknown compression method" ||
                        stop.What == "invalid window size";
    if (inflated == 0 && header) return "данные файла не являются сжатым чертежом (" + DamageInRussian(stop.What) + ")";
    const std::string unpacked = "; распаковано " + RussianCount(inflated, BytesNoun);
    if (stop.Code == Z_MEM_ERROR) return TooLargeText + unpacked;
    if (stop.Code == Z_BUF_ERROR || stop.What.empty())
        return "сжатые данные обрываются: файл кончается на байте " + std::to_string(fileSize) + unpacked;
    if (stop.What == "stream") return "файл не читается" + unpacked;
    return "сжатые данные повреждены у байта " + std::to_string(stop.At) + " из " + std::to_string(fileSize) + ": " +
           DamageInRussian(stop.What) + unpacked;
}

}  // namespace

TInflatedImage::~TInflatedImage() { Clear(); }

std::uint8_t* TInflatedImage::AddPiece() {
    FPieces.push_back(nullptr);
    FPieces.back() = new std::uint8_t[PieceSize];  // not cleared: inflate writes what is used
    return FPieces.back();
}

std::uint8_t* TInflatedImage::MapWhole(std::size_t capacity) {
    Clear();
    if (capacity == 0 || capacity > std::numeric_limits<std::size_t>::max() - PieceSize) return nullptr;
    // Whole pieces, so that each piece is unmapped on its own once read.
    const std::size_t length = (capacity + PieceSize - 1) / PieceSize * PieceSize;
    // Aligned to huge pages and asking for them: a few faults for the whole image, not one a page.
    constexpr std::size_t huge = std::size_t{2} << 20;
    void* p =
        ::mmap(nullptr, length + huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    auto* base = static_cast<std::uint8_t*>(p);
    const std::size_t lead = (huge - reinterpret_cast<std::uintptr_t>(base) % huge) % huge;
    if (lead > 0) ::munmap(base, lead);
    if (huge - lead > 0) ::munmap(base + lead + length, huge - lead);
    FMap = base + lead;
    FMapLength = length;
    PreferLargePages(FMap, FMapLength);
    return FMap;
}

void TInflatedImage::SetMappedSize(std::size_t size) {
    const std::size_t pieces = (size + PieceSize - 1) / PieceSize;
    const std::size_t kept = pieces * PieceSize;
    if (FMapLength > kept) ::munmap(FMap + kept, FMapLength - kept);
    FMapLength = kept;
    for (std::size_t i = 0; i < pieces; ++i) FPieces.push_back(FMap + i * PieceSize);
    FSize = size;
    FPos = 0;
}

void TInflatedImage::FreePiece(std::size_t i) {
    if (!FPieces[i]) return;
    if (FMap)
        ::munmap(FPieces[i], PieceSize);
    else
        delete[] FPieces[i];
    FPieces[i] = nullptr;
}

void TInflatedImage::Clear() {
    if (FMap && FPieces.empty() && FMapLength > 0) ::munmap(FMap, FMapLength);
    for (std::size_t i = 0; i < FPieces.size(); ++i) FreePiece(i);
    FPieces.clear();
    FMap = nullptr;
    FMapLength = 0;
    FSize = FPos = 0;
}

void TInflatedImage::DropRead() {
    for (std::size_t i = 0; i < FPos / PieceSize && i < FPieces.size(); ++i) FreePiece(i);
}

void TInflatedImage::ReadAppend(std::vector<std::uint8_t>& bytes, std::size_t count) {
    if (FSize - std::min(FPos, FSize) < count || (count > 0 && !FPieces[FPos / PieceSize]))
        throw EReadError(ReadPastEndText);
    for (std::size_t done = 0; done < count;) {
        const std::uint8_t* p = FPieces[FPos / PieceSize];
        const std::size_t at = FPos % PieceSize;
        const std::size_t n = std::min(count - done, PieceSize - at);
        bytes.insert(bytes.end(), p + at, p + at + n);
        done += n;
        FPos += n;
    }
    DropRead();
}

std::size_t TInflatedImage::Read(void* buffer, std::size_t count) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count && FPos < FSize) {
        std::uint8_t* p = FPieces[FPos / PieceSize];
        if (!p) break;  // dropped: read before
        const std::size_t at = FPos % PieceSize;
        const std::size_t n = std::min({count - done, PieceSize - at, FSize - FPos});
        std::memcpy(out + done, p + at, n);
        done += n;
        FPos += n;
    }
    DropRead();
    return done;
}

void TInflatedImage::SetPosition(std::int64_t pos) {
    FPos = static_cast<std::size_t>(std::clamp<std::int64_t>(pos, 0, Size()));
}

std::vector<std::uint8_t> TInflatedImage::Join() {
    std::vector<std::uint8_t> joined;
    joined.reserve(FSize);
    for (std::size_t i = 0; i < FPieces.size() && FPieces[i]; ++i) {
        const std::size_t n = std::min(PieceSize, FSize - joined.size());
        joined.insert(joined.end(), FPieces[i], FPieces[i] + n);
        FreePiece(i);
    }
    Clear();
    return joined;
}

bool DecompressToImage(TStream& source, TInflatedImage& image, std::size_t limit) {
    image.Clear();
    if (source.Size() == 0) return false;
    const int rc = Inflate(source, image, limit, [] {});
    image.SetPosition(0);
    if (rc != Z_STREAM_END) {
        image.Clear();
        if (rc == Z_MEM_ERROR) throw EDecompressTooLarge(TooLargeText);
        throw EDecompressError("сжатые данные файла повреждены");
    }
    return true;
}

bool InflateImageInChunks(TStream& source, TInflatedImage& image, IAppUi* ui, std::size_t limit, std::string* fault) {
    int rc = Z_DATA_ERROR;
    TInflateStop stop;
    try {
        rc = Inflate(
            source, image, limit,
            [ui] {
                if (ui) ui->ProcessEvents();
            },
            &stop);
    } catch (const EStreamError&) {
        rc = Z_DATA_ERROR;
        stop.What = "stream";
    }
    image.SetPosition(0);
    if (fault && rc != Z_STREAM_END) *fault = InflateFaultText(source.Size(), image.Size(), stop);
    return rc == Z_STREAM_END;
}

namespace {

// What zlib makes of a whole stream in memory, without keeping what it inflates: whether it ends
// well within limit, and how many bytes it read and gave. Stops early once told to.
struct TZlibVerdict {
    bool Whole = false;
    std::size_t Used = 0, Size = 0;
};

TZlibVerdict ZlibVerdict(const std::vector<std::uint8_t>& compressed, std::size_t limit,
                         const std::atomic<bool>& stop) {
    TZlibVerdict v;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return v;
    constexpr std::size_t Scratch = std::size_t{1} << 18;
    const std::unique_ptr<std::uint8_t[]> out = std::make_unique_for_overwrite<std::uint8_t[]>(Scratch);
    const std::uint8_t* next = compressed.data();
    std::size_t left = compressed.size();
    int rc = Z_OK;
    while (rc == Z_OK && !stop.load(std::memory_order_relaxed) && v.Size <= limit) {
        const auto in = static_cast<uInt>(std::min<std::size_t>(left, std::numeric_limits<uInt>::max()));
        z.next_in = const_cast<std::uint8_t*>(next);
        z.avail_in = in;
        z.next_out = out.get();
        z.avail_out = static_cast<uInt>(Scratch);
        rc = inflate(&z, Z_NO_FLUSH);
        next += in - z.avail_in;
        left -= in - z.avail_in;
        v.Size += Scratch - z.avail_out;
    }
    inflateEnd(&z);
    v.Used = compressed.size() - left;
    v.Whole = rc == Z_STREAM_END && v.Size <= limit;
    return v;
}

}  // namespace

bool InflateWhole(const std::vector<std::uint8_t>& compressed, TInflatedImage& image, std::size_t limit) {
    image.Clear();
    // What the writer makes: deflate with a 32 KiB window, a valid header check, no dictionary.
    if (compressed.size() < 2) return false;
    const unsigned cmf = compressed[0], flg = compressed[1];
    if (cmf != 0x78 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20) != 0) return false;
    std::uint8_t* out = image.MapWhole(limit);
    if (!out) return false;
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    if (!d) {
        image.Clear();
        return false;
    }
    // libdeflate decodes some invalid streams (length codes 286 and 287, distance codes 30 and 31,
    // the unused half of a one-code Huffman table) that zlib, the other readers of the file and
    // the file's writer call damaged. zlib's verdict on the stream, taken on a second thread while
    // libdeflate inflates, decides; the image is libdeflate's.
    std::atomic<bool> stop{false};
    TZlibVerdict verdict;
    std::thread zlib;
    try {
        zlib = std::thread([&] { verdict = ZlibVerdict(compressed, limit, stop); });
    } catch (const std::system_error&) {
        // no thread to be had: the verdict is taken after libdeflate
    }
    std::size_t used = 0, size = 0;
    // Bytes after the stream's end are left alone, as zlib leaves them.
    const libdeflate_result rc =
        libdeflate_zlib_decompress_ex(d, compressed.data(), compressed.size(), out, limit, &used, &size);
    libdeflate_free_decompressor(d);
    if (rc != LIBDEFLATE_SUCCESS) stop = true;
    if (zlib.joinable())
        zlib.join();
    else if (rc == LIBDEFLATE_SUCCESS)
        verdict = ZlibVerdict(compressed, limit, stop);
    if (rc != LIBDEFLATE_SUCCESS || !verdict.Whole || verdict.Used != used || verdict.Size != size) {
        image.Clear();
        return false;
    }
    image.SetMappedSize(size);
    return true;
}

bool DecompressToMemory(TStream& source, TMemoryStream& target, std::size_t limit) {
    target.Clear();
    TInflatedImage image;
    const bool whole = DecompressToImage(source, image, limit);
    target = TMemoryStream(image.Join());
    return whole;
}

bool InflateInChunks(TStream& source, TMemoryStream& target, IAppUi* ui, std::size_t limit) {
    target.Clear();
    TInflatedImage image;
    const bool whole = InflateImageInChunks(source, image, ui, limit);
    target = TMemoryStream(image.Join());
    return whole;
}

}  // namespace cvp
