// TP3DElement and TP3DComplexElement: the bases of the solid elements. Both place their
// solid geometry (TP_3DGeometry) by origin, three axes and the solid flag; TP3DElement is the
// base of the kinds whose whole shape is one solid (sphere, slab, cone, torus, pyramid,
// spline surface, ...), TP3DComplexElement of the solids built from a profile sub-element.
//
// The solid kinds draw by the element base's DrawSolid protocol.
//
// The record helpers at the end write and read the fixed fields of the solid records
// (doubles, single-precision axes, axes widened to doubles in the old layouts, flags).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/elements/PLComplexElement.h"
#include "engine/elements/PLElement.h"
#include "engine/elements/PLHandle.h"
#include "engine/solids/P_3DGeometry.h"

namespace cvp {

class TP3DElement : public TPLElement {
public:
    TP3DElement();
    ~TP3DElement() override;

    TP_3DGeometry* Solid3D() const { return static_cast<TP_3DGeometry*>(FGeometry.get()); }

    virtual TVector3D Origin() const;
    virtual TVector3D Center() const;
    virtual TVector3F X_Axe() const;
    virtual TVector3F Y_Axe() const;
    virtual TVector3F Z_Axe() const;
    virtual bool Solid() const;
    bool IsSolidBody() const override { return Solid(); }
    // Sets the geometry's origin (no comparison) and notifies with the element as sender.
    virtual void SetOrigin(const TVector3D& Value);
    // A different flag goes to the geometry and marks the element modified; no notification.
    virtual void SetSolid(bool Value);
    virtual void OrientZAxe(const TVector3F& axe);
    void SetAxes(const TVector3F& x, const TVector3F& y, const TVector3F& z);

    // Turns about the model's X, Y and Z directions through the origin (degrees, in that
    // order), then moves by (ox, oy, oz).
    void SetTransform(double ox, double oy, double oz, double ax, double ay, double az) override;
    TVector3D OwnPointToModel(const TVector3D& v, const TP_Geometry* g) const override;
    // The base copy with the kind's values (CopyShapeTo); its range is this element's.
    std::unique_ptr<TPLElement> CopyElement() const override;
    // The same without rebuilding the copy's geometry.
    std::unique_ptr<TPLElement> CopyElement2() const override;
    // The drawing protocol of the solid elements with the kind's choices (Drawing).
    void Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) override;
    // The area, on the general page.
    void FillKindProperties(TKindProperties& p) const override;

protected:
    // How the kind draws: curved by default.
    virtual TSolidDrawing Drawing() const { return {true, true, false}; }
    // Sets copy (an element of the same kind) to every value of this one's geometry.
    virtual void CopyShapeTo(TP3DElement& /*copy*/, bool /*rebuild*/) const {}
    // Appends the three rotation grips ("Поворот", axes 1 to 3) at c.
    void AddRotationGrips(std::vector<std::unique_ptr<TPLHandle>>& hl, const TVector3D& c, const TVector3D& X,
                          const TVector3D& Y, const TVector3D& Z, THandleType type = ht3DRotate);
    // The element's axes as doubles.
    void AxesD(TVector3D& X, TVector3D& Y, TVector3D& Z) const;
};

class TP3DComplexElement : public TPLComplexElement {
public:
    TP3DComplexElement();
    ~TP3DComplexElement() override;
    bool IsSolidComplex() const override { return true; }

    TP_3DGeometry* Solid3D() const { return static_cast<TP_3DGeometry*>(FGeometry.get()); }

    TVector3D Origin() const;
    TVector3D Center() const;
    TVector3F X_Axe() const;
    TVector3F Y_Axe() const;
    TVector3F Z_Axe() const;
    void SetOrigin(const TVector3D& Value);
    virtual bool Solid() const;
    bool IsSolidBody() const override { return Solid(); }
    // The geometry takes the flag (and rebuilds on a change); the element is marked modified
    // and notifies with itself as sender, so that the change reaches the file.
    virtual void SetSolid(bool Value);
    virtual void OrientZAxe(const TVector3F& axe);
    void SetAxes(const TVector3F& x, const TVector3F& y, const TVector3F& z);

    // The curve of a linear or complex linear element (the profile kinds); null for others.
    static TP_LinearGeometry* ProfileCurve(TPLElement* e);
    static bool IsProfileKind(TPLElement* e);
    static bool IsClosedProfile(TPLElement* e);
    // The fill of a shape, conic, spline or complex shape profile: opaque for a solid.
    static void SetProfileFill(TPLElement* profile, bool solid);

    // Only while there is no profile, and only a profile kind (a refused element is freed).
    bool AddProfile(std::unique_ptr<TPLElement> profile);
    // One part only, the profile: false once there is one (the element is freed then). The
    // element takes the profile's colour, width and style and binds its curve.
    bool AddSubElement(std::unique_ptr<TPLElement> element, bool recalc_range) override;
    // A change of the profile rebuilds the solid first.
    void OnChange(TPLElement* Sender) override;
    // Binds the sub-element's curve after reading, or rebuilds.
    void GenerateGraphics() override;
    // The solid's area with its caps.
    double Area() const override;
    // The drawing protocol of the solid elements with the kind's choices (Drawing).
    void Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) override;
    bool IsInvalid() const override;
    // With a geometry: the solid lets go of its profile, then the sub-elements leave the list
    // unfreed (handed back). Without a geometry nothing happens.
    std::vector<std::unique_ptr<TPLElement>> Clear() override;
    bool CalcElementRange(const TMatrix4x4D& tm, std::uint16_t aspects, TRange3D& rng) const override;
    double CalcArea(std::uint16_t el_aspect, bool only_lateral, bool rng_area, bool sum_rng) const override;
    double CalcVolume(std::uint16_t el_aspect, double shell_thickness, bool only_lateral, bool rng_volume,
                      bool sum_rng) const override;
    TVector3D OwnPointToModel(const TVector3D& v, const TP_Geometry* g) const override;
    // The solid's own uniform scale, which scales its measures (distance, offsets) with the
    // profile, so that the scale survives a save.
    void ScaleUniform(double value, const TVector3D& point, bool OwnerCall) override;
    // The complex copy (the profile copied as its sub-element) with the kind's values
    // (CopyShapeTo); its range is this element's.
    std::unique_ptr<TPLElement> CopyElement() const override;
    // The same from the second copy form, without rebuilding the copy's geometry.
    std::unique_ptr<TPLElement> CopyElement2() const override;
    // The area, on the general page.
    void FillKindProperties(TKindProperties& p) const override;

protected:
    // Sets copy (an element of the same kind) to every value of this one's geometry.
    virtual void CopyShapeTo(TP3DComplexElement& /*copy*/, bool /*rebuild*/) const {}
    // Gives e the geometry g and profile as its one sub-element, the profile's fill following
    // the solid's flag; e keeps neither when profile is no linear or complex linear element.
    static void TakeProfile(TP3DComplexElement& e, std::unique_ptr<TPLElement> profile,
                            std::unique_ptr<TP_3DGeometry> g);
    // The solid's hold on the profile's curve is dropped, and taken (kinds with a profile).
    virtual void ClearProfile() {}
    virtual void BindProfile(TP_LinearGeometry* /*curve*/) {}
    // How the kind draws: curved by default.
    virtual TSolidDrawing Drawing() const { return {true, true, false}; }
    virtual TP_LinearGeometry* BoundProfile() const { return nullptr; }
};

// --- record fields of the solid kinds ------------------------------------------------------

// Each answers the bytes written.
int PutDouble(TStream& s, double v);
int PutFlag(TStream& s, bool v);
int PutAxe(TStream& s, const TVector3F& v);      // three singles
int PutAxeWide(TStream& s, const TVector3F& v);  // three doubles (the old layouts)
int PutPoint(TStream& s, const TVector3D& v);    // three doubles
double TakeDouble(TStream& s);
bool TakeFlag(TStream& s);
TVector3F TakeAxe(TStream& s);
TVector3F TakeAxeWide(TStream& s);
TVector3D TakePoint(TStream& s);

// The X axis of a frame given by its Z axis alone (the old record layouts): (1, 0, 0) when Z
// runs along the world Z, else unit((0, 0, 1) x Z).
TVector3F XAxisOfAxis(const TVector3F& z);

// Degrees and radians with the element model's pi.
inline double DegToRad(double a) { return a * Pi / 180.0; }
inline double RadToDeg(double a) { return a * 180.0 / Pi; }

}  // namespace cvp
