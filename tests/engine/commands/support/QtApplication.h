// The one QApplication of a test program's gui tests: made on first use, left to the process's end.
#pragma once

#include <QApplication>

#include <string>

namespace cvp::test {

inline void EnsureQApplication(const char* name = "test") {
    if (QApplication::instance()) return;
    static std::string program = name;
    static int argc = 1;
    static char* argv[] = {program.data(), nullptr};
    new QApplication(argc, argv);
}

}  // namespace cvp::test
