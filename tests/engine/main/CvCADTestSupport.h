#pragma once
// What the CvCAD window tests share: the one Qt application of the test process (named "CvCAD",
// whichever test makes it) and processing of events for a while.
#include <QApplication>
#include <QThread>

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

}  // namespace cvp::test
