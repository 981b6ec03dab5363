/*
 * Copies the browsers found by cvp::TWebBrowserList into Name and ExePath pairs and opens an
 * address with one picked by name. The name is resolved to a command line and the command's
 * program is looked for on disk before it is run; an unknown name or a missing program sends the
 * address to the default handler. The overload without a list builds a new one on each call.
 */
#include "planner/kit/Utils.WebBrowsers.h"

#include "planner/kit/CvP.Util.WebBrowsers.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace cvp::Utils {

namespace {
// Whether the program of the command is an executable file (a bare name is looked up in PATH).
bool ProgramExists(const std::string& command) {
    // The address is a placeholder: only the first element, the program, is used.
    const auto argv = BrowserArgv(command, "http://x");
    if (argv.empty()) return false;
    const std::string& program = argv.front();
    if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::stringstream ss(path ? path : "");
    for (std::string dir; std::getline(ss, dir, ':');) {
        // An empty PATH entry would mean the current directory; it is not searched.
        if (dir.empty()) continue;
        const std::string full = dir + "/" + program;
        // With an error code, a folder that cannot be read counts as no match instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(full, ec) && ::access(full.c_str(), X_OK) == 0) return true;
    }
    return false;
}

void Take(const cvp::TWebBrowserList& source, std::vector<std::unique_ptr<TWebBrowserInfo>>& items) {
    for (const auto& item : source.Items())
        items.push_back(std::make_unique<TWebBrowserInfo>(TWebBrowserInfo{item->Caption, item->Command}));
}
}  // namespace

TWebBrowserList::TWebBrowserList() { Take(cvp::TWebBrowserList(), FItems); }
TWebBrowserList::TWebBrowserList(const std::vector<std::string>& folders) {
    Take(cvp::TWebBrowserList(folders), FItems);
}

std::string TWebBrowserList::GetExePath(const std::string& name) const {
    for (const auto& item : FItems)
        if (item->Name == name) return item->ExePath;
    return {};
}

bool OpenUrlWithBrowser(const TWebBrowserList& browsers, const std::string& browserName, const std::string& url) {
    const std::string command = browsers.GetExePath(browserName);
    if (!command.empty() && ProgramExists(command)) return OpenUrlWithCommand(command, url);
    return OpenUrlWithDefaultHandler(url);
}

bool OpenUrlWithBrowser(const std::string& browserName, const std::string& url) {
    return OpenUrlWithBrowser(TWebBrowserList(), browserName, url);
}

int InstalledBrowserCount() { return static_cast<int>(TWebBrowserList().Count()); }

}  // namespace cvp::Utils
