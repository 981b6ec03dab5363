/*
 * Revolves the profile held as a sub-element about an axis, with the frame, angle and solid flag
 * kept in the TPG_RevolvedElement. The factories make that geometry without a profile, and Made
 * then hands both to TakeProfile to be joined. Edits go to the geometry first and to OnChange
 * after it. In a record the part of TPLComplexElement comes first and the revolution's values
 * follow. GetHandles derives its grips from the profile curve and the axis on each call, storing
 * nothing.
 */
#include "engine/elements/PLRevolvedElement.h"

#include <cmath>
#include <limits>

#include "engine/elements/KindProperties.h"
#include "engine/elements/SolidParameters.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"

namespace cvp {

namespace {

// Origin 24, two axes of 12, the angle 8 and the flag 1 make 57; leaving out X gives 45.
constexpr int CurrentData = 57;
constexpr int ShortData = 45;

// Both the size and the layout depend on this test, so writer, reader and GetSize have to share
// it. A version of 0 counts as having the X axis.
bool WithoutXAxis(int version) { return version >= 1 && version <= 7; }

}  // namespace

TPLRevolvedElement::TPLRevolvedElement() {
    FElementHeader.ElementType = etRevolvedElement;
    SetGeometry(std::make_unique<TPG_RevolvedElement>());
}

std::unique_ptr<TPLRevolvedElement> TPLRevolvedElement::Made(std::unique_ptr<TPLElement> profile,
                                                             std::unique_ptr<TPG_RevolvedElement> g) {
    auto e = std::make_unique<TPLRevolvedElement>();
    TakeProfile(*e, std::move(profile), std::move(g));
    return e;
}

std::unique_ptr<TPLRevolvedElement> TPLRevolvedElement::Create1(std::unique_ptr<TPLElement> profile,
                                                                const TVector3D& startPoint, const TVector3D& endPoint,
                                                                double angle, bool IsSolid) {
    // Worked out before the move, which leaves profile null. A request for a solid over an open
    // profile gives a surface: IsSolid true with an open curve yields false.
    const bool solid = IsSolid && IsClosedProfile(profile.get());
    return Made(std::move(profile), TPG_RevolvedElement::Create1(nullptr, startPoint, endPoint, angle, solid));
}

// Differs from Create1 only in giving the axis as a point and a direction; the solid flag follows
// the same rule.
std::unique_ptr<TPLRevolvedElement> TPLRevolvedElement::Create2(std::unique_ptr<TPLElement> profile,
                                                                const TVector3D& Point, const TVector3F& axe,
                                                                double angle, bool IsSolid) {
    const bool solid = IsSolid && IsClosedProfile(profile.get());
    return Made(std::move(profile), TPG_RevolvedElement::Create2(nullptr, Point, axe, angle, solid));
}

// Takes degrees and stores radians: 180 is kept as about 3.14159. There is no test for an
// unchanged value, so OnChange is raised each time.
void TPLRevolvedElement::SetAngle(double a) {
    Revolution()->SetAngle(DegToRad(a));
    OnChange(this);
}

void TPLRevolvedElement::SetDirection(const TVector3F& Value) {
    Revolution()->SetAxe(Value);
    OnChange(this);
}

int TPLRevolvedElement::GetSize(int version) const {
    return TPLComplexElement::GetSize(version) + (WithoutXAxis(version) ? ShortData : CurrentData);
}

int TPLRevolvedElement::WriteToStream(TStream& Stream, int version) {
    const std::int64_t start = Stream.Position();
    int n = TPLComplexElement::WriteToStream(Stream, version);
    const TPG_RevolvedElement& g = *Revolution();
    n += PutPoint(Stream, g.Origin()) + PutAxe(Stream, g.Z_Axe());
    if (!WithoutXAxis(version)) n += PutAxe(Stream, g.X_Axe());
    n += PutDouble(Stream, g.Angle()) + PutFlag(Stream, g.Solid());
    return FinishWrite(Stream, start, n, version);
}

int TPLRevolvedElement::ReadFromStream(TStream& Stream, int version) {
    TPLComplexElement::ReadFromStream(Stream, version);
    NeedInRecord(Stream, WithoutXAxis(version) ? ShortData : CurrentData, "the revolution's data");
    const TVector3D o = TakePoint(Stream);
    const TVector3F z = TakeAxe(Stream);
    // Older records get an X derived from Z alone, so an X turned about the axis is lost when the
    // element is written in versions 1 to 7 and read back. CheckFinite below covers the derived
    // axis too.
    TVector3F x;
    if (!WithoutXAxis(version))
        x = TakeAxe(Stream);
    else
        x = XAxisOfAxis(z);
    const double a = TakeDouble(Stream);
    const bool s = TakeFlag(Stream);
    CheckFinite(Stream, {o.x, o.y, o.z, x.x, x.y, x.z, z.x, z.y, z.z, a});
    Revolution()->SetData(o, z, x, a, s, true);
    CheckInModel(Stream, {o.x, o.y, o.z});
    return FinishRead(Stream);
}

// Carries over the frame, angle and solid flag only; the profile is not handled here. A copy of
// another type is left untouched.
void TPLRevolvedElement::CopyShapeTo(TP3DComplexElement& copy, bool rebuild) const {
    auto* c = dynamic_cast<TPLRevolvedElement*>(&copy);
    if (!c) return;
    const TPG_RevolvedElement& g = *Revolution();
    c->Revolution()->SetData(g.Origin(), g.Z_Axe(), g.X_Axe(), g.Angle(), g.Solid(), rebuild);
}

// Without a profile there are just the origin grip and three rotation grips, placed at the origin.
// With one, they move to B, the foot of the profile's extent along the axis, and grips for the
// axis, the angle and the profile itself are added.
void TPLRevolvedElement::GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) {
    const TVector3D X = Vector3FTo3D(X_Axe()), Y = Vector3FTo3D(Y_Axe()), Z = Vector3FTo3D(Z_Axe());
    const TVector3D O = Origin();
    TP_LinearGeometry* curve = Revolution()->Profile();
    // Both tests are needed: the curve is measured below, and GetSubElement(0) is used at the end.
    const bool profiled = curve && Count() > 0;
    TVector3D B = O, T = O;
    if (profiled) {
        // Starts with an inverted range so that the first vertex sets both ends.
        double zmin = std::numeric_limits<double>::max(), zmax = -zmin;
        for (const TVector3D& v : curve->GetVertices()) {
            zmin = std::min(zmin, Vec3DDot(v, Z));
            zmax = std::max(zmax, Vec3DDot(v, Z));
        }
        // A curve with no vertices leaves the range inverted; both ends then fall to the origin's
        // height, so B and T equal O.
        if (zmin > zmax) zmin = zmax = Vec3DDot(O, Z);
        // Heights are dot products with Z, so the origin's own height is taken off first. With O =
        // (0,0,1), Z = (0,0,1) and heights 3 to 7, B is (0,0,3) and T is (0,0,7).
        B = Vec3DAdd(O, Vec3DScale(Z, zmin - Vec3DDot(O, Z)));
        T = Vec3DAdd(B, Vec3DScale(Z, zmax - zmin));
    }
    hl.push_back(std::make_unique<TPLHandle>(htOrigin, hsCircle2D, "Центр", "", B, B, X, Y, Z, this, 0));
    // The three rotation grips share one place and pass the axes in cyclic order, so X, Y and Z
    // each come last once; the final numbers 1 to 3 tell them apart.
    hl.push_back(std::make_unique<TPLHandle>(ht3DRotate, hsAxe3D, "Поворот", "", B, B, Y, Z, X, this, 1));
    hl.push_back(std::make_unique<TPLHandle>(ht3DRotate, hsAxe3D, "Поворот", "", B, B, Z, X, Y, this, 2));
    hl.push_back(std::make_unique<TPLHandle>(ht3DRotate, hsAxe3D, "Поворот", "", B, B, X, Y, Z, this, 3));
    if (!profiled) return;
    hl.push_back(std::make_unique<TPLHandle>(ht3DElementVertex, hsSquare2D, "Ось вращения", "", T, B, X, Z,
                                             Vec3DNegate(Y), this, 4));
    double len = 0, area = 0;
    const TVector3D C = curve->GetCentroid(len, area);
    // E is the profile's centroid carried to the end of the sweep, and foot is its projection on
    // the axis. With O at zero, Z = (0,0,1), a centroid of (3,0,2) and a half turn, E is (-3,0,2)
    // and foot is (0,0,2).
    const TVector3D E = RotatePointAboutAxis(C, O, Z, Revolution()->Angle());
    const TVector3D foot = Vec3DAdd(O, Vec3DScale(Z, Vec3DDot(Vector3DFromTo(O, E), Z)));
    hl.push_back(
        std::make_unique<TPLHandle>(ht3DElementVertex, hsSquare2D, "Угол вращения", "", E, foot, X, Y, Z, this, 5));
    // The profile adds its own grips to the same list, after the six made here.
    GetSubElement(0)->GetHandles(hl);
}

void TPLRevolvedElement::FillKindProperties(TKindProperties& p) const {
    TP3DComplexElement::FillKindProperties(p);
    AddSolidPlacement(p, *this);
    p.Geometry.AddNumbers({{"Угол вращения", Angle()}});
}

TSolidParameters TPLRevolvedElement::SolidParameters() {
    // No placement is captured, as the callback edits the element as it stands when applied.
    // SetAngle raises its OnChange before the solid flag is set.
    return {"элемента вращения", {"Угол"}, {Angle()}, {}, [this](const std::vector<double>& p, bool s) {
                SetAngle(p[0]);
                SetSolid(s);
            }};
}

}  // namespace cvp
