#include "engine/elements/PLComplexChain.h"

#include <GL/gl.h>

#include "engine/elements/KindProperties.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLHandle.h"
#include "engine/foundation/StreamUtils.h"
#include "platform/gl/GLApi.h"

namespace cvp {

TPLComplexChain::TPLComplexChain() {
    FElementHeader.ElementType = etComplexChain;
    FIs2DElement = true;
    SetGeometry(TP_ComplexLinearGeometry::Chain());
}

bool TPLComplexChain::AddContour(std::vector<std::unique_ptr<TPLElement>>& contour) {
    if (contour.empty()) return false;
    TContour curves;
    for (auto& e : contour)
        if (auto* l = dynamic_cast<TPLinearElement*>(e.get()))
            if (l->LinearGeometry()) curves.push_back(l->LinearGeometry());
    if (curves.empty() || !ComplexGeometry()->AddContour(std::move(curves), false)) return false;
    for (auto& e : contour) {
        e->SetDisplayHeader(FDisplayHeader);
        AddSubElement(std::move(e), true);
    }
    contour.clear();
    OnChange(nullptr);
    return true;
}

int TPLComplexChain::GetSize(int version) const {
    return TPLComplexElement::GetSize(version) + (HasCorners(version) ? 4 + 37 * VENumber() : 0);
}

int TPLComplexChain::WriteToStream(TStream& Stream, int version) {
    const std::int64_t start = Stream.Position();
    int n = TPLComplexElement::WriteToStream(Stream, version);
    if (HasCorners(version)) {
        WriteValue<std::int32_t>(Stream, VENumber());
        for (const auto& v : FVertexElements) {
            WriteValue<std::int32_t>(Stream, v->FIndex);
            WriteValue(Stream, v->FParam);
            WriteVector3D(v->FVertex, Stream);
            WriteValue<std::uint8_t>(Stream, v->FIsRounded ? 1 : 0);
        }
        n += 4 + 37 * VENumber();
    }
    return FinishWrite(Stream, start, n, version);
}

int TPLComplexChain::ReadFromStream(TStream& Stream, int version) {
    TPLComplexElement::ReadFromStream(Stream, version);
    FVertexElements.clear();
    if (HasCorners(version)) {
        NeedInRecord(Stream, 4, "the corner count");
        const std::int64_t count = ReadValue<std::int32_t>(Stream);
        CheckReadCount(Stream, count, 37, "corners");
        for (std::int64_t i = 0; i < count; ++i) {
            auto v = std::make_unique<TPVertexElement>();
            v->FIndex = ReadValue<std::int32_t>(Stream);
            v->FParam = ReadValue<double>(Stream);
            ReadVector3D(v->FVertex, Stream);
            v->FIsRounded = ReadValue<std::uint8_t>(Stream) != 0;
            FVertexElements.push_back(std::move(v));
        }
    }
    return FinishRead(Stream);
}

std::unique_ptr<TPLElement> TPLComplexChain::CopyElement() const {
    std::unique_ptr<TPLElement> copy = TPLComplexElement::CopyElement();
    auto* c = dynamic_cast<TPLComplexChain*>(copy.get());
    if (!c) return copy;
    TContour curves;
    for (int i = 0; i < c->Count(); ++i)
        if (auto* g = dynamic_cast<TP_LinearGeometry*>(c->GetSubElement(i)->Geometry())) curves.push_back(g);
    if (!curves.empty()) c->ComplexGeometry()->AddContour(std::move(curves), false);
    c->FElementHeader.Range = FElementHeader.Range;
    return copy;
}

void TPLComplexChain::GenerateGraphics() {
    if (!ComplexGeometry()->Contours().empty()) return;
    // The parts' curves as one contour, made at its size.
    TContour contour;
    contour.reserve(FElements.size());
    for (auto& e : FElements)
        if (auto* g = dynamic_cast<TP_LinearGeometry*>(e->Geometry())) contour.push_back(g);
    if (!contour.empty()) ComplexGeometry()->AppendContour(std::move(contour));
    ComplexGeometry()->Rebuild();
    BindCorners();
}

void TPLComplexChain::GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) {
    int k = 0;
    for (int i = 0; i < Count(); ++i) {
        TPLElement* e = GetSubElement(i);
        if (auto* c = dynamic_cast<TPLCurve*>(e)) {
            const bool first = i == 0 || (dynamic_cast<TP_LinearGeometry*>(GetSubElement(i - 1)->Geometry()) &&
                                          static_cast<TP_LinearGeometry*>(GetSubElement(i - 1)->Geometry())->Curved());
            auto grip = [&](THandleType t, THandleShape s, const std::string& name, const TVector3D& p, int index) {
                hl.push_back(std::make_unique<TPLHandle>(t, s, name, "", p, p, XAxis3D, YAxis3D, ZAxis3D, c, index));
            };
            if (first)
                grip(htVertex, hsSquare2D, "Вершина " + std::to_string(k++), c->StartPoint(), 5);
            else if (i == Count() - 1)
                grip(htVertex, hsSquare2D, "Вершина " + std::to_string(k++), c->EndPoint(), 6);
            grip(htCenter, hsRhomb2D, "Сегмент " + std::to_string(i), c->Conic()->PointAtParameter(0.5), 7);
            continue;
        }
        auto* g = dynamic_cast<TP_LinearGeometry*>(e->Geometry());
        if (!g) continue;
        PartHandles(e, k, 0, false, hl);
        k += static_cast<std::uint16_t>(g->GetVertices().size());
    }
}

void TPLComplexChain::DrawChain(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility,
                                bool dynLOD) {
    if (!PrepareDraw(rs, VO, isSelected, rs.SelectionColor, CheckVisibility)) return;
    GLApi& gl = CurrentGL();
    const std::uint16_t style = FDisplayHeader.LineStyle;
    const bool styled = VO.ShowLineStyles && style > 0 && style < 65535;
    if (styled) {
        if (!VO.HiddenLines) gl.Enable(GL_LINE_STIPPLE);
        gl.LineStipple(2, style);
    }
    FGeometry->Draw(true, false, false, tlr, dynLOD);
    if (styled && !VO.HiddenLines) gl.Disable(GL_LINE_STIPPLE);
}

void TPLComplexChain::Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) {
    DrawChain(rs, VO, isSelected, CheckVisibility, true);
    if (FVertexElements.empty() || (FElementHeader.Aspect & rs.Aspects) == 0) return;
    GLApi& gl = CurrentGL();
    gl.Color4f(1, 1, 1, 0);
    gl.Enable(GL_LINE_STIPPLE);
    gl.LineStipple(2, 0xEEEE);
    for (const auto& v : FVertexElements) {
        if (!v->FDrawTangents || !v->FElement) continue;
        const TVector3D a = v->FElement->StartPoint(), b = v->FElement->EndPoint();
        gl.Begin(GL_LINE_STRIP);
        gl.Vertex3d(a.x, a.y, a.z);
        gl.Vertex3d(v->FVertex.x, v->FVertex.y, v->FVertex.z);
        gl.Vertex3d(b.x, b.y, b.z);
        gl.End();
    }
    gl.Disable(GL_LINE_STIPPLE);
}

void TPLComplexChain::DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) {
    DrawChain(rs, VO, isSelected, CheckVisibility, false);
}

void TPLComplexChain::DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) {
    if (!PrepareDraw(rs, VO, Hilite, rs.HiliteColor, CheckVisibility)) return;
    FGeometry->Draw(true, false, true, tlr, true);
}

void TPLComplexChain::FillKindProperties(TKindProperties& p) const { AddLengthRow(p, ELength()); }

}  // namespace cvp
