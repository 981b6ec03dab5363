// TP_SweptGeometry: the base of the solids swept from a profile curve (the extrusion and the
// revolution): the profile they refer to and never free, the copies of it among their own
// edges, and the solid flag, which only a closed profile may carry.
#pragma once

#include <memory>

#include "engine/solids/P_3DGeometry.h"

namespace cvp {

class TP_SweptGeometry : public TP_3DGeometry {
public:
    TP_LinearGeometry* Profile() const { return FProfile; }
    TP_LinearGeometry* Profile1() const { return FProfile1; }
    // A solid only with a closed profile; the solid is built anew on a change.
    void SetSolid(bool Value) override;

protected:
    // Stores the flag (for a closed profile only); the profile and its copies fill with it.
    void ApplySolid(bool s);

    TP_LinearGeometry* FProfile = nullptr;   // not owned
    TP_LinearGeometry* FProfile1 = nullptr;  // Edges[0]
    TP_LinearGeometry* FProfile2 = nullptr;  // Edges[1], the extrusion's end copy
};

// A copy of the curve c, for the caller.
std::unique_ptr<TP_LinearGeometry> CloneCurve(const TP_LinearGeometry& c);

}  // namespace cvp
