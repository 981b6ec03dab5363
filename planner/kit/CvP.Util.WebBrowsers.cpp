/*
 * Finds the installed browsers by reading desktop entries and starts one of them, or the default
 * handler, on a web address. The list is built once in the constructor from folders in order of
 * precedence and is only read afterwards. To open an address, the code checks it, turns the
 * command line into an argument vector and hands that to the launcher, so no shell takes part. The
 * launcher is the one piece of shared state: a replaceable function behind a mutex, with spawning
 * a detached process as the fallback when it is empty.
 */
#include "planner/kit/CvP.Util.WebBrowsers.h"

#include "platform/IniFile.h"
#include "platform/Process.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace cvp {

namespace {

constexpr std::string_view kEntry = "Desktop Entry";

// Compares whole items, not substrings: an entry listing only "x-scheme-handler/https" does not
// match "x-scheme-handler/http". A closing ";" just yields one more, empty item.
bool HasListItem(const std::string& list, std::string_view item) {
    std::size_t start = 0;
    while (start <= list.size()) {
        const auto end = list.find(';', start);
        const std::string_view part(list.data() + start, (end == std::string::npos ? list.size() : end) - start);
        if (utf8::SameText(utf8::Trim(part), item)) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

// Held for each read and write of gLauncher.
std::mutex gLauncherLock;
TUrlLauncher gLauncher;

bool SpawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    int error = 0;
    TSpawnOptions options;
    options.SearchPath = true;
    options.NewProcessGroup = true;
    const pid_t pid = SpawnProcess(argv.front(), argv, error, options);
    if (pid <= 0) return false;
    // Without a wait the ended browser would stay a zombie for as long as this process runs;
    // waiting on a thread of its own keeps the caller from blocking.
    std::thread([pid] { WaitChild(pid, -1); }).detach();  // reap it when it ends
    return true;
}

bool Launch(const std::vector<std::string>& argv) {
    TUrlLauncher launcher;
    {
        std::lock_guard<std::mutex> lock(gLauncherLock);
        // Copied under the lock and called outside it, so a slow launcher holds up nobody and one
        // that calls SetUrlLauncher does not deadlock.
        launcher = gLauncher;
    }
    return launcher ? launcher(argv) : SpawnDetached(argv);
}

struct TCommandArg {
    std::string Text;
    // Set as soon as any part of the argument was quoted, and then it holds for the whole
    // argument.
    bool Quoted = false;  // field codes are not expanded inside quotes
};

// Splits a desktop-entry command line into arguments (double quotes group, backslash escapes inside them).
std::vector<TCommandArg> SplitCommand(const std::string& command) {
    std::vector<TCommandArg> args;
    TCommandArg current;
    bool inArg = false, quoted = false;
    for (std::size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        if (quoted) {
            if (c == '\\' && i + 1 < command.size())
                current.Text += command[++i];
            else if (c == '"')
                quoted = false;
            else
                current.Text += c;
        } else if (c == '"') {
            // An opening quote starts an argument even if nothing follows inside, so "" gives an
            // empty argument instead of vanishing. Quotes may also stand within a word: a"b c"d is
            // the single argument ab cd.
            quoted = inArg = current.Quoted = true;
        } else if (c == ' ' || c == '\t') {
            if (inArg) args.push_back(current);
            current = {};
            inArg = false;
        } else {
            current.Text += c;
            inArg = true;
        }
    }
    // The last argument has no blank after it to end it; one whose closing quote is missing is
    // kept as well.
    if (inArg) args.push_back(current);
    return args;
}

}  // namespace

bool IsWebUrl(const std::string& url) {
    std::string lower(url.substr(0, 8));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const bool scheme = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
    const size_t hostStart = lower.rfind("https://", 0) == 0 ? 8 : 7;
    if (!scheme || url.size() <= hostStart) return false;
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f || c == ' '; });
}

std::vector<std::string> ApplicationFolders() {
    std::vector<std::string> folders;
    const char* home = std::getenv("XDG_DATA_HOME");
    // A variable that is set but empty counts as unset. The user's folder has to be added first,
    // since Fill lets earlier folders win.
    if (home && *home)
        folders.push_back(std::string(home) + "/applications");
    else if (const char* h = std::getenv("HOME"); h && *h)
        folders.push_back(std::string(h) + "/.local/share/applications");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = (dirs && *dirs) ? dirs : "/usr/local/share:/usr/share";
    std::stringstream ss(list);
    for (std::string d; std::getline(ss, d, ':');)
        if (!d.empty()) folders.push_back(d + "/applications");
    return folders;
}

TWebBrowserList::TWebBrowserList() { Fill(ApplicationFolders()); }
TWebBrowserList::TWebBrowserList(const std::vector<std::string>& folders) { Fill(folders); }

void TWebBrowserList::Fill(const std::vector<std::string>& folders) {
    std::map<std::string, std::unique_ptr<TWebBrowserInfo>> byId;  // desktop id -> browser, ordered
    // Holds the id of each entry met, including those rejected below. A user's entry with
    // Hidden=true therefore also hides the system's entry of the same id, which byId alone could
    // not do.
    std::set<std::string> seen;
    for (const auto& folder : folders) {
        std::error_code ec;
        std::filesystem::recursive_directory_iterator it(folder, ec), end;
        // An error ends the walk of this folder only; a folder that does not exist is passed over
        // in the same way.
        for (; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec) || it->path().extension() != ".desktop") continue;
            // The id of "kde4/a.desktop" is "kde4-a.desktop".
            std::string id = std::filesystem::relative(it->path(), folder, ec).string();
            std::replace(id.begin(), id.end(), '/', '-');
            if (!seen.insert(id).second) continue;
            try {
                TMemIniFile entry(it->path());
                if (entry.ReadBool(kEntry, "Hidden", false)) continue;
                if (entry.ReadString(kEntry, "Type", "Application") != "Application") continue;
                if (!HasListItem(entry.ReadString(kEntry, "Categories", ""), "WebBrowser") &&
                    !HasListItem(entry.ReadString(kEntry, "MimeType", ""), "x-scheme-handler/http"))
                    continue;
                auto info = std::make_unique<TWebBrowserInfo>();
                info->Caption = entry.ReadString(kEntry, "Name", "");
                info->Command = entry.ReadString(kEntry, "Exec", "");
                // Browsers are looked up by caption, so an entry without one could not be chosen.
                if (info->Caption.empty()) continue;
                byId.emplace(id, std::move(info));
            } catch (const std::exception&) {
                // an unreadable entry is no browser
            }
        }
    }
    std::unique_ptr<TWebBrowserInfo> explorer;
    // The map gives the ids in sorted order, which becomes the order of FItems; the order in which
    // the disk lists the files does not matter.
    for (auto& [id, info] : byId) {
        if (info->Caption == "Internet Explorer")
            explorer = std::move(info);
        else
            FItems.push_back(std::move(info));
    }
    if (explorer) FItems.insert(FItems.begin(), std::move(explorer));
}

std::string TWebBrowserList::GetValue(const std::string& caption) const {
    for (const auto& item : FItems)
        if (item->Caption == caption) return item->Command;
    return {};
}

std::vector<std::string> BrowserArgv(const std::string& command, const std::string& url) {
    std::vector<std::string> argv;
    bool placed = false;
    for (const TCommandArg& part : SplitCommand(command)) {
        const std::string& arg = part.Text;
        if (part.Quoted) {
            // A quoted argument stays as written: the address never becomes part of a text that the
            // program (a shell, say) could read as more than one argument.
            argv.push_back(arg);
            continue;
        }
        if (arg == "%u" || arg == "%U" || arg == "%f" || arg == "%F") {
            argv.push_back(url);
            placed = true;
            continue;
        }
        std::string out;
        for (std::size_t i = 0; i < arg.size(); ++i) {
            // A "%" at the very end has no code after it and is kept as an ordinary character.
            if (arg[i] != '%' || i + 1 >= arg.size()) {
                out += arg[i];
                continue;
            }
            const char code = arg[++i];
            if (code == '%')
                out += '%';
            else if (code == 'u' || code == 'U' || code == 'f' || code == 'F') {
                // A code inside a longer argument is replaced in place: --url=%u becomes --url=
                // followed by the address, still one argument.
                out += url;
                placed = true;
            }
            // other field codes (%i %c %k and the deprecated ones) are dropped
        }
        // An argument made up only of dropped codes, such as %i, disappears instead of being
        // passed as an empty one.
        if (!out.empty()) argv.push_back(out);
    }
    // Must come before the address is appended; otherwise an empty command would make the address
    // argv[0], the program to start.
    if (argv.empty()) return argv;
    if (!placed) argv.push_back(url);
    return argv;
}

void SetUrlLauncher(TUrlLauncher launcher) {
    std::lock_guard<std::mutex> lock(gLauncherLock);
    gLauncher = std::move(launcher);
}

bool OpenUrlWithCommand(const std::string& command, const std::string& url) {
    // Checked before anything is started. An accepted address begins with its scheme, so the
    // browser cannot take it for an option starting with "-".
    if (!IsWebUrl(url)) return false;
    const auto argv = BrowserArgv(command, url);
    return !argv.empty() && Launch(argv);
}

bool OpenUrlWithDefaultHandler(const std::string& url) {
    if (!IsWebUrl(url)) return false;
    return Launch({"xdg-open", url});
}

}  // namespace cvp
