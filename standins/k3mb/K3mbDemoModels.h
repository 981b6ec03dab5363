#pragma once
// The room models of the Ostrand stand-in's demo, made from the demo's own description: per room
// a store file with the floor and one node per element of the room (boxes for equipment,
// cylinders with their axis for pipes and cables, boxes with their axis for ducts) and the axes of
// the room's construction (objects of "ConstructionAxis" with their plan line "Axis"); per floor
// mark a floor plan (content type 2) with one node per room of the mark; and "models.json", which
// names each model, its file and the objects it carries with their ids.
#include <filesystem>
#include <string>

namespace cvp::k3mb {

// Reads demo.json and writes "models/<room key>.k3mb", "models/<mark key>_plan.k3mb" and
// "models.json" into outFolder;
// raises `EK3mbStoreError` for a description it cannot use.
void MakeDemoModels(const std::filesystem::path& demoJson, const std::filesystem::path& outFolder);

}  // namespace cvp::k3mb
