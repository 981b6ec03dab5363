/*
 * Packs log files in two passes over one archive. Pack names the zip after the current time, hands
 * each existing file to AddFile, and zip_close then does the reading and compressing, so AddFile's
 * sources stay open until that call. StoreIncompressible afterwards reopens the result, since
 * compressed sizes are known by then, and rewrites the entries that gained nothing. ZipTime is
 * shared by Pack's entries and TimeNotes, so the notes name the same time that the entry gets. A
 * failure of the archive itself comes back as an empty path, while a file that can't be added
 * becomes an error entry.
 */
#include "logserver/uServer.Zip.h"

#include "platform/DateTime.h"
#include "platform/Format.h"
#include "platform/Process.h"

#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

namespace cvp {

namespace {

// An empty folder stays empty, so that names resolve against the current directory and not against
// "/".
std::string WithDelimiter(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// A local time as a time stamp.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    // std::tm counts years from 1900 and months from 0, so 1980-01-01 becomes tm_year 80, tm_mon
    // 0. A tm_isdst of -1 leaves it to mktime to find whether summer time applies on that day.
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

std::string LocalText(std::time_t time) {
    std::tm tm{};
    ::localtime_r(&time, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

// A zip entry's time counts local years 1980 to 2107.
std::time_t ZipTime(std::time_t time) {
    // The upper bound ends at second 58 because a zip entry's time is kept in steps of two
    // seconds.
    return std::clamp(time, LocalTime(1980, 1, 1, 0, 0, 0), LocalTime(2107, 12, 31, 23, 59, 58));
}

// Entries whose deflated bytes came out no smaller than their file's are written again, stored.
bool StoreIncompressible(const std::filesystem::path& name) {
    int err = 0;
    zip_t* archive = zip_open(name.c_str(), 0, &err);
    if (!archive) return false;
    bool changed = false;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        const auto at = static_cast<zip_uint64_t>(i);
        // Equal sizes count as no gain: 100 bytes deflated to 100 or 103 are stored, 99 stay
        // deflated.
        if (zip_stat_index(archive, at, 0, &st) != 0 || !(st.valid & ZIP_STAT_COMP_SIZE) ||
            st.comp_method != ZIP_CM_DEFLATE || st.comp_size < st.size)
            continue;
        if (zip_set_file_compression(archive, at, ZIP_CM_STORE, 0) != 0) continue;
        changed = true;
    }
    if (!changed) {
        // Without a change there is nothing to write, so the archive is dropped as opened and the
        // file on disk stays as it is.
        zip_discard(archive);
        return true;
    }
    if (zip_close(archive) == 0) return true;
    // A failed zip_close leaves the handle open, so it still has to be released.
    zip_discard(archive);
    return false;
}

// Entries extract with at most rw-r--r--.
zip_uint32_t UnixAttributes(mode_t mode) { return static_cast<zip_uint32_t>(S_IFREG | (mode & 0644)) << 16; }

// The error text is read from the archive at once, before another call can replace it. On failure
// the entry stays in the archive; a retry under the same name replaces it because the adding
// functions pass ZIP_FL_OVERWRITE.
bool SetEntry(zip_t* archive, zip_int64_t index, std::time_t mtime, mode_t mode, int32_t method, std::string& error) {
    const auto at = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive, at, method, 0) != 0 || zip_file_set_mtime(archive, at, mtime, 0) != 0 ||
        zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, UnixAttributes(mode)) != 0) {
        error = zip_strerror(archive);
        return false;
    }
    return true;
}

// Adds the file as it is now (its length, time and permissions); its bytes are read and
// compressed piece by piece when the archive is written, never held whole in memory.
bool AddFile(zip_t* archive, const std::string& name, const std::filesystem::path& path, std::string& error) {
    // The "e" closes the descriptor in programs that this process starts.
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (!file) {
        error = "Can not open " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "Can not read " + path.string() + ": " + std::strerror(errno ? errno : EINVAL);
        std::fclose(file);
        return false;
    }
    // From here the source owns the open file, and once zip_file_add succeeds the archive owns the
    // source. Each failure path therefore frees just what has not yet been handed over.
    zip_source_t* src = zip_source_filep(archive, file, 0, static_cast<zip_int64_t>(st.st_size));
    if (!src) {
        error = zip_strerror(archive);
        std::fclose(file);
        return false;
    }
    zip_int64_t index = zip_file_add(archive, name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        error = zip_strerror(archive);
        zip_source_free(src);  // closes the file
        return false;
    }
    return SetEntry(archive, index, ZipTime(st.st_mtime), st.st_mode, ZIP_CM_DEFLATE, error);
}

// Adds a text made now as an entry; libzip frees the copy it is given.
bool AddText(zip_t* archive, const std::string& name, const std::string& data, std::string& error) {
    // At least one byte is requested, because malloc(0) may return null, which would be taken for
    // a lack of memory.
    void* copy = std::malloc(data.empty() ? 1 : data.size());
    if (!copy) {
        error = "Out of memory";
        return false;
    }
    std::memcpy(copy, data.data(), data.size());
    zip_source_t* src = zip_source_buffer(archive, copy, data.size(), 1);
    if (!src) {
        std::free(copy);
        error = zip_strerror(archive);
        return false;
    }
    zip_int64_t index = zip_file_add(archive, name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(src);
        error = zip_strerror(archive);
        return false;
    }
    return SetEntry(archive, index, std::time(nullptr), 0644, ZIP_CM_STORE, error);
}

}  // namespace

TServerZip::TServerZip(std::string parentFolder, std::vector<std::string> files, std::string destination)
    : FParentFolder(WithDelimiter(std::move(parentFolder))),
      FFiles(std::move(files)),
      FDestination(std::move(destination)) {}

TServerZip::TServerZip(std::string parentFolder, std::string destination, const std::string& files)
    : FParentFolder(WithDelimiter(std::move(parentFolder))), FDestination(std::move(destination)) {
    std::size_t pos = 0;
    // Empty names are skipped: "a.log::b.log:" gives "a.log" and "b.log", and an empty text gives
    // no files.
    while (pos <= files.size()) {
        std::size_t end = files.find(':', pos);
        if (end == std::string::npos) end = files.size();
        if (end > pos) FFiles.push_back(files.substr(pos, end - pos));
        pos = end + 1;
    }
}

std::vector<std::string> TServerZip::TimeNotes() const {
    std::vector<std::string> notes;
    for (const auto& file : FFiles) {
        struct stat st {};
        if (::stat((FParentFolder + file).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const std::time_t kept = ZipTime(st.st_mtime);
        if (kept != st.st_mtime)
            notes.push_back("Pack: the time of " + file + " (" + LocalText(st.st_mtime) +
                            ") lies outside the years 1980 to 2107 a zip entry can hold; its entry gets " +
                            LocalText(kept));
    }
    return notes;
}

std::filesystem::path TServerZip::Pack() {
    TDateTimeParts t = DecodeDateTime(NowDateTime());
    // The year has two digits and the milliseconds are not padded: 2024-03-05 07:08:09.004 ends in
    // "_24 03 05 07 08 09 4.zip".
    std::filesystem::path name = FDestination + "_" +
                                 Format("%.2d %.2d %.2d %.2d %.2d %.2d %d", t.Year % 100, t.Month, t.Day, t.Hour,
                                        t.Minute, t.Second, t.MilliSecond) +
                                 ".zip";
    int err = 0;
    zip_t* archive = zip_open(name.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!archive) return {};
    bool found = false;
    for (const auto& file : FFiles) {
        std::filesystem::path path = FParentFolder + file;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        // Set before the attempt, so a file that exists but can't be opened still yields an
        // archive with its error entry.
        found = true;
        std::string error;
        auto start = std::chrono::steady_clock::now();
        bool added = false;
        // A file that fails is tried again after 100 ms, which gives about ten attempts when each
        // one fails quickly. The error kept is that of the last attempt.
        for (;;) {
            if (AddFile(archive, file, path, error)) {
                added = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(1000)) break;
        }
        if (!added) {
            // "old/server.log" gets the entry "old/server_zip_error.txt". If even that can't be
            // added, packing goes on with the next file.
            std::string stem = std::filesystem::path(file).replace_extension().string();
            std::string ignored;
            AddText(archive, stem + "_zip_error.txt", error, ignored);
        }
    }
    if (!found) {
        zip_discard(archive);
        std::error_code ec;
        std::filesystem::remove(name, ec);
        return {};
    }
    // The files' bytes are read here, so a read error that appears after AddFile fails the whole
    // archive.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return {};
    }
    // what the deflated entries came to is known once they are written
    if (!StoreIncompressible(name)) {
        // The caller gets an empty path, so the archive of the first pass must not remain either.
        std::error_code ec;
        std::filesystem::remove(name, ec);
        return {};
    }
    ShowInFileManager(name);
    return name;
}

}  // namespace cvp
