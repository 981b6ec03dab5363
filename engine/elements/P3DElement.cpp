/*
 * Gives solid elements their shared behaviour by forwarding to a TP_3DGeometry: TP3DElement for
 * plain solids, TP3DComplexElement for solids built on one profile sub-element. A complex solid
 * needs its geometry before its profile, because AddSubElement binds the profile's curve to that
 * geometry. Later changes of the profile arrive in OnChange, which rebuilds the geometry,
 * refreshes the range and tells the owner. The Put and Take helpers near the end write and read
 * single record fields, and each pair must keep the same width and order.
 */
#include "engine/elements/P3DElement.h"

#include <cmath>

#include "engine/elements/KindProperties.h"
#include "engine/elements/PComplexLinearElement.h"
#include "engine/elements/PLComplexShape.h"
#include "engine/elements/PLinearElement.h"
#include "engine/foundation/StreamUtils.h"
#include "engine/foundation/VectorArithmetic.h"

namespace cvp {

// --- TP3DElement ----------------------------------------------------------------------

TP3DElement::TP3DElement() = default;
TP3DElement::~TP3DElement() = default;

// Without a geometry the getters answer a default vector or false, and the placement setters below
// do nothing.
TVector3D TP3DElement::Origin() const { return Solid3D() ? Solid3D()->Origin() : TVector3D{}; }
TVector3D TP3DElement::Center() const { return Solid3D() ? Solid3D()->Center() : TVector3D{}; }
TVector3F TP3DElement::X_Axe() const { return Solid3D() ? Solid3D()->X_Axe() : TVector3F{}; }
TVector3F TP3DElement::Y_Axe() const { return Solid3D() ? Solid3D()->Y_Axe() : TVector3F{}; }
TVector3F TP3DElement::Z_Axe() const { return Solid3D() ? Solid3D()->Z_Axe() : TVector3F{}; }
bool TP3DElement::Solid() const { return Solid3D() && Solid3D()->Solid(); }

void TP3DElement::SetOrigin(const TVector3D& Value) {
    if (!Solid3D()) return;
    Solid3D()->SetOrigin(Value);
    OnChange(this);
}

// An equal value leaves FModified alone. A real change sets only that flag; OnChange is not called
// from here.
void TP3DElement::SetSolid(bool Value) {
    if (!Solid3D() || Solid3D()->Solid() == Value) return;
    Solid3D()->SetSolid(Value);
    FModified = true;
}

void TP3DElement::OrientZAxe(const TVector3F& axe) {
    if (!Solid3D()) return;
    Solid3D()->OrientZAxe(axe);
    OnChange(this);
}

void TP3DElement::SetAxes(const TVector3F& x, const TVector3F& y, const TVector3F& z) {
    if (!Solid3D()) return;
    Solid3D()->SetAxes(x, y, z);
    OnChange(this);
}

// Angles come in degrees, so 90 is passed on as about 1.5708. The turns run about X, then Y, then
// Z; rotations about different axes do not commute, so another order would give another placement.
// OnChange runs once, after the last step.
void TP3DElement::SetTransform(double ox, double oy, double oz, double ax, double ay, double az) {
    TPLElement::SetTransform(ox, oy, oz, ax, ay, az);
    TP_3DGeometry* g = Solid3D();
    if (!g) return;
    g->Rotate(DegToRad(ax), XAxis3F, g->Origin(), false);
    g->Rotate(DegToRad(ay), YAxis3F, g->Origin(), false);
    g->Rotate(DegToRad(az), ZAxis3F, g->Origin(), false);
    g->Translate({ox, oy, oz}, false);
    OnChange(this);
}

// Adds the origin that the geometry's callback supplies: (1, 2, 3) with origin (10, 0, 0) gives
// (11, 2, 3). With no geometry or no callback, v comes back unchanged.
TVector3D TP3DElement::OwnPointToModel(const TVector3D& v, const TP_Geometry* g) const {
    return g && g->OnGetOrigin ? Vec3DAdd(v, g->OnGetOrigin()) : v;
}

// Differs from CopyElement2 only in the flag passed to CopyShapeTo. The range is copied from this
// element after the shape and not worked out again.
std::unique_ptr<TPLElement> TP3DElement::CopyElement() const {
    std::unique_ptr<TPLElement> copy = BaseCopy();
    if (auto* c = dynamic_cast<TP3DElement*>(copy.get())) {
        CopyShapeTo(*c, true);
        c->FElementHeader.Range = FElementHeader.Range;
    }
    return copy;
}

std::unique_ptr<TPLElement> TP3DElement::CopyElement2() const {
    std::unique_ptr<TPLElement> copy = BaseCopy();
    if (auto* c = dynamic_cast<TP3DElement*>(copy.get())) {
        CopyShapeTo(*c, false);
        c->FElementHeader.Range = FElementHeader.Range;
    }
    return copy;
}

// The three drawing methods share DrawSolid and differ only in the TSolidDrawOp they pass.
void TP3DElement::Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) {
    DrawSolid(rs, VO, isSelected, CheckVisibility, TSolidDrawOp::Draw, Drawing());
}

void TP3DElement::DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) {
    DrawSolid(rs, VO, isSelected, CheckVisibility, TSolidDrawOp::Standard, Drawing());
}

void TP3DElement::DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) {
    DrawSolid(rs, VO, Hilite, CheckVisibility, TSolidDrawOp::Construction, Drawing());
}

void TP3DElement::AxesD(TVector3D& X, TVector3D& Y, TVector3D& Z) const {
    X = Vector3FTo3D(X_Axe());
    Y = Vector3FTo3D(Y_Axe());
    Z = Vector3FTo3D(Z_Axe());
}

// Adds three grips at the same point c, numbered 1 to 3 for X, Y and Z. The axes are passed in
// cyclic order with the numbered one last, which keeps a right-handed set right-handed: for Y, Z,
// X, (0,1,0) × (0,0,1) = (1,0,0).
void TP3DElement::AddRotationGrips(std::vector<std::unique_ptr<TPLHandle>>& hl, const TVector3D& c, const TVector3D& X,
                                   const TVector3D& Y, const TVector3D& Z, THandleType type) {
    hl.push_back(std::make_unique<TPLHandle>(type, hsAxe3D, "Поворот", "", c, c, Y, Z, X, this, 1));
    hl.push_back(std::make_unique<TPLHandle>(type, hsAxe3D, "Поворот", "", c, c, Z, X, Y, this, 2));
    hl.push_back(std::make_unique<TPLHandle>(type, hsAxe3D, "Поворот", "", c, c, X, Y, Z, this, 3));
}

// --- TP3DComplexElement ------------------------------------------------------------------

TP3DComplexElement::TP3DComplexElement() = default;
TP3DComplexElement::~TP3DComplexElement() = default;

TVector3D TP3DComplexElement::Origin() const { return Solid3D() ? Solid3D()->Origin() : TVector3D{}; }
TVector3D TP3DComplexElement::Center() const { return Solid3D() ? Solid3D()->Center() : TVector3D{}; }
TVector3F TP3DComplexElement::X_Axe() const { return Solid3D() ? Solid3D()->X_Axe() : TVector3F{}; }
TVector3F TP3DComplexElement::Y_Axe() const { return Solid3D() ? Solid3D()->Y_Axe() : TVector3F{}; }
TVector3F TP3DComplexElement::Z_Axe() const { return Solid3D() ? Solid3D()->Z_Axe() : TVector3F{}; }
bool TP3DComplexElement::Solid() const { return Solid3D() && Solid3D()->Solid(); }

void TP3DComplexElement::SetOrigin(const TVector3D& Value) {
    if (!Solid3D()) return;
    Solid3D()->SetOrigin(Value);
    OnChange(this);
}

// Unlike TP3DElement::SetSolid, this has no test for an equal value, so each call with a geometry
// refreshes the range and tells the owner.
void TP3DComplexElement::SetSolid(bool Value) {
    if (!Solid3D()) return;
    Solid3D()->SetSolid(Value);
    OnChange(this);
}

void TP3DComplexElement::OrientZAxe(const TVector3F& axe) {
    if (!Solid3D()) return;
    Solid3D()->OrientZAxe(axe);
    OnChange(this);
}

void TP3DComplexElement::SetAxes(const TVector3F& x, const TVector3F& y, const TVector3F& z) {
    if (!Solid3D()) return;
    Solid3D()->SetAxes(x, y, z);
    OnChange(this);
}

// Answers a pointer that the element still owns. Null for a null element and for one of neither
// class.
TP_LinearGeometry* TP3DComplexElement::ProfileCurve(TPLElement* e) {
    if (auto* l = dynamic_cast<TPLinearElement*>(e)) return l->LinearGeometry();
    if (auto* c = dynamic_cast<TPComplexLinearElement*>(e)) return c->ComplexGeometry();
    return nullptr;
}

// Must accept the same classes as ProfileCurve; otherwise AddProfile could take an element that
// has no curve to bind.
bool TP3DComplexElement::IsProfileKind(TPLElement* e) {
    return dynamic_cast<TPLinearElement*>(e) || dynamic_cast<TPComplexLinearElement*>(e);
}

bool TP3DComplexElement::IsClosedProfile(TPLElement* e) {
    if (auto* l = dynamic_cast<TPLinearElement*>(e)) return l->isClosed();
    if (auto* c = dynamic_cast<TPComplexLinearElement*>(e)) return c->isClosed();
    return false;
}

// Only these two classes get a fill; a profile of another class is left as it is.
void TP3DComplexElement::SetProfileFill(TPLElement* profile, bool solid) {
    const TFillType fill = solid ? TFillType::Opaque : TFillType::None;
    if (auto* r = dynamic_cast<TPRegionElement*>(profile)) r->SetFill(fill);
    if (auto* s = dynamic_cast<TPLComplexShape*>(profile)) s->SetFill(fill);
}

// Takes one profile at most, and only once a geometry is set. A refused element is destroyed with
// the parameter. The kind is not tested here; AddProfile and TakeProfile do that before calling.
bool TP3DComplexElement::AddSubElement(std::unique_ptr<TPLElement> element, bool recalc_range) {
    if (!element || Count() > 0 || !FGeometry) return false;
    // The plain pointer stays valid after the move below, since only ownership passes to
    // FElements.
    TPLElement* sub = element.get();
    sub->SetOwner(this);
    sub->SetLevel(Level());
    FElements.push_back(std::move(element));
    BindProfile(ProfileCurve(sub));
    // The solid takes over the look of its profile.
    FDisplayHeader.Color = sub->DisplayHeader().Color;
    FDisplayHeader.LineWidth = sub->DisplayHeader().LineWidth;
    FDisplayHeader.LineStyle = sub->DisplayHeader().LineStyle;
    FColor = sub->ColorValue();
    FGeometry->SetOwner(this);
    // Passes sub and not this, because OnChange rebuilds the geometry only for a profile other
    // than the solid itself.
    if (recalc_range) OnChange(sub);
    FModified = true;
    return true;
}

// e must have no sub-element yet. If the profile is of the wrong kind or g is null, both are
// destroyed and e stays unchanged.
void TP3DComplexElement::TakeProfile(TP3DComplexElement& e, std::unique_ptr<TPLElement> profile,
                                     std::unique_ptr<TP_3DGeometry> g) {
    if (!IsProfileKind(profile.get()) || !g) return;
    SetProfileFill(profile.get(), g->Solid());
    // Comes before AddSubElement, which refuses a profile while there is no geometry, and after
    // g->Solid() has been read, as g is empty from here on.
    e.SetGeometry(std::move(g));
    e.AddSubElement(std::move(profile), true);
}

std::unique_ptr<TPLElement> TP3DComplexElement::CopyElement() const {
    std::unique_ptr<TPLElement> copy = TPLComplexElement::CopyElement();
    if (auto* c = dynamic_cast<TP3DComplexElement*>(copy.get())) {
        CopyShapeTo(*c, true);
        c->FElementHeader.Range = FElementHeader.Range;
    }
    return copy;
}

std::unique_ptr<TPLElement> TP3DComplexElement::CopyElement2() const {
    std::unique_ptr<TPLElement> copy = TPLComplexElement::CopyElement2();
    if (auto* c = dynamic_cast<TP3DComplexElement*>(copy.get())) {
        CopyShapeTo(*c, false);
        c->FElementHeader.Range = FElementHeader.Range;
    }
    return copy;
}

bool TP3DComplexElement::AddProfile(std::unique_ptr<TPLElement> profile) {
    if (Count() > 0 || !IsProfileKind(profile.get())) return false;
    return AddSubElement(std::move(profile), true);
}

// The sender decides how much is done. A profile as sender rebuilds the geometry first; this as
// sender only refreshes the range. Both then tell the owner. A null sender refreshes the range but
// leaves the owner untold, which ScaleUniform uses.
void TP3DComplexElement::OnChange(TPLElement* Sender) {
    if (!FGeometry) {
        TPLComplexElement::OnChange(Sender);
        return;
    }
    if (Sender && Sender != this && IsProfileKind(Sender)) FGeometry->Rebuild();
    FElementHeader.Range = FGeometry->GetRange();
    FModified = true;
    if (Sender && FOwner) FOwner->OnChange(this);
}

// With a profile already bound, rebuilds here, since OnChange(this) would not. With none bound, it
// only binds the first sub-element's curve and sets the owner.
void TP3DComplexElement::GenerateGraphics() {
    if (Count() == 0 || !FGeometry) return;
    if (BoundProfile()) {
        FGeometry->Rebuild();
        OnChange(this);
        return;
    }
    BindProfile(ProfileCurve(GetSubElement(0)));
    FGeometry->SetOwner(this);
}

void TP3DComplexElement::Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) {
    DrawSolid(rs, VO, isSelected, CheckVisibility, TSolidDrawOp::Draw, Drawing());
}

void TP3DComplexElement::DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected,
                                      bool CheckVisibility) {
    DrawSolid(rs, VO, isSelected, CheckVisibility, TSolidDrawOp::Standard, Drawing());
}

void TP3DComplexElement::DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite,
                                          bool CheckVisibility) {
    DrawSolid(rs, VO, Hilite, CheckVisibility, TSolidDrawOp::Construction, Drawing());
}

double TP3DComplexElement::Area() const { return FGeometry ? FGeometry->GetArea(false) : 0; }

// A solid without a geometry counts as invalid.
bool TP3DComplexElement::IsInvalid() const { return !FGeometry || FGeometry->IsInvalid(); }

// The geometry lets go of the profile's curve while the sub-elements are still held; the base then
// hands them to the caller. Without a geometry the answer is empty.
std::vector<std::unique_ptr<TPLElement>> TP3DComplexElement::Clear() {
    if (!FGeometry) return {};
    ClearProfile();
    return TPLComplexElement::Clear();
}

// Calls TPLElement's version by name, passing over the one of TPLComplexElement, so the complex
// base's own handling is not run. CalcArea and CalcVolume do the same.
bool TP3DComplexElement::CalcElementRange(const TMatrix4x4D& tm, std::uint16_t aspects, TRange3D& rng) const {
    return TPLElement::CalcElementRange(tm, aspects, rng);
}

double TP3DComplexElement::CalcArea(std::uint16_t el_aspect, bool only_lateral, bool rng_area, bool sum_rng) const {
    return TPLElement::CalcArea(el_aspect, only_lateral, rng_area, sum_rng);
}

double TP3DComplexElement::CalcVolume(std::uint16_t el_aspect, double shell_thickness, bool only_lateral,
                                      bool rng_volume, bool sum_rng) const {
    return TPLElement::CalcVolume(el_aspect, shell_thickness, only_lateral, rng_volume, sum_rng);
}

void TP3DComplexElement::ScaleUniform(double value, const TVector3D& point, bool OwnerCall) {
    if (!FGeometry) {
        TPLComplexElement::ScaleUniform(value, point, OwnerCall);
        return;
    }
    // A factor of 1 is skipped only for a direct call; under OwnerCall the steps below still run.
    if (!OwnerCall && std::fabs(value - 1) < LengthTolerance) return;
    FGeometry->ScaleUniform(value, point);
    RefreshTreeRanges(*this);
    // The null sender keeps the change from going up to the owner, and the geometry is not
    // rebuilt.
    OnChange(nullptr);
}

TVector3D TP3DComplexElement::OwnPointToModel(const TVector3D& v, const TP_Geometry* g) const {
    return g && g->OnGetOrigin ? Vec3DAdd(v, g->OnGetOrigin()) : v;
}

// z must have unit length. Along the Z axis, up or down, the cross product would be zero and have
// no direction, so the X axis is taken. Otherwise the result is level and square to z: z = (1, 0,
// 0) gives (0, 1, 0).
TVector3F XAxisOfAxis(const TVector3F& z) {
    if (std::fabs(std::fabs(static_cast<double>(z.z)) - 1) < LengthTolerance) return XAxis3F;
    return Vec3FNormalize(Vec3FCross(ZAxis3F, z));
}

// --- record fields --------------------------------------------------------------------------

int PutDouble(TStream& s, double v) {
    // Like the other Put helpers, answers the bytes written so that a caller can add up its
    // record's size.
    WriteValue<double>(s, v);
    return 8;
}

int PutFlag(TStream& s, bool v) {
    WriteValue<std::uint8_t>(s, v ? 1 : 0);
    return 1;
}

// Three floats of 4 bytes each make 12, against the 24 of PutAxeWide, so a field must be read by
// the matching Take helper.
int PutAxe(TStream& s, const TVector3F& v) {
    WriteValue<float>(s, v.x);
    WriteValue<float>(s, v.y);
    WriteValue<float>(s, v.z);
    return 12;
}

int PutAxeWide(TStream& s, const TVector3F& v) { return PutPoint(s, Vector3FTo3D(v)); }

int PutPoint(TStream& s, const TVector3D& v) {
    WriteValue<double>(s, v.x);
    WriteValue<double>(s, v.y);
    WriteValue<double>(s, v.z);
    return 24;
}

double TakeDouble(TStream& s) { return ReadValue<double>(s); }
// Any byte other than 0 reads as true, though PutFlag writes only 0 or 1.
bool TakeFlag(TStream& s) { return ReadValue<std::uint8_t>(s) != 0; }

// Separate statements fix the reading order x, y, z; as arguments of one call the reads could run
// in any order.
TVector3F TakeAxe(TStream& s) {
    TVector3F v;
    v.x = ReadValue<float>(s);
    v.y = ReadValue<float>(s);
    v.z = ReadValue<float>(s);
    return v;
}

// Reads three doubles and narrows them to float. An axis from PutAxeWide comes back unchanged, as
// it was float before.
TVector3F TakeAxeWide(TStream& s) { return Vector3DTo3F(TakePoint(s)); }

TVector3D TakePoint(TStream& s) {
    TVector3D v;
    v.x = ReadValue<double>(s);
    v.y = ReadValue<double>(s);
    v.z = ReadValue<double>(s);
    return v;
}

void TP3DElement::FillKindProperties(TKindProperties& p) const { p.General.Add("Площадь", Area()); }

// Area() is 0 without a geometry, and the row then shows 0.
void TP3DComplexElement::FillKindProperties(TKindProperties& p) const { p.General.Add("Площадь", Area()); }

}  // namespace cvp
