/*
 * Builds ellipsoid bodies cut between two latitudes and answers volume, containment, bounding,
 * hidden-line, export mesh and drawing queries for them. The four factories funnel into SetData,
 * which stores the shape and calls Rebuild; Rebuild validates first and leaves the boundary empty
 * when the shape is invalid. Edges and faces are made relative to the origin, and the exported
 * meshes add the origin afterwards. The bounding mesh, export and visibility code reach the curved
 * face through Surface, which counts on Rebuild adding it last. Volume, containment and box
 * extents work from the radii and latitudes alone, and rendering tessellates a unit sphere that
 * the mesh matrix stretches.
 */
#include "engine/solids/PG_Sphere.h"

#include <algorithm>
#include <cmath>

#include "engine/brep/HiddenLineCutting.h"
#include "engine/brep/PT_PlanarFace.h"
#include "engine/brep/PT_SphericalSurface.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

constexpr double HalfPi = Pi / 2;

// The volume of the zone of the ellipsoid (semi-axes r1, r2, r3) between two latitudes:
// the integral of pi r1 r2 (1 - z^2 / r3^2) over z = r3 sin(lat1) .. r3 sin(lat2).
double ZoneVolume(double r1, double r2, double r3, double lat1, double lat2) {
    // Heights are measured from the centre, so a zone below the equator has negative z and the
    // cubes keep their sign. With all radii 1 and latitudes -pi/2 and pi/2, z runs from -1 to 1
    // and the result is pi (2 - 2/3) = 4 pi / 3. The division by r3 squared needs a nonzero r3,
    // which ValidShape establishes.
    const double z1 = r3 * std::sin(lat1), z2 = r3 * std::sin(lat2);
    return Pi * r1 * r2 * ((z2 - z1) - (z2 * z2 * z2 - z1 * z1 * z1) / (3 * r3 * r3));
}

// Shared by Validate and by CalcVolume, which applies it to the offset shape as well. Latitudes
// must ascend: swapped or equal angles fail the span test.
bool ValidShape(double r1, double r2, double r3, double lat1, double lat2) {
    // Infinite radii would pass the comparisons below, so finiteness is tested first.
    for (double v : {r1, r2, r3, lat1, lat2})
        if (!std::isfinite(v)) return false;
    return r1 >= LengthTolerance && r2 >= LengthTolerance && r3 >= LengthTolerance &&
           lat2 - lat1 >= ParameterTolerance && lat1 >= -HalfPi - ParameterTolerance &&
           lat2 <= HalfPi + ParameterTolerance;
}

}  // namespace

std::unique_ptr<TPG_Sphere> TPG_Sphere::Sphere(const TVector3D& origin, double Radius, bool solid) {
    return SphereBand(origin, XAxis3F, ZAxis3F, Radius, Radius, Radius, -HalfPi, HalfPi, solid);
}

std::unique_ptr<TPG_Sphere> TPG_Sphere::Spheroid(const TVector3D& origin, const TVector3F& x_axe,
                                                 const TVector3F& z_axe, double Radius1, double Radius2, double Radius3,
                                                 bool solid) {
    return SphereBand(origin, x_axe, z_axe, Radius1, Radius2, Radius3, -HalfPi, HalfPi, solid);
}

std::unique_ptr<TPG_Sphere> TPG_Sphere::SemiSphere(const TVector3D& origin, const TVector3F& x_axe,
                                                   const TVector3F& z_axe, double Radius1, double Radius2,
                                                   double Radius3, bool solid) {
    return SphereBand(origin, x_axe, z_axe, Radius1, Radius2, Radius3, 0, HalfPi, solid);
}

std::unique_ptr<TPG_Sphere> TPG_Sphere::SphereBand(const TVector3D& origin, const TVector3F& x_axe,
                                                   const TVector3F& z_axe, double Radius1, double Radius2,
                                                   double Radius3, double Angle1, double Angle2, bool solid) {
    // Sorting the angles here lets callers pass them in either order; SetData does no sorting, and
    // descending latitudes would make the shape invalid. Equal angles are still rejected, since
    // their span is zero.
    auto s = std::make_unique<TPG_Sphere>();
    s->SetData(origin, z_axe, x_axe, Radius1, Radius2, Radius3, std::min(Angle1, Angle2), std::max(Angle1, Angle2),
               solid, true);
    return s;
}

// The Z axis comes before the X axis here, the reverse of the factories' order. With needRebuild
// false, FY_Axe, the validity flag and the boundary keep describing the previous shape until
// Rebuild runs.
void TPG_Sphere::SetData(const TVector3D& o, const TVector3F& z, const TVector3F& x, double r1, double r2, double r3,
                         double a1, double a2, bool s, bool needRebuild) {
    FOrigin = o;
    FZ_Axe = z;
    FX_Axe = x;
    FRadius1 = r1;
    FRadius2 = r2;
    FRadius3 = r3;
    FLatitude1 = a1;
    FLatitude2 = a2;
    FSolid = s;
    if (needRebuild) Rebuild();
}

void TPG_Sphere::SetField(double& f, double v) {
    // The comparison is with the stored value, so a run of tiny steps is not lost: once their sum
    // reaches the tolerance the new value is stored. Latitudes go through the same test, in
    // radians. A NaN fails the comparison, gets stored, and Rebuild then marks the shape invalid.
    if (std::fabs(f - v) < LengthTolerance) return;
    f = v;
    Rebuild();
}

// The pole tests use the same tolerance by which ValidShape lets a latitude overshoot, so a
// slightly exceeded pole still counts as a pole.
bool TPG_Sphere::AtLowerPole() const { return std::fabs(FLatitude1 + HalfPi) <= ParameterTolerance; }
bool TPG_Sphere::AtUpperPole() const { return std::fabs(FLatitude2 - HalfPi) <= ParameterTolerance; }

TPT_SphericalSurface* TPG_Sphere::Surface() const {
    // The static cast is correct only while Rebuild adds the spherical surface after the caps. An
    // empty list means an invalid shape or one whose boundary has not been built yet.
    if (Topo.Faces.empty()) return nullptr;
    return static_cast<TPT_SphericalSurface*>(Topo.Faces.back().get());
}

void TPG_Sphere::Validate() {
    FInvalid = !(ValidShape(FRadius1, FRadius2, FRadius3, FLatitude1, FLatitude2) &&
                 Vec3FLength(FZ_Axe) >= LengthTolerance && Vec3FLength(FX_Axe) >= LengthTolerance);
}

std::unique_ptr<TP_Geometry> TPG_Sphere::Clone() const {
    auto s = std::make_unique<TPG_Sphere>();
    CopyBaseTo(*s);
    s->FRadius1 = FRadius1;
    s->FRadius2 = FRadius2;
    s->FRadius3 = FRadius3;
    s->FLatitude1 = FLatitude1;
    s->FLatitude2 = FLatitude2;
    // The copy needs a boundary of its own: the surface made in Rebuild is given the addresses of
    // its solid's origin and axes, so the faces of the source would refer to the source's fields.
    s->Rebuild();
    return s;
}

void TPG_Sphere::Rebuild() {
    // Validation precedes the topology work, and the old boundary is cleared even when the shape
    // is invalid; Surface then returns null instead of a face of the former shape.
    Validate();
    FY_Axe = Vec3FCross(FZ_Axe, FX_Axe);
    ClearTopology();
    if (FInvalid) return;
    const double p1 = FLatitude1, p2 = FLatitude2;
    const TVector3D Z = Vector3FTo3D(FZ_Axe);
    // A latitude circle lies at height R3 sin(lat) with semi-axes R1 cos(lat) and R2 cos(lat).
    // With all radii 10 and a latitude of pi/6 that is height 5 and radius 8.66. At a pole the
    // edge is still created, shrunk to practically a point, so the edge order stays lower, upper,
    // meridian.
    TP_LinearGeometry* c1 = AddEdge(TPG_ConicCurve::Ellipse(Vec3DScale(Z, FRadius3 * std::sin(p1)), FZ_Axe, FX_Axe,
                                                            FRadius1 * std::cos(p1), FRadius2 * std::cos(p1), FSolid));
    TP_LinearGeometry* c2 = AddEdge(TPG_ConicCurve::Ellipse(Vec3DScale(Z, FRadius3 * std::sin(p2)), FZ_Axe, FX_Axe,
                                                            FRadius1 * std::cos(p2), FRadius2 * std::cos(p2), FSolid));
    TPT_WEdge *lower = nullptr, *upper = nullptr;
    // Both caps are built as soon as one end stops short of its pole, so a solid hemisphere also
    // gets a cap of practically no size at its pole. This keeps the lower cap at Faces[0] and the
    // upper at Faces[1], the indices CalcVisibleEdges uses.
    if (FSolid && (!AtLowerPole() || !AtUpperPole())) {
        auto lc = std::make_unique<TPT_PlanarFace>(c1, true, Topo.WEdges);
        auto uc = std::make_unique<TPT_PlanarFace>(c2, false, Topo.WEdges);
        lc->Outward = uc->Outward = true;
        // The surface borders on the very edge uses that the caps own, which ties caps and surface
        // together along the circles. They must be fetched before the caps are moved into the face
        // list.
        lower = lc->Loops.at(0).at(0);
        upper = uc->Loops.at(0).at(0);
        AddFace(std::move(lc));
        AddFace(std::move(uc));
    } else {
        // Without caps no loop supplies the edge uses, so they are created directly from the
        // circles.
        lower = Topo.WEdges.NewWEdge(c1, 0);
        upper = Topo.WEdges.NewWEdge(c2, 0);
    }
    // The arc takes the latitudes negated and exchanged, which keeps its angles ascending: a
    // hemisphere's 0 to pi/2 becomes -pi/2 to 0.
    TP_LinearGeometry* m = AddEdge(TPG_ConicCurve::Arc({0, 0, 0}, FX_Axe, FY_Axe, FRadius1, FRadius3, -p2, -p1));
    TPT_WEdge* seam = Topo.WEdges.NewWEdge(m, 0);
    seam->EType = etSeam;
    // The seam is passed twice because the surface turns a full circle and meets itself along that
    // one meridian.
    AddFace(std::make_unique<TPT_SphericalSurface>(seam, seam, upper, lower, &FOrigin, &FX_Axe, &FZ_Axe, FRadius1,
                                                   FRadius2, FRadius3, p1, p2));
    SetOwner(Owner());
}

double TPG_Sphere::CalcVolume(double shell_thickness, bool) const {
    if (FInvalid) return 0;
    const double V = ZoneVolume(FRadius1, FRadius2, FRadius3, FLatitude1, FLatitude2);
    const double t = shell_thickness;
    if (std::fabs(t) < LengthTolerance) return V;
    // A pole or an equator cut keeps its latitude. Any other latitude is taken again from the
    // circle's point in the R3 profile with its height shifted by t, down for the lower end and up
    // for the upper. With R3 = 10, latitude pi/6 and t = 1 this is atan2(6, 8.66), about 34.7
    // degrees instead of 30.
    double n1 = FLatitude1, n2 = FLatitude2;
    if (!(AtLowerPole() && AtUpperPole())) {
        if (std::fabs(FLatitude1) >= AngleTolerance)
            n1 = std::atan2(FRadius3 * std::sin(FLatitude1) - t, FRadius3 * std::cos(FLatitude1));
        if (std::fabs(FLatitude2) >= AngleTolerance)
            n2 = std::atan2(FRadius3 * std::sin(FLatitude2) + t, FRadius3 * std::cos(FLatitude2));
    }
    const double r1 = FRadius1 + t, r2 = FRadius2 + t, r3 = FRadius3 + t;
    // An inner shape that has shrunk away counts as zero, so an inward shell at least as thick as
    // a radius fills the whole body. With all radii 5 and t = -5 the offset radii are 0 and the
    // result is V.
    const double S = ValidShape(r1, r2, r3, n1, n2) ? ZoneVolume(r1, r2, r3, n1, n2) : 0;
    return t < 0 ? V - S : S - V;
}

bool TPG_Sphere::IsPointInside(const TVector3D& p) {
    if (FInvalid) return false;
    const TVector3D q = Vec3DAdd(ToSolidPoint(p), Vec3DNegate(FOrigin));
    // A cheap rejection by the largest radius comes before the projections on the axes.
    if (Vec3DLength(q) - std::max({FRadius1, FRadius2, FRadius3}) > LengthTolerance) return false;
    // Dividing by the squared axis length gives the coordinate as a multiple of the axis vector,
    // so the axes need not have unit length. a and b are further divided by their radii, while c
    // stays a height to be compared with the cap planes.
    auto coord = [&q](const TVector3F& a) { return Vec3DDot(q, Vector3FTo3D(a)) / Vec3FLengthSqr(a); };
    const double a = coord(FX_Axe) / FRadius1, b = coord(FY_Axe) / FRadius2, c = coord(FZ_Axe);
    // Points on the surface count as outside. With all radii 2, a point at x = 1 gives 0.25 and
    // passes, while x = 2 gives 1 and fails.
    if (a * a + b * b + (c / FRadius3) * (c / FRadius3) >= 1 - LengthTolerance) return false;
    if (!AtLowerPole() && c <= FRadius3 * std::sin(FLatitude1) + LengthTolerance) return false;
    if (!AtUpperPole() && c >= FRadius3 * std::sin(FLatitude2) - LengthTolerance) return false;
    return true;
}

void TPG_Sphere::Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) {
    // No rebuild is needed: the edges are placed relative to the origin, and the surface was given
    // the origin's address.
    FOrigin = ScalePoint3D(FOrigin, point, x_scale, y_scale, z_scale);
    FY_Axe = Vec3FCross(FZ_Axe, FX_Axe);
}

void TPG_Sphere::ScaleUniform(double value, const TVector3D& point) {
    TP_3DGeometry::ScaleUniform(value, point);
    // The latitudes are angles, which a uniform scale does not change.
    FRadius1 *= value;
    FRadius2 *= value;
    FRadius3 *= value;
}

void TPG_Sphere::BoxExtents(double& a, double& b, double& bottom, double& top) const {
    a = FRadius1;
    b = FRadius2;
    top = FRadius3;
    bottom = -FRadius3;
    if (AtLowerPole() && AtUpperPole()) return;
    bottom = FRadius3 * std::sin(FLatitude1);
    top = FRadius3 * std::sin(FLatitude2);
    // A band wholly above the equator is widest at its lower circle, one wholly below it at its
    // upper circle. A band that reaches or crosses the equator keeps the full radii. With R1 = 10
    // and a lower latitude of pi/3, a is 5.
    if (FLatitude1 > ParameterTolerance) {
        a = FRadius1 * std::cos(FLatitude1);
        b = FRadius2 * std::cos(FLatitude1);
    } else if (FLatitude2 < -ParameterTolerance) {
        a = FRadius1 * std::cos(FLatitude2);
        b = FRadius2 * std::cos(FLatitude2);
    }
}

std::unique_ptr<TBoundingObject> TPG_Sphere::GetBoundingObject() const {
    auto bo = std::make_unique<TBoundingObject>(false);
    bo->SetOrigin(FOrigin);
    if (FInvalid) return bo;
    double a, b, bottom, top;
    BoxExtents(a, b, bottom, top);
    const TVector3D X = Vector3FTo3D(FX_Axe), Y = Vector3FTo3D(FY_Axe), Z = Vector3FTo3D(FZ_Axe);
    const TVector3D x = Vec3DNormalize(X), y = Vec3DNormalize(Y), z = Vec3DNormalize(Z);
    // Opposite normals sit in pairs, the negative one first; both distance loops, here and in
    // GetBoundingMesh, depend on that order.
    bo->Normals = {Vec3DNegate(x), x, Vec3DNegate(y), y, Vec3DNegate(z), z};
    const TVector3D P0 = Vec3DAdd(Vec3DAdd(Vec3DScale(X, -a), Vec3DScale(Y, -b)), Vec3DScale(Z, bottom));
    const TVector3D P1 = Vec3DAdd(P0, Vec3DScale(X, 2 * a));
    const TVector3D P2 = Vec3DAdd(P1, Vec3DScale(Y, 2 * b));
    const TVector3D P3 = Vec3DAdd(P0, Vec3DScale(Y, 2 * b));
    const TVector3D up = Vec3DScale(Z, top - bottom);
    bo->Points = {P0, P1, P2, P3, Vec3DAdd(P0, up), Vec3DAdd(P1, up), Vec3DAdd(P2, up), Vec3DAdd(P3, up)};
    // Corner 0 is the minimum and corner 6 the maximum along all three axes, so even planes pass
    // through 0 and odd ones through 6. Each distance d satisfies n . p + d = 0 on its plane. The
    // corners are relative to the origin.
    for (int k = 0; k < 6; ++k)
        bo->Distances[k] = -Vec3DDot(bo->Normals[k], k % 2 == 0 ? bo->Points[0] : bo->Points[6]);
    return bo;
}

std::unique_ptr<TBoundingMeshObject> TPG_Sphere::GetBoundingMesh(int tlr_type, double tlr, bool bplanes_only) const {
    auto bm = std::make_unique<TBoundingMeshObject>();
    const TPT_SphericalSurface* S = Surface();
    if (FInvalid || !S) return bm;
    bm->BOType = boSphere;
    const auto bo = GetBoundingObject();
    bm->BPNormals = bo->Normals;
    for (const TVector3D& p : bo->Points) bm->BPoints.push_back(Vec3DAdd(p, FOrigin));
    // The distances are worked out anew because the corners now include the origin, which shifts
    // the planes.
    for (std::size_t k = 0; k < 6; ++k)
        bm->BPDistances.push_back(-Vec3DDot(bm->BPNormals[k], bm->BPoints[k % 2 == 0 ? 0 : 6]));
    bm->ObjPoints = {FOrigin};
    bm->ObjParameters = {FRadius1, FRadius2, FRadius3};
    if (bplanes_only) return bm;
    const double rmax = std::max({FRadius1, FRadius2, FRadius3});
    // Type 1 takes tlr as a fraction of the largest radius. Type 2 takes it as an angle and
    // converts it to the height of the arc above its chord: radius 10 and 0.2 rad give 10 (1 - cos
    // 0.1), about 0.05. Any other type leaves it as a length.
    if (tlr_type == 1)
        tlr *= rmax;
    else if (tlr_type == 2)
        tlr = rmax * (1 - std::cos(tlr / 2));
    int lons = 0, lats = 0;
    const TVector3DArray grid = S->CalcVertices(tlr, MinTessellationAngle, MaxTessellationAngle, lons, lats);
    // A section per meridian (the last, repeating the first, left out) of lats points.
    const int rows = lons, cols = lats;
    for (std::size_t i = 0; i < static_cast<std::size_t>((rows - 1) * cols); ++i)
        bm->BMPoints.push_back(Vec3DAdd(grid[i], FOrigin));
    bm->contours_count = {cols};
    bm->CreateFaces(4, rows - 1, true, false);
    // Point indices split into a meridian (index / cols) and a latitude step (index % cols). Edges
    // along each q-th meridian, the two border circles and the middle latitude m are marked real.
    // With 12 distinct meridians of 7 points, q is 3 and m is 3, so the marked meridians start at
    // points 0, 21, 42 and 63.
    const int q = std::max((rows - 1) / 4, 1), m = cols / 2;
    for (auto& e : bm->BMEdges) {
        const int s = e->spi, d = e->epi - e->spi;
        e->real = (s % (q * cols) < cols && d < 2) || (s % cols == 0 && e->epi % cols == 0) ||
                  (s > 0 && (s + 1) % cols == 0 && d == cols) || (s % cols == m && (d == cols || d < 0));
    }
    return bm;
}

TAcadMeshList TPG_Sphere::CalcAcadMesh(bool pf_mode, double tlr, double min_da, double max_da) const {
    TAcadMeshList out;
    const TPT_SphericalSurface* S = Surface();
    if (FInvalid || !S) return out;
    int lons = 0, lats = 0;
    auto g = std::make_unique<TPG_AcadMesh>(pf_mode);
    g->Vertices = S->CalcVertices(tlr, min_da, max_da, lons, lats);
    for (TVector3D& v : g->Vertices) v = Vec3DAdd(v, FOrigin);
    // A row per meridian step (the last repeating the first), a column per latitude step.
    const int r = g->RowsNumber = lons, c = g->ColumnsNumber = lats;
    // An end at a pole has no opening to close, and an open shell gets no caps at all.
    const bool capLower = FSolid && !AtLowerPole(), capUpper = FSolid && !AtUpperPole();
    if (pf_mode) {
        g->AddGridFaces(r, c);
        auto face = [&g](std::intptr_t a, std::intptr_t b, std::intptr_t cc, std::intptr_t d) {
            g->Indices.insert(g->Indices.end(), {a, b, cc, d});
        };
        // Each cap is a fan over the ring's own points, with 1-based indices and the first index
        // repeated to make a triangle of a four-index face. The ring has r - 1 distinct points and
        // so needs r - 3 triangles: r = 9 gives h = 0 to 5. The lower ring is the first column of
        // the grid, the upper one the last.
        if (capLower)
            for (int h = 0; h <= r - 4; ++h) face(1, c * (h + 1) + 1, c * (h + 2) + 1, 1);
        if (capUpper)
            for (int h = 0; h <= r - 4; ++h) face(c, c * (h + 2), c * (h + 3), c);
        out.push_back(std::move(g));
        return out;
    }
    auto ring = [&g, r, c](int col) {
        TVector3DArray v;
        for (int j = 0; j < r - 1; ++j) v.push_back(g->Vertices[static_cast<std::size_t>(col + c * j)]);
        return v;
    };
    // The rings are copied before g is moved into the result, because the lambda reads the
    // vertices through g.
    TVector3DArray upperRing = capUpper ? ring(c - 1) : TVector3DArray{};
    TVector3DArray lowerRing = capLower ? ring(0) : TVector3DArray{};
    out.push_back(std::move(g));
    if (capUpper) out.push_back(TPG_AcadMesh::CapMesh(std::move(upperRing)));
    if (capLower) out.push_back(TPG_AcadMesh::CapMesh(std::move(lowerRing)));
    return out;
}

void TPG_Sphere::CalcVisibleEdges(const TVector3D& ViewDir, const TMatrix4x4D& ViewTM, double Tol) {
    TPT_SphericalSurface* S = Surface();
    if (FInvalid || !S) return;
    const TVector3D d = SnapToAxes(ViewDir, Tol);
    S->CalcVisibility(d, FSolid, Tol);
    S->Project(ViewTM);
    S->SetProcessed(false);
    // The sign of k tells which cap faces the viewer: looking along +Z shows the lower cap,
    // looking along -Z the upper. Within the tolerance the caps are seen edge-on and neither is
    // marked visible.
    const double k = Vec3DDot(d, Vector3FTo3D(FZ_Axe));
    if (FSolid) {
        if (k > PointTolerance && !AtLowerPole())
            Topo.Faces[0]->IsVisible = true;
        else if (k < -PointTolerance && !AtUpperPole())
            Topo.Faces[1]->IsVisible = true;
    } else if (!S->SilEdges.empty() && !AtLowerPole() && !AtUpperPole()) {
        // An open band with both ends cut can be looked through, so its two border circles are cut
        // against the same surface.
        CutVisibleEdgeProjections(*S->U0, *S->U1, S, S, d, false);
    }
    S->ClearHiddenParts(true);
    S->ResetIntersected();
    // With the view direction nearly at right angles to Z, the latitude circles project to almost
    // straight segments.
    if (std::fabs(k) < Tol)
        for (TPT_WEdge* e : {S->U0, S->U1})
            if (e->pe) e->pe->CopyEnableParts();
    S->CopyVBParts();
}

std::shared_ptr<TP_RenderMesh> TPG_Sphere::PrepareRenderMesh(TVOManager& rdm, int SLOD, double, double, double,
                                                             bool external_store) {
    if (FInvalid) {
        // A mesh kept from an earlier valid shape must not go on being drawn; with an external
        // store the solid's own mesh is left alone.
        if (!external_store) DropRenderMesh();
        return nullptr;
    }
    SLOD = std::max(SLOD, 3);
    const double p1 = FLatitude1, p2 = FLatitude2;
    const bool lowPole = std::fabs(p1 + HalfPi) < AngleTolerance, highPole = std::fabs(p2 - HalfPi) < AngleTolerance;
    const std::string L = "_" + std::to_string(SLOD);
    std::string family;
    if (lowPole && highPole)
        family = "SPHERE";
    else if (lowPole && std::fabs(p2) < AngleTolerance)
        family = "SEMISPHERE2";
    else if (std::fabs(p1) < AngleTolerance && highPole)
        family = "SEMISPHERE";
    // Any other band: arrays of its own (empty names).
    const bool shared = !family.empty();
    const std::string vname = shared ? family + "_VERT" + L : "", nname = shared ? family + "_NORM" + L : "",
                      sname = shared ? family + "_SURFACE_IND" + L : "";
    const std::string rulePrefix = shared ? family + "_RULE_IND_" : "SPHERE_BAND_RULE_IND_";

    auto mesh = AcquireRenderMesh(external_store);
    mesh->tm = ScaledFrame(FRadius1, FRadius2, FRadius3);
    // A full sphere has no opening, so it counts as closed even without the solid flag.
    mesh->closed = FSolid || (lowPole && highPole);
    // Latitude rings are spaced about as far apart as the points along a ring, with at least two
    // rings. SLOD = 24 gives a full sphere 13 rings 15 degrees apart and a hemisphere 7.
    const int n = std::max(static_cast<int>(std::floor(SLOD * 0.5 * (p2 - p1) / Pi)) + 1, 2);
    const auto S = static_cast<std::size_t>(SLOD);
    const bool shaded = rdm.rms.Contains(rmShaded), wire = rdm.rms.Contains(rmWireframe);

    ISimpleArray va = rdm.GetSimpleArray(satVertex, vname), na = rdm.GetSimpleArray(satNormal, nname);
    // Vertices and normals are checked one by one, since one array may be ready while the other is
    // not. The same numbers serve for both because a point of the unit sphere is also its normal.
    // Ring i starts at index i * SLOD, a layout that the index arrays below rely on.
    if (!va->Prepared() || !na->Prepared()) {
        std::vector<double> cl(S), sl(S);
        for (std::size_t k = 0; k < S; ++k) {
            cl[k] = std::cos(TwoPi * static_cast<double>(k) / SLOD);
            sl[k] = std::sin(TwoPi * static_cast<double>(k) / SLOD);
        }
        std::vector<float> v(3 * S * static_cast<std::size_t>(n));
        std::size_t w = 0;
        for (int i = 0; i < n; ++i) {
            const double phi = p1 + i * (p2 - p1) / (n - 1), cp = std::cos(phi);
            const auto sp = static_cast<float>(std::sin(phi));
            for (std::size_t k = 0; k < S; ++k) {
                v[w++] = static_cast<float>(cp * cl[k]);
                v[w++] = static_cast<float>(cp * sl[k]);
                v[w++] = sp;
            }
        }
        if (!va->Prepared()) va->SetData(GL_FLOAT, static_cast<std::int32_t>(v.size()), v.data());
        if (!na->Prepared()) na->SetData(GL_FLOAT, static_cast<std::int32_t>(v.size()), v.data());
    }
    ISimpleArray sa = rdm.GetSimpleArray(satIndices, sname);
    if (!sa->Prepared()) {
        std::vector<std::uint32_t> idx;
        idx.reserve(2 * S * static_cast<std::size_t>(n - 1) + 4);
        const std::uint32_t E = static_cast<std::uint32_t>(SLOD * n - 1);
        // One strip winds from the top ring to the bottom without restarts. The leading pair E, E
        // closes the seam of the top band and, being two entries, keeps the winding parity; the
        // trailing zeros close the bottom band. SLOD = 3 and n = 2 give 5 5 3 0 4 1 5 2 0 0: six
        // real triangles between two degenerate ones.
        idx.insert(idx.end(), {E, E});
        for (int g = 0; g <= n - 2; ++g)
            for (int k = 0; k < SLOD; ++k) {
                idx.push_back(static_cast<std::uint32_t>((n - 1 - g) * SLOD + k));
                idx.push_back(static_cast<std::uint32_t>((n - 2 - g) * SLOD + k));
            }
        idx.insert(idx.end(), {0u, 0u});
        SetIndexData(*sa, idx);
    }
    auto add = [&mesh](TRenderMode mode, GLenum pm, const ISimpleArray& v, const ISimpleArray& nr,
                       const ISimpleArray& ix) {
        auto p = std::make_unique<TP_RenderPrimitive>(mode, pm);
        p->va = v;
        p->na = nr;
        p->ia = ix;
        mesh->rpa.push_back(std::move(p));
    };
    add(rmShaded, GL_TRIANGLE_STRIP, va, na, sa);

    // One index array serves both the cap, as a fan from the ring's first point, and its outline,
    // as a line loop. Caps get no normal array, because the normals stored with the ring belong to
    // the curved surface.
    auto ringIndex = [&](const std::string& name, auto fill) {
        ISimpleArray a = rdm.GetSimpleArray(satIndices, name);
        if (!a->Prepared()) {
            std::vector<std::uint32_t> idx(S);
            for (int k = 0; k < SLOD; ++k) idx[static_cast<std::size_t>(k)] = fill(k);
            SetIndexData(*a, idx);
        }
        if (FSolid && shaded) add(rmShaded, GL_TRIANGLE_FAN, va, nullptr, a);
        if (wire) add(rmWireframe, GL_LINE_LOOP, va, nullptr, a);
    };
    // The lower ring is listed backwards so that its fan faces down: SLOD = 4 gives 0, 3, 2, 1.
    // The name needs no ring count, as the lowest ring starts at index 0 in every vertex array.
    if (p1 + HalfPi > AngleTolerance)
        ringIndex("SPHERE_BOTTOM_IND" + L, [SLOD](int k) { return static_cast<std::uint32_t>(k == 0 ? 0 : SLOD - k); });
    // The top ring's position depends on the number of rings, so n is part of the name.
    if (p2 - HalfPi < -AngleTolerance)
        ringIndex("SPHERE_TOP_IND" + L + "_" + std::to_string(n),
                  [SLOD, n](int k) { return static_cast<std::uint32_t>((n - 1) * SLOD + k); });
    if (wire) {
        // The equator gets vertices of its own because no ring need lie on it: SLOD = 6 puts the
        // rings of a full sphere at -90, -30, 30 and 90 degrees. The z values stay at the zeros
        // the vector starts with. A hemisphere skips this, as its border ring is already the
        // equator.
        if ((lowPole && highPole) || (p1 < -ParameterTolerance && p2 > ParameterTolerance)) {
            ISimpleArray ev = rdm.GetSimpleArray(satVertex, "SPHERE_RULE_VERT_EQ" + L);
            if (!ev->Prepared()) {
                std::vector<float> v(3 * S);
                for (int k = 0; k < SLOD; ++k) {
                    v[3 * k] = static_cast<float>(std::cos(TwoPi * k / SLOD));
                    v[3 * k + 1] = static_cast<float>(std::sin(TwoPi * k / SLOD));
                }
                ev->SetData(GL_FLOAT, static_cast<std::int32_t>(v.size()), v.data());
            }
            ISimpleArray ei = rdm.GetSimpleArray(satIndices, "SPHERE_RULE_IND_EQ" + L);
            if (!ei->Prepared()) {
                std::vector<std::uint32_t> idx(S);
                for (int k = 0; k < SLOD; ++k) idx[static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(k);
                SetIndexData(*ei, idx);
            }
            add(rmWireframe, GL_LINE_LOOP, ev, nullptr, ei);
        }
        // Four meridians are drawn as every SLOD-th index from a starting column. SLOD = 24 gives
        // columns 0, 6, 12 and 18. The indices depend only on SLOD, n and r, so bands with
        // different latitudes can share them even though their vertices differ.
        for (int r = 0; r < 4; ++r) {
            ISimpleArray mi =
                rdm.GetSimpleArray(satIndices, rulePrefix + std::to_string(r + 1) + "_" + std::to_string(n) + L);
            if (!mi->Prepared()) {
                std::vector<std::uint32_t> idx(static_cast<std::size_t>(n));
                for (int i = 0; i < n; ++i)
                    idx[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>((SLOD / 4) * r + SLOD * i);
                SetIndexData(*mi, idx);
            }
            add(rmWireframe, GL_LINE_STRIP, va, nullptr, mi);
        }
    }
    return mesh;
}

void TPG_Sphere::Draw(bool Wireframe, bool FillMode, bool Construction, double tlr, bool DynLOD) const {
    if (FInvalid) return;
    // The test tlr > 0 also guards the division. A largest radius of 1.05 at tlr = 1 gives a
    // single point, 1.2 the full drawing.
    if (!Construction && tlr > 0 && std::max({FRadius1, FRadius2, FRadius3}) / tlr < 1.1) {
        GLApi& gl = CurrentGL();
        // The point is sent without a normal, so lighting is off while it is drawn and back on
        // before returning.
        if (!Wireframe) gl.Disable(GL_LIGHTING);
        gl.Begin(GL_POINTS);
        gl.Vertex3dv(&FOrigin.x);
        gl.End();
        if (!Wireframe) gl.Enable(GL_LIGHTING);
        return;
    }
    TP_3DGeometry::Draw(Wireframe, FillMode, Construction, tlr, DynLOD);
}

}  // namespace cvp
