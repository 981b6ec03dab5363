/*
 * Creates, edits, stores and describes a truncated pyramid whose dimensions live only in its
 * TPG_Box; the element keeps no second copy of them. SetParams and the setters write to the box
 * first and call OnChange after it, so whatever reacts to the change finds the new values. Reading
 * collects and checks the values before they reach the box, and ends in FinishRead without an
 * OnChange of its own. Calls to the box take Z before X, while the record is read X before Z.
 */
#include "engine/elements/PLRectPyramid.h"

#include "engine/elements/KindProperties.h"
#include "engine/elements/SolidParameters.h"

namespace cvp {

namespace {

// Origin 24 bytes, two axes of 12, seven doubles (56) and a flag of 1: 24 + 24 + 56 + 1 = 105. A
// field added to the record changes this sum and GetSize together.
constexpr int RecordData = 105;  // 203 - 98

}  // namespace

// The box has to be there from the start: Box() casts FGeometry without a test, and the accessors
// and setters dereference the result.
TPLRectPyramid::TPLRectPyramid() {
    FElementHeader.ElementType = etPyramid;
    SetGeometry(std::make_unique<TPG_Box>());
}

std::unique_ptr<TPLRectPyramid> TPLRectPyramid::Create1(const TVector3D& orgn, const TVector3F& Zaxe,
                                                        const TVector3F& Xaxe, double base_length, double base_width,
                                                        double top_length, double top_width, double pyr_height,
                                                        double dx, double dy, bool is_solid) {
    auto e = std::make_unique<TPLRectPyramid>();
    e->Box()->SetData(orgn, Zaxe, Xaxe, base_length, base_width, top_length, top_width, pyr_height, dx, dy, is_solid,
                      true);
    e->OnChange(e.get());
    return e;
}

// Replaces placement, sizes and solid flag with one SetData and one OnChange; going through the
// seven setters would raise seven. The final true asks the box to rebuild, the argument that
// CopyShapeTo passes as rebuild.
void TPLRectPyramid::SetParams(const TVector3D& o, const TVector3F& z, const TVector3F& x, double l1, double w1,
                               double l2, double w2, double h, double dx, double dy, bool is_solid) {
    Box()->SetData(o, z, x, l1, w1, l2, w2, h, dx, dy, is_solid, true);
    OnChange(this);
}

// This setter and the six below do not compare with the old value, so setting an equal one still
// raises OnChange.
void TPLRectPyramid::SetBaseLength(double v) {
    Box()->SetBaseLength(v);
    OnChange(this);
}

void TPLRectPyramid::SetBaseWidth(double v) {
    Box()->SetBaseWidth(v);
    OnChange(this);
}

void TPLRectPyramid::SetTopLength(double v) {
    Box()->SetTopLength(v);
    OnChange(this);
}

void TPLRectPyramid::SetTopWidth(double v) {
    Box()->SetTopWidth(v);
    OnChange(this);
}

void TPLRectPyramid::SetHeight(double v) {
    Box()->SetHeight(v);
    OnChange(this);
}

void TPLRectPyramid::SetDeltaX(double v) {
    Box()->SetDeltaX(v);
    OnChange(this);
}

void TPLRectPyramid::SetDeltaY(double v) {
    Box()->SetDeltaY(v);
    OnChange(this);
}

int TPLRectPyramid::GetSize(int /*version*/) const { return 203; }

int TPLRectPyramid::WriteToStream(TStream& Stream, int version) {
    const std::int64_t start = Stream.Position();
    const TPG_Box& g = *Box();
    int n = TPLElement::WriteToStream(Stream, version);
    n += PutPoint(Stream, g.Origin()) + PutAxe(Stream, g.X_Axe()) + PutAxe(Stream, g.Z_Axe());
    n += PutDouble(Stream, g.BaseLength()) + PutDouble(Stream, g.BaseWidth());
    n += PutDouble(Stream, g.TopLength()) + PutDouble(Stream, g.TopWidth()) + PutDouble(Stream, g.Height());
    n += PutDouble(Stream, g.DeltaX()) + PutDouble(Stream, g.DeltaY()) + PutFlag(Stream, g.Solid());
    return FinishWrite(Stream, start, n, version);
}

int TPLRectPyramid::ReadFromStream(TStream& Stream, int version) {
    TPLElement::ReadFromStream(Stream, version);
    NeedInRecord(Stream, RecordData, "the pyramid's data");
    const TVector3D o = TakePoint(Stream);
    // Declarators in one declaration are evaluated from left to right, so X is taken from the
    // stream before Z. Swapping the names would exchange the axes without any size error.
    const TVector3F x = TakeAxe(Stream), z = TakeAxe(Stream);
    const double l1 = TakeDouble(Stream), w1 = TakeDouble(Stream), l2 = TakeDouble(Stream), w2 = TakeDouble(Stream);
    const double h = TakeDouble(Stream), dx = TakeDouble(Stream), dy = TakeDouble(Stream);
    const bool s = TakeFlag(Stream);
    // Covers every number of the record before the box sees it. The range check comes after
    // SetData because it is given only the stream and has to look at the shape the element then
    // holds.
    CheckFinite(Stream, {o.x, o.y, o.z, x.x, x.y, x.z, z.x, z.y, z.z, l1, w1, l2, w2, h, dx, dy});
    Box()->SetData(o, z, x, l1, w1, l2, w2, h, dx, dy, s, true);
    CheckShapeRange(Stream);
    return FinishRead(Stream);
}

// A target of another type is left as it is, without an error. The caller's rebuild flag decides
// whether the copy's box is built now.
void TPLRectPyramid::CopyShapeTo(TP3DElement& copy, bool rebuild) const {
    auto* c = dynamic_cast<TPLRectPyramid*>(&copy);
    if (!c) return;
    const TPG_Box& g = *Box();
    c->Box()->SetData(g.Origin(), g.Z_Axe(), g.X_Axe(), g.BaseLength(), g.BaseWidth(), g.TopLength(), g.TopWidth(),
                      g.Height(), g.DeltaX(), g.DeltaY(), g.Solid(), rebuild);
}

void TPLRectPyramid::FillKindProperties(TKindProperties& p) const {
    TP3DElement::FillKindProperties(p);
    AddSolidPlacement(p, *this);
    p.Geometry.AddNumbers({{"Длина нижнего основания", BaseLength()},
                           {"Ширина нижнего основания", BaseWidth()},
                           {"Длина верхнего основания", TopLength()},
                           {"Ширина верхнего основания", TopWidth()},
                           {"Высота", Height()},
                           {"Смещение по Х", DeltaX()},
                           {"Смещение по Y", DeltaY()}});
}

TSolidParameters TPLRectPyramid::SolidParameters() {
    const TVector3D o = Origin();
    const TVector3F z = Z_Axe(), x = X_Axe();
    // The callback reads p in the order of the labels: p[0] and p[1] are the base, p[2] and p[3]
    // the top, p[4] the height, p[5] and p[6] the shift. It applies the placement captured at this
    // call, and holds a plain this, so the element must outlive it.
    return {"пирамиды",
            {"Длина1", "Ширина1", "Длина2", "Ширина2", "Высота", "Смещение X", "Смещение Y"},
            {BaseLength(), BaseWidth(), TopLength(), TopWidth(), Height(), DeltaX(), DeltaY()},
            {},
            [this, o, z, x](const std::vector<double>& p, bool s) {
                SetParams(o, z, x, p[0], p[1], p[2], p[3], p[4], p[5], p[6], s);
            }};
}

}  // namespace cvp
