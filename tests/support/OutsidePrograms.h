#pragma once
// Running the programs users open our outputs with (spreadsheet readers, PDF checkers, XML
// parsers, Ghostscript, unzip): installed by cmake/deps.sh, started without a shell.
#include <filesystem>
#include <string>
#include <vector>

namespace cvp::test {

// Runs args[0] (looked up in PATH) with the rest as its arguments; stdout and stderr together
// go to `output`. Returns the exit code (128 + signal), or -1 when it could not start or did not
// end within timeoutMs (it is killed then).
int RunProgram(const std::vector<std::string>& args, std::string& output, int timeoutMs = 120000);

// The distribution's Python 3, whose modules (python3-openpyxl) deps.sh installs; not a
// Python of the user's PATH.
std::string SystemPython();

// The first sheet of a workbook as openpyxl reads it: one line per row, "<outline level>" and then
// per cell "|n:<number>" (%g), "|s:<text>" (line breaks as "\\n") or "|-" (empty). A file that
// openpyxl refuses raises std::runtime_error with its message.
std::vector<std::string> ReadWorkbookRows(const std::filesystem::path& file);

}  // namespace cvp::test
