#pragma once
// The browser list as the styled dialogs see it: the same installed browsers as `cvp::TWebBrowserList`
// (CvP.Util.WebBrowsers.h), named by `Name` and `ExePath`, and opening an address with a browser by name.
#include <memory>
#include <string>
#include <vector>

namespace cvp::Utils {

struct TWebBrowserInfo {
    std::string Name;
    std::string ExePath;  // the browser's command line
};

class TWebBrowserList {
public:
    TWebBrowserList();
    explicit TWebBrowserList(const std::vector<std::string>& applicationFolders);
    const std::vector<std::unique_ptr<TWebBrowserInfo>>& Items() const { return FItems; }
    std::size_t Count() const { return FItems.size(); }
    // The command of the first browser named `name` exactly; empty when none.
    std::string GetExePath(const std::string& name) const;

private:
    std::vector<std::unique_ptr<TWebBrowserInfo>> FItems;
};

// Opens url with the browser of that name when its program exists, else with the default handler.
// False when the address is not an http or https address or nothing could be started.
bool OpenUrlWithBrowser(const std::string& browserName, const std::string& url);
bool OpenUrlWithBrowser(const TWebBrowserList& browsers, const std::string& browserName, const std::string& url);

// Number of installed browsers.
int InstalledBrowserCount();

}  // namespace cvp::Utils
