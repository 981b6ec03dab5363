#pragma once
// The one Qt application of the kit's widget tests (offscreen platform).
#include <QApplication>

namespace cvp::test {

inline QApplication& KitApp() {
    static int argc = 1;
    static char name[] = "test_planner_kit_gui";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's input devices made by synthetic events must not outlive it at exit.
    static QApplication* const app = new QApplication(argc, argv);
    return *app;
}

// A first base of widget fixtures, so that the application exists before their widget members.
struct TKitAppFirst {
    TKitAppFirst() { KitApp(); }
};

}  // namespace cvp::test
