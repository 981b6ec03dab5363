#pragma once
// Asks X windows whether their programs still answer, as a window manager does (_NET_WM_PING).
// Qt answers from its event loop, so an answer also says that the events and the paints queued
// before the ping have been handled (and the drawing sent to the server). For the e2e tools.
#include <X11/Xlib.h>

#include <vector>

namespace cvp::test {

struct TPingResult {
    std::vector<Window> Unanswered;  // still there, no answer within the time
    std::vector<Window> Gone;        // no such window (or gone before it answered)
};

// Pings the windows and waits until each has answered or gone, for at most waitMs.
TPingResult PingWindows(Display* display, const std::vector<Window>& windows, long waitMs);

// The viewable windows of the screen that take pings (their WM_PROTOCOLS hold _NET_WM_PING).
std::vector<Window> PingableWindows(Display* display);

}  // namespace cvp::test
