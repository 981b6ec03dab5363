/*
 * Wraps a rectangle-to-ellipse transition solid as a model element with a fixed-size record. The
 * dimensions live only in the geometry object; every edit goes there first and is followed by
 * OnChange, either through SetParams for the whole shape or through Notify for a single value.
 * Reading and copying set the geometry directly and do not call OnChange here. Reading validates
 * the numbers before the geometry is built from them and the shape once it exists.
 */
#include "engine/elements/PLTransitionElement.h"

#include "engine/elements/KindProperties.h"
#include "engine/elements/SolidParameters.h"

namespace cvp {

namespace {

constexpr int RecordSize = 203;
// What follows the 98 bytes of the common part: origin 24, two axes of 12, seven doubles 56 and
// the flag 1, together 105. A new field has to be added to RecordSize, the writer and the reader
// alike.
constexpr int RecordData = RecordSize - 98;

}  // namespace

TPLTransitionElement::TPLTransitionElement() {
    FElementHeader.ElementType = etTransitionElement;
    // Transition() casts FGeometry unchecked and relies on this object being there.
    SetGeometry(std::make_unique<TPG_TransitionElement>());
}

std::unique_ptr<TPLTransitionElement> TPLTransitionElement::Create1(const TVector3D& orgn, const TVector3F& Zaxe,
                                                                    const TVector3F& Xaxe, double base_length,
                                                                    double base_width, double diam1, double diam2,
                                                                    double h, double dx, double dy, bool is_solid) {
    auto e = std::make_unique<TPLTransitionElement>();
    // SetParams already calls OnChange, so the factory does not notify a second time.
    e->SetParams(orgn, Zaxe, Xaxe, base_length, base_width, diam1, diam2, h, dx, dy, is_solid);
    return e;
}

void TPLTransitionElement::SetParams(const TVector3D& o, const TVector3F& z, const TVector3F& x, double l, double w,
                                     double d1, double d2, double h, double dx, double dy, bool is_solid) {
    // The final true asks for a rebuild at once, so the shape is current when OnChange runs.
    Transition()->SetData(o, z, x, l, w, d1, d2, h, dx, dy, is_solid, true);
    OnChange(this);
}

// Shared body of the single-value setters: the member pointer picks the geometry's setter, and the
// notification follows unconditionally, even when the geometry ignored the change as too small.
void TPLTransitionElement::Notify(void (TPG_TransitionElement::*set)(double), double v) {
    (Transition()->*set)(v);
    OnChange(this);
}

void TPLTransitionElement::SetBaseLength(double v) { Notify(&TPG_TransitionElement::SetBaseLength, v); }
void TPLTransitionElement::SetBaseWidth(double v) { Notify(&TPG_TransitionElement::SetBaseWidth, v); }
void TPLTransitionElement::SetDiameter1(double v) { Notify(&TPG_TransitionElement::SetDiameter1, v); }
void TPLTransitionElement::SetDiameter2(double v) { Notify(&TPG_TransitionElement::SetDiameter2, v); }
void TPLTransitionElement::SetHeight(double v) { Notify(&TPG_TransitionElement::SetHeight, v); }
void TPLTransitionElement::SetDeltaX(double v) { Notify(&TPG_TransitionElement::SetDeltaX, v); }
void TPLTransitionElement::SetDeltaY(double v) { Notify(&TPG_TransitionElement::SetDeltaY, v); }

// One layout serves all versions, so the argument has no influence; the reader and writer only
// pass it on.
int TPLTransitionElement::GetSize(int /*version*/) const { return RecordSize; }

int TPLTransitionElement::WriteToStream(TStream& Stream, int version) {
    const std::int64_t start = Stream.Position();
    const TPG_TransitionElement& g = *Transition();
    int n = TPLElement::WriteToStream(Stream, version);
    n += PutPoint(Stream, g.Origin()) + PutAxe(Stream, g.X_Axe()) + PutAxe(Stream, g.Z_Axe());
    n += PutDouble(Stream, g.BaseLength()) + PutDouble(Stream, g.BaseWidth());
    n += PutDouble(Stream, g.Diameter1()) + PutDouble(Stream, g.Diameter2()) + PutDouble(Stream, g.Height());
    n += PutDouble(Stream, g.DeltaX()) + PutDouble(Stream, g.DeltaY()) + PutFlag(Stream, g.Solid());
    // start was taken before the common part and n includes that part's bytes, so both describe
    // the whole record of 203 bytes.
    return FinishWrite(Stream, start, n, version);
}

int TPLTransitionElement::ReadFromStream(TStream& Stream, int version) {
    TPLElement::ReadFromStream(Stream, version);
    NeedInRecord(Stream, RecordData, "the transition's data");
    const TVector3D o = TakePoint(Stream);
    // The record has X before Z, whereas SetData and SetParams take Z before X. Both are
    // TVector3F, so a swap would compile unnoticed.
    const TVector3F x = TakeAxe(Stream), z = TakeAxe(Stream);
    // Declarators are evaluated one after another, left to right, so their order here is the order
    // of the fields in the stream; rearranging them changes the format.
    const double l = TakeDouble(Stream), w = TakeDouble(Stream), d1 = TakeDouble(Stream), d2 = TakeDouble(Stream);
    const double h = TakeDouble(Stream), dx = TakeDouble(Stream), dy = TakeDouble(Stream);
    const bool s = TakeFlag(Stream);
    // All sixteen numbers are checked for being finite before the range test and before SetData
    // uses them.
    CheckFinite(Stream, {o.x, o.y, o.z, x.x, x.y, x.z, z.x, z.y, z.z, l, w, d1, d2, h, dx, dy});
    // The axes are left out here: they are directions, not positions or lengths in the model.
    CheckInModel(Stream, {o.x, o.y, o.z, l, w, d1, d2, h, dx, dy});
    Transition()->SetData(o, z, x, l, w, d1, d2, h, dx, dy, s, true);
    // Takes no values, so it can only follow SetData, when the element holds the shape that was
    // read.
    CheckShapeRange(Stream);
    return FinishRead(Stream);
}

void TPLTransitionElement::CopyShapeTo(TP3DElement& copy, bool rebuild) const {
    auto* c = dynamic_cast<TPLTransitionElement*>(&copy);
    // A copy of another element type stays as it is.
    if (!c) return;
    const TPG_TransitionElement& g = *Transition();
    // The caller decides through rebuild whether the copy's shape is built now.
    c->Transition()->SetData(g.Origin(), g.Z_Axe(), g.X_Axe(), g.BaseLength(), g.BaseWidth(), g.Diameter1(),
                             g.Diameter2(), g.Height(), g.DeltaX(), g.DeltaY(), g.Solid(), rebuild);
}

void TPLTransitionElement::FillKindProperties(TKindProperties& p) const {
    TP3DElement::FillKindProperties(p);
    AddSolidPlacement(p, *this);
    p.Geometry.AddNumbers({{"Длина нижнего основания", BaseLength()},
                           {"Ширина нижнего основания", BaseWidth()},
                           {"Диаметр 1 верхнего основания", Diameter1()},
                           {"Диаметр 2 верхнего основания", Diameter2()},
                           {"Высота", Height()},
                           {"Смещение по Х", DeltaX()},
                           {"Смещение по Y", DeltaY()}});
}

TSolidParameters TPLTransitionElement::SolidParameters() {
    const TVector3D o = Origin();
    const TVector3F z = Z_Axe(), x = X_Axe();
    return {"переходного элемента",
            {"Длина", "Ширина", "Диаметр1", "Диаметр2", "Высота", "Смещение X", "Смещение Y"},
            {BaseLength(), BaseWidth(), Diameter1(), Diameter2(), Height(), DeltaX(), DeltaY()},
            {},
            [this, o, z, x](const std::vector<double>& p, bool s) {
                // The indices follow the labels and values above, from p[0] for the length to p[6]
                // for the Y offset; inserting a parameter shifts all later ones. Origin and axes
                // are those captured when SolidParameters ran, and this must still be alive when
                // the callback is called.
                SetParams(o, z, x, p[0], p[1], p[2], p[3], p[4], p[5], p[6], s);
            }};
}

}  // namespace cvp
