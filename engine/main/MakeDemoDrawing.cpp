// Writes a demo drawing of the drawing application: make_demo_drawing <path> writes the floor plan
// of the demo building, make_demo_drawing <path> <elements> the grid of rooms of that size, and
// make_demo_drawing --cells <path> the cell library of its equipment symbols.
#include "engine/main/DemoDrawing.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <path> [elements] | --cells <path>\n", argv[0]);
        return 2;
    }
    if (argc == 3 && std::string(argv[1]) == "--cells") {
        if (cvp::WriteDemoCellLibrary(argv[2])) return 0;
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    if (argc == 2) {
        if (cvp::WriteDemoFloorPlan(argv[1])) return 0;
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    const long n = std::strtol(argv[2], nullptr, 10);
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
