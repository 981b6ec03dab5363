#include "logserver/uServer.Zip.h"

#include "platform/DateTime.h"
#include "platform/Format.h"
#include "platform/Process.h"

#include <zip.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace cvp {

namespace {

std::string WithDelimiter(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

bool ReadWhole(const std::filesystem::path& path, std::string& data, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "Can not open " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        error = "Can not read " + path.string();
        return false;
    }
    data = ss.str();
    return true;
}

// Adds data as a new entry; libzip frees the copy it is given.
bool AddEntry(zip_t* archive, const std::string& name, const std::string& data, int32_t method, std::string& error) {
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
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), method, 0);
    return true;
}

}  // namespace

TServerZip::TServerZip(std::string parentFolder, std::vector<std::string> files, std::string destination)
    : FParentFolder(WithDelimiter(std::move(parentFolder))),
      FFiles(std::move(files)),
      FDestination(std::move(destination)) {}

TServerZip::TServerZip(std::string parentFolder, std::string destination, const std::string& files)
    : FParentFolder(WithDelimiter(std::move(parentFolder))), FDestination(std::move(destination)) {
    std::size_t pos = 0;
    while (pos <= files.size()) {
        std::size_t end = files.find(':', pos);
        if (end == std::string::npos) end = files.size();
        if (end > pos) FFiles.push_back(files.substr(pos, end - pos));
        pos = end + 1;
    }
}

std::filesystem::path TServerZip::Pack() {
    TDateTimeParts t = DecodeDateTime(NowDateTime());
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
        found = true;
        std::string data, error;
        auto start = std::chrono::steady_clock::now();
        bool added = false;
        for (;;) {
            if (ReadWhole(path, data, error) && AddEntry(archive, file, data, ZIP_CM_DEFLATE, error)) {
                added = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(1000)) break;
        }
        if (!added) {
            std::string stem = std::filesystem::path(file).replace_extension().string();
            std::string ignored;
            AddEntry(archive, stem + "_zip_error.txt", error, ZIP_CM_STORE, ignored);
        }
    }
    if (!found) {
        zip_discard(archive);
        std::error_code ec;
        std::filesystem::remove(name, ec);
        return {};
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return {};
    }
    ShowInFileManager(name);
    return name;
}

}  // namespace cvp
