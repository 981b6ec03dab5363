// TPLRevolvedElement: the revolution element (etRevolvedElement): a complex 3D element whose
// one sub-element, the profile (a linear or complex linear element), is swept about an axis
// by its TPG_RevolvedElement. The angle is degrees at this interface and radians in the
// geometry and the record. Record: the common and complex parts, then 57 bytes (origin, axis,
// X axis, angle, solid flag), or 45 without the X axis in versions 1 to 7. Attaching the
// profile aims the X axis at the profile's centroid.
#pragma once

#include "engine/elements/P3DElement.h"
#include "engine/solids/PG_RevolvedElement.h"

namespace cvp {

class TPLRevolvedElement : public TP3DComplexElement {
public:
    TPLRevolvedElement();

    // The axis from startPoint to endPoint; angle in radians. A profile that is no linear or
    // complex linear element gives an empty, invalid revolution.
    static std::unique_ptr<TPLRevolvedElement> Create1(std::unique_ptr<TPLElement> profile, const TVector3D& startPoint,
                                                       const TVector3D& endPoint, double angle, bool IsSolid);
    // The axis through Point along axe.
    static std::unique_ptr<TPLRevolvedElement> Create2(std::unique_ptr<TPLElement> profile, const TVector3D& Point,
                                                       const TVector3F& axe, double angle, bool IsSolid);

    TPG_RevolvedElement* Revolution() const { return static_cast<TPG_RevolvedElement*>(FGeometry.get()); }
    double Angle() const { return RadToDeg(Revolution()->Angle()); }
    // Degrees; at most one turn.
    void SetAngle(double a);
    TVector3F Direction() const { return Z_Axe(); }
    void SetDirection(const TVector3F& Value);

    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int version) const override;
    // Centre and rotations at the foot of the profile on the axis, the axis end, the sweep's
    // end at the profile's centroid, then the profile's grips; the frame grips at the origin
    // alone without a profile.
    void GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) override;
    const char* KindWord() const override { return "Revolve"; }
    void FillKindProperties(TKindProperties& p) const override;
    TSolidParameters SolidParameters() override;

protected:
    void ClearProfile() override { Revolution()->ClearProfile(); }
    void BindProfile(TP_LinearGeometry* curve) override { Revolution()->SetProfile(curve); }
    TP_LinearGeometry* BoundProfile() const override { return Revolution()->Profile(); }
    void CopyShapeTo(TP3DComplexElement& copy, bool rebuild) const override;

private:
    static std::unique_ptr<TPLRevolvedElement> Made(std::unique_ptr<TPLElement> profile,
                                                    std::unique_ptr<TPG_RevolvedElement> g);
};

}  // namespace cvp
