#include "engine/elements/PLComplexShape.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/elements/KindProperties.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLHandle.h"
#include "engine/foundation/StreamUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "infrastructure/CvLogs.h"
#include "platform/gl/GLApi.h"

namespace cvp {

TPLComplexShape::TPLComplexShape() {
    FElementHeader.ElementType = etComplexShape;
    FIs2DElement = true;
    SetGeometry(TP_ComplexLinearGeometry::Region());
}

TPLComplexShape::~TPLComplexShape() { FPattern.reset(); }

bool TPLComplexShape::AddContour(std::vector<std::unique_ptr<TPLElement>>& contour, bool check_joins) {
    if (contour.empty()) return false;
    TContour curves;
    TP_LinearGeometry* firstGeometry = nullptr;
    for (auto& e : contour)
        if (auto* l = dynamic_cast<TPLinearElement*>(e.get()))
            if (l->LinearGeometry()) {
                if (curves.empty()) firstGeometry = l->LinearGeometry();
                curves.push_back(l->LinearGeometry());
            }
    if (curves.empty() || !ComplexGeometry()->AddContour(std::move(curves), check_joins)) return false;
    const bool inOrder = ComplexGeometry()->Contours().back().front() == firstGeometry;
    auto add = [&](std::unique_ptr<TPLElement>& e) {
        e->SetDisplayHeader(FDisplayHeader);
        AddSubElement(std::move(e), true);
    };
    if (inOrder)
        for (auto& e : contour) add(e);
    else
        for (auto it = contour.rbegin(); it != contour.rend(); ++it) add(*it);
    contour.clear();
    OnChange(nullptr);
    return true;
}

bool TPLComplexShape::AttachPattern(std::unique_ptr<TPG_HatchObject> pattern, bool inv_norm) {
    if (!pattern) return false;
    FPattern = std::move(pattern);
    FHasPattern = true;
    FPattern->SetOwner(this);
    FPattern->Attach(ComplexGeometry(), inv_norm, true);
    return true;
}

void TPLComplexShape::SetFill(TFillType value) {
    if (value == FFill) return;
    FFill = value;
    ComplexGeometry()->SetFill(value != TFillType::None);
    FModified = true;
}

void TPLComplexShape::SetFillColor(std::uint8_t value) {
    if (value == FFillColor) return;
    FFillColor = value;
    FModified = true;
}

void TPLComplexShape::SetFillColorValue(const TVector4F& value) {
    if (!Vec4FEqualTol(FillCol, value, LengthTolerance)) FillCol = value;
}

// --- record ---------------------------------------------------------------------------

std::vector<std::uint16_t> TPLComplexShape::StoredEnds() const {
    const auto& contours = ComplexGeometry()->Contours();
    if (contours.empty()) return c_ends;
    std::vector<std::uint16_t> ends;
    int running = 0;
    for (const TContour& c : contours) {
        int kept = 0;
        for (TP_LinearGeometry* g : c) {
            auto* e = dynamic_cast<TPLElement*>(g->Owner());
            if (!e || !e->Deleted()) ++kept;
        }
        if (kept == 0) continue;
        running += kept;
        ends.push_back(static_cast<std::uint16_t>(running - 1));
    }
    return ends;
}

int TPLComplexShape::GetSize(int version) const {
    const int C = static_cast<int>(StoredEnds().size());
    if (!IsCurrent(version)) return TPLComplexElement::GetSize(version) + 24 + 2 * C;
    return TPLComplexElement::GetSize(version) + 25 + 2 * C +
           (FHasPattern && FPattern ? FPattern->GetSize(version) : 0);
}

int TPLComplexShape::WriteToStream(TStream& Stream, int version) {
    const std::vector<std::uint16_t> ends = StoredEnds();
    CheckStoredCount(static_cast<std::int64_t>(ends.size()), 65535, "contours");
    const std::int64_t start = Stream.Position();
    int n = TPLComplexElement::WriteToStream(Stream, version);
    double D = 0;
    TVector3F N;
    ComplexGeometry()->GetPlane(D, N);
    // A plane the parts do not define (not finite) is written as none, which reads back.
    if (!std::isfinite(D) || !std::isfinite(N.x) || !std::isfinite(N.y) || !std::isfinite(N.z)) {
        N = {};
        D = 0;
    }
    n += WriteVector3F(N, Stream);
    WriteValue(Stream, D);
    WriteValue(Stream, static_cast<std::uint8_t>(FFill));
    WriteValue(Stream, FFillColor);
    n += 10;
    const bool pattern = IsCurrent(version) && FHasPattern && FPattern;
    if (IsCurrent(version)) {
        WriteValue<std::uint8_t>(Stream, pattern ? 1 : 0);
        ++n;
    }
    WriteValue(Stream, static_cast<std::uint16_t>(ends.size()));
    for (std::uint16_t e : ends) WriteValue(Stream, e);
    n += 2 + 2 * static_cast<int>(ends.size());
    if (pattern) n += FPattern->WriteToStream(Stream, version);
    return FinishWrite(Stream, start, n, version);
}

int TPLComplexShape::ReadFromStream(TStream& Stream, int version) {
    TPLComplexElement::ReadFromStream(Stream, version);
    NeedInRecord(Stream, IsCurrent(version) ? 25 : 24, "the region's plane and fill");
    TVector3F N;
    ReadVector3F(N, Stream);
    const double D = ReadValue<double>(Stream);
    CheckFinite(Stream, {N.x, N.y, N.z, D});
    FFill = static_cast<TFillType>(ReadValue<std::uint8_t>(Stream));
    FFillColor = ReadValue<std::uint8_t>(Stream);
    FHasPattern = IsCurrent(version) && ReadValue<std::uint8_t>(Stream) != 0;
    const std::int64_t C = ReadValue<std::uint16_t>(Stream);
    CheckReadCount(Stream, C, 2, "contour ends");
    c_ends.resize(static_cast<std::size_t>(C));
    for (std::uint16_t& e : c_ends) e = ReadValue<std::uint16_t>(Stream);
    FPattern.reset();
    if (FHasPattern) {
        auto p = std::make_unique<TPG_HatchObject>();
        const std::int64_t at = Stream.Position();
        if (p->ReadFromStream(Stream, version) == 0 || Stream.Position() > RecordEnd()) {
            Stream.SetPosition(at);
            RecordError(Stream, "its hatch pattern does not fit the record");
        }
        p->SetOwner(this);
        FPattern = std::move(p);
    }
    const int n = FinishRead(Stream);
    ComplexGeometry()->SetData(N, D, true, FFill != TFillType::None, false);
    return n;
}

void TPLComplexShape::GenerateGraphics() {
    if (c_ends.empty()) return;
    ComplexGeometry()->Clear();
    int running = 0;
    bool first = true;
    for (std::uint16_t e : c_ends) {
        if (e < running || e >= Count()) {
            Log::Warning("TPLComplexShape", "contour end " + std::to_string(e) + " of region " + std::to_string(ID()) +
                                                " does not follow its parts (" + std::to_string(Count()) + ")");
            break;
        }
        // The contours are put back as stored (AddContour would turn the holes once more).
        if (!first) ComplexGeometry()->AppendOwnedContour({});
        for (; running <= e; ++running)
            if (auto* g = dynamic_cast<TP_LinearGeometry*>(GetSubElement(running)->Geometry()))
                ComplexGeometry()->AddGeometry(g);
        first = false;
    }
    ComplexGeometry()->Rebuild();
    BindCorners();
    c_ends.clear();
    if (FPattern) FPattern->Attach(ComplexGeometry(), false, false);
}

// --- copies ---------------------------------------------------------------------------

std::unique_ptr<TPLElement> TPLComplexShape::CopyElement() const {
    std::unique_ptr<TPLElement> copy = TPLComplexElement::CopyElement();
    auto* s = dynamic_cast<TPLComplexShape*>(copy.get());
    if (!s) return copy;
    s->FFill = FFill;
    s->FFillColor = FFillColor;
    int k = 0;
    bool first = true;
    for (const TContour& c : ComplexGeometry()->Contours()) {
        if (!first) s->ComplexGeometry()->AppendOwnedContour({});
        for (std::size_t i = 0; i < c.size() && k < s->Count(); ++i, ++k)
            if (auto* g = dynamic_cast<TP_LinearGeometry*>(s->GetSubElement(k)->Geometry()))
                s->ComplexGeometry()->AddGeometry(g);
        first = false;
    }
    double D = 0;
    TVector3F N;
    ComplexGeometry()->GetPlane(D, N);
    s->ComplexGeometry()->SetData(N, D, true, true, false);
    s->ComplexGeometry()->SetFill(FFill != TFillType::None);
    s->FElementHeader.Range = FElementHeader.Range;
    if (FPattern) {
        std::unique_ptr<TP_Geometry> g = FPattern->Clone();
        s->FPattern.reset(static_cast<TPG_HatchObject*>(g.release()));
        s->FHasPattern = true;
        s->FPattern->SetOwner(s);
        s->FPattern->Attach(s->ComplexGeometry(), false, true);
    }
    return copy;
}

std::unique_ptr<TPLElement> TPLComplexShape::CopyElement2() const {
    std::unique_ptr<TPLElement> copy = TPLComplexElement::CopyElement2();
    auto* s = dynamic_cast<TPLComplexShape*>(copy.get());
    if (!s) return copy;
    s->FFill = FFill;
    s->FFillColor = FFillColor;
    for (int k = 0; k < s->Count(); ++k)
        if (auto* g = dynamic_cast<TP_LinearGeometry*>(s->GetSubElement(k)->Geometry()))
            s->ComplexGeometry()->AddGeometry(g);
    double D = 0;
    TVector3F N;
    ComplexGeometry()->GetPlane(D, N);
    s->ComplexGeometry()->SetData(N, D, true, FFill != TFillType::None, false);
    s->FElementHeader.Range = FElementHeader.Range;
    return copy;
}

// --- grips ----------------------------------------------------------------------------

void TPLComplexShape::GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) {
    int k = 0;
    for (const TContour& c : ComplexGeometry()->Contours()) {
        int v = 0;
        for (std::size_t p = 0; p < c.size(); ++p, ++k) {
            if (k >= Count()) return;
            TPLElement* e = GetSubElement(k);
            if (auto* curve = dynamic_cast<TPLCurve*>(e)) {
                if (p == 0 && curve->Conic()->Curved()) {
                    const TVector3D s = curve->StartPoint(), m = curve->Conic()->PointAtParameter(0.5);
                    hl.push_back(std::make_unique<TPLHandle>(htVertex, hsSquare2D, "Вершина " + std::to_string(v), "",
                                                             s, s, XAxis3D, YAxis3D, ZAxis3D, curve, 5));
                    hl.push_back(std::make_unique<TPLHandle>(htCenter, hsRhomb2D, "Сегмент " + std::to_string(p), "", m,
                                                             m, XAxis3D, YAxis3D, ZAxis3D, curve, 7));
                    ++v;
                }
                continue;
            }
            auto* g = dynamic_cast<TP_LinearGeometry*>(e->Geometry());
            if (!g) continue;
            PartHandles(e, v, v, true, hl);
            v += static_cast<std::uint16_t>(g->GetVertices().size());
        }
    }
}

// --- transforms -----------------------------------------------------------------------

void TPLComplexShape::Translate(const TVector3D& value, bool OwnerCall) {
    TPComplexLinearElement::Translate(value, OwnerCall);
    if (FPattern) FPattern->Translate(value, false);
}

void TPLComplexShape::Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool OwnerCall) {
    TPComplexLinearElement::Rotate(angle, axe, point, OwnerCall);
    if (FPattern) FPattern->Rotate(angle, axe, point, false);
}

void TPLComplexShape::Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool OwnerCall) {
    TPComplexLinearElement::Scale(x_scale, y_scale, z_scale, point, OwnerCall);
    if (FPattern) FPattern->Scale(x_scale, y_scale, z_scale, point);
}

void TPLComplexShape::ScaleUniform(double value, const TVector3D& point, bool OwnerCall) {
    TPComplexLinearElement::ScaleUniform(value, point, OwnerCall);
    if (FPattern) FPattern->ScaleUniform(value, point);
}

void TPLComplexShape::Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) {
    TPComplexLinearElement::Mirror(point, direction, OwnerCall);
    if (FPattern) FPattern->Mirror(point, direction);
}

void TPLComplexShape::Transform(const TMatrix4x4D& mat, bool OwnerCall) {
    TPComplexLinearElement::Transform(mat, OwnerCall);
    if (FPattern) FPattern->Transform(mat);
}

// --- colours --------------------------------------------------------------------------

void TPLComplexShape::UpdateColor() {
    if (FSM) FillCol = FSM->ColorOf(FFillColor);
    if (FSM && FPattern) FPattern->PatColor = FSM->ColorOf(FPattern->PatternColor());
    TPComplexLinearElement::UpdateColor();
}

void TPLComplexShape::SetGraphicAttributes(const TAppGraphicAttributes& ga) {
    const float alpha = 1.0f - ga.Transparency;
    if (FDisplayHeader.LineWidth != ga.LineWidth || FDisplayHeader.LineStyle != ga.LineStyle ||
        std::fabs(static_cast<double>(FDisplayHeader.AlphaValue) - alpha) > LengthTolerance ||
        FDisplayHeader.Color != ga.Color || FElementHeader.Level != ga.Level || FFill != ga.FillType ||
        FFillColor != ga.FillColor)
        FModified = true;
    FDisplayHeader.LineWidth = std::clamp<std::uint8_t>(ga.LineWidth, 1, 16);
    FDisplayHeader.LineStyle = ga.LineStyle;
    FDisplayHeader.AlphaValue = alpha;
    FDisplayHeader.Color = ga.Color;
    FElementHeader.Level = ga.Level;
    FColor = ga.ColorValue;
    FFill = ga.FillType;
    FFillColor = ga.FillColor;
    FillCol = ga.FillColorValue;
    for (auto& e : FElements) {
        e->SetColor(FDisplayHeader.Color);
        e->SetLineWidth(FDisplayHeader.LineWidth);
        e->SetLineStyle(FDisplayHeader.LineStyle);
        e->SetLevel(FElementHeader.Level);
    }
}

void TPLComplexShape::SetStyles(TElementStyles* sman) {
    TPComplexLinearElement::SetStyles(sman);
    if (!FSM) return;
    FillCol = FSM->ColorOf(FFillColor);
    if (FPattern) FPattern->PatColor = FSM->ColorOf(FPattern->PatternColor());
}

// --- drawing --------------------------------------------------------------------------

void TPLComplexShape::DrawShape(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility,
                                bool dynLOD) {
    if (!PrepareDraw(rs, VO, isSelected, rs.SelectionColor, CheckVisibility)) return;
    GLApi& gl = CurrentGL();
    if (!(FPattern && FPattern->AssociativeBoundary())) {
        const std::uint16_t style = FDisplayHeader.LineStyle;
        const bool styled = VO.ShowLineStyles && style > 0 && style < 65535;
        if (styled) {
            if (!VO.HiddenLines) gl.Enable(GL_LINE_STIPPLE);
            gl.LineStipple(2, style);
        }
        if (VO.Fill && FFill == TFillType::Opaque) {
            FGeometry->Draw(!VO.Mode, true, false, tlr, dynLOD);
        } else if (VO.Fill && FFill == TFillType::Outline) {
            gl.Enable(GL_POLYGON_OFFSET_FILL);
            gl.PolygonOffset(1.0f, 1.0f);
            GLColor(isSelected ? rs.SelectionColor : FillCol);
            FGeometry->Draw(!VO.Mode, true, false, tlr, dynLOD);
            if (!isSelected) GLColor(FColor);
            gl.Disable(GL_POLYGON_OFFSET_FILL);
            FGeometry->Draw(false, false, false, tlr, dynLOD);
        } else {
            FGeometry->Draw(false, false, false, tlr, dynLOD);
        }
        if (styled && !VO.HiddenLines) gl.Disable(GL_LINE_STIPPLE);
    }
    if (FPattern) {
        GLColor(isSelected ? rs.SelectionColor : FPattern->PatColor);
        gl.LineWidth(LineWidthInPixels(rs, VO, FPattern->LineWidth()));
        FPattern->Draw(false, false, false, tlr, dynLOD);
    }
}

void TPLComplexShape::Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) {
    DrawShape(rs, VO, isSelected, CheckVisibility, true);
}

void TPLComplexShape::DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) {
    DrawShape(rs, VO, isSelected, CheckVisibility, false);
}

void TPLComplexShape::DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) {
    if (!PrepareDraw(rs, VO, Hilite, rs.HiliteColor, CheckVisibility)) return;
    if (!(FPattern && FPattern->AssociativeBoundary())) FGeometry->Draw(false, false, true, tlr, true);
    if (FPattern) FPattern->Draw(false, false, true, tlr, true);
}

void TPLComplexShape::FillKindProperties(TKindProperties& p) const {
    p.General.Add("Площадь", Area());
    AddFillRows(p, Fill(), FillColor());
    AddLengthRow(p, ELength());
}

}  // namespace cvp
