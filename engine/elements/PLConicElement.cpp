/*
 * Builds, edits, stores and describes a cone element whose whole shape lives in one TPG_Conic3D;
 * the element keeps no second copy of a radius, axis or angle. The factories work out axes, height
 * and offsets from points or directions and hand them to SetData. The setters change the geometry
 * first and call OnChange afterwards. Writing and reading choose a layout by version and must
 * agree field by field. Degrees become radians on the way into the geometry, except where a value
 * comes from a record or from a geometry and is in radians already.
 */
#include "engine/elements/PLConicElement.h"

#include <cmath>

#include "engine/elements/KindProperties.h"
#include "engine/elements/SolidParameters.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"

namespace cvp {

namespace {

// The point takes 24 bytes, the two axes 12 each, the five lengths 40, the two cut angles 16 and
// the solid flag 1, which makes 105. Without the cut angles 89 remain, and the fields of version
// 1, 16 + 24 + 48 + 1, come to 89 as well.
constexpr int CurrentData = 105;  // 203 - 98
constexpr int ShortData = 89;     // 187 - 98

// Version 0 stands for the current layout and has to fall outside the range: 0 and 7 carry the cut
// angles, 1 and 6 do not.
bool WithoutCutAngles(int version) { return version >= 1 && version <= 6; }

// Z the unit direction (Singles), X = (1, 0, 0) along the world Z, else unit((0, 0, 1) x Z).
void AxesFrom(const TVector3F& d, TVector3F& z, TVector3F& x) {
    z = Vec3FNormalize(d);
    // Along the world Z the cross product would have no length to normalize, hence the fixed X
    // axis. For d = (0, 5, 0), z becomes (0, 1, 0) and x becomes (-1, 0, 0).
    if (std::fabs(z.x) < LengthTolerance && std::fabs(z.y) < LengthTolerance)
        x = XAxis3F;
    else
        x = Vec3FNormalize(Vec3FCross(ZAxis3F, z));
}

}  // namespace

TPLConicElement::TPLConicElement() {
    FElementHeader.ElementType = etConic;
    SetGeometry(std::make_unique<TPG_Conic3D>());
}

std::unique_ptr<TPLConicElement> TPLConicElement::Cylinder(const TVector3D& startPoint, const TVector3D& endPoint,
                                                           double radius, bool Solid) {
    return Cone(startPoint, endPoint, radius, radius, Solid);
}

std::unique_ptr<TPLConicElement> TPLConicElement::Cone(const TVector3D& startPoint, const TVector3D& endPoint,
                                                       double radius1, double radius2, bool Solid) {
    const TVector3D d = Vector3DFromTo(startPoint, endPoint);
    const double h = Vec3DLength(d);
    TVector3F z = ZAxis3F, x = XAxis3F;
    // Coinciding points give no direction, so below the tolerance the world axes set above stay in
    // use.
    if (h >= LengthTolerance) AxesFrom(Vector3DTo3F(d), z, x);
    auto e = std::make_unique<TPLConicElement>();
    e->ConeGeometry()->SetData(startPoint, z, x, radius1, radius2, h, 0, 0, 0, 0, Solid, true);
    e->OnChange(e.get());
    return e;
}

// Takes the axis from Direction, so the end point may lie off it. The inverse of the frame's
// matrix turns the start-to-end vector into local coordinates: with Direction (0, 0, 1), start (0,
// 0, 0) and end (2, 0, 10) the result is DeltaX 2, DeltaY 0 and height 10. The height is signed
// here, while in Cone it is a distance.
std::unique_ptr<TPLConicElement> TPLConicElement::ExCone(const TVector3D& startPoint, const TVector3D& endPoint,
                                                         double radius1, double radius2, const TVector3F& Direction,
                                                         bool Solid) {
    TVector3F z, x;
    AxesFrom(Direction, z, x);
    // Y is Z x X, which keeps the frame right-handed; swapped operands would flip the sign of
    // DeltaY.
    const TVector3D X = Vector3FTo3D(x), Z = Vector3FTo3D(z), Y = Vector3FTo3D(Vec3FCross(z, x));
    const TVector3D local = MatTransformVector(MatInverse(MatFromAxes(X, Y, Z)), Vector3DFromTo(startPoint, endPoint));
    auto e = std::make_unique<TPLConicElement>();
    e->ConeGeometry()->SetData(startPoint, z, x, radius1, radius2, local.z, local.x, local.y, 0, 0, Solid, true);
    e->OnChange(e.get());
    return e;
}

std::unique_ptr<TPLConicElement> TPLConicElement::CutCone(const TVector3D& orgn, const TVector3F& zaxe,
                                                          const TVector3F& xaxe, double r1, double r2, double h,
                                                          double dx, double dy, double base_cut_angle,
                                                          double top_cut_angle, bool Solid) {
    auto e = std::make_unique<TPLConicElement>();
    // The axes go in as given, without being normalized here; a cut angle of 30 becomes about
    // 0.5236.
    e->ConeGeometry()->SetData(orgn, zaxe, xaxe, r1, r2, h, dx, dy, DegToRad(base_cut_angle), DegToRad(top_cut_angle),
                               Solid, true);
    e->OnChange(e.get());
    return e;
}

void TPLConicElement::SetParams(const TVector3D& o, const TVector3F& z, const TVector3F& x, double r1, double r2,
                                double h, double dx, double dy, double bca, double tca, bool s) {
    ConeGeometry()->SetData(o, z, x, r1, r2, h, dx, dy, DegToRad(bca), DegToRad(tca), s, true);
    OnChange(this);
}

void TPLConicElement::Orient(const TVector3F& za, const TVector3F& xa) {
    ConeGeometry()->SetTransformation(ConeGeometry()->StartPoint(), za, xa);
    OnChange(this);
}

void TPLConicElement::SetPointStart(const TVector3D& v) {
    ConeGeometry()->SetStartPoint(v);
    OnChange(this);
}

void TPLConicElement::SetPointEnd(const TVector3D& v) {
    ConeGeometry()->SetEndPoint(v);
    OnChange(this);
}

void TPLConicElement::SetRadius1(double v) {
    ConeGeometry()->SetBaseRadius(v);
    OnChange(this);
}

void TPLConicElement::SetRadius2(double v) {
    ConeGeometry()->SetTopRadius(v);
    OnChange(this);
}

void TPLConicElement::SetHeight(double v) {
    ConeGeometry()->SetHeight(v);
    OnChange(this);
}

// The cut angles come straight from the geometry in radians; the element's own accessors return
// degrees and would not fit SetData. OnChange is left to SetDeltaX and SetDeltaY.
void TPLConicElement::SetOffsets(double dx, double dy) {
    const TPG_Conic3D& g = *ConeGeometry();
    ConeGeometry()->SetData(g.StartPoint(), g.Z_Axe(), g.X_Axe(), g.BaseRadius(), g.TopRadius(), g.Height(), dx, dy,
                            g.BaseCutAngle(), g.TopCutAngle(), g.Solid(), true);
}

void TPLConicElement::SetDeltaX(double v) {
    // OnChange runs even when the change is too small to apply: going from 5 to 5.00000001 leaves
    // the offset at 5, yet the call is made.
    if (std::fabs(v - DeltaX()) >= LengthTolerance) SetOffsets(v, DeltaY());
    OnChange(this);
}

void TPLConicElement::SetDeltaY(double v) {
    if (std::fabs(v - DeltaY()) >= LengthTolerance) SetOffsets(DeltaX(), v);
    OnChange(this);
}

void TPLConicElement::SetBaseCutAngle(double v) {
    ConeGeometry()->SetBaseCutAngle(DegToRad(v));
    OnChange(this);
}

void TPLConicElement::SetTopCutAngle(double v) {
    ConeGeometry()->SetTopCutAngle(DegToRad(v));
    OnChange(this);
}

// The difference is the two 8-byte cut angles. The sizes must match what WriteToStream puts out
// for the same version.
int TPLConicElement::GetSize(int version) const { return WithoutCutAngles(version) ? 187 : 203; }

int TPLConicElement::WriteToStream(TStream& Stream, int version) {
    const std::int64_t start = Stream.Position();
    const TPG_Conic3D& g = *ConeGeometry();
    int n = TPLElement::WriteToStream(Stream, version);
    // Version 1 has no field for height, offsets or cut angles; ReadFromStream gets the height
    // from the two points and leaves the others 0.
    if (version == 1) {
        n += PutDouble(Stream, g.BaseRadius()) + PutDouble(Stream, g.TopRadius()) + PutAxe(Stream, g.Z_Axe());
        n += PutAxe(Stream, g.X_Axe());  // a field without meaning to its readers
        n += PutPoint(Stream, g.StartPoint()) + PutPoint(Stream, g.EndPoint()) + PutFlag(Stream, g.Solid());
    } else {
        n += PutPoint(Stream, g.StartPoint()) + PutAxe(Stream, g.X_Axe()) + PutAxe(Stream, g.Z_Axe());
        n += PutDouble(Stream, g.BaseRadius()) + PutDouble(Stream, g.TopRadius()) + PutDouble(Stream, g.Height());
        n += PutDouble(Stream, g.DeltaX()) + PutDouble(Stream, g.DeltaY());
        if (!WithoutCutAngles(version)) n += PutDouble(Stream, g.BaseCutAngle()) + PutDouble(Stream, g.TopCutAngle());
        n += PutFlag(Stream, g.Solid());
    }
    return FinishWrite(Stream, start, n, version);
}

int TPLConicElement::ReadFromStream(TStream& Stream, int version) {
    TPLElement::ReadFromStream(Stream, version);
    // Asks for the whole block before the first field is taken, so that a short record is met here
    // and not halfway through.
    NeedInRecord(Stream, WithoutCutAngles(version) ? ShortData : CurrentData, "the cone's data");
    TVector3D o;
    TVector3F x, z;
    double r1 = 0, r2 = 0, h = 0, dx = 0, dy = 0, bca = 0, tca = 0;
    bool s = false;
    if (version == 1) {
        r1 = TakeDouble(Stream);
        r2 = TakeDouble(Stream);
        z = TakeAxe(Stream);
        // Read just to move past its 12 bytes; x is derived from z below.
        TakeAxe(Stream);
        o = TakePoint(Stream);
        const TVector3D end = TakePoint(Stream);
        s = TakeFlag(Stream);
        // The end point serves just for the height and is not in the common check further down.
        // Without this line an infinite coordinate would quietly end as height 0.
        CheckFinite(Stream, {end.x, end.y, end.z});
        // For a unit z, 1 - |z.z| is about half the square of the tilt, so with a tolerance of
        // 1e-7 an axis up to roughly 0.00045 radians off the vertical still takes the fixed X
        // axis.
        if (std::fabs(std::fabs(static_cast<double>(z.z)) - 1) <= LengthTolerance)
            x = XAxis3F;
        else
            x = Vec3FNormalize(Vec3FCross(ZAxis3F, z));
        h = Vec3DDistance(o, end);
    } else {
        o = TakePoint(Stream);
        x = TakeAxe(Stream);
        z = TakeAxe(Stream);
        r1 = TakeDouble(Stream);
        r2 = TakeDouble(Stream);
        h = TakeDouble(Stream);
        dx = TakeDouble(Stream);
        dy = TakeDouble(Stream);
        if (!WithoutCutAngles(version)) {
            bca = TakeDouble(Stream);
            tca = TakeDouble(Stream);
        }
        s = TakeFlag(Stream);
    }
    // A height that is not finite becomes 0 and does not fail the record, which is why h is
    // missing from the list below. The other values are checked before SetData uses them.
    if (!std::isfinite(h)) h = 0;
    CheckFinite(Stream, {o.x, o.y, o.z, x.x, x.y, x.z, z.x, z.y, z.z, r1, r2, dx, dy, bca, tca});
    ConeGeometry()->SetData(o, z, x, r1, r2, h, dx, dy, bca, tca, s, true);
    // Is given no values, so it has to follow SetData, when the element holds the shape just read.
    CheckShapeRange(Stream);
    return FinishRead(Stream);
}

// A copy of another kind is left as it is. The angles go from geometry to geometry in radians,
// without a conversion and its rounding.
void TPLConicElement::CopyShapeTo(TP3DElement& copy, bool rebuild) const {
    auto* c = dynamic_cast<TPLConicElement*>(&copy);
    if (!c) return;
    const TPG_Conic3D& g = *ConeGeometry();
    c->ConeGeometry()->SetData(g.StartPoint(), g.Z_Axe(), g.X_Axe(), g.BaseRadius(), g.TopRadius(), g.Height(),
                               g.DeltaX(), g.DeltaY(), g.BaseCutAngle(), g.TopCutAngle(), g.Solid(), rebuild);
}

void TPLConicElement::GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) {
    TVector3D X, Y, Z;
    AxesD(X, Y, Z);
    const TVector3D S = PointStart(), E = PointEnd();
    // With S = (0, 0, 0), E = (0, 0, 10), X = (1, 0, 0) and radii 5 and 3, R1 is (5, 0, 0), R2 is
    // (3, 0, 10), their midpoint (4, 0, 5) and M (0, 0, 5).
    const TVector3D R1 = Vec3DAdd(S, Vec3DScale(X, Radius1())), R2 = Vec3DAdd(E, Vec3DScale(X, Radius2()));
    const TVector3D M = Vec3DMidPoint(S, E);
    auto vertex = [&](const char* name, const TVector3D& p, const TVector3D& ap, const TVector3D& x, const TVector3D& y,
                      const TVector3D& z, int i) {
        hl.push_back(std::make_unique<TPLHandle>(ht3DElementVertex, hsSquare2D, name, "", p, ap, x, y, z, this, i));
    };
    vertex("Начальная точка", S, R1, Z, X, Y, 3);
    vertex("Радиус 1", R1, S, X, Y, Z, 0);
    // The first axis points back along -Z, and (-Z) x X = -Y keeps the frame right-handed, like
    // that of the start grip.
    vertex("Конечная точка", E, R2, Vec3DNegate(Z), X, Vec3DNegate(Y), 4);
    vertex("Радиус 2", R2, E, X, Y, Z, 1);
    vertex("Радиусы", Vec3DMidPoint(R1, R2), M, X, Y, Z, 2);
    hl.push_back(std::make_unique<TPLHandle>(htOrigin, hsCircle2D, "Центр", "", M, M, X, Y, Z, this, 0));
    AddRotationGrips(hl, M, X, Y, Z);
}

void TPLConicElement::FillKindProperties(TKindProperties& p) const {
    TP3DElement::FillKindProperties(p);
    AddSolidPlacement(p, *this);
    p.Geometry.AddNumbers({{"Радиус 1", Radius1()},
                           {"Радиус 2", Radius2()},
                           {"Высота", Height()},
                           {"Смещение по Х", DeltaX()},
                           {"Смещение по Y", DeltaY()},
                           {"Угол сечения нижнего основания", BaseCutAngle()},
                           {"Угол сечения верхнего основания", TopCutAngle()}});
}

// Labels, values and p[0] to p[4] are matched by position and must stay in one order. The origin
// and axes are captured by value and remain those of the moment of the call; the element is
// captured by pointer and must outlive the returned object. The cut angles are not among the
// parameters and go in as 0.
TSolidParameters TPLConicElement::SolidParameters() {
    const TVector3D o = Origin();
    const TVector3F z = Z_Axe(), x = X_Axe();
    return {"конуса",
            {"Радиус1", "Радиус2", "Высота", "Смещение X", "Смещение Y"},
            {Radius1(), Radius2(), Height(), DeltaX(), DeltaY()},
            {},
            [this, o, z, x](const std::vector<double>& p, bool s) {
                SetParams(o, z, x, p[0], p[1], p[2], p[3], p[4], 0, 0, s);
            }};
}

}  // namespace cvp
