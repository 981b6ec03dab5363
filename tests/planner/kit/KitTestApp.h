#pragma once
// The Qt application the dialog tests need (offscreen platform, set by the test label).
#include <QApplication>

namespace cvp::test {

inline void EnsureApplication() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_planner_kit";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives to the end of the process
}

}  // namespace cvp::test
