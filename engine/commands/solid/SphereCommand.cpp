/*
 * Places a sphere, ellipsoid, half ellipsoid or latitude band point by point, with PtsCount as the
 * state. DataPoint and MouseMove both feed Step, which measures the point and updates the radii or
 * latitudes and the preview, but keeps the axes only for a committed point. After the Y point,
 * InputAt tells from the rows left free what a further point means. Reset can complete a placement
 * from fixed rows; Finish then returns the axes, sizes and preview to their starting state.
 */
#include "engine/commands/solid/SphereCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CommandSettings.h"
#include "engine/commands/common/VectorSupport.h"
#include "engine/elements/PLSphere.h"
#include "infrastructure/uloc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cvp {

using namespace commands;
using namespace solid;

namespace {

constexpr const char* InsertionPrompt = "Укажите точку вставки";
const TFrame World;

struct TMemberInfo {
    const char* caption;
    int minHeight;
    const char* undo;
};
// Band leaves the switch for the return below it, so every path gives a value. The undo text names
// the operation in Finish.
TMemberInfo InfoOf(TPlaceSphereFamily::TMember m) {
    switch (m) {
        case TPlaceSphereFamily::Sphere: return {"Сфера", 60, "Создание сферы"};
        case TPlaceSphereFamily::Spheroid: return {"Эллипсоид", 60, "Создание эллипсоида"};
        case TPlaceSphereFamily::Semisphere: return {"Полусфера", 90, "Создание полусферы"};
        case TPlaceSphereFamily::Band: break;
    }
    return {"Часть сферы", 150, "Создание части сферы"};
}

// Takes an InputAt code. Anything but 1 reads as the upper latitude, so the caller must deal with
// -1 and 0 first.
const char* LatitudePrompt(int input) { return input == 1 ? "Укажите меньший угол" : "Укажите больший угол"; }

}  // namespace

// Turns the polar angle theta of a direction, in radians, into the parametric angle on the
// ellipse, in degrees. With r1 = 2, r3 = 1 and theta = 45 degrees, n is 1.58, the cosine 0.447 and
// the result about 63.4.
double EllipseLatitude(double theta, double r1, double r3) {
    const double s = std::sin(theta), c = std::cos(theta);
    const double n = std::sqrt(r3 * r3 * c * c + r1 * r1 * s * s);
    // Both radii zero would divide by zero below; such an ellipse gives latitude 0.
    if (!(n > 0)) return 0;
    double phi = std::acos(std::clamp(r3 * c / n, -1.0, 1.0));
    // acos covers only the upper half turn, so the sign of the sine picks the lower one.
    if (r1 * s / n < 0) phi = theta < 0 ? -phi : 2 * std::numbers::pi - phi;
    double deg = phi * 180 / std::numbers::pi;
    // Directions past a pole stop at it: on a circle 120 degrees gives 90, 200 becomes -160 and
    // then -90, while 330 gives -30.
    if (deg > 180)
        deg = std::max(deg - 360, -90.0);
    else
        deg = std::min(deg, 90.0);
    return deg;
}

TPlaceSphereFamily::TPlaceSphereFamily(TMember member)
    : TPlace3DCommand(LocStrings().L(InfoOf(member).caption), InfoOf(member).minHeight), FMember(member) {
    // The row order is fixed: radii are rows 0 to 2 and latitudes 3 and 4, as ParamChanged,
    // InputAt and ShowMeasured number them. The sphere has row 0 alone.
    if (member == Sphere) {
        AddLengthRow("Радиус", "SphereRadius1");
    } else {
        AddLengthRow("Радиус1", "SphereRadius1");
        AddLengthRow("Радиус2", "SphereRadius2");
        AddLengthRow("Радиус3", "SphereRadius3");
    }
    if (member == Band) {
        const double v1 = NumberSetting("SphereLatitude1", -100), v2 = NumberSetting("SphereLatitude2", 100);
        // A stored latitude outside -90 to 90 means a free row. -100 fails the test and cl1 starts
        // at -90, while a stored -90 passes and stays fixed.
        const bool f1 = v1 + 90 > -LengthTolerance, f2 = v2 - 90 < LengthTolerance;
        cl1 = f1 ? v1 : -90;
        cl2 = f2 ? v2 : 90;
        FPanel->AddSpinEdit("Широта1", true, f1, cl1, -90, -90, 90);
        FPanel->AddSpinEdit("Широта2", true, f2, cl2, 90, -90, 90);
    }
    cr1 = RadiusPar(0);
    cr2 = RadiusPar(1);
    cr3 = RadiusPar(2);
    sphere = TPLSphere::Spheroid({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, cr1, cr2, cr3, IsSolid);
    // The band starts as a whole ellipsoid; its latitudes reach the preview from the X point on.
    sphere->SetParams({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, cr1, cr2, cr3, member == Semisphere ? 0 : -90, 90, IsSolid);
    BindPanel(InsertionPrompt, true, member == Sphere);
}

TPlaceSphereFamily::~TPlaceSphereFamily() = default;

TP3DElement& TPlaceSphereFamily::Preview() { return *sphere; }

double TPlaceSphereFamily::Lat1() const { return FMember == Band ? cl1 : FMember == Semisphere ? 0 : -90; }
double TPlaceSphereFamily::Lat2() const { return FMember == Band ? cl2 : 90; }

// Each value goes to both the member and the preview, since SetSphere later rebuilds the preview
// from the members.
void TPlaceSphereFamily::ParamChanged(int row) {
    if (FMember == Sphere) {
        cr1 = cr2 = cr3 = Par(0);
        sphere->SetRadius1(cr1);
        sphere->SetRadius2(cr2);
        sphere->SetRadius3(cr3);
        return;
    }
    switch (row) {
        case 0: sphere->SetRadius1(cr1 = Par(0)); break;
        case 1: sphere->SetRadius2(cr2 = Par(1)); break;
        case 2: sphere->SetRadius3(cr3 = Par(2)); break;
        case 3: sphere->SetLatitude1(cl1 = Par(3)); break;
        case 4: sphere->SetLatitude2(cl2 = Par(4)); break;
        default: break;
    }
}

// Takes Z before X, as SetParams does. Both have the same type, so swapped arguments would still
// compile.
void TPlaceSphereFamily::SetSphere(const TVector3D& o, const TVector3D& z, const TVector3D& x) {
    sphere->SetParams(o, V3F(z), V3F(x), cr1, cr2, cr3, Lat1(), Lat2(), IsSolid);
}

// Lists the inputs still free, in asking order, and counts from point 3. For a band with radius 3
// fixed and both latitudes free, k = 3 gives 1, k = 4 gives 2 and k = 5 gives -1.
int TPlaceSphereFamily::InputAt(int k) const {
    std::vector<int> inputs;
    if (FMember == Sphere) return -1;
    if (!RadiusFixed(2)) inputs.push_back(0);
    if (FMember == Band) {
        if (!Fixed(3)) inputs.push_back(1);
        if (!Fixed(4)) inputs.push_back(2);
    }
    const auto i = static_cast<std::size_t>(k - 3);
    return k >= 3 && i < inputs.size() ? inputs[i] : -1;
}

double TPlaceSphereFamily::LatitudeOf(const TVector3D& pt) const {
    const TVector3D v = pt - p1;
    TVector3D a = Proj(sx, v);
    // A point on the far side of the Z axis is mirrored to the X side, so the angle is read on one
    // half of the meridian.
    if (!Vec3DSameDirection(a, sx, LengthTolerance)) a = -a;
    const TVector3D b = Proj(sz, v);
    // Turning about -Y carries X towards Z, so points above the equator give small angles and
    // points below it angles near a full turn, which EllipseLatitude makes negative.
    const double theta = Vec3DAngle2Pi(sx, a + b, -sy);
    return EllipseLatitude(theta, cr1, cr3);
}

bool TPlaceSphereFamily::Step(IView* view, const TVector3D& pt, bool commit) {
    const TVector3D v = pt - p1;
    const double c = Len(v);
    if (c < LengthTolerance) return false;
    if (PtsCount == 1) {
        // A fixed radius leaves the point only its direction: with 5 on the sphere's row and a
        // point 8 away, all three radii are 5.
        cr1 = RadiusFixed(0) ? RadiusPar(0) : c;
        // While the pointer moves, unfixed radii follow radius 1; the point gives them its
        // distance.
        const double others = commit ? c : cr1;
        cr2 = RadiusFixed(1) ? RadiusPar(1) : others;
        cr3 = RadiusFixed(2) ? RadiusPar(2) : others;
        const TFrame f = AidFrameAlong(view, v, 0);
        if (commit) {
            sx = f.X;
            sy = f.Y;
            sz = f.Z;
        } else {
            ShowMeasured(0, c);
        }
        SetSphere(p1, f.Z, f.X);
        return true;
    }
    if (PtsCount == 2) {
        if (FMember != Sphere) cr2 = RadiusFixed(1) ? RadiusPar(1) : c;
        // The turn starts from the axes kept at the X point. A mere move does not store its
        // result, so successive moves do not add up.
        const TFrame f = TurnFrame({sx, sy, sz}, v, 1);
        if (commit) {
            sx = f.X;
            sy = f.Y;
            sz = f.Z;
        } else if (FMember != Sphere) {
            ShowMeasured(1, c);
        }
        SetSphere(p1, f.Z, f.X);
        return true;
    }
    switch (InputAt(PtsCount)) {
        case 0: {
            // Only the part along Z counts, so the point may lie off the axis; one level with the
            // centre measures zero and is refused.
            const double r3 = Len(Proj(sz, v));
            if (r3 < LengthTolerance) return false;
            cr3 = r3;
            if (!commit) ShowMeasured(2, r3);
            SetSphere(p1, sz, sx);
            return true;
        }
        case 1: {
            const double l = LatitudeOf(pt);
            // The lower latitude stops at the upper: with cl2 at 30, a point at 45 gives 30. Case
            // 2 does the same the other way round.
            cl1 = l > cl2 - LengthTolerance ? cl2 : l;
            if (!commit) ShowMeasured(3, cl1);
            sphere->SetLatitude1(cl1);
            return true;
        }
        case 2: {
            const double l = LatitudeOf(pt);
            cl2 = l < cl1 + LengthTolerance ? cl1 : l;
            if (!commit) ShowMeasured(4, cl2);
            sphere->SetLatitude2(cl2);
            return true;
        }
        default: return false;
    }
}

void TPlaceSphereFamily::DataPoint(IView* view, const TVector3D& pt) {
    if (PtsCount == 0) {
        p1 = pt;
        FirstPoint(p1, Fixed(0) ? "Укажите направление оси X" : "Укажите радиус вдоль оси X");
        return;
    }
    // A refused point leaves PtsCount alone, so the same input is still awaited.
    if (!Step(view, pt, true)) return;
    if (PtsCount == 1) {
        // The sphere is tested first because it has no row 1.
        Prompt(FMember == Sphere || Fixed(1) ? "Укажите направление оси Y" : "Укажите радиус вдоль оси Y");
        AidPlace(p1, sy, sz, true);
        PtsCount = 2;
        return;
    }
    if (PtsCount == 2) AidPlace(p1, sy, sz, true);
    if (PtsCount >= 3 && FMember == Band) AidPlace(p1, sx, sz, true);
    // PtsCount still numbers the point just taken, hence the + 1. A sphere gets -1 here after its
    // Y point; a spheroid with radius 3 free goes on to point 3.
    const int next = InputAt(PtsCount + 1);
    if (next < 0) {
        Finish(true);
        return;
    }
    Prompt(next == 0 ? "Укажите радиус вдоль оси Z" : LatitudePrompt(next));
    ++PtsCount;
}

void TPlaceSphereFamily::MouseMove(IView* view, const TVector3D& pt) {
    if (PtsCount == 0) {
        sphere->SetOrigin(pt);
        return;
    }
    Step(view, pt, false);
}

// After the first point, completion needs every row fixed and takes the world axes. After the X
// point, a sphere is always complete and the other forms need the rows from radius 2 on fixed.
// From point 3 the placement is dropped.
void TPlaceSphereFamily::Reset() {
    bool complete = false;
    if (PtsCount == 0) {
        EndCommand();
        return;
    }
    if (PtsCount == 1) {
        complete = RadiusFixed(0) && RadiusFixed(1) && RadiusFixed(2) && (FMember != Band || (Fixed(3) && Fixed(4)));
        if (complete) {
            sx = World.X;
            sy = World.Y;
            sz = World.Z;
            cr1 = RadiusPar(0);
        }
    } else if (PtsCount == 2) {
        complete =
            FMember == Sphere || (RadiusFixed(1) && RadiusFixed(2) && (FMember != Band || (Fixed(3) && Fixed(4))));
    }
    if (complete) {
        // Pointer moves may have left measured sizes in the members, so they are read again from
        // the rows. The sphere instead keeps the radius its X point gave.
        if (FMember != Sphere) {
            cr2 = RadiusPar(1);
            cr3 = RadiusPar(2);
        } else {
            cr2 = cr3 = cr1;
        }
        if (FMember == Band) {
            cl1 = Par(3);
            cl2 = Par(4);
        }
        // The preview may still show the axes of the last move; this puts back the kept ones
        // before the copy is made.
        SetSphere(p1, sz, sx);
    }
    Finish(complete);
}

void TPlaceSphereFamily::Finish(bool create) {
    // Must come before the resets below, which overwrite the preview.
    if (create && PtsCount > 0) CreateCopy(InfoOf(FMember).undo, false);
    PtsCount = 0;
    ShowParams();
    if (FMember == Band) {
        // A free latitude opens to its pole again, so the limit picked for one band does not clamp
        // the next.
        cl1 = Fixed(3) ? Par(3) : -90;
        cl2 = Fixed(4) ? Par(4) : 90;
    }
    cr1 = RadiusPar(0);
    cr2 = RadiusPar(1);
    cr3 = RadiusPar(2);
    sx = World.X;
    sy = World.Y;
    sz = World.Z;
    SetSphere({0, 0, 0}, sz, sx);
    AfterElement(InsertionPrompt, false);
}

void TPlaceSphereFamily::StoreRows() {
    TPlace3DCommand::StoreRows();
    if (FMember != Band) return;
    // A free row is stored outside the valid range, because -90 and 90 are themselves values a
    // user can fix.
    StoreSetting("SphereLatitude1", Fixed(3) ? TVariant(Par(3)) : TVariant(-100));
    StoreSetting("SphereLatitude2", Fixed(4) ? TVariant(Par(4)) : TVariant(100));
}

void RegisterSphereCommands(TCommandManager& cm) {
    RegisterSolidCommand<TPlaceSphereCommand>(cm, "Place Sphere", PlaceCategory, "Создание сферы");
    RegisterSolidCommand<TPlaceSpheroidCommand>(cm, "Place Spheroid", PlaceCategory, "Создание эллипсоида");
    RegisterSolidCommand<TPlaceSemisphereCommand>(cm, "Place Semisphere", PlaceCategory, "Создание полусферы");
    RegisterSolidCommand<TPlaceSphereBandCommand>(cm, "Place SphereBand", PlaceCategory, "Создание части сферы");
    for (const char* v : {"SphereRadius1", "SphereRadius2", "SphereRadius3"}) AddSetting(cm, v, 0);
    // These defaults lie outside the range, so both latitudes start free.
    AddSetting(cm, "SphereLatitude1", -100);
    AddSetting(cm, "SphereLatitude2", 100);
    AddElementTypeSetting(cm);
}

}  // namespace cvp
