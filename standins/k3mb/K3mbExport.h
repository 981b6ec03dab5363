#pragma once
// Writes model nodes as a drawing file of the CAD engine (".qvdr"): one plant cell per node with
// its model id and attributes; below it each of its meshes as a mesh element, its 2D polygons as
// filled shapes, its axes as lines, and its child nodes as plant cells of their own. A node with a
// "LEVEL" attribute lies on the level of that name.
#include "engine/elements/PLMesh.h"
#include "standins/k3mb/K3mbModel.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace cvp::k3mb {

// The mesh elements of a store mesh: every face triangulated with its own corners and the face's
// normal (flat shading), placed at the lowest corner of the mesh's vertices, with its topology
// recognised. A mesh needing more vertices than one part addresses is split into several
// elements; faces without area are left out, and a mesh without any face gives none.
std::vector<std::unique_ptr<TPLMesh>> MeshElements(const TMesh& mesh);

// False, with the reason in error, when nothing was written (no node, or the save failed).
bool ExportDrawing(const TModel& model, const std::vector<const TNode*>& nodes, const std::filesystem::path& path,
                   std::string& error);

}  // namespace cvp::k3mb
