/*
 * Models a box, or a frustum whose top rectangle may differ in size from the base and sit off its
 * centre. The setters store sizes and call Rebuild, which checks the frame, refreshes FY_Axe and
 * replaces the edges and faces. Corners gives eight points relative to FOrigin, and the topology,
 * face planes, bounding data and exported mesh are all derived from them. FacePlanes and GetCenter
 * read the stored FY_Axe, so a Rebuild with a valid frame has to come first. Rendering takes
 * another path: it fills vertex arrays in unit coordinates and stretches them with a scaled frame,
 * so that boxes can share the arrays.
 */
#include "engine/solids/PG_Box.h"

#include <cmath>

#include "engine/brep/HiddenLineCutting.h"
#include "engine/brep/PT_LoftedSurface.h"
#include "engine/brep/PT_PlanarFace.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/PG_Polyline.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

// An axis times a length, formed in single precision as the frame is.
TVector3D Along(const TVector3F& axis, double length) { return Vector3FTo3D(Vec3FScale(axis, length)); }

TVector3D Sum(std::initializer_list<TVector3D> parts) {
    TVector3D s;
    for (const TVector3D& p : parts) s = Vec3DAdd(s, p);
    return s;
}

TVector3D Minus(const TVector3D& a, const TVector3D& b) { return Vec3DAdd(a, Vec3DNegate(b)); }

// The volume of a frustum between rectangles l1 x w1 and l2 x w2 at distance h whose
// sides stay parallel: the integral of the section (l1 + (l2 - l1) s)(w1 + (w2 - w1) s).
double FrustumVolume(double l1, double w1, double l2, double w2, double h) {
    // Exact for a full pyramid too: a 2 x 2 base, a 0 x 0 top and height 3 give 3 / 6 * 8 = 4, a
    // third of base times height. With equal rectangles it reduces to l * w * h.
    return h / 6 * (2 * l1 * w1 + 2 * l2 * w2 + l1 * w2 + l2 * w1);
}

}  // namespace

std::unique_ptr<TPG_Box> TPG_Box::Cube(const TVector3D& origin, const TVector3F& x_axe, const TVector3F& z_axe,
                                       double Size, bool Solid) {
    return Slab(origin, x_axe, z_axe, Size, Size, Size, Solid);
}

// The callers pass x before z, while SetData takes z before x. The top gets the same sizes as the
// base and no offset, so FIsPyramid comes out false.
std::unique_ptr<TPG_Box> TPG_Box::Slab(const TVector3D& origin, const TVector3F& x_axe, const TVector3F& z_axe,
                                       double X_Size, double Y_Size, double Z_Size, bool Solid) {
    auto b = std::make_unique<TPG_Box>();
    b->SetData(origin, Vec3FNormalize(z_axe), Vec3FNormalize(x_axe), X_Size, Y_Size, X_Size, Y_Size, Z_Size, 0, 0,
               Solid, true);
    return b;
}

std::unique_ptr<TPG_Box> TPG_Box::Pyramid(const TVector3D& Origin, const TVector3F& z_axe, const TVector3F& x_axe,
                                          double pyr_height, double base_length, double base_width, double top_length,
                                          double top_width, double dx, double dy, bool is_solid) {
    auto b = std::make_unique<TPG_Box>();
    // The rebuild is held back here because SetData derives FIsPyramid from the sizes. The flag is
    // then forced to true, so that a pyramid created with equal base and top still keeps its top
    // size when the base is edited later.
    b->SetData(Origin, Vec3FNormalize(z_axe), Vec3FNormalize(x_axe), base_length, base_width, top_length, top_width,
               pyr_height, dx, dy, is_solid, false);
    b->FIsPyramid = true;
    b->Rebuild();
    return b;
}

void TPG_Box::SetData(const TVector3D& o, const TVector3F& z, const TVector3F& x, double l, double w, double tl,
                      double tw, double h, double dx, double dy, bool s, bool needRebuild) {
    FOrigin = o;
    FZ_Axe = z;
    FX_Axe = x;
    FLength = l;
    FWidth = w;
    FTopLength = tl;
    FTopWidth = tw;
    FHeight = h;
    FDX = dx;
    FDY = dy;
    FSolid = s;
    // Looks at sizes only, so a box that is merely sheared by dx or dy does not count as a
    // pyramid. IsPlain is the test that takes the offsets into account.
    FIsPyramid = std::fabs(l - tl) > LengthTolerance || std::fabs(w - tw) > LengthTolerance;
    if (needRebuild) Rebuild();
}

void TPG_Box::SetField(double& f, double v) {
    // A change below the tolerance is dropped without a rebuild, which avoids replacing all edges
    // and faces for nothing.
    if (std::fabs(f - v) < LengthTolerance) return;
    f = v;
    Rebuild();
}

void TPG_Box::SetBaseLength(double v) {
    // The sign is dropped before the comparison, so setting -5 on a box of length 5 changes
    // nothing.
    v = std::fabs(v);
    if (std::fabs(FLength - v) < LengthTolerance) return;
    FLength = v;
    // Without the pyramid flag the top follows the base, which keeps the sides upright. With it,
    // the top length stays and the slope of the sides changes.
    if (!FIsPyramid) FTopLength = v;
    Rebuild();
}

void TPG_Box::SetBaseWidth(double v) {
    if (std::fabs(FWidth - v) < LengthTolerance) return;
    FWidth = v;
    if (!FIsPyramid) FTopWidth = v;
    Rebuild();
}

// Judges the actual shape and not FIsPyramid: a pyramid with equal rectangles and no offset is
// plain, while a sheared box is not, although its flag is false.
bool TPG_Box::IsPlain() const {
    return std::fabs(FDX) < LengthTolerance && std::fabs(FDY) < LengthTolerance &&
           std::fabs(FLength - FTopLength) < LengthTolerance && std::fabs(FWidth - FTopWidth) < LengthTolerance;
}

// Points 0 to 3 run round the base from the origin corner along X first, and point i + 4 is the
// top corner that belongs to base corner i. Other methods index by this numbering. Y is formed
// afresh from the two stored axes, so the result does not depend on FY_Axe being up to date.
std::array<TVector3D, 8> TPG_Box::Corners() const {
    const TVector3F Y = Vec3FCross(FZ_Axe, FX_Axe);
    std::array<TVector3D, 8> c;
    c[0] = {};
    c[1] = Along(FX_Axe, FLength);
    c[2] = Vec3DAdd(c[1], Along(Y, FWidth));
    c[3] = Along(Y, FWidth);
    // FDX and FDY shift the centre of the top against the centre of the base. With length 10, top
    // length 4 and FDX 1, the top starts at (10 - 4) / 2 + 1 = 4 and ends at 8, so its centre is 6
    // where the base has 5.
    c[4] = Sum({Along(FX_Axe, (FLength - FTopLength) / 2 + FDX), Along(Y, (FWidth - FTopWidth) / 2 + FDY),
                Along(FZ_Axe, FHeight)});
    c[5] = Vec3DAdd(c[4], Along(FX_Axe, FTopLength));
    c[6] = Vec3DAdd(c[5], Along(Y, FTopWidth));
    c[7] = Vec3DAdd(c[4], Along(Y, FTopWidth));
    return c;
}

void TPG_Box::Validate() {
    // Written as a negated >= so that a NaN axis length, which fails every comparison, also makes
    // the box invalid. The sizes are not checked.
    FInvalid = !(Vec3FLength(FZ_Axe) >= LengthTolerance && Vec3FLength(FX_Axe) >= LengthTolerance);
}

std::unique_ptr<TP_Geometry> TPG_Box::Clone() const {
    auto b = std::make_unique<TPG_Box>();
    CopyBaseTo(*b);
    b->FLength = FLength;
    b->FWidth = FWidth;
    b->FTopLength = FTopLength;
    b->FTopWidth = FTopWidth;
    b->FDX = FDX;
    b->FDY = FDY;
    b->FHeight = FHeight;
    // Copied and not derived from the sizes again, because Pyramid can set the flag for equal
    // rectangles as well.
    b->FIsPyramid = FIsPyramid;
    b->Rebuild();
    return b;
}

// The old topology is cleared before the validity test, so an invalid box ends up with no edges or
// faces. The edges are built from Corners and are therefore relative to FOrigin. The order in
// which faces are added matters: an open box has its four sides at indices 0 to 3, and
// CalcVisibleEdges relies on that.
void TPG_Box::Rebuild() {
    Validate();
    ClearTopology();
    if (FInvalid) return;
    FY_Axe = Vec3FCross(FZ_Axe, FX_Axe);
    const auto c = Corners();
    TP_LinearGeometry* B = AddEdge(TPG_Polyline::Polygon({c[0], c[1], c[2], c[3]}, FSolid));
    TP_LinearGeometry* T = AddEdge(TPG_Polyline::Polygon({c[4], c[5], c[6], c[7]}, FSolid));
    // The winged edges on the segments of the base and the top, by segment.
    std::array<TPT_WEdge*, 4> base{}, top{}, side{};
    // Sorts by segment number and not by position in the loop, so that base[i] and top[i] refer to
    // matching sides whatever order each loop runs in.
    auto bySegment = [](const TPT_PlanarFace& f, std::array<TPT_WEdge*, 4>& out) {
        for (TPT_WEdge* e : f.Loops.at(0))
            if (e->SegInd >= 0 && e->SegInd < 4) out[static_cast<std::size_t>(e->SegInd)] = e;
    };
    if (FSolid) {
        auto bottom = std::make_unique<TPT_PlanarFace>(B, true, Topo.WEdges);
        auto cap = std::make_unique<TPT_PlanarFace>(T, false, Topo.WEdges);
        bottom->Outward = cap->Outward = true;
        bySegment(*bottom, base);
        bySegment(*cap, top);
        AddFace(std::move(bottom));
        AddFace(std::move(cap));
    } else {
        // An open box has no cap faces to take winged edges from, so they are created directly,
        // filling the same arrays by segment.
        for (int i = 3; i >= 0; --i) base[static_cast<std::size_t>(i)] = Topo.WEdges.NewWEdge(B, i);
        for (int i = 0; i < 4; ++i) top[static_cast<std::size_t>(i)] = Topo.WEdges.NewWEdge(T, i);
    }
    for (std::size_t i = 0; i < 4; ++i)
        side[i] = Topo.WEdges.NewWEdge(AddEdge(std::make_unique<TPG_Line>(c[i], c[i + 4])), 0);
    for (std::size_t i = 0; i < 4; ++i) {
        auto f = std::make_unique<TPT_LoftedSurface>(base[i], top[i], side[i], side[(i + 1) % 4]);
        // Holds for slanted sides too: the base and top segments of a side run along the same
        // axis, so its four corners lie in one plane.
        f->IsPlanar = true;
        AddFace(std::move(f));
    }
    SetOwner(Owner());
}

// The midpoint between the base centre and the top centre, not the centre of mass of a tapered
// shape. With length 10 and FDX 2 the centres lie at 5 and 7, and (10 + 2) / 2 gives 6.
TVector3D TPG_Box::GetCenter() const {
    return Sum(
        {FOrigin, Along(FX_Axe, (FLength + FDX) / 2), Along(FY_Axe, (FWidth + FDY) / 2), Along(FZ_Axe, FHeight / 2)});
}

double TPG_Box::GetArea(bool only_lateral) const {
    if (FInvalid) return 0;
    // The closed formula needs upright sides, so offsets and tapers go to the base class. A 2 x 3
    // x 4 box has 40 of lateral area, and 52 when it is solid and the caps are asked for.
    if (std::fabs(FDX) < LengthTolerance && std::fabs(FDY) < LengthTolerance && !FIsPyramid) {
        const double lateral = 2 * (FLength + FWidth) * FHeight;
        return !FSolid || only_lateral ? lateral : lateral + 2 * FLength * FWidth;
    }
    return TP_3DGeometry::GetArea(only_lateral);
}

// Gives outward planes N * q + d = 0 for points q relative to FOrigin, in the order -X, +X, -Y,
// +Y, -Z, +Z. Callers depend on this order: the first four are the sides, the last two the caps.
void TPG_Box::FacePlanes(std::array<TVector3D, 6>& N, std::array<double, 6>& d) const {
    const auto c = Corners();
    const TVector3D X = Vec3DNormalize(Vector3FTo3D(FX_Axe)), Y = Vec3DNormalize(Vector3FTo3D(FY_Axe)),
                    Z = Vec3DNormalize(Vector3FTo3D(FZ_Axe));
    if (IsPlain()) {
        N = {Vec3DNegate(X), X, Vec3DNegate(Y), Y, Vec3DNegate(Z), Z};
    } else {
        // Each side normal is the cross product of a slanted corner edge and the horizontal axis
        // lying in that side, with the factors ordered so that the result points outwards.
        N = {Vec3DNormalize(Vec3DCross(Minus(c[4], c[0]), Y)),
             Vec3DNormalize(Vec3DCross(Y, Minus(c[5], c[1]))),
             Vec3DNormalize(Vec3DCross(X, Minus(c[4], c[0]))),
             Vec3DNormalize(Vec3DCross(Minus(c[7], c[3]), X)),
             Vec3DNegate(Z),
             Z};
    }
    // The even planes pass through corner 0, which is the local origin, so their distance is 0.
    // The odd ones all meet in corner 6, the far top corner.
    for (std::size_t k = 0; k < 6; ++k) d[k] = k % 2 == 0 ? 0 : -Vec3DDot(N[k], c[6]);
}

// Zero thickness gives the full volume. Otherwise the result is the difference between the box and
// the box with its walls moved by t, ordered to be positive either way: a cube of 10 gives 1728 -
// 1000 = 728 for t = 1 and 1000 - 512 = 488 for t = -1. With only_lateral the caps stay in place.
double TPG_Box::CalcVolume(double shell_thickness, bool only_lateral) const {
    if (FInvalid) return 0;
    const double t = shell_thickness;
    double V, A;
    if (!FIsPyramid) {
        V = FLength * FWidth * FHeight;
        if (std::fabs(t) < LengthTolerance) return V;
        A = (FLength + 2 * t) * (FWidth + 2 * t) * (only_lateral ? FHeight : FHeight + 2 * t);
    } else {
        // The offsets play no part, since sliding the sections sideways does not change the
        // volume.
        V = FrustumVolume(FLength, FWidth, FTopLength, FTopWidth, FHeight);
        if (std::fabs(t) < LengthTolerance) return V;
        std::array<TVector3D, 6> N;
        std::array<double, 6> d;
        FacePlanes(N, d);
        // Lowering d moves a plane outwards along its normal by t, or inwards when t is negative.
        // Planes 4 and 5 are the caps and stay put for a lateral shell.
        for (std::size_t k = 0; k < (only_lateral ? 4u : 6u); ++k) d[k] -= t;
        // A corner line of two side planes cut with the base and the top plane.
        auto corner = [&](std::size_t a, std::size_t b, std::size_t cap) {
            TVector3D dir, p, i;
            IntersectPlanes(N[a], N[b], d[a], d[b], dir, p);
            IntersectLinePlaneND(dir, p, N[cap], d[cap], i);
            return i;
        };
        // The digits name the X and Y side and the letter the cap. Three corners per rectangle are
        // enough, as its length and width are both measured from corner 00.
        const TVector3D c00b = corner(0, 2, 4), c00t = corner(0, 2, 5), c10b = corner(1, 2, 4), c10t = corner(1, 2, 5),
                        c01b = corner(0, 3, 4), c01t = corner(0, 3, 5);
        // The offset caps lie t further out along the box's own axis.
        const double h = only_lateral ? FHeight : FHeight + 2 * t;
        A = FrustumVolume(Vec3DDistance(c00b, c10b), Vec3DDistance(c00b, c01b), Vec3DDistance(c00t, c10t),
                          Vec3DDistance(c00t, c01t), h);
    }
    return t < 0 ? V - A : A - V;
}

bool TPG_Box::IsPointInside(const TVector3D& p) {
    if (FInvalid) return false;
    // The face planes are relative to FOrigin, so the point has to be brought into the same terms
    // before the test.
    const TVector3D q = Minus(ToSolidPoint(p), FOrigin);
    std::array<TVector3D, 6> N;
    std::array<double, 6> d;
    FacePlanes(N, d);
    // An open box is tested against its four sides only, so height does not limit it. A point on a
    // face, or within PointTolerance of it, counts as outside.
    for (std::size_t k = 0; k < (FSolid ? 6u : 4u); ++k)
        if (Vec3DDot(N[k], q) + d[k] > -PointTolerance) return false;
    return true;
}

void TPG_Box::ScaleUniform(double value, const TVector3D& point) {
    TP_3DGeometry::ScaleUniform(value, point);
    for (double* f : {&FLength, &FWidth, &FTopLength, &FTopWidth, &FDX, &FDY, &FHeight}) *f *= value;
}

void TPG_Box::Mirror(const TVector3D& point, const TVector3D& direction) {
    FOrigin = MatTransformPoint(MatMirror(point, direction), FOrigin);
    // The axes are directions, so they are reflected by a mirror through zero; the position of the
    // plane matters only for the origin.
    const TMatrix4x4D M0 = MatMirror(ZeroVector3D, direction);
    FX_Axe = MatTransformVector3F(M0, FX_Axe);
    FZ_Axe = MatTransformVector3F(M0, FZ_Axe);
    // A reflection reverses handedness, so this cross product points opposite to the reflected old
    // Y axis. The next two steps make up for it: FDY changes sign, and the origin moves by the
    // width to the image of corner 3, from where the box again extends along positive Y. The shift
    // needs the new FY_Axe, so the order matters.
    FY_Axe = Vec3FCross(FZ_Axe, FX_Axe);
    FDY = -FDY;
    FOrigin = Minus(FOrigin, Along(FY_Axe, FWidth));
    Rebuild();
}

std::unique_ptr<TBoundingObject> TPG_Box::GetBoundingObject() const {
    auto bo = std::make_unique<TBoundingObject>(false);
    bo->SetOrigin(FOrigin);
    if (FInvalid) return bo;
    const auto c = Corners();
    // The points and distances stay relative to the origin set above, unlike those in
    // GetBoundingMesh.
    bo->Points.assign(c.begin(), c.end());
    std::array<TVector3D, 6> N;
    std::array<double, 6> d;
    FacePlanes(N, d);
    bo->Normals.assign(N.begin(), N.end());
    bo->Distances.assign(d.begin(), d.end());
    return bo;
}

std::unique_ptr<TBoundingMeshObject> TPG_Box::GetBoundingMesh(int, double, bool bplanes_only) const {
    auto bm = std::make_unique<TBoundingMeshObject>();
    if (FInvalid) return bm;
    bm->BOType = boBox;
    for (const TVector3D& c : Corners()) bm->BPoints.push_back(Vec3DAdd(c, FOrigin));
    std::array<TVector3D, 6> N;
    std::array<double, 6> d;
    FacePlanes(N, d);
    bm->BPNormals.assign(N.begin(), N.end());
    // The distances from FacePlanes hold only relative to FOrigin, while the points here include
    // it. They are therefore worked out again from a point on each plane: the origin for even
    // planes, corner 6 for odd ones.
    for (std::size_t k = 0; k < 6; ++k)
        bm->BPDistances.push_back(-Vec3DDot(N[k], k % 2 == 0 ? FOrigin : bm->BPoints[6]));
    if (bplanes_only) return bm;
    bm->BMPoints = bm->BPoints;
    bm->contours_count = {4};
    bm->CreateFaces(4, 2, false, true);
    for (auto& e : bm->BMEdges) e->real = true;
    return bm;
}

TAcadMeshList TPG_Box::CalcAcadMesh(bool, double, double, double) const {
    TAcadMeshList out;
    if (FInvalid) return out;
    auto m = std::make_unique<TPG_AcadMesh>(true);
    for (const TVector3D& p : Corners()) m->Vertices.push_back(Vec3DAdd(p, FOrigin));
    if (FSolid) m->Indices = {1, 2, 3, 4, 5, 6, 7, 8};
    // Indices count from 1, four to a face. Side 0 is 1, 2, 6, 5, and side 3 wraps round to 4, 1,
    // 5, 8. The two caps are present only for a solid box.
    for (int i = 0; i < 4; ++i) m->Indices.insert(m->Indices.end(), {i + 1, (i + 1) % 4 + 1, (i + 1) % 4 + 5, i + 5});
    out.push_back(std::move(m));
    return out;
}

void TPG_Box::CalcVisibleEdges(const TVector3D& ViewDir, const TMatrix4x4D& ViewTM, double Tol) {
    if (FInvalid) return;
    const TVector3D d = SnapToAxes(ViewDir, Tol);
    // An open box viewed at right angles to its Z axis shows neither opening, so it can be treated
    // like a closed one.
    const bool closed = FSolid || std::fabs(Vec3DDot(d, Vector3FTo3D(FZ_Axe))) < PointTolerance;
    for (auto& f : Topo.Faces) {
        f->CalcVisibility(d, closed, Tol);
        f->Project(ViewTM);
    }
    for (auto& f : Topo.Faces) f->SetProcessed(false);
    if (closed) return;
    // An open box: the rims of each side against those of the neighbours, and hidden
    // behind the other sides when nothing cut them.
    std::array<TPT_RegularSurface*, 4> s{};
    // The cast relies on Rebuild having added no caps for an open box; a solid one has already
    // returned above.
    for (std::size_t i = 0; i < 4; ++i) s[i] = static_cast<TPT_RegularSurface*>(Topo.Faces[i].get());
    for (std::size_t i = 0; i < 4; ++i) {
        // The next, opposite and previous side in ring order.
        TPT_RegularSurface *f = s[i], *n = s[(i + 1) % 4], *o = s[(i + 2) % 4], *p = s[(i + 3) % 4];
        for (bool upper : {false, true}) {
            TPT_WEdge* e = upper ? f->V1 : f->V0;
            TPT_WEdge* nRim = upper ? n->V0 : n->V1;
            TPT_WEdge* pRim = upper ? p->V0 : p->V1;
            CutVisibleEdgeProjections(*e, *nRim, f, n, d, false);
            CutVisibleEdgeProjections(*e, *n->U1, f, n, d, false);
            CutVisibleEdgeProjections(*e, *pRim, f, p, d, false);
            CutVisibleEdgeProjections(*e, *p->U0, f, p, d, false);
            if (e->pe && !e->pe->Intersected)
                for (TPT_RegularSurface* h : {n, o, p}) h->HideEdge(*e, d, false);
        }
    }
    // Done in a separate pass because the edges of each side also serve as cutters for its
    // neighbours; all comparisons have to be finished first.
    for (TPT_RegularSurface* f : s) {
        f->ClearHiddenParts(true);
        f->ResetIntersected();
        f->CopyVBParts();
    }
}

std::shared_ptr<TP_RenderMesh> TPG_Box::PrepareRenderMesh(TVOManager& rdm, int, double, double, double,
                                                          bool external_store) {
    const bool plain = IsPlain();
    // A shape that is not plain has its top coordinates divided by length and width below, so
    // neither may be zero. A plain box needs no division and passes.
    if (FInvalid || (!plain && (std::fabs(FLength) < LengthTolerance || std::fabs(FWidth) < LengthTolerance))) {
        if (!external_store) DropRenderMesh();
        return nullptr;
    }
    auto mesh = AcquireRenderMesh(external_store);
    mesh->tm = ScaledFrame(FLength, FWidth, FHeight);
    mesh->closed = FSolid;
    const double L = FLength, W = FWidth, TL = FTopLength, TW = FTopWidth;
    std::array<TVector3F, 8> C = {TVector3F{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                  {0, 0, 1},          {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // Normals by side in corner order, starting with -Y, which differs from the order in
    // FacePlanes.
    std::array<TVector3F, 4> S = {TVector3F{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
    std::string K;
    if (!plain) {
        // The top is expressed in fractions of the base, because the frame multiplies by the base
        // sizes again. Length 10, top length 4 and FDX 1 give 0.4 and 0.8, matching 4 and 8 in
        // Corners.
        const auto x0 = static_cast<float>(((L - TL) / 2 + FDX) / L), x1 = static_cast<float>(((L + TL) / 2 + FDX) / L);
        const auto y0 = static_cast<float>(((W - TW) / 2 + FDY) / W), y1 = static_cast<float>(((W + TW) / 2 + FDY) / W);
        C[4] = {x0, y0, 1};
        C[5] = {x1, y0, 1};
        C[6] = {x1, y1, 1};
        C[7] = {x0, y1, 1};
        for (std::size_t i = 0; i < 4; ++i) {
            const TVector3F a = Vec3FAdd(C[(i + 1) % 4], Vec3FNegate(C[i]));
            const TVector3F b = Vec3FAdd(C[i + 4], Vec3FNegate(C[i]));
            S[i] = Vec3FNormalize(Vec3FCross(a, b));
        }
        // The ratios identify the shape in the array names, so frustums of equal proportions share
        // data. Height is absent because the frame alone applies it. Whatever else comes to
        // influence the vertices must go into this key.
        K = "_LR" + RenderKeyNumber(TL / L, 8) + "_WR" + RenderKeyNumber(TW / W, 8) + "_DX" +
            RenderKeyNumber(FDX / L, 8) + "_DY" + RenderKeyNumber(FDY / W, 8);
    }
    const bool shaded = rdm.rms.Contains(rmShaded), wire = rdm.rms.Contains(rmWireframe);
    auto add = [&mesh](TRenderMode mode, GLenum pm, const ISimpleArray& v, const ISimpleArray& n,
                       const ISimpleArray& ix) {
        auto p = std::make_unique<TP_RenderPrimitive>(mode, pm);
        p->va = v;
        p->na = n;
        p->ia = ix;
        mesh->rpa.push_back(std::move(p));
    };
    auto floats = [](auto begin, auto end) {
        std::vector<float> v;
        for (auto it = begin; it != end; ++it) v.insert(v.end(), {it->x, it->y, it->z});
        return v;
    };
    auto fill = [](const ISimpleArray& a, const std::vector<float>& v) {
        // An array that is already prepared is left as it is, so the name must fully determine the
        // contents.
        if (!a->Prepared()) a->SetData(GL_FLOAT, static_cast<std::int32_t>(v.size()), v.data());
    };
    auto indices = [&rdm](const std::string& name, const std::vector<std::uint32_t>& idx) {
        ISimpleArray a = rdm.GetSimpleArray(satIndices, name);
        if (!a->Prepared()) SetIndexData(*a, idx);
        return a;
    };
    if (shaded) {
        ISimpleArray va = rdm.GetSimpleArray(satVertex, "SLAB_VERT" + K);
        ISimpleArray na = rdm.GetSimpleArray(satNormal, "SLAB_NORM" + K);
        std::vector<TVector3F> v, n;
        for (std::size_t i = 0; i < 4; ++i) {
            // Each side has its own four vertices, as corners shared between sides could not carry
            // two flat normals. The next side begins with the two points the last one ended with,
            // so the joining triangles have no area and one strip covers all four sides.
            v.insert(v.end(), {C[4 + i], C[i], C[4 + (i + 1) % 4], C[(i + 1) % 4]});
            n.insert(n.end(), 4, S[i]);
        }
        fill(va, floats(v.begin(), v.end()));
        fill(na, floats(n.begin(), n.end()));
        add(rmShaded, GL_TRIANGLE_STRIP, va, na, nullptr);
    }
    ISimpleArray bottomInd, topInd;
    if ((FSolid && shaded) || wire) {
        // The base runs in reverse so that its winding faces down, while the top faces up. The
        // same indices serve as fans for the caps and as loops for the wireframe, and being the
        // same for every shape they need no key suffix.
        bottomInd = indices("QUAD_BOTTOM_IND", {0, 3, 2, 1});
        topInd = indices("QUAD_TOP_IND", {4, 5, 6, 7});
    }
    ISimpleArray caps;
    if ((FSolid && shaded) || wire) {
        caps = rdm.GetSimpleArray(satVertex, "SLAB_CAPS_VERT" + K);
        fill(caps, floats(C.begin(), C.end()));
    }
    if (FSolid && shaded) {
        // The caps stay perpendicular to Z whatever the taper, so one normal array without the key
        // suffix serves all shapes.
        ISimpleArray cn = rdm.GetSimpleArray(satNormal, "SLAB_CAPS_NORM");
        std::vector<float> n;
        for (int i = 0; i < 8; ++i) n.insert(n.end(), {0.0f, 0.0f, i < 4 ? -1.0f : 1.0f});
        fill(cn, n);
        add(rmShaded, GL_TRIANGLE_FAN, caps, cn, bottomInd);
        add(rmShaded, GL_TRIANGLE_FAN, caps, cn, topInd);
    }
    if (wire) {
        add(rmWireframe, GL_LINE_LOOP, caps, nullptr, bottomInd);
        add(rmWireframe, GL_LINE_LOOP, caps, nullptr, topInd);
        add(rmWireframe, GL_LINES, caps, nullptr, indices("SLAB_RULES_IND", {0, 4, 1, 5, 2, 6, 3, 7}));
    }
    return mesh;
}

void TPG_Box::Draw(bool Wireframe, bool FillMode, bool Construction, double tlr, bool DynLOD) const {
    if (FInvalid) return;
    TP_3DGeometry::Draw(Wireframe, FillMode, Construction, tlr, DynLOD);
}

}  // namespace cvp
