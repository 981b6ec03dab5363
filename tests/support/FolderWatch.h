#pragma once
// What happens in one folder while a test watches it (inotify): the names made in it (created or
// moved in) and whether the folder itself was opened, as listing it opens it.
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

namespace cvp::test {

class TFolderWatch {
public:
    explicit TFolderWatch(const std::filesystem::path& folder)
        : FFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          FWatch(FFd >= 0 ? ::inotify_add_watch(FFd, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_OPEN) : -1) {}
    ~TFolderWatch() {
        if (FFd >= 0) ::close(FFd);
    }
    TFolderWatch(const TFolderWatch&) = delete;
    TFolderWatch& operator=(const TFolderWatch&) = delete;

    bool Watching() const { return FWatch >= 0; }
    // Reads the events so far (they are queued when they happen).
    void Take() {
        alignas(inotify_event) char buffer[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (;;) {
            const ssize_t n = ::read(FFd, buffer, sizeof buffer);
            if (n <= 0) return;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                const std::string name = e->len > 0 ? std::string(e->name) : std::string();
                if ((e->mask & IN_OPEN) && name.empty()) ++FFolderOpened;
                if (e->mask & (IN_CREATE | IN_MOVED_TO)) FMade.push_back(name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
    }
    // The names made in the folder, in order.
    const std::vector<std::string>& Made() {
        Take();
        return FMade;
    }
    // How many times the folder itself was opened.
    int FolderOpened() {
        Take();
        return FFolderOpened;
    }

private:
    int FFd;
    int FWatch;
    std::vector<std::string> FMade;
    int FFolderOpened = 0;
};

}  // namespace cvp::test
