/*
 * Models a body that runs from a rectangle at the bottom to an ellipse at the top, as a solid or
 * an open shell. Rebuild gives both outlines eight matching pieces, tiny corner arcs included, and
 * joins them piece by piece into side faces. Volume and bounds instead start from Hexahedron, the
 * six-sided body whose top is the rectangle round the ellipse, and the meshes join sharp base
 * corners to points on the ellipse. The frame's origin is a base corner, and the topology is kept
 * relative to it.
 */
#include "engine/solids/PG_TransitionElement.h"

#include <array>
#include <cmath>

#include "engine/brep/HiddenLineCutting.h"
#include "engine/brep/PT_LoftedSurface.h"
#include "engine/brep/PT_PlanarFace.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/VectorOperators.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/P_ComplexLinearGeometry.h"
#include "engine/solids/SweepMeshes.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

// Half the corner rounding of the base and of the square about the top centre.
constexpr double CornerRadius = CoarseTolerance;
constexpr double TopInset = CoarseTolerance / 2;

}  // namespace

// Integrated over the height, the three parts of that quadratic weigh one third each. L = 4, W =
// 3, both diameters 2 and H = 3 give 12 + 7 + 3.14 = 22.14. The offset of the top merely shifts
// the sections sideways, so it doesn't enter.
double TransitionVolume(double L, double W, double D1, double D2, double H) {
    // The sections are (1 - s) base + s top (Minkowski sums): their area is quadratic in s
    // with the mixed area (L D2 + W D1) / 2 of a rectangle and an ellipse.
    return H / 3 * (L * W + (L * D2 + W * D1) / 2 + Pi * D1 * D2 / 4);
}

TPG_TransitionElement::~TPG_TransitionElement() = default;

// Normalises the axes, which SetData stores as given; Y is left to Rebuild.
std::unique_ptr<TPG_TransitionElement> TPG_TransitionElement::Create1(const TVector3D& orgn, const TVector3F& Xaxe,
                                                                      const TVector3F& Zaxe, double base_length,
                                                                      double base_width, double diam1, double diam2,
                                                                      double h, double dx, double dy, bool is_solid) {
    auto t = std::make_unique<TPG_TransitionElement>();
    t->FOrigin = orgn;
    t->FX_Axe = Vec3FNormalize(Xaxe);
    t->FZ_Axe = Vec3FNormalize(Zaxe);
    t->FLength = base_length;
    t->FWidth = base_width;
    t->FD1 = diam1;
    t->FD2 = diam2;
    t->FHeight = h;
    t->FDX = dx;
    t->FDY = dy;
    t->FSolid = is_solid;
    t->Rebuild();
    return t;
}

// Neither checks the values nor updates Y, which Rebuild derives from Z and X. With needRebuild
// false, Y and the topology stay as they were until Rebuild is called.
void TPG_TransitionElement::SetData(const TVector3D& o, const TVector3F& z, const TVector3F& x, double l, double w,
                                    double d1, double d2, double h, double dx, double dy, bool s, bool needRebuild) {
    FOrigin = o;
    FZ_Axe = z;
    FX_Axe = x;
    FLength = l;
    FWidth = w;
    FD1 = d1;
    FD2 = d2;
    FHeight = h;
    FDX = dx;
    FDY = dy;
    FSolid = s;
    if (needRebuild) Rebuild();
}

// Differences below the tolerance are ignored and cost no rebuild. A NaN gets past the comparison
// and is rejected by Validate.
void TPG_TransitionElement::SetField(double& f, double v) {
    if (std::fabs(f - v) < LengthTolerance) return;
    f = v;
    Rebuild();
}

void TPG_TransitionElement::Validate() {
    FInvalid = true;
    for (double v : {FLength, FWidth, FHeight, FD1, FD2, FDX, FDY})
        if (!std::isfinite(v)) return;
    // The offsets are left out on purpose of this range: zero and negative shifts of the top are
    // valid, while sizes have to be at least the tolerance.
    for (double v : {FLength, FWidth, FHeight, FD1, FD2})
        if (v < LengthTolerance) return;
    if (Vec3FLength(FZ_Axe) < LengthTolerance || Vec3FLength(FX_Axe) < LengthTolerance) return;
    FInvalid = false;
}

// Builds the copy from its parameters, so it shares no edges or faces with this object.
std::unique_ptr<TP_Geometry> TPG_TransitionElement::Clone() const {
    return Create1(FOrigin, FX_Axe, FZ_Axe, FLength, FWidth, FD1, FD2, FHeight, FDX, FDY, FSolid);
}

// Relative to the origin, so callers add FOrigin for a world point. The offsets count from the
// middle of the base: length 10 and FDX 1 put the centre at 6 along X.
TVector3D TPG_TransitionElement::TopCenter() const {
    return Vector3FTo3D(FX_Axe) * (FLength / 2 + FDX) + Vector3FTo3D(FY_Axe) * (FWidth / 2 + FDY) +
           Vector3FTo3D(FZ_Axe) * FHeight;
}

// Order matters here: the outlines come first, then the caps that create their edge uses, then the
// eight connecting lines, and the side faces last. In a solid the two caps thus hold faces 0 and 1
// and the sides start at 2, which CalcVisibleEdges counts on.
void TPG_TransitionElement::Rebuild() {
    Validate();
    ClearTopology();
    if (FInvalid) {
        DropRenderMesh();
        return;
    }
    FY_Axe = Vec3FCross(FZ_Axe, FX_Axe);
    const TVector3D X = Vector3FTo3D(FX_Axe), Y = Vector3FTo3D(FY_Axe), Z = Vector3FTo3D(FZ_Axe);
    const TVector3F nX = Vec3FNegate(FX_Axe), nY = Vec3FNegate(FY_Axe);
    // Four arcs joined by four straight pieces, base and top alike.
    auto contour = [&](const std::array<TVector3D, 4>& centres, const std::array<TVector3F, 4>& xs,
                       const std::array<double, 4>& ra, const std::array<double, 4>& rb, bool fill) {
        auto region = TP_ComplexLinearGeometry::Region();
        std::array<TP_LinearGeometry*, 8> curves{};
        std::array<std::unique_ptr<TPG_ConicCurve>, 4> arcs;
        for (std::size_t k = 0; k < 4; ++k)
            arcs[k] = TPG_ConicCurve::Arc(centres[k], xs[k], FZ_Axe, ra[k], rb[k], 0, Pi / 2);
        // End points are read before the arcs are moved into the region: the last line runs back
        // to the start of the first arc, which is gone from the array by then.
        std::array<TVector3D, 4> ends, starts;
        for (std::size_t k = 0; k < 4; ++k) {
            ends[k] = arcs[k]->EndPoint();
            starts[k] = arcs[k]->StartPoint();
        }
        for (std::size_t k = 0; k < 4; ++k) {
            curves[2 * k] = region->Adopt(std::move(arcs[k]));
            curves[2 * k + 1] = region->Adopt(std::make_unique<TPG_Line>(ends[k], starts[(k + 1) % 4]));
        }
        region->AddContour(TContour(curves.begin(), curves.end()), true);
        region->SetFill(fill);
        region->Rebuild();
        return std::make_pair(std::move(region), curves);
    };
    const double L = FLength, W = FWidth, r = CornerRadius;
    const TVector3D c1 = X * r + Y * r;
    // Centres of the rounding, set in from each corner by r. The outline runs anticlockwise seen
    // from +Z.
    const TVector3D c2 = c1 + X * (L - 2 * r), c3 = c2 + Y * (W - 2 * r), c4 = c3 + X * (2 * r - L);
    auto [base, B] = contour({c1, c2, c3, c4}, {nX, nY, FX_Axe, FY_Axe}, {r, r, r, r}, {r, r, r, r}, FSolid);
    // Four quarter ellipses round a tiny square make up the top. Taking the inset off each radius
    // and adding it back through the centres keeps the full width: (D1 / 2 - TopInset) + TopInset
    // = D1 / 2.
    const double r1 = FD1 / 2 - TopInset, r2 = FD2 / 2 - TopInset;
    const TVector3D t1 = X * (L / 2 + FDX - TopInset) + Y * (W / 2 + FDY - TopInset) + Z * FHeight;
    const TVector3D t2 = t1 + X * (2 * TopInset), t3 = t2 + Y * (2 * TopInset), t4 = t3 + X * (-2 * TopInset);
    // The radii swap from arc to arc because each arc's own x axis is turned a quarter from the
    // one before; the second arc starts along -Y, where D2 applies.
    auto [top, C] = contour({t1, t2, t3, t4}, {nX, nY, FX_Axe, FY_Axe}, {r1, r2, r1, r2}, {r2, r1, r2, r1}, FSolid);
    TP_LinearGeometry* baseRegion = AddEdge(std::move(base));
    TP_LinearGeometry* topRegion = AddEdge(std::move(top));
    std::array<TPT_WEdge*, 8> Wb{}, Wt{};
    // Finds the edge use of each piece by the identity of its curve, so the pairing doesn't depend
    // on the order in which a cap lists its loops. A piece without a match stays null.
    auto byCurve = [](const TPT_PlanarFace& f, const std::array<TP_LinearGeometry*, 8>& curves,
                      std::array<TPT_WEdge*, 8>& out) {
        for (const auto& loop : f.Loops)
            for (TPT_WEdge* e : loop)
                for (std::size_t i = 0; i < 8; ++i)
                    if (e->GObj == curves[i]) out[i] = e;
    };
    // In a solid the sides take over the edge uses made by the caps, so cap and side share one
    // edge. A shell has no caps and creates its own.
    if (FSolid) {
        auto bf = std::make_unique<TPT_PlanarFace>(baseRegion, true, Topo.WEdges);
        auto tf = std::make_unique<TPT_PlanarFace>(topRegion, false, Topo.WEdges);
        bf->Outward = tf->Outward = true;
        byCurve(*bf, B, Wb);
        byCurve(*tf, C, Wt);
        AddFace(std::move(bf));
        AddFace(std::move(tf));
    } else {
        for (std::size_t i = 0; i < 8; ++i) {
            Wb[i] = Topo.WEdges.NewWEdge(B[i], 0);
            Wt[i] = Topo.WEdges.NewWEdge(C[i], 0);
        }
    }
    std::array<TPT_WEdge*, 8> Wv{};
    for (std::size_t i = 0; i < 8; ++i) {
        if (!Wb[i] || !Wt[i]) return;
        const TVector3D a = B[i]->StartPoint(), b = C[i]->StartPoint();
        Wv[i] = Topo.WEdges.NewWEdge(AddEdge(std::make_unique<TPG_Line>(a, b)), 0);
    }
    for (std::size_t i = 0; i < 8; ++i) {
        auto f = std::make_unique<TPT_LoftedSurface>(Wb[i], Wt[i], Wv[i], Wv[(i + 1) % 8]);
        // Odd faces span a base side and a top line parallel to it, so they are flat. The even
        // ones fan out from a base corner and are curved.
        if (i % 2 == 1) f->IsPlanar = true;
        AddFace(std::move(f));
    }
    SetOwner(Owner());
}

// With a thickness, the planes of the hexahedron are moved by t, the new corners are found from
// them, and the volume between the old and the new body is returned. A cube-like body with all
// sizes 10 and t = 1 becomes 12 in each size: 1604.4 - 928.5 = 675.9. With only_lateral the height
// stays 10 and the result is 408.5.
double TPG_TransitionElement::CalcVolume(double shell_thickness, bool only_lateral) const {
    if (FInvalid) return 0;
    const double V = TransitionVolume(FLength, FWidth, FD1, FD2, FHeight);
    const double t = shell_thickness;
    if (std::fabs(t) < LengthTolerance) return V;
    TVector3DArray P, N;
    TDoubleArray D;
    Hexahedron(P, N, D);
    // A plane satisfies N . p + D = 0 with N outward, so lowering D by t moves it outward, or
    // inward for a negative t. Planes 4 and 5 are bottom and top.
    for (std::size_t k = 0; k < 6; ++k)
        if (k < 4 || !only_lateral) D[k] -= t;
    // The corners of the front-left, front-right and back-left edges, bottom and top.
    auto corner = [&](std::size_t a, std::size_t b, std::size_t cap, TVector3D& out) {
        TVector3D dir, p;
        if (!IntersectPlanes(N[a], N[b], D[a], D[b], dir, p)) return false;
        return IntersectLinePlaneND(dir, p, N[cap], D[cap], out);
    };
    TVector3D flb, flt, frb, frt, blb, blt;
    if (!corner(0, 2, 4, flb) || !corner(0, 2, 5, flt) || !corner(1, 2, 4, frb) || !corner(1, 2, 5, frt) ||
        !corner(0, 3, 4, blb) || !corner(0, 3, 5, blt))
        return 0;
    // Heights along the axis: the bottom and top planes are across it.
    const double h = std::fabs(-D[5] - D[4]);
    // Three vertical edges are enough: front left to front right gives the length below and the
    // first diameter above, front left to back left the width and the second diameter.
    const double V2 = TransitionVolume(Vec3DDistance(flb, frb), Vec3DDistance(flb, blb), Vec3DDistance(flt, frt),
                                       Vec3DDistance(flt, blt), h);
    return t > 0 ? V2 - V : V - V2;
}

// The offsets are lengths too and scale along with the sizes.
void TPG_TransitionElement::ScaleUniform(double value, const TVector3D& point) {
    TP_3DGeometry::ScaleUniform(value, point);
    for (double* f : {&FLength, &FWidth, &FD1, &FD2, &FDX, &FDY, &FHeight}) *f *= value;
    // Built anew: the corner rounding keeps its size, as after reading the scaled record.
    Rebuild();
}

// Rebuild takes Y as Z x X, which points against the reflection of the old Y. The Y offset
// therefore changes sign, and the origin moves by one base width so that it is again the corner
// from which the base extends along +Y.
void TPG_TransitionElement::Mirror(const TVector3D& point, const TVector3D& direction) {
    TP_3DGeometry::Transform(MatMirror(point, direction));
    FDY = -FDY;
    FOrigin = FOrigin - Vector3FTo3D(FY_Axe) * FWidth;
    Rebuild();
}

// Corners are the base rectangle followed by the rectangle round the ellipse, both anticlockwise
// from the corner nearest the origin's side. The planes come in the order -X, +X, -Y, +Y, bottom,
// top, and callers index them by it. Everything is relative to the origin.
void TPG_TransitionElement::Hexahedron(TVector3DArray& P, TVector3DArray& N, TDoubleArray& D) const {
    const TVector3D X = Vector3FTo3D(FX_Axe), Y = Vector3FTo3D(FY_Axe), Z = Vector3FTo3D(FZ_Axe);
    const TVector3D P1 = X * FLength, P2 = P1 + Y * FWidth, P3 = Y * FWidth;
    // The low corner of the rectangle round the ellipse: length 10, D1 = 6 and FDX = 1 give (10 -
    // 6) / 2 + 1 = 3, so the top spans 3 to 9 along X.
    const TVector3D P4 = X * ((FLength - FD1) / 2 + FDX) + Y * ((FWidth - FD2) / 2 + FDY) + Z * FHeight;
    const TVector3D P5 = P4 + X * FD1, P6 = P5 + Y * FD2, P7 = P4 + Y * FD2;
    P = {ZeroVector3D, P1, P2, P3, P4, P5, P6, P7};
    N = {Vec3DNormalize(Vec3DCross(P4, Y)),
         Vec3DNormalize(Vec3DCross(Y, P5 - P1)),
         Vec3DNormalize(Vec3DCross(X, P4)),
         Vec3DNormalize(Vec3DCross(P7 - P3, X)),
         Vec3DNegate(Z),
         Z};
    // Planes 0, 2 and 4 pass through the origin corner, so their distance is 0.
    D = {0, -Vec3DDot(N[1], P2), 0, -Vec3DDot(N[3], P2), 0, -Vec3DDot(N[5], P4)};
}

std::unique_ptr<TBoundingObject> TPG_TransitionElement::GetBoundingObject() const {
    auto bo = std::make_unique<TBoundingObject>(false);
    bo->SetOrigin(FOrigin);
    if (FInvalid) return bo;
    Hexahedron(bo->Points, bo->Normals, bo->Distances);
    return bo;
}

// Adds to the bounding hexahedron a closed mesh with its edges and faces linked to each other.
// Points are in world coordinates, unlike those of GetBoundingObject.
std::unique_ptr<TBoundingMeshObject> TPG_TransitionElement::GetBoundingMesh(int tlr_type, double tlr,
                                                                            bool bplanes_only) const {
    auto bm = std::make_unique<TBoundingMeshObject>();
    if (FInvalid) return bm;
    bm->BOType = boTransition;
    TVector3DArray P;
    Hexahedron(P, bm->BPNormals, bm->BPDistances);
    for (const TVector3D& p : P) bm->BPoints.push_back(p + FOrigin);
    // Moving a plane by the origin changes its distance by -N . FOrigin; the normals stay.
    for (std::size_t k = 0; k < 6; ++k) bm->BPDistances[k] -= Vec3DDot(bm->BPNormals[k], FOrigin);
    // The middle of a diagonal of the top rectangle is the centre of the ellipse.
    bm->ObjPoints = {Vec3DMidPoint(bm->BPoints[4], bm->BPoints[6])};
    bm->ObjParameters = {FD1, FD2, FHeight};
    if (bplanes_only) return bm;
    const double big = std::max(FD1, FD2);
    // Type 1 takes the tolerance as a share of the larger radius, type 2 as an angle turned into
    // the arc's height above its chord, otherwise as a distance.
    double t = tlr;
    if (tlr_type == 1)
        t = tlr * 0.5 * big;
    else if (tlr_type == 2)
        t = big * 0.5 * (1 - std::cos(tlr / 2));
    // The ellipse starts at its -X point, so its first quarter faces base corner 0, the second
    // corner 1 and so on.
    const auto top =
        TPG_ConicCurve::Ellipse(FOrigin + TopCenter(), FZ_Axe, Vec3FNegate(FX_Axe), FD1 / 2, FD2 / 2, false);
    const TVector3DArray e = top->CalcVertices(t, MinTessellationAngle, MaxTessellationAngle, 0);
    const int n = static_cast<int>(e.size()), k = std::max(n / 4, 1);
    bm->BMPoints = {bm->BPoints[0], bm->BPoints[1], bm->BPoints[2], bm->BPoints[3]};
    bm->BMPoints.insert(bm->BMPoints.end(), e.begin(), e.end());
    auto edge = [&](int a, int b) {
        bm->BMEdges.push_back(std::make_unique<TBMEdge>(a, b));
        return bm->BMEdges.back().get();
    };
    // The order of these three loops is what the lookups below rely on: four base edges, n ring
    // edges, then k + 1 edges from each corner. With n = 16 and k = 4, edge 2 of corner 1 is 16 +
    // 4 + 5 * 1 + 2 = 27 and leads to point 10.
    for (int i = 0; i < 4; ++i) edge(i, (i + 1) % 4);
    for (int j = 0; j < n; ++j) edge(4 + j, 4 + (j + 1) % n);
    for (int i = 0; i < 4; ++i)
        for (int m = 0; m <= k; ++m) edge(i, 4 + (i * k + m) % n);
    auto base = [&](int i) { return bm->BMEdges[static_cast<std::size_t>(i)].get(); };
    auto topE = [&](int j) { return bm->BMEdges[static_cast<std::size_t>(4 + (j % n))].get(); };
    auto lat = [&](int i, int m) { return bm->BMEdges[static_cast<std::size_t>(n + 4 + (k + 1) * i + m)].get(); };
    auto pt = [&](int j) { return bm->BMPoints[static_cast<std::size_t>(4 + (j % n))]; };
    // Adds a face whose normal is A x B and whose plane passes through point fp. The order of A
    // and B decides which way the face looks.
    auto face = [&](const std::vector<TBMEdge*>& es, const TVector3D& A, const TVector3D& B, int fp) {
        auto f = std::make_unique<TBMFace>(static_cast<int>(bm->BMFaces.size()));
        for (TBMEdge* x : es) f->AddEdge(x);
        f->N = Vec3DNormalize(Vec3DCross(A, B));
        f->FP = fp;
        f->D = -Vec3DDot(f->N, bm->BMPoints[static_cast<std::size_t>(fp)]);
        bm->BMFaces.push_back(std::move(f));
        return bm->BMFaces.back().get();
    };
    // Each corner gets k triangles to its quarter of the ring, then one flat triangle over the
    // base side to the next corner. Every side edge ends up with one face on its left and one on
    // its right. For n = 16 that makes 20 side faces and, with bottom and top, 22 faces, 40 edges
    // and 20 points.
    for (int i = 0; i < 4; ++i) {
        const TVector3D ci = bm->BMPoints[static_cast<std::size_t>(i)];
        for (int m = 0; m < k; ++m) {
            const int j = i * k + m;
            TBMFace* f = face({lat(i, m), lat(i, m + 1), topE(j)}, ci - pt(j), pt(j + 1) - pt(j), i);
            lat(i, m)->rf = f;
            topE(j)->rf = f;
            lat(i, m + 1)->lf = f;
        }
        const TVector3D cn = bm->BMPoints[static_cast<std::size_t>((i + 1) % 4)];
        const int q = (i + 1) * k;
        TBMFace* f = face({lat(i, k), base(i), lat((i + 1) % 4, 0)}, ci - pt(q), cn - pt(q), i);
        lat(i, k)->rf = f;
        base(i)->lf = f;
        lat((i + 1) % 4, 0)->lf = f;
    }
    // Base edges go in backwards because the bottom is seen from below. The vectors passed here
    // are placeholders: the normal is replaced by that of the bounding plane, and the distance has
    // to be worked out again from it.
    TBMFace* bottom = face({base(3), base(2), base(1), base(0)}, {1, 0, 0}, {0, 1, 0}, 0);
    bottom->N = bm->BPNormals[4];
    bottom->D = -Vec3DDot(bottom->N, bm->BMPoints[0]);
    for (int i = 0; i < 4; ++i) base(i)->rf = bottom;
    std::vector<TBMEdge*> ring;
    for (int j = 0; j < n; ++j) ring.push_back(topE(j));
    TBMFace* cap = face(ring, {1, 0, 0}, {0, 1, 0}, 5);  // FP: the second top point
    cap->N = bm->BPNormals[5];
    cap->D = -Vec3DDot(cap->N, bm->BMPoints[5]);
    for (TBMEdge* x : ring) x->lf = cap;
    return bm;
}

// Gives one polyface mesh in pf_mode; otherwise a grid for the sides, with a separate mesh holding
// bottom and top when solid. Fewer than three ring points give an empty list.
TAcadMeshList TPG_TransitionElement::CalcAcadMesh(bool pf_mode, double tlr, double min_da, double max_da) const {
    TAcadMeshList out;
    const TVector3D X = Vector3FTo3D(FX_Axe), Y = Vector3FTo3D(FY_Axe);
    const TVector3DArray corners = {FOrigin, FOrigin + X * FLength, (FOrigin + X * FLength + Y * FWidth),
                                    FOrigin + (Y * FWidth)};
    const auto top =
        TPG_ConicCurve::Ellipse(FOrigin + TopCenter(), FZ_Axe, Vec3FNegate(FX_Axe), FD1 / 2, FD2 / 2, true);
    const TVector3DArray e = top->CalcVertices(tlr, min_da, max_da, 0);
    const auto b = static_cast<std::intptr_t>(e.size());
    if (b < 3) return out;
    const std::intptr_t c = std::max<std::intptr_t>(b / 4, 1);
    // Indices count from 1: the corners are 1 to 4 and the ring starts at 5. With 16 ring points,
    // 21 wraps back to 5.
    auto wrap = [b](std::intptr_t t) { return 5 + (t - 5) % b; };
    if (FSolid || pf_mode) {
        auto m = std::make_unique<TPG_AcadMesh>(true);
        m->Vertices = corners;
        m->Vertices.insert(m->Vertices.end(), e.begin(), e.end());
        m->Indices = {1, 2, 3, 4};
        // The top is a fan from the first ring point, b - 2 triangles, each written as four
        // indices with the first repeated.
        for (std::intptr_t k = 0; k <= b - 3; ++k) m->Indices.insert(m->Indices.end(), {5, k + 6, k + 7, 5});
        if (pf_mode)
            for (std::intptr_t i = 1; i <= 4; ++i) {
                for (std::intptr_t k = 0; k < c; ++k) {
                    const std::intptr_t t = 5 + (i - 1) * c + k;
                    m->Indices.insert(m->Indices.end(), {i, wrap(t), wrap(t + 1), i});
                }
                // The flat triangle between two corners. The ring index is doubled to fill the
                // four places, and the last side leads back to corner 1.
                m->Indices.insert(m->Indices.end(), {i, wrap(5 + i * c), wrap(5 + i * c), i == 4 ? 1 : i + 1});
            }
        out.push_back(std::move(m));
    }
    if (!pf_mode) {
        auto g = std::make_unique<TPG_AcadMesh>(false);
        g->RowsNumber = 2;
        // A corner is repeated c + 1 times below its quarter of the ring. Between two corners the
        // ring point repeats instead, which yields the flat triangle. A last column closes the
        // grid: 16 ring points give 4 * 5 + 1 = 21 columns.
        g->ColumnsNumber = static_cast<int>(4 * (c + 1) + 1);
        TVector3DArray row0, row1;
        for (std::intptr_t i = 0; i < 4; ++i)
            for (std::intptr_t k = 0; k <= c; ++k) {
                row0.push_back(corners[static_cast<std::size_t>(i)]);
                row1.push_back(e[static_cast<std::size_t>((i * c + k) % b)]);
            }
        row0.push_back(corners[0]);
        row1.push_back(e[0]);
        g->Vertices = row0;
        g->Vertices.insert(g->Vertices.end(), row1.begin(), row1.end());
        out.push_back(std::move(g));
    }
    return out;
}

// Builds the body in units of half the top diameters and of the height, and lets the matrix
// stretch it to size. Bodies with equal ratios of base and offset to the top can thus share arrays
// whatever their height.
std::shared_ptr<TP_RenderMesh> TPG_TransitionElement::PrepareRenderMesh(TVOManager& rdm, int SLOD, double, double,
                                                                        double, bool external_store) {
    if (FInvalid) {
        if (!external_store) DropRenderMesh();
        return nullptr;
    }
    // A positive multiple of four points round the top.
    SLOD = std::max(4, (SLOD + 3) / 4 * 4);
    // Length 10 over D1 = 4 gives a = 5, since one unit along X is 2.
    const double a = 2 * FLength / FD1, b = 2 * FWidth / FD2, p = 2 * FDX / FD1, q = 2 * FDY / FD2;
    const std::string S = RenderKeyNumber(a, 4) + "_" + RenderKeyNumber(b, 4) + "_" + RenderKeyNumber(p, 4) + "_" +
                          RenderKeyNumber(q, 4) + "_";
    const std::string level = "_" + std::to_string(SLOD);
    auto mesh = AcquireRenderMesh(external_store);
    mesh->tm = MatScaleAxes(MatFrameXZ3F(FOrigin, FX_Axe, FZ_Axe), FD1 / 2, FD2 / 2, FHeight);
    // A solid has both caps on the side's base rectangle and top ring.
    mesh->closed = FSolid;
    const TVector3F corner[4] = {{0, 0, 0},
                                 {static_cast<float>(a), 0, 0},
                                 {static_cast<float>(a), static_cast<float>(b), 0},
                                 {0, static_cast<float>(b), 0}};
    // The ring's centre in the scaled units, half the base plus the offset.
    const TVector3F C{static_cast<float>(p + a / 2), static_cast<float>(q + b / 2), 1};
    const auto n = static_cast<std::uint32_t>(SLOD), s = n / 4;
    // The maker runs only when the named array isn't prepared yet. Its name therefore has to carry
    // everything the values depend on, or another shape would pick up the wrong data.
    auto floats = [&rdm](TSimpleArrayType kind, const std::string& name, const std::function<TVector3FArray()>& make) {
        ISimpleArray arr = rdm.GetSimpleArray(kind, name);
        if (!arr->Prepared()) {
            const std::vector<float> v = VectorFloats(make());
            arr->SetData(GL_FLOAT, static_cast<std::int32_t>(v.size()), v.data());
        }
        return arr;
    };
    auto indices = [&rdm](const std::string& name, const std::function<std::vector<std::uint32_t>()>& make) {
        ISimpleArray arr = rdm.GetSimpleArray(satIndices, name);
        if (!arr->Prepared()) SetIndexData(*arr, make());
        return arr;
    };
    // Turned, the ring starts at -X so that its quarters match the base corners. The top cap uses
    // the ring unturned.
    auto ring = [&](std::uint32_t j, bool turned) {
        const double th = TwoPi * j / n;
        const double c = turned ? -std::cos(th) : std::cos(th), sn = turned ? -std::sin(th) : std::sin(th);
        return TVector3F{static_cast<float>(C.x + c), static_cast<float>(C.y + sn), 1};
    };
    const ISimpleArray va = floats(satVertex, "TRELEM_" + S + "VERT" + level, [&] {
        TVector3FArray v(2 * n);
        for (std::uint32_t j = 0; j < n; ++j) {
            // Each corner is stored s times, once per ring point of its quarter, so that every
            // copy can carry the normal of its own line to the ring. With n = 24, points 6 to 11
            // are copies of corner 1.
            v[j] = corner[j / s];
            v[n + j] = ring(j, true);
        }
        return v;
    });
    const ISimpleArray na = floats(satNormal, "TRELEM_" + S + "NORM" + level, [&] {
        TVector3FArray v(2 * n);
        for (std::uint32_t j = 0; j < n; ++j) {
            const double th = TwoPi * j / n;
            // Direction of travel along the turned ring; crossed with the line up from the corner
            // it gives a normal that points outward.
            const TVector3F tan{static_cast<float>(std::sin(th)), static_cast<float>(-std::cos(th)), 0};
            const TVector3F up = Vec3FAdd(ring(j, true), Vec3FNegate(corner[j / s]));
            v[j] = v[n + j] = Vec3FNormalize(Vec3FCross(tan, up));
        }
        return v;
    });
    // Zigzags between ring and base. Within a quarter the base copies coincide, so every second
    // triangle has no area; where the corner changes, that triangle becomes the flat side. The
    // first pair is repeated at the end to close the strip.
    AddRenderPrimitive(*mesh, rmShaded, GL_TRIANGLE_STRIP, va, na, indices("TRELEM_" + S + "IND" + level, [&] {
        std::vector<std::uint32_t> idx;
        for (std::uint32_t j = 0; j < n; ++j) idx.insert(idx.end(), {n + j, j});
        idx.insert(idx.end(), {n, 0});
        return idx;
    }));
    if (FSolid && rdm.rms.Contains(rmShaded)) {
        AddRenderPrimitive(
            *mesh, rmShaded, GL_TRIANGLE_FAN,
            floats(satVertex, "TRELEM_BASE_CAP" + S + "VERT", [&] { return TVector3FArray(corner, corner + 4); }),
            floats(satNormal, "TRELEM_BASE_CAP" + S + "NORM", [] { return TVector3FArray(4, NegZAxis3F); }),
            indices("TRELEM_BASE_CAP_IND", [] {
                // Listed backwards so that the fan faces down, in line with its normals.
                return std::vector<std::uint32_t>{3, 2, 1, 0};
            }));
        AddRenderPrimitive(*mesh, rmShaded, GL_TRIANGLE_FAN,
                           floats(satVertex, "TRELEM_TOP_CAP" + S + "VERT" + std::to_string(SLOD),
                                  [&] {
                                      TVector3FArray v(n);
                                      for (std::uint32_t j = 0; j < n; ++j) v[j] = ring(j, false);
                                      return v;
                                  }),
                           floats(satNormal, "TRELEM_TOP_CAP" + S + "NORM" + std::to_string(SLOD),
                                  [&] { return TVector3FArray(n, ZAxis3F); }),
                           indices("TRELEM_TOP_CAP_IND_" + std::to_string(SLOD), [&] {
                               std::vector<std::uint32_t> idx(n);
                               for (std::uint32_t j = 0; j < n; ++j) idx[j] = j;
                               return idx;
                           }));
    }
    if (rdm.rms.Contains(rmWireframe)) {
        AddRenderPrimitive(*mesh, rmWireframe, GL_LINE_LOOP, va, nullptr, indices("TRELEM_BASE_IND" + level, [&] {
            // The first copy of each corner is enough for the outline.
            return std::vector<std::uint32_t>{0, s, 2 * s, 3 * s};
        }));
        AddRenderPrimitive(*mesh, rmWireframe, GL_LINE_LOOP, va, nullptr, indices("TRELEM_TOP_IND" + level, [&] {
            std::vector<std::uint32_t> idx(n);
            for (std::uint32_t j = 0; j < n; ++j) idx[j] = n + j;
            return idx;
        }));
        AddRenderPrimitive(*mesh, rmWireframe, GL_LINES, va, nullptr, indices("TRELEM_RULES_IND" + level, [&] {
            std::vector<std::uint32_t> idx;
            for (std::uint32_t i = 0; i < 4; ++i)
                idx.insert(idx.end(), {i * s, i * s + n, i * s, ((i + 1) * s) % n + n});
            return idx;
        }));
    }
    return mesh;
}

// Projects the faces and, for a shell one can look into, cuts and hides the edges that lie behind
// its walls. A solid, or a view square to the axis, needs no such pass because the openings don't
// show.
void TPG_TransitionElement::CalcVisibleEdges(const TVector3D& ViewDir, const TMatrix4x4D& ViewTM, double Tol) {
    if (FInvalid || Topo.Faces.empty()) return;
    const TVector3D V = SnapToAxes(ViewDir, Tol);
    const double c = Vec3DDot(V, Vector3FTo3D(FZ_Axe));
    const bool closed = FSolid || std::fabs(c) < LengthTolerance;
    for (int i = 0; i < Topo.WEdges.Count(); ++i) Topo.WEdges[i]->pe = std::make_unique<TEdge2D>();
    auto& F = Topo.Faces;
    for (auto& f : F) {
        f->IsVisible = false;
        f->CalcVisibility(V, closed, Tol);
        f->Project(ViewTM);
    }
    const std::size_t f0 = FSolid ? 2 : 0;
    for (std::size_t i = f0; i < F.size(); ++i) F[i]->SetProcessed(false);
    if (!closed) {
        // Reached only for shells, whose faces are all lofted sides, so the cast holds and the
        // index starts at 0.
        auto S = [&F](std::size_t i) { return static_cast<TPT_RegularSurface*>(F[i].get()); };
        auto cut = [&V](TPT_Edge& a, TPT_Edge& b, TPT_Face* fa, TPT_Face* fb) {
            // Neighbouring sides share their connecting line, so an edge may meet itself here and
            // is skipped.
            if (a.pe && b.pe && &a != &b) CutVisibleEdgeProjections(a, b, fa, fb, V, false);
        };
        const std::size_t n = F.size();
        for (std::size_t i = 0; i < n; ++i) {
            TPT_RegularSurface* a = S(i);
            // The rim nearer the viewer: looking up along Z that is the base, looking down the
            // top. It can't be covered by the walls and is set visible.
            TPT_WEdge* E = c > LengthTolerance ? a->V0 : a->V1;
            if (E->pe) E->pe->SetVisible();
            // Even faces are the curved corner pieces; their near rim may cross their own side
            // lines in projection, which a flat piece doesn't need tested.
            if (i % 2 == 0) {
                cut(*E, *a->U0, a, a);
                cut(*E, *a->U1, a, a);
            }
            for (std::size_t j = i + 1; j < n; ++j) {
                TPT_RegularSurface* b = S(j);
                cut(*a->V0, *b->V1, a, b);
                cut(*a->V1, *b->V0, a, b);
                cut(*E, *b->U1, a, b);
            }
            // Rim edges that no cut has divided are tested whole against the other sides.
            for (TPT_WEdge* v : {a->V0, a->V1})
                if (v->pe && !v->pe->Intersected)
                    for (std::size_t j = 0; j < n; ++j)
                        if (j != i) F[j]->HideEdge(*v, V, true);
        }
    }
    // Runs for solids and shells alike, once the cutting and hiding are complete, and resets the
    // working marks for the next view.
    for (auto& f : F) {
        f->ClearHiddenParts(true);
        f->SetProcessed(false);
        f->ResetIntersected();
        f->CopyVBParts();
    }
}

}  // namespace cvp
