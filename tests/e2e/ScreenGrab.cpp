// Writes a PNG of the whole X screen once it has settled (DISPLAY names the server):
//   cvp_screen_grab [--after <before.png>] [--timeout <seconds>] <file.png>
// The screen has settled when every window on it that takes pings has answered one (XPing.h: Qt
// answers after the paints queued before the ping). With --after it must first differ from the
// picture given by at least kChange pixels: the user's action has shown something. Exit code 0 when
// the picture was written with its conditions met, 3 when the time ran out (the last grab is
// written all the same), 1 on failure.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "XPing.h"  // after Qt's headers: Xlib's macros would break them

namespace {

constexpr int kChange = 100;

// Pixels in which two pictures differ (all of them when their sizes differ).
long long Differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return static_cast<long long>(a.width()) * a.height() + 1;
    long long n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) n += (pa[x] & 0xffffff) != (pb[x] & 0xffffff);
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    const char* before = nullptr;
    const char* out = nullptr;
    double timeout = 20;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--after") == 0 && i + 1 < argc)
            before = argv[++i];
        else if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc)
            timeout = std::atof(argv[++i]);
        else if (!out && argv[i][0] != '-')
            out = argv[i];
        else
            out = nullptr, i = argc;
    }
    if (!out) {
        std::fprintf(stderr, "usage: %s [--after <before.png>] [--timeout <seconds>] <file.png>\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 1;
    QImage reference;
    if (before && !reference.load(QString::fromLocal8Bit(before))) {
        std::fprintf(stderr, "cannot read %s\n", before);
        return 1;
    }
    reference = reference.convertToFormat(QImage::Format_RGB32);
    auto grab = [&] { return screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32); };

    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(timeout * 1000));
    const auto left = [&until] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    };
    QImage last = grab();
    bool changed = reference.isNull() || Differing(last, reference) >= kChange;
    while (!changed && left() > 0) {
        QThread::msleep(20);
        last = grab();
        changed = Differing(last, reference) >= kChange;
    }
    bool settled = false;
    if (changed && left() > 0) {
        Display* display = XOpenDisplay(nullptr);
        if (!display) {
            std::fprintf(stderr, "no display\n");
            return 1;
        }
        settled = cvp::test::PingWindows(display, cvp::test::PingableWindows(display), left()).Unanswered.empty();
        XCloseDisplay(display);
        last = grab();
    }
    if (last.isNull() || !last.save(QString::fromLocal8Bit(out), "PNG")) {
        std::fprintf(stderr, "no screen image written\n");
        return 1;
    }
    if (!settled) std::fprintf(stderr, changed ? "the screen did not settle\n" : "the screen did not change\n");
    return settled ? 0 : 3;
}
