#pragma once
// The sphere family, four commands on one placement: "Place Sphere" (`TPlaceSphereCommand`),
// "Place Spheroid" (`TPlaceSpheroidCommand`, an ellipsoid), "Place Semisphere"
// (`TPlaceSemisphereCommand`, the half ellipsoid above its equator) and "Place SphereBand"
// (`TPlaceSphereBandCommand`, the band of an ellipsoid between two latitudes). Each gives the
// centre, a point for the X axis and the radius along it, and a point for the Y axis; the
// ellipsoid forms measure the radius along Y there and the radius along Z at a further point; the
// band then asks for its lower and upper latitude. A fixed row turns its point into a direction or
// skips it. Latitudes are parametric angles on the meridian ellipse (radius 1 along X, radius 3
// along Z), from -90 to 90 degrees; the lower never passes the upper.
#include "engine/commands/solid/Place3DCommand.h"
#include "engine/elements/PLSphere.h"

#include <memory>

namespace cvp {

class TPlaceSphereFamily : public TPlace3DCommand {
public:
    enum TMember { Sphere, Spheroid, Semisphere, Band };
    ~TPlaceSphereFamily() override;
    const TPLSphere& PreviewSphere() const { return *sphere; }
    TMember Member() const { return FMember; }

protected:
    explicit TPlaceSphereFamily(TMember member);

private:
    TP3DElement& Preview() override;
    void ParamChanged(int row) override;
    void DataPoint(IView* view, const TVector3D& pt) override;
    void MouseMove(IView* view, const TVector3D& pt) override;
    void Reset() override;
    void StoreRows() override;

    // The row of radius i (0 to 2); the sphere's one row serves all three.
    int RadiusRow(int i) const { return FMember == Sphere ? 0 : i; }
    bool RadiusFixed(int i) const { return Fixed(RadiusRow(i)); }
    double RadiusPar(int i) const { return Par(RadiusRow(i)); }
    double Lat1() const;
    double Lat2() const;
    void SetSphere(const TVector3D& o, const TVector3D& z, const TVector3D& x);
    // The input after the Y point that the point number k (3, 4, ...) gives: 0 radius 3,
    // 1 latitude 1, 2 latitude 2; -1 when none is missing.
    int InputAt(int k) const;
    // The latitude of a point, from the current axes and radii 1 and 3.
    double LatitudeOf(const TVector3D& pt) const;
    bool Step(IView* view, const TVector3D& pt, bool commit);
    void Finish(bool create);

    TMember FMember;
    double cr1 = 0, cr2 = 0, cr3 = 0, cl1 = -90, cl2 = 90;
    TVector3D sx{1, 0, 0}, sy{0, 1, 0}, sz{0, 0, 1}, p1;
    std::unique_ptr<TPLSphere> sphere;
};

class TPlaceSphereCommand final : public TPlaceSphereFamily {
public:
    TPlaceSphereCommand() : TPlaceSphereFamily(Sphere) {}
};

class TPlaceSpheroidCommand final : public TPlaceSphereFamily {
public:
    TPlaceSpheroidCommand() : TPlaceSphereFamily(Spheroid) {}
};

class TPlaceSemisphereCommand final : public TPlaceSphereFamily {
public:
    TPlaceSemisphereCommand() : TPlaceSphereFamily(Semisphere) {}
};

class TPlaceSphereBandCommand final : public TPlaceSphereFamily {
public:
    TPlaceSphereBandCommand() : TPlaceSphereFamily(Band) {}
};

void RegisterSphereCommands(TCommandManager& cm);

}  // namespace cvp
