/*
 * Keeps an open chain of vertices in a TPG_Polyline and gives it editing, storage, splitting and
 * drawing. Each edit goes to the geometry first and ends in OnChange(this), so listeners see the
 * finished state. Storing and loading must agree on the width of the vertex count, which depends
 * on the file version, and GetSize has to follow the same choice. Splitting is done by a free
 * function that works on plain vertex arrays and leaves its input alone; the element then swaps in
 * the first half and returns the second.
 */
#include "engine/elements/PLLineString.h"

#include <GL/gl.h>

#include "engine/elements/KindProperties.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/StreamUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "platform/gl/GLApi.h"

namespace cvp {

TPLLineString::TPLLineString() {
    FElementHeader.ElementType = etLineString;
    SetGeometry(std::make_unique<TPG_Polyline>());
}

// The array is taken by value and moved on, so a caller that passes a temporary pays for no copy
// of the vertices.
TPLLineString::TPLLineString(TVector3DArray verts) : TPLLineString() {
    PolylineGeometry()->SetData(std::move(verts), false, true);
    OnChange(this);
}

void TPLLineString::AddVertex(const TVector3D& data) {
    PolylineGeometry()->AddVertex(data);
    OnChange(this);
}

void TPLLineString::InsertVertex(int index, const TVector3D& data) {
    PolylineGeometry()->InsertVertex(index, data);
    OnChange(this);
}

void TPLLineString::RemoveVertex(int index) {
    PolylineGeometry()->RemoveVertex(index);
    OnChange(this);
}

int TPLLineString::GetSize(int version) const {
    // The common 98 bytes, the count in 4 or 2 bytes, then 24 per vertex. Three vertices make 102
    // + 72 = 174 bytes in version 1 and 172 in the others.
    return (version == 1 ? 102 : 100) + 24 * PolylineGeometry()->VertsCount();
}

int TPLLineString::WriteToStream(TStream& Stream, int version) {
    const TVertexList& v = PolylineGeometry()->Vertices();
    // A 16-bit count ends at 65535; without this test the cast below would turn 65536 vertices
    // into a count of 0. Version 1 stores 32 bits and skips it.
    if (version != 1) CheckStoredCount(static_cast<std::int64_t>(v.size()), 65535, "vertices");
    RefuseNotFinite(*this, v);
    const std::int64_t start = Stream.Position();
    int n = TPLElement::WriteToStream(Stream, version);
    if (version == 1) {
        WriteValue<std::int32_t>(Stream, static_cast<std::int32_t>(v.size()));
        n += 4;
    } else {
        WriteValue<std::uint16_t>(Stream, static_cast<std::uint16_t>(v.size()));
        n += 2;
    }
    WriteVertexArray(Stream, v);
    n += static_cast<int>(24 * v.size());
    return FinishWrite(Stream, start, n, version);
}

int TPLLineString::ReadFromStream(TStream& Stream, int version) {
    TPLElement::ReadFromStream(Stream, version);
    std::int64_t count = 0;
    if (version == 1) {
        NeedInRecord(Stream, 4, "the vertex count");
        count = ReadValue<std::int32_t>(Stream);
    } else {
        NeedInRecord(Stream, 2, "the vertex count");
        count = ReadValue<std::uint16_t>(Stream);
    }
    // Has to come before the array is read: the version 1 count is signed, and a negative one
    // would become a huge size in the cast to size_t.
    CheckReadCount(Stream, count, 24, "vertices");
    TVector3DArray v;
    ReadVertexArray(Stream, v, static_cast<std::size_t>(count));
    CheckFinite(Stream, v);
    PolylineGeometry()->SetData(std::move(v), false, true);
    return FinishRead(Stream);
}

// The shared body of both copies. The flag goes to SetData as its last argument: CopyElement
// passes true, as the other SetData calls here do, and CopyElement2 passes false.
std::unique_ptr<TPLElement> TPLLineString::Copy(bool rebuild) const {
    std::unique_ptr<TPLElement> copy = BaseCopy();
    if (auto* l = dynamic_cast<TPLLineString*>(copy.get()))
        l->PolylineGeometry()->SetData(PolylineGeometry()->Vertices(), false, rebuild);
    return copy;
}

std::unique_ptr<TPLElement> TPLLineString::CopyElement() const { return Copy(true); }
std::unique_ptr<TPLElement> TPLLineString::CopyElement2() const { return Copy(false); }

void TPLLineString::SetVertex(int index, const TVector3D& value) {
    const int n = PolylineGeometry()->VertsCount();
    // The two ends go through the base class setters, named explicitly so that no override is
    // picked. Index 0 is tested first, so in a chain of one vertex it counts as the start.
    if (index == 0)
        TPLinearElement::SetStartPoint(value);
    else if (index == n - 1)
        TPLinearElement::SetEndPoint(value);
    else
        PolylineGeometry()->SetVertex(index, value);
    OnChange(this);
}

// Normal and D are written only when the result is true; otherwise the caller's values stay as
// they were.
bool TPLLineString::isPlanar(TVector3F& Normal, double& D) const {
    if (!LinearGeometry()->Planar()) return false;
    LinearGeometry()->GetPlane(D, Normal);
    return true;
}

// Walks the segments until the running length e passes the target. For x = 0, 10, 30 and rest_part
// 0.5 the total is 30 and the target 15; the second segment spans 10 to 30, f is (15 - 10) / 20 =
// 0.25 and p is 15, giving head 0, 10, 15 and tail 15, 30. An empty path, a single vertex or a
// path of no length returns false.
bool SplitVertexPath(TVector3DSpan v, double rest_part, TVector3DArray& head, TVector3DArray& tail) {
    double total = 0;
    for (std::size_t i = 0; i + 1 < v.size(); ++i) total += Vec3DDistance(v[i], v[i + 1]);
    const double target = rest_part * total;
    double e = 0;
    for (std::size_t i = 0; i + 1 < v.size(); ++i) {
        const double h = Vec3DDistance(v[i], v[i + 1]);
        // The comparison is strict: a target exactly at an inner vertex falls to the next segment
        // that has length, with f = 0, and a target equal to the whole length matches none.
        if (e + h > target) {
            const double f = h > 0 ? (target - e) / h : 0;
            const TVector3D p = Vec3DAdd(v[i], Vec3DScale(Vector3DFromTo(v[i], v[i + 1]), f));
            // The head takes vertices 0 to i and then p; the tail starts with p and goes on from i
            // + 1, so both parts share the split point.
            head.assign(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            head.push_back(p);
            tail.assign(1, p);
            tail.insert(tail.end(), v.begin() + static_cast<std::ptrdiff_t>(i) + 1, v.end());
            return true;
        }
        e += h;
    }
    return false;
}

std::unique_ptr<TPLElement> TPLLineString::SplitElement(double rest_part) {
    TVector3DArray head, tail;
    // A null result leaves this element untouched, with no notification.
    if (!SplitVertexPath(PolylineGeometry()->Vertices(), rest_part, head, tail)) return nullptr;
    // Replacing the vertices is possible now because head and tail are arrays of their own, not
    // views into the old ones.
    PolylineGeometry()->SetData(std::move(head), false, true);
    auto rest = std::make_unique<TPLLineString>(std::move(tail));
    rest->SetDisplayHeader(FDisplayHeader);
    OnChange(this);
    return rest;
}

void TPLLineString::Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) {
    if ((FElementHeader.Aspect & rs.Aspects) == 0) return;
    // Skips elements whose range lies outside the view frustum, but only when the caller asks for
    // the test.
    if (CheckVisibility && !Range3DInFrustum(FElementHeader.Range, dist, VO.Frustum)) return;
    GLApi& gl = CurrentGL();
    const float w = LineWidthInPixels(rs, VO, FDisplayHeader.LineWidth);
    GLColor(isSelected ? rs.SelectionColor : FColor);
    gl.LineWidth(isSelected ? w + 1 : w);
    const std::uint16_t style = FDisplayHeader.LineStyle;
    // Patterns 0 and 65535 are both drawn as a plain line: all 16 bits set has no gaps, and a
    // stipple of 0 would show nothing.
    if (VO.ShowLineStyles && style > 0 && style < 65535) {
        if (!VO.HiddenLines) gl.Enable(GL_LINE_STIPPLE);
        // The factor 2 stretches each pattern bit over two pixels. With HiddenLines on, the enable
        // above is left out, while the pattern is still set.
        gl.LineStipple(2, style);
        FGeometry->Draw(false, false, false, tlr, true);
        // Stippling is global GL state and would carry over to whatever is drawn next.
        gl.Disable(GL_LINE_STIPPLE);
    } else {
        FGeometry->Draw(false, false, false, tlr, true);
    }
}

void TPLLineString::DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite,
                                     bool /*CheckVisibility*/) {
    if ((FElementHeader.Aspect & rs.Aspects) == 0) return;
    DrawCurveGeometry(*this, rs, VO, Hilite, rs.HiliteColor, false, true, false, true);
}

void TPLLineString::FillKindProperties(TKindProperties& p) const {
    AddVertexRows(p, PolylineGeometry()->VertsCount());
    AddLengthRow(p, ELength());
}

}  // namespace cvp
