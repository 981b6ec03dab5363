// TPLTorus: the torus element (etTorus) on a TPG_Torus: a circular tube of radius 2 swept
// about the element's Z axis at the main radius 1, from X through the sweep angle; below 360
// degrees a pipe elbow, which the corner constructors fit between two straight runs. The
// angle is degrees at this interface, radians in the geometry and the record. Records: the
// current layout of 171 bytes and version 1's of 243 bytes (axis fields of three singles and
// 12 bytes without meaning; its Y axis and second Z axis are skipped).
#pragma once

#include "engine/elements/P3DElement.h"
#include "engine/solids/PG_Torus.h"

namespace cvp {

class TPLTorus : public TP3DElement {
public:
    TPLTorus();

    // angle in degrees.
    static std::unique_ptr<TPLTorus> Torus(const TVector3D& Center, const TVector3F& z_axe, const TVector3F& x_axe,
                                           double radius1, double radius2, double angle, bool Solid);
    // An elbow in the corner between the runs along axe1 and axe2 (both away from the corner).
    static std::unique_ptr<TPLTorus> FitToCorner1(const TVector3D& Corner, const TVector3D& axe1, const TVector3D& axe2,
                                                  double radius1, double radius2, bool Solid);
    static std::unique_ptr<TPLTorus> FitToCorner2(const TVector3D& Corner, const TVector3D& End1, const TVector3D& End2,
                                                  double radius1, double radius2, bool Solid);
    // The elbow at p2 between the runs towards p1 and p3 that reaches the end of the shorter
    // run; radius is the tube radius.
    static std::unique_ptr<TPLTorus> By3Points(const TVector3D& p1, const TVector3D& p2, const TVector3D& p3,
                                               double radius, bool Solid);

    TPG_Torus* TorusGeometry() const { return static_cast<TPG_Torus*>(FGeometry.get()); }
    // ang in degrees.
    void SetParams(const TVector3D& orgn, const TVector3F& z, const TVector3F& x, double r1, double r2, double ang,
                   bool s);

    double Radius1() const { return TorusGeometry()->Radius1(); }
    double Radius2() const { return TorusGeometry()->Radius2(); }
    double Angle() const { return RadToDeg(TorusGeometry()->Angle()); }
    TVector3D StartPoint() const { return TorusGeometry()->StartPoint(); }
    TVector3D EndPoint() const { return TorusGeometry()->EndPoint(); }
    void SetRadius1(double v);
    void SetRadius2(double v);
    // Degrees; the magnitude, at most 360.
    void SetAngle(double v);

    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int version) const override;
    // Centre, rotations, start and tube grips; an open elbow adds those of its end.
    void GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) override;
    const char* KindWord() const override { return "Torus"; }
    void FillKindProperties(TKindProperties& p) const override;
    TSolidParameters SolidParameters() override;

protected:
    void CopyShapeTo(TP3DElement& copy, bool rebuild) const override;

private:
    static std::unique_ptr<TPLTorus> Fitted(std::unique_ptr<TPG_Torus> g);
};

}  // namespace cvp
