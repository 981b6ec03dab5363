// TPPIDPort: the connection point of a P&ID symbol (etPIDPort): a named point with one
// direction and a port type (auxiliary, piping, signal), drawn as a coloured point with an
// optional arrow of constant screen size. Its record is the same in every file version:
// the common part, name (16 bytes), origin, direction and type (4 bytes): 166 bytes.
#pragma once

#include <string>

#include "engine/elements/PLElement.h"
#include "engine/geometry/PG_Point.h"

namespace cvp {

enum TPPIDPortType : std::uint8_t { pptAux, pptPiping, pptSignal };

class TPPIDPort : public TPLElement {
public:
    TPPIDPort();
    TPPIDPort(TPPIDPortType port_type, const std::string& port_name, const TVector3D& port_origin,
              const TVector3D& port_direction);

    const std::string& Name() const { return FName; }
    void SetName(const std::string& v) { FName = v; }
    const TVector3D& LocalDirection() const { return FDirection; }
    // Normalised; nothing within 1e-7 per component.
    void SetLocalDirection(const TVector3D& v);
    TVector3D LocalOrigin() const { return PointGeometry()->Vertex(); }
    void SetLocalOrigin(const TVector3D& v) { PointGeometry()->SetVertex(v); }
    // In the drawing's frame.
    TVector3D Direction() const { return RecalcAxe3D(FDirection); }
    TVector3D Origin() const { return RecalcVertex3D(LocalOrigin(), FGeometry.get()); }

    TPPIDPortType PortType = pptAux;
    std::int32_t ModelId = 0;
    std::int32_t ModelIDCon = 0;
    std::int32_t SegmentIndex = 0;
    TPPIDPort* Connected = nullptr;  // not owned
    bool ShowVector = false;

    TPG_Point* PointGeometry() const { return static_cast<TPG_Point*>(FGeometry.get()); }

    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int /*version*/) const override { return 166; }
    std::unique_ptr<TPLElement> CopyElement() const override;
    void Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool OwnerCall) override;
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool OwnerCall) override;
    void ScaleUniform(double value, const TVector3D& point, bool OwnerCall) override;
    void Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) override;
    void SetTransform(double ox, double oy, double oz, double ax, double ay, double az) override;
    void Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override {
        Draw(rs, VO, isSelected, CheckVisibility);
    }
    void DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) override;
    const char* KindWord() const override { return "PIDPort"; }

private:
    void Changed(bool OwnerCall);

    std::string FName;
    TVector3D FDirection{1, 0, 0};
};

}  // namespace cvp
