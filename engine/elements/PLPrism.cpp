/*
 * Describes a regular prism by radius, edge count, angle and offsets, and turns these into a
 * polygon that an extruded solid uses as its profile. The element owns the polygon and the solid
 * refers to it by plain pointer, so the solid has to let go before the polygon is replaced or
 * destroyed. The frame, height and solid flag live in the solid; the other parameters are fields
 * here, with the offsets kept in both. Whatever alters the shape of the profile first updates
 * these values, then calls BuildProfile and then reports the change. Angles are held in radians
 * and are given to the setters in degrees.
 */
#include "engine/elements/PLPrism.h"

#include <algorithm>
#include <cmath>

#include "engine/elements/KindProperties.h"
#include "engine/elements/SolidParameters.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"

namespace cvp {

namespace {

// Origin 24, two axes of 12, four doubles 32, edge count 2, radius 8 and two flags make 92 bytes.
constexpr int CurrentData = 92;
// The same without the inscribed flag.
constexpr int ShortData = 91;
// Here the edge count takes 4 bytes and each axis 24, and there is one flag: 32 + 4 + 8 + 1 + 24 +
// 48 = 117.
constexpr int Version1Data = 117;

// True for versions 2 to 6 only. Version 1 has a layout of its own and is handled before this is
// asked.
bool ShortLayout(int version) { return version >= 2 && version <= 6; }

}  // namespace

TPLPrism::TPLPrism() {
    FElementHeader.ElementType = etPrism;
    SetGeometry(std::make_unique<TPG_ExtrudedElement>());
}

TPLPrism::~TPLPrism() {
    // The solid refers to the polygon: it goes first.
    FGeometry.reset();
}

// The same order as in the destructor, for the same reason.
void TPLPrism::ClearGeometry() {
    FGeometry.reset();
    FPolygon.reset();
}

std::unique_ptr<TPLPrism> TPLPrism::Create1(double Radius, double Height, const TVector3D& Origin, int edge_number,
                                            const TVector3F& Z_Axe, const TVector3F& X_Axe, bool isSolid,
                                            bool is_inscribed) {
    auto e = std::make_unique<TPLPrism>();
    e->FRadius = Radius;
    // Keeps the low 16 bits, so 65539 edges would become 3.
    e->FEdgeNumber = static_cast<std::uint16_t>(edge_number & 0xFFFF);
    e->FIsInscribed = is_inscribed;
    // The solid gets its frame before BuildProfile, which reads the origin, the axes and the solid
    // flag back from it.
    e->Extrusion()->SetData(Origin, Z_Axe, X_Axe, Height, 0, 0, isSolid, false);
    e->BuildProfile();
    e->OnChange(e.get());
    return e;
}

void TPLPrism::SetParams(const TVector3D& o, const TVector3F& z, const TVector3F& x, double pr_height, double pr_radius,
                         double pr_angle, double dx, double dy, std::uint16_t ed_num, bool is_solid,
                         bool is_inscribed) {
    FDX = dx;
    FDY = dy;
    // The angle arrives in degrees, and 90 is stored as 1.5708. Its sign is kept here, whereas
    // SetAngle drops it.
    FAngle = DegToRad(pr_angle);
    FRadius = pr_radius;
    FEdgeNumber = ed_num;
    FIsInscribed = is_inscribed;
    Extrusion()->SetData(o, z, x, pr_height, dx, dy, is_solid, false);
    BuildProfile();
    OnChange(this);
}

// Makes the polygon anew from the fields and the solid's frame. On each early return the solid is
// left without a profile and FPolygon stays null.
void TPLPrism::BuildProfile() {
    TPG_ExtrudedElement& g = *Extrusion();
    // The solid drops its pointer before the polygon it points to is destroyed in the next line.
    g.ClearProfile();
    FPolygon.reset();
    const bool solid = g.Solid();
    // Hands the solid its own frame and height again together with FDX and FDY, so the fields
    // decide the offsets.
    g.SetData(g.Origin(), g.Z_Axe(), g.X_Axe(), g.Distance(), FDX, FDY, solid, false);
    // No polygon (the solid stays invalid) for fewer than three edges, a radius of nothing, or
    // corners beyond the model's extent: such polygons upset the tessellator.
    if (FEdgeNumber < 3 || !(std::fabs(FRadius) >= LengthTolerance)) return;
    const double n = FEdgeNumber;
    // R is the distance from the centre to a corner. For an inscribed prism that is the radius
    // itself; otherwise the circle touches the middle of the edges and the corners lie further
    // out: a square with radius 10 has R = 10 / cos 45° = 14.142.
    const double R = FIsInscribed ? FRadius : FRadius / std::cos(Pi / n);
    const TVector3D X = Vector3FTo3D(g.X_Axe()), Y = Vector3FTo3D(g.Y_Axe());
    // Edges shorter than the length tolerance make a polygon of nearly coincident corners.
    const double side = 2 * std::fabs(R) * std::sin(Pi / n) * std::min(Vec3DLength(X), Vec3DLength(Y));
    if (!(side >= LengthTolerance)) return;
    TVector3DArray v;
    v.reserve(FEdgeNumber);
    // Corners start one step after FAngle and end a full turn on: a square with angle 0 gets them
    // at 90, 180, 270 and 360 degrees.
    for (int k = 1; k <= FEdgeNumber; ++k) {
        const double a = FAngle + k * TwoPi / n;
        v.push_back(Vec3DAdd(g.Origin(), Vec3DAdd(Vec3DScale(X, R * std::cos(a)), Vec3DScale(Y, R * std::sin(a)))));
        const TVector3D& p = v.back();
        // The negated test also stops on NaN. Leaving here discards the corners gathered so far,
        // as FPolygon is not yet set.
        if (!(std::fabs(p.x) <= MaxRecordCoordinate && std::fabs(p.y) <= MaxRecordCoordinate &&
              std::fabs(p.z) <= MaxRecordCoordinate))
            return;
    }
    // FPolygon must own the polygon before its plain pointer goes to the solid, which keeps only
    // that.
    FPolygon = TPG_Polyline::Polygon(std::move(v), solid);
    g.SetProfile(FPolygon.get());
}

// The height does not enter the corner positions, so the profile stays as it is.
void TPLPrism::SetHeight(double v) {
    Extrusion()->SetDistance(v);
    OnChange(this);
}

void TPLPrism::SetAngle(double v) {
    // Only the size of the angle counts: 30 and -30 both give 0.5236 radians.
    const double b = std::fabs(DegToRad(v));
    if (std::fabs(FAngle - b) < LengthTolerance) return;
    FAngle = b;
    BuildProfile();
    OnChange(this);
}

void TPLPrism::SetDeltaX(double v) {
    // Stored twice, because BuildProfile later passes FDX to the solid and would otherwise bring
    // back the old offset.
    FDX = v;
    Extrusion()->SetDeltaX(v);
    OnChange(this);
}

void TPLPrism::SetDeltaY(double v) {
    FDY = v;
    Extrusion()->SetDeltaY(v);
    OnChange(this);
}

void TPLPrism::SetInscribed(bool v) {
    if (v == FIsInscribed) return;
    FIsInscribed = v;
    // The radius keeps its value but now measures to the corners instead of the edges, or the
    // other way round, so the corners move.
    BuildProfile();
    OnChange(this);
}

// 215 bytes in version 1, 189 in versions 2 to 6 and 190 in the rest; the data part must match
// what WriteToStream puts out.
int TPLPrism::GetSize(int version) const {
    if (version == 1) return 98 + Version1Data;
    return 98 + (ShortLayout(version) ? ShortData : CurrentData);
}

int TPLPrism::WriteToStream(TStream& Stream, int version) {
    const std::int64_t start = Stream.Position();
    const TPG_ExtrudedElement& g = *Extrusion();
    int n = TPLElement::WriteToStream(Stream, version);
    if (version == 1) {
        n += PutDouble(Stream, g.Distance()) + PutDouble(Stream, FAngle);
        n += PutDouble(Stream, g.DeltaX()) + PutDouble(Stream, g.DeltaY());
        WriteValue<std::int32_t>(Stream, FEdgeNumber);
        n += 4 + PutDouble(Stream, FRadius) + PutFlag(Stream, g.Solid());
        // Version 1 puts the frame last with the Z axis before the X axis; the other layouts put
        // it first with X before Z. ReadFromStream mirrors both orders.
        n += PutPoint(Stream, g.Origin()) + PutAxeWide(Stream, g.Z_Axe()) + PutAxeWide(Stream, g.X_Axe());
    } else {
        n += PutPoint(Stream, g.Origin()) + PutAxe(Stream, g.X_Axe()) + PutAxe(Stream, g.Z_Axe());
        n += PutDouble(Stream, g.Distance()) + PutDouble(Stream, FAngle);
        n += PutDouble(Stream, g.DeltaX()) + PutDouble(Stream, g.DeltaY());
        WriteValue<std::uint16_t>(Stream, FEdgeNumber);
        n += 2 + PutDouble(Stream, FRadius) + PutFlag(Stream, g.Solid());
        if (!ShortLayout(version)) n += PutFlag(Stream, FIsInscribed);
    }
    return FinishWrite(Stream, start, n, version);
}

int TPLPrism::ReadFromStream(TStream& Stream, int version) {
    TPLElement::ReadFromStream(Stream, version);
    TVector3D o;
    TVector3F x, z;
    double h = 0, a = 0, dx = 0, dy = 0, r = 0;
    std::uint32_t edges = 0;
    // The inscribed flag starts as true and keeps that value for layouts that do not store it.
    bool s = false, inscribed = true;
    if (version == 1) {
        NeedInRecord(Stream, Version1Data, "the prism's data");
        h = TakeDouble(Stream);
        a = TakeDouble(Stream);
        dx = TakeDouble(Stream);
        dy = TakeDouble(Stream);
        // Reduced to 16 bits before the test for zero below, so a stored 65536 is refused like 0.
        // One or two edges pass that test and give a prism without a polygon.
        edges = static_cast<std::uint32_t>(ReadValue<std::int32_t>(Stream)) & 0xFFFF;
        r = TakeDouble(Stream);
        s = TakeFlag(Stream);
        o = TakePoint(Stream);
        z = TakeAxeWide(Stream);
        x = TakeAxeWide(Stream);
    } else {
        NeedInRecord(Stream, ShortLayout(version) ? ShortData : CurrentData, "the prism's data");
        o = TakePoint(Stream);
        x = TakeAxe(Stream);
        z = TakeAxe(Stream);
        h = TakeDouble(Stream);
        a = TakeDouble(Stream);
        dx = TakeDouble(Stream);
        dy = TakeDouble(Stream);
        edges = ReadValue<std::uint16_t>(Stream);
        r = TakeDouble(Stream);
        s = TakeFlag(Stream);
        if (!ShortLayout(version)) inscribed = TakeFlag(Stream);
    }
    CheckFinite(Stream, {o.x, o.y, o.z, x.x, x.y, x.z, z.x, z.y, z.z, h, a, dx, dy, r});
    if (edges == 0) RecordError(Stream, "a prism of no edges");
    CheckInModel(Stream, {o.x, o.y, o.z, h, dx, dy, r});
    // The fields change only after all the checks above. The angle is stored in radians and needs
    // no conversion.
    FAngle = a;
    FDX = dx;
    FDY = dy;
    FEdgeNumber = static_cast<std::uint16_t>(edges);
    FRadius = r;
    FIsInscribed = inscribed;
    // The solid needs its new frame before BuildProfile places the corners in it, and the shape's
    // range can be checked only once it is built.
    Extrusion()->SetData(o, z, x, h, FDX, FDY, s, false);
    BuildProfile();
    CheckShapeRange(Stream);
    return FinishRead(Stream);
}

std::unique_ptr<TPLElement> TPLPrism::CopyElement() const {
    std::unique_ptr<TPLElement> copy = BaseCopy();
    if (auto* c = dynamic_cast<TPLPrism*>(copy.get())) {
        const TPG_ExtrudedElement& g = *Extrusion();
        // SetParams expects degrees, hence Angle() and not FAngle. It also builds a polygon for
        // the copy itself, so the two solids share none.
        c->SetParams(g.Origin(), g.Z_Axe(), g.X_Axe(), g.Distance(), FRadius, Angle(), FDX, FDY, FEdgeNumber, g.Solid(),
                     FIsInscribed);
    }
    return copy;
}

void TPLPrism::Scale(double x_scale, double /*y_scale*/, double /*z_scale*/, const TVector3D& point, bool OwnerCall) {
    ScaleUniform(x_scale, point, OwnerCall);
}

// Lengths and the origin scale, the angle does not. With a factor of 2 about (0,0,0), a prism at
// (5,0,0) with radius 3 moves to (10,0,0) with radius 6. The polygon is then built anew from the
// scaled values.
void TPLPrism::ScaleUniform(double value, const TVector3D& point, bool OwnerCall) {
    TPG_ExtrudedElement& g = *Extrusion();
    FRadius *= value;
    FDX *= value;
    FDY *= value;
    const TVector3D o = ScalePointUniform3D(g.Origin(), point, value);
    g.SetData(o, g.Z_Axe(), g.X_Axe(), g.Distance() * value, FDX, FDY, g.Solid(), false);
    BuildProfile();
    if (!OwnerCall) OnChange(nullptr);
}

void TPLPrism::Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) {
    TPLElement::Mirror(point, direction, OwnerCall);
    // The solid's offset after mirroring is copied back, or the next BuildProfile would put the
    // old one in again.
    FDY = Extrusion()->DeltaY();
    // Mirroring reverses the sense of rotation, so 0.5 radians becomes -0.5.
    FAngle = -FAngle;
}

void TPLPrism::FillKindProperties(TKindProperties& p) const {
    TP3DElement::FillKindProperties(p);
    AddSolidPlacement(p, *this);
    p.Geometry.Add("Окружность", Inscribed() ? "Вписанная" : "Описанная");
    p.Geometry.Add("Радиус окружности", Radius());
    p.Geometry.Add("Количество граней", EdgeCount());
    p.Geometry.Add("Высота", Height());
    p.Geometry.Add("Угол поворота", Angle());
    p.Geometry.Add("Смещение по Х", DeltaX());
    p.Geometry.Add("Смещение по Y", DeltaY());
}

TSolidParameters TPLPrism::SolidParameters() {
    // The frame and the inscribed flag are captured by value, so applying the parameters later
    // puts the prism back into the frame it had at this call. The element itself is captured by
    // pointer and must outlive the returned object.
    const TVector3D o = Origin();
    const TVector3F z = Z_Axe(), x = X_Axe();
    const bool inscribed = Inscribed();
    return {"призмы",
            {"Высота", "Радиус", "Угол", "Смещение X", "Смещение Y", "Кол-во вершин"},
            {Height(), Radius(), Angle(), DeltaX(), DeltaY(), double(EdgeCount())},
            {},
            [this, o, z, x, inscribed](const std::vector<double>& p, bool s) {
                // The nearest whole number, a half to the even one.
                const auto edges = static_cast<std::uint16_t>(std::nearbyint(p[5]));
                // The indices follow the order of the two lists above: height, radius, angle, both
                // offsets, edge count. A change in one place has to be made in all three.
                SetParams(o, z, x, p[0], p[1], p[2], p[3], p[4], edges, s, inscribed);
            }};
}

}  // namespace cvp
