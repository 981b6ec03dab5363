#pragma once
// The one Qt application of the program's widget tests (offscreen unless a platform is chosen).
#include <QApplication>

namespace cvp::test {

inline void EnsureApp() {
    if (QApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_planner_main";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

}  // namespace cvp::test
