/*
 * Gives drawing elements their common behaviour: attributes, binary records, copies, coordinate
 * conversion through the owner chain, measures, transforms and OpenGL drawing. An element owns one
 * geometry object and passes shape work to it; most changes then refresh the range held in the
 * element header and set the modified flag. ReadFromStream must run before the other reading
 * checks, since it sets the record's start and Size, and FinishRead closes the record. Writing
 * goes the other way round: the headers go out first and FinishWrite puts in the final Size.
 * Drawing settles visibility and tolerance in the first pass and keeps them in the element for
 * later passes.
 */
#include "engine/elements/PLElement.h"

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "engine/elements/ElementFactory.h"
#include "engine/elements/PLHandle.h"
#include "engine/elements/SolidParameters.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/StreamUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/VOManager.h"
#include "infrastructure/CvLogs.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

// The fallback sink, used while no other one is installed; both kinds of message end up as errors
// in the log.
class TLogMessages final : public TElementMessages {
public:
    void SizeError(std::string_view Text) override { Log::Error("TPLElement", Text); }
    void RecordError(std::string_view Text) override { Log::Error("TPLElement", Text); }
};

// A function-local static is built on first use, so a message sent during the start-up of other
// static objects still finds it ready.
TLogMessages& DefaultMessages() {
    static TLogMessages m;
    return m;
}

// Null stands for the default sink. The pointer does not own its target.
std::atomic<TElementMessages*> GMessages{nullptr};

// The geometry objects' level of detail handed to PrepareRenderMesh.
constexpr int SLOD = 256;

}  // namespace

// The pointer is loaded once, so the test and the dereference see the same sink even if another
// thread exchanges it in between.
TElementMessages& ElementMessages() {
    TElementMessages* m = GMessages.load();
    return m ? *m : DefaultMessages();
}

// The caller keeps ownership and must keep the sink alive until it is replaced and no longer in
// use. Passing null goes back to logging.
void SetElementMessages(TElementMessages* Messages) { GMessages.store(Messages); }

// --- TElements ------------------------------------------------------------------------

int TElements::Add(TPLElement* elem) {
    // Stores the bare pointer without looking for duplicates; the returned index stays valid only
    // until an earlier entry is deleted.
    FList.push_back(elem);
    return Count() - 1;
}

// Finds the first match, or gives -1 when the element is not in the list.
int TElements::ElementIndex(const TPLElement* elem) const {
    auto it = std::find(FList.begin(), FList.end(), elem);
    return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

// An index out of range is ignored. The overload below relies on this, as an element that is not
// listed arrives here as -1. Entries after the removed one move down by one.
void TElements::Delete(int i) {
    if (i >= 0 && i < Count()) FList.erase(FList.begin() + i);
}

void TElements::Delete(const TPLElement* elem) { Delete(ElementIndex(elem)); }

// The elements themselves are not destroyed. With clear_owner each one is dereferenced, so they
// must still be alive; without it, only the pointers are dropped.
void TElements::Clear(bool clear_owner) {
    if (clear_owner)
        for (TPLElement* e : FList)
            if (e) e->SetOwner(nullptr);
    FList.clear();
}

// --- TPLElement ---------------------------------------------------------------------

TPLElement::TPLElement() {
    // Defaults for an opaque, thin line: 0xFFFF has all pattern bits set, which DrawSolid treats
    // as a solid line without stipple.
    FDisplayHeader.AlphaValue = 1.0f;
    FDisplayHeader.LineWidth = 1;
    FDisplayHeader.LineStyle = 0xFFFF;
    FElementHeader.Aspect = 1;
}

TPLElement::~TPLElement() = default;

// The previous geometry is destroyed by the assignment. The new one gets a pointer back to this
// element and takes its model matrix through it. The header's Range is not refreshed here;
// OnChange does that.
void TPLElement::SetGeometry(std::unique_ptr<TP_Geometry> geometry) {
    FGeometry = std::move(geometry);
    if (FGeometry) {
        FGeometry->SetOwner(this);
        FGeometry->OnGetModelTM.Follow(*this);
    }
}

// An element without geometry counts as invalid.
bool TPLElement::IsInvalid() const { return FGeometry ? FGeometry->IsInvalid() : true; }

double TPLElement::Area() const { return FGeometry ? FGeometry->GetArea(false) : 0.0; }

TMatrix4x4D TPLElement::GetModelMatrix() const { return FOwner ? FOwner->GetModelMatrix() : MatIdentity(); }

// The same index returns early without a new lookup; UpdateColor is the way to refresh FColor
// after the style table changed.
void TPLElement::SetColor(std::uint8_t v) {
    if (v == FDisplayHeader.Color) return;
    FDisplayHeader.Color = v;
    if (FSM) FColor = FSM->ColorOf(v);
    SetIsModified(true);
}

// Changes only the color used for drawing. The stored color index and the modified flag stay as
// they are, so the next lookup in the styles replaces this value.
void TPLElement::SetColorValue(const TVector4F& v) {
    if (!Vec4FEqualTol(FColor, v, LengthTolerance)) FColor = v;
}

void TPLElement::SetAlphaValue(float a) {
    if (std::fabs(static_cast<double>(FDisplayHeader.AlphaValue) - a) < LengthTolerance) return;
    FDisplayHeader.AlphaValue = a;
    FIsTransparent = a < 1.0f;
    SetIsModified(true);
}

// Widths are held to 1..16, so 0 is stored as 1 and 20 as 16.
void TPLElement::SetLineWidth(std::uint8_t w) {
    if (w == FDisplayHeader.LineWidth) return;
    FDisplayHeader.LineWidth = std::clamp<std::uint8_t>(w, 1, 16);
    FModified = true;
}

void TPLElement::SetLineStyle(std::uint16_t s) {
    if (s == FDisplayHeader.LineStyle) return;
    FDisplayHeader.LineStyle = s;
    SetIsModified(true);
}

void TPLElement::SetLevel(std::uint16_t l) {
    if (l == FElementHeader.Level) return;
    FElementHeader.Level = l;
    FModified = true;
}

void TPLElement::SetDisplayHeader(const TPLDisplayHeader& h) {
    if (h.LineWidth != FDisplayHeader.LineWidth || h.LineStyle != FDisplayHeader.LineStyle ||
        h.Color != FDisplayHeader.Color ||
        std::fabs(static_cast<double>(h.AlphaValue) - FDisplayHeader.AlphaValue) > LengthTolerance) {
        FDisplayHeader = h;
        // Widths outside the mapping are held to it (a width index above 16 has no entry).
        FDisplayHeader.LineWidth = std::clamp<std::uint8_t>(h.LineWidth, 1, 16);
        SetIsModified(true);
    }
    // Outside the test on purpose of freshness: the same index is looked up again, so FColor
    // follows the style table even when the header did not change.
    if (FSM) FColor = FSM->ColorOf(FDisplayHeader.Color);
}

// A null Sender means "refresh yourself, but tell nobody", which is how the transforms below use
// it. With a Sender, the element reports itself to its owner, and the notice climbs the chain.
void TPLElement::OnChange(TPLElement* Sender) {
    if (FGeometry) FElementHeader.Range = FGeometry->GetRange();
    FModified = true;
    if (Sender && FOwner) FOwner->OnChange(this);
}

void TPLElement::SetAspect(std::uint16_t v) {
    FElementHeader.Aspect = v;
    SetIsModified(true);
}

// --- records ------------------------------------------------------------------------

int TPLElement::WriteToStream(TStream& Stream, int /*version*/) {
    // The Size written here is not final; FinishWrite overwrites it once the whole record is out.
    // The start position is kept to check that the stream really advanced by the bytes counted.
    const std::int64_t start = Stream.Position();
    // Always the current header layout, whatever the version.
    int n = WriteElementHeader(FElementHeader, Stream, 0);
    n += WriteDisplayHeader(FDisplayHeader, Stream);
    if (n != ElementHeaderSize + DisplayHeaderSize || Stream.Position() != start + n)
        throw EWriteError("element record: the stream did not take the common part");
    return n;
}

int TPLElement::ReadFromStream(TStream& Stream, int version) {
    const std::int64_t start = Stream.Position();
    const std::int64_t left = Stream.Size() - start;
    constexpr int common = ElementHeaderSize + DisplayHeaderSize;
    // Set before the first check, because the error text names this position.
    FRecordStart = start;
    if (left < common) RecordError(Stream, "the record is shorter than its common part");
    // Puts the stream back to the record's start before throwing, so a caller that catches the
    // error knows where it stands.
    auto sizeError = [&](std::int32_t size) {
        Stream.SetPosition(start);
        RecordError(Stream, "its Size " + std::to_string(size) + " does not fit the stream (" + std::to_string(left) +
                                " bytes left)");
    };
    if (const std::uint8_t* p = Stream.ReadInPlace(common)) {
        // Held in memory: the Size is checked first, then the headers are read into the element
        // itself (their reading cannot fail then).
        const auto size = LoadLE<std::int32_t>(p + 12);
        // Size counts the whole record, headers included, so it can be neither smaller than the
        // common part nor larger than what the stream has left. Later checks use it as the
        // record's limit.
        if (size < common || size > left) sizeError(size);
        Stream.SetPosition(start);
        ReadElementHeader(FElementHeader, Stream, version);
        ReadDisplayHeader(FDisplayHeader, Stream);
    } else {
        // Without direct memory access the headers go into locals first, so a failed read or a bad
        // Size leaves the element's own headers untouched. The local h starts as a copy, so a
        // field its reader does not set keeps its present value.
        TPLElementHeader h = FElementHeader;
        TPLDisplayHeader d;
        ReadElementHeader(h, Stream, version);
        ReadDisplayHeader(d, Stream);
        if (h.Size < common || h.Size > left) sizeError(h.Size);
        FElementHeader = std::move(h);
        FDisplayHeader = d;
    }
    FDisplayHeader.LineWidth = std::clamp<std::uint8_t>(FDisplayHeader.LineWidth, 1, 16);
    // NaN fails every comparison, so the test for alpha >= 1 would take it as transparent; a value
    // that is not finite becomes opaque instead.
    if (!std::isfinite(FDisplayHeader.AlphaValue)) FDisplayHeader.AlphaValue = 1.0f;
    if (FSM) FColor = FSM->ColorOf(FDisplayHeader.Color);
    // Returns the length of the common part, not of the record; the stream now stands at the data
    // of the particular kind.
    return common;
}

int TPLElement::GetSize(int /*version*/) const { return ElementHeaderSize + DisplayHeaderSize; }

// Here start is the record's first byte and n its full length. Size sits 12 bytes into the record,
// the same offset ReadFromStream looks at. The stream is then moved to the record's end, or the
// next write would overwrite this record from byte 16 on.
int TPLElement::FinishWrite(TStream& Stream, std::int64_t start, int n, int version) {
    Stream.SetPosition(start + 12);
    WriteValue<std::int32_t>(Stream, n);
    Stream.SetPosition(start + n);
    FElementHeader.Size = n;
    const int expected = GetSize(version);
    // A difference from GetSize is reported but does not stop the write: the record keeps the
    // length really written.
    if (n != expected) ElementMessages().SizeError(std::string(KindWord()) + " - size error!");
    FModified = false;
    return n;
}

// A count equal to the limit is accepted. One above it is both sent to the message sink and
// thrown, whereas RecordError for reading only throws.
void TPLElement::CheckStoredCount(std::int64_t count, std::int64_t limit, const char* what) const {
    if (count <= limit) return;
    const std::string text = std::string(KindWord()) + " " + std::to_string(ID()) + ": " + std::to_string(count) + " " +
                             what + " do not fit the record (at most " + std::to_string(limit) + ")";
    ElementMessages().RecordError(text);
    throw EElementWriteError(text);
}

// Never returns normally, and the checks that call it count on that: they have no return of their
// own after the call.
void TPLElement::RecordError(const TStream& /*Stream*/, const std::string& what) const {
    throw EElementRecordError(std::string(KindWord()) + " record at " + std::to_string(FRecordStart) + ": " + what);
}

// A negative length is refused too, so a bad computed length cannot pass as small. The text shows
// at least 0 bytes left, even if reading has already gone past the end.
void TPLElement::NeedInRecord(const TStream& Stream, std::int64_t bytes, const char* what) const {
    if (bytes < 0 || bytes > RecordLeft(Stream))
        RecordError(Stream, std::string(what) + " needs " + std::to_string(bytes) + " bytes, the record has " +
                                std::to_string(std::max<std::int64_t>(RecordLeft(Stream), 0)) + " left");
}

void TPLElement::CheckReadCount(const TStream& Stream, std::int64_t count, std::int64_t itemSize,
                                const char* what) const {
    if (count < 0) RecordError(Stream, std::string("negative ") + what + " count " + std::to_string(count));
    // Dividing the space left avoids the overflow that count * itemSize could give with a huge
    // count. With 100 bytes left and 24-byte items the quotient is 4, so 4 items pass and 5 are
    // refused.
    if (itemSize > 0 && count > RecordLeft(Stream) / itemSize)
        RecordError(Stream, std::to_string(count) + " " + what + " do not fit the " +
                                std::to_string(std::max<std::int64_t>(RecordLeft(Stream), 0)) +
                                " bytes left in the record");
}

// Too much data read is an error, too little is only logged and skipped. Either the stream ends
// exactly at the record's end, ready for the next record, or an exception is thrown. The result is
// the stored Size, skipped bytes included.
int TPLElement::FinishRead(TStream& Stream) {
    const std::int64_t pos = Stream.Position();
    if (pos > RecordEnd()) RecordError(Stream, "its data run past the record's Size");
    if (pos < RecordEnd()) {
        Log::Warning("TPLElement", std::string(KindWord()) + " record at " + std::to_string(FRecordStart) + ": " +
                                       std::to_string(RecordEnd() - pos) + " bytes after its data skipped");
        Stream.SetPosition(RecordEnd());
    }
    return static_cast<int>(FElementHeader.Size);
}

void TPLElement::CheckFinite(const TStream& Stream, TVector3DSpan points) const {
    for (const TVector3D& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            RecordError(Stream, "a point is not finite");
}

void TPLElement::CheckFinite(const TStream& Stream, std::initializer_list<double> values) const {
    for (double v : values)
        if (!std::isfinite(v)) RecordError(Stream, "a value is not finite");
}

void TPLElement::CheckInModel(const TStream& Stream, std::initializer_list<double> values) const {
    // Written as a negated <= so that NaN, for which the comparison is false, is refused along
    // with values that are too large.
    for (double v : values)
        if (!(std::fabs(v) <= MaxRecordCoordinate)) RecordError(Stream, "a value lies beyond the model's extent");
}

// Catches a shape that leaves the model although its stored values fit, such as a circle centered
// on the limit with a radius above zero. Absent or invalid geometry is passed over, with no range
// asked for.
void TPLElement::CheckShapeRange(const TStream& Stream) const {
    if (!FGeometry || FGeometry->IsInvalid()) return;
    const TRange3D r = FGeometry->GetRange();
    for (double v : {r.Xmin, r.Ymin, r.Zmin, r.Xmax, r.Ymax, r.Zmax})
        if (!(std::fabs(v) <= MaxRecordCoordinate)) RecordError(Stream, "its shape lies beyond the model's extent");
}

// Lets a kind leave out an operation it does not support and still be created; the failure comes
// at the call and names both kind and operation.
void TPLElement::Abstract(const char* operation) const {
    throw EAbstractError(std::string(KindWord()) + ": " + operation + " is not implemented for this kind");
}

namespace {

[[noreturn]] void RefuseRecordNotFinite(const TPLElement& e) {
    const std::string text = std::string(e.KindWord()) + " " + std::to_string(e.ID()) + ": a value is not finite";
    ElementMessages().RecordError(text);
    throw EElementWriteError(text);
}

}  // namespace

// The counterpart of CheckFinite for writing: it raises a write error and also informs the message
// sink.
void RefuseNotFinite(const TPLElement& e, std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) RefuseRecordNotFinite(e);
}

void RefuseNotFinite(const TPLElement& e, TVector3DSpan points) {
    for (const TVector3D& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) RefuseRecordNotFinite(e);
}

// Packs each point into 24 bytes, x, y and z as little-endian doubles, and sends them in one
// write. The number of points is not written, so the reader must learn it elsewhere.
void WriteVertexArray(TStream& Stream, TVector3DSpan V) {
    std::vector<std::uint8_t> b(V.size() * 24);
    std::uint8_t* p = b.data();
    for (const TVector3D& v : V) {
        StoreLE(p, v.x);
        StoreLE(p + 8, v.y);
        StoreLE(p + 16, v.z);
        p += 24;
    }
    Stream.WriteBuffer(b.data(), b.size());
}

// The count n must be checked beforehand, for example by CheckReadCount with 24-byte items, as n *
// 24 bytes are requested here without a test. The buffer b is declared outside the branch because
// p may point into it until the loop ends.
void ReadVertexArray(TStream& Stream, TVector3DArray& V, std::size_t n) {
    std::vector<std::uint8_t> b;
    const std::uint8_t* p = Stream.ReadInPlace(n * 24);
    if (!p) {
        b.resize(n * 24);
        Stream.ReadBuffer(b.data(), b.size());
        p = b.data();
    }
    // V is resized only after the bytes are at hand, so a read that throws leaves its old contents
    // alone.
    V.resize(n);
    for (TVector3D& v : V) {
        v = {LoadLE<double>(p), LoadLE<double>(p + 8), LoadLE<double>(p + 16)};
        p += 24;
    }
}

// --- copies ---------------------------------------------------------------------------

std::unique_ptr<TPLElement> TPLElement::BaseCopy() const {
    // Copies headers, color and visibility, but neither geometry nor owner; a kind that needs its
    // shape in the copy has to add it. The result is null when the factory makes no element for
    // the type.
    std::unique_ptr<TPLElement> copy = CreateElementOfType(ElementType(), FFileId, FSM);
    if (!copy) return nullptr;
    copy->FElementHeader = FElementHeader;
    copy->FDisplayHeader = FDisplayHeader;
    copy->FColor = FColor;
    copy->FVisible = FVisible;
    return copy;
}

std::unique_ptr<TPLElement> TPLElement::CopyElement() const { return BaseCopy(); }

// --- owner chain ----------------------------------------------------------------------

TVector3D TPLElement::OwnPointToModel(const TVector3D& v, const TP_Geometry* /*g*/) const { return v; }

// Applies this element's own placement first and then each owner's, from the inside out. Owners
// get null for g, since that geometry belongs to this element and not to them.
TVector3D TPLElement::RecalcVertex3D(const TVector3D& v, const TP_Geometry* g) const {
    const TVector3D r = OwnPointToModel(v, g);
    return FOwner ? FOwner->RecalcVertex3D(r, nullptr) : r;
}

TVector3F TPLElement::RecalcAxe3F(const TVector3F& v) const {
    // The element's own step is computed in double, but the result is rounded to float at each
    // level; RecalcAxe3D stays in double along the whole chain.
    const TVector3F r = Vector3DTo3F(OwnAxeToModel(Vector3FTo3D(v)));
    return FOwner ? FOwner->RecalcAxe3F(r) : r;
}

TVector3D TPLElement::RecalcAxe3D(const TVector3D& v) const {
    const TVector3D r = OwnAxeToModel(v);
    return FOwner ? FOwner->RecalcAxe3D(r) : r;
}

// Returns a separate geometry in model coordinates and leaves the element's own unchanged. An
// identity matrix is not applied, and null comes back when there is nothing to clone.
std::unique_ptr<TP_Geometry> TPLElement::TransformedGeometry() const {
    if (!FGeometry) return nullptr;
    std::unique_ptr<TP_Geometry> g = FGeometry->Clone();
    if (!g) return nullptr;
    const TMatrix4x4D m = RealMatrix3D(MatIdentity(), 0);
    if (!(m == MatIdentity())) g->Transform(m);
    return g;
}

// Step 0 leaves out the starting element's own matrix. For an element inside A, itself inside B, m
// passes through unchanged at step 0, then A applies its matrix at step 1 and B at step 2.
TMatrix4x4D TPLElement::RealMatrix3D(const TMatrix4x4D& m, int step) const {
    const TMatrix4x4D r = step <= 0 ? m : OwnRealMatrix(m);
    return FOwner ? FOwner->RealMatrix3D(r, step + 1) : r;
}

// --- measures -------------------------------------------------------------------------

bool TPLElement::IsPointInside(const TVector3D& p) const {
    // The cheap test against the stored range comes first, with a tolerance so that points on its
    // border still reach the exact test. It depends on the range being up to date.
    if (!PointInRange3D(p, FElementHeader.Range, CoarseTolerance)) return false;
    return FGeometry && FGeometry->IsPointInside(p);
}

bool TPLElement::CalcElementRange(const TMatrix4x4D& tm, std::uint16_t aspects, TRange3D& rng) const {
    // One shared aspect bit is enough here, while CalcArea and CalcVolume want equality: an
    // element with Aspect 3 passes a mask of 1 here but counts as 0 there. On false, rng is left
    // untouched.
    if (!FVisible || (aspects & FElementHeader.Aspect) == 0 || !FGeometry) return false;
    rng = FGeometry->CalcRealRange(tm);
    return true;
}

double TPLElement::CalcArea(std::uint16_t el_aspect, bool only_lateral, bool rng_area, bool /*sum_rng*/) const {
    if (!FVisible || FElementHeader.Aspect != el_aspect) return 0;
    // Measures the box around the element instead of its shape, so this works without geometry.
    if (rng_area) return Range3DSurfaceArea(FElementHeader.Range);
    return FGeometry ? FGeometry->GetArea(only_lateral) : 0;
}

double TPLElement::CalcVolume(std::uint16_t el_aspect, double shell_thickness, bool only_lateral, bool rng_volume,
                              bool /*sum_rng*/) const {
    if (!FVisible || FElementHeader.Aspect != el_aspect) return 0;
    if (rng_volume) return Range3DVolume(FElementHeader.Range);
    return FGeometry ? FGeometry->CalcVolume(shell_thickness, only_lateral) : 0;
}

void TPLElement::GetHandles(std::vector<std::unique_ptr<TPLHandle>>& /*hl*/) {}

// --- transforms -----------------------------------------------------------------------

void TPLElement::Translate(const TVector3D& value, bool OwnerCall) {
    // With OwnerCall the owner is moving its members itself: even tiny moves are carried out, so
    // that members do not drift from it, and the owner is not notified back.
    if (!OwnerCall && Vec3DLength(value) < LengthTolerance) return;
    if (FGeometry) FGeometry->Translate(value, false);
    // A translation keeps the box's size, so the stored range is shifted by the same vector and
    // need not be computed again.
    Range3DTranslate(FElementHeader.Range, value);
    FModified = true;
    if (!OwnerCall && FOwner) FOwner->OnChange(this);
}

void TPLElement::Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool OwnerCall) {
    if (!OwnerCall && std::fabs(angle) < LengthTolerance) return;
    if (FGeometry) FGeometry->Transform(MatRotationAtPoint(Vec3FNormalize(axe), point, angle));
    // Null as Sender refreshes range and modified flag without telling the owner.
    OnChange(nullptr);
}

void TPLElement::Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool /*OwnerCall*/) {
    if (FGeometry) FGeometry->Scale(x_scale, y_scale, z_scale, point);
    OnChange(nullptr);
}

void TPLElement::ScaleUniform(double value, const TVector3D& point, bool /*OwnerCall*/) {
    if (FGeometry) FGeometry->ScaleUniform(value, point);
    OnChange(nullptr);
}

void TPLElement::Mirror(const TVector3D& point, const TVector3D& direction, bool /*OwnerCall*/) {
    if (FGeometry) FGeometry->Mirror(point, direction);
    OnChange(nullptr);
}

void TPLElement::Transform(const TMatrix4x4D& mat, bool /*OwnerCall*/) {
    if (FGeometry) FGeometry->Transform(mat);
    OnChange(nullptr);
}

void TPLElement::SetTransformation(const TVector3D& orgn, const TVector3F& z, const TVector3F& x) {
    if (FGeometry) FGeometry->SetTransformation(orgn, z, x);
}

void TPLElement::ProjectToXYPlane(bool /*OwnerCall*/) {
    if (!FGeometry) return;
    FGeometry->ProjectToXYPlane();
    OnChange(nullptr);
}

// --- drawing --------------------------------------------------------------------------

void TPLElement::Draw(const TRenderSettings&, TViewOptions&, bool, bool) { Abstract("Draw"); }
void TPLElement::DrawStandard(const TRenderSettings&, TViewOptions&, bool, bool) { Abstract("DrawStandard"); }
void TPLElement::DrawConstruction(const TRenderSettings&, TViewOptions&, bool, bool) { Abstract("DrawConstruction"); }
void TPLElement::DrawBoundingBox() { Abstract("DrawBoundingBox"); }

// Returns whether to draw in this pass, and leaves RangeVisible, dist and tlr behind for later
// passes. The distance has to be settled before the tolerance, which depends on it in perspective.
bool TPLElement::FirstPassVisible(const TRenderSettings& rs, TViewOptions& VO, bool CheckVisibility, bool tolerance,
                                  bool meshLod) {
    if (CheckVisibility) {
        RangeVisible = Range3DInFrustum(FElementHeader.Range, dist, VO.Frustum);
        if (!RangeVisible) return false;
    } else {
        dist = FDIST;
        RangeVisible = true;
    }
    if (tolerance) tlr = meshLod ? MeshTolerance(rs, VO, dist) : ViewTolerance(rs, VO, dist);
    if (!VO.TransparentMode) return true;
    if (FDisplayHeader.AlphaValue >= 1.0f) {
        FIsTransparent = false;
        return true;
    }
    // A transparent element is counted and normally held back by returning false; in construction
    // or selection mode it is drawn straight away. Its alpha goes into FColor.w because GLColor
    // passes that on to OpenGL.
    ++VO.TransparentCount;
    FIsTransparent = true;
    FColor.w = FDisplayHeader.AlphaValue;
    return VO.ConstructionMode || VO.SelectionMode;
}

void TPLElement::DrawSolid(const TRenderSettings& rs, TViewOptions& VO, bool flag, bool CheckVisibility,
                           TSolidDrawOp op, const TSolidDrawing& how) {
    if ((FElementHeader.Aspect & rs.Aspects) == 0) return;
    auto tolerance = [&] { tlr = how.MeshLod ? MeshTolerance(rs, VO, dist) : ViewTolerance(rs, VO, dist); };
    if (op == TSolidDrawOp::Draw) {
        if (VO.PassNumber == 0 && !FirstPassVisible(rs, VO, CheckVisibility, how.Curved, how.MeshLod)) return;
        // Passes after the first do not test the frustum again but use the RangeVisible stored in
        // pass 0. If CheckVisibility is off, the stored result counts only with RangeTestAlways.
        if (!RangeVisible && (how.RangeTestAlways || CheckVisibility)) return;
    } else if (CheckVisibility) {
        // Uses a local distance, so dist is overwritten only where the drawing options ask for it.
        double d = 0;
        if (!Range3DInFrustum(FElementHeader.Range, d, VO.Frustum)) return;
        if (how.KeepDist) {
            dist = d;
            tolerance();
        } else if (how.Curved) {
            // Held at 0 or more, since a negative distance would make the perspective tolerance
            // too fine.
            dist = std::max(d, 0.0);
            tolerance();
        }
    } else if (how.KeepDist) {
        tolerance();
    } else if (how.Curved) {
        dist = std::max(FDIST, 0.0);
        tolerance();
    } else if (how.StandardVDist && op == TSolidDrawOp::Standard) {
        dist = FDIST;
    }
    GLApi& gl = CurrentGL();
    const float w = LineWidthInPixels(rs, VO, FDisplayHeader.LineWidth);
    // A marked element takes the hilite or selection color and is drawn one unit wider, so it
    // stands out from its plain form.
    if (flag) {
        GLColor(op == TSolidDrawOp::Construction ? rs.HiliteColor : rs.SelectionColor);
        gl.LineWidth(w + 1);
    } else {
        GLColor(FColor);
        gl.LineWidth(w);
    }
    // Patterns 0 and 0xFFFF are left out: the first would draw nothing, the second is a solid
    // line.
    const bool styled = op != TSolidDrawOp::Construction && VO.ShowLineStyles && FDisplayHeader.LineStyle > 0 &&
                        FDisplayHeader.LineStyle < 0xFFFF;
    if (styled) {
        // With HiddenLines the stipple switch is left alone, here and in the matching Disable at
        // the end, so whatever was set outside stays in force; only the pattern changes.
        if (!VO.HiddenLines) gl.Enable(GL_LINE_STIPPLE);
        gl.LineStipple(2, FDisplayHeader.LineStyle);
    }
    if (FGeometry && !FGeometry->IsInvalid()) {
        switch (op) {
            case TSolidDrawOp::Draw:
                FGeometry->Draw(!VO.Mode, how.FillMode, false, how.SettingsTolerance ? rs.GeometryTolerance : tlr,
                                true);
                break;
            case TSolidDrawOp::Standard: FGeometry->Draw(!VO.Mode, how.FillMode, false, tlr, false); break;
            case TSolidDrawOp::Construction: FGeometry->Draw(true, false, true, tlr, true); break;
        }
    }
    if (styled && !VO.HiddenLines) gl.Disable(GL_LINE_STIPPLE);
}

void TPLElement::UpdateColor() {
    if (FSM) FColor = FSM->ColorOf(FDisplayHeader.Color);
}

void TPLElement::SetGraphicAttributes(const TAppGraphicAttributes& ga) {
    const float alpha = 1.0f - ga.Transparency;
    // Compared before the fields are overwritten; afterwards a difference could no longer be seen.
    // Alpha is the complement of transparency, so 0.25 gives 0.75.
    if (FDisplayHeader.LineWidth != ga.LineWidth || FDisplayHeader.LineStyle != ga.LineStyle ||
        FDisplayHeader.Color != ga.Color || FElementHeader.Level != ga.Level ||
        std::fabs(static_cast<double>(FDisplayHeader.AlphaValue) - alpha) > LengthTolerance)
        FModified = true;
    FDisplayHeader.LineWidth = std::clamp<std::uint8_t>(ga.LineWidth, 1, 16);
    FDisplayHeader.LineStyle = ga.LineStyle;
    FDisplayHeader.Color = ga.Color;
    FElementHeader.Level = ga.Level;
    FDisplayHeader.AlphaValue = alpha;
    // The color comes ready-made from the attributes, without a lookup in the styles.
    FColor = ga.ColorValue;
}

void TPLElement::SetStyles(TElementStyles* sman) {
    FSM = sman;
    if (FSM) FColor = FSM->ColorOf(FDisplayHeader.Color);
}

void TPLElement::PrepareRenderMesh(TVOManager& rdm) {
    // An existing mesh is kept as long as the element is unmodified.
    if (FGeometry && (FModified || !FGeometry->RenderMesh())) FGeometry->PrepareRenderMesh(rdm, SLOD, 0, 0, 0, false);
}

void TPLElement::SetIsTransparent(bool Value) {
    FIsTransparent = Value;
    // Transparency only adds up towards the owners: one transparent member marks the owner, but
    // setting a member to false does not clear the owner's mark, since its own state is kept by
    // the "or".
    if (FOwner) FOwner->SetIsTransparent(FOwner->IsTransparent() || Value);
}

// OpenGL names have 32 bits, so the 64-bit value is split: the high half replaces the top of the
// name stack and the low half is pushed on it. 0x0000000100000002 gives 1, then 2. The name stack
// must not be empty beforehand, and one PopName per call removes the low half again.
void TPLElement::LoadName(std::uint64_t p) {
    CurrentGL().LoadName(static_cast<GLuint>(p >> 32));
    CurrentGL().PushName(static_cast<GLuint>(p & 0xFFFFFFFFu));
}

void TPLElement::PopName() { CurrentGL().PopName(); }

float LineWidthInPixels(const TRenderSettings& rs, const TViewOptions& VO, std::uint8_t w) {
    if (!VO.ShowLineWeights) return 1.0f;
    // Widths 1..16 map to table entries 0..15; the clamp keeps idx - 1 within them. Outside
    // graphics mode the index itself is the width, so 3 with a scale factor of 2 gives 6.
    const int idx = std::clamp<int>(w, 1, 16);
    if (VO.GraphicsMode)
        return static_cast<float>(VO.PixPerUnit * rs.LineWidthsMapping[static_cast<std::size_t>(idx - 1)] *
                                  VO.LineWidthScaleFactor);
    return static_cast<float>(idx) * VO.LineWidthScaleFactor;
}

void ApplyLineStyleStipple(const TRenderSettings& rs, const TViewOptions& VO, std::uint16_t style) {
    if (VO.GraphicsMode) {
        if (!rs.LineStyles) return;
        for (const TLineStyle& ls : *rs.LineStyles)
            if (ls.Pattern == style) {
                CurrentGL().LineStipple(ls.ScaleFactor, ls.AltPattern);
                return;
            }
        // A style missing from the table leaves the current stipple as it was.
        return;
    }
    if (VO.ImageMode) {
        // The repeat factor grows with the line width scale, rounded first: 1.4 gives 2 and 3.0
        // gives 6.
        CurrentGL().LineStipple(2 * static_cast<GLint>(std::nearbyint(VO.LineWidthScaleFactor)), style);
        return;
    }
    CurrentGL().LineStipple(2, style);
}

// The model length one pixel covers, times Lod. With Lod 1, VPSize 100, 1000 pixels, DK 0 and
// Scale 1 it is 0.1; in perspective, dist 50 and PersAngle 0.5 raise it to (100 + 50) / 1000 =
// 0.15, so distant elements are drawn coarser. The pixel size, the scale and 1 - DK must not be
// zero.
double ViewTolerance(const TRenderSettings& rs, const TViewOptions& VO, double dist) {
    const double k = 1.0 - VO.DK;
    // This draw type uses a fixed tolerance that depends on neither the viewport nor the distance.
    if (rs.DrawType == dtViewing) return k * rs.GeometryTolerance / rs.Scale;
    const double px = static_cast<double>(VO.VPPixelSize);
    if (VO.Perspective) return rs.Lod * (VO.VPSize + 2.0 * dist * VO.PersAngle) / (k * px * rs.Scale);
    return rs.Lod * VO.VPSize / (k * px * rs.Scale);
}

// Like ViewTolerance but without the division by Scale and without the fixed viewing tolerance: at
// Scale 2 its result is twice the other's.
double MeshTolerance(const TRenderSettings& rs, const TViewOptions& VO, double dist) {
    const double k = 1.0 - VO.DK;
    const double px = static_cast<double>(VO.VPPixelSize);
    if (VO.Perspective) return rs.Lod * (VO.VPSize + 2.0 * dist * VO.PersAngle) / (k * px);
    return rs.Lod * VO.VPSize / (k * px);
}

void GLColor(const TVector4F& c) { CurrentGL().Color4f(c.x, c.y, c.z, c.w); }

// The base element has no solid parameters to offer and returns a default-constructed set.
TSolidParameters TPLElement::SolidParameters() { return {}; }

}  // namespace cvp
