#pragma once
// A mesh element built in code: a closed cube part scaled by 2, turned about Z and placed
// at (1, 2, 3); with or without its recognised topology.
#include <memory>

#include "engine/elements/PLMesh.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "tests/engine/solids/MeshParts.h"

namespace cvp::test {

inline TMatrix4x4D TurnedByTwo() {
    const TVector3F X = Vec3FNormalize({1, 1, 0}), Z{0, 0, 1};
    return MatScaleAxes(MatFromAxes3F(X, Vec3FCross(Z, X), Z), 2, 2, 2);
}

inline std::unique_ptr<TPLMesh> CubeMeshElement(bool topology) {
    auto m = std::make_unique<TPLMesh>();
    m->Mesh()->AddMesh(Cube());
    m->Mesh()->SetOrigin({1, 2, 3});
    m->SetMeshMatrix(TurnedByTwo());
    if (topology) m->Mesh()->RecognizeTopology();
    m->OnChange(m.get());
    return m;
}

}  // namespace cvp::test
