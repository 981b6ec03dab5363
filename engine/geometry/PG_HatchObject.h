// TPG_HatchObject: the pattern of a region element: a hatch of families of parallel, possibly
// dashed, lines clipped to the region's boundary by the even-odd rule, or a gradient fill,
// which is only recorded (kind stored and copied, nothing generated or drawn). The hatch
// keeps its generated segments as vertex pairs with one pick record each; Rebuild makes
// them again from the families and the attached boundary (referenced, not owned). The
// element record of the hatch is read and written here in both layouts.
#pragma once

#include <string>

#include "engine/foundation/Stream.h"
#include "engine/geometry/P_Geometry.h"

namespace cvp {

class TP_LinearGeometry;

// One line family: lines through BasePoint + j*(FDX along, FDY across) at angle FAngle in the
// plane frame; DashLength: positive entries drawn, negative blank.
struct TPG_PatternData {
    TVector2D BasePoint;
    double FAngle = 0;
    double FDX = 0;
    double FDY = 0;
    std::uint16_t DashNumber = 0;
    TDoubleArray DashLength;
};
using THatchPatterns = std::vector<TPG_PatternData>;

class TPG_HatchObject : public TP_Geometry {
public:
    TPG_HatchObject() = default;
    static std::unique_ptr<TPG_HatchObject> CreateHatch(double angle, double spacing, const TVector3D& orgn,
                                                        const TVector3D& x_axe, bool is_snapable);
    static std::unique_ptr<TPG_HatchObject> CreateCrossHatch(double angle1, double spacing1, double angle2,
                                                             double spacing2, const TVector3D& orgn,
                                                             const TVector3D& x_axe, bool is_snapable);
    static std::unique_ptr<TPG_HatchObject> CreatePatternHatch(const TVector2D& orgn, THatchPatterns hp, double ang,
                                                               bool is_snapable);
    static std::unique_ptr<TPG_HatchObject> CreateBySymbols(const TP_LinearGeometry* symb, double angle,
                                                            double row_space, double column_space, double scale,
                                                            const TVector3D& orgn, const TVector3D& x_axe,
                                                            bool is_snapable);

    // Takes area as the boundary (not owned); nothing for null.
    void Attach(TP_LinearGeometry* area, bool inv_norm, bool rebuild_geom);
    // Index clamped to 0..1 for two vertices, else modulo the count; zero without vertices.
    TVector3D GetVertex(int index) const;
    int VertsCount() const { return FVertsCount; }
    const TVector3DArray& Vertices() const { return FVertices; }
    const std::vector<TConstructData>& PickRecords() const { return FPicks; }
    const THatchPatterns& Patterns() const { return pda; }

    THatchObjectType HatchType() const { return FType; }
    void SetHatchType(THatchObjectType v) { FType = v; }
    TPatternType PatternType() const { return FPatternType; }
    void SetPatternType(TPatternType v) { FPatternType = v; }
    TGradientType GradientType() const { return FGradientType; }
    void SetGradientType(TGradientType v) { FGradientType = v; }
    std::uint8_t PatternColor() const { return FPatternColor; }
    void SetPatternColor(std::uint8_t v) { FPatternColor = v; }
    std::uint8_t LineWidth() const { return FLineWidth; }
    void SetLineWidth(std::uint8_t v) { FLineWidth = v; }
    double Spacing() const { return FSpacing; }
    // The hatch draws the boundary itself.
    bool AssociativeBoundary() const { return FAssociativeBoundary; }
    // The cell of a cell pattern, as the record names it.
    const std::string& PatternName() const { return FPatternName; }
    TVector4F PatColor;

    // The record; each answers its size in bytes (reading: the bytes taken, 0 for a record
    // that does not fit the stream, which leaves the hatch empty).
    int WriteToStream(TStream& Stream, int version) const;
    int ReadFromStream(TStream& Stream, int version);
    int GetSize(int version) const;

    // TP_Geometry
    std::unique_ptr<TP_Geometry> Clone() const override;
    void Translate(const TVector3D& value, bool Unconditional) override;
    void Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool Unconditional) override;
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) override;
    void ScaleUniform(double value, const TVector3D& point) override;
    void Transform(const TMatrix4x4D& mat) override;
    void Mirror(const TVector3D& point, const TVector3D& direction) override;
    void Rebuild() override;
    void ProjectToXYPlane() override;
    void Draw(bool Wireframe, bool FillMode, bool Construction, double tlr, bool DynLOD) const override;
    std::unique_ptr<TP_Geometry> NewInstance() const override { return std::make_unique<TPG_HatchObject>(); }

    // Most lines one family generates.
    static constexpr int MaxLinesPerFamily = 100000;

private:
    static bool IsOldLayout(int version) { return version >= 1 && version <= 13; }
    void GenerateHatchLines();
    void MakePicks();
    void MoveVertices(const std::function<TVector3D(const TVector3D&)>& f);

    std::vector<TConstructData> FPicks;
    THatchObjectType FType = hotHatch;
    TPatternType FPatternType = ptCell;
    TGradientType FGradientType = gtLinear;
    THatchStyle FHatchStyle = hsNormal;
    std::uint16_t FDefinitionNumber = 0;
    double FAngle = 0, FSpacing = 0, FScale = 0;
    TVector2D FOrigin;
    bool FInvertNormal = false;
    THatchPatterns pda;
    TVector3DArray FVertices;
    std::string FPatternName;
    // The bytes the record gives the name (its text ends at the first 0 byte, the rest is padding).
    std::uint8_t FPatternNameWidth = 0;
    TP_LinearGeometry* FArea = nullptr;  // not owned
    int FVertsCount = 0;
    bool FAssociative = false, FAssociativeBoundary = false, FSnapable = false;
    std::uint8_t FPatternColor = 0, FLineWidth = 0;
};

}  // namespace cvp
