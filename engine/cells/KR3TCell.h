// TKR3TCell: the section element cell (etKR3TCell), a plant cell for a member made of a
// section profile swept along the member (its body an extrusion element) or about an axis
// (a revolution element). Besides the plant cell's data it keeps the kind of member, the
// section's height and width, how the section sits on the member's axis (which of nine
// section points lies on it, a turn about it, an offset across it) and a fixed table of
// attachment ports (TPSPort): 27 points on a 3 x 3 x 3 grid over the section's box and the
// member's length, and points on the axis ("ESP", "ECP", "EEP", and "ERP" on the revolution
// axis). The ports are held in the cell's owner frame and follow the body, the section
// parameters and the placement (UpdatePorts) and every transform.
//
// The member's local frame: the extrusion runs along +Z from the local origin, the section
// lies in the XY plane, X across its width and Y across its height.
//
// Record: the plant cell's record, then the kind (int32) and, for the two section kinds, the
// active point (int32), height, width, angle and the two offsets (doubles): 48 bytes, or 4.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/cells/KM3TCell.h"

namespace cvp {

class TPLExtrudedElement;
class TPLRevolvedElement;

enum TSEType : std::int32_t { stSectionExtrude, stCustomExtrude, stSectionRevolve, stCustomRevolve, stFreeform };

class TPSPort {
public:
    TPSPort(std::string port_name, const TVector3D& port_origin, const TVector3D& port_direction)
        : FName(std::move(port_name)), FOrigin(port_origin), FDirection(port_direction) {}

    const std::string& Name() const { return FName; }
    void SetName(const std::string& v) { FName = v; }
    const TVector3D& Origin() const { return FOrigin; }
    void SetOrigin(const TVector3D& v) { FOrigin = v; }
    const TVector3D& Direction() const { return FDirection; }
    void SetDirection(const TVector3D& v) { FDirection = v; }
    TPLElement* Owner() const { return FOwner; }
    void SetOwner(TPLElement* owner) { FOwner = owner; }

private:
    std::string FName;
    TVector3D FOrigin;
    TVector3D FDirection;
    TPLElement* FOwner = nullptr;  // not owned
};

class TKR3TCell : public TKM3TCell {
public:
    // For the factory: no ports and no body.
    TKR3TCell();
    // The body from section: an extrusion from (0, 0, 0) to (0, 0, 1) for the extrude kinds, a
    // revolution about the axis from (0, 0, 0) to (0, 1, 0) by 0.05 degrees for the section
    // revolution; none for the others (section is then dropped). Then the ports.
    TKR3TCell(std::unique_ptr<TPLElement> section, TSEType ctype, const std::string& cname, const TVector3D& corigin,
              double sheight, double swidth);
    // At the origin, without a body.
    TKR3TCell(TSEType ctype, const std::string& cname, double sheight, double swidth);
    ~TKR3TCell() override;

    TSEType SEType() const { return FType; }
    // Written directly: neither the ports nor the body are rebuilt.
    void SetSEType(TSEType v) { FType = v; }
    int ActivePort() const { return FActivePort; }
    // Section kinds with a body: moves the body (or the profile of a revolution) so that the
    // point Value mod 9 lies on the axis.
    void SetActivePort(int Value);
    int AttachPortsCount() const { return static_cast<int>(FPorts.size()); }
    double SectionHeight() const { return FHeight; }
    double SectionWidth() const { return FWidth; }
    // Radians.
    double SectionAngle() const { return FAngle; }
    void SetSectionAngle(double a);
    double SectionOffset_X() const { return FX_Offset; }
    double SectionOffset_Y() const { return FY_Offset; }
    void SetOffset(double dx, double dy);
    // The profile: the body's first sub-element; null without a body.
    TPLElement* GetSection() const;
    // The extrusion's length (extrude kinds with a body), else 0.
    double GetElementLength() const;
    void SetElementLength(double a);
    // The revolution angle in degrees (revolve kinds with a body), else 0.
    double GetElementAngle() const;
    void SetElementAngle(double a);
    // The distance of the revolution's origin from the local origin (revolve kinds), else 0.
    double GetRotationRadius() const;
    void SetRotationRadius(double a);
    // Every parameter at once; aport is taken modulo 9 as SetActivePort takes it.
    void SetParams(const TVector3D& orgn, const TVector3D& x, const TVector3D& z, int aport, double elength,
                   double eangle, double sh, double sw, double sang, double xo, double yo, double rad);
    void CopyParams(const TKR3TCell& source_cell);

    // --- attachment ports (owner frame) -----------------------------------------------
    TPSPort* GetPort(int index) const;
    TPSPort* GetPortByName(const std::string& pname) const;
    TPSPort* GetStartPort() const;
    TPSPort* GetEndPort() const;
    // The first port within prec of the nearest (the later one wins within prec).
    TPSPort* GetNearestPort(const TVector3D& pt, double prec) const;
    // The axis port nearest to the view ray, or a grid port within a quarter of the smaller
    // section size of it (the one with the highest index).
    TPSPort* GetNearestPort2(const TVector3D& ray_point, const TVector3D& ray_dir) const;
    // The cell matrix that turns aport's direction against target_port's.
    void OrientByPort(const TPSPort* aport, const TPSPort* target_port);
    using TKM3TCell::OrientByPort;

    // Places the ports from the body, the section parameters and the placement.
    void UpdatePorts();

    // TKM3TCell
    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int version) const override;
    std::unique_ptr<TPLElement> CopyElement() const override;
    std::unique_ptr<TPLElement> CopyElement2() const override;
    void GenerateGraphics() override;
    void Translate(const TVector3D& value, bool OwnerCall) override;
    void Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool OwnerCall) override;
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool OwnerCall) override;
    void ScaleUniform(double value, const TVector3D& point, bool OwnerCall) override;
    // Turns the cell end for end about the mirror image of its end port; the sub-elements
    // are not reflected.
    void Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) override;
    // The cell, then in selection mode every attachment port as a point (for picking).
    void Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    const char* KindWord() const override { return "KR3TCell"; }

    bool Generated = false;

private:
    bool SectionKind() const { return FType == stSectionExtrude || FType == stSectionRevolve; }
    TPLExtrudedElement* Extrusion() const;
    TPLRevolvedElement* Revolution() const;
    void CreatePorts();
    void CopyPortsTo(TKR3TCell& c) const;
    // The shift that puts the active point on the axis.
    TVector3D ActiveShift() const;
    void ResetSection();
    void ApplyParams();
    // A change of the profile inside a revolution body: the body builds anew.
    void RebuildBody();

    TSEType FType = stSectionExtrude;
    int FActivePort = 0;
    double FLength = 0;
    double FRAngle = 0;
    double FHeight = 0;
    double FWidth = 0;
    double FAngle = 0;
    double FX_Offset = 0;
    double FY_Offset = 0;
    double FRadius = 0;
    std::vector<std::unique_ptr<TPSPort>> FPorts;
};

}  // namespace cvp
