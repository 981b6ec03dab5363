#include "engine/app/application/uClipVolume.h"

#include "engine/app/seams/SettingsStore.h"

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/RussianCount.h"
#include "engine/foundation/VectorArithmetic.h"

#include <cmath>

namespace cvp {
namespace {

constexpr double RadPerDegree = Pi / 180.0;

TVector3F F3(const TVector3D& v) { return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }

TVector3D Along(const TVector3D& X, const TVector3D& Y, const TVector3D& Z, double lx, double ly, double lz) {
    return Vec3DAdd(Vec3DAdd(Vec3DScale(X, lx), Vec3DScale(Y, ly)), Vec3DScale(Z, lz));
}

std::array<double*, 9> ClipValues(TClipVolumeData& d) {
    return {&d.Origin.x, &d.Origin.y, &d.Origin.z, &d.FLength, &d.FWidth, &d.FHeight, &d.ax, &d.ay, &d.az};
}

}  // namespace

std::string ReadClipVolumeSettings(const ISettingsStore& store, const std::string& key, TClipVolumeData& data) {
    TClipVolumeData d = data;
    const std::array<double*, 9> slots = ClipValues(d);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const std::string name = ClipVolumeValueNames[i];
        if (!store.ValueExists(key, name)) return "нет значения \"" + name + "\"";
        std::vector<std::uint8_t> bytes;
        try {
            bytes = store.ReadBinary(key, name);
        } catch (const ERegistryException&) {
            return "значение \"" + name + "\" не двоичное";
        }
        if (bytes.size() != 8)
            return "значение \"" + name + "\" занимает " +
                   RussianCount(static_cast<std::int64_t>(bytes.size()), BytesNoun) + " вместо 8";
        const double v = store.ReadFloat(key, name);
        if (!std::isfinite(v)) return "значение \"" + name + "\" не является конечным числом";
        *slots[i] = v;
    }
    data = d;
    return {};
}

void WriteClipVolumeSettings(ISettingsStore& store, const std::string& key, const TClipVolumeData& data) {
    TClipVolumeData d = data;
    const std::array<double*, 9> slots = ClipValues(d);
    for (std::size_t i = 0; i < slots.size(); ++i) store.WriteFloat(key, ClipVolumeValueNames[i], *slots[i]);
}

TClipVolume::TClipVolume() : FSlab(std::make_unique<TClipBox>()) {
    FSlab->SetColorValue({1, 1, 0, 1});
    FSlab->SetLineStyle(0xEEEE);
}

void TClipVolume::PlanesThrough(const TVector3D& lowest, const TVector3D& highest, const TVector3D& X,
                                const TVector3D& Y, const TVector3D& Z) {
    FData.Planes[0] = PlaneFromPointNormal(lowest, X);
    FData.Planes[2] = PlaneFromPointNormal(lowest, Y);
    FData.Planes[4] = PlaneFromPointNormal(lowest, Z);
    FData.Planes[1] = PlaneFromPointNormal(highest, Vec3DNegate(X));
    FData.Planes[3] = PlaneFromPointNormal(highest, Vec3DNegate(Y));
    FData.Planes[5] = PlaneFromPointNormal(highest, Vec3DNegate(Z));
}

void TClipVolume::SetData(const TClipVolumeData& vdata, bool send_event) {
    FData = vdata;
    UpdateSlabFromData();
    if (send_event && OnChangeData) OnChangeData(this);
}

void TClipVolume::UpdateSlabFromData() {
    TMatrix4x4D M = MatRotateZ(IdentityMatrix, FData.az * RadPerDegree);
    M = MatRotateAboutOwnX(M, FData.ax * RadPerDegree);
    M = MatRotateAboutOwnY(M, FData.ay * RadPerDegree);
    TVector3D X, Y, Z;
    MatGetAxes(M, X, Y, Z);
    const TVector3D lowest =
        Vec3DAdd(FData.Origin, Along(X, Y, Z, -FData.FLength / 2, -FData.FWidth / 2, -FData.FHeight / 2));
    FSlab->SetParams(lowest, F3(Z), F3(X), FData.FLength, FData.FWidth, FData.FLength, FData.FWidth, FData.FHeight, 0,
                     0, false);
    const TVector3D highest = Vec3DAdd(FData.Origin, Vec3DAdd(FData.Origin, Vec3DNegate(lowest)));
    PlanesThrough(lowest, highest, X, Y, Z);
    Defined = true;
}

void TClipVolume::SetDataFromRange(const TRange3D& rng, bool send_event) {
    FData.FLength = rng.Xmax - rng.Xmin;
    FData.FWidth = rng.Ymax - rng.Ymin;
    FData.FHeight = rng.Zmax - rng.Zmin;
    FData.Origin = Range3DCenter(rng);
    FData.ax = FData.ay = FData.az = 0;
    FData.Planes = {TPlane{1, 0, 0, -rng.Xmin}, TPlane{-1, 0, 0, rng.Xmax}, TPlane{0, 1, 0, -rng.Ymin},
                    TPlane{0, -1, 0, rng.Ymax}, TPlane{0, 0, 1, -rng.Zmin}, TPlane{0, 0, -1, rng.Zmax}};
    FSlab->SetParams({rng.Xmin, rng.Ymin, rng.Zmin}, ZAxis3F, XAxis3F, FData.FLength, FData.FWidth, FData.FLength,
                     FData.FWidth, FData.FHeight, 0, 0, false);
    if (send_event && OnChangeData) OnChangeData(this);
    Defined = true;
}

void TClipVolume::SetDataFromSlab(bool send_event) {
    const TPG_Box& box = *FSlab->Box();
    const TVector3D X = Vec3DNormalize(Vector3FTo3D(box.X_Axe())), Z = Vec3DNormalize(Vector3FTo3D(box.Z_Axe()));
    const TVector3D Y = Vec3DCross(Z, X);
    FData.FLength = FSlab->Length();
    FData.FWidth = FSlab->Width();
    FData.FHeight = FSlab->Height();
    const TVector3D lowest = box.Origin();
    FData.Origin = Vec3DAdd(lowest, Along(X, Y, Z, FData.FLength / 2, FData.FWidth / 2, FData.FHeight / 2));
    const TVector3D highest = Vec3DAdd(lowest, Along(X, Y, Z, FData.FLength, FData.FWidth, FData.FHeight));
    PlanesThrough(lowest, highest, X, Y, Z);
    if (Vec3DEqualTol(X, XAxis3D, AngleTolerance) && Vec3DEqualTol(Z, ZAxis3D, AngleTolerance)) {
        FData.ax = FData.ay = FData.az = 0;
    } else if (Vec3DLength(Vec3DCross(X, ZAxis3D)) < LengthTolerance) {
        FData.az = Vec3DAngle2Pi(YAxis3D, Y, ZAxis3D) / RadPerDegree;
        FData.ay = Vec3DAngle2Pi(ZAxis3D, Z, YAxis3D) / RadPerDegree;
        FData.ax = 0;
    } else {
        const TVector3D horizontal = Vec3DProjectOnPlane(X, ZAxis3D);
        const TVector3D H = Vec3DNormalize(horizontal);
        const double az = Vec3DAngle2Pi(XAxis3D, H, ZAxis3D);
        // X turned back about Z lies in the XZ plane: (its horizontal length, 0, its height).
        const double ay = Vec3DAngle2Pi(XAxis3D, TVector3D{Vec3DLength(horizontal), 0, X.z}, YAxis3D);
        TVector3D Y1 = Vec3DRotateAboutAxis(Y, ZAxis3D, -az);
        Y1 = Vec3DRotateAboutAxis(Y1, YAxis3D, -ay);
        FData.az = az / RadPerDegree;
        FData.ay = ay / RadPerDegree;
        FData.ax = Vec3DAngle2Pi(YAxis3D, Y1, XAxis3D) / RadPerDegree;
    }
    if (send_event && OnChangeData) OnChangeData(this);
    Defined = true;
}

bool TClipVolume::Contains(const TVector3D& p) const {
    for (const TPlane& pl : FData.Planes)
        if (pl.a * p.x + pl.b * p.y + pl.c * p.z + pl.d < -PointTolerance) return false;
    return true;
}

}  // namespace cvp
