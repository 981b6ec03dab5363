#pragma once
// What the 2D placement commands share beside the vector operators (engine/foundation) and the
// command framework (engine/commands/common): projections and the conversions
// between single and double vectors.
#include "engine/foundation/Types3D.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/VectorOperators.h"

namespace cvp {

namespace place2d {

// v projected onto the direction d (the zero vector for a zero d).
TVector3D Proj(const TVector3D& d, const TVector3D& v);
inline TVector3D V3(const TVector3F& v) { return Vector3FTo3D(v); }
inline TVector3F V3F(const TVector3D& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

}  // namespace place2d
}  // namespace cvp
