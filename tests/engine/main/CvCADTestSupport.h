#pragma once
// What the CvCAD window tests share: the one Qt application of the test process (named "CvCAD",
// whichever test makes it), processing of events for a while, and screenshots kept as artefacts.
#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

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

// What the screen shows over the widget's frame, as a user sees it (a widget grab would redraw the
// views itself), saved as the artefact rel ("cvcad/main-window.png"). The display is shared with the
// tests that run beside this one: this process's windows are raised first, windows with a parent
// after their parents, so that no other test's window covers them.
inline void SaveScreenOf(QWidget& w, const std::string& rel, int settleMs = 200) {
    for (bool children : {false, true})
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && (top->parentWidget() != nullptr) == children) top->raise();
    SettleEvents(settleMs);
    QApplication::processEvents();
    const QRect g = w.frameGeometry();
    const QImage shot = w.screen()->grabWindow(0, g.x(), g.y(), g.width(), g.height()).toImage();
    ASSERT_FALSE(shot.isNull()) << rel;
    EXPECT_TRUE(shot.save(QString::fromStdString(ArtefactPath(rel).string()))) << rel;
}

}  // namespace cvp::test
