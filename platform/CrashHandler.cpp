/*
 * Appends a stack report to a file when the process dies, then lets the default action end it.
 * InstallCrashHandler prepares the path and hooks the fatal signals and std::terminate; OnSignal
 * and OnTerminate both write through OpenReport, which falls back to stderr. SetCrashReportFolder
 * works the path out beforehand, so the signal handler only reads fixed buffers.
 */
#include "platform/CrashHandler.h"

#include "platform/Exception.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>

namespace cvp {

namespace {

// The report path and its folder are kept in fixed buffers: the signal handler may not allocate.
char gReportPath[4096];
char gReportFolder[4096];
std::mutex gPathLock;
std::atomic<bool> gInstalled{false};
const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// write may take only part of the text, so the loop continues after the bytes written; an error
// ends it silently.
void WriteText(int fd, const char* text) {
    std::size_t len = strlen(text);
    while (len > 0) {
        ssize_t n = write(fd, text, len);
        if (n <= 0) return;
        text += n;
        len -= static_cast<std::size_t>(n);
    }
}

// Creates the report folder with its parents, with async-signal-safe calls only.
void MakeFolders() {
    char path[sizeof gReportFolder];
    memcpy(path, gReportFolder, sizeof path);
    // Starting at the second character keeps the leading "/" from being cut to an empty path. For
    // "/a/b" the loop makes "/a" and the last mkdir "/a/b". Results are ignored because an
    // existing folder also fails, and a real failure shows when the report is opened.
    for (char* p = path + 1; *p; ++p)
        if (*p == '/') {
            *p = 0;
            mkdir(path, 0755);
            *p = '/';
        }
    mkdir(path, 0755);
}

int OpenReport() {
    if (!gReportPath[0]) return STDERR_FILENO;
    MakeFolders();
    int fd = open(gReportPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    return fd >= 0 ? fd : STDERR_FILENO;
}

void RestoreDefaultAndReraise(int sig) {
    // The default action must be back before raise; the process then ends by the original signal,
    // which its parent can see.
    signal(sig, SIG_DFL);
    raise(sig);
}

void OnSignal(int sig) {
    int fd = OpenReport();
    WriteText(fd, "Fatal signal ");
    WriteText(fd, sigabbrev_np(sig) ? "SIG" : "");
    WriteText(fd, sigabbrev_np(sig) ? sigabbrev_np(sig) : "?");
    WriteText(fd, "\nStack:\n");
    void* frames[64];
    int count = backtrace(frames, 64);
    // Writes straight to the descriptor, whereas backtrace_symbols would call malloc, which a
    // signal handler must not do.
    backtrace_symbols_fd(frames, count, fd);
    if (fd != STDERR_FILENO) close(fd);
    RestoreDefaultAndReraise(sig);
}

void OnTerminate() {
    std::string report = "Uncaught exception";
    if (std::exception_ptr e = std::current_exception()) {
        // Rethrowing is how the type is found. Exception is caught before its base std::exception,
        // or its own stack would be lost.
        try {
            std::rethrow_exception(e);
        } catch (const Exception& ex) {
            report +=
                " " + std::string(ex.ClassName()) + ": " + ex.Message() + "\nStack of its origin:\n" + ex.StackTrace();
        } catch (const std::exception& ex) {
            report += ": " + std::string(ex.what()) + "\nStack:\n" + CaptureStackTrace();
        } catch (...) {
            report += " of unknown type\nStack:\n" + CaptureStackTrace();
        }
    } else {
        report = "std::terminate without an exception\nStack:\n" + CaptureStackTrace();
    }
    {
        std::lock_guard lock(gPathLock);
        int fd = OpenReport();
        WriteText(fd, report.c_str());
        if (fd != STDERR_FILENO) close(fd);
    }
    signal(SIGABRT, SIG_DFL);  // reported already
    std::abort();
}

}  // namespace

void SetCrashReportFolder(const std::filesystem::path& reportFolder) {
    std::string program = "program";
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = 0;
        program = std::filesystem::path(exe).stem().string();
    }
    // Made absolute now, so a later change of the working directory does not move the reports.
    std::string folder = std::filesystem::absolute(reportFolder).lexically_normal().string();
    std::string path =
        (std::filesystem::path(folder) / ("CRASH_" + program + "_" + std::to_string(getpid()) + ".txt")).string();
    std::lock_guard lock(gPathLock);
    // The folder is shorter than the path built from it, so this one check covers both buffers.
    if (path.size() >= sizeof gReportPath) {
        gReportPath[0] = gReportFolder[0] = 0;  // too long: reports go to stderr
        return;
    }
    memcpy(gReportPath, path.c_str(), path.size() + 1);
    memcpy(gReportFolder, folder.c_str(), folder.size() + 1);
}

std::filesystem::path CrashReportFile() {
    std::lock_guard lock(gPathLock);
    return gReportPath;
}

void InstallCrashHandler(const std::filesystem::path& reportFolder) {
    SetCrashReportFolder(reportFolder);
    if (gInstalled.exchange(true)) return;
    void* warm[1];
    backtrace(warm, 1);  // loads the unwinder now, not inside a signal handler
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // SA_NODEFER leaves the signal unblocked inside its handler, so the raise there takes effect
    // at once.
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int sig : kSignals) sigaction(sig, &sa, nullptr);
    std::set_terminate(OnTerminate);
}

bool CrashHandlerInstalled() { return gInstalled; }

}  // namespace cvp
