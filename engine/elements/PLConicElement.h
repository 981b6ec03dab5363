// TPLConicElement: the cone element (etConic) on a TPG_Conic3D: cylinder, cone or truncated
// cone, straight or oblique (the top centre shifted by DeltaX along X and DeltaY along Y),
// with base and top planes that may be cut at an angle. Angles are degrees at this interface
// and radians in the geometry and the record. Records: the current layout of 203 bytes,
// versions 2 to 6 without the cut angles (187 bytes), and version 1 by radii, Z axis and the
// two end points (187 bytes). DeltaX and DeltaY keep their sign.
#pragma once

#include "engine/elements/P3DElement.h"
#include "engine/solids/PG_Conic3D.h"

namespace cvp {

class TPLConicElement : public TP3DElement {
public:
    TPLConicElement();

    static std::unique_ptr<TPLConicElement> Cylinder(const TVector3D& startPoint, const TVector3D& endPoint,
                                                     double radius, bool Solid);
    static std::unique_ptr<TPLConicElement> Cone(const TVector3D& startPoint, const TVector3D& endPoint, double radius1,
                                                 double radius2, bool Solid);
    // Oblique: the axes from Direction, the end point's offset in that frame gives DX, DY, height.
    static std::unique_ptr<TPLConicElement> ExCone(const TVector3D& startPoint, const TVector3D& endPoint,
                                                   double radius1, double radius2, const TVector3F& Direction,
                                                   bool Solid);
    // Cut angles in degrees.
    static std::unique_ptr<TPLConicElement> CutCone(const TVector3D& orgn, const TVector3F& zaxe, const TVector3F& xaxe,
                                                    double r1, double r2, double h, double dx, double dy,
                                                    double base_cut_angle, double top_cut_angle, bool Solid);

    TPG_Conic3D* ConeGeometry() const { return static_cast<TPG_Conic3D*>(FGeometry.get()); }
    // bca, tca in degrees.
    void SetParams(const TVector3D& o, const TVector3F& z, const TVector3F& x, double r1, double r2, double h,
                   double dx, double dy, double bca, double tca, bool s);
    // New axes at the unchanged start point.
    void Orient(const TVector3F& za, const TVector3F& xa);

    TVector3D PointStart() const { return ConeGeometry()->StartPoint(); }
    TVector3D PointEnd() const { return ConeGeometry()->EndPoint(); }
    double Radius1() const { return ConeGeometry()->BaseRadius(); }
    double Radius2() const { return ConeGeometry()->TopRadius(); }
    double Height() const { return ConeGeometry()->Height(); }
    double DeltaX() const { return ConeGeometry()->DeltaX(); }
    double DeltaY() const { return ConeGeometry()->DeltaY(); }
    double BaseCutAngle() const { return RadToDeg(ConeGeometry()->BaseCutAngle()); }
    double TopCutAngle() const { return RadToDeg(ConeGeometry()->TopCutAngle()); }
    void SetPointStart(const TVector3D& v);
    void SetPointEnd(const TVector3D& v);
    void SetRadius1(double v);
    void SetRadius2(double v);
    void SetHeight(double v);
    // Signed: -2 moves the top to the other side (a change below 1e-7 is ignored).
    void SetDeltaX(double v);
    void SetDeltaY(double v);
    void SetBaseCutAngle(double v);
    void SetTopCutAngle(double v);

    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int version) const override;
    void GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) override;
    const char* KindWord() const override { return "Conic"; }
    void FillKindProperties(TKindProperties& p) const override;
    TSolidParameters SolidParameters() override;

protected:
    void CopyShapeTo(TP3DElement& copy, bool rebuild) const override;
    // SetData with every current value but the offsets, then rebuild.
    void SetOffsets(double dx, double dy);
};

}  // namespace cvp
