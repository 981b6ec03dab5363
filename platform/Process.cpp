#include "platform/Process.h"

#include "platform/PercentEncode.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

extern char** environ;

namespace cvp {

namespace {

int PidFdOpen(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

bool Alive(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

int ExitCode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// "file://" and the path with every byte outside the unreserved set percent-encoded.
std::string FileUri(const std::filesystem::path& p) { return "file://" + PercentEncode(p.string(), "/"); }

}  // namespace

pid_t SpawnProcess(const std::string& program, const std::vector<std::string>& args, int& error,
                   const TSpawnOptions& options) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.StdOut >= 0) posix_spawn_file_actions_adddup2(&actions, options.StdOut, STDOUT_FILENO);
    if (options.StdErr >= 0) posix_spawn_file_actions_adddup2(&actions, options.StdErr, STDERR_FILENO);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    short flags = 0;
    if (options.NewProcessGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&attr, 0);
    }
    // The child starts with the default signal mask and dispositions, whatever this thread blocks.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    flags |= POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    posix_spawnattr_setflags(&attr, flags);

    pid_t pid = -1;
    int rc = options.SearchPath ? posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ)
                                : posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = rc;
        return -1;
    }
    error = 0;
    return pid;
}

int WaitChild(pid_t pid, int timeoutMs) {
    if (pid <= 0) return -1;
    int status = 0;
    if (timeoutMs < 0) {
        pid_t r;
        do r = waitpid(pid, &status, 0);
        while (r < 0 && errno == EINTR);
        return r == pid ? ExitCode(status) : -1;
    }
    int fd = PidFdOpen(pid);
    if (fd >= 0) {
        pollfd p{fd, POLLIN, 0};
        int rc;
        do rc = poll(&p, 1, timeoutMs);
        while (rc < 0 && errno == EINTR);
        close(fd);
        if (rc <= 0) return -1;
        return waitpid(pid, &status, 0) == pid ? ExitCode(status) : -1;
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return ExitCode(status);
        if (r < 0 || std::chrono::steady_clock::now() >= end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// ---- event -----------------------------------------------------------------------------------

TWaitEvent::TWaitEvent() : FFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
TWaitEvent::~TWaitEvent() {
    if (FFd >= 0) close(FFd);
}

void TWaitEvent::Set() {
    uint64_t one = 1;
    // The counter only has to be non-zero; a full counter (EAGAIN) is set already.
    [[maybe_unused]] ssize_t n = write(FFd, &one, sizeof one);
}

void TWaitEvent::Reset() {
    uint64_t v;
    [[maybe_unused]] ssize_t n = read(FFd, &v, sizeof v);
}

bool TWaitEvent::IsSet() const { return Wait(0); }

bool TWaitEvent::Wait(int timeoutMs) const {
    pollfd p{FFd, POLLIN, 0};
    int rc;
    do rc = poll(&p, 1, timeoutMs);
    while (rc < 0 && errno == EINTR);
    return rc > 0;
}

int WaitAny(std::initializer_list<const TWaitEvent*> events, int timeoutMs) {
    std::vector<pollfd> fds;
    for (const TWaitEvent* e : events) fds.push_back({e->Fd(), POLLIN, 0});
    int rc;
    do rc = poll(fds.data(), fds.size(), timeoutMs);
    while (rc < 0 && errno == EINTR);
    if (rc <= 0) return -1;
    for (std::size_t i = 0; i < fds.size(); ++i)
        if (fds[i].revents & POLLIN) return static_cast<int>(i);
    return -1;
}

// ---- process watch ---------------------------------------------------------------------------

TProcessWatch::TProcessWatch(pid_t pid) : FPid(pid) {
    if (pid <= 0) return;
    FPidFd = PidFdOpen(pid);
    FValid = FPidFd >= 0 || Alive(pid);
}

TProcessWatch::~TProcessWatch() {
    if (FPidFd >= 0) close(FPidFd);
}

bool TProcessWatch::WaitExit(const TWaitEvent& cancel) const {
    if (!FValid) return true;
    for (;;) {
        if (FPidFd >= 0) {
            pollfd p[2] = {{FPidFd, POLLIN, 0}, {cancel.Fd(), POLLIN, 0}};
            int rc = poll(p, 2, -1);
            if (rc < 0 && errno == EINTR) continue;
            if (p[1].revents & POLLIN) return false;
            if (rc < 0 || (p[0].revents & (POLLIN | POLLHUP | POLLERR))) return true;
        } else {
            // No pidfd: ask every 100 ms whether the process is still there.
            if (cancel.Wait(100)) return false;
            if (!Alive(FPid)) return true;
        }
    }
}

// ---- file manager ----------------------------------------------------------------------------

bool ShowInFileManager(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.empty() || !std::filesystem::exists(file, ec)) return false;
    TSpawnOptions opts;
    opts.SearchPath = true;
    opts.NewProcessGroup = true;
    int error = 0;
    pid_t pid =
        SpawnProcess("dbus-send",
                     {"dbus-send", "--session", "--print-reply", "--reply-timeout=3000",
                      "--dest=org.freedesktop.FileManager1", "--type=method_call", "/org/freedesktop/FileManager1",
                      "org.freedesktop.FileManager1.ShowItems", "array:string:" + FileUri(file), "string:"},
                     error, opts);
    if (pid > 0) {
        int code = WaitChild(pid, 5000);
        if (code == 0) return true;
        if (code < 0) {
            kill(pid, SIGKILL);
            WaitChild(pid, -1);
        }
    }
    std::string folder = file.has_parent_path() ? file.parent_path().string() : std::string(".");
    pid = SpawnProcess("xdg-open", {"xdg-open", folder}, error, opts);
    if (pid <= 0) return false;
    int code = WaitChild(pid, 5000);
    return code == 0;
}

}  // namespace cvp
