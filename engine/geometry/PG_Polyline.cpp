/*
 * Keeps an open or closed chain of vertices together with data derived from it: normal, plane
 * distance, one pick record per vertex and, for closed filled shapes, a tessellated fill. Edits of
 * the vertex list go through Rebuild, which derives these again in a fixed order; moves instead
 * carry vertices and fill points along together and refresh just the plane. The fill refers to its
 * points by index, first the vertices and then the crossing points the tessellator created.
 * PointAtParameter, ParameterAtPoint and GetTrimmed share a parameter whose whole part is the
 * segment and whose fraction is the place on it.
 */
#include "engine/geometry/PG_Polyline.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_2DPolyline.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/Tessellation.h"
#include "platform/gl/GLApi.h"

namespace cvp {
namespace {

// Holds the combine event for the life of one triangulation.
class TCombineScope {
public:
    // The handler is a single shared slot, and the destructor empties it instead of restoring an
    // earlier one. Scopes must therefore not nest: the end of an inner one would leave the outer
    // without a handler.
    explicit TCombineScope(TTessCombineEvent handler) { OnTessCombine() = std::move(handler); }
    ~TCombineScope() { OnTessCombine() = nullptr; }
    // A copy would clear the handler when it dies, while the first scope still needs it.
    TCombineScope(const TCombineScope&) = delete;
    TCombineScope& operator=(const TCombineScope&) = delete;
};

}  // namespace

TPG_Polyline::TPG_Polyline() { FSegmentData.push_back(TConstructData{this, nullptr}); }

std::unique_ptr<TPG_Polyline> TPG_Polyline::Polygon(TVertexList verts, bool fill) {
    auto p = std::make_unique<TPG_Polyline>();
    p->FVertices = std::move(verts);
    // Set before Rebuild, because Tessellate does nothing for an open shape.
    p->FClosed = true;
    p->FFilled = fill;
    p->Rebuild();
    return p;
}

std::unique_ptr<TPG_Polyline> TPG_Polyline::Polyline(TVertexList verts) {
    auto p = std::make_unique<TPG_Polyline>();
    p->FVertices = std::move(verts);
    p->FFilled = false;
    p->Rebuild();
    return p;
}

// The old fill is dropped at once, as its indices belong to the replaced list. Without needRebuild
// the normal, plane distance and pick records still describe the former vertices until Rebuild is
// called.
void TPG_Polyline::SetData(TVertexList value, bool fill, bool needRebuild) {
    FVertices = std::move(value);
    FFilled = fill;
    ClearFill();
    if (needRebuild) Rebuild();
}

void TPG_Polyline::ClearVertices() {
    FVertices.clear();
    Rebuild();
}

void TPG_Polyline::AddVertex(const TVector3D& value) {
    FVertices.push_back(value);
    Rebuild();
}

void TPG_Polyline::InsertVertex(int Index, const TVector3D& value) {
    // An Index equal to the count is refused too; appending is done by AddVertex.
    if (Index < 0 || Index >= VertsCount()) return;
    FVertices.insert(FVertices.begin() + Index, value);
    Rebuild();
}

void TPG_Polyline::RemoveVertex(int index) {
    if (index < 0 || index >= VertsCount()) return;
    FVertices.erase(FVertices.begin() + index);
    Rebuild();
}

// Turns the address of a pick record into its position in the record array, or -1 for an address
// outside it. Such addresses should not be kept across Rebuild, whose resize may move the array.
int TPG_Polyline::SegmentOfRecord(const TConstructData* record) const {
    if (FSegmentData.empty() || record < FSegmentData.data() || record >= FSegmentData.data() + FSegmentData.size())
        return -1;
    return static_cast<int>(record - FSegmentData.data());
}

// Resolves a fill index: with 4 vertices, 0 to 3 name vertices and 5 names the second crossing
// point, ISPoints[1]. The index must come from the fill of the current vertex list, as there is no
// range check.
const TVector3D& TPG_Polyline::FillVertex(int index) const {
    const int n = VertsCount();
    return index < n ? FVertices[static_cast<std::size_t>(index)] : *ISPoints[static_cast<std::size_t>(index - n)];
}

// The addresses point into FVertices and ISPoints, so they hold only until either list changes.
TNativeIntArray2 TPG_Polyline::Addresses() const {
    TNativeIntArray2 result(FFillIndices.size());
    for (std::size_t p = 0; p < FFillIndices.size(); ++p)
        for (int i : FFillIndices[p]) result[p].push_back(reinterpret_cast<std::intptr_t>(&FillVertex(i)));
    return result;
}

// Three vertices are the minimum for open chains too; a two-point piece is represented by
// TPG_Line, as GetTrimmed does.
void TPG_Polyline::Validate() { FInvalid = VertsCount() < 3; }

void TPG_Polyline::ClearFill() {
    FModes.clear();
    FFillIndices.clear();
    ISPoints.clear();
}

void TPG_Polyline::Rebuild() {
    Validate();
    if (FInvalid) {
        // The fill of an earlier vertex list would name vertices that are gone.
        ClearFill();
        return;
    }
    // The normal has to come first, since the plane distance is computed from it.
    RecalcNormal();
    UpdateDistance();
    const int n = VertsCount();
    FSegmentData.resize(static_cast<std::size_t>(n));
    // The Data of a record carries the segment number itself in place of a pointer. There are as
    // many records as vertices; record n - 1 stands for the closing edge and is not drawn for an
    // open chain.
    for (int i = 0; i < n; ++i)
        FSegmentData[static_cast<std::size_t>(i)] =
            TConstructData{this, reinterpret_cast<void*>(static_cast<std::intptr_t>(i))};
    if (FFilled) Tessellate();
}

void TPG_Polyline::RecalcNormal() { FNormal = PolygonNormal3F(FVertices, FLinear, FPlanar, FSelfIntersect); }

// Keeps the plane in the form N·p + FDistance = 0: normal (0,0,1) and first vertex (2,3,5) give
// -5. A shape that is not planar keeps its former value.
void TPG_Polyline::UpdateDistance() {
    if (FPlanar && !FVertices.empty()) FDistance = -Vec3DDot(Vector3FTo3D(FNormal), FVertices[0]);
}

// Feeds the outline to the tessellator as one contour and turns the addresses it returns into
// indices. Indices stay usable when the vertex storage moves or the points are transformed, which
// raw addresses would not.
void TPG_Polyline::Tessellate() {
    if (!FClosed) return;
    ClearFill();
    // Points made where edges cross are owned by ISPoints. Each is a separate heap object, so its
    // address stays the same while the list grows and can be looked up below.
    TCombineScope combine([this](std::unique_ptr<TVector3D> v) { ISPoints.push_back(std::move(v)); });
    SetTessellationMode(false);
    TessBeginPolygon();
    TessBeginContour();
    // Each vertex passes its own address as its identity, so FVertices must not change before the
    // results are translated.
    for (const TVector3D& v : FVertices) TessVertex(v, &v);
    TessEndContour();
    TessEndPolygon();

    TNativeIntArray2 addresses;
    GetTessellationResult(FModes, addresses);
    const auto* base = FVertices.data();
    const std::size_t n = FVertices.size();
    std::unordered_map<const TVector3D*, int> crossings;
    // Crossing points are numbered after the vertices: for a bow tie of 4 vertices with one
    // crossing, that point gets index 4.
    for (std::size_t j = 0; j < ISPoints.size(); ++j) crossings.emplace(ISPoints[j].get(), static_cast<int>(n + j));
    FFillIndices.resize(addresses.size());
    for (std::size_t p = 0; p < addresses.size(); ++p) {
        for (std::intptr_t a : addresses[p]) {
            const auto* v = reinterpret_cast<const TVector3D*>(a);
            if (n > 0 && v >= base && v < base + n) {
                FFillIndices[p].push_back(static_cast<int>(v - base));
            } else if (auto it = crossings.find(v); it != crossings.end()) {
                FFillIndices[p].push_back(it->second);
            }
        }
        // An address found in neither list is left out above, so the count is set to what was
        // really stored.
        FModes[p][1] = static_cast<std::uint32_t>(FFillIndices[p].size());
    }
}

// The copy is built from the vertices, so it gets its own fill and pick records that refer to it
// and not to this object.
std::unique_ptr<TP_Geometry> TPG_Polyline::Clone() const {
    if (FClosed) return Polygon(FVertices, FFilled);
    return Polyline(FVertices);
}

double TPG_Polyline::GetArea(bool) const {
    if (FInvalid) return 0;
    return PolygonArea3D(FVertices);
}

bool TPG_Polyline::IsPointInside(const TVector3D& p) {
    if (!FClosed || !FPlanar) return false;
    double dist = 0;
    const TVector3D N = Vector3FTo3D(FNormal);
    // The plane test comes first: for a square at z = 0, a point at z = 1 is rejected here even if
    // it lies above the interior. It relies on FDistance matching the current vertices.
    if (!PointOnPlaneTol(N, p, FDistance, dist, PointTolerance)) return false;
    return PointInPolygon3D(p, N, FVertices);
}

// Points are given relative to the first vertex. A planar shape yields its plane and its vertices;
// otherwise a box is fitted, aligned with the first segment, which can be tighter than one along
// the world axes.
std::unique_ptr<TBoundingObject> TPG_Polyline::GetBoundingObject() const {
    if (FVertices.empty()) return TP_Geometry::GetBoundingObject();
    const TVector3D V0 = FVertices[0];
    TVector3DArray pts;
    pts.reserve(FVertices.size());
    for (const TVector3D& v : FVertices) pts.push_back(Vector3DFromTo(V0, v));

    if (FPlanar) {
        auto bo = std::make_unique<TBoundingObject>(true);
        bo->SetOrigin(V0);
        bo->Normals[0] = Vector3FTo3D(FNormal);
        bo->Distances[0] = -Vec3DDot(bo->Normals[0], pts[0]);
        bo->Points = std::move(pts);
        return bo;
    }
    // A box along the first segment, its eight corners in the ring order of a prism and
    // its planes in side, bottom, top order.
    TVector3D D = FVertices.size() > 1 ? Vec3DNormalize(Vector3DFromTo(V0, FVertices[1])) : ZeroVector3D;
    // Coinciding first vertices, or a single one, give no direction, so X stands in.
    if (Vec3DIsZeroTol(D, LengthTolerance)) D = XAxis3D;
    // For a segment along Z the cross product would be zero, so X is taken. Otherwise A is
    // horizontal; a segment along X gives A = Y and B = Z.
    const TVector3D A = Vec3DParallel(D, ZAxis3D, LengthTolerance) ? XAxis3D : Vec3DNormalize(Vec3DCross(ZAxis3D, D));
    const TVector3D B = Vec3DCross(D, A);
    double dmin = 0, dmax = 0, amin = 0, amax = 0, bmin = 0, bmax = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const double d = Vec3DDot(D, pts[i]), a = Vec3DDot(A, pts[i]), b = Vec3DDot(B, pts[i]);
        if (i == 0 || d < dmin) dmin = d;
        if (i == 0 || d > dmax) dmax = d;
        if (i == 0 || a < amin) amin = a;
        if (i == 0 || a > amax) amax = a;
        if (i == 0 || b < bmin) bmin = b;
        if (i == 0 || b > bmax) bmax = b;
    }
    auto corner = [&](double d, double a, double b) {
        return Vec3DAdd(Vec3DAdd(Vec3DScale(D, d), Vec3DScale(A, a)), Vec3DScale(B, b));
    };
    auto bo = std::make_unique<TBoundingObject>(false);
    bo->SetOrigin(V0);
    const double ring[4][2] = {{dmin, amin}, {dmax, amin}, {dmax, amax}, {dmin, amax}};
    for (int k = 0; k < 4; ++k) {
        bo->Points[static_cast<std::size_t>(k)] = corner(ring[k][0], ring[k][1], bmin);
        bo->Points[static_cast<std::size_t>(k + 4)] = corner(ring[k][0], ring[k][1], bmax);
    }
    // Normals point outwards and each distance satisfies N·p + distance = 0 on its face: if the
    // extent along D is 0 to 10, the face with normal D has distance -10. The first four faces
    // follow the ring edges in order, so normals, distances and corners must be reordered
    // together.
    bo->Normals = {Vec3DNegate(A), D, A, Vec3DNegate(D), Vec3DNegate(B), B};
    bo->Distances = {amin, -dmax, -amax, dmin, bmin, -bmax};
    return bo;
}

// Moving the crossing points along with the vertices keeps the fill valid without tessellating
// again. This works for the affine maps passed in here, which keep a crossing on its edges.
void TPG_Polyline::MovePoints(const std::function<TVector3D(const TVector3D&)>& f) {
    for (TVector3D& v : FVertices) v = f(v);
    for (auto& v : ISPoints) *v = f(*v);
}

void TPG_Polyline::Translate(const TVector3D& value, bool Unconditional) {
    if (!Unconditional && Vec3DLength(value) < LengthTolerance) return;
    MovePoints([&](const TVector3D& v) { return Vec3DAdd(v, value); });
    UpdateDistance();
}

void TPG_Polyline::Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool Unconditional) {
    if (!Unconditional && std::fabs(angle) < LengthTolerance) return;
    const TMatrix4x4D M = MatRotationAtPoint(axe, point, angle);
    MovePoints([&](const TVector3D& v) { return MatTransformPoint(M, v); });
    // The normal is turned with the shape, so it need not be derived from the vertices again; the
    // distance follows from the new normal and first vertex.
    FNormal = Vec3FNormalize(MatTransformVector3F(M, FNormal));
    UpdateDistance();
}

void TPG_Polyline::Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) {
    MovePoints([&](const TVector3D& v) { return ScalePoint3D(v, point, x_scale, y_scale, z_scale); });
    // Unequal factors tilt the plane: doubling x turns a normal along (1,1,0) into one along
    // (0.5,1,0).
    RecalcNormal();
    UpdateDistance();
}

void TPG_Polyline::ScaleUniform(double value, const TVector3D& point) {
    MovePoints([&](const TVector3D& v) { return ScalePointUniform3D(v, point, value); });
    // Equal factors leave the direction of the plane unchanged, so just its distance is refreshed.
    UpdateDistance();
}

void TPG_Polyline::Transform(const TMatrix4x4D& mat) {
    MovePoints([&](const TVector3D& v) { return MatTransformPoint(mat, v); });
    // Under a non-uniform scale or a reflection the image of the normal is not the normal.
    RecalcNormal();
    UpdateDistance();
}

void TPG_Polyline::Mirror(const TVector3D& point, const TVector3D& direction) {
    if (FInvalid) return;
    const TMatrix4x4D M = MatMirror(point, Vec3DNormalize(direction));
    MovePoints([&](const TVector3D& v) { return MatTransformPoint(M, v); });
    // A reflection reverses the sense of the vertex order, so the image of the normal is negated
    // to match it. A square with normal (0,0,1) mirrored along X ends with (0,0,-1). When
    // direction is parallel to the normal, reflecting and negating cancel out and the normal is
    // left as it is.
    if (!Vec3DParallel(direction, Vector3FTo3D(FNormal), PointTolerance))
        FNormal = Vec3FNegate(MatTransformVector3F(M, FNormal));
    UpdateDistance();
}

void TPG_Polyline::SetFill(bool Value) {
    if (Value == FFilled) return;
    // A request to fill an open chain is dropped, so the flag stays false.
    FFilled = Value && FClosed;
    if (FFilled) Tessellate();
}

void TPG_Polyline::Draw(bool Wireframe, bool FillMode, bool Construction, double, bool) const {
    if (!FInvalid) DrawVertices(Wireframe, FillMode, Construction);
}

// Draws in one of three ways. Construction draws each segment as its own named line, so that a
// pick can tell which one was hit; otherwise the fill is drawn if wanted and present, and failing
// that the outline.
void TPG_Polyline::DrawVertices(bool Wireframe, bool FillMode, bool Construction) const {
    GLApi& gl = CurrentGL();
    const int n = VertsCount();
    if (Construction) {
        auto segment = [&](int record, const TVector3D& a, const TVector3D& b) {
            // After SetData without a rebuild there can be more segments than records; the extra
            // ones are skipped.
            if (record >= static_cast<int>(FSegmentData.size())) return;
            LoadName(NameOf(&FSegmentData[static_cast<std::size_t>(record)]));
            gl.Begin(GL_LINES);
            gl.Vertex3dv(&a.x);
            gl.Vertex3dv(&b.x);
            gl.End();
            PopName();
        };
        for (int i = 0; i + 1 < n; ++i)
            segment(i, FVertices[static_cast<std::size_t>(i)], FVertices[static_cast<std::size_t>(i + 1)]);
        // With 4 vertices the edges 0-1, 1-2 and 2-3 use records 0 to 2, and the closing edge 3-0
        // uses record 3.
        if (FClosed && n > 0) segment(n - 1, FVertices.back(), FVertices.front());
        return;
    }
    if (FillMode && FFilled) {
        // The normal serves lighting, so wireframe drawing does without it.
        if (!Wireframe) gl.Normal3fv(&FNormal.x);
        for (std::size_t p = 0; p < FModes.size(); ++p) {
            gl.Begin(FModes[p][0]);
            for (int i : FFillIndices[p]) gl.Vertex3dv(&FillVertex(i).x);
            gl.End();
        }
        return;
    }
    gl.Begin(FClosed ? GL_LINE_LOOP : GL_LINE_STRIP);
    for (const TVector3D& v : FVertices) gl.Vertex3dv(&v.x);
    gl.End();
}

double TPG_Polyline::GetLength() const {
    if (FInvalid) return 0;
    double len = 0;
    for (std::size_t i = 1; i < FVertices.size(); ++i) len += Vec3DDistance(FVertices[i - 1], FVertices[i]);
    if (FClosed) len += Vec3DDistance(FVertices.back(), FVertices.front());
    return len;
}

// Gives one direction per segment, not per vertex: n for a closed shape, n - 1 for an open one,
// and none when invalid.
TVector3FArray TPG_Polyline::CalcTangents(int) const {
    TVector3FArray result;
    if (FInvalid) return result;
    for (std::size_t i = 1; i < FVertices.size(); ++i)
        result.push_back(Vec3DNormalizeTo3F(Vector3DFromTo(FVertices[i - 1], FVertices[i])));
    if (FClosed) result.push_back(Vec3DNormalizeTo3F(Vector3DFromTo(FVertices.back(), FVertices.front())));
    return result;
}

TVector3DArray TPG_Polyline::CalcVertices(double, double, double, int) const { return FVertices.ToArray(); }

TVector3D TPG_Polyline::GetCentroid(double& glength, double& garea) {
    if (FClosed) {
        // The centroid of a closed shape is taken from its triangles, so they are made here even
        // if the shape is not drawn filled.
        if (FModes.empty()) Tessellate();
        const TVector3D c = TessellationCentroid(FModes, Addresses(), garea);
        glength = GetLength();
        return c;
    }
    glength = 0;
    TVector3D sum;
    for (std::size_t i = 1; i < FVertices.size(); ++i) {
        const double len = Vec3DDistance(FVertices[i - 1], FVertices[i]);
        glength += len;
        // Segment midpoints are weighted by length: (0,0), (4,0), (4,2) give (2,0) with weight 4
        // and (4,1) with weight 2, so about (2.67, 0.33).
        sum = Vec3DAdd(sum, Vec3DScale(Vec3DMidPoint(FVertices[i - 1], FVertices[i]), len));
    }
    return glength > LengthTolerance ? Vec3DScale(sum, 1 / glength) : sum;
}

// A value of 2.25 lies a quarter of the way from vertex 2 to vertex 3. The segment number is
// clamped but the fraction is not, so -0.5 lies before the first vertex on the extended first
// segment. On a closed shape t = n gives segment n - 1 with fraction 1, which is the first vertex
// again.
TVector3D TPG_Polyline::PointAtParameter(double t) const {
    const int n = VertsCount();
    if (n == 0) return ZeroVector3D;
    int i = static_cast<int>(std::trunc(std::isnan(t) ? 0 : t));
    if (i < 0) i = 0;
    if (i > n - 1) i = n - 1;
    const TVector3D& a = FVertices[static_cast<std::size_t>(i)];
    const TVector3D& b = FVertices[static_cast<std::size_t>((i + 1) % n)];
    return Vec3DAdd(a, Vec3DScale(Vector3DFromTo(a, b), t - i));
}

// Here t is a fraction of the total length, 0 to 1, unlike the segment-based parameter of
// PointAtParameter. With open segments of length 4 and 2, t = 0.9 means 5.4 along the chain and
// gives the direction of the second.
TVector3F TPG_Polyline::TangentAtParameter(double t) const {
    if (FInvalid) return {};
    const std::size_t n = FVertices.size();
    auto dir = [&](std::size_t a, std::size_t b) {
        return Vec3DNormalizeTo3F(Vector3DFromTo(FVertices[a], FVertices[b]));
    };
    t = std::clamp(t, 0.0, 1.0);
    if (t < LengthTolerance) return dir(0, 1);
    if (std::fabs(1 - t) < LengthTolerance) return FClosed ? dir(n - 1, 0) : dir(n - 2, n - 1);
    const double L = GetLength();
    double sum = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        sum += Vec3DDistance(FVertices[i], FVertices[i + 1]);
        // The tolerance makes a place exactly on a corner take the direction of the segment that
        // follows.
        if (sum - t * L >= LengthTolerance) return dir(i, i + 1);
    }
    return FClosed ? dir(n - 1, 0) : TVector3F{};
}

// Projects pt on each segment, keeps the projections that fall within it and returns the nearest
// as segment plus fraction. On the square (0,0), (10,0), (10,10), (0,10) the point (10,4) is 4
// away from segment 0 but on segment 1 at 0.4, so the result is 1.4. If no segment qualifies the
// answer is 0.
double TPG_Polyline::ParameterAtPoint(const TVector3D& pt) const {
    double best = 1.7976931348623157e308, result = 0;
    const int n = VertsCount();
    const int segments = FClosed ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
        const TVector3D& a = FVertices[static_cast<std::size_t>(i)];
        const TVector3D& b = FVertices[static_cast<std::size_t>((i + 1) % n)];
        const double len = Vec3DDistance(a, b);
        // Too short to give a direction, and the division below would blow up.
        if (len < LengthTolerance) continue;
        const TVector3D U = Vec3DScale(Vector3DFromTo(a, b), 1 / len);
        const TVector3D W = Vec3DProjection(U, Vector3DFromTo(a, pt));
        if (!Vec3DSameDirection(U, W, LengthTolerance)) continue;
        const double f = Vec3DLength(W) / len;
        if (!(-LengthTolerance < f && 1 - f > -LengthTolerance)) continue;
        const double d = Vec3DDistance(pt, Vec3DAdd(a, W));
        if (d < best) {
            best = d;
            result = i + f;
        }
    }
    return result;
}

std::unique_ptr<TP_2DLinearGeometry> TPG_Polyline::Generate2DGeometry() const {
    TVector2DArray pts;
    pts.reserve(FVertices.size());
    for (const TVector3D& v : FVertices) pts.push_back(Vector3DTo2D(v));
    auto p = std::make_unique<TPG_2DPolyline>(std::move(pts));
    p->Closed = FClosed;
    return p;
}

// Joins the two cut points with the vertices between them: 0.5 and 2.5 give the point at 0.5,
// vertices 1 and 2, and the point at 2.5. The piece is open even when cut from a closed shape, and
// an invalid polyline yields null.
std::unique_ptr<TP_LinearGeometry> TPG_Polyline::GetTrimmed(double t1, double t2, bool reverse) const {
    if (FInvalid) return nullptr;
    const int n = VertsCount();
    const int i1 = static_cast<int>(std::trunc(t1)), i2 = std::min(static_cast<int>(std::trunc(t2)), n - 1);
    TVector3DArray pts;
    pts.push_back(PointAtParameter(t1));
    for (int i = std::max(i1 + 1, 0); i <= i2; ++i) pts.push_back(FVertices[static_cast<std::size_t>(i)]);
    pts.push_back(PointAtParameter(t2));
    if (reverse) std::reverse(pts.begin(), pts.end());
    // A polyline of two points would be invalid, so such a piece becomes a line.
    if (pts.size() == 2) return std::make_unique<TPG_Line>(pts[0], pts[1]);
    return Polyline(std::move(pts));
}

void TPG_Polyline::Inverse() {
    std::reverse(FVertices.begin(), FVertices.end());
    // Normal, fill indices and segment numbers all depend on vertex order, so they are derived
    // again.
    if (VertsCount() > 1) Rebuild();
}

}  // namespace cvp
