// k3mb-demo-models <demo.json> <output folder>: the room models of the stand-in's demo.
#include "standins/k3mb/K3mbDemoModels.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: k3mb-demo-models <demo.json> <output folder>\n";
        return 2;
    }
    try {
        cvp::k3mb::MakeDemoModels(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "k3mb-demo-models: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
