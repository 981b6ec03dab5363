/*
 * Scales d by a quotient of dot products, so d needs no normalising.
 */
#include "engine/commands/common/VectorSupport.h"

namespace cvp::commands {

TVector3D Proj(const TVector3D& d, const TVector3D& v) {
    const double dd = Dot(d, d);
    return dd <= 0 ? TVector3D{} : d * (Dot(d, v) / dd);
}

}  // namespace cvp::commands
