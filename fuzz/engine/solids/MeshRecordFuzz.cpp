// The mesh record from outside: the first byte picks the format version, the rest is the
// record. A damaged record is refused (EReadError); an accepted one is measured, drawn,
// picked, rendered, recognised and written again with the same size, and must read back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/solids/PG_Mesh.h"
#include "platform/gl/GLApi.h"

using namespace cvp;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int versions[] = {0, 1, 13, 14};
    const int version = versions[data[0] % 4];
    TMemoryStream in(std::vector<std::uint8_t>(data + 1, data + size));
    TPG_Mesh m;
    try {
        m.ReadFromStream(in, version);
    } catch (const EReadError&) {
        return 0;
    }
    (void)m.GetRange();
    (void)m.GetArea(false);
    (void)m.CalcRealRange(IdentityMatrix);
    m.Draw(false, true, true, 0.5, false);
    m.Draw(true, false, false, 0.5, false);
    m.OnGetModelTM = [] { return IdentityMatrix; };
    TVector3D a, b, c;
    (void)m.GetNearestSegment({0.25, 0.25, 10}, {0, 0, -1}, a, b, c);
    m.CalcVisibleEdges({0.3, 0.4, -0.866}, IdentityMatrix, 1e-3);
    TVOManager pool;
    pool.rms = {rmShaded, rmWireframe};
    (void)m.PrepareRenderMesh(pool, 32, 0, 0, 0, true);
    (void)m.GetBoundingMesh(0, 0, false);
    TMemoryStream out;
    if (m.WriteToStream(out, version) != m.GetSize(version)) __builtin_trap();
    out.SetPosition(0);
    TPG_Mesh back;
    back.ReadFromStream(out, version);
    if (back.GetMeshCount() != m.GetMeshCount()) __builtin_trap();
    // Recognition on small parts only: it compares corners with corners.
    if (m.GetMeshCount() > 0 && m.GetMeshData(0)->FIC < 3000) {
        m.RecognizeTopology();
        m.CalcVisibleEdges({0.3, 0.4, -0.866}, IdentityMatrix, 1e-3);
        TMemoryStream again;
        if (m.WriteToStream(again, 14) != m.GetSize(14)) __builtin_trap();
        again.SetPosition(0);
        TPG_Mesh third;
        third.ReadFromStream(again, 14);
    }
    return 0;
}
