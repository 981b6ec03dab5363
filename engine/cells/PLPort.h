// TPLPort: the connection port (etPort), a named point with an orientation frame: Z the port
// direction, X the auxiliary direction, Y = Z x X. Plant cells carry ports as sub-elements,
// so origin and axes are in the owning cell's local frame; the Global* values follow the
// owner chain. Routing pairs two ports of different cells (Pair, not owned).
//
// Record: the common part, then name (16 bytes), scheme, origin, Z and X axes, type (4
// bytes), model ID, connector flag and, in the current layout, the user attribute list;
// versions 8-10, 2-7 and 1 have the shorter layouts of older files.
#pragma once

#include <memory>
#include <string>

#include "engine/elements/PLElement.h"
#include "engine/foundation/KM3TAttrList.h"
#include "engine/geometry/PG_Point.h"

namespace cvp {

enum TPLPortType : std::uint8_t { ptPoint, ptVector, ptTurn, ptBranch, ptAxial };

class TPLPort : public TPLElement {
public:
    TPLPort();
    // Vector port (is_vector) or point port, with the axes as given.
    TPLPort(const std::string& Name, bool is_vector, const TVector3D& port_origin, const TVector3D& port_direction,
            const TVector3D& aux_direction);
    // A vector port when |LocalDirection| > 0.5 (its frame by the default rule), else a point port.
    static std::unique_ptr<TPLPort> Create2(const std::string& Name, const TVector3D& LocalOrigin,
                                            const TVector3D& LocalDirection, double Size);
    static std::unique_ptr<TPLPort> Create3(const std::string& Name, bool is_connector, const TVector3D& port_origin,
                                            const TVector3D& port_direction, const TVector3D& aux_direction,
                                            TPLPortType ptype);

    const std::string& Name() const { return FName; }
    void SetName(const std::string& v) { FName = v; }
    TVector3D Origin() const { return PointGeometry()->Vertex(); }
    void SetOrigin(const TVector3D& v);
    const TVector3D& Direction() const { return FZ_Axe; }
    void SetDirection(const TVector3D& v);
    const TVector3D& AuxDirection() const { return FX_Axe; }
    void SetAuxDirection(const TVector3D& v);
    const TVector3D& YDirection() const { return FY_Axe; }
    TVector3D GlobalOrigin() const;
    TVector3D GlobalDirection() const;
    TVector3D GlobalAuxDirection() const;
    TVector3D GlobalYDirection() const;

    void SetData(const TVector3D& orgn, const TVector3D& dir, const TVector3D& adir);
    void CalcOrientationAxes(TVector3D& nx, TVector3D& ny, TVector3D& nz) const;
    void AddAttribute(const std::string& aname, const TVariant& key, const TVariant& value, bool OverwriteIfExist);
    void ClearAttributes();
    TKM3TAttrList* UserAttributes() const { return FUserAttributes.get(); }
    bool UserAttributesExists() const { return FUserAttributes != nullptr; }
    // An unowned port with the global origin and axes of this one.
    std::unique_ptr<TPLPort> Clone() const;

    bool IsConnector = false;
    TPLPortType PortType = ptPoint;
    std::int32_t ConnectionId = 0;
    std::int32_t ConnectionPortId = 0;
    std::int32_t PortScheme = 0;
    std::int32_t ModelId = -1;
    TPLPort* Pair = nullptr;  // not owned

    TPG_Point* PointGeometry() const { return static_cast<TPG_Point*>(FGeometry.get()); }

    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int version) const override;
    std::unique_ptr<TPLElement> CopyElement() const override;
    void Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool OwnerCall) override;
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool OwnerCall) override;
    void ScaleUniform(double value, const TVector3D& point, bool OwnerCall) override;
    void Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) override;
    void Transform(const TMatrix4x4D& mat, bool OwnerCall) override;
    void SetTransform(double ox, double oy, double oz, double ax, double ay, double az) override;
    void Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool /*CheckVisibility*/) override {
        Draw(rs, VO, isSelected, false);
    }
    void DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) override;
    const char* KindWord() const override { return "Port"; }
    void FillKindProperties(TKindProperties& p) const override;

private:
    // Y := Z x (0, 0, 1) (or (0, 1, 0) when Z is vertical), normalised; X := Y x Z.
    void DefaultFrame();
    void PointFrame();
    void Changed(bool OwnerCall);

    std::string FName;
    TVector3D FX_Axe{1, 0, 0};
    TVector3D FY_Axe{0, 1, 0};
    TVector3D FZ_Axe{0, 0, 1};
    std::unique_ptr<TKM3TAttrList> FUserAttributes;
};

}  // namespace cvp
