// TPLComplexShape: a region (etComplexShape) of one or more closed contours of linear
// elements, the contours after the first being holes; fillable and with an optional hatch.
// Its record is the complex part, the plane, the fill settings, the contour ends (the index
// of each contour's last part) and, from file version 6 on, the hatch; the contours are
// built again from the contour ends once the parts are resolved (GenerateGraphics).
#pragma once

#include "engine/elements/PComplexLinearElement.h"
#include "engine/geometry/PG_HatchObject.h"

namespace cvp {

class TPLComplexShape : public TPComplexLinearElement {
public:
    TPLComplexShape();
    ~TPLComplexShape() override;

    // Adds a closed contour (the first the outline, later ones holes), with the joins checked
    // within 1e-4 (within 0.01 without check_joins). On success the shape owns the elements
    // (contour is emptied), in the order of the contour the geometry keeps.
    bool AddContour(std::vector<std::unique_ptr<TPLElement>>& contour, bool check_joins);
    bool AddContour1(std::vector<std::unique_ptr<TPLElement>>& contour) { return AddContour(contour, true); }
    bool AttachPattern(std::unique_ptr<TPG_HatchObject> pattern, bool inv_norm);

    TFillType Fill() const { return FFill; }
    void SetFill(TFillType value);
    std::uint8_t FillColor() const { return FFillColor; }
    void SetFillColor(std::uint8_t value);
    const TVector4F& FillColorValue() const { return FillCol; }
    void SetFillColorValue(const TVector4F& value);
    bool HasPattern() const { return FHasPattern; }
    TPG_HatchObject* Pattern() const { return FPattern.get(); }
    const std::vector<std::uint16_t>& ContourEnds() const { return c_ends; }

    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int version) const override;
    std::unique_ptr<TPLElement> CopyElement() const override;
    std::unique_ptr<TPLElement> CopyElement2() const override;
    void GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) override;
    void GenerateGraphics() override;
    void Translate(const TVector3D& value, bool OwnerCall) override;
    void Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool OwnerCall) override;
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool OwnerCall) override;
    void ScaleUniform(double value, const TVector3D& point, bool OwnerCall) override;
    void Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) override;
    void Transform(const TMatrix4x4D& mat, bool OwnerCall) override;
    void Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) override;
    void UpdateColor() override;
    void SetGraphicAttributes(const TAppGraphicAttributes& ga) override;
    void SetStyles(TElementStyles* sman) override;
    bool isClosed() const override { return true; }
    const char* KindWord() const override { return "Region"; }
    TPLComplexShape* AsComplexShape() override { return this; }
    void FillKindProperties(TKindProperties& p) const override;

private:
    static bool IsCurrent(int version) { return version == 0 || version >= 6; }
    // The contour ends a record stores: over the parts that are not Deleted.
    std::vector<std::uint16_t> StoredEnds() const;
    void DrawShape(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility, bool dynLOD);

    std::vector<std::uint16_t> c_ends;
    bool FHasPattern = false;
    std::unique_ptr<TPG_HatchObject> FPattern;
    TFillType FFill = TFillType::None;
    std::uint8_t FFillColor = 0;
    TVector4F FillCol;
};

}  // namespace cvp
