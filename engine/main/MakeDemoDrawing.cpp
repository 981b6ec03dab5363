// Writes the demo drawing of the drawing application: make_demo_drawing <path> [elements].
#include "engine/main/DemoDrawing.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <path> [elements]\n", argv[0]);
        return 2;
    }
    const long n = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 500;
    if (n <= 0 || n > 10'000'000) {
        std::fprintf(stderr, "elements: 1 to 10000000\n");
        return 2;
    }
    if (!cvp::WriteDemoDrawing(argv[1], static_cast<std::int32_t>(n))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
