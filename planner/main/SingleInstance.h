#pragma once
// One running planner per user: an exclusive `flock` on a per-user lock file. The kernel drops the
// lock with the process, so a crashed instance never blocks the next start.
#include <filesystem>
#include <memory>

namespace cvp {

class TSingleInstanceLock {
public:
    ~TSingleInstanceLock();
    TSingleInstanceLock(const TSingleInstanceLock&) = delete;
    TSingleInstanceLock& operator=(const TSingleInstanceLock&) = delete;

    // The lock, or null when another holder has it. Raises when the file cannot be opened.
    static std::unique_ptr<TSingleInstanceLock> TryAcquire(const std::filesystem::path& file);
    // "CV_TALVIR_APP.lock" in $XDG_RUNTIME_DIR, else in the per-user data folder.
    static std::filesystem::path DefaultLockFile();

private:
    explicit TSingleInstanceLock(int fd) : FFd(fd) {}
    int FFd;
};

}  // namespace cvp
