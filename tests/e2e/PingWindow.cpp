// Asks a window whether its program still answers, as a window manager does (_NET_WM_PING):
//   cvp_ping_window <window id> <milliseconds>   (DISPLAY names the server)
// Qt answers the ping from its event loop, so a program whose UI thread is stuck answers nothing.
// Exit code 0: answered; 3: no answer within the time; 1: no display or no such window (also one
// gone before it answered); 2: usage.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>

namespace {

int g_badWindow = 0;
int OnXError(Display*, XErrorEvent* e) {
    if (e->error_code == BadWindow) g_badWindow = 1;
    return 0;
}

}  // namespace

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
    XSetErrorHandler(OnXError);
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const long waitMs = std::strtol(argv[2], nullptr, 10);
    const Window root = DefaultRootWindow(display);
    // The answer goes to the root window with the structure masks a window manager selects.
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    // A stamp of this ping, so that an answer to an earlier one is not taken for it.
    const long stamp = static_cast<long>(
        std::chrono::steady_clock::now().time_since_epoch() / std::chrono::milliseconds(1) & 0x7fffffff);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    if (g_badWindow) {
        std::fprintf(stderr, "no window %s\n", argv[1]);
        XCloseDisplay(display);
        return 1;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        while (XPending(display) > 0) {
            XEvent answer;
            XNextEvent(display, &answer);
            if (answer.type == ClientMessage && answer.xclient.message_type == protocols &&
                static_cast<Atom>(answer.xclient.data.l[0]) == ping && answer.xclient.data.l[1] == stamp &&
                static_cast<Window>(answer.xclient.data.l[2]) == window) {
                XCloseDisplay(display);
                return 0;
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count() < 200 ? left.count() : 200));
    }
    // A window gone meanwhile (a dialog closed) had no answer to give.
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    XSync(display, False);
    XCloseDisplay(display);
    return g_badWindow ? 1 : 3;
}
