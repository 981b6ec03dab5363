#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace cvp {

EAtomicFileError::EAtomicFileError(const std::filesystem::path& target, std::string reason)
    : Exception("Cannot write \"" + target.string() + "\": " + reason), FReason(std::move(reason)) {}

TAtomicFile::TAtomicFile(std::filesystem::path target, std::optional<mode_t> mode) : FTarget(std::move(target)) {
    FTemp = FTarget.string() + ".XXXXXX";
    FFd = ::mkostemp(FTemp.data(), O_CLOEXEC);
    if (FFd < 0) {
        FTemp.clear();
        Fail(errno);
    }
    // tells RemoveStaleTemporaries that the temporary is being written
    if (::flock(FFd, LOCK_EX | LOCK_NB) != 0) Fail(errno);
    struct stat st {};
    const mode_t bits = mode ? *mode : ::stat(FTarget.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    if (::fchmod(FFd, bits) != 0) Fail(errno);
}

TAtomicFile::~TAtomicFile() {
    if (FFd >= 0) ::close(FFd);
    if (!FTemp.empty()) ::unlink(FTemp.c_str());
}

void TAtomicFile::Fail(int err) {
    if (FFd >= 0) ::close(FFd);
    FFd = -1;
    if (!FTemp.empty()) ::unlink(FTemp.c_str());
    FTemp.clear();
    throw EAtomicFileError(FTarget, std::strerror(err));
}

void TAtomicFile::Write(const void* data, std::size_t size) {
    if (FFd < 0) throw EAtomicFileError(FTarget, "the file is closed");
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(FFd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail(n < 0 ? errno : EIO);
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

void TAtomicFile::StartFlush() {
    if (FFd >= 0) (void)::sync_file_range(FFd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void TAtomicFile::Commit(bool sync) {
    if (FFd < 0) throw EAtomicFileError(FTarget, "the file is closed");
    if (sync && ::fsync(FFd) != 0) Fail(errno);
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0) Fail(errno);
    if (::rename(FTemp.c_str(), FTarget.c_str()) != 0) Fail(errno);
    FTemp.clear();
}

std::size_t RemoveStaleTemporaries(const std::filesystem::path& target, std::chrono::seconds olderThan) {
    const std::string prefix = target.filename().string() + ".";
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const auto isTemplateChar = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    const std::time_t before = std::time(nullptr) - static_cast<std::time_t>(olderThan.count());
    std::size_t removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0 ||
            !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), isTemplateChar))
            continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_mtime <= before &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(it->path().c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, bool sync,
                         std::optional<mode_t> mode) {
    TAtomicFile file(target, mode);
    file.Write(bytes);
    file.Commit(sync);
}

namespace {

// True when the regular file holds exactly these bytes (and, when asked, has these permission bits).
bool HoldsBytes(const std::filesystem::path& target, std::string_view bytes, std::optional<mode_t> mode) {
    const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) == bytes.size() &&
                (!mode || (st.st_mode & 07777) == *mode);
    char buffer[16384];
    for (std::size_t at = 0; same && at < bytes.size();) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, bytes.size() - at));
        if (n < 0 && errno == EINTR) continue;
        same = n > 0 && std::memcmp(buffer, bytes.data() + at, static_cast<std::size_t>(n)) == 0;
        if (same) at += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return same;
}

}  // namespace

bool WriteFileAtomicallyIfChanged(const std::filesystem::path& target, std::string_view bytes, bool sync,
                                  std::optional<mode_t> mode) {
    if (HoldsBytes(target, bytes, mode)) return false;
    WriteFileAtomically(target, bytes, sync, mode);
    return true;
}

}  // namespace cvp
