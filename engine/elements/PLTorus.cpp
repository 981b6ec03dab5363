/*
 * Presents a ring or elbow held entirely by its geometry object: this class stores no dimensions
 * of its own, so setters, reader and copier all end in that object. Setters and factories change
 * the geometry first and call OnChange afterwards, so a listener finds the new shape. Degrees
 * become radians on the way in from callers, while reader, writer and copier pass radians straight
 * through. Reading checks the raw numbers before they reach the geometry and the resulting shape
 * after.
 */
#include "engine/elements/PLTorus.h"

#include <algorithm>
#include <cmath>

#include "engine/elements/KindProperties.h"
#include "engine/elements/SolidParameters.h"
#include "engine/foundation/VectorArithmetic.h"

namespace cvp {

namespace {

// Bytes after the 98 of the common part: origin 24, two axes of 12, three doubles, flag: 24 + 24 +
// 24 + 1 = 73.
constexpr int CurrentData = 73;    // 171 - 98
// Three doubles, origin, four axis fields of 24, flag: 24 + 24 + 96 + 1 = 145. A change to either
// layout has to reach these constants, GetSize and the Take calls together.
constexpr int Version1Data = 145;  // 243 - 98

// An axis field of version 1: three singles and 12 bytes without meaning.
int PutAxeField(TStream& s, const TVector3F& v) {
    static const std::uint8_t pad[12] = {};
    PutAxe(s, v);
    s.WriteBuffer(pad, sizeof pad);
    return 24;
}

// The 12 filler bytes must be consumed as well, or the next field would start inside this one.
// Calling this and dropping the result is how the reader passes over an axis it does not need.
TVector3F TakeAxeField(TStream& s) {
    const TVector3F v = TakeAxe(s);
    std::uint8_t pad[12];
    s.ReadBuffer(pad, sizeof pad);
    return v;
}

}  // namespace

TPLTorus::TPLTorus() {
    FElementHeader.ElementType = etTorus;
    // TorusGeometry() casts FGeometry without a check, so a TPG_Torus has to be in place from
    // construction on.
    SetGeometry(std::make_unique<TPG_Torus>());
}

std::unique_ptr<TPLTorus> TPLTorus::Torus(const TVector3D& Center, const TVector3F& z_axe, const TVector3F& x_axe,
                                          double radius1, double radius2, double angle, bool Solid) {
    auto e = std::make_unique<TPLTorus>();
    e->TorusGeometry()->SetData(Center, z_axe, x_axe, radius1, radius2, DegToRad(angle), Solid, true);
    e->OnChange(e.get());
    return e;
}

// Takes ownership of a finished geometry, which replaces the default one from the constructor.
std::unique_ptr<TPLTorus> TPLTorus::Fitted(std::unique_ptr<TPG_Torus> g) {
    auto e = std::make_unique<TPLTorus>();
    e->SetGeometry(std::move(g));
    e->OnChange(e.get());
    return e;
}

std::unique_ptr<TPLTorus> TPLTorus::FitToCorner1(const TVector3D& Corner, const TVector3D& axe1, const TVector3D& axe2,
                                                 double radius1, double radius2, bool Solid) {
    return Fitted(TPG_Torus::FitToCorner1(Corner, axe1, axe2, radius1, radius2, Solid));
}

std::unique_ptr<TPLTorus> TPLTorus::FitToCorner2(const TVector3D& Corner, const TVector3D& End1, const TVector3D& End2,
                                                 double radius1, double radius2, bool Solid) {
    return Fitted(TPG_Torus::FitToCorner2(Corner, End1, End2, radius1, radius2, Solid));
}

std::unique_ptr<TPLTorus> TPLTorus::By3Points(const TVector3D& p1, const TVector3D& p2, const TVector3D& p3,
                                              double radius, bool Solid) {
    TVector3D a1 = Vector3DFromTo(p2, p1), a2 = Vector3DFromTo(p2, p3);
    // Taken before the normalizing below, which discards the lengths.
    const double L = std::min(Vec3DLength(a1), Vec3DLength(a2));
    a1 = Vec3DNormalize(a1);
    a2 = Vec3DNormalize(a2);
    // Both directions leave p2, so this is the angle between the runs, not the angle by which the
    // pipe bends.
    const double theta = Vec3DAngle(a1, a2);
    // An arc touching both runs at distance L from the corner has the radius L * tan(theta / 2).
    // Runs of 300 and 500 at 90 degrees give L = 300 and a main radius of 300 * tan 45 = 300; at
    // 60 degrees it is 300 * 0.577 = 173.
    return FitToCorner1(p2, a1, a2, std::tan(theta / 2) * L, radius, Solid);
}

void TPLTorus::SetParams(const TVector3D& orgn, const TVector3F& z, const TVector3F& x, double r1, double r2,
                         double ang, bool s) {
    TorusGeometry()->SetData(orgn, z, x, r1, r2, DegToRad(ang), s, true);
    OnChange(this);
}

void TPLTorus::SetRadius1(double v) {
    TorusGeometry()->SetRadius1(v);
    OnChange(this);
}

void TPLTorus::SetRadius2(double v) {
    TorusGeometry()->SetRadius2(v);
    OnChange(this);
}

void TPLTorus::SetAngle(double v) {
    TorusGeometry()->SetAngle(DegToRad(v));
    OnChange(this);
}

// Only version 1 selects the old layout, any other number the current one; writer and reader
// branch the same way and must stay in agreement with this.
int TPLTorus::GetSize(int version) const { return version == 1 ? 243 : 171; }

int TPLTorus::WriteToStream(TStream& Stream, int version) {
    const std::int64_t start = Stream.Position();
    const TPG_Torus& g = *TorusGeometry();
    int n = TPLElement::WriteToStream(Stream, version);
    if (version == 1) {
        n += PutDouble(Stream, g.Radius1()) + PutDouble(Stream, g.Radius2()) + PutDouble(Stream, g.Angle());
        n += PutPoint(Stream, g.Origin()) + PutAxeField(Stream, g.X_Axe());
        // The Y axis is derived as Z x X: Z = (0,0,1) and X = (1,0,0) give (0,1,0).
        n += PutAxeField(Stream, Vec3FCross(g.Z_Axe(), g.X_Axe())) + PutAxeField(Stream, g.Z_Axe());
        n += PutAxeField(Stream, g.Z_Axe()) + PutFlag(Stream, g.Solid());
    } else {
        n += PutPoint(Stream, g.Origin()) + PutAxe(Stream, g.X_Axe()) + PutAxe(Stream, g.Z_Axe());
        n += PutDouble(Stream, g.Radius1()) + PutDouble(Stream, g.Radius2()) + PutDouble(Stream, g.Angle());
        n += PutFlag(Stream, g.Solid());
    }
    return FinishWrite(Stream, start, n, version);
}

int TPLTorus::ReadFromStream(TStream& Stream, int version) {
    TPLElement::ReadFromStream(Stream, version);
    TVector3D o;
    TVector3F x, z;
    double r1 = 0, r2 = 0, a = 0;
    bool s = false;
    if (version == 1) {
        NeedInRecord(Stream, Version1Data, "the torus's data");
        r1 = TakeDouble(Stream);
        r2 = TakeDouble(Stream);
        a = TakeDouble(Stream);
        o = TakePoint(Stream);
        x = TakeAxeField(Stream);
        TakeAxeField(Stream);
        z = TakeAxeField(Stream);
        TakeAxeField(Stream);
        s = TakeFlag(Stream);
    } else {
        NeedInRecord(Stream, CurrentData, "the torus's data");
        o = TakePoint(Stream);
        x = TakeAxe(Stream);
        z = TakeAxe(Stream);
        r1 = TakeDouble(Stream);
        r2 = TakeDouble(Stream);
        a = TakeDouble(Stream);
        s = TakeFlag(Stream);
    }
    // Everything but the flag is checked, and before SetData, so the values are judged before the
    // geometry works with them.
    CheckFinite(Stream, {o.x, o.y, o.z, x.x, x.y, x.z, z.x, z.y, z.z, r1, r2, a});
    // The record's angle is already in radians, so there is no DegToRad as in SetParams;
    // converting again would turn 1.571 into 0.027.
    TorusGeometry()->SetData(o, z, x, r1, r2, a, s, true);
    CheckShapeRange(Stream);
    return FinishRead(Stream);
}

void TPLTorus::CopyShapeTo(TP3DElement& copy, bool rebuild) const {
    auto* c = dynamic_cast<TPLTorus*>(&copy);
    // A copy of another element type is left untouched, without an error.
    if (!c) return;
    const TPG_Torus& g = *TorusGeometry();
    // The angle comes from the geometry, in radians; the element's own Angle() would hand over
    // degrees.
    c->TorusGeometry()->SetData(g.Origin(), g.Z_Axe(), g.X_Axe(), g.Radius1(), g.Radius2(), g.Angle(), g.Solid(),
                                rebuild);
}

void TPLTorus::GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) {
    TVector3D X, Y, Z;
    AxesD(X, Y, Z);
    const TVector3D O = Origin(), S = StartPoint(), E = EndPoint();
    const double r2 = Radius2();
    auto vertex = [&](const char* name, const TVector3D& p, const TVector3D& ap, const TVector3D& x, const TVector3D& y,
                      const TVector3D& z, int i) {
        hl.push_back(std::make_unique<TPLHandle>(ht3DElementVertex, hsSquare2D, name, "", p, ap, x, y, z, this, i));
    };
    hl.push_back(std::make_unique<TPLHandle>(htOrigin, hsCircle2D, "Центр", "", O, O, X, Y, Z, this, 0));
    AddRotationGrips(hl, O, X, Y, Z);
    vertex("Начальная точка", S, O, X, Y, Z, 0);
    // Tube grips are anchored at the centre of the tube section, not of the ring: with radii 100
    // and 10 the start lies at 100 along X and this grip at 110. X, Z, -Y is a right-handed frame
    // whose first two axes span the section. All tube grips share index 1, as they change the same
    // radius.
    vertex("Радиус 2", Vec3DAdd(S, Vec3DScale(X, r2)), S, X, Z, Vec3DNegate(Y), 1);
    vertex("Радиус 2", Vec3DAdd(S, Vec3DScale(Z, r2)), S, X, Z, Vec3DNegate(Y), 1);
    // A full ring ends where it starts, so its end grips would coincide with those of the start.
    if (360 - Angle() > LengthTolerance) {
        // The start frame turned by the sweep: at 90 degrees Xe is the old Y and Ye the old -X.
        const TVector3D Xe = Vec3DNormalize(Vector3DFromTo(O, E)), Ye = Vec3DCross(Z, Xe);
        vertex("Конечная точка", E, O, Xe, Ye, Z, 2);
        vertex("Радиус 2", Vec3DAdd(E, Vec3DScale(Xe, r2)), E, Xe, Z, Vec3DNegate(Ye), 1);
        vertex("Радиус 2", Vec3DAdd(E, Vec3DScale(Z, r2)), E, Xe, Z, Vec3DNegate(Ye), 1);
    }
}

void TPLTorus::FillKindProperties(TKindProperties& p) const {
    TP3DElement::FillKindProperties(p);
    AddSolidPlacement(p, *this);
    p.Geometry.AddNumbers({{"Радиус 1", Radius1()}, {"Радиус 2", Radius2()}, {"Угол", Angle()}});
}

TSolidParameters TPLTorus::SolidParameters() {
    const TVector3D o = Origin();
    const TVector3F z = Z_Axe(), x = X_Axe();
    // The callback takes its numbers in the order of the labels, the angle in degrees, and puts
    // back the placement captured when this method ran. It holds this, so it must not be called
    // after the element is gone.
    return {"тора",
            {"Радиус1", "Радиус2", "Угол"},
            {Radius1(), Radius2(), Angle()},
            {},
            [this, o, z, x](const std::vector<double>& p, bool s) { SetParams(o, z, x, p[0], p[1], p[2], s); }};
}

}  // namespace cvp
