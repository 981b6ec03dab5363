/*
 * Turns a frame, two radii and a sweep angle into the edges and faces of a circular tube bent
 * along an arc, and derives measures, bounds, meshes and hidden lines from the same numbers.
 * Rebuild runs Validate first, and the FInvalid flag it sets stops the measuring, meshing and
 * drawing code early. Edges and faces are laid out relative to the arc's centre in a fixed order,
 * start section first and tube face last, and later methods fetch them by that position. Code that
 * needs world points therefore adds FOrigin itself.
 */
#include "engine/solids/PG_Torus.h"

#include <algorithm>
#include <cmath>

#include "engine/brep/HiddenLineCutting.h"
#include "engine/brep/PT_PlanarFace.h"
#include "engine/brep/PT_RevolvedSurface.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/VectorOperators.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/Tessellation.h"
#include "engine/solids/SweepMeshes.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

// (x, y, z) turned about Z by a.
TVector3D TurnZ(const TVector3D& p, double a) {
    const double c = std::cos(a), s = std::sin(a);
    return {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}

}  // namespace

std::unique_ptr<TPG_Torus> TPG_Torus::Torus(const TVector3D& Center, const TVector3F& z_axe, const TVector3F& x_axe,
                                            double radius1, double radius2, double angle, bool Solid) {
    auto t = std::make_unique<TPG_Torus>();
    t->SetData(Center, z_axe, x_axe, radius1, radius2, angle, Solid, true);
    return t;
}

// The sweep is the turn from one run into the other, half a turn less the angle between the axes:
// runs 120 degrees apart need a 60 degree elbow. Y points along the first run towards the corner,
// so the start section stands square to that run.
std::unique_ptr<TPG_Torus> TPG_Torus::FitToCorner1(const TVector3D& Corner, const TVector3D& axe1,
                                                   const TVector3D& axe2, double radius1, double radius2, bool Solid) {
    auto t = std::make_unique<TPG_Torus>();
    t->FRadius1 = radius1;
    t->FRadius2 = radius2;
    t->FSolid = Solid;
    t->FAngle = Pi - Vec3DAngle(axe1, axe2);
    const TVector3D Z = Vec3DNormalize(Vec3DCross(axe2, axe1)), Y = Vec3DNormalize(Vec3DNegate(axe1));
    // Y and Z are perpendicular unit vectors, so their product needs no normalising.
    const TVector3D X = Vec3DCross(Y, Z);
    t->FZ_Axe = Vector3DTo3F(Z);
    t->FY_Axe = Vector3DTo3F(Y);
    t->FX_Axe = Vector3DTo3F(X);
    // The centre lies one main radius to the side of the first run and R * tan(sweep / 2) back
    // from the corner. With the corner at 0, axe1 = (-1, 0, 0), axe2 = (0, 1, 0) and radius 5, the
    // sweep is 90 degrees, X is (0, -1, 0) and the centre is (-5, 5, 0); the elbow starts at (-5,
    // 0, 0) and ends at (0, 5, 0), one point on each run.
    t->FOrigin = Corner + X * -radius1 + Y * (-radius1 * std::tan(t->FAngle / 2));
    t->Rebuild();
    return t;
}

std::unique_ptr<TPG_Torus> TPG_Torus::FitToCorner2(const TVector3D& Corner, const TVector3D& End1,
                                                   const TVector3D& End2, double radius1, double radius2, bool Solid) {
    return FitToCorner1(Corner, End1 + Vec3DNegate(Corner), End2 + Vec3DNegate(Corner), radius1, radius2, Solid);
}

// Y is taken as Z x X, which keeps the frame right-handed. Without needRebuild the values are
// stored unchecked and marked valid while edges and faces still belong to the former data, so a
// Rebuild has to follow before the topology is used.
void TPG_Torus::SetData(const TVector3D& o, const TVector3F& z, const TVector3F& x, double r1, double r2, double a,
                        bool s, bool needRebuild) {
    FOrigin = o;
    FZ_Axe = z;
    FX_Axe = x;
    FY_Axe = Vec3FCross(z, x);
    FRadius1 = r1;
    FRadius2 = r2;
    FAngle = a;
    FSolid = s;
    FInvalid = false;
    if (needRebuild) Rebuild();
}

// Changes below the tolerance are dropped, which saves a rebuild. A NaN fails the comparison, is
// stored, and is then caught by Validate inside Rebuild.
void TPG_Torus::SetField(double& f, double v) {
    if (std::fabs(f - v) < LengthTolerance) return;
    f = v;
    Rebuild();
}

void TPG_Torus::SetRadius1(double v) { SetField(FRadius1, v); }
void TPG_Torus::SetRadius2(double v) { SetField(FRadius2, v); }
// A sweep of -90 degrees becomes +90; the direction of the sweep is set by the axes and not by the
// sign of the angle.
void TPG_Torus::SetAngle(double v) { SetField(FAngle, std::min(std::fabs(v), TwoPi)); }

TVector3D TPG_Torus::StartPoint() const { return FOrigin + Vector3FTo3D(FX_Axe) * FRadius1; }

// Turns the start centre about the arc's axis, so it agrees with the position to which Rebuild
// turns the end section.
TVector3D TPG_Torus::EndPoint() const {
    return MatTransformPoint(MatRotationAtPoint(FZ_Axe, FOrigin, FAngle), StartPoint());
}

// Decides between elbow and ring throughout the class. A sweep within the tolerance of a full
// turn, on either side, counts as a ring, so no sliver is left between two end faces.
bool TPG_Torus::IsOpen() const { return TwoPi - FAngle > ParameterTolerance; }

// The flag goes up first, so each early return leaves the torus invalid and only the last line
// clears it.
void TPG_Torus::Validate() {
    FInvalid = true;
    // Has to come before the range tests: a NaN compares false with every limit and would pass
    // them.
    for (double v : {FRadius1, FRadius2, FAngle})
        if (!std::isfinite(v)) return;
    if (FRadius1 < LengthTolerance || FRadius2 < LengthTolerance || FAngle < ParameterTolerance ||
        FAngle > TwoPi + ParameterTolerance)
        return;
    if (Vec3FLength(FZ_Axe) < LengthTolerance || Vec3FLength(FX_Axe) < LengthTolerance) return;
    FInvalid = false;
}

// The radii and the sweep are fields of this class and are copied by hand; Rebuild then gives the
// copy edges and faces of its own.
std::unique_ptr<TP_Geometry> TPG_Torus::Clone() const {
    auto t = std::make_unique<TPG_Torus>();
    CopyBaseTo(*t);
    t->FRadius1 = FRadius1;
    t->FRadius2 = FRadius2;
    t->FAngle = FAngle;
    t->Rebuild();
    return t;
}

// Old topology is cleared even when the new data is invalid, so an invalid torus keeps no stale
// faces. GetBoundingMesh relies on the section edges being added first, start before end, and
// several methods read the tube as the last face.
void TPG_Torus::Rebuild() {
    Validate();
    ClearTopology();
    if (FInvalid) return;
    const TVector3D X = Vector3FTo3D(FX_Axe);
    // The section's own x axis is -X, so its parameter 0 is the point of the tube nearest the
    // arc's axis. The rail below starts from that point.
    TP_LinearGeometry* start =
        AddEdge(TPG_ConicCurve::Ellipse(X * FRadius1, FY_Axe, Vec3FNegate(FX_Axe), FRadius2, FRadius2, FSolid));
    TPT_WEdge *v0 = nullptr, *v1 = nullptr;
    if (IsOpen()) {
        // The end section is a clone of the start turned through the sweep, so points with equal
        // parameters on both lie on the same rail. Clone hands back the general type, hence the
        // release and cast before AddEdge takes ownership.
        std::unique_ptr<TP_Geometry> c = start->Clone();
        auto* endCurve = static_cast<TP_LinearGeometry*>(c.release());
        TP_LinearGeometry* end = AddEdge(std::unique_ptr<TP_LinearGeometry>(endCurve));
        end->Rotate(FAngle, FZ_Axe, {0, 0, 0}, false);
        if (FSolid) {
            auto sc = std::make_unique<TPT_PlanarFace>(start, true, Topo.WEdges);
            auto ec = std::make_unique<TPT_PlanarFace>(end, false, Topo.WEdges);
            // With the tube clear of the axis, a sweep of up to half a turn lies wholly on one
            // side of each end plane; a longer one crosses those planes. A 90 degree elbow sets
            // the flag, a 270 degree one clears it.
            sc->Outward = ec->Outward = Pi - FAngle > -ParameterTolerance;
            // The tube reuses the edge uses that the caps created, so cap and tube meet in one
            // shared object. An elbow without caps has to create its own.
            v0 = sc->Loops.at(0).at(0);
            v1 = ec->Loops.at(0).at(0);
            AddFace(std::move(sc));
            AddFace(std::move(ec));
        } else {
            v0 = Topo.WEdges.NewWEdge(start, 0);
            v1 = Topo.WEdges.NewWEdge(end, 0);
        }
    } else {
        // A ring begins and ends on the same section, so one seam edge serves as both borders.
        v0 = v1 = Topo.WEdges.NewWEdge(start, 0);
        v0->EType = etSeam;
    }
    std::unique_ptr<TP_LinearGeometry> rail;
    // With equal radii the section's start point falls on the arc's axis and turning it would give
    // no circle. An arc of zero radius fills the rail's place instead; Draw copes with a rail it
    // can't use.
    if (std::fabs(FRadius1 - FRadius2) < PointTolerance)
        rail = TPG_ConicCurve::Arc({0, 0, 0}, FX_Axe, FZ_Axe, 0, 0, 0, FAngle);
    else
        rail = TPG_ConicCurve::ByPointRotation(start->PointAtParameter(0), {0, 0, 0}, FZ_Axe, FAngle);
    TPT_WEdge* u = Topo.WEdges.NewWEdge(AddEdge(std::move(rail)), 0);
    u->EType = etSeam;
    // The same rail bounds the tube on both sides because the section closes on itself. The tube
    // has to be added after the caps: Faces.back() is how other methods find it.
    AddFace(std::make_unique<TPT_RevolvedSurface>(v0, v1, u, u, &FOrigin, &FZ_Axe, &FX_Axe, FAngle));
    SetOwner(Owner());
}

// Section circumference times the length of the centre line, plus two discs for a solid elbow.
// Radii 10 and 2 with a quarter turn give 2 pi * 2 * 10 * pi / 2 = 197.4 for the tube and 25.1 for
// the discs, 222.5 together.
double TPG_Torus::GetArea(bool only_lateral) const {
    if (FInvalid) return 0;
    double a = TwoPi * FRadius1 * FRadius2 * FAngle;
    if (FSolid && !only_lateral && std::fabs(TwoPi - FAngle) > ParameterTolerance) a += TwoPi * FRadius2 * FRadius2;
    return a;
}

// Without a thickness this is the section's area times the length of the centre line. With one it
// is the difference between that volume and the volume of a tube whose radius is R2 + t, so a
// positive t measures a layer outside and a negative one a layer inside.
double TPG_Torus::CalcVolume(double shell_thickness, bool) const {
    if (FInvalid) return 0;
    const double t = shell_thickness, R1 = FRadius1, R2 = FRadius2, A = FAngle;
    const double V = Pi * R1 * R2 * R2 * A;
    if (std::fabs(t) < LengthTolerance) return V;
    double Vt = Pi * R1 * (R2 + t) * (R2 + t) * A;
    // An elbow also gets a plate of thickness t at each end. Radii 10 and 2, a quarter turn and t
    // = 0.5 give 308.4 + 19.6 - 197.4 = 130.7. A negative t makes this term negative and shortens
    // the inner body instead.
    if (std::fabs(TwoPi - A) > ParameterTolerance) Vt += TwoPi * (R2 + t) * (R2 + t) * t;
    return t < 0 ? V - Vt : Vt - V;
}

// Works in the arc's own coordinates: first the distance from the centre line within the section,
// then the angle along the sweep. Points on the surface or on an end section count as outside.
bool TPG_Torus::IsPointInside(const TVector3D& p) {
    if (FInvalid) return false;
    const TVector3D q = ToSolidPoint(p) + Vec3DNegate(FOrigin);
    // Dividing by the squared length expresses the point in multiples of the axis vector, so the
    // result is a true coordinate for unit axes.
    auto coord = [&q](const TVector3F& a) { return Vec3DDot(q, Vector3FTo3D(a)) / Vec3FLengthSqr(a); };
    const double x = coord(FX_Axe), y = coord(FY_Axe), z = coord(FZ_Axe);
    const double rho = std::hypot(x, y) - FRadius1;
    if (rho * rho + z * z >= (FRadius2 - LengthTolerance) * (FRadius2 - LengthTolerance)) return false;
    if (!IsOpen()) return true;
    double a = std::atan2(y, x);
    // atan2 answers between -pi and pi while the sweep runs from 0 upwards: a point at 200 degrees
    // comes back as -160 and would be missed in a 270 degree elbow.
    if (a < 0) a += TwoPi;
    return a > ParameterTolerance && a < FAngle - ParameterTolerance;
}

// Encloses the torus in a prism: a polygon round the swept sector, chosen by the size of the
// sweep, raised from -R2 to +R2 along Z. The corners run anticlockwise seen from +Z, which the
// side normals below depend on. Points are relative to the origin stored in the object.
std::unique_ptr<TBoundingObject> TPG_Torus::GetBoundingObject() const {
    auto bo = std::make_unique<TBoundingObject>(false);
    bo->SetOrigin(FOrigin);
    if (FInvalid) return bo;
    const double A = FAngle, Ro = FRadius1 + FRadius2, Ri = FRadius1 - FRadius2;
    const double c = std::cos(A), s = std::sin(A), eps = ParameterTolerance;
    std::vector<TVector2D> P;
    if (A < Pi / 4 + eps) {
        // Inner chord, start section, outer tangent and end section. For Ri = 8, Ro = 12 and 30
        // degrees the corners are (8, 0), (12, 0), (12, 6.93) and (6.93, 4).
        P = {{Ri, 0}, {Ro, 0}, {Ro, Ro * std::tan(A)}, {Ri * c, Ri * s}};
    } else if (A < Pi / 2 + eps) {
        // Where the end section's ray meets the line y = Ro; 60 degrees with Ro = 12 gives 6.93. A
        // right angle is set to exactly 0.
        const double x4 = std::fabs(A - Pi / 2) < eps ? 0 : Ro * c / s;
        P = {{Ri, 0}, {Ro, 0}, {Ro, Ro}, {x4, Ro}, {Ri * c, Ri * s}};
    } else if (A < Pi + eps) {
        // The tangents at 0, pi/2 and A, and the chord of the inner arc carried on to the
        // tangent at A (the outer end of the end section lies on that tangent).
        const double x4 = Ro * (1 - s) / c;
        const TVector2D a{Ri, 0}, b{Ri * c, Ri * s};
        const TVector2D d{b.x - a.x, b.y - a.y};
        // Solves for the point of the chord that lies on the tangent x cos A + y sin A = Ro. For
        // Ri = 8, Ro = 12 and a half turn the chord runs from (8, 0) to (-8, 0), k is 20 / 16 =
        // 1.25 and the corner lands at (-12, 0).
        const double k = (Ro - (a.x * c + a.y * s)) / (d.x * c + d.y * s);
        P = {{Ri, 0}, {Ro, 0}, {Ro, Ro}, {x4, Ro}, {a.x + k * d.x, a.y + k * d.y}};
    } else if (A < 5 * Pi / 4 + eps) {
        // The last corner is where the ray at A meets y = -Ro; at 225 degrees that is (-Ro, -Ro).
        P = {{Ro, 0}, {Ro, Ro}, {-Ro, Ro}, {-Ro * c / s, -Ro}};
    } else if (A < 3 * Pi / 2 + eps) {
        const double x = std::fabs(A - 3 * Pi / 2) < eps ? 0 : -Ro * c / s;
        P = {{Ro, 0}, {Ro, Ro}, {-Ro, Ro}, {-Ro, -Ro}, {x, -Ro}};
    } else {
        P = {{Ro, -Ro}, {Ro, Ro}, {-Ro, Ro}, {-Ro, -Ro}};
    }
    const std::size_t n = P.size();
    const TVector3D X = Vector3FTo3D(FX_Axe), Y = Vector3FTo3D(FY_Axe), Z = Vec3DNormalize(Vector3FTo3D(FZ_Axe));
    bo->Points.assign(2 * n, {});
    for (std::size_t k = 0; k < n; ++k) {
        const TVector3D q = X * P[k].x + Y * P[k].y;
        bo->Points[k] = q + Z * -FRadius2;
        bo->Points[n + k] = q + Z * FRadius2;
    }
    bo->Normals.assign(n + 2, {});
    bo->Distances.assign(n + 2, 0);
    for (std::size_t k = 0; k < n; ++k) {
        // After the last corner the index goes to n, the raised copy of corner 0. It differs from
        // corner 0 only along Z, and the cross product with Z drops that part, so the side closes
        // correctly.
        const TVector3D& next = bo->Points[k + 1 < n ? k + 1 : n];
        bo->Normals[k] = Vec3DNormalize(Vec3DCross(next + Vec3DNegate(bo->Points[k]), Z));
        // Planes are kept as N . p + D = 0 with N pointing outward.
        bo->Distances[k] = -Vec3DDot(bo->Normals[k], bo->Points[k]);
    }
    bo->Normals[n] = Vec3DNegate(Z);
    bo->Normals[n + 1] = Z;
    bo->Distances[n] = bo->Distances[n + 1] = -FRadius2;
    return bo;
}

// Gives a box, its six planes and, unless bplanes_only is set, a faceted tube. Unlike
// GetBoundingObject it works in world coordinates, so FOrigin is already in the points and
// distances.
std::unique_ptr<TBoundingMeshObject> TPG_Torus::GetBoundingMesh(int tlr_type, double tlr, bool bplanes_only) const {
    auto bm = std::make_unique<TBoundingMeshObject>();
    if (FInvalid || GEdges().empty()) return bm;
    const double A = FAngle, Ro = FRadius1 + FRadius2, Ri = FRadius1 - FRadius2, s = std::sin(A), co = std::cos(A);
    const TVector3D X = Vec3DNormalize(Vector3FTo3D(FX_Axe)), Y = Vec3DNormalize(Vector3FTo3D(FY_Axe)),
                    Z = Vec3DNormalize(Vector3FTo3D(FZ_Axe));
    const TVector3D low = FOrigin + Z * -FRadius2;
    double x0 = -Ro, y0 = -Ro, y1 = Ro;
    const bool full = A >= 3 * Pi / 2 - ParameterTolerance;
    // Shrinks the box to the quadrants the sweep reaches. With Ro = 12, a sweep of 120 degrees
    // runs in x from -6 to 12 and in y from 0 to 12; one of 210 degrees gets y from -6 to 12. From
    // 270 degrees on the full square is needed.
    if (!full) {
        if (Pi / 2 - A > -ParameterTolerance) {
            x0 = Ri * co;
            y0 = 0;
            y1 = Ro * s;
        } else if (Pi - A > -ParameterTolerance) {
            x0 = Ro * co;
            y0 = 0;
            y1 = Ro;
        } else {
            x0 = -Ro;
            y0 = Ro * s;
            y1 = Ro;
        }
    }
    const TVector3D P0 = low + X * x0 + Y * y0;
    const TVector3D P1 = P0 + X * (Ro - x0), P2 = P1 + Y * (y1 - y0), P3 = P0 + Y * (y1 - y0);
    const TVector3D up = Z * (2 * FRadius2);
    bm->BPoints = {P0, P1, P2, P3, P0 + up, P1 + up, P2 + up, P3 + up};
    // The box's own sides; below a half turn the end section's plane through the centre
    // bounds the sector better than the -X side.
    TVector3D N0 = Vec3DNegate(X);
    double D0 = -Vec3DDot(N0, P0);
    if (!full && A < Pi - ParameterTolerance) {
        // Edge 1 is the end section here, since a sweep below half a turn is open and Rebuild adds
        // that section second.
        N0 = Vec3DNormalize(Vector3FTo3D(GEdges()[1]->Normal()));
        D0 = -Vec3DDot(N0, FOrigin);
    }
    bm->BPNormals = {N0, X, Vec3DNegate(Y), Y, Vec3DNegate(Z), Z};
    bm->BPDistances = {D0,
                       -Vec3DDot(X, P1),
                       -Vec3DDot(Vec3DNegate(Y), P0),
                       -Vec3DDot(Y, P2),
                       -Vec3DDot(Vec3DNegate(Z), P0),
                       -Vec3DDot(Z, bm->BPoints[4])};
    bm->BOType = boTorus;
    bm->ObjPoints = {FOrigin};
    bm->ObjAxes = {X, Z};
    bm->ObjParameters = {FRadius1, FRadius2, FAngle};
    if (bplanes_only) return bm;
    double st = tlr, sw = tlr;
    // Type 1 takes the tolerance as a share of the size, type 2 as an angle turned into the height
    // of its arc above the chord: 0.2 rad on a radius of 2 gives 2 * (1 - cos 0.1) = 0.01.
    // Otherwise it is already a distance.
    if (tlr_type == 1) {
        st = tlr * FRadius2;
        sw = tlr * 2 * FRadius1;
    } else if (tlr_type == 2) {
        st = FRadius2 * (1 - std::cos(tlr / 2));
        sw = Ro * (1 - std::cos(tlr / 2));
    }
    const TVector3DArray section = GEdges()[0]->CalcVertices(st, MinTessellationAngle, MaxTessellationAngle, 0);
    const int w = static_cast<int>(section.size());
    if (w < 3) return bm;
    const double step = TessellationStepAngle(sw / Ro, MinTessellationAngle, MaxTessellationAngle);
    // Rounding to four decimals before ceil keeps noise from adding a row: 6.00003 steps give 6,
    // while 6.3 give 7.
    const int h = std::max(static_cast<int>(std::ceil(std::round(A / step * 1e4) / 1e4)), 2);
    const bool open = IsOpen();
    // An elbow needs one section more than it has steps; a ring joins its last section back to the
    // first.
    const int rows = open ? h + 1 : h;
    for (int r = 0; r < rows; ++r) {
        const TMatrix4x4D turn = MatRotation(Z, r * A / h);
        for (const TVector3D& p : section) bm->BMPoints.push_back(MatTransformPoint(turn, p) + FOrigin);
    }
    bm->contours_count = {w};
    bm->CreateFaces(4, rows, TwoPi - A < AngleTolerance, true);
    const int q = std::max(static_cast<int>(std::lround((Pi / 2) / step)), 1), quarter = std::max(w / 4, 1);
    for (auto& e : bm->BMEdges) {
        // Marks as real the sections at quarter turns and four rails along the tube. With 16
        // points per section and 15 degree steps, q is 6: rows 0, 6, 12 and so on are marked, and
        // rails at points 0, 4, 8 and 12. The difference d tells a step within a section from a
        // step to the next row.
        const int d = e->epi - e->spi;
        e->real = (e->spi % (q * w) < w && d < 2) || (e->spi % quarter == 0 && d == w);
    }
    return bm;
}

// The sweep is an angle and doesn't scale.
void TPG_Torus::ScaleUniform(double value, const TVector3D& point) {
    TP_3DGeometry::ScaleUniform(value, point);
    FRadius1 *= value;
    FRadius2 *= value;
}

// Reflecting all three axes would leave a left-handed frame, so X and Y are reflected and Z is
// worked out from them. Mirroring across X turns X and Z round and keeps Y, and the sweep from the
// new X towards Y follows the mirrored arc.
void TPG_Torus::Mirror(const TVector3D& point, const TVector3D& direction) {
    FOrigin = MatTransformPoint(MatMirror(point, direction), FOrigin);
    const TMatrix4x4D M0 = MatMirror(ZeroVector3D, direction);
    // With the mirror plane square to the arc's axis the arc maps onto itself, so only the origin
    // moves.
    if (!Vec3DParallel(direction, Vector3FTo3D(FZ_Axe), PointTolerance)) {
        FX_Axe = MatTransformVector3F(M0, FX_Axe);
        FY_Axe = MatTransformVector3F(M0, FY_Axe);
        FZ_Axe = Vec3FCross(FX_Axe, FY_Axe);
    }
    // The tube and the end faces are built anew in the right-handed frame: reflected faces
    // would work out their normals inward on their next drawing.
    Rebuild();
}

TAcadMeshList TPG_Torus::CalcAcadMesh(bool pf_mode, double tlr, double min_da, double max_da) const {
    TAcadMeshList out;
    if (FInvalid || Topo.Faces.empty()) return out;
    const auto* T = static_cast<const TPT_RevolvedSurface*>(Topo.Faces.back().get());
    auto m = std::make_unique<TPG_AcadMesh>(pf_mode);
    int rowCount = 0, pointCount = 0;
    m->Vertices = T->CalcVertices(tlr, min_da, max_da, true, rowCount, pointCount);
    for (TVector3D& v : m->Vertices) v = v + FOrigin;
    m->RowsNumber = rowCount;
    m->ColumnsNumber = pointCount;
    const bool open = IsOpen();
    // A row ends with a repeat of its first point, so c is the number of distinct points and of
    // facets round the section; a is the number of bands. Seven rows of nine points in an elbow
    // give 6 * 8 = 48 facets.
    const int c = pointCount - 1, a = open ? rowCount - 1 : rowCount;
    auto face = [&m](std::intptr_t p, std::intptr_t q, std::intptr_t r, std::intptr_t s) {
        m->Indices.insert(m->Indices.end(), {p, q, r, s});
    };
    if (pf_mode) {
        for (int b = 0; b < a; ++b) {
            const int b1 = open || b + 1 < a ? b + 1 : 0;  // a full ring joins its last row to the first
            for (int s = 0; s < c; ++s)
                face(b * (c + 1) + s + 1, b * (c + 1) + s + 2, b1 * (c + 1) + s + 2, b1 * (c + 1) + s + 1);
        }
        if (FSolid && open) {
            // Caps are fans of triangles written as four indices with the first repeated. Indices
            // count from 1, so with nine points per row and six bands the end cap starts from
            // vertex 55.
            for (int d = 0; d <= c - 3; ++d) face(1, d + 2, d + 3, 1);
            const int e = a * (c + 1) + 1;
            for (int d = 0; d <= c - 3; ++d) face(e, e + d + 1, e + d + 2, e);
        }
        out.push_back(std::move(m));
        return out;
    }
    TVector3DArray first, last;
    // The rim points are copied out before the mesh is moved into the list, and the repeated
    // closing point of each row is left off.
    if (FSolid && open && c > 0) {
        first.assign(m->Vertices.begin(), m->Vertices.begin() + c);
        const auto at = static_cast<std::ptrdiff_t>(a) * (c + 1);
        last.assign(m->Vertices.begin() + at, m->Vertices.begin() + at + c);
    }
    out.push_back(std::move(m));
    if (FSolid && open && c > 0) {
        out.push_back(TPG_AcadMesh::CapMesh(std::move(first)));
        out.push_back(TPG_AcadMesh::CapMesh(std::move(last)));
    }
    return out;
}

// Finds the tube's silhouettes, cuts them and the end sections against one another, then hides
// what lies behind the tube. Seen along the axis the cutting and hiding are skipped altogether.
void TPG_Torus::CalcVisibleEdges(const TVector3D& ViewDir, const TMatrix4x4D& ViewTM, double Tol) {
    if (FInvalid || Topo.Faces.empty()) return;
    auto* T = static_cast<TPT_RegularSurface*>(Topo.Faces.back().get());
    const TVector3D v = SnapToAxes(ViewDir, Tol), Z = Vector3FTo3D(FZ_Axe);
    T->CalcVisibility(v, true, Tol);
    T->Project(ViewTM);
    const bool open = IsOpen();
    if (!Vec3DParallel(v, Z, Tol)) {
        T->SetProcessed(false);
        const bool across = Vec3DPerpendicular(Z, v, Tol);
        if (!open) {
            if (!across)
                for (auto& s : T->SilEdges) T->HideEdge(*s, v, true);
        } else {
            // Cuts come before the HideEdge calls, which then work on edges already divided at
            // their crossings.
            CutVisibleEdgeProjections(*T->V0, *T->V1, T, T, v, false);
            if (!across)
                for (auto& s : T->SilEdges) {
                    CutEdgeProjections(*T->V0, *s, T, T, v, false);
                    CutEdgeProjections(*T->V1, *s, T, T, v, false);
                    T->HideEdge(*s, v, true);
                }
            T->HideEdge(*T->V0, v, true);
            T->HideEdge(*T->V1, v, true);
            if (FSolid) {
                // The direction of travel at the end section, which is the end cap's outward
                // normal. The start cap faces the other way along its own Y, hence the opposite
                // comparisons.
                const TVector3D e =
                    (Vector3FTo3D(FX_Axe) * -std::sin(FAngle) + Vector3FTo3D(FY_Axe) * std::cos(FAngle));
                if (Vec3DDot(v, Vector3FTo3D(FY_Axe)) > PointTolerance) Topo.Faces[0]->IsVisible = true;
                if (Vec3DDot(v, e) < PointTolerance) Topo.Faces[1]->IsVisible = true;
            }
        }
    }
    T->ClearHiddenParts(true);
    T->ResetIntersected();
    // In a side view a circle whose plane contains the view direction projects to a straight line,
    // so its two halves fall on each other; such edges are treated apart.
    if (std::fabs(Vec3DDot(v, Z)) < Tol)
        for (auto& s : T->SilEdges)
            if (s->pe && std::fabs(Vec3DDot(v, Vector3FTo3D(s->EGeometry()->Normal()))) < Tol) s->pe->CopyEnableParts();
    if (open)
        for (TPT_WEdge* e : {T->V0, T->V1})
            if (e->pe && std::fabs(Vec3DDot(v, Vector3FTo3D(e->EGeometry()->Normal()))) < Tol) e->pe->CopyEnableParts();
    T->CopyVBParts();
}

// Vertices are built for a main radius of 1 and scaled by the matrix, so the array names carry the
// sweep, the tube ratio and the counts but not the size. Normals don't depend on the tube ratio
// and leave it out of their name.
std::shared_ptr<TP_RenderMesh> TPG_Torus::PrepareRenderMesh(TVOManager& rdm, int SLOD, double, double, double,
                                                            bool external_store) {
    if (FInvalid) {
        if (!external_store) DropRenderMesh();
        return nullptr;
    }
    const int S = std::max(SLOD, 4);
    const auto US = static_cast<std::size_t>(S);
    const bool open = IsOpen();
    const double A = FAngle;
    // A ring stores its first row again at the end. An elbow gets rows in proportion to its sweep:
    // 24 points and 100 degrees give floor(6.67) + 1 = 7 rows, 16.67 degrees apart.
    const int rows = open ? std::max(static_cast<int>(std::floor(S * A / TwoPi)) + 1, 2) : S + 1;
    const double d = A / (rows - 1), rho = FRadius2 / FRadius1;
    const std::string aPart = "A" + RenderKeyNumber(A, 4) + "_", rPart = "_RR" + RenderKeyNumber(rho, 4);
    const std::string counts = "_" + std::to_string(rows) + "_" + std::to_string(S), s = "_" + std::to_string(S);
    const bool shaded = rdm.rms.Contains(rmShaded), wire = rdm.rms.Contains(rmWireframe);

    auto mesh = AcquireRenderMesh(external_store);
    mesh->tm = ScaledFrame(FRadius1, FRadius1, FRadius1);
    // A full turn closes the tube on itself; a part of one is closed by its end caps.
    mesh->closed = !open || FSolid;
    auto add = [&mesh](TRenderMode mode, GLenum pm, const ISimpleArray& va, const ISimpleArray& na,
                       const ISimpleArray& ia) { AddRenderPrimitive(*mesh, mode, pm, va, na, ia); };
    auto fill = [](const ISimpleArray& a, const TVector3DArray& v) { FillFloats(*a, v); };
    auto indices = [&rdm](const std::string& name, auto make) { return KeyedIndices(rdm, name, make); };
    // Section points and normals, turned section after section.
    auto point = [&](int k, int i) {
        const double f = TwoPi * i / S;
        return TurnZ({1 - rho * std::cos(f), 0, rho * std::sin(f)}, k * d);
    };
    ISimpleArray va = rdm.GetSimpleArray(satVertex, "TORUS_" + aPart + rPart + "_VERT" + counts);
    ISimpleArray na = rdm.GetSimpleArray(satNormal, "TORUS_" + aPart + "NORM" + counts);
    if (!va->Prepared() || !na->Prepared()) {
        // The section's sines and cosines once, each row's turn once.
        std::vector<double> cf(US), sf(US);
        for (std::size_t i = 0; i < US; ++i) {
            cf[i] = std::cos(TwoPi * static_cast<double>(i) / S);
            sf[i] = std::sin(TwoPi * static_cast<double>(i) / S);
        }
        std::vector<TVector3D> v(US * static_cast<std::size_t>(rows)), n(v.size());
        for (int k = 0; k < rows; ++k) {
            const double ck = std::cos(k * d), sk = std::sin(k * d);
            for (std::size_t i = 0; i < US; ++i) {
                const std::size_t at = static_cast<std::size_t>(k) * US + i;
                const double x = 1 - rho * cf[i];
                v[at] = {x * ck, x * sk, rho * sf[i]};
                n[at] = {-cf[i] * ck, -cf[i] * sk, sf[i]};
            }
        }
        fill(va, v);
        fill(na, n);
    }
    // One strip winds round the tube and steps down a row at the end of each turn. The quad that
    // closes a turn is shared: one triangle comes at the end of its own turn, the other where the
    // turn before it ended. The doubled first and last indices supply the missing triangle at both
    // ends. For S = 4 and two rows the list is 7 7 4 0 5 1 6 2 7 3 0 0.
    ISimpleArray tube = indices("TORUS_" + aPart + "IND" + counts, [S, rows] {
        std::vector<std::uint32_t> v;
        const auto E = static_cast<std::uint32_t>(S * rows - 1);
        v.insert(v.end(), {E, E});
        for (int n = 0; n <= rows - 2; ++n)
            for (int i = 0; i < S; ++i)
                v.insert(v.end(), {static_cast<std::uint32_t>((rows - 1 - n) * S + i),
                                   static_cast<std::uint32_t>((rows - 2 - n) * S + i)});
        v.insert(v.end(), {0u, 0u});
        return v;
    });
    add(rmShaded, GL_TRIANGLE_STRIP, va, na, tube);
    // The caps repeat the rim points in arrays of their own, start rim first, because a flat face
    // needs other normals than the tube at the same points. The fans run in opposite senses so
    // that both face outward.
    if (open && FSolid && shaded) {
        ISimpleArray cv = rdm.GetSimpleArray(satVertex, "TORUS_CAPS" + aPart + "VERT" + s + rPart);
        std::vector<TVector3D> caps(2 * US);
        for (int i = 0; i < S; ++i) {
            caps[static_cast<std::size_t>(i)] = point(0, i);
            caps[US + static_cast<std::size_t>(i)] = point(rows - 1, i);
        }
        fill(cv, caps);
        ISimpleArray cn = rdm.GetSimpleArray(satNormal, "TORUS_CAPS" + aPart + "NORM" + s);
        std::vector<TVector3D> normals(2 * US, {0, -1, 0});
        for (std::size_t i = US; i < 2 * US; ++i) normals[i] = {std::cos(A + Pi / 2), std::sin(A + Pi / 2), 0};
        fill(cn, normals);
        ISimpleArray c1 = indices("TORUS_CAP1" + aPart + "IND" + s, [S] { return RingFan(0, S, true); });
        ISimpleArray c2 =
            indices("TORUS_CAP2" + aPart + "IND" + s, [S] { return RingFan(static_cast<std::uint32_t>(S), S, false); });
        add(rmShaded, GL_TRIANGLE_FAN, cv, cn, c1);
        add(rmShaded, GL_TRIANGLE_FAN, cv, cn, c2);
    }
    if (wire) {
        // Rings stand at quarter turns, plus one at the end of an elbow: 200 degrees gives 0, 90,
        // 180 and 200. They have their own vertices because a quarter turn need not fall on a row
        // of the tube.
        const int m = static_cast<int>(std::floor(2 * A / Pi)) + (open ? 2 : 1);
        ISimpleArray rv = rdm.GetSimpleArray(satVertex, "TORUS_RULE_VERT_1" + counts + "_" + aPart + rPart);
        if (!rv->Prepared()) {
            std::vector<TVector3D> r(US * static_cast<std::size_t>(m));
            for (int k = 0; k < m; ++k)
                for (int i = 0; i < S; ++i)
                    r[static_cast<std::size_t>(k) * US + static_cast<std::size_t>(i)] =
                        open && k == m - 1 ? point(rows - 1, i) : TurnZ(point(0, i), k * Pi / 2);
            fill(rv, r);
        }
        for (int k = 1; k <= m; ++k)
            add(rmWireframe, GL_LINE_LOOP, rv, nullptr, indices("TORUS_RULE_IND" + std::to_string(k) + counts, [S, k] {
                    return RingFan(static_cast<std::uint32_t>((k - 1) * S), S, false);
                }));
        // Four lines along the tube, through its inner, top, outer and bottom points. For S = 24
        // the second line takes point 6 of each row: 6, 30, 54 and so on.
        for (int k = 1; k <= 4; ++k)
            add(rmWireframe, GL_LINE_STRIP, va, nullptr,
                indices("TORUS_RULE_" + aPart + "IND" + std::to_string(k) + counts, [S, k, rows] {
                    std::vector<std::uint32_t> v;
                    for (int j = 0; j < rows; ++j) v.push_back(static_cast<std::uint32_t>((k - 1) * (S / 4) + S * j));
                    return v;
                }));
    }
    return mesh;
}

// With the tube radius under 1.1 times the tolerance, one curve stands in for the whole tube.
void TPG_Torus::Draw(bool Wireframe, bool FillMode, bool Construction, double tlr, bool DynLOD) const {
    if (FInvalid) return;
    if (tlr > 0 && FRadius2 / tlr < 1.1 && !Topo.Faces.empty()) {
        const TPT_Face* T = Topo.Faces.back().get();
        const auto* tube = static_cast<const TPT_RegularSurface*>(T);
        const TP_LinearGeometry* curve = tube->U0 ? tube->U0->EGeometry() : nullptr;
        // The rail has zero radius when both radii are equal, so a rule line of the tube takes its
        // place.
        if ((!curve || curve->IsInvalid()) && T->Rules.size() > 1) curve = T->Rules[1].get();
        if (curve) {
            GLApi& gl = CurrentGL();
            if (!Wireframe) gl.Disable(GL_LIGHTING);
            // The curve is relative to the arc's centre. The opposite shift after drawing restores
            // the matrix.
            gl.Translated(FOrigin.x, FOrigin.y, FOrigin.z);
            curve->Draw(Wireframe, false, Construction, tlr, DynLOD);
            gl.Translated(-FOrigin.x, -FOrigin.y, -FOrigin.z);
            if (!Wireframe) gl.Enable(GL_LIGHTING);
            return;
        }
    }
    TP_3DGeometry::Draw(Wireframe, FillMode, Construction, tlr, DynLOD);
}

}  // namespace cvp
