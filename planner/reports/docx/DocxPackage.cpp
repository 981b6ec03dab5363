/*
 * Holds the parts of a zip in memory and writes changes back over a copy of the loaded bytes. Load
 * fills a map by name and a list for the order; Write marks a part as changed, and Save reopens
 * the loaded zip and replaces just the marked parts. A part written through the deflater stays
 * compressed until Read asks for its bytes. libzip pulls part data when the archive is closed, so
 * buffers lent to it must live until then; the new zip is read from its source afterwards.
 */
#include "planner/reports/docx/DocxPackage.h"

#include "platform/AtomicFile.h"

#include <zip.h>
#include <zlib.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace cvp {

namespace {

[[noreturn]] void Fail(const std::string& what, zip_error_t* error = nullptr) {
    std::string text = what;
    if (error != nullptr && zip_error_code_zip(error) != ZIP_ER_OK) {
        text += ": ";
        text += zip_error_strerror(error);
    }
    throw EDocxPackageError(text);
}

struct TZipCloser {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using TZipPtr = std::unique_ptr<zip_t, TZipCloser>;

struct TZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// The zip over the bytes. For writing (`keep` given), libzip gets its own copy, since it
// replaces and frees the source's buffer when the archive is closed.
TZipPtr OpenBuffer(const std::string& bytes, zip_source_t** keep = nullptr) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = nullptr;
    if (keep != nullptr) {
        // From malloc, because libzip releases the buffer with free; at least one byte is asked
        // for, since malloc(0) may return null and look like a failure.
        void* copy = std::malloc(bytes.size() ? bytes.size() : 1);
        if (copy == nullptr) Fail("out of memory");
        std::memcpy(copy, bytes.data(), bytes.size());
        src = zip_source_buffer_create(copy, bytes.size(), 1, &error);
        // The source owns the copy only once it exists, so after a failed creation it is freed
        // here.
        if (src == nullptr) std::free(copy);
    } else {
        // The bytes are borrowed: the caller's string must stay unchanged while the archive is
        // open.
        src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    }
    if (src == nullptr) Fail("cannot read the package", &error);
    zip_t* za = zip_open_from_source(src, ZIP_CHECKCONS, &error);
    if (za == nullptr) {
        // A failed open has not taken the source over, so it is still ours to free.
        zip_source_free(src);
        Fail("not a zip package", &error);
    }
    if (keep != nullptr) {
        // The archive drops its own reference when it closes; this second one keeps the source for
        // ReadSource, and the caller must free it.
        zip_source_keep(src);
        *keep = src;
    }
    zip_error_fini(&error);
    return TZipPtr(za);
}

}  // namespace

// Reads the whole of a source that libzip has written.
static std::string ReadSource(zip_source_t* src) {
    // Call this after the archive is closed, as closing is what puts the new zip into the source.
    if (zip_source_open(src) < 0) Fail("cannot read the written package", zip_source_error(src));
    std::string out;
    char buf[65536];
    for (;;) {
        zip_int64_t n = zip_source_read(src, buf, sizeof buf);
        if (n < 0) {
            zip_source_close(src);
            Fail("cannot read the written package", zip_source_error(src));
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    zip_source_close(src);
    return out;
}

// zip_close frees the archive on success but leaves it open on failure. So the smart pointer gives
// it up first, and the failure path discards it after copying the message, which the archive owns.
static void CloseInto(TZipPtr za) {
    zip_t* raw = za.release();
    if (zip_close(raw) != 0) {
        std::string reason = zip_strerror(raw);
        zip_discard(raw);
        Fail("cannot write the package: " + reason);
    }
}

// The bytes are lent, not copied, and must live until CloseInto has run. An entry of the same name
// is replaced, so when Pack is given a name twice the later bytes win.
static void AddPart(zip_t* za, const std::string& name, const std::string& bytes) {
    zip_source_t* data = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
    if (data == nullptr) Fail("cannot write " + name, zip_get_error(za));
    zip_int64_t index = zip_file_add(za, name.c_str(), data, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(data);
        Fail("cannot write " + name, zip_get_error(za));
    }
    // The last argument, 0, asks for the default level, not for storing without compression.
    zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
}

// ---------------------------------------------------------------- deflater

struct TDocxDeflater::TState {
    z_stream Z{};
    // Shared, so that the package and a source being saved can hold the output without copying it.
    std::shared_ptr<std::string> Out = std::make_shared<std::string>();
    // CRC and size are of the bytes before deflating, as a zip entry records them.
    uLong Crc = crc32(0, Z_NULL, 0);
    uint64_t Size = 0;
    bool Finished = false;
    ~TState() { deflateEnd(&Z); }
    // Calls deflate until it leaves room in the buffer, since a full buffer may mean that more
    // output is pending. With 150000 bytes to come out, two passes fill 65536 each and the third
    // brings 18928. Z_BUF_ERROR, which only says that nothing was left to do, is let through.
    void Run(int flush) {
        char buf[65536];
        do {
            Z.next_out = reinterpret_cast<Bytef*>(buf);
            Z.avail_out = sizeof buf;
            int r = deflate(&Z, flush);
            if (r == Z_STREAM_ERROR) Fail("cannot deflate a part");
            Out->append(buf, sizeof buf - Z.avail_out);
        } while (Z.avail_out == 0);
    }
};

TDocxDeflater::TDocxDeflater() : F(std::make_unique<TState>()) {
    // As libzip deflates: level 9, raw deflate (no header), memory level 9, the default strategy.
    if (deflateInit2(&F->Z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK)
        Fail("cannot deflate a part");
}
// The destructor and the moves are defined here because TState is a complete type only in this
// file. A deflater that was moved from has no state and must not be used, except to be assigned to
// or destroyed.
TDocxDeflater::~TDocxDeflater() = default;
TDocxDeflater::TDocxDeflater(TDocxDeflater&&) noexcept = default;
TDocxDeflater& TDocxDeflater::operator=(TDocxDeflater&&) noexcept = default;

void TDocxDeflater::Append(const void* data, std::size_t size) {
    if (F->Finished) Fail("the part is finished");
    const Bytef* p = static_cast<const Bytef*>(data);
    while (size > 0) {
        // zlib counts input in 32 bits, so larger data goes in pieces of at most 1 GiB: 2.5 GiB
        // becomes 1, 1 and 0.5. Run consumes a whole piece before it returns.
        uInt n = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
        F->Crc = crc32(F->Crc, p, n);
        F->Z.next_in = const_cast<Bytef*>(p);
        F->Z.avail_in = n;
        F->Run(Z_NO_FLUSH);
        F->Size += n;
        p += n;
        size -= n;
    }
}

// Writes out what zlib still holds and ends the stream. A second call does nothing, so Write may
// call it on a part the caller has finished.
void TDocxDeflater::Finish() {
    if (F->Finished) return;
    F->Z.next_in = nullptr;
    F->Z.avail_in = 0;
    F->Run(Z_FINISH);
    F->Finished = true;
}

namespace {

// A source handing libzip a part deflated already: its stat names the method, sizes and CRC,
// so libzip stores the bytes as they are.
struct TDeflatedSource {
    std::shared_ptr<const std::string> Data;
    uint32_t Crc;
    uint64_t Size;
    std::size_t At = 0;
    zip_error_t Error;
};

zip_int64_t DeflatedSourceCallback(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* s = static_cast<TDeflatedSource*>(user);
    switch (cmd) {
        // Rewinds, so that the source gives the whole part each time it is opened.
        case ZIP_SOURCE_OPEN: s->At = 0; return 0;
        case ZIP_SOURCE_READ: {
            // At the end n is 0, which tells libzip that the data is complete.
            std::size_t n = std::min<std::size_t>(len, s->Data->size() - s->At);
            std::memcpy(data, s->Data->data() + s->At, n);
            s->At += n;
            return static_cast<zip_int64_t>(n);
        }
        case ZIP_SOURCE_CLOSE: return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            if (len < sizeof(*st)) return -1;
            zip_stat_init(st);
            st->valid =
                ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
            st->size = s->Size;
            st->comp_size = s->Data->size();
            st->comp_method = ZIP_CM_DEFLATE;
            st->crc = s->Crc;
            st->encryption_method = ZIP_EM_NONE;
            return sizeof(*st);
        }
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&s->Error, data, len);
        // Comes when the last reference to the source goes; the state deletes itself and must not
        // be touched afterwards.
        case ZIP_SOURCE_FREE:
            zip_error_fini(&s->Error);
            delete s;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default: zip_error_set(&s->Error, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
}

void AddDeflatedPart(zip_t* za, const std::string& name, const std::shared_ptr<const std::string>& deflated,
                     uint32_t crc, uint64_t size) {
    auto* state = new TDeflatedSource{deflated, crc, size, 0, {}};
    zip_error_init(&state->Error);
    zip_source_t* data = zip_source_function(za, DeflatedSourceCallback, state);
    // Without a source the callback never gets its free command, so the state is deleted by hand;
    // below, zip_source_free does it through the callback.
    if (data == nullptr) {
        zip_error_fini(&state->Error);
        delete state;
        Fail("cannot write " + name, zip_get_error(za));
    }
    zip_int64_t index = zip_file_add(za, name.c_str(), data, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(data);
        Fail("cannot write " + name, zip_get_error(za));
    }
    zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
}

// The bytes of a raw deflate stream.
std::string Inflate(const std::string& deflated, uint64_t size) {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) Fail("cannot inflate a part");
    // The output has exactly the recorded size and is filled by one call. A longer stream does not
    // reach its end and a shorter one leaves room; both are refused.
    std::string out(static_cast<std::size_t>(size), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
    z.avail_in = static_cast<uInt>(deflated.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int r = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    if (r != Z_STREAM_END || z.avail_out != 0) Fail("damaged part");
    return out;
}

}  // namespace

std::string TDocxPackage::Pack(const std::vector<std::pair<std::string, std::string>>& parts) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (src == nullptr) Fail("cannot make a package", &error);
    zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &error);
    if (za == nullptr) {
        zip_source_free(src);
        Fail("cannot make a package", &error);
    }
    zip_source_keep(src);
    // Declared before the archive, so that on an exception the archive is discarded first and this
    // reference goes last.
    std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(src, &zip_source_free);
    TZipPtr archive(za);
    for (const auto& [name, bytes] : parts) AddPart(archive.get(), name, bytes);
    CloseInto(std::move(archive));
    return ReadSource(src);
}

void TDocxPackage::Load(std::string bytes) {
    // The former content is dropped at once, so a failed load does not bring it back.
    FParts.clear();
    FOrder.clear();
    FOriginal = std::move(bytes);
    TZipPtr za = OpenBuffer(FOriginal);
    zip_int64_t count = zip_get_num_entries(za.get(), 0);
    if (count < 0 || static_cast<std::size_t>(count) > MaxParts) Fail("too many parts in the package");
    std::size_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(za.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (raw == nullptr) Fail("unreadable part name");
        std::string name = raw;
        // Folder entries get no part, but they stay in the loaded zip and so in what Save writes.
        if (name.empty() || name.back() == '/') continue;  // folders
        std::unique_ptr<zip_file_t, TZipFileCloser> f(zip_fopen_index(za.get(), static_cast<zip_uint64_t>(i), 0));
        if (!f) Fail("cannot open the part " + name, zip_get_error(za.get()));
        // The size the entry gives is checked before anything is inflated (the reading checks again,
        // as it may lie), and the part is read into a buffer of that size.
        std::string data;
        zip_stat_t st;
        if (zip_stat_index(za.get(), static_cast<zip_uint64_t>(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) != 0) {
            // The part limit is tested first, which keeps the sum small. With 900 MiB read, an
            // entry of 200 MiB is refused, as 1100 exceeds 1024.
            if (st.size > MaxPartSize || total + st.size > MaxTotalSize) Fail("the package is too large: " + name);
            data.reserve(static_cast<std::size_t>(st.size));
        }
        char buf[65536];
        for (;;) {
            zip_int64_t n = zip_fread(f.get(), buf, sizeof buf);
            if (n < 0) Fail("damaged part " + name, zip_file_get_error(f.get()));
            if (n == 0) break;
            data.append(buf, static_cast<std::size_t>(n));
            total += static_cast<std::size_t>(n);
            // Tested after each buffer, so a part larger than it claims is stopped within 64 KiB
            // of the limit.
            if (data.size() > MaxPartSize || total > MaxTotalSize) Fail("the package is too large: " + name);
        }
        TPart part;
        part.Bytes = std::move(data);
        auto [it, fresh] = FParts.emplace(name, std::move(part));
        if (!fresh) Fail("two parts named " + name);
        FOrder.push_back(name);
    }
}

void TDocxPackage::LoadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) Fail("cannot open " + file.string());
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) Fail("cannot read " + file.string());
    Load(std::move(bytes));
}

bool TDocxPackage::Has(const std::string& name) const { return FParts.count(name) != 0; }

// Inflates a deflated part on first use and keeps only the plain bytes, so a later Save deflates
// them again. This changes the part although the method is const. The reference holds until the
// part is written again or another package is loaded.
const std::string& TDocxPackage::Read(const std::string& name) const {
    auto it = FParts.find(name);
    if (it == FParts.end()) Fail("the package has no part " + name);
    const TPart& part = it->second;
    if (part.Deflated) {
        part.Bytes = Inflate(*part.Deflated, part.Size);
        part.Deflated.reset();
    }
    return part.Bytes;
}

void TDocxPackage::Write(const std::string& name, std::string bytes) {
    auto [it, fresh] = FParts.try_emplace(name);
    if (fresh) FOrder.push_back(name);
    it->second.Bytes = std::move(bytes);
    // Save prefers the deflated form, so an old one left here would hide the new bytes.
    it->second.Deflated.reset();
    it->second.Changed = true;
}

void TDocxPackage::Write(const std::string& name, TDocxDeflater deflated) {
    deflated.Finish();
    // Tested on the size before deflating, and before the map is touched, so a refused part leaves
    // the package as it was.
    if (deflated.F->Size > MaxPartSize) Fail("the part " + name + " is too large");
    auto [it, fresh] = FParts.try_emplace(name);
    if (fresh) FOrder.push_back(name);
    it->second.Bytes.clear();
    it->second.Deflated = std::move(deflated.F->Out);
    it->second.Crc = static_cast<uint32_t>(deflated.F->Crc);
    it->second.Size = deflated.F->Size;
    it->second.Changed = true;
}

std::vector<std::string> TDocxPackage::Names() const { return FOrder; }

std::string TDocxPackage::Save() const {
    zip_source_t* src = nullptr;
    // Each save starts from the loaded zip and the marks are not cleared, so repeated saves carry
    // all changes made since loading.
    TZipPtr za = OpenBuffer(FOriginal, &src);
    std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(src, &zip_source_free);
    for (const std::string& name : FOrder) {
        const TPart& part = FParts.at(name);
        if (!part.Changed) continue;
        if (part.Deflated)
            AddDeflatedPart(za.get(), name, part.Deflated, part.Crc, part.Size);
        else
            AddPart(za.get(), name, part.Bytes);
    }
    CloseInto(std::move(za));
    return ReadSource(src);
}

void TDocxPackage::SaveFile(const std::filesystem::path& file) const {
    // Built in full before the file is opened, so a failure here leaves the target alone.
    std::string bytes = Save();
    TAtomicFile out(file);
    out.Write(bytes);
    out.Commit(false);
}

}  // namespace cvp
