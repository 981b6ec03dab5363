#pragma once
// The demo facility of `make run`: the stand-in's demo description with every room furnished as a
// planner knows such rooms (walls, floor and ceiling slabs with door and mounting openings, the
// equipment on its bases, pipe runs with elbows, valves, supports and insulation, cable trays with
// their cables, ducts, instruments, racks, ...), each element an Ostrand object under its room with
// its class, sizes, mass, material, engineering system, table section, activity and waste category,
// and bound to its node of the room's model; per floor mark a plan of the rooms' real outlines side
// by side with their walls and numbers. Optionally a larger building beside it (about a hundred
// rooms over three floor marks, tens of thousands of elements) with a project of its own, for the
// benchmarks and `make run`.
#include <filesystem>

namespace cvp::k3mb {

struct TFacilityOptions {
    bool LargeBuilding = false;  // the larger building, its rooms and its project
    int LargeRoomsPerMark = 33;  // rooms of each of its three floor marks
};

// Reads demoDir/demo.json (and copies demoDir/files) and writes into outFolder the furnished
// "demo.json", its "files/", "models/" and "models.json", which the stand-in loads as a demo folder;
// raises `EK3mbStoreError` for a description it cannot use or a file it cannot write.
void MakeFacilityDemo(const std::filesystem::path& demoDir, const std::filesystem::path& outFolder,
                      const TFacilityOptions& options = {});

}  // namespace cvp::k3mb
