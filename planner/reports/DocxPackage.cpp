/*
 * Keeps a zip package in memory as named parts, hands the parts out and takes replacements, and
 * builds the packed bytes on request. Loading unpacks the parts and also keeps the packed bytes,
 * because saving reopens those bytes and overwrites only the parts marked as changed. A part holds
 * its content either as one string or as a list of pieces, which are joined when first read. The
 * free functions wrap libzip, and each failure they detect ends in an EDocxPackageError. Data
 * handed to an archive is borrowed until the archive is closed, so parts must stay untouched until
 * then.
 */
#include "planner/reports/DocxPackage.h"

#include "platform/AtomicFile.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace cvp {

namespace {

// Appends libzip's own reason when there is one; a null error or one holding ZIP_ER_OK leaves the
// message as given.
[[noreturn]] void Fail(const std::string& what, zip_error_t* error = nullptr) {
    std::string text = what;
    if (error != nullptr && zip_error_code_zip(error) != ZIP_ER_OK) {
        text += ": ";
        text += zip_error_strerror(error);
    }
    throw EDocxPackageError(text);
}

// Discarding drops pending changes, so an exception that unwinds past an open archive writes
// nothing. A successful write has to go through CloseInto.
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
        // malloc(0) may return null, which would pass for a lack of memory, so at least one byte
        // is requested. It must be malloc because libzip releases the buffer with free.
        void* copy = std::malloc(bytes.size() ? bytes.size() : 1);
        if (copy == nullptr) Fail("out of memory");
        std::memcpy(copy, bytes.data(), bytes.size());
        src = zip_source_buffer_create(copy, bytes.size(), 1, &error);
        if (src == nullptr) std::free(copy);
    } else {
        src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    }
    if (src == nullptr) Fail("cannot read the package", &error);
    zip_t* za = zip_open_from_source(src, ZIP_CHECKCONS, &error);
    if (za == nullptr) {
        // libzip takes over the source only when the open succeeds; on failure it still belongs to
        // the caller.
        zip_source_free(src);
        Fail("not a zip package", &error);
    }
    if (keep != nullptr) {
        // The extra reference lets the source outlive the closing of the archive, so the result
        // can be read from it. Whoever passes `keep` must release that reference with
        // zip_source_free.
        zip_source_keep(src);
        *keep = src;
    }
    zip_error_fini(&error);
    return TZipPtr(za);
}

}  // namespace

// Reads the whole of a source that libzip has written.
static std::string ReadSource(zip_source_t* src) {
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

// zip_close frees the archive only on success, so ownership is released first to avoid a double
// free. On failure the archive still exists: its error text is copied, then it is discarded.
static void CloseInto(TZipPtr za) {
    zip_t* raw = za.release();
    if (zip_close(raw) != 0) {
        std::string reason = zip_strerror(raw);
        zip_discard(raw);
        Fail("cannot write the package: " + reason);
    }
}

// The bytes are not copied and are read only when the archive is closed, so they must outlive that
// call. An entry with the same name is replaced, otherwise a new one is added.
static void AddPart(zip_t* za, const std::string& name, const std::string& bytes) {
    zip_source_t* data = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
    if (data == nullptr) Fail("cannot write " + name, zip_get_error(za));
    zip_int64_t index = zip_file_add(za, name.c_str(), data, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(data);
        Fail("cannot write " + name, zip_get_error(za));
    }
    zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
}

// Lets libzip read the pieces one after another without joining them first. Empty pieces are
// dropped, and if none remain the part is written as an empty string.
static void AddPart(zip_t* za, const std::string& name, const std::vector<std::string>& pieces) {
    std::vector<zip_buffer_fragment_t> fragments;
    for (const std::string& piece : pieces)
        if (!piece.empty())
            fragments.push_back(
                zip_buffer_fragment_t{reinterpret_cast<zip_uint8_t*>(const_cast<char*>(piece.data())), piece.size()});
    if (fragments.empty()) return AddPart(za, name, std::string());
    zip_source_t* data = zip_source_buffer_fragment(za, fragments.data(), fragments.size(), 0);
    if (data == nullptr) Fail("cannot write " + name, zip_get_error(za));
    zip_int64_t index = zip_file_add(za, name.c_str(), data, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(data);
        Fail("cannot write " + name, zip_get_error(za));
    }
    zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
}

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
    std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(src, &zip_source_free);
    TZipPtr archive(za);
    for (const auto& [name, bytes] : parts) AddPart(archive.get(), name, bytes);
    CloseInto(std::move(archive));
    return ReadSource(src);
}

// Earlier content is cleared before the new bytes are checked, so a failed load does not bring it
// back.
void TDocxPackage::Load(std::string bytes) {
    FParts.clear();
    FOrder.clear();
    FOriginal = std::move(bytes);
    // The archive reads straight from FOriginal, which must not change while `za` is open.
    TZipPtr za = OpenBuffer(FOriginal);
    zip_int64_t count = zip_get_num_entries(za.get(), 0);
    if (count < 0 || static_cast<std::size_t>(count) > MaxParts) Fail("too many parts in the package");
    std::size_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(za.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (raw == nullptr) Fail("unreadable part name");
        std::string name = raw;
        if (name.empty() || name.back() == '/') continue;  // folders
        std::unique_ptr<zip_file_t, TZipFileCloser> f(zip_fopen_index(za.get(), static_cast<zip_uint64_t>(i), 0));
        if (!f) Fail("cannot open the part " + name, zip_get_error(za.get()));
        std::string data;
        char buf[65536];
        for (;;) {
            zip_int64_t n = zip_fread(f.get(), buf, sizeof buf);
            if (n < 0) Fail("damaged part " + name, zip_file_get_error(f.get()));
            if (n == 0) break;
            data.append(buf, static_cast<std::size_t>(n));
            total += static_cast<std::size_t>(n);
            // Checked after each chunk of unpacked data, not against sizes declared in the
            // archive, so a part can pass a limit by at most one 65536-byte buffer before loading
            // stops.
            if (data.size() > MaxPartSize || total > MaxTotalSize) Fail("the package is too large");
        }
        auto [it, fresh] = FParts.emplace(name, TPart{std::move(data), {}, false});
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

const std::string& TDocxPackage::Read(const std::string& name) const {
    auto it = FParts.find(name);
    if (it == FParts.end()) Fail("the package has no part " + name);
    const TPart& part = it->second;
    // Joins the pieces once and caches the result, even though the method is const: "ab", "" and
    // "cd" become "abcd". Bytes is empty beforehand because the write that stored the pieces
    // cleared it. The returned reference shows new content after the next Write to that part.
    if (!part.Pieces.empty()) {
        std::size_t size = 0;
        for (const std::string& piece : part.Pieces) size += piece.size();
        part.Bytes.reserve(size);
        for (const std::string& piece : part.Pieces) part.Bytes += piece;
        part.Pieces.clear();
    }
    return part.Bytes;
}

void TDocxPackage::Write(const std::string& name, std::string bytes) {
    auto [it, fresh] = FParts.try_emplace(name);
    // Only a new name is appended, so FOrder lists each part once and a rewritten part keeps its
    // place.
    if (fresh) FOrder.push_back(name);
    it->second.Bytes = std::move(bytes);
    it->second.Pieces.clear();
    it->second.Changed = true;
}

void TDocxPackage::Write(const std::string& name, std::vector<std::string> pieces) {
    auto [it, fresh] = FParts.try_emplace(name);
    if (fresh) FOrder.push_back(name);
    it->second.Bytes.clear();
    it->second.Pieces = std::move(pieces);
    // An empty list becomes one empty piece, which Read joins to an empty string and AddPart
    // writes as an empty part.
    if (it->second.Pieces.empty()) it->second.Pieces.emplace_back();
    it->second.Changed = true;
}

std::vector<std::string> TDocxPackage::Names() const { return FOrder; }

// Each call starts again from the loaded bytes and leaves the Changed marks set, so repeated saves
// include all edits so far. Unchanged parts and folder entries stay as they are in the original
// archive.
std::string TDocxPackage::Save() const {
    zip_source_t* src = nullptr;
    TZipPtr za = OpenBuffer(FOriginal, &src);
    std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(src, &zip_source_free);
    for (const std::string& name : FOrder) {
        const TPart& part = FParts.at(name);
        if (!part.Changed) continue;
        if (part.Pieces.empty())
            AddPart(za.get(), name, part.Bytes);
        else
            AddPart(za.get(), name, part.Pieces);
    }
    CloseInto(std::move(za));
    return ReadSource(src);
}

void TDocxPackage::SaveFile(const std::filesystem::path& file) const {
    // Packing finishes in memory first, so a packing failure throws before the output file object
    // is created.
    std::string bytes = Save();
    TAtomicFile out(file);
    out.Write(bytes);
    out.Commit();
}

}  // namespace cvp
