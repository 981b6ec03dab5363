#pragma once
// Writes model nodes as a drawing file of the CAD engine (".qvdr"): one plant cell per node with
// its model id and attributes; below it the faces of its meshes and its 2D polygons as filled
// shapes, its axes as lines, and its child nodes as plant cells of their own.
#include "standins/k3mb/K3mbModel.h"

#include <filesystem>
#include <string>
#include <vector>

namespace cvp::k3mb {

// False, with the reason in error, when nothing was written (no node, or the save failed).
bool ExportDrawing(const TModel& model, const std::vector<const TNode*>& nodes, const std::filesystem::path& path,
                   std::string& error);

}  // namespace cvp::k3mb
