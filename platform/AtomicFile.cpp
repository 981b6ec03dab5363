#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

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
