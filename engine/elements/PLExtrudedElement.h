// TPLExtrudedElement: the extrusion element (etExtrudedElement): a complex 3D element whose one
// sub-element, the profile (a linear or complex linear element), is swept along a vector by
// its TPG_ExtrudedElement. The solid refers to the profile's curve and never frees it.
// Record: the common and complex parts, then 73 bytes (origin, axes, distance, offsets, solid
// flag), or 65 in version 1 (offsets, start and end point, solid flag). The profile has its
// own record and is bound again by GenerateGraphics after reading.
#pragma once

#include "engine/elements/P3DElement.h"
#include "engine/solids/PG_ExtrudedElement.h"

namespace cvp {

class TPLExtrudedElement : public TP3DComplexElement {
public:
    TPLExtrudedElement();

    // A profile that is no linear or complex linear element gives an empty, invalid extrusion.
    static std::unique_ptr<TPLExtrudedElement> Create1(std::unique_ptr<TPLElement> profile, const TVector3D& startPoint,
                                                       const TVector3D& endPoint, bool IsSolid);
    static std::unique_ptr<TPLExtrudedElement> Create2(std::unique_ptr<TPLElement> profile, const TVector3D& origin,
                                                       const TVector3F& direction, const TVector3F& x_axe,
                                                       double distance, double dx, double dy, bool IsSolid);

    TPG_ExtrudedElement* Extrusion() const { return static_cast<TPG_ExtrudedElement*>(FGeometry.get()); }

    TVector3D PointStart() const { return Extrusion()->StartPoint(); }
    TVector3D PointEnd() const { return Extrusion()->EndPoint(); }
    double Distance() const { return Extrusion()->Distance(); }
    double DeltaX() const { return Extrusion()->DeltaX(); }
    double DeltaY() const { return Extrusion()->DeltaY(); }
    void SetPointStart(const TVector3D& v);
    void SetPointEnd(const TVector3D& v);
    void SetDistance(double v);
    void SetDeltaX(double v);
    void SetDeltaY(double v);

    // Turns the solid and its profile about the origin onto the new axes.
    void Orient(const TVector3F& za, const TVector3F& xa);

    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int version) const override;
    // Start and end on the profile's centroid, the profile's grips, centre and rotations; only
    // the centre and rotations without a profile.
    void GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) override;
    // A different flag rebuilds the solid and marks the element modified.
    void SetSolid(bool Value) override;
    const char* KindWord() const override { return "Extrude"; }
    void FillKindProperties(TKindProperties& p) const override;
    TSolidParameters SolidParameters() override;

protected:
    TSolidDrawing Drawing() const override { return {true, false, false}; }
    void ClearProfile() override { Extrusion()->ClearProfile(); }
    void BindProfile(TP_LinearGeometry* curve) override { Extrusion()->SetProfile(curve); }
    TP_LinearGeometry* BoundProfile() const override { return Extrusion()->Profile(); }
    void CopyShapeTo(TP3DComplexElement& copy, bool rebuild) const override;

private:
    static std::unique_ptr<TPLExtrudedElement> Made(std::unique_ptr<TPLElement> profile,
                                                    std::unique_ptr<TPG_ExtrudedElement> g);
};

}  // namespace cvp
