// TPLRectell: the ring element (etRectell): a rectangle of the half-plane of X and the axis Z,
// between Radius1 and Radius2 from the axis and over Height from the origin, swept about Z
// by Angle (degrees here, radians in the geometry and the current record). The element owns
// the rectangle its TPG_RevolvedElement sweeps and builds it again after every change.
// Records: 179 bytes, and 202 in version 1 (angle in degrees, Z before X as doubles, no solid
// flag: read as solid). Scaling is uniform, by the first factor.
#pragma once

#include "engine/elements/P3DElement.h"
#include "engine/geometry/PG_Polyline.h"
#include "engine/solids/PG_RevolvedElement.h"

namespace cvp {

class TPLRectell : public TP3DElement {
public:
    TPLRectell();
    ~TPLRectell() override;

    // Angle in degrees.
    static std::unique_ptr<TPLRectell> Create1(double Radius1, double Radius2, double Height, double Angle,
                                               const TVector3D& Origin, const TVector3F& Z_Axe, const TVector3F& X_Axe,
                                               bool is_solid);

    TPG_RevolvedElement* Revolution() const { return static_cast<TPG_RevolvedElement*>(FGeometry.get()); }
    // r_angle in degrees.
    void SetParams(const TVector3D& o, const TVector3F& z, const TVector3F& x, double radius1, double radius2,
                   double r_height, double r_angle, bool is_solid);

    double Radius1() const { return FR1; }
    double Radius2() const { return FR2; }
    double Height() const { return FH; }
    double Angle() const { return RadToDeg(FA); }
    // Each ignores a change below 1e-7 (the angle in radians).
    void SetRadius1(double v);
    void SetRadius2(double v);
    void SetHeight(double v);
    void SetAngle(double v);
    const TPG_Polyline* Profile() const { return FProfile.get(); }

    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int version) const override;
    std::unique_ptr<TPLElement> CopyElement() const override;
    std::unique_ptr<TPLElement> CopyElement2() const override { return CopyElement(); }
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool OwnerCall) override;
    void ScaleUniform(double value, const TVector3D& point, bool OwnerCall) override;
    // The mirrored ring rises again from its origin along its axis.
    void Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) override;
    void ClearGeometry() override;
    const char* KindWord() const override { return "Rectell"; }
    void FillKindProperties(TKindProperties& p) const override;
    TSolidParameters SolidParameters() override;

private:
    void UpdateProfile();

    double FR1 = 0;
    double FR2 = 0;
    double FH = 0;
    double FA = 0;
    std::unique_ptr<TPG_Polyline> FProfile;
};

}  // namespace cvp
