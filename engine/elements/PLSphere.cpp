/*
 * Creates full spheres, spheroids, half spheres and latitude bands as one kind of element, told
 * apart just by three radii and two latitudes. Latitudes are degrees in SetParams, the setters and
 * the parameter list, but radians in the geometry and in the record, so the conversion happens
 * where values enter the geometry from the degree side. Reading and copying pass radians straight
 * through. The parameter edits update the geometry first and then call OnChange.
 */
#include "engine/elements/PLSphere.h"

#include <cmath>

#include "engine/elements/KindProperties.h"
#include "engine/elements/SolidParameters.h"
#include "engine/foundation/VectorArithmetic.h"

namespace cvp {

namespace {

// Origin 24, two single-precision axes 12 each, three radii 24, two latitudes 16 and the solid
// flag 1: 89 bytes.
constexpr int CurrentData = 89;    // 187 - 98
// Three radii 24, one further double 8, two latitudes 16, origin 24 and three double-precision
// axes 72: 144 bytes, with no solid flag.
constexpr int Version1Data = 144;  // 242 - 98

}  // namespace

TPLSphere::TPLSphere() {
    FElementHeader.ElementType = etSphere;
    SetGeometry(std::make_unique<TPG_Sphere>());
}

std::unique_ptr<TPLSphere> TPLSphere::Sphere(const TVector3D& origin, double Radius, bool solid) {
    auto e = std::make_unique<TPLSphere>();
    // Latitudes from -Pi/2 to Pi/2 run from pole to pole, which closes the surface. The world axes
    // will do because the three radii are equal.
    e->SphereGeometry()->SetData(origin, ZAxis3F, XAxis3F, Radius, Radius, Radius, -Pi / 2, Pi / 2, solid, true);
    e->OnChange(e.get());
    return e;
}

std::unique_ptr<TPLSphere> TPLSphere::Spheroid(const TVector3D& origin, const TVector3F& x_axe, const TVector3F& z_axe,
                                               double Radius1, double Radius2, double Radius3, bool solid) {
    auto e = std::make_unique<TPLSphere>();
    // SetData wants the Z axis before the X axis, while the factories take X first; swapping them
    // would compile and turn the shape.
    e->SphereGeometry()->SetData(origin, z_axe, x_axe, Radius1, Radius2, Radius3, -Pi / 2, Pi / 2, solid, true);
    e->OnChange(e.get());
    return e;
}

std::unique_ptr<TPLSphere> TPLSphere::SemiSphere(const TVector3D& origin, const TVector3F& x_axe,
                                                 const TVector3F& z_axe, double Radius1, double Radius2, double Radius3,
                                                 bool solid) {
    auto e = std::make_unique<TPLSphere>();
    // Starting at latitude 0 leaves the half on the positive side of z_axe.
    e->SphereGeometry()->SetData(origin, z_axe, x_axe, Radius1, Radius2, Radius3, 0, Pi / 2, solid, true);
    e->OnChange(e.get());
    return e;
}

std::unique_ptr<TPLSphere> TPLSphere::SphereBand(const TVector3D& origin, const TVector3F& x_axe,
                                                 const TVector3F& z_axe, double Radius1, double Radius2, double Radius3,
                                                 double Angle1, double Angle2, bool solid) {
    auto e = std::make_unique<TPLSphere>();
    // The angles come in degrees, unlike the literals in the other factories: 30 becomes about
    // 0.5236.
    e->SphereGeometry()->SetData(origin, z_axe, x_axe, Radius1, Radius2, Radius3, DegToRad(Angle1), DegToRad(Angle2),
                                 solid, true);
    e->OnChange(e.get());
    return e;
}

void TPLSphere::SetParams(const TVector3D& o, const TVector3F& z, const TVector3F& x, double r1, double r2, double r3,
                          double a1, double a2, bool s) {
    SphereGeometry()->SetData(o, z, x, r1, r2, r3, DegToRad(a1), DegToRad(a2), s, true);
    OnChange(this);
}

void TPLSphere::SetRadius1(double v) {
    SphereGeometry()->SetRadius1(v);
    OnChange(this);
}

void TPLSphere::SetRadius2(double v) {
    SphereGeometry()->SetRadius2(v);
    OnChange(this);
}

void TPLSphere::SetRadius3(double v) {
    SphereGeometry()->SetRadius3(v);
    OnChange(this);
}

void TPLSphere::SetLatitude1(double v) {
    // Passing v on unconverted would be taken as radians, so 45 would mean far more than a quarter
    // turn.
    SphereGeometry()->SetLatitude1(DegToRad(v));
    OnChange(this);
}

void TPLSphere::SetLatitude2(double v) {
    SphereGeometry()->SetLatitude2(DegToRad(v));
    OnChange(this);
}

// 98 common bytes plus 144 or 89; keep in step with the two constants and the writer.
int TPLSphere::GetSize(int version) const { return version == 1 ? 242 : 187; }

int TPLSphere::WriteToStream(TStream& Stream, int version) {
    const std::int64_t start = Stream.Position();
    const TPG_Sphere& g = *SphereGeometry();
    int n = TPLElement::WriteToStream(Stream, version);
    if (version == 1) {
        n += PutDouble(Stream, g.Radius1()) + PutDouble(Stream, g.Radius2()) + PutDouble(Stream, g.Radius3());
        // A fixed value that holds its place in the version 1 layout; the reader takes it and
        // drops it.
        n += PutDouble(Stream, 360.0);
        // Written as the geometry holds them, in radians, so the reader must not convert them.
        n += PutDouble(Stream, g.Latitude1()) + PutDouble(Stream, g.Latitude2());
        n += PutPoint(Stream, g.Origin()) + PutAxeWide(Stream, g.X_Axe());
        n += PutAxeWide(Stream, Vec3FCross(g.Z_Axe(), g.X_Axe())) + PutAxeWide(Stream, g.Z_Axe());
    } else {
        n += PutPoint(Stream, g.Origin()) + PutAxe(Stream, g.X_Axe()) + PutAxe(Stream, g.Z_Axe());
        n += PutDouble(Stream, g.Radius1()) + PutDouble(Stream, g.Radius2()) + PutDouble(Stream, g.Radius3());
        n += PutDouble(Stream, g.Latitude1()) + PutDouble(Stream, g.Latitude2());
        n += PutFlag(Stream, g.Solid());
    }
    return FinishWrite(Stream, start, n, version);
}

int TPLSphere::ReadFromStream(TStream& Stream, int version) {
    TPLElement::ReadFromStream(Stream, version);
    TVector3D o;
    TVector3F x, z;
    double r1 = 0, r2 = 0, r3 = 0, a1 = 0, a2 = 0;
    // Version 1 stores no solid flag, so this default stands and such a record is read as a solid.
    bool s = true;
    if (version == 1) {
        NeedInRecord(Stream, Version1Data, "the sphere's data");
        r1 = TakeDouble(Stream);
        r2 = TakeDouble(Stream);
        r3 = TakeDouble(Stream);
        // Skips the fixed 360.0 so that the latitudes are read from the right place.
        TakeDouble(Stream);
        a1 = TakeDouble(Stream);
        a2 = TakeDouble(Stream);
        o = TakePoint(Stream);
        x = TakeAxeWide(Stream);
        // Skips the stored Y axis, which follows from Z and X. A point is the same 24 bytes as a
        // wide axis.
        TakePoint(Stream);
        z = TakeAxeWide(Stream);
    } else {
        NeedInRecord(Stream, CurrentData, "the sphere's data");
        o = TakePoint(Stream);
        x = TakeAxe(Stream);
        z = TakeAxe(Stream);
        r1 = TakeDouble(Stream);
        r2 = TakeDouble(Stream);
        r3 = TakeDouble(Stream);
        a1 = TakeDouble(Stream);
        a2 = TakeDouble(Stream);
        s = TakeFlag(Stream);
    }
    // Runs before SetData so that no infinite or undefined number gets into the geometry; the
    // range check needs the finished shape and comes after.
    CheckFinite(Stream, {o.x, o.y, o.z, x.x, x.y, x.z, z.x, z.y, z.z, r1, r2, r3, a1, a2});
    SphereGeometry()->SetData(o, z, x, r1, r2, r3, a1, a2, s, true);
    CheckShapeRange(Stream);
    return FinishRead(Stream);
}

// Latitudes go from geometry to geometry and stay in radians. A target of another type is left as
// it is.
void TPLSphere::CopyShapeTo(TP3DElement& copy, bool rebuild) const {
    auto* c = dynamic_cast<TPLSphere*>(&copy);
    if (!c) return;
    const TPG_Sphere& g = *SphereGeometry();
    c->SphereGeometry()->SetData(g.Origin(), g.Z_Axe(), g.X_Axe(), g.Radius1(), g.Radius2(), g.Radius3(), g.Latitude1(),
                                 g.Latitude2(), g.Solid(), rebuild);
}

void TPLSphere::GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) {
    TVector3D X, Y, Z;
    AxesD(X, Y, Z);
    const TVector3D O = Origin();
    const double r1 = Radius1(), r2 = Radius2(), r3 = Radius3();
    auto at = [&](const TVector3D& d, double k) { return Vec3DAdd(O, Vec3DScale(d, k)); };
    // The index i says which radius a grip belongs to, so the two grips at opposite ends of one
    // axis share it. The second point is the origin.
    auto vertex = [&](const char* name, const TVector3D& p, const TVector3D& x, const TVector3D& y, const TVector3D& z,
                      int i) {
        hl.push_back(std::make_unique<TPLHandle>(ht3DElementVertex, hsSquare2D, name, "", p, O, x, y, z, this, i));
    };
    // In each radius grip's frame the first axis points outward and the frame stays right-handed:
    // for the negative Y end, -Y x X = Z.
    const TVector3D mX = Vec3DNegate(X), mY = Vec3DNegate(Y), mZ = Vec3DNegate(Z);
    vertex("Радиус 1", at(X, r1), X, Y, Z, 0);
    vertex("Радиус 2", at(Y, r2), Y, mX, Z, 1);
    vertex("Радиус 3", at(Z, r3), Z, X, Y, 2);
    vertex("Радиус 1", at(X, -r1), mX, mY, Z, 0);
    vertex("Радиус 2", at(Y, -r2), mY, X, Z, 1);
    vertex("Радиус 3", at(Z, -r3), mZ, X, mY, 2);
    auto angle = [&](const char* name, double phi, int i) {
        // phi is in radians here. The point lies on the ellipse in the X-Z plane: with r1 = 2, r3
        // = 1 and a latitude of 30 degrees it is about 1.73 along X and 0.5 along Z from the
        // origin.
        const TVector3D p = Vec3DAdd(at(Z, r3 * std::sin(phi)), Vec3DScale(X, r1 * std::cos(phi)));
        hl.push_back(std::make_unique<TPLHandle>(htAngle, hsCircle2D, name, "", p, O, X, Z, mY, this, i));
    };
    // The limits are compared in degrees, and a limit at its pole gets no grip. A full sphere has
    // neither; a half sphere from 0 to 90 has the first, at r1 along X, and not the second. The
    // tolerance absorbs rounding from the radian conversion.
    if (Latitude1() + 90 > LengthTolerance) angle("Угол 1", SphereGeometry()->Latitude1(), 3);
    if (90 - Latitude2() > LengthTolerance) angle("Угол 2", SphereGeometry()->Latitude2(), 4);
    // The centre and rotation grips use Center(), whereas the radius and angle grips are measured
    // from Origin().
    const TVector3D C = Center();
    hl.push_back(std::make_unique<TPLHandle>(htOrigin, hsCircle2D, "Центр", "", C, C, X, Y, Z, this, 0));
    AddRotationGrips(hl, C, X, Y, Z);
}

void TPLSphere::FillKindProperties(TKindProperties& p) const {
    TP3DElement::FillKindProperties(p);
    AddSolidPlacement(p, *this);
    p.Geometry.AddNumbers({{"Радиус 1", Radius1()},
                           {"Радиус 2", Radius2()},
                           {"Радиус 3", Radius3()},
                           {"Широта 1", Latitude1()},
                           {"Широта 2", Latitude2()}});
}

// The flags that are true line up with the two latitudes, whose values are in degrees as SetParams
// expects. The function captures this and a copy of the placement, so the sphere must outlive it,
// and applying it restores the origin and axes held at the time of this call.
TSolidParameters TPLSphere::SolidParameters() {
    const TVector3D o = Origin();
    const TVector3F z = Z_Axe(), x = X_Axe();
    return {
        "сферы",
        {"Радиус1", "Радиус2", "Радиус3", "Широта1", "Широта2"},
        {Radius1(), Radius2(), Radius3(), Latitude1(), Latitude2()},
        {false, false, false, true, true},
        [this, o, z, x](const std::vector<double>& p, bool s) { SetParams(o, z, x, p[0], p[1], p[2], p[3], p[4], s); }};
}

}  // namespace cvp
