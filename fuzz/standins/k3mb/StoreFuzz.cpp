// The store-file reader on any bytes: a clear refusal or a file that writes back to the same
// bytes; what it reads builds a model whose extents and small pictures (fitted, and from the
// floor plan's camera) can be made, and its meshes become mesh elements whose indices stay
// within their parts.
#include "standins/k3mb/K3mbExport.h"
#include "standins/k3mb/K3mbModel.h"
#include "standins/k3mb/K3mbSnapshot.h"
#include "standins/k3mb/K3mbStore.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cvp::k3mb;
    TStoreFile file;
    try {
        file = ReadStore(data, size);
    } catch (const EK3mbStoreError&) {
        return 0;
    }
    const std::vector<std::uint8_t> again = WriteStore(file);
    if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
    TModel model;
    model.Add(std::move(file));
    const TExtents e = ExtentsOf(model, model.Roots());
    if (!e.Empty)
        for (int i = 0; i < 3; ++i)
            if (e.Min[i] > e.Max[i]) std::abort();
    TSnapshotSettings s;
    s.Projection = size % 2 ? TProjection::Plan : TProjection::Isometric;
    RenderSnapshot(model, model.Roots(), s, 24, 16);
    if (!e.Empty) {
        // the floor plan's camera over the extents, as the report places it
        const double d = std::min(e.Max[0] - e.Min[0], e.Max[1] - e.Min[1]) / 2 / 0.41421356237309503;
        s.Camera = TCamera{
            {(e.Min[0] + e.Max[0]) / 2, (e.Min[1] + e.Max[1]) / 2, (e.Min[2] + e.Max[2]) / 2 + d}, 90, -90, d, 45};
        RenderSnapshot(model, model.Roots(), s, 24, 16);
    }
    // the meshes as the export writes them: every index within its part
    VisitTree(model, model.Roots(), [](const TNode& n) {
        for (const TMesh& m : n.Meshes) {
            bool inDrawing = true;
            for (const TPoint3& p : m.Vertices)
                for (double c : p) inDrawing = inDrawing && std::fabs(c) <= cvp::MaxRecordCoordinate;
            if (!inDrawing) continue;
            for (const auto& e : MeshElements(m)) {
                const cvp::TPG_MeshData& md = *e->Mesh()->GetMeshData(0);
                if (md.FVC > 65536 || md.FIC % 3 != 0) std::abort();
                for (std::uint16_t i : md.Indexes)
                    if (i >= md.FVC) std::abort();
            }
        }
    });
    return 0;
}
