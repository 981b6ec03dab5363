#include "engine/elements/PComplexLinearElement.h"

#include <algorithm>

#include "engine/elements/PLCurve.h"
#include "engine/elements/PLHandle.h"
#include "engine/elements/PLLine.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "infrastructure/CvLogs.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

// The direction in which a part leaves the vertex v (its end when atEnd, else its start).
bool LegEnd(const TPLinearElement& e, bool atEnd, TVector3D& far) {
    auto* g = e.LinearGeometry();
    if (!g || g->Curved() || g->VertsCount() < 2) return false;
    const int n = g->VertsCount();
    far = atEnd ? g->GetVertex(n - 2) : g->GetVertex(1);
    return true;
}

}  // namespace

TPVertexElement::TPVertexElement(bool rounded, TPLinearElement* prev_elem, TPLinearElement* next_elem, double param)
    : FPrevElement(prev_elem), FNextElement(next_elem), FIsRounded(rounded) {
    if (!prev_elem || !next_elem || param < LengthTolerance) return;
    FVertex = prev_elem->EndPoint();
    FParam = param;
    TVector3D a, b;
    if (!LegEnd(*prev_elem, true, a) || !LegEnd(*next_elem, false, b)) return;
    if (rounded) {
        std::unique_ptr<TPG_ConicCurve> arc = TPG_ConicCurve::FitToCorner(FVertex, a, b, param);
        if (!arc || arc->IsInvalid()) return;
        TVector3D s = arc->GetStartPoint(), e = arc->GetEndPoint();
        if (Vec3DDistance(s, b) < Vec3DDistance(e, b)) arc->Inverse();
        s = arc->GetStartPoint();
        e = arc->GetEndPoint();
        auto c = std::make_unique<TPLCurve>();
        c->Conic()->SetData(arc->Center(), arc->Normal(), arc->X_Axe(), arc->Radius1(), arc->Radius2(),
                            arc->StartAngle(), arc->EndAngle(), false, false, true);
        c->OnChange(nullptr);
        prev_elem->SetEndPoint(c->StartPoint());
        next_elem->SetStartPoint(c->EndPoint());
        FMade = std::move(c);
    } else {
        if (Vec3DDistance(FVertex, a) < param || Vec3DDistance(FVertex, b) < param) return;
        const TVector3D p = Vec3DAdd(FVertex, Vec3DScale(Vec3DNormalize(Vector3DFromTo(FVertex, a)), param));
        const TVector3D q = Vec3DAdd(FVertex, Vec3DScale(Vec3DNormalize(Vector3DFromTo(FVertex, b)), param));
        prev_elem->SetEndPoint(p);
        next_elem->SetStartPoint(q);
        FMade = std::make_unique<TPLLine>(p, q);
    }
    FElement = FMade.get();
}

bool TPComplexLinearElement::isPlanar(TVector3F& Normal, double& D) const {
    ComplexGeometry()->GetPlane(D, Normal);
    return ComplexGeometry()->Planar();
}

void TPComplexLinearElement::AddVertexElement(std::unique_ptr<TPVertexElement> elem) {
    if (elem) FVertexElements.push_back(std::move(elem));
}

bool TPComplexLinearElement::IsVertexElement(const TPLElement* elem) const {
    return std::any_of(FVertexElements.begin(), FVertexElements.end(),
                       [&](const auto& v) { return v->FElement && v->FElement == elem; });
}

void TPComplexLinearElement::Inverse() {
    const bool temp = TEMP_LIST.size() == FElements.size();
    std::reverse(FElements.begin(), FElements.end());
    if (temp) std::reverse(TEMP_LIST.begin(), TEMP_LIST.end());
    if (FGeometry) {
        // The curve of the whole: each contour in reverse order of reversed curves.
        std::vector<TContour> contours = ComplexGeometry()->Contours();
        ComplexGeometry()->Clear();
        bool first = true;
        for (TContour& c : contours) {
            std::reverse(c.begin(), c.end());
            if (!first) ComplexGeometry()->AppendOwnedContour({});
            for (TP_LinearGeometry* g : c) {
                g->Inverse();
                ComplexGeometry()->AddGeometry(g);
            }
            first = false;
        }
        ComplexGeometry()->Rebuild();
    }
    FModified = true;
}

void TPComplexLinearElement::OnChange(TPLElement* Sender) {
    if (FGeometry) FElementHeader.Range = FGeometry->GetRange();
    FModified = true;
    if (!Sender) return;
    auto* sg = dynamic_cast<TP_LinearGeometry*>(Sender->Geometry());
    if (sg && !sg->Closed() && FGeometry) {
        TP_LinearGeometry *pe = nullptr, *ne = nullptr;
        int contour = 0;
        ComplexGeometry()->GetJoinedElements(sg, pe, ne, contour);
        auto tell = [](TP_LinearGeometry* g) {
            if (auto* e = dynamic_cast<TPLElement*>(g->Owner())) e->OnChange(nullptr);
        };
        if (pe && pe != sg && !Vec3DEqualTol(pe->GetEndPoint(), sg->GetStartPoint(), LengthTolerance)) {
            pe->SetEndPoint(sg->GetStartPoint());
            tell(pe);
        }
        if (ne && ne != sg && !Vec3DEqualTol(ne->GetStartPoint(), sg->GetEndPoint(), LengthTolerance)) {
            ne->SetStartPoint(sg->GetEndPoint());
            tell(ne);
        }
        FElementHeader.Range = FGeometry->GetRange();
    }
    if (FOwner) FOwner->OnChange(this);
}

void TPComplexLinearElement::ReplaceCurve(const TP_Geometry* old, TP_LinearGeometry* now) {
    if (!FGeometry || !old) return;
    std::vector<TContour> contours = ComplexGeometry()->Contours();
    bool found = false;
    for (TContour& c : contours) {
        for (auto it = c.begin(); it != c.end();) {
            if (*it == old) {
                found = true;
                if (now) {
                    *it++ = now;
                    continue;
                }
                it = c.erase(it);
                continue;
            }
            ++it;
        }
    }
    if (!found) return;
    // Contours are put back as they were (not through AddContour, which turns holes).
    ComplexGeometry()->Clear();
    bool first = true;
    for (const TContour& c : contours) {
        if (c.empty()) continue;
        if (!first) ComplexGeometry()->AppendOwnedContour({});
        for (TP_LinearGeometry* g : c) ComplexGeometry()->AddGeometry(g);
        first = false;
    }
    ComplexGeometry()->Rebuild();
}

std::unique_ptr<TPLElement> TPComplexLinearElement::SetSubElement(int ind, std::unique_ptr<TPLElement> el) {
    if (ind < 0 || ind >= Count()) return el;
    const TP_Geometry* old = FElements[static_cast<std::size_t>(ind)]->Geometry();
    ReplaceCurve(old, el ? dynamic_cast<TP_LinearGeometry*>(el->Geometry()) : nullptr);
    return TPLComplexElement::SetSubElement(ind, std::move(el));
}

std::unique_ptr<TPLElement> TPComplexLinearElement::RemoveSubElement(TPLElement* elem) {
    if (GetElementIndex(elem) < 0) return nullptr;
    ReplaceCurve(elem->Geometry(), nullptr);
    for (auto& v : FVertexElements)
        if (v->FElement == elem) v->FElement = nullptr;
    return TPLComplexElement::RemoveSubElement(elem);
}

std::vector<std::unique_ptr<TPLElement>> TPComplexLinearElement::Clear() {
    if (FGeometry) ComplexGeometry()->Clear();
    for (auto& v : FVertexElements) v->FElement = nullptr;
    return TPLComplexElement::Clear();
}

void TPComplexLinearElement::ClearObjects() {
    if (FGeometry) ComplexGeometry()->Clear();
    for (auto& v : FVertexElements) v->FElement = nullptr;
    TPLComplexElement::ClearObjects();
}

void TPComplexLinearElement::BindCorners() {
    for (auto& v : FVertexElements) {
        v->FElement = nullptr;
        if (v->FIndex < 0 || v->FIndex >= Count()) {
            Log::Warning("TPComplexLinearElement", "corner index " + std::to_string(v->FIndex) +
                                                       " names no part of element " + std::to_string(ID()));
            continue;
        }
        v->FElement = dynamic_cast<TPLinearElement*>(GetSubElement(v->FIndex));
    }
}

void TPComplexLinearElement::PartHandles(TPLElement* part, int firstVertex, int segmentName, bool closedSegments,
                                         std::vector<std::unique_ptr<TPLHandle>>& hl) const {
    auto* g = dynamic_cast<TP_LinearGeometry*>(part->Geometry());
    if (!g) return;
    const TVector3DArray v = g->GetVertices();
    const int n = static_cast<int>(static_cast<std::uint16_t>(v.size()));
    for (int j = 0; j < n; ++j) {
        const TVector3D& p = v[static_cast<std::size_t>(j)];
        hl.push_back(std::make_unique<TPLHandle>(htVertex, hsSquare2D, "Вершина " + std::to_string(firstVertex + j), "",
                                                 p, p, XAxis3D, YAxis3D, ZAxis3D, part, j));
        if (j == n - 1 && !(closedSegments && g->Closed())) continue;
        const TVector3D m = Vec3DMidPoint(p, v[static_cast<std::size_t>((j + 1) % n)]);
        hl.push_back(std::make_unique<TPLHandle>(htCenter, hsRhomb2D, "Сегмент " + std::to_string(segmentName + j), "",
                                                 m, m, XAxis3D, YAxis3D, ZAxis3D, part, j));
    }
}

bool TPComplexLinearElement::PrepareDraw(const TRenderSettings& rs, TViewOptions& VO, bool highlight,
                                         const TVector4F& hc, bool CheckVisibility) {
    if ((FElementHeader.Aspect & rs.Aspects) == 0 || !FGeometry) return false;
    if (CheckVisibility) {
        if (!Range3DInFrustum(FElementHeader.Range, dist, VO.Frustum)) return false;
    } else {
        dist = FDIST;
    }
    if (dist < 0) dist = 0;
    tlr = ViewTolerance(rs, VO, dist);
    const float w = LineWidthInPixels(rs, VO, FDisplayHeader.LineWidth);
    GLColor(highlight ? hc : FColor);
    CurrentGL().LineWidth(highlight ? w + 1 : w);
    return true;
}

}  // namespace cvp
