#pragma once
// What the CvCAD window tests share: the one Qt application of the test process (named "CvCAD",
// whichever test makes it), processing of events for a while, acting on a modal dialog once it
// shows, and screenshots kept as artefacts.
#include <QApplication>
#include <QImage>
#include <QOpenGLWidget>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/Artefacts.h"

namespace cvp::test {

inline QApplication& CvCADQtApp() {
    if (auto* running = qobject_cast<QApplication*>(QCoreApplication::instance())) return *running;
    static int argc = 1;
    static char name[] = "CvCAD";
    static char* argv[] = {name, nullptr};
    static QApplication* const app = new QApplication(argc, argv);
    return *app;
}

// Processes events for about ms milliseconds, in steps of 10.
inline void SettleEvents(int ms = 200) {
    for (int i = 0; i < ms / 10; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

// Acts on the next modal window of the type once it shows (the modal loop of a dialog the code
// under test opens); act returns false to wait for another.
template <class T>
void WhenModal(std::function<bool(T&)> act) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* w = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible() || !act(*w)) return;
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
}

// A window with a parent or an owner window, which stays above it.
inline bool Owned(const QWidget& top) {
    return top.parentWidget() != nullptr || (top.windowHandle() && top.windowHandle()->transientParent());
}

// The widget as a user sees it, saved as the artefact rel ("cvcad/main-window.png"). A window with
// a view is taken from the screen over its frame (a widget grab would redraw the views itself); the
// display is shared with the tests that run beside this one, so this process's windows are raised
// first, windows with a parent or owner after the others, and again just before the grab. Any other
// window is grabbed itself, so that no window of another test, shown in between, covers it. The
// screen is taken over the frames of also as well (floating panels beside the window).
inline void SaveScreenOf(QWidget& w, const std::string& rel, int settleMs = 200,
                         const std::vector<QWidget*>& also = {}) {
    const auto raise = [] {
        for (bool children : {false, true})
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && Owned(*top) == children) top->raise();
    };
    raise();
    SettleEvents(settleMs);
    // Raised again just before the grab: a window another test showed meanwhile would cover this one.
    raise();
    SettleEvents(50);
    QApplication::processEvents();
    QImage shot;
    if (w.findChild<QOpenGLWidget*>() || qobject_cast<QOpenGLWidget*>(&w)) {
        QRect g = w.frameGeometry();
        for (const QWidget* o : also) g |= o->frameGeometry();
        g &= w.screen()->geometry();
        shot = w.screen()->grabWindow(0, g.x(), g.y(), g.width(), g.height()).toImage();
    } else {
        shot = w.grab().toImage();
    }
    ASSERT_FALSE(shot.isNull()) << rel;
    EXPECT_TRUE(shot.save(QString::fromStdString(ArtefactPath(rel).string()))) << rel;
}

}  // namespace cvp::test
