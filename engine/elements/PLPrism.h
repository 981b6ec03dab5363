// TPLPrism: the regular prism element (etPrism): a regular polygon of N edges about the origin
// in the plane of X and Y, inscribed in or circumscribed about a circle of Radius and turned by
// Angle, extruded along Z by Height with the top shifted by DeltaX and DeltaY. The element owns
// the polygon its TPG_ExtrudedElement sweeps and builds it again after every change. Records:
// 190 bytes (current), 189 (versions 2 to 6, read as inscribed), 215 (version 1). A record
// with no edges is refused; fewer than three edges build no polygon (an invalid prism).
#pragma once

#include "engine/elements/P3DElement.h"
#include "engine/geometry/PG_Polyline.h"
#include "engine/solids/PG_ExtrudedElement.h"

namespace cvp {

class TPLPrism : public TP3DElement {
public:
    TPLPrism();
    ~TPLPrism() override;

    static std::unique_ptr<TPLPrism> Create1(double Radius, double Height, const TVector3D& Origin, int edge_number,
                                             const TVector3F& Z_Axe, const TVector3F& X_Axe, bool isSolid,
                                             bool is_inscribed);

    TPG_ExtrudedElement* Extrusion() const { return static_cast<TPG_ExtrudedElement*>(FGeometry.get()); }
    // pr_angle in degrees, kept with its sign.
    void SetParams(const TVector3D& o, const TVector3F& z, const TVector3F& x, double pr_height, double pr_radius,
                   double pr_angle, double dx, double dy, std::uint16_t ed_num, bool is_solid, bool is_inscribed);

    double Height() const { return Extrusion()->Distance(); }
    double Angle() const { return RadToDeg(FAngle); }
    double Radius() const { return FRadius; }
    std::uint16_t EdgeCount() const { return FEdgeNumber; }
    double DeltaX() const { return FDX; }
    double DeltaY() const { return FDY; }
    bool Inscribed() const { return FIsInscribed; }
    void SetHeight(double v);
    // Degrees; the magnitude is kept.
    void SetAngle(double v);
    void SetDeltaX(double v);
    void SetDeltaY(double v);
    void SetInscribed(bool v);
    // The polygon the solid sweeps (null while there is none).
    const TPG_Polyline* Polygon() const { return FPolygon.get(); }

    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int version) const override;
    std::unique_ptr<TPLElement> CopyElement() const override;
    std::unique_ptr<TPLElement> CopyElement2() const override { return CopyElement(); }
    // Uniform, by x_scale: radius, offsets and height with it, the origin about point.
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool OwnerCall) override;
    void ScaleUniform(double value, const TVector3D& point, bool OwnerCall) override;
    // The solid is mirrored; the offsets and the polygon's turn follow the mirrored frame.
    void Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) override;
    void ClearGeometry() override;
    const char* KindWord() const override { return "Prism"; }
    void FillKindProperties(TKindProperties& p) const override;
    TSolidParameters SolidParameters() override;

protected:
    TSolidDrawing Drawing() const override {
        TSolidDrawing how;
        how.FillMode = true;
        how.StandardVDist = true;
        return how;
    }

private:
    void BuildProfile();

    bool FIsInscribed = true;
    std::uint16_t FEdgeNumber = 0;
    double FRadius = 0;
    double FDX = 0;
    double FDY = 0;
    double FAngle = 0;
    std::unique_ptr<TPG_Polyline> FPolygon;
};

}  // namespace cvp
