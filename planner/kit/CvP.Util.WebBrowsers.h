#pragma once
// The web browsers installed for the user, and starting one on a web address.
// Browsers are the desktop entries (".desktop" files in the "applications" folders of
// $XDG_DATA_HOME and $XDG_DATA_DIRS) that declare the category "WebBrowser" or handle
// "x-scheme-handler/http"; an entry of the user's folder hides one of the same name further on.
// Entries come in the order of their file names; a browser called "Internet Explorer" is put first.
// Addresses are opened without a shell: the browser's command line is split into arguments and the
// address is one argument of its own; only http and https addresses are opened.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

// True for an http or https address without control characters: the one check of web addresses.
bool IsWebUrl(const std::string& url);

struct TWebBrowserInfo {
    std::string Caption;  // display name ("Name" of the entry)
    std::string Command;  // its command line ("Exec" of the entry)
};

class TWebBrowserList {
public:
    // Reads the standard application folders.
    TWebBrowserList();
    // Reads the given "applications" folders, the first of them winning over the later ones.
    explicit TWebBrowserList(const std::vector<std::string>& applicationFolders);

    const std::vector<std::unique_ptr<TWebBrowserInfo>>& Items() const { return FItems; }
    std::size_t Count() const { return FItems.size(); }
    // The command of the first browser whose caption equals `caption` exactly; empty when none.
    std::string GetValue(const std::string& caption) const;

private:
    void Fill(const std::vector<std::string>& applicationFolders);
    std::vector<std::unique_ptr<TWebBrowserInfo>> FItems;
};

// The "applications" folders searched by default, the user's first.
std::vector<std::string> ApplicationFolders();

// The arguments of a desktop-entry command line with the address put in: quoted arguments are
// unquoted and kept as written; in the others %u %U %f %F become the address (one argument), %% a "%",
// other field codes are dropped; without a field code the address is appended. Empty when the
// command holds no program.
std::vector<std::string> BrowserArgv(const std::string& command, const std::string& url);

// Starts argv (argv[0] looked up in PATH); true when the program was started. Replaceable for tests.
using TUrlLauncher = std::function<bool(const std::vector<std::string>& argv)>;
void SetUrlLauncher(TUrlLauncher launcher);  // an empty launcher restores the real one

// Opens url with the command of a browser entry; false (and nothing started) for an address that is
// not a web address or a command without a program.
bool OpenUrlWithCommand(const std::string& command, const std::string& url);
// Opens url with the user's default handler ("xdg-open"); false for an address that is not a web address.
bool OpenUrlWithDefaultHandler(const std::string& url);

}  // namespace cvp
