/*
 * Keeps a closed polygon as a vertex list inside a polyline geometry and moves it between memory,
 * stream records and the screen. Whole-list changes go through SetVertices, which hands over the
 * fill state with the points, so FFill has to be set before it runs. Single-vertex edits go
 * straight to the geometry and then call OnChange. Writing and reading share three record layouts
 * and GetSize repeats their arithmetic, so a layout change has to be made in those methods
 * together.
 */
#include "engine/elements/PLShape.h"

#include <cmath>

#include "engine/elements/KindProperties.h"
#include "engine/elements/PLLineString.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/StreamUtils.h"
#include "engine/foundation/VectorArithmetic.h"

namespace cvp {

// An empty, unfilled polygon is installed at once because PolylineGeometry() casts FGeometry
// without a check.
TPLShape::TPLShape() {
    FElementHeader.ElementType = etShape;
    SetGeometry(TPG_Polyline::Polygon({}, false));
}

TPLShape::TPLShape(TVector3DArray verts, TFillType fill) : TPLShape() {
    // Must precede SetVertices, which reads FFill to tell the geometry whether it is filled.
    FFill = fill;
    SetVertices(std::move(verts), true);
    OnChange(this);
}

std::unique_ptr<TPLShape> TPLShape::Rectangle(const TVector3D& origin, const TVector3F& X_Axe, const TVector3F& Y_Axe,
                                              double width, double height, TFillType fill) {
    return std::make_unique<TPLShape>(RectanglePoints(origin, X_Axe, Y_Axe, width, height, false), fill);
}

std::unique_ptr<TPLShape> TPLShape::RegularPolygon(const TVector3D& origin, const TVector3F& X_Axe,
                                                   const TVector3F& normal, std::int32_t edge_number, double size,
                                                   bool Inscribe, TFillType fill) {
    // Y completes the polygon's plane: normal (0,0,1) with X_Axe (1,0,0) gives (0,1,0). Parallel
    // inputs have a zero cross product, which the length test below turns into a null result.
    const TVector3F Y = Vec3FNormalize(Vec3FCross(normal, X_Axe));
    if (edge_number < 3 || Vec3FLength(Y) < LengthTolerance) return nullptr;
    return std::make_unique<TPLShape>(RegularPolygonPoints(origin, X_Axe, Y, edge_number, size, 0, Inscribe), fill);
}

// Opaque and outline fills both reach the geometry as filled. OnChange is not called here, so a
// caller that needs the notification makes it itself.
void TPLShape::SetVertices(TVertexList verts, bool rebuild) {
    PolylineGeometry()->SetData(std::move(verts), FFill != TFillType::None, rebuild);
}

void TPLShape::AddVertex(const TVector3D& data) {
    PolylineGeometry()->AddVertex(data);
    OnChange(this);
}

void TPLShape::InsertVertex(int index, const TVector3D& data) {
    PolylineGeometry()->InsertVertex(index, data);
    OnChange(this);
}

void TPLShape::RemoveVertex(int index) {
    PolylineGeometry()->RemoveVertex(index);
    OnChange(this);
}

int TPLShape::GetSize(int version) const {
    const int n = Count();
    // The common part takes 98 bytes. Version 1 adds two fill bytes and a 4-byte count (104), plus
    // a colour byte for an outline fill; versions 2 to 5 add fill, colour and a 2-byte count
    // (102); the current layout adds a hatch flag (103). Four vertices take 96 more, so an outline
    // square without a hatch is 201, 198 or 199 bytes.
    if (version == 1) return 104 + 24 * n + (FFill == TFillType::Outline ? 1 : 0);
    if (version >= 2 && version <= 5) return 102 + 24 * n;
    return 103 + 24 * n + (FHasPattern && FPattern ? FPattern->GetSize(version) : 0);
}

int TPLShape::WriteToStream(TStream& Stream, int version) {
    const TVertexList& v = PolylineGeometry()->Vertices();
    // Later layouts store the count in 16 bits, so a longer list is checked before the first byte
    // goes out. Version 1 has a 32-bit count and skips this.
    if (version != 1) CheckStoredCount(static_cast<std::int64_t>(v.size()), 65535, "vertices");
    RefuseNotFinite(*this, v);
    const std::int64_t start = Stream.Position();
    int n = TPLElement::WriteToStream(Stream, version);
    const auto fill = static_cast<std::uint8_t>(FFill);
    if (version == 1) {
        WriteValue(Stream, fill);
        // Version 1 carries the fill byte twice; the reader uses the first and discards the
        // second.
        WriteValue(Stream, fill);
        n += 2;
        if (FFill == TFillType::Outline) {
            WriteValue(Stream, FFillColor);
            ++n;
        }
        WriteValue<std::int32_t>(Stream, static_cast<std::int32_t>(v.size()));
        n += 4;
    } else {
        WriteValue(Stream, fill);
        WriteValue(Stream, FFillColor);
        n += 2;
        // Version 0 stands for the current layout, the same as 6 and above.
        const bool current = version == 0 || version >= 6;
        if (current) {
            // The flag uses the same condition as the hatch write after the vertices. If the two
            // differed, the reader would look for a hatch record that is not there, or miss one
            // that is.
            WriteValue<std::uint8_t>(Stream, FHasPattern && FPattern ? 1 : 0);
            ++n;
        }
        WriteValue<std::uint16_t>(Stream, static_cast<std::uint16_t>(v.size()));
        n += 2;
    }
    WriteVertexArray(Stream, v);
    n += static_cast<int>(24 * v.size());
    if ((version == 0 || version >= 6) && FHasPattern && FPattern) n += FPattern->WriteToStream(Stream, version);
    return FinishWrite(Stream, start, n, version);
}

int TPLShape::ReadFromStream(TStream& Stream, int version) {
    TPLElement::ReadFromStream(Stream, version);
    std::uint8_t fill = 0, hasPattern = 0;
    std::int64_t count = 0;
    if (version == 1) {
        NeedInRecord(Stream, 2, "the fill settings");
        fill = ReadValue<std::uint8_t>(Stream);
        ReadValue<std::uint8_t>(Stream);
        if (fill == static_cast<std::uint8_t>(TFillType::Outline)) {
            NeedInRecord(Stream, 1, "the fill colour");
            FFillColor = ReadValue<std::uint8_t>(Stream);
        }
        NeedInRecord(Stream, 4, "the vertex count");
        count = ReadValue<std::int32_t>(Stream);
    } else {
        const bool current = version == 0 || version >= 6;
        NeedInRecord(Stream, current ? 5 : 4, "the fill settings and vertex count");
        fill = ReadValue<std::uint8_t>(Stream);
        FFillColor = ReadValue<std::uint8_t>(Stream);
        if (current) hasPattern = ReadValue<std::uint8_t>(Stream);
        count = ReadValue<std::uint16_t>(Stream);
    }
    FFill = static_cast<TFillType>(fill);
    // The count comes from the stream, and in version 1 it is signed, so it is checked against 24
    // bytes per vertex before the cast to size_t and the array read.
    CheckReadCount(Stream, count, 24, "vertices");
    TVector3DArray v;
    ReadVertexArray(Stream, v, static_cast<std::size_t>(count));
    CheckFinite(Stream, v);
    // An element that is read again must not keep the hatch it had before, as the new record may
    // carry none.
    FPattern.reset();
    FHasPattern = false;
    if (hasPattern) {
        ReadPattern(Stream, version, true);
        FHasPattern = true;
    }
    const int n = FinishRead(Stream);
    if (FSM && FFill == TFillType::Outline) FillCol = FSM->ColorOf(FFillColor);
    // Comes after FFill is taken from the record, because the geometry's filled state is derived
    // from it. The hatch gets its owner once the new boundary is in place.
    SetVertices(std::move(v), true);
    if (FPattern) FPattern->SetOwner(this);
    return n;
}

// The fill is copied before the vertices for SetVertices' sake, and the hatch last, when the
// copy's boundary is built.
std::unique_ptr<TPLElement> TPLShape::CopyElement() const {
    std::unique_ptr<TPLElement> copy = BaseCopy();
    if (auto* s = dynamic_cast<TPLShape*>(copy.get())) {
        s->FFill = FFill;
        s->FFillColor = FFillColor;
        s->SetVertices(PolylineGeometry()->Vertices(), true);
        CopyPatternTo(*s);
    }
    return copy;
}

// The lighter copy: the geometry is told not to rebuild, and the hatch is left out.
std::unique_ptr<TPLElement> TPLShape::CopyElement2() const {
    std::unique_ptr<TPLElement> copy = BaseCopy();
    if (auto* s = dynamic_cast<TPLShape*>(copy.get())) {
        s->FFill = FFill;
        s->FFillColor = FFillColor;
        s->SetVertices(PolylineGeometry()->Vertices(), false);
    }
    return copy;
}

void TPLShape::SetVertex(int index, const TVector3D& value) {
    // A move within tolerance returns before OnChange, so it triggers no notification either.
    if (Vec3DEqualTol(PolylineGeometry()->GetVertex(index), value, LengthTolerance)) return;
    PolylineGeometry()->SetVertex(index, value);
    OnChange(this);
}

bool TPLShape::isPlanar(TVector3F& Normal, double& D) const {
    // Normal and D are filled in even when the result is false, so callers must test the return
    // value before relying on them.
    LinearGeometry()->GetPlane(D, Normal);
    return LinearGeometry()->Planar();
}

std::unique_ptr<TPLElement> TPLShape::SplitElement(double rest_part) {
    TVector3DArray head, tail;
    // A failed split returns null before anything is modified, leaving the shape as it was.
    if (!SplitVertexPath(PolylineGeometry()->Vertices(), rest_part, head, tail)) return nullptr;
    SetVertices(std::move(head), true);
    auto rest = std::make_unique<TPLLineString>(std::move(tail));
    rest->SetDisplayHeader(FDisplayHeader);
    OnChange(this);
    return rest;
}

bool TPLShape::AttachPattern(std::unique_ptr<TPG_HatchObject> pattern, bool inv_norm) {
    // A null pattern leaves an existing hatch in place; any other replaces it, and the shape takes
    // ownership.
    if (!pattern) return false;
    FPattern = std::move(pattern);
    FHasPattern = true;
    FPattern->SetOwner(this);
    FPattern->Attach(LinearGeometry(), inv_norm, true);
    return true;
}

void TPLShape::Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) {
    DrawRegion(rs, VO, isSelected, CheckVisibility, {true, false, true, true});
}

void TPLShape::DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) {
    DrawRegionConstruction(rs, VO, Hilite, CheckVisibility, false);
}

void TPLShape::FillKindProperties(TKindProperties& p) const {
    TPRegionElement::FillKindProperties(p);
    AddFillRows(p, Fill(), FillColor());
    // The count falls back to 0 when the geometry is not a linear one.
    const auto* g = dynamic_cast<const TP_LinearGeometry*>(Geometry());
    AddVertexRows(p, g ? g->VertsCount() : 0);
    AddLengthRow(p, ELength());
}

}  // namespace cvp
