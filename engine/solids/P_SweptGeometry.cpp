/*
 * Keeps the solid flag of a sweep and the fill of its profile curves in step, and clones such
 * curves.
 */
#include "engine/solids/P_SweptGeometry.h"

namespace cvp {

void TP_SweptGeometry::ApplySolid(bool s) {
    if (!FProfile) {
        FSolid = s;
        return;
    }
    FSolid = s && FProfile->Closed();
    FProfile->SetFill(FSolid);
    if (FProfile1) FProfile1->SetFill(FSolid);
    if (FProfile2) FProfile2->SetFill(FSolid);
}

void TP_SweptGeometry::SetSolid(bool Value) {
    if (Value == FSolid) return;
    ApplySolid(Value);
    Rebuild();
}

std::unique_ptr<TP_LinearGeometry> CloneCurve(const TP_LinearGeometry& c) {
    std::unique_ptr<TP_Geometry> g = c.Clone();
    // The downcast relies on a curve's Clone giving a curve again.
    return std::unique_ptr<TP_LinearGeometry>(static_cast<TP_LinearGeometry*>(g.release()));
}

}  // namespace cvp
