#pragma once
// Processes: starting a program with arguments (posix_spawn, never a shell), watching another
// process until it ends (a pidfd, or polling where the kernel has none), waiting for a child, a
// wake-up event for threads that wait on several things, and showing a file in the file manager.
#include <sys/types.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace cvp {

struct TSpawnOptions {
    bool SearchPath = false;       // look the program up in PATH (posix_spawnp)
    bool NewProcessGroup = false;  // so that a terminal's Ctrl+C to the starter does not reach it
    int StdOut = -1;               // a descriptor to use as the child's stdout (-1: inherited)
    int StdErr = -1;
};

// Starts program with args (argv[0] is the program itself); the child inherits the environment
// and every descriptor without close-on-exec. Returns the child's pid, or -1 with the error number
// in error.
pid_t SpawnProcess(const std::string& program, const std::vector<std::string>& args, int& error,
                   const TSpawnOptions& options = {});

// Waits up to timeoutMs (negative: without limit) for a child to end and reaps it. Returns its exit
// code (128 + the signal number when a signal ended it), or -1 when it is still running or unknown.
int WaitChild(pid_t pid, int timeoutMs);

// A manual-reset event that poll() can wait on (an eventfd).
class TWaitEvent {
public:
    TWaitEvent();
    ~TWaitEvent();
    TWaitEvent(const TWaitEvent&) = delete;
    TWaitEvent& operator=(const TWaitEvent&) = delete;
    void Set();
    void Reset();
    bool IsSet() const;
    // Waits up to timeoutMs (negative: without limit); true when set.
    bool Wait(int timeoutMs) const;
    int Fd() const { return FFd; }

private:
    int FFd = -1;
};

// Waits up to timeoutMs (negative: without limit) until one of the events is set; its index, or -1.
int WaitAny(std::initializer_list<const TWaitEvent*> events, int timeoutMs);

// Watches a process that need not be our child.
class TProcessWatch {
public:
    explicit TProcessWatch(pid_t pid);
    ~TProcessWatch();
    TProcessWatch(const TProcessWatch&) = delete;
    TProcessWatch& operator=(const TProcessWatch&) = delete;
    // Whether the process existed when the watch began.
    bool Valid() const { return FValid; }
    // Waits until the process ends (true) or cancel is set (false).
    bool WaitExit(const TWaitEvent& cancel) const;

private:
    pid_t FPid;
    int FPidFd = -1;
    bool FValid = false;
};

// Opens a file-manager window on the file's folder with the file selected: the session bus's
// org.freedesktop.FileManager1.ShowItems through `dbus-send`, or else `xdg-open` of the folder.
// Both are found in PATH and started without a shell. True when one of them reported success;
// false, and nothing started, for a file that does not exist.
bool ShowInFileManager(const std::filesystem::path& file);

}  // namespace cvp
