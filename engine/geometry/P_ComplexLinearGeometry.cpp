/*
 * Joins curves end to end into contours and handles them as one geometry, either an open chain or
 * a closed region whose inner contours count as holes in the inside test. Contours hold plain
 * pointers; just the curves handed to Adopt belong to this object. The fill consists of raw
 * addresses into the curves' own vertex lists and into the crossing vertices in FISPoints, so
 * moving points in place keeps it usable, while resizing a list calls for Retessellate. Transforms
 * move curves and crossing vertices alike; FDistance, defined by dot(FNormal, P) + FDistance = 0,
 * is renewed after both.
 */
#include "engine/geometry/P_ComplexLinearGeometry.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/BoundingObject.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_Polyline.h"
#include "engine/geometry/Tessellation.h"
#include "platform/gl/GLApi.h"

namespace cvp {
namespace {

TVector3D To3D(const TVector3F& V) { return {V.x, V.y, V.z}; }
TVector3F To3F(const TVector3D& V) {
    return {static_cast<float>(V.x), static_cast<float>(V.y), static_cast<float>(V.z)};
}
TVector3D Diff(const TVector3D& A, const TVector3D& B) { return {A.x - B.x, A.y - B.y, A.z - B.z}; }

bool OnPlane(const TVector3F& N, const TVector3D& P, double D, double tol) {
    double dist = 0;
    return PointOnPlaneTol(To3D(N), P, D, dist, tol);
}

// The plane search along the curves of a contour: a planar curve gives its plane, two
// non-parallel consecutive edges of another give theirs. check(N, D) tells a later plane or
// vertex matches. Answers false on a mismatch.
struct PlaneSearch {
    // Callers fill this struct by position, so the field order matters. Starting with found set
    // and N and D given turns the search into a pure check against that plane.
    bool found = false;
    TVector3F N;
    double D = 0;
    double planeTol, pointTol;
    TVector3D prev{};  // the last edge of the straight pieces walked so far

    // The state carries over from curve to curve, so two straight lines that each have no plane of
    // their own can define one together.
    bool Curve(const TP_LinearGeometry& g) {
        if (g.Planar()) {
            double d;
            TVector3F n;
            g.GetPlane(d, n);
            if (found) return Vec3FEqualAbsTol(N, n, D, d, planeTol);
            found = true, N = n, D = d;
            return true;
        }
        const TVertexList& V = g.Vertices();
        // Written as j + 1 < size so that an empty list gives no pass; size - 1 would wrap around.
        for (std::size_t j = 0; j + 1 < V.size(); ++j) {
            if (found) {
                if (!OnPlane(N, V[j + 1], D, pointTol)) return false;
                continue;
            }
            const TVector3D e = Diff(V[j + 1], V[j]);
            // prev starts as zero, so the first edge gives a zero product and is merely
            // remembered. Edges (1,0,0) and then (0,2,0) give (0,0,2), hence N = (0,0,1) and D =
            // -z of the shared vertex.
            const TVector3D c = Vec3DCross(prev, e);
            if (Vec3DLength(c) > LengthTolerance) {
                const TVector3D n = Vec3DNormalize(c);
                found = true, N = To3F(n), D = -Vec3DDot(n, V[j]);
            } else {
                prev = e;
            }
        }
        return true;
    }
};

}  // namespace

TP_ComplexLinearGeometry::TP_ComplexLinearGeometry() { Validate(); }

TP_ComplexLinearGeometry::~TP_ComplexLinearGeometry() = default;

std::unique_ptr<TP_ComplexLinearGeometry> TP_ComplexLinearGeometry::Chain() {
    auto g = std::make_unique<TP_ComplexLinearGeometry>();
    g->FClosed = false;
    return g;
}

std::unique_ptr<TP_ComplexLinearGeometry> TP_ComplexLinearGeometry::Region() {
    auto g = std::make_unique<TP_ComplexLinearGeometry>();
    g->FPlanar = true;
    g->FClosed = true;
    return g;
}

std::unique_ptr<TP_Geometry> TP_ComplexLinearGeometry::NewInstance() const {
    return std::make_unique<TP_ComplexLinearGeometry>();
}

// Each curve is held by its own unique_ptr, so the returned pointer stays good when FOwned grows.
TP_LinearGeometry* TP_ComplexLinearGeometry::Adopt(std::unique_ptr<TP_LinearGeometry> curve) {
    FOwned.push_back(std::move(curve));
    return FOwned.back().get();
}

// Adds a contour after checking it; a refusal comes before any change to the contour or this
// geometry. The curves are not adopted, so they must outlive their use here. CheckElems demands
// that each curve starts where the one before it ends and also tightens the plane comparison.
bool TP_ComplexLinearGeometry::AddContour(TContour contour, bool CheckElems) {
    if (contour.empty()) return false;
    PlaneSearch plane{false, {}, 0, CheckElems ? PointTolerance : LooseTolerance, PointTolerance};
    // Later contours must lie in the plane already stored, so the search starts with it as found.
    if (!FContours.empty()) plane.found = true, plane.N = FNormal, plane.D = FDistance;
    // Starting from the last curve's end makes the first pass of the loop test that the contour
    // closes.
    TVector3D end = contour.back()->GetEndPoint();
    for (TP_LinearGeometry* g : contour) {
        if (CheckElems && !Vec3DEqualTol(g->GetStartPoint(), end, PointTolerance)) return false;
        if (!plane.Curve(*g)) return false;
        end = g->GetEndPoint();
    }
    // A contour whose edges are all parallel spans no plane and is refused, unless an earlier
    // contour supplied one.
    if (!plane.found) return false;
    if (FContours.empty()) {
        // The normal comes from all the vertices in walking order rather than from the search,
        // which would give the direction of just one pair of edges.
        TVector3DArray all;
        for (TP_LinearGeometry* g : contour) all.insert(all.end(), g->Vertices().begin(), g->Vertices().end());
        bool linear, planar, self;
        FNormal = PolygonNormal3F(all, linear, planar, self);
        FDistance = -Vec3DDot(To3D(FNormal), contour.front()->GetStartPoint());
    } else {
        // Turns an inner contour round. Both steps are needed to keep it joined: PQ, QR, RP
        // reversed as a list is RP, QR, PQ, and inverting each curve gives PR, RQ, QP. The
        // caller's curve objects themselves are changed.
        std::reverse(contour.begin(), contour.end());
        for (TP_LinearGeometry* g : contour) g->Inverse();
    }
    FContours.push_back(std::move(contour));
    if (!FClosed) Rebuild();
    FInvalid = false;
    if (FFilled) Tessellate();
    return true;
}

// Extends the last contour, creating it if there is none. Unlike AddContour it tests neither
// joints nor plane and does not renew the fill.
void TP_ComplexLinearGeometry::AddGeometry(TP_LinearGeometry* element) {
    if (FContours.empty()) FContours.emplace_back();
    FContours.back().push_back(element);
    FInvalid = false;
}

// Takes the contour as it stands, without checking it or turning it round.
void TP_ComplexLinearGeometry::AppendContour(TContour contour) {
    FContours.push_back(std::move(contour));
    FInvalid = false;
}

// Extends the first contour of an open chain. The new curve must start at the current end within
// LooseTolerance; otherwise nothing changes and the answer is false. The curve is not adopted.
bool TP_ComplexLinearGeometry::AddElement(TP_LinearGeometry* element) {
    if (FClosed) return false;
    if (FContours.empty()) {
        FContours.push_back({element});
    } else {
        TContour& c = FContours.front();
        if (!c.empty() && !Vec3DEqualTol(element->GetStartPoint(), c.back()->GetEndPoint(), LooseTolerance))
            return false;
        c.push_back(element);
    }
    FInvalid = false;
    return true;
}

// Adopts the curves and skips null entries; a contour is appended even when no curve remains.
void TP_ComplexLinearGeometry::AppendOwnedContour(std::vector<std::unique_ptr<TP_LinearGeometry>> curves) {
    TContour c;
    for (auto& g : curves)
        if (g) c.push_back(Adopt(std::move(g)));
    FContours.push_back(std::move(c));
    FInvalid = false;
}

// Empties the contour list alone. Adopted curves stay in FOwned, so pointers to them remain good.
void TP_ComplexLinearGeometry::Clear() { FContours.clear(); }

// Stores the plane as given, without comparing it with the curves; the fill is made at once only
// when both fill and needRebuild are set.
void TP_ComplexLinearGeometry::SetData(const TVector3F& normal, double dist, bool cl, bool fill, bool needRebuild) {
    FNormal = normal;
    FDistance = dist;
    FClosed = cl;
    FFilled = fill;
    if (needRebuild && fill) Tessellate();
}

// Neighbours wrap round in a closed geometry, so a closed contour of one curve gives that curve
// itself. The ends of an open chain, and a curve found in no contour, give null.
TP_Geometry* TP_ComplexLinearGeometry::GetElementNeighbour(const TP_Geometry* elem, bool previous) const {
    for (const TContour& c : FContours) {
        const auto it = std::find(c.begin(), c.end(), elem);
        if (it == c.end()) continue;
        const std::size_t j = static_cast<std::size_t>(it - c.begin()), n = c.size();
        if (previous) {
            if (j > 0) return c[j - 1];
            return FClosed ? c[n - 1] : nullptr;
        }
        if (j + 1 < n) return c[j + 1];
        return FClosed ? c[0] : nullptr;
    }
    return nullptr;
}

// Leaves cont_ind untouched when elem is in no contour. Unlike GetElementNeighbour, a closed
// contour of one curve gives no neighbours; with two curves, pe and ne are both the other one.
void TP_ComplexLinearGeometry::GetJoinedElements(const TP_LinearGeometry* elem, TP_LinearGeometry*& pe,
                                                 TP_LinearGeometry*& ne, int& cont_ind) const {
    pe = ne = nullptr;
    for (std::size_t i = 0; i < FContours.size(); ++i) {
        const TContour& c = FContours[i];
        const auto it = std::find(c.begin(), c.end(), elem);
        if (it == c.end()) continue;
        cont_ind = static_cast<int>(i);
        const std::size_t j = static_cast<std::size_t>(it - c.begin()), n = c.size();
        if (FClosed) {
            if (n < 2) return;
            ne = c[(j + 1) % n];
            pe = c[j == 0 ? n - 1 : j - 1];
        } else {
            if (j + 1 < n) ne = c[j + 1];
            if (j > 0) pe = c[j - 1];
        }
        return;
    }
}

// Gives one outline per contour with each joint listed once. For a square of four lines the curves
// give 2 + 1 + 1 + 1 = 5 points, and dropping the last, which repeats the first, leaves 4.
TVector3DArray2 TP_ComplexLinearGeometry::CalcContourVertices(double tlr, double min_da, double max_da, int sc) const {
    TVector3DArray2 res;
    for (const TContour& c : FContours) {
        TVector3DArray pts;
        for (std::size_t k = 0; k < c.size(); ++k) {
            const TVector3DArray v = c[k]->CalcVertices(tlr, min_da, max_da, sc);
            // The first point of a later curve repeats the end of the one before it; the empty
            // test keeps begin() + 1 from passing the end.
            pts.insert(pts.end(), v.begin() + (k == 0 || v.empty() ? 0 : 1), v.end());
        }
        if (FClosed && c.size() > 1 && !pts.empty()) pts.pop_back();
        res.push_back(std::move(pts));
    }
    return res;
}

// Builds the fill from the curves' current vertices. It is const so that Draw can renew the fill
// when the level of detail changes.
void TP_ComplexLinearGeometry::Retessellate() const {
    // The callback is shared by all users of the tessellator and captures this, so it is set for
    // this run and reset at the end. It takes ownership of each crossing vertex, which must live
    // as long as the addresses in FAddresses.
    OnTessCombine() = [this](std::unique_ptr<TVector3D> v) { FISPoints.push_back(std::move(v)); };
    FISPoints.clear();
    SetTessellationMode(false);
    TessBeginPolygon();
    for (const TContour& c : FContours) {
        TessBeginContour();
        for (const TP_LinearGeometry* g : c) {
            const TVertexList& V = g->Vertices();
            const int n = static_cast<int>(V.size());
            if (n == 0) continue;
            const int step = std::max(1, g->VStep());
            // The vertex's own address goes along as its data and comes back in FAddresses. VStep
            // thins the points, but the last one is always sent: 10 vertices with step 4 give
            // indices 0, 4, 8 and then 9.
            for (int i = 0; i < n - 1; i += step) TessVertex(V[i], &V[i]);
            TessVertex(V[n - 1], &V[n - 1]);
            if (g->Closed()) TessVertex(V[0], &V[0]);
        }
        TessEndContour();
    }
    TessEndPolygon();
    FModes.clear();
    FAddresses.clear();
    GetTessellationResult(FModes, FAddresses);
    OnTessCombine() = nullptr;
}

void TP_ComplexLinearGeometry::Tessellate() { Retessellate(); }

// The copy owns all its curves, including those this object merely refers to.
std::unique_ptr<TP_Geometry> TP_ComplexLinearGeometry::Clone() const {
    auto g = std::make_unique<TP_ComplexLinearGeometry>();
    g->FInvalid = FInvalid;
    g->FNormal = FNormal;
    g->FDistance = FDistance;
    g->FClosed = FClosed;
    g->FFilled = FFilled;
    g->FPlanar = FPlanar;
    g->FSelfIntersect = FSelfIntersect;
    for (const TContour& c : FContours) {
        TContour copy;
        for (const TP_LinearGeometry* curve : c) {
            std::unique_ptr<TP_Geometry> cl = curve->Clone();
            auto* lin = dynamic_cast<TP_LinearGeometry*>(cl.get());
            if (!lin) continue;
            // Released only after the cast has succeeded; a curve of another kind is still held by
            // cl and deleted on continue.
            cl.release();
            copy.push_back(g->Adopt(std::unique_ptr<TP_LinearGeometry>(lin)));
        }
        g->FContours.push_back(std::move(copy));
    }
    // The fill cannot be copied, because its addresses point into the source's vertices.
    if (FFilled) g->Tessellate();
    return g;
}

// The first flag keeps the initial zero box out of the union, which would otherwise stretch the
// range to the origin. Without curves the zero box is the answer.
TRange3D TP_ComplexLinearGeometry::GetRange() const {
    TRange3D r{};
    bool first = true;
    ForEachCurve([&](const TP_LinearGeometry& g) {
        r = first ? g.GetRange() : Range3DUnion(r, g.GetRange());
        first = false;
    });
    return r;
}

TRange3D TP_ComplexLinearGeometry::CalcRealRange(const TMatrix4x4D& tm) const {
    TRange3D r{};
    bool first = true;
    ForEachCurve([&](const TP_LinearGeometry& g) {
        r = first ? g.CalcRealRange(tm) : Range3DUnion(r, g.CalcRealRange(tm));
        first = false;
    });
    return r;
}

double TP_ComplexLinearGeometry::GetArea(bool) const {
    if (FInvalid) return 0;
    // An existing fill is measured directly, with the curves at the detail it was last built for.
    if (!FModes.empty()) return TessellationArea(FModes, FAddresses);
    // Not filled: the outlines (curved pieces finely sampled) triangulated on demand.
    const TVector3DArray2 outlines =
        CalcContourVertices(AreaChordTolerance, MinTessellationAngle / 8, MaxTessellationAngle, 0);
    // Joined in the same order as the outlines, because the face indices count through all of them
    // from 1.
    TVector3DArray all;
    for (const TVector3DArray& o : outlines) all.insert(all.end(), o.begin(), o.end());
    TNativeIntArray faces;
    TessellateContours(faces, outlines);
    double area = 0;
    // Each face takes four entries, of which the first three are vertex numbers. Half the cross
    // product's length is the triangle's area: legs of 3 and 4 give 12 / 2 = 6.
    for (std::size_t f = 0; f + 3 < faces.size(); f += 4) {
        const TVector3D& a = all[static_cast<std::size_t>(faces[f] - 1)];
        const TVector3D& b = all[static_cast<std::size_t>(faces[f + 1] - 1)];
        const TVector3D& c = all[static_cast<std::size_t>(faces[f + 2] - 1)];
        area += Vec3DLength(Vec3DCross(Diff(b, a), Diff(c, a))) / 2;
    }
    return area;
}

bool TP_ComplexLinearGeometry::IsPointInside(const TVector3D& p) {
    if (!FClosed || FInvalid) return false;
    if (!OnPlane(FNormal, p, FDistance, PointTolerance)) return false;
    // The even-odd rule with the half-open edge rule on the contours' outlines in the plane
    // (curved pieces finely sampled): an outline vertex on the ray counts only for an edge
    // whose other end lies strictly above it, so a vertex the outline only touches is no
    // crossing. One frame, the geometry's own, for the plane test and the outlines.
    const TVector3D N = To3D(FNormal);
    // With N along Z the cross product would vanish, so X serves as the first axis.
    const TVector3D U =
        Vec3DParallel(N, {0, 0, 1}, LengthTolerance) ? TVector3D{1, 0, 0} : Vec3DNormalize(Vec3DCross(N, {0, 0, 1}));
    const TVector3D V = Vec3DCross(N, U);
    const TVector3DArray2 outlines =
        CalcContourVertices(AreaChordTolerance, MinTessellationAngle / 8, MaxTessellationAngle, 0);
    bool inside = false;
    for (const TVector3DArray& poly : outlines) {
        const std::size_t n = poly.size();
        // For an empty outline n - 1 wraps round, but the loop is not entered and b is never used.
        for (std::size_t a = 0, b = n - 1; a < n; b = a++) {
            const TVector3D A = Diff(poly[a], p), B = Diff(poly[b], p);
            const double ax = Vec3DDot(A, U), ay = Vec3DDot(A, V), bx = Vec3DDot(B, U), by = Vec3DDot(B, V);
            // The differing sides also guarantee that by - ay is not zero. With A = (2,-1) and B =
            // (4,1) the edge meets the ray at 2 + 2 * 1 / 2 = 3, which is positive, so the state
            // flips. It runs on across outlines, so a hole flips it back.
            if ((ay > 0) != (by > 0) && 0 < ax + (bx - ax) * (0 - ay) / (by - ay)) inside = !inside;
        }
    }
    return inside;
}

// A planar geometry is bounded by its first contour alone, by stringing together the points of its
// curves' bounding objects.
std::unique_ptr<TBoundingObject> TP_ComplexLinearGeometry::GetBoundingObject() const {
    if (FContours.empty() || FContours.front().empty()) return TP_Geometry::GetBoundingObject();
    if (!FPlanar) {
        // A box over the vertices of all curves.
        TVector3DArray pts;
        ForEachCurve(
            [&](const TP_LinearGeometry& g) { pts.insert(pts.end(), g.Vertices().begin(), g.Vertices().end()); });
        if (pts.empty()) return TP_Geometry::GetBoundingObject();
        return TPG_Polyline::Polyline(std::move(pts))->GetBoundingObject();
    }
    auto bo = std::make_unique<TBoundingObject>(true);
    bool first = true;
    for (const TP_LinearGeometry* g : FContours.front()) {
        const std::unique_ptr<TBoundingObject> b = g->GetBoundingObject();
        if (!b || b->Points.empty()) continue;
        if (first) {
            bo->SetOrigin(b->Origin());
            bo->Normals = {To3D(FNormal)};
            bo->Distances = {-Vec3DDot(bo->Normals[0], b->Points[0])};
            bo->Points = b->Points;
            first = false;
            continue;
        }
        // Points are relative to their object's origin, so they are shifted to the first one's.
        // With origins (5,0,0) and (2,0,0), the point (1,0,0) becomes (4,0,0).
        const TVector3D O = Diff(b->Origin(), bo->Origin());
        for (std::size_t i = 1; i < b->Points.size(); ++i) bo->Points.push_back(Vec3DAdd(b->Points[i], O));
    }
    return bo;
}

void TP_ComplexLinearGeometry::SetOwner(TGeometryOwner* owner) {
    TP_Geometry::SetOwner(owner);
    ForEachCurve([&](TP_LinearGeometry& g) { g.SetOwner(owner); });
}

// Writes through the pointers, so the addresses held by the fill stay good.
void TP_ComplexLinearGeometry::MoveISPoints(const std::function<TVector3D(const TVector3D&)>& f) {
    for (auto& v : FISPoints) *v = f(*v);
}

// Must run after the curves have moved and FNormal is final, since it reads both.
void TP_ComplexLinearGeometry::UpdateDistance() {
    if (!FContours.empty() && !FContours.front().empty()) FDistance = -Vec3DDot(To3D(FNormal), GetStartPoint());
}

// Takes the normal anew from the moved vertices, for closed planar geometry only. If they have
// become collinear, for instance by a scale that flattens the contour, the previous normal stays.
void TP_ComplexLinearGeometry::RenormalFromContour() {
    if (!FClosed || !FPlanar || FContours.empty()) return;
    TVector3DArray all;
    for (const TP_LinearGeometry* g : FContours.front())
        all.insert(all.end(), g->Vertices().begin(), g->Vertices().end());
    bool linear = true, planar, self;
    const TVector3F n = PolygonNormal3F(all, linear, planar, self);
    if (!linear) FNormal = n;
}

void TP_ComplexLinearGeometry::Translate(const TVector3D& value, bool Unconditional) {
    if (Vec3DLength(value) < LengthTolerance && !Unconditional) return;
    // The threshold has been dealt with above, so the curves are told to move unconditionally;
    // otherwise they could ignore a small shift that the crossing vertices still make.
    ForEachCurve([&](TP_LinearGeometry& g) { g.Translate(value, true); });
    MoveISPoints([&](const TVector3D& v) { return Vec3DAdd(v, value); });
    UpdateDistance();
}

void TP_ComplexLinearGeometry::Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool Unconditional) {
    if (std::fabs(angle) < ParameterTolerance && !Unconditional) return;
    const TMatrix4x4D M = MatRotationAtPoint(axe, point, angle);
    // Curves and crossing vertices go through the same matrix, which keeps the fill's corners on
    // the outline.
    ForEachCurve([&](TP_LinearGeometry& g) { g.Transform(M); });
    FNormal = MatTransformVector3F(M, FNormal);
    MoveISPoints([&](const TVector3D& v) { return MatTransformPoint(M, v); });
    UpdateDistance();
}

// Unequal factors tilt the plane of a slanted contour, so its normal is computed again instead of
// being scaled.
void TP_ComplexLinearGeometry::Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) {
    ForEachCurve([&](TP_LinearGeometry& g) { g.Scale(x_scale, y_scale, z_scale, point); });
    MoveISPoints([&](const TVector3D& v) { return ScalePoint3D(v, point, x_scale, y_scale, z_scale); });
    RenormalFromContour();
    UpdateDistance();
}

void TP_ComplexLinearGeometry::ScaleUniform(double value, const TVector3D& point) {
    ForEachCurve([&](TP_LinearGeometry& g) { g.ScaleUniform(value, point); });
    MoveISPoints([&](const TVector3D& v) { return ScalePointUniform3D(v, point, value); });
    RenormalFromContour();
    UpdateDistance();
}

void TP_ComplexLinearGeometry::Transform(const TMatrix4x4D& mat) {
    ForEachCurve([&](TP_LinearGeometry& g) { g.Transform(mat); });
    // This value lasts where RenormalFromContour does nothing, as for an open chain.
    FNormal = MatTransformVector3F(mat, FNormal);
    MoveISPoints([&](const TVector3D& v) { return MatTransformPoint(mat, v); });
    RenormalFromContour();
    UpdateDistance();
}

void TP_ComplexLinearGeometry::Mirror(const TVector3D& point, const TVector3D& direction) {
    ForEachCurve([&](TP_LinearGeometry& g) { g.Mirror(point, direction); });
    const TMatrix4x4D M = MatMirror(point, direction);
    MoveISPoints([&](const TVector3D& v) { return MatTransformPoint(M, v); });
    if (!FPlanar) return;
    // Mirroring along the normal leaves it as it is; in other cases the mirrored normal is
    // negated. A closed contour that is not collinear then replaces the result with the normal of
    // its mirrored vertices.
    if (!Vec3DParallel(direction, To3D(FNormal), PointTolerance)) {
        const TVector3F n = MatTransformVector3F(M, FNormal);
        FNormal = {-n.x, -n.y, -n.z};
    }
    RenormalFromContour();
    UpdateDistance();
}

// Finds the plane again for an open chain and renews the fill. A closed geometry keeps its stored
// plane. A straight chain counts as planar although the search finds no plane, and FNormal and
// FDistance then stay unchanged.
void TP_ComplexLinearGeometry::Rebuild() {
    Validate();
    if (FInvalid) return;
    FPlanar = true;
    if (!FClosed && !FContours.front().empty()) {
        PlaneSearch plane{false, {}, 0, LengthTolerance, CoarseTolerance};
        for (const TP_LinearGeometry* g : FContours.front()) {
            if (!plane.Curve(*g)) {
                FPlanar = false;
                break;
            }
        }
        if (plane.found) FNormal = plane.N, FDistance = plane.D;
    }
    if (FFilled) Tessellate();
}

void TP_ComplexLinearGeometry::ProjectToXYPlane() {
    ForEachCurve([&](TP_LinearGeometry& g) { g.ProjectToXYPlane(); });
    Rebuild();
}

// Reads the addresses stored by Retessellate, so no curve may have resized its vertex list since.
// One normal serves the whole flat fill, and wireframe needs none.
void TP_ComplexLinearGeometry::DrawFill(bool Wireframe) const {
    GLApi& gl = CurrentGL();
    if (!Wireframe) gl.Normal3fv(&FNormal.x);
    for (std::size_t k = 0; k < FModes.size() && k < FAddresses.size(); ++k) {
        gl.Begin(FModes[k][0]);
        for (std::intptr_t a : FAddresses[k]) gl.Vertex3dv(&reinterpret_cast<const TVector3D*>(a)->x);
        gl.End();
    }
}

void TP_ComplexLinearGeometry::DrawVertices(bool Wireframe, bool, bool) const { DrawFill(Wireframe); }

// Adapts a filled geometry's curves to tlr before drawing. With the fill drawn the outlines are
// left out; otherwise each curve draws itself.
void TP_ComplexLinearGeometry::Draw(bool Wireframe, bool FillMode, bool Construction, double tlr, bool DynLOD) const {
    if (FInvalid) return;
    if (FFilled) {
        bool changed = false;
        ForEachCurve([&](TP_LinearGeometry& g) {
            if (!g.Curved()) return;
            const int n = g.CalcSegmentCount(tlr, MinTessellationAngle, MaxTessellationAngle);
            // Too few segments means new vertices. Too many are only thinned through VStep: 65
            // vertices where 15 segments suffice give step 65 / 16 = 4.
            if (g.SCount() < n) {
                g.BuildVertices(n);
                changed = true;
            } else if (n < g.SCount()) {
                const int step = std::max(1, static_cast<int>(g.Vertices().size()) / (n + 1));
                if (step != g.VStep()) {
                    g.SetVStep(step);
                    changed = true;
                }
            }
        });
        // Must come before DrawFill, because BuildVertices may have left the stored addresses
        // pointing at old vertices.
        if (changed) Retessellate();
        if (FillMode && !Construction) {
            DrawFill(Wireframe);
            return;
        }
    }
    ForEachCurve([&](const TP_LinearGeometry& g) { g.Draw(Wireframe, FillMode, Construction, tlr, DynLOD); });
}

void TP_ComplexLinearGeometry::SetFill(bool Value) {
    if (Value == FFilled) return;
    // An open chain cannot be filled, so the request is dropped.
    FFilled = Value && FClosed;
    if (FFilled) Tessellate();
}

// Adds up the curves of all contours, holes included.
double TP_ComplexLinearGeometry::GetLength() const {
    if (FInvalid) return 0;
    double l = 0;
    ForEachCurve([&](const TP_LinearGeometry& g) { l += g.GetLength(); });
    return l;
}

// Collects copies into FJoined, so writing to the result does not move the curves, and the next
// call replaces its contents. A point shared by two curves appears twice.
TVertexList& TP_ComplexLinearGeometry::GetVertices() {
    FJoined.clear();
    ForEachCurve(
        [&](TP_LinearGeometry& g) { FJoined.insert(FJoined.end(), g.Vertices().begin(), g.Vertices().end()); });
    return FJoined;
}

TVector3D TP_ComplexLinearGeometry::GetStartPoint() const {
    if (FContours.empty() || FContours.front().empty()) return {};
    return FContours.front().front()->GetStartPoint();
}

TVector3D TP_ComplexLinearGeometry::GetEndPoint() const {
    if (FClosed) return GetStartPoint();
    if (FContours.empty() || FContours.front().empty()) return {};
    return FContours.front().back()->GetEndPoint();
}

// A filled region gives the centroid of its area. Otherwise the curves of the first contour are
// weighted by length and garea stays 0: lengths 1 and 3 centred at x = 0.5 and 2.5 give (0.5 +
// 7.5) / 4 = 2.
TVector3D TP_ComplexLinearGeometry::GetCentroid(double& glength, double& garea) {
    glength = 0;
    garea = 0;
    if (FInvalid) return {};
    if (FFilled && FClosed) {
        const TVector3D c = TessellationCentroid(FModes, FAddresses, garea);
        glength = GetLength();
        return c;
    }
    TVector3D sum{};
    for (TP_LinearGeometry* g : FContours.front()) {
        double l = 0, a = 0;
        const TVector3D c = g->GetCentroid(l, a);
        l = g->GetLength();
        glength += l;
        sum = Vec3DAdd(sum, Vec3DScale(c, l));
    }
    if (glength > LengthTolerance) sum = Vec3DScale(sum, 1 / glength);
    // Added after the division, so inner contours count in the length but not in the centroid's
    // weights.
    for (std::size_t i = 1; i < FContours.size(); ++i)
        for (const TP_LinearGeometry* g : FContours[i]) glength += g->GetLength();
    return sum;
}

// Finds the curve at t and the position on it; null unless there is exactly one contour with
// curves. A lone curve gets t unchanged. Otherwise t is a fraction of the total length: with
// lengths 2 and 6, t = 0.5 means 4, which is local (4 - 2) / 6 = 1/3 on the second.
TP_LinearGeometry* TP_ComplexLinearGeometry::CurveAt(double t, double& local) const {
    if (FContours.size() != 1 || FContours.front().empty()) return nullptr;
    const TContour& c = FContours.front();
    if (c.size() == 1) {
        local = t;
        return c.front();
    }
    double total = 0;
    for (const TP_LinearGeometry* g : c) total += g->GetLength();
    const double s = t * total;
    double b = 0;
    for (TP_LinearGeometry* g : c) {
        const double L = g->GetLength();
        // A position at a joint, within LengthTolerance, passes to the next curve; with lengths 2
        // and 6, t = 0.25 gives the second curve at local 0.
        if (b + L - s >= LengthTolerance) {
            local = L > 0 ? (s - b) / L : 0;
            return g;
        }
        b += L;
    }
    // At the very end: the end of the last curve.
    local = 1;
    return c.back();
}

// Gives the zero point when CurveAt finds no curve, which a caller cannot tell from a real point
// at the origin.
TVector3D TP_ComplexLinearGeometry::PointAtParameter(double t) const {
    double local = 0;
    const TP_LinearGeometry* g = CurveAt(t, local);
    return g ? g->PointAtParameter(local) : TVector3D{};
}

TVector3F TP_ComplexLinearGeometry::TangentAtParameter(double t) const {
    double local = 0;
    const TP_LinearGeometry* g = CurveAt(t, local);
    return g ? g->TangentAtParameter(local) : TVector3F{};
}

}  // namespace cvp
