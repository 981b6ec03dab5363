// TPLinearElement: the base of the elements whose geometry is one curve (lines, line
// strings, and through TPRegionElement shapes, conic curves and splines): start and end
// point, vertices, length, the shape tests, splitting and reversing, and one grip per
// vertex and per segment. TPRegionElement adds what a closable curve needs to be filled: a
// fill kind, a fill colour and an optional hatch that follows every transform; and the
// drawing the region kinds share (fill, outline, pattern, line style, transparency pass).
#pragma once

#include <memory>

#include "engine/elements/PLElement.h"
#include "engine/geometry/PG_HatchObject.h"
#include "engine/geometry/P_LinearGeometry.h"

namespace cvp {

class TPG_ConicCurve;

// How Modify 2D and the vertex commands edit a linear kind's vertices: a line's two ends, a line
// string's open list, a shape's closed list, a curve's arc; none for a kind with grips of its own.
enum class TVertexEditing : std::uint8_t { None, Ends, Polyline, Polygon, Arc };

class TPLinearElement : public TPLElement {
public:
    TP_LinearGeometry* LinearGeometry() const { return static_cast<TP_LinearGeometry*>(FGeometry.get()); }

    virtual TVector3D StartPoint() const;
    virtual TVector3D EndPoint() const;
    virtual TVector3D GetVertex(int index) const;
    virtual double ELength() const;
    virtual int VertexCount() const;
    // Nothing within 1e-7 of the current point; otherwise the geometry's point and OnChange(this).
    virtual void SetStartPoint(const TVector3D& value);
    virtual void SetEndPoint(const TVector3D& value);
    virtual void SetVertex(int /*index*/, const TVector3D& /*value*/) {}
    virtual bool isLinear() const { return false; }
    virtual bool isClosed() const { return false; }
    virtual bool isSelfIntersect() const { return false; }
    // Normal and D are written only when the kind says so.
    virtual bool isPlanar(TVector3F& Normal, double& D) const;
    virtual TObjectDirection GetDirection(TVector3D& Normal) const;
    // The part after rest_part as a new element (the kind says how rest_part counts); null
    // when the kind cannot split or nothing is left.
    virtual std::unique_ptr<TPLElement> SplitElement(double rest_part);
    // Reverses the curve; marks the element modified (no notification).
    void Inverse();

    void GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) override;
    bool IsLinearElement() const override { return true; }
    TPLinearElement* AsLinear() override { return this; }

    virtual TVertexEditing VertexEditing() const { return TVertexEditing::None; }
    // A vertex put in before index, or appended when atEnd, and a vertex taken out; nothing for a
    // kind whose vertices are not a list.
    virtual void InsertVertexAt(int /*index*/, const TVector3D& /*p*/, bool /*atEnd*/) {}
    virtual void RemoveVertexAt(int /*index*/) {}
    // The conic curve of a kind edited as an arc (VertexEditing() is Arc); null for any other kind.
    virtual TPG_ConicCurve* ArcCurve() { return nullptr; }
    // The centre, axes, radii, sweep and closure of shape taken over (the kind keeps its fill).
    virtual void TakeArc(const TPG_ConicCurve& /*shape*/) {}

protected:
    // The row "Вершины" (the count) with each of the first count vertices under it.
    void AddVertexRows(TKindProperties& p, int count) const;
};

class TPRegionElement : public TPLinearElement {
public:
    ~TPRegionElement() override;

    TFillType Fill() const { return FFill; }
    std::uint8_t FillColor() const { return FFillColor; }
    const TVector4F& FillColorValue() const { return FillCol; }
    bool HasPattern() const { return FHasPattern; }
    TPG_HatchObject* Pattern() const { return FPattern.get(); }
    // Closed geometry only: stores f and switches the geometry's fill on for any value but None.
    void SetFill(TFillType f);
    void SetFillColor(std::uint8_t c);
    void SetFillColorValue(const TVector4F& v);
    // Takes the hatch over and binds it to the geometry; false (nothing changes) without one
    // or when the kind cannot carry it.
    virtual bool AttachPattern(std::unique_ptr<TPG_HatchObject> pattern, bool inv_norm);

    void GenerateGraphics() override;
    void Translate(const TVector3D& value, bool OwnerCall) override;
    void Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool OwnerCall) override;
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool OwnerCall) override;
    void ScaleUniform(double value, const TVector3D& point, bool OwnerCall) override;
    void Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) override;
    void Transform(const TMatrix4x4D& mat, bool OwnerCall) override;
    void UpdateColor() override;
    void SetGraphicAttributes(const TAppGraphicAttributes& ga) override;
    void SetStyles(TElementStyles* sman) override;
    // The area, on the general page.
    void FillKindProperties(TKindProperties& p) const override;

protected:
    // How a kind's drawing differs: whether the first pass keeps visibility and handles
    // transparency (Draw) or tests on every call (DrawStandard); whether the curve's tolerance
    // is computed; the dynamic level of detail.
    struct TRegionDraw {
        bool passLogic = true;
        bool tolerance = true;
        bool dynLOD = true;
        bool fillAlpha = false;  // the transparency pass also sets the fill colour's alpha
    };
    void DrawRegion(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility,
                    const TRegionDraw& how);
    void DrawRegionConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility,
                                bool tolerance);
    // The pattern copied onto a copy of this element (its geometry rebuilt or not).
    void CopyPatternTo(TPRegionElement& copy) const;
    // Reads the hatch record of a region kind; raises when it does not fit the record.
    void ReadPattern(TStream& Stream, int version, bool resolveColour);
    // The fill colour's value from the styles manager's table (nothing without a manager).
    void ResolveFillColor();

    bool FHasPattern = false;
    std::unique_ptr<TPG_HatchObject> FPattern;
    TFillType FFill = TFillType::None;
    std::uint8_t FFillColor = 0;
    TVector4F FillCol;
};

// The drawing of one curve in the element's colour, selected or not, with its line style:
// the protocol of lines, line strings and chains. DynLOD and Construction are passed on.
void DrawCurveGeometry(TPLElement& e, const TRenderSettings& rs, const TViewOptions& VO, bool highlight,
                       const TVector4F& highlightColor, bool lineStyle, bool construction, bool wireframe, bool dynLOD);

}  // namespace cvp
