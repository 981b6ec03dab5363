/*
 * Holds an exclusive lock on an open file for as long as the object lives. TryAcquire tells a lock
 * held elsewhere (null) from a real failure (an exception).
 */
#include "planner/main/SingleInstance.h"

#include "platform/Exception.h"
#include "platform/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace cvp {

// Closing the descriptor releases the lock. The file stays on disk, as removing it would let two
// processes lock different files under one path.
TSingleInstanceLock::~TSingleInstanceLock() { ::close(FFd); }

std::unique_ptr<TSingleInstanceLock> TSingleInstanceLock::TryAcquire(const std::filesystem::path& file) {
    std::error_code ec;
    // A failure here is not reported, since the open below then fails and raises.
    std::filesystem::create_directories(file.parent_path(), ec);
    // No symlink is followed: the lock file is the user's own.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw Exception("Не удалось открыть файл " + file.string() + ": " + std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close may overwrite errno.
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return nullptr;
        throw Exception("Не удалось заблокировать файл " + file.string() + ": " + std::strerror(err));
    }
    return std::unique_ptr<TSingleInstanceLock>(new TSingleInstanceLock(fd));
}

std::filesystem::path TSingleInstanceLock::DefaultLockFile() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    // The error code overload returns false instead of throwing, which leads to the data folder.
    if (runtime && *runtime && std::filesystem::is_directory(runtime, ec))
        return std::filesystem::path(runtime) / "CV_TALVIR_APP.lock";
    return RoamingAppDataFolder() / "Tavrel" / "CV_TALVIR_APP.lock";
}

}  // namespace cvp
