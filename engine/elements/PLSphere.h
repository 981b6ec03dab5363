// TPLSphere: the sphere element (etSphere): a sphere or ellipsoid with three semi-axes,
// optionally limited to a band between two latitudes (half sphere, spherical zone), on a
// TPG_Sphere. Latitudes are degrees at this interface and radians in the geometry and the
// record. Record: the current layout of 187 bytes, and the 242-byte layout of version 1
// (no solid flag: read as solid; its Y axis and fourth value are skipped).
#pragma once

#include "engine/elements/P3DElement.h"
#include "engine/solids/PG_Sphere.h"

namespace cvp {

class TPLSphere : public TP3DElement {
public:
    TPLSphere();

    static std::unique_ptr<TPLSphere> Sphere(const TVector3D& origin, double Radius, bool solid);
    static std::unique_ptr<TPLSphere> Spheroid(const TVector3D& origin, const TVector3F& x_axe, const TVector3F& z_axe,
                                               double Radius1, double Radius2, double Radius3, bool solid);
    static std::unique_ptr<TPLSphere> SemiSphere(const TVector3D& origin, const TVector3F& x_axe,
                                                 const TVector3F& z_axe, double Radius1, double Radius2, double Radius3,
                                                 bool solid);
    // Angle1 and Angle2 in degrees.
    static std::unique_ptr<TPLSphere> SphereBand(const TVector3D& origin, const TVector3F& x_axe,
                                                 const TVector3F& z_axe, double Radius1, double Radius2, double Radius3,
                                                 double Angle1, double Angle2, bool solid);

    TPG_Sphere* SphereGeometry() const { return static_cast<TPG_Sphere*>(FGeometry.get()); }
    // a1, a2 in degrees.
    void SetParams(const TVector3D& o, const TVector3F& z, const TVector3F& x, double r1, double r2, double r3,
                   double a1, double a2, bool s);

    double Radius1() const { return SphereGeometry()->Radius1(); }
    double Radius2() const { return SphereGeometry()->Radius2(); }
    double Radius3() const { return SphereGeometry()->Radius3(); }
    double Latitude1() const { return RadToDeg(SphereGeometry()->Latitude1()); }
    double Latitude2() const { return RadToDeg(SphereGeometry()->Latitude2()); }
    void SetRadius1(double v);
    void SetRadius2(double v);
    void SetRadius3(double v);
    void SetLatitude1(double v);
    void SetLatitude2(double v);

    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int version) const override;
    void GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) override;
    const char* KindWord() const override { return "Sphere"; }
    void FillKindProperties(TKindProperties& p) const override;
    TSolidParameters SolidParameters() override;

protected:
    void CopyShapeTo(TP3DElement& copy, bool rebuild) const override;
};

}  // namespace cvp
