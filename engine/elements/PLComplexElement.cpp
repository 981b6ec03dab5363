#include "engine/elements/PLComplexElement.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/StreamUtils.h"
#include "engine/foundation/VectorArithmetic.h"

namespace cvp {

TPLComplexElement::TPLComplexElement() = default;

TPLComplexElement::~TPLComplexElement() {
    // The own geometry refers to the sub-elements' geometries: it goes first.
    FGeometry.reset();
}

std::unique_ptr<TPLElement> TPLComplexElement::SetSubElement(int ind, std::unique_ptr<TPLElement> el) {
    if (ind < 0 || ind >= Count()) return el;
    if (el) el->SetOwner(this);
    std::swap(FElements[static_cast<std::size_t>(ind)], el);
    return el;
}

bool TPLComplexElement::AddSubElement(std::unique_ptr<TPLElement> element, bool recalc_range) {
    if (!element) return false;
    element->SetOwner(this);
    element->SetLevel(Level());
    TPLElement& e = *element;
    FElements.push_back(std::move(element));
    if (recalc_range) {
        FElementHeader.Range = FElements.size() == 1 ? e.Range() : Range3DUnion(FElementHeader.Range, e.Range());
        if (FOwner) FOwner->OnChange(this);
    }
    FModified = true;
    return true;
}

namespace {

void NoteLevels(TPLElement& e, std::vector<std::pair<TPLElement*, std::uint16_t>>& levels) {
    levels.emplace_back(&e, e.Level());
    if (auto* c = dynamic_cast<TPLComplexElement*>(&e))
        for (int i = 0; i < c->Count(); ++i) NoteLevels(*c->GetSubElement(i), levels);
}

}  // namespace

bool TPLComplexElement::AdoptSubElement(std::unique_ptr<TPLElement> element, bool recalc_range) {
    if (!element) return false;
    std::vector<std::pair<TPLElement*, std::uint16_t>> levels;
    NoteLevels(*element, levels);
    // A refused element may be gone.
    if (!AddSubElement(std::move(element), recalc_range)) return false;
    for (const auto& [e, level] : levels) e->TPLElement::SetLevel(level);
    return true;
}

bool TPLComplexElement::DeleteSubElement(TPLElement* elem) {
    std::unique_ptr<TPLElement> e = RemoveSubElement(elem);
    return e != nullptr;
}

std::unique_ptr<TPLElement> TPLComplexElement::RemoveSubElement(TPLElement* elem) {
    const int i = GetElementIndex(elem);
    if (i < 0) return nullptr;
    std::unique_ptr<TPLElement> e = std::move(FElements[static_cast<std::size_t>(i)]);
    FElements.erase(FElements.begin() + i);
    e->SetOwner(nullptr);
    e->SetComplexId(0);
    GenerateGraphics();
    FModified = true;
    if (FOwner) FOwner->OnChange(this);
    return e;
}

std::vector<std::unique_ptr<TPLElement>> TPLComplexElement::Clear() {
    std::vector<std::unique_ptr<TPLElement>> former = std::move(FElements);
    FElements.clear();
    for (auto& e : former) e->SetOwner(nullptr);
    TEMP_LIST.clear();
    return former;
}

void TPLComplexElement::ClearObjects() {
    FElements.clear();
    TEMP_LIST.clear();
}

void TPLComplexElement::AddSubElements(std::vector<std::unique_ptr<TPLElement>> EA) {
    for (auto& e : EA) {
        if (!e) continue;
        e->SetOwner(this);
        e->SetLevel(Level());
        FElements.push_back(std::move(e));
    }
}

TPLElement* TPLComplexElement::GetElementByID(std::int32_t id) const {
    for (const auto& e : FElements)
        if (e->ID() == id) return e.get();
    return nullptr;
}

int TPLComplexElement::GetElementIndex(const TPLElement* elem) const {
    for (std::size_t i = 0; i < FElements.size(); ++i)
        if (FElements[i].get() == elem) return static_cast<int>(i);
    return -1;
}

TElements TPLComplexElement::GetElements() const {
    TElements list;
    for (const auto& e : FElements) list.Add(e.get());
    return list;
}

void TPLComplexElement::UpdateTempList() {
    TEMP_LIST.clear();
    for (const auto& e : FElements)
        if (!e->Deleted()) TEMP_LIST.push_back(e->ID());
}

int TPLComplexElement::StoredCount() const {
    if (FElements.empty()) return static_cast<int>(TEMP_LIST.size());
    return static_cast<int>(
        std::count_if(FElements.begin(), FElements.end(), [](const auto& e) { return !e->Deleted(); }));
}

bool TPLComplexElement::IsInvalid() const { return FElements.empty(); }

double TPLComplexElement::Area() const {
    double a = 0;
    for (const auto& e : FElements) a += e->Area();
    return a;
}

// --- display attributes ---------------------------------------------------------------

void TPLComplexElement::SetColor(std::uint8_t v) {
    TPLElement::SetColor(v);
    for (auto& e : FElements) e->SetColor(v);
}

void TPLComplexElement::SetColorValue(const TVector4F& v) {
    if (Vec4FEqualTol(FColor, v, LengthTolerance)) return;
    FColor = v;
    for (auto& e : FElements) e->SetColorValue(v);
}

void TPLComplexElement::SetAlphaValue(float a) {
    TPLElement::SetAlphaValue(a);
    for (auto& e : FElements) e->SetAlphaValue(a);
}

void TPLComplexElement::SetLineWidth(std::uint8_t w) {
    TPLElement::SetLineWidth(w);
    for (auto& e : FElements) e->SetLineWidth(w);
}

void TPLComplexElement::SetLineStyle(std::uint16_t s) {
    TPLElement::SetLineStyle(s);
    for (auto& e : FElements) e->SetLineStyle(s);
}

void TPLComplexElement::SetLevel(std::uint16_t l) {
    TPLElement::SetLevel(l);
    for (auto& e : FElements) e->SetLevel(l);
}

void TPLComplexElement::SetDisplayHeader(const TPLDisplayHeader& h) {
    TPLElement::SetDisplayHeader(h);
    for (auto& e : FElements) e->SetDisplayHeader(h);
    SetIsModified(true);
}

void TPLComplexElement::SetAspect(std::uint16_t v) {
    TPLElement::SetAspect(v);
    for (auto& e : FElements) e->SetAspect(v);
}

void TPLComplexElement::UpdateColor() {
    TPLElement::UpdateColor();
    for (auto& e : FElements) e->UpdateColor();
}

void TPLComplexElement::SetGraphicAttributes(const TAppGraphicAttributes& ga) {
    for (auto& e : FElements) e->SetGraphicAttributes(ga);
}

void TPLComplexElement::SetStyles(TElementStyles* sman) {
    TPLElement::SetStyles(sman);
    for (auto& e : FElements) e->SetStyles(sman);
}

// --- change and ranges ----------------------------------------------------------------

void TPLComplexElement::RefreshRangeFromParts() {
    if (FGeometry) {
        FElementHeader.Range = FGeometry->GetRange();
        return;
    }
    bool first = true;
    for (const auto& e : FElements) {
        FElementHeader.Range = first ? e->Range() : Range3DUnion(FElementHeader.Range, e->Range());
        first = false;
    }
}

void TPLComplexElement::OnChange(TPLElement* Sender) {
    RefreshRangeFromParts();
    FModified = true;
    if (Sender && FOwner) FOwner->OnChange(this);
}

void TPLComplexElement::RefreshTreeRanges(TPLElement& e) {
    if (auto* c = dynamic_cast<TPLComplexElement*>(&e)) {
        for (auto& s : c->FElements) RefreshTreeRanges(*s);
        c->RefreshRangeFromParts();
    } else if (e.Geometry()) {
        e.ElementHeaderRef().Range = e.Geometry()->GetRange();
    }
    e.SetIsModified(true);
}

// --- records --------------------------------------------------------------------------

int TPLComplexElement::ComplexPartSize(int version) const { return (version == 1 ? 4 : 2) + 4 * StoredCount(); }

int TPLComplexElement::GetSize(int version) const { return TPLElement::GetSize(version) + ComplexPartSize(version); }

int TPLComplexElement::WriteComplexPart(TStream& Stream, int version) {
    if (!FElements.empty()) UpdateTempList();
    const auto n = static_cast<std::int64_t>(TEMP_LIST.size());
    if (version == 1)
        WriteValue<std::int32_t>(Stream, static_cast<std::int32_t>(n));
    else
        WriteValue<std::uint16_t>(Stream, static_cast<std::uint16_t>(n));
    for (std::int32_t id : TEMP_LIST) WriteValue<std::int32_t>(Stream, id);
    return (version == 1 ? 4 : 2) + static_cast<int>(4 * n);
}

int TPLComplexElement::WriteToStream(TStream& Stream, int version) {
    if (version != 1) CheckStoredCount(StoredCount(), 65535, "sub-elements");
    int n = TPLElement::WriteToStream(Stream, version);
    return n + WriteComplexPart(Stream, version);
}

int TPLComplexElement::ReadFromStream(TStream& Stream, int version) {
    int n = TPLElement::ReadFromStream(Stream, version);
    std::int64_t count = 0;
    if (version == 1) {
        NeedInRecord(Stream, 4, "the sub-element count");
        count = ReadValue<std::int32_t>(Stream);
        n += 4;
    } else {
        NeedInRecord(Stream, 2, "the sub-element count");
        count = ReadValue<std::uint16_t>(Stream);
        n += 2;
    }
    CheckReadCount(Stream, count, 4, "sub-element IDs");
    TEMP_LIST.resize(static_cast<std::size_t>(count));
    for (std::int32_t& id : TEMP_LIST) id = ReadValue<std::int32_t>(Stream);
    return n + static_cast<int>(4 * count);
}

// --- copies ---------------------------------------------------------------------------

std::unique_ptr<TPLElement> TPLComplexElement::CopyElement() const {
    std::unique_ptr<TPLElement> copy = BaseCopy();
    auto* c = dynamic_cast<TPLComplexElement*>(copy.get());
    if (!c) return copy;
    for (const auto& e : FElements) c->AddSubElement(e->CopyElement(), false);
    return copy;
}

std::unique_ptr<TPLElement> TPLComplexElement::CopyElement2() const {
    std::unique_ptr<TPLElement> copy = BaseCopy();
    auto* c = dynamic_cast<TPLComplexElement*>(copy.get());
    if (!c) return copy;
    for (const auto& e : FElements) c->AddSubElement(e->CopyElement2(), true);
    return copy;
}

// --- measures -------------------------------------------------------------------------

bool TPLComplexElement::IsPointInside(const TVector3D& p) const {
    if (!PointInRange3D(p, FElementHeader.Range, CoarseTolerance)) return false;
    return std::any_of(FElements.begin(), FElements.end(), [&](const auto& e) { return e->IsPointInside(p); });
}

bool TPLComplexElement::CalcElementRange(const TMatrix4x4D& tm, std::uint16_t aspects, TRange3D& rng) const {
    if (!FVisible) return false;
    bool any = false;
    for (const auto& e : FElements) {
        TRange3D r;
        if (!e->CalcElementRange(tm, aspects, r)) continue;
        rng = any ? Range3DUnion(rng, r) : r;
        any = true;
    }
    return any;
}

void TPLComplexElement::GatherRanges(std::uint16_t el_aspect, bool sum_rng, bool volume, TRange3D& acc, bool& have,
                                     double& total) const {
    for (const auto& e : FElements) {
        auto* cell = dynamic_cast<const TPLComplexElement*>(e.get());
        if (cell && cell->IsCellForMeasures()) {
            TRange3D inner;
            bool innerHave = false;
            cell->GatherRanges(el_aspect, sum_rng, volume, inner, innerHave, total);
            if (sum_rng && innerHave) {
                cell->CellRangeToOwner(inner);
                acc = have ? Range3DUnion(acc, inner) : inner;
                have = true;
            }
            continue;
        }
        if (!e->IsVisible() || e->Aspect() != el_aspect) continue;
        if (sum_rng) {
            acc = have ? Range3DUnion(acc, e->Range()) : e->Range();
            have = true;
        } else {
            total += volume ? Range3DVolume(e->Range()) : Range3DSurfaceArea(e->Range());
        }
    }
}

double TPLComplexElement::CalcArea(std::uint16_t el_aspect, bool only_lateral, bool rng_area, bool sum_rng) const {
    if (!FVisible) return 0;
    if (!rng_area) {
        double a = 0;
        for (const auto& e : FElements) a += e->CalcArea(el_aspect, only_lateral, false, sum_rng);
        return a;
    }
    TRange3D acc;
    bool have = false;
    double total = 0;
    GatherRanges(el_aspect, sum_rng, false, acc, have, total);
    if (sum_rng) return have ? Range3DSurfaceArea(acc) : 0;
    return total;
}

double TPLComplexElement::CalcVolume(std::uint16_t el_aspect, double shell_thickness, bool only_lateral,
                                     bool rng_volume, bool sum_rng) const {
    if (!FVisible) return 0;
    if (!rng_volume) {
        double v = 0;
        for (const auto& e : FElements) v += e->CalcVolume(el_aspect, shell_thickness, only_lateral, false, sum_rng);
        return v;
    }
    TRange3D acc;
    bool have = false;
    double total = 0;
    GatherRanges(el_aspect, sum_rng, true, acc, have, total);
    if (sum_rng) return have ? Range3DVolume(acc) : 0;
    return total;
}

void TPLComplexElement::ClearAllID() {
    for (auto& e : FElements) e->ClearAllID();
    FElementHeader.ID = 0;
}

void TPLComplexElement::ClearGeometry() {
    for (auto& e : FElements) e->ClearGeometry();
}

void TPLComplexElement::PrepareRenderMesh(TVOManager& rdm) {
    if (FGeometry) {
        TPLElement::PrepareRenderMesh(rdm);
        return;
    }
    for (auto& e : FElements) e->PrepareRenderMesh(rdm);
}

// --- transforms -----------------------------------------------------------------------

namespace {

void MoveTreeRanges(TPLComplexElement& c, const TVector3D& v) {
    for (int i = 0; i < c.Count(); ++i) {
        TPLElement* e = c.GetSubElement(i);
        Range3DTranslate(e->ElementHeaderRef().Range, v);
        e->SetIsModified(true);
        if (auto* sc = dynamic_cast<TPLComplexElement*>(e)) MoveTreeRanges(*sc, v);
    }
}

}  // namespace

void TPLComplexElement::Translate(const TVector3D& value, bool OwnerCall) {
    if (!OwnerCall && Vec3DLength(value) < LengthTolerance) return;
    if (FGeometry) {
        FGeometry->Translate(value, true);
        MoveTreeRanges(*this, value);
    } else {
        for (auto& e : FElements) e->Translate(value, true);
    }
    Range3DTranslate(FElementHeader.Range, value);
    FModified = true;
    if (!OwnerCall && FOwner) FOwner->OnChange(this);
}

// The range of a part moved by its owner is refreshed also when OwnerCall is set: the
// owner joins the parts' ranges and must not take stale ones.
void TPLComplexElement::Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool OwnerCall) {
    if (!OwnerCall && std::fabs(angle) < LengthTolerance) return;
    const TMatrix4x4D m = MatRotationAtPoint(Vec3FNormalize(axe), point, angle);
    if (FGeometry) {
        FGeometry->Transform(m);
        RefreshTreeRanges(*this);
    } else {
        for (auto& e : FElements) e->Transform(m, true);
    }
    OnChange(nullptr);
}

void TPLComplexElement::Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool OwnerCall) {
    if (!OwnerCall && std::fabs(x_scale - 1) < LengthTolerance && std::fabs(y_scale - 1) < LengthTolerance &&
        std::fabs(z_scale - 1) < LengthTolerance)
        return;
    if (FGeometry) {
        FGeometry->Scale(x_scale, y_scale, z_scale, point);
        RefreshTreeRanges(*this);
    } else {
        for (auto& e : FElements) e->Scale(x_scale, y_scale, z_scale, point, true);
    }
    OnChange(nullptr);
}

void TPLComplexElement::ScaleUniform(double value, const TVector3D& point, bool OwnerCall) {
    if (!OwnerCall && std::fabs(value - 1) < LengthTolerance) return;
    if (FGeometry) {
        FGeometry->Scale(value, value, value, point);
        RefreshTreeRanges(*this);
    } else {
        for (auto& e : FElements) e->ScaleUniform(value, point, true);
    }
    OnChange(nullptr);
}

void TPLComplexElement::Mirror(const TVector3D& point, const TVector3D& direction, bool /*OwnerCall*/) {
    if (FGeometry) {
        FGeometry->Mirror(point, direction);
        RefreshTreeRanges(*this);
    } else {
        for (auto& e : FElements) e->Mirror(point, direction, true);
    }
    OnChange(nullptr);
}

void TPLComplexElement::Transform(const TMatrix4x4D& mat, bool /*OwnerCall*/) {
    if (FGeometry) {
        FGeometry->Transform(mat);
        RefreshTreeRanges(*this);
    } else {
        for (auto& e : FElements) e->Transform(mat, true);
    }
    OnChange(nullptr);
}

}  // namespace cvp
