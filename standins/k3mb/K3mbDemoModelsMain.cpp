// k3mb-demo-models <demo.json> <output folder>: the room models of the stand-in's demo.
// k3mb-demo-models --facility [--large] <demo folder> <output folder>: the furnished demo facility
// (with --large also the larger building and its project) as a demo folder of its own.
#include "standins/k3mb/K3mbDemoFacility.h"
#include "standins/k3mb/K3mbDemoModels.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool facility = false;
    cvp::k3mb::TFacilityOptions options;
    while (!args.empty() && args.front().rfind("--", 0) == 0) {
        if (args.front() == "--facility")
            facility = true;
        else if (args.front() == "--large")
            options.LargeBuilding = true;
        else
            break;
        args.erase(args.begin());
    }
    if (args.size() != 2 || (options.LargeBuilding && !facility)) {
        std::cerr << "usage: k3mb-demo-models <demo.json> <output folder>\n"
                     "       k3mb-demo-models --facility [--large] <demo folder> <output folder>\n";
        return 2;
    }
    try {
        if (facility)
            cvp::k3mb::MakeFacilityDemo(args[0], args[1], options);
        else
            cvp::k3mb::MakeDemoModels(args[0], args[1]);
    } catch (const std::exception& e) {
        std::cerr << "k3mb-demo-models: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
