/*
 * Brings up a private desktop in a fixed order: the server, then its name in the environment, then
 * the window manager, polled until it answers. A failing step records a text and returns instead
 * of throwing, so the destructor still runs and ends whatever had started.
 */
#include "tests/support/ManagedDisplay.h"

#include "platform/Process.h"
#include "tests/support/OutsidePrograms.h"
#include "tests/support/WaitFor.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>

namespace cvp::test {

namespace {

void End(pid_t pid) {
    // A pid that was never set is -1, and kill() with -1 or 0 would signal whole sets of
    // processes.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    if (WaitChild(pid, 5000) < 0) {
        ::kill(pid, SIGKILL);
        WaitChild(pid, -1);
    }
}

}  // namespace

TManagedDisplay::TManagedDisplay() {
    const int bound = static_cast<int>(std::chrono::milliseconds(ReadinessBound(std::chrono::seconds(30))).count());
    // The server writes the number of the display it took to the descriptor it is given.
    int tell[2];
    if (::pipe(tell) != 0) {
        FError = "no pipe";
        return;
    }
    int error = 0;
    FServer = SpawnProcess(
        "Xvfb",
        {"Xvfb", "-displayfd", std::to_string(tell[1]), "-screen", "0", "1600x1200x24", "-nolisten", "tcp", "-noreset"},
        error, {.SearchPath = true});
    ::close(tell[1]);
    std::string number;
    pollfd p{tell[0], POLLIN, 0};
    // Reads byte by byte up to the newline: "99\n" gives "99" and the name ":99". The parent's
    // write end is closed by now, so a server that dies ends the loop instead of holding it for
    // the bound.
    for (char c = 0; ::poll(&p, 1, bound) == 1 && ::read(tell[0], &c, 1) == 1 && c != '\n';) number += c;
    ::close(tell[0]);
    if (FServer < 0 || number.empty()) {
        FError = "Xvfb did not start (" + std::to_string(error) + ")";
        return;
    }
    FName = ":" + number;
    ::setenv("DISPLAY", FName.c_str(), 1);
    // Neither openbox nor xprop gets a display on its command line, so both depend on DISPLAY
    // being set first.
    FManager = SpawnProcess("openbox", {"openbox", "--sm-disable"}, error, {.SearchPath = true});
    if (FManager < 0) {
        FError = "openbox did not start (" + std::to_string(error) + ")";
        return;
    }
    // Ready once it has set up the root window's mark of a running window manager.
    const bool managed = WaitFor(
        [] {
            std::string out;
            return RunProgram({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, out, 10000) == 0 &&
                   out.find("window id") != std::string::npos;
        },
        bound, 50);
    if (!managed) FError = "openbox did not take the display " + FName;
}

TManagedDisplay::~TManagedDisplay() {
    // The manager goes first, while the display it is a client of still exists.
    End(FManager);
    End(FServer);
}

std::vector<unsigned long> TManagedDisplay::Stacking() const {
    std::string out;
    std::vector<unsigned long> windows;
    if (RunProgram({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}, out, 10000) != 0) return windows;
    const std::size_t hash = out.find('#');
    if (hash == std::string::npos) return windows;
    std::istringstream list(out.substr(hash + 1));
    // From " 0x1400003, 0x1600007" strtoul skips the blank and accepts the 0x prefix in base 16.
    for (std::string item; std::getline(list, item, ',');) windows.push_back(std::strtoul(item.c_str(), nullptr, 16));
    return windows;
}

bool StackedAbove(const std::vector<unsigned long>& stacking, unsigned long window, unsigned long below) {
    const auto top = std::find(stacking.begin(), stacking.end(), window);
    const auto bottom = std::find(stacking.begin(), stacking.end(), below);
    // A later position is higher up, so {5, 9} has 9 above 5; a window that is not listed gives
    // false in either role.
    return top != stacking.end() && bottom != stacking.end() && top > bottom;
}

}  // namespace cvp::test
