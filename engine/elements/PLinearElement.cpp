/*
 * Passes questions about an element's curve on to its one geometry object, answering with default
 * values while there is none, and adds fill, hatch and the shared drawing for curves that can be
 * closed. Transforms run on the curve first and then on the hatch, which uses that curve as its
 * boundary. The fill colour is kept twice, as a table index and as the resolved value used for
 * drawing; the styles manager FSM turns the one into the other. Drawing first settles visibility,
 * distance and tolerance in members, then sets the GL state, draws, and switches line stippling
 * off again.
 */
#include "engine/elements/PLinearElement.h"

#include <GL/gl.h>

#include <cmath>

#include "engine/elements/KindProperties.h"
#include "engine/elements/PLHandle.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "platform/gl/GLApi.h"

namespace cvp {

// --- TPLinearElement ------------------------------------------------------------------

TVector3D TPLinearElement::StartPoint() const {
    return LinearGeometry() ? LinearGeometry()->StartPoint() : TVector3D{};
}
TVector3D TPLinearElement::EndPoint() const { return LinearGeometry() ? LinearGeometry()->EndPoint() : TVector3D{}; }
TVector3D TPLinearElement::GetVertex(int index) const {
    return LinearGeometry() ? LinearGeometry()->GetVertex(index) : TVector3D{};
}
double TPLinearElement::ELength() const { return LinearGeometry() ? LinearGeometry()->GetLength() : 0.0; }
int TPLinearElement::VertexCount() const { return LinearGeometry() ? LinearGeometry()->VertsCount() : 0; }

void TPLinearElement::SetStartPoint(const TVector3D& value) {
    // The early return also keeps a repeated set of the same point from raising OnChange again.
    if (!LinearGeometry() || Vec3DEqualTol(LinearGeometry()->StartPoint(), value, LengthTolerance)) return;
    LinearGeometry()->SetStartPoint(value);
    // Raised after the geometry holds the new point, so a handler that asks for StartPoint gets
    // the new one.
    OnChange(this);
}

void TPLinearElement::SetEndPoint(const TVector3D& value) {
    if (!LinearGeometry() || Vec3DEqualTol(LinearGeometry()->EndPoint(), value, LengthTolerance)) return;
    LinearGeometry()->SetEndPoint(value);
    OnChange(this);
}

bool TPLinearElement::isPlanar(TVector3F& /*Normal*/, double& /*D*/) const { return false; }

// A general curve has no direction to give, so a kind that can be asked for one has to override
// this.
TObjectDirection TPLinearElement::GetDirection(TVector3D& /*Normal*/) const { Abstract("GetDirection"); }

std::unique_ptr<TPLElement> TPLinearElement::SplitElement(double /*rest_part*/) { return nullptr; }

void TPLinearElement::Inverse() {
    if (LinearGeometry()) LinearGeometry()->Inverse();
    FModified = true;
}

// Vertex and segment grips alternate and both carry the index i, so only the handle type tells
// vertex 1 from segment 1. An open curve of 3 vertices gives 5 grips, a closed one 6.
void TPLinearElement::GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) {
    if (!LinearGeometry()) return;
    const TVertexList v = LinearGeometry()->GetVertices();
    // The count is held in 16 bits, as the records hold it.
    const int n = static_cast<int>(static_cast<std::uint16_t>(v.size()));
    const bool closed = LinearGeometry()->Closed();
    for (int i = 0; i < n; ++i) {
        hl.push_back(std::make_unique<TPLHandle>(htVertex, hsSquare2D, "Вершина " + std::to_string(i), "",
                                                 v[static_cast<std::size_t>(i)], v[static_cast<std::size_t>(i)],
                                                 XAxis3D, YAxis3D, ZAxis3D, this, i));
        if (i == n - 1 && !closed) break;
        // The modulo joins the last vertex to the first on a closed curve: with n = 3 and i = 2
        // the segment runs from vertex 2 to vertex 0.
        const TVector3D mid = Vec3DMidPoint(v[static_cast<std::size_t>(i)], v[static_cast<std::size_t>((i + 1) % n)]);
        hl.push_back(std::make_unique<TPLHandle>(htCenter, hsRhomb2D, "Сегмент " + std::to_string(i), "", mid, mid,
                                                 XAxis3D, YAxis3D, ZAxis3D, this, i));
    }
}

// --- TPRegionElement ------------------------------------------------------------------

TPRegionElement::~TPRegionElement() {
    // The hatch refers to the geometry as its boundary.
    FPattern.reset();
}

// An open curve keeps its fill kind unchanged. The geometry learns only whether it is filled; the
// difference between Opaque and Outline is made in DrawRegion.
void TPRegionElement::SetFill(TFillType f) {
    if (!LinearGeometry() || !LinearGeometry()->Closed() || f == FFill) return;
    FFill = f;
    LinearGeometry()->SetFill(f != TFillType::None);
    FModified = true;
}

void TPRegionElement::SetFillColor(std::uint8_t c) {
    if (!LinearGeometry() || !LinearGeometry()->Closed() || c == FFillColor) return;
    FFillColor = c;
    // Without a styles manager only the index changes; the drawn value follows once SetStyles or
    // UpdateColor looks it up.
    if (FSM) FillCol = FSM->ColorOf(c);
    FModified = true;
}

// Changes the drawn value alone. The index and FModified stay as they are, so the next lookup
// through ResolveFillColor replaces this value with the table's.
void TPRegionElement::SetFillColorValue(const TVector4F& v) {
    if (!Vec4FEqualTol(FillCol, v, LengthTolerance)) FillCol = v;
}

// The base kind refuses every hatch. It takes the pointer by value, so the hatch handed in is
// destroyed when the call ends.
bool TPRegionElement::AttachPattern(std::unique_ptr<TPG_HatchObject> /*pattern*/, bool /*inv_norm*/) { return false; }

// The curve is generated before the hatch because the hatch is rebuilt against it as its boundary.
void TPRegionElement::GenerateGraphics() {
    TPLinearElement::GenerateGraphics();
    if (FPattern) FPattern->Rebuild();
}

// This and the transforms below repeat the element's movement on the hatch. An override that
// leaves out the hatch step would let the hatch stay behind while its curve moves.
void TPRegionElement::Translate(const TVector3D& value, bool OwnerCall) {
    TPLinearElement::Translate(value, OwnerCall);
    if (FPattern) FPattern->Translate(value, false);
}

void TPRegionElement::Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool OwnerCall) {
    TPLinearElement::Rotate(angle, axe, point, OwnerCall);
    if (FPattern) FPattern->Rotate(angle, axe, point, false);
}

void TPRegionElement::Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool OwnerCall) {
    TPLinearElement::Scale(x_scale, y_scale, z_scale, point, OwnerCall);
    if (FPattern) FPattern->Scale(x_scale, y_scale, z_scale, point);
}

void TPRegionElement::ScaleUniform(double value, const TVector3D& point, bool OwnerCall) {
    TPLinearElement::ScaleUniform(value, point, OwnerCall);
    if (FPattern) FPattern->ScaleUniform(value, point);
}

void TPRegionElement::Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) {
    TPLinearElement::Mirror(point, direction, OwnerCall);
    if (FPattern) FPattern->Mirror(point, direction);
}

void TPRegionElement::Transform(const TMatrix4x4D& mat, bool OwnerCall) {
    TPLinearElement::Transform(mat, OwnerCall);
    if (FPattern) FPattern->Transform(mat);
}

void TPRegionElement::UpdateColor() {
    TPLinearElement::UpdateColor();
    ResolveFillColor();
    // The hatch follows the table too (a print in grey shades greys it with the lines).
    if (FSM && FPattern) FPattern->PatColor = FSM->ColorOf(FPattern->PatternColor());
}

void TPRegionElement::ResolveFillColor() {
    if (FSM) FillCol = FSM->ColorOf(FFillColor);
}

void TPRegionElement::SetGraphicAttributes(const TAppGraphicAttributes& ga) {
    TPLinearElement::SetGraphicAttributes(ga);
    // The comparison has to come before the assignments, which would make both sides equal. A
    // differing FillColorValue alone does not mark the element as modified here.
    if (FFill != ga.FillType || FFillColor != ga.FillColor) FModified = true;
    FFill = ga.FillType;
    FFillColor = ga.FillColor;
    FillCol = ga.FillColorValue;
}

void TPRegionElement::SetStyles(TElementStyles* sman) {
    FSM = sman;
    // Without a manager the colours keep their last resolved values.
    if (!FSM) return;
    FColor = FSM->ColorOf(FDisplayHeader.Color);
    FillCol = FSM->ColorOf(FFillColor);
    if (FPattern) FPattern->PatColor = FSM->ColorOf(FPattern->PatternColor());
}

// The copy needs its own geometry before this call, because the cloned hatch is attached to that
// curve and not to the one of this element. Ownership passes from the clone to the copy through
// release and reset.
void TPRegionElement::CopyPatternTo(TPRegionElement& copy) const {
    if (!FPattern) return;
    std::unique_ptr<TP_Geometry> g = FPattern->Clone();
    copy.FPattern.reset(static_cast<TPG_HatchObject*>(g.release()));
    copy.FHasPattern = true;
    copy.FPattern->Attach(copy.LinearGeometry(), false, true);
}

// Reads into a local hatch, so the current FPattern is replaced only after the new one has been
// read whole and lies within the record. With a record end at 500, a hatch ending at 500 is taken
// and one ending at 520 is refused, with the stream set back to where the hatch began.
void TPRegionElement::ReadPattern(TStream& Stream, int version, bool resolveColour) {
    auto p = std::make_unique<TPG_HatchObject>();
    const std::int64_t at = Stream.Position();
    if (p->ReadFromStream(Stream, version) == 0 || Stream.Position() > RecordEnd()) {
        Stream.SetPosition(at);
        RecordError(Stream, "its hatch pattern does not fit the record");
    }
    if (resolveColour && FSM) p->PatColor = FSM->ColorOf(p->PatternColor());
    FPattern = std::move(p);
}

void DrawCurveGeometry(TPLElement& e, const TRenderSettings& rs, const TViewOptions& VO, bool highlight,
                       const TVector4F& highlightColor, bool lineStyle, bool construction, bool wireframe,
                       bool dynLOD) {
    GLApi& gl = CurrentGL();
    const float w = LineWidthInPixels(rs, VO, e.LineWidth());
    GLColor(highlight ? highlightColor : e.ColorValue());
    gl.LineWidth(highlight ? w + 1 : w);
    // Styles 0 and 65535 are drawn without a stipple; 1 to 65534 count as styled.
    const bool styled = lineStyle && VO.ShowLineStyles && e.LineStyle() > 0 && e.LineStyle() < 65535;
    if (styled) {
        if (!VO.HiddenLines) gl.Enable(GL_LINE_STIPPLE);
        ApplyLineStyleStipple(rs, VO, e.LineStyle());
    }
    e.Geometry()->Draw(wireframe, false, construction, e.GTolerance(), dynLOD);
    // Has to mirror the condition of the Enable above, or the stipple would carry over to whatever
    // is drawn next.
    if (styled && !VO.HiddenLines) gl.Disable(GL_LINE_STIPPLE);
}

void TPRegionElement::DrawRegion(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility,
                                 const TRegionDraw& how) {
    if ((FElementHeader.Aspect & rs.Aspects) == 0 || !FGeometry) return;
    GLApi& gl = CurrentGL();
    // With passLogic, pass 0 decides visibility and the later passes rely on the RangeVisible it
    // left behind, so pass 0 has to come first. Without it, each call makes its own test or takes
    // FDIST as the distance.
    if (how.passLogic) {
        if (VO.PassNumber == 0) {
            const bool drawn = FirstPassVisible(rs, VO, CheckVisibility, how.tolerance);
            if (how.fillAlpha && VO.TransparentMode && FDisplayHeader.AlphaValue < 1 && RangeVisible)
                FillCol.w = FDisplayHeader.AlphaValue;
            // Returns only after the fill's alpha is set, so an element that is in range but not
            // drawn in pass 0 already has it in the later passes.
            if (!drawn) return;
        }
        if (!RangeVisible) return;
    } else {
        if (CheckVisibility) {
            if (!Range3DInFrustum(FElementHeader.Range, dist, VO.Frustum)) return;
        } else {
            dist = FDIST;
        }
        if (dist < 0) dist = 0;
        if (how.tolerance) tlr = ViewTolerance(rs, VO, dist);
    }
    const float w = LineWidthInPixels(rs, VO, FDisplayHeader.LineWidth);
    const bool styled = VO.ShowLineStyles && FDisplayHeader.LineStyle > 0 && FDisplayHeader.LineStyle < 65535;
    // A hatch with an associative boundary replaces the curve here: neither outline nor fill is
    // drawn, just the hatch below.
    if (!(FPattern && FPattern->AssociativeBoundary())) {
        GLColor(isSelected ? rs.SelectionColor : FColor);
        gl.LineWidth(isSelected ? w + 1 : w);
        if (styled) {
            if (!VO.HiddenLines) gl.Enable(GL_LINE_STIPPLE);
            ApplyLineStyleStipple(rs, VO, FDisplayHeader.LineStyle);
        }
        // Opaque fills with the colour set above, the element's own or the selection's; FillCol
        // plays no part in it.
        if (VO.Fill && FFill == TFillType::Opaque) {
            FGeometry->Draw(false, true, false, tlr, how.dynLOD);
        } else if (VO.Fill && FFill == TFillType::Outline) {
            gl.Enable(GL_POLYGON_OFFSET_FILL);
            // Pushes the fill slightly back in depth, so that the outline drawn afterwards at its
            // true depth is not broken up by the fill in the same plane.
            gl.PolygonOffset(1.0f, 1.0f);
            GLColor(isSelected ? rs.SelectionColor : FillCol);
            FGeometry->Draw(false, true, false, tlr, how.dynLOD);
            // A selected element keeps the selection colour for its outline too, so there is
            // nothing to set back.
            if (!isSelected) GLColor(FColor);
            gl.Disable(GL_POLYGON_OFFSET_FILL);
            FGeometry->Draw(false, false, false, tlr, how.dynLOD);
        } else {
            FGeometry->Draw(false, false, false, tlr, how.dynLOD);
        }
    }
    if (FPattern) {
        GLColor(isSelected ? rs.SelectionColor : FPattern->PatColor);
        // Selection changes the hatch's colour but not its width, whereas the curve gets one pixel
        // wider.
        gl.LineWidth(LineWidthInPixels(rs, VO, FPattern->LineWidth()));
        FPattern->Draw(false, false, false, tlr, how.dynLOD);
    }
    // Reached on each path that enabled the stipple. Disabling it when the curve was skipped
    // changes nothing in GL.
    if (styled && !VO.HiddenLines) gl.Disable(GL_LINE_STIPPLE);
}

// Draws curve and hatch in construction mode without fill or line style. Visibility is tested anew
// on each call that asks for it, with no regard to the pass number. When tolerance is false, tlr
// keeps the value it had.
void TPRegionElement::DrawRegionConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite,
                                             bool CheckVisibility, bool tolerance) {
    if ((FElementHeader.Aspect & rs.Aspects) == 0 || !FGeometry) return;
    if (CheckVisibility) {
        if (!Range3DInFrustum(FElementHeader.Range, dist, VO.Frustum)) return;
    } else {
        dist = FDIST;
    }
    if (dist < 0) dist = 0;
    if (tolerance) tlr = ViewTolerance(rs, VO, dist);
    const float w = LineWidthInPixels(rs, VO, FDisplayHeader.LineWidth);
    GLColor(Hilite ? rs.HiliteColor : FColor);
    CurrentGL().LineWidth(Hilite ? w + 1 : w);
    if (!(FPattern && FPattern->AssociativeBoundary())) FGeometry->Draw(false, false, true, tlr, true);
    if (FPattern) FPattern->Draw(false, false, true, tlr, true);
}

// The kind chooses the count, and GetVertex is virtual, so its own reading of the vertices is
// shown. A count of 3 gives the rows [0] to [2].
void TPLinearElement::AddVertexRows(TKindProperties& p, int count) const {
    TKindRow& v = p.Geometry.Add("Вершины", count);
    for (int i = 0; i < count; ++i) v.Add("Вершина [" + std::to_string(i) + "]", GetVertex(i));
}

void TPRegionElement::FillKindProperties(TKindProperties& p) const { p.General.Add("Площадь", Area()); }

}  // namespace cvp
