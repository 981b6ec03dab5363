/*
 * Sweeps a rectangle about an axis, with the two radii, the height and the angle kept in the
 * element and the frame and solid flag kept in the TPG_RevolvedElement. The rectangle is derived
 * data: a change stores the numbers and the frame first, then UpdateProfile throws the old
 * rectangle away and makes a new one, and OnChange comes last where it is raised. The solid holds
 * only a plain pointer to the rectangle, so it must let go of it before FProfile is freed.
 */
#include "engine/elements/PLRectell.h"

#include <cmath>

#include "engine/elements/KindProperties.h"
#include "engine/elements/SolidParameters.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"

namespace cvp {

namespace {

// Origin 24, two axes of 12, four doubles (32) and a flag of 1 make 81.
constexpr int CurrentData = 81;
// Four doubles (32), origin 24 and two axes of three doubles (48) make 104, with no flag.
constexpr int Version1Data = 104;

}  // namespace

TPLRectell::TPLRectell() {
    FElementHeader.ElementType = etRectell;
    SetGeometry(std::make_unique<TPG_RevolvedElement>());
}

// Members of this class are destroyed before those of its base, so without this body FProfile
// would be freed while the solid in FGeometry still pointed to it.
TPLRectell::~TPLRectell() {
    // The solid refers to the rectangle: it goes first.
    FGeometry.reset();
}

// Same order as in the destructor. Afterwards Revolution() is null, so the setters, Scale and
// Mirror need a new geometry before they can be called.
void TPLRectell::ClearGeometry() {
    FGeometry.reset();
    FProfile.reset();
}

std::unique_ptr<TPLRectell> TPLRectell::Create1(double Radius1, double Radius2, double Height, double Angle,
                                                const TVector3D& Origin, const TVector3F& Z_Axe, const TVector3F& X_Axe,
                                                bool is_solid) {
    auto e = std::make_unique<TPLRectell>();
    e->SetParams(Origin, Z_Axe, X_Axe, Radius1, Radius2, Height, Angle, is_solid);
    return e;
}

void TPLRectell::SetParams(const TVector3D& o, const TVector3F& z, const TVector3F& x, double radius1, double radius2,
                           double r_height, double r_angle, bool is_solid) {
    FR1 = radius1;
    FR2 = radius2;
    FH = r_height;
    FA = DegToRad(r_angle);
    // The frame goes in before UpdateProfile, which places the rectangle by the origin and axes.
    // The final false puts off the rebuild, since the profile is about to be replaced.
    Revolution()->SetData(o, z, x, FA, is_solid, false);
    UpdateProfile();
    OnChange(this);
}

// Expects the four fields and the solid's frame to be up to date. An early return leaves both the
// solid and FProfile without a rectangle. Sizes are tested by magnitude, so a negative height or
// FR2 below FR1 still builds, and the negated comparisons also turn away NaN.
void TPLRectell::UpdateProfile() {
    TPG_RevolvedElement& g = *Revolution();
    g.ClearProfile();
    FProfile.reset();
    g.SetAngle(FA);
    // No rectangle (the solid stays invalid) for a section of nothing or beyond the model.
    if (!(std::fabs(FR2 - FR1) >= LengthTolerance && std::fabs(FH) >= LengthTolerance)) return;
    // P is the corner at FR1 and far the one opposite. With the origin at zero, X = (1,0,0), Z =
    // (0,0,1), radii 2 and 5 and height 4, P is (2,0,0) and far is (5,0,4).
    const TVector3D P = Vec3DAdd(g.Origin(), Vec3DScale(Vector3FTo3D(g.X_Axe()), FR1));
    const TVector3D far =
        Vec3DAdd(Vec3DAdd(P, Vec3DScale(Vector3FTo3D(g.X_Axe()), FR2 - FR1)), Vec3DScale(Vector3FTo3D(g.Z_Axe()), FH));
    for (double c : {P.x, P.y, P.z, far.x, far.y, far.z})
        if (!(std::fabs(c) <= MaxRecordCoordinate)) return;
    // The corners run up the axis first: the revolution solid's faces then face outwards.
    FProfile = TPG_Polyline::Polygon(RectanglePoints(P, g.Z_Axe(), g.X_Axe(), FH, FR2 - FR1, false), g.Solid());
    // Taking the profile aims X at its centroid, which lies along X: a turn within rounding
    // is undone, so that reading a ring leaves its frame as it was written.
    const TVector3F x = g.X_Axe();
    // Passes a plain pointer: FProfile stays the owner and has to live as long as the solid uses
    // it.
    g.SetProfile(FProfile.get());
    // A turn larger than AngleTolerance is kept. Unlike the other SetData calls here, this one
    // asks for a rebuild, because the profile is already in place and the solid has to follow the
    // restored X.
    if (!(g.X_Axe() == x) && Vec3FEqualTol(g.X_Axe(), x, AngleTolerance))
        g.SetData(g.Origin(), g.Z_Axe(), x, FA, g.Solid(), true);
}

void TPLRectell::SetRadius1(double v) {
    if (std::fabs(FR1 - v) < LengthTolerance) return;
    FR1 = v;
    UpdateProfile();
    OnChange(this);
}

void TPLRectell::SetRadius2(double v) {
    if (std::fabs(FR2 - v) < LengthTolerance) return;
    FR2 = v;
    UpdateProfile();
    OnChange(this);
}

void TPLRectell::SetHeight(double v) {
    if (std::fabs(FH - v) < LengthTolerance) return;
    FH = v;
    UpdateProfile();
    OnChange(this);
}

void TPLRectell::SetAngle(double v) {
    const double a = DegToRad(v);
    if (std::fabs(FA - a) < LengthTolerance) return;
    FA = a;
    UpdateProfile();
    OnChange(this);
}

int TPLRectell::GetSize(int version) const { return 98 + (version == 1 ? Version1Data : CurrentData); }

// Version 1 has no place for the solid flag, so a ring that is not solid comes back solid from
// such a record.
int TPLRectell::WriteToStream(TStream& Stream, int version) {
    const std::int64_t start = Stream.Position();
    const TPG_RevolvedElement& g = *Revolution();
    int n = TPLElement::WriteToStream(Stream, version);
    if (version == 1) {
        n += PutDouble(Stream, FR1) + PutDouble(Stream, FR2) + PutDouble(Stream, FH) + PutDouble(Stream, RadToDeg(FA));
        n += PutPoint(Stream, g.Origin()) + PutAxeWide(Stream, g.Z_Axe()) + PutAxeWide(Stream, g.X_Axe());
    } else {
        n += PutPoint(Stream, g.Origin()) + PutAxe(Stream, g.X_Axe()) + PutAxe(Stream, g.Z_Axe());
        n += PutDouble(Stream, FR1) + PutDouble(Stream, FR2) + PutDouble(Stream, FH) + PutDouble(Stream, FA);
        n += PutFlag(Stream, g.Solid());
    }
    return FinishWrite(Stream, start, n, version);
}

int TPLRectell::ReadFromStream(TStream& Stream, int version) {
    TPLElement::ReadFromStream(Stream, version);
    TVector3D o;
    TVector3F x, z;
    double r1 = 0, r2 = 0, h = 0, a = 0;
    bool s = true;  // version 1 stores no flag: its rings are solid
    if (version == 1) {
        NeedInRecord(Stream, Version1Data, "the ring's data");
        r1 = TakeDouble(Stream);
        r2 = TakeDouble(Stream);
        h = TakeDouble(Stream);
        a = DegToRad(TakeDouble(Stream));
        o = TakePoint(Stream);
        z = TakeAxeWide(Stream);
        x = TakeAxeWide(Stream);
    } else {
        NeedInRecord(Stream, CurrentData, "the ring's data");
        o = TakePoint(Stream);
        x = TakeAxe(Stream);
        z = TakeAxe(Stream);
        r1 = TakeDouble(Stream);
        r2 = TakeDouble(Stream);
        h = TakeDouble(Stream);
        a = TakeDouble(Stream);
        s = TakeFlag(Stream);
    }
    CheckFinite(Stream, {o.x, o.y, o.z, x.x, x.y, x.z, z.x, z.y, z.z, r1, r2, h, a});
    // Only lengths and positions are held to the model's range; axes and angle are left out. Both
    // checks come before the fields are overwritten.
    CheckInModel(Stream, {o.x, o.y, o.z, r1, r2, h});
    FR1 = r1;
    FR2 = r2;
    FH = h;
    FA = a;
    Revolution()->SetData(o, z, x, FA, s, false);
    UpdateProfile();
    CheckShapeRange(Stream);
    return FinishRead(Stream);
}

std::unique_ptr<TPLElement> TPLRectell::CopyElement() const {
    std::unique_ptr<TPLElement> copy = BaseCopy();
    if (auto* c = dynamic_cast<TPLRectell*>(copy.get())) {
        const TPG_RevolvedElement& g = *Revolution();
        // Angle() gives degrees because SetParams converts to radians itself; passing FA would
        // convert twice. The copy builds a rectangle of its own, so the two elements share none.
        c->SetParams(g.Origin(), g.Z_Axe(), g.X_Axe(), FR1, FR2, FH, Angle(), g.Solid());
    }
    return copy;
}

void TPLRectell::Scale(double x_scale, double /*y_scale*/, double /*z_scale*/, const TVector3D& point, bool OwnerCall) {
    ScaleUniform(x_scale, point, OwnerCall);
}

// The angle and axes do not change with size. Scaling by 2 about zero moves an origin of (1,0,0)
// to (2,0,0) and turns radii 2 and 5 into 4 and 10. With OwnerCall set, no OnChange is raised
// here.
void TPLRectell::ScaleUniform(double value, const TVector3D& point, bool OwnerCall) {
    TPG_RevolvedElement& g = *Revolution();
    FR1 *= value;
    FR2 *= value;
    FH *= value;
    g.SetData(ScalePointUniform3D(g.Origin(), point, value), g.Z_Axe(), g.X_Axe(), FA, g.Solid(), false);
    UpdateProfile();
    if (!OwnerCall) OnChange(nullptr);
}

void TPLRectell::Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) {
    TPG_RevolvedElement& g = *Revolution();
    g.Mirror(point, direction);
    // Steps back by the height along the axis as it stands after the mirroring, so this must
    // follow g.Mirror. With Z = (0,0,1), height 4 and a mirrored origin at (0,0,10), the new
    // origin is (0,0,6) and the rectangle spans 6 to 10.
    const TVector3D o = Vec3DAdd(g.Origin(), Vec3DScale(Vector3FTo3D(g.Z_Axe()), -FH));
    g.SetData(o, g.Z_Axe(), g.X_Axe(), FA, g.Solid(), false);
    UpdateProfile();
    if (!OwnerCall) OnChange(nullptr);
}

void TPLRectell::FillKindProperties(TKindProperties& p) const {
    TP3DElement::FillKindProperties(p);
    AddSolidPlacement(p, *this);
    p.Geometry.AddNumbers({{"Радиус 1", Radius1()}, {"Радиус 2", Radius2()}, {"Высота", Height()}, {"Угол", Angle()}});
}

TSolidParameters TPLRectell::SolidParameters() {
    const TVector3D o = Origin();
    const TVector3F z = Z_Axe(), x = X_Axe();
    // The angle is shown in degrees and p[3] goes back as degrees, which is what SetParams
    // expects.
    return {"кольца",
            {"Радиус1", "Радиус2", "Высота", "Угол"},
            {Radius1(), Radius2(), Height(), Angle()},
            {},
            [this, o, z, x](const std::vector<double>& p, bool s) { SetParams(o, z, x, p[0], p[1], p[2], p[3], s); }};
}

}  // namespace cvp
