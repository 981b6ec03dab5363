#pragma once
// Writes model nodes as a drawing file of the CAD engine (".qvdr"): one plant cell per node with
// its model id and attributes; below it each of its meshes as a mesh element, its 2D polygons as
// filled shapes, its axes as lines, and its child nodes as plant cells of their own. A node with a
// "LEVEL" attribute lies on the level of that name.
#include "engine/elements/PLMesh.h"
#include "standins/k3mb/K3mbModel.h"

#include <filesystem>
#include <memory>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cvp::k3mb {

// Topologies recognised so far, each with the mesh part it was found on: a part equal to one of
// them byte for byte takes a copy of that topology instead of being recognised anew (the nodes of
// a model often share one shape, placed apart). Keeps parts up to a bound of bytes in all.
class TTopologyCache {
public:
    // Gives mesh the topology of its part 0, as RecognizeTopology finds it.
    void Recognize(TPG_Mesh& mesh);
    // The mesh element of part at origin (as MeshElements makes it), for writing into a drawing:
    // from the second equal part on, no mesh is made: the element writes the record the first
    // copy of that topology wrote, with its own origin and range.
    std::unique_ptr<TPLElement> RecordElement(std::unique_ptr<TPG_MeshData> part, const TVector3D& origin);
    std::size_t Size() const { return FSeen.size(); }

    struct TMeshRecord;

private:
    struct THash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    struct TKnown {
        std::unique_ptr<TPG_Mesh> Mesh;             // the part with its topology
        std::shared_ptr<const TMeshRecord> Record;  // of the first copy of it, once made
    };
    // The part's record in FBytesOf.
    std::string_view PartBytes(const TPG_MeshData& part);
    // Recognises the topology of mesh's part (its record: bytes), kept when there is room.
    TKnown* Recognize(TPG_Mesh& mesh, std::string_view bytes);
    // by the part's record
    std::unordered_map<std::string, TKnown, THash, std::equal_to<>> FSeen;
    std::size_t FBytes = 0;
    TMemoryStream FBytesOf;
};

// The mesh elements of a store mesh: every face triangulated with its own corners and the face's
// normal (flat shading), placed at the lowest corner of the mesh's vertices, with its topology
// recognised (through known when given). A mesh needing more vertices than one part addresses is
// split into several elements; faces without area are left out, and a mesh without any face gives
// none.
std::vector<std::unique_ptr<TPLMesh>> MeshElements(const TMesh& mesh, TTopologyCache* known = nullptr);

// False, with the reason in error, when nothing was written (no node, or the save failed). The
// mesh elements are made and the file deflated on `threads` threads (0: one a core); the file's
// bytes are the same for any number above 0.
bool ExportDrawing(const TModel& model, const std::vector<const TNode*>& nodes, const std::filesystem::path& path,
                   std::string& error, unsigned threads = 0);

}  // namespace cvp::k3mb
