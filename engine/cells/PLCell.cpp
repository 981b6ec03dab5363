/*
 * Places a block of elements in its owner's frame and keeps placement, range, registrations and
 * record consistent. FCM, its inverse IFCM and FGO are the shared state: whatever sets FCM has to
 * renew IFCM, which AttachElement and Scale rely on. Changes made with OwnerCall false climb
 * through NotifyOwner and OnChange, each level rebuilding its range from its parts. Structural
 * changes run ForgetTree before an element leaves and RegisterAdded after one arrives. Drawing and
 * range queries apply the placement on the way down the tree.
 */
#include "engine/cells/PLCell.h"

#include <GL/gl.h>

#include <cmath>

#include "engine/cells/CellRecordUtils.h"
#include "engine/cells/KM3TCell.h"
#include "engine/cells/KW3TCell.h"
#include "engine/cells/PLPort.h"
#include "engine/elements/ElementTree.h"
#include "engine/elements/KindProperties.h"
#include "engine/elements/PLHandle.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/StreamUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "platform/Utf8.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

// Matrices are column-major, so elements 12 to 14 hold the translation; the rest is kept.
TMatrix4x4D WithoutTranslation(TMatrix4x4D m) {
    m[12] = m[13] = m[14] = 0;
    return m;
}

// Rz * Ry * Rx of angles in degrees (X applied first).
TMatrix4x4D RotationXYZ(double ax, double ay, double az) {
    const double k = Pi / 180;
    const TMatrix4x4D rx = MatRotationAtPoint(XAxis3F, ZeroVector3D, ax * k);
    const TMatrix4x4D ry = MatRotationAtPoint(YAxis3F, ZeroVector3D, ay * k);
    const TMatrix4x4D rz = MatRotationAtPoint(ZAxis3F, ZeroVector3D, az * k);
    return MatMultiply(rz, MatMultiply(ry, rx));
}

}  // namespace

TPLCell::TPLCell() { FElementHeader.ElementType = etCell; }

TPLCell::TPLCell(const std::string& CellName, const TVector3D& Origin) : TPLCell() {
    FCellName = CellName;
    FGO = Origin;
}

TPLCell::TPLCell(const std::string& CellName, const TVector3D& Origin, std::vector<std::unique_ptr<TPLElement>>& EArr)
    : TPLCell(CellName, Origin) {
    // Null entries and entries with a non-zero ComplexId stay where they are. A moved entry leaves
    // a null pointer in its slot, so EArr keeps its length.
    for (auto& e : EArr)
        if (e && e->ComplexId() == 0) AddSubElement(std::move(e), true);
}

// --- properties -----------------------------------------------------------------------

void TPLCell::SetCellName(const std::string& v) {
    if (v == FCellName) return;
    FCellName = v;
    FModified = true;
}

void TPLCell::SetCellDesc(const std::string& v) {
    if (v == FCellDesc) return;
    FCellDesc = v;
    FModified = true;
}

void TPLCell::SetCellMatrix(const TMatrix4x4D& m) {
    FCM = m;
    IFCM = MatInverse(FCM);
    RecalcRange();
}

// Going through Translate keeps the range and the owner up to date. With FGO (1,0,0) and value
// (5,0,0) the shift is (4,0,0); a shift shorter than LengthTolerance is dropped.
void TPLCell::SetGlobalOrigin(const TVector3D& value) { Translate(Vec3DAdd(value, Vec3DNegate(FGO)), false); }

TMatrix4x4D TPLCell::Placement() const {
    TMatrix4x4D p = FCM;
    p[12] = FGO.x;
    p[13] = FGO.y;
    p[14] = FGO.z;
    return p;
}

void TPLCell::ShareCell(TPLCell& c) {
    ClearObjects();
    // The vector returned by Clear lives until the loop ends, so the elements stay owned while
    // they are moved over. Their coordinates are not converted: they are taken as local to this
    // cell.
    for (auto& e : c.Clear()) AddSubElement(std::move(e), true);
}

bool TPLCell::AttachElement(std::unique_ptr<TPLElement> element) {
    if (!element) return false;
    // Undoes p = FCM * l + FGO in reverse order, so the shift must come before the inverse matrix.
    // With FGO (10,0,0) and FCM a 90 degree turn about Z, the owner's point (10,5,0) becomes
    // (0,5,0) and then the local point (5,0,0).
    element->Translate(Vec3DNegate(FGO), false);
    element->Transform(IFCM, false);
    return AddSubElement(std::move(element), true);
}

// Replaces the placement and its inverse together. The range, the modified flag and the owner are
// left to the caller, as they are in SetTransformation and SetTransform.
void TPLCell::AssignTransformation(const TVector3D& orgn, const TMatrix4x4D& mat) {
    FGO = orgn;
    FCM = mat;
    IFCM = MatInverse(mat);
}

void TPLCell::SetTransformation(const TVector3D& orgn, const TVector3F& z, const TVector3F& x) {
    FGO = orgn;
    FCM = MatFromXZ3F(x, z);
    IFCM = MatInverse(FCM);
}

void TPLCell::SetTransform(double ox, double oy, double oz, double ax, double ay, double az) {
    FGO = {ox, oy, oz};
    FCM = RotationXYZ(ax, ay, az);
    IFCM = MatInverse(FCM);
}

// --- range and owner chain ------------------------------------------------------------

void TPLCell::RecalcRange() {
    // An empty cell keeps the range it had. Otherwise the union is built in the local frame and
    // carried to the owner's frame once at the end.
    if (FElements.empty()) return;
    TRange3D r;
    bool first = true;
    for (const auto& e : FElements) {
        if (!e->IsVisible()) {
            // An invisible first part leaves the local origin as the start.
            if (first) r = Range3DFromPoint(ZeroVector3D);
            // Later invisible parts add nothing, but a leading one seeds the union with the
            // origin. If it is followed by a part spanning x 5 to 6, the local range runs from 0
            // to 6.
            first = false;
            continue;
        }
        // A nested cell must refresh its own range first, since the union below reads the stored
        // one.
        if (auto* c = dynamic_cast<TPLCell*>(e.get())) c->RecalcRange();
        r = first ? e->Range() : Range3DUnion(r, e->Range());
        first = false;
    }
    Range3DTransform(r, FCM);
    Range3DTranslate(r, FGO);
    FElementHeader.Range = r;
}

TMatrix4x4D TPLCell::GetModelMatrix() const {
    // The owner's matrix stands on the left because a local point passes through this cell's
    // placement first. With unturned cells, origin x 10 inside an owner at x 100 gives x 110 in
    // the model.
    return FOwner ? MatMultiply(FOwner->GetModelMatrix(), Placement()) : Placement();
}

TVector3D TPLCell::OwnPointToModel(const TVector3D& v, const TP_Geometry* /*g*/) const {
    return Vec3DAdd(MatTransformVector(FCM, v), FGO);
}

// A direction has no position, so FGO is left out here, unlike in OwnPointToModel.
TVector3D TPLCell::OwnAxeToModel(const TVector3D& v) const { return MatTransformVector(FCM, v); }

TMatrix4x4D TPLCell::OwnRealMatrix(const TMatrix4x4D& m) const { return MatMultiply(Placement(), m); }

void TPLCell::CellRangeToOwner(TRange3D& rng) const { Range3DTransform(rng, Placement()); }

// OwnerCall true means the owner is driving the change. Mirror and Scale pass it to their parts
// and then recompute the range once, instead of once for each part.
void TPLCell::NotifyOwner(bool OwnerCall) {
    if (!OwnerCall && FOwner) FOwner->OnChange(this);
}

void TPLCell::OnChange(TPLElement* /*Sender*/) {
    RecalcRange();
    FModified = true;
    // The climb stops here while FGlobalTransform is set, as Mirror does on its parts while it
    // works on them.
    if (!FGlobalTransform && FOwner) FOwner->OnChange(this);
}

bool TPLCell::CalcElementRange(const TMatrix4x4D& tm, std::uint16_t aspects, TRange3D& rng) const {
    if (!FVisible) return false;
    // The matrix gathers one placement for each level, so the result is in the frame that tm leads
    // to. The stored ranges are not used here.
    const TMatrix4x4D M = MatMultiply(tm, Placement());
    bool any = false;
    for (const auto& e : FElements) {
        TRange3D r;
        if (!e->CalcElementRange(M, aspects, r)) continue;
        // The first range found is assigned, not united, so whatever the caller left in rng does
        // not widen the result.
        rng = any ? Range3DUnion(rng, r) : r;
        any = true;
    }
    if (any) return true;
    // A nested cell without a range answers false and adds nothing to its owner. A cell with no
    // owner answers its origin as a point; FGO lies outside the local frame, so it goes through tm
    // and not M.
    if (FOwner) return false;
    rng = Range3DFromPoint(MatTransformPoint(tm, FGO));
    return true;
}

// --- sub-elements, ports and nozzles --------------------------------------------------

void TPLCell::RegisterAdded(TPLElement* element) {
    if (auto* port = dynamic_cast<TPLPort*>(element)) {
        // Equipment cells are accepted here as well, since they are plant cells too and can keep
        // ports. The search starts at this cell itself.
        if (auto* plant = dynamic_cast<TKM3TCell*>(FindOwnerOfType(this, {etKM3TCell, etKW3TCell}, false)))
            plant->AddPort(port);
        return;
    }
    // Just the element itself is looked at: ports and nozzles deeper inside an added cell are not
    // registered by this call.
    if (auto* cell = dynamic_cast<TKM3TCell*>(element); cell && cell->IsNozzle())
        if (auto* equipment = dynamic_cast<TKW3TCell*>(FindOwnerOfType(this, {etKW3TCell}, false)))
            equipment->AddNozzle(cell);
}

// Gathers the ports and plant cells of the tree of e, with e itself, then drops them from the
// plant and equipment cells on the path from this cell to the root. It needs the elements alive
// and so has to run before they are removed or freed.
void TPLCell::ForgetTree(TPLElement* e) {
    TElements ports, plants;
    if (e->ElementType() == etPort) ports.Add(e);
    if (dynamic_cast<TKM3TCell*>(e)) plants.Add(e);
    if (auto* c = dynamic_cast<TPLComplexElement*>(e)) {
        CollectSubElements(*c, {etPort}, &ports, true);
        TElements all;
        CollectSubElements(*c, {}, &all, true);
        // Plant cells are taken whether or not they are nozzles now, so one that was listed
        // earlier is dropped even if its class attribute has changed since.
        for (TPLElement* s : all)
            if (dynamic_cast<TKM3TCell*>(s)) plants.Add(s);
    }
    if (ports.Count() == 0 && plants.Count() == 0) return;
    // Registration touches the nearest cell, but CollectNozzles can list a cell from deeper in the
    // tree, so the walk does not stop at the first match.
    for (TPLElement* up = this; up; up = up->Owner()) {
        auto* plant = dynamic_cast<TKM3TCell*>(up);
        if (!plant) continue;
        for (TPLElement* p : ports) plant->DropPort(static_cast<TPLPort*>(p));
        if (auto* equipment = dynamic_cast<TKW3TCell*>(up))
            for (TPLElement* n : plants) equipment->DropNozzle(static_cast<TKM3TCell*>(n));
    }
}

bool TPLCell::AddSubElement(std::unique_ptr<TPLElement> element, bool recalc_range) {
    if (!element) return false;
    // The raw pointer is taken before the move, which empties element; registration needs it
    // afterwards.
    TPLElement* e = element.get();
    // The base class is told not to recompute, so the range is rebuilt at most once, below.
    const bool r = TPLComplexElement::AddSubElement(std::move(element), false);
    if (recalc_range) RecalcRange();
    RegisterAdded(e);
    return r;
}

std::unique_ptr<TPLElement> TPLCell::RemoveSubElement(TPLElement* elem) {
    // Something that is not a direct sub-element answers null and leaves the registrations
    // untouched.
    if (GetElementIndex(elem) < 0) return nullptr;
    ForgetTree(elem);
    return TPLComplexElement::RemoveSubElement(elem);
}

std::unique_ptr<TPLElement> TPLCell::SetSubElement(int ind, std::unique_ptr<TPLElement> el) {
    // For an index outside 0 to Count() - 1 the caller gets el itself back and nothing changes.
    if (ind < 0 || ind >= Count()) return el;
    ForgetTree(GetSubElement(ind));
    TPLElement* added = el.get();
    std::unique_ptr<TPLElement> old = TPLComplexElement::SetSubElement(ind, std::move(el));
    if (added) RegisterAdded(added);
    return old;
}

std::vector<std::unique_ptr<TPLElement>> TPLCell::Clear() {
    for (const auto& e : FElements) ForgetTree(e.get());
    return TPLComplexElement::Clear();
}

void TPLCell::ClearObjects() {
    // This has to come before the base call, because ForgetTree reads the elements that are then
    // freed.
    for (const auto& e : FElements) ForgetTree(e.get());
    TPLComplexElement::ClearObjects();
}

// --- transforms -----------------------------------------------------------------------

void TPLCell::Translate(const TVector3D& value, bool OwnerCall) {
    // Small steps are skipped just for direct calls. A step ordered by the owner is carried out
    // whatever its length, so the parts stay in line with each other.
    if (!OwnerCall && Vec3DLength(value) < LengthTolerance) return;
    FGO = Vec3DAdd(FGO, value);
    Range3DTranslate(FElementHeader.Range, value);
    FModified = true;
    NotifyOwner(OwnerCall);
}

void TPLCell::Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool OwnerCall) {
    if (!OwnerCall && std::fabs(angle) < LengthTolerance) return;
    // The angle is in radians. R works in the owner's frame, so it multiplies FCM from the left;
    // its shift about point acts on FGO alone, which keeps FCM free of translation.
    const TMatrix4x4D R = MatRotationAtPoint(Vec3FNormalize(axe), point, angle);
    FGO = MatTransformPoint(R, FGO);
    Range3DTransform(FElementHeader.Range, R);
    FCM = MatMultiply(WithoutTranslation(R), FCM);
    IFCM = MatInverse(FCM);
    FModified = true;
    NotifyOwner(OwnerCall);
}

void TPLCell::Transform(const TMatrix4x4D& mat, bool OwnerCall) {
    // The origin takes the whole of mat, the matrix just its linear part. If mat is a pure shift
    // by (5,0,0), FGO (1,0,0) becomes (6,0,0) and FCM stays as it was.
    FGO = MatTransformPoint(mat, FGO);
    Range3DTransform(FElementHeader.Range, mat);
    FCM = WithoutTranslation(MatMultiply(mat, FCM));
    IFCM = MatInverse(FCM);
    FModified = true;
    NotifyOwner(OwnerCall);
}

void TPLCell::Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) {
    const TMatrix4x4D M = MatMirror(point, direction);
    FGO = MatTransformPoint(M, FGO);
    for (auto& e : FElements) {
        // The flag keeps the half-finished states between the two steps from climbing the owner
        // chain. FCM is applied first so that direction, given in the owner's frame, fits the
        // part, and the mirror then passes through the local origin because FGO has been mirrored
        // separately. For a mirror turning x to -x, FGO x 1 and a part at x 2 become -1 and -2, so
        // the sum 3 becomes -3.
        e->SetGlobalTransform(true);
        e->Transform(FCM, true);
        e->Mirror(ZeroVector3D, direction, true);
        e->SetGlobalTransform(false);
    }
    // The parts now contain the old matrix, so leaving it here would apply it twice.
    FCM = IdentityMatrix;
    IFCM = IdentityMatrix;
    RecalcRange();
    FModified = true;
    NotifyOwner(OwnerCall);
}

// A point p of the owner's frame goes to point + S (p - point). The origin follows that rule;
// the parts, in the local frame, take the linear part IFCM S FCM about the local origin.
void TPLCell::Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool OwnerCall) {
    FGO = ScalePoint3D(FGO, point, x_scale, y_scale, z_scale);
    // Equal factors give the same result in any frame, IFCM (s I) FCM = s I, so no matrix is
    // needed.
    if (x_scale == y_scale && y_scale == z_scale) {
        for (auto& e : FElements) e->ScaleUniform(x_scale, ZeroVector3D, true);
    } else {
        const TMatrix4x4D S = MatScaleAxes(IdentityMatrix, x_scale, y_scale, z_scale);
        // With FCM a 90 degree turn about Z and x_scale 2, the owner's X is the local Y direction,
        // so L doubles local y. FCM itself does not change.
        const TMatrix4x4D L = MatMultiply(IFCM, MatMultiply(S, FCM));
        for (auto& e : FElements) e->Transform(L, true);
    }
    RecalcRange();
    FModified = true;
    NotifyOwner(OwnerCall);
}

void TPLCell::ScaleUniform(double value, const TVector3D& point, bool OwnerCall) {
    Scale(value, value, value, point, OwnerCall);
}

// --- grips ----------------------------------------------------------------------------

void TPLCell::GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) {
    const TVector3D X = AxeX(), Y = AxeY(), Z = AxeZ();
    hl.push_back(std::make_unique<TPLHandle>(htOrigin, hsCircle2D, "Центр", "", FGO, FGO, X, Y, Z, this, 0));
    // The axes are passed in cyclic order, so the rotation grips 1, 2 and 3 end with X, Y and Z.
    hl.push_back(std::make_unique<TPLHandle>(ht3DRotate, hsAxe3D, "Поворот", "", FGO, FGO, Y, Z, X, this, 1));
    hl.push_back(std::make_unique<TPLHandle>(ht3DRotate, hsAxe3D, "Поворот", "", FGO, FGO, Z, X, Y, this, 2));
    hl.push_back(std::make_unique<TPLHandle>(ht3DRotate, hsAxe3D, "Поворот", "", FGO, FGO, X, Y, Z, this, 3));
}

// --- drawing --------------------------------------------------------------------------

void TPLCell::Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) {
    double d = 0;
    const bool firstPass = VO.PassNumber == 0;
    if (firstPass) {
        if (CheckVisibility) {
            RangeVisible = Range3DInFrustumAll(FElementHeader.Range, d, VO.Frustum);
            if (!RangeVisible) return;
        } else if (FOwner) {
            auto* ownerCell = dynamic_cast<TPLCell*>(FOwner);
            // No test of its own was asked for, so the cell takes over the visibility of its
            // owner, and FDIST stands in for a measured distance.
            RangeVisible = ownerCell ? ownerCell->RangeVisible : true;
            d = FDIST;
        } else {
            RangeVisible = true;
        }
        // Cleared before the parts draw. Once this has run, a later pass skips the cell unless the
        // flag has been set again by then.
        SetIsTransparent(false);
    } else if (!FIsTransparent) {
        return;
    }
    GLApi& gl = CurrentGL();
    gl.PushMatrix();
    // OpenGL multiplies from the right, so a vertex meets FCM first and the shift second, matching
    // FCM * p + FGO.
    gl.Translated(FGO.x, FGO.y, FGO.z);
    gl.MultMatrixd(FCM.data());
    for (auto& e : FElements) {
        if (!e->IsVisible()) continue;
        if (firstPass) e->SetVDist(d);
        // Parts are drawn with CheckVisibility false, as the test on the cell's range stands for
        // them. PushMatrix and PopMatrix must stay paired around the loop.
        e->Draw(rs, VO, isSelected, false);
    }
    gl.PopMatrix();
}

void TPLCell::DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) {
    if (!FVisible) return;
    if (CheckVisibility) {
        RangeVisible = Range3DInFrustum(FElementHeader.Range, dist, VO.Frustum);
        if (!RangeVisible) return;
    } else {
        RangeVisible = true;
    }
    GLApi& gl = CurrentGL();
    gl.PushMatrix();
    gl.Translated(FGO.x, FGO.y, FGO.z);
    gl.MultMatrixd(FCM.data());
    for (auto& e : FElements)
        if (e->IsVisible()) e->DrawStandard(rs, VO, isSelected, false);
    gl.PopMatrix();
}

void TPLCell::DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) {
    // Unlike the other two draws, this one leaves RangeVisible as it is.
    if (CheckVisibility && !Range3DInFrustum(FElementHeader.Range, dist, VO.Frustum)) return;
    GLApi& gl = CurrentGL();
    gl.PushMatrix();
    gl.Translated(FGO.x, FGO.y, FGO.z);
    gl.MultMatrixd(FCM.data());
    for (auto& e : FElements)
        if (e->IsVisible()) e->DrawConstruction(rs, VO, Hilite, false);
    gl.PopMatrix();
}

// --- records --------------------------------------------------------------------------

namespace {

// Versions 1 to 9 are the old layouts. The port record draws this line at 10, so version 10 is
// current for a cell but old for a port.
bool CurrentLayout(int version) { return version <= 0 || version > 9; }

// The characters of a name stored in a fixed 16-byte field.
std::string ReadTrimmed(TStream& s, int n) { return utf8::Trim(ReadFixedAnsi(s, n)); }

}  // namespace

// Must match what WriteCellPart writes. The current layout has 2 + 2 length bytes, 24 for the
// origin and 128 for the matrix, 156 in all. The old ones have 16 + 2 + 24 + 128 = 170, version 1
// two more for its 4-byte length, and version 3 nine more, 179. A two-letter name without a
// description adds 158 to the base.
int TPLCell::GetSize(int version) const {
    const int base = TPLComplexElement::GetSize(version);
    if (CurrentLayout(version))
        return base + static_cast<int>(AnsiLength(FCellName, 65535) + AnsiLength(FCellDesc, 65535)) + 156;
    if (version == 1) return base + static_cast<int>(AnsiLength(FCellDesc, INT32_MAX)) + 172;
    return base + static_cast<int>(AnsiLength(FCellDesc, 65535)) + (version == 3 ? 179 : 170);
}

int TPLCell::WriteCellPart(TStream& Stream, int version) {
    int n = 0;
    if (CurrentLayout(version)) {
        // The cap of 65535 is the largest length the 16-bit prefix can hold.
        const auto nl = static_cast<int>(AnsiLength(FCellName, 65535));
        WriteValue<std::uint16_t>(Stream, static_cast<std::uint16_t>(nl));
        WriteFixedAnsi(Stream, FCellName, nl);
        n += 2 + nl;
    } else {
        WriteFixedAnsi(Stream, FCellName, 16);
        n += 16;
    }
    if (version == 1) {
        const auto dl = static_cast<int>(AnsiLength(FCellDesc, INT32_MAX));
        WriteValue<std::int32_t>(Stream, dl);
        WriteFixedAnsi(Stream, FCellDesc, dl);
        n += 4 + dl;
    } else {
        const auto dl = static_cast<int>(AnsiLength(FCellDesc, 65535));
        WriteValue<std::uint16_t>(Stream, static_cast<std::uint16_t>(dl));
        WriteFixedAnsi(Stream, FCellDesc, dl);
        n += 2 + dl;
    }
    n += WriteVector3D(FGO, Stream);
    n += WriteMatrix(FCM, Stream);
    if (version == 3) {
        WriteValue<std::uint8_t>(Stream, 0);
        WriteValue<std::int64_t>(Stream, HashCode);
        n += 9;
    }
    return n;
}

void TPLCell::ReadCellPart(TStream& Stream, int version) {
    if (CurrentLayout(version)) {
        NeedInRecord(Stream, 2, "the cell name length");
        const int nl = ReadValue<std::uint16_t>(Stream);
        NeedInRecord(Stream, nl, "the cell name");
        FCellName = ReadTrimmed(Stream, nl);
    } else {
        NeedInRecord(Stream, 16, "the cell name");
        FCellName = ReadTrimmed(Stream, 16);
    }
    // Wide enough for both the signed 32-bit and the 16-bit length, so one check before the cast
    // serves both.
    std::int64_t dl = 0;
    if (version == 1) {
        NeedInRecord(Stream, 4, "the description length");
        dl = ReadValue<std::int32_t>(Stream);
    } else {
        NeedInRecord(Stream, 2, "the description length");
        dl = ReadValue<std::uint16_t>(Stream);
    }
    CheckReadCount(Stream, dl, 1, "description characters");
    FCellDesc = ReadTrimmed(Stream, static_cast<int>(dl));
    NeedInRecord(Stream, 24 + 128 + (version == 3 ? 9 : 0), "the placement");
    ReadVector3D(FGO, Stream);
    ReadMatrix(FCM, Stream);
    HashCode = 0;
    if (version == 3) {
        ReadValue<std::uint8_t>(Stream);
        HashCode = ReadValue<std::int64_t>(Stream);
    }
    // A bad origin component is replaced one axis at a time, (5, NaN, 2) giving (5, 0, 2), while a
    // bad matrix is reported as a record error.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(FGO[i])) FGO[i] = 0;
    for (double v : FCM.m)
        if (!std::isfinite(v)) RecordError(Stream, "the cell matrix is not finite");
    // A stored matrix may carry a shift of its own. It is added to the origin before being
    // cleared: FGO x 1 and FCM[12] 4 give FGO x 5.
    FGO = Vec3DAdd(FGO, TVector3D{FCM[12], FCM[13], FCM[14]});
    FCM = WithoutTranslation(FCM);
    IFCM = MatInverse(FCM);
}

int TPLCell::WriteCellRecord(TStream& Stream, int version) {
    const int n = TPLComplexElement::WriteToStream(Stream, version);
    return n + WriteCellPart(Stream, version);
}

void TPLCell::ReadCellRecord(TStream& Stream, int version) {
    TPLComplexElement::ReadFromStream(Stream, version);
    ReadCellPart(Stream, version);
}

int TPLCell::WriteToStream(TStream& Stream, int version) {
    // Taken in a statement of its own, because the order in which call arguments are evaluated is
    // not fixed and the record is written inside the next call's arguments.
    const std::int64_t start = Stream.Position();
    return FinishWrite(Stream, start, WriteCellRecord(Stream, version), version);
}

int TPLCell::ReadFromStream(TStream& Stream, int version) {
    ReadCellRecord(Stream, version);
    return FinishRead(Stream);
}

// --- copies ---------------------------------------------------------------------------

void TPLCell::CopyCellFieldsTo(TPLCell& c, bool withHash) const {
    c.FCellName = FCellName;
    c.FCellDesc = FCellDesc;
    c.FGO = FGO;
    c.FCM = FCM;
    c.IFCM = IFCM;
    if (withHash) c.HashCode = HashCode;
}

std::unique_ptr<TPLElement> TPLCell::CopyElement() const {
    std::unique_ptr<TPLElement> copy = TPLComplexElement::CopyElement();
    // The base class builds the copy; the cell fields are added just when it really is a cell.
    if (auto* c = dynamic_cast<TPLCell*>(copy.get())) CopyCellFieldsTo(*c, true);
    return copy;
}

std::unique_ptr<TPLElement> TPLCell::CopyElement2() const {
    std::unique_ptr<TPLElement> copy = TPLComplexElement::CopyElement2();
    if (auto* c = dynamic_cast<TPLCell*>(copy.get())) {
        // This copy goes without the HashCode and takes over the range as it stands instead of
        // recomputing it.
        CopyCellFieldsTo(*c, false);
        c->FElementHeader.Range = FElementHeader.Range;
    }
    return copy;
}

void TPLCell::FillKindProperties(TKindProperties& p) const {
    p.General.Add("Имя блока", CellName());
    p.General.Add("Описание блока", CellDesc());
    p.Geometry.Add("Точка вставки", GlobalOrigin());
    p.Geometry.Add("Ось X", AxeX());
    p.Geometry.Add("Ось Y", AxeY());
    p.Geometry.Add("Ось Z", AxeZ());
}

}  // namespace cvp
