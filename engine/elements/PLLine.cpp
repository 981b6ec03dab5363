/*
 * Builds, stores, copies and draws the point and the line element, each a thin shell over a
 * geometry object held in FGeometry. The element keeps the header, colour and display settings,
 * while the coordinates live in the geometry alone, so the code reaches them through
 * PointGeometry() or LineGeometry(). Edits change the geometry first and then call OnChange, which
 * passes the news on. Reading fills local variables, checks them and only then stores them. Both
 * draw paths first compare the element's aspect bits with those being rendered.
 */
#include "engine/elements/PLLine.h"

#include <GL/gl.h>

#include <cmath>

#include "engine/elements/KindProperties.h"
#include "engine/foundation/StreamUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "platform/gl/GLApi.h"

namespace cvp {

// --- TPLPoint -------------------------------------------------------------------------

TPLPoint::TPLPoint() {
    FElementHeader.ElementType = etPoint;
    SetGeometry(std::make_unique<TPG_Point>());
}

// Builds its own geometry instead of delegating to the default constructor, then reports the
// change with no sender.
TPLPoint::TPLPoint(const TVector3D& p) {
    FElementHeader.ElementType = etPoint;
    SetGeometry(std::make_unique<TPG_Point>(p));
    OnChange(nullptr);
}

TPLPoint::TPLPoint(double x, double y, double z) : TPLPoint(TVector3D{x, y, z}) {}

void TPLPoint::SetVertex(const TVector3D& p) {
    // A move within the tolerance on every axis is dropped whole: nothing is stored and nobody is
    // notified.
    if (Vec3DEqualTol(PointGeometry()->Vertex(), p, LengthTolerance)) return;
    PointGeometry()->SetVertex(p);
    OnChange(this);
}

// 98 bytes of common element record plus three 8-byte doubles: 98 + 24 = 122.
int TPLPoint::GetSize(int /*version*/) const { return 122; }

int TPLPoint::WriteToStream(TStream& Stream, int version) {
    const TVector3D& p = PointGeometry()->Vertex();
    // Checked before the first byte goes out, so a refused point leaves no half-written record
    // behind.
    RefuseNotFinite(*this, {p.x, p.y, p.z});
    const std::int64_t start = Stream.Position();
    int n = TPLElement::WriteToStream(Stream, version);
    n += WriteVector3D(PointGeometry()->Vertex(), Stream);
    return FinishWrite(Stream, start, n, version);
}

int TPLPoint::ReadFromStream(TStream& Stream, int version) {
    TPLElement::ReadFromStream(Stream, version);
    // The 24 bytes must lie within this record, otherwise the read would run on into whatever
    // follows it.
    NeedInRecord(Stream, 24, "the point");
    TVector3D p;
    ReadVector3D(p, Stream);
    CheckFinite(Stream, {p.x, p.y, p.z});
    PointGeometry()->SetVertex(p);
    return FinishRead(Stream);
}

std::unique_ptr<TPLElement> TPLPoint::CopyElement() const {
    std::unique_ptr<TPLElement> copy = BaseCopy();
    // BaseCopy supplies the element and its common part; the coordinates belong to the geometry
    // and have to be carried over here.
    if (auto* p = dynamic_cast<TPLPoint*>(copy.get())) p->PointGeometry()->SetVertex(Vertex());
    return copy;
}

void TPLPoint::DrawPoint(const TRenderSettings& rs, const TViewOptions& VO, bool highlight, const TVector4F& hc,
                         bool construction) {
    // The element is drawn only if it shares at least one aspect bit with the render settings:
    // aspect 4 against a mask of 6 passes, against 3 it does not.
    if ((FElementHeader.Aspect & rs.Aspects) == 0) return;
    const float w = LineWidthInPixels(rs, VO, FDisplayHeader.LineWidth);
    GLColor(highlight ? hc : FColor);
    // A highlighted point is one pixel larger as well as recoloured, so it stands out even where
    // the two colours are close.
    CurrentGL().PointSize(highlight ? w + 1 : w);
    FGeometry->Draw(false, false, construction, tlr, true);
}

void TPLPoint::Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool /*CheckVisibility*/) {
    DrawPoint(rs, VO, isSelected, rs.SelectionColor, false);
}

void TPLPoint::DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool /*CheckVisibility*/) {
    DrawPoint(rs, VO, Hilite, rs.HiliteColor, true);
}

// --- TPLLine --------------------------------------------------------------------------

TPLLine::TPLLine() {
    FElementHeader.ElementType = etLine;
    SetGeometry(std::make_unique<TPG_Line>());
}

// Delegates to the default constructor first, because LineGeometry() has nothing to point at until
// SetGeometry has run.
TPLLine::TPLLine(const TVector3D& StartPoint, const TVector3D& EndPoint) : TPLLine() {
    LineGeometry()->SetVertices({StartPoint, EndPoint});
    OnChange(this);
}

TPLLine::TPLLine(double x1, double y1, double z1, double x2, double y2, double z2)
    : TPLLine(TVector3D{x1, y1, z1}, TVector3D{x2, y2, z2}) {}

// The common 98 bytes plus two points of 24 each: 98 + 48 = 146.
int TPLLine::GetSize(int /*version*/) const { return 146; }

int TPLLine::WriteToStream(TStream& Stream, int version) {
    RefuseNotFinite(*this, {LineGeometry()->GetVertex(0), LineGeometry()->GetVertex(1)});
    const std::int64_t start = Stream.Position();
    int n = TPLElement::WriteToStream(Stream, version);
    n += WriteVector3D(LineGeometry()->GetVertex(0), Stream);
    n += WriteVector3D(LineGeometry()->GetVertex(1), Stream);
    return FinishWrite(Stream, start, n, version);
}

int TPLLine::ReadFromStream(TStream& Stream, int version) {
    TPLElement::ReadFromStream(Stream, version);
    NeedInRecord(Stream, 48, "the two points");
    TVector3D a, b;
    ReadVector3D(a, Stream);
    ReadVector3D(b, Stream);
    // Both ends are tested before SetEnds, so a record with an infinite or NaN coordinate never
    // reaches the geometry.
    for (const TVector3D* v : {&a, &b})
        if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z))
            RecordError(Stream, "a point is not finite");
    LineGeometry()->SetEnds(a, b);
    return FinishRead(Stream);
}

std::unique_ptr<TPLElement> TPLLine::CopyElement() const {
    std::unique_ptr<TPLElement> copy = BaseCopy();
    if (auto* l = dynamic_cast<TPLLine*>(copy.get()))
        l->LineGeometry()->SetVertices({LineGeometry()->GetVertex(0), LineGeometry()->GetVertex(1)});
    return copy;
}

void TPLLine::SetStartPoint(const TVector3D& value) {
    LineGeometry()->SetStartPoint(value);
    OnChange(this);
}

void TPLLine::SetEndPoint(const TVector3D& value) {
    LineGeometry()->SetEndPoint(value);
    OnChange(this);
}

// The notification comes from the setter that is called, so an ignored index causes none.
void TPLLine::SetVertex(int index, const TVector3D& value) {
    if (index == 0)
        SetStartPoint(value);
    else if (index == 1)
        SetEndPoint(value);
}

// With a line from (0,0,0) to (10,0,0) and rest_part 4 the result runs from (4,0,0) to (10,0,0).
// The distance is not compared with the length here, so keeping it in range is up to the caller.
// The new line receives its two points only; the display header is not handed over, as it is when
// a polyline is split.
std::unique_ptr<TPLElement> TPLLine::SplitElement(double rest_part) {
    const TVector3D p = Vec3DAdd(StartPoint(), Vec3DScale(LineGeometry()->Direction(), rest_part));
    return std::make_unique<TPLLine>(p, EndPoint());
}

void TPLLine::Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool /*CheckVisibility*/) {
    if ((FElementHeader.Aspect & rs.Aspects) == 0) return;
    DrawCurveGeometry(*this, rs, VO, isSelected, rs.SelectionColor, true, false, false, true);
}

// Differs from Draw in the highlight colour and in the flags given to DrawCurveGeometry, which
// does the drawing for both.
void TPLLine::DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool /*CheckVisibility*/) {
    if ((FElementHeader.Aspect & rs.Aspects) == 0) return;
    DrawCurveGeometry(*this, rs, VO, Hilite, rs.HiliteColor, false, true, false, true);
}

void TPLPoint::FillKindProperties(TKindProperties& p) const { p.Geometry.Add("Координаты", Vertex()); }

void TPLLine::FillKindProperties(TKindProperties& p) const {
    p.Geometry.Add("Начало", StartPoint());
    p.Geometry.Add("Конец", EndPoint());
    AddLengthRow(p, ELength());
}

}  // namespace cvp
