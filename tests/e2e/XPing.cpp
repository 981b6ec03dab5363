/*
 * Sends each listed window a ping message and sorts out the ones that stay silent from the ones
 * that no longer exist; a separate tree walk finds windows worth pinging. Both entry points
 * install the same X error handler for their duration. Without it Xlib's default handler would end
 * the process when a window vanishes. Failed ids go into one process-wide set, which PingWindows
 * reads after a round trip to the server.
 */
#include "XPing.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <poll.h>
#include <set>

namespace cvp::test {

namespace {

std::set<XID>& BadWindows() {
    static std::set<XID> bad;
    return bad;
}

// Other error codes are swallowed too. Xlib ignores the returned value.
int OnXError(Display*, XErrorEvent* e) {
    if (e->error_code == BadWindow) BadWindows().insert(e->resourceid);
    return 0;
}

// The attributes are thrown away: the request only provokes a BadWindow error for a dead id. It
// needs OnXError installed.
bool Gone(Display* display, Window w) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, w, &attributes);
    XSync(display, False);
    return BadWindows().count(w) > 0;
}

// Depth first, with w itself not tested. A child that is not viewable is skipped with its whole
// subtree, since nothing below an unmapped window can be viewable.
void Walk(Display* display, Window w, Atom ping, std::vector<Window>& found) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, w, &root, &parent, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        Atom* protocols = nullptr;
        int n = 0;
        if (XGetWMProtocols(display, children[i], &protocols, &n)) {
            if (std::find(protocols, protocols + n, ping) != protocols + n) found.push_back(children[i]);
            XFree(protocols);
        }
        Walk(display, children[i], ping, found);
    }
    if (children) XFree(children);
}

}  // namespace

// Reads and drops other events queued on this connection too. A live window listed twice is pinged
// twice, but one answer settles it.
TPingResult PingWindows(Display* display, const std::vector<Window>& windows, long waitMs) {
    XErrorHandler before = XSetErrorHandler(OnXError);
    // Ids left from an earlier call would count as gone here, and the server may reuse them.
    BadWindows().clear();
    const Window root = DefaultRootWindow(display);
    // The answers go to the root window with the structure masks a window manager selects.
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    // A stamp of these pings, so that an answer to an earlier one is not taken for one of them.
    const long stamp = static_cast<long>(
        std::chrono::steady_clock::now().time_since_epoch() / std::chrono::milliseconds(1) & 0x7fffffff);
    for (Window w : windows) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(ping);
        event.xclient.data.l[1] = stamp;
        // The answer comes back addressed to the root, so this field tells which window sent it.
        event.xclient.data.l[2] = static_cast<long>(w);
        XSendEvent(display, w, False, NoEventMask, &event);
    }
    // Waits until the server has handled the sends, so that errors for dead windows are recorded
    // before the split below.
    XSync(display, False);
    TPingResult result;
    std::set<Window> waiting;
    for (Window w : windows) {
        if (BadWindows().count(w))
            result.Gone.push_back(w);
        else
            waiting.insert(w);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!waiting.empty()) {
        while (XPending(display) > 0) {
            XEvent answer;
            XNextEvent(display, &answer);
            if (answer.type == ClientMessage && answer.xclient.message_type == protocols &&
                static_cast<Atom>(answer.xclient.data.l[0]) == ping && answer.xclient.data.l[1] == stamp)
                waiting.erase(static_cast<Window>(answer.xclient.data.l[2]));
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        // Tested after the queue is drained, so even a waitMs of 0 takes answers that have already
        // arrived.
        if (waiting.empty() || left.count() <= 0) break;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        // Sleeps at most 200 ms a turn: with 450 ms left it waits up to 200, 200, then the rest.
        poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 200)));
    }
    // A window gone meanwhile (a dialog closed) had no answer to give.
    for (Window w : waiting) (Gone(display, w) ? result.Gone : result.Unanswered).push_back(w);
    XSetErrorHandler(before);
    return result;
}

std::vector<Window> PingableWindows(Display* display) {
    XErrorHandler before = XSetErrorHandler(OnXError);  // a window may go while it is looked at
    std::vector<Window> found;
    Walk(display, DefaultRootWindow(display), XInternAtom(display, "_NET_WM_PING", False), found);
    XSetErrorHandler(before);
    return found;
}

}  // namespace cvp::test
