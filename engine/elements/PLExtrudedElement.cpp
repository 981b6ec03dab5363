/*
 * Implements an element that sweeps a profile sub-element along a straight path, with end offsets
 * DeltaX and DeltaY. The shape's data lives in the geometry object that Extrusion() returns, and
 * the element forwards edits to it. The factories end in Made, which joins profile and geometry.
 * Size-changing setters finish with OnChange so that range and owner follow the new shape.
 * Writing, reading and GetSize share two record layouts, one for version 1 and one for all other
 * versions, and must change together.
 */
#include "engine/elements/PLExtrudedElement.h"

#include <cmath>

#include "engine/elements/KindProperties.h"
#include "engine/elements/SolidParameters.h"
#include "engine/foundation/VectorArithmetic.h"

namespace cvp {

namespace {

// Origin 24 bytes, two float axes 12 each, three doubles 24 and the solid flag 1: 24 + 24 + 24 + 1
// = 73. The count excludes what TPLComplexElement writes.
constexpr int CurrentData = 73;
// Two doubles 16, two points 48 and the flag 1 make 65.
constexpr int Version1Data = 65;

}  // namespace

TPLExtrudedElement::TPLExtrudedElement() {
    FElementHeader.ElementType = etExtrudedElement;
    SetGeometry(std::make_unique<TPG_ExtrudedElement>());
}

std::unique_ptr<TPLExtrudedElement> TPLExtrudedElement::Made(std::unique_ptr<TPLElement> profile,
                                                             std::unique_ptr<TPG_ExtrudedElement> g) {
    auto e = std::make_unique<TPLExtrudedElement>();
    TakeProfile(*e, std::move(profile), std::move(g));
    return e;
}

std::unique_ptr<TPLExtrudedElement> TPLExtrudedElement::Create1(std::unique_ptr<TPLElement> profile,
                                                                const TVector3D& startPoint, const TVector3D& endPoint,
                                                                bool IsSolid) {
    // A solid needs a closed profile; with an open one the request silently becomes a surface. The
    // test must come before the move below, which empties profile.
    const bool solid = IsSolid && IsClosedProfile(profile.get());
    return Made(std::move(profile), TPG_ExtrudedElement::Create1(nullptr, startPoint, endPoint, solid));
}

std::unique_ptr<TPLExtrudedElement> TPLExtrudedElement::Create2(std::unique_ptr<TPLElement> profile,
                                                                const TVector3D& origin, const TVector3F& direction,
                                                                const TVector3F& x_axe, double distance, double dx,
                                                                double dy, bool IsSolid) {
    const bool solid = IsSolid && IsClosedProfile(profile.get());
    return Made(std::move(profile),
                TPG_ExtrudedElement::Create2(nullptr, origin, direction, x_axe, distance, dx, dy, solid));
}

void TPLExtrudedElement::SetPointStart(const TVector3D& v) {
    Extrusion()->SetStartPoint(v);
    OnChange(this);
}

void TPLExtrudedElement::SetPointEnd(const TVector3D& v) {
    Extrusion()->SetEndPoint(v);
    OnChange(this);
}

void TPLExtrudedElement::SetDistance(double v) {
    Extrusion()->SetDistance(v);
    OnChange(this);
}

void TPLExtrudedElement::SetDeltaX(double v) {
    Extrusion()->SetDeltaX(v);
    OnChange(this);
}

void TPLExtrudedElement::SetDeltaY(double v) {
    Extrusion()->SetDeltaY(v);
    OnChange(this);
}

// Turns the extrusion about its own origin, which stays in place. Without a profile nothing
// changes and OnChange is not called.
void TPLExtrudedElement::Orient(const TVector3F& za, const TVector3F& xa) {
    if (Count() == 0) return;
    TPLElement* sub = GetSubElement(0);
    // The profile carries the global-transform flag only while the geometry takes its new axes; it
    // must be cleared again before OnChange runs.
    sub->SetGlobalTransform(true);
    Extrusion()->SetTransformation(Extrusion()->Origin(), za, xa);
    sub->SetGlobalTransform(false);
    OnChange(this);
}

void TPLExtrudedElement::SetSolid(bool Value) {
    if (Value == Extrusion()->Solid()) return;
    Extrusion()->SetSolid(Value);
    // Only the modified flag is raised: unlike the size setters, this neither recomputes the range
    // nor notifies the owner. An unchanged value leaves the flag alone.
    FModified = true;
}

int TPLExtrudedElement::GetSize(int version) const {
    return TPLComplexElement::GetSize(version) + (version == 1 ? Version1Data : CurrentData);
}

int TPLExtrudedElement::WriteToStream(TStream& Stream, int version) {
    // Taken before the base part is written, because FinishWrite patches Size relative to the
    // record's start.
    const std::int64_t start = Stream.Position();
    int n = TPLComplexElement::WriteToStream(Stream, version);
    const TPG_ExtrudedElement& g = *Extrusion();
    if (version == 1) {
        n += PutDouble(Stream, g.DeltaX()) + PutDouble(Stream, g.DeltaY());
        // Version 1 holds the two end points instead of axes and distance, so the X axis is not
        // stored and the reader has to derive one.
        n += PutPoint(Stream, g.Origin()) + PutPoint(Stream, g.EndPoint()) + PutFlag(Stream, g.Solid());
    } else {
        n += PutPoint(Stream, g.Origin()) + PutAxe(Stream, g.X_Axe()) + PutAxe(Stream, g.Z_Axe());
        n += PutDouble(Stream, g.Distance()) + PutDouble(Stream, g.DeltaX()) + PutDouble(Stream, g.DeltaY());
        n += PutFlag(Stream, g.Solid());
    }
    return FinishWrite(Stream, start, n, version);
}

int TPLExtrudedElement::ReadFromStream(TStream& Stream, int version) {
    TPLComplexElement::ReadFromStream(Stream, version);
    TVector3D o;
    TVector3F x, z;
    double dist = 0, dx = 0, dy = 0;
    bool s = false;
    if (version == 1) {
        NeedInRecord(Stream, Version1Data, "the extrusion's data");
        dx = TakeDouble(Stream);
        dy = TakeDouble(Stream);
        o = TakePoint(Stream);
        const TVector3D e = TakePoint(Stream);
        s = TakeFlag(Stream);
        CheckFinite(Stream, {e.x, e.y, e.z});
        // Direction and length come from the two points: (0,0,0) to (0,0,5) gives z = (0,0,1) and
        // dist = 5.
        z = Vec3DNormalizeTo3F(Vector3DFromTo(o, e));
        x = XAxisOfAxis(z);
        dist = Vec3DDistance(o, e);
    } else {
        NeedInRecord(Stream, CurrentData, "the extrusion's data");
        o = TakePoint(Stream);
        x = TakeAxe(Stream);
        z = TakeAxe(Stream);
        dist = TakeDouble(Stream);
        dx = TakeDouble(Stream);
        dy = TakeDouble(Stream);
        s = TakeFlag(Stream);
    }
    // Both layouts meet here, so NaN or infinite values, including derived ones, are refused
    // before they reach the geometry.
    CheckFinite(Stream, {o.x, o.y, o.z, x.x, x.y, x.z, z.x, z.y, z.z, dist, dx, dy});
    Extrusion()->SetData(o, z, x, dist, dx, dy, s, true);
    CheckInModel(Stream, {o.x, o.y, o.z, dist, dx, dy});
    return FinishRead(Stream);
}

void TPLExtrudedElement::CopyShapeTo(TP3DComplexElement& copy, bool rebuild) const {
    // A copy of another kind is left untouched, without an error.
    auto* c = dynamic_cast<TPLExtrudedElement*>(&copy);
    if (!c) return;
    const TPG_ExtrudedElement& g = *Extrusion();
    c->Extrusion()->SetData(g.Origin(), g.Z_Axe(), g.X_Axe(), g.Distance(), g.DeltaX(), g.DeltaY(), g.Solid(), rebuild);
}

void TPLExtrudedElement::GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) {
    const TVector3D X = Vector3FTo3D(X_Axe()), Y = Vector3FTo3D(Y_Axe()), Z = Vector3FTo3D(Z_Axe());
    TP_LinearGeometry* curve = Extrusion()->Profile();
    if (curve && Count() > 0) {
        double len = 0, area = 0;
        // The start grip sits at the profile's centroid and the end grip at that point moved by
        // the vector from origin to end point. Each also receives the other's position, with Z
        // reversed for the end grip.
        const TVector3D C = curve->GetCentroid(len, area);
        const TVector3D L = Vector3DFromTo(Extrusion()->Origin(), Extrusion()->EndPoint());
        const TVector3D CL = Vec3DAdd(C, L);
        hl.push_back(
            std::make_unique<TPLHandle>(ht3DElementVertex, hsSquare2D, "Начальная точка", "", C, CL, Z, X, Y, this, 3));
        hl.push_back(std::make_unique<TPLHandle>(ht3DElementVertex, hsSquare2D, "Конечная точка", "", CL, C,
                                                 Vec3DNegate(Z), X, Vec3DNegate(Y), this, 4));
        // The profile's own grips join the same list, between the end grips and the origin and
        // rotation grips.
        GetSubElement(0)->GetHandles(hl);
    }
    const TVector3D O = Origin();
    hl.push_back(std::make_unique<TPLHandle>(htOrigin, hsCircle2D, "Центр", "", O, O, X, Y, Z, this, 0));
    hl.push_back(std::make_unique<TPLHandle>(ht3DRotate, hsAxe3D, "Поворот", "", O, O, Y, Z, X, this, 1));
    hl.push_back(std::make_unique<TPLHandle>(ht3DRotate, hsAxe3D, "Поворот", "", O, O, Z, X, Y, this, 2));
    hl.push_back(std::make_unique<TPLHandle>(ht3DRotate, hsAxe3D, "Поворот", "", O, O, X, Y, Z, this, 3));
}

void TPLExtrudedElement::FillKindProperties(TKindProperties& p) const {
    TP3DComplexElement::FillKindProperties(p);
    AddSolidPlacement(p, *this);
    p.Geometry.AddNumbers({{"Расстояние", Distance()}, {"Смещение по Х", DeltaX()}, {"Смещение по Y", DeltaY()}});
}

TSolidParameters TPLExtrudedElement::SolidParameters() {
    return {"элемента вытягивания",
            {"Дистанция", "Смещение X", "Смещение Y"},
            {Distance(), DeltaX(), DeltaY()},
            {},
            [this](const std::vector<double>& p, bool s) {
                SetDistance(p[0]);
                SetDeltaX(p[1]);
                SetDeltaY(p[2]);
                SetSolid(s);
            }};
}

}  // namespace cvp
