#pragma once
// What the placement commands (2D and solid) share beside the vector operators (engine/foundation):
// the projection onto a direction and the conversions between single and double vectors.
#include "engine/foundation/Types3D.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/VectorOperators.h"

namespace cvp::commands {

// v projected onto the direction d (the zero vector for a zero d).
TVector3D Proj(const TVector3D& d, const TVector3D& v);
inline TVector3D V3(const TVector3F& v) { return Vector3FTo3D(v); }
inline TVector3F V3F(const TVector3D& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

}  // namespace cvp::commands
