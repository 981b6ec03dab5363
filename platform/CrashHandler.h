#pragma once
// The crash reporter: on a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) or an exception
// that nobody catches, writes a report with the stack into the report folder, then lets the process
// end as it would have. The report of an uncaught `cvp::Exception` carries the stack of its origin.
// Report file: <folder>/CRASH_<program>_<pid>.txt; the folder is made only when a report is written.
#include <filesystem>

namespace cvp {

// Installs the handlers (once; later calls only change the folder).
void InstallCrashHandler(const std::filesystem::path& reportFolder);
bool CrashHandlerInstalled();
// Where reports go; the log folder once logging has started.
void SetCrashReportFolder(const std::filesystem::path& reportFolder);
std::filesystem::path CrashReportFile();

}  // namespace cvp
