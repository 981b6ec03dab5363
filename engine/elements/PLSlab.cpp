/*
 * Builds box elements from a corner or a centre, stores them in two record layouts and supplies
 * the grips and parameter lists used to edit them. Factories, reading and SetParams meet in the
 * geometry's SetData, where the base length and width are passed a second time as the top sizes
 * and the offsets as 0. The clip box reuses the slab's corner, centre and rotation grips under its
 * own handle types, then adds face grips and a dashed drawing. Its colour depends on two public
 * flags, one of which is set by asking for the grips.
 */
#include "engine/elements/PLSlab.h"

#include <GL/gl.h>

#include <string>

#include "engine/elements/KindProperties.h"
#include "engine/elements/SolidParameters.h"
#include "engine/foundation/VectorArithmetic.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

// Origin 24, two single-precision axes 12 each, three sizes 24 and the solid flag 1: 73 bytes
// after the 98 of the common part.
constexpr int CurrentData = 73;    // 171 - 98
// Three sizes 24, flag 1, origin 24 and three double-precision axes 24 each: 121 bytes.
constexpr int Version1Data = 121;  // 219 - 98

}  // namespace

// Box() casts FGeometry without a check, so the box geometry has to be there from construction on.
TPLSlab::TPLSlab() {
    FElementHeader.ElementType = etSlab;
    SetGeometry(std::make_unique<TPG_Box>());
}

std::unique_ptr<TPLSlab> TPLSlab::Cube(const TVector3D& origin, const TVector3F& x_axe, const TVector3F& z_axe,
                                       double size, bool Solid) {
    return Slab(origin, x_axe, z_axe, size, size, size, Solid);
}

std::unique_ptr<TPLSlab> TPLSlab::Slab(const TVector3D& origin, const TVector3F& x_axe, const TVector3F& z_axe,
                                       double length, double width, double height, bool Solid) {
    auto e = std::make_unique<TPLSlab>();
    // SetData takes the Z axis before the X axis, the reverse of this function's own parameters.
    e->Box()->SetData(origin, z_axe, x_axe, length, width, length, width, height, 0, 0, Solid, true);
    e->OnChange(e.get());
    return e;
}

std::unique_ptr<TPLSlab> TPLSlab::SlabC(const TVector3D& center, const TVector3F& x_axe, const TVector3F& z_axe,
                                        double length, double width, double height, bool Solid) {
    const TVector3D X = Vector3FTo3D(x_axe), Z = Vector3FTo3D(z_axe);
    // Y = Z x X, the direction in which the width runs. With X (1,0,0), Z (0,0,1), centre (0,0,0)
    // and sizes 4, 2, 6 the corner is (-2,-1,-3). The axes are scaled as given, so the steps are
    // half a size only for unit axes.
    const TVector3D Y = Vector3FTo3D(Vec3FCross(z_axe, x_axe));
    TVector3D corner = Vec3DAdd(center, Vec3DScale(X, -length / 2));
    corner = Vec3DAdd(corner, Vec3DScale(Y, -width / 2));
    corner = Vec3DAdd(corner, Vec3DScale(Z, -height / 2));
    return Slab(corner, x_axe, z_axe, length, width, height, Solid);
}

// The unnamed parameters keep their places so that callers can pass a full set of box values.
void TPLSlab::SetParams(const TVector3D& o, const TVector3F& z, const TVector3F& x, double l, double w, double /*tl*/,
                        double /*tw*/, double h, double /*dx*/, double /*dy*/, bool s) {
    Box()->SetData(o, z, x, l, w, l, w, h, 0, 0, s, true);
    OnChange(this);
}

void TPLSlab::SetLength(double v) {
    Box()->SetBaseLength(v);
    OnChange(this);
}

void TPLSlab::SetWidth(double v) {
    Box()->SetBaseWidth(v);
    OnChange(this);
}

void TPLSlab::SetHeight(double v) {
    Box()->SetHeight(v);
    OnChange(this);
}

void TPLSlab::SetDeltaX(double /*v*/) { OnChange(this); }
void TPLSlab::SetDeltaY(double /*v*/) { OnChange(this); }

// These totals are the 98 common bytes plus Version1Data or CurrentData, and must change along
// with them.
int TPLSlab::GetSize(int version) const { return version == 1 ? 219 : 171; }

int TPLSlab::WriteToStream(TStream& Stream, int version) {
    const std::int64_t start = Stream.Position();
    const TPG_Box& g = *Box();
    int n = TPLElement::WriteToStream(Stream, version);
    if (version == 1) {
        n += PutDouble(Stream, g.BaseLength()) + PutDouble(Stream, g.BaseWidth()) + PutDouble(Stream, g.Height());
        n += PutFlag(Stream, g.Solid()) + PutPoint(Stream, g.Origin()) + PutAxeWide(Stream, g.X_Axe());
        // Version 1 stores the Y axis too. It is not kept as a separate value here but computed as
        // Z x X.
        n += PutAxeWide(Stream, Vec3FCross(g.Z_Axe(), g.X_Axe())) + PutAxeWide(Stream, g.Z_Axe());
    } else {
        n += PutPoint(Stream, g.Origin()) + PutAxe(Stream, g.X_Axe()) + PutAxe(Stream, g.Z_Axe());
        n += PutDouble(Stream, g.BaseLength()) + PutDouble(Stream, g.BaseWidth()) + PutDouble(Stream, g.Height());
        n += PutFlag(Stream, g.Solid());
    }
    return FinishWrite(Stream, start, n, version);
}

int TPLSlab::ReadFromStream(TStream& Stream, int version) {
    TPLElement::ReadFromStream(Stream, version);
    TVector3D o;
    TVector3F x, z;
    double l = 0, w = 0, h = 0;
    bool s = false;
    if (version == 1) {
        // The whole block is checked for before the first value is taken, so a short record fails
        // here and not halfway through the fields.
        NeedInRecord(Stream, Version1Data, "the slab's data");
        l = TakeDouble(Stream);
        w = TakeDouble(Stream);
        h = TakeDouble(Stream);
        s = TakeFlag(Stream);
        o = TakePoint(Stream);
        x = TakeAxeWide(Stream);
        // Steps over the stored Y axis: a point and a wide axis both take 24 bytes. Without this,
        // z would be read from Y's bytes.
        TakePoint(Stream);
        z = TakeAxeWide(Stream);
    } else {
        NeedInRecord(Stream, CurrentData, "the slab's data");
        o = TakePoint(Stream);
        x = TakeAxe(Stream);
        z = TakeAxe(Stream);
        l = TakeDouble(Stream);
        w = TakeDouble(Stream);
        h = TakeDouble(Stream);
        s = TakeFlag(Stream);
    }
    // Values that are not finite are caught before they reach the geometry. The range check
    // follows SetData because it is given just the stream and works from the element itself.
    CheckFinite(Stream, {o.x, o.y, o.z, x.x, x.y, x.z, z.x, z.y, z.z, l, w, h});
    Box()->SetData(o, z, x, l, w, l, w, h, 0, 0, s, true);
    CheckShapeRange(Stream);
    return FinishRead(Stream);
}

// Takes the geometry's own top sizes and offsets instead of deriving them from the base. A target
// that is no slab is left untouched.
void TPLSlab::CopyShapeTo(TP3DElement& copy, bool rebuild) const {
    auto* c = dynamic_cast<TPLSlab*>(&copy);
    if (!c) return;
    const TPG_Box& g = *Box();
    c->Box()->SetData(g.Origin(), g.Z_Axe(), g.X_Axe(), g.BaseLength(), g.BaseWidth(), g.TopLength(), g.TopWidth(),
                      g.Height(), g.DeltaX(), g.DeltaY(), g.Solid(), rebuild);
}

void TPLSlab::AddBoxGrips(std::vector<std::unique_ptr<TPLHandle>>& hl, THandleType vertex, THandleType centre,
                          THandleType rotate) {
    TVector3D X, Y, Z;
    AxesD(X, Y, Z);
    const TVector3D O = Origin();
    const std::array<TVector3D, 8> c = Box()->Corners();
    // Corners() gives offsets from the origin, so the origin is added to get positions.
    auto corner = [&](int i) { return Vec3DAdd(O, c[static_cast<std::size_t>(i)]); };
    // The second point of a grip is the corner diagonally opposite, two steps round on the other
    // face. Corner 0 pairs with 4 + 2 = 6 and corner 3 with 4 + 5 % 4 = 5; the next loop makes the
    // reverse pairs, such as 4 with 2. Captions count from 1 and handle indexes from 0.
    for (int i = 0; i < 4; ++i)
        hl.push_back(std::make_unique<TPLHandle>(vertex, hsSquare2D, "Вершина " + std::to_string(i + 1), "", corner(i),
                                                 corner(4 + (i + 2) % 4), X, Y, Z, this, i));
    for (int i = 0; i < 4; ++i)
        hl.push_back(std::make_unique<TPLHandle>(vertex, hsSquare2D, "Вершина " + std::to_string(i + 5), "",
                                                 corner(4 + i), corner((i + 2) % 4), X, Y, Z, this, i + 4));
    const TVector3D C = Center();
    hl.push_back(std::make_unique<TPLHandle>(centre, hsCircle2D, "Центр", "", C, C, X, Y, Z, this, 0));
    AddRotationGrips(hl, C, X, Y, Z, rotate);
}

void TPLSlab::GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) {
    if (IsInvalid()) return;
    AddBoxGrips(hl, ht3DElementVertex, htOrigin, ht3DRotate);
}

// --- TClipBox -----------------------------------------------------------------------------

void TClipBox::GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) {
    // Set before the validity test, so an invalid box is marked selected although it gets no
    // grips.
    IsSelected = true;
    if (IsInvalid()) return;
    AddBoxGrips(hl, htClipVolumeVertex, htClipVolumePosition, htClipVolumeRotate);
    TVector3D X, Y, Z;
    AxesD(X, Y, Z);
    const TVector3D C = Center();
    const double L = Length() / 2, W = Width() / 2, H = Height() / 2;
    // k is a signed half size along d, and the second point is the centre of the opposite face.
    // For length 4 about (0,0,0), face 1 lies at (2,0,0) with (-2,0,0) as its second point, and
    // face 2 swaps them.
    auto face = [&](int i, const TVector3D& d, double k, const TVector3D& x, const TVector3D& y, const TVector3D& z) {
        hl.push_back(std::make_unique<TPLHandle>(htPlanePosition, hsVector3D, "Плоскость", "",
                                                 Vec3DAdd(C, Vec3DScale(d, k)), Vec3DAdd(C, Vec3DScale(d, -k)), x, y, z,
                                                 this, i));
    };
    // The negated axes keep each face's frame right-handed with its third axis pointing out of the
    // box, as in -Y x Z = -X for face 2.
    const TVector3D mX = Vec3DNegate(X), mY = Vec3DNegate(Y), mZ = Vec3DNegate(Z);
    face(1, X, L, Y, Z, X);
    face(2, X, -L, mY, Z, mX);
    face(3, Y, W, mX, Z, Y);
    face(4, Y, -W, X, Z, mY);
    face(5, Z, H, X, Y, Z);
    face(6, Z, -H, X, mY, mZ);
}

void TClipBox::Draw(const TRenderSettings& rs, TViewOptions& VO, bool /*isSelected*/, bool /*CheckVisibility*/) {
    GLApi& gl = CurrentGL();
    // Picking needs no colour or stipple, so this path returns before any line state is touched.
    // The name loaded here has to be popped before leaving.
    if (VO.SelectionMode) {
        LoadName(reinterpret_cast<std::uintptr_t>(this));
        FGeometry->Draw(true, false, false, 1.0, false);
        PopName();
        return;
    }
    // Located wins over IsSelected when both are set. The isSelected argument is ignored; the
    // member decides.
    if (Located)
        GLColor(rs.HiliteColor);
    else if (IsSelected)
        GLColor(rs.SelectionColor);
    else
        GLColor({1, 1, 0, 1});
    gl.LineWidth(1);
    gl.Enable(GL_LINE_STIPPLE);
    // With a factor of 2 the pattern draws 6 pixels and skips 2. Stippling is switched off after
    // the drawing so that later lines stay unbroken.
    gl.LineStipple(2, 0xEEEE);
    FGeometry->Draw(true, false, false, 1.0, false);
    gl.Disable(GL_LINE_STIPPLE);
}

void TPLSlab::FillKindProperties(TKindProperties& p) const {
    TP3DElement::FillKindProperties(p);
    AddSolidPlacement(p, *this);
    p.Geometry.AddNumbers({{"Длина", Length()}, {"Ширина", Width()}, {"Высота", Height()}});
}

// The returned function holds this and copies of the placement. It must not outlive the slab, and
// applying it puts the slab back at the origin and axes it had when this was called. The values in
// p follow the order of the captions.
TSolidParameters TPLSlab::SolidParameters() {
    const TVector3D o = Origin();
    const TVector3F z = Z_Axe(), x = X_Axe();
    return {"параллелепипеда",
            {"Длина", "Ширина", "Высота", "Смещение X", "Смещение Y"},
            {Length(), Width(), Height(), DeltaX(), DeltaY()},
            {},
            [this, o, z, x](const std::vector<double>& p, bool s) {
                SetParams(o, z, x, p[0], p[1], p[0], p[1], p[2], p[3], p[4], s);
            }};
}

}  // namespace cvp
