/*
 * Runs outside programs for tests and collects what they print. The output goes to an unlinked
 * temporary file instead of a pipe, so a program that prints a lot cannot block on a full pipe
 * while the caller waits for its end. Reading a workbook builds on this with a Python script whose
 * output is cut into lines.
 */
#include "tests/support/OutsidePrograms.h"

#include "platform/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>

namespace cvp::test {

int RunProgram(const std::vector<std::string>& args, std::string& output, int timeoutMs) {
    output.clear();
    char name[] = "/tmp/cvp-run-XXXXXX";
    const int fd = ::mkostemp(name, O_CLOEXEC);
    if (fd < 0) return -1;
    ::unlink(name);
    // dup2 onto the child's stdout and stderr drops close-on-exec there.
    TSpawnOptions options;
    options.SearchPath = true;
    options.StdOut = fd;
    options.StdErr = fd;
    int error = 0;
    const pid_t pid = SpawnProcess(args.at(0), args, error, options);
    int code = -1;
    if (pid > 0) {
        code = WaitChild(pid, timeoutMs);
        if (code < 0) {
            ::kill(pid, SIGKILL);
            WaitChild(pid, -1);
        }
    }
    // The child wrote through a duplicate of fd, which shares its file offset, so reading has to
    // go back to 0 first.
    char buffer[8192];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return code;
}

std::string SystemPython() { return CVP_SYSTEM_PYTHON; }

std::vector<std::string> ReadWorkbookRows(const std::filesystem::path& file) {
    // Python's bool is a kind of int, so the script excludes it from the numbers: True becomes
    // "s:True", while 3.50 becomes "n:3.5".
    static const char* const kScript = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for row in ws.iter_rows():
    out = [str(ws.row_dimensions[row[0].row].outline_level)]
    for c in row:
        v = c.value
        if v is None:
            out.append('-')
        elif isinstance(v, (int, float)) and not isinstance(v, bool):
            out.append('n:' + format(float(v), 'g'))
        else:
            out.append('s:' + str(v).replace('\n', '\\n'))
    print('|'.join(out))
)";
    std::string output;
    if (RunProgram({SystemPython(), "-c", kScript, file.string()}, output) != 0)
        throw std::runtime_error("openpyxl cannot read " + file.string() + ": " + output);
    std::vector<std::string> rows;
    for (std::size_t at = 0; at < output.size();) {
        std::size_t end = output.find('\n', at);
        // A last line without a newline still counts: "a\nb" gives two rows, and so does "a\nb\n".
        if (end == std::string::npos) end = output.size();
        rows.push_back(output.substr(at, end - at));
        at = end + 1;
    }
    return rows;
}

}  // namespace cvp::test
