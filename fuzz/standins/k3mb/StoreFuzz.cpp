// The store-file reader on any bytes: a clear refusal or a file that writes back to the same
// bytes; what it reads builds a model whose extents and a small picture can be made.
#include "standins/k3mb/K3mbModel.h"
#include "standins/k3mb/K3mbSnapshot.h"
#include "standins/k3mb/K3mbStore.h"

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
    return 0;
}
