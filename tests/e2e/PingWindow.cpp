// Asks a window whether its program still answers, as a window manager does (_NET_WM_PING):
//   cvp_ping_window <window id> <milliseconds>   (DISPLAY names the server)
// Qt answers the ping from its event loop, so a program whose UI thread is stuck answers nothing.
// Exit code 0: answered; 3: no answer within the time; 1: no display or no such window (also one
// gone before it answered); 2: usage.
#include "XPing.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <window id> <milliseconds>\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const cvp::test::TPingResult result = cvp::test::PingWindows(display, {window}, std::strtol(argv[2], nullptr, 10));
    XCloseDisplay(display);
    if (!result.Gone.empty()) {
        std::fprintf(stderr, "no window %s\n", argv[1]);
        return 1;
    }
    return result.Unanswered.empty() ? 0 : 3;
}
