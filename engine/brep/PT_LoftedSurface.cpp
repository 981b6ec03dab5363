/*
 * Evaluates, tessellates, draws and classifies a ruled face: straight lines join equal parameters
 * of the edges V0 and V1, with U0 and U1 at parameters 0 and 1. For drawing, CalcSegments
 * subdivides V0 and V1 alike and has PrepareNormals fill one normal per vertex, which Draw then
 * reads with the stride in step. For a view, CalcVisibility first tries the flat and arc-pair
 * cases, then bisects along both edges with SearchSpan and lets MakeSilhouette join each pair of
 * marks by a silhouette line. The edges are shared with neighbouring faces, so visibility marks on
 * an edge already Processed are left alone by the silhouette search.
 */
#include "engine/brep/PT_LoftedSurface.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_BSplineCurve.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Line.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

// Bisection depth of the silhouette search: spans below 2^-40 of a search interval.
constexpr int MaxSearchDepth = 40;
// |normal . ViewDir| below which a probe is on the silhouette. The facing changes slowly
// where the view runs nearly along the rulings, so only a change of sign, narrowed down to
// the bisection depth, finds the outline there.
constexpr double SilhouetteFacing = LengthTolerance;
// Sample steps of the area of a general lofted face.
constexpr int AreaSteps = 1000;

// Null when the edge lies on another kind of curve, so callers use the result both as the type
// test and as the curve.
const TPG_ConicCurve* Conic(const TPT_WEdge* e) { return dynamic_cast<const TPG_ConicCurve*>(e->GObj); }

// The points of an edge at n equal steps (n + 1 points; a closed curve repeats its start).
TVector3DArray SampleEdge(const TPT_WEdge* e, double tlr, double min_da, double max_da, int n) {
    TVector3DArray r;
    if (e->IsCurved()) {
        r = e->GObj->CalcVertices(tlr, min_da, max_da, n);
        if (e->GObj->Closed() && !r.empty()) r.push_back(r.front());
        return r;
    }
    // A straight edge is divided evenly so that its points pair by index with those of a curved
    // partner: with n = 4 they lie at 0, 0.25, 0.5, 0.75 and 1. n must be at least 1, as it is the
    // divisor.
    const TVector3D a = e->StartPoint(), b = e->EndPoint();
    r.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double f = static_cast<double>(i) / n;
        r.push_back({a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)});
    }
    return r;
}

}  // namespace

// The state of one silhouette search pass: the found marks with their parameters and
// points, and what the pass shows or hides.
struct TPT_LoftedSurface::SilSearch {
    TVector3D ViewDir;
    bool Solid = false;
    // Set when the edge was not yet Processed on entry; only then may this pass change or restore
    // its visibility marks.
    bool notV0 = false, notV1 = false;
    // Index 0 is the mark on V0, index 1 the one on V1. A mark stays set from one search piece to
    // the next until its partner turns up, because on a twisted face the two can lie in different
    // pieces.
    bool found[2] = {false, false};
    double t[2] = {0, 0};
    TVector3D P[2];
};

// Builds the ruling lines shown inside the face. Two straight edges get none. A B-spline on either
// side takes precedence over a conic on the other, and between two conics the sweep of V0 decides.
TPT_LoftedSurface::TPT_LoftedSurface(TPT_WEdge* v_0, TPT_WEdge* v_1, TPT_WEdge* u_0, TPT_WEdge* u_1)
    : TPT_RegularSurface(stLofted, v_0, v_1, u_0, u_1) {
    if (!V0->GObj->Curved() && !V1->GObj->Curved()) return;
    std::vector<float> params;
    if (dynamic_cast<const TPG_BSplineCurve*>(V0->GObj) || dynamic_cast<const TPG_BSplineCurve*>(V1->GObj)) {
        params = {0.25f, 0.5f, 0.75f};
    } else if (const TPG_ConicCurve* c = Conic(V0) ? Conic(V0) : Conic(V1)) {
        // A quarter arc gives none, a half circle one, a full circle three.
        const int n = static_cast<int>(std::ceil((c->EndAngle() - c->StartAngle()) * 2 / Pi - RoundingSlack)) - 1;
        // The n rules divide the sweep evenly: a full circle gives ceil(4 - slack) - 1 = 3, hence
        // parameters 0.25, 0.5 and 0.75. The slack keeps a sweep that rounding has pushed just
        // above a multiple of a quarter turn from gaining an extra rule.
        for (int i = 0; i < n; ++i) params.push_back(static_cast<float>(static_cast<double>(i + 1) / (n + 1)));
    }
    for (float t : params)
        Rules.push_back(std::make_unique<TPG_Line>(V0->GObj->PointAtParameter(t), V1->GObj->PointAtParameter(t)));
}

// ---------------------------------------------------------------------------
// Evaluation, area, tessellation and drawing
// ---------------------------------------------------------------------------

TSurfaceData TPT_LoftedSurface::GetSurfaceData(double u, double v) const {
    // At either end the point and tangent come straight from the edge, so they agree with the edge
    // without blending error. In all three branches D runs from V0 to V1, which keeps the normal
    // uv x vv on the same side over the whole face; reversing it in one branch would flip the
    // normal there.
    TSurfaceData s;
    TVector3D D;
    if (v < ParameterTolerance) {
        s.uv = V0->CalcTangent(u);
        s.pt = V0->CalcVertex(u);
        D = Vector3DFromTo(s.pt, V1->CalcVertex(u));
    } else if (1 - v < ParameterTolerance) {
        s.uv = V1->CalcTangent(u);
        s.pt = V1->CalcVertex(u);
        D = Vector3DFromTo(V0->CalcVertex(u), s.pt);
    } else {
        const TVector3F T0 = V0->CalcTangent(u), T1 = V1->CalcTangent(u);
        const float fv = static_cast<float>(v);
        s.uv = {T0.x + fv * (T1.x - T0.x), T0.y + fv * (T1.y - T0.y), T0.z + fv * (T1.z - T0.z)};
        const TVector3D P0 = V0->CalcVertex(u);
        D = Vector3DFromTo(P0, V1->CalcVertex(u));
        s.pt = Vec3DAdd(P0, Vec3DScale(D, v));
    }
    s.vv = Vec3DNormalizeTo3F(D);
    s.n = Vec3FNormalize(Vec3FCross(s.uv, s.vv));
    return s;
}

// Tries closed formulas for coaxial conics first, then two triangles for straight edges, and
// otherwise sums thin triangle pairs between samples of both edges.
double TPT_LoftedSurface::GetArea() const {
    const TPG_ConicCurve *c0 = Conic(V0), *c1 = Conic(V1);
    if (c0 && c1 && Vec3FParallel(c0->Normal(), c1->Normal(), PointTolerance) &&
        PointOnLine3D(c1->Center(), c0->Center(), Vector3FTo3D(c0->Normal()), PointTolerance, true)) {
        const double h = Vec3DDistance(c0->Center(), c1->Center());
        const double r0 = c0->Radius1(), r1 = c1->Radius1();
        // An invalid conic counts as the apex of a cone, so only the other radius enters: r1 = 3
        // and h = 4 give a slant of 5 and an area of 15 Pi.
        if (c0->IsInvalid()) return Pi * r1 * std::sqrt(r1 * r1 + h * h);
        if (c1->IsInvalid()) return Pi * r0 * std::sqrt(r0 * r0 + h * h);
        return Pi * (r0 + r1) * std::sqrt((r0 - r1) * (r0 - r1) + h * h);
    }
    if (!V0->IsCurved() && !V1->IsCurved()) {
        const TVector3D A0 = V0->StartPoint(), A1 = V0->EndPoint(), B0 = V1->StartPoint(), B1 = V1->EndPoint();
        // The two triangles share the diagonal from A1 to B0; a twisted face is measured by the
        // same pair.
        return TriangleArea3D(A0, A1, B0) + TriangleArea3D(A1, B1, B0);
    }
    const TVector3DArray A = SampleEdge(V0, 0.5, MinTessellationAngle, MaxTessellationAngle, AreaSteps);
    const TVector3DArray B = SampleEdge(V1, 0.5, MinTessellationAngle, MaxTessellationAngle, AreaSteps);
    // Samples are paired by index, so the shorter array bounds the sum. Each strip between
    // neighbouring samples is split into two triangles, and fewer than two samples give an area of
    // 0.
    const std::size_t n = std::min(A.size(), B.size());
    double area = 0;
    for (std::size_t i = 0; i + 1 < n; ++i)
        area += TriangleArea3D(A[i], A[i + 1], B[i]) + TriangleArea3D(A[i + 1], B[i + 1], B[i]);
    return area;
}

TVector3DArray TPT_LoftedSurface::CalcVertices(double tlr, double min_da, double max_da) const {
    int cols = 0, rows = 0;
    return CalcVertices(tlr, min_da, max_da, false, cols, rows);
}

TVector3DArray TPT_LoftedSurface::CalcVertices(double tlr, double min_da, double max_da, bool close, int& cols,
                                               int& rows) const {
    // Both rows use the larger of the two segment counts, because a coarser edge would leave
    // points without a partner. With counts of 12 and 1, a straight edge is also divided into 12
    // segments and gives 13 points.
    const int sc =
        std::max({V0->GObj->CalcSegmentCount(tlr, min_da, max_da), V1->GObj->CalcSegmentCount(tlr, min_da, max_da), 1});
    auto row = [&](const TPT_WEdge* e) {
        if (!e->IsCurved()) return SampleEdge(e, tlr, min_da, max_da, sc);
        TVector3DArray r = e->GObj->CalcVertices(tlr, min_da, max_da, sc);
        if (close && V0->GObj->Closed() && !r.empty()) r.push_back(r.front());
        return r;
    };
    TVector3DArray out = row(V0);
    const TVector3DArray top = row(V1);
    // The result holds the V0 row followed by the V1 row. rows receives the number of points in
    // the V1 row and cols the number of edges, so with equal rows point i of V1 is at index rows +
    // i.
    rows = static_cast<int>(top.size());
    cols = 2;
    out.insert(out.end(), top.begin(), top.end());
    return out;
}

// Works in two passes over the same arrays: they first receive the edge tangents, then each
// tangent is crossed in place with the ruling at its vertex. Arrays that already cover all
// vertices of both edges are kept.
void TPT_LoftedSurface::PrepareNormals(int n) {
    V0->Subdivide(n);
    V1->Subdivide(n);
    if (FNormals1.size() >= static_cast<std::size_t>(V0->GetVertexCount()) &&
        FNormals2.size() >= static_cast<std::size_t>(V1->GetVertexCount()))
        return;
    // Both arrays are refilled together: crossing only one of them again would turn an
    // already finished normal.
    auto tangents = [](const TPT_WEdge* e, TVector3FArray& out) {
        const int count = e->GetVertexCount();
        out.assign(static_cast<std::size_t>(count), {});
        if (e->IsCurved()) {
            // A closed curve does not store its start twice, so its parameter step is 1 / count;
            // an open one includes both ends and uses 1 / (count - 1). Eight vertices on a closed
            // curve lie at 0 to 0.875, nine on an open one at 0 to 1.
            const int div = e->GObj->Closed() ? count : count - 1;
            const float c = static_cast<float>(1.0 / std::max(div, 1));
            for (int d = 0; d < count; ++d) out[d] = e->GObj->TangentAtParameter(d * static_cast<double>(c));
        } else {
            std::fill(out.begin(), out.end(), Vec3DNormalizeTo3F(Vector3DFromTo(e->StartPoint(), e->EndPoint())));
        }
    };
    tangents(V0, FNormals1);
    tangents(V1, FNormals2);
    const int m = std::min({static_cast<int>(FNormals1.size()), static_cast<int>(FNormals2.size()),
                            V0->GetVertexCount(), V1->GetVertexCount()});
    FNormals1.resize(static_cast<std::size_t>(m));
    FNormals2.resize(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) {
        // Both normals of a ruling use the same direction from V0 to V1, which puts them on the
        // same side as the normal of GetSurfaceData.
        const TVector3F R = Vec3DNormalizeTo3F(Vector3DFromTo(V0->GetVertexPtr(i), V1->GetVertexPtr(i)));
        FNormals1[i] = Vec3FNormalize(Vec3FCross(FNormals1[i], R));
        FNormals2[i] = Vec3FNormalize(Vec3FCross(FNormals2[i], R));
    }
}

// Never coarsens an edge that is already divided more finely, since a neighbouring face may share
// it; Draw skips vertices instead. With 12 segments wanted and 48 present, step becomes 4 and the
// 48 stay. With 48 wanted and 12 present, both edges are divided again and step stays 1.
void TPT_LoftedSurface::CalcSegments(double Tol) {
    TPT_RegularSurface::CalcSegments(Tol);
    step = 1;
    int count = std::max({V0->prSCount, V1->prSCount, 1});
    bool changed = V0->GetVertexCount() != V1->GetVertexCount();
    const int d = std::max(V0->GetSegmentCount(), V1->GetSegmentCount());
    if (count > d) {
        changed = true;
    } else {
        step = std::max(d / count, 1);
        count = d;
    }
    if (static_cast<int>(FNormals1.size()) < count + 1) changed = true;
    if (changed) PrepareNormals(count);
}

// Needs CalcSegments to have run: without normals it draws nothing. The smallest of the four sizes
// bounds the loop, so neither a normal nor a vertex is read past its end.
void TPT_LoftedSurface::Draw(double) const {
    const int n = std::min({static_cast<int>(FNormals1.size()), static_cast<int>(FNormals2.size()),
                            V0->GetVertexCount(), V1->GetVertexCount()});
    if (n == 0) return;
    GLApi& gl = CurrentGL();
    auto put = [&](const TVector3FArray& normals, const TPT_WEdge* e, int i) {
        gl.Normal3fv(&normals[static_cast<std::size_t>(i)].x);
        gl.Vertex3dv(&e->GetVertexPtr(i).x);
    };
    gl.Begin(GL_TRIANGLE_STRIP);
    int last = 0;
    for (int i = 0; i < n; i += step) {
        put(FNormals2, V1, i);
        put(FNormals1, V0, i);
        last = i;
    }
    // Ends the strip on each edge. A closed curve returns to vertex 0, while an open one adds its
    // last vertex if the stride missed it: n = 10 with step 4 visits 0, 4 and 8, so 9 is added; n
    // = 9 ends on 8 and adds nothing.
    auto close = [&](const TVector3FArray& normals, const TPT_WEdge* e) {
        if (e->IsCurved() && e->GObj->Closed())
            put(normals, e, 0);
        else if (last < n - 1)
            put(normals, e, n - 1);
    };
    close(FNormals2, V1);
    close(FNormals1, V0);
    gl.End();
}

void TPT_LoftedSurface::Rotate(double Angle, const TVector3F& Axis, const TVector3D& P) {
    Transform(MatRotationAtPoint(Axis, P, Angle));
}

void TPT_LoftedSurface::Transform(const TMatrix4x4D& M) {
    TPT_Face::Transform(M);
    const std::size_t n = std::min(FNormals1.size(), FNormals2.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The stored normals turn with the face, so a moved face can be drawn without filling them
        // again.
        FNormals1[i] = MatTransformVector3F(M, FNormals1[i]);
        FNormals2[i] = MatTransformVector3F(M, FNormals2[i]);
    }
}

// ---------------------------------------------------------------------------
// Frames, curvature and classification
// ---------------------------------------------------------------------------

TEdgeFrame TPT_LoftedSurface::CalcEdgeFrame(const TPT_Edge& Edge, double t, const TVector3F& ViewDir) const {
    if (Edge.EType == etSilhouette) return TPT_RegularSurface::CalcEdgeFrame(Edge, t, ViewDir);
    TEdgeFrame f;
    f.Point = Edge.CalcVertex(t);
    const TVector3F T = Edge.CalcTangent(t);
    f.Tangent = T;
    const bool isV0 = &Edge == V0, isV1 = &Edge == V1, isU0 = &Edge == U0, isU1 = &Edge == U1;
    // An edge that does not bound this face gets only its point and tangent; the normal and the
    // inward directions keep their defaults.
    if (!isV0 && !isV1 && !isU0 && !isU1) return f;
    TVector3F R;
    if (isV0)
        R = Vec3DNormalizeTo3F(Vector3DFromTo(f.Point, V1->CalcVertex(t)));
    else if (isV1)
        R = Vec3DNormalizeTo3F(Vector3DFromTo(f.Point, V0->CalcVertex(t)));
    else if (isU0)
        R = V0->CalcTangent(0);
    else
        R = Vec3FNegate(V0->CalcTangent(1));
    f.Inward = R;
    // The curvature of V0's curve at the point of the edge (its end for the rules).
    const double kp = isU0 ? 0 : isU1 ? 1 : t;
    const TVector3F C = V0->IsCurved() ? V0->GObj->CurvVectorAtParameter(kp) : TVector3F{};
    auto off = [&](const TVector3F& v) { return Vec3FNormalize(Vec3FProjectOnPlane(v, ViewDir)); };
    auto across = [&](const TVector3F& v) { return Vec3FNormalize(Vec3FProjection(Vec3FCross(ViewDir, T), v)); };
    // Looking along the ruling, the face has no width beside the edge, so ViewInward is zero.
    // Looking along the tangent, the edge shrinks to a point and its own direction is lost, so the
    // curvature vector of V0 stands in for ViewTangent.
    if (isV0 || isV1) {
        if (Vec3FParallel(R, ViewDir, PointTolerance)) {
            f.ViewInward = {};
            f.ViewTangent = off(T);
        } else if (Vec3FParallel(T, ViewDir, PointTolerance)) {
            f.ViewInward = off(R);
            f.ViewTangent = C;
        } else {
            f.ViewTangent = off(T);
            f.ViewInward = across(R);
        }
    } else {
        if (Vec3FParallel(R, ViewDir, PointTolerance)) {
            f.ViewInward = V0->IsCurved() ? across(C) : TVector3F{};
            f.ViewTangent = off(T);
        } else {
            f.ViewInward = across(R);
            f.ViewTangent = Vec3FParallel(T, ViewDir, PointTolerance) ? TVector3F{} : off(T);
        }
    }
    // a and b are the directions of growing u and of V0 towards V1, whichever edge is asked. R
    // points back into the face at V1 and U1, hence the negations there. The product a x b
    // therefore has one orientation for all four edges, and only the side of V0 on which this face
    // lies can flip it.
    TVector3F a, b;
    if (isV0)
        a = T, b = R;
    else if (isV1)
        a = T, b = Vec3FNegate(R);
    else if (isU0)
        a = R, b = T;
    else
        a = Vec3FNegate(R), b = T;
    f.Normal = V0->LFace == this ? Vec3FNormalize(Vec3FCross(a, b)) : Vec3FNormalize(Vec3FCross(b, a));
    return f;
}

double TPT_LoftedSurface::CalcCurvature(const TPT_Edge& Edge, double t, const TVector3F& ViewDir, TVector3F& K) const {
    K = {};
    if (IsPlanar) return 0;
    auto curv = [](const TPT_WEdge* e, double p) {
        return e->IsCurved() ? e->GObj->CurvVectorAtParameter(p) : TVector3F{};
    };
    auto blend = [](const TVector3F& a, const TVector3F& b, double s) {
        const float f = static_cast<float>(s);
        return TVector3F{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)};
    };
    TVector3F T, C;
    if (&Edge == V1) {
        T = V0->CalcTangent(t);
        C = curv(V0, t);
    } else if (&Edge == V0) {
        T = V1->CalcTangent(t);
        C = curv(V1, t);
    } else {
        // Across a side edge or a silhouette the curvature is blended linearly between its ends on
        // V0 and V1: t = 0.25 takes three quarters of the V0 value and one quarter of the V1
        // value. A silhouette can meet the two curves at different parameters, spar and epar.
        T = Edge.CalcTangent(0);
        if (&Edge == U0) {
            C = blend(curv(V0, 0), curv(V1, 0), t);
        } else if (&Edge == U1) {
            C = blend(curv(V0, 1), curv(V1, 1), t);
        } else {
            const auto* s = dynamic_cast<const TPT_SEdge*>(&Edge);
            const double sp = s ? s->spar : 0, ep = s ? s->epar : 0;
            C = blend(curv(V0, sp), curv(V1, ep), t);
        }
    }
    const double len = Vec3FLength(C);
    if (len <= LengthTolerance) return 0;  // a straight section: no curvature
    const double c = std::cos(Vec3FAngle(ViewDir, T));
    K = Vec3FNormalize(C);
    return c * c / len;
}

// Tests Other against the planes that bound the face, one after another. The first result of
// outside or intersect ends the search; any other result is replaced by the next test.
TBOIntersectionStatus TPT_LoftedSurface::ClassifyFace(const TPT_Face& Other) const {
    const TVector3D P0 = V0->CalcVertex(0), P1 = V1->CalcVertex(0);
    // D points from V1 to V0, that is, out of the face at P0. The plane normals below take their
    // sign from it, and the test at P1 uses the opposite normal.
    const TVector3D D = Vector3DFromTo(P1, P0);
    TBOIntersectionStatus result = boisUnknown;
    auto settled = [&] { return result == boisOutside || result == boisIntersect; };
    auto test = [&](const TVector3D& P, const TVector3D& N) {
        result = ClassifyFaceToPlane(Other, P, N, rng, true);
        return settled();
    };
    const TP_LinearGeometry* c = V0->GObj;
    if (c->Curved()) {
        if (!V0->HasTwoFaces()) {
            const TVector3D N = Vec3DNormalize(Vec3DProjection(Vector3FTo3D(c->Normal()), D));
            if (test(P0, N) || test(P1, Vec3DNegate(N))) return result;
            const TPG_ConicCurve* c0 = Conic(V0);
            const TPG_ConicCurve* c1 = Conic(V1);
            if (c0 && c1 && PointOnLine3D(c1->Center(), c0->Center(), Vec3DNormalize(D), PointTolerance, true)) {
                result = ClassifyFaceToAxis(Other, c0->Center(), Vector3FTo3D(c0->Normal()), Vec3DNormalize(D),
                                            std::min(c0->Radius1(), c0->Radius2()),
                                            std::max(c0->Radius1(), c0->Radius2()), rng);
                if (settled()) return result;
            }
        }
    } else {
        const TVector3D T = Vector3FTo3D(V0->CalcTangent(0));
        const TVector3D N1 = Vec3DNormalize(Vec3DCross(T, D));
        const TVector3D N2 = Vec3DNormalize(Vec3DProjection(Vec3DCross(T, N1), D));
        if (test(P0, N2) || test(P1, Vec3DNegate(N2))) return result;
        if (IsPlanar && test(P0, N1)) return result;
    }
    // Reached when no test was decisive. Overlapping ranges then count as an intersection;
    // otherwise the status of the last test stands, which is boisUnknown if none was made.
    if (Range3DOverlap(rng, Other.rng, -PointTolerance)) result = boisIntersect;
    return result;
}

// ---------------------------------------------------------------------------
// Visibility and silhouettes
// ---------------------------------------------------------------------------

bool TPT_LoftedSurface::FacesViewer(const TVector3D& N, const TVector3D& ViewDir, bool Solid) const {
    const double d = Vec3DDot(N, ViewDir);
    // ViewDir runs from the viewer into the scene, so an outward normal of a solid must oppose it.
    // A sheet shows both sides and is lost only edge-on: a product of 0.3 hides a solid's face but
    // not a sheet's.
    return Solid ? d < 0 : std::fabs(d) > LengthTolerance;
}

// Normal on the ruling at t, taken with the tangent of V0 or of V1. On a twisted face the two
// differ, which is why the silhouette search probes each edge separately.
TVector3F TPT_LoftedSurface::RuleNormal(double t, bool alongV1) const {
    const TVector3F T = (alongV1 ? V1 : V0)->CalcTangent(t);
    const TVector3D P = V0->CalcVertex(t), Q = V1->CalcVertex(t);
    return Vec3FNormalize(Vec3FCross(T, Vec3DNormalizeTo3F(Vector3DFromTo(P, Q))));
}

void TPT_LoftedSurface::FlatVisibility(const TVector3D& ViewDir, bool Solid) {
    const TVector3D A0 = V0->StartPoint(), A1 = V0->EndPoint();
    const TVector3D E = Vector3DFromTo(A0, A1);
    TVector3D N = Vec3DNormalize(Vec3DCross(E, Vector3DFromTo(A0, V1->StartPoint())));
    IsVisible = FacesViewer(N, ViewDir, Solid);
    // A face that is not flat can be turned away at its U0 end and still show at its U1 end, so
    // the second corner is tried before it is given up.
    if (!IsPlanar && !IsVisible) {
        N = Vec3DNormalize(Vec3DCross(E, Vector3DFromTo(A1, V1->EndPoint())));
        IsVisible = FacesViewer(N, ViewDir, Solid);
    }
    TPT_WEdge* const edges[4] = {V0, V1, U0, U1};
    if (IsVisible) {
        for (TPT_WEdge* e : edges)
            if (e->pe) e->pe->SetVisible();
        return;
    }
    // The hidden face of a solid leaves its edges unmarked, so marks already set on them through
    // another face stay.
    if (Solid) return;
    // A sheet seen edge-on: an edge is on the outline when the view line through its
    // midpoint crosses none of the other edges.
    for (TPT_WEdge* e : edges) {
        const TVector3D M = e->CalcVertex(0.5);
        bool crossed = false;
        for (TPT_WEdge* o : edges) {
            if (o == e) continue;
            TVector3D I;
            if (IntersectSegmentLine3D(o->StartPoint(), o->EndPoint(), ViewDir, M, I, false)) crossed = true;
        }
        if (!crossed && e->pe) e->pe->SetVisible();
    }
}

void TPT_LoftedSurface::CalcVisibility(const TVector3D& ViewDir, bool Solid, double) {
    if (!V0->IsCurved() && !V1->IsCurved()) {
        FlatVisibility(ViewDir, Solid);
        return;
    }
    SilEdges.clear();  // the previous view's silhouettes and their curves
    if (CalcArcPairVisibility(ViewDir, Solid)) return;
    SilSearch s;
    s.ViewDir = ViewDir;
    s.Solid = Solid;
    s.notV0 = !V0->Processed;
    s.notV1 = !V1->Processed;
    // The marks the search needs, undone when the face turns out hidden.
    const TParamIntervals before0 = V0->pe ? *V0->pe : TParamIntervals({0, 0});
    const TParamIntervals before1 = V1->pe ? *V1->pe : TParamIntervals({0, 0});
    // The curves start fully visible because MakeSilhouette only hides or cuts parts of them.
    if (s.notV0 && V0->pe) V0->pe->SetVisible();
    if (s.notV1 && V1->pe) V1->pe->SetVisible();
    const TP_LinearGeometry* C = V0->IsCurved() ? V0->GObj : V1->GObj;
    // Number of equal search pieces: a half circle gives 16 + 1 = 17, a spline with 7 control
    // points 6, any other curve one.
    int m = 1;
    // Pieces of a conic of at most a sixteenth of a half turn, so that a part facing the viewer
    // between two parts turned away (two outlines in one piece) is found.
    if (const auto* conic = dynamic_cast<const TPG_ConicCurve*>(C))
        m = static_cast<int>(std::floor((conic->EndAngle() - conic->StartAngle()) / (Pi / 16))) + 1;
    else if (const auto* spline = dynamic_cast<const TPG_BSplineCurve*>(C))
        m = std::max(spline->CPointsCount() - 1, 1);
    auto facing = [&](double t, bool alongV1) { return Vec3DDot(Vector3FTo3D(RuleNormal(t, alongV1)), ViewDir); };
    for (int i = 0; i < m; ++i) {
        const double a = static_cast<double>(i) / m, b = static_cast<double>(i + 1) / m;
        // An edge that already has a mark is not searched again until the pair is complete;
        // MakeSilhouette then clears both flags for the next pair.
        for (int k = 0; k < 2; ++k)
            if (!s.found[k]) SearchSpan(s, k == 1, a, b, facing(a, k == 1), facing(b, k == 1), 0);
        if (s.found[0] && s.found[1]) MakeSilhouette(s);
    }
    if (!SilEdges.empty()) {
        IsVisible = true;
    } else {
        // Without a silhouette the whole face is taken to look the same way, so one probe at the
        // middle decides for all of it.
        IsVisible = FacesViewer(Vector3FTo3D(RuleNormal(0.5, true)), ViewDir, Solid);
        if (IsVisible) {
            if (V0->pe) V0->pe->SetVisible();
            if (V1->pe) V1->pe->SetVisible();
        } else {
            if (s.notV0 && V0->pe) static_cast<TParamIntervals&>(*V0->pe) = before0;
            if (s.notV1 && V1->pe) static_cast<TParamIntervals&>(*V1->pe) = before1;
        }
    }
    if (!IsVisible || U0->EType == etSeam) return;
    // A side edge of a solid shows only where both curves are visible at its ends, so this must
    // run after the silhouettes have marked them.
    auto seen = [&](double t) {
        return !Solid || (V0->pe && V1->pe && V0->pe->IsVisiblePart(t, false) && V1->pe->IsVisiblePart(t, false));
    };
    if (U0->pe && seen(0)) U0->pe->SetVisible();
    if (U1->pe && seen(1)) U1->pe->SetVisible();
}

// Bisects one edge between a and b, where fa and fb are the facings at the ends, and records the
// first parameter at which the facing vanishes. Equal signs end the span at once, so two changes
// within one span go unnoticed; the caller's division into pieces keeps spans short.
bool TPT_LoftedSurface::SearchSpan(SilSearch& s, bool alongV1, double a, double b, double fa, double fb, int depth) {
    const int k = alongV1 ? 1 : 0;
    auto record = [&](double t) {
        s.found[k] = true;
        s.t[k] = t;
        s.P[k] = (alongV1 ? V1 : V0)->CalcVertex(t);
        return true;
    };
    if (std::fabs(fa) < SilhouetteFacing) return record(a);
    if (std::fabs(fb) < SilhouetteFacing) return record(b);
    if ((fa > 0) == (fb > 0)) return false;
    const double mid = (a + b) * 0.5;
    if (depth >= MaxSearchDepth) return record(mid);
    const double fm = Vec3DDot(Vector3FTo3D(RuleNormal(mid, alongV1)), s.ViewDir);
    // The half next to the smaller facing is tried first, as the zero is likelier there. With fa =
    // -0.2, fb = 0.8 and fm = 0.3 the lower half holds the change of sign and the upper one is
    // never visited.
    if (std::fabs(fb) > std::fabs(fa))
        return SearchSpan(s, alongV1, a, mid, fa, fm, depth + 1) || SearchSpan(s, alongV1, mid, b, fm, fb, depth + 1);
    return SearchSpan(s, alongV1, mid, b, fm, fb, depth + 1) || SearchSpan(s, alongV1, a, mid, fa, fm, depth + 1);
}

void TPT_LoftedSurface::MakeSilhouette(SilSearch& s) {
    // Cleared before any early return, so that a rejected pair does not stop the search for the
    // next one.
    s.found[0] = s.found[1] = false;
    const double t0 = s.t[0], t1 = s.t[1];
    // A probe at an end shared by two search intervals (or at the seam of a closed curve,
    // as 0 and 1) finds the same silhouette twice.
    for (const auto& e : SilEdges)
        if (Vec3DEqualTol(e->StartPoint(), s.P[0], PointTolerance) &&
            Vec3DEqualTol(e->EndPoint(), s.P[1], PointTolerance))
            return;
    const TP_LinearGeometry* C = V0->IsCurved() ? V0->GObj : V1->GObj;
    if (!C->Closed() &&
        ((t0 < PointTolerance && t1 < PointTolerance) || (1 - t0 < PointTolerance && 1 - t1 < PointTolerance)))
        return;  // on U0 or U1
    const TVector3D& ViewDir = s.ViewDir;
    const TVector3D R = Vec3DNormalize(Vector3DFromTo(s.P[0], s.P[1]));
    // A ruling seen end-on projects to a point and gives no outline.
    if (Vec3DParallel(R, ViewDir, LengthTolerance)) return;
    auto curvDir = [](const TPT_WEdge* e, double t) {
        return e->IsCurved() ? Vector3FTo3D(Vec3FNormalize(e->GObj->CurvVectorAtParameter(t))) : TVector3D{};
    };
    auto sil = std::make_unique<TPT_SEdge>(std::make_unique<TPG_Line>(s.P[0], s.P[1]));
    sil->StEdge = V0;
    sil->EndEdge = V1;
    sil->spar = t0;
    sil->epar = t1;
    const TVector3D X = Vec3DNormalize(Vec3DCross(R, ViewDir));
    sil->fl = Vec3DSameDirection(X, Vec3DProjection(X, curvDir(V0, t0)), LengthTolerance);
    SilEdges.push_back(std::move(sil));
    auto mark = [&](TPT_WEdge* e, double t, bool first) {
        if (!e->pe) return;
        const TVector3D T = Vector3FTo3D(e->CalcTangent(t));
        const TVector3D K = curvDir(e, t);
        // Y is the part of the ruling along T x K, the normal of the curve's plane, so it points
        // from V0 towards V1. A straight edge has no K, leaves Y zero and is not marked.
        const TVector3D Y = Vec3DProjection(Vec3DCross(T, K), R);
        if (Vec3DLength(Y) <= LengthTolerance) return;
        const double y = Vec3DDot(Vec3DNormalize(Y), ViewDir);
        // Only the end whose plane is turned away from the viewer, or seen edge-on, loses part of
        // its curve. With parallel end planes and y = 0.5, V0 is in front and stays whole while V1
        // is marked; with y = -0.5 it is the other way round.
        if (first ? !(y < LengthTolerance) : !(y > -LengthTolerance)) return;
        // In an edge-on plane the curve doubles back on itself in the view, so the side to hide
        // follows from whether its tangent runs along ViewDir. Otherwise a solid compares ruling
        // and tangent as projected on the view plane, with opposite tests at the two ends, and a
        // sheet's curve is only cut at t.
        if (std::fabs(y) < PointTolerance) {
            e->pe->Hide(t, Vec3DDot(T, ViewDir) >= 0, true);
        } else if (s.Solid) {
            const double d = Vec3DDot(Vec3DProjectOnPlane(R, ViewDir), Vec3DProjectOnPlane(T, ViewDir));
            e->pe->Hide(t, first ? d > LengthTolerance : d < LengthTolerance, true);
        } else {
            e->pe->Cut(t);
        }
    };
    if (s.notV0) mark(V0, t0, true);
    if (s.notV1) mark(V1, t1, false);
}

}  // namespace cvp
